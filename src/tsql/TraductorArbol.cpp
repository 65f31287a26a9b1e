/*
 * Turns a T-SQL batch into tokens, nests a range of tokens into a tree, and prints a tree back as
 * SQLite text, with helpers that build and split nodes for rewrites. Tokenizar reads the text once
 * and marks on each token whether blanks, comments or line breaks came before it. ConstruirArbol
 * keeps open parentheses and CASE words on a stack and hangs each following node under the
 * innermost one. Imprimir walks the tree recursively and restores at most one blank where the
 * source had one, or where two pieces would otherwise fuse. Every refusal is thrown as
 * FalloTraduccion.
 */
#include "tsql/TraductorArbol.h"

#include <algorithm>

namespace tamblor::traductor {

namespace {

// Characters that continue a name or variable after its first one; with # and @ among them, "#tmp"
// and "@@ROWCOUNT" each read as one token.
bool EsLetraNombre(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@';
}

// The no-break space (0xA0) separates tokens like any other blank.
bool EsBlanco(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v' || c == QChar(0xA0);
}

// Up to 20 characters from `desde`, with runs of whitespace collapsed, to show where an unclosed
// quote starts.
QString Cerca(const QString& texto, int desde) {
  return texto.mid(desde, 20).simplified();
}

}  // namespace

// `espacio` and `salto` build up over skipped blanks and comments, are copied onto the next token
// by `agregar`, and are then cleared. `inicio` and `fin` are half-open offsets into `texto`.
std::vector<Token> Tokenizar(const QString& texto, bool conTextos) {
  std::vector<Token> tokens;
  tokens.reserve(static_cast<size_t>(texto.size() / 4 + 4));
  const int n = static_cast<int>(texto.size());
  const QChar* c = texto.constData();
  bool espacio = false, salto = false;
  int i = 0;
  // Without the texts, a token is its kind and its place.
  auto parte = [&](int desde, int largo) { return conTextos ? texto.mid(desde, largo) : QString(); };
  auto agregar = [&](TipoToken tipo, int desde, int hasta, QString valor) {
    Token t;
    t.tipo = tipo;
    t.texto = std::move(valor);
    t.espacio = espacio;
    t.salto = salto;
    t.inicio = desde;
    t.fin = hasta;
    tokens.push_back(std::move(t));
    espacio = salto = false;
  };
  while (i < n) {
    const QChar ch = c[i];
    if (EsBlanco(ch)) {
      if (ch == u'\r' || ch == u'\n') salto = true;
      espacio = true;
      ++i;
      continue;
    }
    // The scan stops before the line break, so the next pass reads it as a blank and sets `salto`.
    if (ch == u'-' && i + 1 < n && c[i + 1] == u'-') {
      while (i < n && c[i] != u'\r' && c[i] != u'\n') ++i;
      espacio = true;
      continue;
    }
    if (ch == u'/' && i + 1 < n && c[i + 1] == u'*') {
      int nivel = 0;
      while (i < n) {
        if (c[i] == u'/' && i + 1 < n && c[i + 1] == u'*') {
          ++nivel;
          i += 2;
        } else if (c[i] == u'*' && i + 1 < n && c[i + 1] == u'/') {
          i += 2;
          if (--nivel == 0) break;
        } else {
          if (c[i] == u'\r' || c[i] == u'\n') salto = true;
          ++i;
        }
      }
      if (nivel > 0) throw FalloTraduccion(QStringLiteral("Falta el cierre del comentario '*/'."), 113);
      espacio = true;
      continue;
    }
    const int desde = i;
    // N is a prefix only when an apostrophe follows it directly. The token starts at N, but its
    // text starts at the apostrophe (`abre`), so "N'x'" keeps the text 'x'.
    const bool prefijoN = (ch == u'N' || ch == u'n') && i + 1 < n && c[i + 1] == u'\'';
    if (ch == u'\'' || prefijoN) {
      if (prefijoN) ++i;
      const int abre = i;
      ++i;
      for (;;) {
        if (i >= n)
          throw FalloTraduccion(Condicion::ComillaSinCerrar, {Cerca(texto, abre + 1)});
        if (c[i] == u'\'') {
          // A doubled apostrophe does not close the literal, and it stays doubled in the token's
          // text.
          if (i + 1 < n && c[i + 1] == u'\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      agregar(TipoToken::Cadena, desde, i, parte(abre, i - abre));
      continue;
    }
    // In a quoted name a doubled closer stands for one closer, so [a]]b] holds the bare name a]b.
    if (ch == u'"' || ch == u'[') {
      const QChar cierre = ch == u'"' ? QChar(u'"') : QChar(u']');
      QString nombre;
      ++i;
      for (;;) {
        if (i >= n)
          throw FalloTraduccion(Condicion::ComillaSinCerrar, {Cerca(texto, desde + 1)});
        if (c[i] == cierre) {
          if (i + 1 < n && c[i + 1] == cierre) {
            if (conTextos) nombre += cierre;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (conTextos) nombre += c[i];
        ++i;
      }
      agregar(TipoToken::Citado, desde, i, nombre);
      continue;
    }
    // A number may start with a dot followed by a digit. The exponent is taken only when digits
    // follow it, so in "1e" the "e" becomes a separate word.
    if (ch.isDigit() || (ch == u'.' && i + 1 < n && c[i + 1].isDigit())) {
      if (ch == u'0' && i + 1 < n && (c[i + 1] == u'x' || c[i + 1] == u'X')) {
        i += 2;
        while (i < n && (c[i].isDigit() || (c[i].toLower() >= u'a' && c[i].toLower() <= u'f'))) ++i;
      } else {
        while (i < n && c[i].isDigit()) ++i;
        if (i < n && c[i] == u'.') {
          ++i;
          while (i < n && c[i].isDigit()) ++i;
        }
        if (i < n && (c[i] == u'e' || c[i] == u'E')) {
          int j = i + 1;
          if (j < n && (c[j] == u'+' || c[j] == u'-')) ++j;
          if (j < n && c[j].isDigit()) {
            i = j;
            while (i < n && c[i].isDigit()) ++i;
          }
        }
      }
      agregar(TipoToken::Numero, desde, i, parte(desde, i - desde));
      continue;
    }
    // Because @ is also a name letter, "@@x" becomes a single Variable token.
    if (ch == u'@') {
      ++i;
      while (i < n && EsLetraNombre(c[i])) ++i;
      agregar(TipoToken::Variable, desde, i, parte(desde, i - desde));
      continue;
    }
    // A word can only start with a letter, _ or #. Digits, $ and @ may only continue one.
    if (ch.isLetter() || ch == u'_' || ch == u'#') {
      while (i < n && EsLetraNombre(c[i])) ++i;
      agregar(TipoToken::Palabra, desde, i, parte(desde, i - desde));
      continue;
    }
    if (ch == u',') {
      agregar(TipoToken::Coma, desde, ++i, QStringLiteral(","));
      continue;
    }
    if (ch == u';') {
      agregar(TipoToken::PuntoYComa, desde, ++i, QStringLiteral(";"));
      continue;
    }
    if (ch == u'(') {
      agregar(TipoToken::Abre, desde, ++i, QStringLiteral("("));
      continue;
    }
    if (ch == u')') {
      agregar(TipoToken::Cierra, desde, ++i, QStringLiteral(")"));
      continue;
    }
    // The only two-character operators are <=, <>, >=, !=, !<, !> and ||. Any other character
    // becomes a one-character operator, even one SQL does not know.
    if (i + 1 < n) {
      const QChar d = c[i + 1];
      if ((ch == u'<' && (d == u'=' || d == u'>')) || (ch == u'>' && d == u'=') ||
          (ch == u'!' && (d == u'=' || d == u'<' || d == u'>')) || (ch == u'|' && d == u'|')) {
        i += 2;
        agregar(TipoToken::Operador, desde, i, parte(desde, 2));
        continue;
      }
    }
    agregar(TipoToken::Operador, desde, i + 1, parte(desde, 1));
    ++i;
  }
  return tokens;
}

// The stack holds the open Grupo and Caso nodes. `actual()` is the sequence that receives new
// nodes: the children of the innermost open node, or the root when none is open. A closer pops its
// node and appends it to whatever `actual()` becomes after the pop.
Secuencia ConstruirArbol(const std::vector<Token>& tokens, size_t desde, size_t hasta) {
  // The tree is walked recursively: a deeper nesting would exhaust the stack.
  // SQLite refuses expressions deeper than this anyway.
  constexpr size_t kProfundidadMaxima = 1000;
  std::vector<Nodo> pila;  // open groups and CASEs
  Secuencia raiz;
  auto actual = [&]() -> Secuencia& { return pila.empty() ? raiz : pila.back().hijos; };
  for (size_t i = desde; i < hasta; ++i) {
    const Token& t = tokens[i];
    // Parentheses and CASEs count together toward the limit, and the check comes before the push,
    // so the 1001st open level fails.
    if ((t.tipo == TipoToken::Abre ||
         (t.tipo == TipoToken::Palabra && IgualSinCaso(t.texto, QLatin1StringView("CASE")))) &&
        pila.size() >= kProfundidadMaxima)
      throw FalloTraduccion(Condicion::DemasiadoAnidada);
    if (t.tipo == TipoToken::Abre) {
      Nodo g;
      g.clase = Nodo::Clase::Grupo;
      g.tok = t;
      pila.push_back(std::move(g));
      continue;
    }
    // ")" while a CASE is innermost is a syntax error, even if a group is open further out.
    if (t.tipo == TipoToken::Cierra) {
      if (pila.empty() || !pila.back().EsGrupo())
        throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral(")")});
      Nodo g = std::move(pila.back());
      pila.pop_back();
      g.espacioCierre = t.espacio;
      actual().push_back(std::move(g));
      continue;
    }
    if (t.tipo == TipoToken::Palabra && IgualSinCaso(t.texto, QLatin1StringView("CASE"))) {
      Nodo k;
      k.clase = Nodo::Clase::Caso;
      k.tok = t;
      pila.push_back(std::move(k));
      continue;
    }
    // END closes only a CASE that is innermost. Elsewhere, as in BEGIN ... END, it stays a plain
    // word.
    if (t.tipo == TipoToken::Palabra && !pila.empty() && pila.back().EsCaso() &&
        IgualSinCaso(t.texto, QLatin1StringView("END"))) {
      Nodo k = std::move(pila.back());
      pila.pop_back();
      k.espacioCierre = t.espacio;
      k.cierre = t.texto;
      actual().push_back(std::move(k));
      continue;
    }
    Nodo h;
    h.tok = t;
    actual().push_back(std::move(h));
  }
  // The error names only the innermost node left unclosed.
  if (!pila.empty()) {
    if (pila.back().EsGrupo())
      throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("(")});
    throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("CASE")});
  }
  return raiz;
}

namespace {

// Unlike EsLetraNombre, this leaves out # and @, so only letters, digits, _ and $ count as fusing.
bool EsCaracterNombre(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

void Escribir(QString& out, const QString& pieza, bool espacio) {
  if (pieza.isEmpty()) return;
  if (!out.isEmpty()) {
    const QChar ultimo = out.back();
    const QChar primero = pieza.front();
    const bool pegados = (EsCaracterNombre(ultimo) && EsCaracterNombre(primero)) ||
                         (ultimo == u'-' && primero == u'-') || (ultimo == u'/' && primero == u'*') ||
                         (ultimo == u'\'' && primero == u'\'') || (ultimo == u'"' && primero == u'"');
    const bool evitar = ultimo == u' ' || ultimo == u'(' || primero == u')' || primero == u',';
    if (pegados || (espacio && !evitar)) out += u' ';
  }
  out += pieza;
}

// A quoted name is written again in double quotes with its own quotes doubled, so [a"b] becomes
// "a""b". A word with # is quoted, so that SQLite reads #tmp as a name.
QString TextoHoja(const Token& t) {
  switch (t.tipo) {
    case TipoToken::Citado: {
      QString s = t.texto;
      s.replace(u'"', QStringLiteral("\"\""));
      return u'"' + s + u'"';
    }
    case TipoToken::Palabra:
      if (t.texto.contains(u'#')) return u'"' + t.texto + u'"';
      return t.texto;
    default:
      return t.texto;
  }
}

void ImprimirEn(QString& out, const Secuencia& s) {
  for (const Nodo& n : s) {
    switch (n.clase) {
      case Nodo::Clase::Hoja:
        Escribir(out, TextoHoja(n.tok), n.tok.espacio);
        break;
      case Nodo::Clase::Grupo:
        Escribir(out, QStringLiteral("("), n.tok.espacio);
        ImprimirEn(out, n.hijos);
        Escribir(out, QStringLiteral(")"), false);
        break;
      case Nodo::Clase::Caso:
        Escribir(out, n.tok.texto, n.tok.espacio);
        ImprimirEn(out, n.hijos);
        // ")" never takes a blank, so `espacioCierre` is not used here. END always asks for a
        // blank, and nodes built without `cierre` print END.
        Escribir(out, n.cierre.isEmpty() ? QStringLiteral("END") : n.cierre, true);
        break;
    }
  }
}

}  // namespace

QString Imprimir(const Secuencia& s) {
  QString out;
  out.reserve(128);
  ImprimirEn(out, s);
  return out;
}

void SentenciaIncompleta() {
  throw FalloTraduccion(Condicion::SintaxisAlFinal);
}

// A built leaf has no place in the batch: `inicio` and `fin` stay at 0.
Nodo Hoja(TipoToken tipo, const QString& texto, bool espacio) {
  Nodo n;
  n.tok.tipo = tipo;
  n.tok.texto = texto;
  n.tok.espacio = espacio;
  return n;
}

Nodo Grupo(Secuencia hijos, bool espacio) {
  Nodo g;
  g.clase = Nodo::Clase::Grupo;
  g.tok.tipo = TipoToken::Abre;
  g.tok.texto = QStringLiteral("(");
  g.tok.espacio = espacio;
  g.hijos = std::move(hijos);
  return g;
}

// Example: it's becomes 'it''s'.
QString CadenaSql(const QString& valor) {
  QString s = valor;
  s.replace(u'\'', QStringLiteral("''"));
  return u'\'' + s + u'\'';
}

Nodo Literal(const QString& valor, bool espacio) { return Hoja(TipoToken::Cadena, CadenaSql(valor), espacio); }

bool EnLista(QStringView palabra, std::initializer_list<const char*> lista) {
  if (palabra.isEmpty()) return false;
  // The first letter turns most keywords away before any length is taken.
  char16_t primera = palabra.front().unicode();
  // A word whose first unit is not ASCII skips the first-letter filter and is compared by Qt with
  // every entry.
  if (primera >= 0x80) {
    for (const char* p : lista)
      if (palabra.compare(QLatin1StringView(p), Qt::CaseInsensitive) == 0) return true;
    return false;
  }
  if (primera >= u'a' && primera <= u'z') primera -= 32;
  for (const char* p : lista) {
    char16_t c = static_cast<unsigned char>(p[0]);
    if (c >= u'a' && c <= u'z') c -= 32;
    if (c == primera && IgualSinCaso(palabra, QLatin1StringView(p))) return true;
  }
  return false;
}

// `guardadas_` keeps an upper-cased copy of each word, and `mayusculas_` keeps views of those
// copies. The views are taken only after every string is in place, because moving a short string
// moves its characters.
ConjuntoPalabras::ConjuntoPalabras(std::initializer_list<const char*> palabras) {
  guardadas_.reserve(palabras.size());
  for (const char* p : palabras) {
    lista_.emplace_back(p);
    std::string m(p);
    for (char& c : m)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    largoMaximo_ = std::max(largoMaximo_, static_cast<qsizetype>(m.size()));
    guardadas_.push_back(std::move(m));
  }
  for (const std::string& m : guardadas_) mayusculas_.insert(m);
}

// An ASCII word is upper-cased into the buffer and looked up once, so "select" is found as
// "SELECT". A word that is empty, longer than the longest keyword, or longer than 64 is turned
// away first. A unit at or above 0x80 falls back to Qt's caseless comparison with each word.
bool ConjuntoPalabras::Contiene(QStringView palabra) const {
  const qsizetype n = palabra.size();
  char mayus[64];
  if (n == 0 || n > largoMaximo_ || n > static_cast<qsizetype>(sizeof mayus)) return false;
  for (qsizetype i = 0; i < n; ++i) {
    char16_t c = palabra[i].unicode();
    if (c >= 0x80) {
      for (QLatin1StringView p : lista_)
        if (palabra.compare(p, Qt::CaseInsensitive) == 0) return true;
      return false;
    }
    if (c >= u'a' && c <= u'z') c -= 32;
    mayus[i] = static_cast<char>(c);
  }
  return mayusculas_.count(std::string_view(mayus, static_cast<size_t>(n))) != 0;
}

// Commas carry no blank, and the first node, if it is a leaf, loses its leading blank.
Secuencia UnirArgumentos(std::vector<Secuencia> argumentos) {
  Secuencia s;
  for (size_t i = 0; i < argumentos.size(); ++i) {
    if (i > 0) s.push_back(Coma());
    for (Nodo& n : argumentos[i]) s.push_back(std::move(n));
  }
  if (!s.empty() && s.front().EsHoja()) s.front().tok.espacio = false;
  return s;
}

// The name is followed by a group with no blank, which prints as "LEN(x)".
Secuencia Llamada(const QString& nombre, std::vector<Secuencia> argumentos, bool espacio) {
  Secuencia s;
  s.push_back(Palabra(nombre, espacio));
  s.push_back(Grupo(UnirArgumentos(std::move(argumentos)), false));
  return s;
}

// Outer apostrophes are removed only when both are present, then doubling is undone: 'it''s' gives
// it's.
QString ContenidoCadena(const Token& t) {
  QString s = t.texto;
  if (s.size() >= 2 && s.front() == u'\'' && s.back() == u'\'') s = s.mid(1, s.size() - 2);
  s.replace(QStringLiteral("''"), QStringLiteral("'"));
  return s;
}

// The split happens only at commas directly in `contenido`; commas in nested groups stay inside
// their Grupo nodes. Empty content gives no arguments, while "a," gives two, the second empty.
std::vector<Secuencia> Argumentos(const Secuencia& contenido) {
  std::vector<Secuencia> args(1);
  for (const Nodo& n : contenido) {
    if (n.Es(TipoToken::Coma)) {
      args.emplace_back();
      continue;
    }
    args.back().push_back(n);
  }
  if (args.size() == 1 && args[0].empty()) args.clear();
  return args;
}

}  // namespace tamblor::traductor
