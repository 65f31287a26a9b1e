// The embedded engine runs what the translator leaves to run time: an IF's
// condition before its statements, SELECT ... INTO, constraints added later;
// and reports what it cannot run with the server's number.
#include <gtest/gtest.h>

#include "comun/BaseDePrueba.h"

namespace tamblor {
namespace {

using pruebas::BaseDePrueba;

// The first error's number after running `sql` (0 for none), errors cleared.
long Nativo(AccesoDatos& cn, const QString& sql, QString* descripcion = nullptr) {
  cn.ConexionADO().Errors().Clear();
  cn.EjecutarSQL(sql);
  long n = 0;
  if (cn.ConexionADO().Errors().Count() > 0) {
    n = cn.ConexionADO().Errors().Item(0).NativeError;
    if (descripcion) *descripcion = cn.ConexionADO().Errors().Item(0).Description;
  }
  cn.ConexionADO().Errors().Clear();
  return n;
}

TEST(TraduccionMotor, UnIfConOtraCondicionNoBorraLaTabla) {
  BaseDePrueba base({.demo = true});
  AccesoDatos& cn = base.Conexion();
  ASSERT_TRUE(base.Ejecutar(QStringLiteral("INSERT INTO H_RESERVAS_DET (IdReserva, IdHabitacion) VALUES (1, ' 101')")));
  const int64_t antes = base.Contar(QStringLiteral("H_RESERVAS_DET"));
  ASSERT_GT(antes, 0);
  EXPECT_EQ(Nativo(cn, QStringLiteral("IF OBJECT_ID('NoExiste') IS NOT NULL DROP TABLE H_RESERVAS_DET")), 0);
  EXPECT_EQ(Nativo(cn, QStringLiteral("IF EXISTS (SELECT 1 FROM H_HUESPED WHERE 1 = 0) DROP TABLE H_RESERVAS_DET")), 0);
  EXPECT_EQ(base.Contar(QStringLiteral("H_RESERVAS_DET")), antes);
  // A condition that holds runs its statement.
  EXPECT_EQ(Nativo(cn, QStringLiteral("IF EXISTS (SELECT 1 FROM H_RESERVAS_DET) DELETE FROM H_RESERVAS_DET")), 0);
  EXPECT_EQ(base.Contar(QStringLiteral("H_RESERVAS_DET")), 0);
}

TEST(TraduccionMotor, SeleccionarEnCreaLaTablaTemporal) {
  BaseDePrueba base({.demo = true});
  AccesoDatos& cn = base.Conexion();
  EXPECT_EQ(Nativo(cn, QStringLiteral("SELECT NroDocumento, Nombre INTO #Copia FROM H_HUESPED")), 0);
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM #Copia")).AEntero(),
            base.Contar(QStringLiteral("H_HUESPED")));
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE name = '#Copia'")).AEntero(), 0);
  // Again: the table exists, as on a server.
  EXPECT_EQ(Nativo(cn, QStringLiteral("SELECT NroDocumento INTO #Copia FROM H_HUESPED")), 2714);
}

TEST(TraduccionMotor, UnaRestriccionAgregadaFallaCon547) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  EXPECT_EQ(Nativo(cn, QStringLiteral("ALTER TABLE H_RESERVAS_DET ADD CONSTRAINT CK_Cantidad CHECK (Cantidad > 0)")),
            0);
  QString d;
  EXPECT_EQ(
      Nativo(cn, QStringLiteral("INSERT INTO H_RESERVAS_DET (IdReserva, IdHabitacion, Cantidad) VALUES (1, 'x', 0)"),
             &d),
      547);
  EXPECT_TRUE(d.contains(QStringLiteral("CK_Cantidad"))) << d.toStdString();
  EXPECT_EQ(Nativo(cn, QStringLiteral("ALTER TABLE H_RESERVAS_DET DROP CONSTRAINT CK_NoExiste")), 3728);
  EXPECT_EQ(Nativo(cn, QStringLiteral("SELECT CAST(123 AS NVARCHAR(2))")), 8115);
  EXPECT_EQ(Nativo(cn, QStringLiteral("SELECT CONVERT(INT, 'abc')")), 245);
}

TEST(TraduccionMotor, AlterColumnConservaLasFilas) {
  BaseDePrueba base({.demo = true});
  AccesoDatos& cn = base.Conexion();
  const int64_t antes = base.Contar(QStringLiteral("H_HUESPED"));
  EXPECT_EQ(Nativo(cn, QStringLiteral("ALTER TABLE H_HUESPED ALTER COLUMN Nombre NVARCHAR(120) NULL")), 0);
  EXPECT_EQ(base.Contar(QStringLiteral("H_HUESPED")), antes);
  EXPECT_EQ(Nativo(cn, QStringLiteral("ALTER TABLE H_HUESPED ALTER COLUMN NoEsta INT")), 4924);
  QString d;
  EXPECT_EQ(Nativo(cn, QStringLiteral("ALTER TABLE H_HUESPED ALTER COLUMN Nombre NVARCHAR(2) NULL"), &d), 8152);
  EXPECT_TRUE(d.contains(QStringLiteral("se truncarían"))) << d.toStdString();
}

TEST(TraduccionMotor, LoQueNoSeTraduceSeNombraConSuNumero) {
  BaseDePrueba base;
  QString d;
  EXPECT_EQ(Nativo(base.Conexion(),
                   QStringLiteral("SELECT h.Nombre FROM H_HUESPED h CROSS APPLY (SELECT TOP 1 1 AS A) x"), &d),
            40517);
  EXPECT_TRUE(d.contains(QStringLiteral("CROSS APPLY"))) << d.toStdString();
  EXPECT_FALSE(d.contains(QStringLiteral("syntax error"))) << d.toStdString();
}

// A server compiles a batch before it runs any of it: a batch with a
// statement refused by name, or with text that is not T-SQL, runs nothing,
// not even the statements before it.
TEST(TraduccionMotor, UnLoteRechazadoNoCorreNada) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  struct Caso {
    const char* lote;
    long nativo;
    const char* tabla;  // made by the batch's first statement
  };
  const Caso casos[] = {
      {"CREATE TABLE P1 (a INT); INSERT INTO P1 VALUES (1); MERGE P1 AS t USING P1 AS s ON t.a = s.a WHEN MATCHED "
       "THEN DELETE;",
       40517, "P1"},
      {"CREATE TABLE P2 (a INT)\r\nINSERT INTO P2 VALUES (1)\r\nDECLARE @x INT", 40517, "P2"},
      {"CREATE TABLE P3 (a INT); WHILE 1 = 0 SELECT 1", 40517, "P3"},
      {"CREATE TABLE P4 (a INT); BEGIN TRY SELECT 1 END TRY BEGIN CATCH SELECT 2 END CATCH", 40517, "P4"},
      {"CREATE TABLE P5 (a INT); INSERT INTO P5 VALUES (1); SELECT a FROM P5 CROSS APPLY (SELECT 1 AS b) x", 40517,
       "P5"},
      {"CREATE TABLE P6 (a INT); CREATE PROCEDURE Q AS SELECT 1", 40517, "P6"},
      {"CREATE TABLE P7 (a INT); DELETE TOP (1) FROM P7", 40517, "P7"},
      {"CREATE TABLE P8 (a INT); INSERT INTO P8 VALUES (1); SELECT (1", 102, "P8"},
      {"CREATE TABLE P9 (a INT); EXEC sp_NoExiste 1", 2812, "P9"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.lote);
    EXPECT_EQ(Nativo(cn, QString::fromUtf8(c.lote)), c.nativo);
    EXPECT_EQ(Nativo(cn, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromUtf8(c.tabla))), 208);
  }
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT @@TRANCOUNT")).AEntero(), 0);

  // The conditions of IF are evaluated as the batch runs: they see what the
  // statements before them did.
  EXPECT_EQ(Nativo(cn, QStringLiteral("CREATE TABLE S1 (a INT); INSERT INTO S1 VALUES (1); "
                                      "IF EXISTS (SELECT 1 FROM S1 WHERE a = 1) INSERT INTO S1 VALUES (2); "
                                      "IF NOT EXISTS (SELECT 1 FROM S1 WHERE a = 2) INSERT INTO S1 VALUES (3)")),
            0);
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT SUM(a) FROM S1")).AEntero(), 3);
}

TEST(TraduccionMotor, UnNombreConPorcentajeSigueSiendoElNombre) {
  // A name is put into the statements that keep the numbering; one that
  // reads like a placeholder must not take the next value's place.
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  for (const char* crudo : {"T%1", "T%2", "T%3", "%1%2%3", "T%%1"}) {
    const QString nombre = QString::fromUtf8(crudo);
    SCOPED_TRACE(crudo);
    QString d;
    EXPECT_EQ(Nativo(cn, QStringLiteral("CREATE TABLE [%1] (id int IDENTITY(5,1), a int)").arg(nombre), &d), 0)
        << d.toStdString();
    EXPECT_EQ(Nativo(cn, QStringLiteral("INSERT INTO [%1] (a) VALUES (1)").arg(nombre)), 0);
    EXPECT_EQ(Nativo(cn, QStringLiteral("INSERT INTO [%1] (a) VALUES (2)").arg(nombre)), 0);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT MIN(id) FROM [%1]").arg(nombre)).AEntero(), 5);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT MAX(id) FROM [%1]").arg(nombre)).AEntero(), 6);

    // The reseed of another table whose name holds the same marks.
    const QString otra = nombre + QStringLiteral("b");
    EXPECT_EQ(Nativo(cn, QStringLiteral("CREATE TABLE [%1] (id int IDENTITY(1,1), a int)").arg(otra)), 0);
    EXPECT_EQ(Nativo(cn, QStringLiteral("DBCC CHECKIDENT('[%1]', RESEED, 10)").arg(otra), &d), 0) << d.toStdString();
    EXPECT_EQ(Nativo(cn, QStringLiteral("INSERT INTO [%1] (a) VALUES (1)").arg(otra)), 0);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT id FROM [%1]").arg(otra)).AEntero(), 10);
    EXPECT_EQ(Nativo(cn, QStringLiteral("DBCC CHECKIDENT('[%1]', RESEED, 40)").arg(otra), &d), 0) << d.toStdString();
    EXPECT_EQ(Nativo(cn, QStringLiteral("INSERT INTO [%1] (a) VALUES (2)").arg(otra)), 0);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT MAX(id) FROM [%1]").arg(otra)).AEntero(), 41);
    // TRUNCATE starts the first table at its seed again.
    EXPECT_EQ(Nativo(cn, QStringLiteral("TRUNCATE TABLE [%1]").arg(nombre)), 0);
    EXPECT_EQ(Nativo(cn, QStringLiteral("INSERT INTO [%1] (a) VALUES (3)").arg(nombre)), 0);
    EXPECT_EQ(base.Valor(QStringLiteral("SELECT id FROM [%1]").arg(nombre)).AEntero(), 5);
  }
}

}  // namespace
}  // namespace tamblor
