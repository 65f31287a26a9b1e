// Statements cut short: every rule stays inside its statement and the
// translation fails as a syntax error, also when the failure was cached.
#include "tsql/TraductorTSql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tamblor {
namespace {

// Whether SQLite refuses the text as it stands (a table T exists).
bool SqliteLaRechaza(const QString& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db, "CREATE TABLE T (A INT)", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rc != SQLITE_OK;
}

class SentenciaCortada : public ::testing::TestWithParam<const char*> {};

// The translator fails it with 102, or passes on a text that SQLite itself
// refuses (which the engine reports as 102 too).
TEST_P(SentenciaCortada, FallaConErrorDeSintaxis) {
  const QString sql = QString::fromUtf8(GetParam());
  // Twice: the second answer comes from the cache of translations.
  for (int vez = 0; vez < 3; ++vez) {
    const ResultadoTraduccion r = vez < 2 ? TraducirLote(sql) : TraducirLoteLiteral(sql);
    if (!r.error.isEmpty()) {
      EXPECT_EQ(r.errorNativo, 102) << GetParam() << " -> " << r.error.toStdString();
      continue;
    }
    ASSERT_FALSE(r.sentencias.empty()) << GetParam();
    for (const SentenciaSqlite& s : r.sentencias) {
      EXPECT_EQ(s.clase, SentenciaSqlite::Clase::Sql) << GetParam();
      EXPECT_TRUE(SqliteLaRechaza(s.sql)) << GetParam() << " -> " << s.sql.toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Traductor, SentenciaCortada,
    ::testing::Values("DROP INDEX", "DROP INDEX IF EXISTS", "DROP INDEX ON T", "drop index if exists on t",
                      "DROP INDEX T.", "DROP", "DROP TABLE", "TRUNCATE", "TRUNCATE TABLE", "CREATE", "CREATE TABLE",
                      "CREATE TABLE T", "CREATE INDEX", "CREATE UNIQUE INDEX", "CREATE VIEW", "CREATE DATABASE",
                      "ALTER", "ALTER TABLE", "ALTER TABLE T", "ALTER TABLE T ADD", "ALTER TABLE T DROP COLUMN",
                      "ALTER TABLE T ADD CONSTRAINT", "ALTER VIEW", "IF", "IF NOT", "IF NOT EXISTS (SELECT 1)",
                      "IF OBJECT_ID('T') IS", "IF OBJECT_ID('T') IS NOT", "USE", "EXEC", "SELECT TOP",
                      "SELECT TOP 5", "UPDATE", "UPDATE T SET", "DELETE", "INSERT", "INSERT INTO",
                      "SELECT * FROM T WHERE", "SELECT CONVERT(", "SELECT CASE", "SELECT CASE WHEN 1 THEN"));

TEST(SentenciaCortada, UnaSentenciaEnteraSigueTraduciendose) {
  const ResultadoTraduccion r = TraducirLote(QStringLiteral("DROP INDEX T.IX\r\nDROP INDEX IX ON T"));
  ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
  // Each with what let its key hold one NULL.
  ASSERT_EQ(r.sentencias.size(), 4u);
  EXPECT_EQ(r.sentencias[0].sql, QStringLiteral("DROP INDEX IX"));
  EXPECT_EQ(r.sentencias[1].sql, QStringLiteral("DROP INDEX IF EXISTS \"IX#nulos\""));
  EXPECT_EQ(r.sentencias[2].sql, QStringLiteral("DROP INDEX IX"));
  EXPECT_EQ(r.sentencias[3].sql, QStringLiteral("DROP INDEX IF EXISTS \"IX#nulos\""));
}

}  // namespace
}  // namespace tamblor
