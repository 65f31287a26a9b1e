/*
 * Keeps the installed maker and the one lookup object in a function-local static built on first
 * use, so neither depends on the start-up order of globals; the object is made lazily and dropped
 * when a maker is installed or on reset.
 */
#include "core/Consultas.h"

namespace tamblor {

namespace {

struct Estado {
  std::function<std::unique_ptr<ConsultasBase>()> fabrica;
  std::unique_ptr<ConsultasBase> objeto;
};

Estado& estado() {
  static Estado e;
  return e;
}

}  // namespace

ConsultasBase& gConsultas() {
  auto& e = estado();
  if (!e.objeto) e.objeto = e.fabrica ? e.fabrica() : std::make_unique<ConsultasBase>();
  return *e.objeto;
}

void InstalarFabricaConsultas(std::function<std::unique_ptr<ConsultasBase>()> fabrica) {
  auto& e = estado();
  e.fabrica = std::move(fabrica);
  e.objeto.reset();
}

void ReiniciarConsultas() { estado().objeto.reset(); }

}  // namespace tamblor
