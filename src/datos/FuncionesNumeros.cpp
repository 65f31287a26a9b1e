// The number functions: + beside a text, integer arithmetic that overflows
// as on the server, ROUND, LOG, POWER, ISNUMERIC and FORMAT; and the float
// functions whose answer depends on the value's declared type, which the
// translator knows: a float as the server writes it as text, and an
// overflow refused.
#include "datos/FuncionesTipos.h"

#include "datos/FuncionesInternas.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tamblor {

namespace {

using namespace funciones;

// The exponent with its sign and three digits at least: e+006, e-005.
QString TresDigitos(QString s) {
  const qsizetype e = s.indexOf(u'e');
  if (e < 0) return s;
  QString exponente = s.mid(e + 2);
  while (exponente.size() < 3) exponente.prepend(u'0');
  return s.left(e + 2) + exponente;
}

}  // namespace

QString TextoDeFlotante(double v, int estilo) {
  char buf[64];
  switch (estilo) {
    case 1: std::snprintf(buf, sizeof buf, "%.7e", v); break;
    case 2: std::snprintf(buf, sizeof buf, "%.15e", v); break;
    case 3: std::snprintf(buf, sizeof buf, "%.17g", v); break;
    default: std::snprintf(buf, sizeof buf, "%.6g", v); break;
  }
  return TresDigitos(QString::fromLatin1(buf));
}

namespace {

// TSQL_FLOTANTE_TEXTO(value, style): a FLOAT or REAL as CONVERT writes it
// (style 0: six digits, scientific when the exponent is below -4 or six or
// more; 1 and 2: always scientific with 8 and 16 digits).
void FnFlotanteTexto(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const int tipo = sqlite3_value_type(argv[0]);
  if (tipo != SQLITE_INTEGER && tipo != SQLITE_FLOAT) return sqlite3_result_value(ctx, argv[0]);
  Resultado(ctx, TextoDeFlotante(sqlite3_value_double(argv[0]), sqlite3_value_int(argv[1])));
}

// TSQL_FINITO(value): a float operation's result, or the server's overflow
// (8115) where it has none.
void FnFinito(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT && !std::isfinite(sqlite3_value_double(argv[0]))) {
    return Error(ctx, Condicion::Desbordamiento, {QStringLiteral("float")});
  }
  sqlite3_result_value(ctx, argv[0]);
}

}  // namespace

void RegistrarFuncionesNumeros(sqlite3* db) {
  sqlite3_create_function_v2(db, "TSQL_FLOTANTE_TEXTO", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FnFlotanteTexto,
                             nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_FINITO", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FnFinito, nullptr,
                             nullptr, nullptr);
}

}  // namespace tamblor

namespace tamblor::funciones {

// ---- the functions ----------------------------------------------------------------------

// A text beside a number that is no number: converted to the number's type,
// as the server does.
void SumaNoConvierte(sqlite3_context* ctx, sqlite3_value* texto, sqlite3_value* numero) {
  if (sqlite3_value_type(numero) == SQLITE_INTEGER)
    return Error(ctx, Condicion::ConversionValor, {QStringLiteral("varchar"), Texto(texto), QStringLiteral("int")});
  Error(ctx, Condicion::ConversionNumerica, {QStringLiteral("varchar"), QStringLiteral("numeric")});
}

void FnSuma(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const bool na = EsNumero(argv[0]), nb = EsNumero(argv[1]);
  if (!na && !nb) return Resultado(ctx, Texto(argv[0]) + Texto(argv[1]));
  // A number beside a text: the text is converted, as the server does.
  double a = 0, b = 0;
  bool ea = true, eb = true;
  if (na) {
    a = sqlite3_value_double(argv[0]);
    ea = sqlite3_value_type(argv[0]) == SQLITE_INTEGER;
  } else if (!ANumero(Texto(argv[0]), a, ea)) {
    return SumaNoConvierte(ctx, argv[0], argv[1]);
  }
  if (nb) {
    b = sqlite3_value_double(argv[1]);
    eb = sqlite3_value_type(argv[1]) == SQLITE_INTEGER;
  } else if (!ANumero(Texto(argv[1]), b, eb)) {
    return SumaNoConvierte(ctx, argv[1], argv[0]);
  }
  if (ea && eb) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(a) + static_cast<sqlite3_int64>(b));
  sqlite3_result_double(ctx, a + b);
}

// TSQL_DIVISOR(x): the right operand of / and %; zero fails as the server's
// division does, where SQLite would give NULL.
void FnDivisor(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int t = sqlite3_value_numeric_type(argv[0]);
  const bool cero = (t == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) == 0) ||
                    (t == SQLITE_FLOAT && sqlite3_value_double(argv[0]) == 0.0);
  if (cero) return Error(ctx, Condicion::DivisionEntreCero);
  sqlite3_result_value(ctx, argv[0]);
}

// TSQL_DIVISION_INCIERTA(a, 'op', b): a / b or a % b where the translator
// cannot tell an operand's type. Of two whole numbers the server's answer
// depends on it (an integer quotient, or a decimal one): refused. Otherwise
// SQLite's own, and a zero divisor fails as the server's.
void FnDivisionIncierta(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  const char* op = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const bool resto = op && *op == '%';
  const int ta = sqlite3_value_numeric_type(argv[0]), tb = sqlite3_value_numeric_type(argv[2]);
  if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
    return Fallar(ctx, 40517,
                  QStringLiteral("La base de datos embebida no puede calcular %1 de dos números enteros cuyo tipo no "
                                 "conoce: el servidor daría un resultado entero o decimal según ese tipo.")
                      .arg(resto ? QStringLiteral("el resto (%)") : QStringLiteral("el cociente (/)")));
  const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[2]);
  if (b == 0) return Error(ctx, Condicion::DivisionEntreCero);
  if (!resto) return sqlite3_result_double(ctx, a / b);
  // SQLite's % of a float: the remainder of the integer parts.
  const auto ia = static_cast<sqlite3_int64>(a), ib = static_cast<sqlite3_int64>(b);
  if (ib == 0) return Error(ctx, Condicion::DivisionEntreCero);
  sqlite3_result_double(ctx, static_cast<double>(ia % ib));
}

// TSQL_ESCRITO_INCIERTO(v, scale, 'type'): a value the translator cannot
// tell the type of, written into an integer, DECIMAL or MONEY column (of
// `scale` places). What the server would convert the same way whatever the
// value's type passes (a number that fits the column's scale as it is);
// what it would round, cut or refuse by that type is refused here.
void FnEscritoIncierto(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int t = sqlite3_value_type(argv[0]);
  if (t == SQLITE_NULL || t == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
  const int escala = sqlite3_value_int(argv[1]);
  if (t == SQLITE_FLOAT) {
    const double v = sqlite3_value_double(argv[0]);
    const double escalado = v * std::pow(10.0, escala);
    if (std::isfinite(escalado) && std::fabs(escalado) < 1e15 &&
        std::fabs(escalado - std::nearbyint(escalado)) <= 1e-9 * std::max(1.0, std::fabs(escalado)))
      return sqlite3_result_value(ctx, argv[0]);
  }
  Fallar(ctx, 40517,
         QStringLiteral("La base de datos embebida no puede escribir el valor '%1' en una columna %2: no conoce su tipo, "
                        "del que depende cómo lo convertiría el servidor.")
             .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0]))),
                  QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[2])))));
}

// TSQL_ARITMETICA(a, 'op', b, 'TINYINT' | 'SMALLINT' | 'INT' | 'BIGINT'):
// + - * / % of operands known to be integers, of the result's type, which
// overflow as on the server instead of turning into a float (SQLite) or
// going past the type's range.
void FnAritmetica(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  const char* op = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const char* tipo = reinterpret_cast<const char*>(sqlite3_value_text(argv[3]));
  if (!op || !tipo) return sqlite3_result_null(ctx);
  const bool division = *op == '/' || *op == '%';
  if (sqlite3_value_numeric_type(argv[0]) != SQLITE_INTEGER || sqlite3_value_numeric_type(argv[2]) != SQLITE_INTEGER) {
    // A value another tool stored as a float: SQLite's arithmetic.
    const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[2]);
    if (division && b == 0) return Error(ctx, Condicion::DivisionEntreCero);
    const double r = *op == '+' ? a + b : *op == '-' ? a - b : *op == '*' ? a * b : *op == '/' ? a / b : std::fmod(a, b);
    return sqlite3_result_double(ctx, r);
  }
  const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[2]);
  if (division && b == 0) return Error(ctx, Condicion::DivisionEntreCero);
  sqlite3_int64 r = 0;
  bool fuera = false;
  switch (*op) {
    case '+': fuera = __builtin_add_overflow(a, b, &r); break;
    case '-': fuera = __builtin_sub_overflow(a, b, &r); break;
    case '*': fuera = __builtin_mul_overflow(a, b, &r); break;
    // Both cut toward zero, as the server's; only the lowest value over -1
    // leaves the range.
    case '/': fuera = a == INT64_MIN && b == -1; r = fuera ? 0 : a / b; break;
    default: r = b == -1 ? 0 : a % b; break;
  }
  sqlite3_int64 menor = 0, mayor = 0;
  RangoEntero(tipo, menor, mayor);
  if (fuera || r < menor || r > mayor) return Desbordamiento(ctx, Texto(argv[3]).toLower());
  sqlite3_result_int64(ctx, r);
}

// TSQL_RANGO(valor, 'INT'): an integer result (a sum, an absolute value)
// held to its type's range, which SQLite's own integers go past.
void FnRango(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int t = sqlite3_value_type(argv[0]);
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
    sqlite3_int64 menor = 0, mayor = 0;
    RangoEntero(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), menor, mayor);
    const bool fuera = t == SQLITE_INTEGER ? sqlite3_value_int64(argv[0]) < menor || sqlite3_value_int64(argv[0]) > mayor
                                           : !(sqlite3_value_double(argv[0]) >= static_cast<double>(menor) &&
                                               sqlite3_value_double(argv[0]) <= static_cast<double>(mayor));
    if (fuera) return Desbordamiento(ctx, Texto(argv[1]).toLower());
  }
  sqlite3_result_value(ctx, argv[0]);
}

// Halves away from zero on the decimal digits the value is written with, so
// that 1.005 gives 1.01 as the server's exact decimals do.
double Redondear(double v, int escala) {
  // The shortest text that reads back as v: its digits are the decimal the
  // value stands for.
  const QString fijo = QString::number(std::fabs(v), 'f', QLocale::FloatingPointShortest);
  const qsizetype p = fijo.indexOf(u'.');
  if (p < 0 || fijo.size() - p - 1 <= escala) return v;
  double entero = (fijo.left(p) + fijo.mid(p + 1, escala)).toDouble();
  if (fijo.at(p + 1 + escala) >= u'5') entero += 1;
  const double r = entero / std::pow(10.0, escala);
  return v < 0 ? -r : r;
}

// 1 when the text converts to some numeric type: MONEY takes a currency
// sign and thousands separators ('$', '1,000'), FLOAT an exponent.
void FnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_int(ctx, 0);
  if (EsNumero(argv[0])) return sqlite3_result_int(ctx, 1);
  static const QRegularExpression numero(
      QStringLiteral(R"(^[+-]?\p{Sc}?[+-]?(?:[0-9,]*(?:\.[0-9]*)?|\.[0-9]+)(?:[eEdD][+-]?[0-9]+)?$)"));
  const QString t = Texto(argv[0]).trimmed();
  sqlite3_result_int(ctx, !t.isEmpty() && numero.match(t).hasMatch());
}

// LOG(x): natural, as on the server; LOG(x, base).
void FnLog(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const double x = sqlite3_value_double(argv[0]);
  const double b = argc > 1 ? sqlite3_value_double(argv[1]) : 0;
  if (x <= 0 || (argc > 1 && (b <= 0 || b == 1)))
    return Error(ctx, Condicion::ComaFlotante);
  sqlite3_result_double(ctx, argc > 1 ? std::log(x) / std::log(b) : std::log(x));
}

void FnLog10(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const double x = sqlite3_value_double(argv[0]);
  if (x <= 0) return Error(ctx, Condicion::ComaFlotante);
  sqlite3_result_double(ctx, std::log10(x));
}

// ROUND(x, n[, truncar]): n may be negative; a third argument not 0 cuts.
void FnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(2, argv)) return sqlite3_result_null(ctx);
  const int n = sqlite3_value_int(argv[1]);
  const bool truncar = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL && sqlite3_value_int(argv[2]) != 0;
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
    if (n >= 0) return sqlite3_result_int64(ctx, v);
    sqlite3_int64 p = 1;
    for (int i = 0; i < -n && i < 18; ++i) p *= 10;
    sqlite3_int64 r = v / p * p;
    if (!truncar && std::llabs(v % p) * 2 >= p) r += v < 0 ? -p : p;
    return sqlite3_result_int64(ctx, r);
  }
  double v = 0;
  if (EsNumero(argv[0])) {
    v = sqlite3_value_double(argv[0]);
  } else {
    bool e = false;
    if (!ANumero(Texto(argv[0]), v, e))
      return Error(ctx, Condicion::ConversionNumerica, {QStringLiteral("varchar"), QStringLiteral("float")});
  }
  double r;
  if (truncar) {
    const double p = std::pow(10.0, n);
    r = std::trunc(v * p) / p;
  } else if (n >= 0) {
    r = Redondear(v, n);
  } else {
    const double p = std::pow(10.0, -n);
    r = Redondear(v / p, 0) * p;
  }
  sqlite3_result_double(ctx, r);
}

// POWER(x, y): of the type of x, so an integer stays one.
void FnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const double r = std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]));
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::trunc(r)));
  sqlite3_result_double(ctx, r);
}

// The separators of a FORMAT culture; false for one not known here.
bool Separadores(const QString& cultura, QChar& decimal, QChar& miles) {
  const QString c = cultura.trimmed().toLower();
  if (c.isEmpty() || c.startsWith(QLatin1StringView("es"))) {
    decimal = u',';
    miles = u'.';
    return true;
  }
  if (c.startsWith(QLatin1StringView("en")) || c == u"invariant") {
    decimal = u'.';
    miles = u',';
    return true;
  }
  return false;
}

QString Agrupar(const QString& entero, QChar miles) {
  QString r;
  const qsizetype n = entero.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) r += miles;
    r += entero[i];
  }
  return r;
}

// A number with `decimales` digits, grouped or not.
QString Numero(double v, int decimales, bool agrupar, QChar decimal, QChar miles) {
  const double r = Redondear(v, decimales);
  QString t = QString::number(std::fabs(r), 'f', decimales);
  QString entero = t, fraccion;
  if (const qsizetype p = t.indexOf(u'.'); p >= 0) {
    entero = t.left(p);
    fraccion = t.mid(p + 1);
  }
  QString s = agrupar ? Agrupar(entero, miles) : entero;
  if (!fraccion.isEmpty()) s += decimal + fraccion;
  return (r < 0 ? QStringLiteral("-") : QString()) + s;
}

// FORMAT(valor, formato[, cultura]) with the .NET formats scripts use:
// dates by pattern or "d"/"D"/"t"/"T", numbers "N2", "F2", "D5", "P1",
// "C2" and patterns of 0, # and separators. Another one fails: a value
// written some other way would be a different answer.
void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(2, argv)) return sqlite3_result_null(ctx);
  const QString formato = Texto(argv[1]);
  QChar decimal, miles;
  if (!Separadores(argc > 2 ? Texto(argv[2]) : QString(), decimal, miles))
    return Error(ctx, Condicion::NoCalculable, {QStringLiteral("FORMAT con la referencia cultural '%1'").arg(Texto(argv[2]))});
  auto rechazar = [&] {
    Error(ctx, Condicion::NoCalculable, {QStringLiteral("FORMAT con el formato '%1'").arg(formato)});
  };
  if (!EsNumero(argv[0])) {
    const QDateTime f = LeerFecha(Texto(argv[0]), -1, OrdenDe(ctx));
    if (!f.isValid()) return sqlite3_result_null(ctx);
    if (formato == u"d") return Resultado(ctx, FormatoFecha(f, QStringLiteral("dd/MM/yyyy")));
    if (formato == u"D") return Resultado(ctx, FormatoFecha(f, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy")));
    if (formato == u"t") return Resultado(ctx, FormatoFecha(f, QStringLiteral("HH:mm")));
    if (formato == u"T") return Resultado(ctx, FormatoFecha(f, QStringLiteral("HH:mm:ss")));
    if (formato.size() < 2) return rechazar();
    return Resultado(ctx, FormatoFecha(f, formato));
  }
  const double v = sqlite3_value_double(argv[0]);
  static const QRegularExpression estandar(QStringLiteral("^([NnFfDdPpCc])(\\d{0,2})$"));
  const auto m = estandar.match(formato);
  if (m.hasMatch()) {
    const QChar c = m.captured(1).at(0).toUpper();
    const bool hay = !m.captured(2).isEmpty();
    const int n = m.captured(2).toInt();
    switch (c.unicode()) {
      case 'N': return Resultado(ctx, Numero(v, hay ? n : 2, true, decimal, miles));
      case 'F': return Resultado(ctx, Numero(v, hay ? n : 2, false, decimal, miles));
      case 'C': return Resultado(ctx, QStringLiteral("$ ") + Numero(v, hay ? n : 2, true, decimal, miles));
      case 'P': return Resultado(ctx, Numero(v * 100, hay ? n : 2, true, decimal, miles) + QStringLiteral(" %"));
      case 'D': {
        if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) return sqlite3_result_null(ctx);
        const sqlite3_int64 e = sqlite3_value_int64(argv[0]);
        QString t = QString::number(e < 0 ? -e : e).rightJustified(n, u'0');
        return Resultado(ctx, (e < 0 ? QStringLiteral("-") : QString()) + t);
      }
      default: break;
    }
  }
  static const QRegularExpression patron(QStringLiteral("^([#0,]*)(?:\\.([0#]*))?$"));
  const auto p = patron.match(formato);
  if (!p.hasMatch() || formato.isEmpty()) return rechazar();
  const QString entero = p.captured(1), fraccion = p.captured(2);
  const int obligatorios = static_cast<int>(fraccion.count(u'0'));
  QString r = Numero(v, static_cast<int>(fraccion.size()), entero.contains(u','), decimal, miles);
  // Optional decimals (#) without value go, and the separator with them.
  if (fraccion.size() > obligatorios && r.contains(decimal)) {
    while (r.endsWith(u'0') && r.size() - r.indexOf(decimal) - 1 > obligatorios) r.chop(1);
    if (r.endsWith(decimal)) r.chop(1);
  }
  // Leading zeros the pattern asks for.
  const int cerosEnteros = static_cast<int>(entero.count(u'0'));
  QString signo;
  if (r.startsWith(u'-')) {
    signo = QStringLiteral("-");
    r.remove(0, 1);
  }
  qsizetype finEntero = r.indexOf(decimal);
  if (finEntero < 0) finEntero = r.size();
  QString parteEntera = r.left(finEntero);
  parteEntera.remove(miles);
  if (parteEntera == u"0" && cerosEnteros == 0) parteEntera.clear();
  parteEntera = parteEntera.rightJustified(cerosEnteros, u'0');
  if (entero.contains(u',')) parteEntera = Agrupar(parteEntera, miles);
  Resultado(ctx, signo + parteEntera + r.mid(finEntero));
}

}  // namespace tamblor::funciones
