// The typed search of the list lookup dialog over many guests: a name typed
// key by key into the Nombre box without its accents, a text that matches no
// row (the walk over every row), and the comparison alone beside Qt's
// case-insensitive one on the same cells, run alternately. Each figure is
// the median of several runs.
//
//   bench_busqueda_tipeada [huespedes] [corridas]
#include "comun/BaseBench.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/TextoBuscado.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace tamblor;

using bench::Mediana;

namespace {

// The text as a user types it: no accents, lower case.
QString SinAcentos(const QString& t) {
  QString r;
  for (QChar c : t.normalized(QString::NormalizationForm_D))
    if (c.category() != QChar::Mark_NonSpacing) r += c;
  return r.toLower();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long total = argc > 1 ? std::atol(argv[1]) : 50000;
  const int corridas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  QTemporaryDir temporal;
  if (!bench::PrepararBase(temporal.path(), total)) return 1;
  if (!bench::ConectarBench(gConexion())) return 1;

  Lib_FrmCons3 f;
  f.SQL = QStringLiteral("SELECT NroDocumento,Nombre FROM H_HUESPED");
  f.OrdenarPorLwv = true;
  f.Cargar();
  f.show();
  app.processEvents();
  const int n = f.ListItemsCount();
  QLineEdit* caja = f.CmbSearch(1);

  // A name far down the list, typed key by key without its accents.
  const QString nombre = f.Celda(n - 3, 2).trimmed();
  const QString tecleado = SinAcentos(nombre);
  std::vector<double> teclas, vacias;
  bool hallado = true;
  for (int i = 0; i < corridas; ++i) {
    caja->clear();
    for (qsizetype k = 1; k <= tecleado.size(); ++k)
      teclas.push_back(bench::Medir([&] {
        caja->setText(tecleado.left(k));
        app.processEvents();
      }));
    hallado = hallado && SinAcentos(f.Celda(f.SelectedItem(), 2)).startsWith(tecleado);
    caja->clear();
    vacias.push_back(bench::Medir([&] {
      caja->setText(QStringLiteral("zzz"));
      app.processEvents();
    }));
  }
  if (!hallado) std::fprintf(stderr, "la búsqueda no halló %s\n", qPrintable(tecleado));

  // The comparison alone over the same cells: the typed search's and Qt's
  // case-insensitive one (which does not ignore accents).
  std::vector<QString> celdas;
  for (int i = 1; i <= n; ++i) celdas.push_back(f.Celda(i, 2));
  std::vector<double> inicia, iniciaQt, esta, estaQt;
  int cuenta = 0;
  const QString buscado = QStringLiteral("zzz");
  for (int i = 0; i < corridas; ++i) {
    inicia.push_back(bench::Medir([&] {
      const TextoBuscado t(buscado);
      for (const QString& c : celdas) cuenta += t.Inicia(QStringView(c).trimmed());
    }));
    iniciaQt.push_back(bench::Medir([&] {
      for (const QString& c : celdas) cuenta += QStringView(c).trimmed().startsWith(buscado, Qt::CaseInsensitive);
    }));
    esta.push_back(bench::Medir([&] {
      const TextoBuscado t(buscado);
      for (const QString& c : celdas) cuenta += t.EstaEn(c);
    }));
    estaQt.push_back(bench::Medir([&] {
      for (const QString& c : celdas) cuenta += c.contains(buscado, Qt::CaseInsensitive);
    }));
  }

  std::printf("%ld huéspedes, %d filas en la lista, mediana de %d corridas (%d)\n", total, n, corridas, cuenta);
  std::printf("%-44s %10.2f\n", "tecla en Nombre, sin acentos (ms)", Mediana(teclas));
  std::printf("%-44s %10.2f\n", "tecla más lenta de todas (ms)", *std::max_element(teclas.begin(), teclas.end()));
  std::printf("%-44s %10.2f\n", "texto sin coincidencia, todas las filas (ms)", Mediana(vacias));
  std::printf("%-44s %10s %10s %8s\n", "comparación sola (ms)", "búsqueda", "Qt", "razón");
  const double a = Mediana(inicia), b = Mediana(iniciaQt), c = Mediana(esta), d = Mediana(estaQt);
  std::printf("%-44s %10.2f %10.2f %8.2f\n", "empieza con", a, b, b > 0 ? a / b : 0.0);
  std::printf("%-44s %10.2f %10.2f %8.2f\n", "contiene", c, d, d > 0 ? c / d : 0.0);
  return 0;
}
