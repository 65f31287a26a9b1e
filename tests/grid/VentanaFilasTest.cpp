// The grid's page statements on real SQLite, translated word for word and
// read as LIMIT/OFFSET: both give the same rows in the same order, and the
// pages of the rewritten form hold every row exactly once.
#include "grid/ConsultaPagina.h"
#include "datos/FuncionesSqlite.h"
#include "tsql/TraductorTSql.h"

#include <QDate>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

using namespace tamblor;
using namespace tamblor::grilla;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// Each instance is a fresh in-memory database with the custom functions registered. Tables and
// rows are created through T-SQL translation.
class Base {
 public:
  Base() {
    sqlite3_open(":memory:", &db_);
    RegistrarFuncionesSqlite(db_);
    // CLIENTES has an index on NOMBRE, PLANA has none, OTROS has a plain INT key with an index,
    // CODIGOS has a text key and VACIA stays empty.
    Correr(QStringLiteral("CREATE TABLE CLIENTES (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, NOMBRE NVARCHAR(50) NULL, "
                          "UNICO NVARCHAR(20) NOT NULL, ACTIVO BIT NOT NULL, ALTA DATETIME NULL, ALTAUNICA DATETIME NOT NULL)"));
    Correr(QStringLiteral("CREATE INDEX IX_CLIENTES_NOMBRE ON CLIENTES (NOMBRE)"));
    Correr(QStringLiteral("CREATE TABLE PLANA (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, NOMBRE NVARCHAR(50) NULL)"));
    Correr(QStringLiteral("CREATE TABLE OTROS (ID INT NOT NULL PRIMARY KEY, NOMBRE NVARCHAR(50) NULL)"));
    Correr(QStringLiteral("CREATE INDEX IX_OTROS_NOMBRE ON OTROS (NOMBRE)"));
    Correr(QStringLiteral("CREATE TABLE CODIGOS (Codigo VARCHAR(4) NOT NULL PRIMARY KEY, Descripcion NVARCHAR(30) NULL)"));
    Correr(QStringLiteral("CREATE TABLE VACIA (ID INT NOT NULL PRIMARY KEY, NOMBRE NVARCHAR(50) NULL)"));
    // Keys not in the order of insertion; names and dates repeat, and
    // differ only in case, accents or trailing blanks.
    const char* nombres[] = {"Ana", "ána", "Bruno", "bruno ", "Carla", nullptr, "Álvaro", "ANA"};
    // Since 17 and 43 share no factor, id = (i*17)%43 + 1 takes every value from 1 to 43 once, out
    // of order: i = 0 gives 1, i = 1 gives 18, i = 2 gives 35. (i*29)%43 likewise makes UNICO
    // unique, and (i*11)%43 × 3 days makes ALTAUNICA unique, while ALTA repeats across 4 months
    // and 7 days. ACTIVO is 0 on every third row.
    for (int i = 0; i < 43; ++i) {
      const int id = (i * 17) % 43 + 1;
      const char* n = nombres[(i * 5) % 8];
      const QString nombre = n ? QStringLiteral("'%1'").arg(Q(n)) : QStringLiteral("NULL");
      const QDate alta(2024, 1 + i % 4, 1 + i % 7);
      Correr(QStringLiteral("INSERT INTO CLIENTES (ID, NOMBRE, UNICO, ACTIVO, ALTA, ALTAUNICA) "
                            "VALUES (%1, %2, '%3', %4, '%5 00:00:00', '%6 00:00:00')")
                 .arg(id)
                 .arg(nombre)
                 .arg(QStringLiteral("%1 %2").arg(Q(n ? n : "x")).arg((i * 29) % 43))
                 .arg(i % 3 ? 1 : 0)
                 .arg(alta.toString(Qt::ISODate), QDate(2023, 12, 31).addDays((i * 11) % 43 * 3).toString(Qt::ISODate)));
      Correr(QStringLiteral("INSERT INTO OTROS (ID, NOMBRE) VALUES (%1, %2)").arg(id).arg(nombre));
      Correr(QStringLiteral("INSERT INTO PLANA (ID, NOMBRE) VALUES (%1, %2)").arg(id).arg(nombre));
    }
    // Codes run from 100 to 122, each once. Each description pairs a number with a prefix, and
    // (i*5)%23 differs for every i, so all descriptions are distinct.
    for (int i = 0; i < 23; ++i)
      Correr(QStringLiteral("INSERT INTO CODIGOS (Codigo, Descripcion) VALUES ('%1', '%2 %3')")
                 .arg((i * 7) % 23 + 100)
                 .arg(i % 2 ? QStringLiteral("par") : QStringLiteral("Impar"))
                 .arg((i * 5) % 23));
  }
  ~Base() { sqlite3_close(db_); }

  // ASSERT_FALSE in this void helper reports a failed statement and leaves only the helper.
  void Correr(const QString& tsql) {
    const QString r = Filas(TraducirLote(tsql));
    ASSERT_FALSE(r.startsWith(QStringLiteral("ERROR"))) << r.toStdString();
  }

  // Every row of the statement's result, one text per row.
  QString Filas(const ResultadoTraduccion& r, QStringList* lista = nullptr) {
    if (!r.error.isEmpty()) return QStringLiteral("ERROR ") + r.error;
    QStringList filas;
    for (const SentenciaSqlite& s : r.sentencias) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db_, s.sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("ERROR ") + QString::fromUtf8(sqlite3_errmsg(db_)) + " [" + s.sql + "]";
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList f;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
          f << (sqlite3_column_type(st, c) == SQLITE_NULL
                    ? QStringLiteral("NULL")
                    : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        filas << f.join(u'|');
      }
      sqlite3_finalize(st);
      // Anything other than SQLITE_DONE after the rows means the step failed partway.
      if (rc != SQLITE_DONE) return QStringLiteral("ERROR ") + QString::fromUtf8(sqlite3_errmsg(db_));
    }
    if (lista) *lista = filas;
    return filas.join(u';');
  }

 private:
  sqlite3* db_ = nullptr;
};

// One paging case: the table and its shown columns, the key, and what the grid would hold as
// condition, order and search.
struct Configuracion {
  const char* nombre;
  const char* tabla;
  const char* lista;
  const char* clave;
  const char* condicion;  // the host's own WHERE, or empty
  const char* orden;      // OrderBy
  const char* filtro;     // FiltroBusqueda
  const char* fechas;     // date columns, "|"-separated
  bool total;             // the order (with the table's own order) leaves no ties
  long minimo;            // rows the statement selects at least
};

// A search for "a" across both shown columns, written as text comparisons.
const char* kBuscado = " ( CONVERT(NVARCHAR,[ID]) LIKE '%a%' or  CONVERT(NVARCHAR,[NOMBRE]) LIKE '%a%') ";
// ALTA is shown as text through CONVERT style 103. The case also names ALTA in fechas.
const char* kFecha = "[ID], [NOMBRE], CONVERT(NVARCHAR,[ALTA],103) AS [ALTA]";

const Configuracion kConfiguraciones[] = {
    {"natural", "PLANA", "[ID], [NOMBRE]", "ID", "", "", "", "", true, 40},
    {"by a unique column", "CLIENTES", "[ID], [UNICO]", "ID", "", " Order by [UNICO] Asc ", "", "", true, 40},
    {"by a unique column descending", "CLIENTES", "[ID], [UNICO]", "ID", "", " Order by [UNICO] Desc ", "", "", true, 40},
    {"two columns", "CLIENTES", "[ID], [ACTIVO], [UNICO]", "ID", "", " Order by [ACTIVO] Asc , [UNICO] Desc ", "", "",
     true, 40},
    {"searched", "PLANA", "[ID], [NOMBRE]", "ID", "", "", kBuscado, "", true, 10},
    {"own condition, search and sort", "CLIENTES", "[ID], [UNICO]", "ID", "ACTIVO = 1", " Order by [UNICO] Desc ",
     "NOMBRE LIKE '%AN%'", "", true, 3},
    {"date sorted", "CLIENTES", "[ID], [UNICO], CONVERT(NVARCHAR,[ALTAUNICA],103) AS [ALTAUNICA]", "ID", "",
     " Order by [ALTAUNICA] Desc ", "", "ALTAUNICA", true, 40},
    {"text key, sorted", "CODIGOS", "[Codigo], [Descripcion]", "Codigo", "", " Order by [Descripcion] Asc ", "", "",
     true, 20},
    {"empty table", "VACIA", "[ID], [NOMBRE]", "ID", "", " Order by [NOMBRE] Asc ", "", "", true, 0},
    // Ties, or a table whose rows lie apart from their key: the literal form
    // is itself arbitrary there, so only the rewritten one is checked.
    {"by name, ties", "CLIENTES", "[ID], [NOMBRE]", "ID", "", " Order by [NOMBRE] Asc ", "", "", false, 40},
    {"by name descending, ties", "CLIENTES", "[ID], [NOMBRE]", "ID", "", " Order by [NOMBRE] Desc ", "", "", false, 40},
    {"date sorted, ties", "CLIENTES", kFecha, "ID", "", " Order by [ALTA] Asc ", "", "ALTA", false, 40},
    {"searched and sorted, ties", "CLIENTES", "[ID], [NOMBRE]", "ID", "", " Order by [NOMBRE] Desc ", kBuscado, "",
     false, 10},
    // Natural order over a table with other indexes: the literal form reads
    // the rows in the order of whichever index SQLite picks.
    {"natural, other indexes", "CLIENTES", "[ID], [NOMBRE]", "ID", "", "", "", "", false, 40},
    {"searched, other indexes", "CLIENTES", "[ID], [NOMBRE]", "ID", "", "", kBuscado, "", false, 10},
    {"key apart from the rows, natural", "OTROS", "[ID], [NOMBRE]", "ID", "", "", "", "", false, 40},
    {"key apart from the rows, sorted", "OTROS", "[ID], [NOMBRE]", "ID", "", " Order by [NOMBRE] Asc ", "", "", false,
     40},
    {"text key, natural", "CODIGOS", "[Codigo], [Descripcion]", "Codigo", "", "", "", "", false, 20},
};

// gtest uses this to name each parameter in its output and failure messages.
void PrintTo(const Configuracion& c, std::ostream* os) { *os << c.nombre; }

class VentanaFilas : public ::testing::TestWithParam<Configuracion> {};

TEST_P(VentanaFilas, LiteralYReescritaDanLasMismasFilas) {
  const Configuracion& c = GetParam();
  Base base;
  // The host statement: "SELECT * FROM <table>", with the case's WHERE when present and two
  // trailing blanks.
  QString sql = QStringLiteral("SELECT * FROM %1").arg(Q(c.tabla));
  if (*c.condicion) sql += QStringLiteral(" WHERE ") + Q(c.condicion);
  sql += QStringLiteral("  ");
  const QStringList fechas = Q(c.fechas).split(u'|', Qt::SkipEmptyParts);
  const QString condicion = ArmarFiltro(sql, Q(c.filtro));

  // Every row of the statement in the page order, with the key last.
  const QString orden = OrdenExterior(Q(c.orden), fechas, Q(c.tabla));
  const QString todas = QStringLiteral("SELECT %1 FROM %2 %3 %4 %5")
                            .arg(Q(c.lista), Q(c.tabla), condicion,
                                 orden.trimmed().isEmpty() ? QStringLiteral("ORDER BY") : orden + QStringLiteral(","),
                                 Q(c.clave));
  QStringList esperadas;
  const QString e = base.Filas(TraducirLote(todas), &esperadas);
  ASSERT_FALSE(e.startsWith(QStringLiteral("ERROR"))) << todas.toStdString() << "\n" << e.toStdString();
  const long total = static_cast<long>(esperadas.size());
  // minimo guards against a reference that is empty by mistake: 40 for the 43-row tables, 10 for
  // the searches and 0 for VACIA.
  ASSERT_GE(total, c.minimo) << c.nombre;

  // With 43 rows, pages of 7 give 7 pages with 1 row on the last, and pages of 100 give a single
  // page.
  for (const int64_t tam : {int64_t{7}, int64_t{100}}) {
    // At least 1, so the empty table still asks for page 1.
    const int64_t ultima = std::max<int64_t>(CantidadPaginas(total, tam), 1);
    QStringList vistas;
    // Goes one page past the last, to check that a page beyond the end returns no rows.
    for (int64_t pagina = 1; pagina <= ultima + 1; ++pagina) {
      DatosVentana d;
      d.sql = sql;
      d.primaryKey = Q(c.clave);
      d.pagesize = tam;
      d.textoPagina = QString::number(pagina);
      d.orderBy = Q(c.orden);
      d.filtroBusqueda = Q(c.filtro);
      d.condicionWhere = condicion;
      const QString sentencia = SentenciaPagina(Q(c.lista), d, fechas);
      const std::string donde = std::string(c.nombre) + ", page " + std::to_string(pagina) + " of " +
                                std::to_string(tam) + ": " + sentencia.toStdString();

      const ResultadoTraduccion reescrita = TraducirLote(sentencia);
      // The rewritten form is one statement that reads by OFFSET.
      ASSERT_EQ(reescrita.sentencias.size(), 1u) << donde;
      EXPECT_TRUE(reescrita.sentencias[0].sql.contains(QStringLiteral(" OFFSET "))) << donde;
      QStringList filas;
      const QString r = base.Filas(reescrita, &filas);
      ASSERT_FALSE(r.startsWith(QStringLiteral("ERROR"))) << donde << "\n" << r.toStdString();
      // The literal translation is compared only where the order leaves no ties, since elsewhere
      // its row order is itself arbitrary.
      if (c.total) {
        const QString l = base.Filas(TraducirLoteLiteral(sentencia));
        EXPECT_EQ(r.toStdString(), l.toStdString()) << donde;
      }
      // For 43 rows in pages of 7, page 7 gives min(7, 43 − 42) = 1 row, and page 8 gives 0.
      const int64_t cuantas = pagina > ultima ? 0 : std::min<int64_t>(tam, total - (pagina - 1) * tam);
      EXPECT_EQ(filas.size(), cuantas) << donde;
      vistas << filas;
    }
    // The pages one after another are the whole result, each row once.
    EXPECT_EQ(vistas.join(u';').toStdString(), esperadas.join(u';').toStdString()) << c.nombre << ", pages of " << tam;
  }
}

// One test instance runs for each configuration, named through PrintTo.
INSTANTIATE_TEST_SUITE_P(Paginas, VentanaFilas, ::testing::ValuesIn(kConfiguraciones));

}  // namespace
