// Program-wide seams: the end of the program and the event pump.
#pragma once

#include <QString>

#include <functional>

namespace tamblor {

// Thrown by the test interceptor of FinalizarPrograma, so that a test sees
// where the program would have ended.
struct ProgramaFinalizado {
  int codigo;
};

// "The program ends": by default quits the process at once.
[[noreturn]] void FinalizarPrograma(int codigo = 0);
// Replaces what FinalizarPrograma does; the function must not return
// (throw ProgramaFinalizado in tests). Null restores the default.
void InterceptarFinPrograma(std::function<void(int)> f);

// Lets the event loop run once, when there is one.
void BombearEventos();
// Repaints the visible windows at once without running any event, timer or
// input: for a wait in which nothing else may happen. Only on the
// user-interface thread; elsewhere it does nothing.
void RepintarVentanas();

// The folder of the executable, ending in a separator.
QString CarpetaPrograma();
// Tests and tools may place the program folder elsewhere; an empty text
// gives back the executable's folder.
void FijarCarpetaPrograma(const QString& carpeta);

}  // namespace tamblor
