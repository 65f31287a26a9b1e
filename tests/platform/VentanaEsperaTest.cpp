/*
 * Exercises the wait window through showing, updating and closing it. It also covers machine
 * information: the computer name, the temporary folder, the user name, and opening files through
 * QDesktopServices. The test redirects those files to a local receiver instead of desktop
 * programs.
 */
#include "platform/InfoEquipo.h"
#include "platform/VentanaEspera.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QUrl>

#include "comun/ImprimirQt.h"

#include <gtest/gtest.h>

using namespace tamblor;

TEST(VentanaEspera, MostrarActualizarCerrar) {
  VentanaEspera e;
  e.CerrarEspera();  // none open: nothing happens
  EXPECT_FALSE(e.Visible());

  e.MostrarEspera("Exportando a Excel", 0);
  ASSERT_TRUE(e.Visible());
  EXPECT_EQ(e.Ventana()->windowTitle(), "Exportando a Excel");
  EXPECT_FALSE(e.Ventana()->isModal());

  // The detail text must reach the lblDetalle label itself, not only the value Detalle() returns.
  e.ActualizarEspera(0, "Exportando a Excel", "Espere Por Favor", "3 de 10");
  EXPECT_EQ(e.Titulo(), "Exportando a Excel");
  EXPECT_EQ(e.Mensaje(), "Espere Por Favor");
  EXPECT_EQ(e.Detalle(), "3 de 10");
  EXPECT_EQ(e.Ventana()->findChild<QLabel*>("lblDetalle")->text(), "3 de 10");

  e.ActualizarEspera(0, "Cargando Datos");  // the other texts stay
  EXPECT_EQ(e.Titulo(), "Cargando Datos");
  EXPECT_EQ(e.Mensaje(), "Espere Por Favor");

  e.CerrarEspera();
  EXPECT_FALSE(e.Visible());
  // Closing destroys the window, so Ventana() returns null and a second close finds nothing to do.
  EXPECT_EQ(e.Ventana(), nullptr);
  e.CerrarEspera();

  // Shown again, it starts clean.
  e.MostrarEspera("Cargando", 1);
  EXPECT_TRUE(e.Visible());
  // A new window does not inherit the message of the one that was closed.
  EXPECT_EQ(e.Mensaje(), "");
}

TEST(VentanaEspera, UnaActualizacionPorFilaDejaSiempreElUltimoTexto) {
  VentanaEspera e;
  e.MostrarEspera("Exportando a Excel", 0);
  // Far more updates than repaints: the texts are the last ones all the same.
  for (int r = 1; r <= 5000; ++r)
    e.ActualizarEspera(0, "Exportando a Excel", "Espere Por Favor", QString::number(r) + " de 5000");
  EXPECT_EQ(e.Detalle(), "5000 de 5000");
  // No events are pumped between the updates, yet the label itself must show the last text.
  EXPECT_EQ(e.Ventana()->findChild<QLabel*>("lblDetalle")->text(), "5000 de 5000");
  e.CerrarEspera();
}

namespace {

// setUrlHandler calls the handler by its method name, so Abrir must stay a slot under that exact
// name.
class Receptor : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void Abrir(const QUrl& url) { urls << url; }
};

}  // namespace

TEST(InfoEquipo, DatosDelEquipo) {
  InfoEquipo e;
  EXPECT_FALSE(e.NombreEquipo().isEmpty());
  EXPECT_TRUE(e.CarpetaTemporal().endsWith('/'));
  EXPECT_TRUE(QDir(e.CarpetaTemporal()).exists());
  qputenv("USER", "op1");
  // The user name is read from USER when asked, so the value set just before is returned.
  EXPECT_EQ(e.UsuarioWindows(), "op1");
  Variante r;
  // Even with a null control, the call reports true through r.
  e.VerificarControl("x", nullptr, &r);
  EXPECT_TRUE(r.ABooleano());
}

TEST(InfoEquipo, AbrirArchivoConElProgramaDelEscritorio) {
  Receptor receptor;
  // URLs with the "file" scheme go to the receiver instead of a desktop program.
  QDesktopServices::setUrlHandler("file", &receptor, "Abrir");
  InfoEquipo e;
  EXPECT_TRUE(e.AbrirArchivoShell(0, "", "/tmp/Script957.TXT", "", "", 6));
  // Surrounding quotes are removed before the path becomes a URL, while the blanks inside it stay.
  EXPECT_TRUE(e.AbrirArchivoShell(0, "", "\"/tmp/con blancos/libro.xlsx\"", "", "", 0));
  // A blank path returns false and opens nothing, which is why only two URLs arrive.
  EXPECT_FALSE(e.AbrirArchivoShell(0, "", "  ", "", "", 6));
  // The handler is removed before the assertions, so a failed check does not leave it installed.
  QDesktopServices::unsetUrlHandler("file");
  ASSERT_EQ(receptor.urls.size(), 2);
  EXPECT_EQ(receptor.urls[0].toLocalFile(), "/tmp/Script957.TXT");
  EXPECT_EQ(receptor.urls[1].toLocalFile(), "/tmp/con blancos/libro.xlsx");
}

#include "VentanaEsperaTest.moc"
