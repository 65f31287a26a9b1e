// Statements the translator does not take (schema changes, triggers), run
// straight on a test database file with the program's own SQLite functions.
#pragma once

#include "datos/FuncionesSqlite.h"

#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tamblor::pruebas {

inline void SqliteDirecto(const QString& archivo, const QString& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(archivo.toUtf8().constData(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 5000);
  RegistrarFuncionesSqlite(db);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

}  // namespace tamblor::pruebas
