// Typed text that no database column can take: a NUL character (pasted
// from another program) would cut or break the statement it goes into.
#pragma once

#include <QString>

namespace tamblor {

bool TieneCaracterNulo(const QString& texto);

// What the user is told when typed text holds one.
QString MensajeCaracterNulo();

}  // namespace tamblor
