// The grid's page statement (SQL Server form) on the hotel's guest table with
// 1,000,000 guests, three ways: through the embedded engine (the window read
// as LIMIT/OFFSET), its word-for-word translation run on SQLite, and plain
// SQLite fetching the same rows with LIMIT/OFFSET.
//
//   bench_pagina_sql [filas] [carpeta con Bench.db ya hecha]
#include "comun/BaseBench.h"
#include "datos/AccesoDatos.h"
#include "datos/FuncionesSqlite.h"
#include "datos/MotorSqlite.h"
#include "tsql/TraductorTSql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

using namespace tamblor;

namespace {

// Rows per page for every form measured here. It sets the grid statement's TOP, the LIMIT and the
// page count below.
constexpr int kTamPagina = 50;

// Times `f` through bench::Medir and leaves in `filas` the row count of its last call, so the
// three ways' counts can be compared after timing.
double Medir(const std::function<long()>& f, long& filas) {
  return bench::Medir([&] { filas = f(); });
}

// The page window exactly as the grid writes it for SQL Server.
QString SentenciaPagina(long pagina, const QString& orden, const QString& condicion) {
  // Rows before the page: page 1 skips 0, page 3 skips 100.
  const long salto = kTamPagina * pagina - kTamPagina;
  // With a search, `w` adds a WHERE to the statements that have none and `f` extends the inner
  // one's WHERE. Both stay empty without a search.
  const QString w = condicion.isEmpty() ? QString() : QStringLiteral(" where ") + condicion;
  const QString f = condicion.isEmpty() ? QString() : QStringLiteral(" and ") + condicion;
  // The inner query keeps the first 50 rows, in the same order and filter, whose ID is not among
  // the first `salto` IDs; the outer query repeats the filter and order. The multi-argument arg
  // fills %3, %4 and %5 in one pass, so '%42424' in the search is not read as a marker.
  return QStringLiteral("SELECT  [ID], [NroDocumento], [Nombre], [Localidad]  FROM (SELECT TOP %1 *  FROM H_HUESPED WHERE "
                        "ID NOT IN (SELECT TOP %2 ID FROM H_HUESPED %3 %4) %5 %4) AS Paginacion %3 %4")
      .arg(kTamPagina)
      .arg(salto)
      .arg(w, orden, f);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long total = argc > 1 ? std::atol(argv[1]) : 1000000;
  QTemporaryDir temporal;
  const QString carpeta = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporal.path();
  if (!bench::PrepararBase(carpeta, total)) return 1;

  AccesoDatos a;
  if (!bench::ConectarBench(a)) return 1;

  bench::SqlitePlano sqlite(carpeta);
  auto plano = [&](const QString& sql) { return sqlite.Filas(sql); };
  // The engine's row count for `sql`, or -1 when the recordset did not open.
  auto tamblor = [&](const QString& sql) {
    Recordset rs;
    a.AbrirRecordset(sql, rs);
    return rs.Abierto() ? rs.RecordCount() : -1L;
  };
  // Runs the translation only when it yields exactly one statement. Any other count gives -1,
  // which then shows up as differing rows.
  auto literal = [&](const QString& sql) {
    const ResultadoTraduccion r = TraducirLoteLiteral(sql);
    return r.sentencias.size() == 1 ? plano(r.sentencias[0].sql) : -1L;
  };

  // The search over all pages as the grid writes it, and as one would write
  // it for SQLite by hand.
  const QString buscado = QStringLiteral("42424");
  // Builds " ( ID ... LIKE '%42424%' or NroDocumento ... ) ". Only the opening " (" has size 2, so
  // the first column gets no " or ".
  QString busqueda = QStringLiteral(" (");
  for (const char* c : {"ID", "NroDocumento", "Nombre", "Localidad"})
    busqueda += QStringLiteral("%1 CONVERT(NVARCHAR,[%2]) LIKE '%%3%'")
                    .arg(busqueda.size() > 2 ? QStringLiteral(" or ") : QString(), QString::fromLatin1(c), buscado);
  busqueda += QStringLiteral(") ");
  // The same four-column search in the form plain SQLite takes, with the numeric ID cast to text
  // in place of CONVERT.
  const QString aMano = QStringLiteral(
                            "(CAST(ID AS TEXT) LIKE '%%1%' OR NroDocumento LIKE '%%1%' OR Nombre LIKE '%%1%' OR "
                            "Localidad LIKE '%%1%')")
                            .arg(buscado);

  // Ceiling division: 1,000,000 rows give 20,000 pages, and 1,000,001 give 20,001.
  const long paginas = (total + kTamPagina - 1) / kTamPagina;
  std::printf("%ld filas, páginas de %d\n", total, kTamPagina);
  std::printf("%-30s %11s %11s %11s %7s\n", "caso", "motor ms", "literal ms", "SQLite ms", "razón");
  struct Caso {
    const char* nombre;
    long pagina;
    const char* columna;  // sort column, or none
    bool buscar;
  };
  for (const Caso& c : {Caso{"primera, natural", 1, nullptr, false}, Caso{"media, natural", paginas / 2, nullptr, false},
                        Caso{"última, natural", paginas, nullptr, false},
                        Caso{"primera, por nombre", 1, "Nombre", false},
                        Caso{"media, por nombre", paginas / 2, "Nombre", false},
                        Caso{"última, por nombre", paginas, "Nombre", false},
                        Caso{"primera, por localidad", 1, "Localidad", false},
                        Caso{"última, por localidad", paginas, "Localidad", false},
                        Caso{"primera, búsqueda", 1, nullptr, true}}) {
    const QString orden = c.columna ? QStringLiteral(" Order by [%1] Asc ").arg(QString::fromLatin1(c.columna)) : QString();
    const QString sentencia = SentenciaPagina(c.pagina, orden, c.buscar ? busqueda : QString());
    long f1 = 0, f2 = 0, f3 = 0;
    const double t1 = Medir([&] { return tamblor(sentencia); }, f1);
    // The literal form of the last pages builds a list of every skipped key.
    const bool lenta = c.pagina > 1 && c.columna && QString::fromLatin1(c.columna) == u"Localidad";
    const double t2 = lenta ? 0.0 : Medir([&] { return literal(sentencia); }, f2);
    // The same window as `salto`, since (p - 1) * 50 equals 50 * p - 50.
    const QString limite = QStringLiteral("SELECT ID, NroDocumento, Nombre, Localidad FROM H_HUESPED %1 %2 LIMIT %3 OFFSET %4")
                               .arg(c.buscar ? QStringLiteral("WHERE ") + aMano : QString(),
                                    c.columna ? QStringLiteral("ORDER BY ") + QString::fromLatin1(c.columna) : QString())
                               .arg(kTamPagina)
                               .arg((c.pagina - 1) * kTamPagina);
    const double t3 = Medir([&] { return plano(limite); }, f3);
    // The ratio is engine over plain SQLite. A row count that differs from SQLite's is flagged;
    // the literal one is checked only when it ran.
    std::printf("%-30s %11.1f %11.1f %11.1f %7.2f%s\n", c.nombre, t1, t2, t3, t3 > 0 ? t1 / t3 : 0.0,
                f1 == f3 && (lenta || f2 == f3) ? "" : "  (filas distintas)");
  }
  // `n` takes each call's row count, one row for a COUNT, and is never checked.
  long n = 0;
  const double tc = Medir([&] { return tamblor("SELECT COUNT(*) FROM H_HUESPED"); }, n);
  const double tp = Medir([&] { return plano("SELECT COUNT(*) FROM H_HUESPED"); }, n);
  std::printf("%-30s %11.1f %11s %11.1f %7.2f\n", "cuenta", tc, "", tp, tp > 0 ? tc / tp : 0.0);
  // The count under the search, through the grid's T-SQL form on the engine and the hand-written
  // form on SQLite.
  const double tb = Medir([&] { return tamblor("SELECT COUNT(*) FROM H_HUESPED WHERE " + busqueda); }, n);
  const double tbp = Medir([&] { return plano("SELECT COUNT(*) FROM H_HUESPED WHERE " + aMano); }, n);
  std::printf("%-30s %11.1f %11s %11.1f %7.2f\n", "cuenta con búsqueda", tb, "", tbp, tbp > 0 ? tb / tbp : 0.0);
  return 0;
}
