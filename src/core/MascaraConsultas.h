// The query-mask file "consultas.vrd": fixed records of 1202 bytes in
// Windows-1252 that name, per lookup, its table, columns and condition.
#pragma once

#include <QByteArray>
#include <QString>

namespace tamblor {

struct RegistroMascara {
  static constexpr int kLargoTitulo = 100;
  static constexpr int kLargoTabla = 100;
  static constexpr int kLargoCampos = 500;
  static constexpr int kLargoCondicion = 500;
  static constexpr int kLargo = 1202;

  QString Titulo;
  QString Tabla;
  QString Campos;  // |A|B| : each column followed by a bar, the first preceded by one
  QString Condicion;

  // The 1202 bytes: fields padded with blanks (or cut), then CR LF.
  QByteArray Bytes() const;
  // Reads the fields back, padding included.
  static RegistroMascara DesdeBytes(const QByteArray& bytes);
};

// The last record read, shared with the type-ahead lookups.
extern RegistroMascara gMascara;

inline const QString kArchivoMascaras = QStringLiteral("consultas.vrd");

// Appends the eleven default records to the file at
// gConsultas().gRutaMascaraConsultas, creating it. Raises when the file
// cannot be written.
void CrearMascaraConsultas();

// The SELECT column list configured for `tabla` ("*" when none) and its first
// column. `campos` keeps the caller's value unless a record matches.
void CamposPersonalizados(const QString& tabla, QString& campos, QString& primerCampo);

// True when the file can be opened for reading.
bool ExisteArchivo(const QString& ruta);

}  // namespace tamblor
