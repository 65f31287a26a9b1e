// The workstation component: machine, user, temporary folder, and opening a
// file with the desktop's program for its type.
#pragma once

#include "platform/Variante.h"

#include <QString>

class QWidget;

namespace tamblor {

class InfoEquipo {
 public:
  QString NombreEquipo() const;
  // The user logged into the operating system.
  QString UsuarioWindows() const;
  // The system's temporary folder, ending in a separator.
  QString CarpetaTemporal() const;
  // Opens the file with the desktop's program for its type. A path enclosed
  // in double quotes is taken without them. The window, operation,
  // parameters, folder and show code are accepted as callers pass them;
  // the desktop decides how the file is shown. Tests catch the request with
  // QDesktopServices::setUrlHandler("file", ...). True when it was handed on.
  bool AbrirArchivoShell(long ventana, const QString& operacion, const QString& archivo,
                         const QString& parametros = {}, const QString& carpeta = {}, int mostrar = 1) const;
  // Whether the control may be used on this workstation: every control may.
  void VerificarControl(const QString& texto, QWidget* control, Variante* resultado = nullptr) const;
};

}  // namespace tamblor
