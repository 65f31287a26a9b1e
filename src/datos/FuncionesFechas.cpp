// The date functions: dates read and written as the server does (CONVERT
// styles, SET DATEFORMAT and DATEFIRST), DATEADD, DATEDIFF, DATEPART,
// DATENAME and the conversions to the date types.
#include "datos/FuncionesInternas.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tamblor::funciones {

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

QString NombreMes(int mes);

// The month a name gives in the connection's language (Español, the
// engine's only one), in full or abbreviated; 0 for none.
int MesPorNombre(const QString& palabra) {
  for (int i = 0; i < 12; ++i)
    if (palabra.compare(NombreMes(i + 1), Qt::CaseInsensitive) == 0 ||
        palabra.compare(QLatin1StringView(kMesesCortos[i]), Qt::CaseInsensitive) == 0)
      return i + 1;
  return 0;
}

// A date with its month by name, as the server reads it: the month, the
// day and the year in any order ("Jun 11 2024", "11 junio, 2024", "2024 jun
// 11"), the year of four digits or, after the day, of two; no day is the
// first. A time may follow (as CONVERT's styles 0 and 9 write it). Invalid
// when the text is none; `forma` set when it names a month.
QDateTime FechaConNombreDeMes(const QString& s, bool* forma) {
  static const QRegularExpression partes(QStringLiteral(
      "^\\s*([^\\d\\s,:]+|\\d{1,4})(?:[\\s,]+([^\\d\\s,:]+|\\d{1,4}))?(?:[\\s,]+([^\\d\\s,:]+|\\d{1,4}))?"
      "(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.:](\\d{1,3}))?)?\\s*([AaPp][Mm])?)?\\s*$"));
  const QRegularExpressionMatch r = partes.match(s);
  if (!r.hasMatch()) return {};
  int mes = 0;
  std::vector<QString> numeros;
  for (int k = 1; k <= 3; ++k) {
    const QString p = r.captured(k);
    if (p.isEmpty()) continue;
    if (p.front().isDigit()) {
      numeros.push_back(p);
    } else {
      if (mes != 0) return {};
      mes = MesPorNombre(p);
      if (mes == 0) return {};
    }
  }
  if (mes == 0 || numeros.empty() || numeros.size() > 2) return {};
  int a = 0, d = 1;
  if (numeros.size() == 1) {
    if (numeros[0].size() != 4) return {};
    a = numeros[0].toInt();
  } else if (numeros[0].size() == 4 || numeros[1].size() == 4) {
    const bool primero = numeros[0].size() == 4;
    if (numeros[primero ? 1 : 0].size() > 2) return {};
    a = numeros[primero ? 0 : 1].toInt();
    d = numeros[primero ? 1 : 0].toInt();
  } else {
    // Both short: the day, then the year.
    if (numeros[0].size() > 2 || numeros[1].size() != 2) return {};
    d = numeros[0].toInt();
    a = AnioDeDos(numeros[1].toInt());
  }
  if (forma) *forma = true;
  int h = r.captured(4).toInt();
  if (!r.captured(8).isEmpty()) {
    if (h < 1 || h > 12) return {};
    h %= 12;
    if (r.captured(8).toUpper() == u"PM") h += 12;
  }
  const QDate fecha(a, mes, d);
  const QTime tiempo(h, r.captured(5).toInt(), r.captured(6).toInt(), r.captured(7).leftJustified(3, u'0').toInt());
  if (!fecha.isValid() || !tiempo.isValid()) return {};
  return QDateTime(fecha, tiempo);
}

// A stored or typed date: yyyy-mm-dd[ hh:mm[:ss[.fff]]] and yyyymmdd[ ...]
// whatever the order, or three numbers with /, . or - in the order `orden`
// gives (SET DATEFORMAT: dmy, the language of the suite's logins, unless
// set otherwise); a year of four digits written first is read year, month,
// day (year, day, month under ydm); a month by its name. `forma` tells whether the text has one
// of these forms, valid or not.
QDateTime LeerFecha(const QString& s, int estilo, const char* orden, bool* forma) {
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
    return FechaConNombreDeMes(s, forma);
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

void FnMasDias(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AlgunoNulo(argc, argv)) return sqlite3_result_null(ctx);
  const QDateTime f = LeerFecha(Texto(argv[0]), -1, OrdenDe(ctx));
  if (!f.isValid()) return Error(ctx, Condicion::ConversionFecha, {Texto(argv[0])});
  const double dias = sqlite3_value_double(argv[1]);
  Resultado(ctx, Iso(f.addMSecs(static_cast<qint64>(std::llround(dias * 86400000.0)))));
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

// TSQL_MEDIANOCHE(valor): a value of a type not known when the statement
// was translated, compared with a date: a day alone ('yyyy-mm-dd', a DATE's
// stored form or an ISO text) is that day at midnight, as the server reads
// it beside a date with time; any other value stays as it is.
void FnMedianoche(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) == 10 &&
      EnFormaGuardada(sqlite3_value_text(argv[0]), 10, TipoFecha::Dia)) {
    char r[20];
    std::memcpy(r, sqlite3_value_text(argv[0]), 10);
    std::memcpy(r + 10, " 00:00:00", 9);
    return sqlite3_result_text(ctx, r, 19, SQLITE_TRANSIENT);
  }
  sqlite3_result_value(ctx, argv[0]);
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

}  // namespace tamblor::funciones
