// Statements as the suite's scripts and reports write them, run on the
// embedded engine's SQLite: each gives the rows a server gives, or fails
// with a SQL Server number and a Spanish message naming what it cannot run.
// Never a different answer.
#include "BaseSqlite.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace tamblor {
namespace {

// Loaded before each fixture test and each corpus case. The GO parts the CREATE batch from the
// INSERT batch; inside each, statements are parted only by line breaks. Rows to keep in mind:
// three guests, IDs 1 to 3 by identity, two from Salta; four reservations with Noches 3, 2, 1, 4
// summing 10 and Importe summing 5000.50, two under IdReserva 1 and two for 20123456; two
// shortages, A1 with 5 and B2 with 0.
const char* kFixture = R"(
CREATE TABLE H_HUESPED (ID INT IDENTITY(1,1) NOT NULL, NroDocumento NVARCHAR(20) NOT NULL PRIMARY KEY,
  Nombre NVARCHAR(60), Localidad NVARCHAR(40))
CREATE TABLE H_RESERVAS_DET (IdReserva INT NOT NULL, NroDocumento NVARCHAR(20), Noches INT, Importe DECIMAL(12, 2),
  Desde DATETIME)
CREATE TABLE MV_FALTANTES (Codigo NVARCHAR(10), Cantidad INT)
GO
INSERT INTO H_HUESPED (NroDocumento, Nombre, Localidad) VALUES ('20123456', N'Pérez Juan', 'Salta')
INSERT INTO H_HUESPED (NroDocumento, Nombre, Localidad) VALUES ('30999888', N'Gómez Ana', N'Córdoba')
INSERT INTO H_HUESPED (NroDocumento, Nombre, Localidad) VALUES ('27111222', N'López María', 'Salta')
INSERT INTO H_RESERVAS_DET VALUES (1, '20123456', 3, 1500.50, '2024-03-15 14:00:00')
INSERT INTO H_RESERVAS_DET VALUES (1, '30999888', 2, 1000.00, '2024-03-16 14:00:00')
INSERT INTO H_RESERVAS_DET VALUES (2, '20123456', 1, 500.00, '2024-04-01 12:00:00')
INSERT INTO H_RESERVAS_DET VALUES (3, '27111222', 4, 2000.00, '2024-04-10 10:00:00')
INSERT INTO MV_FALTANTES VALUES ('A1', 5)
INSERT INTO MV_FALTANTES VALUES ('B2', 0)
)";

// Each test gets a new fixture object, hence a new BaseSqlite loaded with the fixture rows, so no
// test sees another's changes.
class ConFixture : public ::testing::Test {
 protected:
  // The fixture batch must return no text at all, neither rows nor an error; an ASSERT failure
  // here skips the test body.
  void SetUp() override { ASSERT_EQ(base.Ejecutar(QString::fromUtf8(kFixture)).toStdString(), ""); }
  // Rows come back as "a|b;c|d", so each expectation below is one string compared whole.
  std::string Filas(const char* tsql) { return base.Ejecutar(QString::fromUtf8(tsql)).toStdString(); }
  BaseSqlite base;
};

// One parameterized case: a T-SQL batch and the text it must return when run on the fixture.
struct Caso {
  const char* tsql;
  const char* filas;  // rows as "a|b;c|d"; "ERROR" when SQLite must refuse the statement (a constraint)
};

// Joins the fixture to a parameter, so each case of kSilenciosos and kFormas runs on fresh fixture
// rows.
class Casos : public ConFixture, public ::testing::WithParamInterface<Caso> {};

TEST_P(Casos, DaLasFilasDelServidor) {
  const Caso& c = GetParam();
  // The whole batch runs; only the text it returns is compared.
  const std::string r = Filas(c.tsql);
  // For "ERROR" only the prefix is checked: rfind with position 0 can match only at the start, so
  // this tests that the text begins with "ERROR:", whatever the message.
  if (std::string(c.filas) == "ERROR")
    EXPECT_EQ(r.rfind("ERROR:", 0), 0u) << c.tsql << " -> " << r;
  else
    EXPECT_EQ(r, c.filas) << c.tsql;
}

// ---- silent different answers, mended -------------------------------------------------

const Caso kSilenciosos[] = {
    // IF with a condition about something else never drops.
    {"IF OBJECT_ID('NoExiste') IS NOT NULL DROP TABLE H_RESERVAS_DET\r\nSELECT COUNT(*) FROM H_RESERVAS_DET", "4"},
    {"IF EXISTS (SELECT 1 FROM H_HUESPED WHERE 1 = 0) DROP TABLE MV_FALTANTES\r\nSELECT COUNT(*) FROM MV_FALTANTES", "2"},
    // A condition about another object that holds: the server drops too.
    {"IF EXISTS (SELECT * FROM sysobjects WHERE name = 'H_HUESPED') DROP TABLE MV_FALTANTES\r\n"
     "SELECT COUNT(*) FROM MV_FALTANTES",
     "ERROR"},
    // ... and runs what its condition says.
    {"IF EXISTS (SELECT 1 FROM H_HUESPED WHERE Localidad = 'salta') DELETE FROM MV_FALTANTES WHERE Cantidad = 0\r\n"
     "SELECT Codigo FROM MV_FALTANTES",
     "A1"},
    {"IF (SELECT COUNT(*) FROM H_HUESPED) > 5 UPDATE MV_FALTANTES SET Cantidad = 100 ELSE UPDATE MV_FALTANTES SET "
     "Cantidad = -1\r\nSELECT SUM(Cantidad) FROM MV_FALTANTES",
     "-2"},
    {"IF OBJECT_ID('MV_FALTANTES') IS NOT NULL BEGIN\r\n  DELETE FROM MV_FALTANTES WHERE Codigo = 'A1'\r\n"
     "  INSERT INTO MV_FALTANTES VALUES ('C3', 7)\r\nEND\r\nSELECT Codigo FROM MV_FALTANTES ORDER BY Codigo",
     "B2;C3"},
    {"IF OBJECT_ID('NoExiste', 'U') IS NULL PRINT 'no' ELSE DELETE FROM MV_FALTANTES\r\nSELECT COUNT(*) FROM MV_FALTANTES",
     "2"},
    // IF inside IF, and a constraint (checked when it runs) inside an IF.
    {"IF 1 = 1 IF 2 = 3 DELETE FROM MV_FALTANTES ELSE DELETE FROM MV_FALTANTES WHERE Codigo = 'A1'\r\n"
     "SELECT Codigo FROM MV_FALTANTES",
     "B2"},
    {"IF 1 = 0 BEGIN IF 1 = 1 DELETE FROM MV_FALTANTES END ELSE IF 2 = 2 DELETE FROM MV_FALTANTES WHERE Cantidad > 0\r\n"
     "SELECT Codigo FROM MV_FALTANTES",
     "B2"},
    {"IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[CK_MV]') AND parent_object_id = "
     "OBJECT_ID(N'[dbo].[MV_FALTANTES]'))\r\nALTER TABLE [dbo].[MV_FALTANTES] WITH CHECK ADD CONSTRAINT [CK_MV] CHECK "
     "(([Cantidad]>=(0)))\r\nGO\r\nIF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[CK_MV]'))"
     "\r\nALTER TABLE [dbo].[MV_FALTANTES] WITH CHECK ADD CONSTRAINT [CK_MV] CHECK (([Cantidad]>=(0)))\r\nGO\r\n"
     "INSERT INTO MV_FALTANTES VALUES ('C3', -1)",
     "ERROR"},
    // The generated-script guard of the same object: DROP ... IF EXISTS.
    {"IF EXISTS (SELECT * FROM sysobjects WHERE id = OBJECT_ID(N'[dbo].[MV_FALTANTES]') AND OBJECTPROPERTY(id, "
     "N'IsUserTable') = 1) DROP TABLE [dbo].[MV_FALTANTES]\r\nSELECT COUNT(*) FROM sqlite_schema WHERE name = 'MV_FALTANTES'",
     "0"},
    // alias = expression in a select list
    {"SELECT Nombre = UPPER(Nombre), 'Total' = COUNT(*) FROM H_HUESPED WHERE Localidad = 'Salta' GROUP BY Nombre "
     "ORDER BY Nombre",
     "LÓPEZ MARÍA|1;PÉREZ JUAN|1"},
    {"SELECT [Documento] = NroDocumento FROM H_HUESPED WHERE Nombre = 'gomez ana'", "30999888"},
    // namesakes
    {"SELECT FORMAT(1234.5, 'N2'), FORMAT(7, 'N0'), FORMAT(CAST('2024-03-05' AS DATETIME), 'dd/MM/yyyy'), "
     "FORMAT(1234.5, 'N2', 'en-US'), FORMAT(0.256, 'P1'), FORMAT(42, '00000')",
     "1.234,50|7|05/03/2024|1,234.50|25,6 %|00042"},
    {"SELECT CASE WHEN ABS(LOG(EXP(2)) - 2) < 0.000001 THEN 'natural' ELSE 'otro' END, "
     "CASE WHEN ABS(LOG(8, 2) - 3) < 0.000001 THEN 'base' ELSE 'otro' END",
     "natural|base"},
    {"SELECT ROUND(125, -1), ROUND(1234.567, -2), ROUND(2.567, 1, 1), ROUND(-2.5, 0), ROUND(1.005, 2)",
     "130|1200.0|2.5|-3.0|1.01"},
    {"SELECT POWER(2, 3), POWER(2, -1), POWER(2.0, -1), SQUARE(3)", "8|0|0.5|9.0"},
    // IDENTITY(seed, 1)
    {"CREATE TABLE T_SEMILLA (Id INT IDENTITY(10, 1) NOT NULL, N NVARCHAR(10))\r\n"
     "INSERT INTO T_SEMILLA (N) VALUES ('a')\r\nINSERT INTO T_SEMILLA (N) VALUES ('b')\r\nSELECT Id FROM T_SEMILLA",
     "10;11"},
    // TRUNCATE TABLE starts the identity again at its seed; RESEED moves it.
    {"CREATE TABLE T_S (Id INT IDENTITY(10, 1) NOT NULL, N INT)\r\nINSERT INTO T_S (N) VALUES (1)\r\n"
     "INSERT INTO T_S (N) VALUES (2)\r\nTRUNCATE TABLE T_S\r\nINSERT INTO T_S (N) VALUES (3)\r\nSELECT Id FROM T_S",
     "10"},
    {"CREATE TABLE T_S (Id INT IDENTITY(10, 1) NOT NULL, N INT)\r\nINSERT INTO T_S (N) VALUES (1)\r\n"
     "ALTER TABLE T_S ALTER COLUMN N BIGINT NULL\r\nTRUNCATE TABLE T_S\r\nINSERT INTO T_S (N) VALUES (3)\r\nSELECT Id FROM T_S",
     "10"},
    {"TRUNCATE TABLE H_HUESPED\r\nINSERT INTO H_HUESPED (NroDocumento) VALUES ('1')\r\nSELECT ID FROM H_HUESPED", "1"},
    {"CREATE TABLE T_N (Id INT IDENTITY(1, 1) NOT NULL, N INT)\r\nDBCC CHECKIDENT ('T_N', RESEED, 50)\r\n"
     "INSERT INTO T_N (N) VALUES (1)\r\nSELECT Id FROM T_N",
     "50"},
    {"DBCC CHECKIDENT ('H_HUESPED', RESEED, 100)\r\nINSERT INTO H_HUESPED (NroDocumento) VALUES ('1')\r\n"
     "SELECT MAX(ID) FROM H_HUESPED",
     "101"},
    // AVG over an integer column is an integer
    {"SELECT AVG(Noches) FROM H_RESERVAS_DET", "2"},
    {"SELECT AVG(r.Noches), AVG(Importe) FROM H_RESERVAS_DET r WHERE IdReserva = 1", "2|1250.25"},
    {"SELECT AVG(Importe) FROM H_RESERVAS_DET WHERE IdReserva > 1", "1250.0"},
    {"SELECT IdReserva, AVG(Noches) FROM H_RESERVAS_DET GROUP BY IdReserva ORDER BY IdReserva", "1|2;2|1;3|4"},
    {"SELECT AVG(DISTINCT Noches), AVG(DISTINCT r.Importe), AVG(ALL Noches) FROM H_RESERVAS_DET r", "2|1250.125|2"},
    // fractional seconds
    {"SELECT CAST('2024-03-15 10:30:00.1234567' AS DATETIME2), CAST('10:30:00.5' AS TIME), "
     "CAST('2024-03-15 10:30:00.1234567' AS DATETIME2(3)), CONVERT(DATETIME2(0), '2024-03-15 10:30:00.7')",
     "2024-03-15 10:30:00.1234567|10:30:00.500|2024-03-15 10:30:00.123|2024-03-15 10:30:01"},
    // as text, with the digits of their precision
    {"SELECT CAST(CAST('10:30:00.5' AS TIME) AS VARCHAR(20)), CONVERT(VARCHAR(30), CAST('2024-03-15 10:30' AS "
     "DATETIME2(2)), 121), CONVERT(VARCHAR(30), CAST('2024-03-15 10:30:00.1299' AS DATETIME2(2)), 103)",
     "10:30:00.5000000|2024-03-15 10:30:00.00|15/03/2024"},
    {"SELECT CAST('2024-03-15 10:30:00.25 -03:00' AS DATETIMEOFFSET(2))", "2024-03-15 10:30:00.25 -03:00"},
    // a number too long for the text
    {"SELECT CAST(-3 AS CHAR(1)), CAST(123 AS VARCHAR(2)), CAST(12 AS VARCHAR(2))", "*|*|12"},
    {"SELECT CAST(123 AS NVARCHAR(2))", "ERROR"},
    {"SELECT CAST(12.5 AS VARCHAR(2))", "ERROR"},
    // literals compare under the database collation
    {"SELECT CASE WHEN 'abc' = 'ABC' THEN 1 ELSE 0 END, CASE WHEN 'árbol' = 'ARBOL' THEN 1 ELSE 0 END", "1|1"},
    {"SELECT COUNT(*) FROM H_HUESPED WHERE UPPER(Nombre) = 'pérez juan' OR LTRIM(Localidad) = 'CORDOBA'", "2"},
    {"SELECT COUNT(*) FROM H_HUESPED WHERE 'GOMEZ ANA' = UPPER(Nombre)", "1"},
    // a number written as text beside a function that gives a number
    {"SELECT COUNT(*) FROM H_RESERVAS_DET WHERE YEAR(Desde) = '2024' AND '3' = MONTH(Desde)", "2"},
    {"SELECT COUNT(*) FROM H_HUESPED WHERE LEN(NroDocumento) >= '8'", "3"},
    // ROLLBACK TRANSACTION name
    {"BEGIN TRANSACTION Carga\r\nINSERT INTO MV_FALTANTES VALUES ('X', 1)\r\nROLLBACK TRANSACTION Carga\r\n"
     "BEGIN TRANSACTION\r\nCOMMIT TRANSACTION\r\nSELECT COUNT(*) FROM MV_FALTANTES",
     "2"},
};

// Worked rows from the list above: the guest count is 3, not over 5, so the ELSE sets both
// shortages to -1 and the sum is -2; AVG(Noches) is 10 / 4 truncated to 2; AVG(DISTINCT Importe)
// is 5000.5 / 4 = 1250.125; AVG(Importe) over IdReserva 2 and 3 is (500 + 2000) / 2 = 1250.0.
// RESEED 100 on a table with rows gives 101 next, while the empty T_N uses the reseed value 50
// itself, and TRUNCATE starts H_HUESPED again at 1.
INSTANTIATE_TEST_SUITE_P(Silenciosos, Casos, ::testing::ValuesIn(kSilenciosos));

TEST_F(ConFixture, UnAliasConIgualNombraLaColumna) {
  // The rows are not looked at; only the column names the batch leaves behind are.
  Filas("SELECT Nombre = UPPER(Nombre), 'Total General' = COUNT(*) FROM H_HUESPED GROUP BY Nombre");
  // The names come joined by '|': the alias written as a quoted string keeps its space, and Nombre
  // = UPPER(Nombre) names the column Nombre, not the expression.
  EXPECT_EQ(base.Columnas().toStdString(), "Nombre|Total General");
}

TEST_F(ConFixture, UnIfConCondicionAjenaNoBorraNada) {
  // Both conditions are false: no object is called NoExiste, and WHERE 1 = 0 gives no row.
  Filas("IF OBJECT_ID('NoExiste') IS NOT NULL DROP TABLE H_RESERVAS_DET");
  Filas("IF EXISTS (SELECT 1 FROM H_HUESPED WHERE 1 = 0) DROP TABLE MV_FALTANTES");
  // SQLite's own catalogue is read directly to show both tables are still there.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('H_RESERVAS_DET', 'MV_FALTANTES')"),
            "2");
  // The condition runs once: a CREATE in the branch does not make it false
  // for the statements after it.
  EXPECT_EQ(Filas("IF NOT EXISTS (SELECT * FROM syscolumns WHERE id = OBJECT_ID('MV_FALTANTES') AND name = 'Deposito')\r\n"
                  "BEGIN\r\n ALTER TABLE MV_FALTANTES ADD Deposito NVARCHAR(10) NULL\r\n"
                  " UPDATE MV_FALTANTES SET Deposito = 'CENTRAL'\r\nEND"),
            "");
  // The same guard run a second time: Deposito now exists, so the ALTER is skipped and nothing is
  // returned.
  EXPECT_EQ(Filas("IF NOT EXISTS (SELECT * FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'MV_FALTANTES' AND "
                  "COLUMN_NAME = 'Deposito') ALTER TABLE MV_FALTANTES ADD Deposito NVARCHAR(10) NULL"),
            "");
  // Both rows hold CENTRAL, so the UPDATE after the ADD in the same branch ran, even though by
  // then the column the condition asks about existed.
  EXPECT_EQ(Filas("SELECT Deposito FROM MV_FALTANTES"), "CENTRAL;CENTRAL");
}

TEST_F(ConFixture, UnaRestriccionAgregadaSeHaceCumplir) {
  // CHECK: a breaking row is refused; rows already breaking it refuse the ALTER.
  EXPECT_EQ(Filas("ALTER TABLE MV_FALTANTES ADD CONSTRAINT CK_Cantidad CHECK (Cantidad >= 0)"), "");
  // The refusal names the constraint in double quotes.
  EXPECT_NE(Filas("INSERT INTO MV_FALTANTES VALUES ('C3', -1)").find("CHECK \"CK_Cantidad\""), std::string::npos);
  // An UPDATE into the forbidden range is refused just as an INSERT is.
  EXPECT_EQ(Filas("UPDATE MV_FALTANTES SET Cantidad = -5 WHERE Codigo = 'A1'").rfind("ERROR:", 0), 0u);
  // NULL makes the check unknown rather than false, so the row goes in: 2 + 1 = 3.
  EXPECT_EQ(Filas("INSERT INTO MV_FALTANTES VALUES ('C4', NULL)\r\nSELECT COUNT(*) FROM MV_FALTANTES"), "3");
  // With the constraint dropped, -1 goes in: 4 rows.
  EXPECT_EQ(Filas("ALTER TABLE MV_FALTANTES DROP CONSTRAINT CK_Cantidad\r\nINSERT INTO MV_FALTANTES VALUES ('C5', -1)\r\n"
                  "SELECT COUNT(*) FROM MV_FALTANTES"),
            "4");
  // Rows with 0 and -1 already break Cantidad > 0, so this ALTER is refused with a Spanish
  // message.
  const std::string existentes = Filas("ALTER TABLE MV_FALTANTES ADD CONSTRAINT CK_Otra CHECK (Cantidad > 0)");
  EXPECT_NE(existentes.find("ALTER TABLE está en conflicto"), std::string::npos) << existentes;
  // The refused ALTER left no constraint behind: -9 goes in, making 5 rows.
  EXPECT_EQ(Filas("INSERT INTO MV_FALTANTES VALUES ('C6', -9)\r\nSELECT COUNT(*) FROM MV_FALTANTES"), "5");
  // WITH NOCHECK leaves the rows there alone.
  EXPECT_EQ(Filas("ALTER TABLE MV_FALTANTES WITH NOCHECK ADD CONSTRAINT CK_Otra CHECK (Cantidad > 0)"), "");
  // WITH NOCHECK takes the constraint despite rows already breaking it, yet new rows are held to
  // it: 0 is refused.
  EXPECT_EQ(Filas("INSERT INTO MV_FALTANTES VALUES ('C7', 0)").rfind("ERROR:", 0), 0u);
}

TEST_F(ConFixture, UnaClaveExternaAgregadaSeHaceCumplir) {
  // Every reservation's document belongs to a guest, so the checked key is taken.
  EXPECT_EQ(Filas("ALTER TABLE H_RESERVAS_DET WITH CHECK ADD CONSTRAINT FK_Reserva_Huesped FOREIGN KEY (NroDocumento) "
                  "REFERENCES H_HUESPED (NroDocumento)"),
            "");
  // '99' names no guest.
  EXPECT_NE(Filas("INSERT INTO H_RESERVAS_DET VALUES (9, '99', 1, 1, NULL)").find("FOREIGN KEY"), std::string::npos);
  // A NULL key needs no parent.
  EXPECT_EQ(Filas("INSERT INTO H_RESERVAS_DET VALUES (9, NULL, 1, 1, NULL)"), "");
  // Guest 30999888 still has a reservation, so deleting it is refused.
  EXPECT_NE(Filas("DELETE FROM H_HUESPED WHERE NroDocumento = '30999888'").find("REFERENCE"), std::string::npos);
  // Changing a referenced key is refused too, since no cascade is declared.
  EXPECT_EQ(Filas("UPDATE H_HUESPED SET NroDocumento = '1' WHERE NroDocumento = '30999888'").rfind("ERROR:", 0), 0u);
  // Both refusals left all three guests in place.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM H_HUESPED"), "3");
  // With the key dropped, the guest goes: 2 left. Its reservation stays behind without a parent,
  // which is why the next ALTER is refused; the last check asks for PK_H_HUESPED, a name the
  // fixture never gave, since its key is declared inline.
  EXPECT_EQ(Filas("ALTER TABLE H_RESERVAS_DET DROP CONSTRAINT FK_Reserva_Huesped\r\n"
                  "DELETE FROM H_HUESPED WHERE NroDocumento = '30999888'\r\nSELECT COUNT(*) FROM H_HUESPED"),
            "2");
  // Rows already there without their parent refuse it.
  EXPECT_NE(Filas("ALTER TABLE H_RESERVAS_DET ADD CONSTRAINT FK_Otra FOREIGN KEY (NroDocumento) REFERENCES H_HUESPED "
                  "(NroDocumento)")
                .find("ALTER TABLE está en conflicto"),
            std::string::npos);
  // One that is not there is said so.
  EXPECT_NE(Filas("ALTER TABLE H_HUESPED DROP CONSTRAINT PK_H_HUESPED").find("no es una restricción"), std::string::npos);
}

TEST_F(ConFixture, UnaRestriccionDeCreateTableSeQuita) {
  // The row inserted without Codigo takes the default 'X'.
  EXPECT_EQ(Filas("CREATE TABLE T_R (Id INT IDENTITY(1,1) NOT NULL, Codigo NVARCHAR(10) NOT NULL CONSTRAINT DF_T_R_Codigo "
                  "DEFAULT ('X'), Cant INT CONSTRAINT CK_T_R_Cant CHECK (Cant >= 0), CONSTRAINT UQ_T_R UNIQUE (Codigo))\r\n"
                  "INSERT INTO T_R (Cant) VALUES (1)\r\nSELECT Codigo FROM T_R"),
            "X");
  // The default goes: a row without the column gets none (here NOT NULL refuses it).
  EXPECT_EQ(Filas("ALTER TABLE T_R DROP CONSTRAINT DF_T_R_Codigo"), "");
  // With the default gone, NOT NULL refuses a row without Codigo, and no row is left. The next
  // case then adds a second 'X' with -1, accepted only because the check and the unique key are
  // gone, and the count and highest Id read 2|2.
  EXPECT_EQ(Filas("INSERT INTO T_R (Cant) VALUES (2)").rfind("ERROR:", 0), 0u);
  // The check and the table's unique key go.
  EXPECT_EQ(Filas("ALTER TABLE T_R DROP CONSTRAINT CK_T_R_Cant\r\nALTER TABLE T_R DROP CONSTRAINT UQ_T_R\r\n"
                  "INSERT INTO T_R (Codigo, Cant) VALUES ('X', -1)\r\nSELECT COUNT(*), MAX(Id) FROM T_R"),
            "2|2");
  // Dropping the check a second time is refused as not a constraint.
  EXPECT_NE(Filas("ALTER TABLE T_R DROP CONSTRAINT CK_T_R_Cant").find("no es una restricción"), std::string::npos);
  // A default added later, as upgrade scripts write it.
  EXPECT_EQ(Filas("ALTER TABLE T_R ADD CONSTRAINT DF_T_R_Codigo2 DEFAULT ('Y') FOR Codigo\r\n"
                  "INSERT INTO T_R (Cant) VALUES (3)\r\nSELECT Codigo FROM T_R WHERE Cant = 3"),
            "Y");
  // Codigo already has DF_T_R_Codigo2, so a second default for it is refused.
  EXPECT_NE(Filas("ALTER TABLE T_R ADD CONSTRAINT DF_Otro DEFAULT ('Z') FOR Codigo").find("ya tiene"), std::string::npos);
}

TEST_F(ConFixture, UnaClaveExternaEnCascada) {
  // Both cascades are declared, so a change to a guest's document reaches its reservations.
  EXPECT_EQ(Filas("ALTER TABLE H_RESERVAS_DET ADD CONSTRAINT FK_R FOREIGN KEY (NroDocumento) REFERENCES H_HUESPED "
                  "(NroDocumento) ON DELETE CASCADE ON UPDATE CASCADE"),
            "");
  // Guest 20123456 has reservations 1 and 2, so both now carry '1'.
  EXPECT_EQ(Filas("UPDATE H_HUESPED SET NroDocumento = '1' WHERE NroDocumento = '20123456'\r\n"
                  "SELECT COUNT(*) FROM H_RESERVAS_DET WHERE NroDocumento = '1'"),
            "2");
  // Deleting that guest deletes both its reservations: 4 - 2 = 2 left.
  EXPECT_EQ(Filas("DELETE FROM H_HUESPED WHERE NroDocumento = '1'\r\nSELECT COUNT(*) FROM H_RESERVAS_DET"), "2");
}

TEST_F(ConFixture, AlterColumnRehaceLaTablaConTodoLoSuyo) {
  // ALTER COLUMN rebuilds the table; the index made just before must survive it.
  EXPECT_EQ(Filas("CREATE INDEX IX_Nombre ON H_HUESPED (Nombre)\r\n"
                  "ALTER TABLE H_HUESPED ALTER COLUMN Nombre NVARCHAR(100) NOT NULL"),
            "");
  // 'Pérez Juan' still matches 'PEREZ JUAN': the rebuilt column keeps comparing without regard to
  // case or accents.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM H_HUESPED WHERE Nombre = 'PEREZ JUAN'"), "1");
  // The new NOT NULL is enforced.
  EXPECT_EQ(Filas("INSERT INTO H_HUESPED (NroDocumento, Nombre) VALUES ('1', NULL)").rfind("ERROR:", 0), 0u);
  // The primary key on NroDocumento survives the rebuild.
  EXPECT_EQ(Filas("INSERT INTO H_HUESPED (NroDocumento, Nombre) VALUES ('20123456', 'Otro')").rfind("ERROR:", 0), 0u);
  // The identity goes on where it was, the index is there.
  EXPECT_EQ(Filas("DELETE FROM H_HUESPED WHERE ID = 3\r\nALTER TABLE H_HUESPED ALTER COLUMN Localidad NVARCHAR(80) NULL\r\n"
                  "INSERT INTO H_HUESPED (NroDocumento, Nombre) VALUES ('5', 'Nuevo')\r\nSELECT MAX(ID) FROM H_HUESPED"),
            "4");
  // In the case before, IDs 1 to 3 existed and 3 was deleted; the next row got 4, not 3, so the
  // rebuild kept the identity's last value instead of restarting after the highest row. The index
  // is still in the catalogue.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'IX_Nombre'"), "1");
  // A date column takes dates as the server converts them.
  EXPECT_EQ(Filas("ALTER TABLE H_RESERVAS_DET ALTER COLUMN Desde DATE NULL\r\n"
                  "INSERT INTO H_RESERVAS_DET (IdReserva, Desde) VALUES (9, '15/05/2024')\r\n"
                  "SELECT Desde FROM H_RESERVAS_DET WHERE IdReserva = 9"),
            "2024-05-15");
  // A value the new type cannot hold refuses the change; the table stays.
  EXPECT_NE(Filas("ALTER TABLE MV_FALTANTES ALTER COLUMN Codigo INT").find("Error de conversión"), std::string::npos);
  // Codigo holds 'A1' and 'B2', which no INT can hold, so the change is refused and the rows stay
  // as text. In the case before, the DATE column read '15/05/2024' day first, as 2024-05-15.
  EXPECT_EQ(Filas("SELECT Codigo FROM MV_FALTANTES ORDER BY Codigo"), "A1;B2");
  // An unknown column is reported as not existing.
  EXPECT_NE(Filas("ALTER TABLE MV_FALTANTES ALTER COLUMN NoEsta INT").find("no existe"), std::string::npos);
  // Some names do not fit in 5 characters; this message comes in English.
  EXPECT_NE(Filas("ALTER TABLE H_HUESPED ALTER COLUMN Nombre NVARCHAR(5) NULL").find("would be truncated"), std::string::npos);
  // The rows now are Pérez Juan, Gómez Ana and Nuevo, ID 3 having been deleted above; the first
  // two are longer than 5, so the count shows the table was left as it was.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM H_HUESPED WHERE LEN(Nombre) > 5"), "2");
}

TEST(TablasTemporales, VivenEnLaConexionYSeVanConElla) {
  // The directory and the file in it go away when dir does.
  QTemporaryDir dir;
  const QString archivo = dir.filePath(QStringLiteral("datos.db"));
  {
    // Two connections to one file, standing for two workstations.
    BaseSqlite a(archivo);
    BaseSqlite b(archivo);
    // #TTEmp compares under the database collation too: 'A' finds 'a'.
    EXPECT_EQ(a.Ejecutar(QStringLiteral("CREATE TABLE #TTEmp (Codigo NVARCHAR(10), Cantidad INT)\r\n"
                                        "INSERT INTO #TTEmp VALUES ('a', 1)\r\nSELECT Codigo FROM #TTEmp WHERE Codigo = 'A'")),
              QStringLiteral("a"));
    // A ## table is also reached through the tempdb.. prefix.
    EXPECT_EQ(a.Ejecutar(QStringLiteral("SELECT 'x' AS Codigo INTO ##Global\r\nSELECT COUNT(*) FROM tempdb..##Global")),
              QStringLiteral("1"));
    // Not in the data file, not seen by another workstation.
    EXPECT_EQ(b.Ejecutar(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE name LIKE '#%'")), QStringLiteral("0"));
    // b cannot read a's temporary table; the check before shows none is in the shared file's
    // catalogue either.
    EXPECT_TRUE(b.Ejecutar(QStringLiteral("SELECT * FROM #TTEmp")).startsWith(QStringLiteral("ERROR:")));
    // OBJECT_ID through tempdb.. finds a's table, so the guarded DROP runs, and a's temporary
    // catalogue then holds none.
    EXPECT_EQ(a.Ejecutar(QStringLiteral("IF OBJECT_ID('tempdb..#TTEmp') IS NOT NULL DROP TABLE #TTEmp\r\n"
                                        "SELECT COUNT(*) FROM sqlite_temp_schema WHERE name = '#TTEmp'")),
              QStringLiteral("0"));
    // Made just before a and b close at the brace.
    a.Ejecutar(QStringLiteral("CREATE TABLE #Otra (A INT)"));
  }
  // A new connection, opened after both others have closed.
  BaseSqlite c(archivo);
  // #Otra went away with the connection that made it.
  EXPECT_TRUE(c.Ejecutar(QStringLiteral("SELECT * FROM #Otra")).startsWith(QStringLiteral("ERROR:")));
}

// ---- forms of real scripts ---------------------------------------------------------------

const Caso kFormas[] = {
    // common table expressions, also after another statement and in a view
    {"WITH r AS (SELECT NroDocumento, SUM(Noches) AS N FROM H_RESERVAS_DET GROUP BY NroDocumento)\r\n"
     "SELECT h.Nombre, r.N FROM H_HUESPED h JOIN r ON r.NroDocumento = h.NroDocumento ORDER BY r.N DESC, h.Nombre",
     "López María|4;Pérez Juan|4;Gómez Ana|2"},
    {"SELECT 1\r\nWITH x (n) AS (SELECT 2) SELECT n FROM x", "2"},
    {";WITH n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 3) SELECT SUM(i) FROM n", "6"},
    {"CREATE VIEW V_NOCHES AS\r\nWITH r AS (SELECT NroDocumento, SUM(Noches) AS N FROM H_RESERVAS_DET GROUP BY "
     "NroDocumento)\r\nSELECT * FROM r\r\nGO\r\nSELECT N FROM V_NOCHES WHERE NroDocumento = '30999888'",
     "2"},
    {"WITH s AS (SELECT NroDocumento FROM H_HUESPED WHERE Localidad = 'Salta')\r\n"
     "DELETE FROM H_RESERVAS_DET WHERE NroDocumento IN (SELECT NroDocumento FROM s)\r\nSELECT COUNT(*) FROM H_RESERVAS_DET",
     "1"},
    // OFFSET / FETCH, join hints
    {"SELECT Nombre FROM H_HUESPED ORDER BY Nombre OFFSET 1 ROWS FETCH NEXT 1 ROWS ONLY", "López María"},
    {"SELECT Nombre FROM H_HUESPED ORDER BY Nombre\r\nOFFSET 2 ROWS", "Pérez Juan"},
    {"SELECT COUNT(*) FROM H_HUESPED h INNER MERGE JOIN H_RESERVAS_DET r ON r.NroDocumento = h.NroDocumento", "4"},
    {"SELECT COUNT(*) FROM H_HUESPED h LEFT HASH JOIN H_RESERVAS_DET r ON r.NroDocumento = h.NroDocumento", "4"},
    // TOP PERCENT
    {"SELECT TOP 50 PERCENT Nombre FROM H_HUESPED ORDER BY Nombre", "Gómez Ana;López María"},
    {"SELECT TOP (10) PERCENT Nombre FROM H_HUESPED ORDER BY Nombre", "Gómez Ana"},
    // SELECT INTO keeps the database collation
    {"SELECT NroDocumento, Nombre INTO H_COPIA FROM H_HUESPED WHERE Localidad = 'SALTA'\r\n"
     "SELECT COUNT(*) FROM H_COPIA WHERE Nombre = 'perez juan'",
     "1"},
    {"SELECT * INTO #Reservas FROM H_RESERVAS_DET WHERE IdReserva = 1\r\nSELECT SUM(Noches) FROM #Reservas", "5"},
    // UPDATE and DELETE with FROM and joins
    {"UPDATE r SET r.Importe = r.Importe * 2 FROM H_RESERVAS_DET r INNER JOIN H_HUESPED h ON h.NroDocumento = "
     "r.NroDocumento WHERE h.Localidad = 'Córdoba'\r\nSELECT COUNT(*) FROM H_RESERVAS_DET WHERE Importe = 2000",
     "2"},
    {"UPDATE H_HUESPED SET Localidad = 'Jujuy' FROM H_HUESPED JOIN H_RESERVAS_DET r ON r.NroDocumento = "
     "H_HUESPED.NroDocumento WHERE r.IdReserva = 2\r\nSELECT Nombre FROM H_HUESPED WHERE Localidad = 'jujuy'",
     "Pérez Juan"},
    {"UPDATE h SET h.Localidad = ISNULL(r.Marca, 'sin') FROM H_HUESPED h LEFT JOIN (SELECT NroDocumento, 'con' AS Marca "
     "FROM H_RESERVAS_DET WHERE IdReserva = 3) r ON r.NroDocumento = h.NroDocumento\r\n"
     "SELECT Localidad FROM H_HUESPED ORDER BY Nombre",
     "sin;con;sin"},
    {"UPDATE MV_FALTANTES SET Cantidad = h.ID FROM H_HUESPED h WHERE h.NroDocumento = '27111222' AND "
     "MV_FALTANTES.Codigo = 'A1'\r\nSELECT Cantidad FROM MV_FALTANTES ORDER BY Codigo",
     "3;0"},
    {"DELETE r FROM H_RESERVAS_DET r JOIN H_HUESPED h ON h.NroDocumento = r.NroDocumento WHERE h.Localidad = 'Salta'\r\n"
     "SELECT NroDocumento FROM H_RESERVAS_DET",
     "30999888"},
    {"DELETE FROM H_RESERVAS_DET FROM H_RESERVAS_DET INNER JOIN H_HUESPED ON H_HUESPED.NroDocumento = "
     "H_RESERVAS_DET.NroDocumento WHERE H_HUESPED.Nombre LIKE 'gomez%'\r\nSELECT COUNT(*) FROM H_RESERVAS_DET",
     "3"},
    {"DELETE FROM MV_FALTANTES FROM MV_FALTANTES WHERE Cantidad = 0\r\nSELECT Codigo FROM MV_FALTANTES", "A1"},
    // functions
    {"SELECT TRY_CAST('abc' AS INT), TRY_CONVERT(INT, '12'), TRY_CONVERT(DATETIME, '31/02/2024', 103), "
     "TRY_CAST('2024-03-05' AS DATE)",
     "NULL|12|NULL|2024-03-05"},
    {"SELECT CONCAT('a', NULL, 1, 'b'), CONCAT_WS('-', 'a', NULL, 'b'), CHOOSE(2, 'x', 'y', 'z'), CHOOSE(4, 'x', 'y'), "
     "IIF(1 > 0, 'si', 'no')",
     "a1b|a-b|y|NULL|si"},
    {"SELECT STRING_AGG(Codigo, ',') FROM MV_FALTANTES", "A1,B2"},
    {"SELECT STUFF('abcdef', 2, 3, 'XY'), REVERSE('abc'), DATALENGTH(N'abc'), DATALENGTH('abc'), DATALENGTH(Nombre), "
     "DATALENGTH(Noches) FROM H_HUESPED h JOIN H_RESERVAS_DET r ON r.NroDocumento = h.NroDocumento WHERE r.IdReserva = 3",
     "aXYef|cba|6|3|22|4"},
    {"SELECT EOMONTH('2024-02-10'), EOMONTH('2024-01-31', 1), DATEFROMPARTS(2024, 3, 5), "
     "DATETIMEFROMPARTS(2024, 3, 5, 10, 20, 30, 0)",
     "2024-02-29|2024-02-29|2024-03-05|2024-03-05 10:20:30"},
    {"SELECT DATENAME(month, '2024-03-05'), DATENAME(weekday, '2024-03-05'), DATENAME(year, '2024-03-05'), "
     "DATEPART(ISO_WEEK, '2024-01-01'), DATEPART(isowk, '2021-01-03')",
     "Marzo|Martes|2024|1|53"},
    {"SELECT CASE WHEN OBJECT_ID('H_HUESPED') IS NOT NULL THEN 1 ELSE 0 END, OBJECT_ID('dbo.NoExiste'), "
     "CASE WHEN OBJECT_ID('H_HUESPED', 'V') IS NULL THEN 1 ELSE 0 END",
     "1|NULL|1"},
    {"SELECT DATEADD(DAY, DATEDIFF(DAY, 0, '2024-03-15 14:30:00'), 0), DATEADD(MONTH, DATEDIFF(MONTH, 0, "
     "'2024-03-15'), 0)",
     "2024-03-15 00:00:00|2024-03-01 00:00:00"},
    // views and tables
    {"CREATE OR ALTER VIEW V_SALTA AS SELECT Nombre FROM H_HUESPED WHERE Localidad = 'Salta'\r\nGO\r\n"
     "CREATE OR ALTER VIEW V_SALTA AS SELECT NroDocumento FROM H_HUESPED WHERE Localidad = 'Salta'\r\nGO\r\n"
     "SELECT COUNT(*) FROM V_SALTA WHERE NroDocumento = '27111222'",
     "1"},
    {"CREATE TABLE T_CALCULO (A INT, B INT, C AS (A * B), D AS A + 1)\r\nINSERT INTO T_CALCULO (A, B) VALUES (2, 3)\r\n"
     "SELECT C, D FROM T_CALCULO",
     "6|3"},
};

INSTANTIATE_TEST_SUITE_P(Formas, Casos, ::testing::ValuesIn(kFormas));

// ---- refused by name ------------------------------------------------------------------------

struct Rechazo {
  // A batch the translator must refuse.
  const char* tsql;
  const char* nombra;  // what the message must name
};

// No fixture: only the translation runs, so tables named in the cases, such as H_COPIA and V, need
// not exist.
class Rechazos : public ::testing::TestWithParam<Rechazo> {};

TEST_P(Rechazos, FallaConNumeroYMensajeEnCastellano) {
  // Translated with the default context, which knows no table.
  const ResultadoTraduccion r = TraducirLote(QString::fromUtf8(GetParam().tsql));
  EXPECT_FALSE(r.error.isEmpty()) << GetParam().tsql;
  // Every refusal carries this same native error number.
  EXPECT_EQ(r.errorNativo, 40517) << GetParam().tsql;
  // The construct's name must appear in the message, in any letter case.
  EXPECT_TRUE(r.error.contains(QString::fromUtf8(GetParam().nombra), Qt::CaseInsensitive))
      << GetParam().tsql << " -> " << r.error.toStdString();
  // The refusal must be the translator's own, not SQLite's parser message passed on.
  EXPECT_FALSE(r.error.contains(QStringLiteral("syntax error"))) << r.error.toStdString();
}

const Rechazo kRechazos[] = {
    {"SELECT h.Nombre, x.N FROM H_HUESPED h CROSS APPLY (SELECT TOP 1 Noches AS N FROM H_RESERVAS_DET r WHERE "
     "r.NroDocumento = h.NroDocumento) x",
     "CROSS APPLY"},
    {"SELECT * FROM H_HUESPED h OUTER APPLY (SELECT 1 AS A) x", "OUTER APPLY"},
    {"MERGE H_HUESPED AS t USING H_COPIA AS s ON t.NroDocumento = s.NroDocumento WHEN MATCHED THEN UPDATE SET "
     "t.Nombre = s.Nombre;",
     "MERGE"},
    {"SELECT * FROM (SELECT Localidad, Noches FROM V) p PIVOT (SUM(Noches) FOR Localidad IN ([Salta], [Córdoba])) AS x",
     "PIVOT"},
    {"SELECT Nombre FROM H_HUESPED FOR XML PATH('')", "FOR XML"},
    {"SELECT Nombre FROM H_HUESPED FOR JSON AUTO", "FOR JSON"},
    {"DECLARE @n INT", "DECLARE"},
    {"WHILE 1 = 0 SELECT 1", "WHILE"},
    {"BEGIN TRY SELECT 1 END TRY BEGIN CATCH SELECT 2 END CATCH", "BEGIN"},
    {"SELECT Localidad, COUNT(*) FROM H_HUESPED GROUP BY ROLLUP(Localidad)", "ROLLUP"},
    {"SELECT Localidad, COUNT(*) FROM H_HUESPED GROUP BY Localidad WITH ROLLUP", "ROLLUP"},
    {"INSERT INTO MV_FALTANTES OUTPUT inserted.Codigo VALUES ('Z', 1)", "OUTPUT"},
    {"SELECT TOP 1 WITH TIES Nombre FROM H_HUESPED ORDER BY Localidad", "WITH TIES"},
    {"CREATE TABLE T (Id INT IDENTITY(10, 5))", "IDENTITY"},
    {"SELECT STRING_AGG(Nombre, ',') WITHIN GROUP (ORDER BY Nombre) FROM H_HUESPED", "WITHIN GROUP"},
    {"ALTER TABLE H_HUESPED ALTER COLUMN Nombre ADD ROWGUIDCOL", "ALTER COLUMN"},
    {"SELECT * FROM OPENQUERY(S, 'SELECT 1')", "OPENQUERY"},
};

// Each refusal runs as its own instance under the prefix Construcciones.
INSTANTIATE_TEST_SUITE_P(Construcciones, Rechazos, ::testing::ValuesIn(kRechazos));

// ---- the corpus --------------------------------------------------------------------------------

// Statements as the suite's scripts and reports write them, each on a fresh
// fixture: the rows a server gives, or "RECHAZO" for a statement the
// embedded database refuses by name.
const Caso kCorpus[] = {
    // reports
    {"SELECT h.Localidad, COUNT(*) AS Cant, SUM(r.Noches) AS Noches FROM H_HUESPED h WITH (NOLOCK) INNER JOIN "
     "H_RESERVAS_DET r WITH (NOLOCK) ON r.NroDocumento = h.NroDocumento GROUP BY h.Localidad ORDER BY h.Localidad",
     "Córdoba|1|2;Salta|3|8"},
    {"SELECT CONVERT(VARCHAR(10), Desde, 103) AS Fecha, Importe FROM H_RESERVAS_DET WHERE Desde BETWEEN '01/04/2024' "
     "AND '30/04/2024' ORDER BY Desde",
     "01/04/2024|500;10/04/2024|2000"},
    {"SELECT TOP 1 h.Nombre FROM H_HUESPED h ORDER BY (SELECT SUM(Importe) FROM H_RESERVAS_DET r WHERE r.NroDocumento = "
     "h.NroDocumento) DESC",
     "Pérez Juan"},
    {"SELECT Nombre, CASE WHEN Localidad = 'SALTA' THEN 'Norte' ELSE 'Centro' END AS Zona FROM H_HUESPED ORDER BY ID",
     "Pérez Juan|Norte;Gómez Ana|Centro;López María|Norte"},
    {"SELECT NroDocumento, ISNULL((SELECT SUM(Noches) FROM H_RESERVAS_DET r WHERE r.NroDocumento = h.NroDocumento), 0) "
     "FROM H_HUESPED h WHERE Nombre LIKE '%maria%'",
     "27111222|4"},
    {"SELECT h.Nombre, COUNT(r.IdReserva) FROM H_HUESPED h LEFT OUTER JOIN H_RESERVAS_DET r ON r.NroDocumento = "
     "h.NroDocumento GROUP BY h.Nombre HAVING COUNT(r.IdReserva) > 1",
     "Pérez Juan|2"},
    {"SELECT 'Total' = SUM(Importe), Cantidad = COUNT(*), Promedio = AVG(Noches) FROM dbo.H_RESERVAS_DET",
     "5000.5|4|2"},
    {"SELECT YEAR(Desde) AS Anio, MONTH(Desde) AS Mes, DATENAME(month, Desde) AS NombreMes, SUM(Noches) FROM "
     "H_RESERVAS_DET GROUP BY YEAR(Desde), MONTH(Desde), DATENAME(month, Desde) ORDER BY 1, 2",
     "2024|3|Marzo|5;2024|4|Abril|5"},
    {"SELECT Nombre FROM H_HUESPED WHERE NroDocumento IN (SELECT NroDocumento FROM H_RESERVAS_DET WHERE Desde >= "
     "'20240401 00:00:00') ORDER BY Nombre",
     "López María;Pérez Juan"},
    {"SELECT LEFT(Nombre, CHARINDEX(' ', Nombre) - 1) AS Apellido, UPPER(LEFT(Localidad, 3)) FROM H_HUESPED WHERE ID = 2",
     "Gómez|CÓR"},
    {"SELECT DISTINCT TOP 10 Localidad FROM H_HUESPED ORDER BY Localidad", "Córdoba;Salta"},
    {"SELECT Nombre + ' (' + Localidad + ')' AS Descripcion FROM H_HUESPED WHERE ID = 1", "Pérez Juan (Salta)"},
    {"SELECT COUNT(*) FROM H_RESERVAS_DET WHERE DATEDIFF(DAY, Desde, '2024-04-05') > 10", "2"},
    {"SELECT FORMAT(SUM(Importe), 'N2') FROM H_RESERVAS_DET WHERE IdReserva = 1", "2.500,50"},
    {"SELECT Codigo, Cantidad FROM MV_FALTANTES ORDER BY Cantidad DESC OFFSET 0 ROWS FETCH FIRST 1 ROW ONLY", "A1|5"},
    {"SELECT NroDocumento FROM H_HUESPED EXCEPT SELECT NroDocumento FROM H_RESERVAS_DET", ""},
    {"WITH Ranking AS (SELECT NroDocumento, ROW_NUMBER() OVER (ORDER BY SUM(Importe) DESC) AS Pos FROM H_RESERVAS_DET "
     "GROUP BY NroDocumento) SELECT NroDocumento FROM Ranking WHERE Pos = 1",
     "20123456"},
    {"SELECT h.Nombre, x.Noches FROM H_HUESPED h CROSS APPLY (SELECT SUM(Noches) AS Noches FROM H_RESERVAS_DET r WHERE "
     "r.NroDocumento = h.NroDocumento) x",
     "RECHAZO"},
    {"SELECT Nombre FROM H_HUESPED FOR XML PATH('')", "RECHAZO"},
    {"SELECT * FROM (SELECT Localidad, Noches FROM H_HUESPED h JOIN H_RESERVAS_DET r ON r.NroDocumento = h.NroDocumento) "
     "p PIVOT (SUM(Noches) FOR Localidad IN ([Salta], [Córdoba])) AS x",
     "RECHAZO"},
    // scripts
    {"IF NOT EXISTS (SELECT * FROM dbo.sysobjects WHERE id = OBJECT_ID(N'[dbo].[H_TARIFAS]') AND OBJECTPROPERTY(id, "
     "N'IsUserTable') = 1)\r\nCREATE TABLE [dbo].[H_TARIFAS] ([Id] [int] IDENTITY(1,1) NOT NULL, [Descripcion] "
     "[nvarchar](50) NULL, [Precio] [money] NULL, [Vigencia] [datetime] NULL) ON [PRIMARY]\r\nGO\r\n"
     "INSERT INTO H_TARIFAS (Descripcion, Precio, Vigencia) VALUES ('Doble', 1500, '01/03/2024')\r\n"
     "SELECT Descripcion, CONVERT(VARCHAR(10), Vigencia, 103) FROM H_TARIFAS",
     "Doble|01/03/2024"},
    {"IF NOT EXISTS (SELECT * FROM syscolumns WHERE id = object_id('H_HUESPED') AND name = 'Email')\r\n"
     "ALTER TABLE H_HUESPED ADD Email NVARCHAR(60) NULL\r\nGO\r\n"
     "IF NOT EXISTS (SELECT * FROM syscolumns WHERE id = object_id('H_HUESPED') AND name = 'Email')\r\n"
     "ALTER TABLE H_HUESPED ADD Email NVARCHAR(60) NULL\r\nGO\r\nSELECT COUNT(Email) FROM H_HUESPED",
     "0"},
    {"IF NOT EXISTS (SELECT name FROM sysindexes WHERE name = 'IX_RESERVAS_DOC')\r\n"
     "CREATE INDEX IX_RESERVAS_DOC ON dbo.H_RESERVAS_DET (NroDocumento)\r\nGO\r\n"
     "IF NOT EXISTS (SELECT name FROM sys.indexes WHERE name = 'IX_RESERVAS_DOC')\r\n"
     "CREATE INDEX IX_RESERVAS_DOC ON dbo.H_RESERVAS_DET (NroDocumento)\r\nGO\r\n"
     "SELECT COUNT(*) FROM sqlite_schema WHERE name = 'IX_RESERVAS_DOC'",
     "1"},
    {"IF EXISTS (SELECT * FROM INFORMATION_SCHEMA.VIEWS WHERE TABLE_NAME = 'V_HUESPEDES') DROP VIEW V_HUESPEDES\r\nGO\r\n"
     "CREATE VIEW V_HUESPEDES AS SELECT NroDocumento, Nombre FROM H_HUESPED\r\nGO\r\nSELECT COUNT(*) FROM V_HUESPEDES",
     "3"},
    {"IF OBJECT_ID('tempdb..#TTEmp') IS NOT NULL DROP TABLE #TTEmp\r\nGO\r\nCREATE TABLE #TTEmp (Doc NVARCHAR(20), "
     "Noches INT)\r\nINSERT INTO #TTEmp SELECT NroDocumento, SUM(Noches) FROM H_RESERVAS_DET GROUP BY NroDocumento\r\n"
     "UPDATE H_HUESPED SET Localidad = 'Frecuente' FROM H_HUESPED INNER JOIN #TTEmp t ON t.Doc = H_HUESPED.NroDocumento "
     "WHERE t.Noches >= 4\r\nDROP TABLE #TTEmp\r\nSELECT COUNT(*) FROM H_HUESPED WHERE Localidad = 'frecuente'",
     "2"},
    {"SELECT NroDocumento, Nombre INTO #Copia FROM H_HUESPED\r\nDELETE c FROM #Copia c INNER JOIN H_RESERVAS_DET r ON "
     "r.NroDocumento = c.NroDocumento\r\nSELECT COUNT(*) FROM #Copia",
     "0"},
    {"BEGIN TRANSACTION\r\nUPDATE MV_FALTANTES SET Cantidad = Cantidad + 1 WHERE Codigo = 'B2'\r\n"
     "IF @@ROWCOUNT = 0 ROLLBACK TRANSACTION ELSE COMMIT TRANSACTION\r\nSELECT Cantidad FROM MV_FALTANTES WHERE Codigo = 'B2'",
     "1"},
    {"TRUNCATE TABLE MV_FALTANTES\r\nINSERT INTO MV_FALTANTES (Codigo, Cantidad) SELECT TOP 2 NroDocumento, Noches FROM "
     "H_RESERVAS_DET ORDER BY Noches DESC\r\nSELECT SUM(Cantidad) FROM MV_FALTANTES",
     "7"},
    {"ALTER TABLE MV_FALTANTES ADD CONSTRAINT CK_MV_CANT CHECK (Cantidad >= 0)\r\nGO\r\n"
     "UPDATE MV_FALTANTES SET Cantidad = Cantidad - 1 WHERE Cantidad > 0\r\nSELECT SUM(Cantidad) FROM MV_FALTANTES",
     "4"},
    {"CREATE TABLE H_LOG (Id INT IDENTITY(100, 1) PRIMARY KEY, Texto NVARCHAR(100), Fecha DATETIME DEFAULT GETDATE())\r\n"
     "INSERT INTO H_LOG (Texto) VALUES ('inicio')\r\nSELECT Id, Texto FROM H_LOG",
     "100|inicio"},
    {"IF EXISTS (SELECT * FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'H_HUESPED' AND COLUMN_NAME = 'Localidad')\r\n"
     "ALTER TABLE H_HUESPED ALTER COLUMN Localidad NVARCHAR(100) NULL\r\nGO\r\n"
     "SELECT COUNT(*) FROM H_HUESPED WHERE Localidad = 'SALTA'",
     "2"},
    {"SELECT h.Nombre FROM H_HUESPED h INNER JOIN H_RESERVAS_DET r ON r.NroDocumento = h.NroDocumento WHERE r.Desde "
     "BETWEEN '20240301' AND '20240331' ORDER BY r.Desde",
     "Pérez Juan;Gómez Ana"},
    {"SELECT COUNT(*) FROM H_RESERVAS_DET WHERE Desde >= '20240401' AND NroDocumento > '20240101'", "1"},
    {"SELECT TOP 5 NroDocumento, SUM(Importe) AS Total FROM H_RESERVAS_DET GROUP BY NroDocumento HAVING SUM(Importe) > "
     "1000 ORDER BY Total DESC",
     "20123456|2000.5;27111222|2000"},
    {"SELECT Nombre FROM H_HUESPED WHERE Localidad IN ('salta', 'JUJUY') ORDER BY Nombre DESC", "Pérez Juan;López María"},
    {"SELECT COUNT(DISTINCT NroDocumento) FROM H_RESERVAS_DET", "3"},
    {"SELECT SUBSTRING(Nombre, 1, CHARINDEX(' ', Nombre) - 1), RTRIM(LTRIM('  x  ')) + '|' FROM H_HUESPED WHERE ID = 3",
     "López|x|"},
    {"SELECT CONVERT(VARCHAR(7), Desde, 120) AS Mes, COUNT(*) FROM H_RESERVAS_DET GROUP BY CONVERT(VARCHAR(7), Desde, "
     "120) ORDER BY Mes",
     "2024-03|2;2024-04|2"},
    {"SELECT h.Nombre FROM H_HUESPED h WHERE NOT EXISTS (SELECT 1 FROM H_RESERVAS_DET r WHERE r.NroDocumento = "
     "h.NroDocumento AND r.IdReserva > 1)",
     "Gómez Ana"},
    {"SELECT TOP 1 Desde FROM H_RESERVAS_DET ORDER BY Desde DESC", "2024-04-10 10:00:00"},
    {"SELECT DATEDIFF(MONTH, MIN(Desde), MAX(Desde)), ISNULL(MAX(Importe), 0) FROM H_RESERVAS_DET", "1|2000"},
    {"SELECT Codigo, CASE Cantidad WHEN 0 THEN 'Sin stock' ELSE 'Con stock' END FROM MV_FALTANTES ORDER BY Codigo",
     "A1|Con stock;B2|Sin stock"},
    {"SELECT NroDocumento FROM H_HUESPED WHERE Nombre LIKE '[LP]%' ORDER BY 1", "20123456;27111222"},
    {"SELECT UPPER(LEFT(Nombre, 1)) + LOWER(SUBSTRING(Nombre, 2, 100)) FROM H_HUESPED WHERE ID = 1", "Pérez juan"},
    {"SELECT COUNT(*) FROM H_RESERVAS_DET WHERE Desde >= DATEADD(DAY, -30, '2024-04-15')", "3"},
    {"SELECT STR(SUM(Importe), 10, 2), RIGHT('0000' + CAST(MAX(IdReserva) AS VARCHAR), 4) FROM H_RESERVAS_DET",
     "   5000.50|0003"},
    {"SELECT Nombre FROM H_HUESPED ORDER BY CASE WHEN Localidad = 'Córdoba' THEN 0 ELSE 1 END, Nombre",
     "Gómez Ana;López María;Pérez Juan"},
    {"WITH t AS (SELECT IdReserva, SUM(Importe) AS Total FROM H_RESERVAS_DET GROUP BY IdReserva) SELECT MAX(Total) FROM t",
     "2500.5"},
    {"IF NOT EXISTS (SELECT 1 FROM MV_FALTANTES WHERE Codigo = 'A1') INSERT INTO MV_FALTANTES VALUES ('A1', 1) ELSE "
     "UPDATE MV_FALTANTES SET Cantidad = Cantidad + 1 WHERE Codigo = 'A1'\r\nSELECT Cantidad FROM MV_FALTANTES WHERE "
     "Codigo = 'A1'",
     "6"},
    {"SELECT * INTO H_RESERVAS_BAK FROM H_RESERVAS_DET WHERE 1 = 0\r\nINSERT INTO H_RESERVAS_BAK SELECT * FROM "
     "H_RESERVAS_DET WHERE IdReserva = 1\r\nSELECT COUNT(*) FROM H_RESERVAS_BAK",
     "2"},
    {"EXEC sp_executesql N'SELECT 1'", "RECHAZO"},
    // a script as the server's tools generate it, run twice
    {"SET ANSI_NULLS ON\r\nGO\r\nSET QUOTED_IDENTIFIER ON\r\nGO\r\n"
     "IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[H_TARIFAS2]') AND type in (N'U'))\r\n"
     "BEGIN\r\nCREATE TABLE [dbo].[H_TARIFAS2](\r\n\t[Id] [int] IDENTITY(1,1) NOT NULL,\r\n"
     "\t[Descripcion] [nvarchar](50) NULL,\r\n CONSTRAINT [PK_H_TARIFAS2] PRIMARY KEY CLUSTERED \r\n(\r\n\t[Id] ASC\r\n"
     ")WITH (PAD_INDEX = OFF, STATISTICS_NORECOMPUTE = OFF, IGNORE_DUP_KEY = OFF, ALLOW_ROW_LOCKS = ON, "
     "ALLOW_PAGE_LOCKS = ON) ON [PRIMARY]\r\n) ON [PRIMARY]\r\nEND\r\nGO\r\n"
     "IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[DF_H_TARIFAS2_Descripcion]') AND "
     "type = 'D')\r\nBEGIN\r\nALTER TABLE [dbo].[H_TARIFAS2] ADD  CONSTRAINT [DF_H_TARIFAS2_Descripcion]  DEFAULT "
     "('-') FOR [Descripcion]\r\nEND\r\nGO\r\n"
     "IF NOT EXISTS (SELECT * FROM sys.objects WHERE object_id = OBJECT_ID(N'[dbo].[DF_H_TARIFAS2_Descripcion]') AND "
     "type = 'D')\r\nBEGIN\r\nALTER TABLE [dbo].[H_TARIFAS2] ADD  CONSTRAINT [DF_H_TARIFAS2_Descripcion]  DEFAULT "
     "('-') FOR [Descripcion]\r\nEND\r\nGO\r\n"
     "INSERT INTO H_TARIFAS2 DEFAULT VALUES\r\nSELECT Id, Descripcion FROM H_TARIFAS2",
     "1|-"},
    {"UPDATE TOP (1) MV_FALTANTES SET Cantidad = 0", "RECHAZO"},
    {"MERGE MV_FALTANTES AS t USING (SELECT 'A1' AS Codigo) s ON t.Codigo = s.Codigo WHEN MATCHED THEN DELETE;",
     "RECHAZO"},
    {"DECLARE @Desde DATETIME\r\nSET @Desde = '2024-01-01'\r\nSELECT COUNT(*) FROM H_RESERVAS_DET WHERE Desde >= @Desde",
     "RECHAZO"},
};

// Worked rows from kCorpus: Salta's guests have 3 + 1 + 4 = 8 nights over 3 reservations and
// Córdoba's 2 over 1; Importe totals 5000.50 and the integer AVG(Noches) is 10 / 4 = 2; after
// TRUNCATE, TOP 2 by nights inserts 4 and 3, summing 7; with the check added, decrementing only
// rows above 0 takes A1 from 5 to 4 and leaves B2 at 0.
TEST(Corpus, NingunaSentenciaDaOtraRespuesta) {
  // Tallies for the summary printed at the end; they do not decide pass or fail.
  int corren = 0, rechazadas = 0, distintas = 0;
  for (const Caso& c : kCorpus) {
    // A new database for each case, since many cases truncate, drop or alter the fixture tables.
    BaseSqlite base;
    // A fixture that fails to load stops the whole loop, not just the one case.
    ASSERT_EQ(base.Ejecutar(QString::fromUtf8(kFixture)).toStdString(), "");
    const QString r = base.Ejecutar(QString::fromUtf8(c.tsql));
    const std::string esperado = c.filas;
    // A "RECHAZO" case is not compared as rows.
    if (esperado == "RECHAZO") {
      // Refused by the translator, by name, in Spanish, with a number.
      EXPECT_TRUE(r.startsWith(QStringLiteral("TRADUCCION "))) << c.tsql << " -> " << r.toStdString();
      // Same rule as the Rechazos suite: no raw parser message.
      EXPECT_FALSE(r.contains(QStringLiteral("syntax error"))) << r.toStdString();
      ++rechazadas;
      // Skips the row comparison and the tallies below.
      continue;
    }
    // A mismatch is reported with its batch and the loop goes on, so one run shows every differing
    // case.
    EXPECT_EQ(r.toStdString(), esperado) << c.tsql;
    // Counted only when the whole text matches exactly.
    if (r.toStdString() == esperado) ++corren;
    else ++distintas;
  }
  // The summary goes to standard output for reading; only the checks above set the test's result.
  std::cout << "Corpus: " << corren << " corren con las filas del servidor, " << rechazadas
            << " se rechazan por nombre, " << distintas << " dan otra respuesta.\n";
}

}  // namespace
}  // namespace tamblor
