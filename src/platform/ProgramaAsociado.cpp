/*
 * Tells whether the desktop names a program for a file's type. On Linux under X11 or Wayland it
 * needs both xdg tools, derives the MIME type from the file and asks xdg-mime. Every other
 * platform, and any other Qt platform plugin, always answers true.
 */
#include "platform/ProgramaAsociado.h"

#include <QGuiApplication>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace tamblor {

bool HayProgramaAsociado(const QString& archivo) {
#if defined(Q_OS_LINUX)
  const QString plataforma = QGuiApplication::platformName();
  if (plataforma != QLatin1String("xcb") && plataforma != QLatin1String("wayland")) return true;
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (xdgMime.isEmpty() || xdgOpen.isEmpty()) return false;
  const QString tipo = QMimeDatabase().mimeTypeForFile(archivo).name();
  QProcess p;
  p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), tipo});
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(1000);
    return false;
  }
  // A default exists only when xdg-mime exits with 0 and prints a non-blank name.
  return p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty();
#else
  (void)archivo;
  return true;
#endif
}

}  // namespace tamblor
