// The grid's column choice as text: the chooser's list, the select list a
// choice becomes, and the row of TA_CONFIG_FORM that keeps it per program,
// command line and user. No widget here.
#pragma once

#include "datos/Recordset.h"
#include "grid/ConsultaPagina.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tamblor::grilla {

// One entry of the chooser's list: a column name without brackets.
struct EntradaColumna {
  QString nombre;
  bool elegida = false;
  friend bool operator==(const EntradaColumna&, const EntradaColumna&) = default;
};

// The chooser's list filled from `campos` (every column, "|"-ended items),
// `camposSel` (the applied choice in the chooser's form) and `ordinalSel`
// (one "|"-ended item per chosen entry). The chosen entries come first, in
// their order; then the others. The key entry (the last one named as the
// key, "ID" when the key is empty) is taken out of the list: `clave` holds
// its text, empty when the list had none.
struct ListaSelector {
  std::vector<EntradaColumna> entradas;
  QString clave;
};
ListaSelector ArmarListaSelector(const QString& campos, const QString& camposSel, const QString& ordinalSel,
                                 const QString& primaryKey);

// Moves the entry at `actual` one place up or down, tick and all; the new
// position, or `actual` when it cannot move.
int SubirEntrada(std::vector<EntradaColumna>& lista, int actual);
int BajarEntrada(std::vector<EntradaColumna>& lista, int actual);

// What Apply builds from the list before its probe: the chosen columns with
// the key appended, their positions, and every column in list order.
struct EleccionPedida {
  QString camposSel;    // "[a], [b], [key]"; empty when nothing is chosen
  QString ordinalSel;   // "0|2|"; empty when nothing is chosen
  QString camposOrden;  // "[a], [x], [b], [key]"
};
EleccionPedida ArmarEleccionPedida(const std::vector<EntradaColumna>& lista, const QString& primaryKey);

// The choice as the page query and the chooser keep it, from the probe's
// fields (the key, which the probe got last, left out).
struct Eleccion {
  QString camposSel;
  QString camposSelector;
};
Eleccion ArmarEleccion(const std::vector<InfoCampo>& campos, const QString& primaryKey, int formatDate);

// The stored row's key values: the program's name followed by its command
// line with the passwords masked (cut to 100), and the database user (cut to 50).
QString FormularioGrilla(const QString& programa, const QString& lineaComandos);
QString UsuarioGrilla(const QString& usuario);

// VALOR of the stored row: the items of `camposSel` joined by "|" (commas
// inside an item become "|" too), the blanks around them removed.
QString ValorGuardado(const QString& camposSel);

// The select list a stored VALOR stands for, or nothing when it must not be
// used: every item must be a bracketed column of the probe (or an alias of
// the statement), or the date CONVERT form of a date column, and the last
// item the bare key. A blank VALOR is the choice of nothing (all columns).
std::optional<QString> EleccionGuardada(const QString& valor, const QStringList& columnas,
                                        const QStringList& columnasFecha, const std::vector<ParAlias>& alias,
                                        const QString& primaryKey);

// The items of a select list: split at the commas that stand outside
// brackets and parentheses, each trimmed.
QStringList ItemsLista(const QString& lista);

// The command line as the program received it (arguments after the
// program's own name, joined by blanks). Tests set another; an empty text
// gives back the real one.
QString LineaComandosRecibida();
void FijarLineaComandos(const QString& linea);

}  // namespace tamblor::grilla
