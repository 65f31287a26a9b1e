/*
 * Exercises the JSON reader ParsearJSON and writer ConvertirAJSON with fixed cases, random input
 * and round trips. Each read sets the global gErrorJSON, so every read check compares two strings:
 * Describir's picture of the returned tree and the full error text. The nesting tests use
 * Profundidad to walk down the first child at each level and compare the result with
 * kProfundidadMaximaJSON. Tests that change the default QLocale save it first and restore it
 * before their checks.
 */
#include "util/JSON.h"

#include "platform/Error.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include "comun/ImprimirQt.h"

#include <random>

namespace tamblor {
namespace {

// A compact picture of a read tree that keeps Empty, Null and kinds apart.
QString Describir(const Variante& v) {
  // A Decimal gets a "d:" prefix and a Texto gets single quotes, so the number 1 and the text "1"
  // give different pictures.
  switch (v.tipo()) {
    case Variante::Tipo::Empty:
      return QStringLiteral("vacío");
    case Variante::Tipo::Null:
      return QStringLiteral("null");
    case Variante::Tipo::Booleano:
      return v.ABooleano() ? QStringLiteral("true") : QStringLiteral("false");
    case Variante::Tipo::Decimal:
      return QStringLiteral("d:") + v.ATexto();
    case Variante::Tipo::Texto:
      return u'\'' + v.ATexto() + u'\'';
    // Pairs appear in the order Claves returns them, and the expected strings below list keys in
    // input order, so these tests also check that order.
    case Variante::Tipo::Diccionario: {
      const auto d = v.ComoDiccionario();
      QStringList pares;
      for (const QString& clave : d->Claves()) pares << clave + u'=' + Describir(d->Item(clave));
      return u'{' + pares.join(u',') + u'}';
    }
    case Variante::Tipo::Coleccion: {
      QStringList items;
      for (const Variante& item : *v.ComoColeccion()) items << Describir(item);
      return u'[' + items.join(u',') + u']';
    }
    // Any other kind shows as "?" followed by its text, so an unexpected kind fails the comparison
    // visibly.
    default:
      return QStringLiteral("?") + v.ATexto();
  }
}

// Expected error texts are complete, including the trailing CRLF, and an empty string means the
// read must succeed.
struct CasoLectura {
  const char* texto;
  const char* arbol;
  const char* errores;
};

// The input text is streamed into each failure message so a failing row of the table can be
// identified.
void ComprobarLectura(const CasoLectura& caso) {
  const Variante r = ParsearJSON(QString::fromUtf8(caso.texto));
  EXPECT_EQ(Describir(r), QString::fromUtf8(caso.arbol)) << caso.texto;
  EXPECT_EQ(gErrorJSON, QString::fromUtf8(caso.errores)) << caso.texto;
}

TEST(ParsearJSON, Casos) {
  // A failed read keeps whatever was built before the error, and the message quotes the input from
  // the failure point. For example, "[1,x,2]" returns [d:1] and quotes "x,2]". Positions count
  // from 1, so "[tru]" reports position 2, which is the t. A missing-bracket message quotes only
  // the last 20 characters: the 21-character "[10,20,30,40,50,60,70" loses its "[".
  const CasoLectura casos[] = {
      // What is not an object or an array.
      {"", "vacío", "Invalid JSON"},
      {"abc", "vacío", "Invalid JSON"},
      {"  // nada\n", "vacío", "Invalid JSON"},
      {"\"texto\"", "vacío", "Invalid JSON"},
      // The top-level value ends the read.
      {"  {\"a\":1} resto", "{a=d:1}", ""},
      {"[1,2]xyz", "[d:1,d:2]", ""},
      {"([1])", "[d:1]", ""},
      // Keys.
      {"{\"a b\":1,'c':2,d:3,\"x:y\":4}", "{ab=d:1,c=d:2,d=d:3,x:y=d:4}", ""},
      {"{\"a\tb\r\nc\":1}", "{abc=d:1}", ""},
      {"{\"a\":1,\"A\":2}", "{a=d:1,A=d:2}", ""},
      {"{\"a\" 1}", "{a=d:1}", "Invalid Key at position 6 : a\r\n"},
      {"{\"a\":1,\"a\":2,\"b\":3}", "{a=d:1}", "Esta clave ya está asociada a un elemento de esta colección: a\r\n"},
      // Strings and escapes.
      {"[\"\\u00e9\",\"\\u00E9\"]", "['é','é']", ""},
      {"[\"\\q\"]", "['q']", ""},
      {"['it\\'s',\"a\\\"b\",'a\"b']", "['it's','a\"b','a\"b']", ""},
      {"[\"\\b\\f\\n\\r\\t\\/\\\\\"]", "['\b\f\n\r\t/\\']", ""},
      {"[\"\\u12\"]", "['\x12']", "Missing ']': [\"\\u12\"]\r\n"},
      {"[\"abc", "['abc']", "Missing ']': [\"abc\r\n"},
      {"[\"\"]", "['']", ""},
      // Numbers.
      {"[1.5,-2,1e3,+3,1E-2,.5,0.10,79228162514264337593543950335]",
       "[d:1.5,d:-2,d:1000,d:3,d:0.01,d:0.5,d:0.1,d:79228162514264337593543950335]", ""},
      {"[10,20,30,40,50,60,70", "[d:10,d:20,d:30,d:40,d:50,d:60,vacío]", "Missing ']': 10,20,30,40,50,60,70\r\n"},
      {"{\"a\":1", "{a=vacío}", "Missing '}': {\"a\":1\r\n"},
      {"[1.2.3]", "[]", "No coinciden los tipos: ]\r\n"},
      {"[1,x,2]", "[d:1]", "No coinciden los tipos: x,2]\r\n"},
      {"[1e]", "[]", "No coinciden los tipos: ]\r\n"},
      {"{\"a\":1,\"b\":--1,\"c\":2}", "{a=d:1}", "No coinciden los tipos: b\r\n"},
      {"[79228162514264337593543950336]", "[]", "Desbordamiento: ]\r\n"},
      {"[1e29, 2]", "[]", "Desbordamiento: , 2]\r\n"},
      // Literals.
      {"[true,false,null]", "[true,false,null]", ""},
      {"[tru]", "[]", "Invalid Boolean at position 2 : tru]\r\n"},
      {"[1,nul,2]", "[d:1]", "Invalid null value at position 4 : nul,2]\r\n"},
      {"{\"a\":[1,fals],\"b\":2}", "{a=[d:1]}", "Invalid Boolean at position 9 : fals],\"b\":2}\r\n"},
      {"[[1,[tru]],2]", "[[d:1,[]]]", "Invalid Boolean at position 6 : tru]],2]\r\n"},
      // Inside an object the next key moves past a bad literal.
      {"{\"a\":tru,\"b\":1}", "{a=false,tru,b=d:1}", "Invalid Boolean at position 6 : tru,\"b\":1}\r\n"},
      // Comments and parentheses.
      {"/* c */ [ // linea\n 1 (2) ]", "[d:1,d:2]", ""},
      {"[1 // 2\n,3]", "[d:1,d:3]", ""},
      {"[1 // a / 2]", "[d:1,d:2]", ""},
      {"[1 /* x **/ ,2 */ ,3]", "[d:1,d:3]", ""},
      // A "*" and any later "/" close a block comment.
      {"[1 /* a * b / c */,2]", "[d:1]", "No coinciden los tipos: c */,2]\r\n"},
      // Structure.
      {"{\"a\":{\"b\":[1,{\"c\":null}]},\"d\":[],\"e\":{}}", "{a={b=[d:1,{c=null}]},d=[],e={}}", ""},
      {"{\"a\":\"x\"", "{a='x'}", "Missing '}': {\"a\":\"x\"\r\n"},
      {"{\"a\":1,}", "{a=d:1,}=vacío}", "Missing '}': {\"a\":1,}\r\n"},
      {"[1 2,3]", "[d:1,d:2,d:3]", ""},
      {"[1,,3]", "[d:1]", "No coinciden los tipos: ,3]\r\n"},
      {"{\"x\":1}{\"y\":2}", "{x=d:1}", ""},
  };
  // Each case is checked on its own, so one failing row does not hide the rows after it.
  for (const auto& caso : casos) ComprobarLectura(caso);
}

// The text is longer than 20 characters, so the expected message is built with right(20). The
// number at the end, left without a closing bracket, is kept as an empty item.
TEST(ParsearJSON, UltimosVeinteCaracteresDeUnTextoLargo) {
  const QString texto = QStringLiteral("[\"uno\",\"dos\",\"tres\",\"cuatro\",123");
  const Variante r = ParsearJSON(texto);
  EXPECT_EQ(Describir(r), QStringLiteral("['uno','dos','tres','cuatro',vacío]"));
  EXPECT_EQ(gErrorJSON, QStringLiteral("Missing ']': ") + texto.right(20) + QStringLiteral("\r\n"));
}

// gErrorJSON is cleared at the start of every call. A success after a failure therefore leaves it
// empty, and every check in this file that reads it relies on that.
TEST(ParsearJSON, VaciaElErrorEnCadaLlamada) {
  ParsearJSON(QStringLiteral("x"));
  EXPECT_EQ(gErrorJSON, QStringLiteral("Invalid JSON"));
  ParsearJSON(QStringLiteral("[1]"));
  EXPECT_EQ(gErrorJSON, QString());
}

// The default locale is switched to one that writes decimals with a comma. Both reading and
// writing must still use a point, including for a plain double written through ConvertirAJSON.
TEST(ParsearJSON, NumerosConPuntoAunqueLaConfiguracionUseComa) {
  const QLocale anterior;
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
  const Variante r = ParsearJSON(QStringLiteral("[1.5,2.25e1,-0.001]"));
  const QString escrito = ConvertirAJSON(r);
  const QString doble = ConvertirAJSON(Variante(1.5));
  // The locale is restored before any expectation runs, so later tests never see the comma locale.
  QLocale::setDefault(anterior);
  EXPECT_EQ(Describir(r), QStringLiteral("[d:1.5,d:22.5,d:-0.001]"));
  EXPECT_EQ(gErrorJSON, QString());
  EXPECT_EQ(r.ComoColeccion()->at(0).ADouble(), 1.5);
  EXPECT_EQ(escrito, QStringLiteral("[1.5,22.5,-0.001]"));
  EXPECT_EQ(doble, QStringLiteral("1.5"));
}

// Loops instead of recursing, so it can walk very deep trees. It adds one for each container and
// stops at an empty one or at a leaf, so [[1]] gives 2.
int Profundidad(const Variante& v) {
  int n = 0;
  Variante actual = v;
  for (;;) {
    if (auto c = actual.ComoColeccion()) {
      ++n;
      if (c->empty()) return n;
      actual = c->front();
    } else if (auto d = actual.ComoDiccionario()) {
      ++n;
      if (d->Cantidad() == 0) return n;
      actual = d->Item(d->Claves().front());
    } else {
      return n;
    }
  }
}

// Exactly kProfundidadMaximaJSON levels must read without an error.
TEST(ParsearJSON, AnidamientoHastaElLimite) {
  const QString texto = QString(kProfundidadMaximaJSON, u'[') + QString(kProfundidadMaximaJSON, u']');
  const Variante r = ParsearJSON(texto);
  EXPECT_EQ(gErrorJSON, QString());
  EXPECT_EQ(Profundidad(r), kProfundidadMaximaJSON);
}

TEST(ParsearJSON, AnidamientoMasProfundoTerminaLaLectura) {
  // One level more than the limit. The expected position 513 is hard-coded, so this expectation
  // assumes the limit is 512.
  const QString texto = QString(kProfundidadMaximaJSON + 1, u'[') + QString(kProfundidadMaximaJSON + 1, u']');
  const Variante r = ParsearJSON(texto);
  EXPECT_EQ(gErrorJSON, QStringLiteral("Nesting too deep at position 513\r\n"));
  // The levels up to the limit are kept even though the read stopped.
  EXPECT_EQ(Profundidad(r), kProfundidadMaximaJSON);
}

// 200000 unclosed brackets would exhaust the stack if the reader went on nesting; it must stop at
// the limit instead.
TEST(ParsearJSON, AnidamientoEnormeNoAgotaLaPila) {
  const QString arreglos(200000, u'[');
  ParsearJSON(arreglos);
  EXPECT_EQ(gErrorJSON, QStringLiteral("Nesting too deep at position 513\r\n"));

  const QString objetos = QStringLiteral("{\"a\":").repeated(100000);
  const Variante r = ParsearJSON(objetos);
  // Each "{\"a\":" is 5 characters long, so the brace one past the limit starts at 512 * 5 + 1 =
  // 2561.
  EXPECT_EQ(gErrorJSON, QStringLiteral("Nesting too deep at position %1\r\n").arg(512 * 5 + 1));
  EXPECT_EQ(Profundidad(r), kProfundidadMaximaJSON);
}

// Random bytes and damaged valid texts: every call must come back.
TEST(ParsearJSON, EntradasAlAzarSiempreVuelven) {
  const QStringList validos = {
      QStringLiteral("{\"a\":1.5,\"b\":[true,false,null,\"x\\\"y\\u00e9\"],\"c\":{\"d\":-2e3}}"),
      QStringLiteral("[{'k':'v'},{k2:[1,2,[3,[4]]]},\"\\n\\t\\/\"] // fin"),
      QStringLiteral("/* c */ {\"persona\":{\"nombre\":\"Ana\",\"cuit\":20123456789,\"activo\":true}}"),
      QStringLiteral("[[[[[[]]]]],{},{\"\":\"\"},0.0001,-0,1E+2]"),
  };
  // The alphabet is made of characters the reader treats specially, so random texts reach its
  // branches more often than plain bytes would.
  const QString alfabeto = QStringLiteral("{}[]\"':,/*()\\ \t\r\ntfnrulsae0123456789.eE+-xé");
  // A fixed seed makes every run produce the same inputs, so a failure can be reproduced.
  std::mt19937 azar(20240611);
  // Returns a uniform integer from desde to hasta, both included.
  auto numero = [&](int desde, int hasta) { return std::uniform_int_distribution<int>(desde, hasta)(azar); };

  int completas = 0;
  const int total = 4000;
  for (int i = 0; i < total; ++i) {
    QString texto;
    // The four kinds of input alternate through i % 4, giving 1000 texts of each kind.
    switch (i % 4) {
      case 0: {  // characters that mean something to the reader
        const int largo = numero(0, 120);
        for (int j = 0; j < largo; ++j) texto += alfabeto[numero(0, static_cast<int>(alfabeto.size()) - 1)];
        // Half of these texts get a leading brace or bracket, so they get past the top-level check
        // and into the deeper parsing paths.
        if (numero(0, 1)) texto.prepend(numero(0, 1) ? u'{' : u'[');
        break;
      }
      case 1: {  // raw bytes
        QByteArray bytes;
        const int largo = numero(0, 120);
        for (int j = 0; j < largo; ++j) bytes += static_cast<char>(numero(0, 255));
        // fromLatin1 maps every byte to a character, so any byte sequence becomes a string the
        // reader can be given.
        texto = QString::fromLatin1(bytes);
        if (numero(0, 1)) texto.prepend(u'[');
        break;
      }
      case 2: {  // a valid text cut short
        const QString& base = validos[numero(0, static_cast<int>(validos.size()) - 1)];
        // The cut length runs from 0 to the full size, so both the empty text and the untouched
        // valid text can occur.
        texto = base.left(numero(0, static_cast<int>(base.size())));
        break;
      }
      default: {  // a valid text with a few characters changed, added or taken out
        texto = validos[numero(0, static_cast<int>(validos.size()) - 1)];
        const int cambios = numero(1, 5);
        // Removals can empty the text, and numero(0, -1) would then be an invalid range, so the
        // loop stops once the text is empty.
        for (int j = 0; j < cambios && !texto.isEmpty(); ++j) {
          const int pos = numero(0, static_cast<int>(texto.size()) - 1);
          const QChar c = alfabeto[numero(0, static_cast<int>(alfabeto.size()) - 1)];
          switch (numero(0, 2)) {
            case 0:
              texto[pos] = c;
              break;
            case 1:
              texto.insert(pos, c);
              break;
            default:
              texto.remove(pos, 1);
              break;
          }
        }
        break;
      }
    }
    const Variante r = ParsearJSON(texto);
    // Nothing comes back exactly when the text has no object or array to read.
    EXPECT_EQ(r.EsEmpty(), gErrorJSON == QStringLiteral("Invalid JSON")) << texto.toStdString();
    // A successful read only ever returns a dictionary or a collection at the top.
    EXPECT_TRUE(r.EsEmpty() || r.ComoDiccionario() || r.ComoColeccion()) << texto.toStdString();
    // Whatever was read can be written and read again.
    const QString escrito = ConvertirAJSON(r);
    ParsearJSON(escrito);
    ++completas;
  }
  // Every iteration must reach the end of the loop body; a crash or hang would leave this count
  // short of total.
  EXPECT_EQ(completas, total);
}

struct CasoEscritura {
  const char* nombre;
  Variante valor;
  const char* texto;
};

// Adds the pairs with Agregar in list order, which is the key order the writer is expected to
// follow.
std::shared_ptr<Diccionario> NuevoDiccionario(std::initializer_list<std::pair<const char*, Variante>> pares) {
  auto d = std::make_shared<Diccionario>();
  for (const auto& [clave, valor] : pares) d->Agregar(QString::fromUtf8(clave), valor);
  return d;
}

std::shared_ptr<Coleccion> NuevaColeccion(std::initializer_list<Variante> items) {
  return std::make_shared<Coleccion>(items);
}

TEST(ConvertirAJSON, Casos) {
  const CasoEscritura casos[] = {
      {"nulo", Variante::Nulo(), "null"},
      {"vacio", Variante(), ""},
      {"verdadero", Variante(true), "true"},
      {"falso", Variante(false), "false"},
      {"entero", Variante(42), "42"},
      {"doble", Variante(1.5), "1.5"},
      {"decimal", Variante(*Decimal::DesdeTexto(QStringLiteral("-0.25"))), "-0.25"},
      {"moneda", Variante(Moneda{125000}), "12.5"},
      {"texto", Variante("a\"b\\c/d"), "\"a\\\"b\\\\c\\/d\""},
      {"controles", Variante("\b\f\n\r\t"), "\"\\b\\f\\n\\r\\t\""},
      {"acento", Variante("é"), "\"\\u00E9\""},
      {"fuera de ASCII", Variante(QString(QChar(1)) + QChar(127) + QChar(0x20AC) + QChar(0x1F)), "\"\\u0001\\u007F\\u20AC\\u001F\""},
      {"texto vacio", Variante(""), "\"\""},
      {"coleccion vacia", Variante(NuevaColeccion({})), "[]"},
      {"diccionario vacio", Variante(NuevoDiccionario({})), "{}"},
      {"coleccion", Variante(NuevaColeccion({1, "x", Variante::Nulo(), true})), "[1,\"x\",null,true]"},
      {"diccionario",
       Variante(NuevoDiccionario({{"a", 1}, {"b", "x\"y"}, {"c", Variante(NuevaColeccion({true, Variante::Nulo()}))},
                                  {"d", Variante(NuevoDiccionario({}))}})),
       "{\"a\":1,\"b\":\"x\\\"y\",\"c\":[true,null],\"d\":{}}"},
      {"clave escapada", Variante(NuevoDiccionario({{"k\"1/é", 1}})), "{\"k\\\"1\\/\\u00E9\":1}"},
      {"vacio dentro", Variante(NuevoDiccionario({{"e", Variante()}})), "{\"e\":}"},
      {"diccionario nulo", Variante(std::shared_ptr<Diccionario>()), ""},
      {"coleccion nula", Variante(std::shared_ptr<Coleccion>()), ""},
  };
  for (const auto& caso : casos) EXPECT_EQ(ConvertirAJSON(caso.valor), QString::fromUtf8(caso.texto)) << caso.nombre;
}

// The program's regional form whatever the machine's locale: a time keeps its seconds.
TEST(ConvertirAJSON, FechasEnLaFormaRegional) {
  // Both machine locales must give the same text, with the day before the month. A time of exactly
  // midnight writes only the date.
  const QLocale anterior;
  for (const QLocale& maquina : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    QLocale::setDefault(maquina);
    const QDate dia(2024, 3, 5);
    EXPECT_EQ(ConvertirAJSON(Variante(QDateTime(dia, QTime(0, 0)))), QStringLiteral("\"05/03/2024\""));
    EXPECT_EQ(ConvertirAJSON(Variante(QDateTime(dia, QTime(14, 30, 15)))), QStringLiteral("\"05/03/2024 14:30:15\""));
  }
  QLocale::setDefault(anterior);
}

// Takes the dimensions followed by the items in flat order, with the last dimension varying
// fastest: {2,3} with 1 to 6 gives [[1,2,3],[4,5,6]].
TEST(ConvertirAJSON, ArregloDeVariasDimensiones) {
  EXPECT_EQ(ArregloAJSON({{3}, {1, "a", Variante::Nulo()}}), QStringLiteral("[1,\"a\",null]"));
  EXPECT_EQ(ArregloAJSON({{2, 3}, {1, 2, 3, 4, 5, 6}}), QStringLiteral("[[1,2,3],[4,5,6]]"));
  EXPECT_EQ(ArregloAJSON({{2, 1, 2}, {1, 2, 3, 4}}), QStringLiteral("[[[1,2]],[[3,4]]]"));
  EXPECT_EQ(ArregloAJSON({{0}, {}}), QStringLiteral("[]"));
}

// The dictionary holds itself, so writing it must throw Error 28 rather than recurse without end.
TEST(ConvertirAJSON, UnArbolQueSeContieneFallaSinAgotarLaPila) {
  auto d = std::make_shared<Diccionario>();
  d->Agregar(QStringLiteral("yo"), Variante(d));
  try {
    ConvertirAJSON(Variante(d));
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.Numero(), 28);
  }
  // Clears the entry that points back to the dictionary. Otherwise the shared_ptr cycle keeps its
  // reference count above zero and it is never freed.
  d->Asignar(QStringLiteral("yo"), Variante());
}

TEST(JSON, IdaYVuelta) {
  const QStringList textos = {
      QStringLiteral("{\"a\":1.5,\"b\":\"x\\\"y\\u00E9\\n\",\"c\":[true,false,null,[]],\"d\":{\"e\":-2,\"f\":{}}}"),
      QStringLiteral("[{\"cuit\":20123456789,\"razon\":\"P\\u00C9REZ \\/ HIJOS\"},[1,[2,[3]]],0.0001]"),
      QStringLiteral("[]"),
      QStringLiteral("{}"),
  };
  for (const QString& texto : textos) {
    const Variante leido = ParsearJSON(texto);
    EXPECT_EQ(gErrorJSON, QString()) << texto.toStdString();
    const QString escrito = ConvertirAJSON(leido);
    EXPECT_EQ(escrito, texto);
    EXPECT_EQ(Describir(ParsearJSON(escrito)), Describir(leido));
  }
}

}  // namespace
}  // namespace tamblor
