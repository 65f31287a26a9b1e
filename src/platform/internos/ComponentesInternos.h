// Between the files that hold the program-wide objects.
#pragma once

namespace tamblor::internos {

// The database objects live in a file of their own, so that the rest of the
// platform links without the data engine; it registers how to drop them.
void RegistrarReinicio(void (*reiniciar)());

}  // namespace tamblor::internos
