/*
 * Runs catalogue lookups on the main connection. It builds SQL texts with LiteralSQL and opens
 * them through Abrir, which clears the error list, raises the first server error and raises 3704
 * for a closed recordset. BuscarArticulo strips a quantity prefix and, with automatic batches on,
 * a batch prefix. It then tries a fixed sequence of queries on the caller's recordset until one
 * has a row, falling back to the supplier's code and purchase price list. BuscarCuenta tries the
 * code and the optional code in the order its flag asks. ObtenerCotizacion reads the rate row of
 * the exact day or of the latest earlier day.
 */
#include "core/BusquedasCatalogo.h"

#include "core/Configuracion.h"
#include "core/Globales.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Componentes.h"
#include "platform/Utilidades.h"
#include "util/ErroresEjecucion.h"

#include <QDate>
#include <QRegularExpression>

namespace tamblor {

namespace {

// These are the widths that pad codes to their stored key form: 25 for articles, 4 for price
// lists.
constexpr int kAnchoArticulo = 25;
constexpr int kAnchoLista = 4;

// Opens the statement on the main connection; a statement the server
// refuses raises what it said.
void Abrir(const QString& sql, Recordset& rs, bool soloLectura) {
  AccesoDatos& cn = gConexion();
  auto& errores = cn.ConexionADO().Errors();
  errores.Clear();
  cn.AbrirRecordset(sql, rs, nullptr, soloLectura ? 0 : 2, soloLectura ? 1 : 3, -1, true);
  // Server errors are raised before the open check, so the server's own message wins over the
  // generic 3704.
  errores.LanzarPrimero();
  if (!rs.Abierto()) throw Error(3704, QStringLiteral("La operación no está permitida si el objeto está cerrado."));
}

bool TieneFila(const Recordset& rs) { return rs.Abierto() && !rs.Eof(); }

QString TextoNoNulo(const Recordset& rs, const QString& campo) {
  const Variante v = rs.Fields(campo).Value();
  // A Null in a required column raises the runtime's invalid-use-of-Null error instead of giving
  // an empty text.
  if (v.EsNulo()) throw ErrorEjecucion(kErrUsoNoValidoNull);
  return v.ATexto();
}

// Numeric as the platform's IsNumeric reads a text: a number, blanks around
// it allowed.
bool EsNumerico(const QString& texto) {
  // Examples: " 12 ", "-3,5", ".5" and "7." match, while "", "1.2.3" and "12x" do not.
  static const QRegularExpression numero(QStringLiteral(R"(^\s*[+-]?(\d+[.,]?\d*|[.,]\d+)\s*$)"));
  return numero.match(texto).hasMatch();
}

// The executables of the suite that keep their own prefixes (the articles
// program) or check the business unit (the sales programs). This program is
// none of them, so the prefixes always apply and the check never does.
bool EsProgramaArticulos() { return false; }

}  // namespace

namespace catalogo {

QString CondicionFormas(const QString& columna, const QString& separador, const QString& clave,
                        const QString& recortado) {
  // When both forms are equal, one comparison with the caller's separator is enough. Otherwise an
  // IN list accepts either form, and the separator is not used.
  if (clave == recortado) return columna + separador + LiteralSQL(clave);
  return columna + QStringLiteral(" IN (") + LiteralSQL(clave) + QLatin1Char(',') + LiteralSQL(recortado) +
         QLatin1Char(')');
}

QString CondicionCodigo(const QString& columna, const QString& separador, const QString& codigo) {
  // Codes are stored padded to their width, but bar codes often as typed.
  return CondicionFormas(columna, separador, gUtil().FormatearCodigo(codigo, kAnchoArticulo), codigo.trimmed());
}

}  // namespace catalogo

bool BuscarArticulo(QString& codigo, Recordset& rs, bool soloLectura, bool& porCodigoBarra, QString& descripcion,
                    const QString& cuentaProveedor, QString& udBase, const QString& idLista, double& cantidad,
                    Moneda& importe, QString& lote, const QString& tipoComprobante, int& modoAviso) {
  (void)importe;
  (void)tipoComprobante;
  (void)modoAviso;
  udBase.clear();
  // Codes of three characters or fewer are never searched first as bar codes.
  if (codigo.size() <= 3) porCodigoBarra = false;

  if (!EsProgramaArticulos()) {
    const qsizetype asterisco = codigo.indexOf(u'*');
    // A quantity prefix is taken only from codes of three or more characters: "3*ABC" sets
    // cantidad to 3 and leaves "ABC". A prefix worth 0, such as in "0*ABC", leaves the whole code.
    if (codigo.size() >= 3 && asterisco >= 0) {
      cantidad = gUtil().ValorMoneda(codigo.left(asterisco)).ADouble();
      if (cantidad != 0) codigo = codigo.mid(asterisco + 1).trimmed();
    }
    const qsizetype a = codigo.indexOf(u'A', 0, Qt::CaseInsensitive);
    // With automatic batches on, "15A200" gives batch "15" and code "200", and "A200" clears the
    // batch and leaves "200". Codes such as "XA12" or "ABC" stay unchanged.
    if ((gAsignacionAutomaticaDeLoteING || gAsignacionAutomaticaDeLoteINGOP) && codigo.size() >= 3 && a >= 0) {
      const QString antes = codigo.left(a), despues = codigo.mid(a + 1);
      if (EsNumerico(antes) && EsNumerico(despues)) {
        lote = antes.trimmed();
        codigo = despues.trimmed();
      } else if (a == 0 && EsNumerico(despues)) {
        lote.clear();
        codigo = despues.trimmed();
      }
    }
  }

  const QString cabeza = QStringLiteral("SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE ");
  // The key is rebuilt on each call because codigo can change later, in the price-list step.
  auto clave = [&] { return LiteralSQL(gUtil().FormatearCodigo(codigo, kAnchoArticulo)); };
  auto porBarra = [&](const QString& inicio) {
    return inicio + catalogo::CondicionCodigo(QStringLiteral("codigobarra"), QStringLiteral(" =  "), codigo);
  };
  auto alternativo = [&](const QString& unidad, const QString& columna) {
    return QStringLiteral("SELECT *,IDUNIDAD AS UDBASE , ISNULL(%1,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE ")
               .arg(unidad) +
           catalogo::CondicionCodigo(columna, QStringLiteral(" = "), codigo);
  };
  // Each query runs on the caller's recordset, so the last one is what the caller gets.
  auto consultar = [&](const QString& sql) {
    Abrir(sql, rs, soloLectura);
    if (!TieneFila(rs)) return false;
    // In every article query UdBase is the article's own IDUNIDAD. The alternative bar-code
    // queries put that bar code's unit, when it has one, into the IDUNIDAD column instead.
    udBase = gUtil().ValorNoNulo(rs.Fields(QStringLiteral("UdBase")).Value()).ATexto();
    return true;
  };

  // The first entry follows porCodigoBarra (bar code or article code). Then come the main bar
  // code, the five alternative bar-code columns and the article code, so one of the two searches
  // always runs twice.
  const QString consultas[] = {
      porCodigoBarra ? porBarra(QStringLiteral("SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE "))
                     : cabeza + QStringLiteral("IDARTICULO = ") + clave(),
      porBarra(cabeza),
      alternativo(QStringLiteral("UD_TTE"), QStringLiteral("CODIGOBARRADUN")),
      alternativo(QStringLiteral("UMCB1"), QStringLiteral("CODIGOBARRA1")),
      alternativo(QStringLiteral("UMCB2"), QStringLiteral("CODIGOBARRA2")),
      alternativo(QStringLiteral("UMCB3"), QStringLiteral("CODIGOBARRA3")),
      alternativo(QStringLiteral("UMCB4"), QStringLiteral("CODIGOBARRA4")),
      cabeza + QStringLiteral("IDARTICULO = ") + clave(),
  };
  bool encontrado = false;
  // The loop stops at the first query with a row, and rs stays on that row.
  for (const QString& sql : consultas)
    if ((encontrado = consultar(sql))) break;

  if (!encontrado) {
    const QString cuenta = cuentaProveedor.trimmed();
    // Without a supplier account there is nothing more to try, and rs is left on the last, empty
    // query.
    if (cuenta.isEmpty()) return false;
    // The supplier account is compared both in FormatearCodigo's default form and as typed.
    const QString proveedor =
        cabeza + catalogo::CondicionCodigo(QStringLiteral("CodigoArtProveedor"), QStringLiteral(" = "), codigo) +
        QStringLiteral(" and ") +
        catalogo::CondicionFormas(QStringLiteral("CuentaProveedor"), QStringLiteral(" = "),
                                  gUtil().FormatearCodigo(cuenta), cuenta);
    const QString lista = idLista.trimmed();
    // With a price list, the supplier's code is looked up first among that list's purchase ('C')
    // prices, whose IDARTICULO then leads to the article row. Without a match there, the
    // supplier's code is searched in the articles view.
    if (!lista.isEmpty()) {
      const QString sql =
          QStringLiteral("SELECT IDARTICULO,IDARTICULOPROVEEDOR,idunidad as UdBase FROM V_MA_PRECIOS WHERE ") +
          catalogo::CondicionCodigo(QStringLiteral("IDARTICULOPROVEEDOR"), QStringLiteral(" = "), codigo) +
          QStringLiteral(" and IDLISTA = ") + LiteralSQL(gUtil().FormatearCodigo(lista, kAnchoLista)) +
          QStringLiteral(" AND TIPOLISTA = 'C'");
      if (consultar(sql)) {
        codigo = TextoNoNulo(rs, QStringLiteral("Idarticulo"));
        // codigo already holds the list's article code. If that article is not in V_MA_ARTICULOS,
        // the search fails without trying the supplier's code.
        encontrado = consultar(cabeza + QStringLiteral("idarticulo = ") + clave());
      } else {
        encontrado = consultar(proveedor);
      }
    } else {
      encontrado = consultar(proveedor);
    }
    if (!encontrado) return false;
  }

  // The stored article code replaces whatever was typed, so a bar code or a supplier code comes
  // back as the article's own code.
  codigo = TextoNoNulo(rs, QStringLiteral("Idarticulo"));
  descripcion = TextoNoNulo(rs, QStringLiteral("Descripcion"));
  return true;
}

bool BuscarCuenta(QString& codigo, Recordset& rs, bool soloLectura, bool& porCodigoOpcional) {
  // Only the code is a literal; the column name is fixed text chosen below.
  auto consulta = [&](const char* columna) {
    return QStringLiteral("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE %1 =  ").arg(QLatin1String(columna)) +
           LiteralSQL(codigo);
  };
  // With porCodigoOpcional set, the optional code is tried first and then the plain code;
  // otherwise the plain code is tried first.
  Abrir(consulta(porCodigoOpcional ? "CodigoOpcional" : "Codigo"), rs, soloLectura);
  if (TieneFila(rs)) {
    codigo = TextoNoNulo(rs, QStringLiteral("Codigo"));
    return true;
  }
  // When the plain code matches after the optional code failed, codigo already is that code, so it
  // is not read back and the flag stays as the caller set it.
  if (porCodigoOpcional) {
    Abrir(consulta("Codigo"), rs, soloLectura);
    return TieneFila(rs);
  }
  Abrir(consulta("CodigoOpcional"), rs, soloLectura);
  if (!TieneFila(rs)) return false;
  // The flag tells the caller that the match came from the optional code.
  porCodigoOpcional = true;
  codigo = TextoNoNulo(rs, QStringLiteral("Codigo"));
  return true;
}

Moneda ObtenerCotizacion(QString& moneda, QString& fecha) {
  moneda = moneda.trimmed();
  // A blank currency is the local one, worth 1, and the date is neither checked nor written back.
  if (moneda.isEmpty()) return Moneda::DesdeDouble(1);
  // A blank date becomes today as dd/MM/yyyy and is returned through fecha.
  if (fecha.trimmed().isEmpty()) fecha = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
  const QDateTime dia = Variante(fecha).AFecha();
  if (!dia.isValid()) throw ErrorEjecucion(kErrTiposNoCoinciden);
  AccesoDatos& cn = gConexion();
  // The date is written as the connection's SQL literal for an exact match on fecha_hora.
  const QString literal = cn.FormatearValorSQL(dia);

  auto tasa = [](const Recordset& rs, int numero) {
    const Variante v = rs.Fields(QStringLiteral("Moneda%1").arg(numero)).Value();
    // Its own text: the runtime's names no currency.
    if (v.EsNulo())
      throw Error(kErrUsoNoValidoNull, QStringLiteral("No hay cotización de la moneda %1 para el día.").arg(numero));
    return v.AMoneda();
  };

  Recordset rs;
  Abrir(QStringLiteral("select * from ta_cotizacion  with(nolock)  where fecha_hora = ") + literal, rs, true);
  Moneda resultado = Moneda::DesdeDouble(1);
  if (TieneFila(rs)) {
    // On the exact day, only the texts "2" to "5" read a column. "1", "02" or any other code keeps
    // 1.
    for (int n = 2; n <= 5; ++n)
      if (moneda == QString::number(n)) resultado = tasa(rs, n);
  } else {
    // When the day has no row, the row of the latest earlier day is used.
    Abrir(QStringLiteral("select top 1 * from ta_cotizacion  with(nolock)  where fecha_hora < ") + literal +
              QStringLiteral(" order by fecha_hora desc"),
          rs, true);
    if (TieneFila(rs)) {
      // Compared as a number here: currency 1 is read from its column, and
      // a code outside 1 to 5 is worth nothing.
      resultado = Moneda{};
      // ValorNumerico reads the code the way Val does, so here "02" or "2abc" read rate 2, unlike
      // on the exact-day path.
      const double numero = ValorNumerico(moneda);
      for (int n = 1; n <= 5; ++n)
        if (numero == n) resultado = tasa(rs, n);
    }
  }
  // When no earlier day exists either, the result stays 1.
  cn.CerrarRecordset(rs);
  return resultado;
}

}  // namespace tamblor
