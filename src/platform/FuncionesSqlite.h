/*
 * Declares a single function that takes a SQLite connection handle; sqlite3 is forward-declared,
 * so includers need not pull in the SQLite header.
 */
#pragma once
struct sqlite3;
namespace tamblor {
void RegistrarFuncionesSqlite(sqlite3* db);
}
