/*
 * Sets up the statistics database and its login on SQL Server or Oracle. CrearLoginUsuario adds
 * the login on the main connection and, when the server reports the default database missing,
 * calls CrearBaseDatos. That routine writes a creation script to the temporary folder, runs it and
 * deletes it, reopens the statistics connection with the new login and database, and runs the
 * objects script from the program folder. CompletarBaseEstadisticas reruns that objects script
 * when the configuration table is absent. Each routine runs its work as a list of lambdas, and
 * flags captured by reference let an early step make the later ones return at once.
 */
#include "core/Estadisticas.h"

#include "core/CadenaParametros.h"
#include "core/ManejoError.h"
#include "core/ScriptSQL.h"
#include "datos/AccesoDatos.h"
#include "datos/Recordset.h"
#include "platform/Codificacion.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/Programa.h"
#include "platform/Utilidades.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace tamblor {

namespace {

// Line ending of every command in the generated texts, both in the script file and in the batches
// sent straight to the server.
const QString kCRLF = QStringLiteral("\r\n");

// Each entry starts with the apostrophe and comma that close the login literal, so it is appended
// right after the login: login u gives EXEC sp_addsrvrolemember N'u', sysadmin.
const char* const kRolesServidor[] = {"', sysadmin",     "', securityadmin", "', serveradmin", "',  setupadmin",
                                      "', processadmin", "', diskadmin",     "', dbcreator"};
// Fixed database role names, each placed as the first argument of sp_addrolemember with the login
// as the second.
const char* const kRolesBase[] = {"db_accessadmin", "db_backupoperator", "db_datareader",    "db_datawriter",
                                  "db_ddladmin",    "db_owner",          "db_securityadmin"};

// Gives an empty title when no application object exists yet, so the message boxes here can be
// raised before one is built.
QString TituloPrograma() {
  return QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
}

// Names and passwords come from the settings; between apostrophes they are
// doubled, which leaves the usual ones unchanged.
QString Lit(const QString& texto) { return DuplicarApostrofes(texto); }

}  // namespace

bool EscribirScriptCreacion(const QString& ruta, const QString& texto) {
  // The script holds a password: a new file, readable by its owner alone
  // from the start (never an older file or a link someone left there).
  QFile::remove(ruta);
  QFile f(ruta);
  // NewOnly makes the open fail if anything is at the path again after the removal, and the caller
  // then gets false instead of a reused file.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return false;
  const QByteArray bytes = CodificarAnsi(texto);
  // The text is stored as ANSI bytes; success needs the full byte count written and no error
  // reported once closing has flushed the file.
  const bool ok = f.write(bytes) == bytes.size();
  f.close();
  return ok && f.error() == QFileDevice::NoError;
}

// Counts the rows of the configuration table and looks only at the first error the connection then
// holds. Only native error 208 there marks the table as missing; any other outcome, including a
// count that succeeds, returns false without running anything.
bool CompletarBaseEstadisticas(AccesoDatos& est, const QString& nombreBase) {
  bool falta = false;
  EjecutarIgnorando({
      [&] { est.ConexionADO().Errors().Clear(); },
      [&] {
        Recordset rs;
        est.AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION"), rs);
        ErroresADO& e = est.ConexionADO().Errors();
        falta = e.Count() > 0 && e.Item(0).NativeError == 208;
        e.Clear();
      },
  });
  if (!falta) return false;
  const QString ruta = gUtil().NormalizarRuta(CarpetaPrograma()) + kScriptObjetosEstadisticas;
  // A missing objects script is reported to the user and the database is left as it is.
  if (!QFileInfo::exists(ruta)) {
    MsgBox(QStringLiteral("No se encuentra el archivo ") + ruta +
               QStringLiteral(", Por favor, ingrese la ruta donde se encuentra! "),
           mb::OKOnly, TituloPrograma());
    return false;
  }
  // As at the creation, the script runs on the main connection standing on
  // the statistics database; it goes back to its own database afterwards.
  AccesoDatos& cn = gConexion();
  // The previous database is captured before switching and restored only when it was non-empty, so
  // a connection that had none is not set to an empty name.
  const QString anterior = cn.ConexionADO().DefaultDatabase();
  EjecutarIgnorando({
      [&] { cn.ConexionADO().DefaultDatabase(nombreBase); },
      [&] {
        bool permitido = false;
        EjecutarScript(ruta, nullptr, QString(), permitido, false);
      },
      [&] {
        if (!anterior.isEmpty()) cn.ConexionADO().DefaultDatabase(anterior);
      },
  });
  // The result does not depend on how the script went: true only says the table was missing and
  // the script file was found.
  return true;
}

// Builds the creation text. It creates the database with a case- and accent-insensitive collation
// and switches to it. It adds the login with the new database as its default, then gives it the
// server roles, database access and the database roles. Example: base VRE, login u, password p
// gives Create Database VRE COLLATE Latin1_General_CI_AI, then GO, USE VRE and EXEC  sp_addlogin
// N'u', 'p', 'VRE'. The database name goes in unquoted on the CREATE and USE lines.
QString TextoScriptCreacionBase(const QString& nombreBase, const QString& login, const QString& clave) {
  QString s;
  s += QStringLiteral("Create Database ") + nombreBase + QStringLiteral(" COLLATE Latin1_General_CI_AI ") +
       u'\r' + kCRLF;
  // GO closes the batch that creates the database, following the usual SQL Server script
  // convention, before USE and the login statements.
  s += QStringLiteral("GO") + u'\r' + kCRLF;
  s += QStringLiteral("USE ") + nombreBase + u'\r' + kCRLF;
  s += QStringLiteral("EXEC  sp_addlogin N'") + Lit(login) + QStringLiteral("', '") + Lit(clave) +
       QStringLiteral("', '") + Lit(nombreBase) + QStringLiteral("'") + kCRLF;
  for (const char* rol : kRolesServidor)
    s += QStringLiteral("EXEC sp_addsrvrolemember N'") + Lit(login) + QLatin1String(rol) + kCRLF;
  s += QStringLiteral("EXEC sp_grantdbaccess @loginame = '") + Lit(login) + QStringLiteral("' , @name_in_db ='") +
       Lit(login) + QStringLiteral("'") + kCRLF;
  for (const char* rol : kRolesBase)
    s += QStringLiteral("EXEC sp_addrolemember N'") + QLatin1String(rol) + QStringLiteral("', N'") + Lit(login) +
         QStringLiteral("'") + kCRLF;
  return s;
}

// Builds one command text for Oracle. It has CREATE USER with the password in double quotes, then
// the tablespaces, profile and unlock, each role WITH ADMIN OPTION, the default roles DBA and
// CONNECT, unlimited tablespace, and EXECUTE on each listed object WITH GRANT OPTION.
QString TextoLoginOracle(const QString& login, const QString& clave) {
  static const char* const roles[] = {
      "DBA", "CTXAPP", "WKUSER", "\"CONNECT\"", "OLAP_DBA", "\"RESOURCE\"", "XDBADMIN", "EJBCLIENT", "MGMT_USER",
      "OLAP_USER", "JAVAIDPRIV", "JAVA_ADMIN", "DMUSER_ROLE", "JAVASYSPRIV", "JAVA_DEPLOY", "OEM_MONITOR",
      "AQ_USER_ROLE", "JAVAUSERPRIV", "HS_ADMIN_ROLE", "JAVADEBUGPRIV", "WM_ADMIN_ROLE", "DM_CATALOG_ROLE",
      "SCHEDULER_ADMIN", "AUTHENTICATEDUSER", "EXP_FULL_DATABASE", "IMP_FULL_DATABASE", "DELETE_CATALOG_ROLE",
      "SELECT_CATALOG_ROLE", "EXECUTE_CATALOG_ROLE", "AQ_ADMINISTRATOR_ROLE", "LOGSTDBY_ADMINISTRATOR",
      "RECOVERY_CATALOG_OWNER", "GATHER_SYSTEM_STATISTICS"};
  static const char* const objetos[] = {
      "CTXSYS.CTX_VALIDATE", "CTXSYS.DRI_MOVE_CTXSYS", "EXFSYS.EXF$CHECK_PRIVILEGE", "EXFSYS.EXF$EXPCORRCHKOCI",
      "EXFSYS.EXF$EXPFUNCLISTCHK", "EXFSYS.EXF$XPDUMPTAGSINFO", "EXFSYS.GETDUMMYTAGS", "EXFSYS.GETTAGSARROCI",
      "WKSYS.MOVE_WK", "OUTLN.ORA$GRANT_SYS_SELECT", "SYSTEM.ORA$_SYS_REP_AUTH", "WMSYS.OWM_VALIDATE",
      "SYSMAN.SETEMUSERCONTEXT", "SYSMAN.SETEMVIEWUSERCONTEXT", "XDB.SETMODFLG", "ORDSYS.SI_APPENDCLRHSTGR",
      "ORDSYS.SI_CHGCONTENT", "ORDSYS.SI_CONVERTFORMAT", "ORDSYS.SI_SETAVGCLRFTR", "ORDSYS.SI_SETCLRHSTGRFTR",
      "ORDSYS.SI_SETPSTNLCLRFTR", "ORDSYS.SI_SETTEXTUREFTR", "CTXSYS.SYNCRN", "WKSYS.UPDATE_ACL_CACHE_SIZE",
      "DMSYS.VALIDATE_ODM", "ORDSYS.VALIDATE_ORDIM", "ORDSYS.VALIDATE_ORDIM_WITH_DETAILS", "MDSYS.VALIDATE_SDO",
      "WKSYS.WK$POST_OPTIMIZE_INDEX", "WKSYS.WK$PRE_OPTIMIZE_INDEX", "WKSYS.WK$UPD_INST", "XDB.XDB$INITXDBSCHEMA",
      "XDB.XDB$PATCHUPDELETESCHEMA", "XDB.XDB$PATCHUPSCHEMA", "XDB.XDB_DATASTORE_PROC"};
  QString s = QStringLiteral("CREATE USER ") + login + QStringLiteral(" IDENTIFIED BY \"") + clave +
              QStringLiteral("\"") + kCRLF;
  for (const char* l : {" DEFAULT TABLESPACE USERS", " TEMPORARY TABLESPACE TEMP", " PROFILE Default", " ACCOUNT UNLOCK"})
    s += QLatin1String(l) + kCRLF;
  for (const char* rol : roles)
    s += QStringLiteral(" GRANT ") + QLatin1String(rol) + QStringLiteral(" TO ") + login +
         QStringLiteral(" WITH ADMIN OPTION") + kCRLF;
  s += QStringLiteral(" ALTER USER ") + login + QStringLiteral(" DEFAULT ROLE DBA,\"CONNECT\"") + kCRLF;
  s += QStringLiteral(" GRANT UNLIMITED TABLESPACE TO ") + login + QStringLiteral(" WITH ADMIN OPTION") + kCRLF;
  for (const char* objeto : objetos)
    s += QStringLiteral(" GRANT EXECUTE ON ") + QLatin1String(objeto) + QStringLiteral(" TO ") + login +
         QStringLiteral(" WITH GRANT OPTION") + kCRLF;
  return s;
}

// When the main connection's provider contains ORACLE, in any letter case, the Oracle text runs on
// the main connection whatever conexion points at. Otherwise the sp_addlogin sequence runs on
// conexion.
Variante CrearLoginUsuario(const QString& baseDefecto, const QString& login, const QString& clave,
                           AccesoDatos*& conexion) {
  // SQL command errors are answered with kIgnorar instead of the error dialog; any other error
  // goes to ManejoError with the usual buttons.
  const Manejador manejador = [](const Error& e) {
    if (e.Numero() == -2147217900) return kIgnorar;  // an error in the SQL command
    return ManejoError(e, kBotonesError, QString());
  };
  bool salir = false;
  bool oracle = false;
  // A creation script a killed start left behind holds a password.
  EjecutarIgnorando({[] { QFile::remove(CarpetaTemporalScripts() + kScriptCreacionBase); }});
  EjecutarPasos(
      {
          [&] {
            if (!conexion) conexion = &gConexion();
          },
          [&] { oracle = gConexion().Proveedor().contains(QLatin1String("ORACLE"), Qt::CaseInsensitive); },
      },
      manejador);
  // If no connection could be set, nothing more is attempted and the result is empty.
  if (!conexion) return {};

  if (oracle) {
    EjecutarPasos({[&] { gConexion().EjecutarSQL(TextoLoginOracle(login, clave)); }}, manejador);
    // Errors left by the Oracle text are cleared so the next user of the main connection does not
    // see them.
    EjecutarIgnorando({[] { gConexion().ConexionADO().Errors().Clear(); }});
    return {};
  }

  AccesoDatos& cn = *conexion;
  const bool completo = EjecutarPasos(
      {
          [&] { cn.ConexionADO().Errors().Clear(); },
          [&] {
            // Adds the login with baseDefecto as its default database and Spanish as its language.
            // The next step reads the outcome from the error collection, which the step before
            // emptied, so only this call's errors are there.
            cn.EjecutarSQL(QStringLiteral("EXEC  sp_addlogin N'") + Lit(login) + QStringLiteral("', '") + Lit(clave) +
                           QStringLiteral("', '") + Lit(baseDefecto) + QStringLiteral("','Spanish'"));
          },
          [&] {
            ErroresADO& errores = cn.ConexionADO().Errors();
            if (errores.Count() == 0) return;
            // Only the first reported error decides the branch; it is copied because the
            // collection is cleared right after.
            const ErrorADO e = errores.Item(0);
            // Nothing of sp_addlogin is left for the statements that follow.
            errores.Clear();
            switch (e.NativeError) {
              case 15116:  // the password does not meet the policy
                MsgBox(e.Description + kCRLF + QStringLiteral("Debe cambiar la contraseña del Usuario ") + login +
                           QStringLiteral(" para que cumpla con las directivas de Windows."),
                       mb::OKOnly, TituloPrograma());
                break;
              case 15010: {  // the default database does not exist
                // CrearBaseDatos trims its name argument in place, so a copy keeps baseDefecto
                // unchanged; the new database gets the same login and password.
                QString base = baseDefecto;
                CrearBaseDatos(gConexion().Servidor(), login, clave, base);
                break;
              }
              case 15025:  // the login is already there
                // An existing login makes the three role steps below return at once, leaving its
                // roles as they are.
                salir = true;
                break;
              default:
                break;
            }
          },
          [&] {
            if (salir) return;
            // The seven server-role calls go as one batch, each with a leading space: login u
            // gives " EXEC sp_addsrvrolemember N'u', sysadmin EXEC sp_addsrvrolemember N'u',
            // securityadmin" and so on.
            QString roles;
            for (const char* rol : kRolesServidor)
              roles += QStringLiteral(" EXEC sp_addsrvrolemember N'") + Lit(login) + QLatin1String(rol);
            cn.EjecutarSQL(roles);
          },
          [&] {
            if (salir) return;
            cn.EjecutarSQL(QStringLiteral(" EXEC sp_grantdbaccess @loginame = '") + Lit(login) +
                           QStringLiteral("' , @name_in_db ='") + Lit(login) + QStringLiteral("'"));
          },
          [&] {
            if (salir) return;
            QString roles;
            for (const char* rol : kRolesBase)
              roles += QStringLiteral(" EXEC sp_addrolemember N'") + QLatin1String(rol) + QStringLiteral("', N'") +
                       Lit(login) + QStringLiteral("'");
            cn.EjecutarSQL(roles);
          },
      },
      manejador);
  (void)completo;
  // The outcome of the role statements is not looked at; it is not left for
  // the next caller either.
  EjecutarIgnorando({[&] { cn.ConexionADO().Errors().Clear(); }});
  return {};
}

// Runs as a chain of steps guarded by falta: once the objects script is missing or the new
// connection fails to open, the remaining steps return at once and resultado holds false. Error
// 3704 is passed over, so closing a statistics connection that was already closed is not reported.
Variante CrearBaseDatos(const QString& servidor, const QString& login, const QString& clave, QString& nombreBase) {
  Variante resultado;
  QString ruta;
  QString rutaCreacion;
  bool falta = false;
  AccesoDatos& est = gConexionEstadisticas();
  const Manejador manejador = [](const Error& e) {
    if (e.Numero() == 3704) return kIgnorar;  // the connection is closed
    return ManejoError(e, kBotonesError, QString());
  };
  EjecutarPasos(
      {
          [&] { ruta = gUtil().NormalizarRuta(CarpetaPrograma()) + kScriptObjetosEstadisticas; },
          [&] {
            if (QFileInfo::exists(ruta)) return;
            MsgBox(QStringLiteral("No se encuentra el archivo ") + ruta +
                       QStringLiteral(", Por favor, ingrese la ruta donde se encuentra! "),
                   mb::OKOnly, TituloPrograma());
            resultado = Variante(false);
            falta = true;
          },
          [&] {
            if (falta) return;
            // The trimmed name reaches the caller and is used alike in the script, the connection
            // and the default database.
            nombreBase = nombreBase.trimmed();
          },
          [&] {
            if (falta) return;
            rutaCreacion = CarpetaTemporalScripts() + kScriptCreacionBase;
            // Error 75 carries the path to manejador when the file cannot be created, including
            // when something already occupies the path.
            if (!EscribirScriptCreacion(rutaCreacion, TextoScriptCreacionBase(nombreBase, login, clave)))
              throw Error(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + rutaCreacion);
          },
          [&] {
            if (falta) return;
            bool permitido = false;
            EjecutarScript(rutaCreacion, nullptr, QString(), permitido, false);
          },
          // The script holds the login's password: it does not stay behind.
          [&] {
            if (falta) return;
            QFile::remove(rutaCreacion);
          },
          [&] {
            if (falta) return;
            // The statistics connection is closed and marked disconnected before its user,
            // database, password and server are replaced, so Conectar opens it with the new login
            // on the new database.
            est.ConexionADO().Close();
          },
          [&] {
            if (falta) return;
            est.Conectado(false);
            est.Usuario(login);
            est.BaseDatos(nombreBase);
            est.Password(clave);
            est.Servidor(ObtenerServidor(servidor));
            est.Conectar(false, 3, QString(), false, true);
          },
          [&] {
            // A failed reconnect ends the chain with false, and the objects script is not run on
            // the old connection.
            if (falta || est.Conectado()) return;
            resultado = Variante(false);
            falta = true;
          },
          [&] {
            if (falta) return;
            est.ConexionADO().DefaultDatabase(nombreBase);
          },
          [&] {
            if (falta) return;
            bool permitido = false;
            EjecutarScript(ruta, nullptr, QString(), permitido, false);
          },
      },
      manejador);
  // Removed again here because a step that failed after writing may have left the file.
  // rutaCreacion stays empty only when the objects script was missing and no write was attempted.
  if (!rutaCreacion.isEmpty()) QFile::remove(rutaCreacion);
  // An empty value unless a guard stored false.
  return resultado;
}

}  // namespace tamblor
