// The translator's inner pieces: tokens, the tree of one statement
// (parentheses and CASE ... END as nested sequences), and the printer.
#pragma once

#include "tsql/TablaErrores.h"

#include <QString>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tamblor::traductor {

// Whether `palabra` is `clave` without regard to case, as Qt's comparison
// tells it. Keywords are ASCII: an ASCII word is compared here, unit by unit;
// a word with any other letter goes to Qt's folding, which folds some (the
// Kelvin sign, the long s) to ASCII ones. Qt folds unit by unit, so words of
// other lengths never match.
inline bool IgualSinCaso(QStringView palabra, QLatin1StringView clave) {
  const qsizetype n = palabra.size();
  if (n != clave.size()) return false;
  const char16_t* a = palabra.utf16();
  const char* b = clave.data();
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = a[i];
    if (x >= 0x80) return palabra.compare(clave, Qt::CaseInsensitive) == 0;
    char16_t y = static_cast<unsigned char>(b[i]);
    if (x >= u'A' && x <= u'Z') x += 32;
    if (y >= u'A' && y <= u'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

// A fixed set of keywords, looked up without regard to case in one probe
// instead of one comparison per keyword.
class ConjuntoPalabras {
 public:
  ConjuntoPalabras(std::initializer_list<const char*> palabras);
  ConjuntoPalabras(const ConjuntoPalabras&) = delete;
  ConjuntoPalabras& operator=(const ConjuntoPalabras&) = delete;
  bool Contiene(QStringView palabra) const;

 private:
  std::vector<QLatin1StringView> lista_;
  std::unordered_set<std::string_view> mayusculas_;
  std::vector<std::string> guardadas_;
  qsizetype largoMaximo_ = 0;
};

enum class TipoToken {
  Palabra,     // keyword or plain name
  Citado,      // [name] or "name"; `texto` holds the bare name
  Cadena,      // '...' (an N prefix dropped); `texto` holds it quoted
  Numero,
  Variable,    // @x, @@x
  Operador,
  Coma,
  PuntoYComa,
  Abre,
  Cierra,
};

struct Token {
  TipoToken tipo = TipoToken::Operador;
  QString texto;
  bool espacio = false;  // blank or comment before it
  bool salto = false;    // line break before it
  // A text literal compared with a value known to be a text: the date
  // rules leave it as written.
  bool soloTexto = false;
  int inicio = 0;        // where it lies in the batch
  int fin = 0;
};

// A translation that cannot be done: the message and the server's number.
struct FalloTraduccion : std::runtime_error {
  FalloTraduccion(const QString& m, long n) : std::runtime_error(m.toStdString()), mensaje(m), nativo(n) {}
  // The table's condition, its words filled with the statement's own names.
  explicit FalloTraduccion(Condicion c, const QStringList& argumentos = {})
      : FalloTraduccion(TextoDe(c, argumentos), NativoDe(c)) {}
  QString mensaje;
  long nativo;
};

// A construct of T-SQL the embedded database refuses by name (the table's
// one wording for 40517), and why when it says more than its name.
[[noreturn]] inline void Rehusar(const QString& que, const QString& porque = {}) {
  throw FalloTraduccion(Condicion::NoCalculable, {que, porque.isEmpty() ? QString() : QStringLiteral(": ") + porque});
}

struct Nodo;
// A vector whose indexing stays inside it: a rule that looks past the end of
// a statement cut short fails as a syntax error, never reads past the end.
struct Secuencia : std::vector<Nodo> {
  using std::vector<Nodo>::vector;
  Nodo& operator[](size_t i);
  const Nodo& operator[](size_t i) const;
  Nodo& front() { return (*this)[0]; }
  const Nodo& front() const { return (*this)[0]; }
  Nodo& back() { return (*this)[size() - 1]; }
  const Nodo& back() const { return (*this)[size() - 1]; }
};

struct Nodo {
  enum class Clase { Hoja, Grupo, Caso };
  Clase clase = Clase::Hoja;
  Token tok;  // Grupo: the "(" token; Caso: the CASE word
  Secuencia hijos;
  bool espacioCierre = false;  // before ")" or END
  QString cierre;              // END as written

  bool EsHoja() const { return clase == Clase::Hoja; }
  bool EsGrupo() const { return clase == Clase::Grupo; }
  bool EsCaso() const { return clase == Clase::Caso; }
  bool Es(TipoToken t) const { return EsHoja() && tok.tipo == t; }
  // An unquoted word equal to `clave` without regard to case.
  bool EsPalabra(QLatin1StringView clave) const {
    return EsHoja() && tok.tipo == TipoToken::Palabra && IgualSinCaso(tok.texto, clave);
  }
  bool EsOperador(QLatin1StringView op) const { return EsHoja() && tok.tipo == TipoToken::Operador && tok.texto == op; }
  // A name: a plain word or a quoted one.
  bool EsNombre() const { return EsHoja() && (tok.tipo == TipoToken::Palabra || tok.tipo == TipoToken::Citado); }
};

[[noreturn]] void SentenciaIncompleta();
inline Nodo& Secuencia::operator[](size_t i) {
  if (i >= size()) SentenciaIncompleta();
  return std::vector<Nodo>::operator[](i);
}
inline const Nodo& Secuencia::operator[](size_t i) const {
  if (i >= size()) SentenciaIncompleta();
  return std::vector<Nodo>::operator[](i);
}

// Splits text into tokens; throws FalloTraduccion on an unclosed quote.
// Without `conTextos` the tokens' texts stay empty (their places tell them).
std::vector<Token> Tokenizar(const QString& texto, bool conTextos = true);

// Builds the tree of tokens [desde, hasta); throws on unbalanced parentheses.
Secuencia ConstruirArbol(const std::vector<Token>& tokens, size_t desde, size_t hasta);

// The SQLite text of a sequence: blanks where the source had them, one at
// most, none inside the edges of parentheses.
QString Imprimir(const Secuencia& s);

// Node makers for rewrites.
Nodo Hoja(TipoToken tipo, const QString& texto, bool espacio = true);
inline Nodo Palabra(const QString& texto, bool espacio = true) { return Hoja(TipoToken::Palabra, texto, espacio); }
inline Nodo Operador(const QString& texto, bool espacio = true) { return Hoja(TipoToken::Operador, texto, espacio); }
inline Nodo Coma() { return Hoja(TipoToken::Coma, QStringLiteral(","), false); }
Nodo Grupo(Secuencia hijos, bool espacio = false);
// The SQL text of a literal: between apostrophes, its own doubled.
QString CadenaSql(const QString& valor);
// A text literal with its apostrophes doubled.
Nodo Literal(const QString& valor, bool espacio = true);
// True when the word is one of the list, without regard to case.
bool EnLista(QStringView palabra, std::initializer_list<const char*> lista);
// name(args...) where each argument is a sequence.
Secuencia Llamada(const QString& nombre, std::vector<Secuencia> argumentos, bool espacio);

// The content of a text literal token (quotes removed, '' undone).
QString ContenidoCadena(const Token& t);
// Splits a group's content at its top-level commas.
std::vector<Secuencia> Argumentos(const Secuencia& contenido);
// Joins argument sequences with commas.
Secuencia UnirArgumentos(std::vector<Secuencia> argumentos);

// Visits `s` and every nested sequence, outer first.
template <class F>
void Recorrer(Secuencia& s, F&& f) {
  f(s);
  for (Nodo& n : s)
    if (!n.EsHoja()) Recorrer(n.hijos, f);
}

}  // namespace tamblor::traductor
