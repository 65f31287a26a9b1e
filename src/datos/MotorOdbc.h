// The engine for database servers: statements go unchanged to an ODBC
// driver (SQL Server through FreeTDS, Oracle through its own driver, or any
// driver or data source named in the connection string).
#pragma once

#include "datos/Motor.h"

#include <QString>

#include <memory>
#include <vector>

namespace tamblor {

// The ODBC connection string for the connection data.
//
// A `cadena` that names DRIVER= or DSN= goes to the driver manager as is.
// Otherwise it is read as an OLE DB string (Provider, Data Source, Initial
// Catalog, User ID, Password) and mapped like the fields:
// - a provider of the SQL Server family (SQLOLEDB, SQLNCLI..., MSOLEDBSQL...)
//   gives FreeTDS: DRIVER={FreeTDS};SERVER=;PORT=;DATABASE=;UID=;PWD=;
//   TDS_Version=7.4, the port taken from "server,port" or "server:port";
// - a provider holding "ORACLE" gives DRIVER={controladorOracle};DBQ=;UID=;
//   PWD=; the data source is the one of the string, or from the fields the
//   server (the database when there is no server);
// - "MSDASQL" reads the data source as a DSN;
// - "ODBC:<driver>", or any other name, is taken as the driver's name.
// Values that hold ";", braces or edge blanks are written between braces, so
// that no value can add keys of its own. Empty when nothing names a driver.
QString CadenaOdbc(const ParametrosConexion& p, const QString& controladorOracle = QStringLiteral("Oracle"));

// The string with the values of PWD and Password replaced by "****".
QString EnmascararCadena(const QString& cadena);

// The Oracle driver's name as the driver manager knows it: the environment
// variable TAMBLOR_ODBC_ORACLE, "Oracle" when it is not set.
QString ControladorOracle();

// The field type code for a column as the driver describes it. SQL Server
// money comes as a decimal: its type name, or else precision 19 and scale 4,
// tells it apart.
int TipoAdoDeOdbc(int tipoSql, long precision, int escala, const QString& nombreTipo = {});

// A decimal column's value from the driver's text: Moneda up to scale 4,
// else an exact Decimal, else a double; Empty when the text is no number.
Variante ValorDecimalOdbc(const QString& texto, int escala);

class MotorOdbc : public Motor {
 public:
  MotorOdbc();
  ~MotorOdbc() override;
  MotorOdbc(const MotorOdbc&) = delete;
  MotorOdbc& operator=(const MotorOdbc&) = delete;

  bool Abrir(const ParametrosConexion& p, ErroresADO& errores) override;
  void Cerrar() override;
  bool Abierto() const override;

  void Ejecutar(const QString& sql, const std::vector<Variante>& parametros, ResultadoConsulta* resultado,
                long* afectados, ErroresADO& errores) override;

  QString Proveedor() const override;
  QString BaseDatosActual() const override;
  QString CadenaConexion() const override;

  void FijarTiempoEspera(long segundos) override;
  std::vector<QString> ClavePrimaria(const QString& tabla) override;

  // Seconds the driver may take to log in.
  static constexpr long kTiempoLogin = 15;

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

}  // namespace tamblor
