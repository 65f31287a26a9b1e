// The ODBC engine against a real driver: the SQLite ODBC driver, on a file
// in a temporary folder. The connection-string mapping is tested alone.
#include "datos/AccesoDatos.h"
#include "datos/MotorOdbc.h"
#include "datos/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <sqlext.h>

namespace tamblor {
namespace {

// ---------------------------------------------------------------------------
// Connection strings

struct CasoCadena {
  // Used as the test's name suffix through the name generator in INSTANTIATE_TEST_SUITE_P, so it
  // must be a valid identifier and unique among the cases.
  const char* nombre;
  // Input parameters, built either from a whole connection string (Cadena) or from separate fields
  // (Campos).
  ParametrosConexion p;
  // Expected ODBC string; an empty text means the input could not be mapped to any driver.
  const char* esperado;
};

// Each CasoCadena listed in INSTANTIATE_TEST_SUITE_P below runs once through MapeaLaCadena.
class CadenaOdbcTest : public ::testing::TestWithParam<CasoCadena> {};

TEST_P(CadenaOdbcTest, MapeaLaCadena) {
  const CasoCadena& c = GetParam();
  // The second argument is the Oracle driver name that the mapping writes into DRIVER={...};
  // ElControladorOracleSeElige shows a different name being substituted.
  EXPECT_EQ(CadenaOdbc(c.p, QStringLiteral("Oracle")), QString::fromUtf8(c.esperado));
}

// Builds parameters from a full string; the optional proveedor fills the separate field, which the
// mapping uses when the string has no Provider key.
ParametrosConexion Cadena(const char* cadena, const char* proveedor = "") {
  ParametrosConexion p;
  p.cadena = QString::fromUtf8(cadena);
  p.proveedor = QString::fromUtf8(proveedor);
  return p;
}

// Builds parameters from separate fields only, leaving the string empty, so the mapping must
// assemble the whole connection itself.
ParametrosConexion Campos(const char* proveedor, const char* servidor, const char* base, const char* usuario,
                          const char* password) {
  ParametrosConexion p;
  p.proveedor = QString::fromUtf8(proveedor);
  p.servidor = QString::fromUtf8(servidor);
  p.baseDatos = QString::fromUtf8(base);
  p.usuario = QString::fromUtf8(usuario);
  p.password = QString::fromUtf8(password);
  return p;
}

// The cases show the mapping rules. Oracle providers become DBQ. SQL Server providers become
// FreeTDS with TDS_Version=7.4, a port after a comma or colon goes to PORT, a tcp: prefix is
// dropped and a backslash instance is kept. DRIVER= and DSN= strings pass unchanged. A password
// with ';' is wrapped in braces and '}' is doubled ("a}b{" gives "{a}}b{}"). ODBC: names the
// driver, MSDASQL turns servidor into DSN, and with no provider the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Casos, CadenaOdbcTest,
    ::testing::Values(
        CasoCadena{"OracleDeInicio", Cadena("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=scott;Password=tiger;"),
                   "DRIVER={Oracle};DBQ=XE;UID=scott;PWD=tiger"},
        CasoCadena{"SqlOleDb",
                   Cadena("Provider=SQLOLEDB;Data Source=SRV01;Initial Catalog=HOTEL;User ID=sa;Password=clave"),
                   "DRIVER={FreeTDS};SERVER=SRV01;DATABASE=HOTEL;UID=sa;PWD=clave;TDS_Version=7.4"},
        CasoCadena{"PuertoConComa",
                   Cadena("Provider=SQLOLEDB.1;Data Source=srv01,1433;Initial Catalog=HOTEL;User ID=sa;Password=x"),
                   "DRIVER={FreeTDS};SERVER=srv01;PORT=1433;DATABASE=HOTEL;UID=sa;PWD=x;TDS_Version=7.4"},
        CasoCadena{"PuertoConDosPuntos",
                   Cadena("Provider=SQLNCLI11;Data Source=srv01:1500;Initial Catalog=HOTEL;User ID=sa;Password=x"),
                   "DRIVER={FreeTDS};SERVER=srv01;PORT=1500;DATABASE=HOTEL;UID=sa;PWD=x;TDS_Version=7.4"},
        CasoCadena{"PrefijoTcp", Cadena("Provider=MSOLEDBSQL;Server=tcp:10.0.0.5,1433;Database=H;UID=u;PWD=p"),
                   "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;DATABASE=H;UID=u;PWD=p;TDS_Version=7.4"},
        CasoCadena{"InstanciaConNombre", Cadena("Provider=SQLOLEDB;Data Source=SRV\\SQL2019;Initial Catalog=H"),
                   "DRIVER={FreeTDS};SERVER=SRV\\SQL2019;DATABASE=H;TDS_Version=7.4"},
        CasoCadena{"ProveedorDeLosCampos", Cadena("Data Source=SRV;Initial Catalog=H;User ID=u;Password=p", "SQLOLEDB"),
                   "DRIVER={FreeTDS};SERVER=SRV;DATABASE=H;UID=u;PWD=p;TDS_Version=7.4"},
        CasoCadena{"DriverPasaTalCual", Cadena("DRIVER={SQLite3};Database=/tmp/a.db", "SQLOLEDB"),
                   "DRIVER={SQLite3};Database=/tmp/a.db"},
        CasoCadena{"DsnPasaTalCual", Cadena("DSN=Hotel;UID=u;PWD=p"), "DSN=Hotel;UID=u;PWD=p"},
        CasoCadena{"ClaveConPuntoYComa",
                   Cadena("Provider=SQLOLEDB;Data Source=S;User ID=u;Password=\"a;DRIVER=x\";Initial Catalog=H"),
                   "DRIVER={FreeTDS};SERVER=S;DATABASE=H;UID=u;PWD={a;DRIVER=x};TDS_Version=7.4"},
        CasoCadena{"ClaveConLlaves", Campos("SQLOLEDB", "S", "H", "u", "a}b{"),
                   "DRIVER={FreeTDS};SERVER=S;DATABASE=H;UID=u;PWD={a}}b{};TDS_Version=7.4"},
        CasoCadena{"ClaveVacia", Campos("SQLOLEDB", "S", "H", "sa", ""),
                   "DRIVER={FreeTDS};SERVER=S;DATABASE=H;UID=sa;PWD=;TDS_Version=7.4"},
        CasoCadena{"CamposSqlServer", Campos("SQLOLEDB", "srv01:1433", "HOTEL", "sa", "x"),
                   "DRIVER={FreeTDS};SERVER=srv01;PORT=1433;DATABASE=HOTEL;UID=sa;PWD=x;TDS_Version=7.4"},
        CasoCadena{"CamposOracleConServidor", Campos("OraOLEDB.Oracle.1", "ORCL", "XE", "u", "p"),
                   "DRIVER={Oracle};DBQ=ORCL;UID=u;PWD=p"},
        CasoCadena{"CamposOracleSinServidor", Campos("oraoledb.oracle", "", "XE", "u", "p"),
                   "DRIVER={Oracle};DBQ=XE;UID=u;PWD=p"},
        CasoCadena{"CamposDriverOdbc", Campos("ODBC:SQLite3", "", "/tmp/a.db", "", ""),
                   "DRIVER={SQLite3};DATABASE=/tmp/a.db"},
        CasoCadena{"CamposDriverConEspacios", Campos("ODBC:ODBC Driver 18 for SQL Server", "srv", "H", "u", "p"),
                   "DRIVER={ODBC Driver 18 for SQL Server};SERVER=srv;DATABASE=H;UID=u;PWD=p"},
        CasoCadena{"CamposNombreDeDriver", Campos("FreeTDS", "srv", "H", "", ""),
                   "DRIVER={FreeTDS};SERVER=srv;DATABASE=H"},
        CasoCadena{"CamposMsdasql", Campos("MSDASQL", "Hotel", "", "u", "p"), "DSN=Hotel;UID=u;PWD=p"},
        CasoCadena{"SinProveedor", Campos("", "srv", "H", "u", "p"), ""},
        CasoCadena{"CadenaSinProveedor", Cadena("Data Source=srv;Initial Catalog=H"), ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The driver name argument is copied verbatim into the braces, spaces included.
TEST(CadenaOdbc, ElControladorOracleSeElige) {
  EXPECT_EQ(CadenaOdbc(Cadena("Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=u;Password=p;"),
                       QStringLiteral("Oracle 21 ODBC driver")),
            QStringLiteral("DRIVER={Oracle 21 ODBC driver};DBQ=XE;UID=u;PWD=p"));
}

// EnmascararCadena replaces only a password value with ****, keeping every other key and the
// separators around it.
TEST(CadenaOdbc, EnmascaraLasClaves) {
  // Covers a PWD value in braces with an escaped '}}', a quoted Password containing ';',
  // lower-case keys, spaces around '=', a string with no password that stays unchanged, and an
  // empty input.
  const std::pair<const char*, const char*> casos[] = {
      {"DRIVER={FreeTDS};SERVER=S;UID=sa;PWD=secreto;TDS_Version=7.4",
       "DRIVER={FreeTDS};SERVER=S;UID=sa;PWD=****;TDS_Version=7.4"},
      {"DRIVER={FreeTDS};UID=sa;PWD={a;b}}c};X=1", "DRIVER={FreeTDS};UID=sa;PWD=****;X=1"},
      {"Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=u;Password=tiger;",
       "Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=u;Password=****;"},
      {"Provider=SQLOLEDB;password = \"x;y\";User ID=u", "Provider=SQLOLEDB;password = ****;User ID=u"},
      {"driver={SQLite3};pwd=abc", "driver={SQLite3};pwd=****"},
      {"DRIVER={SQLite3};Database=/tmp/a.db", "DRIVER={SQLite3};Database=/tmp/a.db"},
      {"", ""},
  };
  // Streaming the input into the assertion names the failing case, because all cases share one
  // assertion line.
  for (const auto& [entrada, esperado] : casos)
    EXPECT_EQ(EnmascararCadena(QString::fromUtf8(entrada)), QString::fromUtf8(esperado)) << entrada;
}

// TipoAdoDeOdbc chooses an adtipo from the ODBC SQL type, its precision and scale, and the
// driver's type name.
TEST(CadenaOdbc, TiposDeCampo) {
  // One row per column description reported by the driver, with the adtipo it should map to.
  struct Caso {
    int tipoSql;
    long precision;
    int escala;
    const char* nombreTipo;
    int esperado;
  };
  // DECIMAL(19,4) and (10,4) become Currency when the name is money, smallmoney or empty, but
  // Numeric when the name is "decimal". SQL_FLOAT maps to Double like SQL_DOUBLE, and
  // SQL_TYPE_DATE maps to DBTimeStamp.
  const Caso casos[] = {
      {SQL_INTEGER, 10, 0, "int", adtipo::Integer},
      {SQL_SMALLINT, 5, 0, "", adtipo::SmallInt},
      {SQL_TINYINT, 3, 0, "", adtipo::TinyInt},
      {SQL_BIGINT, 19, 0, "", adtipo::BigInt},
      {SQL_REAL, 7, 0, "", adtipo::Single},
      {SQL_FLOAT, 15, 0, "", adtipo::Double},
      {SQL_DOUBLE, 15, 0, "", adtipo::Double},
      {SQL_DECIMAL, 18, 2, "decimal", adtipo::Numeric},
      {SQL_NUMERIC, 10, 0, "", adtipo::Numeric},
      {SQL_DECIMAL, 19, 4, "money", adtipo::Currency},
      {SQL_DECIMAL, 10, 4, "smallmoney", adtipo::Currency},
      {SQL_DECIMAL, 19, 4, "", adtipo::Currency},
      {SQL_DECIMAL, 19, 4, "decimal", adtipo::Numeric},
      {SQL_BIT, 1, 0, "", adtipo::Boolean},
      {SQL_TYPE_TIMESTAMP, 23, 3, "", adtipo::DBTimeStamp},
      {SQL_TYPE_DATE, 10, 0, "", adtipo::DBTimeStamp},
      {SQL_CHAR, 10, 0, "", adtipo::Char},
      {SQL_VARCHAR, 50, 0, "", adtipo::VarChar},
      {SQL_WCHAR, 10, 0, "", adtipo::WChar},
      {SQL_WVARCHAR, 50, 0, "", adtipo::VarWChar},
      {SQL_LONGVARCHAR, 0, 0, "", adtipo::LongVarChar},
      {SQL_WLONGVARCHAR, 0, 0, "", adtipo::LongVarWChar},
      {SQL_BINARY, 8, 0, "", adtipo::Binary},
      {SQL_VARBINARY, 8, 0, "", adtipo::VarBinary},
      {SQL_LONGVARBINARY, 0, 0, "", adtipo::LongVarBinary},
      {SQL_GUID, 36, 0, "", adtipo::Guid},
  };
  // The SQL type and the type name are streamed so a failure shows which row broke.
  for (const Caso& c : casos)
    EXPECT_EQ(TipoAdoDeOdbc(c.tipoSql, c.precision, c.escala, QString::fromUtf8(c.nombreTipo)), c.esperado)
        << c.tipoSql << " " << c.nombreTipo;
}

TEST(CadenaOdbc, ValoresDecimales) {
  // Scale up to four: exact money; more: exact decimal; beyond both: double.
  EXPECT_EQ(ValorDecimalOdbc(QStringLiteral("1234.5000"), 4), Variante(Moneda{12345000}));
  EXPECT_EQ(ValorDecimalOdbc(QStringLiteral("-0.1000"), 4), Variante(Moneda{-1000}));
  EXPECT_EQ(ValorDecimalOdbc(QStringLiteral("42"), 0), Variante(Moneda{420000}));
  // A missing integer part still parses: .25 gives 0.25 × 10000 = 2500.
  EXPECT_EQ(ValorDecimalOdbc(QStringLiteral(".25"), 2), Variante(Moneda{2500}));
  // Scale 6 is above money's 4 digits, so the value is kept as an exact decimal with all six
  // digits.
  const Variante fino = ValorDecimalOdbc(QStringLiteral("1.123456"), 6);
  ASSERT_NE(fino.ComoDecimal(), nullptr);
  EXPECT_EQ(fino.ComoDecimal()->ATexto(), QStringLiteral("1.123456"));
  // Too large for money: kept exact as a decimal.
  const Variante grande = ValorDecimalOdbc(QStringLiteral("12345678901234567890123.45"), 2);
  // The value has 23 integer digits, too many for Moneda's range, so it falls to the decimal form
  // instead of being rounded.
  ASSERT_NE(grande.ComoDecimal(), nullptr);
  EXPECT_EQ(grande.ComoDecimal()->ATexto(), QStringLiteral("12345678901234567890123.45"));
  // Exponent notation past both exact forms comes back as a double.
  const Variante enorme = ValorDecimalOdbc(QStringLiteral("1e40"), 0);
  EXPECT_EQ(enorme.tipo(), Variante::Tipo::Doble);
  EXPECT_DOUBLE_EQ(enorme.ADouble(), 1e40);
  // Text that cannot be parsed yields Empty, not Null and not zero.
  EXPECT_TRUE(ValorDecimalOdbc(QStringLiteral("abc"), 2).EsEmpty());
}

// ---------------------------------------------------------------------------
// A real driver

class MotorOdbcTest : public ::testing::Test {
 protected:
  // Every fixture test starts from a new SQLite file in its own temporary folder, opened through
  // the "ODBC:SQLite3" provider.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    archivo_ = dir_.filePath(QStringLiteral("prueba.db"));
    ParametrosConexion p;
    p.proveedor = QStringLiteral("ODBC:SQLite3");
    p.baseDatos = archivo_;
    ErroresADO errores;
    // ASSERT in SetUp stops the test before its body runs, and the message lists every driver
    // error.
    ASSERT_TRUE(motor_.Abrir(p, errores)) << Texto(errores);
    ASSERT_TRUE(motor_.Abierto());
  }

  // Joins each error as SQLSTATE, native number and description, one per line, for assertion
  // messages.
  static std::string Texto(const ErroresADO& errores) {
    std::string r;
    for (int i = 0; i < errores.Count(); ++i)
      r += errores.Item(i).SQLState.toStdString() + " " + std::to_string(errores.Item(i).NativeError) + " " +
           errores.Item(i).Description.toStdString() + "\n";
    return r;
  }

  // Runs and expects no error.
  ResultadoConsulta Correr(const QString& sql, const std::vector<Variante>& parametros = {}, long* afectados = nullptr) {
    // A new ErroresADO per call keeps errors from earlier statements out of this check.
    ResultadoConsulta r;
    ErroresADO errores;
    motor_.Ejecutar(sql, parametros, &r, afectados, errores);
    // EXPECT, not ASSERT: the test goes on and receives whatever result came back, possibly empty.
    EXPECT_EQ(errores.Count(), 0) << sql.toStdString() << "\n" << Texto(errores);
    return r;
  }

  // Row count of a table through a real query.
  long Contar(const QString& tabla) {
    ResultadoConsulta r = Correr(QStringLiteral("SELECT COUNT(*) FROM ") + tabla);
    // Gives -1 when the query returned no rows, for example after an error that Correr has already
    // reported.
    return r.filas.empty() ? -1 : static_cast<long>(r.filas[0][0].AEntero());
  }

  // Declared before motor_, so it is destroyed after it, and the connection closes before the
  // folder and its file are removed.
  QTemporaryDir dir_;
  QString archivo_;
  MotorOdbc motor_;
};

// Proveedor reports the driver, the engine keeps the built connection string, and Cerrar clears
// both its open state and that string.
TEST_F(MotorOdbcTest, AbreYDiceQuienEs) {
  EXPECT_TRUE(motor_.Proveedor().contains(QStringLiteral("SQLite"), Qt::CaseInsensitive)) << motor_.Proveedor().toStdString();
  EXPECT_EQ(motor_.CadenaConexion(), QStringLiteral("DRIVER={SQLite3};DATABASE=") + archivo_);
  EXPECT_FALSE(motor_.BaseDatosActual().isEmpty());
  motor_.Cerrar();
  EXPECT_FALSE(motor_.Abierto());
  // After Cerrar the stored string is empty, not the last string used.
  EXPECT_TRUE(motor_.CadenaConexion().isEmpty());
}

// A second engine on the same file, opened from a raw DRIVER string that includes a PWD key.
TEST_F(MotorOdbcTest, AbreConCadenaDriver) {
  MotorOdbc otro;
  ParametrosConexion p;
  p.cadena = QStringLiteral("DRIVER={SQLite3};Database=") + archivo_ + QStringLiteral(";PWD=secreta");
  ErroresADO errores;
  ASSERT_TRUE(otro.Abrir(p, errores)) << Texto(errores);
  // The real string: further connections are opened with it.
  EXPECT_EQ(otro.CadenaConexion(), p.cadena);
  // Both connections see the same file.
  Correr(QStringLiteral("CREATE TABLE t (a INTEGER)"));
  // A table created through motor_ must be visible to otro, which shows both engines use the one
  // file.
  ResultadoConsulta r;
  // Reuses errores from Abrir, which succeeded, so any entry counted here comes from this query.
  otro.Ejecutar(QStringLiteral("SELECT COUNT(*) FROM t"), {}, &r, nullptr, errores);
  EXPECT_EQ(errores.Count(), 0) << Texto(errores);
}

// Each of the three input forms points at an unreachable driver or server and must fail to open.
TEST(MotorOdbcConexion, UnControladorQueNoExisteFalla) {
  // The third case goes through the SQLOLEDB mapping to FreeTDS with port 1 on the local address.
  const ParametrosConexion casos[] = {
      Campos("ODBC:ControladorQueNoExiste", "srv", "H", "usuario", "ClaveMuySecreta"),
      Cadena("DRIVER={ControladorQueNoExiste};SERVER=srv;UID=usuario;PWD=ClaveMuySecreta"),
      Cadena("Provider=SQLOLEDB;Data Source=127.0.0.1,1;Initial Catalog=H;User ID=u;Password=ClaveMuySecreta"),
  };
  for (const ParametrosConexion& p : casos) {
    MotorOdbc motor;
    ErroresADO errores;
    // The string is streamed to name the failing case; it is empty for the Campos form.
    EXPECT_FALSE(motor.Abrir(p, errores)) << p.cadena.toStdString();
    EXPECT_FALSE(motor.Abierto());
    ASSERT_GT(errores.Count(), 0);
    // The first error must carry a SQLSTATE, not only a description.
    EXPECT_FALSE(errores.Item(0).SQLState.isEmpty());
    for (int i = 0; i < errores.Count(); ++i) {
      // No error text may expose the password, either as its value or as a PWD= key in any letter
      // case.
      EXPECT_FALSE(errores.Item(i).Description.contains(QStringLiteral("ClaveMuySecreta")));
      EXPECT_FALSE(errores.Item(i).Description.contains(QStringLiteral("PWD="), Qt::CaseInsensitive));
      EXPECT_FALSE(errores.Item(i).Description.isEmpty());
    }
  }
}

// With neither a provider nor a string there is nothing to map, so Abrir fails with exactly one
// described error.
TEST(MotorOdbcConexion, SinProveedorNiCadenaNoAbre) {
  MotorOdbc motor;
  ErroresADO errores;
  EXPECT_FALSE(motor.Abrir(Campos("", "srv", "H", "u", "p"), errores));
  ASSERT_EQ(errores.Count(), 1);
  EXPECT_FALSE(errores.Item(0).Description.isEmpty());
}

// Ejecutar on an engine that was never opened.
TEST(MotorOdbcConexion, CerradoNoEjecuta) {
  MotorOdbc motor;
  ErroresADO errores;
  // Starts at 7 so the check below shows that Ejecutar resets the count to 0 even when it cannot
  // run.
  long afectados = 7;
  motor.Ejecutar(QStringLiteral("SELECT 1"), {}, nullptr, &afectados, errores);
  ASSERT_EQ(errores.Count(), 1);
  // The single error carries state 08003.
  EXPECT_EQ(errores.Item(0).SQLState, QStringLiteral("08003"));
  EXPECT_EQ(afectados, 0);
}

// Reads one full row and one row of NULLs, checking the column metadata and each value's type.
TEST_F(MotorOdbcTest, LeeFilasConTiposYNulos) {
  Correr(QStringLiteral(
      "CREATE TABLE huesped (id INTEGER PRIMARY KEY, nombre VARCHAR(40), saldo NUMERIC(19,4), tasa DOUBLE, "
      "alta TIMESTAMP, activo BIT, nota TEXT)"));
  // The doubled quote in the SQL literal reads back as a single apostrophe.
  Correr(QStringLiteral("INSERT INTO huesped VALUES (1, 'Ana O''Brien', 1234.5, 0.25, '2024-03-05 10:20:30', 1, '')"));
  Correr(QStringLiteral("INSERT INTO huesped VALUES (2, NULL, NULL, NULL, NULL, 0, NULL)"));

  ResultadoConsulta r =
      Correr(QStringLiteral("SELECT id, nombre, saldo, tasa, alta, activo, nota FROM huesped ORDER BY id"));
  ASSERT_TRUE(r.tieneColumnas);
  ASSERT_EQ(r.campos.size(), 7u);
  EXPECT_EQ(r.campos[0].nombre, QStringLiteral("id"));
  EXPECT_EQ(r.campos[0].tipo, adtipo::Integer);
  EXPECT_EQ(r.campos[1].nombre, QStringLiteral("nombre"));
  // The size comes from VARCHAR(40).
  EXPECT_EQ(r.campos[1].tamano, 40);
  EXPECT_EQ(r.campos[4].tipo, adtipo::DBTimeStamp);
  EXPECT_EQ(r.campos[5].tipo, adtipo::Boolean);
  ASSERT_EQ(r.filas.size(), 2u);

  const auto& a = r.filas[0];
  EXPECT_EQ(a[0], Variante(1));
  EXPECT_EQ(a[1], Variante("Ana O'Brien"));
  // NUMERIC(19,4) holding 1234.5 reads back as money: 1234.5 × 10000 = 12345000.
  EXPECT_EQ(a[2].AMoneda(), Moneda{12345000});
  EXPECT_DOUBLE_EQ(a[3].ADouble(), 0.25);
  EXPECT_EQ(a[4].tipo(), Variante::Tipo::Fecha);
  // The TIMESTAMP text is returned as a date value, not as a string.
  EXPECT_EQ(a[4].AFecha(), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
  EXPECT_EQ(a[5], Variante(true));
  EXPECT_EQ(a[6].tipo(), Variante::Tipo::Texto);  // empty text, not Null
  EXPECT_EQ(a[6].ATexto(), QString());

  const auto& b = r.filas[1];
  EXPECT_EQ(b[0], Variante(2));
  // Every nullable column of row 2 is Null; column 5 is skipped because BIT 0 reads as false.
  for (int i : {1, 2, 3, 4, 6}) EXPECT_TRUE(b[static_cast<size_t>(i)].EsNulo()) << i;
  EXPECT_EQ(b[5], Variante(false));
}

// A long non-ASCII text bound as a parameter must come back unchanged.
TEST_F(MotorOdbcTest, TextosLargosYUnicode) {
  Correr(QStringLiteral("CREATE TABLE n (t TEXT)"));
  QString largo;
  // 3000 passes of four characters give 12000 UTF-16 units, with ñ, é and € in each pass.
  for (int i = 0; i < 3000; ++i) largo += QStringLiteral("ñé€%1").arg(i % 10);
  Correr(QStringLiteral("INSERT INTO n VALUES (?)"), {Variante(largo)});
  ResultadoConsulta r = Correr(QStringLiteral("SELECT t FROM n"));
  ASSERT_EQ(r.filas.size(), 1u);
  // Checking the size first gives a clearer failure when the text is truncated.
  EXPECT_EQ(r.filas[0][0].ATexto().size(), largo.size());
  EXPECT_EQ(r.filas[0][0].ATexto(), largo);
}

// Parameters of every type are bound, stored and read back, and ? also works in WHERE.
TEST_F(MotorOdbcTest, EnlazaParametros) {
  Correr(QStringLiteral(
      "CREATE TABLE p (id INTEGER, nombre VARCHAR(40), importe NUMERIC(19,4), tasa DOUBLE, alta TIMESTAMP, "
      "activo BIT, grande BIGINT)"));
  const QDateTime alta(QDate(2023, 12, 31), QTime(23, 59, 58));
  // Contains a quote, a semicolon and a DROP statement; as a parameter it must be stored as plain
  // text.
  const QString malicioso = QStringLiteral("x'); DROP TABLE p; --");
  Correr(QStringLiteral("INSERT INTO p VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {Variante(7), Variante(malicioso), Variante(Moneda{123450}), Variante(2.5), Variante(alta), Variante(true),
          Variante(static_cast<long long>(5000000000LL))});
  // Column 3 gets a default-built Variante instead of Nulo(); the check at 361 shows it is stored
  // as NULL too.
  Correr(QStringLiteral("INSERT INTO p VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {Variante(8), Variante::Nulo(), Variante(), Variante::Nulo(), Variante::Nulo(), Variante::Nulo(),
          Variante::Nulo()});

  ResultadoConsulta r = Correr(QStringLiteral("SELECT * FROM p WHERE id = ?"), {Variante(7)});
  ASSERT_EQ(r.filas.size(), 1u);
  const auto& f = r.filas[0];
  EXPECT_EQ(f[1].ATexto(), malicioso);
  EXPECT_EQ(f[2].AMoneda(), Moneda{123450});
  EXPECT_DOUBLE_EQ(f[3].ADouble(), 2.5);
  EXPECT_EQ(f[4].AFecha(), alta);
  EXPECT_TRUE(f[5].ABooleano());
  EXPECT_EQ(f[6].AEntero(), 5000000000LL);

  r = Correr(QStringLiteral("SELECT nombre, importe, alta FROM p WHERE id = ?"), {Variante(8)});
  ASSERT_EQ(r.filas.size(), 1u);
  for (const Variante& v : r.filas[0]) EXPECT_TRUE(v.EsNulo());

  // Finding row 7 by that text shows the DROP never ran and the value matches exactly.
  r = Correr(QStringLiteral("SELECT id FROM p WHERE nombre = ?"), {Variante(malicioso)});
  ASSERT_EQ(r.filas.size(), 1u);
  EXPECT_EQ(r.filas[0][0], Variante(7));
}

// Rows affected for INSERT ... SELECT, UPDATE and DELETE, with and without parameters.
TEST_F(MotorOdbcTest, CuentaLasFilasAfectadas) {
  Correr(QStringLiteral("CREATE TABLE c (a INTEGER, b TEXT)"));
  // Starts at -1 so the first check proves Ejecutar wrote the count.
  long afectados = -1;
  Correr(QStringLiteral("INSERT INTO c VALUES (1, 'x')"), {}, &afectados);
  EXPECT_EQ(afectados, 1);
  Correr(QStringLiteral("INSERT INTO c SELECT a + 1, b FROM c"), {}, &afectados);
  // c holds a = 1 and 2, so this copy inserts 3 and 4: two rows, which leaves four.
  Correr(QStringLiteral("INSERT INTO c SELECT a + 2, b FROM c"), {}, &afectados);
  EXPECT_EQ(afectados, 2);
  Correr(QStringLiteral("UPDATE c SET b = 'y' WHERE a >= 2"), {}, &afectados);
  // a >= 2 matches 2, 3 and 4: three rows.
  EXPECT_EQ(afectados, 3);
  // Nothing touched is no error.
  Correr(QStringLiteral("UPDATE c SET b = 'z' WHERE a > 100"), {}, &afectados);
  // An UPDATE that matches no row reports 0 and, through Correr, no error.
  EXPECT_EQ(afectados, 0);
  Correr(QStringLiteral("DELETE FROM c WHERE a > 100"), {}, &afectados);
  EXPECT_EQ(afectados, 0);
  Correr(QStringLiteral("DELETE FROM c WHERE a = ?"), {Variante(1)}, &afectados);
  EXPECT_EQ(afectados, 1);
}

// Error details from a failed SELECT, from a duplicate key, and from a prepared statement with
// parameters.
TEST_F(MotorOdbcTest, ListaLosErroresConSuNumero) {
  ResultadoConsulta r;
  ErroresADO errores;
  motor_.Ejecutar(QStringLiteral("SELECT * FROM tabla_que_no_existe"), {}, &r, nullptr, errores);
  ASSERT_GE(errores.Count(), 1);
  EXPECT_NE(errores.Item(0).NativeError, 0);
  // SQLSTATE values are always five characters.
  EXPECT_EQ(errores.Item(0).SQLState.size(), 5);
  EXPECT_TRUE(errores.Item(0).Description.contains(QStringLiteral("tabla_que_no_existe"))) << Texto(errores);
  // A failed query leaves the result without columns.
  EXPECT_FALSE(r.tieneColumnas);

  // The engine is still usable afterwards.
  Correr(QStringLiteral("CREATE TABLE u (a INTEGER PRIMARY KEY)"));
  Correr(QStringLiteral("INSERT INTO u VALUES (1)"));
  // Cleared so the checks below see only the duplicate insert's errors.
  errores.Clear();
  motor_.Ejecutar(QStringLiteral("INSERT INTO u VALUES (1)"), {}, nullptr, nullptr, errores);
  ASSERT_GE(errores.Count(), 1);
  EXPECT_NE(errores.Item(0).NativeError, 0);
  // The rejected duplicate left the single row in place.
  EXPECT_EQ(Contar(QStringLiteral("u")), 1);

  // A statement with parameters that does not compile.
  errores.Clear();
  // The statement fails while being prepared, before any parameter is bound, and the driver's
  // message quotes the bad keyword.
  motor_.Ejecutar(QStringLiteral("SELEC a FROM u WHERE a = ?"), {Variante(1)}, &r, nullptr, errores);
  ASSERT_GE(errores.Count(), 1);
  EXPECT_TRUE(errores.Item(0).Description.contains(QStringLiteral("SELEC"))) << Texto(errores);
}

TEST_F(MotorOdbcTest, VariasSentenciasEnUnTexto) {
  // The SQLite driver takes batches of statements without results; servers
  // take any batch. Either way the text goes as one.
  Correr(QStringLiteral("CREATE TABLE v (a INTEGER); INSERT INTO v VALUES (1); INSERT INTO v VALUES (2);"));
  EXPECT_EQ(Contar(QStringLiteral("v")), 2);
  // v held 1 and 2; adding 3 and deleting 1 leaves 2 and 3.
  Correr(QStringLiteral("BEGIN TRANSACTION; INSERT INTO v VALUES (3); DELETE FROM v WHERE a = 1; COMMIT"));
  ResultadoConsulta r = Correr(QStringLiteral("SELECT a FROM v ORDER BY a"));
  ASSERT_EQ(r.filas.size(), 2u);
  EXPECT_EQ(r.filas[0][0], Variante(2));
  EXPECT_EQ(r.filas[1][0], Variante(3));
  Correr(QStringLiteral("BEGIN TRANSACTION; INSERT INTO v VALUES (4); ROLLBACK"));
  // The rolled-back 4 is gone, so the count stays 2.
  EXPECT_EQ(Contar(QStringLiteral("v")), 2);
}

// One error does not stop later calls that share the same error list.
TEST_F(MotorOdbcTest, ElLoteSigueTrasUnError) {
  Correr(QStringLiteral("CREATE TABLE w (a INTEGER PRIMARY KEY)"));
  ErroresADO errores;
  // errores is never cleared across the three calls, so the count below is their total.
  motor_.Ejecutar(QStringLiteral("INSERT INTO w VALUES (1)"), {}, nullptr, nullptr, errores);
  motor_.Ejecutar(QStringLiteral("INSERT INTO w VALUES (1)"), {}, nullptr, nullptr, errores);
  motor_.Ejecutar(QStringLiteral("INSERT INTO w VALUES (2)"), {}, nullptr, nullptr, errores);
  // Only the duplicate 1 failed; the insert of 2 still ran, which gives two rows.
  EXPECT_EQ(errores.Count(), 1) << Texto(errores);
  EXPECT_EQ(Contar(QStringLiteral("w")), 2);
}

// BEGIN, COMMIT and ROLLBACK sent as separate statements on one connection.
TEST_F(MotorOdbcTest, Transacciones) {
  Correr(QStringLiteral("CREATE TABLE x (a INTEGER)"));
  Correr(QStringLiteral("BEGIN TRANSACTION"));
  Correr(QStringLiteral("INSERT INTO x VALUES (1)"));
  // The rollback removes the uncommitted 1, so the count is 0.
  Correr(QStringLiteral("ROLLBACK"));
  EXPECT_EQ(Contar(QStringLiteral("x")), 0);

  Correr(QStringLiteral("BEGIN TRANSACTION"));
  Correr(QStringLiteral("INSERT INTO x VALUES (2)"));
  Correr(QStringLiteral("COMMIT"));
  EXPECT_EQ(Contar(QStringLiteral("x")), 1);

  // What was committed is on the file: another connection sees it.
  MotorOdbc otro;
  ErroresADO errores;
  // A separate engine built from fields on the same file path.
  ASSERT_TRUE(otro.Abrir(Campos("ODBC:SQLite3", "", archivo_.toUtf8().constData(), "", ""), errores));
  ResultadoConsulta r;
  otro.Ejecutar(QStringLiteral("SELECT a FROM x"), {}, &r, nullptr, errores);
  // Only the committed 2 is there; the rolled-back 1 is not.
  ASSERT_EQ(r.filas.size(), 1u);
  EXPECT_EQ(r.filas[0][0], Variante(2));
}

// ClavePrimaria lists the key columns in the key's order and accepts a bracketed table name.
TEST_F(MotorOdbcTest, ClavePrimaria) {
  Correr(QStringLiteral("CREATE TABLE k (b TEXT, a INTEGER, c TEXT, PRIMARY KEY (b, a))"));
  Correr(QStringLiteral("CREATE TABLE sinclave (a INTEGER)"));
  EXPECT_EQ(motor_.ClavePrimaria(QStringLiteral("k")), (std::vector<QString>{QStringLiteral("b"), QStringLiteral("a")}));
  EXPECT_EQ(motor_.ClavePrimaria(QStringLiteral("[k]")), (std::vector<QString>{QStringLiteral("b"), QStringLiteral("a")}));
  // A table without a primary key yields an empty list, not an error.
  EXPECT_TRUE(motor_.ClavePrimaria(QStringLiteral("sinclave")).empty());
}

// Setting a timeout, and then clearing it with 0, must not disturb normal queries.
TEST_F(MotorOdbcTest, TiempoDeEsperaNoEstorba) {
  motor_.FijarTiempoEspera(5);
  ResultadoConsulta r = Correr(QStringLiteral("SELECT 1 AS uno"));
  ASSERT_EQ(r.filas.size(), 1u);
  EXPECT_EQ(r.filas[0][0].AEntero(), 1);
  motor_.FijarTiempoEspera(0);
  r = Correr(QStringLiteral("SELECT 2 AS dos"));
  ASSERT_EQ(r.filas.size(), 1u);
}

// The data-access component picks this engine for a DRIVER= string.
TEST(MotorOdbcComponente, ConectaYLeePorOdbc) {
  // Its own temporary folder, because this test does not use the fixture.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  AccesoDatos conexion;
  // The DRIVER= string alone is enough for AccesoDatos to choose the ODBC engine.
  conexion.Conectar(false, 3, QStringLiteral("DRIVER={SQLite3};Database=") + dir.filePath(QStringLiteral("c.db")));
  ASSERT_TRUE(conexion.Conectado());
  // dynamic_cast confirms that the component's engine is a MotorOdbc.
  ASSERT_NE(dynamic_cast<MotorOdbc*>(conexion.motor()), nullptr);
  EXPECT_TRUE(conexion.EjecutarSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, nombre VARCHAR(20))")));
  long afectados = 0;
  EXPECT_TRUE(conexion.EjecutarSQL(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {Variante(1), Variante("Ana")},
                                   &afectados));
  EXPECT_EQ(afectados, 1);
  Recordset rs;
  ASSERT_TRUE(conexion.AbrirRecordset(QStringLiteral("SELECT id, nombre FROM t"), rs));
  ASSERT_FALSE(rs.Eof());
  // The field is found as "NOMBRE" although the column is "nombre", so lookup ignores letter case.
  EXPECT_EQ(rs[QStringLiteral("NOMBRE")].ATexto(), QStringLiteral("Ana"));
  // Id 1 already exists, so the primary key makes EjecutarSQL return false.
  EXPECT_FALSE(conexion.EjecutarSQL(QStringLiteral("INSERT INTO t VALUES (1, 'otra')")));
  // The engine's errors reach the connection's Errors collection.
  EXPECT_GE(conexion.ConexionADO().Errors().Count(), 1);
}

}  // namespace
}  // namespace tamblor
