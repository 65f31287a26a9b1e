/*
 * Tests the dialog layer through DialogosGuionados, a scripted dialog implementation that
 * pruebas::InstalarGuion puts behind dialogos(). Answers queued with Responder, ResponderEntrada,
 * ResponderLogin and ResponderModal go out in order to MsgBox, InputBox and the dialogos() calls.
 * Every call is recorded with its text, title, buttons and kind. With nothing queued, a message
 * box returns its first button, an input returns empty, a login returns false and a modal form
 * returns Rejected.
 */
#include "platform/Dialogos.h"

#include <QDialog>
#include <QLineEdit>

#include "comun/Guion.h"
#include "comun/ImprimirQt.h"

#include <gtest/gtest.h>

using namespace tamblor;

namespace {

// The tests count records from zero, so they rely on the returned script having no records or
// queued answers at that point.
DialogosGuionados& Guion() { return pruebas::InstalarGuion(); }

}  // namespace

TEST(Dialogos, SinRespuestaDaElPrimerBoton) {
  auto& g = Guion();
  // With no answer queued, the result is the first button of the group, whatever the icon or
  // DefaultButton2 flags say: YesNo with DefaultButton2 still gives Yes.
  struct Caso {
    int botones, respuesta;
  } casos[] = {
      {mb::OKOnly, mb::OK},
      {mb::OKCancel | mb::Question, mb::OK},
      {mb::AbortRetryIgnore | mb::Critical, mb::Abort},
      {mb::YesNoCancel, mb::Yes},
      {mb::YesNo | mb::DefaultButton2, mb::Yes},
      {mb::RetryCancel, mb::Retry},
  };
  for (const auto& c : casos) EXPECT_EQ(MsgBox("t", c.botones, "x"), c.respuesta) << c.botones;
  EXPECT_EQ(g.registros().size(), std::size(casos));
}

TEST(Dialogos, RegistraYRespondeEnOrden) {
  auto& g = Guion();
  // Queued answers are used in order. The third box finds none left and gets OK.
  g.Responder(mb::No);
  g.Responder(mb::Ignore);
  EXPECT_EQ(MsgBox("¿Seguro?", mb::YesNo | mb::Question, "Aviso al Operador"), mb::No);
  EXPECT_EQ(MsgBox("Falla", mb::AbortRetryIgnore), mb::Ignore);
  EXPECT_EQ(MsgBox("Listo"), mb::OK);
  ASSERT_EQ(g.registros().size(), 3u);
  EXPECT_EQ(g.registros()[0].texto, "¿Seguro?");
  EXPECT_EQ(g.registros()[0].titulo, "Aviso al Operador");
  EXPECT_EQ(g.registros()[0].botones, mb::YesNo | mb::Question);
  // Mensajes lists only the texts of message boxes; in the next test it stays empty after two
  // inputs.
  EXPECT_EQ(g.Mensajes(), (std::vector<QString>{"¿Seguro?", "Falla", "Listo"}));
  g.Limpiar();
  EXPECT_TRUE(g.registros().empty());
}

TEST(Dialogos, Entradas) {
  auto& g = Guion();
  g.ResponderEntrada("C");
  EXPECT_EQ(InputBox("Ingrese el destino", "Ingrese el valor solicitado", "Ingrese el valor"), "C");
  // The true fourth argument asks for masked entry, which the record keeps as enmascarado.
  EXPECT_EQ(dialogos().Entrada("Clave", "Acceso", "", true), "");  // nothing queued: cancelled
  ASSERT_EQ(g.registros().size(), 2u);
  EXPECT_EQ(g.registros()[0].clase, DialogosGuionados::Registro::Clase::Entrada);
  EXPECT_EQ(g.registros()[0].titulo, "Ingrese el valor solicitado");
  EXPECT_FALSE(g.registros()[0].enmascarado);
  EXPECT_TRUE(g.registros()[1].enmascarado);
  EXPECT_TRUE(g.Mensajes().empty());
}

TEST(Dialogos, Login) {
  auto& g = Guion();
  // A true login overwrites the user and password with the queued values; a false one leaves the
  // caller's strings untouched.
  g.ResponderLogin(true, "sa", "secreto");
  g.ResponderLogin(false);
  QString usuario = "previo", clave;
  EXPECT_TRUE(dialogos().Login(usuario, clave));
  EXPECT_EQ(usuario, "sa");
  EXPECT_EQ(clave, "secreto");
  QString u2 = "x", c2 = "y";
  EXPECT_FALSE(dialogos().Login(u2, c2));
  EXPECT_EQ(u2, "x");
  EXPECT_EQ(c2, "y");
  EXPECT_FALSE(dialogos().Login(u2, c2));  // nothing queued
  EXPECT_EQ(g.registros().size(), 3u);
}

TEST(Dialogos, FormulariosModales) {
  auto& g = Guion();
  QDialog dlg;
  dlg.setObjectName("FrmPrueba");
  dlg.setWindowTitle("Prueba");
  auto* txt = new QLineEdit(&dlg);
  txt->setObjectName("txtValor");
  // The queued handler gets the real dialog, so it can fill its controls and accept it, and its
  // return value becomes MostrarModal's result. The record keeps the object name as texto and the
  // window title as titulo.
  g.ResponderModal([](QDialog& d) {
    d.findChild<QLineEdit*>("txtValor")->setText("hecho");
    d.accept();
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(dialogos().MostrarModal(dlg), QDialog::Accepted);
  EXPECT_EQ(txt->text(), "hecho");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dialogos().MostrarModal(dlg), QDialog::Rejected);  // nothing queued
  ASSERT_EQ(g.registros().size(), 2u);
  EXPECT_EQ(g.registros()[0].clase, DialogosGuionados::Registro::Clase::Modal);
  EXPECT_EQ(g.registros()[0].texto, "FrmPrueba");
  EXPECT_EQ(g.registros()[0].titulo, "Prueba");
}

TEST(Dialogos, InstalarNuloVuelveALasCajasDeQt) {
  // Passing null restores the Qt implementation; calling Guion() again installs the scripted one
  // in its place.
  InstalarDialogos(nullptr);
  EXPECT_NE(dynamic_cast<DialogosQt*>(&dialogos()), nullptr);
  Guion();
  EXPECT_NE(dynamic_cast<DialogosGuionados*>(&dialogos()), nullptr);
}
