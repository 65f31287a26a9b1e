// The text functions: SUBSTRING, LEFT, RIGHT, CHARINDEX, REPLACE, STR,
// CONCAT, STUFF and the others as the server gives them; and those whose
// answer depends on the argument's declared type, which the translator
// knows: REPLICATE cut where the server cuts, and LEN counting UTF-16 code
// units as the server does in N-texts.
#include "datos/FuncionesTipos.h"

#include "datos/FuncionesInternas.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace tamblor {

namespace {

using namespace funciones;

// TSQL_REPLICATE(text, n, tope): n times the text, cut at `tope` characters
// (8000 for VARCHAR, 4000 for NVARCHAR); -1 for MAX, never cut.
void FnReplicar(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // A NULL text or count gives NULL; a negative count gives NULL too, before the text is read.
  for (int i = 0; i < 2; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return sqlite3_result_null(ctx);
  const QString s = Texto(argv[0]);
  const sqlite3_int64 tope = sqlite3_value_int64(argv[2]);
  // The uncut length is the text's UTF-16 units times n: "ab" three times is 6, and a `tope` of 5
  // brings it down to 5.
  sqlite3_int64 largo = static_cast<sqlite3_int64>(s.size()) * n;
  if (tope >= 0) largo = std::min(largo, tope);
  // The limit is only queried (-1 leaves it unchanged), and the check comes before any
  // reservation, so a huge count fails with SQLite's too-big error instead of allocating.
  if (largo > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1))
    return sqlite3_result_error_toobig(ctx);
  // An empty text or a zero length gives an empty text, not NULL.
  if (s.isEmpty() || largo == 0) return Resultado(ctx, QString());
  QString r;
  r.reserve(static_cast<qsizetype>(largo));
  while (r.size() + s.size() <= largo) r += s;
  // Whole copies go in while they fit, and the rest is a prefix of the text: "ab", n 3, `tope` 5
  // gives "abab" and then "a", so "ababa".
  if (r.size() < largo) r += QStringView(s).left(static_cast<qsizetype>(largo - r.size()));
  Resultado(ctx, r);
}

// TSQL_LEN(text): its UTF-16 code units, trailing blanks aside.
void FnLargo(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const QString s = Texto(argv[0]);
  // QString counts UTF-16 units, so a character outside the BMP counts 2. Only U+0020 is trimmed:
  // "ab  " gives 2 and "   " gives 0.
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  sqlite3_result_int64(ctx, n);
}

}  // namespace

// Both are registered as deterministic, with no user data and no destructor.
void RegistrarFuncionesTextos(sqlite3* db) {
  sqlite3_create_function_v2(db, "TSQL_REPLICATE", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FnReplicar, nullptr,
                             nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_LEN", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FnLargo, nullptr, nullptr,
                             nullptr);
}

}  // namespace tamblor

namespace tamblor::funciones {

void FnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const QString s = Texto(argv[0]);
  const sqlite3_int64 inicio = sqlite3_value_int64(argv[1]);
  const sqlite3_int64 largo = sqlite3_value_int64(argv[2]);
  // A negative length is an error, while a start below 1 is allowed.
  if (largo < 0) return Error(ctx, Condicion::LongitudNoValida, {QStringLiteral("SUBSTRING")});
  // A start below 1 still spends its positions from the length: SUBSTRING('abcdef', -1, 4) gives
  // `desde` 1 and `hasta` min(3, 7) = 3, so "ab".
  const sqlite3_int64 desde = std::max<sqlite3_int64>(inicio, 1);
  const sqlite3_int64 hasta = std::min<sqlite3_int64>(inicio + largo, s.size() + 1);  // exclusive
  // A start past the end or a zero length leaves the range empty and gives an empty text.
  if (hasta <= desde) return Resultado(ctx, QString());
  Resultado(ctx, s.mid(desde - 1, hasta - desde));
}

void FnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return Error(ctx, Condicion::LongitudNoValida, {QStringLiteral("LEFT")});
  const QString s = Texto(argv[0]);
  // A count longer than the text gives the whole text.
  Resultado(ctx, s.left(static_cast<qsizetype>(std::min<sqlite3_int64>(n, s.size()))));
}

void FnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const QString s = Texto(argv[0]);
  const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return Error(ctx, Condicion::LongitudNoValida, {QStringLiteral("RIGHT")});
  Resultado(ctx, s.right(static_cast<qsizetype>(std::min<sqlite3_int64>(n, s.size()))));
}

void FnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  Resultado(ctx, Texto(argv[0]).toUpper());
}

void FnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  Resultado(ctx, Texto(argv[0]).toLower());
}

void FnCharindex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  // Both texts are folded into code points, so the returned position counts code points rather
  // than UTF-16 units.
  const std::u32string buscado = PlegarTexto(Texto(argv[0]));
  const std::u32string texto = PlegarTexto(Texto(argv[1]));
  sqlite3_int64 desde = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
  // A missing or sub-1 start searches from the first character.
  if (desde < 1) desde = 1;
  if (buscado.empty()) return sqlite3_result_int(ctx, 0);
  // A start past the end makes find return npos, so the result is 0. CHARINDEX('b', 'abcb', 3)
  // searches from index 2, finds index 3 and returns 4.
  const size_t p = texto.find(buscado, static_cast<size_t>(desde - 1));
  sqlite3_result_int64(ctx, p == std::u32string::npos ? 0 : static_cast<sqlite3_int64>(p) + 1);
}

void FnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const QString s = Texto(argv[0]);
  const QString a = Texto(argv[1]);
  if (a.isEmpty()) return Resultado(ctx, s);
  // Matched under the database's collation, case and accents aside, as =
  // and CHARINDEX match; folding keeps one code point for one.
  const std::u32string buscado = PlegarTexto(a);
  const std::u32string plegado = PlegarTexto(s);
  // The original's code points line up index by index with the folded copy, so a match found in
  // the folded copy cuts the original, and the kept parts keep their own case.
  const QList<uint> ucs4 = s.toUcs4();
  const auto* original = reinterpret_cast<const char32_t*>(ucs4.constData());
  const QString nuevo = Texto(argv[2]);
  QString r;
  size_t desde = 0;
  // The search resumes after each match, so matches never overlap: REPLACE('aaa', 'aa', 'x') gives
  // "xa".
  for (size_t p = plegado.find(buscado); p != std::u32string::npos; p = plegado.find(buscado, desde)) {
    r += QString::fromUcs4(original + desde, static_cast<qsizetype>(p - desde)) + nuevo;
    desde = p + buscado.size();
  }
  // The tail after the last match, or the whole text when nothing matched.
  r += QString::fromUcs4(original + desde, static_cast<qsizetype>(plegado.size() - desde));
  Resultado(ctx, r);
}

// The characters 128 to 159 of code page 1252, the one of a VARCHAR of a
// Latin1_General database; 0 where the code page has none (the byte stands
// for itself). 160 to 255 are Latin-1's own.
constexpr char16_t kCp1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t DeCp1252(int byte) {
  // The table is read only for bytes 128 to 159 with a non-zero entry. Every other byte becomes
  // the UTF-16 unit of the same number.
  if (byte >= 128 && byte < 160 && kCp1252[byte - 128] != 0) return kCp1252[byte - 128];
  return static_cast<char16_t>(byte);
}

// ASCII(texto): the code page's byte of the first character; '?' (63) for
// one the code page lacks.
void FnAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // A number is first written out as text, so ASCII(5) reads the character '5'.
  const QString s = EsNumero(argv[0]) ? TextoDeNumero(argv[0]) : Texto(argv[0]);
  if (s.isEmpty()) return sqlite3_result_null(ctx);
  const char16_t c = s[0].unicode();
  // These ranges are the byte itself. Anything else must come from the table or becomes '?'.
  if (c < 128 || (c >= 160 && c < 256)) return sqlite3_result_int(ctx, c);
  // The reverse search over bytes 128 to 159 also matches a unit equal to a byte whose entry is 0,
  // since DeCp1252 returns that byte unchanged.
  for (int b = 128; b < 160; ++b)
    if (DeCp1252(b) == c) return sqlite3_result_int(ctx, b);
  sqlite3_result_int(ctx, '?');
}

// CHAR(n): the code page's character of byte n; NULL outside 0..255.
void FnChar(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  sqlite3_int64 n = 0;
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
    double v = 0;
    bool entero = false;
    const QString s = Texto(argv[0]);
    // A text argument must read as a whole number, else it raises the conversion error. Any other
    // class is read as an integer.
    if (!ANumero(s, v, entero) || !entero)
      return Error(ctx, Condicion::ConversionValor, {QStringLiteral("varchar"), s, QStringLiteral("int")});
    n = static_cast<sqlite3_int64>(v);
  } else {
    n = sqlite3_value_int64(argv[0]);
  }
  if (n < 0 || n > 255) return sqlite3_result_null(ctx);
  Resultado(ctx, QString(QChar(DeCp1252(static_cast<int>(n)))));
}

void FnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const double v = sqlite3_value_double(argv[0]);
  const int largo = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
  // The defaults are length 10 and 0 decimals. Decimals are capped at 16, and a negative count
  // writes none.
  const int decimales = std::min(argc > 2 ? sqlite3_value_int(argv[2]) : 0, 16);
  if (largo <= 0) return sqlite3_result_null(ctx);
  QString s = QString::number(v, 'f', std::max(decimales, 0));
  // STR(123.456, 5, 2) first gives "123.46" (6 characters). The integer part "123" fits, so 5 - 3
  // - 1 = 1 decimal gives "123.5". STR(12345, 3) gives "***".
  if (s.size() > largo) {
    // Fewer decimals when the integer part fits, stars otherwise.
    const QString entero = QString::number(v, 'f', 0);
    if (entero.size() > largo) return Resultado(ctx, QString(largo, u'*'));
    const int caben = largo - static_cast<int>(entero.size()) - 1;
    s = caben > 0 ? QString::number(v, 'f', caben) : entero;
  }
  // Shorter results are padded with blanks on the left up to the length.
  Resultado(ctx, s.rightJustified(largo, u' '));
}

void FnSpace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const int n = sqlite3_value_int(argv[0]);
  if (n < 0) return sqlite3_result_null(ctx);
  // At most 8000 blanks.
  Resultado(ctx, QString(std::min(n, 8000), u' '));
}

void FnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const int n = sqlite3_value_int(argv[1]);
  if (n < 0) return sqlite3_result_null(ctx);
  // The cap of 8000 is on the number of copies, not on the result's length.
  Resultado(ctx, Texto(argv[0]).repeated(std::min(n, 8000)));
}

// A value as CONCAT writes it: NULL as nothing.
QString TextoConcat(sqlite3_value* v) {
  // NULL becomes an empty text, and numbers are written as numbers.
  if (sqlite3_value_type(v) == SQLITE_NULL) return {};
  if (EsNumero(v)) return TextoDeNumero(v);
  return Texto(v);
}

void FnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  QString r;
  // NULL arguments add nothing, so the result is never NULL.
  for (int i = 0; i < argc; ++i) r += TextoConcat(argv[i]);
  Resultado(ctx, r);
}

void FnConcatWs(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  QStringList partes;
  // NULL values after the separator are skipped entirely, so they add no extra separator. A NULL
  // separator joins the parts with nothing.
  for (int i = 1; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) != SQLITE_NULL) partes << TextoConcat(argv[i]);
  Resultado(ctx, partes.join(TextoConcat(argv[0])));
}

void FnStuff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Only the first three arguments can make the result NULL. A NULL replacement just deletes.
  if (AlgunoNulo(3, argv)) return sqlite3_result_null(ctx);
  QString s = Texto(argv[0]);
  const sqlite3_int64 inicio = sqlite3_value_int64(argv[1]);
  const sqlite3_int64 largo = sqlite3_value_int64(argv[2]);
  // A start outside 1..length of the text, or a negative length, gives NULL.
  if (inicio < 1 || inicio > s.size() || largo < 0) return sqlite3_result_null(ctx);
  const QString nuevo = sqlite3_value_type(argv[3]) == SQLITE_NULL ? QString() : Texto(argv[3]);
  // The deleted span stops at the end of the text: STUFF('abc', 2, 10, 'x') deletes min(10, 2)
  // characters and gives "ax".
  s.replace(inicio - 1, std::min<sqlite3_int64>(largo, s.size() - inicio + 1), nuevo);
  Resultado(ctx, s);
}

void FnReverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // A number is reversed as its written text, unit by unit.
  QString s = EsNumero(argv[0]) ? TextoDeNumero(argv[0]) : Texto(argv[0]);
  std::reverse(s.begin(), s.end());
  Resultado(ctx, s);
}

}  // namespace tamblor::funciones
