#include "platform/Http.h"

#include <QByteArray>
#include <QStringList>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tamblor {

namespace {

constexpr long kTiempoPorDefectoMs = 30000;

void IniciarCurl() {
  static std::once_flag una;
  std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The body read so far, never past its limit.
struct Cuerpo {
  QByteArray datos;
  qint64 limite = kLimiteRespuestaPorDefecto;
  bool excedido = false;
};

size_t Acumular(char* datos, size_t tamano, size_t cantidad, void* destino) {
  auto* c = static_cast<Cuerpo*>(destino);
  const size_t n = tamano * cantidad;
  if (static_cast<qint64>(c->datos.size()) + static_cast<qint64>(n) > c->limite) {
    // Returning less than was given stops the transfer.
    c->excedido = true;
    c->datos.clear();
    return 0;
  }
  c->datos.append(datos, static_cast<qsizetype>(n));
  return n;
}

struct LiberarUrl {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct LiberarCurl {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

QString Parte(CURLU* u, CURLUPart parte) {
  char* texto = nullptr;
  if (curl_url_get(u, parte, &texto, 0) != CURLUE_OK || !texto) return {};
  const QString resultado = QString::fromUtf8(texto);
  curl_free(texto);
  return resultado;
}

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
    case CURLE_USE_SSL_FAILED:
      return FalloHttp::Seguridad;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return FalloHttp::DireccionNoValida;
    default:
      return FalloHttp::Otro;
  }
}

RespuestaHttp Fallo(FalloHttp fallo, const QString& mensaje) {
  RespuestaHttp r;
  r.fallo = fallo;
  r.mensaje = mensaje;
  return r;
}

}  // namespace

bool EsHostLocal(const QString& host) {
  QString h = host.trimmed().toLower();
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
  IniciarCurl();

  // The address is parsed once, by curl itself, so what is checked here is
  // what it connects to.
  std::unique_ptr<CURLU, LiberarUrl> url(curl_url());
  if (!url) return Fallo(FalloHttp::Otro, QStringLiteral("No hay memoria para preparar la consulta."));
  const QByteArray texto = direccion.trimmed().toUtf8();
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
  cuerpo.limite = limiteBytes > 0 ? limiteBytes : kLimiteRespuestaPorDefecto;
  char detalle[CURL_ERROR_SIZE] = {};
  const long tiempo = tiempoMs > 0 ? tiempoMs : kTiempoPorDefectoMs;
  QString ca = archivoCA;
  if (ca.isEmpty()) ca = qEnvironmentVariable(kVariableCAHttp);
  const QByteArray caArchivo = ca.toLocal8Bit();

  curl_easy_setopt(c, CURLOPT_CURLU, url.get());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, tiempo);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, tiempo);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.isEmpty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, caArchivo.constData());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  // This machine is never reached through a proxy.
  if (local) curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Acumular);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &cuerpo);
  // A declared length past the limit stops the request before the body.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cuerpo.limite));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalle);

  const CURLcode resultado = curl_easy_perform(c);
  if (cuerpo.excedido || resultado == CURLE_FILESIZE_EXCEEDED)
    return Fallo(FalloHttp::RespuestaExcesiva,
                 QStringLiteral("La respuesta de %1 supera el tamaño máximo admitido (%2 KB); no se leyó.")
                     .arg(host)
                     .arg((cuerpo.limite + 1023) / 1024));
  RespuestaHttp r;
  r.fallo = Clasificar(resultado);
  if (r.fallo != FalloHttp::Ninguno) {
    const QString causa = detalle[0] ? QString::fromUtf8(detalle) : QString::fromUtf8(curl_easy_strerror(resultado));
    switch (r.fallo) {
      case FalloHttp::TiempoAgotado:
        r.mensaje = QStringLiteral("Se agotó el tiempo de espera de la respuesta de %1.").arg(host);
        break;
      case FalloHttp::SinConexion:
        r.mensaje = QStringLiteral("No se pudo conectar con %1 (%2).").arg(host, causa);
        break;
      case FalloHttp::Seguridad:
        r.mensaje = QStringLiteral("No se pudo establecer una conexión segura con %1 (%2).").arg(host, causa);
        break;
      case FalloHttp::DireccionNoValida:
        r.mensaje = QStringLiteral("La dirección \"%1\" no es válida (%2).").arg(direccion.trimmed(), causa);
        break;
      default:
        r.mensaje = QStringLiteral("Falló la comunicación con %1 (%2).").arg(host, causa);
        break;
    }
    return r;
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.estado);
  r.cuerpo = QString::fromUtf8(cuerpo.datos);
  return r;
}

}  // namespace tamblor
