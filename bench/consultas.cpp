// The list lookup dialog on the embedded database with many guests: the
// guest editor's key-field lookup from its call to the dialog on screen,
// its read-and-sort part beside plain SQLite reading the same statement and
// sorting it with the same comparison, and a keystroke in a search box until
// its row is selected. Each figure is the median of several runs.
//
//   bench_consultas [huespedes] [carpeta con Bench.db ya hecha] [corridas]
#include "comun/BaseBench.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/ModeloConsulta.h"
#include "platform/Dialogos.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace tamblor;

using bench::Mediana;

namespace {

const QString kSql = QStringLiteral("SELECT NroDocumento,Nombre FROM H_HUESPED");

// Plain SQLite: the rows as texts, then the list order by the first column.
double Plano(const QString& carpeta) {
  sqlite3* db = nullptr;
  sqlite3_open((carpeta + "/Bench.db").toUtf8().constData(), &db);
  RegistrarFuncionesSqlite(db);
  const double ms = bench::Medir([&] {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSql.toUtf8().constData(), -1, &st, nullptr);
    std::vector<QString> a, b;
    while (sqlite3_step(st) == SQLITE_ROW) {
      a.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
      b.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    }
    sqlite3_finalize(st);
    std::vector<int> orden(a.size());
    std::iota(orden.begin(), orden.end(), 0);
    std::stable_sort(orden.begin(), orden.end(), [&](int x, int y) {
      return ModeloConsulta::Comparar(a[static_cast<size_t>(x)], a[static_cast<size_t>(y)]) < 0;
    });
  });
  sqlite3_close(db);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long total = argc > 1 ? std::atol(argv[1]) : 50000;
  QTemporaryDir temporal;
  const QString carpeta = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporal.path();
  const int corridas = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  if (!bench::PrepararBase(carpeta, total)) return 1;
  if (!bench::ConectarBench(gConexion())) return 1;

  auto guion = std::make_unique<DialogosGuionados>();
  DialogosGuionados& dlg = *guion;
  InstalarDialogos(std::move(guion));
  InstalarConsultas();
  Lib_ClsCons3& consultas = gConsultas3();
  consultas.gConnString = gConexion().CadenaConexion();

  std::vector<double> abrir, leer, plano, tecla, salto;
  long filas = 0;
  for (int i = 0; i < corridas; ++i) {
    // The whole lookup: statement, read, columns, sort, on screen.
    QElapsedTimer t;
    double enPantalla = 0;
    dlg.ResponderModal([&](QDialog& d) {
      auto& f = dynamic_cast<Lib_FrmCons3&>(d);
      f.show();
      QApplication::processEvents();
      enPantalla = static_cast<double>(t.nsecsElapsed()) / 1e6;
      filas = f.ListItemsCount();
      // A keystroke that finds a row far down the list.
      QLineEdit* caja = f.CmbSearch(0);
      const QString buscado = f.Celda(f.ListItemsCount() - 3, 1);
      caja->setText(buscado.left(buscado.size() - 1));
      tecla.push_back(bench::Medir([&] {
        caja->setText(buscado);
        QApplication::processEvents();
      }));
      if (f.Celda(f.SelectedItem(), 1) != buscado) std::fprintf(stderr, "la búsqueda no halló %s\n", qPrintable(buscado));
      // The whole text at once (pasted): the walk from the first row.
      caja->clear();
      salto.push_back(bench::Medir([&] {
        caja->setText(buscado);
        QApplication::processEvents();
      }));
      f.CmdCancelar_Click();
      return int(QDialog::Rejected);
    });
    consultas.CampoDevuelto = QStringLiteral("NroDocumento");
    t.start();
    consultas.ConsultaSearch(kSql, &consultas.CmpsDevueltos);
    abrir.push_back(enPantalla);

    // Read and sort alone, as the dialog's load does them.
    Lib_FrmCons3 f;
    f.SQL = kSql;
    f.OrdenarPorLwv = true;
    leer.push_back(bench::Medir([&] { f.Cargar(); }));
    plano.push_back(Plano(carpeta));
  }

  std::printf("%ld huéspedes, %ld filas en la lista, mediana de %d corridas\n", total, filas, corridas);
  std::printf("%-40s %10s %10s %8s\n", "caso", "consulta", "SQLite", "razón");
  const double l = Mediana(leer), p = Mediana(plano);
  std::printf("%-40s %10.1f %10s %8s\n", "abrir la consulta (ms)", Mediana(abrir), "", "");
  std::printf("%-40s %10.1f %10.1f %8.2f\n", "leer y ordenar (ms)", l, p, p > 0 ? l / p : 0.0);
  std::printf("%-40s %10.2f %10s %8s\n", "tecla en la caja de búsqueda (ms)", Mediana(tecla), "", "");
  std::printf("%-40s %10.2f %10s %8s\n", "texto pegado, fila al final (ms)", Mediana(salto), "", "");
  return 0;
}
