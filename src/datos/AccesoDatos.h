// The data-access component: one object, one database connection.
#pragma once

#include "datos/Motor.h"
#include "datos/Recordset.h"
#include "platform/Variante.h"

#include <QString>

#include <functional>
#include <memory>

namespace tamblor {

class AccesoDatos;

// The connection as callers reach it after a statement: its error list and
// the options they set.
class ConexionADO {
 public:
  ErroresADO& Errors() { return errores_; }
  long CommandTimeout() const { return commandTimeout_; }
  void CommandTimeout(long segundos);
  long IsolationLevel() const { return isolationLevel_; }
  void IsolationLevel(long nivel) { isolationLevel_ = nivel; }
  QString DefaultDatabase() const;
  void DefaultDatabase(const QString& base);
  void Close();

 private:
  friend class AccesoDatos;
  explicit ConexionADO(AccesoDatos* dueno) : dueno_(dueno) {}
  AccesoDatos* dueno_;
  ErroresADO errores_;
  long commandTimeout_ = 30;
  long isolationLevel_ = 4096;  // read committed
};

class AccesoDatos {
 public:
  AccesoDatos();
  ~AccesoDatos();
  AccesoDatos(const AccesoDatos&) = delete;
  AccesoDatos& operator=(const AccesoDatos&) = delete;

  bool Conectado() const;
  void Conectado(bool valor);  // False closes the connection
  tamblor::ConexionADO& ConexionADO() { return conexion_; }

  // "SQLITE" for the embedded engine (the default); an OLE DB or ODBC name
  // otherwise. "ORACLE" in it selects the Oracle SQL of the callers.
  QString Proveedor() const;
  void Proveedor(const QString& p) { proveedor_ = p; }
  QString ProveedorBase() const;

  QString Servidor() const { return servidor_; }
  void Servidor(const QString& s) { servidor_ = s; }
  QString BaseDatos() const { return baseDatos_; }
  void BaseDatos(const QString& b) { baseDatos_ = b; }
  QString Usuario() const { return usuario_; }
  void Usuario(const QString& u) { usuario_ = u; }
  QString Password() const { return password_; }
  void Password(const QString& p) { password_ = p; }
  // The real string, password included (EnmascararClaves before showing it).
  QString CadenaConexion() const;

  // Opens from the properties, or from `cadena` when it is not empty. With
  // `pedirLogin` the login prompt asks for user and password first. The
  // outcome is read through Conectado; failures land in the error list.
  void Conectar(bool pedirLogin = false, long modo = 3, const QString& cadena = {}, bool flag1 = true,
                bool flag2 = true);

  Variante MaximoValor(const QString& tabla, const QString& columna, const QString& condicion = {});

  // The row whose key column equals the value (bound, never spliced into the
  // text); `rs` stands on it. True when found.
  bool BuscarRegistro(const QString& tabla, const Variante& valor, const QString& columnaClave, Recordset& rs,
                      int tipo = 8, const QString& condicion = {}, bool flag = true);
  // One column of that row; Empty when there is none.
  Variante BuscarValor(const QString& tabla, const Variante& valorClave, const QString& columnaResultado,
                       const QString& columnaClave, int tipo = 8, const QString& condicion = {}, bool flag1 = true,
                       bool flag2 = true);

  void CerrarRecordset(Recordset& rs);

  // Runs a statement or a batch. Failures stay in ConexionADO().Errors();
  // returns false when the run added errors.
  bool EjecutarSQL(const QString& sql, long* afectados = nullptr, Recordset* rs = nullptr);
  // Same with "?" parameters bound in order.
  bool EjecutarSQL(const QString& sql, const std::vector<Variante>& parametros, long* afectados = nullptr,
                   Recordset* rs = nullptr);

  // Opens `rs` on the statement. Cursor 2 with lock 3 gives an updatable
  // recordset. A failing statement leaves `rs` closed and the error listed.
  bool AbrirRecordset(const QString& sql, Recordset& rs, AccesoDatos* conexion = nullptr, int cursor = 0,
                      int bloqueo = 1, int opciones = -1, bool flag = true);
  // Opens `rs` read-only on the statement's columns and hands each row to
  // `fila` as it is read, instead of keeping it: `rs` ends with no rows.
  bool RecorrerRecordset(const QString& sql, Recordset& rs, std::function<void(const std::vector<InfoCampo>& campos, std::vector<Variante>& fila)> fila);

  // The SQL literal of the value: texts (delimiter "'") quoted with their
  // apostrophes doubled, Null as NULL, numbers with "." as point, dates as
  // 'yyyymmdd hh:mm:ss' on servers and 'yyyy-mm-dd hh:mm:ss' on SQLite.
  QString FormatearValorSQL(const Variante& valor, const QString& delimitador = QStringLiteral("'"));

  // What the program does when a statement finds the database file damaged
  // (while it runs, not at opening): told the error, it returns true to run
  // the statement again, or ends the program. `repetible` is false when the
  // statement already handed rows on. Unset, the error stays in the list.
  using AvisoArchivoDanado = std::function<bool(const Error& error, bool repetible)>;
  void AlArchivoDanado(AvisoArchivoDanado aviso) { alArchivoDanado_ = std::move(aviso); }

  // The engine in use; tests and tools may reach it.
  Motor* motor() { return motor_.get(); }

 private:
  friend class tamblor::ConexionADO;
  std::shared_ptr<Motor> CrearMotor(const QString& cadena) const;
  // Traces and runs through the engine; false when there is no connection
  // or the run added errors to the list.
  bool Enviar(const QString& sql, const std::vector<Variante>& parametros, ResultadoConsulta* resultado, long* afectados);

  tamblor::ConexionADO conexion_;
  std::shared_ptr<Motor> motor_;
  AvisoArchivoDanado alArchivoDanado_;
  QString proveedor_;
  QString servidor_, baseDatos_, usuario_, password_, cadena_;
};

// Doubles every apostrophe: the one way outside text goes between
// apostrophes in SQL.
QString DuplicarApostrofes(const QString& texto);
// The text between apostrophes, doubled: 'O''Brien'.
QString LiteralSQL(const QString& texto);

}  // namespace tamblor
