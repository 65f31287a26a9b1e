// Whether the desktop has a program for a file's type, asked before the
// file is handed to it: a desktop hands any file on and says nothing when
// no program takes it.
#pragma once

#include <QString>

namespace tamblor {

// True on a desktop (X11 or Wayland) that names a program for the file's
// type, and wherever there is no desktop to ask (the request then goes on
// as before). False when the desktop names none or cannot be asked.
bool HayProgramaAsociado(const QString& archivo);

}  // namespace tamblor
