// The rooms listing that F7 opens from the guest editor, with the editor
// shown modally as the guest list shows it, and the keys and the mouse going
// through the window system as the user's do.
#include "EntornoHuespedes.h"

#include "datos/ComponentesDatos.h"
#include "datos/VisorListado.h"
#include "guests/FrmEditHuespedcfg.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "comun/EnModal.h"
#include "comun/ImprimirQt.h"

namespace tamblor::pruebas {
namespace {

class ListadoHabitaciones : public EntornoHuespedes {
 protected:
  void TearDown() override { ReiniciarComponentes(); }

  static QWidget* Listado() {
    const auto abiertas = gVisorListado().Ventanas();
    return abiertas.size() == 1 ? abiertas[0] : nullptr;
  }
  static void Tecla(QWidget* w, Qt::Key tecla, Qt::KeyboardModifiers mod = {}) {
    QTest::keyClick(w->window()->windowHandle(), tecla, mod);
  }
};

TEST_F(ListadoHabitaciones, F7EnElEditorAbreElListadoModalYEscapeLoCierraSolo) {
  const QString doc = SinReservaActiva();
  const int habitaciones = static_cast<int>(base_.Valor("SELECT COUNT(*) FROM H_VT_HABITACIONES").AEntero());
  ASSERT_GT(habitaciones, 20);  // more than the listing shows at once

  QMainWindow lista;
  lista.show();
  FrmEditHuespedcfg frm(&lista);
  frm.pIdArticulo = doc;
  frm.Campo(QStringLiteral("NroDocumento"))->setText(doc);
  frm.CampoValida(frm.Campo(QStringLiteral("NroDocumento")));
  QLineEdit* email = frm.Campo(QStringLiteral("email"));
  const QString correo = email->text();
  const QRect zona = QGuiApplication::primaryScreen()->availableGeometry();

  EnModal(frm, [&] {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    email->setFocus();
    Tecla(&frm, Qt::Key_F7);
    QWidget* listado = Listado();
    ASSERT_NE(listado, nullptr);
    EXPECT_EQ(listado->windowTitle(), "Habitaciones");
    EXPECT_EQ(listado->parentWidget(), &frm);
    EXPECT_EQ(listado->windowModality(), Qt::WindowModal);
    EXPECT_EQ(QApplication::activeModalWidget(), listado);
    EXPECT_TRUE(zona.contains(listado->frameGeometry()));
    auto* tabla = listado->findChild<QTableView*>("Listado");
    ASSERT_NE(tabla, nullptr);
    EXPECT_EQ(tabla->model()->rowCount(), habitaciones);
    ASSERT_TRUE(QTest::qWaitForWindowActive(listado));
    EXPECT_EQ(QApplication::focusWidget(), tabla);

    // The editor takes no key meanwhile: another F7 adds no listing, and
    // nothing typed reaches its fields.
    Tecla(&frm, Qt::Key_F7);
    Tecla(&frm, Qt::Key_X);
    EXPECT_EQ(Listado(), listado);
    EXPECT_EQ(email->text(), correo);

    // The listing scrolls with the keys and takes the mouse.
    QScrollBar* barra = tabla->verticalScrollBar();
    EXPECT_EQ(barra->value(), 0);
    Tecla(listado, Qt::Key_PageDown);
    EXPECT_GT(barra->value(), 0);
    Tecla(listado, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(barra->value(), barra->maximum());
    EXPECT_EQ(tabla->currentIndex().row(), habitaciones - 1);
    Tecla(listado, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(barra->value(), 0);
    const QRect fila = tabla->visualRect(tabla->model()->index(3, 0));
    QTest::mouseClick(listado->windowHandle(), Qt::LeftButton, {}, tabla->viewport()->mapTo(listado, fila.center()));
    EXPECT_EQ(tabla->currentIndex().row(), 3);

    // Escape closes the listing and leaves the editor as it was, in use again.
    Tecla(listado, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Listado(), nullptr);
    EXPECT_TRUE(gVisorListado().Ventanas().empty());
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), &frm);
    EXPECT_EQ(email->text(), correo);
    EXPECT_TRUE(dlg_->Mensajes().empty());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    EXPECT_EQ(QApplication::focusWidget(), email);
    Tecla(&frm, Qt::Key_End);
    Tecla(&frm, Qt::Key_X);
    EXPECT_EQ(email->text(), correo + "x");

    // F7 again: one listing again.
    Tecla(&frm, Qt::Key_F7);
    ASSERT_NE(Listado(), nullptr);
    EXPECT_EQ(gVisorListado().Ventanas().size(), 1u);
    Tecla(Listado(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gVisorListado().Ventanas().empty());
    EXPECT_TRUE(frm.isVisible());
  });
}

}  // namespace
}  // namespace tamblor::pruebas
