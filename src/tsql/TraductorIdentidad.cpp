// The numbering of an IDENTITY column: TRUNCATE TABLE starts it again at its
// seed, DBCC CHECKIDENT (..., RESEED, n) moves it. SQLite keeps it in
// sqlite_sequence; the seed, when not 1, is written in the table's CREATE
// TABLE text as "/* semilla n */".
#include "tsql/TraductorFormas.h"

namespace tamblor::traductor {

std::vector<SentenciaSqlite> ReiniciarIdentidad(const QString& tabla, std::optional<long long> valor) {
  const QString esquema = tabla.startsWith(u'#') ? QStringLiteral("temp") : QStringLiteral("main");
  const QString nombre = QString(tabla).replace(u'\'', QStringLiteral("''"));
  // Each text below is filled in one pass: a name such as "T%1b" stays a name.
  SentenciaSqlite hay;
  hay.clase = SentenciaSqlite::Clase::SinEfecto;
  hay.condicion =
      QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1.sqlite_schema WHERE name = 'sqlite_sequence')").arg(esquema);
  std::vector<SentenciaSqlite> r{hay};
  auto agregar = [&r](const QString& sql) {
    SentenciaSqlite t;
    t.sql = sql;
    t.guardas.push_back(static_cast<int>(r.size()));
    r.push_back(t);
  };
  if (valor) {
    // A table that has numbered rows goes on from n; one that has none yet starts at n.
    agregar(QStringLiteral("UPDATE %1.sqlite_sequence SET seq = %3 WHERE name = '%2' COLLATE NOCASE")
                .arg(esquema, nombre, QString::number(*valor)));
    agregar(QStringLiteral("INSERT INTO %1.sqlite_sequence (name, seq) SELECT name, %3 FROM %1.sqlite_schema WHERE type = "
                           "'table' AND name = '%2' COLLATE NOCASE AND NOT EXISTS (SELECT 1 FROM %1.sqlite_sequence WHERE "
                           "name = '%2' COLLATE NOCASE)")
                .arg(esquema, nombre, QString::number(*valor - 1)));
  } else {
    agregar(QStringLiteral("UPDATE %1.sqlite_sequence SET seq = COALESCE((SELECT CAST(substr(sql, instr(sql, '/* semilla "
                           "') + 11) AS INTEGER) - 1 FROM %1.sqlite_schema WHERE type = 'table' AND name = '%2' COLLATE "
                           "NOCASE AND instr(sql, '/* semilla ') > 0), 0) WHERE name = '%2' COLLATE NOCASE")
                .arg(esquema, nombre));
  }
  return r;
}

}  // namespace tamblor::traductor
