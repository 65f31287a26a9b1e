// The central error dialog, its log file "VRERR.LOG" and the error table AUX_ERR.
#pragma once

#include "platform/Error.h"

#include <QString>

namespace tamblor {

// Critical icon with Abort, Retry and Ignore.
inline constexpr int kBotonesError = 18;

// Shows the error, appends its line to "VRERR.LOG" in the temporary folder
// and returns the answer (4 repeat, 5 go on, anything else leave); 0 with no
// dialog when the error number is 0. Never raises.
int ManejoError(const Error& error, int botones = kBotonesError, const QString& rutina = {});

// Appends a line to "VRERR.LOG" and shows nothing: what a routine met that
// the user was told in other words (a library's own text). Never raises.
void AnotarEnLogErrores(const QString& rutina, const QString& texto);

// A handler for EjecutarPasos/EjecutarPaso that reports through ManejoError.
Manejador ManejadorError(const QString& rutina);

// Records a failed batch as a row of AUX_ERR. An empty `proceso` becomes the
// executable name, in the caller's variable too. A row AUX_ERR cannot take,
// and that of a lock time-out (1222), goes to "VRERR.LOG". Never raises.
void GrabarError(const QString& sql, QString& proceso, long error, const QString& descripcion);

// The folder of "VRERR.LOG": TEMP, or the workstation's temporary folder;
// ends in a separator.
QString CarpetaTemporalErrores();

// The word the log line gives an answer ("Reintentar", "Ignorar", ...).
QString PalabraRespuesta(int respuesta);

// Date and time patterns of the records, in the platform's notation.
QString FormatoFechaHora();  // "dd/mm/yy hh:mm"
QString FormatoFecha();      // "dd/mm/yy"
QString FormatoHora();       // "hh:mm"

// The same patterns in Qt's notation, for QDateTime::toString.
inline const QString kPatronFechaHora = QStringLiteral("dd/MM/yy HH:mm");
inline const QString kPatronFecha = QStringLiteral("dd/MM/yy");
inline const QString kPatronHora = QStringLiteral("HH:mm");

// The width of the machine and user columns of AUX_ERR and Control_Acceso.
inline constexpr int kLargoMaquina = 50;

}  // namespace tamblor
