// The guest editor's article price routine on the demo database: the median
// time of one call on the list paths (a sale on list 1, a purchase on list 2)
// and on the path without a list, beside the median time of the very
// statements the routine issued on that path (taken from the statement
// trace) run directly through AccesoDatos.
//
//   bench_precio_articulo [llamadas]
#include "comun/BaseBench.h"
#include "core/Globales.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "db/CrearBase.h"
#include "guests/FrmEditHuespedcfg.h"
#include "platform/Dialogos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tamblor;

using bench::Mediana;

namespace {

// Milliseconds of each of `veces` runs.
std::vector<double> Tiempos(long veces, const std::function<void()>& f) {
  std::vector<double> t;
  t.reserve(static_cast<size_t>(veces));
  QElapsedTimer reloj;
  for (long i = 0; i < veces; ++i) {
    reloj.start();
    f();
    t.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
  }
  return t;
}

// The statements one run of `f` sends, as written, from the statement trace.
QStringList Sentencias(const QString& carpeta, const std::function<void()>& f) {
  const QString archivo = carpeta + QStringLiteral("/traza.txt");
  QFile::remove(archivo);
  qputenv("TAMBLOR_TRAZA_SQL", archivo.toUtf8());
  f();
  qunsetenv("TAMBLOR_TRAZA_SQL");
  QFile a(archivo);
  QStringList r;
  if (!a.open(QIODevice::ReadOnly | QIODevice::Text)) return r;
  const QString marca = QStringLiteral(" escrito: ");
  for (const QString& linea : QString::fromUtf8(a.readAll()).split(QLatin1Char('\n'))) {
    const qsizetype i = linea.indexOf(marca);
    if (i >= 0) r << linea.mid(i + marca.size());
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long llamadas = argc > 1 ? std::max(1L, std::atol(argv[1])) : 10000;
  InstalarDialogos(std::make_unique<DialogosGuionados>());

  QTemporaryDir temporal;
  datos::OpcionesDatos o;
  o.demo = true;
  const QString error = datos::CrearBase(temporal.path(), QStringLiteral("Hotel"), o);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  qputenv("TAMBLOR_DATOS", temporal.path().toUtf8());
  AccesoDatos& cn = gConexion();
  cn.BaseDatos(QStringLiteral("Hotel"));
  cn.Conectar();
  if (!cn.Conectado()) {
    std::fprintf(stderr, "%s\n", qPrintable(cn.ConexionADO().Errors().Texto()));
    return 1;
  }
  // As the demo's configuration loads them at start-up.
  gUsaMultilesMonedas = true;
  gCantidadDecimales = QStringLiteral("2");

  FrmEditHuespedcfg frm;
  frm.Cargar();
  frm.inicializa();
  const QString articulo = QStringLiteral("1").rightJustified(25);

  struct Camino {
    const char* nombre;
    QString lista, tipoLista;
    bool proveedor;
  };
  const std::vector<Camino> caminos = {{"lista 1, venta", QStringLiteral("1"), QStringLiteral("V"), false},
                                       {"lista 2, compra", QStringLiteral("2"), QStringLiteral("C"), true},
                                       {"sin lista", QString(), QString(), false}};

  std::printf("%ld llamadas por camino; milisegundos por llamada (mediana)\n", llamadas);
  std::printf("%-18s %10s %12s %10s %8s %8s\n", "camino", "rutina", "sentencias", "cociente", "consultas", "precio");
  bool bien = true;
  for (const Camino& c : caminos) {
    Moneda precio{};
    auto llamar = [&] {
      int clase = 1;
      bool tieneIva = false;
      Moneda conIva{}, precioLista{};
      QString fecha, codArtPro;
      precio = frm.ImporteLista(c.lista, clase, articulo, tieneIva, conIva, c.tipoLista, 21, fecha, 0,
                                QStringLiteral("1"), codArtPro, precioLista, c.proveedor, nullptr, false);
    };
    const QStringList sql = Sentencias(temporal.path(), llamar);
    auto directas = [&] {
      for (const QString& s : sql) {
        Recordset rs;
        cn.AbrirRecordset(s, rs, nullptr, 0, 1, -1, true);
      }
    };
    // The two run in turns, so that the load of the machine weighs on both alike.
    Tiempos(100, llamar);
    Tiempos(100, directas);
    std::vector<double> tRutina, tSentencias;
    for (long i = 0; i < llamadas; ++i) {
      tRutina.push_back(Tiempos(1, llamar).front());
      tSentencias.push_back(Tiempos(1, directas).front());
    }
    const double rutina = Mediana(tRutina);
    const double sentencias = Mediana(tSentencias);
    const bool sinErrores = cn.ConexionADO().Errors().Count() == 0;
    std::printf("%-18s %10.4f %12.4f %10.2f %8lld %8s\n", c.nombre, rutina, sentencias,
                sentencias > 0 ? rutina / sentencias : 0.0, static_cast<long long>(sql.size()),
                qPrintable(precio.ATexto()));
    if (precio.diezmilesimos == 0 || sql.isEmpty() || !sinErrores) bien = false;
  }
  if (!bien) std::fprintf(stderr, "La rutina o sus sentencias fallaron.\n");
  return bien ? 0 : 1;
}
