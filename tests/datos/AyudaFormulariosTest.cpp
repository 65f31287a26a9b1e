/*
 * Checks the form helper AyudaFormularios against a real Qt window. Formulario builds that window
 * from four line edits, a combo and a check box, each bound to a data field name through
 * AsignarCampoDatos, plus one line edit left unbound. All of them go into one layout in that
 * order, which also sets the focus chain. Each test makes its own Formulario, calls the helper's
 * lookup, clearing, key, focus or text methods, and reads the widgets back to see the effect. The
 * focus test needs the window shown and active first.
 */
#include "datos/AyudaFormularios.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "comun/ImprimirQt.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tamblor;

namespace {

struct Formulario {
  QWidget ventana;
  // Kept in creation order, so a field's position here is the index IndiceCampo returns for it:
  // NroDocumento 0, nombre 1, telefonos 2, IdProvincia 3.
  std::vector<QLineEdit*> Txtfields;
  QComboBox* combo;
  QCheckBox* marca;
  QLineEdit* sinCampo;

  Formulario() {
    auto* l = new QVBoxLayout(&ventana);
    for (const char* campo : {"NroDocumento", "nombre", "telefonos", "IdProvincia"}) {
      auto* t = new QLineEdit(&ventana);
      AyudaFormularios::AsignarCampoDatos(t, campo);
      t->setText(QString("valor de ") + campo);
      l->addWidget(t);
      Txtfields.push_back(t);
    }
    combo = new QComboBox(&ventana);
    combo->addItems({"uno", "dos"});
    combo->setCurrentIndex(1);
    AyudaFormularios::AsignarCampoDatos(combo, "Tipo");
    l->addWidget(combo);
    marca = new QCheckBox(&ventana);
    marca->setChecked(true);
    AyudaFormularios::AsignarCampoDatos(marca, "Activo");
    l->addWidget(marca);
    // Has text but no data field; its text "buscar" must neither match a field lookup nor be
    // cleared.
    sinCampo = new QLineEdit("buscar", &ventana);
    l->addWidget(sinCampo);
  }
};

}  // namespace

TEST(AyudaFormularios, IndiceCampo) {
  Formulario f;
  AyudaFormularios a;
  struct Caso {
    QString campo;
    int indice;
  } casos[] = {
      {"NroDocumento", 0}, {"nrodocumento", 0}, {"NOMBRE", 1}, {"idprovincia", 3}, {" telefonos ", 2},
      {"email", -1},       {"", -1},
  };
  // The lookup ignores case and surrounding blanks, so " telefonos " finds index 2; an unknown or
  // empty name gives -1.
  for (const auto& c : casos) EXPECT_EQ(a.IndiceCampo(c.campo, f.Txtfields), c.indice) << c.campo.toStdString();
  // Any list of widgets will do.
  QList<QWidget*> otros{f.combo, f.marca, f.sinCampo};
  EXPECT_EQ(a.IndiceCampo("activo", otros), 1);
  // A widget without a field gives -1 even though its text equals the name sought.
  EXPECT_EQ(a.IndiceCampo("buscar", otros), -1);
}

TEST(AyudaFormularios, InicializarControlesVaciaLosCamposDeDatos) {
  Formulario f;
  AyudaFormularios().InicializarControles(&f.ventana, 1);
  for (auto* t : f.Txtfields) EXPECT_EQ(t->text(), "");
  EXPECT_EQ(f.combo->currentIndex(), -1);
  EXPECT_FALSE(f.marca->isChecked());
  EXPECT_EQ(f.sinCampo->text(), "buscar");  // not a data control
  // A null window must be accepted without a crash.
  AyudaFormularios().InicializarControles(nullptr, 1);
}

TEST(AyudaFormularios, Teclas) {
  AyudaFormularios a;
  EXPECT_TRUE(a.EsTeclaAceptar(13));
  EXPECT_TRUE(a.EsTeclaAceptar(Qt::Key_Return));
  EXPECT_TRUE(a.EsTeclaAceptar(Qt::Key_Enter));
  EXPECT_FALSE(a.EsTeclaAceptar(9));
  EXPECT_FALSE(a.EsTeclaAceptar(Qt::Key_Tab));

  QLineEdit editable, soloLectura, apagado;
  soloLectura.setReadOnly(true);
  apagado.setEnabled(false);
  int k = 'a';
  a.FiltrarTecla(&editable, k);
  EXPECT_EQ(k, 'a');
  k = 'a';
  a.FiltrarTecla(&soloLectura, k);
  // A read-only or disabled editor gets the key replaced by 0, so the keystroke is dropped; an
  // editable one keeps 'a'.
  EXPECT_EQ(k, 0);
  k = 'a';
  a.FiltrarTecla(&apagado, k);
  EXPECT_EQ(k, 0);

  const QString sep = a.SeparadorDecimal();
  EXPECT_EQ(sep.size(), 1);
  EXPECT_TRUE(sep == "." || sep == ",");
}

TEST(AyudaFormularios, FocoAlSiguienteYEnfocar) {
  Formulario f;
  f.ventana.show();
  f.ventana.activateWindow();
  // Focus only sticks in the active window, so events are pumped up to ten times until this window
  // becomes the active one.
  for (int i = 0; i < 10 && QApplication::activeWindow() != &f.ventana; ++i) QApplication::processEvents();
  AyudaFormularios a;
  a.EnfocarControl(f.Txtfields[1]);
  EXPECT_EQ(f.ventana.focusWidget(), f.Txtfields[1]);
  a.PasarSiguiente(13, f.Txtfields[1]);
  EXPECT_EQ(f.ventana.focusWidget(), f.Txtfields[2]);
  a.PasarSiguiente(13);  // from the focused control
  EXPECT_EQ(f.ventana.focusWidget(), f.Txtfields[3]);
  f.Txtfields[0]->setEnabled(false);
  a.EnfocarControl(f.Txtfields[0]);  // a disabled control cannot take it
  EXPECT_EQ(f.ventana.focusWidget(), f.Txtfields[3]);
  // The chain skips disabled controls and goes round.
  a.PasarSiguiente(13, f.sinCampo);
  // From sinCampo, the last control in the chain, focus wraps to Txtfields[0]; that one is
  // disabled, so focus lands on Txtfields[1].
  EXPECT_EQ(f.ventana.focusWidget(), f.Txtfields[1]);
}

TEST(AyudaFormularios, TextoDeLosControles) {
  Formulario f;
  AyudaFormularios::FijarTexto(f.combo, "UNO");
  // The combo item is picked by its text without regard to case: "UNO" selects "uno" at index 0.
  EXPECT_EQ(f.combo->currentIndex(), 0);
  AyudaFormularios::FijarTexto(f.marca, "0");
  EXPECT_FALSE(f.marca->isChecked());
  AyudaFormularios::FijarTexto(f.marca, "1");
  // A check box is written and read as "1" or "0".
  EXPECT_EQ(AyudaFormularios::Texto(f.marca), "1");
  AyudaFormularios::FijarTexto(f.Txtfields[0], "20123456789");
  EXPECT_EQ(AyudaFormularios::Texto(f.Txtfields[0]), "20123456789");
}
