#include "datos/FuncionesDecimales.h"

#include "datos/FuncionesInternas.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tamblor {

namespace {

using funciones::Texto;

using i128 = __int128;

// The most significant digits the engine holds exactly: what a double
// gives back unchanged through its shortest decimal text.
constexpr int kCifrasExactas = 15;
// Intermediate values stay below 10^37, well inside 128 bits.
constexpr int kCifrasIntermedias = 37;

i128 Potencia(int n) {
  i128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

i128 Absoluto(i128 v) { return v < 0 ? -v : v; }

int Cifras(i128 m) {
  m = Absoluto(m);
  int n = 0;
  while (m != 0) {
    m /= 10;
    ++n;
  }
  return n;
}

// m x 10^-escala.
struct Exacto {
  i128 m = 0;
  int escala = 0;
};

int Significativas(Exacto x) {
  i128 m = Absoluto(x.m);
  if (m == 0) return 0;
  while (m % 10 == 0) m /= 10;
  return Cifras(m);
}

// To more places; false beyond the intermediate range.
bool Escalar(Exacto& x, int escala) {
  if (escala <= x.escala) return true;
  if (Cifras(x.m) + escala - x.escala > kCifrasIntermedias) return false;
  x.m *= Potencia(escala - x.escala);
  x.escala = escala;
  return true;
}

// To fewer places (a negative count rounds to tens, hundreds...), half
// away from zero, or toward zero when `truncar`; the value keeps the
// scale `escala` (at least 0).
Exacto Redondear(Exacto x, int lugares, bool truncar) {
  if (lugares >= x.escala) return x;
  const int quitar = x.escala - lugares;
  if (quitar > kCifrasIntermedias + 1) return Exacto{0, std::max(lugares, 0)};
  const i128 d = Potencia(quitar);
  i128 q = x.m / d;
  const i128 resto = Absoluto(x.m % d);
  if (!truncar && resto * 2 >= d) q += x.m < 0 ? -1 : 1;
  Exacto r{q, lugares};
  if (lugares < 0) {
    r.m *= Potencia(-lugares);
    r.escala = 0;
  }
  return r;
}

QString Magnitud(i128 m) {
  m = Absoluto(m);
  if (m == 0) return QStringLiteral("0");
  std::string s;
  while (m != 0) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  }
  return QString::fromLatin1(s);
}

// The text with exactly x.escala decimals; `miles` groups the integer part.
QString Escrito(Exacto x, bool miles = false) {
  QString d = Magnitud(x.m);
  while (d.size() <= x.escala) d.prepend(u'0');
  QString entera = d.left(d.size() - x.escala);
  const QString fraccion = d.mid(d.size() - x.escala);
  if (miles)
    for (qsizetype i = entera.size() - 3; i > 0; i -= 3) entera.insert(i, u',');
  QString r = (x.m < 0 ? QStringLiteral("-") : QString()) + entera;
  if (x.escala > 0) r += u'.' + fraccion;
  return r;
}

enum class Lectura { Numero, Nulo, NoNumero, Fuera };

// A number written with an optional sign, point and exponent.
Lectura DesdeTexto(const char* p, Exacto& x) {
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  bool negativo = false;
  if (*p == '+' || *p == '-') negativo = *p++ == '-';
  i128 m = 0;
  int escala = 0, cifras = 0, significativas = 0;
  bool punto = false;
  for (;; ++p) {
    if (*p == '.' && !punto) {
      punto = true;
      continue;
    }
    if (*p < '0' || *p > '9') break;
    ++cifras;
    if (significativas == 0 && *p == '0') {
      if (punto) ++escala;
      continue;
    }
    if (++significativas > kCifrasIntermedias) return Lectura::Fuera;
    m = m * 10 + (*p - '0');
    if (punto) ++escala;
  }
  if (cifras == 0) return Lectura::NoNumero;
  if (*p == 'e' || *p == 'E') {
    ++p;
    bool expNegativo = false;
    if (*p == '+' || *p == '-') expNegativo = *p++ == '-';
    if (*p < '0' || *p > '9') return Lectura::NoNumero;
    int e = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
      if (e < 10000) e = e * 10 + (*p - '0');
    escala += expNegativo ? e : -e;
  }
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  if (*p != '\0') return Lectura::NoNumero;
  x = Exacto{negativo ? -m : m, escala};
  if (x.escala < 0) {
    x.escala = 0;
    if (m != 0 && Cifras(m) - escala > kCifrasIntermedias) return Lectura::Fuera;
    x.m *= Potencia(-escala);
  }
  if (x.escala > kCifrasIntermedias) x = Redondear(x, kCifrasIntermedias, false);
  return Lectura::Numero;
}

Lectura Leer(sqlite3_value* v, Exacto& x) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Lectura::Nulo;
    case SQLITE_INTEGER: x = Exacto{sqlite3_value_int64(v), 0}; return Lectura::Numero;
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(v);
      if (!std::isfinite(d)) return Lectura::Fuera;
      // The decimal the double stands for, to the digits the engine holds.
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.*e", kCifrasExactas - 1, d);
      return DesdeTexto(buf, x);
    }
    default: return DesdeTexto(reinterpret_cast<const char*>(sqlite3_value_text(v)), x);
  }
}

char kIntentoNumero;

void Fallar(sqlite3_context* ctx, Condicion c, const QStringList& argumentos = {}) {
  if (sqlite3_user_data(ctx) == &kIntentoNumero) return sqlite3_result_null(ctx);
  funciones::Fallar(ctx, NativoDe(c), TextoDe(c, argumentos));
}

// Reads an argument; false when the call is answered already (NULL or
// an error).
bool Argumento(sqlite3_context* ctx, sqlite3_value* v, Exacto& x, const QString& tipo) {
  switch (Leer(v, x)) {
    case Lectura::Numero: return true;
    case Lectura::Nulo: sqlite3_result_null(ctx); return false;
    case Lectura::NoNumero:
      Fallar(ctx, Condicion::ConversionNumerica, {QStringLiteral("varchar"), tipo});
      return false;
    case Lectura::Fuera:
      Fallar(ctx, Condicion::Desbordamiento, {tipo});
      return false;
  }
  return false;
}

// The value as SQLite keeps it: an integer when whole, else the double
// nearest its decimal. Refused beyond the digits a double holds exactly.
void Devolver(sqlite3_context* ctx, Exacto x) {
  if (Significativas(x) > kCifrasExactas) return Fallar(ctx, Condicion::CifrasExactas, {Escrito(x)});
  // A type with decimals gives a REAL, a whole one an INTEGER.
  if (x.escala == 0 && Absoluto(x.m) <= static_cast<i128>(INT64_MAX))
    return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(x.m));
  const QByteArray t = Escrito(x).toLatin1();
  sqlite3_result_double(ctx, std::strtod(t.constData(), nullptr));
}

// Whether x, at the type's scale, fits its precision (MONEY and SMALLMONEY:
// their ranges).
bool Cabe(const Exacto& x, int precision, const QString& tipo) {
  const i128 m = Absoluto(x.m);
  if (tipo == u"money") return m <= static_cast<i128>(INT64_MAX);
  if (tipo == u"smallmoney") return m <= static_cast<i128>(INT32_MAX);
  return Cifras(m) <= precision;
}

// The result of the type (p, s, name) in argv[i..i+2], given exactly.
void DevolverDeTipo(sqlite3_context* ctx, Exacto x, sqlite3_value** tipoArgs, bool truncar = false) {
  const int precision = sqlite3_value_int(tipoArgs[0]);
  const int escala = sqlite3_value_int(tipoArgs[1]);
  const QString tipo = Texto(tipoArgs[2]);
  x = Redondear(x, escala, truncar);
  if (!Escalar(x, escala) || !Cabe(x, precision, tipo)) return Fallar(ctx, Condicion::Desbordamiento, {tipo});
  Devolver(ctx, x);
}

void FnDec(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Exacto x;
  if (!Argumento(ctx, argv[0], x, Texto(argv[3]))) return;
  DevolverDeTipo(ctx, x, argv + 1);
}

void FnDecOp(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const QString tipo = Texto(argv[5]);
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  Exacto a, b;
  if (!Argumento(ctx, argv[0], a, tipo) || !Argumento(ctx, argv[2], b, tipo)) return;
  const char* op = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const int escala = sqlite3_value_int(argv[4]);
  auto fuera = [&] { Fallar(ctx, Condicion::CifrasExactas, {Escrito(a) + QLatin1Char(op ? *op : ' ') + Escrito(b)}); };
  Exacto r;
  switch (op ? *op : 0) {
    case '+':
    case '-': {
      const int comun = std::max(a.escala, b.escala);
      if (!Escalar(a, comun) || !Escalar(b, comun)) return fuera();
      r = Exacto{*op == '+' ? a.m + b.m : a.m - b.m, comun};
      break;
    }
    case '*': {
      if (Cifras(a.m) + Cifras(b.m) > kCifrasIntermedias) return fuera();
      r = Exacto{a.m * b.m, a.escala + b.escala};
      break;
    }
    case '/': {
      if (b.m == 0) return Fallar(ctx, Condicion::DivisionEntreCero);
      // Cut, not rounded, at the result's scale.
      i128 num = a.m, den = b.m;
      const int k = escala + b.escala - a.escala;
      if (k >= 0) {
        if (Cifras(num) + k > kCifrasIntermedias) return fuera();
        num *= Potencia(k);
      } else {
        if (Cifras(den) - k > kCifrasIntermedias) return fuera();
        den *= Potencia(-k);
      }
      r = Exacto{num / den, escala};
      return DevolverDeTipo(ctx, r, argv + 3, true);
    }
    case '%': {
      if (b.m == 0) return Fallar(ctx, Condicion::DivisionEntreCero);
      const int comun = std::max(a.escala, b.escala);
      if (!Escalar(a, comun) || !Escalar(b, comun)) return fuera();
      r = Exacto{a.m % b.m, comun};
      break;
    }
    default: return sqlite3_result_null(ctx);
  }
  DevolverDeTipo(ctx, r, argv + 3);
}

void FnDecRound(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const QString tipo = Texto(argv[5]);
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  Exacto x;
  if (!Argumento(ctx, argv[0], x, tipo)) return;
  const sqlite3_int64 lugares = sqlite3_value_int64(argv[1]);
  const bool truncar = sqlite3_value_type(argv[2]) != SQLITE_NULL && sqlite3_value_int64(argv[2]) != 0;
  if (lugares < -kCifrasIntermedias) return DevolverDeTipo(ctx, Exacto{}, argv + 3);
  x = Redondear(x, static_cast<int>(std::min<sqlite3_int64>(lugares, 38)), truncar);
  DevolverDeTipo(ctx, x, argv + 3);
}

// The exact sum, also over a window's moving frame (values leave it by
// the inverse step); after a value that could not be added it stays the
// error.
// SQLite's aggregate memory is aligned to 8 bytes only: the total is kept
// as bytes.
struct Suma {
  unsigned char total[sizeof(i128)];
  int escala;
  long long cuenta;  // values in the sum, NULLs aside
  bool fallo;

  Exacto Total() const {
    i128 m;
    std::memcpy(&m, total, sizeof m);
    return Exacto{m, escala};
  }
  void Fijar(const Exacto& x) {
    std::memcpy(total, &x.m, sizeof x.m);
    escala = x.escala;
  }
};

void PasoSuma(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<Suma*>(sqlite3_aggregate_context(ctx, sizeof(Suma)));
  if (!s || s->fallo) return;
  Exacto x;
  switch (Leer(argv[0], x)) {
    case Lectura::Nulo: return;
    case Lectura::NoNumero:
      s->fallo = true;
      return Fallar(ctx, Condicion::ConversionNumerica, {QStringLiteral("varchar"), QStringLiteral("numeric")});
    case Lectura::Fuera:
      s->fallo = true;
      return Fallar(ctx, Condicion::Desbordamiento, {QStringLiteral("numeric")});
    case Lectura::Numero: break;
  }
  Exacto total = s->Total();
  const int comun = std::max(total.escala, x.escala);
  if (!Escalar(total, comun) || !Escalar(x, comun) || Cifras(total.m) >= kCifrasIntermedias ||
      Cifras(x.m) >= kCifrasIntermedias) {
    s->fallo = true;
    return Fallar(ctx, Condicion::Desbordamiento, {QStringLiteral("numeric")});
  }
  total.m += x.m;
  s->Fijar(total);
  ++s->cuenta;
}

void InversoSuma(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* s = static_cast<Suma*>(sqlite3_aggregate_context(ctx, sizeof(Suma)));
  Exacto x;
  if (!s || s->fallo || Leer(argv[0], x) != Lectura::Numero) return;
  Exacto total = s->Total();
  const int comun = std::max(total.escala, x.escala);
  if (!Escalar(total, comun) || !Escalar(x, comun)) return;
  total.m -= x.m;
  s->Fijar(total);
  --s->cuenta;
}

void ValorSuma(sqlite3_context* ctx) {
  auto* s = static_cast<Suma*>(sqlite3_aggregate_context(ctx, 0));
  if (!s || s->cuenta == 0) return sqlite3_result_null(ctx);
  if (s->fallo) return;
  Devolver(ctx, s->Total());
}

void FnDecTexto(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Exacto x;
  if (!Argumento(ctx, argv[0], x, QStringLiteral("numeric"))) return;
  int escala = sqlite3_value_int(argv[1]);
  bool miles = false;
  if (sqlite3_value_type(argv[2]) != SQLITE_NULL) {
    // MONEY: two decimals but in style 2 (four); style 1 groups thousands.
    const sqlite3_int64 estilo = sqlite3_value_int64(argv[2]);
    escala = estilo == 2 || estilo == 126 ? 4 : 2;
    miles = estilo == 1;
  }
  const QString tipo = Texto(argv[4]);
  x = Redondear(x, escala, false);
  if (!Escalar(x, escala)) return Fallar(ctx, Condicion::Desbordamiento, {tipo});
  const QByteArray b = Escrito(x, miles).toLatin1();
  // Too long for the text type: refused, as the server does.
  const sqlite3_int64 largo = sqlite3_value_int64(argv[3]);
  if (largo >= 0 && b.size() > largo) return Fallar(ctx, Condicion::Desbordamiento, {tipo});
  sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

}  // namespace

void RegistrarFuncionesDecimales(sqlite3* db) {
  const int f = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function_v2(db, "TSQL_DEC", 4, f, nullptr, FnDec, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_DEC_INTENTO", 4, f, &kIntentoNumero, FnDec, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_DECOP", 6, f, nullptr, FnDecOp, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_DECROUND", 6, f, nullptr, FnDecRound, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_DECTEXTO", 5, f, nullptr, FnDecTexto, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_DECTEXTO_INTENTO", 5, f, &kIntentoNumero, FnDecTexto, nullptr, nullptr, nullptr);
  sqlite3_create_window_function(db, "TSQL_DECSUM", 1, SQLITE_UTF8, nullptr, PasoSuma, ValorSuma, ValorSuma, InversoSuma,
                                 nullptr);
}

}  // namespace tamblor
