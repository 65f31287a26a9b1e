// The guest editor as a real window on a demo database.
#include "EntornoHuespedes.h"

#include "platform/TextoIngresado.h"
#include "guests/Comvix.h"
#include "guests/FrmEditHuespedcfg.h"
#include "guests/ReglasHuesped.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "datos/VisorListado.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include "comun/ImprimirQt.h"

#include <memory>

namespace tamblor::pruebas {
namespace {

// Drives the guest editor, FrmEditHuespedcfg, as a window over the demo database. Each test builds
// an editor and fills its line edits by data field name. It then runs either the check that
// validating a field triggers, or a toolbar command through the Comvix1 actions. Finally it
// asserts on the messages the fixture's dlg_ recorded, on the editor's flags (pAceptar, pCancelar,
// Alta, Baja, ErrorValidacion, HayCambios) and on rows read back through base_. Abrir and Escribir
// differ only in whether pIdArticulo is set before the key is validated, which is how the editor
// tells an opened guest from a typed one. Several tests also show the window and send real key and
// focus events, because focus, selection and Enter/Tab handling only happen on a live widget.
class EditorHuesped : public EntornoHuespedes {
 protected:
  // Opens the guest as the guest list does.
  FrmEditHuespedcfg& Abrir(const QString& documento) {
    // Reassigning the unique_ptr destroys the previous editor, so tests that call Abrir in a loop
    // start every round from a fresh window.
    frm_ = std::make_unique<FrmEditHuespedcfg>();
    // Setting pIdArticulo before the check is what marks the guest as opened from the list;
    // Escribir leaves it unset, so the same key check treats the number as typed by the user.
    frm_->pIdArticulo = documento;
    QLineEdit* clave = frm_->Campo(QStringLiteral("NroDocumento"));
    clave->setText(documento);
    // The key's check is what loads the stored row; the first test reads the filled fields right
    // after this returns.
    frm_->CampoValida(clave);
    return *frm_;
  }
  // An empty editor in which the user types a document number.
  FrmEditHuespedcfg& Escribir(const QString& documento) {
    frm_ = std::make_unique<FrmEditHuespedcfg>();
    QLineEdit* clave = frm_->Campo(QStringLiteral("NroDocumento"));
    clave->setText(documento);
    frm_->CampoValida(clave);
    return *frm_;
  }
  // Every helper below dereferences frm_, so a test must create the editor before using them.
  QLineEdit* Campo(const char* dataField) { return frm_->Campo(QLatin1String(dataField)); }
  QString Texto(const char* dataField) { return Campo(dataField)->text(); }
  // ASSERT_TRUE inside a void helper returns only from the helper, so the test goes on after a
  // missing or disabled command; the failure is still reported with the command's key.
  void Comando(const char* clave) {
    QAction* a = frm_->Comvix1()->Accion(QLatin1String(clave));
    ASSERT_TRUE(a && a->isEnabled()) << clave;
    a->trigger();
  }
  // Labels are found by object name; the description labels read "..." when cleared.
  QString Etiqueta(const char* nombre) { return frm_->findChild<QLabel*>(QLatin1String(nombre))->text(); }

  // Owned editor under test; replaced on each Abrir, Escribir or explicit make_unique.
  std::unique_ptr<FrmEditHuespedcfg> frm_;
};

TEST_F(EditorHuesped, AbreElHuespedConSusDescripciones) {
  // SinReservaActiva comes from the fixture and gives the document of a stored guest.
  const QString doc = SinReservaActiva();
  Abrir(doc);
  // Opening an existing guest must not raise any message.
  EXPECT_TRUE(dlg_->Mensajes().empty());
  EXPECT_EQ(Texto("NroDocumento"), doc);
  EXPECT_EQ(Texto("Nombre"), Columna(doc, "Nombre").ATexto());
  EXPECT_EQ(Texto("IdProvincia"), Columna(doc, "IdProvincia").ATexto());
  // The expected label text is read from TA_TIPODOCUMENTO with the guest's stored code, so this
  // proves the label is filled by a lookup and not copied from the field.
  EXPECT_EQ(Etiqueta("lbltipodoc"),
            base_.Valor("SELECT Descripcion FROM TA_TIPODOCUMENTO WHERE Codigo = " +
                        LiteralSQL(Columna(doc, "TipoDocumento").ATexto()))
                .ATexto());
  // "..." is the cleared placeholder; any other text means the lookup ran.
  EXPECT_NE(Etiqueta("lblcondiva"), "...");
  // Open: the key closed, the other fields and the save commands open.
  EXPECT_FALSE(Campo("NroDocumento")->isEnabled());
  // Once the guest is loaded the detail fields open and the key closes, so it cannot be edited
  // under a loaded row.
  EXPECT_TRUE(Campo("email")->isEnabled());
  EXPECT_TRUE(frm_->Comvix1()->Habilitado("GRABAR"));
  // NUEVO stays off while a guest is open; NuevoProponeElCodigoSiguienteYLimpia only reaches it
  // after CANCELAR.
  EXPECT_FALSE(frm_->Comvix1()->Habilitado("NUEVO"));
}

// The boxes take no more than their columns hold, as the database declares
// them; a longer value that reaches a box is refused naming the field.
TEST_F(EditorHuesped, LosLargosDeLasColumnasLimitanYSeInforman) {
  const QString doc = SinReservaActiva();
  Abrir(doc);
  // Each maxLength is expected to equal the declared width of its column, for example 4 for the
  // code columns.
  EXPECT_EQ(Campo("Nombre")->maxLength(), 100);
  EXPECT_EQ(Campo("NroDocumento")->maxLength(), 20);
  EXPECT_EQ(Campo("CPostal")->maxLength(), 10);
  EXPECT_EQ(Campo("IdProvincia")->maxLength(), 4);
  const QString nombre = Columna(doc, "Nombre").ATexto();
  // Lifting the box's own limit lets a 303-character value reach the save, which is the case the
  // length check there must catch.
  Campo("Nombre")->setMaxLength(32767);
  Campo("Nombre")->setText(QString(303, u'x'));
  Comando("GRABAR");
  // Exactly one message: the length check stops the save before any other check or write.
  ASSERT_EQ(dlg_->Mensajes().size(), 1u);
  EXPECT_EQ(dlg_->Mensajes()[0],
            QString::fromUtf8("El dato Nombre admite hasta 100 caracteres y tiene 303. Acórtelo para poder grabar."));
  // Validation warnings use the "..." title; a save refused by the database uses "Aviso al
  // Operador!" instead.
  EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al Operador...");
  // pAceptar stays false when nothing was saved.
  EXPECT_FALSE(frm_->pAceptar);
  EXPECT_EQ(Columna(doc, "Nombre").ATexto(), nombre);
  EXPECT_EQ(base_.Contar("AUX_ERR"), 0);  // nothing was even sent
  EXPECT_EQ(Texto("Nombre").size(), 303);  // the fields stay as the user left them
}

// The registry's last words are cleared with the window and with another guest.
TEST_F(EditorHuesped, LaLeyendaSeLimpiaConOtroHuesped) {
  Abrir(SinReservaActiva());
  auto* leyenda = frm_->findChild<QLabel*>("LblProceso");
  leyenda->setText("Consultando el padrón ... error");
  QLineEdit* clave = Campo("NroDocumento");
  // DetalleOn(false) closes the detail fields and reopens the key, as between two guests, so a new
  // document can be validated.
  frm_->DetalleOn(false);
  clave->setText(ConReservaActiva());
  // Validating another guest's key must also reset the registry legend, not only the data fields.
  frm_->CampoValida(clave);
  EXPECT_EQ(leyenda->text(), "...");
  leyenda->setText("Respuesta del padrón");
  // inicializa, the full clear, resets the legend as well.
  frm_->inicializa();
  EXPECT_EQ(leyenda->text(), "...");
}

// A disabled field looks disabled, whatever colour the focus left on it; a
// description's length never moves the fields.
TEST_F(EditorHuesped, AspectoDeLosCamposEstable) {
  Abrir(SinReservaActiva());
  frm_->show();
  QLineEdit* nombre = Campo("Nombre");
  // Records the disabled background before any focus, so it can be checked that focus colouring
  // never sticks to a closed field.
  const QColor deshabilitado = nombre->palette().color(QPalette::Disabled, QPalette::Base);
  nombre->setFocus();
  // Processing events lets the focus-in handling run before the fields are closed.
  QApplication::processEvents();
  frm_->DetalleOn(false);
  EXPECT_EQ(nombre->palette().color(QPalette::Disabled, QPalette::Base), deshabilitado);
  frm_->DetalleOn(true);
  const int ancho = Campo("IdProvincia")->width();
  // A 120-character description in the province label must not widen or shrink the input boxes.
  frm_->findChild<QLabel*>("lblprovincia")->setText(QString(120, u'W'));
  frm_->layout()->activate();
  QApplication::processEvents();
  EXPECT_EQ(Campo("IdProvincia")->width(), ancho);
  // Nombre and IdProvincia are expected to share one width, so the fields line up regardless of
  // labels.
  EXPECT_EQ(Campo("Nombre")->width(), ancho);
}

// The list is not reloaded: a row whose guest is gone opens with a question,
// asked once, before the key's check can fill anything.
TEST_F(EditorHuesped, UnDocumentoSinFilaPreguntaSiRegistrarloDeNuevo) {
  // Runs the whole scenario once answering No and once answering Yes to the question about the
  // removed guest.
  for (const int respuesta : {mb::No, mb::Yes}) {
    SCOPED_TRACE(respuesta == mb::Yes ? "Si" : "No");
    // Clears what the dialog recorded in the previous round, so the counts below cover only this
    // round.
    dlg_->Limpiar();
    int consultas = 0;
    frm_ = std::make_unique<FrmEditHuespedcfg>();
    // The registry hook is replaced by a counter that fills Nombre, so the test can see whether
    // and when the registry is consulted.
    frm_->ConsultarPadron = [&](FrmEditHuespedcfg& f) {
      ++consultas;
      f.Campo("Nombre")->setText("NOMBRE DEL PADRON");
    };
    // A document no row holds, written with surrounding blanks; the question quotes it trimmed, as
    // "00000001".
    frm_->pIdArticulo = " 00000001 ";
    dlg_->Responder(respuesta);
    // Cargar opens the row as the list does and asks before any field is filled: the key stays
    // empty and the registry is not consulted.
    frm_->Cargar();
    ASSERT_EQ(dlg_->registros().size(), 1u);
    EXPECT_EQ(dlg_->registros()[0].texto, huespedes::PreguntaHuespedEliminado("00000001"));
    EXPECT_EQ(dlg_->registros()[0].texto,
              QString::fromUtf8("El huesped 00000001 ya no está registrado: fue eliminado.\n\n¿Desea registrarlo de nuevo?"));
    EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al Operador");
    EXPECT_EQ(dlg_->registros()[0].botones, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
    EXPECT_TRUE(Texto("NroDocumento").isEmpty());
    EXPECT_EQ(consultas, 0);
    // Then the list's own check of the key.
    Campo("NroDocumento")->setText("00000001");
    frm_->CampoValida(Campo("NroDocumento"));
    // The list's own key check must not ask the same question a second time.
    EXPECT_EQ(dlg_->registros().size(), 1u);
    if (respuesta == mb::Yes) {
      // With Yes the number is accepted as a new guest: the registry is consulted once and the key
      // closes.
      EXPECT_EQ(consultas, 1);
      EXPECT_EQ(Texto("Nombre"), "NOMBRE DEL PADRON");
      EXPECT_FALSE(Campo("NroDocumento")->isEnabled());
    } else {
      // With No the key is emptied and left open, and the detail fields stay closed.
      EXPECT_EQ(consultas, 0);
      EXPECT_TRUE(Texto("NroDocumento").isEmpty());
      EXPECT_TRUE(Campo("NroDocumento")->isEnabled());
      EXPECT_FALSE(Campo("Nombre")->isEnabled());
      // Typed again by the user, it is a new guest as any other.
      Campo("NroDocumento")->setText("00000001");
      frm_->CampoValida(Campo("NroDocumento"));
      // Typed by the user, the same number goes through the ordinary new-guest path, which
      // consults the registry once and asks nothing.
      EXPECT_EQ(consultas, 1);
      EXPECT_EQ(dlg_->registros().size(), 1u);
    }
    // Neither answer writes a row; only a later save would.
    EXPECT_FALSE(Existe("00000001"));
  }
}

TEST_F(EditorHuesped, GrabarActualizaLaFilaSinTocarLaClave) {
  const QString doc = SinReservaActiva();
  const auto antes = base_.Contar("H_HUESPED");
  Abrir(doc);
  // The apostrophe checks that quoting for SQL leaves exactly one quote in the stored name.
  Campo("Nombre")->setText("Juana O'Higgins");
  // Typed as "1", the code is stored right-aligned to the column's width of 4, giving "   1".
  Campo("IdProvincia")->setText("1");
  Comando("GRABAR");
  EXPECT_TRUE(dlg_->Mensajes().empty());
  EXPECT_TRUE(frm_->pAceptar);
  EXPECT_FALSE(frm_->Grabando());
  EXPECT_EQ(Columna(doc, "Nombre").ATexto(), "Juana O'Higgins");  // stored once, never doubled
  EXPECT_EQ(Columna(doc, "IdProvincia").ATexto(), "   1");
  // The row count is unchanged, so the save updated the existing row instead of inserting.
  EXPECT_EQ(base_.Contar("H_HUESPED"), antes);
  // Cleared for the next guest.
  EXPECT_TRUE(Texto("Nombre").isEmpty());
  // After a successful save the editor goes back to key entry for the next guest.
  EXPECT_TRUE(Campo("NroDocumento")->isEnabled());
}

TEST_F(EditorHuesped, UnHuespedNuevoSeInsertaConLaClaveRecortadaYLosCodigosGuardados) {
  // The key is typed with blanks; it is stored trimmed, as "30111222".
  Escribir(" 30111222 ");
  EXPECT_TRUE(dlg_->Mensajes().empty());
  Campo("Nombre")->setText("Rosa Ibarra");
  Campo("Telefonos")->setText("0351-4223344");
  Campo("IdProvincia")->setText("2");
  // A code already padded to width 4 is stored as it is, while "2" and "3" get padded to "   2"
  // and "   3".
  Campo("idCondIva")->setText("   5");
  Campo("TipoDocumento")->setText("3");
  Comando("GRABAR");
  EXPECT_TRUE(dlg_->Mensajes().empty());
  ASSERT_TRUE(Existe("30111222"));
  EXPECT_EQ(Columna("30111222", "Nombre").ATexto(), "Rosa Ibarra");
  EXPECT_EQ(Columna("30111222", "IdProvincia").ATexto(), "   2");
  EXPECT_EQ(Columna("30111222", "idCondIva").ATexto(), "   5");
  EXPECT_EQ(Columna("30111222", "TipoDocumento").ATexto(), "   3");
  // A field the user never filled reads back as empty.
  EXPECT_EQ(Columna("30111222", "CPostal").ATexto(), "");
}

// Codes typed with or without the stored blanks find the same row.
TEST_F(EditorHuesped, LosCodigosSeEncuentranEscritosDeCualquierForma) {
  struct Caso {
    const char* campo;
    const char* tabla;
    const char* etiqueta;
  };
  // Each case names a code field, the table its check reads and the label that shows the
  // description.
  const Caso casos[] = {{"IdProvincia", "TA_ESTADOS", "lblprovincia"},
                        {"idCondIva", "TA_CONDIVA", "lblcondiva"},
                        {"TipoDocumento", "TA_TIPODOCUMENTO", "lbltipodoc"}};
  Abrir(SinReservaActiva());
  for (const Caso& c : casos) {
    // MIN(Codigo) gives a code in its stored form, blanks included.
    const QString guardado = base_.Valor(QStringLiteral("SELECT MIN(Codigo) FROM ") + c.tabla).ATexto();
    const QString descripcion =
        base_.Valor(QStringLiteral("SELECT Descripcion FROM %1 WHERE Codigo = %2").arg(c.tabla, LiteralSQL(guardado)))
            .ATexto();
    // The stored form and its trimmed form must both pass and show the same description.
    for (const QString& escrito : {guardado, guardado.trimmed()}) {
      Campo(c.campo)->setText(escrito);
      frm_->CampoValida(Campo(c.campo));
      EXPECT_FALSE(frm_->ErrorValidacion()) << c.campo << " '" << escrito.toStdString() << "'";
      EXPECT_EQ(Etiqueta(c.etiqueta), descripcion) << c.campo;
    }
  }
  // Over all six checks no message is shown.
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

TEST_F(EditorHuesped, GrabarMuestraElPrimerCampoQueFallaYNoGraba) {
  struct Caso {
    const char* campo;
    const char* valor;
    const char* mensaje;
  };
  // Each case breaks one field, and the save must report exactly that field's message.
  const Caso casos[] = {
      {"Nombre", "   ", "Debe informar el nombre, es un dato obligatorio."},
      {"Telefonos", "", "Debe informar el telefono, es un dato obligatorio."},
      {"IdProvincia", "999", "La provincia ingresada no existe."},
      {"idCondIva", "ZZ", "La condición de iva ingresada no existe."},
      {"TipoDocumento", "77", "El tipo de documento ingresado no existe."},
  };
  const QString doc = SinReservaActiva();
  const Variante nombre = Columna(doc, "Nombre");
  for (const Caso& c : casos) {
    Abrir(doc);
    // A valid change to Domicilio shows whether the refused save still wrote anything.
    Campo("Domicilio")->setText("Calle Nueva 1");
    Campo(c.campo)->setText(QString::fromUtf8(c.valor));
    // Clearing after Abrir makes the save's message the only one recorded.
    dlg_->Limpiar();
    Comando("GRABAR");
    ASSERT_EQ(dlg_->registros().size(), 1u) << c.campo;
    EXPECT_EQ(dlg_->registros()[0].texto, QString::fromUtf8(c.mensaje));
    EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al Operador...");
    // Validation failures are shown with the information icon only.
    EXPECT_EQ(dlg_->registros()[0].botones, mb::Information);
    EXPECT_FALSE(frm_->pAceptar);
    EXPECT_FALSE(frm_->Grabando());
    // Nothing written; the fields stay as the user left them.
    EXPECT_EQ(Columna(doc, "Domicilio").ATexto() == "Calle Nueva 1", false) << c.campo;
    EXPECT_EQ(Texto(c.campo), QString::fromUtf8(c.valor));
    EXPECT_EQ(Texto("Domicilio"), "Calle Nueva 1");
  }
  // After all five refused saves the stored name is untouched.
  EXPECT_EQ(Columna(doc, "Nombre"), nombre);
}

TEST_F(EditorHuesped, UnaClaveVaciaSeRechaza) {
  frm_ = std::make_unique<FrmEditHuespedcfg>();
  // Blanks alone trim to an empty key, which the check refuses with its own message.
  Campo("NroDocumento")->setText("  ");
  frm_->CampoValida(Campo("NroDocumento"));
  EXPECT_TRUE(frm_->ErrorValidacion());
  EXPECT_EQ(dlg_->Mensajes(), std::vector<QString>{"Debe informar el número de documento!"});
}

TEST_F(EditorHuesped, UnGrabadoFallidoConservaLosCampos) {
  // "null" is stored as SQL Null, which the key column refuses.
  const auto antes = base_.Contar("H_HUESPED");
  // Typed as a new guest, so the save attempts an insert with this key.
  Escribir("null");
  Campo("Nombre")->setText("Otro Nombre");
  Campo("Telefonos")->setText("1234");
  Comando("GRABAR");
  ASSERT_EQ(dlg_->registros().size(), 1u);
  // The "!" title marks a failure reported while writing, unlike the "..." validation warnings.
  EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al Operador!");
  // A failed write also raises ErrorValidacion, as a failed check does.
  EXPECT_TRUE(frm_->ErrorValidacion());
  EXPECT_FALSE(frm_->pAceptar);
  EXPECT_EQ(Texto("Nombre"), "Otro Nombre");
  EXPECT_EQ(Texto("NroDocumento"), "null");
  // No row was added, and the fields keep what the user typed.
  EXPECT_EQ(base_.Contar("H_HUESPED"), antes);
}

TEST_F(EditorHuesped, ElPadronSeConsultaAlEscribirUnNuevoDocumentoYNoAlGrabar) {
  int consultas = 0;
  frm_ = std::make_unique<FrmEditHuespedcfg>();
  frm_->ConsultarPadron = [&](FrmEditHuespedcfg& f) {
    ++consultas;
    f.Campo("Nombre")->setText("NOMBRE DEL PADRON");
  };
  Campo("NroDocumento")->setText("20111222333");
  // Validating a new number consults the registry once, and the hook fills Nombre.
  frm_->CampoValida(Campo("NroDocumento"));
  EXPECT_EQ(consultas, 1);
  Campo("Nombre")->setText("Nombre Corregido");
  Campo("Telefonos")->setText("4444");
  Comando("GRABAR");
  // The save does not consult the registry again, so the user's correction of the name is what
  // gets stored.
  EXPECT_EQ(consultas, 1);
  EXPECT_EQ(Columna("20111222333", "Nombre").ATexto(), "Nombre Corregido");
}

TEST_F(EditorHuesped, BorrarEliminaAlHuespedSinReservasActivas) {
  const QString doc = SinReservaActiva();
  Abrir(doc);
  // Yes answers the delete confirmation.
  dlg_->Responder(mb::Yes);
  Comando("BORRAR");
  EXPECT_FALSE(Existe(doc));
  // Two dialogs: the confirmation and then the success notice.
  ASSERT_EQ(dlg_->registros().size(), 2u);
  EXPECT_EQ(dlg_->registros()[0].texto, "Confirma la baja de este registro?");
  EXPECT_EQ(dlg_->registros()[0].titulo, "Atención!");
  EXPECT_EQ(dlg_->registros()[0].botones, mb::YesNo | mb::Exclamation | mb::DefaultButton2);
  EXPECT_EQ(dlg_->registros()[1].texto, "Eliminado correctamente!");
  EXPECT_EQ(dlg_->registros()[1].titulo, "Aviso");
  // Delete mode ends with the command and the editor clears for the next guest.
  EXPECT_FALSE(frm_->Baja());
  EXPECT_TRUE(Texto("NroDocumento").isEmpty());
}

TEST_F(EditorHuesped, UnaReservaActivaImpideBorrarYNadaCambia) {
  const QString doc = ConReservaActiva();
  // The demo data must hold a guest with an active reservation, or the test has nothing to check.
  ASSERT_FALSE(doc.isEmpty());
  const Variante nombre = Columna(doc, "Nombre");
  Abrir(doc);
  // An unsaved edit, to show that a refused delete does not save it along the way.
  Campo("Nombre")->setText("Cambio no grabado");
  dlg_->Responder(mb::Yes);
  Comando("BORRAR");
  EXPECT_EQ(dlg_->Mensajes().back(), "No se puede eliminar el huesped ya que tiene reservas activas!");
  EXPECT_EQ(dlg_->registros().back().botones, mb::Critical);
  EXPECT_TRUE(Existe(doc));
  EXPECT_EQ(Columna(doc, "Nombre"), nombre);  // the delete saved nothing
  // Delete mode ended with the command: GRABAR now only saves.
  EXPECT_FALSE(frm_->Baja());
  // With delete mode over, GRABAR performs an ordinary save, which now stores the edit.
  Comando("GRABAR");
  EXPECT_TRUE(Existe(doc));
  EXPECT_EQ(Columna(doc, "Nombre").ATexto(), "Cambio no grabado");
}

TEST_F(EditorHuesped, BorrarUnDocumentoQueNoEstaNoInsertaNada) {
  const auto antes = base_.Contar("H_HUESPED");
  // A typed number with no row: the delete must find nothing and must not insert the typed data.
  Escribir("55555555");
  Campo("Nombre")->setText("Nadie");
  dlg_->Responder(mb::Yes);
  Comando("BORRAR");
  // Same row count, and the success notice never appears.
  EXPECT_EQ(base_.Contar("H_HUESPED"), antes);
  EXPECT_FALSE(Existe("55555555"));
  for (const QString& m : dlg_->Mensajes()) EXPECT_NE(m, "Eliminado correctamente!");
  EXPECT_EQ(dlg_->Mensajes().back(), "El huesped no está registrado: no hay nada que eliminar.");
}

TEST_F(EditorHuesped, SiNoSePuedenVerLasReservasNoSeBorra) {
  const QString doc = SinReservaActiva();
  // Dropping the view the reservation check reads makes that check fail; the delete must then be
  // refused, not assumed safe.
  base_.Ejecutar("DROP VIEW VT_RESERVAS");
  Abrir(doc);
  dlg_->Responder(mb::Yes);
  Comando("BORRAR");
  EXPECT_TRUE(Existe(doc));
  EXPECT_TRUE(dlg_->Mensajes().back().startsWith("No se pudieron verificar las reservas del huesped; no se eliminó."));
  EXPECT_EQ(dlg_->registros().back().botones, mb::Critical);
  // The failed check raises ErrorValidacion as well as the critical message.
  EXPECT_TRUE(frm_->ErrorValidacion());
}

TEST_F(EditorHuesped, BorrarRespondidoNoNoCambiaNada) {
  const QString doc = SinReservaActiva();
  Abrir(doc);
  dlg_->Responder(mb::No);
  Comando("BORRAR");
  EXPECT_TRUE(Existe(doc));
  EXPECT_FALSE(frm_->Baja());
  EXPECT_EQ(Texto("NroDocumento"), doc);
  // Answering No leaves only the confirmation recorded; the guest stays loaded.
  EXPECT_EQ(dlg_->registros().size(), 1u);
}

TEST_F(EditorHuesped, NuevoProponeElCodigoSiguienteYLimpia) {
  // Takes the largest padded code, the ones starting with a blank. NUEVO must propose the next
  // number, unpadded; for example a maximum of "  41" would give "42".
  const QString maximo =
      base_.Valor("SELECT MAX(IdHabitacion) FROM H_MA_HABITACIONES WHERE substr(IdHabitacion,1,1) = ' '").ATexto();
  ASSERT_FALSE(maximo.isEmpty());
  // NUEVO is offered while no guest is open.
  Abrir(SinReservaActiva());
  // NUEVO stays off while a guest is open, so CANCELAR answered Yes clears the editor first.
  EXPECT_FALSE(frm_->Comvix1()->Habilitado("NUEVO"));
  dlg_->Responder(mb::Yes);
  Comando("CANCELAR");
  Comando("NUEVO");
  EXPECT_EQ(Texto("NroDocumento"), QString::number(maximo.trimmed().toInt() + 1));
  // Alta marks insert mode; the key is open for the proposed code and the detail fields stay
  // closed.
  EXPECT_TRUE(frm_->Alta());
  EXPECT_TRUE(Texto("Nombre").isEmpty());
  EXPECT_EQ(Etiqueta("lblprovincia"), "...");
  EXPECT_TRUE(Campo("NroDocumento")->isEnabled());
  EXPECT_FALSE(Campo("Nombre")->isEnabled());
}

TEST_F(EditorHuesped, CancelarYCerrar) {
  Abrir(SinReservaActiva());
  // Answering No to the abandon question keeps the loaded data.
  dlg_->Responder(mb::No);
  Comando("CANCELAR");
  EXPECT_FALSE(Texto("Nombre").isEmpty());
  // Answering Yes clears the editor.
  dlg_->Responder(mb::Yes);
  Comando("CANCELAR");
  EXPECT_EQ(dlg_->Mensajes().back(), "¿Realmente desea abandonar la carga de datos?");
  EXPECT_TRUE(Texto("Nombre").isEmpty());
  // The window must be shown for CERRAR's hiding to be observable.
  frm_->show();
  Comando("CERRAR");
  EXPECT_TRUE(frm_->pCancelar);
  EXPECT_FALSE(frm_->isVisible());
}

TEST_F(EditorHuesped, EscNoCierraElEditorNiPierdeLoEscrito) {
  Abrir(SinReservaActiva());
  frm_->show();
  QApplication::setActiveWindow(frm_.get());
  Campo("email")->setFocus();
  Campo("email")->setText(QStringLiteral("nuevo@correo.com"));
  // Esc is sent both to the focused field and to the window itself, since either could act on it.
  for (QWidget* w : {static_cast<QWidget*>(Campo("email")), static_cast<QWidget*>(frm_.get())}) {
    QKeyEvent k(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &k);
  }
  // Esc neither closes, cancels, nor clears the typed email, and asks nothing.
  EXPECT_TRUE(frm_->isVisible());
  EXPECT_FALSE(frm_->pCancelar);
  EXPECT_EQ(Texto("email"), "nuevo@correo.com");
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

TEST_F(EditorHuesped, PlanillaMuestraLasHabitaciones) {
  Abrir(SinReservaActiva());
  Comando("PLANILLA");
  // gVisorListado collects the windows the listing opens; PLANILLA must open exactly one.
  ASSERT_EQ(gVisorListado().Ventanas().size(), 1u);
  EXPECT_EQ(gVisorListado().Ventanas()[0]->windowTitle(), "Habitaciones");
}

TEST_F(EditorHuesped, EnterAceptaElCampoYPasaAlSiguienteSalvoEnLaClave) {
  frm_ = std::make_unique<FrmEditHuespedcfg>();
  frm_->show();
  QApplication::setActiveWindow(frm_.get());
  const QString doc = SinReservaActiva();
  // Enter is sent with its "\r" text, as a real key press carries it.
  auto enter = [](QWidget* w) {
    QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w, &k);
  };
  Campo("NroDocumento")->setFocus();
  Campo("NroDocumento")->setText(doc);
  // Enter on the key runs its check, which loads the guest.
  enter(Campo("NroDocumento"));
  EXPECT_EQ(Texto("Nombre"), Columna(doc, "Nombre").ATexto());
  Campo("Nombre")->setFocus();
  enter(Campo("Nombre"));
  // Enter on a valid field moves the focus to the next field in tab order, here Telefonos.
  EXPECT_EQ(QApplication::focusWidget(), Campo("Telefonos"));
  // A failed check keeps the focus where it is.
  Campo("Telefonos")->clear();
  // An empty telephone fails its check; the message shows and the focus stays put.
  enter(Campo("Telefonos"));
  EXPECT_EQ(dlg_->Mensajes(), std::vector<QString>{"Debe informar el telefono, es un dato obligatorio."});
  EXPECT_EQ(QApplication::focusWidget(), Campo("Telefonos"));
}

TEST_F(EditorHuesped, TrasElAvisoElTextoErroneoQuedaSeleccionadoYSeVuelveAVerificar) {
  Abrir(SinReservaActiva());
  frm_->show();
  QApplication::setActiveWindow(frm_.get());
  QLineEdit* provincia = Campo("IdProvincia");
  // Leaves the field by mouse, then sends the focus-in a window gets back when a message box
  // closes. The editor handles both exits and returns from messages.
  auto salir = [&] {
    Campo("email")->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    // The editor turns active again once the message is gone.
    QFocusEvent dentro(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(QApplication::focusWidget(), &dentro);
    QCoreApplication::processEvents();
  };
  provincia->setFocus();
  provincia->setText(QStringLiteral("99"));
  salir();
  // Leaving with an unknown province shows the message, brings the focus back and selects the
  // wrong text.
  EXPECT_EQ(dlg_->Mensajes(), std::vector<QString>{"La provincia ingresada no existe."});
  EXPECT_EQ(QApplication::focusWidget(), provincia);
  EXPECT_EQ(provincia->selectedText(), "99");
  // Left again as it is, it is checked again.
  salir();
  EXPECT_EQ(dlg_->Mensajes().size(), 2u);
  EXPECT_EQ(QApplication::focusWidget(), provincia);
  // Also when Enter checked it and the message came and went over it.
  QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  // Enter runs the check: third message.
  QApplication::sendEvent(provincia, &k);
  EXPECT_EQ(dlg_->Mensajes().size(), 3u);
  // The focus-out/in pair with ActiveWindowFocusReason stands for a message box taking and
  // returning activation. Afterwards the next real exit gives exactly one more message.
  for (QEvent::Type tipo : {QEvent::FocusOut, QEvent::FocusIn}) {
    QFocusEvent e(tipo, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(provincia, &e);
  }
  salir();
  EXPECT_EQ(dlg_->Mensajes().size(), 4u);
  EXPECT_EQ(QApplication::focusWidget(), provincia);
}

TEST_F(EditorHuesped, TabDesdeLaClaveVaAlNombre) {
  frm_ = std::make_unique<FrmEditHuespedcfg>();
  frm_->show();
  QApplication::setActiveWindow(frm_.get());
  // Cleared for the next guest: only the key field is open.
  frm_->inicializa();
  ASSERT_FALSE(Campo("Nombre")->isEnabled());
  const QString doc = SinReservaActiva();
  QLineEdit* clave = Campo("NroDocumento");
  clave->setFocus();
  // Typed key by key, so the field sees real input events.
  QTest::keyClicks(clave, doc);
  // Tab from the key runs its check; the check opens the detail fields, so the focus can land on
  // Nombre, which was closed when Tab was pressed.
  QTest::keyClick(clave, Qt::Key_Tab);
  QCoreApplication::processEvents();
  EXPECT_EQ(Texto("Nombre"), Columna(doc, "Nombre").ATexto());
  EXPECT_EQ(QApplication::focusWidget(), Campo("Nombre"));
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

// A code loaded from the database is padded ("  16"): a new visit selects
// all of it, so what is typed replaces the code, by Tab or after a message.
TEST_F(EditorHuesped, LoEscritoReemplazaAlCodigoGuardadoConBlancos) {
  const QString doc = SinReservaActiva();
  // A stored code with two leading blanks, width 4, as codes loaded from the database appear.
  base_.Ejecutar(QStringLiteral("UPDATE H_HUESPED SET IdProvincia = '  16' WHERE NroDocumento = ") + LiteralSQL(doc));
  Abrir(doc);
  frm_->show();
  QApplication::setActiveWindow(frm_.get());
  QLineEdit* provincia = Campo("IdProvincia");
  ASSERT_EQ(provincia->text(), "  16");
  // Starting from CPostal, a real Tab reaches the province field the way a user would.
  Campo("CPostal")->setFocus(Qt::MouseFocusReason);  // the field before it
  QCoreApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), provincia);
  // Entering by Tab selects the whole padded code, blanks included.
  EXPECT_EQ(provincia->selectedText(), "  16");
  // The typed 5 replaces the selection, so the text is "5" and its check finds that province.
  QTest::keyClick(provincia, Qt::Key_5);
  QTest::keyClick(provincia, Qt::Key_Tab);
  QCoreApplication::processEvents();
  EXPECT_TRUE(dlg_->Mensajes().empty());
  EXPECT_EQ(provincia->text().trimmed(), "5");
  EXPECT_EQ(Etiqueta("lblprovincia"), QStringLiteral("Corrientes"));

  // After a failed check the whole wrong text is selected again.
  provincia->setFocus(Qt::MouseFocusReason);
  // An unknown code with blanks; after the message its whole text, blanks included, must be
  // selected.
  provincia->setText(QStringLiteral("  99"));
  QTest::keyClick(provincia, Qt::Key_Tab);
  QCoreApplication::processEvents();
  EXPECT_EQ(dlg_->Mensajes(), std::vector<QString>{"La provincia ingresada no existe."});
  ASSERT_EQ(QApplication::focusWidget(), provincia);
  EXPECT_EQ(provincia->selectedText(), "  99");
  QTest::keyClick(provincia, Qt::Key_5);
  // Typing over that selection replaces it entirely, leaving just "5".
  EXPECT_EQ(provincia->text(), "5");
}

// Clearing the window after a command closes the field that has the focus;
// that field is not checked, so no message follows the command's own.
TEST_F(EditorHuesped, LimpiarTrasUnComandoNoValidaElCampoConFoco) {
  struct Caso {
    const char* comando;
    const char* campo;
    int respuesta;
    std::vector<QString> mensajes;
  };
  // Each case runs a command with a different field focused; respuesta 0 means no answer is queued
  // because that command asks nothing.
  const std::vector<Caso> casos = {
      {"GRABAR", "Telefonos", 0, {}},
      {"CANCELAR", "Nombre", mb::Yes, {"¿Realmente desea abandonar la carga de datos?"}},
      {"BORRAR", "Nombre", mb::Yes, {"Confirma la baja de este registro?", "Eliminado correctamente!"}},
  };
  for (const Caso& c : casos) {
    Abrir(SinReservaActiva());
    frm_->show();
    QApplication::setActiveWindow(frm_.get());
    Campo(c.campo)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Campo(c.campo)) << c.comando;
    dlg_->Limpiar();
    // Queue an answer only for commands that ask a question.
    if (c.respuesta) dlg_->Responder(c.respuesta);
    Comando(c.comando);
    // Exactly the command's own messages: the closing of the focused field must not trigger its
    // check.
    EXPECT_EQ(dlg_->Mensajes(), c.mensajes) << c.comando;
    // After the clear the focus returns to the key field.
    EXPECT_EQ(QApplication::focusWidget(), Campo("NroDocumento")) << c.comando;
    EXPECT_TRUE(Texto("Nombre").isEmpty()) << c.comando;
  }
}

TEST_F(EditorHuesped, UnCampoConCaracterNuloNoSeGraba) {
  const QString doc = SinReservaActiva();
  const Variante nombre = Columna(doc, "Nombre");
  // The same embedded NUL is tried in text fields and in a code field.
  for (const char* campo : {"Nombre", "Domicilio", "eMail", "IdProvincia"}) {
    Abrir(doc);
    // A NUL character inside otherwise plain text.
    Campo(campo)->setText(QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd"));
    dlg_->Limpiar();
    Comando("GRABAR");
    // Each field gives the single message from MensajeCaracterNulo and no save.
    EXPECT_EQ(dlg_->Mensajes(), std::vector<QString>{MensajeCaracterNulo()}) << campo;
    EXPECT_FALSE(frm_->pAceptar) << campo;
  }
  // None of the four attempts changed the stored row.
  EXPECT_EQ(Columna(doc, "Nombre"), nombre);
}

// F12 and the window's close box drop what was typed only when the user
// says so; an unchanged guest closes at once.
TEST_F(EditorHuesped, CerrarConCambiosSinGrabarPregunta) {
  struct Caso {
    const char* nombre;
    bool conF12;  // else the close box
    bool cambio;
    int respuesta;
  };
  // Six cases: closing with F12 or with the close box, without a change, or with a change answered
  // No or Yes.
  const Caso casos[] = {
      {"F12 sin cambios", true, false, 0},         {"F12, No", true, true, mb::No},
      {"F12, Si", true, true, mb::Yes},            {"cierre sin cambios", false, false, 0},
      {"cierre, No", false, true, mb::No},         {"cierre, Si", false, true, mb::Yes},
  };
  const QString doc = SinReservaActiva();
  const Variante email = Columna(doc, "email");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Abrir(doc);
    frm_->show();
    QApplication::setActiveWindow(frm_.get());
    QLineEdit* campo = Campo("email");
    campo->setFocus();
    // A single typed character is enough to count as a change.
    if (c.cambio) QTest::keyClicks(campo, QStringLiteral("x"));
    const QString escrito = Texto("email");
    dlg_->Limpiar();
    if (c.respuesta) dlg_->Responder(c.respuesta);
    // F12 reaches the editor through the focused field; the other path asks the platform window to
    // close.
    if (c.conF12)
      QTest::keyClick(campo, Qt::Key_F12);
    else
      frm_->windowHandle()->close();
    QCoreApplication::processEvents();
    // The window closes when nothing changed or when the user agreed to discard.
    const bool cerrado = !c.cambio || c.respuesta == mb::Yes;
    EXPECT_EQ(frm_->isVisible(), !cerrado);
    // pCancelar is set only by F12; the close box hides the window without it.
    EXPECT_EQ(frm_->pCancelar, cerrado && c.conF12);
    if (!c.cambio) {
      EXPECT_TRUE(dlg_->registros().empty());
    } else {
      ASSERT_EQ(dlg_->registros().size(), 1u);
      EXPECT_EQ(dlg_->registros()[0].texto,
                QString::fromUtf8("Hay cambios sin grabar.\n\n¿Desea cerrar y descartarlos?"));
      EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al Operador");
      EXPECT_EQ(dlg_->registros()[0].botones, mb::YesNo | mb::Question | mb::DefaultButton2);
    }
    // When the user declines, the typed text is still there.
    if (!cerrado) {
      EXPECT_EQ(Texto("email"), escrito);
    }
    EXPECT_EQ(Columna(doc, "email"), email);  // nothing is saved on closing
  }
}

// What "changed" compares with: the fields as the guest's load left them.
TEST_F(EditorHuesped, LaBaseDeLosCambios) {
  const QString doc = SinReservaActiva();
  // Stores the code padded, so the comparison below must be made in stored form.
  base_.Ejecutar(QStringLiteral("UPDATE H_HUESPED SET IdProvincia = '   1' WHERE NroDocumento = ") + LiteralSQL(doc));
  Abrir(doc);
  EXPECT_FALSE(frm_->HayCambios());
  // A code compares in its stored form.
  Campo("IdProvincia")->setText("1");
  EXPECT_FALSE(frm_->HayCambios());
  Campo("IdProvincia")->setText("2");
  EXPECT_TRUE(frm_->HayCambios());
  Campo("IdProvincia")->setText("   1");
  // Kept after a failed save: undoing the change is no change.
  const QString telefono = Texto("Telefonos");
  Campo("Telefonos")->clear();
  Comando("GRABAR");
  ASSERT_EQ(dlg_->Mensajes(), std::vector<QString>{"Debe informar el telefono, es un dato obligatorio."});
  EXPECT_TRUE(frm_->HayCambios());
  Campo("Telefonos")->setText(telefono);
  EXPECT_FALSE(frm_->HayCambios());
  // Dropped when the editor clears: after a save, F9 and F6.
  Campo("Domicilio")->setText("Otra 2");
  // A successful save resets the baseline, and so do CANCELAR and BORRAR below.
  Comando("GRABAR");
  EXPECT_FALSE(frm_->HayCambios());
  Abrir(doc);
  Campo("Domicilio")->setText("Otra 3");
  dlg_->Responder(mb::Yes);
  Comando("CANCELAR");
  EXPECT_FALSE(frm_->HayCambios());
  Abrir(doc);
  Campo("Domicilio")->setText("Otra 4");
  dlg_->Responder(mb::Yes);
  Comando("BORRAR");
  ASSERT_FALSE(Existe(doc));
  EXPECT_FALSE(frm_->HayCambios());
  // A guest typed as new: the registry's fill is part of the load.
  frm_ = std::make_unique<FrmEditHuespedcfg>();
  frm_->ConsultarPadron = [](FrmEditHuespedcfg& f) { f.Campo("Nombre")->setText("DEL PADRON"); };
  Campo("NroDocumento")->setText("20111222333");
  // Typing the key alone is not a change before its check runs.
  EXPECT_FALSE(frm_->HayCambios());
  frm_->CampoValida(Campo("NroDocumento"));
  EXPECT_EQ(Texto("Nombre"), "DEL PADRON");
  // The registry's fill during the check counts as part of the load, not as a user change.
  EXPECT_FALSE(frm_->HayCambios());
  Campo("email")->setText("nuevo@correo.com");
  // Only a later edit by the user marks the guest as changed.
  EXPECT_TRUE(frm_->HayCambios());
}

}  // namespace
}  // namespace tamblor::pruebas
