// The page window read as LIMIT/OFFSET: which texts are rewritten and into
// what, and which ones must stay the literal translation.
#include "tsql/TraductorTSql.h"

#include <gtest/gtest.h>

namespace tamblor {
namespace {

// Translates one batch either literally or with the rewrites enabled, and checks there was no
// error and exactly one statement. The checks are EXPECT, not ASSERT, so execution goes on after a
// failure; with no statements it returns an empty string rather than indexing an empty list, and
// the caller's comparisons then fail as well.
QString Traducido(const QString& tsql, bool literal) {
  const ResultadoTraduccion r = literal ? TraducirLoteLiteral(tsql) : TraducirLote(tsql);
  EXPECT_TRUE(r.error.isEmpty()) << tsql.toStdString() << " -> " << r.error.toStdString();
  EXPECT_EQ(r.sentencias.size(), 1u) << tsql.toStdString();
  return r.sentencias.empty() ? QString() : r.sentencias[0].sql;
}

// One row of the case table; nombre only labels failure messages.
struct CasoVentana {
  const char* nombre;
  const char* tsql;
  const char* sqlite;  // nullptr: stays the literal translation
};

// Value-parameterized fixture with no state of its own; the instantiation below runs the test once
// per entry of kVentanas.
class VentanaPagina : public ::testing::TestWithParam<CasoVentana> {};

TEST_P(VentanaPagina, SeReescribeSoloCuandoEsEquivalente) {
  const CasoVentana& c = GetParam();
  // Case texts are UTF-8 literals, and fromUtf8 keeps any non-ASCII character intact.
  const QString tsql = QString::fromUtf8(c.tsql);
  // Both translations of the same text are needed, because the literal one is the reference the
  // rewritten one is judged against.
  const QString literal = Traducido(tsql, true);
  const QString traducido = Traducido(tsql, false);
  if (c.sqlite) {
    EXPECT_EQ(traducido.toStdString(), c.sqlite) << c.nombre;
    // Requiring a difference from the literal output shows the window rewrite actually fired,
    // rather than the expected text merely coinciding with the plain translation.
    EXPECT_NE(traducido, literal) << c.nombre;
  } else {
    // Comparing as std::string makes a failure print both texts.
    EXPECT_EQ(traducido.toStdString(), literal.toStdString()) << c.nombre;
    // contains is case-sensitive by default, so this looks for the upper-case OFFSET that the
    // rewritten form emits; a rejected pattern must leave no page window behind.
    EXPECT_FALSE(traducido.contains(QStringLiteral("OFFSET"))) << c.nombre;
  }
}

// Each accepted case is the grid's two-TOP page: the outer TOP is the page size and the inner TOP
// the rows to skip. So in "natural page", TOP 50 over NOT IN TOP 100 becomes LIMIT 50 OFFSET 100,
// with NOT IN turned into IN over that window of keys. The key is appended to every ORDER BY as a
// tie-breaker, and a dbo. prefix is dropped. Each rejected case breaks one thing the accepted ones
// share: same table, key, filter terms and sort, a bare * with no alias, a derived table, and TOP
// with NOT IN.
const CasoVentana kVentanas[] = {
    // what the grid writes
    {"natural page", "SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 50 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 100 ID FROM CLIENTES  )  ) AS Paginacion  ",
     "SELECT \"ID\", \"NOMBRE\" FROM (SELECT * FROM CLIENTES WHERE ID IN (SELECT ID FROM CLIENTES ORDER BY ID LIMIT 50 OFFSET 100) ORDER BY ID) AS Paginacion"},
    {"first page", "SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 50 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 0 ID FROM CLIENTES  )  ) AS Paginacion  ",
     "SELECT \"ID\", \"NOMBRE\" FROM (SELECT * FROM CLIENTES WHERE ID IN (SELECT ID FROM CLIENTES ORDER BY ID LIMIT 50 OFFSET 0) ORDER BY ID) AS Paginacion"},
    {"sorted page", "SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 50 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 50 ID FROM CLIENTES   Order by [NOMBRE] Desc )   Order by [NOMBRE] Desc ) AS Paginacion   Order by [NOMBRE] Desc ",
     "SELECT \"ID\", \"NOMBRE\" FROM (SELECT * FROM CLIENTES WHERE ID IN (SELECT ID FROM CLIENTES ORDER BY \"NOMBRE\" Desc, ID LIMIT 50 OFFSET 50) ORDER BY \"NOMBRE\" Desc, ID) AS Paginacion Order by \"NOMBRE\" Desc"},
    {"condition and search, terms in another order",
     "SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 50 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 50 ID FROM CLIENTES WHERE ACTIVO = 1   AND NOMBRE LIKE '%ANA%'  Order by [NOMBRE] Desc )  and NOMBRE LIKE '%ANA%' and ACTIVO = 1    Order by [NOMBRE] Desc ) AS Paginacion WHERE ACTIVO = 1   AND NOMBRE LIKE '%ANA%'  Order by [NOMBRE] Desc ",
     "SELECT \"ID\", \"NOMBRE\" FROM (SELECT * FROM CLIENTES WHERE ID IN (SELECT ID FROM CLIENTES WHERE ACTIVO = 1 AND NOMBRE LIKE '%ANA%' ORDER BY \"NOMBRE\" Desc, ID LIMIT 50 OFFSET 50) ORDER BY \"NOMBRE\" Desc, ID) AS Paginacion WHERE ACTIVO = 1 AND NOMBRE LIKE '%ANA%' Order by \"NOMBRE\" Desc"},
    {"search over all pages, lower-case where",
     "SELECT  [ID]  FROM (SELECT TOP 7 *  FROM T WHERE ID NOT IN (SELECT TOP 14 ID FROM T  where  ( CONVERT(NVARCHAR,[A]) LIKE '%x%' or  CONVERT(NVARCHAR,[B]) LIKE '%x%')  )  and  ( CONVERT(NVARCHAR,[A]) LIKE '%x%' or  CONVERT(NVARCHAR,[B]) LIKE '%x%')  ) AS Paginacion  where  ( CONVERT(NVARCHAR,[A]) LIKE '%x%' or  CONVERT(NVARCHAR,[B]) LIKE '%x%') ",
     "SELECT \"ID\" FROM (SELECT * FROM T WHERE ID IN (SELECT ID FROM T WHERE (TSQL_COMO('%x%', \"A\", NULL, 30, 0) or TSQL_COMO('%x%', \"B\", NULL, 30, 0)) ORDER BY ID LIMIT 7 OFFSET 14) ORDER BY ID) AS Paginacion where (TSQL_COMO('%x%', \"A\", NULL, 30, 0) or TSQL_COMO('%x%', \"B\", NULL, 30, 0))"},
    {"several sort columns, other key",
     "SELECT [C] FROM (SELECT TOP 10 * FROM T WHERE Codigo NOT IN (SELECT TOP 20 Codigo FROM T  Order by [A] Asc , [B] Desc ) Order by [A] Asc , [B] Desc ) AS Paginacion",
     "SELECT \"C\" FROM (SELECT * FROM T WHERE Codigo IN (SELECT Codigo FROM T ORDER BY \"A\" Asc, \"B\" Desc, Codigo LIMIT 10 OFFSET 20) ORDER BY \"A\" Asc, \"B\" Desc, Codigo) AS Paginacion"},
    {"case and blanks do not matter",
     "select * from (select top 5 * from t where id not in (select top 5 ID from T where A=1 and B between 1 and 3 order by a) AND b BETWEEN 1 AND 3 and a = 1 ORDER BY A) as P",
     "select * from (SELECT * FROM t WHERE id IN (SELECT id FROM t WHERE A=1 and B between 1 and 3 ORDER BY a, id LIMIT 5 OFFSET 5) ORDER BY a, id) as P"},
    {"schema prefix", "SELECT * FROM (SELECT TOP 5 * FROM dbo.T WHERE ID NOT IN (SELECT TOP 10 ID FROM dbo.T)) AS P",
     "SELECT * FROM (SELECT * FROM T WHERE ID IN (SELECT ID FROM T ORDER BY ID LIMIT 5 OFFSET 10) ORDER BY ID) AS P"},

    // not the same rows: stays literal
    {"different tables", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM U)) AS P", nullptr},
    {"different keys", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID2 FROM T)) AS P", nullptr},
    {"search on this page only: the filter in the subquery alone",
     "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T  where  A LIKE '%x%'  )  ) AS P  where  A LIKE '%x%' ",
     nullptr},
    {"extra outer term", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T WHERE A = 1) and A = 1 and B = 2) AS P", nullptr},
    {"extra inner term", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T WHERE A = 1 AND B = 2) and A = 1) AS P", nullptr},
    {"top-level OR changes what AND binds",
     "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T WHERE A = 1 OR B = 2) and A = 1 OR B = 2) AS P", nullptr},
    {"different order", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T ORDER BY A) ORDER BY B) AS P", nullptr},
    {"different direction", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T ORDER BY A) ORDER BY A DESC) AS P", nullptr},
    {"order on one side only", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T ORDER BY A)) AS P", nullptr},
    {"order by position", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T ORDER BY 2) ORDER BY 2) AS P", nullptr},
    {"negative skip of page 0", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP -5 ID FROM T)) AS P", nullptr},
    {"quoted name is not the word", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T WHERE [A] = 1) and A = 1) AS P", nullptr},
    {"literal text differs", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T WHERE A = 'x') and A = 'X') AS P", nullptr},
    {"a column list, not *", "SELECT * FROM (SELECT TOP 5 ID, A FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T)) AS P", nullptr},
    {"alias on the table", "SELECT * FROM (SELECT TOP 5 * FROM T x WHERE ID NOT IN (SELECT TOP 10 ID FROM T)) AS P", nullptr},
    {"not a derived table", "SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T)", nullptr},
    {"Oracle form", "SELECT  [ID]  FROM (SELECT *  FROM T WHERE ROWNUM<=50 AND ID NOT IN (SELECT ID FROM T  WHERE  ROWNUM<=100 )  )  Paginacion  ", nullptr},
    {"grouped subquery", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID NOT IN (SELECT TOP 10 ID FROM T GROUP BY ID)) AS P", nullptr},
    {"plain IN", "SELECT * FROM (SELECT TOP 5 * FROM T WHERE ID IN (SELECT TOP 10 ID FROM T)) AS P", nullptr},
};

// No name generator is given, so instances are numbered by their position in kVentanas; the nombre
// field is what identifies a case in failure output.
INSTANTIATE_TEST_SUITE_P(Reglas, VentanaPagina, ::testing::ValuesIn(kVentanas));

}  // namespace
}  // namespace tamblor
