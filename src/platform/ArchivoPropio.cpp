/*
 * Creates files exclusively with owner-only permissions and moves them to their final name without
 * overwriting anything already there.
 */
#include "platform/ArchivoPropio.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tamblor {

bool CrearArchivoPropio(const QString& ruta) {
  QFile f(ruta);
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    return false;
  f.close();
  return true;
}

bool RenombrarSinReemplazar(const QString& desde, const QString& hacia, bool* existia) {
  if (existia) *existia = false;
  const QByteArray origen = QFile::encodeName(desde);
  const QByteArray destino = QFile::encodeName(hacia);
#ifdef RENAME_NOREPLACE
  // With RENAME_NOREPLACE the rename refuses in one step when the target exists.
  if (::renameat2(AT_FDCWD, origen.constData(), AT_FDCWD, destino.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) {
    if (existia) *existia = true;
    return false;
  }
  // Some file systems lack the flag; a hard link is just as exclusive.
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // link fails with EEXIST when the name is taken; after it succeeds the old name is unlinked,
  // leaving the file under the new name only.
  if (::link(origen.constData(), destino.constData()) != 0) {
    if (existia) *existia = errno == EEXIST;
    return false;
  }
  ::unlink(origen.constData());
  return true;
}

}  // namespace tamblor
