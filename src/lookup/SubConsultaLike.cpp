/*
 * Runs the type-ahead lookups of the master tables. SubConsultaLike lists its steps in order: it
 * reads the row limit into gTopConsArt and maps STK_MA_ARTICULOS to V_MA_ARTICULOS. It then blanks
 * a field still showing a caption, merges the CondicionMascara condition with the caller's, and
 * has ArmarConsultaLike turn table, typed text and condition into a PlanConsultaLike. The plan's
 * notice is shown and its statement goes to the shared lookup object with the column to return.
 * The value read back becomes Resultado, split into parts for recipients. ArmarConsultaLike gets
 * field lists only through the CamposDeTabla callback it is given.
 */
#include "lookup/SubConsultaLike.h"

#include "core/Configuracion.h"
#include "core/Consultas.h"
#include "core/Globales.h"
#include "core/ManejoError.h"
#include "core/MascaraConsultas.h"
#include "lookup/Lib_ClsCons3.h"
#include "datos/AccesoDatos.h"
#include "platform/Componentes.h"
#include "platform/Dialogos.h"
#include "platform/Error.h"
#include "platform/TextoIngresado.h"
#include "platform/Utilidades.h"

#include <QFile>

namespace tamblor {

namespace {

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Mask record fields pass through QuitarCaracteres with the NUL and code-255 characters and are
// then trimmed, so names and conditions compare by their content.
QString Limpio(const QString& campo) {
  return gUtil().QuitarCaracteres(campo, QString(QChar(0)), QString(QChar(255))).trimmed();
}

}  // namespace

QString AvisoSinCampos(const QString& consulta) {
  return QStringLiteral("No hay seleccionados campos personalizados para la consulta de ") + consulta;
}

// "250" gives 250 and anything that reads as 0 gives 1000; a value RedondearEntero cannot fit in
// 32 bits raises error 6.
int32_t TopConsultas(const QString& valor) {
  const auto n = RedondearEntero(ValorNumerico(valor), 32);
  if (!n) throw Error(6, QStringLiteral("Desbordamiento"));
  return *n == 0 ? 1000 : static_cast<int32_t>(*n);
}

// The file is read from the start as records of RegistroMascara::kLargo bytes, and a short read
// ends the scan, so a trailing partial record is ignored. Each record is decoded into the global
// gMascara, which is left holding the match or the last whole record.
QString CondicionMascara(const QString& tabla) {
  const QString ruta = gConsultas().gRutaMascaraConsultas;
  if (!ExisteArchivo(ruta)) return {};
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly))
    throw Error(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta);
  const QString buscada = tabla.trimmed();
  for (;;) {
    const QByteArray b = f.read(RegistroMascara::kLargo);
    if (b.size() < RegistroMascara::kLargo) break;
    gMascara = RegistroMascara::DesdeBytes(b);
    if (Igual(Limpio(gMascara.Tabla), buscada)) return Limpio(gMascara.Condicion);
  }
  return {};
}

// Chooses a branch by table name, ignoring case; each branch sets the column to return and a
// statement, a notice or both. The lambdas read Campos, PrimerCampo, condicion and d.texto when
// called, so a branch must read its fields before head() and set its condition before andPart() or
// wherePart().
PlanConsultaLike ArmarConsultaLike(DatosConsultaLike& d, const CamposDeTabla& camposDe) {
  PlanConsultaLike p;
  const QString N = QString::number(d.top);
  const QString& Tabla = d.tabla;
  QString condicion = d.condicion;
  QString Campos, PrimerCampo;
  auto leerCampos = [&](const QString& tabla) {
    Campos.clear();
    PrimerCampo.clear();
    camposDe(tabla, Campos, PrimerCampo);
  };
  auto head = [&] { return QStringLiteral("SELECT top ") + N + QLatin1Char(' ') + Campos + QStringLiteral(" FROM "); };
  auto andPart = [&] {
    return condicion.trimmed().isEmpty() ? QString() : QStringLiteral(" AND ") + condicion;
  };
  auto wherePart = [&] {
    return condicion.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicion;
  };
  const bool conTexto = !d.texto.isEmpty();
  // Reads d.texto at each call, so the article branch's blank-to-% replacement reaches the SQL;
  // that replacement comes before trimming, so blanks at the ends become % too.
  auto T = [&] { return DuplicarApostrofes(d.texto.trimmed()); };
  auto ninguno = [&] { return Campos.trimmed() == QLatin1String("*"); };
  auto aviso = [&](const QString& consulta) {
    p.mensaje = AvisoSinCampos(consulta);
    p.botonesMensaje = mb::Critical;
  };

  // VT_CLIENTESvs takes VT_CLIENTES's fields and notice but uses its own name in the FROM of the
  // text and no-text statements. Deregistered clients are always excluded: "Zona = 2" becomes
  // "Zona = 2 and Dada_De_Baja = 0".
  if (Igual(Tabla, QStringLiteral("VT_CLIENTES")) || Igual(Tabla, QStringLiteral("VT_CLIENTESvs"))) {
    condicion = condicion.trimmed().isEmpty() ? QStringLiteral("Dada_De_Baja = 0")
                                              : condicion + QStringLiteral(" and Dada_De_Baja = 0");
    p.campoDevuelto = QStringLiteral("CODIGO");
    leerCampos(QStringLiteral("VT_CLIENTES"));
    if (ninguno()) {
      // Still a lookup, on every column, and without deregistered clients.
      aviso(QStringLiteral("Clientes"));
      p.sql = QStringLiteral("SELECT top ") + N + QLatin1Char(' ') + Campos + QStringLiteral(" FROM VT_CLIENTES  with(nolock) ") +
              wherePart();
    } else if (conTexto) {
      // Typed text matches the first custom field or the document number; the condition follows
      // the parenthesis with AND.
      p.sql = head() + Tabla + QStringLiteral(" with(nolock)  WHERE (") + PrimerCampo + QStringLiteral(" LIKE '%") + T() +
              QStringLiteral("%' OR NUMERO_DOCUMENTO LIKE '%") + T() + QStringLiteral("%') ") + andPart();
    } else {
      p.sql = head() + Tabla + QStringLiteral(" with(nolock)  ") + wherePart();
    }
  } else if (Igual(Tabla, QStringLiteral("VT_PROVEEDORES"))) {
    // Unlike clients, deregistered suppliers are excluded only when the caller gave no condition.
    if (condicion.trimmed().isEmpty()) condicion = QStringLiteral("Dada_De_Baja = 0");
    p.campoDevuelto = QStringLiteral("CODIGO");
    leerCampos(QStringLiteral("VT_PROVEEDORES"));
    if (ninguno()) {
      aviso(QStringLiteral("Proveedores"));
    } else if (conTexto) {
      p.sql = head() + QStringLiteral("VT_PROVEEDORES  with(nolock) WHERE ") + PrimerCampo + QStringLiteral(" LIKE '%") +
              T() + QStringLiteral("%'") + andPart();
    } else {
      p.sql = head() + QStringLiteral("VT_PROVEEDORES  with(nolock) ") + wherePart();
    }
  } else if (Igual(Tabla, QStringLiteral("V_MA_ARTICULOS"))) {
    // With a key required and nothing typed, the question is the whole plan and there is no
    // statement.
    if (d.texto.trimmed().isEmpty() && d.exigeClave) {
      p.mensaje = kAvisoClaveArticulos;
      p.botonesMensaje = mb::Question;
      return p;
    }
    p.campoDevuelto = QStringLiteral("IDARTICULO");
    p.conCmpsDevueltos = true;
    // FROM and the field list use the caller's name, so STK_MA_ARTICULOS is still queried as
    // itself.
    const QString& original = d.tablaOriginal;
    // A condition mentioning idlista, in any case, adds the join to V_MA_Precios and makes
    // cambioPrecios point the price columns at it.
    auto conLista = [&] { return condicion.contains(QLatin1String("idlista"), Qt::CaseInsensitive); };
    const QString join = conLista() ? QStringLiteral(" LEFT OUTER JOIN V_MA_Precios ON ") + original +
                                          QStringLiteral(".IdArticulo = V_MA_Precios.IdArticulo ")
                                    : QString();
    auto cambioPrecios = [&] {
      if (!conLista()) return;
      Campos = gUtil().Reemplazar(Campos, QStringLiteral("STK_MA_ARTICULOS.PRECIO"), QStringLiteral("V_MA_PRECIOS.PRECIO")).trimmed();
      Campos = gUtil().Reemplazar(Campos, QStringLiteral("V_MA_ARTICULOS.PRECIO"), QStringLiteral("V_MA_PRECIOS.PRECIO")).trimmed();
    };
    auto h1 = [&] { return head() + original + QStringLiteral(" with(nolock)  ") + join; };
    auto h2 = [&] { return head() + original + QStringLiteral("  with(nolock) ") + join; };
    if (conTexto && d.soloActivos) {
      // Only the active ones, searched by code: the other conditions go.
      condicion = QStringLiteral("SUSPENDIDO = 0");
      leerCampos(original);
      cambioPrecios();
      // Active articles are matched on IdArticulo, not the first field: anywhere in it with LIKE
      // on, otherwise as its start.
      p.sql = d.usaLike ? h1() + QStringLiteral(" WHERE IdArticulo LIKE '%") + T() + QStringLiteral("%' ") + andPart()
                        : h2() + QStringLiteral(" WHERE IdArticulo LIKE '") + T() + QStringLiteral("%' ") + andPart();
    } else if (conTexto) {
      leerCampos(original);
      cambioPrecios();
      if (d.usaLike) {
        // "tornillo 3 8" becomes "tornillo%3%8", giving LIKE '%tornillo%3%8%': the words in that
        // order with anything between them.
        d.texto.replace(QLatin1Char(' '), QLatin1Char('%'));
        p.sql = h1() + QStringLiteral(" WHERE ") + PrimerCampo + QStringLiteral(" LIKE '%") + T() + QStringLiteral("%' ") +
                andPart();
      } else {
        p.sql = h2() + QStringLiteral(" WHERE ") + PrimerCampo + QStringLiteral(" LIKE '") + T() + QStringLiteral("%' ") +
                andPart();
      }
    } else {
      // This branch has no check for "*", so without custom fields the statement selects every
      // column.
      leerCampos(original);
      cambioPrecios();
      p.sql = h2() + (condicion.trimmed().isEmpty() ? QString() : QStringLiteral(" where ") + condicion);
    }
  } else if (Igual(Tabla, QStringLiteral("MA_CONTACTOS"))) {
    p.campoDevuelto = QStringLiteral("Nombre_Y_Apellido");
    leerCampos(QStringLiteral("MA_CONTACTOS"));
    if (ninguno()) {
      aviso(QStringLiteral("Contactos"));
    } else if (conTexto) {
      p.sql = head() + QStringLiteral("MA_CONTACTOS  with(nolock) WHERE ") + PrimerCampo + QStringLiteral(" LIKE '%") + T() +
              QStringLiteral("%'") + andPart();
    } else {
      p.sql = head() + QStringLiteral("MA_CONTACTOS  with(nolock) ") + wherePart();
    }
  } else if (Igual(Tabla, QStringLiteral("MA_CUENTAS")) || Igual(Tabla, QStringLiteral("VT_MAPINFO_CALLES")) ||
             Igual(Tabla, QStringLiteral("MAPINFO_LOCALIDADES"))) {
    leerCampos(Tabla);
    if (Igual(Tabla, QStringLiteral("MA_CUENTAS"))) {
      p.campoDevuelto = QStringLiteral("CODIGO");
      if (ninguno()) aviso(QStringLiteral("Cuentas"));
    } else if (Igual(Tabla, QStringLiteral("VT_MAPINFO_CALLES"))) {
      p.campoDevuelto = QStringLiteral("STREET");
      // Streets and localities need no custom fields: missing or "*" fields fall back to fixed
      // columns, so neither gets a notice.
      if (PrimerCampo.isEmpty()) PrimerCampo = QStringLiteral(" STREET ");
      if (Campos.isEmpty() || ninguno()) Campos = QStringLiteral(" STREET ");
    } else {
      p.campoDevuelto = QStringLiteral("LOCALIDAD");
      if (PrimerCampo.isEmpty()) PrimerCampo = QStringLiteral(" LOCALIDAD ");
      if (Campos.isEmpty() || ninguno()) Campos = QStringLiteral(" LOCALIDAD,PARTIDO,Cod_postal");
    }
    // Only the MA_CUENTAS notice can be set in this branch, and with it there is no statement.
    if (!p.mensaje.isEmpty()) return p;
    p.sql = conTexto ? head() + Tabla + QStringLiteral("  with(nolock)   WHERE ") + PrimerCampo + QStringLiteral(" LIKE '%") +
                           T() + QStringLiteral("%'") + andPart()
                     : head() + Tabla + QStringLiteral("  with(nolock) ") + wherePart();
  } else if (Igual(Tabla, QStringLiteral("MA_DESTINATARIOS"))) {
    p.campoDevuelto = QStringLiteral("ID");
    p.conCmpsDevueltos = true;
    p.destinatarios = true;
    // Fixed columns, no custom fields; the Id joins client, code and branch, which SubConsultaLike
    // splits again by position.
    const QString cabeza = QStringLiteral("SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios ");
    p.sql = conTexto ? cabeza + QStringLiteral("WHERE Nombre LIKE '%") + T() + QStringLiteral("%'  ") + andPart()
                     : cabeza + wherePart();
  } else if (Igual(Tabla, QStringLiteral("V_MA_EMAIL"))) {
    p.campoDevuelto = QStringLiteral("EVENTO");
    leerCampos(QStringLiteral("V_MA_EMAIL"));
    // An exact "*" becomes Evento before the check, so the notice is reached only for an asterisk
    // with blanks around it.
    if (Campos == QLatin1String("*")) Campos = QStringLiteral("Evento");
    if (PrimerCampo.isEmpty()) PrimerCampo = QStringLiteral("Evento");
    if (ninguno()) {
      aviso(QStringLiteral("E-MAIL"));
    } else if (conTexto) {
      p.sql = head() + QStringLiteral("V_MA_EMAIL  with(nolock) WHERE ") + PrimerCampo + QStringLiteral(" LIKE '%") + T() +
              QStringLiteral("%'") + andPart();
    } else {
      p.sql = head() + QStringLiteral("V_MA_EMAIL  with(nolock) ") + wherePart();
    }
  } else {
    leerCampos(Tabla);
    if (ninguno()) {
      aviso(Tabla.trimmed());
    } else if (conTexto) {
      p.sql = head() + Tabla + QStringLiteral(" with(nolock)    WHERE ") + PrimerCampo + QStringLiteral(" LIKE '%") + T() +
              QStringLiteral("%'") + andPart();
    } else {
      p.sql = head() + Tabla + QStringLiteral(" with(nolock)  ") + wherePart();
    }
  }
  return p;
}

void SubConsultaLike(QString& Tabla, QString& Texto, QString& Resultado, int Reservado, bool SoloActivos,
                     const QString& Condicion, QString& Sucursal, QString& Auxiliar, QString& Cliente) {
  (void)Reservado;
  // The caller's table comes back as it was, whichever way the routine ends.
  struct Restaurar {
    QString& tabla;
    const QString original;
    ~Restaurar() { tabla = original; }
  } restaurar{Tabla, Tabla};

  Lib_ClsCons3& consultas = gConsultas3();
  // A NUL in the field (pasted) would break the statement its text goes into:
  // nothing is looked up, so nothing is chosen (not an earlier lookup's row).
  if (RechazaCaracterNulo(Texto, Utilidades::kTituloError)) {
    Resultado.clear();
    consultas.ValorDevuelto = Variante(QString());
    return;
  }
  DatosConsultaLike d;
  PlanConsultaLike plan;
  bool consultado = false;
  // The steps are listed in the order their data needs. The table is mapped before the mask step
  // reads Tabla, so STK_MA_ARTICULOS gets the V_MA_ARTICULOS mask record, and the plan is built
  // before it is shown or run.
  EjecutarPasos(
      {
          [&] { gTopConsArt = TopConsultas(Cfg(QStringLiteral("TopConsArt"))); },
          [&] {
            d.condicion = Condicion;
            // restaurar.original is the caller's name before the mapping below; the article branch
            // uses it in FROM.
            d.tablaOriginal = restaurar.original;
            if (Igual(Tabla, QStringLiteral("STK_MA_ARTICULOS"))) Tabla = QStringLiteral("V_MA_ARTICULOS");
            d.tabla = Tabla;
          },
          [&] {
            // A field that still shows its caption counts as empty.
            if (Igual(Texto, gTituloClientes)) Texto.clear();
            if (Igual(Texto, gTituloProveedores)) Texto.clear();
          },
          [&] {
            const QString mascara = CondicionMascara(Tabla);
            // The mask condition comes first: mask "IdLista = 1" and caller "Rubro = 'A'" give
            // "IdLista = 1 and Rubro = 'A'".
            if (d.condicion.isEmpty()) d.condicion = mascara;
            else if (!mascara.isEmpty()) d.condicion = mascara + QStringLiteral(" and ") + d.condicion;
          },
          [&] {
            d.texto = Texto;
            d.top = gTopConsArt;
            d.exigeClave = gExigeClaveConsultaLikeArticulos;
            if (Igual(Tabla, QStringLiteral("V_MA_ARTICULOS")))
              d.usaLike = Igual(Cfg(QStringLiteral("UsaConsultaLIKE")), QStringLiteral("SI"));
            plan = ArmarConsultaLike(d, [](const QString& t, QString& c, QString& p) { CamposPersonalizados(t, c, p); });
            Texto = d.texto;
          },
          [&] {
            // The notice is shown before any lookup; the clients' no-fields notice is the only one
            // followed by a statement.
            if (!plan.mensaje.isEmpty()) MsgBox(plan.mensaje, plan.botonesMensaje, Utilidades::kTituloError);
          },
          [&] {
            // With no statement, consultado stays false, so Resultado keeps the value it came
            // with.
            if (plan.sql.isEmpty()) return;
            consultas.CampoDevuelto = plan.campoDevuelto;
            // CampoDevuelto must be set before the search; articles and recipients also pass the
            // object's own CmpsDevueltos.
            consultas.ConsultaSearch(plan.sql, plan.conCmpsDevueltos ? &consultas.CmpsDevueltos : nullptr);
            consultado = true;
          },
          [&] {
            if (!consultado) return;
            const QString id = consultas.ValorDevuelto.ATexto();
            Resultado = id.trimmed();
            if (!plan.destinatarios || Resultado.isEmpty()) return;
            // Client in 1-4, code in 5-20, branch in 21-26.
            Resultado = id.mid(4, 16).trimmed();
            Sucursal = id.mid(20, 6).trimmed();
            Auxiliar.clear();
            Cliente = id.left(4).trimmed();
          },
      },
      ManejadorError(QStringLiteral("SubConsultaLike")));
}

}  // namespace tamblor
