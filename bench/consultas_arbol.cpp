// The tree lookup dialog over generated codes, and the search box over a long
// list: the time to build the general tree and the time of one keystroke.
//
//   bench_consultas_arbol [códigos del árbol] [filas de la lista] [repeticiones]
#include "comun/BaseBench.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "lookup/UCSearch.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tamblor;

using bench::Mediana;

namespace {

// Codes as a chart of accounts writes them: up to four levels of two digits.
std::vector<QString> Codigos(long n) {
  // Each top code from 1 to 99 gets ten two-digit children, each with ten two-digit grandchildren,
  // so each top code yields 111 codes; every push is guarded by the size check, so at most n codes
  // come out.
  std::vector<QString> r;
  for (int a = 1; a <= 99 && static_cast<long>(r.size()) < n; ++a) {
    const QString ca = QString::number(a);
    r.push_back(ca);
    for (int b = 1; b <= 10 && static_cast<long>(r.size()) < n; ++b) {
      // For a=3, b=7 the child is "307", and its child for c=10 is "30710".
      const QString cb = ca + QStringLiteral("%1").arg(b, 2, 10, QLatin1Char('0'));
      r.push_back(cb);
      for (int c = 1; c <= 10 && static_cast<long>(r.size()) < n; ++c)
        r.push_back(cb + QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0')));
    }
  }
  // With the default 10000, ninety top codes give 9990; then "91", "9101" and eight of its
  // children reach 10000.
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long codigos = argc > 1 ? std::atol(argv[1]) : 10000;
  const long filas = argc > 2 ? std::atol(argv[2]) : 50000;
  const int veces = argc > 3 ? std::atoi(argv[3]) : 5;
  QTemporaryDir temporal;
  // Ten guests are enough here, since the database only provides the connection that the tree
  // table is added to.
  if (!bench::PrepararBase(temporal.path(), 10)) return 1;
  AccesoDatos& a = gConexion();
  if (!bench::ConectarBench(a)) return 1;

  a.EjecutarSQL(QStringLiteral("CREATE TABLE T_ARBOL (Codigo VARCHAR(12) PRIMARY KEY, Descripcion VARCHAR(40))"));
  // The inserts run inside one transaction, so they commit together.
  a.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION"));
  for (const QString& c : Codigos(codigos))
    a.EjecutarSQL(QStringLiteral("INSERT INTO T_ARBOL VALUES (?, ?)"), {Variante(c), Variante(QStringLiteral("Cuenta ") + c)});
  a.EjecutarSQL(QStringLiteral("COMMIT TRANSACTION"));

  std::vector<double> arbol;
  std::size_t nodos = 0;
  for (int i = 0; i < veces; ++i) {
    // A new dialog is made on each repetition, so every Form_Load builds the tree from empty; only
    // Form_Load is inside the timing.
    Lib_FrmCons3Tree frm;
    frm.SQL = QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL ORDER BY Codigo");
    arbol.push_back(bench::Medir([&] { frm.Form_Load(); }));
    nodos = frm.Nodos().size();
  }
  std::printf("árbol general de %zu nodos: mediana %.1f ms\n", nodos, Mediana(arbol));

  // The host is the parent of the list and the search control, and deletes them when main returns.
  QWidget host;
  auto* lista = new QTreeWidget(&host);
  lista->setColumnCount(6);
  QList<QTreeWidgetItem*> items;
  // Row 1234 reads 1234, Cliente 1234, Calle 257 (1234 mod 977), Rosario, 8638 (1234·7 mod
  // 100000), and an empty sixth column.
  for (long i = 0; i < filas; ++i)
    items << new QTreeWidgetItem(QStringList{QString::number(i), QStringLiteral("Cliente %1").arg(i),
                                             QStringLiteral("Calle %1").arg(i % 977), QStringLiteral("Rosario"),
                                             QStringLiteral("%1").arg(i * 7 % 100000), QString()});
  lista->addTopLevelItems(items);
  auto* uc = new UCSearch(&host);
  uc->Lvw = lista;
  host.resize(800, 600);
  host.show();
  app.processEvents();
  const char* textos[] = {"cliente 4999", "calle 12", "zzz", "rosario"};
  for (const char* t : textos) {
    std::vector<double> teclas;
    for (int i = 0; i < veces; ++i) {
      // The box is cleared outside the timing, so each figure is the whole text set at once plus
      // the events it queues.
      uc->TxtFields()->clear();
      teclas.push_back(bench::Medir([&] {
        uc->TxtFields()->setText(QString::fromUtf8(t));
        app.processEvents();
      }));
    }
    std::printf("búsqueda \"%s\" en %ld filas: mediana %.1f ms\n", t, filas, Mediana(teclas));
  }
  return 0;
}
