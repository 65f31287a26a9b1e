/*
 * Maps the runtime's error numbers to their Spanish descriptions, and builds the Error objects
 * that the utilities throw by pairing a number with its description, so callers need only the
 * number.
 */
#include "util/ErroresEjecucion.h"

namespace tamblor {

QString DescripcionErrorEjecucion(long numero) {
  switch (numero) {
    case kErrLlamadaNoValida:
      return QStringLiteral("Llamada a procedimiento o argumento no válidos");
    case kErrDesbordamiento:
      return QStringLiteral("Desbordamiento");
    case kErrMemoriaInsuficiente:
      return QStringLiteral("Memoria insuficiente");
    case kErrSubindice:
      return QStringLiteral("El subíndice está fuera del intervalo");
    case kErrDivisionPorCero:
      return QStringLiteral("División por cero");
    case kErrTiposNoCoinciden:
      return QStringLiteral("No coinciden los tipos");
    case kErrPilaInsuficiente:
      return QStringLiteral("Espacio de pila insuficiente");
    case kErrObjetoNoEstablecido:
      return QStringLiteral("Variable de objeto o de bloque With no establecida");
    case kErrUsoNoValidoNull:
      return QStringLiteral("Uso no válido de Null");
    case kErrClaveDuplicada:
      return QStringLiteral("Esta clave ya está asociada a un elemento de esta colección");
    // A number that is not in the table gets an empty description, and ErrorEjecucion still builds
    // an error with that number.
    default:
      return {};
  }
}

Error ErrorEjecucion(long numero) { return Error(numero, DescripcionErrorEjecucion(numero)); }

}  // namespace tamblor
