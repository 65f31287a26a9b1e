// ALTER TABLE ... ADD CONSTRAINT ... CHECK / FOREIGN KEY and DROP
// CONSTRAINT. SQLite cannot add a constraint to a table it has, so each one
// lives as triggers named after it (X for inserts, X$u for updates, X$b and
// X$m on the referenced table); they refuse a breaking row with 547 as the
// server does. Rows already there that break it refuse the statement.
#include <QCryptographicHash>

#include "tsql/TraductorFormas.h"
#include "tsql/TraductorReglas.h"
#include "tsql/TraductorTSql.h"

namespace tamblor::traductor {

namespace {

bool Es(const Nodo& n, const char* p) { return n.EsPalabra(QLatin1StringView(p)); }

// Wraps an identifier in double quotes and doubles any quote inside it, so a"b becomes "a""b"; the
// callers pass bare names and get a name SQLite reads literally.
QString Citar(QString nombre) { return u'"' + nombre.replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// Suffixes of the triggers a constraint may live as: the bare name is the insert trigger, $u the
// update one, $b and $m the delete and update ones on the referenced table. DROP CONSTRAINT walks
// all four.
const char* kSufijos[] = {"", "$u", "$b", "$m"};

// Words that Prefijar must leave as they are, because in a condition they are syntax and not
// column names.
bool EsPalabraReservada(const Nodo& n) {
  static const char* palabras[] = {"AND",
                                   "OR",
                                   "NOT",
                                   "NULL",
                                   "IS",
                                   "IN",
                                   "LIKE",
                                   "BETWEEN",
                                   "ESCAPE",
                                   "CASE",
                                   "WHEN",
                                   "THEN",
                                   "ELSE",
                                   "END",
                                   "EXISTS",
                                   "COLLATE",
                                   "AS",
                                   "TRUE",
                                   "FALSE",
                                   "GLOB",
                                   "CAST",
                                   "DISTINCT",
                                   "CURRENT_TIMESTAMP"};
  for (const char* p : palabras)
    if (Es(n, p)) return true;
  return false;
}

// Column names of an expression prefixed with `prefijo.` (NEW, OLD, an alias).
void Prefijar(Secuencia& s, const QString& prefijo) {
  // Walks the expression and its groups recursively and puts prefijo and a dot before each bare
  // column name. With NEW, Precio > 0 becomes NEW.Precio > 0.
  for (size_t i = 0; i < s.size(); ++i) {
    Nodo& n = s[i];
    if (!n.EsHoja()) {
      Prefijar(n.hijos, prefijo);
      continue;
    }
    // Only unquoted words are tested against the reserved list, so a quoted name such as "END" is
    // still prefixed.
    if (!n.EsNombre() || (n.tok.tipo == TipoToken::Palabra && EsPalabraReservada(n))) continue;
    // A name followed by a group is a function call, and one followed by a dot is a qualifier.
    // Neither is a column on its own.
    if (i + 1 < s.size() && (s[i + 1].EsGrupo() || s[i + 1].EsOperador(QLatin1StringView(".")))) continue;
    // A name after a dot is already qualified. After AS it is a type or an alias, and after
    // COLLATE it is a collation; none of these takes a prefix.
    if (i > 0 && (s[i - 1].EsOperador(QLatin1StringView(".")) || Es(s[i - 1], "AS") || Es(s[i - 1], "COLLATE")))
      continue;
    // The name's leading space moves to the inserted prefix, so the result prints NEW.x and not
    // NEW. x.
    const bool espacio = n.tok.espacio;
    n.tok.espacio = false;
    s.insert(s.begin() + static_cast<long>(i), {Palabra(prefijo, espacio), Operador(QStringLiteral("."), false)});
    // Skips the prefix and the dot so that the loop's increment lands past the name itself.
    i += 2;
  }
}

// Takes the first node of each comma-separated argument, and only when it is a name. Other
// arguments are dropped, so the result can be shorter than the list; the foreign-key code compares
// the counts.
std::vector<QString> Columnas(const Nodo& grupo) {
  std::vector<QString> r;
  for (const Secuencia& a : Argumentos(grupo.hijos))
    if (!a.empty() && a[0].EsNombre()) r.push_back(a[0].tok.texto);
  return r;
}

// Pairs a[i] with b[i] as pa.a op pb.b and joins the pairs. b must be at least as long as a, and
// pa and pb go in as given. Example: a={Id}, b={IdPadre}, pa=M, pb=NEW gives M."Id" =
// NEW."IdPadre".
QString Unir(const std::vector<QString>& a, const std::vector<QString>& b, const QString& pa, const QString& pb,
             const QString& op, const QString& junta) {
  QStringList r;
  for (size_t i = 0; i < a.size(); ++i) r << QStringLiteral("%1.%2 %3 %4.%5").arg(pa, Citar(a[i]), op, pb, Citar(b[i]));
  return r.join(junta);
}

QString Disparador(const QString& nombre, const QString& cuando, const QString& tabla, const QString& condicion,
                   const QString& cuerpo) {
  return QStringLiteral("CREATE TRIGGER %1 %2 ON %3 FOR EACH ROW WHEN %4 BEGIN %5; END")
      .arg(Citar(nombre), cuando, Citar(tabla), condicion, cuerpo);
}

// A trigger body that aborts the firing statement with the message as an SQL string literal.
QString Abortar(const QString& mensaje) { return QStringLiteral("SELECT RAISE(ABORT, %1)").arg(CadenaSql(mensaje)); }

SentenciaSqlite Sql(const QString& t) {
  SentenciaSqlite s;
  s.sql = t;
  return s;
}

// The condition carrier, the refusal when it holds and the rest otherwise.
std::vector<SentenciaSqlite> SegunCondicion(const QString& condicion, long nativo, const QString& mensaje,
                                            const std::vector<QString>& sino) {
  // Index 0 carries the condition. Each later statement's guard is its distance back to that
  // carrier. The error's guard of 1 runs it when the condition holds, and each other statement's
  // negative distance runs it only when the condition does not hold.
  std::vector<SentenciaSqlite> r;
  SentenciaSqlite c;
  c.clase = SentenciaSqlite::Clase::SinEfecto;
  c.condicion = condicion;
  r.push_back(c);
  SentenciaSqlite error = Sql(QStringLiteral("SELECT TSQL_ERROR(%1, %2)").arg(nativo).arg(CadenaSql(mensaje)));
  error.guardas.push_back(1);
  r.push_back(error);
  for (const QString& q : sino) {
    SentenciaSqlite t = Sql(q);
    t.guardas.push_back(-static_cast<int>(r.size()));
    r.push_back(t);
  }
  return r;
}

// Scans from `desde` for ON <evento>. CASCADE and SET NULL are returned; NO ACTION gives the same
// empty result as no clause, which means refuse. Any other action, such as SET DEFAULT, is refused
// by Rehusar.
QString Accion(const Secuencia& def, size_t desde, const char* evento) {
  for (size_t i = desde; i + 2 < def.size(); ++i)
    if (Es(def[i], "ON") && Es(def[i + 1], evento)) {
      if (Es(def[i + 2], "CASCADE")) return QStringLiteral("CASCADE");
      if (Es(def[i + 2], "SET") && i + 3 < def.size() && Es(def[i + 3], "NULL")) return QStringLiteral("SET NULL");
      if (Es(def[i + 2], "NO")) return {};
      Rehusar(QStringLiteral("La acción ON %1 %2").arg(QLatin1StringView(evento), def[i + 2].tok.texto.toUpper()));
    }
  return {};
}

}  // namespace

// Returns false when the statement is not one of the forms below, leaving it to the other ALTER
// TABLE rules. s[0] and s[1] are ALTER TABLE, and s[2] is the table with its schema already
// removed.
bool AlterarRestriccion(Secuencia& s, std::vector<SentenciaSqlite>& salida, const ContextoTraduccion& contexto) {
  // ALTER TABLE t [WITH CHECK|NOCHECK] ADD [CONSTRAINT x] CHECK|FOREIGN ...
  // ALTER TABLE t DROP CONSTRAINT x
  if (s.size() < 5 || !s[2].EsNombre()) return false;
  const QString tabla = s[2].tok.texto;
  size_t i = 3;
  // WITH NOCHECK turns the check of existing rows into SELECT 0, so rows already in the table
  // never refuse the statement.
  bool comprobar = true;
  if (Es(s[i], "WITH") && i + 1 < s.size() && (Es(s[i + 1], "CHECK") || Es(s[i + 1], "NOCHECK"))) {
    comprobar = Es(s[i + 1], "CHECK");
    i += 2;
  }
  if (i + 2 < s.size() && Es(s[i], "DROP") && Es(s[i + 1], "CONSTRAINT")) {
    size_t k = i + 2;
    if (k + 1 < s.size() && Es(s[k], "IF") && Es(s[k + 1], "EXISTS")) k += 2;
    // Exactly one name may follow; anything after it means this is not a form handled here.
    if (k + 1 != s.size() || !s[k].EsNombre()) return false;
    const QString nombre = s[k].tok.texto;
    QStringList nombres;
    std::vector<QString> quitar;
    // Drops every form the constraint could take: all four triggers, an index of its name, and the
    // NULL companion of a unique index. Each drop is IF EXISTS, so whichever form is missing costs
    // nothing.
    for (const char* sufijo : kSufijos) {
      nombres << CadenaSql(nombre + QLatin1StringView(sufijo));
      quitar.push_back(QStringLiteral("DROP TRIGGER IF EXISTS ") + Citar(nombre + QLatin1StringView(sufijo)));
    }
    quitar.push_back(QStringLiteral("DROP INDEX IF EXISTS ") + Citar(nombre));
    quitar.push_back(QuitarCompaneraDeNulos(nombre));
    // Matches the names in the main and the temporary schema whatever their case.
    const QString donde = QStringLiteral("type IN ('trigger', 'index') AND name COLLATE NOCASE IN (%1)")
                              .arg(nombres.join(QStringLiteral(", ")));
    // One added later lives as triggers or an index; one declared in CREATE
    // TABLE is part of the table, which is made again without it.
    salida = SegunCondicion(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM sqlite_schema WHERE %1 UNION ALL SELECT 1 "
                                           "FROM sqlite_temp_schema WHERE %1)")
                                .arg(donde),
                            0, {}, quitar);
    // The condition holds when no trigger or index of those names exists. In that case the guarded
    // statement becomes QuitarRestriccion on the table, which rebuilds it without the constraint.
    // Its SQL text is cleared, and the error's code and empty message are never used.
    salida[1].sql.clear();
    salida[1].clase = SentenciaSqlite::Clase::QuitarRestriccion;
    salida[1].argumentos = QStringList{tabla, nombre};
    return true;
  }
  if (!Es(s[i], "ADD")) return false;
  Secuencia def(s.begin() + static_cast<long>(i) + 1, s.end());
  // Several definitions separated by top-level commas in one ADD are not handled here.
  if (Argumentos(def).size() != 1) return false;
  QString nombre;
  size_t k = 0;
  if (!def.empty() && Es(def[0], "CONSTRAINT")) {
    if (def.size() < 3 || !def[1].EsNombre()) return false;
    nombre = def[1].tok.texto;
    k = 2;
  }
  if (k >= def.size()) return false;
  // Names an unnamed constraint after the first 8 hex digits of the MD5 of its printed definition.
  // The same text always gives the same name.
  const QString firma =
      QString::fromLatin1(QCryptographicHash::hash(Imprimir(def).toUtf8(), QCryptographicHash::Md5).toHex().left(8));
  // DEFAULT, at least one node of value, FOR and a column name: k + 3 < size guarantees the value
  // is not empty.
  if (Es(def[k], "DEFAULT") && k + 3 < def.size() && Es(def[def.size() - 2], "FOR") && def.back().EsNombre()) {
    // DEFAULT value FOR column: the column's definition takes it.
    if (nombre.isEmpty()) nombre = QStringLiteral("DF_%1_%2").arg(tabla, def.back().tok.texto);
    Secuencia valor(def.begin() + static_cast<long>(k) + 1, def.end() - 2);
    Funciones(valor, contexto);
    RechazarVariables(valor);
    // Clears the value's first space so that it prints right after the parenthesis wrapping it.
    if (!valor.empty()) valor.front().tok.espacio = false;
    SentenciaSqlite r;
    r.clase = SentenciaSqlite::Clase::AgregarPredeterminado;
    r.argumentos = QStringList{tabla, nombre, def.back().tok.texto, Imprimir(Secuencia{Grupo(std::move(valor))})};
    salida = {r};
    return true;
  }
  if (Es(def[k], "CHECK") && k + 1 < def.size() && def[k + 1].EsGrupo()) {
    if (nombre.isEmpty()) nombre = QStringLiteral("CK_%1_%2").arg(tabla, firma);
    // expr stays unprefixed to test the rows already in the table; nueva, with NEW., goes into the
    // triggers.
    Secuencia expr = def[k + 1].hijos;
    SumasDeTexto(expr);
    LiteralesDeFecha(expr);
    Funciones(expr, contexto);
    RechazarVariables(expr);
    Secuencia nueva = expr;
    Prefijar(nueva, QStringLiteral("NEW"));
    const QString e = Imprimir(nueva);
    auto mensaje = [&](const char* instruccion) {
      return QStringLiteral(
                 "La instrucción %1 está en conflicto con la restricción CHECK \"%2\". El conflicto apareció en "
                 "la tabla \"%3\".")
          .arg(QLatin1StringView(instruccion), nombre, tabla);
    };
    // The WHEN is NOT (e). A row for which e is NULL gives NOT NULL, which is NULL, so the trigger
    // does not fire: an unknown check passes, as CHECK requires.
    std::vector<QString> crear{Disparador(nombre, QStringLiteral("BEFORE INSERT"), tabla,
                                          QStringLiteral("NOT (%1)").arg(e), Abortar(mensaje("INSERT"))),
                               Disparador(nombre + QStringLiteral("$u"), QStringLiteral("BEFORE UPDATE"), tabla,
                                          QStringLiteral("NOT (%1)").arg(e), Abortar(mensaje("UPDATE")))};
    const QString violada =
        comprobar ? QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE NOT (%2))").arg(Citar(tabla), Imprimir(expr))
                  : QStringLiteral("SELECT 0");
    salida = SegunCondicion(violada, 547, mensaje("ALTER TABLE"), crear);
    return true;
  }
  if (Es(def[k], "FOREIGN") && k + 2 < def.size() && Es(def[k + 1], "KEY") && def[k + 2].EsGrupo()) {
    const std::vector<QString> hijas = Columnas(def[k + 2]);
    size_t r = k + 3;
    if (r >= def.size() || !Es(def[r], "REFERENCES")) return false;
    ++r;
    QString madre;
    // Reads the referenced table's name, possibly qualified, and returns the place after it, where
    // the referenced columns must stand.
    r = LeerNombre(def, r, madre);
    if (madre.isEmpty() || r >= def.size() || !def[r].EsGrupo())
      Rehusar(QStringLiteral("FOREIGN KEY sin las columnas referidas"), QStringLiteral("nómbrelas en REFERENCES"));
    const std::vector<QString> madres = Columnas(def[r]);
    if (hijas.empty() || hijas.size() != madres.size())
      throw FalloTraduccion(
          QStringLiteral("El número de columnas de la clave externa no coincide con el de las referidas."), 1778);
    // Actions are searched only after the referenced columns.
    const QString alBorrar = Accion(def, r, "DELETE");
    const QString alCambiar = Accion(def, r, "UPDATE");
    if (nombre.isEmpty()) nombre = QStringLiteral("FK_%1_%2_%3").arg(tabla, madre, firma);
    QStringList noNulas;
    // A child row with any NULL among its key columns is never checked. For example, (NULL, 5) is
    // accepted whatever the parent holds.
    for (const QString& h : hijas) noNulas << QStringLiteral("NEW.%1 IS NOT NULL").arg(Citar(h));
    const QString falta = QStringLiteral("%1 AND NOT EXISTS (SELECT 1 FROM %2 WHERE %3)")
                              .arg(noNulas.join(QStringLiteral(" AND ")), Citar(madre),
                                   Unir(madres, hijas, Citar(madre), QStringLiteral("NEW"), QStringLiteral("="),
                                        QStringLiteral(" AND ")));
    auto mensaje = [&](const char* instruccion, const char* clase, const QString& en) {
      return QStringLiteral(
                 "La instrucción %1 está en conflicto con la restricción %2 \"%3\". El conflicto apareció en la "
                 "tabla \"%4\".")
          .arg(QLatin1StringView(instruccion), QLatin1StringView(clase), nombre, en);
    };
    // Child rows that point at the OLD parent row. The same condition, deLaMadre, picks the rows
    // that are cascaded or set to NULL.
    const QString hijasDe = QStringLiteral("SELECT 1 FROM %1 WHERE %2")
                                .arg(Citar(tabla), Unir(hijas, madres, Citar(tabla), QStringLiteral("OLD"),
                                                        QStringLiteral("="), QStringLiteral(" AND ")));
    // IS NOT treats NULL to NULL as no change and NULL to a value as a change. The $m trigger
    // therefore fires only when a referenced column really changes.
    QStringList cambio;
    for (const QString& m : madres) cambio << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(Citar(m));
    QStringList nulos, nuevos;
    for (size_t c = 0; c < hijas.size(); ++c) {
      // SET assignments: nulos clears the child key, and nuevos copies the parent's NEW values for
      // ON UPDATE CASCADE.
      nulos << QStringLiteral("%1 = NULL").arg(Citar(hijas[c]));
      nuevos << QStringLiteral("%1 = NEW.%2").arg(Citar(hijas[c]), Citar(madres[c]));
    }
    const QString deLaMadre =
        Unir(hijas, madres, Citar(tabla), QStringLiteral("OLD"), QStringLiteral("="), QStringLiteral(" AND "));
    std::vector<QString> crear{Disparador(nombre, QStringLiteral("BEFORE INSERT"), tabla, falta,
                                          Abortar(mensaje("INSERT", "FOREIGN KEY", madre))),
                               Disparador(nombre + QStringLiteral("$u"), QStringLiteral("BEFORE UPDATE"), tabla, falta,
                                          Abortar(mensaje("UPDATE", "FOREIGN KEY", madre)))};
    // With no ON DELETE action, a BEFORE trigger refuses to delete a parent that still has
    // children. Otherwise an AFTER trigger with WHEN 1 deletes those children or nulls their keys
    // after every parent delete.
    if (alBorrar.isEmpty())
      crear.push_back(Disparador(nombre + QStringLiteral("$b"), QStringLiteral("BEFORE DELETE"), madre,
                                 QStringLiteral("EXISTS (%1)").arg(hijasDe),
                                 Abortar(mensaje("DELETE", "REFERENCE", tabla))));
    else
      crear.push_back(
          Disparador(nombre + QStringLiteral("$b"), QStringLiteral("AFTER DELETE"), madre, QStringLiteral("1"),
                     alBorrar == u"CASCADE"
                         ? QStringLiteral("DELETE FROM %1 WHERE %2").arg(Citar(tabla), deLaMadre)
                         : QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(Citar(tabla), nulos.join(u','), deLaMadre)));
    const QString cambiada = cambio.join(QStringLiteral(" OR "));
    if (alCambiar.isEmpty())
      crear.push_back(Disparador(nombre + QStringLiteral("$m"), QStringLiteral("BEFORE UPDATE"), madre,
                                 QStringLiteral("(%1) AND EXISTS (%2)").arg(cambiada, hijasDe),
                                 Abortar(mensaje("UPDATE", "REFERENCE", tabla))));
    else
      crear.push_back(
          Disparador(nombre + QStringLiteral("$m"), QStringLiteral("AFTER UPDATE"), madre, cambiada,
                     QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                         .arg(Citar(tabla), (alCambiar == u"CASCADE" ? nuevos : nulos).join(u','), deLaMadre)));
    // The aliases keep the child and parent readings apart even when the key refers to its own
    // table.
    QStringList hijasNoNulas;
    for (const QString& h : hijas) hijasNoNulas << QStringLiteral("tamblor_hija.%1 IS NOT NULL").arg(Citar(h));
    const QString violada =
        comprobar ? QStringLiteral(
                        "SELECT EXISTS (SELECT 1 FROM %1 AS tamblor_hija WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 "
                        "AS tamblor_madre WHERE %4))")
                        .arg(Citar(tabla), hijasNoNulas.join(QStringLiteral(" AND ")), Citar(madre),
                             Unir(madres, hijas, QStringLiteral("tamblor_madre"), QStringLiteral("tamblor_hija"),
                                  QStringLiteral("="), QStringLiteral(" AND ")))
                  : QStringLiteral("SELECT 0");
    salida = SegunCondicion(violada, 547, mensaje("ALTER TABLE", "FOREIGN KEY", madre), crear);
    return true;
  }
  // Other constraint kinds, such as PRIMARY KEY or UNIQUE, are left to the other ALTER TABLE
  // rules.
  return false;
}

}  // namespace tamblor::traductor
