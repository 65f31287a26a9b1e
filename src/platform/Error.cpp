/*
 * Turns any exception into an Error and runs steps under a handler that can retry or skip them.
 * EjecutarPasos stops at the first step that EjecutarPaso reports as abandoned, while
 * EjecutarIgnorando runs every step whatever happens.
 */
#include "platform/Error.h"

#include <new>
#include <stdexcept>

namespace tamblor {

Error ComoError(std::exception_ptr e) {
  try {
    // Rethrowing lets the ordered catch clauses choose the most specific type: Error and bad_alloc
    // come before std::exception, which both derive from.
    std::rethrow_exception(e);
  } catch (const Error& err) {
    return err;
  } catch (const std::bad_alloc&) {
    return Error(7, QStringLiteral("Memoria insuficiente"));
  } catch (const std::exception& ex) {
    return Error(51, QStringLiteral("Error interno: ") + QString::fromUtf8(ex.what()));
  } catch (...) {
    return Error(51, QStringLiteral("Error interno desconocido"));
  }
}

bool EjecutarPaso(const std::function<void()>& paso, const Manejador& manejador) {
  for (;;) {
    try {
      paso();
      return true;
    } catch (...) {
      const int r = manejador(ComoError(std::current_exception()));
      // A retry runs the same step again, with no limit on the number of attempts.
      if (r == kReintentar) continue;
      return r == kIgnorar;
    }
  }
}

bool EjecutarPasos(std::initializer_list<std::function<void()>> pasos, const Manejador& manejador) {
  for (const auto& paso : pasos) {
    if (!EjecutarPaso(paso, manejador)) return false;
  }
  return true;
}

void EjecutarIgnorando(std::initializer_list<std::function<void()>> pasos) {
  for (const auto& paso : pasos) {
    try {
      paso();
    } catch (...) {
    }
  }
}

}  // namespace tamblor
