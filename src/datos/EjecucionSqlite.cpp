/*
 * Runs on the embedded SQLite engine the statements whose class needs more than one SQLite
 * statement: SELECT ... INTO, changing a column, dropping a constraint and adding a named default.
 * SELECT INTO builds its target table from the query's column metadata and then fills it. The
 * other three go through Reconstruir, which rewrites the table's CREATE TABLE text, copies the
 * rows into a new table, swaps it in, and replays the indexes, triggers and identity counter. Each
 * multi-step change runs inside a named savepoint so that a failure undoes its earlier steps.
 * Errors come back as a message and an extended SQLite code.
 */
#include "datos/EjecucionSqlite.h"

#include "datos/FuncionesSqlite.h"
#include "datos/MensajesServidor.h"

#include "tsql/TraductorArbol.h"
#include "tsql/TraductorTSql.h"
#include "tsql/TraductorTipos.h"

#include <sqlite3.h>

#include <QRegularExpression>

#include <functional>

namespace tamblor {

namespace {

// Doubles inner quotes so that any name is one identifier: my"t becomes "my""t".
QString Citar(const QString& nombre) {
  QString s = nombre;
  s.replace(u'"', QStringLiteral("\"\""));
  return u'"' + s + u'"';
}

// The engine's own condition: its text, noted under its number.
QString Anotar(sqlite3* db, Condicion c, const QStringList& argumentos = {}) {
  const QString t = TextoDe(c, argumentos);
  // The text is recorded on the connection under the condition's native number and also returned,
  // so the caller's error and the recorded one agree.
  AnotarCondicionSqlite(db, NativoDe(c), t);
  return t;
}

bool Correr(sqlite3* db, const QString& sql, QString& error, int& codigo) {
  char* mensaje = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &mensaje) == SQLITE_OK) return true;
  // sqlite3_exec may leave no message, in which case the connection's last error text is used;
  // sqlite3_free accepts a null pointer.
  error = QString::fromUtf8(mensaje ? mensaje : sqlite3_errmsg(db));
  codigo = sqlite3_extended_errcode(db);
  sqlite3_free(mensaje);
  return false;
}

}  // namespace

// Only the first row is stepped; returns -1 with error and codigo set when the query cannot be
// prepared or run.
int EvaluarCondicionSqlite(sqlite3* db, const QString& sql, QString& error, int& codigo) {
  sqlite3_stmt* st = nullptr;
  const QByteArray texto = sql.toUtf8();
  if (sqlite3_prepare_v2(db, texto.constData(), static_cast<int>(texto.size()), &st, nullptr) != SQLITE_OK) {
    error = QString::fromUtf8(sqlite3_errmsg(db));
    codigo = sqlite3_extended_errcode(db);
    return -1;
  }
  const int rc = sqlite3_step(st);
  int r = 0;
  if (rc == SQLITE_ROW) {
    // True only for a non-NULL first column that is nonzero as a number; SQLite converts text by
    // its leading digits, so 'abc' gives 0 and '2x' gives 1, and no row at all gives 0.
    r = sqlite3_column_type(st, 0) != SQLITE_NULL && sqlite3_column_double(st, 0) != 0 ? 1 : 0;
  } else if (rc != SQLITE_DONE) {
    error = QString::fromUtf8(sqlite3_errmsg(db));
    codigo = sqlite3_extended_errcode(db);
    r = -1;
  }
  sqlite3_finalize(st);
  return r;
}

bool SeleccionarEnSqlite(sqlite3* db, const SentenciaSqlite& s, long* afectados, QString& error, int& codigo) {
  // argumentos[0] is the target table; s.sql is the query whose rows fill it.
  const QString tabla = s.argumentos.value(0);
  sqlite3_stmt* st = nullptr;
  const QByteArray texto = s.sql.toUtf8();
  if (sqlite3_prepare_v2(db, texto.constData(), static_cast<int>(texto.size()), &st, nullptr) != SQLITE_OK) {
    error = QString::fromUtf8(sqlite3_errmsg(db));
    codigo = sqlite3_extended_errcode(db);
    return false;
  }
  QStringList columnas;
  for (int i = 0; i < sqlite3_column_count(st); ++i) {
    // Any unnamed expression the translator found fails the statement before anything is created.
    if (!s.sinNombre.empty()) {
      // The new table's columns need names: an expression without alias has none.
      sqlite3_finalize(st);
      error = Anotar(db, Condicion::SinNombreDeColumna);
      codigo = SQLITE_ERROR;
      return false;
    }
    QString tipo = QString::fromUtf8(sqlite3_column_decltype(st, i));
    const QString nombre = QString::fromUtf8(sqlite3_column_name(st, i));
    QString c = Citar(nombre);
    // An expression: the type the translator worked out.
    if (tipo.isEmpty() && static_cast<size_t>(i) < s.tipos.size() && s.tipos[static_cast<size_t>(i)].Conocido())
      tipo = traductor::NombreDeTipo(s.tipos[static_cast<size_t>(i)]);
    if (!tipo.isEmpty()) c += u' ' + tipo;
    // Every new column takes the program's collation, whatever the source column had.
    c += QStringLiteral(" COLLATE ") + QLatin1StringView(kColacion);
    // The new table holds its declared lengths as one made by CREATE TABLE.
    if (const long largo = tipo.isEmpty() ? 0 : LargoDeclarado(tipo); largo > 0)
      c += u' ' + RestriccionLargo(tabla, nombre, largo);
    columnas << c;
  }
  sqlite3_finalize(st);
  // A #name lives in the connection's temporary schema and goes with it.
  const QString crear = QStringLiteral("CREATE %1TABLE %2 (%3)")
                            .arg(tabla.startsWith(u'#') ? QStringLiteral("TEMP ") : QString(), Citar(tabla),
                                 columnas.join(QStringLiteral(", ")));
  // The savepoint makes CREATE and INSERT one unit, even outside a transaction: a failing INSERT
  // also undoes the CREATE.
  if (!Correr(db, QStringLiteral("SAVEPOINT tamblor_into"), error, codigo)) return false;
  const bool ok = Correr(db, crear, error, codigo) &&
                  Correr(db, QStringLiteral("INSERT INTO %1 ").arg(Citar(tabla)) + s.sql, error, codigo);
  // Read right after the INSERT, so it counts the rows inserted.
  if (ok && afectados) *afectados = sqlite3_changes(db);
  QString e2;
  int c2 = 0;
  // ROLLBACK TO leaves the savepoint open, so RELEASE follows in both cases; their errors go to
  // spare variables so that the first error is kept.
  if (!ok) Correr(db, QStringLiteral("ROLLBACK TO tamblor_into"), e2, c2);
  Correr(db, QStringLiteral("RELEASE tamblor_into"), e2, c2);
  return ok;
}


namespace {

traductor::Secuencia DesdeTextoSqlite(const QString& texto) {
  const std::vector<traductor::Token> t = traductor::Tokenizar(texto);
  traductor::Secuencia r = traductor::ConstruirArbol(t, 0, t.size());
  // The first token is marked as preceded by a space, so that when it is appended to a definition
  // it prints apart from what comes before.
  if (!r.empty()) r.front().tok.espacio = true;
  return r;
}

// The rows of a query as texts, one list per row.
std::vector<QStringList> Filas(sqlite3* db, const QString& sql, const QStringList& valores = {}) {
  std::vector<QStringList> r;
  sqlite3_stmt* st = nullptr;
  // A query that fails to prepare gives no rows, the same as one that matches nothing.
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return r;
  for (int i = 0; i < valores.size(); ++i) {
    const QByteArray v = valores[i].toUtf8();
    // Values bind as text to ?1, ?2 and so on in order; SQLITE_TRANSIENT makes SQLite copy each
    // one, since each QByteArray is gone at the end of its turn of the loop.
    sqlite3_bind_text(st, i + 1, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    QStringList fila;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
      fila << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    r.push_back(fila);
  }
  sqlite3_finalize(st);
  return r;
}

}  // namespace

using Cambio = std::function<bool(std::vector<traductor::Secuencia>& definiciones, QString& error)>;

// The table made again with its definitions changed by `cambiar`; `columna`
// names the column changed, whose values must fit its new type and whose
// date triggers are written again by the statements after this one;
// `sinAnexo` names an index that goes with the change.
bool Reconstruir(sqlite3* db, const QString& tabla, const QString& columna, const Cambio& cambiar, QString& error,
                 int& codigo, const QString& sinAnexo = {}) {
  using namespace traductor;
  // Names starting with # live in the temp schema; all others live in main.
  const QString esquema = tabla.startsWith(u'#') ? QStringLiteral("temp") : QStringLiteral("main");
  const auto creada = Filas(db, QStringLiteral("SELECT name, sql FROM %1.sqlite_schema WHERE type = 'table' AND name = ? "
                                               "COLLATE NOCASE")
                                    .arg(esquema),
                            {tabla});
  // This is the code for each failure found before any SQL runs; Correr overwrites it when a
  // statement fails.
  codigo = SQLITE_ERROR;
  if (creada.empty()) {
    error = Anotar(db, Condicion::ObjetoNoEncontrado, {tabla});
    return false;
  }
  // The stored name, which may differ in case from the name given, is used from here on.
  const QString nombre = creada[0].value(0);
  // The column's definition in the table's CREATE TABLE, replaced.
  Secuencia arbol;
  try {
    const std::vector<Token> t = Tokenizar(creada[0].value(1));
    arbol = ConstruirArbol(t, 0, t.size());
  } catch (const FalloTraduccion& f) {
    error = f.mensaje;
    return false;
  }
  size_t g = 0;
  while (g < arbol.size() && !arbol[g].EsGrupo()) ++g;
  if (g == arbol.size()) {
    error = QStringLiteral("La tabla \"%1\" no se puede reconstruir.").arg(tabla);
    return false;
  }
  // Split at top-level commas, one sequence per definition; cambiar must keep the column
  // definitions in number and order, because the rows are copied with SELECT *.
  std::vector<Secuencia> defs = Argumentos(arbol[g].hijos);
  if (!cambiar(defs, error)) return false;
  for (Secuencia& d : defs)
    if (!d.empty()) d.front().tok.espacio = true;
  arbol[g].hijos = UnirArgumentos(std::move(defs));
  QString columnas = Imprimir(arbol[g].hijos);
  // The identity's seed, kept as a comment, stays.
  static const QRegularExpression semilla(QStringLiteral("/\\* semilla -?\\d+ \\*/"));
  const QRegularExpressionMatch m = semilla.match(creada[0].value(1));
  if (m.hasMatch()) {
    const qsizetype p = columnas.indexOf(QLatin1StringView("AUTOINCREMENT"), 0, Qt::CaseInsensitive);
    if (p >= 0) columnas.insert(p + 13, u' ' + m.captured(0));
  }

  // What goes with the table: its indexes and triggers (the column's date
  // triggers are written again for its new type) and its identity sequence.
  const QString fechas =
      columna.isEmpty() ? QStringLiteral("\x01") : QStringLiteral("%1_%2_fecha_").arg(nombre, columna).toLower();
  // Read before the DROP, which removes the table's indexes and triggers with it; rows with a NULL
  // sql are left out, since SQLite makes those indexes itself.
  const auto anexos = Filas(db, QStringLiteral("SELECT name, sql FROM %1.sqlite_schema WHERE tbl_name = ? COLLATE NOCASE "
                                               "AND type IN ('index', 'trigger') AND sql IS NOT NULL")
                                    .arg(esquema),
                            {nombre});
  // The identity counter is also lost with the drop and is restored at the end.
  const auto secuencia =
      Filas(db, QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?").arg(esquema), {nombre});
  const bool fuera = sqlite3_get_autocommit(db) != 0;
  const bool claves = !Filas(db, QStringLiteral("PRAGMA foreign_keys")).empty() &&
                      Filas(db, QStringLiteral("PRAGMA foreign_keys"))[0].value(0) == u"1";
  QString e2;
  int c2 = 0;
  // Rows of other tables that point here must not go with the old table.
  if (fuera && claves) Correr(db, QStringLiteral("PRAGMA foreign_keys = OFF"), e2, c2);
  // Switched on for the rename below and off again at the end, whatever the outcome.
  Correr(db, QStringLiteral("PRAGMA legacy_alter_table = ON"), e2, c2);
  bool ok = Correr(db, QStringLiteral("SAVEPOINT tamblor_columna"), error, codigo);
  const QString nueva = QStringLiteral("tamblor_nueva_") + nombre;
  if (ok) {
    // The new table, named tamblor_nueva_ plus the old name, takes the rewritten definitions in
    // the same schema.
    ok = Correr(db, QStringLiteral("CREATE %1TABLE %2 (%3)").arg(esquema == u"temp" ? QStringLiteral("TEMP ") : QString(), Citar(nueva), columnas),
                error, codigo) &&
         Correr(db, QStringLiteral("INSERT INTO %1 SELECT * FROM %2.%3").arg(Citar(nueva), esquema, Citar(nombre)), error,
                codigo);
    // A value the new type cannot hold fails as the server's conversion does.
    if (ok && !columna.isEmpty()) {
      // The column's type is read back as the new table declares it, upper-cased for the tests
      // below.
      const auto tipo = Filas(db, QStringLiteral("SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                              {nueva, columna});
      const QString t = tipo.empty() ? QString() : tipo[0].value(0).toUpper();
      const bool numerico = t.contains(QLatin1StringView("INT")) || t.startsWith(QLatin1StringView("DEC")) ||
                            t.startsWith(QLatin1StringView("NUMERIC")) || t.contains(QLatin1StringView("MONEY")) ||
                            t.startsWith(QLatin1StringView("FLOAT")) || t.startsWith(QLatin1StringView("REAL")) ||
                            t == u"BIT";
      if (numerico) {
        const auto malo = Filas(db, QStringLiteral("SELECT %1 FROM %2 WHERE typeof(%1) = 'text' LIMIT 1")
                                        .arg(Citar(columna), Citar(nueva)));
        // A text value left after the copy is one the numeric column could not convert: 'abc'
        // copied into an INT column stays text and fails, naming the value, the column and the
        // type.
        if (!malo.empty()) {
          error = Anotar(db, Condicion::ConversionValorDeColumna, {malo[0].value(0), columna, t.toLower()});
          codigo = SQLITE_MISMATCH;
          ok = false;
        }
      }
      // An exact number's values rounded to the new scale; beyond the new
      // precision the conversion fails (8115) as the server's does.
      const TipoSql exacto = LeerTipoDeclarado(t);
      // Example: DECIMAL(5,2) rounds each value to two places through TSQL_DEC, and a failure of
      // that UPDATE fails the rebuild.
      if (ok && (exacto.base == TipoSql::Base::Decimal || exacto.base == TipoSql::Base::Money ||
                 exacto.base == TipoSql::Base::SmallMoney)) {
        const QString clase = exacto.base == TipoSql::Base::Money        ? QStringLiteral("money")
                              : exacto.base == TipoSql::Base::SmallMoney ? QStringLiteral("smallmoney")
                                                                          : QStringLiteral("numeric");
        ok = Correr(db, QStringLiteral("UPDATE %1 SET %2 = TSQL_DEC(%2, %3, %4, '%5')")
                            .arg(Citar(nueva), Citar(columna), QString::number(exacto.precision),
                                 QString::number(exacto.escala), clase),
                    error, codigo);
      }
      // A text longer than the new length would be cut: the server refuses.
      static const QRegularExpression largo(QStringLiteral("CHAR\\s*\\(\\s*(\\d+)\\s*\\)"));
      // Matches CHAR(n) anywhere in the type, so VARCHAR(10) and NCHAR(10) both give 10, and any
      // value longer than 10 characters refuses the change.
      const QRegularExpressionMatch m = largo.match(t);
      if (ok && m.hasMatch()) {
        const auto largos = Filas(db, QStringLiteral("SELECT 1 FROM %1 WHERE length(%2) > %3 LIMIT 1")
                                          .arg(Citar(nueva), Citar(columna), m.captured(1)));
        if (!largos.empty()) {
          error = TextoTruncado(nombre, columna);
          codigo = SQLITE_CONSTRAINT;
          ok = false;
        }
      }
    }
    // Only after every check passes is the old table dropped and the new one renamed, both inside
    // the savepoint.
    ok = ok && Correr(db, QStringLiteral("DROP TABLE %1.%2").arg(esquema, Citar(nombre)), error, codigo) &&
         Correr(db, QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3").arg(esquema, Citar(nueva), Citar(nombre)), error, codigo);
    for (const QStringList& a : anexos) {
      if (!ok) break;
      // The column's date triggers are skipped, since the statements after this one write them
      // again, as is the sinAnexo index; every other object runs again exactly as stored.
      if (a.value(0).toLower().startsWith(fechas) || a.value(0).compare(sinAnexo, Qt::CaseInsensitive) == 0) continue;
      ok = Correr(db, a.value(1), error, codigo);
    }
    if (ok && !secuencia.empty())
      ok = Correr(db, QStringLiteral("UPDATE %1.sqlite_sequence SET seq = %2 WHERE name = '%3'")
                          .arg(esquema, secuencia[0].value(0), QString(nombre).replace(u'\'', QStringLiteral("''"))),
                  error, codigo);
    // On failure everything since the savepoint is undone; the savepoint is then released in
    // either case.
    if (!ok) Correr(db, QStringLiteral("ROLLBACK TO tamblor_columna"), e2, c2);
    Correr(db, QStringLiteral("RELEASE tamblor_columna"), e2, c2);
  }
  // These settings are restored even when the savepoint could not be opened.
  Correr(db, QStringLiteral("PRAGMA legacy_alter_table = OFF"), e2, c2);
  if (fuera && claves) Correr(db, QStringLiteral("PRAGMA foreign_keys = ON"), e2, c2);
  return ok;
}

bool CambiarColumnaSqlite(sqlite3* db, const SentenciaSqlite& s, QString& error, int& codigo) {
  using namespace traductor;
  // argumentos hold the table, the column and the column's full new definition text.
  const QString tabla = s.argumentos.value(0), columna = s.argumentos.value(1), definicion = s.argumentos.value(2);
  codigo = SQLITE_ERROR;
  return Reconstruir(
      db, tabla, columna,
      [&](std::vector<Secuencia>& defs, QString& e) {
        for (Secuencia& d : defs) {
          // A definition is the column's when its first token is a name equal to the column, in
          // any case.
          if (d.empty() || !d[0].EsNombre() || d[0].tok.texto.compare(columna, Qt::CaseInsensitive) != 0) continue;
          for (const Nodo& n : d)
            if (n.EsPalabra(QLatin1StringView("AUTOINCREMENT"))) {
              e = QStringLiteral("No se puede cambiar la columna IDENTITY '%1' en la base de datos embebida.").arg(columna);
              return false;
            }
          // The whole definition is replaced by the parsed new text, e.g. Precio DECIMAL(10,2).
          const std::vector<Token> t = Tokenizar(definicion);
          d = ConstruirArbol(t, 0, t.size());
          return true;
        }
        e = Anotar(db, Condicion::CambioDeColumna, {columna, tabla});
        return false;
      },
      error, codigo);
}

bool QuitarRestriccionSqlite(sqlite3* db, const SentenciaSqlite& s, QString& error, int& codigo) {
  using namespace traductor;
  // The index named after the constraint plus kSufijoNulos is passed as sinAnexo, so it is not
  // created again once the constraint is gone.
  const QString tabla = s.argumentos.value(0), nombre = s.argumentos.value(1);
  codigo = SQLITE_ERROR;
  auto esNombre = [&](const Nodo& n) { return n.EsNombre() && n.tok.texto.compare(nombre, Qt::CaseInsensitive) == 0; };
  // What let the key hold one NULL goes with it.
  return Reconstruir(
      db, tabla, QString(),
      [&](std::vector<Secuencia>& defs, QString& e) {
        for (size_t i = 0; i < defs.size(); ++i) {
          Secuencia& d = defs[i];
          // CONSTRAINT counts only when a name follows it, hence k + 1 < size.
          for (size_t k = 0; k + 1 < d.size(); ++k) {
            if (!d[k].EsPalabra(QLatin1StringView("CONSTRAINT")) || !esNombre(d[k + 1])) continue;
            if (k == 0) {
              // A constraint of the table: its whole definition.
              defs.erase(defs.begin() + static_cast<long>(i));
              return true;
            }
            // A constraint of a column: DEFAULT value or CHECK (...).
            size_t fin = k + 2;
            if (fin < d.size() && d[fin].EsPalabra(QLatin1StringView("DEFAULT"))) {
              ++fin;
              // Example: "x" INT CONSTRAINT df DEFAULT -1 has k=2 and fin=4; DEFAULT takes fin to
              // 5, the sign to 6 and the value to 7, so nodes 2 to 6 go, leaving "x" INT; a
              // parenthesised default is one node.
              if (fin < d.size() && (d[fin].EsOperador(QLatin1StringView("-")) || d[fin].EsOperador(QLatin1StringView("+"))))
                ++fin;
              ++fin;
            } else if (fin + 1 < d.size() && d[fin].EsPalabra(QLatin1StringView("CHECK")) && d[fin + 1].EsGrupo()) {
              // CHECK and its parenthesised group are two nodes.
              fin += 2;
            } else {
              e = QStringLiteral("La restricción '%1' de una columna solo se puede quitar en la base de datos embebida "
                                 "cuando es DEFAULT o CHECK.")
                      .arg(nombre);
              return false;
            }
            // std::min keeps the erase within the definition when DEFAULT ends it with no value.
            d.erase(d.begin() + static_cast<long>(k), d.begin() + static_cast<long>(std::min(fin, d.size())));
            return true;
          }
        }
        e = Anotar(db, Condicion::RestriccionInexistente, {nombre, tabla});
        return false;
      },
      error, codigo, nombre + QLatin1StringView(kSufijoNulos));
}

bool AgregarPredeterminadoSqlite(sqlite3* db, const SentenciaSqlite& s, QString& error, int& codigo) {
  using namespace traductor;
  // argumentos hold the table, the default's constraint name and the column; argumentos[3] is the
  // default's expression text.
  const QString tabla = s.argumentos.value(0), nombre = s.argumentos.value(1), columna = s.argumentos.value(2);
  codigo = SQLITE_ERROR;
  return Reconstruir(
      db, tabla, QString(),
      [&](std::vector<Secuencia>& defs, QString& e) {
        for (Secuencia& d : defs) {
          if (d.empty() || !d[0].EsNombre() || d[0].tok.texto.compare(columna, Qt::CaseInsensitive) != 0) continue;
          for (const Nodo& n : d)
            if (n.EsPalabra(QLatin1StringView("DEFAULT"))) {
              e = QStringLiteral("La columna '%1' de la tabla '%2' ya tiene un valor predeterminado.").arg(columna, tabla);
              return false;
            }
          // Example: name df and value 0 append CONSTRAINT "df" DEFAULT 0 to the column's
          // definition.
          Secuencia agregado = DesdeTextoSqlite(QStringLiteral("CONSTRAINT \"%1\" DEFAULT %2")
                                                    .arg(QString(nombre).replace(u'"', QStringLiteral("\"\"")),
                                                         s.argumentos.value(3)));
          d.insert(d.end(), agregado.begin(), agregado.end());
          return true;
        }
        e = Anotar(db, Condicion::ColumnaNoValida, {columna});
        return false;
      },
      error, codigo);
}

bool EjecutarEspecialSqlite(sqlite3* db, const SentenciaSqlite& s, long* afectados, QString& error, int& codigo) {
  switch (s.clase) {
    case SentenciaSqlite::Clase::SeleccionarEn: return SeleccionarEnSqlite(db, s, afectados, error, codigo);
    case SentenciaSqlite::Clase::CambiarColumna: return CambiarColumnaSqlite(db, s, error, codigo);
    case SentenciaSqlite::Clase::QuitarRestriccion: return QuitarRestriccionSqlite(db, s, error, codigo);
    case SentenciaSqlite::Clase::AgregarPredeterminado: return AgregarPredeterminadoSqlite(db, s, error, codigo);
    // Other classes run nothing here and report success.
    default: return true;
  }
}

}  // namespace tamblor
