/*
 * Gives each test its own hotel database. A schema is built once per process for each kind (demo
 * or not) and copied into the fixture's temporary folder. TAMBLOR_DATOS is pointed at that folder,
 * and then either the fixture's own AccesoDatos or gConexion() is connected to the copy. Ejecutar,
 * Valor and Contar all go through Conexion(), clear the error list before running, and turn any
 * error into a test failure. The destructor disconnects the fixture's own connection, calls
 * ReiniciarComponentes and unsets the variable.
 */
#include "comun/BaseDePrueba.h"

#include "db/Insercion.h"

#include "db/CrearBase.h"
#include "datos/ComponentesDatos.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

namespace tamblor::pruebas {

namespace {

// Building the schema costs far more than copying a file: each kind of
// database is built once per process and copied for every test. A death
// test's child runs the static destructors and takes the folder with it:
// then it is built again.
QString Plantilla(bool demo) {
  // Keyed by the demo flag, so each kind gets one folder. The map is static, so the folders
  // outlive single tests.
  static std::map<bool, std::unique_ptr<QTemporaryDir>> carpetas;
  auto& dir = carpetas[demo];
  // A folder object whose file is gone is treated as absent and replaced, not reused.
  if (!dir || !QFile::exists(QDir(dir->path()).filePath(QStringLiteral("Plantilla.db")))) {
    dir = std::make_unique<QTemporaryDir>();
    datos::OpcionesDatos o;
    o.demo = demo;
    o.fechaBase = QDate(2024, 6, 11);
    // An empty text means success. On failure the test is only marked failed, and the returned
    // path may then not exist, so the copy in the constructor fails as well.
    const QString error = datos::CrearBase(dir->path(), QStringLiteral("Plantilla"), o);
    if (!error.isEmpty()) ADD_FAILURE() << "No se pudo crear la base de prueba:\n" << error.toStdString();
  }
  return QDir(dir->path()).filePath(QStringLiteral("Plantilla.db"));
}

}  // namespace

QString ErroresDe(AccesoDatos& a) { return datos::ListaErrores(a); }

void CrearArchivoBaseVacio(const QString& archivo) {
  // Removed together so that no WAL or shared-memory file from an earlier database at this path is
  // left beside the new one.
  for (const char* extra : {"", "-wal", "-shm"}) QFile::remove(archivo + QLatin1String(extra));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(archivo.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
            SQLITE_OK);
  // Switching to WAL writes the header, so the closed file is no longer zero bytes.
  EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

BaseDePrueba::BaseDePrueba() : BaseDePrueba(Opciones{}) {}

BaseDePrueba::BaseDePrueba(Opciones opciones) : o_(std::move(opciones)) {
  // o_ is declared before dir_, so both exist here. The copy must come before the connect below,
  // and it needs a fresh destination because QFile::copy will not overwrite.
  if (!QFile::copy(Plantilla(o_.demo), Archivo())) ADD_FAILURE() << "No se pudo copiar la base de prueba";
  qputenv("TAMBLOR_DATOS", dir_.path().toUtf8());
  // When propia_ stays null, Conexion() hands out gConexion().
  if (!o_.conexionGlobal) propia_ = std::make_unique<AccesoDatos>();
  AccesoDatos& a = Conexion();
  a.BaseDatos(o_.base);
  a.Conectar();
  if (!a.Conectado()) ADD_FAILURE() << "No se pudo abrir la base de prueba: " << ErroresDe(a).toStdString();
  a.ConexionADO().Errors().Clear();
}

BaseDePrueba::~BaseDePrueba() {
  if (propia_) propia_->Conectado(false);
  propia_.reset();
  ReiniciarComponentes();
  qunsetenv("TAMBLOR_DATOS");
}

AccesoDatos& BaseDePrueba::Conexion() { return propia_ ? *propia_ : gConexion(); }

QString BaseDePrueba::Archivo() const { return QDir(dir_.path()).filePath(o_.base + QStringLiteral(".db")); }

bool BaseDePrueba::Ejecutar(const QString& sql) {
  AccesoDatos& a = Conexion();
  a.ConexionADO().Errors().Clear();
  // Both must hold: a statement that reports success but leaves an error in the list still fails
  // the test.
  if (a.EjecutarSQL(sql) && a.ConexionADO().Errors().Count() == 0) return true;
  ADD_FAILURE() << "Falló la sentencia de la prueba:\n" << sql.toStdString() << "\n" << ErroresDe(a).toStdString();
  return false;
}

Variante BaseDePrueba::Valor(const QString& sql) {
  AccesoDatos& a = Conexion();
  a.ConexionADO().Errors().Clear();
  Recordset rs;
  if (!a.AbrirRecordset(sql, rs) || a.ConexionADO().Errors().Count() > 0) {
    ADD_FAILURE() << "Falló la consulta de la prueba:\n" << sql.toStdString() << "\n" << ErroresDe(a).toStdString();
    return {};
  }
  // No row gives an empty Variante, the same value a failed query returns.
  Variante v = rs.Eof() ? Variante() : rs.Fields(0).Value();
  a.CerrarRecordset(rs);
  return v;
}

int64_t BaseDePrueba::Contar(const QString& desde) {
  // `desde` is appended as given, so it may carry a condition: "Control_Acceso WHERE x = 1"
  // becomes "SELECT COUNT(*) FROM Control_Acceso WHERE x = 1".
  return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + desde).AEntero();
}

}  // namespace tamblor::pruebas
