#include "core/Inicio.h"

#include "core/Acceso.h"
#include "core/Ajustes.h"
#include "core/CadenaParametros.h"
#include "core/Configuracion.h"
#include "core/Estadisticas.h"
#include "core/Consultas.h"
#include "core/Globales.h"
#include "core/ManejoError.h"
#include "core/MascaraConsultas.h"
#include "datos/AccesoDatos.h"
#include "datos/ArchivoSqlite.h"
#include "platform/ArchivoIni.h"
#include "platform/ComponenteInicio.h"
#include "platform/Dialogos.h"
#include "datos/ComponentesDatos.h"
#include "platform/InfoEquipo.h"
#include "platform/Programa.h"
#include "platform/Utilidades.h"
#include "util/ErroresEjecucion.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tamblor {

QString SeccionArchivoConfiguracion() {
  return gEquipo().NombreEquipo().toUpper() + QStringLiteral("|") + gEquipo().UsuarioWindows().toUpper() +
         QStringLiteral("BaseDeDatos");
}

namespace {

QString LineaDeComandos() {
  const QStringList args = QCoreApplication::arguments();
  return args.size() > 1 ? args.mid(1).join(u' ') : QString();
}

QString CadenaDeArchivoIni() {
  const QString seccion = SeccionArchivoConfiguracion();
  const Utilidades& u = gUtil();
  const ArchivoIni& ini = gArchivoIni();
  const QString servidor = ini.LeerValor(kArchivoConfiguracion, seccion, QStringLiteral("Servidor"), QString());
  const QString base = ini.LeerValor(kArchivoConfiguracion, seccion, QStringLiteral("DbName"), QString());
  const QString usuario = u.Desencriptar(ini.LeerValor(kArchivoConfiguracion, seccion, QStringLiteral("Usuario"),
                                                       u.Encriptar(gAjustes().usuarioIniDefecto)));
  const QString clave = u.Desencriptar(ini.LeerValor(kArchivoConfiguracion, seccion, QStringLiteral("UserPassWord"),
                                                     u.Encriptar(gAjustes().claveIniDefecto)));
  const QString barra = QStringLiteral("|");
  return CadenaDesdeArchivoIni(u.QuitarCaracteres(servidor, barra), u.QuitarCaracteres(base, barra),
                               u.QuitarCaracteres(usuario, barra), u.QuitarCaracteres(clave, barra));
}

// An invalid-argument error skips its step as before; any other error is
// put to the operator, whose answer repeats the step, goes on or leaves.
Manejador ManejadorInicio() {
  return [](const Error& e) {
    if (e.Numero() == 5) return kIgnorar;
    return ManejoError(e, kBotonesError, QStringLiteral("Inicializar"));
  };
}

// The connection's first error, or what is known when it reported none.
Error ErrorDeConexion(AccesoDatos& cn) {
  ErroresADO& errores = cn.ConexionADO().Errors();
  if (errores.Count() > 0) {
    const ErrorADO& e = errores.Item(0);
    return Error(e.NativeError != 0 ? e.NativeError : 4060, e.Description, QStringLiteral("AccesoDatos"));
  }
  return Error(4060, QStringLiteral("No se pudo conectar con la base de datos '%1'.").arg(cn.BaseDatos()),
               QStringLiteral("AccesoDatos"));
}

// A connection that failed on a database file that is there but cannot be
// used (damaged, not a database, read-only, a folder): no retry of the
// program's own makes it usable.
bool ArchivoDeBaseInservible(AccesoDatos& cn) {
  ErroresADO& errores = cn.ConexionADO().Errors();
  if (cn.Conectado() || errores.Count() == 0) return false;
  const long n = errores.Item(0).NativeError;
  return n == kNativoArchivoInaccesible || n == kNativoArchivoNoValido;
}

// A database named on the connection must be the company's: the
// configuration table is the first thing the program reads from it.
bool BaseConTablasDelPrograma(AccesoDatos& cn) {
  if (cn.BaseDatos().trimmed().isEmpty()) return true;
  ErroresADO& errores = cn.ConexionADO().Errors();
  const int antes = errores.Count();
  Recordset rs;
  cn.AbrirRecordset(QStringLiteral("SELECT TOP 1 * FROM TA_CONFIGURACION"), rs, nullptr, 0, 1, -1, true);
  bool falta = false;
  for (int i = antes; i < errores.Count(); ++i)
    if (errores.Item(i).NativeError == 208) falta = true;
  cn.CerrarRecordset(rs);
  if (errores.Count() > antes) errores.Clear();
  return !falta;
}

// A damaged page that a statement finds while it runs is the fault of a
// damaged file found at opening: told once in the error dialog (and its log),
// Retry runs the statement again, any other answer ends the program.
bool ArchivoDanadoAlEjecutar(const Error& e, bool repetible) {
  const int r = ManejoError(e, repetible ? kBotonesError : mb::Critical, QString());
  if (repetible && r == kReintentar) return true;
  FinalizarPrograma(1);
}

}  // namespace

void ConfigurarTimeOut() {
  AccesoDatos& est = gConexionEstadisticas();
  bool conectada = false;
  const Ajustes& a = gAjustes();
  EjecutarIgnorando({
      [] { gTimeOut = 360; },
      [&] {
        if (est.Conectado()) est.ConexionADO().Close();
      },
      [&] {
        // The statistics login, on the main connection's server; its
        // database is created when the server reports it missing.
        AccesoDatos* conexion = nullptr;
        CrearLoginUsuario(a.baseEstadisticas, a.usuarioEstadisticas, a.claveEstadisticas, conexion);
      },
      [&] { est.Proveedor(gConexion().ProveedorBase()); },
      [&] { est.Servidor(gConexion().Servidor()); },
      [&] { est.BaseDatos(a.baseEstadisticas); },
      [&] { est.Usuario(a.usuarioEstadisticas); },
      [&] { est.Password(a.claveEstadisticas); },
      [&] { est.Conectar(false, 3, QString(), true, false); },
      [&] { conectada = est.Conectado(); },
  });
  if (conectada) {
    EjecutarIgnorando({
        [&] { est.ConexionADO().DefaultDatabase(a.baseEstadisticas); },
        // A database whose creation was cut short gets its tables now.
        [&] { CompletarBaseEstadisticas(est, a.baseEstadisticas); },
        [] {
          // A value beyond 16 bits leaves the default.
          const auto v = RedondearEntero(ValorNumerico(CfgVR(QStringLiteral("TimeOut"))), 16);
          if (!v) throw ErrorEjecucion(kErrDesbordamiento);
          gTimeOut = static_cast<int>(*v);
          if (gTimeOut == 0)
            GrabaCfgVR(QStringLiteral("TimeOut"), Variante(gTimeOut), QString(), false, QStringLiteral("BaseDeDatos"),
                       true);
        },
    });
  } else if (!ArchivoDeBaseInservible(est)) {
    // Start-up tells of an unusable file; any other failure goes unsaid.
    EjecutarIgnorando({[&] { est.ConexionADO().Errors().Clear(); }});
  }
  if (gTimeOut == 0) gTimeOut = 360;
}

void Inicializar(bool usarIni, const QString& parametros, QString& cadenaConexion, long modo) {
  AccesoDatos& cn = gConexion();
  QString ruta;
  QString cadena;
  ParametrosCadena p;
  bool yaConectada = false;
  const Manejador manejador = ManejadorInicio();
  cn.AlArchivoDanado(ArchivoDanadoAlEjecutar);
  gConexionEstadisticas().AlArchivoDanado(ArchivoDanadoAlEjecutar);

  const bool hastaConectar = EjecutarPasos(
      {
          [&] { ruta = gUtil().NormalizarRuta(CarpetaPrograma()); },
          [&] { gArchivoAyuda = ruta + QStringLiteral("htmlhelp/corvana.chm"); },
          [] {
            gCLetra = 0;
            gCFondo = 0xFFFFFF;
          },
          [&] { cadena = parametros.isEmpty() ? LineaDeComandos() : parametros; },
          [&] {
            if (cadena.trimmed().isEmpty() && usarIni) cadena = CadenaDeArchivoIni();
          },
          [&] { yaConectada = cn.Conectado(); },
          [&] {
            if (yaConectada) return;
            p = LeerCadenaParametros(cadena);
            gParametroAdicional = p.parametroAdicional;
            gMenu = p.menu;
            gUsuarioLogeado = p.usuarioLogeado;
            gCaja = p.caja;
          },
          [&] {
            if (yaConectada) return;
            // Oracle: the database value is the data source.
            if (p.servidor.startsWith(u'#')) {
              p.servidor.remove(0, 1);
              if (cadenaConexion.isEmpty())
                cadenaConexion = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + p.baseDatos +
                                 QStringLiteral(";User Id=") + p.usuario + QStringLiteral(";Password=") +
                                 p.password + QStringLiteral(";");
            }
          },
          [&] {
            if (yaConectada) return;
            // A server (SQL Server through FreeTDS, any ODBC driver) is chosen
            // by setting; the parameter string names none.
            if (!gAjustes().proveedor.isEmpty()) cn.Proveedor(gAjustes().proveedor);
            cn.Usuario(p.usuario);
            cn.BaseDatos(p.baseDatos);
            cn.Password(p.password);
            cn.Servidor(ObtenerServidor(p.servidor));
          },
          [&] {
            if (yaConectada) return;
            const bool pedirLogin = p.servidor.trimmed().isEmpty() || p.usuario.trimmed().isEmpty();
            cn.Conectar(pedirLogin, modo, cadenaConexion, true, true);
          },
      },
      manejador);
  if (!hastaConectar) return;

  if (!yaConectada) {
    // A start that cannot go on is told to the operator and logged, never
    // silent; Retry connects again.
    while (!cn.Conectado()) {
      const bool pidio = p.servidor.trimmed().isEmpty() || p.usuario.trimmed().isEmpty();
      if (pidio && cn.ConexionADO().Errors().Count() == 0) {
        MsgBox(QStringLiteral("No se ingresaron los datos de conexión: el programa termina."), mb::Critical,
               QStringLiteral("Aviso al Operador"));
        FinalizarPrograma(1);
      }
      const Error e = ErrorDeConexion(cn);
      EjecutarIgnorando({[&] { cn.ConexionADO().Errors().Clear(); }});
      if (ManejoError(e, kBotonesError, QStringLiteral("Inicializar")) != kReintentar) FinalizarPrograma(1);
      EjecutarIgnorando({[&] { cn.Conectar(pidio, modo, cadenaConexion, true, true); }});
    }
    if (!BaseConTablasDelPrograma(cn)) {
      ManejoError(Error(208,
                        QStringLiteral("La base de datos '%1' no tiene las tablas del programa. Elija la base de datos "
                                       "de la empresa o créela con sus tablas.")
                            .arg(cn.BaseDatos()),
                        QStringLiteral("AccesoDatos")),
                  mb::Critical, QStringLiteral("Inicializar"));
      FinalizarPrograma(1);
    }
    if (!EjecutarPaso([] { ConfigurarTimeOut(); }, manejador)) return;
    // A statistics database whose file is there but cannot be used stops
    // start-up as the main one does: told once, Retry tries it again.
    AccesoDatos& est = gConexionEstadisticas();
    while (ArchivoDeBaseInservible(est)) {
      const Error e = ErrorDeConexion(est);
      EjecutarIgnorando({[&] { est.ConexionADO().Errors().Clear(); }});
      if (ManejoError(e, kBotonesError, QStringLiteral("Inicializar")) != kReintentar) FinalizarPrograma(1);
      EjecutarIgnorando({[] { ConfigurarTimeOut(); }});
    }
    const bool seguir = EjecutarPasos(
        {
            [&] { gUsuarioLogeado = cn.Usuario(); },
            [&] { cn.ConexionADO().CommandTimeout(gTimeOut); },
            [&] { cn.ConexionADO().IsolationLevel(256); },  // read uncommitted
        },
        manejador);
    if (!seguir) return;
  }

  if (cn.BaseDatos().isEmpty()) {
    EjecutarPaso([] { RegistrarAcceso(QString()); }, manejador);
    return;
  }

  EjecutarPasos(
      {
          [&] { gComponenteInicio().AsignarRuta(ruta); },
          [&] { cn.ConexionADO().DefaultDatabase(cn.BaseDatos()); },
          [&] {
            ConsultasBase& c = gConsultas();
            c.gConnString = cn.CadenaConexion();
            c.gUsarMascarasConsultas = true;
            c.gRutaMascaraConsultas = ruta + kArchivoMascaras;
          },
          [&] {
            // A program folder that cannot be written is reported, and the
            // operator decides whether start-up goes on.
            if (!QFileInfo::exists(gConsultas().gRutaMascaraConsultas)) CrearMascaraConsultas();
          },
          [&] { cn.ConexionADO().DefaultDatabase(cn.BaseDatos()); },
          [&] {
            if (!cn.BaseDatos().isEmpty()) CargarConfiguracion(ruta);
          },
          [] { RegistrarAcceso(QString()); },
      },
      manejador);
}

}  // namespace tamblor
