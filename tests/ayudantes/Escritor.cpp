// Started by the concurrent-writer tests: another workstation writing. It
// opens the database named by its first argument (in TAMBLOR_DATOS), takes
// the write lock with an UPDATE inside a transaction, says "listo" on its
// output, holds the lock for the milliseconds of its second argument and
// commits.
#include "datos/AccesoDatos.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

using namespace tamblor;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  AccesoDatos a;
  a.Conectar();
  a.ConexionADO().DefaultDatabase(QString::fromLocal8Bit(argv[1]));
  if (!a.Conectado() || a.ConexionADO().Errors().Count() > 0) return 3;
  if (!a.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION\rUPDATE T SET n = n + 1"))) return 4;
  std::printf("listo\n");
  std::fflush(stdout);
  QThread::msleep(static_cast<unsigned long>(std::atol(argv[2])));
  return a.EjecutarSQL(QStringLiteral("COMMIT TRANSACTION")) ? 0 : 5;
}
