// Between the files that hold the program-wide objects.
#pragma once

#include <memory>

namespace tamblor::internos {

// The database objects live in a file of their own, so that the rest of the
// platform links without the data engine; it registers how to drop them.
void RegistrarReinicio(void (*reiniciar)());

// The object held in `p`, made on first use.
template <class T>
T& Obtener(std::unique_ptr<T>& p) {
  if (!p) p = std::make_unique<T>();
  return *p;
}

}  // namespace tamblor::internos
