// The T-SQL translator. In: SQL Server text (a statement or a batch).
// Out: SQLite text for each statement, or an error with a SQL Server number.
// A tokenizer, then one small named rewrite per construct, then text.
#pragma once

#include "tsql/ContextoTraduccion.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace tamblor {

// One statement of a batch, ready for the SQLite engine.
struct SentenciaSqlite {
  enum class Clase {
    Sql,           // run `sql` as it is
    CrearBase,     // CREATE DATABASE argumentos[0]
    UsarBase,      // USE argumentos[0]
    AgregarLogin,  // sp_addlogin: argumentos = login, password, default database[, language]
    SinEfecto,     // SET NOCOUNT ON, role procedures and the like: succeed, change nothing
    AbortarAlFallar,  // SET XACT_ABORT argumentos[0] (ON or OFF)
    SeleccionarEn, // SELECT ... INTO: `sql` is the query, argumentos[0] the new table
    CambiarColumna,  // ALTER COLUMN: the table rebuilt with argumentos[1] defined as argumentos[2]
    QuitarRestriccion,  // DROP CONSTRAINT argumentos[1] of CREATE TABLE: the table argumentos[0] rebuilt
    AgregarPredeterminado,  // ADD CONSTRAINT argumentos[1] DEFAULT argumentos[3] FOR argumentos[2]: rebuilt
  };
  Clase clase = Clase::Sql;
  QString sql;
  QStringList argumentos;
  QString original;  // the statement as written, for traces and errors
  // IF: a query giving one value, evaluated before this statement; true
  // when it is not zero. `guardas` are the conditions the statement runs
  // under: d > 0 when the condition of the statement d places before it
  // held, d < 0 when it did not (nested IFs give more than one).
  QString condicion;
  std::vector<int> guardas;
  // Databases a three-part name names ("base".T in `sql`): the engine reads
  // each from its own file, or this one's when it is the current database.
  QStringList bases;
  // Columns without a name, as ColumnasSinNombre gives them: the server
  // gives them an empty name, not SQLite's text of the expression.
  std::vector<int> sinNombre;
  // Columns, counted as `sinNombre`, that hold a DATETIME of the
  // statement's own (GETDATE()): typed so when SQLite gives no type.
  std::vector<int> fechas;
  // The exact-number type (DECIMAL with precision and scale, MONEY) of each
  // result column that is an expression of one, by place; the others are
  // unknown (a column's own comes from the table). Empty when none is.
  std::vector<TipoSql> tipos;
};

// Whether statement i of a batch runs, given the conditions evaluated so
// far (`resultados`: 1 true, 0 false, -1 skipped or failed).
inline bool CorreSentencia(const std::vector<SentenciaSqlite>& s, const std::vector<int>& resultados, size_t i) {
  for (int g : s[i].guardas) {
    const size_t d = static_cast<size_t>(g > 0 ? g : -g);
    if (d > i) return false;
    if (resultados[i - d] != (g > 0 ? 1 : 0)) return false;
  }
  return true;
}

struct ResultadoTraduccion {
  std::vector<SentenciaSqlite> sentencias;
  // Not empty when some statement could not be translated; `sentencias`
  // then holds the ones before it.
  QString error;
  long errorNativo = 0;  // the SQL Server number to report (102 for syntax)
};

// Splits a batch (statements separated by line breaks, ";" or "GO" lines)
// and translates each statement.
ResultadoTraduccion TraducirLote(const QString& lote);

// The same with what the translator is told of the open database: the
// translation of a batch depends on the batch and on that alone.
ResultadoTraduccion TraducirLote(const QString& lote, const ContextoTraduccion& contexto);

// TraducirLote keeps translations: of a batch by its text, and of a plain
// statement by its shape (its literals lifted out by class). The same
// translation made anew, with nothing kept: what the kept ones must equal.
ResultadoTraduccion TraducirLoteSinCache(const QString& lote, const ContextoTraduccion& contexto = {});
// How many translations came from a shape's mould so far.
long AciertosPorForma();

// The same with the paged grid's window translated word for word, not read
// as LIMIT/OFFSET: what the rewrite is checked against.
ResultadoTraduccion TraducirLoteLiteral(const QString& lote);

// The collation applied to every text column on SQLite: case- and
// accent-insensitive, trailing blanks ignored.
inline constexpr const char* kColacion = "TAMBLOR_CI_AI";

// Written into the schema text of a unique index that stands for a key
// added by ALTER TABLE ... ADD CONSTRAINT, apart from CREATE UNIQUE INDEX.
inline constexpr const char* kMarcaIndiceDeClave = " /* clave */";
// The name of the index that lets a unique key hold one NULL ends so: the
// key's or index's name before it.
inline constexpr const char* kSufijoNulos = "#nulos";
// The statement that drops the NULL companion of the key or index `clave`.
inline QString QuitarCompaneraDeNulos(const QString& clave) {
  QString nombre = clave + QLatin1StringView(kSufijoNulos);
  return QStringLiteral("DROP INDEX IF EXISTS \"") + nombre.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Declared text lengths. A server refuses a text longer than its column
// (8152); SQLite keeps anything. CREATE TABLE and ALTER TABLE write a CHECK
// per column of CHAR/VARCHAR/NCHAR/NVARCHAR(n): built-in functions only, so
// that any SQLite tool writing the file is held too, and no per-statement
// cost beyond the comparison. Its name is the engine's text for 8152.

// The declared length of a text type ("NVARCHAR(20)" gives 20); 0 when it
// has none or is MAX.
long LargoDeclarado(const QString& tipo);
// The text the engine raises for a value longer than its column;
// the engine's table of errors gives it the server's words and number.
QString TextoTruncado(const QString& tabla, const QString& columna);
// The column's length constraint, as the translated CREATE TABLE writes it.
QString RestriccionLargo(const QString& tabla, const QString& columna, long largo);
// A table's CREATE text without blanks, in lower case: what
// TieneRestriccionLargo looks in.
QString SqlCompacto(const QString& sqlTabla);
// True when a table's CREATE text (as SqlCompacto gives it) holds that
// constraint's check for the column.
bool TieneRestriccionLargo(const QString& sqlCompacto, const QString& columna, long largo);

}  // namespace tamblor
