// Two workstations writing the same database file: this process and the
// "escritor" helper, which holds the write lock for a while.
#include "datos/AccesoDatos.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "comun/ImprimirQt.h"

namespace tamblor {
namespace {

class Escritores : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    qputenv("TAMBLOR_DATOS", dir_.path().toUtf8());
    QFile(dir_.filePath("Compartida.db")).open(QIODevice::WriteOnly);
    a_.BaseDatos("Compartida");
    a_.Conectar();
    ASSERT_TRUE(a_.Conectado());
    ASSERT_TRUE(a_.EjecutarSQL("CREATE TABLE T (n INT)"));
    ASSERT_TRUE(a_.EjecutarSQL("INSERT INTO T VALUES (0)"));
  }
  void TearDown() override {
    if (otro_.state() != QProcess::NotRunning) {
      otro_.kill();
      otro_.waitForFinished();
    }
    qunsetenv("TAMBLOR_DATOS");
  }

  // The other workstation, once it holds the write lock for `ms`.
  void OtroEscribe(int ms) {
    otro_.start(QStringLiteral(TAMBLOR_BIN_DIR "/escritor"), {"Compartida", QString::number(ms)});
    ASSERT_TRUE(otro_.waitForStarted());
    QByteArray salida;
    while (!salida.contains("listo") && otro_.waitForReadyRead(10000)) salida += otro_.readAllStandardOutput();
    ASSERT_TRUE(salida.contains("listo")) << otro_.readAllStandardError().toStdString();
  }

  long N() {
    Recordset rs;
    a_.AbrirRecordset("SELECT n FROM T", rs);
    return rs.Eof() ? -1 : static_cast<long>(rs.Fields(0).Value().AEntero());
  }

  QTemporaryDir dir_;
  AccesoDatos a_;
  QProcess otro_;
};

TEST_F(Escritores, UnaTransaccionQueLeeAntesDeEscribirEsperaAlOtroEscritor) {
  a_.ConexionADO().CommandTimeout(30);
  OtroEscribe(1500);
  // Whether the wait cursor showed while this process waited.
  std::atomic<bool> listo{false}, cursor{false};
  std::thread mirar([&] {
    while (!listo) {
      const QCursor* c = QGuiApplication::overrideCursor();
      if (c && c->shape() == Qt::WaitCursor) cursor = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const bool lote = a_.EjecutarSQL("BEGIN TRANSACTION \r\rSELECT n FROM T\rUPDATE T SET n = n + 10\r");
  listo = true;
  mirar.join();
  ASSERT_TRUE(lote) << a_.ConexionADO().Errors().Item(0).Description.toStdString();
  ASSERT_TRUE(a_.EjecutarSQL("COMMIT TRANSACTION"));
  ASSERT_TRUE(otro_.waitForFinished(10000));
  EXPECT_EQ(otro_.exitCode(), 0);
  // Both writes count: the other's first, then this one.
  EXPECT_EQ(N(), 11);
  EXPECT_TRUE(cursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Escritores, LaEsperaDelBloqueoSigueElTiempoDeLaConexion) {
  a_.ConexionADO().CommandTimeout(1);
  OtroEscribe(6000);
  EXPECT_FALSE(a_.EjecutarSQL("UPDATE T SET n = 5"));
  ASSERT_EQ(a_.ConexionADO().Errors().Count(), 1);
  EXPECT_EQ(a_.ConexionADO().Errors().Item(0).NativeError, 1222);
  a_.ConexionADO().Errors().Clear();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  otro_.kill();
  otro_.waitForFinished();
  // With the lock gone the same statement goes through.
  EXPECT_TRUE(a_.EjecutarSQL("UPDATE T SET n = 5"));
  EXPECT_EQ(N(), 5);
}

}  // namespace
}  // namespace tamblor
