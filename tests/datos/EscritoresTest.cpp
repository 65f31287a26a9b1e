// Two workstations writing the same database file: this process and the
// "escritor" helper, which holds the write lock for a while.
#include "datos/AccesoDatos.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "comun/BaseDePrueba.h"
#include "comun/ImprimirQt.h"

namespace tamblor {
namespace {

class Escritores : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    qputenv("TAMBLOR_DATOS", dir_.path().toUtf8());
    pruebas::CrearArchivoBaseVacio(dir_.filePath("Compartida.db"));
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

// Another workstation in this process: a second connection on the same file
// whose open transaction holds the write lock until it rolls back.
class OtroPuesto {
 public:
  OtroPuesto() {
    a_.BaseDatos("Compartida");
    a_.Conectar();
    EXPECT_TRUE(a_.EjecutarSQL("BEGIN TRANSACTION")) << a_.ConexionADO().Errors().Texto().toStdString();
  }
  ~OtroPuesto() { a_.EjecutarSQL("ROLLBACK TRANSACTION"); }

 private:
  AccesoDatos a_;
};

struct LoteBloqueado {
  const char* nombre;
  const char* sql;
};

void PrintTo(const LoteBloqueado& c, std::ostream* os) { *os << c.nombre; }

const LoteBloqueado kLotesBloqueados[] = {
    {"TransaccionConCommit", "BEGIN TRANSACTION; INSERT INTO T VALUES (1); INSERT INTO T VALUES (2); COMMIT TRANSACTION"},
    {"ComoElArmadorDeSentencias", "BEGIN TRANSACTION \r\r\rUPDATE T SET n = 5\rINSERT INTO T VALUES (3)\r"},
    {"SinTransaccion", "UPDATE T SET n = 6; INSERT INTO T VALUES (4); UPDATE T SET n = 7"},
};

class LoteContraOtroEscritor : public Escritores, public ::testing::WithParamInterface<LoteBloqueado> {};

// One command waits one time-out in all for the other's lock, however many
// statements it holds; once spent, nothing more of it runs, and the
// failure is told once.
TEST_P(LoteContraOtroEscritor, EsperaUnTiempoYFallaUnaVez) {
  constexpr qint64 kTiempo = 2000;  // ms
  a_.ConexionADO().CommandTimeout(kTiempo / 1000);
  qint64 espera = 0;
  {
    OtroPuesto otro;
    const qint64 inicio = QDateTime::currentMSecsSinceEpoch();
    EXPECT_FALSE(a_.EjecutarSQL(QString::fromUtf8(GetParam().sql)));
    espera = QDateTime::currentMSecsSinceEpoch() - inicio;
  }
  // About one time-out: each statement waiting it whole would take three.
  EXPECT_GE(espera, kTiempo - 100);
  EXPECT_LT(espera, 2 * kTiempo - 100);
  ErroresADO& errores = a_.ConexionADO().Errors();
  ASSERT_EQ(errores.Count(), 1) << errores.Texto().toStdString();
  EXPECT_EQ(errores.Item(0).NativeError, 1222);
  errores.Clear();
  // Nothing of it stayed, and no transaction of it is left open.
  EXPECT_EQ(N(), 0);
  Recordset rs;
  ASSERT_TRUE(a_.AbrirRecordset("SELECT COUNT(*), @@TRANCOUNT FROM T", rs));
  EXPECT_EQ(rs.Fields(0).Value().AEntero(), 1);
  EXPECT_EQ(rs.Fields(1).Value().AEntero(), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Lotes, LoteContraOtroEscritor, ::testing::ValuesIn(kLotesBloqueados),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The time the command waited for the lock counts against what it runs
// after: a long query past the lock is stopped at the command's time-out.
TEST_F(Escritores, ElTiempoDelComandoCuentaLaEsperaYLoQueCorre) {
  ASSERT_TRUE(a_.EjecutarSQL("CREATE TABLE G (k INT)"));
  ASSERT_TRUE(a_.EjecutarSQL("INSERT INTO G VALUES (1), (2), (3), (4), (5), (6), (7), (8), (9), (10)"));
  ASSERT_TRUE(a_.EjecutarSQL("INSERT INTO G SELECT a.k FROM G a, G b, G c"));
  constexpr qint64 kTiempo = 2000;  // ms
  a_.ConexionADO().CommandTimeout(kTiempo / 1000);
  OtroEscribe(1700);
  const qint64 inicio = QDateTime::currentMSecsSinceEpoch();
  EXPECT_FALSE(a_.EjecutarSQL("UPDATE T SET n = 9; SELECT COUNT(*) FROM G a, G b, G c"));
  const qint64 espera = QDateTime::currentMSecsSinceEpoch() - inicio;
  // The wait and the query share the one time-out (the query alone runs far longer).
  EXPECT_GE(espera, kTiempo - 100);
  EXPECT_LT(espera, kTiempo + 900);
  ErroresADO& errores = a_.ConexionADO().Errors();
  ASSERT_EQ(errores.Count(), 1) << errores.Texto().toStdString();
  EXPECT_EQ(errores.Item(0).NativeError, -2);
  errores.Clear();
  ASSERT_TRUE(otro_.waitForFinished(10000));
  EXPECT_EQ(N(), 9);
}

// A window that notes its paints and its close, and whether each came while
// this process waited for the lock.
class VentanaTestigo : public QWidget {
 public:
  std::atomic<bool>* esperando = nullptr;
  int pintadasEsperando = 0, pintadasConCursor = 0;
  bool cerradaEsperando = false, cerrada = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!*esperando) return;
    ++pintadasEsperando;
    const QCursor* c = QGuiApplication::overrideCursor();
    if (c && c->shape() == Qt::WaitCursor) ++pintadasConCursor;
  }
  void closeEvent(QCloseEvent* e) override {
    cerrada = true;
    cerradaEsperando = *esperando;
    e->ignore();
  }
};

// While the engine waits for the other's lock the windows are repainted,
// and nothing queued runs before the statement is done.
TEST_F(Escritores, MientrasEsperaSoloSeRepintanLasVentanas) {
  a_.ConexionADO().CommandTimeout(30);
  std::atomic<bool> esperando{false};
  VentanaTestigo ventana;
  ventana.esperando = &esperando;
  ventana.resize(200, 100);
  ventana.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
  OtroEscribe(3000);

  // Each records whether it ran while the statement was still waiting.
  struct Corrido {
    bool corrio = false, enEspera = false;
  };
  Corrido cero, temporizador, enviado;
  auto anotar = [&](Corrido& c) {
    c.corrio = true;
    c.enEspera = esperando;
  };
  QTimer::singleShot(0, &ventana, [&] { anotar(cero); });
  QTimer t;
  t.setSingleShot(true);
  QObject::connect(&t, &QTimer::timeout, [&] { anotar(temporizador); });
  t.start(0);
  QCoreApplication::postEvent(&ventana, new QCloseEvent);
  // Another thread queues work while the statement waits, as a network
  // reply or a second close request would arrive.
  std::thread otroHilo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    QMetaObject::invokeMethod(&ventana, [&] { anotar(enviado); }, Qt::QueuedConnection);
    QCoreApplication::postEvent(&ventana, new QCloseEvent);
  });

  esperando = true;
  const qint64 inicio = QDateTime::currentMSecsSinceEpoch();
  const bool ok = a_.EjecutarSQL("UPDATE T SET n = 7");
  const qint64 espera = QDateTime::currentMSecsSinceEpoch() - inicio;
  esperando = false;
  otroHilo.join();
  ASSERT_TRUE(ok) << a_.ConexionADO().Errors().Item(0).Description.toStdString();
  EXPECT_GE(espera, 1500);  // the other held the lock that long
  EXPECT_GE(ventana.pintadasEsperando, 2);
  EXPECT_EQ(ventana.pintadasConCursor, ventana.pintadasEsperando);
  EXPECT_FALSE(cero.corrio);
  EXPECT_FALSE(temporizador.corrio);
  EXPECT_FALSE(enviado.corrio);
  EXPECT_FALSE(ventana.cerrada);

  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  for (const Corrido* c : {&cero, &temporizador, &enviado}) {
    EXPECT_TRUE(c->corrio);
    EXPECT_FALSE(c->enEspera);
  }
  EXPECT_TRUE(ventana.cerrada);
  EXPECT_FALSE(ventana.cerradaEsperando);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(N(), 7);
}

// What a receptionist sees of a wait for another workstation's lock: the
// program's wait window after about two seconds, saying why, until the
// wait is over; a short wait shows none. Its shows and paints are seen from
// the application, since nothing else runs while the statement waits.
class TestigoEspera : public QObject {
 public:
  qint64 inicio = 0;
  qint64 mostradaEn = -1;  // ms after `inicio`
  QString mensaje, titulo;
  int pintadas = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->window() || w->window()->objectName() != QLatin1String("FrmEspera")) return false;
    if (e->type() == QEvent::Show && w->isWindow() && mostradaEn < 0) {
      mostradaEn = QDateTime::currentMSecsSinceEpoch() - inicio;
      titulo = w->windowTitle();
      if (auto* l = w->findChild<QLabel*>(QStringLiteral("lblMensaje"))) mensaje = l->text();
    }
    if (e->type() == QEvent::Paint) ++pintadas;
    return false;
  }
};

bool VentanaDeEsperaAbierta() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("FrmEspera") && w->isVisible()) return true;
  return false;
}

struct CasoEspera {
  const char* nombre;
  int bloqueoMs;     // how long the other holds the lock; 0: past the time-out
  long tiempoEspera;  // the command's time-out, s
  bool ventana;       // whether the wait window shows
};

void PrintTo(const CasoEspera& c, std::ostream* os) { *os << c.nombre; }

const CasoEspera kCasosEspera[] = {
    {"Corta", 800, 30, false},
    {"Larga", 4500, 30, true},
    {"Agotada", 0, 3, true},
};

class EsperaDeOtroPuesto : public Escritores, public ::testing::WithParamInterface<CasoEspera> {};

TEST_P(EsperaDeOtroPuesto, LaVentanaDeEsperaDiceQueOtroPuestoUsaLosDatos) {
  const CasoEspera& c = GetParam();
  a_.ConexionADO().CommandTimeout(c.tiempoEspera);
  std::optional<OtroPuesto> otro;
  if (c.bloqueoMs > 0) OtroEscribe(c.bloqueoMs);
  else otro.emplace();
  TestigoEspera testigo;
  qApp->installEventFilter(&testigo);
  testigo.inicio = QDateTime::currentMSecsSinceEpoch();
  const bool ok = a_.EjecutarSQL("UPDATE T SET n = 3");
  const qint64 espera = QDateTime::currentMSecsSinceEpoch() - testigo.inicio;
  qApp->removeEventFilter(&testigo);
  // Gone with the wait, and nothing of it left behind.
  EXPECT_FALSE(VentanaDeEsperaAbierta());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  if (c.ventana) {
    // After about two seconds, and while the wait still went on.
    EXPECT_GE(testigo.mostradaEn, 1900);
    EXPECT_LT(testigo.mostradaEn, espera - 100);
    EXPECT_EQ(testigo.titulo, "Datos en uso");
    EXPECT_TRUE(testigo.mensaje.startsWith("Otro puesto de trabajo está usando los datos.")) << testigo.mensaje.toStdString();
    EXPECT_GE(testigo.pintadas, 1);
  } else {
    EXPECT_EQ(testigo.mostradaEn, -1);
  }
  if (c.bloqueoMs > 0) {
    ASSERT_TRUE(ok) << a_.ConexionADO().Errors().Texto().toStdString();
    EXPECT_GE(espera, c.bloqueoMs - 300);
    ASSERT_TRUE(otro_.waitForFinished(10000));
    EXPECT_EQ(N(), 3);
  } else {
    // The server's words for a lock time-out, as they were.
    EXPECT_FALSE(ok);
    ASSERT_EQ(a_.ConexionADO().Errors().Count(), 1);
    EXPECT_EQ(a_.ConexionADO().Errors().Item(0).NativeError, 1222);
    EXPECT_EQ(a_.ConexionADO().Errors().Item(0).Description, "Se superó el tiempo de espera de la solicitud de bloqueo.");
    a_.ConexionADO().Errors().Clear();
    otro.reset();
    EXPECT_EQ(N(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, EsperaDeOtroPuesto, ::testing::ValuesIn(kCasosEspera),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace tamblor
