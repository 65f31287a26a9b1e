// A database file that is not a usable database: damaged, another kind of
// file, of no bytes, a folder in its place, read-only where the connection
// writes. Reached as the connection's database, by USE, or by a three-part
// name, it gives one error that names the file, and the file (and its
// folder) stay exactly as they were.
#include "datos/AccesoDatos.h"
#include "datos/ArchivoSqlite.h"
#include "db/CrearBase.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include "comun/BaseDePrueba.h"
#include "comun/ImprimirQt.h"
#include "comun/PaginaDanada.h"
#include "comun/SinPasarPermisos.h"

namespace tamblor {
namespace {

enum class Acceso { Conexion, Usar, TresPartes };

struct CasoArchivo {
  const char* nombre;
  std::function<void(const QString& archivo, const QByteArray& buena)> preparar;
  long nativo;
  const char* motivo;  // part of the description after the file's path
  bool soloLectura = false;
};

void PrintTo(const CasoArchivo& c, std::ostream* os) { *os << c.nombre; }

void Escribir(const QString& archivo, const QByteArray& bytes) {
  QFile f(archivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

const CasoArchivo kCasos[] = {
    {"DanadoCortado", [](const QString& a, const QByteArray& b) { Escribir(a, b.left(100000)); },
     kNativoArchivoNoValido, "está dañado"},
    {"CabeceraCortada", [](const QString& a, const QByteArray& b) { Escribir(a, b.left(60)); },
     kNativoArchivoNoValido, "está dañado"},
    {"EsquemaSobrescrito",
     [](const QString& a, const QByteArray& b) {
       QByteArray d = b;
       d.replace(100, 3996, QByteArray(3996, 'Z'));
       Escribir(a, d);
     },
     kNativoArchivoNoValido, "está dañado"},
    {"Texto", [](const QString& a, const QByteArray&) { Escribir(a, "Huéspedes de marzo\r\nPérez;Ana\r\n"); },
     kNativoArchivoNoValido, "no es una base de datos"},
    {"CeroBytes", [](const QString& a, const QByteArray&) { Escribir(a, {}); }, kNativoArchivoNoValido,
     "está vacío (0 bytes)"},
    {"Carpeta", [](const QString& a, const QByteArray&) { ASSERT_TRUE(QDir().mkpath(a)); },
     kNativoArchivoInaccesible, "hay una carpeta"},
    {"SoloLectura",
     [](const QString& a, const QByteArray& b) {
       Escribir(a, b);
       ASSERT_TRUE(QFile::setPermissions(a, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
     },
     kNativoArchivoInaccesible, "es de solo lectura", true},
};

// A sound hotel database, built once: the damaged files are made from it.
const QByteArray& BaseBuena() {
  static const QByteArray bytes = [] {
    QTemporaryDir dir;
    datos::OpcionesDatos o;
    o.demo = true;
    const QString error = datos::CrearBase(dir.path(), QStringLiteral("Hotel"), o);
    if (!error.isEmpty()) ADD_FAILURE() << error.toStdString();
    QFile f(dir.filePath(QStringLiteral("Hotel.db")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  return bytes;
}

// Every entry of the folder with its bytes: what "left as it was" means.
QStringList Contenido(const QString& carpeta) {
  QStringList r;
  QDirIterator it(carpeta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString ruta = it.next();
    QFile f(ruta);
    const QByteArray bytes = QFileInfo(ruta).isDir() || !f.open(QIODevice::ReadOnly) ? QByteArray() : f.readAll();
    r << QDir(carpeta).relativeFilePath(ruta) + u' ' + QString::number(qHash(bytes)) + u' ' +
             QString::number(bytes.size()) + u' ' + QString::number(QFileInfo(ruta).permissions());
  }
  r.sort();
  return r;
}

const char* NombreAcceso(Acceso a) {
  switch (a) {
    case Acceso::Conexion: return "Conexion";
    case Acceso::Usar: return "Usar";
    case Acceso::TresPartes: return "TresPartes";
  }
  return "";
}

class ArchivoDeBase : public ::testing::TestWithParam<std::tuple<CasoArchivo, Acceso>> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(BaseBuena().isEmpty());
    ASSERT_TRUE(dir_.isValid());
    qputenv("TAMBLOR_DATOS", dir_.path().toUtf8());
    pruebas::CrearArchivoBaseVacio(dir_.filePath(QStringLiteral("Otra.db")));
    archivo_ = dir_.filePath(QStringLiteral("Hotel.db"));
  }
  void TearDown() override {
    QFile::setPermissions(archivo_, QFile::ReadOwner | QFile::WriteOwner);
    qunsetenv("TAMBLOR_DATOS");
  }

  QTemporaryDir dir_;
  QString archivo_;
};

TEST_P(ArchivoDeBase, UnErrorQueNombraElArchivoYElArchivoQuedaIgual) {
  const auto& [caso, acceso] = GetParam();
  caso.preparar(archivo_, BaseBuena());
  if (caso.soloLectura && !pruebas::SinPasarPermisos::Rige()) GTEST_SKIP() << "los permisos no rigen aquí";
  const QStringList antes = Contenido(dir_.path());

  pruebas::SinPasarPermisos comoUnUsuario;
  AccesoDatos a;
  Recordset rs;
  bool conectada = false;
  switch (acceso) {
    case Acceso::Conexion:
      a.BaseDatos(QStringLiteral("Hotel"));
      a.Conectar();
      conectada = a.Conectado();
      break;
    case Acceso::Usar:
      a.Conectar();
      ASSERT_TRUE(a.Conectado());
      a.EjecutarSQL(QStringLiteral("USE Hotel"));
      conectada = a.ConexionADO().DefaultDatabase() == QLatin1String("Hotel");
      break;
    case Acceso::TresPartes:
      a.BaseDatos(QStringLiteral("Otra"));
      a.Conectar();
      ASSERT_TRUE(a.Conectado());
      a.AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM Hotel.dbo.TA_CONFIGURACION"), rs);
      conectada = rs.Abierto();
      break;
  }
  ErroresADO& errores = a.ConexionADO().Errors();
  if (caso.soloLectura && acceso == Acceso::TresPartes) {
    // Only read from there: a read-only file serves.
    EXPECT_TRUE(conectada);
    EXPECT_EQ(errores.Count(), 0) << errores.Texto().toStdString();
  } else {
    EXPECT_FALSE(conectada);
    ASSERT_EQ(errores.Count(), 1) << errores.Texto().toStdString();
    EXPECT_EQ(errores.Item(0).NativeError, caso.nativo);
    const QString descripcion = errores.Item(0).Description;
    EXPECT_TRUE(descripcion.contains(QDir::toNativeSeparators(archivo_))) << descripcion.toStdString();
    EXPECT_TRUE(descripcion.contains(QString::fromUtf8(caso.motivo))) << descripcion.toStdString();
  }
  rs.Close();
  a.Conectado(false);
  if (caso.soloLectura && acceso == Acceso::TresPartes) {
    // A reader of a read-only file leaves SQLite's shared-memory files beside it.
    EXPECT_EQ(Contenido(dir_.path()).filter(QStringLiteral(".db ")), antes);
  } else {
    EXPECT_EQ(Contenido(dir_.path()), antes);
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, ArchivoDeBase,
                         ::testing::Combine(::testing::ValuesIn(kCasos),
                                            ::testing::Values(Acceso::Conexion, Acceso::Usar, Acceso::TresPartes)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).nombre) + "_" +
                                  NombreAcceso(std::get<1>(info.param));
                         });

// A sound file opens as before, and CREATE DATABASE still makes a new one
// whose first connection finds it a database.
TEST(ArchivoDeBaseSano, AbreYCreateDatabaseSigueCreando) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  qputenv("TAMBLOR_DATOS", dir.path().toUtf8());
  Escribir(dir.filePath(QStringLiteral("Hotel.db")), BaseBuena());
  AccesoDatos a;
  a.Conectar();
  ASSERT_TRUE(a.EjecutarSQL(QStringLiteral("CREATE DATABASE Nueva"))) << a.ConexionADO().Errors().Texto().toStdString();
  EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("Nueva.db"))).size(), 0);
  for (const char* base : {"Hotel", "Nueva"}) {
    AccesoDatos b;
    b.BaseDatos(QString::fromLatin1(base));
    b.Conectar();
    EXPECT_TRUE(b.Conectado()) << base << ": " << b.ConexionADO().Errors().Texto().toStdString();
  }
  qunsetenv("TAMBLOR_DATOS");
}

// A damaged page that a statement meets while it runs (the header and the
// schema intact, so that opening finds nothing) is the same fault as a
// damaged file at opening: one error, 5172, that names the file; the file
// stays as it was, and what does not read that page still works.
TEST(PaginaDanada, ElMismoErrorQueAlAbrirYElArchivoQuedaIgual) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  qputenv("TAMBLOR_DATOS", dir.path().toUtf8());
  const QString archivo = dir.filePath(QStringLiteral("Hotel.db"));
  Escribir(archivo, BaseBuena());
  pruebas::DanarPaginaDeTabla(archivo, QStringLiteral("H_HUESPED"));
  const QStringList antes = Contenido(dir.path());
  {
    AccesoDatos a;
    a.BaseDatos(QStringLiteral("Hotel"));
    a.Conectar();
    ASSERT_TRUE(a.Conectado()) << a.ConexionADO().Errors().Texto().toStdString();
    ErroresADO& errores = a.ConexionADO().Errors();
    for (const char* sql : {"SELECT * FROM H_HUESPED", "SELECT MAX(Localidad) FROM H_HUESPED",
                            "SELECT TOP 5 h.Nombre FROM H_HUESPED h ORDER BY h.Localidad DESC",
                            "UPDATE H_HUESPED SET Localidad = Localidad + ''",
                            "BEGIN TRANSACTION; DELETE FROM H_HUESPED WHERE Localidad = 'x'; COMMIT TRANSACTION"}) {
      SCOPED_TRACE(sql);
      Recordset rs;
      EXPECT_FALSE(a.EjecutarSQL(QString::fromLatin1(sql), nullptr, &rs));
      ASSERT_EQ(errores.Count(), 1) << errores.Texto().toStdString();
      EXPECT_EQ(errores.Item(0).NativeError, kNativoArchivoNoValido);
      EXPECT_EQ(errores.Item(0).Description,
                QStringLiteral("El archivo %1 de la base de datos 'Hotel' está dañado: no se puede usar.")
                    .arg(QDir::toNativeSeparators(archivo)));
      errores.Clear();
      a.EjecutarSQL(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"));
      errores.Clear();
    }
    Recordset rs;
    EXPECT_TRUE(a.AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION"), rs))
        << errores.Texto().toStdString();
    rs.Close();
    a.Conectado(false);
  }
  EXPECT_EQ(Contenido(dir.path()), antes);
  qunsetenv("TAMBLOR_DATOS");
}

}  // namespace
}  // namespace tamblor
