// The program-wide component objects of the desktop layer: created on first
// use, kept to the end, and reset between tests. The ones that reach the
// database live in datos/ComponentesDatos.h.
#pragma once

namespace tamblor {

class Utilidades;
class InfoEquipo;
class ArchivoIni;
class ComponenteInicio;
class VentanaEspera;

Utilidades& gUtil();
InfoEquipo& gEquipo();
ArchivoIni& gArchivoIni();
ComponenteInicio& gComponenteInicio();
VentanaEspera& gEspera();

// Drops every component object (tests).
void ReiniciarComponentes();

}  // namespace tamblor
