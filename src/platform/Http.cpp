/*
 * Performs a blocking GET through libcurl. curl's URL API parses the address, and the code checks
 * its scheme and host. It then sets up an easy handle with certificate checks, time-outs and a
 * size cap, plus callbacks that fill a shared Cuerpo. The result is mapped to a FalloHttp and a
 * Spanish message, and curl's own text is kept apart in detalle. A completed reply has its body
 * decoded by its declared charset. EsHostLocal decides both whether plain http is allowed and
 * whether the proxy is bypassed.
 */
#include "platform/Http.h"

#include "platform/Codificacion.h"
#include "platform/CursorEspera.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tamblor {

namespace {

// Used when the caller passes zero or a negative time; it bounds both the connection phase and the
// whole transfer.
constexpr long kTiempoPorDefectoMs = 30000;
// The library itself refuses more than 300 KB of headers, or one line over
// 100 KB, in words of its own (a receive error, "out of memory"). Headers
// are stopped here first, short of that, so that the user reads why.
constexpr qint64 kMaximoCabeceras = 192 * 1024;

void IniciarCurl() {
  static std::once_flag una;
  // curl_global_init must run once before any handle is made and is not thread-safe, so call_once
  // keeps concurrent or later callers from repeating it.
  std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The reply read so far, headers included, never past its limit.
struct Cuerpo {
  QByteArray datos;
  qint64 cabeceras = 0;  // bytes of header lines
  bool cabeceraCompleta = false;  // the blank line after the headers came
  qint64 limite = kLimiteRespuestaPorDefecto;
  bool excedido = false;

  // Counts n more bytes; false (and nothing kept) past the limit.
  bool Cabe(size_t n) {
    // Headers and body share one budget: with the 1 MB limit and 400 header bytes, the body may
    // take 1048176 bytes.
    if (cabeceras + static_cast<qint64>(datos.size()) + static_cast<qint64>(n) <= limite) return true;
    excedido = true;
    datos.clear();
    return false;
  }
};

// Returning less than was given stops the transfer.
size_t Acumular(char* datos, size_t tamano, size_t cantidad, void* destino) {
  auto* c = static_cast<Cuerpo*>(destino);
  const size_t n = tamano * cantidad;
  // Returning 0 makes curl abort with a write error; HttpGet checks excedido before the result
  // code, so the user is told the reply was too large rather than that communication failed.
  if (!c->Cabe(n)) return 0;
  c->datos.append(datos, static_cast<qsizetype>(n));
  return n;
}

size_t Cabecera(char* datos, size_t tamano, size_t cantidad, void* destino) {
  auto* c = static_cast<Cuerpo*>(destino);
  const size_t n = tamano * cantidad;
  // This cap counts header bytes alone; the combined budget is still applied by Cabe just below.
  if (c->cabeceras + static_cast<qint64>(n) > kMaximoCabeceras) {
    c->excedido = true;
    return 0;
  }
  if (!c->Cabe(n)) return 0;
  c->cabeceras += static_cast<qint64>(n);
  // curl hands over one header line per call, so the flag is true only while the last line seen is
  // the blank line (CRLF or a bare LF).
  c->cabeceraCompleta = (n == 2 && datos[0] == '\r') || (n == 1 && datos[0] == '\n');
  return n;
}

// These deleters let unique_ptr free the URL handle and the easy handle on every early return.
struct LiberarUrl {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct LiberarCurl {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

QString Parte(CURLU* u, CURLUPart parte) {
  char* texto = nullptr;
  // curl_url_get allocates the text, which must go back through curl_free, hence the copy into a
  // QString first.
  if (curl_url_get(u, parte, &texto, 0) != CURLUE_OK || !texto) return {};
  const QString resultado = QString::fromUtf8(texto);
  curl_free(texto);
  return resultado;
}

// Groups curl result codes into the caller's categories; any code not listed falls to Otro.
FalloHttp Clasificar(CURLcode c) {
  switch (c) {
    case CURLE_OK:
      return FalloHttp::Ninguno;
    case CURLE_OPERATION_TIMEDOUT:
      return FalloHttp::TiempoAgotado;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return FalloHttp::SinConexion;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return FalloHttp::Seguridad;
    // The scheme was checked before: here "unsupported protocol" is a
    // reply in an older HTTP (0.9) than the library takes.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2_STREAM:
      return FalloHttp::RespuestaNoValida;
    case CURLE_URL_MALFORMAT:
      return FalloHttp::DireccionNoValida;
    default:
      return FalloHttp::Otro;
  }
}

// What the user reads, for each cause; never the library's English.
QString MensajeFallo(CURLcode c, const QString& host, const QString& direccion) {
  switch (c) {
    case CURLE_OPERATION_TIMEDOUT:
      return QStringLiteral("Se agotó el tiempo de espera de la respuesta de %1.").arg(host);
    case CURLE_COULDNT_RESOLVE_PROXY:
      return QStringLiteral("No se encontró el servidor intermedio (proxy) configurado para llegar a %1. "
                            "Verifique su conexión a internet.")
          .arg(host);
    case CURLE_COULDNT_RESOLVE_HOST:
      return QStringLiteral("No se encontró el servidor %1. Verifique su conexión a internet.").arg(host);
    case CURLE_COULDNT_CONNECT:
      return QStringLiteral("No se pudo conectar con %1. Verifique su conexión a internet.").arg(host);
    case CURLE_GOT_NOTHING:
      return QStringLiteral("%1 cerró la conexión sin responder.").arg(host);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return QStringLiteral("Se cortó la comunicación con %1. Verifique su conexión a internet.").arg(host);
    case CURLE_PARTIAL_FILE:
      return QStringLiteral("La respuesta de %1 llegó incompleta: se cortó la comunicación.").arg(host);
    case CURLE_URL_MALFORMAT:
      return QStringLiteral("La dirección \"%1\" no es válida.").arg(direccion);
    default:
      break;
  }
  // Codes without a message of their own use their category's text: a certificate-file error gets
  // the secure-connection message, and an unlisted code is shown by its numeric value.
  switch (Clasificar(c)) {
    case FalloHttp::Seguridad:
      return QStringLiteral("No se pudo establecer una conexión segura con %1: su certificado o el cifrado "
                            "no son válidos.")
          .arg(host);
    case FalloHttp::RespuestaNoValida:
      return QStringLiteral("La respuesta de %1 no es válida: no sigue el protocolo HTTP.").arg(host);
    default:
      return QStringLiteral("No se pudo completar la consulta a %1 (error de comunicación %2).")
          .arg(host, QString::number(static_cast<int>(c)));
  }
}

// The library's own words, for the error log.
QString Causa(CURLcode c, const char* detalle) {
  return QStringLiteral("curl ") + QString::number(static_cast<int>(c)) + QStringLiteral(": ") +
         QString::fromUtf8(detalle[0] ? detalle : curl_easy_strerror(c));
}

RespuestaHttp Fallo(FalloHttp fallo, const QString& mensaje) {
  RespuestaHttp r;
  r.fallo = fallo;
  r.mensaje = mensaje;
  return r;
}

}  // namespace

bool DecodificarRespuesta(const QByteArray& cuerpo, const QString& tipoContenido, QString& texto) {
  // Matches a charset parameter at the start or after a semicolon, quoted or not; the
  // backreference requires a closing quote only when an opening one was given, e.g. text/html;
  // charset="ISO-8859-1" gives ISO-8859-1.
  static const QRegularExpression juego(QStringLiteral(R"((?:^|;)\s*charset\s*=\s*("?)([^";\s]*)\1)"),
                                        QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = juego.match(tipoContenido);
  if (m.hasMatch()) {
    QStringDecoder d(m.captured(2).toLatin1().constData());
    // An unknown charset name leaves the decoder invalid, so the reply is rejected instead of
    // guessed.
    if (!d.isValid()) return false;
    texto = d.decode(cuerpo);
    return !d.hasError();
  }
  QStringDecoder utf8(QStringConverter::Utf8);
  texto = utf8.decode(cuerpo);
  // With no declared charset, invalid UTF-8 falls back to the single-byte code page, and this path
  // returns true either way.
  if (utf8.hasError()) texto = DecodificarAnsi(cuerpo);
  return true;
}

QString ValorDeServicio(const QString& valor, int ancho) {
  QString r;
  r.reserve(valor.size());
  for (QChar c : valor) {
    const char16_t u = c.unicode();
    // Whitespace controls become a blank so that words do not run together; the other C0 controls
    // and the range 0x7F to 0x9F (DEL and C1) are dropped.
    if (u == u'\t' || u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f')
      r.append(u' ');
    else if (u >= 0x20 && (u < 0x7F || u > 0x9F))
      r.append(c);
  }
  if (ancho >= 0 && r.size() > ancho) {
    // Never half of a pair.
    qsizetype corte = ancho;
    // The width counts UTF-16 units: with width 5 and a high surrogate at index 4, the cut moves
    // to 4, leaving 4 units and no split pair.
    if (corte > 0 && r.at(corte - 1).isHighSurrogate()) --corte;
    r.truncate(corte);
  }
  return r;
}

bool EsHostLocal(const QString& host) {
  QString h = host.trimmed().toLower();
  // Brackets are stripped so that an IPv6 host written as in a URL, [::1], compares equal to ::1.
  if (h.startsWith(u'[') && h.endsWith(u']')) h = h.mid(1, h.size() - 2);
  if (h == QStringLiteral("localhost") || h == QStringLiteral("::1")) return true;
  const QStringList partes = h.split(u'.');
  if (partes.size() != 4) return false;
  for (const QString& p : partes) {
    if (p.isEmpty() || p.size() > 3) return false;
    for (QChar c : p)
      if (c < u'0' || c > u'9') return false;
    if (p.toInt() > 255) return false;
  }
  return partes[0].toInt() == 127;
}

RespuestaHttp HttpGet(const QString& direccion, long tiempoMs, const QString& archivoCA, qint64 limiteBytes) {
  // Global initialisation has to come before the curl_url and curl_easy_init calls below.
  IniciarCurl();
  // The user-interface thread waits for the reply.
  const CursorEspera cursor;
  // The address is parsed once, by curl itself, so what is checked here is
  // what it connects to.
  std::unique_ptr<CURLU, LiberarUrl> url(curl_url());
  if (!url) return Fallo(FalloHttp::Otro, QStringLiteral("No hay memoria para preparar la consulta."));
  const QByteArray texto = direccion.trimmed().toUtf8();
  // A parse failure is reported with the trimmed address before any connection is prepared.
  if (curl_url_set(url.get(), CURLUPART_URL, texto.constData(), 0) != CURLUE_OK)
    return Fallo(FalloHttp::DireccionNoValida,
                 QStringLiteral("La dirección \"%1\" no es válida.").arg(direccion.trimmed()));
  const QString esquema = Parte(url.get(), CURLUPART_SCHEME).toLower();
  const QString host = Parte(url.get(), CURLUPART_HOST);
  const bool local = EsHostLocal(host);
  if (esquema != QStringLiteral("https") && !(esquema == QStringLiteral("http") && local))
    return Fallo(FalloHttp::DireccionNoValida,
                 QStringLiteral("La dirección \"%1\" no es segura: solo se admiten direcciones https:// "
                                "(http:// únicamente hacia este equipo).")
                     .arg(direccion.trimmed()));

  std::unique_ptr<CURL, LiberarCurl> curl(curl_easy_init());
  if (!curl) return Fallo(FalloHttp::Otro, QStringLiteral("No hay memoria para preparar la consulta."));
  CURL* c = curl.get();

  Cuerpo cuerpo;
  // A non-positive limit falls back to the 1 MB default, so a zero never blocks every reply.
  cuerpo.limite = limiteBytes > 0 ? limiteBytes : kLimiteRespuestaPorDefecto;
  char detalle[CURL_ERROR_SIZE] = {};
  const long tiempo = tiempoMs > 0 ? tiempoMs : kTiempoPorDefectoMs;
  QString ca = archivoCA;
  // An explicit file wins over the environment variable; with neither, curl keeps its default
  // trusted certificates.
  if (ca.isEmpty()) ca = qEnvironmentVariable(kVariableCAHttp);
  const QByteArray caArchivo = ca.toLocal8Bit();

  curl_easy_setopt(c, CURLOPT_CURLU, url.get());
  // The protocol list repeats the scheme check inside the library; with FOLLOWLOCATION off, a 3xx
  // comes back as the reply itself instead of being followed.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  // NOSIGNAL stops curl from using signals for its time-outs, which a multithreaded program
  // requires.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, tiempo);
  // The same value bounds the connection phase and the whole transfer, so connecting can never
  // outlast the total.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, tiempo);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.isEmpty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, caArchivo.constData());
    // Clearing CAPATH leaves the given file as the only source of trusted certificates.
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  // This machine is never reached through a proxy.
  if (local) curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Acumular);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &cuerpo);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Cabecera);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &cuerpo);
  // A declared length past the limit stops the request before the body.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cuerpo.limite));
  // curl writes into this buffer during curl_easy_perform, so it has to stay alive until then; it
  // lives on this stack frame.
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalle);

  const CURLcode resultado = curl_easy_perform(c);
  // A header line longer than the library holds fails as "out of memory"
  // before any limit of ours could see it.
  const bool cabeceraGigante = resultado == CURLE_OUT_OF_MEMORY && !cuerpo.cabeceraCompleta;
  // Size failures are checked before the code is classified; otherwise a callback abort or a
  // header overflow would read as a write error or a memory error.
  if (cuerpo.excedido || resultado == CURLE_FILESIZE_EXCEEDED || cabeceraGigante) {
    RespuestaHttp r = Fallo(FalloHttp::RespuestaExcesiva,
                            QStringLiteral("La respuesta de %1 supera el tamaño máximo admitido (%2 KB); no se leyó.")
                                .arg(host, QString::number((cuerpo.limite + 1023) / 1024)));
    // The library's cause is logged only when curl itself reported a failure code.
    if (resultado != CURLE_OK) r.detalle = Causa(resultado, detalle);
    return r;
  }
  RespuestaHttp r;
  r.fallo = Clasificar(resultado);
  if (r.fallo != FalloHttp::Ninguno) {
    r.mensaje = MensajeFallo(resultado, host, direccion.trimmed());
    r.detalle = Causa(resultado, detalle);
    return r;
  }
  // The status is read only after the exchange completed; a 404 or a 500 still returns with fallo
  // Ninguno, and Exitosa decides whether it counts.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.estado);
  char* tipo = nullptr;
  curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo);
  // The header's bytes are read as Latin-1; when the server sent no Content-Type the string is
  // empty, which leads to the UTF-8 path.
  const QString tipoContenido = tipo ? QString::fromLatin1(tipo) : QString();
  if (!DecodificarRespuesta(cuerpo.datos, tipoContenido, r.cuerpo)) {
    RespuestaHttp n = Fallo(FalloHttp::RespuestaNoValida,
                            QStringLiteral("La respuesta de %1 no es válida: su texto no está en un juego de "
                                           "caracteres conocido.")
                                .arg(host));
    n.estado = r.estado;
    // The server's header goes into detalle cleaned and cut to 200 characters.
    n.detalle = QStringLiteral("Content-Type: ") + ValorDeServicio(tipoContenido, 200);
    return n;
  }
  return r;
}

}  // namespace tamblor
