// The program-wide variables of the main module: connection parameters, the
// logged-in user, the cash box and the configuration values loaded at start-up.
#pragma once

#include "platform/Variante.h"

#include <QString>

#include <cstdint>

namespace tamblor {

// The program's version as the status bar shows it.
inline constexpr int kVersionMayor = 1;
inline constexpr int kVersionMenor = 0;
inline constexpr int kVersionRevision = 0;

// From the parameter string and the connection.
extern QString gUsuarioLogeado;
extern QString gCaja;
extern QString gParametroAdicional;
extern QString gMenu;
extern int gTimeOut;  // seconds; a 16-bit value
extern int32_t gIdControlAcceso;
extern QString gArchivoAyuda;  // the help file F1 opens

// Colours (RGB as the platform codes them: red in the low byte).
extern int32_t gCFondo;
extern int32_t gCLetra;

// The configuration table's name; blank means "TA_CONFIGURACION".
extern QString gTablaCfg;

// Configuration values loaded at start-up.
extern bool gMostrarStockenConsultas;
extern QString gTituloClientes;
extern QString gTituloProveedores;
extern QString gArchivoDocTareas;
extern bool gExigeClaveConsultaLikeArticulos;
extern bool gUsaConsultaLike;
extern QString gCantidadDecimales;
extern bool gConfidencialidad;
extern bool gUsaMultilesMonedas;
extern bool gUsaFacturaProforma;
extern bool gUsaCCosto;
extern bool gUsaStockUdKg;
extern QString gUnidadNegocio;
extern QString gUnidadMedidaM3;
extern QString gUnidadMedidaBL;
extern QString gUnidadMedidaKG;
extern int16_t gPeriodo;
extern bool gRazonSocialPorUneg;
extern bool gValidaCodigoBarra;
extern bool gCfgCargada;
extern bool gModuloOrdenDeTrabajo;
extern bool gVModificaCPrecio;
extern bool gCModificaCPrecio;
extern bool gMaderera;
extern QString gMadTiras;
extern QString gMadP2;
extern QString gMadML;
extern QString gMadM2;
extern QString gMadHojas;
extern QString gMadMLP2;
extern QString gMadM2P2;
extern QString gMadMLM2;
extern QString gCuentaCtroDist;
extern Moneda gMaxDto;
extern Moneda gMaxDtoProforma;
extern bool gPideClaveStockNeg;
extern bool gPideClaveMarkUpBase;
extern bool gPideClaveLimiteCredito;
extern bool gBloqueoActivo;
extern bool gUtilizarFechaDia;
extern bool gAsignacionAutomaticaDeLoteING;
extern bool gAsignacionAutomaticaDeLoteINGOP;
extern int16_t gCondIvaEmpresa;
extern QString gTopDefault;

// Row limit of the type-ahead lookups, written on each of their calls.
extern int32_t gTopConsArt;
// The date left by the calendar of Utilidades::SeleccionarFecha ("dd/MM/yyyy").
extern QString gFechaElegida;

// Back to the values of a program that has just started (tests).
void ReiniciarGlobales();

// The running program's executable name, without folder and extension.
QString NombreEjecutable();

}  // namespace tamblor
