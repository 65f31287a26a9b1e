// The Spanish words a Spanish-language server gives to the errors that the
// embedded engine reports under the server's native numbers. One table, so
// that every error the engine or the translator maps is worded in one place.
#pragma once

#include <QString>

namespace tamblor {

// The message of native error `nativo`, built from the engine's own text
// (which names the table, column or token concerned). A number without an
// entry keeps the engine's text.
QString MensajeServidor(long nativo, const QString& textoMotor);

}  // namespace tamblor
