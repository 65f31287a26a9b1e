// A DATETIME keeps time in 1/300 s, as on the server: .999 is the next
// second and .002 is .003, wherever a text becomes a DATETIME; DATETIME2
// keeps its digits, rows stored before stay as they are, and GETDATE()
// gives milliseconds as a DATETIME.
#include <gtest/gtest.h>

#include "comun/BaseDePrueba.h"
#include "comun/BaseVacia.h"
#include "datos/Recordset.h"

#include <QDateTime>
#include <QStringList>

#include <sqlite3.h>

namespace tamblor {
namespace {

using pruebas::BaseDePrueba;

// The rows of `sql` as "a|b;c|d" (NULL for null), or "ERROR n".
std::string Filas(AccesoDatos& cn, const QString& sql) { return pruebas::Filas(cn, sql).toStdString(); }

struct Conversion {
  const char* escrito;
  const char* datetime;   // CONVERT(VARCHAR(23), CAST(x AS DATETIME), 121)
};

const Conversion kConversiones[] = {
    {"20240305 23:59:59.999", "2024-03-06 00:00:00.000"},
    {"2024-12-31 23:59:59.999", "2025-01-01 00:00:00.000"},
    {"2024-03-05 10:00:00.002", "2024-03-05 10:00:00.003"},
    {"2024-03-05 10:00:00.001", "2024-03-05 10:00:00.000"},
    {"2024-03-05 10:00:00.004", "2024-03-05 10:00:00.003"},
    {"2024-03-05 10:00:00.005", "2024-03-05 10:00:00.007"},
    {"2024-03-05 10:00:00.009", "2024-03-05 10:00:00.010"},
    {"2024-03-05 10:00:00.990", "2024-03-05 10:00:00.990"},
    {"2024-03-05 10:00:00.991", "2024-03-05 10:00:00.990"},
    {"2024-03-05 10:00:00.995", "2024-03-05 10:00:00.997"},
    {"2024-03-05 10:00:00.998", "2024-03-05 10:00:00.997"},
    {"2024-03-05 10:00:00.5", "2024-03-05 10:00:00.500"},
    {"05/03/2024 23:59:59.999", "2024-03-06 00:00:00.000"},
    {"2024-03-05 10:00:00", "2024-03-05 10:00:00.000"},
};

TEST(TerciosDeSegundo, CastYConvertADatetimeRedondeanComoElServidor) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  for (const Conversion& c : kConversiones) {
    const QString x = QString::fromLatin1(c.escrito);
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT CONVERT(VARCHAR(23), CAST('%1' AS DATETIME), 121)").arg(x)), c.datetime)
        << c.escrito;
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT CONVERT(VARCHAR(23), CONVERT(DATETIME, '%1'), 121)").arg(x)), c.datetime)
        << c.escrito;
  }
  // DATETIME2 keeps its digits, to its own precision.
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT CONVERT(VARCHAR(23), CAST('20240305 23:59:59.999' AS DATETIME2(3)), 121), "
                                     "CONVERT(VARCHAR(23), CAST('2024-03-05 10:00:00.002' AS DATETIME2(3)), 121)")),
            "2024-03-05 23:59:59.999|2024-03-05 10:00:00.002");
}

class ColumnasDeFecha : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table and its rows in one batch.
    ASSERT_EQ(Filas(cn(), QStringLiteral(
                              "CREATE TABLE M (id INT, f DATETIME, g DATETIME2(3)); "
                              "INSERT INTO M VALUES (1, '20240305 23:59:59.999', '20240305 23:59:59.999'); "
                              "INSERT INTO M VALUES (2, '2024-03-05 10:00:00.002', '2024-03-05 10:00:00.002'); "
                              "INSERT INTO M VALUES (3, '2024-03-05 08:00:00', '2024-03-05 08:00:00'); "
                              "SELECT COUNT(*) FROM M")),
              "3");
  }
  AccesoDatos& cn() { return base_.Conexion(); }
  std::string Guardados() {
    return Filas(cn(), QStringLiteral("SELECT id, CONVERT(VARCHAR(23), f, 121), CONVERT(VARCHAR(23), g, 121) FROM M "
                                      "ORDER BY id"));
  }
  BaseDePrueba base_;
};

TEST_F(ColumnasDeFecha, UnaEscrituraEnDatetimeRedondeaYEnDatetime2No) {
  EXPECT_EQ(Guardados(),
            "1|2024-03-06 00:00:00.000|2024-03-05 23:59:59.999;"
            "2|2024-03-05 10:00:00.003|2024-03-05 10:00:00.002;"
            "3|2024-03-05 08:00:00.000|2024-03-05 08:00:00.000");
  ASSERT_EQ(Filas(cn(), QStringLiteral("UPDATE M SET f = '2024-03-05 08:00:00.994', g = '2024-03-05 08:00:00.994' "
                                       "WHERE id = 3; SELECT CONVERT(VARCHAR(23), f, 121), CONVERT(VARCHAR(23), g, 121) "
                                       "FROM M WHERE id = 3")),
            "2024-03-05 08:00:00.993|2024-03-05 08:00:00.994");
}

TEST_F(ColumnasDeFecha, UnTextoComparadoConDatetimeSeLeeComoDatetime) {
  struct Caso {
    const char* donde;
    const char* ids;
  };
  const Caso casos[] = {
      // the end-of-day BETWEEN takes the next midnight, as on the server
      {"f BETWEEN '20240305' AND '20240305 23:59:59.999'", "1;2;3"},
      {"f <= '2024-03-05 23:59:59.998'", "2;3"},
      {"f = '2024-03-05 10:00:00.002'", "2"},
      {"f = '2024-03-06 00:00:00'", "1"},
      {"f > '05/03/2024 10:00:00.001'", "1;2"},
      // DATETIME2 compares its own digits
      {"g BETWEEN '20240305' AND '2024-03-05 23:59:59.998'", "2;3"},
      {"g = '2024-03-05 10:00:00.002'", "2"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(Filas(cn(), QStringLiteral("SELECT id FROM M WHERE %1 ORDER BY id").arg(QLatin1StringView(c.donde))),
              c.ids)
        << c.donde;
}

TEST_F(ColumnasDeFecha, LosValoresGuardadosAntesSeLeenComoEstan) {
  // A row written by a version that kept the digits as typed: the file
  // opened with SQLite alone, its date triggers keeping the value.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(base_.Archivo().toUtf8().constData(), &db), SQLITE_OK);
  sqlite3_create_function_v2(
      db, "TSQL_FECHA_ISO", 2, SQLITE_UTF8, nullptr,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_value(ctx, argv[0]); }, nullptr, nullptr,
      nullptr);
  ASSERT_EQ(sqlite3_exec(db, "INSERT INTO M VALUES (4, '2024-03-05 12:00:00.002', NULL)", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(Filas(cn(), QStringLiteral("SELECT CONVERT(VARCHAR(23), f, 121) FROM M WHERE id = 4")),
            "2024-03-05 12:00:00.002");
  // Another column written leaves it as it is.
  ASSERT_EQ(Filas(cn(), QStringLiteral("UPDATE M SET g = NULL WHERE id = 4; "
                                       "SELECT CONVERT(VARCHAR(23), f, 121) FROM M WHERE id = 4")),
            "2024-03-05 12:00:00.002");
}

TEST(TerciosDeSegundo, GetdateDaMilisegundosComoDatetime) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  for (const char* sql : {"select getDate() as fecha", "SELECT GETDATE()", "SELECT CURRENT_TIMESTAMP AS ahora",
                          "SELECT ahora = GETDATE()", "SELECT 1 AS uno, GETDATE() fecha"}) {
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    Recordset rs;
    ASSERT_TRUE(cn.AbrirRecordset(QString::fromLatin1(sql), rs)) << sql;
    ASSERT_FALSE(rs.Eof());
    const int c = rs.FieldCount() - 1;
    EXPECT_EQ(rs.Fields(c).Type(), adtipo::DBTimeStamp) << sql;
    const QDateTime f = rs.Fields(c).Value().AFecha();
    EXPECT_TRUE(f >= antes && f <= QDateTime::currentDateTime().addSecs(1)) << sql;
    const int ms = f.time().msec() % 10;
    EXPECT_TRUE(ms == 0 || ms == 3 || ms == 7) << sql << " " << f.time().msec();
    cn.CerrarRecordset(rs);
  }
  // Milliseconds, not whole seconds: over a few reads some has them.
  bool conMilisegundos = false;
  for (int i = 0; i < 20 && !conMilisegundos; ++i)
    conMilisegundos = Filas(cn, QStringLiteral("SELECT CONVERT(VARCHAR(23), GETDATE(), 121)")).substr(20) != "000";
  EXPECT_TRUE(conMilisegundos);
}

}  // namespace
}  // namespace tamblor
