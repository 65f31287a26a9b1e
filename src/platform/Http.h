// A synchronous HTTP(S) GET for the program's web services, with
// certificate checks on and a finite time-out, and the cleaning of the
// values they bring.
#pragma once

#include <QString>

namespace tamblor {

enum class FalloHttp {
  Ninguno,
  DireccionNoValida,  // malformed, another scheme, or http:// to a host that is not this machine
  SinConexion,        // no route, refused, name not found, connection dropped
  TiempoAgotado,
  Seguridad,          // certificate or TLS handshake
  Otro,
  RespuestaExcesiva,  // the reply went past the limit; what came is dropped
  RespuestaNoValida,  // not HTTP as it should be, or text in an unknown character set
};

// The largest reply (headers and body) read by default: 1 MB.
inline constexpr qint64 kLimiteRespuestaPorDefecto = 1024 * 1024;

struct RespuestaHttp {
  FalloHttp fallo = FalloHttp::Ninguno;
  QString mensaje;  // what failed, in Spanish; empty when the exchange completed
  QString detalle;  // the library's own words on the failure (English): for the error log only
  long estado = 0;  // the HTTP status; 0 when no reply came
  QString cuerpo;   // the reply's body, decoded by the charset it declares

  // The exchange completed; the status may still be an error.
  bool Completa() const { return fallo == FalloHttp::Ninguno; }
  bool Exitosa() const { return Completa() && estado >= 200 && estado < 300; }
};

// Environment variable naming a PEM file of trusted certificates, used in
// place of the system's ones when set (tests against a local server).
inline constexpr const char* kVariableCAHttp = "TAMBLOR_CA_HTTP";

// GET the address and wait at most `tiempoMs` for the whole exchange, with
// the wait cursor on meanwhile. Only https:// is taken, and http:// when
// the host is this machine (localhost, 127.0.0.0/8, ::1). Redirects are
// not followed. `archivoCA`, when not empty, replaces the trusted
// certificates (and the environment variable). A reply whose headers and
// body together pass `limiteBytes` (a positive number; else the default)
// is not read on: the request fails. The body is decoded by the charset of
// its Content-Type (an unknown one makes the reply invalid); without one,
// as UTF-8 when it is valid UTF-8 and else in the single-byte code page.
// Never raises.
RespuestaHttp HttpGet(const QString& direccion, long tiempoMs, const QString& archivoCA = {},
                      qint64 limiteBytes = kLimiteRespuestaPorDefecto);

// The body decoded as above; false when the declared charset is unknown or
// the bytes are not text in it.
bool DecodificarRespuesta(const QByteArray& cuerpo, const QString& tipoContenido, QString& texto);

// A value a web service brought, fit for a field and a column: line breaks
// and tabs become blanks, every other control character goes, and the text
// is cut to `ancho` characters (a negative width cuts nothing).
QString ValorDeServicio(const QString& valor, int ancho);

// True for "localhost", a dotted IPv4 address in 127.0.0.0/8 and "::1"
// (brackets allowed).
bool EsHostLocal(const QString& host);

}  // namespace tamblor
