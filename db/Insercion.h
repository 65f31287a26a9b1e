// Many-row inserts through the data-access component: one statement per
// block of rows, values bound as "?" parameters.
#pragma once

#include "datos/AccesoDatos.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tamblor::datos {

// The connection's error list as text, one error a line; clears it.
QString ListaErrores(AccesoDatos& a);

// Ends the load's transaction: rolled back when `error` holds the errors of
// the load (returned as they are), else committed (the commit's errors, or
// empty).
QString CerrarTransaccion(AccesoDatos& a, const QString& error);

class Insertador {
 public:
  Insertador(AccesoDatos& a, const QString& tabla, const QStringList& columnas, int filasPorSentencia = 100);
  // Adds a row (as many values as columns); sends a block when it is full.
  void Fila(std::vector<Variante> valores);
  // Sends what is left; the errors so far, empty when none.
  QString Terminar();
  const QString& Error() const { return error_; }

 private:
  void Enviar();
  QString Sentencia(int filas) const;

  AccesoDatos& a_;
  QString tabla_;
  QStringList columnas_;
  int filasPorSentencia_;
  int filas_ = 0;
  QString sentenciaLlena_;
  std::vector<Variante> valores_;
  QString error_;
};

}  // namespace tamblor::datos
