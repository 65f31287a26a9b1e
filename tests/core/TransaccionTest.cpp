/*
 * Exercises GActualizarDatoScript, which sends a list of statements as one transaction. Blank
 * entries are skipped, and the batch is either committed or rolled back completely. On failure it
 * fills the error outputs, writes a row to AUX_ERR (or a line to the log file when that table is
 * locked), and, unless told to stay quiet, shows a critical message box recorded by guion. Flags
 * can silence duplicate-key or foreign-key errors. The fixture connects to Hotel first, and Correr
 * returns the outputs prefilled with marker values, so each test can see which outputs the call
 * actually wrote.
 */
#include "EntornoCore.h"

#include "core/Globales.h"
#include "core/Sentencias.h"
#include "datos/ComponentesDatos.h"

#include <QDateTime>

using namespace tamblor;
using tamblor::pruebas::EntornoCore;

namespace {

class Transaccion : public EntornoCore {
 protected:
  void SetUp() override {
    EntornoCore::SetUp();
    ConectarHotel();
  }
  // These defaults are markers: when the list holds only blanks, the call clears hayError but
  // leaves nroError at -1 and sql at "<previo>".
  struct Salida {
    bool hayError = true;
    long nroError = -1;
    QString sql = QStringLiteral("<previo>");
    QString textoError;
  };
  // The flags are passed straight through: toleraDup silences error 2627, toleraFK silences 547,
  // and mostrar false suppresses the message box.
  Salida Correr(const QStringList& lineas, bool toleraDup = false, bool toleraFK = false, bool mostrar = true) {
    Salida s;
    GActualizarDatoScript(lineas, s.hayError, s.nroError, toleraDup, toleraFK, s.sql, s.textoError, mostrar);
    return s;
  }
  int64_t Contar(const QString& tabla) {
    return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).AEntero();
  }
};

const QString kInsertA = QStringLiteral("INSERT INTO TA_TIPODOCUMENTO (Codigo,Descripcion) VALUES ('1','CUIT')");
const QString kInsertB = QStringLiteral("INSERT INTO TA_TIPODOCUMENTO (Codigo,Descripcion) VALUES ('2','DNI')");

// Empty and whitespace-only entries send no statement, but sql still returns the whole batch text
// as sent, starting with "BEGIN TRANSACTION ".
TEST_F(Transaccion, ConfirmaYDaElLoteExacto) {
  const Salida s = Correr({QString(), kInsertA, QString(), QStringLiteral("   "), kInsertB, QString()});
  EXPECT_FALSE(s.hayError);
  // On success nroError is set to 0, not left at the -1 marker.
  EXPECT_EQ(s.nroError, 0);
  EXPECT_EQ(s.sql, QStringLiteral("BEGIN TRANSACTION \r\r\r") + kInsertA + QStringLiteral("\r") + kInsertB +
                       QStringLiteral("\r"));
  EXPECT_TRUE(s.textoError.isEmpty());
  EXPECT_EQ(Contar(QStringLiteral("TA_TIPODOCUMENTO")), 2);
  EXPECT_EQ(Contar(QStringLiteral("AUX_ERR")), 0);
  EXPECT_TRUE(guion->registros().empty());
}

// Nothing is sent, so there is no transaction and no sql text.
TEST_F(Transaccion, ListaVaciaNoEnviaNada) {
  const Salida s = Correr({QString(), QStringLiteral("  ")});
  EXPECT_FALSE(s.hayError);
  EXPECT_EQ(s.nroError, -1);
  EXPECT_EQ(s.sql, QStringLiteral("<previo>"));
  EXPECT_TRUE(s.textoError.isEmpty());
}

TEST_F(Transaccion, ErrorDeshaceTodoGrabaAuxErrYMuestraLaLista) {
  // The second insert of the same key fails, so the first is rolled back too and the table ends
  // empty.
  const Salida s = Correr({QString(), kInsertA, QString(), kInsertA, QString()});
  EXPECT_TRUE(s.hayError);
  EXPECT_EQ(s.nroError, 2627);
  // textoError is the number, " : ", the description and a trailing CRLF, and that same text goes
  // into the box and into AUX_ERR.
  EXPECT_TRUE(s.textoError.startsWith(QStringLiteral("2627 : "))) << s.textoError.toStdString();
  EXPECT_TRUE(s.textoError.endsWith(QStringLiteral("\r\n")));
  EXPECT_EQ(Contar(QStringLiteral("TA_TIPODOCUMENTO")), 0);

  ASSERT_EQ(guion->registros().size(), 1u);
  EXPECT_EQ(guion->registros()[0].titulo, QStringLiteral("Aviso al Operador!"));
  EXPECT_EQ(guion->registros()[0].botones, mb::Critical + mb::OKOnly);
  EXPECT_EQ(guion->registros()[0].texto, s.textoError);

  EXPECT_EQ(Contar(QStringLiteral("AUX_ERR")), 1);
  EXPECT_EQ(Valor(QStringLiteral("SELECT SQL FROM AUX_ERR")).ATexto(), s.sql);
  EXPECT_EQ(Valor(QStringLiteral("SELECT Error FROM AUX_ERR")).AEntero(), 2627);
  EXPECT_EQ(Valor(QStringLiteral("SELECT Proceso FROM AUX_ERR")).ATexto(), NombreEjecutable());
  EXPECT_EQ(Valor(QStringLiteral("SELECT Descripcion FROM AUX_ERR")).ATexto(), s.textoError);
  // The connection's error list is emptied after handling, so a later batch does not see this
  // failure.
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);

  // The connection is usable afterwards: no transaction was left open.
  const Salida otra = Correr({QString(), kInsertA, QString()});
  EXPECT_FALSE(otra.hayError);
  EXPECT_EQ(Contar(QStringLiteral("TA_TIPODOCUMENTO")), 1);
}

TEST_F(Transaccion, SinMensajeNoHayCaja) {
  // With mostrar false, no box is shown, but AUX_ERR still gets its row.
  const Salida s = Correr({kInsertA, kInsertA}, false, false, false);
  EXPECT_TRUE(s.hayError);
  EXPECT_TRUE(guion->registros().empty());
  EXPECT_EQ(Contar(QStringLiteral("AUX_ERR")), 1);
}

TEST_F(Transaccion, DuplicadoToleradoCallaYDaLaDescripcion) {
  // The first run commits key 1, so the second batch fails on it and also rolls back its DNI
  // insert.
  Correr({kInsertA});
  const Salida s = Correr({kInsertB, kInsertA}, true, false);
  EXPECT_TRUE(s.hayError);
  EXPECT_EQ(s.nroError, 2627);
  EXPECT_FALSE(s.textoError.isEmpty());
  // When tolerated, hayError is still true, but textoError holds only the description, with no
  // "2627 : " prefix. The AUX_ERR row is written with an empty Descripcion.
  EXPECT_FALSE(s.textoError.startsWith(QStringLiteral("2627 : ")));
  EXPECT_TRUE(guion->registros().empty());
  EXPECT_EQ(Contar(QStringLiteral("TA_TIPODOCUMENTO")), 1);
  EXPECT_EQ(Contar(QStringLiteral("AUX_ERR")), 1);
  EXPECT_TRUE(Valor(QStringLiteral("SELECT Descripcion FROM AUX_ERR")).ATexto().isEmpty());
}

TEST_F(Transaccion, ClaveForaneaToleradaCalla) {
  const Salida s =
      Correr({QStringLiteral("INSERT INTO HIJO_PRUEBA (ID, IdPadre) VALUES (1, 99)")}, false, true);
  EXPECT_TRUE(s.hayError);
  EXPECT_EQ(s.nroError, 547);
  EXPECT_TRUE(guion->registros().empty());
  EXPECT_EQ(Contar(QStringLiteral("HIJO_PRUEBA")), 0);
}

// Each flag covers its own number only.
TEST_F(Transaccion, ToleraDuplicadoNoCubreClaveForanea) {
  const Salida s =
      Correr({QStringLiteral("INSERT INTO HIJO_PRUEBA (ID, IdPadre) VALUES (1, 99)")}, true, false);
  EXPECT_EQ(s.nroError, 547);
  // 547 is not covered by toleraDup, so the box appears.
  EXPECT_EQ(guion->registros().size(), 1u);
}

// What an earlier statement left in the error list is not this batch's failure.
TEST_F(Transaccion, ErrorViejoEnLaListaNoEsFallo) {
  // Leaves entries in the connection's error list before the batch runs.
  gConexion().EjecutarSQL(QStringLiteral("SELECT * FROM NO_EXISTE"));
  ASSERT_GT(gConexion().ConexionADO().Errors().Count(), 0);
  const Salida s = Correr({kInsertA});
  EXPECT_FALSE(s.hayError);
  EXPECT_EQ(Contar(QStringLiteral("TA_TIPODOCUMENTO")), 1);
}

// A commit the server refuses is a failure, and leaves nothing behind.
TEST_F(Transaccion, CommitRechazadoEsFallo) {
  Ejecutar(QStringLiteral("CREATE TABLE PADRE_DIF (ID INT NOT NULL PRIMARY KEY)"));
  // A deferred reference is checked only at commit.
  Ejecutar(QStringLiteral("CREATE TABLE HIJO_DIF (ID INT NOT NULL PRIMARY KEY, IdPadre INT NULL "
                          "REFERENCES PADRE_DIF (ID) DEFERRABLE INITIALLY DEFERRED)"));
  // The insert itself passes, and the failure appears only at commit. It is still handled like any
  // other failure: rollback, box, AUX_ERR row and a cleared error list.
  const Salida s = Correr({QStringLiteral("INSERT INTO HIJO_DIF (ID, IdPadre) VALUES (1, 5)")});
  EXPECT_TRUE(s.hayError);
  // Only a nonzero number is checked here.
  EXPECT_NE(s.nroError, 0);
  EXPECT_FALSE(s.textoError.isEmpty());
  EXPECT_EQ(guion->registros().size(), 1u);
  EXPECT_EQ(Contar(QStringLiteral("AUX_ERR")), 1);
  EXPECT_EQ(Contar(QStringLiteral("HIJO_DIF")), 0);
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
  const Salida despues = Correr({kInsertA});
  EXPECT_FALSE(despues.hayError);
}

// Another workstation holds the write lock: the save waits one time-out,
// tells one error, and its record goes to the error log file, since AUX_ERR
// cannot be written while that lock is held.
TEST_F(Transaccion, BloqueoDeOtroPuestoUnaEsperaUnErrorYElRegistroAlLog) {
  constexpr qint64 kTiempo = 2000;  // ms
  // CommandTimeout takes seconds, so 2000 ms becomes 2.
  gConexion().ConexionADO().CommandTimeout(kTiempo / 1000);
  AccesoDatos otro;
  otro.BaseDatos(QStringLiteral("Hotel"));
  otro.Conectar();
  // The open transaction on the second connection holds the write lock until the ROLLBACK below.
  ASSERT_TRUE(otro.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION")));

  const qint64 inicio = QDateTime::currentMSecsSinceEpoch();
  const Salida s = Correr({QString(), kInsertA, QString(), kInsertB, QString()});
  const qint64 espera = QDateTime::currentMSecsSinceEpoch() - inicio;
  // The lock is released right after the call and before any ASSERT, so a failing check cannot
  // leave it held for the retry below.
  ASSERT_TRUE(otro.EjecutarSQL(QStringLiteral("ROLLBACK TRANSACTION")));

  // The batch, the rollback and the error record: about one time-out in all.
  EXPECT_GE(espera, kTiempo - 100);
  // With kTiempo 2000 the window is 1900 to 3900 ms: one wait, not two.
  EXPECT_LT(espera, 2 * kTiempo - 100);
  EXPECT_TRUE(s.hayError);
  EXPECT_EQ(s.nroError, 1222);
  EXPECT_TRUE(s.textoError.startsWith(QStringLiteral("1222 : "))) << s.textoError.toStdString();
  // A single CRLF means the lock error is reported once.
  EXPECT_EQ(s.textoError.count(QStringLiteral("\r\n")), 1) << s.textoError.toStdString();
  ASSERT_EQ(guion->Mensajes().size(), 1u);
  EXPECT_EQ(guion->Mensajes()[0], s.textoError);

  EXPECT_EQ(Contar(QStringLiteral("TA_TIPODOCUMENTO")), 0);
  // AUX_ERR is still empty, so the record has to be in the log file: a GrabarError line with the
  // process name, error 1222 and the batch on one line.
  EXPECT_EQ(Contar(QStringLiteral("AUX_ERR")), 0);
  const QString log = TextoLog();
  EXPECT_TRUE(log.contains(QStringLiteral(" Rutina: GrabarError Mensaje No se pudo grabar en AUX_ERR. Proceso: ") +
                           NombreEjecutable() + QStringLiteral(" - Error 1222: ")))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral(" - SQL: BEGIN TRANSACTION    ") + kInsertA + u' ' + kInsertB + QStringLiteral("\r\n")))
      << log.toStdString();
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
  // With the lock gone the same save goes through.
  EXPECT_FALSE(Correr({QString(), kInsertA, QString(), kInsertB, QString()}).hayError);
  EXPECT_EQ(Contar(QStringLiteral("TA_TIPODOCUMENTO")), 2);
}

// Runs the builder and the transaction together: Codigo starts a new pair list, and Descripcion is
// appended to it.
TEST_F(Transaccion, ConstruidoConElArmador) {
  QString v = QStringLiteral("O'Neil");
  gSentencias = QStringList{QString()};
  QString codigo = QStringLiteral("9");
  AgregarCampoValor(QStringLiteral("Codigo"), codigo, QStringLiteral("'"), true);
  AgregarCampoValor(QStringLiteral("Descripcion"), v, QStringLiteral("'"), false);
  QString condicion;
  ArmarSentencia(gCamposValores, gSentencias, QStringLiteral("TA_TIPODOCUMENTO"), false, condicion, false);
  // The quote in O'Neil is doubled in the SQL text, the server stores a single quote, and the
  // caller's variable keeps its original value.
  EXPECT_EQ(gSentencias.at(1), QStringLiteral("INSERT INTO TA_TIPODOCUMENTO (Codigo,Descripcion) VALUES ('9','O''Neil')"));
  const Salida s = Correr(gSentencias);
  EXPECT_FALSE(s.hayError);
  EXPECT_EQ(Valor(QStringLiteral("SELECT Descripcion FROM TA_TIPODOCUMENTO WHERE Codigo = '9'")).ATexto(),
            QStringLiteral("O'Neil"));
  EXPECT_EQ(v, QStringLiteral("O'Neil"));
}

}  // namespace
