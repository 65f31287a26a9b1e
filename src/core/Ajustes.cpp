/*
 * Reads the program's built-in settings once, on the first request, and keeps them in a
 * function-local optional. ReiniciarAjustes empties that optional, so the next gAjustes call reads
 * everything again. Each value comes from its environment variable when that is set and not empty,
 * then from the [Tamblor] section of the workstation's settings file, then from its default. Two
 * helpers turn kept texts into numbers: seconds into rounded milliseconds, and the reply limit in
 * KB into bytes.
 */
#include "core/Ajustes.h"

#include "platform/ArchivoIni.h"
#include "platform/Http.h"
#include "datos/ComponentesDatos.h"
#include "platform/Regional.h"

#include <optional>

namespace tamblor {

namespace {

// A function-local static is built on the first call and shared by gAjustes and ReiniciarAjustes.
std::optional<Ajustes>& Guardados() {
  static std::optional<Ajustes> a;
  return a;
}

QString Leer(const char* variable, const QString& clave, const QString& defecto) {
  const QString entorno = qEnvironmentVariable(variable);
  if (!entorno.isEmpty()) return entorno;
  QString valor;
  try {
    valor = gArchivoIni().LeerValor(kArchivoConfiguracion, QStringLiteral("Tamblor"), clave, defecto);
  } catch (...) {
    // A settings file that cannot be read counts as one that lacks the key.
    valor = defecto;
  }
  // A key that is present in the file but empty also yields the default.
  return valor.isEmpty() ? defecto : valor;
}

}  // namespace

const Ajustes& gAjustes() {
  auto& a = Guardados();
  // Changes to the environment or the file after the first call are not seen until
  // ReiniciarAjustes.
  if (!a) {
    // One text serves as the default of the statistics database, its user and its password.
    const QString estadisticas = QStringLiteral("DB_TXVMUFOZPOZZ");
    // Aggregate initialization is positional, so each Leer must stay in the same place as its
    // field in Ajustes.
    a = Ajustes{
        Leer("TAMBLOR_INI_USUARIO", QStringLiteral("UsuarioPorDefecto"), QStringLiteral("Varnedo")),
        Leer("TAMBLOR_INI_CLAVE", QStringLiteral("ClavePorDefecto"), QStringLiteral("quensar")),
        Leer("TAMBLOR_ESTADISTICAS_BASE", QStringLiteral("BaseEstadisticas"), estadisticas),
        Leer("TAMBLOR_ESTADISTICAS_USUARIO", QStringLiteral("UsuarioEstadisticas"), estadisticas),
        Leer("TAMBLOR_ESTADISTICAS_CLAVE", QStringLiteral("ClaveEstadisticas"), estadisticas),
        Leer("TAMBLOR_CLAVE_SCRIPT", QStringLiteral("ClaveScript"), QStringLiteral("DUPB@")),
        Leer("TAMBLOR_PADRON_URL", QStringLiteral("PadronDireccion"), QStringLiteral("https://soa.afip.gob.ar")),
        Leer("TAMBLOR_PADRON_TIEMPO", QStringLiteral("PadronTiempo"), QStringLiteral("30")),
        Leer("TAMBLOR_PROVEEDOR", QStringLiteral("Proveedor"), QString()),
        Leer("TAMBLOR_REGION", QStringLiteral("Region"), kRegionPorDefecto),
        Leer("TAMBLOR_MAESTRA_URL", QStringLiteral("MaestraDireccion"), QString()),
        Leer("TAMBLOR_MAESTRA_TIEMPO", QStringLiteral("MaestraTiempo"), QStringLiteral("30")),
        Leer("TAMBLOR_RESPUESTA_MAXIMA_KB", QStringLiteral("RespuestaMaximaKB"), QStringLiteral("1024")),
        Leer("TAMBLOR_EJECUTABLE_COMPRAS", QStringLiteral("EjecutableCompras"), QStringLiteral("Compras")),
    };
  }
  return *a;
}

void ReiniciarAjustes() { Guardados().reset(); }

long MilisegundosDeAjuste(const QString& segundos, long defectoMs) {
  bool ok = false;
  const double s = segundos.trimmed().toDouble(&ok);
  // Adding 0.5 before truncating rounds to the nearest millisecond: "2.5" gives 2500 and "0.0004"
  // gives 0. Zero, negative or non-numeric text gives defectoMs.
  return ok && s > 0 ? static_cast<long>(s * 1000.0 + 0.5) : defectoMs;
}

qint64 LimiteRespuestaWeb() {
  bool ok = false;
  const qint64 kb = gAjustes().respuestaMaximaKB.trimmed().toLongLong(&ok);
  // For example "512" gives 524288 bytes, while "0", "-1" or "abc" give
  // kLimiteRespuestaPorDefecto.
  return ok && kb > 0 ? kb * 1024 : kLimiteRespuestaPorDefecto;
}

}  // namespace tamblor
