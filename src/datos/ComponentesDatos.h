// The program-wide objects that reach the database: the connections, the
// list viewer and the form helper. Created on first use, dropped with the
// desktop ones by ReiniciarComponentes.
#pragma once

#include "platform/Componentes.h"

#include <memory>

namespace tamblor {

class AccesoDatos;
class AyudaFormularios;
class VisorListado;

AccesoDatos& gConexion();
AccesoDatos& gConexionEstadisticas();
AccesoDatos& gConexionConsulta();
// Drops the main connection object; a later gConexion() makes a new, unconnected one.
void LiberarConexion();
// Puts another object in the main connection's place and hands back the one
// it held: two workstations on one database within one process (tests).
std::unique_ptr<AccesoDatos> CambiarConexion(std::unique_ptr<AccesoDatos> otra);

AyudaFormularios& gAyudaForm();
VisorListado& gVisorListado();

}  // namespace tamblor
