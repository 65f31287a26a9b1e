// The SET options a connection keeps on the embedded engine: XACT_ABORT,
// DATEFORMAT and LANGUAGE are honoured as a server honours them or refused
// by number, never taken and ignored.
#include <gtest/gtest.h>

#include "comun/BaseDePrueba.h"
#include "comun/BaseVacia.h"
#include "datos/Recordset.h"

#include <QStringList>

namespace tamblor {
namespace {

using pruebas::BaseDePrueba;
using pruebas::Filas;

// The numbers of the errors of running `sql`, "" for none.
std::string Errores(AccesoDatos& cn, const QString& sql) {
  cn.ConexionADO().Errors().Clear();
  cn.EjecutarSQL(sql);
  QStringList n;
  for (int i = 0; i < cn.ConexionADO().Errors().Count(); ++i)
    n << QString::number(cn.ConexionADO().Errors().Item(i).NativeError);
  cn.ConexionADO().Errors().Clear();
  return n.join(u',').toStdString();
}

std::string Texto(AccesoDatos& cn, const char* sql) { return Filas(cn, QString::fromUtf8(sql)).toStdString(); }

// ---- XACT_ABORT -------------------------------------------------------------------------

class AbortarAlFallar : public ::testing::Test {
 protected:
  AccesoDatos& cn() { return base_.Conexion(); }
  std::string Ids() { return Texto(cn(), "SELECT id FROM X ORDER BY id"); }
  BaseDePrueba base_;
};

TEST_F(AbortarAlFallar, UnErrorDeshaceLaTransaccionYTerminaElLote) {
  // The table is made in the same batch: the batch stops at the error,
  // what it did before the transaction stays.
  EXPECT_EQ(Errores(cn(), QStringLiteral("CREATE TABLE X (id INT PRIMARY KEY); SET XACT_ABORT ON; BEGIN TRAN; "
                                         "INSERT INTO X VALUES (1); INSERT INTO X VALUES (1); "
                                         "INSERT INTO X VALUES (2); COMMIT")),
            "2627");
  EXPECT_EQ(Ids(), "");
  EXPECT_EQ(Texto(cn(), "SELECT @@TRANCOUNT"), "0");

  // The setting lasts for the next batches of the connection; nested
  // transactions go as a whole too.
  EXPECT_EQ(Errores(cn(), QStringLiteral("BEGIN TRANSACTION; INSERT INTO X VALUES (3); BEGIN TRANSACTION; "
                                         "INSERT INTO X VALUES (3); COMMIT; COMMIT")),
            "2627");
  EXPECT_EQ(Ids(), "");
  EXPECT_EQ(Texto(cn(), "SELECT @@TRANCOUNT"), "0");

  // The error in the last statement rolls back too.
  EXPECT_EQ(Errores(cn(), QStringLiteral("BEGIN TRAN; INSERT INTO X VALUES (4); SELECT 1/0")), "8134");
  EXPECT_EQ(Ids(), "");
  EXPECT_EQ(Texto(cn(), "SELECT @@TRANCOUNT"), "0");

  // Without a transaction: what ran stays, the rest does not run.
  EXPECT_EQ(Errores(cn(), QStringLiteral("INSERT INTO X VALUES (5); INSERT INTO X VALUES (5); INSERT INTO X VALUES (6)")),
            "2627");
  EXPECT_EQ(Ids(), "5");

  // A transaction begun in an earlier batch is rolled back as well.
  EXPECT_EQ(Errores(cn(), QStringLiteral("BEGIN TRAN; INSERT INTO X VALUES (7)")), "");
  EXPECT_EQ(Errores(cn(), QStringLiteral("INSERT INTO X VALUES (7); INSERT INTO X VALUES (8)")), "2627");
  EXPECT_EQ(Ids(), "5");
  EXPECT_EQ(Texto(cn(), "SELECT @@TRANCOUNT"), "0");

  // Another connection does not share it.
  AccesoDatos otra;
  otra.BaseDatos(QStringLiteral("Hotel"));
  otra.Conectar();
  ASSERT_TRUE(otra.Conectado());
  EXPECT_EQ(Errores(otra, QStringLiteral("BEGIN TRAN; INSERT INTO X VALUES (9); INSERT INTO X VALUES (9); "
                                         "INSERT INTO X VALUES (10); COMMIT")),
            "2627");
  EXPECT_EQ(Ids(), "5;9;10");
  otra.Conectado(false);
}

TEST_F(AbortarAlFallar, ApagadoCadaSentenciaFallaSola) {
  // Off by default and after SET XACT_ABORT OFF: a failing statement fails
  // alone and the transaction goes on.
  const char* lote =
      "BEGIN TRAN; INSERT INTO X VALUES (1); INSERT INTO X VALUES (1); INSERT INTO X VALUES (2); COMMIT";
  ASSERT_EQ(Errores(cn(), QStringLiteral("CREATE TABLE X (id INT PRIMARY KEY)")), "");
  EXPECT_EQ(Errores(cn(), QString::fromLatin1(lote)), "2627");
  EXPECT_EQ(Ids(), "1;2");
  EXPECT_EQ(Errores(cn(), QStringLiteral("DELETE FROM X; SET XACT_ABORT ON; SET XACT_ABORT OFF")), "");
  EXPECT_EQ(Errores(cn(), QString::fromLatin1(lote)), "2627");
  EXPECT_EQ(Ids(), "1;2");
  EXPECT_EQ(Texto(cn(), "SELECT @@TRANCOUNT"), "0");
}

TEST_F(AbortarAlFallar, UnValorQueNoEsOnNiOffEsUnErrorDeSintaxis) {
  ASSERT_EQ(Errores(cn(), QStringLiteral("CREATE TABLE X (id INT PRIMARY KEY)")), "");
  for (const char* sql : {"SET XACT_ABORT", "SET XACT_ABORT SI", "SET XACT_ABORT 'ON'", "SET XACT_ABORT ON OFF"})
    EXPECT_EQ(Errores(cn(), QString::fromLatin1(sql)), "102") << sql;
  // Still off: nothing of a refused batch ran.
  EXPECT_EQ(Errores(cn(), QStringLiteral("INSERT INTO X VALUES (1); SET XACT_ABORT ON; SET XACT_ABORT X")), "102");
  EXPECT_EQ(Ids(), "");
  EXPECT_EQ(Errores(cn(), QStringLiteral("INSERT INTO X VALUES (1); INSERT INTO X VALUES (1); INSERT INTO X VALUES (2)")),
            "2627");
  EXPECT_EQ(Ids(), "1;2");
}

// ---- DATEFORMAT ---------------------------------------------------------------------------

struct Lectura {
  const char* formato;
  const char* texto;
  const char* fecha;  // as CONVERT(VARCHAR(23), x, 121) shows it, or "ERROR n"
};

// Day and month as numbers follow the order; yyyy-mm-dd and yyyymmdd stay
// what they are whatever it is.
const Lectura kLecturas[] = {
    {"dmy", "02/01/2024", "2024-01-02 00:00:00.000"},
    {"mdy", "02/01/2024", "2024-02-01 00:00:00.000"},
    {"mdy", "12/31/2024 10:30", "2024-12-31 10:30:00.000"},
    {"mdy", "2.1.24", "2024-02-01 00:00:00.000"},
    {"mdy", "31/12/2024", "ERROR 242"},
    {"dmy", "12/31/2024", "ERROR 242"},
    {"mdy", "1/2/3/4", "ERROR 241"},
    {"ymd", "24/02/01", "2024-02-01 00:00:00.000"},
    {"ydm", "24/02/01", "2024-01-02 00:00:00.000"},
    {"myd", "02/2024/01", "2024-02-01 00:00:00.000"},
    {"dym", "02/2024/01", "2024-01-02 00:00:00.000"},
    {"dmy", "2024/02/01", "2024-02-01 00:00:00.000"},
    {"mdy", "2024/02/01", "2024-02-01 00:00:00.000"},
    {"ydm", "2024/02/01", "2024-01-02 00:00:00.000"},
    {"mdy", "2024-02-01", "2024-02-01 00:00:00.000"},
    {"ydm", "2024-02-01 10:00:00", "2024-02-01 10:00:00.000"},
    {"mdy", "20240201", "2024-02-01 00:00:00.000"},
};

TEST(FormatoDeFecha, CadaOrdenLeeDiaMesYAnioComoElServidor) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  for (const Lectura& l : kLecturas) {
    ASSERT_EQ(Errores(cn, QStringLiteral("SET DATEFORMAT %1").arg(QLatin1StringView(l.formato))), "");
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT CONVERT(VARCHAR(23), CAST('%1' AS DATETIME), 121)")
                            .arg(QLatin1StringView(l.texto)))
                  .toStdString(),
              l.fecha)
        << l.formato << " " << l.texto;
  }
}

TEST(FormatoDeFecha, ValeParaCadaCaminoDeLaConexionYSoloParaElla) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  // The table, the setting and the rows in one batch.
  ASSERT_EQ(Errores(cn, QStringLiteral("CREATE TABLE F (id INT, f DATETIME, d DATE); SET DATEFORMAT mdy; "
                                       "INSERT INTO F VALUES (1, '02/01/2024', '02/01/2024'); "
                                       "INSERT INTO F VALUES (2, '03/01/2024 08:00', '03/01/2024')")),
            "");
  EXPECT_EQ(Texto(cn, "SELECT id, CONVERT(VARCHAR(19), f, 120), CONVERT(VARCHAR(10), d, 120) FROM F ORDER BY id"),
            "1|2024-02-01 00:00:00|2024-02-01;2|2024-03-01 08:00:00|2024-03-01");
  const Lectura casos[] = {
      {"", "SELECT id FROM F WHERE f = '02/01/2024'", "1"},
      {"", "SELECT id FROM F WHERE f <> '02/01/2024'", "2"},
      {"", "SELECT id FROM F WHERE f > '02/15/2024' ORDER BY id", "2"},
      {"", "SELECT id FROM F WHERE f BETWEEN '01/31/2024' AND '02/02/2024'", "1"},
      {"", "SELECT id FROM F WHERE '02/01/2024' = f", "1"},
      {"", "SELECT DATEPART(month, '02/01/2024'), DATEPART(day, '02/01/2024')", "2|1"},
      {"", "SELECT DATEDIFF(day, '02/01/2024', '03/01/2024')", "29"},
      {"", "SELECT CONVERT(VARCHAR(10), DATEADD(day, 1, '02/01/2024'), 120)", "2024-02-02"},
      {"", "SELECT CONVERT(VARCHAR(10), CONVERT(DATETIME, '02/01/2024', 103), 120)", "2024-01-02"},
      {"", "SELECT CONVERT(VARCHAR(10), CONVERT(DATETIME, '02/01/2024'), 120)", "2024-02-01"},
      {"", "SELECT CONVERT(VARCHAR(10), TRY_CAST('13/01/2024' AS DATE), 120)", "NULL"},
  };
  for (const Lectura& c : casos) EXPECT_EQ(Texto(cn, c.texto), c.fecha) << c.texto;

  // Another connection reads day first.
  AccesoDatos otra;
  otra.BaseDatos(QStringLiteral("Hotel"));
  otra.Conectar();
  ASSERT_TRUE(otra.Conectado());
  EXPECT_EQ(Texto(otra, "SELECT id FROM F WHERE f = '01/02/2024'"), "1");
  EXPECT_EQ(Texto(otra, "SELECT CONVERT(VARCHAR(10), CAST('02/01/2024' AS DATE), 120)"), "2024-01-02");
  otra.Conectado(false);

  // USE keeps the session's order; SET DATEFORMAT dmy brings day first back.
  EXPECT_EQ(Texto(cn, "USE Hotel; SELECT CONVERT(VARCHAR(10), CAST('02/01/2024' AS DATE), 120)"), "2024-02-01");
  EXPECT_EQ(Texto(cn, "SET DATEFORMAT dmy; SELECT id FROM F WHERE f = '01/02/2024'"), "1");
}

TEST(FormatoDeFecha, UnOrdenQueNoExisteSeRechazaConElNumeroDelServidor) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  EXPECT_EQ(Errores(cn, QStringLiteral("SET DATEFORMAT xyz")), "2741");
  EXPECT_EQ(Errores(cn, QStringLiteral("SET DATEFORMAT dmmy")), "2741");
  EXPECT_EQ(Errores(cn, QStringLiteral("SET DATEFORMAT @orden")), "137");
  EXPECT_EQ(Errores(cn, QStringLiteral("SET DATEFORMAT")), "102");
  // A text names the order as well.
  EXPECT_EQ(Errores(cn, QStringLiteral("SET DATEFORMAT 'MDY'")), "");
  EXPECT_EQ(Texto(cn, "SELECT CONVERT(VARCHAR(10), CAST('02/01/2024' AS DATE), 120)"), "2024-02-01");
}

// ---- LANGUAGE -----------------------------------------------------------------------------

TEST(Idioma, EspanolSeAceptaYFijaSuOrdenYSuPrimerDia) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  for (const char* idioma : {"Español", "spanish", "N'Español'", "[Español]", "'Spanish'"}) {
    ASSERT_EQ(Errores(cn, QStringLiteral("SET DATEFORMAT mdy; SET DATEFIRST 7")), "");
    EXPECT_EQ(Errores(cn, QStringLiteral("SET LANGUAGE %1").arg(QString::fromUtf8(idioma))), "") << idioma;
    EXPECT_EQ(Texto(cn, "SELECT @@DATEFIRST, CONVERT(VARCHAR(10), CAST('02/01/2024' AS DATE), 120), "
                        "DATENAME(month, '2024-01-15')"),
              "1|2024-01-02|Enero")
        << idioma;
  }
}

TEST(Idioma, OtroIdiomaSeRechazaYNadaCambia) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  ASSERT_EQ(Errores(cn, QStringLiteral("CREATE TABLE L (id INT)")), "");
  for (const char* idioma : {"us_english", "English", "Deutsch", "N'Français'", "[British]", "Klingon"}) {
    cn.ConexionADO().Errors().Clear();
    cn.EjecutarSQL(QStringLiteral("INSERT INTO L VALUES (1); SET LANGUAGE %1").arg(QString::fromUtf8(idioma)));
    ASSERT_EQ(cn.ConexionADO().Errors().Count(), 1) << idioma;
    EXPECT_EQ(cn.ConexionADO().Errors().Item(0).NativeError, 40517) << idioma;
    EXPECT_TRUE(cn.ConexionADO().Errors().Item(0).Description.contains(QStringLiteral("Español"))) << idioma;
    cn.ConexionADO().Errors().Clear();
  }
  EXPECT_EQ(Texto(cn, "SELECT COUNT(*) FROM L"), "0");
  EXPECT_EQ(Texto(cn, "SELECT DATENAME(month, '2024-01-15'), @@DATEFIRST"), "Enero|1");
  EXPECT_EQ(Errores(cn, QStringLiteral("SET LANGUAGE @idioma")), "137");
}

// ---- the other options ---------------------------------------------------------------------

struct Opcion {
  const char* sql;
  const char* errores;  // "" when it is taken
};

// What the engine does anyway is taken; a value that would change an answer
// is refused by name, and a name that is no option is the server's 195.
const Opcion kOpciones[] = {
    {"SET NOCOUNT ON", ""},
    {"SET NOCOUNT OFF", ""},
    {"SET ANSI_NULLS ON", ""},
    {"SET QUOTED_IDENTIFIER ON", ""},
    {"SET ANSI_PADDING ON", ""},
    {"SET ANSI_WARNINGS ON", ""},
    {"SET CONCAT_NULL_YIELDS_NULL ON", ""},
    {"SET ARITHABORT ON", ""},
    {"SET IMPLICIT_TRANSACTIONS OFF", ""},
    {"SET STATISTICS IO OFF", ""},
    {"SET TRANSACTION ISOLATION LEVEL READ COMMITTED", ""},
    {"SET ROWCOUNT 0", ""},
    {"SET ANSI_NULLS OFF", "40517"},
    {"SET QUOTED_IDENTIFIER OFF", "40517"},
    {"SET CONCAT_NULL_YIELDS_NULL OFF", "40517"},
    {"SET ANSI_WARNINGS OFF", "40517"},
    {"SET IMPLICIT_TRANSACTIONS ON", "40517"},
    {"SET NOEXEC ON", "40517"},
    {"SET FMTONLY ON", "40517"},
    {"SET STATISTICS IO ON", "40517"},
    {"SET SHOWPLAN_TEXT ON", "40517"},
    {"SET ANSI_DEFAULTS ON", "40517"},
    {"SET LOCK_TIMEOUT 1000", "40517"},
    {"SET TEXTSIZE 100", "40517"},
    {"SET ROWCOUNT 5", "40517"},
    {"SET OPCION_INVENTADA ON", "195"},
    {"SET Nombre = 'x'", "195"},
    {"SET", "102"},
};

TEST(OtrasOpciones, SeTomanLasQueNoCambianNadaYSeRechazanLasDemas) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  ASSERT_EQ(Errores(cn, QStringLiteral("CREATE TABLE O (id INT)")), "");
  for (const Opcion& o : kOpciones) {
    // A batch with a refused option runs none of its statements.
    EXPECT_EQ(Errores(cn, QStringLiteral("INSERT INTO O VALUES (1); %1").arg(QString::fromLatin1(o.sql))), o.errores)
        << o.sql;
    EXPECT_EQ(Texto(cn, "SELECT COUNT(*) FROM O"), *o.errores ? "0" : "1") << o.sql;
    ASSERT_EQ(Errores(cn, QStringLiteral("DELETE FROM O")), "");
  }
}

}  // namespace
}  // namespace tamblor
