/*
 * Checks the platform layer's process-wide services. These are ending the program through a
 * replaceable interceptor, pumping Qt events, and the program folder with its override. They also
 * include the shared components, which stay the same object until ReiniciarComponentes replaces
 * them.
 */
#include "platform/ArchivoIni.h"
#include "datos/AyudaFormularios.h"
#include "platform/ComponenteInicio.h"
#include "datos/ComponentesDatos.h"
#include "platform/InfoEquipo.h"
#include "platform/Programa.h"
#include "platform/Utilidades.h"
#include "platform/VentanaEspera.h"

#include <QCoreApplication>
#include <QTimer>

#include "comun/ImprimirQt.h"

#include <gtest/gtest.h>

using namespace tamblor;

TEST(Programa, FinInterceptado) {
  int visto = -1;
  // The interceptor throws so that control comes back to the test instead of the process ending.
  InterceptarFinPrograma([&](int codigo) {
    visto = codigo;
    throw ProgramaFinalizado{codigo};
  });
  try {
    FinalizarPrograma(3);
    FAIL() << "the program went on";
  } catch (const ProgramaFinalizado& f) {
    EXPECT_EQ(f.codigo, 3);
  }
  EXPECT_EQ(visto, 3);

  // An interceptor that returns still stops the caller.
  InterceptarFinPrograma([&](int codigo) { visto = codigo + 10; });
  // Called with no code, the interceptor sees 0, so visto becomes 0 + 10 = 10; the throw shows
  // that FinalizarPrograma stops the caller itself even when the interceptor returns.
  EXPECT_THROW(FinalizarPrograma(), ProgramaFinalizado);
  EXPECT_EQ(visto, 10);
  // Clearing the interceptor restores the real exit that FinPorDefectoTerminaElProceso relies on.
  InterceptarFinPrograma(nullptr);
}

TEST(Programa, FinPorDefectoTerminaElProceso) {
  // EXPECT_EXIT runs the call in a child process, so the real exit with code 7 is checked without
  // ending the test run.
  EXPECT_EXIT(FinalizarPrograma(7), ::testing::ExitedWithCode(7), "");
}

TEST(Programa, BombearEventos) {
  bool corrio = false;
  QTimer::singleShot(0, [&] { corrio = true; });
  // A zero-delay timer fires only when events are processed, so a few pumps must be enough to run
  // it.
  for (int i = 0; i < 5 && !corrio; ++i) BombearEventos();
  EXPECT_TRUE(corrio);
}

TEST(Programa, CarpetaPrograma) {
  EXPECT_EQ(CarpetaPrograma(), QCoreApplication::applicationDirPath() + "/");
  FijarCarpetaPrograma("/tmp/otra");
  EXPECT_EQ(CarpetaPrograma(), "/tmp/otra/");
  // Backslashes become slashes and a single trailing slash is kept, while an empty folder brings
  // back the application's own.
  FijarCarpetaPrograma("C:\\Corvana\\");
  EXPECT_EQ(CarpetaPrograma(), "C:/Corvana/");
  FijarCarpetaPrograma("");
  EXPECT_EQ(CarpetaPrograma(), QCoreApplication::applicationDirPath() + "/");
}

TEST(Componentes, UnoPorProgramaHastaReiniciar) {
  ReiniciarComponentes();
  Utilidades* u = &gUtil();
  EXPECT_EQ(u, &gUtil());
  EXPECT_EQ(&gEquipo(), &gEquipo());
  EXPECT_EQ(&gArchivoIni(), &gArchivoIni());
  EXPECT_EQ(&gAyudaForm(), &gAyudaForm());
  EXPECT_EQ(&gEspera(), &gEspera());
  gComponenteInicio().AsignarRuta("/opt/x/");
  EXPECT_EQ(gComponenteInicio().Ruta(), "/opt/x/");
  ReiniciarComponentes();
  EXPECT_EQ(gComponenteInicio().Ruta(), "");
}

TEST(Componentes, ReiniciarCierraLaVentanaDeEspera) {
  gEspera().MostrarEspera("Cargando");
  // QPointer turns null when the widget is deleted, which is how the reset is seen to close the
  // window.
  QPointer<QWidget> v = gEspera().Ventana();
  ASSERT_TRUE(v);
  ReiniciarComponentes();
  EXPECT_FALSE(v);
}
