#include "util/cFormulas.h"

#include "util/Conversiones.h"
#include "util/ErroresEjecucion.h"

#include <QHash>
#include <QLocale>
#include <QVarLengthArray>

#include <cmath>
#include <limits>
#include <random>
#include <utility>

namespace tamblor {

namespace {

const QString kFuncionesPlataforma = QStringLiteral(
    "Int( Fix( Abs( Sgn( Sqr( Cos( Sin( Tan( Atn( Exp( Log( Ln( Log10( Round( Hex( Dec2Hex( Oct( Dec2Oct( Bin2Dec( "
    "Hex2Dec( Oct2Dec( ");
const QString kSinNotacion = QStringLiteral("Bin( Bin2Dec Dec2Bin Hex( Oct( ");
const QString kMaxMinBin = QStringLiteral("Max( Min( Bin( ");
const QString kProductos = QStringLiteral("%^*/\\");
const QString kErrorArgumentos = QStringLiteral("Error: hay que usarla con @ o alguna variable no está definida");

QStringList Entradas(const QString& lista) { return lista.split(u' ', Qt::SkipEmptyParts); }

const QStringList& ListaPlataforma() {
  static const QStringList l = Entradas(kFuncionesPlataforma);
  return l;
}

// The runtime's Trim: blanks only.
QStringView Recortar(QStringView s) {
  qsizetype i = 0;
  qsizetype f = s.size();
  while (i < f && s[i] == u' ') ++i;
  while (f > i && s[f - 1] == u' ') --f;
  return s.mid(i, f - i);
}
QString Recortar(const QString& s) {
  const QStringView v = Recortar(QStringView(s));
  return v.size() == s.size() ? s : v.toString();
}

// What Calcular asks of a text's characters, found in one pass: whether it
// holds one of % ^ * / \, one of those or + -, and a character that a text
// without operators loses (anything but digits, separators and A-F).
struct Clases {
  bool productos = false;
  bool operadores = false;
  bool otros = false;
  bool apertura = false;  // a "("
};

// The classes one character adds, as bits of Clases.
enum : uint8_t { kBitProductos = 1, kBitOperadores = 2, kBitOtros = 4, kBitApertura = 8 };

uint8_t ClaseDe(QChar q) {
  switch (q.unicode()) {
    case u'%': case u'^': case u'*': case u'/': case u'\\':
      return kBitProductos | kBitOperadores | kBitOtros;
    case u'+': case u'-':
      return kBitOperadores | kBitOtros;
    case u'(':
      return kBitApertura | kBitOtros;
    case u'0': case u'1': case u'2': case u'3': case u'4': case u'5': case u'6': case u'7': case u'8': case u'9':
    case u',': case u'.': case u'A': case u'B': case u'C': case u'D': case u'E': case u'F':
    case u'a': case u'b': case u'c': case u'd': case u'e': case u'f':
      return 0;
    default:
      return kBitOtros;
  }
}

Clases DeBits(uint8_t b) {
  Clases c;
  c.productos = (b & kBitProductos) != 0;
  c.operadores = (b & kBitOperadores) != 0;
  c.otros = (b & kBitOtros) != 0;
  c.apertura = (b & kBitApertura) != 0;
  return c;
}

Clases Clasificar(const QString& s) {
  uint8_t b = 0;
  for (QChar q : s) b |= ClaseDe(q);
  return DeBits(b);
}

// Whether the text holds one of % ^ * / \ + -.
bool TieneOperador(QStringView t) {
  for (QChar c : t) {
    switch (c.unicode()) {
      case u'%': case u'^': case u'*': case u'/': case u'\\': case u'+': case u'-':
        return true;
      default:
        break;
    }
  }
  return false;
}

bool EsCifraOHexa(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || u == u',' || u == u'.' || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

// Whether the text is 1 to `hasta` digits 0-9 and nothing else.
bool SoloCifras(QStringView t, qsizetype hasta) {
  if (t.isEmpty() || t.size() > hasta) return false;
  for (QChar c : t)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Two pieces joined in one allocation.
QString Unido(QStringView a, QStringView b) {
  QString s;
  s.reserve(a.size() + b.size());
  s += a;
  s += b;
  return s;
}

bool Iguales(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool EsLetraDeNombre(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// 1-based pieces of a text, as the steps count positions.
QString Hasta(const QString& s, long n) { return n <= 0 ? QString() : s.left(n); }
QString Desde(const QString& s, long a) { return a > s.size() ? QString() : s.mid(std::max(1L, a) - 1); }
QString Tramo(const QString& s, long a, long b) {
  a = std::max(1L, a);
  b = std::min(static_cast<long>(s.size()), b);
  return b < a ? QString() : s.mid(a - 1, b - a + 1);
}

bool EsErrorDeLimite(const Error& e) {
  return e.Numero() == kErrPilaInsuficiente || e.Numero() == kErrMemoriaInsuficiente;
}

// A function's result as Calcular lets it through: without a leading "@",
// trimmed, and without the parentheses around it.
QString Desenvolver(const QString& texto) {
  QStringView t(texto);
  if (t.startsWith(u'@')) t = t.mid(1);
  t = Recortar(t);
  while (t.startsWith(u'(')) {
    t = t.mid(1);
    if (t.endsWith(u')')) t.chop(1);
    t = Recortar(t);
  }
  return t.toString();
}

// A text that takes insertions near a point moving through it, each at the
// cost of the distance moved: the precedence step puts its parentheses in
// from the right end leftwards. Closing parentheses at the very end are
// only counted, and the text is only copied at the first insertion, since
// most texts take none.
class TextoConHueco {
 public:
  explicit TextoConHueco(const QString& s) { Reiniciar(s); }

  void Reiniciar(const QString& s) {
    original_ = s;
    copiado_ = false;
    buf_.clear();
    hueco_ = finHueco_ = 0;
    cierres_ = 0;
  }
  qsizetype size() const { return Base() + cierres_; }
  // 0-based, as QString.
  QChar operator[](qsizetype i) const {
    if (i >= Base()) return u')';
    if (!copiado_) return original_[i];
    return i < hueco_ ? buf_[static_cast<size_t>(i)] : buf_[static_cast<size_t>(i + finHueco_ - hueco_)];
  }
  // Before the character at `i` (0-based), i up to the counted closings.
  void Insertar(qsizetype i, QChar c) {
    if (!copiado_) Copiar();
    if (hueco_ == finHueco_) Agrandar();
    Mover(i);
    buf_[static_cast<size_t>(hueco_++)] = c;
  }
  void CerrarAlFinal() { ++cierres_; }
  QString Texto() const {
    if (!copiado_ && cierres_ == 0) return original_;
    QString s;
    s.reserve(size());
    if (copiado_) {
      s.append(buf_.data(), hueco_);
      s.append(buf_.data() + finHueco_, static_cast<qsizetype>(buf_.size()) - finHueco_);
    } else {
      s.append(original_);
    }
    s.append(QString(cierres_, u')'));
    return s;
  }

 private:
  qsizetype Base() const {
    return copiado_ ? static_cast<qsizetype>(buf_.size()) - (finHueco_ - hueco_) : original_.size();
  }
  void Copiar() {
    buf_.assign(original_.begin(), original_.end());
    hueco_ = finHueco_ = static_cast<qsizetype>(buf_.size());
    original_ = QString();
    copiado_ = true;
  }
  void Mover(qsizetype i) {
    const auto b = buf_.begin();
    if (i < hueco_) {
      std::move_backward(b + i, b + hueco_, b + finHueco_);
      finHueco_ -= hueco_ - i;
      hueco_ = i;
    } else if (i > hueco_) {
      std::move(b + finHueco_, b + finHueco_ + (i - hueco_), b + hueco_);
      finHueco_ += i - hueco_;
      hueco_ = i;
    }
  }
  void Agrandar() {
    const qsizetype extra = std::max<qsizetype>(64, static_cast<qsizetype>(buf_.size()) / 2);
    buf_.insert(buf_.begin() + finHueco_, static_cast<size_t>(extra), QChar());
    finHueco_ += extra;
  }

  QString original_;
  bool copiado_ = false;
  std::vector<QChar> buf_;
  qsizetype hueco_ = 0;
  qsizetype finHueco_ = 0;
  qsizetype cierres_ = 0;
};

// The operators and parentheses that bound an operand of the precedence
// step: on its left % ^ * / \ + - ( ), on its right the same but ")".
bool LimiteIzquierdo(QChar c) {
  switch (c.unicode()) {
    case u'%': case u'^': case u'*': case u'/': case u'\\': case u'+': case u'-': case u'(': case u')':
      return true;
    default:
      return false;
  }
}
bool LimiteDerecho(QChar c) { return c != u')' && LimiteIzquierdo(c); }

// 0-based start of the first "*-", "/-" or "\-", -1 when none.
qsizetype PrimerProductoNegativo(const QString& f) {
  for (qsizetype i = f.indexOf(u'-', 1); i > 0; i = f.indexOf(u'-', i + 1)) {
    const QChar a = f[i - 1];
    if (a == u'*' || a == u'/' || a == u'\\') return i - 1;
  }
  return -1;
}

// What an evaluation of the text from a position to its end would find
// before reading it: the classes of its characters, and whether the
// precedence step would change it. A chain of quoted parts reads the rest
// after each part as a text of its own; this answers for every rest in
// one pass.
class Restos {
 public:
  explicit Restos(const QString& f) : bits_(static_cast<size_t>(f.size()) + 1, 0) {
    for (qsizetype i = f.size(); i-- > 0;)
      bits_[static_cast<size_t>(i)] = bits_[static_cast<size_t>(i) + 1] | ClaseDe(f[i]);
    // The precedence step puts a parenthesis in at the left bound of an
    // operator of % ^ * / \ when the text holds that bound and it is no ")".
    qsizetype limite = -1;
    for (qsizetype i = 0; i < f.size(); ++i) {
      if ((ClaseDe(f[i]) & kBitProductos) && limite >= 0 && f[limite] != u')') ultimoCambio_ = limite;
      if (LimiteIzquierdo(f[i])) limite = i;
    }
  }
  // The same for one rest alone, read once: false as soon as it shows a
  // "(" or a place where the precedence step would change it.
  static bool SoloLeer(const QString& f, qsizetype inicio, Clases& clases) {
    uint8_t b = 0;
    qsizetype limite = -1;
    for (qsizetype i = inicio; i < f.size(); ++i) {
      const uint8_t c = ClaseDe(f[i]);
      if ((c & kBitApertura) || ((c & kBitProductos) && limite >= 0 && f[limite] != u')')) return false;
      if (LimiteIzquierdo(f[i])) limite = i;
      b |= c;
    }
    clases = DeBits(b);
    return true;
  }
  Clases Desde(qsizetype i) const { return DeBits(bits_[static_cast<size_t>(i)]); }
  // Whether the precedence step gives the text from `i` back unchanged.
  bool SinPrecedencia(qsizetype i) const { return i > ultimoCambio_; }

 private:
  std::vector<uint8_t> bits_;
  qsizetype ultimoCambio_ = -1;
};

}  // namespace

// A run of number characters that a read could not convert. The read that
// follows starts one character further into the same run, and so on: each
// start is decided from counts kept from the right instead of reading the
// rest of the run again.
class TramoDeCifras {
 public:
  bool Contiene(const QString& texto, qsizetype i) const { return texto_ == &texto && i >= inicio_ && i < fin_; }
  qsizetype Fin() const { return fin_; }

  void Preparar(const QString& texto, qsizetype inicio, qsizetype fin, QChar decimal) {
    texto_ = &texto;
    inicio_ = inicio;
    fin_ = fin;
    decimal_ = decimal;
    otro_ = decimal == u'.' ? QChar(u',') : QChar(u'.');
    const size_t n = static_cast<size_t>(fin - inicio);
    decimales_.assign(n + 1, 0);
    otros_.assign(n + 1, 0);
    cifras_.assign(n + 1, 0);
    siguienteNoCero_.assign(n + 1, fin);
    siguienteDecimal_.assign(n + 1, fin);
    ultimoOtro_ = -1;
    for (size_t k = 0; k < n; ++k) {
      const QChar c = texto[inicio + static_cast<qsizetype>(k)];
      decimales_[k + 1] = decimales_[k] + (c == decimal_);
      otros_[k + 1] = otros_[k] + (c == otro_);
      cifras_[k + 1] = cifras_[k] + (c >= u'0' && c <= u'9');
      if (c == otro_) ultimoOtro_ = inicio + static_cast<qsizetype>(k);
    }
    for (size_t k = n; k-- > 0;) {
      const QChar c = texto[inicio + static_cast<qsizetype>(k)];
      const qsizetype aqui = inicio + static_cast<qsizetype>(k);
      siguienteNoCero_[k] = (c >= u'1' && c <= u'9') ? aqui : siguienteNoCero_[k + 1];
      siguienteDecimal_[k] = c == decimal_ ? aqui : siguienteDecimal_[k + 1];
    }
    enteros309_.clear();
  }

  // Whether the read from `q` (not a blank) up to the run's end converts,
  // as ConvDecimal and the number reader would decide it: at most one
  // decimal separator once the other separator is resolved, a digit, and
  // an integer part that a double can hold.
  bool Convierte(qsizetype q) {
    const auto contar = [&](const std::vector<qsizetype>& v, qsizetype a, qsizetype b) {
      return v[static_cast<size_t>(b - inicio_)] - v[static_cast<size_t>(a - inicio_)];
    };
    if (contar(cifras_, q, fin_) == 0) return false;
    const bool otroAlFrente = (*texto_)[q] == otro_;
    const qsizetype d = contar(decimales_, q, fin_) + (otroAlFrente ? 1 : 0);
    const qsizetype o = contar(otros_, q, fin_) - (otroAlFrente ? 1 : 0);
    const qsizetype separadores = o == 0 ? d : (o == 1 ? std::max<qsizetype>(d, 1) : d + 1);
    if (separadores > 1) return false;
    qsizetype coma = fin_;  // where the integer part ends
    if (separadores == 1) {
      if (d == 1) coma = otroAlFrente ? q : siguienteDecimal_[static_cast<size_t>(q - inicio_)];
      else coma = ultimoOtro_;
    }
    const qsizetype primera = siguienteNoCero_[static_cast<size_t>(q - inicio_)];
    if (primera >= coma) return true;
    const qsizetype enteras = contar(cifras_, primera, coma);
    if (enteras < 309) return true;
    if (enteras > 309) return false;
    // Only the integer digits decide whether a double holds the value.
    const qsizetype clave = primera * (fin_ - inicio_ + 1) + (coma - inicio_);
    const auto it = enteros309_.constFind(clave);
    if (it != enteros309_.constEnd()) return *it;
    QString digitos;
    for (qsizetype k = primera; k < coma; ++k)
      if ((*texto_)[k] >= u'0' && (*texto_)[k] <= u'9') digitos += (*texto_)[k];
    const bool cabe = TextoADobleSiEs(digitos, u'.').has_value();
    enteros309_.insert(clave, cabe);
    return cabe;
  }

 private:
  const QString* texto_ = nullptr;
  qsizetype inicio_ = 0;
  qsizetype fin_ = 0;
  QChar decimal_;
  QChar otro_;
  std::vector<qsizetype> decimales_;
  std::vector<qsizetype> otros_;
  std::vector<qsizetype> cifras_;
  std::vector<qsizetype> siguienteNoCero_;
  std::vector<qsizetype> siguienteDecimal_;
  qsizetype ultimoOtro_ = -1;
  QHash<qsizetype, bool> enteros309_;
};

// Counts one nested evaluation and the characters it is given; the first
// evaluation of a call sets the budget for all that it starts.
class Anidado {
 public:
  Anidado(cFormulas& f, qsizetype caracteres) : f_(f) {
    if (f_.profundidad_ == 0) {
      f_.trabajo_ = 0;
      f_.presupuesto_ = cFormulas::kTrabajoBase + cFormulas::kTrabajoPorCaracter * caracteres;
    }
    Otra(caracteres);
  }
  // One more evaluation within this one, worked out in its place (the rest
  // after a quoted part), counted as if it were started from it.
  void Otra(qsizetype caracteres) {
    if (f_.profundidad_ >= cFormulas::kProfundidadMaxima) throw ErrorEjecucion(kErrPilaInsuficiente);
    f_.trabajo_ += caracteres + cFormulas::kTrabajoPorEvaluacion;
    if (f_.trabajo_ > f_.presupuesto_) throw ErrorEjecucion(kErrPilaInsuficiente);
    ++f_.profundidad_;
    ++niveles_;
  }
  ~Anidado() { f_.profundidad_ -= niveles_; }
  Anidado(const Anidado&) = delete;
  Anidado& operator=(const Anidado&) = delete;

 private:
  cFormulas& f_;
  int niveles_ = 0;
};

QChar cFormulas::SeparadorDelSistema() {
  return QLocale().toString(25.5, 'f', 1).contains(u'.') ? QChar(u'.') : QChar(u',');
}

cFormulas::cFormulas(QChar separadorDecimal, Aleatorio aleatorio)
    : separador_(separadorDecimal == u',' ? QChar(u',') : QChar(u'.')), aleatorio_(std::move(aleatorio)) {
  if (!aleatorio_) {
    auto motor = std::make_shared<std::mt19937>(std::random_device{}());
    // The distribution may round up to 1 itself, which Rnd never gives.
    aleatorio_ = [motor] {
      return std::min(std::uniform_real_distribution<float>(0.0f, 1.0f)(*motor), std::nextafter(1.0f, 0.0f));
    };
  }
  simbolos_ = QStringLiteral(":= < > = >= <= ( ) ^ * / \\ - + $ ! # @ { } [ ] ");
  separadores_ = QStringLiteral("; ' // ");
  busquedaToken_ = Entradas(simbolos_ + separadores_ + QStringLiteral(" \" "));

  const auto agregar = [this](const char* nombre, const char* parametros, const QString& formula) {
    funciones_.push_back({QString::fromLatin1(nombre), QString::fromLatin1(parametros), formula});
  };
  agregar("Sum", "Num1,Num2,...", QStringLiteral("Num1+Num2+..."));
  agregar("Subs", "Num1,Num2,...", QStringLiteral("Num1-Num2-..."));
  agregar("Mult", "Num1,Num2,...", QStringLiteral("Num1*Num2*..."));
  agregar("Max", "Num1,Num2", QStringLiteral("@Max(Num1,Num2)"));
  agregar("Min", "Num1,Num2", QStringLiteral("@Min(Num1,Num2)"));
  agregar("Rnd", "", QStringLiteral("@Rnd"));
  agregar("Bin", "Num,Precision", QStringLiteral("@Bin(Num,Precision)"));
  agregar("Dec2Bin", "Num", QStringLiteral("Bin(Num)"));
  agregar("Dec2Bin2", "Num,Precision", QStringLiteral("Bin(Num,Precision)"));
  agregar("LogX", "Num,Base", QStringLiteral("Log(Num)/Log(Base)"));
  NewVariable(QStringLiteral("Pi"), QStringLiteral("3.1415926535897932384626433832795"));
  agregar("Grados2Radianes", "Num", QStringLiteral("Num*(Pi/180)"));
  agregar("Radianes2Grados", "Num", QStringLiteral("Num*(180/Pi)"));
  for (const QString& entrada : ListaPlataforma()) {
    const QString nombre = entrada.left(entrada.size() - 1);
    funciones_.push_back({nombre, QStringLiteral("Num"), u'@' + nombre + QStringLiteral("(Num)")});
  }
  agregar("Sec", "Num", QStringLiteral("1/Cos(Num)"));
  agregar("CoSec", "Num", QStringLiteral("1/Sin(Num)"));
  agregar("CoTan", "Num", QStringLiteral("1/Tan(Num)"));
  cantidadFuncionesInternas_ = static_cast<long>(funciones_.size());
}

// ---- Tables ----------------------------------------------------------

long cFormulas::IsVariable(const QString& sName) const {
  const QString n = Recortar(sName);
  if (n.isEmpty()) return 0;
  return indiceVariables_.value(n.toCaseFolded(), 0);
}

long cFormulas::IsFunction(const QString& sName) const {
  const QString n = Recortar(sName);
  if (n.isEmpty()) return 0;
  for (size_t i = 0; i < funciones_.size(); ++i)
    if (Iguales(funciones_[i].nombre, n)) return static_cast<long>(i) + 1;
  return 0;
}

QString cFormulas::VariableVal(const QString& sName) const {
  const long i = IsVariable(sName);
  return i > 0 ? variables_[i - 1].valor : QString();
}

QString cFormulas::FunctionParams(const QString& sName) const {
  const long i = IsFunction(sName);
  return i > 0 ? funciones_[i - 1].parametros : QString();
}

QString cFormulas::FunctionFormula(const QString& sName) const {
  const long i = IsFunction(sName);
  return i > 0 ? funciones_[i - 1].formula : QString();
}

void cFormulas::NewVariable(const QString& sName, const QString& sValue) {
  const QString nombre = Recortar(sName);
  const QString valor = Recortar(sValue);
  const long i = IsVariable(nombre);
  if (i > 0) {
    variables_[i - 1].valor = valor;
  } else {
    variables_.push_back({nombre, valor});
    // A name found without regard to case is found by its folded form;
    // an empty name is never found.
    if (!nombre.isEmpty()) indiceVariables_.insert(nombre.toCaseFolded(), static_cast<long>(variables_.size()));
  }
}

void cFormulas::NewFunction(const QString& sName, const QString& sParams, const QString& sFormula) {
  const QString nombre = Recortar(sName);
  const long i = IsFunction(nombre);
  if (i > cantidadFuncionesInternas_) {
    funciones_[i - 1].parametros = Recortar(sParams);
    funciones_[i - 1].formula = Recortar(sFormula);
  } else if (i == 0) {
    funciones_.push_back({nombre, Recortar(sParams), Recortar(sFormula)});
  }
}

bool cFormulas::IsFuncOrVar(const QString& sName) const {
  // Plain digits are a number as long as a double holds them.
  if (SoloCifras(sName, 300) || EsNumerico(sName, separador_)) return false;
  return IsFunction(sName) > 0 || IsVariable(sName) > 0;
}

bool cFormulas::IsFunVB(const QString& sName) const {
  QString t = sName;
  const qsizetype arroba = t.indexOf(u'@');
  if (arroba >= 0) t.remove(arroba, 1);
  QString s;
  return Buscar(t, ListaPlataforma(), s, 1) > 0;
}

void cFormulas::ShowFunctions(ListaDestino& aList) const {
  for (const Funcion& f : funciones_) aList.Agregar(f.nombre + QStringLiteral(" = ") + f.formula + QStringLiteral(" | ") + f.parametros);
}

void cFormulas::ShowVariables(ListaDestino& aList) const {
  for (const Variable& v : variables_) aList.Agregar(v.nombre + QStringLiteral(" = ") + v.valor);
}

// ---- Searches --------------------------------------------------------

// Walking the text once gives the earliest position of any entry, and at a
// tie the entry earlier in the list, with no search repeated per entry.
long cFormulas::Buscar(const QString& texto, const QStringList& entradas, QString& sSimb, long inicio) const {
  const QStringView t(texto);
  // Each entry's first character, folded, to skip most positions cheaply:
  // the ASCII ones in a table, the others in a list.
  bool ascii[128] = {};
  QVarLengthArray<char16_t, 8> otras;
  for (const QString& e : entradas) {
    if (e.isEmpty()) continue;
    const char16_t c = e[0].toCaseFolded().unicode();
    if (c < 128) ascii[c] = true;
    else otras.append(c);
  }
  for (qsizetype p = std::max(1L, inicio) - 1; p < t.size(); ++p) {
    const char16_t u = t[p].unicode();
    // ASCII folds within ASCII; other characters (the Kelvin sign) may
    // fold into it.
    const char16_t c = u < 128 ? (u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u) : QChar(u).toCaseFolded().unicode();
    if (c < 128 ? !ascii[c] : !otras.contains(c)) continue;
    const QStringView resto = t.mid(p);
    for (const QString& e : entradas) {
      if (!e.isEmpty() && e[0].toCaseFolded() == c && resto.startsWith(e, Qt::CaseInsensitive)) {
        sSimb = e;
        return static_cast<long>(p) + 1;
      }
    }
  }
  return 0;
}

long cFormulas::MultInStr(const QString& String1, const QString& String2, QString& sSimb, long Start) const {
  if (Start > String1.size()) return 0;
  return Buscar(String1, Entradas(Recortar(String2) + u' '), sSimb, Start);
}

long cFormulas::RInStrTexto(long inicio, const QString& texto, const QString& buscado) const {
  if (buscado.isEmpty()) return 0;
  long n = std::min(inicio - static_cast<long>(buscado.size()) + 1,
                    static_cast<long>(texto.size() - buscado.size()) + 1);
  if (n < 1) return 0;
  if (buscado.size() == 1) return static_cast<long>(texto.lastIndexOf(buscado[0], n - 1, Qt::CaseInsensitive)) + 1;
  for (; n >= 1; --n)
    if (QStringView(texto).mid(n - 1).startsWith(buscado, Qt::CaseInsensitive)) return n;
  return 0;
}

long cFormulas::RInStr(const Variante& v1, const Variante& v2, const Variante& v3) const {
  if (v3.EsEmpty()) {
    const QString texto = v1.ATexto();
    return RInStrTexto(static_cast<long>(texto.size()), texto, v2.ATexto());
  }
  const int64_t inicio = v1.AEntero();
  const long limitado = static_cast<long>(std::clamp<int64_t>(inicio, -1, std::numeric_limits<int32_t>::max()));
  return RInStrTexto(limitado, v2.ATexto(), v3.ATexto());
}

bool cFormulas::MultipleStr2InStr1(const QString& Str1, const QString& Str2) const {
  int cuenta = 0;
  for (QChar c : Str2) {
    if (Str1.contains(c, Qt::CaseInsensitive) && ++cuenta >= 2) return true;
  }
  return false;
}

// ---- Text steps ------------------------------------------------------

QString cFormulas::MTrim(const QString& sVar, const QString& NoEval) const {
  QString texto = sVar;
  QString salida;
  salida.reserve(texto.size());
  qsizetype i = 0;
  while (i < texto.size()) {
    if (!NoEval.isEmpty() && QStringView(texto).mid(i).startsWith(NoEval)) {
      qsizetype cierre = texto.indexOf(NoEval, i + NoEval.size());
      if (cierre < 0) {
        texto += NoEval;
        cierre = texto.size() - NoEval.size();
      }
      const qsizetype fin = cierre + NoEval.size();
      salida += QStringView(texto).mid(i, fin - i);
      i = fin;
      continue;
    }
    const QChar c = std::as_const(texto)[i];
    if (c != u' ' && c != u'\t' && c != QChar(0)) salida += c;
    ++i;
  }
  return salida;
}

QString cFormulas::AsignarVariables(const QString& sVar, const QString& NoEval) {
  const QString texto = MTrim(sVar, NoEval);
  QString guardado;
  // The quoted parts come out in one walk: what is kept so far, then the
  // text not yet read from `desde`. Taking a part out of a longer quote
  // mark may join a new mark across the cut, so its last characters are
  // searched again with the text that follows.
  QString resto;
  qsizetype desde = 0;
  const qsizetype m = NoEval.size();
  while (m > 0) {
    const qsizetype k = std::min(m - 1, resto.size());
    if (k > 0) {
      QString puente = resto.right(k);
      puente += QStringView(texto).mid(desde, m - 1);
      const qsizetype q = puente.indexOf(NoEval);
      if (q >= 0 && q < k) {
        const qsizetype cierre = texto.indexOf(NoEval, desde + q - k + m);
        const qsizetype fin = cierre < 0 ? texto.size() : cierre + m;
        guardado += QStringView(resto).mid(resto.size() - k + q);
        guardado += QStringView(texto).mid(desde, fin - desde);
        resto.truncate(resto.size() - k + q);
        desde = fin;
        continue;
      }
    }
    const qsizetype a = texto.indexOf(NoEval, desde);
    if (a < 0) break;
    const qsizetype cierre = texto.indexOf(NoEval, a + m);
    const qsizetype fin = cierre < 0 ? texto.size() : cierre + m;
    resto += QStringView(texto).mid(desde, a - desde);
    guardado += QStringView(texto).mid(a, fin - a);
    desde = fin;
  }
  resto += QStringView(texto).mid(desde);

  // Each assignment moves a position on instead of cutting the text.
  desde = 0;
  for (;;) {
    const qsizetype igual = resto.indexOf(u'=', desde);
    if (igual < 0) break;
    QStringView nombre = QStringView(resto).mid(desde, igual - desde);
    const qsizetype dosPuntos = nombre.indexOf(u':');
    if (dosPuntos >= 0) {
      guardado += nombre.left(dosPuntos);
      nombre = nombre.mid(dosPuntos + 1);
    }
    const qsizetype fin = resto.indexOf(u':', igual + 1);
    const QString valor = fin < 0 ? resto.mid(igual + 1) : resto.mid(igual + 1, fin - igual - 1);
    desde = fin < 0 ? resto.size() : fin + 1;
    const QString n = nombre.toString();
    const long i = IsVariable(n);
    if (i > 0) {
      QString cola = valor;
      QString simbolo;
      const QString primero = SiguienteToken(cola, simbolo);
      if (Iguales(Recortar(primero), Recortar(n))) {
        const QString actual = variables_[i - 1].valor;
        NewVariable(n, Calcular(ParseFormula(actual + simbolo + cola)));
      } else {
        NewVariable(n, valor);
      }
    } else {
      NewVariable(n, valor);
    }
    if (desde >= resto.size()) break;
  }
  return Unido(guardado, QStringView(resto).mid(desde));
}

QString cFormulas::SiguienteToken(QString& texto, QString& simbolo) const {
  qsizetype inicio = 0;
  qsizetype comillas = texto.count(u'"');
  QString delante;
  const QString token = SiguienteToken(texto, inicio, comillas, delante, simbolo);
  texto = Unido(delante, QStringView(texto).mid(inicio));
  return token;
}

QString cFormulas::SiguienteToken(QString& texto, qsizetype& inicio, qsizetype& comillas, QString& delante,
                                  QString& simbolo) const {
  simbolo.clear();
  qsizetype k = inicio;
  while (k < texto.size() && std::as_const(texto)[k] == u' ') ++k;  // read only: no copy
  if (k >= texto.size()) {
    texto.clear();
    inicio = 0;
    return {};
  }
  QString encontrado;
  const long p = Buscar(texto, busquedaToken_, encontrado, static_cast<long>(inicio) + 1);
  if (p == 0) {
    const QString token = texto.mid(inicio);
    texto.clear();
    inicio = 0;
    return token;
  }
  QString token;
  if (comillas > 0) {
    // A quoted part anywhere in the text is the next token.
    const qsizetype comilla = texto.indexOf(u'"', inicio);
    qsizetype cierre = texto.indexOf(u'"', comilla + 1);
    comillas -= cierre < 0 ? 1 : 2;
    if (cierre < 0) {
      texto += u'"';
      cierre = texto.size() - 1;
    }
    token = texto.mid(comilla, cierre - comilla + 1);
    // The text before the part waits in front; the text is joined again
    // once no quote is left in it.
    delante += QStringView(texto).mid(inicio, comilla - inicio);
    inicio = cierre + 1;
    if (comillas == 0 && !delante.isEmpty()) {
      texto = Unido(delante, QStringView(texto).mid(inicio));
      inicio = 0;
      delante.clear();
    }
  } else {
    token = texto.mid(inicio, p - 1 - inicio);
    simbolo = encontrado;
    inicio = p - 1 + encontrado.size();
  }
  // 1E+05 stays one token: a mantissa of digits only, then the exponent.
  if (token.endsWith(u'E', Qt::CaseInsensitive)) {
    bool cifras = true;
    for (qsizetype i = 0; i + 1 < token.size(); ++i)
      if (token[i] < u'0' || token[i] > u'9') cifras = false;
    if (cifras) {
      const qsizetype dos = std::min<qsizetype>(2, texto.size() - inicio);
      token += simbolo + texto.mid(inicio, dos);
      inicio += dos;
      simbolo.clear();
    }
  }
  return token;
}

QString cFormulas::ExtraerParentesis(QString& texto) const {
  const QStringView t = Recortar(QStringView(texto));
  if (!t.startsWith(u'(')) return {};
  const qsizetype delante = t.data() - texto.constData();
  const qsizetype largo = t.size();
  // What is left stays in the same text, moved to its front.
  const auto dejar = [&](qsizetype desde) {
    texto.truncate(delante + largo);
    texto.remove(0, delante + desde);
  };
  int profundidad = 0;
  for (qsizetype i = 1; i < t.size(); ++i) {
    if (t[i] == u'(') {
      ++profundidad;
    } else if (t[i] == u')') {
      if (profundidad == 0) {
        const QString dentro = t.mid(1, i - 1).toString();
        dejar(i + 1);
        return dentro;
      }
      --profundidad;
    }
  }
  dejar(1);
  return {};
}

QString cFormulas::ParseFormula(const QString& sF) {
  Anidado anidado(*this, sF.size());
  QString salida;
  QString texto = sF;
  qsizetype inicio = 0;
  qsizetype comillas = texto.count(u'"');
  QString delante;
  QString simbolo;
  while (!delante.isEmpty() || inicio < texto.size()) {
    QString token = SiguienteToken(texto, inicio, comillas, delante, simbolo);
    if (token.isEmpty() || !IsFuncOrVar(token)) {
      salida += token;
      salida += simbolo;
      continue;
    }
    const long v = IsVariable(token);
    if (v > 0 && !variables_[v - 1].valor.isEmpty()) {
      const QString valor = variables_[v - 1].valor;
      token = Calcular(ParseFormula(valor));
    }
    const long f = IsFunction(token);
    if (f == 0) {
      salida += token;
      salida += simbolo;
      continue;
    }
    // A call takes in all that follows it.
    const QString parametros = funciones_[f - 1].parametros;
    QString cuerpo = funciones_[f - 1].formula;
    // With parameters, a "(" that ended the name goes back in front of the
    // rest; each text below is put together in one allocation.
    const bool devolverParentesis = !parametros.isEmpty() && simbolo == u'(';
    if (devolverParentesis) simbolo.clear();
    const QStringView cola = QStringView(texto).mid(inicio);
    QString resto;
    resto.reserve((devolverParentesis ? 1 : 0) + delante.size() + cola.size());
    if (devolverParentesis) resto += u'(';
    resto += delante;
    resto += cola;
    texto.clear();
    delante.clear();
    inicio = 0;
    if (!parametros.isEmpty()) cuerpo = ConvertirParametros(cuerpo, parametros, resto);
    const QString valor = FunctionVal(cuerpo);
    if (!valor.isEmpty()) cuerpo = ParseFormula(valor);
    if (simbolo != u'"') {
      const bool abre = salida == u'(';
      QString todo;
      todo.reserve((abre ? 1 : 0) + cuerpo.size() + simbolo.size() + resto.size());
      if (abre) {
        todo += u'(';
        salida.clear();
      }
      todo += cuerpo;
      todo += simbolo;
      todo += resto;
      resto.clear();
      salida += Calcular(ParseFormula(todo));
    } else {
      salida += Calcular(cuerpo);
      salida += simbolo;
      salida += resto;
    }
  }
  return salida;
}

// Names are replaced whole, in one pass: a parameter is never found inside
// a longer name (Num1 in Num10, x in Exp), and an inserted argument is
// never searched again, so an argument may hold any name.
QString cFormulas::ReemplazarParametros(const QString& cuerpo, const QStringList& nombres,
                                        const QStringList& argumentos) const {
  QHash<QString, qsizetype> porNombre;
  QList<qsizetype> otros;  // names that are not a plain run of name characters
  for (qsizetype i = 0; i < nombres.size(); ++i) {
    const QString& n = nombres[i];
    if (n.isEmpty()) continue;
    bool simple = true;
    for (QChar c : n) simple = simple && EsLetraDeNombre(c);
    if (simple) {
      const QString clave = n.toLower();
      if (!porNombre.contains(clave)) porNombre.insert(clave, i);
    } else {
      otros.append(i);
    }
  }
  QString salida;
  qsizetype i = 0;
  const qsizetype n = cuerpo.size();
  while (i < n) {
    const bool inicioDeNombre = i == 0 || !EsLetraDeNombre(cuerpo[i - 1]);
    if (EsLetraDeNombre(cuerpo[i]) && inicioDeNombre) {
      qsizetype j = i;
      while (j < n && EsLetraDeNombre(cuerpo[j])) ++j;
      const auto it = porNombre.constFind(cuerpo.mid(i, j - i).toLower());
      if (it != porNombre.constEnd()) {
        salida += u'(' + argumentos.value(*it) + u')';
        i = j;
        continue;
      }
    }
    bool hecho = false;
    for (qsizetype k : otros) {
      const QString& nombre = nombres[k];
      if (!QStringView(cuerpo).mid(i).startsWith(nombre, Qt::CaseInsensitive)) continue;
      const qsizetype fin = i + nombre.size();
      if (EsLetraDeNombre(nombre.front()) && !inicioDeNombre) continue;
      if (EsLetraDeNombre(nombre.back()) && fin < n && EsLetraDeNombre(cuerpo[fin])) continue;
      salida += u'(' + argumentos.value(k) + u')';
      i = fin;
      hecho = true;
      break;
    }
    if (!hecho) salida += cuerpo[i++];
  }
  return salida;
}

QString cFormulas::ConvertirParametros(const QString& sFunFormula, const QString& sVar, QString& sF) {
  QString argumentos = ExtraerParentesis(sF);
  if (argumentos.isEmpty()) return {};
  argumentos = ParseFormula(argumentos);
  QString cuerpo = sFunFormula;
  QString parametros = sVar;
  if (parametros.contains(u',')) {
    parametros += u',';
    argumentos += u',';
    if (cuerpo.contains(QStringLiteral("..."))) {
      const qsizetype cuantos = argumentos.count(u',');
      const QString operador = cuerpo.right(4).left(1);
      cuerpo.chop(std::min<qsizetype>(4, cuerpo.size()));
      parametros.chop(std::min<qsizetype>(5, parametros.size()));
      // Counting names, not commas, lets a list of one fixed name grow too.
      qsizetype nombres = parametros.isEmpty() ? 0 : parametros.count(u',') + 1;
      for (int contador = 0; nombres < cuantos; ++contador, ++nombres) {
        const QString nuevo = QStringLiteral("NumX") + QString::number(contador).rightJustified(2, u'0');
        if (!parametros.isEmpty()) parametros += u',';
        parametros += nuevo;
        cuerpo += operador + nuevo;
      }
      parametros += u',';
    }
    QStringList nombres = parametros.split(u',');
    nombres.removeLast();  // the piece after the final ","
    QStringList valores = argumentos.split(u',');
    valores.removeLast();
    for (QString& n : nombres) n = Recortar(n);
    for (QString& a : valores) a = Recortar(a);
    return ReemplazarParametros(cuerpo, nombres, valores);
  }
  QString argumento = argumentos;
  const qsizetype coma = argumento.indexOf(u',');
  if (coma >= 0) {
    argumento = Recortar(argumento.left(coma));
    if (argumento.startsWith(u'(') && !argumento.endsWith(u')')) argumento += u')';
  }
  return ReemplazarParametros(cuerpo, {Recortar(parametros)}, {argumento});
}

QString cFormulas::Formula(const QString& sExpresion) {
  const bool recordada = notacionCientifica_;
  struct Restaurar {
    bool& bandera;
    bool valor;
    ~Restaurar() { bandera = valor; }
  } restaurar{notacionCientifica_, recordada};
  // A result of an earlier formula is no result of this one.
  marca_.reset();
  QString texto = AsignarVariables(sExpresion, QStringLiteral("\""));
  QString s;
  if (Buscar(texto, Entradas(kSinNotacion), s, 1) > 0) notacionCientifica_ = false;
  texto = ParseFormula(texto);
  QString resultado = Calcular(texto);
  if (notacionCientifica_) {
    try {
      resultado = DobleATexto(LeerDoble(resultado), separador_);
    } catch (const Error&) {
    }
  }
  return resultado;
}

// ---- Arithmetic ------------------------------------------------------

QString cFormulas::ConvDecimal(const QString& strNum, QString& sDecimal, QString& sDecimalNo) const {
  sDecimal = separador_;
  sDecimalNo = separador_ == u'.' ? QStringLiteral(",") : QStringLiteral(".");
  return ConDecimalDelSistema(strNum);
}

QString cFormulas::ConDecimalDelSistema(QStringView numero) const {
  const QChar decimal = separador_;
  const QChar otro = separador_ == u'.' ? QChar(u',') : QChar(u'.');
  QString t = Recortar(numero).toString();
  if (t.startsWith(otro)) t[0] = decimal;
  const qsizetype cuantos = t.count(otro);
  if (cuantos == 1) {
    t[t.indexOf(otro)] = t.contains(decimal) ? QChar(u' ') : decimal;
  } else if (cuantos >= 2) {
    const qsizetype ultimo = t.lastIndexOf(otro);
    for (qsizetype i = 0; i < ultimo; ++i)
      if (t[i] == otro) t[i] = u' ';
    t[ultimo] = decimal;
  }
  t.remove(u' ');
  return t;
}

// A number text read the way the evaluator reads its operands, so that
// "2.5" and the stored value of Pi mean the same under either separator.
double cFormulas::LeerDoble(const QString& texto) const {
  return TextoADoble(ConDecimalDelSistema(texto), separador_);
}

void cFormulas::SiguienteNumero(QString& texto, QString& num) const {
  qsizetype inicio = 0;
  SiguienteNumero(texto, inicio, num);
  texto = texto.mid(inicio);
}

void cFormulas::SiguienteNumero(const QString& texto, qsizetype& inicio, QString& num, TramoDeCifras* tramo) const {
  const auto blancos = [&] {
    while (inicio < texto.size() && texto[inicio] == u' ') ++inicio;
  };
  // A failing step leaves what the steps before it did.
  try {
    blancos();
    if (inicio < texto.size() && texto[inicio] == u'"') return;
    double signo = 1;
    if (inicio < texto.size() && texto[inicio] == u'-') {
      signo = -1;
      ++inicio;
    }
    const bool conocido = tramo && tramo->Contiene(texto, inicio);
    // The run of "0123456789., ".
    const auto deCifras = [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u' '; };
    qsizetype fin = inicio;
    if (conocido) fin = tramo->Fin();
    else
      while (fin < texto.size() && deCifras(texto[fin])) ++fin;
    const QStringView tramoLeido = QStringView(texto).mid(inicio, fin - inicio);
    if (fin == inicio) {
      num.clear();
    } else if (SoloCifras(tramoLeido, 15)) {
      // Up to 15 digits a double holds the whole number and writes it
      // back without leading zeros nor exponent: no conversion needed.
      qsizetype cero = 0;
      while (cero + 1 < tramoLeido.size() && tramoLeido[cero] == u'0') ++cero;
      const QStringView cifras = tramoLeido.mid(cero);
      num = signo < 0 && cifras != u"0" ? Unido(u"-", cifras) : cifras.toString();
    } else {
      // A start that cannot convert fails as the conversion would.
      if (conocido && !tramo->Convierte(inicio)) return;
      // Failures are common here, so they are answers rather than errors.
      const std::optional<double> valor =
          TextoADobleSiEs(ConDecimalDelSistema(QStringView(texto).mid(inicio, fin - inicio)), separador_);
      if (!valor) {
        if (tramo && !conocido) tramo->Preparar(texto, inicio, fin, separador_);
        return;
      }
      num = DobleATexto(*valor * signo, separador_);
    }
    inicio = fin;
    blancos();
    if (inicio < texto.size() && (texto[inicio] == u'E' || texto[inicio] == u'e')) {
      long long exponente = 0;
      for (qsizetype i = inicio + 2; i < texto.size() && texto[i] >= u'0' && texto[i] <= u'9'; ++i)
        if (exponente < 100000) exponente = exponente * 10 + (texto[i].unicode() - u'0');
      const std::optional<double> factor =
          TextoADobleSiEs(QStringLiteral("1E") + QString::number(exponente), u'.');
      const std::optional<double> valor = TextoADobleSiEs(num, separador_);
      if (!factor || !valor) return;
      const bool divide = inicio + 1 < texto.size() && texto[inicio + 1] == u'-';
      const double resultado = divide ? *valor / *factor : *valor * *factor;
      if (!std::isfinite(resultado)) return;
      num = DobleATexto(resultado, separador_);
      // Two exponent digits are always taken off.
      inicio = std::min(texto.size(), inicio + 4);
    }
  } catch (const Error&) {
  }
}

QString cFormulas::Operar(const QString& a, QChar o, const QString& b) const {
  const auto decimal = [this](const QString& t) { return t.isEmpty() ? Decimal{} : TextoADecimal(t, separador_); };
  if (o == u'+' || o == u'-' || o == u'*' || o == u'%') {
    const Decimal x = decimal(a);
    const Decimal y = decimal(b);
    if (o == u'+') return DecimalATexto(SumarDecimal(x, y), separador_);
    if (o == u'-') return DecimalATexto(RestarDecimal(x, y), separador_);
    if (o == u'*') return DecimalATexto(MultiplicarDecimal(x, y), separador_);
    // An empty right operand, as in runs of "%", always gives the same
    // hundredth: worked out once instead of by a long division each time.
    static const Decimal kVacioEntreCien = DividirDecimal(Decimal{}, Decimal::DesdeEntero(100));
    const Decimal centesimo = b.isEmpty() ? kVacioEntreCien : DividirDecimal(y, Decimal::DesdeEntero(100));
    return DecimalATexto(MultiplicarDecimal(x, centesimo), separador_);
  }
  if (o == u'/' || o == u'\\') {
    const Decimal x = decimal(a);
    const Decimal y = decimal(b);
    // A zero divisor gives 0; one that is not zero as a double but is zero
    // once converted (1E-300) or once made whole (0.4) is a division by zero.
    if ((b.isEmpty() ? 0.0 : TextoADoble(b, separador_)) == 0) return QStringLiteral("0");
    if (o == u'/') return DecimalATexto(DividirDecimal(x, y), separador_);
    const int32_t ea = DecimalALargo(x);
    const int32_t eb = DecimalALargo(y);
    if (eb == 0) throw ErrorEjecucion(kErrDivisionPorCero);
    if (ea == std::numeric_limits<int32_t>::min() && eb == -1) throw ErrorEjecucion(kErrDesbordamiento);
    return QString::number(ea / eb);
  }
  if (o == u'^') {
    const double base = DecimalADoble(decimal(a));
    const double exponente = DecimalADoble(decimal(b));
    if (base == 0 && exponente < 0) throw ErrorEjecucion(kErrLlamadaNoValida);
    return DobleATexto(ComprobarDoble(std::pow(base, exponente)), separador_);
  }
  if (a.isEmpty() && b.isEmpty()) return QStringLiteral("0");
  return DecimalATexto(SumarDecimal(decimal(a), decimal(b)), separador_);
}

// Puts parentheses around each operand pair of the tighter operators, in
// their order, from the right end of the text leftwards.
QString cFormulas::Precedencia(const QString& formula) const {
  TextoConHueco f(formula);
  // Each inserted pair of parentheses adds two characters per operator;
  // more than that only comes from the copied tail of the "*-" case.
  const qsizetype tope = 4 * formula.size() + 64;
  // Parentheses put in never make nor split a "*-", "/-" or "\-"; they
  // only move the first one along.
  qsizetype menos = PrimerProductoNegativo(formula);
  const auto insertar = [&](qsizetype i, QChar c) {
    f.Insertar(i, c);
    if (menos >= i) ++menos;
  };
  // The last occurrence of `c` within the first `limite` characters (1-based, 0 when none).
  const auto ultimo = [&f](long limite, QChar c) {
    for (long i = std::min<long>(limite, static_cast<long>(f.size())); i >= 1; --i)
      if (f[i - 1] == c) return i;
    return 0L;
  };
  for (QChar c : kProductos) {
    // An operator the text does not hold needs no walk.
    if (!formula.contains(c)) continue;
    long limite = static_cast<long>(f.size());
    for (;;) {
      const long pos = ultimo(limite, c);
      if (pos == 0) break;
      long l = 0;
      for (long i = pos - 1; i >= 1; --i) {
        if (LimiteIzquierdo(f[i - 1])) {
          l = i;
          break;
        }
      }
      if (l != 0 && f[l - 1] != u')') {
        long r = 0;
        for (long i = pos + 1; i <= f.size(); ++i) {
          if (LimiteDerecho(f[i - 1])) {
            r = i;
            break;
          }
        }
        const long m = r != 0 && menos >= 0 ? static_cast<long>(menos) + 1 : 0;
        if (r == 0 || (m == 0 && c == u'*' && f[r - 1] == u'(')) {
          // The rest of the text is the right operand.
          f.CerrarAlFinal();
          insertar(l, u'(');
        } else if (m == r - 1) {
          // The operator's own "*-": its right operand is left outside.
          insertar(r - 2, u')');
          insertar(l, u'(');
        } else if (m > 0) {
          const QString t = f.Texto();
          const QString nuevo = Hasta(t, l) + u'(' + Tramo(t, l + 1, r - 2) + u')' + Desde(t, m);
          f.Reiniciar(nuevo);
          menos = PrimerProductoNegativo(nuevo);
        } else {
          insertar(r - 1, u')');
          insertar(l, u'(');
        }
        if (f.size() > tope) throw ErrorEjecucion(kErrMemoriaInsuficiente);
      }
      limite = ultimo(limite, c) - 1;
    }
  }
  return f.Texto();
}

// Replaces each parenthesised group by its value, innermost and leftmost
// first, in one walk: the open groups wait on a stack.
QString cFormulas::Grupos(const QString& texto) {
  // What is still to read: a value that brings parentheses of its own (a
  // quoted text) is read as the text's, so it goes back in front.
  struct Pieza {
    QString texto;
    qsizetype i = 0;
  };
  std::vector<Pieza> porLeer{{texto, 0}};  // the last one is read first
  QString salida;
  salida.reserve(texto.size());
  // From `limpio` on, the output holds only what a text without operators
  // keeps (digits, separators, A-F), such as the value of a group that
  // closed just before. A group around such a value and a piece without
  // operators would give the piece filtered and the value as they are,
  // which is worked out here instead of reading the value again, since
  // nested groups left open would otherwise read their values over and
  // over.
  qsizetype limpio = 0;
  const auto anadir = [&](QStringView t) {
    qsizetype k = t.size();
    while (k > 0 && EsCifraOHexa(t[k - 1])) --k;
    if (k > 0) limpio = salida.size() + k;
    salida += t;
  };
  std::vector<qsizetype> abiertos;
  qsizetype pendientes = texto.count(u'(');  // "(" not yet read
  while (!abiertos.empty() || pendientes > 0) {
    while (!porLeer.empty() && porLeer.back().i >= porLeer.back().texto.size()) porLeer.pop_back();
    // With no ")" left the group closes at the end.
    QChar c = u')';
    if (!porLeer.empty()) {
      Pieza& p = porLeer.back();
      const QStringView t(p.texto);  // read only: no copy of a shared text
      c = t[p.i];
      if (c != u'(' && c != u')') {
        qsizetype j = p.i;
        while (j < t.size() && t[j] != u'(' && t[j] != u')') ++j;
        anadir(t.mid(p.i, j - p.i));
        p.i = j;
        continue;
      }
      ++p.i;
    }
    if (c == u'(') {
      abiertos.push_back(salida.size());
      anadir(u"(");
      --pendientes;
      continue;
    }
    // A ")" before every "(" closes no group.
    if (abiertos.empty()) throw ErrorEjecucion(kErrLlamadaNoValida);
    const qsizetype apertura = abiertos.back();
    abiertos.pop_back();
    const qsizetype valorDesde = std::max(limpio, apertura + 1);
    if (valorDesde < salida.size() && !marca_) {
      const QStringView pieza = QStringView(salida).mid(apertura + 1, valorDesde - apertura - 1);
      if (!TieneOperador(pieza) && !Recortar(pieza).startsWith(u'"')) {
        // Counted as the evaluation it stands for.
        { Anidado anidado(*this, salida.size() - apertura - 1); }
        QString filtrada;
        for (QChar ch : pieza)
          if (EsCifraOHexa(ch)) filtrada += ch;
        salida.replace(apertura, valorDesde - apertura, filtrada);
        limpio = apertura;
        continue;
      }
    }
    const QString valor = Calcular(salida.mid(apertura + 1));
    salida.truncate(apertura);
    limpio = std::min(limpio, apertura);
    if (valor.contains(u'(') || valor.contains(u')')) {
      pendientes += valor.count(u'(');
      porLeer.push_back({valor, 0});
    } else {
      anadir(valor);
    }
  }
  for (auto p = porLeer.rbegin(); p != porLeer.rend(); ++p) salida += QStringView(p->texto).mid(p->i);
  return salida;
}

QString cFormulas::Calcular(const QString& sFormula) {
  Anidado anidado(*this, sFormula.size());
  QString f = Recortar(sFormula);

  // A function's own result passes as it is (1.2E+20, FF); the mark ends
  // with the first text that is anything else.
  Clases clases = Clasificar(f);
  if (clases.productos) {
    marca_.reset();
  } else if (marca_) {
    const QString desenvuelto = Desenvolver(f);
    if (desenvuelto == *marca_) return desenvuelto;
    marca_.reset();
  }

  const bool grupos = clases.apertura;
  if (clases.productos) f = Precedencia(f);
  if (grupos || clases.productos) {
    if (f.contains(u'(')) f = Grupos(f);
    clases = Clasificar(f);
  }

  if (!clases.operadores) {
    if (f.startsWith(u'"') || !clases.otros) return f;
    QString limpio(f.size(), Qt::Uninitialized);
    QChar* d = limpio.data();
    qsizetype n = 0;
    for (QChar c : QStringView(f))
      if (EsCifraOHexa(c)) d[n++] = c;
    limpio.truncate(n);
    return limpio;
  }

  QString a, b;
  // Whether A is a result of Operar written from an exact decimal (every
  // operator but "^", which writes a double), which adding an empty
  // operand gives back unchanged.
  bool aCalculado = false;
  qsizetype pos = 0;
  TramoDeCifras tramo;
  // The quoted parts read so far with what lay before each, in front of
  // the result; and what each rest after one holds, once there is one.
  QString cadena;
  std::optional<Restos> restos;
  int partes = 0;
  while (pos < f.size()) {
    if (a.isEmpty()) {
      SiguienteNumero(f, pos, a, &tramo);
      aCalculado = false;
    }
    // At the end of the text there is no operator, which is not the same
    // as a NUL character read as one.
    const bool hayOperador = pos < f.size();
    const QChar op = hayOperador ? std::as_const(f)[pos] : QChar();
    if (hayOperador) ++pos;
    SiguienteNumero(f, pos, b, &tramo);
    if (hayOperador && op == u'"') {
      const qsizetype comilla = f.indexOf(u'"', pos);
      cadena += u'"';
      if (comilla < 0) {
        cadena += QStringView(f).mid(pos);
        return cadena;
      }
      cadena += QStringView(f).mid(pos, comilla - pos + 1);
      // The rest is evaluated as a text of its own. Where that would only
      // trim it and read it (no precedence to add, no groups, no mark),
      // it is read here from its position, without a copy nor another
      // look at the whole rest per quoted part.
      const qsizetype resto = comilla + 1;
      qsizetype inicio = resto;
      while (inicio < f.size() && std::as_const(f)[inicio] == u' ') ++inicio;
      Clases c;
      bool enSuLugar = !marca_ && !f.endsWith(u' ');
      if (enSuLugar && partes == 0) {
        // The first rest is looked at alone: it is often evaluated anew.
        enSuLugar = Restos::SoloLeer(f, inicio, c);
      } else if (enSuLugar) {
        if (!restos) restos.emplace(f);
        c = restos->Desde(inicio);
        enSuLugar = !c.apertura && (!c.productos || restos->SinPrecedencia(inicio));
      }
      ++partes;
      if (!enSuLugar) {
        cadena += Calcular(f.mid(resto));
        return cadena;
      }
      anidado.Otra(f.size() - resto);
      if (!c.operadores) {
        const QStringView t = QStringView(f).mid(inicio);
        if (t.startsWith(u'"') || !c.otros) {
          cadena += t;
        } else {
          for (QChar ch : t)
            if (EsCifraOHexa(ch)) cadena += ch;
        }
        return cadena;
      }
      pos = inicio;
      a.clear();
      b.clear();
      aCalculado = false;
      tramo = TramoDeCifras();
      continue;
    }
    if (!hayOperador && b.isEmpty() && aCalculado) break;
    a = Operar(a, op, b);
    aCalculado = op != u'^';
    if (!hayOperador) break;
  }
  if (cadena.isEmpty()) return a;
  cadena += a;
  return cadena;
}

// ---- Built-in functions ----------------------------------------------

QString cFormulas::ValorFuncionPlataforma(const QString& nombre, const QString& x) const {
  const auto texto = [this](double v) { return DobleATexto(ComprobarDoble(v), separador_); };
  const auto dominio = [](bool dentro) {
    if (!dentro) throw ErrorEjecucion(kErrLlamadaNoValida);
  };
  const QString n = nombre.toLower();
  if (n == u"bin2dec(") return QString::number(Bin2Dec(x));
  if (n == u"hex2dec(") return QString::number(LiteralHexadecimal(x));
  if (n == u"oct2dec(") return QString::number(LiteralOctal(x));
  const double v = LeerDoble(x);
  if (n == u"int(") return texto(Entero(v));
  if (n == u"fix(") return texto(Truncar(v));
  if (n == u"abs(") return texto(std::fabs(v));
  if (n == u"sgn(") return QString::number(v > 0 ? 1 : (v < 0 ? -1 : 0));
  if (n == u"sqr(") {
    dominio(v >= 0);
    return texto(std::sqrt(v));
  }
  if (n == u"cos(") return texto(std::cos(v));
  if (n == u"sin(") return texto(std::sin(v));
  if (n == u"tan(") return texto(std::tan(v));
  if (n == u"atn(") return texto(std::atan(v));
  if (n == u"exp(") return texto(std::exp(v));
  if (n == u"log(" || n == u"ln(") {
    dominio(v > 0);
    return texto(std::log(v));
  }
  if (n == u"log10(") {
    dominio(v > 0);
    return texto(std::log(v) / std::log(10.0));
  }
  if (n == u"round(") return texto(RedondearPar(v));
  if (n == u"hex(" || n == u"dec2hex(") return Hexadecimal(v);
  return Octal(v);  // Oct( and Dec2Oct(
}

QString cFormulas::FunctionVal(const QString& sName) {
  Anidado anidado(*this, sName.size());
  marca_.reset();
  const QString texto = Recortar(sName);
  const qsizetype arroba = texto.indexOf(u'@');
  if (arroba < 0) return texto;
  QString cuerpo = texto;
  cuerpo.remove(arroba, 1);

  QString resultado = texto;
  const qsizetype rnd = cuerpo.indexOf(QStringLiteral("Rnd"), 0, Qt::CaseInsensitive);
  if (rnd >= 0)
    resultado = cuerpo.left(rnd) + u'(' + SimpleATexto(aleatorio_(), separador_) + u')' + cuerpo.mid(rnd + 3);

  QString nombre;
  long p = Buscar(cuerpo, ListaPlataforma(), nombre, 1);
  if (p > 0) {
    const qsizetype parentesis = cuerpo.indexOf(u'(', p - 1);
    QString argumentos = parentesis >= 0 ? cuerpo.mid(parentesis) : Desde(cuerpo, p + 2);
    const QString interior = ExtraerParentesis(argumentos);
    const QString valor = ValorFuncionPlataforma(nombre, Calcular(interior));
    marca_ = valor;
    return u'(' + valor + u')' + argumentos;
  }

  p = Buscar(cuerpo, Entradas(kMaxMinBin), nombre, 1);
  if (p == 0) return resultado;
  const QString n = nombre.toLower();
  try {
    const qsizetype parentesis = cuerpo.indexOf(u'(', p - 1);
    QString argumentos = cuerpo.mid(parentesis);
    const QString interior = ExtraerParentesis(argumentos);
    const qsizetype coma = interior.indexOf(u',');
    if (coma < 0) {
      resultado = interior;
    } else {
      const QString primero = Calcular(ParseFormula(interior.left(coma)));
      const QString segundo = Calcular(ParseFormula(interior.mid(coma + 1)));
      if (n == u"max(") {
        resultado = LeerDoble(primero) > LeerDoble(segundo) ? primero : segundo;
      } else if (n == u"min(") {
        resultado = LeerDoble(segundo) > LeerDoble(primero) ? primero : segundo;
      } else {
        const int32_t cifras = segundo.isEmpty() ? 16 : DobleALargo(LeerDoble(segundo));
        resultado = Dec2Bin(DobleALargo(LeerDoble(primero)), cifras);
      }
    }
  } catch (const Error& e) {
    // The bounds of the evaluation are no failing step: they end it.
    if (EsErrorDeLimite(e)) throw;
    resultado = kErrorArgumentos;
  }
  if (n == u"bin(") marca_ = resultado;
  return resultado;
}

QString cFormulas::Dec2Bin(int32_t n, int32_t nCifras) const {
  QString cifras;
  for (int64_t k = static_cast<int64_t>(nCifras) - 1; k >= 0; --k) {
    // 2^31 and above do not fit a 32-bit signed whole number.
    if (k >= 31)
      return QStringLiteral("Error: ") + DescripcionErrorEjecucion(kErrDesbordamiento) +
             QStringLiteral(", al convertir 2^") + QString::number(k);
    cifras += (static_cast<uint32_t>(n) & (1u << k)) ? u'1' : u'0';
  }
  return cifras;
}

int32_t cFormulas::Bin2Dec(const QString& sDec) const {
  int64_t valor = 0;
  int64_t posicion = 0;
  for (qsizetype i = sDec.size() - 1; i >= 0; --i) {
    if (sDec[i] == u' ') continue;
    if (sDec[i] == u'1') {
      if (posicion >= 31) throw ErrorEjecucion(kErrDesbordamiento);
      valor += int64_t{1} << posicion;
      if (valor > std::numeric_limits<int32_t>::max()) throw ErrorEjecucion(kErrDesbordamiento);
    }
    ++posicion;
  }
  return static_cast<int32_t>(valor);
}

}  // namespace tamblor
