/*
 * Looks up a person in the tax registry over HTTP, by DNI or by CUIT, and turns the JSON reply
 * into the fields of a guest. Consultar runs the validator, strips separators, and treats a text
 * of 8 characters (without dots) as a DNI. It then calls ConsultarCuitAfip, which checks the
 * number, builds the address from the configured base, reads the reply and, when a DNI leads to a
 * CUIT, asks again by that CUIT. The registry's province code is mapped to a local code that must
 * exist in TA_ESTADOS. Failures inside the lookup come back as HayError with a message.
 */
#include "guests/ConsultaPadron.h"

#include "core/Ajustes.h"
#include "core/ManejoError.h"
#include "core/Servicios.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Error.h"
#include "platform/Http.h"
#include "datos/Recordset.h"
#include "platform/Utilidades.h"
#include "util/JSON.h"

#include <QUrl>

#include <array>
#include <exception>
#include <memory>
#include <optional>

namespace tamblor {

namespace {

const QString kRespuestaNoValida = QStringLiteral("La respuesta del padrón no es válida.");
const QString kSinDatos = QStringLiteral("La respuesta del padrón no trae los datos de la persona.");
const QString kRechazoSinMensaje = QStringLiteral("El padrón no devolvió datos para el número informado.");

// Returns false on empty text; only the ASCII digits 0 to 9 count.
bool SoloDigitos(const QString& t) {
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Weights of the CUIT check digit; the check digit itself weighs 1.
constexpr std::array<int, 11> kPesosCuit = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2, 1};

// Non-digits are skipped without using up a weight, so separators do not shift the weights; digits
// past the eleventh add nothing. For example, "1-2-3" gives 1*5 + 2*4 + 3*3 = 22.
int SumaPonderada(const QString& t) {
  int suma = 0;
  int i = 0;
  for (QChar c : t) {
    if (c < u'0' || c > u'9') continue;
    if (i < static_cast<int>(kPesosCuit.size())) suma += (c.unicode() - u'0') * kPesosCuit[i];
    ++i;
  }
  return suma;
}

// A member as the system reads it: texts as they are, numbers in their
// plain form, a missing member or null as the empty text.
QString Texto(const Variante& v) {
  // An object or a list comes back as its JSON text.
  if (v.tipo() == Variante::Tipo::Diccionario || v.tipo() == Variante::Tipo::Coleccion) return ConvertirAJSON(v);
  return v.ATexto();
}

// An empty list or object, null or a blank text say nothing.
bool TieneContenido(const Variante& v) {
  switch (v.tipo()) {
    case Variante::Tipo::Empty:
    case Variante::Tipo::Null:
      return false;
    case Variante::Tipo::Coleccion:
      return !v.ComoColeccion()->empty();
    case Variante::Tipo::Diccionario:
      return v.ComoDiccionario()->Cantidad() > 0;
    default:
      return !Texto(v).trimmed().isEmpty();
  }
}

// The reply's object, or nothing when the text is not a JSON object.
std::shared_ptr<Diccionario> LeerRespuesta(const QString& cuerpo) {
  const Variante v = ParsearJSON(cuerpo);
  // gErrorJSON is read right after ParsearJSON, so it must reflect this parse; a parsed value that
  // is not an object gives null through ComoDiccionario.
  if (!gErrorJSON.isEmpty()) return nullptr;
  return v.ComoDiccionario();
}

// The registry's own message of a refusal, when it sent one.
QString MensajeDelPadron(const Diccionario& respuesta) {
  const auto error = respuesta.Item(QStringLiteral("error")).ComoDiccionario();
  if (!error) return {};
  return ValorDeServicio(Texto(error->Item(QStringLiteral("mensaje"))), -1).trimmed();
}

bool EsVerdadero(const Variante& v) { return v.tipo() == Variante::Tipo::Booleano && v.ABooleano(); }

// The VAT condition from the tax codes: any of 20 to 24 (the simplified
// regime) settles it; otherwise exempt (32, 34) or not registered (33), the
// last one found winning, or registered.
void CondicionPorImpuestos(const Variante& impuestos, QString& condIva) {
  // Empty or null impuestos leave condIva untouched, so the person's other data can fill it later.
  // Any content first overwrites it with "1". For example, [30,32,33] gives "1", then "4", then
  // "2", so the result is "2".
  if (!TieneContenido(impuestos)) return;
  condIva = QStringLiteral("1");
  QString t = ConvertirAJSON(impuestos);
  t = gUtil().QuitarCaracteres(t, QStringLiteral("["), QStringLiteral("]"));
  for (const QString& item : t.split(u',')) {
    const QString codigo = item.toLower();
    if (codigo == u"20" || codigo == u"21" || codigo == u"22" || codigo == u"23" || codigo == u"24") {
      condIva = QStringLiteral("5");
      break;
    }
    if (codigo == u"32" || codigo == u"34")
      condIva = QStringLiteral("4");
    else if (codigo == u"33")
      condIva = QStringLiteral("2");
  }
}

struct Provincia {
  const char16_t* padron;
  const char16_t* local;
};
// Pairs each registry province code with the local one. CodProvincia keeps the last matching pair.
constexpr std::array<Provincia, 24> kProvincias = {{
    {u"0", u"0"},   {u"1", u"1"},   {u"2", u"3"},   {u"3", u"4"},   {u"4", u"5"},   {u"5", u"2"},
    {u"6", u"9"},   {u"7", u"12"},  {u"8", u"11"},  {u"9", u"15"},  {u"10", u"17"}, {u"11", u"18"},
    {u"12", u"21"}, {u"13", u"19"}, {u"14", u"22"}, {u"16", u"6"},  {u"17", u"7"},  {u"18", u"8"},
    {u"19", u"13"}, {u"20", u"14"}, {u"21", u"10"}, {u"22", u"16"}, {u"23", u"20"}, {u"24", u"23"},
}};

// The code is compared after LTRIM of the stored CODIGO. The recordset is closed whenever it
// opened, found or not.
bool ExisteProvincia(const QString& codigo) {
  Recordset rs;
  const bool abierto =
      gConexion().AbrirRecordset(QStringLiteral("SELECT * FROM TA_ESTADOS WHERE LTRIM(CODIGO)=") + LiteralSQL(codigo),
                                 rs, nullptr, 0, 1);
  const bool hay = abierto && rs.Abierto() && !rs.Eof();
  if (rs.Abierto()) gConexion().CerrarRecordset(rs);
  return hay;
}

}  // namespace

QString ResultadoPadron::Valor(const QString& campo) const {
  for (const auto& [nombre, valor] : Campos)
    if (nombre.compare(campo, Qt::CaseInsensitive) == 0) return valor;
  return {};
}

// An empty base address falls back to the default, and a time of zero or less becomes 1 ms, so the
// request always gets a positive time limit.
AjustesPadron LeerAjustesPadron() {
  AjustesPadron a;
  a.direccionBase = gAjustes().padronDireccion.trimmed();
  if (a.direccionBase.isEmpty()) a.direccionBase = kDireccionPadronPorDefecto;
  a.tiempoMs = MilisegundosDeAjuste(gAjustes().padronTiempo, kTiempoPadronPorDefectoMs);
  if (a.tiempoMs <= 0) a.tiempoMs = 1;
  a.limiteBytes = LimiteRespuestaWeb();
  return a;
}

// True for exactly eleven digits whose weighted sum is a multiple of 11.
bool EsCuitValido(const QString& digitos) {
  return digitos.size() == 11 && SoloDigitos(digitos) && SumaPonderada(digitos) % 11 == 0;
}

// A one-character local code that is not found is tried once more with a leading zero. For
// example, if "2" is missing, "02" is tried; if that is missing too, the result is empty. Longer
// codes are tried only once.
QString CodProvincia(const QString& prov) {
  const QString buscado = prov.trimmed();
  QString codigo;
  for (const auto& p : kProvincias)
    if (buscado.compare(QString::fromUtf16(p.padron), Qt::CaseInsensitive) == 0) codigo = QString::fromUtf16(p.local);
  if (codigo.isEmpty()) return {};
  for (;;) {
    if (ExisteProvincia(codigo)) return codigo;
    if (codigo.size() != 1) return {};
    codigo.prepend(u'0');
  }
}

ConsultaPadron::ConsultaPadron() : ConsultaPadron(LeerAjustesPadron()) {}

// ValidaCuit starts as ValidaCUIT and can be replaced or cleared. Trailing slashes are cut so the
// base ends without '/' before a route is appended.
ConsultaPadron::ConsultaPadron(AjustesPadron ajustes) : ValidaCuit(&ValidaCUIT), ajustes_(std::move(ajustes)) {
  while (ajustes_.direccionBase.endsWith(u'/')) ajustes_.direccionBase.chop(1);
}

DatosPadron ConsultaPadron::ConsultarCuitAfip(const QString& cuit, bool porDni, const QString& condIva) const {
  DatosPadron entrada;
  entrada.Cuit = cuit;
  entrada.PorDni = porDni;
  entrada.CondIva = condIva;
  auto fallo = [&entrada](const QString& mensaje) {
    DatosPadron d = entrada;
    d.HayError = true;
    d.Mensaje = mensaje;
    return d;
  };

  DatosPadron d = entrada;
  // At most two rounds: a DNI that belongs to a CUIT goes on once by CUIT.
  for (;;) {
    const QString numero = d.Cuit.trimmed();
    if (numero.isEmpty()) return fallo(kPadronSinCuit);
    // Only a well-formed number reaches the address.
    if (d.PorDni) {
      // A DNI must be all digits, 7 or 8 of them; a CUIT must pass EsCuitValido.
      if (!SoloDigitos(numero) || numero.size() < 7 || numero.size() > 8)
        return fallo(QStringLiteral("El DNI informado no es válido: debe tener 7 u 8 dígitos."));
    } else if (!EsCuitValido(numero)) {
      return fallo(kProcesoCuitNoValido);
    }

    const QString direccion = ajustes_.direccionBase + (d.PorDni ? kRutaPadronDni : kRutaPadronCuit) +
                              QString::fromLatin1(QUrl::toPercentEncoding(numero));
    const RespuestaHttp http = HttpGet(direccion, ajustes_.tiempoMs, QString(), ajustes_.limiteBytes);
    // The transport detail is logged whenever there is one, even if the reply then turns out
    // complete.
    if (!http.detalle.isEmpty()) AnotarEnLogErrores(QStringLiteral("ConsultarCuitAfip"), http.detalle);
    // No connection and a timeout share one message; any other incomplete reply shows the HTTP
    // layer's own message.
    if (!http.Completa()) {
      if (http.fallo == FalloHttp::SinConexion || http.fallo == FalloHttp::TiempoAgotado)
        return fallo(kPadronSinConexion);
      return fallo(http.mensaje);
    }

    const auto respuesta = LeerRespuesta(http.cuerpo);
    // On an unsuccessful status, the registry's own error message is preferred. Otherwise the
    // status number is shown, as in "(HTTP 404)".
    if (!http.Exitosa()) {
      const QString propio = respuesta ? MensajeDelPadron(*respuesta) : QString();
      if (!propio.isEmpty()) return fallo(propio);
      return fallo(QStringLiteral("El padrón respondió con un error (HTTP %1).").arg(http.estado));
    }
    if (!respuesta) return fallo(kRespuestaNoValida);
    if (!EsVerdadero(respuesta->Item(QStringLiteral("success")))) {
      const QString propio = MensajeDelPadron(*respuesta);
      return fallo(propio.isEmpty() ? kRechazoSinMensaje : propio);
    }

    Variante data = respuesta->Item(QStringLiteral("data"));
    if (d.PorDni) {
      // A DNI query may return a list; its first element is used, and an empty list gives no
      // person.
      if (const auto lista = data.ComoColeccion()) data = lista->empty() ? Variante() : lista->front();
    }
    const auto persona = data.ComoDiccionario();
    if (!persona) return fallo(kSinDatos);

    const QString idPersona = Texto(persona->Item(QStringLiteral("idPersona"))).trimmed();
    const QString tipoClave = Texto(persona->Item(QStringLiteral("tipoClave"))).trimmed();
    // When a person found by DNI is keyed by a CUIT that differs from the number asked, the loop
    // runs again with that CUIT. PorDni is then false, so the second round cannot reach this
    // branch.
    if (d.PorDni && idPersona.compare(numero, Qt::CaseInsensitive) != 0 &&
        tipoClave.compare(QStringLiteral("CUIT"), Qt::CaseInsensitive) == 0) {
      if (!EsCuitValido(idPersona))
        return fallo(QStringLiteral("El padrón devolvió una CUIT no válida (\"%1\") para el documento informado.")
                         .arg(ValorDeServicio(idPersona, 40)));
      d.PorDni = false;
      d.Cuit = idPersona;
      continue;
    }

    // The tax codes decide first. Only when they leave CondIva empty do the monotributo categories
    // ("5") or a CUIT key ("1") set it.
    CondicionPorImpuestos(persona->Item(QStringLiteral("impuestos")), d.CondIva);
    d.Nombre = ValorDeServicio(Texto(persona->Item(QStringLiteral("nombre"))), kAnchoNombre);
    d.TipoDocumento = ValorDeServicio(Texto(persona->Item(QStringLiteral("tipoDocumento"))), -1);
    d.NumeroDocumento = ValorDeServicio(Texto(persona->Item(QStringLiteral("numeroDocumento"))), -1);
    if (d.CondIva.isEmpty()) {
      if (TieneContenido(persona->Item(QStringLiteral("categoriasMonotributo"))))
        d.CondIva = QStringLiteral("5");
      else if (tipoClave.contains(QStringLiteral("CUIT"), Qt::CaseInsensitive))
        d.CondIva = QStringLiteral("1");
    }
    if (const auto domicilio = persona->Item(QStringLiteral("domicilioFiscal")).ComoDiccionario()) {
      d.Direccion = ValorDeServicio(Texto(domicilio->Item(QStringLiteral("direccion"))), kAnchoDomicilio);
      d.Localidad = ValorDeServicio(Texto(domicilio->Item(QStringLiteral("localidad"))), kAnchoLocalidad);
      // Cut to its column once trimmed, below.
      d.CodPostal = ValorDeServicio(Texto(domicilio->Item(QStringLiteral("codPostal"))), -1);
      d.IdProvincia = ValorDeServicio(Texto(domicilio->Item(QStringLiteral("idProvincia"))), -1);
    }
    return d;
  }
}

// proceso receives progress texts: kProcesoProcesando at the start, then either kProcesoLibre or
// the error message. aplicar is called only on success.
ResultadoPadron ConsultaPadron::Consultar(const QString& documento, const Proceso& proceso,
                                          const Aplicar& aplicar) const {
  auto leyenda = [&proceso](const QString& texto) {
    if (proceso) proceso(texto);
  };
  ResultadoPadron r;
  auto fallo = [&](const QString& mensaje) {
    r.HayError = true;
    r.Mensaje = mensaje;
    r.Campos.clear();
    leyenda(mensaje);
    return r;
  };

  leyenda(kProcesoProcesando);
  try {
    QString doc = documento;
    // After removing dots, 8 characters mean a DNI and any other length means a CUIT. For example,
    // "12.345.678" is a DNI and "20-12345678-6" is a CUIT.
    const QString tipo = gUtil().QuitarCaracteres(doc, QStringLiteral(".")).size() == 8 ? kTipoDocumentoDni
                                                                                          : kTipoDocumentoCuit;
    // The validator sees the text with its separators still in it; a null ValidaCuit skips this
    // check.
    if (ValidaCuit && !ValidaCuit(doc, tipo)) return fallo(kProcesoCuitNoValido);
    doc = gUtil().QuitarCaracteres(doc, QStringLiteral("-"), QStringLiteral("/"), QStringLiteral("."));
    doc = gUtil().QuitarCaracteres(doc, QStringLiteral(" "));

    const DatosPadron d = ConsultarCuitAfip(doc, tipo == kTipoDocumentoDni, QString());
    if (d.HayError) return fallo(d.Mensaje);

    // Valor finds these names in any case. An empty CondIva falls back to kCondIvaPorDefecto, and
    // the postal code is trimmed before it is cut to kAnchoCPostal.
    r.Campos = {
        {QStringLiteral("nombre"), d.Nombre},
        {QStringLiteral("LOCALIDAD"), d.Localidad},
        {QStringLiteral("idprovincia"), CodProvincia(d.IdProvincia)},
        {QStringLiteral("Domicilio"), d.Direccion},
        {QStringLiteral("idCondIva"), d.CondIva.isEmpty() ? kCondIvaPorDefecto : d.CondIva},
        {QStringLiteral("CPOSTAL"), ValorDeServicio(d.CodPostal.trimmed(), kAnchoCPostal)},
        {QStringLiteral("TipoDocumento"), tipo},
    };
  } catch (...) {
    // Any exception in the lookup becomes an error result carrying its description.
    const Error e = ComoError(std::current_exception());
    return fallo(QStringLiteral("No se pudo completar la consulta al padrón: %1").arg(e.Descripcion()));
  }
  if (aplicar) aplicar(r);
  leyenda(kProcesoLibre);
  return r;
}

}  // namespace tamblor
