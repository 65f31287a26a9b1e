// The embedded engine answers as a Spanish-language server session with a
// case- and accent-insensitive collation: the collation wherever texts are
// compared, weeks that start on Monday, the server's bytes of a binary
// conversion, fractions of seconds kept to the declared precision, and row
// versions refused by number.
#include <gtest/gtest.h>

#include "comun/BaseDePrueba.h"
#include "comun/BaseVacia.h"
#include "datos/Recordset.h"

#include <QStringList>

namespace tamblor {
namespace {

using pruebas::BaseDePrueba;
using pruebas::Filas;

// The first error's number after running `sql`, 0 for none.
long Nativo(AccesoDatos& cn, const QString& sql) {
  // Clearing first keeps an error left on the connection by an earlier statement from being
  // counted as this one's. Only the native number of the item at index 0 is returned, so a
  // statement that raises several errors reports that one alone.
  cn.ConexionADO().Errors().Clear();
  cn.EjecutarSQL(sql);
  const long n = cn.ConexionADO().Errors().Count() > 0 ? cn.ConexionADO().Errors().Item(0).NativeError : 0;
  // Clearing again afterwards leaves the error list empty for the next call on the same
  // connection.
  cn.ConexionADO().Errors().Clear();
  return n;
}

// One query and its expected result, written as the expected strings show: columns joined by '|',
// rows by ';', NULL for null, or "ERROR n".
struct Caso {
  const char* sql;
  const char* filas;
};

// ---- the database collation ----------------------------------------------------------

class Colacion : public ::testing::TestWithParam<Caso> {
 protected:
  // One BaseDePrueba is built once and shared by every parameterized case. The cases only read
  // from it, so their order does not matter. N takes the database collation while B is declared
  // binary, which lets the cases check both sides of the fence. Row 3's 'ana ' has a trailing
  // space, which the comparisons ignore.
  static void SetUpTestSuite() {
    base_ = new BaseDePrueba();
    ASSERT_TRUE(base_->Ejecutar(QStringLiteral(
        "CREATE TABLE Nombres (Id INT, N VARCHAR(10), B VARCHAR(10) COLLATE Latin1_General_BIN, F DATETIME)")));
    ASSERT_TRUE(base_->Ejecutar(QStringLiteral(
        "INSERT INTO Nombres (Id, N, B, F) VALUES (1, 'Ana', 'a', '2020-01-01'); "
        "INSERT INTO Nombres (Id, N, B, F) VALUES (2, 'ANA', 'A', '2020-01-02'); "
        "INSERT INTO Nombres (Id, N, B, F) VALUES (3, 'ana ', 'b', '2020-01-03')")));
  }
  // Nulling the pointer after the delete leaves no dangling value in the static.
  static void TearDownTestSuite() {
    delete base_;
    base_ = nullptr;
  }
  static BaseDePrueba* base_;
};
BaseDePrueba* Colacion::base_ = nullptr;

// Comparing as std::string against the const char* prints both sides as text on a mismatch.
// Streaming the SQL names the failing parameter, since the instances differ only by index.
TEST_P(Colacion, ComoElServidor) {
  EXPECT_EQ(Filas(base_->Conexion(), QString::fromUtf8(GetParam().sql)).toStdString(), GetParam().filas)
      << GetParam().sql;
}

// Worked example: GROUP BY LTRIM(N) gives the single row "3", because 'Ana', 'ANA' and 'ana ' fall
// into one group once case and the trailing space are ignored. B = 'A' matches only row 2, since
// B's binary collation tells 'a' from 'A'.
const Caso kColacion[] = {
    // set operations
    {"SELECT 'a' UNION SELECT 'A'", "A"},  // one row, either spelling
    {"SELECT COUNT(*) FROM (SELECT 'a' AS v INTERSECT SELECT 'A') x", "1"},
    {"SELECT COUNT(*) FROM (SELECT 'a' AS v EXCEPT SELECT 'Á') x", "0"},
    {"SELECT COUNT(*) FROM (SELECT LTRIM(N) AS v FROM Nombres UNION SELECT 'ANA') x", "1"},
    // DISTINCT
    {"SELECT COUNT(DISTINCT v) FROM (SELECT 'a' AS v UNION ALL SELECT 'A') x", "1"},
    {"SELECT COUNT(DISTINCT LTRIM(N)) FROM Nombres", "1"},
    {"SELECT COUNT(*) FROM (SELECT DISTINCT RTRIM(N) AS v FROM Nombres) x", "1"},
    // GROUP BY
    {"SELECT COUNT(*) FROM Nombres GROUP BY LTRIM(N)", "3"},
    {"SELECT COUNT(*) FROM (SELECT UPPER(N) + '' AS v FROM Nombres GROUP BY UPPER(N) + '') x", "1"},
    // IN lists
    {"SELECT COUNT(*) FROM Nombres WHERE LTRIM(N) IN ('ANA')", "3"},
    {"SELECT COUNT(*) FROM Nombres WHERE LTRIM(N) NOT IN ('ANA')", "0"},
    // MIN/MAX
    {"SELECT MAX(LTRIM(v)) FROM (SELECT 'ana ' AS v UNION ALL SELECT 'Bea') x", "Bea"},
    {"SELECT MIN(LTRIM(v)) FROM (SELECT 'ana ' AS v UNION ALL SELECT 'Bea') x", "ana "},
    // comparisons and CASE
    {"SELECT CASE WHEN LTRIM('a') = LTRIM('A') THEN 1 ELSE 0 END", "1"},
    {"SELECT CASE LTRIM('a') WHEN 'A' THEN 1 ELSE 0 END", "1"},
    {"SELECT COUNT(*) FROM Nombres WHERE LTRIM(N) = UPPER(N)", "3"},
    // ORDER BY an expression
    {"SELECT v FROM (SELECT 1 AS k, 'b' AS v UNION ALL SELECT 2, 'A' UNION ALL SELECT 3, 'á') x ORDER BY LTRIM(v), k",
     "A;á;b"},
    // fences: a column keeps its own collation, a function of it too
    {"SELECT COUNT(*) FROM Nombres WHERE B = 'A'", "1"},
    {"SELECT COUNT(*) FROM Nombres WHERE LTRIM(B) = 'A'", "1"},
    {"SELECT COUNT(*) FROM Nombres WHERE LTRIM(B) IN ('A')", "1"},
    {"SELECT COUNT(*) FROM (SELECT LTRIM(B) AS v FROM Nombres GROUP BY LTRIM(B)) x", "3"},
    {"SELECT COUNT(DISTINCT LTRIM(B)) FROM Nombres", "3"},
    {"SELECT MAX(RTRIM(B)) FROM Nombres", "b"},
    {"SELECT COUNT(*) FROM Nombres WHERE RTRIM(N) = 'ana'", "3"},
    // numbers and dates keep their order
    {"SELECT Id FROM Nombres ORDER BY F DESC", "3;2;1"},
    {"SELECT COUNT(*) FROM Nombres WHERE Id IN (1, 3)", "2"},
};
// Each entry of kColacion becomes its own test, named under the prefix Textos.
INSTANTIATE_TEST_SUITE_P(Textos, Colacion, ::testing::ValuesIn(kColacion));

// ---- weeks start on Monday -----------------------------------------------------------

TEST(DiasDeLaSemana, ElPrimeroEsElLunesYSetDatefirstLoCambiaEnLaConexion) {
  // The BaseDePrueba is local to this test, so the DATEFIRST changes made below stay with this
  // test's connection.
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  // With DATEFIRST 1, Monday 2020-01-13 is weekday 1 and Sunday 2020-01-19 is weekday 7.
  // 2020-01-01 is a Wednesday, so week 1 runs through Sunday 01-05 and Monday 01-06 opens week 2.
  const Caso casos[] = {
      {"SELECT DATEPART(weekday, '2020-01-13')", "1"},  // a Monday
      {"SELECT DATEPART(dw, '2020-01-15')", "3"},
      {"SELECT DATEPART(dw, '2020-01-19')", "7"},
      {"SELECT DATEPART(week, '2020-01-05')", "1"},
      {"SELECT DATEPART(wk, '2020-01-06')", "2"},
      {"SELECT @@DATEFIRST", "1"},
      {"SELECT DATENAME(weekday, '2020-01-15')", "Miércoles"},
      // date texts are read as before: day first
      {"SELECT DATEPART(day, '05/01/2020')", "5"},
      {"SELECT DATEDIFF(week, '2020-01-04', '2020-01-05')", "1"},  // Sunday boundaries, whatever DATEFIRST
  };
  for (const Caso& c : casos) EXPECT_EQ(Filas(cn, QString::fromUtf8(c.sql)).toStdString(), c.filas) << c.sql;

  // Under DATEFIRST 7 Sunday is day 1: 01-19 gives 1, Monday 01-13 gives 2, and Sunday 01-05 now
  // opens week 2. DATEDIFF(week) still gives 1, since it counts Sunday boundaries either way.
  EXPECT_EQ(Nativo(cn, QStringLiteral("SET DATEFIRST 7")), 0);
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT @@DATEFIRST")).toStdString(), "7");
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT DATEPART(dw, '2020-01-19')")).toStdString(), "1");
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT DATEPART(dw, '2020-01-13')")).toStdString(), "2");
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT DATEPART(week, '2020-01-05')")).toStdString(), "2");
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT DATEDIFF(week, '2020-01-04', '2020-01-05')")).toStdString(), "1");
  // A value of 8 is refused with native error 1005, and the next line shows that 7 stays in force.
  EXPECT_EQ(Nativo(cn, QStringLiteral("SET DATEFIRST 8")), 1005);
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT @@DATEFIRST")).toStdString(), "7");
  // A batch: the setting holds for the statements after it.
  EXPECT_EQ(Filas(cn, QStringLiteral("SET DATEFIRST 3\nSELECT DATEPART(dw, '2020-01-15'), @@DATEFIRST")).toStdString(),
            "1|3");

  // Another connection keeps its own.
  AccesoDatos otra;
  // The second connection reads DATEFIRST 1 and gives Monday as day 1, so the 3 set in the batch
  // above belongs to the first connection only.
  otra.BaseDatos(QStringLiteral("Hotel"));
  otra.Conectar();
  ASSERT_TRUE(otra.Conectado());
  EXPECT_EQ(Filas(otra, QStringLiteral("SELECT @@DATEFIRST, DATEPART(dw, '2020-01-13')")).toStdString(), "1|1");
  otra.Conectado(false);
}

// ---- binary conversions --------------------------------------------------------------

// The bytes of the first value of `sql` in hexadecimal, or "ERROR n".
std::string Bytes(AccesoDatos& cn, const QString& sql) {
  // On failure AbrirOError fills `error`, which is returned as it is. On success the recordset is
  // closed before the value is turned into text. The text goes to Latin-1 and then to hex, one
  // byte per character, so 'ab' becomes "6162". An empty result reads a default Variante instead
  // of a field.
  Recordset rs;
  QString error;
  if (!pruebas::AbrirOError(cn, sql, rs, error)) return error.toStdString();
  const Variante v = rs.Eof() ? Variante() : rs.Fields(0).Value();
  cn.CerrarRecordset(rs);
  return v.EsNulo() ? std::string("NULL") : v.ATexto().toLatin1().toHex().toStdString();
}

// The expected bytes follow the value's own type. An INT is four big-endian bytes, so 1 gives
// 00000001 and -3 gives its two's complement fffffffd. 258 into VARBINARY(1) keeps the low byte
// 02. BINARY pads text on the right ('ab' gives 61620000) and numbers on the left. N'ab' takes two
// bytes per character. 5000000000 is 0x12A05F200, shown in eight bytes. 3000000000 is too large
// for an INT, so it is taken as a decimal and refused with 529, like the other decimals and
// floats.
TEST(ConversionBinaria, DaLosBytesDelServidor) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  ASSERT_TRUE(base.Ejecutar(QStringLiteral("CREATE TABLE Numeros (I INT, G BIGINT, R FLOAT, T VARCHAR(5))")));
  ASSERT_TRUE(base.Ejecutar(QStringLiteral("INSERT INTO Numeros (I, G, R, T) VALUES (1, 5000000000, 1.5, 'ab')")));
  const Caso casos[] = {
      {"SELECT CAST('1' AS VARBINARY)", "31"},
      {"SELECT CAST(1 AS VARBINARY(4))", "00000001"},
      {"SELECT CAST(1 AS VARBINARY)", "00000001"},
      {"SELECT CAST(-3 AS VARBINARY)", "fffffffd"},
      {"SELECT CONVERT(VARBINARY(8), CAST(1 AS BIGINT))", "0000000000000001"},
      {"SELECT CAST(CAST(1 AS SMALLINT) AS VARBINARY)", "0001"},
      {"SELECT CAST(CAST(1 AS TINYINT) AS VARBINARY)", "01"},
      {"SELECT CAST(258 AS VARBINARY(1))", "02"},
      {"SELECT CAST(1 AS BINARY(6))", "000000000001"},
      {"SELECT CAST('ab' AS BINARY(4))", "61620000"},
      {"SELECT CAST('abc' AS VARBINARY(2))", "6162"},
      {"SELECT CAST(N'ab' AS VARBINARY)", "61006200"},
      {"SELECT CAST('ñ€' AS VARBINARY)", "f180"},
      {"SELECT CAST(NULL AS VARBINARY)", "NULL"},
      {"SELECT CONVERT(VARBINARY(4), I) FROM Numeros", "00000001"},
      {"SELECT CONVERT(VARBINARY(8), G) FROM Numeros", "000000012a05f200"},
      {"SELECT CONVERT(VARBINARY(4), T) FROM Numeros", "6162"},
      // refused with a number, as a decimal or a float has bytes of its own
      {"SELECT CAST(1.5 AS VARBINARY)", "ERROR 529"},
      {"SELECT CAST(1e0 AS VARBINARY)", "ERROR 529"},
      {"SELECT CAST(3000000000 AS VARBINARY)", "ERROR 529"},
      {"SELECT CAST(CAST(1 AS DECIMAL(5, 2)) AS VARBINARY)", "ERROR 529"},
      {"SELECT CAST(CAST(1 AS FLOAT) AS VARBINARY)", "ERROR 529"},
      {"SELECT CONVERT(VARBINARY, R) FROM Numeros", "ERROR 529"},
  };
  for (const Caso& c : casos) EXPECT_EQ(Bytes(cn, QString::fromUtf8(c.sql)), c.filas) << c.sql;
  // DATALENGTH confirms that the zero padding of BINARY(4) is kept as four stored bytes.
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT DATALENGTH(CAST('ab' AS BINARY(4)))")).toStdString(), "4");
}

// ---- DATETIME2(n) and TIME(n) --------------------------------------------------------

TEST(FraccionDeSegundo, SeGuardaConLaPrecisionDeclarada) {
  // Row 1 checks the rounding. D2's .1299 becomes .13 at two digits. D0's .5 rounds up to
  // 10:00:01. T3 keeps .123 of .12345. Row 2, stored without a fraction, shows that the declared
  // precision sets how many zeros are printed: seven for DATETIME2, two for DATETIME2(2).
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  ASSERT_TRUE(base.Ejecutar(QStringLiteral(
      "CREATE TABLE Momentos (Id INT, D DATETIME, D2 DATETIME2(2), D0 DATETIME2(0), D7 DATETIME2, T3 TIME(3))")));
  ASSERT_TRUE(base.Ejecutar(QStringLiteral(
      "INSERT INTO Momentos (Id, D, D2, D0, D7, T3) VALUES (1, '2020-01-01 10:00:00.130', '2020-01-01 10:00:00.1299', "
      "'2020-01-01 10:00:00.5', '2020-01-01 10:00:00.1234567', '10:00:00.12345')")));
  ASSERT_TRUE(base.Ejecutar(QStringLiteral(
      "INSERT INTO Momentos (Id, D, D2, D0, D7, T3) VALUES (2, '2020-01-01 10:00:00', '2020-01-01 10:00:00', "
      "'2020-01-01 10:00:00', '2020-01-01 10:00:00', '10:00:00')")));
  // The comparison cases follow from row 1's values. D .130 equals D2 .13, so D = D2 matches both
  // ids. D0 was rounded to 10:00:01, so only row 2 equals D. D2 .13 differs from D7 .1234567,
  // which leaves row 2 alone there as well.
  const Caso casos[] = {
      {"SELECT CONVERT(VARCHAR(30), D2, 121) FROM Momentos WHERE Id = 1", "2020-01-01 10:00:00.13"},
      {"SELECT CONVERT(VARCHAR(30), D0, 121) FROM Momentos WHERE Id = 1", "2020-01-01 10:00:01"},
      {"SELECT CONVERT(VARCHAR(30), D7, 121) FROM Momentos WHERE Id = 1", "2020-01-01 10:00:00.1234567"},
      {"SELECT CONVERT(VARCHAR(30), D7, 121) FROM Momentos WHERE Id = 2", "2020-01-01 10:00:00.0000000"},
      {"SELECT CAST(D2 AS VARCHAR(30)) FROM Momentos WHERE Id = 2", "2020-01-01 10:00:00.00"},
      {"SELECT CONVERT(VARCHAR(20), T3, 121) FROM Momentos WHERE Id = 1", "10:00:00.123"},
      {"SELECT CONVERT(VARCHAR(30), D, 121) FROM Momentos WHERE Id = 1", "2020-01-01 10:00:00.130"},
      {"SELECT CONVERT(VARCHAR(30), D, 121) FROM Momentos WHERE Id = 2", "2020-01-01 10:00:00.000"},
      {"SELECT CONVERT(VARCHAR(30), CAST('2020-01-01 10:00:00.1299' AS DATETIME2(2)), 121)", "2020-01-01 10:00:00.13"},
      {"SELECT CONVERT(VARCHAR(30), CAST('2020-01-01 10:00:00.1299' AS DATETIME2(3)), 121)", "2020-01-01 10:00:00.130"},
      {"SELECT CONVERT(VARCHAR(30), CAST('10:00:00.1299' AS TIME(1)), 121)", "10:00:00.1"},
      // equal instants are equal across the types
      {"SELECT Id FROM Momentos WHERE D = D2 ORDER BY Id", "1;2"},
      {"SELECT Id FROM Momentos WHERE D = D0 ORDER BY Id", "2"},
      {"SELECT Id FROM Momentos WHERE D2 = D7 ORDER BY Id", "2"},
      {"SELECT COUNT(*) FROM Momentos WHERE D2 > D", "0"},
      {"SELECT CASE WHEN CAST('2020-01-01 10:00:00.13' AS DATETIME) = CAST('2020-01-01 10:00:00.13' AS DATETIME2(2)) "
       "THEN 1 ELSE 0 END",
       "1"},
      {"SELECT CASE WHEN CAST('2020-01-01 10:00' AS DATETIME) = CAST('2020-01-01 10:00' AS DATETIME2) THEN 1 ELSE 0 END",
       "1"},
      {"SELECT COUNT(*) FROM Momentos WHERE D7 > '2020-01-01 10:00:00.1234'", "1"},
  };
  // Each case runs on the same connection and table, and the SQL is streamed so a failure names
  // its query.
  for (const Caso& c : casos) EXPECT_EQ(Filas(cn, QString::fromUtf8(c.sql)).toStdString(), c.filas) << c.sql;
}

// ---- row versions --------------------------------------------------------------------

TEST(VersionDeFila, SeRechazaConSuNumero) {
  // Three spellings are each refused with 40517: ROWVERSION, a column typed TIMESTAMP NOT NULL,
  // and a bare timestamp column. The sqlite_schema count then shows that none of the three tables
  // was left behind.
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  EXPECT_EQ(Nativo(cn, QStringLiteral("CREATE TABLE V1 (Id INT, RV ROWVERSION)")), 40517);
  EXPECT_EQ(Nativo(cn, QStringLiteral("CREATE TABLE V2 (Id INT, RV TIMESTAMP NOT NULL)")), 40517);
  EXPECT_EQ(Nativo(cn, QStringLiteral("CREATE TABLE V3 (Id INT, timestamp)")), 40517);
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE name IN ('V1', 'V2', 'V3')")).toStdString(),
            "0");
  // V4 is created without a row version so that ALTER TABLE can be checked alone. Both adding a
  // ROWVERSION column and changing an existing column to TIMESTAMP are refused with the same
  // number.
  ASSERT_TRUE(base.Ejecutar(QStringLiteral("CREATE TABLE V4 (Id INT)")));
  EXPECT_EQ(Nativo(cn, QStringLiteral("ALTER TABLE V4 ADD RV ROWVERSION")), 40517);
  EXPECT_EQ(Nativo(cn, QStringLiteral("ALTER TABLE V4 ALTER COLUMN Id TIMESTAMP")), 40517);
  // A column merely named so is no row version.
  EXPECT_EQ(Nativo(cn, QStringLiteral("CREATE TABLE V5 (Id INT, [timestamp] DATETIME)")), 0);
}

}  // namespace
}  // namespace tamblor
