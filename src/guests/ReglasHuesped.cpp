/*
 * Describes the guest record's ten fields by column, lookup table, label, check rule and message,
 * and turns typed texts into stored values, SQL statements and operator messages. BuscarCampo is
 * the shared lookup behind ValorParaGrabar, TextosComparables and SentenciasGrabarHuesped, so a
 * column missing from the table is passed through unchanged or skipped. Saving adds each field
 * through AgregarCampoValor, flagging only the first, and then ArmarSentencia builds the INSERT or
 * UPDATE from the global gCamposValores. The remaining functions compose statement and question
 * texts around the trimmed document number.
 */
#include "guests/ReglasHuesped.h"

#include "core/Sentencias.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Utilidades.h"

namespace tamblor::huespedes {

namespace {
constexpr int kAnchoCodigo = 4;
}

const std::array<CampoHuesped, 10>& CamposHuesped() {
  // The key comes first, and each coded field names its lookup table and description label.
  static const std::array<CampoHuesped, 10> campos = {{
      {"NroDocumento", "H_HUESPED", "Nro Documento", "", ReglaCampo::Clave, "Debe informar el número de documento!"},
      {"Nombre", "", "Nombre", "", ReglaCampo::Obligatorio, "Debe informar el nombre, es un dato obligatorio."},
      {"Telefonos", "", "Telefono", "", ReglaCampo::Obligatorio, "Debe informar el telefono, es un dato obligatorio."},
      {"Domicilio", "", "Domicilio", "", ReglaCampo::Libre, ""},
      {"Localidad", "", "Localidad", "", ReglaCampo::Libre, ""},
      {"CPostal", "", "Codigo Postal", "", ReglaCampo::Libre, ""},
      {"IdProvincia", "TA_ESTADOS", "Provincia", "lblprovincia", ReglaCampo::Codigo, "La provincia ingresada no existe."},
      {"idCondIva", "TA_CONDIVA", "Condicion IVA", "lblcondiva", ReglaCampo::Codigo,
       "La condición de iva ingresada no existe."},
      {"TipoDocumento", "TA_TIPODOCUMENTO", "Tipo Documento", "lbltipodoc", ReglaCampo::Codigo,
       "El tipo de documento ingresado no existe."},
      {"email", "", "Email", "", ReglaCampo::Libre, ""},
  }};
  return campos;
}

const CampoHuesped* BuscarCampo(const QString& dataField) {
  for (const auto& c : CamposHuesped())
    if (dataField.trimmed().compare(QLatin1String(c.dataField), Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

bool FaltaDato(const QString& texto) { return texto.trimmed().isEmpty(); }

// Codes are formatted to width 4 in both the reference tables and the guest table.
QString CodigoGuardado(const QString& texto) { return gUtil().FormatearCodigo(texto, kAnchoCodigo); }

QString ValorParaGrabar(const QString& dataField, const QString& texto) {
  const CampoHuesped* c = BuscarCampo(dataField);
  if (!c) return texto;
  // Obligatorio and Libre fields fall through unchanged, so their blanks are kept.
  if (c->regla == ReglaCampo::Codigo) return CodigoGuardado(texto);
  if (c->regla == ReglaCampo::Clave) return texto.trimmed();
  return texto;
}

QString ClaveHuesped(const QString& texto) { return texto.trimmed(); }

QString MensajeLargoExcedido(const QString& campo, qsizetype largo, int maximo) {
  return QStringLiteral("El dato %1 admite hasta %2 caracteres y tiene %3. Acórtelo para poder grabar.")
      .arg(campo, QString::number(maximo), QString::number(largo));
}

QString CondicionHuesped(const QString& clave) { return QStringLiteral(" Where nrodocumento = ") + LiteralSQL(clave); }

QStringList SentenciasGrabarHuesped(const std::vector<std::pair<QString, QString>>& campos, bool existe) {
  // The list starts with one empty entry, but it is cleared before ArmarSentencia fills it, so
  // only the built statements are returned.
  QStringList sentencias{QString()};
  bool primero = true;
  QString clave;
  for (const auto& [dataField, texto] : campos) {
    const CampoHuesped* c = BuscarCampo(dataField);
    if (!c) continue;
    if (c->regla == ReglaCampo::Clave) {
      // The key is always remembered for the condition. In an update it is skipped, so the key
      // column is never rewritten.
      clave = ClaveHuesped(texto);
      if (existe) continue;
    }
    QString valor = ValorParaGrabar(dataField, texto);
    AgregarCampoValor(QLatin1String(c->dataField), valor, QStringLiteral("'"), primero);
    // Only the first field actually added is flagged as first. Skipped or unknown fields do not
    // consume the flag.
    primero = false;
  }
  QString condicion = CondicionHuesped(clave);
  sentencias.clear();
  // The condition goes to the builder whether it ends up in an insert or an update.
  ArmarSentencia(gCamposValores, sentencias, kTablaHuesped, existe, condicion, false);
  return sentencias;
}

QString SentenciaReservasActivas(const QString& clave) {
  // Excludes states CE and CA and finalised reservations. Any row left means the guest is still
  // held.
  return QStringLiteral("SELECT * FROM VT_RESERVAS WHERE NRODOCUMENTO=") + LiteralSQL(clave) +
         QStringLiteral(" AND (ESTADO<>'CE' AND ESTADO<>'CA') AND FINALIZADA=0");
}

QString SentenciaBorrarHuesped(const QString& clave) {
  return QStringLiteral("DELETE FROM H_HUESPED") + CondicionHuesped(clave);
}

QString SentenciaLeerParaGrabar(const QString& clave) {
  return QStringLiteral("SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = ") + LiteralSQL(clave);
}

bool MismaFila(const FilaHuesped& a, const FilaHuesped& b) { return a == b; }

std::vector<QString> TextosComparables(const std::vector<std::pair<QString, QString>>& campos) {
  std::vector<QString> textos;
  textos.reserve(campos.size());
  // The texts keep the order and count of the input pairs, so they can be compared position by
  // position.
  for (const auto& [dataField, texto] : campos) textos.push_back(ValorParaGrabar(dataField, texto));
  return textos;
}

QString PreguntaModificadoEnOtroPuesto(const QString& clave) {
  return QStringLiteral("El huesped %1 fue modificado en otro puesto después de que usted lo abrió.\n\n"
                        "¿Desea grabar sus datos de todos modos?\n\n"
                        "Sí: graba los datos que usted escribió.\n"
                        "No: descarta sus cambios y muestra los datos guardados.\n"
                        "Cancelar: vuelve a la edición sin grabar.")
      .arg(clave);
}

QString PreguntaHuespedEliminado(const QString& clave) {
  return QStringLiteral("El huesped %1 ya no está registrado: fue eliminado.\n\n¿Desea registrarlo de nuevo?").arg(clave);
}

QString PreguntaRegistradoEnOtroPuesto(const QString& clave) {
  return QStringLiteral("El huesped %1 se acaba de registrar en otro puesto: sus datos no se grabaron.\n\n"
                        "¿Desea cargar los datos registrados?")
      .arg(clave);
}

QString PreguntaCerrarSinGrabar() {
  return QStringLiteral("Hay cambios sin grabar.\n\n¿Desea cerrar y descartarlos?");
}

QString SiguienteCodigo(const QString& maximo) {
  bool ok = false;
  // Blanks are trimmed before parsing. "41" gives "42", while empty or non-numeric text, or a
  // number too large for 64 bits, gives "1".
  const qlonglong n = maximo.trimmed().toLongLong(&ok);
  return QString::number(ok ? n + 1 : 1);
}

}  // namespace tamblor::huespedes
