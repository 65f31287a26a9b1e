/*
 * Tests the error-reporting path. ManejoError shows a dialog through the fixture's scripted guion,
 * returns the answer queued there and appends one line per report to VRERR.LOG in the temporary
 * folder. GrabarError writes a row to the AUX_ERR table of the connected database, or a log line
 * when it cannot. The EntornoCore fixture records each dialog's text, title and buttons, and
 * TextoLog and BytesLog read the log file back decoded and raw. The checks cover the exact dialog
 * text and title, the single-byte log encoding, the word logged for each answer, the TEMP
 * fallback, password masking and the fallback from AUX_ERR to the log.
 */
#include "EntornoCore.h"

#include "core/Globales.h"
#include "core/ManejoError.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/InfoEquipo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace tamblor;
using tamblor::pruebas::EntornoCore;

namespace {

using ManejoErrorPrueba = EntornoCore;

// The dialog text drops the description's trailing space. The title joins source and routine with
// nothing between them ("Origen" then "Cfg") before the fixed tail. The answer queued with
// Responder is what the call returns.
TEST_F(ManejoErrorPrueba, DialogoYLineaDelLog) {
  guion->Responder(mb::Ignore);
  const int r = ManejoError(Error(3704, QStringLiteral(" La operación falló "), QStringLiteral("Origen")),
                            kBotonesError, QStringLiteral("Cfg"));
  EXPECT_EQ(r, mb::Ignore);
  ASSERT_EQ(guion->registros().size(), 1u);
  const auto& caja = guion->registros()[0];
  EXPECT_EQ(caja.texto, QStringLiteral("Ha ocurrido el Siguiente Error (3704) La operación falló"));
  EXPECT_EQ(caja.titulo, QStringLiteral("OrigenCfg -  Aviso al operador!!! - 2 "));
  EXPECT_EQ(caja.botones, 18);

  // BytesLog gives the file as stored, so this checks the single-byte encoding; TextoLog below is
  // the same file decoded.
  const QByteArray bytes = BytesLog();
  // Windows-1252: "ó" is one byte, 0xF3.
  EXPECT_TRUE(bytes.contains("Respondi\xF3 : Ignorar\r\n"));
  // The layout is: month-first date and time, "Rutina:" and the routine, "Mensaje" and the dialog
  // text, then the answer word and CRLF. With ^ and $ on the whole text, this must be the file's
  // only line.
  static const QRegularExpression linea(QStringLiteral(
      R"(^\d\d-\d\d-\d{4} \d\d:\d\d:\d\d Rutina: Cfg - Mensaje Ha ocurrido el Siguiente Error \(3704\) )"
      R"(La operación falló Respondió : Ignorar\r\n$)"));
  EXPECT_TRUE(linea.match(TextoLog()).hasMatch()) << TextoLog().toStdString();
  // The date is month first, whatever the locale.
  EXPECT_TRUE(TextoLog().startsWith(QDate::currentDate().toString(QStringLiteral("MM-dd-yyyy"))));
}

// One answer code and the word the log line must end with for it.
struct CasoRespuesta {
  int respuesta;
  const char* palabra;
};

class Respuestas : public EntornoCore, public ::testing::WithParamInterface<CasoRespuesta> {};

// Error(1, "x") has no source or routine, so only the answer word differs between the cases.
TEST_P(Respuestas, PalabraDeLaRespuesta) {
  guion->Responder(GetParam().respuesta);
  EXPECT_EQ(ManejoError(Error(1, QStringLiteral("x"))), GetParam().respuesta);
  EXPECT_TRUE(TextoLog().endsWith(QStringLiteral("Respondió : ") + QString::fromUtf8(GetParam().palabra) +
                                  QStringLiteral("\r\n")))
      << TextoLog().toStdString();
}

// Codes 2 to 7 each have their word; code 1 has an empty word, so the line ends in "Respondió : "
// and CRLF.
INSTANTIATE_TEST_SUITE_P(Casos, Respuestas,
                         ::testing::Values(CasoRespuesta{4, "Reintentar"}, CasoRespuesta{5, "Ignorar"},
                                           CasoRespuesta{3, "Abortar"}, CasoRespuesta{2, "Cancelar"},
                                           CasoRespuesta{6, "Sí"}, CasoRespuesta{7, "No"}, CasoRespuesta{1, ""}));

// Without a routine, the title is the source, one space and the tail, without the " - " a routine
// adds. The log keeps an empty "Rutina:" field, hence the two spaces.
TEST_F(ManejoErrorPrueba, SinRutina) {
  guion->Responder(mb::Abort);
  ManejoError(Error(9, QStringLiteral("d"), QStringLiteral("Src")));
  EXPECT_EQ(guion->registros().at(0).titulo, QStringLiteral("Src Aviso al operador!!! - 2 "));
  EXPECT_TRUE(TextoLog().contains(QStringLiteral(" Rutina:  Mensaje Ha ocurrido")));
}

// The title begins with the source: the component that raised it, else the program.
TEST_F(ManejoErrorPrueba, ElTituloEmpiezaConElOrigen) {
  // The application name is set so the title of an error without a component is predictable. It is
  // restored before the assertions, so a failing ASSERT cannot leave it changed for later tests.
  const QString antes = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(QStringLiteral("Tamblor"));
  ManejoError(Error(9, QStringLiteral("d")), kBotonesError, QStringLiteral("Cfg"));
  // An error taken from the ADO error list carries AccesoDatos as its source, so its title starts
  // with that component instead of the program name.
  ErroresADO errores;
  ErrorADO e;
  e.NativeError = 208;
  e.Description = QStringLiteral("El nombre de objeto 'X' no es válido.");
  errores.Agregar(e);
  ManejoError(errores.PrimeroComoError());
  QCoreApplication::setApplicationName(antes);
  ASSERT_EQ(guion->registros().size(), 2u);
  EXPECT_EQ(guion->registros().at(0).titulo, QStringLiteral("TamblorCfg -  Aviso al operador!!! - 2 "));
  EXPECT_EQ(guion->registros().at(1).titulo, QStringLiteral("AccesoDatos Aviso al operador!!! - 2 "));
}

// The two queued answers are used in order, one per call. Each call appends rather than rewrites,
// so the file ends up with two CRLFs.
TEST_F(ManejoErrorPrueba, VariasLineasSeAgregan) {
  guion->Responder(mb::Retry);
  guion->Responder(mb::Abort);
  ManejoError(Error(1, QStringLiteral("a")));
  ManejoError(Error(2, QStringLiteral("b")));
  EXPECT_EQ(TextoLog().count(QStringLiteral("\r\n")), 2);
}

// Error number 0 shows no box and returns 0, yet the log file is still created, empty.
TEST_F(ManejoErrorPrueba, ErrorCeroNoMuestraNadaPeroCreaElArchivo) {
  EXPECT_EQ(ManejoError(Error(0, QStringLiteral("nada"))), 0);
  EXPECT_TRUE(guion->registros().empty());
  EXPECT_TRUE(QFile::exists(QDir(temp.path()).filePath(QStringLiteral("VRERR.LOG"))));
  EXPECT_TRUE(BytesLog().isEmpty());
}

// A TEMP of only blanks counts as unset, so the folder comes from the machine information instead.
TEST_F(ManejoErrorPrueba, SinTempVaALaCarpetaTemporalDelEquipo) {
  qputenv("TEMP", "   ");
  EXPECT_EQ(CarpetaTemporalErrores(), gEquipo().CarpetaTemporal());
}

// TEMP names a regular file, so the log cannot be created under it. The dialog must still appear
// and its answer must still be returned.
TEST_F(ManejoErrorPrueba, LogQueNoSePuedeEscribirNoImpideElDialogo) {
  const QString archivo = QDir(temp.path()).filePath(QStringLiteral("archivo"));
  QFile f(archivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  qputenv("TEMP", archivo.toUtf8());
  guion->Responder(mb::Ignore);
  EXPECT_EQ(ManejoError(Error(5, QStringLiteral("x"))), mb::Ignore);
  EXPECT_EQ(guion->registros().size(), 1u);
}

// The returned display patterns use lowercase "mm" for the month. kPatronFechaHora is the Qt
// pattern that actually formats, giving day, month, two-digit year, hours and minutes: 1 June 2024
// 15:07 gives "01/06/24 15:07".
TEST(FormatosDeRegistro, Patrones) {
  EXPECT_EQ(FormatoFechaHora(), QStringLiteral("dd/mm/yy hh:mm"));
  EXPECT_EQ(FormatoFecha(), QStringLiteral("dd/mm/yy"));
  EXPECT_EQ(FormatoHora(), QStringLiteral("hh:mm"));
  const QDateTime t(QDate(2024, 6, 1), QTime(15, 7));
  EXPECT_EQ(t.toString(kPatronFechaHora), QStringLiteral("01/06/24 15:07"));
}

// An empty proceso is filled with the executable name and written back to the caller. The
// 300-character description is stored cut to 250 characters, PC and Usuario come from the machine
// and the fixture's login, and exactly one row is written.
TEST_F(ManejoErrorPrueba, GrabarErrorEscribeLaFila) {
  ConectarHotel();
  QString proceso;
  GrabarError(QStringLiteral("INSERT INTO X VALUES (1)"), proceso, 208, QString(300, u'd'));
  EXPECT_EQ(proceso, NombreEjecutable());
  Recordset rs;
  ASSERT_TRUE(gConexion().AbrirRecordset(QStringLiteral("SELECT * FROM AUX_ERR"), rs));
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs[QStringLiteral("Proceso")].ATexto(), NombreEjecutable());
  EXPECT_EQ(rs[QStringLiteral("Error")].AEntero(), 208);
  EXPECT_EQ(rs[QStringLiteral("Descripcion")].ATexto(), QString(250, u'd'));
  EXPECT_EQ(rs[QStringLiteral("SQL")].ATexto(), QStringLiteral("INSERT INTO X VALUES (1)"));
  EXPECT_EQ(rs[QStringLiteral("PC")].ATexto(), gEquipo().NombreEquipo());
  EXPECT_EQ(rs[QStringLiteral("Usuario")].ATexto(), QStringLiteral("demo"));
  static const QRegularExpression fecha(QStringLiteral(R"(^\d\d/\d\d/\d\d \d\d:\d\d$)"));
  EXPECT_TRUE(fecha.match(rs[QStringLiteral("Fecha")].ATexto()).hasMatch()) << rs[QStringLiteral("Fecha")].ATexto().toStdString();
  rs.MoveNext();
  EXPECT_TRUE(rs.Eof());
}

// A non-empty proceso is kept as given, both in the caller's variable and in the row.
TEST_F(ManejoErrorPrueba, GrabarErrorConservaElProcesoDado) {
  ConectarHotel();
  QString proceso = QStringLiteral("OTRO");
  GrabarError(QStringLiteral("x"), proceso, 1, QStringLiteral("d"));
  EXPECT_EQ(proceso, QStringLiteral("OTRO"));
  EXPECT_EQ(Valor(QStringLiteral("SELECT Proceso FROM AUX_ERR")).ATexto(), QStringLiteral("OTRO"));
}

// In a database without AUX_ERR the failed insert shows no dialog and leaves the connection's
// error list empty.
TEST_F(ManejoErrorPrueba, GrabarErrorSinTablaNoDiceNada) {
  CrearBaseHotel(QStringLiteral("Vacia"));
  gConexion().BaseDatos(QStringLiteral("Vacia"));
  gConexion().Conectar();
  ASSERT_TRUE(gConexion().Conectado());
  QString proceso;
  GrabarError(QStringLiteral("x"), proceso, 1, QStringLiteral("d"));
  EXPECT_TRUE(guion->registros().empty());
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
}

// A row AUX_ERR cannot take is not lost: it goes to the error log file, on
// one line, its password masked, and still without a box.
TEST_F(ManejoErrorPrueba, GrabarErrorQueNoSeGrabaVaAlLog) {
  // The table is dropped after connecting, so the insert fails on a live connection.
  ConectarHotel();
  Ejecutar(QStringLiteral("DROP TABLE AUX_ERR"));
  QString proceso;
  // Each inner CR of the SQL becomes a space (one space plus three CRs gives four spaces) and
  // trailing CR and CRLF are dropped, so the entry stays on one line. The quoted new password
  // becomes four asterisks inside its quotes.
  GrabarError(QStringLiteral("BEGIN TRANSACTION \r\r\rEXEC sp_password @old = NULL, @new = 'nu;eva'\r"), proceso, 208,
              QStringLiteral("208 : El nombre de objeto no es válido.\r\n"));
  EXPECT_TRUE(guion->registros().empty());
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
  const QStringList lineas = TextoLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lineas.size(), 1) << TextoLog().toStdString();
  EXPECT_TRUE(lineas[0].endsWith(QStringLiteral(" Rutina: GrabarError Mensaje No se pudo grabar en AUX_ERR. Proceso: ") +
                                 NombreEjecutable() +
                                 QStringLiteral(" - Error 208: 208 : El nombre de objeto no es válido. - SQL: BEGIN "
                                                "TRANSACTION    EXEC sp_password @old = NULL, @new = '****'")))
      << lineas[0].toStdString();
}

}  // namespace

namespace {

// A description that quotes a password (a driver's message, a login
// statement) shows and stores it masked: the dialog, the log and AUX_ERR.
TEST_F(ManejoErrorPrueba, LaClaveNoSeMuestraNiSeGuarda) {
  // A PWD= value in a driver-style message is masked whole, quotes and inner semicolon included,
  // to four bare asterisks; the following ";UID=sa" is kept.
  guion->Responder(mb::Abort);
  ManejoError(Error(18456, QStringLiteral("Falló el inicio de sesión: PWD='se;creta';UID=sa"), QString()),
              kBotonesError, QString());
  ASSERT_EQ(guion->registros().size(), 1u);
  EXPECT_FALSE(guion->registros()[0].texto.contains(QLatin1String("creta")));
  EXPECT_TRUE(guion->registros()[0].texto.contains(QLatin1String("PWD=****;UID=sa")));
  EXPECT_FALSE(TextoLog().contains(QLatin1String("creta")));

  // GrabarError masks both stored columns. Only the password argument is replaced: in the
  // sp_addlogin text the login name and the last argument stay, and the quotes around the mask
  // remain.
  ConectarHotel();
  QString proceso;
  GrabarError(QStringLiteral("EXEC sp_password @old = NULL, @new = 'nu;eva'"), proceso, 1,
              QStringLiteral("EXEC  sp_addlogin N'u', 'otra;clave', 'D'"));
  EXPECT_EQ(Valor(QStringLiteral("SELECT SQL FROM AUX_ERR")).ATexto(),
            QStringLiteral("EXEC sp_password @old = NULL, @new = '****'"));
  EXPECT_EQ(Valor(QStringLiteral("SELECT Descripcion FROM AUX_ERR")).ATexto(),
            QStringLiteral("EXEC  sp_addlogin N'u', '****', 'D'"));
}

}  // namespace

namespace {

// A statement refused for a NUL in it has a number of its own: the error
// dialog shows it and the error table records it by that number.
TEST_F(ManejoErrorPrueba, UnCaracterNuloSeDiceConSuNumero) {
  // A NUL inside the statement makes EjecutarSQL fail with exactly one error on the connection.
  ConectarHotel();
  const QString sql = QStringLiteral("UPDATE H_HUESPED SET Nombre = 'a") + QChar(u'\0') + QStringLiteral("b'");
  EXPECT_FALSE(gConexion().EjecutarSQL(sql));
  ErroresADO& errores = gConexion().ConexionADO().Errors();
  ASSERT_EQ(errores.Count(), 1);
  // The error is copied out and the list cleared before reporting, so the later steps start from
  // an empty error list.
  const Error e = errores.PrimeroComoError();
  errores.Clear();
  guion->Responder(mb::Ignore);
  EXPECT_EQ(ManejoError(e, kBotonesError, QStringLiteral("Grabar")), mb::Ignore);
  ASSERT_EQ(guion->registros().size(), 1u);
  EXPECT_TRUE(guion->registros()[0].texto.startsWith(
      QStringLiteral("Ha ocurrido el Siguiente Error (50001) La sentencia contiene un carácter nulo (código 0)")))
      << guion->registros()[0].texto.toStdString();
  EXPECT_TRUE(TextoLog().contains(QStringLiteral("Error (50001)")));
  QString proceso;
  // The number travels unchanged from the Error into the Error column.
  GrabarError(QStringLiteral("UPDATE H_HUESPED SET Nombre = 'a'"), proceso, e.Numero(), e.Descripcion());
  EXPECT_EQ(Valor(QStringLiteral("SELECT Error FROM AUX_ERR")).AEntero(), 50001);
}

}  // namespace
