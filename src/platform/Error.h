// The one error type, and the system's three ways of handling it.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>

namespace tamblor {

class Error : public std::exception {
 public:
  Error(long numero, QString descripcion, QString origen = {})
      : numero_(numero), descripcion_(std::move(descripcion)), origen_(std::move(origen)),
        texto_(descripcion_.toStdString()) {}
  long Numero() const { return numero_; }
  const QString& Descripcion() const { return descripcion_; }
  const QString& Origen() const { return origen_; }
  const char* what() const noexcept override { return texto_.c_str(); }

 private:
  long numero_;
  QString descripcion_;
  QString origen_;
  std::string texto_;
};

// Answers of an error dialog, as the platform's message box returns them.
inline constexpr int kReintentar = 4;  // run the failing statement again
inline constexpr int kIgnorar = 5;     // go on with the next statement

using Manejador = std::function<int(const Error&)>;

// Runs the steps in order. A failing step goes to the handler: 4 runs it
// again, 5 goes on with the next, anything else leaves. True when every
// step was reached.
bool EjecutarPasos(std::initializer_list<std::function<void()>> pasos, const Manejador& manejador);

// Runs one step under the same contract; true when it ended without error
// or was ignored (5).
bool EjecutarPaso(const std::function<void()>& paso, const Manejador& manejador);

// Runs each step and swallows its failure: the "ignore statement by
// statement" style.
void EjecutarIgnorando(std::initializer_list<std::function<void()>> pasos);

// Any exception as the system's error: ours as is, others as number 51
// ("internal error"), so that they are reported and never taken for the
// skippable 5.
Error ComoError(std::exception_ptr e);

}  // namespace tamblor
