// Typed text that no database column can take: a NUL character (pasted
// from another program) would cut or break the statement it goes into.
#pragma once

#include <QString>

namespace tamblor {

bool TieneCaracterNulo(const QString& texto);

// What the user is told when typed text holds one.
QString MensajeCaracterNulo();

// True, after telling the user (a box titled `titulo`), when the text holds
// a NUL: the caller then sends nothing.
bool RechazaCaracterNulo(const QString& texto, const QString& titulo);

}  // namespace tamblor
