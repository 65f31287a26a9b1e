// The program's collation, LIKE and functions as a SQLite loadable
// extension, so that the sqlite3 shell, a script or a database browser read
// and change the data files with the program's own rules:
//
//   sqlite3 -cmd ".load <program folder>/tamblor_sqlite" Hotel.db
//
// The registration is the program's own (RegistrarFuncionesSqlite).
#include "datos/FuncionesSqlite.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

namespace {

int Iniciar(sqlite3* db, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  tamblor::RegistrarFuncionesSqlite(db);
  return SQLITE_OK;
}

}  // namespace

// The entry point SQLite looks for in "tamblor_sqlite", and the generic one.
extern "C" int sqlite3_tamblorsqlite_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  (void)error;
  return Iniciar(db, api);
}

extern "C" int sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  (void)error;
  return Iniciar(db, api);
}
