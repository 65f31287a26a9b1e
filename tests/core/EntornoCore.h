// A clean program state for the start-up tests: temporary data, TEMP and
// program folders, the scripted answerer, an intercepted program end, and
// the tables the start-up routines read and write.
#pragma once

#include "comun/BaseDePrueba.h"
#include "datos/AccesoDatos.h"
#include "platform/Dialogos.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tamblor::pruebas {

// The parameter string of a start-up on the demo database "Hotel".
inline const QString kCadena = QStringLiteral(
    " ; @server=(local); @dbname=Hotel; @usuario=demo; @Password=demo; @ParametroAdicional=Automatica;"
    " dupb@ ; @UsuarioLogeado = demo; @Caja=2;");

class EntornoCore : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates "<datos>/<nombre>.db" with the administration tables.
  void CrearBaseHotel(const QString& nombre = QStringLiteral("Hotel"));
  // Creates the statistics database with its configuration table.
  void CrearBaseEstadisticas();
  // Connects gConexion to the hotel database (created first).
  void ConectarHotel();
  // Connects gConexionEstadisticas (created first).
  void ConectarEstadisticas();

  // Runs fixture SQL; a failure fails the test.
  void Ejecutar(AccesoDatos& a, const QString& sql);
  void Ejecutar(const QString& sql);
  // First column of the first row; Empty when none.
  Variante Valor(AccesoDatos& a, const QString& sql);
  Variante Valor(const QString& sql);

  // The bytes of "VRERR.LOG" in the TEMP folder, decoded from Windows-1252.
  QByteArray BytesLog() const;
  QString TextoLog() const;

  DialogosGuionados* guion = nullptr;
  QTemporaryDir datos, temp, programa;
};

}  // namespace tamblor::pruebas
