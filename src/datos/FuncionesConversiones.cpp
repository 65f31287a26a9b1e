// CAST and CONVERT to texts, integers, BIT, DECIMAL and binary types, as the
// server converts; TSQL_COMO, a conversion to text and LIKE in one call.
#include "datos/FuncionesInternas.h"
#include "datos/FuncionesComo.h"
#include "platform/Codificacion.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tamblor::funciones {

QString TextoDeNumero(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return QString::number(sqlite3_value_int64(v));
  const double d = sqlite3_value_double(v);
  return QString::number(d, 'g', 15);
}

// Whole numbers in decimal without snprintf: a search converts one for
// every row. Returns the length written at the end of `buf`.
int Decimal(sqlite3_int64 v, char (&buf)[24], const char*& inicio) {
  char* p = buf + sizeof buf;
  unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = '-';
  inicio = p;
  return static_cast<int>(buf + sizeof buf - p);
}

// CONVERT(NVARCHAR[(largo)], valor[, estilo]) of a value that is not NULL.
// The common cases, a whole number or a text that fits, give their UTF-8
// bytes in `bytes`/`n` (pointing into `buf` or into the value) with no trip
// through QString; the others give `s`. False after an error was reported.
struct Convertido {
  const char* bytes = nullptr;
  int n = 0;
  bool elMismo = false;  // the bytes are the value's own text
  QString s;
};

// The flags of TSQL_TEXTO's last argument.
constexpr int kTextoFijo = 1;  // CHAR, NCHAR: padded with blanks
constexpr int kTextoAnsi = 4;  // CHAR, VARCHAR: a number too long shows "*"
// 16 * (n + 1): the value is a DATETIME2(n) or TIME(n), shown with n digits.
constexpr int kTextoPrecision = 16;

// A stored DATETIME2 or TIME text with `precision` digits of the second, as
// the server writes it with no style or styles 21, 25 and 121; empty for
// another style or a text of another shape.
QString FechaConPrecision(const QString& texto, int estilo, int precision) {
  if (estilo != -1 && estilo != 21 && estilo != 25 && estilo != 121) return {};
  static const QRegularExpression re(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} )?(\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,7}))?$"));
  const auto m = re.match(texto);
  if (!m.hasMatch()) return {};
  QString r = m.captured(1) + m.captured(2);
  if (precision > 0) r += u'.' + m.captured(3).leftJustified(7, u'0').left(precision);
  return r;
}

bool Convertir(sqlite3_context* ctx, sqlite3_value* valor, sqlite3_value* estilo, int largo, int banderas, char (&buf)[24],
               Convertido& r) {
  const bool fijo = banderas & kTextoFijo;
  const int precision = banderas / kTextoPrecision - 1;
  const int tipo = sqlite3_value_type(valor);
  if (!fijo && precision < 0) {
    if (tipo == SQLITE_INTEGER) {
      r.n = Decimal(sqlite3_value_int64(valor), buf, r.bytes);
      if (largo < 0 || r.n <= largo) return true;
    } else if (tipo == SQLITE_TEXT && sqlite3_value_type(estilo) == SQLITE_NULL) {
      // No more bytes than the length means no more characters either.
      r.bytes = reinterpret_cast<const char*>(sqlite3_value_text(valor));
      r.n = sqlite3_value_bytes(valor);
      r.elMismo = true;
      if (largo < 0 || r.n <= largo) return true;
      r.elMismo = false;
    }
  }
  r.bytes = nullptr;
  QString& t = r.s;
  if (EsNumero(valor)) {
    t = TextoDeNumero(valor);
    if (largo >= 0 && t.size() > largo) {
      // Too short for the number: a whole number into CHAR or VARCHAR shows
      // "*", anything else fails, as on the server.
      if (sqlite3_value_type(valor) == SQLITE_INTEGER && (banderas & kTextoAnsi)) {
        t = QStringLiteral("*");
        if (fijo) t = t.leftJustified(largo, u' ');
        return true;
      }
      Error(ctx, Condicion::Desbordamiento,
            {(banderas & kTextoAnsi) ? QStringLiteral("varchar") : QStringLiteral("nvarchar")});
      return false;
    }
  } else {
    t = Texto(valor);
    const QString conPrecision =
        precision < 0 ? QString()
                      : FechaConPrecision(t, sqlite3_value_type(estilo) == SQLITE_NULL ? -1 : sqlite3_value_int(estilo),
                                          precision);
    if (!conPrecision.isEmpty()) {
      t = conPrecision;
    } else if (sqlite3_value_type(estilo) != SQLITE_NULL && PareceFecha(t)) {
      const QDateTime f = LeerFecha(t);
      const QString conEstilo = f.isValid() ? FormatoEstilo(f, sqlite3_value_int(estilo)) : QString();
      if (f.isValid() && conEstilo.isEmpty()) {
        Error(ctx, Condicion::EstiloNoValido, {QString::number(sqlite3_value_int(estilo))});
        return false;
      }
      if (!conEstilo.isEmpty()) t = conEstilo;
    }
  }
  if (largo >= 0 && t.size() > largo) t.truncate(largo);
  if (fijo && largo >= 0) t = t.leftJustified(largo, u' ');
  return true;
}

// TSQL_TEXTO(valor, estilo, largo, fijo)
void FnTexto(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  char buf[24];
  Convertido c;
  if (!Convertir(ctx, argv[0], argv[1], sqlite3_value_int(argv[2]), sqlite3_value_int(argv[3]), buf, c)) return;
  if (!c.bytes) return Resultado(ctx, c.s);
  if (c.elMismo) return sqlite3_result_value(ctx, argv[0]);
  sqlite3_result_text(ctx, c.bytes, c.n, SQLITE_TRANSIENT);
}

// TSQL_COMO(patron, valor, estilo, largo, fijo): TSQL_TEXTO(valor, estilo,
// largo, fijo) LIKE patron in one call, without the text in between: a text
// value is matched on its own bytes, cut to the length.
void FnComo(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  auto* patron = static_cast<const PatronComo*>(sqlite3_get_auxdata(ctx, 0));
  std::unique_ptr<PatronComo> nuevo;
  if (!patron) {
    nuevo = std::make_unique<PatronComo>(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
    patron = nuevo.get();
  }
  const int largo = sqlite3_value_int(argv[3]), banderas = sqlite3_value_int(argv[4]);
  int corte = -1;
  const unsigned char* bytes = nullptr;
  // A text that the conversion would give back as it is: no style, no
  // padding, no digits of a second.
  if (sqlite3_value_type(argv[1]) == SQLITE_TEXT && sqlite3_value_type(argv[2]) == SQLITE_NULL &&
      !(banderas & kTextoFijo) && banderas / kTextoPrecision == 0) {
    bytes = sqlite3_value_text(argv[1]);
    corte = BytesDeCaracteres(bytes, sqlite3_value_bytes(argv[1]), largo);
  }
  bool coincide;
  if (corte >= 0) {
    coincide = patron->Coincide(bytes, corte);
  } else {
    char buf[24];
    Convertido c;
    if (!Convertir(ctx, argv[1], argv[2], largo, banderas, buf, c)) return;
    QByteArray utf8;
    if (!c.bytes) {
      utf8 = c.s.toUtf8();
      c.bytes = utf8.constData();
      c.n = static_cast<int>(utf8.size());
    }
    coincide = patron->Coincide(reinterpret_cast<const unsigned char*>(c.bytes), c.n);
  }
  sqlite3_result_int(ctx, coincide);
  if (nuevo) sqlite3_set_auxdata(ctx, 0, nuevo.release(), [](void* x) { delete static_cast<PatronComo*>(x); });
}

void Desbordamiento(sqlite3_context* ctx, const QString& tipo) { Error(ctx, Condicion::Desbordamiento, {tipo}); }

// The range of an integer type by its name (INT when unknown).
void RangoEntero(const char* tipo, sqlite3_int64& menor, sqlite3_int64& mayor) {
  if (tipo && std::strcmp(tipo, "BIGINT") == 0) {
    menor = INT64_MIN;
    mayor = INT64_MAX;
  } else if (tipo && std::strcmp(tipo, "SMALLINT") == 0) {
    menor = -32768;
    mayor = 32767;
  } else if (tipo && std::strcmp(tipo, "TINYINT") == 0) {
    menor = 0;
    mayor = 255;
  } else {
    menor = INT32_MIN;
    mayor = INT32_MAX;
  }
}

// TSQL_ENTERO(valor, 'INT'): CAST and CONVERT to an integer type; a value
// beyond the type's range fails as the server's overflow does.
void FnEntero(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int t = sqlite3_value_type(argv[0]);
  if (t == SQLITE_NULL) return sqlite3_result_null(ctx);
  const char* tipo = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  sqlite3_int64 menor = 0, mayor = 0;
  RangoEntero(tipo, menor, mayor);
  auto devolver = [&](sqlite3_int64 v) {
    if (v < menor || v > mayor) return Desbordamiento(ctx, Texto(argv[1]).toLower());
    sqlite3_result_int64(ctx, v);
  };
  if (t == SQLITE_INTEGER) {
    // An integer value too big for a small integer type names its value.
    const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
    const bool pequeno = tipo && (std::strcmp(tipo, "TINYINT") == 0 || std::strcmp(tipo, "SMALLINT") == 0);
    if (pequeno && (v < menor || v > mayor))
      return Error(ctx, Condicion::DesbordamientoEntero, {Texto(argv[1]).toLower(), QString::number(v)});
    return devolver(v);
  }
  if (t == SQLITE_FLOAT) {
    const double d = std::trunc(sqlite3_value_double(argv[0]));
    // 2^63 and beyond do not fit even a BIGINT.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return Desbordamiento(ctx, Texto(argv[1]).toLower());
    return devolver(static_cast<sqlite3_int64>(d));
  }
  const QString s = Texto(argv[0]);
  double v = 0;
  bool entero = false;
  if (s.trimmed().isEmpty()) return sqlite3_result_int(ctx, 0);
  if (!ANumero(s, v, entero) || !entero)
    return Error(ctx, Condicion::ConversionValor, {QStringLiteral("varchar"), s, Texto(argv[1]).toLower()});
  bool cabe = false;
  const sqlite3_int64 n = s.trimmed().toLongLong(&cabe);
  if (!cabe) return Desbordamiento(ctx, Texto(argv[1]).toLower());
  devolver(n);
}

void FnBit(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (EsNumero(argv[0])) return sqlite3_result_int(ctx, sqlite3_value_double(argv[0]) != 0);
  const QString s = Texto(argv[0]).trimmed();
  if (s.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, 1);
  if (s.compare(QLatin1StringView("false"), Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, 0);
  double v = 0;
  bool e = false;
  if (!ANumero(s, v, e)) return Error(ctx, Condicion::ConversionValor, {QStringLiteral("varchar"), s, QStringLiteral("bit")});
  sqlite3_result_int(ctx, v != 0);
}

void FnDecimal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  double v = 0;
  if (EsNumero(argv[0])) {
    v = sqlite3_value_double(argv[0]);
  } else {
    bool e = false;
    const QString s = Texto(argv[0]);
    // The server reads an empty or blank text as a float's zero (not as a
    // DECIMAL's: 8114 there).
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL && s.trimmed().isEmpty()) return sqlite3_result_double(ctx, 0);
    if (!ANumero(s, v, e)) return Error(ctx, Condicion::ConversionNumerica, {QStringLiteral("varchar"), QStringLiteral("numeric")});
  }
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_double(ctx, v);
  const int escala = sqlite3_value_int(argv[1]);
  const double r = Redondear(v, escala);
  if (escala == 0) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
  sqlite3_result_double(ctx, r);
}

// TSQL_BINARIO(valor, origen, longitud, fijo): CAST/CONVERT to BINARY(n)
// (fijo 1) or VARBINARY(n) (longitud -1 for MAX) as the server gives the
// bytes. Integers are big-endian in their type's width (`origen` INT,
// BIGINT, SMALLINT, TINYINT, BIT; unknown: INT when it fits, else BIGINT),
// kept to the rightmost bytes or padded with zeros on the left; texts are
// their bytes in the code page (`origen` N: UTF-16LE), cut on the right;
// BINARY(n) pads those with zeros on the right.
void FnBinario(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int clase = sqlite3_value_type(argv[0]);
  if (clase == SQLITE_NULL) return sqlite3_result_null(ctx);
  const QString origen = Texto(argv[1]);
  const sqlite3_int64 longitud = sqlite3_value_int64(argv[2]);
  const bool fijo = sqlite3_value_int(argv[3]) != 0;
  const bool entero = origen == u"INT" || origen == u"BIGINT" || origen == u"SMALLINT" || origen == u"TINYINT" ||
                      origen == u"BIT" || (origen.isEmpty() && clase == SQLITE_INTEGER);
  QByteArray b;
  if (entero) {
    const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
    int ancho = 4;
    if (origen == u"BIGINT" || (origen.isEmpty() && (v < INT32_MIN || v > INT32_MAX))) ancho = 8;
    else if (origen == u"SMALLINT") ancho = 2;
    else if (origen == u"TINYINT" || origen == u"BIT") ancho = 1;
    for (int i = ancho - 1; i >= 0; --i) b.append(static_cast<char>((static_cast<quint64>(v) >> (8 * i)) & 0xFF));
    if (longitud >= 0 && b.size() > longitud) b = b.right(static_cast<qsizetype>(longitud));
    if (fijo && b.size() < longitud) b.prepend(QByteArray(static_cast<qsizetype>(longitud) - b.size(), '\0'));
    return sqlite3_result_blob64(ctx, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
  }
  if (clase == SQLITE_FLOAT)
    return Error(ctx, Condicion::ConversionFloatBinario, {fijo ? QStringLiteral("binary") : QStringLiteral("varbinary")});
  if (clase == SQLITE_BLOB) {
    b = QByteArray(static_cast<const char*>(sqlite3_value_blob(argv[0])), sqlite3_value_bytes(argv[0]));
  } else if (origen == u"N") {
    const QString t = Texto(argv[0]);
    for (QChar c : t) {
      b.append(static_cast<char>(c.unicode() & 0xFF));
      b.append(static_cast<char>(c.unicode() >> 8));
    }
  } else {
    b = CodificarAnsi(Texto(argv[0]));
  }
  if (longitud >= 0 && b.size() > longitud) b.truncate(static_cast<qsizetype>(longitud));
  if (fijo && b.size() < longitud) b.append(QByteArray(static_cast<qsizetype>(longitud) - b.size(), '\0'));
  sqlite3_result_blob64(ctx, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
}

}  // namespace tamblor::funciones
