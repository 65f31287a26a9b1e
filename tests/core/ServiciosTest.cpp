/*
 * Tests assorted services. FmtMoneda formats amounts under the Spanish (Argentina) locale,
 * ReescribirSQLOracle and AdaptarSQLOracle rewrite SQL, and Espera waits while still handling
 * events. ValidaCUIT and EsDocumentoCUIT check documents against TA_TIPODOCUMENTO, and
 * FechaServidor reads the date. The money tests change the default locale and globals, so their
 * fixture restores both afterwards. The CUIT and date tests run on the EntornoCore database after
 * connecting to Hotel.
 */
#include "EntornoCore.h"

#include "core/Globales.h"
#include "core/Servicios.h"
#include "datos/ComponentesDatos.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>

using namespace tamblor;
using tamblor::pruebas::EntornoCore;

namespace {

// Saves the default locale and sets es-AR, so the decimal separator is a comma and thousands use
// dots. TearDown restores it and resets globals, so later tests inherit neither the locale nor
// gCantidadDecimales.
class Moneda_ : public ::testing::Test {
 protected:
  void SetUp() override {
    anterior = QLocale();
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    ReiniciarGlobales();
  }
  void TearDown() override {
    QLocale::setDefault(anterior);
    ReiniciarGlobales();
  }
  QLocale anterior;
};

// The amount uses a dot as the decimal point, and configurados is written to gCantidadDecimales
// before the call.
struct CasoMoneda {
  const char* importe;
  int decimales;
  bool miles;
  const char* configurados;
  const char* esperado;
};

class FormatoMoneda : public Moneda_, public ::testing::WithParamInterface<CasoMoneda> {};

TEST_P(FormatoMoneda, Texto) {
  const auto& c = GetParam();
  // With decimales -1 the configured count is used ("3" gives 1234,568), and a blank setting gives
  // two places. Decimales 0 also gives two places, -2 gives none, and a non-number is returned
  // unchanged.
  gCantidadDecimales = QString::fromUtf8(c.configurados);
  EXPECT_EQ(FmtMoneda(QString::fromUtf8(c.importe), Variante(c.decimales), c.miles), QString::fromUtf8(c.esperado))
      << c.importe << " " << c.decimales;
}

// Ties round to the even digit in these cases: 1234.5 gives 1.234, 1235.5 gives 1.236, 0.125 gives
// 0,12 and 999.5 gives 1.000.
INSTANTIATE_TEST_SUITE_P(
    Casos, FormatoMoneda,
    ::testing::Values(CasoMoneda{"no es número", -3, true, "", "no es número"},
                      CasoMoneda{"1234.5", -2, true, "", "1.234"}, CasoMoneda{"1235.5", -2, true, "", "1.236"},
                      CasoMoneda{"1234567.891", 2, false, "", "1234567,89"},
                      CasoMoneda{"1234567.891", 2, true, "", "1.234.567,89"},
                      CasoMoneda{"0.125", 2, false, "", "0,12"}, CasoMoneda{"0.135", 2, false, "", "0,14"},
                      CasoMoneda{"-1234.5", 2, true, "", "-1.234,50"}, CasoMoneda{"0", -2, true, "", "0"},
                      CasoMoneda{"1000", 6, false, "", "1000,000000"},
                      CasoMoneda{"1234.5678", -1, false, "3", "1234,568"},
                      CasoMoneda{"12.5", -1, false, " ", "12,50"}, CasoMoneda{"12.5", 0, false, "", "12,50"},
                      CasoMoneda{"999.5", -2, true, "", "1.000"}, CasoMoneda{"123", 2, true, "", "123,00"}));

// Under es-AR the regional currency has two decimal digits.
TEST_F(Moneda_, DigitosRegionales) { EXPECT_EQ(DigitosMonedaRegionales(), 2); }

struct CasoOracle {
  const char* texto;
  const char* esperado;
};

class Oracle : public ::testing::TestWithParam<CasoOracle> {};

TEST_P(Oracle, Reescritura) {
  // LEN in any case becomes LENGTH, but only as a whole word, as LENX shows. For TOP n, the token
  // is removed and "WHERE ROWNUM <= n" is appended, which explains the extra spaces in the
  // expected text.
  EXPECT_EQ(ReescribirSQLOracle(QString::fromUtf8(GetParam().texto)), QString::fromUtf8(GetParam().esperado));
}

INSTANTIATE_TEST_SUITE_P(Casos, Oracle,
                         ::testing::Values(CasoOracle{"len", "LENGTH"}, CasoOracle{"LEN", "LENGTH"},
                                           CasoOracle{"LENX", "LENX"},
                                           CasoOracle{"SELECT top 1 * FROM T", "SELECT  *  FROM T WHERE ROWNUM <=  1 "},
                                           CasoOracle{"SELECT TOP 10 * FROM V_X", "SELECT  *  FROM V_X WHERE ROWNUM <=  10 "},
                                           CasoOracle{"SELECT * FROM T", "SELECT * FROM T"}));

// With components reset, AdaptarSQLOracle returns the text as given, even for TOP and LEN, which
// ReescribirSQLOracle would change.
TEST(OracleConexion, ServidorSqlNoCambiaNada) {
  ReiniciarComponentes();
  EXPECT_EQ(AdaptarSQLOracle(QStringLiteral("SELECT top 1 * FROM T")), QStringLiteral("SELECT top 1 * FROM T"));
  EXPECT_EQ(AdaptarSQLOracle(QStringLiteral("LEN")), QStringLiteral("LEN"));
}

// The 5 ms timer can only fire if Espera keeps handling events during its 40 ms wait, and the
// elapsed check shows it does not return early.
TEST(Espera, AtiendeEventosMientrasEspera) {
  bool atendido = false;
  QTimer::singleShot(5, [&] { atendido = true; });
  QElapsedTimer reloj;
  reloj.start();
  Espera(40);
  EXPECT_GE(reloj.elapsed(), 40);
  EXPECT_TRUE(atendido);
}

// Codes are stored padded with spaces, and the CUIT description is lowercase with dots and spaces,
// so the lookups must match through that formatting.
class Cuit : public EntornoCore {
 protected:
  void SetUp() override {
    EntornoCore::SetUp();
    ConectarHotel();
    Ejecutar(QStringLiteral("INSERT INTO TA_TIPODOCUMENTO (Codigo, Descripcion) VALUES ('   1', ' c.u.i.t. ')"));
    Ejecutar(QStringLiteral("INSERT INTO TA_TIPODOCUMENTO (Codigo, Descripcion) VALUES ('   2', 'CUIL')"));
    Ejecutar(QStringLiteral("INSERT INTO TA_TIPODOCUMENTO (Codigo, Descripcion) VALUES ('   3', 'DNI')"));
  }
};

TEST_F(Cuit, TiposDeDocumento) {
  // Code 1 matches despite its padding and dotted description, and code 2 (CUIL) also counts as a
  // CUIT-type document, while DNI and a missing code do not.
  EXPECT_TRUE(EsDocumentoCUIT(QStringLiteral("1")));
  EXPECT_TRUE(EsDocumentoCUIT(QStringLiteral("2")));
  EXPECT_FALSE(EsDocumentoCUIT(QStringLiteral("3")));
  EXPECT_FALSE(EsDocumentoCUIT(QStringLiteral("99")));
}

TEST_F(Cuit, DigitoVerificador) {
  struct Caso {
    const char* numero;
    bool valido;
  };
  // Dashes, dots, spaces and slashes are ignored. Changing the last digit from 6 to 7 fails, ten
  // digits or empty fail, and a twelve-digit form with a trailing 0 passes while fourteen digits
  // fail.
  const Caso casos[] = {
      {"20-12345678-6", true}, {"20123456786", true},   {"20.12345678.6", true}, {"20 12345678 6", true},
      {"20/12345678/6", true}, {"30712345671", true},   {"20-12345678-7", false}, {"2012345678", false},
      {"201234567860", true},  {"20123456786000", false}, {"", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ValidaCUIT(QString::fromUtf8(c.numero), QStringLiteral("1")), c.valido) << c.numero;
}

TEST_F(Cuit, OtroTipoPasaSiempre) {
  // For a document type that is not CUIT, any number passes, even an empty one or letters.
  EXPECT_TRUE(ValidaCUIT(QString(), QStringLiteral("3")));
  EXPECT_TRUE(ValidaCUIT(QStringLiteral("abc"), QStringLiteral("3")));
}

using FechaDelServidor = EntornoCore;

TEST_F(FechaDelServidor, DelServidor) {
  ConectarHotel();
  const QDateTime f = FechaServidor();
  EXPECT_TRUE(f.isValid());
  EXPECT_LE(std::abs(f.secsTo(QDateTime::currentDateTime())), 120);
  // The server time is within two minutes of the local clock, and its milliseconds are cut to
  // zero.
  EXPECT_EQ(f.time().msec(), 0);
}

TEST_F(FechaDelServidor, SinFilaUsaLaFechaDeOperacion) {
  ConectarHotel();
  Ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('FECHAOPERHASTA', '15/03/2024')"));
  // FECHAOPERHASTA and gUtilizarFechaDia are set, yet the result must not be 15/03/2024.
  gUtilizarFechaDia = true;
  gConexion().Conectado(false);  // the query returns nothing on a closed connection
  // A closed connection makes Cfg empty too: the local date is the answer.
  EXPECT_EQ(FechaServidor().date(), QDate::currentDate());
  // The failed read shows no message to the operator.
  EXPECT_TRUE(guion->registros().empty());
}

}  // namespace
