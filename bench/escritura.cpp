// Guest writes through the engine with the declared-length rules and without
// them, on the same file and in the same run: INSERTs and UPDATEs of guests
// in one transaction each, built as the guest editor builds them, run
// alternately with the rules on and off (the bench-only switch turns off the
// CHECKs on the engine's own connection; a file made by this version has no
// other length rule). Also the engine's connection set-up on that file.
//
//   bench_escritura [huéspedes por corrida] [corridas] [carpeta]
#include "comun/BaseBench.h"
#include "core/Sentencias.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "datos/MotorSqlite.h"
#include "guests/ReglasHuesped.h"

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

// The guest statements of a batch, one transaction; false on any error.
bool Grabar(AccesoDatos& a, long desde, long cuantos, bool existe) {
  if (!Ejecutar(a, QStringLiteral("BEGIN TRANSACTION"))) return false;
  for (long n = desde; n < desde + cuantos; ++n) {
    const QString domicilio = existe ? QStringLiteral("Calle Nueva %1").arg(n) : QStringLiteral("Calle %1").arg(n);
    for (const QString& s : huespedes::SentenciasGrabarHuesped(Campos(n, domicilio), existe))
      if (!s.trimmed().isEmpty() && !Ejecutar(a, s)) return false;
  }
  return Ejecutar(a, QStringLiteral("COMMIT TRANSACTION"));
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

  // Each run alternates the two ways in short batches, each first in turn,
  // so that the load of a shared machine weighs on both alike.
  constexpr int kLotes = 10;
  const long porLote = std::max(1L, cuantos / kLotes);
  std::vector<double> altaCon, altaSin, cambioCon, cambioSin;
  long siguiente = 1;
  for (int c = 0; c < corridas; ++c) {
    double ms[2][2] = {{0, 0}, {0, 0}};  // [con reglas][alta, cambio]
    for (int l = 0; l < kLotes; ++l) {
      for (const bool con : {l % 2 == 0, l % 2 != 0}) {
        reglas(con);
        const long desde = siguiente;
        siguiente += porLote;
        bool bien = true;
        ms[con][0] += bench::Medir([&] { bien = Grabar(a, desde, porLote, false); });
        ms[con][1] += bench::Medir([&] { bien = bien && Grabar(a, desde, porLote, true); });
        if (!bien) return 1;
      }
    }
    const double filas = static_cast<double>(porLote * kLotes) * 1000.0;
    altaCon.push_back(filas / ms[1][0]);
    altaSin.push_back(filas / ms[0][0]);
    cambioCon.push_back(filas / ms[1][1]);
    cambioSin.push_back(filas / ms[0][1]);
    std::printf("corrida %d: altas %8.0f filas/s con reglas, %8.0f sin; cambios %8.0f con, %8.0f sin\n", c + 1,
                altaCon.back(), altaSin.back(), cambioCon.back(), cambioSin.back());
  }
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

  const double ac = bench::Mediana(altaCon), as = bench::Mediana(altaSin);
  const double cc = bench::Mediana(cambioCon), cs = bench::Mediana(cambioSin);
  std::printf("medianas de %d corridas de %ld huéspedes:\n", corridas, cuantos);
  std::printf("  altas:    %8.0f filas/s con reglas, %8.0f sin reglas, razón %.2f\n", ac, as, as > 0 ? ac / as : 0.0);
  std::printf("  cambios:  %8.0f filas/s con reglas, %8.0f sin reglas, razón %.2f\n", cc, cs, cs > 0 ? cc / cs : 0.0);
  std::printf("  apertura de la conexión: %.2f ms (mediana de %zu)\n", bench::Mediana(aperturas), aperturas.size());
  return 0;
}
