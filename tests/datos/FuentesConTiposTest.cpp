// Columns of every kind of source keep their types on the embedded engine,
// as a table's do: a derived table, a CTE (a recursive one its anchor's),
// a view, a subquery's value, the parts of a UNION, a table listed after a
// comma, a table inside EXISTS. Each case runs with its tables made by an
// earlier batch, and by the same one; a view is made in a batch of its own
// before the query, as the server wants it.
#include "comun/BaseVacia.h"

#include <QStringList>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace tamblor {
namespace {

constexpr const char* kTablas =
    "CREATE TABLE t (id INT, price MONEY, imp DECIMAL(10,2), n INT, dto DECIMAL(5,2) NULL); "
    "INSERT INTO t VALUES (1, 100.00, 100.00, 3, NULL); "
    "CREATE TABLE m (id INT, imp DECIMAL(10,2)); "
    "INSERT INTO m VALUES (1, 19.95), (2, 2.50), (3, 10.15), (4, 0.10), (5, 25.00), (6, 0.10); "
    "CREATE TABLE d (v DECIMAL(5,2)); "
    "CREATE TABLE #a (k INT); INSERT INTO #a VALUES (1); "
    "CREATE TABLE g (id INT, price MONEY); INSERT INTO g VALUES (1, 1234.5678)";

struct Caso {
  const char* nombre;
  const char* lote;      // its last statement gives the rows; a view's batch before GO
  const char* esperado;  // "a|b;c|d", or "ERROR n" with the first error's number
  const char* despues;   // a query whose rows follow "=>" (nothing written by a failed write)
};

class FuentesConTipos : public pruebas::BaseVacia, public ::testing::WithParamInterface<std::tuple<Caso, bool>> {};

TEST_P(FuentesConTipos, ComoElServidor) {
  const auto& [c, mismoLote] = GetParam();
  QString lote = QString::fromUtf8(c.lote);
  // A view's CREATE stands first in its batch: the tables come before it,
  // in the same batch as the query otherwise.
  const bool vista = lote.startsWith(QLatin1StringView("CREATE VIEW"));
  if (mismoLote) lote = QString::fromUtf8(kTablas) + (vista ? QStringLiteral("\nGO\n") : QStringLiteral("; ")) + lote;
  else Ejecutar(kTablas);
  QString obtenido = Filas(lote);
  if (c.despues) obtenido += QStringLiteral(" => ") + Filas(QString::fromUtf8(c.despues));
  EXPECT_EQ(obtenido.toStdString(), c.esperado) << c.lote;
}

#define DIEZ_DECIMOS                                                                                        \
  "SELECT CAST(0.10 AS DECIMAL(10,2)) AS v UNION ALL SELECT CAST(0.10 AS DECIMAL(10,2)) UNION ALL "         \
  "SELECT CAST(0.10 AS DECIMAL(10,2)) UNION ALL SELECT CAST(0.10 AS DECIMAL(10,2)) UNION ALL "              \
  "SELECT CAST(0.10 AS DECIMAL(10,2)) UNION ALL SELECT CAST(0.10 AS DECIMAL(10,2)) UNION ALL "              \
  "SELECT CAST(0.10 AS DECIMAL(10,2)) UNION ALL SELECT CAST(0.10 AS DECIMAL(10,2)) UNION ALL "              \
  "SELECT CAST(0.10 AS DECIMAL(10,2)) UNION ALL SELECT CAST(0.10 AS DECIMAL(10,2))"

const Caso kCasos[] = {
    // derived tables
    {"derivada de MONEY", "SELECT CONVERT(VARCHAR(40), price / 3) FROM (SELECT price FROM t) x", "33.33", nullptr},
    {"derivada con lista de columnas", "SELECT CONVERT(VARCHAR(40), p / 3) FROM (SELECT price FROM t) AS x (p)",
     "33.33", nullptr},
    {"derivada de una expresion", "SELECT CONVERT(VARCHAR(40), v / 8) FROM (SELECT imp * 2 AS v, n FROM t) x",
     "25.000000", nullptr},
    {"derivada de *", "SELECT CONVERT(VARCHAR(40), x.imp / x.n) FROM (SELECT * FROM t) x", "33.3333333333333",
     nullptr},
    {"derivada dentro de derivada",
     "SELECT CONVERT(VARCHAR(40), v / 3) FROM (SELECT p AS v FROM (SELECT price AS p FROM t) y) x", "33.33",
     nullptr},
    {"suma acumulada en una derivada",
     "SELECT COUNT(*) FROM (SELECT SUM(imp) OVER (ORDER BY id ROWS UNBOUNDED PRECEDING) AS rt FROM m) x "
     "WHERE rt IN (32.70, 57.80)",
     "2", nullptr},
    {"diez decimos unidos", "SELECT CASE WHEN SUM(v) = 1 THEN 1 ELSE 0 END FROM (" DIEZ_DECIMOS ") x", "1", nullptr},
    {"texto mas DECIMAL de una derivada", "SELECT 'Total: ' + imp FROM (SELECT imp FROM t) x", "ERROR 8114",
     nullptr},
    {"texto de una derivada mas un entero", "SELECT s + 1 FROM (SELECT '1.5' AS s) x", "ERROR 245", nullptr},
    {"texto entero de una derivada mas un entero", "SELECT s + 1 FROM (SELECT '15' AS s) x", "16", nullptr},
    // CTEs
    {"CTE", "WITH c AS (SELECT imp, n FROM t) SELECT CONVERT(VARCHAR(40), imp / n) FROM c", "33.3333333333333",
     nullptr},
    {"CTE con lista de columnas", "WITH c (a, b) AS (SELECT imp, n FROM t) SELECT CONVERT(VARCHAR(40), a / b) FROM c",
     "33.3333333333333", nullptr},
    {"CTE que lee otra", "WITH c AS (SELECT price FROM t), e AS (SELECT price AS p FROM c) "
     "SELECT CONVERT(VARCHAR(40), p / 3) FROM e",
     "33.33", nullptr},
    {"CTE de decimales sumados",
     "WITH c AS (SELECT CAST(0.1 AS DECIMAL(5,2)) a, CAST(0.2 AS DECIMAL(5,2)) b) "
     "SELECT CASE WHEN a + b = 0.3 THEN 1 ELSE 0 END FROM c",
     "1", nullptr},
    {"CTE de diez decimos", "WITH c AS (" DIEZ_DECIMOS ") SELECT CASE WHEN SUM(v) = 1 THEN 1 ELSE 0 END FROM c", "1",
     nullptr},
    {"CTE recursiva de tipos iguales",
     "WITH r AS (SELECT 1 n, CAST('a' AS VARCHAR(10)) s UNION ALL SELECT n + 1, CAST(s + 'x' AS VARCHAR(10)) "
     "FROM r WHERE n < 3) SELECT s FROM r",
     "a;ax;axx", nullptr},
    {"CTE recursiva de otro tipo",
     "WITH r AS (SELECT 1 n, CAST('a' AS VARCHAR(10)) s UNION ALL SELECT n + 1, s + 'x' FROM r WHERE n < 3) "
     "SELECT s FROM r",
     "ERROR 240", nullptr},
    {"CTE recursiva con el tipo de su ancla",
     "WITH r AS (SELECT CAST(1 AS DECIMAL(10,2)) v, 1 n UNION ALL SELECT CAST(v / 3 AS DECIMAL(10,2)), n + 1 "
     "FROM r WHERE n < 2) SELECT CONVERT(VARCHAR(40), v / 3) FROM r",
     "0.333333;0.110000", nullptr},
    // views
    {"vista", "CREATE VIEW vc AS SELECT imp, n FROM t\nGO\nSELECT CONVERT(VARCHAR(40), imp / n) FROM vc",
     "33.3333333333333", nullptr},
    {"vista de una expresion", "CREATE VIEW ve AS SELECT price * 2 AS doble FROM t\nGO\n"
     "SELECT CONVERT(VARCHAR(40), doble / 3) FROM ve",
     "66.67", nullptr},
    {"vista con lista de columnas", "CREATE VIEW vl (a, b) AS SELECT imp + 0, n FROM t\nGO\n"
     "SELECT CONVERT(VARCHAR(40), a / b) FROM vl",
     "33.3333333333333", nullptr},
    {"vista sobre una derivada", "CREATE VIEW vd AS SELECT p FROM (SELECT price AS p FROM t) x\nGO\n"
     "SELECT CONVERT(VARCHAR(40), p / 3) FROM vd",
     "33.33", nullptr},
    // tables after a comma, EXISTS, subqueries
    {"tabla tras una coma", "SELECT p.price / 3 FROM #a x, t p", "33.3333", nullptr},
    {"tabla tras una derivada y una coma", "SELECT p.price / 3 FROM (SELECT 1 AS k) x, t p", "33.3333", nullptr},
    {"columna sin calificar tras una coma", "SELECT price / 3 FROM #a, t", "33.3333", nullptr},
    {"EXISTS con una derivada", "SELECT price / 3 FROM t WHERE EXISTS (SELECT 1 FROM (SELECT 1 AS k) z)", "33.3333",
     nullptr},
    {"valor de una subconsulta", "SELECT CONVERT(VARCHAR(40), (SELECT price FROM t) / 3)", "33.33", nullptr},
    {"derivada de una subconsulta", "SELECT CONVERT(VARCHAR(40), v / 3) FROM (SELECT (SELECT price FROM t) AS v) x",
     "33.33", nullptr},
    // UNION and its kin
    {"UNION de entero y texto", "SELECT n FROM t UNION ALL SELECT 'x'", "ERROR 245", nullptr},
    {"UNION de entero y texto entero", "SELECT n FROM t UNION ALL SELECT '7'", "3;7", nullptr},
    {"UNION de entero y DECIMAL", "SELECT CONVERT(VARCHAR(40), v) FROM (SELECT n AS v FROM t UNION ALL SELECT imp FROM t) x",
     "3.00;100.00", nullptr},
    {"EXCEPT en una derivada", "SELECT CONVERT(VARCHAR(40), v / 3) FROM (SELECT price AS v FROM t EXCEPT SELECT 0) x",
     "33.33", nullptr},
    // the grid's search through the derived table of its statement: a
    // MONEY column's text has two decimals
    {"busqueda de la grilla en MONEY",
     "SELECT COUNT(*) FROM (SELECT id, price FROM g) AS Consulta ([id], [price]) WHERE ( CONVERT(NVARCHAR,[id]) LIKE "
     "'%1234.5678%' or CONVERT(NVARCHAR,[price]) LIKE '%1234.5678%') ",
     "0", nullptr},
    {"busqueda de la grilla en MONEY con dos decimales",
     "SELECT COUNT(*) FROM (SELECT id, price FROM g) AS Consulta ([id], [price]) WHERE CONVERT(NVARCHAR,[price]) LIKE "
     "'%1234.57%'",
     "1", nullptr},
    // writes
    {"SELECT INTO", "SELECT TOP 0 imp * 1.21 AS p INTO #p FROM t; INSERT INTO #p VALUES (7.12345); SELECT p FROM #p",
     "7.1235", nullptr},
    {"SELECT INTO de una derivada",
     "SELECT v INTO #q FROM (SELECT price / 3 AS v FROM t) x; SELECT CONVERT(VARCHAR(40), v) FROM #q", "33.33",
     nullptr},
    {"INSERT SELECT de una derivada", "INSERT INTO d (v) SELECT v FROM (SELECT imp * 100 AS v FROM m WHERE id = 5) x",
     "ERROR 8115 => 0", "SELECT COUNT(*) FROM d"},
    {"INSERT SELECT de una CTE", "WITH c AS (SELECT imp * 100 AS v FROM m WHERE id = 5) INSERT INTO d (v) SELECT v FROM c",
     "ERROR 8115 => 0", "SELECT COUNT(*) FROM d"},
    {"INSERT SELECT que cabe",
     "INSERT INTO d (v) SELECT v FROM (SELECT imp / 3 AS v FROM m WHERE id = 2) x; SELECT CONVERT(VARCHAR(40), v) FROM d",
     "0.83", nullptr},
    // an item's alias, in each of its forms, is not part of the value written
    {"INSERT SELECT con alias sin AS",
     "INSERT INTO d (v) SELECT v w FROM (SELECT imp / 3 AS v FROM m WHERE id = 2) x; SELECT CONVERT(VARCHAR(40), v) FROM d",
     "0.83", nullptr},
    {"INSERT SELECT con alias igual",
     "INSERT INTO d (v) SELECT w = v FROM (SELECT imp / 3 AS v FROM m WHERE id = 2) x; SELECT CONVERT(VARCHAR(40), v) FROM d",
     "0.83", nullptr},
    {"INSERT SELECT con alias sin AS de una tabla", "INSERT INTO d (v) SELECT imp * 100 w FROM m WHERE id = 5",
     "ERROR 8115 => 0", "SELECT COUNT(*) FROM d"},
};

INSTANTIATE_TEST_SUITE_P(Casos, FuentesConTipos, ::testing::Combine(::testing::ValuesIn(kCasos), ::testing::Bool()),
                         [](const auto& info) {
                           QString n = QString::fromUtf8(std::get<0>(info.param).nombre);
                           QString r;
                           bool mayuscula = true;
                           for (const QChar ch : n) {
                             if (!ch.isLetterOrNumber() || ch.unicode() > 127) {
                               mayuscula = true;
                               continue;
                             }
                             r += mayuscula ? ch.toUpper() : ch;
                             mayuscula = false;
                           }
                           return (r + (std::get<1>(info.param) ? QStringLiteral("_MismoLote") : QStringLiteral("_LoteAnterior")))
                               .toStdString();
                         });

// Where the engine cannot tell a type (another database's table here), a
// quotient or remainder of two whole numbers and a value written into an
// integer, DECIMAL or MONEY column that the type would change are refused
// (40517); what the type cannot change keeps SQLite's answer.
TEST_F(FuentesConTipos, LoQueNoPuedeTiparseSeRechaza) {
  Ejecutar("CREATE DATABASE Otra");
  Ejecutar("USE Otra; CREATE TABLE o (a INT, r FLOAT, q DECIMAL(10,2)); INSERT INTO o VALUES (7, 7.5, 2.50); USE Prueba");
  Ejecutar("CREATE TABLE w (n INT, imp DECIMAL(5,2), m MONEY)");
  const struct {
    const char* sql;
    const char* esperado;
  } casos[] = {
      {"SELECT a / 2 FROM Otra.dbo.o", "ERROR 40517"},
      {"SELECT a % 2 FROM Otra.dbo.o", "ERROR 40517"},
      {"SELECT r / 2 FROM Otra.dbo.o", "3.75"},
      {"SELECT a / 2.0 FROM Otra.dbo.o", "3.5"},
      {"SELECT a / 0.5 FROM Otra.dbo.o", "14"},
      {"SELECT a * 2 FROM Otra.dbo.o", "14"},
      {"SELECT NULLIF(a, 7) / 2 FROM Otra.dbo.o", "NULL"},
      {"SELECT a / 0 FROM Otra.dbo.o", "ERROR 40517"},
      {"SELECT r / 0 FROM Otra.dbo.o", "ERROR 8134"},
      {"INSERT INTO w (n) SELECT r FROM Otra.dbo.o", "ERROR 40517"},
      {"INSERT INTO w (imp) SELECT r / 7 FROM Otra.dbo.o", "ERROR 40517"},
      {"INSERT INTO w (n, imp, m) SELECT a, q, r FROM Otra.dbo.o; SELECT n, CONVERT(VARCHAR(20), imp), m FROM w",
       "7|2.50|7.5"},
      {"UPDATE w SET m = r / 7 FROM Otra.dbo.o", "ERROR 40517"},
      {"UPDATE w SET m = r / 3 FROM Otra.dbo.o", "escrito"},
      {"SELECT m FROM w", "2.5"},
  };
  for (const auto& c : casos) {
    const QString sql = QString::fromUtf8(c.sql);
    QString obtenido;
    if (sql.contains(QLatin1StringView("SELECT n")) || sql.startsWith(QLatin1StringView("SELECT"))) {
      obtenido = Filas(sql);
    } else {
      a_.ConexionADO().Errors().Clear();
      a_.EjecutarSQL(sql);
      obtenido = a_.ConexionADO().Errors().Count() > 0
                     ? QStringLiteral("ERROR %1").arg(a_.ConexionADO().Errors().Item(0).NativeError)
                     : QStringLiteral("escrito");
      a_.ConexionADO().Errors().Clear();
    }
    EXPECT_EQ(obtenido.toStdString(), c.esperado) << c.sql;
  }
}

// A view made by an earlier version keeps no types in its text: its columns
// that are the engine's exact-number calls are read back from them.
TEST_F(FuentesConTipos, UnaVistaAnteriorSeLeePorSusLlamadas) {
  Ejecutar(kTablas);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_.path() + QStringLiteral("/Prueba.db")).toUtf8().constData(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE VIEW va AS SELECT TSQL_DECOP(price, '*', 2, 19, 4, 'money') AS doble, imp, "
                         "CAST(n AS REAL) AS r FROM t",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(Filas(QStringLiteral("SELECT CONVERT(VARCHAR(40), doble / 3), CONVERT(VARCHAR(40), imp / 8) FROM va"))
                .toStdString(),
            "66.67|12.500000");
}

// A view whose table is gone stays unknown, and the other tables keep their
// types.
TEST_F(FuentesConTipos, UnaVistaRotaNoOcultaLasDemasTablas) {
  Ejecutar(kTablas);
  Ejecutar("CREATE TABLE z (a INT)");
  Ejecutar("CREATE VIEW vz AS SELECT a FROM z");
  Ejecutar("DROP TABLE z");
  EXPECT_EQ(Filas(QStringLiteral("SELECT CONVERT(VARCHAR(40), price / 3) FROM t")).toStdString(), "33.33");
  EXPECT_EQ(Filas(QStringLiteral("SELECT CONVERT(VARCHAR(40), p.price / 3) FROM t p, #a")).toStdString(), "33.33");
}

}  // namespace
}  // namespace tamblor
