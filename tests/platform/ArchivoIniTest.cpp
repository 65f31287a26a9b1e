/*
 * Checks that ArchivoIni::LeerValor finds a value by section and key whatever their letter case.
 * It returns the given default when the file, section or key is missing. A bare file name is
 * looked up in the folder set by FijarCarpetaPrograma. Files in the single-byte code page and in
 * UTF-8 both read the same. Each test writes its input into a QTemporaryDir, so nothing is left
 * behind.
 */
#include "platform/ArchivoIni.h"
#include "platform/Codificacion.h"
#include "platform/Programa.h"

#include <QFile>
#include <QTemporaryDir>

#include "comun/ImprimirQt.h"

#include <gtest/gtest.h>

using namespace tamblor;

namespace {

// The ASSERT_TRUE only ends this helper, not the calling test, so a file that fails to open shows
// up as a failure here and as defaults in the reads that follow.
void Escribir(const QString& ruta, const QByteArray& bytes) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The input has CRLF endings, a leading comment line, blanks around a value, a quoted value with a
// trailing blank inside, an empty value, a second Servidor key and a section name containing '|'.
// The cases below expect 'SRV01' trimmed, the quotes removed with the inner blank kept, and the
// first Servidor to win over 'segundo'.
const QByteArray kPlenmor =
    "; settings of this workstation\r\n"
    "[General]\r\n"
    "BarraPlana=1\r\n"
    "\r\n"
    "[PC01|OP1BaseDeDatos]\r\n"
    "Servidor = SRV01 \r\n"
    "dbname=CORVANA\r\n"
    "Usuario=~ABCD\r\n"
    "UserPassWord=\"con blancos \"\r\n"
    "Vacio=\r\n"
    "Servidor=segundo\r\n"
    "[otra]\r\n"
    "DbName=OTRA\r\n";

}  // namespace

TEST(ArchivoIni, LeeSinDistinguirMayusculas) {
  QTemporaryDir dir;
  const QString ruta = dir.filePath("Plenmor.INI");
  Escribir(ruta, kPlenmor);
  ArchivoIni ini;
  // A missing key, a missing section, or a key that exists only in another section (DbName looked
  // up under General) all give the default. A key that is present but empty gives empty text, not
  // the default.
  struct Caso {
    QString seccion, clave, defecto, esperado;
  } casos[] = {
      {"PC01|OP1BaseDeDatos", "Servidor", "", "SRV01"},
      {"pc01|op1basededatos", "SERVIDOR", "", "SRV01"},  // first key wins
      {"PC01|OP1BaseDeDatos", "DbName", "", "CORVANA"},
      {"PC01|OP1BaseDeDatos", "Usuario", "x", "~ABCD"},
      {"PC01|OP1BaseDeDatos", "UserPassWord", "", "con blancos "},
      {"PC01|OP1BaseDeDatos", "Vacio", "def", ""},  // present but empty: empty
      {"PC01|OP1BaseDeDatos", "Falta", "def", "def"},
      {"OTRA", "dbname", "", "OTRA"},
      {"General", "DbName", "def", "def"},
      {"NoEsta", "Servidor", "def", "def"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(ini.LeerValor(ruta, c.seccion, c.clave, c.defecto), c.esperado)
        << c.seccion.toStdString() << " / " << c.clave.toStdString();
  }
}

TEST(ArchivoIni, ArchivoSinCarpetaEnLaCarpetaDelPrograma) {
  QTemporaryDir dir;
  Escribir(dir.filePath("Plenmor.INI"), kPlenmor);
  // Relative names now resolve against the temporary folder; the empty path at the end resets this
  // so later tests do not inherit it.
  FijarCarpetaPrograma(dir.path());
  ArchivoIni ini;
  EXPECT_EQ(ini.LeerValor("Plenmor.INI", "PC01|OP1BaseDeDatos", "DbName", ""), "CORVANA");
  EXPECT_EQ(ini.LeerValor("NoExiste.INI", "PC01|OP1BaseDeDatos", "DbName", "def"), "def");
  // An empty file name is treated like a missing file and gives the default.
  EXPECT_EQ(ini.LeerValor("", "PC01|OP1BaseDeDatos", "DbName", "def"), "def");
  FijarCarpetaPrograma({});
}

TEST(ArchivoIni, TextoEnLaPaginaDeCodigosOUtf8) {
  QTemporaryDir dir;
  const QString ansi = dir.filePath("ansi.ini");
  // The same text is written once through CodificarAnsi and once as UTF-8. Both must read back
  // unchanged, and the section lookup must also fold the case of accented letters ('SECCIÓN'
  // against 'Sección').
  Escribir(ansi, CodificarAnsi("[Sección]\nNombre=Peña €\n"));
  const QString utf8 = dir.filePath("utf8.ini");
  Escribir(utf8, QString("[Sección]\nNombre=Peña €\n").toUtf8());
  ArchivoIni ini;
  EXPECT_EQ(ini.LeerValor(ansi, "SECCIÓN", "nombre", ""), "Peña €");
  EXPECT_EQ(ini.LeerValor(utf8, "sección", "NOMBRE", ""), "Peña €");
}
