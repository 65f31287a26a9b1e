// Built-in logins and names that the program needs before it can read its
// configuration. Each has a default and can be set in one place:
//
//   environment variable         "Plenmor.INI", section [Tamblor]   default
//   TAMBLOR_INI_USUARIO          UsuarioPorDefecto                  "Varnedo"
//   TAMBLOR_INI_CLAVE            ClavePorDefecto                    "quensar"
//   TAMBLOR_ESTADISTICAS_BASE    BaseEstadisticas                   "DB_TXVMUFOZPOZZ"
//   TAMBLOR_ESTADISTICAS_USUARIO UsuarioEstadisticas                "DB_TXVMUFOZPOZZ"
//   TAMBLOR_ESTADISTICAS_CLAVE   ClaveEstadisticas                  "DB_TXVMUFOZPOZZ"
//   TAMBLOR_CLAVE_SCRIPT         ClaveScript                        "DUPB@"
//   TAMBLOR_PADRON_URL           PadronDireccion                    "https://soa.afip.gob.ar"
//   TAMBLOR_PADRON_TIEMPO        PadronTiempo (seconds)             "30"
//   TAMBLOR_PROVEEDOR            Proveedor                          "" (the embedded engine)
//   TAMBLOR_REGION               Region                             "es_AR"
//   TAMBLOR_MAESTRA_URL          MaestraDireccion                   "" (the article-code service is off)
//   TAMBLOR_MAESTRA_TIEMPO       MaestraTiempo (seconds)            "30"
//   TAMBLOR_RESPUESTA_MAXIMA_KB  RespuestaMaximaKB                  "1024"
//   TAMBLOR_EJECUTABLE_COMPRAS   EjecutableCompras                  "Compras"
//
// The environment wins over the file. The values are never logged or shown.
#pragma once

#include <QString>

namespace tamblor {

struct Ajustes {
  QString usuarioIniDefecto;    // database user when the settings file has none
  QString claveIniDefecto;      // its password
  QString baseEstadisticas;     // the statistics database
  QString usuarioEstadisticas;  // its login
  QString claveEstadisticas;    // and password
  QString claveScript;          // lets the script runner drop or empty tables
  QString padronDireccion;      // base address of the taxpayer registry
  QString padronTiempo;         // seconds to wait for the registry, decimals allowed
  QString proveedor;            // the main connection's provider: empty for the embedded engine
  QString region;               // the program's locale: dates, times, money, Qt's texts
  QString maestraDireccion;     // base address of the article-code service; empty: not configured
  QString maestraTiempo;        // seconds to wait for it, decimals allowed
  QString respuestaMaximaKB;    // largest web-service reply read, in KB
  QString ejecutableCompras;    // executable name of the suite's purchase-voucher program
};

// The settings file of the workstation, named without a folder.
inline const QString kArchivoConfiguracion = QStringLiteral("Plenmor.INI");

// Read on first use and kept.
const Ajustes& gAjustes();
// Forgets the values read, so that the next use reads them again (tests).
void ReiniciarAjustes();

// A time setting in seconds (decimals allowed) as milliseconds, rounded;
// `defectoMs` when it is not a positive number.
long MilisegundosDeAjuste(const QString& segundos, long defectoMs);
// The largest web-service reply read, in bytes, from its setting in KB; the
// platform's default when it is not a positive number.
qint64 LimiteRespuestaWeb();

}  // namespace tamblor
