// The catalogue on many articles: a contains-search type-ahead of articles
// (the statement SubConsultaLike builds, as the lookup class reads it on the
// stock view) from the call to the list dialog about to show its rows,
// beside plain SQLite stepping through the same translated statement with
// the program's collation and LIKE; and an article search that finds
// nothing with a supplier account and a purchase list (every query of the
// chain). Medians of several runs.
//
//   bench_catalogo [articulos] [texto buscado] [carpeta con Bench.db ya hecha]
//
// Plain SQLite reads each column of each row as text, as a list needs them.
#include "comun/BaseBench.h"
#include "core/BusquedasCatalogo.h"
#include "core/Consultas.h"
#include "core/MascaraConsultas.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/SubConsultaLike.h"
#include "platform/Dialogos.h"
#include "tsql/TraductorTSql.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tamblor;

using bench::Mediana;

namespace {

// Plain SQLite on the bench database with the program's collation and LIKE:
// the rows of the statement, each column read as text as a list shows it.
class SqliteLectura {
 public:
  explicit SqliteLectura(const QString& carpeta) {
    sqlite3_open((carpeta + "/Bench.db").toUtf8().constData(), &db_);
    RegistrarFuncionesSqlite(db_);
  }
  ~SqliteLectura() { sqlite3_close(db_); }
  long Filas(const QString& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return -1L;
    long n = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++n;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        if (t) bytes += static_cast<size_t>(sqlite3_column_bytes(st, i));
      }
    }
    sqlite3_finalize(st);
    return bytes > 0 || n == 0 ? n : -2L;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long total = argc > 1 ? std::atol(argv[1]) : 100000;
  const QString texto = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("choco");
  QTemporaryDir temporal;
  const QString carpeta = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporal.path();
  qputenv("TAMBLOR_DATOS", carpeta.toUtf8());
  if (!QFileInfo::exists(carpeta + "/Bench.db")) {
    datos::OpcionesDatos o;
    o.demo = true;
    o.articulos = total;
    QElapsedTimer t;
    t.start();
    const QString error = datos::CrearBase(carpeta, QStringLiteral("Bench"), o);
    if (!error.isEmpty()) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
    std::printf("base creada en %.1f s\n", static_cast<double>(t.elapsed()) / 1000.0);
  }
  AccesoDatos& a = gConexion();
  a.BaseDatos(QStringLiteral("Bench"));
  if (!bench::ConectarBench(a)) return 1;
  InstalarConsultas();
  InstalarDialogos(std::make_unique<DialogosGuionados>());
  gConsultas().gRutaMascaraConsultas = QDir(temporal.path()).filePath(kArchivoMascaras);
  CrearMascaraConsultas();

  // The type-ahead's statement, as the lookup class turns it.
  DatosConsultaLike d;
  d.tabla = d.tablaOriginal = QStringLiteral("V_MA_ARTICULOS");
  d.texto = texto;
  d.usaLike = true;
  d.top = 1000;
  const PlanConsultaLike plan =
      ArmarConsultaLike(d, [](const QString& t, QString& c, QString& p) { CamposPersonalizados(t, c, p); });
  Lib_ClsCons3& consultas = gConsultas3();
  QString campo, filtro;
  const QString sql = consultas.ArmarConsulta(plan.sql, campo, filtro, QString()).sql;
  const auto traduccion = TraducirLote(sql);
  if (!traduccion.error.isEmpty() || traduccion.sentencias.empty()) {
    std::fprintf(stderr, "no se tradujo: %s\n", qPrintable(traduccion.error));
    return 1;
  }
  const QString sqlPlano = traduccion.sentencias.front().sql;
  SqliteLectura sqlite(carpeta);

  constexpr int kVeces = 9;
  struct Caso {
    const char* nombre;
    QString sql, sqlClase, sqlPlano;
    std::vector<double> dialogo = {}, plano = {}, recordset = {};
    int filas = 0;
    long filasPlano = 0;
  };
  std::vector<Caso> casos;
  casos.push_back({"búsqueda que contiene (hasta mostrar las filas)", plan.sql, sql, sqlPlano});
  // The same with the stock column, summed for the rows shown only.
  {
    DatosConsultaLike e = d;
    e.texto = texto;
    const QString conStock =
        ArmarConsultaLike(e, [](const QString&, QString& c, QString& p) {
          c = QStringLiteral("V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO,V_MA_ARTICULOS.STOCK");
          p = QStringLiteral("V_MA_ARTICULOS.DESCRIPCION");
        }).sql;
    QString c2, f2;
    const QString clase = consultas.ArmarConsulta(conStock, c2, f2, QString()).sql;
    casos.push_back({"la misma con la columna de stock", conStock, clase, TraducirLote(clase).sentencias.front().sql});
  }
  for (Caso& c : casos) {
    for (int i = 0; i <= kVeces; ++i) {
      QElapsedTimer t;
      double hastaFilas = 0;
      consultas.AntesDeMostrar = [&](Lib_FrmCons3& f) {
        hastaFilas = static_cast<double>(t.nsecsElapsed()) / 1e6;
        c.filas = f.ListItemsCount();
      };
      consultas.CampoDevuelto = plan.campoDevuelto;
      t.start();
      consultas.ConsultaSearch(c.sql, &consultas.CmpsDevueltos);
      const double p = bench::Medir([&] { c.filasPlano = sqlite.Filas(c.sqlPlano); });
      const double r = bench::Medir([&] {
        Recordset rs;
        a.AbrirRecordset(c.sqlClase, rs);
        if (rs.Abierto() && !rs.Eof()) rs.GetRows();
      });
      if (i == 0) continue;  // warm-up
      c.dialogo.push_back(hastaFilas);
      c.plano.push_back(p);
      c.recordset.push_back(r);
    }
  }
  std::vector<double> buscar;

  // A miss that runs the whole chain: eight queries, the purchase list and the supplier's code.
  int consultasMiss = 0;
  for (int i = 0; i <= kVeces * 3; ++i) {
    QString codigo = QStringLiteral("G-999999999"), descripcion, udBase, lote;
    bool porCodigoBarra = true;
    double cantidad = 0;
    Moneda importe{};
    int modo = 0;
    Recordset rs;
    bool hallado = true;
    const double ms = bench::Medir([&] {
      hallado = BuscarArticulo(codigo, rs, true, porCodigoBarra, descripcion, QStringLiteral("7"), udBase,
                               QStringLiteral("2"), cantidad, importe, lote, QString(), modo);
    });
    if (hallado) {
      std::fprintf(stderr, "la búsqueda encontró un artículo\n");
      return 1;
    }
    consultasMiss = 10;
    if (i > 0) buscar.push_back(ms);
  }

  std::printf("%ld artículos generados; texto \"%s\"\n", total, qPrintable(texto));
  std::printf("%-50s %8s %10s %10s %8s\n", "caso", "filas", "tamblor ms", "SQLite ms", "razón");
  for (const Caso& c : casos) {
    const double md = Mediana(c.dialogo), mp = Mediana(c.plano);
    std::printf("%-50s %8d %10.1f %10.1f %8.2f\n", c.nombre, c.filas, md, mp, mp > 0 ? md / mp : 0.0);
    std::printf("%-50s %8s %10.1f %10s %8.2f\n", "  de ello, abrir y leer el recordset", "", Mediana(c.recordset), "",
                mp > 0 ? Mediana(c.recordset) / mp : 0.0);
    std::printf("  %s\n", qPrintable(c.sqlClase));
    if (c.filas != c.filasPlano) std::printf("  (SQLite dio %ld filas)\n", c.filasPlano);
  }
  std::printf("%-50s %8s %10.2f %10s %8s\n", "BuscarArticulo sin resultado (10 consultas)", "-", Mediana(buscar), "-", "-");
  (void)consultasMiss;
  return 0;
}
