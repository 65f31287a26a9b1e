// Guest saves through the engine as the program sends them, beside plain
// SQLite on the same file, in the same run:
// - a save, per guest, with the program's own functions in the editor's
//   order: BEGIN TRANSACTION, the locked read of the guest by its document,
//   the transaction runner (GActualizarDatoScript) with the editor's
//   statements (SentenciasGrabarHuesped), its COMMIT, the editor's COMMIT;
//   new guests (INSERT) and the same guests changed (UPDATE) timed apart,
//   with 8-digit DNIs and 11-digit CUITs, telephones in digits, and each
//   field NULL, empty or a value in turn; with the declared-length CHECKs
//   on and off (the bench-only switch on the engine's own connection);
// - a script of single UPDATE commands, each of its own guest;
// - plain SQLite: the same file, pragmas, collation, functions and CHECKs,
//   each statement prepared from its text (no reuse, no parameters): BEGIN
//   IMMEDIATE, the read without the lock hint, the INSERT or UPDATE,
//   COMMIT; the script's commands one by one;
// - the translation of statements of shapes never seen, with the kept
//   translations and without them.
// The ways take turns in short blocks, each first in turn; the whole is
// run again with two cores kept busy. Also the engine's connection set-up.
// A run fails only when a write fails, never on a time.
//
//   bench_escritura [huéspedes por corrida] [corridas] [carpeta]
#include "comun/BaseBench.h"
#include "core/Sentencias.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "datos/MotorSqlite.h"
#include "datos/Recordset.h"
#include "guests/ReglasHuesped.h"
#include "platform/Dialogos.h"
#include "tsql/TraductorTSql.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

using namespace tamblor;
using bench::Ejecutar;

namespace {

// The bench's own guests (the file's have documents from 50,000,000 up).
const QString kBorrarPropios = QStringLiteral(
    "DELETE FROM H_HUESPED WHERE (LEN(NroDocumento) = 8 AND NroDocumento LIKE '3%') OR "
    "(LEN(NroDocumento) = 11 AND NroDocumento LIKE '20%')");

// The document of guest n (below ten million): an 8-digit DNI, or every third an 11-digit CUIT.
QString Documento(long n) {
  if (n % 3 == 2) return QStringLiteral("20%1%2").arg(30000000 + n).arg(n % 10);
  return QString::number(30000000 + n);
}

// The editor's fields in its order; each but the document NULL, empty or a
// value in turn (`vez` moves the turn, so that a change changes them).
std::vector<std::pair<QString, QString>> Campos(long n, int vez) {
  const QString valores[] = {QStringLiteral("PEREZ GOMEZ, JUAN %1").arg(n),
                             QStringLiteral("341%1").arg(4000000 + n % 5000000 + vez),
                             QStringLiteral("Calle %1 %2").arg(vez).arg(n),
                             QStringLiteral("ROSARIO"),
                             QStringLiteral("2000"),
                             QStringLiteral("21"),
                             QStringLiteral("1"),
                             QStringLiteral("96"),
                             QStringLiteral("juan%1@correo.com.ar").arg(n)};
  std::vector<std::pair<QString, QString>> c;
  const auto& campos = huespedes::CamposHuesped();
  c.emplace_back(QString::fromLatin1(campos[0].dataField), Documento(n));
  for (size_t i = 1; i < campos.size(); ++i) {
    const long turno = (n + static_cast<long>(i) + vez) % 3;
    c.emplace_back(QString::fromLatin1(campos[i].dataField),
                   turno == 0 ? QStringLiteral("NULL") : turno == 1 ? QString() : valores[i - 1]);
  }
  return c;
}

// A save as the editor makes it; false on any error.
bool Grabar(long n, int vez, bool& existe) {
  AccesoDatos& cn = gConexion();
  ErroresADO& errores = cn.ConexionADO().Errors();
  const QString clave = Documento(n);
  errores.Clear();
  cn.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION"));
  Recordset rs;
  cn.AbrirRecordset(huespedes::SentenciaLeerParaGrabar(clave), rs, nullptr, 0, 1, -1, true);
  if (errores.Count() > 0 || !rs.Abierto()) {
    std::fprintf(stderr, "lectura de %s: %s\n", qPrintable(clave), qPrintable(errores.PrimeraDescripcion()));
    return false;
  }
  existe = !rs.Eof();
  cn.CerrarRecordset(rs);
  bool hayError = false;
  long nroError = 0;
  QString sql, textoError;
  GActualizarDatoScript(huespedes::SentenciasGrabarHuesped(Campos(n, vez), existe), hayError, nroError, false, false,
                        sql, textoError, true);
  if (hayError) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(textoError));
    return false;
  }
  cn.EjecutarSQL(QStringLiteral("COMMIT TRANSACTION"));
  if (errores.Count() > 0) {
    std::fprintf(stderr, "COMMIT: %s\n", qPrintable(errores.PrimeraDescripcion()));
    return false;
  }
  return true;
}

// One statement through plain SQLite, prepared from its text; false on error.
bool Plano(sqlite3* db, const QString& s, bool* fila = nullptr) {
  sqlite3_stmt* st = nullptr;
  const QByteArray sql = s.toUtf8();
  int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc == SQLITE_OK) {
    if (fila) *fila = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      if (fila) *fila = true;
  }
  sqlite3_finalize(st);
  if (rc == SQLITE_DONE) return true;
  std::fprintf(stderr, "%s: %s\n", qPrintable(s), sqlite3_errmsg(db));
  return false;
}

// The same save through plain SQLite.
bool GrabarPlano(sqlite3* db, long n, int vez, bool& existe) {
  const QString clave = Documento(n);
  if (!Plano(db, QStringLiteral("BEGIN IMMEDIATE"))) return false;
  if (!Plano(db, QStringLiteral("SELECT * FROM H_HUESPED WHERE nrodocumento = ") + LiteralSQL(clave), &existe))
    return false;
  for (const QString& s : huespedes::SentenciasGrabarHuesped(Campos(n, vez), existe))
    if (!s.trimmed().isEmpty() && !Plano(db, s)) return false;
  return Plano(db, QStringLiteral("COMMIT"));
}

// A script's command: one UPDATE of one guest.
QString Comando(long n, int vez) {
  return QStringLiteral("UPDATE H_HUESPED SET Telefonos = '341%1', Localidad = 'FUNES' WHERE NroDocumento = '%2'")
      .arg(5000000 + vez * 7 + n % 1000000)
      .arg(Documento(n));
}

// Statements of shapes not seen before: the editor's INSERT or UPDATE of
// some of its columns, in some order.
class Formas {
 public:
  QString Nueva(long n) {
    const auto& campos = huespedes::CamposHuesped();
    for (;;) {
      std::vector<int> orden;
      for (int i = 1; i < static_cast<int>(campos.size()); ++i)
        if (azar_() % 2) orden.push_back(i);
      if (orden.empty()) continue;
      std::shuffle(orden.begin(), orden.end(), azar_);
      const bool alta = azar_() % 2;
      QString clave = alta ? QStringLiteral("I") : QStringLiteral("U");
      for (int i : orden) clave += QString::number(i);
      if (vistas_.contains(clave)) continue;
      vistas_.insert(clave);
      QStringList columnas, valores, asignaciones;
      for (int i : orden) {
        const QString c = QString::fromLatin1(campos[static_cast<size_t>(i)].dataField);
        const QString v = QStringLiteral("'%1%2'").arg(i).arg(n);
        columnas << c;
        valores << v;
        asignaciones << c + QStringLiteral(" = ") + v;
      }
      if (alta)
        return QStringLiteral("INSERT INTO H_HUESPED (NroDocumento,%1) VALUES ('%2',%3)")
            .arg(columnas.join(u','), Documento(n), valores.join(u','));
      return QStringLiteral("UPDATE H_HUESPED SET %1  Where nrodocumento = '%2'").arg(asignaciones.join(u','), Documento(n));
    }
  }

 private:
  std::mt19937 azar_{12345};
  QSet<QString> vistas_;
};

// Rates in saves per second of the clock; beside them, of the thread's
// processor time, steadier on a busy machine.
struct Figuras {
  std::vector<double> alta[3], cambio[3], script[2], formas[2];
  std::vector<double> altaProceso[3], cambioProceso[3], scriptProceso[2], formasProceso[2];
};

// Times `f` by the clock and by the thread's processor time, adding both.
void Medir(double& reloj, double& proceso, const std::function<void()>& f) {
  double p = 0;
  reloj += bench::Medir([&] { p = bench::MedirProceso(f); });
  proceso += p;
}

enum Lado { kConReglas, kSinReglas, kPlano, kLados };

// One run: `cuantos` guests saved new and changed by each way, the script
// of as many commands by the engine and by plain SQLite, and as many
// statements of new shapes translated each way.
bool Corrida(long cuantos, long& siguiente, int& vez, sqlite3* plano, MotorSqlite& motor, Formas& formas, Figuras& f) {
  auto reglas = [&](bool con) {
    sqlite3_exec(motor.handle(), con ? "PRAGMA ignore_check_constraints = OFF" : "PRAGMA ignore_check_constraints = ON",
                 nullptr, nullptr, nullptr);
  };
  constexpr int kBloques = 10;
  const long porBloque = std::max(1L, cuantos / kBloques);
  double ms[kLados][2] = {}, msScript[2] = {}, msFormas[2] = {};
  double proceso[kLados][2] = {}, procesoScript[2] = {}, procesoFormas[2] = {};
  for (int b = 0; b < kBloques; ++b) {
    for (int k = 0; k < kLados; ++k) {
      const int lado = (b + k) % kLados;
      const long desde = siguiente;
      siguiente += porBloque;
      bool bien = true;
      for (int paso = 0; paso < 2 && bien; ++paso) {
        const bool cambio = paso == 1;
        ++vez;
        if (lado != kPlano) reglas(lado == kConReglas);
        Medir(ms[lado][paso], proceso[lado][paso], [&] {
          for (long n = desde; n < desde + porBloque && bien; ++n) {
            bool existe = false;
            bien = lado == kPlano ? GrabarPlano(plano, n, vez, existe) : Grabar(n, vez, existe);
            if (bien && existe != cambio) {
              std::fprintf(stderr, "el huésped %s %s\n", qPrintable(Documento(n)), existe ? "ya estaba" : "no estaba");
              bien = false;
            }
          }
        });
      }
      if (!bien) return false;
    }
    reglas(true);
    // The script's commands over the guests saved so far, each way first in turn.
    for (int k = 0; k < 2; ++k) {
      const int lado = (b + k) % 2;
      ++vez;
      bool bien = true;
      Medir(msScript[lado], procesoScript[lado], [&] {
        for (long n = siguiente - porBloque; n < siguiente && bien; ++n)
          bien = lado == 0 ? Ejecutar(gConexion(), Comando(n, vez)) : Plano(plano, Comando(n, vez));
      });
      if (!bien) return false;
    }
    // Statements of new shapes, kept and not.
    for (int k = 0; k < 2; ++k) {
      const int lado = (b + k) % 2;
      QStringList textos;
      for (long i = 0; i < porBloque; ++i) textos << formas.Nueva(siguiente + i);
      bool bien = true;
      Medir(msFormas[lado], procesoFormas[lado], [&] {
        for (const QString& s : textos)
          bien = (lado == 0 ? TraducirLote(s) : TraducirLoteSinCache(s)).error.isEmpty() && bien;
      });
      if (!bien) {
        std::fprintf(stderr, "no se tradujo una sentencia de forma nueva\n");
        return false;
      }
    }
  }
  const double guardados = static_cast<double>(porBloque * kBloques) * 1000.0;
  for (int k = 0; k < kLados; ++k) {
    f.alta[k].push_back(guardados / ms[k][0]);
    f.cambio[k].push_back(guardados / ms[k][1]);
    f.altaProceso[k].push_back(guardados / proceso[k][0]);
    f.cambioProceso[k].push_back(guardados / proceso[k][1]);
  }
  for (int k = 0; k < 2; ++k) {
    f.script[k].push_back(guardados / msScript[k]);
    f.formas[k].push_back(msFormas[k]);
    f.scriptProceso[k].push_back(guardados / procesoScript[k]);
    f.formasProceso[k].push_back(procesoFormas[k]);
  }
  return true;
}

double Razon(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> r;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) r.push_back(b[i] > 0 ? a[i] / b[i] : 0);
  return bench::Mediana(r);
}

void Informar(const char* titulo, const Figuras& f, int corridas, long cuantos) {
  auto rango = [](const std::vector<double>& v) {
    return std::make_pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  };
  std::printf("%s: medianas de %d corridas de %ld huéspedes (mín–máx)\n", titulo, corridas, cuantos);
  const char* lados[] = {"motor con reglas", "motor sin reglas", "SQLite sola"};
  for (int k = 0; k < kLados; ++k) {
    const auto [an, ax] = rango(f.alta[k]);
    const auto [cn, cx] = rango(f.cambio[k]);
    std::printf("  %-18s altas %6.0f/s (%6.0f–%6.0f)   cambios %6.0f/s (%6.0f–%6.0f)\n", lados[k],
                bench::Mediana(f.alta[k]), an, ax, bench::Mediana(f.cambio[k]), cn, cx);
  }
  std::printf("  grabar, el motor con reglas frente a SQLite sola: altas %.2f, cambios %.2f\n",
              Razon(f.alta[kConReglas], f.alta[kPlano]), Razon(f.cambio[kConReglas], f.cambio[kPlano]));
  const auto [sn, sx] = rango(f.script[0]);
  std::printf("  script de cambios sueltos: motor %6.0f/s (%6.0f–%6.0f), SQLite sola %6.0f/s, razón %.2f\n",
              bench::Mediana(f.script[0]), sn, sx, bench::Mediana(f.script[1]), Razon(f.script[0], f.script[1]));
  std::printf("  %ld sentencias de formas nuevas: %.1f ms con lo guardado, %.1f ms sin guardar nada, razón %.2f\n",
              cuantos, bench::Mediana(f.formas[0]), bench::Mediana(f.formas[1]), Razon(f.formas[0], f.formas[1]));
  std::printf("  en tiempo de proceso: grabar altas %.2f, cambios %.2f; script %.2f; formas nuevas %.2f\n",
              Razon(f.altaProceso[kConReglas], f.altaProceso[kPlano]),
              Razon(f.cambioProceso[kConReglas], f.cambioProceso[kPlano]),
              Razon(f.scriptProceso[0], f.scriptProceso[1]), Razon(f.formasProceso[0], f.formasProceso[1]));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long cuantos = argc > 1 ? std::atol(argv[1]) : 1000;
  const int corridas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  QTemporaryDir temporal;
  const QString carpeta = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporal.path();
  if (!bench::PrepararBase(carpeta, 10000)) return 1;
  // A failed save would show a box: here it is a line on stderr and a failed run.
  InstalarDialogos(std::make_unique<DialogosGuionados>());

  AccesoDatos& a = gConexion();
  if (!bench::ConectarBench(a)) return 1;
  auto* motor = dynamic_cast<MotorSqlite*>(a.motor());
  if (!motor) return 1;
  // Guests of earlier runs on this folder go first.
  if (!Ejecutar(a, kBorrarPropios)) return 1;

  // Plain SQLite on the same file, set up as the engine sets up its own.
  sqlite3* plano = nullptr;
  if (sqlite3_open_v2((carpeta + "/Bench.db").toUtf8().constData(), &plano, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return 1;
  sqlite3_exec(plano, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);
  sqlite3_busy_timeout(plano, 5000);
  RegistrarFuncionesSqlite(plano);

  long siguiente = 1;
  int vez = 0;
  Formas formas;
  for (int ocupados = 0; ocupados <= 2; ocupados += 2) {
    // Two cores kept busy in the second round.
    std::atomic<bool> parar{false};
    std::vector<std::thread> hilos;
    for (int i = 0; i < ocupados; ++i)
      hilos.emplace_back([&] {
        volatile unsigned long x = 0;
        while (!parar.load(std::memory_order_relaxed)) x = x + 1;
      });
    Figuras f;
    bool bien = true;
    for (int c = 0; c < corridas && bien; ++c) bien = Corrida(cuantos, siguiente, vez, plano, *motor, formas, f);
    parar = true;
    for (auto& h : hilos) h.join();
    if (!bien) return 1;
    Informar(ocupados == 0 ? "sin más carga" : "con dos núcleos ocupados", f, corridas, cuantos);
  }
  sqlite3_close(plano);
  // Leaves the file as it was for the next run.
  Ejecutar(a, kBorrarPropios);

  // Connection set-up on the file, as every connection of the program does it.
  std::vector<double> aperturas;
  for (int i = 0; i < 21; ++i) {
    MotorSqlite m;
    ErroresADO errores;
    ParametrosConexion p;
    p.baseDatos = QStringLiteral("Bench");
    bool ok = false;
    aperturas.push_back(bench::Medir([&] { ok = m.Abrir(p, errores); }));
    if (!ok) return 1;
  }
  std::printf("apertura de la conexión: %.2f ms (mediana de %zu)\n", bench::Mediana(aperturas), aperturas.size());
  return 0;
}
