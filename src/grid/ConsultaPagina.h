// The paged grid's statements, built as text with no widget in sight: the
// alias list, the probe, the column lists, the sort clause, the condition,
// the outer select list, the page window, the count and the search term.
// Every comparison ignores case and every replacement replaces all
// occurrences, as the grid has always done.
#pragma once

#include "datos/Recordset.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tamblor::grilla {

// A field of the statement and the name it is shown under, both bracketed.
struct ParAlias {
  QString Campo;
  QString Alias;
  friend bool operator==(const ParAlias&, const ParAlias&) = default;
};

// The pairs of every "x as y" of the statement, ending in one empty pair.
std::vector<ParAlias> CargarAlias(const QString& sql);

// Alias to field (Equivalencia false) or field to alias (true); the argument
// unchanged when no pair matches.
QString EquiCampo(const std::vector<ParAlias>& lista, const QString& campo, bool equivalencia);

// "SELECT ... FROM T ..." → "T".
QString TablaPrincipal(const QString& sql);

// Join, group by and stored procedure calls run unchanged, not paged.
bool TieneJoinOGroupBy(const QString& sql);
bool EsSinPaginar(const QString& sql);

// The one-row probe that learns the columns. `conEleccion` is the branch
// taken when the user has a column choice of his own.
QString SentenciaPrueba(const QString& sql, bool conEleccion);

struct ListasCampos {
  QString Campos;
  QString CamposSelect;
  QString ColumnasFecha;
  QStringList EntradasFiltro;  // the search-column combo: "Todos" first
  QStringList NombresFecha;    // names of the date columns, in probe order
};

// The column lists from the probe's fields.
ListasCampos ArmarCampos(const std::vector<InfoCampo>& campos, const QString& primaryKey, int formatDate,
                         bool conEleccion, const QString& camposSelector);

// The sort clause after a click on the column whose header `encabezado`.
// `ordenSent`: 0 natural, 1 ascending, 2 descending, 3 leave it; `order`:
// 1 single, 2 several columns.
QString ArmarOrderBy(const QString& sql, int ordenSent, int order, const QString& orderByActual,
                     const QString& campoOrden);

// The condition part of the page statement.
QString ArmarFiltro(const QString& sql, const QString& filtroBusqueda);

// The outer select list: aliased fields come back as "field as [alias]".
QString ArmarListaCampos(const QString& lista, const std::vector<ParAlias>& alias);

struct DatosVentana {
  QString sql;
  QString primaryKey;     // "ID" when empty
  int64_t pagesize = 0;
  QString textoPagina;    // the page combo's text
  QString orderBy;
  QString condicionWhere;
  QString filtroBusqueda;
  int find = 2;
  bool oracle = false;
};

// The page window, or the empty text for statements that are not paged.
QString ArmarSQLPagina(const DatosVentana& d);

// The whole page statement. `fechas` are the date columns: the outer sort
// names them through the derived table, so that a date sorts as a date and
// not as the dd/mm/yyyy text of the select list.
QString SentenciaPagina(const QString& listaCampos, const DatosVentana& d, const QStringList& fechas = {});

// The outer sort with the date columns taken from the derived table.
QString OrdenExterior(const QString& orderBy, const QStringList& fechas, const QString& derivada);

// The names under which a statement that is not paged is read as a derived
// table, one per column of its own (`columnas`, in order): its own name,
// unless it has none, holds a "]" or repeats an earlier one (servers refuse
// a derived table with such a column); then "Columna" and its place from 1,
// made unique. The search names the columns by these.
QStringList NombresDerivados(const QStringList& columnas);

// The statement whose rows a page shows when the statement is not paged:
// the caller's own, narrowed by the search condition when there is one.
// Narrowed, it is read as a derived table that names every column
// (`columnas`, the statement's own, as NombresDerivados names them); with
// no column known, as it is.
QString SentenciaSinPaginar(const QString& sql, const QString& filtroBusqueda, const QStringList& columnas = {});

// The rows that the count covers (the record count's own statement), and the
// count itself computed by the server. A statement that is not paged is
// counted as a derived table that names its columns, as above.
QString SentenciaFiltrada(const QString& sql, const QString& listaCampos, const QString& filtroBusqueda);
QString SentenciaConteo(const QString& sql, const QString& listaCampos, const QString& filtroBusqueda,
                        const QStringList& columnas = {});
// The rows SentenciaConteo counts.
QString SentenciaFilasContadas(const QString& sql, const QString& listaCampos, const QString& filtroBusqueda,
                               const QStringList& columnas = {});
// The number of rows: the server counts them; when it refuses the COUNT
// wrapper (servers do for an unnamed or repeated column), the rows are read
// and counted here, as the record count always could. `abrir` raises on
// failure.
int64_t ContarRegistros(const QString& sql, const QString& listaCampos, const QString& filtroBusqueda,
                        const std::function<void(const QString&, Recordset&)>& abrir,
                        const QStringList& columnas = {});

// ⌈total / pagesize⌉; 0 for no records.
int64_t CantidadPaginas(int64_t total, int64_t pagesize);

// "        Página        3 de 12"
QString TextoPaginas(int64_t actual, int64_t ultima);

// A typed date in the user's way of writing it (dd/mm/yyyy and the like).
std::optional<QDate> LeerFecha(const QString& texto);

// The condition that a search over all pages adds. `encabezados` are the
// headers of grid columns 1 on; `elegido` the index of the search combo's
// entry (0 is "Todos") and `textoElegido` its text, the column searched.
// A column is a date when its own name is among `fechas` (ignoring case),
// wherever it stands: the combo and a paged grid leave out long texts and
// follow the column chooser's order, so no place in the statement tells.
// The text goes between apostrophes with its apostrophes doubled. A date
// column compares with `literalFecha` of the typed date when given (the
// engine's form), else with the text as typed.
struct CondicionBuscada {
  QString condicion;           // empty when none is built
  bool fechaInvalida = false;  // the chosen column is a date and the text is none
};
CondicionBuscada CondicionBusqueda(const QStringList& encabezados, const QStringList& fechas, int elegido,
                                   const QString& textoElegido, const QString& texto,
                                   const std::vector<ParAlias>& alias,
                                   const std::function<QString(const QDate&)>& literalFecha = {});

// Joins a new term to the search filter with " and ".
QString AgregarAlFiltro(const QString& filtro, const QString& termino);

}  // namespace tamblor::grilla
