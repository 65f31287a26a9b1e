/*
 * Reads the configuration table key by key and loads it into the program's globals. LeerClave
 * builds and opens one key's lookup on a given connection and hands errors to ManejoError; unless
 * the answer is Ignore it returns an empty text. Cfg uses the main connection and CfgVR the
 * statistics one, and GrabaCfgVR inserts or updates a row on the statistics connection.
 * CargarConfiguracion sets the table name, then fills the globals in three groups, the middle one
 * from the logged user's row. ValorNumerico and RedondearEntero give Val-like parsing and
 * range-checked rounding to the conversions.
 */
#include "core/Configuracion.h"

#include "core/Globales.h"
#include "core/ManejoError.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Utilidades.h"
#include "util/ErroresEjecucion.h"

#include <QTime>

#include <cmath>
#include <cstdlib>

namespace tamblor {

namespace {

const QString& TablaCfg() {
  // A blank table name falls back to TA_CONFIGURACION, so a read works even before
  // CargarConfiguracion sets the name.
  if (gTablaCfg.trimmed().isEmpty()) gTablaCfg = QStringLiteral("TA_CONFIGURACION");
  return gTablaCfg;
}

// A statement that did not open leaves the recordset closed: raise what the
// server said, and leave nothing in the list for the next caller.
void ExigirAbierto(const Recordset& rs, AccesoDatos& conexion) {
  if (rs.Abierto()) return;
  auto& errores = conexion.ConexionADO().Errors();
  QString descripcion = QStringLiteral("La operación no está permitida si el objeto está cerrado.");
  // Only the first server error's text is used; without any error the generic closed-object
  // message stays.
  if (errores.Count() > 0) descripcion = errores.Item(0).Description;
  errores.Clear();
  throw Error(3704, descripcion);
}

QString LeerClave(AccesoDatos& conexion, const QString& clave, QString& valorAux, const QString& rutina) {
  QString resultado;
  QString sql;
  Recordset rs;
  const bool completo = EjecutarPasos(
      {
          [&] {
            sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + TablaCfg() +
                  QStringLiteral(" with(nolock)  WHERE CLAVE = '") + DuplicarApostrofes(clave.trimmed()) +
                  QStringLiteral("'");
          },
          [&] {
            const QString k = clave.trimmed();
            // Only the two date keys get the whole statement upper-cased, key included.
            if (k.compare(QStringLiteral("[FECHA HASTA]"), Qt::CaseInsensitive) == 0 ||
                k.compare(QStringLiteral("[FECHA DESDE]"), Qt::CaseInsensitive) == 0)
              sql = sql.toUpper();
          },
          [&] { conexion.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true); },
          [&] {
            ExigirAbierto(rs, conexion);
            if (rs.Eof()) {
              // A missing key gives one blank, not an empty text; callers that trim it see it as
              // empty.
              resultado = QStringLiteral(" ");
              valorAux.clear();
            } else {
              resultado = gUtil().ValorNoNulo(rs.Fields(QStringLiteral("Valor")).Value()).ATexto();
              valorAux = gUtil().ValorNoNulo(rs.Fields(QStringLiteral("ValorAux")).Value()).ATexto();
            }
          },
          [&] { conexion.CerrarRecordset(rs); },
          [&] {
            // THEME becomes "1" when missing or blank; this runs after the close, on the text
            // already read.
            if (clave.compare(QStringLiteral("THEME"), Qt::CaseInsensitive) == 0 && resultado.trimmed().isEmpty())
              resultado = QStringLiteral("1");
          },
      },
      // These two go on only on Ignore; Retry leaves like any other answer.
      [&](const Error& e) {
        return ManejoError(e, kBotonesError, rutina) == kIgnorar ? kIgnorar : 0;
      });
  // When the steps stop early, the recordset is closed again, ignoring errors, and the result is
  // empty rather than the blank of a missing key.
  if (!completo) {
    EjecutarIgnorando({[&] { conexion.CerrarRecordset(rs); }});
    return {};
  }
  return resultado;
}

}  // namespace

QString Cfg(const QString& clave, QString& valorAux) {
  // Without a main connection nothing is queried: Si-type conversions then read false and NoNo
  // reads true.
  if (!gConexion().Conectado()) return {};
  return LeerClave(gConexion(), clave, valorAux, QStringLiteral("Cfg"));
}

QString Cfg(const QString& clave) {
  QString aux;
  return Cfg(clave, aux);
}

QString CfgVR(const QString& clave, QString& valorAux) {
  // Reads through the statistics connection, with errors reported under the routine name CfgVR.
  return LeerClave(gConexionEstadisticas(), clave, valorAux, QStringLiteral("CfgVR"));
}

QString CfgVR(const QString& clave) {
  QString aux;
  return CfgVR(clave, aux);
}

void GrabaCfgVR(const QString& clave, const Variante& valor, const QString& valorAux, bool politicaNegocio,
                const QString& grupo, bool bTrim) {
  AccesoDatos& est = gConexionEstadisticas();
  // The key is stored trimmed and upper-cased, so " tipo " is saved as "TIPO".
  const QString claveGuardada = clave.trimmed().toUpper();
  Recordset rs;
  // The row is looked up by the key as it is stored, so one key never gets
  // a second row.
  EjecutarIgnorando({
      [&] {
        est.AbrirRecordset(QStringLiteral("SELECT * FROM ") + TablaCfg() +
                               QStringLiteral(" with(nolock)  WHERE CLAVE = '") + DuplicarApostrofes(claveGuardada) +
                               QStringLiteral("'"),
                           rs, &est, 2, 3, -1, true);
      },
      [&] {
        ExigirAbierto(rs, est);
        // A key without a row gets a new row; otherwise its first row is updated.
        if (rs.Eof()) rs.AddNew();
        else rs.MoveFirst();
      },
      [&] { rs.Fields(QStringLiteral("Grupo")).Value(gUtil().ValorNoNulo(grupo)); },
      [&] { rs.Fields(QStringLiteral("Clave")).Value(gUtil().ValorNoNulo(claveGuardada)); },
      [&] {
        // With bTrim set, the value's text is trimmed, which turns any value into text; otherwise
        // the Variante is stored as given.
        const Variante v = bTrim ? Variante(valor.ATexto().trimmed()) : valor;
        rs.Fields(QStringLiteral("Valor")).Value(gUtil().ValorNoNulo(v));
      },
      [&] { rs.Fields(QStringLiteral("PoliticaNegocio")).Value(gUtil().ValorNoNulo(politicaNegocio)); },
      [&] {
        // An empty valorAux leaves ValorAux untouched, as stored or unset on a new row.
        if (!valorAux.isEmpty()) rs.Fields(QStringLiteral("ValorAux")).Value(valorAux.trimmed());
      },
      [&] { rs.Update(); },
      [&] { est.CerrarRecordset(rs); },
  });
  // Errors left by the steps are cleared so that they do not reach the next statement.
  EjecutarIgnorando({[&] { est.ConexionADO().Errors().Clear(); }});
}

double ValorNumerico(const QString& texto) {
  // Val: blanks are passed over, then a sign, digits, one point and digits.
  QString limpio;
  // All blanks are removed first, even inside the number, so "1 234" reads 1234.
  for (QChar c : texto)
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') limpio += c;
  qsizetype i = 0;
  QString numero;
  // Only one sign is taken: "--5" reads 0, since no digit follows the first sign.
  if (i < limpio.size() && (limpio[i] == u'-' || limpio[i] == u'+')) numero += limpio[i++];
  bool punto = false;
  bool digitos = false;
  for (; i < limpio.size(); ++i) {
    const QChar c = limpio[i];
    // Only ASCII digits and the first point count: "1.5.2" reads 1.5, and a comma ends the number,
    // so "3,5" reads 3.
    if (c.isDigit() && c.unicode() < 128) {
      numero += c;
      digitos = true;
    } else if (c == u'.' && !punto) {
      numero += c;
      punto = true;
    } else {
      break;
    }
  }
  if (!digitos) return 0.0;
  // An exponent as Val reads it: E or D, a sign and digits.
  if (i < limpio.size() && (limpio[i] == u'E' || limpio[i] == u'e' || limpio[i] == u'D' || limpio[i] == u'd')) {
    qsizetype j = i + 1;
    QString exponente = QStringLiteral("e");
    if (j < limpio.size() && (limpio[j] == u'-' || limpio[j] == u'+')) exponente += limpio[j++];
    qsizetype k = j;
    while (k < limpio.size() && limpio[k].isDigit() && limpio[k].unicode() < 128) exponente += limpio[k++];
    // An exponent marker without digits is dropped: "2E" reads 2, "2E3" reads 2000, and "1.5D-2"
    // reads 0.015.
    if (k > j) numero += exponente;
  }
  bool ok = false;
  const double v = numero.toDouble(&ok);
  return ok ? v : 0.0;
}

std::optional<int64_t> RedondearEntero(double valor, int bits) {
  // NaN and infinities cannot be rounded and give no value.
  if (!std::isfinite(valor)) return std::nullopt;
  // With the default mode, 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(valor);  // the default rounding mode: halves to even
  // For 16 bits the limit is 2^15 = 32768, so the range is -32768 to 32767; 32767.6 rounds to
  // 32768 and is refused.
  const double limite = std::ldexp(1.0, bits - 1);
  if (r < -limite || r > limite - 1) return std::nullopt;
  return static_cast<int64_t>(r);
}

namespace {

bool EsSi(const QString& v) { return v.compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0; }

// The conversions of the configuration values.
bool Si(const QString& clave) { return EsSi(Cfg(clave)); }
// The value is trimmed before the comparison, unlike Si, so " SI " counts as yes here but not in
// Si.
bool SiRecortado(const QString& clave) { return EsSi(Cfg(clave).trimmed()); }
bool NoNo(const QString& clave) {
  // True unless the trimmed value is NO, so a missing key (one blank) or a failed read counts as
  // true.
  return Cfg(clave).trimmed().compare(QStringLiteral("NO"), Qt::CaseInsensitive) != 0;
}
// A blank value means false. Any other text except exactly "NO" in any case, untrimmed, means
// true, so " NO" counts as true.
bool SiSalvoNo(const QString& clave) {
  const QString v = Cfg(clave);
  if (v.trimmed().isEmpty()) return false;
  return v.compare(QStringLiteral("NO"), Qt::CaseInsensitive) != 0;
}
QString TextoRecortado(const QString& clave) { return Cfg(clave).trimmed(); }
int16_t Entero16(const QString& clave) {
  // Outside the 16-bit range, overflow is raised: "40000" fails, and "12.5" gives 12.
  const auto v = RedondearEntero(ValorNumerico(Cfg(clave)), 16);
  if (!v) throw ErrorEjecucion(kErrDesbordamiento);
  return static_cast<int16_t>(*v);
}
Moneda MonedaDe(const QString& clave) { return gUtil().ValorMoneda(Cfg(clave).trimmed()); }
int32_t Color(const QString& clave) {
  const Moneda m = gUtil().ValorMoneda(Cfg(clave));
  // Ten-thousandths to a whole number, halves to even.
  int64_t entero = m.diezmilesimos / 10000;
  const int64_t resto = m.diezmilesimos % 10000;
  if (resto > 5000 || (resto == 5000 && (entero % 2 != 0))) ++entero;
  else if (resto < -5000 || (resto == -5000 && (entero % 2 != 0))) --entero;
  // A value outside the 32-bit range raises overflow.
  if (entero < INT32_MIN || entero > INT32_MAX) throw ErrorEjecucion(kErrDesbordamiento);
  return static_cast<int32_t>(entero);
}

}  // namespace

void CargarConfiguracion(const QString& ruta) {
  // Seeds rand with the whole seconds since midnight.
  std::srand(static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay() / 1000));
  // The table name is set here before any read, so TablaCfg keeps it instead of its upper-case
  // default.
  gTablaCfg = QStringLiteral("ta_configuracion");

  // First group of plain keys on the main connection. The tasks file name is appended to ruta
  // directly, so ruta needs its trailing separator.
  EjecutarIgnorando({
      [] { gMostrarStockenConsultas = EsSi(gUtil().ValorNoNulo(Cfg(QStringLiteral("MostrarStockenConsultas"))).ATexto()); },
      [] { gTituloClientes = TextoRecortado(QStringLiteral("TituloClientes")); },
      [] { gTituloProveedores = TextoRecortado(QStringLiteral("TituloProveedores")); },
      [&] { gArchivoDocTareas = ruta + QStringLiteral("VRDOCTareas.vrd"); },
      [] { gExigeClaveConsultaLikeArticulos = Si(QStringLiteral("EXIGECLAVECONSULTALIKEARTICULOS")); },
      [] { gUsaConsultaLike = Si(QStringLiteral("UsaConsultaLike")); },
      [] { gCantidadDecimales = Cfg(QStringLiteral("CantidadDecimales")); },
      [] { gConfidencialidad = Si(QStringLiteral("SS_CONFIDENCIALIDAD")); },
      // The sales programs that take CantidadDecimalesVentas are other programs of the suite: none here.
      [] { gUsaMultilesMonedas = Si(QStringLiteral("UsaMultilesMonedas")); },
      [] { gUsaFacturaProforma = Si(QStringLiteral("UsaFacturaProforma")); },
      [] { gUsaCCosto = Si(QStringLiteral("USACCOSTO")); },
      [] { gUsaStockUdKg = Si(QStringLiteral("USA_STK_STOCK_UDKG")); },
  });

  // The user's row can switch the pro-forma invoice off, never on.
  Recordset rs;
  // The logged user's row is read by name. When found, it sets the business unit and can clear
  // gUsaFacturaProforma.
  EjecutarIgnorando({
      [&] {
        gConexion().AbrirRecordset(QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = '") +
                                       DuplicarApostrofes(gUsuarioLogeado) + QStringLiteral("'"),
                                   rs, nullptr, 0, 1, -1, true);
      },
      [&] { ExigirAbierto(rs, gConexion()); },
      [&] {
        if (rs.Abierto() && !rs.Eof()) {
          EjecutarIgnorando({
              [&] { gUnidadNegocio = gUtil().ValorNoNulo(rs.Fields(QStringLiteral("Unegocio")).Value()).ATexto(); },
              [&] {
                if (gUsaFacturaProforma) {
                  const Variante v = rs.Fields(QStringLiteral("verproforma")).Value();
                  // A Null verproforma raises before the assignment, so the flag keeps the value
                  // read from the table.
                  if (v.EsNulo()) throw ErrorEjecucion(kErrUsoNoValidoNull);
                  gUsaFacturaProforma = v.ABooleano();
                }
              },
          });
        }
      },
      [&] { gConexion().CerrarRecordset(rs); },
      [] {
        // An empty business unit becomes "   1": three blanks and 1, four characters in all.
        if (gUnidadNegocio.isEmpty()) gUnidadNegocio = QStringLiteral("   1");
      },
  });

  // The third group runs after the user's row has been read.
  EjecutarIgnorando({
      [] { gUnidadMedidaM3 = TextoRecortado(QStringLiteral("UNIDADDEMEDIDA_M3")); },
      [] { gUnidadMedidaBL = TextoRecortado(QStringLiteral("UNIDADDEMEDIDA_BL")); },
      [] { gUnidadMedidaKG = TextoRecortado(QStringLiteral("UNIDADDEMEDIDA_KG")); },
      [] { gPeriodo = Entero16(QStringLiteral("PERIODO")); },
      [] { gRazonSocialPorUneg = SiRecortado(QStringLiteral("RazonSocialPorUneg")); },
      [] { gValidaCodigoBarra = SiRecortado(QStringLiteral("VALIDACODIGOBARRA")); },
      [] { gCfgCargada = true; },
      [] {
        gCFondo = Color(QStringLiteral("CFondo"));
        // A zero background, read or unset, becomes 0xFFFF00.
        if (gCFondo == 0) gCFondo = 0xFFFF00;
      },
      [] { gCLetra = Color(QStringLiteral("CLetra")); },
      [] { gModuloOrdenDeTrabajo = NoNo(QStringLiteral("ModuloOrdenDeTrabajo")); },
      [] { gVModificaCPrecio = SiSalvoNo(QStringLiteral("V_ModificaCPrecio")); },
      [] { gCModificaCPrecio = SiSalvoNo(QStringLiteral("C_ModificaCPrecio")); },
      [] { gMaderera = SiSalvoNo(QStringLiteral("MADERERA")); },
      [] { gMadTiras = TextoRecortado(QStringLiteral("MAD_TIRAS")); },
      [] { gMadP2 = TextoRecortado(QStringLiteral("MAD_P2")); },
      [] { gMadML = TextoRecortado(QStringLiteral("MAD_ML")); },
      [] { gMadM2 = TextoRecortado(QStringLiteral("MAD_M2")); },
      [] { gMadHojas = TextoRecortado(QStringLiteral("MAD_HOJAS")); },
      [] { gMadMLP2 = TextoRecortado(QStringLiteral("MAD_ML_P2")); },
      [] { gMadM2P2 = TextoRecortado(QStringLiteral("MAD_M2_P2")); },
      [] { gMadMLM2 = TextoRecortado(QStringLiteral("MAD_ML_M2")); },
      [] { gCuentaCtroDist = TextoRecortado(QStringLiteral("CuentaCtroDist")); },
      [] { gMaxDto = MonedaDe(QStringLiteral("MaxDto")); },
      [] { gMaxDtoProforma = MonedaDe(QStringLiteral("MaxDtoProforma")); },
      [] { gPideClaveStockNeg = SiSalvoNo(QStringLiteral("PideClave_StockNeg")); },
      [] { gPideClaveMarkUpBase = SiSalvoNo(QStringLiteral("PideClave_MarkUpBase")); },
      [] { gPideClaveLimiteCredito = SiSalvoNo(QStringLiteral("PideClave_LimiteCredito")); },
      [] { gBloqueoActivo = Si(QStringLiteral("SS_BloqueoActivo")); },
      [] { gUtilizarFechaDia = Si(QStringLiteral("UTILIZARFECHADIA")); },
      [] { gAsignacionAutomaticaDeLoteING = Si(QStringLiteral("AsignacionAutomaticaDeLoteING")); },
      [] { gAsignacionAutomaticaDeLoteINGOP = Si(QStringLiteral("AsignacionAutomaticaDeLoteINGOP")); },
      [] { gCondIvaEmpresa = Entero16(QStringLiteral("CONDIVAEMPRESA")); },
      [] {
        // CONDIVAEMPRESA falls back to CONDIVA and then to 1, each step only while the value is
        // still 0.
        if (gCondIvaEmpresa == 0) gCondIvaEmpresa = Entero16(QStringLiteral("CONDIVA"));
      },
      [] {
        if (gCondIvaEmpresa == 0) gCondIvaEmpresa = 1;
      },
      [] {
        gTopDefault = Cfg(QStringLiteral("Top_Default"));
        // A blank Top_Default becomes "1000"; any other value is kept untrimmed.
        if (gTopDefault.trimmed().isEmpty()) gTopDefault = QStringLiteral("1000");
      },
  });
}

}  // namespace tamblor
