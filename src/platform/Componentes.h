// The program-wide component objects: created on first use, kept to the end,
// and reset between tests.
#pragma once

namespace tamblor {

class AccesoDatos;
class Utilidades;
class InfoEquipo;
class ArchivoIni;
class ComponenteInicio;
class AyudaFormularios;
class VentanaEspera;
class VisorListado;

AccesoDatos& gConexion();
AccesoDatos& gConexionEstadisticas();
AccesoDatos& gConexionConsulta();
// Drops the main connection object; a later gConexion() makes a new, unconnected one.
void LiberarConexion();

Utilidades& gUtil();
InfoEquipo& gEquipo();
ArchivoIni& gArchivoIni();
ComponenteInicio& gComponenteInicio();
AyudaFormularios& gAyudaForm();
VentanaEspera& gEspera();
VisorListado& gVisorListado();

// Drops every component object (tests).
void ReiniciarComponentes();

}  // namespace tamblor
