// A synchronous HTTP(S) GET for the program's web services, with
// certificate checks on and a finite time-out.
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
  RespuestaExcesiva,  // the body went past the limit; what came is dropped
};

// The largest reply body read by default: 1 MB.
inline constexpr qint64 kLimiteRespuestaPorDefecto = 1024 * 1024;

struct RespuestaHttp {
  FalloHttp fallo = FalloHttp::Ninguno;
  QString mensaje;  // what failed, in Spanish; empty when the exchange completed
  long estado = 0;  // the HTTP status; 0 when no reply came
  QString cuerpo;   // the reply's body read as UTF-8

  // The exchange completed; the status may still be an error.
  bool Completa() const { return fallo == FalloHttp::Ninguno; }
  bool Exitosa() const { return Completa() && estado >= 200 && estado < 300; }
};

// Environment variable naming a PEM file of trusted certificates, used in
// place of the system's ones when set (tests against a local server).
inline constexpr const char* kVariableCAHttp = "TAMBLOR_CA_HTTP";

// GET the address and wait at most `tiempoMs` for the whole exchange.
// Only https:// is taken, and http:// when the host is this machine
// (localhost, 127.0.0.0/8, ::1). Redirects are not followed. `archivoCA`,
// when not empty, replaces the trusted certificates (and the environment
// variable). A body longer than `limiteBytes` (a positive number; else the
// default) is not read on: the request fails. Never raises.
RespuestaHttp HttpGet(const QString& direccion, long tiempoMs, const QString& archivoCA = {},
                      qint64 limiteBytes = kLimiteRespuestaPorDefecto);

// True for "localhost", a dotted IPv4 address in 127.0.0.0/8 and "::1"
// (brackets allowed).
bool EsHostLocal(const QString& host);

}  // namespace tamblor
