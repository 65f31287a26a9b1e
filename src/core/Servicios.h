// Small services that forms and other routines share: money format, the CUIT
// check digit, the Oracle rewrite of simple statements, the wait routine and
// the server's date.
#pragma once

#include "platform/Variante.h"

#include <QDateTime>
#include <QString>

namespace tamblor {

// `importe` formatted with the decimals that `decimales` chooses: -3 the text
// unchanged, -1 the configured number (the regional one when 0), 0 the
// regional number, -2 none, n that many. Ties round to the even digit.
QString FmtMoneda(const QString& importe, const Variante& decimales, bool separadorMiles);

// The locale's number of currency fraction digits (0 when unknown).
int DigitosMonedaRegionales();

// True when the document type is a tax identification (CUIT or CUIL).
bool EsDocumentoCUIT(const QString& tipoDocumento);
// Check digit of a CUIT/CUIL; other document types always pass.
bool ValidaCUIT(const QString& numero, const QString& tipoDocumento);

// On an Oracle connection, LEN becomes LENGTH and "SELECT top n * FROM T"
// becomes its ROWNUM form; otherwise the text is returned unchanged.
QString AdaptarSQLOracle(const QString& textoSQL);
// The rewrite itself, whatever the connection.
QString ReescribirSQLOracle(const QString& textoSQL);

// Waits the given milliseconds while the event loop keeps running.
void Espera(int milisegundos);

// The server's current date and time; never raises.
QDateTime FechaServidor();

}  // namespace tamblor
