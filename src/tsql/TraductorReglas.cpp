/*
 * Holds the rules that turn a parsed T-SQL data statement into SQLite text: hints and schema
 * prefixes removed, TOP into LIMIT, "+" split into concatenation or arithmetic, date literals
 * normalised, server functions and conversions mapped to TSQL_ functions, integer overflow and
 * division by zero made to fail as on the server, and the DELETE and INSERT shorthands completed.
 * ReglasDml applies them in a fixed order to one token tree, and several rules read what earlier
 * ones wrote: TSQL_INTENTAR, TSQL_TEXTO and TSQL_ENTERO calls emitted by Funciones are consumed by
 * Intentos, ComoConvertido and the integer arithmetic. Most rules hand Recorrer a callback that
 * edits one sequence in place with erase and insert, moves its index past what it spliced, and
 * moves the leading-space flag of a replaced node onto its replacement so the printed text keeps
 * its spacing.
 */
#include "tsql/TraductorReglas.h"
#include "tsql/TraductorFormas.h"
#include "tsql/TraductorTipos.h"
#include "tsql/TraductorTSql.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>

namespace tamblor::traductor {

namespace {

// True only for a leaf word token whose text EnLista finds in the list.
bool PalabraEn(const Nodo& n, std::initializer_list<const char*> lista) {
  return n.EsHoja() && n.tok.tipo == TipoToken::Palabra && EnLista(n.tok.texto, lista);
}

// A call is a word immediately followed by a parenthesised group, as in LEN(x).
bool EsLlamada(const Secuencia& s, size_t i) {
  return i + 1 < s.size() && s[i].Es(TipoToken::Palabra) && s[i + 1].EsGrupo();
}

// ---- hints ---------------------------------------------------------------

bool EsGrupoSugerencias(const Secuencia& hijos) {
  // A group counts as table hints only when every element is a comma, a listed hint word,
  // INDEX(...) or INDEX = value. (NOLOCK, INDEX(ix)) qualifies; (a, b) or (1) does not, and an
  // empty group never does, so column lists and call arguments survive.
  if (hijos.empty()) return false;
  for (size_t i = 0; i < hijos.size(); ++i) {
    const Nodo& n = hijos[i];
    if (n.Es(TipoToken::Coma)) continue;
    if (PalabraEn(n, {"NOLOCK", "READUNCOMMITTED", "UPDLOCK", "ROWLOCK", "PAGLOCK", "TABLOCK", "TABLOCKX", "HOLDLOCK",
                      "READPAST", "XLOCK", "NOWAIT", "SERIALIZABLE", "REPEATABLEREAD", "READCOMMITTED", "NOEXPAND",
                      "FORCESEEK", "FORCESCAN", "READCOMMITTEDLOCK"}))
      continue;
    if (n.EsPalabra(QLatin1StringView("INDEX"))) {
      if (i + 1 < hijos.size() && hijos[i + 1].EsGrupo()) {
        ++i;
        continue;
      }
      // INDEX = value uses the "=" and the node after it, so i jumps two places.
      if (i + 2 < hijos.size() && hijos[i + 1].EsOperador(QLatin1StringView("="))) {
        i += 2;
        continue;
      }
    }
    return false;
  }
  return true;
}

}  // namespace

// Drops three forms: WITH (hints); a hint group placed directly after a table name, as in T
// (NOLOCK); and OPTION (...) when it ends the sequence. After an erase, --i makes the node that
// slid into place i be examined next; at i = 0 it wraps around and the loop's ++i brings it back
// to 0.
void QuitarSugerencias(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i].EsPalabra(QLatin1StringView("WITH")) && i + 1 < s.size() && s[i + 1].EsGrupo() &&
          EsGrupoSugerencias(s[i + 1].hijos)) {
        s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(i) + 2);
        --i;
      } else if (s[i].EsGrupo() && i > 0 && s[i - 1].EsNombre() && EsGrupoSugerencias(s[i].hijos)) {
        s.erase(s.begin() + static_cast<long>(i));
        --i;
      } else if (s[i].EsPalabra(QLatin1StringView("OPTION")) && i + 1 < s.size() && s[i + 1].EsGrupo() &&
                 i + 2 == s.size()) {
        s.erase(s.begin() + static_cast<long>(i), s.end());
        break;
      }
    }
  });
}

// ---- schema ----------------------------------------------------------------

void QuitarEsquema(Secuencia& raiz, ContextoTraduccion& contexto, bool conservarBase) {
  // A variable or quoted name that begins with this prefix, case-insensitively, loses it, and a
  // variable becomes a plain word; the prefix alone, with nothing after it, is kept.
  static const QString kPrefijo = QStringLiteral("@Admin_");
  QStringList& bases = contexto.basesNombradas;
  Recorrer(raiz, [conservarBase, &bases](Secuencia& s) {
    for (Nodo& n : s) {
      if (!n.EsHoja()) continue;
      if ((n.tok.tipo == TipoToken::Variable || n.tok.tipo == TipoToken::Citado) &&
          n.tok.texto.startsWith(kPrefijo, Qt::CaseInsensitive) && n.tok.texto.size() > kPrefijo.size()) {
        const bool citado = n.tok.tipo == TipoToken::Citado;
        n.tok.texto = n.tok.texto.mid(kPrefijo.size());
        n.tok.tipo = citado ? TipoToken::Citado : TipoToken::Palabra;
      }
    }
    // Chains of names joined by ".": drop everything up to the last "dbo"
    // or empty part, so base.dbo.T, base..T and dbo.T all read T.
    for (size_t i = 0; i < s.size(); ++i) {
      // Work starts only at the head of a chain: a node after "." or a "." after a name lies
      // inside a chain already seen.
      if (!s[i].EsNombre() && !s[i].EsOperador(QLatin1StringView("."))) continue;
      if (i > 0 && (s[i - 1].EsOperador(QLatin1StringView(".")) || (s[i].EsOperador(QLatin1StringView(".")) && s[i - 1].EsNombre())))
        continue;
      // Parts of the chain from i: indices of names (or -1 for an empty part).
      size_t j = i;
      std::vector<long> partes;
      bool esperaNombre = true;
      // Walks alternating names and dots, recording each name's index and -1 for an empty part
      // between two dots: base..T gives [base, -1, T].
      while (j < s.size()) {
        if (esperaNombre && s[j].EsNombre()) {
          partes.push_back(static_cast<long>(j));
          esperaNombre = false;
          ++j;
        } else if (s[j].EsOperador(QLatin1StringView("."))) {
          if (esperaNombre) partes.push_back(-1);
          esperaNombre = true;
          ++j;
        } else {
          break;
        }
      }
      // A chain needs two or more parts and must end on a name; a trailing dot, as in T., makes
      // esperaNombre true and the chain is skipped.
      if (partes.size() < 2 || esperaNombre) continue;
      long corte = -1;  // index in `partes` of the last schema part
      // The cut is the last non-final part that is dbo or empty. base.dbo.T and base..T both cut
      // at part 1; x.y.T has no such part and is left as written.
      for (size_t p = 0; p + 1 < partes.size(); ++p) {
        const long k = partes[p];
        if (k < 0 || s[static_cast<size_t>(k)].tok.texto.compare(QLatin1StringView("dbo"), Qt::CaseInsensitive) == 0)
          corte = static_cast<long>(p);
      }
      if (corte < 0) continue;
      // The first node kept is the name after the cut.
      size_t primero = static_cast<size_t>(partes[static_cast<size_t>(corte) + 1]);
      const bool espacio = s[i].tok.espacio;
      // A database before the schema: another database's table is read
      // from that database (the engine attaches its file), never from
      // this one. master and tempdb stand for this connection's own.
      QString base;
      // The database is the named part just before the cut: base.dbo.T gives base, while dbo.T,
      // cut at part 0, has none and counts as this connection's own.
      if (corte >= 1 && partes[static_cast<size_t>(corte) - 1] >= 0)
        base = s[static_cast<size_t>(partes[static_cast<size_t>(corte) - 1])].tok.texto;
      const bool propia = base.isEmpty() || base.compare(QLatin1StringView("master"), Qt::CaseInsensitive) == 0 ||
                          base.compare(QLatin1StringView("tempdb"), Qt::CaseInsensitive) == 0;
      // Removes everything from the chain's head up to the kept name, whose node then takes the
      // head's leading space.
      s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(primero));
      s[i].tok.espacio = espacio;
      // Each foreign database is recorded once, compared case-insensitively, in the context's
      // basesNombradas.
      if (!propia && !bases.contains(base, Qt::CaseInsensitive)) bases << base;
      // When the database is kept, "base". is put back in front of the name, and i moves past the
      // two inserted nodes.
      if (!propia && conservarBase) {
        s[i].tok.espacio = false;
        s.insert(s.begin() + static_cast<long>(i), {Hoja(TipoToken::Citado, base, espacio), Operador(QStringLiteral("."), false)});
        i += 2;
      }
    }
  });
}

// ---- TOP -------------------------------------------------------------------

namespace {

// What a SELECT's TOP said: whether one was present, its value node, and whether PERCENT made it
// unlimited (100 or more) or a share.
struct Tope {
  bool hay = false;
  bool sinLimite = false;  // TOP 100 PERCENT
  bool porcentaje = false;  // TOP n PERCENT, n below 100
  Nodo valor;
};

// Removes TOP from the SELECT at `i` and says what it was.
Tope QuitarTop(Secuencia& s, size_t i) {
  Tope t;
  size_t k = i + 1;
  if (k < s.size() && PalabraEn(s[k], {"DISTINCT", "ALL"})) ++k;
  if (k >= s.size() || !s[k].EsPalabra(QLatin1StringView("TOP"))) return t;
  if (k + 1 >= s.size())
    throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("TOP")});
  t.hay = true;
  t.valor = s[k + 1];
  size_t fin = k + 2;
  if (fin < s.size() && s[fin].EsPalabra(QLatin1StringView("PERCENT"))) {
    // The percentage is read from a bare number or a single-node group, as in TOP (12.5) PERCENT.
    // TOP 100 PERCENT means no limit, TOP 50 PERCENT sets porcentaje, and a variable or expression
    // is refused.
    QString numero = t.valor.EsGrupo() && t.valor.hijos.size() == 1 ? t.valor.hijos[0].tok.texto : t.valor.tok.texto;
    bool ok = false;
    const double v = numero.toDouble(&ok);
    if (!ok)
      Rehusar(QStringLiteral("TOP ... PERCENT con un valor que no es un número fijo"));
    if (v >= 100) t.sinLimite = true;
    else t.porcentaje = true;
    ++fin;
  }
  if (fin + 1 < s.size() && s[fin].EsPalabra(QLatin1StringView("WITH")) && s[fin + 1].EsPalabra(QLatin1StringView("TIES")))
    Rehusar(QStringLiteral("La construcción TOP ... WITH TIES"));
  const bool espacio = s[k].tok.espacio;
  s.erase(s.begin() + static_cast<long>(k), s.begin() + static_cast<long>(fin));
  // The first node after the removed span keeps a space if either it or TOP had one, so SELECT TOP
  // 5 a still prints SELECT a.
  if (k < s.size() && s[k].EsHoja()) s[k].tok.espacio = espacio || s[k].tok.espacio;
  return t;
}

// Inserts LIMIT at donde. Nothing is inserted when there is no TOP or when TOP means 100 per cent.
void AgregarLimite(Secuencia& s, size_t donde, const Tope& t) {
  if (!t.hay || t.sinLimite) return;
  if (t.porcentaje) {
    // TOP n PERCENT: n per cent of the rows the block gives, rounded up.
    size_t select = 0;
    while (select < donde && !s[select].EsPalabra(QLatin1StringView("SELECT"))) ++select;
    size_t fin = select;
    while (fin < donde && !(s[fin].EsPalabra(QLatin1StringView("ORDER")) && fin + 1 < donde &&
                            s[fin + 1].EsPalabra(QLatin1StringView("BY"))))
      ++fin;
    Secuencia bloque(s.begin() + static_cast<long>(select), s.begin() + static_cast<long>(fin));
    if (!bloque.empty()) bloque.front().tok.espacio = false;
    Nodo n = t.valor;
    n.tok.espacio = true;
    // The LIMIT is the ceiling of n per cent of the block's row count. With 7 rows and TOP 50
    // PERCENT, c = 3.5, CAST gives 3 and (3.5 > 3) adds 1, so LIMIT 4; with 8 rows, c = 4.0 and
    // the limit is 4.
    Secuencia cuenta = DesdeTexto(QStringLiteral(
        "SELECT CAST(c AS INTEGER) + (c > CAST(c AS INTEGER)) FROM (SELECT COUNT(*) * 1.0 * tamblor_n / 100 AS c FROM "
        "tamblor_origen)"));
    cuenta.front().tok.espacio = false;
    Nodo origen = Grupo(std::move(bloque), true);
    // The placeholder words are swapped for the TOP value and the grouped block once the text has
    // been parsed.
    Recorrer(cuenta, [&n, &origen](Secuencia& q) {
      for (Nodo& h : q) {
        if (h.EsPalabra(QLatin1StringView("tamblor_n"))) h = n;
        else if (h.EsPalabra(QLatin1StringView("tamblor_origen"))) h = origen;
      }
    });
    s.insert(s.begin() + static_cast<long>(donde), {Palabra(QStringLiteral("LIMIT")), Grupo(std::move(cuenta), true)});
    return;
  }
  Nodo valor = t.valor;
  valor.tok.espacio = true;
  s.insert(s.begin() + static_cast<long>(donde), {Palabra(QStringLiteral("LIMIT")), valor});
}

bool EsCompuesto(const Nodo& n) { return PalabraEn(n, {"UNION", "EXCEPT", "INTERSECT"}); }

}  // namespace

// A plain query loses the TOP of its first SELECT, and LIMIT goes at the end of the sequence,
// after any ORDER BY. A compound (UNION, EXCEPT, INTERSECT) handles each part on its own.
void TopALimit(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    bool compuesto = std::any_of(s.begin(), s.end(), EsCompuesto);
    if (!compuesto) {
      for (size_t i = 0; i < s.size(); ++i) {
        if (!s[i].EsPalabra(QLatin1StringView("SELECT"))) continue;
        Tope t = QuitarTop(s, i);
        AgregarLimite(s, s.size(), t);
        break;  // one query block per level
      }
      return;
    }
    // A compound: each part with TOP becomes SELECT * FROM (part LIMIT n).
    size_t inicio = 0;
    while (inicio < s.size()) {
      size_t fin = inicio;
      while (fin < s.size() && !EsCompuesto(s[fin])) ++fin;
      // Only the last part can carry the compound's ORDER BY; it is cut off before that clause, so
      // the ordering stays on the whole result.
      const bool ultima = fin == s.size();
      size_t seleccion = inicio;
      while (seleccion < fin && !s[seleccion].EsPalabra(QLatin1StringView("SELECT"))) ++seleccion;
      if (seleccion < fin) {
        Tope t = QuitarTop(s, seleccion);
        if (t.hay) {
          // QuitarTop erased nodes, so the part's end is found again.
          fin = inicio;
          while (fin < s.size() && !EsCompuesto(s[fin])) ++fin;
          size_t corte = fin;
          if (ultima)
            for (size_t k = seleccion; k + 1 < fin; ++k)
              if (s[k].EsPalabra(QLatin1StringView("ORDER")) && s[k + 1].EsPalabra(QLatin1StringView("BY"))) {
                corte = k;
                break;
              }
          // A part with TOP is wrapped: SELECT TOP 2 a FROM T UNION SELECT b FROM U becomes SELECT
          // * FROM (SELECT a FROM T LIMIT 2) UNION SELECT b FROM U.
          Secuencia parte(s.begin() + static_cast<long>(seleccion), s.begin() + static_cast<long>(corte));
          if (!parte.empty()) parte.front().tok.espacio = false;
          AgregarLimite(parte, parte.size(), t);
          Secuencia nueva{Palabra(QStringLiteral("SELECT")), Operador(QStringLiteral("*")),
                          Palabra(QStringLiteral("FROM")), Grupo(std::move(parte), true)};
          nueva.front().tok.espacio = s[seleccion].tok.espacio;
          s.erase(s.begin() + static_cast<long>(seleccion), s.begin() + static_cast<long>(corte));
          s.insert(s.begin() + static_cast<long>(seleccion), nueva.begin(), nueva.end());
          // The part now holds the four new nodes plus whatever lay between the cut and its old
          // end, such as a trailing ORDER BY.
          fin = seleccion + nueva.size() + (fin - corte);
        }
      }
      // Steps past the operator and the ALL of UNION ALL to the next part.
      inicio = fin + 1;
      while (inicio < s.size() && s[inicio].EsPalabra(QLatin1StringView("ALL"))) ++inicio;
    }
  });
}

// ---- "+" ---------------------------------------------------------------------

namespace {

// The type inferred for a term of a "+" chain; Desconocido when nothing in the term tells.
enum class Tipo { Desconocido, Texto, Numero, Fecha };

// Frontiers bound the runs that the "+" and integer rules rewrite: commas, ";", comparison
// operators and clause keywords. LEFT or RIGHT followed by a group is a function call, not a join,
// so it is not a frontier.
bool EsFrontera(const Secuencia& s, size_t i) {
  const Nodo& n = s[i];
  if (n.Es(TipoToken::Coma) || n.Es(TipoToken::PuntoYComa)) return true;
  if (n.Es(TipoToken::Operador)) {
    // "=", "<", ">", "<=", ">=", "<>", "!=", "!<", "!>".
    const QString& o = n.tok.texto;
    if (o.size() == 1) return o[0] == u'=' || o[0] == u'<' || o[0] == u'>';
    if (o.size() != 2) return false;
    const QChar a = o[0], b = o[1];
    return (a == u'<' && (b == u'=' || b == u'>')) || (a == u'>' && b == u'=') ||
           (a == u'!' && (b == u'=' || b == u'<' || b == u'>'));
  }
  if (!n.Es(TipoToken::Palabra)) return false;
  static const ConjuntoPalabras kFronteras{
      "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "AS", "ON", "IN", "IS", "LIKE", "BETWEEN",
      "ESCAPE", "ORDER", "GROUP", "BY", "HAVING", "UNION", "ALL", "EXCEPT", "INTERSECT", "DISTINCT",
      "TOP", "PERCENT", "LIMIT", "OFFSET", "SET", "VALUES", "INTO", "JOIN", "INNER", "LEFT", "RIGHT",
      "FULL", "OUTER", "CROSS", "APPLY", "WHEN", "THEN", "ELSE", "END", "EXISTS", "ASC", "DESC",
      "INSERT", "UPDATE", "DELETE", "WITH", "COLLATE", "DEFAULT", "CONSTRAINT", "PRIMARY", "KEY",
      "REFERENCES", "FOREIGN", "CHECK", "UNIQUE", "CREATE", "TABLE", "VIEW", "INDEX", "ALTER",
      "DROP", "ADD", "COLUMN", "OVER", "PARTITION", "ROWS", "RETURN", "IF", "PRINT", "TO", "FOR",
      "ANY", "SOME", "IDENTITY"};
  if (!kFronteras.Contiene(n.tok.texto)) return false;
  return !(PalabraEn(n, {"LEFT", "RIGHT"}) && i + 1 < s.size() && s[i + 1].EsGrupo());
}

// Each run of `s` between frontiers in turn: `reescribir(i, fin)` gives the
// run [i, fin) rewritten, or nothing to leave it as it is.
void PorTramos(Secuencia& s, const std::function<std::optional<Secuencia>(size_t, size_t)>& reescribir) {
  size_t i = 0;
  while (i < s.size()) {
    if (EsFrontera(s, i)) {
      ++i;
      continue;
    }
    size_t fin = i;
    while (fin < s.size() && !EsFrontera(s, fin)) ++fin;
    std::optional<Secuencia> nuevo = reescribir(i, fin);
    if (!nuevo) {
      i = fin;
      continue;
    }
    s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(fin));
    s.insert(s.begin() + static_cast<long>(i), nuevo->begin(), nuevo->end());
    i += nuevo->size();
  }
}

bool EsTipoNumerico(const QString& t) {
  return EnLista(t, {"INT", "INTEGER", "BIGINT", "SMALLINT", "TINYINT", "BIT", "FLOAT", "REAL", "DECIMAL", "NUMERIC",
                     "MONEY", "SMALLMONEY", "DEC"});
}

bool EsTipoFecha(const QString& t) {
  return EnLista(t, {"DATETIME", "SMALLDATETIME", "DATE", "DATETIME2", "TIME", "DATETIMEOFFSET"});
}

Tipo TipoDeTipo(const QString& t) {
  if (EsTipoTexto(t)) return Tipo::Texto;
  if (EsTipoNumerico(t)) return Tipo::Numero;
  if (EsTipoFecha(t)) return Tipo::Fecha;
  return Tipo::Desconocido;
}

Tipo Clasificar(const Secuencia& termino);

// Decides the type from the function's name. For CONVERT, the type named as the first argument
// decides; for CAST, the type after AS. For ISNULL, COALESCE, NULLIF, MAX and MIN, any text
// argument makes the result text; otherwise the last known argument type is used.
Tipo ClasificarLlamada(const QString& nombre, const Secuencia& args) {
  if (EnLista(nombre, {"UPPER", "LOWER", "LTRIM", "RTRIM", "TRIM", "LEFT", "RIGHT", "SUBSTRING", "REPLACE", "STR",
                       "SPACE", "REPLICATE", "CHAR", "NCHAR", "QUOTENAME", "DB_NAME", "USER_NAME", "SUSER_SNAME",
                       "REVERSE", "STUFF", "CONCAT", "FORMAT", "DATENAME", "NEWID"}))
    return Tipo::Texto;
  if (EnLista(nombre, {"LEN", "DATALENGTH", "COUNT", "COUNT_BIG", "CHARINDEX", "PATINDEX", "ABS", "ROUND", "FLOOR",
                       "CEILING", "YEAR", "MONTH", "DAY", "DATEDIFF", "DATEPART", "ASCII", "UNICODE", "SCOPE_IDENTITY",
                       "ISNUMERIC", "SIGN", "POWER", "SQRT"}))
    return Tipo::Numero;
  if (EnLista(nombre, {"GETDATE", "GETUTCDATE", "SYSDATETIME", "DATEADD"})) return Tipo::Fecha;
  if (nombre.compare(QLatin1StringView("CONVERT"), Qt::CaseInsensitive) == 0 && !args.empty() &&
      args.front().EsNombre())
    return TipoDeTipo(args.front().tok.texto);
  if (nombre.compare(QLatin1StringView("CAST"), Qt::CaseInsensitive) == 0) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (args[i].EsPalabra(QLatin1StringView("AS")) && args[i + 1].EsNombre()) return TipoDeTipo(args[i + 1].tok.texto);
  }
  if (EnLista(nombre, {"ISNULL", "COALESCE", "NULLIF", "MAX", "MIN"})) {
    Tipo t = Tipo::Desconocido;
    for (const Secuencia& a : Argumentos(args)) {
      const Tipo ta = Clasificar(a);
      if (ta == Tipo::Texto) return Tipo::Texto;
      if (ta != Tipo::Desconocido) t = ta;
    }
    return t;
  }
  return Tipo::Desconocido;
}

// For one node, a string is text, a number or an @@ variable is a number, and CURRENT_TIMESTAMP is
// a date. A group that is not a subquery is classified by its nodes with + and - skipped, and text
// wins: ('a' + x) is text. A call, or a signed number, is handled below.
Tipo Clasificar(const Secuencia& t) {
  if (t.size() == 1) {
    const Nodo& n = t[0];
    if (n.Es(TipoToken::Cadena)) return Tipo::Texto;
    if (n.Es(TipoToken::Numero)) return Tipo::Numero;
    if (n.Es(TipoToken::Variable) && n.tok.texto.startsWith(QLatin1StringView("@@"))) return Tipo::Numero;
    if (n.EsGrupo()) {
      const bool subconsulta = std::any_of(n.hijos.begin(), n.hijos.end(),
                                           [](const Nodo& h) { return h.EsPalabra(QLatin1StringView("SELECT")); });
      if (subconsulta) return Tipo::Desconocido;
      Tipo r = Tipo::Desconocido;
      for (const Nodo& h : n.hijos) {
        if (h.EsOperador(QLatin1StringView("+")) || h.EsOperador(QLatin1StringView("-"))) continue;
        const Tipo th = Clasificar(Secuencia{h});
        if (th == Tipo::Texto) return Tipo::Texto;
        if (th != Tipo::Desconocido) r = th;
      }
      return r;
    }
    if (n.EsPalabra(QLatin1StringView("CURRENT_TIMESTAMP"))) return Tipo::Fecha;
    if (n.EsPalabra(QLatin1StringView("SYSTEM_USER"))) return Tipo::Texto;
    return Tipo::Desconocido;
  }
  if (t.size() == 2 && EsLlamada(t, 0)) return ClasificarLlamada(t[0].tok.texto, t[1].hijos);
  if (t.size() == 2 && (t[0].EsOperador(QLatin1StringView("-")) || t[0].EsOperador(QLatin1StringView("+"))) &&
      t[1].Es(TipoToken::Numero))
    return Tipo::Numero;
  return Tipo::Desconocido;
}

// A term that can stand beside "||" without parentheses.
bool EsSimple(const Secuencia& t) {
  if (t.size() == 1) return true;
  if (t.size() == 2 && EsLlamada(t, 0)) return true;
  for (const Nodo& n : t)
    if (!n.EsNombre() && !n.EsOperador(QLatin1StringView("."))) return false;
  return true;
}

// When wrapping, the term's leading space moves from its first node onto the new group.
Secuencia Envolver(Secuencia t) {
  if (EsSimple(t)) return t;
  const bool espacio = !t.empty() && t.front().tok.espacio;
  if (!t.empty()) t.front().tok.espacio = false;
  return Secuencia{Grupo(std::move(t), espacio)};
}

void Anexar(Secuencia& a, Secuencia b) {
  for (Nodo& n : b) a.push_back(std::move(n));
}

// Rewrites one run of terms joined by + and -.
Secuencia ReescribirCadena(std::vector<Secuencia> terminos, const std::vector<QString>& ops) {
  const bool espacio = !terminos[0].empty() && terminos[0].front().tok.espacio;
  Secuencia acc = std::move(terminos[0]);
  Tipo tipoAcc = Clasificar(acc);
  bool concatenado = false;  // acc is a chain of || already
  for (size_t k = 0; k < ops.size(); ++k) {
    Secuencia t = std::move(terminos[k + 1]);
    const Tipo tipoT = Clasificar(t);
    if (ops[k] == u'-') {
      if (tipoAcc == Tipo::Fecha && tipoT == Tipo::Numero) {
        Secuencia negativo{Operador(QStringLiteral("-"), false), Grupo(std::move(t), false)};
        acc = Llamada(QStringLiteral("TSQL_MASDIAS"), {std::move(acc), std::move(negativo)}, espacio);
      } else {
        acc.push_back(Operador(QStringLiteral("-")));
        Anexar(acc, std::move(t));
        tipoAcc = Tipo::Numero;
      }
      concatenado = false;
      continue;
    }
    const bool textoYNumero = (tipoAcc == Tipo::Texto && tipoT == Tipo::Numero) ||
                              (tipoAcc == Tipo::Numero && tipoT == Tipo::Texto);
    if (textoYNumero) {
      // The server converts the text to a number here.
      acc = Llamada(QStringLiteral("TSQL_SUMA"), {std::move(acc), std::move(t)}, espacio);
      tipoAcc = Tipo::Numero;
      concatenado = false;
    } else if (tipoAcc == Tipo::Texto || tipoT == Tipo::Texto) {
      // Once a chain of "||" has been built it is extended as it stands, not wrapped in
      // parentheses again on each step.
      Secuencia nuevo = concatenado ? std::move(acc) : Envolver(std::move(acc));
      concatenado = true;
      nuevo.push_back(Operador(QStringLiteral("||")));
      Secuencia der = Envolver(std::move(t));
      if (!der.empty()) der.front().tok.espacio = true;
      Anexar(nuevo, std::move(der));
      acc = std::move(nuevo);
      tipoAcc = Tipo::Texto;
    } else if (tipoAcc == Tipo::Fecha || tipoT == Tipo::Fecha) {
      const bool fechaIzq = tipoAcc == Tipo::Fecha;
      Secuencia fecha = fechaIzq ? std::move(acc) : std::move(t);
      Secuencia dias = fechaIzq ? std::move(t) : std::move(acc);
      acc = Llamada(QStringLiteral("TSQL_MASDIAS"), {std::move(fecha), std::move(dias)}, espacio);
      tipoAcc = Tipo::Fecha;
      concatenado = false;
    } else if (tipoAcc == Tipo::Numero || tipoT == Tipo::Numero) {
      acc.push_back(Operador(QStringLiteral("+")));
      Anexar(acc, std::move(t));
      tipoAcc = Tipo::Numero;
      concatenado = false;
    } else {
      acc = Llamada(QStringLiteral("TSQL_SUMA"), {std::move(acc), std::move(t)}, espacio);
      tipoAcc = Tipo::Desconocido;
      concatenado = false;
    }
  }
  // The result takes the first term's leading space, since calls and groups may have replaced its
  // first node.
  if (!acc.empty()) acc.front().tok.espacio = espacio;
  return acc;
}

bool EsOperadorAritmetico(const Nodo& n) {
  return n.Es(TipoToken::Operador) && !n.EsOperador(QLatin1StringView("."));
}

}  // namespace

// Splits each run at binary + and -. An operator counts as binary only when the current term is
// non-empty and does not already end with an operator, so in a + -1 the minus is unary. Runs
// without a binary "+", or ending in an operator, are left unchanged.
void SumasDeTexto(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    PorTramos(s, [&s](size_t i, size_t fin) -> std::optional<Secuencia> {
      // Split [i, fin) at binary + and -.
      std::vector<Secuencia> terminos(1);
      std::vector<QString> ops;
      bool hayMas = false;
      for (size_t k = i; k < fin; ++k) {
        const Nodo& n = s[k];
        const bool binario = (n.EsOperador(QLatin1StringView("+")) || n.EsOperador(QLatin1StringView("-"))) &&
                             !terminos.back().empty() && !EsOperadorAritmetico(terminos.back().back());
        if (binario) {
          if (n.tok.texto == u'+') hayMas = true;
          ops.push_back(n.tok.texto);
          terminos.emplace_back();
          continue;
        }
        terminos.back().push_back(n);
      }
      if (!hayMas || terminos.back().empty()) return std::nullopt;
      return ReescribirCadena(std::move(terminos), ops);
    });
  });
}

// ---- date literals -------------------------------------------------------------

namespace {

// Whether the text is a date of three numbers, read in the connection's
// order (SET DATEFORMAT) when the statement runs.
bool EnOrdenDeSesion(const QString& texto) {
  static const QRegularExpression numeros(QStringLiteral("^\\s*\\d{1,2}[/.-]\\d{1,2}[/.-]\\d{4}(?:\\s|$)"));
  return numeros.match(texto).hasMatch();
}

// Whether the text is a year-first date with a fraction of a second, which
// a DATETIME holds to 1/300 s: .999 is the next second.
bool ConFraccion(const QString& texto) {
  static const QRegularExpression fraccion(
      QStringLiteral("^\\s*\\d{4}-?\\d{2}-?\\d{2}[ T]\\d{1,2}:\\d{2}:\\d{2}[.]\\d+\\s*$"));
  return fraccion.match(texto).hasMatch();
}

// 'dd/mm/yyyy[ hh:mm[:ss]]' or 'yyyymmdd hh:mm:ss' (the servers' literal) as
// the stored 'yyyy-mm-dd hh:mm:ss'; empty when it is no such date.
QString FechaIso(const QString& texto) {
  static const QRegularExpression dmy(
      QStringLiteral("^\\s*(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
  static const QRegularExpression ymd(
      QStringLiteral("^\\s*(\\d{4})(\\d{2})(\\d{2})\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
  static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})()()()\\s*$"));
  int d = 0, m = 0, a = 0, h = 0, mi = 0, se = 0;
  QRegularExpressionMatch r = dmy.match(texto);
  if (r.hasMatch()) {
    d = r.captured(1).toInt();
    m = r.captured(2).toInt();
    a = r.captured(3).toInt();
  } else {
    r = ymd.match(texto);
    if (!r.hasMatch()) r = iso.match(texto);
    if (!r.hasMatch()) return {};
    a = r.captured(1).toInt();
    m = r.captured(2).toInt();
    d = r.captured(3).toInt();
  }
  h = r.captured(4).toInt();
  mi = r.captured(5).toInt();
  se = r.captured(6).toInt();
  // Only the ranges are checked: month 1 to 12, day 1 to 31, hour up to 23, minute and second up
  // to 59. Anything outside gives an empty result and the literal stays as written.
  if (m < 1 || m > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 59) return {};
  return QStringLiteral("%1-%2-%3 %4:%5:%6")
      .arg(a, 4, 10, QChar(u'0'))
      .arg(m, 2, 10, QChar(u'0'))
      .arg(d, 2, 10, QChar(u'0'))
      .arg(h, 2, 10, QChar(u'0'))
      .arg(mi, 2, 10, QChar(u'0'))
      .arg(se, 2, 10, QChar(u'0'));
}

bool EsComparacion(const Nodo& n) {
  return n.Es(TipoToken::Operador) && EnLista(n.tok.texto, {"=", "<", ">", "<=", ">=", "<>", "!="});
}

// Whether s[i] is the value of an assignment "SET [t.]col = value" or
// ", [t.]col = value" of an UPDATE: the column's own type converts it there.
bool EsAsignacion(const Secuencia& s, size_t i) {
  if (s.empty() || !s[0].EsPalabra(QLatin1StringView("UPDATE")) || i < 3 || !s[i - 1].EsOperador(QLatin1StringView("=")) ||
      !s[i - 2].EsNombre())
    return false;
  size_t antes = i - 3;
  if (s[antes].EsOperador(QLatin1StringView(".")) && antes >= 2 && s[antes - 1].EsNombre()) antes -= 2;
  if (!s[antes].EsPalabra(QLatin1StringView("SET")) && !s[antes].Es(TipoToken::Coma)) return false;
  for (size_t k = 0; k < antes; ++k)
    if (s[k].EsPalabra(QLatin1StringView("SET"))) return true;
  return s[antes].EsPalabra(QLatin1StringView("SET"));
}

}  // namespace

// Rewrites string literals that sit beside a comparison or within BETWEEN ... AND. Literals marked
// soloTexto are skipped, and so are assignment values in the statement's top sequence, whose
// conversion the column's type decides.
void LiteralesDeFecha(Secuencia& raiz, const ContextoTraduccion* contexto) {
  Recorrer(raiz, [&raiz, contexto](Secuencia& s) {
    for (size_t i = 0; i < s.size(); ++i) {
      if (!s[i].Es(TipoToken::Cadena) || s[i].tok.soloTexto) continue;
      if (&s == &raiz && EsAsignacion(s, i)) continue;
      const bool trasComparacion = i > 0 && EsComparacion(s[i - 1]);
      const bool anteComparacion = i + 1 < s.size() && EsComparacion(s[i + 1]);
      const bool enBetween = i > 0 && (s[i - 1].EsPalabra(QLatin1StringView("BETWEEN")) ||
                                       (s[i - 1].EsPalabra(QLatin1StringView("AND")) && i > 2 &&
                                        s[i - 3].EsPalabra(QLatin1StringView("BETWEEN"))));
      if (!trasComparacion && !anteComparacion && !enBetween) continue;
      const QString texto = ContenidoCadena(s[i].tok);
      // Day and month in the connection's order: (TSQL_FECHA_ESCRITA(...))
      // gives the stored form when the statement runs, one node in place of
      // the literal.
      // A fraction beside a DATETIME2 or TIME column keeps its digits.
      auto deFraccion = [&] {
        if (!ConFraccion(texto)) return false;
        // k is the column on the other side of the literal: i - 2 for x = 'lit' and BETWEEN 'lit',
        // i + 2 for 'lit' = x, and i - 4 for the upper bound after AND. A column with a DATETIME2
        // or TIME precision keeps its fractional literal untouched.
        const size_t k = trasComparacion ? i - 2 : anteComparacion ? i + 2 : s[i - 1].EsPalabra(QLatin1StringView("AND")) ? i - 4 : i - 2;
        return !(contexto && k < s.size() && s[k].EsNombre() && contexto->PrecisionDeColumna(s[k].tok.texto) >= 0);
      };
      const bool enSesion = EnOrdenDeSesion(texto) || deFraccion();
      const QString iso = enSesion ? QString() : FechaIso(texto);
      if (!enSesion && iso.isEmpty()) continue;
      auto enForma = [&](bool espacio) {
        if (!enSesion) return Literal(iso, espacio);
        Nodo literal = s[i];
        literal.tok.espacio = false;
        return Grupo(Llamada(QStringLiteral("TSQL_FECHA_ESCRITA"), {Secuencia{literal}}, false), espacio);
      };
      // The last term of a BETWEEN has no operator after it.
      const Nodo* op = trasComparacion ? &s[i - 1] : anteComparacion ? &s[i + 1] : nullptr;
      const bool igual = op && op->EsOperador(QLatin1StringView("="));
      const bool distinto = op && (op->EsOperador(QLatin1StringView("<>")) || op->EsOperador(QLatin1StringView("!=")));
      // Equality is kept in two forms: x = '2024-03-05' becomes x IN ('2024-03-05', '2024-03-05
      // 00:00:00'), and <> or != becomes NOT IN.
      if (!enBetween && (igual || distinto)) {
        // Equality keeps matching a text column that holds the literal as
        // written, and matches a date column in its stored form.
        const size_t posOp = trasComparacion ? i - 1 : i + 1;
        Secuencia lista{s[i], Coma(), enForma(true)};
        lista.front().tok.espacio = false;
        Secuencia reemplazo;
        if (distinto) reemplazo.push_back(Palabra(QStringLiteral("NOT")));
        reemplazo.push_back(Palabra(QStringLiteral("IN")));
        reemplazo.push_back(Grupo(std::move(lista), true));
        if (trasComparacion) {
          s.erase(s.begin() + static_cast<long>(posOp), s.begin() + static_cast<long>(i) + 1);
          s.insert(s.begin() + static_cast<long>(posOp), reemplazo.begin(), reemplazo.end());
          // i lands on the new group, the last node inserted.
          i = posOp + reemplazo.size() - 1;
        } else {
          // 'lit' = x: swap the sides so that x IN (...) reads the same.
          if (posOp + 1 >= s.size()) continue;
          Nodo otro = s[posOp + 1];
          otro.tok.espacio = s[i].tok.espacio;
          s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(posOp) + 2);
          Secuencia todo{otro};
          Anexar(todo, std::move(reemplazo));
          s.insert(s.begin() + static_cast<long>(i), todo.begin(), todo.end());
          i += todo.size() - 1;
        }
      } else {
        s[i] = enForma(s[i].tok.espacio);
      }
    }
  });
}

// ---- functions -------------------------------------------------------------------

namespace {

Secuencia ComoSecuencia(Nodo n) { return Secuencia{std::move(n)}; }

QString Mayus(const QString& s) { return s.toUpper(); }

// The target of CONVERT or CAST: a type name and its (length) or (p, s).
struct TipoDestino {
  QString nombre;
  // The length comes from the first parenthesised argument; escala is -1 when no second argument
  // is given.
  int longitud = -2;  // -2 none given, -1 MAX
  int escala = -1;
};

// DECIMAL(10, 2) gives DECIMAL, 10, 2; VARCHAR(MAX) gives length -1; a bare INT keeps length -2.
// The name is upper-cased.
TipoDestino LeerTipo(const Secuencia& t) {
  TipoDestino d;
  if (t.empty() || !t[0].EsNombre())
    throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("AS")});
  d.nombre = Mayus(t[0].tok.texto);
  if (t.size() > 1 && t[1].EsGrupo()) {
    const auto args = Argumentos(t[1].hijos);
    if (!args.empty() && !args[0].empty()) {
      if (args[0][0].EsPalabra(QLatin1StringView("MAX")))
        d.longitud = -1;
      else
        d.longitud = args[0][0].tok.texto.toInt();
    }
    if (args.size() > 1 && !args[1].empty()) d.escala = args[1][0].tok.texto.toInt();
  }
  return d;
}

Nodo Numero(long long v) { return Hoja(TipoToken::Numero, QString::number(v), true); }
Nodo Nulo() { return Palabra(QStringLiteral("NULL")); }

// The type a value converted to binary comes from, as TSQL_BINARIO reads
// it: an integer type, "N" (Unicode text), "T" (text), or empty when only
// the value can tell. A decimal or float has bytes of its own layout on a
// server: refused, as an integer literal beyond INT is (a decimal there).
QString OrigenBinario(const Secuencia& valor, const QString& destino) {
  auto rechazar = [&destino](const QString& origen) {
    throw FalloTraduccion(QStringLiteral("No se permite la conversión explícita del tipo de datos %1 a %2.")
                              .arg(origen.toLower(), destino.toLower()),
                          529);
  };
  size_t i = 0;
  if (valor.size() == 2 && (valor[0].EsOperador(QLatin1StringView("-")) || valor[0].EsOperador(QLatin1StringView("+"))))
    i = 1;
  if (valor.size() == i + 1 && valor[i].Es(TipoToken::Numero)) {
    const QString t = valor[i].tok.texto;
    if (t.contains(u'e', Qt::CaseInsensitive)) rechazar(QStringLiteral("float"));
    if (t.contains(u'.')) rechazar(QStringLiteral("numeric"));
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    const long long limite = i == 1 && valor[0].EsOperador(QLatin1StringView("-")) ? 2147483648LL : 2147483647LL;
    if (!ok || v > limite) rechazar(QStringLiteral("numeric"));
    return QStringLiteral("INT");
  }
  if (valor.size() == 1 && valor[0].Es(TipoToken::Cadena))
    // N'...' is longer in the batch than its quoted text.
    return valor[0].tok.fin - valor[0].tok.inicio > valor[0].tok.texto.size() ? QStringLiteral("N") : QStringLiteral("T");
  if (valor.size() == 2 && EsLlamada(valor, 0)) {
    QString tipo;
    const Secuencia& a = valor[1].hijos;
    if (valor[0].EsPalabra(QLatin1StringView("CONVERT")) && !a.empty() && a[0].EsNombre()) tipo = Mayus(a[0].tok.texto);
    if (valor[0].EsPalabra(QLatin1StringView("CAST")))
      for (size_t k = 0; k + 1 < a.size(); ++k)
        if (a[k].EsPalabra(QLatin1StringView("AS")) && a[k + 1].EsNombre()) tipo = Mayus(a[k + 1].tok.texto);
    if (EnLista(tipo, {"INT", "INTEGER", "BIGINT", "SMALLINT", "TINYINT", "BIT"}))
      return tipo == u"INTEGER" ? QStringLiteral("INT") : tipo;
    if (EnLista(tipo, {"DECIMAL", "NUMERIC", "DEC", "FLOAT", "REAL", "MONEY", "SMALLMONEY"})) rechazar(tipo);
    if (EnLista(tipo, {"NCHAR", "NVARCHAR", "NTEXT", "SYSNAME"})) return QStringLiteral("N");
    if (EsTipoTexto(tipo)) return QStringLiteral("T");
  }
  return {};
}

// The precision of a DATETIME2(n) or TIME(n) value: a conversion to one, or
// a column declared so; -1 for any other value.
int PrecisionDeValor(const Secuencia& valor, const ContextoTraduccion& contexto) {
  if (valor.size() == 2 && EsLlamada(valor, 0)) {
    const Secuencia& a = valor[1].hijos;
    Secuencia tipo;
    if (valor[0].EsPalabra(QLatin1StringView("CONVERT")) && !a.empty()) tipo = Argumentos(a).front();
    if (valor[0].EsPalabra(QLatin1StringView("CAST")))
      for (size_t k = 0; k + 1 < a.size(); ++k)
        if (a[k].EsPalabra(QLatin1StringView("AS"))) tipo.assign(a.begin() + static_cast<long>(k) + 1, a.end());
    if (tipo.empty() || !tipo[0].EsNombre() || !EnLista(tipo[0].tok.texto, {"DATETIME2", "TIME"})) return -1;
    if (tipo.size() > 1 && tipo[1].EsGrupo() && tipo[1].hijos.size() == 1 && tipo[1].hijos[0].Es(TipoToken::Numero))
      return std::clamp(tipo[1].hijos[0].tok.texto.toInt(), 0, 7);
    return 7;
  }
  // A column, its table or alias before it.
  for (size_t k = 0; k < valor.size(); ++k)
    if (k % 2 == 0 ? !valor[k].EsNombre() : !valor[k].EsOperador(QLatin1StringView("."))) return -1;
  return valor.size() % 2 == 1 ? contexto.PrecisionDeColumna(valor.back().tok.texto) : -1;
}

// Maps a CONVERT or CAST target onto the TSQL_ function for its family, passing the value, the
// style where one applies, and the size data that family's function reads.
Secuencia Conversion(const TipoDestino& tipo, Secuencia valor, Secuencia estilo, bool espacio,
                     const ContextoTraduccion& contexto) {
  const QString& n = tipo.nombre;
  if (EsTipoTexto(n) || n == u"UNIQUEIDENTIFIER") {
    // Text defaults to length 30. TEXT, NTEXT and MAX give -1, UNIQUEIDENTIFIER gives 36 and
    // SYSNAME gives 128.
    long long longitud = tipo.longitud == -2 ? 30 : tipo.longitud;
    if (n == u"TEXT" || n == u"NTEXT" || tipo.longitud == -1) longitud = -1;
    if (n == u"UNIQUEIDENTIFIER") longitud = 36;
    if (n == u"SYSNAME") longitud = 128;
    const bool fijo = n == u"CHAR" || n == u"NCHAR";
    if (fijo && tipo.longitud == -2) longitud = 30;
    if (estilo.empty()) estilo = ComoSecuencia(Nulo());
    // Flags: 1 fixed length, 4 not Unicode (a number too long shows "*"),
    // 16 * (n + 1) a DATETIME2(n) or TIME(n) shown with n digits.
    const bool ansi = n == u"CHAR" || n == u"VARCHAR" || n == u"CHARACTER" || n == u"TEXT";
    const int precision = PrecisionDeValor(valor, contexto);
    // The flags add up as follows: CHAR(10) of a DATETIME2(3) value gives 1 | 4 | 16 * 4 = 69,
    // while NVARCHAR of a non-date value gives 0.
    return Llamada(QStringLiteral("TSQL_TEXTO"),
                   {std::move(valor), std::move(estilo), ComoSecuencia(Numero(longitud)),
                    ComoSecuencia(Numero((fijo ? 1 : 0) | (ansi ? 4 : 0) | 16 * (precision + 1)))},
                   espacio);
  }
  if (EsTipoFecha(n)) {
    if (estilo.empty()) estilo = ComoSecuencia(Nulo());
    const bool fraccion = n == u"DATETIME2" || n == u"TIME" || n == u"DATETIMEOFFSET";
    // A fractional type keeps its written precision in the literal, as in 'DATETIME2(3)'; other
    // date types pass their bare name.
    const QString conPrecision = fraccion && tipo.longitud >= 0 ? QStringLiteral("%1(%2)").arg(n).arg(tipo.longitud) : n;
    return Llamada(QStringLiteral("TSQL_FECHA"), {std::move(valor), std::move(estilo), ComoSecuencia(Literal(conPrecision))},
                   espacio);
  }
  if (EnLista(n, {"INT", "INTEGER", "BIGINT", "SMALLINT", "TINYINT"}))
    return Llamada(QStringLiteral("TSQL_ENTERO"), {std::move(valor), ComoSecuencia(Literal(n))}, espacio);
  if (n == u"BIT") return Llamada(QStringLiteral("TSQL_BIT"), {std::move(valor)}, espacio);
  if (n == u"FLOAT" || n == u"REAL")
    return Llamada(QStringLiteral("TSQL_DECIMAL"), {std::move(valor), ComoSecuencia(Nulo())}, espacio);
  if (EnLista(n, {"DECIMAL", "NUMERIC", "DEC", "MONEY", "SMALLMONEY"})) {
    // TSQL_DEC(value, precision, scale, the server's name): rounded to the
    // scale, refused beyond the precision.
    long long precision = tipo.longitud < 0 ? 18 : std::clamp<long long>(tipo.longitud, 1, 38);
    long long escala = tipo.escala < 0 ? 0 : std::min<long long>(tipo.escala, precision);
    QString nombre = QStringLiteral("numeric");
    if (n == u"MONEY") precision = 19, escala = 4, nombre = QStringLiteral("money");
    if (n == u"SMALLMONEY") precision = 10, escala = 4, nombre = QStringLiteral("smallmoney");
    return Llamada(QStringLiteral("TSQL_DEC"),
                   {std::move(valor), ComoSecuencia(Numero(precision)), ComoSecuencia(Numero(escala)),
                    ComoSecuencia(Literal(nombre))},
                   espacio);
  }
  if (EnLista(n, {"VARBINARY", "BINARY", "IMAGE"})) {
    // TSQL_BINARIO(value, source type, length, fixed): the server's bytes.
    const QString origen = OrigenBinario(valor, n);
    // Binary defaults to length 30 and IMAGE has no limit (-1). The last argument is 1 only for
    // fixed-length BINARY.
    long long longitud = tipo.longitud == -2 ? 30 : tipo.longitud;
    if (n == u"IMAGE") longitud = -1;
    if (!valor.empty()) valor.front().tok.espacio = false;
    return Llamada(QStringLiteral("TSQL_BINARIO"),
                   {std::move(valor), ComoSecuencia(Literal(origen)), ComoSecuencia(Numero(longitud)),
                    ComoSecuencia(Numero(n == u"BINARY" ? 1 : 0))},
                   espacio);
  }
  // Any other name fails with error 243.
  throw FalloTraduccion(QStringLiteral("El tipo %1 no es un tipo de sistema definido.").arg(n), 243);
}

// The date part word of DATEADD and friends, as a literal.
Secuencia Parte(const Secuencia& a, const QString& funcion) {
  if (a.size() != 1 || !(a[0].EsNombre() || a[0].Es(TipoToken::Cadena)))
    throw FalloTraduccion(Condicion::ParteFechaNoValida, {Imprimir(a).trimmed(), funcion});
  QString p = a[0].Es(TipoToken::Cadena) ? ContenidoCadena(a[0].tok) : a[0].tok.texto;
  return ComoSecuencia(Literal(p.toLower(), false));
}

// Rewrites the call at s[i] (name) s[i+1] (arguments); returns the new nodes
// or an empty sequence when the function stays as it is.
Secuencia ReescribirLlamada(const QString& nombreOriginal, const Secuencia& contenido, bool espacio,
                            const ContextoTraduccion& contexto) {
  const QString nombre = Mayus(nombreOriginal);
  auto args = [&]() { return Argumentos(contenido); };
  auto renombrar = [&](const QString& nuevo) { return Llamada(nuevo, args(), espacio); };
  auto exigir = [&](const std::vector<Secuencia>& a, size_t minimo, size_t maximo) {
    if (a.size() < minimo || a.size() > maximo)
      throw FalloTraduccion(Condicion::NumeroDeArgumentos,
                            {nombre, CuentaDeArgumentos(static_cast<int>(minimo), static_cast<int>(maximo))});
  };
  // The server's count, before any function of the SQLite layer (whose own
  // count would name it) is given the call.
  // (A call an earlier rule wrote for that layer is counted by SQLite, whose
  // failure the engine words by the server's name and count.)
  if (int minimo = 0, maximo = 0;
      !nombre.startsWith(QLatin1StringView("TSQL_")) && ArgumentosDelServidor(nombre, minimo, maximo)) {
    // An empty group is no argument.
    exigir(contenido.empty() ? std::vector<Secuencia>{} : args(), static_cast<size_t>(minimo), static_cast<size_t>(maximo));
  }
  // The current local time is read with milliseconds and passed through TSQL_FECHA as a DATETIME,
  // which holds it at the server's resolution.
  if (nombre == u"GETDATE") {
    // A DATETIME: the milliseconds of the clock, to the server's 1/300 s.
    const Secuencia ahora = Llamada(QStringLiteral("STRFTIME"),
                                    {ComoSecuencia(Literal(QStringLiteral("%Y-%m-%d %H:%M:%f"), false)),
                                     ComoSecuencia(Literal(QStringLiteral("now"))),
                                     ComoSecuencia(Literal(QStringLiteral("localtime")))},
                                    false);
    return Llamada(QStringLiteral("TSQL_FECHA"),
                   {ahora, ComoSecuencia(Palabra(QStringLiteral("NULL"))), ComoSecuencia(Literal(QStringLiteral("DATETIME")))},
                   espacio);
  }
  if (nombre == u"SYSDATETIME")
    return Llamada(QStringLiteral("DATETIME"), {ComoSecuencia(Literal(QStringLiteral("now"), false)),
                                                 ComoSecuencia(Literal(QStringLiteral("localtime")))},
                   espacio);
  if (nombre == u"GETUTCDATE" || nombre == u"SYSUTCDATETIME")
    return Llamada(QStringLiteral("DATETIME"), {ComoSecuencia(Literal(QStringLiteral("now"), false))}, espacio);
  if (nombre == u"ISNULL") {
    auto a = args();
    exigir(a, 2, 2);
    return Llamada(QStringLiteral("IFNULL"), std::move(a), espacio);
  }
  if (nombre == u"LEN") {
    auto a = args();
    exigir(a, 1, 1);
    // LEN ignores trailing spaces, as LEN('ab  ') = 2, so the value is right-trimmed before
    // LENGTH.
    return Llamada(QStringLiteral("LENGTH"), {Llamada(QStringLiteral("RTRIM"), std::move(a), false)}, espacio);
  }
  if (nombre == u"LEFT") {
    auto a = args();
    exigir(a, 2, 2);
    // A negative length fails as on the server; a literal one cannot.
    const bool fijo = a[1].size() == 1 && a[1][0].Es(TipoToken::Numero);
    if (!fijo) return Llamada(QStringLiteral("TSQL_LEFT"), std::move(a), espacio);
    return Llamada(QStringLiteral("SUBSTR"), {std::move(a[0]), ComoSecuencia(Numero(1)), std::move(a[1])}, espacio);
  }
  if (nombre == u"SUBSTRING") return renombrar(QStringLiteral("TSQL_SUBSTRING"));
  if (nombre == u"RIGHT") return renombrar(QStringLiteral("TSQL_RIGHT"));
  if (nombre == u"UPPER") return renombrar(QStringLiteral("TSQL_UPPER"));
  if (nombre == u"LOWER") return renombrar(QStringLiteral("TSQL_LOWER"));
  if (nombre == u"CHARINDEX") return renombrar(QStringLiteral("TSQL_CHARINDEX"));
  if (nombre == u"REPLACE") return renombrar(QStringLiteral("TSQL_REPLACE"));
  if (nombre == u"STR") return renombrar(QStringLiteral("TSQL_STR"));
  if (nombre == u"SPACE") return renombrar(QStringLiteral("TSQL_SPACE"));
  if (nombre == u"REPLICATE") return renombrar(QStringLiteral("TSQL_REPLICATE"));
  if (nombre == u"ISNUMERIC") return renombrar(QStringLiteral("TSQL_ISNUMERIC"));
  if (nombre == u"NEWID") return renombrar(QStringLiteral("TSQL_NEWID"));
  if (nombre == u"CEILING") return renombrar(QStringLiteral("CEIL"));
  // A VARCHAR's characters are code page 1252's.
  if (nombre == u"ASCII") return renombrar(QStringLiteral("TSQL_ASCII"));
  if (nombre == u"CHAR") return renombrar(QStringLiteral("TSQL_CHAR"));
  // NCHAR takes a code point, so SQLite's CHAR serves; CHAR goes through TSQL_CHAR for its code
  // page.
  if (nombre == u"NCHAR") return renombrar(QStringLiteral("CHAR"));
  if (nombre == u"COUNT_BIG") return renombrar(QStringLiteral("COUNT"));
  if (nombre == u"SCOPE_IDENTITY") return Llamada(QStringLiteral("TSQL_ULTIMA_IDENTIDAD"), {}, espacio);
  if (nombre == u"SUSER_SNAME" || nombre == u"USER_NAME" || nombre == u"SUSER_NAME")
    return Llamada(QStringLiteral("TSQL_USUARIO"), {}, espacio);
  if (nombre == u"YEAR" || nombre == u"MONTH" || nombre == u"DAY") {
    auto a = args();
    exigir(a, 1, 1);
    // YEAR(d) becomes TSQL_DATEPART('year', d), and likewise for MONTH and DAY.
    return Llamada(QStringLiteral("TSQL_DATEPART"), {ComoSecuencia(Literal(nombre.toLower(), false)), std::move(a[0])},
                   espacio);
  }
  if (nombre == u"DATEPART") {
    auto a = args();
    exigir(a, 2, 2);
    return Llamada(QStringLiteral("TSQL_DATEPART"), {Parte(a[0], nombre), std::move(a[1])}, espacio);
  }
  if (nombre == u"DATEADD" || nombre == u"DATEDIFF") {
    auto a = args();
    exigir(a, 3, 3);
    return Llamada(nombre == u"DATEADD" ? QStringLiteral("TSQL_DATEADD") : QStringLiteral("TSQL_DATEDIFF"),
                   {Parte(a[0], nombre), std::move(a[1]), std::move(a[2])}, espacio);
  }
  if (nombre == u"CONVERT") {
    auto a = args();
    exigir(a, 2, 3);
    const TipoDestino tipo = LeerTipo(a[0]);
    // The value follows a comma in CONVERT(type, value), so its first node loses that leading
    // space.
    if (!a[1].empty()) a[1].front().tok.espacio = false;
    return Conversion(tipo, std::move(a[1]), a.size() > 2 ? std::move(a[2]) : Secuencia{}, espacio, contexto);
  }
  // The type starts after the last top-level AS, so CAST(x AS INT) splits at that AS. No AS, or AS
  // as the first node, is a syntax error.
  if (nombre == u"CAST") {
    // CAST(x AS type): the last AS at this level splits value and type.
    long as = -1;
    for (size_t k = 0; k < contenido.size(); ++k)
      if (contenido[k].EsPalabra(QLatin1StringView("AS"))) as = static_cast<long>(k);
    if (as < 1) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("CAST")});
    Secuencia valor(contenido.begin(), contenido.begin() + as);
    Secuencia tipo(contenido.begin() + as + 1, contenido.end());
    return Conversion(LeerTipo(tipo), std::move(valor), {}, espacio, contexto);
  }
  // Anything not handled here goes to ReescribirFuncionExtra, which returns empty for functions it
  // leaves unchanged.
  return ReescribirFuncionExtra(nombreOriginal, contenido, espacio);
}

}  // namespace

void Funciones(Secuencia& raiz, const ContextoTraduccion& contexto) {
  Recorrer(raiz, [&contexto](Secuencia& s) {
    for (size_t i = 0; i < s.size(); ++i) {
      Nodo& n = s[i];
      if (n.Es(TipoToken::Variable)) {
        // The server's variables that a function of the connection answers.
        static const std::pair<QLatin1StringView, const char*> kVariables[] = {
            {QLatin1StringView("@@IDENTITY"), "TSQL_ULTIMA_IDENTIDAD"},
            {QLatin1StringView("@@DATEFIRST"), "TSQL_DATEFIRST"},
            {QLatin1StringView("@@TRANCOUNT"), "TSQL_TRANCOUNT"},
            {QLatin1StringView("@@ROWCOUNT"), "CHANGES"},
        };
        // Each matched @@ variable is replaced by a no-argument call. ++i steps onto the call's
        // group so the loop's own ++i leaves both inserted nodes behind.
        for (const auto& [variable, funcion] : kVariables) {
          if (n.tok.texto.compare(variable, Qt::CaseInsensitive) != 0) continue;
          Secuencia r = Llamada(QString::fromLatin1(funcion), {}, n.tok.espacio);
          s.erase(s.begin() + static_cast<long>(i));
          s.insert(s.begin() + static_cast<long>(i), r.begin(), r.end());
          ++i;
          break;
        }
        continue;
      }
      if (!n.Es(TipoToken::Palabra)) continue;
      // A word without a group after it can still be one of the server's parameterless functions.
      if (!(i + 1 < s.size() && s[i + 1].EsGrupo())) {
        if (n.EsPalabra(QLatin1StringView("SYSTEM_USER")) || n.EsPalabra(QLatin1StringView("SESSION_USER"))) {
          Secuencia r = Llamada(QStringLiteral("TSQL_USUARIO"), {}, n.tok.espacio);
          s.erase(s.begin() + static_cast<long>(i));
          s.insert(s.begin() + static_cast<long>(i), r.begin(), r.end());
          ++i;
        } else if (n.EsPalabra(QLatin1StringView("CURRENT_TIMESTAMP"))) {
          Secuencia r = ReescribirLlamada(QStringLiteral("GETDATE"), {}, n.tok.espacio, contexto);
          s.erase(s.begin() + static_cast<long>(i));
          s.insert(s.begin() + static_cast<long>(i), r.begin(), r.end());
          ++i;
        }
        continue;
      }
      // A word after "." belongs to a dotted name, not to a built-in call.
      if (i > 0 && (s[i - 1].EsOperador(QLatin1StringView(".")) || (s[i].EsOperador(QLatin1StringView(".")) && s[i - 1].EsNombre())))
        continue;
      Secuencia r = ReescribirLlamada(n.tok.texto, s[i + 1].hijos, n.tok.espacio, contexto);
      if (r.empty()) continue;
      s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(i) + 2);
      s.insert(s.begin() + static_cast<long>(i), r.begin(), r.end());
      // i lands on the last inserted node; a replacement of a different size keeps the scan
      // aligned.
      i += r.size() - 1;
    }
  });
}

// ---- CONVERT ... LIKE -----------------------------------------------------------------

namespace {

// Where an operand starts: nothing before it binds tighter than LIKE.
bool InicioOperando(const Secuencia& s, size_t i) {
  // True when s[i] is preceded by nothing, a comma, or a word after which a new operand begins.
  if (i == 0) return true;
  const Nodo& n = s[i - 1];
  return n.Es(TipoToken::Coma) ||
         PalabraEn(n, {"AND", "OR", "NOT", "WHERE", "ON", "WHEN", "THEN", "ELSE", "HAVING", "SELECT", "DISTINCT"});
}

}  // namespace

// TSQL_TEXTO(v, style, length, flags) [NOT] LIKE 'pat' becomes [NOT] TSQL_COMO('pat', v, style,
// length, flags). This applies only to the four-argument calls that Conversion writes, at the
// start of an operand, with a plain string pattern.
void ComoConvertido(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    for (size_t i = 0; i + 3 < s.size(); ++i) {
      if (!s[i].EsPalabra(QLatin1StringView("TSQL_TEXTO")) || !s[i + 1].EsGrupo() || !InicioOperando(s, i)) continue;
      size_t como = i + 2;
      const bool negado = s[como].EsPalabra(QLatin1StringView("NOT"));
      if (negado) ++como;
      if (como + 1 >= s.size() || !s[como].EsPalabra(QLatin1StringView("LIKE")) || !s[como + 1].Es(TipoToken::Cadena))
        continue;
      // The pattern must be the whole right operand.
      if (como + 2 < s.size() && (s[como + 2].Es(TipoToken::Operador) || PalabraEn(s[como + 2], {"ESCAPE", "COLLATE"})))
        continue;
      std::vector<Secuencia> args = Argumentos(s[i + 1].hijos);
      if (args.size() != 4) continue;
      Nodo patron = s[como + 1];
      patron.tok.espacio = false;
      args.insert(args.begin(), Secuencia{patron});
      if (!args[1].empty()) args[1].front().tok.espacio = true;
      Secuencia r;
      // With NOT, the leading space goes to NOT and the call after it is spaced; otherwise the
      // call keeps TSQL_TEXTO's space.
      if (negado) r.push_back(Palabra(QStringLiteral("NOT"), s[i].tok.espacio));
      const Secuencia llamada = Llamada(QStringLiteral("TSQL_COMO"), std::move(args), negado || s[i].tok.espacio);
      r.insert(r.end(), llamada.begin(), llamada.end());
      s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(como) + 2);
      s.insert(s.begin() + static_cast<long>(i), r.begin(), r.end());
      i += r.size() - 1;
    }
  });
}

// ---- the server's arithmetic ---------------------------------------------------------

namespace {

// Where the operand at s[i] ends: [+|-] then a literal, a dotted name, a
// call or one node.
size_t FinOperando(const Secuencia& s, size_t i) {
  // An optional sign, then one of these: a call (word plus group, two nodes), a dotted name of any
  // length, or a single node. For example, -t.c ends after c.
  if (i < s.size() && (s[i].EsOperador(QLatin1StringView("-")) || s[i].EsOperador(QLatin1StringView("+")))) ++i;
  if (i >= s.size()) return i;
  if (s[i].EsNombre()) {
    if (i + 1 < s.size() && s[i + 1].EsGrupo() && s[i].Es(TipoToken::Palabra)) return i + 2;
    while (i + 2 < s.size() && s[i + 1].EsOperador(QLatin1StringView(".")) && s[i + 2].EsNombre()) i += 2;
  }
  return i + 1;
}

bool EsCeroPosible(const Secuencia& operando) {
  const size_t n = operando.size();
  if (n == 0) return false;
  const Nodo& ultimo = operando[n - 1];
  // Only a literal of one or two nodes that reads as a non-zero number is known not to be zero: /
  // 2 and / -3 are left alone, while / 0, / x and / (n) are wrapped.
  if (!ultimo.Es(TipoToken::Numero) || n > 2) return true;
  bool ok = false;
  const double v = ultimo.tok.texto.toDouble(&ok);
  return !ok || v == 0;
}

// Division and modulo by zero fail (8134) where SQLite gives NULL: the right
// operand goes through TSQL_DIVISOR, unless it is a literal other than zero.
void DivisionesDelServidor(Secuencia& s) {
  // x / y becomes x / TSQL_DIVISOR(y), and likewise for %.
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (!s[i].EsOperador(QLatin1StringView("/")) && !s[i].EsOperador(QLatin1StringView("%"))) continue;
    const size_t fin = std::min(FinOperando(s, i + 1), s.size());
    Secuencia operando(s.begin() + static_cast<long>(i) + 1, s.begin() + static_cast<long>(fin));
    if (!EsCeroPosible(operando)) continue;
    const bool espacio = operando.front().tok.espacio;
    operando.front().tok.espacio = false;
    const Secuencia r = Llamada(QStringLiteral("TSQL_DIVISOR"), {std::move(operando)}, espacio);
    s.erase(s.begin() + static_cast<long>(i) + 1, s.begin() + static_cast<long>(fin));
    s.insert(s.begin() + static_cast<long>(i) + 1, r.begin(), r.end());
  }
}

enum class Entero { No, Int, BigInt };

// The integer type of a number as written: INT within INT's range; past it
// the server reads a DECIMAL, even after a minus sign.
Entero EnteroEscrito(const QString& texto) {
  // Only TipoDeNumeroEscrito's Int base counts; every other written number, whatever its size or
  // form, gives No.
  return TipoDeNumeroEscrito(texto).base == TipoSql::Base::Int ? Entero::Int : Entero::No;
}

// The integer type of one operand known to be an integer: a literal, a
// CAST/CONVERT to an integer type, an earlier rewrite, or one of them in
// parentheses. [i, *fin) is the operand.
Entero OperandoEntero(const Secuencia& s, size_t i, size_t* fin) {
  // Recognises 5, -5, (3), a group holding exactly one such operand, and TSQL_ENTERO,
  // TSQL_ENTERO_INTENTO or TSQL_ARITMETICA calls. For a call, the string in its last argument
  // gives the type: 'BIGINT' gives BigInt, any other string gives Int.
  if (i >= s.size()) return Entero::No;
  const bool negativo = s[i].EsOperador(QLatin1StringView("-"));
  if (negativo || s[i].EsOperador(QLatin1StringView("+"))) {
    if (i + 1 < s.size() && s[i + 1].Es(TipoToken::Numero)) {
      *fin = i + 2;
      return EnteroEscrito(s[i + 1].tok.texto);
    }
    return Entero::No;
  }
  const Nodo& n = s[i];
  if (n.Es(TipoToken::Numero)) {
    *fin = i + 1;
    return EnteroEscrito(n.tok.texto);
  }
  if (n.EsGrupo()) {
    size_t dentro = 0;
    const Entero t = OperandoEntero(n.hijos, 0, &dentro);
    // A group counts only when its single integer operand fills it completely: (3) does, while (3
    // + x) does not.
    if (t == Entero::No || dentro != n.hijos.size()) return Entero::No;
    *fin = i + 1;
    return t;
  }
  if (i + 1 < s.size() && s[i + 1].EsGrupo() &&
      PalabraEn(n, {"TSQL_ENTERO", "TSQL_ENTERO_INTENTO", "TSQL_ARITMETICA"})) {
    const std::vector<Secuencia> a = Argumentos(s[i + 1].hijos);
    const Secuencia& tipo = a.empty() ? Secuencia{} : a.back();
    if (tipo.size() != 1 || !tipo[0].Es(TipoToken::Cadena)) return Entero::No;
    *fin = i + 2;
    return ContenidoCadena(tipo[0].tok).compare(QLatin1StringView("BIGINT"), Qt::CaseInsensitive) == 0 ? Entero::BigInt
                                                                                                       : Entero::Int;
  }
  return Entero::No;
}

// A run of + - * over operands that are all known integers becomes nested
// TSQL_ARITMETICA calls, * first, so that it overflows as the server does;
// anything else in the run leaves it as it is.
void AritmeticaEnteraEn(Secuencia& s) {
  // 2 + 3 * 4 becomes TSQL_ARITMETICA(2, '+', TSQL_ARITMETICA(3, '*', 4, 'INT'), 'INT').
  PorTramos(s, [&s](size_t i, size_t fin) -> std::optional<Secuencia> {
    std::vector<Secuencia> operandos;
    std::vector<Entero> tipos;
    std::vector<QString> ops;
    bool puro = true;
    for (size_t k = i; k < fin && puro;) {
      size_t hasta = k;
      const Entero t = OperandoEntero(s, k, &hasta);
      // One operand that is not a known integer, or that runs past the run's end, leaves the whole
      // run as written.
      if (t == Entero::No || hasta > fin) {
        puro = false;
        break;
      }
      operandos.emplace_back(s.begin() + static_cast<long>(k), s.begin() + static_cast<long>(hasta));
      tipos.push_back(t);
      k = hasta;
      if (k == fin) break;
      // Only +, - and * may join operands, and an operator cannot end the run.
      if (!(s[k].EsOperador(QLatin1StringView("+")) || s[k].EsOperador(QLatin1StringView("-")) ||
            s[k].EsOperador(QLatin1StringView("*"))) ||
          k + 1 >= fin) {
        puro = false;
        break;
      }
      ops.push_back(s[k].tok.texto);
      ++k;
    }
    if (!puro || ops.empty()) return std::nullopt;
    const bool espacio = s[i].tok.espacio;
    auto combinar = [](Secuencia a, const QString& op, Secuencia b, Entero ta, Entero tb, Entero& tr) {
      // The result is BIGINT when either side is BIGINT, otherwise INT.
      tr = ta == Entero::BigInt || tb == Entero::BigInt ? Entero::BigInt : Entero::Int;
      if (!a.empty()) a.front().tok.espacio = false;
      if (!b.empty()) b.front().tok.espacio = true;
      return Llamada(QStringLiteral("TSQL_ARITMETICA"),
                     {std::move(a), Secuencia{Literal(op)}, std::move(b),
                      Secuencia{Literal(tr == Entero::BigInt ? QStringLiteral("BIGINT") : QStringLiteral("INT"))}},
                     false);
    };
    // * binds first, then + and - from the left.
    for (size_t k = 0; k < ops.size();) {
      if (ops[k] != u"*") {
        ++k;
        continue;
      }
      Entero tr = Entero::Int;
      // k is not advanced after a merge, so 2 * 3 * 4 folds left to right into one nested call.
      operandos[k] = combinar(std::move(operandos[k]), ops[k], std::move(operandos[k + 1]), tipos[k], tipos[k + 1], tr);
      tipos[k] = tr;
      operandos.erase(operandos.begin() + static_cast<long>(k) + 1);
      tipos.erase(tipos.begin() + static_cast<long>(k) + 1);
      ops.erase(ops.begin() + static_cast<long>(k));
    }
    Secuencia acc = std::move(operandos[0]);
    Entero ta = tipos[0];
    for (size_t k = 0; k < ops.size(); ++k) {
      Entero tr = Entero::Int;
      acc = combinar(std::move(acc), ops[k], std::move(operandos[k + 1]), ta, tipos[k + 1], tr);
      ta = tr;
    }
    if (!acc.empty()) acc.front().tok.espacio = espacio;
    return acc;
  });
}

// Inner sequences first: a parenthesised run becomes one call its outer run
// can take as an operand.
void AritmeticaEntera(Secuencia& s) {
  // Each nested sequence is rewritten first, so (2 + 3) * 4 sees a single TSQL_ARITMETICA call as
  // its left operand.
  for (Nodo& n : s)
    if (!n.EsHoja()) AritmeticaEntera(n.hijos);
  AritmeticaEnteraEn(s);
}

}  // namespace

void AritmeticaDelServidor(Secuencia& raiz) {
  // Integer arithmetic comes first, so a divisor that became a TSQL_ARITMETICA call is wrapped as
  // a whole by TSQL_DIVISOR.
  AritmeticaEntera(raiz);
  Recorrer(raiz, DivisionesDelServidor);
}

// ---- DELETE, INSERT ---------------------------------------------------------------

void DeleteSinFrom(Secuencia& s) {
  // DELETE T WHERE ... becomes DELETE FROM T WHERE ..., and DELETE T FROM T WHERE ... drops the
  // first T. DELETE TOP is refused.
  if (s.size() < 2 || !s[0].EsPalabra(QLatin1StringView("DELETE"))) return;
  if (s[1].EsPalabra(QLatin1StringView("TOP")))
    Rehusar(QStringLiteral("DELETE TOP"));
  if (s[1].EsPalabra(QLatin1StringView("FROM"))) return;
  // DELETE T FROM T ...: the first name must be the only table.
  for (size_t i = 2; i < s.size(); ++i) {
    if (s[i].EsPalabra(QLatin1StringView("FROM"))) {
      // The FROM must come right after the first name (i == 2) and name the same table; a JOIN or
      // a comma after it is refused.
      const bool mismaTabla = i + 1 < s.size() && s[i + 1].EsNombre() && s[1].EsNombre() &&
                              s[i + 1].tok.texto.compare(s[1].tok.texto, Qt::CaseInsensitive) == 0 && i == 2;
      const bool join = std::any_of(s.begin() + static_cast<long>(i), s.end(), [](const Nodo& n) {
        return n.EsPalabra(QLatin1StringView("JOIN")) || n.Es(TipoToken::Coma);
      });
      if (!mismaTabla || join)
        Rehusar(QStringLiteral("DELETE con FROM y combinaciones"));
      s.erase(s.begin() + 1);
      return;
    }
  }
  s.insert(s.begin() + 1, Palabra(QStringLiteral("FROM")));
}

void InsertSinInto(Secuencia& s) {
  if (s.size() < 2 || !s[0].EsPalabra(QLatin1StringView("INSERT"))) return;
  if (s[1].EsPalabra(QLatin1StringView("INTO"))) return;
  s.insert(s.begin() + 1, Palabra(QStringLiteral("INTO")));
}

void RechazarVariables(const Secuencia& s) {
  for (const Nodo& n : s) {
    // Any variable left after every rewrite, in any nested group, fails with error 137, naming the
    // variable as written.
    if (n.Es(TipoToken::Variable))
      throw FalloTraduccion(QStringLiteral("Debe declarar la variable escalar \"%1\".").arg(n.tok.texto), 137);
    if (!n.EsHoja()) RechazarVariables(n.hijos);
  }
}

void ReglasDml(Secuencia& s, ContextoTraduccion& contexto, bool ventanas, bool fuente) {
  // The order matters. Funciones must run before Intentos and ComoConvertido, which consume the
  // TSQL_INTENTAR and TSQL_TEXTO calls it writes; AritmeticaDelServidor follows Funciones so that
  // TSQL_ENTERO operands are known integers; RechazarVariables runs last, over the final text.
  RechazarConstrucciones(s);
  ComparacionesConSubconsulta(s);
  ErroresDeCompilacion(s);
  SubconsultasEscalares(s);
  ConsultasDeCatalogo(s);
  QuitarSugerencias(s);
  QuitarSugerenciasDeUnion(s);
  QuitarEsquema(s, contexto);
  AliasConIgual(s);
  DerivadasConNombres(s);
  OffsetFetch(s);
  // ventanas enables VentanaPaginaALimit, which runs only when the caller asks for it.
  if (ventanas) VentanaPaginaALimit(s);
  TopALimit(s);
  ConversionesDelServidor(s, contexto);
  NumerosExactos(s, contexto);
  SumasDeTexto(s);
  LiteralesDeFecha(s, &contexto);
  FechasCompactas(s);
  Promedios(s);
  Funciones(s, contexto);
  Intentos(s);
  ComoConvertido(s);
  ColacionDeExpresiones(s, contexto, fuente);
  AritmeticaDelServidor(s);
  ColacionDeComparaciones(s, contexto);
  UpdateConFrom(s);
  DeleteConFrom(s);
  DeleteSinFrom(s);
  InsertSinInto(s);
  DerivadasConColumnas(s);
  // UPDATE TOP is refused once the other rules have run.
  if (!s.empty() && s[0].EsPalabra(QLatin1StringView("UPDATE")) && s.size() > 1 &&
      s[1].EsPalabra(QLatin1StringView("TOP")))
    Rehusar(QStringLiteral("UPDATE TOP"));
  RechazarVariables(s);
}

bool EsTipoTexto(const QString& t) {
  return EnLista(t, {"CHAR", "NCHAR", "VARCHAR", "NVARCHAR", "TEXT", "NTEXT", "SYSNAME", "CHARACTER"});
}

}  // namespace tamblor::traductor
