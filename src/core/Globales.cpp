/*
 * Defines the program-wide variables declared in the header, each starting at zero, false or
 * empty, plus two helpers. ReiniciarGlobales puts every one back to that same starting value, so
 * it must list exactly the variables defined above. A variable defined here and left out there
 * keeps whatever an earlier test or run wrote into it. NombreEjecutable derives the program's name
 * from the running executable.
 */
#include "core/Globales.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tamblor {

QString gUsuarioLogeado;
QString gCaja;
QString gParametroAdicional;
QString gMenu;
int gTimeOut = 0;
int32_t gIdControlAcceso = 0;
QString gArchivoAyuda;
int32_t gCFondo = 0;
int32_t gCLetra = 0;
QString gTablaCfg;

bool gMostrarStockenConsultas = false;
QString gTituloClientes;
QString gTituloProveedores;
QString gArchivoDocTareas;
bool gExigeClaveConsultaLikeArticulos = false;
bool gUsaConsultaLike = false;
QString gCantidadDecimales;
bool gConfidencialidad = false;
bool gUsaMultilesMonedas = false;
bool gUsaFacturaProforma = false;
bool gUsaCCosto = false;
bool gUsaStockUdKg = false;
QString gUnidadNegocio;
QString gUnidadMedidaM3;
QString gUnidadMedidaBL;
QString gUnidadMedidaKG;
int16_t gPeriodo = 0;
bool gRazonSocialPorUneg = false;
bool gValidaCodigoBarra = false;
bool gCfgCargada = false;
bool gModuloOrdenDeTrabajo = false;
bool gVModificaCPrecio = false;
bool gCModificaCPrecio = false;
bool gMaderera = false;
QString gMadTiras;
QString gMadP2;
QString gMadML;
QString gMadM2;
QString gMadHojas;
QString gMadMLP2;
QString gMadM2P2;
QString gMadMLM2;
QString gCuentaCtroDist;
// Moneda starts value-initialised; the reset assigns {} to match.
Moneda gMaxDto;
Moneda gMaxDtoProforma;
bool gPideClaveStockNeg = false;
bool gPideClaveMarkUpBase = false;
bool gPideClaveLimiteCredito = false;
bool gBloqueoActivo = false;
bool gUtilizarFechaDia = false;
bool gAsignacionAutomaticaDeLoteING = false;
bool gAsignacionAutomaticaDeLoteINGOP = false;
int16_t gCondIvaEmpresa = 0;
QString gTopDefault;
int32_t gTopConsArt = 0;
QString gFechaElegida;

// The assignments follow the order of the definitions above, which makes a missing line easy to
// spot when a variable is added.
void ReiniciarGlobales() {
  gUsuarioLogeado.clear();
  gCaja.clear();
  gParametroAdicional.clear();
  gMenu.clear();
  gTimeOut = 0;
  gIdControlAcceso = 0;
  gArchivoAyuda.clear();
  gCFondo = 0;
  gCLetra = 0;
  gTablaCfg.clear();

  gMostrarStockenConsultas = false;
  gTituloClientes.clear();
  gTituloProveedores.clear();
  gArchivoDocTareas.clear();
  gExigeClaveConsultaLikeArticulos = false;
  gUsaConsultaLike = false;
  gCantidadDecimales.clear();
  gConfidencialidad = false;
  gUsaMultilesMonedas = false;
  gUsaFacturaProforma = false;
  gUsaCCosto = false;
  gUsaStockUdKg = false;
  gUnidadNegocio.clear();
  gUnidadMedidaM3.clear();
  gUnidadMedidaBL.clear();
  gUnidadMedidaKG.clear();
  gPeriodo = 0;
  gRazonSocialPorUneg = false;
  gValidaCodigoBarra = false;
  gCfgCargada = false;
  gModuloOrdenDeTrabajo = false;
  gVModificaCPrecio = false;
  gCModificaCPrecio = false;
  gMaderera = false;
  gMadTiras.clear();
  gMadP2.clear();
  gMadML.clear();
  gMadM2.clear();
  gMadHojas.clear();
  gMadMLP2.clear();
  gMadM2P2.clear();
  gMadMLM2.clear();
  gCuentaCtroDist.clear();
  gMaxDto = {};
  gMaxDtoProforma = {};
  gPideClaveStockNeg = false;
  gPideClaveMarkUpBase = false;
  gPideClaveLimiteCredito = false;
  gBloqueoActivo = false;
  gUtilizarFechaDia = false;
  gAsignacionAutomaticaDeLoteING = false;
  gAsignacionAutomaticaDeLoteINGOP = false;
  gCondIvaEmpresa = 0;
  gTopDefault.clear();
  gTopConsArt = 0;
  gFechaElegida.clear();
}

// Keeps the executable's file name without its last extension: /opt/app/tamblor.bin gives tamblor,
// and a.b.exe gives a.b. When the path comes back empty, the application name set on the program
// is used instead.
QString NombreEjecutable() {
  const QString ruta = QCoreApplication::applicationFilePath();
  if (ruta.isEmpty()) return QCoreApplication::applicationName();
  return QFileInfo(ruta).completeBaseName();
}

}  // namespace tamblor
