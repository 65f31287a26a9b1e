// Row marking on the guest list over a 4000-row page: a click, a Ctrl+click
// and a Shift range, each through the grid facade as the user's clicks reach
// it. Medians of several runs.
//
//   bench_marcado [huespedes] [repeticiones] [carpeta con Bench.db ya hecha]
#include "comun/BaseBench.h"
#include "datos/ComponentesDatos.h"
#include "grid/VrDbGrid.h"
#include "guests/FrmEditHuesped.h"
#include "platform/Dialogos.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tamblor;

using bench::Mediana;

namespace {

void Tecla(QWidget* w, QEvent::Type tipo, Qt::Key k, Qt::KeyboardModifiers m) {
  QKeyEvent e(tipo, k, m);
  QApplication::sendEvent(w, &e);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long total = argc > 1 ? std::atol(argv[1]) : 5000;
  const int veces = argc > 2 ? std::atoi(argv[2]) : 7;
  QTemporaryDir temporal;
  const QString carpeta = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporal.path();
  if (!bench::PrepararBase(carpeta, total)) return 1;
  if (!bench::ConectarBench(gConexion())) return 1;
  InstalarDialogos(std::make_unique<DialogosGuionados>());

  FrmEditHuesped lista;
  lista.show();
  VrDbGrid* grid = lista.VrDbGrid1();
  MsFlexGrid& g = grid->MsFlexGrid();
  // The grid's look as the list sets it at start-up.
  g.FijarPropiedad(52, Variante(1));
  g.FijarPropiedad(51, Variante(false));
  g.FillStyle(1);
  g.FijarPropiedad(23, Variante(0));
  g.FijarPropiedad(24, Variante(0));
  grid->SQL(QStringLiteral("SELECT ID,NroDocumento,Nombre,Domicilio,Localidad,Telefonos,Email FROM H_HUESPED"));
  grid->Pagesize(4000);
  grid->LoadVrDBGrid();
  std::printf("página de %d filas x %d columnas\n", g.Rows() - 1, g.Cols());
  QWidget* v = g.vista();

  std::vector<double> clic, ctrl, shift;
  for (int i = 0; i < veces; ++i) {
    const int r = 100 + i * 300;
    clic.push_back(bench::Medir([&] { g.Row(r); }));
    // A modifier key's event carries the state before it, as the platform sends it.
    Tecla(v, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    ctrl.push_back(bench::Medir([&] { g.Row(r + 200); }));
    Tecla(v, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    Tecla(v, QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    shift.push_back(bench::Medir([&] { g.RowSel(r + 1500); }));
    Tecla(v, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
  }
  // What the last round left marked: its range, the Shift one.
  int marcadas = 0;
  for (int r = 1; r < g.Rows(); ++r)
    if (g.modelo()->Fondo(r, 2) == g.BackColorSel()) ++marcadas;
  std::printf("  filas marcadas al final: %d\n", marcadas);
  std::printf("  clic               %8.2f ms\n", Mediana(clic));
  std::printf("  Ctrl+clic          %8.2f ms\n", Mediana(ctrl));
  std::printf("  Shift (1500 filas) %8.2f ms\n", Mediana(shift));
  return 0;
}
