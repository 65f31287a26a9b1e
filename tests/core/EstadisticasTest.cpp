/*
 * Tests creation of the statistics database kBase. The script-text tests compare
 * TextoScriptCreacionBase and TextoLoginOracle line by line. The Estadisticas fixture traces each
 * statement into traza.txt through TAMBLOR_TRAZA_SQL and drives CrearLoginUsuario on the main
 * connection, then checks the database file, the CDB7.SQL script in the temporary folder, the
 * trace and the statistics connection. InicioEstadisticas runs the whole Inicializar, including
 * after a first start run in a child process and killed halfway. Other tests cover the embedded
 * engine's login rules, the script file's permissions and a password holding SQL text.
 */
#include "core/Estadisticas.h"

#include "EntornoDatos.h"
#include "core/Configuracion.h"
#include "core/Inicio.h"
#include "core/ScriptSQL.h"
#include "platform/Codificacion.h"
#include "datos/MotorSqlite.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

using namespace tamblor;
using namespace tamblor::pruebas;
using Clase = DialogosGuionados::Registro::Clase;

namespace {

const QString kBase = QStringLiteral("DB_TXVMUFOZPOZZ");

TEST(ScriptCreacionBase, Texto) {
  const QString b = kBase;
  // The exact text, with a doubled CR before LF in the first lines and two blanks after EXEC in
  // sp_addlogin and before setupadmin.
  QString esperado = "Create Database " + b + " COLLATE Latin1_General_CI_AI \r\r\nGO\r\r\nUSE " + b + "\r\r\n" +
                     "EXEC  sp_addlogin N'" + b + "', '" + b + "', '" + b + "'\r\n";
  for (const char* r : {"', sysadmin", "', securityadmin", "', serveradmin", "',  setupadmin", "', processadmin",
                        "', diskadmin", "', dbcreator"})
    esperado += "EXEC sp_addsrvrolemember N'" + b + r + "\r\n";
  esperado += "EXEC sp_grantdbaccess @loginame = '" + b + "' , @name_in_db ='" + b + "'\r\n";
  for (const char* r : {"db_accessadmin", "db_backupoperator", "db_datareader", "db_datawriter", "db_ddladmin",
                        "db_owner", "db_securityadmin"})
    esperado += QStringLiteral("EXEC sp_addrolemember N'") + r + "', N'" + b + "'\r\n";
  EXPECT_EQ(TextoScriptCreacionBase(b, b, b), esperado);
}

TEST(ScriptCreacionBase, LoginYClaveDeLosAjustes) {
  const QString t = TextoScriptCreacionBase("EST", "usr", "o'clave");
  // The apostrophe in the password is doubled, the login comes from the second argument and the
  // database name from the first.
  EXPECT_TRUE(t.contains("EXEC  sp_addlogin N'usr', 'o''clave', 'EST'\r\n"));
  EXPECT_TRUE(t.contains("EXEC sp_addrolemember N'db_owner', N'usr'\r\n"));
  EXPECT_TRUE(t.startsWith("Create Database EST COLLATE"));
}

TEST(LoginOracle, Texto) {
  const QStringList l = TextoLoginOracle("U1", "pw").split("\r\n");
  // 5 user lines, 33 role grants, 2 default-role and tablespace lines and 35 execute grants make
  // 75, plus the empty piece after the final CR LF: 76.
  ASSERT_EQ(l.size(), 5 + 33 + 2 + 35 + 1);
  EXPECT_EQ(l[0], "CREATE USER U1 IDENTIFIED BY \"pw\"");
  EXPECT_EQ(l[1], " DEFAULT TABLESPACE USERS");
  EXPECT_EQ(l[4], " ACCOUNT UNLOCK");
  EXPECT_EQ(l[5], " GRANT DBA TO U1 WITH ADMIN OPTION");
  EXPECT_EQ(l[8], " GRANT \"CONNECT\" TO U1 WITH ADMIN OPTION");
  EXPECT_EQ(l[10], " GRANT \"RESOURCE\" TO U1 WITH ADMIN OPTION");
  EXPECT_EQ(l[37], " GRANT GATHER_SYSTEM_STATISTICS TO U1 WITH ADMIN OPTION");
  EXPECT_EQ(l[38], " ALTER USER U1 DEFAULT ROLE DBA,\"CONNECT\"");
  EXPECT_EQ(l[39], " GRANT UNLIMITED TABLESPACE TO U1 WITH ADMIN OPTION");
  EXPECT_EQ(l[40], " GRANT EXECUTE ON CTXSYS.CTX_VALIDATE TO U1 WITH GRANT OPTION");
  EXPECT_EQ(l[74], " GRANT EXECUTE ON XDB.XDB_DATASTORE_PROC TO U1 WITH GRANT OPTION");
  EXPECT_EQ(l[75], "");
}

class Estadisticas : public EntornoDatos {
 protected:
  void SetUp() override {
    EntornoDatos::SetUp();
    // The trace file lives in the temporary folder; Guardar restores the variable at TearDown.
    traza_ = QDir(temporal_.path()).filePath("traza.txt");
    Guardar("TAMBLOR_TRAZA_SQL", traza_);
  }

  // Without completovre.sql in the program folder, creation stops with the message checked in
  // SinScriptDeObjetos.
  void CopiarObjetos() {
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAMBLOR_BIN_DIR "/completovre.sql"),
                            QDir(programa_.path()).filePath("completovre.sql")));
  }

  bool ExisteBase() const { return QFileInfo::exists(QDir(datos_.path()).filePath(kBase + ".db")); }
  bool QuedaCDB7() const { return QFileInfo::exists(QDir(temporal_.path()).filePath("CDB7.SQL")); }

  // The statements sent, as the trace recorded them.
  QString Traza() const {
    QFile f(traza_);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  void Crear() {
    AccesoDatos* conexion = nullptr;
    // Base, login and password are all kBase; conexion reports which connection was used, and the
    // main one is expected.
    CrearLoginUsuario(kBase, kBase, kBase, conexion);
    EXPECT_EQ(conexion, &gConexion());
  }

  QString traza_;
};

TEST_F(Estadisticas, PrimerInicioCreaLaBase) {
  ConectarPrincipal("Hotel");
  CopiarObjetos();
  gParametroAdicional.clear();
  Crear();
  for (const auto& r : dialogos_->registros()) ADD_FAILURE() << r.texto.toStdString();
  EXPECT_TRUE(LeerLog().isEmpty());
  // The creation script left the main connection on the new database.
  EXPECT_EQ(gConexion().ConexionADO().DefaultDatabase(), kBase);
  EXPECT_TRUE(ExisteBase());
  EXPECT_FALSE(QuedaCDB7());
  // The statistics connection stands on the new database, with its table.
  AccesoDatos& est = gConexionEstadisticas();
  ASSERT_TRUE(est.Conectado());
  EXPECT_EQ(est.ConexionADO().DefaultDatabase(), kBase);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM TA_CONFIGURACION", est).AEntero(), 0);
  // The role statements follow the creation.
  const QString t = Traza();
  // The trace shows the password as ****, so its real text never appears.
  EXPECT_TRUE(t.contains("sp_addlogin N'" + kBase + "', '****'"));
  EXPECT_FALSE(t.contains("'" + kBase + "', '" + kBase + "'"));  // the password never in the trace
  // Consecutive role statements appear in one trace entry joined by single blanks.
  EXPECT_TRUE(t.contains(" EXEC sp_addsrvrolemember N'" + kBase + "', sysadmin EXEC sp_addsrvrolemember"));
  EXPECT_TRUE(t.contains(" EXEC sp_addrolemember N'db_accessadmin', N'" + kBase + "' EXEC sp_addrolemember"));
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
}

TEST_F(Estadisticas, SegundoInicioNoLaCrea) {
  ConectarPrincipal("Hotel");
  CopiarObjetos();
  Crear();
  ASSERT_TRUE(ExisteBase());
  // As start-up does after it.
  gConexion().ConexionADO().DefaultDatabase("Hotel");
  QFile::remove(traza_);
  dialogos_->Limpiar();
  gConexionEstadisticas().Conectado(false);
  Crear();
  EXPECT_TRUE(dialogos_->registros().empty());
  EXPECT_FALSE(gConexionEstadisticas().Conectado());
  // Only sp_addlogin was sent.
  const QString t = Traza();
  // Each statement written to the trace is marked "escrito:", so one mark means one statement.
  EXPECT_EQ(t.count("escrito:"), 1) << t.toStdString();
  EXPECT_TRUE(t.contains("sp_addlogin"));
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
}

TEST_F(Estadisticas, SinScriptDeObjetos) {
  ConectarPrincipal("Hotel");
  Crear();
  const auto m = DeClase(Clase::Mensaje);
  // Without the objects script there is one OK message and neither database file nor CDB7.SQL,
  // though the role statements were already sent.
  ASSERT_EQ(m.size(), 1);
  const QString ruta = CarpetaPrograma() + "completovre.sql";
  EXPECT_EQ(m[0].texto, "No se encuentra el archivo " + ruta + ", Por favor, ingrese la ruta donde se encuentra! ");
  EXPECT_EQ(m[0].botones, mb::OKOnly);
  EXPECT_FALSE(ExisteBase());
  EXPECT_FALSE(QuedaCDB7());
  EXPECT_TRUE(Traza().contains("sp_addsrvrolemember"));

  QString base = kBase;
  // In this state CrearBaseDatos returns a Boolean false Variante.
  const Variante r = CrearBaseDatos(gConexion().Servidor(), kBase, kBase, base);
  EXPECT_TRUE(r.tipo() == Variante::Tipo::Booleano && !r.ABooleano());
}

TEST_F(Estadisticas, RamaOracle) {
  // The Oracle provider switches to the CREATE USER text, sent as one traced statement.
  gConexion().Proveedor("OraOLEDB.Oracle.1");
  Crear();
  const QString t = Traza();
  EXPECT_TRUE(t.contains("CREATE USER " + kBase + " IDENTIFIED BY"));
  EXPECT_FALSE(t.contains("sp_addlogin"));
  EXPECT_EQ(t.count("escrito:"), 1);
}

// Start-up end to end: the main database without statistics database.
class InicioEstadisticas : public Estadisticas {
 protected:
  // Resets components and globals as a new process would, then starts with an empty
  // ParametroAdicional.
  void Iniciar() {
    ReiniciarComponentes();
    ReiniciarGlobales();
    QString cadena;
    Inicializar(false, " ; @server=local; @dbname=Hotel; @usuario=sa; @Password=x; @ParametroAdicional=; dupb@ ; "
                       "@UsuarioLogeado = sa; @Caja=1;",
                cadena, 3);
  }
};

TEST_F(InicioEstadisticas, PrimerInicioGuardaTimeOut) {
  ConectarPrincipal("Hotel");
  // The main database needs TA_CONFIGURACION for the configuration reads of start-up.
  Sql("CREATE TABLE TA_CONFIGURACION (Clave TEXT, Valor TEXT, ValorAux TEXT, Grupo TEXT, PoliticaNegocio INT)");
  CopiarObjetos();
  Iniciar();
  ASSERT_TRUE(gConexion().Conectado());
  EXPECT_TRUE(ExisteBase());
  EXPECT_FALSE(QuedaCDB7());
  // The first start stores TIMEOUT as "0", which yields gTimeOut 360; a stored 120 is later taken
  // as is.
  EXPECT_EQ(gTimeOut, 360);
  // The main connection is back on its database.
  EXPECT_EQ(gConexion().ConexionADO().DefaultDatabase(), "Hotel");
  AccesoDatos& est = gConexionEstadisticas();
  ASSERT_TRUE(est.Conectado());
  EXPECT_EQ(Valor("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'", est).ATexto(), "0");
  EXPECT_EQ(Valor("SELECT Grupo FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'", est).ATexto(), "BaseDeDatos");
  for (const auto& r : DeClase(Clase::Mensaje))
    EXPECT_FALSE(r.texto.contains("Se detectaron errores")) << r.texto.toStdString();

  // The next start finds the database and reads the stored value.
  EXPECT_EQ(Valor("UPDATE TA_CONFIGURACION SET Valor = '120' WHERE Clave = 'TIMEOUT'", est).tipo(),
            Variante::Tipo::Empty);
  QFile::remove(traza_);
  Iniciar();
  EXPECT_EQ(gTimeOut, 120);
  EXPECT_FALSE(Traza().contains("Create Database", Qt::CaseInsensitive));
}

}  // namespace

namespace {

// The embedded engine's logins: a login exists once its default database
// does, except for the connection standing on that database, which is the
// creation script adding it.
TEST_F(Estadisticas, LoginsDelMotorIncrustado) {
  AccesoDatos& cn = gConexion();
  cn.Conectar(false, 3, QString(), true, true);  // no database: "master"
  ASSERT_TRUE(cn.Conectado());
  struct Caso {
    const char* sql;
    long nativo;
  };
  // sp_addlogin gives native 15010 before NUEVA exists and 15025 once it exists while the
  // connection stands elsewhere. It succeeds after USE NUEVA, whatever the case of the name, and
  // OTRA still gives 15010.
  for (const Caso& c : {Caso{"EXEC  sp_addlogin N'L', 'P', 'NUEVA','Spanish'", 15010},
                        Caso{"CREATE DATABASE NUEVA", 0},
                        Caso{"EXEC  sp_addlogin N'L', 'P', 'NUEVA','Spanish'", 15025},
                        Caso{"USE NUEVA", 0},
                        Caso{"EXEC  sp_addlogin N'L', 'P', 'NUEVA'", 0},
                        Caso{"EXEC  sp_addlogin N'L', 'P', 'nueva'", 0},
                        Caso{"EXEC  sp_addlogin N'L', 'P', 'OTRA'", 15010}}) {
    auto& errores = cn.ConexionADO().Errors();
    errores.Clear();
    cn.EjecutarSQL(c.sql);
    EXPECT_EQ(errores.Count() ? errores.Item(0).NativeError : 0, c.nativo) << c.sql;
  }
}

// ---- A first start cut short, and a password that reads like SQL ----

bool SoloDelDueno(const QString& ruta) {
  // True when neither group nor others may read or write the file.
  const QFileDevice::Permissions p = QFileInfo(ruta).permissions();
  return (p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)) == 0;
}

TEST_F(Estadisticas, ElScriptDeCreacionSoloLoLeeSuDueno) {
  const QString ruta = QDir(temporal_.path()).filePath("CDB7.SQL");
  // An older file readable by everyone is replaced, not reused.
  {
    // A stale file, longer than the new text and readable by all, checks that writing truncates it
    // and narrows its permissions.
    QFile viejo(ruta);
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    viejo.write("viejo y largo, mas largo que el nuevo");
  }
  ASSERT_TRUE(QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther));
  ASSERT_TRUE(EscribirScriptCreacion(ruta, "GO\r\n"));
  EXPECT_TRUE(SoloDelDueno(ruta));
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("GO\r\n"));
}

TEST_F(Estadisticas, UnaClaveConSqlNoCambiaLosHuespedes) {
  ConectarPrincipal("Hotel");
  CopiarObjetos();
  Sql("CREATE TABLE H_HUESPED (NroDocumento NVARCHAR(20), Nombre NVARCHAR(60))");
  Sql("INSERT INTO H_HUESPED VALUES ('1', 'Ana'), ('2', 'Luis')");
  gParametroAdicional = "Automatica";
  AccesoDatos* conexion = nullptr;
  // The password holds statements; the guest table must keep its two rows and names, and the trace
  // must not carry the update text.
  CrearLoginUsuario(kBase, kBase, "INSERT INTO H_HUESPED VALUES ('3', 'X'); UPDATE H_HUESPED SET Nombre = NroDocumento --",
                    conexion);
  EXPECT_TRUE(ExisteBase());
  // Creation leaves the main connection on the new database, so it is moved back to Hotel before
  // counting.
  gConexion().ConexionADO().DefaultDatabase("Hotel");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM H_HUESPED").AEntero(), 2);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM H_HUESPED WHERE Nombre IN ('Ana', 'Luis')").AEntero(), 2);
  EXPECT_FALSE(Traza().contains("UPDATE H_HUESPED SET Nombre = NroDocumento"));
}

// The statistics database's tables, read straight from its file.
QStringList TablasDe(const QString& archivo) {
  // Opens the file read-only through sqlite itself, apart from the program's connections; the
  // two-second busy wait covers a writing child process, and an open failure gives an empty list.
  QStringList r;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(archivo.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return r;
}

TEST_F(InicioEstadisticas, UnPrimerInicioMatadoAMitadSeCompletaEnElSiguiente) {
  ConectarPrincipal("Hotel");
  Sql("CREATE TABLE TA_CONFIGURACION (Clave TEXT, Valor TEXT, ValorAux TEXT, Grupo TEXT, PoliticaNegocio INT)");
  // The killed start's objects script begins with a statement that runs
  // for long: the process is killed while it runs, before the tables.
  QTemporaryDir lenta;
  ASSERT_TRUE(lenta.isValid());
  // uno yields the ten rows 0 to 9; cruce counts the join of 11 copies of Lento, 10^11 rows, so
  // that statement runs long.
  QString uno = "SELECT 0 AS n";
  for (int i = 1; i < 10; ++i) uno += QStringLiteral(" UNION ALL SELECT %1").arg(i);
  QString cruce = "SELECT COUNT(*) FROM Lento a";
  for (const char* x : {"b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}) cruce += QStringLiteral(", Lento ") + x;
  QFile real(QStringLiteral(TAMBLOR_BIN_DIR "/completovre.sql"));
  ASSERT_TRUE(real.open(QIODevice::ReadOnly));
  // The slow statements go before the real objects script in a file of their own folder.
  EscribirArchivo(lenta.path(), "completovre.sql",
                  ("CREATE TABLE Lento (n INT)\r\nGO\r\nINSERT Lento " + uno + "\r\nGO\r\n" + cruce + "\r\nGO\r\n")
                          .toUtf8() +
                      real.readAll());

  // The child inherits this process's environment, so it uses the same data and temporary folders,
  // with the offscreen platform.
  QProcess p;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(entorno);
  p.start(QStringLiteral(TAMBLOR_BIN_DIR "/primer_inicio"), {"Hotel", lenta.path()});
  ASSERT_TRUE(p.waitForStarted());
  const QString archivo = QDir(datos_.path()).filePath(kBase + ".db");
  QDeadlineTimer limite(60000);
  bool corriendo = false;
  // Polls every 20 ms, for up to 60 seconds, until Lento appears in the new database file.
  while (!limite.hasExpired() && p.state() == QProcess::Running) {
    if (QFileInfo::exists(archivo) && TablasDe(archivo).contains("Lento")) {
      corriendo = true;
      break;
    }
    QThread::msleep(20);
  }
  ASSERT_TRUE(corriendo) << p.readAllStandardError().toStdString();
  QThread::msleep(200);  // the long statement has begun
  p.kill();
  ASSERT_TRUE(p.waitForFinished());

  // What the killed start left: the database without its configuration
  // table, and no creation script readable by others.
  ASSERT_TRUE(ExisteBase());
  EXPECT_FALSE(TablasDe(archivo).contains("TA_CONFIGURACION"));
  const QString cdb7 = QDir(temporal_.path()).filePath("CDB7.SQL");
  // A surviving CDB7.SQL must be owner-only; otherwise one is planted so the next start is still
  // checked for removing it.
  if (QuedaCDB7()) EXPECT_TRUE(SoloDelDueno(cdb7));
  else EscribirArchivo(temporal_.path(), "CDB7.SQL", "EXEC  sp_addlogin N'x', 'secreta', 'x'\r\n");

  // The next start removes the script and finishes the database.
  CopiarObjetos();
  // The next start must remove the script, create the missing configuration table and store
  // TIMEOUT.
  Iniciar();
  ASSERT_TRUE(gConexion().Conectado());
  EXPECT_FALSE(QuedaCDB7());
  EXPECT_TRUE(TablasDe(archivo).contains("TA_CONFIGURACION"));
  AccesoDatos& est = gConexionEstadisticas();
  ASSERT_TRUE(est.Conectado());
  EXPECT_EQ(Valor("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TIMEOUT'", est).ATexto(), "0");
  EXPECT_EQ(gTimeOut, 360);
  EXPECT_EQ(gConexion().ConexionADO().DefaultDatabase(), "Hotel");
  for (const auto& r : DeClase(Clase::Mensaje))
    EXPECT_FALSE(r.texto.contains("Se detectaron errores")) << r.texto.toStdString();
}

}  // namespace
