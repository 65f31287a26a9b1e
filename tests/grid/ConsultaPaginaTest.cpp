// The page statements as text, byte for byte, in both dialects.
#include "grid/ConsultaPagina.h"
#include "platform/Error.h"

#include "comun/ImprimirQt.h"

#include <gtest/gtest.h>

using namespace tamblor;
using namespace tamblor::grilla;

namespace {

// Converts a UTF-8 literal to QString, so accented and plain literals build the same way
// everywhere in the file.
QString Q(const char* s) { return QString::fromUtf8(s); }

// The statement as the grid holds it after a load: two trailing blanks.
const QString kClientes = Q("SELECT ID, NOMBRE FROM CLIENTES  ");
// Same trailing two blanks as kClientes, but with a WHERE of its own, so the filter cases must
// join two conditions.
const QString kActivos = Q("SELECT ID, NOMBRE FROM CLIENTES WHERE ACTIVO = 1  ");
// The search condition used as filtroBusqueda; ArmarFiltro folds it into condicionWhere before
// each paged case runs.
const QString kAna = Q("NOMBRE LIKE '%ANA%'");

// One row of the paged cases: nombre becomes the test's name, and esperado is the whole statement
// text that SentenciaPagina must return for that sql, page, order, filter and dialect.
struct CasoPagina {
  const char* nombre;
  QString sql;
  QString pagina;
  QString orderBy;
  QString filtro;
  bool oracle;
  const char* esperado;
};

// Holds no state; it only gives TEST_P its parameter type.
class PaginaEjemplos : public ::testing::TestWithParam<CasoPagina> {};

// Sets up the window the way the grid does after a load: key ID, 50 rows per page, search mode 2,
// and condicionWhere built by ArmarFiltro from the same sql and filter. The case therefore also
// checks that those two functions agree.
TEST_P(PaginaEjemplos, TextoExacto) {
  const CasoPagina& c = GetParam();
  DatosVentana d;
  d.sql = c.sql;
  d.primaryKey = Q("ID");
  d.pagesize = 50;
  d.textoPagina = c.pagina;
  d.orderBy = c.orderBy;
  d.filtroBusqueda = c.filtro;
  d.condicionWhere = ArmarFiltro(c.sql, c.filtro);
  d.find = 2;
  d.oracle = c.oracle;
  // Rows skipped are (page - 1) * pagesize; for page 3 that is 2 * 50 = 100. SQL Server writes
  // this as TOP 100 in the NOT IN subquery and puts the alias after AS. Oracle writes ROWNUM<=100
  // and ROWNUM<=50 instead, and leaves out AS.
  EXPECT_EQ(SentenciaPagina(Q("[ID], [NOMBRE]"), d), Q(c.esperado));
}

// The naming lambda turns nombre into the suffix of each instance, so every nombre must be unique
// and usable as a gtest name.
INSTANTIATE_TEST_SUITE_P(
    Casos, PaginaEjemplos,
    ::testing::Values(
        CasoPagina{"SqlServerPagina3", kClientes, Q("3"), {}, {}, false,
                   "SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 50 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 100 ID FROM "
                   "CLIENTES  )  ) AS Paginacion  "},
        CasoPagina{"OraclePagina3", kClientes, Q("3"), {}, {}, true,
                   "SELECT  [ID], [NOMBRE]  FROM (SELECT *  FROM CLIENTES WHERE ROWNUM<=50 AND ID NOT IN (SELECT ID FROM "
                   "CLIENTES  WHERE  ROWNUM<=100 )  )  Paginacion  "},
        CasoPagina{"SqlServerFiltroOrden", kActivos, Q("2"), Q(" Order by [NOMBRE] Desc "), kAna, false,
                   "SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 50 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 50 ID FROM "
                   "CLIENTES WHERE ACTIVO = 1   AND NOMBRE LIKE '%ANA%'  Order by [NOMBRE] Desc )  and NOMBRE LIKE "
                   "'%ANA%' and ACTIVO = 1    Order by [NOMBRE] Desc ) AS Paginacion WHERE ACTIVO = 1   AND NOMBRE LIKE "
                   "'%ANA%'  Order by [NOMBRE] Desc "},
        CasoPagina{"OracleFiltroOrden", kActivos, Q("2"), Q(" Order by [NOMBRE] Desc "), kAna, true,
                   "SELECT  [ID], [NOMBRE]  FROM (SELECT *  FROM CLIENTES WHERE ROWNUM<=50 AND ID NOT IN (SELECT ID FROM "
                   "CLIENTES WHERE ACTIVO = 1   AND NOMBRE LIKE '%ANA%' AND  ROWNUM<=50  Order by [NOMBRE] Desc )  and "
                   "NOMBRE LIKE '%ANA%' and ACTIVO = 1    Order by [NOMBRE] Desc )  Paginacion WHERE ACTIVO = 1   AND "
                   "NOMBRE LIKE '%ANA%'  Order by [NOMBRE] Desc "},
        CasoPagina{"Pagina1SaltoCero", kClientes, Q("1"), {}, {}, false,
                   "SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 50 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 0 ID FROM "
                   "CLIENTES  )  ) AS Paginacion  "},
        // Beyond 16 bits: page 40,000 of 50 rows skips 1,999,950.
        CasoPagina{"PaginaGrande", kClientes, Q("40000"), {}, {}, false,
                   "SELECT  [ID], [NOMBRE]  FROM (SELECT TOP 50 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 1999950 ID "
                   "FROM CLIENTES  )  ) AS Paginacion  "}),
    [](const auto& info) { return std::string(info.param.nombre); });

// JOIN and GROUP BY, in any case, give an empty window from ArmarSQLPagina. EsSinPaginar agrees
// for those statements and also flags EXEC, but not a plain SELECT.
TEST(Ventana, SinPaginarParaJoinYGroupBy) {
  for (const char* sql : {"SELECT a.ID FROM A a INNER JOIN B b ON a.ID = b.ID  ",
                          "SELECT Tipo, COUNT(*) FROM T GROUP BY Tipo  ", "select x from t Group By x  "}) {
    DatosVentana d;
    d.sql = Q(sql);
    d.pagesize = 10;
    d.textoPagina = Q("1");
    EXPECT_TRUE(ArmarSQLPagina(d).isEmpty()) << sql;
    EXPECT_TRUE(EsSinPaginar(Q(sql)));
  }
  EXPECT_TRUE(EsSinPaginar(Q("EXEC sp_Lista 1 ")));
  EXPECT_FALSE(EsSinPaginar(kClientes));
}

// With find = 1 the search narrows only the NOT IN subquery. kClientes has no WHERE, so the filter
// enters there with a lowercase "where". Page 1 skips TOP 0.
TEST(Ventana, FindUnoDejaElFiltroFueraDelSelectInterior) {
  DatosVentana d;
  d.sql = kClientes;
  d.pagesize = 10;
  d.textoPagina = Q("1");
  d.filtroBusqueda = kAna;
  d.condicionWhere = ArmarFiltro(d.sql, kAna);
  d.find = 1;
  EXPECT_EQ(ArmarSQLPagina(d),
            Q(" FROM (SELECT TOP 10 *  FROM CLIENTES WHERE ID NOT IN (SELECT TOP 0 ID FROM CLIENTES  where NOMBRE LIKE "
              "'%ANA%' )  ) AS Paginacion "));
}

// The select list converts FechaAlta to text under the same name, so an ORDER BY outside the
// window would sort the text rather than the date.
TEST(Ventana, OrdenDeFechaPorLaTablaDerivada) {
  DatosVentana d;
  d.sql = Q("SELECT ID, Nombre, FechaAlta FROM H_HUESPED  ");
  d.pagesize = 10;
  d.textoPagina = Q("1");
  d.orderBy = Q(" Order by [FechaAlta] Desc , [Nombre] Asc ");
  // The third argument names the columns that get this treatment: the date columns whose converted
  // value hides the table's own column.
  const QString s = SentenciaPagina(Q("[ID], [Nombre], CONVERT(NVARCHAR,[FechaAlta],103) AS [FechaAlta]"), d,
                                    {Q("FechaAlta")});
  // Inside the window the table's column is meant; outside, the derived one.
  EXPECT_TRUE(s.contains(Q("FROM H_HUESPED   Order by [FechaAlta] Desc , [Nombre] Asc )")));
  EXPECT_TRUE(s.endsWith(Q("AS Paginacion   Order by Paginacion.[FechaAlta] Desc , [Nombre] Asc "))) << s.toStdString();
  // A column that OrdenExterior finds already prefixed with the derived table's name is left as it
  // is, not prefixed twice.
  EXPECT_EQ(OrdenExterior(Q(" Order by Paginacion.[FechaAlta] Asc "), {Q("FechaAlta")}, Q("Paginacion")),
            Q(" Order by Paginacion.[FechaAlta] Asc "));
}

// One ArmarFiltro case: the statement, the extra filter, and the condition text expected back.
struct CasoFiltro {
  const char* sql;
  const char* filtro;
  const char* esperado;
};

// ArmarFiltro keeps the statement's WHERE as written, up to any ORDER BY and in its original case.
// It joins the filter with " AND ", or adds " where " when the statement has none. With neither a
// WHERE nor a filter it returns an empty string.
TEST(Filtro, Casos) {
  const CasoFiltro casos[] = {
      {"SELECT ID FROM T  ", "", ""},
      {"SELECT ID FROM T  ", "X = 1", " where X = 1"},
      {"SELECT ID FROM T WHERE A = 1  ", "", "WHERE A = 1  "},
      {"SELECT ID FROM T where A = 1 ORDER BY ID  ", "X = 1", "where A = 1  AND X = 1"},
      {"SELECT ID FROM T WHERE A = 1 order by ID", "", "WHERE A = 1 "},
  };
  for (const auto& c : casos) EXPECT_EQ(ArmarFiltro(Q(c.sql), Q(c.filtro)), Q(c.esperado)) << c.sql;
  // This statement's only ORDER BY lies inside a nested SELECT before the WHERE; ArmarFiltro
  // throws Error for it.
  EXPECT_THROW(ArmarFiltro(Q("SELECT (SELECT TOP 1 X FROM Y ORDER BY X) FROM T WHERE A = 1"), {}), Error);
}

// One ArmarOrderBy case: the two mode numbers, the ORDER BY clause in force, the column clicked,
// and the clause expected.
struct CasoOrden {
  int ordenSent;
  int order;
  const char* actual;
  const char* campo;
  const char* esperado;
};

// From the rows: ordenSent 2 starts at Desc and 1 at Asc. A different column replaces the clause
// when order is 1 and is appended when order is 2. A column already present moves to the end with
// its direction flipped. ordenSent 3 keeps the current clause, and 0 returns an empty one.
TEST(Orden, SimpleYMultiple) {
  const QString sql = Q("SELECT ID, NOMBRE FROM CLIENTES  ");
  const CasoOrden casos[] = {
      {2, 1, "", "[NOMBRE]", " Order by [NOMBRE] Desc "},
      {1, 1, " Order by [ID] Desc ", "[NOMBRE]", " Order by [NOMBRE] Asc "},
      {1, 2, "", "[X]", " Order by [X] Asc "},
      {2, 2, " Order by [NOMBRE] Asc ", "[ID]", " Order by [NOMBRE] Asc , [ID] Desc "},
      {2, 2, " Order by [NOMBRE] Asc , [ID] Desc ", "[NOMBRE]", " Order by  [ID] Desc , [NOMBRE] Desc "},
      {2, 2, " Order by [X] Asc ", "[X]", " Order by [X] Desc "},
      {3, 1, " Order by [X] Asc ", "[Y]", " Order by [X] Asc "},
      {0, 1, " Order by [X] Asc ", "[Y]", ""},
  };
  // Each failure prints the expected clause, which tells the rows apart.
  for (const auto& c : casos)
    EXPECT_EQ(ArmarOrderBy(sql, c.ordenSent, c.order, Q(c.actual), Q(c.campo)), Q(c.esperado)) << c.esperado;
  // With ordenSent 0 the result is the statement's own ORDER BY tail, kept in its own case and
  // spacing.
  EXPECT_EQ(ArmarOrderBy(Q("SELECT ID FROM T ORDER BY Nombre  "), 0, 1, {}, {}), Q(" ORDER BY Nombre  "));
}

// CargarAlias skips TOP n and returns one bracketed field/alias pair per aliased column, plus an
// empty ParAlias at the end; columns without an alias add nothing.
TEST(Alias, ParesYEquivalencias) {
  const auto lista = CargarAlias(Q("SELECT TOP 2000 ID, Nombre as [Nombre Cliente], c.Domicilio as Dir FROM T"));
  ASSERT_EQ(lista.size(), 3u);
  EXPECT_EQ(lista[0], (ParAlias{Q("[Nombre]"), Q("[Nombre Cliente]")}));
  EXPECT_EQ(lista[1], (ParAlias{Q("[c.Domicilio]"), Q("[Dir]")}));
  EXPECT_EQ(lista[2], ParAlias{});
  // EquiCampo compares without regard to case. With false it maps an alias back to its field, with
  // true a field to its alias, and it returns any name it doesn't find unchanged.
  EXPECT_EQ(EquiCampo(lista, Q("[nombre CLIENTE]"), false), Q("[Nombre]"));
  EXPECT_EQ(EquiCampo(lista, Q("[c.domicilio]"), true), Q("[Dir]"));
  EXPECT_EQ(EquiCampo(lista, Q("[ID]"), false), Q("[ID]"));

  // A list without aliases still holds the empty closing pair, so its size is 1.
  EXPECT_EQ(CargarAlias(Q("SELECT ID FROM T")).size(), 1u);
  // Capitals, a comma right after the alias, and doubled blanks that keep
  // the text from being found again: the parser still ends.
  const auto otra = CargarAlias(Q("SELECT A AS X, B  as Y FROM T"));
  // Two pairs plus the closing empty one.
  ASSERT_EQ(otra.size(), 3u);
  EXPECT_EQ(otra[0], (ParAlias{Q("[A]"), Q("[X]")}));
  EXPECT_EQ(otra[1], (ParAlias{Q("[B]"), Q("[Y]")}));
}

// ArmarListaCampos rewrites a shown alias as "field as alias" so that the query still selects it;
// names without an alias pass through untouched.
TEST(ListaCampos, AliasVuelvenComoCampoAsAlias) {
  const auto alias = CargarAlias(Q("SELECT ID, NOMBRE AS [Nombre Completo] FROM CLIENTES"));
  EXPECT_EQ(ArmarListaCampos(Q("[ID], [Nombre Completo]"), alias), Q("[ID], [NOMBRE] as [Nombre Completo]"));
  EXPECT_EQ(ArmarListaCampos(Q("[ID], [NOMBRE]"), alias), Q("[ID], [NOMBRE]"));
}

// SentenciaPrueba returns a one-row statement. It adds TOP 1 and cuts at ORDER BY, leaving the
// blank before it, and leaves a statement that already has TOP untouched.
TEST(Prueba, SentenciaDeUnaFila) {
  struct {
    const char* sql;
    bool eleccion;
    const char* esperado;
  } casos[] = {
      {"SELECT ID FROM T  ", false, "SELECT TOP 1 ID FROM T  "},
      {"SELECT ID FROM T Order By ID  ", false, "SELECT TOP 1 ID FROM T "},
      {"SELECT TOP 5 ID FROM T Order By ID  ", false, "SELECT TOP 5 ID FROM T Order By ID  "},
      {"select ID from T ORDER BY ID", true, "SELECT TOP 1 ID from T "},
  };
  for (const auto& c : casos) EXPECT_EQ(SentenciaPrueba(Q(c.sql), c.eleccion), Q(c.esperado)) << c.sql;
}

// Builds the column descriptions a probe would return, from name/type pairs.
std::vector<InfoCampo> Campos(std::initializer_list<std::pair<const char*, int>> l) {
  std::vector<InfoCampo> v;
  for (auto& [n, t] : l) {
    InfoCampo c;
    c.nombre = Q(n);
    c.tipo = t;
    v.push_back(c);
  }
  return v;
}

TEST(Campos, ListasDeLaSonda) {
  const auto l = ArmarCampos(Campos({{"ID", adtipo::Integer},
                                     {"Nombre", adtipo::VarWChar},
                                     {"Notas", adtipo::LongVarWChar},
                                     {"Alta", adtipo::DBTimeStamp},
                                     {"Foto", adtipo::LongVarBinary}}),
                             Q("ID"), 103, false, {});
  EXPECT_EQ(l.Campos, Q("[ID], [Nombre], CONVERT(NVARCHAR,[Alta],103) AS [Alta]"));
  EXPECT_EQ(l.CamposSelect, Q("[ID], [Nombre],[Alta]"));
  EXPECT_EQ(l.ColumnasFecha, Q("|3|"));
  EXPECT_EQ(l.EntradasFiltro, (QStringList{Q("Todos"), Q("ID"), Q("Nombre"), Q("Alta")}));
  EXPECT_EQ(l.NombresFecha, QStringList{Q("Alta")});

  // The key test looks for [ID] whatever the key: a lone ID column gets it twice.
  EXPECT_EQ(ArmarCampos(Campos({{"ID", adtipo::Integer}}), Q("ID"), 103, false, {}).Campos, Q("[ID], ID"));
  // A key not among the columns is appended bare to both lists. A date column in first place keeps
  // the leading blank before its CONVERT.
  const auto sinId = ArmarCampos(Campos({{"Fecha", adtipo::DBTimeStamp}, {"Cod", adtipo::VarWChar}}),
                                 Q("NroDocumento"), 103, false, {});
  EXPECT_EQ(sinId.Campos, Q(" CONVERT(NVARCHAR,[Fecha],103) AS [Fecha], [Cod], NroDocumento"));
  EXPECT_EQ(sinId.CamposSelect, Q("[Fecha], [Cod], NroDocumento"));

  // With true and a saved list, Campos uses the lowercase convert form, and the search choices
  // hold only Alta. Alta is the only date column, yet ColumnasFecha stays empty.
  const auto b = ArmarCampos(Campos({{"ID", adtipo::Integer}, {"Alta", adtipo::DBTimeStamp}}), Q("ID"), 103, true,
                             Q("[Alta], [ID]"));
  EXPECT_EQ(b.Campos, Q("[ID],convert(nvarchar,[Alta],103) as [Alta]"));
  EXPECT_EQ(b.EntradasFiltro, (QStringList{Q("Todos"), Q("Alta")}));
  EXPECT_TRUE(b.ColumnasFecha.isEmpty());
  EXPECT_EQ(ArmarCampos({}, Q("ID"), 103, true, {}).EntradasFiltro, QStringList{Q("Todos")});
}

// Arguments: headers, date column names, the column chosen (0 means all), its header, the text
// typed, the aliases, and an optional date formatter. In "all" mode the non-date columns are ORed
// through CONVERT ... LIKE; a date column joins as an equality only when the text reads as a date.
TEST(Busqueda, CondicionesTodosYUnaColumna) {
  const QStringList enc{Q("ID"), Q("Nombre"), Q("Alta")};
  const QStringList fechas{Q("alta")};  // a date by its name, in any case
  const auto alias = CargarAlias(Q("SELECT ID FROM T"));
  EXPECT_EQ(CondicionBusqueda(enc, fechas, 0, Q("Todos"), Q("ana"), alias).condicion,
            Q(" ( CONVERT(NVARCHAR,[ID]) LIKE '%ana%' or  CONVERT(NVARCHAR,[Nombre]) LIKE '%ana%') "));
  EXPECT_EQ(CondicionBusqueda(enc, fechas, 0, Q("Todos"), Q("15/03/2020"), alias).condicion,
            Q(" ( CONVERT(NVARCHAR,[ID]) LIKE '%15/03/2020%' or  CONVERT(NVARCHAR,[Nombre]) LIKE '%15/03/2020%' or  "
              "[Alta] = '15/03/2020') "));
  EXPECT_EQ(CondicionBusqueda(enc, fechas, 2, Q("Nombre"), Q("ana"), alias).condicion,
            Q(" CONVERT(NVARCHAR,[Nombre]) LIKE '%ana%'"));
  // Text that doesn't read as a date, searched in a date column, gives no condition and sets
  // fechaInvalida.
  const auto mala = CondicionBusqueda(enc, fechas, 3, Q("Alta"), Q("ayer"), alias);
  EXPECT_TRUE(mala.fechaInvalida);
  EXPECT_TRUE(mala.condicion.isEmpty());
  const auto literal = [](const QDate& d) { return "'" + d.toString(Q("yyyy-MM-dd")) + "'"; };
  // "1/2/21" is read day first: 1 February 2021, then written by the formatter passed in.
  EXPECT_EQ(CondicionBusqueda(enc, fechas, 3, Q("Alta"), Q("1/2/21"), alias, literal).condicion,
            Q(" [Alta] = '2021-02-01'"));
  // Blank text: no condition at all.
  EXPECT_TRUE(CondicionBusqueda(enc, fechas, 0, Q("Todos"), Q("   "), alias).condicion.isEmpty());
  // Only date columns and no date: a condition that holds for no row.
  EXPECT_EQ(CondicionBusqueda({Q("Alta")}, {Q("Alta")}, 0, Q("Todos"), Q("x"), alias).condicion, Q(" (1=0) "));
  // Aliased headers search the field behind them.
  const auto conAlias = CargarAlias(Q("SELECT NOMBRE as [Nombre Completo] FROM T"));
  EXPECT_EQ(CondicionBusqueda({Q("Nombre Completo")}, {}, 1, Q("Nombre Completo"), Q("x"), conAlias).condicion,
            Q(" CONVERT(NVARCHAR,[NOMBRE]) LIKE '%x%'"));
}

TEST(Busqueda, ApostrofesDuplicados) {
  // Each apostrophe is doubled, so the whole text stays inside one LIKE literal.
  const auto c = CondicionBusqueda({Q("Nombre")}, {}, 1, Q("Nombre"), Q("O'Brien'; DROP TABLE T--"), {});
  EXPECT_EQ(c.condicion, Q(" CONVERT(NVARCHAR,[Nombre]) LIKE '%O''Brien''; DROP TABLE T--%'"));
}

// An empty filter takes the new part as it is. A blank one is kept and the part is added without
// "and": "  " + " A" gives "   A". Otherwise the two are joined with " and ".
TEST(Busqueda, FiltroSeAcumula) {
  EXPECT_EQ(AgregarAlFiltro({}, Q(" A")), Q(" A"));
  EXPECT_EQ(AgregarAlFiltro(Q("  "), Q(" A")), Q("   A"));
  EXPECT_EQ(AgregarAlFiltro(Q(" A"), Q(" B")), Q(" A and  B"));
}

// When the statement has no WHERE, SentenciaFiltrada swaps in the given field list and adds "
// where "; the case with a WHERE keeps its own list and adds " and " after cutting ORDER BY. A
// grouped count wraps the statement and applies the filter outside, on the derived table Conteo.
TEST(Conteo, SentenciasDeConteo) {
  EXPECT_EQ(SentenciaConteo(kClientes, Q("[ID], [NOMBRE]"), {}),
            Q("SELECT COUNT(*) FROM (SELECT ID, NOMBRE FROM CLIENTES  ) AS Conteo"));
  EXPECT_EQ(SentenciaFiltrada(kClientes, Q("[ID], [NOMBRE]"), kAna),
            Q("SELECT [ID], [NOMBRE] FROM CLIENTES   where NOMBRE LIKE '%ANA%'"));
  EXPECT_EQ(SentenciaFiltrada(Q("SELECT ID FROM T WHERE A=1 ORDER BY ID  "), Q("[ID]"), kAna),
            Q("SELECT ID FROM T WHERE A=1  and NOMBRE LIKE '%ANA%'"));
  EXPECT_EQ(SentenciaConteo(Q("SELECT ID FROM T ORDER BY ID  "), Q("[ID]"), {}),
            Q("SELECT COUNT(*) FROM (SELECT ID FROM T ) AS Conteo"));
  EXPECT_EQ(SentenciaConteo(Q("SELECT T, COUNT(*) AS N FROM X GROUP BY T  "), {}, Q("[T] = 1")),
            Q("SELECT COUNT(*) FROM (SELECT T, COUNT(*) AS N FROM X GROUP BY T  ) AS Conteo WHERE [T] = 1"));
  EXPECT_EQ(SentenciaSinPaginar(Q("SELECT T FROM X GROUP BY T ORDER BY T"), Q("[T] = 1")),
            Q("SELECT * FROM (SELECT T FROM X GROUP BY T ) AS Consulta WHERE [T] = 1"));
  EXPECT_EQ(SentenciaSinPaginar(Q("exec sp_x "), Q("[T] = 1")), Q("exec sp_x "));
}

// A statement that is not paged, narrowed or counted, is read as a derived
// table that names every column it has.
TEST(Conteo, LaTablaDerivadaNombraCadaColumna) {
  // Each case pairs the column names a statement reports with the names its derived table must
  // give them.
  struct {
    QStringList columnas;
    QStringList nombres;
  } casos[] = {
      {{Q("Localidad"), Q("")}, {Q("Localidad"), Q("Columna2")}},
      {{Q(""), Q(" "), Q("N")}, {Q("Columna1"), Q("Columna2"), Q("N")}},
      // a repeated name (a join's two keys) keeps the first, whatever the case
      {{Q("ID"), Q("id"), Q("Nombre")}, {Q("ID"), Q("Columna2"), Q("Nombre")}},
      // a made name never takes one the statement has
      {{Q(""), Q("Columna1"), Q("Columna1_2")}, {Q("Columna1_3"), Q("Columna1"), Q("Columna1_2")}},
      {{Q("a]b"), Q("Nombre Completo")}, {Q("Columna1"), Q("Nombre Completo")}},
      {{}, {}},
  };
  // Read from the cases: a blank name becomes ColumnaN by position. A repeat (any case), or a name
  // holding "]", also gets a made name. A made name already taken gets _2, _3 and so on: Columna1
  // and Columna1_2 are taken, so the first column becomes Columna1_3.
  for (const auto& c : casos) EXPECT_EQ(NombresDerivados(c.columnas), c.nombres) << c.columnas.join(u'|').toStdString();

  // Its second column has no name, so the derived table must name it Columna2 before the search
  // condition can refer to it.
  const QString agrupada = Q("SELECT Localidad, COUNT(*) FROM H_HUESPED GROUP BY Localidad ORDER BY Localidad  ");
  const QStringList columnas{Q("Localidad"), Q("")};
  const QString f = Q(" ( CONVERT(NVARCHAR,[Localidad]) LIKE '%a%' or  CONVERT(NVARCHAR,[Columna2]) LIKE '%a%') ");
  EXPECT_EQ(SentenciaSinPaginar(agrupada, f, columnas),
            Q("SELECT * FROM (SELECT Localidad, COUNT(*) FROM H_HUESPED GROUP BY Localidad ) AS Consulta ([Localidad], "
              "[Columna2]) WHERE ") + f);
  EXPECT_EQ(SentenciaConteo(agrupada, {}, f, columnas),
            Q("SELECT COUNT(*) FROM (SELECT Localidad, COUNT(*) FROM H_HUESPED GROUP BY Localidad ) AS Conteo "
              "([Localidad], [Columna2]) WHERE ") + f);
  EXPECT_EQ(SentenciaFilasContadas(agrupada, {}, f, columnas),
            Q("SELECT * FROM (SELECT Localidad, COUNT(*) FROM H_HUESPED GROUP BY Localidad ) AS Conteo ([Localidad], "
              "[Columna2]) WHERE ") + f);
  // Without a search the statement runs as it is; the count names the columns too.
  EXPECT_EQ(SentenciaSinPaginar(agrupada, {}, columnas), agrupada);
  // Without a search, the statement that lists the counted rows is the statement itself; ORDER BY
  // stays.
  EXPECT_EQ(SentenciaFilasContadas(agrupada, {}, {}, columnas), agrupada);
  EXPECT_EQ(SentenciaConteo(agrupada, {}, {}, columnas),
            Q("SELECT COUNT(*) FROM (SELECT Localidad, COUNT(*) FROM H_HUESPED GROUP BY Localidad ) AS Conteo "
              "([Localidad], [Columna2])"));
  // A paged statement's count stays as it was, whatever the columns.
  EXPECT_EQ(SentenciaConteo(kClientes, Q("[ID], [NOMBRE]"), kAna, {Q("ID"), Q("NOMBRE")}),
            Q("SELECT COUNT(*) FROM (SELECT [ID], [NOMBRE] FROM CLIENTES   where NOMBRE LIKE '%ANA%') AS Conteo"));
  // An EXEC is never wrapped, whatever columns it reports.
  EXPECT_EQ(SentenciaSinPaginar(Q("exec sp_x "), Q("[T] = 1"), {Q("T")}), Q("exec sp_x "));
}

// CantidadPaginas rounds up: 25 records at 10 a page give 3. 0 records give 0 pages, and a page
// size of 0 with 1 record gives 1. Counts go past 32 bits, as in 5,000,000,000 / 2000 = 2,500,000.
TEST(Paginas, CuentaYTexto) {
  struct {
    int64_t total, tam, esperado;
  } casos[] = {{25, 10, 3}, {25, 25, 1}, {25, 26, 1}, {0, 10, 0}, {1, 0, 1},
               // Beyond 16 bits, pages and records alike.
               {1000000, 5, 200000}, {5000000000LL, 2000, 2500000}};
  for (const auto& c : casos) EXPECT_EQ(CantidadPaginas(c.total, c.tam), c.esperado);
  // The text keeps its fixed blanks before "Página" and before the number, at any width of number.
  EXPECT_EQ(TextoPaginas(3, 12), Q("        Página        3 de 12"));
  EXPECT_EQ(TextoPaginas(40000, 200000), Q("        Página        40000 de 200000"));
}

// Accepted forms include d/m/yyyy, d-m-yy (99 reads as 1999) and yyyy-mm-dd. An impossible day
// such as 31/02, or a word, reads as no date.
TEST(Fechas, LecturaDeFechas) {
  EXPECT_EQ(LeerFecha(Q("15/03/2020")), QDate(2020, 3, 15));
  EXPECT_EQ(LeerFecha(Q("1-2-99")), QDate(1999, 2, 1));
  EXPECT_EQ(LeerFecha(Q("2020-03-15")), QDate(2020, 3, 15));
  EXPECT_FALSE(LeerFecha(Q("31/02/2020")));
  EXPECT_FALSE(LeerFecha(Q("ana")));
  // TablaPrincipal returns the table after FROM, without its with(nolock) hint.
  EXPECT_EQ(TablaPrincipal(Q("SELECT * from H_HUESPED with(nolock) ")), Q("H_HUESPED"));
}

}  // namespace

namespace {

// Servers refuse the COUNT wrapper over an unnamed or repeated column; the
// rows are then counted on the client.
TEST(ContarRegistros, SiElServidorRechazaLaCuentaSeCuentanLasFilas) {
  // Records every statement opened, in order. Any COUNT statement fails the way a server does;
  // anything else returns three rows.
  QStringList abiertas;
  auto abrir = [&](const QString& sql, tamblor::Recordset& rs) {
    abiertas << sql;
    if (sql.startsWith("SELECT COUNT(*)")) throw tamblor::Error(8155, "No column name was specified");
    tamblor::ResultadoConsulta r;
    r.tieneColumnas = true;
    tamblor::InfoCampo campo;
    campo.nombre = "T";
    r.campos.push_back(campo);
    for (int i = 0; i < 3; ++i) r.filas.push_back({tamblor::Variante(i)});
    rs.Cargar(r);
  };
  const QString sql = "SELECT T, COUNT(*) FROM X GROUP BY T  ";
  // The COUNT attempt fails, so the rows of the statement itself are opened and counted: two opens
  // in all, the second being the statement unchanged.
  EXPECT_EQ(tamblor::grilla::ContarRegistros(sql, {}, {}, abrir), 3);
  ASSERT_EQ(abiertas.size(), 2);
  EXPECT_EQ(abiertas[1], sql);
  abiertas.clear();
  // With a search, the rows counted come from the statement wrapped as Conteo with the condition
  // outside.
  EXPECT_EQ(tamblor::grilla::ContarRegistros(sql, {}, "[T] = 1", abrir), 3);
  EXPECT_EQ(abiertas[1], "SELECT * FROM (SELECT T, COUNT(*) FROM X GROUP BY T  ) AS Conteo WHERE [T] = 1");
}

}  // namespace
