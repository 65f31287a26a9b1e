/*
 * Builds the program's SQLite database files from embedded scripts. CrearConScript makes sure an
 * empty file exists in WAL mode and points TAMBLOR_DATOS at the folder while the engine connects.
 * It then runs the script's GO-separated batches one at a time, and after them an optional
 * follow-up on the same connection. CrearBase runs the schema this way, adds the triggers through
 * a direct SQLite handle, then loads demo rows, guests and articles in that order, each only after
 * the step before it succeeded. Each builder returns an empty text on success and the error text
 * otherwise.
 */
#include "db/CrearBase.h"

#include "db/Insercion.h"
#include "datos/AccesoDatos.h"
#include "platform/Utilidades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <functional>

namespace tamblor::datos {

namespace {

// Sets TAMBLOR_DATOS for the time of one build and puts the old value back.
class CarpetaDatos {
 public:
  // Remembers whether the variable was set and what it held, then sets it to the folder's absolute
  // path.
  explicit CarpetaDatos(const QString& carpeta)
      : habia_(qEnvironmentVariableIsSet("TAMBLOR_DATOS")), anterior_(qgetenv("TAMBLOR_DATOS")) {
    qputenv("TAMBLOR_DATOS", QDir(carpeta).absolutePath().toUtf8());
  }
  ~CarpetaDatos() {
    if (habia_)
      qputenv("TAMBLOR_DATOS", anterior_);
    else
      qunsetenv("TAMBLOR_DATOS");
  }

 private:
  bool habia_;
  QByteArray anterior_;
};

// Splits a script into batches at lines that are only GO, in any case. Whole-line `--` comments
// are dropped and blank batches are skipped: the lines A, GO, -- x, GO, B give two batches, "A"
// and "B", each ending in a newline.
QStringList Lotes(const QString& script) {
  QStringList lotes;
  QString actual;
  for (const QString& linea : script.split(QLatin1Char('\n'))) {
    if (linea.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
      if (!actual.trimmed().isEmpty()) lotes << actual;
      actual.clear();
    } else if (!linea.trimmed().startsWith(QLatin1String("--"))) {
      actual += linea + QLatin1Char('\n');
    }
  }
  if (!actual.trimmed().isEmpty()) lotes << actual;
  return lotes;
}

// Deletes the database together with its WAL, shared-memory and journal files, so a replaced
// database starts without a leftover log.
void BorrarArchivo(const QString& archivo) {
  for (const char* extra : {"", "-wal", "-shm", "-journal"}) QFile::remove(archivo + QLatin1String(extra));
}

// Compares ignoring ASCII case over the shorter length, then puts the shorter text first: "abc"
// sorts before "ABCD".
int CompararSinMayusculas(void*, int n1, const void* t1, int n2, const void* t2) {
  const int r = sqlite3_strnicmp(static_cast<const char*>(t1), static_cast<const char*>(t2), n1 < n2 ? n1 : n2);
  return r != 0 ? r : n1 - n2;
}

// The triggers are SQLite's own dialect, not T-SQL: they go straight to the
// file. The engine's collation is only named by the tables here, never used.
QString CrearDisparadores(const QString& archivo) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(archivo.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    return error;
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_create_collation(db, "TAMBLOR_CI_AI", SQLITE_UTF8, nullptr, CompararSinMayusculas);
  char* mensaje = nullptr;
  QString error;
  if (sqlite3_exec(db, LeerScript(QStringLiteral("sqlite-disparadores.sql")).toUtf8().constData(), nullptr, nullptr,
                   &mensaje) != SQLITE_OK)
    error = QStringLiteral("disparadores: ") + QString::fromUtf8(mensaje ? mensaje : sqlite3_errmsg(db));
  // sqlite3_free does nothing on null, so the message is freed whether or not exec set one.
  sqlite3_free(mensaje);
  sqlite3_close(db);
  return error;
}

// Opens (and so creates) "<carpeta>/<nombre>.db" and runs a script on it.
QString CrearConScript(const QString& carpeta, const QString& nombre, const QString& script, bool reemplazar,
                       const std::function<QString(AccesoDatos&)>& despues) {
  if (!QDir().mkpath(carpeta)) return QStringLiteral("No se pudo crear la carpeta ") + carpeta;
  const QString archivo = QDir(carpeta).filePath(nombre + QStringLiteral(".db"));
  // With `reemplazar` the old file and its side files go first, so the script runs on a new
  // database.
  if (reemplazar) BorrarArchivo(archivo);

  // The engine opens only existing files; an empty one is all it needs.
  if (!QFileInfo::exists(archivo)) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(archivo.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite keeps WAL mode in the file itself, so the engine's later connections find it already
    // set.
    if (rc == SQLITE_OK) sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The handle is closed before the result is checked, because open can leave a handle behind
    // even when it fails.
    if (rc != SQLITE_OK) return QStringLiteral("No se pudo crear ") + archivo;
  }

  // Declared before `a`, so the variable is put back only after the connection has been destroyed.
  CarpetaDatos entorno(carpeta);
  AccesoDatos a;
  a.BaseDatos(nombre);
  a.Conectar();
  if (!a.Conectado()) {
    const QString errores = ListaErrores(a);
    return QStringLiteral("No se pudo abrir ") + archivo + (errores.isEmpty() ? QString() : QStringLiteral(": ") + errores);
  }
  a.ConexionADO().Errors().Clear();
  // As the server's tools do: "GO" lines end a batch, and each batch goes
  // on its own, so an error names its batch.
  QStringList errores;
  for (const QString& lote : Lotes(LeerScript(script))) {
    // The error names the batch by its first line.
    if (!a.EjecutarSQL(lote)) errores << ListaErrores(a) + QStringLiteral("\n  en: ") + lote.trimmed().section(QLatin1Char('\n'), 0, 0);
  }
  // If any batch failed, every error is returned together and `despues` does not run.
  if (!errores.isEmpty()) return errores.join(QLatin1Char('\n'));
  QString error = despues ? despues(a) : QString();
  a.Conectado(false);
  return error;
}

}  // namespace

// Reads a script from the program's resources. A missing script gives an empty text, which Lotes
// turns into no batches.
QString LeerScript(const QString& nombre) {
  QFile f(QStringLiteral(":/db/") + nombre);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

QString ClaveCodigo(const QString& codigo, int ancho) {
  // The utility component's key form ("   1" for 1 at width 4), so that the
  // demo rows match what the program writes and looks up.
  return Utilidades().FormatearCodigo(codigo, ancho);
}

// Mod-11 check digit over ten digits. It returns -1 for a wrong length, a non-digit, or a
// remainder that gives 10. Example: 2012345678 weighs to 148, 148 % 11 is 5, and 11 - 5 gives 6.
int DigitoCuit(const QString& diezDigitos) {
  static constexpr int kPesos[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
  if (diezDigitos.size() != 10) return -1;
  int suma = 0;
  for (int i = 0; i < 10; ++i) {
    if (!diezDigitos[i].isDigit()) return -1;
    suma += diezDigitos[i].digitValue() * kPesos[i];
  }
  const int dv = 11 - suma % 11;
  if (dv == 11) return 0;
  return dv == 10 ? -1 : dv;
}

QString CrearBase(const QString& carpeta, const QString& nombre, const OpcionesDatos& o) {
  const QString archivo = QDir(carpeta).filePath(nombre + QStringLiteral(".db"));
  QString error = CrearConScript(carpeta, nombre, QStringLiteral("esquema.sql"), o.reemplazar, nullptr);
  if (!error.isEmpty()) return error;
  error = CrearDisparadores(archivo);
  // Without demo, guests or articles, the base is finished after the schema and triggers.
  if (!error.isEmpty() || (!o.demo && o.huespedes <= 0 && o.articulos <= 0)) return error;

  CarpetaDatos entorno(carpeta);
  AccesoDatos a;
  a.BaseDatos(nombre);
  a.Conectar();
  if (!a.Conectado()) return QStringLiteral("No se pudo abrir ") + archivo;
  a.ConexionADO().Errors().Clear();
  if (o.demo) error = CargarDatosDemo(a, o.fechaBase.isValid() ? o.fechaBase : QDate::currentDate(), o.semilla);
  if (error.isEmpty() && o.huespedes > 0) error = GenerarHuespedes(a, o.huespedes, o.semilla, o.huespedesAlAzar);
  if (error.isEmpty() && o.articulos > 0) error = GenerarArticulos(a, o.articulos, o.semilla);
  a.Conectado(false);
  return error;
}

QString CrearBaseEstadisticas(const QString& carpeta, const QString& nombre) {
  // Always replaces the file. After the script it adds a TIMEOUT row to TA_CONFIGURACION, and
  // returns the engine's errors if that insert fails.
  return CrearConScript(carpeta, nombre, QStringLiteral("completovre.sql"), true, [](AccesoDatos& a) {
    if (a.EjecutarSQL(QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave,Valor,ValorAux,Grupo,PoliticaNegocio) "
                                     "VALUES ('TIMEOUT','360','','BaseDeDatos',0)")))
      return QString();
    return ListaErrores(a);
  });
}

}  // namespace tamblor::datos
