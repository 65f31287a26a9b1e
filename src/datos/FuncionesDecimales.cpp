#include "datos/FuncionesDecimales.h"

#include "datos/FuncionesInternas.h"

#include <QString>

#include <algorithm>
#include <array>
#include <bit>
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
using u128 = unsigned __int128;

// The most significant digits the engine holds exactly: what a double
// gives back unchanged through its shortest decimal text.
constexpr int kCifrasExactas = 15;
// Intermediate values stay below 10^37, well inside 128 bits.
constexpr int kCifrasIntermedias = 37;

constexpr std::array<i128, 39> TablaPotencias() {
  std::array<i128, 39> t{};
  t[0] = 1;
  for (size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
  return t;
}
constexpr std::array<i128, 39> kPotencias = TablaPotencias();

// The powers of ten a double holds exactly.
constexpr std::array<double, 23> kPotenciasDobles = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

i128 Potencia(int n) {
  if (n <= 0) return 1;
  if (n < static_cast<int>(kPotencias.size())) return kPotencias[static_cast<size_t>(n)];
  u128 r = 1;  // past 128 bits: it only ever multiplies a zero
  for (int i = 0; i < n; ++i) r *= 10;
  return static_cast<i128>(r);
}

i128 Absoluto(i128 v) { return v < 0 ? -v : v; }

bool Cabe64(i128 m) { return m >= INT64_MIN && m <= INT64_MAX; }

[[gnu::always_inline]] inline int Cifras64(std::uint64_t u) {
  if (u == 0) return 0;
  const int t = ((64 - __builtin_clzll(u)) * 1233) >> 12;
  return t + (u >= static_cast<std::uint64_t>(kPotencias[static_cast<size_t>(t)]) ? 1 : 0);
}

int Cifras(i128 m) {
  const u128 a = static_cast<u128>(Absoluto(m));
  const auto alto = static_cast<std::uint64_t>(a >> 64);
  if (alto == 0) return Cifras64(static_cast<std::uint64_t>(a));
  // From the bits: t or t + 1 digits.
  const int t = ((128 - __builtin_clzll(alto)) * 1233) >> 12;
  return t + (a >= static_cast<u128>(kPotencias[static_cast<size_t>(t)]) ? 1 : 0);
}

// m x 10^-escala.
struct Exacto {
  i128 m = 0;
  int escala = 0;
};

// The digits of x without its trailing zeros; with `sinCeros`, x's
// digits without them and how many there were.
struct SinCeros {
  i128 m = 0;
  int ceros = 0;
};
int Significativas(Exacto x, SinCeros* sinCeros = nullptr) {
  i128 m = Absoluto(x.m);
  int z = 0;
  if (m != 0) {
    while ((m >> 64) != 0 && m % 10 == 0) {
      m /= 10;
      ++z;
    }
    if ((m >> 64) == 0) {
      auto u = static_cast<std::uint64_t>(m);
      while (u % 10 == 0) {
        u /= 10;
        ++z;
      }
      m = u;
    }
  }
  if (sinCeros) *sinCeros = SinCeros{x.m < 0 ? -m : m, z};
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
  i128 q, resto;
  if (quitar <= 18 && Cabe64(x.m)) {
    // In 64 bits: a 128-bit division is many times dearer.
    const auto m = static_cast<std::int64_t>(x.m), d64 = static_cast<std::int64_t>(d);
    q = m / d64;
    resto = Absoluto(m % d64);
  } else {
    q = x.m / d;
    resto = Absoluto(x.m % d);
  }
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

// The powers of ten from 10^-8 to 10^15, to find a double's decade.
constexpr int kMenorDecada = -8;
constexpr std::array<double, 24> kDecadas = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3,
                                             1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The last double an operation gave and its reading, so that a sum of
// those results does not work it out again. The reading is the double's
// own: whoever gave it, it is right for those bits.
struct Leido {
  std::uint64_t bits = 0;
  bool valido = false;
  Exacto x;
};
thread_local Leido tUltimo;

// The decimal of 15 significant digits a double stands for, as its text
// "%.14e" reads (see Leer), worked out without the text: k, its 15 digits,
// divided by 10^(14 - e) must give the double back, and then no other
// decimal of 15 digits does. False for a double that is not so (it has
// more digits) or out of the decades where 10^(14 - e) is exact.
bool LeerDoble(double d, Exacto& x) {
  if (tUltimo.valido && tUltimo.bits == std::bit_cast<std::uint64_t>(d)) {
    x = tUltimo.x;
    return true;
  }
  if (d == 0) {
    x = Exacto{0, kCifrasExactas - 1};
    return true;
  }
  const double a = std::fabs(d);
  if (!(a >= kDecadas.front() && a < kDecadas.back())) return false;
  // floor(log10 a): from the binary exponent, that or one more.
  const int exponente2 = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff) - 1023;
  int e = (exponente2 * 1233) >> 12;
  if (a >= kDecadas[static_cast<size_t>(e + 1 - kMenorDecada)]) ++e;
  const int escala = kCifrasExactas - 1 - e;
  if (escala < 0 || escala >= static_cast<int>(kPotenciasDobles.size())) return false;
  const double p = kPotenciasDobles[static_cast<size_t>(escala)];
  // Rounded half up: exact, a * p + 0.5 being below 2^53.
  const auto k = static_cast<long long>(a * p + 0.5);
  if (k < 100000000000000LL || k >= 1000000000000000LL || static_cast<double>(k) / p != a) return false;
  x = Exacto{d < 0 ? -k : k, escala};
  return true;
}

Lectura Leer(sqlite3_value* v, Exacto& x) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Lectura::Nulo;
    case SQLITE_INTEGER: x = Exacto{sqlite3_value_int64(v), 0}; return Lectura::Numero;
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(v);
      if (!std::isfinite(d)) return Lectura::Fuera;
      if (LeerDoble(d, x)) return Lectura::Numero;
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

QString NombreTipo(sqlite3_value* tipo) { return tipo ? Texto(tipo) : QStringLiteral("numeric"); }

// Reads an argument; false when the call is answered already (NULL or
// an error). `tipo` is the value holding the type's name, made a text only
// for a message.
bool Argumento(sqlite3_context* ctx, sqlite3_value* v, Exacto& x, sqlite3_value* tipo) {
  switch (Leer(v, x)) {
    case Lectura::Numero: return true;
    case Lectura::Nulo: sqlite3_result_null(ctx); return false;
    case Lectura::NoNumero:
      Fallar(ctx, Condicion::ConversionNumerica, {QStringLiteral("varchar"), NombreTipo(tipo)});
      return false;
    case Lectura::Fuera:
      Fallar(ctx, Condicion::Desbordamiento, {NombreTipo(tipo)});
      return false;
  }
  return false;
}

// The double nearest x, as strtod gives it from x's text: a quotient or a
// product of two doubles that are exact is rounded once, as strtod rounds.
double Doble(const Exacto& x, const SinCeros& c) {
  const int escala = x.escala - c.ceros;
  if (std::abs(escala) < static_cast<int>(kPotenciasDobles.size())) {
    const i128 m = c.m;
    if (Absoluto(m) < (static_cast<i128>(1) << 53)) {
      const double d = static_cast<double>(static_cast<std::int64_t>(m));
      return escala >= 0 ? d / kPotenciasDobles[static_cast<size_t>(escala)]
                         : d * kPotenciasDobles[static_cast<size_t>(-escala)];
    }
  }
  const QByteArray t = Escrito(x).toLatin1();
  return std::strtod(t.constData(), nullptr);
}

// The value as SQLite keeps it: an integer when whole, else the double
// nearest its decimal. Refused beyond the digits a double holds exactly.
void Devolver(sqlite3_context* ctx, Exacto x) {
  SinCeros c;
  if (Significativas(x, &c) > kCifrasExactas) return Fallar(ctx, Condicion::CifrasExactas, {Escrito(x)});
  // A type with decimals gives a REAL, a whole one an INTEGER.
  if (x.escala == 0 && Absoluto(x.m) <= static_cast<i128>(INT64_MAX))
    return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(x.m));
  sqlite3_result_double(ctx, Doble(x, c));
}

bool EsTipo(sqlite3_value* tipo, const char* nombre) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(tipo));
  return t && std::strcmp(t, nombre) == 0;
}

// Whether x, at the type's scale, fits its precision (MONEY and SMALLMONEY:
// their ranges).
bool Cabe(const Exacto& x, int precision, sqlite3_value* tipo) {
  const i128 m = Absoluto(x.m);
  if (EsTipo(tipo, "money")) return m <= static_cast<i128>(INT64_MAX);
  if (EsTipo(tipo, "smallmoney")) return m <= static_cast<i128>(INT32_MAX);
  return Cifras(m) <= precision;
}

// The result of the type (p, s, name) in argv[i..i+2], given exactly.
void DevolverDeTipo(sqlite3_context* ctx, Exacto x, sqlite3_value** tipoArgs, bool truncar = false) {
  const int precision = sqlite3_value_int(tipoArgs[0]);
  const int escala = sqlite3_value_int(tipoArgs[1]);
  x = Redondear(x, escala, truncar);
  if (!Escalar(x, escala) || !Cabe(x, precision, tipoArgs[2]))
    return Fallar(ctx, Condicion::Desbordamiento, {Texto(tipoArgs[2])});
  Devolver(ctx, x);
}

void FnDec(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Exacto x;
  if (!Argumento(ctx, argv[0], x, argv[3])) return;
  DevolverDeTipo(ctx, x, argv + 1);
}

// A number of at most 18 digits read as Leer reads it, in 64 bits.
struct Corto {
  std::int64_t m = 0;
  int escala = 0;
};

// `escala`: the scale to try first; a value that has no more decimals is
// read at it, its digits then need no cut.
bool LeerCorto(sqlite3_value* v, int tipo, int escala, Corto& c) {
  switch (tipo) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 i = sqlite3_value_int64(v);
      if (i <= -kPotencias[18] || i >= kPotencias[18]) return false;
      c = Corto{i, 0};
      return true;
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_value_double(v);
      if (escala >= 0 && escala < static_cast<int>(kPotenciasDobles.size())) {
        // Of at most 15 digits, the one decimal that gives d back: the reading.
        const double p = kPotenciasDobles[static_cast<size_t>(escala)], a = std::fabs(d) * p;
        if (a < 1e15) {
          const auto k = static_cast<std::int64_t>(a + 0.5);
          if (static_cast<double>(k) / p == std::fabs(d)) {
            c = Corto{d < 0 ? -k : k, escala};
            return true;
          }
        }
      }
      Exacto x;
      if (!LeerDoble(d, x)) return false;
      c = Corto{static_cast<std::int64_t>(x.m), x.escala};
      return true;
    }
    default: return false;
  }
}

bool EscalarCorto(Corto& c, int escala) {
  if (escala <= c.escala) return true;
  if (escala - c.escala > 18 ||
      __builtin_mul_overflow(c.m, static_cast<std::int64_t>(kPotencias[static_cast<size_t>(escala - c.escala)]), &c.m))
    return false;
  c.escala = escala;
  return true;
}

// + - * of two numbers that fit 64 bits all the way, with the same steps
// as the general path (DevolverDeTipo, Devolver); false, with nothing
// answered, for anything else: the general path answers it.
bool OperarCorto(sqlite3_context* ctx, sqlite3_value** argv, int tipoA, int tipoB) {
  const auto* op = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  if (!op || (*op != '+' && *op != '-' && *op != '*') || op[1] != '\0') return false;
  const int precision = sqlite3_value_int(argv[3]);
  const int escala = sqlite3_value_int(argv[4]);
  Corto a, b, r;
  if (!LeerCorto(argv[0], tipoA, escala, a) || !LeerCorto(argv[2], tipoB, escala, b)) return false;
  if (*op == '*') {
    // The general path's bound on the factors' digits: never reached by 18 and 18.
    if (__builtin_mul_overflow(a.m, b.m, &r.m)) return false;
    r.escala = a.escala + b.escala;
  } else {
    const int comun = std::max(a.escala, b.escala);
    if (!EscalarCorto(a, comun) || !EscalarCorto(b, comun)) return false;
    if (*op == '+' ? __builtin_add_overflow(a.m, b.m, &r.m) : __builtin_sub_overflow(a.m, b.m, &r.m)) return false;
    r.escala = comun;
  }
  // Redondear, half away from zero.
  if (escala < r.escala) {
    const int quitar = r.escala - escala;
    if (quitar > 18) return false;
    const auto d = static_cast<std::int64_t>(kPotencias[static_cast<size_t>(quitar)]);
    std::int64_t q = r.m / d;
    const std::int64_t resto = r.m % d;
    if ((resto < 0 ? -resto : resto) >= d - (resto < 0 ? -resto : resto)) q += r.m < 0 ? -1 : 1;
    r = Corto{q, escala};
  }
  if (!EscalarCorto(r, escala) || r.m == INT64_MIN) return false;
  // Cabe.
  const auto magnitud = static_cast<std::uint64_t>(r.m < 0 ? -r.m : r.m);
  const auto* tipo = reinterpret_cast<const char*>(sqlite3_value_text(argv[5]));
  if (!tipo) return false;
  const bool cabe = (*tipo == 'm' && std::strcmp(tipo, "money") == 0) ? true
                    : (*tipo == 's' && std::strcmp(tipo, "smallmoney") == 0)
                        ? magnitud <= static_cast<std::uint64_t>(INT32_MAX)
                        : Cifras64(magnitud) <= precision;
  if (!cabe) return false;
  // Devolver.
  if (r.escala == 0) {
    if (Cifras64(magnitud) > kCifrasExactas) return false;
    sqlite3_result_int64(ctx, r.m);
    return true;
  }
  std::uint64_t u = magnitud;
  int ceros = 0;
  if (u != 0)
    while (u % 10 == 0) {
      u /= 10;
      ++ceros;
    }
  if (Cifras64(u) > kCifrasExactas) return false;
  const int e = r.escala - ceros;
  if (e <= -static_cast<int>(kPotenciasDobles.size()) || e >= static_cast<int>(kPotenciasDobles.size())) return false;
  const double d = r.m < 0 ? -static_cast<double>(u) : static_cast<double>(u);
  const double resultado = e >= 0 ? d / kPotenciasDobles[static_cast<size_t>(e)]
                                  : d * kPotenciasDobles[static_cast<size_t>(-e)];
  // Its reading: the same decimal with 15 digits (u has no more, and the
  // double nearest it gives it back).
  const int cifras = Cifras64(u);
  const int lectura = u == 0 ? kCifrasExactas - 1 : e + kCifrasExactas - cifras;
  if (lectura >= 0 && lectura < static_cast<int>(kPotenciasDobles.size())) {
    const auto m = static_cast<std::int64_t>(u == 0 ? 0 : u * static_cast<std::uint64_t>(kPotencias[static_cast<size_t>(kCifrasExactas - cifras)]));
    tUltimo = Leido{std::bit_cast<std::uint64_t>(resultado), true, Exacto{r.m < 0 ? -m : m, lectura}};
  }
  sqlite3_result_double(ctx, resultado);
  return true;
}

void FnDecOp(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* tipo = argv[5];
  const int tipoA = sqlite3_value_type(argv[0]), tipoB = sqlite3_value_type(argv[2]);
  if (tipoA == SQLITE_NULL || tipoB == SQLITE_NULL) return sqlite3_result_null(ctx);
  if (OperarCorto(ctx, argv, tipoA, tipoB)) return;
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
  sqlite3_value* tipo = argv[5];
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
  bool cabe;
  if (x.escala <= total.escala) {
    // The usual step, the total at its scale already: neither may reach
    // 37 digits there.
    const i128 tope = kPotencias[kCifrasIntermedias - 1];
    cabe = Escalar(x, total.escala) && Absoluto(total.m) < tope && Absoluto(x.m) < tope;
  } else {
    cabe = Escalar(total, x.escala) && Cifras(total.m) < kCifrasIntermedias && Cifras(x.m) < kCifrasIntermedias;
  }
  if (!cabe) {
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
  if (!Argumento(ctx, argv[0], x, nullptr)) return;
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
