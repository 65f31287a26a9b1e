// The one-pass LIKE of the grid's search against the general matcher: every
// text with every pattern, then TSQL_COMO against TSQL_TEXTO ... LIKE on a
// real database file, over the values a column holds.
#include "datos/FuncionesComo.h"
#include "datos/FuncionesSqlite.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tamblor {
namespace {

// Compiles the pattern from its UTF-8 bytes, with the escape passed as a code unit; a default
// QChar passes 0. The text is then matched as UTF-8 bytes as well.
bool UnaPasada(const QString& texto, const QString& patron, QChar escape = QChar()) {
  const QByteArray p = patron.toUtf8(), t = texto.toUtf8();
  const PatronComo compilado(reinterpret_cast<const unsigned char*>(p.constData()), static_cast<int>(p.size()),
                             escape.unicode());
  return compilado.Coincide(reinterpret_cast<const unsigned char*>(t.constData()), static_cast<int>(t.size()));
}

// Texts covering the empty and blank cases, case and accent variants, non-Latin scripts, a
// character outside the basic plane, digits, wildcard and bracket characters, and escaped code
// points.
const QStringList kTextos = {
    QString(),
    QStringLiteral(" "),
    QStringLiteral("a"),
    QStringLiteral("Ana "),
    QStringLiteral("ana"),
    QStringLiteral("ANA MARÍA"),
    QStringLiteral("José Pérez"),
    QStringLiteral("JOSE PEREZ"),
    QStringLiteral("Peña"),
    QStringLiteral("PENA"),
    QStringLiteral("Muñoz Ñandú"),
    QStringLiteral("Ærø Straße"),
    QStringLiteral("Ωμέγα"),
    QStringLiteral("東京 ホテル"),
    QString::fromUcs4(U"hotel \U0001F600 Peña"),
    QStringLiteral("42424"),
    QStringLiteral("1424243"),
    QStringLiteral("4242"),
    QStringLiteral("-17"),
    QStringLiteral("3.5"),
    QStringLiteral("13/12/2026"),
    QStringLiteral("2026-12-13 10:20:30"),
    QStringLiteral("50%"),
    QStringLiteral("500"),
    QStringLiteral("a_b"),
    QStringLiteral("a]b"),
    QStringLiteral("[x"),
    QStringLiteral("aaab"),
    QStringLiteral("abababc"),
    QStringLiteral("b1"),
    QStringLiteral("d1"),
    QStringLiteral("\u212Aelvin"),
    QStringLiteral("x\ty\u00A0z"),
};

// Patterns covering every wildcard and bracket form: ranges, negation, empty sets, a literal "]"
// and "[", and case or accent variants of the texts above.
const QStringList kPatrones = {
    QString(),
    QStringLiteral("%"),
    QStringLiteral("%%"),
    QStringLiteral("_"),
    QStringLiteral("%_%"),
    QStringLiteral("a"),
    QStringLiteral("A%"),
    QStringLiteral("%ana%"),
    QStringLiteral("ana"),
    QStringLiteral("%MARIA"),
    QStringLiteral("%jose%PEREZ"),
    QStringLiteral("%pérez"),
    QStringLiteral("%peña%"),
    QStringLiteral("pena"),
    QStringLiteral("%ÑANDU%"),
    QStringLiteral("%ñ%"),
    QStringLiteral("%strasse%"),
    QStringLiteral("%STRAßE"),
    QStringLiteral("%ωμεγα%"),
    QStringLiteral("%ホテル"),
    QString::fromUcs4(U"%\U0001F600%"),
    QStringLiteral("%42424%"),
    QStringLiteral("42424"),
    QStringLiteral("%4242_"),
    QStringLiteral("%-1%"),
    QStringLiteral("%12/2026"),
    QStringLiteral("2026-__-13%"),
    QStringLiteral("50!%"),
    QStringLiteral("50[%]"),
    QStringLiteral("a[_]b"),
    QStringLiteral("a[]]b"),
    QStringLiteral("[x"),
    QStringLiteral("[[]x"),
    QStringLiteral("%aab"),
    QStringLiteral("%abc"),
    QStringLiteral("%ab%c%"),
    QStringLiteral("[abc][0-9]"),
    QStringLiteral("[^abc]%"),
    QStringLiteral("[a-e]%"),
    QStringLiteral("%[á-é]%"),
    QStringLiteral("[]"),
    QStringLiteral("[^]"),
    QStringLiteral("%kelvin"),
    QStringLiteral("%y_z"),
    QStringLiteral("% "),
};

// Every text with every pattern, 33 × 45 = 1485 pairs, must give the same answer from the one-pass
// matcher as from CoincideLike.
TEST(ComoUnaPasada, ComoElMatcherGeneral) {
  for (const QString& t : kTextos)
    for (const QString& p : kPatrones)
      EXPECT_EQ(UnaPasada(t, p), CoincideLike(t, p)) << t.toStdString() << " LIKE " << p.toStdString();
}

TEST(ComoUnaPasada, ConEscape) {
  const QStringList patrones = {QStringLiteral("50!%"),   QStringLiteral("%!_%"), QStringLiteral("a!]b"),
                                QStringLiteral("!!%"),    QStringLiteral("x!"),   QStringLiteral("![x"),
                                QStringLiteral("%!%%"),   QStringLiteral("a!_b")};
  // Escapes include letters that also appear in the patterns and "ñ", which takes two bytes in
  // UTF-8. That gives 4 escapes × 36 texts × 53 patterns = 7632 comparisons.
  for (const QChar escape : {QChar(u'!'), QChar(u'a'), QChar(u'A'), QChar(u'ñ')})
    for (const QString& t : kTextos + QStringList{QStringLiteral("!"), QStringLiteral("x!"), QStringLiteral("!%")})
      for (const QString& p : kPatrones + patrones)
        EXPECT_EQ(UnaPasada(t, p, escape), CoincideLike(t, p, escape))
            << t.toStdString() << " LIKE " << p.toStdString() << " ESCAPE " << QString(escape).toStdString();
}

// Answers that do not hang on the general matcher being right.
TEST(ComoUnaPasada, Respuestas) {
  struct Caso {
    const char16_t* texto;
    const char16_t* patron;
    bool coincide;
  };
  // "Muñoz" matching "%MUNOZ" means case and accents are ignored, while "Ana " not matching "ana"
  // means a trailing blank in the text counts. "aaab" with "%aab" needs the match to restart one
  // character later after a partial match fails.
  const Caso casos[] = {
      {u"José Pérez", u"%PEREZ%", true}, {u"Muñoz", u"%MUNOZ", true}, {u"1424243", u"%42424%", true},
      {u"4242", u"%42424%", false},      {u"aaab", u"%aab", true},    {u"abababc", u"%ab%c", true},
      {u"a_b", u"a[_]b", true},          {u"axb", u"a[_]b", false},   {u"Ana ", u"ana", false},
      {u"b1", u"[a-c][0-9]", true},      {u"d1", u"[^a-c]_", true},   {u"", u"", true},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(UnaPasada(QString::fromUtf16(c.texto), QString::fromUtf16(c.patron)), c.coincide)
        << QString::fromUtf16(c.texto).toStdString() << " LIKE " << QString::fromUtf16(c.patron).toStdString();
  }
}

// Each case asks how many bytes hold the first largo characters. A negative or overlong largo
// gives the whole text, so "ñañaña" cut at 4 gives 2+1+2+1 = 6 bytes and 東京東京 cut at 3 gives 9.
// The last case shows that a byte after the cut does not matter, whereas the same byte inside it
// gives -1.
TEST(ComoUnaPasada, CorteEnCaracteres) {
  struct Caso {
    QByteArray texto;
    int largo;
    int bytes;
  };
  const Caso casos[] = {
      {"abc", 30, 3},
      {"abc", -1, 3},
      {"abcdef", 4, 4},
      {"abcdef", 0, 0},
      {QStringLiteral("ñañaña").toUtf8(), 4, 6},
      {QStringLiteral("ñañaña").toUtf8(), 30, 9},
      {QStringLiteral("東京東京").toUtf8(), 3, 9},
      {QString::fromUcs4(U"ab\U0001F600cdef").toUtf8(), 3, -1},
      {QByteArray("\xEF\xBB\xBF") + "abcdef", 4, -1},
      {QByteArray("ab\xFF") + "cdef", 4, -1},
      {QByteArray("ab\xC3") + "cdef", 4, -1},
      {QByteArray("ab\xC0\x80") + "cdef", 4, -1},
      {QByteArray("ab\xED\xA0\x80") + "cdef", 4, -1},
      {QByteArray("abcd\xFF") + "ef", 4, 4},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(BytesDeCaracteres(reinterpret_cast<const unsigned char*>(c.texto.constData()),
                                static_cast<int>(c.texto.size()), c.largo),
              c.bytes)
        << c.texto.toHex().toStdString() << " " << c.largo;
}

// ---- on a database file ------------------------------------------------------------------

class ComoEnLaBase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // A database file in a temporary folder, not an in-memory one; the folder is removed with
    // dir_.
    ASSERT_EQ(sqlite3_open((dir_.path() + "/como.db").toUtf8().constData(), &db_), SQLITE_OK);
    RegistrarFuncionesSqlite(db_);
    Ejecutar("CREATE TABLE V (x)");
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, "INSERT INTO V VALUES (?)", -1, &st, nullptr), SQLITE_OK);
    // The long texts are past the 30-character cut, so cutting changes which rows match.
    for (const QString& t : kTextos + kTextosLargos()) {
      const QByteArray b = t.toUtf8();
      // SQLITE_TRANSIENT makes SQLite copy the bytes before b goes out of scope at the end of the
      // pass.
      sqlite3_bind_text(st, 1, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      sqlite3_step(st);
      // Resetting lets the one prepared statement insert every text.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // Numbers, NULL, and texts whose bytes are no valid UTF-8 or carry a
    // byte-order mark, short and past the cut.
    Ejecutar(
        "INSERT INTO V VALUES (42424), (-1424243), (0), (3.5), (1e20), (-0.25), (NULL), "
        "(CAST(X'61FF62' AS TEXT)), (CAST(X'6162C3' AS TEXT)), (CAST(X'C080' AS TEXT)), "
        "(CAST(X'EFBBBF' || hex(zeroblob(20)) AS TEXT)), "
        "(CAST(X'EFBBBF4A6F73C3A92050C3A972657A2C204A6F73C3A92050C3A972657A2C204A6F73C3A9' AS TEXT)), "
        "(CAST(X'4A6F73C3A92050C3A972657A2C204A6F73C3A92050C3A972657A2C204A6F73C3A9FF41' AS TEXT)), "
        "(CAST(X'4A6F73C3A92050C3A972657AFF2C204A6F73C3A92050C3A972657A2C204A6F73C3A941' AS TEXT)), "
        "(CAST(X'4A6F73C3A92050C3A972657AEDA0802C204A6F73C3A92050C3A972657A2C204A6F73' AS TEXT))");
  }
  void TearDown() override { sqlite3_close(db_); }

  // Each text is longer than 30 characters and puts multi-byte characters, or the leading mark,
  // near the cut.
  static QStringList kTextosLargos() {
    return {QStringLiteral("José Pérez, José Pérez, José Pérez"),
            QStringLiteral("Avenida de los Constituyentes 4242 piso 4"),
            QStringLiteral("0123456789012345678901234567894242424"),
            QString::fromUcs4(U"Hotel \U0001F600\U0001F600 de la Peña, habitación 42424"),
            QStringLiteral("東京東京東京東京東京東京東京東京東京東京東京東京東京東京東京東京"),
            QStringLiteral("\uFEFFJosé Pérez, José Pérez, José Pérez"),
            QStringLiteral("Ωμέγα Ωμέγα Ωμέγα Ωμέγα Ωμέγα Ωμέγα Ωμέγα")};
  }

  void Ejecutar(const char* sql) {
    char* error = nullptr;
    // ASSERT inside a helper only leaves the helper, so SetUp goes on after a failed statement;
    // the failure is still reported.
    ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  }

  // The rows where the one call and the conversion followed by LIKE differ.
  QString Diferencias(const QString& patron, const char* estilo, int largo, int banderas) {
    QString literal = patron;
    // Doubling single quotes keeps patterns that hold one as a literal inside the SQL.
    literal.replace(u'\'', QStringLiteral("''"));
    // The style is pasted in as SQL text, so "NULL" stays a null and "103" a number.
    const QString argumentos = QStringLiteral("%1, %2, %3").arg(QLatin1StringView(estilo)).arg(largo).arg(banderas);
    // IS NOT treats two nulls as equal, so a row where both sides are null is no difference. With
    // no differing row, group_concat gives null, which reads back as the empty string the test
    // expects.
    const QString sql = QStringLiteral(
                            "SELECT group_concat(quote(x), ' ; ') FROM V WHERE TSQL_COMO('%1', x, %2) IS NOT "
                            "(TSQL_TEXTO(x, %2) LIKE '%1')")
                            .arg(literal, argumentos);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
      return QString::fromUtf8(sqlite3_errmsg(db_));
    QString r;
    // An aggregate always yields one row, so a missing row means the step failed.
    if (sqlite3_step(st) == SQLITE_ROW) {
      r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    } else {
      r = QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(db_));
    }
    sqlite3_finalize(st);
    return r;
  }

  QTemporaryDir dir_;
  sqlite3* db_ = nullptr;
};

TEST_F(ComoEnLaBase, ComoConvertirYComparar) {
  struct Forma {
    const char* estilo;
    int largo;
    int banderas;
  };
  // The grid's own call (30 characters), a date style, no cut, CHAR padding,
  // a short VARCHAR (a longer whole number shows "*").
  const Forma formas[] = {{"NULL", 30, 0}, {"103", 30, 0}, {"NULL", -1, 0}, {"NULL", 12, 1}, {"NULL", 6, 4}};
  // Five forms × 45 patterns = 225 queries, each over every stored row.
  for (const Forma& f : formas)
    for (const QString& p : kPatrones)
      EXPECT_EQ(Diferencias(p, f.estilo, f.largo, f.banderas).toStdString(), "")
          << p.toStdString() << " " << f.estilo << " " << f.largo << " " << f.banderas;
}

TEST_F(ComoEnLaBase, PatronDeOtraColumna) {
  // A pattern that changes from row to row is compiled for each row.
  Ejecutar("CREATE TABLE P (p)");
  // The null pattern checks that both sides agree when the pattern itself is null.
  Ejecutar("INSERT INTO P VALUES ('%ana%'), ('%42424%'), ('[a-j]%'), ('%PEÑA%'), (NULL)");
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db_,
                               "SELECT count(*) FROM V, P WHERE "
                               "TSQL_COMO(p, x, NULL, 30, 0) IS NOT (TSQL_TEXTO(x, NULL, 30, 0) LIKE p)",
                               -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 0);
  sqlite3_finalize(st);
  // A count of zero differences would also hold if nothing ever matched, so this count shows that
  // real matches take place.
  ASSERT_EQ(sqlite3_prepare_v2(db_, "SELECT count(*) FROM V, P WHERE TSQL_COMO(p, x, NULL, 30, 0)", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_GT(sqlite3_column_int(st, 0), 10);
  sqlite3_finalize(st);
}

}  // namespace
}  // namespace tamblor
