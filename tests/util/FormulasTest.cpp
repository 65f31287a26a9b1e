/*
 * Unit tests for cFormulas, the formula evaluator, run with GoogleTest. The table kCasos is run
 * once per decimal separator. For each row, Ejecutar picks the member by name, splits
 * multi-argument input on "|", and passes the call through O, which turns a raised Error into the
 * text "error N". PruebaFormulas reaches the tokenizer, group reader and number reader, which only
 * a befriended class can call. Most tests build a fresh object per case, because variables and a
 * pending result mark persist between calls. The randomized tests compute their expected values
 * with a plain reference rule written inside the test and compare the evaluator against it.
 */
#include "util/cFormulas.h"

#include "platform/Error.h"
#include "util/Conversiones.h"
#include "util/ErroresEjecucion.h"
#include "util/ListaDeControl.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include "comun/ImprimirQt.h"

#include <functional>

namespace tamblor {

// Reaches the tokenizer and the group reader, which the class keeps to itself.
class PruebaFormulas {
 public:
  // Token, symbol and what is left, joined by "|".
  static QString SiguienteToken(const cFormulas& f, QString texto) {
    // Seeded with "?" so the output shows whether the call wrote the symbol; for "ab" the symbol
    // comes back empty, giving "ab||".
    QString simbolo = QStringLiteral("?");
    // texto is this function's own copy; the member consumes the token from it, and what remains
    // becomes the third field.
    const QString token = f.SiguienteToken(texto, simbolo);
    return token + u'|' + simbolo + u'|' + texto;
  }
  // The group's inside and what is left.
  static QString ExtraerParentesis(const cFormulas& f, QString texto) {
    // When the text does not start with a group, the inside is empty and the text stays whole,
    // e.g. "x(a)" gives "|x(a)"; an unclosed group also gives an empty inside.
    const QString dentro = f.ExtraerParentesis(texto);
    return dentro + u'|' + texto;
  }
  // The number read and what is left, starting from a previous number.
  static QString SiguienteNumero(const cFormulas& f, QString texto, QString num) {
    // The starting num shows which inputs leave it alone: a quoted text keeps "7" and returns it,
    // while letters clear it, so "abc|7" gives "|abc".
    f.SiguienteNumero(texto, num);
    return num + u'|' + texto;
  }
};

namespace {

// The result, or "error N" when the call raises.
QString O(const std::function<QString()>& f) {
  // Only Error is caught; any other exception leaves the test body. For example,
  // Formula("Sqr(-1)") comes back as "error 5".
  try {
    return f();
  } catch (const Error& e) {
    return QStringLiteral("error %1").arg(e.Numero());
  }
}

// Splitting on "|" means no argument of a multi-argument member can itself contain "|";
// single-argument members receive the whole unsplit text instead.
QStringList Partes(const char* entrada) { return QString::fromUtf8(entrada).split(u'|'); }

// Runs one line of the table through the member it names; arguments of
// members with several are separated by "|".
QString Ejecutar(cFormulas& f, const char* miembro, const char* entrada) {
  // Names are compared as std::string in a fixed chain; a name that matches none reaches
  // ADD_FAILURE, and its empty result then fails the row.
  const std::string m = miembro;
  const QString e = QString::fromUtf8(entrada);
  const QStringList p = Partes(entrada);
  return O([&]() -> QString {
    if (m == "Formula") return f.Formula(e);
    if (m == "Calcular") return f.Calcular(e);
    if (m == "FunctionVal") return f.FunctionVal(e);
    // First part is the value, second the width: "5|4" gives "0101", and "-1|4" gives "1111".
    if (m == "Dec2Bin") return f.Dec2Bin(p[0].toInt(), p[1].toInt());
    if (m == "Bin2Dec") return QString::number(f.Bin2Dec(e));
    // Two parts search from the end; three parts take a 1-based start first and search backward
    // from it. For example, "2|a*b*c|*" finds 2, "1|a*b*c|*" finds 0, and "99|aXbxc|x" finds the
    // lowercase x at 4 but not the X at 2.
    if (m == "RInStr") return QString::number(p.size() == 2 ? f.RInStr(p[0], p[1]) : f.RInStr(p[0].toInt(), p[1], p[2]));
    // The quote mark is fixed to a double quote. Blanks outside quotes go, and an unclosed quote
    // gets closed: "a \"b c" gives "a\"b c\"".
    if (m == "MTrim") return f.MTrim(e, QStringLiteral("\""));
    if (m == "SiguienteToken") return PruebaFormulas::SiguienteToken(f, e);
    if (m == "ExtraerParentesis") return PruebaFormulas::ExtraerParentesis(f, e);
    // p.value(1) yields an empty QString when there is no "|", so num can start empty without
    // indexing past the list.
    if (m == "SiguienteNumero") return PruebaFormulas::SiguienteNumero(f, p[0], p.value(1));
    if (m == "MultInStr") {
      QString simbolo = QStringLiteral("?");
      // The optional third part is the 1-based start and defaults to 1. With no match the position
      // is 0 and the symbol keeps its "?" seed, as in "abc|b|9".
      const long pos = f.MultInStr(p[0], p[1], simbolo, p.size() > 2 ? p[2].toInt() : 1);
      return QString::number(pos) + u'|' + simbolo;
    }
    if (m == "ConvDecimal") {
      QString d, dn;
      // Both separators are appended after the converted text: under "." the row "1.234,5" gives
      // "1.2345|.,", and under "," it gives "1234,5|,.".
      return f.ConvDecimal(e, d, dn) + u'|' + d + dn;
    }
    if (m == "IsFuncOrVar") return f.IsFuncOrVar(e) ? QStringLiteral("sí") : QStringLiteral("no");
    if (m == "MultipleStr2InStr1") return f.MultipleStr2InStr1(p[0], p[1]) ? QStringLiteral("sí") : QStringLiteral("no");
    // Reached only for a row whose member matches no branch above.
    ADD_FAILURE() << "miembro desconocido " << miembro;
    return {};
  });
}

// One table row: the member to call, its input, and the expected result per separator.
struct Caso {
  const char* miembro;
  const char* entrada;
  const char* punto;           // expected with "." as decimal separator
  // Null means the "," result equals the "." result, as chosen in CasosDeBorde.
  const char* coma = nullptr;  // with ",", when it differs
};

// FunctionVal returns this message as its result rather than raising, for instance for "@Max(y,1)"
// where y is undefined.
const char* const kErrorArgumentos = "Error: hay que usarla con @ o alguna variable no está definida";

// Rows record current results, odd ones included. For example, "2^3*2" gives 64, that is 2^(3*2),
// and "8/4*2" gives 1, that is 8/(4*2). "10%50" gives 5, ten percent of 50, and "5/0" gives 0
// rather than an error.
const Caso kCasos[] = {
    // The arithmetic core through the entry point.
    {"Formula", "1+2*3", "7"},
    {"Formula", "2^3^2", "512"},
    {"Formula", "10%50", "5"},
    {"Formula", "7\\2", "3"},
    {"Formula", "5/0", "0"},
    {"Formula", "5\\0", "0"},
    {"Formula", "8/4/2", "4"},
    {"Formula", "8/4*2", "1"},
    {"Formula", "(1+2)*(3+4)", "21"},
    {"Formula", "(1+2", "3"},
    {"Formula", "-3+5", "2"},
    {"Formula", "1.5E+02+1", "151"},
    {"Formula", "1.234,5+1", "2.2345", "1235,5"},
    {"Formula", "1.234,5", "1.2345", "1234,5"},
    {"Formula", "12abc", "12abc"},
    {"Formula", "x", ""},
    {"Formula", "x=5:y=x*2:x+y", "15"},
    {"Formula", "5/2", "2.5", "2,5"},
    {"Formula", "2,5*2", "5"},
    {"Formula", "1/3", "0.333333333333333", "0,333333333333333"},
    {"Formula", "0.1+0.2", "0.3", "0,3"},
    {"Formula", "\"hola\"", "\"hola\""},
    // Where the summary of precedence and the steps disagree, the steps hold.
    {"Calcular", "2^3*2", "64"},
    {"Calcular", "64/8/2/2", "64"},
    {"Calcular", "1+2*-3", "-9"},
    {"Formula", "2^3/2", "2.82842712474619", "2,82842712474619"},
    {"Formula", "2^2*3+1", "65"},
    {"Formula", "1+2^3*2", "18"},
    {"Formula", "16/4/2/2", "16"},
    {"Formula", "2^1^1^1", "2048"},
    {"Formula", "10%50^2", "250"},
    {"Formula", "2*3\\2", "2"},
    {"Formula", "-2^2", "-4"},
    {"Formula", "12/4/3", "9.00000000000002", "9,00000000000002"},  // operands are read as doubles
    {"Calcular", "1/3", "0.3333333333333333333333333333", "0,3333333333333333333333333333"},
    {"Calcular", "FF", "FF"},
    // Built-in functions.
    {"Formula", "Log10(1000)", "3"},
    {"Formula", "LogX(8,2)", "3.00000000000001", "3,00000000000001"},  // logarithms of 15 digits
    {"Formula", "Exp(70)", "2.51543867091917E+30", "2,51543867091917E+30"},
    {"Formula", "Sin(Pi)", "1.22464679914735E-16", "1,22464679914735E-16"},
    {"Formula", "Pi", "3.14159265358979", "3,14159265358979"},
    {"Formula", "Int(2.5)", "2"},
    {"Formula", "Int(-3.5)", "-4"},
    {"Formula", "Fix(-3.5)", "-3"},
    {"Formula", "Round(2.5)", "2"},
    {"Formula", "Abs(-2)", "2"},
    {"Formula", "Sgn(-2)", "-1"},
    {"Formula", "Sqr(16)", "4"},
    {"Formula", "Sec(0)", "1"},
    {"Formula", "Sum(1,2,3)", "6"},
    {"Formula", "Sum(1,2,3,4)", "10"},
    {"Formula", "Mult(2,3,4)", "24"},
    {"Formula", "Max(3,7)", "7"},
    {"Formula", "Min(3,7)", "3"},
    {"Formula", "Dec2Bin(5)", "0000000000000101"},
    {"Formula", "Dec2Bin2(5,4)", "0101"},
    {"Formula", "Hex(255)", "FF"},
    {"Formula", "Hex(-1)", "FFFFFFFF"},
    {"Formula", "Oct(8)", "10"},
    {"Formula", "Hex2Dec(FF)", "255"},
    {"Formula", "Oct2Dec(17)", "15"},
    {"Formula", "Bin2Dec(101)", "5"},
    {"FunctionVal", "@Max(3,7)", "7"},
    {"FunctionVal", "@Min(3,7)", "3"},
    {"FunctionVal", "@Bin(5)", "5"},
    {"FunctionVal", "@Bin(5,)", "0000000000000101"},
    {"FunctionVal", "@Int(3.7)+1", "(3)+1"},
    {"FunctionVal", "@Max(y,1)", kErrorArgumentos},
    {"FunctionVal", "Sin(1)", "Sin(1)"},
    {"Dec2Bin", "5|4", "0101"},
    {"Dec2Bin", "-1|4", "1111"},
    {"Dec2Bin", "5|0", ""},
    {"Dec2Bin", "5|32", "Error: Desbordamiento, al convertir 2^31"},
    {"Bin2Dec", "1 01", "5"},
    {"Bin2Dec", "1x1", "5"},
    {"RInStr", "5|a*b*c|*", "4"},
    {"RInStr", "a*b*c|*", "4"},
    {"RInStr", "2|a*b*c|*", "2"},
    {"RInStr", "1|a*b*c|*", "0"},
    {"RInStr", "99|aXbxc|x", "4"},
    {"MultipleStr2InStr1", "abc|xa", "no"},
    {"MultipleStr2InStr1", "abc|xAB", "sí"},
    // Reading one operand.
    {"SiguienteNumero", "12+3", "12|+3"},
    {"SiguienteNumero", " -1.5E+02rest", "-150|rest", "-150|rest"},
    {"SiguienteNumero", "1.234,5*2", "1.2345|*2", "1234,5|*2"},
    {"SiguienteNumero", "\"texto\"|7", "7|\"texto\""},
    {"SiguienteNumero", "abc|7", "|abc"},
    {"SiguienteNumero", "1E+999|7", "1|E+999"},
    {"ConvDecimal", "1.234,5", "1.2345|.,", "1234,5|,."},
    {"ConvDecimal", "1.5", "1.5|.,", "1,5|,."},
    {"ConvDecimal", "1.234.567", "1.234.567|.,", "1234,567|,."},
    {"ConvDecimal", ",5", ".5|.,", ",5|,."},
    // Tables, text steps and the tokenizer.
    {"MTrim", "1 + 2", "1+2"},
    {"MTrim", "a \"b c", "a\"b c\""},
    {"SiguienteToken", "1E+05*2", "1E+05||*2"},
    {"SiguienteToken", "1.5E+05", "1.5E|+|05"},
    {"SiguienteToken", "ab", "ab||"},
    {"SiguienteToken", "1+\"a b\"+2", "\"a b\"||1++2"},
    {"SiguienteToken", "   ", "||"},
    {"MultInStr", "a<=b|< <=", "2|<"},
    {"MultInStr", "a<=b|<= <", "2|<="},
    {"MultInStr", "abc|x y", "0|?"},
    {"MultInStr", "abc|b|9", "0|?"},
    {"ExtraerParentesis", "(a(b)c)d", "a(b)c|d"},
    {"ExtraerParentesis", "x(a)", "|x(a)"},
    {"ExtraerParentesis", "(a(b", "|a(b"},
    {"IsFuncOrVar", "SUM", "sí"},
    {"IsFuncOrVar", "pi", "sí"},
    {"IsFuncOrVar", "12", "no"},
    {"IsFuncOrVar", "5,0", "no"},
    {"IsFuncOrVar", "x", "no"},
};

// The parameter is the decimal separator the object is built with.
class TablaFormulas : public ::testing::TestWithParam<QChar> {};

// Checks every row of kCasos under the separator chosen for this instantiation.
TEST_P(TablaFormulas, CasosDeBorde) {
  const QChar separador = GetParam();
  for (const Caso& c : kCasos) {
    // A new object for each row, so assignments such as "x=5:y=x*2:x+y" cannot leak into later
    // rows. The random source is fixed at 0.25.
    cFormulas f(separador, [] { return 0.25f; });
    // The "," column is used only when the separator is "," and the row has one; otherwise the "."
    // result is expected.
    const char* esperado = separador == u',' && c.coma ? c.coma : c.punto;
    EXPECT_EQ(Ejecutar(f, c.miembro, c.entrada), QString::fromUtf8(esperado))
        << c.miembro << "(" << c.entrada << ") con separador " << separador.toLatin1();
  }
}

// Runs the table with "." and ",", naming the instances "punto" and "coma".
INSTANTIATE_TEST_SUITE_P(Separadores, TablaFormulas, ::testing::Values(QChar(u'.'), QChar(u',')),
                         [](const auto& info) { return info.param == u'.' ? "punto" : "coma"; });

// A fresh object has 36 built-in functions, Pi as its only variable, and scientific notation on.
TEST(cFormulas, ObjetoNuevo) {
  cFormulas f(u'.');
  EXPECT_EQ(f.CantidadFuncionesInternas(), 36);
  EXPECT_TRUE(f.NotacionCientifica());
  QStringList funciones;
  // ListaDeTextos makes ShowFunctions write its lines into funciones.
  ListaDeTextos destino(funciones);
  f.ShowFunctions(destino);
  ASSERT_EQ(funciones.size(), 36);
  // Each line reads name, body, then parameters: "Name = body | params".
  EXPECT_EQ(funciones[0], QStringLiteral("Sum = Num1+Num2+... | Num1,Num2,..."));
  EXPECT_EQ(funciones[7], QStringLiteral("Dec2Bin = Bin(Num) | Num"));
  EXPECT_EQ(funciones[12], QStringLiteral("Int = @Int(Num) | Num"));
  EXPECT_EQ(funciones[32], QStringLiteral("Oct2Dec = @Oct2Dec(Num) | Num"));
  EXPECT_EQ(funciones[35], QStringLiteral("CoTan = 1/Tan(Num) | Num"));

  // The same lines reach a list control.
  QListWidget control;
  // ListaDeControl sends the same lines into the QListWidget.
  ListaDeControl enControl(control);
  f.ShowVariables(enControl);
  // One line, because Pi is the only variable so far.
  ASSERT_EQ(control.count(), 1);
  EXPECT_EQ(control.item(0)->text(), QStringLiteral("Pi = 3.1415926535897932384626433832795"));
  f.ShowFunctions(enControl);
  // 1 variable plus 36 functions: ShowFunctions appends to the control without clearing what
  // ShowVariables put there.
  EXPECT_EQ(control.count(), 37);
}

// Checks name lookup for functions and variables: case-insensitive, trimmed, and replacing on
// redefinition.
TEST(cFormulas, TablasDeNombres) {
  cFormulas f(u'.');
  // A user function named like a built-in, in any case, leaves the built-in's body and parameters
  // as they were, as the next two checks show.
  f.NewFunction(QStringLiteral("sum"), QStringLiteral("a"), QStringLiteral("a*2"));
  EXPECT_EQ(f.FunctionFormula(QStringLiteral("SUM")), QStringLiteral("Num1+Num2+..."));
  EXPECT_EQ(f.FunctionParams(QStringLiteral("Sum")), QStringLiteral("Num1,Num2,..."));

  // Blanks around name, parameters and body are dropped. The new function takes position 37, right
  // after the 36 built-ins.
  f.NewFunction(QStringLiteral(" Doble "), QStringLiteral(" a "), QStringLiteral(" a*2 "));
  EXPECT_EQ(f.IsFunction(QStringLiteral("doble")), 37);
  // Redefining under another case replaces the body in place, so the position stays 37.
  f.NewFunction(QStringLiteral("DOBLE"), QStringLiteral("b"), QStringLiteral("b+b"));
  EXPECT_EQ(f.IsFunction(QStringLiteral("Doble")), 37);
  EXPECT_EQ(f.FunctionFormula(QStringLiteral("doble")), QStringLiteral("b+b"));
  // 21+21 through the replaced body b+b.
  EXPECT_EQ(f.Formula(QStringLiteral("Doble(21)")), QStringLiteral("42"));

  f.NewVariable(QStringLiteral("x"), QStringLiteral("1"));
  // " X " matches x after trimming and case folding, so it replaces x. Position 2 follows Pi at 1.
  f.NewVariable(QStringLiteral(" X "), QStringLiteral(" 2 "));
  EXPECT_EQ(f.IsVariable(QStringLiteral("x")), 2);
  EXPECT_EQ(f.VariableVal(QStringLiteral("x")), QStringLiteral("2"));
  // An empty name is at position 0, meaning not found; unknown names give a null QString.
  EXPECT_EQ(f.IsVariable(QStringLiteral("")), 0);
  EXPECT_EQ(f.VariableVal(QStringLiteral("nada")), QString());
  EXPECT_EQ(f.FunctionParams(QStringLiteral("nada")), QString());
  QStringList variables;
  ListaDeTextos destino(variables);
  f.ShowVariables(destino);
  // Pi and x.
  EXPECT_EQ(variables.size(), 2);

  // Only the form with "@" and an argument group counts; the bare name does not.
  EXPECT_TRUE(f.IsFunVB(QStringLiteral("@Log10(3)")));
  EXPECT_FALSE(f.IsFunVB(QStringLiteral("Log10")));
}

TEST(cFormulas, MTrimQuitaBlancosTabuladoresYNulos) {
  cFormulas f(u'.');
  // Tab, NUL and blank outside the quotes are removed; the tab and blank inside "a\t " stay.
  const QString texto = QStringLiteral("\t1 ") + QChar(0) + QStringLiteral("+ \"a\t \"+") + QChar(0) + u'2';
  EXPECT_EQ(f.MTrim(texto, QStringLiteral("\"")), QStringLiteral("1+\"a\t \"+2"));
  // With an empty mark nothing counts as quoted, so every blank is removed.
  EXPECT_EQ(f.MTrim(QStringLiteral("a b"), QString()), QStringLiteral("ab"));
}

// AsignarVariables stores each "name=value" part and returns the parts that are not assignments.
TEST(cFormulas, Asignaciones) {
  cFormulas f(u'.');
  EXPECT_EQ(f.AsignarVariables(QStringLiteral("x=5:x"), QStringLiteral("\"")), QStringLiteral("x"));
  EXPECT_EQ(f.VariableVal(QStringLiteral("x")), QStringLiteral("5"));
  // The right side x+1 is stored as 6, not as text, whereas "5 + 3" below is stored as the text
  // "5+3".
  EXPECT_EQ(f.AsignarVariables(QStringLiteral("x=x+1:x"), QStringLiteral("\"")), QStringLiteral("x"));
  EXPECT_EQ(f.VariableVal(QStringLiteral("x")), QStringLiteral("6"));
  f.AsignarVariables(QStringLiteral("x = 5 + 3"), QStringLiteral("\""));
  // Blanks are dropped but the sum is not worked out.
  EXPECT_EQ(f.VariableVal(QStringLiteral("x")), QStringLiteral("5+3"));
  // (5+3)*2 = 16: the stored text is substituted as a group, not as 5+3*2 = 11.
  EXPECT_EQ(f.Formula(QStringLiteral("x*2")), QStringLiteral("16"));  // the value is evaluated where it is used
  // Quoted parts come out in front of the remaining expression.
  EXPECT_EQ(f.AsignarVariables(QStringLiteral("a=1:\"t x\"+a"), QStringLiteral("\"")), QStringLiteral("\"t x\"+a"));
  // A part without "=" becomes the result even before an assignment, and the later b=2 is still
  // stored.
  EXPECT_EQ(f.AsignarVariables(QStringLiteral("1:b=2"), QStringLiteral("\"")), QStringLiteral("1"));
  EXPECT_EQ(f.VariableVal(QStringLiteral("b")), QStringLiteral("2"));
  // Variables stay from call to call.
  EXPECT_EQ(f.Formula(QStringLiteral("a+b")), QStringLiteral("3"));
}

// ConvertirParametros fills the body template with the arguments of the group that leads resto,
// and leaves in resto what follows the group.
TEST(cFormulas, ConvertirParametros) {
  cFormulas f(u'.');
  QString resto = QStringLiteral("(1,2,3,4)+5");
  // "..." repeats the pattern for the surplus arguments: four arguments give four grouped terms,
  // and "+5" stays in resto.
  EXPECT_EQ(f.ConvertirParametros(QStringLiteral("Num1+Num2+..."), QStringLiteral("Num1,Num2,..."), resto),
            QStringLiteral("(1)+(2)+(3)+(4)"));
  EXPECT_EQ(resto, QStringLiteral("+5"));
  // A parameter list with no argument group yields an empty body.
  resto = QStringLiteral("+1");
  EXPECT_EQ(f.ConvertirParametros(QStringLiteral("@Int(Num)"), QStringLiteral("Num"), resto), QString());
  // One parameter: the first argument only, its group closed.
  resto = QStringLiteral("((1+2,3))");
  EXPECT_EQ(f.ConvertirParametros(QStringLiteral("@Int(Num)"), QStringLiteral("Num"), resto),
            QStringLiteral("@Int(((1+2)))"));
  // Fewer arguments than parameters leave the rest empty.
  resto = QStringLiteral("(7)");
  EXPECT_EQ(f.ConvertirParametros(QStringLiteral("Num1-Num2"), QStringLiteral("Num1,Num2"), resto),
            QStringLiteral("(7)-()"));
}

// ---- Mended behaviour, one case each ----------------------------------

TEST(cFormulasReparaciones, ParametrosSeReemplazanComoNombresEnteros) {
  cFormulas f(u'.');
  QString resto = QStringLiteral("(1,2)");
  // Names are replaced whole, so Num1 does not match the start of Num10: Num1 gets 1, Num10 gets
  // 2.
  EXPECT_EQ(f.ConvertirParametros(QStringLiteral("Num1*10+Num10"), QStringLiteral("Num1,Num10"), resto),
            QStringLiteral("(1)*10+(2)"));
  resto = QStringLiteral("(2)");
  // Only x as a whole name is replaced; the x inside Exp is kept.
  EXPECT_EQ(f.ConvertirParametros(QStringLiteral("Exp(x)+x"), QStringLiteral("x"), resto), QStringLiteral("Exp((2))+(2)"));
  // An argument that holds its own parameter's name is put in once.
  resto = QStringLiteral("(b,a)");
  // All parameters are replaced at once: a receives "b" and b receives "a", and neither is
  // replaced a second time.
  EXPECT_EQ(f.ConvertirParametros(QStringLiteral("a-b"), QStringLiteral("a,b"), resto), QStringLiteral("(b)-(a)"));
  f.NewFunction(QStringLiteral("Resta"), QStringLiteral("a,b"), QStringLiteral("a-b"));
  // With a=10 and b=4, Resta(b,a) is 4-10 = -6, so the outer variables reach the body after
  // substitution, not through it.
  EXPECT_EQ(f.Formula(QStringLiteral("a=10:b=4:Resta(b,a)")), QStringLiteral("-6"));
  f.NewFunction(QStringLiteral("Cubo"), QStringLiteral("x"), QStringLiteral("x*x*x"));
  // x holds 2 and Cubo's parameter is also x: 2*2*2 = 8.
  EXPECT_EQ(f.Formula(QStringLiteral("x=2:Cubo(x)")), QStringLiteral("8"));
}

TEST(cFormulasReparaciones, VariadicaDeUnSoloParametroFijo) {
  cFormulas f(u'.');
  // The only fixed parameter, Num1, is followed by "...".
  f.NewFunction(QStringLiteral("Producto"), QStringLiteral("Num1,..."), QStringLiteral("Num1*..."));
  QString resto = QStringLiteral("(2,3,4)");
  EXPECT_EQ(f.ConvertirParametros(QStringLiteral("Num1*..."), QStringLiteral("Num1,..."), resto),
            QStringLiteral("(2)*(3)*(4)"));
  EXPECT_EQ(f.Formula(QStringLiteral("Producto(2,3,4)")), QStringLiteral("24"));
  // A single argument leaves nothing for "..." to repeat, so the result is just 5.
  EXPECT_EQ(f.Formula(QStringLiteral("Producto(5)")), QStringLiteral("5"));
}

TEST(cFormulasReparaciones, CierreAntesDeTodaAperturaEsError5) {
  cFormulas f(u'.');
  // A ")" before any "(" raises error 5, both at the start and after a closed group.
  EXPECT_EQ(O([&] { return f.Calcular(QStringLiteral(")1(")); }), QStringLiteral("error 5"));
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("(1))+(2")); }), QStringLiteral("error 5"));
  // A ")" with no "(" anywhere is left to the filter as before.
  EXPECT_EQ(O([&] { return f.Calcular(QStringLiteral("12)")); }), QStringLiteral("12"));
}

TEST(cFormulasReparaciones, LaMarcaDeResultadoTerminaAlDesenvolverla) {
  cFormulas f(u'.');
  // Int's result joins the arithmetic wherever the call sits in the expression: 1+3, 3+1 and 2*3.
  EXPECT_EQ(f.Formula(QStringLiteral("1+Int(3.5)")), QStringLiteral("4"));
  EXPECT_EQ(f.Formula(QStringLiteral("Int(3.5)+1")), QStringLiteral("4"));
  EXPECT_EQ(f.Formula(QStringLiteral("2*Int(3.5)")), QStringLiteral("6"));
  // A function's own result still passes as it is.
  EXPECT_EQ(f.Formula(QStringLiteral("Exp(70)")), QStringLiteral("2.51543867091917E+30"));
  EXPECT_EQ(f.Formula(QStringLiteral("Sin(Pi)")), QStringLiteral("1.22464679914735E-16"));
  EXPECT_EQ(f.Formula(QStringLiteral("Hex(255)")), QStringLiteral("FF"));
  // FunctionVal returns a function's result wrapped in a group, which Calcular then accepts as it
  // is.
  EXPECT_EQ(f.FunctionVal(QStringLiteral("@Exp(70)")), QStringLiteral("(2.51543867091917E+30)"));
  EXPECT_EQ(f.Calcular(QStringLiteral("(2.51543867091917E+30)")), QStringLiteral("2.51543867091917E+30"));
  EXPECT_EQ(f.Calcular(QStringLiteral("2.51543867091917E+30")), QStringLiteral("2.51543867091917E+30"));
  // Anything else ends the mark: evaluated, this text is beyond the decimal range.
  EXPECT_EQ(O([&] { return f.Calcular(QStringLiteral("2.51543867091917E+30+0")); }), QStringLiteral("error 6"));
  EXPECT_EQ(O([&] { return f.Calcular(QStringLiteral("2.51543867091917E+30")); }), QStringLiteral("error 6"));
}

TEST(cFormulasReparaciones, DivisionPorCero) {
  cFormulas f(u'.');
  // The divisor of "\\" is rounded: 0.4 becomes 0 and raises 11, while 0.6 becomes 1 and gives 5.
  // A literal 0 divisor gives 0 instead.
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("5\\0.4")); }), QStringLiteral("error 11"));
  // A divisor this small also raises 11.
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("1/1E-300")); }), QStringLiteral("error 11"));
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("5\\0.6")); }), QStringLiteral("5"));
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("5/0")); }), QStringLiteral("0"));
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("5\\0")); }), QStringLiteral("0"));
  // A missing divisor gives 0.
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("5/")); }), QStringLiteral("0"));
  // Zero to a negative power raises 5.
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("0^-1")); }), QStringLiteral("error 5"));
}

TEST(cFormulasReparaciones, DesbordamientosYDominios) {
  struct Caso {
    const char* formula;
    const char* esperado;
  };
  // Formulas that leave the decimal range raise 6, and domain errors raise 5. Error 13 is raised
  // for "Hex2Dec(XYZ)".
  const Caso casos[] = {
      {"70000000000000000000000000000+70000000000000000000000000000", "error 6"},
      {"70000000000000000000000000000*2", "error 6"},
      {"-70000000000000000000000000000-1E+28", "error 6"},
      {"2^1024", "error 6"},
      {"2^1000+1", "error 6"},  // the power fits a double, not the decimal
      {"Exp(1000)", "error 6"},
      {"Bin2Dec(11111111111111111111111111111111)", "error 6"},
      {"Bin2Dec(1111111111111111111111111111111)", "2147483647"},
      {"Hex(1E+10)", "error 6"},
      {"Oct(-1E+10)", "error 6"},
      {"Hex2Dec(100000000)", "error 6"},
      {"3000000000\\1", "error 6"},
      {"Sqr(-1)", "error 5"},
      {"Log(0)", "error 5"},
      {"Log10(-1)", "error 5"},
      {"(-8)^(1/3)", "error 5"},
      {"Hex2Dec(XYZ)", "error 13"},
  };
  for (const Caso& c : casos) {
    // A fresh object per formula, so no earlier case leaves state behind.
    cFormulas f(u'.');
    const QString r = O([&] { return f.Formula(QString::fromLatin1(c.formula)); });
    EXPECT_EQ(r, QString::fromLatin1(c.esperado)) << c.formula;
    // Whatever the outcome, the text shows neither an infinity nor a NaN.
    EXPECT_FALSE(r.contains(QStringLiteral("inf"), Qt::CaseInsensitive) || r.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
  }
}

TEST(cFormulasReparaciones, NingunaRecursionSinFin) {
  cFormulas f(u'.');
  // These two self-feeding texts reach the recursion bound, error 28, instead of looping.
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("Bin(5,0)")); }), QStringLiteral("error 28"));
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("x=5:x=2*x:x")); }), QStringLiteral("error 28"));
  // The object stays usable after a bound was reached.
  EXPECT_EQ(f.Formula(QStringLiteral("1+1")), QStringLiteral("2"));
  // A step of Max that fails gives its text, but a bound is not a failing step.
  f.NewVariable(QStringLiteral("m"), QStringLiteral("Max(m,m)"));
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("m")); }), QStringLiteral("error 28"));
}

TEST(cFormulasReparaciones, TodoBucleTermina) {
  cFormulas f(u'.');
  // Builds pieza repeated veces times, followed by final.
  const auto repetir = [](const char* pieza, int veces, const char* final = "") {
    QString t;
    for (int i = 0; i < veces; ++i) t += QString::fromLatin1(pieza);
    return t + QString::fromLatin1(final);
  };
  // Long flat sums, deep nesting and repeated function calls finish normally.
  EXPECT_EQ(O([&] { return f.Formula(repetir("1+", 500, "1")); }), QStringLiteral("501"));
  EXPECT_EQ(O([&] { return f.Formula(repetir("(", 2000) + u'7' + repetir(")", 2000)); }), QStringLiteral("7"));
  EXPECT_EQ(O([&] { return f.Formula(repetir("Int(1)+", 100, "0")); }), QStringLiteral("100"));
  // Texts that the steps grow without end, or evaluate an exponential
  // number of times, stop at a bound.
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("2*-3*4+1")); }), QStringLiteral("error 7"));
  EXPECT_EQ(O([&] { return f.Formula(repetir("2*-3*4+1*", 50, "1")); }), QStringLiteral("error 7"));
  QString cadena = QStringLiteral("a=1");
  // Each variable is its predecessor added to itself, so z expands a down 25 levels, doubling at
  // each; this reaches 28.
  for (char c = 'b'; c <= 'z'; ++c) cadena += QStringLiteral(":%1=%2+%2").arg(QChar(c)).arg(QChar(c - 1));
  EXPECT_EQ(O([&] { return f.Formula(cadena + QStringLiteral(":z")); }), QStringLiteral("error 28"));
  // 100 Int calls pass above, but 400 reach the bound and raise 28.
  EXPECT_EQ(O([&] { return f.Formula(repetir("Int(1)+", 400, "0")); }), QStringLiteral("error 28"));
  // 200 nested single-argument Sum calls still evaluate to 1.
  EXPECT_EQ(O([&] { return f.Formula(repetir("Sum(", 200, "1") + repetir(")", 200)); }), QStringLiteral("1"));
}

// Characters that read as no number are read from each position in turn and
// each one counts: the failed read leaves B as it was and the next
// character becomes the operator.
TEST(cFormulasReparaciones, TramosQueNoSonNumero) {
  // Builds pieza repeated veces times, with its storage reserved up front.
  const auto repetir = [](const QString& pieza, qsizetype veces) {
    QString t;
    t.reserve(pieza.size() * veces);
    for (qsizetype i = 0; i < veces; ++i) t += pieza;
    return t;
  };
  const QString comas = QStringLiteral(",");
  const QString unos = QStringLiteral("1");
  struct Caso {
    QString formula;
    const char* esperado;
  };
  const Caso casos[] = {
      {QStringLiteral("1+2+,,,"), "9"},
      {QStringLiteral("1+2+") + repetir(comas, 10), "23"},
      {QStringLiteral("1+1.1.1"), "2.1"},
      {QStringLiteral("1+") + repetir(comas, 99998), "1"},
      {QStringLiteral("1+2+") + repetir(comas, 99996), "199995"},
      {repetir(unos, 99998) + QStringLiteral("+1"), "error 6"},
      {QStringLiteral("1+") + repetir(QStringLiteral("1."), 49999), "2"},
      {QStringLiteral("x=") + repetir(unos, 99994) + QStringLiteral(":x+1"), "error 6"},
  };
  for (const Caso& c : casos) {
    cFormulas f(u'.');
    EXPECT_EQ(O([&] { return f.Formula(c.formula); }), QString::fromLatin1(c.esperado)) << c.formula.left(20).toStdString();
  }
}

// The same runs checked against the plain rule, start by start: a start
// converts when the decimal conversion of the rest of the run gives a
// number, and then the rest is taken whole.
TEST(cFormulasReparaciones, CadaInicioDelTramoSeDecideComoAlLeerlo) {
  // The same 3000 random runs are checked under each separator.
  for (const QChar separador : {QChar(u'.'), QChar(u',')}) {
    cFormulas f(separador);
    // A fixed seed and a linear congruential step make every run repeat the same runs.
    uint32_t semilla = 7;
    const auto azar = [&semilla](uint32_t n) {
      semilla = semilla * 1103515245u + 12345u;
      return (semilla >> 8) % n;
    };
    for (int vez = 0; vez < 3000; ++vez) {
      QString tramo;
      const int largo = 1 + static_cast<int>(azar(24));
      // Characters are drawn from a set of 17 that includes digits, both separators and blanks.
      for (int i = 0; i < largo; ++i) tramo += QStringLiteral("0123456789.,  .,0")[static_cast<int>(azar(17))];
      // Every hundredth run gets a 309-digit prefix, which lies outside the double range.
      if (vez % 100 == 0) tramo = QString(static_cast<int>(azar(5)), u'0') + QString(309, u'9') + tramo;
      if (vez % 100 == 1) tramo = QStringLiteral("0,") + QString(309, u'1') + tramo;
      while (tramo.endsWith(u' ')) tramo.chop(1);
      if (tramo.isEmpty()) continue;

      // The plain rule: 1+2 gives 3, then each failed start adds the 2
      // that B still holds, and the first start that converts adds its value.
      long fallas = 0;
      QString valor = QStringLiteral("0");
      for (qsizetype q = 0;; ++q) {
        while (q < tramo.size() && tramo[q] == u' ') ++q;
        if (q >= tramo.size()) break;
        QString d, dn;
        try {
          // The start converts when the decimal conversion of the rest of the run survives a round
          // trip through a double; the loop ends at that start.
          valor = DobleATexto(TextoADoble(f.ConvDecimal(tramo.mid(q), d, dn), separador), separador);
          break;
        } catch (const Error&) {
          ++fallas;
        }
      }
      const QString esperado =
          O([&] { return f.Calcular(QString::number(3 + 2 * fallas) + u'+' + valor); });
      EXPECT_EQ(O([&] { return f.Calcular(QStringLiteral("1+2+") + tramo); }), esperado)
          << "separador " << QString(separador).toStdString() << " tramo " << tramo.toStdString();
    }
  }
}

// Long chains of the tighter operators keep the grouping of the steps and
// their results, odd ones included.
TEST(cFormulasReparaciones, CadenasLargasDeOperadores) {
  // Builds primero followed by par repeated veces times.
  const auto cadena = [](const QString& primero, const QString& par, int veces) {
    QString t = primero;
    for (int i = 0; i < veces; ++i) t += par;
    return t;
  };
  struct Caso {
    QString formula;
    const char* esperado;
  };
  const Caso casos[] = {
      {cadena(QStringLiteral("1"), QStringLiteral("+1"), 49999), "50000"},
      {cadena(QStringLiteral("1"), QStringLiteral("*1"), 49999), "1"},
      {cadena(QStringLiteral("1"), QStringLiteral("*2"), 20), "1048576"},
      {cadena(QStringLiteral("2"), QStringLiteral("*2"), 49999), "error 6"},
      {cadena(QStringLiteral("2"), QStringLiteral("^2"), 49999), "error 6"},
      {cadena(QStringLiteral("1"), QStringLiteral("^1"), 49999), "error 6"},
      {cadena(QStringLiteral("2"), QStringLiteral("/2"), 49999), "2"},
      {cadena(QStringLiteral("2"), QStringLiteral("/2"), 49998), "2"},
      {cadena(QStringLiteral("9"), QStringLiteral("\\1"), 49999), "9"},
      {cadena(QStringLiteral("1"), QStringLiteral("%100"), 30000), "1"},
      {cadena(QStringLiteral("1"), QStringLiteral("+2*3-4/2"), 12500), "50001"},
  };
  for (const Caso& c : casos) {
    cFormulas f(u'.');
    EXPECT_EQ(O([&] { return f.Formula(c.formula); }), QString::fromLatin1(c.esperado)) << c.formula.left(20).toStdString();
  }
}

TEST(cFormulasReparaciones, NumerosConPuntoBajoComa) {
  // The stored value of Pi and a typed 2.5 mean the same under ",".
  cFormulas f(u',');
  EXPECT_EQ(f.Formula(QStringLiteral("Int(2.5)")), QStringLiteral("2"));
  // The result is written with ",": 2.5 comes out as "2,5".
  EXPECT_EQ(f.Formula(QStringLiteral("2.5")), QStringLiteral("2,5"));
  EXPECT_EQ(f.Formula(QStringLiteral("Cos(Pi)")), QStringLiteral("-1"));
  EXPECT_EQ(f.Formula(QStringLiteral("Max(2.5,3)")), QStringLiteral("3"));
}

// Quoted parts, assignments and groups are read in one walk over the text;
// what each step gives is as when the text was cut at every step.
TEST(cFormulasReparaciones, ComillasAsignacionesYGruposEnUnaPasada) {
  // The result, then the variables the call left (Pi aside).
  const auto asignar = [](cFormulas& f, const QString& texto, const QString& marca) {
    // The result of AsignarVariables, followed by every variable line except the first, which is
    // Pi.
    QString r = O([&] { return f.AsignarVariables(texto, marca); });
    QStringList variables;
    ListaDeTextos destino(variables);
    f.ShowVariables(destino);
    for (const QString& v : variables.mid(1)) r += QStringLiteral(" ; ") + v;
    return r;
  };
  struct Caso {
    const char* miembro;
    const char* entrada;
    const char* esperado;
    const char* marca = "\"";  // the quote mark of AsignarVariables
  };
  // Rows give expected results under the text's own quote mark unless marca says otherwise.
  const Caso casos[] = {
      {"ParseFormula", "1+\"a\"+2+\"b\"", "\"a\"\"b\"1++2+"},
      {"ParseFormula", "\"a\"+1+\"b\"", "\"a\"\"b\"+1+"},
      {"ParseFormula", "x\"a b\"y\"c\"z", "\"a b\"\"c\"xyz"},
      {"ParseFormula", "1+\"a", "\"a\"1+"},
      {"ParseFormula", "1 + \"a\" \"b\" + 2", "\"a\"\"b\"1 +   + 2"},
      {"ParseFormula", "\"a\"+Int(2.5)+\"b\"+3", "\"a\"\"b\"+5"},
      {"ParseFormula", "Int(2.5)+\"a\"+\"b\"", "\"a\"\"b\"2"},
      {"ParseFormula", "2+\"a\"+Int(2.5)", "\"a\"2++2"},
      {"ParseFormula", "1E\"a\"+05", "\"a\"1E+05"},
      {"ParseFormula", "Sum(1,\"a\",2)", "\"a\"3"},
      {"Formula", "1+\"a\"+2+\"b\"", "\"a\"\"b\"3"},
      {"Formula", "x=2:\"a\"+x+\"b\"", "\"a\"\"b\"2"},
      {"Formula", "\"a\"+Max(3,7)+\"b\"", "\"a\"\"b\"7"},
      {"Formula", "\"x=1\":y=\"b\"+2:y", "\"x=1\"\"b\"2"},
      {"AsignarVariables", "x=5:y=x*2:x+y", "x+y ; x = 5 ; y = x*2"},
      {"AsignarVariables", "x=1:\"a=2\":x", "\"a=2\":x ; x = 1"},
      {"AsignarVariables", "a=1:b=2:", " ; a = 1 ; b = 2"},
      {"AsignarVariables", "1:2:b=2:3", "13 ; 2:b = 2"},
      {"AsignarVariables", "x=1=2:x", "x ; x = 1=2"},
      {"AsignarVariables", "x=1:x=x+1:x=x*3:x", "x ; x = 6"},
      {"AsignarVariables", "\xC3\xB8:g=:g=:g=", "ø ; g = "},
      {"AsignarVariables", "=:=:a", "a ;  =  ;  = "},
      {"AsignarVariables", "\"u\"x=\"v\"1:\"w", "\"u\"\"v\"\"w\" ; x = 1"},
      // A longer mark: taking a part out may join a new mark across the cut.
      {"AsignarVariables", "aabXabb", "abXabab", "ab"},
      {"AsignarVariables", "aaabXababb:c=1", "abXababb:c=1abaa", "ab"},
      {"AsignarVariables", "x''a=1''y=2:''", "''a=1'''''' ; xy = 2", "''"},
      {"AsignarVariables", "abab", "abababa", "aba"},
      {"AsignarVariables", "a=1", " ; a = 1", ""},
  };
  for (const Caso& c : casos) {
    cFormulas f(u'.');
    const QString e = QString::fromUtf8(c.entrada);
    const std::string m = c.miembro;
    QString r;
    // ParseFormula and Formula rows return their result; other rows go through asignar under their
    // mark.
    if (m == "ParseFormula") r = O([&] { return f.ParseFormula(e); });
    else if (m == "Formula") r = O([&] { return f.Formula(e); });
    else r = asignar(f, e, QString::fromUtf8(c.marca));
    EXPECT_EQ(r, QString::fromUtf8(c.esperado)) << c.miembro << "(" << c.entrada << ")";
  }

  // A function's result passes Calcular however many groups and blanks wrap it.
  cFormulas f(u'.');
  // A function result is wrapped in a group.
  EXPECT_EQ(f.FunctionVal(QStringLiteral("@Int(3.5)")), QStringLiteral("(3)"));
  // While that result mark is pending, Calcular unwraps any nesting of groups and blanks around
  // it, and also a leading "@ (" or an unclosed group.
  EXPECT_EQ(f.Calcular(QStringLiteral("((( 3 )))")), QStringLiteral("3"));
  EXPECT_EQ(f.Calcular(QStringLiteral("@ ( 3")), QStringLiteral("3"));
  EXPECT_EQ(f.Calcular(QStringLiteral("((3)")), QStringLiteral("3"));
  // The group reader with blanks in front and no group.
  EXPECT_EQ(PruebaFormulas::ExtraerParentesis(f, QStringLiteral("  (a) b ")), QStringLiteral("a| b"));
  EXPECT_EQ(PruebaFormulas::ExtraerParentesis(f, QStringLiteral("  ( a")), QStringLiteral("| a"));
  // With no "(" the text, blanks included, is left untouched.
  EXPECT_EQ(PruebaFormulas::ExtraerParentesis(f, QStringLiteral("  a)")), QStringLiteral("|  a)"));

  // Variable names are found without regard to case, beyond ASCII too.
  cFormulas h(u'.');
  h.NewVariable(QStringLiteral("Ñandú"), QStringLiteral("1"));
  // Case folding goes beyond ASCII: Ñ matches ñ, and the Kelvin sign matches k.
  h.NewVariable(QStringLiteral("\u212A1"), QStringLiteral("2"));  // the Kelvin sign folds to k
  h.NewVariable(QStringLiteral("straße"), QStringLiteral("4"));
  EXPECT_EQ(h.IsVariable(QStringLiteral("ñANDÚ")), 2);
  EXPECT_EQ(h.IsVariable(QStringLiteral("k1")), 3);
  EXPECT_EQ(h.IsVariable(QStringLiteral("STRAßE")), 4);
  // Folding goes character by character, so ß does not match "SS".
  EXPECT_EQ(h.IsVariable(QStringLiteral("STRASSE")), 0);
  // 1+2+4 = 7, found under other cases.
  EXPECT_EQ(h.Formula(QStringLiteral("ñandú+K1+Straße")), QStringLiteral("7"));
  // Assignments with an empty name add entries that no name finds.
  EXPECT_EQ(asignar(h, QStringLiteral("=1:=2:x"), QStringLiteral("\"")).count(QStringLiteral(" = ")), 5);
  EXPECT_EQ(h.IsVariable(QString()), 0);

  // Long texts of the same shapes.
  const auto repetir = [](const char* pieza, int veces) {
    QString t;
    for (int i = 0; i < veces; ++i) t += QString::fromLatin1(pieza);
    return t;
  };
  cFormulas g(u'.');
  // 60000 empty assignments finish and leave a single g.
  EXPECT_EQ(asignar(g, QStringLiteral("\u00F8:g=") + repetir(":g=", 60000), QStringLiteral("\"")), QStringLiteral("ø ; g = "));
  EXPECT_EQ(O([&] { return g.Formula(QStringLiteral("\u00F8:g=") + repetir(":g=", 60000)); }), QStringLiteral(""));
  // Twenty thousand empty quoted parts, each one more nesting level, reach the bound and raise 28.
  EXPECT_EQ(O([&] { return g.Formula(repetir("+\"\"", 20000)); }), QStringLiteral("error 28"));
  // Twenty thousand parts are moved to the front in order, whichever way the text starts.
  EXPECT_EQ(O([&] { return g.ParseFormula(repetir("1\"a\"", 20000)); }), repetir("\"a\"", 20000) + repetir("1", 20000));
  EXPECT_EQ(O([&] { return g.ParseFormula(repetir("\"a\"1", 20000)); }), repetir("\"a\"", 20000) + repetir("1", 20000));
}

// After a quoted part Calcular reads the rest as a text of its own: trimmed,
// with no value left over from before the part, with its own precedence
// and groups, and one level deeper.
TEST(cFormulasReparaciones, CadenasDePartesEntreComillas) {
  struct Caso {
    const char* entrada;
    const char* calcular;
    const char* formula;
  };
  // Each row gives the Calcular result, then the Formula result, for the same text.
  const Caso casos[] = {
      {"\"5\"+1.2.3", "\"\"2.3", "\"\"2.3"},
      {"\"5\"+1.2.3+4", "\"\"6.3", "\"\"6.3"},
      {"\"a\"+1\"b\"+2", "\"a\"\"b\"2", "\"a\"\"b\"3"},
      {"1+\"a\"-1.5+\"b\"*3", "\"a\"\"b\"0", "\"a\"\"b\"-0.5"},
      {"\"a\"+1  12ab", "\"a\"112", "\"a\"112"},
      {"\"a\"+1  \"b\"  ", "\"a\"\"b\"", "\"a\"\"b\"1"},
      {"\"a\"*2+3*4", "\"a\"12", "\"a\"12"},
      {"\"a\"+2*3", "\"a\"6", "\"a\"6"},
      {"\"a\"2)*3+1", "\"a\"7", "\"a\"7"},
      {"\"a\"+(2)", "\"a\"2", "\"a\"2"},
      {"\"a\"+\"b", "\"a\"\"b", "\"a\"\"b\"0"},
  };
  for (const Caso& c : casos) {
    cFormulas f(u'.');
    const QString e = QString::fromUtf8(c.entrada);
    EXPECT_EQ(O([&] { return f.Calcular(e); }), QString::fromUtf8(c.calcular)) << c.entrada;
    EXPECT_EQ(O([&] { return f.Formula(e); }), QString::fromUtf8(c.formula)) << c.entrada;
  }

  // Each rest counts as one more nested evaluation.
  const auto partes = [](int n) {
    QString t;
    for (int i = 0; i < n; ++i) t += QStringLiteral("\"a\"+1");
    return t;
  };
  cFormulas f(u'.');
  // 299 parts are 299 nested rests and still pass; Formula sums the 299 ones.
  EXPECT_EQ(O([&] { return f.Calcular(partes(299)); }), partes(299).remove(u'+').remove(u'1') + u'1');
  EXPECT_EQ(O([&] { return f.Formula(partes(299)); }), partes(299).remove(u'+').remove(u'1') + QStringLiteral("299"));
  // The 300th rest passes the nesting bound and raises 28.
  EXPECT_EQ(O([&] { return f.Calcular(partes(300)); }), QStringLiteral("error 28"));
  EXPECT_EQ(O([&] { return f.Calcular(QStringLiteral("1+") + partes(20000)); }), QStringLiteral("error 28"));
}

// The quoted parts under any mark, against the rule taken literally: take
// the first part out of the text, search again from the start.
TEST(cFormulasReparaciones, PartesEntreMarcasComoLaReglaLiteral) {
  // Reference rule: take the first part from mark to mark out of the text, then search again from
  // the start. An unclosed part runs to the end.
  const auto literal = [](QString texto, const QString& marca) {
    QString guardado;
    for (;;) {
      const qsizetype a = texto.indexOf(marca);
      if (a < 0) break;
      const qsizetype b = texto.indexOf(marca, a + marca.size());
      const qsizetype fin = b < 0 ? texto.size() : b + marca.size();
      guardado += texto.mid(a, fin - a);
      texto.remove(a, fin - a);
    }
    return guardado + texto;
  };
  // A fixed seed makes the 2000 texts per mark repeat from run to run.
  uint32_t semilla = 11;
  const auto azar = [&semilla](uint32_t n) {
    semilla = semilla * 1103515245u + 12345u;
    return (semilla >> 8) % n;
  };
  const QString marcas[] = {QStringLiteral("\""), QStringLiteral("ab"), QStringLiteral("aa"), QStringLiteral("aba"),
                            QStringLiteral("abab"), QStringLiteral("''")};
  for (const QString& marca : marcas) {
    cFormulas f(u'.');
    for (int vez = 0; vez < 2000; ++vez) {
      QString texto;
      const int largo = static_cast<int>(azar(30));
      // Texts are built from "a", "b", a quote, a double quote and "x", so every mark in marcas
      // can occur.
      for (int i = 0; i < largo; ++i) texto += QStringLiteral("aab'\"x")[static_cast<int>(azar(6))];
      // The expected value is MTrim's output put through the reference rule. No generated text
      // contains "=" or ":", so nothing is stored.
      const QString esperado = literal(f.MTrim(texto, marca), marca);
      EXPECT_EQ(f.AsignarVariables(texto, marca), esperado) << "marca " << marca.toStdString() << " texto " << texto.toStdString();
    }
  }
}

TEST(cFormulas, RndUsaElGeneradorDado) {
  // The generator the object is given supplies Rnd; the lambda reads siguiente by reference, so
  // changing it changes the next draw.
  float siguiente = 0.123456789f;
  cFormulas f(u'.', [&] { return siguiente; });
  // A float gives seven significant digits: 0.1234568.
  EXPECT_EQ(f.FunctionVal(QStringLiteral("@Rnd")), QStringLiteral("(0.1234568)"));
  siguiente = 0.5f;
  // 0.5*2 = 1.
  EXPECT_EQ(f.Formula(QStringLiteral("Rnd()*2")), QStringLiteral("1"));
  cFormulas g(u',', [] { return 0.25f; });
  // Under "," the drawn 0.25 is written "0,25".
  EXPECT_EQ(g.Formula(QStringLiteral("Rnd()")), QStringLiteral("0,25"));
}

TEST(cFormulas, NotacionCientificaSeRestaura) {
  cFormulas f(u'.');
  // Hex switches notation internally, and the flag is back on afterwards.
  EXPECT_EQ(f.Formula(QStringLiteral("Hex(1048575)")), QStringLiteral("FFFFF"));
  EXPECT_TRUE(f.NotacionCientifica());
  f.NotacionCientifica(false);
  EXPECT_EQ(f.Formula(QStringLiteral("1/4")), QStringLiteral("0.25"));
  // With scientific notation off, 1/3 shows 28 decimal places instead of the 15 shown in the
  // table.
  EXPECT_EQ(f.Formula(QStringLiteral("1/3")), QStringLiteral("0.3333333333333333333333333333"));
  EXPECT_FALSE(f.NotacionCientifica());
  // Also when the formula fails.
  f.NotacionCientifica(true);
  // Hex(1E+10) raises 6 after Bin2Dec ran, and the flag is still restored.
  EXPECT_EQ(O([&] { return f.Formula(QStringLiteral("Bin2Dec(1)+Hex(1E+10)")); }), QStringLiteral("error 6"));
  EXPECT_TRUE(f.NotacionCientifica());
}

}  // namespace
}  // namespace tamblor
