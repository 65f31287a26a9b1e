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

std::vector<QString> Tablas(sqlite3* db) {
  std::vector<QString> r;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'", -1,
                         &st, nullptr) != SQLITE_OK)
    return r;
  while (sqlite3_step(st) == SQLITE_ROW) r.push_back(Texto(st, 0));
  sqlite3_finalize(st);
  return r;
}

QString NombreDisparador(const char* cuando, const QString& tabla) {
  return QStringLiteral("tamblor_largo_%1_%2").arg(QString::fromLatin1(cuando).toLower(), tabla);
}

std::vector<std::pair<QString, int>> Columnas(sqlite3* db, const QString& tabla) {
  std::vector<std::pair<QString, int>> r;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?, 'main')", -1, &st, nullptr) != SQLITE_OK)
    return r;
  const QByteArray t = tabla.toUtf8();
  sqlite3_bind_text(st, 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
    const int largo = LargoDeclarado(Texto(st, 1));
    if (largo > 0) r.emplace_back(Texto(st, 0), largo);
  }
  sqlite3_finalize(st);
  return r;
}

void InstalarLargoTabla(sqlite3* db, const QString& tabla) {
  QStringList sql;
  const auto columnas = Columnas(db, tabla);
  QString cuerpo;
  for (const auto& [columna, largo] : columnas)
    cuerpo += QStringLiteral(" SELECT RAISE(ABORT, %1) WHERE length(NEW.%2) > %3;")
                  .arg(Literal(TextoTruncado(tabla, columna)), Identificador(columna))
                  .arg(largo);
  for (const char* cuando : {"INSERT", "UPDATE"}) {
    const QString nombre = NombreDisparador(cuando, tabla);
    sql << QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(Identificador(nombre));
    if (!cuerpo.isEmpty())
      sql << QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE %2 ON main.%3 BEGIN%4 END")
                 .arg(Identificador(nombre), QLatin1String(cuando), Identificador(tabla), cuerpo);
  }
  for (const QString& s : sql) sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr);
}

}  // namespace

void InstalarLargosDeclarados(sqlite3* db) {
  if (!db) return;
  for (const QString& tabla : Tablas(db)) InstalarLargoTabla(db, tabla);
}

void InstalarLargosNuevos(sqlite3* db) {
  if (!db) return;
  // Tables made since the last look: those without their insert trigger.
  std::vector<QString> nuevas;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' AND "
                         "'tamblor_largo_insert_' || name NOT IN (SELECT name FROM temp.sqlite_master WHERE type = 'trigger')",
                         -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) nuevas.push_back(Texto(st, 0));
    sqlite3_finalize(st);
  }
  for (const QString& tabla : nuevas) InstalarLargoTabla(db, tabla);
}

}  // namespace tamblor
