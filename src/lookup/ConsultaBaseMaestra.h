// The maker's article-code web service: the description of a bar code, and
// the registration of a new one. No widgets here.
#pragma once

#include "platform/Http.h"

#include <QString>

namespace tamblor {

// Where the service is and how long to wait for it; the program's settings
// (gAjustes) give both. An empty address means the service is not
// configured; a time that is not a positive number of seconds gives the default.
struct AjustesMaestra {
  QString direccionBase;
  long tiempoMs = 0;
  qint64 limiteBytes = kLimiteRespuestaPorDefecto;  // the largest reply read
};
inline constexpr long kTiempoMaestraPorDefectoMs = 30000;
AjustesMaestra LeerAjustesMaestra();

inline const QString kRutaMaestra = QStringLiteral("/ws/inicio.php");

// Captions and messages of the query.
inline const QString kMaestraConsultando = QStringLiteral("Consultando Base Maestra...");
inline const QString kMaestraEncontrado = QStringLiteral("Encontrado...");
inline const QString kMaestraCorrecto = QStringLiteral("Correcto.");
inline const QString kMaestraSinCodigo = QStringLiteral("Debe informar el codigo.");
inline const QString kMaestraSinCodigoAviso = QStringLiteral("Debe informar el numero de Codigo de Barras");
inline const QString kMaestraNoExiste = QStringLiteral("Actualmente el codigo informado no existe en la base maestra");
inline const QString kMaestraSinConfigurar =
    QStringLiteral("La consulta a la base maestra no está configurada en este equipo.");
inline const QString kMaestraSinConexion =
    QStringLiteral("No se pudo conectar con la base maestra. Verifique su conexión a internet.");
inline const QString kMaestraTiempoAgotado = QStringLiteral("La base maestra no respondió a tiempo.");
inline const QString kMaestraSeguridad =
    QStringLiteral("No se pudo establecer una conexión segura con la base maestra.");
inline const QString kMaestraDireccion = QStringLiteral("La dirección configurada de la base maestra no es válida.");
inline const QString kMaestraEstado = QStringLiteral("La base maestra respondió con un error (HTTP %1).");
inline const QString kMaestraNoValida = QStringLiteral("La respuesta de la base maestra no es válida.");
inline const QString kMaestraOtro = QStringLiteral("No se pudo completar la consulta a la base maestra.");

// The width of the article's description column: a description from the
// service never takes more.
inline constexpr int kAnchoDescripcionArticulo = 100;

// What one query gives.
struct RespuestaMaestra {
  enum class Estado { Encontrado, NoEncontrado, Fallo } estado = Estado::Fallo;
  QString descripcion;  // trimmed; only when found
  QString mensaje;      // what went wrong, in Spanish; empty when found
};

class ConsultaBaseMaestra {
 public:
  ConsultaBaseMaestra();  // with LeerAjustesMaestra()
  explicit ConsultaBaseMaestra(AjustesMaestra ajustes);

  bool Configurada() const { return !ajustes_.direccionBase.isEmpty(); }
  // The description of the bar code (trimmed by the caller). Never raises.
  RespuestaMaestra Consultar(const QString& codigo) const;
  // Tells the service about a new bar code; its reply and any failure are
  // of no interest. Nothing is sent when the service is not configured.
  void Registrar(const QString& codigo, const QString& descripcion) const;

  // The request addresses, values percent-encoded.
  QString DireccionConsulta(const QString& codigo) const;
  QString DireccionRegistro(const QString& codigo, const QString& descripcion) const;

  // Reads a reply's text: an object, or an array whose first element is
  // the object; empty text or an empty array is "not found". The
  // description comes cleaned and within its column.
  static RespuestaMaestra LeerRespuesta(const QString& cuerpo);

 private:
  AjustesMaestra ajustes_;
};

}  // namespace tamblor
