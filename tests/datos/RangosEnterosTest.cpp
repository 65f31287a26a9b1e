// The integer types' ranges on the embedded engine: arithmetic of TINYINT,
// SMALLINT, INT and BIGINT keeps its result type's range (8115 past it, as
// the server's), and a write keeps the column's (220 for TINYINT and
// SMALLINT, 8115 for INT), with nothing written.
#include "comun/BaseVacia.h"

#include <gtest/gtest.h>

namespace tamblor {
namespace {


class RangosEnteros : public pruebas::BaseVacia {};

struct Caso {
  const char* sql;
  const char* esperado;  // the rows, or "ERROR n"
};

// Each table is made in the batch that reads it.
TEST_F(RangosEnteros, LaAritmeticaDeEnterosGuardaElRangoDeSuTipo) {
  const char* tabla = "CREATE TABLE e (id INT, a INT, b INT, g BIGINT, s SMALLINT, t TINYINT); ";
  const Caso casos[] = {
      // within the range: the values SQLite gives
      {"INSERT INTO e VALUES (1, 7, -2, 5, 3, 4); SELECT a + b, a - b, a * b, -a, ABS(b), a / b, a % b, t * t FROM e",
       "5|9|-14|-7|2|-3|1|16"},
      {"INSERT INTO e VALUES (1, 2000000000, 2000000000, 0, 0, 0); SELECT a + b FROM e", "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 65536, 32768, 0, 0, 0); SELECT a * b FROM e", "ERROR 8115"},
      {"INSERT INTO e VALUES (1, -2147483648, 1, 0, 0, 0); SELECT -a FROM e", "ERROR 8115"},
      {"INSERT INTO e VALUES (1, -2147483648, 1, 0, 0, 0); SELECT ABS(a) FROM e", "ERROR 8115"},
      {"INSERT INTO e VALUES (1, -2147483648, -1, 0, 0, 0); SELECT a / b FROM e", "ERROR 8115"},
      {"INSERT INTO e VALUES (1, -2147483647, -1, 0, 0, 0); SELECT a / b, -a, ABS(a) FROM e",
       "2147483647|2147483647|2147483647"},
      {"SELECT ABS(CAST(-2147483648 AS INT))", "ERROR 8115"},
      {"SELECT -CAST(-2147483648 AS INT)", "ERROR 8115"},
      // an INT and an INT literal are an INT; a BIGINT column a BIGINT
      {"INSERT INTO e VALUES (1, 2147483647, 0, 0, 0, 0); SELECT a + 1 FROM e", "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 2147483647, 0, 2147483647, 0, 0); SELECT g + 1, a + g FROM e", "2147483648|4294967294"},
      {"INSERT INTO e VALUES (1, 0, 0, 9223372036854775807, 0, 0); SELECT g + 1 FROM e", "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 0, 0, -9223372036854775807, 0, 0); SELECT g - 2 FROM e", "ERROR 8115"},
      // two SMALLINTs or two TINYINTs keep their own type's range
      {"INSERT INTO e VALUES (1, 0, 0, 0, 20000, 200); SELECT s + s FROM e", "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 0, 0, 0, 20000, 200); SELECT t + t FROM e", "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 0, 0, 0, 20000, 200); SELECT s + 20000, t + 200, t + s, -t FROM e",
       "40000|400|20200|-200"},
      // SUM of an INT is an INT, COUNT is an INT
      {"INSERT INTO e VALUES (1, 2000000000, 0, 0, 0, 0), (2, 2000000000, 0, 0, 0, 0); SELECT SUM(a) FROM e",
       "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 2000000000, 0, 0, 0, 0), (2, 2000000000, 0, 0, 0, 0); "
       "SELECT id, SUM(a) OVER (ORDER BY id) FROM e ORDER BY id",
       "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 2000000000, 0, 2000000000, 0, 0), (2, 2000000000, 0, 2000000000, 0, 0); "
       "SELECT SUM(g), SUM(a - 1000000000) FROM e",
       "4000000000|2000000000"},
      {"INSERT INTO e VALUES (1, 1, 0, 0, 0, 0), (2, 2, 0, 0, 0, 0), (3, 3, 0, 0, 0, 0); "
       "SELECT COUNT(a) * 1000000000 FROM e",
       "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 1, 0, 0, 0, 0), (2, 2, 0, 0, 0, 0); SELECT COUNT(a) * 1000000000, SUM(a) * 2 FROM e",
       "2000000000|6"},
      // / and % by zero still fail as the server's
      {"INSERT INTO e VALUES (1, 7, 0, 0, 0, 0); SELECT a / b FROM e", "ERROR 8134"},
      {"INSERT INTO e VALUES (1, 7, 0, 0, 0, 0); SELECT a % b FROM e", "ERROR 8134"},
      // NULL gives NULL
      {"INSERT INTO e VALUES (1, NULL, 2147483647, NULL, NULL, NULL); "
       "SELECT a + b, -a, ABS(a) FROM e UNION ALL SELECT SUM(a), SUM(t), NULL FROM e",
       "NULL|NULL|NULL;NULL|NULL|NULL"},
      // other shapes: a window, UNION, a subquery, a CTE's own query, WHERE
      {"INSERT INTO e VALUES (1, 2000000000, 2000000000, 0, 0, 0); "
       "SELECT 1 UNION ALL SELECT a + b FROM e",
       "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 2000000000, 2000000000, 0, 0, 0); "
       "SELECT (SELECT MAX(a) + MAX(b) FROM e)",
       "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 2000000000, 2000000000, 0, 0, 0); "
       "WITH c AS (SELECT a + b AS v FROM e) SELECT v FROM c",
       "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 2000000000, 2000000000, 0, 0, 0); SELECT id FROM e WHERE a * 2 > b", "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 2000000000, 2000000000, 0, 0, 0); "
       "SELECT id FROM e WHERE EXISTS (SELECT 1 FROM e x WHERE x.a + x.b > 0)",
       "ERROR 8115"},
      {"INSERT INTO e VALUES (1, 2000000000, 0, 0, 0, 0), (2, 2000000000, 0, 0, 0, 0); "
       "SELECT id, SUM(a) OVER (PARTITION BY id) + 1 FROM e ORDER BY id",
       "1|2000000001;2|2000000001"},
  };
  for (const Caso& c : casos) {
    const QString sql = QString::fromUtf8(tabla) + QString::fromUtf8(c.sql);
    EXPECT_EQ(Filas(sql), QString::fromUtf8(c.esperado)) << c.sql;
    Ejecutar("IF OBJECT_ID('e') IS NOT NULL DROP TABLE e");
  }
}

// The same on a table made before, in a batch of its own.
TEST_F(RangosEnteros, TambienSobreUnaTablaHechaAntes) {
  Ejecutar("CREATE TABLE e (id INT, a INT, g BIGINT)");
  Ejecutar("INSERT INTO e VALUES (1, 2147483647, 9223372036854775807), (2, -2147483648, 1)");
  const Caso casos[] = {
      {"SELECT a + 1 FROM e WHERE id = 1", "ERROR 8115"},
      {"SELECT g + 1 FROM e WHERE id = 1", "ERROR 8115"},
      {"SELECT -a FROM e WHERE id = 2", "ERROR 8115"},
      {"SELECT ABS(a) FROM e WHERE id = 2", "ERROR 8115"},
      {"SELECT SUM(a) FROM e", "-1"},
      {"SELECT SUM(a) FROM e WHERE id = 1 UNION ALL SELECT SUM(a + 0) FROM e WHERE id = 1", "2147483647;2147483647"},
      {"SELECT COUNT(*) FROM e WHERE a - 1 < 0", "ERROR 8115"},
  };
  for (const Caso& c : casos) EXPECT_EQ(Filas(QString::fromUtf8(c.sql)), QString::fromUtf8(c.esperado)) << c.sql;
}

struct Escritura {
  const char* sql;       // run after the table is made and filled
  const char* esperado;  // "ERROR n", or "" for none
  const char* despues;   // the table's rows afterwards
};

// A write keeps the column's range: the statement fails and writes
// nothing; one within the range is written.
TEST_F(RangosEnteros, UnaEscrituraGuardaElRangoDeLaColumna) {
  const char* tabla =
      "CREATE TABLE w (id INT, a INT, s SMALLINT, t TINYINT); INSERT INTO w VALUES (1, 2147483647, 1, 255); "
      "CREATE TABLE inc (n INT); INSERT INTO inc VALUES (1); ";
  const char* intacta = "1|2147483647|1|255";
  const Escritura casos[] = {
      {"UPDATE w SET a = a + 1", "ERROR 8115", intacta},
      {"UPDATE w SET a = a + inc.n FROM w JOIN inc ON inc.n = 1", "ERROR 8115", intacta},
      {"UPDATE w SET t = t + 1", "ERROR 220", intacta},
      {"UPDATE w SET t = w.t + inc.n FROM w JOIN inc ON inc.n = w.s", "ERROR 220", intacta},
      {"UPDATE w SET s = 40000", "ERROR 220", intacta},
      {"UPDATE w SET s = -32769", "ERROR 220", intacta},
      {"INSERT INTO w (id, s) VALUES (2, 40000)", "ERROR 220", intacta},
      {"INSERT INTO w (id, t) VALUES (2, -1)", "ERROR 220", intacta},
      {"INSERT INTO w VALUES (2, 0, 0, 256)", "ERROR 220", intacta},
      {"INSERT INTO w (id, t) SELECT 2, 300", "ERROR 220", intacta},
      {"INSERT INTO w (id, t) SELECT 2, n + 255 FROM inc", "ERROR 220", intacta},
      {"INSERT INTO w (id, t) SELECT 2, 1 UNION ALL SELECT 3, 300", "ERROR 220", intacta},
      {"INSERT INTO w (id, t) SELECT 2, 1 UNION ALL SELECT 3, n + 255 FROM inc", "ERROR 220", intacta},
      {"INSERT INTO w (id, a) VALUES (2, 3000000000)", "ERROR 8115", intacta},
      {"INSERT INTO w (id, a) SELECT 2, a + 1 FROM w", "ERROR 8115", intacta},
      {"INSERT INTO w (id, a) SELECT 2, CAST(a AS BIGINT) + 1 FROM w", "ERROR 8115", intacta},
      // several rows: the one past the range stops the whole statement
      {"INSERT INTO w (id, t) VALUES (2, 1), (3, 256)", "ERROR 220", intacta},
      // within the ranges
      {"UPDATE w SET t = t - 1, s = s * -32768, a = a - 1", "", "1|2147483646|-32768|254"},
      {"INSERT INTO w VALUES (2, -2147483648, 32767, 0)", "", "1|2147483647|1|255;2|-2147483648|32767|0"},
      {"INSERT INTO w (id, t) SELECT 2, n + 254 FROM inc", "", "1|2147483647|1|255;2|NULL|NULL|255"},
  };
  for (const Escritura& c : casos) {
    Ejecutar(QString::fromUtf8(tabla));
    a_.ConexionADO().Errors().Clear();
    a_.EjecutarSQL(QString::fromUtf8(c.sql));
    const QString error = a_.ConexionADO().Errors().Count() > 0
                              ? QStringLiteral("ERROR %1").arg(a_.ConexionADO().Errors().Item(0).NativeError)
                              : QString();
    EXPECT_EQ(error, QString::fromUtf8(c.esperado)) << c.sql;
    EXPECT_EQ(Filas(QStringLiteral("SELECT id, a, s, t FROM w ORDER BY id")), QString::fromUtf8(c.despues)) << c.sql;
    Ejecutar("DROP TABLE w; DROP TABLE inc");
  }
}

// Through every kind of source: a derived table, a CTE, a view, a table
// after a comma; each table made in the batch that reads it.
TEST_F(RangosEnteros, AtraviesaTablasDerivadasCtesYVistas) {
  const char* tabla =
      "CREATE TABLE e (id INT, a INT, b INT, t TINYINT); "
      "INSERT INTO e VALUES (1, 2000000000, 2000000000, 200), (2, 2000000000, 1, 1), (3, 1, 1, 1); ";
  const Caso casos[] = {
      {"SELECT x.a + x.b FROM (SELECT a, b FROM e) x", "ERROR 8115"},
      {"SELECT a * 2 FROM (SELECT a FROM e WHERE id = 2) x", "ERROR 8115"},
      {"SELECT v + v FROM (SELECT a + 0 AS w FROM e) AS x (v)", "ERROR 8115"},
      {"WITH c AS (SELECT a FROM e) SELECT SUM(a) FROM c", "ERROR 8115"},
      {"WITH c AS (SELECT a, b FROM e) SELECT a + b FROM c", "ERROR 8115"},
      {"WITH c (x, y) AS (SELECT a, t FROM e) SELECT y + y FROM c", "ERROR 8115"},
      {"SELECT SUM(a) OVER (ORDER BY id) FROM (SELECT id, a FROM e) x", "ERROR 8115"},
      {"SELECT -a FROM (SELECT CAST(-2147483648 AS INT) AS a) x", "ERROR 8115"},
      {"SELECT p.a + 1 FROM (SELECT 1 AS k) z, e p WHERE p.id = 1", "2000000001"},
      {"SELECT p.a + p.b FROM (SELECT 1 AS k) z, e p WHERE p.id = 1", "ERROR 8115"},
      {"SELECT COUNT(*) * 1000000000 FROM (SELECT a FROM e) x", "ERROR 8115"},
      {"SELECT s FROM (SELECT a + b AS s FROM e WHERE id = 3 UNION ALL SELECT 2) u ORDER BY s", "2;2"},
      {"SELECT s + 2147483646 FROM (SELECT a + b AS s FROM e WHERE id = 3 UNION ALL SELECT 2) u", "ERROR 8115"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(Filas(QString::fromUtf8(tabla) + QString::fromUtf8(c.sql)), QString::fromUtf8(c.esperado)) << c.sql;
    Ejecutar("DROP TABLE e");
  }
  // A view, first in its batch as the server wants it.
  Ejecutar(QString::fromUtf8(tabla));
  Ejecutar("CREATE VIEW v AS SELECT id, a, b, t FROM e");
  EXPECT_EQ(Filas("SELECT a + b FROM v WHERE id = 1"), QStringLiteral("ERROR 8115"));
  EXPECT_EQ(Filas("SELECT SUM(a) FROM v"), QStringLiteral("ERROR 8115"));
  EXPECT_EQ(Filas("SELECT t + t FROM v WHERE id = 1"), QStringLiteral("ERROR 8115"));
  EXPECT_EQ(Filas("SELECT a + b FROM v WHERE id = 2"), QStringLiteral("2000000001"));
}

// Writes whose values come through a derived table, a CTE or an alias.
TEST_F(RangosEnteros, UnaEscrituraDesdeOtraFuenteGuardaElRango) {
  const char* tabla = "CREATE TABLE w (id INT, a INT, t TINYINT); INSERT INTO w VALUES (1, 2147483647, 255); ";
  const Escritura casos[] = {
      {"INSERT INTO w (id, t) SELECT 2, v FROM (SELECT 300 AS v) x", "ERROR 220", "1|2147483647|255"},
      {"INSERT INTO w (id, a) SELECT 2, v + 1 FROM (SELECT a AS v FROM w) x", "ERROR 8115", "1|2147483647|255"},
      {"WITH c AS (SELECT t FROM w) INSERT INTO w (id, t) SELECT 2, t + 1 FROM c", "ERROR 220", "1|2147483647|255"},
      {"UPDATE x SET a = a + 1 FROM w x", "ERROR 8115", "1|2147483647|255"},
      {"UPDATE w SET t = w.t + x.n FROM w JOIN (SELECT 1 AS n) x ON x.n = 1", "ERROR 220", "1|2147483647|255"},
      {"UPDATE w SET t = x.n FROM w JOIN (SELECT 254 AS n) x ON x.n = 254", "", "1|2147483647|254"},
  };
  for (const Escritura& c : casos) {
    Ejecutar(QString::fromUtf8(tabla));
    a_.ConexionADO().Errors().Clear();
    a_.EjecutarSQL(QString::fromUtf8(c.sql));
    const QString error = a_.ConexionADO().Errors().Count() > 0
                              ? QStringLiteral("ERROR %1").arg(a_.ConexionADO().Errors().Item(0).NativeError)
                              : QString();
    EXPECT_EQ(error, QString::fromUtf8(c.esperado)) << c.sql;
    EXPECT_EQ(Filas("SELECT id, a, t FROM w ORDER BY id"), QString::fromUtf8(c.despues)) << c.sql;
    Ejecutar("DROP TABLE w");
  }
}

// Every part of INSERT ... SELECT ... UNION is written as its column's
// type, not only the first.
TEST_F(RangosEnteros, CadaParteDeUnaUnionSeEscribeConElTipoDeSuColumna) {
  const char* sql =
      "CREATE TABLE p (id INT, n INT, d DECIMAL(5,2), t TINYINT); "
      "INSERT INTO p SELECT 1, 1.99, 1.234, 1 UNION ALL SELECT 2, 2.99, 2.345, 2 UNION SELECT 3, -3.99, 3.456, 255 "
      "EXCEPT SELECT 4, 0, 0, 0; "
      "SELECT id, n, d, t FROM p ORDER BY id";
  EXPECT_EQ(Filas(QString::fromUtf8(sql)), QStringLiteral("1|1|1.23|1;2|2|2.35|2;3|-3|3.46|255"));
}

// In one batch with the table made and filled before the failing write:
// what ran before it stays, the write does not.
TEST_F(RangosEnteros, EnElMismoLoteQueLaTabla) {
  const Escritura casos[] = {
      {"CREATE TABLE w (id INT, a INT, s SMALLINT, t TINYINT); INSERT INTO w VALUES (1, 2147483647, 1, 255); "
       "UPDATE w SET a = a + 1",
       "ERROR 8115", "1|2147483647|1|255"},
      {"CREATE TABLE w (id INT, a INT, s SMALLINT, t TINYINT); INSERT INTO w VALUES (1, 0, 1, 255); "
       "UPDATE w SET t = t + 1",
       "ERROR 220", "1|0|1|255"},
      {"CREATE TABLE w (id INT, a INT, s SMALLINT, t TINYINT); INSERT INTO w VALUES (1, 0, 1, 2); "
       "INSERT INTO w (id, s) VALUES (2, 40000)",
       "ERROR 220", "1|0|1|2"},
      {"CREATE TABLE w (id INT, a INT, s SMALLINT, t TINYINT); INSERT INTO w VALUES (1, 0, 1, 2); "
       "INSERT INTO w (id, t) SELECT 2, 300",
       "ERROR 220", "1|0|1|2"},
  };
  for (const Escritura& c : casos) {
    a_.ConexionADO().Errors().Clear();
    a_.EjecutarSQL(QString::fromUtf8(c.sql));
    const QString error = a_.ConexionADO().Errors().Count() > 0
                              ? QStringLiteral("ERROR %1").arg(a_.ConexionADO().Errors().Item(0).NativeError)
                              : QString();
    EXPECT_EQ(error, QString::fromUtf8(c.esperado)) << c.sql;
    EXPECT_EQ(Filas(QStringLiteral("SELECT id, a, s, t FROM w ORDER BY id")), QString::fromUtf8(c.despues)) << c.sql;
    Ejecutar("DROP TABLE w");
  }
}

}  // namespace
}  // namespace tamblor
