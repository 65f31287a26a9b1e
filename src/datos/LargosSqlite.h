// SQLite keeps any text in any column; a server refuses a text longer than
// the column's declared length. The embedded engine does the same with
// temporary triggers, made per connection from the declared types.
#pragma once

struct sqlite3;

namespace tamblor {

// (Re)makes the triggers for every table of the open database.
void InstalarLargosDeclarados(sqlite3* db);
// Makes them for the tables that have none yet (made since the last look).
void InstalarLargosNuevos(sqlite3* db);

}  // namespace tamblor
