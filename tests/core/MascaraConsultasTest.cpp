/*
 * Tests the query-mask file. It holds fixed 1202-byte single-byte records: title 100, table 100,
 * fields 500, condition 500, then CRLF. CrearMascaraConsultas writes eleven default records, and
 * CamposPersonalizados finds a table's record and turns its "|A|B|" list into a comma list and a
 * first column. The Mascaras fixture points gConsultas().gRutaMascaraConsultas at a fresh
 * temporary directory and resets query and global state around each test, so each test starts
 * without a file. The last tests cover ExisteArchivo and the factory that makes gConsultas()
 * return a subclass.
 */
#include "core/Consultas.h"
#include "core/Globales.h"
#include "core/MascaraConsultas.h"
#include "platform/Error.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamblor;

namespace {

// Right-pads texto with spaces to largo bytes.
QByteArray Relleno(const QByteArray& texto, int largo) { return texto + QByteArray(largo - texto.size(), ' '); }

// One record as the file stores it, with an empty condition: 100 + 100 + 500 + 500 + 2 = 1202
// bytes.
QByteArray RegistroEsperado(const QByteArray& titulo, const QByteArray& tabla, const QByteArray& campos) {
  return Relleno(titulo, 100) + Relleno(tabla, 100) + Relleno(campos, 500) + QByteArray(500, ' ') + "\r\n";
}

class Mascaras : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ReiniciarConsultas();
    ReiniciarGlobales();
    // Each test gets its own path inside the temporary directory; nothing exists there yet.
    gConsultas().gRutaMascaraConsultas = dir.filePath(QStringLiteral("consultas.vrd"));
  }
  void TearDown() override { ReiniciarConsultas(); }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed open
  // yields empty bytes, which the callers' size checks then catch.
  QByteArray Contenido() const {
    QFile f(gConsultas().gRutaMascaraConsultas);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  void Escribir(const QByteArray& bytes) const {
    QFile f(gConsultas().gRutaMascaraConsultas);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QTemporaryDir dir;
};

// "Año €" is five characters and five bytes in the single-byte code page. Title, table, fields,
// condition and CRLF start at offsets 0, 100, 200, 700 and 1200.
TEST(RegistroMascara, MilDoscientosDosBytesEnWindows1252) {
  RegistroMascara r;
  r.Titulo = QStringLiteral("Año €");
  r.Tabla = QStringLiteral("T");
  r.Campos = QStringLiteral("|A|B|");
  r.Condicion = QStringLiteral("X = 1");
  const QByteArray b = r.Bytes();
  ASSERT_EQ(b.size(), 1202);
  EXPECT_EQ(b.left(5), QByteArray("A\xF1o \x80"));
  EXPECT_EQ(b.mid(5, 95), QByteArray(95, ' '));
  EXPECT_EQ(b.mid(100, 1), QByteArray("T"));
  EXPECT_EQ(b.mid(200, 5), QByteArray("|A|B|"));
  EXPECT_EQ(b.mid(700, 5), QByteArray("X = 1"));
  EXPECT_EQ(b.right(2), QByteArray("\r\n"));

  // DesdeBytes keeps the padding: the title comes back with trailing spaces, and the fields at
  // their full 500 characters.
  const RegistroMascara leido = RegistroMascara::DesdeBytes(b);
  EXPECT_EQ(leido.Titulo.trimmed(), r.Titulo);
  EXPECT_EQ(leido.Campos.size(), 500);
}

// A 150-character title is cut to its 100 bytes and does not spill into the table field.
TEST(RegistroMascara, TextoLargoSeCortaAlLargoDelCampo) {
  RegistroMascara r;
  r.Titulo = QString(150, u'x');
  const QByteArray b = r.Bytes();
  ASSERT_EQ(b.size(), 1202);
  EXPECT_EQ(b.left(100), QByteArray(100, 'x'));
  EXPECT_EQ(b.mid(100, 100), QByteArray(100, ' '));
}

// The records are compared one by one so a failure names the record.
TEST_F(Mascaras, CrearEscribeLosOnceRegistrosByteAByte) {
  CrearMascaraConsultas();
  const QByteArray esperado =
      RegistroEsperado("ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|") +
      RegistroEsperado("CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|") +
      RegistroEsperado("PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|") +
      RegistroEsperado("CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|") +
      RegistroEsperado("VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|") +
      RegistroEsperado("TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|") +
      RegistroEsperado("MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|") +
      RegistroEsperado("CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|") +
      RegistroEsperado("TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|") +
      RegistroEsperado("UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|") +
      RegistroEsperado("DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|");
  const QByteArray escrito = Contenido();
  ASSERT_EQ(escrito.size(), 11 * 1202);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(escrito.mid(i * 1202, 1202), esperado.mid(i * 1202, 1202)) << "registro " << i + 1;
}

// Three stray bytes past the last whole record are overwritten. The second creation appends a
// fresh set after the first eleven, giving 22 records with ARTICULOS again at record 12.
TEST_F(Mascaras, BytesSueltosAlFinalSeSobrescriben) {
  CrearMascaraConsultas();
  Escribir(Contenido() + "xyz");
  CrearMascaraConsultas();
  const QByteArray escrito = Contenido();
  ASSERT_EQ(escrito.size(), 22 * 1202);
  EXPECT_EQ(escrito.mid(11 * 1202, 9), QByteArray("ARTICULOS"));
}

// A regular file stands where the directory should be, so the record file cannot be created and
// Error is thrown.
TEST_F(Mascaras, CarpetaQueNoSePuedeEscribirLevantaError) {
  Escribir("no es una carpeta");
  gConsultas().gRutaMascaraConsultas = dir.filePath(QStringLiteral("consultas.vrd/otro.vrd"));
  EXPECT_THROW(CrearMascaraConsultas(), Error);
}

// The table asked for, the stock setting, and the expected comma list and first column.
struct CasoCampos {
  const char* tabla;
  bool stock;
  const char* campos;
  const char* primero;
};

class CamposDeArchivo : public Mascaras, public ::testing::WithParamInterface<CasoCampos> {};

TEST_P(CamposDeArchivo, ConElArchivoPorDefecto) {
  const auto& c = GetParam();
  CrearMascaraConsultas();
  gMostrarStockenConsultas = c.stock;
  // primero starts with junk so each case shows it is overwritten, even with an empty value.
  QString campos, primero = QStringLiteral("basura");
  CamposPersonalizados(QString::fromUtf8(c.tabla), campos, primero);
  EXPECT_EQ(campos, QString::fromUtf8(c.campos));
  EXPECT_EQ(primero, QString::fromUtf8(c.primero));
}

// Table names match ignoring case and trailing blanks. Article fields are prefixed with the table
// name. STK_MA_ARTICULOS, absent from the defaults, takes the article fields plus Deposito, and
// Stock and PuntoPedido only when stock is shown. A table not in the file gives "*" and an empty
// first column.
INSTANTIATE_TEST_SUITE_P(
    Casos, CamposDeArchivo,
    ::testing::Values(
        CasoCampos{"VT_CLIENTES", false, "RAZON_SOCIAL,CODIGO,CONTACTO", "RAZON_SOCIAL"},
        CasoCampos{"vt_clientes ", false, "RAZON_SOCIAL,CODIGO,CONTACTO", "RAZON_SOCIAL"},
        CasoCampos{"V_MA_ARTICULOS", false, "V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO",
                   "V_MA_ARTICULOS.DESCRIPCION"},
        CasoCampos{"STK_MA_ARTICULOS", true,
                   "STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO,Deposito,Stock,PuntoPedido",
                   "STK_MA_ARTICULOS.DESCRIPCION"},
        CasoCampos{"STK_MA_ARTICULOS", false, "STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO,Deposito",
                   "STK_MA_ARTICULOS.DESCRIPCION"},
        CasoCampos{"V_TA_Tareas", false, "Descripcion,IdTarea", "Descripcion"},
        CasoCampos{"V_MA_EMAIL", false, "*", ""}));

// Without a file, a non-blank list from the caller is left as is and primero is cleared; a blank
// list becomes "*".
TEST_F(Mascaras, SinArchivoQuedaElValorDelLlamadorOAsterisco) {
  QString campos = QStringLiteral("A,B"), primero = QStringLiteral("x");
  CamposPersonalizados(QStringLiteral("VT_CLIENTES"), campos, primero);
  EXPECT_EQ(campos, QStringLiteral("A,B"));
  EXPECT_TRUE(primero.isEmpty());
  campos = QStringLiteral("  ");
  CamposPersonalizados(QStringLiteral("VT_CLIENTES"), campos, primero);
  EXPECT_EQ(campos, QStringLiteral("*"));
}

RegistroMascara Registro(const char* tabla, const char* campos) {
  RegistroMascara r;
  r.Titulo = QStringLiteral("T");
  r.Tabla = QString::fromUtf8(tabla);
  r.Campos = QString::fromUtf8(campos);
  return r;
}

// A single-column list gives that column as both list and first column; an empty list gives "*"
// and no first column.
TEST_F(Mascaras, UnaSolaColumnaEsTambienLaPrimera) {
  Escribir(Registro("T_UNO", "|COL|").Bytes() + Registro("T_VACIA", "").Bytes());
  QString campos, primero;
  CamposPersonalizados(QStringLiteral("T_UNO"), campos, primero);
  EXPECT_EQ(campos, QStringLiteral("COL"));
  EXPECT_EQ(primero, QStringLiteral("COL"));
  campos.clear();
  CamposPersonalizados(QStringLiteral("T_VACIA"), campos, primero);
  EXPECT_EQ(campos, QStringLiteral("*"));
  EXPECT_TRUE(primero.isEmpty());
}

// Of two records for the same table the first one wins, and the record matched stays in the global
// gMascara.
TEST_F(Mascaras, ElPrimerRegistroDeUnaTablaGanaYElBufferLoGuarda) {
  Escribir(Registro("T", "|A|B|").Bytes() + Registro("T", "|C|D|").Bytes());
  QString campos, primero;
  CamposPersonalizados(QStringLiteral("T"), campos, primero);
  EXPECT_EQ(campos, QStringLiteral("A,B"));
  EXPECT_EQ(gMascara.Tabla.trimmed(), QStringLiteral("T"));
}

// When the STK record itself is in the file it is used as written, and no stock columns are added
// even with stock shown.
TEST_F(Mascaras, RegistroStkPrimeroSeUsaSinColumnasDeStock) {
  gMostrarStockenConsultas = true;
  Escribir(Registro("STK_MA_ARTICULOS", "|X|Y|").Bytes() + Registro("V_MA_ARTICULOS", "|A|B|").Bytes());
  QString campos, primero;
  CamposPersonalizados(QStringLiteral("STK_MA_ARTICULOS"), campos, primero);
  EXPECT_EQ(campos, QStringLiteral("STK_MA_ARTICULOS.X,STK_MA_ARTICULOS.Y"));
}

// Bytes 101 and 102 lie in the table field right after "T". NUL and 255 there are removed before
// matching, so the name still matches.
TEST_F(Mascaras, CaracteresNuloY255SeQuitanDeLaTabla) {
  RegistroMascara r = Registro("T", "|A|B|");
  QByteArray b = r.Bytes();
  b[101] = '\0';
  b[102] = '\xFF';
  Escribir(b);
  QString campos, primero;
  CamposPersonalizados(QStringLiteral("T"), campos, primero);
  EXPECT_EQ(campos, QStringLiteral("A,B"));
}

// False for a missing path, an empty path and a directory; true once a regular file exists.
TEST_F(Mascaras, ExisteArchivo) {
  EXPECT_FALSE(ExisteArchivo(gConsultas().gRutaMascaraConsultas));
  EXPECT_FALSE(ExisteArchivo(QString()));
  EXPECT_FALSE(ExisteArchivo(dir.path()));
  Escribir("x");
  EXPECT_TRUE(ExisteArchivo(gConsultas().gRutaMascaraConsultas));
}

// Once a factory is installed, gConsultas() returns its subclass. Installing nullptr goes back to
// the base class with fresh state, so the connection string set before is gone.
TEST(Consultas, FabricaInstaladaDaLaSubclase) {
  struct Sub : ConsultasBase {
    int marca = 7;
  };
  InstalarFabricaConsultas([] { return std::make_unique<Sub>(); });
  gConsultas().gConnString = QStringLiteral("x");
  auto* s = dynamic_cast<Sub*>(&gConsultas());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gConnString, QStringLiteral("x"));
  InstalarFabricaConsultas(nullptr);
  EXPECT_EQ(dynamic_cast<Sub*>(&gConsultas()), nullptr);
  EXPECT_TRUE(gConsultas().gConnString.isEmpty());
}

}  // namespace
