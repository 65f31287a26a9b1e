// The data-access component on the embedded engine: connection, recordsets,
// error list, lookups and literals.
#include "datos/AccesoDatos.h"
#include "platform/Error.h"
#include "datos/MotorSqlite.h"
#include "datos/Recordset.h"
#include "datos/Traza.h"
#include "comun/BaseDePrueba.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tamblor;

namespace {

// Each test gets its own temporary folder, published through TAMBLOR_DATOS so that database names
// resolve to files inside it. The helpers create an empty database file, connect, run statements
// that must succeed and build the sample table T.
class CarpetaDatos : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder must exist before it is published; otherwise every connection in the test would
    // point at a path that is not there.
    ASSERT_TRUE(dir_.isValid());
    qputenv("TAMBLOR_DATOS", dir_.path().toUtf8());
  }
  // Unsetting the variable keeps later tests from reaching a folder that QTemporaryDir deletes
  // when the fixture is destroyed.
  void TearDown() override { qunsetenv("TAMBLOR_DATOS"); }

  // An empty database file, as CREATE DATABASE leaves it.
  void CrearArchivo(const QString& nombre) { pruebas::CrearArchivoBaseVacio(dir_.path() + "/" + nombre + ".db"); }

  // Creates the file first, because connecting to a base whose file is absent fails. The default
  // name "prueba" is why a later test can open prueba.db directly with SQLite.
  void Conectar(AccesoDatos& a, const QString& base = "prueba") {
    CrearArchivo(base);
    a.BaseDatos(base);
    a.Conectar();
    ASSERT_TRUE(a.Conectado());
  }

  void Ejecutar(AccesoDatos& a, const QString& sql) {
    // Clearing first matters because the error list keeps earlier entries until someone clears it,
    // so the count checked below must belong to this statement alone.
    a.ConexionADO().Errors().Clear();
    a.EjecutarSQL(sql);
    // On failure the message carries the statement and the first error's description.
    ASSERT_EQ(a.ConexionADO().Errors().Count(), 0)
        << sql.toStdString() << ": " << a.ConexionADO().Errors().Item(0).Description.toStdString();
  }

  void Tabla(AccesoDatos& a) {
    // T has one column of each declared type the recordset tests check. Row 1 fills every column,
    // while row 2 has an empty Nombre and NULLs elsewhere, so tests can tell empty text from null.
    Ejecutar(a,
             "CREATE TABLE T (ID INT NOT NULL PRIMARY KEY, Nombre NVARCHAR(50) NULL, Alta DATETIME NULL, "
             "Saldo MONEY NULL, Activo BIT NULL, Notas NTEXT NULL, Tasa FLOAT NULL, Importe DECIMAL(18,2) NULL)");
    Ejecutar(a, "INSERT INTO T VALUES (1, 'Pérez', '2026-03-01 10:20:30', 12.5, 1, 'n', 0.25, 3.10)");
    Ejecutar(a, "INSERT INTO T VALUES (2, '', NULL, NULL, 0, NULL, NULL, NULL)");
  }

  QTemporaryDir dir_;
};

// A database whose file is missing gives exactly one error, with native number 4060. The password
// set on the component must not appear in that error's text. The failed attempt must not leave a
// file behind either.
TEST_F(CarpetaDatos, ConectarAUnaBaseQueNoExisteFallaComoEnUnServidor) {
  AccesoDatos a;
  a.BaseDatos("NoEsta");
  a.Password("secreta");
  a.Conectar();
  EXPECT_FALSE(a.Conectado());
  ASSERT_EQ(a.ConexionADO().Errors().Count(), 1);
  EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, 4060);
  EXPECT_FALSE(a.ConexionADO().Errors().Item(0).Description.contains("secreta"));
  // Opening must not create the database file as a side effect.
  EXPECT_FALSE(QFile::exists(dir_.path() + "/NoEsta.db"));
}

TEST_F(CarpetaDatos, UnNombreDeBaseQueSaleDeLaCarpetaSeRechaza) {
  // Each name either climbs out of the folder, contains a separator or is absolute. ArchivoBase
  // gives an empty path for all of them, and Conectar refuses to connect.
  for (const QString nombre : {"../fuera", "a/b", "..", "/etc/passwd"}) {
    AccesoDatos a;
    a.BaseDatos(nombre);
    a.Conectar();
    EXPECT_FALSE(a.Conectado()) << nombre.toStdString();
    EXPECT_TRUE(MotorSqlite::ArchivoBase(nombre).isEmpty()) << nombre.toStdString();
  }
}

TEST_F(CarpetaDatos, ElRecordsetAbreEnLaPrimeraFilaConTiposYNulos) {
  AccesoDatos a;
  Conectar(a);
  Tabla(a);
  Recordset rs;
  ASSERT_TRUE(a.AbrirRecordset("SELECT * FROM T ORDER BY ID", rs));
  EXPECT_FALSE(rs.BOF());
  EXPECT_FALSE(rs.Eof());
  EXPECT_EQ(rs.RecordCount(), 2);
  // Field lookup by name ignores case: "id" and "NOMBRE" find ID and Nombre.
  EXPECT_EQ(rs.Fields("id").Value().AEntero(), 1);
  EXPECT_EQ(rs.Fields("NOMBRE").Value().ATexto(), "Pérez");
  EXPECT_EQ(rs.Fields("Alta").Value().AFecha(), QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)));
  // Moneda holds the amount scaled by 10000, so the inserted 12.5 reads as 125000.
  EXPECT_EQ(rs.Fields("Saldo").Value().AMoneda(), Moneda{125000});
  EXPECT_TRUE(rs.Fields("Activo").Value().ABooleano());

  struct Caso {
    const char* campo;
    int tipo;
    long tamano;
  };
  // Each column's expected type code and DefinedSize. NVARCHAR(50) reports 50; the other sizes are
  // those the engine reports for each declared type.
  for (const Caso& c : {Caso{"ID", adtipo::Integer, 4}, Caso{"Nombre", adtipo::VarWChar, 50},
                        Caso{"Alta", adtipo::DBTimeStamp, 16}, Caso{"Saldo", adtipo::Currency, 8},
                        Caso{"Activo", adtipo::Boolean, 2}, Caso{"Notas", adtipo::LongVarWChar, 1073741823},
                        Caso{"Tasa", adtipo::Double, 8}, Caso{"Importe", adtipo::Numeric, 19}}) {
    EXPECT_EQ(rs.Fields(c.campo).Type(), c.tipo) << c.campo;
    EXPECT_EQ(rs.Fields(c.campo).DefinedSize(), c.tamano) << c.campo;
  }

  // Row 2: an empty string stays text rather than becoming null, while the NULL columns read as
  // null.
  rs.MoveNext();
  EXPECT_TRUE(rs.Fields("Nombre").Value().EsTexto());
  EXPECT_EQ(rs.Fields("Nombre").Value().ATexto(), "");
  EXPECT_TRUE(rs.Fields("Alta").Value().EsNulo());
  EXPECT_TRUE(rs.Fields("Saldo").Value().EsNulo());
  rs.MoveNext();
  // Once past the last row, Eof is true, and both reading a field and moving further throw Error.
  EXPECT_TRUE(rs.Eof());
  EXPECT_THROW(rs.Fields("ID").Value(), Error);
  EXPECT_THROW(rs.MoveNext(), Error);
  rs.MoveFirst();
  // GetRows from the first row returns every remaining row, here 2, and leaves the cursor at Eof.
  EXPECT_EQ(rs.GetRows().size(), 2u);
  EXPECT_TRUE(rs.Eof());
  // An unknown field name throws even though the recordset is open.
  EXPECT_THROW(rs.Fields("NoExiste"), Error);
}

TEST_F(CarpetaDatos, UnaSondaSinFilasDaIgualLosTiposDeclarados) {
  AccesoDatos a;
  Conectar(a);
  Tabla(a);
  Recordset rs;
  // No row matches, so BOF and Eof are both true, yet the columns still carry the types declared
  // for Alta, Notas and Saldo in T.
  ASSERT_TRUE(a.AbrirRecordset("SELECT Alta, Notas, Saldo FROM T WHERE 1 = 0", rs));
  EXPECT_TRUE(rs.BOF());
  EXPECT_TRUE(rs.Eof());
  EXPECT_EQ(rs.Fields(0).Type(), adtipo::DBTimeStamp);
  EXPECT_EQ(rs.Fields(1).Type(), adtipo::LongVarWChar);
  EXPECT_EQ(rs.Fields(2).Type(), adtipo::Currency);
}

TEST_F(CarpetaDatos, LeerUnRecordsetQueNoAbrioLevantaError) {
  AccesoDatos a;
  Conectar(a);
  Recordset rs;
  // A failed open leaves the recordset closed, and any read on it then throws Error number 3704.
  EXPECT_FALSE(a.AbrirRecordset("SELECT * FROM NoHay", rs));
  EXPECT_FALSE(rs.Abierto());
  try {
    rs.Eof();
    // Reached only if Eof returned instead of throwing.
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Numero(), 3704);
  }
}

TEST_F(CarpetaDatos, LosErroresQuedanEnLaListaConElNumeroDeSqlServer) {
  AccesoDatos a;
  Conectar(a);
  Tabla(a);
  // H references T and has a unique Doc, giving the foreign-key, unique and NOT NULL cases a table
  // to break.
  Ejecutar(a, "CREATE TABLE H (ID INT NOT NULL PRIMARY KEY, T INT NULL REFERENCES T(ID), Doc NVARCHAR(20) NOT NULL UNIQUE)");
  Ejecutar(a, "INSERT INTO H VALUES (1, 1, 'A')");
  struct Caso {
    const char* sql;
    long nativo;
  };
  // Each case breaks a different rule and expects the first listed error's native number. A
  // duplicate ID in T and a duplicate Doc in H both give 2627, a missing parent gives 547, a NULL
  // Doc 515, an unknown table 208, an unknown column 207, a misspelled keyword 102 and an existing
  // table 2714.
  for (const Caso& c : {Caso{"INSERT INTO T (ID) VALUES (1)", 2627}, Caso{"INSERT INTO H VALUES (2, 1, 'A')", 2627},
                        Caso{"INSERT INTO H VALUES (2, 99, 'B')", 547}, Caso{"INSERT INTO H VALUES (2, 1, NULL)", 515},
                        Caso{"SELECT * FROM NoHay", 208}, Caso{"SELECT NoHay FROM T", 207},
                        Caso{"SELEC * FROM T", 102}, Caso{"CREATE TABLE T (X INT)", 2714}}) {
    a.ConexionADO().Errors().Clear();
    EXPECT_FALSE(a.EjecutarSQL(c.sql)) << c.sql;
    // At least one error is required per failing statement; only the first one's number is
    // compared.
    ASSERT_GE(a.ConexionADO().Errors().Count(), 1) << c.sql;
    EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, c.nativo) << c.sql;
  }
  // The list keeps its errors until the caller clears it.
  a.ConexionADO().Errors().Clear();
  a.EjecutarSQL("SELECT * FROM NoHay");
  a.EjecutarSQL("SELECT 1");
  // The later success does not clear the list, so the failure from the first statement is still
  // the only entry.
  EXPECT_EQ(a.ConexionADO().Errors().Count(), 1);
}

TEST_F(CarpetaDatos, BuscarRegistroYBuscarValorLigadosAlValor) {
  AccesoDatos a;
  Conectar(a);
  Tabla(a);
  // The doubled apostrophe stores O'Brien with a single one.
  Ejecutar(a, "INSERT INTO T (ID, Nombre) VALUES (3, 'O''Brien')");
  Recordset rs;
  // The value is compared with Nombre as a whole, so its apostrophe matches the stored O'Brien
  // without being doubled by the caller.
  EXPECT_TRUE(a.BuscarRegistro("T", QString("O'Brien"), "Nombre", rs));
  EXPECT_EQ(rs.Fields("ID").Value().AEntero(), 3);
  // The quotes and OR in the value stay part of the text; no Nombre equals it, so nothing is found
  // instead of every row.
  EXPECT_FALSE(a.BuscarRegistro("T", QString("x' OR '1'='1"), "Nombre", rs));
  EXPECT_EQ(a.BuscarValor("T", 1, "Nombre", "ID").ATexto(), "Pérez");
  // A key that matches no row gives an Empty variant rather than a null one.
  EXPECT_TRUE(a.BuscarValor("T", 99, "Nombre", "ID").EsEmpty());
  EXPECT_EQ(a.MaximoValor("T", "ID").AEntero(), 3);
  // The optional condition narrows the maximum: with "ID < 3" it is 2. The next call shows that a
  // leading "where" is accepted too, giving 1.
  EXPECT_EQ(a.MaximoValor("T", "ID", "ID < 3").AEntero(), 2);
  EXPECT_EQ(a.MaximoValor("T", "ID", "where ID < 2").AEntero(), 1);
  // A table name carrying a second statement throws Error instead of running.
  EXPECT_THROW(a.BuscarValor("T; DROP TABLE T", 1, "Nombre", "ID"), Error);
}

TEST_F(CarpetaDatos, RecordsetActualizableAgregaYModifica) {
  AccesoDatos a;
  Conectar(a);
  Tabla(a);
  Recordset rs;
  // Opened with these extra arguments, the recordset accepts edits, while one opened with the
  // defaults refuses AddNew further down.
  ASSERT_TRUE(a.AbrirRecordset("SELECT * FROM T WHERE ID = 2", rs, nullptr, 2, 3));
  // Setting a field and calling Update writes the current row back. AddNew then starts a new row
  // whose fields are written by the next Update.
  rs.Fields("Nombre").Value(QString("Gómez"));
  rs.Update();
  rs.AddNew();
  rs.Fields("ID").Value(7);
  rs.Fields("Nombre").Value(QString("Núñez"));
  rs.Fields("Alta").Value(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
  rs.Update();
  EXPECT_EQ(a.BuscarValor("T", 2, "Nombre", "ID").ATexto(), "Gómez");
  EXPECT_EQ(a.BuscarValor("T", 7, "Nombre", "ID").ATexto(), "Núñez");
  EXPECT_EQ(a.BuscarValor("T", 7, "Alta", "ID").AFecha(), QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
  // A read-only recordset refuses changes.
  Recordset ro;
  ASSERT_TRUE(a.AbrirRecordset("SELECT * FROM T", ro));
  EXPECT_THROW(ro.AddNew(), Error);
  // A failed update raises with the engine's number.
  rs.AddNew();
  // Adding ID 1 again collides with the existing row, so Update throws Error carrying the same
  // 2627 the error list uses.
  rs.Fields("ID").Value(1);
  try {
    rs.Update();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Numero(), 2627);
  }
}

TEST_F(CarpetaDatos, UnaFilaAgregadaConoceSuClaveYSePuedeCambiarDespues) {
  AccesoDatos a;
  Conectar(a);
  // ID is generated by the table, so the added row's key is known only after the insert.
  Ejecutar(a, "CREATE TABLE X (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, N NVARCHAR(10) NULL)");
  Recordset rs;
  // Lower case, extra spaces, TOP 1 and a with(nolock) hint still give an updatable recordset on
  // X.
  ASSERT_TRUE(a.AbrirRecordset("select  top 1 * from X  with(nolock) ", rs, nullptr, 2, 3));
  rs.AddNew();
  rs.Fields("N").Value(QString("a"));
  rs.Update();
  // After Update the recordset reads back the generated key, 1 in an empty table. That is what
  // lets the second Update reach the same row rather than adding another.
  EXPECT_EQ(rs.Fields("ID").Value().AEntero(), 1);
  rs.Fields("N").Value(QString("b"));
  rs.Update();
  EXPECT_EQ(a.BuscarValor("X", 1, "N", "ID").ATexto(), "b");
}

TEST_F(CarpetaDatos, UnaFilaDeClaveDesconocidaNoSeDaPorActualizada) {
  AccesoDatos a;
  Conectar(a);
  Ejecutar(a, "CREATE TABLE K (C NVARCHAR(10) NULL PRIMARY KEY, N NVARCHAR(10) NULL)");
  // The only row has a NULL key, so nothing can identify it on update.
  Ejecutar(a, "INSERT INTO K VALUES (NULL, 'a')");
  Recordset rs;
  ASSERT_TRUE(a.AbrirRecordset("SELECT * FROM K", rs, nullptr, 2, 3));
  rs.Fields("N").Value(QString("b"));
  // Update throws rather than reporting success for a row it cannot locate.
  EXPECT_THROW(rs.Update(), Error);
}

TEST_F(CarpetaDatos, UnCampoGuardadoTrasCerrarElRecordsetLevantaError) {
  AccesoDatos a;
  Conectar(a);
  Tabla(a);
  Recordset rs;
  ASSERT_TRUE(a.AbrirRecordset("SELECT * FROM T ORDER BY ID", rs));
  // MoveLast puts the cursor on the last row, ID 2, without passing Eof.
  rs.MoveLast();
  EXPECT_EQ(rs.Fields("id").Value().AEntero(), 2);
  EXPECT_FALSE(rs.Eof());
  // The copied Campo stays tied to its recordset. After Close, each accessor (name, type, size and
  // value) throws Error 3704.
  const Campo campo = rs.Fields("Nombre");
  rs.Close();
  for (const auto& leer : std::vector<std::function<void()>>{[&] { (void)campo.Name(); }, [&] { (void)campo.Type(); },
                                                            [&] { (void)campo.DefinedSize(); },
                                                            [&] { (void)campo.Value(); }}) {
    try {
      leer();
      ADD_FAILURE();
    } catch (const Error& e) {
      EXPECT_EQ(e.Numero(), 3704);
    }
  }
  // Reopening the same Recordset with another statement does not revive the old Campo; it still
  // throws.
  ASSERT_TRUE(a.AbrirRecordset("SELECT ID FROM T", rs));
  EXPECT_THROW((void)campo.Name(), Error);
}

TEST_F(CarpetaDatos, UnaSentenciaAnidadaSinFinDaUnErrorYNoTumbaElPrograma) {
  AccesoDatos a;
  Conectar(a);
  for (const QString& abre : {QString("("), QString("CASE WHEN 1=1 THEN ")}) {
    const QString cierra = abre == "(" ? ")" : " END";
    // The opener is repeated 100000 times, then 1, then the closer 100000 times. With "(" this
    // gives "SELECT ((( … 1 )))".
    const QString sql = "SELECT " + abre.repeated(100000) + "1" + cierra.repeated(100000);
    a.ConexionADO().Errors().Clear();
    Recordset rs;
    // Such depth must fail with exactly one error, native 191, and the process must keep running.
    EXPECT_FALSE(a.AbrirRecordset(sql, rs));
    ASSERT_EQ(a.ConexionADO().Errors().Count(), 1);
    EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, 191);
  }
  // An ordinary depth still runs.
  Recordset rs;
  // Fifty levels are accepted and the value 1 comes through.
  ASSERT_TRUE(a.AbrirRecordset("SELECT " + QString("(").repeated(50) + "1" + QString(")").repeated(50) + " AS n", rs));
  EXPECT_EQ(rs.Fields("n").Value().AEntero(), 1);
}

TEST_F(CarpetaDatos, FormatearValorSQLDuplicaApostrofes) {
  AccesoDatos a;
  Conectar(a);
  struct Caso {
    Variante valor;
    const char* delimitador;
    const char* esperado;
  };
  // With delimiter "'", text is wrapped and inner apostrophes are doubled, and a null gives bare
  // NULL. With an empty delimiter, a number or text that reads as a finite number is written bare
  // and trimmed, so " -3.25e2 " becomes -3.25e2. Any other text, including nan, inf and Infinity,
  // is quoted. A datetime is written as year-month-day hour:minute:second inside the delimiter.
  const Caso casos[] = {
      {QString("Juan"), "'", "'Juan'"},
      {QString("D'Angelo"), "'", "'D''Angelo'"},
      {QString("x'; DROP TABLE T; --"), "'", "'x''; DROP TABLE T; --'"},
      {Variante::Nulo(), "'", "NULL"},
      {12, "", "12"},
      {QString("12.5"), "", "12.5"},
      {QString("1 OR 1=1"), "", "'1 OR 1=1'"},
      {QString(" -3.25e2 "), "", "-3.25e2"},
      {QString("nan"), "", "'nan'"},
      {QString("inf"), "", "'inf'"},
      {QString("Infinity"), "", "'Infinity'"},
      {QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), "'", "'2026-01-02 03:04:05'"},
  };
  // The expected text is streamed so that a failure names its case.
  for (const Caso& c : casos) EXPECT_EQ(a.FormatearValorSQL(c.valor, c.delimitador), c.esperado) << c.esperado;
}

TEST_F(CarpetaDatos, LaTrazaGuardaLasSentenciasSinClaves) {
  const QString traza = dir_.path() + "/traza.txt";
  // TAMBLOR_TRAZA_SQL names the trace file; it is set before the component is built and connected.
  qputenv("TAMBLOR_TRAZA_SQL", traza.toUtf8());
  AccesoDatos a;
  Conectar(a);
  a.EjecutarSQL("SELECT 'Password=secreta;x' AS c");
  qunsetenv("TAMBLOR_TRAZA_SQL");
  QFile f(traza);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString t = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(t.contains("SELECT"));
  // The statement reaches the trace, but the value after Password= inside its literal is masked.
  EXPECT_FALSE(t.contains("secreta"));
}

}  // namespace

namespace {

// With no BaseDatos, Conectar still succeeds. CREATE DATABASE, with mixed case and a COLLATE
// clause, makes Nueva.db in the folder, and repeating it fails with native 1801.
TEST_F(CarpetaDatos, SinBaseSeCreaYSeUsaUnaBaseComoEnUnServidor) {
  AccesoDatos a;
  a.Conectar();
  ASSERT_TRUE(a.Conectado());
  EXPECT_TRUE(a.EjecutarSQL("Create Database Nueva COLLATE Latin1_General_CI_AI "));
  EXPECT_TRUE(QFile::exists(dir_.path() + "/Nueva.db"));
  EXPECT_FALSE(a.EjecutarSQL("CREATE DATABASE Nueva"));
  EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, 1801);
  a.ConexionADO().Errors().Clear();
  // DefaultDatabase switches the connection to an existing base; switching to a missing one leaves
  // native 911 in the list.
  a.ConexionADO().DefaultDatabase("Nueva");
  EXPECT_EQ(a.ConexionADO().DefaultDatabase(), "Nueva");
  EXPECT_TRUE(a.EjecutarSQL("CREATE TABLE X (ID INT IDENTITY(1,1) NOT NULL, N NVARCHAR(10) NULL)"));
  a.ConexionADO().DefaultDatabase("NoEsta");
  EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, 911);
}

TEST_F(CarpetaDatos, ElLoginExisteCuandoExisteSuBasePorDefecto) {
  AccesoDatos a;
  a.Conectar();
  // The login is refused with 15010 before its default base DB_X exists. Once CREATE DATABASE DB_X
  // has run, the same call gives 15025.
  const QString alta = "EXEC  sp_addlogin N'DB_X', 'clave', 'DB_X','Spanish'";
  a.EjecutarSQL(alta);
  ASSERT_EQ(a.ConexionADO().Errors().Count(), 1);
  EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, 15010);
  a.ConexionADO().Errors().Clear();
  a.EjecutarSQL("CREATE DATABASE DB_X");
  a.EjecutarSQL(alta);
  ASSERT_EQ(a.ConexionADO().Errors().Count(), 1);
  EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, 15025);
  a.ConexionADO().Errors().Clear();
  // Two statements separated by a carriage return run as one batch and both succeed.
  EXPECT_TRUE(a.EjecutarSQL("EXEC sp_grantdbaccess 'DB_X'\rEXEC sp_addrolemember 'db_owner', 'DB_X'"));
}

TEST_F(CarpetaDatos, UnLoteSigueTrasUnErrorYLaTransaccionQuedaAbiertaParaDeshacer) {
  AccesoDatos a;
  Conectar(a);
  Tabla(a);
  // As the transaction runner sends it: statements separated by CR.
  EXPECT_FALSE(a.EjecutarSQL("BEGIN TRANSACTION \rINSERT INTO T (ID, Nombre) VALUES (5, 'a')\r"
                             "INSERT INTO T (ID) VALUES (1)\rINSERT INTO T (ID, Nombre) VALUES (6, 'b')"));
  // The batch keeps running after a failure: ID 5 is inserted, the duplicate ID 1 fails with 2627,
  // and ID 6 is still inserted. EjecutarSQL returns false with that single error.
  ASSERT_EQ(a.ConexionADO().Errors().Count(), 1);
  EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, 2627);
  EXPECT_EQ(a.BuscarValor("T", 6, "Nombre", "ID").ATexto(), "b");
  // The transaction opened by the batch is still open, so ROLLBACK removes both 5 and 6.
  EXPECT_TRUE(a.EjecutarSQL("ROLLBACK TRANSACTION"));
  EXPECT_TRUE(a.BuscarValor("T", 5, "Nombre", "ID").EsEmpty());
  EXPECT_TRUE(a.BuscarValor("T", 6, "Nombre", "ID").EsEmpty());
  // A batch that only opens a transaction and inserts returns true, and the row stays after
  // COMMIT.
  EXPECT_TRUE(a.EjecutarSQL("BEGIN TRANSACTION \rINSERT INTO T (ID, Nombre) VALUES (5, 'a')"));
  EXPECT_TRUE(a.EjecutarSQL("COMMIT TRANSACTION"));
  EXPECT_EQ(a.BuscarValor("T", 5, "Nombre", "ID").ATexto(), "a");
}

TEST_F(CarpetaDatos, LosTextosSeComparanComoEnLaColacionDelServidor) {
  AccesoDatos a;
  Conectar(a);
  Ejecutar(a, "CREATE TABLE P (ID INT NOT NULL PRIMARY KEY, Nombre NVARCHAR(40) NULL)");
  Ejecutar(a, "INSERT INTO P VALUES (1, 'JOSÉ')\rINSERT INTO P VALUES (2, 'Núñez')\rINSERT INTO P VALUES (3, 'U ')\r"
              "INSERT INTO P VALUES (4, 'ana')\rINSERT INTO P VALUES (5, 'Álvarez')");
  struct Caso {
    const char* condicion;
    const char* ids;
  };
  // Comparisons ignore case, accents and trailing spaces: 'jose' matches JOSÉ, 'NUNEZ' matches
  // Núñez, 'U' matches 'U ', and LIKE '%ÑE%' matches Núñez.
  for (const Caso& c : {Caso{"Nombre = 'josé'", "1"}, Caso{"Nombre = 'jose'", "1"}, Caso{"Nombre = 'NUNEZ'", "2"},
                        Caso{"Nombre = 'U'", "3"}, Caso{"Nombre IN ('ANA', 'u')", "3,4"},
                        Caso{"Nombre LIKE '%ÑE%'", "2"}, Caso{"Nombre <> 'Ana'", "1,2,3,5"}}) {
    Recordset rs;
    ASSERT_TRUE(a.AbrirRecordset(QStringLiteral("SELECT ID FROM P WHERE %1 ORDER BY ID").arg(c.condicion), rs));
    QStringList ids;
    // IDs are collected as text in ID order and joined with commas to compare with the expected
    // list.
    for (; !rs.Eof(); rs.MoveNext()) ids << rs.Fields(0).Value().ATexto();
    EXPECT_EQ(ids.join(','), c.ids) << c.condicion;
  }
  Recordset rs;
  ASSERT_TRUE(a.AbrirRecordset("SELECT Nombre FROM P ORDER BY Nombre", rs));
  // Á sorts as A, so Álvarez comes ahead of ana.
  EXPECT_EQ(rs.Fields(0).Value().ATexto(), "Álvarez");
}

}  // namespace

namespace {

TEST_F(CarpetaDatos, UnCaracterNuloNoLlegaALaBase) {
  AccesoDatos a;
  Conectar(a);
  Tabla(a);
  // A QChar of code 0 stays inside the QString, which makes it part of the text sent.
  const QChar nulo(u'\0');
  const QString enSentencia = QStringLiteral(
      "La sentencia contiene un carácter nulo (código 0), que no se admite: no se envió a la base de datos.");
  const QString enValor = QStringLiteral(
      "Un valor de la sentencia contiene un carácter nulo (código 0), que no se admite: no se envió a la base de datos.");
  struct Caso {
    std::function<bool()> enviar;
    QString mensaje;
  };
  // The statement cases splice the NUL into the SQL text. The value cases pass it through the ?
  // parameters or BuscarRegistro's value, and expect the other message.
  const std::vector<Caso> casos = {
      {[&] { return a.EjecutarSQL(QStringLiteral("INSERT INTO T (ID, Nombre) VALUES (3, 'a") + nulo + "b')"); }, enSentencia},
      {[&] { return a.EjecutarSQL(QStringLiteral("UPDATE T SET Nombre = 'x' WHERE ID = 1") + nulo + " OR 1 = 1"); },
       enSentencia},
      {[&] { return a.EjecutarSQL(QStringLiteral("INSERT INTO T (ID, Nombre) VALUES (?, ?)"),
                                  {Variante(3), Variante(QStringLiteral("a") + nulo + "b")}); },
       enValor},
      {[&] { return a.EjecutarSQL(QStringLiteral("UPDATE T SET Nombre = ? WHERE ID = 1"), {Variante(QString(nulo))}); },
       enValor},
      {[&] {
         Recordset rs;
         return a.AbrirRecordset(QStringLiteral("SELECT * FROM T WHERE Nombre = '") + nulo + "'", rs);
       },
       enSentencia},
      {[&] {
         Recordset rs;
         return a.BuscarRegistro(QStringLiteral("T"), Variante(QStringLiteral("P") + nulo), QStringLiteral("Nombre"), rs);
       },
       enValor},
  };
  for (size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(i);
    a.ConexionADO().Errors().Clear();
    // Each path returns false with one error that carries native 50001 and SQLSTATE 22021.
    EXPECT_FALSE(casos[i].enviar());
    ASSERT_EQ(a.ConexionADO().Errors().Count(), 1);
    EXPECT_EQ(a.ConexionADO().Errors().Item(0).Description, casos[i].mensaje);
    // A number of its own, so that the error dialog and the error table tell it.
    EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, 50001);
    EXPECT_EQ(a.ConexionADO().Errors().Item(0).SQLState, "22021");
  }
  a.ConexionADO().Errors().Clear();
  // Nothing reached the table, and the connection goes on.
  Recordset rs;
  ASSERT_TRUE(a.AbrirRecordset(QStringLiteral("SELECT ID, Nombre FROM T ORDER BY ID"), rs));
  // Only the two rows from Tabla remain and row 1 is unchanged. So nothing was written, not even
  // by the UPDATE whose text went on with OR 1 = 1 after the NUL.
  EXPECT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs.Fields(QStringLiteral("Nombre")).Value().ATexto(), QStringLiteral("Pérez"));
  // Other values pass as before.
  EXPECT_TRUE(a.EjecutarSQL(QStringLiteral("INSERT INTO T (ID, Nombre) VALUES (?, ?)"), {Variante(3), Variante(QStringLiteral("ok"))}));
}

TEST(Traza, EnmascaraLasClavesDeCadenasYSentencias) {
  struct Caso {
    const char* texto;
    const char* esperado;
  };
  // Masked with ****: the Password= and PWD= values, sp_addlogin's second argument, the quoted
  // IDENTIFIED BY value with its quotes, and sp_password's first two arguments. For CREATE LOGIN,
  // everything from the password onward is masked. Text with no secret is left unchanged.
  for (const Caso& c : {Caso{"Provider=x;Password=abc;User Id=u", "Provider=x;Password=****;User Id=u"},
                        Caso{"DRIVER={FreeTDS};PWD=abc", "DRIVER={FreeTDS};PWD=****"},
                        Caso{"EXEC  sp_addlogin N'L', 'abc', 'DB'", "EXEC  sp_addlogin N'L', '****', 'DB'"},
                        Caso{"CREATE USER u IDENTIFIED BY \"abc\" DEFAULT", "CREATE USER u IDENTIFIED BY **** DEFAULT"},
                        Caso{"EXEC sp_password 'vieja', 'nueva', 'u'", "EXEC sp_password '****', '****', 'u'"},
                        Caso{"CREATE LOGIN x WITH PASSWORD = 'abc', CHECK_POLICY = OFF", "CREATE LOGIN x WITH PASSWORD = ****"},
                        Caso{"SELECT 1", "SELECT 1"}}) {
    EXPECT_EQ(EnmascararClaves(c.texto), c.esperado) << c.texto;
  }
}

}  // namespace

namespace {

TEST_F(CarpetaDatos, UnaSentenciaQueNoSeTraduceNoMuestraSuClave) {
  AccesoDatos a;
  Conectar(a);
  // The statement fails and leaves at least one error, whose description must not carry the
  // password written in it.
  a.EjecutarSQL("CREATE LOGIN x WITH PASSWORD = 'secretisima'");
  ASSERT_GE(a.ConexionADO().Errors().Count(), 1);
  EXPECT_FALSE(a.ConexionADO().Errors().Item(0).Description.contains("secretisima"));
}

}  // namespace

namespace {

TEST_F(CarpetaDatos, RecorrerEntregaCadaFilaComoElRecordsetSinGuardarlas) {
  AccesoDatos a;
  Conectar(a);
  Tabla(a);
  // Texts that reuse the room of the last row's: longer, shorter, not ASCII,
  // with a byte-order mark, empty.
  Ejecutar(a, "INSERT INTO T (ID, Nombre, Notas) VALUES (3, 'una línea bastante más larga que las otras', 'x')");
  // The C++ escape puts the byte-order mark into the statement text itself, inside the N''
  // literal.
  Ejecutar(a, "INSERT INTO T (ID, Nombre, Notas) VALUES (4, 'ab', N'\uFEFFcon marca')");
  Ejecutar(a, "INSERT INTO T (ID, Nombre, Notas) VALUES (5, 'Muñoz', '')");
  Ejecutar(a, "INSERT INTO T (ID, Nombre, Notas) VALUES (6, 'z', 'otra nota')");
  // Bytes that are no UTF-8, a character beyond 16 bits, no value, a number
  // where a text was: each read as a row on its own reads it.
  Ejecutar(a, "INSERT INTO T (ID, Nombre, Notas) VALUES (7, 'Peña', 'ü')");
  Ejecutar(a, "INSERT INTO T (ID, Nombre, Notas) VALUES (8, 'x', 'y')");
  // \U0001F3B5 lies beyond 16 bits, so QString holds it as a surrogate pair.
  Ejecutar(a, "INSERT INTO T (ID, Nombre, Notas) VALUES (9, NULL, 'música \U0001F3B5 fin')");
  Ejecutar(a, "INSERT INTO T (ID, Nombre, Notas) VALUES (10, 'Gómez', 'última')");
  Ejecutar(a, "INSERT INTO T (ID, Nombre, Notas) VALUES (11, 'fin', 'nada')");
  Ejecutar(a, "INSERT INTO T (ID, Nombre, Notas) VALUES (12, 'Ñandú', 'ok')");
  {
    // Straight to the file: neither a server nor the program stores these.
    sqlite3* db = nullptr;
    // Writes straight to prueba.db with the SQLite library, bypassing AccesoDatos. It stores bytes
    // that are not UTF-8 in row 8's Notas and the integer 42 in row 11's Nombre.
    ASSERT_EQ(sqlite3_open((dir_.path() + "/prueba.db").toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE T SET Notas = CAST(X'41C328E2' AS TEXT) WHERE ID = 8;"
                               "UPDATE T SET Nombre = 42 WHERE ID = 11;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const QString sql = "SELECT * FROM T ORDER BY ID";
  Recordset rs;
  ASSERT_TRUE(a.AbrirRecordset(sql, rs));
  // GetRows on an ordinary recordset gives the reference rows that every pass below must match.
  const std::vector<std::vector<Variante>> esperadas = rs.GetRows();
  ASSERT_EQ(esperadas.size(), 12u);

  // Rows kept as they come stay as they were read.
  std::vector<std::vector<Variante>> guardadas;
  Recordset forma;
  // The callback gets each row by non-const reference, once per row; copying it keeps a snapshot
  // that must equal the reference.
  ASSERT_TRUE(a.RecorrerRecordset(sql, forma, [&](const std::vector<InfoCampo>& campos, std::vector<Variante>& fila) {
    EXPECT_EQ(campos.size(), 8u);
    guardadas.push_back(fila);
  }));
  EXPECT_EQ(guardadas, esperadas);
  // Afterwards forma is open at Eof and holds the column shape, 8 fields with the second named
  // Nombre.
  ASSERT_TRUE(forma.Abierto());
  EXPECT_EQ(forma.FieldCount(), 8);
  EXPECT_EQ(forma.Fields(1).Name(), "Nombre");
  EXPECT_TRUE(forma.Eof());

  // Rows only looked at give the same texts.
  QStringList textos, esperados;
  // Nombre (column 1) and Notas (column 5) of each row, joined by '|'.
  for (const auto& f : esperadas) esperados << f[1].ATexto() + u'|' + f[5].ATexto();
  ASSERT_TRUE(a.RecorrerRecordset(sql, forma, [&](const std::vector<InfoCampo>&, std::vector<Variante>& fila) {
    textos << fila[1].ATexto() + u'|' + fila[5].ATexto();
  }));
  EXPECT_EQ(textos, esperados);
  EXPECT_EQ(textos[3], QString("ab|") + QChar(0xFEFF) + "con marca");
  // Row 8's bytes come back with replacement characters where they are not UTF-8; index 7 because
  // the list counts from zero.
  EXPECT_EQ(textos[7], QStringLiteral("x|A\uFFFD(\uFFFD"));
  // The NULL Nombre of row 9 reads as empty text through ATexto.
  EXPECT_EQ(textos[8], QStringLiteral("|música \U0001F3B5 fin"));
  // The integer stored in a text column reads as "42".
  EXPECT_EQ(textos[10], QStringLiteral("42|nada"));

  // A value taken away from the row leaves the next row whole.
  QStringList tomados;
  ASSERT_TRUE(a.RecorrerRecordset(sql, forma, [&](const std::vector<InfoCampo>&, std::vector<Variante>& fila) {
    // Moving a value out of the row must not damage the next row handed to the callback.
    const Variante v = std::move(fila[1]);
    tomados << v.ATexto() + u'|' + fila[5].ATexto();
  }));
  EXPECT_EQ(tomados, esperados);

  // A statement that fails hands nothing on and leaves the error listed.
  int filas = 0;
  a.ConexionADO().Errors().Clear();
  // The callback must never run for a statement that fails.
  EXPECT_FALSE(a.RecorrerRecordset("SELECT * FROM NoEsta", forma, [&](const auto&, auto&) { ++filas; }));
  EXPECT_EQ(filas, 0);
  // The failure leaves forma closed and exactly one error in the list.
  EXPECT_FALSE(forma.Abierto());
  EXPECT_EQ(a.ConexionADO().Errors().Count(), 1);
}

}  // namespace
