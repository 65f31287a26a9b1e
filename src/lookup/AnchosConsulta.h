// The column-width file "CONSULTASLEN.VRD": one line per table, the table
// key and its column widths in twips, each width followed by "|".
#pragma once

#include <QString>

#include <vector>

namespace tamblor {

inline const QString kArchivoAnchos = QStringLiteral("CONSULTASLEN.VRD");
inline const QString kArchivoAnchosAux = QStringLiteral("CONSULTASLEN.AUX");

// Applies the widths saved for `tabla` (any case) to `anchos`, line after
// line (a later line wins). A line stops at the first column it has no
// width for. Nothing happens without the file.
void LeerAnchos(const QString& carpeta, const QString& tabla, std::vector<double>& anchos);

// Rewrites the file with `tabla`'s line last, keeping the other tables'
// lines. The file is replaced only once the copy is complete; on failure it
// stays as it was and the error is raised.
void GrabarAnchosArchivo(const QString& carpeta, const QString& tabla, const std::vector<double>& anchos);

// Sizes worked out from the column widths, in twips.
struct Disposicion {
  std::vector<double> izquierdas;  // each search box's Left: its column's Left
  std::vector<double> anchosCajas; // each search box's Width: its column's width - 50
  double lista = 0;                // ListView1's Width
  double campos = 0;               // picFields' Width
  double barra = 0;                // HScroll1's Width
  int maxBarra = 0;                // HScroll1's Max
  double formulario = 0;           // the dialog's Width
};
Disposicion CalcularDisposicion(const std::vector<double>& anchos, double pantalla);

}  // namespace tamblor
