// Query forms of real scripts and reports: select-list aliases, OFFSET /
// FETCH, join hints, comparisons under the database collation, UPDATE and
// DELETE with joins, AVG, and the constructs refused by name.
#include "tsql/TraductorFormas.h"

#include <algorithm>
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
  Rehusar(QStringLiteral("La construcción %1").arg(que));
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

namespace {

// The items of the select list for which `cumple(desde, hasta)` holds, as
// column positions (see ColumnasSinNombre).
template <typename Predicado>
std::vector<int> ColumnasQue(const Secuencia& s, Predicado cumple) {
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
    if (!cumple(items[k].first, items[k].second)) continue;
    if (k < primeraEstrella) r.push_back(static_cast<int>(k));
    else if (k > ultimaEstrella) r.push_back(-static_cast<int>(items.size() - k));
  }
  return r;
}

}  // namespace

std::vector<int> ColumnasSinNombre(const Secuencia& s) {
  return ColumnasQue(s, [&](size_t desde, size_t hasta) { return !TieneNombre(s, desde, hasta); });
}

std::vector<int> ColumnasDeFecha(const Secuencia& s) {
  return ColumnasQue(s, [&](size_t desde, size_t hasta) {
    // The value without its alias: "x AS a", "x a" or "a = x".
    if (hasta - desde >= 3 && (s[desde].EsNombre() || s[desde].Es(TipoToken::Cadena)) &&
        s[desde + 1].EsOperador(QLatin1StringView("=")))
      desde += 2;
    else if (hasta - desde >= 2 && s[hasta - 1].EsNombre() && !s[hasta - 2].Es(TipoToken::Operador))
      hasta -= Es(s[hasta - 2], "AS") ? 2 : 1;
    if (hasta - desde == 1) return Es(s[desde], "CURRENT_TIMESTAMP");
    if (hasta - desde != 2 || !s[desde + 1].EsGrupo()) return false;
    const Secuencia& a = s[desde + 1].hijos;
    if (Es(s[desde], "GETDATE")) return a.empty();
    // A conversion to a date type: a date, as a column of that type is.
    const Nodo* tipo = nullptr;
    if (PalabraEn(s[desde], {"CONVERT"_L1, "TRY_CONVERT"_L1}) && !a.empty()) tipo = &a[0];
    if (PalabraEn(s[desde], {"CAST"_L1, "TRY_CAST"_L1}))
      for (size_t k = 0; k + 1 < a.size(); ++k)
        if (Es(a[k], "AS")) tipo = &a[k + 1];
    return tipo && tipo->EsNombre() &&
           EnLista(tipo->tok.texto, {"DATETIME"_L1, "SMALLDATETIME"_L1, "DATE"_L1, "DATETIME2"_L1});
  });
}

namespace {

// Whether s[i] is a derived table: a (SELECT ...) right after FROM, JOIN,
// APPLY or a comma of a FROM list. `enFrom` carries the clause the walk is
// in from one i to the next.
bool DerivadaEnFrom(const Secuencia& s, size_t i, bool& enFrom) {
  if (PalabraEn(s[i], {"FROM"_L1, "JOIN"_L1, "APPLY"_L1})) enFrom = true;
  else if (PalabraEn(s[i], {"WHERE"_L1, "GROUP"_L1, "ORDER"_L1, "HAVING"_L1, "UNION"_L1, "EXCEPT"_L1, "INTERSECT"_L1,
                            "SELECT"_L1, "SET"_L1, "VALUES"_L1, "LIMIT"_L1}))
    enFrom = false;
  if (!enFrom || !s[i].EsGrupo() || i == 0 || s[i].hijos.empty() || !Es(s[i].hijos[0], "SELECT")) return false;
  return PalabraEn(s[i - 1], {"FROM"_L1, "JOIN"_L1, "APPLY"_L1}) || s[i - 1].Es(TipoToken::Coma);
}

}  // namespace

void DerivadasConNombres(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    bool enFrom = false;
    for (size_t i = 0; i < s.size(); ++i) {
      if (!DerivadaEnFrom(s, i, enFrom)) continue;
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
      if (!DerivadaEnFrom(s, i, enFrom)) continue;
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
      if (s[i].tok.soloTexto) continue;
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
                       "TSQL_PROMEDIO"_L1, "TSQL_ENTERO"_L1, "TSQL_DECIMAL"_L1, "TSQL_DEC"_L1, "TSQL_DECOP"_L1,
                       "TSQL_DECROUND"_L1, "ABS"_L1, "TSQL_ROUND"_L1, "UNICODE"_L1, "TSQL_ASCII"_L1,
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

void ComparacionesConSubconsulta(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    for (size_t i = 1; i + 1 < s.size(); ++i) {
      if (!PalabraEn(s[i], {"ANY"_L1, "SOME"_L1, "ALL"_L1}) || !s[i + 1].EsGrupo() || s[i + 1].hijos.empty() ||
          !(Es(s[i + 1].hijos[0], "SELECT") || Es(s[i + 1].hijos[0], "WITH")))
        continue;
      const Nodo& op = s[i - 1];
      if (!op.Es(TipoToken::Operador) ||
          !EnLista(op.tok.texto, {"="_L1, "<>"_L1, "!="_L1, "<"_L1, ">"_L1, "<="_L1, ">="_L1, "!<"_L1, "!>"_L1}))
        continue;
      const bool todos = Es(s[i], "ALL");
      const bool igual = op.tok.texto == u"=";
      const bool distinto = op.tok.texto == u"<>" || op.tok.texto == u"!=";
      if (!todos && igual) {
        s[i - 1] = Palabra(QStringLiteral("IN"), op.tok.espacio);
        s.erase(s.begin() + static_cast<long>(i));
      } else if (todos && distinto) {
        s[i - 1] = Palabra(QStringLiteral("NOT"), op.tok.espacio);
        s[i] = Palabra(QStringLiteral("IN"));
      } else {
        Rechazar(op.tok.texto + u' ' + s[i].tok.texto.toUpper() + QStringLiteral(" (subconsulta)"));
      }
    }
  });
}

// ---- what the server refuses when it compiles a query -----------------------------

namespace {

bool EsAgregado(const Nodo& n) {
  return PalabraEn(n, {"COUNT"_L1, "COUNT_BIG"_L1, "SUM"_L1, "AVG"_L1, "MIN"_L1, "MAX"_L1, "STDEV"_L1, "STDEVP"_L1,
                       "VAR"_L1, "VARP"_L1, "STRING_AGG"_L1, "CHECKSUM_AGG"_L1, "GROUPING"_L1, "GROUPING_ID"_L1,
                       "APPROX_COUNT_DISTINCT"_L1});
}

bool EsSubconsulta(const Nodo& n) { return n.EsGrupo() && !n.hijos.empty() && Es(n.hijos[0], "SELECT"); }

// Words of an expression that are no column: operators in words, CASE's,
// functions called without parentheses.
bool EsPalabraDeExpresion(const Nodo& n) {
  return PalabraEn(n, {"AND"_L1, "OR"_L1, "NOT"_L1, "IS"_L1, "NULL"_L1, "IN"_L1, "LIKE"_L1, "BETWEEN"_L1, "EXISTS"_L1,
                       "CASE"_L1, "WHEN"_L1, "THEN"_L1, "ELSE"_L1, "END"_L1, "DISTINCT"_L1, "ALL"_L1, "ESCAPE"_L1,
                       "CURRENT_TIMESTAMP"_L1, "CURRENT_USER"_L1, "SESSION_USER"_L1, "SYSTEM_USER"_L1, "USER"_L1,
                       "CURRENT_DATE"_L1, "COLLATE"_L1, "OVER"_L1, "AS"_L1});
}

// Words after which an operand comes, never an alias.
bool EsperaOperando(const Nodo& n) {
  return n.Es(TipoToken::Operador) || n.Es(TipoToken::Coma) ||
         PalabraEn(n, {"AND"_L1, "OR"_L1, "NOT"_L1, "IS"_L1, "IN"_L1, "LIKE"_L1, "BETWEEN"_L1, "EXISTS"_L1, "CASE"_L1,
                       "WHEN"_L1, "THEN"_L1, "ELSE"_L1, "DISTINCT"_L1, "ALL"_L1, "ESCAPE"_L1, "COLLATE"_L1});
}

// Functions whose first argument is a word of their own (a type, a date part).
bool PrimerArgumentoEsPalabra(const Nodo& n) {
  return PalabraEn(n, {"CONVERT"_L1, "TRY_CONVERT"_L1, "DATEADD"_L1, "DATEDIFF"_L1, "DATEDIFF_BIG"_L1, "DATEPART"_L1,
                       "DATENAME"_L1, "DATETRUNC"_L1, "DATE_BUCKET"_L1});
}

// What an expression holds outside its subqueries: an aggregate (not a
// window function), and the first column it reads outside any aggregate.
struct Lectura {
  bool agregado = false;
  QString columna;
  std::vector<QStringList> columnas;  // every one, by its parts (T.c: T, c)
};

void LeerExpresion(const Secuencia& s, size_t desde, size_t hasta, Lectura& r) {
  for (size_t i = desde; i < hasta; ++i) {
    const Nodo& n = s[i];
    if (n.EsCaso()) {
      LeerExpresion(n.hijos, 0, n.hijos.size(), r);
      continue;
    }
    if (n.EsGrupo()) {
      if (!EsSubconsulta(n)) LeerExpresion(n.hijos, 0, n.hijos.size(), r);
      continue;
    }
    if (Es(n, "AS") || Es(n, "COLLATE")) {
      // A type or a collation, with the type's size.
      ++i;
      if (i + 1 < hasta && s[i + 1].EsGrupo()) ++i;
      continue;
    }
    if (!n.EsNombre() || EsPalabraDeExpresion(n)) continue;
    // A dotted name: a column, or a function when a group follows.
    size_t fin = i + 1;
    while (fin + 1 < hasta && s[fin].EsOperador(QLatin1StringView(".")) && s[fin + 1].EsNombre()) fin += 2;
    if (fin < hasta && s[fin].EsGrupo()) {
      const bool ventana = fin + 1 < hasta && Es(s[fin + 1], "OVER");
      if (EsAgregado(s[fin - 1]) && !ventana) {
        r.agregado = true;
      } else {
        const Secuencia& args = s[fin].hijos;
        size_t primero = 0;
        if (PrimerArgumentoEsPalabra(s[fin - 1]))
          while (primero < args.size() && !args[primero].Es(TipoToken::Coma)) ++primero;
        LeerExpresion(args, primero, args.size(), r);
      }
      if (ventana) fin += 2;  // OVER (...)
      i = fin;
      continue;
    }
    // A name right after an operand is that operand's alias; T.* is no column.
    const bool alias = i > desde && !EsperaOperando(s[i - 1]);
    const bool estrella = fin + 1 < hasta && s[fin].EsOperador(QLatin1StringView(".")) &&
                          s[fin + 1].EsOperador(QLatin1StringView("*"));
    if (!alias) {
      QStringList partes;
      for (size_t k = i; k < fin; k += 2) partes << s[k].tok.texto;
      if (r.columna.isEmpty()) r.columna = partes.join(u'.');
      if (!estrella) r.columnas.push_back(partes);
    }
    i = fin - 1;
  }
}

// The expression of a select item without its alias: [desde, hasta).
std::pair<size_t, size_t> SinAlias(const Secuencia& s, size_t desde, size_t hasta, QString* alias = nullptr) {
  if (hasta - desde >= 3 && (s[desde].EsNombre() || s[desde].Es(TipoToken::Cadena)) &&
      s[desde + 1].EsOperador(QLatin1StringView("="))) {
    if (alias) *alias = s[desde].EsNombre() ? s[desde].tok.texto : ContenidoCadena(s[desde].tok);
    return {desde + 2, hasta};
  }
  if (hasta - desde >= 3 && Es(s[hasta - 2], "AS")) {
    if (alias) *alias = s[hasta - 1].EsNombre() ? s[hasta - 1].tok.texto : ContenidoCadena(s[hasta - 1].tok);
    return {desde, hasta - 2};
  }
  if (hasta - desde >= 2 && (s[hasta - 1].EsNombre() || s[hasta - 1].Es(TipoToken::Cadena)) &&
      !EsPalabraDeExpresion(s[hasta - 1]) && !EsperaOperando(s[hasta - 2])) {
    if (alias) *alias = s[hasta - 1].EsNombre() ? s[hasta - 1].tok.texto : ContenidoCadena(s[hasta - 1].tok);
    return {desde, hasta - 1};
  }
  return {desde, hasta};
}

// The last part of a plain column reference [desde, hasta) (T.c, c), or
// empty when it is anything else.
QString ColumnaSimple(const Secuencia& s, size_t desde, size_t hasta) {
  if (hasta <= desde || (hasta - desde) % 2 == 0) return {};
  for (size_t k = desde; k < hasta; ++k) {
    const bool nombre = (k - desde) % 2 == 0;
    if (nombre ? !s[k].EsNombre() || EsPalabraDeExpresion(s[k]) : !s[k].EsOperador(QLatin1StringView("."))) return {};
  }
  if (hasta < s.size() && s[hasta].EsGrupo()) return {};
  return s[hasta - 1].tok.texto;
}

bool TerminaConsulta(const Nodo& n) {
  return n.Es(TipoToken::PuntoYComa) || PalabraEn(n, {"UNION"_L1, "EXCEPT"_L1, "INTERSECT"_L1, "SELECT"_L1});
}

// Where a clause of a query that starts at `desde` ends: at the next
// clause, or at a statement that follows without a semicolon.
size_t FinDeClausula(const Secuencia& s, size_t desde, size_t fin) {
  size_t k = desde;
  while (k < fin &&
         !PalabraEn(s[k], {"WHERE"_L1, "GROUP"_L1, "HAVING"_L1, "ORDER"_L1, "OPTION"_L1, "WINDOW"_L1, "OFFSET"_L1,
                           "LIMIT"_L1, "FOR"_L1, "INSERT"_L1, "UPDATE"_L1, "DELETE"_L1, "MERGE"_L1, "DECLARE"_L1,
                           "SET"_L1, "IF"_L1, "WHILE"_L1, "RETURN"_L1, "EXEC"_L1, "EXECUTE"_L1, "PRINT"_L1,
                           "BEGIN"_L1, "COMMIT"_L1, "ROLLBACK"_L1, "CREATE"_L1, "DROP"_L1, "ALTER"_L1,
                           "TRUNCATE"_L1}))
    ++k;
  return k;
}

// An expression as text to compare with another: names without their
// table, case and blanks aside.
QString Forma(const Secuencia& s, size_t desde, size_t hasta) {
  QString r;
  for (size_t k = desde; k < hasta; ++k) {
    const Nodo& n = s[k];
    if (n.EsNombre() && k + 2 < hasta && s[k + 1].EsOperador(QLatin1StringView(".")) && s[k + 2].EsNombre()) {
      ++k;
      continue;
    }
    if (!n.EsHoja()) {
      r += u'(' + Forma(n.hijos, 0, n.hijos.size()) + u')';
      continue;
    }
    r += n.tok.texto.toUpper() + u' ';
  }
  return r;
}

// What a grouped query may read outside its aggregates: the columns its
// GROUP BY names by themselves, and its grouped expressions whole (GROUP BY
// UPPER(c) lets UPPER(c) through, not c), as the server compares them.
class Agrupadas {
 public:
  Agrupadas(const Secuencia& s, size_t desdeGrupo, size_t finGrupo, std::vector<Fuente> fuentes, bool anidada)
      : fuentes_(std::move(fuentes)), anidada_(anidada) {
    size_t inicio = desdeGrupo;
    while (inicio < finGrupo) {
      size_t hasta = inicio;
      while (hasta < finGrupo && !s[hasta].Es(TipoToken::Coma)) ++hasta;
      Lectura l;
      LeerExpresion(s, inicio, hasta, l);
      if (!ColumnaSimple(s, inicio, hasta).isEmpty())
        for (QStringList& c : l.columnas) grupo_.push_back(std::move(c));
      else if (!l.columnas.empty()) {
        expresiones_ << Forma(s, inicio, hasta);
        // Written with or without the tables, at most three nodes a name.
        largo_ = std::max(largo_, 3 * (hasta - inicio));
      }
      inicio = hasta + 1;
    }
  }

  // s[desde, hasta) with each grouped expression in it, at any depth, put
  // aside for a constant: what is left must read grouped columns only.
  Secuencia SinExpresionesAgrupadas(const Secuencia& s, size_t desde, size_t hasta) const {
    Secuencia r(s.begin() + static_cast<long>(desde), s.begin() + static_cast<long>(hasta));
    if (!expresiones_.isEmpty()) Cubrir(r);
    return r;
  }

  // Whether a column of this query (not an outer one's) is not grouped.
  bool FueraDelGrupo(const QStringList& partes) const {
    const QString calificador = partes.size() > 1 ? partes[partes.size() - 2] : QString();
    // Unqualified in a query inside another, it may be the outer one's.
    if (calificador.isEmpty() ? anidada_ : Indice(calificador) < 0) return false;
    for (const QStringList& g : grupo_) {
      if (!Igual(g.last(), partes.last())) continue;
      const QString otro = g.size() > 1 ? g[g.size() - 2] : QString();
      if (calificador.isEmpty() || otro.isEmpty() || Igual(calificador, otro) ||
          Indice(calificador) == Indice(otro))
        return false;
    }
    return true;
  }

 private:
  int Indice(const QString& nombre) const {
    for (size_t k = 0; k < fuentes_.size(); ++k)
      if (Igual(fuentes_[k].alias, nombre) || Igual(fuentes_[k].tabla, nombre)) return static_cast<int>(k);
    return -1;
  }

  void Cubrir(Secuencia& s) const {
    for (size_t a = 0; a < s.size(); ++a) {
      if (a > 0 && s[a - 1].EsOperador(QLatin1StringView("."))) continue;
      // The longest grouped expression that starts here and ends where an
      // operand may end (not inside a dotted name or before a call's group).
      for (size_t b = std::min(s.size(), a + largo_); b > a; --b) {
        if (b < s.size() && (s[b].EsOperador(QLatin1StringView(".")) || s[b].EsGrupo())) continue;
        if (!expresiones_.contains(Forma(s, a, b))) continue;
        const bool espacio = s[a].tok.espacio;
        s.erase(s.begin() + static_cast<long>(a), s.begin() + static_cast<long>(b));
        s.insert(s.begin() + static_cast<long>(a), Hoja(TipoToken::Numero, QStringLiteral("0"), espacio));
        break;
      }
      if (!s[a].EsHoja() && !EsSubconsulta(s[a])) Cubrir(s[a].hijos);
    }
  }

  std::vector<Fuente> fuentes_;
  bool anidada_;
  std::vector<QStringList> grupo_;
  QStringList expresiones_;
  size_t largo_ = 0;  // the longest a grouped expression may be written
};

// One query of a sequence, from its SELECT at `i` to `fin`; `anidada` when
// it lies inside another statement's parentheses.
void RevisarConsulta(const Secuencia& s, size_t i, size_t fin, bool conjunto, bool anidada) {
  const auto items = ItemsDeSeleccion(s, i);
  size_t agrupar = fin, ordenar = fin, desdeTablas = fin, tener = fin;
  for (size_t k = i + 1; k < fin; ++k) {
    if (Es(s[k], "GROUP") && agrupar == fin) agrupar = k;
    if (Es(s[k], "ORDER") && ordenar == fin) ordenar = k;
    if (Es(s[k], "FROM") && desdeTablas == fin) desdeTablas = k;
    if (Es(s[k], "HAVING") && tener == fin) tener = k;
  }
  const auto fuentes = desdeTablas < fin ? Fuentes(s, desdeTablas + 1, FinDeClausula(s, desdeTablas + 1, fin))
                                         : std::vector<Fuente>{};
  // The server names a column with its table.
  const auto conTabla = [&](QString columna) {
    if (!columna.contains(u'.') && fuentes.size() == 1 && !fuentes[0].tabla.isEmpty())
      columna = (fuentes[0].alias.isEmpty() ? fuentes[0].tabla : fuentes[0].alias) + u'.' + columna;
    return columna;
  };
  // GROUP BY with nothing after it is no query; the rules below would take
  // it for a grouping by nothing.
  if (agrupar + 1 < fin && Es(s[agrupar + 1], "BY") && FinDeClausula(s, agrupar + 2, fin) == agrupar + 2)
    throw FalloTraduccion(Condicion::Sintaxis, {s[agrupar + 2 < fin ? agrupar + 2 : agrupar + 1].tok.texto});
  // A column outside any aggregate that the GROUP BY does not name.
  if (agrupar + 1 < fin && Es(s[agrupar + 1], "BY")) {
    const Agrupadas grupo(s, agrupar + 2, FinDeClausula(s, agrupar + 2, fin), fuentes, anidada);
    const auto revisar = [&](size_t desde, size_t hasta, const QString& mensaje, long nativo) {
      Lectura l;
      const Secuencia resto = grupo.SinExpresionesAgrupadas(s, desde, hasta);
      LeerExpresion(resto, 0, resto.size(), l);
      for (const QStringList& c : l.columnas)
        if (grupo.FueraDelGrupo(c)) throw FalloTraduccion(mensaje.arg(conTabla(c.join(u'.'))), nativo);
    };
    QStringList alias;
    for (const auto& [a, b] : items) {
      QString nombre;
      const auto [e, f] = SinAlias(s, a, b, &nombre);
      alias << nombre;
      revisar(e, f, TextoDe(Condicion::ColumnaSinAgrupar, {QStringLiteral("%1")}), NativoDe(Condicion::ColumnaSinAgrupar));
    }
    if (tener < fin)
      revisar(tener + 1, FinDeClausula(s, tener + 1, fin),
              QStringLiteral("La columna '%1' de la cláusula HAVING no es válida, porque no está contenida en una "
                             "función de agregado ni en la cláusula GROUP BY."),
              8121);
    // ORDER BY may also name a column of the select list by its alias.
    if (!conjunto && ordenar + 1 < fin && Es(s[ordenar + 1], "BY")) {
      const size_t finOrden = FinDeClausula(s, ordenar + 2, fin);
      size_t inicio = ordenar + 2;
      while (inicio < finOrden) {
        size_t hasta = inicio;
        while (hasta < finOrden && !s[hasta].Es(TipoToken::Coma)) ++hasta;
        size_t final = hasta;
        if (final > inicio && PalabraEn(s[final - 1], {"ASC"_L1, "DESC"_L1})) --final;
        bool esAlias = false;
        if (final == inicio + 1 && s[inicio].EsNombre())
          for (const QString& a : alias) esAlias = esAlias || Igual(a, s[inicio].tok.texto);
        if (!esAlias)
          revisar(inicio, final,
                  QStringLiteral("La columna \"%1\" de la cláusula ORDER BY no es válida, porque no está contenida en "
                                 "una función de agregado ni en la cláusula GROUP BY."),
                  8127);
        inicio = hasta + 1;
      }
    }
  }
  // A column outside any aggregate where the select list aggregates, and
  // nothing groups the rows.
  if (agrupar == fin) {
    bool agregado = false;
    QString columna;
    for (const auto& [a, b] : items) {
      Lectura l;
      const auto [e, f] = SinAlias(s, a, b);
      LeerExpresion(s, e, f, l);
      agregado = agregado || l.agregado;
      if (columna.isEmpty()) columna = l.columna;
    }
    if (agregado && !columna.isEmpty())
      throw FalloTraduccion(Condicion::ColumnaSinAgrupar, {conTabla(columna)});
  }
  // SELECT DISTINCT ... ORDER BY a column not in the select list.
  const bool distinto = i + 1 < fin && Es(s[i + 1], "DISTINCT");
  if (!distinto || ordenar == fin || conjunto || ordenar + 1 >= fin || !Es(s[ordenar + 1], "BY")) return;
  QStringList nombres, expresiones;
  for (const auto& [a, b] : items) {
    if (s[b - 1].EsOperador(QLatin1StringView("*"))) return;
    QString alias;
    const auto [e, f] = SinAlias(s, a, b, &alias);
    nombres << alias << ColumnaSimple(s, e, f);
    expresiones << Forma(s, e, f);
  }
  size_t inicio = ordenar + 2;
  while (inicio < fin) {
    size_t hasta = inicio;
    while (hasta < fin && !s[hasta].Es(TipoToken::Coma) &&
           !PalabraEn(s[hasta], {"LIMIT"_L1, "OFFSET"_L1, "FOR"_L1, "OPTION"_L1}))
      ++hasta;
    size_t final = hasta;
    if (final > inicio && PalabraEn(s[final - 1], {"ASC"_L1, "DESC"_L1})) --final;
    const QString columna = ColumnaSimple(s, inicio, final);
    bool esta = false;
    if (columna.isEmpty()) {
      // An expression is in the list when the list has it as written; one
      // that reads no column nor aggregate (a position, a constant) is left
      // to the engine.
      Lectura l;
      LeerExpresion(s, inicio, final, l);
      esta = (l.columnas.empty() && !l.agregado) || expresiones.contains(Forma(s, inicio, final));
    }
    for (const QString& n : nombres) esta = esta || Igual(n, columna);
    if (!esta)
      throw FalloTraduccion(Condicion::OrdenFueraDeDistinct);
    if (hasta >= fin || !s[hasta].Es(TipoToken::Coma)) break;
    inicio = hasta + 1;
  }
}

void ErroresEn(const Secuencia& s, bool anidada) {
  bool conjunto = false;
  for (const Nodo& n : s)
    if (PalabraEn(n, {"UNION"_L1, "EXCEPT"_L1, "INTERSECT"_L1})) conjunto = true;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!s[i].EsHoja()) {
      // A derived table reads no outer query's columns.
      ErroresEn(s[i].hijos, !(i > 0 && PalabraEn(s[i - 1], {"FROM"_L1, "JOIN"_L1})));
      continue;
    }
    if (!Es(s[i], "SELECT")) continue;
    size_t fin = i + 1;
    while (fin < s.size() && !TerminaConsulta(s[fin])) ++fin;
    RevisarConsulta(s, i, fin, conjunto, anidada);
  }
}

}  // namespace

void ErroresDeCompilacion(const Secuencia& s) { ErroresEn(s, false); }

// ---- scalar subqueries -------------------------------------------------------------

namespace {

// Words before a parenthesised query that make it no single value.
bool AntesDeConjunto(const Nodo& n) {
  return PalabraEn(n, {"IN"_L1, "EXISTS"_L1, "ANY"_L1, "ALL"_L1, "SOME"_L1, "FROM"_L1, "JOIN"_L1, "APPLY"_L1,
                       "AS"_L1, "UNION"_L1, "EXCEPT"_L1, "INTERSECT"_L1, "INTO"_L1, "TABLE"_L1, "VIEW"_L1});
}

// A query of one column that neither aggregates nor limits its rows: the
// ones that SQLite cuts to their first row where the server fails.
bool UnaColumnaSinLimite(const Secuencia& q) {
  if (q.size() < 4 || !Es(q[0], "SELECT") || PalabraEn(q[1], {"DISTINCT"_L1, "TOP"_L1, "ALL"_L1})) return false;
  bool desde = false;
  for (const Nodo& n : q) {
    if (PalabraEn(n, {"GROUP"_L1, "HAVING"_L1, "ORDER"_L1, "UNION"_L1, "EXCEPT"_L1, "INTERSECT"_L1, "LIMIT"_L1,
                      "OFFSET"_L1, "FOR"_L1, "OPTION"_L1, "INTO"_L1, "WINDOW"_L1}) ||
        n.Es(TipoToken::PuntoYComa))
      return false;
    if (Es(n, "FROM")) desde = true;
  }
  const auto items = ItemsDeSeleccion(q, 0);
  if (!desde || items.size() != 1 || q[items[0].second - 1].EsOperador(QLatin1StringView("*"))) return false;
  Lectura l;
  LeerExpresion(q, items[0].first, items[0].second, l);
  if (l.agregado) return false;
  for (size_t k = items[0].first; k < items[0].second; ++k)
    if (Es(q[k], "OVER")) return false;
  return true;
}

// A query of one column that groups its rows (GROUP BY, or DISTINCT with
// no aggregate) and does not limit them: SQLite takes its first group.
bool UnaColumnaAgrupada(const Secuencia& q) {
  if (q.size() < 4 || !Es(q[0], "SELECT") || PalabraEn(q[1], {"TOP"_L1, "ALL"_L1})) return false;
  const bool distinto = Es(q[1], "DISTINCT");
  bool desde = false, agrupa = false;
  for (const Nodo& n : q) {
    if (PalabraEn(n, {"ORDER"_L1, "UNION"_L1, "EXCEPT"_L1, "INTERSECT"_L1, "LIMIT"_L1, "OFFSET"_L1, "FOR"_L1,
                      "OPTION"_L1, "INTO"_L1, "WINDOW"_L1, "TOP"_L1}) ||
        n.Es(TipoToken::PuntoYComa))
      return false;
    if (Es(n, "FROM")) desde = true;
    if (PalabraEn(n, {"GROUP"_L1, "HAVING"_L1})) agrupa = true;
  }
  // DISTINCT over groups would count the groups before it.
  if (!desde || distinto == agrupa) return false;
  const auto items = ItemsDeSeleccion(q, 0);
  if (items.size() != 1 || q[items[0].second - 1].EsOperador(QLatin1StringView("*"))) return false;
  const auto [e, f] = SinAlias(q, items[0].first, items[0].second);
  if (f <= e) return false;
  for (size_t k = e; k < f; ++k)
    if (Es(q[k], "OVER")) return false;
  Lectura l;
  LeerExpresion(q, e, f, l);
  // SELECT DISTINCT of an aggregate gives one row; a number would be a
  // position once in a GROUP BY.
  return !(distinto && (l.agregado || (f == e + 1 && q[e].Es(TipoToken::Numero))));
}

// Its value, counted by a window over its groups: one group gives its
// value, more fail as on the server. DISTINCT becomes the GROUP BY it is.
void UnValorAgrupado(Secuencia& q) {
  const auto items = ItemsDeSeleccion(q, 0);
  const auto [e, f] = SinAlias(q, items[0].first, items[0].second);
  Secuencia valor(q.begin() + static_cast<long>(e), q.begin() + static_cast<long>(f));
  if (!valor.empty()) valor.front().tok.espacio = false;
  Secuencia cuenta = Llamada(QStringLiteral("COUNT"), {Secuencia{Operador(QStringLiteral("*"), false)}}, false);
  cuenta.push_back(Palabra(QStringLiteral("OVER")));
  cuenta.push_back(Grupo(Secuencia{}, true));
  Secuencia llamada = Llamada(QStringLiteral("TSQL_UN_VALOR"), {valor, cuenta}, q[e].tok.espacio);
  q.erase(q.begin() + static_cast<long>(e), q.begin() + static_cast<long>(f));
  q.insert(q.begin() + static_cast<long>(e), llamada.begin(), llamada.end());
  if (Es(q[1], "DISTINCT")) {
    q.erase(q.begin() + 1);
    q.push_back(Palabra(QStringLiteral("GROUP")));
    q.push_back(Palabra(QStringLiteral("BY")));
    if (!valor.empty()) valor.front().tok.espacio = true;
    q.insert(q.end(), valor.begin(), valor.end());
  }
}

void EscalaresEn(Secuencia& s, const Nodo* antes) {
  bool enFrom = false;
  for (size_t i = 0; i < s.size(); ++i) {
    Nodo& n = s[i];
    if (PalabraEn(n, {"FROM"_L1, "JOIN"_L1, "APPLY"_L1})) enFrom = true;
    else if (PalabraEn(n, {"WHERE"_L1, "GROUP"_L1, "ORDER"_L1, "HAVING"_L1, "SELECT"_L1, "SET"_L1, "VALUES"_L1, "ON"_L1}))
      enFrom = false;
    if (n.EsHoja()) continue;
    if (EsSubconsulta(n)) {
      const Nodo* previo = i > 0 ? &s[i - 1] : antes;
      const bool escalar = previo && !AntesDeConjunto(*previo) &&
                           (previo->Es(TipoToken::Coma) ? i > 0 && !enFrom : true) &&
                           !(previo->EsNombre() && enFrom);
      if (escalar && UnaColumnaSinLimite(n.hijos)) {
        // One group of all its rows: no row gives NULL, one its value, and
        // more fail as on the server.
        Secuencia& q = n.hijos;
        q.push_back(Palabra(QStringLiteral("GROUP")));
        q.push_back(Palabra(QStringLiteral("BY")));
        q.push_back(Palabra(QStringLiteral("NULL")));
        q.push_back(Palabra(QStringLiteral("HAVING")));
        for (Nodo& m : Llamada(QStringLiteral("TSQL_UNA_FILA"),
                               {Llamada(QStringLiteral("COUNT"), {Secuencia{Operador(QStringLiteral("*"), false)}}, false)},
                               true))
          q.push_back(std::move(m));
      } else if (escalar && UnaColumnaAgrupada(n.hijos)) {
        UnValorAgrupado(n.hijos);
      }
    }
    EscalaresEn(n.hijos, i > 0 ? &s[i - 1] : nullptr);
  }
}

}  // namespace

void SubconsultasEscalares(Secuencia& s) { EscalaresEn(s, nullptr); }

// ---- the levels of a recursive common table expression ---------------------------

namespace {

// The level a recursive member's row stands at: a column of its own,
// carried by a CTE of the same rows under another name.
const QString kNivel = QStringLiteral("tsql_nivel");

// The names of the CTE's columns: its list, or its anchor's items' names;
// empty when an item has none.
QStringList NombresDeColumnas(const Nodo* lista, const Secuencia& ancla) {
  QStringList r;
  if (lista) {
    for (const Secuencia& a : Argumentos(lista->hijos)) {
      if (a.size() != 1 || !a[0].EsNombre()) return {};
      r << a[0].tok.texto;
    }
    return r;
  }
  for (const auto& [a, b] : ItemsDeSeleccion(ancla, 0)) {
    QString alias;
    const auto [e, f] = SinAlias(ancla, a, b, &alias);
    const QString n = alias.isEmpty() ? ColumnaSimple(ancla, e, f) : alias;
    if (n.isEmpty()) return {};
    r << n;
  }
  return r;
}

Nodo Citado(const QString& nombre, bool espacio = true) { return Hoja(TipoToken::Citado, nombre, espacio); }

// A list of names as a group.
Nodo GrupoDeNombres(const QStringList& nombres) {
  Secuencia g;
  for (const QString& n : nombres) {
    if (!g.empty()) g.push_back(Coma());
    g.push_back(Citado(n, !g.empty()));
  }
  return Grupo(std::move(g));
}

// The CTE `nombre` [lista] AS (cuerpo) at s[desde, hasta) with its levels
// counted; false when it is no recursive one this rewrite reads.
bool ContarNiveles(Secuencia& s, size_t desde, size_t hasta, long maximo) {
  const QString nombre = s[desde].tok.texto;
  const Nodo* lista = hasta - desde == 4 ? &s[desde + 1] : nullptr;
  Secuencia cuerpo = s[hasta - 1].hijos;
  size_t union_ = cuerpo.size();
  for (size_t k = 0; k + 1 < cuerpo.size(); ++k)
    if (Es(cuerpo[k], "UNION") && Es(cuerpo[k + 1], "ALL")) {
      if (union_ != cuerpo.size()) return false;  // more than one member
      union_ = k;
    }
  if (union_ == cuerpo.size() || !Es(cuerpo[0], "SELECT") || union_ + 2 >= cuerpo.size() ||
      !Es(cuerpo[union_ + 2], "SELECT"))
    return false;
  Secuencia ancla(cuerpo.begin(), cuerpo.begin() + static_cast<long>(union_));
  Secuencia recursivo(cuerpo.begin() + static_cast<long>(union_) + 2, cuerpo.end());
  // The member that reads the CTE itself, in its FROM or a JOIN.
  size_t propia = recursivo.size();
  for (size_t k = 1; k < recursivo.size(); ++k)
    if (recursivo[k].EsNombre() && Igual(recursivo[k].tok.texto, nombre) && PalabraEn(recursivo[k - 1], {"FROM"_L1, "JOIN"_L1}))
      propia = k;
  if (propia == recursivo.size()) return false;
  const QStringList columnas = NombresDeColumnas(lista, ancla);
  if (columnas.isEmpty()) return false;
  const QString conNiveles = nombre + QStringLiteral("_tsql_niveles");
  // Read under the CTE's own name, so that what names it still does.
  QString alias = nombre;
  size_t a = propia + 1;
  if (a < recursivo.size() && Es(recursivo[a], "AS")) ++a;
  if (a < recursivo.size() && recursivo[a].EsNombre() && !NoEsAlias(recursivo[a])) alias = recursivo[a].tok.texto;
  const bool conAlias = alias != nombre || (propia + 1 < recursivo.size() && Es(recursivo[propia + 1], "AS"));
  recursivo[propia] = Citado(conNiveles);
  if (!conAlias) recursivo.insert(recursivo.begin() + static_cast<long>(propia) + 1, Citado(nombre));
  // The level: 0 for the anchor, one more than its row's for the recursive member.
  const auto itemsAncla = ItemsDeSeleccion(ancla, 0);
  const auto itemsRecursivo = ItemsDeSeleccion(recursivo, 0);
  if (itemsAncla.empty() || itemsRecursivo.empty()) return false;
  Secuencia cero{Coma(), Hoja(TipoToken::Numero, QStringLiteral("0"))};
  ancla.insert(ancla.begin() + static_cast<long>(itemsAncla.back().second), cero.begin(), cero.end());
  Secuencia nivel{Citado(alias, false), Operador(QStringLiteral("."), false), Citado(kNivel, false),
                  Operador(QStringLiteral("+")), Hoja(TipoToken::Numero, QStringLiteral("1"))};
  Secuencia siguiente{Coma()};
  for (Nodo& n : Llamada(QStringLiteral("TSQL_RECURSION"),
                         {nivel, Secuencia{Hoja(TipoToken::Numero, QString::number(maximo))}}, true))
    siguiente.push_back(std::move(n));
  recursivo.insert(recursivo.begin() + static_cast<long>(itemsRecursivo.back().second), siguiente.begin(),
                   siguiente.end());
  Secuencia nuevoCuerpo = ancla;
  nuevoCuerpo.push_back(Palabra(QStringLiteral("UNION")));
  nuevoCuerpo.push_back(Palabra(QStringLiteral("ALL")));
  nuevoCuerpo.insert(nuevoCuerpo.end(), recursivo.begin(), recursivo.end());
  // conNiveles (columns, level) AS (...), nombre (columns) AS (SELECT columns FROM conNiveles)
  Secuencia lectura{Palabra(QStringLiteral("SELECT"), false)};
  for (const QString& c : columnas) {
    if (lectura.size() > 1) lectura.push_back(Coma());
    lectura.push_back(Citado(c));
  }
  lectura.push_back(Palabra(QStringLiteral("FROM")));
  lectura.push_back(Citado(conNiveles));
  Secuencia r{Citado(conNiveles), GrupoDeNombres(columnas + QStringList{kNivel}), Palabra(QStringLiteral("AS")),
              Grupo(std::move(nuevoCuerpo), true), Coma(), Citado(nombre), GrupoDeNombres(columnas),
              Palabra(QStringLiteral("AS")), Grupo(std::move(lectura), true)};
  r.front().tok.espacio = s[desde].tok.espacio;
  s.erase(s.begin() + static_cast<long>(desde), s.begin() + static_cast<long>(hasta));
  s.insert(s.begin() + static_cast<long>(desde), r.begin(), r.end());
  return true;
}

}  // namespace

void RecursionLimitada(Secuencia& s) {
  if (s.empty() || !Es(s[0], "WITH")) return;
  // OPTION (MAXRECURSION n): 0 is no limit; the server's default is 100.
  long maximo = 100;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (!Es(s[i], "OPTION") || !s[i + 1].EsGrupo()) continue;
    const Secuencia& o = s[i + 1].hijos;
    for (size_t k = 0; k + 1 < o.size(); ++k)
      if (Es(o[k], "MAXRECURSION") && o[k + 1].Es(TipoToken::Numero)) maximo = o[k + 1].tok.texto.toLong();
  }
  if (maximo <= 0) return;
  size_t i = 1;
  while (i + 2 < s.size() && s[i].EsNombre()) {
    size_t as = i + 1;
    if (s[as].EsGrupo()) ++as;
    if (as + 1 >= s.size() || !Es(s[as], "AS") || !s[as + 1].EsGrupo()) return;
    const size_t antes = s.size();
    ContarNiveles(s, i, as + 2, maximo);
    const size_t fin = as + 2 + (s.size() - antes);
    if (fin >= s.size() || !s[fin].Es(TipoToken::Coma)) return;
    i = fin + 1;
  }
}

}  // namespace tamblor::traductor
