/*
 * Compiles a LIKE pattern into pieces (a literal character, _, %, or a bracket class whose ranges
 * sit in one shared vector), with every character first folded by the collation's table. It
 * matches those pieces either over raw UTF-8 bytes, folding each character as it is read, or over
 * a text folded ahead of time. Both matchers go back to the last % on a failure and try again one
 * character further. BytesDeCaracteres measures how many bytes the first characters of a UTF-8
 * text take.
 */
#include "datos/FuncionesComo.h"

#include "datos/FuncionesInternas.h"
#include "datos/FuncionesSqlite.h"

namespace tamblor {

namespace {

using funciones::Siguiente;

// The table covers only the BMP; characters beyond it are compared unchanged.
inline char32_t Plegar(const char16_t* tabla, char32_t c) { return c < 65536 ? tabla[c] : c; }

inline bool Continuacion(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

PatronComo::PatronComo(const unsigned char* patron, int bytes, char32_t escape) : tabla_(TablaSinDistinguir()) {
  const char16_t* tabla = tabla_;
  std::u32string p;
  p.reserve(static_cast<size_t>(bytes));
  // Siguiente moves i past one whole UTF-8 character, so p holds one folded character per element.
  for (int i = 0; i < bytes;) p.push_back(Plegar(tabla, Siguiente(patron, bytes, i)));
  Compilar(p, escape ? Plegar(tabla, escape) : 0);
}

PatronComo::PatronComo(const std::u32string& plegado, char32_t escape) : tabla_(TablaSinDistinguir()) {
  Compilar(plegado, escape);
}

void PatronComo::Compilar(const std::u32string& p, char32_t escape) {
  for (size_t i = 0; i < p.size(); ++i) {
    const char32_t c = p[i];
    Pieza e;
    // An escape that is the pattern's last character escapes nothing and is compiled like any
    // other character.
    if (escape && c == escape && i + 1 < p.size()) {
      e.c = p[++i];
    } else if (c == U'%') {
      // A run of % is kept as a single piece; it matches the same texts and gives the backtracking
      // fewer pieces.
      if (!piezas_.empty() && piezas_.back().tipo == Pieza::Todos) continue;
      e.tipo = Pieza::Todos;
    } else if (c == U'_') {
      e.tipo = Pieza::Uno;
    } else if (c == U'[') {
      size_t j = i + 1;
      if (j < p.size() && p[j] == U'^') {
        e.negada = true;
        ++j;
      }
      const size_t inicio = j;
      // The first ] right after [ or [^ is a member.
      while (j < p.size() && (p[j] != U']' || j == inicio)) ++j;
      if (j >= p.size()) {
        e.negada = false;
        e.c = c;  // no closing bracket: a plain [
      } else {
        e.tipo = Pieza::Clase;
        e.desde = static_cast<unsigned>(rangos_.size());
        for (size_t k = inicio; k < j; ++k) {
          // A range needs a member on both sides inside the brackets: "[a-z]" gives the range
          // a..z, while in "[a-]" both a and - are single members.
          if (k + 2 < j && p[k + 1] == U'-') {
            rangos_.emplace_back(p[k], p[k + 2]);
            k += 2;
          } else {
            rangos_.emplace_back(p[k], p[k]);
          }
        }
        e.hasta = static_cast<unsigned>(rangos_.size());
        i = j;
      }
    } else {
      e.c = c;
    }
    piezas_.push_back(e);
  }
}

inline bool PatronComo::Encaja(const Pieza& p, char32_t c) const {
  switch (p.tipo) {
    case Pieza::Letra:
      return p.c == c;
    case Pieza::Uno:
      return true;
    case Pieza::Clase: {
      bool dentro = false;
      for (unsigned r = p.desde; r < p.hasta; ++r)
        if (c >= rangos_[r].first && c <= rangos_[r].second) {
          dentro = true;
          break;
        }
      // A negated class flips the result, so "[^0-9]" matches any character outside 0..9.
      return dentro != p.negada;
    }
    case Pieza::Todos:
      // % never consumes a character here; both matchers handle it before calling Encaja.
      return false;
  }
  return false;
}

// The walk of the general matcher (a % remembers where it stood, a failure
// goes back there one character further), over the bytes: each character is
// read and folded where it is compared, an ASCII one by the table at once.
bool PatronComo::Coincide(const unsigned char* s, int n) const {
  const char16_t* tabla = tabla_;
  const Pieza* p = piezas_.data();
  const int np = static_cast<int>(piezas_.size());
  int it = 0, ip = 0, estrellaP = -1, estrellaT = 0;
  // After a %, an ASCII byte that folds to another letter than the next
  // piece's cannot begin the rest: it is passed over without a try.
  auto saltar = [&] {
    if (ip < np && p[ip].tipo == Pieza::Letra) {
      const char32_t c = p[ip].c;
      while (it < n && s[it] < 0x80 && tabla[s[it]] != c) ++it;
      estrellaT = it;
    }
  };
  while (it < n) {
    if (ip < np) {
      const Pieza& e = p[ip];
      if (e.tipo == Pieza::Todos) {
        estrellaP = ip++;
        estrellaT = it;
        saltar();
        continue;
      }
      int sig = it;
      const unsigned char b = s[it];
      // An ASCII byte is its own character and is folded straight from the table; any other byte
      // starts a sequence that Siguiente decodes.
      const char32_t c = b < 0x80 ? (++sig, tabla[b]) : Plegar(tabla, Siguiente(s, n, sig));
      if (Encaja(e, c)) {
        ++ip;
        it = sig;
        continue;
      }
    }
    // With no % behind, a mismatch is final.
    if (estrellaP < 0) return false;
    ip = estrellaP + 1;
    // Moves the retry point forward one whole UTF-8 character, not one byte.
    Siguiente(s, n, estrellaT);
    it = estrellaT;
    saltar();
  }
  while (ip < np && p[ip].tipo == Pieza::Todos) ++ip;
  return ip == np;
}

bool PatronComo::CoincidePlegado(const char32_t* t, size_t n) const {
  const Pieza* p = piezas_.data();
  const size_t np = piezas_.size();
  size_t it = 0, ip = 0;
  size_t estrellaP = std::string::npos, estrellaT = 0;
  while (it < n) {
    if (ip < np && p[ip].tipo == Pieza::Todos) {
      estrellaP = ip++;
      estrellaT = it;
    } else if (ip < np && Encaja(p[ip], t[it])) {
      ++ip;
      ++it;
    } else if (estrellaP != std::string::npos) {
      ip = estrellaP + 1;
      // Each element of the folded text is one character, so the retry point moves forward one
      // element.
      it = ++estrellaT;
    } else {
      return false;
    }
  }
  while (ip < np && p[ip].tipo == Pieza::Todos) ++ip;
  return ip == np;
}

int BytesDeCaracteres(const unsigned char* s, int n, int largo) {
  // No more bytes than characters wanted: nothing to cut.
  if (largo < 0 || n <= largo) return n;
  if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) return -1;
  int i = 0;
  for (int k = 0; k < largo && i < n; ++k) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      ++i;
    } else if (b >= 0xC2 && b <= 0xDF && i + 1 < n && Continuacion(s[i + 1])) {
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && i + 2 < n && Continuacion(s[i + 1]) && Continuacion(s[i + 2]) &&
               (b != 0xE0 || s[i + 1] >= 0xA0) && (b != 0xED || s[i + 1] < 0xA0)) {
      i += 3;
    } else {
      return -1;
    }
  }
  return i;
}

}  // namespace tamblor
