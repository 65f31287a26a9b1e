// The statistics database and its login: the login is asked for at every
// start, and a missing database is created with its users, roles and the
// objects script that ships beside the program.
#pragma once

#include "platform/Variante.h"

#include <QString>

namespace tamblor {

class AccesoDatos;

// The objects script of the statistics database, in the program folder.
inline const QString kScriptObjetosEstadisticas = QStringLiteral("completovre.sql");
// The database-creation script written to the temporary folder.
inline const QString kScriptCreacionBase = QStringLiteral("CDB7.SQL");

// Makes sure the login exists on the server of the main connection; when
// the server reports its default database missing, creates it. A null
// `conexion` becomes gConexion(), in the caller's variable too. The result
// is an empty value.
Variante CrearLoginUsuario(const QString& baseDefecto, const QString& login, const QString& clave,
                           AccesoDatos*& conexion);

// Writes and runs the creation script of `nombreBase` (trimmed in place),
// with `login` and `clave` as its login, then points the statistics
// connection at it and runs the objects script. False when the objects
// script is missing or the statistics connection does not open; else Empty.
Variante CrearBaseDatos(const QString& servidor, const QString& login, const QString& clave, QString& nombreBase);

// Writes the creation script as a new file readable by its owner only.
bool EscribirScriptCreacion(const QString& ruta, const QString& texto);

// A statistics database without its configuration table (its creation was
// cut short) gets its objects script now. True when the script ran.
bool CompletarBaseEstadisticas(AccesoDatos& est, const QString& nombreBase);

// The text of the creation script (lines ended by CR LF; the first three
// carry an extra CR).
QString TextoScriptCreacionBase(const QString& nombreBase, const QString& login, const QString& clave);

// The Oracle user, roles and grants, one command text.
QString TextoLoginOracle(const QString& login, const QString& clave);

}  // namespace tamblor
