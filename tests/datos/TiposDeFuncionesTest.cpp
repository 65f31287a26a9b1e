// The result types of functions and operators on the embedded engine, as
// the server gives them: window functions, COALESCE and IIF, a number read
// as text (CONCAT, LEN), the rounding and power functions, a money
// converted to an integer, a text beside a number in + and IN; on a plain
// table and through the other sources. Each case runs with its table made
// by an earlier batch, and made by the same one.
#include "comun/BaseVacia.h"

#include <gtest/gtest.h>

namespace tamblor {
namespace {

constexpr const char* kTabla =
    "CREATE TABLE t (id INT, price MONEY, imp DECIMAL(10,2), n INT, dto DECIMAL(5,2) NULL, cod VARCHAR(10), "
    "s VARCHAR(10), f FLOAT, b TINYINT); "
    "INSERT INTO t VALUES (1, 1234.5678, 100.00, 4, NULL, 'x', '1.5', 1234567, 3), "
    "(2, 19.99, 2.50, 3, 5.00, '1', '7', 0.5, 250); "
    "CREATE TABLE cc (cod VARCHAR(10)); INSERT INTO cc VALUES ('1'), ('2'), ('03')";

struct Caso {
  const char* consulta;
  const char* esperado;  // "a|b;c|d", or "ERROR n" with the first error's number
};

class TiposDeFunciones : public pruebas::BaseVacia, public ::testing::WithParamInterface<std::tuple<Caso, bool>> {};

TEST_P(TiposDeFunciones, ComoElServidor) {
  const auto& [c, mismoLote] = GetParam();
  QString lote = QString::fromUtf8(c.consulta);
  if (mismoLote) lote = QLatin1StringView(kTabla) + QStringLiteral("; ") + lote;
  else Ejecutar(kTabla);
  EXPECT_EQ(Filas(lote).toStdString(), c.esperado) << c.consulta << (mismoLote ? " (mismo lote)" : "");
}

const Caso kCasos[] = {
    // window functions: LAG, LEAD, FIRST_VALUE and LAST_VALUE give their argument's type
    {"SELECT CONVERT(VARCHAR(40), LAG(imp) OVER (ORDER BY id)) FROM t ORDER BY id", "NULL;100.00"},
    {"SELECT CONVERT(VARCHAR(40), LEAD(imp) OVER (ORDER BY id)) FROM t ORDER BY id", "2.50;NULL"},
    {"SELECT CONVERT(VARCHAR(40), LAG(imp, 1, 0) OVER (ORDER BY id)) FROM t ORDER BY id", "0.00;100.00"},
    {"SELECT CONVERT(VARCHAR(40), FIRST_VALUE(imp) OVER (ORDER BY id)) FROM t ORDER BY id", "100.00;100.00"},
    {"SELECT CONVERT(VARCHAR(40), LAST_VALUE(price) OVER (ORDER BY id ROWS BETWEEN UNBOUNDED PRECEDING AND "
     "UNBOUNDED FOLLOWING)) FROM t ORDER BY id",
     "19.99;19.99"},
    {"SELECT CONVERT(VARCHAR(40), LAG(imp) OVER (ORDER BY id) / n) FROM t ORDER BY id", "NULL;33.3333333333333"},
    {"SELECT CONVERT(VARCHAR(40), LAG(imp) OVER (ORDER BY id) / 3) FROM t ORDER BY id", "NULL;33.333333"},
    {"SELECT CONVERT(VARCHAR(40), 3 * LEAD(price) OVER (ORDER BY id)) FROM t ORDER BY id", "59.97;NULL"},
    // SUM, AVG, MIN and MAX with OVER as without
    {"SELECT CONVERT(VARCHAR(40), SUM(price) OVER (ORDER BY id)) FROM t ORDER BY id", "1234.57;1254.56"},
    {"SELECT CONVERT(VARCHAR(40), AVG(imp) OVER ()) FROM t ORDER BY id", "51.250000;51.250000"},
    {"SELECT CONVERT(VARCHAR(40), MIN(imp) OVER ()), CONVERT(VARCHAR(40), MAX(price) OVER ()) FROM t ORDER BY id",
     "2.50|1234.57;2.50|1234.57"},
    {"SELECT SUM(n) OVER () / 2 FROM t ORDER BY id", "3;3"},
    // ROW_NUMBER, RANK, DENSE_RANK and NTILE are BIGINT; COUNT with OVER is INT
    {"SELECT CONVERT(VARCHAR(40), ROW_NUMBER() OVER (ORDER BY id) * 1.5) FROM t ORDER BY id", "1.5;3.0"},
    {"SELECT CONVERT(VARCHAR(40), RANK() OVER (ORDER BY n) * 1.5), CONVERT(VARCHAR(40), NTILE(2) OVER (ORDER BY id) "
     "* 1.5) FROM t ORDER BY id",
     "3.0|1.5;1.5|3.0"},
    {"SELECT CONVERT(VARCHAR(40), COUNT(*) OVER () * 1.5), DENSE_RANK() OVER (ORDER BY id) / 2 FROM t ORDER BY id",
     "3.0|0;3.0|1"},
    // COALESCE takes the type of highest precedence; IIF is CASE
    {"SELECT CONVERT(VARCHAR(40), COALESCE(dto, 0)) FROM t ORDER BY id", "0.00;5.00"},
    {"SELECT CONVERT(VARCHAR(40), COALESCE(dto, 0) / n) FROM t ORDER BY id", "0.0000000000000;1.6666666666666"},
    {"SELECT CONVERT(VARCHAR(40), COALESCE(NULL, dto, price)) FROM t ORDER BY id", "1234.5678;5.0000"},
    {"SELECT IIF(n > 3, 'muchos', n) FROM t ORDER BY id", "ERROR 245"},
    {"SELECT IIF(n > 3, 'muchos', 'pocos') FROM t ORDER BY id", "muchos;pocos"},
    {"SELECT IIF(n > 3, '7', n) FROM t ORDER BY id", "7;3"},
    {"SELECT CONVERT(VARCHAR(40), IIF(n > 3, imp, 0)) FROM t ORDER BY id", "100.00;0.00"},
    // a number read as text: a DECIMAL with its scale, a money with two decimals
    {"SELECT CONCAT('Total ', imp) FROM t ORDER BY id", "Total 100.00;Total 2.50"},
    {"SELECT CONCAT('T ', price) FROM t ORDER BY id", "T 1234.57;T 19.99"},
    {"SELECT CONCAT_WS('-', imp, price, n) FROM t ORDER BY id", "100.00-1234.57-4;2.50-19.99-3"},
    {"SELECT CONCAT('f ', f) FROM t ORDER BY id", "f 1.23457e+006;f 0.5"},
    {"SELECT CONCAT('Total ', COALESCE(dto, 0)) FROM t ORDER BY id", "Total 0.00;Total 5.00"},
    {"SELECT LEN(imp), LEN(price), LEN(CAST(2.5 AS DECIMAL(5,2))) FROM t ORDER BY id", "6|7|4;4|5|4"},
    {"SELECT LEFT(imp, 4), RIGHT(price, 2) FROM t ORDER BY id", "100.|57;2.50|99"},
    {"SELECT LEN(f), LEN(n) FROM t ORDER BY id", "12|1;3|1"},
    // + between a text and a number converts the text to the number's type
    {"SELECT 'Total: ' + imp FROM t", "ERROR 8114"},
    {"SELECT 'Total: ' + price FROM t", "ERROR 8114"},
    {"SELECT s + 1 FROM t ORDER BY id", "ERROR 245"},
    {"SELECT s + 1 FROM t WHERE id = 2", "8"},
    {"SELECT CONVERT(VARCHAR(40), '2.5' + imp), CONVERT(VARCHAR(40), '2.5' + price) FROM t ORDER BY id",
     "102.50|1237.07;5.00|22.49"},
    // ABS, SIGN and ROUND keep the type, SIGN and ROUND of the smaller integers give INT
    {"SELECT CONVERT(VARCHAR(40), ABS(-imp)), CONVERT(VARCHAR(40), ABS(-price)) FROM t ORDER BY id",
     "100.00|1234.57;2.50|19.99"},
    {"SELECT CONVERT(VARCHAR(40), SIGN(imp)), CONVERT(VARCHAR(40), SIGN(-price)), SIGN(n) FROM t ORDER BY id",
     "1.00|-1.00|1;1.00|-1.00|1"},
    {"SELECT CONVERT(VARCHAR(40), ROUND(price, 1)), CONVERT(VARCHAR(40), ROUND(imp, 0)) FROM t ORDER BY id",
     "1234.60|100.00;20.00|3.00"},
    {"SELECT ROUND(b, -1) * 200 FROM t ORDER BY id", "0;50000"},
    // CEILING and FLOOR keep MONEY, give scale 0 of a DECIMAL
    {"SELECT CONVERT(VARCHAR(40), CEILING(price)), CONVERT(VARCHAR(40), FLOOR(price)) FROM t ORDER BY id",
     "1235.00|1234.00;20.00|19.00"},
    {"SELECT CONVERT(VARCHAR(40), CEILING(imp)), CONVERT(VARCHAR(40), FLOOR(imp)) FROM t ORDER BY id", "100|100;3|2"},
    {"SELECT CONVERT(VARCHAR(40), CEILING(price) / 3) FROM t WHERE id = 2", "6.67"},
    // POWER: DECIMAL(38, s) of a DECIMAL(p, s), INT of an INT, MONEY of a money, FLOAT of a text
    {"SELECT POWER(2.0, 0.5), POWER(2, 0.5), POWER('2', 3)", "1.4|1|8"},
    {"SELECT CONVERT(VARCHAR(40), POWER(imp, 2)), POWER(n, 0.5) FROM t ORDER BY id", "10000.00|2;6.25|1"},
    {"SELECT CONVERT(VARCHAR(40), POWER(price, 2)) FROM t ORDER BY id", "1524157.65;399.60"},
    {"SELECT CONVERT(VARCHAR(40), POWER(CAST(2.0 AS DECIMAL(5,2)), -2.0))", "0.25"},
    // a money converted to an integer is rounded; a decimal is cut
    {"SELECT CAST(CAST(2.6 AS MONEY) AS INT), CAST(CAST(-2.6 AS MONEY) AS INT), CAST(CAST(2.5 AS MONEY) AS BIGINT)",
     "3|-3|3"},
    {"SELECT CONVERT(INT, price), CAST(price AS SMALLINT), CAST(imp + 0.6 AS INT) FROM t ORDER BY id",
     "1235|1235|100;20|20|3"},
    {"SELECT CAST(CAST(2.6 AS DECIMAL(5,1)) AS INT), TRY_CAST(CAST(2.6 AS SMALLMONEY) AS INT)", "2|3"},
    {"INSERT INTO t (id, n) SELECT 3, price FROM t WHERE id = 1; UPDATE t SET b = price WHERE id = 2; "
     "SELECT id, n, b FROM t ORDER BY id",
     "1|4|3;2|3|20;3|1235|NULL"},
    // a text compared with numbers in IN and BETWEEN takes their type
    {"SELECT id FROM t WHERE cod IN (1, 2)", "ERROR 245"},
    {"SELECT cod FROM cc WHERE cod IN (1, 2) ORDER BY cod", "1;2"},
    {"SELECT cod FROM cc WHERE cod NOT IN (1, 2)", "03"},
    {"SELECT cod FROM cc WHERE cod BETWEEN 1.5 AND 3 ORDER BY cod", "03;2"},
    {"SELECT id FROM t WHERE cod BETWEEN 1 AND 2", "ERROR 245"},
    {"SELECT id FROM t WHERE cod IN ('x', 'y')", "1"},
};

INSTANTIATE_TEST_SUITE_P(Casos, TiposDeFunciones, ::testing::Combine(::testing::ValuesIn(kCasos), ::testing::Bool()));

// The same rules over the other sources users write: a derived table, a
// CTE, a view (made in a batch of its own, as the server wants it), the
// parts of a UNION, a table after a comma, SELECT ... INTO.
class FuncionesEnFuentes : public pruebas::BaseVacia, public ::testing::WithParamInterface<std::tuple<Caso, bool>> {};

TEST_P(FuncionesEnFuentes, ComoElServidor) {
  const auto& [c, mismoLote] = GetParam();
  QString lote = QString::fromUtf8(c.consulta);
  const bool vista = lote.startsWith(QLatin1StringView("CREATE VIEW"));
  if (mismoLote) lote = QLatin1StringView(kTabla) + (vista ? QStringLiteral("\nGO\n") : QStringLiteral("; ")) + lote;
  else Ejecutar(kTabla);
  EXPECT_EQ(Filas(lote).toStdString(), c.esperado) << c.consulta << (mismoLote ? " (mismo lote)" : "");
}

const Caso kFuentes[] = {
    {"SELECT CONVERT(VARCHAR(40), LAG(imp) OVER (ORDER BY id)) FROM (SELECT id, imp FROM t) x ORDER BY id",
     "NULL;100.00"},
    {"SELECT CONVERT(VARCHAR(40), ant) FROM (SELECT id, LAG(imp) OVER (ORDER BY id) AS ant FROM t) x ORDER BY id",
     "NULL;100.00"},
    {"SELECT CONVERT(VARCHAR(40), rn * 1.5) FROM (SELECT ROW_NUMBER() OVER (ORDER BY id) AS rn FROM t) x ORDER BY rn",
     "1.5;3.0"},
    {"WITH c AS (SELECT id, COALESCE(dto, 0) AS d FROM t) SELECT CONVERT(VARCHAR(40), d) FROM c ORDER BY id",
     "0.00;5.00"},
    {"WITH c AS (SELECT n FROM t) SELECT IIF(n > 3, 'muchos', n) FROM c", "ERROR 245"},
    {"SELECT CONCAT('Total ', imp) FROM (SELECT id, imp FROM t) x ORDER BY id", "Total 100.00;Total 2.50"},
    {"WITH c AS (SELECT id, price FROM t) SELECT CONVERT(VARCHAR(40), CEILING(price)), LEN(price), CONCAT('T ', price) "
     "FROM c ORDER BY id",
     "1235.00|7|T 1234.57;20.00|5|T 19.99"},
    {"WITH c AS (SELECT price FROM t) SELECT CAST(price AS INT) FROM c ORDER BY 1", "20;1235"},
    {"SELECT 'Total: ' + p FROM (SELECT price AS p FROM t) x", "ERROR 8114"},
    {"CREATE VIEW v AS SELECT id, price, imp, n, dto, cod FROM t\nGO\n"
     "SELECT CONVERT(VARCHAR(40), POWER(imp, 2)), CAST(price AS INT), CONCAT('T ', price) FROM v ORDER BY id",
     "10000.00|1235|T 1234.57;6.25|20|T 19.99"},
    {"CREATE VIEW v AS SELECT id, cod FROM t\nGO\nSELECT id FROM v WHERE cod IN (1, 2)", "ERROR 245"},
    {"CREATE VIEW v AS SELECT id, CEILING(price) AS c, COALESCE(dto, 0) AS d FROM t\nGO\n"
     "SELECT CONVERT(VARCHAR(40), c), CONVERT(VARCHAR(40), d) FROM v ORDER BY id",
     "1235.00|0.00;20.00|5.00"},
    {"SELECT CONCAT('T ', p) FROM (SELECT price AS p FROM t WHERE id = 1 UNION ALL SELECT price FROM t WHERE id = 2) x "
     "ORDER BY 1",
     "T 1234.57;T 19.99"},
    {"SELECT CONVERT(VARCHAR(40), LAG(imp) OVER (ORDER BY id)) FROM t UNION ALL "
     "SELECT CONVERT(VARCHAR(40), COALESCE(dto, 0)) FROM t",
     "NULL;100.00;0.00;5.00"},
    {"SELECT CONCAT('T ', p.price) FROM cc x, t p WHERE x.cod = '03' ORDER BY p.id", "T 1234.57;T 19.99"},
    {"SELECT CEILING(price) AS c, LAG(imp) OVER (ORDER BY id) AS l INTO #r FROM t; INSERT INTO #r VALUES (7.125, 7.125); "
     "SELECT CONVERT(VARCHAR(40), c), CONVERT(VARCHAR(40), l) FROM #r ORDER BY c",
     "7.13|7.13;20.00|100.00;1235.00|NULL"},
};

INSTANTIATE_TEST_SUITE_P(Casos, FuncionesEnFuentes, ::testing::Combine(::testing::ValuesIn(kFuentes), ::testing::Bool()));

}  // namespace
}  // namespace tamblor
