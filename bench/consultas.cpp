// The list lookup dialog on the embedded database with many guests, stored
// in random order of their numbers as a table filled over years is: the
// guest editor's key-field lookup from its call to the dialog on screen,
// its read-and-sort part, each beside plain SQLite reading the same
// statement and ordering it as the dialog does; the memory before the
// dialog opens, while it is open and after it closes; and a keystroke in a
// search box until its row is selected. Each figure is the median of
// several runs, the dialog and plain SQLite taking turns.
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

struct Tiempo {
  double reloj = 0, proceso = 0;  // ms of the clock and of processor time
};

// Plain SQLite: the rows as texts, then the list's order by the first column.
// `db` stays open from run to run, as the program's connection does.
Tiempo Plano(sqlite3* db) {
  // Freeing the texts is left out of the time, as the dialog frees them on closing.
  std::vector<QString> a, b;
  Tiempo t;
  t.reloj = bench::Medir([&] { t.proceso = bench::MedirProceso([&] {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSql.toUtf8().constData(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      a.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
      b.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    }
    sqlite3_finalize(st);
    const std::vector<int> orden = ModeloConsulta::Orden(a.size(), [&a](size_t i) { return QStringView(a[i]); }, false);
    if (orden.size() != a.size()) std::fprintf(stderr, "orden incompleto\n");
  }); });
  return t;
}

// Whether the first rows come in document order: such a table flatters every sort.
bool EnOrdenDeDocumento(const QString& carpeta) {
  sqlite3* db = nullptr;
  sqlite3_open((carpeta + "/Bench.db").toUtf8().constData(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT NroDocumento FROM H_HUESPED LIMIT 1000", -1, &st, nullptr);
  bool ordenado = true;
  QString previo;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const QString d = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (d < previo) ordenado = false;
    previo = d;
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ordenado;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long total = argc > 1 ? std::atol(argv[1]) : 50000;
  QTemporaryDir temporal;
  const QString carpeta = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporal.path();
  const int corridas = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  if (!bench::PrepararBase(carpeta, total, true)) return 1;
  if (EnOrdenDeDocumento(carpeta))
    std::fprintf(stderr, "aviso: los huéspedes de esa carpeta están guardados en orden de documento\n");
  if (!bench::ConectarBench(gConexion())) return 1;

  auto guion = std::make_unique<DialogosGuionados>();
  DialogosGuionados& dlg = *guion;
  InstalarDialogos(std::move(guion));
  InstalarConsultas();
  Lib_ClsCons3& consultas = gConsultas3();
  consultas.gConnString = gConexion().CadenaConexion();

  std::vector<double> abrir, leer, plano, planoLeer, tecla, salto, antes, abierto, despues;
  std::vector<double> abrirProceso, leerProceso, planoProceso, planoLeerProceso;
  long filas = 0;
  sqlite3* sqlitePlano = nullptr;
  sqlite3_open((carpeta + "/Bench.db").toUtf8().constData(), &sqlitePlano);
  RegistrarFuncionesSqlite(sqlitePlano);
  for (int i = 0; i < corridas; ++i) {
    // The whole lookup: statement, read, columns, sort, on screen.
    bench::DevolverMemoria();
    antes.push_back(bench::ResidenteMB());
    QElapsedTimer t;
    double enPantalla = 0, enPantallaProceso = 0, inicioProceso = 0;
    dlg.ResponderModal([&](QDialog& d) {
      auto& f = dynamic_cast<Lib_FrmCons3&>(d);
      f.show();
      QApplication::processEvents();
      enPantalla = static_cast<double>(t.nsecsElapsed()) / 1e6;
      enPantallaProceso = bench::ProcesoMs() - inicioProceso;
      abierto.push_back(bench::ResidenteMB());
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
    inicioProceso = bench::ProcesoMs();
    consultas.ConsultaSearch(kSql, &consultas.CmpsDevueltos);
    abrir.push_back(enPantalla);
    abrirProceso.push_back(enPantallaProceso);
    QApplication::processEvents();
    despues.push_back(bench::ResidenteMB());
    const Tiempo p1 = Plano(sqlitePlano);
    plano.push_back(p1.reloj);
    planoProceso.push_back(p1.proceso);
    bench::DevolverMemoria();

    // Read and sort alone, as the dialog's load does them.
    {
      Lib_FrmCons3 f;
      f.SQL = kSql;
      f.OrdenarPorLwv = true;
      double proceso = 0;
      leer.push_back(bench::Medir([&] { proceso = bench::MedirProceso([&] { f.Cargar(); }); }));
      leerProceso.push_back(proceso);
      f.Form_Unload();
    }
    const Tiempo p2 = Plano(sqlitePlano);
    planoLeer.push_back(p2.reloj);
    planoLeerProceso.push_back(p2.proceso);
    bench::DevolverMemoria();
  }

  sqlite3_close(sqlitePlano);
  std::printf("%ld huéspedes, %ld filas en la lista, mediana de %d corridas\n", total, filas, corridas);
  std::printf("%-40s %10s %10s %8s\n", "caso", "consulta", "SQLite", "razón");
  const double a = Mediana(abrir), p = Mediana(plano), l = Mediana(leer), pl = Mediana(planoLeer);
  std::printf("%-40s %10.1f %10.1f %8.2f\n", "abrir la consulta (ms)", a, p, p > 0 ? a / p : 0.0);
  std::printf("%-40s %10.1f %10.1f %8.2f\n", "leer y ordenar (ms)", l, pl, pl > 0 ? l / pl : 0.0);
  // The same in processor time, steadier when the machine is busy.
  const double ap = Mediana(abrirProceso), pp = Mediana(planoProceso), lp = Mediana(leerProceso),
               plp = Mediana(planoLeerProceso);
  std::printf("%-40s %10.1f %10.1f %8.2f\n", "abrir la consulta (ms de proceso)", ap, pp, pp > 0 ? ap / pp : 0.0);
  std::printf("%-40s %10.1f %10.1f %8.2f\n", "leer y ordenar (ms de proceso)", lp, plp, plp > 0 ? lp / plp : 0.0);
  std::printf("%-40s %10.2f %10s %8s\n", "tecla en la caja de búsqueda (ms)", Mediana(tecla), "", "");
  std::printf("%-40s %10.2f %10s %8s\n", "texto pegado, fila al final (ms)", Mediana(salto), "", "");
  const double ma = Mediana(antes), mo = Mediana(abierto), md = Mediana(despues);
  std::printf("%-40s %10.1f\n", "memoria antes de abrir (MB)", ma);
  std::printf("%-40s %10.1f\n", "memoria con la consulta abierta (MB)", mo);
  std::printf("%-40s %10.1f %10s %+8.1f\n", "memoria al cerrarla (MB)", md, "", md - ma);
  return 0;
}
