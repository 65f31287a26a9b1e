/*
 * Checks the numeric conversions against tables of inputs and expected text. It covers error
 * numbers and their descriptions, doubles and singles printed with a chosen decimal separator,
 * lenient reading of text, the Decimal type's parsing and arithmetic, rounding to integers and to
 * 32-bit longs, and hexadecimal and octal in both directions. The helper O turns a raised Error
 * into "error N", so successful results and failures share the same expected-string columns and
 * every case is one string comparison.
 */
#include "util/Conversiones.h"

#include "platform/Error.h"
#include "util/ErroresEjecucion.h"

#include <gtest/gtest.h>

#include "comun/ImprimirQt.h"

#include <cmath>
#include <functional>
#include <limits>

namespace tamblor {
namespace {

// The value as text, or "error N" when the conversion raises.
QString O(const std::function<QString()>& f) {
  // Only Error is caught; any other exception escapes and fails the test.
  try {
    return f();
  } catch (const Error& e) {
    return QStringLiteral("error %1").arg(e.Numero());
  }
}

TEST(Conversiones, ErroresNuevosTienenSuTexto) {
  EXPECT_EQ(DescripcionErrorEjecucion(kErrDivisionPorCero), QStringLiteral("División por cero"));
  EXPECT_EQ(DescripcionErrorEjecucion(kErrPilaInsuficiente), QStringLiteral("Espacio de pila insuficiente"));
  EXPECT_EQ(DescripcionErrorEjecucion(kErrMemoriaInsuficiente), QStringLiteral("Memoria insuficiente"));
  // Number 11 is built directly to confirm ErrorEjecucion keeps whatever number it is given.
  EXPECT_EQ(ErrorEjecucion(11).Numero(), 11);
}

// Every number the program raises through the table has a description.
TEST(Conversiones, CadaErrorDeLaTablaTieneDescripcion) {
  // Pairs a number with the exact description ErrorEjecucion must attach; 91 and 94 appear as bare
  // numbers.
  struct Caso {
    long numero;
    const char* texto;
  };
  const Caso casos[] = {
      {kErrLlamadaNoValida, "Llamada a procedimiento o argumento no válidos"},
      {kErrDesbordamiento, "Desbordamiento"},
      {kErrMemoriaInsuficiente, "Memoria insuficiente"},
      {kErrSubindice, "El subíndice está fuera del intervalo"},
      {kErrDivisionPorCero, "División por cero"},
      {kErrTiposNoCoinciden, "No coinciden los tipos"},
      {kErrPilaInsuficiente, "Espacio de pila insuficiente"},
      {91, "Variable de objeto o de bloque With no establecida"},
      {94, "Uso no válido de Null"},
      {kErrClaveDuplicada, "Esta clave ya está asociada a un elemento de esta colección"},
  };
  for (const Caso& c : casos) {
    const Error e = ErrorEjecucion(c.numero);
    EXPECT_EQ(e.Numero(), c.numero);
    EXPECT_EQ(e.Descripcion(), QString::fromUtf8(c.texto)) << c.numero;
  }
}

// Fifteen significant digits, then trailing zeros dropped: log(1000)/log(10) evaluates to
// 2.9999999999999996, which rounds to 3. 123456789012345 stays plain while 1e15 needs a sixteenth
// digit and prints 1E+15; below 0.0001 values also switch to exponent form. Only the decimal mark
// follows the separator argument.
TEST(Conversiones, DobleATextoQuinceCifras) {
  struct Caso {
    double v;
    const char* punto;
    const char* coma;
  };
  const Caso casos[] = {
      {3, "3", "3"},
      {-0.0, "0", "0"},
      {2.5, "2.5", "2,5"},
      {1.0 / 3, "0.333333333333333", "0,333333333333333"},
      {std::log(1000.0) / std::log(10.0), "3", "3"},  // 2.9999999999999996
      {123456789012345.0, "123456789012345", "123456789012345"},
      {1e15, "1E+15", "1E+15"},
      {1.5e20, "1.5E+20", "1,5E+20"},
      {1e100, "1E+100", "1E+100"},
      {0.0001, "0.0001", "0,0001"},
      {0.00001, "1E-05", "1E-05"},
      {-1.22464679914735e-16, "-1.22464679914735E-16", "-1,22464679914735E-16"},
      {2.5154386709191669e30, "2.51543867091917E+30", "2,51543867091917E+30"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(DobleATexto(c.v, u'.'), QString::fromLatin1(c.punto)) << c.v;
    EXPECT_EQ(DobleATexto(c.v, u','), QString::fromLatin1(c.coma)) << c.v;
  }
  // Infinity and NaN are not printed but raise, with different numbers: 6 and 5.
  EXPECT_EQ(O([] { return DobleATexto(std::numeric_limits<double>::infinity(), u'.'); }), QStringLiteral("error 6"));
  EXPECT_EQ(O([] { return DobleATexto(std::nan(""), u'.'); }), QStringLiteral("error 5"));
}

// Singles get seven significant digits, so 0.123456789f prints as 0.1234568, and 0.00001234f gives
// 1.234E-05.
TEST(Conversiones, SimpleATextoSieteCifras) {
  EXPECT_EQ(SimpleATexto(0.123456789f, u'.'), QStringLiteral("0.1234568"));
  EXPECT_EQ(SimpleATexto(0.7055475f, u','), QStringLiteral("0,7055475"));
  EXPECT_EQ(SimpleATexto(0.00001234f, u'.'), QStringLiteral("1.234E-05"));
  EXPECT_EQ(SimpleATexto(0.0f, u'.'), QStringLiteral("0"));
}

// Each text is read with both separators and printed back with the same one. With '.', "1,234"
// reads as 1234 and "5,0" as 50; with ',', "-12.5" reads as -125. Yet "1.234,5" is rejected with
// '.', and a bare leading mark works only when it is the decimal one. &hffffffff wraps to -1 and
// &H100000000 raises 6; 1E-400 underflows to 0 while 1E+400 raises 6.
TEST(Conversiones, LecturaIndulgente) {
  struct Caso {
    const char* texto;
    const char* punto;  // the double read with "." as separator, or "error N"
    const char* coma;
  };
  const Caso casos[] = {
      {"12", "12", "12"},
      {"  -12.5  ", "-12.5", "-125"},
      {"+3", "3", "3"},
      {"1,234", "1234", "1,234"},
      {"1.234,5", "error 13", "1234,5"},
      {"5,0", "50", "5"},
      {".5", "0.5", "error 13"},
      {"1E+05", "100000", "100000"},
      {"1.5e-3", "0.0015", "0,015"},
      {"&HFF", "255", "255"},
      {"&hffffffff", "-1", "-1"},
      {"&O17", "15", "15"},
      {"&H100000000", "error 6", "error 6"},
      {"&HG", "error 13", "error 13"},
      {"1E+400", "error 6", "error 6"},
      {"1E-400", "0", "0"},
      {"", "error 13", "error 13"},
      {"   ", "error 13", "error 13"},
      {"-", "error 13", "error 13"},
      {"1E", "error 13", "error 13"},
      {"1.5E", "error 13", "error 13"},
      {"12abc", "error 13", "error 13"},
      {",5", "error 13", "0,5"},
      {"1 2", "error 13", "error 13"},
  };
  for (const Caso& c : casos) {
    const QString t = QString::fromLatin1(c.texto);
    const QString punto = O([&] { return DobleATexto(TextoADoble(t, u'.'), u'.'); });
    const QString coma = O([&] { return DobleATexto(TextoADoble(t, u','), u','); });
    EXPECT_EQ(punto, QString::fromLatin1(c.punto)) << c.texto;
    EXPECT_EQ(coma, QString::fromLatin1(c.coma)) << c.texto;
    // EsNumerico must be true exactly when the read did not raise; no successful result starts
    // with 'e', so that first letter tells the two apart.
    EXPECT_EQ(EsNumerico(t, u'.'), !punto.startsWith(u'e')) << c.texto;
    EXPECT_EQ(EsNumerico(t, u','), !coma.startsWith(u'e')) << c.texto;
  }
}

// The pi text is rounded at its 28th decimal, ending in 833 instead of 832795. 1E+20 fits as a
// plain integer but 1E+29 raises 6, as does a double-sized value, and 1E-300 becomes 0.
TEST(Conversiones, TextoADecimal) {
  const auto dec = [](const char* t, QChar sep = u'.') {
    return O([&] { return DecimalATexto(TextoADecimal(QString::fromLatin1(t), sep), sep); });
  };
  EXPECT_EQ(dec("3.1415926535897932384626433832795"), QStringLiteral("3.1415926535897932384626433833"));
  EXPECT_EQ(dec("1E+20"), QStringLiteral("100000000000000000000"));
  EXPECT_EQ(dec("1.5E-07"), QStringLiteral("0.00000015"));
  EXPECT_EQ(dec("1E-300"), QStringLiteral("0"));
  EXPECT_EQ(dec("2,5", u','), QStringLiteral("2,5"));
  EXPECT_EQ(dec("1E+29"), QStringLiteral("error 6"));
  EXPECT_EQ(dec("1.79769313486232E+308"), QStringLiteral("error 6"));
  EXPECT_EQ(dec("x"), QStringLiteral("error 13"));
  // EXPECT_DOUBLE_EQ allows a few units in the last place, so this checks 0.1 comes back as the
  // nearest double.
  EXPECT_DOUBLE_EQ(DecimalADoble(TextoADecimal(QStringLiteral("0.1"), u'.')), 0.1);
}

// Adding one to maximo raises 6, as does squaring it, while 1 minus maximo stays in range.
// Dividing by a default Decimal raises 11, and 1/8 is exact at 0.125.
TEST(Conversiones, OperacionesDecimalesConSusErrores) {
  const Decimal maximo = TextoADecimal(QStringLiteral("79228162514264337593543950335"), u'.');
  const Decimal uno = Decimal::DesdeEntero(1);
  EXPECT_EQ(O([&] { return SumarDecimal(maximo, uno).ATexto(); }), QStringLiteral("error 6"));
  EXPECT_EQ(O([&] { return RestarDecimal(uno, maximo).ATexto(); }), QStringLiteral("-79228162514264337593543950334"));
  EXPECT_EQ(O([&] { return MultiplicarDecimal(maximo, maximo).ATexto(); }), QStringLiteral("error 6"));
  EXPECT_EQ(O([&] { return DividirDecimal(uno, Decimal{}).ATexto(); }), QStringLiteral("error 11"));
  EXPECT_EQ(O([&] { return DividirDecimal(uno, Decimal::DesdeEntero(8)).ATexto(); }), QStringLiteral("0.125"));
}

// RedondearPar rounds halves to even (2.5 to 2, 3.5 to 4, -2.5 to -2), Entero rounds down (-2.5 to
// -3) and Truncar rounds toward zero (-3.7 to -3); 1e20 comes back unchanged from all three.
TEST(Conversiones, NumerosEnteros) {
  struct Caso {
    double v;
    double redondeo, entero, truncado;
  };
  const Caso casos[] = {
      {2.5, 2, 2, 2}, {3.5, 4, 3, 3}, {-2.5, -2, -3, -2}, {-3.7, -4, -4, -3}, {0.5, 0, 0, 0}, {1e20, 1e20, 1e20, 1e20},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(RedondearPar(c.v), c.redondeo) << c.v;
    EXPECT_EQ(Entero(c.v), c.entero) << c.v;
    EXPECT_EQ(Truncar(c.v), c.truncado) << c.v;
  }
  // DobleALargo rounds halves to even before the range check, so 2147483647.5 becomes 2147483648
  // and raises 6, while -2147483648.5 rounds to -2147483648 and fits.
  const auto largo = [](double v) { return O([&] { return QString::number(DobleALargo(v)); }); };
  EXPECT_EQ(largo(2.5), QStringLiteral("2"));
  EXPECT_EQ(largo(-0.5), QStringLiteral("0"));
  EXPECT_EQ(largo(2147483647.4), QStringLiteral("2147483647"));
  EXPECT_EQ(largo(2147483647.5), QStringLiteral("error 6"));
  EXPECT_EQ(largo(-2147483648.5), QStringLiteral("-2147483648"));
  EXPECT_EQ(largo(-2147483649.0), QStringLiteral("error 6"));
  const auto largoDec = [](const char* t) {
    return O([&] { return QString::number(DecimalALargo(TextoADecimal(QString::fromLatin1(t), u'.'))); });
  };
  // DecimalALargo also rounds halves to even (0.5 to 0, 1.5 to 2), but a value slightly above the
  // half, as in the 2.5 row, rounds up to 3.
  EXPECT_EQ(largoDec("0.4"), QStringLiteral("0"));
  EXPECT_EQ(largoDec("0.5"), QStringLiteral("0"));
  EXPECT_EQ(largoDec("1.5"), QStringLiteral("2"));
  EXPECT_EQ(largoDec("2.5000000000000000000000000001"), QStringLiteral("3"));
  EXPECT_EQ(largoDec("-2147483648.5"), QStringLiteral("-2147483648"));
  EXPECT_EQ(largoDec("2147483648"), QStringLiteral("error 6"));
}

// Values are rounded first (254.5 to 254, FE), and negatives show as 32-bit two's complement, so
// -1 is FFFFFFFF. 4294967295 raises 6 although it fits in eight hex digits, while 2147483647
// passes.
TEST(Conversiones, HexadecimalYOctal) {
  const auto hex = [](double v) { return O([&] { return Hexadecimal(v); }); };
  const auto oct = [](double v) { return O([&] { return Octal(v); }); };
  EXPECT_EQ(hex(255), QStringLiteral("FF"));
  EXPECT_EQ(hex(254.5), QStringLiteral("FE"));
  EXPECT_EQ(hex(-1), QStringLiteral("FFFFFFFF"));
  EXPECT_EQ(hex(2147483647), QStringLiteral("7FFFFFFF"));
  EXPECT_EQ(hex(4294967295.0), QStringLiteral("error 6"));
  EXPECT_EQ(oct(8), QStringLiteral("10"));
  EXPECT_EQ(oct(-1), QStringLiteral("37777777777"));
  EXPECT_EQ(oct(-1e10), QStringLiteral("error 6"));
  const auto lh = [](const char* t) { return O([&] { return QString::number(LiteralHexadecimal(QString::fromLatin1(t))); }); };
  const auto lo = [](const char* t) { return O([&] { return QString::number(LiteralOctal(QString::fromLatin1(t))); }); };
  // The literal readers wrap FFFFFFFF and 37777777777 to -1. Leading zeros do not count, so
  // "000000001" reads but "100000000" raises 6. Empty text or a character outside the base raises
  // 13.
  EXPECT_EQ(lh("FF"), QStringLiteral("255"));
  EXPECT_EQ(lh("ffff"), QStringLiteral("65535"));
  EXPECT_EQ(lh("FFFFFFFF"), QStringLiteral("-1"));
  EXPECT_EQ(lh("000000001"), QStringLiteral("1"));
  EXPECT_EQ(lh("100000000"), QStringLiteral("error 6"));
  EXPECT_EQ(lh(""), QStringLiteral("error 13"));
  EXPECT_EQ(lh("1.5"), QStringLiteral("error 13"));
  EXPECT_EQ(lo("17"), QStringLiteral("15"));
  EXPECT_EQ(lo("37777777777"), QStringLiteral("-1"));
  EXPECT_EQ(lo("40000000000"), QStringLiteral("error 6"));
  EXPECT_EQ(lo("8"), QStringLiteral("error 13"));
}

}  // namespace
}  // namespace tamblor
