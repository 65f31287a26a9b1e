/*
 * Reads numbers written as text, as digits and a power of ten, then as a double or a Decimal. The
 * reading is lenient: blanks are trimmed, a sign is allowed, the chosen decimal separator is
 * honoured, the other one may group digits, and an exponent and &H or &O literals are accepted.
 * Leer is the shared first step of every text conversion, and ADoble or Decimal::DesdeCifras
 * finish it. Non-numbers, overflows, NaN and division by zero become ErrorEjecucion. The rest
 * writes numbers back to text with the separator, rounds half to even into 32-bit integers and
 * wraps Decimal arithmetic so that an empty result throws overflow.
 */
#include "util/Conversiones.h"

#include "util/ErroresEjecucion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace tamblor {

namespace {

// A number as the lenient reader finds it: significant digits and a power
// of ten, or the value of a literal.
struct NumeroLeido {
  bool negativo = false;
  std::string cifras;  // ASCII digits, may be empty (zero)
  // The value is cifras × 10^exponente, negated when negativo: "12.50" gives cifras "1250" and
  // exponente -2.
  long long exponente = 0;
};

// Desborde comes only from an &H or &O literal beyond 32 bits.
enum class Lectura { Numero, NoNumero, Desborde };

bool EsBlanco(QChar c) { return c == u' ' || c == u'\t'; }
bool EsCifra(QChar c) { return c >= u'0' && c <= u'9'; }

int ValorCifra(QChar c, int base) {
  int v = -1;
  if (c >= u'0' && c <= u'9') v = c.unicode() - u'0';
  else if (c >= u'a' && c <= u'f') v = c.unicode() - u'a' + 10;
  else if (c >= u'A' && c <= u'F') v = c.unicode() - u'A' + 10;
  return v < base ? v : -1;
}

// Digits of a literal in base 16 or 8, read as 32 bits.
Lectura LeerLiteral(QStringView cifras, int base, int32_t& valor) {
  if (cifras.isEmpty()) return Lectura::NoNumero;
  uint64_t v = 0;
  for (QChar c : cifras) {
    const int d = ValorCifra(c, base);
    if (d < 0) return Lectura::NoNumero;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Checked after every digit, so the 64-bit accumulator never wraps: 0xFFFFFFFF × 16 + 15 still
    // fits.
    if (v > 0xFFFFFFFFull) return Lectura::Desborde;
  }
  // Read as two's complement, so &HFFFFFFFF gives -1 and &H80000000 gives -2147483648.
  valor = static_cast<int32_t>(static_cast<uint32_t>(v));
  return Lectura::Numero;
}

Lectura Leer(const QString& texto, QChar separador, NumeroLeido& n) {
  // The grouping character is whichever of '.' and ',' is not the decimal separator.
  const QChar grupo = separador == u',' ? u'.' : u',';
  qsizetype i = 0;
  qsizetype fin = texto.size();
  while (i < fin && EsBlanco(texto[i])) ++i;
  while (fin > i && EsBlanco(texto[fin - 1])) --fin;
  if (i == fin) return Lectura::NoNumero;
  const QStringView t = QStringView(texto).mid(i, fin - i);
  if (t.size() >= 2 && t[0] == u'&' && (t[1] == u'H' || t[1] == u'h' || t[1] == u'O' || t[1] == u'o')) {
    int32_t v = 0;
    const Lectura l = LeerLiteral(t.mid(2), (t[1] == u'H' || t[1] == u'h') ? 16 : 8, v);
    if (l != Lectura::Numero) return l;
    n.negativo = v < 0;
    // The magnitude is negated in 64 bits because 2147483648, from &H80000000, does not fit in
    // int32.
    n.cifras = std::to_string(v < 0 ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
    return Lectura::Numero;
  }
  qsizetype k = 0;
  if (t[k] == u'+' || t[k] == u'-') {
    n.negativo = t[k] == u'-';
    ++k;
  }
  int cifrasVistas = 0;
  long long decimales = 0;
  auto tomar = [&](QChar c) {
    ++cifrasVistas;
    // A skipped zero still counts as seen, so "000" reads as zero with empty cifras. "0.05" gives
    // cifras "5" and exponente -2.
    if (n.cifras.empty() && c == u'0') return;  // leading zeros carry nothing
    n.cifras.push_back(static_cast<char>(c.unicode()));
  };
  for (; k < t.size(); ++k) {
    if (EsCifra(t[k])) tomar(t[k]);
    else if (t[k] == grupo && cifrasVistas > 0) continue;
    else break;
  }
  if (k < t.size() && t[k] == separador) {
    for (++k; k < t.size() && EsCifra(t[k]); ++k) {
      tomar(t[k]);
      ++decimales;
    }
  }
  // A sign or a separator with no digit at all is not a number.
  if (cifrasVistas == 0) return Lectura::NoNumero;
  long long exp = 0;
  if (k < t.size() && (t[k] == u'E' || t[k] == u'e')) {
    ++k;
    bool negExp = false;
    if (k < t.size() && (t[k] == u'+' || t[k] == u'-')) {
      negExp = t[k] == u'-';
      ++k;
    }
    int cifrasExp = 0;
    for (; k < t.size() && EsCifra(t[k]); ++k) {
      // Exponent digits stop accumulating near a million, so a long exponent cannot overflow.
      // ADoble treats such a magnitude as overflow or zero anyway.
      if (exp < 1000000) exp = exp * 10 + (t[k].unicode() - u'0');
      ++cifrasExp;
    }
    if (cifrasExp == 0) return Lectura::NoNumero;
    if (negExp) exp = -exp;
  }
  // Any character left over makes the whole text a non-number.
  if (k != t.size()) return Lectura::NoNumero;
  n.exponente = exp - decimales;
  return Lectura::Numero;
}

std::optional<double> ADoble(const NumeroLeido& n) {
  if (n.cifras.empty()) return 0.0;
  // The order of magnitude decides overflow and underflow before the text
  // reaches the reader.
  const long long orden = n.exponente + static_cast<long long>(n.cifras.size()) - 1;
  if (orden > 400) return std::nullopt;
  if (orden < -400) return 0.0;
  const std::string s = n.cifras + "e" + std::to_string(n.exponente);
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // Out of range past a positive order means overflow; otherwise the value underflowed and reads
  // as 0.
  if (r.ec == std::errc::result_out_of_range) {
    if (orden > 0) return std::nullopt;
    v = 0.0;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return n.negativo ? -v : v;
}

QString ConSeparador(QString s, QChar separador) {
  if (separador != u'.') s.replace(u'.', separador);
  return s;
}

// printf's %G with the given precision, as the runtime writes it: no "-0".
QString FormatoG(double v, int precision, QChar separador) {
  ComprobarDoble(v);
  // Zero, of either sign, is written as "0", so "-0" never appears.
  if (v == 0) return QStringLiteral("0");
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*G", precision, v);
  return ConSeparador(QString::fromLatin1(buf), separador);
}

Decimal ComprobarDecimal(const std::optional<Decimal>& d) {
  if (!d) throw ErrorEjecucion(kErrDesbordamiento);
  return *d;
}

QString EnBase(double v, int base) {
  // Goes through DobleALargo, so values outside int32 throw. A negative value shows its 32-bit
  // two's complement: -1 gives FFFFFFFF in base 16.
  const uint32_t u = static_cast<uint32_t>(DobleALargo(v));
  return QString::number(u, base).toUpper();
}

}  // namespace

bool EsNumerico(const QString& texto, QChar separador) {
  NumeroLeido n;
  // An overflowing literal or magnitude makes the text non-numeric rather than throwing.
  return Leer(texto, separador, n) == Lectura::Numero && ADoble(n).has_value();
}

double TextoADoble(const QString& texto, QChar separador) {
  NumeroLeido n;
  const Lectura l = Leer(texto, separador, n);
  if (l == Lectura::NoNumero) throw ErrorEjecucion(kErrTiposNoCoinciden);
  if (l == Lectura::Desborde) throw ErrorEjecucion(kErrDesbordamiento);
  const auto v = ADoble(n);
  if (!v) throw ErrorEjecucion(kErrDesbordamiento);
  return *v;
}

std::optional<double> TextoADobleSiEs(const QString& texto, QChar separador) {
  NumeroLeido n;
  if (Leer(texto, separador, n) != Lectura::Numero) return std::nullopt;
  return ADoble(n);
}

Decimal TextoADecimal(const QString& texto, QChar separador) {
  NumeroLeido n;
  const Lectura l = Leer(texto, separador, n);
  if (l == Lectura::NoNumero) throw ErrorEjecucion(kErrTiposNoCoinciden);
  if (l == Lectura::Desborde) throw ErrorEjecucion(kErrDesbordamiento);
  if (n.cifras.empty()) return Decimal{};
  // Here orden counts the digits before the point. More than 40 overflows, and a value below
  // 10^-40 becomes zero.
  const long long orden = n.exponente + static_cast<long long>(n.cifras.size());
  if (orden > 40) throw ErrorEjecucion(kErrDesbordamiento);
  if (orden < -40) return Decimal{};
  return ComprobarDecimal(Decimal::DesdeCifras(n.cifras, static_cast<int>(n.exponente), n.negativo));
}

QString DobleATexto(double v, QChar separador) { return FormatoG(v, 15, separador); }

QString SimpleATexto(float v, QChar separador) { return FormatoG(static_cast<double>(v), 7, separador); }

QString DecimalATexto(const Decimal& d, QChar separador) { return ConSeparador(d.ATexto(), separador); }

// Goes through the decimal's text, so the same reader and the same overflow rules apply.
double DecimalADoble(const Decimal& d) { return TextoADoble(d.ATexto(), u'.'); }

double ComprobarDoble(double v) {
  if (std::isnan(v)) throw ErrorEjecucion(kErrLlamadaNoValida);
  if (std::isinf(v)) throw ErrorEjecucion(kErrDesbordamiento);
  return v;
}

Decimal SumarDecimal(const Decimal& a, const Decimal& b) { return ComprobarDecimal(Decimal::Suma(a, b)); }

Decimal RestarDecimal(const Decimal& a, const Decimal& b) { return ComprobarDecimal(Decimal::Resta(a, b)); }

Decimal MultiplicarDecimal(const Decimal& a, const Decimal& b) { return ComprobarDecimal(Decimal::Producto(a, b)); }

Decimal DividirDecimal(const Decimal& a, const Decimal& b) {
  if (b.EsCero()) throw ErrorEjecucion(kErrDivisionPorCero);
  return ComprobarDecimal(Decimal::Cociente(a, b));
}

// nearbyint in the default rounding mode rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
double RedondearPar(double v) { return std::nearbyint(ComprobarDoble(v)); }

double Entero(double v) { return std::floor(ComprobarDoble(v)); }

double Truncar(double v) { return std::trunc(ComprobarDoble(v)); }

int32_t DobleALargo(double v) {
  const double r = RedondearPar(v);
  // The range is checked on the rounded value, so 2147483647.4 passes and 2147483647.5 throws.
  if (r < -2147483648.0 || r > 2147483647.0) throw ErrorEjecucion(kErrDesbordamiento);
  return static_cast<int32_t>(r);
}

int32_t DecimalALargo(const Decimal& d) {
  // Half to even on the exact value, not on its nearest double.
  unsigned __int128 entero = d.magnitud;
  if (d.escala > 0) {
    unsigned __int128 potencia = 1;
    for (int i = 0; i < d.escala; ++i) potencia *= 10;
    entero = d.magnitud / potencia;
    const unsigned __int128 resto = d.magnitud % potencia;
    const unsigned __int128 mitad = potencia / 2;
    // Half to even on the exact digits: magnitud 25 with escala 1 gives entero 2 and resto 5,
    // equal to mitad, and 2 stays 2. Magnitud 35 gives 4.
    if (resto > mitad || (resto == mitad && entero % 2 == 1)) ++entero;
  }
  // A value rounded to zero, such as -0.4, is not negative, so it is checked against the positive
  // bound.
  const bool negativo = d.negativo && entero != 0;
  // The negative bound is one larger, so -2147483648 is accepted.
  if (entero > (negativo ? 2147483648u : 2147483647u)) throw ErrorEjecucion(kErrDesbordamiento);
  // The negation is done in 64 bits because 2147483648 does not fit in int32 before it is negated.
  const int64_t v = static_cast<int64_t>(entero);
  return static_cast<int32_t>(negativo ? -v : v);
}

QString Hexadecimal(double v) { return EnBase(v, 16); }

QString Octal(double v) { return EnBase(v, 8); }

int32_t LiteralHexadecimal(const QString& cifras) {
  int32_t v = 0;
  const Lectura l = LeerLiteral(cifras, 16, v);
  if (l == Lectura::NoNumero) throw ErrorEjecucion(kErrTiposNoCoinciden);
  if (l == Lectura::Desborde) throw ErrorEjecucion(kErrDesbordamiento);
  return v;
}

int32_t LiteralOctal(const QString& cifras) {
  int32_t v = 0;
  const Lectura l = LeerLiteral(cifras, 8, v);
  if (l == Lectura::NoNumero) throw ErrorEjecucion(kErrTiposNoCoinciden);
  if (l == Lectura::Desborde) throw ErrorEjecucion(kErrDesbordamiento);
  return v;
}

}  // namespace tamblor
