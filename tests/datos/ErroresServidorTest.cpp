// The embedded engine answers as a Spanish-language server: the native
// numbers callers test, the server's words, declared lengths enforced and
// column names as the statement spells them.
#include "datos/AccesoDatos.h"
#include "datos/MensajesServidor.h"
#include "datos/NombresComoEscritos.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "comun/BaseVacia.h"

using namespace tamblor;

namespace {

// Fixture for the server-error tests. It starts from the base fixture's set-up and adds two small
// tables with one row each, and every test below starts from them. Their declared lengths, keys
// and NOT NULL columns are what the failing cases run into.
class ErroresServidor : public pruebas::BaseVacia {
 protected:
  void SetUp() override {
    pruebas::BaseVacia::SetUp();
    // P is made before H because H.Provincia references P (Codigo); the reverse order would have
    // nothing to point at.
    Ejecutar("CREATE TABLE P (Codigo VARCHAR(4) NOT NULL PRIMARY KEY)");
    // The limits here drive the cases. Nombre holds 10 characters, Letra holds 1 and Email holds
    // 20 and refuses NULL. Nota is MAX, so it has no length limit.
    Ejecutar("CREATE TABLE H (ID INT NOT NULL PRIMARY KEY, Nombre NVARCHAR(10) NULL, Letra CHAR(1) NULL, "
             "Provincia VARCHAR(4) NULL REFERENCES P (Codigo), Nota NVARCHAR(MAX) NULL, Email NVARCHAR(20) NOT NULL)");
    // The code '1' lets a Provincia of '1' pass the foreign key later, while '9' has no match and
    // fails with 547.
    Ejecutar("INSERT INTO P (Codigo) VALUES ('1')");
    // This row makes a second ID 1 a duplicate key (2627). Its Nombre 'Ana' is what Contar checks
    // is still there after refused updates.
    Ejecutar("INSERT INTO H (ID, Nombre, Email) VALUES (1, 'Ana', 'a@b')");
  }

  // Counts the rows of H that match a WHERE fragment, which is pasted into the text rather than
  // bound. It reads the single COUNT(*) field as an integer and does not look at the connection's
  // errors.
  long long Contar(const char* donde) {
    Recordset rs;
    a_.AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM H WHERE ") + QString::fromUtf8(donde), rs);
    return rs.Fields(0).Value().AEntero();
  }
};

// Each case must match the native number and the whole Spanish message exactly, not just contain
// it.
TEST_F(ErroresServidor, NumerosYPalabrasDelServidor) {
  struct Caso {
    const char* sql;
    long nativo;
    const char* mensaje;
  };
  // The 2627 case reuses ID 1 from SetUp. The 515 case leaves out the NOT NULL Email. 'Nombre de
  // once' has 14 characters against Nombre's 10, which gives 8152.
  const Caso casos[] = {
      {"SELECT * FROM Control_Acceso", 208, "El nombre de objeto 'Control_Acceso' no es válido."},
      {"SELECT Apellido FROM H", 207, "El nombre de columna 'Apellido' no es válido."},
      {"INSERT INTO H (ID, Email) VALUES (1, 'x')", 2627,
       "Infracción de la restricción PRIMARY KEY: no se puede insertar una clave duplicada en 'H.ID'."},
      {"INSERT INTO H (ID, Email, Provincia) VALUES (2, 'x', '9')", 547,
       "La instrucción entró en conflicto con una restricción FOREIGN KEY."},
      {"INSERT INTO H (ID) VALUES (3)", 515,
       "No se puede insertar el valor NULL en la columna 'Email', tabla 'H'; la columna no admite valores NULL."},
      {"SELEC * FROM H", 102, "Sintaxis incorrecta cerca de 'SELEC'."},
      {"INSERT INTO H (ID, Nombre, Email) VALUES (4, 'Nombre de once', 'x')", 8152,
       "Los datos de cadena o binarios se truncarían en la tabla 'H', columna 'Nombre'."},
  };
  for (const Caso& c : casos) {
    const ErrorADO e = Falla(QString::fromUtf8(c.sql));
    // Streaming the statement into the assertion names the case that failed, since all cases share
    // one loop.
    EXPECT_EQ(e.NativeError, c.nativo) << c.sql;
    EXPECT_EQ(e.Description, QString::fromUtf8(c.mensaje)) << c.sql;
  }
}

// Where the server stops, the engine stops with the server's number,
// SQLSTATE and words; a batch that makes its own table first fails the same.
TEST_F(ErroresServidor, DondeElServidorSeDetiene) {
  // The SQLSTATE must match exactly, while the words only need to appear inside the message.
  struct Caso {
    const char* sql;
    long nativo;
    const char* estado;
    const char* palabras;  // what the message says
  };
  // Tables made by a batch persist only when the batch fails while it runs. S1's two rows stay
  // after the first case's 512, which is why the next cases can query S1. G1 and D1 batches are
  // refused at compile time (8120, 145), leave no table, and so can each be created again. In the
  // 530 case, i < 102 needs 101 recursive steps (values 2 to 102) against the limit of 100. With
  // MAXRECURSION 1, S7's chain 1→2→3 needs two steps.
  const Caso casos[] = {
      {"CREATE TABLE S1 (id INT, imp INT); INSERT INTO S1 VALUES (1, 5); INSERT INTO S1 VALUES (2, 7); "
       "SELECT (SELECT id FROM S1)",
       512, "21000", "La subconsulta ha devuelto más de un valor"},
      {"SELECT ID FROM H WHERE ID = (SELECT id FROM S1 WHERE imp > 0)", 512, "21000", "más de un valor"},
      {"SELECT id, (SELECT imp FROM S1 x WHERE x.id <= S1.id) FROM S1", 512, "21000", "más de un valor"},
      {"UPDATE H SET Nombre = (SELECT CAST(id AS VARCHAR) FROM S1)", 512, "21000", "más de un valor"},
      // grouped or DISTINCT, several groups are several values
      {"SELECT (SELECT SUM(imp) FROM S1 GROUP BY id)", 512, "21000", "más de un valor"},
      {"SELECT (SELECT DISTINCT imp FROM S1)", 512, "21000", "más de un valor"},
      {"SELECT ID FROM H WHERE ID = (SELECT x.id FROM S1 x GROUP BY x.id HAVING COUNT(*) > 0)", 512, "21000",
       "más de un valor"},
      {"CREATE TABLE S8 (c VARCHAR(5)); INSERT INTO S8 VALUES ('a'); INSERT INTO S8 VALUES ('b'); "
       "SELECT (SELECT DISTINCT UPPER(c) AS u FROM S8)",
       512, "21000", "más de un valor"},
      {"SELECT Nombre, COUNT(*) FROM H", 8120, "42000",
       "La columna 'H.Nombre' de la lista de selección no es válida, porque no está contenida en una función de "
       "agregado ni en la cláusula GROUP BY."},
      {"CREATE TABLE S2 (cli VARCHAR(5), imp INT); SELECT cli, SUM(imp) FROM S2", 8120, "42000", "'S2.cli'"},
      {"SELECT DISTINCT Nombre FROM H ORDER BY ID", 145, "42000",
       "Los elementos de ORDER BY deben aparecer en la lista de selección si se especifica SELECT DISTINCT."},
      {"CREATE TABLE S3 (a INT, b INT); SELECT DISTINCT a FROM S3 ORDER BY S3.b DESC", 145, "42000", "SELECT DISTINCT"},
      // a column the GROUP BY does not name, as written or through its table's alias
      {"CREATE TABLE G1 (cli VARCHAR(5), imp INT, fec INT); SELECT cli, imp, SUM(imp) FROM G1 GROUP BY cli", 8120,
       "42000",
       "La columna 'G1.imp' de la lista de selección no es válida, porque no está contenida en una función de "
       "agregado ni en la cláusula GROUP BY."},
      {"CREATE TABLE G1 (cli VARCHAR(5), imp INT, fec INT); "
       "SELECT g.cli, g.fec FROM G1 g GROUP BY g.cli",
       8120, "42000", "'g.fec'"},
      {"CREATE TABLE G1 (cli VARCHAR(5), imp INT, fec INT); "
       "SELECT CLI, Fec + 1 AS f FROM G1 GROUP BY cli",
       8120, "42000", "'G1.Fec'"},
      {"CREATE TABLE G1 (cli VARCHAR(5), imp INT, fec INT); "
       "SELECT CASE WHEN SUM(imp) > 0 THEN fec END FROM dbo.G1 GROUP BY cli, imp", 8120, "42000", "'G1.fec'"},
      {"CREATE TABLE G1 (cli VARCHAR(5), imp INT, fec INT); CREATE TABLE G2 (id INT, cli VARCHAR(5)); "
       "SELECT a.cli, b.id FROM G1 a JOIN G2 b ON a.cli = b.cli "
       "GROUP BY a.cli",
       8120, "42000", "'b.id'"},
      {"CREATE TABLE G1 (cli VARCHAR(5), imp INT, fec INT); CREATE TABLE G2 (id INT, cli VARCHAR(5)); "
       "SELECT b.cli, COUNT(*) FROM G1 a JOIN G2 b ON a.cli = b.cli GROUP BY a.cli", 8120, "42000", "'b.cli'"},
      {"CREATE TABLE G1 (cli VARCHAR(5), imp INT, fec INT); CREATE TABLE G2 (id INT, cli VARCHAR(5)); "
       "SELECT id FROM G2 WHERE id IN (SELECT x.imp FROM G1 x GROUP BY x.cli)", 8120, "42000", "'x.imp'"},
      {"CREATE TABLE G1 (cli VARCHAR(5), imp INT, fec INT); "
       "SELECT COUNT(*) FROM (SELECT cli, fec FROM G1 GROUP BY cli) d",
       8120, "42000", "'G1.fec'"},
      {"CREATE TABLE G1 (cli VARCHAR(5), imp INT, fec INT); "
       "SELECT cli FROM G1 GROUP BY cli HAVING imp > 1",
       8121, "42000",
       "La columna 'G1.imp' de la cláusula HAVING no es válida, porque no está contenida en una función de agregado "
       "ni en la cláusula GROUP BY."},
      {"CREATE TABLE G1 (cli VARCHAR(5), imp INT, fec INT); "
       "SELECT cli, COUNT(*) AS n FROM G1 GROUP BY cli ORDER BY n, fec DESC", 8127, "42000",
       "La columna \"G1.fec\" de la cláusula ORDER BY no es válida, porque no está contenida en una función de "
       "agregado ni en la cláusula GROUP BY."},
      // SELECT DISTINCT ordered by an expression its list does not have
      {"CREATE TABLE D1 (a INT, b INT); SELECT DISTINCT a FROM D1 ORDER BY a + b", 145, "42000", "SELECT DISTINCT"},
      {"CREATE TABLE D1 (a INT, b INT); "
       "SELECT DISTINCT a, b FROM D1 ORDER BY ABS(b) DESC",
       145, "42000", "SELECT DISTINCT"},
      {"CREATE TABLE D1 (a INT, b INT); "
       "SELECT DISTINCT a + 1 AS x FROM D1 ORDER BY a + 2",
       145, "42000", "SELECT DISTINCT"},
      {"WITH n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 102) SELECT COUNT(*) FROM n", 530, "42000",
       "La instrucción terminó. La recursividad máxima 100 se ha agotado antes de terminar la instrucción."},
      {"CREATE TABLE S7 (id INT, jefe INT); INSERT INTO S7 VALUES (1, NULL); INSERT INTO S7 VALUES (2, 1); "
       "INSERT INTO S7 VALUES (3, 2); WITH c (id, nivel) AS (SELECT id, 0 FROM S7 WHERE jefe IS NULL UNION ALL "
       "SELECT s.id, c.nivel + 1 FROM S7 s JOIN c ON s.jefe = c.id) SELECT MAX(nivel) FROM c OPTION (MAXRECURSION 1)",
       530, "42000", "La recursividad máxima 1 se ha agotado"},
      {"SELECT CAST(300 AS TINYINT)", 220, "22003",
       "Error de desbordamiento aritmético para el tipo de datos tinyint, valor = 300."},
      {"SELECT CAST(-40000 AS SMALLINT)", 220, "22003", "smallint, valor = -40000"},
      {"SELECT CAST(300.5 AS TINYINT)", 8115, "22003", "al tipo de datos tinyint"},
      {"SELECT CAST('01/13/2024' AS DATETIME)", 242, "22008",
       "La conversión del tipo de datos varchar en datetime produjo un valor fuera de intervalo."},
      {"SELECT CAST('x' AS DATETIME)", 241, "22007", "fecha y/u hora"},
      {"SELECT 'abc' + 1", 245, "22018", "Error de conversión al convertir el valor varchar 'abc' al tipo de datos int."},
      {"CREATE TABLE S4 (t VARCHAR(5)); INSERT INTO S4 VALUES ('abc'); SELECT t + 1 FROM S4", 245, "22018", "'abc'"},
      {"SELECT CAST('' AS DECIMAL(10,2))", 8114, "22018", "Error al convertir el tipo de datos varchar a numeric."},
      {"SELECT CAST('1,5' AS DECIMAL(10,2))", 8114, "22018", "varchar a numeric"},
      {"SELECT DATEFROMPARTS(2024, 2, 30)", 289, "22008",
       "No se puede construir el tipo de datos date; algunos de los argumentos tienen valores no válidos."},
      {"CREATE TABLE S5 (a INT PRIMARY KEY); INSERT INTO S5 VALUES (1); INSERT INTO S5 VALUES (1)", 2627, "23000",
       "Infracción de la restricción PRIMARY KEY: no se puede insertar una clave duplicada en 'S5.a'."},
      {"CREATE TABLE S6 (a INT, b INT UNIQUE); INSERT INTO S6 VALUES (1, 1); INSERT INTO S6 VALUES (2, 1)", 2627,
       "23000", "Infracción de la restricción UNIQUE KEY: no se puede insertar una clave duplicada en 'S6.b'."},
      // a unique index is no constraint: 2601, also when the collation makes the duplicate
      {"CREATE TABLE U7 (a INT, b VARCHAR(5)); CREATE UNIQUE INDEX UX_U7 ON U7 (b); INSERT INTO U7 VALUES (1, 'x'); "
       "INSERT INTO U7 VALUES (2, 'X ')",
       2601, "23000", "No se puede insertar una fila de clave duplicada en el objeto 'U7' con índice único 'UX_U7'."},
      {"CREATE TABLE U8 (a INT, b INT, c INT); CREATE UNIQUE NONCLUSTERED INDEX UX_U8 ON dbo.U8 (b, a); "
       "INSERT INTO U8 VALUES (1, 1, 1), (2, 1, 2); UPDATE U8 SET a = 1 WHERE c = 2",
       2601, "23000", "con índice único 'UX_U8'."},
      {"CREATE TABLE U9 (a INT, b INT); ALTER TABLE U9 ADD CONSTRAINT UQ_U9 UNIQUE (b); INSERT INTO U9 VALUES (1, 1); "
       "INSERT INTO U9 VALUES (2, 1)",
       2627, "23000", "UNIQUE KEY"},
  };
  // The cases run in order on one connection, so a case whose table fails to persist shows up as
  // 208 in a later case, not in its own.
  for (const Caso& c : casos) {
    const ErrorADO e = Falla(QString::fromUtf8(c.sql));
    // The actual description is printed too, so a wrong number shows which error came instead.
    EXPECT_EQ(e.NativeError, c.nativo) << c.sql << ": " << e.Description.toStdString();
    // SQLSTATE values are five ASCII characters, so a Latin-1 conversion is enough.
    EXPECT_EQ(e.SQLState, QString::fromLatin1(c.estado)) << c.sql;
    // Containment lets a case check only the part that matters, such as the quoted column 'g.fec'
    // or 'G1.Fec' spelled as the statement wrote it.
    EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.palabras))) << c.sql << ": " << e.Description.toStdString();
  }
  // A batch refused when it compiles made nothing.
  EXPECT_EQ(Falla("SELECT COUNT(*) FROM S2").NativeError, 208);
  // S3's batch was refused by 145 before running, so its CREATE TABLE left nothing.
  EXPECT_EQ(Falla("SELECT COUNT(*) FROM S3").NativeError, 208);
  // G1 was created in nine batches, all refused at compile time, so none of them left the table.
  EXPECT_EQ(Falla("SELECT COUNT(*) FROM G1").NativeError, 208);
  // D1 likewise comes only from batches refused with 145.
  EXPECT_EQ(Falla("SELECT COUNT(*) FROM D1").NativeError, 208);
}

// What stays within the rules keeps the server's answer.
TEST_F(ErroresServidor, LoQueElServidorResponde) {
  // The rows are (1, 5, 'a'), (2, 7, 'b') and (3, 7, 'b'). The worked values follow from them:
  // SUM(imp) is 19, group 'b' sums to 14, and two rows have imp > 5.
  Ejecutar("CREATE TABLE R1 (id INT, imp INT, cli VARCHAR(5)); INSERT INTO R1 VALUES (1, 5, 'a'); "
           "INSERT INTO R1 VALUES (2, 7, 'b'); INSERT INTO R1 VALUES (3, 7, 'b')");
  struct Caso {
    const char* sql;
    // Each value is compared as text, so numbers, dates and strings share one column of
    // expectations.
    const char* valor;  // the first value of the first row, as text; "NULL" for none
  };
  // Take the correlated case '(SELECT MAX(i.imp) + o.id …) ORDER BY o.id' as an example. Its first
  // row is o.id 1, client 'a', whose maximum imp is 5, so it yields 5 + 1 = 6. The CTE with i <
  // 101 takes exactly 100 recursive steps, which the limit of 100 still allows. '13/01/2024'
  // converts and DATEFROMPARTS(2024, 2, 29) is valid, since 2024 is a leap year, unlike the
  // refused '01/13/2024' and February 30.
  const Caso casos[] = {
      {"SELECT (SELECT imp FROM R1 WHERE id = 2)", "7"},
      {"SELECT (SELECT imp FROM R1 WHERE id = 9)", "NULL"},
      {"SELECT COUNT(*) FROM R1 r WHERE r.imp = (SELECT imp FROM R1 WHERE id = r.id)", "3"},
      {"SELECT (SELECT TOP 1 imp FROM R1 ORDER BY id DESC)", "7"},
      {"SELECT (SELECT MAX(imp) FROM R1)", "7"},
      // grouped or DISTINCT with one group, or none
      {"SELECT (SELECT DISTINCT imp FROM R1 WHERE cli = 'b')", "7"},
      {"SELECT (SELECT DISTINCT cli FROM R1 WHERE id = 9)", "NULL"},
      {"SELECT (SELECT SUM(imp) FROM R1 GROUP BY cli HAVING cli = 'b')", "14"},
      {"SELECT (SELECT COUNT(*) FROM R1 GROUP BY imp HAVING imp > 5)", "2"},
      {"SELECT (SELECT DISTINCT MAX(imp) FROM R1)", "7"},
      {"SELECT (SELECT DISTINCT 'x' FROM R1)", "x"},
      {"SELECT COUNT(*) FROM R1 o WHERE imp = (SELECT MAX(i.imp) FROM R1 i WHERE i.cli = o.cli GROUP BY i.cli)", "3"},
      {"SELECT cli FROM R1 o WHERE 2 = (SELECT DISTINCT COUNT(*) FROM R1 i WHERE i.cli = o.cli) ORDER BY id", "b"},
      {"SELECT COUNT(*) FROM R1 WHERE id IN (SELECT id FROM R1)", "3"},
      {"SELECT ISNULL((SELECT cli FROM R1 WHERE id = 1), 'z')", "a"},
      {"SELECT cli, SUM(imp) FROM R1 GROUP BY cli ORDER BY cli", "a"},
      {"SELECT COUNT(*), MAX(imp) total, 'x' AS t FROM R1", "3"},
      {"SELECT Total = SUM(imp), CONVERT(VARCHAR(10), MAX(id)) FROM R1", "19"},
      {"SELECT SUM(imp) OVER (), cli FROM R1", "19"},
      {"SELECT DISTINCT cli FROM R1 ORDER BY cli DESC", "b"},
      {"SELECT DISTINCT cli AS c FROM R1 ORDER BY c", "a"},
      {"SELECT DISTINCT R1.cli FROM R1 ORDER BY 1", "a"},
      // grouped columns by any of their names, expressions of them, aggregates, constants
      {"SELECT R1.cli, COUNT(*) FROM R1 GROUP BY cli ORDER BY R1.cli", "a"},
      {"SELECT CLI, SUM(r.imp) FROM R1 r GROUP BY r.cli ORDER BY cli DESC", "b"},
      {"SELECT [cli], SUM(imp) FROM dbo.R1 GROUP BY R1.Cli ORDER BY 1", "a"},
      {"SELECT imp + 1, COUNT(*) FROM R1 GROUP BY imp + 1 ORDER BY imp + 1", "6"},
      {"SELECT UPPER(cli) AS c, MAX(id) m FROM R1 GROUP BY UPPER(cli) ORDER BY c DESC", "B"},
      {"SELECT cli, MAX(imp) AS m FROM R1 GROUP BY cli ORDER BY m DESC, 1", "b"},
      {"SELECT 'x', cli + '!' AS c, COUNT(*), MAX(imp) - MIN(id) FROM R1 GROUP BY cli", "x"},
      {"SELECT cli FROM R1 GROUP BY cli HAVING SUM(imp) > 10", "b"},
      {"SELECT cli FROM R1 GROUP BY cli HAVING cli > 'a' AND COUNT(*) > 1", "b"},
      {"SELECT SUM(imp) FROM R1 GROUP BY cli ORDER BY SUM(imp)", "5"},
      {"SELECT cli, COUNT(*) FROM R1 GROUP BY cli, imp ORDER BY COUNT(*) DESC, cli", "b"},
      {"SELECT CONVERT(VARCHAR(10), imp) AS t, COUNT(*) FROM R1 GROUP BY imp ORDER BY t", "5"},
      {"SELECT cli, SUM(SUM(imp)) OVER () FROM R1 GROUP BY cli ORDER BY cli", "a"},
      {"SELECT COUNT(*) FROM (SELECT cli, SUM(imp) AS s FROM R1 GROUP BY cli) d", "2"},
      {"SELECT d.cli FROM (SELECT cli, imp FROM R1) d GROUP BY d.cli ORDER BY d.cli", "a"},
      {"SELECT a.cli, COUNT(b.id) FROM R1 a JOIN R1 b ON a.id = b.id GROUP BY a.cli ORDER BY a.cli", "a"},
      // an outer query's columns inside a grouped subquery are no columns of its own
      {"SELECT id FROM R1 o WHERE imp = (SELECT MAX(i.imp) FROM R1 i WHERE i.cli = o.cli GROUP BY i.cli) ORDER BY id",
       "1"},
      {"SELECT (SELECT MAX(i.imp) + o.id FROM R1 i WHERE i.cli = o.cli GROUP BY i.cli) FROM R1 o ORDER BY o.id", "6"},
      {"SELECT COUNT(*) FROM R1 o WHERE EXISTS (SELECT cli FROM R1 i WHERE i.id = o.id GROUP BY cli HAVING "
       "MAX(imp) > o.id)",
       "3"},
      // DISTINCT ordered by what its list has: the same expression, with or without the table
      {"SELECT DISTINCT imp + 1 FROM R1 ORDER BY imp + 1", "6"},
      {"SELECT DISTINCT R1.imp * 2 AS d FROM R1 ORDER BY IMP * 2 DESC", "14"},
      {"SELECT DISTINCT cli, imp FROM R1 ORDER BY 2, cli", "a"},
      {"SELECT DISTINCT UPPER(cli) FROM R1 ORDER BY UPPER(cli)", "A"},
      {"WITH n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 101) SELECT COUNT(*) FROM n", "101"},
      {"WITH n (i) AS (SELECT 1 UNION ALL SELECT x.i + 1 FROM n AS x WHERE x.i < 500) SELECT MAX(i) FROM n "
       "OPTION (MAXRECURSION 600)",
       "500"},
      {"WITH n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 1000) SELECT * FROM n WHERE i = 1000 "
       "OPTION (MAXRECURSION 0)",
       "1000"},
      {"WITH c (id, nivel) AS (SELECT id, 0 FROM R1 WHERE id = 1 UNION ALL SELECT r.id, c.nivel + 1 FROM R1 r "
       "JOIN c ON r.id = c.id + 1) SELECT * FROM c ORDER BY nivel DESC",
       "3"},
      {"SELECT CAST(255 AS TINYINT)", "255"},
      {"SELECT CAST('1.5' AS DECIMAL(10,2))", "1.5"},
      // an empty or blank text is an integer's or a float's zero
      {"SELECT CAST('' AS FLOAT)", "0"},
      {"SELECT CAST('   ' AS REAL)", "0"},
      {"SELECT CONVERT(FLOAT, '') + 1", "1"},
      {"SELECT CAST('' AS INT)", "0"},
      {"SELECT CAST(' ' AS BIGINT)", "0"},
      {"SELECT CAST(REPLACE(cli, cli, '') AS FLOAT) FROM R1", "0"},
      {"SELECT CONVERT(VARCHAR(10), DATEFROMPARTS(2024, 2, 29), 103)", "29/02/2024"},
      {"SELECT CONVERT(VARCHAR(10), CAST('13/01/2024' AS DATETIME), 103)", "13/01/2024"},
  };
  // Each case gets a fresh Recordset so no row from the previous case can be read.
  for (const Caso& c : casos) {
    Recordset rs;
    // Clearing first means the count checked below reflects only this statement.
    a_.ConexionADO().Errors().Clear();
    a_.AbrirRecordset(QString::fromUtf8(c.sql), rs);
    // ASSERT stops at the first failing statement instead of reading fields from a recordset that
    // never opened.
    ASSERT_EQ(a_.ConexionADO().Errors().Count(), 0) << c.sql << ": " << a_.ConexionADO().Errors().Texto().toStdString();
    // Every case yields at least one row. A scalar subquery with no match still gives one row
    // holding NULL.
    ASSERT_FALSE(rs.Eof()) << c.sql;
    const Variante v = rs.Fields(0).Value();
    // A null value is turned into the text "NULL" so it can be compared with the other expected
    // strings.
    EXPECT_EQ(v.EsNulo() ? QStringLiteral("NULL") : v.ATexto(), QString::fromUtf8(c.valor)) << c.sql;
  }
  // The level a recursive CTE counts is no column of its own.
  Recordset rs;
  // Produces the rows 1, 2 and 3 under the single column i.
  a_.AbrirRecordset(QStringLiteral("WITH n AS (SELECT 1 AS i UNION ALL SELECT i + 1 FROM n WHERE i < 3) SELECT * FROM n"),
                    rs);
  ASSERT_EQ(a_.ConexionADO().Errors().Count(), 0) << a_.ConexionADO().Errors().Texto().toStdString();
  // Exactly one field: whatever recursion depth the engine tracks does not surface as a column.
  EXPECT_EQ(rs.FieldCount(), 1);
  EXPECT_EQ(rs.Fields(0).Name(), QStringLiteral("i"));
}

// A text longer than its column is refused, never stored nor taken for a
// constraint conflict; what fits is stored whole.
TEST_F(ErroresServidor, LargosDeclaradosComoEnElServidor) {
  // 303 characters is far beyond Nombre's 10, so only the length rule can reject it.
  const QString largo(303, u'x');
  // Shows that an INSERT over the limit is refused with 8152.
  EXPECT_EQ(Falla("INSERT INTO H (ID, Nombre, Email) VALUES (5, '" + largo + "', 'x')").NativeError, 8152);
  // An UPDATE is held to the same limit as an INSERT.
  EXPECT_EQ(Falla("UPDATE H SET Nombre = '" + largo + "' WHERE ID = 1").NativeError, 8152);
  // CHAR(1) is checked too: 'ab' has two characters.
  EXPECT_EQ(Falla("UPDATE H SET Letra = 'ab' WHERE ID = 1").NativeError, 8152);
  // The refused insert stored no row with ID 5.
  EXPECT_EQ(Contar("ID = 5"), 0);
  // The refused updates left the original 'Ana' in place.
  EXPECT_EQ(Contar("Nombre = 'Ana'"), 1);
  // 'Diez letra' is exactly 10 characters (4, a space, 5), so it fits Nombre. Provincia '1' exists
  // in P, so the key is met too.
  Ejecutar("UPDATE H SET Nombre = 'Diez letra', Letra = 'a', Provincia = '1' WHERE ID = 1");
  // Ten characters with accents are ten characters; MAX has no limit.
  Ejecutar("INSERT INTO H (ID, Nombre, Email) VALUES (6, 'Ñandú Peña', 'x')");
  // 'Ñandú Peña' on the previous line counts 10 characters even though its UTF-8 bytes are more.
  // This bound 5000-character value goes to Nota, which is MAX.
  a_.EjecutarSQL(QStringLiteral("INSERT INTO H (ID, Nota, Email) VALUES (7, ?, 'x')"), {QString(5000, u'n')});
  EXPECT_EQ(a_.ConexionADO().Errors().Count(), 0);
  // A bound value is held to the same length.
  a_.EjecutarSQL(QStringLiteral("INSERT INTO H (ID, Email) VALUES (8, ?)"), {QString(21, u'e')});
  // 21 characters against Email's 20 yields exactly one error, 8152.
  ASSERT_EQ(a_.ConexionADO().Errors().Count(), 1);
  EXPECT_EQ(a_.ConexionADO().Errors().Item(0).NativeError, 8152);
  // Clears the recorded error so later checks of the error count start from zero.
  a_.ConexionADO().Errors().Clear();
  // A table made later on the connection is held too; a column added as well.
  Ejecutar("CREATE TABLE N (c NVARCHAR(2))");
  // 'abc' is 3 characters against c's 2.
  EXPECT_EQ(Falla("INSERT INTO N (c) VALUES ('abc')").NativeError, 8152);
  Ejecutar("ALTER TABLE N ADD d VARCHAR(1)");
  // The added column's length of 1 is enforced: 'bc' is refused.
  EXPECT_EQ(Falla("INSERT INTO N (c, d) VALUES ('a', 'bc')").NativeError, 8152);
  // A temporary table too, even one named like a table of the file.
  Ejecutar("CREATE TABLE #N (c VARCHAR(3))");
  // 'abcd' is 4 characters against #N.c's 3.
  EXPECT_EQ(Falla("INSERT INTO #N (c) VALUES ('abcd')").NativeError, 8152);
  Ejecutar("INSERT INTO #N (c) VALUES ('abc')");
  // 'abc' fits #N but not N, whose c holds 2, so each table keeps its own lengths despite the
  // shared name.
  EXPECT_EQ(Falla("INSERT INTO N (c) VALUES ('abc')").NativeError, 8152);
}

TEST_F(ErroresServidor, ColumnasComoLasEscribeLaSentencia) {
  Recordset rs;
  // The names come back as written: lower-case id, upper-case NOMBRE, the alias Correo, and LETRA
  // with its brackets removed.
  ASSERT_TRUE(a_.AbrirRecordset(QStringLiteral("SELECT id, NOMBRE, email AS Correo, [LETRA] FROM H"), rs));
  QStringList nombres;
  // Gathers the name of each field in order, so the comparison also checks their order.
  for (const InfoCampo& c : rs.Estructura()) nombres << c.nombre;
  EXPECT_EQ(nombres, (QStringList{"id", "NOMBRE", "Correo", "LETRA"}));
  // The WHERE clause writes 'nombre' in lower case, yet the star's columns keep the declared
  // spelling.
  ASSERT_TRUE(a_.AbrirRecordset(QStringLiteral("SELECT * FROM H WHERE nombre = 'Ana'"), rs));
  EXPECT_EQ(rs.Estructura().at(1).nombre, "Nombre");  // a star gives the table's own names
}

// Runs without the fixture. ErrorDeSqlite turns a result code and the engine's text into the
// native number, SQLSTATE and Spanish message the callers see.
TEST(MensajesServidor, TextoDelMotorSinEntradaQuedaIgual) {
  // SQLite's English never reaches the user; the engine's own Spanish stays.
  constexpr int kError = 1, kOcupada = 5;  // SQLite's SQLITE_ERROR, SQLITE_BUSY
  struct Caso {
    int codigo;
    const char* motor;
    long nativo;
    const char* estado;
    const char* mensaje;
  };
  // Texts with no mapping of their own get 50000 and HY000. For the disk error that comes with a
  // Spanish message, and for the MATCH text with a general one. A message already in Spanish
  // passes through unchanged. 'no such table' becomes 208 and keeps the name as given, 'main.'
  // included.
  const Caso casos[] = {
      {kError, "disk I/O error", 50000, "HY000", "Error de entrada/salida del disco al leer o escribir la base de datos."},
      {kError, "unable to use function MATCH in the requested context", 50000, "HY000",
       "La base de datos embebida no puede ejecutar la instrucción."},
      {kError, "La tabla \"T\" no se puede reconstruir.", 50000, "HY000", "La tabla \"T\" no se puede reconstruir."},
      {kError, "no such table: main.X", 208, "42S02", "El nombre de objeto 'main.X' no es válido."},
      {kOcupada, "database is locked", 1222, "HY000", "Se superó el tiempo de espera de la solicitud de bloqueo."},
      {kError, "1st ORDER BY term out of range - should be between 1 and 1", 108, "42000",
       "El número de posición de ORDER BY está fuera del intervalo del número de elementos de la lista de selección."},
  };
  for (const Caso& c : casos) {
    // The result code is passed along with the text. The lock case uses kOcupada and maps to 1222.
    const ErrorMotor e = ErrorDeSqlite(c.codigo, QString::fromUtf8(c.motor));
    EXPECT_EQ(e.nativo, c.nativo) << c.motor;
    EXPECT_EQ(e.estado, QString::fromUtf8(c.estado)) << c.motor;
    EXPECT_EQ(e.descripcion, QString::fromUtf8(c.mensaje)) << c.motor;
  }
  // Asked for 'email', it gives 'Email', the select list's spelling, even though the WHERE clause
  // writes it in lower case.
  EXPECT_EQ(NombresComoEscritos("SELECT Email FROM T WHERE email = 1")("email"), "Email");
  // A name the statement never mentions comes back unchanged.
  EXPECT_EQ(NombresComoEscritos("SELECT Email FROM T")("Otro"), "Otro");
}

}  // namespace
