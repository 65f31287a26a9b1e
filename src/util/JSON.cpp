/*
 * Reads JSON text into a tree of Diccionario and Coleccion values, and writes such trees and
 * multi-dimensional arrays back as compact JSON. ParsearJSON clears gErrorJSON and hands the text
 * to a Lector, whose recursive routines share one 1-based position and a count of open containers
 * kept by Nivel. A problem appends a message and the routine returns what it has read so far,
 * while a stop flag makes every open container return at once. Writing goes through Convertir,
 * which recurses per element with a depth guard, escapes texts and writes dates in the regional
 * form.
 */
#include "util/JSON.h"

#include "util/ErroresEjecucion.h"
#include "util/cStringBuilder.h"

#include <QLocale>

#include "platform/Regional.h"
#include <QRegularExpression>

#include <algorithm>
#include <exception>
#include <memory>

namespace tamblor {

// Cleared at the start of each ParsearJSON and then only appended to by Mensaje, except when the
// text has no top-level container, where ParsearJSON sets it to "Invalid JSON".
QString gErrorJSON;

namespace {

const QString kFinLinea = QStringLiteral("\r\n");

// Deeper trees than this come only from a tree that holds itself.
constexpr int kProfundidadMaximaEscritura = 1024;
// Same number as kErrPilaInsuficiente; Convertir raises it with its own text instead of going
// through ErrorEjecucion.
constexpr long kErrSinPila = 28;

// Each message ends with CR LF, so several problems in one read stay one per line.
void Mensaje(const QString& texto) { gErrorJSON += texto + kFinLinea; }

// The text of any caught exception, as ComoError turns it into an Error; it becomes the message
// for the key or array element being read.
QString DescripcionDe(std::exception_ptr e) { return ComoError(e).Descripcion(); }

// A number text well formed but beyond the decimal's range overflows;
// anything else that fails to convert is a type mismatch.
bool EsFormaNumerica(const QString& numero) {
  // For example "1e999" has the form and so gives 6, while "1-2" or "." has no digit in the right
  // place and gives 13.
  static const QRegularExpression forma(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  return forma.match(numero).hasMatch();
}

int ValorHexadecimal(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The reading routines share the text and a 1-based position that they advance.
class Lector {
 public:
  // Keeps a reference to the text, so the text must outlive the reader; ParsearJSON keeps both on
  // its own frame.
  explicit Lector(const QString& texto) : texto_(texto), largo_(static_cast<int>(texto.size())) {}

  // The character at the position; -1 past the end of the text.
  int Car() const { return pos_ >= 1 && pos_ <= largo_ ? texto_[pos_ - 1].unicode() : -1; }

  void SaltarBlancos();
  Variante LeerValor();
  Variante LeerObjeto();
  Variante LeerArreglo();
  QString LeerClave();
  Variante LeerCadena();
  Variante LeerNumero();
  Variante LeerBooleano();
  Variante LeerNulo();

 private:
  QString Posicion() const { return QString::number(pos_); }
  // The text from the position to its end, for messages; empty once the position is past the end.
  QString Resto() const { return pos_ <= largo_ ? texto_.mid(pos_ - 1) : QString(); }
  QString VeinteDesdePosicion() const { return pos_ <= largo_ ? texto_.mid(pos_ - 1, 20) : QString(); }
  QString UltimosVeinte() const { return texto_.right(20); }

  const QString& texto_;
  const int largo_;
  int pos_ = 1;
  // Containers currently open; Nivel raises it on entry and lowers it on every way out.
  int profundidad_ = 0;
  // Set when the read must end: every open container returns what it holds.
  bool detenido_ = false;
};

// Ties the depth count to a scope, so that LeerObjeto and LeerArreglo give the level back on any
// return or exception.
class Nivel {
 public:
  explicit Nivel(int& profundidad) : profundidad_(++profundidad) {}
  ~Nivel() { --profundidad_; }
  Nivel(const Nivel&) = delete;
  Nivel& operator=(const Nivel&) = delete;

 private:
  int& profundidad_;
};

void Lector::SaltarBlancos() {
  bool enComentario = false;  // K
  bool enBloque = false;      // B
  bool barraOAsterisco = false;  // S
  while (pos_ <= largo_) {
    const char16_t c = texto_[pos_ - 1].unicode();
    switch (c) {
      case u'\r':
      case u'\n':
        if (!enBloque) {
          barraOAsterisco = false;
          enComentario = false;
        }
        break;
      case u'\t':
      case u' ':
      case u'(':
      case u')':
        break;
      case u'/':
        if (!enBloque) {
          if (barraOAsterisco) {
            barraOAsterisco = false;
            enComentario = true;
          } else {
            barraOAsterisco = true;
            enComentario = false;
            enBloque = false;
          }
        } else if (barraOAsterisco) {
          barraOAsterisco = false;
          enComentario = false;
          enBloque = false;
        }
        break;
      case u'*':
        if (barraOAsterisco) {
          barraOAsterisco = false;
          enComentario = true;
          enBloque = true;
        } else {
          barraOAsterisco = true;
        }
        break;
      default:
        // Any other character ends the skip, unless a comment is open.
        if (!enComentario) return;
        break;
    }
    ++pos_;
  }
}

// Chooses the reader from the first character after blanks; anything not listed is taken as a
// number. The depth is checked before descending, so at kProfundidadMaximaJSON open containers no
// further container is read.
Variante Lector::LeerValor() {
  SaltarBlancos();
  const int c = Car();
  switch (c) {
    case u'{':
    case u'[':
      if (profundidad_ >= kProfundidadMaximaJSON) {
        Mensaje(QStringLiteral("Nesting too deep at position ") + Posicion());
        detenido_ = true;
        // An Empty value together with the stop flag tells each caller to return what it holds
        // without storing this value.
        return {};
      }
      return c == u'{' ? LeerObjeto() : LeerArreglo();
    case u'"':
    case u'\'':
      return LeerCadena();
    case u't':
    case u'f':
      return LeerBooleano();
    case u'n':
      return LeerNulo();
    default:
      return LeerNumero();
  }
}

// Builds a Diccionario member by member until "}". A member is read whether or not a comma comes
// before it, and errors raised while reading it are caught here so that the message can name its
// key.
Variante Lector::LeerObjeto() {
  auto d = std::make_shared<Diccionario>();
  SaltarBlancos();
  if (Car() != u'{') {
    Mensaje(QStringLiteral("Invalid Object at position ") + Posicion() + QStringLiteral(" : ") + Resto());
    return d;
  }
  // The position moves past "{" before Nivel counts the object, so the members are read one level
  // deeper.
  ++pos_;
  Nivel nivel(profundidad_);
  for (;;) {
    SaltarBlancos();
    const int c = Car();
    if (c == u'}') {
      ++pos_;
      return d;
    }
    if (c == u',') {
      ++pos_;
      SaltarBlancos();
    } else if (c < 0) {
      // With the text used up and no "}", the members read so far are kept and the message shows
      // the last twenty characters of the text.
      Mensaje(QStringLiteral("Missing '}': ") + UltimosVeinte());
      return d;
    }
    const QString clave = LeerClave();
    try {
      Variante valor = LeerValor();
      // After a stop deeper down, a non-empty value (a partial container) is still stored before
      // returning.
      if (detenido_ && valor.EsEmpty()) return d;
      // Agregar refuses a key that is already present; the raised 457 is caught just below, and
      // the object is returned without the rest of its members.
      if (!d->Agregar(clave, std::move(valor))) throw ErrorEjecucion(kErrClaveDuplicada);
      if (detenido_) return d;
    } catch (...) {
      Mensaje(DescripcionDe(std::current_exception()) + QStringLiteral(": ") + clave);
      return d;
    }
  }
}

// Builds a Coleccion in the same way as LeerObjeto, but with elements instead of keys; the message
// for a failed element shows the twenty characters at the position.
Variante Lector::LeerArreglo() {
  auto a = std::make_shared<Coleccion>();
  SaltarBlancos();
  if (Car() != u'[') {
    Mensaje(QStringLiteral("Invalid Array at position ") + Posicion() + QStringLiteral(" : ") + VeinteDesdePosicion());
    return a;
  }
  ++pos_;
  Nivel nivel(profundidad_);
  for (;;) {
    SaltarBlancos();
    const int c = Car();
    if (c == u']') {
      ++pos_;
      return a;
    }
    if (c == u',') {
      ++pos_;
      SaltarBlancos();
    } else if (c < 0) {
      Mensaje(QStringLiteral("Missing ']': ") + UltimosVeinte());
      return a;
    }
    // The position before the element, which shows whether the element read consumed anything.
    const int antes = pos_;
    try {
      Variante valor = LeerValor();
      if (detenido_) {
        if (!valor.EsEmpty()) a->push_back(std::move(valor));
        return a;
      }
      // Only an invalid literal leaves the position where it was; reading
      // it again would never end, so the read stops with its message.
      if (pos_ == antes && Car() >= 0) {
        // Setting the stop flag makes every enclosing container return too, so one bad literal
        // ends the whole read.
        detenido_ = true;
        return a;
      }
      a->push_back(std::move(valor));
    } catch (...) {
      // Reached when a number fails to convert (6 or 13); the array keeps the elements read before
      // it.
      Mensaje(DescripcionDe(std::current_exception()) + QStringLiteral(": ") + VeinteDesdePosicion());
      return a;
    }
  }
}

// Reads a key that is quoted with " or ', or not quoted at all, and consumes the ":" after it.
// After a closing quote only blanks may come before the ":", or the key read so far is returned
// with a message and the position left on the offending character.
QString Lector::LeerClave() {
  SaltarBlancos();
  QString clave;
  bool enComillas = false;     // D
  bool enApostrofos = false;   // Q
  while (pos_ <= largo_) {
    const QChar c = texto_[pos_ - 1];
    if (c == u'"' || c == u'\'') {
      ++pos_;
      bool& bandera = c == u'"' ? enComillas : enApostrofos;
      bandera = !bandera;
      if (!bandera) {
        SaltarBlancos();
        if (Car() != u':') {
          Mensaje(QStringLiteral("Invalid Key at position ") + Posicion() + QStringLiteral(" : ") + clave);
          return clave;
        }
      }
    } else if (c == u':') {
      ++pos_;
      // A ":" inside quotes is part of the key; only one outside them ends the key.
      if (!enComillas && !enApostrofos) return clave;
      clave += c;
    } else {
      if (c != u'\r' && c != u'\n' && c != u'\t' && c != u' ') clave += c;
      ++pos_;
    }
  }
  return clave;
}

// The quote that opened the text, " or ', is the one that closes it. A text with no closing quote
// runs to the end of the input. Runs without a backslash or a quote are appended in one piece.
Variante Lector::LeerCadena() {
  const char16_t cierre = texto_[pos_ - 1].unicode();
  ++pos_;
  cStringBuilder sb;
  while (pos_ <= largo_) {
    const char16_t c = texto_[pos_ - 1].unicode();
    if (c == u'\\') {
      ++pos_;
      const int e = Car();
      switch (e) {
        case u'"':
        case u'\\':
        case u'/':
        case u'\'':
          sb.Append(QString(QChar(e)));
          ++pos_;
          break;
        case u'b':
          sb.Append(QString(QChar(8)));
          ++pos_;
          break;
        case u'f':
          sb.Append(QString(QChar(12)));
          ++pos_;
          break;
        case u'n':
          sb.Append(QString(QChar(10)));
          ++pos_;
          break;
        case u'r':
          sb.Append(QString(QChar(13)));
          ++pos_;
          break;
        case u't':
          sb.Append(QString(QChar(9)));
          ++pos_;
          break;
        case u'u': {
          ++pos_;
          int codigo = 0;
          for (int i = 0; i < 4 && pos_ + i <= largo_; ++i) {
            const int v = ValorHexadecimal(texto_[pos_ + i - 1].unicode());
            if (v < 0) break;
            codigo = codigo * 16 + v;
          }
          sb.Append(QString(QChar(static_cast<char16_t>(codigo))));
          pos_ += 4;
          break;
        }
        default:
          // An escape not listed loses its backslash: the character is read as is.
          break;
      }
    } else if (c == cierre) {
      ++pos_;
      break;
    } else {
      const int inicio = pos_;
      while (pos_ <= largo_ && texto_[pos_ - 1] != u'\\' && texto_[pos_ - 1] != cierre) ++pos_;
      sb.Append(texto_.mid(inicio - 1, pos_ - inicio));
    }
  }
  return sb.toString();
}

Variante Lector::LeerNumero() {
  SaltarBlancos();
  static const QString caracteres = QStringLiteral("+-0123456789.eE");
  QString numero;
  // Takes the longest run of + - digits . e E; the run is checked as a number only by the
  // conversion.
  while (pos_ <= largo_ && caracteres.contains(texto_[pos_ - 1])) {
    numero += texto_[pos_ - 1];
    ++pos_;
  }
  // A number that the text ends in is never converted.
  if (pos_ > largo_) return {};
  const auto d = Decimal::DesdeTexto(numero);
  // For example, a digit run too long for the decimal gives 6, and "1-2" gives 13; the containers
  // above catch either one.
  if (!d) throw ErrorEjecucion(EsFormaNumerica(numero) ? kErrDesbordamiento : kErrTiposNoCoinciden);
  return Variante(*d);
}

Variante Lector::LeerBooleano() {
  SaltarBlancos();
  // Only the exact lowercase words match. On a mismatch the position does not move, which
  // LeerArreglo takes as no progress.
  if (texto_.mid(pos_ - 1, 4) == QStringLiteral("true")) {
    pos_ += 4;
    return true;
  }
  if (texto_.mid(pos_ - 1, 5) == QStringLiteral("false")) {
    pos_ += 5;
    return false;
  }
  Mensaje(QStringLiteral("Invalid Boolean at position ") + Posicion() + QStringLiteral(" : ") + Resto());
  return false;
}

// A "null" gives the runtime's Null; anything else gives Empty and leaves the position where it
// was.
Variante Lector::LeerNulo() {
  SaltarBlancos();
  if (texto_.mid(pos_ - 1, 4) == QStringLiteral("null")) {
    pos_ += 4;
    return Variante::Nulo();
  }
  Mensaje(QStringLiteral("Invalid null value at position ") + Posicion() + QStringLiteral(" : ") + Resto());
  return {};
}

QString EscaparCadena(const QString& texto) {
  static const char kHex[] = "0123456789ABCDEF";
  cStringBuilder sb;
  const qsizetype n = texto.size();
  qsizetype inicio = 0;  // start of the run of characters written as they are
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = texto[i].unicode();
    QString escape;
    switch (c) {
      case u'"':
        escape = QStringLiteral("\\\"");
        break;
      case u'\\':
        escape = QStringLiteral("\\\\");
        break;
      case u'/':
        escape = QStringLiteral("\\/");
        break;
      case 8:
        escape = QStringLiteral("\\b");
        break;
      case 12:
        escape = QStringLiteral("\\f");
        break;
      case 10:
        escape = QStringLiteral("\\n");
        break;
      case 13:
        escape = QStringLiteral("\\r");
        break;
      case 9:
        escape = QStringLiteral("\\t");
        break;
      default:
        // Printable ASCII leaves `inicio` where it is, so the run to copy grows instead of being
        // appended character by character.
        if (c >= 32 && c <= 126) continue;
        escape = QStringLiteral("\\u");
        for (int desplazamiento = 12; desplazamiento >= 0; desplazamiento -= 4)
          escape += QLatin1Char(kHex[(c >> desplazamiento) & 0xF]);
        break;
    }
    // Writes the plain run that ended here before the escape that follows it.
    if (i > inicio) sb.Append(texto.mid(inicio, i - inicio));
    sb.Append(escape);
    inicio = i + 1;
  }
  if (n > inicio) sb.Append(texto.mid(inicio, n - inicio));
  return sb.toString();
}

// The date's default text in the program's regional form; a time keeps its seconds.
QString TextoFecha(const QDateTime& fecha) {
  // A date-time at exactly midnight is written as its short date only.
  if (fecha.time() == QTime(0, 0)) return FechaCortaRegional(fecha.date());
  return FechaHoraRegional(fecha);
}

QString Convertir(const Variante& valor, int profundidad);

// Writes one dimension of the array, recursing into the next dimension for each index. `paso` is
// the product of the sizes of the later dimensions: for dimensions {2,3}, element (i,j) is at
// i*3+j, giving "[[a,b,c],[d,e,f]]". A negative size counts as 0.
void ConvertirDimension(const ArregloVariantes& arreglo, size_t dimension, size_t desde, cStringBuilder& sb,
                        int profundidad) {
  size_t paso = 1;
  for (size_t d = dimension + 1; d < arreglo.dimensiones.size(); ++d)
    paso *= static_cast<size_t>(std::max(arreglo.dimensiones[d], 0));
  const int cantidad = std::max(arreglo.dimensiones[dimension], 0);
  sb.Append(QStringLiteral("["));
  for (int i = 0; i < cantidad; ++i) {
    if (i > 0) sb.Append(QStringLiteral(","));
    const size_t posicion = desde + static_cast<size_t>(i) * paso;
    if (dimension + 1 < arreglo.dimensiones.size()) {
      ConvertirDimension(arreglo, dimension + 1, posicion, sb, profundidad);
    } else if (posicion < arreglo.elementos.size()) {
      // A position past the stored elements writes nothing between its commas.
      sb.Append(Convertir(arreglo.elementos[posicion], profundidad + 1));
    }
  }
  sb.Append(QStringLiteral("]"));
}

// Gives the JSON text of a value, one level deeper per container element. An Empty value, or a
// container variant that holds no object, writes nothing.
QString Convertir(const Variante& valor, int profundidad) {
  // A tree that holds itself would otherwise exhaust the stack.
  if (profundidad > kProfundidadMaximaEscritura) throw Error(kErrSinPila, QStringLiteral("Espacio de pila insuficiente"));
  switch (valor.tipo()) {
    case Variante::Tipo::Null:
      return QStringLiteral("null");
    case Variante::Tipo::Fecha:
      return u'"' + TextoFecha(valor.AFecha()) + u'"';
    case Variante::Tipo::Texto:
      return u'"' + EscaparCadena(valor.ATexto()) + u'"';
    case Variante::Tipo::Diccionario: {
      const auto d = valor.ComoDiccionario();
      if (!d) return {};
      cStringBuilder sb;
      sb.Append(QStringLiteral("{"));
      bool primero = true;
      // Keys are written in the order Claves gives them, escaped like any other text.
      for (const QString& clave : d->Claves()) {
        if (!primero) sb.Append(QStringLiteral(","));
        primero = false;
        sb.Append(u'"' + EscaparCadena(clave) + QStringLiteral("\":"));
        sb.Append(Convertir(d->Item(clave), profundidad + 1));
      }
      sb.Append(QStringLiteral("}"));
      return sb.toString();
    }
    case Variante::Tipo::Coleccion: {
      const auto c = valor.ComoColeccion();
      if (!c) return {};
      cStringBuilder sb;
      sb.Append(QStringLiteral("["));
      bool primero = true;
      for (const Variante& item : *c) {
        if (!primero) sb.Append(QStringLiteral(","));
        primero = false;
        sb.Append(Convertir(item, profundidad + 1));
      }
      sb.Append(QStringLiteral("]"));
      return sb.toString();
    }
    case Variante::Tipo::Booleano:
      return valor.ABooleano() ? QStringLiteral("true") : QStringLiteral("false");
    case Variante::Tipo::Empty:
      return {};
    default:
      // Numbers: their text with a point, whatever the regional settings say.
      return valor.ATexto().replace(u',', u'.');
  }
}

}  // namespace

Variante ParsearJSON(const QString& texto) {
  gErrorJSON.clear();
  Lector lector(texto);
  try {
    lector.SaltarBlancos();
    switch (lector.Car()) {
      case u'{':
        return lector.LeerObjeto();
      case u'[':
        return lector.LeerArreglo();
      default:
        gErrorJSON = QStringLiteral("Invalid JSON");
        return {};
    }
  } catch (...) {
    return {};
  }
}

// Writing starts at depth 0. The 28 that Convertir raises for a tree deeper than
// kProfundidadMaximaEscritura is not caught here.
QString ConvertirAJSON(const Variante& valor) { return Convertir(valor, 0); }

QString ArregloAJSON(const ArregloVariantes& arreglo) {
  // With no dimensions the array is written as "[]"; a dimension of size 0 gives "[]" at its own
  // level.
  if (arreglo.dimensiones.empty()) return QStringLiteral("[]");
  cStringBuilder sb;
  ConvertirDimension(arreglo, 0, 0, sb, 0);
  return sb.toString();
}

}  // namespace tamblor
