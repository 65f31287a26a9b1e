#include "datos/LargosSqlite.h"

#include "datos/MensajesServidor.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace tamblor {

namespace {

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

// The declared length of a character column; 0 when it has none.
int LargoDeclarado(const QString& tipo) {
  static const QRegularExpression caracteres(QStringLiteral(R"(^\s*N?(?:VAR)?CHAR\s*\(\s*(\d+)\s*\))"),
                                             QRegularExpression::CaseInsensitiveOption);
  const auto m = caracteres.match(tipo);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The tables of a schema: "main", or "temp" for the connection's #tables.
std::vector<QString> Tablas(sqlite3* db, const char* esquema) {
  std::vector<QString> r;
  sqlite3_stmt* st = nullptr;
  const QByteArray sql = QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'")
                             .arg(QLatin1String(esquema))
                             .toUtf8();
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return r;
  while (sqlite3_step(st) == SQLITE_ROW) r.push_back(Texto(st, 0));
  sqlite3_finalize(st);
  return r;
}

// Temporary tables get triggers of their own name, so that a #table and a
// table of the file may share a name.
QString NombreDisparador(const char* cuando, const QString& tabla, const char* esquema) {
  const QString prefijo = qstrcmp(esquema, "temp") == 0 ? QStringLiteral("tamblor_largo_t_") : QStringLiteral("tamblor_largo_");
  return prefijo + QString::fromLatin1(cuando).toLower() + QLatin1Char('_') + tabla;
}

std::vector<std::pair<QString, int>> Columnas(sqlite3* db, const QString& tabla, const char* esquema) {
  std::vector<std::pair<QString, int>> r;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?, ?)", -1, &st, nullptr) != SQLITE_OK)
    return r;
  const QByteArray t = tabla.toUtf8();
  sqlite3_bind_text(st, 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, esquema, -1, SQLITE_STATIC);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const int largo = LargoDeclarado(Texto(st, 1));
    if (largo > 0) r.emplace_back(Texto(st, 0), largo);
  }
  sqlite3_finalize(st);
  return r;
}

void InstalarLargoTabla(sqlite3* db, const QString& tabla, const char* esquema) {
  QStringList sql;
  const auto columnas = Columnas(db, tabla, esquema);
  QString cuerpo;
  for (const auto& [columna, largo] : columnas)
    cuerpo += QStringLiteral(" SELECT RAISE(ABORT, %1) WHERE length(NEW.%2) > %3;")
                  .arg(Literal(TextoTruncado(tabla, columna)), Identificador(columna))
                  .arg(largo);
  for (const char* cuando : {"INSERT", "UPDATE"}) {
    const QString nombre = NombreDisparador(cuando, tabla, esquema);
    sql << QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(Identificador(nombre));
    if (!cuerpo.isEmpty())
      sql << QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE %2 ON %3.%4 BEGIN%5 END")
                 .arg(Identificador(nombre), QLatin1String(cuando), QLatin1String(esquema), Identificador(tabla), cuerpo);
  }
  for (const QString& s : sql) sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr);
}

}  // namespace

void InstalarLargosDeclarados(sqlite3* db) {
  if (!db) return;
  for (const char* esquema : {"main", "temp"})
    for (const QString& tabla : Tablas(db, esquema)) InstalarLargoTabla(db, tabla, esquema);
}

void InstalarLargosNuevos(sqlite3* db) {
  if (!db) return;
  // Tables made since the last look: those without their insert trigger.
  for (const char* esquema : {"main", "temp"}) {
    std::vector<QString> nuevas;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql =
        QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' AND "
                       "'%2' || name NOT IN (SELECT name FROM temp.sqlite_master WHERE type = 'trigger')")
            .arg(QLatin1String(esquema), NombreDisparador("INSERT", QString(), esquema))
            .toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) nuevas.push_back(Texto(st, 0));
      sqlite3_finalize(st);
    }
    for (const QString& tabla : nuevas) InstalarLargoTabla(db, tabla, esquema);
  }
}

}  // namespace tamblor
