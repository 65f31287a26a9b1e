// The file of an embedded database, looked at when the engine opens it and
// before anything is written to it: a file that is not a usable database is
// refused with one error that names it, and is left exactly as it was.
// Cheap: the header and a read of the schema, no integrity check.
#pragma once

#include <QString>

struct sqlite3;

namespace tamblor {

// The server's numbers for a database file that cannot be used: one that
// cannot be opened as needed (a folder in its place, read-only), and one
// that is not a valid database (no bytes, another kind of file, damaged).
inline constexpr long kNativoArchivoInaccesible = 5120;
inline constexpr long kNativoArchivoNoValido = 5172;

struct FalloArchivo {
  long nativo = 0;  // 0: nothing found
  QString descripcion;
  explicit operator bool() const { return nativo != 0; }
};

// Before SQLite opens `ruta`, the file of database `base`: a folder in its
// place, no bytes (SQLite would make a new database of it), or a header
// that is not SQLite's. A file that does not exist is not looked at.
FalloArchivo RevisarArchivoBase(const QString& base, const QString& ruta);

// Once open as `esquema` ("main", or the name it is attached under): its
// schema can be read and, with `escribir`, the connection may write to it.
FalloArchivo RevisarBaseAbierta(sqlite3* db, const QString& esquema, const QString& base, const QString& ruta,
                                bool escribir);

// What a failure of SQLite on that file (its extended code) says of the
// file; nothing when it says nothing of it (another writer's lock, say).
FalloArchivo FalloDelArchivo(int codigo, const QString& base, const QString& ruta);

}  // namespace tamblor
