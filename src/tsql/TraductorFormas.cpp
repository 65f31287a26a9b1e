// Query forms of real scripts and reports: select-list aliases, OFFSET /
// FETCH, join hints, comparisons under the database collation, UPDATE and
// DELETE with joins, AVG, and the constructs refused by name.
#include "tsql/TraductorFormas.h"

#include <initializer_list>

#include "tsql/TraductorTSql.h"

using namespace Qt::StringLiterals;

namespace tamblor::traductor {

namespace {

// Word tests run on every node of every statement: the length is compared
// first, and the lists are of views whose length is known when compiled.
bool EnLista(const QString& palabra, std::initializer_list<QLatin1StringView> lista) {
  for (QLatin1StringView p : lista)
    if (IgualSinCaso(palabra, p)) return true;
  return false;
}

bool PalabraEn(const Nodo& n, std::initializer_list<QLatin1StringView> lista) {
  return n.EsHoja() && n.tok.tipo == TipoToken::Palabra && EnLista(n.tok.texto, lista);
}

template <size_t N>
bool Es(const Nodo& n, const char (&p)[N]) {
  return n.EsHoja() && n.tok.tipo == TipoToken::Palabra && IgualSinCaso(n.tok.texto, QLatin1StringView(p, N - 1));
}

// A construct the embedded database cannot run: the server's "not
// supported in this version" number, and the construct by name.
[[noreturn]] void Rechazar(const QString& que) {
  throw FalloTraduccion(
      QStringLiteral("La construcción %1 no se puede ejecutar en la base de datos embebida.").arg(que), 40517);
}

// Words that end a select list.
bool FinDeLista(const Nodo& n) {
  return n.Es(TipoToken::PuntoYComa) ||
         PalabraEn(n, {"FROM"_L1, "INTO"_L1, "WHERE"_L1, "GROUP"_L1, "ORDER"_L1, "HAVING"_L1, "UNION"_L1, "EXCEPT"_L1,
                       "INTERSECT"_L1, "FOR"_L1, "OPTION"_L1, "LIMIT"_L1, "OFFSET"_L1, "WINDOW"_L1});
}

// Words that may not be an alias after a table name.
bool NoEsAlias(const Nodo& n) {
  return PalabraEn(
      n, {"ON"_L1,     "JOIN"_L1,  "INNER"_L1, "LEFT"_L1,    "RIGHT"_L1, "FULL"_L1,   "CROSS"_L1,     "OUTER"_L1,
          "WHERE"_L1,  "GROUP"_L1, "ORDER"_L1, "HAVING"_L1,  "UNION"_L1, "EXCEPT"_L1, "INTERSECT"_L1, "SET"_L1,
          "OPTION"_L1, "WITH"_L1,  "USING"_L1, "NATURAL"_L1, "LIMIT"_L1, "OFFSET"_L1, "FOR"_L1,       "WINDOW"_L1});
}

// One table of a FROM clause: its name (last part) and alias.
struct Fuente {
  QString tabla;
  QString alias;
  size_t desde = 0, hasta = 0;  // its nodes, JOIN words and ON condition excluded
};

// The tables named at the top level of the FROM clause [desde, hasta).
std::vector<Fuente> Fuentes(const Secuencia& s, size_t desde, size_t hasta) {
  std::vector<Fuente> r;
  bool esperaTabla = true;
  for (size_t i = desde; i < hasta; ++i) {
    const Nodo& n = s[i];
    if (Es(n, "JOIN") || n.Es(TipoToken::Coma)) {
      esperaTabla = true;
      continue;
    }
    if (!esperaTabla) continue;
    esperaTabla = false;
    Fuente f;
    f.desde = i;
    if (n.EsNombre()) {
      i = LeerNombre(s, i, f.tabla);
    } else {
      ++i;  // a derived table or a function
    }
    if (i < hasta && Es(s[i], "AS")) ++i;
    if (i < hasta && s[i].EsNombre() && !NoEsAlias(s[i])) {
      f.alias = s[i].tok.texto;
      ++i;
    }
    f.hasta = i;
    r.push_back(f);
    --i;
  }
  return r;
}

template <size_t N>
size_t Buscar(const Secuencia& s, const char (&palabra)[N], size_t desde, size_t hasta) {
  for (size_t i = desde; i < hasta && i < s.size(); ++i)
    if (Es(s[i], palabra)) return i;
  return s.size();
}

bool Igual(const QString& a, const QString& b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// ---- columns without a name ---------------------------------------------------------

namespace {

// The items of the select list of the SELECT at s[i], as [desde, hasta) pairs.
std::vector<std::pair<size_t, size_t>> ItemsDeSeleccion(const Secuencia& s, size_t i) {
  std::vector<std::pair<size_t, size_t>> r;
  size_t k = i + 1;
  if (k < s.size() && PalabraEn(s[k], {"ALL"_L1, "DISTINCT"_L1})) ++k;
  if (k < s.size() && Es(s[k], "TOP")) {
    k += 2;
    if (k < s.size() && Es(s[k], "PERCENT")) ++k;
    if (k + 1 < s.size() && Es(s[k], "WITH") && Es(s[k + 1], "TIES")) k += 2;
  }
  size_t inicio = k;
  while (inicio < s.size()) {
    size_t fin = inicio;
    while (fin < s.size() && !s[fin].Es(TipoToken::Coma) && !FinDeLista(s[fin])) ++fin;
    if (fin > inicio) r.emplace_back(inicio, fin);
    if (fin >= s.size() || !s[fin].Es(TipoToken::Coma)) break;
    inicio = fin + 1;
  }
  return r;
}

// Whether an item of a select list gives its column a name: an alias, a
// column (plain or dotted), or a star.
bool TieneNombre(const Secuencia& s, size_t desde, size_t hasta) {
  const size_t n = hasta - desde;
  if (n == 0) return true;
  const Nodo& ultimo = s[hasta - 1];
  if (ultimo.EsOperador(QLatin1StringView("*"))) return n == 1 || s[hasta - 2].EsOperador(QLatin1StringView("."));
  if (n >= 2 && Es(s[hasta - 2], "AS")) return true;
  // alias = expression, when the rule that rewrites it has not run yet
  if (n >= 3 && (s[desde].EsNombre() || s[desde].Es(TipoToken::Cadena)) && s[desde + 1].EsOperador(QLatin1StringView("=")))
    return true;
  if (!ultimo.EsNombre() || PalabraEn(ultimo, {"NULL"_L1, "END"_L1})) return false;
  if (n == 1) return true;
  const Nodo& previo = s[hasta - 2];
  if (previo.EsOperador(QLatin1StringView("."))) {
    // a dotted column: names and dots only
    for (size_t k = desde; k < hasta; ++k)
      if (!s[k].EsNombre() && !s[k].EsOperador(QLatin1StringView("."))) return false;
    return true;
  }
  // expression alias, without AS
  return !Es(previo, "COLLATE") && !previo.Es(TipoToken::Operador);
}

}  // namespace

std::vector<int> ColumnasSinNombre(const Secuencia& s) {
  std::vector<int> r;
  if (s.empty() || !Es(s[0], "SELECT")) return r;
  const auto items = ItemsDeSeleccion(s, 0);
  // A star stands for columns not counted here: the items before the first
  // star count from the first column, those after the last from the last.
  size_t primeraEstrella = items.size(), ultimaEstrella = items.size();
  for (size_t k = 0; k < items.size(); ++k) {
    if (!s[items[k].second - 1].EsOperador(QLatin1StringView("*"))) continue;
    if (primeraEstrella == items.size()) primeraEstrella = k;
    ultimaEstrella = k;
  }
  for (size_t k = 0; k < items.size(); ++k) {
    if (TieneNombre(s, items[k].first, items[k].second)) continue;
    if (k < primeraEstrella) r.push_back(static_cast<int>(k));
    else if (k > ultimaEstrella) r.push_back(-static_cast<int>(items.size() - k));
  }
  return r;
}

void DerivadasConNombres(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    bool enFrom = false;
    for (size_t i = 0; i < s.size(); ++i) {
      if (PalabraEn(s[i], {"FROM"_L1, "JOIN"_L1, "APPLY"_L1})) enFrom = true;
      else if (PalabraEn(s[i], {"WHERE"_L1, "GROUP"_L1, "ORDER"_L1, "HAVING"_L1, "UNION"_L1, "EXCEPT"_L1,
                                "INTERSECT"_L1, "SELECT"_L1, "SET"_L1, "VALUES"_L1, "LIMIT"_L1}))
        enFrom = false;
      if (!enFrom || !s[i].EsGrupo() || i == 0 || s[i].hijos.empty() || !Es(s[i].hijos[0], "SELECT")) continue;
      if (!PalabraEn(s[i - 1], {"FROM"_L1, "JOIN"_L1, "APPLY"_L1}) && !s[i - 1].Es(TipoToken::Coma)) continue;
      // (query) [AS] alias [(columns)]: a list of columns names them all.
      size_t a = i + 1;
      if (a < s.size() && Es(s[a], "AS")) ++a;
      QString alias = a < s.size() && s[a].EsNombre() ? s[a].tok.texto : QString();
      if (!alias.isEmpty() && a + 1 < s.size() && s[a + 1].EsGrupo()) continue;
      const Secuencia& q = s[i].hijos;
      const auto items = ItemsDeSeleccion(q, 0);
      for (size_t c = 0; c < items.size(); ++c)
        if (!TieneNombre(q, items[c].first, items[c].second))
          throw FalloTraduccion(QStringLiteral("No se especificó ningún nombre de columna para la columna %1 de '%2'.")
                                    .arg(c + 1)
                                    .arg(alias),
                                8155);
    }
  });
}

void DerivadasConColumnas(Secuencia& raiz) {
  int cuenta = 0;
  Recorrer(raiz, [&cuenta](Secuencia& s) {
    bool enFrom = false;
    for (size_t i = 0; i < s.size(); ++i) {
      if (PalabraEn(s[i], {"FROM"_L1, "JOIN"_L1, "APPLY"_L1})) enFrom = true;
      else if (PalabraEn(s[i], {"WHERE"_L1, "GROUP"_L1, "ORDER"_L1, "HAVING"_L1, "UNION"_L1, "EXCEPT"_L1,
                                "INTERSECT"_L1, "SELECT"_L1, "SET"_L1, "VALUES"_L1, "LIMIT"_L1}))
        enFrom = false;
      if (!enFrom || !s[i].EsGrupo() || i == 0 || s[i].hijos.empty() || !Es(s[i].hijos[0], "SELECT")) continue;
      if (!PalabraEn(s[i - 1], {"FROM"_L1, "JOIN"_L1, "APPLY"_L1}) && !s[i - 1].Es(TipoToken::Coma)) continue;
      size_t a = i + 1;
      if (a < s.size() && Es(s[a], "AS")) ++a;
      if (a + 1 >= s.size() || !s[a].EsNombre() || !s[a + 1].EsGrupo()) continue;
      const Secuencia& columnas = s[a + 1].hijos;
      bool soloNombres = !columnas.empty();
      for (size_t c = 0; c < columnas.size() && soloNombres; ++c)
        soloNombres = c % 2 == 0 ? columnas[c].EsNombre() : columnas[c].Es(TipoToken::Coma);
      if (!soloNombres || columnas.size() % 2 == 0) continue;
      // A name of our own: the alias may be a table the query reads.
      const Nodo nombre = Palabra(QStringLiteral("TSQL_DERIVADA%1").arg(++cuenta));
      Nodo lista = s[a + 1];
      lista.tok.espacio = false;
      Nodo consulta = s[i];
      consulta.tok.espacio = true;
      Secuencia cuerpo{Palabra(QStringLiteral("WITH"), false), nombre, lista, Palabra(QStringLiteral("AS")),
                       consulta, Palabra(QStringLiteral("SELECT")), Operador(QStringLiteral("*")),
                       Palabra(QStringLiteral("FROM")), nombre};
      s[i].hijos = std::move(cuerpo);
      s.erase(s.begin() + static_cast<long>(a) + 1);
    }
  });
}

// ---- alias = expression ----------------------------------------------------------

void AliasConIgual(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    for (size_t i = 0; i < s.size(); ++i) {
      if (!Es(s[i], "SELECT")) continue;
      // The rewrite keeps each item's length, so the items stay where they are.
      for (const auto& [inicio, fin] : ItemsDeSeleccion(s, i)) {
        // [alias] = expression | 'alias' = expression
        if (fin - inicio < 3 || !(s[inicio].EsNombre() || s[inicio].Es(TipoToken::Cadena)) ||
            !s[inicio + 1].EsOperador(QLatin1StringView("=")))
          continue;
        Nodo alias = s[inicio];
        if (alias.Es(TipoToken::Cadena)) {
          alias.tok.texto = ContenidoCadena(alias.tok);
          alias.tok.tipo = TipoToken::Citado;
        }
        alias.tok.espacio = true;
        Secuencia expr(s.begin() + static_cast<long>(inicio) + 2, s.begin() + static_cast<long>(fin));
        expr.front().tok.espacio = s[inicio].tok.espacio;
        expr.push_back(Palabra(QStringLiteral("AS")));
        expr.push_back(alias);
        std::copy(expr.begin(), expr.end(), s.begin() + static_cast<long>(inicio));
      }
    }
  });
}

// ---- OFFSET / FETCH ------------------------------------------------------------------

void OffsetFetch(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    for (size_t i = 0; i + 2 < s.size(); ++i) {
      if (!Es(s[i], "OFFSET") || !PalabraEn(s[i + 2], {"ROW"_L1, "ROWS"_L1})) continue;
      Nodo salto = s[i + 1];
      size_t fin = i + 3;
      Nodo cuantos = Hoja(TipoToken::Numero, QStringLiteral("-1"));
      if (fin + 4 < s.size() + 0 && Es(s[fin], "FETCH") && PalabraEn(s[fin + 1], {"NEXT"_L1, "FIRST"_L1}) &&
          PalabraEn(s[fin + 3], {"ROW"_L1, "ROWS"_L1}) && fin + 4 < s.size() && Es(s[fin + 4], "ONLY")) {
        cuantos = s[fin + 2];
        fin += 5;
      }
      salto.tok.espacio = cuantos.tok.espacio = true;
      Secuencia r{Palabra(QStringLiteral("LIMIT")), cuantos, Palabra(QStringLiteral("OFFSET")), salto};
      s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(fin));
      s.insert(s.begin() + static_cast<long>(i), r.begin(), r.end());
      i += r.size() - 1;
    }
  });
}

void QuitarSugerenciasDeUnion(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    for (size_t i = 1; i + 1 < s.size(); ++i)
      if (PalabraEn(s[i], {"HASH"_L1, "MERGE"_L1, "LOOP"_L1, "REMOTE"_L1}) && Es(s[i + 1], "JOIN") &&
          PalabraEn(s[i - 1], {"INNER"_L1, "LEFT"_L1, "RIGHT"_L1, "FULL"_L1, "OUTER"_L1, "CROSS"_L1})) {
        s.erase(s.begin() + static_cast<long>(i));
        --i;
      }
  });
}

// ---- 'yyyymmdd' ------------------------------------------------------------------------

namespace {

// The stored form of a 'yyyymmdd' literal, or nothing.
QString FechaCompacta(const Nodo& n) {
  if (!n.Es(TipoToken::Cadena)) return {};
  const QString t = ContenidoCadena(n.tok);
  if (t.size() != 8) return {};
  for (QChar c : t)
    if (!c.isDigit()) return {};
  const int a = t.left(4).toInt(), m = t.mid(4, 2).toInt(), d = t.mid(6, 2).toInt();
  if (a < 1753 || m < 1 || m > 12 || d < 1 || d > 31) return {};
  return QStringLiteral("%1-%2-%3 00:00:00").arg(t.left(4), t.mid(4, 2), t.mid(6, 2));
}

// The column before position i (a name or a dotted name), as its nodes.
Secuencia ColumnaAntes(const Secuencia& s, size_t i) {
  if (i == 0 || !s[i - 1].EsNombre()) return {};
  size_t k = i - 1;
  while (k >= 2 && s[k - 1].EsOperador(QLatin1StringView(".")) && s[k - 2].EsNombre()) k -= 2;
  if (k > 0 && s[k - 1].EsOperador(QLatin1StringView("."))) return {};
  return Secuencia(s.begin() + static_cast<long>(k), s.begin() + static_cast<long>(i));
}

}  // namespace

void FechasCompactas(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    for (size_t i = 1; i < s.size(); ++i) {
      const QString iso = FechaCompacta(s[i]);
      if (iso.isEmpty()) continue;
      const Nodo op = s[i - 1];
      const bool entre = Es(op, "BETWEEN") || (Es(op, "AND") && i >= 3 && Es(s[i - 3], "BETWEEN"));
      const bool orden = op.Es(TipoToken::Operador) && EnLista(op.tok.texto, {"<"_L1, ">"_L1, "<="_L1, ">="_L1});
      const bool igual = op.EsOperador(QLatin1StringView("="));
      if (!entre && !orden && !igual) continue;
      const size_t antes = Es(op, "AND") ? i - 3 : i - 1;
      Secuencia columna = ColumnaAntes(s, antes);
      if (columna.empty()) continue;
      if (igual) {
        if (i + 1 < s.size() && s[i + 1].Es(TipoToken::Operador)) continue;
        // UPDATE ... SET x = 'yyyymmdd': an assignment, which the column's
        // own type converts.
        const size_t k = antes - columna.size();
        bool asignacion = false;
        if (k > 0 && (Es(s[k - 1], "SET") || s[k - 1].Es(TipoToken::Coma)))
          for (size_t m = k; m-- > 0;) {
            if (Es(s[m], "WHERE") || Es(s[m], "FROM") || Es(s[m], "SELECT")) break;
            if (Es(s[m], "SET")) {
              asignacion = true;
              break;
            }
          }
        if (asignacion) continue;
        // x IN ('yyyymmdd', 'yyyy-mm-dd 00:00:00')
        Secuencia lista{s[i], Coma(), Literal(iso)};
        lista.front().tok.espacio = false;
        s[i - 1] = Palabra(QStringLiteral("IN"));
        s[i] = Grupo(std::move(lista), true);
        continue;
      }
      // TSQL_FECHA_SEGUN(x, 'yyyymmdd'): the literal as the value of x keeps it.
      columna.front().tok.espacio = false;
      auto segun = [&](size_t k) {
        Nodo literal = s[k];
        literal.tok.espacio = true;
        const Secuencia llamada =
            Llamada(QStringLiteral("TSQL_FECHA_SEGUN"), {columna, Secuencia{literal}}, s[k].tok.espacio);
        s.erase(s.begin() + static_cast<long>(k));
        s.insert(s.begin() + static_cast<long>(k), llamada.begin(), llamada.end());
        return k + llamada.size() - 1;
      };
      i = segun(i);
      // BETWEEN 'yyyymmdd' AND 'yyyymmdd': the second one too.
      if (Es(op, "BETWEEN") && i + 2 < s.size() && Es(s[i + 1], "AND") && !FechaCompacta(s[i + 2]).isEmpty())
        i = segun(i + 2);
    }
  });
}

// ---- collation of comparisons -------------------------------------------------------

namespace {

// A side of a comparison that carries no column's collation.
bool SinColacion(const Secuencia& s, size_t i) {
  const Nodo& n = s[i];
  if (n.Es(TipoToken::Cadena) || n.EsCaso()) return true;
  return n.EsGrupo() && i > 0 && s[i - 1].Es(TipoToken::Palabra) &&
         !PalabraEn(s[i - 1], {"IN"_L1, "EXISTS"_L1, "AND"_L1, "OR"_L1, "NOT"_L1, "WHERE"_L1, "ON"_L1, "WHEN"_L1,
                               "THEN"_L1, "ELSE"_L1, "HAVING"_L1});
}

// A function that gives a number, as the rules before have named it.
bool DaNumero(const Nodo& n) {
  return PalabraEn(n, {"TSQL_DATEPART"_L1, "TSQL_DATEDIFF"_L1, "LENGTH"_L1, "TSQL_CHARINDEX"_L1, "COUNT"_L1, "SUM"_L1,
                       "TSQL_PROMEDIO"_L1, "TSQL_ENTERO"_L1, "TSQL_DECIMAL"_L1, "ABS"_L1, "TSQL_ROUND"_L1, "UNICODE"_L1,
                       "TSQL_ISNUMERIC"_L1, "TSQL_POWER"_L1, "TSQL_DATALENGTH"_L1, "CEIL"_L1, "FLOOR"_L1, "SIGN"_L1});
}

bool EsNumeroEscrito(const Nodo& n) {
  const QString t = ContenidoCadena(n.tok).trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  t.toDouble(&ok);
  return ok && !t.contains(u'e', Qt::CaseInsensitive) && !t.startsWith(u'.') && !t.endsWith(u'.');
}

bool EsComparacion(const Nodo& n) {
  if (!n.Es(TipoToken::Operador)) return false;
  return EnLista(n.tok.texto, {"="_L1, "<"_L1, ">"_L1, "<="_L1, ">="_L1, "<>"_L1, "!="_L1});
}

}  // namespace

void ColacionDeComparaciones(Secuencia& raiz, const ContextoTraduccion& contexto) {
  Recorrer(raiz, [&contexto](Secuencia& s) {
    for (size_t i = 1; i + 1 < s.size(); ++i) {
      if (Es(s[i], "COLLATE") && s[i + 1].EsNombre()) {
        // A server collation named in a query: ours, or binary for the
        // case-sensitive ones.
        const QString m = s[i + 1].tok.texto.toUpper();
        QString c = QString::fromLatin1(kColacion);
        if (m.contains(QLatin1StringView("_BIN")) || m.contains(QLatin1StringView("_CS_")))
          c = QStringLiteral("BINARY");
        if (m == u"NOCASE" || m == u"BINARY" || m == u"RTRIM" || m == QLatin1StringView(kColacion)) c = m;
        s[i + 1] = Palabra(c);
        continue;
      }
      if (!EsComparacion(s[i])) continue;
      // A number written as text beside a function that gives a number:
      // the server converts the text (YEAR(f) = '2024'); SQLite would
      // compare a number with a text and find them different.
      const bool numIzq = i >= 2 && s[i - 1].EsGrupo() && DaNumero(s[i - 2]);
      const bool numDer = i + 2 < s.size() && s[i + 2].EsGrupo() && DaNumero(s[i + 1]);
      if (numIzq && s[i + 1].Es(TipoToken::Cadena) && EsNumeroEscrito(s[i + 1])) {
        s[i + 1] = Hoja(TipoToken::Numero, ContenidoCadena(s[i + 1].tok).trimmed(), s[i + 1].tok.espacio);
        continue;
      }
      if (numDer && s[i - 1].Es(TipoToken::Cadena) && EsNumeroEscrito(s[i - 1])) {
        s[i - 1] = Hoja(TipoToken::Numero, ContenidoCadena(s[i - 1].tok).trimmed(), s[i - 1].tok.espacio);
        continue;
      }
      const bool derLiteral = s[i + 1].Es(TipoToken::Cadena);
      const bool izqLiteral = s[i - 1].Es(TipoToken::Cadena);
      const bool derSinColacion = derLiteral || s[i + 1].EsCaso() ||
                                  (i + 2 < s.size() && s[i + 1].Es(TipoToken::Palabra) && s[i + 2].EsGrupo());
      size_t literal;
      if (derLiteral && SinColacion(s, i - 1) && !(i >= 2 && s[i - 2].EsOperador(QLatin1StringView("."))))
        literal = i + 1;
      else if (izqLiteral && derSinColacion)
        literal = i - 1;
      else
        continue;
      // The literal must stand alone on its side.
      if (literal == i + 1 && literal + 1 < s.size() &&
          (s[literal + 1].Es(TipoToken::Operador) || Es(s[literal + 1], "COLLATE")))
        continue;
      if (literal == i - 1 && i >= 2 && s[i - 2].Es(TipoToken::Operador)) continue;
      // The other side's columns may have a collation of their own.
      Secuencia otro;
      if (literal == i + 1 && i >= 2 && s[i - 1].EsGrupo()) otro = Secuencia{s[i - 2], s[i - 1]};
      else if (literal == i - 1 && i + 2 < s.size() && s[i + 2].EsGrupo()) otro = Secuencia{s[i + 1], s[i + 2]};
      s.insert(s.begin() + static_cast<long>(literal) + 1,
               {Palabra(QStringLiteral("COLLATE")), Palabra(ColacionDeExpresion(otro, contexto))});
      i = literal + 2;
    }
  });
}

// ---- UPDATE / DELETE with FROM -------------------------------------------------------

void UpdateConFrom(Secuencia& s) {
  if (s.size() < 4 || !Es(s[0], "UPDATE")) return;
  const size_t set = Buscar(s, "SET", 1, s.size());
  if (set >= s.size()) return;
  QString destino;
  for (size_t i = 1; i < set; ++i)
    if (s[i].EsNombre()) destino = s[i].tok.texto;
  if (destino.isEmpty()) return;
  const size_t from = Buscar(s, "FROM", set, s.size());
  const size_t where = Buscar(s, "WHERE", set, s.size());
  // SET [x.]col = ...: SQLite names the column alone.
  {
    const size_t finSet = std::min(from, where);
    bool inicio = true;
    for (size_t i = set + 1; i < finSet; ++i) {
      if (s[i].Es(TipoToken::Coma)) {
        inicio = true;
        continue;
      }
      if (inicio && s[i].EsNombre()) {
        size_t j = i;
        while (j + 2 < finSet && s[j + 1].EsOperador(QLatin1StringView(".")) && s[j + 2].EsNombre()) j += 2;
        if (j > i) {
          const bool espacio = s[i].tok.espacio;
          s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(j));
          s[i].tok.espacio = espacio;
          return UpdateConFrom(s);  // positions moved
        }
      }
      inicio = false;
    }
  }
  if (from >= s.size()) return;
  const size_t finFrom = where < s.size() ? where : s.size();
  const std::vector<Fuente> fuentes = Fuentes(s, from + 1, finFrom);
  const Fuente* propia = nullptr;
  for (const Fuente& f : fuentes)
    if (Igual(f.alias, destino) || (f.alias.isEmpty() && Igual(f.tabla, destino))) propia = &f;
  if (!propia)
    for (const Fuente& f : fuentes)
      if (Igual(f.tabla, destino)) propia = &f;
  if (!propia) return;  // SQLite's own UPDATE ... FROM reads it so
  if (propia->tabla.isEmpty()) Rechazar(QStringLiteral("UPDATE sobre una tabla derivada"));
  // UPDATE T AS destino SET c = (SELECT e FROM (the FROM as written) WHERE
  // ref.rowid = destino.rowid AND (condition)), ... WHERE rowid IN (SELECT
  // ref.rowid FROM ... WHERE condition): the joins, outer ones too, keep
  // their meaning. (SQLite's own UPDATE ... FROM cannot name ref's rowid.)
  const QString ref = propia->alias.isEmpty() ? propia->tabla : propia->alias;
  const Secuencia origen(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(finFrom));
  Secuencia condicion;
  if (where < s.size()) {
    Secuencia resto(s.begin() + static_cast<long>(where) + 1, s.end());
    if (!resto.empty()) resto.front().tok.espacio = false;
    condicion.push_back(Palabra(QStringLiteral("AND")));
    condicion.push_back(Grupo(std::move(resto), true));
  }
  auto consulta = [&](Secuencia expr, const QString& fila) {
    Secuencia q{Palabra(QStringLiteral("SELECT"), false)};
    if (!expr.empty()) expr.front().tok.espacio = true;
    q.insert(q.end(), expr.begin(), expr.end());
    q.insert(q.end(), origen.begin(), origen.end());
    Secuencia w = DesdeTexto(QStringLiteral("WHERE %1").arg(fila));
    q.insert(q.end(), w.begin(), w.end());
    q.insert(q.end(), condicion.begin(), condicion.end());
    return Grupo(std::move(q), true);
  };
  Secuencia r{Palabra(QStringLiteral("UPDATE"), false), Hoja(TipoToken::Citado, propia->tabla),
              Palabra(QStringLiteral("AS")), Palabra(QStringLiteral("tamblor_destino")),
              Palabra(QStringLiteral("SET"))};
  const QString misma = QStringLiteral("\"%1\".rowid = tamblor_destino.rowid").arg(ref);
  bool primera = true;
  for (Secuencia& asignacion :
       Argumentos(Secuencia(s.begin() + static_cast<long>(set) + 1, s.begin() + static_cast<long>(from)))) {
    if (asignacion.size() < 3 || !asignacion[1].EsOperador(QLatin1StringView("=")))
      Rechazar(QStringLiteral("UPDATE ... SET con esa asignación"));
    if (!primera) r.push_back(Coma());
    primera = false;
    Nodo columna = asignacion[0];
    columna.tok.espacio = true;
    r.push_back(columna);
    r.push_back(Operador(QStringLiteral("=")));
    r.push_back(consulta(Secuencia(asignacion.begin() + 2, asignacion.end()), misma));
  }
  Secuencia filas = DesdeTexto(QStringLiteral("\"%1\".rowid").arg(ref));
  Secuencia q{Palabra(QStringLiteral("SELECT"), false)};
  q.insert(q.end(), filas.begin(), filas.end());
  q.insert(q.end(), origen.begin(), origen.end());
  if (where < s.size()) q.insert(q.end(), s.begin() + static_cast<long>(where), s.end());
  r.push_back(Palabra(QStringLiteral("WHERE")));
  r.push_back(Palabra(QStringLiteral("rowid")));
  r.push_back(Palabra(QStringLiteral("IN")));
  r.push_back(Grupo(std::move(q), true));
  s = std::move(r);
}

void DeleteConFrom(Secuencia& s) {
  if (s.size() < 4 || !Es(s[0], "DELETE")) return;
  size_t i = 1;
  if (Es(s[i], "FROM")) ++i;
  QString destino;
  const size_t j = LeerNombre(s, i, destino);
  if (destino.isEmpty() || j >= s.size() || !Es(s[j], "FROM")) return;
  const size_t from = j;
  const size_t where = Buscar(s, "WHERE", from, s.size());
  const std::vector<Fuente> fuentes = Fuentes(s, from + 1, where);
  if (fuentes.size() == 1 && fuentes[0].alias.isEmpty() && Igual(fuentes[0].tabla, destino)) {
    // DELETE T FROM T is DeleteSinFrom's; DELETE FROM T FROM T names T twice.
    if (Es(s[1], "FROM")) s.erase(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(fuentes[0].hasta));
    return;
  }
  const Fuente* propia = nullptr;
  for (const Fuente& f : fuentes)
    if (Igual(f.alias, destino) || (f.alias.isEmpty() && Igual(f.tabla, destino))) propia = &f;
  if (!propia)
    for (const Fuente& f : fuentes)
      if (Igual(f.tabla, destino)) propia = &f;
  if (!propia || propia->tabla.isEmpty())
    throw FalloTraduccion(QStringLiteral("El objeto '%1' de DELETE no está en su cláusula FROM.").arg(destino), 4104);
  const QString ref = propia->alias.isEmpty() ? propia->tabla : propia->alias;
  // DELETE FROM T WHERE rowid IN (SELECT ref.rowid FROM ... WHERE ...)
  Secuencia sub = DesdeTexto(QStringLiteral("SELECT \"%1\".rowid").arg(ref));
  sub.front().tok.espacio = false;
  sub.insert(sub.end(), s.begin() + static_cast<long>(from), s.end());
  Secuencia r{Palabra(QStringLiteral("DELETE"), false),
              Palabra(QStringLiteral("FROM")),
              Hoja(TipoToken::Citado, propia->tabla),
              Palabra(QStringLiteral("WHERE")),
              Palabra(QStringLiteral("rowid")),
              Palabra(QStringLiteral("IN")),
              Grupo(std::move(sub), true)};
  s = std::move(r);
}

// ---- AVG ------------------------------------------------------------------------------

namespace {

void PromediosEn(Secuencia& s, const QStringList& tablasPadre) {
  QStringList tablas = tablasPadre;
  const size_t from = Buscar(s, "FROM", 0, s.size());
  if (from < s.size()) {
    size_t fin = from + 1;
    while (fin < s.size() &&
           !PalabraEn(s[fin], {"WHERE"_L1, "GROUP"_L1, "ORDER"_L1, "HAVING"_L1, "UNION"_L1, "EXCEPT"_L1, "INTERSECT"_L1,
                               "LIMIT"_L1, "OPTION"_L1, "FOR"_L1, "WINDOW"_L1}))
      ++fin;
    tablas.clear();
    for (const Fuente& f : Fuentes(s, from + 1, fin))
      if (!f.tabla.isEmpty()) tablas << f.tabla;
  }
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    const bool promedio = Es(s[i], "AVG");
    if ((!promedio && !Es(s[i], "DATALENGTH")) || !s[i + 1].EsGrupo()) continue;
    if (i > 0 && s[i - 1].EsOperador(QLatin1StringView("."))) continue;
    Secuencia& arg = s[i + 1].hijos;
    if (promedio && arg.size() > 1 && Es(arg[0], "DISTINCT")) {
      // SQLite takes DISTINCT only in one-argument aggregates: the sum and
      // the count of the distinct values, divided as the column's type says.
      bool simple = true;
      for (size_t k = 1; k < arg.size(); ++k)
        if (!arg[k].EsNombre() && !arg[k].EsOperador(QLatin1StringView("."))) simple = false;
      const QString columna = simple && arg.back().EsNombre() ? arg.back().tok.texto : QString();
      const Secuencia distintos = arg;
      Secuencia nuevos{Palabra(QStringLiteral("SUM"), false), Grupo(distintos), Coma(),
                       Palabra(QStringLiteral("COUNT")), Grupo(distintos), Coma(),
                       Literal(columna.isEmpty() ? QString() : tablas.join(u','), true), Coma(), Literal(columna, true)};
      s[i].tok.texto = QStringLiteral("TSQL_PROMEDIO_DISTINTO");
      arg = std::move(nuevos);
      continue;
    }
    if (promedio && arg.size() > 1 && Es(arg[0], "ALL")) arg.erase(arg.begin());  // ALL is the default
    if (arg.empty() || Es(arg[0], "DISTINCT") || Es(arg[0], "ALL")) continue;
    QString columna;
    bool simple = true;
    for (const Nodo& n : arg)
      if (!n.EsNombre() && !n.EsOperador(QLatin1StringView("."))) simple = false;
    if (simple && arg.back().EsNombre()) columna = arg.back().tok.texto;
    if (!promedio && arg.size() == 1 && arg[0].Es(TipoToken::Cadena)) {
      // A literal: N'...' is Unicode, '...' is not.
      const bool unicode = arg[0].tok.fin - arg[0].tok.inicio > arg[0].tok.texto.size();
      columna = unicode ? QStringLiteral("#NVARCHAR") : QStringLiteral("#VARCHAR");
    }
    s[i].tok.texto = promedio ? QStringLiteral("TSQL_PROMEDIO") : QStringLiteral("TSQL_DATALENGTH");
    arg.push_back(Coma());
    arg.push_back(Literal(columna.isEmpty() || columna.startsWith(u'#') ? QString() : tablas.join(u','), true));
    arg.push_back(Coma());
    arg.push_back(Literal(columna, true));
  }
  for (Nodo& n : s)
    if (!n.EsHoja()) PromediosEn(n.hijos, tablas);
}

}  // namespace

bool HayPromedio(const Secuencia& s) {
  for (const Nodo& n : s) {
    if (!n.EsHoja()) {
      if (HayPromedio(n.hijos)) return true;
    } else if (Es(n, "AVG") || Es(n, "DATALENGTH")) {
      return true;
    }
  }
  return false;
}

void Promedios(Secuencia& s) {
  if (HayPromedio(s)) PromediosEn(s, {});
}

// ---- refusals -----------------------------------------------------------------------------

void RechazarConstrucciones(const Secuencia& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const Nodo& n = s[i];
    if (!n.EsHoja()) {
      RechazarConstrucciones(n.hijos);
      continue;
    }
    if (n.tok.tipo != TipoToken::Palabra) continue;
    const bool siguienteGrupo = i + 1 < s.size() && s[i + 1].EsGrupo();
    if (Es(n, "APPLY") && i > 0 && PalabraEn(s[i - 1], {"CROSS"_L1, "OUTER"_L1}))
      Rechazar(s[i - 1].tok.texto.toUpper() + QStringLiteral(" APPLY"));
    if (PalabraEn(n, {"PIVOT"_L1, "UNPIVOT"_L1}) && siguienteGrupo) Rechazar(n.tok.texto.toUpper());
    if (Es(n, "FOR") && i + 1 < s.size() && PalabraEn(s[i + 1], {"XML"_L1, "JSON"_L1, "BROWSE"_L1}))
      Rechazar(QStringLiteral("FOR ") + s[i + 1].tok.texto.toUpper());
    if (Es(n, "OUTPUT") && i + 1 < s.size() && s[i + 1].EsNombre()) Rechazar(QStringLiteral("OUTPUT"));
    if (PalabraEn(n, {"ROLLUP"_L1, "CUBE"_L1}) && (siguienteGrupo || (i > 0 && Es(s[i - 1], "WITH"))))
      Rechazar(QStringLiteral("GROUP BY ... ") + n.tok.texto.toUpper());
    if (Es(n, "GROUPING") && i + 1 < s.size() && Es(s[i + 1], "SETS")) Rechazar(QStringLiteral("GROUPING SETS"));
    if (PalabraEn(n, {"CONTAINS"_L1, "FREETEXT"_L1, "CONTAINSTABLE"_L1, "FREETEXTTABLE"_L1}) && siguienteGrupo)
      Rechazar(n.tok.texto.toUpper() + QStringLiteral(" (búsqueda de texto completo)"));
    if (PalabraEn(n, {"OPENQUERY"_L1, "OPENROWSET"_L1, "OPENDATASOURCE"_L1, "OPENXML"_L1, "OPENJSON"_L1}) &&
        siguienteGrupo)
      Rechazar(n.tok.texto.toUpper());
    if (Es(n, "TABLESAMPLE")) Rechazar(QStringLiteral("TABLESAMPLE"));
    if (Es(n, "NEXT") && i + 2 < s.size() && Es(s[i + 1], "VALUE") && Es(s[i + 2], "FOR"))
      Rechazar(QStringLiteral("NEXT VALUE FOR"));
    if (Es(n, "WITHIN") && i + 1 < s.size() && Es(s[i + 1], "GROUP")) Rechazar(QStringLiteral("WITHIN GROUP"));
  }
}

}  // namespace tamblor::traductor
