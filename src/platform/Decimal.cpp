// Arithmetic of the exact decimal type. Every operation is carried out
// exactly on a wide integer and rounded once at the end.
#include "platform/Variante.h"

#include <array>

namespace tamblor {

namespace {

using u128 = unsigned __int128;

// An unsigned integer wide enough for a 96-bit magnitude times 10^57, the
// largest exact intermediate (the dividend of a quotient).
class Ancho {
 public:
  static constexpr int kPalabras = 12;

  static Ancho De(u128 v) {
    Ancho a;
    for (int i = 0; i < 4; ++i) {
      a.p_[i] = static_cast<uint32_t>(v);
      v >>= 32;
    }
    return a;
  }

  bool Cero() const {
    for (uint32_t w : p_)
      if (w != 0) return false;
    return true;
  }
  bool CabeEn96() const {
    for (int i = 3; i < kPalabras; ++i)
      if (p_[i] != 0) return false;
    return true;
  }
  u128 Bajo128() const {
    u128 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 32) | p_[i];
    return v;
  }
  bool Impar() const { return (p_[0] & 1u) != 0; }

  void MultiplicarPequeno(uint32_t m) {
    uint64_t acarreo = 0;
    for (uint32_t& w : p_) {
      const uint64_t t = static_cast<uint64_t>(w) * m + acarreo;
      w = static_cast<uint32_t>(t);
      acarreo = t >> 32;
    }
  }
  // Returns the remainder.
  uint32_t DividirPequeno(uint32_t d) {
    uint64_t resto = 0;
    for (int i = kPalabras - 1; i >= 0; --i) {
      const uint64_t t = (resto << 32) | p_[i];
      p_[i] = static_cast<uint32_t>(t / d);
      resto = t % d;
    }
    return static_cast<uint32_t>(resto);
  }
  void Sumar(const Ancho& o) {
    uint64_t acarreo = 0;
    for (int i = 0; i < kPalabras; ++i) {
      const uint64_t t = static_cast<uint64_t>(p_[i]) + o.p_[i] + acarreo;
      p_[i] = static_cast<uint32_t>(t);
      acarreo = t >> 32;
    }
  }
  void SumarUno() { Sumar(De(1)); }
  // Requires *this >= o.
  void Restar(const Ancho& o) {
    int64_t prestamo = 0;
    for (int i = 0; i < kPalabras; ++i) {
      int64_t t = static_cast<int64_t>(p_[i]) - o.p_[i] - prestamo;
      prestamo = t < 0 ? 1 : 0;
      if (t < 0) t += (int64_t{1} << 32);
      p_[i] = static_cast<uint32_t>(t);
    }
  }
  int Comparar(const Ancho& o) const {
    for (int i = kPalabras - 1; i >= 0; --i)
      if (p_[i] != o.p_[i]) return p_[i] < o.p_[i] ? -1 : 1;
    return 0;
  }
  static Ancho Producto(const Ancho& a, const Ancho& b) {
    Ancho r;
    for (int i = 0; i < kPalabras; ++i) {
      uint64_t acarreo = 0;
      for (int j = 0; i + j < kPalabras; ++j) {
        const uint64_t t = static_cast<uint64_t>(a.p_[i]) * b.p_[j] + r.p_[i + j] + acarreo;
        r.p_[i + j] = static_cast<uint32_t>(t);
        acarreo = t >> 32;
      }
    }
    return r;
  }
  // Quotient by a divisor of at most 96 bits; the remainder goes to `resto`.
  Ancho Dividir(u128 d, u128& resto) const {
    Ancho q;
    u128 r = 0;
    for (int bit = kPalabras * 32 - 1; bit >= 0; --bit) {
      r = (r << 1) | ((p_[bit / 32] >> (bit % 32)) & 1u);
      if (r >= d) {
        r -= d;
        q.p_[bit / 32] |= 1u << (bit % 32);
      }
    }
    resto = r;
    return q;
  }

 private:
  std::array<uint32_t, kPalabras> p_{};
};

Ancho PorPotenciaDeDiez(Ancho a, int n) {
  for (int i = 0; i < n; ++i) a.MultiplicarPequeno(10);
  return a;
}

// n x 10^-escala (plus a nonzero tail below its last digit when `cola`),
// rounded half to even to the most places, at most 28, that fit 96 bits.
std::optional<Decimal> Ajustar(Ancho n, int escala, bool cola, bool negativo) {
  int primera = 0;  // the most significant digit dropped so far
  bool resto = cola;  // whether anything below it is nonzero
  auto soltar = [&] {
    resto = resto || primera != 0;
    primera = static_cast<int>(n.DividirPequeno(10));
    --escala;
  };
  while (escala > 28) soltar();
  while (!n.CabeEn96()) {
    if (escala == 0) return std::nullopt;
    soltar();
  }
  for (;;) {
    Ancho r = n;
    if (primera > 5 || (primera == 5 && (resto || n.Impar()))) r.SumarUno();
    if (r.CabeEn96()) {
      n = r;
      break;
    }
    if (escala == 0) return std::nullopt;
    soltar();
  }
  Decimal d;
  d.magnitud = n.Bajo128();
  d.escala = escala;
  while (d.escala > 0 && d.magnitud % 10 == 0) {
    d.magnitud /= 10;
    --d.escala;
  }
  d.negativo = negativo && d.magnitud != 0;
  return d;
}

}  // namespace

std::optional<Decimal> Decimal::DesdeCifras(const std::string& cifras, int exponente, bool negativo) {
  // Leading zeros carry nothing; beyond 31 significant digits only whether
  // the rest is zero matters, and the range ends well before that.
  size_t i = 0;
  while (i < cifras.size() && cifras[i] == '0') ++i;
  Ancho n;
  int tomadas = 0;
  bool cola = false;
  long long exp = exponente;
  for (; i < cifras.size(); ++i) {
    const int c = cifras[i] - '0';
    if (tomadas < 31) {
      n.MultiplicarPequeno(10);
      n.Sumar(Ancho::De(static_cast<u128>(c)));
      ++tomadas;
    } else {
      cola = cola || c != 0;
      ++exp;
    }
  }
  if (n.Cero()) return Decimal{};
  if (exp >= 0) {
    // 31 digits and more are already beyond 96 bits.
    if (exp > 29 || cola) return std::nullopt;
    return Ajustar(PorPotenciaDeDiez(n, static_cast<int>(exp)), 0, false, negativo);
  }
  const long long escala = -exp;
  // A value below half a unit of the 28th place rounds to zero.
  if (escala > 28 + tomadas + 1) return Decimal{};
  return Ajustar(n, static_cast<int>(escala), cola, negativo);
}

std::optional<Decimal> Decimal::Suma(const Decimal& a, const Decimal& b) {
  const int escala = std::max(a.escala, b.escala);
  Ancho x = PorPotenciaDeDiez(Ancho::De(a.magnitud), escala - a.escala);
  Ancho y = PorPotenciaDeDiez(Ancho::De(b.magnitud), escala - b.escala);
  if (a.negativo == b.negativo) {
    x.Sumar(y);
    return Ajustar(x, escala, false, a.negativo);
  }
  if (x.Comparar(y) >= 0) {
    x.Restar(y);
    return Ajustar(x, escala, false, a.negativo);
  }
  y.Restar(x);
  return Ajustar(y, escala, false, b.negativo);
}

std::optional<Decimal> Decimal::Resta(const Decimal& a, const Decimal& b) {
  Decimal menosB = b;
  menosB.negativo = !b.negativo && b.magnitud != 0;
  return Suma(a, menosB);
}

std::optional<Decimal> Decimal::Producto(const Decimal& a, const Decimal& b) {
  return Ajustar(Ancho::Producto(Ancho::De(a.magnitud), Ancho::De(b.magnitud)), a.escala + b.escala, false,
                 a.negativo != b.negativo);
}

std::optional<Decimal> Decimal::Cociente(const Decimal& a, const Decimal& b) {
  if (b.magnitud == 0) return std::nullopt;
  // One place more than the most that can be kept, and the remainder as a
  // tail, so that the single rounding in Ajustar is exact.
  const int mas = 29 - a.escala + b.escala;
  const Ancho dividendo = PorPotenciaDeDiez(Ancho::De(a.magnitud), mas);
  u128 resto = 0;
  const Ancho q = dividendo.Dividir(b.magnitud, resto);
  return Ajustar(q, 29, resto != 0, a.negativo != b.negativo);
}

}  // namespace tamblor
