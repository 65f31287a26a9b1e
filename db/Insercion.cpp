/*
 * Loads many rows into one table as multi-row INSERT statements with "?" placeholders, and ends
 * the surrounding transaction. Insertador keeps every row's values in one flat vector. Once
 * filasPorSentencia_ rows have gathered, it sends them with a full statement built in the
 * constructor. Terminar sends the shorter remainder with a statement built for that row count. The
 * first failure is kept and later rows are dropped, so Terminar's text can be passed to
 * CerrarTransaccion to choose between rollback and commit.
 */
#include "db/Insercion.h"

namespace tamblor::datos {

QString ListaErrores(AccesoDatos& a) {
  auto& errores = a.ConexionADO().Errors();
  const QString texto = errores.Texto();
  // Clearing keeps these errors out of the text of a later failure.
  errores.Clear();
  return texto;
}

QString CerrarTransaccion(AccesoDatos& a, const QString& error) {
  if (!error.isEmpty()) {
    a.EjecutarSQL(QStringLiteral("ROLLBACK TRANSACTION"));
    // The rollback's own errors are dropped, so the load's errors are what the caller gets back.
    a.ConexionADO().Errors().Clear();
    return error;
  }
  if (!a.EjecutarSQL(QStringLiteral("COMMIT TRANSACTION"))) return ListaErrores(a);
  return {};
}

Insertador::Insertador(AccesoDatos& a, const QString& tabla, const QStringList& columnas, int filasPorSentencia)
    : a_(a), tabla_(tabla), columnas_(columnas), filasPorSentencia_(filasPorSentencia) {
  sentenciaLlena_ = Sentencia(filasPorSentencia_);
  valores_.reserve(static_cast<size_t>(filasPorSentencia_ * columnas_.size()));
}

QString Insertador::Sentencia(int filas) const {
  QString fila = QStringLiteral("(");
  // For three columns the row is "(?,?,?)", and two rows give "VALUES (?,?,?),(?,?,?)".
  for (int i = 0; i < columnas_.size(); ++i) fila += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
  fila += QLatin1Char(')');
  QString sql = QStringLiteral("INSERT INTO ") + tabla_ + QStringLiteral(" (") + columnas_.join(QLatin1Char(',')) +
                QStringLiteral(") VALUES ");
  sql.reserve(sql.size() + filas * (fila.size() + 1));
  for (int i = 0; i < filas; ++i) {
    if (i > 0) sql += QLatin1Char(',');
    sql += fila;
  }
  return sql;
}

void Insertador::Fila(std::vector<Variante> valores) {
  // After a failure, rows are ignored, so the first error is the one reported.
  if (!error_.isEmpty()) return;
  if (static_cast<qsizetype>(valores.size()) != columnas_.size()) {
    error_ = QStringLiteral("%1: fila de %2 valores para %3 columnas").arg(tabla_).arg(valores.size()).arg(columnas_.size());
    return;
  }
  for (auto& v : valores) valores_.push_back(std::move(v));
  if (++filas_ == filasPorSentencia_) Enviar();
}

void Insertador::Enviar() {
  if (filas_ == 0 || !error_.isEmpty()) return;
  const QString sql = filas_ == filasPorSentencia_ ? sentenciaLlena_ : Sentencia(filas_);
  if (!a_.EjecutarSQL(sql, valores_)) error_ = tabla_ + QStringLiteral(": ") + ListaErrores(a_);
  valores_.clear();
  filas_ = 0;
}

QString Insertador::Terminar() {
  Enviar();
  return error_;
}

}  // namespace tamblor::datos
