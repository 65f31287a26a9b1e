#include "core/Estadisticas.h"

#include "EntornoDatos.h"
#include "core/Configuracion.h"
#include "core/Inicio.h"
#include "core/ScriptSQL.h"
#include "platform/Codificacion.h"
#include "datos/MotorSqlite.h"

#include <QFileInfo>

using namespace tamblor;
using namespace tamblor::pruebas;
using Clase = DialogosGuionados::Registro::Clase;

namespace {

const QString kBase = QStringLiteral("DB_TXVMUFOZPOZZ");

TEST(ScriptCreacionBase, Texto) {
  const QString b = kBase;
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
  EXPECT_TRUE(t.contains("EXEC  sp_addlogin N'usr', 'o''clave', 'EST'\r\n"));
  EXPECT_TRUE(t.contains("EXEC sp_addrolemember N'db_owner', N'usr'\r\n"));
  EXPECT_TRUE(t.startsWith("Create Database EST COLLATE"));
}

TEST(LoginOracle, Texto) {
  const QStringList l = TextoLoginOracle("U1", "pw").split("\r\n");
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
    traza_ = QDir(temporal_.path()).filePath("traza.txt");
    Guardar("TAMBLOR_TRAZA_SQL", traza_);
  }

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
  EXPECT_TRUE(t.contains("sp_addlogin N'" + kBase + "', '****'"));
  EXPECT_FALSE(t.contains("'" + kBase + "', '" + kBase + "'"));  // the password never in the trace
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
  EXPECT_EQ(t.count("escrito:"), 1) << t.toStdString();
  EXPECT_TRUE(t.contains("sp_addlogin"));
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
}

TEST_F(Estadisticas, SinScriptDeObjetos) {
  ConectarPrincipal("Hotel");
  Crear();
  const auto m = DeClase(Clase::Mensaje);
  ASSERT_EQ(m.size(), 1);
  const QString ruta = CarpetaPrograma() + "completovre.sql";
  EXPECT_EQ(m[0].texto, "No se encuentra el archivo " + ruta + ", Por favor, ingrese la ruta donde se encuentra! ");
  EXPECT_EQ(m[0].botones, mb::OKOnly);
  EXPECT_FALSE(ExisteBase());
  EXPECT_FALSE(QuedaCDB7());
  EXPECT_TRUE(Traza().contains("sp_addsrvrolemember"));

  QString base = kBase;
  const Variante r = CrearBaseDatos(gConexion().Servidor(), kBase, kBase, base);
  EXPECT_TRUE(r.tipo() == Variante::Tipo::Booleano && !r.ABooleano());
}

TEST_F(Estadisticas, RamaOracle) {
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
  Sql("CREATE TABLE TA_CONFIGURACION (Clave TEXT, Valor TEXT, ValorAux TEXT, Grupo TEXT, PoliticaNegocio INT)");
  CopiarObjetos();
  Iniciar();
  ASSERT_TRUE(gConexion().Conectado());
  EXPECT_TRUE(ExisteBase());
  EXPECT_FALSE(QuedaCDB7());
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

}  // namespace
