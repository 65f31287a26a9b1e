#include "tsql/FormaSentencia.h"

#include "tsql/TraductorArbol.h"

#include <algorithm>
#include <string>

namespace tamblor::traductor {

namespace {

// What stands for a lifted literal in the key; never in a text that has a
// shape (FormaDe refuses a text holding it).
constexpr char16_t kMarca = u'\u0001';

// The most literals a shape lifts out.
constexpr int kMaximoLevantados = 64;

// A literal's class and its stand-in as written in the text.
struct Clase {
  std::string clase;  // short: kept without an allocation
  QString escrita;
};

// An integer's size as the translator tells it apart: INT, BIGINT (the
// negative edges 2147483648 and 9223372036854775808 and anything larger are
// not lifted). Zero is not lifted either: a division by it is not the same.
std::optional<char> TamanoEntero(QStringView digitos) {
  if (digitos.isEmpty() || digitos.size() > 19) return std::nullopt;
  qulonglong v = 0;
  for (QChar c : digitos) {
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c.unicode() - u'0');  // 19 digits at most: no overflow
  }
  if (v == 0) return std::nullopt;
  if (v <= 2147483647ULL) return '4';
  if (v <= 9223372036854775807ULL && v != 2147483648ULL) return '8';
  return std::nullopt;
}

// The k-th stand-in of an integer size: distinct, of the same size, not
// zero; large in the first set, small in the second.
QString EnteroSenal(char tamano, int k, int juego) {
  if (tamano == '4') return QString::number(juego == 0 ? 1000000000LL + 7LL * k + 3 : 7001LL + 13LL * k);
  return QString::number(juego == 0 ? 4000000000000000000LL + 7LL * k + 3 : 2147483649LL + 13LL * k);
}

// A text that a rule may read as a date: the literal forms of dates
// (d/m/yyyy, yyyy-mm-dd, with "/", "." or "-") and eight digits or more
// ('yyyymmdd'), with whatever follows.
bool PareceFecha(QStringView t) {
  const qsizetype n = t.size();
  qsizetype i = 0;
  while (i < n && t[i].isSpace()) ++i;
  auto digitos = [&](qsizetype& p) {
    const qsizetype desde = p;
    while (p < n && t[p] >= u'0' && t[p] <= u'9') ++p;
    return p - desde;
  };
  auto separador = [&](qsizetype& p) {
    if (p < n && (t[p] == u'/' || t[p] == u'.' || t[p] == u'-')) {
      ++p;
      return true;
    }
    return false;
  };
  const qsizetype primero = digitos(i);
  if (primero >= 8) return true;
  if (primero < 1 || primero > 4 || !separador(i)) return false;
  const qsizetype segundo = digitos(i);
  if (segundo < 1 || segundo > 2 || !separador(i)) return false;
  return digitos(i) >= 1;
}

bool SoloDigitos(QStringView t) {
  for (QChar c : t)
    if (c < u'0' || c > u'9') return false;
  return !t.isEmpty();
}

// Eight digits a rule reads as a date: a year from 1753, a month, a day.
bool EsFechaCompacta(QStringView t) {
  if (t.size() != 8) return false;
  const int a = t.left(4).toInt(), m = t.mid(4, 2).toInt(), d = t.mid(6, 2).toInt();
  return a >= 1753 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

// Whether Qt may read the text as a number: only one that begins so.
bool PuedeSerNumero(QStringView t) {
  const QChar c = t.front();
  return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'i' || c == u'I' || c == u'n' ||
         c == u'N';
}

// The class of a literal (a text or a number), or nothing when it is not
// lifted; with its k-th stand-in of set `juego` when k is not negative. Everything a rule
// reads of a literal is here: the N prefix; for a text, whether it is empty,
// blank at an end, a date, a number (and of which integer size); for a
// number, its kind, its integer size, its digits before and after the point,
// whether it is zero.
// `escrito` is the literal as written.
std::optional<Clase> ClaseLiteral(TipoToken tipo, QStringView escrito, int k, int juego) {
  if (tipo == TipoToken::Cadena) {
    const bool unicode = escrito.front() != u'\'';
    // Between the quotes; a quote inside (doubled) makes no number nor date.
    const QStringView contenido = escrito.mid(unicode ? 2 : 1, escrito.size() - (unicode ? 3 : 2));
    if (contenido.isEmpty() || contenido.front().isSpace() || contenido.back().isSpace()) return std::nullopt;
    // Digits alone (a document, a CUIT, a telephone) are a number's text
    // unless they are a date 'yyyymmdd': those keep their text.
    if (PareceFecha(contenido) && (!SoloDigitos(contenido) || EsFechaCompacta(contenido))) return std::nullopt;
    const QString prefijo = unicode ? QStringLiteral("N") : QString();
    if (const auto tamano = TamanoEntero(contenido))
      return Clase{std::string(unicode ? "N'9" : "'9") + *tamano,
                   k < 0 ? QString() : prefijo + u'\'' + EnteroSenal(*tamano, k, juego) + u'\''};
    bool numero = false;
    if (PuedeSerNumero(contenido)) static_cast<void>(contenido.toDouble(&numero));
    if (numero) return std::nullopt;
    // Digits of another writing: as it is.
    for (QChar c : contenido)
      if (c.isDigit() && c.unicode() > u'9') return std::nullopt;
    // The second set's texts are long, past any length a rule could weigh.
    if (k < 0) return Clase{unicode ? "N't" : "'t", QString()};
    QString escrita = prefijo + u'\'' + kMarca + QString::number(k) + kMarca;
    if (juego == 1) escrita += QString(8001, u'x') + kMarca;
    return Clase{unicode ? "N't" : "'t", escrita + u'\''};
  }
  if (tipo != TipoToken::Numero) return std::nullopt;
  const QStringView n = escrito;
  if (n.contains(u'x', Qt::CaseInsensitive) || n.contains(u'e', Qt::CaseInsensitive)) return std::nullopt;
  const qsizetype punto = n.indexOf(u'.');
  if (punto < 0) {
    const auto tamano = TamanoEntero(n);
    if (!tamano) return std::nullopt;
    return Clase{std::string("9") + *tamano, k < 0 ? QString() : EnteroSenal(*tamano, k, juego)};
  }
  const QStringView entera = QStringView(n).left(punto), fraccion = QStringView(n).mid(punto + 1);
  if (entera.isEmpty()) return std::nullopt;
  // Leading zeros are not lifted, but the one of 0.5.
  const bool cero = entera == u"0";
  if (!cero && entera.front() == u'0') return std::nullopt;
  bool distinto = false;
  for (QChar c : n)
    if (c != u'.' && c != u'0') distinto = true;
  if (!distinto) return std::nullopt;
  const qsizetype digitos = cero ? fraccion.size() : entera.size() + fraccion.size();
  if (digitos < 1 || digitos > 18) return std::nullopt;
  // The k-th stand-in: as many digits on each side, not zero; the highest
  // values in the first set, the lowest in the second.
  long long tope = 1;
  for (qsizetype i = 0; i < digitos; ++i) tope *= 10;
  const long long minimo = cero ? 1 : tope / 10;
  const long long valor = juego == 0 ? tope - 1 - std::max(k, 0) : minimo + 1 + std::max(k, 0);
  if (valor < minimo || valor >= tope || tope - 1 - std::max(k, 0) < minimo + 1 + std::max(k, 0)) return std::nullopt;
  const std::string clase = (cero ? "9z" : "9") + std::to_string(entera.size()) + '.' + std::to_string(fraccion.size());
  if (k < 0) return Clase{clase, QString()};
  const QString d = QString::number(valor).rightJustified(digitos, u'0');
  return Clase{clase, cero ? QStringLiteral("0.") + d : d.left(entera.size()) + u'.' + d.mid(entera.size())};
}

// A token as written (its text is not kept: see FormaDe).
struct Escrito {
  const Token& t;
  QStringView texto;
};

bool EsOperadorDe(const Escrito& e, std::initializer_list<const char*> ops) {
  if (e.t.tipo != TipoToken::Operador || e.texto.size() > 2) return false;
  for (const char* o : ops) {
    qsizetype n = 0;
    while (n < e.texto.size() && o[n] && e.texto[n].unicode() == static_cast<unsigned char>(o[n])) ++n;
    if (n == e.texto.size() && !o[n]) return true;
  }
  return false;
}

bool EsPalabraDe(const Escrito& e, std::initializer_list<const char*> lista) {
  return e.t.tipo == TipoToken::Palabra && EnLista(e.texto, lista);
}

// A column's name before a comparison or an assignment.
bool EsColumna(const Escrito& e) {
  if (e.t.tipo == TipoToken::Citado) return true;
  static const ConjuntoPalabras kNoColumnas{"END",    "NULL", "WHEN", "THEN",   "ELSE",    "CASE",   "NOT",
                                            "AND",    "OR",   "WHERE", "SET",   "ON",      "SELECT", "HAVING",
                                            "IS",     "LIKE", "IN",   "EXISTS", "BETWEEN", "ESCAPE", "COLLATE"};
  return e.t.tipo == TipoToken::Palabra && !kNoColumnas.Contiene(e.texto);
}

}  // namespace

std::optional<FormaSentencia> FormaDe(const QString& lote, const QString& prefijo, bool conMuestra,
                                      std::vector<Token>* tokens) {
  if (lote.contains(kMarca)) return std::nullopt;
  std::vector<Token> propios;
  try {
    // Only the kinds and places are read here: the texts come from the
    // batch. They are made only for the caller's translation.
    if (tokens) *tokens = Tokenizar(lote, true);
    else propios = Tokenizar(lote, false);
  } catch (const FalloTraduccion&) {
    if (tokens) tokens->clear();
    return std::nullopt;
  }
  const std::vector<Token>& t = tokens ? *tokens : propios;
  const auto e = [&](size_t i) { return Escrito{t[i], QStringView(lote).mid(t[i].inicio, t[i].fin - t[i].inicio)}; };
  // The transaction runner's batch: BEGIN TRANSACTION and the statement.
  size_t primera = 0;
  if (t.size() > 2 && EsPalabraDe(e(0), {"BEGIN"}) && EsPalabraDe(e(1), {"TRAN", "TRANSACTION"})) primera = 2;
  if (t.size() <= primera || !EsPalabraDe(e(primera), {"SELECT", "INSERT", "UPDATE", "DELETE"})) return std::nullopt;
  // The groups open at each token: a VALUES row or an IN list hold values.
  enum class Grupo { Valores, Lista, Otro };
  std::vector<Grupo> abiertos;
  Grupo ultimoCerrado = Grupo::Otro;
  FormaSentencia f;
  f.clave.reserve(prefijo.size() + lote.size() + 64);
  f.clave += prefijo;
  qsizetype copiado = 0;
  const size_t n = t.size();
  for (size_t i = 0; i < n; ++i) {
    const Token& k = t[i];
    if (k.tipo == TipoToken::PuntoYComa) return std::nullopt;
    if (k.tipo == TipoToken::Abre) {
      Grupo g = Grupo::Otro;
      if (i > 0 && EsPalabraDe(e(i - 1), {"VALUES"})) g = Grupo::Valores;
      else if (i > 0 && EsPalabraDe(e(i - 1), {"IN"})) g = Grupo::Lista;
      else if (i > 1 && t[i - 1].tipo == TipoToken::Coma && t[i - 2].tipo == TipoToken::Cierra &&
               ultimoCerrado == Grupo::Valores)
        g = Grupo::Valores;
      abiertos.push_back(g);
      continue;
    }
    if (k.tipo == TipoToken::Cierra) {
      ultimoCerrado = abiertos.empty() ? Grupo::Otro : abiertos.back();
      if (!abiertos.empty()) abiertos.pop_back();
      continue;
    }
    if (k.tipo != TipoToken::Cadena && k.tipo != TipoToken::Numero) continue;
    // What stands before the literal (past a sign of a number) and after it.
    size_t j = i;
    if (k.tipo == TipoToken::Numero && j > 0 && EsOperadorDe(e(j - 1), {"-", "+"})) --j;
    if (j == 0) continue;
    const Token& antes = t[j - 1];
    const bool alFinal = i + 1 == n;
    const Token* despues = alFinal ? nullptr : &t[i + 1];
    bool suelto = false;
    if (antes.tipo == TipoToken::Abre || antes.tipo == TipoToken::Coma) {
      suelto = !abiertos.empty() && abiertos.back() != Grupo::Otro && despues &&
               (despues->tipo == TipoToken::Coma || despues->tipo == TipoToken::Cierra);
    } else if (EsOperadorDe(e(j - 1), {"=", "<>", "!=", "<", ">", "<=", ">="}) && j >= 2 && EsColumna(e(j - 2))) {
      static const ConjuntoPalabras kSiguen{"WHERE", "AND", "OR", "ORDER", "GROUP", "HAVING"};
      suelto = alFinal || despues->tipo == TipoToken::Coma || despues->tipo == TipoToken::Cierra ||
               (despues->tipo == TipoToken::Palabra && kSiguen.Contiene(e(i + 1).texto));
    }
    if (!suelto) continue;
    const int indice = static_cast<int>(f.valores.size());
    // Many rows of values are a script's, not a shape that comes again; and
    // their long stand-ins would make a long text to translate.
    if (indice >= kMaximoLevantados) return std::nullopt;
    const QStringView escrito = e(i).texto;
    const std::optional<Clase> c = ClaseLiteral(k.tipo, escrito, conMuestra ? indice : -1, 0);
    if (!c) continue;
    f.clave += QStringView(lote).mid(copiado, k.inicio - copiado);
    f.clave += kMarca;
    f.clave += QLatin1StringView(c->clase.data(), static_cast<qsizetype>(c->clase.size()));
    f.clave += kMarca;
    if (conMuestra)
      for (int juego = 0; juego < 2; ++juego) {
        const QString escrita = juego == 0 ? c->escrita : ClaseLiteral(k.tipo, escrito, indice, juego)->escrita;
        f.muestras[juego] += QStringView(lote).mid(copiado, k.inicio - copiado);
        f.muestras[juego] += escrita;
        // The stand-in as printed: a text without its N.
        f.senales[juego].push_back(escrita.startsWith(u'N') ? escrita.mid(1) : escrita);
      }
    copiado = k.fin;
    // As printed: a text without its N.
    f.valores.push_back((escrito.front() == u'N' || escrito.front() == u'n' ? escrito.mid(1) : escrito).toString());
  }
  if (f.valores.empty()) return std::nullopt;
  f.clave += QStringView(lote).mid(copiado);
  if (conMuestra)
    for (QString& m : f.muestras) m += QStringView(lote).mid(copiado);
  return f;
}

namespace {

bool PegaANombre(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$' || c == u'#' || c == u'@'; }

}  // namespace

Molde MoldeDe(const QString& texto, const std::vector<QString>& senales) {
  // Every whole place of every stand-in, in order.
  std::vector<std::pair<qsizetype, int>> lugares;
  for (int k = 0; k < static_cast<int>(senales.size()); ++k) {
    const QString& s = senales[static_cast<size_t>(k)];
    const bool citada = s.startsWith(u'\'');
    // Found by its head, then compared whole: a long stand-in is slow to
    // look for as it is.
    const QStringView cabeza = QStringView(s).left(std::min<qsizetype>(s.size(), 16));
    for (qsizetype p = texto.indexOf(cabeza); p >= 0; p = texto.indexOf(cabeza, p + 1)) {
      if (QStringView(texto).mid(p, s.size()) != s) continue;
      const qsizetype fin = p + s.size();
      if (!citada && ((p > 0 && PegaANombre(texto[p - 1])) || (fin < texto.size() && PegaANombre(texto[fin]))))
        continue;
      lugares.emplace_back(p, k);
    }
  }
  std::sort(lugares.begin(), lugares.end());
  Molde m;
  qsizetype desde = 0;
  for (const auto& [p, k] : lugares) {
    if (p < desde) continue;  // inside the stand-in before: not a place
    m.piezas.push_back(texto.mid(desde, p - desde));
    m.huecos.push_back(k);
    desde = p + senales[static_cast<size_t>(k)].size();
  }
  m.piezas.push_back(texto.mid(desde));
  return m;
}

QString Molde::Llenar(const std::vector<QString>& valores) const {
  qsizetype largo = 0;
  for (const QString& p : piezas) largo += p.size();
  for (int k : huecos) largo += valores[static_cast<size_t>(k)].size();
  QString r;
  r.reserve(largo);
  for (size_t i = 0; i < piezas.size(); ++i) {
    r += piezas[i];
    if (i < huecos.size()) r += valores[static_cast<size_t>(huecos[i])];
  }
  return r;
}

}  // namespace tamblor::traductor
