// Joins on text columns find what = finds: the database collation ignores
// case, accents and trailing blanks in a join as in a WHERE, whatever plan
// SQLite picks for it (an automatic index on a table without statistics).
#include "comun/BaseVacia.h"
#include "datos/FuncionesSqlite.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "comun/ImprimirQt.h"

namespace tamblor {
namespace {

// A named join and the rows it must return.
struct CasoUnion {
  const char* nombre;
  const char* sql;
  const char* filas;  // rows as "a|b", one a line, in order
};

// gtest prints the case by its name when it reports a parameter.
void PrintTo(const CasoUnion& c, std::ostream* os) { *os << c.nombre; }

// A1 and B1 differ only by case and a trailing blank ('x' and 'X '). J1 and J2 differ by case and
// accent, and J1.n fixes the order of the rows.
const char* const kTablas[] = {
    "CREATE TABLE A1 (c VARCHAR(10))",
    "CREATE TABLE B1 (c VARCHAR(10))",
    "INSERT INTO A1 VALUES ('x')",
    "INSERT INTO B1 VALUES ('X ')",
    "CREATE TABLE J1 (n INT, c VARCHAR(10))",
    "CREATE TABLE J2 (c VARCHAR(10))",
    "INSERT INTO J1 VALUES (1, 'José'), (2, 'Peña'), (3, 'Ana')",
    "INSERT INTO J2 VALUES ('JOSE'), ('PENA'), ('ANA')",
};

// Each left row must find exactly one match, whether it is joined by ON or by a WHERE over a CROSS
// JOIN. The expected "X |x" keeps B1's blank, so the values come back as stored, not folded.
const CasoUnion kUniones[] = {
    {"BlancosAlFinalLeftJoin", "SELECT B1.c, A1.c FROM B1 LEFT JOIN A1 ON A1.c = B1.c", "X |x"},
    {"BlancosAlFinalCrossJoin", "SELECT B1.c, A1.c FROM B1 CROSS JOIN A1 WHERE A1.c = B1.c", "X |x"},
    {"AcentosLeftJoin", "SELECT J1.c, J2.c FROM J1 LEFT JOIN J2 ON J1.c = J2.c ORDER BY J1.n",
     "José|JOSE\nPeña|PENA\nAna|ANA"},
    {"AcentosCrossJoin", "SELECT J1.c, J2.c FROM J1 CROSS JOIN J2 WHERE J1.c = J2.c ORDER BY J1.n",
     "José|JOSE\nPeña|PENA\nAna|ANA"},
    {"AcentosInnerJoin", "SELECT J1.c, J2.c FROM J1 INNER JOIN J2 ON J2.c = J1.c ORDER BY J1.n",
     "José|JOSE\nPeña|PENA\nAna|ANA"},
};

class UnionesColacion : public pruebas::BaseVacia, public ::testing::WithParamInterface<CasoUnion> {
 protected:
  void SetUp() override {
    pruebas::BaseVacia::SetUp();
    // Here the tables are made through the engine, with its VARCHAR columns.
    for (const char* sql : kTablas) Ejecutar(sql);
  }

  QString Filas(const QString& sql) {
    // The list is cleared first, so the count checked below belongs to this query only.
    a_.ConexionADO().Errors().Clear();
    Recordset rs;
    a_.AbrirRecordset(sql, rs);
    EXPECT_EQ(a_.ConexionADO().Errors().Count(), 0) << a_.ConexionADO().Errors().Texto().toStdString();
    QStringList filas;
    // The Abierto check makes a failed open give an empty string instead of reading a closed
    // recordset.
    for (; rs.Abierto() && !rs.Eof(); rs.MoveNext())
      filas << rs.Fields(0).Value().ATexto() + u'|' + rs.Fields(1).Value().ATexto();
    return filas.join(u'\n');
  }
};

TEST_P(UnionesColacion, EnElMotor) {
  EXPECT_EQ(Filas(QString::fromUtf8(GetParam().sql)), QString::fromUtf8(GetParam().filas));
}

// Any connection that registers the program's collation, as the loadable
// extension and the tools do, without the engine around it.
TEST_P(UnionesColacion, EnUnaConexionConLasFuncionesDelPrograma) {
  // The database is a fresh in-memory one with none of the engine's setup.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // This registers the collation TAMBLOR_CI_AI, which the columns below name.
  RegistrarFuncionesSqlite(db);
  // These are the same rows as kTablas, with the collation declared on each column, so the case's
  // SQL runs unchanged.
  const char* const tablas[] = {
      "CREATE TABLE A1 (c TEXT COLLATE TAMBLOR_CI_AI); CREATE TABLE B1 (c TEXT COLLATE TAMBLOR_CI_AI);",
      "INSERT INTO A1 VALUES ('x'); INSERT INTO B1 VALUES ('X ');",
      "CREATE TABLE J1 (n INT, c TEXT COLLATE TAMBLOR_CI_AI); CREATE TABLE J2 (c TEXT COLLATE TAMBLOR_CI_AI);",
      "INSERT INTO J1 VALUES (1, 'José'), (2, 'Peña'), (3, 'Ana'); INSERT INTO J2 VALUES ('JOSE'), ('PENA'), ('ANA');",
  };
  for (const char* sql : tablas) ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_stmt* st = nullptr;
  // Preparing fails if the collation named by the tables is not registered.
  ASSERT_EQ(sqlite3_prepare_v2(db, GetParam().sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  QStringList filas;
  while (sqlite3_step(st) == SQLITE_ROW)
    filas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + u'|' +
                 QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  // Both connections must give the same text, "a|b" per line.
  EXPECT_EQ(filas.join(u'\n'), QString::fromUtf8(GetParam().filas));
}

// Each instance is named after the case's nombre.
INSTANTIATE_TEST_SUITE_P(Casos, UnionesColacion, ::testing::ValuesIn(kUniones),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace tamblor
