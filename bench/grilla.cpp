// The paged grid on the embedded database with many guests: the time from
// LoadVrDBGrid to the first page shown, to the last page, to a sorted page
// and to the first page of a search over all pages, each beside plain
// SQLite doing the same work (COUNT(*), LIMIT/OFFSET with the same ORDER BY
// and condition). The database is the hotel's own schema, built by the data
// generator.
//
//   bench_grilla [huespedes] [tamaño de página] [carpeta con Bench.db ya hecha]
#include "comun/BaseBench.h"
#include "grid/VrDbGrid.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "datos/FuncionesSqlite.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

using namespace tamblor;

using bench::Medir;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long total = argc > 1 ? std::atol(argv[1]) : 1000000;
  const long tam = argc > 2 ? std::atol(argv[2]) : 50;
  QTemporaryDir temporal;
  const QString carpeta = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporal.path();
  if (!bench::PrepararBase(carpeta, total)) return 1;

  AccesoDatos& a = gConexion();
  if (!bench::ConectarBench(a)) return 1;

  bench::SqlitePlano sqlite(carpeta);
  auto plano = [&](const QString& sql) { return sqlite.Filas(sql); };

  const QString buscado = QStringLiteral("42424");
  const QString condicion =
      QStringLiteral("(CAST(ID AS TEXT) LIKE '%%1%' OR NroDocumento LIKE '%%1%' OR Nombre LIKE '%%1%' OR Localidad "
                     "LIKE '%%1%')")
          .arg(buscado);
  const long paginas = (total + tam - 1) / tam;
  const QString cols = QStringLiteral("ID, NroDocumento, Nombre, Localidad");

  VrDbGrid grid;
  grid.resize(1000, 600);
  grid.SQL(QStringLiteral("SELECT ID, NroDocumento, Nombre, Localidad FROM H_HUESPED"));
  grid.Pagesize(tam);

  struct Fila {
    const char* caso;
    double grilla, sqlite;
  };
  std::vector<Fila> filas;
  filas.push_back({"carga y primera página", Medir([&] { grid.LoadVrDBGrid(); }), Medir([&] {
                     plano("SELECT COUNT(*) FROM H_HUESPED");
                     plano(QStringLiteral("SELECT %1 FROM H_HUESPED LIMIT %2 OFFSET 0").arg(cols).arg(tam));
                   })});
  filas.push_back({"última página", Medir([&] { grid.cmdUltimo_Click(); }), Medir([&] {
                     plano(QStringLiteral("SELECT %1 FROM H_HUESPED LIMIT %2 OFFSET %3")
                               .arg(cols)
                               .arg(tam)
                               .arg((paginas - 1) * tam));
                   })});
  grid.MsFlexGrid().Col(3);
  filas.push_back({"última página ordenada", Medir([&] { grid.ImgOrdenAsc_Click(); }), Medir([&] {
                     plano(QStringLiteral("SELECT %1 FROM H_HUESPED ORDER BY Nombre LIMIT %2 OFFSET %3")
                               .arg(cols)
                               .arg(tam)
                               .arg((paginas - 1) * tam));
                   })});
  filas.push_back({"primera página ordenada", Medir([&] { grid.cmdPrimero_Click(); }), Medir([&] {
                     plano(QStringLiteral("SELECT %1 FROM H_HUESPED ORDER BY Nombre LIMIT %2 OFFSET 0").arg(cols).arg(tam));
                   })});
  // A column without an index: every sorted page sorts the whole table.
  grid.MsFlexGrid().Col(4);
  filas.push_back({"primera página por localidad", Medir([&] { grid.ImgOrdenAsc_Click(); }), Medir([&] {
                     plano(QStringLiteral("SELECT %1 FROM H_HUESPED ORDER BY Localidad LIMIT %2 OFFSET 0").arg(cols).arg(tam));
                   })});
  filas.push_back({"última página por localidad", Medir([&] { grid.cmdUltimo_Click(); }), Medir([&] {
                     plano(QStringLiteral("SELECT %1 FROM H_HUESPED ORDER BY Localidad LIMIT %2 OFFSET %3")
                               .arg(cols)
                               .arg(tam)
                               .arg((paginas - 1) * tam));
                   })});
  grid.MsFlexGrid().Col(1);
  grid.ImgOrdenN_Click();
  grid.cmdPrimero_Click();
  filas.push_back({"búsqueda en todas las páginas", Medir([&] {
                     grid.findChild<QLineEdit*>(QStringLiteral("txtBuscar"))->setText(buscado);
                     grid.BuscarEnGrid();
                   }),
                   Medir([&] {
                     plano("SELECT COUNT(*) FROM H_HUESPED WHERE " + condicion);
                     plano(QStringLiteral("SELECT %1 FROM H_HUESPED WHERE %2 LIMIT %3 OFFSET 0").arg(cols, condicion).arg(tam));
                   })});

  std::printf("%ld huéspedes, páginas de %ld; %lld encontrados por la búsqueda\n", total, tam,
              static_cast<long long>(grid.TotalRegistros()));
  std::printf("%-32s %12s %12s %8s\n", "caso", "grilla ms", "SQLite ms", "razón");
  for (const Fila& f : filas)
    std::printf("%-32s %12.1f %12.1f %8.2f\n", f.caso, f.grilla, f.sqlite, f.sqlite > 0 ? f.grilla / f.sqlite : 0.0);
  return 0;
}
