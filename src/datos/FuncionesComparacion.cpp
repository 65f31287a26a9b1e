// The collation of text columns and LIKE: case and accents ignored, trailing
// blanks too, as SQL Server's accent-insensitive collations compare.
#include "datos/FuncionesInternas.h"
#include "datos/FuncionesSqlite.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace tamblor::funciones {

// ---- folding -------------------------------------------------------------------

// Every BMP character to its base letter in lower case: É, é and e alike,
// ñ as n, as SQL Server's accent-insensitive collations compare them.
const std::array<char16_t, 65536>& TablaPlegado() {
  static std::array<char16_t, 65536> tabla;
  static std::once_flag hecho;
  std::call_once(hecho, [] {
    for (int c = 0; c < 65536; ++c) {
      QChar ch(static_cast<char16_t>(c));
      if (ch.isSurrogate()) {
        tabla[c] = static_cast<char16_t>(c);
        continue;
      }
      QChar base = ch;
      for (int vuelta = 0; vuelta < 3; ++vuelta) {
        if (base.decompositionTag() != QChar::Canonical) break;
        const QString d = base.decomposition();
        if (d.isEmpty()) break;
        base = d.at(0);
      }
      tabla[c] = base.toCaseFolded().unicode();
    }
  });
  return tabla;
}

inline char32_t Plegar(char32_t c) {
  if (c < 128) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c < 65536) return TablaPlegado()[c];
  return c;
}

// Next code point of UTF-8 text.
inline char32_t Siguiente(const unsigned char* s, int n, int& i) {
  const unsigned char b = s[i++];
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t c = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
  while (extra-- > 0 && i < n && (s[i] & 0xC0) == 0x80) c = (c << 6) | (s[i++] & 0x3F);
  return c;
}

int CompararUtf8(const unsigned char* a, int na, const unsigned char* b, int nb) {
  // Equal bytes fold alike, so a shared start is skipped at once (sorting
  // compares many texts that repeat or begin alike); the walk resumes at the
  // character where the bytes first differ.
  const int comun = std::min(na, nb);
  int ia = 0;
  while (ia < comun && a[ia] == b[ia]) ++ia;
  if (ia == na && ia == nb) return 0;
  const unsigned char* sigue = ia < na ? a : b;
  while (ia > 0 && (sigue[ia] & 0xC0) == 0x80) --ia;
  int ib = ia;
  while (ia < na && ib < nb) {
    const char32_t ca = Plegar(Siguiente(a, na, ia));
    const char32_t cb = Plegar(Siguiente(b, nb, ib));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  auto resto = [](const unsigned char* s, int n, int i) {
    while (i < n) {
      const char32_t c = Plegar(Siguiente(s, n, i));
      if (c != U' ') return c < U' ' ? -1 : 1;
    }
    return 0;
  };
  if (ia < na) return resto(a, na, ia);
  if (ib < nb) return -resto(b, nb, ib);
  return 0;
}

int Colacion(void*, int na, const void* a, int nb, const void* b) {
  return CompararUtf8(static_cast<const unsigned char*>(a), na, static_cast<const unsigned char*>(b), nb);
}

// ---- LIKE -------------------------------------------------------------------------

struct Elemento {
  enum Tipo { Literal, Uno, Todos, Clase } tipo = Literal;
  char32_t c = 0;
  bool negada = false;
  std::vector<std::pair<char32_t, char32_t>> rangos;
};

using Patron = std::vector<Elemento>;

Patron Compilar(const std::u32string& p, char32_t escape) {
  Patron r;
  for (size_t i = 0; i < p.size(); ++i) {
    const char32_t c = p[i];
    Elemento e;
    if (escape && c == escape && i + 1 < p.size()) {
      e.c = p[++i];
    } else if (c == U'%') {
      if (!r.empty() && r.back().tipo == Elemento::Todos) continue;
      e.tipo = Elemento::Todos;
    } else if (c == U'_') {
      e.tipo = Elemento::Uno;
    } else if (c == U'[') {
      size_t j = i + 1;
      if (j < p.size() && p[j] == U'^') {
        e.negada = true;
        ++j;
      }
      size_t inicio = j;
      // The first ] right after [ or [^ is a member.
      while (j < p.size() && (p[j] != U']' || j == inicio)) ++j;
      if (j >= p.size()) {
        e.c = c;  // no closing bracket: a plain [
      } else {
        e.tipo = Elemento::Clase;
        for (size_t k = inicio; k < j; ++k) {
          if (k + 2 < j && p[k + 1] == U'-') {
            e.rangos.emplace_back(p[k], p[k + 2]);
            k += 2;
          } else {
            e.rangos.emplace_back(p[k], p[k]);
          }
        }
        i = j;
      }
    } else {
      e.c = c;
    }
    r.push_back(std::move(e));
  }
  return r;
}

bool Encaja(const Elemento& e, char32_t c) {
  switch (e.tipo) {
    case Elemento::Literal:
      return e.c == c;
    case Elemento::Uno:
      return true;
    case Elemento::Clase: {
      bool dentro = false;
      for (const auto& [desde, hasta] : e.rangos)
        if (c >= desde && c <= hasta) {
          dentro = true;
          break;
        }
      return dentro != e.negada;
    }
    case Elemento::Todos:
      return false;
  }
  return false;
}

bool Coincide(const char32_t* t, size_t n, const Patron& p) {
  size_t it = 0, ip = 0;
  size_t estrellaP = std::string::npos, estrellaT = 0;
  while (it < n) {
    if (ip < p.size() && p[ip].tipo == Elemento::Todos) {
      estrellaP = ip++;
      estrellaT = it;
    } else if (ip < p.size() && Encaja(p[ip], t[it])) {
      ++ip;
      ++it;
    } else if (estrellaP != std::string::npos) {
      ip = estrellaP + 1;
      it = ++estrellaT;
    } else {
      return false;
    }
  }
  while (ip < p.size() && p[ip].tipo == Elemento::Todos) ++ip;
  return ip == p.size();
}

bool Coincide(const std::u32string& t, const Patron& p) { return Coincide(t.data(), t.size(), p); }

// The match of a text whose trailing blanks may be left out, any number of
// them: 'a ' matches 'a' and 'a ', 'a' does not match 'a '.
bool CoincideSinBlancos(const std::u32string& t, const Patron& p) {
  size_t n = t.size();
  for (;;) {
    if (Coincide(t.data(), n, p)) return true;
    if (n == 0 || t[n - 1] != U' ') return false;
    --n;
  }
}

std::u32string PlegarUtf8(const unsigned char* s, int n) {
  std::u32string r;
  r.reserve(static_cast<size_t>(n));
  int i = 0;
  while (i < n) r.push_back(Plegar(Siguiente(s, n, i)));
  return r;
}

// The same into a buffer kept per thread: LIKE folds the text of every row.
// Written through a pointer, as no text has more characters than bytes.
const std::u32string& PlegarUtf8Reusado(const unsigned char* s, int n) {
  thread_local std::u32string r;
  r.resize(static_cast<size_t>(n));
  char32_t* d = r.data();
  size_t k = 0;
  int i = 0;
  while (i < n) d[k++] = Plegar(Siguiente(s, n, i));
  r.resize(k);
  return r;
}

std::u32string PlegarTexto(QStringView s) {
  std::u32string r;
  r.reserve(static_cast<size_t>(s.size()));
  for (char32_t c : s.toUcs4()) r.push_back(Plegar(c));
  return r;
}

// LIKE as the server matches: like(patron, texto[, escape]), and
// TSQL_COMO_SIN_BLANCOS with the same arguments for texts none of which is
// Unicode, where the text's trailing blanks are ignored.
template <bool (*Comparar)(const std::u32string&, const Patron&)>
void Like(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  char32_t escape = 0;
  if (argc == 3) {
    const auto* e = sqlite3_value_text(argv[2]);
    const int ne = sqlite3_value_bytes(argv[2]);
    const std::u32string esc = PlegarUtf8(e, ne);
    if (esc.size() != 1) return Error(ctx, Condicion::EscapeNoValido);
    escape = esc[0];
  }
  auto* patron = static_cast<Patron*>(sqlite3_get_auxdata(ctx, 0));
  if (!patron) {
    const auto* p = sqlite3_value_text(argv[0]);
    auto* nuevo = new Patron(Compilar(PlegarUtf8(p, sqlite3_value_bytes(argv[0])), escape));
    sqlite3_set_auxdata(ctx, 0, nuevo, [](void* x) { delete static_cast<Patron*>(x); });
    patron = static_cast<Patron*>(sqlite3_get_auxdata(ctx, 0));
    if (!patron) {
      // SQLite may drop it at once when the pattern is not constant.
      Patron local = Compilar(PlegarUtf8(p, sqlite3_value_bytes(argv[0])), escape);
      const auto* t = sqlite3_value_text(argv[1]);
      return sqlite3_result_int(ctx, Comparar(PlegarUtf8(t, sqlite3_value_bytes(argv[1])), local));
    }
  }
  const auto* t = sqlite3_value_text(argv[1]);
  sqlite3_result_int(ctx, Comparar(PlegarUtf8Reusado(t, sqlite3_value_bytes(argv[1])), *patron));
}

void FuncionLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Like<Coincide>(ctx, argc, argv); }
void FnComoSinBlancos(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Like<CoincideSinBlancos>(ctx, argc, argv); }

}  // namespace tamblor::funciones

namespace tamblor {

namespace {
using namespace funciones;
}  // namespace

const char16_t* TablaSinDistinguir() { return TablaPlegado().data(); }

int CompararSinDistinguir(QStringView a, QStringView b) {
  const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
  return CompararUtf8(reinterpret_cast<const unsigned char*>(ua.constData()), static_cast<int>(ua.size()),
                      reinterpret_cast<const unsigned char*>(ub.constData()), static_cast<int>(ub.size()));
}

bool CoincideLike(QStringView texto, QStringView patron, QChar escape) {
  const std::u32string esc = escape.isNull() ? std::u32string() : PlegarTexto(QString(escape));
  return Coincide(PlegarTexto(texto), Compilar(PlegarTexto(patron), esc.empty() ? 0 : esc[0]));
}

}  // namespace tamblor
