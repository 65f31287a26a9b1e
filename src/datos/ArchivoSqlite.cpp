#include "datos/ArchivoSqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

#include <sqlite3.h>

namespace tamblor {

namespace {

constexpr char kMarca[] = "SQLite format 3";  // with its NUL: 16 bytes
constexpr qint64 kLargoCabecera = 100;

QString Ruta(const QString& ruta) { return QDir::toNativeSeparators(ruta); }

FalloArchivo NoValido(const QString& base, const QString& ruta, const QString& motivo) {
  return {kNativoArchivoNoValido,
          QStringLiteral("El archivo %1 de la base de datos '%2' %3").arg(Ruta(ruta), base, motivo)};
}

FalloArchivo Danado(const QString& base, const QString& ruta) {
  return NoValido(base, ruta, QStringLiteral("está dañado: no se puede usar."));
}

FalloArchivo NoSeLee(const QString& base, const QString& ruta) {
  return {kNativoArchivoInaccesible,
          QStringLiteral("No se puede abrir el archivo %1 de la base de datos '%2'.").arg(Ruta(ruta), base)};
}

// The page size the header gives: a power of two from 512 to 65536 (which
// the header writes as 1).
bool TamanoPaginaValido(const unsigned char* cabecera) {
  const unsigned tamano = (unsigned{cabecera[16]} << 8) | cabecera[17];
  if (tamano == 1) return true;
  return tamano >= 512 && tamano <= 32768 && (tamano & (tamano - 1)) == 0;
}

}  // namespace

FalloArchivo RevisarArchivoBase(const QString& base, const QString& ruta) {
  const QFileInfo info(ruta);
  if (!info.exists()) return {};
  if (info.isDir())
    return {kNativoArchivoInaccesible,
            QStringLiteral("No se puede abrir la base de datos '%1': en lugar de su archivo %2 hay una carpeta.")
                .arg(base, Ruta(ruta))};
  if (info.size() == 0) return NoValido(base, ruta, QStringLiteral("está vacío (0 bytes): no es una base de datos."));
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return NoSeLee(base, ruta);
  const QByteArray cabecera = f.read(kLargoCabecera);
  if (cabecera.size() < static_cast<qsizetype>(sizeof kMarca) ||
      std::memcmp(cabecera.constData(), kMarca, sizeof kMarca) != 0)
    return NoValido(base, ruta, QStringLiteral("no es una base de datos."));
  if (cabecera.size() < kLargoCabecera ||
      !TamanoPaginaValido(reinterpret_cast<const unsigned char*>(cabecera.constData())))
    return Danado(base, ruta);
  return {};
}

FalloArchivo RevisarBaseAbierta(sqlite3* db, const QString& esquema, const QString& base, const QString& ruta,
                                bool escribir) {
  const QByteArray nombre = esquema.toUtf8();
  // A file SQLite could only open for reading (its permissions): nothing the
  // program writes there would stay.
  if (escribir && sqlite3_db_readonly(db, nombre.constData()) == 1)
    return {kNativoArchivoInaccesible,
            QStringLiteral("El archivo %1 de la base de datos '%2' es de solo lectura: el programa necesita escribir "
                           "en él.")
                .arg(Ruta(ruta), base)};
  // Reading the schema reads every table's definition and checks the
  // header's size against the file: a file cut short or overwritten fails
  // here, not at the first query.
  const QByteArray sql =
      "SELECT COUNT(*) FROM \"" + QByteArray(nombre).replace('"', "\"\"") + "\".sqlite_schema";
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc != SQLITE_OK) rc = sqlite3_extended_errcode(db);
  sqlite3_finalize(st);
  return rc == SQLITE_OK ? FalloArchivo{} : FalloDelArchivo(rc, base, ruta);
}

FalloArchivo FalloDelArchivo(int codigo, const QString& base, const QString& ruta) {
  switch (codigo & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
      return Danado(base, ruta);
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
      return NoSeLee(base, ruta);
    default:
      // Another writer's lock or the like is no fault of the file: the
      // statements that follow meet it as they would have.
      return {};
  }
}

}  // namespace tamblor
