/*
 * Implements the EntornoCore fixture. SetUp points TAMBLOR_DATOS and TEMP at temporary folders and
 * sets the program folder. It then resets shared components, globals, queries, settings and the
 * field and statement caches, installs scripted dialogs and turns program end into a thrown
 * ProgramaFinalizado; TearDown undoes the same steps. The database helpers create .db files in the
 * data folder, build their tables through a short-lived AccesoDatos, and only then connect the
 * global connections by name. Ejecutar and Valor clear the connection's error list before each
 * statement, so only that statement's errors are reported.
 */
#include "EntornoCore.h"

#include "core/Ajustes.h"
#include "core/Consultas.h"
#include "core/Globales.h"
#include "core/Sentencias.h"
#include "datos/ComponentesDatos.h"
#include "platform/Programa.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace tamblor::pruebas {

namespace {

// The administration tables as the suite declares them, in the server's dialect.
const char* const kTablasHotel[] = {
    "CREATE TABLE TA_CONFIGURACION (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, Clave NVARCHAR(100) NOT NULL, "
    "Valor NVARCHAR(1000) NULL, ValorAux NVARCHAR(1000) NULL DEFAULT (''), Grupo NVARCHAR(50) NULL, "
    "PoliticaNegocio BIT NOT NULL DEFAULT (0))",
    "CREATE TABLE ta_usuarios (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, Nombre NVARCHAR(50) NOT NULL, "
    "Unegocio VARCHAR(4) NULL, verproforma BIT NULL)",
    "CREATE TABLE TA_MENU (Clave NVARCHAR(20) NOT NULL PRIMARY KEY, Nombre NVARCHAR(100) NOT NULL, "
    "Proceso NVARCHAR(100) NULL)",
    "CREATE TABLE TA_TAREAS (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, USUARIO NVARCHAR(50) NOT NULL, "
    "TAREA NVARCHAR(20) NOT NULL)",
    "CREATE TABLE Control_Acceso (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, Maquina NVARCHAR(50) NULL, "
    "Usuario NVARCHAR(50) NULL, Formulario NVARCHAR(100) NULL, Tarea NVARCHAR(100) NULL, Ingreso VARCHAR(20) NULL, "
    "NombreUsuario NVARCHAR(50) NULL)",
    "CREATE TABLE AUX_ERR (ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, Proceso NVARCHAR(100) NULL, "
    "Fecha VARCHAR(20) NULL, Error INT NULL, Descripcion NVARCHAR(250) NULL, SQL NTEXT NULL, PC NVARCHAR(50) NULL, "
    "Usuario NVARCHAR(50) NULL)",
    // The suite's cash-box view, as a table: the file database has no writable views of its own.
    "CREATE TABLE V_TA_Cajas (IdCajas VARCHAR(4) NOT NULL PRIMARY KEY, Descripcion NVARCHAR(50) NOT NULL)",
    "CREATE TABLE TA_TIPODOCUMENTO (Codigo VARCHAR(4) NOT NULL PRIMARY KEY, Descripcion NVARCHAR(50) NOT NULL)",
    "CREATE TABLE PADRE_PRUEBA (ID INT NOT NULL PRIMARY KEY)",
    "CREATE TABLE HIJO_PRUEBA (ID INT NOT NULL PRIMARY KEY, IdPadre INT NULL REFERENCES PADRE_PRUEBA (ID))",
};

}  // namespace

void EntornoCore::SetUp() {
  // All three temporary folders must exist, since the environment and program folder point at
  // them.
  ASSERT_TRUE(datos.isValid() && temp.isValid() && programa.isValid());
  qputenv("TAMBLOR_DATOS", datos.path().toUtf8());
  qputenv("TEMP", temp.path().toUtf8());
  FijarCarpetaPrograma(programa.path() + QStringLiteral("/"));
  ReiniciarComponentes();
  ReiniciarGlobales();
  ReiniciarConsultas();
  ReiniciarAjustes();
  gCamposValores.clear();
  gSentencias.clear();
  // guion keeps a non-owning pointer while InstalarDialogos takes ownership, so it is usable only
  // until TearDown installs a replacement.
  auto d = std::make_unique<DialogosGuionados>();
  guion = d.get();
  InstalarDialogos(std::move(d));
  // Turning program end into an exception lets a test catch the exit code instead of the test
  // process ending.
  InterceptarFinPrograma([](int codigo) { throw ProgramaFinalizado{codigo}; });
}

void EntornoCore::TearDown() {
  ReiniciarComponentes();
  ReiniciarGlobales();
  ReiniciarConsultas();
  ReiniciarAjustes();
  gCamposValores.clear();
  gSentencias.clear();
  InterceptarFinPrograma(nullptr);
  // After this guion no longer points at the installed dialogs.
  InstalarDialogos(std::make_unique<DialogosGuionados>());
  FijarCarpetaPrograma(QString());
  qunsetenv("TAMBLOR_DATOS");
  qunsetenv("TEMP");
}

namespace {

void CrearArchivo(const QString& carpeta, const QString& nombre) {
  CrearArchivoBaseVacio(QDir(carpeta).filePath(nombre + QStringLiteral(".db")));
}

}  // namespace

// The tables are built through a local connection that is closed at the end, so the global
// connection is opened separately by ConectarHotel.
void EntornoCore::CrearBaseHotel(const QString& nombre) {
  CrearArchivo(datos.path(), nombre);
  AccesoDatos a;
  a.BaseDatos(nombre);
  a.Conectar();
  ASSERT_TRUE(a.Conectado()) << ErroresDe(a).toStdString();
  for (const char* sql : kTablasHotel) Ejecutar(a, QString::fromUtf8(sql));
  a.Conectado(false);
}

// Only the first statement of kTablasHotel, TA_CONFIGURACION, is run here.
void EntornoCore::CrearBaseEstadisticas() {
  CrearArchivo(datos.path(), QStringLiteral("DB_TXVMUFOZPOZZ"));
  AccesoDatos a;
  a.BaseDatos(QStringLiteral("DB_TXVMUFOZPOZZ"));
  a.Conectar();
  ASSERT_TRUE(a.Conectado()) << ErroresDe(a).toStdString();
  Ejecutar(a, QString::fromUtf8(kTablasHotel[0]));
  a.Conectado(false);
}

void EntornoCore::ConectarHotel() {
  CrearBaseHotel();
  AccesoDatos& a = gConexion();
  a.Servidor(QStringLiteral("(local)"));
  a.Usuario(QStringLiteral("demo"));
  a.BaseDatos(QStringLiteral("Hotel"));
  a.Conectar();
  ASSERT_TRUE(a.Conectado()) << ErroresDe(a).toStdString();
}

void EntornoCore::ConectarEstadisticas() {
  CrearBaseEstadisticas();
  AccesoDatos& a = gConexionEstadisticas();
  a.BaseDatos(QStringLiteral("DB_TXVMUFOZPOZZ"));
  a.Usuario(QStringLiteral("DB_TXVMUFOZPOZZ"));
  a.Conectar();
  ASSERT_TRUE(a.Conectado()) << ErroresDe(a).toStdString();
}

// Uses EXPECT rather than ASSERT, so a failing statement is reported with its SQL and the test
// goes on.
void EntornoCore::Ejecutar(AccesoDatos& a, const QString& sql) {
  a.ConexionADO().Errors().Clear();
  a.EjecutarSQL(sql);
  const QString errores = ErroresDe(a);
  EXPECT_TRUE(errores.isEmpty()) << sql.toStdString() << "\n" << errores.toStdString();
}

void EntornoCore::Ejecutar(const QString& sql) { Ejecutar(gConexion(), sql); }

// Returns an Empty Variante when the recordset did not open or has no rows.
Variante EntornoCore::Valor(AccesoDatos& a, const QString& sql) {
  a.ConexionADO().Errors().Clear();
  Recordset rs;
  a.AbrirRecordset(sql, rs);
  const QString errores = ErroresDe(a);
  EXPECT_TRUE(errores.isEmpty()) << sql.toStdString() << "\n" << errores.toStdString();
  if (!rs.Abierto() || rs.Eof()) return {};
  return rs.Fields(0).Value();
}

Variante EntornoCore::Valor(const QString& sql) { return Valor(gConexion(), sql); }

QByteArray EntornoCore::BytesLog() const {
  QFile f(QDir(temp.path()).filePath(QStringLiteral("VRERR.LOG")));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// The log is written in Windows-1252, so the bytes are decoded with that codec before text checks.
QString EntornoCore::TextoLog() const {
  QStringDecoder cp1252("windows-1252");
  return cp1252(BytesLog());
}

}  // namespace tamblor::pruebas
