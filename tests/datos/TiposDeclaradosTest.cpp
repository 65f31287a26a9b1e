// The declared types on write and the types of expressions, as the server
// applies them: integer columns, IDENTITY, fixed-length texts and their
// bytes, and the precedence of types where a text meets a number. Each case
// runs with its table made by an earlier batch, and made by the same one.
#include "comun/BaseVacia.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tamblor {
namespace {

constexpr const char* kTabla =
    "CREATE TABLE TD (Id INT IDENTITY(1,1) PRIMARY KEY, N INT, C CHAR(5), NC NCHAR(4), V VARCHAR(10), "
    "NV NVARCHAR(10), VM VARCHAR(MAX), F FLOAT)";

struct Caso {
  const char* nombre;
  const char* lote;      // its last statement gives the rows
  const char* esperado;  // "a|b;c|d", or "ERROR n" with the first error's number
  const char* despues;   // a query after it ("" for none): what was written
  const char* filas;
};

class TiposDeclarados : public pruebas::BaseVacia, public ::testing::WithParamInterface<std::tuple<Caso, bool>> {};
using TiposDeclaradosOtroPuesto = pruebas::BaseVacia;

TEST_P(TiposDeclarados, ComoElServidor) {
  const auto& [c, mismoLote] = GetParam();
  QString lote = QString::fromUtf8(c.lote);
  if (mismoLote) lote = QLatin1StringView(kTabla) + QStringLiteral("; ") + lote;
  else Ejecutar(kTabla);
  EXPECT_EQ(Filas(lote).toStdString(), c.esperado) << c.lote;
  if (*c.despues) {
    EXPECT_EQ(Filas(QString::fromUtf8(c.despues)).toStdString(), c.filas) << c.despues;
  }
}

const Caso kCasos[] = {
    // integer columns: a number truncates, a text that is no integer fails
    {"decimal en INT", "INSERT INTO TD (N) VALUES (1.99); SELECT N FROM TD", "1", "", ""},
    {"negativo en INT", "INSERT INTO TD (N) VALUES (-1.99); SELECT N FROM TD", "-1", "", ""},
    {"texto en INT", "INSERT INTO TD (N) VALUES ('abc')", "ERROR 245", "SELECT COUNT(*) FROM TD", "0"},
    {"texto decimal en INT", "INSERT INTO TD (N, V) VALUES ('1.5', 'x')", "ERROR 245", "SELECT COUNT(*) FROM TD", "0"},
    {"texto entero en INT", "INSERT INTO TD (N) VALUES (' 12 '); SELECT N FROM TD", "12", "", ""},
    {"UPDATE de INT", "INSERT INTO TD (N) VALUES (1); UPDATE TD SET N = 2.7, V = 'x'; SELECT N, V FROM TD", "2|x", "", ""},
    {"INSERT SELECT en INT y CHAR",
     "INSERT INTO TD (N, V) VALUES (1, 'ab'); INSERT INTO TD (N, C) SELECT t.N + 0.9, t.V FROM TD t WHERE t.N = 1; "
     "SELECT N, '[' + C + ']' FROM TD WHERE C IS NOT NULL",
     "1|[ab   ]", "", ""},
    {"INSERT SELECT de texto en INT", "INSERT INTO TD (V) VALUES ('x'); INSERT INTO TD (N) SELECT V AS Valor FROM TD",
     "ERROR 245", "SELECT COUNT(*) FROM TD", "1"},
    {"UPDATE de INT con texto", "INSERT INTO TD (N) VALUES (1); UPDATE TD SET N = 'abc'", "ERROR 245",
     "SELECT N FROM TD", "1"},
    {"sin lista de columnas", "INSERT INTO TD VALUES (3.5, 'a', N'b', 'c', N'd', 'e', 1.5); SELECT Id, N, DATALENGTH(C) FROM TD",
     "1|3|5", "", ""},
    // IDENTITY: an explicit value only with IDENTITY_INSERT ON
    {"identidad explicita", "INSERT INTO TD (Id, N) VALUES (5, 1)", "ERROR 544", "SELECT COUNT(*) FROM TD", "0"},
    {"identidad con IDENTITY_INSERT",
     "SET IDENTITY_INSERT TD ON; INSERT INTO TD (Id, N) VALUES (5, 1); SET IDENTITY_INSERT TD OFF; "
     "INSERT INTO TD (N) VALUES (2); SELECT Id, N FROM TD ORDER BY Id",
     "5|1;6|2", "INSERT INTO TD (Id, N) VALUES (9, 1)", "ERROR 544"},
    {"IDENTITY_INSERT en dbo.TD", "SET IDENTITY_INSERT dbo.TD ON; INSERT INTO dbo.TD (Id) VALUES (3); SELECT Id FROM TD",
     "3", "", ""},
    {"identidad omitida", "INSERT INTO TD (N) VALUES (1); SELECT Id FROM TD", "1", "", ""},
    // CHAR(n) and NCHAR(n) hold n characters; DATALENGTH counts the type's bytes
    {"CHAR rellena", "INSERT INTO TD (C) VALUES ('ab'); SELECT '[' + C + ']', DATALENGTH(C) FROM TD", "[ab   ]|5", "", ""},
    {"NCHAR rellena", "INSERT INTO TD (NC) VALUES (N'x'); SELECT DATALENGTH(NC), LEN(NC) FROM TD", "8|1", "", ""},
    {"CHAR demasiado largo", "INSERT INTO TD (C) VALUES ('abcdef')", "ERROR 8152", "SELECT COUNT(*) FROM TD", "0"},
    {"UPDATE de CHAR", "INSERT INTO TD (N) VALUES (1); UPDATE TD SET C = 'a'; SELECT DATALENGTH(C) FROM TD", "5", "", ""},
    {"CHAR de un numero", "INSERT INTO TD (C) VALUES (12); SELECT '[' + C + ']' FROM TD", "[12   ]", "", ""},
    {"DATALENGTH de VARCHAR", "SELECT DATALENGTH(CAST('abc' AS VARCHAR(10))), DATALENGTH(CAST('abc' AS NVARCHAR(10)))",
     "3|6", "", ""},
    {"DATALENGTH de una funcion", "INSERT INTO TD (V) VALUES ('ab'); SELECT DATALENGTH(UPPER(V)) FROM TD", "2", "", ""},
    // a text beside a number is converted to the number's type
    {"numero y texto comparados", "SELECT CASE WHEN 10 > '9' THEN 1 ELSE 0 END", "1", "", ""},
    {"texto y numero comparados", "SELECT CASE WHEN '10' < 9 THEN 1 ELSE 0 END", "0", "", ""},
    {"columna INT y texto", "INSERT INTO TD (N) VALUES (10); SELECT COUNT(*) FROM TD WHERE N = 'abc'", "ERROR 245", "",
     ""},
    {"columna INT y texto numerico", "INSERT INTO TD (N) VALUES (10); SELECT COUNT(*) FROM TD WHERE N > '9'", "1", "", ""},
    {"columna INT y columna de texto", "INSERT INTO TD (N, V) VALUES (10, '9'); SELECT COUNT(*) FROM TD t WHERE t.N > t.V",
     "1", "", ""},
    {"columna INT en lista de textos", "INSERT INTO TD (N) VALUES (10); SELECT COUNT(*) FROM TD WHERE N IN ('10', '7')",
     "1", "", ""},
    {"columna INT en lista con un texto", "INSERT INTO TD (N) VALUES (10); SELECT COUNT(*) FROM TD WHERE N IN (1, 'abc')",
     "ERROR 245", "", ""},
    {"columna INT entre textos", "INSERT INTO TD (N) VALUES (10); SELECT COUNT(*) FROM TD WHERE N BETWEEN '9' AND '11'",
     "1", "", ""},
    {"suma de numero y texto", "SELECT 10 + '5.5'", "ERROR 245", "", ""},
    {"suma de numero y texto entero", "SELECT 10 + '5'", "15", "", ""},
    {"COALESCE de texto y numero", "SELECT COALESCE('a', 1)", "ERROR 245", "", ""},
    {"CASE de texto y numero", "SELECT CASE WHEN 1=1 THEN 'a' ELSE 1 END", "ERROR 245", "", ""},
    {"CASE de texto numerico y numero", "SELECT CASE WHEN 1=1 THEN '7' ELSE 1 END + 1", "8", "", ""},
    // ISNULL takes its first argument's type and length
    {"ISNULL corta al largo", "SELECT ISNULL(CAST(NULL AS VARCHAR(3)), 'abcdef')", "abc", "", ""},
    {"ISNULL a entero", "SELECT ISNULL(CAST(NULL AS INT), 1.9)", "1", "", ""},
    {"ISNULL de texto a entero", "SELECT ISNULL(CAST(NULL AS INT), 'a')", "ERROR 245", "", ""},
    {"ISNULL de columna", "INSERT INTO TD (N) VALUES (1); SELECT ISNULL(V, 'abcdefghijkl') FROM TD", "abcdefghij", "",
     ""},
    // NULLIF compares under the database collation
    {"NULLIF sin distinguir", "SELECT NULLIF('a', 'A'), NULLIF('a', 'b')", "NULL|a", "", ""},
    // texts: cut at 8000 where the server cuts, never for MAX; N-texts in UTF-16 units
    {"suma de textos cortada", "SELECT LEN(REPLICATE('a', 8000) + 'b')", "8000", "", ""},
    {"suma de N-textos cortada", "SELECT LEN(REPLICATE(N'a', 4000) + N'b')", "4000", "", ""},
    {"REPLICATE cortado", "INSERT INTO TD (V) VALUES ('ab'); SELECT LEN(REPLICATE(V, 5000)) FROM TD", "8000", "", ""},
    {"REPLICATE de MAX", "SELECT LEN(REPLICATE(CAST('x' AS VARCHAR(MAX)), 20000000))", "20000000", "", ""},
    {"suma con MAX sin corte", "INSERT INTO TD (VM) VALUES ('x'); SELECT LEN(REPLICATE(VM, 9000) + 'b') FROM TD", "9001",
     "", ""},
    {"LEN y LEFT de N-texto", "SELECT LEN(N'\U0001F600'), LEN(LEFT(N'\U0001F600x', 1)), LEN(N'ab  ')", "2|1|2", "", ""},
    {"LEN y LEFT de columna N", "INSERT INTO TD (NV) VALUES (N'\U0001F600a'); SELECT LEN(NV), LEN(LEFT(NV, 1)) FROM TD",
     "3|1", "", ""},
    {"RIGHT de N-texto", "SELECT LEN(RIGHT(N'x\U0001F600', 1)), LEN(RIGHT(N'\U0001F600', 2))", "1|2", "", ""},
    // floats: the server's text, and an overflow refused
    {"float como texto", "SELECT CAST(CAST(1234567.0 AS FLOAT) AS VARCHAR(30)), CAST(CAST(0.00001 AS FLOAT) AS VARCHAR(30))",
     "1.23457e+006|1e-005", "", ""},
    {"float de columna como texto",
     "INSERT INTO TD (F) VALUES (1234567.0); SELECT CONVERT(VARCHAR(20), F), CONVERT(VARCHAR(20), F, 1), "
     "CAST(F / 10000000 AS VARCHAR(20)) FROM TD",
     "1.23457e+006|1.2345670e+006|0.123457", "", ""},
    {"float desbordado", "SELECT CAST(1E308 AS FLOAT) * 10", "ERROR 8115", "", ""},
    {"float de columna desbordado", "INSERT INTO TD (F) VALUES (1E308); SELECT F * 10 FROM TD", "ERROR 8115", "", ""},
    {"ISNUMERIC de moneda", "SELECT ISNUMERIC('$'), ISNUMERIC('1,000'), ISNUMERIC('$1,000.50'), ISNUMERIC('abc')",
     "1|1|1|0", "", ""},
};

std::string Nombre(const ::testing::TestParamInfo<std::tuple<Caso, bool>>& i) {
  std::string n = std::get<0>(i.param).nombre;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n + (std::get<1>(i.param) ? "_mismo_lote" : "_tabla_previa");
}

INSTANTIATE_TEST_SUITE_P(Casos, TiposDeclarados, ::testing::Combine(::testing::ValuesIn(kCasos), ::testing::Bool()),
                         Nombre);

// Another workstation creates and changes a table this connection had not
// seen: its next command already knows the types.
TEST_F(TiposDeclaradosOtroPuesto, LosCambiosDeOtroPuestoSeVenEnElComandoSiguiente) {
  Ejecutar("SELECT 1");  // this connection has read the tables before
  AccesoDatos otro;
  otro.Conectar();
  otro.ConexionADO().DefaultDatabase(QStringLiteral("Prueba"));
  auto enOtro = [&](const char* sql) {
    otro.EjecutarSQL(QString::fromUtf8(sql));
    ASSERT_EQ(otro.ConexionADO().Errors().Count(), 0) << sql << ": " << otro.ConexionADO().Errors().Texto().toStdString();
  };
  enOtro("CREATE TABLE OP (Id INT IDENTITY(1,1) PRIMARY KEY, N INT)");
  Ejecutar("INSERT INTO OP (N) VALUES (1.99)");
  EXPECT_EQ(Falla(QStringLiteral("INSERT INTO OP (N) VALUES ('abc')")).NativeError, 245);
  EXPECT_EQ(Falla(QStringLiteral("INSERT INTO OP (Id, N) VALUES (9, 1)")).NativeError, 544);
  enOtro("ALTER TABLE OP ADD C CHAR(4)");
  Ejecutar("INSERT INTO OP (N, C) VALUES (2, 'ab')");
  EXPECT_EQ(Filas(QStringLiteral("SELECT N, '[' + C + ']' FROM OP ORDER BY Id")).toStdString(), "1|NULL;2|[ab  ]");
}

}  // namespace
}  // namespace tamblor
