// The rooms listing that F7 opens over the guest editor, under a real window
// manager, with the user's own mouse and keys: whatever the user does to the
// windows it blocks, it stays above them and keeps the keyboard, and Escape
// hands the editor back.
#include "PantallaX.h"

#include "guests/EntornoHuespedes.h"

#include "datos/ComponentesDatos.h"
#include "datos/VisorListado.h"
#include "grid/VrDbGrid.h"
#include "guests/FrmEditHuesped.h"
#include "guests/FrmEditHuespedcfg.h"
#include "platform/Programa.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <X11/keysym.h>

#include <algorithm>
#include <functional>

#include "comun/EnModal.h"
#include "comun/ImprimirQt.h"

namespace tamblor::pruebas {
namespace {

unsigned long Id(const QWidget* w) { return w->window()->windowHandle()->winId(); }

std::string Rect(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// A point of `ventana` inside its own area that none of `encima` covers,
// `preferido` when it is such a point.
QPoint Descubierto(const QWidget* ventana, std::initializer_list<const QWidget*> encima, QPoint preferido) {
  const QRect r = ventana->geometry();
  const QPoint candidatos[] = {preferido,
                               r.bottomLeft() + QPoint(12, -12),
                               r.bottomRight() + QPoint(-12, -12),
                               r.topLeft() + QPoint(12, 12),
                               r.topRight() + QPoint(-12, 12)};
  for (const QPoint& p : candidatos) {
    if (!r.contains(p)) continue;
    if (std::none_of(encima.begin(), encima.end(), [&](const QWidget* w) { return w->frameGeometry().contains(p); }))
      return p;
  }
  ADD_FAILURE() << "ningún punto de " << ventana->objectName().toStdString() << " queda a la vista";
  return preferido;
}

class ListadoConGestor : public EntornoHuespedes {
 protected:
  ListadoConGestor() { FijarCarpetaPrograma(base_.Carpeta()); }
  ~ListadoConGestor() override {
    ReiniciarComponentes();
    FijarCarpetaPrograma(QString());
  }

  static QWidget* Listado() {
    const auto abiertas = gVisorListado().Ventanas();
    return abiertas.size() == 1 ? abiertas[0] : nullptr;
  }
  static QString Texto(const std::vector<unsigned long>& ids) {
    QStringList l;
    for (unsigned long i : ids) l << QString::number(i, 16);
    return l.join(QLatin1Char(' '));
  }
};

TEST_F(ListadoConGestor, QuedaSobreLoQueBloqueaYEscapeDevuelveElEditor) {
  PantallaX& x = Pantalla();
  const QRect zona = QGuiApplication::primaryScreen()->availableGeometry();
  FrmEditHuesped lista;
  lista.Form_Load();
  lista.setGeometry(zona.adjusted(10, 40, -10, -10));
  lista.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&lista));
  ASSERT_TRUE(QTest::qWaitFor([&] { return x.Activa() == Id(&lista); }, 3000));

  bool abierto = false;
  dlg_->ResponderModal([&](QDialog& d) {
    abierto = true;
    auto& frm = static_cast<FrmEditHuespedcfg&>(d);
    frm.resize(900, 640);
    EnModal(frm, [&] {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
      QLineEdit* campo = frm.Campo(QStringLiteral("email"));
      campo->setFocus();
      ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == campo; }, 3000));
      const QString escrito = campo->text();

      x.Tecla(XK_F7);
      QWidget* listado = nullptr;
      ASSERT_TRUE(QTest::qWaitFor(
          [&] {
            listado = Listado();
            return listado && QGuiApplication::focusWindow() == listado->windowHandle();
          },
          5000));
      EXPECT_EQ(listado->windowTitle(), "Habitaciones");
      const unsigned long idListado = Id(listado), idEditor = Id(&frm), idLista = Id(&lista);
      // The window manager is told whose the listing is, and keeps its buttons.
      EXPECT_EQ(x.DuenioDe(idListado), idEditor);
      const QStringList acciones = x.Acciones(idListado);
      for (const char* a : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                            "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_RESIZE"})
        EXPECT_TRUE(acciones.contains(QLatin1String(a))) << a << ": " << acciones.join(' ').toStdString();
      // Over the editor's middle (both are framed alike), at its full size,
      // the frame the window manager put around it inside the screen.
      EXPECT_EQ(listado->size(), QSize(800, 500));
      EXPECT_LE((listado->geometry().center() - frm.geometry().center()).manhattanLength(), 1)
          << Rect(listado->geometry()) << " " << Rect(frm.geometry());
      QMargins marco;
      EXPECT_TRUE(QTest::qWaitFor([&] { return x.Marco(Id(listado), marco); }, 3000));
      EXPECT_GT(marco.top(), 0);
      EXPECT_TRUE(zona.contains(listado->geometry().marginsAdded(marco))) << Rect(listado->geometry().marginsAdded(marco));

      // The listing above the editor and the list, the active window, Qt's
      // focus window; nothing typed has reached the editor.
      auto arriba = [&] {
        const auto pila = x.Apilado();
        const auto donde = [&](unsigned long id) { return std::find(pila.begin(), pila.end(), id) - pila.begin(); };
        const auto l = donde(idListado);
        return l < static_cast<long>(pila.size()) && l > donde(idEditor) && l > donde(idLista) &&
               x.Activa() == idListado && QGuiApplication::focusWindow() == listado->windowHandle() &&
               !listado->isMinimized();
      };
      auto estado = [&] {
        return "apiladas " + Texto(x.Apilado()).toStdString() + "; listado " + QString::number(idListado, 16).toStdString() +
               ", editor " + QString::number(idEditor, 16).toStdString() + ", lista " +
               QString::number(idLista, 16).toStdString() + "; activa " + QString::number(x.Activa(), 16).toStdString();
      };
      ASSERT_TRUE(QTest::qWaitFor(arriba, 3000)) << estado();

      std::vector<const QWindow*> enfocadas;
      QObject::connect(qApp, &QGuiApplication::focusWindowChanged, listado,
                       [&](QWindow* w) { enfocadas.push_back(w); });
      auto* boton = frm.findChild<QPushButton*>("cmdCacelarReserva");
      ASSERT_NE(boton, nullptr);
      struct Accion {
        const char* que;
        std::function<void()> hacer;
        bool editorEnfocado;  // the editor gets the focus before the listing takes it back
      };
      const Accion acciones_[] = {
          {"un clic en el editor, sobre Cancelar Reserva",
           [&] { x.Clic(Descubierto(&frm, {listado}, boton->mapToGlobal(boton->rect().center()))); }, false},
          {"un clic en la lista de huéspedes detrás",
           [&] { x.Clic(Descubierto(&lista, {&frm, listado}, lista.geometry().center())); }, false},
          {"el editor enfocado por otro programa", [&] { x.Enfocar(idEditor); }, true},
          {"el listado minimizado y el editor pedido desde la barra de tareas",
           [&] {
             x.Minimizar(idListado);
             ASSERT_TRUE(x.Sincronizar());
             x.ActivarDesdeBarra(idEditor);
           },
           false},
      };
      for (const Accion& a : acciones_) {
        SCOPED_TRACE(a.que);
        enfocadas.clear();
        a.hacer();
        ASSERT_TRUE(x.Sincronizar()) << "el gestor de ventanas no responde";
        if (a.editorEnfocado) {
          EXPECT_TRUE(QTest::qWaitFor([&] { return std::count(enfocadas.begin(), enfocadas.end(), frm.windowHandle()); },
                                      3000));
        }
        EXPECT_TRUE(QTest::qWaitFor(arriba, 3000)) << estado();
        EXPECT_EQ(Listado(), listado);
        EXPECT_EQ(campo->text(), escrito);
        EXPECT_TRUE(dlg_->Mensajes().empty());  // "Cancelar Reserva" was not pressed
      }

      // Escape closes the listing alone; the editor takes the keyboard again.
      x.Tecla(XK_Escape);
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            return gVisorListado().Ventanas().empty() && QGuiApplication::focusWindow() == frm.windowHandle() &&
                   x.Activa() == idEditor;
          },
          3000));
      EXPECT_TRUE(frm.isVisible());
      EXPECT_EQ(QApplication::focusWidget(), campo);
      x.Tecla(XK_End);
      x.Tecla(XK_x);
      EXPECT_TRUE(QTest::qWaitFor([&] { return campo->text() == escrito + "x"; }, 3000)) << campo->text().toStdString();
    });
    return int(QDialog::Rejected);
  });

  // The user opens a guest from the list with Enter.
  lista.VrDbGrid1()->MsFlexGrid().Row(1);
  lista.VrDbGrid1()->MsFlexGrid().SetFocus();
  x.Tecla(XK_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return abierto; }, 5000));
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

}  // namespace
}  // namespace tamblor::pruebas
