// What a database engine behind AccesoDatos offers: open, run a statement
// or batch, report errors. The embedded SQLite engine translates the SQL
// Server dialect; the ODBC engine sends statements unchanged.
#pragma once

#include "platform/Error.h"
#include "datos/Recordset.h"
#include "platform/Variante.h"

#include <QString>

#include <memory>
#include <vector>

namespace tamblor {

// One error of a connection's error list.
struct ErrorADO {
  long NativeError = 0;
  QString Description;
  QString SQLState;
  long Number = -2147467259;  // the platform's generic failure code
};

class ErroresADO {
 public:
  int Count() const { return static_cast<int>(errores_.size()); }
  const ErrorADO& Item(int i) const { return errores_.at(static_cast<size_t>(i)); }
  void Clear() { errores_.clear(); }
  void Agregar(ErrorADO e) { errores_.push_back(std::move(e)); }
  // Keeps the first `n` errors only.
  void Recortar(int n) {
    if (n >= 0 && static_cast<size_t>(n) < errores_.size()) errores_.resize(static_cast<size_t>(n));
  }

  // The first error's description; empty when there is none.
  QString PrimeraDescripcion() const { return errores_.empty() ? QString() : errores_.front().Description; }
  // Every error as "number : description", one a line.
  QString Texto() const;
  // The first error as the system's error: its native number, or the
  // generic code when it has none.
  Error PrimeroComoError() const;
  // Raises the first error and empties the list; nothing when it is empty.
  void LanzarPrimero();

 private:
  std::vector<ErrorADO> errores_;
};

struct ParametrosConexion {
  QString proveedor;
  QString servidor;
  QString baseDatos;
  QString usuario;
  QString password;
  QString cadena;  // a full connection string, when given
};

class Motor {
 public:
  virtual ~Motor() = default;

  virtual bool Abrir(const ParametrosConexion& p, ErroresADO& errores) = 0;
  virtual void Cerrar() = 0;
  virtual bool Abierto() const = 0;

  // Runs a statement or a batch. Each failing statement adds to `errores`
  // and the batch goes on with the next, as the servers do. The first
  // statement that yields columns fills `resultado`. `parametros` bind "?".
  virtual void Ejecutar(const QString& sql, const std::vector<Variante>& parametros, ResultadoConsulta* resultado,
                        long* afectados, ErroresADO& errores) = 0;

  virtual QString Proveedor() const = 0;
  virtual QString BaseDatosActual() const = 0;
  // The connection string as opened, password included: callers open
  // further connections with it. Mask it before writing or showing it.
  virtual QString CadenaConexion() const = 0;

  virtual void FijarTiempoEspera(long segundos) { (void)segundos; }
  // Primary key columns of a table, for updatable recordsets; empty when unknown.
  virtual std::vector<QString> ClavePrimaria(const QString& tabla) { (void)tabla; return {}; }
};

}  // namespace tamblor

namespace tamblor {
// The engine for ODBC data sources (SQL Server, Oracle, any driver).
std::shared_ptr<Motor> CrearMotorOdbc();
}  // namespace tamblor
