#include "platform/TextoIngresado.h"

namespace tamblor {

bool TieneCaracterNulo(const QString& texto) { return texto.contains(QChar(u'\0')); }

QString MensajeCaracterNulo() {
  return QStringLiteral("El texto ingresado contiene un carácter nulo (código 0), que no se admite. "
                        "Bórrelo y vuelva a escribirlo.");
}

}  // namespace tamblor
