/*
 * Finds NUL characters in typed text; RechazaCaracterNulo shows the fixed message in an
 * information box, and the caller then sends nothing.
 */
#include "platform/TextoIngresado.h"

#include "platform/Dialogos.h"

namespace tamblor {

bool TieneCaracterNulo(const QString& texto) { return texto.contains(QChar(u'\0')); }

QString MensajeCaracterNulo() {
  return QStringLiteral("El texto ingresado contiene un carácter nulo (código 0), que no se admite. "
                        "Bórrelo y vuelva a escribirlo.");
}

bool RechazaCaracterNulo(const QString& texto, const QString& titulo) {
  if (!TieneCaracterNulo(texto)) return false;
  MsgBox(MensajeCaracterNulo(), mb::Information, titulo);
  return true;
}

}  // namespace tamblor
