// The paged grid on the embedded database with many guests: the time from
// LoadVrDBGrid to the first page shown, to the last page, to a sorted page
// and to the first page of a search over all pages, each beside plain
// SQLite doing the same work (COUNT(*), LIMIT/OFFSET with the same ORDER BY
// and condition). The database is the hotel's own schema, built by the data
// generator.
//
// Each step runs several times (5 unless told), alternating grid and plain
// SQLite; medians are printed, of the clock and of the processor time (on a
// machine busy with other work, the clock also counts the waits for a core).
//
//   bench_grilla [huespedes] [tamaño de página] [carpeta con Bench.db ya hecha] [veces]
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
#include <algorithm>
#include <functional>
#include <vector>

using namespace tamblor;

using bench::Medir;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long total = argc > 1 ? std::atol(argv[1]) : 1000000;
  const long tam = argc > 2 ? std::atol(argv[2]) : 50;
  const int veces = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;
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
  grid.LoadVrDBGrid();

  // Each step runs `veces` times, grid and plain SQLite one after the other
  // and in turns first; the state a step starts from is set up untimed
  // before each run. The figures are medians.
  struct Paso {
    const char* caso;
    std::function<void()> preparar, grilla, sqlite;
  };
  auto ordenar = [&](int col, bool asc) {
    grid.MsFlexGrid().Col(col);
    if (asc) grid.ImgOrdenAsc_Click();
    else grid.ImgOrdenN_Click();
  };
  const std::vector<Paso> pasos = {
      {"carga y primera página", [] {}, [&] { grid.LoadVrDBGrid(); },
       [&] {
         plano("SELECT COUNT(*) FROM H_HUESPED");
         plano(QStringLiteral("SELECT %1 FROM H_HUESPED LIMIT %2 OFFSET 0").arg(cols).arg(tam));
       }},
      {"última página", [&] { grid.cmdPrimero_Click(); }, [&] { grid.cmdUltimo_Click(); },
       [&] {
         plano(QStringLiteral("SELECT %1 FROM H_HUESPED LIMIT %2 OFFSET %3").arg(cols).arg(tam).arg((paginas - 1) * tam));
       }},
      {"última página ordenada",
       [&] {
         ordenar(1, false);
         grid.cmdUltimo_Click();
         grid.MsFlexGrid().Col(3);
       },
       [&] { grid.ImgOrdenAsc_Click(); },
       [&] {
         plano(QStringLiteral("SELECT %1 FROM H_HUESPED ORDER BY Nombre LIMIT %2 OFFSET %3")
                   .arg(cols)
                   .arg(tam)
                   .arg((paginas - 1) * tam));
       }},
      {"primera página ordenada",
       [&] {
         ordenar(3, true);
         grid.cmdUltimo_Click();
       },
       [&] { grid.cmdPrimero_Click(); },
       [&] { plano(QStringLiteral("SELECT %1 FROM H_HUESPED ORDER BY Nombre LIMIT %2 OFFSET 0").arg(cols).arg(tam)); }},
      // A column without an index: every sorted page sorts the whole table.
      {"primera página por localidad",
       [&] {
         ordenar(1, false);
         grid.cmdPrimero_Click();
         grid.MsFlexGrid().Col(4);
       },
       [&] { grid.ImgOrdenAsc_Click(); },
       [&] { plano(QStringLiteral("SELECT %1 FROM H_HUESPED ORDER BY Localidad LIMIT %2 OFFSET 0").arg(cols).arg(tam)); }},
      {"última página por localidad",
       [&] {
         ordenar(4, true);
         grid.cmdPrimero_Click();
       },
       [&] { grid.cmdUltimo_Click(); },
       [&] {
         plano(QStringLiteral("SELECT %1 FROM H_HUESPED ORDER BY Localidad LIMIT %2 OFFSET %3")
                   .arg(cols)
                   .arg(tam)
                   .arg((paginas - 1) * tam));
       }},
      {"búsqueda en todas las páginas",
       [&] {
         // The search adds to the grid's filter: each run starts without one.
         grid.Toolbar1_ButtonClick(QStringLiteral("ACTUALIZAR"));
         ordenar(1, false);
         grid.cmdPrimero_Click();
       },
       [&] {
         grid.findChild<QLineEdit*>(QStringLiteral("txtBuscar"))->setText(buscado);
         grid.BuscarEnGrid();
       },
       [&] {
         plano("SELECT COUNT(*) FROM H_HUESPED WHERE " + condicion);
         plano(QStringLiteral("SELECT %1 FROM H_HUESPED WHERE %2 LIMIT %3 OFFSET 0").arg(cols, condicion).arg(tam));
       }},
  };

  struct Fila {
    const char* caso;
    double grilla, sqlite, grillaProceso, sqliteProceso;
  };
  std::vector<Fila> filas;
  for (const Paso& p : pasos) {
    std::vector<double> g, s, gp, sp;
    auto medir = [](const std::function<void()>& f, std::vector<double>& reloj, std::vector<double>& proceso) {
      double ms = 0;
      reloj.push_back(Medir([&] { ms = bench::MedirProceso(f); }));
      proceso.push_back(ms);
    };
    for (int i = 0; i < veces; ++i) {
      p.preparar();
      if (i % 2 == 0) {
        medir(p.grilla, g, gp);
        medir(p.sqlite, s, sp);
      } else {
        medir(p.sqlite, s, sp);
        medir(p.grilla, g, gp);
      }
    }
    filas.push_back({p.caso, bench::Mediana(g), bench::Mediana(s), bench::Mediana(gp), bench::Mediana(sp)});
  }

  std::printf("%ld huéspedes, páginas de %ld, medianas de %d veces; %lld encontrados por la búsqueda\n", total, tam, veces,
              static_cast<long long>(grid.TotalRegistros()));
  std::printf("%-32s %12s %12s %8s %12s %12s %8s\n", "caso", "grilla ms", "SQLite ms", "razón", "grilla CPU", "SQLite CPU",
              "razón");
  auto razon = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  for (const Fila& f : filas)
    std::printf("%-32s %12.1f %12.1f %8.2f %12.1f %12.1f %8.2f\n", f.caso, f.grilla, f.sqlite, razon(f.grilla, f.sqlite),
                f.grillaProceso, f.sqliteProceso, razon(f.grillaProceso, f.sqliteProceso));
  return 0;
}
