// Start-up on a database file that cannot be used (the company's or the
// statistics one): one box that names the file, start-up stops as for a
// connection that failed, and the file is left as it was.
#include "EntornoCore.h"

#include "core/Globales.h"
#include "core/Inicio.h"
#include "datos/ComponentesDatos.h"
#include "platform/Programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include "comun/ImprimirQt.h"
#include "comun/SinPasarPermisos.h"

using namespace tamblor;
using tamblor::pruebas::EntornoCore;
using tamblor::pruebas::kCadena;

namespace {

// One way to spoil a database file. nombre names the test instance and is compared with "Carpeta"
// later. estropear alters the file in place. motivo is the text the single message must contain.
// soloLectura marks the one case that depends on permissions being enforced.
struct CasoInservible {
  const char* nombre;
  std::function<void(const QString& archivo)> estropear;
  const char* motivo;
  bool soloLectura = false;
};

// Lets gtest print a case by its name rather than as raw bytes in failure output and instance
// listings.
void PrintTo(const CasoInservible& c, std::ostream* os) { *os << c.nombre; }

// Truncate makes a shorter content, even zero bytes, fully replace what the file held.
void Reemplazar(const QString& archivo, const QByteArray& bytes) {
  QFile f(archivo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Yields an empty array when the file cannot be opened, so the before and after comparisons still
// run.
QByteArray Leer(const QString& archivo) {
  QFile f(archivo);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Combined with the two base names below, these five cases make ten instances.
const CasoInservible kCasos[] = {
    // Its first half: the header counts pages the file no longer has.
    {"Danado", [](const QString& a) { const QByteArray b = Leer(a); Reemplazar(a, b.left(b.size() / 2)); },
     "está dañado"},
    {"Texto", [](const QString& a) { Reemplazar(a, "Clave;Valor\r\nTimeOut;30\r\n"); }, "no es una base de datos"},
    {"CeroBytes", [](const QString& a) { Reemplazar(a, {}); }, "está vacío (0 bytes)"},
    {"Carpeta",
     [](const QString& a) {
       // The file is removed first so the same path can become an empty folder.
       ASSERT_TRUE(QFile::remove(a));
       ASSERT_TRUE(QDir().mkpath(a));
     },
     "hay una carpeta"},
    {"SoloLectura",
     [](const QString& a) {
       // Read-only for everyone. Only this case sets soloLectura, so only it may be skipped where
       // permissions are not enforced.
       ASSERT_TRUE(QFile::setPermissions(a, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
     },
     "es de solo lectura", true},
};

class ArchivoInservible : public EntornoCore,
                          public ::testing::WithParamInterface<std::tuple<CasoInservible, const char*>> {
 protected:
  // Both bases are created so that each instance spoils one of them while the other stays usable.
  void SetUp() override {
    EntornoCore::SetUp();
    CrearBaseHotel();
    CrearBaseEstadisticas();
  }
  // Owner write permission is given back to both files before the base TearDown runs, undoing the
  // read-only case.
  void TearDown() override {
    for (const char* base : {"Hotel", "DB_TXVMUFOZPOZZ"})
      QFile::setPermissions(Archivo(QString::fromLatin1(base)), QFile::ReadOwner | QFile::WriteOwner);
    EntornoCore::TearDown();
  }
  QString Archivo(const QString& base) const { return QDir(datos.path()).filePath(base + QStringLiteral(".db")); }
};

TEST_P(ArchivoInservible, UnAvisoQueNombraElArchivoYElInicioTermina) {
  const auto& [caso, base] = GetParam();
  const QString archivo = Archivo(QString::fromLatin1(base));
  caso.estropear(archivo);
  if (caso.soloLectura && !pruebas::SinPasarPermisos::Rige()) GTEST_SKIP() << "los permisos no rigen aquí";
  // The snapshots are taken after spoiling, so the checks below prove that start-up leaves the
  // spoiled file and the folder listing as they were, with no file added or removed.
  const QByteArray antes = Leer(archivo);
  const QStringList carpetaAntes = QDir(datos.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

  {
    // Start-up runs while comoUnUsuario is alive; the block ends it before any check.
    pruebas::SinPasarPermisos comoUnUsuario;
    QString cadena;
    // Start-up must stop through ProgramaFinalizado, the same way it ends after a failed
    // connection.
    EXPECT_THROW(Inicializar(false, kCadena, cadena, 3), ProgramaFinalizado);
  }
  ASSERT_EQ(guion->Mensajes().size(), 1u) << guion->Mensajes().back().toStdString();
  const QString aviso = guion->Mensajes()[0];
  // The path must appear with the platform's native separators.
  EXPECT_TRUE(aviso.contains(QDir::toNativeSeparators(archivo))) << aviso.toStdString();
  EXPECT_TRUE(aviso.contains(QString::fromUtf8(caso.motivo))) << aviso.toStdString();
  EXPECT_TRUE(TextoLog().contains(QStringLiteral("Rutina: Inicializar - Mensaje Ha ocurrido el Siguiente Error")));
  EXPECT_FALSE(gCfgCargada);
  gConexion().Conectado(false);
  EXPECT_EQ(Leer(archivo), antes);
  // Only the Carpeta case leaves a folder at the path.
  EXPECT_EQ(QFileInfo(archivo).isDir(), QString::fromUtf8(caso.nombre) == QLatin1String("Carpeta"));
  EXPECT_EQ(QDir(datos.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), carpetaAntes);
  // Nothing of the start was recorded in the company's database.
  if (QString::fromLatin1(base) != QLatin1String("Hotel")) {
    // Reached only when the statistics base was the spoiled one, so the company's base is still
    // good and can be opened to check it.
    AccesoDatos a;
    a.BaseDatos(QStringLiteral("Hotel"));
    a.Conectar();
    EXPECT_EQ(Valor(a, QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")).AEntero(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, ArchivoInservible,
                         ::testing::Combine(::testing::ValuesIn(kCasos), ::testing::Values("Hotel", "DB_TXVMUFOZPOZZ")),
                         [](const auto& info) {
                           // Instances are named like Danado_Hotel or Carpeta_DB_TXVMUFOZPOZZ.
                           return std::string(std::get<0>(info.param).nombre) + "_" + std::get<1>(info.param);
                         });

// The operator who puts the good file back while the box is up, then answers.
class ArreglaYResponde : public DialogosGuionados {
 public:
  std::function<void()> arreglar;
  // The file is mended before the scripted answer is given, as an operator would do while the box
  // is shown.
  int Mensaje(const QString& texto, int botones, const QString& titulo) override {
    if (arreglar) arreglar();
    return DialogosGuionados::Mensaje(texto, botones, titulo);
  }
};

// Retry tries the statistics file again: mended meanwhile, start-up goes on.
TEST_F(EntornoCore, ArchivoDeEstadisticasArregladoAlReintentar) {
  CrearBaseHotel();
  CrearBaseEstadisticas();
  const QString archivo = QDir(datos.path()).filePath(QStringLiteral("DB_TXVMUFOZPOZZ.db"));
  const QByteArray sano = Leer(archivo);
  Reemplazar(archivo, "no soy una base");
  auto operador = std::make_unique<ArreglaYResponde>();
  ArreglaYResponde& o = *operador;
  // Captures archivo and sano by reference; both outlive the call to Inicializar.
  o.arreglar = [&] { Reemplazar(archivo, sano); };
  o.Responder(mb::Retry);
  // The reference o is taken before ownership moves, so the test can still set and read it.
  InstalarDialogos(std::move(operador));
  QString cadena;
  // No exception is expected here: the retry finds the mended file.
  Inicializar(false, kCadena, cadena, 3);
  // Exactly one box: the first attempt failed and the retried one succeeded.
  ASSERT_EQ(o.Mensajes().size(), 1u);
  EXPECT_TRUE(o.Mensajes()[0].contains(QDir::toNativeSeparators(archivo)));
  EXPECT_TRUE(gConexionEstadisticas().Conectado());
  EXPECT_TRUE(gCfgCargada);
}

}  // namespace
