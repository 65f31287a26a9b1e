// The national taxpayer registry: one person by DNI or CUIT, read into the
// values the guest editor fills. No widgets here; the editor shows the
// captions and writes the fields.
#pragma once

#include "platform/Http.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace tamblor {

// Where the registry is and how long to wait for it; the program's settings
// (gAjustes) give both. A time that is not a positive number of seconds
// gives the default.
struct AjustesPadron {
  QString direccionBase;
  long tiempoMs = 0;
  qint64 limiteBytes = kLimiteRespuestaPorDefecto;  // the largest reply read
};
inline const QString kDireccionPadronPorDefecto = QStringLiteral("https://soa.afip.gob.ar");
inline constexpr long kTiempoPadronPorDefectoMs = 30000;
AjustesPadron LeerAjustesPadron();

inline const QString kRutaPadronDni = QStringLiteral("/sr-padron/v1/personas/");
inline const QString kRutaPadronCuit = QStringLiteral("/sr-padron/v2/persona/");

// Captions of the editor's progress label.
inline const QString kProcesoProcesando = QStringLiteral("Procesando...");
inline const QString kProcesoCuitNoValido = QStringLiteral("El Cuit Informado no es válido!");
inline const QString kProcesoLibre = QStringLiteral("...");

inline const QString kPadronSinCuit = QStringLiteral("Debe informar el numero de CUIT.");
inline const QString kPadronSinConexion = QStringLiteral("Hubo un error. Verifique su conexión a internet");

// Document types the editor stores for what was looked up.
inline const QString kTipoDocumentoCuit = QStringLiteral("1");
inline const QString kTipoDocumentoDni = QStringLiteral("3");
// The VAT condition stored when the registry decides none.
inline const QString kCondIvaPorDefecto = QStringLiteral("3");

// What one registry lookup gives. On failure only HayError and Mensaje
// are new; every other member keeps what was passed in. The texts come
// cleaned (ValorDeServicio), name, address and town within their columns.
struct DatosPadron {
  QString Cuit;  // digits; becomes the registry's CUIT when a DNI led to one
  QString Nombre;
  QString TipoDocumento;
  QString NumeroDocumento;
  QString Direccion;
  QString Localidad;
  QString CodPostal;
  QString IdProvincia;  // the registry's province number
  QString CondIva;      // code of TA_CONDIVA; kept when the reply decides none
  bool HayError = false;
  QString Mensaje;
  bool PorDni = false;  // false once the lookup went on by CUIT
};

// The widths of H_HUESPED's columns that a reply fills: a value from the
// registry never takes more characters than its column.
inline constexpr int kAnchoNombre = 100;
inline constexpr int kAnchoDomicilio = 100;
inline constexpr int kAnchoLocalidad = 50;
inline constexpr int kAnchoCPostal = 10;

// The editor's fields as the lookup leaves them.
struct ResultadoPadron {
  bool HayError = false;
  QString Mensaje;  // shown in the progress label on failure
  // Data field name and value, in the order the editor writes them.
  std::vector<std::pair<QString, QString>> Campos;
  QString Valor(const QString& campo) const;  // empty when the field is not there
};

// True when the digits form a CUIT or CUIL: 11 of them and a right check digit.
bool EsCuitValido(const QString& digitos);

// The TA_ESTADOS code of a registry province number, tried as it is and
// with one leading zero; empty when the number is unknown or the table
// has no such row. Reads on gConexion().
QString CodProvincia(const QString& prov);

class ConsultaPadron {
 public:
  using Proceso = std::function<void(const QString& leyenda)>;
  using Aplicar = std::function<void(const ResultadoPadron&)>;
  using Validador = std::function<bool(const QString& numero, const QString& tipoDocumento)>;

  ConsultaPadron();  // with LeerAjustesPadron()
  explicit ConsultaPadron(AjustesPadron ajustes);

  // The check of a typed number against its document type; ValidaCUIT by default.
  Validador ValidaCuit;

  // One lookup, by DNI (7 or 8 digits) or by CUIT (11 digits with a right
  // check digit). When a DNI belongs to a CUIT the lookup goes on once by
  // that CUIT. `condIva` is the code kept when the reply decides none.
  DatosPadron ConsultarCuitAfip(const QString& cuit, bool porDni, const QString& condIva = {}) const;

  // The editor's lookup of a typed document number: decides DNI or CUIT,
  // checks it, looks it up and maps the reply to the editor's fields.
  // `proceso` receives the progress captions; on success `aplicar` runs
  // (the editor writes and checks its fields there) before the closing
  // caption. On failure nothing is applied and the last caption is the
  // message.
  ResultadoPadron Consultar(const QString& documento, const Proceso& proceso = {},
                            const Aplicar& aplicar = {}) const;

  const AjustesPadron& Ajustes() const { return ajustes_; }

 private:
  AjustesPadron ajustes_;
};

}  // namespace tamblor
