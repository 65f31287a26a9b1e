// A fixture with an empty embedded database "Prueba" in its own data folder,
// and the few ways tests of the engine send statements to it.
#pragma once

#include "datos/AccesoDatos.h"
#include "datos/Recordset.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tamblor::pruebas {

class BaseVacia : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    qputenv("TAMBLOR_DATOS", dir_.path().toUtf8());
    a_.Conectar();
    Ejecutar("CREATE DATABASE Prueba");
    a_.ConexionADO().DefaultDatabase(QStringLiteral("Prueba"));
  }
  void TearDown() override { qunsetenv("TAMBLOR_DATOS"); }

  // A statement that must run without an error.
  void Ejecutar(const QString& sql) {
    a_.ConexionADO().Errors().Clear();
    a_.EjecutarSQL(sql);
    ASSERT_EQ(a_.ConexionADO().Errors().Count(), 0) << sql.toStdString() << ": "
                                                    << a_.ConexionADO().Errors().Texto().toStdString();
  }
  void Ejecutar(const char* sql) { Ejecutar(QString::fromUtf8(sql)); }

  // The first error of a statement that must fail.
  ErrorADO Falla(const QString& sql) {
    a_.ConexionADO().Errors().Clear();
    a_.EjecutarSQL(sql);
    EXPECT_GT(a_.ConexionADO().Errors().Count(), 0) << sql.toStdString();
    if (a_.ConexionADO().Errors().Count() == 0) return {};
    ErrorADO e = a_.ConexionADO().Errors().Item(0);
    a_.ConexionADO().Errors().Clear();
    return e;
  }

  QTemporaryDir dir_;
  AccesoDatos a_;
};

}  // namespace tamblor::pruebas
