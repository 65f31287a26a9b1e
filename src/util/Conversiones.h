// The runtime's conversions between numbers and texts, and its whole-number
// rules, as the formula evaluator relies on them. The decimal separator is
// always given: it is the one the locale writes, "." or ",", and the other
// of the two is then the group separator.
//
// Failures raise the runtime's errors: 13 for a text that is no number, 6
// for a value beyond the range of its type, 11 for a zero divisor and 5 for
// an argument outside a function's domain.
#pragma once

#include "platform/Variante.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

namespace tamblor {

// The lenient numeric test: blanks around, a sign, group separators in the
// whole part, the decimal separator, an exponent ("E+05"), or an "&H"/"&O"
// literal. True when the text converts to a double.
bool EsNumerico(const QString& texto, QChar separador);

// A text read as a double by the lenient rules (13, 6).
double TextoADoble(const QString& texto, QChar separador);

// The same reading without raising: nothing where TextoADoble fails. For
// readers that try many texts and go on after a failure.
std::optional<double> TextoADobleSiEs(const QString& texto, QChar separador);

// A text read as an exact decimal by the lenient rules, rounded half to even
// to the places that fit (13, 6).
Decimal TextoADecimal(const QString& texto, QChar separador);

// A double as text: 15 significant digits, the "E+nn" form from 1E+15 and
// below 1E-04 (6 for an infinite value, 5 for an undefined one).
QString DobleATexto(double v, QChar separador);

// A single-precision value as text: 7 significant digits, same forms.
QString SimpleATexto(float v, QChar separador);

// An exact decimal as text, without exponent or trailing zeros.
QString DecimalATexto(const Decimal& d, QChar separador);

// The exact decimal's nearest double.
double DecimalADoble(const Decimal& d);

// 6 for an infinite value, 5 for an undefined one; otherwise the value.
double ComprobarDoble(double v);

// The four operations on exact decimals (6; 11 for a zero divisor).
Decimal SumarDecimal(const Decimal& a, const Decimal& b);
Decimal RestarDecimal(const Decimal& a, const Decimal& b);
Decimal MultiplicarDecimal(const Decimal& a, const Decimal& b);
Decimal DividirDecimal(const Decimal& a, const Decimal& b);

// Whole numbers: half to the even neighbour (Round), the greatest whole
// number not above (Int), and without the fraction (Fix).
double RedondearPar(double v);
double Entero(double v);
double Truncar(double v);

// A value made a 32-bit whole number, half to the even neighbour (6).
int32_t DobleALargo(double v);
int32_t DecimalALargo(const Decimal& d);

// Hexadecimal and octal digits of a value made a 32-bit whole number;
// negative values as their 32-bit two's complement (6).
QString Hexadecimal(double v);
QString Octal(double v);

// The value of the literal "&H" or "&O" followed by `cifras`, read as 32
// bits (13 for a digit outside the base or no digit, 6 beyond 32 bits).
int32_t LiteralHexadecimal(const QString& cifras);
int32_t LiteralOctal(const QString& cifras);

}  // namespace tamblor
