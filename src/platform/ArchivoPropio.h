// Files written in a shared folder: made new and readable by their owner
// alone, and put under their final name only once complete.
#pragma once

#include <QString>

namespace tamblor {

// Creates the file, which must not exist yet (a link left under that name
// counts as existing), with read and write for the owner only. False when
// it cannot be made.
bool CrearArchivoPropio(const QString& ruta);

// Gives the file its final name in one step, in the same folder; fails,
// without touching either file, when something already has that name.
// `*existia` tells that case apart.
bool RenombrarSinReemplazar(const QString& desde, const QString& hacia, bool* existia = nullptr);

}  // namespace tamblor
