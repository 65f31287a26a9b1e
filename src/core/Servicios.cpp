/*
 * Formats money amounts, checks CUIT/CUIL check digits, rewrites simple TOP statements for Oracle,
 * waits without freezing the event loop, and reads the server's clock. FmtMoneda chooses a decimal
 * count, rounds the amount as integer ten-thousandths, then groups and punctuates it with the
 * regional locale. ValidaCUIT first asks the main connection for the document type's description
 * and checks digits only for the CUIT and CUIL spellings. FechaServidor queries the main
 * connection and, when no row comes back, uses the configured operating date or the local clock.
 */
#include "core/Servicios.h"

#include "core/Configuracion.h"
#include "core/Globales.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Error.h"
#include "platform/Programa.h"
#include "platform/Utilidades.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include "platform/Regional.h"
#include "util/ErroresEjecucion.h"
#include <QThread>

namespace tamblor {

int DigitosMonedaRegionales() {
  // Qt gives no direct count: the digits after the decimal point of one unit.
  const QLocale l = LocaleRegional();
  const QString uno = l.toCurrencyString(1.0, QStringLiteral(" "));
  const qsizetype punto = uno.lastIndexOf(l.decimalPoint());
  if (punto < 0) return 0;
  int n = 0;
  // Counting starts past the whole decimal-point string, which may be longer than one character,
  // and stops at the first non-digit so the symbol is not counted.
  for (qsizetype i = punto + l.decimalPoint().size(); i < uno.size() && uno.at(i).isDigit(); ++i) ++n;
  return n;
}

namespace {

// Ten-thousandths rounded to `d` decimals, ties to the even digit.
int64_t RedondearDiezmilesimos(int64_t v, int d) {
  if (d >= 4) return v;
  int64_t paso = 1;
  // paso is 10^(4−d); for d = 2 it is 100.
  for (int i = d; i < 4; ++i) paso *= 10;
  int64_t q = v / paso;
  const int64_t r = v % paso;
  const int64_t mitad = paso / 2;
  // Example with d = 2: v = 12350 gives q = 123 and r = 50, a tie with odd q, so the result is
  // 12400, while 12250 stays 12200. Integer division truncates toward zero, so a negative v leaves
  // a negative remainder, which the mirrored branch handles: −12350 becomes −12400.
  if (r > mitad || (r == mitad && q % 2 != 0)) ++q;
  else if (r < -mitad || (r == -mitad && q % 2 != 0)) --q;
  return q * paso;
}

}  // namespace

QString FmtMoneda(const QString& importe, const Variante& decimales, bool separadorMiles) {
  const int64_t pedido = decimales.AEntero();
  int d = 0;
  // -3 returns the text before any checks, so even a non-numeric amount passes through.
  if (pedido == -3) return importe;
  if (pedido < -3) throw ErrorEjecucion(kErrLlamadaNoValida);
  if (pedido == -1) {
    // A configured count of 0, or one that does not round, falls back to the locale's count.
    d = static_cast<int>(RedondearEntero(ValorNumerico(gCantidadDecimales), 16).value_or(0));
    if (d == 0) d = DigitosMonedaRegionales();
  } else if (pedido == 0) {
    d = DigitosMonedaRegionales();
  } else if (pedido == -2) {
    d = 0;
  } else {
    d = static_cast<int>(pedido);
  }
  if (d < 0) throw ErrorEjecucion(kErrLlamadaNoValida);

  // Rounding works on the integer ten-thousandths, so no binary floating-point error enters the
  // digits.
  const int64_t v = RedondearDiezmilesimos(gUtil().ValorMoneda(importe).diezmilesimos, d);
  const bool negativo = v < 0;
  // −(v+1)+1 yields the magnitude without overflowing for the most negative int64_t.
  const uint64_t absoluto = negativo ? static_cast<uint64_t>(-(v + 1)) + 1 : static_cast<uint64_t>(v);
  const QString entero = QString::number(absoluto / 10000);
  QString fraccion = QStringLiteral("%1").arg(absoluto % 10000, 4, 10, QLatin1Char('0'));
  // Up to four decimals, the already rounded digits are cut; beyond four, zeros are added. For d =
  // 2 and absoluto 12400, the fraction "2400" becomes "24" and the text becomes "1.24".
  fraccion = d <= 4 ? fraccion.left(d) : fraccion + QString(d - 4, u'0');

  const QLocale l = LocaleRegional();
  QString texto;
  if (separadorMiles) {
    for (qsizetype i = 0; i < entero.size(); ++i) {
      // A separator goes before each digit whose count to the right is a multiple of three:
      // "1234567" becomes "1,234,567" in a comma locale.
      if (i > 0 && (entero.size() - i) % 3 == 0) texto += l.groupSeparator();
      texto += entero.at(i);
    }
  } else {
    texto = entero;
  }
  if (d > 0) texto += l.decimalPoint() + fraccion;
  if (negativo && v != 0) texto.prepend(u'-');
  return texto;
}

bool EsDocumentoCUIT(const QString& tipoDocumento) {
  // Codes are stored in the key form; a type typed as "1" finds "   1".
  const QString descripcion = gConexion()
                                  .BuscarValor(QStringLiteral("TA_TIPODOCUMENTO"), gUtil().FormatearCodigo(tipoDocumento, 4),
                                               QStringLiteral("Descripcion"), QStringLiteral("Codigo"), 8, QString(), true,
                                               false)
                                  .ATexto()
                                  .trimmed()
                                  .toUpper();
  static const QStringList kTipos = {
      QStringLiteral("CUIT."), QStringLiteral("CUIT"), QStringLiteral("C.U.I.T."), QStringLiteral("C.U.I.T"),
      QStringLiteral("CUIL."), QStringLiteral("CUIL"), QStringLiteral("C.U.I.L."), QStringLiteral("C.U.I.L"),
  };
  return kTipos.contains(descripcion);
}

bool ValidaCUIT(const QString& numero, const QString& tipoDocumento) {
  if (!EsDocumentoCUIT(tipoDocumento)) return true;
  QString t = gUtil().QuitarCaracteres(numero, QStringLiteral("-"), QStringLiteral("/"), QStringLiteral("."));
  t = gUtil().QuitarCaracteres(t, QStringLiteral(" "));
  // The weights apply to the first eleven digits only; any later digit has weight 0. Example:
  // "20000000001" sums 2·5 + 1·1 = 11, so it passes.
  static const char kPesos[] = "54327654321";
  int suma = 0;
  int peso = 0;
  for (QChar c : t) {
    // Other characters that remain are skipped here but still count toward the length checked
    // below.
    if (c < u'0' || c > u'9') continue;
    const int w = peso < 11 ? kPesos[peso] - '0' : 0;
    ++peso;
    suma += (c.unicode() - u'0') * w;
  }
  return t.size() > 10 && t.size() < 14 && suma % 11 == 0;
}

QString AdaptarSQLOracle(const QString& textoSQL) {
  // The connection counts as Oracle when "oracle" appears anywhere in its connection string, in
  // any case.
  if (!gConexion().CadenaConexion().contains(QStringLiteral("oracle"), Qt::CaseInsensitive)) return textoSQL;
  return ReescribirSQLOracle(textoSQL);
}

QString ReescribirSQLOracle(const QString& textoSQL) {
  const int palabras = gUtil().ContarPalabras(textoSQL);
  // A single word is treated as a function name; LEN is the only one mapped.
  if (palabras < 2) {
    if (textoSQL.toUpper() == QStringLiteral("LEN")) return QStringLiteral("LENGTH");
    return textoSQL;
  }
  if (!textoSQL.contains(QStringLiteral("top "), Qt::CaseInsensitive)) return textoSQL;
  const qsizetype p = textoSQL.indexOf(QStringLiteral("top"), 0, Qt::CaseInsensitive);
  const QString a = textoSQL.left(p);
  const QString r = textoSQL.mid(p + 3);
  const qsizetype asterisco = r.indexOf(u'*');
  if (asterisco < 0) throw ErrorEjecucion(kErrLlamadaNoValida);
  const QString n = r.left(asterisco);
  const QString s = r.mid(asterisco + 1);
  // Example: "SELECT top 10 * FROM T" splits into "SELECT ", " 10 " and " FROM T", which gives
  // "SELECT  *  FROM T WHERE ROWNUM <=  10 ".
  return a + QStringLiteral(" * ") + s + QStringLiteral(" WHERE ROWNUM <= ") + n;
}

void Espera(int milisegundos) {
  QElapsedTimer reloj;
  reloj.start();
  // Events are processed for at most the remaining time, and a 1 ms sleep keeps the loop from
  // spinning. Without an application object, the loop only sleeps.
  while (reloj.elapsed() < milisegundos) {
    const int resta = static_cast<int>(milisegundos - reloj.elapsed());
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, std::max(resta, 1));
    if (reloj.elapsed() < milisegundos) QThread::msleep(1);
  }
}

namespace {

QDateTime FechaDeRespaldo() {
  if (gUtilizarFechaDia) {
    const QString texto = Cfg(QStringLiteral("FECHAOPERHASTA")).trimmed();
    static const QStringList kFormatos = {
        QStringLiteral("dd/MM/yyyy HH:mm:ss"), QStringLiteral("dd/MM/yyyy HH:mm"), QStringLiteral("dd/MM/yyyy"),
        QStringLiteral("d/M/yyyy"), QStringLiteral("dd/MM/yy"), QStringLiteral("yyyy-MM-dd HH:mm:ss"),
        QStringLiteral("yyyy-MM-dd"),
    };
    // The formats are tried in order and the first full match wins. Date-only formats are pinned
    // to midnight.
    for (const QString& formato : kFormatos) {
      QDateTime f = QDateTime::fromString(texto, formato);
      if (f.isValid()) {
        if (formato.size() <= 10 && !formato.contains(u'H')) f.setTime(QTime(0, 0));
        return f;
      }
    }
  }
  // This is used when no usable configured date exists.
  return QDateTime::currentDateTime();
}

}  // namespace

QDateTime FechaServidor() {
  QDateTime resultado;
  bool hayFila = false;
  Recordset rs;
  // The open, read and close steps are handed to EjecutarIgnorando separately, and a result counts
  // only when a valid date was read.
  EjecutarIgnorando({
      [&] { gConexion().AbrirRecordset(QStringLiteral("select getDate() as fecha"), rs, nullptr, 0, 1, -1, true); },
      [&] {
        if (rs.Abierto() && !rs.Eof()) {
          // The server's value itself, to the second; no trip through text.
          const QDateTime f = rs.Fields(QStringLiteral("Fecha")).Value().AFecha();
          if (f.isValid()) {
            resultado = f;
            // Milliseconds are dropped.
            resultado.setTime(QTime(f.time().hour(), f.time().minute(), f.time().second()));
            hayFila = true;
          }
        }
      },
      [&] { gConexion().CerrarRecordset(rs); },
  });
  // Clearing the connection's error list keeps the failed query from leaving an error behind. Any
  // exception from the fallback ends at the local clock.
  if (!hayFila) {
    EjecutarIgnorando({[&] { gConexion().ConexionADO().Errors().Clear(); }});
    try {
      resultado = FechaDeRespaldo();
    } catch (...) {
      resultado = QDateTime::currentDateTime();
    }
  }
  return resultado;
}

}  // namespace tamblor
