// The program-wide objects that reach the database.
#include "datos/ComponentesDatos.h"

#include "datos/AccesoDatos.h"
#include "datos/AyudaFormularios.h"
#include "datos/VisorListado.h"
#include "platform/internos/ComponentesInternos.h"

#include <memory>

namespace tamblor {

namespace {

using internos::Obtener;

struct ComponentesDatos {
  std::unique_ptr<AccesoDatos> conexion;
  std::unique_ptr<AccesoDatos> estadisticas;
  std::unique_ptr<AccesoDatos> consulta;
  std::unique_ptr<VisorListado> visor;
  std::unique_ptr<AyudaFormularios> ayudaForm;
};

void Reiniciar();

// Built on the first call, which also registers Reiniciar for program-wide resets; the holder
// itself is never freed, only its members emptied.
ComponentesDatos& Todos() {
  static auto* c = [] {
    internos::RegistrarReinicio(&Reiniciar);
    return new ComponentesDatos;
  }();
  return *c;
}

void Reiniciar() {
  auto& c = Todos();
  // Members go in reverse of their declaration, so the connections are the last to go.
  c.ayudaForm.reset();
  c.visor.reset();
  c.consulta.reset();
  c.estadisticas.reset();
  c.conexion.reset();
}

}  // namespace

AccesoDatos& gConexion() { return Obtener(Todos().conexion); }
AccesoDatos& gConexionEstadisticas() { return Obtener(Todos().estadisticas); }
AccesoDatos& gConexionConsulta() { return Obtener(Todos().consulta); }
VisorListado& gVisorListado() { return Obtener(Todos().visor); }
AyudaFormularios& gAyudaForm() { return Obtener(Todos().ayudaForm); }

void LiberarConexion() { Todos().conexion.reset(); }

// The previous main connection, possibly null, goes back to the caller; every later gConexion()
// returns the new one.
std::unique_ptr<AccesoDatos> CambiarConexion(std::unique_ptr<AccesoDatos> otra) {
  Todos().conexion.swap(otra);
  return otra;
}

}  // namespace tamblor
