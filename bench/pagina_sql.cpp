// The grid's page statement (SQL Server form, translated for the embedded
// engine) on a table of 1,000,000 guests, beside plain SQLite fetching the
// same rows with LIMIT/OFFSET.
//
//   bench_pagina_sql [filas]
#include "platform/AccesoDatos.h"
#include "platform/FuncionesSqlite.h"
#include "platform/MotorSqlite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

using namespace tamblor;

namespace {

constexpr int kTamPagina = 50;

double Medir(const std::function<long()>& f, long& filas) {
  QElapsedTimer t;
  t.start();
  filas = f();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The page window exactly as the grid writes it for SQL Server.
QString SentenciaPagina(long pagina, const QString& orden) {
  const long salto = kTamPagina * pagina - kTamPagina;
  return QStringLiteral("SELECT  [ID], [NroDocumento], [Nombre]  FROM (SELECT TOP %1 *  FROM H_HUESPED WHERE ID NOT IN "
                        "(SELECT TOP %2 ID FROM H_HUESPED  %3)  %3) AS Paginacion  %3")
      .arg(kTamPagina)
      .arg(salto)
      .arg(orden);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const long total = argc > 1 ? std::atol(argv[1]) : 1000000;
  QTemporaryDir dir;
  qputenv("TAMBLOR_DATOS", dir.path().toUtf8());

  AccesoDatos a;
  a.Conectar();
  a.EjecutarSQL("CREATE DATABASE Bench");
  a.ConexionADO().DefaultDatabase("Bench");
  a.EjecutarSQL(
      "CREATE TABLE H_HUESPED (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, NroDocumento NVARCHAR(13) NOT NULL, "
      "Nombre NVARCHAR(60) NULL)");
  a.EjecutarSQL("BEGIN TRANSACTION");
  for (long i = 1; i <= total; ++i) {
    a.EjecutarSQL("INSERT INTO H_HUESPED (NroDocumento, Nombre) VALUES (?, ?)",
                  {QString::number(20000000 + i * 7 % 9000000), QStringLiteral("Huésped %1").arg((i * 7919) % total)});
  }
  a.EjecutarSQL("COMMIT TRANSACTION");
  if (a.ConexionADO().Errors().Count() > 0) {
    std::fprintf(stderr, "%s\n", qPrintable(a.ConexionADO().Errors().Item(0).Description));
    return 1;
  }

  sqlite3* db = nullptr;
  sqlite3_open((dir.path() + "/Bench.db").toUtf8().constData(), &db);
  RegistrarFuncionesSqlite(db);
  auto plano = [&](const QString& sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    long n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++n;
    sqlite3_finalize(st);
    return n;
  };
  auto tamblor = [&](const QString& sql) {
    Recordset rs;
    a.AbrirRecordset(sql, rs);
    return rs.Abierto() ? rs.RecordCount() : -1L;
  };

  const long paginas = (total + kTamPagina - 1) / kTamPagina;
  std::printf("%ld filas, páginas de %d\n", total, kTamPagina);
  std::printf("%-28s %12s %12s %8s\n", "caso", "grilla ms", "SQLite ms", "razón");
  struct Caso {
    const char* nombre;
    long pagina;
    bool ordenada;
  };
  for (const Caso& c : {Caso{"primera, natural", 1, false}, Caso{"media, natural", paginas / 2, false},
                        Caso{"última, natural", paginas, false}, Caso{"primera, por nombre", 1, true},
                        Caso{"media, por nombre", paginas / 2, true}, Caso{"última, por nombre", paginas, true}}) {
    const QString orden = c.ordenada ? QStringLiteral(" Order by [Nombre] Asc ") : QString();
    long f1 = 0, f2 = 0;
    const double t1 = Medir([&] { return tamblor(SentenciaPagina(c.pagina, orden)); }, f1);
    const QString limite = QStringLiteral("SELECT ID, NroDocumento, Nombre FROM H_HUESPED %1 LIMIT %2 OFFSET %3")
                               .arg(c.ordenada ? QStringLiteral("ORDER BY Nombre") : QString())
                               .arg(kTamPagina)
                               .arg((c.pagina - 1) * kTamPagina);
    const double t2 = Medir([&] { return plano(limite); }, f2);
    std::printf("%-28s %12.1f %12.1f %8.2f%s\n", c.nombre, t1, t2, t2 > 0 ? t1 / t2 : 0.0,
                f1 == f2 ? "" : "  (filas distintas)");
  }
  long n = 0;
  const double tc = Medir([&] { return tamblor("SELECT COUNT(*) FROM H_HUESPED"); }, n);
  const double tp = Medir([&] { return plano("SELECT COUNT(*) FROM H_HUESPED"); }, n);
  std::printf("%-28s %12.1f %12.1f %8.2f\n", "cuenta", tc, tp, tp > 0 ? tc / tp : 0.0);
  sqlite3_close(db);
  return 0;
}
