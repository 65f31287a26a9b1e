// The runtime's numbered errors that the utilities raise, with their texts.
#pragma once

#include "platform/Error.h"

#include <QString>

namespace tamblor {

inline constexpr long kErrLlamadaNoValida = 5;
inline constexpr long kErrDesbordamiento = 6;
inline constexpr long kErrMemoriaInsuficiente = 7;
inline constexpr long kErrSubindice = 9;
inline constexpr long kErrDivisionPorCero = 11;
inline constexpr long kErrTiposNoCoinciden = 13;
inline constexpr long kErrPilaInsuficiente = 28;
inline constexpr long kErrObjetoNoEstablecido = 91;
inline constexpr long kErrUsoNoValidoNull = 94;
inline constexpr long kErrClaveDuplicada = 457;

// The runtime's own description of the error; empty for a number not in the table.
QString DescripcionErrorEjecucion(long numero);

// The error with its number and the runtime's description.
Error ErrorEjecucion(long numero);

}  // namespace tamblor
