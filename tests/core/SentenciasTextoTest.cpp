/*
 * Checks how SQL statement text is built from column/value pairs. TextoInsert and TextoUpdate turn
 * a ready list of pairs into INSERT or UPDATE text, and UPDATE also rewrites the condition passed
 * by reference. AgregarCampoValor quotes a value and adds it to the shared gCamposValores list.
 * ArmarSentencia then turns that list into one statement appended to a statement list. Because
 * gCamposValores is global, the Armado fixture resets components and empties it before and after
 * each test, so pairs never leak from one test into the next.
 */
#include "core/Sentencias.h"

#include "datos/ComponentesDatos.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

using namespace tamblor;

namespace {

// Values are passed already quoted, so TextoInsert and TextoUpdate see exactly the literal text
// here, with no AgregarCampoValor quoting in between.
std::vector<CampoValor> Pares(std::initializer_list<std::pair<const char*, const char*>> l) {
  std::vector<CampoValor> v;
  for (const auto& [c, x] : l) v.push_back({QString::fromUtf8(c), QString::fromUtf8(x)});
  return v;
}

TEST(TextoSentencia, Insert) {
  // Columns and values are joined by commas with no spaces, and each value is copied as given,
  // which is why Null stays unquoted.
  EXPECT_EQ(TextoInsert(Pares({{"A", "'1'"}, {"B", "Null"}}), QStringLiteral("T")),
            QStringLiteral("INSERT INTO T (A,B) VALUES ('1',Null)"));
  EXPECT_EQ(TextoInsert(Pares({{"A", "'x'"}}), QStringLiteral("T")), QStringLiteral("INSERT INTO T (A) VALUES ('x')"));
}

// One case holds the condition passed in, the expected UPDATE text and the condition as
// TextoUpdate leaves it.
struct CasoUpdate {
  const char* condicion;
  const char* texto;
  const char* condicionDespues;
};

class TextoUpdate_ : public ::testing::TestWithParam<CasoUpdate> {};

TEST_P(TextoUpdate_, Update) {
  QString condicion = QString::fromUtf8(GetParam().condicion);
  EXPECT_EQ(TextoUpdate(Pares({{"A", "1"}, {"B", "2"}}), QStringLiteral("T"), condicion),
            QString::fromUtf8(GetParam().texto));
  // A bare condition gains " WHERE " in front, while one already starting with "Where", with or
  // without a leading space, is kept. The text is "UPDATE T SET A = 1,B = 2", a space and the new
  // condition: "ID = 5" becomes " WHERE ID = 5", hence the double space before WHERE.
  EXPECT_EQ(condicion, QString::fromUtf8(GetParam().condicionDespues));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TextoUpdate_,
    ::testing::Values(CasoUpdate{"ID = 5", "UPDATE T SET A = 1,B = 2  WHERE ID = 5", " WHERE ID = 5"},
                      CasoUpdate{"Where X = 1", "UPDATE T SET A = 1,B = 2 Where X = 1", "Where X = 1"},
                      CasoUpdate{" Where nrodocumento = '1'", "UPDATE T SET A = 1,B = 2  Where nrodocumento = '1'",
                                 " Where nrodocumento = '1'"},
                      CasoUpdate{"", "UPDATE T SET A = 1,B = 2  WHERE ", " WHERE "}));

class Armado : public ::testing::Test {
 protected:
  void SetUp() override {
    ReiniciarComponentes();
    gCamposValores.clear();
  }
  void TearDown() override { gCamposValores.clear(); }
};

// The list starts with one empty entry, and each ArmarSentencia appends its statement and then an
// empty entry, giving empty, INSERT, empty, UPDATE, empty. The fourth argument picks INSERT
// (false) or UPDATE (true).
TEST_F(Armado, ListaDeSentenciasConVaciosIntercalados) {
  QStringList sentencias{QString()};
  QString v = QStringLiteral("x"), condicion;
  // The last argument true starts the pair list afresh, replacing whatever the previous
  // ArmarSentencia left behind.
  AgregarCampoValor(QStringLiteral("A"), v, QStringLiteral("'"), true);
  ArmarSentencia(gCamposValores, sentencias, QStringLiteral("T"), false, condicion, false);
  v = QStringLiteral("y");
  AgregarCampoValor(QStringLiteral("A"), v, QStringLiteral("'"), true);
  condicion = QStringLiteral("ID = 1");
  ArmarSentencia(gCamposValores, sentencias, QStringLiteral("T"), true, condicion, false);
  EXPECT_EQ(sentencias, (QStringList{QString(), QStringLiteral("INSERT INTO T (A) VALUES ('x')"), QString(),
                                     QStringLiteral("UPDATE T SET A = 'y'  WHERE ID = 1"), QString()}));
  ASSERT_EQ(gCamposValores.size(), 1u);
  // Without keeping, ArmarSentencia leaves the list holding one pair with an empty column rather
  // than an empty list.
  EXPECT_TRUE(gCamposValores[0].Campo.isEmpty());
}

// The last argument true keeps the pairs, so the same A='x' pair builds the second statement,
// which lands at index 3 after T1's statement and its empty separator.
TEST_F(Armado, ConservarDejaLosPares) {
  QStringList sentencias{QString()};
  QString v = QStringLiteral("x"), condicion;
  AgregarCampoValor(QStringLiteral("A"), v, QStringLiteral("'"), true);
  ArmarSentencia(gCamposValores, sentencias, QStringLiteral("T1"), false, condicion, true);
  ArmarSentencia(gCamposValores, sentencias, QStringLiteral("T2"), false, condicion, false);
  EXPECT_EQ(sentencias.at(3), QStringLiteral("INSERT INTO T2 (A) VALUES ('x')"));
}

// The raw value, the literal stored in the pair, and the caller's variable afterwards, which stays
// unchanged in every case below.
struct CasoValor {
  const char* valor;
  const char* literal;
  const char* valorDespues;
};

class ValorDePar : public Armado, public ::testing::WithParamInterface<CasoValor> {};

// Any spelling of null with no extra spaces is stored as unquoted Null, and " null" with a space
// is quoted as text. Each single quote is doubled and the whole is wrapped in the given quote:
// "O'Neil" becomes 'O''Neil', and "" becomes ''.
TEST_P(ValorDePar, Literal) {
  QString v = QString::fromUtf8(GetParam().valor);
  AgregarCampoValor(QStringLiteral("C"), v, QStringLiteral("'"), true);
  ASSERT_EQ(gCamposValores.size(), 1u);
  EXPECT_EQ(gCamposValores[0].Campo, QStringLiteral("C"));
  EXPECT_EQ(gCamposValores[0].Valor, QString::fromUtf8(GetParam().literal));
  EXPECT_EQ(v, QString::fromUtf8(GetParam().valorDespues));
}

INSTANTIATE_TEST_SUITE_P(Casos, ValorDePar,
                         ::testing::Values(CasoValor{"null", "Null", "null"}, CasoValor{"NULL", "Null", "NULL"},
                                           CasoValor{"Null", "Null", "Null"},
                                           CasoValor{" null", "' null'", " null"},
                                           CasoValor{"O'Neil", "'O''Neil'", "O'Neil"},
                                           CasoValor{"D''Angelo", "'D''''Angelo'", "D''Angelo"},
                                           CasoValor{"''", "''''''", "''"}, CasoValor{"", "''", ""},
                                           CasoValor{"Año", "'Año'", "Año"}));

// The second pair is added with false, so it goes after the empty leftover pair instead of
// replacing it. The leftover shows up as the empty slots in "(,A)" and "(,'x')".
TEST_F(Armado, ParSinNuevoTrasArmarDejaColumnaVacia) {
  QStringList sentencias{QString()};
  QString v = QStringLiteral("a"), condicion;
  AgregarCampoValor(QStringLiteral("Z"), v, QStringLiteral("'"), true);
  ArmarSentencia(gCamposValores, sentencias, QStringLiteral("T"), false, condicion, false);
  v = QStringLiteral("x");
  AgregarCampoValor(QStringLiteral("A"), v, QStringLiteral("'"), false);
  ArmarSentencia(gCamposValores, sentencias, QStringLiteral("T"), false, condicion, false);
  EXPECT_EQ(sentencias.at(3), QStringLiteral("INSERT INTO T (,A) VALUES (,'x')"));
}

// After SetUp gCamposValores is empty, and appending with false to a list that was never started
// throws Error instead of adding a pair.
TEST_F(Armado, ParSinNuevoEnListaNuncaEmpezadaFalla) {
  QString v = QStringLiteral("x");
  EXPECT_THROW(AgregarCampoValor(QStringLiteral("A"), v, QStringLiteral("'"), false), Error);
}

}  // namespace
