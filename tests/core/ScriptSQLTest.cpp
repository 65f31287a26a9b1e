/*
 * Tests the SQL script runner EjecutarScript and the rules it is built from. The pure rules come
 * first: splitting file bytes into lines, removing byte-order marks, the guard that spots table
 * drops and truncates even inside dynamic SQL, date and database tokens, the accounts view, the
 * log name and layout, unlogged error numbers, password masking and the progress text. The Script
 * fixture then runs files against an embedded SQLite database. Dialogs are scripted and recorded
 * through dialogos_ and opened files are captured in abiertos_. Those tests check batching on GO
 * and "/" lines, immediate INSERT lines, the password prompt, retry cycles and the error log.
 */
#include "core/ScriptSQL.h"
#include "core/Estadisticas.h"
#include "datos/Traza.h"

#include "EntornoDatos.h"
#include "core/Progreso.h"
#include "platform/Codificacion.h"
#include "platform/InfoEquipo.h"
#include "platform/Utilidades.h"

#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

using namespace tamblor;
using namespace tamblor::pruebas;
using Clase = DialogosGuionados::Registro::Clase;

namespace {

// The rule of 112 asterisks that frames each part of a script log entry.
const QString kAsteriscos(112, u'*');

// ---- The rules, each on its own ----

struct CasoLineas {
  QByteArray contenido;
  QStringList lineas;
};

// CRLF, a lone CR and a lone LF each end a line, so "\r\r\n" gives an empty line. A final line end
// adds no empty line. Without the UTF-8 mark, bytes are read in the single-byte code page.
TEST(ReglasScript, LineasDelArchivo) {
  const std::vector<CasoLineas> casos = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\rB", {"A", "B"}},
      {"A\nB\n\nC", {"A", "B", "", "C"}},
      {"A \r\r\nGO\r\r\n", {"A ", "", "GO", ""}},
      {"\xF1" "and\xFA", {QString::fromUtf8("ñandú")}},                  // the single-byte code page
      {"\xEF\xBB\xBF\xC3\xB1" "and\xC3\xBA\r\nx", {QString::fromUtf8("ñandú"), "x"}},  // UTF-8 with its mark
      {"", {}},
  };
  for (const auto& c : casos) EXPECT_EQ(LineasScript(c.contenido), c.lineas) << c.contenido.toStdString();
}

// A mark is removed only at the start of the line, after any blanks, either as U+FEFF or as the
// UTF-8 mark read in the single-byte code page. The line is then trimmed. A line without a leading
// mark comes back unchanged, spaces included.
TEST(ReglasScript, MarcaDeOrdenAlPrincipioDeLaLinea) {
  EXPECT_EQ(SinMarcaOrden(QString::fromUtf8("  ï»¿CREATE TABLE T ")), "CREATE TABLE T");
  EXPECT_EQ(SinMarcaOrden(QChar(0xFEFF) + QStringLiteral("GO")), "GO");
  EXPECT_EQ(SinMarcaOrden(QString::fromUtf8("SELECT 'ï»¿' ")), QString::fromUtf8("SELECT 'ï»¿' "));
  EXPECT_EQ(SinMarcaOrden(QStringLiteral("  x  ")), "  x  ");
}

// Keywords match in any case, with any whitespace or comment between them. Truncating
// MA_CUENTAS_SALDOS or AC_VentasFormTStock and dropping #TTEmp are exempt, but only when every
// target in the statement is. Text in literals and comments is ignored unless it is the argument
// of EXEC or sp_executesql. There, joined literals are read as the statement they run, and any
// part that is not a literal counts as a drop.
TEST(ReglasScript, ComandosDeEliminacion) {
  const std::vector<std::pair<const char*, bool>> casos = {
      {"DROP TABLE CLIENTES", true},
      {"  drop table x", true},
      {"Truncate Table MA_STOCK", true},
      {"INSERT INTO T VALUES (1); DROP TABLE U", true},
      {"TRUNCATE TABLE MA_CUENTAS_SALDOS", false},
      {"truncate table ma_cuentas_saldos", false},
      {"TRUNCATE TABLE AC_VentasFormTStock", false},
      {"drop table #ttemp", false},
      {"DROP VIEW V", false},
      {"DROP  TABLE X", true},
      {"DROP\tTABLE X", true},
      {"DROP /* sin nada */ TABLE X", true},
      {"DROP\r\nTABLE X", true},
      {"DROP\u00A0TABLE X", true},
      {"TRUNCATE  TABLE MA_STOCK", true},
      {"TRUNCATE  TABLE [MA_CUENTAS_SALDOS]", false},
      {"DROP TABLE #TTEmp; DROP TABLE H_HUESPED", true},
      {"DROP TABLE U -- DROP TABLE #TTEmp", true},
      {"DROP TABLE #TTEmp, H_HUESPED", true},
      {"DROP TABLE IF EXISTS #TTEmp, #ttemp", false},
      {"DROP TABLE dbo.CLIENTES", true},
      {"SELECT 'DROP TABLE X' -- DROP TABLE Y", false},
      {"/* DROP TABLE X */ SELECT 1", false},
      {"DROP TABLE", false},
      {"SELECT 1", false},
      // Dynamic SQL: the literals it joins are read as the statement they run.
      {"EXEC('DROP TABLE X')", true},
      {"EXECUTE(N'DROP TABLE X')", true},
      {"EXEC('EXEC(''DROP TABLE X'')')", true},
      {"EXEC('DR' + 'OP TABLE X')", true},
      {"EXEC('TRUN' + N'CATE TABLE X')", true},
      {"exec  ( 'drop table x' )", true},
      {"EXEC('EXEC(''DR'' + ''OP TABLE X'')')", true},
      {"EXEC('DROP TABLE #TTEmp, ' + 'X')", true},
      {"EXEC sp_executesql N'DROP TABLE X'", true},
      {"EXEC sp_executesql @stmt = N'DR' + N'OP TABLE X'", true},
      {"sp_executesql N'TRUNCATE TABLE X', N'@p INT', @p = 1", true},
      // Anything else in the argument cannot be read before it runs.
      {"EXEC(@sql)", true},
      {"EXEC('SELECT ' + @columnas)", true},
      {"EXEC(CONCAT('SEL', 'ECT 1'))", true},
      {"EXEC sp_executesql @sql", true},
      {"EXEC sp_executesql N'SELECT 1' + @resto", true},
      {"EXEC('SELECT 1')", false},
      {"EXEC('DROP TABLE #TTEmp')", false},
      {"EXEC('TRUNCATE TABLE MA_CUENTAS_SALDOS')", false},
      {"EXEC('EXEC(''TRUNCATE TABLE AC_VentasFormTStock'')')", false},
      {"EXEC sp_executesql N'SELECT 1', N'@p INT', @p = 1", false},
      {"EXEC()", false},
      // Not dynamic SQL: a procedure and its arguments, or a literal.
      {"EXEC  sp_addlogin N'L', 'DROP TABLE X', 'L'", false},
      {"EXEC sp_addsrvrolemember N'L', sysadmin", false},
      {"SELECT 'EXEC(''DROP TABLE X'')'", false},
      {"GRANT EXECUTE ON P TO U", false},
      {"SELECT 'DROP TABLE X' -- EXEC(@sql)", false},
  };
  for (const auto& [linea, esperado] : casos) EXPECT_EQ(EsComandoEliminacion(QString::fromUtf8(linea)), esperado) << linea;
}

// Tags match in any case. <DATE> gives dd/MM/yyyy and <NOW> adds hh:mm:ss. +YEAR and -YEAR move 29
// February to 28 February of the next or previous year. <DATABASE> gives the name upper-cased.
// Unknown tags stay as written.
TEST(ReglasScript, Tokens) {
  // The program's short date, whatever the machine's locale.
  const QDateTime ahora(QDate(2024, 2, 29), QTime(13, 4, 5));
  const QString hoy = "29/02/2024";
  EXPECT_EQ(ReemplazarTokens("a '<DATE>' b '<date>'", ahora, "Hotel"), "a '" + hoy + "' b '" + hoy + "'");
  EXPECT_EQ(ReemplazarTokens("<Now>", ahora, "Hotel"), hoy + " 13:04:05");
  EXPECT_EQ(ReemplazarTokens("<DATE+YEAR>|<date-year>", ahora, "Hotel"), "28/02/2025|28/02/2023");
  EXPECT_EQ(ReemplazarTokens("USE <DATABASE>; USE <database>", ahora, "Hotel_x"), "USE HOTEL_X; USE HOTEL_X");
  EXPECT_EQ(ReemplazarTokens("sin tokens <DATO>", ahora, "h"), "sin tokens <DATO>");
}

// With confidentiality, the view joins through MA_CUENTAS_USUARIOS and TA_USUARIOS to the current
// SYSTEM_USER; the spacing is compared exactly.
TEST(ReglasScript, VistaDeCuentas) {
  EXPECT_EQ(VistaCuentas(false), "CREATE VIEW dbo.SS_MA_CUENTAS  AS  SELECT *  FROM MA_CUENTAS");
  EXPECT_EQ(VistaCuentas(true),
            "CREATE VIEW dbo.SS_MA_CUENTAS  AS  SELECT MA_CUENTAS.*  FROM MA_CUENTAS_USUARIOS INNER JOIN  MA_CUENTAS ON"
            "   MA_CUENTAS_USUARIOS.Cuenta = MA_CUENTAS.CODIGO INNER   Join TA_USUARIOS ON  "
            "MA_CUENTAS_USUARIOS.GrupoUser = TA_USUARIOS.Grupo   Where (TA_USUARIOS.Nombre = SYSTEM_USER)");
}

// The name is "Script", then hour, minute and second without zero padding, then ".TXT": 09:05:07
// gives Script957.TXT.
TEST(ReglasScript, NombreDelLog) {
  const std::vector<std::pair<QTime, const char*>> casos = {
      {QTime(9, 5, 7), "Script957.TXT"}, {QTime(23, 59, 0), "Script23590.TXT"}, {QTime(0, 0, 0), "Script000.TXT"},
      {QTime(12, 10, 59), "Script121059.TXT"}};
  for (const auto& [hora, nombre] : casos) EXPECT_EQ(NombreLogScript(hora), nombre);
}

// An entry is: rule, date and time, the error indented two spaces, rule, the statement followed by
// one blank line, rule. Every line ends with CRLF.
TEST(ReglasScript, LineasDelLog) {
  const QDateTime cuando(QDate(2024, 3, 1), QTime(9, 5, 7));
  const QString texto = LineasLogScript(cuando, 102, "Sintaxis incorrecta", "SELECT\r\nFROM\r\n");
  EXPECT_EQ(texto, kAsteriscos + "\r\n" + "01/03/2024 - 09:05:07" + "\r\n  Error 102 Sintaxis incorrecta\r\n" +
                       kAsteriscos + "\r\nSELECT\r\nFROM\r\n\r\n" + kAsteriscos + "\r\n");
}

// These six numbers are kept out of the log; the others shown, 0 included, are logged.
TEST(ReglasScript, NumerosQueNoSeRegistran) {
  for (long n : {208L, 1779L, 1781L, 1913L, 2714L, 2729L}) EXPECT_TRUE(ErrorNoRegistrado(n)) << n;
  for (long n : {0L, 102L, 207L, 2627L, 15010L, 15025L}) EXPECT_FALSE(ErrorNoRegistrado(n)) << n;
}

// sp_addlogin masks its second argument and sp_password its first two, keeping the quotes.
// IDENTIFIED BY masks the quoted value without quotes and keeps the next line. PASSWORD = masks to
// the end of the line. A connection string's Password= is masked up to the semicolon.
TEST(ReglasScript, ClavesEnmascaradas) {
  const std::vector<std::pair<const char*, const char*>> casos = {
      {"EXEC  sp_addlogin N'DB_X', 'secreto', 'DB_X'", "EXEC  sp_addlogin N'DB_X', '****', 'DB_X'"},
      {"CREATE USER u IDENTIFIED BY \"secreto\"\r\n GRANT DBA TO u", "CREATE USER u IDENTIFIED BY ****\r\n GRANT DBA TO u"},
      {"CREATE LOGIN u WITH PASSWORD = 'secreto', CHECK_POLICY = OFF",
       "CREATE LOGIN u WITH PASSWORD = ****"},
      {"EXEC sp_password 'viejo', 'nuevo', 'u'", "EXEC sp_password '****', '****', 'u'"},
      {"Provider=SQLOLEDB;Password=secreto;User Id=sa", "Provider=SQLOLEDB;Password=****;User Id=sa"},
      {"SELECT * FROM T", "SELECT * FROM T"},
  };
  for (const auto& [entrada, salida] : casos) EXPECT_EQ(EnmascararClaves(entrada), salida);
}

// ---- The display ----

TEST(Progreso, Leyenda) {
  // Unfinished progress is kept between 1% and 99%; finished progress, the true case, can read 0%
  // or 100%. 0.125 rounds to 13 and 0.994 to 99.
  EXPECT_EQ(TextoProgreso(0.5, false, "Ciclo"), "Ciclo 50%");
  EXPECT_EQ(TextoProgreso(0, false, "x"), "x 1%");
  EXPECT_EQ(TextoProgreso(1, false, "x"), "x 99%");
  EXPECT_EQ(TextoProgreso(0, true, "x"), "x 0%");
  EXPECT_EQ(TextoProgreso(1, true, "x"), "x 100%");
  EXPECT_EQ(TextoProgreso(0.994, false, "x"), "x 99%");
  EXPECT_EQ(TextoProgreso(0.125, true, "x"), "x 13%");
}

// The bar is found by the object name picStatus. 25 of 50 shows 50% and sets the value to 5000, so
// the value is in hundredths of a percent.
TEST(Progreso, BarraDelFormulario) {
  ReiniciarProgreso();
  QWidget frm;
  auto* pic = new QProgressBar(&frm);
  pic->setObjectName("picStatus");
  DibujarProgreso(pic, 25, 50, std::nullopt, "Cargando");
  EXPECT_EQ(pic->text(), "Cargando 50%");
  EXPECT_EQ(pic->value(), 5000);
  EXPECT_EQ(pic->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
  EXPECT_EQ(pic->palette().color(QPalette::Highlight), QColor(0, 0, 128));
  EXPECT_EQ(pic->palette().color(QPalette::Base), QColor(255, 255, 255));
  // -1 repeats the last value.
  DibujarProgreso(pic, -1, 100, true, "Otra");
  // The last value, 25, is now taken against the new maximum 100, so the bar reads 25%.
  EXPECT_EQ(pic->text(), "Otra 25%");
  // MostrarEstado always repeats it, over 100.
  MostrarEstado(Variante(7), "Analizando Script 3", {}, &frm);
  EXPECT_EQ(pic->text(), "Analizando Script 3 25%");
  // A text with the bar's own placeholders shows as typed.
  MostrarEstado({}, "LIKE '%p%v%m'", {}, &frm);
  // Word-joiner characters (U+2060) may be placed in the displayed text, so they are removed
  // before comparing.
  EXPECT_EQ(pic->text().remove(QChar(0x2060)), "LIKE '%p%v%m' 25%");
}

// Neither a null form nor a form without a picStatus bar may fail; there is nothing else to check.
TEST(Progreso, SinFormularioNoPintaNada) {
  MostrarEstado({}, "x", {}, nullptr);
  QWidget sinBarra;
  MostrarEstado({}, "x", {}, &sinBarra);
  SUCCEED();
}

// ---- Runs against the embedded database ----

class Script : public EntornoDatos {
 protected:
  // Each counter table C1 to C4 holds one row with n = 0, so N() tells how many times an UPDATE on
  // it ran.
  void SetUp() override {
    EntornoDatos::SetUp();
    ConectarPrincipal();
    Sql("CREATE TABLE T (x INT, s TEXT)");
    Sql("CREATE TABLE U (x INT)");
    for (const char* c : {"C1", "C2", "C3", "C4"}) Sql(QStringLiteral("CREATE TABLE %1 (n INT)").arg(c) ), Sql(QStringLiteral("INSERT INTO %1 VALUES (0)").arg(c));
  }

  // Writes the bytes to a named file in the program folder and runs it. permitido_ is passed in,
  // and the guard tests show that a granted code is written back to it and carries over to later
  // runs.
  void Correr(const QByteArray& contenido, bool porLotes = false, const QString& filtro = {},
              const QString& nombre = QStringLiteral("prueba.sql"), QWidget* frm = nullptr) {
    ruta_ = EscribirArchivo(programa_.path(), nombre, contenido);
    EjecutarScript(ruta_, frm, filtro, permitido_, porLotes);
  }

  // sqlite_master lists every table and view by name.
  bool Existe(const QString& tabla) {
    return Valor(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(tabla)).AEntero() == 1;
  }
  long long N(const char* tabla) { return Valor(QStringLiteral("SELECT n FROM %1").arg(tabla)).AEntero(); }

  QString ruta_;
  bool permitido_ = false;
};

// A line that is only GO, in any case and with blanks around it, or only "/", ends a batch. GO
// inside a statement does not. A line starting with -- sends nothing.
TEST_F(Script, CortaEnLasLineasGOyBarra) {
  Correr("CREATE TABLE A (x INT)\r\n"
         "go\r\n"
         "-- CREATE TABLE NO_SE_CREA (x INT)\r\n"
         "\r\n"
         "CREATE TABLE B (x INT)\r\n"
         "  Go  \r\n"
         "CREATE TABLE C (x INT, GO INT)\r\n"
         "/\r\n"
         "CREATE TABLE D (x INT)\r\n"
         "GO\r\n");
  for (const char* t : {"A", "B", "C", "D"}) EXPECT_TRUE(Existe(t)) << t;
  EXPECT_FALSE(Existe("NO_SE_CREA"));
  EXPECT_TRUE(dialogos_->registros().empty());
  // The log is left, empty, when nothing failed.
  ASSERT_EQ(Logs().size(), 1);
  EXPECT_TRUE(LeerLog().isEmpty());
}

// TEMP is normally the fixture's temporary folder plus a trailing slash. Blanks fall back to the
// machine's folder, normalised.
TEST_F(Script, TempEnBlancoUsaLaCarpetaDelEquipo) {
  EXPECT_EQ(CarpetaTemporalScripts(), QDir(temporal_.path()).path() + "/");
  Guardar("TEMP", "   ");
  EXPECT_EQ(CarpetaTemporalScripts(), gUtil().NormalizarRuta(gEquipo().CarpetaTemporal()));
}

// An empty path writes no log and shows nothing.
TEST_F(Script, RutaVaciaNoHaceNada) {
  EjecutarScript(QString(), nullptr, QString(), permitido_, false);
  EXPECT_TRUE(Logs().isEmpty());
  EXPECT_TRUE(dialogos_->registros().empty());
}

// T ends empty: both INSERTs are sent first, the first starting from "insert into" without the
// junk before it, and the DELETE in the list then removes them.
TEST_F(Script, InsertSeEnviaAlInstanteDesdeInsertInto) {
  // The statement list runs after the whole file is read; the INSERT lines
  // as they are read, from "INSERT INTO" on.
  Correr("DELETE FROM T\r\n"
         "GO\r\n"
         "basura previa insert into T (x) VALUES (1)\r\n"
         "INSERT INTO T (x, s) VALUES (2, '<DATE>')\r\n");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM T").AEntero(), 0);
  EXPECT_TRUE(dialogos_->registros().empty());
}

// The missing table and the missing column both fail. Answering No still lets x = 3 be inserted,
// and exactly one entry, three rules, reaches the log.
TEST_F(Script, FallasDeInsertPreguntanYSeRegistran) {
  dialogos_->Responder(mb::No);
  Correr("INSERT INTO NOEXISTE VALUES (1)\r\n"
         "INSERT INTO T (nocol) VALUES (1)\r\n"
         "INSERT INTO T (x) VALUES (3)\r\n");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM T WHERE x = 3").AEntero(), 1);
  const auto mensajes = DeClase(Clase::Mensaje);
  // One question (answered No), then the closing notice.
  ASSERT_EQ(mensajes.size(), 2);
  EXPECT_TRUE(mensajes[0].texto.startsWith("Ocurrio el siguiente error "));
  EXPECT_TRUE(mensajes[0].texto.endsWith("\r\n- De continuar los errores, desea seguir visualizandolos?"));
  EXPECT_EQ(mensajes[0].titulo, "Atencion");
  EXPECT_EQ(mensajes[0].botones, mb::YesNo);
  ASSERT_EQ(Logs().size(), 1);
  const QString log = QDir(temporal_.path()).filePath(Logs().first());
  EXPECT_EQ(mensajes[1].texto, "Se detectaron errores, consulte el archivo " + log);
  EXPECT_EQ(mensajes[1].botones, mb::OKOnly);
  // The missing table (208) is not logged; the missing column is.
  const QString texto = DecodificarAnsi(LeerLog());
  EXPECT_FALSE(texto.contains("NOEXISTE"));
  EXPECT_TRUE(texto.contains("INSERT INTO T (nocol) VALUES (1)\r\n" + kAsteriscos));
  EXPECT_EQ(texto.count(kAsteriscos), 3);
  // And the log is opened.
  ASSERT_EQ(abiertos_.urls.size(), 1);
  EXPECT_EQ(abiertos_.urls[0].toLocalFile(), log);
}

TEST_F(Script, SiguePreguntandoMientrasSeContesteSi) {
  dialogos_->Responder(mb::Yes);
  dialogos_->Responder(mb::Yes);
  gParametroAdicional = "automatica";
  Correr("INSERT INTO T (nocol) VALUES (1)\r\nINSERT INTO T (otra) VALUES (1)\r\n");
  EXPECT_EQ(DeClase(Clase::Mensaje).size(), 2);
}

// Automatic mode shows nothing and opens no log, but still writes the failing statement to the
// log.
TEST_F(Script, AutomaticaNoAvisaPeroRegistra) {
  gParametroAdicional = "AUTOMATICA";
  Correr("UPDATE T SET nocol = 1\r\n");
  EXPECT_TRUE(dialogos_->registros().empty());
  EXPECT_TRUE(abiertos_.urls.isEmpty());
  EXPECT_TRUE(DecodificarAnsi(LeerLog()).contains("UPDATE T SET nocol = 1\r\n"));
}

// Only the first drop prompts, quoting that statement, with masked input and the title Atencion.
// The right code sets permitido_, so the second drop runs without asking.
TEST_F(Script, GuardiaPideLaClaveUnaSolaVez) {
  dialogos_->ResponderEntrada("dupb@");
  Correr("DROP TABLE T\r\nGO\r\ndrop table U\r\nGO\r\n");
  const auto entradas = DeClase(Clase::Entrada);
  ASSERT_EQ(entradas.size(), 1);
  EXPECT_EQ(entradas[0].texto, "Ingresa la Clave para permitir ejecutar este comando..\r\nDROP TABLE T");
  EXPECT_EQ(entradas[0].titulo, "Atencion");
  EXPECT_TRUE(entradas[0].enmascarado);
  EXPECT_TRUE(permitido_);
  EXPECT_FALSE(Existe("T"));
  EXPECT_FALSE(Existe("U"));
  // The caller keeps its variable: a later run does not ask.
  Sql("CREATE TABLE V (x INT)");
  Correr("DROP TABLE V\r\n");
  EXPECT_EQ(DeClase(Clase::Entrada).size(), 1);
  EXPECT_FALSE(Existe("V"));
}

// A wrong code aborts the whole run with a critical notice, and permitido_ stays false.
TEST_F(Script, GuardiaConClaveErroneaAborta) {
  dialogos_->ResponderEntrada("otra");
  Correr("INSERT INTO T (x) VALUES (1)\r\n"
         "DELETE FROM U\r\n"
         "GO\r\n"
         "DROP TABLE U\r\n"
         "INSERT INTO T (x) VALUES (2)\r\n");
  EXPECT_FALSE(permitido_);
  EXPECT_TRUE(Existe("U"));
  // The INSERT read before the drop went; nothing after it, nor the list.
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM T").AEntero(), 1);
  const auto mensajes = DeClase(Clase::Mensaje);
  ASSERT_EQ(mensajes.size(), 1);
  EXPECT_EQ(mensajes[0].texto,
            "SE HA DETECTADO UN COMANDO DE ELIMINACION DE TABLA... NO ESTA PERMITIDO LA EJECUCION DE ESTOS "
            "COMANDOS...\r\nOPERACION ABORTADA!!!");
  EXPECT_EQ(mensajes[0].titulo, "ATENCION!");
  EXPECT_EQ(mensajes[0].botones, mb::Critical);
}

// An empty answer counts as a refusal. The drop inside the INSERT line is checked before the line
// is sent, so not even its INSERT runs.
TEST_F(Script, GuardiaMiraTambienLasLineasInsert) {
  dialogos_->ResponderEntrada(QString());  // cancelled
  Correr("INSERT INTO T (x) VALUES (1); DROP TABLE U\r\n");
  EXPECT_EQ(DeClase(Clase::Entrada).size(), 1);
  EXPECT_TRUE(Existe("U"));
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM T").AEntero(), 0);
}

// After the settings are reloaded, the code comes from TAMBLOR_CLAVE_SCRIPT. The default code is
// then refused, and the new one is accepted ignoring case.
TEST_F(Script, LaClaveEsUnAjuste) {
  Guardar("TAMBLOR_CLAVE_SCRIPT", "Otra-Clave");
  ReiniciarAjustes();
  dialogos_->ResponderEntrada("DUPB@");
  Correr("DROP TABLE U\r\n");
  EXPECT_TRUE(Existe("U"));
  dialogos_->ResponderEntrada("otra-clave");
  Correr("DROP TABLE U\r\n");
  EXPECT_FALSE(Existe("U"));
}

// The exempt truncates appear only in comments after ordinary deletes, and nothing prompts.
TEST_F(Script, ExcepcionesDeLaGuardiaNoPreguntan) {
  Correr("DELETE FROM T -- TRUNCATE TABLE MA_CUENTAS_SALDOS\r\nGO\r\n"
         "delete from U -- truncate table ma_cuentas_saldos\r\n");
  EXPECT_TRUE(DeClase(Clase::Entrada).empty());
}

// Batches are resent in cycles while a failure other than 208 remains; here the broken SELECT
// keeps failing until the twentieth cycle. C1 runs every cycle. The batch containing "drop " runs
// once. The fmt_estadisticaFH batch skips the first cycle, giving 19.
TEST_F(Script, CiclosMientrasHayErroresQueNoSon208) {
  permitido_ = true;
  Correr("UPDATE C1 SET n = n + 1\r\nGO\r\n"
         "UPDATE C2 SET n = n + 1 /* drop */\r\nGO\r\n"
         "UPDATE C3 SET n = n + 1 /* fmt_estadisticaFH */\r\nGO\r\n"
         "SELECT * FROM\r\nGO\r\n");
  EXPECT_EQ(N("C1"), 20);
  EXPECT_EQ(N("C2"), 1);   // "drop " is not sent again
  EXPECT_EQ(N("C3"), 19);  // not in the first cycle
  // The failure is logged in every cycle.
  EXPECT_EQ(DecodificarAnsi(LeerLog()).count("SELECT * FROM\r\n"), 20);
}

// When the only failure is 208 there is no second cycle, and nothing is logged or shown.
TEST_F(Script, SoloErrores208CorrenUnaVez) {
  Correr("UPDATE C1 SET n = n + 1\r\nGO\r\nUPDATE NOEXISTE SET n = 1\r\nGO\r\n");
  EXPECT_EQ(N("C1"), 1);
  EXPECT_TRUE(LeerLog().isEmpty());
  EXPECT_TRUE(DeClase(Clase::Mensaje).empty());
}

// In cycle one the unique index fails over the duplicate rows, and the later DELETE removes the
// duplicate. In cycle two the index is built, nothing fails, and C1 stops at 2.
TEST_F(Script, ElSegundoCicloCorrigeElPrimero) {
  Sql("INSERT INTO U VALUES (1)");
  Sql("INSERT INTO U VALUES (1)");
  gParametroAdicional = "Automatica";
  Correr("CREATE UNIQUE INDEX UX ON U (x)\r\nGO\r\nUPDATE C1 SET n = n + 1\r\nGO\r\n"
         "DELETE FROM U WHERE rowid > 1\r\nGO\r\n");
  EXPECT_EQ(N("C1"), 2);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM sqlite_master WHERE name = 'UX'").AEntero(), 1);
}

// The line holding the UTF-16 mark bytes is skipped entirely, so C4 stays 0.
TEST_F(Script, MarcaUtf16SeSalta) {
  Correr("UPDATE C4 SET n = n + 1 /* \xFF\xFE */\r\n");
  EXPECT_EQ(N("C4"), 0);
}

// With the filter "tok" the C1 batch is skipped and only the TOK batch runs. <date> gives today's
// dd/MM/yyyy and <DataBase> the database name upper-cased.
TEST_F(Script, FiltroYTokens) {
  Sql("CREATE TABLE TOK (d TEXT, b TEXT)");
  Sql("INSERT INTO TOK VALUES ('', '')");
  Correr("UPDATE C1 SET n = 5\r\nGO\r\nUPDATE TOK SET d = '<date>', b = '<DataBase>'\r\nGO\r\n", false, "tok");
  EXPECT_EQ(N("C1"), 0);
  EXPECT_EQ(Valor("SELECT d FROM TOK").ATexto(), QDate::currentDate().toString("dd/MM/yyyy"));
  EXPECT_EQ(Valor("SELECT b FROM TOK").ATexto(), "PRUEBA");
}

// Under the machine's C locale the date tokens still give a date the
// database takes: the first cycle stores both rows and nothing is logged.
TEST_F(Script, FechasDeLosTokensBajoLaConfiguracionC) {
  // The default locale is saved here and restored before the checks, so later tests keep it.
  const QLocale antes;
  QLocale::setDefault(QLocale::c());
  Sql("CREATE TABLE FEC (n INT, d DATETIME)");
  Sql("INSERT INTO FEC (n) VALUES (1)");
  Sql("INSERT INTO FEC (n) VALUES (2)");
  Correr("UPDATE FEC SET d = '<DATE>' WHERE n = 1\r\nGO\r\nUPDATE FEC SET d = '<NOW>' WHERE n = 2\r\nGO\r\n");
  QLocale::setDefault(antes);
  EXPECT_TRUE(LeerLog().isEmpty()) << DecodificarAnsi(LeerLog()).toStdString();
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM FEC").AEntero(), 2);
  EXPECT_EQ(Valor("SELECT d FROM FEC WHERE n = 1").AFecha().date(), QDate::currentDate());
  EXPECT_EQ(Valor("SELECT d FROM FEC WHERE n = 2").AFecha().date(), QDate::currentDate());
}

// A file starting with the UTF-8 mark is decoded as UTF-8, and one without it in the single-byte
// code page. Both insert the intended characters.
TEST_F(Script, ArchivoUtf8ConMarcaYArchivoAnsi) {
  Correr("\xEF\xBB\xBFINSERT INTO T (s) VALUES ('\xC3\xB1" "and\xC3\xBA')\r\n", false, {}, "utf8.sql");
  Correr("INSERT INTO T (s) VALUES ('\xF1')\r\n", false, {}, "ansi.sql");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM T WHERE s = 'ñandú'").AEntero(), 1);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM T WHERE s = 'ñ'").AEntero(), 1);
}

// The failing login line's password argument is masked in its log entry, inside its quotes.
TEST_F(Script, LasClavesNoLleganAlLog) {
  gParametroAdicional = "Automatica";
  Correr("EXEC  sp_addlogin N'nuevo', 'secreto', 'NOEXISTE'\r\nGO\r\nUPDATE T SET nocol = 'secreto2'\r\n");
  const QString log = DecodificarAnsi(LeerLog());
  EXPECT_TRUE(log.contains("sp_addlogin N'nuevo', '****', 'NOEXISTE'"));
  EXPECT_FALSE(log.contains("'secreto'"));
}

TEST_F(Script, LasClavesNoLleganAlLogPorLaDescripcionDelError) {
  // The embedded engine quotes the refused statement in its description.
  gParametroAdicional = "Automatica";
  Correr("CREATE LOGIN u WITH PASSWORD = 'secreto1'\r\nGO\r\nCREATE USER u IDENTIFIED BY \"secreto2\"\r\n");
  const QString log = DecodificarAnsi(LeerLog());
  EXPECT_TRUE(log.contains("  Error ")) << log.toStdString();
  EXPECT_TRUE(log.contains("PASSWORD = ****"));
  EXPECT_FALSE(log.contains("secreto1")) << log.toStdString();
  EXPECT_FALSE(log.contains("secreto2")) << log.toStdString();
}

// The file is named Vistas.sql, and TA_CONFIGURACION's SS_Confidencialidad is "no", so the view
// stored is the plain SELECT * over MA_CUENTAS. Any dialog means the run failed.
TEST_F(Script, VistaDeCuentasSegunConfidencialidad) {
  Sql("CREATE TABLE MA_CUENTAS (CODIGO TEXT)");
  Sql("CREATE TABLE TA_CONFIGURACION (Clave TEXT, Valor TEXT, ValorAux TEXT)");
  Sql("INSERT INTO TA_CONFIGURACION VALUES ('SS_Confidencialidad', 'no', '')");
  Correr("CREATE VIEW dbo.SS_MA_CUENTAS AS SELECT CODIGO FROM MA_CUENTAS WHERE 1 = 0\r\n", false, {}, "Vistas.sql");
  // The rewritten text, whatever the script said.
  const QString sql = Valor("SELECT sql FROM sqlite_master WHERE type = 'view'").ATexto();
  for (const auto& r : dialogos_->registros()) ADD_FAILURE() << r.texto.toStdString();
  EXPECT_TRUE(sql.simplified().endsWith("SELECT * FROM MA_CUENTAS", Qt::CaseInsensitive)) << sql.toStdString();
}

// A missing file is reported through the error dialog; the text carries (53) and the title names
// Ejecutar.
TEST_F(Script, ArchivoQueFaltaVaAlDialogoDeErrores) {
  dialogos_->Responder(mb::Abort);
  EjecutarScript(programa_.filePath("no-esta.sql"), nullptr, QString(), permitido_, false);
  const auto mensajes = DeClase(Clase::Mensaje);
  ASSERT_EQ(mensajes.size(), 1);
  EXPECT_TRUE(mensajes[0].texto.contains("(53)"));
  EXPECT_TRUE(mensajes[0].titulo.contains("Ejecutar"));
}

// Batch mode sends both CREATE statements. Two failing batches, split by the blank line, give one
// question answered Yes and the closing notice.
TEST_F(Script, ModoPorLotes) {
  gParametroAdicional = "Automatica";
  dialogos_->Responder(mb::Yes);
  Correr("CREATE TABLE L1 (x INT);\r\n"
         "CREATE TABLE L2 (x INT);\r\n"
         "GO\r\n"
         "GOTO fin\r\n"
         "IF NOT EXISTS malo1\r\n"
         "  mas\r\n"
         "\r\n"
         "IF NOT EXISTS malo2\r\n",
         true);
  EXPECT_TRUE(Existe("L1"));
  EXPECT_TRUE(Existe("L2"));
  const auto mensajes = DeClase(Clase::Mensaje);
  ASSERT_EQ(mensajes.size(), 2);
  EXPECT_TRUE(mensajes[0].texto.startsWith("Ocurrio el siguiente error "));
  EXPECT_EQ(mensajes[1].botones, mb::OKOnly);
  // The lines of a batch run together.
  const QString log = DecodificarAnsi(LeerLog());
  EXPECT_TRUE(log.contains("\r\nIF NOT EXISTS malo1  mas\r\n")) << log.toStdString();
  EXPECT_TRUE(log.contains("\r\nIF NOT EXISTS malo2\r\n"));
}

// With a form, progress reaches picStatus. After this run it shows cycle 1, one of one, held at
// 1%.
TEST_F(Script, ElFormularioMuestraElEstado) {
  QWidget frm;
  auto* pic = new QProgressBar(&frm);
  pic->setObjectName("picStatus");
  Correr("UPDATE C1 SET n = 1\r\nGO\r\nUPDATE C2 SET n = 1\r\n", false, {}, "prueba.sql", &frm);
  EXPECT_EQ(pic->text(), "Ciclo: 1(1 de 1) 1%");
}

// ---- The guard and the INSERT shortcut read the statement's words ----

TEST(ReglasScript, InsertIntoFueraDeLiteralesYComentarios) {
  // anterior is the text read before this line, so a literal or comment left open there hides the
  // line's INSERT INTO.
  struct Caso {
    const char* anterior;
    const char* linea;
    qsizetype inicio;
  };
  // The expected start is the index of "INSERT INTO" outside literals and comments, or -1. After
  // "basura previa " it is 14. Two spaces between the words give -1.
  const Caso casos[] = {
      {"", "INSERT INTO T VALUES (1)", 0},
      {"", "basura previa insert into T (x) VALUES (1)", 14},
      {"", "IF NOT EXISTS (SELECT 1 FROM T WHERE x = 1) INSERT INTO T (x) VALUES (1)", 44},
      {"", "EXEC  sp_addlogin N'L', 'INSERT INTO T VALUES (9); UPDATE T SET s = x --', 'D'", -1},
      {"", "SELECT 'a' -- INSERT INTO T VALUES (1)", -1},
      {"", "SELECT 1 /* INSERT INTO T VALUES (1) */", -1},
      {"", "SELECT 'it''s' + 'INSERT INTO T' AS a, 2 AS b", -1},
      {"UPDATE T SET s = 'abre\r\n", "INSERT INTO T VALUES (1)'", -1},
      {"/* empieza\r\n", "INSERT INTO T VALUES (1) */", -1},
      {"UPDATE T SET s = 'cerrada'\r\n", "INSERT INTO T VALUES (1)", 0},
      {"", "SELECT 'sin cerrar INSERT INTO T", -1},
      {"", "INSERT  INTO T VALUES (1)", -1},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(InicioInsertInto(QString::fromUtf8(c.anterior), QString::fromUtf8(c.linea)), c.inicio) << c.linea;
}

// The password text is a literal inside one statement, so T keeps its single original row.
TEST_F(Script, UnaClaveConInsertNoEsUnaSentencia) {
  // The creation script's login line with a password that reads like SQL:
  // the line is one statement, nothing of it runs by itself.
  Sql("INSERT INTO T (x, s) VALUES (1, 'uno')");
  Correr("EXEC  sp_addlogin N'L', 'INSERT INTO T (x) VALUES (9); UPDATE T SET s = x --', 'L'\r\n"
         "GO\r\n");
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM T").AEntero(), 1);
  EXPECT_EQ(Valor("SELECT s FROM T").ATexto(), "uno");
}

// U's row is reset before each script, so any partial run would show. The last script spreads
// "DROP TABLE #TTEmp, U" over three lines.
TEST_F(Script, GuardiaLeeLasPalabrasNoLaEscritura) {
  // Each script drops U in its own way; a wrong code stops every one.
  const char* scripts[] = {
      "DROP  TABLE U\r\n",
      "DROP\tTABLE U\r\n",
      "DROP /* nada */ TABLE U\r\n",
      "DROP\r\nTABLE U\r\n",
      "DROP\xA0TABLE U\r\n",  // a no-break space in the single-byte code page
      "TRUNCATE  TABLE U\r\n",
      "SELECT 1; DROP TABLE U\r\n",
      "DROP TABLE U -- DROP TABLE #TTEmp\r\n",
      "DROP TABLE #TTEmp, U\r\n",
      "CREATE TABLE #TTEmp (x INT)\r\nGO\r\nDROP TABLE\r\n#TTEmp,\r\nU\r\n",
  };
  for (const char* script : scripts) {
    Sql("DELETE FROM U");
    Sql("INSERT INTO U VALUES (1)");
    dialogos_->Limpiar();
    dialogos_->ResponderEntrada("otra");
    Correr(script);
    EXPECT_EQ(DeClase(Clase::Entrada).size(), 1u) << script;
    EXPECT_TRUE(Existe("U")) << script;
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM U").AEntero(), 1) << script;
    EXPECT_FALSE(permitido_);
  }
}

// The exempt truncate, the commented #TTEmp drop and a drop inside a literal run without a prompt,
// and the truncate does empty its table.
TEST_F(Script, LasTablasDeTrabajoSiguenPermitidas) {
  Sql("CREATE TABLE MA_CUENTAS_SALDOS (x INT)");
  Sql("INSERT INTO MA_CUENTAS_SALDOS VALUES (1)");
  Correr("truncate  table ma_cuentas_saldos\r\nGO\r\nCREATE TABLE #TTEmp (x INT)\r\nGO\r\n"
         "DROP TABLE #TTEmp -- ya no hace falta\r\nGO\r\nSELECT 'DROP TABLE U'\r\n");
  EXPECT_TRUE(DeClase(Clase::Entrada).empty());
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM MA_CUENTAS_SALDOS").AEntero(), 0);
  EXPECT_TRUE(Existe("U"));
}

// Each script runs twice. A wrong code leaves U and keeps permitido_ false. The right code sets
// permitido_ and drops U, which is then recreated for the next script; permitido_ is reset so
// every script asks again.
TEST_F(Script, GuardiaLeeElSqlDinamico) {
  // Each script drops U through text it builds; a wrong code stops every
  // one, the right one lets it run.
  const char* scripts[] = {
      "EXEC('DROP TABLE U')\r\n",
      "EXECUTE(N'DROP TABLE U')\r\n",
      "EXEC('EXEC(''DROP TABLE U'')')\r\n",
      "EXEC('DR' + 'OP TABLE U')\r\n",
      "EXEC (\r\n'DROP TABLE U'\r\n)\r\n",
      "EXEC('DROP ' +\r\n'TABLE U')\r\n",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    dialogos_->Limpiar();
    dialogos_->ResponderEntrada("otra");
    permitido_ = false;
    Correr(script);
    EXPECT_EQ(DeClase(Clase::Entrada).size(), 1u);
    EXPECT_TRUE(Existe("U"));
    EXPECT_FALSE(permitido_);

    dialogos_->Limpiar();
    dialogos_->ResponderEntrada("DUPB@");
    Correr(script);
    EXPECT_EQ(DeClase(Clase::Entrada).size(), 1u);
    EXPECT_TRUE(permitido_);
    EXPECT_FALSE(Existe("U"));
    Sql("CREATE TABLE U (x INT)");
  }
}

// The table name comes from a variable, so the statement cannot be read in advance and the guard
// asks.
TEST_F(Script, GuardiaPideLaClaveParaLoQueNoPuedeLeer) {
  dialogos_->ResponderEntrada("otra");
  Correr("DECLARE @t NVARCHAR(10)\r\nSET @t = 'U'\r\nEXEC('DROP TABLE ' + @t)\r\n");
  EXPECT_EQ(DeClase(Clase::Entrada).size(), 1u);
  EXPECT_TRUE(Existe("U"));
}

// Harmless dynamic SQL, exempt operations inside EXEC and a drop inside a literal all run without
// asking. permitido_ stays false, and the truncate and the EXEC insert take effect.
TEST_F(Script, SqlDinamicoInofensivoNoPregunta) {
  Sql("CREATE TABLE MA_CUENTAS_SALDOS (x INT)");
  Sql("INSERT INTO MA_CUENTAS_SALDOS VALUES (1)");
  Correr("EXEC('SELECT 1')\r\nGO\r\n"
         "CREATE TABLE #TTEmp (x INT)\r\nGO\r\nEXEC('DROP TABLE #TTEmp')\r\nGO\r\n"
         "EXEC('TRUNCATE TABLE MA_CUENTAS_SALDOS')\r\nGO\r\n"
         "SELECT 'DROP TABLE U' -- ya no hace falta\r\nGO\r\n"
         "EXEC('INSERT INTO T (x) VALUES (7)')\r\nGO\r\n");
  EXPECT_TRUE(DeClase(Clase::Entrada).empty());
  EXPECT_FALSE(permitido_);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM MA_CUENTAS_SALDOS").AEntero(), 0);
  EXPECT_EQ(Valor("SELECT COUNT(*) FROM T WHERE x = 7").AEntero(), 1);
  EXPECT_TRUE(Existe("U"));
}

// The creation script is built as text for three names and run as CDB7.SQL. The objects script is
// read from the build's bin folder. Neither prompts, and the second creates TA_CONFIGURACION.
TEST_F(Script, LosScriptsDeLaBaseDeEstadisticasNoPreguntan) {
  // The creation script start-up writes and the objects script that ships
  // beside the program run without the code.
  gParametroAdicional = "Automatica";
  Correr(TextoScriptCreacionBase("DB_TXVMUFOZPOZZ", "DB_TXVMUFOZPOZZ", "DB_TXVMUFOZPOZZ").toLatin1(), false, {},
         "CDB7.SQL");
  EXPECT_TRUE(DeClase(Clase::Entrada).empty());
  QFile objetos(QStringLiteral(TAMBLOR_BIN_DIR "/completovre.sql"));
  ASSERT_TRUE(objetos.open(QIODevice::ReadOnly));
  Correr(objetos.readAll(), false, {}, "completovre.sql");
  EXPECT_TRUE(DeClase(Clase::Entrada).empty());
  EXPECT_FALSE(permitido_);
  EXPECT_TRUE(Existe("TA_CONFIGURACION"));
}

}  // namespace
