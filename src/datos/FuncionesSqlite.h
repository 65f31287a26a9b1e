// What the translated statements need on every SQLite connection: the
// collation of text columns, a LIKE with SQL Server's rules, and the
// functions that stand in for T-SQL's.
#pragma once

#include <QString>
#include <QStringView>

struct sqlite3;

namespace tamblor {

// Registers the collation `kColacion`, LIKE and the TSQL_ functions, and
// makes double quotes name identifiers only. The user that SYSTEM_USER
// returns can be given now or later.
void RegistrarFuncionesSqlite(sqlite3* db, const QString& usuario = {});
void FijarUsuarioSqlite(sqlite3* db, const QString& usuario);
// The session's options (SET DATEFIRST, DATEFORMAT) carried to the
// connection that takes over from another one (USE).
void CopiarOpcionesSqlite(sqlite3* desde, sqlite3* hacia);

// The engine's functions and routines raise a condition by its native
// number: noted here with the connection and the message it failed with, so
// that the engine reads the number back when the step fails, whatever the
// message's wording. CondicionAnotadaSqlite gives 0 for a failure that no
// function noted (SQLite's own).
void AnotarCondicionSqlite(sqlite3* db, long nativo, const QString& mensaje);
long CondicionAnotadaSqlite(sqlite3* db, const QString& mensaje);

// The collation's comparison: case and accents ignored, trailing blanks
// ignored (the shorter text counts as padded with blanks).
int CompararSinDistinguir(QStringView a, QStringView b);

// Every UTF-16 unit as the collation sees it, indexed by the unit: lower
// case, the base letter without its accent (ñ as n, ü as u, ç as c).
const char16_t* TablaSinDistinguir();

// LIKE of SQL Server: %, _, [abc], [a-z], [^a], case and accents ignored.
// `escape` is QChar() for none.
bool CoincideLike(QStringView texto, QStringView patron, QChar escape = QChar());

}  // namespace tamblor
