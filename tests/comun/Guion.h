// The scripted answerer, installed afresh for one test.
#pragma once

#include "platform/Dialogos.h"

namespace tamblor::pruebas {

// Installs a new scripted answerer and returns it; it lives until the next one.
inline DialogosGuionados& InstalarGuion() {
  auto d = std::make_unique<DialogosGuionados>();
  auto& r = *d;
  InstalarDialogos(std::move(d));
  return r;
}

}  // namespace tamblor::pruebas
