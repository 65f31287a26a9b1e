// LIKE and the matched text's trailing blanks, as the server has it: ignored
// when no operand is Unicode (CHAR and VARCHAR columns, '...' literals),
// counted when one is NCHAR or NVARCHAR.
#include <gtest/gtest.h>

#include "comun/BaseDePrueba.h"
#include "comun/BaseVacia.h"
#include "datos/Recordset.h"
#include "tsql/TraductorTSql.h"

#include <QStringList>

namespace tamblor {
namespace {

using pruebas::BaseDePrueba;

struct Caso {
  const char* sql;
  const char* filas;
};

// The rows of `sql` as "a;b" (NULL for null), or "ERROR n".
std::string Filas(AccesoDatos& cn, const QString& sql) { return pruebas::Filas(cn, sql).toStdString(); }

class ComoConBlancos : public ::testing::TestWithParam<Caso> {
 protected:
  static void SetUpTestSuite() {
    base_ = new BaseDePrueba();
    // The table and its rows in the same batch as a first query.
    ASSERT_EQ(Filas(base_->Conexion(),
                    QStringLiteral("CREATE TABLE Nombres (Id INT, V VARCHAR(10), C CHAR(6), N NVARCHAR(10), NC NCHAR(6)); "
                                   "INSERT INTO Nombres VALUES (1, 'Ana  ', 'Ana', N'Ana  ', N'Ana'); "
                                   "INSERT INTO Nombres VALUES (2, 'Ana', 'Bea', N'Ana', N'Bea'); "
                                   "SELECT Id FROM Nombres WHERE V LIKE 'ana' ORDER BY Id")),
              "1;2");
  }
  static void TearDownTestSuite() {
    delete base_;
    base_ = nullptr;
  }
  static BaseDePrueba* base_;
};
BaseDePrueba* ComoConBlancos::base_ = nullptr;

TEST_P(ComoConBlancos, ComoElServidor) {
  EXPECT_EQ(Filas(base_->Conexion(), QString::fromUtf8(GetParam().sql)), GetParam().filas) << GetParam().sql;
}

const Caso kCasos[] = {
    // no Unicode operand: the text's trailing blanks are ignored
    {"SELECT Id FROM Nombres WHERE V LIKE 'ana' ORDER BY Id", "1;2"},
    {"SELECT Id FROM Nombres WHERE C LIKE 'ana' ORDER BY Id", "1"},
    {"SELECT Id FROM Nombres WHERE V NOT LIKE 'ana' ORDER BY Id", ""},
    {"SELECT Id FROM Nombres WHERE NOT V LIKE 'ana' ORDER BY Id", ""},
    {"SELECT Id FROM Nombres WHERE V + '' LIKE 'ana' ORDER BY Id", "1;2"},
    {"SELECT Id FROM Nombres WHERE V LIKE 'a!na' ESCAPE '!' ORDER BY Id", "1;2"},
    {"SELECT Id FROM Nombres WHERE Id = 1 AND V LIKE 'ana' OR Id = 3 ORDER BY Id", "1"},
    // the pattern's own blanks still count
    {"SELECT Id FROM Nombres WHERE V LIKE 'ana ' ORDER BY Id", "1"},
    {"SELECT Id FROM Nombres WHERE V LIKE 'ana_' ORDER BY Id", "1"},
    {"SELECT CASE WHEN 'a ' LIKE 'a' THEN 1 ELSE 0 END", "1"},
    {"SELECT CASE WHEN 'a' LIKE 'a ' THEN 1 ELSE 0 END", "0"},
    // an NCHAR or NVARCHAR operand: they count
    {"SELECT Id FROM Nombres WHERE N LIKE 'ana' ORDER BY Id", "2"},
    {"SELECT Id FROM Nombres WHERE NC LIKE 'ana' ORDER BY Id", ""},
    {"SELECT Id FROM Nombres WHERE N NOT LIKE 'ana' ORDER BY Id", "1"},
    {"SELECT Id FROM Nombres WHERE V LIKE N'ana' ORDER BY Id", "2"},
    {"SELECT Id FROM Nombres WHERE N LIKE 'ana%' ORDER BY Id", "1;2"},
    {"SELECT Id FROM Nombres WHERE RTRIM(N) LIKE 'ana' ORDER BY Id", "1;2"},
    {"SELECT CASE WHEN N'a ' LIKE 'a' THEN 1 ELSE 0 END", "0"},
    // the grid's search converts to NVARCHAR
    {"SELECT Id FROM Nombres WHERE CONVERT(NVARCHAR, V) LIKE '%na' ORDER BY Id", "2"},
    // NULL stays unknown
    {"SELECT COUNT(*) FROM Nombres WHERE V LIKE NULL", "0"},
};
INSTANTIATE_TEST_SUITE_P(Textos, ComoConBlancos, ::testing::ValuesIn(kCasos));

TEST(ComoConBlancosTraduccion, LaBusquedaDeLaGrillaConservaSuTexto) {
  const ResultadoTraduccion r =
      TraducirLote(QStringLiteral("SELECT ID FROM T WHERE CONVERT(NVARCHAR,[A]) LIKE '%x%' AND B = 1"));
  ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
  ASSERT_EQ(r.sentencias.size(), 1u);
  EXPECT_EQ(r.sentencias[0].sql.toStdString(), "SELECT ID FROM T WHERE TSQL_COMO('%x%', \"A\", NULL, 30, 0) AND B = 1");
}

}  // namespace
}  // namespace tamblor
