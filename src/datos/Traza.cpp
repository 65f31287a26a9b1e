/*
 * Appends one timestamped line for each statement, with passwords masked, to the file named by
 * TAMBLOR_TRAZA_SQL; it does nothing when that variable is empty or the file won't open.
 */
#include "datos/Traza.h"

#include <QDateTime>
#include <QFile>

namespace tamblor {

void Trazar(const QString& etiqueta, const QString& sql) {
  const QString archivo = qEnvironmentVariable("TAMBLOR_TRAZA_SQL");
  if (archivo.isEmpty()) return;
  QFile f(archivo);
  if (!f.open(QIODevice::Append | QIODevice::Text)) return;
  const QString linea = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")) +
                        etiqueta + QStringLiteral(": ") + EnmascararClaves(sql) + QLatin1Char('\n');
  f.write(linea.toUtf8());
}

}  // namespace tamblor
