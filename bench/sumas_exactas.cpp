// Exact sums on the embedded engine beside SQLite's own float sum of the
// same column, in the same run: SUM, AVG and SUM(imp * 2) over a
// DECIMAL(10,2) column of amounts from 0.00 to 99,999.99 written by the
// engine (whole amounts are kept as integers, the rest as doubles), and
// SUM of a MONEY price over a join. The ways take turns within each run.
//
//   bench_sumas_exactas [filas] [corridas] [carpeta]
#include "comun/BaseBench.h"
#include "datos/AccesoDatos.h"
#include "datos/Recordset.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

using namespace tamblor;
using bench::Ejecutar;

namespace {

// The first value of the statement through the engine, as a text; empty on failure.
QString Valor(AccesoDatos& a, const QString& sql) {
  Recordset rs;
  a.ConexionADO().Errors().Clear();
  if (!a.AbrirRecordset(sql, rs) || a.ConexionADO().Errors().Count() > 0 || rs.Eof()) {
    if (a.ConexionADO().Errors().Count() > 0)
      std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(a.ConexionADO().Errors().Item(0).Description));
    return {};
  }
  const QString v = rs.Fields(0).Value().ATexto();
  a.CerrarRecordset(rs);
  return v;
}

// The same through plain SQLite.
QString ValorPlano(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  QString v;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  else
    std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
  sqlite3_finalize(st);
  return v;
}

// Fills the tables through the engine: `filas` movements, each an amount in
// cents drawn from 0 to 9,999,999 and one of a thousand articles.
bool Llenar(AccesoDatos& a, long filas) {
  if (!Ejecutar(a, QStringLiteral("CREATE TABLE Articulo (Id INT PRIMARY KEY, Precio MONEY NOT NULL); "
                                  "CREATE TABLE Movimiento (Id INT PRIMARY KEY, Articulo INT NOT NULL, imp DECIMAL(10,2))")))
    return false;
  QStringList articulos;
  for (int i = 1; i <= 1000; ++i) articulos << QStringLiteral("(%1, %2.%3)").arg(i).arg(i * 37 % 5000).arg(i * 1237 % 10000, 4, 10, QLatin1Char('0'));
  if (!Ejecutar(a, QStringLiteral("INSERT INTO Articulo VALUES ") + articulos.join(u','))) return false;
  unsigned long long azar = 88172645463325252ULL;
  constexpr long kPorSentencia = 1000;
  for (long desde = 0; desde < filas; desde += kPorSentencia) {
    QStringList v;
    for (long i = desde; i < std::min(filas, desde + kPorSentencia); ++i) {
      azar ^= azar << 13;
      azar ^= azar >> 7;
      azar ^= azar << 17;
      // One amount in a hundred is whole.
      long long centavos = static_cast<long long>(azar % 10000000ULL);
      if (azar % 100 == 0) centavos -= centavos % 100;
      v << QStringLiteral("(%1, %2, %3.%4)").arg(i + 1).arg(azar % 1000 + 1).arg(centavos / 100).arg(centavos % 100, 2, 10, QLatin1Char('0'));
    }
    if (!Ejecutar(a, QStringLiteral("BEGIN TRANSACTION; INSERT INTO Movimiento VALUES ") + v.join(u',') +
                         QStringLiteral("; COMMIT TRANSACTION")))
      return false;
  }
  return true;
}

struct Caso {
  const char* nombre;
  QString tsql;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long filas = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int corridas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  QTemporaryDir temporal;
  const QString carpeta = argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporal.path();
  qputenv("TAMBLOR_DATOS", carpeta.toUtf8());

  AccesoDatos a;
  a.Conectar();
  const bool existe = QFileInfo::exists(carpeta + QStringLiteral("/Sumas.db"));
  if (!existe && !Ejecutar(a, QStringLiteral("CREATE DATABASE Sumas"))) return 1;
  a.ConexionADO().DefaultDatabase(QStringLiteral("Sumas"));
  if (!existe) {
    QElapsedTimer t;
    t.start();
    if (!Llenar(a, filas)) return 1;
    std::printf("tablas llenadas en %.1f s\n", static_cast<double>(t.elapsed()) / 1000.0);
  }

  sqlite3* plano = nullptr;
  if (sqlite3_open_v2((carpeta + QStringLiteral("/Sumas.db")).toUtf8().constData(), &plano, SQLITE_OPEN_READONLY,
                      nullptr) != SQLITE_OK)
    return 1;
  RegistrarFuncionesSqlite(plano);
  const char* kPlano = "SELECT SUM(imp) FROM Movimiento";
  const char* kPlanoUnion = "SELECT SUM(a.Precio) FROM Movimiento m JOIN Articulo a ON a.Id = m.Articulo";
  std::printf("importes guardados como entero: %s de %ld\n",
              qPrintable(ValorPlano(plano, "SELECT COUNT(*) FROM Movimiento WHERE typeof(imp) = 'integer'")), filas);

  const Caso casos[] = {
      {"SUM(imp)", QStringLiteral("SELECT SUM(imp) FROM Movimiento")},
      {"AVG(imp)", QStringLiteral("SELECT AVG(imp) FROM Movimiento")},
      {"SUM(imp * 2)", QStringLiteral("SELECT SUM(imp * 2) FROM Movimiento")},
      {"SUM(precio) con unión", QStringLiteral("SELECT SUM(a.Precio) FROM Movimiento m JOIN Articulo a ON a.Id = m.Articulo")},
  };
  constexpr int kCasos = std::size(casos);
  for (const Caso& c : casos) std::printf("%-24s %s\n", c.nombre, qPrintable(Valor(a, c.tsql)));
  std::printf("%-24s %s (SQLite)\n", "SUM(imp)", qPrintable(ValorPlano(plano, kPlano)));
  std::printf("%-24s %s (SQLite)\n", "SUM(precio) con unión", qPrintable(ValorPlano(plano, kPlanoUnion)));

  // [caso][corrida]: the engine's ms, and SQLite's float sum's beside it
  // (of the column, or over the join for the join's case).
  std::vector<double> motor[kCasos], sqlite[kCasos];
  for (int c = 0; c < corridas; ++c)
    for (int k = 0; k < kCasos; ++k) {
      const char* planoSql = k == kCasos - 1 ? kPlanoUnion : kPlano;
      // Each first in turn.
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado + c + k) % 2 == 0) {
          bool bien = true;
          motor[k].push_back(bench::Medir([&] { bien = !Valor(a, casos[k].tsql).isEmpty(); }));
          if (!bien) return 1;
        } else {
          sqlite[k].push_back(bench::Medir([&] { ValorPlano(plano, planoSql); }));
        }
      }
    }
  sqlite3_close(plano);

  std::printf("%ld filas, mediana de %d corridas (mín–máx), ms\n", filas, corridas);
  std::printf("%-24s %20s %20s %8s\n", "caso", "motor", "SQLite (float)", "razón");
  for (int k = 0; k < kCasos; ++k) {
    const auto [mn, mx] = std::minmax_element(motor[k].begin(), motor[k].end());
    const auto [pn, px] = std::minmax_element(sqlite[k].begin(), sqlite[k].end());
    const double m = bench::Mediana(motor[k]), p = bench::Mediana(sqlite[k]);
    std::printf("%-24s %7.1f (%5.1f–%5.1f) %7.1f (%5.1f–%5.1f) %8.2f\n", casos[k].nombre, m, *mn, *mx, p, *pn, *px,
                p > 0 ? m / p : 0.0);
  }
  return 0;
}
