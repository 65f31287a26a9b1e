// SQLite keeps any text in any column; a server refuses a text longer than
// the column's declared length (8152). Tables made by the translator carry
// a CHECK per column for it; the tables of files made before get temporary
// triggers, made per connection, for the columns without one.
#pragma once

#include <functional>

class QString;
struct sqlite3;

namespace tamblor {

// (Re)makes the triggers for the columns of the open database that have no
// length CHECK, and drops those no longer needed.
void InstalarLargosDeclarados(sqlite3* db);

// Drops those triggers, as a column they name is dropped; the next
// InstalarLargosDeclarados makes again the ones still needed.
void QuitarLargosTemporales(sqlite3* db);

// As a server does, blanks beyond a column's length are cut without error.
// A statement refused for a text too long is run once more by `correr`
// (which gives SQLite's code) inside a savepoint with the length rules off;
// the rows it wrote then get their blanks beyond the length cut and every
// rule of their tables checked again. False, with nothing written and the
// error given, when something else is too long or another rule fails.
// `cambios` gets the rows the statement changed.
bool EscribirSinBlancosSobrantes(sqlite3* db, const std::function<int()>& correr, long& cambios, QString& error,
                                 int& codigo);

}  // namespace tamblor
