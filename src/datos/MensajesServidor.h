// SQLite's failures as the server's errors, by the table of TablaErrores:
// the engine's functions raise a condition; SQLite's failures are found by
// their code and words.
#pragma once

#include "tsql/TablaErrores.h"

#include <QString>

namespace tamblor {

struct ErrorMotor {
  long nativo = 50000;
  QString estado;
  QString descripcion;
};

// SQLite's failure (its extended result code and message) as the server's
// error. A Spanish text the engine wrote itself (a trigger's, a rebuild's)
// is kept as it is.
ErrorMotor ErrorDeSqlite(int codigoExtendido, const QString& mensaje);

// The same for a condition raised with a number of its own (the engine's
// functions, a translated statement's TSQL_ERROR): the text as raised.
ErrorMotor ErrorConNumero(long nativo, const QString& mensaje);

}  // namespace tamblor
