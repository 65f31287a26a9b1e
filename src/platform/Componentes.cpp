/*
 * Holds the desktop component objects in a heap-allocated struct that is never deleted, with one
 * getter per slot. Other component files register their own reset functions here, and
 * ReiniciarComponentes runs those before dropping its own objects.
 */
#include "platform/Componentes.h"

#include "platform/ArchivoIni.h"
#include "platform/ComponenteInicio.h"
#include "platform/InfoEquipo.h"
#include "platform/Utilidades.h"
#include "platform/VentanaEspera.h"
#include "platform/internos/ComponentesInternos.h"

#include <memory>
#include <vector>

namespace tamblor {

namespace {

using internos::Obtener;

// Never destroyed at exit: the objects are dropped by ReiniciarComponentes,
// before the process ends, while everything they use is still alive.
struct Componentes {
  std::unique_ptr<Utilidades> util;
  std::unique_ptr<InfoEquipo> equipo;
  std::unique_ptr<ArchivoIni> archivoIni;
  std::unique_ptr<ComponenteInicio> inicio;
  std::unique_ptr<VentanaEspera> espera;
};

Componentes& Todos() {
  static auto* c = new Componentes;
  return *c;
}

std::vector<void (*)()>& Reinicios() {
  static auto* r = new std::vector<void (*)()>;
  return *r;
}

}  // namespace

namespace internos {
// Other component files call this when their storage is first created; the list is never cleared,
// so each function stays registered for every later reset.
void RegistrarReinicio(void (*reiniciar)()) { Reinicios().push_back(reiniciar); }
}  // namespace internos

Utilidades& gUtil() { return Obtener(Todos().util); }
InfoEquipo& gEquipo() { return Obtener(Todos().equipo); }
ArchivoIni& gArchivoIni() { return Obtener(Todos().archivoIni); }
ComponenteInicio& gComponenteInicio() { return Obtener(Todos().inicio); }
VentanaEspera& gEspera() { return Obtener(Todos().espera); }

void ReiniciarComponentes() {
  // Registered resets run first, so objects kept elsewhere are dropped before the ones here.
  for (auto reiniciar : Reinicios()) reiniciar();
  auto& c = Todos();
  c.espera.reset();
  c.inicio.reset();
  c.archivoIni.reset();
  c.equipo.reset();
  c.util.reset();
}

}  // namespace tamblor
