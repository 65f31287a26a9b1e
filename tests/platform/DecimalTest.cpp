/*
 * Tests Decimal arithmetic (Suma, Resta, Producto, Cociente) and DesdeCifras by comparing each
 * result's ATexto with expected text; an empty result shows as 'fuera de rango'. Every result in
 * range is also checked for a scale of at most 28, a magnitude within Decimal::kMaximo and no
 * negative zero. The cases probe rounding to 28 places, half-to-even ties, and how decimal places
 * give way to whole digits near the top of the 96-bit range.
 */
#include "platform/Variante.h"

#include <gtest/gtest.h>

#include "comun/ImprimirQt.h"

namespace tamblor {
namespace {

// value() throws on an empty optional, so a literal that fails to parse aborts the test instead of
// passing quietly.
Decimal D(const char* texto) { return Decimal::DesdeTexto(QString::fromLatin1(texto)).value(); }

// The operations return an empty optional on overflow or division by zero; this turns that into
// text the tables can compare.
QString Texto(const std::optional<Decimal>& d) { return d ? d->ATexto() : QStringLiteral("fuera de rango"); }

// The largest magnitude the 96-bit range allows, written out in decimal.
const char* const kMaximo = "79228162514264337593543950335";

struct CasoOperacion {
  char op;
  const char* a;
  const char* b;
  const char* esperado;
};

TEST(DecimalAritmetica, Casos) {
  // A result keeps as many places as fit, up to 28. 1/3 gets 28 threes, but 100/3 gets only 27
  // because its two whole digits use up the room, and kMaximo/10 keeps one place. A tie goes to
  // the even digit: 2.5, 3.5 and 4.5 units of the 28th place give 2, 4 and 4, while 4.51 gives 5.
  // Likewise, ...334 + 0.5 has no room for a place and stays at ...334, but + 0.51 rounds up to
  // ...335.
  const CasoOperacion casos[] = {
      {'+', "1", "2", "3"},
      {'+', "0.1", "0.2", "0.3"},
      {'+', "-5", "3", "-2"},
      {'+', "5", "-5", "0"},
      {'-', "3", "5", "-2"},
      {'-', "-0.5", "-0.5", "0"},
      {'*', "1.5", "-2", "-3"},
      {'*', "0.0000000000001", "0.0000000000001", "0.00000000000000000000000001"},
      {'/', "1", "4", "0.25"},
      {'/', "-7", "2", "-3.5"},
      // As many places as fit, at most 28, the last one rounded.
      {'/', "1", "3", "0.3333333333333333333333333333"},
      {'/', "2", "3", "0.6666666666666666666666666667"},
      {'/', "100", "3", "33.333333333333333333333333333"},
      {'/', kMaximo, "10", "7922816251426433759354395033.5"},
      // Half to even when the dropped part is exactly one half.
      {'*', "0.00000000000001", "0.000000000000025", "0.0000000000000000000000000002"},
      {'*', "0.00000000000001", "0.000000000000035", "0.0000000000000000000000000004"},
      {'*', "0.00000000000001", "0.000000000000045", "0.0000000000000000000000000004"},
      {'*', "0.00000000000001", "0.0000000000000451", "0.0000000000000000000000000005"},
      // At the top of the range the places give way to the whole part.
      {'+', "79228162514264337593543950334", "0.5", "79228162514264337593543950334"},
      {'+', "79228162514264337593543950334", "0.51", "79228162514264337593543950335"},
      {'+', "7922816251426433759354395033.5", "0.05", "7922816251426433759354395034"},
      {'-', kMaximo, kMaximo, "0"},
      {'*', "-1", kMaximo, "-79228162514264337593543950335"},
      // Beyond the 96-bit magnitude.
      {'+', kMaximo, "1", "fuera de rango"},
      {'+', kMaximo, "0.5", "fuera de rango"},
      {'-', "-79228162514264337593543950335", "1", "fuera de rango"},
      {'*', "10000000000000000", "10000000000000000", "fuera de rango"},
      {'/', kMaximo, "0.1", "fuera de rango"},
      {'/', "1", "0", "fuera de rango"},
  };
  for (const CasoOperacion& c : casos) {
    const Decimal a = D(c.a);
    const Decimal b = D(c.b);
    std::optional<Decimal> r;
    // Any operator other than '+', '-' or '*' is taken as division.
    switch (c.op) {
      case '+': r = Decimal::Suma(a, b); break;
      case '-': r = Decimal::Resta(a, b); break;
      case '*': r = Decimal::Producto(a, b); break;
      default: r = Decimal::Cociente(a, b); break;
    }
    EXPECT_EQ(Texto(r), QString::fromLatin1(c.esperado)) << c.a << ' ' << c.op << ' ' << c.b;
    // These invariants are checked on every result in range, whatever the operation.
    if (r) {
      EXPECT_LE(r->escala, 28);
      EXPECT_LE(r->magnitud, Decimal::kMaximo);
      EXPECT_FALSE(r->negativo && r->magnitud == 0) << "no negative zero";
    }
  }
}

struct CasoCifras {
  const char* cifras;
  int exponente;
  const char* esperado;
};

TEST(DecimalAritmetica, DesdeCifrasRedondeaUnaSolaVez) {
  const CasoCifras casos[] = {
      {"15", -1, "1.5"},
      {"000123", 0, "123"},
      {"31415926535897932384626433832795", -31, "3.1415926535897932384626433833"},
      {"25", -30, "0"},  // a quarter of the last place
      {"5", -29, "0"},                        // exactly half of the 28th place, even neighbour 0
      {"15", -29, "0.0000000000000000000000000002"},
      {"1", -300, "0"},
      {"79228162514264337593543950335", 0, kMaximo},
      {"79228162514264337593543950336", 0, "fuera de rango"},
      {"1", 29, "fuera de rango"},
      {"1", 28, "10000000000000000000000000000"},
      {"0", 400, "0"},
  };
  for (const CasoCifras& c : casos)
    EXPECT_EQ(Texto(Decimal::DesdeCifras(c.cifras, c.exponente, false)), QString::fromLatin1(c.esperado))
        << c.cifras << "E" << c.exponente;
  // The sign flag only negates the value: '25' with exponent -1 gives -2.5.
  EXPECT_EQ(Texto(Decimal::DesdeCifras("25", -1, true)), QStringLiteral("-2.5"));
}

}  // namespace
}  // namespace tamblor
