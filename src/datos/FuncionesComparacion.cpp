// The collation of text columns and LIKE: case and accents ignored, trailing
// blanks too, as SQL Server's accent-insensitive collations compare.
#include "datos/FuncionesInternas.h"
#include "datos/FuncionesComo.h"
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

// The pattern compiled as the one-pass LIKE compiles it; here matched on a
// text folded ahead.
using Patron = PatronComo;

bool Coincide(const std::u32string& t, const Patron& p) { return p.CoincidePlegado(t.data(), t.size()); }

// The match of a text whose trailing blanks may be left out, any number of
// them: 'a ' matches 'a' and 'a ', 'a' does not match 'a '.
bool CoincideSinBlancos(const std::u32string& t, const Patron& p) {
  size_t n = t.size();
  for (;;) {
    if (p.CoincidePlegado(t.data(), n)) return true;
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
    auto* nuevo = new Patron(PlegarUtf8(p, sqlite3_value_bytes(argv[0])), escape);
    sqlite3_set_auxdata(ctx, 0, nuevo, [](void* x) { delete static_cast<Patron*>(x); });
    patron = static_cast<Patron*>(sqlite3_get_auxdata(ctx, 0));
    if (!patron) {
      // SQLite may drop it at once when the pattern is not constant.
      const Patron local(PlegarUtf8(p, sqlite3_value_bytes(argv[0])), escape);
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
  return Coincide(PlegarTexto(texto), Patron(PlegarTexto(patron), esc.empty() ? 0 : esc[0]));
}

}  // namespace tamblor
