#include "datos/FuncionesSqlite.h"
#include "datos/FuncionesComo.h"
#include "datos/FuncionesDecimales.h"
#include "datos/FuncionesTipos.h"
#include "datos/MensajesServidor.h"
#include "platform/Codificacion.h"

#include "tsql/TraductorTSql.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

// Inside the program the functions call SQLite directly; built as the
// loadable extension they call it through the routines the host hands over.
#ifdef TAMBLOR_EXTENSION_SQLITE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace tamblor {

namespace {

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

void Error(sqlite3_context* ctx, Condicion c, const QStringList& argumentos = {});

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

// ---- values ----------------------------------------------------------------------------

QString Texto(sqlite3_value* v) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void Resultado(sqlite3_context* ctx, const QString& s) {
  const QByteArray b = s.toUtf8();
  sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// What a connection has set for itself: SET DATEFIRST and SET DATEFORMAT.
// A Spanish-language session starts the week on Monday and reads day first.
struct OpcionesConexion {
  int primerDia = 1;  // 1 Monday ... 7 Sunday
  char orden[4] = "dmy";
  // The user data of the functions: the options, and whether the function
  // is an _INTENTO variant (TRY_CAST, TRY_CONVERT), NULL where it would fail.
  struct Uso {
    OpcionesConexion* opciones;
    bool intento;
  };
  Uso normal{this, false};
  Uso intento{this, true};
};

const OpcionesConexion::Uso* UsoDe(sqlite3_context* ctx) {
  return static_cast<const OpcionesConexion::Uso*>(sqlite3_user_data(ctx));
}

// The connection's order of day, month and year.
const char* OrdenDe(sqlite3_context* ctx) {
  const OpcionesConexion::Uso* u = UsoDe(ctx);
  return u ? u->opciones->orden : "dmy";
}

// The condition noted last on this thread, with the connection and the
// message it failed with: a step fails on the thread that runs it.
struct Anotada {
  sqlite3* db = nullptr;
  long nativo = 0;
  QByteArray mensaje;
};
thread_local Anotada tAnotada;

void Fallar(sqlite3_context* ctx, long nativo, const QString& texto) {
  const QByteArray b = texto.toUtf8();
  tAnotada = {sqlite3_context_db_handle(ctx), nativo, b};
  sqlite3_result_error(ctx, b.constData(), static_cast<int>(b.size()));
}

void Error(sqlite3_context* ctx, Condicion c, const QStringList& argumentos) {
  if (const OpcionesConexion::Uso* u = UsoDe(ctx); u && u->intento) return sqlite3_result_null(ctx);
  Fallar(ctx, NativoDe(c), TextoDe(c, argumentos));
}

bool AlgunoNulo(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

bool EsNumero(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A text as a number the way SQL Server converts it: blanks around allowed.
bool ANumero(const QString& s, double& valor, bool& entero) {
  const QString t = s.trimmed();
  static const QRegularExpression ent(QStringLiteral("^[+-]?\\d+$"));
  static const QRegularExpression dec(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  entero = ent.match(t).hasMatch();
  if (!entero && !dec.match(t).hasMatch()) return false;
  bool ok = false;
  valor = t.toDouble(&ok);
  return ok;
}

// ---- dates ------------------------------------------------------------------------------

const char* kMesesCortos[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"};

int AnioDeDos(int a) { return a < 50 ? 2000 + a : 1900 + a; }

// The order of day, month and year that a CONVERT style fixes; `sesion`
// (SET DATEFORMAT) for a style that fixes none.
const char* OrdenDeEstilo(int estilo, const char* sesion) {
  switch (estilo) {
    case 1: case 101: case 10: case 110: case 22: return "mdy";
    case 3: case 103: case 4: case 104: case 5: case 105: return "dmy";
    case 2: case 102: case 11: case 111: return "ymd";
    default: return sesion;
  }
}

// A stored or typed date: yyyy-mm-dd[ hh:mm[:ss[.fff]]] and yyyymmdd[ ...]
// whatever the order, or three numbers with /, . or - in the order `orden`
// gives (SET DATEFORMAT: dmy, the language of the suite's logins, unless
// set otherwise); a year of four digits written first is read year, month,
// day (year, day, month under ydm). `forma` tells whether the text has one
// of these forms, valid or not.
QDateTime LeerFecha(const QString& s, int estilo = -1, const char* orden = "dmy", bool* forma = nullptr) {
  static const QRegularExpression iso(QStringLiteral(
      "^\\s*(\\d{4})-?(\\d{2})-?(\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.:](\\d{1,7}))?)?)?\\s*$"));
  static const QRegularExpression dmy(QStringLiteral(
      "^\\s*(\\d{1,4})[/.-](\\d{1,4})[/.-](\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.:](\\d{1,3}))?)?\\s*([AaPp][Mm])?)?\\s*$"));
  static const QRegularExpression hora(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.:](\\d{1,7}))?)?\\s*$"));
  int a = 1900, m = 1, d = 1, h = 0, mi = 0, se = 0, ms = 0;
  QRegularExpressionMatch r = iso.match(s);
  if (r.hasMatch()) {
    a = r.captured(1).toInt();
    m = r.captured(2).toInt();
    d = r.captured(3).toInt();
  } else if ((r = dmy.match(s)).hasMatch()) {
    const char* o = OrdenDeEstilo(estilo, orden);
    if (r.capturedLength(1) == 4) o = std::strcmp(o, "ydm") == 0 ? "ydm" : "ymd";
    for (int k = 0; k < 3; ++k) {
      const qsizetype cifras = r.capturedLength(k + 1);
      const int v = r.captured(k + 1).toInt();
      if (o[k] == 'y') {
        if (cifras != 2 && cifras != 4) return {};
        a = cifras == 2 ? AnioDeDos(v) : v;
      } else {
        if (cifras > 2) return {};
        (o[k] == 'm' ? m : d) = v;
      }
    }
    if (!r.captured(8).isEmpty()) {
      h = r.captured(4).toInt() % 12;
      if (r.captured(8).toUpper() == u"PM") h += 12;
    }
  } else if ((r = hora.match(s)).hasMatch()) {
    if (forma) *forma = true;
    h = r.captured(1).toInt();
    mi = r.captured(2).toInt();
    se = r.captured(3).toInt();
    ms = r.captured(4).left(3).leftJustified(3, u'0').toInt();
    return QDateTime(QDate(1900, 1, 1), QTime(h, mi, se, ms));
  } else {
    return {};
  }
  if (forma) *forma = true;
  if (!r.captured(4).isEmpty() && h == 0 && r.captured(8).isEmpty()) h = r.captured(4).toInt();
  mi = r.captured(5).toInt();
  se = r.captured(6).toInt();
  ms = r.captured(7).left(3).leftJustified(3, u'0').toInt();
  const QDate fecha(a, m, d);
  const QTime tiempo(h, mi, se, ms);
  if (!fecha.isValid() || !tiempo.isValid()) return {};
  return QDateTime(fecha, tiempo);
}

QString Iso(const QDateTime& f) { return f.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// A DATETIME keeps time in 1/300 s: its milliseconds end in 0, 3 or 7, and
// .999 is the next second, as the server rounds.
QDateTime EnTercios(const QDateTime& f) {
  static const int kAjuste[10] = {0, -1, 1, 0, -1, 2, 1, 0, -1, 1};
  return f.addMSecs(kAjuste[f.time().msec() % 10]);
}

// The stored text of a DATETIME: its milliseconds only when it has some.
QString TextoDatetime(const QDateTime& valor) {
  const QDateTime f = EnTercios(valor);
  return f.time().msec() != 0 ? f.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : Iso(f);
}

QString Doce(const QDateTime& f, bool segundos) {
  const int h = f.time().hour();
  const int h12 = h % 12 == 0 ? 12 : h % 12;
  QString t = QString::number(h12).rightJustified(2, u' ') + u':' + f.toString(QStringLiteral("mm"));
  if (segundos) t += u':' + f.toString(QStringLiteral("ss")) + u':' + f.toString(QStringLiteral("zzz"));
  return t + (h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// A date in one of SQL Server's CONVERT styles; empty for an unknown style.
QString FormatoEstilo(const QDateTime& f, int estilo) {
  const QString mes = QString::fromLatin1(kMesesCortos[f.date().month() - 1]);
  const QString diaEsp = QString::number(f.date().day()).rightJustified(2, u' ');
  auto fmt = [&](const char* p) { return f.toString(QString::fromLatin1(p)); };
  switch (estilo) {
    case 0: case 100: return mes + u' ' + diaEsp + u' ' + fmt("yyyy") + u' ' + Doce(f, false);
    case 1: return fmt("MM/dd/yy");
    case 101: return fmt("MM/dd/yyyy");
    case 2: return fmt("yy.MM.dd");
    case 102: return fmt("yyyy.MM.dd");
    case 3: return fmt("dd/MM/yy");
    case 103: return fmt("dd/MM/yyyy");
    case 4: return fmt("dd.MM.yy");
    case 104: return fmt("dd.MM.yyyy");
    case 5: return fmt("dd-MM-yy");
    case 105: return fmt("dd-MM-yyyy");
    case 6: return fmt("dd") + u' ' + mes + u' ' + fmt("yy");
    case 106: return fmt("dd") + u' ' + mes + u' ' + fmt("yyyy");
    case 7: return mes + u' ' + fmt("dd") + QStringLiteral(", ") + fmt("yy");
    case 107: return mes + u' ' + fmt("dd") + QStringLiteral(", ") + fmt("yyyy");
    case 8: case 24: case 108: return fmt("HH:mm:ss");
    case 9: case 109: return mes + u' ' + diaEsp + u' ' + fmt("yyyy") + u' ' + Doce(f, true);
    case 10: return fmt("MM-dd-yy");
    case 110: return fmt("MM-dd-yyyy");
    case 11: return fmt("yy/MM/dd");
    case 111: return fmt("yyyy/MM/dd");
    case 12: return fmt("yyMMdd");
    case 112: return fmt("yyyyMMdd");
    case 13: case 113: return fmt("dd") + u' ' + mes + u' ' + fmt("yyyy HH:mm:ss:zzz");
    case 14: case 114: return fmt("HH:mm:ss:zzz");
    case 20: case 120: return fmt("yyyy-MM-dd HH:mm:ss");
    case 21: case 25: case 121: return fmt("yyyy-MM-dd HH:mm:ss.zzz");
    case 22: return fmt("MM/dd/yy ") + Doce(f, false).replace(QStringLiteral(":"), QStringLiteral(":")).trimmed();
    case 23: return fmt("yyyy-MM-dd");
    case 126: case 127:
      return f.time().msec() ? fmt("yyyy-MM-ddTHH:mm:ss.zzz") : fmt("yyyy-MM-ddTHH:mm:ss");
    default: return {};
  }
}

bool PareceFecha(const QString& s) {
  static const QRegularExpression re(
      QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(?:[ T]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
  return re.match(s).hasMatch();
}

QString TextoDeNumero(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return QString::number(sqlite3_value_int64(v));
  const double d = sqlite3_value_double(v);
  return QString::number(d, 'g', 15);
}

// ---- the functions ----------------------------------------------------------------------

// A text beside a number that is no number: converted to the number's type,
// as the server does.
void SumaNoConvierte(sqlite3_context* ctx, sqlite3_value* texto, sqlite3_value* numero) {
  if (sqlite3_value_type(numero) == SQLITE_INTEGER)
    return Error(ctx, Condicion::ConversionValor, {QStringLiteral("varchar"), Texto(texto), QStringLiteral("int")});
  Error(ctx, Condicion::ConversionNumerica, {QStringLiteral("varchar"), QStringLiteral("numeric")});
}

void FnSuma(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const bool na = EsNumero(argv[0]), nb = EsNumero(argv[1]);
  if (!na && !nb) return Resultado(ctx, Texto(argv[0]) + Texto(argv[1]));
  // A number beside a text: the text is converted, as the server does.
  double a = 0, b = 0;
  bool ea = true, eb = true;
  if (na) {
    a = sqlite3_value_double(argv[0]);
    ea = sqlite3_value_type(argv[0]) == SQLITE_INTEGER;
  } else if (!ANumero(Texto(argv[0]), a, ea)) {
    return SumaNoConvierte(ctx, argv[0], argv[1]);
  }
  if (nb) {
    b = sqlite3_value_double(argv[1]);
    eb = sqlite3_value_type(argv[1]) == SQLITE_INTEGER;
  } else if (!ANumero(Texto(argv[1]), b, eb)) {
    return SumaNoConvierte(ctx, argv[1], argv[0]);
  }
  if (ea && eb) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(a) + static_cast<sqlite3_int64>(b));
  sqlite3_result_double(ctx, a + b);
}

void FnMasDias(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const QDateTime f = LeerFecha(Texto(argv[0]), -1, OrdenDe(ctx));
  if (!f.isValid()) return Error(ctx, Condicion::ConversionFecha, {Texto(argv[0])});
  const double dias = sqlite3_value_double(argv[1]);
  Resultado(ctx, Iso(f.addMSecs(static_cast<qint64>(std::llround(dias * 86400000.0)))));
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

// A value converted to a date of `tipo` (DATETIME, SMALLDATETIME, DATE or
// TIME) in its stored text, as CONVERT and a date column do; the error of
// the server (241) when the value is no date.
void ValorFechaPrecisa(sqlite3_context* ctx, sqlite3_value* valor, int estilo, const QString& tipo, int precision);

// A value that gives no date of `tipo`: out of range when it has a date's
// form (day 30 of February, month 13), a failed conversion otherwise.
void FechaNoValida(sqlite3_context* ctx, sqlite3_value* valor, const QString& tipo) {
  bool forma = sqlite3_value_type(valor) == SQLITE_INTEGER;
  if (!forma) LeerFecha(Texto(valor), -1, OrdenDe(ctx), &forma);
  if (forma) return Error(ctx, Condicion::FechaFueraDeIntervalo, {QStringLiteral("varchar"), tipo.toLower()});
  Error(ctx, Condicion::ConversionFecha, {Texto(valor)});
}

void ValorFecha(sqlite3_context* ctx, sqlite3_value* valor, int estilo, const QString& tipoDado) {
  if (sqlite3_value_type(valor) == SQLITE_NULL) return sqlite3_result_null(ctx);
  // DATETIME2(p), TIME(p), DATETIMEOFFSET(p) keep fractions of a second.
  QString tipo = tipoDado;
  int precision = 7;
  if (const qsizetype p = tipo.indexOf(u'('); p > 0) {
    precision = std::clamp(tipo.mid(p + 1).chopped(1).toInt(), 0, 7);
    tipo.truncate(p);
  }
  if (tipo == u"DATETIME2" || tipo == u"TIME" || tipo == u"DATETIMEOFFSET")
    return ValorFechaPrecisa(ctx, valor, estilo, tipo, precision);
  QDateTime f;
  const sqlite3_int64 entero = sqlite3_value_type(valor) == SQLITE_INTEGER ? sqlite3_value_int64(valor) : 0;
  if (entero >= 10000101 && entero <= 99991231) {
    // A date column has numeric affinity: the text '20240611' arrives as a
    // number, far more days than any date holds.
    f = QDateTime(QDate(static_cast<int>(entero / 10000), static_cast<int>(entero / 100 % 100), static_cast<int>(entero % 100)),
                  QTime(0, 0));
  } else if (EsNumero(valor)) {
    // Days since 1900-01-01, as the server counts.
    f = QDateTime(QDate(1900, 1, 1), QTime(0, 0)).addMSecs(static_cast<qint64>(std::llround(sqlite3_value_double(valor) * 86400000.0)));
  } else {
    const QString texto = Texto(valor);
    // The server reads an empty text as its first day.
    f = texto.trimmed().isEmpty() ? QDateTime(QDate(1900, 1, 1), QTime(0, 0)) : LeerFecha(texto, estilo, OrdenDe(ctx));
  }
  if (!f.isValid()) return FechaNoValida(ctx, valor, tipo);
  if (tipo == u"DATE") return Resultado(ctx, f.toString(QStringLiteral("yyyy-MM-dd")));
  if (tipo == u"TIME") return Resultado(ctx, f.toString(QStringLiteral("HH:mm:ss")));
  if (tipo == u"SMALLDATETIME") {
    f = f.addMSecs(-f.time().msec());
    f = f.addSecs(f.time().second() >= 30 ? 60 - f.time().second() : -f.time().second());
  }
  if (tipo == u"DATETIME") return Resultado(ctx, TextoDatetime(f));
  Resultado(ctx, Iso(f));
}

// The fraction of a second written in a date text, as its digits.
QString FraccionEscrita(const QString& texto) {
  static const QRegularExpression re(QStringLiteral("\\d{1,2}:\\d{2}:\\d{2}[.,](\\d{1,9})"));
  const auto m = re.match(texto);
  return m.hasMatch() ? m.captured(1) : QString();
}

void ValorFechaPrecisa(sqlite3_context* ctx, sqlite3_value* valor, int estilo, const QString& tipo, int precision) {
  QString texto = Texto(valor);
  QString zona = QStringLiteral("+00:00");
  if (tipo == u"DATETIMEOFFSET") {
    static const QRegularExpression re(QStringLiteral("\\s*([+-]\\d{2}:\\d{2}|Z)$"));
    const auto m = re.match(texto);
    if (m.hasMatch()) {
      if (m.captured(1) != u"Z") zona = m.captured(1);
      texto.truncate(m.capturedStart());
    }
  }
  QDateTime f;
  QString fraccion;
  if (EsNumero(valor)) {
    f = QDateTime(QDate(1900, 1, 1), QTime(0, 0)).addMSecs(static_cast<qint64>(std::llround(sqlite3_value_double(valor) * 86400000.0)));
    fraccion = QString::number(f.time().msec()).rightJustified(3, u'0');
  } else {
    f = texto.trimmed().isEmpty() ? QDateTime(QDate(1900, 1, 1), QTime(0, 0)) : LeerFecha(texto, estilo, OrdenDe(ctx));
    fraccion = FraccionEscrita(texto);
  }
  if (!f.isValid()) return FechaNoValida(ctx, valor, tipo);
  // Rounded to the precision of the type.
  qint64 diezMillonesimas = fraccion.left(7).leftJustified(7, u'0').toLongLong();
  if (fraccion.size() > 7 && fraccion.at(7) >= u'5') ++diezMillonesimas;
  qint64 factor = 1;
  for (int i = precision; i < 7; ++i) factor *= 10;
  qint64 redondeada = (diezMillonesimas + factor / 2) / factor;
  qint64 tope = 1;
  for (int i = 0; i < precision; ++i) tope *= 10;
  f = f.addMSecs(-f.time().msec());
  if (redondeada >= tope) {
    redondeada = 0;
    f = f.addSecs(1);
  }
  QString r = tipo == u"TIME" ? f.toString(QStringLiteral("HH:mm:ss")) : Iso(f);
  QString digitos = precision > 0 ? QString::number(redondeada).rightJustified(precision, u'0') : QString();
  if (tipo != u"DATETIMEOFFSET") {
    // One text per instant, whatever the precision: the digits without
    // trailing zeros but three at least, none for a whole second, as
    // DATETIME keeps them; equal instants of DATETIME and DATETIME2(n) then
    // compare equal. A conversion to text shows n digits again.
    digitos = digitos.leftJustified(3, u'0');
    while (digitos.size() > 3 && digitos.endsWith(u'0')) digitos.chop(1);
    if (digitos == u"000") digitos.clear();
  }
  if (!digitos.isEmpty()) r += u'.' + digitos;
  if (tipo == u"DATETIMEOFFSET") r += u' ' + zona;
  Resultado(ctx, r);
}

// TSQL_FECHA(valor, estilo, tipo): CONVERT and CAST to a date type.
void FnFecha(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int estilo = sqlite3_value_type(argv[1]) == SQLITE_NULL ? -1 : sqlite3_value_int(argv[1]);
  ValorFecha(ctx, argv[0], estilo, Texto(argv[2]));
}

enum class TipoFecha { Dia, Corta, Completa };

// Whether the text is already a valid date in the stored form of its type:
// yyyy-mm-dd for DATE, yyyy-mm-dd hh:mm:00 for SMALLDATETIME, yyyy-mm-dd
// hh:mm:ss[.fff] for DATETIME. Read byte by byte: every row written into a
// date column passes here.
bool EnFormaGuardada(const unsigned char* s, int n, TipoFecha tipo) {
  auto cifras = [&](int desde, int cuantas, int& valor) {
    valor = 0;
    for (int i = desde; i < desde + cuantas; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      valor = valor * 10 + (s[i] - '0');
    }
    return true;
  };
  if (tipo == TipoFecha::Dia ? n != 10 : (n != 19 && !(n == 23 && tipo == TipoFecha::Completa))) return false;
  int a = 0, m = 0, d = 0;
  if (!cifras(0, 4, a) || s[4] != '-' || !cifras(5, 2, m) || s[7] != '-' || !cifras(8, 2, d)) return false;
  if (!QDate::isValid(a, m, d)) return false;
  if (tipo == TipoFecha::Dia) return true;
  int h = 0, mi = 0, se = 0, ms = 0;
  if (s[10] != ' ' || !cifras(11, 2, h) || s[13] != ':' || !cifras(14, 2, mi) || s[16] != ':' || !cifras(17, 2, se))
    return false;
  if (h > 23 || mi > 59 || se > 59 || (tipo == TipoFecha::Corta && se != 0)) return false;
  return n == 19 || (s[19] == '.' && cifras(20, 3, ms));
}

// TSQL_FECHA_ISO(valor, tipo): what a date column of `tipo` (DATETIME,
// SMALLDATETIME or DATE) stores for a value written into it; the value
// itself when it is stored right already. The triggers of the date columns
// call it.
void FnFechaIso(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const char* conPrecision = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  // DATETIME2(n) and TIME(n) round to their precision: always converted.
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && !(conPrecision && std::strchr(conPrecision, '('))) {
    const char* tipo = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const TipoFecha t = !tipo                                 ? TipoFecha::Completa
                        : std::strcmp(tipo, "DATE") == 0          ? TipoFecha::Dia
                        : std::strcmp(tipo, "SMALLDATETIME") == 0 ? TipoFecha::Corta
                                                                  : TipoFecha::Completa;
    const auto* v = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    // A DATETIME's milliseconds end in 0, 3 or 7.
    const bool enTercios = n != 23 || !tipo || std::strcmp(tipo, "DATETIME") != 0 || v[22] == '0' || v[22] == '3' ||
                           v[22] == '7';
    if (EnFormaGuardada(v, n, t) && enTercios) return sqlite3_result_value(ctx, argv[0]);
  }
  ValorFecha(ctx, argv[0], -1, Texto(argv[1]));
}

// TSQL_FECHA_ESCRITA('dd/mm/yyyy ...'): a literal compared with a value,
// in the stored form of a DATETIME when it is a date (day and month in the
// connection's order, a fraction to 1/300 s); as written when it is none (a
// text column may hold it).
void FnFechaEscrita(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
  const QDateTime f = LeerFecha(Texto(argv[0]), -1, OrdenDe(ctx));
  if (!f.isValid()) return sqlite3_result_value(ctx, argv[0]);
  Resultado(ctx, TextoDatetime(f));
}

// TSQL_FECHA_SEGUN(valor, 'yyyymmdd'): the literal in the form the value
// is kept in: 'yyyy-mm-dd 00:00:00' beside a stored date, as written
// beside anything else (a text of digits).
void FnFechaSegun(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* v = sqlite3_value_text(argv[0]);
  const int n = sqlite3_value_bytes(argv[0]);
  const auto* l = sqlite3_value_text(argv[1]);
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && n >= 10 && v[4] == '-' && v[7] == '-' && l &&
      sqlite3_value_bytes(argv[1]) == 8) {
    char iso[20];
    std::snprintf(iso, sizeof iso, "%.4s-%.2s-%.2s 00:00:00", l, l + 4, l + 6);
    return sqlite3_result_text(ctx, iso, n == 10 ? 10 : 19, SQLITE_TRANSIENT);
  }
  sqlite3_result_value(ctx, argv[1]);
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

// TSQL_UNA_FILA(COUNT(*)): the condition a query that stands for one value
// puts on its rows; more than one fails as on the server.
void FnUnaFila(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_int64(argv[0]) > 1) return Error(ctx, Condicion::SubconsultaVariasFilas);
  sqlite3_result_int(ctx, 1);
}

// TSQL_RECURSION(nivel, maximo): the level of a recursive member's row; one
// past the limit fails as on the server.
void FnRecursion(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_int64(argv[0]) > sqlite3_value_int64(argv[1]))
    return Error(ctx, Condicion::RecursionAgotada, {Texto(argv[1])});
  sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
}

// TSQL_DIVISOR(x): the right operand of / and %; zero fails as the server's
// division does, where SQLite would give NULL.
void FnDivisor(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int t = sqlite3_value_numeric_type(argv[0]);
  const bool cero = (t == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) == 0) ||
                    (t == SQLITE_FLOAT && sqlite3_value_double(argv[0]) == 0.0);
  if (cero) return Error(ctx, Condicion::DivisionEntreCero);
  sqlite3_result_value(ctx, argv[0]);
}

// TSQL_ARITMETICA(a, 'op', b, 'INT' | 'BIGINT'): + - * of operands known to
// be integers, which overflow as on the server instead of turning into a
// float (SQLite) or going past the type's range.
void FnAritmetica(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[2]) == SQLITE_NULL)
    return sqlite3_result_null(ctx);
  const char* op = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const char* tipo = reinterpret_cast<const char*>(sqlite3_value_text(argv[3]));
  if (!op || !tipo) return sqlite3_result_null(ctx);
  if (sqlite3_value_numeric_type(argv[0]) != SQLITE_INTEGER || sqlite3_value_numeric_type(argv[2]) != SQLITE_INTEGER) {
    const double a = sqlite3_value_double(argv[0]), b = sqlite3_value_double(argv[2]);
    return sqlite3_result_double(ctx, *op == '+' ? a + b : *op == '-' ? a - b : a * b);
  }
  const sqlite3_int64 a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[2]);
  sqlite3_int64 r = 0;
  const bool fuera = *op == '+'   ? __builtin_add_overflow(a, b, &r)
                     : *op == '-' ? __builtin_sub_overflow(a, b, &r)
                                  : __builtin_mul_overflow(a, b, &r);
  sqlite3_int64 menor = 0, mayor = 0;
  RangoEntero(tipo, menor, mayor);
  if (fuera || r < menor || r > mayor) return Desbordamiento(ctx, Texto(argv[3]).toLower());
  sqlite3_result_int64(ctx, r);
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

// Halves away from zero on the decimal digits the value is written with, so
// that 1.005 gives 1.01 as the server's exact decimals do.
double Redondear(double v, int escala) {
  // The shortest text that reads back as v: its digits are the decimal the
  // value stands for.
  const QString fijo = QString::number(std::fabs(v), 'f', QLocale::FloatingPointShortest);
  const qsizetype p = fijo.indexOf(u'.');
  if (p < 0 || fijo.size() - p - 1 <= escala) return v;
  double entero = (fijo.left(p) + fijo.mid(p + 1, escala)).toDouble();
  if (fijo.at(p + 1 + escala) >= u'5') entero += 1;
  const double r = entero / std::pow(10.0, escala);
  return v < 0 ? -r : r;
}

void FnDecimal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  double v = 0;
  if (EsNumero(argv[0])) {
    v = sqlite3_value_double(argv[0]);
  } else {
    bool e = false;
    const QString s = Texto(argv[0]);
    if (!ANumero(s, v, e)) return Error(ctx, Condicion::ConversionNumerica, {QStringLiteral("varchar"), QStringLiteral("numeric")});
  }
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_double(ctx, v);
  const int escala = sqlite3_value_int(argv[1]);
  const double r = Redondear(v, escala);
  if (escala == 0) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(r));
  sqlite3_result_double(ctx, r);
}

void FnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const QString s = Texto(argv[0]);
  const sqlite3_int64 inicio = sqlite3_value_int64(argv[1]);
  const sqlite3_int64 largo = sqlite3_value_int64(argv[2]);
  if (largo < 0) return Error(ctx, Condicion::LongitudNoValida, {QStringLiteral("SUBSTRING")});
  const sqlite3_int64 desde = std::max<sqlite3_int64>(inicio, 1);
  const sqlite3_int64 hasta = std::min<sqlite3_int64>(inicio + largo, s.size() + 1);  // exclusive
  if (hasta <= desde) return Resultado(ctx, QString());
  Resultado(ctx, s.mid(desde - 1, hasta - desde));
}

void FnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return Error(ctx, Condicion::LongitudNoValida, {QStringLiteral("LEFT")});
  const QString s = Texto(argv[0]);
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
  const std::u32string buscado = PlegarTexto(Texto(argv[0]));
  const std::u32string texto = PlegarTexto(Texto(argv[1]));
  sqlite3_int64 desde = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
  if (desde < 1) desde = 1;
  if (buscado.empty()) return sqlite3_result_int(ctx, 0);
  const size_t p = texto.find(buscado, static_cast<size_t>(desde - 1));
  sqlite3_result_int64(ctx, p == std::u32string::npos ? 0 : static_cast<sqlite3_int64>(p) + 1);
}

void FnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  QString s = Texto(argv[0]);
  const QString a = Texto(argv[1]);
  if (a.isEmpty()) return Resultado(ctx, s);
  Resultado(ctx, s.replace(a, Texto(argv[2]), Qt::CaseInsensitive));
}

void FnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const double v = sqlite3_value_double(argv[0]);
  const int largo = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
  const int decimales = std::min(argc > 2 ? sqlite3_value_int(argv[2]) : 0, 16);
  if (largo <= 0) return sqlite3_result_null(ctx);
  QString s = QString::number(v, 'f', std::max(decimales, 0));
  if (s.size() > largo) {
    // Fewer decimals when the integer part fits, stars otherwise.
    const QString entero = QString::number(v, 'f', 0);
    if (entero.size() > largo) return Resultado(ctx, QString(largo, u'*'));
    const int caben = largo - static_cast<int>(entero.size()) - 1;
    s = caben > 0 ? QString::number(v, 'f', caben) : entero;
  }
  Resultado(ctx, s.rightJustified(largo, u' '));
}

void FnSpace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const int n = sqlite3_value_int(argv[0]);
  if (n < 0) return sqlite3_result_null(ctx);
  Resultado(ctx, QString(std::min(n, 8000), u' '));
}

void FnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const int n = sqlite3_value_int(argv[1]);
  if (n < 0) return sqlite3_result_null(ctx);
  Resultado(ctx, Texto(argv[0]).repeated(std::min(n, 8000)));
}

// 1 when the text converts to some numeric type: MONEY takes a currency
// sign and thousands separators ('$', '1,000'), FLOAT an exponent.
void FnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_int(ctx, 0);
  if (EsNumero(argv[0])) return sqlite3_result_int(ctx, 1);
  static const QRegularExpression numero(
      QStringLiteral(R"(^[+-]?\p{Sc}?[+-]?(?:[0-9,]*(?:\.[0-9]*)?|\.[0-9]+)(?:[eEdD][+-]?[0-9]+)?$)"));
  const QString t = Texto(argv[0]).trimmed();
  sqlite3_result_int(ctx, !t.isEmpty() && numero.match(t).hasMatch());
}

void FnNewId(sqlite3_context* ctx, int, sqlite3_value**) {
  Resultado(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void FnUsuario(sqlite3_context* ctx, int, sqlite3_value**) {
  const auto* u = static_cast<const QString*>(sqlite3_user_data(ctx));
  Resultado(ctx, u ? *u : QString());
}

// The date part names of DATEADD, DATEDIFF and DATEPART.
enum class ParteFecha { Anio, Trimestre, Mes, DiaAnio, Dia, Semana, DiaSemana, Hora, Minuto, Segundo, Milisegundo, SemanaIso, Ninguna };

ParteFecha LeerParte(const QString& p) {
  const QString s = p.toLower();
  if (s == u"year" || s == u"yy" || s == u"yyyy") return ParteFecha::Anio;
  if (s == u"quarter" || s == u"qq" || s == u"q") return ParteFecha::Trimestre;
  if (s == u"month" || s == u"mm" || s == u"m") return ParteFecha::Mes;
  if (s == u"dayofyear" || s == u"dy" || s == u"y") return ParteFecha::DiaAnio;
  if (s == u"day" || s == u"dd" || s == u"d") return ParteFecha::Dia;
  if (s == u"week" || s == u"wk" || s == u"ww") return ParteFecha::Semana;
  if (s == u"weekday" || s == u"dw" || s == u"w") return ParteFecha::DiaSemana;
  if (s == u"hour" || s == u"hh") return ParteFecha::Hora;
  if (s == u"minute" || s == u"mi" || s == u"n") return ParteFecha::Minuto;
  if (s == u"second" || s == u"ss" || s == u"s") return ParteFecha::Segundo;
  if (s == u"millisecond" || s == u"ms") return ParteFecha::Milisegundo;
  if (s == u"iso_week" || s == u"isowk" || s == u"isoww") return ParteFecha::SemanaIso;
  return ParteFecha::Ninguna;
}

bool FechaDe(sqlite3_context* ctx, sqlite3_value* v, QDateTime& f) {
  if (EsNumero(v)) {
    // A number is days since 1900-01-01, as the server reads it:
    // DATEADD(DAY, DATEDIFF(DAY, 0, GETDATE()), 0).
    f = QDateTime(QDate(1900, 1, 1), QTime(0, 0)).addMSecs(static_cast<qint64>(std::llround(sqlite3_value_double(v) * 86400000.0)));
    return true;
  }
  f = LeerFecha(Texto(v), -1, OrdenDe(ctx));
  if (!f.isValid()) Error(ctx, Condicion::ConversionFecha, {Texto(v)});
  return f.isValid();
}

// TSQL_DATEFIRST(): the first day of the week; TSQL_DATEFIRST(n) sets it.
void FnDateFirst(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  OpcionesConexion* o = UsoDe(ctx)->opciones;
  if (argc == 1) {
    const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
    if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER || n < 1 || n > 7)
      return Error(ctx, Condicion::PrimerDiaNoValido, {Texto(argv[0])});
    o->primerDia = static_cast<int>(n);
  }
  sqlite3_result_int(ctx, o->primerDia);
}

// TSQL_DATEFORMAT(): the order of day, month and year in a date text;
// TSQL_DATEFORMAT('mdy') sets it (the translator checked the name).
void FnDateFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  OpcionesConexion* o = UsoDe(ctx)->opciones;
  if (argc == 0) return sqlite3_result_text(ctx, o->orden, 3, SQLITE_TRANSIENT);
  const char* v = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  if (!v || std::strlen(v) != 3) return Error(ctx, Condicion::OrdenFechaNoValido, {Texto(argv[0])});
  for (int i = 0; i < 3; ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(v[i])));
    if (c != 'd' && c != 'm' && c != 'y') return Error(ctx, Condicion::OrdenFechaNoValido, {Texto(argv[0])});
    o->orden[i] = c;
  }
  sqlite3_result_int(ctx, 1);
}

void FnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  QDateTime f;
  if (!FechaDe(ctx, argv[1], f)) return;
  const QDate d = f.date();
  const QTime t = f.time();
  const int primero = UsoDe(ctx) ? UsoDe(ctx)->opciones->primerDia : 1;
  // Days from the first day of the week to `dia`.
  auto desdeInicio = [primero](const QDate& dia) { return (dia.dayOfWeek() - primero + 7) % 7; };
  switch (LeerParte(Texto(argv[0]))) {
    case ParteFecha::Anio: return sqlite3_result_int(ctx, d.year());
    case ParteFecha::Trimestre: return sqlite3_result_int(ctx, (d.month() - 1) / 3 + 1);
    case ParteFecha::Mes: return sqlite3_result_int(ctx, d.month());
    case ParteFecha::DiaAnio: return sqlite3_result_int(ctx, d.dayOfYear());
    case ParteFecha::Dia: return sqlite3_result_int(ctx, d.day());
    case ParteFecha::Semana: return sqlite3_result_int(ctx, (d.dayOfYear() - 1 + desdeInicio(QDate(d.year(), 1, 1))) / 7 + 1);
    case ParteFecha::DiaSemana: return sqlite3_result_int(ctx, desdeInicio(d) + 1);
    case ParteFecha::Hora: return sqlite3_result_int(ctx, t.hour());
    case ParteFecha::Minuto: return sqlite3_result_int(ctx, t.minute());
    case ParteFecha::Segundo: return sqlite3_result_int(ctx, t.second());
    case ParteFecha::Milisegundo: return sqlite3_result_int(ctx, t.msec());
    case ParteFecha::SemanaIso: return sqlite3_result_int(ctx, d.weekNumber());
    case ParteFecha::Ninguna: break;
  }
  Error(ctx, Condicion::ParteFechaNoValida, {Texto(argv[0]), QStringLiteral("DATEPART")});
}

void FnDateAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  QDateTime f;
  if (!FechaDe(ctx, argv[2], f)) return;
  const qint64 n = static_cast<qint64>(std::trunc(sqlite3_value_double(argv[1])));
  switch (LeerParte(Texto(argv[0]))) {
    case ParteFecha::Anio: f = f.addYears(static_cast<int>(n)); break;
    case ParteFecha::Trimestre: f = f.addMonths(static_cast<int>(n * 3)); break;
    case ParteFecha::Mes: f = f.addMonths(static_cast<int>(n)); break;
    case ParteFecha::DiaAnio: case ParteFecha::Dia: case ParteFecha::DiaSemana: f = f.addDays(n); break;
    case ParteFecha::Semana: case ParteFecha::SemanaIso: f = f.addDays(n * 7); break;
    case ParteFecha::Hora: f = f.addSecs(n * 3600); break;
    case ParteFecha::Minuto: f = f.addSecs(n * 60); break;
    case ParteFecha::Segundo: f = f.addSecs(n); break;
    case ParteFecha::Milisegundo: f = f.addMSecs(n); break;
    case ParteFecha::Ninguna:
      return Error(ctx, Condicion::ParteFechaNoValida, {Texto(argv[0]), QStringLiteral("DATEADD")});
  }
  Resultado(ctx, Iso(f));
}

void FnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  QDateTime a, b;
  if (!FechaDe(ctx, argv[1], a) || !FechaDe(ctx, argv[2], b)) return;
  // Boundaries crossed, as the server counts them.
  const qint64 dias = a.date().daysTo(b.date());
  auto hasta = [&](qint64 unidadMs) {
    const qint64 ia = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).msecsTo(a) / unidadMs;
    const qint64 ib = QDateTime(QDate(2000, 1, 1), QTime(0, 0)).msecsTo(b) / unidadMs;
    return ib - ia;
  };
  switch (LeerParte(Texto(argv[0]))) {
    case ParteFecha::Anio: return sqlite3_result_int64(ctx, b.date().year() - a.date().year());
    case ParteFecha::Trimestre:
      return sqlite3_result_int64(ctx, (b.date().year() * 4 + (b.date().month() - 1) / 3) -
                                           (a.date().year() * 4 + (a.date().month() - 1) / 3));
    case ParteFecha::Mes:
      return sqlite3_result_int64(ctx, (b.date().year() * 12 + b.date().month()) - (a.date().year() * 12 + a.date().month()));
    case ParteFecha::DiaAnio: case ParteFecha::Dia: case ParteFecha::DiaSemana: return sqlite3_result_int64(ctx, dias);
    case ParteFecha::Semana: {
      // Weeks begin on Sunday.
      const QDate da = a.date().addDays(-(a.date().dayOfWeek() % 7));
      const QDate db = b.date().addDays(-(b.date().dayOfWeek() % 7));
      return sqlite3_result_int64(ctx, da.daysTo(db) / 7);
    }
    case ParteFecha::Hora: return sqlite3_result_int64(ctx, hasta(3600000));
    case ParteFecha::Minuto: return sqlite3_result_int64(ctx, hasta(60000));
    case ParteFecha::Segundo: return sqlite3_result_int64(ctx, hasta(1000));
    case ParteFecha::Milisegundo: return sqlite3_result_int64(ctx, a.msecsTo(b));
    case ParteFecha::SemanaIso: {
      const QDate da = a.date().addDays(1 - a.date().dayOfWeek());
      const QDate db = b.date().addDays(1 - b.date().dayOfWeek());
      return sqlite3_result_int64(ctx, da.daysTo(db) / 7);
    }
    case ParteFecha::Ninguna: break;
  }
  Error(ctx, Condicion::ParteFechaNoValida, {Texto(argv[0]), QStringLiteral("DATEDIFF")});
}

// ---- functions of real scripts ----------------------------------------------------------

// Month and day names of the program's language (Spanish, Argentina), the
// one place they are kept: DATENAME gives them as the server's Spanish
// language writes them, FORMAT as the culture does (lower case).
const char* kMeses[] = {"Enero", "Febrero", "Marzo",     "Abril",   "Mayo",      "Junio",
                        "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
const char* kDias[] = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};  // ISO order

QString NombreMes(int mes) { return QString::fromUtf8(kMeses[mes - 1]); }
QString NombreDia(int diaIso) { return QString::fromUtf8(kDias[diaIso - 1]); }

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

// TSQL_ERROR(numero, mensaje): fails with the message; 547 as a constraint.
void FnError(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Fallar(ctx, static_cast<long>(sqlite3_value_int64(argv[0])), Texto(argv[1]));
  if (sqlite3_value_int(argv[0]) == 547) sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_CHECK);
}

// A value as CONCAT writes it: NULL as nothing.
QString TextoConcat(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return {};
  if (EsNumero(v)) return TextoDeNumero(v);
  return Texto(v);
}

void FnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  QString r;
  for (int i = 0; i < argc; ++i) r += TextoConcat(argv[i]);
  Resultado(ctx, r);
}

void FnConcatWs(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  QStringList partes;
  for (int i = 1; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) != SQLITE_NULL) partes << TextoConcat(argv[i]);
  Resultado(ctx, partes.join(TextoConcat(argv[0])));
}

void FnStuff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(3, argv)) return sqlite3_result_null(ctx);
  QString s = Texto(argv[0]);
  const sqlite3_int64 inicio = sqlite3_value_int64(argv[1]);
  const sqlite3_int64 largo = sqlite3_value_int64(argv[2]);
  if (inicio < 1 || inicio > s.size() || largo < 0) return sqlite3_result_null(ctx);
  const QString nuevo = sqlite3_value_type(argv[3]) == SQLITE_NULL ? QString() : Texto(argv[3]);
  s.replace(inicio - 1, std::min<sqlite3_int64>(largo, s.size() - inicio + 1), nuevo);
  Resultado(ctx, s);
}

void FnReverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  QString s = EsNumero(argv[0]) ? TextoDeNumero(argv[0]) : Texto(argv[0]);
  std::reverse(s.begin(), s.end());
  Resultado(ctx, s);
}

void FnEomonth(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  QDateTime f;
  if (!FechaDe(ctx, argv[0], f)) return;
  QDate d = f.date();
  if (argc > 1) d = d.addMonths(sqlite3_value_int(argv[1]));
  Resultado(ctx, QDate(d.year(), d.month(), d.daysInMonth()).toString(QStringLiteral("yyyy-MM-dd")));
}

void FnDateFromParts(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  int v[7] = {1900, 1, 1, 0, 0, 0, 0};
  for (int i = 0; i < argc; ++i) v[i] = sqlite3_value_int(argv[i]);
  const QDate d(v[0], v[1], v[2]);
  const QTime t(v[3], v[4], v[5], v[6]);
  if (!d.isValid() || !t.isValid())
    return Error(ctx, Condicion::FechaNoConstruible, {argc == 3 ? QStringLiteral("date") : QStringLiteral("datetime")});
  if (argc == 3) return Resultado(ctx, d.toString(QStringLiteral("yyyy-MM-dd")));
  const QDateTime f(d, t);
  Resultado(ctx, v[6] ? f.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : Iso(f));
}

void FnDateName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  QDateTime f;
  if (!FechaDe(ctx, argv[1], f)) return;
  switch (LeerParte(Texto(argv[0]))) {
    case ParteFecha::Mes: return Resultado(ctx, NombreMes(f.date().month()));
    case ParteFecha::DiaSemana: return Resultado(ctx, NombreDia(f.date().dayOfWeek()));
    case ParteFecha::Anio: return Resultado(ctx, QString::number(f.date().year()));
    case ParteFecha::Trimestre: return Resultado(ctx, QString::number((f.date().month() - 1) / 3 + 1));
    case ParteFecha::DiaAnio: return Resultado(ctx, QString::number(f.date().dayOfYear()));
    case ParteFecha::Dia: return Resultado(ctx, QString::number(f.date().day()));
    case ParteFecha::Semana:
      return Resultado(ctx, QString::number((f.date().dayOfYear() + QDate(f.date().year(), 1, 1).dayOfWeek() % 7 - 1) / 7 + 1));
    case ParteFecha::SemanaIso: return Resultado(ctx, QString::number(f.date().weekNumber()));
    case ParteFecha::Hora: return Resultado(ctx, QString::number(f.time().hour()));
    case ParteFecha::Minuto: return Resultado(ctx, QString::number(f.time().minute()));
    case ParteFecha::Segundo: return Resultado(ctx, QString::number(f.time().second()));
    case ParteFecha::Milisegundo: return Resultado(ctx, QString::number(f.time().msec()));
    case ParteFecha::Ninguna: break;
  }
  Error(ctx, Condicion::ParteFechaNoValida, {Texto(argv[0]), QStringLiteral("DATENAME")});
}

// LOG(x): natural, as on the server; LOG(x, base).
void FnLog(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const double x = sqlite3_value_double(argv[0]);
  const double b = argc > 1 ? sqlite3_value_double(argv[1]) : 0;
  if (x <= 0 || (argc > 1 && (b <= 0 || b == 1)))
    return Error(ctx, Condicion::ComaFlotante);
  sqlite3_result_double(ctx, argc > 1 ? std::log(x) / std::log(b) : std::log(x));
}

void FnLog10(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const double x = sqlite3_value_double(argv[0]);
  if (x <= 0) return Error(ctx, Condicion::ComaFlotante);
  sqlite3_result_double(ctx, std::log10(x));
}

// ROUND(x, n[, truncar]): n may be negative; a third argument not 0 cuts.
void FnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(2, argv)) return sqlite3_result_null(ctx);
  const int n = sqlite3_value_int(argv[1]);
  const bool truncar = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL && sqlite3_value_int(argv[2]) != 0;
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_value_int64(argv[0]);
    if (n >= 0) return sqlite3_result_int64(ctx, v);
    sqlite3_int64 p = 1;
    for (int i = 0; i < -n && i < 18; ++i) p *= 10;
    sqlite3_int64 r = v / p * p;
    if (!truncar && std::llabs(v % p) * 2 >= p) r += v < 0 ? -p : p;
    return sqlite3_result_int64(ctx, r);
  }
  double v = 0;
  if (EsNumero(argv[0])) {
    v = sqlite3_value_double(argv[0]);
  } else {
    bool e = false;
    if (!ANumero(Texto(argv[0]), v, e))
      return Error(ctx, Condicion::ConversionNumerica, {QStringLiteral("varchar"), QStringLiteral("float")});
  }
  double r;
  if (truncar) {
    const double p = std::pow(10.0, n);
    r = std::trunc(v * p) / p;
  } else if (n >= 0) {
    r = Redondear(v, n);
  } else {
    const double p = std::pow(10.0, -n);
    r = Redondear(v / p, 0) * p;
  }
  sqlite3_result_double(ctx, r);
}

// POWER(x, y): of the type of x, so an integer stays one.
void FnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const double r = std::pow(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1]));
  if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::trunc(r)));
  sqlite3_result_double(ctx, r);
}

// The separators of a FORMAT culture; false for one not known here.
bool Separadores(const QString& cultura, QChar& decimal, QChar& miles) {
  const QString c = cultura.trimmed().toLower();
  if (c.isEmpty() || c.startsWith(QLatin1StringView("es"))) {
    decimal = u',';
    miles = u'.';
    return true;
  }
  if (c.startsWith(QLatin1StringView("en")) || c == u"invariant") {
    decimal = u'.';
    miles = u',';
    return true;
  }
  return false;
}

QString Agrupar(const QString& entero, QChar miles) {
  QString r;
  const qsizetype n = entero.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) r += miles;
    r += entero[i];
  }
  return r;
}

// A number with `decimales` digits, grouped or not.
QString Numero(double v, int decimales, bool agrupar, QChar decimal, QChar miles) {
  const double r = Redondear(v, decimales);
  QString t = QString::number(std::fabs(r), 'f', decimales);
  QString entero = t, fraccion;
  if (const qsizetype p = t.indexOf(u'.'); p >= 0) {
    entero = t.left(p);
    fraccion = t.mid(p + 1);
  }
  QString s = agrupar ? Agrupar(entero, miles) : entero;
  if (!fraccion.isEmpty()) s += decimal + fraccion;
  return (r < 0 ? QStringLiteral("-") : QString()) + s;
}

// A date by a .NET pattern (d, dd, MMMM, yyyy, HH, hh, mm, ss, fff, tt and
// quoted literals).
QString FormatoFecha(const QDateTime& f, const QString& patron) {
  static const char* dias3[] = {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};
  QString r;
  const qsizetype n = patron.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = patron[i];
    if (c == u'\'' || c == u'"') {
      const qsizetype fin = patron.indexOf(c, i + 1);
      r += patron.mid(i + 1, (fin < 0 ? n : fin) - i - 1);
      i = fin < 0 ? n : fin + 1;
      continue;
    }
    if (c == u'\\' && i + 1 < n) {
      r += patron[i + 1];
      i += 2;
      continue;
    }
    qsizetype k = i;
    while (k < n && patron[k] == c) ++k;
    const int cuenta = static_cast<int>(k - i);
    const QDate d = f.date();
    const QTime t = f.time();
    auto cifras = [&](int v, int minimo) { return QString::number(v).rightJustified(minimo, u'0'); };
    switch (c.unicode()) {
      case 'd':
        if (cuenta <= 2) r += cifras(d.day(), cuenta);
        else if (cuenta == 3) r += QString::fromUtf8(dias3[d.dayOfWeek() - 1]);
        else r += NombreDia(d.dayOfWeek()).toLower();
        break;
      case 'M':
        if (cuenta <= 2) r += cifras(d.month(), cuenta);
        else if (cuenta == 3) r += NombreMes(d.month()).left(3).toLower();
        else r += NombreMes(d.month()).toLower();
        break;
      case 'y':
        r += cuenta <= 2 ? cifras(d.year() % 100, cuenta) : cifras(d.year(), cuenta);
        break;
      case 'H': r += cifras(t.hour(), std::min(cuenta, 2)); break;
      case 'h': r += cifras(t.hour() % 12 == 0 ? 12 : t.hour() % 12, std::min(cuenta, 2)); break;
      case 'm': r += cifras(t.minute(), std::min(cuenta, 2)); break;
      case 's': r += cifras(t.second(), std::min(cuenta, 2)); break;
      case 'f': case 'F': r += cifras(t.msec(), 3).leftJustified(cuenta, u'0').left(cuenta); break;
      case 't': r += (t.hour() < 12 ? QStringLiteral("a. m.") : QStringLiteral("p. m.")).left(cuenta == 1 ? 1 : 10); break;
      default: r += patron.mid(i, cuenta); break;
    }
    i = k;
  }
  return r;
}

// FORMAT(valor, formato[, cultura]) with the .NET formats scripts use:
// dates by pattern or "d"/"D"/"t"/"T", numbers "N2", "F2", "D5", "P1",
// "C2" and patterns of 0, # and separators. Another one fails: a value
// written some other way would be a different answer.
void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(2, argv)) return sqlite3_result_null(ctx);
  const QString formato = Texto(argv[1]);
  QChar decimal, miles;
  if (!Separadores(argc > 2 ? Texto(argv[2]) : QString(), decimal, miles))
    return Error(ctx, Condicion::NoCalculable, {QStringLiteral("FORMAT con la referencia cultural '%1'").arg(Texto(argv[2]))});
  auto rechazar = [&] {
    Error(ctx, Condicion::NoCalculable, {QStringLiteral("FORMAT con el formato '%1'").arg(formato)});
  };
  if (!EsNumero(argv[0])) {
    const QDateTime f = LeerFecha(Texto(argv[0]), -1, OrdenDe(ctx));
    if (!f.isValid()) return sqlite3_result_null(ctx);
    if (formato == u"d") return Resultado(ctx, FormatoFecha(f, QStringLiteral("dd/MM/yyyy")));
    if (formato == u"D") return Resultado(ctx, FormatoFecha(f, QStringLiteral("dddd, d 'de' MMMM 'de' yyyy")));
    if (formato == u"t") return Resultado(ctx, FormatoFecha(f, QStringLiteral("HH:mm")));
    if (formato == u"T") return Resultado(ctx, FormatoFecha(f, QStringLiteral("HH:mm:ss")));
    if (formato.size() < 2) return rechazar();
    return Resultado(ctx, FormatoFecha(f, formato));
  }
  const double v = sqlite3_value_double(argv[0]);
  static const QRegularExpression estandar(QStringLiteral("^([NnFfDdPpCc])(\\d{0,2})$"));
  const auto m = estandar.match(formato);
  if (m.hasMatch()) {
    const QChar c = m.captured(1).at(0).toUpper();
    const bool hay = !m.captured(2).isEmpty();
    const int n = m.captured(2).toInt();
    switch (c.unicode()) {
      case 'N': return Resultado(ctx, Numero(v, hay ? n : 2, true, decimal, miles));
      case 'F': return Resultado(ctx, Numero(v, hay ? n : 2, false, decimal, miles));
      case 'C': return Resultado(ctx, QStringLiteral("$ ") + Numero(v, hay ? n : 2, true, decimal, miles));
      case 'P': return Resultado(ctx, Numero(v * 100, hay ? n : 2, true, decimal, miles) + QStringLiteral(" %"));
      case 'D': {
        if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) return sqlite3_result_null(ctx);
        const sqlite3_int64 e = sqlite3_value_int64(argv[0]);
        QString t = QString::number(e < 0 ? -e : e).rightJustified(n, u'0');
        return Resultado(ctx, (e < 0 ? QStringLiteral("-") : QString()) + t);
      }
      default: break;
    }
  }
  static const QRegularExpression patron(QStringLiteral("^([#0,]*)(?:\\.([0#]*))?$"));
  const auto p = patron.match(formato);
  if (!p.hasMatch() || formato.isEmpty()) return rechazar();
  const QString entero = p.captured(1), fraccion = p.captured(2);
  const int obligatorios = static_cast<int>(fraccion.count(u'0'));
  QString r = Numero(v, static_cast<int>(fraccion.size()), entero.contains(u','), decimal, miles);
  // Optional decimals (#) without value go, and the separator with them.
  if (fraccion.size() > obligatorios && r.contains(decimal)) {
    while (r.endsWith(u'0') && r.size() - r.indexOf(decimal) - 1 > obligatorios) r.chop(1);
    if (r.endsWith(decimal)) r.chop(1);
  }
  // Leading zeros the pattern asks for.
  const int cerosEnteros = static_cast<int>(entero.count(u'0'));
  QString signo;
  if (r.startsWith(u'-')) {
    signo = QStringLiteral("-");
    r.remove(0, 1);
  }
  qsizetype finEntero = r.indexOf(decimal);
  if (finEntero < 0) finEntero = r.size();
  QString parteEntera = r.left(finEntero);
  parteEntera.remove(miles);
  if (parteEntera == u"0" && cerosEnteros == 0) parteEntera.clear();
  parteEntera = parteEntera.rightJustified(cerosEnteros, u'0');
  if (entero.contains(u',')) parteEntera = Agrupar(parteEntera, miles);
  Resultado(ctx, signo + parteEntera + r.mid(finEntero));
}

// TSQL_DATALENGTH(valor, tablas, columna): the bytes the server keeps; the
// declared type of the column (or "#TIPO" for a literal) says whether a
// text takes one or two bytes a character.
QString TipoDeclarado(sqlite3* db, const QString& tablas, const QString& columna) {
  if (columna.startsWith(u'#')) return columna.mid(1);
  if (columna.isEmpty()) return {};
  for (const QString& t : tablas.split(u',', Qt::SkipEmptyParts)) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE", -1, &st, nullptr) !=
        SQLITE_OK)
      continue;
    const QByteArray a = t.toUtf8(), b = columna.toUtf8();
    sqlite3_bind_text(st, 1, a.constData(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    QString tipo;
    if (sqlite3_step(st) == SQLITE_ROW) tipo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (!tipo.isEmpty()) return tipo.toUpper();
  }
  return {};
}

void FnDataLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int clase = sqlite3_value_type(argv[0]);
  if (clase == SQLITE_NULL) return sqlite3_result_null(ctx);
  auto* tipo = static_cast<QString*>(sqlite3_get_auxdata(ctx, 2));
  if (!tipo) {
    tipo = new QString(TipoDeclarado(sqlite3_context_db_handle(ctx), Texto(argv[1]), Texto(argv[2])));
    sqlite3_set_auxdata(ctx, 2, tipo, [](void* p) { delete static_cast<QString*>(p); });
    tipo = static_cast<QString*>(sqlite3_get_auxdata(ctx, 2));
    if (!tipo) tipo = new QString(TipoDeclarado(sqlite3_context_db_handle(ctx), Texto(argv[1]), Texto(argv[2])));
  }
  const QString t = *tipo;
  if (t.contains(QLatin1StringView("BIGINT"))) return sqlite3_result_int(ctx, 8);
  if (t.contains(QLatin1StringView("SMALLINT"))) return sqlite3_result_int(ctx, 2);
  if (t.contains(QLatin1StringView("TINYINT")) || t == u"BIT") return sqlite3_result_int(ctx, 1);
  if (t.contains(QLatin1StringView("INT"))) return sqlite3_result_int(ctx, 4);
  if (t.contains(QLatin1StringView("MONEY")) || t.contains(QLatin1StringView("FLOAT")) || t == u"DATETIME")
    return sqlite3_result_int(ctx, 8);
  if (clase == SQLITE_BLOB) return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
  if (clase != SQLITE_TEXT && t.isEmpty()) return sqlite3_result_int(ctx, clase == SQLITE_INTEGER ? 4 : 8);
  const QString s = EsNumero(argv[0]) ? TextoDeNumero(argv[0]) : Texto(argv[0]);
  const bool unicode = t.isEmpty() || t.startsWith(u'N');
  if (!unicode && !t.contains(QLatin1StringView("CHAR")) && !t.contains(QLatin1StringView("TEXT")))
    return Error(ctx, Condicion::NoCalculable, {QStringLiteral("DATALENGTH de un valor de tipo %1").arg(t)});
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(s.size()) * (unicode ? 2 : 1));
}

// AVG: an integer column averages to an integer, cut toward zero, as on the
// server; TSQL_PROMEDIO(valor, tablas, columna) finds the declared type.
// SQLite hands it zeroed and 8-byte aligned: every member starts at 0.
struct Promedio {
  double suma;
  sqlite3_int64 sumaEntera;
  sqlite3_int64 cuenta;
  bool noEnteros;  // some value was not stored as an integer
  int tipo;        // 0 not looked up, 1 integer column, 2 another type, 3 unknown
};

void PasoPromedio(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* p = static_cast<Promedio*>(sqlite3_aggregate_context(ctx, sizeof(Promedio)));
  if (!p) return sqlite3_result_error_nomem(ctx);
  if (p->tipo == 0) {
    const QString t = TipoDeclarado(sqlite3_context_db_handle(ctx), Texto(argv[1]), Texto(argv[2]));
    p->tipo = t.isEmpty() ? 3 : (t.contains(QLatin1StringView("INT")) ? 1 : 2);
  }
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) p->noEnteros = true;
  p->suma += sqlite3_value_double(argv[0]);
  p->sumaEntera += sqlite3_value_int64(argv[0]);
  ++p->cuenta;
}

void InversoPromedio(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* p = static_cast<Promedio*>(sqlite3_aggregate_context(ctx, sizeof(Promedio)));
  if (!p || sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  p->suma -= sqlite3_value_double(argv[0]);
  p->sumaEntera -= sqlite3_value_int64(argv[0]);
  --p->cuenta;
}

void ValorPromedio(sqlite3_context* ctx) {
  auto* p = static_cast<Promedio*>(sqlite3_aggregate_context(ctx, 0));
  if (!p || p->cuenta == 0) return sqlite3_result_null(ctx);
  const bool entero = p->tipo == 1 || (p->tipo == 3 && !p->noEnteros);
  if (entero) return sqlite3_result_int64(ctx, p->sumaEntera / p->cuenta);
  sqlite3_result_double(ctx, p->suma / static_cast<double>(p->cuenta));
}

// AVG(DISTINCT x) as TSQL_PROMEDIO_DISTINTO(SUM(DISTINCT x), COUNT(DISTINCT x),
// tablas, columna): an integer column divides as integers, as AVG does.
void FnPromedioDistinto(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_int64(argv[1]) == 0)
    return sqlite3_result_null(ctx);
  const QString t = TipoDeclarado(sqlite3_context_db_handle(ctx), Texto(argv[2]), Texto(argv[3]));
  const bool entero = t.isEmpty() ? sqlite3_value_type(argv[0]) == SQLITE_INTEGER : t.contains(QLatin1StringView("INT"));
  if (entero) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) / sqlite3_value_int64(argv[1]));
  sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) / static_cast<double>(sqlite3_value_int64(argv[1])));
}

struct Registro {
  const char* nombre;
  int argumentos;
  void (*funcion)(sqlite3_context*, int, sqlite3_value**);
  bool determinista;
};

const Registro kFunciones[] = {
    {"like", 2, FuncionLike, true},          {"like", 3, FuncionLike, true},
    {"TSQL_COMO_SIN_BLANCOS", 2, FnComoSinBlancos, true}, {"TSQL_COMO_SIN_BLANCOS", 3, FnComoSinBlancos, true},
    {"TSQL_SUMA", 2, FnSuma, true},          {"TSQL_MASDIAS", 2, FnMasDias, true},
    {"TSQL_TEXTO", 4, FnTexto, true},        {"TSQL_FECHA", 3, FnFecha, true},
    {"TSQL_FECHA_ISO", 2, FnFechaIso, true}, {"TSQL_FECHA_SEGUN", 2, FnFechaSegun, true},
    {"TSQL_FECHA_ESCRITA", 1, FnFechaEscrita, true},
    {"TSQL_COMO", 5, FnComo, true},
    {"TSQL_ENTERO", 2, FnEntero, true},      {"TSQL_BIT", 1, FnBit, true},
    {"TSQL_DECIMAL", 2, FnDecimal, true},    {"TSQL_SUBSTRING", 3, FnSubstring, true},
    {"TSQL_RIGHT", 2, FnRight, true},        {"TSQL_UPPER", 1, FnUpper, true},
    {"TSQL_LOWER", 1, FnLower, true},        {"TSQL_CHARINDEX", 2, FnCharindex, true},
    {"TSQL_CHARINDEX", 3, FnCharindex, true}, {"TSQL_REPLACE", 3, FnReplace, true},
    {"TSQL_STR", 1, FnStr, true},            {"TSQL_STR", 2, FnStr, true},
    {"TSQL_STR", 3, FnStr, true},            {"TSQL_SPACE", 1, FnSpace, true},
    {"TSQL_REPLICATE", 2, FnReplicate, true}, {"TSQL_ISNUMERIC", 1, FnIsNumeric, true},
    {"TSQL_NEWID", 0, FnNewId, false},
    {"TSQL_DATEADD", 3, FnDateAdd, true},    {"TSQL_DATEDIFF", 3, FnDateDiff, true},
    {"TSQL_ERROR", 2, FnError, false},       {"TSQL_CONCAT", -1, FnConcat, true},
    {"TSQL_CONCAT_WS", -1, FnConcatWs, true}, {"TSQL_STUFF", 4, FnStuff, true},
    {"TSQL_REVERSE", 1, FnReverse, true},    {"TSQL_EOMONTH", 1, FnEomonth, true},
    {"TSQL_EOMONTH", 2, FnEomonth, true},    {"TSQL_DATEFROMPARTS", 3, FnDateFromParts, true},
    {"TSQL_DATETIMEFROMPARTS", 7, FnDateFromParts, true}, {"TSQL_SMALLDATETIMEFROMPARTS", 5, FnDateFromParts, true},
    {"TSQL_DATENAME", 2, FnDateName, true},  {"TSQL_LOG", 1, FnLog, true},
    {"TSQL_LOG", 2, FnLog, true},            {"TSQL_LOG10", 1, FnLog10, true},
    {"TSQL_ROUND", 2, FnRound, true},        {"TSQL_ROUND", 3, FnRound, true},
    {"TSQL_POWER", 2, FnPower, true},        {"TSQL_FORMAT", 2, FnFormat, true},
    {"TSQL_FORMAT", 3, FnFormat, true},      {"TSQL_DATALENGTH", 3, FnDataLength, true},
    {"TSQL_PROMEDIO_DISTINTO", 4, FnPromedioDistinto, true},
    {"TSQL_BINARIO", 4, FnBinario, true},
    {"TSQL_DIVISOR", 1, FnDivisor, true},    {"TSQL_ARITMETICA", 4, FnAritmetica, true},
    {"TSQL_UNA_FILA", 1, FnUnaFila, true},   {"TSQL_RECURSION", 2, FnRecursion, true},
    {"TSQL_LEFT", 2, FnLeft, true},
};

// The conversions that TRY_CAST and TRY_CONVERT take: NULL where they fail.
const Registro kIntentos[] = {
    {"TSQL_TEXTO_INTENTO", 4, FnTexto, true},   {"TSQL_FECHA_INTENTO", 3, FnFecha, true},
    {"TSQL_ENTERO_INTENTO", 2, FnEntero, true}, {"TSQL_BIT_INTENTO", 1, FnBit, true},
    {"TSQL_DECIMAL_INTENTO", 2, FnDecimal, true}, {"TSQL_BINARIO_INTENTO", 4, FnBinario, true},
};

// ---- joins on the collation ---------------------------------------------------------

// The planner's Bloom filter, as SQLite's optimisation switches number it.
constexpr unsigned kFiltroBloom = 0x00080000;

// Some SQLite versions (Debian's 3.40 among them) key the Bloom filter of an
// automatic index by the bytes of the value, not by the column's collation:
// a join of 'José' with 'JOSE' or of 'x' with 'X ' then finds no match.
// Asked once per process, on a join that takes that plan in memory.
bool FiltroBloomPierdeCoincidencias() {
  static const bool pierde = [] {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return true;  // not known: the safe side
    }
    sqlite3_create_collation_v2(db, kColacion, SQLITE_UTF8, nullptr, Colacion, nullptr);
    const QByteArray sql = QStringLiteral(
                               "CREATE TABLE p (c TEXT COLLATE %1); CREATE TABLE q (c TEXT COLLATE %1); "
                               "INSERT INTO p VALUES ('José'), ('Peña'), ('x'); "
                               "INSERT INTO q VALUES ('JOSE'), ('PENA'), ('X ');")
                               .arg(QLatin1StringView(kColacion))
                               .toUtf8();
    int halladas = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM p CROSS JOIN q WHERE p.c = q.c", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      halladas = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return halladas != 3;
  }();
  return pierde;
}

}  // namespace

void AnotarCondicionSqlite(sqlite3* db, long nativo, const QString& mensaje) {
  tAnotada = {db, nativo, mensaje.toUtf8()};
}

long CondicionAnotadaSqlite(sqlite3* db, const QString& mensaje) {
  if (!db || tAnotada.db != db || tAnotada.mensaje != mensaje.toUtf8()) return 0;
  return tAnotada.nativo;
}

void RegistrarFuncionesSqlite(sqlite3* db, const QString& usuario) {
  TablaPlegado();
  // Brackets become double quotes, so "x" must always name a column: an
  // unknown one fails (invalid column name) instead of reading as the text x.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_create_collation_v2(db, kColacion, SQLITE_UTF8, nullptr, Colacion, nullptr);
  // Joins on the collation must find what = finds; the switch replaces the
  // connection's set of disabled optimisations (none by default). The
  // filter's pull-down into an outer loop has nothing to move once it is off.
  if (FiltroBloomPierdeCoincidencias()) sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kFiltroBloom);
  // The connection's options, shared by the functions that read them; the
  // setter registered last owns them, so a new registration replaces the
  // readers before the old options go.
  auto* opciones = new OpcionesConexion;
  for (const Registro& r : kFunciones)
    sqlite3_create_function_v2(db, r.nombre, r.argumentos,
                               SQLITE_UTF8 | (r.determinista ? SQLITE_DETERMINISTIC : 0), &opciones->normal, r.funcion,
                               nullptr, nullptr, nullptr);
  for (const Registro& r : kIntentos)
    sqlite3_create_function_v2(db, r.nombre, r.argumentos, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &opciones->intento,
                               r.funcion, nullptr, nullptr, nullptr);
  sqlite3_create_window_function(db, "TSQL_PROMEDIO", 3, SQLITE_UTF8, nullptr, PasoPromedio, ValorPromedio,
                                 ValorPromedio, InversoPromedio, nullptr);
  sqlite3_create_function_v2(db, "TSQL_DATEPART", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &opciones->normal, FnDatePart,
                             nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_DATEFORMAT", 0, SQLITE_UTF8, &opciones->normal, FnDateFormat, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db, "TSQL_DATEFORMAT", 1, SQLITE_UTF8, &opciones->normal, FnDateFormat, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db, "TSQL_DATEFIRST", 0, SQLITE_UTF8, &opciones->normal, FnDateFirst, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db, "TSQL_DATEFIRST", 1, SQLITE_UTF8, &opciones->normal, FnDateFirst, nullptr, nullptr,
                             [](void* p) { delete static_cast<OpcionesConexion::Uso*>(p)->opciones; });
  RegistrarFuncionesTipos(db);
  RegistrarFuncionesDecimales(db);
  FijarUsuarioSqlite(db, usuario);
}

void CopiarOpcionesSqlite(sqlite3* desde, sqlite3* hacia) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(desde, "SELECT TSQL_DATEFIRST(), TSQL_DATEFORMAT()", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    sqlite3_stmt* fijar = nullptr;
    if (sqlite3_prepare_v2(hacia, "SELECT TSQL_DATEFIRST(?), TSQL_DATEFORMAT(?)", -1, &fijar, nullptr) == SQLITE_OK) {
      sqlite3_bind_value(fijar, 1, sqlite3_column_value(st, 0));
      sqlite3_bind_value(fijar, 2, sqlite3_column_value(st, 1));
      sqlite3_step(fijar);
    }
    sqlite3_finalize(fijar);
  }
  sqlite3_finalize(st);
}

void FijarUsuarioSqlite(sqlite3* db, const QString& usuario) {
  sqlite3_create_function_v2(db, "TSQL_USUARIO", 0, SQLITE_UTF8, new QString(usuario), FnUsuario, nullptr, nullptr,
                             [](void* p) { delete static_cast<QString*>(p); });
}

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
