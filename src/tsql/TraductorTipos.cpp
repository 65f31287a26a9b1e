// Expression types and the server's implicit conversions that need them.
#include "tsql/TraductorTipos.h"

#include "tsql/TraductorFormas.h"
#include "tsql/TraductorTSql.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace tamblor::traductor {

namespace {

// The nodes of a type's name, for a rewrite.
Secuencia DesdeTextoDeTipo(const QString& tipo) {
  // Tokenizes the type's text and builds one tree over all its tokens. The first node is then
  // marked with a leading space so that, when Convertir appends it after AS, the printed type does
  // not run into that keyword.
  const std::vector<Token> t = Tokenizar(tipo);
  Secuencia r = ConstruirArbol(t, 0, t.size());
  if (!r.empty()) r.front().tok.espacio = true;
  return r;
}

using B = TipoSql::Base;

bool Es(const Nodo& n, const char* palabra) { return n.EsPalabra(QLatin1StringView(palabra)); }

// A call is a word directly followed by a group. For example `LEN (x)` has the word at i and its
// argument group at i + 1. The bound check keeps i + 1 inside the sequence.
bool EsLlamada(const Secuencia& s, size_t i) {
  return i + 1 < s.size() && s[i].Es(TipoToken::Palabra) && s[i + 1].EsGrupo();
}

// An empty group is never a subquery. A group counts as one when its first child is the word
// SELECT or WITH.
bool EsSubconsulta(const Nodo& n) {
  return n.EsGrupo() && !n.hijos.empty() && (Es(n.hijos[0], "SELECT") || Es(n.hijos[0], "WITH"));
}

// Only a range made of the single word NULL counts; `NULL + 1` is not a NULL here.
bool EsNulo(const Secuencia& s, size_t desde, size_t hasta) { return hasta == desde + 1 && Es(s[desde], "NULL"); }

// The exact and approximate numbers: integers as EsEntero reports them, DECIMAL, both moneys,
// FLOAT and REAL.
bool EsNumerico(const TipoSql& t) {
  return t.EsEntero() || t.base == B::Decimal || t.base == B::Money || t.base == B::SmallMoney || t.base == B::Float ||
         t.base == B::Real;
}
// Texts a comparison or an operation converts: not TEXT/NTEXT, which the
// server refuses there.
bool EsTextoCorto(const TipoSql& t) { return t.base == B::Char || t.base == B::VarChar; }

// The precedence rank TipoPorPrecedencia compares, where the higher rank wins. For example INT
// (11) beside DECIMAL (15) gives DECIMAL, and NVARCHAR (3) outranks VARCHAR (2). An unknown type
// ranks 0, below everything.
int Rango(const TipoSql& t) {
  switch (t.base) {
    case B::Binary: case B::VarBinary: return 1;
    case B::Char: case B::VarChar: return t.unicode ? 3 : 2;
    case B::UniqueIdentifier: return 4;
    case B::Image: return 5;
    case B::Text: return t.unicode ? 7 : 6;
    case B::Bit: return 8;
    case B::TinyInt: return 9;
    case B::SmallInt: return 10;
    case B::Int: return 11;
    case B::BigInt: return 12;
    case B::SmallMoney: return 13;
    case B::Money: return 14;
    case B::Decimal: return 15;
    case B::Real: return 16;
    case B::Float: return 17;
    case B::Time: return 18;
    case B::Date: return 19;
    case B::SmallDateTime: return 20;
    case B::DateTime: return 21;
    case B::DateTime2: return 22;
    case B::DateTimeOffset: return 23;
    case B::Xml: return 24;
    case B::SqlVariant: return 25;
    case B::Desconocido: return 0;
  }
  // Reached only by a base value outside the listed enumerators.
  return 0;
}

// Builds a type from its base, length and Unicode flag; the other fields keep TipoSql's own
// initial values except for the money types set below.
TipoSql Tipo(B base, long largo = 0, bool unicode = false) {
  TipoSql t;
  t.base = base;
  t.largo = largo;
  t.unicode = unicode;
  // The money types as DECIMAL(p, s) as their declared columns read.
  if (base == B::Money) t.precision = 19, t.escala = 4;
  if (base == B::SmallMoney) t.precision = 10, t.escala = 4;
  return t;
}

// Goes through Tipo so that every field other than precision and scale starts as Tipo leaves it.
TipoSql Decimal(int precision, int escala) {
  TipoSql t = Tipo(B::Decimal);
  t.precision = precision;
  t.escala = escala;
  return t;
}

// `la` and `lb`, when known, are an integer literal's DECIMAL of its digits.
TipoSql Aritmetica(QChar op, const TipoSql& a, const TipoSql& b, const TipoSql& la = {}, const TipoSql& lb = {}) {
  // An operand of unknown type makes the whole operation unknown, and callers then leave it
  // untouched.
  if (!a.Conocido() || !b.Conocido()) return {};
  // Text + text is concatenation. It gives VARCHAR of the summed lengths, capped at 8000 (4000
  // when either side is Unicode), and MAX (-1) when either side is MAX. For example NVARCHAR(10) +
  // VARCHAR(3) gives NVARCHAR(13), and VARCHAR(5000) + VARCHAR(5000) gives VARCHAR(8000).
  if (op == u'+' && EsTextoCorto(a) && EsTextoCorto(b)) {
    const bool unicode = a.unicode || b.unicode;
    const long tope = unicode ? 4000 : 8000;
    const long largo = a.largo < 0 || b.largo < 0 ? -1 : std::min(a.largo + b.largo, tope);
    return Tipo(B::VarChar, largo, unicode);
  }
  const TipoSql r = TipoPorPrecedencia(a, b);
  // A non-numeric result survives only for + or - and only when it ranks at TIME's rank or above
  // (ranks 18 to 25). DATETIME + INT thus stays DATETIME, while, for example, UNIQUEIDENTIFIER +
  // INT is unknown.
  if (!EsNumerico(r)) return Rango(r) >= Rango(Tipo(B::Time)) && (op == u'+' || op == u'-') ? r : TipoSql{};
  // INT, FLOAT, MONEY and the other non-decimal numbers give their bare base; Tipo restores the
  // money precision.
  if (r.base != B::Decimal) return Tipo(r.base);
  // Each side's DECIMAL form comes from the first of these that applies. An integer literal's own
  // digits are used first, so `5` counts as DECIMAL(1,0) rather than INT's DECIMAL(10,0). Next
  // comes the operand's own type. A non-numeric operand takes the result's form.
  const std::optional<TipoSql> da = la.Conocido() ? la : EsNumerico(a) ? ComoDecimal(a) : ComoDecimal(r);
  const std::optional<TipoSql> db = lb.Conocido() ? lb : EsNumerico(b) ? ComoDecimal(b) : ComoDecimal(r);
  if (!da || !db) return r;
  // For example DECIMAL(5,2) * DECIMAL(3,1) gives DECIMAL(9,3) through OperacionDecimal. Operators
  // outside + - * / % keep the precedence type.
  return QStringView(u"+-*/%").contains(op) ? OperacionDecimal(op, *da, *db) : r;
}

// A column by its name alone or after its table's name or alias.
TipoSql TipoDeColumna(const QString& calificador, const QString& columna, const Ambito* ambito) {
  // Scopes are searched from the innermost outward through `padre`, so a subquery's own sources
  // hide the outer query's.
  for (const Ambito* a = ambito; a; a = a->padre) {
    // A qualified column is decided by the first source in the nearest scope whose name matches,
    // ignoring case. A source with no known table then makes it unknown. A scope with no such
    // source passes the search to its parent.
    if (!calificador.isEmpty()) {
      for (const Ambito::Fuente& f : a->fuentes)
        if (f.nombre.compare(calificador, Qt::CaseInsensitive) == 0) {
          if (!f.tabla) return {};
          const ColumnaConocida* c = f.tabla->Columna(columna);
          return c ? c->tipo : TipoSql{};
        }
      continue;
    }
    // An unqualified name is unknown as soon as one source in the scope has no known table, or
    // when two sources hold it. If it is not found here, the search moves to the parent scope.
    const ColumnaConocida* hallada = nullptr;
    for (const Ambito::Fuente& f : a->fuentes) {
      if (!f.tabla) return {};  // it may be this source's
      if (const ColumnaConocida* c = f.tabla->Columna(columna)) {
        if (hallada) return {};  // ambiguous: the server refuses it
        hallada = c;
      }
    }
    if (hallada) return hallada->tipo;
  }
  return {};
}

// Declared ahead so that TipoDeOperando, above its definition, can type calls.
TipoSql TipoDeLlamada(const QString& nombre, const Secuencia& contenido, const Ambito& ambito,
                      const ContextoTraduccion& contexto);

// The type of the values of CASE (after THEN and ELSE) or of COALESCE:
// the one of highest precedence, NULLs aside; unknown when one is.
TipoSql TipoComun(const std::vector<TipoSql>& tipos) {
  // An empty list gives the default, unknown type. For example INT and DECIMAL(5,2) combine
  // through TipoPorPrecedencia into DECIMAL(12,2). Callers drop NULL values before calling.
  TipoSql r;
  bool alguno = false;
  for (const TipoSql& t : tipos) {
    if (!t.Conocido()) return {};
    r = alguno ? TipoPorPrecedencia(r, t) : t;
    alguno = true;
  }
  return r;
}

// The ranges of the values of a CASE node's children.
std::vector<std::pair<size_t, size_t>> ValoresDeCaso(const Secuencia& h) {
  // Each THEN or ELSE opens a value that runs to the next WHEN or ELSE, or to the end of the
  // children. `i = j - 1` resumes at the word that closed it, so a following ELSE opens its own
  // range. For example `WHEN a THEN 1 WHEN b THEN 'x' ELSE 2` gives the ranges of 1, 'x' and 2.
  std::vector<std::pair<size_t, size_t>> r;
  for (size_t i = 0; i < h.size(); ++i) {
    if (!Es(h[i], "THEN") && !Es(h[i], "ELSE")) continue;
    size_t j = i + 1;
    while (j < h.size() && !Es(h[j], "WHEN") && !Es(h[j], "ELSE")) ++j;
    r.emplace_back(i + 1, j);
    i = j - 1;
  }
  return r;
}

// Ranges that are exactly NULL are skipped, so the result can be shorter than `rangos`.
std::vector<TipoSql> TiposDeValores(const Secuencia& s, const std::vector<std::pair<size_t, size_t>>& rangos,
                                    const Ambito& ambito, const ContextoTraduccion& contexto) {
  std::vector<TipoSql> r;
  for (const auto& [d, h] : rangos)
    if (!EsNulo(s, d, h)) r.push_back(TipoDeExpresion(s, d, h, ambito, contexto));
  return r;
}

// Splits a group's children at the commas of this level; commas inside nested groups sit in their
// own children. For example `x, 1` gives [0,1) and [2,3). `a,,b` keeps an empty middle range.
std::vector<std::pair<size_t, size_t>> RangosDeArgumentos(const Secuencia& contenido) {
  std::vector<std::pair<size_t, size_t>> r;
  size_t desde = 0;
  for (size_t i = 0; i <= contenido.size(); ++i)
    if (i == contenido.size() || contenido[i].Es(TipoToken::Coma)) {
      r.emplace_back(desde, i);
      desde = i + 1;
    }
  // Empty content yields one empty range, which is dropped so that a call with no arguments has
  // none.
  if (r.size() == 1 && r[0].first == r[0].second) r.clear();
  return r;
}

// CHAR(n) becomes VARCHAR(n) with the same Unicode flag and length. Anything but CHAR or VARCHAR
// is unknown.
TipoSql ComoTextoVariable(const TipoSql& t) {
  if (!EsTextoCorto(t)) return {};
  return Tipo(B::VarChar, t.largo, t.unicode);
}

TipoSql TipoDeLlamada(const QString& nombre, const Secuencia& contenido, const Ambito& ambito,
                      const ContextoTraduccion& contexto) {
  // The argument reader types each argument range in this call's scope and context, so columns
  // inside arguments resolve as they do elsewhere.
  return TipoDeFuncion(nombre, contenido, [&](const Secuencia& s, size_t desde, size_t hasta) {
    return TipoDeExpresion(s, desde, hasta, ambito, contexto);
  });
}

// One operand: a literal, a column, a call, a parenthesised expression or
// CASE, with a sign before it.
TipoSql TipoDeOperando(const Secuencia& s, size_t desde, size_t hasta, const Ambito& ambito,
                       const ContextoTraduccion& contexto) {
  // An empty range has no type.
  if (desde >= hasta) return {};
  // A leading + or - is a sign, and it applies only to numbers: `-'a'` is unknown. The recursion
  // also handles a repeated sign such as `- -5`.
  if (s[desde].EsOperador(QLatin1StringView("-")) || s[desde].EsOperador(QLatin1StringView("+"))) {
    const TipoSql t = TipoDeOperando(s, desde + 1, hasta, ambito, contexto);
    return EsNumerico(t) ? t : TipoSql{};
  }
  const size_t n = hasta - desde;
  const Nodo& p = s[desde];
  if (n == 1) {
    if (p.Es(TipoToken::Cadena) || p.Es(TipoToken::Numero)) return TipoDeLiteral(p);
    if (p.EsGrupo() && EsSubconsulta(p)) {
      // A subquery's value: its one column's type.
      const auto columnas = ColumnasDeConsulta(p.hijos, &ambito, contexto);
      return columnas && columnas->size() == 1 ? columnas->front().tipo : TipoSql{};
    }
    // A parenthesised expression that is not a subquery takes the type of its contents in the same
    // scope.
    if (p.EsGrupo()) return TipoDeExpresion(p.hijos, 0, p.hijos.size(), ambito, contexto);
    // CASE takes the common type of its THEN and ELSE values, with NULLs left out.
    if (p.EsCaso()) return TipoComun(TiposDeValores(p.hijos, ValoresDeCaso(p.hijos), ambito, contexto));
    if (Es(p, "CURRENT_TIMESTAMP")) return Tipo(B::DateTime);
    if (Es(p, "NULL")) return {};
    if (p.EsNombre()) return TipoDeColumna({}, p.tok.texto, &ambito);
    // A `?` parameter is typed by the context from the token's start offset.
    if (p.EsOperador(QLatin1StringView("?"))) return contexto.TipoDeParametro(p.tok.inicio);
    return {};
  }
  if (n == 2 && EsLlamada(s, desde)) return TipoDeLlamada(p.tok.texto, s[desde + 1].hijos, ambito, contexto);
  // A window call, `f(...) OVER (...)`, is typed as the call itself.
  if (n == 4 && EsLlamada(s, desde) && Es(s[desde + 2], "OVER") && s[desde + 3].EsGrupo())
    return TipoDeLlamada(p.tok.texto, s[desde + 1].hijos, ambito, contexto);
  // `t.c` is typed as column c of the source named or aliased t.
  if (n == 3 && p.EsNombre() && s[desde + 1].EsOperador(QLatin1StringView(".")) && s[desde + 2].EsNombre())
    return TipoDeColumna(p.tok.texto, s[desde + 2].tok.texto, &ambito);
  return {};
}

// An operator at i is binary when something in the range precedes it and that node is not an
// operator. `.` and `?` count as ending an operand. So in `a - -1` the second `-` is a sign, while
// in `? - 1` the `-` is binary.
bool EsBinario(const Secuencia& s, size_t i, size_t desde) {
  if (i <= desde) return false;
  const Nodo& antes = s[i - 1];
  return !antes.Es(TipoToken::Operador) || antes.EsOperador(QLatin1StringView(".")) ||
         antes.EsOperador(QLatin1StringView("?"));
}

// ---- where operands end --------------------------------------------------------------

bool EsComparacion(const Nodo& n) {
  return n.Es(TipoToken::Operador) && EnLista(n.tok.texto, {"=", "<", ">", "<=", ">=", "<>", "!=", "!<", "!>"});
}

// The nodes where an operand scan stops: commas, semicolons, comparisons and clause keywords.
// Arithmetic operators are not limits, so a scan runs across `a + b`.
bool EsLimite(const Nodo& n) {
  if (n.Es(TipoToken::Coma) || n.Es(TipoToken::PuntoYComa) || EsComparacion(n)) return true;
  return n.Es(TipoToken::Palabra) &&
         EnLista(n.tok.texto, {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "ON", "WHEN", "THEN", "ELSE", "HAVING",
                               "BY", "IN", "IS", "LIKE", "BETWEEN", "AS", "DISTINCT", "ALL", "UNION", "EXCEPT",
                               "INTERSECT", "ASC", "DESC", "LIMIT", "OFFSET", "ESCAPE", "SET", "VALUES", "RETURN",
                               "EXISTS", "JOIN", "INTO", "GROUP", "ORDER", "TOP", "CASE", "END", "UPDATE", "DELETE",
                               "INSERT", "OUTPUT", "PARTITION", "INNER", "LEFT", "RIGHT", "FULL", "CROSS",
                               "OUTER", "WITH", "OPTION", "FOR"});
}

bool EsAditivo(const Nodo& n) { return n.EsOperador(QLatin1StringView("+")) || n.EsOperador(QLatin1StringView("-")); }
bool EsMultiplicativo(const Nodo& n) {
  return n.EsOperador(QLatin1StringView("*")) || n.EsOperador(QLatin1StringView("/")) ||
         n.EsOperador(QLatin1StringView("%"));
}

// ---- rewrites --------------------------------------------------------------------------

// s[desde, hasta) as CAST(... AS tipo); the new end.
size_t Convertir(Secuencia& s, size_t desde, size_t hasta, const TipoSql& tipo) {
  // The range becomes two nodes: the word CAST, and a group holding the old nodes followed by AS
  // and the type's name. The returned desde + 2 is the index after that group, so callers take the
  // change in length as (desde + 2) - hasta. For example a single node at 4 becomes nodes 4 and 5,
  // the function returns 6, and the change is +1.
  const bool espacio = s[desde].tok.espacio;
  // The nodes are copied before the erase, which would otherwise destroy them.
  Secuencia dentro(s.begin() + static_cast<long>(desde), s.begin() + static_cast<long>(hasta));
  dentro.front().tok.espacio = false;
  dentro.push_back(Palabra(QStringLiteral("AS")));
  for (Nodo& n : DesdeTextoDeTipo(NombreDeTipo(tipo))) dentro.push_back(std::move(n));
  s.erase(s.begin() + static_cast<long>(desde), s.begin() + static_cast<long>(hasta));
  // CAST inherits the original first node's leading space, while the moved first node loses its
  // own inside the parentheses.
  const Secuencia llamada{Palabra(QStringLiteral("CAST"), espacio), Grupo(std::move(dentro), false)};
  s.insert(s.begin() + static_cast<long>(desde), llamada.begin(), llamada.end());
  return desde + 2;
}

// A text literal whose content is a whole number of an integer type: the
// number itself (what the server's conversion gives); a text that is not
// one is converted when the statement runs, and fails there (245).
std::optional<QString> EnteroEscrito(const Nodo& n) {
  // Only a text literal can be read as a number.
  if (!n.Es(TipoToken::Cadena)) return std::nullopt;
  const QString c = ContenidoCadena(n.tok).trimmed();
  // Content is trimmed first, and at most 10 characters are accepted.
  if (c.isEmpty() || c.size() > 10) return std::nullopt;
  for (qsizetype i = 0; i < c.size(); ++i)
    if (!(c[i].isDigit() && c[i].unicode() <= u'9') && !(i == 0 && c[i] == u'-')) return std::nullopt;
  bool ok = false;
  const long long v = c.toLongLong(&ok);
  // The value must fit in 32 bits, and a lone "-" is rejected. QString::number rewrites the value,
  // so ' 007 ' becomes 7.
  if (!ok || v > 2147483647LL || v < -2147483648LL || c == u"-") return std::nullopt;
  return QString::number(v);
}

// The text side of two operands converted to the number's type; the change
// in the sequence's length.
long ConvertirTexto(Secuencia& s, size_t a, size_t b, size_t c, size_t d, const TipoSql& ta, const TipoSql& tb) {
  // The text side is converted to the numeric side's type. When the operands are not one short
  // text and one number, nothing changes and 0 is returned.
  size_t desde, hasta;
  TipoSql destino;
  if (EsTextoCorto(ta) && EsNumerico(tb)) {
    desde = a, hasta = b, destino = tb;
  } else if (EsTextoCorto(tb) && EsNumerico(ta)) {
    desde = c, hasta = d, destino = ta;
  } else {
    return 0;
  }
  // For an integer target, a single literal that EnteroEscrito reads is replaced in place by a
  // number leaf. The length of the sequence is then unchanged.
  if (destino.EsEntero() && hasta == desde + 1) {
    if (const auto numero = EnteroEscrito(s[desde])) {
      s[desde] = Hoja(TipoToken::Numero, *numero, s[desde].tok.espacio);
      return 0;
    }
  }
  // Otherwise the side becomes CAST(... AS number). One node becomes two, so the change is +1.
  const size_t fin = Convertir(s, desde, hasta, destino);
  return static_cast<long>(fin) - static_cast<long>(hasta);
}

// The date types a text compared with them is converted to.
bool EsFecha(const TipoSql& t) {
  // TIME and DATETIMEOFFSET are not in this set.
  return t.base == B::Date || t.base == B::DateTime || t.base == B::DateTime2 || t.base == B::SmallDateTime;
}

// A date with a time of day: beside one, a DATE is that day at midnight
// (the type with time ranks higher).
bool ConHora(const TipoSql& t) {
  return t.base == B::DateTime || t.base == B::DateTime2 || t.base == B::SmallDateTime || t.base == B::DateTimeOffset;
}

// s[desde, hasta) of type `t` compared with a value of type `otro`: a DATE
// beside a date with time converted to that type. The change in length.
long FechaAlRangoMayor(Secuencia& s, size_t desde, size_t hasta, const TipoSql& t, const TipoSql& otro) {
  // Only a non-empty DATE side beside a type with a time of day is converted. It is converted to
  // exactly that other type, scale included; for example a DATE column compared with a
  // DATETIME2(3) becomes CAST(col AS DATETIME2(3)).
  if (t.base != B::Date || !ConHora(otro) || desde >= hasta) return 0;
  const size_t fin = Convertir(s, desde, hasta, otro);
  return static_cast<long>(fin) - static_cast<long>(hasta);
}

// Declared ahead for FechaDesconocida; `mas` holds extra arguments after the wrapped value.
size_t Envolver(Secuencia& s, size_t desde, size_t hasta, const QString& nombre, std::vector<Secuencia> mas = {});

// A column whose type is not known here (of a derived table, a CTE, a
// view) beside a date: its value read as the server converts it there, a
// day alone at midnight, by TSQL_MEDIANOCHE; the known side too when it is
// a DATE, which may meet a date with time. The change in length.
long FechaDesconocida(Secuencia& s, size_t a, size_t b, size_t c, size_t d, const TipoSql& ta, const TipoSql& tb) {
  // An operand counts as a column when it is a bare name or the three nodes `x.y`.
  const auto columna = [&s](size_t desde, size_t hasta) {
    return (hasta == desde + 1 && s[desde].EsNombre()) ||
           (hasta == desde + 3 && s[desde].EsNombre() && s[desde + 1].EsOperador(QLatin1StringView(".")) &&
            s[desde + 2].EsNombre());
  };
  // Only an unknown column beside a known date is handled; the two flags tell which side it is on.
  const bool izquierda = !ta.Conocido() && EsFecha(tb) && columna(a, b);
  const bool derecha = !tb.Conocido() && EsFecha(ta) && columna(c, d);
  if (!izquierda && !derecha) return 0;
  const QString medianoche = QStringLiteral("TSQL_MEDIANOCHE");
  // The left side is wrapped when it is the unknown column or a DATE. The right range is then
  // shifted by that change, because the wrap moves every later node.
  const size_t finA = (izquierda || ta.base == B::Date) ? Envolver(s, a, b, medianoche) : b;
  const long antes = static_cast<long>(finA) - static_cast<long>(b);
  c = static_cast<size_t>(static_cast<long>(c) + antes);
  d = static_cast<size_t>(static_cast<long>(d) + antes);
  // The right side is wrapped under the same rule. The total change of both wraps is returned.
  const size_t finC = (derecha || tb.base == B::Date) ? Envolver(s, c, d, medianoche) : d;
  return antes + static_cast<long>(finC) - static_cast<long>(d);
}

// 'yyyy-mm-dd hh:mm:ss', a valid instant: what the conversion to `t` gives
// back unchanged (the program writes its dates so), kept as written.
bool YaEnFormaGuardada(const QString& texto, const TipoSql& t) {
  // DATE never keeps a text as written. Otherwise the text must be exactly 19 characters in the
  // pattern.
  if (t.base == B::Date || texto.size() != 19) return false;
  static const QRegularExpression forma(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})$"));
  const auto m = forma.match(texto);
  if (!m.hasMatch()) return false;
  const int se = m.captured(6).toInt();
  // The date must exist on the calendar, so a February 30th fails, and hours, minutes and seconds
  // must be within range. A text that fails is converted.
  if (!QDate::isValid(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) ||
      m.captured(4).toInt() > 23 || m.captured(5).toInt() > 59 || se > 59)
    return false;
  // SMALLDATETIME keeps the text only when its seconds are 00.
  return t.base != B::SmallDateTime || se == 0;
}

// A text literal s[desde, hasta) compared with a date of type `fecha`: read
// as CAST reads it when the statement runs (the connection's DATEFORMAT,
// DATETIME's 1/300 s, 241/242 for no date). The change in the sequence's
// length.
long ConvertirTextoAFecha(Secuencia& s, size_t desde, size_t hasta, const TipoSql& fecha) {
  // Only a single text literal is rewritten; columns and longer expressions are left to the
  // comparison as they are.
  if (hasta != desde + 1 || !s[desde].Es(TipoToken::Cadena)) return 0;
  if (YaEnFormaGuardada(ContenidoCadena(s[desde].tok), fecha)) return 0;
  const size_t fin = Convertir(s, desde, hasta, fecha);
  return static_cast<long>(fin) - static_cast<long>(hasta);
}

// A text literal s[desde, hasta) compared with a text: the server compares
// texts there, whatever the literal looks like.
void MarcarSoloTexto(Secuencia& s, size_t desde, size_t hasta) {
  // Only a single text literal is flagged; any other operand is left unchanged.
  if (hasta == desde + 1 && s[desde].Es(TipoToken::Cadena)) s[desde].tok.soloTexto = true;
}

// The operand ranges around the comparison or operator at i.
// The start of the term that ends before the operator at i: back to a
// limit or to a + or - between terms.
size_t InicioDeTermino(const Secuencia& s, size_t i, size_t desde) {
  // Walks back from the operator at i until a limit or a binary + or -. For example, in `a + b *
  // c` with i at `*`, the walk stops at b.
  size_t k = i;
  while (k > desde && !EsLimite(s[k - 1]) && !(EsAditivo(s[k - 1]) && EsBinario(s, k - 1, desde))) --k;
  return k;
}

// A sign at the start is skipped. With `soloTermino` (the right operand of * / %) the operand
// stops at the next binary arithmetic operator. Otherwise (the right of + -) it stops only at the
// next binary + or -, so in `a + b * c` the right operand is `b * c`.
size_t FinDeOperando(const Secuencia& s, size_t i, size_t hasta, bool soloTermino) {
  size_t k = i;
  if (k < hasta && (EsAditivo(s[k]))) ++k;  // a sign
  while (k < hasta && !EsLimite(s[k])) {
    if (soloTermino && k > i && (EsAditivo(s[k]) || EsMultiplicativo(s[k])) && EsBinario(s, k, i)) break;
    if (!soloTermino && k > i && EsAditivo(s[k]) && EsBinario(s, k, i)) break;
    ++k;
  }
  return k;
}

// In an UPDATE, an `=` after SET and before any following FROM or WHERE is an assignment, not a
// comparison. SET can never be node 0, where UPDATE stands, so 0 means that none is open.
bool EsAsignacionDeSet(const Secuencia& s, size_t i) {
  if (s.empty() || !Es(s[0], "UPDATE")) return false;
  size_t set = 0;
  for (size_t k = 0; k < i; ++k) {
    if (Es(s[k], "SET")) set = k;
    if (Es(s[k], "FROM") || Es(s[k], "WHERE")) set = 0;
  }
  return set > 0;
}

// Comparisons and arithmetic at this level of `s`, in [desde, hasta).
void ConvertirOperaciones(Secuencia& s, size_t desde, size_t& hasta, const Ambito& ambito,
                          const ContextoTraduccion& contexto) {
  // An operator needs a node on each side, hence the bounds. `hasta` is updated as rewrites change
  // the length of the level.
  for (size_t i = desde + 1; i + 1 < hasta; ++i) {
    const Nodo& n = s[i];
    const bool comparacion = EsComparacion(n);
    const bool aditivo = EsAditivo(n) && EsBinario(s, i, desde);
    const bool multiplicativo = EsMultiplicativo(n) && EsBinario(s, i, desde);
    if (!comparacion && !aditivo && !multiplicativo) continue;
    if (comparacion && EsAsignacionDeSet(s, i)) continue;
    // [a, b) is the left operand and [c, d) the right.
    size_t a, b = i, c = i + 1, d;
    if (comparacion) {
      // A comparison's operands run to the nearest limits, so `a + 1 = b` compares `a + 1` with
      // `b`.
      a = i;
      while (a > desde && !EsLimite(s[a - 1])) --a;
      d = i + 1;
      while (d < hasta && !EsLimite(s[d])) ++d;
    } else if (aditivo) {
      // Left of a + or -, the operand runs back to a limit, so at the second + of `a + b + c` it
      // is `a + b`. On the right it is one term.
      a = i;
      while (a > desde && !EsLimite(s[a - 1])) --a;
      d = FinDeOperando(s, i + 1, hasta, false);
    } else {
      // Around * / %, each side is one term.
      a = InicioDeTermino(s, i, desde);
      d = FinDeOperando(s, i + 1, hasta, true);
    }
    if (a >= b || c >= d) continue;
    const TipoSql ta = TipoDeExpresion(s, a, b, ambito, contexto);
    const TipoSql tb = TipoDeExpresion(s, c, d, ambito, contexto);
    if (comparacion) {
      // An unknown column beside a date is handled first. The loop then resumes just past the
      // rewritten right operand.
      const long cambio = FechaDesconocida(s, a, b, c, d, ta, tb);
      if (cambio != 0) {
        hasta = static_cast<size_t>(static_cast<long>(hasta) + cambio);
        i = d + static_cast<size_t>(cambio) - 1;
        continue;
      }
    }
    if (!ta.Conocido() || !tb.Conocido()) continue;
    // A DATE beside a type with a time of day: whichever side is the DATE is raised. The second
    // call's range is shifted by the first's change, and i follows the operator to its new place.
    if (comparacion && (ta.base == B::Date || tb.base == B::Date) && (ConHora(ta) || ConHora(tb))) {
      const long antes = FechaAlRangoMayor(s, a, b, ta, tb);
      const long despues = FechaAlRangoMayor(s, c + static_cast<size_t>(static_cast<long>(antes)), d + antes, tb, ta);
      hasta = static_cast<size_t>(static_cast<long>(hasta) + antes + despues);
      i = static_cast<size_t>(static_cast<long>(i) + antes);
      continue;
    }
    // A date beside another operand: a text literal on the other side is read as the date's type.
    // i moves only when the left side changed.
    if (comparacion && (EsFecha(ta) || EsFecha(tb))) {
      const long cambio = EsFecha(ta) ? ConvertirTextoAFecha(s, c, d, ta) : ConvertirTextoAFecha(s, a, b, tb);
      hasta = static_cast<size_t>(static_cast<long>(hasta) + cambio);
      if (!EsFecha(ta)) i = static_cast<size_t>(static_cast<long>(i) + cambio);
      continue;
    }
    // Two texts compare as texts, so literals on either side are flagged to stay text.
    if (comparacion && ta.EsTexto() && tb.EsTexto()) {
      MarcarSoloTexto(s, a, b);
      MarcarSoloTexto(s, c, d);
      continue;
    }
    // What is left is text beside a number. ConvertirTexto converts the left side exactly when it
    // is the text, and only then does the operator at i move.
    const long cambio = ConvertirTexto(s, a, b, c, d, ta, tb);
    hasta = static_cast<size_t>(static_cast<long>(hasta) + cambio);
    if (cambio != 0 && EsTextoCorto(ta) && EsNumerico(tb)) i = static_cast<size_t>(static_cast<long>(i) + cambio);
  }
}

// x [NOT] IN (a, b) and x [NOT] BETWEEN a AND b: a text value beside a
// number x takes x's type.
void ConvertirListas(Secuencia& s, size_t desde, size_t& hasta, const Ambito& ambito,
                     const ContextoTraduccion& contexto) {
  for (size_t i = desde + 1; i + 1 < hasta; ++i) {
    // `IN` qualifies only before a literal list; `IN (SELECT ...)` is not handled here.
    const bool en = Es(s[i], "IN") && s[i + 1].EsGrupo() && !EsSubconsulta(s[i + 1]);
    const bool entre = Es(s[i], "BETWEEN");
    if (!en && !entre) continue;
    size_t fin = i;
    // A NOT before IN or BETWEEN is left out of the tested operand.
    if (fin > desde && Es(s[fin - 1], "NOT")) --fin;
    size_t inicio = fin;
    while (inicio > desde && !EsLimite(s[inicio - 1])) --inicio;
    if (inicio >= fin) continue;
    TipoSql t = TipoDeExpresion(s, inicio, fin, ambito, contexto);
    // For example `'5' IN (1, 2.5)`: the values are INT and DECIMAL(2,1), whose common type is
    // DECIMAL(11,1). The text is then cast to DECIMAL(11,1).
    if (EsTextoCorto(t)) {
      // A text beside numbers takes their type, as in each comparison the
      // list stands for: 'x' IN (1, 2) fails (245).
      std::vector<TipoSql> numeros;
      auto anotar = [&](const Secuencia& donde, size_t d, size_t h) {
        if (d >= h || EsNulo(donde, d, h)) return;
        const TipoSql tv = TipoDeExpresion(donde, d, h, ambito, contexto);
        if (EsNumerico(tv)) numeros.push_back(tv);
      };
      if (en) {
        for (const auto& [d, h] : RangosDeArgumentos(s[i + 1].hijos)) anotar(s[i + 1].hijos, d, h);
      } else {
        // In BETWEEN, `y` is the AND, and the upper bound runs from after it to the next limit.
        // When no AND is found, only the lower bound is read.
        size_t y = i + 1;
        while (y < hasta && !Es(s[y], "AND")) ++y;
        size_t h = y + 1;
        while (h < hasta && !EsLimite(s[h])) ++h;
        anotar(s, i + 1, y);
        if (y < hasta) anotar(s, y + 1, h);
      }
      if (!numeros.empty()) {
        t = TipoComun(numeros);
        const size_t nuevo = Convertir(s, inicio, fin, t);
        // The CAST replaces the operand, so `hasta` and i move by the change in its length.
        hasta = hasta + nuevo - fin;
        i = i + nuevo - fin;
      }
    }
    // A text left operand that is still text after the step above has its two bounds flagged to
    // compare as texts.
    if (entre && t.EsTexto()) {
      size_t y = i + 1;
      while (y < hasta && !Es(s[y], "AND")) ++y;
      if (y >= hasta) continue;
      size_t h = y + 1;
      while (h < hasta && !EsLimite(s[h])) ++h;
      MarcarSoloTexto(s, i + 1, y);
      MarcarSoloTexto(s, y + 1, h);
      continue;
    }
    // Only numbers and dates go on; other types are left alone.
    if (!EsNumerico(t) && !EsFecha(t)) continue;
    // The last time-bearing IN value sets the target. In BETWEEN the lower bound is preferred over
    // the upper one.
    if (t.base == B::Date) {
      // A DATE among dates with time is that day at midnight, as they are.
      TipoSql mayor;
      if (en) {
        const Secuencia& lista = s[i + 1].hijos;
        for (const auto& [d, h] : RangosDeArgumentos(lista))
          if (const TipoSql tv = TipoDeExpresion(lista, d, h, ambito, contexto); ConHora(tv)) mayor = tv;
      } else {
        size_t y = i + 1;
        while (y < hasta && !Es(s[y], "AND")) ++y;
        size_t h = y + 1;
        while (h < hasta && !EsLimite(s[h])) ++h;
        if (y < hasta) {
          const TipoSql t1 = TipoDeExpresion(s, i + 1, y, ambito, contexto);
          const TipoSql t2 = TipoDeExpresion(s, y + 1, h, ambito, contexto);
          mayor = ConHora(t1) ? t1 : ConHora(t2) ? t2 : TipoSql{};
        }
      }
      if (ConHora(mayor)) {
        const long cambio = FechaAlRangoMayor(s, inicio, fin, t, mayor);
        hasta = static_cast<size_t>(static_cast<long>(hasta) + cambio);
        i = static_cast<size_t>(static_cast<long>(i) + cambio);
        continue;
      }
    }
    // Each value is handled in turn. NULL and empty values are skipped. A DATE value is raised to
    // a time-bearing target, and text literals are read as a date target. A text beside a numeric
    // target becomes that number through ConvertirTexto, with an empty second range.
    auto convertir = [&](Secuencia& donde, size_t d, size_t h) -> long {
      if (d >= h || EsNulo(donde, d, h)) return 0;
      if (ConHora(t))
        if (const long cambio = FechaAlRangoMayor(donde, d, h, TipoDeExpresion(donde, d, h, ambito, contexto), t))
          return cambio;
      if (EsFecha(t)) return ConvertirTextoAFecha(donde, d, h, t);
      const TipoSql tv = TipoDeExpresion(donde, d, h, ambito, contexto);
      if (!tv.Conocido()) return 0;
      return ConvertirTexto(donde, d, h, h, h, tv, t);
    };
    if (en) {
      Secuencia& lista = s[i + 1].hijos;
      const auto rangos = RangosDeArgumentos(lista);
      // The values are rewritten from the last one back, so the ranges of those not yet done stay
      // valid. They live inside the group, so `hasta` does not change.
      for (auto it = rangos.rbegin(); it != rangos.rend(); ++it) convertir(lista, it->first, it->second);
      continue;
    }
    size_t y = i + 1;
    while (y < hasta && !Es(s[y], "AND")) ++y;
    if (y >= hasta) continue;
    size_t h = y + 1;
    while (h < hasta && !EsLimite(s[h])) ++h;
    // The upper bound is converted before the lower one, so the indexes of the lower bound stay
    // valid.
    const long cambio = convertir(s, y + 1, h);
    hasta = static_cast<size_t>(static_cast<long>(hasta) + cambio);
    const long antes = convertir(s, i + 1, y);
    hasta = static_cast<size_t>(static_cast<long>(hasta) + antes);
  }
}

// x [NOT] LIKE p [ESCAPE e] between texts none of which is Unicode: the
// server ignores the trailing blanks of x there (they count beside an
// NCHAR or NVARCHAR). TSQL_COMO_SIN_BLANCOS(p, x[, e]) matches so; a text
// of unknown type, or of a collation of its own, keeps LIKE.
void ComoSinBlancos(Secuencia& s, size_t desde, size_t& hasta, const Ambito& ambito, const ContextoTraduccion& contexto) {
  // A text qualifies when it is not Unicode and carries no collation of its own.
  auto sinUnicode = [](const TipoSql& t) { return t.EsTexto() && !t.unicode && t.colacion.isEmpty(); };
  auto conColacion = [&s](size_t a, size_t b) {
    for (size_t k = a; k < b; ++k)
      if (Es(s[k], "COLLATE")) return true;
    return false;
  };
  for (size_t i = desde + 1; i + 1 < hasta; ++i) {
    if (!Es(s[i], "LIKE")) continue;
    // A NOT just before LIKE becomes part of the rewrite, and the value then ends before it.
    const bool negado = Es(s[i - 1], "NOT");
    const size_t b = negado ? i - 1 : i;
    size_t a = b;
    while (a > desde && !EsLimite(s[a - 1])) --a;
    const size_t c = i + 1;
    size_t d = c;
    while (d < hasta && !EsLimite(s[d])) ++d;
    size_t fin = d, e = d;
    // An optional ESCAPE runs to the next limit. An ESCAPE with nothing after it leaves the whole
    // LIKE unchanged.
    if (d + 1 < hasta && Es(s[d], "ESCAPE")) {
      e = d + 1;
      fin = e;
      while (fin < hasta && !EsLimite(s[fin])) ++fin;
      if (fin == e) continue;
    }
    // A COLLATE anywhere from the value to the end of the escape leaves the LIKE unchanged. The
    // escape's own type is not checked.
    if (a >= b || c >= d || conColacion(a, fin)) continue;
    if (!sinUnicode(TipoDeExpresion(s, a, b, ambito, contexto)) || !sinUnicode(TipoDeExpresion(s, c, d, ambito, contexto)))
      continue;
    auto tramo = [&s](size_t x, size_t y) {
      Secuencia t(s.begin() + static_cast<long>(x), s.begin() + static_cast<long>(y));
      t.front().tok.espacio = false;
      return t;
    };
    std::vector<Secuencia> args{tramo(c, d), tramo(a, b)};
    if (e < fin) args.push_back(tramo(e, fin));
    // The first argument sits right after the parenthesis. The arguments after it get a leading
    // space.
    for (size_t k = 1; k < args.size(); ++k) args[k].front().tok.espacio = true;
    Secuencia r;
    const bool espacio = s[a].tok.espacio;
    // NOT takes the value's leading space; the call then has one whenever something precedes it.
    if (negado) r.push_back(Palabra(QStringLiteral("NOT"), espacio));
    const Secuencia llamada = Llamada(QStringLiteral("TSQL_COMO_SIN_BLANCOS"), std::move(args), negado || espacio);
    r.insert(r.end(), llamada.begin(), llamada.end());
    s.erase(s.begin() + static_cast<long>(a), s.begin() + static_cast<long>(fin));
    s.insert(s.begin() + static_cast<long>(a), r.begin(), r.end());
    // The length of the level changes by the nodes added less those removed. The loop resumes
    // after the call.
    hasta = hasta - (fin - a) + r.size();
    i = a + r.size() - 1;
  }
}

// The values of COALESCE or CASE: a text among numbers takes their type.
void ConvertirValores(Secuencia& s, std::vector<std::pair<size_t, size_t>> rangos, const Ambito& ambito,
                      const ContextoTraduccion& contexto) {
  // The common type is taken over the values other than NULL. It is unknown when any value's type
  // is unknown, and then nothing changes.
  const TipoSql comun = TipoComun(TiposDeValores(s, rangos, ambito, contexto));
  if (!EsNumerico(comun)) return;
  // The values are rewritten from the last, so the ranges before each one stay valid.
  for (auto it = rangos.rbegin(); it != rangos.rend(); ++it) {
    const auto [d, h] = *it;
    if (EsNulo(s, d, h)) continue;
    const TipoSql t = TipoDeExpresion(s, d, h, ambito, contexto);
    if (!EsTextoCorto(t)) continue;
    // For example COALESCE(intcol, '7') rewrites '7' as the number 7. Texts that are not such
    // integers are cast to the common type.
    if (comun.EsEntero() && h == d + 1)
      if (const auto numero = EnteroEscrito(s[d])) {
        s[d] = Hoja(TipoToken::Numero, *numero, s[d].tok.espacio);
        continue;
      }
    Convertir(s, d, h, comun);
  }
}

// A value written into a column of `destino` needs the server's
// conversion: a non-integer into an integer column, a text of another
// length into a fixed-length one.
// An integer literal s[desde, hasta), signed or not, within the range of
// the integer type `destino`.
bool LiteralEnRango(const Secuencia& s, size_t desde, size_t hasta, const TipoSql& destino) {
  // A sign is consumed first, and a single numeric token must follow. TINYINT then takes 0 to 255,
  // and SMALLINT -32768 to 32767. Every other integer type accepts any literal that parses.
  const bool negativo = desde < hasta && s[desde].EsOperador(QLatin1StringView("-"));
  if (negativo || (desde < hasta && s[desde].EsOperador(QLatin1StringView("+")))) ++desde;
  if (hasta != desde + 1 || !s[desde].Es(TipoToken::Numero)) return false;
  bool ok = false;
  const qlonglong v = s[desde].tok.texto.toLongLong(&ok);
  if (!ok) return false;
  switch (destino.base) {
    case B::TinyInt: return !negativo && v <= 255;
    case B::SmallInt: return v <= (negativo ? 32768 : 32767);
    default: return true;
  }
}

bool NecesitaConversion(const TipoSql& destino, const TipoSql& valor, const Secuencia& s, size_t desde, size_t hasta) {
  // An unknown column type or value type never asks for a conversion here; EscribirIncierto
  // handles the unknown value.
  if (!destino.Conocido() || !valor.Conocido()) return false;
  // An integer of a wider type is held to the column's range (220 for a
  // TINYINT or SMALLINT, 8115 for an INT), a literal seen to fit needs no
  // check.
  if (destino.EsEntero() && destino.base != B::Bit)
    return !valor.EsEntero() || (valor.base > destino.base && !LiteralEnRango(s, desde, hasta, destino));
  if (destino.base == B::Char && destino.largo > 0)
    return !(valor.base == B::Char && valor.largo == destino.largo) && (EsTextoCorto(valor) || EsNumerico(valor));
  if (destino.base == B::Decimal || destino.base == B::Money || destino.base == B::SmallMoney) {
    // Rounded to the column's scale and held to its precision, where the
    // value's own type may hold more.
    if (valor.base == destino.base && valor.precision == destino.precision && valor.escala == destino.escala)
      return false;
    // For example, for a DECIMAL(10,2) column an INT value reads as DECIMAL(10,0). Its scale 0
    // fits, but its 10 integer digits exceed the column's 8, so the value is converted. A value
    // with no DECIMAL form is converted when it is a text or a number.
    const std::optional<TipoSql> d = ComoDecimal(valor);
    if (!d) return EsTextoCorto(valor) || EsNumerico(valor);
    return d->escala > destino.escala || d->precision - d->escala > destino.precision - destino.escala;
  }
  return false;
}

// A value of a type the translator cannot tell, written into an integer,
// DECIMAL or MONEY column: TSQL_ESCRITO_INCIERTO lets through what the
// server would write alike whatever the type, and refuses the rest.
void EscribirIncierto(Secuencia& s, size_t desde, size_t hasta, const TipoSql& columna, const TipoSql& valor) {
  // Acts only when the value's type is unknown and the column is a known integer (not BIT),
  // DECIMAL or money type.
  if (valor.Conocido() || !columna.Conocido() || desde >= hasta) return;
  if (!(columna.EsEntero() && columna.base != B::Bit) && columna.base != B::Decimal && columna.base != B::Money &&
      columna.base != B::SmallMoney)
    return;
  // A lone DEFAULT or NULL keeps its meaning and is not wrapped.
  if (hasta == desde + 1 && (Es(s[desde], "DEFAULT") || Es(s[desde], "NULL"))) return;
  // The extra arguments are the column's scale (0 for integers) and its type name as a literal.
  // For example a DECIMAL(9,3) column gives 3 and DECIMAL(9,3).
  Envolver(s, desde, hasta, QStringLiteral("TSQL_ESCRITO_INCIERTO"),
           {Secuencia{Hoja(TipoToken::Numero, QString::number(columna.EsEntero() ? 0 : columna.escala))},
            Secuencia{Literal(NombreDeTipo(columna))}});
}

// A value written into a column: an integer column's type, or a fixed
// length's blanks, too long a text left for the length check to refuse.
void Escribir(Secuencia& s, size_t desde, size_t hasta, const TipoSql& columna) {
  // Any column but CHAR or NCHAR gets a plain CAST to its type.
  if (columna.base != B::Char) {
    Convertir(s, desde, hasta, columna);
    return;
  }
  const bool espacio = s[desde].tok.espacio;
  Secuencia valor(s.begin() + static_cast<long>(desde), s.begin() + static_cast<long>(hasta));
  valor.front().tok.espacio = false;
  // A fixed-length column wraps the value as TSQL_RELLENO(value, length); a CHAR(5) column passes
  // 5.
  const Secuencia llamada = Llamada(QStringLiteral("TSQL_RELLENO"),
                                    {std::move(valor), Secuencia{Hoja(TipoToken::Numero, QString::number(columna.largo))}},
                                    espacio);
  s.erase(s.begin() + static_cast<long>(desde), s.begin() + static_cast<long>(hasta));
  s.insert(s.begin() + static_cast<long>(desde), llamada.begin(), llamada.end());
}

// ISNULL's second value as the first's type, where that changes it.
bool IsNullConvierte(const TipoSql& a, const TipoSql& b) {
  // An unknown type on either side never converts.
  if (!a.Conocido() || !b.Conocido()) return false;
  // An integer first value converts any non-integer second value.
  if (a.EsEntero()) return !b.EsEntero();
  if (a.base == B::Decimal || a.base == B::Money || a.base == B::SmallMoney) {
    if (EsTextoCorto(b) || b.base == B::Float || b.base == B::Real) return true;
    // A DECIMAL second value is converted only when it has more scale or more integer digits than
    // the first. Beside a DECIMAL or money first value, an integer second value is left as it is.
    if (b.base == B::Decimal) return b.escala > a.escala || b.precision - b.escala > a.precision - a.escala;
    return false;
  }
  if (a.base == B::Float || a.base == B::Real) return EsTextoCorto(b);
  // A text of known length converts a number or a longer or MAX text. For example
  // ISNULL(varchar3col, 'abcdef') casts the literal, a VARCHAR(6), to VARCHAR(3).
  if (EsTextoCorto(a) && a.largo > 0) {
    if (EsTextoCorto(b)) return b.largo < 0 || b.largo > a.largo;
    return EsNumerico(b);
  }
  return false;
}

// s[desde, hasta) as name(s[desde, hasta), mas...); the index after the call.
size_t Envolver(Secuencia& s, size_t desde, size_t hasta, const QString& nombre, std::vector<Secuencia> mas) {
  // Works like Convertir, but wraps the range as the first argument of `nombre`. It returns the
  // index after the call, so the change is that index less `hasta`.
  const bool espacio = s[desde].tok.espacio;
  Secuencia dentro(s.begin() + static_cast<long>(desde), s.begin() + static_cast<long>(hasta));
  dentro.front().tok.espacio = false;
  mas.insert(mas.begin(), std::move(dentro));
  const Secuencia llamada = Llamada(nombre, std::move(mas), espacio);
  s.erase(s.begin() + static_cast<long>(desde), s.begin() + static_cast<long>(hasta));
  s.insert(s.begin() + static_cast<long>(desde), llamada.begin(), llamada.end());
  return desde + llamada.size();
}

// The declared lengths of the texts a chain of + joins; -1 when one is MAX
// or not known.
long LargoDeCadena(const Secuencia& s, size_t desde, size_t hasta, const Ambito& ambito,
                   const ContextoTraduccion& contexto) {
  // Splits at each binary + or - and sums the declared lengths of the terms. The last term is
  // closed at `hasta`. For example 'abc' + a VARCHAR(10) column gives 13.
  long total = 0;
  size_t termino = desde;
  for (size_t i = desde; i <= hasta; ++i) {
    if (i < hasta && !(EsAditivo(s[i]) && EsBinario(s, i, desde))) continue;
    const TipoSql t = TipoDeExpresion(s, termino, i, ambito, contexto);
    // Any term that is not a short text, or that is MAX, makes the total unknown.
    if (!EsTextoCorto(t) || t.largo < 0) return -1;
    total += t.largo;
    termino = i + 1;
  }
  return total;
}

// Texts joined by + beyond the server's 8000 bytes are cut there (not
// VARCHAR(MAX)); a float operation beyond the float's range fails (8115).
void OperacionesConTope(Secuencia& s, size_t desde, size_t& hasta, const Ambito& ambito,
                        const ContextoTraduccion& contexto) {
  // Each pass takes one run of nodes between limits. Runs holding no binary arithmetic operator
  // are skipped, and so is a limit standing alone. Groups are single nodes here, and their
  // contents were handled first by ProcesarNivel.
  for (size_t i = desde; i < hasta; ++i) {
    // A run between limits with a + or another operator in it.
    size_t fin = i;
    bool operacion = false;
    while (fin < hasta && !EsLimite(s[fin])) {
      if ((EsAditivo(s[fin]) || EsMultiplicativo(s[fin])) && EsBinario(s, fin, i)) operacion = true;
      ++fin;
    }
    if (!operacion || fin == i) {
      i = fin;
      continue;
    }
    const TipoSql t = TipoDeExpresion(s, i, fin, ambito, contexto);
    size_t nuevo = fin;
    // The run's type already caps its length at 8000 or 4000, so the uncapped sum decides. For
    // example VARCHAR(6000) + VARCHAR(5000) sums to 11000, and the run becomes CAST(... AS
    // VARCHAR(8000)), keeping the Unicode flag.
    if (EsTextoCorto(t) && t.largo > 0) {
      const long tope = t.unicode ? 4000 : 8000;
      const long largo = LargoDeCadena(s, i, fin, ambito, contexto);
      if (largo > tope) {
        TipoSql corte = t;
        corte.base = B::VarChar;
        corte.largo = tope;
        nuevo = Convertir(s, i, fin, corte);
      }
    } else if (t.base == B::Float || t.base == B::Real) {
      nuevo = Envolver(s, i, fin, QStringLiteral("TSQL_FINITO"));
    }
    // `hasta` moves by the growth of the run. i lands on the limit after it, which the loop's ++i
    // steps past.
    hasta = hasta + nuevo - fin;
    i = nuevo;
  }
}

// Declared ahead because subqueries met inside a level are processed as statements of their own.
void Procesar(Secuencia& s, const Ambito* padre, const ContextoTraduccion& contexto);

// Every rule at one level, its nested sequences first.
void ProcesarNivel(Secuencia& s, size_t desde, size_t& hasta, const Ambito& ambito,
                   const ContextoTraduccion& contexto) {
  // Nested nodes are done first, before the rules of this level type expressions that contain
  // them. TipoDeFuncion reads the rules' own TSQL_ calls back as the functions they stand for. A
  // subquery gets its own scope with this one as parent, while other groups and CASE share this
  // scope.
  for (size_t i = desde; i < hasta; ++i) {
    Nodo& n = s[i];
    if (n.EsGrupo()) {
      if (EsSubconsulta(n)) {
        Procesar(n.hijos, &ambito, contexto);
      } else {
        size_t fin = n.hijos.size();
        ProcesarNivel(n.hijos, 0, fin, ambito, contexto);
      }
    } else if (n.EsCaso()) {
      size_t fin = n.hijos.size();
      ProcesarNivel(n.hijos, 0, fin, ambito, contexto);
      ConvertirValores(n.hijos, ValoresDeCaso(n.hijos), ambito, contexto);
    }
  }
  for (size_t i = desde; i + 1 < hasta; ++i) {
    // A name after `.` is a qualified or method name, not one of these functions.
    if (!EsLlamada(s, i) || (i > 0 && s[i - 1].EsOperador(QLatin1StringView(".")))) continue;
    Secuencia& contenido = s[i + 1].hijos;
    // Only CONCAT and CONCAT_WS read every argument, and CONCAT_WS skips its separator; the others
    // read their first. Arguments are wrapped from the last, so earlier ranges stay valid.
    if (EnLista(s[i].tok.texto, {"CONCAT", "CONCAT_WS", "LEN", "LEFT", "RIGHT", "SUBSTRING", "REPLACE"})) {
      // A float where a text is read: the server's text of it (1.23457e+006).
      const bool concat = s[i].tok.texto.startsWith(QLatin1StringView("CONCAT"), Qt::CaseInsensitive);
      auto rangos = RangosDeArgumentos(contenido);
      if (!concat && rangos.size() > 1) rangos.resize(1);
      if (Es(s[i], "CONCAT_WS") && !rangos.empty()) rangos.erase(rangos.begin());
      for (auto it = rangos.rbegin(); it != rangos.rend(); ++it) {
        const auto [d, h] = *it;
        const TipoSql t = TipoDeExpresion(contenido, d, h, ambito, contexto);
        if (t.base != B::Float && t.base != B::Real) continue;
        Envolver(contenido, d, h, QStringLiteral("TSQL_FLOTANTE_TEXTO"),
                 {Secuencia{Hoja(TipoToken::Numero, QStringLiteral("0"))}});
      }
    }
    if (Es(s[i], "COALESCE")) {
      ConvertirValores(contenido, RangosDeArgumentos(contenido), ambito, contexto);
    } else if (Es(s[i], "IIF")) {
      // As the CASE it stands for: its two values.
      auto rangos = RangosDeArgumentos(contenido);
      // IIF needs exactly its three arguments; the condition is dropped, and the two values are
      // treated as CASE's.
      if (rangos.size() != 3) continue;
      rangos.erase(rangos.begin());
      ConvertirValores(contenido, rangos, ambito, contexto);
    } else if (Es(s[i], "REPLICATE") || Es(s[i], "LEN") || Es(s[i], "LEFT")) {
      // Of a text of known type: REPLICATE cut at 8000 (4000 for an
      // N-text) and never for MAX; LEN and LEFT of an N-text in UTF-16
      // code units, as the server counts them.
      const auto rangos = RangosDeArgumentos(contenido);
      if (rangos.empty()) continue;
      const TipoSql t = TipoDeExpresion(contenido, rangos[0].first, rangos[0].second, ambito, contexto);
      if (!EsTextoCorto(t)) continue;
      // For example REPLICATE(nvarcol, 3) becomes TSQL_REPLICATE(nvarcol, 3, 4000), and a MAX text
      // passes -1. LEN and LEFT are renamed only for a Unicode text.
      if (Es(s[i], "REPLICATE")) {
        if (rangos.size() != 2) continue;
        s[i] = Palabra(QStringLiteral("TSQL_REPLICATE"), s[i].tok.espacio);
        contenido.push_back(Coma());
        contenido.push_back(Hoja(TipoToken::Numero, QString::number(t.largo < 0 ? -1 : (t.unicode ? 4000 : 8000))));
      } else if (t.unicode) {
        s[i] = Palabra(Es(s[i], "LEN") ? QStringLiteral("TSQL_LEN") : QStringLiteral("TSQL_LEFT"), s[i].tok.espacio);
      }
    } else if ((Es(s[i], "CAST") || Es(s[i], "CONVERT")) && !contenido.empty()) {
      // A float written as text takes the server's form (1.23457e+006).
      const bool cast = Es(s[i], "CAST");
      const auto rangos = RangosDeArgumentos(contenido);
      size_t d = 0, h = 0;
      TipoSql destino;
      QString estilo = QStringLiteral("0");
      // CAST takes the last AS: the value is everything before it and the type everything after.
      // CONVERT takes its type first and its value second. An optional style must be one numeric
      // token, otherwise the call is left alone; without one, 0 is passed.
      if (cast) {
        long as = -1;
        for (size_t k = 0; k < contenido.size(); ++k)
          if (Es(contenido[k], "AS")) as = static_cast<long>(k);
        if (as < 1) continue;
        h = static_cast<size_t>(as);
        destino = TipoDeDestino(Secuencia(contenido.begin() + as + 1, contenido.end()));
      } else {
        if (rangos.size() < 2) continue;
        destino = TipoDeDestino(Secuencia(contenido.begin(), contenido.begin() + static_cast<long>(rangos[0].second)));
        d = rangos[1].first;
        h = rangos[1].second;
        if (rangos.size() > 2) {
          const auto [e, f] = rangos[2];
          if (f != e + 1 || !contenido[e].Es(TipoToken::Numero)) continue;
          estilo = contenido[e].tok.texto;
        }
      }
      // Only a conversion of a FLOAT or REAL to a short text is wrapped. The type TipoDeDestino
      // gives counts a missing length as 30.
      if (!EsTextoCorto(destino) || d >= h) continue;
      const TipoSql t = TipoDeExpresion(contenido, d, h, ambito, contexto);
      if (t.base != B::Float && t.base != B::Real) continue;
      Envolver(contenido, d, h, QStringLiteral("TSQL_FLOTANTE_TEXTO"), {Secuencia{Hoja(TipoToken::Numero, estilo)}});
    } else if (Es(s[i], "DATEADD")) {
      // DATEADD gives its date's own type: a DATE stays a DATE, and has no
      // hours to add to.
      const auto rangos = RangosDeArgumentos(contenido);
      if (rangos.size() != 3) continue;
      const TipoSql t = TipoDeExpresion(contenido, rangos[2].first, rangos[2].second, ambito, contexto);
      // Only DATE, SMALLDATETIME and DATETIME2 dates are handled. A time part added to a DATE is
      // refused with FalloTraduccion.
      if (t.base != B::Date && t.base != B::SmallDateTime && t.base != B::DateTime2) continue;
      const auto [p, q] = rangos[0];
      if (t.base == B::Date && q == p + 1 && contenido[p].EsNombre() &&
          EnLista(contenido[p].tok.texto.toUpper(), {"HOUR", "HH", "MINUTE", "MI", "N", "SECOND", "SS", "S",
                                                      "MILLISECOND", "MS", "MICROSECOND", "MCS", "NANOSECOND", "NS"}))
        throw FalloTraduccion(Condicion::ParteFechaNoAdmitida,
                              {contenido[p].tok.texto.toLower(), QStringLiteral("dateadd"), QStringLiteral("date")});
      // The call's two nodes, name and group, become the two nodes CAST and its group, so `hasta`
      // stays valid. For example DATEADD(day, 1, datecol) becomes CAST(DATEADD(day, 1, datecol) AS
      // DATE).
      Convertir(s, i, i + 2, t);
    } else if (Es(s[i], "DATALENGTH")) {
      // A text that is no column counts the bytes of its type: one a
      // character for VARCHAR, two for NVARCHAR (a column's own type is
      // looked up when the statement runs).
      const auto rangos = RangosDeArgumentos(contenido);
      if (rangos.size() != 1) continue;
      const auto [d, h] = rangos[0];
      // A bare name or `x.y` counts as a column and is left as it is, and so is a lone text
      // literal.
      const bool columna = (h == d + 1 && contenido[d].EsNombre()) ||
                           (h == d + 3 && contenido[d + 1].EsOperador(QLatin1StringView(".")));
      const TipoSql t = TipoDeExpresion(contenido, d, h, ambito, contexto);
      // A date counts the bytes of its type, not of the text it is kept as.
      const bool fecha = EsFecha(t) || t.base == B::Time;
      if (columna || (!EsTextoCorto(t) && !fecha) || (h == d + 1 && contenido[d].Es(TipoToken::Cadena))) continue;
      // The rewrite adds two literals: an empty one, and a marker made of # and the date's type
      // name, or #NVARCHAR or #VARCHAR for texts.
      s[i] = Palabra(QStringLiteral("TSQL_DATALENGTH"), s[i].tok.espacio);
      contenido.push_back(Coma());
      contenido.push_back(Literal(QString(), true));
      contenido.push_back(Coma());
      contenido.push_back(Literal(fecha        ? u'#' + NombreDeTipo(t)
                                  : t.unicode ? QStringLiteral("#NVARCHAR")
                                              : QStringLiteral("#VARCHAR"),
                                  true));
    } else if (Es(s[i], "ISNULL")) {
      const auto rangos = RangosDeArgumentos(contenido);
      // ISNULL needs its two arguments; a NULL second value needs no conversion.
      if (rangos.size() != 2 || EsNulo(contenido, rangos[1].first, rangos[1].second)) continue;
      const TipoSql a = TipoDeExpresion(contenido, rangos[0].first, rangos[0].second, ambito, contexto);
      const TipoSql b = TipoDeExpresion(contenido, rangos[1].first, rangos[1].second, ambito, contexto);
      if (IsNullConvierte(a, b)) Convertir(contenido, rangos[1].first, rangos[1].second, a);
    }
  }
  // The four rules run in this order. Each one takes the level's end by reference, so the next one
  // sees the rewritten length.
  ConvertirListas(s, desde, hasta, ambito, contexto);
  ConvertirOperaciones(s, desde, hasta, ambito, contexto);
  OperacionesConTope(s, desde, hasta, ambito, contexto);
  ComoSinBlancos(s, desde, hasta, ambito, contexto);
}

// One item of a select list: its expression's range and the column's name.
struct ItemDeLista {
  // `desde` and `hasta` bound the expression alone, with any alias left out. `nombre` is the alias
  // or the column's own name, and stays empty when the item has neither.
  size_t desde = 0, hasta = 0;
  QString nombre;
  bool estrella = false;  // * or x.*
  QString de;             // x of x.*
};

// The forms are tried in this order: `*`, `x.*`, `alias = expr`, `expr AS alias`, `expr alias`,
// and a bare or qualified column. For example `a.b + 1 total` gives the name total and the range
// of `a.b + 1`. A trailing name is taken as an alias only when the node before it is neither an
// operator nor COLLATE and the name is not a clause word.
ItemDeLista LeerItem(const Secuencia& s, size_t a, size_t b) {
  ItemDeLista r{a, b, {}, false, {}};
  if (b == a + 1 && s[a].EsOperador(QLatin1StringView("*"))) {
    r.estrella = true;
    return r;
  }
  if (b >= a + 3 && s[b - 1].EsOperador(QLatin1StringView("*")) && s[b - 2].EsOperador(QLatin1StringView("."))) {
    r.estrella = true;
    r.de = s[b - 3].tok.texto;
    return r;
  }
  auto nombreDe = [](const Nodo& n) { return n.Es(TipoToken::Cadena) ? ContenidoCadena(n.tok) : n.tok.texto; };
  if (b >= a + 3 && s[a].EsNombre() && s[a + 1].EsOperador(QLatin1StringView("="))) {
    r.nombre = s[a].tok.texto;  // alias = expression
    r.desde = a + 2;
  } else if (b >= a + 3 && Es(s[b - 2], "AS") && (s[b - 1].EsNombre() || s[b - 1].Es(TipoToken::Cadena))) {
    r.nombre = nombreDe(s[b - 1]);
    r.hasta = b - 2;
  } else if (b >= a + 2 && (s[b - 1].EsNombre() || s[b - 1].Es(TipoToken::Cadena)) &&
             !s[b - 2].Es(TipoToken::Operador) && !Es(s[b - 2], "COLLATE") && !EsLimite(s[b - 1])) {
    r.nombre = nombreDe(s[b - 1]);  // expression alias
    r.hasta = b - 1;
  } else if (s[b - 1].EsNombre() && (b == a + 1 || s[b - 2].EsOperador(QLatin1StringView(".")))) {
    r.nombre = s[b - 1].tok.texto;  // a column keeps its name
  }
  return r;
}

// INSERT ... SELECT: each item of the select list at `select` as its
// column's type; every part of a UNION is written alike.
void ConvertirSeleccion(Secuencia& s, size_t select, const std::vector<const ColumnaConocida*>& columnas,
                        const Ambito& ambito, const ContextoTraduccion& contexto) {
  // DISTINCT or ALL is skipped. A TOP list is left unconverted.
  size_t desde = select + 1;
  if (desde < s.size() && (Es(s[desde], "DISTINCT") || Es(s[desde], "ALL"))) ++desde;
  if (desde < s.size() && Es(s[desde], "TOP")) return;
  const auto items = ItemsDeLista(s, select);
  // The items are converted only when their count matches the columns. They are done from the
  // last, so the earlier ranges stay valid.
  if (items.size() != columnas.size()) return;
  for (size_t v = items.size(); v-- > 0;) {
    const ItemDeLista item = LeerItem(s, items[v].first, items[v].second);
    const size_t a = item.desde, b = item.hasta;
    // Unknown columns, stars, empty items and NULL are left alone.
    if (!columnas[v] || item.estrella || a >= b || EsNulo(s, a, b)) continue;
    const TipoSql t = TipoDeExpresion(s, a, b, ambito, contexto);
    if (NecesitaConversion(columnas[v]->tipo, t, s, a, b)) Escribir(s, a, b, columnas[v]->tipo);
    else EscribirIncierto(s, a, b, columnas[v]->tipo, t);
  }
}

// The columns an INSERT INTO t [(columns)] writes, in order (null for one
// not known); `i` ends after them.
std::optional<std::vector<const ColumnaConocida*>> ColumnasDeInsert(const Secuencia& s, const ContextoTraduccion& contexto,
                                                                  size_t& i) {
  // The table must be a single unqualified name that the context knows. On return, i stands after
  // the table and its column list, if any.
  i = 1;
  if (i < s.size() && Es(s[i], "INTO")) ++i;
  if (i >= s.size() || !s[i].EsNombre() || (i + 1 < s.size() && s[i + 1].EsOperador(QLatin1StringView("."))))
    return std::nullopt;
  const TablaConocida* tabla = contexto.Tabla(s[i].tok.texto);
  if (!tabla) return std::nullopt;
  ++i;
  std::vector<const ColumnaConocida*> columnas;
  // With a column list, each entry is looked up by name, and anything but a lone name gives null.
  // Without a list, every non-IDENTITY column is taken in order, with null for one of unknown
  // type.
  if (i < s.size() && s[i].EsGrupo()) {
    for (const Secuencia& a : Argumentos(s[i].hijos))
      columnas.push_back(a.size() == 1 && a[0].EsNombre() ? tabla->Columna(a[0].tok.texto) : nullptr);
    ++i;
    return columnas;
  }
  for (const ColumnaConocida& c : tabla->columnas)
    if (!c.tipo.identidad) columnas.push_back(c.tipo.Conocido() ? &c : nullptr);
  return columnas;
}

// A later part of INSERT ... SELECT ... UNION SELECT, from `desde`, read
// with its own sources.
void ConvertirParteDeInsert(Secuencia& s, size_t desde, const Ambito& ambito, const ContextoTraduccion& contexto) {
  // Only an INSERT qualifies, and only when this later part opens with SELECT or ALL SELECT.
  if (s.empty() || !Es(s[0], "INSERT")) return;
  size_t select = desde;
  if (select < s.size() && Es(s[select], "ALL")) ++select;
  if (select >= s.size() || !Es(s[select], "SELECT")) return;
  size_t i = 0;
  const auto columnas = ColumnasDeInsert(s, contexto, i);
  // The statement's own first part must be INSERT ... SELECT; an INSERT ... VALUES is left alone.
  if (!columnas || i >= s.size() || !Es(s[i], "SELECT")) return;
  ConvertirSeleccion(s, select, *columnas, ambito, contexto);
}

// INSERT INTO t [(columns)] VALUES (...), ... and UPDATE t SET c = v: each
// value as its column's type where the server converts it.
void ConvertirEscrituras(Secuencia& s, const Ambito& ambito, const ContextoTraduccion& contexto) {
  // An INSERT's target must be a single unqualified name that the context knows.
  if (s.empty()) return;
  if (Es(s[0], "INSERT")) {
    size_t i = 1;
    if (i < s.size() && Es(s[i], "INTO")) ++i;
    if (i >= s.size() || !s[i].EsNombre() || (i + 1 < s.size() && s[i + 1].EsOperador(QLatin1StringView("."))))
      return;
    const TablaConocida* tabla = contexto.Tabla(s[i].tok.texto);
    if (!tabla) return;
    ++i;
    std::vector<const ColumnaConocida*> columnas;
    if (i < s.size() && s[i].EsGrupo()) {
      for (const Secuencia& a : Argumentos(s[i].hijos)) {
        const ColumnaConocida* c = a.size() == 1 && a[0].EsNombre() ? tabla->Columna(a[0].tok.texto) : nullptr;
        columnas.push_back(c);
      }
      ++i;
    } else {
      // `todas` ensures that no entry in `columnas` is null, so the list below can name every
      // column.
      bool identidad = false, todas = true;
      for (const ColumnaConocida& c : tabla->columnas) {
        identidad = identidad || c.tipo.identidad;
        todas = todas && (c.tipo.identidad || c.tipo.Conocido());
        if (!c.tipo.identidad) columnas.push_back(c.tipo.Conocido() ? &c : nullptr);
      }
      // Without a column list the server takes every column but the
      // IDENTITY one; SQLite would count it too.
      if (identidad && todas && i < s.size() && Es(s[i], "VALUES")) {
        Secuencia lista;
        for (const ColumnaConocida* c : columnas) {
          if (!lista.empty()) lista.push_back(Coma());
          lista.push_back(Hoja(TipoToken::Citado, c->nombre, !lista.empty()));
        }
        s.insert(s.begin() + static_cast<long>(i), Grupo(std::move(lista), true));
        ++i;
      }
    }
    if (i < s.size() && Es(s[i], "SELECT")) {
      ConvertirSeleccion(s, i, columnas, ambito, contexto);
      return;
    }
    if (i >= s.size() || !Es(s[i], "VALUES")) return;
    // Each group after VALUES is a row. A row with another number of values than there are columns
    // is left alone. Values are done from the last, so earlier ranges stay valid.
    for (size_t k = i + 1; k < s.size(); ++k) {
      if (!s[k].EsGrupo()) continue;
      Secuencia& fila = s[k].hijos;
      const auto rangos = RangosDeArgumentos(fila);
      if (rangos.size() != columnas.size()) continue;
      for (size_t v = rangos.size(); v-- > 0;) {
        if (!columnas[v]) continue;
        const auto [d, h] = rangos[v];
        if (EsNulo(fila, d, h)) continue;
        const TipoSql t = TipoDeExpresion(fila, d, h, ambito, contexto);
        if (NecesitaConversion(columnas[v]->tipo, t, fila, d, h)) Escribir(fila, d, h, columnas[v]->tipo);
        else EscribirIncierto(fila, d, h, columnas[v]->tipo, t);
      }
    }
    return;
  }
  // The target is looked up first among the scope's sources by name or alias, where the last match
  // wins, then in the context.
  if (Es(s[0], "UPDATE") && s.size() > 3 && s[1].EsNombre()) {
    const TablaConocida* tabla = nullptr;
    for (const Ambito::Fuente& f : ambito.fuentes)
      if (f.nombre.compare(s[1].tok.texto, Qt::CaseInsensitive) == 0) tabla = f.tabla;
    if (!tabla) tabla = contexto.Tabla(s[1].tok.texto);
    if (!tabla) return;
    size_t set = 0;
    while (set < s.size() && !Es(s[set], "SET")) ++set;
    size_t fin = set;
    while (fin < s.size() && !Es(s[fin], "FROM") && !Es(s[fin], "WHERE") && !Es(s[fin], "OUTPUT")) ++fin;
    // c = v, ... from the last, so that the indexes before stay.
    std::vector<std::pair<size_t, size_t>> asignaciones;
    // Each `=` opens a value that runs to the next comma of this level. k then moves onto that
    // comma, and the loop's ++k steps past it.
    for (size_t k = set + 1; k < fin; ++k) {
      if (!s[k].EsOperador(QLatin1StringView("="))) continue;
      size_t h = k + 1;
      while (h < fin && !s[h].Es(TipoToken::Coma)) ++h;
      asignaciones.emplace_back(k, h);
      k = h;
    }
    for (auto it = asignaciones.rbegin(); it != asignaciones.rend(); ++it) {
      const auto [igual, h] = *it;
      // The column is the name just before `=`. In `t.c = v` this is c.
      if (igual == 0 || !s[igual - 1].EsNombre()) continue;
      const ColumnaConocida* c = tabla->Columna(s[igual - 1].tok.texto);
      if (!c || EsNulo(s, igual + 1, h)) continue;
      const TipoSql t = TipoDeExpresion(s, igual + 1, h, ambito, contexto);
      if (NecesitaConversion(c->tipo, t, s, igual + 1, h)) Escribir(s, igual + 1, h, c->tipo);
      else EscribirIncierto(s, igual + 1, h, c->tipo, t);
    }
  }
}

// Words that end a source, so that none of them is taken as an alias.
bool EsPalabraDeFrom(const Nodo& n) {
  return n.Es(TipoToken::Palabra) &&
         EnLista(n.tok.texto, {"ON", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "WHERE", "GROUP",
                               "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "LIMIT", "OPTION", "FOR", "WINDOW",
                               "SET", "OUTPUT", "APPLY", "WITH", "VALUES", "SELECT"});
}

Ambito::Fuente LeerFuente(const Secuencia& s, size_t& i, size_t hasta, const Ambito* padre,
                          const ContextoTraduccion& contexto) {
  Ambito::Fuente f;
  std::optional<std::vector<ColumnaConocida>> derivada;
  // A group is a derived table only when it is a subquery. Any other group yields a source with no
  // table.
  if (s[i].EsGrupo()) {
    // A derived table: the columns of its select list.
    if (EsSubconsulta(s[i])) derivada = ColumnasDeConsulta(s[i].hijos, padre, contexto);
    ++i;
  } else {
    QString ultimo;
    const size_t fin = LeerNombre(s, i, ultimo);
    // base.dbo.T, base..T: another database's, unless it names this one;
    // dbo.T is this database's.
    const bool otraBase = fin >= i + 4 && s[i].tok.texto.compare(contexto.Base(), Qt::CaseInsensitive) != 0;
    f.nombre = ultimo;
    f.tabla = otraBase ? nullptr : contexto.Tabla(ultimo);
    i = fin;
  }
  // AS is optional. A following name becomes the alias unless it is one of the words
  // EsPalabraDeFrom lists.
  if (i < hasta && Es(s[i], "AS")) ++i;
  if (i < hasta && s[i].EsNombre() && !EsPalabraDeFrom(s[i])) {
    f.nombre = s[i].tok.texto;
    ++i;
  }
  if (derivada && i < hasta && s[i].EsGrupo()) {
    // AS x (c1, c2...): the columns renamed by position.
    const auto nombres = Argumentos(s[i].hijos);
    // When the count or the form of the renames does not match, the derived columns are dropped
    // and the table is unknown.
    if (nombres.size() != derivada->size()) derivada.reset();
    for (size_t k = 0; derivada && k < nombres.size(); ++k) {
      if (nombres[k].size() != 1 || !nombres[k][0].EsNombre()) derivada.reset();
      else (*derivada)[k].nombre = nombres[k][0].tok.texto;
    }
    ++i;
  }
  if (derivada) {
    // The source owns its derived table through `propia`, and `tabla` points into it. The pointer
    // is valid only while that ownership is held.
    auto tabla = std::make_shared<TablaConocida>();
    tabla->nombre = f.nombre;
    tabla->columnas = std::move(*derivada);
    f.tabla = tabla.get();
    f.propia = std::move(tabla);
  }
  return f;
}

}  // namespace

std::vector<std::pair<size_t, size_t>> ItemsDeLista(const Secuencia& s, size_t desde) {
  std::vector<std::pair<size_t, size_t>> r;
  size_t k = desde;
  // A part after UNION ALL starts with ALL, which is skipped.
  if (k < s.size() && Es(s[k], "ALL")) ++k;  // UNION ALL's part
  if (k >= s.size() || !Es(s[k], "SELECT")) return r;
  ++k;
  if (k < s.size() && (Es(s[k], "DISTINCT") || Es(s[k], "ALL"))) ++k;
  // TOP skips itself and the node after it, its count, then PERCENT and WITH TIES when present.
  if (k < s.size() && Es(s[k], "TOP")) {
    k += 2;
    if (k < s.size() && Es(s[k], "PERCENT")) ++k;
    if (k + 1 < s.size() && Es(s[k], "WITH") && Es(s[k + 1], "TIES")) k += 2;
  }
  auto fin = [](const Nodo& n) {
    return n.Es(TipoToken::PuntoYComa) ||
           (n.Es(TipoToken::Palabra) && EnLista(n.tok.texto, {"FROM", "INTO", "WHERE", "GROUP", "ORDER", "HAVING",
                                                              "UNION", "EXCEPT", "INTERSECT", "FOR", "OPTION", "LIMIT",
                                                              "OFFSET", "WINDOW"}));
  };
  // Items are split at commas up to a clause keyword or a semicolon. Empty items are dropped; for
  // example `SELECT a, b + 1 x FROM t` gives `a` and `b + 1 x`.
  size_t inicio = k;
  while (inicio < s.size()) {
    size_t f = inicio;
    while (f < s.size() && !s[f].Es(TipoToken::Coma) && !fin(s[f])) ++f;
    if (f > inicio) r.emplace_back(inicio, f);
    if (f >= s.size() || !s[f].Es(TipoToken::Coma)) break;
    inicio = f + 1;
  }
  return r;
}

std::vector<std::pair<size_t, size_t>> BloquesDeConsulta(const Secuencia& s) {
  std::vector<std::pair<size_t, size_t>> r;
  size_t desde = 0;
  // The set words themselves belong to no block, and an ALL after UNION opens the next one.
  // Without set words there is one block; an empty sequence gives the single empty block [0, 0).
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || Es(s[i], "UNION") || Es(s[i], "EXCEPT") || Es(s[i], "INTERSECT")) {
      r.emplace_back(desde, i);
      desde = i + 1;
    }
  return r;
}

std::optional<std::vector<ColumnaConocida>> ColumnasDeConsulta(const Secuencia& q, const Ambito* padre,
                                                               const ContextoTraduccion& contexto) {
  std::optional<std::vector<ColumnaConocida>> r;
  // The NULL-column flags let a column that is NULL in every part so far take its type from the
  // first part where it is not NULL.
  std::vector<bool> nulos;  // columns of NULL in every part so far
  for (const auto& [d, h] : BloquesDeConsulta(q)) {
    size_t k = d;
    if (k < h && Es(q[k], "ALL")) ++k;
    std::vector<ColumnaConocida> parte;
    std::vector<bool> nulosParte;
    // A parenthesised part is read through recursion. Any part that is neither such a group nor a
    // SELECT makes the whole result unknown.
    if (k < h && EsSubconsulta(q[k])) {
      auto dentro = ColumnasDeConsulta(q[k].hijos, padre, contexto);
      if (!dentro) return std::nullopt;
      parte = std::move(*dentro);
      nulosParte.assign(parte.size(), false);
    } else {
      if (k >= h || !Es(q[k], "SELECT")) return std::nullopt;
      const Ambito ambito = AmbitoDeBloque(q, d, h, padre, contexto);
      for (const auto& [x, y] : ItemsDeLista(q, k)) {
        const ItemDeLista item = LeerItem(q, x, y);
        // A star copies the columns of every source, or of the one named before `.*`. A source of
        // unknown table, or no matching source, makes the whole result unknown.
        if (item.estrella) {
          bool alguna = false;
          for (const Ambito::Fuente& f : ambito.fuentes) {
            if (!item.de.isEmpty() && f.nombre.compare(item.de, Qt::CaseInsensitive) != 0) continue;
            if (!f.tabla) return std::nullopt;
            alguna = true;
            for (const ColumnaConocida& c : f.tabla->columnas) {
              parte.push_back(c);
              nulosParte.push_back(false);
            }
          }
          if (!alguna) return std::nullopt;
          continue;
        }
        const bool nulo = EsNulo(q, item.desde, item.hasta);
        parte.push_back({item.nombre, nulo ? TipoSql{} : TipoDeExpresion(q, item.desde, item.hasta, ambito, contexto)});
        // A computed item is never an IDENTITY column; columns copied by a star keep their flags.
        parte.back().tipo.identidad = false;
        nulosParte.push_back(nulo);
      }
    }
    if (!r) {
      r = std::move(parte);
      nulos = std::move(nulosParte);
      continue;
    }
    // Parts must agree in column count. For example SELECT NULL, 1 UNION SELECT 'a', 2.5 gives
    // VARCHAR(1) and DECIMAL(11,1).
    if (parte.size() != r->size()) return std::nullopt;
    for (size_t c = 0; c < parte.size(); ++c) {
      if (nulosParte[c]) continue;
      TipoSql& t = (*r)[c].tipo;
      t = nulos[c] ? parte[c].tipo : TipoPorPrecedencia(t, parte[c].tipo);
      nulos[c] = false;
    }
  }
  return r;
}

Ambito AmbitoDeBloque(const Secuencia& s, size_t desde, size_t hasta, const Ambito* padre,
                      const ContextoTraduccion& contexto) {
  Ambito a;
  a.padre = padre;
  // `hasta` is clamped so that the scans below stay inside the sequence.
  hasta = std::min(hasta, s.size());
  // UPDATE t / DELETE [FROM] t / INSERT INTO t name a table of their own.
  bool propia = false;
  // The target of UPDATE t, DELETE t or DELETE FROM t is the first source.
  if (desde < hasta && (Es(s[desde], "UPDATE") || Es(s[desde], "DELETE"))) {
    size_t i = desde + 1;
    if (i < hasta && Es(s[i], "FROM")) ++i;
    if (i < hasta && s[i].EsNombre()) {
      size_t k = i;
      a.fuentes.push_back(LeerFuente(s, k, hasta, padre, contexto));
      propia = true;
    }
  }
  size_t from = desde;
  for (; from < hasta; ++from)
    if (Es(s[from], "FROM") && !(from == desde + 1 && Es(s[desde], "DELETE"))) break;
  if (from >= hasta) return a;
  size_t i = from + 1;
  // A source is expected at the start, after each comma, after JOIN and after APPLY. Other nodes,
  // such as ON conditions and join words, are stepped over.
  bool espera = true;
  while (i < hasta) {
    const Nodo& n = s[i];
    if (n.Es(TipoToken::Coma) || Es(n, "JOIN") || Es(n, "APPLY")) {
      espera = true;
      ++i;
      continue;
    }
    if (Es(n, "WHERE") || Es(n, "GROUP") || Es(n, "ORDER") || Es(n, "HAVING") || Es(n, "OPTION") ||
        Es(n, "LIMIT") || Es(n, "WINDOW"))
      break;
    if (espera && (n.EsNombre() || n.EsGrupo()) && !EsPalabraDeFrom(n)) {
      a.fuentes.push_back(LeerFuente(s, i, hasta, padre, contexto));
      espera = false;
      continue;
    }
    ++i;
  }
  // UPDATE x SET ... FROM t x: x is the FROM clause's source, read once.
  if (propia)
    for (size_t k = 1; k < a.fuentes.size(); ++k)
      if (a.fuentes[k].nombre.compare(a.fuentes[0].nombre, Qt::CaseInsensitive) == 0) {
        a.fuentes.erase(a.fuentes.begin());
        break;
      }
  return a;
}

namespace {

// Every column's type over all parts is read before any rewrite. Blocks are processed from the
// last, so rewriting one never moves the indexes of those before it.
void Procesar(Secuencia& s, const Ambito* padre, const ContextoTraduccion& contexto) {
  const auto bloques = BloquesDeConsulta(s);
  // UNION and its kin: each column of the type of highest precedence over
  // the parts; a text part of a number's column is converted to it.
  std::optional<std::vector<ColumnaConocida>> columnas;
  if (bloques.size() > 1) columnas = ColumnasDeConsulta(s, padre, contexto);
  for (auto it = bloques.rbegin(); it != bloques.rend(); ++it) {
    const Ambito ambito = AmbitoDeBloque(s, it->first, it->second, padre, contexto);
    size_t hasta = it->second;
    ProcesarNivel(s, it->first, hasta, ambito, contexto);
    // The first block carries the statement's INSERT or UPDATE writes. A later block handles only
    // its own part of an INSERT ... SELECT.
    if (it->first == 0) ConvertirEscrituras(s, ambito, contexto);
    else ConvertirParteDeInsert(s, it->first, ambito, contexto);
    if (!columnas) continue;
    const auto items = ItemsDeLista(s, it->first);
    if (items.size() != columnas->size()) continue;
    // In a numeric union column, a text item becomes that number: an integer literal in place,
    // anything else through CAST. Items are done from the last, so earlier ranges stay valid.
    for (size_t v = items.size(); v-- > 0;) {
      const TipoSql& comun = (*columnas)[v].tipo;
      if (!EsNumerico(comun)) continue;
      const ItemDeLista item = LeerItem(s, items[v].first, items[v].second);
      if (item.estrella || EsNulo(s, item.desde, item.hasta)) continue;
      if (!EsTextoCorto(TipoDeExpresion(s, item.desde, item.hasta, ambito, contexto))) continue;
      if (comun.EsEntero() && item.hasta == item.desde + 1)
        if (const auto numero = EnteroEscrito(s[item.desde])) {
          s[item.desde] = Hoja(TipoToken::Numero, *numero, s[item.desde].tok.espacio);
          continue;
        }
      Convertir(s, item.desde, item.hasta, comun);
    }
  }
}

}  // namespace

// Each exact number as the DECIMAL its digits fill, with BIT as DECIMAL(1,0). FLOAT, REAL, texts
// and others have no such form.
std::optional<TipoSql> ComoDecimal(const TipoSql& t) {
  switch (t.base) {
    case B::Bit: return Decimal(1, 0);
    case B::TinyInt: return Decimal(3, 0);
    case B::SmallInt: return Decimal(5, 0);
    case B::Int: return Decimal(10, 0);
    case B::BigInt: return Decimal(19, 0);
    case B::SmallMoney: return Decimal(10, 4);
    case B::Money: return Decimal(19, 4);
    case B::Decimal: return t;
    default: return std::nullopt;
  }
}

namespace {

// Beyond 38 digits a product or quotient keeps at least 6 places where its
// integer part is long; % keeps what its integer part leaves.
TipoSql Limitar(int p, int s, bool producto) {
  // Up to 38 digits the precision is kept, with a floor of 1. Beyond that, DECIMAL(38,10) *
  // DECIMAL(10,2) gives p 49 and s 12, hence 37 integer digits, and the scale is capped at 6:
  // DECIMAL(38,6). A quotient of p 45 and s 20 keeps 38 - 25 = 13 places: DECIMAL(38,13).
  if (p <= 38) return Decimal(std::max(p, 1), s);
  const int entera = p - s;
  if (!producto || entera < 32) s = std::max(0, std::min(s, 38 - entera));
  else s = std::min(s, 6);
  return Decimal(38, s);
}

}  // namespace

TipoSql OperacionDecimal(QChar op, const TipoSql& a, const TipoSql& b) {
  const int p1 = a.precision, s1 = a.escala, p2 = b.precision, s2 = b.escala;
  switch (op.unicode()) {
    case u'+':
    case u'-': {
      // Beyond 38 digits the scale leaves room for the integer digits.
      const int entera = std::max(p1 - s1, p2 - s2);
      const int s = std::max(s1, s2);
      if (entera + s + 1 <= 38) return Decimal(entera + s + 1, s);
      return Decimal(38, std::max(0, std::min(s, 38 - entera)));
    }
    case u'*': return Limitar(p1 + p2 + 1, s1 + s2, true);
    case u'/': {
      // For example DECIMAL(10,2) / DECIMAL(5,1): the scale is max(6, 2 + 5 + 1) = 8 and the
      // precision 8 + 1 + 8 = 17, giving DECIMAL(17,8) before Limitar.
      const int s = std::max(6, s1 + p2 + 1);
      return Limitar(p1 - s1 + s2 + s, s, true);
    }
    default: {
      // For example DECIMAL(10,2) % DECIMAL(5,1) keeps scale 2 and the smaller integer part, 4,
      // giving DECIMAL(6,2).
      const int s = std::max(s1, s2);
      return Limitar(std::min(p1 - s1, p2 - s2) + s, s, false);
    }
  }
}

TipoSql TipoDeLiteral(const Nodo& n) {
  if (n.Es(TipoToken::Cadena)) {
    // A text counts as Unicode when the token spans more source characters than its text holds.
    // Its length is at least 1 and becomes MAX beyond 8000, or 4000 for Unicode.
    const bool unicode = n.tok.fin - n.tok.inicio > n.tok.texto.size();
    const long largo = std::max<long>(1, ContenidoCadena(n.tok).size());
    return Tipo(B::VarChar, largo > (unicode ? 4000 : 8000) ? -1 : largo, unicode);
  }
  if (!n.Es(TipoToken::Numero)) return {};
  const QString& t = n.tok.texto;
  // A 0x literal is VARBINARY of half its hex digits, rounded up; 0xABC has 3 digits and gives 2.
  if (t.startsWith(QLatin1StringView("0x"), Qt::CaseInsensitive)) return Tipo(B::VarBinary, std::max<long>(1, (t.size() - 2 + 1) / 2));
  return TipoDeNumeroEscrito(t);
}

// Only an INT literal, signed or not, gets a DECIMAL of its digits. Leading zeros are dropped but
// one digit is kept: "007" gives DECIMAL(1,0) and "12345" gives DECIMAL(5,0). Anything else is
// unknown.
TipoSql DecimalDeLiteral(const Secuencia& s, size_t desde, size_t hasta) {
  if (desde < hasta && (s[desde].EsOperador(QLatin1StringView("-")) || s[desde].EsOperador(QLatin1StringView("+"))))
    ++desde;
  if (hasta != desde + 1 || !s[desde].Es(TipoToken::Numero)) return {};
  const QString& t = s[desde].tok.texto;
  if (TipoDeNumeroEscrito(t).base != B::Int) return {};
  qsizetype ceros = 0;
  while (ceros + 1 < t.size() && t[ceros] == u'0') ++ceros;
  return Decimal(static_cast<int>(t.size() - ceros), 0);
}

// An exponent makes FLOAT. A whole number that fits in INT is INT; a longer one, such as
// 3000000000, is DECIMAL of its digits, 10, within 1 to 38.
TipoSql TipoDeNumeroEscrito(const QString& t) {
  if (t.contains(u'e', Qt::CaseInsensitive)) return Tipo(B::Float);
  const qsizetype punto = t.indexOf(u'.');
  QString entera = punto < 0 ? t : t.left(punto);
  const int escala = punto < 0 ? 0 : static_cast<int>(t.size() - punto - 1);
  while (entera.size() > 1 && entera.front() == u'0') entera.remove(0, 1);
  if (punto < 0) {
    bool ok = false;
    const long long v = entera.toLongLong(&ok);
    if (ok && v <= 2147483647LL) return Tipo(B::Int);
    return Decimal(std::clamp<int>(static_cast<int>(entera.size()), 1, 38), 0);
  }
  // With a point, the scale is the digits after it and the precision adds the integer digits. A
  // zero or empty integer part counts 0 digits, so "0.05" gives DECIMAL(2,2), ".5" gives
  // DECIMAL(1,1) and "12.5" gives DECIMAL(3,1).
  const int digitos = entera == u"0" || entera.isEmpty() ? 0 : static_cast<int>(entera.size());
  return Decimal(std::min(38, std::max(1, digitos + escala)), std::min(escala, 38));
}

TipoSql TipoDeDestino(const Secuencia& tipo) {
  if (tipo.empty() || !tipo[0].EsNombre()) return {};
  // The name is upper-cased, and a following group is printed back inside parentheses before
  // LeerTipoDeclarado reads the whole.
  QString declarado = tipo[0].tok.texto.toUpper();
  const bool conLargo = tipo.size() > 1 && tipo[1].EsGrupo();
  if (conLargo) declarado += u'(' + Imprimir(tipo[1].hijos) + u')';
  TipoSql t = LeerTipoDeclarado(declarado);
  // Without a length, a conversion's text or binary is 30 long.
  if (!conLargo && (t.base == B::Char || t.base == B::VarChar || t.base == B::Binary || t.base == B::VarBinary) &&
      declarado != u"SYSNAME")
    t.largo = 30;
  return t;
}

TipoSql TipoPorPrecedencia(const TipoSql& a, const TipoSql& b) {
  if (!a.Conocido() || !b.Conocido()) return {};
  // Two short texts give CHAR only when both are CHAR, the longer length (MAX wins) and Unicode
  // when either is. For example CHAR(3) beside NVARCHAR(10) gives NVARCHAR(10).
  if (EsTextoCorto(a) && EsTextoCorto(b)) {
    const bool unicode = a.unicode || b.unicode;
    const long largo = a.largo < 0 || b.largo < 0 ? -1 : std::max(a.largo, b.largo);
    return Tipo(a.base == B::Char && b.base == B::Char ? B::Char : B::VarChar, largo, unicode);
  }
  // The higher rank wins, and a tie keeps `a`.
  const TipoSql& mayor = Rango(a) >= Rango(b) ? a : b;
  // A decimal with another exact number: room for both.
  if (mayor.base == B::Decimal) {
    // A DECIMAL beside an exact number gets room for both. For example DECIMAL(5,2) beside BIGINT,
    // read as DECIMAL(19,0), gives DECIMAL(21,2). Beside FLOAT, the FLOAT outranks it.
    const std::optional<TipoSql> da = ComoDecimal(a), db = ComoDecimal(b);
    if (da && db) {
      const int s = std::max(da->escala, db->escala);
      return Limitar(std::max(da->precision - da->escala, db->precision - db->escala) + s, s, false);
    }
  }
  return mayor;
}

QString NombreDeTipo(const TipoSql& t) {
  // MAX for -1; any other length is printed at least as 1.
  auto largo = [&t]() { return t.largo < 0 ? QStringLiteral("MAX") : QString::number(std::max(1L, t.largo)); };
  switch (t.base) {
    case B::Bit: return QStringLiteral("BIT");
    case B::TinyInt: return QStringLiteral("TINYINT");
    case B::SmallInt: return QStringLiteral("SMALLINT");
    case B::Int: return QStringLiteral("INT");
    case B::BigInt: return QStringLiteral("BIGINT");
    // The comma carries no space, so the "; " separator of ComentarioDeTipos never occurs inside a
    // type name.
    case B::Decimal: return QStringLiteral("DECIMAL(%1,%2)").arg(t.precision).arg(t.escala);
    case B::Money: return QStringLiteral("MONEY");
    case B::SmallMoney: return QStringLiteral("SMALLMONEY");
    case B::Float: return QStringLiteral("FLOAT");
    case B::Real: return QStringLiteral("REAL");
    case B::Char: return (t.unicode ? QStringLiteral("NCHAR(") : QStringLiteral("CHAR(")) + largo() + u')';
    case B::VarChar: return (t.unicode ? QStringLiteral("NVARCHAR(") : QStringLiteral("VARCHAR(")) + largo() + u')';
    case B::Text: return t.unicode ? QStringLiteral("NTEXT") : QStringLiteral("TEXT");
    case B::Binary: return QStringLiteral("BINARY(") + largo() + u')';
    case B::VarBinary: return QStringLiteral("VARBINARY(") + largo() + u')';
    case B::Image: return QStringLiteral("IMAGE");
    case B::Date: return QStringLiteral("DATE");
    case B::Time: return QStringLiteral("TIME(%1)").arg(t.escala);
    case B::DateTime: return QStringLiteral("DATETIME");
    case B::DateTime2: return QStringLiteral("DATETIME2(%1)").arg(t.escala);
    case B::SmallDateTime: return QStringLiteral("SMALLDATETIME");
    case B::DateTimeOffset: return QStringLiteral("DATETIMEOFFSET(%1)").arg(t.escala);
    case B::UniqueIdentifier: return QStringLiteral("UNIQUEIDENTIFIER");
    case B::SqlVariant: return QStringLiteral("SQL_VARIANT");
    case B::Xml: return QStringLiteral("XML");
    // An unknown type gets a default-constructed QString.
    case B::Desconocido: return {};
  }
  return {};
}

TipoSql TipoDeExpresion(const Secuencia& s, size_t desde, size_t hasta, const Ambito& ambito,
                        const ContextoTraduccion& contexto) {
  if (hasta > s.size()) hasta = s.size();
  // A trailing `COLLATE name` does not change the type and is cut off.
  if (hasta >= desde + 3 && Es(s[hasta - 2], "COLLATE")) hasta -= 2;
  if (desde >= hasta) return {};
  // + and - bind last, left to right; then *, / and %.
  for (const bool aditivo : {true, false}) {
    std::vector<size_t> ops;
    for (size_t i = desde + 1; i < hasta; ++i)
      if ((aditivo ? EsAditivo(s[i]) : EsMultiplicativo(s[i])) && EsBinario(s, i, desde)) ops.push_back(i);
    if (ops.empty()) continue;
    TipoSql acc = TipoDeExpresion(s, desde, ops[0], ambito, contexto);
    TipoSql literal = DecimalDeLiteral(s, desde, ops[0]);
    for (size_t k = 0; k < ops.size(); ++k) {
      const size_t fin = k + 1 < ops.size() ? ops[k + 1] : hasta;
      // The literal DECIMAL form applies to the first operand only, then is cleared, because the
      // folded result is no longer a literal. For example `1 + 2.5` reads 1 as DECIMAL(1,0) and
      // 2.5 as DECIMAL(2,1), giving DECIMAL(3,1).
      acc = Aritmetica(s[ops[k]].tok.texto.front(), acc, TipoDeExpresion(s, ops[k] + 1, fin, ambito, contexto), literal,
                       DecimalDeLiteral(s, ops[k] + 1, fin));
      literal = {};
    }
    return acc;
  }
  return TipoDeOperando(s, desde, hasta, ambito, contexto);
}

TipoSql TipoDeFuncion(const QString& nombre, const Secuencia& contenido, const LectorDeTipo& tipoDe) {
  QString n = nombre.toUpper();
  // The rules' own calls, as the server's functions they stand for.
  if (EnLista(n, {"TSQL_REPLICATE", "TSQL_LEN", "TSQL_LEFT", "TSQL_DATALENGTH", "TSQL_CHAR", "TSQL_ASCII"})) n = n.mid(5);
  if (n == u"TSQL_FINITO") n = QStringLiteral("ABS");
  if (n == u"TSQL_FLOTANTE_TEXTO") return Tipo(B::VarChar, 30);
  if (n.startsWith(QLatin1StringView("TSQL_DEC"))) return TipoDeFuncionExacta(n, contenido);
  // Only an integer type named by a last string-literal argument is returned; anything else is
  // unknown.
  if (EnLista(n, {"TSQL_ARITMETICA", "TSQL_RANGO", "TSQL_ENTERO"})) {
    // The integer rules' calls name their type last.
    const auto args = Argumentos(contenido);
    if (args.empty() || args.back().size() != 1 || !args.back()[0].Es(TipoToken::Cadena)) return {};
    const TipoSql t = LeerTipoDeclarado(ContenidoCadena(args.back()[0].tok));
    return t.EsEntero() ? t : TipoSql{};
  }
  const auto rangos = RangosDeArgumentos(contenido);
  auto arg = [&](size_t k) {
    if (k >= rangos.size()) return TipoSql{};
    // A DISTINCT or ALL opening the first argument is skipped.
    size_t desde = rangos[k].first;
    // MIN(DISTINCT x), SUM(ALL x): the value's type.
    if (k == 0 && desde < rangos[k].second && (Es(contenido[desde], "DISTINCT") || Es(contenido[desde], "ALL")))
      ++desde;
    return tipoDe(contenido, desde, rangos[k].second);
  };
  // The values of COALESCE, or IIF's two, by precedence; NULLs aside.
  auto comun = [&](size_t desde) {
    std::vector<TipoSql> tipos;
    for (size_t k = desde; k < rangos.size(); ++k)
      if (!EsNulo(contenido, rangos[k].first, rangos[k].second)) tipos.push_back(arg(k));
    return TipoComun(tipos);
  };
  // BIGINT stays BIGINT, and every other input gives INT.
  auto entero = [](const TipoSql& t) { return t.base == B::BigInt ? t : Tipo(B::Int); };
  // CAST takes the type after its last AS, and CONVERT its first argument.
  if (n == u"CAST" || n == u"TRY_CAST") {
    long as = -1;
    for (size_t k = 0; k < contenido.size(); ++k)
      if (Es(contenido[k], "AS")) as = static_cast<long>(k);
    if (as < 0) return {};
    return TipoDeDestino(Secuencia(contenido.begin() + as + 1, contenido.end()));
  }
  if (n == u"CONVERT" || n == u"TRY_CONVERT")
    return rangos.empty() ? TipoSql{}
                          : TipoDeDestino(Secuencia(contenido.begin() + static_cast<long>(rangos[0].first),
                                                    contenido.begin() + static_cast<long>(rangos[0].second)));
  // ISNULL and NULLIF take the type of their first argument, the window value functions below take
  // that of their value, and MIN and MAX that of what they read.
  if (n == u"ISNULL" || n == u"NULLIF") return arg(0);
  if (n == u"COALESCE") return comun(0);
  if (n == u"IIF") return rangos.size() == 3 ? comun(1) : TipoSql{};
  if (EnLista(n, {"LEN", "DATALENGTH", "CHARINDEX", "PATINDEX", "ASCII", "UNICODE", "DATEDIFF", "DATEPART", "YEAR",
                  "MONTH", "DAY", "ISNUMERIC", "COUNT"}))
    return Tipo(B::Int);
  if (EnLista(n, {"COUNT_BIG", "ROW_NUMBER", "RANK", "DENSE_RANK", "NTILE"})) return Tipo(B::BigInt);
  if (n == u"PERCENT_RANK" || n == u"CUME_DIST") return Tipo(B::Float);
  if (EnLista(n, {"LAG", "LEAD", "FIRST_VALUE", "LAST_VALUE"})) return arg(0);
  if (EnLista(n, {"UPPER", "LOWER", "LTRIM", "RTRIM", "TRIM", "REVERSE"})) {
    const TipoSql t = arg(0);
    return EsTextoCorto(t) ? t : TipoSql{};
  }
  if (EnLista(n, {"LEFT", "RIGHT", "SUBSTRING"})) return ComoTextoVariable(arg(0));
  if (n == u"REPLICATE" || n == u"REPLACE" || n == u"STUFF") {
    const TipoSql t = arg(0);
    if (!EsTextoCorto(t)) return {};
    return Tipo(B::VarChar, t.largo < 0 ? -1 : (t.unicode ? 4000 : 8000), t.unicode);
  }
  if (n == u"SPACE") return Tipo(B::VarChar, 8000);
  if (n == u"CHAR") return Tipo(B::Char, 1);
  if (n == u"NCHAR") return Tipo(B::Char, 1, true);
  if (n == u"STR") return Tipo(B::VarChar, 10);
  if (n == u"NEWID") return Tipo(B::UniqueIdentifier);
  if (n == u"MIN" || n == u"MAX") return arg(0);
  if (n == u"ABS") {
    const TipoSql t = arg(0);
    return EsNumerico(t) ? t : TipoSql{};
  }
  if (n == u"SIGN" || n == u"ROUND") {
    // The smaller integers give INT; SIGN of SMALLMONEY gives MONEY.
    const TipoSql t = arg(0);
    if (!EsNumerico(t)) return {};
    if (t.EsEntero()) return entero(t);
    if (t.base == B::SmallMoney && n == u"SIGN") return Tipo(B::Money);
    if (t.base == B::Real) return Tipo(B::Float);
    return t;
  }
  if (n == u"CEILING" || n == u"FLOOR") {
    const TipoSql t = arg(0);
    if (!EsNumerico(t)) return {};
    return t.base == B::Decimal ? Decimal(t.precision, 0) : t;
  }
  if (n == u"SUM" || n == u"AVG") {
    const TipoSql t = arg(0);
    if (t.EsEntero()) return entero(t);
    // For example AVG of DECIMAL(10,2) gives DECIMAL(38,6), while SUM of it gives DECIMAL(38,2).
    if (t.base == B::Decimal) return Decimal(38, n == u"AVG" ? std::max(t.escala, 6) : t.escala);
    if (t.base == B::SmallMoney || t.base == B::Money) return Tipo(B::Money);
    if (t.base == B::Real || t.base == B::Float) return Tipo(B::Float);
    return {};
  }
  if (EnLista(n, {"SQRT", "LOG", "LOG10", "EXP", "RAND", "PI", "SIN", "COS", "TAN", "ATAN", "ASIN", "ACOS"}))
    return Tipo(B::Float);
  if (n == u"POWER") {
    // DECIMAL(38, s) of a DECIMAL(p, s), INT of the smaller integers,
    // MONEY of either money, FLOAT of a BIT or a text.
    const TipoSql t = arg(0);
    if (t.base == B::Decimal) return Decimal(38, t.escala);
    if (t.base == B::Bit) return Tipo(B::Float);
    if (t.EsEntero()) return entero(t);
    if (t.base == B::SmallMoney || t.base == B::Money) return Tipo(B::Money);
    if (t.base == B::Real || t.base == B::Float || EsTextoCorto(t)) return Tipo(B::Float);
    return {};
  }
  if (n == u"GETDATE" || n == u"GETUTCDATE") return Tipo(B::DateTime);
  if (n == u"SYSDATETIME" || n == u"SYSUTCDATETIME") {
    TipoSql t = Tipo(B::DateTime2);
    t.escala = 7;
    return t;
  }
  // A date given as text is read as DATETIME; otherwise DATEADD keeps its date's type.
  if (n == u"DATEADD") {
    const TipoSql t = arg(2);
    return EsTextoCorto(t) ? Tipo(B::DateTime) : t;
  }
  // Functions not listed are of unknown type.
  return {};
}

// The entry point: the whole statement is processed with no outer scope.
void ConversionesDelServidor(Secuencia& s, const ContextoTraduccion& contexto) { Procesar(s, nullptr, contexto); }

QString ComentarioDeTipos(const std::vector<ColumnaConocida>& columnas) {
  QStringList tipos;
  for (const ColumnaConocida& c : columnas) tipos << (c.tipo.Conocido() ? NombreDeTipo(c.tipo) : QStringLiteral("?"));
  return QStringLiteral("/* tipos: %1 */").arg(tipos.join(QStringLiteral("; ")));
}

std::optional<std::vector<TipoSql>> TiposDeComentario(const QString& sql) {
  const qsizetype inicio = sql.indexOf(QLatin1StringView("/* tipos: "));
  if (inicio < 0) return std::nullopt;
  const qsizetype fin = sql.indexOf(QLatin1StringView(" */"), inicio);
  if (fin < 0) return std::nullopt;
  std::vector<TipoSql> r;
  const qsizetype desde = inicio + 10;
  // Each "?" becomes an unknown type; every other entry is parsed by LeerTipoDeclarado.
  for (const QString& t : sql.mid(desde, fin - desde).split(QStringLiteral("; ")))
    r.push_back(t == u"?" ? TipoSql{} : LeerTipoDeclarado(t));
  return r;
}

std::optional<QString> InsertaIdentidad(const Secuencia& s, const ContextoTraduccion& contexto) {
  // Requires INSERT [INTO] t (columns) with a table the context knows. The size check keeps s[1]
  // inside the sequence.
  if (s.size() < 3 || !Es(s[0], "INSERT")) return std::nullopt;
  size_t i = 1;
  if (Es(s[i], "INTO")) ++i;
  if (i + 1 >= s.size() || !s[i].EsNombre() || !s[i + 1].EsGrupo()) return std::nullopt;
  const TablaConocida* tabla = contexto.Tabla(s[i].tok.texto);
  if (!tabla) return std::nullopt;
  for (const Secuencia& a : Argumentos(s[i + 1].hijos))
    if (a.size() == 1 && a[0].EsNombre())
      if (const ColumnaConocida* c = tabla->Columna(a[0].tok.texto); c && c->tipo.identidad) return tabla->nombre;
  return std::nullopt;
}

}  // namespace tamblor::traductor
