/*
 * Shows errors to the operator, appends a line for each to VRERR.LOG in the temporary folder, and
 * records failed batches as rows of AUX_ERR. ManejoError builds the message and title, asks
 * MsgBox, then logs the answer. ManejadorError wraps it as a step handler. GrabarError writes
 * through the main connection and falls back to AnotarEnLogErrores when the row is not saved or
 * the error is a lock time-out. The file and dialog steps catch their own failures, so a report
 * never ends in a second error.
 */
#include "core/ManejoError.h"

#include "core/Globales.h"
#include "datos/AccesoDatos.h"
#include "platform/Codificacion.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/InfoEquipo.h"
#include "platform/Utilidades.h"
#include "tsql/MascaraClaves.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

namespace tamblor {

namespace {

constexpr long kBloqueoAgotado = 1222;  // the lock wait outlasted the command's time-out

}  // namespace

// A blank TEMP falls back to the workstation's folder. The '/' is added only when missing, so the
// file name can be appended straight on.
QString CarpetaTemporalErrores() {
  QString carpeta = qEnvironmentVariable("TEMP").trimmed();
  if (carpeta.isEmpty()) carpeta = gEquipo().CarpetaTemporal();
  carpeta = gUtil().NormalizarRuta(carpeta);
  if (!carpeta.endsWith(u'/')) carpeta += u'/';
  return carpeta;
}

// Any other value gives an empty word. That includes 0, which ManejoError keeps when MsgBox
// raised.
QString PalabraRespuesta(int respuesta) {
  switch (respuesta) {
    case mb::Retry: return QStringLiteral("Reintentar");
    case mb::Ignore: return QStringLiteral("Ignorar");
    case mb::Abort: return QStringLiteral("Abortar");
    case mb::Cancel: return QStringLiteral("Cancelar");
    case mb::Yes: return QStringLiteral("Sí");
    case mb::No: return QStringLiteral("No");
    default: return {};
  }
}

QString FormatoFechaHora() { return QStringLiteral("dd/mm/yy hh:mm"); }
QString FormatoFecha() { return QStringLiteral("dd/mm/yy"); }
QString FormatoHora() { return QStringLiteral("hh:mm"); }

// The log is opened before anything else. An open that fails leaves isOpen false, and only the log
// line is skipped.
int ManejoError(const Error& error, int botones, const QString& rutina) {
  // A log that cannot be written loses the line, never the dialog.
  QFile log;
  try {
    log.setFileName(CarpetaTemporalErrores() + QStringLiteral("VRERR.LOG"));
    log.open(QIODevice::Append);
  } catch (...) {
  }

  // Passwords in the description are masked before they reach either the dialog or the log.
  const QString mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(error.Numero()) +
                          QStringLiteral(") ") + EnmascararClaves(error.Descripcion().trimmed());
  const QString textoRutina = rutina.isEmpty() ? QString() : rutina + QStringLiteral(" - ");
  // The source is the component that raised the error, else the program.
  QString origen = error.Origen();
  if (origen.isEmpty()) origen = QCoreApplication::applicationName();
  if (origen.isEmpty()) origen = NombreEjecutable();
  // With origin "AccesoDatos" and rutina "Inicializar" the title is "AccesoDatosInicializar -
  // Aviso al operador!!! - 2 ".
  const QString titulo = origen + textoRutina + QStringLiteral(" Aviso al operador!!! - 2 ");

  // Number 0 means no error: there is no dialog and no log line.
  if (error.Numero() == 0) return 0;

  int respuesta = 0;
  try {
    respuesta = MsgBox(mensaje, botones, titulo);
  } catch (...) {
  }

  if (log.isOpen()) {
    // The line is stamped month first with a 24-hour clock. The routine loses the " - " by
    // trimming.
    const QString linea = QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) +
                          QStringLiteral(" Rutina: ") + textoRutina.trimmed() + QStringLiteral(" Mensaje ") +
                          mensaje.trimmed() + QStringLiteral(" Respondió : ") + PalabraRespuesta(respuesta) +
                          QStringLiteral("\r\n");
    log.write(CodificarAnsi(linea));
  }
  return respuesta;
}

// Each call opens the file by itself. An open that fails drops the line without a word.
void AnotarEnLogErrores(const QString& rutina, const QString& texto) {
  try {
    QFile log(CarpetaTemporalErrores() + QStringLiteral("VRERR.LOG"));
    if (!log.open(QIODevice::Append)) return;
    const QString linea = QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) +
                          QStringLiteral(" Rutina: ") + rutina + QStringLiteral(" Mensaje ") +
                          EnmascararClaves(texto.trimmed()) + QStringLiteral("\r\n");
    log.write(CodificarAnsi(linea));
  } catch (...) {
  }
}

Manejador ManejadorError(const QString& rutina) {
  // The routine name is captured by value, so the handler can outlive the caller's string.
  return [rutina](const Error& e) { return ManejoError(e, kBotonesError, rutina); };
}

void GrabarError(const QString& sql, QString& proceso, long error, const QString& descripcion) {
  try {
    if (proceso.isEmpty()) proceso = NombreEjecutable();
  } catch (...) {
  }
  // The copy is taken after defaulting, so the row and the fallback line carry the executable
  // name.
  const QString nombreProceso = proceso;
  Recordset rs;
  bool grabado = false;
  // A lock time-out means another workstation holds the write lock: the row
  // would wait for it as long again, and fail; it goes to the log file.
  if (error != kBloqueoAgotado) {
    // grabado turns true only inside the step whose Update completes. Any earlier failure leaves
    // it false for the fallback below.
    EjecutarIgnorando({
        [&] {
          gConexion().AbrirRecordset(QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) "), rs, nullptr, 2, 3,
                                     -1, true);
        },
        [&] { rs.AddNew(); },
        [&] { rs.Fields(QStringLiteral("Proceso")).Value(nombreProceso); },
        [&] {
          rs.Fields(QStringLiteral("Fecha")).Value(QDateTime::currentDateTime().toString(kPatronFechaHora));
        },
        [&] { rs.Fields(QStringLiteral("Error")).Value(Variante(static_cast<long long>(error))); },
        [&] {
          // The description is cut to 250 characters. PC and Usuario are cut to kLargoMaquina
          // (50).
          rs.Fields(QStringLiteral("Descripcion")).Value(gUtil().RecortarTexto(EnmascararClaves(descripcion), 250));
        },
        [&] { rs.Fields(QStringLiteral("SQL")).Value(EnmascararClaves(sql)); },
        // Cut to their columns, as the description is: a long host name must not lose the row.
        [&] { rs.Fields(QStringLiteral("PC")).Value(gUtil().RecortarTexto(gEquipo().NombreEquipo(), kLargoMaquina)); },
        [&] {
          rs.Fields(QStringLiteral("Usuario")).Value(gUtil().RecortarTexto(gConexion().Usuario(), kLargoMaquina));
        },
        [&] {
          rs.Update();
          grabado = true;
        },
        [&] { gConexion().CerrarRecordset(rs); },
    });
  }
  if (!grabado) {
    // Not lost: the record goes to the error log file, on one line.
    const auto enUnaLinea = [](QString t) { return t.replace(u'\r', u' ').replace(u'\n', u' '); };
    // CR and LF become blanks, so the record stays one line of the log.
    AnotarEnLogErrores(QStringLiteral("GrabarError"),
                       QStringLiteral("No se pudo grabar en AUX_ERR. Proceso: %1 - Error %2: %3 - SQL: %4")
                           .arg(nombreProceso)
                           .arg(error)
                           .arg(enUnaLinea(descripcion).trimmed(), enUnaLinea(sql).trimmed()));
  }
  // Nothing of a failed write is left for the next statement to find.
  try {
    gConexion().ConexionADO().Errors().Clear();
  } catch (...) {
  }
}

}  // namespace tamblor
