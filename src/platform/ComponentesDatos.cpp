// The program-wide objects that reach the database.
#include "platform/AccesoDatos.h"
#include "platform/Componentes.h"
#include "platform/VisorListado.h"
#include "platform/internos/ComponentesInternos.h"

#include <memory>

namespace tamblor {

namespace {

struct ComponentesDatos {
  std::unique_ptr<AccesoDatos> conexion;
  std::unique_ptr<AccesoDatos> estadisticas;
  std::unique_ptr<AccesoDatos> consulta;
  std::unique_ptr<VisorListado> visor;
};

void Reiniciar();

ComponentesDatos& Todos() {
  // Registers Reiniciar on first use, so ReiniciarComponentes drops these objects too; the struct
  // itself is never deleted.
  static auto* c = [] {
    internos::RegistrarReinicio(&Reiniciar);
    return new ComponentesDatos;
  }();
  return *c;
}

// The viewer goes first and the main connection last.
void Reiniciar() {
  auto& c = Todos();
  c.visor.reset();
  c.consulta.reset();
  c.estadisticas.reset();
  c.conexion.reset();
}

// Creates the object with its default constructor the first time it is asked for; later calls
// return the same one until a reset.
template <class T>
T& Obtener(std::unique_ptr<T>& p) {
  if (!p) p = std::make_unique<T>();
  return *p;
}

}  // namespace

AccesoDatos& gConexion() { return Obtener(Todos().conexion); }
AccesoDatos& gConexionEstadisticas() { return Obtener(Todos().estadisticas); }
AccesoDatos& gConexionConsulta() { return Obtener(Todos().consulta); }
VisorListado& gVisorListado() { return Obtener(Todos().visor); }

// Only the main connection is dropped; the next gConexion() makes a fresh one.
void LiberarConexion() { Todos().conexion.reset(); }

}  // namespace tamblor
