// The types the translator gives expressions: literals by their own form,
// columns through the FROM clause, conversions, functions, and arithmetic
// with the server's precision and scale of decimals.
#include "tsql/TraductorTipos.h"

#include <gtest/gtest.h>

namespace tamblor::traductor {
namespace {

struct Caso {
  const char* expresion;
  const char* tipo;  // as CAST names it; "" for unknown
};

// The type of `expresion` read in a block whose FROM reads P (a table the
// context knows, as alias p) and X (one it does not).
std::string Tipo(const char* expresion) {
  auto tipo = [](const char* t) { return LeerTipoDeclarado(QString::fromLatin1(t)); };
  static const ContextoTraduccion contexto({TablaConocida{
      QStringLiteral("P"),
      {{QStringLiteral("Id"), tipo("INT")},
       {QStringLiteral("Nombre"), tipo("NVARCHAR(20)")},
       {QStringLiteral("Codigo"), tipo("CHAR(5)")},
       {QStringLiteral("Importe"), tipo("DECIMAL(10,2)")},
       {QStringLiteral("Cantidad"), tipo("DECIMAL(10,3)")},
       {QStringLiteral("Saldo"), tipo("MONEY")},
       {QStringLiteral("Notas"), tipo("VARCHAR(MAX)")},
       {QStringLiteral("Medida"), tipo("FLOAT")},
       {QStringLiteral("Alta"), tipo("DATETIME")}}}});
  Ambito ambito;
  ambito.fuentes.push_back({QStringLiteral("p"), contexto.Tabla(QStringLiteral("P"))});
  ambito.fuentes.push_back({QStringLiteral("X"), nullptr});
  const QString texto = QString::fromUtf8(expresion);
  const std::vector<Token> tokens = Tokenizar(texto);
  const Secuencia s = ConstruirArbol(tokens, 0, tokens.size());
  return NombreDeTipo(TipoDeExpresion(s, 0, s.size(), ambito, contexto)).toStdString();
}

class TipoDeExpresionTest : public ::testing::TestWithParam<Caso> {};

TEST_P(TipoDeExpresionTest, ComoElServidor) { EXPECT_EQ(Tipo(GetParam().expresion), GetParam().tipo) << GetParam().expresion; }

const Caso kCasos[] = {
    // literals
    {"'abc'", "VARCHAR(3)"},
    {"N'abc'", "NVARCHAR(3)"},
    {"''", "VARCHAR(1)"},
    {"10", "INT"},
    {"-10", "INT"},
    {"2147483647", "INT"},
    {"3000000000", "DECIMAL(10,0)"},
    {"1.5", "DECIMAL(2,1)"},
    {"1.50", "DECIMAL(3,2)"},
    {"0.5", "DECIMAL(1,1)"},
    {"123.456", "DECIMAL(6,3)"},
    {"1E3", "FLOAT"},
    {"NULL", ""},
    // columns, by alias or alone; a source of unknown columns makes a bare name unknown
    {"p.Importe", "DECIMAL(10,2)"},
    {"p.Nombre", "NVARCHAR(20)"},
    {"p.Nada", ""},
    {"X.Importe", ""},
    {"Importe", ""},
    // conversions
    {"CAST(1 AS DECIMAL(5,2))", "DECIMAL(5,2)"},
    {"CAST('x' AS VARCHAR)", "VARCHAR(30)"},
    {"CAST('x' AS VARCHAR(MAX))", "VARCHAR(MAX)"},
    {"CONVERT(NVARCHAR(10), p.Id)", "NVARCHAR(10)"},
    {"CAST(p.Id AS MONEY)", "MONEY"},
    // arithmetic: the server's precision and scale
    {"CAST(1 AS DECIMAL(5,2)) / CAST(1 AS DECIMAL(5,2))", "DECIMAL(13,8)"},
    {"p.Importe * p.Cantidad", "DECIMAL(21,5)"},
    // an integer literal beside a decimal is the DECIMAL of its own digits
    {"7 / CAST(2 AS DECIMAL(5,0))", "DECIMAL(7,6)"},
    {"10.0 / 3", "DECIMAL(8,6)"},
    {"2147483649 / 2", "DECIMAL(16,6)"},
    {"p.Importe + p.Cantidad", "DECIMAL(12,3)"},
    {"p.Importe - 1", "DECIMAL(11,2)"},
    {"7.5 % 2", "DECIMAL(2,1)"},
    {"p.Id + 1", "INT"},
    {"p.Id / 2", "INT"},
    {"p.Id * 1.5", "DECIMAL(13,1)"},
    {"p.Medida * 2", "FLOAT"},
    {"p.Saldo / 3", "MONEY"},
    {"p.Importe + p.Saldo", "DECIMAL(20,4)"},
    {"(p.Id + 1) * 2.0", "DECIMAL(13,1)"},
    {"CAST(1 AS DECIMAL(38,10)) * CAST(1 AS DECIMAL(38,10))", "DECIMAL(38,6)"},
    // texts
    {"p.Nombre + 'x'", "NVARCHAR(21)"},
    {"p.Codigo + p.Codigo", "VARCHAR(10)"},
    {"p.Notas + 'x'", "VARCHAR(MAX)"},
    {"'a' + 1", "INT"},
    // functions
    {"ISNULL(p.Nombre, 'x')", "NVARCHAR(20)"},
    {"COALESCE(NULL, 'a', 1)", "INT"},
    {"COALESCE(p.Id, 1.5)", "DECIMAL(11,1)"},
    {"LEN(p.Nombre)", "INT"},
    {"LEFT(p.Codigo, 2)", "VARCHAR(5)"},
    {"UPPER(p.Nombre)", "NVARCHAR(20)"},
    {"REPLICATE('a', 10)", "VARCHAR(8000)"},
    {"REPLICATE(p.Notas, 10)", "VARCHAR(MAX)"},
    {"SUM(p.Importe)", "DECIMAL(38,2)"},
    {"AVG(p.Importe)", "DECIMAL(38,6)"},
    {"SUM(p.Id)", "INT"},
    {"SUM(p.Saldo)", "MONEY"},
    {"ROUND(p.Importe, 1)", "DECIMAL(10,2)"},
    {"GETDATE()", "DATETIME"},
    {"DATEADD(day, 1, p.Alta)", "DATETIME"},
    // window functions
    {"LAG(p.Importe) OVER (ORDER BY p.Id)", "DECIMAL(10,2)"},
    {"LEAD(p.Saldo, 1, 0) OVER (ORDER BY p.Id)", "MONEY"},
    {"FIRST_VALUE(p.Nombre) OVER (ORDER BY p.Id)", "NVARCHAR(20)"},
    {"LAST_VALUE(p.Medida) OVER (ORDER BY p.Id)", "FLOAT"},
    {"SUM(p.Importe) OVER (PARTITION BY p.Id)", "DECIMAL(38,2)"},
    {"MAX(p.Saldo) OVER ()", "MONEY"},
    {"ROW_NUMBER() OVER (ORDER BY p.Id)", "BIGINT"},
    {"RANK() OVER (ORDER BY p.Id) * 1.5", "DECIMAL(22,1)"},
    {"NTILE(4) OVER (ORDER BY p.Id)", "BIGINT"},
    {"COUNT(*) OVER ()", "INT"},
    {"LAG(p.Importe) OVER (ORDER BY p.Id) / p.Id", "DECIMAL(21,13)"},
    // COALESCE and IIF by precedence
    {"COALESCE(p.Importe, 0)", "DECIMAL(12,2)"},
    {"COALESCE(p.Importe, p.Saldo)", "DECIMAL(19,4)"},
    {"IIF(p.Id > 3, 'muchos', p.Id)", "INT"},
    {"IIF(p.Id > 3, p.Importe, NULL)", "DECIMAL(10,2)"},
    // rounding, sign and power
    {"ABS(p.Saldo)", "MONEY"},
    {"ABS(CAST(1 AS TINYINT))", "TINYINT"},
    {"SIGN(CAST(1 AS SMALLINT))", "INT"},
    {"SIGN(p.Importe)", "DECIMAL(10,2)"},
    {"SIGN(CAST(1 AS SMALLMONEY))", "MONEY"},
    {"ROUND(CAST(1 AS TINYINT), 0)", "INT"},
    {"ROUND(CAST(1 AS BIGINT), 0)", "BIGINT"},
    {"ROUND(p.Saldo, 2)", "MONEY"},
    {"CEILING(p.Saldo)", "MONEY"},
    {"FLOOR(p.Importe)", "DECIMAL(10,0)"},
    {"CEILING(p.Medida)", "FLOAT"},
    {"CEILING(CAST(1 AS SMALLINT))", "SMALLINT"},
    {"POWER(2.0, 0.5)", "DECIMAL(38,1)"},
    {"POWER(p.Importe, 2)", "DECIMAL(38,2)"},
    {"POWER(CAST(2 AS TINYINT), 2)", "INT"},
    {"POWER(CAST(2 AS BIGINT), 2)", "BIGINT"},
    {"POWER(p.Saldo, 2)", "MONEY"},
    {"POWER('2', 2)", "FLOAT"},
    {"POWER(CAST(1 AS BIT), 2)", "FLOAT"},
    {"CASE WHEN 1 = 1 THEN 1 ELSE 2.5 END", "DECIMAL(11,1)"},
    {"CASE WHEN 1 = 1 THEN 'a' END", "VARCHAR(1)"},
    {"CASE WHEN 1 = 1 THEN p.Nada ELSE 1 END", ""},
    {"(SELECT 1)", "INT"},  // a subquery's value is of its one column's type
    {"UNA_FUNCION(1)", ""},
};
INSTANTIATE_TEST_SUITE_P(Expresiones, TipoDeExpresionTest, ::testing::ValuesIn(kCasos));

}  // namespace
}  // namespace tamblor::traductor
