#include "util/ErroresEjecucion.h"

namespace tamblor {

QString DescripcionErrorEjecucion(long numero) {
  switch (numero) {
    case kErrLlamadaNoValida:
      return QStringLiteral("Llamada a procedimiento o argumento no válidos");
    case kErrDesbordamiento:
      return QStringLiteral("Desbordamiento");
    case kErrSubindice:
      return QStringLiteral("El subíndice está fuera del intervalo");
    case kErrTiposNoCoinciden:
      return QStringLiteral("No coinciden los tipos");
    case kErrClaveDuplicada:
      return QStringLiteral("Esta clave ya está asociada a un elemento de esta colección");
    default:
      return {};
  }
}

Error ErrorEjecucion(long numero) { return Error(numero, DescripcionErrorEjecucion(numero)); }

}  // namespace tamblor
