// Rewrites of the forms that real scripts and reports use beyond the
// program's own statements: catalog tests, select-list aliases, CTEs,
// OFFSET/FETCH, SELECT INTO, UPDATE/DELETE with joins, constraints, and the
// constructs refused by name. Each works on the tree of one statement.
#pragma once

#include <optional>

#include "tsql/TraductorArbol.h"
#include "tsql/TraductorTSql.h"

namespace tamblor::traductor {

// A dotted name from s[i] (T, dbo.T, base..T): one past its end, and its
// last part in `ultimo`; i itself when s[i] is no name.
inline size_t LeerNombre(const Secuencia& s, size_t i, QString& ultimo) {
  if (i >= s.size() || !s[i].EsNombre()) return i;
  ultimo = s[i].tok.texto;
  ++i;
  while (i + 1 < s.size() && s[i].EsOperador(QLatin1StringView("."))) {
    while (i < s.size() && s[i].EsOperador(QLatin1StringView("."))) ++i;
    if (i >= s.size() || !s[i].EsNombre()) break;
    ultimo = s[i].tok.texto;
    ++i;
  }
  return i;
}

// The tree of a SQLite text the translator writes itself.
Secuencia DesdeTexto(const QString& texto);

// A name given as a literal ('[dbo].[T]', 'tempdb..#T'): its last part.
QString NombreDeObjeto(const QString& texto);

// What a catalog test asks: whether an object, a column of a table or an
// index exists.
struct Existencia {
  enum class Tipo { Objeto, Columna, Indice };
  Tipo tipo = Tipo::Objeto;
  QString nombre;  // object, column or index
  QString tabla;   // the table of a column or an index, when given
};

// The test of `EXISTS (SELECT ... FROM sysobjects WHERE name = 'X' ...)` and
// its kin (sys.objects, sys.tables, INFORMATION_SCHEMA.COLUMNS, sys.indexes,
// ...), read from the content of the group after EXISTS.
std::optional<Existencia> LeerConsultaDeCatalogo(const Secuencia& consulta);
// `[NOT] EXISTS (catalog query)` or `OBJECT_ID('X'[, t]) IS [NOT] NULL` as a
// whole condition; `existe` false for the negated forms.
std::optional<Existencia> LeerPruebaDeExistencia(const Secuencia& condicion, bool& existe);

// EXISTS over a catalog query, anywhere in the tree, to the same question
// put to SQLite's own catalog. Run before the schema prefixes are dropped.
void ConsultasDeCatalogo(Secuencia& s);
// OBJECT_ID('X'[, type]) as SQLite's catalog answers it: a number when the
// object exists, NULL otherwise.
Secuencia ObjetoId(const std::vector<Secuencia>& argumentos, bool espacio);

// The columns of the outermost select list without a name (an expression
// without alias), which the server gives an empty name: i counts from the
// first column, -1 - i from the last (the items after a star).
std::vector<int> ColumnasSinNombre(const Secuencia& s);
// The columns of a SELECT, counted the same way, whose value is GETDATE()
// or CURRENT_TIMESTAMP: a DATETIME, which SQLite does not type.
std::vector<int> ColumnasDeFecha(const Secuencia& s);
// A derived table (FROM (SELECT ...) alias) with a column without a name is
// refused (8155), as on the server.
void DerivadasConNombres(Secuencia& s);
// A derived table that names its columns, (query) [AS] alias (c1, ...),
// which SQLite has not: the query becomes a common table expression that
// names them, read whole under the alias. Run after the other rules.
void DerivadasConColumnas(Secuencia& s);
// SELECT list items written `alias = expression` to `expression AS alias`.
void AliasConIgual(Secuencia& s);
// OFFSET n ROWS FETCH NEXT m ROWS ONLY to LIMIT m OFFSET n.
void OffsetFetch(Secuencia& s);
// Join hints (INNER HASH JOIN, LEFT MERGE JOIN) dropped.
void QuitarSugerenciasDeUnion(Secuencia& s);
// 'yyyymmdd' compared with a column: a date column holds its dates as
// 'yyyy-mm-dd hh:mm:ss', a text column the digits. Equality matches either
// form; an order comparison takes the literal in the form of the value.
void FechasCompactas(Secuencia& s);
// Comparisons whose sides are no plain column take the database collation,
// as they do on a server: 'abc' = 'ABC', UPPER(x) = 'ana'.
void ColacionDeComparaciones(Secuencia& s, const ContextoTraduccion& contexto);
// Set operations, DISTINCT, GROUP BY, ORDER BY, IN, MIN/MAX, simple CASE
// and comparisons of two text expressions take the database collation when
// the expression has none of its own and is no column; so do the text items
// of a SELECT whose rows are read again (subqueries, derived tables, CTEs
// and views; `fuente` when s itself is one, as a CTE's query).
void ColacionDeExpresiones(Secuencia& s, const ContextoTraduccion& contexto, bool fuente = false);
// The collation a text expression takes: the one its columns share when
// they have one of their own, else the database's.
QString ColacionDeExpresion(const Secuencia& expresion, const ContextoTraduccion& contexto);
// UPDATE t SET ... FROM ... JOIN ... and DELETE t FROM ... JOIN ... to
// SQLite's UPDATE ... FROM and DELETE ... WHERE rowid IN (...).
void UpdateConFrom(Secuencia& s);
void DeleteConFrom(Secuencia& s);
// AVG over a column: the column's declared type decides an integer average.
void Promedios(Secuencia& s);
// Constructs the embedded database cannot run, refused by name with the
// server's number, before SQLite would answer in English.
void RechazarConstrucciones(const Secuencia& s);
// x = ANY|SOME (subquery) is x IN (subquery) and x <> ALL (subquery) is
// x NOT IN (subquery), NULLs included; the other comparisons with ANY, SOME
// or ALL are refused by name.
void ComparacionesConSubconsulta(Secuencia& s);
// What the server refuses when it compiles a query and SQLite would run:
// a column outside any aggregate of a select list that aggregates without
// GROUP BY (8120), one the GROUP BY does not name (8120, 8121 in HAVING, 8127
// in ORDER BY), SELECT DISTINCT ordered by what its list lacks (145).
void ErroresDeCompilacion(const Secuencia& s);
// A parenthesised query that stands for one value and gives more than one
// row or group fails (512), where SQLite would take its first row.
void SubconsultasEscalares(Secuencia& s);
// WITH of a recursive common table expression: its levels counted, and one
// past OPTION (MAXRECURSION n), 100 by default, fails (530) as on the server
// instead of running on.
void RecursionLimitada(Secuencia& s);

// A call of one of the functions added for real scripts (TRY_CAST, CONCAT,
// IIF, FORMAT, LOG, ROUND, DATENAME, EOMONTH ...); empty when the name is
// none of them. Used by the function rule.
Secuencia ReescribirFuncionExtra(const QString& nombre, const Secuencia& contenido, bool espacio);
// TSQL_INTENTAR(TSQL_x(...)), left by TRY_CAST and TRY_CONVERT, to
// TSQL_x_INTENTO(...): NULL where the conversion fails.
void Intentos(Secuencia& s);

// ALTER TABLE ... ADD CONSTRAINT ... CHECK / FOREIGN KEY as triggers, with
// existing rows that break it refused (547); DROP CONSTRAINT of one of them
// or of a key added later. False when the statement is none of these.
bool AlterarRestriccion(Secuencia& s, std::vector<SentenciaSqlite>& salida, const ContextoTraduccion& contexto);
// ALTER TABLE t ALTER COLUMN c type ...: the rebuild of t with the new
// definition, and the date triggers of the new type. False for another ALTER.
bool AlterarColumna(Secuencia& s, std::vector<SentenciaSqlite>& salida, ContextoTraduccion& contexto);
// The IDENTITY numbering of a table started again at its seed (no value) or
// moved so that the next row takes `valor` + 1 (DBCC CHECKIDENT RESEED).
std::vector<SentenciaSqlite> ReiniciarIdentidad(const QString& tabla, std::optional<long long> valor);

}  // namespace tamblor::traductor
