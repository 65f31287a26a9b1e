// Starting another program of the suite with the open connection, and
// opening a document with the desktop's program for its type.
#pragma once

#include <QString>

namespace tamblor {

// The parameter string handed to the started program, built from the main
// connection (never the statistics one), the logged-in user and the cash box.
QString CadenaParametrosLanzador(const QString& parametroAdicional);

// The program to start for `comando`: a name in the program's folder, with or
// without "SHELL:" before it, or "SHELL:" and a full path (one with a
// separator). A name without extension is resolved to the executable file.
QString ProgramaMenuExes(const QString& comando);

// Starts the program with the parameter string as its command line, without
// waiting for it. `idTarea` gets the process number when it started. A
// command with no program name shows the "Opcion no Implementada!" box at
// once; a program that cannot be started goes to the error dialog, and then
// the same box tells the user.
void MenuExes(const QString& comando, const QString& parametroAdicional, long long& idTarea);

// Opens the file with the desktop's program for its type; a path with blanks
// is quoted once. Errors reach the caller.
void AbrirArchivo(const QString& archivo, bool mostrar);

}  // namespace tamblor
