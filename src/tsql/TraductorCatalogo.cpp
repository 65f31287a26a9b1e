// Questions put to the server's catalog (sysobjects, sys.objects,
// INFORMATION_SCHEMA, OBJECT_ID) asked of SQLite's own: scripts guard what
// they create, drop and alter with them.
#include <initializer_list>

#include "tsql/TraductorFormas.h"

namespace tamblor::traductor {

namespace {

// The text of a literal argument, or nothing.
std::optional<QString> TextoLiteral(const Secuencia& a) {
  // Only a lone string literal counts. N'x' counts too, since the tokenizer dropped its N. An
  // expression or a variable gives nothing.
  if (a.size() == 1 && a[0].Es(TipoToken::Cadena)) return ContenidoCadena(a[0].tok);
  return std::nullopt;
}

// OBJECT_ID('X'[, 'U']) as a pair of node positions: the name, or nothing.
std::optional<QString> LlamadaObjetoId(const Secuencia& s, size_t i) {
  // The call must be the word OBJECT_ID directly followed by a group. Only the first argument is
  // read, and only the last part of its name is kept: OBJECT_ID('dbo.[T]') gives T.
  if (i + 1 >= s.size() || !s[i].EsPalabra(QLatin1StringView("OBJECT_ID")) || !s[i + 1].EsGrupo()) return std::nullopt;
  const auto args = Argumentos(s[i + 1].hijos);
  if (args.empty()) return std::nullopt;
  const auto t = TextoLiteral(args[0]);
  if (!t) return std::nullopt;
  return NombreDeObjeto(*t);
}

// The SQLite types an OBJECT_ID type code stands for.
QString TiposDeObjeto(const QString& codigo) {
  // Codes are trimmed and upper-cased, so ' u' reads as U. An empty code means all four kinds. An
  // unknown code gives an empty list, which means ExisteObjeto searches no kind.
  const QString c = codigo.trimmed().toUpper();
  if (c == u"U") return QStringLiteral("'table'");
  if (c == u"V") return QStringLiteral("'view'");
  if (c == u"TR" || c == u"C" || c == u"F") return QStringLiteral("'trigger'");
  if (c == u"UQ" || c == u"PK") return QStringLiteral("'index'");
  if (c.isEmpty()) return QStringLiteral("'table', 'view', 'trigger', 'index'");
  return {};  // procedures and functions: none on the embedded database
}

// Whether a type code may name a constraint, which a table declared in
// its CREATE TABLE keeps in its text.
bool EsRestriccion(const QString& codigo) {
  // D has no kind of its own in TiposDeObjeto, so a D constraint can be found only by searching
  // the table text.
  const QString c = codigo.trimmed().toUpper();
  return c.isEmpty() || c == u"D" || c == u"C" || c == u"F" || c == u"PK" || c == u"UQ";
}

// Builds a scalar subquery that yields a rowid when a match exists and NULL when none does.
// Matches in sqlite_temp_schema are negated, and names compare with NOCASE. The constraint search
// looks in lower-cased table SQL for 'constraint "pk_t"' or 'constraint pk_t ' when the name is
// PK_T. With nothing to search, the result is always NULL.
QString ExisteObjeto(const QString& nombre, const QString& tipos, bool restriccion = false) {
  QStringList partes;
  if (!tipos.isEmpty()) {
    const QString filtro = QStringLiteral("type IN (%1) AND name = %2 COLLATE NOCASE").arg(tipos, CadenaSql(nombre));
    partes << QStringLiteral("SELECT rowid FROM sqlite_schema WHERE %1 UNION ALL SELECT -rowid FROM sqlite_temp_schema "
                             "WHERE %1")
                  .arg(filtro);
  }
  if (restriccion) {
    const QString n = nombre.toLower();
    partes << QStringLiteral("SELECT rowid FROM sqlite_schema WHERE type = 'table' AND (instr(lower(sql), %1) > 0 OR "
                             "instr(lower(sql), %2) > 0)")
                  .arg(CadenaSql(QStringLiteral("constraint \"%1\"").arg(n)), CadenaSql(QStringLiteral("constraint %1 ").arg(n)));
  }
  if (partes.isEmpty()) return QStringLiteral("(SELECT NULL)");
  return QStringLiteral("(%1 LIMIT 1)").arg(partes.join(QStringLiteral(" UNION ALL ")));
}

QString TextoDeExistencia(const Existencia& e) {
  switch (e.tipo) {
    case Existencia::Tipo::Columna:
      return QStringLiteral("EXISTS (SELECT 1 FROM pragma_table_info(%1) WHERE name = %2 COLLATE NOCASE)")
          .arg(CadenaSql(e.tabla), CadenaSql(e.nombre));
    case Existencia::Tipo::Indice:
      return QStringLiteral("%1 IS NOT NULL").arg(ExisteObjeto(e.nombre, QStringLiteral("'index'")));
    case Existencia::Tipo::Objeto:
      break;
  }
  return QStringLiteral("%1 IS NOT NULL").arg(ExisteObjeto(e.nombre, TiposDeObjeto({}), true));
}

enum class Catalogo { Ninguno, Objetos, Columnas, Indices };

// Only the catalog's name matters, compared without regard to case; sys.objects and objects read
// alike.
Catalogo CatalogoDe(const QString& nombre) {
  if (EnLista(nombre,
              {"sysobjects", "objects", "tables", "views", "procedures", "foreign_keys", "check_constraints",
               "default_constraints", "key_constraints", "triggers", "routines", "all_objects", "table_constraints"}))
    return Catalogo::Objetos;
  if (EnLista(nombre, {"syscolumns", "columns", "all_columns"})) return Catalogo::Columnas;
  if (EnLista(nombre, {"sysindexes", "indexes"})) return Catalogo::Indices;
  return Catalogo::Ninguno;
}

// Splits at top-level AND.
std::vector<Secuencia> Conjuncion(const Secuencia& s, size_t desde) {
  std::vector<Secuencia> r(1);
  bool enBetween = false;
  for (size_t i = desde; i < s.size(); ++i) {
    if (s[i].EsPalabra(QLatin1StringView("BETWEEN"))) enBetween = true;
    if (s[i].EsPalabra(QLatin1StringView("AND"))) {
      if (enBetween) {
        enBetween = false;
      } else {
        r.emplace_back();
        continue;
      }
    }
    r.back().push_back(s[i]);
  }
  return r;
}

}  // namespace

// The first node gets a leading blank, so text spliced in after a word does not fuse with it.
Secuencia DesdeTexto(const QString& texto) {
  const std::vector<Token> t = Tokenizar(texto);
  Secuencia s = ConstruirArbol(t, 0, t.size());
  if (!s.empty()) s.front().tok.espacio = true;
  return s;
}

// Keeps the part after the last dot and removes one layer of brackets or double quotes: " dbo.[T]
// " gives T. A dot inside brackets also splits the name.
QString NombreDeObjeto(const QString& texto) {
  QString t = texto.trimmed();
  const qsizetype punto = t.lastIndexOf(u'.');
  if (punto >= 0) t = t.mid(punto + 1);
  if (t.startsWith(u'[') && t.endsWith(u']')) t = t.mid(1, t.size() - 2);
  if (t.startsWith(u'"') && t.endsWith(u'"')) t = t.mid(1, t.size() - 2);
  return t;
}

// Anything other than the shape described below returns nothing, and the query then stays as
// written. The select list is never read.
std::optional<Existencia> LeerConsultaDeCatalogo(const Secuencia& q) {
  // SELECT ... FROM catalog [alias] [WHERE terms]
  if (q.empty() || !q[0].EsPalabra(QLatin1StringView("SELECT"))) return std::nullopt;
  size_t i = 1;
  while (i < q.size() && !q[i].EsPalabra(QLatin1StringView("FROM"))) ++i;
  if (++i >= q.size()) return std::nullopt;
  QString ultimo;
  i = LeerNombre(q, i, ultimo);
  const Catalogo cat = CatalogoDe(ultimo);
  if (cat == Catalogo::Ninguno) return std::nullopt;
  if (i < q.size() && q[i].EsPalabra(QLatin1StringView("AS"))) ++i;
  // Only one name after the catalog is taken as an alias. Any other node except WHERE, such as
  // JOIN or ORDER, refuses the query.
  if (i < q.size() && q[i].EsNombre() && !q[i].EsPalabra(QLatin1StringView("WHERE"))) ++i;  // alias
  Existencia e;
  e.tipo = cat == Catalogo::Columnas  ? Existencia::Tipo::Columna
           : cat == Catalogo::Indices ? Existencia::Tipo::Indice
                                      : Existencia::Tipo::Objeto;
  if (i < q.size()) {
    if (!q[i].EsPalabra(QLatin1StringView("WHERE"))) return std::nullopt;
    // In each term the column side must be names joined by dots; the column is the last of them,
    // in lower case.
    for (const Secuencia& t : Conjuncion(q, i + 1)) {
      // [alias.]column = value, either way round.
      size_t op = 0;
      while (op < t.size() && !t[op].EsOperador(QLatin1StringView("="))) ++op;
      if (op == t.size()) {
        // type IN (N'U', N'V'): a filter on the kind of object.
        QString filtro;
        const size_t fin = LeerNombre(t, 0, filtro);
        if (fin + 2 == t.size() && t[fin].EsPalabra(QLatin1StringView("IN")) && t[fin + 1].EsGrupo() &&
            EnLista(filtro, {"xtype", "type", "type_desc", "table_type"}))
          continue;
        return std::nullopt;
      }
      Secuencia izq(t.begin(), t.begin() + static_cast<long>(op));
      Secuencia der(t.begin() + static_cast<long>(op) + 1, t.end());
      auto columna = [](const Secuencia& lado) -> QString {
        if (lado.empty() || !lado.back().EsNombre()) return {};
        for (const Nodo& n : lado)
          if (!n.EsNombre() && !n.EsOperador(QLatin1StringView("."))) return {};
        return lado.back().tok.texto.toLower();
      };
      QString col = columna(izq);
      Secuencia valor = der;
      // When the left side is not a column compared with a literal or an OBJECT_ID call, the sides
      // are swapped, so 'T' = name also reads.
      if (col.isEmpty() || (!TextoLiteral(der) && !LlamadaObjetoId(der, 0))) {
        col = columna(der);
        valor = izq;
      }
      if (col.isEmpty()) {
        // OBJECTPROPERTY(...) = 1: a filter on the kind of object.
        if (!izq.empty() && izq[0].EsPalabra(QLatin1StringView("OBJECTPROPERTY"))) continue;
        return std::nullopt;
      }
      const auto literal = TextoLiteral(valor);
      const auto objeto = LlamadaObjetoId(valor, 0);
      // table_name names the table in the column and index catalogs, but names the object in the
      // object catalogs.
      if (EnLista(col, {"name", "table_name", "routine_name", "constraint_name", "column_name"})) {
        if (!literal) return std::nullopt;
        if (cat != Catalogo::Objetos && col == u"table_name")
          e.tabla = NombreDeObjeto(*literal);
        else
          e.nombre = NombreDeObjeto(*literal);
      } else if (EnLista(col, {"id", "object_id", "parent_object_id", "parent_obj"})) {
        if (!objeto) return std::nullopt;
        if (cat == Catalogo::Objetos) {
          if (col == u"id" || col == u"object_id") e.nombre = *objeto;
        } else {
          e.tabla = *objeto;
        }
      } else if (!EnLista(col, {"xtype", "type", "type_desc", "table_schema", "schema_id", "uid", "is_ms_shipped",
                                "table_type", "table_catalog", "constraint_type", "routine_type", "sysstat",
                                "constraint_schema", "routine_schema", "category"})) {
        return std::nullopt;
      }
    }
  }
  // A name is always needed, and a column also needs its table.
  if (e.nombre.isEmpty() || (e.tipo == Existencia::Tipo::Columna && e.tabla.isEmpty())) return std::nullopt;
  return e;
}

// Reads a whole condition of the form [NOT] EXISTS (catalog query) or OBJECT_ID(...) IS [NOT]
// NULL, with nothing else around it. `existe` is true when the condition holds if the object
// exists: OBJECT_ID('T') IS NULL gives false.
std::optional<Existencia> LeerPruebaDeExistencia(const Secuencia& c, bool& existe) {
  size_t i = 0;
  existe = true;
  if (i < c.size() && c[i].EsPalabra(QLatin1StringView("NOT"))) {
    existe = false;
    ++i;
  }
  if (i + 2 == c.size() && c[i].EsPalabra(QLatin1StringView("EXISTS")) && c[i + 1].EsGrupo())
    return LeerConsultaDeCatalogo(c[i + 1].hijos);
  // NOT before OBJECT_ID is not read: with `i` past 0 this shape is refused.
  if (i == 0 && c.size() >= 4) {
    const auto nombre = LlamadaObjetoId(c, 0);
    if (!nombre || !c[2].EsPalabra(QLatin1StringView("IS"))) return std::nullopt;
    size_t k = 3;
    bool nulo = true;
    if (k < c.size() && c[k].EsPalabra(QLatin1StringView("NOT"))) {
      nulo = false;
      ++k;
    }
    if (k + 1 != c.size() || !c[k].EsPalabra(QLatin1StringView("NULL"))) return std::nullopt;
    existe = !nulo;
    Existencia e;
    e.nombre = *nombre;
    return e;
  }
  return std::nullopt;
}

// Walks every nested sequence. Each EXISTS followed by a catalog query is replaced by one
// parenthesized test, which keeps the blank that stood before EXISTS. Other EXISTS stay as
// written.
void ConsultasDeCatalogo(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    for (size_t i = 0; i + 1 < s.size(); ++i) {
      if (!s[i].EsPalabra(QLatin1StringView("EXISTS")) || !s[i + 1].EsGrupo()) continue;
      const auto e = LeerConsultaDeCatalogo(s[i + 1].hijos);
      if (!e) continue;
      Secuencia r = DesdeTexto(QStringLiteral("(") + TextoDeExistencia(*e) + QStringLiteral(")"));
      if (!r.empty()) r.front().tok.espacio = s[i].tok.espacio;
      s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(i) + 2);
      s.insert(s.begin() + static_cast<long>(i), r.begin(), r.end());
    }
  });
}

// Both arguments must be literal text. The result is the rowid subquery of ExisteObjeto: a rowid
// (negative for a temporary object) or NULL, not the server's object number. For example,
// OBJECT_ID('dbo.T', 'U') searches the tables named T, while a code such as 'P' gives (SELECT
// NULL).
Secuencia ObjetoId(const std::vector<Secuencia>& args, bool espacio) {
  if (args.empty() || args.size() > 2)
    throw FalloTraduccion(Condicion::NumeroDeArgumentos, {QStringLiteral("OBJECT_ID"), CuentaDeArgumentos(1, 2)});
  const auto nombre = TextoLiteral(args[0]);
  const auto tipo = args.size() > 1 ? TextoLiteral(args[1]) : std::optional<QString>(QString());
  if (!nombre || !tipo)
    Rehusar(QStringLiteral("OBJECT_ID con un nombre que no es un texto fijo"));
  Secuencia r = DesdeTexto(ExisteObjeto(NombreDeObjeto(*nombre), TiposDeObjeto(*tipo), EsRestriccion(*tipo)));
  if (!r.empty()) r.front().tok.espacio = espacio;
  return r;
}

}  // namespace tamblor::traductor
