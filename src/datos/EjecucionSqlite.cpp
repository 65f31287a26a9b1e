#include "datos/EjecucionSqlite.h"

#include <sqlite3.h>

namespace tamblor {

namespace {

QString Citar(const QString& nombre) {
  QString s = nombre;
  s.replace(u'"', QStringLiteral("\"\""));
  return u'"' + s + u'"';
}

bool Correr(sqlite3* db, const QString& sql, QString& error, int& codigo) {
  char* mensaje = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &mensaje) == SQLITE_OK) return true;
  error = QString::fromUtf8(mensaje ? mensaje : sqlite3_errmsg(db));
  codigo = sqlite3_extended_errcode(db);
  sqlite3_free(mensaje);
  return false;
}

}  // namespace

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
    const char* tipo = sqlite3_column_decltype(st, i);
    QString c = Citar(QString::fromUtf8(sqlite3_column_name(st, i)));
    if (tipo) c += u' ' + QString::fromUtf8(tipo);
    columnas << c + QStringLiteral(" COLLATE ") + QLatin1StringView(kColacion);
  }
  sqlite3_finalize(st);
  // A #name lives in the connection's temporary schema and goes with it.
  const QString crear = QStringLiteral("CREATE %1TABLE %2 (%3)")
                            .arg(tabla.startsWith(u'#') ? QStringLiteral("TEMP ") : QString(), Citar(tabla),
                                 columnas.join(QStringLiteral(", ")));
  if (!Correr(db, QStringLiteral("SAVEPOINT tamblor_into"), error, codigo)) return false;
  const bool ok = Correr(db, crear, error, codigo) &&
                  Correr(db, QStringLiteral("INSERT INTO %1 ").arg(Citar(tabla)) + s.sql, error, codigo);
  if (ok && afectados) *afectados = sqlite3_changes(db);
  QString e2;
  int c2 = 0;
  if (!ok) Correr(db, QStringLiteral("ROLLBACK TO tamblor_into"), e2, c2);
  Correr(db, QStringLiteral("RELEASE tamblor_into"), e2, c2);
  return ok;
}

}  // namespace tamblor
