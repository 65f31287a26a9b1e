// The statements the paged grid sends to the embedded engine, as its
// benchmark drives it (load, last page, sorts, search over all pages), keep
// their translated text and their query plans: the rules that give texts
// the database collation leave them alone.
#include "db/CrearBase.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "datos/FuncionesSqlite.h"
#include "grid/VrDbGrid.h"
#include "platform/Componentes.h"

#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tamblor {
namespace {

// What the grid sent, translated, before those rules existed.
const char* const kSentencias[] = {
    "SELECT ID, NroDocumento, Nombre, Localidad FROM H_HUESPED LIMIT 1",
    "SELECT COUNT(*) FROM (SELECT ID, NroDocumento, Nombre, Localidad FROM H_HUESPED) AS Conteo",
    "SELECT \"ID\", \"NroDocumento\", \"Nombre\", \"Localidad\" FROM (SELECT * FROM H_HUESPED WHERE ID IN (SELECT ID "
    "FROM H_HUESPED ORDER BY ID LIMIT 10 OFFSET 0) ORDER BY ID) AS Paginacion",
    "SELECT \"ID\", \"NroDocumento\", \"Nombre\", \"Localidad\" FROM (SELECT * FROM H_HUESPED WHERE ID IN (SELECT ID "
    "FROM H_HUESPED ORDER BY ID LIMIT 10 OFFSET 290) ORDER BY ID) AS Paginacion",
    "SELECT \"ID\", \"NroDocumento\", \"Nombre\", \"Localidad\" FROM (SELECT * FROM H_HUESPED WHERE ID IN (SELECT ID "
    "FROM H_HUESPED ORDER BY \"Nombre\" Asc, ID LIMIT 10 OFFSET 290) ORDER BY \"Nombre\" Asc, ID) AS Paginacion Order "
    "by \"Nombre\" Asc",
    "SELECT \"ID\", \"NroDocumento\", \"Nombre\", \"Localidad\" FROM (SELECT * FROM H_HUESPED WHERE ID IN (SELECT ID "
    "FROM H_HUESPED ORDER BY \"Nombre\" Asc, ID LIMIT 10 OFFSET 0) ORDER BY \"Nombre\" Asc, ID) AS Paginacion Order by "
    "\"Nombre\" Asc",
    "SELECT \"ID\", \"NroDocumento\", \"Nombre\", \"Localidad\" FROM (SELECT * FROM H_HUESPED WHERE ID IN (SELECT ID "
    "FROM H_HUESPED ORDER BY \"Localidad\" Asc, ID LIMIT 10 OFFSET 0) ORDER BY \"Localidad\" Asc, ID) AS Paginacion "
    "Order by \"Localidad\" Asc",
    "SELECT \"ID\", \"NroDocumento\", \"Nombre\", \"Localidad\" FROM (SELECT * FROM H_HUESPED WHERE ID IN (SELECT ID "
    "FROM H_HUESPED ORDER BY \"Localidad\" Asc, ID LIMIT 10 OFFSET 290) ORDER BY \"Localidad\" Asc, ID) AS Paginacion "
    "Order by \"Localidad\" Asc",
    "SELECT COUNT(*) FROM (SELECT \"ID\", \"NroDocumento\", \"Nombre\", \"Localidad\" FROM H_HUESPED where "
    "(TSQL_COMO('%42424%', \"ID\", NULL, 30, 0) or TSQL_COMO('%42424%', \"NroDocumento\", NULL, 30, 0) or "
    "TSQL_COMO('%42424%', \"Nombre\", NULL, 30, 0) or TSQL_COMO('%42424%', \"Localidad\", NULL, 30, 0))) AS Conteo",
    "SELECT \"ID\", \"NroDocumento\", \"Nombre\", \"Localidad\" FROM (SELECT * FROM H_HUESPED WHERE ID IN (SELECT ID "
    "FROM H_HUESPED WHERE (TSQL_COMO('%42424%', \"ID\", NULL, 30, 0) or TSQL_COMO('%42424%', \"NroDocumento\", NULL, "
    "30, 0) or TSQL_COMO('%42424%', \"Nombre\", NULL, 30, 0) or TSQL_COMO('%42424%', \"Localidad\", NULL, 30, 0)) "
    "ORDER BY ID LIMIT 10 OFFSET 0) ORDER BY ID) AS Paginacion where (TSQL_COMO('%42424%', \"ID\", NULL, 30, 0) or "
    "TSQL_COMO('%42424%', \"NroDocumento\", NULL, 30, 0) or TSQL_COMO('%42424%', \"Nombre\", NULL, 30, 0) or "
    "TSQL_COMO('%42424%', \"Localidad\", NULL, 30, 0))",
};

// The query plan of each statement above, its steps joined by " / ".
const char* const kPlanes[] = {
    "SCAN H_HUESPED",
    "SCAN H_HUESPED USING COVERING INDEX sqlite_autoindex_H_HUESPED_1",
    "SEARCH H_HUESPED USING INTEGER PRIMARY KEY (rowid=?) / LIST SUBQUERY 1 / SCAN H_HUESPED",
    "SEARCH H_HUESPED USING INTEGER PRIMARY KEY (rowid=?) / LIST SUBQUERY 1 / SCAN H_HUESPED",
    "SEARCH H_HUESPED USING INTEGER PRIMARY KEY (rowid=?) / LIST SUBQUERY 1 / SCAN H_HUESPED USING COVERING INDEX IX_H_HUESPED_Nombre / USE TEMP B-TREE FOR ORDER BY",
    "SEARCH H_HUESPED USING INTEGER PRIMARY KEY (rowid=?) / LIST SUBQUERY 1 / SCAN H_HUESPED USING COVERING INDEX IX_H_HUESPED_Nombre / USE TEMP B-TREE FOR ORDER BY",
    "SEARCH H_HUESPED USING INTEGER PRIMARY KEY (rowid=?) / LIST SUBQUERY 1 / SCAN H_HUESPED / USE TEMP B-TREE FOR ORDER BY / USE TEMP B-TREE FOR ORDER BY",
    "SEARCH H_HUESPED USING INTEGER PRIMARY KEY (rowid=?) / LIST SUBQUERY 1 / SCAN H_HUESPED / USE TEMP B-TREE FOR ORDER BY / USE TEMP B-TREE FOR ORDER BY",
    "SCAN H_HUESPED",
    "SEARCH H_HUESPED USING INTEGER PRIMARY KEY (rowid=?) / LIST SUBQUERY 1 / SCAN H_HUESPED",
};

// The translated SELECTs of a trace file, each once, in order.
QStringList SelectsTrazados(const QString& archivo) {
  // Returns an empty list when the trace cannot be read, which makes the comparison below fail
  // instead of crashing.
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString t = QString::fromUtf8(f.readAll());
  // A trace entry starts with a "yyyy-MM-dd hh:mm:ss.zzz " timestamp at the beginning of a line.
  // Splitting there keeps an entry that spans several lines whole.
  static const QRegularExpression entrada(QStringLiteral(R"((?m)^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} )"));
  QStringList r;
  for (const QString& e : t.split(entrada, Qt::SkipEmptyParts)) {
    if (!e.startsWith(QLatin1StringView("sqlite: SELECT"))) continue;
    // Drops the 8-character "sqlite: " prefix. The first occurrence of a repeated statement is
    // kept and its place fixes the order.
    const QString sql = e.mid(8).trimmed();
    if (!r.contains(sql)) r << sql;
  }
  return r;
}

// Runs EXPLAIN QUERY PLAN and collects column 3, the step's detail text. A statement that fails to
// prepare returns "ERROR: " with the engine's message, so the mismatch shows why.
QString Plan(sqlite3* db, const QString& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
    return QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db));
  QStringList pasos;
  while (sqlite3_step(st) == SQLITE_ROW) pasos << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
  sqlite3_finalize(st);
  return pasos.join(QStringLiteral(" / "));
}

TEST(PaginaTraducida, LaGrillaEnviaLoMismoConElMismoPlan) {
  QTemporaryDir carpeta;
  ASSERT_TRUE(carpeta.isValid());
  // Saved so it can be restored at the end; an empty value means the variable was unset.
  const QByteArray datosAntes = qgetenv("TAMBLOR_DATOS");
  qputenv("TAMBLOR_DATOS", carpeta.path().toUtf8());
  datos::OpcionesDatos o;
  // 300 guests in pages of 10 make the last page start at OFFSET 290, as the expected statements
  // show.
  o.huespedes = 300;
  // CrearBase returns an empty text on success and the error text otherwise.
  ASSERT_EQ(datos::CrearBase(carpeta.path(), QStringLiteral("Bench"), o).toStdString(), "");

  const QString traza = carpeta.path() + QStringLiteral("/traza.txt");
  // Set before connecting, so every statement the grid sends is traced.
  qputenv("TAMBLOR_TRAZA_SQL", traza.toUtf8());
  {
    // The block ends the grid and the connection before the components are reset and the file is
    // opened directly below.
    AccesoDatos& a = gConexion();
    a.BaseDatos(QStringLiteral("Bench"));
    a.Conectar();
    ASSERT_TRUE(a.Conectado());
    // The benchmark's steps, with pages of 10.
    VrDbGrid grid;
    grid.resize(1000, 600);
    grid.SQL(QStringLiteral("SELECT ID, NroDocumento, Nombre, Localidad FROM H_HUESPED"));
    grid.Pagesize(10);
    grid.LoadVrDBGrid();
    grid.cmdUltimo_Click();
    // Grid column 0 is the ordinal, so column 3 is Nombre and column 4 is Localidad in the sorts
    // that follow.
    grid.MsFlexGrid().Col(3);
    grid.ImgOrdenAsc_Click();
    grid.cmdPrimero_Click();
    grid.MsFlexGrid().Col(4);
    grid.ImgOrdenAsc_Click();
    grid.cmdUltimo_Click();
    grid.MsFlexGrid().Col(1);
    // Afterwards the page order is by ID again, as the search statements show.
    grid.ImgOrdenN_Click();
    grid.cmdPrimero_Click();
    grid.findChild<QLineEdit*>(QStringLiteral("txtBuscar"))->setText(QStringLiteral("42424"));
    // The search yields a COUNT and a first page, both filtered by TSQL_COMO over the four
    // columns.
    grid.BuscarEnGrid();
    a.Conectado(false);
  }
  ReiniciarComponentes();
  qunsetenv("TAMBLOR_TRAZA_SQL");

  QStringList esperadas;
  for (const char* s : kSentencias) esperadas << QString::fromUtf8(s);
  const QStringList enviadas = SelectsTrazados(traza);
  // Comparing the joined texts prints both lists in full on a mismatch. The size assertion then
  // protects the indexing in the loop below.
  EXPECT_EQ(enviadas.join(u'\n').toStdString(), esperadas.join(u'\n').toStdString());
  ASSERT_EQ(enviadas.size(), esperadas.size());

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((carpeta.path() + QStringLiteral("/Bench.db")).toUtf8().constData(), &db), SQLITE_OK);
  // Without the registered functions, statements using TSQL_COMO would fail to prepare when their
  // plans are asked for.
  RegistrarFuncionesSqlite(db);
  ASSERT_EQ(std::size(kPlanes), std::size(kSentencias));
  for (size_t i = 0; i < std::size(kSentencias); ++i)
    EXPECT_EQ(Plan(db, enviadas[static_cast<int>(i)]).toStdString(), kPlanes[i]) << kSentencias[i];
  sqlite3_close(db);
  if (datosAntes.isEmpty()) qunsetenv("TAMBLOR_DATOS");
  else qputenv("TAMBLOR_DATOS", datosAntes);
}

}  // namespace
}  // namespace tamblor
