// Guest writes through the engine with the declared-length rules and without
// them, on the same file and in the same run: INSERTs and UPDATEs of guests
// in one transaction each, built as the guest editor builds them, run
// alternately with the rules on and off (the bench-only switch turns off the
// CHECKs on the engine's own connection; a file made by this version has no
// other length rule). Beside them, plain SQLite on the same file: the same
// statement texts through sqlite3 with the program's collation and functions,
// the same pragmas and the CHECKs; and the share of a save that is the
// translation (statements of the same kind, not yet seen, translated alone).
// Also the engine's connection set-up on that file.
//
//   bench_escritura [huéspedes por corrida] [corridas] [carpeta]
#include "comun/BaseBench.h"
#include "core/Sentencias.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "datos/MotorSqlite.h"
#include "guests/ReglasHuesped.h"
#include "tsql/TraductorTSql.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tamblor;

namespace {

bool Ejecutar(AccesoDatos& a, const QString& sql) {
  a.ConexionADO().Errors().Clear();
  a.EjecutarSQL(sql);
  if (a.ConexionADO().Errors().Count() == 0) return true;
  std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(a.ConexionADO().Errors().Item(0).Description));
  return false;
}

std::vector<std::pair<QString, QString>> Campos(long n, const QString& domicilio) {
  std::vector<std::pair<QString, QString>> c;
  c.emplace_back(QStringLiteral("NroDocumento"), QStringLiteral("B%1").arg(n));
  c.emplace_back(QStringLiteral("Nombre"), QStringLiteral("PEREZ GOMEZ, JUAN %1").arg(n));
  c.emplace_back(QStringLiteral("Telefonos"), QStringLiteral("0341-4445566"));
  c.emplace_back(QStringLiteral("Domicilio"), domicilio);
  c.emplace_back(QStringLiteral("Localidad"), QStringLiteral("ROSARIO"));
  c.emplace_back(QStringLiteral("CPostal"), QStringLiteral("2000"));
  c.emplace_back(QStringLiteral("email"), QStringLiteral("juan%1@correo.com.ar").arg(n));
  return c;
}

// The guest statements of a batch, one transaction, as the editor builds them.
QStringList Sentencias(long desde, long cuantos, bool existe) {
  QStringList r{QStringLiteral("BEGIN TRANSACTION")};
  for (long n = desde; n < desde + cuantos; ++n) {
    const QString domicilio = existe ? QStringLiteral("Calle Nueva %1").arg(n) : QStringLiteral("Calle %1").arg(n);
    for (const QString& s : huespedes::SentenciasGrabarHuesped(Campos(n, domicilio), existe))
      if (!s.trimmed().isEmpty()) r << s;
  }
  r << QStringLiteral("COMMIT TRANSACTION");
  return r;
}

// A batch through the program; false on any error.
bool Grabar(AccesoDatos& a, const QStringList& sentencias) {
  for (const QString& s : sentencias)
    if (!Ejecutar(a, s)) return false;
  return true;
}

// The same texts through plain SQLite; false on any error.
bool GrabarPlano(sqlite3* db, const QStringList& sentencias) {
  for (const QString& s : sentencias) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = s.toUtf8();
    int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(s), sqlite3_errmsg(db));
      return false;
    }
  }
  return true;
}

// The translation of a batch's statements alone, as the engine asks for it.
bool Traducir(const QStringList& sentencias) {
  bool bien = true;
  for (const QString& s : sentencias) bien = TraducirLote(s).error.isEmpty() && bien;
  return bien;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long cuantos = argc > 1 ? std::atol(argv[1]) : 2000;
  const int corridas = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir temporal;
  const QString carpeta = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporal.path();
  if (!bench::PrepararBase(carpeta, 10000)) return 1;

  AccesoDatos a;
  if (!bench::ConectarBench(a)) return 1;
  auto* motor = dynamic_cast<MotorSqlite*>(a.motor());
  if (!motor) return 1;
  // The bench-only switch: no CHECK is compiled into the statements.
  auto reglas = [&](bool con) {
    sqlite3_exec(motor->handle(), con ? "PRAGMA ignore_check_constraints = OFF" : "PRAGMA ignore_check_constraints = ON",
                 nullptr, nullptr, nullptr);
  };

  // Plain SQLite on the same file, set up as the engine sets up its own.
  sqlite3* plano = nullptr;
  if (sqlite3_open_v2((carpeta + "/Bench.db").toUtf8().constData(), &plano, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return 1;
  sqlite3_exec(plano, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);
  sqlite3_busy_timeout(plano, 5000);
  RegistrarFuncionesSqlite(plano);

  // Each run alternates the ways in short batches, each first in turn, so
  // that the load of a shared machine weighs on all alike. Every way writes
  // guests of its own numbers; the translation alone takes numbers no
  // statement had, so that it is measured as a save pays it.
  enum Lado { kConReglas, kSinReglas, kPlano, kLados };
  constexpr int kLotes = 10;
  const long porLote = std::max(1L, cuantos / kLotes);
  std::vector<double> alta[kLados], cambio[kLados], parteAlta, parteCambio;
  long siguiente = 1;
  long ajeno = 500000000;
  for (int c = 0; c < corridas; ++c) {
    double ms[kLados][2] = {};  // [lado][alta, cambio]
    double traduccion[2] = {};
    for (int l = 0; l < kLotes; ++l) {
      for (int k = 0; k < kLados; ++k) {
        const int lado = (l + k) % kLados;
        const long desde = siguiente;
        siguiente += porLote;
        const QStringList altas = Sentencias(desde, porLote, false), cambios = Sentencias(desde, porLote, true);
        bool bien = true;
        if (lado == kPlano) {
          ms[lado][0] += bench::Medir([&] { bien = GrabarPlano(plano, altas); });
          ms[lado][1] += bench::Medir([&] { bien = bien && GrabarPlano(plano, cambios); });
        } else {
          reglas(lado == kConReglas);
          ms[lado][0] += bench::Medir([&] { bien = Grabar(a, altas); });
          ms[lado][1] += bench::Medir([&] { bien = bien && Grabar(a, cambios); });
        }
        if (!bien) return 1;
        if (lado == kConReglas) {
          const QStringList otrasAltas = Sentencias(ajeno, porLote, false), otrosCambios = Sentencias(ajeno, porLote, true);
          ajeno += porLote;
          traduccion[0] += bench::Medir([&] { bien = Traducir(otrasAltas); });
          traduccion[1] += bench::Medir([&] { bien = bien && Traducir(otrosCambios); });
          if (!bien) return 1;
        }
      }
    }
    const double filas = static_cast<double>(porLote * kLotes) * 1000.0;
    for (int k = 0; k < kLados; ++k) {
      alta[k].push_back(filas / ms[k][0]);
      cambio[k].push_back(filas / ms[k][1]);
    }
    parteAlta.push_back(traduccion[0] / ms[kConReglas][0]);
    parteCambio.push_back(traduccion[1] / ms[kConReglas][1]);
    std::printf("corrida %d: altas %8.0f filas/s con reglas, %8.0f sin, %8.0f SQLite sola; cambios %8.0f con, %8.0f "
                "sin, %8.0f SQLite sola; traducción %2.0f%% y %2.0f%%\n",
                c + 1, alta[kConReglas].back(), alta[kSinReglas].back(), alta[kPlano].back(),
                cambio[kConReglas].back(), cambio[kSinReglas].back(), cambio[kPlano].back(), 100 * parteAlta.back(),
                100 * parteCambio.back());
  }
  sqlite3_close(plano);
  reglas(true);
  // Leaves the file as it was for the next run.
  Ejecutar(a, QStringLiteral("DELETE FROM H_HUESPED WHERE NroDocumento LIKE 'B%'"));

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

  const double ac = bench::Mediana(alta[kConReglas]), as = bench::Mediana(alta[kSinReglas]);
  const double ap = bench::Mediana(alta[kPlano]);
  const double cc = bench::Mediana(cambio[kConReglas]), cs = bench::Mediana(cambio[kSinReglas]);
  const double cp = bench::Mediana(cambio[kPlano]);
  std::printf("medianas de %d corridas de %ld huéspedes:\n", corridas, cuantos);
  std::printf("  altas:    %8.0f filas/s con reglas, %8.0f sin reglas, razón %.2f\n", ac, as, as > 0 ? ac / as : 0.0);
  std::printf("  cambios:  %8.0f filas/s con reglas, %8.0f sin reglas, razón %.2f\n", cc, cs, cs > 0 ? cc / cs : 0.0);
  std::printf("  SQLite sola: altas %8.0f filas/s (el programa con reglas, %.2f de ella), cambios %8.0f (%.2f)\n", ap,
              ap > 0 ? ac / ap : 0.0, cp, cp > 0 ? cc / cp : 0.0);
  std::printf("  traducción: %.0f%% de una alta, %.0f%% de un cambio\n", 100 * bench::Mediana(parteAlta),
              100 * bench::Mediana(parteCambio));
  std::printf("  apertura de la conexión: %.2f ms (mediana de %zu)\n", bench::Mediana(aperturas), aperturas.size());
  return 0;
}
