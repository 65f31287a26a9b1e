// Each error number has one wording, the table's, whether the translator,
// the engine or SQLite finds it: with the statement's own names and the
// server's count of arguments, never a name of the SQLite layer; and one
// SQLSTATE.
#include "datos/AccesoDatos.h"
#include "datos/MensajesServidor.h"

#include <QHash>

#include <gtest/gtest.h>

#include "comun/BaseVacia.h"

using namespace tamblor;

namespace {

// Each test starts from the base's empty database plus table W, with a text, an integer and a date
// column, so the statements below reach the function or clause under test instead of stopping at
// an unknown table or column.
class UnaRedaccion : public pruebas::BaseVacia {
 protected:
  void SetUp() override {
    // The base's SetUp runs first, so W is created on the connection that it prepares.
    pruebas::BaseVacia::SetUp();
    Ejecutar("CREATE TABLE W (c NVARCHAR(10) NULL, n INT NULL, f DATETIME NULL)");
  }
  // Drops a table a batch may have made.
  void Quitar(const char* tabla) {
    // IF EXISTS keeps the drop quiet when a batch failed before it created the table. The error
    // list is cleared afterwards, so nothing from the drop or from the failed batch is left on the
    // connection for the next statement under test.
    a_.EjecutarSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QString::fromUtf8(tabla)));
    a_.ConexionADO().Errors().Clear();
  }
};

// Walks every condition in the table. When two conditions share a native number, the second must
// carry the same SQLSTATE as the first one stored for that number. For example, two conditions on
// 208 are compared through the hash.
TEST(TablaDeErrores, CadaNumeroTieneUnSoloSqlstate) {
  // Holds the SQLSTATE of the first condition seen with each native number.
  QHash<long, QString> estados;
  for (const Condicion c : Condiciones()) {
    const long n = NativoDe(c);
    // The number is streamed with the failure, so a broken entry names itself.
    if (estados.contains(n)) EXPECT_EQ(EstadoDeCondicion(c), estados.value(n)) << n;
    else estados.insert(n, EstadoDeCondicion(c));
    // The lookup by number alone can agree with every condition only if the check above holds for
    // all of them.
    EXPECT_EQ(EstadoDe(n), EstadoDeCondicion(c)) << n;
  }
}

// The server's count of arguments, by the name as the statement writes it:
// the same kind of text for a function the SQLite layer renames, one it
// takes as it is and one it writes anew; each also over a column of a
// table made earlier in the same batch.
TEST_F(UnaRedaccion, ElNumeroDeArgumentosComoLoDiceElServidor) {
  // llamada uses literals only, sobreColumna is the same call over W's columns, and texto is the
  // opening that the message must have.
  struct Caso {
    const char* llamada;
    const char* sobreColumna;
    const char* texto;
  };
  // Each call has a wrong count, and the text gives the count the server takes. ROUND with one
  // argument, for instance, expects "2 a 3".
  const Caso casos[] = {
      {"UPPER('a', 'b')", "UPPER(c, 'b')", "La función UPPER requiere 1 argumento(s)."},
      {"LOWER('a', 'b')", "LOWER(c, c)", "La función LOWER requiere 1 argumento(s)."},
      {"REPLACE('a', 'b')", "REPLACE(c, 'b')", "La función REPLACE requiere 3 argumento(s)."},
      {"SUBSTRING('a', 1)", "SUBSTRING(c, 1)", "La función SUBSTRING requiere 3 argumento(s)."},
      {"LEFT('a')", "LEFT(c)", "La función LEFT requiere 2 argumento(s)."},
      {"ABS(1, 2)", "ABS(n, 2)", "La función ABS requiere 1 argumento(s)."},
      {"ROUND(1.5)", "ROUND(n)", "La función ROUND requiere 2 a 3 argumento(s)."},
      {"LEN('a', 'b')", "LEN(c, c)", "La función LEN requiere 1 argumento(s)."},
      {"DATEADD(DAY, 1)", "DATEADD(DAY, f)", "La función DATEADD requiere 3 argumento(s)."},
  };
  // Each case runs three ways: with literals, over W, and over W2 created and queried in one
  // batch. The error must read the same in all three.
  for (const Caso& c : casos) {
    for (const QString& sql :
         {QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.llamada)),
          QStringLiteral("SELECT %1 FROM W").arg(QString::fromUtf8(c.sobreColumna)),
          QStringLiteral("CREATE TABLE W2 (c NVARCHAR(10) NULL, n INT NULL, f DATETIME NULL); SELECT %1 FROM W2")
              .arg(QString(QString::fromUtf8(c.sobreColumna)))}) {
      // Falla's result is the error the batch raised; its number, state and wording are checked
      // below.
      const ErrorADO e = Falla(sql);
      // W2 is dropped after every batch, whether or not it was created, so the next CREATE TABLE
      // W2 does not fail on a table left behind.
      Quitar("W2");
      // 174 is expected for every case, whichever layer noticed the wrong count.
      EXPECT_EQ(e.NativeError, 174) << sql.toStdString();
      EXPECT_EQ(e.SQLState, QStringLiteral("42000")) << sql.toStdString();
      // startsWith leaves room for text after the table's wording.
      EXPECT_TRUE(e.Description.startsWith(QString::fromUtf8(c.texto))) << e.Description.toStdString();
      // No name with the TSQL_ prefix may appear, only the function name the statement wrote.
      EXPECT_FALSE(e.Description.contains(QLatin1String("TSQL_"))) << e.Description.toStdString();
    }
  }
}

// A date part the server does not know: one wording, found by the
// translator (not a word) or by the engine's function (an unknown word).
TEST_F(UnaRedaccion, UnaParteDeFechaDesconocidaTieneUnaSolaRedaccion) {
  // Each query names W2 so one text serves both batches; the first batch rewrites it to W. The
  // cases are an unknown word, a number where a part is expected, and a quoted string.
  const std::pair<const char*, const char*> casos[] = {
      {"SELECT DATEADD(xx, 1, f) FROM W2", "xx no es una opción de DATEADD reconocida."},
      {"SELECT DATEDIFF(1, f, f) FROM W2", "1 no es una opción de DATEDIFF reconocida."},
      {"SELECT DATEPART('zz', f) FROM W2", "zz no es una opción de DATEPART reconocida."},
  };
  // This gives the SELECT over W a row whose date the functions run on; the second batch inserts
  // its own row into W2.
  Ejecutar("INSERT INTO W (f) VALUES ('2024-01-31')");
  for (const auto& [sql, texto] : casos) {
    for (const QString& lote : {QString::fromUtf8(sql).replace(QLatin1String("W2"), QLatin1String("W")),
                                QStringLiteral("CREATE TABLE W2 (f DATETIME NULL); INSERT INTO W2 VALUES (GETDATE()); ") +
                                    QString::fromUtf8(sql)}) {
      const ErrorADO e = Falla(lote);
      Quitar("W2");
      // Both batches, and all three forms of the bad part, must give 155 with 42000.
      EXPECT_EQ(e.NativeError, 155) << lote.toStdString();
      EXPECT_EQ(e.SQLState, QStringLiteral("42000")) << lote.toStdString();
      EXPECT_TRUE(e.Description.startsWith(QString::fromUtf8(texto))) << e.Description.toStdString();
    }
  }
}

// What the engine words itself goes by the table too: the number, its
// SQLSTATE and its one wording with the statement's names.
TEST_F(UnaRedaccion, LoQueElMotorRedactaVienePorLaTabla) {
  // Each case is the statement, the native number it must raise and the opening of its message.
  struct Caso {
    const char* sql;
    long nativo;
    const char* texto;
  };
  // The first six cases are errors over database, object and login names; the rest are 40517
  // refusals of what the embedded database cannot run. No SQLSTATE is written here, because it
  // comes from the table.
  const Caso casos[] = {
      {"USE Ninguna", 911, "La base de datos 'Ninguna' no existe. Asegúrese de que el nombre se escribió correctamente."},
      {"CREATE DATABASE Prueba", 1801, "La base de datos 'Prueba' ya existe. Elija otro nombre de base de datos."},
      {"SELECT * FROM Ninguna.dbo.T", 208, "El nombre de objeto 'Ninguna.dbo.T' no es válido."},
      {"SELECT COUNT(*) FROM [Ninguna]..T", 208, "El nombre de objeto '[Ninguna]..T' no es válido."},
      {"TRUNCATE TABLE Otra.dbo.T", 40517,
       "Un cambio de la estructura de otra base de datos ('Otra') no se puede ejecutar en la base de datos embebida: "
       "use USE Otra antes."},
      {"EXEC sp_addlogin 'u', 'p', 'Ninguna'", 15010,
       "La base de datos 'Ninguna' no existe. Especifique un nombre de base de datos válido."},
      {"EXEC sp_addlogin 'u', 'p', 'Otra'", 15025, "La entidad de seguridad de servidor 'u' ya existe."},
      {"MERGE INTO W USING W AS x ON 1 = 1 WHEN MATCHED THEN DELETE;", 40517,
       "La sentencia MERGE no se puede ejecutar en la base de datos embebida."},
      {"SELECT TOP 1 WITH TIES c FROM W ORDER BY c", 40517,
       "La construcción TOP ... WITH TIES no se puede ejecutar en la base de datos embebida."},
      {"CREATE TABLE I (id INT IDENTITY(1, 2))", 40517,
       "IDENTITY(1, 2) no se puede ejecutar en la base de datos embebida: solo numera de a uno desde 1 o más."},
  };
  // Otra must exist so the TRUNCATE gets past the name check to the cross-database refusal, and so
  // the second sp_addlogin gets past the database check to the login check.
  Ejecutar("CREATE DATABASE Otra");
  for (const Caso& c : casos) {
    const ErrorADO e = Falla(QString::fromUtf8(c.sql));
    EXPECT_EQ(e.NativeError, c.nativo) << c.sql;
    // Taking the state from EstadoDe keeps these cases tied to the table that the first test
    // checks.
    EXPECT_EQ(e.SQLState, EstadoDe(c.nativo)) << c.sql;
    EXPECT_TRUE(e.Description.startsWith(QString::fromUtf8(c.texto))) << e.Description.toStdString();
  }
}

// The translator's own refusals read as the table words them.
TEST_F(UnaRedaccion, LoQueElTraductorRehusaVienePorLaTabla) {
  // Each case is the statement, the condition the translator must raise, and the arguments that
  // TextoDe fills into its wording.
  struct Caso {
    const char* sql;
    Condicion condicion;
    QStringList argumentos;
  };
  // The Sintaxis cases carry the word the message names, e.g. IF for "IF 1 = 1". W2 in the second
  // batch has only c and n, which still leaves the four-value INSERT mismatched.
  const Caso casos[] = {
      {"SET DATEFIRST 9", Condicion::PrimerDiaNoValido, {QStringLiteral("9")}},
      {"SET DATEFORMAT abc", Condicion::OrdenFechaNoValido, {QStringLiteral("abc")}},
      {"SELECT DISTINCT c FROM W ORDER BY n", Condicion::OrdenFueraDeDistinct, {}},
      {"SELECT c, COUNT(*) FROM W GROUP BY n", Condicion::ColumnaSinAgrupar, {QStringLiteral("W.c")}},
      {"SELECT c FROM W GROUP BY", Condicion::Sintaxis, {QStringLiteral("BY")}},
      {"IF 1 = 1", Condicion::Sintaxis, {QStringLiteral("IF")}},
      {"CREATE TABLE", Condicion::Sintaxis, {QStringLiteral("TABLE")}},
      {"SELECT CAST(n) FROM W", Condicion::Sintaxis, {QStringLiteral("CAST")}},
      {"USE a b", Condicion::Sintaxis, {QStringLiteral("USE")}},
      {"SELECT 'abc", Condicion::ComillaSinCerrar, {QStringLiteral("abc")}},
      {"SELECT [abc", Condicion::ComillaSinCerrar, {QStringLiteral("abc")}},
      {"INSERT INTO W VALUES (DEFAULT, 1, NULL, 2)", Condicion::ValoresNoCorresponden, {}},
      {"INSERT INTO W (c, n) VALUES (DEFAULT)", Condicion::MasColumnasQueValores, {}},
      {"UPDATE W SET z = DEFAULT", Condicion::ColumnaNoValida, {QStringLiteral("z")}},
      {"SELECT 1234567890.1234567", Condicion::CifrasExactas, {QStringLiteral("1234567890.1234567")}},
  };
  for (const Caso& c : casos) {
    // The rewrite is plain text over every capital W, so no statement here may hold another W.
    for (const QString& sql : {QString::fromUtf8(c.sql),
                               QStringLiteral("CREATE TABLE W2 (c NVARCHAR(10) NULL, n INT NULL); ") +
                                   QString::fromUtf8(c.sql).replace(QLatin1String("W"), QLatin1String("W2"))}) {
      const ErrorADO e = Falla(sql);
      Quitar("W2");
      QStringList argumentos = c.argumentos;
      // Only arguments qualified with "W." follow the rename: ColumnaSinAgrupar then expects
      // "W2.c", while "z" or "abc" stay as they are.
      if (sql.contains(QLatin1String("W2"))) argumentos.replaceInStrings(QStringLiteral("W."), QStringLiteral("W2."));
      EXPECT_EQ(e.NativeError, NativoDe(c.condicion)) << sql.toStdString();
      EXPECT_EQ(e.SQLState, EstadoDeCondicion(c.condicion)) << sql.toStdString();
      // TextoDe builds the table's wording with those arguments; the message must begin with it.
      EXPECT_TRUE(e.Description.startsWith(TextoDe(c.condicion, argumentos))) << e.Description.toStdString();
    }
  }
}

}  // namespace
