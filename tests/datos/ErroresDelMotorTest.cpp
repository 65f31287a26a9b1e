// The embedded engine gives the server's answer or the server's error: no
// endless loop on a NUL, division by zero and overflow fail by number,
// columns without a name, three-part names, nested transactions, and no
// English text from SQLite.
#include "datos/AccesoDatos.h"
#include "datos/MotorSqlite.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "comun/BaseVacia.h"

using namespace tamblor;

namespace {

// Each test starts from an empty database holding table H with one row and a view V over it.
// Several expectations count on H having exactly that one row.
class RespuestasServidor : public pruebas::BaseVacia {
 protected:
  void SetUp() override {
    pruebas::BaseVacia::SetUp();
    // Email is NOT NULL and Nombre holds at most 10 characters; the error cases on a missing Email
    // and on a long name depend on both.
    Ejecutar("CREATE TABLE H (ID INT NOT NULL PRIMARY KEY, Nombre NVARCHAR(10) NULL, Email NVARCHAR(20) NOT NULL)");
    Ejecutar("INSERT INTO H (ID, Nombre, Email) VALUES (1, 'Ana', 'a@b')");
    Ejecutar("CREATE VIEW V AS SELECT ID FROM H");
  }
  // The engine's own answer, below the connection's refusal of any NUL.
  ErrorADO FallaEnElMotor(const QString& sql) {
    ErroresADO errores;
    a_.motor()->Ejecutar(sql, {}, nullptr, nullptr, errores);
    EXPECT_GT(errores.Count(), 0) << sql.toStdString();
    return errores.Count() > 0 ? errores.Item(0) : ErrorADO{};
  }
  // The first value of a query.
  Variante Valor(const QString& sql) {
    Recordset rs;
    a_.ConexionADO().Errors().Clear();
    a_.AbrirRecordset(sql, rs);
    EXPECT_EQ(a_.ConexionADO().Errors().Count(), 0) << sql.toStdString() << ": "
                                                    << a_.ConexionADO().Errors().Texto().toStdString();
    if (!rs.Abierto() || rs.Eof()) return Variante::Nulo();
    return rs.Fields(0).Value();
  }
  Variante Valor(const char* sql) { return Valor(QString::fromUtf8(sql)); }
};

// Words of SQLite's English messages: none may reach the user.
bool EnIngles(const QString& texto) {
  static const QRegularExpression ingles(
      QStringLiteral(R"(\b(no such|syntax error|unrecognized|supplied|has no|column|columns|unknown database|misuse|wrong|)"
                     R"(aggregate|expected|near|to delete|token|statement|should be|result|supplied)\b)"),
      QRegularExpression::CaseInsensitiveOption);
  return ingles.match(texto).hasMatch();
}

TEST_F(RespuestasServidor, UnNulFueraDeUnLiteralTerminaConError102) {
  // The NUL is placed at the end, at the start, after a newline and between two statements. Each
  // must give 102 rather than hang or run part of the text.
  const QString casos[] = {
      QStringLiteral("SELECT COUNT(*) FROM H") + QChar(0),
      QChar(0) + QStringLiteral("SELECT 1"),
      QStringLiteral("SELECT 1\n") + QChar(0),
      QStringLiteral("SELECT 1") + QChar(0) + QStringLiteral(" SELECT 2"),
  };
  for (const QString& sql : casos) {
    const ErrorADO e = FallaEnElMotor(sql);
    EXPECT_EQ(e.NativeError, 102) << sql.toStdString();
    EXPECT_FALSE(EnIngles(e.Description)) << e.Description.toStdString();
  }
  // Nothing of the statement runs, not even the part before the NUL.
  EXPECT_EQ(FallaEnElMotor(QStringLiteral("INSERT INTO H (ID, Email) VALUES (7, 'x')") + QChar(0)).NativeError, 102);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM H").AEntero(), 1);
}

TEST_F(RespuestasServidor, UnNulDentroDeUnLiteralFallaConNumeroYEnCastellano) {
  // A NUL inside a literal counts as an unclosed string, and the message quotes the text up to the
  // NUL, here 'a'.
  const ErrorADO e = FallaEnElMotor(QStringLiteral("SELECT 'a") + QChar(0) + QStringLiteral("b'"));
  EXPECT_EQ(e.NativeError, 105);
  EXPECT_EQ(e.Description, QStringLiteral("Falta la comilla de cierre después de la cadena de caracteres 'a'."));
  EXPECT_EQ(FallaEnElMotor(QStringLiteral("INSERT INTO H (ID, Email) VALUES (7, 'x") + QChar(0) + QStringLiteral("')")).NativeError,
            105);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM H").AEntero(), 1);
}

TEST_F(RespuestasServidor, DivisionPorCeroYDesbordamiento) {
  struct Caso {
    const char* sql;
    long nativo;
  };
  // The number depends on more than overflow: the integer 300 into TINYINT gives 220, but the
  // decimal 300.5 gives 8115. Row-level cases fail too: with ID = 1, ID - 1 is 0, and LEFT(Nombre,
  // ID - 2) gets -1.
  const Caso casos[] = {
      {"SELECT 1/0", 8134},
      {"SELECT 1.0/0", 8134},
      {"SELECT 5 % 0", 8134},
      {"SELECT ID / (ID - 1) FROM H", 8134},
      {"SELECT ID % 0 FROM H", 8134},
      {"SELECT CAST(3000000000 AS INT)", 8115},
      {"SELECT CAST(300 AS TINYINT)", 220},
      {"SELECT CAST(-1 AS TINYINT)", 220},
      {"SELECT CAST(40000 AS SMALLINT)", 220},
      {"SELECT CAST(300.5 AS TINYINT)", 8115},
      {"SELECT CONVERT(INT, '3000000000')", 8115},
      {"SELECT CAST(1e30 AS BIGINT)", 8115},
      {"SELECT 9223372036854775807+1", 8115},
      {"SELECT CAST(2147483647 AS INT)+1", 8115},
      {"SELECT 2147483647 * 2", 8115},
      {"SELECT -2147483647 - 2", 8115},
      {"SELECT (CAST(2147483647 AS INT) - 1) + 2", 8115},
      {"SELECT LEFT('abc', -1)", 536},
      {"SELECT RIGHT('abc', -1)", 536},
      {"SELECT SUBSTRING('abc', 1, -1)", 536},
      {"SELECT LEFT(Nombre, ID - 2) FROM H", 536},
  };
  for (const Caso& c : casos) {
    const ErrorADO e = Falla(QString::fromUtf8(c.sql));
    EXPECT_EQ(e.NativeError, c.nativo) << c.sql;
    EXPECT_FALSE(EnIngles(e.Description)) << c.sql << ": " << e.Description.toStdString();
  }
  // What fits keeps its value.
  EXPECT_EQ(Valor("SELECT 7/2").AEntero(), 3);
  EXPECT_EQ(Valor("SELECT 7 % 3").AEntero(), 1);
  EXPECT_EQ(Valor("SELECT CAST(2147483647 AS BIGINT)+1").AEntero(), 2147483648LL);
  EXPECT_EQ(Valor("SELECT 2 * 3 + 1").AEntero(), 7);
  EXPECT_EQ(Valor("SELECT 1 - 2 * 3").AEntero(), -5);
  EXPECT_EQ(Valor("SELECT CAST(255 AS TINYINT)").AEntero(), 255);
  // TRY_CAST turns the same out-of-range value into NULL instead of an error.
  EXPECT_TRUE(Valor("SELECT TRY_CAST(300 AS TINYINT)").EsNulo());
  EXPECT_EQ(Valor("SELECT LEFT('abc', 2)").ATexto(), QStringLiteral("ab"));
  EXPECT_EQ(Valor("SELECT LEFT(Nombre, ID + 1) FROM H").ATexto(), QStringLiteral("An"));
  EXPECT_EQ(Valor("SELECT ID / 2.0 FROM H").ADouble(), 0.5);
}

// Each failure with the server's number and SQLSTATE; a batch that makes
// its own table fails as a statement on a table made before.
TEST_F(RespuestasServidor, CadaErrorConSuNumeroYSuEstado) {
  struct Caso {
    const char* sql;
    long nativo;
    const char* estado;
  };
  // The batches that create L1, K1, A1 and A2 check that a table made earlier in the same text
  // fails with the same number and SQLSTATE as the existing table H.
  const Caso casos[] = {
      {"SELECT 1/0", 8134, "22012"},
      {"SELECT ID % 0 FROM H", 8134, "22012"},
      {"IF (SELECT 1/0) = 1 SELECT 1", 8134, "22012"},
      {"SELECT CAST(3000000000 AS INT)", 8115, "22003"},
      {"SELECT 2147483647 * 2", 8115, "22003"},
      {"SELECT CAST('abc' AS INT)", 245, "22018"},
      {"SELECT CAST('x' AS BIT)", 245, "22018"},
      {"SELECT CAST('x' AS DATETIME)", 241, "22007"},
      {"INSERT INTO H (ID, Nombre, Email) VALUES (2, 'Nombre muy largo', 'x')", 8152, "22001"},
      {"CREATE TABLE L1 (c VARCHAR(2)); INSERT INTO L1 (c) VALUES ('abc')", 8152, "22001"},
      {"INSERT INTO H (ID, Email) VALUES (1, 'x')", 2627, "23000"},
      {"CREATE TABLE K1 (a INT PRIMARY KEY); INSERT INTO K1 VALUES (1); INSERT INTO K1 VALUES (1)", 2627, "23000"},
      {"INSERT INTO H (ID) VALUES (3)", 515, "23000"},
      {"SELECT LEFT('abc', -1)", 536, "42000"},
      {"SELEC * FROM H", 102, "42000"},
      {"SELECT * FROM Ninguna", 208, "42S02"},
      {"SELECT Ninguna FROM H", 207, "42S22"},
      {"COMMIT TRANSACTION", 3902, "25000"},
      {"SELECT DATEPART(quincena, '2024-01-01')", 155, "42000"},
      {"CREATE TABLE A1 (c VARCHAR(5)); INSERT INTO A1 VALUES ('abc'); ALTER TABLE A1 ALTER COLUMN c INT", 245, "22018"},
      {"ALTER TABLE Ninguna ALTER COLUMN c INT", 4902, "42000"},
      {"CREATE TABLE A2 (c INT); ALTER TABLE A2 ADD CONSTRAINT DF_A2 DEFAULT 0 FOR Ninguna", 207, "42S22"},
  };
  for (const Caso& c : casos) {
    const ErrorADO e = Falla(QString::fromUtf8(c.sql));
    EXPECT_EQ(e.NativeError, c.nativo) << c.sql << ": " << e.Description.toStdString();
    EXPECT_EQ(e.SQLState, QString::fromLatin1(c.estado)) << c.sql;
    EXPECT_FALSE(EnIngles(e.Description)) << c.sql << ": " << e.Description.toStdString();
  }
}

// The number comes with the condition, never from the message's words: a
// value that holds another error's words changes nothing.
TEST_F(RespuestasServidor, LasPalabrasDelMensajeNoCambianElNumero) {
  struct Caso {
    const char* sql;
    long nativo;
  };
  // Each cast value or DATEPART unit quotes words from another error's message, yet the number
  // follows the failing condition: 'no such table entre cero' cast to INT still gives 245.
  const Caso casos[] = {
      {"SELECT CAST('no such table entre cero' AS INT)", 245},
      {"SELECT CAST('fecha y/u hora' AS INT)", 245},
      {"SELECT CAST('desbordamiento aritmético' AS DATETIME)", 241},
      {"SELECT DATEPART('no such column', '2024-01-01')", 155},
      {"SELECT ID FROM H WHERE Email = CAST('UNIQUE constraint failed' AS INT)", 245},
  };
  for (const Caso& c : casos) EXPECT_EQ(Falla(QString::fromUtf8(c.sql)).NativeError, c.nativo) << c.sql;
  // A failure a TRY_ conversion takes as NULL leaves nothing behind.
  EXPECT_TRUE(Valor("SELECT TRY_CAST('no such table' AS INT)").EsNulo());
  // A fresh failure right after the TRY_CAST must report its own number, 208.
  EXPECT_EQ(Falla(QStringLiteral("SELECT * FROM Ninguna")).NativeError, 208);
}

TEST_F(RespuestasServidor, UnaColumnaSinAliasNoTieneNombre) {
  Recordset rs;
  // The select list has a plain column, an expression, an alias, a qualified column, an aggregate
  // and a literal. Only the plain, aliased and qualified ones get names, and H.Email is named
  // Email without its table.
  a_.AbrirRecordset(QStringLiteral("SELECT ID, CAST(2147483647 AS BIGINT)+1, Nombre AS N, H.Email, COUNT(*), 'x' "
                                   "FROM H GROUP BY ID, Nombre, Email"),
                    rs);
  ASSERT_EQ(a_.ConexionADO().Errors().Count(), 0) << a_.ConexionADO().Errors().Texto().toStdString();
  const QStringList esperados = {QStringLiteral("ID"), QString(), QStringLiteral("N"), QStringLiteral("Email"), QString(),
                                 QString()};
  ASSERT_EQ(rs.FieldCount(), esperados.size());
  for (int i = 0; i < rs.FieldCount(); ++i) EXPECT_EQ(rs.Fields(i).Name(), esperados[i]) << i;
  // The unnamed expression still carries its value, widened to BIGINT.
  EXPECT_EQ(rs.Fields(1).Value().AEntero(), 2147483648LL);
  a_.CerrarRecordset(rs);

  // Text expressions that take the database collation (DISTINCT, UNION, an
  // aggregate) stay without a name too; an alias still names them.
  struct Caso {
    const char* sql;
    const char* nombre;
  };
  for (const Caso& c : {Caso{"SELECT DISTINCT LTRIM(Nombre) FROM H", ""}, Caso{"SELECT 'a' UNION SELECT 'A'", ""},
                        Caso{"SELECT MIN(LTRIM(Nombre)) FROM H", ""},
                        Caso{"SELECT DISTINCT LTRIM(Nombre) AS L FROM H", "L"}}) {
    Recordset r;
    a_.AbrirRecordset(QString::fromUtf8(c.sql), r);
    ASSERT_EQ(a_.ConexionADO().Errors().Count(), 0) << c.sql;
    EXPECT_EQ(r.Fields(0).Name(), QString::fromUtf8(c.nombre)) << c.sql;
    a_.CerrarRecordset(r);
  }

  // SELECT ... INTO needs every column named; a derived table too.
  EXPECT_EQ(Falla(QStringLiteral("SELECT ID + 1 INTO Copia FROM H")).NativeError, 1038);
  Ejecutar("SELECT ID + 1 AS Siguiente INTO Copia FROM H");
  EXPECT_EQ(Valor("SELECT Siguiente FROM Copia").AEntero(), 2);
  EXPECT_EQ(Falla(QStringLiteral("SELECT * FROM (SELECT ID + 1 FROM H) AS d")).NativeError, 8155);
  EXPECT_EQ(Falla(QStringLiteral("SELECT d.x FROM H JOIN (SELECT ID, UPPER(Nombre) FROM H) d ON d.ID = H.ID")).NativeError,
            8155);
  EXPECT_EQ(Valor("SELECT s FROM (SELECT ID + 1 AS s FROM H) AS d").AEntero(), 2);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM (SELECT * FROM H) AS Conteo").AEntero(), 1);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM H WHERE ID IN (SELECT ID + 0 FROM H)").AEntero(), 1);
}

TEST_F(RespuestasServidor, UnNombreDeTresPartesLeeSuPropiaBase) {
  Ejecutar("CREATE DATABASE Otra");
  Ejecutar("USE Otra");
  Ejecutar("CREATE TABLE T (N INT NULL)");
  Ejecutar("INSERT INTO T (N) VALUES (1)");
  Ejecutar("INSERT INTO T (N) VALUES (2)");
  Ejecutar("USE Prueba");
  // Otra..T and the bracketed form reach the same table. The JOIN matches H's row with ID 1
  // against T's rows 1 and 2, giving 1.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM Otra.dbo.T").AEntero(), 2);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM OTRA..T").AEntero(), 2);
  EXPECT_EQ(Valor("SELECT SUM(t.N) FROM [Otra].[dbo].[T] t").AEntero(), 3);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM Prueba.dbo.H").AEntero(), 1);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM H JOIN Otra.dbo.T ON T.N = H.ID").AEntero(), 1);
  // Never this file's table under another database's name.
  EXPECT_EQ(Falla(QStringLiteral("SELECT COUNT(*) FROM Otra.dbo.H")).NativeError, 208);
  EXPECT_EQ(Falla(QStringLiteral("SELECT COUNT(*) FROM Ninguna.dbo.H")).NativeError, 208);
  EXPECT_EQ(Falla(QStringLiteral("SELECT COUNT(*) FROM Ninguna..H")).NativeError, 208);
  Ejecutar("INSERT INTO Otra.dbo.T (N) VALUES (3)");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM Otra..T").AEntero(), 3);
  Ejecutar("SELECT N INTO #Copia FROM Otra..T");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM #Copia").AEntero(), 3);

  // Another database's structure is not changed from here, and never this
  // file's table of the same name instead.
  Ejecutar("CREATE TABLE T (N INT NULL)");
  Ejecutar("INSERT INTO T (N) VALUES (9)");
  for (const char* sql : {"TRUNCATE TABLE Otra.dbo.T", "ALTER TABLE Otra.dbo.T ALTER COLUMN N BIGINT",
                          "CREATE TABLE Otra.dbo.Nueva (A INT NULL)", "CREATE VIEW W AS SELECT N FROM Otra..T"})
    EXPECT_EQ(Falla(QString::fromUtf8(sql)).NativeError, 40517) << sql;
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM T").AEntero(), 1);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM Otra..T").AEntero(), 3);
  // The current database's own name changes its own structure.
  Ejecutar("CREATE TABLE Prueba.dbo.Nueva (A INT NULL, F DATETIME NULL)");
  Ejecutar("INSERT INTO Prueba..Nueva (A, F) VALUES (1, '2020-01-02')");
  Ejecutar("TRUNCATE TABLE Prueba.dbo.T");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM T").AEntero(), 0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM Prueba.dbo.Nueva").AEntero(), 1);
}

TEST_F(RespuestasServidor, TransaccionesAnidadasComoEnElServidor) {
  EXPECT_EQ(Valor("SELECT @@TRANCOUNT").AEntero(), 0);
  // Two BEGINs raise @@TRANCOUNT to 2. The inner COMMIT only lowers it to 1, and the ROLLBACK then
  // undoes the INSERT, leaving H's single row.
  Ejecutar("BEGIN TRANSACTION");
  Ejecutar("BEGIN TRAN");
  EXPECT_EQ(Valor("SELECT @@TRANCOUNT").AEntero(), 2);
  Ejecutar("INSERT INTO H (ID, Email) VALUES (2, 'x')");
  Ejecutar("COMMIT TRANSACTION");
  EXPECT_EQ(Valor("SELECT @@TRANCOUNT").AEntero(), 1);
  Ejecutar("ROLLBACK TRANSACTION");
  EXPECT_EQ(Valor("SELECT @@TRANCOUNT").AEntero(), 0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM H").AEntero(), 1);  // the inner COMMIT kept nothing

  // Within one batch, two COMMITs for two BEGINs do commit, so the row stays and H has 2 rows. A
  // further COMMIT finds no transaction and fails with 3902.
  Ejecutar("BEGIN TRAN\nBEGIN TRAN\nINSERT INTO H (ID, Email) VALUES (3, 'y')\nCOMMIT\nCOMMIT");
  EXPECT_EQ(Valor("SELECT @@TRANCOUNT").AEntero(), 0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM H").AEntero(), 2);
  EXPECT_EQ(Falla(QStringLiteral("COMMIT TRANSACTION")).NativeError, 3902);
}

TEST_F(RespuestasServidor, DropTableIfExists) {
  // The second IF EXISTS, on a table or a view already gone, must succeed without error.
  Ejecutar("CREATE TABLE T (N INT NULL)");
  Ejecutar("DROP TABLE IF EXISTS T");
  Ejecutar("DROP TABLE IF EXISTS T");
  EXPECT_EQ(Falla(QStringLiteral("SELECT * FROM T")).NativeError, 208);
  Ejecutar("DROP VIEW IF EXISTS V");
  Ejecutar("DROP VIEW IF EXISTS V");
}

TEST_F(RespuestasServidor, ErroresDeSqliteConNumeroYEnCastellano) {
  struct Caso {
    const char* sql;
    long nativo;
  };
  // These are failures SQLite reports itself: a VALUES list shorter than its columns, a duplicate
  // column, DROP of the wrong kind of object, ORDER BY past the select list, and others. Each must
  // come back with the server's number and a Spanish text. The last case overflows inside SUM when
  // 9223372036854775807 is added to ID 1.
  const Caso casos[] = {
      {"INSERT INTO H VALUES (5, 'x')", 213},
      {"INSERT INTO H (ID, Email) VALUES (5)", 109},
      {"INSERT INTO H (ID) VALUES (5, 'x')", 110},
      {"DROP TABLE V", 3705},
      {"DROP VIEW H", 3705},
      {"SELECT ID FROM H UNION SELECT ID, Email FROM H", 205},
      {"SELECT ID FROM H WHERE ID = (SELECT ID, Email FROM H)", 116},
      {"CREATE TABLE D (A INT, A INT)", 2705},
      {"SELECT ID FROM H ORDER BY 3", 108},
      {"SELECT ID FROM H WHERE COUNT(*) > 1", 147},
      {"SELECT ABS(1, 2)", 174},
      {"DROP INDEX NINGUNO", 3701},
      {"CREATE INDEX IX ON V (ID)", 1939},
      {"ALTER TABLE V ADD C INT", 4929},
      {"SELECT ID FROM H HAVING Email > 'a'", 8121},
      {"SELECT ID FROM H WHERE ID MATCH 'x'", 50000},  // no number of its own, but in Spanish
      {"SELECT ID FROM H WHERE ID = $", 102},
      {"SELECT SUM(x) FROM (SELECT 9223372036854775807 AS x UNION ALL SELECT ID FROM H) AS d", 8115},
  };
  for (const Caso& c : casos) {
    const ErrorADO e = Falla(QString::fromUtf8(c.sql));
    EXPECT_EQ(e.NativeError, c.nativo) << c.sql << ": " << e.Description.toStdString();
    EXPECT_FALSE(EnIngles(e.Description)) << c.sql << ": " << e.Description.toStdString();
  }
}

}  // namespace
