// What the translator leaves to the moment a batch runs on a SQLite
// connection: the condition of an IF and SELECT ... INTO, whose new table
// takes the columns the query gives. The engine and the translator's tests
// run translated batches through these.
#pragma once

#include <QString>

#include "tsql/TraductorTSql.h"

struct sqlite3;

namespace tamblor {

// Evaluates an IF's condition query: 1 true, 0 false, -1 when it fails
// (`error` and SQLite's extended `codigo` then say why).
int EvaluarCondicionSqlite(sqlite3* db, const QString& sql, QString& error, int& codigo);

// SELECT ... INTO: creates the table with the query's columns, text ones
// under the database collation, and fills it, all or nothing.
bool SeleccionarEnSqlite(sqlite3* db, const SentenciaSqlite& s, long* afectados, QString& error, int& codigo);

// ALTER COLUMN: the table made again with the column's new definition, its
// rows, indexes, triggers and identity sequence kept, all or nothing.
bool CambiarColumnaSqlite(sqlite3* db, const SentenciaSqlite& s, QString& error, int& codigo);

// DROP CONSTRAINT of a constraint declared in CREATE TABLE (a DEFAULT, a
// CHECK, a key of the table): the table made again without it.
bool QuitarRestriccionSqlite(sqlite3* db, const SentenciaSqlite& s, QString& error, int& codigo);

// ADD CONSTRAINT ... DEFAULT ... FOR column: the table made again with the
// column's default.
bool AgregarPredeterminadoSqlite(sqlite3* db, const SentenciaSqlite& s, QString& error, int& codigo);

// Any of the statements above, by the class of `s`.
bool EjecutarEspecialSqlite(sqlite3* db, const SentenciaSqlite& s, long* afectados, QString& error, int& codigo);

}  // namespace tamblor
