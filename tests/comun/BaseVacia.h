// A fixture with an empty embedded database "Prueba" in its own data folder,
// and the few ways tests of the engine send statements to it.
#pragma once

#include "datos/AccesoDatos.h"
#include "datos/Recordset.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tamblor::pruebas {

// Opens the last result of `sql`; false when it fails, with "ERROR n" (the
// first error's number, -1 for none) in `error`.
inline bool AbrirOError(AccesoDatos& cn, const QString& sql, Recordset& rs, QString& error) {
  cn.ConexionADO().Errors().Clear();
  if (cn.AbrirRecordset(sql, rs) && cn.ConexionADO().Errors().Count() == 0) return true;
  const long n = cn.ConexionADO().Errors().Count() > 0 ? cn.ConexionADO().Errors().Item(0).NativeError : -1;
  cn.ConexionADO().Errors().Clear();
  error = QStringLiteral("ERROR %1").arg(n);
  return false;
}

// The rows of the last result of `sql` as "a|b;c|d" (NULL for null), or
// "ERROR n" with the first error's number.
// The rows left in an open recordset, as Filas gives them.
inline QString TextoDeFilas(Recordset& rs) {
  QStringList filas;
  for (; !rs.Eof(); rs.MoveNext()) {
    QStringList fila;
    for (int i = 0; i < rs.FieldCount(); ++i) {
      const Variante v = rs.Fields(i).Value();
      fila << (v.EsNulo() ? QStringLiteral("NULL") : v.ATexto());
    }
    filas << fila.join(u'|');
  }
  return filas.join(u';');
}

inline QString Filas(AccesoDatos& cn, const QString& sql) {
  Recordset rs;
  QString error;
  if (!AbrirOError(cn, sql, rs, error)) return error;
  const QString filas = TextoDeFilas(rs);
  cn.CerrarRecordset(rs);
  return filas;
}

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

  // The rows of a query as pruebas::Filas gives them.
  QString Filas(const QString& sql) { return pruebas::Filas(a_, sql); }

  QTemporaryDir dir_;
  AccesoDatos a_;
};

}  // namespace tamblor::pruebas
