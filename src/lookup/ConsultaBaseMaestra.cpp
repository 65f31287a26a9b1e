/*
 * Asks an HTTP service for an article description by bar code and registers new bar codes with it.
 * The settings are read when the object is built. Consultar builds a GET address, maps each
 * transport failure to a fixed Spanish message and hands a successful body to LeerRespuesta, which
 * turns the JSON into a RespuestaMaestra. Registrar sends its GET and only logs the transport
 * detail.
 */
#include "lookup/ConsultaBaseMaestra.h"

#include "core/Ajustes.h"
#include "core/ManejoError.h"
#include "platform/Http.h"
#include "util/JSON.h"

#include <QUrl>

namespace tamblor {

namespace {

// Percent-encoding keeps spaces, "&" and "=" inside a code or description from breaking the query
// string.
QString Codificar(const QString& valor) { return QString::fromLatin1(QUrl::toPercentEncoding(valor)); }

RespuestaMaestra Fallo(const QString& mensaje) {
  RespuestaMaestra r;
  r.estado = RespuestaMaestra::Estado::Fallo;
  r.mensaje = mensaje;
  return r;
}

RespuestaMaestra NoEncontrado() {
  RespuestaMaestra r;
  r.estado = RespuestaMaestra::Estado::NoEncontrado;
  r.mensaje = kMaestraNoExiste;
  return r;
}

}  // namespace

AjustesMaestra LeerAjustesMaestra() {
  AjustesMaestra a;
  a.direccionBase = gAjustes().maestraDireccion.trimmed();
  while (a.direccionBase.endsWith(u'/')) a.direccionBase.chop(1);
  a.tiempoMs = MilisegundosDeAjuste(gAjustes().maestraTiempo, kTiempoMaestraPorDefectoMs);
  a.limiteBytes = LimiteRespuestaWeb();
  return a;
}

ConsultaBaseMaestra::ConsultaBaseMaestra() : ConsultaBaseMaestra(LeerAjustesMaestra()) {}

ConsultaBaseMaestra::ConsultaBaseMaestra(AjustesMaestra ajustes) : ajustes_(std::move(ajustes)) {
  // A time that is not positive, from either constructor, becomes the 30000 ms default.
  if (ajustes_.tiempoMs <= 0) ajustes_.tiempoMs = kTiempoMaestraPorDefectoMs;
}

QString ConsultaBaseMaestra::DireccionConsulta(const QString& codigo) const {
  return ajustes_.direccionBase + kRutaMaestra + QStringLiteral("?opcion=GetCodigo&codigo=") + Codificar(codigo);
}

QString ConsultaBaseMaestra::DireccionRegistro(const QString& codigo, const QString& descripcion) const {
  return ajustes_.direccionBase + kRutaMaestra + QStringLiteral("?opcion=InsCodigo&codigo=") + Codificar(codigo) +
         QStringLiteral("&desc=") + Codificar(descripcion);
}

RespuestaMaestra ConsultaBaseMaestra::LeerRespuesta(const QString& cuerpo) {
  // An empty or blank body means "not found", not a failure.
  if (cuerpo.trimmed().isEmpty()) return NoEncontrado();
  Variante v = ParsearJSON(cuerpo);
  // The parser reports through the global gErrorJSON; any text in it makes the reply invalid.
  if (!gErrorJSON.isEmpty()) return Fallo(kMaestraNoValida);
  // For an array, only its first element is read.
  if (const auto lista = v.ComoColeccion()) {
    if (lista->empty()) return NoEncontrado();
    v = lista->front();
  }
  const auto objeto = v.ComoDiccionario();
  if (!objeto) return Fallo(kMaestraNoValida);
  const Variante d = objeto->Item(QStringLiteral("Descripcion"));
  // A nested object or array as the description is invalid; a null becomes an empty description
  // and so "not found".
  if (d.ComoDiccionario() || d.ComoColeccion()) return Fallo(kMaestraNoValida);
  const QString descripcion =
      d.EsNulo() ? QString() : ValorDeServicio(d.ATexto().trimmed(), kAnchoDescripcionArticulo).trimmed();
  if (descripcion.isEmpty()) return NoEncontrado();
  RespuestaMaestra r;
  r.estado = RespuestaMaestra::Estado::Encontrado;
  r.descripcion = descripcion;
  return r;
}

RespuestaMaestra ConsultaBaseMaestra::Consultar(const QString& codigo) const {
  if (!Configurada()) return Fallo(kMaestraSinConfigurar);
  const RespuestaHttp r = HttpGet(DireccionConsulta(codigo), ajustes_.tiempoMs, QString(), ajustes_.limiteBytes);
  // The transport detail is logged whatever the outcome, even when the request then succeeds.
  if (!r.detalle.isEmpty()) AnotarEnLogErrores(QStringLiteral("ConsultaBaseMaestra"), r.detalle);
  // Every failure kind returns; only Ninguno goes on to the status check.
  switch (r.fallo) {
    case FalloHttp::Ninguno:
      break;
    case FalloHttp::DireccionNoValida:
      return Fallo(kMaestraDireccion);
    case FalloHttp::TiempoAgotado:
      return Fallo(kMaestraTiempoAgotado);
    case FalloHttp::Seguridad:
      return Fallo(kMaestraSeguridad);
    case FalloHttp::RespuestaExcesiva:
      // An oversized reply shows the HTTP layer's own message.
      return Fallo(r.mensaje);
    case FalloHttp::RespuestaNoValida:
      return Fallo(kMaestraNoValida);
    case FalloHttp::SinConexion:
      return Fallo(kMaestraSinConexion);
    case FalloHttp::Otro:
      return Fallo(kMaestraOtro);
  }
  // A reply that arrived with an unsuccessful status shows its status number.
  if (!r.Exitosa()) return Fallo(kMaestraEstado.arg(r.estado));
  return LeerRespuesta(r.cuerpo);
}

void ConsultaBaseMaestra::Registrar(const QString& codigo, const QString& descripcion) const {
  if (!Configurada()) return;
  const RespuestaHttp r =
      HttpGet(DireccionRegistro(codigo, descripcion), ajustes_.tiempoMs, QString(), ajustes_.limiteBytes);
  if (!r.detalle.isEmpty()) AnotarEnLogErrores(QStringLiteral("ConsultaBaseMaestra"), r.detalle);
}

}  // namespace tamblor
