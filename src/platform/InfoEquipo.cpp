/*
 * Answers questions about the machine and the session from Qt and the environment, and opens a
 * file through the desktop services once HayProgramaAsociado accepts it.
 */
#include "platform/InfoEquipo.h"

#include "platform/ProgramaAsociado.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QUrl>

namespace tamblor {

QString InfoEquipo::NombreEquipo() const { return QSysInfo::machineHostName(); }

QString InfoEquipo::UsuarioWindows() const {
  // The first non-blank variable wins, checked in the order USER, LOGNAME, then USERNAME; when
  // none is set, the result is empty.
  for (const char* variable : {"USER", "LOGNAME", "USERNAME"}) {
    const QString valor = qEnvironmentVariable(variable).trimmed();
    if (!valor.isEmpty()) return valor;
  }
  return {};
}

QString InfoEquipo::CarpetaTemporal() const {
  QString carpeta = QDir::tempPath();
  // A trailing slash is added when missing so that callers can append a file name directly.
  if (!carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
  return carpeta;
}

bool InfoEquipo::AbrirArchivoShell(long ventana, const QString& operacion, const QString& archivo,
                                   const QString& parametros, const QString& carpeta, int mostrar) const {
  QString ruta = archivo.trimmed();
  // One pair of surrounding quotes is removed, and backslashes become slashes; a relative path is
  // resolved against carpeta when it is given, and otherwise against the current directory.
  if (ruta.size() >= 2 && ruta.startsWith(QLatin1Char('"')) && ruta.endsWith(QLatin1Char('"'))) {
    ruta = ruta.mid(1, ruta.size() - 2);
  }
  if (ruta.isEmpty()) return false;
  ruta.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QFileInfo(ruta).isRelative() && !carpeta.trimmed().isEmpty()) ruta = QDir(carpeta.trimmed()).filePath(ruta);
  const QString absoluta = QFileInfo(ruta).absoluteFilePath();
  // Returns false without asking the desktop to open anything when HayProgramaAsociado rejects the
  // absolute path.
  if (!HayProgramaAsociado(absoluta)) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(absoluta));
}

void InfoEquipo::VerificarControl(const QString& texto, QWidget* control, Variante* resultado) const {
  if (resultado) *resultado = Variante(true);
}

}  // namespace tamblor
