// The tests that need a real window system: the program starts a virtual X
// screen of its own with a window manager, and Qt runs on its xcb platform
// there instead of offscreen.
#include "PantallaX.h"

#include "platform/Dialogos.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

namespace tamblor::pruebas {
namespace {
PantallaX* gPantalla = nullptr;
}
PantallaX& Pantalla() { return *gPantalla; }
}  // namespace tamblor::pruebas

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Declared before the application, it outlives its connection to the screen.
  tamblor::pruebas::PantallaX pantalla;
  QString error;
  if (!pantalla.Iniciar(error)) {
    std::fprintf(stderr, "No se pudo preparar la pantalla virtual: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  tamblor::pruebas::gPantalla = &pantalla;
  qputenv("DISPLAY", pantalla.Nombre().toLatin1());
  qputenv("QT_QPA_PLATFORM", "xcb");
  // Qt's coordinates are the screen's, as the test's mouse needs them.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  qunsetenv("QT_SCALE_FACTOR");
  qputenv("TAMBLOR_PADRON_URL", "http://127.0.0.1:9");
  QApplication app(argc, argv);
  tamblor::InstalarDialogos(std::make_unique<tamblor::DialogosGuionados>());
  return RUN_ALL_TESTS();
}
