// The rewrites of the translator, one per construct. Each takes the tree of
// one statement and changes it in place; what cannot be rewritten throws
// FalloTraduccion.
#pragma once

#include "tsql/ContextoTraduccion.h"
#include "tsql/TraductorArbol.h"

#include <QStringList>

namespace tamblor::traductor {

// Table hints: WITH (NOLOCK), (nolock), and the OPTION (...) query hint.
void QuitarSugerencias(Secuencia& s);
// Schema prefixes (dbo.) and "@Admin_"; base.dbo.T and base..T read
// "base".T, and the base is added to the context's basesNombradas.
// `conservarBase` false (statements that change structure, which the
// engine runs on the current database only) drops the base as well, still
// adding it.
void QuitarEsquema(Secuencia& s, ContextoTraduccion& contexto, bool conservarBase = true);
// The paged grid's window, a derived table SELECT TOP P * FROM T WHERE K NOT
// IN (SELECT TOP S K FROM T c o) and c o, to SELECT * FROM T WHERE K IN
// (SELECT K FROM T c ORDER BY o, K LIMIT P OFFSET S) ORDER BY o, K when both
// blocks read the same table under the same conditions (as sets of AND
// terms) in the same order; anything else stays.
void VentanaPaginaALimit(Secuencia& s);
// SELECT [DISTINCT] TOP n ... to ... LIMIT n at the end of the same block.
void TopALimit(Secuencia& s);
// "+" between texts to "||"; between values of unknown type to TSQL_SUMA.
void SumasDeTexto(Secuencia& s);
// 'dd/mm/yyyy' literals compared with a value also match the stored form.
// Beside a column of the context, a fraction of a second is read as that
// column's type reads it.
void LiteralesDeFecha(Secuencia& s, const ContextoTraduccion* contexto = nullptr);
// T-SQL functions to SQLite's or to the ones FuncionesSqlite registers.
void Funciones(Secuencia& s, const ContextoTraduccion& contexto);
// CONVERT(NVARCHAR, x) [NOT] LIKE 'p', once Funciones made it TSQL_TEXTO, to
// one call TSQL_COMO('p', ...) that converts and matches without the text
// in between: a search over all pages tests it on every column of every row.
void ComoConvertido(Secuencia& s);
// + - * of operands known to be integers overflow as on the server (8115),
// and / and % by zero fail (8134) instead of giving NULL.
void AritmeticaDelServidor(Secuencia& s);
// DELETE T WHERE ... and INSERT T (...) without their FROM and INTO.
void DeleteSinFrom(Secuencia& s);
void InsertSinInto(Secuencia& s);
// A T-SQL variable left in a statement cannot run on SQLite.
void RechazarVariables(const Secuencia& s);

// DECIMAL, NUMERIC, MONEY and SMALLMONEY where the operands' types are
// known (literals, conversions, the context's columns): + - * / % of an
// exact number to TSQL_DECOP with the server's precision and scale of the
// result; SUM, AVG and ROUND of one to exact functions; one converted to
// text to its text with its scale.
void NumerosExactos(Secuencia& s, const ContextoTraduccion& contexto);
// The exact-number types of the outermost select list's columns of a
// statement before the rules (unknown for the rest); empty when none is
// known or a star makes the columns' places unknown.
std::vector<TipoSql> TiposDeSeleccion(const Secuencia& s, const ContextoTraduccion& contexto);

// DEFAULT as a value: left out of an INSERT's columns, or the column's
// default expression in an UPDATE's SET.
void ValoresPredeterminados(Secuencia& s, const ContextoTraduccion& contexto);

// Every DML rule above, in order; `ventanas` false leaves the page window
// to the literal translation; `fuente` when s is a CTE's query.
void ReglasDml(Secuencia& s, ContextoTraduccion& contexto, bool ventanas = true, bool fuente = false);

// DDL. CREATE TABLE gives the statements to run after the table: the
// triggers that keep its date columns in their stored form; `declarada`,
// when given, takes the table's columns with their declared types.
std::vector<QString> CrearTabla(Secuencia& s, ContextoTraduccion& contexto, TablaConocida* declarada = nullptr);
// CREATE INDEX; a UNIQUE one gives the statement that makes it hold one
// NULL, to run after it.
std::vector<QString> CrearIndice(Secuencia& s, ContextoTraduccion& contexto);
void QuitarOpcionesVista(Secuencia& s);
// ALTER TABLE: zero or more SQLite statements (none when it has no effect);
// a column added or dropped changes the context's table too.
std::vector<QString> AlterarTabla(Secuencia& s, ContextoTraduccion& contexto);

// Whether a declared type name is one of the text types.
bool EsTipoTexto(const QString& tipo);

}  // namespace tamblor::traductor
