// A SQLite connection that runs T-SQL batches the way the engine does:
// translated, an IF's condition evaluated before its branches, SELECT INTO
// creating its table. For the translator's tests.
#pragma once

#include "datos/EjecucionSqlite.h"
#include "datos/FuncionesSqlite.h"
#include "tsql/TraductorTSql.h"

#include <QStringList>

#include <sqlite3.h>

namespace tamblor {

class BaseSqlite {
 public:
  explicit BaseSqlite(const QString& archivo = QStringLiteral(":memory:")) {
    sqlite3_open(archivo.toUtf8().constData(), &db_);
    RegistrarFuncionesSqlite(db_, QStringLiteral("OPERADOR"));
  }
  ~BaseSqlite() { sqlite3_close(db_); }

  // Runs a T-SQL batch; the rows of its last SELECT as "a|b;c|d" (NULL for
  // null), or "ERROR: ..." when a statement fails.
  QString Ejecutar(const QString& tsql) {
    const ResultadoTraduccion r = TraducirLote(tsql);
    if (!r.error.isEmpty()) return QStringLiteral("TRADUCCION %1: %2").arg(r.errorNativo).arg(r.error);
    QString filas;
    std::vector<int> condiciones(r.sentencias.size(), -1);
    for (size_t i = 0; i < r.sentencias.size(); ++i) {
      const SentenciaSqlite& s = r.sentencias[i];
      // As the engine runs them: an IF's condition, then its branches.
      if (!CorreSentencia(r.sentencias, condiciones, i)) continue;
      if (!s.condicion.isEmpty()) {
        QString error;
        int codigo = 0;
        condiciones[i] = EvaluarCondicionSqlite(db_, s.condicion, error, codigo);
        if (condiciones[i] < 0) return QStringLiteral("ERROR: %1 [%2]").arg(error, s.condicion);
      }
      if (s.clase != SentenciaSqlite::Clase::Sql && s.clase != SentenciaSqlite::Clase::SinEfecto) {
        QString error;
        int codigo = 0;
        const bool ok = EjecutarEspecialSqlite(db_, s, nullptr, error, codigo);
        if (!ok) return QStringLiteral("ERROR: %1 [%2]").arg(error, s.sql);
        continue;
      }
      if (s.clase != SentenciaSqlite::Clase::Sql) continue;
      sqlite3_stmt* st = nullptr;
      const QByteArray sql = s.sql.toUtf8();
      if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("ERROR: %1 [%2]").arg(QString::fromUtf8(sqlite3_errmsg(db_)), s.sql);
      const int columnas = sqlite3_column_count(st);
      QStringList lista;
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList fila;
        for (int c = 0; c < columnas; ++c) {
          if (sqlite3_column_type(st, c) == SQLITE_NULL)
            fila << QStringLiteral("NULL");
          else
            fila << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        }
        lista << fila.join(u'|');
      }
      if (rc != SQLITE_DONE) {
        const QString e = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        return QStringLiteral("ERROR: %1 [%2]").arg(e, s.sql);
      }
      if (columnas > 0) {
        filas = lista.join(u';');
        nombres_.clear();
        for (int c = 0; c < columnas; ++c) nombres_ << QString::fromUtf8(sqlite3_column_name(st, c));
      }
      sqlite3_finalize(st);
    }
    return filas;
  }

  sqlite3* db() { return db_; }
  // The column names of the last SELECT, joined by "|".
  QString Columnas() const { return nombres_.join(u'|'); }

 private:
  sqlite3* db_ = nullptr;
  QStringList nombres_;
};


}  // namespace tamblor
