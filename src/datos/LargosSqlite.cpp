#include "datos/LargosSqlite.h"

#include "tsql/TraductorTSql.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tamblor {

namespace {

constexpr const char* kPrefijo = "tamblor_largo_";

QString Texto(sqlite3_stmt* st, int i) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
  return t ? QString::fromUtf8(t) : QString();
}

QString Identificador(const QString& nombre) {
  QString n = nombre;
  n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + n + QLatin1Char('"');
}

QString Literal(const QString& texto) {
  QString t = texto;
  t.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

bool Correr(sqlite3* db, const QString& sql) {
  return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void QuitarDisparador(sqlite3* db, const QString& nombre) {
  Correr(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.") + Identificador(nombre));
}

// A statement over a table's columns (a pragma with the table and the
// schema as its two parameters), ready to step; null when it cannot be made.
sqlite3_stmt* ColumnasDe(sqlite3* db, const char* sql, const QString& esquema, const QString& tabla) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return nullptr;
  const QByteArray t = tabla.toUtf8(), e = esquema.toUtf8();
  sqlite3_bind_text(st, 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, e.constData(), static_cast<int>(e.size()), SQLITE_TRANSIENT);
  return st;
}

// Temporary tables get triggers of their own name, so that a #table and a
// table of the file may share a name.
QString NombreDisparador(const char* cuando, const QString& tabla, const QString& esquema) {
  return QLatin1String(kPrefijo) + (esquema == u"temp" ? QStringLiteral("t_") : QString()) +
         QString::fromLatin1(cuando).toLower() + QLatin1Char('_') + tabla;
}

struct Largo {
  QString columna;
  long largo = 0;
};

// The text columns of a table with their declared lengths; those without
// the length CHECK apart when the table's CREATE text is given.
struct TablaLargos {
  std::vector<Largo> todas, sinRestriccion;
};

TablaLargos LargosTabla(sqlite3* db, const QString& esquema, const QString& tabla, const QString& sql = {}) {
  TablaLargos r;
  sqlite3_stmt* st = ColumnasDe(db, "SELECT name, type FROM pragma_table_info(?, ?)", esquema, tabla);
  if (!st) return r;
  const QString compacto = sql.isEmpty() ? QString() : SqlCompacto(sql);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const long largo = LargoDeclarado(Texto(st, 1));
    if (largo <= 0) continue;
    const Largo l{Texto(st, 0), largo};
    r.todas.push_back(l);
    if (!sql.isEmpty() && !TieneRestriccionLargo(compacto, l.columna, largo)) r.sinRestriccion.push_back(l);
  }
  sqlite3_finalize(st);
  return r;
}

// A quick look at a CREATE text, for set-up to stay short: the declared
// lengths it holds (CHAR(n) up to 8000) and the length CHECKs the
// translator wrote, by their names. Never fewer lengths than there are:
// a text with as many CHECKs needs no closer look.
bool TodasConRestriccion(const unsigned char* sql, int n) {
  std::string c;
  c.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    if (!std::isspace(sql[i])) c += static_cast<char>(std::tolower(sql[i]));
  int largos = 0, restricciones = 0;
  for (size_t p = c.find("char("); p != std::string::npos; p = c.find("char(", p + 5)) {
    size_t q = p + 5;
    long v = 0;
    while (q < c.size() && std::isdigit(static_cast<unsigned char>(c[q])) && v <= 8000) v = v * 10 + (c[q++] - '0');
    if (q < c.size() && c[q] == ')' && v > 0 && v <= 8000) ++largos;
  }
  for (size_t p = c.find("wouldbetruncatedintable'"); p != std::string::npos; p = c.find("wouldbetruncatedintable'", p + 1))
    ++restricciones;
  return restricciones >= largos;
}

// The tables of a schema with columns whose length no CHECK holds.
std::map<QString, TablaLargos> SinRestriccion(sqlite3* db, const QString& esquema) {
  std::map<QString, TablaLargos> r;
  std::vector<std::pair<QString, QString>> revisar;
  sqlite3_stmt* st = nullptr;
  const QByteArray sql = (QStringLiteral("SELECT name, sql FROM ") + esquema +
                          QStringLiteral(".sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'"))
                             .toUtf8();
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return r;
  while (sqlite3_step(st) == SQLITE_ROW) {
    if (TodasConRestriccion(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1))) continue;
    revisar.emplace_back(Texto(st, 0), Texto(st, 1));
  }
  sqlite3_finalize(st);
  for (const auto& [tabla, texto] : revisar) {
    TablaLargos t = LargosTabla(db, esquema, tabla, texto);
    if (!t.sinRestriccion.empty()) r.emplace(tabla, std::move(t));
  }
  return r;
}

// The temporary length triggers there are: name, and whether on "temp".
QSet<QString> DisparadoresHechos(sqlite3* db) {
  QSet<QString> r;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM temp.sqlite_schema WHERE type = 'trigger' AND name LIKE 'tamblor\\_largo\\_%' "
                             "ESCAPE '\\'",
                         -1, &st, nullptr) != SQLITE_OK)
    return r;
  while (sqlite3_step(st) == SQLITE_ROW) r.insert(Texto(st, 0));
  sqlite3_finalize(st);
  return r;
}

void InstalarLargoTabla(sqlite3* db, const QString& tabla, const QString& esquema, const std::vector<Largo>& columnas,
                        QSet<QString>& hechos) {
  // Built by joining, not by chained arg(): a name holding %1 stays as it is.
  QString cuerpo;
  for (const Largo& c : columnas)
    cuerpo += QStringLiteral(" SELECT RAISE(ABORT, ") + Literal(TextoTruncado(tabla, c.columna)) +
              QStringLiteral(") WHERE length(NEW.") + Identificador(c.columna) + QStringLiteral(") > ") +
              QString::number(c.largo) + u';';
  for (const char* cuando : {"INSERT", "UPDATE"}) {
    const QString nombre = NombreDisparador(cuando, tabla, esquema);
    if (hechos.contains(nombre)) QuitarDisparador(db, nombre);
    hechos.remove(nombre);
    if (cuerpo.isEmpty()) continue;
    Correr(db, QStringLiteral("CREATE TEMP TRIGGER ") + Identificador(nombre) + u' ' + QLatin1String(cuando) +
                   QStringLiteral(" ON ") + esquema + u'.' + Identificador(tabla) + QStringLiteral(" BEGIN") + cuerpo +
                   QStringLiteral(" END"));
  }
}

// Cuts the blanks beyond the length of the rows `filas` of a table and
// writes every column again, so that each rule of the table is checked.
bool RecortarFilas(sqlite3* db, const QString& esquema, const QString& tabla, const std::vector<sqlite3_int64>& filas,
                   QString& error, int& codigo) {
  std::map<QString, long> largos;
  for (const Largo& l : LargosTabla(db, esquema, tabla).todas) largos[l.columna] = l.largo;
  QStringList asignaciones;
  if (sqlite3_stmt* st = ColumnasDe(db, "SELECT name FROM pragma_table_xinfo(?, ?) WHERE hidden = 0", esquema, tabla)) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QString c = Texto(st, 0), id = Identificador(c);
      const auto l = largos.find(c);
      if (l == largos.end()) {
        asignaciones << id + QStringLiteral(" = ") + id;
        continue;
      }
      const QString n = QString::number(l->second);
      asignaciones << id + QStringLiteral(" = CASE WHEN length(") + id + QStringLiteral(") > ") + n +
                          QStringLiteral(" AND length(rtrim(") + id + QStringLiteral(", ' ')) <= ") + n +
                          QStringLiteral(" THEN substr(") + id + QStringLiteral(", 1, ") + n + QStringLiteral(") ELSE ") +
                          id + QStringLiteral(" END");
    }
    sqlite3_finalize(st);
  }
  if (asignaciones.isEmpty()) return true;
  const QString cabeza = QStringLiteral("UPDATE ") + esquema + u'.' + Identificador(tabla) + QStringLiteral(" SET ") +
                         asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid IN (");
  for (size_t i = 0; i < filas.size(); i += 500) {
    QStringList ids;
    for (size_t k = i; k < filas.size() && k < i + 500; ++k) ids << QString::number(filas[k]);
    char* mensaje = nullptr;
    if (sqlite3_exec(db, (cabeza + ids.join(u',') + u')').toUtf8().constData(), nullptr, nullptr, &mensaje) != SQLITE_OK) {
      error = QString::fromUtf8(mensaje ? mensaje : sqlite3_errmsg(db));
      codigo = sqlite3_extended_errcode(db);
      sqlite3_free(mensaje);
      return false;
    }
  }
  return true;
}

struct Escritas {
  std::map<std::pair<QString, QString>, std::vector<sqlite3_int64>> filas;  // (schema, table) → rowids
  long long cuenta = 0;
};

void AnotarEscrita(void* p, int operacion, const char* esquema, const char* tabla, sqlite3_int64 fila) {
  auto* e = static_cast<Escritas*>(p);
  ++e->cuenta;
  if (operacion == SQLITE_DELETE) return;
  e->filas[{QString::fromUtf8(esquema), QString::fromUtf8(tabla)}].push_back(fila);
}

}  // namespace

void InstalarLargosDeclarados(sqlite3* db) {
  if (!db) return;
  QSet<QString> hechos = DisparadoresHechos(db);
  for (const QString& esquema : {QStringLiteral("main"), QStringLiteral("temp")})
    for (const auto& [tabla, t] : SinRestriccion(db, esquema)) InstalarLargoTabla(db, tabla, esquema, t.sinRestriccion, hechos);
  // Those of tables gone or now held by their CHECKs.
  for (const QString& nombre : hechos) QuitarDisparador(db, nombre);
}

void QuitarLargosTemporales(sqlite3* db) {
  for (const QString& nombre : DisparadoresHechos(db)) QuitarDisparador(db, nombre);
}

bool EscribirSinBlancosSobrantes(sqlite3* db, const std::function<int()>& correr, long& cambios, QString& error,
                                 int& codigo) {
  if (!Correr(db, QStringLiteral("SAVEPOINT tamblor_largos"))) return false;
  auto deshacer = [&] {
    Correr(db, QStringLiteral("ROLLBACK TO tamblor_largos"));
    Correr(db, QStringLiteral("RELEASE tamblor_largos"));
  };
  // The rules off: the CHECKs, and the triggers of files made before.
  QuitarLargosTemporales(db);
  Correr(db, QStringLiteral("PRAGMA ignore_check_constraints = ON"));
  Escritas escritas;
  void* anterior = sqlite3_update_hook(db, &AnotarEscrita, &escritas);
  const sqlite3_int64 antes = sqlite3_total_changes64(db);
  const int rc = correr();
  cambios = sqlite3_changes(db);
  const sqlite3_int64 hechas = sqlite3_total_changes64(db) - antes;
  const QString mensaje = QString::fromUtf8(sqlite3_errmsg(db));
  const int codigoFalla = sqlite3_extended_errcode(db);
  sqlite3_update_hook(db, nullptr, anterior);
  Correr(db, QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
  InstalarLargosDeclarados(db);
  if (rc != SQLITE_DONE) {
    error = mensaje;
    codigo = codigoFalla;
    deshacer();
    return false;
  }
  // Rows the hook does not see (a table without rowid) cannot be checked
  // again: the statement stays refused.
  if (hechas != escritas.cuenta) {
    deshacer();
    return false;
  }
  for (const auto& [tabla, filas] : escritas.filas) {
    if (!RecortarFilas(db, tabla.first, tabla.second, filas, error, codigo)) {
      deshacer();
      return false;
    }
  }
  return Correr(db, QStringLiteral("RELEASE tamblor_largos"));
}

}  // namespace tamblor
