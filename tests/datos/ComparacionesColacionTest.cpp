// Texts compared under the collation their operands carry on the server:
// the database's (case, accents and trailing blanks ignored) for literals
// and the columns of the default collation, a column's own where it has
// one. Values that SQLite would compare as bytes: a subquery's value, a
// CASE, a column of a derived table, a CTE or a view that is an expression.
// Each case runs with its table made by an earlier batch, and by the same one.
#include "comun/BaseVacia.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tamblor {
namespace {

// Row 1 holds accents, a comma and capitals, and row 2 is lowercase with ñ and ú. Nombre takes the
// database collation, so 'PEREZ, JULIAN ' equals row 1. Cs carries a case-sensitive collation,
// which keeps its 'Abc' and 'abc' apart; the cases on Cs depend on this.
constexpr const char* kTabla =
    "CREATE TABLE CH (Id INT PRIMARY KEY, Nombre NVARCHAR(40), Cs VARCHAR(10) COLLATE Latin1_General_CS_AS); "
    "INSERT INTO CH VALUES (1, N'Pérez, Julián', 'Abc'), (2, N'núñez', 'abc')";

// One parameterised case; nombre also becomes part of the instance name through Nombre below.
struct Caso {
  const char* nombre;
  // A lote may hold GO lines; the view cases use one so the view is created in its own batch
  // before it is queried.
  const char* lote;      // its last statement gives the rows
  const char* esperado;  // "a|b;c|d", or "ERROR n" with the first error's number
};

// The parameter pairs a case with a flag. The flag says whether the table is built inside the
// case's own text or beforehand.
class ComparacionesColacion : public pruebas::BaseVacia,
                              public ::testing::WithParamInterface<std::tuple<Caso, bool>> {};

TEST_P(ComparacionesColacion, ComoElServidor) {
  const auto& [c, mismoLote] = GetParam();
  QString lote = QString::fromUtf8(c.lote);
  // When true, the table's statements go ahead of the case in the same text, split off by a GO, so
  // creation and query travel in one call as separate batches. Otherwise Ejecutar builds the table
  // first and the case runs alone.
  if (mismoLote) lote = QString::fromUtf8(kTabla) + QStringLiteral("\nGO\n") + lote;
  else Ejecutar(kTabla);
  // The batch is streamed into the failure message so that a failing instance shows which SQL it
  // ran.
  EXPECT_EQ(Filas(lote).toStdString(), c.esperado) << c.lote;
}

// For example, ORDER BY de CASE expects "2;1": ignoring case, 'núñez' sorts before 'Pérez,
// Julián', whereas comparing bytes would put 'P' before 'n' and give "1;2". Likewise columna
// propia por subconsulta expects 0, because 'Abc' keeps Cs's case-sensitive collation when
// compared with 'abc'.
const Caso kCasos[] = {
    // a subquery's value
    {"subconsulta a la derecha",
     "SELECT CASE WHEN 'pérez, julián' = (SELECT Nombre FROM CH WHERE Id = 1) THEN 1 ELSE 0 END", "1"},
    {"subconsulta a la izquierda",
     "SELECT CASE WHEN (SELECT Nombre FROM CH WHERE Id = 1) = 'PEREZ, JULIAN ' THEN 1 ELSE 0 END", "1"},
    {"subconsulta distinta", "SELECT CASE WHEN (SELECT Nombre FROM CH WHERE Id = 1) <> 'perez, julian' THEN 1 ELSE 0 END",
     "0"},
    {"subconsulta y funcion", "SELECT COUNT(*) FROM CH WHERE UPPER(Nombre) = (SELECT LOWER(Nombre) FROM CH WHERE Id = 2)",
     "1"},
    {"subconsulta de MAX", "SELECT CASE WHEN (SELECT MAX(Nombre) FROM CH) = 'PEREZ, JULIAN' THEN 1 ELSE 0 END", "1"},
    {"subconsulta con WITH en la condicion",
     "SELECT COUNT(*) FROM CH WHERE Id = 2 AND (SELECT UPPER(Nombre) FROM CH WHERE Id = 2) = 'nunez'", "1"},
    {"NULLIF de una subconsulta", "SELECT NULLIF((SELECT Nombre FROM CH WHERE Id = 1), 'PEREZ, JULIAN')", "NULL"},
    {"columna propia por subconsulta", "SELECT COUNT(*) FROM CH WHERE (SELECT Cs FROM CH WHERE Id = 1) = 'abc'", "0"},
    // CASE and IIF
    {"CASE entre parentesis",
     "SELECT CASE WHEN (CASE WHEN 1=1 THEN Nombre END) = 'PEREZ, JULIAN' THEN 1 ELSE 0 END FROM CH WHERE Id = 1", "1"},
    {"CASE de columna", "SELECT COUNT(*) FROM CH WHERE CASE WHEN Id = 1 THEN Nombre ELSE 'x' END = 'perez, julian'",
     "1"},
    {"IIF de columna", "SELECT COUNT(*) FROM CH WHERE IIF(Id = 1, Nombre, N'x') = 'PEREZ, JULIAN'", "1"},
    {"CASE y funcion", "SELECT COUNT(*) FROM CH WHERE (CASE WHEN Id > 0 THEN Nombre END) = UPPER(Nombre)", "2"},
    {"ORDER BY de CASE", "SELECT Id FROM CH ORDER BY CASE WHEN Id > 0 THEN Nombre END", "2;1"},
    {"ORDER BY de alias de CASE", "SELECT Id, CASE WHEN Id > 0 THEN Nombre END AS n FROM CH ORDER BY n DESC",
     "1|Pérez, Julián;2|núñez"},
    {"ORDER BY del lugar de CASE", "SELECT Id, CASE WHEN Id > 0 THEN Nombre END FROM CH ORDER BY 2 DESC, 1",
     "1|Pérez, Julián;2|núñez"},
    {"ORDER BY del lugar en UNION",
     "SELECT Nombre FROM CH WHERE Id = 1 UNION SELECT UPPER(Nombre) FROM CH WHERE Id = 2 ORDER BY 1",
     "NÚÑEZ;Pérez, Julián"},
    {"PARTITION BY de CASE",
     "SELECT Id, ROW_NUMBER() OVER (PARTITION BY CASE WHEN Id = 1 THEN UPPER(Nombre) ELSE N'pérez, julián' END "
     "ORDER BY Id) FROM CH ORDER BY Id",
     "1|1;2|2"},
    {"GROUP BY de CASE",
     "SELECT COUNT(*) FROM CH GROUP BY CASE WHEN Id = 1 THEN UPPER(Nombre) ELSE N'perez, julian' END", "2"},
    {"DISTINCT de CASE",
     "SELECT COUNT(*) FROM (SELECT DISTINCT CASE WHEN Id = 1 THEN Nombre ELSE N'PEREZ, JULIAN' END AS d FROM CH) t",
     "1"},
    // columns of derived tables, CTEs and views that are expressions
    {"CTE de funcion", "WITH c AS (SELECT UPPER(Nombre) AS n FROM CH) SELECT COUNT(*) FROM c WHERE n = 'perez, julian'",
     "1"},
    {"CTE de CASE", "WITH c AS (SELECT CASE WHEN Id = 2 THEN Nombre END AS n FROM CH) SELECT Id FROM CH, c WHERE n = 'NUÑEZ'",
     "1;2"},
    {"CTE con columna propia", "WITH c AS (SELECT LTRIM(Cs) AS u FROM CH) SELECT COUNT(*) FROM c WHERE u = 'abc'", "1"},
    {"derivada de funcion en JOIN",
     "SELECT COUNT(*) FROM CH a JOIN (SELECT UPPER(Nombre) n FROM CH) b ON b.n = a.Nombre", "2"},
    {"derivada de funciones de texto",
     "SELECT COUNT(*) FROM (SELECT LEFT(Nombre, 5) AS b, RIGHT(Nombre, 6) AS g, CAST(Nombre AS VARCHAR(40)) AS a "
     "FROM CH WHERE Id = 1) t WHERE b = 'PEREZ' AND g = 'JULIAN' AND a = 'perez, julian'",
     "1"},
    {"derivada de literal", "SELECT COUNT(*) FROM (SELECT 'ABC' AS k) d WHERE d.k = 'abc '", "1"},
    {"derivada de subconsulta",
     "SELECT COUNT(*) FROM (SELECT (SELECT Nombre FROM CH WHERE Id = 2) AS n) d WHERE d.n = 'NUNEZ'", "1"},
    {"derivada de UNION", "SELECT COUNT(*) FROM (SELECT UPPER(Nombre) AS n FROM CH UNION ALL SELECT 'x') u WHERE u.n = 'núñez'",
     "1"},
    {"derivada de UNION que junta",
     "SELECT COUNT(*) FROM (SELECT UPPER(Nombre) AS n FROM CH UNION SELECT LOWER(Nombre) FROM CH) u", "2"},
    {"vista", "CREATE VIEW VCH AS SELECT Id, LOWER(Nombre) AS n, CASE WHEN Id = 1 THEN Nombre END AS c FROM CH\nGO\n"
              "SELECT Id FROM VCH WHERE n = 'NUNEZ' OR c = 'perez, julian' ORDER BY Id",
     "1;2"},
    {"vista unida", "CREATE VIEW VCH AS SELECT Id, UPPER(Nombre) AS n FROM CH\nGO\n"
                    "SELECT COUNT(*) FROM CH JOIN VCH ON VCH.n = CH.Nombre",
     "2"},
    // subqueries in IN and EXISTS
    {"IN de subconsulta", "SELECT COUNT(*) FROM CH a WHERE LOWER(a.Nombre) IN (SELECT UPPER(Nombre) FROM CH)", "2"},
    {"literal IN de subconsulta", "SELECT COUNT(*) FROM CH WHERE Id = 1 AND 'NUNEZ' IN (SELECT LOWER(Nombre) FROM CH)",
     "1"},
    {"EXISTS", "SELECT COUNT(*) FROM CH a WHERE EXISTS (SELECT 1 FROM CH b WHERE UPPER(b.Nombre) = LOWER(a.Nombre))",
     "2"},
    // BETWEEN compares under its first operand's collation
    {"BETWEEN de funcion", "SELECT COUNT(*) FROM CH WHERE UPPER(Nombre) BETWEEN 'o' AND 'q'", "1"},
    {"BETWEEN de literales",
     "SELECT CASE WHEN 'a' BETWEEN 'A' AND 'A' THEN 1 ELSE 0 END, CASE WHEN 'b' NOT BETWEEN 'A' AND 'C' THEN 1 ELSE 0 END",
     "1|0"},
    {"BETWEEN de subconsulta",
     "SELECT CASE WHEN (SELECT Nombre FROM CH WHERE Id = 2) BETWEEN 'N' AND 'NUÑEZ' THEN 1 ELSE 0 END", "1"},
    // ANY, SOME and ALL: = ANY is IN and <> ALL is NOT IN, NULLs included
    {"igual ANY", "SELECT Id FROM CH WHERE LOWER(Nombre) = ANY (SELECT UPPER(Nombre) FROM CH WHERE Id = 2)", "2"},
    {"igual SOME con NULL", "SELECT COUNT(*) FROM CH WHERE NOT (Id = SOME (SELECT NULL UNION ALL SELECT 1))", "0"},
    {"distinto ALL", "SELECT Id FROM CH WHERE Nombre <> ALL (SELECT UPPER(Nombre) FROM CH WHERE Id = 1)", "2"},
    {"distinto ALL de nada", "SELECT COUNT(*) FROM CH WHERE Id != ALL (SELECT Id FROM CH WHERE Id > 5)", "2"},
    {"distinto ALL con NULL", "SELECT COUNT(*) FROM CH WHERE Id <> ALL (SELECT NULL UNION ALL SELECT 1)", "0"},
    {"mayor ALL", "SELECT COUNT(*) FROM CH WHERE Id > ALL (SELECT Id FROM CH)", "ERROR 40517"},
    {"menor ANY", "SELECT COUNT(*) FROM CH WHERE Id < ANY (SELECT Id FROM CH)", "ERROR 40517"},
    // literals alone
    {"literal y literal", "SELECT CASE WHEN 'a' = 'Á ' THEN 1 ELSE 0 END, CASE WHEN N'ñ' = 'Ñ' THEN 1 ELSE 0 END", "1|1"},
    {"literal menor", "SELECT CASE WHEN 'b' > 'A' THEN 1 ELSE 0 END", "1"},
};

// Builds readable instance names. Every character that is not a letter or digit becomes '_', and a
// suffix tells the two runs apart. For example, "subconsulta a la derecha" yields
// subconsulta_a_la_derecha_mismo_lote and subconsulta_a_la_derecha_tabla_previa. The unsigned char
// cast keeps isalnum defined for bytes above 127.
std::string Nombre(const ::testing::TestParamInfo<std::tuple<Caso, bool>>& i) {
  std::string n = std::get<0>(i.param).nombre;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n + (std::get<1>(i.param) ? "_mismo_lote" : "_tabla_previa");
}

// Combine runs every case twice, once with the flag false and once with it true.
INSTANTIATE_TEST_SUITE_P(Casos, ComparacionesColacion,
                         ::testing::Combine(::testing::ValuesIn(kCasos), ::testing::Bool()), Nombre);

}  // namespace
}  // namespace tamblor
