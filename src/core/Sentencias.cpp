/*
 * Builds SQL text from column/value pairs and runs a list of lines as one transaction.
 * AgregarCampoValor with `nuevo` starts gCamposValores over, and later calls append to it.
 * ArmarSentencia turns the pairs into an INSERT or UPDATE and appends it to a statement list,
 * followed by an empty entry. GActualizarDatoScript joins lines behind BEGIN TRANSACTION, then
 * commits, or rolls back and logs.
 */
#include "core/Sentencias.h"

#include "core/Globales.h"
#include "core/ManejoError.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/Error.h"
#include "util/ErroresEjecucion.h"

namespace tamblor {

std::vector<CampoValor> gCamposValores;
QStringList gSentencias;

namespace {

// The lists are indexed by 16-bit integers.
constexpr size_t kMaximoElementos = 32767;

void ExigirLugar(size_t elementos) {
  // Lists longer than 32767 entries raise the overflow error instead of growing.
  if (elementos > kMaximoElementos) throw ErrorEjecucion(kErrDesbordamiento);
}

}  // namespace

void AgregarCampoValor(const QString& campo, QString& valor, const QString& tipo, bool nuevo) {
  if (nuevo) {
    gCamposValores.assign(1, CampoValor{});
  } else {
    if (gCamposValores.empty()) throw ErrorEjecucion(kErrSubindice);
    ExigirLugar(gCamposValores.size() + 1);
    gCamposValores.push_back(CampoValor{});
  }
  // The literal doubles the value's apostrophes; the value itself stays as
  // the caller wrote it, so nothing typed is lost.
  CampoValor& par = gCamposValores.back();
  par.Campo = campo;
  // "null" in any case becomes the bare Null keyword, not a quoted literal.
  if (valor.toUpper() == QStringLiteral("NULL")) par.Valor = QStringLiteral("Null");
  else par.Valor = gConexion().FormatearValorSQL(Variante(valor), tipo);
}

QString TextoInsert(const std::vector<CampoValor>& campos, const QString& tabla) {
  QStringList columnas, valores;
  for (const auto& c : campos) {
    columnas << c.Campo;
    valores << c.Valor;
  }
  return QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" ") + QStringLiteral("(") +
         columnas.join(u',') + QStringLiteral(")") + QStringLiteral(" VALUES (") + valores.join(u',') +
         QStringLiteral(")");
}

QString TextoUpdate(const std::vector<CampoValor>& campos, const QString& tabla, QString& condicion) {
  QStringList asignaciones;
  for (const auto& c : campos) asignaciones << c.Campo + QStringLiteral(" = ") + c.Valor;
  // The caller's condition is changed in place. For example, "Id = 5" becomes " WHERE Id = 5", and
  // a later call leaves it as it is.
  if (!condicion.contains(QStringLiteral("WHERE"), Qt::CaseInsensitive))
    condicion = QStringLiteral(" WHERE ") + condicion;
  return QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + asignaciones.join(u',') +
         QStringLiteral(" ") + condicion;
}

void ArmarSentencia(std::vector<CampoValor>& campos, QStringList& sentencias, const QString& tabla, bool esUpdate,
                    QString& condicion, bool conservar) {
  const QString texto = esUpdate ? TextoUpdate(campos, tabla, condicion) : TextoInsert(campos, tabla);
  // Checks room for both entries, the statement and the empty string after it, before adding
  // either.
  ExigirLugar(static_cast<size_t>(sentencias.size()) + 2);
  sentencias << texto << QString();
  // With `conservar` false, the list is left as one empty pair.
  if (!conservar) campos.assign(1, CampoValor{});
}

void GActualizarDatoScript(const QStringList& lineas, bool& hayError, long& nroError, bool toleraDup, bool toleraFK,
                           QString& sql, QString& textoError, bool mostrarMsg) {
  const QChar cr(13);
  const QString crlf = QStringLiteral("\r\n");
  AccesoDatos& cn = gConexion();

  QString cuerpo;
  QString lote;
  QString lista;
  long numero = 0;
  bool fallo = false;
  bool salir = false;

  // The list of the connection's errors as the operator sees it: all but the
  // last when there are several.
  auto leerErrores = [&]() -> bool {
    auto& errores = cn.ConexionADO().Errors();
    const int n = errores.Count();
    if (n == 0) return false;
    numero = errores.Item(0).NativeError;
    hayError = true;
    lista.clear();
    // With several errors the last is left out. For example, n = 3 lists items 0 and 1, and n = 1
    // lists item 0.
    const int hasta = n == 1 ? 1 : n - 1;
    for (int i = 0; i < hasta; ++i)
      lista += QString::number(errores.Item(i).NativeError) + QStringLiteral(" : ") + errores.Item(i).Description +
               crlf;
    textoError = lista;
    const QString primera = errores.Item(0).Description;
    // When the matching tolerance flag is set, textoError holds only the first description and
    // lista is emptied. The batch is still rolled back and logged, but no message is shown.
    if ((toleraDup && numero == 2627) || (toleraFK && numero == 547)) {
      textoError = primera;
      lista.clear();
    }
    errores.Clear();
    return true;
  };

  auto informarFallo = [&] {
    EjecutarIgnorando({[&] { cn.EjecutarSQL(QStringLiteral("ROLLBACK TRANSACTION")); }});
    EjecutarIgnorando({[&] { cn.ConexionADO().Errors().Clear(); }});
    hayError = true;
    QString proceso = NombreEjecutable();
    GrabarError(lote, proceso, numero, lista);
    if (!lista.trimmed().isEmpty() && mostrarMsg)
      MsgBox(lista, mb::Critical + mb::OKOnly, QStringLiteral("Aviso al Operador!"));
  };

  const bool completo = EjecutarPasos(
      {
          [&] { hayError = false; },
          [&] {
            cuerpo.clear();
            // More than 32767 lines raise the overflow error before anything is sent.
            ExigirLugar(static_cast<size_t>(lineas.size()));
            for (const QString& linea : lineas)
              if (!linea.trimmed().isEmpty()) cuerpo += cr + linea;
            // With no non-blank lines, every later step returns at once. hayError stays false and
            // nroError keeps the caller's value.
            if (cuerpo.isEmpty()) salir = true;
          },
          [&] {
            if (salir) return;
            lote = QStringLiteral("BEGIN TRANSACTION ") + cr + cr + cuerpo + cr;
            // What an earlier caller left in the list is not this batch's error.
            EjecutarIgnorando({[&] { cn.ConexionADO().Errors().Clear(); }});
            EjecutarIgnorando({[&] {
              // sql receives the batch before it runs, so the caller sees the text even when the
              // run fails.
              sql = lote;
              cn.EjecutarSQL(lote);
            }});
          },
          [&] {
            if (salir) return;
            fallo = leerErrores();
          },
          [&] {
            if (salir) return;
            if (fallo) {
              informarFallo();
              return;
            }
            // Runs only when the batch left no errors in the connection's list.
            cn.EjecutarSQL(QStringLiteral("COMMIT TRANSACTION"));
            // A commit the server refused is a failure like any other.
            if (leerErrores()) informarFallo();
          },
          [&] {
            if (salir) return;
            // Set only after the commit step, to 0 when no error was read.
            nroError = numero;
          },
      },
      ManejadorError(QStringLiteral("GActualizarDatoScript")));
  (void)completo;
}

}  // namespace tamblor
