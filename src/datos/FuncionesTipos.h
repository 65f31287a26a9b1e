// The functions the declared types need when a statement runs: a value
// padded to a fixed-length column, and the IDENTITY_INSERT switch of the
// connection with the check of an explicit identity value.
#pragma once

struct sqlite3;

namespace tamblor {

// Registers TSQL_RELLENO, TSQL_IDENTITY_INSERT and TSQL_IDENTIDAD_EXPLICITA
// on the connection (RegistrarFuncionesSqlite calls it).
void RegistrarFuncionesTipos(sqlite3* db);

}  // namespace tamblor
