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

// A text function as the function rule leaves it.
bool DaTexto(const QString& nombre) {
  return EnLista(nombre, {"LTRIM", "RTRIM", "TRIM", "SUBSTR", "UPPER", "LOWER", "CHAR", "TSQL_SUBSTRING", "TSQL_RIGHT",
                          "TSQL_UPPER", "TSQL_LOWER", "TSQL_REPLACE", "TSQL_TEXTO", "TSQL_TEXTO_INTENTO", "TSQL_STR",
                          "TSQL_SPACE", "TSQL_REPLICATE", "TSQL_CONCAT", "TSQL_CONCAT_WS", "TSQL_STUFF",
                          "TSQL_REVERSE", "TSQL_DATENAME", "TSQL_FORMAT", "TSQL_USUARIO"});
}

Clase Clasificar(const Secuencia& e) {
  if (e.empty()) return Clase::Otra;
  if (EsColumna(e)) return Clase::Columna;
  if (e.size() == 1) {
    const Nodo& n = e[0];
    if (n.Es(TipoToken::Cadena)) return Clase::Texto;
    if (n.EsGrupo()) {
      for (const Nodo& h : n.hijos)
        if (Es(h, "SELECT")) return Clase::Otra;
      return Clasificar(n.hijos) == Clase::Texto ? Clase::Texto : Clase::Otra;
    }
    if (n.EsCaso()) {
      // Text when every result is.
      bool alguno = false;
      for (size_t i = 0; i < n.hijos.size(); ++i) {
        if (!PalabraEn(n.hijos[i], {"THEN", "ELSE"})) continue;
        size_t j = i + 1;
        while (j < n.hijos.size() && !PalabraEn(n.hijos[j], {"WHEN", "ELSE"})) ++j;
        if (Clasificar(Secuencia(n.hijos.begin() + static_cast<long>(i) + 1, n.hijos.begin() + static_cast<long>(j))) !=
            Clase::Texto)
          return Clase::Otra;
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

// Puts the collation after s[desde, hasta) when that is a text expression of
// no collation of its own; the index one past the expression.
size_t Colacionar(Secuencia& s, size_t desde, size_t hasta, const ContextoTraduccion& contexto) {
  if (desde >= hasta || hasta > s.size()) return hasta;
  if (hasta < s.size() && Es(s[hasta], "COLLATE")) return hasta;
  const Secuencia e(s.begin() + static_cast<long>(desde), s.begin() + static_cast<long>(hasta));
  if (Clasificar(e) != Clase::Texto) return hasta;
  const Secuencia c = Colacion(ColacionDeExpresion(e, contexto));
  s.insert(s.begin() + static_cast<long>(hasta), c.begin(), c.end());
  return hasta + c.size();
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

void EnSecuencia(Secuencia& s, const ContextoTraduccion& contexto) {
  const bool compuesto = std::any_of(s.begin(), s.end(), [](const Nodo& n) {
    return PalabraEn(n, {"UNION", "EXCEPT", "INTERSECT"});
  });
  for (size_t i = 0; i < s.size(); ++i) {
    // The items of a part of UNION/INTERSECT/EXCEPT or of SELECT DISTINCT.
    if (Es(s[i], "SELECT")) {
      const bool distinto = i + 1 < s.size() && Es(s[i + 1], "DISTINCT");
      if (!compuesto && !distinto) continue;
      const size_t desde = i + (distinto || (i + 1 < s.size() && Es(s[i + 1], "ALL")) ? 2 : 1);
      size_t hasta = FinDeClausula(s, desde);
      ColacionarTerminos(s, desde, hasta, true, contexto);
      i = hasta - 1;
      continue;
    }
    if (PalabraEn(s[i], {"GROUP", "ORDER"}) && i + 1 < s.size() && Es(s[i + 1], "BY")) {
      size_t hasta = i + 2;
      while (hasta < s.size() && !EsFinDeClausula(s[hasta]) && !Es(s[hasta], "BY")) ++hasta;
      ColacionarTerminos(s, i + 2, hasta, false, contexto);
      i = hasta - 1;
      continue;
    }
    // x [NOT] IN (...)
    if (Es(s[i], "IN") && i + 1 < s.size() && s[i + 1].EsGrupo()) {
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
      const bool literal = (izq.size() == 1 && izq[0].Es(TipoToken::Cadena)) || (der.size() == 1 && der[0].Es(TipoToken::Cadena));
      if (literal || Clasificar(izq) != Clase::Texto || Clasificar(der) != Clase::Texto) continue;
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

void ColacionDeExpresiones(Secuencia& raiz, const ContextoTraduccion& contexto) {
  Recorrer(raiz, [&contexto](Secuencia& s) { EnSecuencia(s, contexto); });
}

}  // namespace tamblor::traductor
