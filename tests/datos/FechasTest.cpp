// Dates written as text into the date columns of the embedded database:
// stored in their one form whatever way they come, as the server converts
// them, so that they read back as dates and compare and sort right.
#include "comun/BaseDePrueba.h"
#include "datos/AccesoDatos.h"
#include "platform/Error.h"
#include "datos/Recordset.h"
#include "tsql/TraductorTSql.h"

#include <gtest/gtest.h>

using namespace tamblor;
using tamblor::pruebas::BaseDePrueba;
using tamblor::pruebas::ErroresDe;

namespace {

// One column per date type the tests cover (DATETIME, DATE, SMALLDATETIME) plus the text column
// Texto, which serves both as the source for INSERT ... SELECT and as a label that tells rows
// apart; the IDENTITY key lets Ultimo find the row just written.
const char* kTablas = R"(
CREATE TABLE FECHAS (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, Fecha DATETIME NULL, Dia DATE NULL,
  Corta SMALLDATETIME NULL, Texto NVARCHAR(30) NULL)
)";

// Google Test builds a new fixture for each test, so every test starts from its own BaseDePrueba
// with an empty FECHAS table.
class Fechas : public ::testing::Test {
 protected:
  // If the table cannot be created, the ASSERT in SetUp stops the test before its body runs.
  void SetUp() override { ASSERT_TRUE(base_.Ejecutar(QString::fromLatin1(kTablas))); }

  // The stored text of a column of row `id`, as the file holds it.
  QString Guardado(long long id, const char* columna = "Fecha") {
    // CONVERT to NVARCHAR(30) returns the text as stored, not a typed date, so the checks see the
    // exact stored form, e.g. "2024-06-11 10:05:00". The column name is pasted into the SQL as it
    // is.
    return base_
        .Valor(QStringLiteral("SELECT CONVERT(NVARCHAR(30), %1) FROM FECHAS WHERE ID = %2")
                   .arg(QLatin1StringView(columna))
                   .arg(id))
        .ATexto();
  }

  // The row just inserted is the one with the highest ID, because the IDENTITY key only grows.
  long long Ultimo() { return base_.Valor(QStringLiteral("SELECT MAX(ID) FROM FECHAS")).AEntero(); }

  // The test database and its connection, shared by all the helpers above.
  BaseDePrueba base_;
};

// One written form and the exact text it should be stored as.
struct Forma {
  const char* escrito;
  const char* guardado;
};

// The forms the server takes under the Spanish login (day first).
const Forma kFormas[] = {
    {"11/06/2024", "2024-06-11 00:00:00"},
    {"11/06/2024 10:05", "2024-06-11 10:05:00"},
    {"11/06/2024 10:05:30", "2024-06-11 10:05:30"},
    {"1/6/2024", "2024-06-01 00:00:00"},
    {"11-06-2024", "2024-06-11 00:00:00"},
    {"11.06.2024 23:59:59", "2024-06-11 23:59:59"},
    {"11/06/24", "2024-06-11 00:00:00"},
    {"  11/06/2024  ", "2024-06-11 00:00:00"},
    {"20240611", "2024-06-11 00:00:00"},
    {"20240611 10:00:00", "2024-06-11 10:00:00"},
    {"20240611 10:00", "2024-06-11 10:00:00"},
    {"2024-06-11", "2024-06-11 00:00:00"},
    {"2024-06-11T10:00:00", "2024-06-11 10:00:00"},
    {"2024-06-11 10:00:00", "2024-06-11 10:00:00"},
    {"2024-06-11 10:00:00.250", "2024-06-11 10:00:00.250"},
    {"20240611 10:00:00.5", "2024-06-11 10:00:00.500"},
    {"11/06/2024 10:05 PM", "2024-06-11 22:05:00"},
    {"", "1900-01-01 00:00:00"},
};

// Tries the form with milliseconds first and falls back to whole seconds. For example, "2024-06-11
// 10:00:00.250" parses on the first try, while "2024-06-11 10:00:00" fails it and parses on the
// second.
QDateTime ComoFecha(const QString& iso) {
  QDateTime f = QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  return f.isValid() ? f : QDateTime::fromString(iso, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Each written form is sent through five ways of writing (INSERT VALUES, INSERT SELECT, UPDATE, a
// bound parameter and an updatable recordset), and every way must store the same text.
TEST_F(Fechas, CadaFormaEscritaQuedaEnLaFormaGuardadaPorCadaCamino) {
  AccesoDatos& a = base_.Conexion();
  // This row's Texto takes each form in turn, so INSERT ... SELECT converts a column value and not
  // a literal.
  ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO FECHAS (Texto) VALUES ('origen')")));
  const long long origen = Ultimo();
  for (const Forma& f : kFormas) {
    const QString escrito = QString::fromUtf8(f.escrito);
    // The same SQL literal is reused by every SQL path below, so they differ only in how the value
    // reaches the column.
    const QString literal = a.FormatearValorSQL(escrito);
    const QString esperado = QString::fromUtf8(f.guardado);
    // Failure messages name the written form that caused them.
    SCOPED_TRACE(f.escrito);
    // INSERT ... VALUES
    ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO FECHAS (Fecha) VALUES (%1)").arg(literal)));
    // A new row holds the literal converted on INSERT.
    EXPECT_EQ(Guardado(Ultimo()), esperado) << "INSERT VALUES";
    // INSERT ... SELECT
    ASSERT_TRUE(base_.Ejecutar(QStringLiteral("UPDATE FECHAS SET Texto = %1 WHERE ID = %2").arg(literal).arg(origen)));
    // This copies the text from the text column into the date column.
    ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO FECHAS (Fecha) SELECT Texto FROM FECHAS WHERE ID = %1").arg(origen)));
    EXPECT_EQ(Guardado(Ultimo()), esperado) << "INSERT SELECT";
    // The text column keeps what it was given.
    EXPECT_EQ(Guardado(origen, "Texto"), escrito);
    // UPDATE ... SET
    ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO FECHAS (Fecha) VALUES (NULL)")));
    // A NULL row is the target of the UPDATE and, later, of the recordset, so the stored value
    // comes only from those writes.
    const long long id = Ultimo();
    ASSERT_TRUE(base_.Ejecutar(QStringLiteral("UPDATE FECHAS SET Fecha = %1 WHERE ID = %2").arg(literal).arg(id)));
    EXPECT_EQ(Guardado(id), esperado) << "UPDATE";
    // A bound parameter holding text.
    a.ConexionADO().Errors().Clear();
    // The parameter is bound as text, not as a date, so the conversion happens at the column.
    EXPECT_TRUE(a.EjecutarSQL(QStringLiteral("INSERT INTO FECHAS (Fecha) VALUES (?)"), {Variante(escrito)})) << ErroresDe(a).toStdString();
    EXPECT_EQ(Guardado(Ultimo()), esperado) << "parámetro";
    // An updatable recordset given the text.
    Recordset rs;
    // This reopens row `id`, which the UPDATE path just set.
    ASSERT_TRUE(a.AbrirRecordset(QStringLiteral("SELECT * FROM FECHAS WHERE ID = %1").arg(id), rs, nullptr, 2, 3));
    // A different known date is written first. Without it, the second Update could leave the right
    // value in place without writing anything and still pass.
    rs.Fields("Fecha").Value(QStringLiteral("01/01/2000"));
    rs.Update();
    // This checks the intermediate value written through the recordset.
    EXPECT_EQ(Guardado(id), QStringLiteral("2000-01-01 00:00:00")) << "recordset";
    rs.Fields("Fecha").Value(escrito);
    rs.Update();
    // The recordset is closed before Guardado reads the row through another query.
    a.CerrarRecordset(rs);
    // The final value written through the recordset must also be the expected form.
    EXPECT_EQ(Guardado(id), esperado) << "recordset";
    // And it reads back as a date.
    Recordset leido;
    ASSERT_TRUE(a.AbrirRecordset(QStringLiteral("SELECT Fecha FROM FECHAS WHERE ID = %1").arg(id), leido));
    // The stored text must come back typed as a timestamp, not as a string.
    EXPECT_EQ(leido.Fields(0).Type(), adtipo::DBTimeStamp);
    // The value itself must be a date.
    EXPECT_EQ(leido.Fields(0).Value().tipo(), Variante::Tipo::Fecha);
    // The date must equal the expected text parsed by ComoFecha.
    EXPECT_EQ(leido.Fields(0).Value().AFecha(), ComoFecha(esperado));
    a.CerrarRecordset(leido);
  }
}

// Each date type keeps its own precision. DATE drops the time. SMALLDATETIME rounds to the minute:
// 10:05:29 goes to 10:05 and 10:05:30 goes to 10:06.
TEST_F(Fechas, CadaTipoDeFechaGuardaSuPropiaForma) {
  struct Caso {
    const char* columna;
    const char* escrito;
    const char* guardado;
  };
  // Columns are named in SQL, so Guardado reads each case back from the column it wrote.
  const Caso casos[] = {
      {"Dia", "11/06/2024 10:05", "2024-06-11"},
      {"Dia", "2024-06-11 10:05:00", "2024-06-11"},
      {"Dia", "2024-06-11", "2024-06-11"},
      {"Corta", "11/06/2024 10:05:29", "2024-06-11 10:05:00"},
      {"Corta", "2024-06-11 10:05:30", "2024-06-11 10:06:00"},
      {"Corta", "2024-06-11 10:05:00", "2024-06-11 10:05:00"},
      {"Fecha", "1", "1900-01-02 00:00:00"},  // a number counts days, as on the server
  };
  // The values are quoted by hand, not through FormatearValorSQL, so this is the plain literal
  // path.
  for (const Caso& c : casos) {
    // Failure messages name both the column and the written value.
    SCOPED_TRACE(std::string(c.columna) + " " + c.escrito);
    // Only the named column is set; the others stay NULL.
    ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO FECHAS (%1) VALUES ('%2')").arg(c.columna, c.escrito)));
    // The stored text is read from the same column that was written.
    EXPECT_EQ(Guardado(Ultimo(), c.columna), QString::fromLatin1(c.guardado));
  }
  // NULL stays NULL.
  ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO FECHAS (Fecha, Dia, Corta) VALUES (NULL, NULL, NULL)")));
  // Only Fecha is read back here.
  EXPECT_TRUE(base_.Valor(QStringLiteral("SELECT Fecha FROM FECHAS WHERE ID = %1").arg(Ultimo())).EsNulo());
}

// The conversion must not change the statement's row count or the key it reports.
TEST_F(Fechas, LaConversionNoCambiaLaIdentidadNiLasFilasAfectadas) {
  AccesoDatos& a = base_.Conexion();
  // A second row is added so that the UPDATE without WHERE below must report two rows.
  ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO FECHAS (Fecha) VALUES ('2024-01-01 00:00:00')")));
  // Starting at -1 makes a call that never sets the count fail the next check.
  long afectados = -1;
  ASSERT_TRUE(a.EjecutarSQL(QStringLiteral("INSERT INTO FECHAS (Fecha, Dia, Corta) VALUES ('11/06/2024', '11/06/2024', '11/06/2024')"),
                            &afectados));
  // One inserted row must count as one.
  EXPECT_EQ(afectados, 1);
  // SCOPE_IDENTITY must give the row just inserted.
  EXPECT_EQ(base_.Valor(QStringLiteral("SELECT SCOPE_IDENTITY()")).AEntero(), Ultimo());
  ASSERT_TRUE(a.EjecutarSQL(QStringLiteral("UPDATE FECHAS SET Fecha = '12/06/2024'"), &afectados));
  // Both rows must count as affected.
  EXPECT_EQ(afectados, 2);
  // Both rows must match a day-first literal after the UPDATE.
  EXPECT_EQ(base_.Contar(QStringLiteral("FECHAS WHERE Fecha = '12/06/2024'")), 2);
}

// A QDateTime parameter needs no text conversion, yet each type still applies its own precision.
TEST_F(Fechas, UnParametroFechaSeGuardaSinCambios) {
  AccesoDatos& a = base_.Conexion();
  // The seconds (40) are chosen so that SMALLDATETIME rounding can be seen.
  const QDateTime f(QDate(2024, 6, 11), QTime(10, 5, 40));
  ASSERT_TRUE(a.EjecutarSQL(QStringLiteral("INSERT INTO FECHAS (Fecha, Dia, Corta) VALUES (?, ?, ?)"),
                            {Variante(f), Variante(f), Variante(f)}))
      << ErroresDe(a).toStdString();
  // DATETIME keeps the value whole.
  EXPECT_EQ(Guardado(Ultimo()), QStringLiteral("2024-06-11 10:05:40"));
  // DATE keeps the day only.
  EXPECT_EQ(Guardado(Ultimo(), "Dia"), QStringLiteral("2024-06-11"));
  // SMALLDATETIME rounds 10:05:40 up to 10:06.
  EXPECT_EQ(Guardado(Ultimo(), "Corta"), QStringLiteral("2024-06-11 10:06:00"));
  // An updatable recordset given a date, as the forms do.
  Recordset rs;
  // WHERE 1 = 0 opens an empty set that still has the table's columns, so AddNew can append a row
  // to it.
  ASSERT_TRUE(a.AbrirRecordset(QStringLiteral("SELECT * FROM FECHAS WHERE 1 = 0"), rs, nullptr, 2, 3));
  rs.AddNew();
  rs.Fields("Fecha").Value(QDateTime(QDate(2025, 1, 31), QTime(8, 0)));
  // The new row is written on Update.
  rs.Update();
  a.CerrarRecordset(rs);
  // It is the newest row, so Ultimo finds it.
  EXPECT_EQ(Guardado(Ultimo()), QStringLiteral("2025-01-31 08:00:00"));
  // The value also reads back as an equal QDateTime.
  EXPECT_EQ(base_.Valor(QStringLiteral("SELECT Fecha FROM FECHAS WHERE ID = %1").arg(Ultimo())).AFecha(),
            QDateTime(QDate(2025, 1, 31), QTime(8, 0)));
}

// Text that cannot become a date must fail the statement with the server's error number and leave
// the data as it was.
TEST_F(Fechas, UnTextoQueNoEsFechaFallaConElErrorDelServidor) {
  AccesoDatos& a = base_.Conexion();
  // This valid row is the target of the failed UPDATEs; its value must survive them.
  ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO FECHAS (Fecha) VALUES ('11/06/2024')")));
  // The row's ID is kept for the later UPDATE statements.
  const long long id = Ultimo();
  // No date at all fails to convert (241, naming the text); a date's form
  // with a day, month or hour that does not exist is out of range (242).
  struct Malo {
    // The text that must be rejected.
    const char* texto;
    // The server error number expected for it.
    long nativo;
  };
  // For example, "31/02/2024" has a valid form but no such day, so it gives 242. "11/06" has no
  // year and is not a date form at all, so it gives 241.
  for (const auto& [malo, nativo] : {Malo{"hola", 241}, Malo{"31/02/2024", 242}, Malo{"32/01/2024", 242},
                                     Malo{"2024-02-30", 242}, Malo{"2024-02-30 10:00:00", 242},
                                     Malo{"2024-06-11 24:00:00", 242}, Malo{"11/06/2024 25:00", 242},
                                     Malo{"20241399", 242}, Malo{"11/06", 241}}) {
    // Failure messages name the rejected text.
    SCOPED_TRACE(malo);
    // The text is turned into a QString for building the SQL.
    const QString m = QString::fromLatin1(malo);
    // Each bad value is tried four ways: INSERT into DATETIME, UPDATE of the existing row, INSERT
    // into DATE and INSERT into SMALLDATETIME.
    for (const QString& sql : {QStringLiteral("INSERT INTO FECHAS (Fecha, Texto) VALUES ('%1', 'malo')").arg(m),
                               QStringLiteral("UPDATE FECHAS SET Fecha = '%1' WHERE ID = %2").arg(m).arg(id),
                               QStringLiteral("INSERT INTO FECHAS (Dia, Texto) VALUES ('%1', 'malo')").arg(m),
                               QStringLiteral("INSERT INTO FECHAS (Corta, Texto) VALUES ('%1', 'malo')").arg(m)}) {
      // Failure messages also name the statement that was tried.
      SCOPED_TRACE(sql.toStdString());
      // Clearing the errors first makes Item(0) the error of this statement.
      a.ConexionADO().Errors().Clear();
      // The statement must report failure.
      EXPECT_FALSE(a.EjecutarSQL(sql));
      // At least one error must be recorded.
      ASSERT_GE(a.ConexionADO().Errors().Count(), 1);
      // The first error must carry the expected number.
      EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, nativo);
      // Only error 241 is checked for quoting the offending text.
      if (nativo == 241) {
        EXPECT_TRUE(a.ConexionADO().Errors().Item(0).Description.contains(QLatin1StringView(malo)));
      }
    }
  }
  // Errors left over from the loop are cleared before the checks that follow.
  a.ConexionADO().Errors().Clear();
  // Nothing was stored, nothing was changed.
  EXPECT_EQ(base_.Contar(QStringLiteral("FECHAS WHERE Texto = 'malo'")), 0);
  // The UPDATE attempts left the valid row as it was.
  EXPECT_EQ(Guardado(id), QStringLiteral("2024-06-11 00:00:00"));
  // A statement of several rows fails whole.
  a.EjecutarSQL(QStringLiteral("INSERT INTO FECHAS (Fecha, Texto) SELECT '01/01/2024', 'malo' UNION ALL SELECT 'x', 'malo'"));
  // The failed statement must leave at least one error.
  ASSERT_GE(a.ConexionADO().Errors().Count(), 1);
  // The error must be the conversion failure.
  EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, 241);
  // Errors are cleared before the next query.
  a.ConexionADO().Errors().Clear();
  // Neither row of the failed statement was kept.
  EXPECT_EQ(base_.Contar(QStringLiteral("FECHAS WHERE Texto = 'malo'")), 0);
}

// Four rows are written in four forms, each with a copy of its written form in Texto to identify
// it. Comparisons and ORDER BY must then work on the dates. For example, < '11/06/2024' in
// descending order gives 10/06 18:00, 06-09 08:00 and 01/12/2023.
TEST_F(Fechas, LasFechasGuardadasSeComparanYOrdenanBien) {
  // Written every way, compared against literals of every way.
  for (const char* f : {"10/06/2024 18:00", "20240612", "2024-06-09T08:00:00", "01/12/2023"})
    ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO FECHAS (Fecha, Texto) VALUES ('%1', '%1')").arg(QLatin1StringView(f))));
  // One query and the Texto labels it should return.
  struct Caso {
    // The query to run.
    const char* sql;
    // The expected labels, joined with ';' in the query's order.
    const char* textos;
  };
  // The literals in these queries are also written in different forms.
  const Caso casos[] = {
      {"SELECT Texto FROM FECHAS WHERE Fecha < '11/06/2024' ORDER BY Fecha DESC",
       "10/06/2024 18:00;2024-06-09T08:00:00;01/12/2023"},
      {"SELECT Texto FROM FECHAS WHERE Fecha >= '20240610 00:00' ORDER BY Fecha", "10/06/2024 18:00;20240612"},
      {"SELECT Texto FROM FECHAS WHERE Fecha = '12/06/2024'", "20240612"},
      {"SELECT Texto FROM FECHAS WHERE Fecha BETWEEN '01/06/2024' AND '10/06/2024 23:59' ORDER BY Fecha",
       "2024-06-09T08:00:00;10/06/2024 18:00"},
      {"SELECT TOP 1 Texto FROM FECHAS ORDER BY Fecha", "01/12/2023"},
  };
  // The connection that opens each query's recordset.
  AccesoDatos& a = base_.Conexion();
  // Each case's query is run in turn.
  for (const Caso& c : casos) {
    // Each case opens its own recordset.
    Recordset rs;
    // A failure prints the query and the connection's errors.
    ASSERT_TRUE(a.AbrirRecordset(QString::fromLatin1(c.sql), rs)) << c.sql << ErroresDe(a).toStdString();
    // The Texto labels of the rows, in order.
    QStringList textos;
    // The Texto labels are collected in the query's order and joined with ';'.
    for (; !rs.Eof(); rs.MoveNext()) textos << rs.Fields(0).Value().ATexto();
    // The recordset is closed before the comparison.
    a.CerrarRecordset(rs);
    // The joined labels must match the expected ones in order.
    EXPECT_EQ(textos.join(u';').toStdString(), c.textos) << c.sql;
  }
}

// This runs on the demo database's rates table. The earlier of the two rates (10/06, 999.5) must
// be the latest one before 11/06, which only holds if both stored forms compare as dates.
TEST(FechasDemo, LaCotizacionAnteriorEsLaDelDiaAnterior) {
  // The demo base includes the rates table.
  BaseDePrueba base({.demo = true});
  // The connection that opens the recordset below.
  AccesoDatos& a = base.Conexion();
  // The suite's scripts write the rates with the login's date form.
  ASSERT_TRUE(base.Ejecutar(QStringLiteral("INSERT INTO ta_cotizacion (fecha_hora, Moneda1, Moneda2) VALUES ('10/06/2024 18:00', 1, 999.5)")));
  // The second rate, written as yyyymmdd with a time, is two days later.
  ASSERT_TRUE(base.Ejecutar(QStringLiteral("INSERT INTO ta_cotizacion (fecha_hora, Moneda1, Moneda2) VALUES ('20240612 09:00:00', 1, 111)")));
  // It holds the one row returned by TOP 1.
  Recordset rs;
  // This picks the latest rate before 11/06.
  ASSERT_TRUE(a.AbrirRecordset(
      QStringLiteral("select top 1 * from ta_cotizacion where fecha_hora < '11/06/2024' order by fecha_hora desc"), rs))
      << ErroresDe(a).toStdString();
  // At least one row must be found.
  ASSERT_FALSE(rs.Eof());
  // The rate's date column must read back typed as a timestamp.
  EXPECT_EQ(rs.Fields("fecha_hora").Type(), adtipo::DBTimeStamp);
  // The row found is the 10/06 18:00 rate.
  EXPECT_EQ(rs.Fields("fecha_hora").Value().AFecha(), QDateTime(QDate(2024, 6, 10), QTime(18, 0)));
  // Its value is 999.5, the first rate's.
  EXPECT_EQ(rs.Fields("Moneda2").Value().AMoneda(), Moneda::DesdeDouble(999.5));
  // The recordset is closed before the next query.
  a.CerrarRecordset(rs);
  // The latest rate overall is the one written as yyyymmdd.
  EXPECT_EQ(base.Valor(QStringLiteral("select top 1 Moneda2 from ta_cotizacion order by fecha_hora desc")).AMoneda(),
            Moneda::DesdeDouble(111));
}

// An INSERT through the view must reach the MA_PRECIOS table with the date converted.
TEST(FechasDemo, UnaVistaEscribibleGuardaLaFechaEnSuTabla) {
  // The demo base includes the view and its table.
  BaseDePrueba base({.demo = true});
  // The date is written in day-first form through the view.
  ASSERT_TRUE(base.Ejecutar(QStringLiteral(
      "INSERT INTO V_MA_PRECIOS (IdLista, IdArticulo, fhofertadesde) VALUES ('ZZ', 'ZZ1', '01/07/2024 08:30')")));
  // The date is read back from the table itself, not from the view.
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT CONVERT(NVARCHAR(30), fhofertadesde) FROM MA_PRECIOS WHERE IdLista = 'ZZ'"))
                .ATexto(),
            QStringLiteral("2024-07-01 08:30:00"));
}

// A text column is not a date column, so date-shaped text must be kept as written through both
// INSERT and UPDATE. This uses a base without demo data.
TEST(FechasDemo, UnaColumnaDeTextoConservaElTextoConFormaDeFecha) {
  // A base without demo data.
  BaseDePrueba base;
  // The connection that opens the recordset below.
  AccesoDatos& a = base.Conexion();
  // The date-shaped text goes into the text column Ingreso.
  ASSERT_TRUE(base.Ejecutar(QStringLiteral(
      "INSERT INTO Control_Acceso (Maquina,Usuario,Formulario,Tarea,Ingreso,NombreUsuario) VALUES "
      "('PC01','OPERADOR','TAMBLOR','HUÉSPEDES','12/12/26 18:58','operador')")));
  // An UPDATE must also keep the text as given.
  ASSERT_TRUE(base.Ejecutar(QStringLiteral("UPDATE Control_Acceso SET Ingreso = '13/12/26 09:00' WHERE Maquina = 'PC01'")));
  // It reads back the updated row.
  Recordset rs;
  // Only Ingreso is selected.
  ASSERT_TRUE(a.AbrirRecordset(QStringLiteral("SELECT Ingreso FROM Control_Acceso WHERE Maquina = 'PC01'"), rs));
  // The row must be found.
  ASSERT_FALSE(rs.Eof());
  // The column is not typed as a timestamp.
  EXPECT_NE(rs.Fields(0).Type(), adtipo::DBTimeStamp);
  // It comes back as text.
  EXPECT_TRUE(rs.Fields(0).Value().EsTexto());
  // The text is exactly the updated value.
  EXPECT_EQ(rs.Fields(0).Value().ATexto(), QStringLiteral("13/12/26 09:00"));
  // The recordset is closed at the end of the test.
  a.CerrarRecordset(rs);
}

// ---- the translation -----------------------------------------------------------------------

TEST(FechasTraduccion, UnaTablaConFechasLlevaSusDisparadores) {
  // TraducirLote translates a T-SQL batch into SQLite statements. A table with one datetime column
  // gives three statements: the table and two triggers.
  const ResultadoTraduccion r = TraducirLote(QStringLiteral(
      "CREATE TABLE [dbo].[T] ([ID] [int] IDENTITY(1,1) NOT NULL, [N] [nvarchar](50) NULL, [F] [datetime] NULL "
      "DEFAULT (getdate()), CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([ID] ASC) WITH (PAD_INDEX = OFF) ON [PRIMARY]) ON "
      "[PRIMARY] TEXTIMAGE_ON [PRIMARY]"));
  // The batch must translate without error.
  ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
  // Exactly three statements are produced.
  ASSERT_EQ(r.sentencias.size(), 3u);
  // IDENTITY becomes INTEGER PRIMARY KEY AUTOINCREMENT. NVARCHAR(50) gets the TAMBLOR_CI_AI
  // collation and a length CHECK whose name is the server's truncation message. getdate() becomes
  // TSQL_FECHA over the local time. The clustering and filegroup clauses are dropped.
  EXPECT_EQ(r.sentencias[0].sql,
            QStringLiteral("CREATE TABLE \"T\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, \"N\" NVARCHAR(50) "
                           "COLLATE TAMBLOR_CI_AI NULL CONSTRAINT \"String or binary data would be truncated in table 'T', column "
                           "'N'.\" CHECK (length(\"N\") <= 50), \"F\" DATETIME NULL DEFAULT (TSQL_FECHA(STRFTIME('%Y-%m-%d %H:%M:%f', 'now', 'localtime'), NULL, 'DATETIME')))"));
  // Triggers are named table_column_fecha_alta and table_column_fecha_cambio. The insert trigger
  // runs after INSERT on the table.
  EXPECT_TRUE(r.sentencias[1].sql.startsWith(QStringLiteral("CREATE TRIGGER \"T_F_fecha_alta\" AFTER INSERT ON \"T\" ")));
  // The update trigger fires only when that column is updated.
  EXPECT_TRUE(r.sentencias[2].sql.startsWith(
      QStringLiteral("CREATE TRIGGER \"T_F_fecha_cambio\" AFTER UPDATE OF \"F\" ON \"T\" ")));
  // Both triggers rewrite the column with TSQL_FECHA_ISO, using the column's type as the target.
  for (size_t i = 1; i < 3; ++i)
    EXPECT_TRUE(r.sentencias[i].sql.contains(QStringLiteral("SET \"F\" = TSQL_FECHA_ISO(NEW.\"F\", 'DATETIME')")));
}

// Triggers come only from date and time types. TIME and DATETIME2 without a precision get (7); an
// explicit precision is kept. Text and INT columns get none, and columns added by ALTER TABLE ADD
// get them too.
TEST(FechasTraduccion, SoloLasColumnasDeFechaLlevanDisparadores) {
  // One batch and the trigger list it should give.
  struct Caso {
    // The T-SQL batch to translate.
    const char* tsql;
    const char* disparadores;  // the triggers' names and target types
  };
  // A table may give no triggers at all, as the text-only case shows.
  const Caso casos[] = {
      {"CREATE TABLE T (A DATE, B SMALLDATETIME, C TIME, D NVARCHAR(20), E INT, F DATETIME2)",
       "T_A_fecha_alta DATE;T_A_fecha_cambio DATE;T_B_fecha_alta SMALLDATETIME;T_B_fecha_cambio SMALLDATETIME;"
       "T_C_fecha_alta TIME(7);T_C_fecha_cambio TIME(7);T_F_fecha_alta DATETIME2(7);T_F_fecha_cambio DATETIME2(7)"},
      {"CREATE TABLE T (A DATETIME2(2), B TIME(0))",
       "T_A_fecha_alta DATETIME2(2);T_A_fecha_cambio DATETIME2(2);T_B_fecha_alta TIME(0);T_B_fecha_cambio TIME(0)"},
      {"CREATE TABLE T (A NVARCHAR(20), B VARCHAR(20))", ""},
      {"ALTER TABLE T ADD F SMALLDATETIME NULL, G INT", "T_F_fecha_alta SMALLDATETIME;T_F_fecha_cambio SMALLDATETIME"},
  };
  // Each batch is translated and checked on its own.
  for (const Caso& c : casos) {
    // The batch is translated.
    const ResultadoTraduccion r = TraducirLote(QString::fromLatin1(c.tsql));
    // A failed translation prints the batch and the error.
    ASSERT_TRUE(r.error.isEmpty()) << c.tsql << r.error.toStdString();
    // Each trigger as "name type", in the order produced.
    QStringList vistos;
    // The other statements are skipped.
    for (const SentenciaSqlite& s : r.sentencias) {
      // The table itself and any other statement are left out.
      if (!s.sql.startsWith(QStringLiteral("CREATE TRIGGER"))) continue;
      // The first double-quoted identifier in the statement is the trigger's name.
      const QString nombre = s.sql.section(u'"', 1, 1);
      // The text between the first ", '" and the next quote is the target type. For example,
      // "TSQL_FECHA_ISO(NEW.\"F\", 'DATETIME')" gives DATETIME.
      const QString tipo = s.sql.section(QStringLiteral(", '"), 1).section(u'\'', 0, 0);
      // Name and type are kept together.
      vistos << nombre + u' ' + tipo;
    }
    // Both the order and the types must match.
    EXPECT_EQ(vistos.join(u';').toStdString(), c.disparadores) << c.tsql;
  }
}

// Dropping a column first drops both of its triggers, if present, so no trigger names the column
// when it goes. The dbo. prefix is dropped.
TEST(FechasTraduccion, QuitarUnaColumnaQuitaAntesSusDisparadores) {
  // The dropped column is F.
  const ResultadoTraduccion r = TraducirLote(QStringLiteral("ALTER TABLE dbo.T DROP COLUMN F"));
  // It must translate without error.
  ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
  // Two trigger drops and the ALTER.
  ASSERT_EQ(r.sentencias.size(), 3u);
  // The insert trigger is dropped first.
  EXPECT_EQ(r.sentencias[0].sql, QStringLiteral("DROP TRIGGER IF EXISTS \"T_F_fecha_alta\""));
  // Then the update trigger.
  EXPECT_EQ(r.sentencias[1].sql, QStringLiteral("DROP TRIGGER IF EXISTS \"T_F_fecha_cambio\""));
  // The column itself goes last.
  EXPECT_EQ(r.sentencias[2].sql, QStringLiteral("ALTER TABLE T DROP COLUMN F"));
}

// The same rules hold end to end: a DATETIME column added later gets its stored form, and after it
// is dropped the table still accepts inserts.
TEST_F(Fechas, UnaColumnaDeFechaAgregadaOQuitadaDespues) {
  // A date column is added after the table exists.
  ASSERT_TRUE(base_.Ejecutar(QStringLiteral("ALTER TABLE FECHAS ADD Otra DATETIME NULL")));
  // A day-first date is written to it.
  ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO FECHAS (Otra) VALUES ('11/06/2024 07:00')")));
  // The added column stores the same form as the original columns.
  EXPECT_EQ(Guardado(Ultimo(), "Otra"), QStringLiteral("2024-06-11 07:00:00"));
  // Dropping it must also succeed.
  ASSERT_TRUE(base_.Ejecutar(QStringLiteral("ALTER TABLE FECHAS DROP COLUMN Otra")));
  // The table must keep working for the original column.
  ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO FECHAS (Fecha) VALUES ('11/06/2024')")));
}

TEST(FechasTraduccion, AsignarUnaFechaEnUnUpdateNoEsUnaComparacion) {
  // One T-SQL statement and the SQLite it should become.
  struct Caso {
    // The T-SQL statement.
    const char* tsql;
    // The SQLite statement it should become.
    const char* sqlite;
  };
  // The SELECT case shows that comparisons are rewritten outside UPDATE too.
  const Caso casos[] = {
      {"UPDATE T SET F = '11/06/2024' WHERE ID = 1", "UPDATE T SET F = '11/06/2024' WHERE ID = 1"},
      {"UPDATE T SET A = 1, T.F = '11/06/2024' WHERE G = '11/06/2024'",
       "UPDATE T SET A = 1, F = '11/06/2024' WHERE G IN ('11/06/2024', (TSQL_FECHA_ESCRITA('11/06/2024')))"},
      {"UPDATE T SET A = CASE WHEN G = '11/06/2024' THEN 1 ELSE 0 END",
       "UPDATE T SET A = CASE WHEN G IN ('11/06/2024', (TSQL_FECHA_ESCRITA('11/06/2024'))) THEN 1 ELSE 0 END"},
      {"SELECT * FROM T WHERE F = '11/06/2024'",
       "SELECT * FROM T WHERE F IN ('11/06/2024', (TSQL_FECHA_ESCRITA('11/06/2024')))"},
  };
  // Each statement is translated and checked on its own.
  for (const Caso& c : casos) {
    // The statement is translated.
    const ResultadoTraduccion r = TraducirLote(QString::fromLatin1(c.tsql));
    // A failed translation prints the statement and the error.
    ASSERT_TRUE(r.error.isEmpty()) << c.tsql << r.error.toStdString();
    // Each statement must translate to exactly one.
    ASSERT_EQ(r.sentencias.size(), 1u) << c.tsql;
    // The text must match exactly.
    EXPECT_EQ(r.sentencias[0].sql.toStdString(), c.sqlite);
  }
}

}  // namespace
