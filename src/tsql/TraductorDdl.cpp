// The DDL rewrites: CREATE TABLE, CREATE INDEX, views and ALTER TABLE.
#include "tsql/TraductorReglas.h"
#include "tsql/TraductorTSql.h"

#include <QRegularExpression>

#include <algorithm>

namespace tamblor::traductor {

namespace {

// Matches only nodes of the Palabra token type, comparing each listed word without regard to case,
// so a quoted or bracketed name never counts as one of these keywords.
bool PalabraEn(const Nodo& n, std::initializer_list<const char*> lista) {
  if (!n.Es(TipoToken::Palabra)) return false;
  for (const char* p : lista)
    if (n.tok.texto.compare(QLatin1StringView(p), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool Es(const Nodo& n, const char* palabra) { return n.EsPalabra(QLatin1StringView(palabra)); }

// Index of the first node at or after `desde` that is the given word, or -1 when there is none;
// callers test for -1 before using the result as an index.
long Buscar(const Secuencia& s, const char* palabra, size_t desde = 0) {
  for (size_t i = desde; i < s.size(); ++i)
    if (Es(s[i], palabra)) return static_cast<long>(i);
  return -1;
}

// A collation of SQL Server becomes ours; binary and case-sensitive ones
// become SQLite's BINARY.
QString Colacion(const QString& nombre) {
  // Upper-casing makes the tests case-insensitive. For example, "Latin1_General_CS_AS" contains
  // "_CS_" and becomes BINARY, "Latin1_General_BIN2" contains "_BIN" and becomes BINARY, and
  // "Latin1_General_CI_AS" falls through to kColacion.
  const QString m = nombre.toUpper();
  if (m == u"BINARY" || m == u"NOCASE" || m == u"RTRIM") return m;
  if (m.contains(QLatin1StringView("_BIN")) || m.contains(QLatin1StringView("_CS_"))) return QStringLiteral("BINARY");
  return QString::fromLatin1(kColacion);
}

// The token text is returned unchanged, so a quoted name keeps its delimiters. Citar later wraps
// it in double quotes as it stands.
QString NombreDe(const Nodo& n) { return n.tok.texto; }

// The column names of a key list such as ([a] ASC, b).
std::vector<QString> ColumnasDeClave(const Nodo& grupo) {
  // Takes the first node of each comma-separated argument when that node is a name, so trailing
  // ASC or DESC is ignored. An argument that starts with anything else is skipped.
  std::vector<QString> r;
  for (const Secuencia& a : Argumentos(grupo.hijos))
    if (!a.empty() && a[0].EsNombre()) r.push_back(a[0].tok.texto);
  return r;
}

// Result of DefinirColumna: the rewritten definition together with what CrearTabla and
// AlterarTabla need afterwards to build keys, sequences, triggers and the known table.
struct Columna {
  // The rewritten tokens, starting with the column name; CrearTabla edits them further for an
  // IDENTITY column.
  Secuencia def;
  QString nombre;
  QString tipo;  // declared type, upper case
  // DefinirColumna sets this from any single-number length, clamped to 0..7, but only the date
  // triggers read it.
  int precision = 7;  // of DATETIME2(n) and TIME(n)
  bool identidad = false;
  long long semilla = 1, incremento = 1;  // IDENTITY(seed, increment)
  bool clave = false;  // inline PRIMARY KEY
  TipoSql declarado;   // as the server sees the column
  QString predeterminado;  // its translated DEFAULT; empty for none
};

// The value after DEFAULT in a translated column definition, as SQLite
// keeps it: a literal, a signed number or an expression in parentheses.
QString Predeterminado(const Secuencia& def) {
  // Starts at 1 because def[0] is the column name, and requires a following node. Only the first
  // DEFAULT is used. A sign is joined to the node after it, so DEFAULT -1 gives "-1". A
  // parenthesised expression is printed whole as its group.
  for (size_t i = 1; i + 1 < def.size(); ++i) {
    if (!Es(def[i], "DEFAULT")) continue;
    Secuencia valor{def[i + 1]};
    if ((def[i + 1].EsOperador(QLatin1StringView("-")) || def[i + 1].EsOperador(QLatin1StringView("+"))) && i + 2 < def.size())
      valor.push_back(def[i + 2]);
    valor.front().tok.espacio = false;
    return Imprimir(valor);
  }
  return {};
}

// Rewrites one column definition of table `tabla`; `def` begins with the
// column name.
Columna DefinirColumna(Secuencia def, const QString& tabla, const ContextoTraduccion& contexto) {
  // An empty definition or one that does not start with a name is a syntax error. For an empty one
  // the error names a comma, since it came from two adjacent commas.
  Columna c;
  if (def.empty() || !def[0].EsNombre())
    throw FalloTraduccion(Condicion::Sintaxis, {def.empty() ? QStringLiteral(",") : Imprimir(Secuencia{def[0]}).trimmed()});
  c.nombre = NombreDe(def[0]);
  // A computed column returns here, so it gets no collation, length check or identity handling.
  // Its tipo stays empty, which also means DisparadoresDeFecha makes no triggers for it.
  if (def.size() > 1 && Es(def[1], "AS")) {
    // A computed column: SQLite wants its expression between parentheses.
    if (!(def.size() == 3 && def[2].EsGrupo())) {
      // For example, `total AS a * b` becomes `total AS (a * b)`; an expression that is already
      // one parenthesised group is left as is.
      Secuencia expr(def.begin() + 2, def.end());
      def.erase(def.begin() + 2, def.end());
      if (!expr.empty()) expr.front().tok.espacio = false;
      def.push_back(Grupo(std::move(expr), true));
    }
    Funciones(def[2].hijos, contexto);
    c.def = std::move(def);
    return c;
  }
  // A row version (TIMESTAMP, ROWVERSION, or a lone column named timestamp)
  // is a value the server sets on every write: refused rather than kept as
  // a column that never changes.
  const bool versionSola = def.size() == 1 && def[0].EsPalabra(QLatin1StringView("TIMESTAMP"));
  if (versionSola || (def.size() > 1 && (def[1].EsPalabra(QLatin1StringView("TIMESTAMP")) ||
                                         def[1].EsPalabra(QLatin1StringView("ROWVERSION")))))
    Rehusar(QStringLiteral("Una columna de versión de fila (TIMESTAMP o ROWVERSION)"));
  // After the row-version test, any column without a type name is a syntax error that names the
  // column.
  if (def.size() < 2 || !def[1].EsNombre())
    throw FalloTraduccion(Condicion::Sintaxis, {c.nombre});
  Nodo& tipo = def[1];
  // The type is forced to an upper-case word so that later comparisons with DATE, DATETIME2 and
  // similar names match, and the printed type is uniform.
  tipo.tok.tipo = TipoToken::Palabra;
  tipo.tok.texto = tipo.tok.texto.toUpper();
  c.tipo = tipo.tok.texto;
  const bool texto = EsTipoTexto(tipo.tok.texto);
  size_t finTipo = 2;
  // Collects the declared form, such as NVARCHAR(50), for LeerTipoDeclarado. It is built before
  // MAX is replaced, so it keeps "(MAX)".
  QString declarado = c.tipo;
  if (def.size() > 2 && def[2].EsGrupo()) {
    Nodo& longitud = def[2];
    declarado += u'(' + Imprimir(longitud.hijos) + u')';
    // MAX becomes a number: NVARCHAR(MAX) gets 1073741823 and VARCHAR(MAX) gets 2147483647. Both
    // are above 8000, so LargoDeclarado later returns 0 and no length check is added.
    if (longitud.hijos.size() == 1 && Es(longitud.hijos[0], "MAX"))
      longitud.hijos[0] = Hoja(TipoToken::Numero, tipo.tok.texto.startsWith(u'N') ? QStringLiteral("1073741823")
                                                                                   : QStringLiteral("2147483647"),
                               false);
    longitud.tok.espacio = false;
    // DATETIME2(3) gives 3. VARCHAR(50) also sets 7 after clamping, which is harmless because only
    // date types read the precision.
    if (longitud.hijos.size() == 1 && longitud.hijos[0].Es(TipoToken::Numero))
      c.precision = std::clamp(longitud.hijos[0].tok.texto.toInt(), 0, 7);
    finTipo = 3;
  }
  c.declarado = LeerTipoDeclarado(declarado);
  bool conColacion = false;
  // Each branch that erases nodes steps i back by one, so the node that has moved into position i
  // is examined on the next pass.
  for (size_t i = finTipo; i < def.size(); ++i) {
    Nodo& n = def[i];
    // IDENTITY(100, 5) gives seed 100 and step 5. With no arguments, or a count other than two,
    // the defaults of 1 and 1 remain. The clause and its group are erased, and CrearTabla adds
    // AUTOINCREMENT in its place.
    if (Es(n, "IDENTITY")) {
      c.identidad = true;
      if (i + 1 < def.size() && def[i + 1].EsGrupo()) {
        const auto a = Argumentos(def[i + 1].hijos);
        // Concatenates the argument's token texts, so a sign and a number such as "-" "1" read as
        // -1. Anything that is not an integer is a syntax error.
        auto valor = [](const Secuencia& x) {
          QString t;
          for (const Nodo& m : x) t += m.tok.texto;
          bool ok = false;
          const long long v = t.toLongLong(&ok);
          if (!ok) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("IDENTITY")});
          return v;
        };
        if (a.size() == 2) {
          c.semilla = valor(a[0]);
          c.incremento = valor(a[1]);
        }
      }
      const size_t hasta = i + 1 < def.size() && def[i + 1].EsGrupo() ? i + 2 : i + 1;
      def.erase(def.begin() + static_cast<long>(i), def.begin() + static_cast<long>(hasta));
      --i;
    } else if (PalabraEn(n, {"CLUSTERED", "NONCLUSTERED", "ROWGUIDCOL", "SPARSE", "FILESTREAM"})) {
      def.erase(def.begin() + static_cast<long>(i));
      --i;
    } else if (Es(n, "NOT") && i + 2 < def.size() && Es(def[i + 1], "FOR") && Es(def[i + 2], "REPLICATION")) {
      def.erase(def.begin() + static_cast<long>(i), def.begin() + static_cast<long>(i) + 3);
      --i;
    } else if (Es(n, "PRIMARY")) {
      c.clave = true;
    } else if (Es(n, "COLLATE") && i + 1 < def.size()) {
      // The collation is mapped through Colacion, and conColacion stops the default from being
      // added below. The declared type records only a collation other than kColacion, so an empty
      // value means the default one.
      def[i + 1] = Palabra(Colacion(def[i + 1].tok.texto));
      conColacion = true;
      if (def[i + 1].tok.texto != QLatin1StringView(kColacion)) c.declarado.colacion = def[i + 1].tok.texto;
    } else if (Es(n, "DEFAULT") && i + 1 < def.size() && def[i + 1].Es(TipoToken::Palabra) && i + 2 < def.size() &&
               def[i + 2].EsGrupo()) {
      // DEFAULT f(): SQLite takes a call only between parentheses.
      Secuencia llamada{def[i + 1], def[i + 2]};
      llamada.front().tok.espacio = false;
      def.erase(def.begin() + static_cast<long>(i) + 1, def.begin() + static_cast<long>(i) + 3);
      def.insert(def.begin() + static_cast<long>(i) + 1, Grupo(std::move(llamada), true));
    }
  }
  // A text type with no COLLATE of its own gets kColacion right after the type and its length, for
  // example NVARCHAR(50) COLLATE followed by kColacion.
  if (texto && !conColacion) {
    def.insert(def.begin() + static_cast<long>(finTipo),
               {Palabra(QStringLiteral("COLLATE")), Palabra(QString::fromLatin1(kColacion))});
  }
  // def[2] is still the length group here, because the collation was inserted at index 3.
  // VARCHAR(50) gives 50 and appends the CHECK from RestriccionLargo. DECIMAL(10) does not match
  // LargoDeclarado's pattern and gives 0, so nothing is added.
  if (finTipo == 3 && def[2].hijos.size() == 1) {
    const long largo = LargoDeclarado(c.tipo + u'(' + def[2].hijos[0].tok.texto + u')');
    if (largo > 0) def.push_back(Operador(RestriccionLargo(tabla, c.nombre, largo)));
  }
  c.declarado.identidad = c.identidad;
  // Defaults and checks hold expressions; the type is no call (NCHAR(4)
  // stays NCHAR).
  Secuencia resto(def.begin() + static_cast<long>(finTipo), def.end());
  Funciones(resto, contexto);
  def.erase(def.begin() + static_cast<long>(finTipo), def.end());
  def.insert(def.end(), resto.begin(), resto.end());
  // Read after Funciones, so the known table records the translated default.
  c.predeterminado = Predeterminado(def);
  c.def = std::move(def);
  return c;
}

// Removes PRIMARY KEY [ASC|DESC] [CLUSTERED] from a column definition.
void QuitarClaveEnLinea(Secuencia& def) {
  // Only the first PRIMARY KEY is removed, together with a CONSTRAINT name two nodes before it and
  // any ASC or DESC after it.
  for (size_t i = 0; i + 1 < def.size(); ++i)
    if (Es(def[i], "PRIMARY") && Es(def[i + 1], "KEY")) {
      size_t hasta = i + 2;
      while (hasta < def.size() && PalabraEn(def[hasta], {"ASC", "DESC"})) ++hasta;
      long inicio = static_cast<long>(i);
      if (i >= 2 && Es(def[i - 2], "CONSTRAINT")) inicio -= 2;
      def.erase(def.begin() + inicio, def.begin() + static_cast<long>(hasta));
      return;
    }
}

// Turns an inline PRIMARY KEY into UNIQUE in place, keeping any CONSTRAINT name in front of it.
void ClaveEnLineaAUnica(Secuencia& def) {
  for (size_t i = 0; i + 1 < def.size(); ++i)
    if (Es(def[i], "PRIMARY") && Es(def[i + 1], "KEY")) {
      def[i] = Palabra(QStringLiteral("UNIQUE"));
      def.erase(def.begin() + static_cast<long>(i) + 1);
      return;
    }
}

// Trims a table constraint: no CLUSTERED, no WITH (...) or ON filegroup.
Secuencia DefinirRestriccion(Secuencia def) {
  // Each erase steps i back. ON is removed with the next node only when it follows a group and is
  // not ON DELETE or ON UPDATE, so `PRIMARY KEY (a) ON [PRIMARY]` loses its filegroup while the
  // actions of a REFERENCES clause stay. WITH FILLFACTOR = n removes four nodes.
  for (size_t i = 0; i < def.size(); ++i) {
    if (PalabraEn(def[i], {"CLUSTERED", "NONCLUSTERED"})) {
      def.erase(def.begin() + static_cast<long>(i));
      --i;
    } else if (Es(def[i], "NOT") && i + 2 < def.size() && Es(def[i + 1], "FOR") && Es(def[i + 2], "REPLICATION")) {
      def.erase(def.begin() + static_cast<long>(i), def.begin() + static_cast<long>(i) + 3);
      --i;
    } else if (Es(def[i], "WITH") && i + 1 < def.size() && def[i + 1].EsGrupo()) {
      def.erase(def.begin() + static_cast<long>(i), def.begin() + static_cast<long>(i) + 2);
      --i;
    } else if (Es(def[i], "WITH") && i + 3 < def.size() && Es(def[i + 1], "FILLFACTOR")) {
      def.erase(def.begin() + static_cast<long>(i), def.begin() + static_cast<long>(i) + 4);
      --i;
    } else if (Es(def[i], "ON") && i + 1 < def.size() && i > 0 && def[i - 1].EsGrupo() &&
               !(i + 1 < def.size() && PalabraEn(def[i + 1], {"DELETE", "UPDATE"}))) {
      def.erase(def.begin() + static_cast<long>(i), def.begin() + static_cast<long>(i) + 2);
      --i;
    }
  }
  return def;
}

// Doubles each double quote inside the name, so a"b becomes "a""b".
QString Citar(QString nombre) { return u'"' + nombre.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// Table T, column d and "alta" give "T_d_fecha_alta". AlterarTabla builds the same names to drop
// these triggers before it drops the column.
QString NombreDisparador(const QString& tabla, const QString& columna, const char* cuando) {
  return Citar(tabla + u'_' + columna + QStringLiteral("_fecha_") + QLatin1StringView(cuando));
}

// A date column of SQLite keeps whatever text it is given, while the server
// converts a date written as text ('11/06/2024', '20240611 10:00') and stores
// a date, or fails. These triggers put a new value through TSQL_FECHA_ISO,
// which gives a value stored right back as it is, converts another one or
// fails as the server does; the row is written again only when it changed.
// DATETIME2(n) and TIME(n) keep n digits of the second, rounded.
std::vector<QString> DisparadoresDeFecha(const QString& tabla, const QString& columna, const QString& tipo,
                                         int precision) {
  // Any type other than these five has no trigger. DATETIME2 with precision 3 is converted as
  // 'DATETIME2(3)'.
  QString destino;
  if (tipo == u"DATE")
    destino = QStringLiteral("DATE");
  else if (tipo == u"SMALLDATETIME")
    destino = QStringLiteral("SMALLDATETIME");
  else if (tipo == u"DATETIME")
    destino = QStringLiteral("DATETIME");
  else if (tipo == u"DATETIME2" || tipo == u"TIME")
    destino = QStringLiteral("%1(%2)").arg(tipo).arg(precision);
  else
    return {};
  const QString t = Citar(tabla), c = Citar(columna);
  const QString valor = QStringLiteral("TSQL_FECHA_ISO(NEW.%1, '%2')").arg(c, destino);
  // IS NOT treats two NULLs as equal, so the row is written again only when the converted value
  // differs. The UPDATE inside the body fires the update trigger again, and the WHEN condition
  // then sees a value that converts to itself.
  const QString cuerpo = QStringLiteral(" FOR EACH ROW WHEN %1 IS NOT NEW.%2 BEGIN UPDATE %3 SET %2 = %1 WHERE rowid = NEW.rowid; END")
                             .arg(valor, c, t);
  return {QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2").arg(NombreDisparador(tabla, columna, "alta"), t) + cuerpo,
          QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3")
                  .arg(NombreDisparador(tabla, columna, "cambio"), c, t) +
              cuerpo};
}

// A definition is a table constraint when its first node is one of these words; anything else is
// read as a column.
bool EsRestriccion(const Secuencia& def) {
  return !def.empty() && PalabraEn(def[0], {"CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN", "CHECK", "INDEX"});
}

// A unique key of the server holds one NULL (NULLs count as equal), where
// SQLite's takes any number of them. A partial unique index over the rows
// with a NULL in the key keeps that: named after the key with kSufijoNulos,
// marked as a key's when it stands for a constraint, so that a duplicate
// in it is the key's own error. Texts keep their column's collation.
QString CompaneraDeNulos(const QString& tabla, const QString& nombre, const QStringList& columnas, bool clave,
                         const QString& filtro, const ContextoTraduccion& contexto) {
  // For a single column c the index is ("c" IS NULL) WHERE "c" IS NULL, which lets only one row
  // have a NULL. For columns a and b, each one contributes both IS NULL and ifnull(x, 0). Keeping
  // both parts distinguishes a NULL from a real 0 among the rows that have a NULL somewhere in the
  // key.
  const TablaConocida* conocida = contexto.Tabla(tabla);
  QStringList partes, nulos;
  for (const QString& c : columnas) {
    const QString citada = Citar(c);
    nulos << citada + QStringLiteral(" IS NULL");
    partes << citada + QStringLiteral(" IS NULL");
    if (columnas.size() == 1) break;
    const ColumnaConocida* col = conocida ? conocida->Columna(c) : nullptr;
    // A column that is unknown, or that has the default collation, compares under kColacion.
    const QString colacion = col && !col->tipo.colacion.isEmpty() ? col->tipo.colacion : QString::fromLatin1(kColacion);
    partes << QStringLiteral("ifnull(%1, 0) COLLATE %2").arg(citada, colacion);
  }
  QString donde = nulos.join(QStringLiteral(" OR "));
  // A filtered unique index keeps its own filter on top of the NULL condition.
  if (!filtro.isEmpty()) donde = u'(' + donde + QStringLiteral(") AND (") + filtro + u')';
  return QStringLiteral("CREATE UNIQUE INDEX ") + Citar(nombre + QLatin1StringView(kSufijoNulos)) +
         QStringLiteral(" ON ") + Citar(tabla) + (clave ? QLatin1StringView(kMarcaIndiceDeClave) : QLatin1StringView()) +
         QStringLiteral(" (") + partes.join(QStringLiteral(", ")) + QStringLiteral(") WHERE ") + donde;
}

// [CONSTRAINT x] [FOREIGN KEY] REFERENCES t [(c)] [ON DELETE|UPDATE action]
// out of a column definition.
void QuitarReferencia(Secuencia& def) {
  // For example, `CONSTRAINT fk FOREIGN KEY REFERENCES dbo.t (id) ON DELETE CASCADE` is erased
  // whole. Only the first REFERENCES is handled, and the min keeps the end of the erase within
  // bounds.
  const long r = Buscar(def, "REFERENCES");
  if (r < 0) return;
  size_t desde = static_cast<size_t>(r), hasta = desde + 1;
  if (desde >= 2 && Es(def[desde - 2], "FOREIGN") && Es(def[desde - 1], "KEY")) desde -= 2;
  if (desde >= 2 && Es(def[desde - 2], "CONSTRAINT")) desde -= 2;
  if (hasta < def.size() && def[hasta].EsNombre()) ++hasta;
  while (hasta + 1 < def.size() && def[hasta].EsOperador(QLatin1StringView(".")) && def[hasta + 1].EsNombre()) hasta += 2;
  if (hasta < def.size() && def[hasta].EsGrupo()) ++hasta;
  while (hasta + 1 < def.size() && Es(def[hasta], "ON") && PalabraEn(def[hasta + 1], {"DELETE", "UPDATE"})) {
    hasta += 2;
    if (hasta + 1 < def.size() && ((Es(def[hasta], "NO") && Es(def[hasta + 1], "ACTION")) ||
                                   (Es(def[hasta], "SET") && PalabraEn(def[hasta + 1], {"NULL", "DEFAULT"}))))
      hasta += 2;
    else if (hasta < def.size() && Es(def[hasta], "CASCADE"))
      ++hasta;
  }
  def.erase(def.begin() + static_cast<long>(desde), def.begin() + static_cast<long>(std::min(hasta, def.size())));
}

bool EsNoNula(const Secuencia& def) {
  for (size_t i = 0; i + 1 < def.size(); ++i)
    if (Es(def[i], "NOT") && Es(def[i + 1], "NULL")) return true;
  return false;
}

}  // namespace

// Returns the statements to run after the CREATE TABLE: the identity seed, the date triggers and
// the NULL companions, in that order. It rewrites s in place and fills `declarada` when it is
// given.
std::vector<QString> CrearTabla(Secuencia& s, ContextoTraduccion& contexto, TablaConocida* declarada) {
  QuitarEsquema(s, contexto, false);
  const long tabla = Buscar(s, "TABLE");
  // The first group after TABLE is taken as the column list. The test for tabla below runs after
  // this search, and the search starts at index 0 when TABLE is missing.
  long g = -1;
  for (size_t i = static_cast<size_t>(tabla + 1); i < s.size(); ++i)
    if (s[i].EsGrupo()) {
      g = static_cast<long>(i);
      break;
    }
  if (tabla < 0 || g < 0)
    throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("TABLE")});
  // ON [PRIMARY], TEXTIMAGE_ON and table options have no meaning here.
  s.erase(s.begin() + g + 1, s.end());
  Nodo& grupo = s[static_cast<size_t>(g)];

  // The table name is the node right after TABLE; QuitarEsquema runs first and leaves it there.
  const QString nombreTabla = NombreDe(s[static_cast<size_t>(tabla) + 1]);
  std::vector<Columna> columnas;
  std::vector<Secuencia> restricciones;
  // Constraints and columns are separated here; each list is rebuilt on its own and joined again
  // at the end, with columns before constraints.
  for (Secuencia& def : Argumentos(grupo.hijos)) {
    if (def.empty()) continue;
    if (EsRestriccion(def))
      restricciones.push_back(DefinirRestriccion(std::move(def)));
    else
      columnas.push_back(DefinirColumna(std::move(def), nombreTabla, contexto));
  }
  // The server skips a FOREIGN KEY of a temporary table (with a message
  // the engine has no channel for), whatever table it names.
  if (nombreTabla.startsWith(u'#')) {
    std::erase_if(restricciones, [](const Secuencia& r) {
      const size_t k = !r.empty() && Es(r[0], "CONSTRAINT") ? 2 : 0;
      return k < r.size() && Es(r[k], "FOREIGN");
    });
    for (Columna& c : columnas) QuitarReferencia(c.def);
  }
  if (declarada) {
    // Filled before the IDENTITY rewrite, so the known table holds the types as the server
    // declares them, not INTEGER.
    declarada->nombre = nombreTabla;
    declarada->columnas.clear();
    for (const Columna& c : columnas) declarada->columnas.push_back({c.nombre, c.declarado, c.predeterminado});
  }

  // The unique keys that may hold a NULL, each with its companion; the
  // columns of the primary key never do.
  std::vector<QString> companeras;
  {
    // Lower-cased so that key columns match case-insensitively. Primary-key, identity and NOT NULL
    // columns can never hold a NULL.
    QStringList noNulas;
    for (const Columna& c : columnas)
      if (c.clave || c.identidad || EsNoNula(c.def)) noNulas << c.nombre.toLower();
    for (const Secuencia& r : restricciones) {
      const long pk = Buscar(r, "PRIMARY");
      if (pk < 0) continue;
      for (size_t k = static_cast<size_t>(pk); k < r.size(); ++k)
        if (r[k].EsGrupo()) {
          for (const QString& c : ColumnasDeClave(r[k])) noNulas << c.toLower();
          break;
        }
    }
    // Only a key's nullable columns reach CompaneraDeNulos. A key with none of them gets no
    // companion. An unnamed key is named after the table and its columns, for example "T(a, b)".
    const auto agregar = [&](const QString& nombre, const std::vector<QString>& cols) {
      QStringList nulables;
      for (const QString& c : cols)
        if (!noNulas.contains(c.toLower())) nulables << c;
      if (nulables.isEmpty()) return;
      QStringList todas;
      for (const QString& c : cols) todas << c;
      companeras.push_back(CompaneraDeNulos(
          nombreTabla, nombre.isEmpty() ? nombreTabla + u'(' + todas.join(QStringLiteral(", ")) + u')' : nombre,
          nulables, true, {}, contexto));
    };
    // An inline UNIQUE takes its name from `CONSTRAINT name` two nodes before it.
    for (const Columna& c : columnas)
      for (size_t k = 0; k < c.def.size(); ++k)
        if (Es(c.def[k], "UNIQUE"))
          agregar(k >= 2 && Es(c.def[k - 2], "CONSTRAINT") ? NombreDe(c.def[k - 1]) : QString(), {c.nombre});
    for (const Secuencia& r : restricciones) {
      const size_t k = !r.empty() && Es(r[0], "CONSTRAINT") ? 2 : 0;
      if (k >= r.size() || !Es(r[k], "UNIQUE")) continue;
      for (size_t m = k; m < r.size(); ++m)
        if (r[m].EsGrupo()) {
          agregar(k == 2 ? NombreDe(r[1]) : QString(), ColumnasDeClave(r[m]));
          break;
        }
    }
  }

  // SQLite numbers rows by itself only in an INTEGER PRIMARY KEY column, so
  // the IDENTITY column becomes that key; another key stays as UNIQUE.
  for (Columna& c : columnas) {
    if (!c.identidad) continue;
    for (Secuencia& r : restricciones) {
      const long pk = Buscar(r, "PRIMARY");
      if (pk < 0) continue;
      long grupoClave = -1;
      for (size_t k = static_cast<size_t>(pk); k < r.size(); ++k)
        if (r[k].EsGrupo()) {
          grupoClave = static_cast<long>(k);
          break;
        }
      const auto cols = grupoClave >= 0 ? ColumnasDeClave(r[static_cast<size_t>(grupoClave)]) : std::vector<QString>{};
      if (cols.size() == 1 && cols[0].compare(c.nombre, Qt::CaseInsensitive) == 0) {
        r.clear();
      } else {
        r[static_cast<size_t>(pk)] = Palabra(QStringLiteral("UNIQUE"));
        r.erase(r.begin() + pk + 1);
      }
    }
    for (Columna& otra : columnas)
      if (&otra != &c && otra.clave) ClaveEnLineaAUnica(otra.def);
    QuitarClaveEnLinea(c.def);
    // For example, `id BIGINT IDENTITY(1,1) NOT NULL` becomes `id INTEGER PRIMARY KEY
    // AUTOINCREMENT NOT NULL`, and any length group after the type is dropped.
    c.def[1] = Palabra(QStringLiteral("INTEGER"));
    if (c.def.size() > 2 && c.def[2].EsGrupo()) c.def.erase(c.def.begin() + 2);
    c.def.insert(c.def.begin() + 2, {Palabra(QStringLiteral("PRIMARY")), Palabra(QStringLiteral("KEY")),
                                     Palabra(QStringLiteral("AUTOINCREMENT"))});
    // The seed, kept in the table's text for TRUNCATE TABLE.
    if (c.semilla != 1)
      c.def.insert(c.def.begin() + 5, Hoja(TipoToken::Operador, QStringLiteral("/* semilla %1 */").arg(c.semilla)));
    break;
  }

  std::vector<QString> despues;
  for (const Columna& c : columnas) {
    if (!c.identidad) continue;
    // SQLite numbers one by one from the sequence it keeps per table: the
    // seed goes there; another step cannot be kept.
    if (c.incremento != 1 || c.semilla < 1)
      Rehusar(QStringLiteral("IDENTITY(%1, %2)").arg(c.semilla).arg(c.incremento),
              QStringLiteral("solo numera de a uno desde 1 o más"));
    // Seed 100 stores 99 in sqlite_sequence, so the first row numbered by AUTOINCREMENT gets 100.
    // NOT EXISTS keeps the table to one row there.
    if (c.semilla != 1) {
      const QString esquema = nombreTabla.startsWith(u'#') ? QStringLiteral("temp") : QStringLiteral("main");
      QString literal = nombreTabla;
      literal.replace(u'\'', QStringLiteral("''"));
      // Filled in one pass: a table named "T%1" stays that name.
      despues.push_back(QStringLiteral("INSERT INTO %1.sqlite_sequence (name, seq) SELECT '%2', %3 WHERE NOT EXISTS "
                                       "(SELECT 1 FROM %1.sqlite_sequence WHERE name = '%2')")
                            .arg(esquema, literal, QString::number(c.semilla - 1)));
    }
  }
  for (const Columna& c : columnas)
    for (QString& d : DisparadoresDeFecha(nombreTabla, c.nombre, c.tipo, c.precision)) despues.push_back(std::move(d));
  for (QString& c : companeras) despues.push_back(std::move(c));

  // Empty constraints, such as a cleared primary key, are dropped here. Checks and other
  // constraint expressions get their functions translated, and every definition is marked to print
  // with a leading space.
  std::vector<Secuencia> defs;
  for (Columna& c : columnas) defs.push_back(std::move(c.def));
  for (Secuencia& r : restricciones)
    if (!r.empty()) {
      Funciones(r, contexto);
      defs.push_back(std::move(r));
    }
  for (Secuencia& d : defs)
    if (!d.empty()) d.front().tok.espacio = true;
  grupo.hijos = UnirArgumentos(std::move(defs));
  grupo.tok.espacio = true;
  RechazarVariables(s);
  return despues;
}

// Returns at most one statement to run after the index: the NULL companion of a UNIQUE index. The
// index itself is rewritten in s.
std::vector<QString> CrearIndice(Secuencia& s, ContextoTraduccion& contexto) {
  QuitarEsquema(s, contexto, false);
  for (size_t i = 0; i < s.size(); ++i)
    if (PalabraEn(s[i], {"CLUSTERED", "NONCLUSTERED"})) {
      s.erase(s.begin() + static_cast<long>(i));
      --i;
    }
  const long on = Buscar(s, "ON");
  if (on < 0) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("INDEX")});
  // Skips to the column group after ON table; the loop after it keeps only WHERE, removing INCLUDE
  // and cutting everything from WITH or ON onwards.
  size_t i = static_cast<size_t>(on) + 1;
  while (i < s.size() && !s[i].EsGrupo()) ++i;
  ++i;  // past the column list
  // Keep a WHERE filter; drop INCLUDE, WITH (...) and ON filegroup.
  while (i < s.size()) {
    if (Es(s[i], "INCLUDE") && i + 1 < s.size() && s[i + 1].EsGrupo()) {
      s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(i) + 2);
    } else if (Es(s[i], "WITH") || Es(s[i], "ON")) {
      s.erase(s.begin() + static_cast<long>(i), s.end());
    } else {
      ++i;
    }
  }
  // CREATE UNIQUE INDEX name ON table (columns) [WHERE filter]
  if (s.size() < 2 || !Es(s[1], "UNIQUE") || on < 2 || static_cast<size_t>(on) + 2 >= s.size()) return {};
  const QString tabla = NombreDe(s[static_cast<size_t>(on) + 1]);
  size_t g = static_cast<size_t>(on) + 2;
  if (!s[g].EsGrupo()) return {};
  QStringList columnas;
  for (const QString& c : ColumnasDeClave(s[g])) columnas << c;
  const long donde = Buscar(s, "WHERE", g);
  // The filter is the printed text after WHERE, so the companion index covers the same rows.
  const QString filtro = donde < 0 ? QString() : Imprimir(Secuencia(s.begin() + donde + 1, s.end())).trimmed();
  if (columnas.isEmpty()) return {};
  return {CompaneraDeNulos(tabla, NombreDe(s[static_cast<size_t>(on) - 1]), columnas, false, filtro, contexto)};
}

// Removes view options such as WITH SCHEMABINDING between the name and AS, and a trailing WITH
// CHECK OPTION. A view without AS is a syntax error.
void QuitarOpcionesVista(Secuencia& s) {
  const long as = Buscar(s, "AS");
  if (as < 0) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("VIEW")});
  const long with = Buscar(s, "WITH");
  if (with >= 0 && with < as) s.erase(s.begin() + with, s.begin() + as);
  if (s.size() >= 3 && Es(s[s.size() - 3], "WITH") && Es(s[s.size() - 2], "CHECK") && Es(s.back(), "OPTION"))
    s.erase(s.end() - 3, s.end());
}

// Returns the SQLite statements to run in order; an empty result means the action needs none. The
// known table in the context is updated for added and dropped columns.
std::vector<QString> AlterarTabla(Secuencia& s, ContextoTraduccion& contexto) {
  QuitarEsquema(s, contexto, false);
  // ALTER TABLE name [WITH CHECK|NOCHECK] action ...
  if (s.size() < 4 || !Es(s[1], "TABLE") || !s[2].EsNombre())
    throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("ALTER TABLE")});
  const Nodo tabla = s[2];
  size_t i = 3;
  if (Es(s[i], "WITH") && i + 1 < s.size() && PalabraEn(s[i + 1], {"CHECK", "NOCHECK"})) i += 2;
  if (i >= s.size()) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("ALTER TABLE")});
  // Builds a fresh ALTER TABLE name each time it is called, since each column added or dropped
  // becomes a statement of its own.
  auto cabeza = [&]() {
    Secuencia c{Palabra(QStringLiteral("ALTER"), false), Palabra(QStringLiteral("TABLE")), tabla};
    c[2].tok.espacio = true;
    return c;
  };
  if (PalabraEn(s[i], {"CHECK", "NOCHECK", "ENABLE", "DISABLE"})) return {};  // constraint and trigger switches
  if (Es(s[i], "DROP")) {
    if (i + 1 < s.size() && Es(s[i + 1], "COLUMN")) {
      // A column named by a trigger cannot be dropped: its date triggers go first.
      std::vector<QString> r;
      // DROP TRIGGER IF EXISTS lets a column without date triggers pass. These statements come
      // before the drop itself.
      for (const Secuencia& col : Argumentos(Secuencia(s.begin() + static_cast<long>(i) + 2, s.end())))
        if (col.size() == 1 && col[0].EsNombre())
          for (const char* cuando : {"alta", "cambio"})
            r.push_back(QStringLiteral("DROP TRIGGER IF EXISTS ") + NombreDisparador(NombreDe(tabla), NombreDe(col[0]), cuando));
      Secuencia d = cabeza();
      d.insert(d.end(), s.begin() + static_cast<long>(i), s.end());
      r.push_back(Imprimir(d));
      if (const TablaConocida* conocida = contexto.Tabla(NombreDe(tabla))) {
        TablaConocida t = *conocida;
        for (const Secuencia& col : Argumentos(Secuencia(s.begin() + static_cast<long>(i) + 2, s.end())))
          if (col.size() == 1 && col[0].EsNombre())
            std::erase_if(t.columnas, [&col](const ColumnaConocida& c) {
              return c.nombre.compare(NombreDe(col[0]), Qt::CaseInsensitive) == 0;
            });
        contexto.Agregar(std::move(t));
      }
      return r;
    }
    // A named constraint becomes DROP INDEX IF EXISTS plus the removal of its NULL companion,
    // matching how ADD CONSTRAINT creates it.
    if (i + 1 < s.size() && Es(s[i + 1], "CONSTRAINT") && i + 2 < s.size()) {
      // Key constraints added later live as unique indexes.
      Secuencia r{Palabra(QStringLiteral("DROP"), false), Palabra(QStringLiteral("INDEX")), Palabra(QStringLiteral("IF")),
                  Palabra(QStringLiteral("EXISTS")), s[i + 2]};
      r.back().tok.espacio = true;
      return {Imprimir(r), QuitarCompaneraDeNulos(NombreDe(s[i + 2]))};
    }
    Rehusar(QStringLiteral("ALTER TABLE ... DROP"));
  }
  if (!Es(s[i], "ADD"))
    Rehusar(QStringLiteral("ALTER TABLE ... %1").arg(s[i].tok.texto.toUpper()));
  Secuencia resto(s.begin() + static_cast<long>(i) + 1, s.end());
  if (resto.empty()) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("ALTER TABLE")});
  std::vector<QString> salida;
  for (Secuencia& def : Argumentos(resto)) {
    if (def.empty()) continue;
    // ADD COLUMN and a bare ADD of a column are treated the same.
    if (Es(def[0], "COLUMN")) def.erase(def.begin());
    if (EsRestriccion(def)) {
      def = DefinirRestriccion(std::move(def));
      size_t k = Es(def[0], "CONSTRAINT") ? 2 : 0;
      if (k >= def.size()) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("ALTER TABLE")});
      if (PalabraEn(def[k], {"FOREIGN", "CHECK"}))
        Rehusar(QStringLiteral("ALTER TABLE ... ADD con una restricción %1 junto a otras definiciones")
                    .arg(def[k].tok.texto.toUpper()),
                QStringLiteral("agréguela sola"));
      if (PalabraEn(def[k], {"PRIMARY", "UNIQUE"})) {
        long g = -1;
        for (size_t m = k; m < def.size(); ++m)
          if (def[m].EsGrupo()) {
            g = static_cast<long>(m);
            break;
          }
        if (g < 0) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("ALTER TABLE")});
        // With k == 0 there is no CONSTRAINT name, and the unique index would have nothing to be
        // called.
        if (k == 0)
          Rehusar(QStringLiteral("Una clave agregada con ALTER TABLE sin nombre o sin columnas"));
        Nodo nombre = def[1];
        nombre.tok.espacio = true;
        Nodo cols = def[static_cast<size_t>(g)];
        cols.tok.espacio = false;
        Nodo t = tabla;
        t.tok.espacio = true;
        // Marked in the schema as a key's: a duplicate in it is the
        // constraint's error (2627), not a unique index's (2601).
        salida.push_back(Imprimir(Secuencia{Palabra(QStringLiteral("CREATE"), false), Palabra(QStringLiteral("UNIQUE")),
                                            Palabra(QStringLiteral("INDEX")), nombre, Palabra(QStringLiteral("ON")), t}) +
                         QLatin1StringView(kMarcaIndiceDeClave) + Imprimir(Secuencia{cols}));
        QStringList columnas;
        for (const QString& c : ColumnasDeClave(cols)) columnas << c;
        // A primary key needs no companion, because its columns are NOT NULL on the server.
        if (Es(def[k], "UNIQUE") && !columnas.isEmpty())
          salida.push_back(CompaneraDeNulos(NombreDe(tabla), NombreDe(nombre), columnas, true, {}, contexto));
        continue;
      }
      Rehusar(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT ... DEFAULT"),
              QStringLiteral("declare el valor por omisión en CREATE TABLE"));
    }
    def.front().tok.espacio = true;
    Columna c = DefinirColumna(std::move(def), NombreDe(tabla), contexto);
    // SQLite's ADD COLUMN cannot take a key or an autoincrement, and the rebuild is not done here,
    // so these are refused.
    if (c.identidad || c.clave)
      Rehusar(QStringLiteral("Agregar una columna IDENTITY o PRIMARY KEY a una tabla existente"));
    Secuencia r = cabeza();
    r.push_back(Palabra(QStringLiteral("ADD")));
    r.push_back(Palabra(QStringLiteral("COLUMN")));
    for (Nodo& n : c.def) r.push_back(std::move(n));
    salida.push_back(Imprimir(r));
    // A column already known is left as it is; otherwise it is appended with its server type and
    // default.
    if (const TablaConocida* conocida = contexto.Tabla(NombreDe(tabla));
        conocida && !conocida->Columna(c.nombre)) {
      TablaConocida t = *conocida;
      t.columnas.push_back({c.nombre, c.declarado, c.predeterminado});
      contexto.Agregar(std::move(t));
    }
    // The triggers come after the ADD COLUMN statement, so they name a column that already exists.
    for (QString& d : DisparadoresDeFecha(NombreDe(tabla), c.nombre, c.tipo, c.precision)) salida.push_back(std::move(d));
  }
  return salida;
}

}  // namespace tamblor::traductor

namespace tamblor {

long LargoDeclarado(const QString& tipo) {
  // Matches CHAR, VARCHAR, NCHAR or NVARCHAR with a number at the start of the text.
  // "NVARCHAR(50)" gives 50, "INT" gives 0, and "VARCHAR(2147483647)" is above 8000 and gives 0.
  static const QRegularExpression caracteres(QStringLiteral(R"(^\s*N?(?:VAR)?CHAR\s*\(\s*(\d+)\s*\))"),
                                             QRegularExpression::CaseInsensitiveOption);
  const auto m = caracteres.match(tipo);
  // A server's longest declared text is 8000; MAX is written as a larger number.
  const long largo = m.hasMatch() ? m.captured(1).toLong() : 0;
  return largo <= 8000 ? largo : 0;
}

QString TextoTruncado(const QString& tabla, const QString& columna) {
  // The server's truncation message. RestriccionLargo uses it as the constraint name, so a failed
  // length check reports this text.
  return QStringLiteral("String or binary data would be truncated in table '%1', column '%2'.").arg(tabla, columna);
}

QString RestriccionLargo(const QString& tabla, const QString& columna, long largo) {
  // Table T, column c and length 50 give CONSTRAINT "String or binary data would be truncated in
  // table 'T', column 'c'." CHECK (length("c") <= 50).
  return QStringLiteral("CONSTRAINT ") + traductor::Citar(TextoTruncado(tabla, columna)) + QStringLiteral(" CHECK (length(") +
         traductor::Citar(columna) + QStringLiteral(") <= ") + QString::number(largo) + u')';
}

// Drops every whitespace character and lower-cases the rest, so that two SQL texts compare
// regardless of spacing or case; for example, CHECK (length("c") <= 50) becomes
// check(length("c")<=50).
QString SqlCompacto(const QString& sqlTabla) {
  QString r;
  r.reserve(sqlTabla.size());
  for (QChar c : sqlTabla)
    if (!c.isSpace()) r += c.toLower();
  return r;
}

// Builds the same CHECK as RestriccionLargo and compacts it. The caller passes a table's SQL
// already compacted with SqlCompacto, so the substring test ignores layout.
bool TieneRestriccionLargo(const QString& sqlCompacto, const QString& columna, long largo) {
  const QString buscado = QStringLiteral("CHECK(length(") + traductor::Citar(columna) + QStringLiteral(")<=") +
                          QString::number(largo) + u')';
  return sqlCompacto.contains(SqlCompacto(buscado));
}

}  // namespace tamblor
