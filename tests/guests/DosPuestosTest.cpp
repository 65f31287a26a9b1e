// Two workstations on one guest: two real editors, each on its own
// connection to one database file, saving with F5 as the receptionists do.
#include "EntornoHuespedes.h"

#include "comun/ServidorPrueba.h"
#include "core/Ajustes.h"
#include "datos/AccesoDatos.h"
#include "datos/AyudaFormularios.h"
#include "datos/ComponentesDatos.h"
#include "grid/VrDbGrid.h"
#include "guests/FrmEditHuesped.h"
#include "guests/FrmEditHuespedcfg.h"
#include "guests/ReglasHuesped.h"
#include "platform/Programa.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <mutex>

#include "comun/ImprimirQt.h"

#include <sqlite3.h>

namespace tamblor::pruebas {
namespace {

using namespace huespedes;

const QString kAvisoRunner = QStringLiteral("Aviso al Operador!");

// The scripted answerer, with a look at the database when a box comes up.
class DialogosObservados : public DialogosGuionados {
 public:
  std::function<void(const QString&)> alMostrar;
  int Mensaje(const QString& texto, int botones, const QString& titulo) override {
    if (alMostrar) alMostrar(texto);
    return DialogosGuionados::Mensaje(texto, botones, titulo);
  }
};

class DosPuestos : public EntornoHuespedes {
 protected:
  // Station A works on the program's own connection, station B on another
  // one to the same file; each acts with its connection as the program's.
  struct Puesto {
    std::unique_ptr<AccesoDatos> conexion;  // null while it is the program's
    std::unique_ptr<FrmEditHuespedcfg> frm;
  };

  DosPuestos() {
    auto d = std::make_unique<DialogosObservados>();
    obs_ = d.get();
    dlg_ = d.get();
    InstalarDialogos(std::move(d));
    b_.conexion = std::make_unique<AccesoDatos>();
    b_.conexion->BaseDatos(QStringLiteral("Hotel"));
    b_.conexion->Conectar();
    EXPECT_TRUE(b_.conexion->Conectado());
  }
  ~DosPuestos() override {
    a_.frm.reset();
    b_.frm.reset();
    if (b_.conexion) b_.conexion->Conectado(false);
  }

  // Runs `f` at station p: its connection is the program's meanwhile.
  void En(Puesto& p, const std::function<void()>& f) {
    if (&p == &a_) {
      f();
      return;
    }
    p.conexion = CambiarConexion(std::move(p.conexion));
    f();
    p.conexion = CambiarConexion(std::move(p.conexion));
  }

  // Opens the guest as the guest list does, and shows the editor.
  void Abrir(Puesto& p, const QString& documento) {
    En(p, [&] {
      p.frm = std::make_unique<FrmEditHuespedcfg>();
      p.frm->ConsultarPadron = [](FrmEditHuespedcfg&) {};  // no registry here
      p.frm->pIdArticulo = documento;
      QLineEdit* clave = p.frm->Campo(QStringLiteral("NroDocumento"));
      clave->setText(documento);
      p.frm->CampoValida(clave);
      p.frm->show();
    });
  }
  // A document number typed into an empty editor, not on file yet.
  void Escribir(Puesto& p, const QString& documento) {
    En(p, [&] {
      p.frm = std::make_unique<FrmEditHuespedcfg>();
      p.frm->ConsultarPadron = [](FrmEditHuespedcfg&) {};
      p.frm->show();
      QLineEdit* clave = p.frm->Campo(QStringLiteral("NroDocumento"));
      clave->setFocus();
      QTest::keyClicks(clave, documento);
      QTest::keyClick(clave, Qt::Key_Return);
    });
  }
  // Types over a field, as the user does: all of it selected, then the keys.
  void Teclear(Puesto& p, const char* dataField, const QString& texto) {
    QLineEdit* c = p.frm->Campo(QLatin1String(dataField));
    QApplication::setActiveWindow(p.frm.get());
    c->setFocus();
    c->selectAll();
    QTest::keyClicks(c, texto);
  }
  // F5 (or another key) in the field that has the focus.
  void Tecla(Puesto& p, Qt::Key k) {
    En(p, [&] {
      QApplication::setActiveWindow(p.frm.get());
      QWidget* w = p.frm->focusWidget() ? p.frm->focusWidget() : p.frm.get();
      QTest::keyClick(w, k);
    });
  }
  QString Texto(Puesto& p, const char* dataField) { return p.frm->Campo(QLatin1String(dataField))->text(); }
  int64_t Errores() { return base_.Contar(QStringLiteral("AUX_ERR")); }
  // The statements the program sent while `f` ran, in order.
  QStringList Enviadas(const std::function<void()>& f) {
    QTemporaryDir dir;
    const QString archivo = dir.filePath(QStringLiteral("traza.txt"));
    const QByteArray antes = qgetenv("TAMBLOR_TRAZA_SQL");
    qputenv("TAMBLOR_TRAZA_SQL", archivo.toUtf8());
    f();
    qputenv("TAMBLOR_TRAZA_SQL", antes);
    QFile t(archivo);
    EXPECT_TRUE(t.open(QIODevice::ReadOnly));
    static const QRegularExpression linea(QStringLiteral(R"(^\S+ \S+ escrito: (.*)$)"));
    QStringList enviadas;
    for (const QString& l : QString::fromUtf8(t.readAll()).split(u'\n')) {
      const auto m = linea.match(l);
      if (m.hasMatch()) enviadas << m.captured(1);
    }
    return enviadas;
  }
  // The boxes of the transaction runner's own failure report.
  int AvisosDelRunner() {
    int n = 0;
    for (const auto& r : dlg_->registros()) n += r.titulo == kAvisoRunner;
    return n;
  }

  Puesto a_, b_;
  DialogosObservados* obs_ = nullptr;
};

TEST_F(DosPuestos, SiNadieCambioLaFilaSeGrabaSinPreguntar) {
  const QString doc = SinReservaActiva();
  Abrir(a_, doc);
  Abrir(b_, doc);
  Teclear(a_, "Telefonos", QStringLiteral("(0341) 111-1111"));
  Tecla(a_, Qt::Key_F5);
  EXPECT_TRUE(dlg_->registros().empty());
  EXPECT_TRUE(a_.frm->pAceptar);
  EXPECT_EQ(Columna(doc, "Telefonos").ATexto(), "(0341) 111-1111");
  // A's editor saved and cleared; opened again, the guest saves again as it is.
  Abrir(a_, doc);
  Teclear(a_, "email", QStringLiteral("a@hotel.com"));
  Tecla(a_, Qt::Key_F5);
  EXPECT_TRUE(dlg_->registros().empty());
  EXPECT_EQ(Columna(doc, "email").ATexto(), "a@hotel.com");
  EXPECT_EQ(Columna(doc, "Telefonos").ATexto(), "(0341) 111-1111");
  EXPECT_EQ(Errores(), 0);
}

// The row is read under a lock taken in the save's own transaction, the
// runner's batch goes inside it unchanged, and one COMMIT ends it all.
TEST_F(DosPuestos, ElGrabadoLeeLaFilaYEscribeEnUnaTransaccion) {
  const QString doc = SinReservaActiva();
  Abrir(b_, doc);
  Teclear(b_, "email", QStringLiteral("b@hotel.com"));
  std::vector<std::pair<QString, QString>> campos;
  for (QLineEdit* t : b_.frm->Txtfields()) campos.emplace_back(AyudaFormularios::CampoDatos(t), t->text());
  QString update;
  En(b_, [&] { update = SentenciasGrabarHuesped(campos, true).value(0); });
  ASSERT_TRUE(update.startsWith("UPDATE H_HUESPED SET Nombre = "));
  const QStringList enviadas = Enviadas([&] { Tecla(b_, Qt::Key_F5); });
  EXPECT_TRUE(dlg_->registros().empty());
  const auto inicio = enviadas.indexOf(QStringLiteral("BEGIN TRANSACTION"));
  ASSERT_GE(inicio, 0) << enviadas.join("\n").toStdString();
  const QStringList esperadas = {
      "BEGIN TRANSACTION",
      "SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = " + LiteralSQL(doc),
      "BEGIN TRANSACTION \r\r\r" + update + "\r",
      "COMMIT TRANSACTION",
      "COMMIT TRANSACTION",
  };
  EXPECT_EQ(enviadas.mid(inicio, esperadas.size()), esperadas);
  EXPECT_EQ(Columna(doc, "email").ATexto(), "b@hotel.com");
  En(b_, [&] { EXPECT_EQ(base_.Valor("SELECT @@TRANCOUNT").AEntero(), 0); });
}

// A saved the telephone; B, still showing the old one, saves an email.
TEST_F(DosPuestos, LoGrabadoEnOtroPuestoSePreguntaAntesDePisarlo) {
  struct Caso {
    const char* nombre;
    int respuesta;
  };
  const QString doc = SinReservaActiva();
  for (const Caso& c : {Caso{"Si", mb::Yes}, Caso{"No", mb::No}, Caso{"Cancelar", mb::Cancel}}) {
    SCOPED_TRACE(c.nombre);
    base_.Ejecutar(QStringLiteral("UPDATE H_HUESPED SET Telefonos = '4000-0000', email = NULL WHERE NroDocumento = ") +
                   LiteralSQL(doc));
    const QString viejo = QStringLiteral("4000-0000");
    Abrir(a_, doc);
    Abrir(b_, doc);
    Teclear(a_, "Telefonos", QStringLiteral("(0341) 111-1111"));
    Tecla(a_, Qt::Key_F5);
    ASSERT_EQ(Columna(doc, "Telefonos").ATexto(), "(0341) 111-1111");

    Teclear(b_, "email", QStringLiteral("b@hotel.com"));
    dlg_->Limpiar();
    // No lock is held while the question waits for the user.
    int64_t transacciones = -1;
    obs_->alMostrar = [&](const QString&) { transacciones = base_.Valor("SELECT @@TRANCOUNT").AEntero(); };
    dlg_->Responder(c.respuesta);
    Tecla(b_, Qt::Key_F5);
    obs_->alMostrar = nullptr;
    ASSERT_FALSE(dlg_->registros().empty());
    const auto& pregunta = dlg_->registros()[0];
    EXPECT_EQ(pregunta.texto, PreguntaModificadoEnOtroPuesto(doc));
    EXPECT_EQ(pregunta.titulo, "Aviso al Operador");
    EXPECT_EQ(pregunta.botones, mb::YesNoCancel | mb::Exclamation | mb::DefaultButton3);
    EXPECT_EQ(transacciones, 0);
    EXPECT_EQ(AvisosDelRunner(), 0);
    EXPECT_EQ(Errores(), 0);

    if (c.respuesta == mb::Yes) {
      // B's values as typed, the stale telephone included; B clears for the next guest.
      EXPECT_EQ(dlg_->registros().size(), 1u);
      EXPECT_EQ(Columna(doc, "Telefonos").ATexto(), viejo);
      EXPECT_EQ(Columna(doc, "email").ATexto(), "b@hotel.com");
      EXPECT_TRUE(b_.frm->pAceptar);
      EXPECT_TRUE(Texto(b_, "Nombre").isEmpty());
    } else if (c.respuesta == mb::No) {
      // The stored values are loaded; nothing was written.
      EXPECT_EQ(Columna(doc, "Telefonos").ATexto(), "(0341) 111-1111");
      EXPECT_EQ(Columna(doc, "email").ATexto(), "");  // as A saved it
      EXPECT_FALSE(b_.frm->pAceptar);
      EXPECT_EQ(Texto(b_, "Telefonos"), "(0341) 111-1111");
      EXPECT_EQ(Texto(b_, "email"), "");
      EXPECT_EQ(Texto(b_, "NroDocumento"), doc);
      EXPECT_FALSE(b_.frm->HayCambios());
      // Now in step with the file: the next save asks nothing.
      Teclear(b_, "email", QStringLiteral("b2@hotel.com"));
      dlg_->Limpiar();
      Tecla(b_, Qt::Key_F5);
      EXPECT_TRUE(dlg_->registros().empty());
      EXPECT_EQ(Columna(doc, "email").ATexto(), "b2@hotel.com");
      EXPECT_EQ(Columna(doc, "Telefonos").ATexto(), "(0341) 111-1111");
    } else {
      // Back to the editor with what B typed; nothing was written.
      EXPECT_EQ(dlg_->registros().size(), 1u);
      EXPECT_EQ(Columna(doc, "Telefonos").ATexto(), "(0341) 111-1111");
      EXPECT_EQ(Columna(doc, "email").ATexto(), "");
      EXPECT_FALSE(b_.frm->pAceptar);
      EXPECT_EQ(Texto(b_, "email"), "b@hotel.com");
      EXPECT_EQ(Texto(b_, "Telefonos"), viejo);
      EXPECT_TRUE(b_.frm->HayCambios());
      // Still not in step: asked again, and Sí writes.
      dlg_->Limpiar();
      dlg_->Responder(mb::Yes);
      Tecla(b_, Qt::Key_F5);
      ASSERT_EQ(dlg_->registros().size(), 1u);
      EXPECT_EQ(dlg_->registros()[0].texto, PreguntaModificadoEnOtroPuesto(doc));
      EXPECT_EQ(Columna(doc, "email").ATexto(), "b@hotel.com");
      EXPECT_EQ(Columna(doc, "Telefonos").ATexto(), viejo);
    }
    EXPECT_EQ(Errores(), 0);
  }
}

// The columns compare without case or accents in SQL: a fix that only a
// byte-for-byte look sees is a change all the same, and Null is not ''.
TEST_F(DosPuestos, CadaCambioDeOtroPuestoCuentaAunqueLaBaseLoIgnore) {
  struct Caso {
    const char* nombre;
    const char* antes;    // SET list on file when both open it
    const char* despues;  // what the other workstation writes
  };
  const Caso casos[] = {
      {"acento", "Localidad = 'Cordoba'", "Localidad = 'Córdoba'"},
      {"mayusculas", "Nombre = 'ana perez'", "Nombre = 'Ana Perez'"},
      {"nulo y vacio", "email = NULL", "email = ''"},
      {"vacio y nulo", "CPostal = ''", "CPostal = NULL"},
      {"blancos al final", "Domicilio = 'Mitre 10'", "Domicilio = 'Mitre 10 '"},
  };
  const QString doc = SinReservaActiva();
  const QString donde = QStringLiteral(" WHERE NroDocumento = ") + LiteralSQL(doc);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    base_.Ejecutar(QStringLiteral("UPDATE H_HUESPED SET ") + QString::fromUtf8(c.antes) + donde);
    Abrir(a_, doc);
    // Another program of the suite writes the row at station B.
    En(b_, [&] { base_.Ejecutar(QStringLiteral("UPDATE H_HUESPED SET ") + QString::fromUtf8(c.despues) + donde); });
    Teclear(a_, "Telefonos", QStringLiteral("5555"));
    dlg_->Limpiar();
    dlg_->Responder(mb::Cancel);
    Tecla(a_, Qt::Key_F5);
    ASSERT_EQ(dlg_->registros().size(), 1u);
    EXPECT_EQ(dlg_->registros()[0].texto, PreguntaModificadoEnOtroPuesto(doc));
    EXPECT_NE(Columna(doc, "Telefonos").ATexto(), "5555");
  }
  EXPECT_EQ(Errores(), 0);
}

// A deleted the guest (F6); B, which had it open, saves a changed telephone.
TEST_F(DosPuestos, UnHuespedEliminadoEnOtroPuestoSoloVuelveSiSeAcepta) {
  const QString doc = SinReservaActiva();
  const QString telefono = Columna(doc, "Telefonos").ATexto();
  for (const int respuesta : {mb::No, mb::Yes}) {
    SCOPED_TRACE(respuesta == mb::Yes ? "Si" : "No");
    ASSERT_TRUE(Existe(doc));
    const auto antes = base_.Contar("H_HUESPED");
    Abrir(a_, doc);
    Abrir(b_, doc);
    dlg_->Limpiar();
    dlg_->Responder(mb::Yes);
    Tecla(a_, Qt::Key_F6);
    ASSERT_EQ(dlg_->Mensajes().back(), "Eliminado correctamente!");
    ASSERT_FALSE(Existe(doc));

    b_.frm->Campo("Telefonos")->setFocus();
    b_.frm->Campo("Telefonos")->end(false);
    QTest::keyClicks(b_.frm->Campo("Telefonos"), QStringLiteral(" int 2"));
    dlg_->Limpiar();
    dlg_->Responder(respuesta);
    Tecla(b_, Qt::Key_F5);
    ASSERT_FALSE(dlg_->registros().empty());
    EXPECT_EQ(dlg_->registros()[0].texto, PreguntaHuespedEliminado(doc));
    EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al Operador");
    EXPECT_EQ(dlg_->registros()[0].botones, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
    EXPECT_EQ(dlg_->registros().size(), 1u);
    EXPECT_EQ(Errores(), 0);
    if (respuesta == mb::No) {
      EXPECT_FALSE(Existe(doc));
      EXPECT_EQ(base_.Contar("H_HUESPED"), antes - 1);
      EXPECT_FALSE(b_.frm->pAceptar);
      EXPECT_EQ(Texto(b_, "Telefonos"), telefono + " int 2");
      // Asked again at the next save; Sí then brings it back.
      dlg_->Limpiar();
      dlg_->Responder(mb::Yes);
      Tecla(b_, Qt::Key_F5);
      EXPECT_EQ(dlg_->Mensajes(), std::vector<QString>{PreguntaHuespedEliminado(doc)});
    }
    ASSERT_TRUE(Existe(doc));
    EXPECT_EQ(Columna(doc, "Telefonos").ATexto(), telefono + " int 2");
    EXPECT_TRUE(b_.frm->pAceptar);
    EXPECT_EQ(base_.Contar("H_HUESPED"), antes);
    base_.Ejecutar(QStringLiteral("UPDATE H_HUESPED SET Telefonos = ") + LiteralSQL(telefono) +
                   QStringLiteral(" WHERE NroDocumento = ") + LiteralSQL(doc));
  }
}

// A and B type the same new document number; A saves first.
TEST_F(DosPuestos, ElMismoDocumentoNuevoEnDosPuestos) {
  for (const int respuesta : {mb::No, mb::Yes}) {
    SCOPED_TRACE(respuesta == mb::Yes ? "Si" : "No");
    const QString doc = respuesta == mb::Yes ? QStringLiteral("30111222") : QStringLiteral("30111333");
    ASSERT_FALSE(Existe(doc));
    Escribir(a_, doc);
    Escribir(b_, doc);
    Teclear(a_, "Nombre", QStringLiteral("Rosa Ibarra"));
    Teclear(a_, "Telefonos", QStringLiteral("0351-4223344"));
    Tecla(a_, Qt::Key_F5);
    ASSERT_TRUE(Existe(doc));

    Teclear(b_, "Nombre", QStringLiteral("Rosa B. Ibarra"));
    Teclear(b_, "Telefonos", QStringLiteral("0351-999"));
    dlg_->Limpiar();
    dlg_->Responder(respuesta);
    Tecla(b_, Qt::Key_F5);
    // Said in Spanish, with no raw server error and nothing logged.
    ASSERT_EQ(dlg_->registros().size(), 1u);
    EXPECT_EQ(dlg_->registros()[0].texto, PreguntaRegistradoEnOtroPuesto(doc));
    EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al Operador");
    EXPECT_EQ(dlg_->registros()[0].botones, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
    EXPECT_EQ(Errores(), 0);
    EXPECT_EQ(Columna(doc, "Nombre").ATexto(), "Rosa Ibarra");
    EXPECT_EQ(base_.Contar(QStringLiteral("H_HUESPED WHERE NroDocumento = ") + LiteralSQL(doc)), 1);
    EXPECT_FALSE(b_.frm->pAceptar);
    if (respuesta == mb::Yes) {
      // Loaded as stored: B now edits the guest on file.
      EXPECT_EQ(Texto(b_, "Nombre"), "Rosa Ibarra");
      EXPECT_EQ(Texto(b_, "Telefonos"), "0351-4223344");
      EXPECT_FALSE(b_.frm->HayCambios());
      Teclear(b_, "email", QStringLiteral("rosa@correo.com"));
      dlg_->Limpiar();
      Tecla(b_, Qt::Key_F5);
      EXPECT_TRUE(dlg_->registros().empty());
      EXPECT_EQ(Columna(doc, "email").ATexto(), "rosa@correo.com");
    } else {
      EXPECT_EQ(Texto(b_, "Nombre"), "Rosa B. Ibarra");
      EXPECT_EQ(Texto(b_, "Telefonos"), "0351-999");
    }
  }
}

// A save the database refuses is rolled back whole by the runner; nothing
// is committed after it, and no lock is left behind.
TEST_F(DosPuestos, UnGrabadoRechazadoNoDejaTransaccionNiBloqueo) {
  const QString doc = SinReservaActiva();
  const Variante nombre = Columna(doc, "Nombre");
  // Plain SQLite on the file: the translator takes no trigger.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(base_.Archivo().toUtf8().constData(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER tr_sin_telefono BEFORE UPDATE OF Telefonos ON H_HUESPED WHEN NEW.Telefonos = "
                         "'rechazar' BEGIN SELECT RAISE(ABORT, 'telefono rechazado'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Abrir(b_, doc);
  Teclear(b_, "Nombre", QStringLiteral("Otro Nombre"));
  Teclear(b_, "Telefonos", QStringLiteral("rechazar"));
  dlg_->Limpiar();
  const QStringList enviadas = Enviadas([&] { Tecla(b_, Qt::Key_F5); });
  const auto deshecha = enviadas.indexOf(QStringLiteral("ROLLBACK TRANSACTION"));
  ASSERT_GE(deshecha, 0) << enviadas.join("\n").toStdString();
  EXPECT_FALSE(enviadas.mid(deshecha).contains(QStringLiteral("COMMIT TRANSACTION")));
  EXPECT_EQ(AvisosDelRunner(), 1);  // the runner's own report, as for any failed save
  EXPECT_EQ(Errores(), 1);
  EXPECT_FALSE(b_.frm->pAceptar);
  EXPECT_EQ(Texto(b_, "Nombre"), "Otro Nombre");
  En(b_, [&] {
    EXPECT_EQ(base_.Valor("SELECT @@TRANCOUNT").AEntero(), 0);
    EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
  });
  EXPECT_EQ(Columna(doc, "Nombre"), nombre);
  // The other workstation writes at once (another guest: this row stays as B loaded it).
  const QString otro = ConReservaActiva();
  ASSERT_NE(otro, doc);
  EXPECT_TRUE(base_.Ejecutar(QStringLiteral("UPDATE H_HUESPED SET email = 'libre' WHERE NroDocumento = ") +
                             LiteralSQL(otro)));
  // Kept as loaded: with the telephone fixed, B's save goes through unasked.
  Teclear(b_, "Telefonos", QStringLiteral("1234"));
  dlg_->Limpiar();
  Tecla(b_, Qt::Key_F5);
  EXPECT_TRUE(dlg_->registros().empty());
  EXPECT_EQ(Columna(doc, "Nombre").ATexto(), "Otro Nombre");
}

// A save that waits for another workstation's open transaction: the wait
// window says why while it waits; past the time-out the server's words come
// once, and the error log names the statement the save was waiting for.
TEST_F(DosPuestos, UnGrabadoQueEsperaAOtroPuestoLoDiceYAnotaSuSentencia) {
  QTemporaryDir temporal;
  qputenv("TEMP", temporal.path().toUtf8());
  const QString doc = SinReservaActiva();
  const Variante nombre = Columna(doc, "Nombre");
  Abrir(a_, doc);
  Teclear(a_, "Nombre", QStringLiteral("Otro Nombre"));
  ASSERT_TRUE(b_.conexion->EjecutarSQL(QStringLiteral("BEGIN TRANSACTION")));
  ASSERT_TRUE(b_.conexion->EjecutarSQL(QStringLiteral("UPDATE H_HUESPED SET email = email WHERE ID = 1")));
  gConexion().ConexionADO().CommandTimeout(3);
  // Whether the wait window said why while the save waited.
  struct Testigo : QObject {
    QString mensaje;
    bool eventFilter(QObject* o, QEvent* e) override {
      auto* w = qobject_cast<QWidget*>(o);
      if (e->type() == QEvent::Show && w && w->isWindow() && w->objectName() == QLatin1String("FrmEspera"))
        if (auto* l = w->findChild<QLabel*>(QStringLiteral("lblMensaje"))) mensaje = l->text();
      return false;
    }
  } testigo;
  qApp->installEventFilter(&testigo);
  dlg_->Limpiar();
  Tecla(a_, Qt::Key_F5);
  qApp->removeEventFilter(&testigo);
  ASSERT_TRUE(b_.conexion->EjecutarSQL(QStringLiteral("ROLLBACK TRANSACTION")));
  EXPECT_TRUE(testigo.mensaje.startsWith(QStringLiteral("Otro puesto de trabajo está usando los datos.")))
      << testigo.mensaje.toStdString();
  ASSERT_EQ(dlg_->registros().size(), 1u);
  EXPECT_EQ(dlg_->registros()[0].texto, QStringLiteral("Se superó el tiempo de espera de la solicitud de bloqueo."));
  EXPECT_EQ(dlg_->registros()[0].titulo, kAvisoRunner);
  EXPECT_FALSE(a_.frm->pAceptar);
  EXPECT_EQ(Texto(a_, "Nombre"), "Otro Nombre");
  EXPECT_EQ(Columna(doc, "Nombre"), nombre);
  QFile log(temporal.filePath(QStringLiteral("VRERR.LOG")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString linea = QString::fromLatin1(log.readAll());
  EXPECT_TRUE(linea.contains(QStringLiteral(" - Error 1222: Se superó el tiempo de espera de la solicitud de bloqueo. - SQL: "
                                            "BEGIN TRANSACTION  SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE ")))
      << linea.toStdString();
  EXPECT_TRUE(linea.contains(LiteralSQL(doc))) << linea.toStdString();
  qunsetenv("TEMP");
}

// The guest list is not reloaded: B deleted a guest that A's list still shows.
class ListaVieja : public DosPuestos {
 protected:
  void SetUp() override {
    servidor_.Servidor().Get(".*", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> l(m_);
      ++pedidos_;
      res.set_content(
          "{\"success\":true,\"data\":{\"idPersona\":20111222333,\"tipoClave\":\"CUIL\",\"nombre\":\"DEL PADRON\","
          "\"domicilioFiscal\":{\"direccion\":\"CALLE 1\",\"localidad\":\"SALTA\",\"codPostal\":\"4400\","
          "\"idProvincia\":17}}}",
          "application/json");
    });
    ASSERT_TRUE(servidor_.Iniciar());
    direccionPrevia_ = qgetenv("TAMBLOR_PADRON_URL");
    qputenv("TAMBLOR_PADRON_URL", servidor_.Base().toUtf8());
    ReiniciarAjustes();
    FijarCarpetaPrograma(base_.Carpeta());
    lista_ = std::make_unique<FrmEditHuesped>();
    lista_->Form_Load();
  }
  void TearDown() override {
    lista_.reset();
    FijarCarpetaPrograma(QString());
    servidor_.Detener();
    qputenv("TAMBLOR_PADRON_URL", direccionPrevia_);
    ReiniciarAjustes();
  }
  int Pedidos() {
    std::lock_guard<std::mutex> l(m_);
    return pedidos_;
  }

  std::unique_ptr<FrmEditHuesped> lista_;
  ServidorPrueba servidor_;
  QByteArray direccionPrevia_;
  std::mutex m_;
  int pedidos_ = 0;
};

TEST_F(ListaVieja, ElHuespedQueYaNoEstaSePreguntaAntesDelPadron) {
  for (const int respuesta : {mb::No, mb::Yes}) {
    SCOPED_TRACE(respuesta == mb::Yes ? "Si" : "No");
    MsFlexGrid& g = lista_->VrDbGrid1()->MsFlexGrid();
    // An eight-digit document: the registry is asked by DNI.
    int fila = 1;
    while (fila < g.Rows() && g.TextMatrix(fila, 2).trimmed().size() != 8) ++fila;
    if (respuesta == mb::Yes) ++fila;
    while (fila < g.Rows() && g.TextMatrix(fila, 2).trimmed().size() != 8) ++fila;
    ASSERT_LT(fila, g.Rows());
    const QString doc = g.TextMatrix(fila, 2).trimmed();
    En(b_, [&] {
      base_.Ejecutar(QStringLiteral("DELETE FROM H_RESERVAS_DET WHERE IdReserva IN (SELECT IdReserva FROM H_RESERVAS "
                                    "WHERE NroDocumento = ") +
                     LiteralSQL(doc) + QStringLiteral(")"));
      base_.Ejecutar(QStringLiteral("DELETE FROM H_RESERVAS WHERE NroDocumento = ") + LiteralSQL(doc));
      base_.Ejecutar(QStringLiteral("DELETE FROM H_HUESPED WHERE NroDocumento = ") + LiteralSQL(doc));
    });
    g.Row(fila);
    dlg_->Limpiar();
    int pedidosAlPreguntar = -1;
    obs_->alMostrar = [&](const QString&) { pedidosAlPreguntar = Pedidos(); };
    const int antes = Pedidos();
    dlg_->Responder(respuesta);
    struct Visto {
      QString clave, nombre;
      bool claveAbierta = false;
    } visto;
    dlg_->ResponderModal([&](QDialog& d) {
      auto& f = static_cast<FrmEditHuespedcfg&>(d);
      visto = {f.Campo("NroDocumento")->text(), f.Campo("Nombre")->text(), f.Campo("NroDocumento")->isEnabled()};
      if (respuesta == mb::Yes) {
        f.Campo("Telefonos")->setText("0387-111");
        f.Comvix1_click("GRABAR");
      }
      return int(QDialog::Rejected);
    });
    emit lista_->VrDbGrid1()->MsFlexGridDblClick();
    obs_->alMostrar = nullptr;
    ASSERT_FALSE(dlg_->registros().empty());
    EXPECT_EQ(dlg_->registros()[0].texto, PreguntaHuespedEliminado(doc));
    EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al Operador");
    EXPECT_EQ(dlg_->registros()[0].botones, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
    EXPECT_EQ(pedidosAlPreguntar, antes);  // nothing was filled before the question
    EXPECT_EQ(dlg_->Mensajes().size(), 1u);
    if (respuesta == mb::Yes) {
      // Taken as a new guest: the registry fills it, and the save inserts it.
      EXPECT_EQ(Pedidos(), antes + 1);
      EXPECT_EQ(visto.clave, doc);
      EXPECT_EQ(visto.nombre, "DEL PADRON");
      EXPECT_FALSE(visto.claveAbierta);
      ASSERT_TRUE(Existe(doc));
      EXPECT_EQ(Columna(doc, "Nombre").ATexto(), "DEL PADRON");
      EXPECT_EQ(Columna(doc, "Telefonos").ATexto(), "0387-111");
    } else {
      // Nothing filled, nothing written: an empty editor for another key.
      EXPECT_EQ(Pedidos(), antes);
      EXPECT_TRUE(visto.clave.isEmpty());
      EXPECT_TRUE(visto.nombre.isEmpty());
      EXPECT_TRUE(visto.claveAbierta);
      EXPECT_FALSE(Existe(doc));
    }
    EXPECT_EQ(Errores(), 0);
  }
}

}  // namespace
}  // namespace tamblor::pruebas
