/*
 * Runs the start-up routine Inicializar end to end against real test databases and checks the
 * global state it leaves behind: the main and statistics connections, the parsed parameters, the
 * query-mask file, the loaded configuration and the access row. Before each test the fixture
 * creates the hotel and statistics databases. The scripted dialogs in guion give the answers
 * queued with Responder or ResponderLogin and record every box shown, and TextoLog returns the log
 * text. A failure that ends the program reaches the test as a ProgramaFinalizado exception. The
 * last test starts the built executable as a separate process and polls the database until
 * start-up has written its access row.
 */
#include "EntornoCore.h"

#include "core/Ajustes.h"
#include "core/Configuracion.h"
#include "core/Consultas.h"
#include "core/Globales.h"
#include "core/Inicio.h"
#include "core/MascaraConsultas.h"
#include "datos/ComponentesDatos.h"
#include "platform/ComponenteInicio.h"
#include "platform/Programa.h"
#include "platform/Utilidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace tamblor;
using tamblor::pruebas::EntornoCore;
using tamblor::pruebas::kCadena;

namespace {

class Inicio : public EntornoCore {
 protected:
  void SetUp() override {
    EntornoCore::SetUp();
    CrearBaseHotel();
    CrearBaseEstadisticas();
  }
  // The mask file lives in the program folder, which is the same folder gComponenteInicio reports
  // as its path.
  QString RutaMascaras() const { return QDir(programa.path()).filePath(QStringLiteral("consultas.vrd")); }
  // Opens a fresh connection to the statistics database on every call, so its reads do not depend
  // on what start-up left in gConexionEstadisticas.
  Variante ValorEst(const QString& sql) {
    AccesoDatos a;
    a.BaseDatos(QStringLiteral("DB_TXVMUFOZPOZZ"));
    a.Conectar();
    return Valor(a, sql);
  }
};

TEST_F(Inicio, DeExtremoAExtremo) {
  QString cadena;
  // cadena is an out parameter that receives the connection string built from kCadena, as
  // ReglaDeOracle shows.
  Inicializar(false, kCadena, cadena, 3);
  AccesoDatos& cn = gConexion();
  ASSERT_TRUE(cn.Conectado());
  EXPECT_EQ(cn.Servidor(), QStringLiteral("(local)"));
  EXPECT_EQ(cn.BaseDatos(), QStringLiteral("Hotel"));
  EXPECT_EQ(gCaja, QStringLiteral("2"));
  EXPECT_EQ(gParametroAdicional, QStringLiteral("Automatica"));
  EXPECT_EQ(gUsuarioLogeado, QStringLiteral("demo"));
  EXPECT_TRUE(gMenu.isEmpty());
  // With no stored timeout, 360 goes to both the global and the command timeout, and start-up
  // stores a TIMEOUT row with Valor 0, checked below.
  EXPECT_EQ(gTimeOut, 360);
  EXPECT_EQ(cn.ConexionADO().CommandTimeout(), 360);
  EXPECT_EQ(cn.ConexionADO().IsolationLevel(), 256);
  EXPECT_TRUE(gConexionEstadisticas().Conectado());

  EXPECT_EQ(gConsultas().gConnString, cn.CadenaConexion());
  EXPECT_TRUE(gConsultas().gUsarMascarasConsultas);
  EXPECT_EQ(gConsultas().gRutaMascaraConsultas, RutaMascaras());
  // A freshly written mask file is expected to be 11 * 1202 = 13222 bytes.
  EXPECT_EQ(QFileInfo(RutaMascaras()).size(), 11 * 1202);
  // The folder path is expected with a trailing slash.
  EXPECT_EQ(gComponenteInicio().Ruta(), programa.path() + QStringLiteral("/"));

  EXPECT_TRUE(gCfgCargada);
  EXPECT_EQ(gCFondo, 0xFFFF00);
  EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")).AEntero(), 1);
  EXPECT_EQ(ValorEst(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'")).ATexto(),
            QStringLiteral("0"));
  EXPECT_EQ(ValorEst(QStringLiteral("SELECT Grupo FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'")).ATexto(),
            QStringLiteral("BaseDeDatos"));
  // A clean start-up shows no dialog at all.
  EXPECT_TRUE(guion->registros().empty());
}

TEST_F(Inicio, TiempoDeEsperaConfigurado) {
  {
    AccesoDatos a;
    a.BaseDatos(QStringLiteral("DB_TXVMUFOZPOZZ"));
    a.Conectar();
    // A stored TIMEOUT of 120 replaces the 360 default, and the count of 1 below shows that
    // start-up does not add a second row when one already exists.
    Ejecutar(a, QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('TIMEOUT', '120')"));
  }
  QString cadena;
  Inicializar(false, kCadena, cadena, 3);
  EXPECT_EQ(gTimeOut, 120);
  EXPECT_EQ(gConexion().ConexionADO().CommandTimeout(), 120);
  EXPECT_EQ(ValorEst(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")).AEntero(), 1);
}

TEST_F(Inicio, MascaraExistenteNoSeToca) {
  QFile f(RutaMascaras());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A 6-byte file stands in for a mask file the user already has; its size after start-up shows
  // that it was not rewritten.
  f.write("propio");
  f.close();
  QString cadena;
  Inicializar(false, kCadena, cadena, 3);
  EXPECT_EQ(QFileInfo(RutaMascaras()).size(), 6);
}

TEST_F(Inicio, ConexionFallidaTerminaElPrograma) {
  // The data folder is a file: no database can be opened there.
  const QString archivo = QDir(datos.path()).filePath(QStringLiteral("no-es-carpeta"));
  QFile f(archivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  qputenv("TAMBLOR_DATOS", archivo.toUtf8());
  QString cadena;
  // Retry connects again; the answer that follows ends the program.
  guion->Responder(mb::Retry);
  guion->Responder(mb::Abort);
  EXPECT_THROW(Inicializar(false, kCadena, cadena, 3), ProgramaFinalizado);
  EXPECT_FALSE(gConexion().Conectado());
  // Never silent: each failure went to the error dialog and to the log.
  ASSERT_EQ(guion->Mensajes().size(), 2u);
  for (const auto& r : guion->registros()) {
    EXPECT_TRUE(r.texto.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (4060) No se puede abrir la base de datos")))
        << r.texto.toStdString();
    EXPECT_TRUE(r.titulo.startsWith(QStringLiteral("AccesoDatosInicializar - "))) << r.titulo.toStdString();
  }
  // Log lines end in CRLF, and each one ends with the answer given in that box.
  const QStringList lineas = TextoLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lineas.size(), 2);
  EXPECT_TRUE(lineas[0].contains(QStringLiteral(" Rutina: Inicializar - Mensaje Ha ocurrido el Siguiente Error (4060)")));
  EXPECT_TRUE(lineas[0].endsWith(QStringLiteral(" Respondió : Reintentar")));
  EXPECT_TRUE(lineas[1].endsWith(QStringLiteral(" Respondió : Abortar")));
}

// A database that does not exist, started as the real window starts.
TEST_F(Inicio, BaseInexistenteSeInformaYSeRegistra) {
  QString cadena;
  // Only the database name changes from kCadena, so the server is reachable and the error names
  // the missing database.
  EXPECT_THROW(Inicializar(false, QString(kCadena).replace("Hotel", "NoEsta"), cadena, 3), ProgramaFinalizado);
  ASSERT_EQ(guion->Mensajes().size(), 1u);
  EXPECT_TRUE(guion->Mensajes()[0].contains(QStringLiteral("NoEsta")));
  EXPECT_TRUE(TextoLog().contains(QStringLiteral("Rutina: Inicializar - Mensaje Ha ocurrido el Siguiente Error (4060)")));
}

// A database without the program's tables: one clear message, then the end.
TEST_F(Inicio, BaseSinLasTablasDelProgramaUnSoloAviso) {
  {
    AccesoDatos a;
    a.Conectar();
    Ejecutar(a, QStringLiteral("CREATE DATABASE Vacia"));
  }
  QString cadena;
  EXPECT_THROW(Inicializar(false, QString(kCadena).replace("Hotel", "Vacia"), cadena, 3), ProgramaFinalizado);
  ASSERT_EQ(guion->Mensajes().size(), 1u) << guion->Mensajes().back().toStdString();
  EXPECT_TRUE(guion->Mensajes()[0].contains(QStringLiteral("no tiene las tablas del programa")));
  // The database driver's own text must not reach the user; only the program's message does.
  EXPECT_FALSE(guion->Mensajes()[0].contains(QStringLiteral("no such table")));
  EXPECT_TRUE(TextoLog().contains(QStringLiteral("no tiene las tablas del programa")));
}

// Nothing on the command line: the connection box asks for the database too.
TEST_F(Inicio, SinParametrosElIngresoPideLaBase) {
  guion->ResponderLogin(true, QStringLiteral("demo"), QStringLiteral("demo"), QStringLiteral("Hotel"));
  QString cadena;
  // A string holding only a blank counts as no parameters, so the login box also asks for the
  // database; a registro titled "base" marks that it did.
  Inicializar(false, QStringLiteral(" "), cadena, 3);
  ASSERT_FALSE(guion->registros().empty());
  EXPECT_EQ(guion->registros()[0].clase, DialogosGuionados::Registro::Clase::Login);
  EXPECT_EQ(guion->registros()[0].titulo, QStringLiteral("base"));
  ASSERT_TRUE(gConexion().Conectado());
  EXPECT_EQ(gConexion().BaseDatos(), QStringLiteral("Hotel"));
  EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")).AEntero(), 1);
}

TEST_F(Inicio, ElProveedorDeLosAjustesLlegaALaConexion) {
  qputenv("TAMBLOR_PROVEEDOR", "ODBC:NoHayTalDriver");
  // ReiniciarAjustes reloads the settings from the environment; it runs again after the unset so
  // later tests get the default provider.
  ReiniciarAjustes();
  QString cadena;
  EXPECT_THROW(Inicializar(false, kCadena, cadena, 3), ProgramaFinalizado);
  qunsetenv("TAMBLOR_PROVEEDOR");
  ReiniciarAjustes();
  // The provider from the settings stays on the connection even though connecting with it failed.
  EXPECT_EQ(gConexion().ProveedorBase(), "ODBC:NoHayTalDriver");
  EXPECT_FALSE(gConexion().Conectado());
}

TEST_F(Inicio, SinServidorPideElLoginYCanceladoTermina) {
  QString cadena;
  // There is no @server, so the login box opens; with no login answer queued it counts as
  // cancelled.
  EXPECT_THROW(Inicializar(false, QStringLiteral("@dbname=Hotel; @usuario=demo;"), cadena, 3), ProgramaFinalizado);
  ASSERT_EQ(guion->registros().size(), 2u);
  EXPECT_EQ(guion->registros()[0].clase, DialogosGuionados::Registro::Clase::Login);
  EXPECT_TRUE(guion->registros()[0].titulo.isEmpty());  // the database is known: not asked
  // Cancelling ends the program with a message.
  EXPECT_EQ(guion->registros()[1].texto, QStringLiteral("No se ingresaron los datos de conexión: el programa termina."));
}

TEST_F(Inicio, ReglaDeOracle) {
  QString cadena;
  EXPECT_THROW(Inicializar(false, QStringLiteral("@server=#ORCL; @dbname=XE; @usuario=scott; @Password=tiger;"),
                           cadena, 3),
               ProgramaFinalizado);
  // A server starting with "#" selects the Oracle provider string: Data Source comes from @dbname,
  // while Servidor keeps the name without the "#".
  EXPECT_EQ(cadena, QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=scott;Password=tiger;"));
  EXPECT_EQ(gConexion().Servidor(), QStringLiteral("ORCL"));
}

TEST_F(Inicio, ConexionAbiertaSoloCargaYRegistra) {
  // With the connection already open, Inicializar does not parse the parameters (gCaja stays 7)
  // and does not open the statistics connection. It still loads the configuration and writes the
  // access row.
  ConectarHotel();
  gCaja = QStringLiteral("7");
  QString cadena;
  Inicializar(false, QStringLiteral("@Caja=9;"), cadena, 3);
  EXPECT_EQ(gCaja, QStringLiteral("7"));
  EXPECT_FALSE(gConexionEstadisticas().Conectado());
  EXPECT_TRUE(gCfgCargada);
  EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")).AEntero(), 1);
}

// A program folder that cannot be written is reported; the answer decides.
TEST_F(Inicio, CarpetaSinPermisoSeInformaEIgnorarSigue) {
  QFile f(QDir(programa.path()).filePath(QStringLiteral("archivo")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // The program folder is set to a path beneath an ordinary file, so no step that writes there can
  // succeed.
  FijarCarpetaPrograma(f.fileName() + QStringLiteral("/"));
  guion->Responder(mb::Ignore);
  QString cadena;
  Inicializar(false, kCadena, cadena, 3);
  ASSERT_EQ(guion->registros().size(), 1u);
  EXPECT_TRUE(guion->registros()[0].titulo.contains(QStringLiteral("Inicializar - ")));
  EXPECT_TRUE(gCfgCargada);
  EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")).AEntero(), 1);
  EXPECT_TRUE(TextoLog().contains(QStringLiteral("Rutina: Inicializar -")));
}

// Retry runs the failing step again: a second report, then Ignore goes on.
TEST_F(Inicio, CarpetaSinPermisoYReintentarRepiteElPaso) {
  QFile f(QDir(programa.path()).filePath(QStringLiteral("archivo")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  FijarCarpetaPrograma(f.fileName() + QStringLiteral("/"));
  guion->Responder(mb::Retry);
  guion->Responder(mb::Ignore);
  QString cadena;
  Inicializar(false, kCadena, cadena, 3);
  ASSERT_EQ(guion->registros().size(), 2u);
  // Identical texts show that Retry ran the same step again rather than moving on.
  EXPECT_EQ(guion->registros()[0].texto, guion->registros()[1].texto);
  EXPECT_TRUE(gCfgCargada);
  EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")).AEntero(), 1);
  EXPECT_TRUE(TextoLog().contains(QStringLiteral("Respondió : Reintentar\r\n")));
}

TEST_F(Inicio, CarpetaSinPermisoYAbortarDejaDeIniciar) {
  QFile f(QDir(programa.path()).filePath(QStringLiteral("archivo")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  FijarCarpetaPrograma(f.fileName() + QStringLiteral("/"));
  guion->Responder(mb::Abort);
  QString cadena;
  // Abort makes Inicializar return without throwing, but it stops before the configuration is
  // loaded.
  Inicializar(false, kCadena, cadena, 3);
  EXPECT_EQ(guion->registros().size(), 1u);
  EXPECT_FALSE(gCfgCargada);
}

TEST_F(Inicio, ArchivoDeConfiguracionConValoresPorDefecto) {
  QFile ini(QDir(programa.path()).filePath(kArchivoConfiguracion));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // The "|" in the server name is dropped on reading, giving "(local)", as checked below.
  ini.write(QStringLiteral("[%1]\r\nServidor=(lo|cal)\r\nDbName=Hotel\r\n").arg(SeccionArchivoConfiguracion()).toUtf8());
  ini.close();
  QString cadena;
  // With true and an empty parameter string, the values come from the configuration file. User and
  // password missing from the file take the settings' defaults, and gCaja falls back to 1.
  Inicializar(true, QString(), cadena, 3);
  ASSERT_TRUE(gConexion().Conectado());
  EXPECT_EQ(gConexion().Servidor(), QStringLiteral("(local)"));
  EXPECT_EQ(gConexion().BaseDatos(), QStringLiteral("Hotel"));
  EXPECT_EQ(gConexion().Usuario(), QStringLiteral("Varnedo"));
  EXPECT_EQ(gConexion().Password(), QStringLiteral("quensar"));
  EXPECT_EQ(gCaja, QStringLiteral("1"));
}

TEST_F(Inicio, AjustesDesdeElEntorno) {
  // Only the user default comes from the environment; the other settings keep their built-in
  // values.
  qputenv("TAMBLOR_INI_USUARIO", "otro");
  ReiniciarAjustes();
  EXPECT_EQ(gAjustes().usuarioIniDefecto, QStringLiteral("otro"));
  EXPECT_EQ(gAjustes().claveIniDefecto, QStringLiteral("quensar"));
  EXPECT_EQ(gAjustes().baseEstadisticas, QStringLiteral("DB_TXVMUFOZPOZZ"));
  qunsetenv("TAMBLOR_INI_USUARIO");
  ReiniciarAjustes();
}

// The real program, started with a parameter string on a fresh data folder.
TEST_F(Inicio, ProgramaReal) {
  // TAMBLOR_BIN_DIR is the build output folder given to the test at compile time.
  const QString origen = QStringLiteral(TAMBLOR_BIN_DIR "/tamblor");
  ASSERT_TRUE(QFileInfo::exists(origen));
  const QString exe = QDir(programa.path()).filePath(QStringLiteral("tamblor"));
  ASSERT_TRUE(QFile::copy(origen, exe));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TAMBLOR_DATOS"), datos.path());
  env.insert(QStringLiteral("TEMP"), temp.path());
  // Offscreen rendering lets the window open without a display.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(exe, {kCadena});
  ASSERT_TRUE(p.waitForStarted());
  // Start-up ends with the access row; the window then waits for the user.
  bool listo = false;
  // The loop polls at most 200 times with 100 ms waits, about 20 seconds in all, and stops early
  // if the process exits on its own.
  for (int i = 0; i < 200 && !listo; ++i) {
    if (p.waitForFinished(100)) break;
    AccesoDatos a;
    a.BaseDatos(QStringLiteral("Hotel"));
    a.Conectar();
    Recordset rs;
    a.AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso"), rs);
    listo = rs.Abierto() && !rs.Eof() && rs.Fields(0).Value().AEntero() == 1;
  }
  // The started program does not exit by itself once its window is up, so it is killed here.
  p.kill();
  p.waitForFinished();
  // On failure, the program's standard error is shown with the assertion.
  ASSERT_TRUE(listo) << p.readAllStandardError().toStdString();
  AccesoDatos a;
  a.BaseDatos(QStringLiteral("Hotel"));
  a.Conectar();
  EXPECT_EQ(Valor(a, QStringLiteral("SELECT Formulario FROM Control_Acceso")).ATexto(), QStringLiteral("TAMBLOR"));
  EXPECT_EQ(QFileInfo(QDir(programa.path()).filePath(QStringLiteral("consultas.vrd"))).size(), 11 * 1202);
  EXPECT_EQ(ValorEst(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'")).ATexto(),
            QStringLiteral("0"));
}

}  // namespace
