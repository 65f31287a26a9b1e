// The translator against real SQLite: texts where the form matters, rows
// everywhere.
#include "datos/FuncionesSqlite.h"
#include "BaseSqlite.h"
#include "tsql/TraductorTSql.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tamblor {
namespace {

using Clase = SentenciaSqlite::Clase;

// The one SQLite text a single statement translates to.
QString Texto(const QString& tsql) {
  // Translates the text as a whole batch; a single statement is expected to come back as exactly
  // one entry of the result.
  const ResultadoTraduccion r = TraducirLote(tsql);
  // The message pairs the input with the translator's error text, so a failing row of kTextos
  // shows which T-SQL went wrong and why.
  EXPECT_TRUE(r.error.isEmpty()) << tsql.toStdString() << " -> " << r.error.toStdString();
  EXPECT_EQ(r.sentencias.size(), 1u) << tsql.toStdString();
  // EXPECT rather than ASSERT lets this helper return a value. On any count other than one it
  // returns an empty string, so the caller's comparison also fails instead of indexing an empty or
  // longer list.
  if (r.sentencias.size() != 1) return {};
  // Only a statement of class Sql carries comparable text. Entries such as SinEfecto or CrearBase
  // keep their data in other fields, so a text test on them would compare the wrong thing.
  EXPECT_EQ(r.sentencias[0].clase, Clase::Sql);
  // The translated SQLite text, compared verbatim by the caller: spacing, quoting and case all
  // count.
  return r.sentencias[0].sql;
}

// The fixture schema is written as a SQL Server script, so that it also
// tests the DDL rules.
const char* kEsquema = R"(
CREATE TABLE [dbo].[CLIENTES] (
  [ID] [int] IDENTITY(1,1) NOT NULL,
  [NOMBRE] [nvarchar](50) NULL,
  [ACTIVO] [bit] NULL CONSTRAINT [DF_CLIENTES_ACTIVO] DEFAULT ((1)),
  [ALTA] [datetime] NULL,
  [SALDO] [money] NULL,
  CONSTRAINT [PK_CLIENTES] PRIMARY KEY CLUSTERED ([ID] ASC) WITH (PAD_INDEX = OFF, IGNORE_DUP_KEY = OFF) ON [PRIMARY]
) ON [PRIMARY]
GO
CREATE TABLE [dbo].[TA_CONFIGURACION] ([CLAVE] [nvarchar](50) NOT NULL, [VALOR] [nvarchar](255) NULL,
  [VALORAUX] [nvarchar](255) NULL, [GRUPO] [nvarchar](50) NULL, [POLITICANEGOCIO] [bit] NULL,
  CONSTRAINT [PK_TA_CONFIGURACION] PRIMARY KEY NONCLUSTERED ([CLAVE]))
GO
CREATE TABLE AUX_ERR (ID INT IDENTITY(1,1) PRIMARY KEY, Proceso NVARCHAR(50), Fecha NVARCHAR(20), Error INT,
  Descripcion NVARCHAR(250), SQL NTEXT, PC NVARCHAR(50), Usuario NVARCHAR(50))
CREATE TABLE Control_Acceso (ID INT IDENTITY(1,1) NOT NULL, Maquina NVARCHAR(50), Usuario NVARCHAR(50),
  Formulario NVARCHAR(50), Tarea NVARCHAR(50), Ingreso NVARCHAR(20), NombreUsuario NVARCHAR(50))
CREATE TABLE TA_TAREAS (USUARIO NVARCHAR(30), TAREA NVARCHAR(10))
CREATE TABLE TA_MENU (Clave NVARCHAR(10), Proceso NVARCHAR(50), Nombre NVARCHAR(50))
CREATE TABLE V_TA_Cajas (IdCajas CHAR(4) NOT NULL PRIMARY KEY, Descripcion VARCHAR(50))
CREATE TABLE ta_cotizacion (fecha_hora DATETIME, Moneda1 MONEY, Moneda2 MONEY)
CREATE TABLE MA_CUENTAS (Codigo NVARCHAR(20) COLLATE Modern_Spanish_CI_AS, CodigoOpcional NVARCHAR(20),
  Descripcion NVARCHAR(50))
CREATE TABLE V_MA_ARTICULOS (IDARTICULO CHAR(25) NOT NULL, CODIGOBARRA VARCHAR(30), CODIGOBARRADUN VARCHAR(30),
  IDUNIDAD VARCHAR(4), UD_TTE VARCHAR(4), DESCRIPCION NVARCHAR(60), SUSPENDIDO BIT DEFAULT 0)
CREATE TABLE ta_usuarios (Nombre NVARCHAR(30), Unegocio NVARCHAR(4), verproforma BIT)
CREATE TABLE TA_CONFIG_FORM (FORMULARIO NVARCHAR(50), USUARIO NVARCHAR(30), TIPOOBJETO NVARCHAR(20),
  NOMBRE NVARCHAR(100), PROPIEDAD NVARCHAR(20), DATAFIELD NVARCHAR(20), VALOR NTEXT)
CREATE TABLE H_HUESPED (ID INT IDENTITY(1,1) NOT NULL, NroDocumento NVARCHAR(20) NOT NULL,
  Nombre NVARCHAR(60), Domicilio NVARCHAR(60), Localidad NVARCHAR(40), Telefonos NVARCHAR(40), Email NVARCHAR(60),
  CONSTRAINT PK_H_HUESPED PRIMARY KEY CLUSTERED (NroDocumento))
CREATE TABLE ma_destinatarios (Cliente CHAR(4), Codigo VARCHAR(16), Sucursal VARCHAR(6), Nombre NVARCHAR(40),
  Domicilio NVARCHAR(40))
CREATE TABLE TA_ESTADOS (CODIGO CHAR(3), DESCRIPCION NVARCHAR(30))
GO
)";

// Rows the row cases depend on. CLIENTES gets IDs 1 to 7 in insertion order. Pedro omits ACTIVO,
// so the schema default gives him 1, and he has a NULL ALTA. 'OPERADOR ' in TA_TAREAS and ' 2' in
// V_MA_ARTICULOS keep deliberate trailing and leading blanks, and accented names test case- and
// accent-blind comparison.
const char* kDatos = R"(
SET NOCOUNT ON
INSERT INTO CLIENTES (NOMBRE, ACTIVO, ALTA, SALDO) VALUES (N'Ana Gómez', 1, '2024-03-15 10:30:00', 10.5)
INSERT INTO CLIENTES (NOMBRE, ACTIVO, ALTA, SALDO) VALUES (N'José Pérez', 1, '2024-01-02 08:00:00', 0)
INSERT INTO CLIENTES (NOMBRE, ACTIVO, ALTA, SALDO) VALUES ('MARIANA', 0, '2023-12-31 23:59:59', -3)
INSERT INTO CLIENTES (NOMBRE, ALTA) VALUES ('Pedro', NULL)
INSERT INTO CLIENTES (NOMBRE, ACTIVO, ALTA, SALDO) VALUES ('ana maría', 1, '2024-03-15 00:00:00', 2)
INSERT INTO CLIENTES (NOMBRE, ACTIVO, ALTA, SALDO) VALUES ('Núñez', 1, '2022-06-01 12:00:00', 7)
INSERT INTO CLIENTES (NOMBRE, ACTIVO, ALTA, SALDO) VALUES ('Zoe', 0, '2024-02-29 09:15:00', 1)
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, VALORAUX) VALUES ('THEME', '2', NULL)
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, VALORAUX) VALUES ('TIMEOUT', '120', 'x')
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, VALORAUX) VALUES ('[FECHA DESDE]', '01/01/2024', '')
INSERT INTO TA_CONFIGURACION (CLAVE, VALOR, VALORAUX) VALUES ('HESTADO_OCUPADA', 'Ocupada', '')
INSERT INTO TA_TAREAS VALUES ('OPERADOR ', 'T1')
INSERT INTO TA_MENU VALUES ('T1', 'TAMBLOR.EXE', 'Huéspedes')
INSERT INTO TA_MENU VALUES ('T2', 'OTRO', 'Otro')
INSERT INTO V_TA_Cajas VALUES ('0001', 'CAJA 1')
INSERT INTO ta_cotizacion VALUES ('2024-03-01 00:00:00', 1, 850.5)
INSERT INTO ta_cotizacion VALUES ('2024-03-10 00:00:00', 1, 870.25)
INSERT INTO MA_CUENTAS VALUES ('1.1.01', 'CAJA', 'Caja en pesos')
INSERT INTO V_MA_ARTICULOS VALUES ('A1', '779001', 'DUN1', 'UN', NULL, 'Jabón', 0)
INSERT INTO V_MA_ARTICULOS VALUES (' 2', '779002', NULL, 'KG', 'CJ', 'Azúcar', 1)
INSERT INTO ta_usuarios VALUES ('OPERADOR', '0001', 1)
INSERT INTO ma_destinatarios VALUES ('C001', 'D1', 'S1', 'Depósito Norte', 'Ruta 3')
INSERT INTO ma_destinatarios VALUES ('C002', 'D2', 'S9', 'Oficina', 'Centro')
INSERT INTO TA_ESTADOS VALUES (' BA', 'Buenos Aires')
INSERT INTO H_HUESPED (NroDocumento, Nombre) VALUES ('20123456', 'Pérez Juan')
INSERT INTO H_HUESPED (NroDocumento, Nombre) VALUES ('30999888', 'Gómez Ana')
)";

// Fixture for cases that run translated statements against a live BaseSqlite loaded with kEsquema
// and kDatos.
class TraductorConBase : public ::testing::Test {
 protected:
  // gtest builds a new fixture for every test, so each case starts from the same seven clients and
  // inserts or updates in one case never reach another.
  void SetUp() override {
    // Ejecutar returns an empty string for statements that yield no rows and no error. Comparing
    // with "" makes any failure print the engine's message, and ASSERT stops the test before it
    // runs on a half-built schema.
    ASSERT_EQ(base.Ejecutar(QString::fromUtf8(kEsquema)).toStdString(), "");
    // The data is loaded only after the schema, because its INSERTs need the tables and the
    // IDENTITY and DEFAULT columns created there.
    ASSERT_EQ(base.Ejecutar(QString::fromUtf8(kDatos)).toStdString(), "");
  }
  // Each case's connection, owned by the fixture and discarded with it at the end of the test.
  BaseSqlite base;
};

// ---- the form of the translated text ----------------------------------------------

struct CasoTexto {
  // A short label for the rule being tested, printed when the comparison fails. Several rows share
  // one label.
  const char* regla;
  // T-SQL input, given to Texto as UTF-8.
  const char* tsql;
  // The exact SQLite text expected back.
  const char* sqlite;
};

// Cases that need no database, because only the translated text is checked.
class TextoTraducido : public ::testing::TestWithParam<CasoTexto> {};

TEST_P(TextoTraducido, DaElTextoEsperado) {
  const CasoTexto& c = GetParam();
  // The rule label follows a failure, so a failing instantiation can be traced to its row of
  // kTextos.
  EXPECT_EQ(Texto(QString::fromUtf8(c.tsql)).toStdString(), c.sqlite) << c.regla;
}

// The expected decimal precisions follow the server's DECIMAL rules. For "1 + 2 * 3000000000", 2
// is (1,0) and 3000000000 is (10,0). Their product takes precision 1+10+1 = 12 and scale 0. Adding
// 1 gives max(0,0) + max(12,1) + 1 = 13. "1.5 + 1" gives (2,1) plus (1,0), which is 1 + 1 + 1 = 3
// with scale 1. A date literal compared with = becomes IN(original, parsed), so either stored form
// matches.
const CasoTexto kTextos[] = {
    // hints
    {"nolock", "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'X'",
     "SELECT VALOR, valoraux FROM ta_configuracion WHERE CLAVE = 'X'"},
    {"nolock", "SELECT * FROM T WITH (NOLOCK) INNER JOIN U (nolock) ON T.A = U.A",
     "SELECT * FROM T INNER JOIN U ON T.A = U.A"},
    {"nolock", "SELECT * FROM T AS x WITH (NOLOCK, INDEX(IX_A))", "SELECT * FROM T AS x"},
    {"nolock in a literal stays", "SELECT 'with(nolock)' FROM T", "SELECT 'with(nolock)' FROM T"},
    // schema, admin prefix, brackets
    {"dbo", "SELECT * FROM dbo.T", "SELECT * FROM T"},
    {"dbo", "SELECT * FROM [dbo].[T]", "SELECT * FROM \"T\""},
    // another database's name is kept for the engine, which reads that database's file
    {"three-part name", "SELECT * FROM Base.dbo.T, Base..U", "SELECT * FROM \"Base\".T, \"Base\".U"},
    {"master and tempdb are this connection's", "SELECT * FROM master.dbo.T, tempdb..#U", "SELECT * FROM T, \"#U\""},
    {"dbo", "SELECT T.A, dbo.T.B FROM T", "SELECT T.A, T.B FROM T"},
    {"admin", "INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('0003','CAJA 3')",
     "INSERT INTO V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('0003','CAJA 3')"},
    {"admin", "SELECT * FROM @ADMIN_v_ta_familias a", "SELECT * FROM v_ta_familias a"},
    {"brackets", "SELECT [Nombre Cliente], [a\"b] FROM T", "SELECT \"Nombre Cliente\", \"a\"\"b\" FROM T"},
    {"N prefix", "SELECT N'ñandú', 'O''Neil'", "SELECT 'ñandú', 'O''Neil'"},
    {"comments", "SELECT A -- the a\r\n, /* b */ B FROM T", "SELECT A, B FROM T"},
    // TOP
    {"top", "select  top 1 * from AUX_ERR  with(nolock) ", "select * from AUX_ERR LIMIT 1"},
    {"top", "SELECT TOP 0 A FROM T", "SELECT A FROM T LIMIT 0"},
    {"top", "SELECT TOP (5) A FROM T ORDER BY A", "SELECT A FROM T ORDER BY A LIMIT (5)"},
    {"top", "SELECT DISTINCT TOP 3 A FROM T", "SELECT DISTINCT A FROM T LIMIT 3"},
    {"top", "SELECT TOP 100 PERCENT A FROM T ORDER BY A", "SELECT A FROM T ORDER BY A"},
    {"top page (read as LIMIT/OFFSET)",
     "SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 50 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 100 ID FROM CLIENTES  )  ) AS "
     "Paginacion  ",
     "SELECT \"ID\", \"NOMBRE\" FROM (SELECT * FROM CLIENTES WHERE ID IN (SELECT ID FROM CLIENTES ORDER BY ID LIMIT 50 OFFSET 100) ORDER BY ID) AS Paginacion"},
    {"nested top",
     "SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 50 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 100 ID FROM VIEJOS  )  ) AS "
     "Paginacion  ",
     "SELECT \"ID\", \"NOMBRE\" FROM (SELECT * FROM CLIENTES WHERE ID NOT IN (SELECT ID FROM VIEJOS LIMIT 100) LIMIT 50) AS "
     "Paginacion"},
    {"top union", "SELECT TOP 1 A FROM T UNION ALL SELECT B FROM U",
     "SELECT * FROM (SELECT A FROM T LIMIT 1) UNION ALL SELECT B FROM U"},
    {"top in insert", "INSERT INTO T (A) SELECT TOP 2 A FROM U ORDER BY A",
     "INSERT INTO T (A) SELECT A FROM U ORDER BY A LIMIT 2"},
    // functions
    {"getdate", "select getDate() as fecha",
     "select TSQL_FECHA(STRFTIME('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), NULL, 'DATETIME') as fecha"},
    {"getdate", "select SYSDATETIME()", "select DATETIME('now', 'localtime')"},
    {"isnull", "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UD_TTE,IDUNIDAD) AS IDUNIDAD FROM V",
     "SELECT *,IDUNIDAD AS UDBASE, IFNULL(UD_TTE,IDUNIDAD) AS IDUNIDAD FROM V"},
    {"len", "SELECT LEN(A) FROM T", "SELECT LENGTH(RTRIM(A)) FROM T"},
    {"left", "SELECT LEFT(A, 2) FROM T LEFT JOIN U ON 1 = 1", "SELECT SUBSTR(A, 1, 2) FROM T LEFT JOIN U ON 1 = 1"},
    {"convert like", "SELECT ID FROM T WHERE CONVERT(NVARCHAR,[A]) LIKE '%x%' AND B = 1",
     "SELECT ID FROM T WHERE TSQL_COMO('%x%', \"A\", NULL, 30, 0) AND B = 1"},
    {"convert like", "SELECT ID FROM T WHERE (CONVERT(NVARCHAR(5), A, 103) NOT LIKE N'ab%' or 1=0)",
     "SELECT ID FROM T WHERE (NOT TSQL_COMO('ab%', A, 103, 5, 0) or 1=0)"},
    {"convert like stays", "SELECT ID FROM T WHERE 'a' + CONVERT(NVARCHAR, A) LIKE 'a%'",
     "SELECT ID FROM T WHERE 'a' || TSQL_TEXTO(A, NULL, 30, 0) LIKE 'a%'"},
    {"convert like stays", "SELECT ID FROM T WHERE CONVERT(NVARCHAR, A) LIKE 'a!%' ESCAPE '!'",
     "SELECT ID FROM T WHERE TSQL_TEXTO(A, NULL, 30, 0) LIKE 'a!%' ESCAPE '!'"},
    {"convert like stays", "SELECT ID FROM T WHERE CONVERT(NVARCHAR, A) LIKE 'a' + B",
     "SELECT ID FROM T WHERE TSQL_TEXTO(A, NULL, 30, 0) LIKE 'a' || B"},
    {"convert", "SELECT CONVERT(NVARCHAR,[FECHA],103) AS [FECHA] FROM T",
     "SELECT TSQL_TEXTO(\"FECHA\",103, 30, 0) AS \"FECHA\" FROM T"},
    {"cast", "SELECT CAST(A AS INT) FROM T", "SELECT TSQL_ENTERO(A, 'INT') FROM T"},
    {"identity", "SELECT @@IDENTITY", "SELECT TSQL_ULTIMA_IDENTIDAD()"},
    // text +
    {"plus", "SELECT 'CAJA ' + A FROM T", "SELECT 'CAJA ' || A FROM T"},
    {"plus", "SELECT A + 1 FROM T", "SELECT A + 1 FROM T"},
    // the server's arithmetic: only operands known to be integers are checked
    {"integer overflow", "SELECT CAST(A AS INT) + 1 FROM T",
     "SELECT TSQL_ARITMETICA(TSQL_ENTERO(A, 'INT'), '+', 1, 'INT') FROM T"},
    {"integer overflow, * first", "SELECT 1 + 2 * 3 - 4",
     "SELECT TSQL_ARITMETICA(TSQL_ARITMETICA(1, '+', TSQL_ARITMETICA(2, '*', 3, 'INT'), 'INT'), '-', 4, 'INT')"},
    // an integer literal past INT is a DECIMAL, one beside it the DECIMAL of its digits
    {"integer literal past INT", "SELECT 1 + 2 * 3000000000",
     "SELECT TSQL_DECOP(1, '+', TSQL_DECOP(2, '*', 3000000000, 12, 0, 'numeric'), 13, 0, 'numeric')"},
    {"a column stays; a decimal is exact arithmetic", "SELECT A * 2, 1.5 + 1, CAST(A AS INT) + B FROM T",
     "SELECT A * 2, TSQL_DECOP(1.5, '+', 1, 3, 1, 'numeric'), TSQL_ENTERO(A, 'INT') + B FROM T"},
    // Of columns whose types are not known: whole numbers at run time are
    // refused there, and so is a zero divisor.
    {"division by a literal other than zero", "SELECT A / 2, A % -3 FROM T",
     "SELECT TSQL_DIVISION_INCIERTA(A, '/', 2), TSQL_DIVISION_INCIERTA(A, '%', -3) FROM T"},
    {"division by anything else", "SELECT A / B, A % (B - 1), 1 / 0, A / T.B FROM T",
     "SELECT TSQL_DIVISION_INCIERTA(A, '/', B), TSQL_DIVISION_INCIERTA(A, '%', (B - 1)), TSQL_ARITMETICA(1, '/', 0, "
     "'INT'), TSQL_DIVISION_INCIERTA(A, '/', T.B) FROM T"},
    {"LEFT by a length not written", "SELECT LEFT(A, 2), LEFT(A, B) FROM T",
     "SELECT SUBSTR(A, 1, 2), TSQL_LEFT(A, B) FROM T"},
    {"@@TRANCOUNT", "SELECT @@TRANCOUNT", "SELECT TSQL_TRANCOUNT()"},
    {"DROP TABLE IF EXISTS", "DROP TABLE IF EXISTS dbo.T", "DROP TABLE IF EXISTS T"},
    {"plus", "SELECT Cliente + Codigo + Sucursal AS Id FROM T",
     "SELECT TSQL_SUMA(TSQL_SUMA(Cliente, Codigo), Sucursal) AS Id FROM T"},
    {"plus", "SELECT 'a' + CONVERT(VARCHAR(10), N) + 'b' FROM T",
     "SELECT 'a' || TSQL_TEXTO(N, NULL, 10, 4) || 'b' FROM T"},
    {"plus", "SELECT 'x' + A * 2 FROM T", "SELECT 'x' || (A * 2) FROM T"},
    // DELETE / INSERT
    {"delete", "DELETE TA_CONFIG_FORM WHERE FORMULARIO = 'F'", "DELETE FROM TA_CONFIG_FORM WHERE FORMULARIO = 'F'"},
    {"insert", "INSERT T (A) VALUES (1)", "INSERT INTO T (A) VALUES (1)"},
    // date literals
    {"date literal", "SELECT * FROM T WHERE F = '15/03/2024'",
     "SELECT * FROM T WHERE F IN ('15/03/2024', (TSQL_FECHA_ESCRITA('15/03/2024')))"},
    {"date literal", "SELECT * FROM T WHERE F < '15/03/2024'",
     "SELECT * FROM T WHERE F < (TSQL_FECHA_ESCRITA('15/03/2024'))"},
    {"date literal", "SELECT * FROM T WHERE F BETWEEN 0 AND '03/15/2024'",
     "SELECT * FROM T WHERE F BETWEEN 0 AND (TSQL_FECHA_ESCRITA('03/15/2024'))"},
    {"date literal", "SELECT * FROM T WHERE F >= '20240315 10:00'", "SELECT * FROM T WHERE F >= '2024-03-15 10:00:00'"},
    {"date literal", "SELECT * FROM T WHERE F = '20240315 10:30:00'",
     "SELECT * FROM T WHERE F IN ('20240315 10:30:00', '2024-03-15 10:30:00')"},
    {"compact date", "SELECT * FROM T WHERE F = '20240315'",
     "SELECT * FROM T WHERE F IN ('20240315', '2024-03-15 00:00:00')"},
    {"not a date", "SELECT * FROM T WHERE F = '20241315'", "SELECT * FROM T WHERE F = '20241315'"},
    {"compact date assigned", "UPDATE T SET A = 1, F = '20240611' WHERE G = '20240611'",
     "UPDATE T SET A = 1, F = '20240611' WHERE G IN ('20240611', '2024-06-11 00:00:00')"},
    {"compact date range", "SELECT * FROM T WHERE t.F >= '20240301' AND F < 5",
     "SELECT * FROM T WHERE t.F >= TSQL_FECHA_SEGUN(t.F, '20240301') AND F < 5"},
    // DDL
    {"create table identity not key",
     "CREATE TABLE T (ID INT IDENTITY(1,1), DOC NVARCHAR(20) COLLATE Latin1_General_CI_AI NOT NULL PRIMARY KEY)",
     "CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, DOC NVARCHAR(20) COLLATE TAMBLOR_CI_AI NOT NULL UNIQUE "
     "CONSTRAINT \"String or binary data would be truncated in table 'T', column 'DOC'.\" CHECK (length(\"DOC\") <= 20))"},
    {"create table max", "CREATE TABLE T (A VARCHAR(MAX), B DECIMAL(18, 2), C CHAR(4) COLLATE Latin1_General_CS_AS)",
     "CREATE TABLE T (A VARCHAR(2147483647) COLLATE TAMBLOR_CI_AI, B DECIMAL(18, 2), C CHAR(4) COLLATE BINARY "
     "CONSTRAINT \"String or binary data would be truncated in table 'T', column 'C'.\" CHECK (length(\"C\") <= 4))"},
    {"create index", "CREATE NONCLUSTERED INDEX [IX_T] ON [dbo].[T] ([A] ASC) INCLUDE (B) WITH (FILLFACTOR = 90) ON [PRIMARY]",
     "CREATE INDEX \"IX_T\" ON \"T\" (\"A\" ASC)"},
    {"create view", "CREATE VIEW dbo.V WITH SCHEMABINDING AS SELECT TOP 100 PERCENT A FROM dbo.T ORDER BY A",
     "CREATE VIEW V AS SELECT A FROM T ORDER BY A"},
    {"if not exists", "IF NOT EXISTS (SELECT * FROM sysobjects WHERE name = 'T') CREATE TABLE T (A INT)",
     "CREATE TABLE IF NOT EXISTS T (A INT)"},
    {"if object_id", "IF OBJECT_ID('T') IS NOT NULL DROP TABLE [dbo].[T]", "DROP TABLE IF EXISTS \"T\""},
    {"tree lookup",
     "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a   Where "
     "a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia))))  ORDER BY idfamilia "
     "DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia",
     "SELECT IdFamilia, Descripcion, (SELECT idfamilia FROM v_ta_familias a Where a.IdFamilia < b.IdFamilia And "
     "(LENGTH(RTRIM(LTrim(RTrim(a.IdFamilia)))) < LENGTH(RTRIM(LTrim(RTrim(b.IdFamilia))))) ORDER BY idfamilia DESC LIMIT 1) "
     "AS \"relative\" FROM V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia"},
    {"case", "SELECT CASE WHEN A = 1 THEN 'x' + B ELSE ISNULL(C, '') END + 'z' FROM T",
     "SELECT CASE WHEN A = 1 THEN 'x' || B ELSE IFNULL(C, '') END || 'z' FROM T"},
    // the database collation on text expressions, never on a column or a number
    {"collation", "SELECT 'a' UNION SELECT N FROM T",
     "SELECT 'a' COLLATE TAMBLOR_CI_AI UNION SELECT N FROM T"},
    {"collation", "SELECT DISTINCT LTRIM(N) AS X, F, ID + 1 FROM T",
     "SELECT DISTINCT LTRIM(N) COLLATE TAMBLOR_CI_AI AS X, F, ID + 1 FROM T"},
    {"collation", "SELECT N FROM T GROUP BY LTRIM(N), N, F ORDER BY UPPER(N) DESC, F, LEN(N), 1",
     "SELECT N FROM T GROUP BY LTRIM(N) COLLATE TAMBLOR_CI_AI, N, F ORDER BY TSQL_UPPER(N) COLLATE TAMBLOR_CI_AI DESC, F, "
     "LENGTH(RTRIM(N)), 1"},
    {"collation", "SELECT MAX(LTRIM(N)), MIN(F), COUNT(DISTINCT RTRIM(N)), COUNT(DISTINCT N) FROM T",
     "SELECT MAX(LTRIM(N) COLLATE TAMBLOR_CI_AI), MIN(F), COUNT(DISTINCT RTRIM(N) COLLATE TAMBLOR_CI_AI), "
     "COUNT(DISTINCT N) FROM T"},
    {"collation", "SELECT * FROM T WHERE LTRIM(N) IN ('A') AND ID IN (1, 2) AND N NOT IN ('B')",
     "SELECT * FROM T WHERE LTRIM(N) COLLATE TAMBLOR_CI_AI IN ('A') AND ID IN (1, 2) AND N NOT IN ('B')"},
    {"collation", "SELECT CASE LTRIM(N) WHEN 'A' THEN 1 END, CASE N WHEN 'A' THEN 1 END FROM T",
     "SELECT CASE LTRIM(N) COLLATE TAMBLOR_CI_AI WHEN 'A' THEN 1 END, CASE N WHEN 'A' THEN 1 END FROM T"},
    {"collation", "SELECT * FROM T WHERE LTRIM(N) = RTRIM(M) AND LTRIM(N) = F AND LEN(N) = LEN(M)",
     "SELECT * FROM T WHERE LTRIM(N) COLLATE TAMBLOR_CI_AI = RTRIM(M) AND LTRIM(N) = F AND LENGTH(RTRIM(N)) = "
     "LENGTH(RTRIM(M))"},
    {"collation", "SELECT * FROM T ORDER BY F", "SELECT * FROM T ORDER BY F"},
    // a derived table that names its columns
    {"derived columns",
     "SELECT * FROM (SELECT N, COUNT(*) FROM T GROUP BY N) AS Consulta ([N], [Columna2]) WHERE [Columna2] > 1",
     "SELECT * FROM (WITH TSQL_DERIVADA1(\"N\", \"Columna2\") AS (SELECT N, COUNT(*) FROM T GROUP BY N) SELECT * "
     "FROM TSQL_DERIVADA1) AS Consulta WHERE \"Columna2\" > 1"},
};

// Runs DaElTextoEsperado once per element of kTextos.
INSTANTIATE_TEST_SUITE_P(Reglas, TextoTraducido, ::testing::ValuesIn(kTextos));

// ---- rows that real SQLite returns ---------------------------------------------------

struct CasoFilas {
  // T-SQL run through BaseSqlite::Ejecutar, where \r or ; separates the statements of one batch.
  const char* tsql;
  // Ejecutar's rendering as the cases show it. Fields are joined by |, rows by ;, NULL is written
  // NULL, no rows is "", and an error is "ERROR: " plus the message and the translated SQL in
  // brackets.
  const char* filas;
};

// Combines the loaded-database fixture with a parameter, so each row case runs on a fresh copy of
// the data.
class FilasTraducidas : public TraductorConBase, public ::testing::WithParamInterface<CasoFilas> {};

TEST_P(FilasTraducidas, DevuelveLasFilasEsperadas) {
  const CasoFilas& c = GetParam();
  // The whole batch's output is compared as one string, so order of rows and columns matters.
  // Cases whose order is not fixed by the data add ORDER BY.
  EXPECT_EQ(base.Ejecutar(QString::fromUtf8(c.tsql)).toStdString(), c.filas) << c.tsql;
}

// Worked page examples: TOP 3 NOT IN TOP 0 returns IDs 1 to 3, while TOP 3 NOT IN TOP 6 leaves
// only 7 of the seven clients. The ORDER BY [ALTA] Asc page lists Pedro first because his NULL
// sorts before every date. The CONVERT(NVARCHAR(5)) case finds nothing, because 'Ana G' is cut
// before 'gom'. The final identity case expects 8, the next number after the seven loaded clients,
// with ACTIVO 1 from the default.
const CasoFilas kFilas[] = {
    // configuration reads
    {"SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'TIMEOUT'", "120|x"},
    {"SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'theme'", "2|NULL"},
    {"SELECT VALOR, VALORAUX FROM TA_CONFIGURACION WITH(NOLOCK)  WHERE CLAVE = '[FECHA DESDE]'", "01/01/2024|"},
    {"SELECT * FROM ta_configuracion with(nolock)  WHERE CLAVE = 'NOEXISTE'", ""},
    // error table and access record
    {"select  top 1 * from AUX_ERR  with(nolock) ", ""},
    {"INSERT INTO Control_Acceso (Maquina,Usuario,Formulario,Tarea,Ingreso,NombreUsuario) VALUES "
     "('PC01','OPERADOR','TAMBLOR','HUÉSPEDES','15/03/24 10:30','operador')\r"
     "SELECT ID, Maquina, Tarea FROM Control_Acceso",
     "1|PC01|HUÉSPEDES"},
    {"SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS  with(nolock) INNER JOIN "
     "TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = 'OPERADOR ') AND (TA_MENU.Proceso LIKE "
     "'%tamblor%')",
     "OPERADOR |TAMBLOR.EXE|T1|Huéspedes"},
    {"Select * from ta_usuarios  with(nolock)  where Nombre = 'operador'", "OPERADOR|0001|1"},
    // cash boxes
    {"INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('0003','CAJA 3')\r"
     "SELECT Descripcion FROM V_TA_Cajas WHERE IdCajas = '0003'",
     "CAJA 3"},
    // article search chain
    {"SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE codigobarra =  '779001'", "A1|779001|DUN1|UN|NULL|Jabón|0|UN"},
    {"SELECT IDARTICULO, IDUNIDAD AS UDBASE , ISNULL(UD_TTE,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE IDARTICULO = "
     "' 2'",
     " 2|KG|CJ"},
    {"SELECT IDARTICULO FROM V_MA_ARTICULOS WHERE IDARTICULO = 'A1   '", "A1"},
    {"SELECT MAX(IDARTICULO) FROM V_MA_ARTICULOS WHERE   SUBSTRING(IDARTICULO,1,1) = ' '", " 2"},
    // accounts and exchange rates
    {"SELECT Descripcion FROM MA_CUENTAS  with(nolock)  WHERE CodigoOpcional =  'caja'", "Caja en pesos"},
    {"select Moneda2 from ta_cotizacion  with(nolock)  where fecha_hora = '10/03/2024'", "870.25"},
    {"select top 1 Moneda2 from ta_cotizacion  with(nolock)  where fecha_hora < '05/03/2024' order by fecha_hora desc",
     "850.5"},
    {"select top 1 * from ta_cotizacion  with(nolock)  where fecha_hora < '01/01/2024' order by fecha_hora desc", ""},
    // server date
    {"select LEN(CONVERT(NVARCHAR, getDate(), 103)) as fecha", "10"},
    // grid: count, probes and pages
    {"SELECT COUNT(*) FROM CLIENTES", "7"},
    {"SELECT TOP 1 ID, NOMBRE FROM CLIENTES", "1|Ana Gómez"},
    {"SELECT TOP 1 ID, NOMBRE, (SELECT TOP 1 VALOR FROM TA_CONFIGURACION ORDER BY CLAVE) AS V FROM CLIENTES", "1|Ana Gómez|01/01/2024"},
    {"SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 3 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 0 ID FROM CLIENTES  )  ) AS "
     "Paginacion  ",
     "1|Ana Gómez;2|José Pérez;3|MARIANA"},
    {"SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 3 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 6 ID FROM CLIENTES  )  ) AS "
     "Paginacion  ",
     "7|Zoe"},
    {"SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 2 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 2 ID FROM CLIENTES WHERE "
     "ACTIVO = 1   AND NOMBRE LIKE '%ANA%'  Order by [NOMBRE] Desc )  and NOMBRE LIKE '%ANA%' and ACTIVO = 1    Order by "
     "[NOMBRE] Desc ) AS Paginacion WHERE ACTIVO = 1   AND NOMBRE LIKE '%ANA%'  Order by [NOMBRE] Desc ",
     ""},
    {"SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 1 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 1 ID FROM CLIENTES WHERE "
     "ACTIVO = 1   AND NOMBRE LIKE '%ANA%'  Order by [NOMBRE] Desc )  and NOMBRE LIKE '%ANA%' and ACTIVO = 1    Order by "
     "[NOMBRE] Desc ) AS Paginacion WHERE ACTIVO = 1   AND NOMBRE LIKE '%ANA%'  Order by [NOMBRE] Desc ",
     "1|Ana Gómez"},
    {"SELECT  [ID], [NOMBRE], CONVERT(NVARCHAR,[ALTA],103) AS [ALTA]  FROM (SELECT TOP 2 *  FROM CLIENTES WHERE ID NOT IN "
     "(SELECT TOP 0 ID FROM CLIENTES  Order by [ALTA] Asc )    Order by [ALTA] Asc ) AS Paginacion   Order by [ALTA] Asc ",
     "4|Pedro|NULL;6|Núñez|01/06/2022"},
    {"SELECT COUNT(*) FROM (SELECT ID FROM CLIENTES where  CONVERT(NVARCHAR,[NOMBRE]) LIKE '%jose%') x", "1"},
    // CONVERT ... LIKE in one call: length in characters, styles, numbers, NULL
    {"SELECT COUNT(*) FROM CLIENTES WHERE CONVERT(NVARCHAR(5), NOMBRE) LIKE '%gom%'", "0"},
    {"SELECT ID FROM CLIENTES WHERE CONVERT(NVARCHAR(9), NOMBRE) LIKE '%gom%'", "1"},
    {"SELECT ID FROM CLIENTES WHERE CONVERT(NVARCHAR, ALTA, 103) LIKE '15/03/2024%' ORDER BY ID", "1;5"},
    {"SELECT COUNT(*) FROM CLIENTES WHERE CONVERT(NVARCHAR, ID) NOT LIKE '%1%'", "6"},
    {"SELECT ID FROM CLIENTES WHERE CONVERT(NVARCHAR, SALDO) LIKE '-3%'", "3"},
    {"SELECT COUNT(*) FROM CLIENTES WHERE CONVERT(NVARCHAR, ALTA) LIKE '%' OR CONVERT(NVARCHAR, ALTA) NOT LIKE '%'", "6"},
    {"SELECT ID FROM CLIENTES WHERE CONVERT(CHAR(6), NOMBRE) LIKE 'Pedro '", "4"},
    {"SELECT ID FROM CLIENTES where  ( CONVERT(NVARCHAR,[ID]) LIKE '%5%' or  CONVERT(NVARCHAR,[NOMBRE]) LIKE '%5%') ", "5"},
    {"SELECT ID FROM CLIENTES WHERE  [ALTA] = '15/03/2024'", "5"},
    {"SELECT ID FROM CLIENTES WHERE ALTA BETWEEN '01/01/2024' AND '01/03/2024' ORDER BY ID", "2;7"},
    // column chooser
    {"DELETE TA_CONFIG_FORM WHERE FORMULARIO = 'F' AND USUARIO= 'U' and Nombre = 'N'\r"
     "INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,DATAFIELD,VALOR) VALUES "
     "('F','U','GRILLA','N','CAMPOS','SQL','[ID],CONVERT(NVARCHAR,[d],103)AS[d]')\r"
     "SELECT VALOR FROM TA_CONFIG_FORM WHERE FORMULARIO = 'F' AND USUARIO= 'U' and Nombre = 'N'",
     "[ID],CONVERT(NVARCHAR,[d],103)AS[d]"},
    {"SELECT TOP 1 [ID], CONVERT(NVARCHAR,[ALTA],103)AS[ALTA] FROM CLIENTES", "1|15/03/2024"},
    // lookups
    {"SELECT top 1000 ID,NOMBRE FROM CLIENTES with(nolock)    WHERE NOMBRE LIKE '%PEREZ%'  ORDER BY NOMBRE", "2|José Pérez"},
    {"SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios WHERE Nombre LIKE '%deposito%'  ",
     "Depósito Norte|Ruta 3|C001D1S1"},
    {"SELECT SUBSTRING(clave,9,5) as Codigo,valor FROM TA_CONFIGURACION WHERE CLAVE LIKE 'HESTADO_%'", "OCUPA|Ocupada"},
    {"SELECT * FROM TA_ESTADOS WHERE LTRIM(CODIGO)='BA'", " BA|Buenos Aires"},
    {"SELECT TOP 2000 ID,NroDocumento,Nombre FROM H_HUESPED", "1|20123456|Pérez Juan;2|30999888|Gómez Ana"},
    {"Select Nombre from H_HUESPED where nrodocumento = '20123456'", "Pérez Juan"},
    // functions
    {"SELECT LEN('ab  '), LEN(''), LEN(NULL), LEN(123)", "2|0|NULL|3"},
    {"SELECT RIGHT('abcde', 2), RIGHT('ab', 5), RIGHT('ab', 0), LEFT('abc', 2)", "de|ab||ab"},
    {"SELECT SUBSTRING('abc', 0, 2), SUBSTRING('abc', -1, 3), SUBSTRING('abc', 2, 10)", "a|a|bc"},
    {"SELECT UPPER('josé ñandú'), LOWER('ÁRBOL')", "JOSÉ ÑANDÚ|árbol"},
    {"SELECT CHARINDEX('PEREZ', 'José Pérez'), CHARINDEX('z', 'abc')", "6|0"},
    {"SELECT STR(12.5, 6, 1), STR(3), STR(123456, 3)", "  12.5|         3|***"},
    {"SELECT CONVERT(VARCHAR(10), '2024-03-05 07:08:09', 103), CONVERT(CHAR(8), '2024-03-05 07:08:09', 112), "
     "CONVERT(VARCHAR(8), '2024-03-05 07:08:09', 108)",
     "05/03/2024|20240305|07:08:09"},
    {"SELECT CONVERT(NVARCHAR(19), '2024-03-05 07:08:09', 120), CONVERT(NVARCHAR, '2024-03-05 07:08:09', 3), "
     "CONVERT(VARCHAR(11), '2024-03-05 07:08:09', 106)",
     "2024-03-05 07:08:09|05/03/24|05 Mar 2024"},
    {"SELECT CONVERT(DATETIME, '05/03/2024', 103), CONVERT(DATETIME, '20240305'), CAST('2024-03-05' AS DATETIME)",
     "2024-03-05 00:00:00|2024-03-05 00:00:00|2024-03-05 00:00:00"},
    {"SELECT CONVERT(INT, '42'), CAST(12.9 AS INT), CONVERT(DECIMAL(10,2), 1.005), CONVERT(CHAR(4), 'ab') + '|'",
     "42|12|1.01|ab  |"},
    {"SELECT DATEADD(day, 1, '2024-02-28 10:00:00'), DATEDIFF(day, '2024-01-01', '2024-03-01'), YEAR('2024-03-05'), "
     "MONTH('2024-03-05'), DAY('2024-03-05')",
     "2024-02-29 10:00:00|60|2024|3|5"},
    {"SELECT 'N' + CONVERT(VARCHAR, 5), '1' + 1, 2 + 3, NULL + 'a'", "N5|2|5|NULL"},
    {"SELECT SYSTEM_USER", "OPERADOR"},
    // a bracketed name is a column, never a text
    {"SELECT [NOEXISTE] FROM CLIENTES", "ERROR: no such column: NOEXISTE [SELECT \"NOEXISTE\" FROM CLIENTES]"},
    // UPDATE and transactions
    {"BEGIN TRANSACTION \r\rUPDATE H_HUESPED SET Nombre = 'Nuevo' Where nrodocumento = '20123456'\rCOMMIT TRANSACTION\r"
     "SELECT Nombre FROM H_HUESPED WHERE ID = 1",
     "Nuevo"},
    {"BEGIN TRANSACTION \r\rINSERT INTO H_HUESPED (NroDocumento,Nombre) VALUES ('1','x')\rROLLBACK TRANSACTION\r"
     "SELECT COUNT(*) FROM H_HUESPED",
     "2"},
    {"UPDATE CLIENTES SET SALDO = SALDO + 1 WHERE ID = 1; SELECT SALDO FROM CLIENTES WHERE ID = 1", "11.5"},
    // a derived table that names its columns: as the alias says, whatever the query calls them
    {"SELECT * FROM (SELECT ACTIVO, COUNT(*) FROM CLIENTES GROUP BY ACTIVO) AS Consulta ([ACTIVO], [Columna2]) "
     "WHERE CONVERT(NVARCHAR,[Columna2]) LIKE '%2%' OR Consulta.Columna2 = 5 ORDER BY 1",
     "0|2;1|5"},
    {"SELECT COUNT(*) FROM (SELECT ACTIVO, COUNT(*) FROM CLIENTES GROUP BY ACTIVO) Conteo (A, N) WHERE N > 1", "2"},
    {"SELECT c.NOMBRE, d.Ultimo FROM CLIENTES c JOIN (SELECT MAX(ID), MIN(ID) FROM CLIENTES) AS d (Ultimo, Primero) "
     "ON c.ID = d.Primero",
     "Ana Gómez|7"},
    {"SELECT NOMBRE FROM (SELECT ID, NOMBRE, ID FROM CLIENTES) AS CLIENTES (I, NOMBRE, J) WHERE J = 3", "MARIANA"},
    {"SELECT x.B FROM (SELECT * FROM (SELECT 1, 2) AS i (A, B)) AS x (A, B)", "2"},
    // identity
    {"INSERT INTO CLIENTES (NOMBRE) VALUES ('Nuevo')\rSELECT @@IDENTITY, ACTIVO FROM CLIENTES WHERE ID = SCOPE_IDENTITY()",
     "8|1"},
};

// One test per element of kFilas, each with its own freshly loaded database.
INSTANTIATE_TEST_SUITE_P(Sentencias, FilasTraducidas, ::testing::ValuesIn(kFilas));

// ---- the collation and LIKE ----------------------------------------------------------------

struct CasoColacion {
  // T-SQL run against the loaded CLIENTES and V_TA_Cajas rows.
  const char* tsql;
  // Expected IDs or names in the same |/; form as kFilas.
  const char* filas;
};

// Same fixture as FilasTraducidas; kept apart so collation failures are grouped under their own
// suite.
class Colacion : public TraductorConBase, public ::testing::WithParamInterface<CasoColacion> {};

TEST_P(Colacion, ComparaSinMayusculasNiAcentos) {
  // GetParam() is read three times. It returns the same element each time, so the message and the
  // comparison refer to one case.
  EXPECT_EQ(base.Ejecutar(QString::fromUtf8(GetParam().tsql)).toStdString(), GetParam().filas) << GetParam().tsql;
}

// Each expectation relies on comparison that ignores case, accents and trailing blanks. 'jose
// perez   ' finds José Pérez, 'nunez' finds Núñez, and 'caja 1 ' finds CAJA 1. LIKE brackets work
// as ranges: '[m-p]%' takes MARIANA, Pedro and Núñez. The ORDER BY NOMBRE case puts 'Ana Gómez'
// before 'ana maría' and 'MARIANA', whatever their case.
const CasoColacion kColaciones[] = {
    {"SELECT ID FROM CLIENTES WHERE NOMBRE = 'JOSÉ PÉREZ'", "2"},
    {"SELECT ID FROM CLIENTES WHERE NOMBRE = 'jose perez   '", "2"},
    {"SELECT ID FROM CLIENTES WHERE NOMBRE = 'nunez'", "6"},
    {"SELECT ID FROM CLIENTES WHERE NOMBRE IN ('mariana', 'PEDRO') ORDER BY ID", "3;4"},
    {"SELECT ID FROM CLIENTES WHERE NOMBRE LIKE '%perez%'", "2"},
    {"SELECT ID FROM CLIENTES WHERE NOMBRE LIKE 'ANA%' ORDER BY ID", "1;5"},
    {"SELECT ID FROM CLIENTES WHERE NOMBRE LIKE '_oe'", "7"},
    {"SELECT ID FROM CLIENTES WHERE NOMBRE LIKE '[m-p]%' ORDER BY ID", "3;4;6"},
    {"SELECT ID FROM CLIENTES WHERE NOMBRE LIKE '[^a-m]%' ORDER BY ID", "4;6;7"},
    {"SELECT ID FROM CLIENTES WHERE NOMBRE NOT LIKE '%a%' ORDER BY ID", "2;4;6;7"},
    {"SELECT NOMBRE FROM CLIENTES WHERE ID IN (1, 3, 5, 6) ORDER BY NOMBRE", "Ana Gómez;ana maría;MARIANA;Núñez"},
    {"SELECT COUNT(DISTINCT NOMBRE) FROM (SELECT 'A' AS NOMBRE FROM CLIENTES) x", "1"},
    {"SELECT IdCajas FROM V_TA_Cajas WHERE Descripcion = 'caja 1 '", "0001"},
};

// Instantiates the collation cases under the prefix Texto.
INSTANTIATE_TEST_SUITE_P(Texto, Colacion, ::testing::ValuesIn(kColaciones));

// Calls the comparison function directly, without SQL. Zero means equal, and negative or positive
// gives the order.
TEST(FuncionesSqlite, ComparacionDirecta) {
  EXPECT_EQ(CompararSinDistinguir(u"JOSÉ", u"josé"), 0);
  EXPECT_EQ(CompararSinDistinguir(u"Pérez", u"perez"), 0);
  EXPECT_EQ(CompararSinDistinguir(u"Muñoz", u"MUNOZ"), 0);
  // A trailing blank does not count: "U " equals "U".
  EXPECT_EQ(CompararSinDistinguir(u"U ", u"U"), 0);
  // A strict prefix sorts first.
  EXPECT_LT(CompararSinDistinguir(u"A", u"AB"), 0);
  // The accent is ignored for order, so á sorts with a and before B.
  EXPECT_LT(CompararSinDistinguir(u"álamo", u"Bote"), 0);
  EXPECT_GT(CompararSinDistinguir(u"zeta", u"Árbol"), 0);
  // Unlike trailing blanks, a trailing \x01 is not ignored, and the expectation is that "A" sorts
  // after "A\x01".
  EXPECT_GT(CompararSinDistinguir(u"A", u"A\x01"), 0);
}

// Exercises the LIKE matcher directly on UTF-16 text, with an optional escape character as third
// argument.
TEST(FuncionesSqlite, LikeDirecto) {
  EXPECT_TRUE(CoincideLike(u"Pérez", u"%PEREZ%"));
  EXPECT_TRUE(CoincideLike(u"abc", u"a_c"));
  // _ matches exactly one character, so a two-character pattern cannot match three characters.
  EXPECT_FALSE(CoincideLike(u"abc", u"a_"));
  EXPECT_TRUE(CoincideLike(u"b1", u"[abc][0-9]"));
  EXPECT_FALSE(CoincideLike(u"d1", u"[abc][0-9]"));
  // With ! as the escape, !% stands for a literal percent sign, so "500" does not match the same
  // pattern.
  EXPECT_TRUE(CoincideLike(u"50%", u"50!%", u'!'));
  EXPECT_FALSE(CoincideLike(u"500", u"50!%", u'!'));
  // A ] right after [ is taken as a member of the set, not as its end.
  EXPECT_TRUE(CoincideLike(u"a]b", u"a[]]b"));
  // An unclosed [ is matched as an ordinary character.
  EXPECT_TRUE(CoincideLike(u"[x", u"[x"));
  // % matches the empty string.
  EXPECT_TRUE(CoincideLike(u"", u"%"));
}

// ---- batches ------------------------------------------------------------------------------

struct CasoLote {
  // A T-SQL batch that may hold several statements separated by line breaks, ;, GO or simply by
  // the next keyword.
  const char* lote;
  const char* resultado;  // each statement as class:text, joined by " ## "
};

// Flattens a translation result into one string so a whole batch's split and classes can be
// compared in a single EXPECT_EQ.
QString Describir(const ResultadoTraduccion& r) {
  QStringList partes;
  for (const SentenciaSqlite& s : r.sentencias) {
    // An IF's condition and branches: "Si" before the evaluation, 1: and
    // 2: before what runs when it holds and when it does not.
    if (!s.condicion.isEmpty()) partes << QStringLiteral("Si");
    QString rama;
    // Each entry in guardas adds one prefix, in order: positive gives 1:, and zero or negative
    // gives 2:.
    for (int g : s.guardas) rama += g > 0 ? QStringLiteral("1:") : QStringLiteral("2:");
    // Only the Sql, SinEfecto and QuitarRestriccion entries show their branch prefix. For the
    // other classes any guardas are left out of the description.
    switch (s.clase) {
      case Clase::Sql: partes << rama + QStringLiteral("Sql:") + s.sql; break;
      // These classes carry their data as a list of arguments, shown comma-joined, for example
      // CrearBase with the database name.
      case Clase::CrearBase: partes << QStringLiteral("CrearBase:") + s.argumentos.join(u','); break;
      case Clase::UsarBase: partes << QStringLiteral("UsarBase:") + s.argumentos.join(u','); break;
      case Clase::AgregarLogin: partes << QStringLiteral("AgregarLogin:") + s.argumentos.join(u','); break;
      case Clase::SinEfecto: partes << rama + QStringLiteral("SinEfecto"); break;
      case Clase::CambiarColumna: partes << QStringLiteral("CambiarColumna:") + s.argumentos.join(u','); break;
      case Clase::QuitarRestriccion: partes << rama + QStringLiteral("QuitarRestriccion:") + s.argumentos.join(u','); break;
      case Clase::AgregarPredeterminado: partes << QStringLiteral("AgregarPredeterminado:") + s.argumentos.join(u','); break;
      // SeleccionarEn shows both its argument list and the SQL text it carries.
      case Clase::SeleccionarEn: partes << QStringLiteral("SeleccionarEn:") + s.argumentos.join(u',') + u':' + s.sql; break;
      case Clase::AbortarAlFallar: partes << QStringLiteral("AbortarAlFallar:") + s.argumentos.join(u','); break;
    }
  }
  // An error is shown only by its number, after the statements translated before it. Its message
  // text is checked separately by ElErrorConservaLasSentenciasAnteriores.
  if (!r.error.isEmpty()) partes << QStringLiteral("Error %1").arg(r.errorNativo);
  // An empty batch, or one with only a comment, has no statements and no error, so the result is
  // "".
  return partes.join(QStringLiteral(" ## "));
}

// Batch tests that need no database, because they inspect only the split and classification.
class Lotes : public ::testing::TestWithParam<CasoLote> {};

TEST_P(Lotes, SeDividenYClasifican) {
  // On failure the original batch is printed after the mismatch.
  EXPECT_EQ(Describir(TraducirLote(QString::fromUtf8(GetParam().lote))).toStdString(), GetParam().resultado)
      << GetParam().lote;
}

const CasoLote kLotes[] = {
    {"BEGIN TRANSACTION \r\rINSERT INTO T (A,B) VALUES ('1','2')\rUPDATE T SET A = '3' WHERE B = '2'\r",
     "Sql:BEGIN ## Sql:INSERT INTO T (A,B) VALUES ('1','2') ## Sql:UPDATE T SET A = '3' WHERE B = '2'"},
    {"COMMIT TRANSACTION", "Sql:COMMIT"},
    {"TRUNCATE TABLE dbo.T",
     "Sql:DELETE FROM T ## Si ## SinEfecto ## 1:Sql:UPDATE main.sqlite_sequence SET seq = COALESCE((SELECT "
     "CAST(substr(sql, instr(sql, '/* semilla ') + 11) AS INTEGER) - 1 FROM main.sqlite_schema WHERE type = 'table' AND "
     "name = 'T' COLLATE NOCASE AND instr(sql, '/* semilla ') > 0), 0) WHERE name = 'T' COLLATE NOCASE"},
    {"DBCC CHECKIDENT ('T')", "SinEfecto"},
    {"ROLLBACK TRANSACTION", "Sql:ROLLBACK"},
    {"SELECT 1; SELECT 2", "Sql:SELECT 1 ## Sql:SELECT 2"},
    {"SELECT 1\r\nGO\r\nSELECT 2\nGO\n", "Sql:SELECT 1 ## Sql:SELECT 2"},
    {"SELECT A FROM T\r\nUNION\r\nSELECT B FROM U", "Sql:SELECT A FROM T UNION SELECT B FROM U"},
    {"INSERT INTO T (A)\rSELECT A FROM U\rSELECT 1", "Sql:INSERT INTO T (A) SELECT A FROM U ## Sql:SELECT 1"},
    {"UPDATE T\rSET A = 1\rWHERE B = 2", "Sql:UPDATE T SET A = 1 WHERE B = 2"},
    {"CREATE VIEW V AS\r\nSELECT A FROM T", "Sql:CREATE VIEW V AS SELECT A FROM T"},
    {"SET NOCOUNT ON\rSELECT 1", "SinEfecto ## Sql:SELECT 1"},
    {"Create Database DB_TXVMUFOZPOZZ COLLATE Latin1_General_CI_AI \r\r\nGO\r\r\nUSE DB_TXVMUFOZPOZZ\r\r\n"
     "EXEC  sp_addlogin N'DB_TXVMUFOZPOZZ', 'DB_TXVMUFOZPOZZ', 'DB_TXVMUFOZPOZZ'\r\n"
     "EXEC sp_addsrvrolemember N'DB_TXVMUFOZPOZZ', sysadmin\r\n"
     "EXEC sp_addsrvrolemember N'DB_TXVMUFOZPOZZ',  setupadmin\r\n"
     "EXEC sp_grantdbaccess @loginame = 'DB_TXVMUFOZPOZZ' , @name_in_db ='DB_TXVMUFOZPOZZ'\r\n"
     "EXEC sp_addrolemember N'db_owner', N'DB_TXVMUFOZPOZZ'\r\n",
     "CrearBase:DB_TXVMUFOZPOZZ ## UsarBase:DB_TXVMUFOZPOZZ ## "
     "AgregarLogin:DB_TXVMUFOZPOZZ,DB_TXVMUFOZPOZZ,DB_TXVMUFOZPOZZ ## SinEfecto ## SinEfecto ## SinEfecto ## SinEfecto"},
    {"EXEC  sp_addlogin N'L', 'P', 'D','Spanish'", "AgregarLogin:L,P,D,Spanish"},
    {"EXECUTE sp_addlogin 'L', 'P'", "AgregarLogin:L,P"},
    {" EXEC sp_addsrvrolemember N'L', sysadmin EXEC sp_addsrvrolemember N'L', securityadmin",
     "SinEfecto ## SinEfecto"},
    {"GRANT SELECT, INSERT ON T TO U\rSELECT 1", "SinEfecto ## Sql:SELECT 1"},
    {"EXEC sp_MiProcedimiento 1", "Error 2812"},
    {"SELECT 1\rEXEC sp_MiProcedimiento 1", "Sql:SELECT 1 ## Error 2812"},
    {"SELECT * FROM T WHERE A = 'sin cerrar", "Error 105"},
    {"SELECT (1", "Error 102"},
    {"DECLARE @x INT", "Error 40517"},
    {"SELECT * FROM T WHERE A = @x", "Error 137"},
    {"SELECT TOP 10 PERCENT A FROM T",
     "Sql:SELECT A FROM T LIMIT (SELECT TSQL_ENTERO(c, 'INTEGER') + (c > TSQL_ENTERO(c, 'INTEGER')) FROM (SELECT "
     "TSQL_DECOP(TSQL_DECOP(TSQL_DECOP(COUNT(*), '*', 1.0, 13, 1, 'numeric'), '*', 10, 16, 1, 'numeric'), '/', 100, "
     "21, 6, 'numeric') AS c FROM (SELECT A FROM T)))"},
    {"SELECT TOP 5 WITH TIES A FROM T ORDER BY A", "Error 40517"},
    {"ALTER TABLE [dbo].[T] ADD [B] [nvarchar](10) NULL, C INT",
     "Sql:ALTER TABLE \"T\" ADD COLUMN \"B\" NVARCHAR(10) COLLATE TAMBLOR_CI_AI NULL CONSTRAINT \"String or binary data "
     "would be truncated in table 'T', column 'B'.\" CHECK (length(\"B\") <= 10) ## Sql:ALTER TABLE \"T\" ADD COLUMN C INT"},
    {"ALTER TABLE T WITH NOCHECK ADD CONSTRAINT CK_T CHECK (A > 0 AND B LIKE 'x%')",
     "Si ## SinEfecto ## 1:Sql:SELECT TSQL_ERROR(547, 'La instrucción ALTER TABLE está en conflicto con la restricción "
     "CHECK \"CK_T\". El conflicto apareció en la tabla \"T\".') ## 2:Sql:CREATE TRIGGER \"CK_T\" BEFORE INSERT ON "
     "\"T\" FOR EACH ROW WHEN NOT (NEW.A > 0 AND NEW.B LIKE 'x%') BEGIN SELECT RAISE(ABORT, 'La instrucción INSERT está "
     "en conflicto con la restricción CHECK \"CK_T\". El conflicto apareció en la tabla \"T\".'); END ## "
     "2:Sql:CREATE TRIGGER \"CK_T$u\" BEFORE UPDATE ON \"T\" FOR EACH ROW WHEN NOT (NEW.A > 0 AND NEW.B LIKE 'x%') "
     "BEGIN SELECT RAISE(ABORT, 'La instrucción UPDATE está en conflicto con la restricción CHECK \"CK_T\". El "
     "conflicto apareció en la tabla \"T\".'); END"},
    {"ALTER TABLE T ADD CONSTRAINT DF_T_A DEFAULT (0) FOR A", "AgregarPredeterminado:T,DF_T_A,A,((0))"},
    {"ALTER TABLE T ADD DEFAULT GETDATE() FOR F",
     "AgregarPredeterminado:T,DF_T_F,F,(TSQL_FECHA(STRFTIME('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), NULL, 'DATETIME'))"},
    {"ALTER VIEW V AS SELECT 1 AS A", "Sql:DROP VIEW IF EXISTS V ## Sql:CREATE VIEW V /* tipos: INT */ AS SELECT 1 AS A"},
    // A unique key or index holds one NULL: a partial index beside it keeps that.
    {"ALTER TABLE T ADD CONSTRAINT UQ_T UNIQUE (A, B)",
     "Sql:CREATE UNIQUE INDEX UQ_T ON T /* clave */(A, B) ## Si ## SinEfecto ## 1:Sql:CREATE UNIQUE INDEX \"UQ_T#nulos\" ON \"T\" /* clave */ "
     "(\"A\" IS NULL, ifnull(\"A\", 0) COLLATE TAMBLOR_CI_AI, \"B\" IS NULL, ifnull(\"B\", 0) COLLATE TAMBLOR_CI_AI) "
     "WHERE \"A\" IS NULL OR \"B\" IS NULL"},
    {"CREATE UNIQUE NONCLUSTERED INDEX [IX_T] ON [dbo].[T] ([A] ASC) INCLUDE (B) WITH (FILLFACTOR = 90) ON [PRIMARY]",
     "Sql:CREATE UNIQUE INDEX \"IX_T\" ON \"T\" (\"A\" ASC) ## Si ## SinEfecto ## 1:Sql:CREATE UNIQUE INDEX \"IX_T#nulos\" ON \"T\" "
     "(\"A\" IS NULL) WHERE \"A\" IS NULL"},
    {"CREATE UNIQUE INDEX IX_T ON T (A, B) WHERE A > 0",
     "Sql:CREATE UNIQUE INDEX IX_T ON T (A, B) WHERE A > 0 ## Si ## SinEfecto ## 1:Sql:CREATE UNIQUE INDEX \"IX_T#nulos\" ON \"T\" "
     "(\"A\" IS NULL, ifnull(\"A\", 0) COLLATE TAMBLOR_CI_AI, \"B\" IS NULL, ifnull(\"B\", 0) COLLATE TAMBLOR_CI_AI) "
     "WHERE (\"A\" IS NULL OR \"B\" IS NULL) AND (A > 0)"},
    {"DROP INDEX T.IX_T", "Sql:DROP INDEX IX_T ## Sql:DROP INDEX IF EXISTS \"IX_T#nulos\""},
    {"EXEC ('SELECT 1')", "Sql:SELECT 1"},
    {"ALTER TABLE T DROP COLUMN F",
     "Sql:DROP TRIGGER IF EXISTS \"T_F_fecha_alta\" ## Sql:DROP TRIGGER IF EXISTS \"T_F_fecha_cambio\" ## "
     "Sql:ALTER TABLE T DROP COLUMN F"},
    {"ALTER TABLE T DROP CONSTRAINT UQ_T\r\nDROP TABLE U",
     "Si ## SinEfecto ## 1:QuitarRestriccion:T,UQ_T ## 2:Sql:DROP TRIGGER IF EXISTS \"UQ_T\" ## "
     "2:Sql:DROP TRIGGER IF EXISTS \"UQ_T$u\" ## 2:Sql:DROP TRIGGER IF EXISTS \"UQ_T$b\" ## 2:Sql:DROP TRIGGER IF EXISTS "
     "\"UQ_T$m\" ## 2:Sql:DROP INDEX IF EXISTS \"UQ_T\" ## 2:Sql:DROP INDEX IF EXISTS \"UQ_T#nulos\" ## Sql:DROP TABLE U"},
    {"CREATE TABLE T (A INT) ON [PRIMARY]\r\nCREATE INDEX IX ON T (A)\r\nDROP TABLE T",
     "Sql:CREATE TABLE T (A INT) ## Sql:CREATE INDEX IX ON T (A) ## Sql:DROP TABLE T"},
    {"CREATE PROCEDURE P AS SELECT 1\r\nSELECT 2\r\nGO\r\nSELECT 3", "Error 40517"},
    {"ALTER TABLE T ADD CONSTRAINT FK FOREIGN KEY (A) REFERENCES U (A) ON UPDATE SET DEFAULT", "Error 40517"},
    {"ALTER TABLE T ADD CONSTRAINT FK FOREIGN KEY (A) REFERENCES U", "Error 40517"},
    {"ALTER TABLE T ADD B INT, CONSTRAINT CK CHECK (B > 0)", "Error 40517"},
    {"", ""},
    {"-- solo un comentario", ""},
};

// Instantiates the batch cases under the prefix Division.
INSTANTIATE_TEST_SUITE_P(Division, Lotes, ::testing::ValuesIn(kLotes));

// Each statement keeps its source text exactly as written, line break and hint included, apart
// from the separator that ended it, while sql holds the translation.
TEST(TraductorTSql, ConservaElTextoOriginalDeCadaSentencia) {
  const ResultadoTraduccion r = TraducirLote(QStringLiteral("SELECT [A]\r\n FROM T with(nolock)\rDELETE T"));
  ASSERT_EQ(r.sentencias.size(), 2u);
  // The \r\n inside the first statement survives. Only the lone \r before DELETE separated the two
  // statements.
  EXPECT_EQ(r.sentencias[0].original, QStringLiteral("SELECT [A]\r\n FROM T with(nolock)"));
  EXPECT_EQ(r.sentencias[1].original, QStringLiteral("DELETE T"));
  // DELETE without FROM is completed in the translation but not in original.
  EXPECT_EQ(r.sentencias[1].sql, QStringLiteral("DELETE FROM T"));
}

// A failing statement stops the batch, but the statements before it stay in the result.
TEST(TraductorTSql, ElErrorConservaLasSentenciasAnteriores) {
  const ResultadoTraduccion r = TraducirLote(QStringLiteral("SELECT 1\rSELECT 2\rEXEC sp_Nada"));
  // Two entries: the two SELECTs that came before the unknown procedure.
  EXPECT_EQ(r.sentencias.size(), 2u);
  EXPECT_EQ(r.errorNativo, 2812);
  // The error message names the procedure that was refused.
  EXPECT_TRUE(r.error.contains(QStringLiteral("sp_Nada"))) << r.error.toStdString();
}

// Translating the same text twice must give identical SQL, so no state kept between calls may
// change the output.
TEST(TraductorTSql, LaMismaSentenciaDaElMismoResultado) {
  const QString sql = QStringLiteral("SELECT TOP 5 A FROM T");
  const ResultadoTraduccion a = TraducirLote(sql);
  const ResultadoTraduccion b = TraducirLote(sql);
  ASSERT_EQ(a.sentencias.size(), 1u);
  ASSERT_EQ(b.sentencias.size(), 1u);
  EXPECT_EQ(a.sentencias[0].sql, b.sentencias[0].sql);
}

// Runs against the loaded data, where H_HUESPED already holds NroDocumento '20123456'.
TEST_F(TraductorConBase, LaClaveAutonumericaSigueSiendoUnica) {
  // H_HUESPED keys on NroDocumento; its IDENTITY numbers the rows.
  EXPECT_TRUE(base.Ejecutar(QStringLiteral("INSERT INTO H_HUESPED (NroDocumento, Nombre) VALUES ('20123456', 'Otro')"))
                  .startsWith(QStringLiteral("ERROR: UNIQUE")));
  // After the refused duplicate, the next insert takes ID 3 following the two loaded rows. The
  // failed insert leaves no gap in the numbering.
  EXPECT_EQ(base.Ejecutar(QStringLiteral("INSERT INTO H_HUESPED (NroDocumento, Nombre) VALUES ('4', 'Otro')\r"
                                         "SELECT MAX(ID) FROM H_HUESPED")),
            QStringLiteral("3"));
}

TEST_F(TraductorConBase, LaFechaDelServidorTieneLaFormaGuardada) {
  // getDate() is run through the engine, so the value has the stored DATETIME text form, not the
  // raw clock string.
  const QString f = base.Ejecutar(QStringLiteral("select getDate() as fecha"));
  // A DATETIME: milliseconds, when it has some, in the server's 1/300 s.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d\\d[037])?$")).match(f).hasMatch())
      << f.toStdString();
}

// Conversions the server would refuse must return an error from Ejecutar rather than a quietly
// wrong value.
TEST_F(TraductorConBase, UnaConversionImposibleFallaEnVezDeMentir) {
  // A non-numeric text converted to INT.
  EXPECT_TRUE(base.Ejecutar(QStringLiteral("SELECT CONVERT(INT, 'abc')")).startsWith(QStringLiteral("ERROR:")));
  // 31 February does not exist, so style-103 parsing must fail rather than roll over into March.
  EXPECT_TRUE(base.Ejecutar(QStringLiteral("SELECT CONVERT(DATETIME, '31/02/2024', 103)")).startsWith(QStringLiteral("ERROR:")));
}

}  // namespace
}  // namespace tamblor

namespace tamblor {
namespace {

// The schema scripts of the embedded database are SQL Server scripts: every
// statement must translate and run.
TEST(TraductorTSql, LosEsquemasDelProyectoSeTraducenYCorren) {
  // Both scripts are read from the directory given at build time by TAMBLOR_DB_DIR. Each one gets
  // its own fresh database.
  for (const char* nombre : {"esquema.sql", "completovre.sql"}) {
    QFile f(QStringLiteral(TAMBLOR_DB_DIR "/") + QLatin1StringView(nombre));
    // GTEST_SKIP ends the whole test, so a missing first script also leaves the second one
    // unchecked.
    if (!f.exists()) GTEST_SKIP() << nombre << " no está en db/";
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nombre;
    BaseSqlite base;
    // The entire script runs as one batch, and the output must be empty: no error and no stray
    // result rows.
    EXPECT_EQ(base.Ejecutar(QString::fromUtf8(f.readAll())).toStdString(), "") << nombre;
  }
}

}  // namespace
}  // namespace tamblor
