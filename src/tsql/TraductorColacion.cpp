// The database collation where SQLite would compare an expression as
// binary: set operations, DISTINCT, GROUP BY, ORDER BY, IN, MIN/MAX, CASE
// and comparisons between text expressions. A column keeps its own
// collation, and so does a function of one column.
#include "tsql/TraductorFormas.h"
#include "tsql/TraductorTSql.h"

#include <algorithm>

namespace tamblor::traductor {

namespace {

bool Es(const Nodo& n, const char* palabra) { return n.EsPalabra(QLatin1StringView(palabra)); }

bool PalabraEn(const Nodo& n, std::initializer_list<const char*> lista) {
  return n.Es(TipoToken::Palabra) && EnLista(n.tok.texto, lista);
}

bool EsComparacion(const Nodo& n) {
  return n.Es(TipoToken::Operador) && EnLista(n.tok.texto, {"=", "<", ">", "<=", ">=", "<>", "!=", "!<", "!>"});
}

// Where an operand ends, seen from inside it.
bool EsLimite(const Nodo& n) {
  if (n.Es(TipoToken::Coma) || n.Es(TipoToken::PuntoYComa) || EsComparacion(n)) return true;
  return PalabraEn(n, {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "ON", "WHEN", "THEN", "ELSE", "HAVING", "BY",
                       "IN", "IS", "LIKE", "BETWEEN", "AS", "DISTINCT", "ALL", "UNION", "EXCEPT", "INTERSECT", "ASC",
                       "DESC", "LIMIT", "OFFSET", "COLLATE", "ESCAPE", "SET", "VALUES", "RETURN", "EXISTS", "JOIN",
                       "INTO", "GROUP", "ORDER", "NULLS", "WINDOW", "OVER", "PARTITION", "ROWS", "RANGE"});
}

bool EsLlamada(const Secuencia& e, size_t i) {
  return i + 1 < e.size() && e[i].Es(TipoToken::Palabra) && e[i + 1].EsGrupo();
}

bool EsColumna(const Secuencia& e) {
  if (e.empty()) return false;
  for (size_t i = 0; i < e.size(); ++i) {
    const bool nombre = i % 2 == 0;
    if (nombre ? !e[i].EsNombre() : !e[i].EsOperador(QLatin1StringView("."))) return false;
  }
  return e.size() % 2 == 1 && !PalabraEn(e.back(), {"NULL", "CURRENT_TIMESTAMP"});
}

enum class Clase { Otra, Texto, Columna };

Clase Clasificar(const Secuencia& e);

bool EsSubconsulta(const Nodo& n) {
  return n.EsGrupo() && !n.hijos.empty() && (Es(n.hijos[0], "SELECT") || Es(n.hijos[0], "WITH"));
}

// The first item of a subquery's select list (of its last SELECT when it
// starts with WITH): what its value is.
Secuencia PrimerTermino(const Secuencia& consulta) {
  size_t i = 0;
  if (!consulta.empty() && Es(consulta[0], "WITH"))
    while (i < consulta.size() && !Es(consulta[i], "SELECT")) ++i;
  if (i >= consulta.size()) return {};
  ++i;
  while (i < consulta.size() && PalabraEn(consulta[i], {"DISTINCT", "ALL"})) ++i;
  size_t fin = i;
  while (fin < consulta.size() && !consulta[fin].Es(TipoToken::Coma) &&
         !PalabraEn(consulta[fin], {"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT",
                                    "INTERSECT", "LIMIT"}))
    ++fin;
  if (fin - i >= 2 && Es(consulta[fin - 2], "AS")) fin -= 2;
  else if (fin - i >= 2 && consulta[fin - 1].EsNombre() && !consulta[fin - 2].Es(TipoToken::Operador) &&
           !EsLimite(consulta[fin - 2]))
    fin -= 1;
  return Secuencia(consulta.begin() + static_cast<long>(i), consulta.begin() + static_cast<long>(fin));
}

// A value SQLite compares as binary that may be a text on the server: a
// text expression, or a column read through a subquery or a CASE.
bool PuedeSerTexto(const Secuencia& e) {
  const Clase c = Clasificar(e);
  if (c != Clase::Otra) return true;
  // MIN/MAX of a column keep its text but not its collation.
  return e.size() == 2 && EsLlamada(e, 0) && PalabraEn(e[0], {"MIN", "MAX"}) &&
         Clasificar(e[1].hijos) == Clase::Columna;
}

// The results of a CASE node: each expression after THEN and ELSE.
std::vector<Secuencia> ResultadosDeCaso(const Nodo& n) {
  std::vector<Secuencia> r;
  for (size_t i = 0; i < n.hijos.size(); ++i) {
    if (!PalabraEn(n.hijos[i], {"THEN", "ELSE"})) continue;
    size_t j = i + 1;
    while (j < n.hijos.size() && !PalabraEn(n.hijos[j], {"WHEN", "ELSE", "END"})) ++j;
    r.emplace_back(n.hijos.begin() + static_cast<long>(i) + 1, n.hijos.begin() + static_cast<long>(j));
  }
  return r;
}

// A text function as the function rule leaves it.
bool DaTexto(const QString& nombre) {
  return EnLista(nombre, {"LTRIM", "RTRIM", "TRIM", "SUBSTR", "UPPER", "LOWER", "CHAR", "TSQL_CHAR", "TSQL_SUBSTRING", "TSQL_LEFT", "TSQL_RIGHT",
                          "TSQL_UPPER", "TSQL_LOWER", "TSQL_REPLACE", "TSQL_TEXTO", "TSQL_TEXTO_INTENTO", "TSQL_STR",
                          "TSQL_SPACE", "TSQL_REPLICATE", "TSQL_CONCAT", "TSQL_CONCAT_WS", "TSQL_STUFF",
                          "TSQL_REVERSE", "TSQL_DATENAME", "TSQL_FORMAT", "TSQL_USUARIO", "TSQL_DECTEXTO",
                          "TSQL_DECTEXTO_INTENTO", "TSQL_FLOTANTE_TEXTO"});
}

Clase Clasificar(const Secuencia& e) {
  if (e.empty()) return Clase::Otra;
  if (EsColumna(e)) return Clase::Columna;
  if (e.size() == 1) {
    const Nodo& n = e[0];
    if (n.Es(TipoToken::Cadena)) return Clase::Texto;
    if (n.EsGrupo()) {
      // A subquery's value has no collation on SQLite, whatever its column's.
      if (EsSubconsulta(n)) return PuedeSerTexto(PrimerTermino(n.hijos)) ? Clase::Texto : Clase::Otra;
      for (const Nodo& h : n.hijos)
        if (Es(h, "SELECT")) return Clase::Otra;
      return Clasificar(n.hijos) == Clase::Texto ? Clase::Texto : Clase::Otra;
    }
    if (n.EsCaso()) {
      // Text when every result is a text, a column or NULL (and one is not
      // NULL): a CASE has no collation on SQLite, even of a column.
      bool alguno = false;
      for (const Secuencia& r : ResultadosDeCaso(n)) {
        if (r.size() == 1 && Es(r[0], "NULL")) continue;
        if (!PuedeSerTexto(r)) return Clase::Otra;
        alguno = true;
      }
      return alguno ? Clase::Texto : Clase::Otra;
    }
    return Clase::Otra;
  }
  if (e.size() == 2 && EsLlamada(e, 0)) {
    if (DaTexto(e[0].tok.texto)) return Clase::Texto;
    if (PalabraEn(e[0], {"IFNULL", "COALESCE", "NULLIF", "MIN", "MAX"}))
      for (const Secuencia& a : Argumentos(e[1].hijos))
        if (Clasificar(a) == Clase::Texto) return Clase::Texto;
    return Clase::Otra;
  }
  // A chain joined by ||, nothing else at its level.
  bool concatena = false;
  for (const Nodo& n : e) {
    if (n.EsOperador(QLatin1StringView("||"))) concatena = true;
    else if (n.Es(TipoToken::Operador) && !n.EsOperador(QLatin1StringView("."))) return Clase::Otra;
  }
  return concatena ? Clase::Texto : Clase::Otra;
}

// The columns an expression reads, by their last name part.
void Columnas(const Secuencia& e, QStringList& salida) {
  for (size_t i = 0; i < e.size(); ++i) {
    const Nodo& n = e[i];
    if (!n.EsHoja()) {
      Columnas(n.hijos, salida);
      continue;
    }
    if (!n.EsNombre() || EsLlamada(e, i)) continue;
    if (i + 1 < e.size() && e[i + 1].EsOperador(QLatin1StringView("."))) continue;  // a table or alias
    if (n.Es(TipoToken::Palabra) &&
        PalabraEn(n, {"NULL", "AS", "CASE", "WHEN", "THEN", "ELSE", "END", "AND", "OR", "NOT", "IS", "IN", "LIKE",
                      "ESCAPE", "BETWEEN", "COLLATE", "TEXT", "INTEGER", "REAL", "BLOB", "NUMERIC", "DISTINCT",
                      "CURRENT_TIMESTAMP", "EXISTS", "SELECT"}))
      continue;
    salida << n.tok.texto.toUpper();
  }
}

// A COLLATE clause of `nombre`.
Secuencia Colacion(const QString& nombre) {
  return Secuencia{Palabra(QStringLiteral("COLLATE")), Palabra(nombre)};
}

// The collation the server gives a value: a subquery's is its column's, a
// CASE's its results' (its conditions aside).
QString ColacionDeValor(const Secuencia& e, const ContextoTraduccion& contexto) {
  if (e.size() == 1 && EsSubconsulta(e[0])) return ColacionDeValor(PrimerTermino(e[0].hijos), contexto);
  if (e.size() == 1 && e[0].EsCaso()) {
    Secuencia resultados;
    for (Secuencia& r : ResultadosDeCaso(e[0])) resultados.insert(resultados.end(), r.begin(), r.end());
    return ColacionDeExpresion(resultados, contexto);
  }
  if (e.size() == 1 && e[0].EsGrupo()) return ColacionDeValor(e[0].hijos, contexto);
  return ColacionDeExpresion(e, contexto);
}

// Puts the collation after s[desde, hasta) when that is a text expression of
// no collation of its own; the index one past the expression.
size_t Colacionar(Secuencia& s, size_t desde, size_t hasta, const ContextoTraduccion& contexto) {
  if (desde >= hasta || hasta > s.size()) return hasta;
  if (hasta < s.size() && Es(s[hasta], "COLLATE")) return hasta;
  const Secuencia e(s.begin() + static_cast<long>(desde), s.begin() + static_cast<long>(hasta));
  if (Clasificar(e) != Clase::Texto) return hasta;
  const Secuencia c = Colacion(ColacionDeValor(e, contexto));
  s.insert(s.begin() + static_cast<long>(hasta), c.begin(), c.end());
  return hasta + c.size();
}

bool EsFinDeClausula(const Nodo& n);
size_t FinDeClausula(const Secuencia& s, size_t i);

// A name without its quotes or brackets.
QString NombreDe(const Nodo& n) {
  QString t = n.tok.texto;
  if (n.Es(TipoToken::Citado) && t.size() >= 2) t = t.mid(1, t.size() - 2);
  return t;
}

// The expression of the select item of s that ORDER BY names by its alias
// or by its place (1 the first); empty when none is.
Secuencia ExpresionDeAlias(const Secuencia& s, const QString& alias, long lugar = 0) {
  size_t i = 0;
  while (i < s.size() && !Es(s[i], "SELECT")) ++i;
  if (i >= s.size()) return {};
  ++i;
  while (i < s.size() && PalabraEn(s[i], {"DISTINCT", "ALL"})) ++i;
  const size_t hasta = FinDeClausula(s, i);
  for (long n = 1; i < hasta; ++n) {
    size_t fin = i;
    while (fin < hasta && !s[fin].Es(TipoToken::Coma)) ++fin;
    // An item of * counts for several columns: the places after it are not known.
    if (lugar > 0 && std::any_of(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(fin),
                                 [](const Nodo& x) { return x.EsOperador(QLatin1StringView("*")); }))
      return {};
    if (n == lugar) {
      size_t expr = fin;
      if (expr - i >= 2 && s[expr - 1].EsNombre() && Es(s[expr - 2], "AS")) expr -= 2;
      else if (expr - i >= 2 && s[expr - 1].EsNombre() && !s[expr - 2].Es(TipoToken::Operador) &&
               !EsLimite(s[expr - 2]))
        expr -= 1;
      return Secuencia(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(expr));
    }
    if (lugar == 0 && fin - i >= 2 && s[fin - 1].EsNombre() &&
        NombreDe(s[fin - 1]).compare(alias, Qt::CaseInsensitive) == 0) {
      size_t expr = fin - 1;
      if (Es(s[expr - 1], "AS")) --expr;
      return Secuencia(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(expr));
    }
    i = fin + 1;
  }
  return {};
}

// Each comma-separated term of s[desde, hasta), its trailing words (ASC,
// an alias) left apart.
void ColacionarTerminos(Secuencia& s, size_t desde, size_t& hasta, bool conAlias, const ContextoTraduccion& contexto) {
  size_t i = desde;
  while (i < hasta) {
    size_t fin = i;
    while (fin < hasta && !s[fin].Es(TipoToken::Coma)) ++fin;
    size_t expr = fin;
    if (conAlias) {
      // expr [AS] alias
      if (expr - i >= 2 && s[expr - 1].EsNombre() && Es(s[expr - 2], "AS")) expr -= 2;
      else if (expr - i >= 2 && s[expr - 1].EsNombre() && !s[expr - 2].EsOperador(QLatin1StringView(".")) &&
               !s[expr - 2].Es(TipoToken::Operador) && !EsLimite(s[expr - 2]))
        expr -= 1;
    } else {
      while (expr > i && PalabraEn(s[expr - 1], {"ASC", "DESC", "FIRST", "LAST", "NULLS"})) --expr;
    }
    if (expr - i >= 2 && Es(s[expr - 2], "COLLATE")) {
      i = fin + 1;
      continue;
    }
    // ORDER BY an alias or the place of a text expression: SQLite sorts it
    // as bytes.
    if (!conAlias && expr == i + 1 && (s[i].EsNombre() || s[i].Es(TipoToken::Numero))) {
      const Secuencia e = s[i].EsNombre() ? ExpresionDeAlias(s, NombreDe(s[i]))
                                          : ExpresionDeAlias(s, {}, s[i].tok.texto.toLong());
      if (!e.empty() && !(e.size() >= 2 && Es(e[e.size() - 2], "COLLATE")) && Clasificar(e) == Clase::Texto) {
        const Secuencia c = Colacion(ColacionDeValor(e, contexto));
        s.insert(s.begin() + static_cast<long>(expr), c.begin(), c.end());
        hasta += c.size();
        i = fin + c.size() + 1;
        continue;
      }
    }
    // A select item without alias stays without one: it is a column without
    // a name, as on a server.
    const size_t nuevo = Colacionar(s, i, expr, contexto);
    hasta += nuevo - expr;
    i = fin + (nuevo - expr) + 1;
  }
}

bool EsFinDeClausula(const Nodo& n) {
  return PalabraEn(n, {"FROM", "INTO", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT", "INTERSECT", "LIMIT",
                       "OFFSET", "WINDOW", "FOR"}) ||
         n.Es(TipoToken::PuntoYComa);
}

size_t FinDeClausula(const Secuencia& s, size_t i) {
  while (i < s.size() && !EsFinDeClausula(s[i])) ++i;
  return i;
}

// `fuente`: the SELECTs of s give rows that are read again (a subquery, a
// derived table, a CTE, a view), whose columns must carry the collation
// their values have on the server.
void EnSecuencia(Secuencia& s, const ContextoTraduccion& contexto, bool fuente) {
  const bool compuesto = std::any_of(s.begin(), s.end(), [](const Nodo& n) {
    return PalabraEn(n, {"UNION", "EXCEPT", "INTERSECT"});
  });
  for (size_t i = 0; i < s.size(); ++i) {
    // The items of a part of UNION/INTERSECT/EXCEPT, of SELECT DISTINCT or
    // of a SELECT read again.
    if (Es(s[i], "SELECT")) {
      const bool distinto = i + 1 < s.size() && Es(s[i + 1], "DISTINCT");
      if (!compuesto && !distinto && !fuente) continue;
      const size_t desde = i + (distinto || (i + 1 < s.size() && Es(s[i + 1], "ALL")) ? 2 : 1);
      size_t hasta = FinDeClausula(s, desde);
      ColacionarTerminos(s, desde, hasta, true, contexto);
      i = hasta - 1;
      continue;
    }
    if (PalabraEn(s[i], {"GROUP", "ORDER", "PARTITION"}) && i + 1 < s.size() && Es(s[i + 1], "BY")) {
      size_t hasta = i + 2;
      while (hasta < s.size() && !EsFinDeClausula(s[hasta]) && !Es(s[hasta], "BY")) ++hasta;
      ColacionarTerminos(s, i + 2, hasta, false, contexto);
      i = hasta - 1;
      continue;
    }
    // x [NOT] IN (...) and x [NOT] BETWEEN a AND b compare under x's collation.
    if ((Es(s[i], "IN") && i + 1 < s.size() && s[i + 1].EsGrupo()) || Es(s[i], "BETWEEN")) {
      size_t fin = i;
      if (fin > 0 && Es(s[fin - 1], "NOT")) --fin;
      size_t inicio = fin;
      while (inicio > 0 && !EsLimite(s[inicio - 1])) --inicio;
      if (fin >= 2 && Es(s[fin - 2], "COLLATE")) continue;
      i += Colacionar(s, inicio, fin, contexto) - fin;
      continue;
    }
    // MIN(x), MAX(x), COUNT(DISTINCT x)
    if (PalabraEn(s[i], {"MIN", "MAX", "COUNT"}) && i + 1 < s.size() && s[i + 1].EsGrupo() &&
        !(i > 0 && s[i - 1].EsOperador(QLatin1StringView(".")))) {
      Secuencia& a = s[i + 1].hijos;
      const size_t desde = Es(s[i], "COUNT") ? 1 : 0;
      if (desde == 1 && !(a.size() > 1 && Es(a[0], "DISTINCT"))) continue;
      if (Argumentos(a).size() != 1) continue;
      if (a.size() >= 2 && Es(a[a.size() - 2], "COLLATE")) continue;
      Colacionar(a, desde, a.size(), contexto);
      continue;
    }
    // NULLIF(x, y) compares with its first argument's collation.
    if (Es(s[i], "NULLIF") && i + 1 < s.size() && s[i + 1].EsGrupo() &&
        !(i > 0 && s[i - 1].EsOperador(QLatin1StringView(".")))) {
      Secuencia& a = s[i + 1].hijos;
      size_t coma = 0;
      while (coma < a.size() && !a[coma].Es(TipoToken::Coma)) ++coma;
      if (coma == a.size() || (coma >= 2 && Es(a[coma - 2], "COLLATE"))) continue;
      Colacionar(a, 0, coma, contexto);
      continue;
    }
    // CASE x WHEN ...
    if (s[i].EsCaso() && !s[i].hijos.empty() && !Es(s[i].hijos[0], "WHEN")) {
      Secuencia& c = s[i].hijos;
      size_t fin = 0;
      while (fin < c.size() && !Es(c[fin], "WHEN")) ++fin;
      if (!(fin >= 2 && Es(c[fin - 2], "COLLATE"))) Colacionar(c, 0, fin, contexto);
      continue;
    }
    // Two text expressions compared, neither a literal nor a column.
    if (EsComparacion(s[i]) && i > 0 && i + 1 < s.size()) {
      size_t inicio = i;
      while (inicio > 0 && !EsLimite(s[inicio - 1])) --inicio;
      size_t fin = i + 1;
      while (fin < s.size() && !EsLimite(s[fin])) ++fin;
      if (inicio > 0 && Es(s[inicio - 1], "COLLATE")) continue;
      if (fin < s.size() && Es(s[fin], "COLLATE")) continue;
      const Secuencia izq(s.begin() + static_cast<long>(inicio), s.begin() + static_cast<long>(i));
      const Secuencia der(s.begin() + static_cast<long>(i) + 1, s.begin() + static_cast<long>(fin));
      const bool izqLiteral = izq.size() == 1 && izq[0].Es(TipoToken::Cadena);
      const bool derLiteral = der.size() == 1 && der[0].Es(TipoToken::Cadena);
      // A literal beside a subquery or a parenthesised CASE: the comparison
      // rule leaves those, taking them for a column in parentheses.
      if (izqLiteral != derLiteral) {
        const Secuencia& otro = izqLiteral ? der : izq;
        if (otro.size() != 1 || !otro[0].EsGrupo() || Clasificar(otro) != Clase::Texto) continue;
        if (izqLiteral) Colacionar(s, i + 1, fin, contexto);
        else i += Colacionar(s, inicio, i, contexto) - i;
        continue;
      }
      if (izqLiteral || Clasificar(izq) != Clase::Texto || Clasificar(der) != Clase::Texto) continue;
      i += Colacionar(s, inicio, i, contexto) - i;
    }
  }
}

}  // namespace

QString ColacionDeExpresion(const Secuencia& e, const ContextoTraduccion& contexto) {
  if (contexto.TieneColaciones()) {
    QStringList columnas;
    Columnas(e, columnas);
    columnas.removeDuplicates();
    QString comun;
    for (const QString& c : columnas) {
      QString propia = contexto.ColacionDeColumna(c);
      if (propia.isEmpty()) propia = QString::fromLatin1(kColacion);
      if (!comun.isEmpty() && comun != propia) return QString::fromLatin1(kColacion);
      comun = propia;
    }
    if (!comun.isEmpty()) return comun;
  }
  return QString::fromLatin1(kColacion);
}

void ColacionDeExpresiones(Secuencia& raiz, const ContextoTraduccion& contexto, bool fuente) {
  // A statement's own rows are only read again when it is a view or a
  // CTE's query; every nested SELECT is read again by the statement.
  const bool vista = fuente || (raiz.size() > 2 && PalabraEn(raiz[0], {"CREATE", "ALTER"}) && Es(raiz[1], "VIEW"));
  Recorrer(raiz, [&contexto, &raiz, vista](Secuencia& s) { EnSecuencia(s, contexto, vista || &s != &raiz); });
}

}  // namespace tamblor::traductor
