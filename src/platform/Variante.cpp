/*
 * Implements the program's value types. Decimal is an exact sign, magnitude and scale kept in
 * canonical form, and Moneda is a count of ten-thousandths. Variante is a tagged value with
 * conversions between its alternatives. Text reaches Moneda through Decimal::DesdeTexto, which
 * avoids binary rounding; doubles go through llround or the half-to-even DesdeDoubleAlPar.
 * Diccionario keeps keys and values in two parallel lists, in insertion order.
 */
#include "platform/Variante.h"

#include <cmath>

namespace tamblor {

namespace {

// Builds the decimal digits from the least significant one up, because QString::number takes no
// 128-bit value.
QString MagnitudATexto(unsigned __int128 m) {
  if (m == 0) return QStringLiteral("0");
  QString s;
  while (m > 0) {
    s.prepend(QChar(u'0' + static_cast<int>(m % 10)));
    m /= 10;
  }
  return s;
}

// Texts as numbers: an optional sign, digits, "." or "," as point.
std::optional<double> TextoANumero(const QString& texto) {
  // A "," becomes the point, so "1,5" is 1.5, while "1,234.5" turns into "1.234.5" and is
  // rejected.
  QString t = texto.trimmed();
  if (t.isEmpty()) return std::nullopt;
  t.replace(u',', u'.');
  bool ok = false;
  double d = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return d;
}

}  // namespace

Moneda Moneda::DesdeDouble(double v) { return Moneda{static_cast<int64_t>(std::llround(v * 10000.0))}; }

std::optional<Moneda> Moneda::DesdeDoubleAlPar(double v) {
  const double x = v * 10000.0;
  if (!std::isfinite(x)) return std::nullopt;
  double r = std::floor(x);
  const double resto = x - r;
  // Halves go to the even neighbour: a scaled 2.5 stays 2 and a scaled 3.5 becomes 4.
  if (resto > 0.5 || (resto == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  // 2^63: the first value an int64 cannot hold.
  constexpr double kLimite = 9223372036854775808.0;
  // -2^63 itself still fits, so only values below it, or at 2^63 and above, are refused; NaN and
  // infinity were refused already.
  if (r < -kLimite || r >= kLimite) return std::nullopt;
  return Moneda{static_cast<int64_t>(r)};
}

std::optional<Moneda> Moneda::DesdeTexto(const QString& texto) {
  auto d = Decimal::DesdeTexto(texto.trimmed());
  if (!d) return std::nullopt;
  // Round the exact decimal to four places, half away from zero.
  unsigned __int128 m = d->magnitud;
  int escala = d->escala;
  // The scale becomes four, or five when it is longer, with extra digits cut; a fifth digit then
  // rounds. "1.23456" is 123456 at scale 5 and becomes (123456 + 5) / 10 = 12346, that is 1.2346;
  // "1.234549" is first cut to 123454 and gives 1.2345.
  while (escala < 4) {
    m *= 10;
    ++escala;
  }
  while (escala > 5) {
    m /= 10;
    --escala;
  }
  if (escala == 5) m = (m + 5) / 10;
  if (m > static_cast<unsigned __int128>(INT64_MAX)) return std::nullopt;
  int64_t r = static_cast<int64_t>(m);
  return Moneda{d->negativo ? -r : r};
}

QString Moneda::ATexto() const {
  Decimal d;
  d.negativo = diezmilesimos < 0;
  d.magnitud = static_cast<unsigned __int128>(diezmilesimos < 0 ? -static_cast<__int128>(diezmilesimos)
                                                                  : static_cast<__int128>(diezmilesimos));
  // Decimal::ATexto strips trailing zeros, so 15000 ten-thousandths print as "1.5".
  d.escala = 4;
  return d.ATexto();
}

std::optional<Decimal> Decimal::DesdeTexto(const QString& texto) {
  const QString t = texto;
  int i = 0;
  const int n = static_cast<int>(t.size());
  Decimal d;
  if (i < n && (t[i] == u'+' || t[i] == u'-')) {
    d.negativo = t[i] == u'-';
    ++i;
  }
  unsigned __int128 m = 0;
  int escala = 0;
  int digitos = 0;
  bool punto = false;
  bool desborde = false;
  // Digits beyond the 96-bit range are dropped as long as they only add scale.
  for (; i < n; ++i) {
    QChar c = t[i];
    if (c == u'.') {
      if (punto) return std::nullopt;
      punto = true;
      continue;
    }
    // Any other character, non-ASCII digits included, ends the digits; only an exponent may follow
    // before the end, so "1.5x" is rejected.
    if (!c.isDigit() || c.unicode() > 127) break;
    ++digitos;
    int v = c.unicode() - u'0';
    unsigned __int128 nuevo = m * 10 + v;
    if (nuevo > kMaximo) {
      if (!punto) return std::nullopt;
      desborde = true;
      continue;
    }
    if (desborde) continue;
    m = nuevo;
    if (punto) ++escala;
  }
  // Text with no digit, such as "", "+" or ".", gives nothing.
  if (digitos == 0) return std::nullopt;
  int exponente = 0;
  if (i < n && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    bool negExp = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
      negExp = t[i] == u'-';
      ++i;
    }
    int expDig = 0;
    for (; i < n && t[i].isDigit() && t[i].unicode() < 128; ++i) {
      exponente = exponente * 10 + (t[i].unicode() - u'0');
      if (exponente > 1000) return std::nullopt;
      ++expDig;
    }
    if (expDig == 0) return std::nullopt;
    if (negExp) exponente = -exponente;
  }
  if (i != n) return std::nullopt;
  // A positive exponent lowers the scale, and a negative scale is paid back by multiplying the
  // magnitude, which fails past kMaximo. A scale above 28 drops digits without rounding.
  escala -= exponente;
  while (escala < 0) {
    m *= 10;
    if (m > kMaximo) return std::nullopt;
    ++escala;
  }
  while (escala > 28) {
    m /= 10;
    --escala;
  }
  // Keep the canonical form: no trailing zeros in the scale.
  while (escala > 0 && m % 10 == 0) {
    m /= 10;
    --escala;
  }
  d.magnitud = m;
  d.escala = escala;
  if (m == 0) d.negativo = false;
  return d;
}

Decimal Decimal::DesdeEntero(int64_t v) {
  Decimal d;
  d.negativo = v < 0;
  d.magnitud = static_cast<unsigned __int128>(v < 0 ? -static_cast<__int128>(v) : static_cast<__int128>(v));
  return d;
}

QString Decimal::ATexto() const {
  unsigned __int128 m = magnitud;
  int e = escala;
  while (e > 0 && m % 10 == 0) {
    m /= 10;
    --e;
  }
  QString s = MagnitudATexto(m);
  // Zeros are padded so the point has a digit before it: magnitude 5 at scale 3 becomes "0005" and
  // then "0.005".
  if (e > 0) {
    while (s.size() <= e) s.prepend(u'0');
    s.insert(s.size() - e, u'.');
  }
  if (negativo && m != 0) s.prepend(u'-');
  return s;
}

double Decimal::ADouble() const {
  // The magnitude becomes a double before the division, so magnitudes beyond 2^53 lose precision.
  double v = static_cast<double>(magnitud) / std::pow(10.0, escala);
  return negativo ? -v : v;
}

// Equality compares canonical texts, so 1.50 and 1.5 are equal whatever scales they hold.
bool operator==(const Decimal& a, const Decimal& b) { return a.ATexto() == b.ATexto(); }

Variante Variante::Nulo() { return Variante(Valor(Nulo_{})); }

// The enum's values must follow the order of the variant's alternatives, since the index is cast
// directly.
Variante::Tipo Variante::tipo() const { return static_cast<Tipo>(valor_.index()); }

bool Variante::EsNumero() const {
  switch (tipo()) {
    case Tipo::Entero:
    case Tipo::Doble:
    case Tipo::Decimal:
    case Tipo::Moneda:
      return true;
    default:
      return false;
  }
}

QString Variante::ATexto() const {
  switch (tipo()) {
    case Tipo::Empty:
    case Tipo::Null:
      return {};
    case Tipo::Booleano:
      return std::get<bool>(valor_) ? QStringLiteral("Verdadero") : QStringLiteral("Falso");
    case Tipo::Entero:
      return QString::number(std::get<int64_t>(valor_));
    case Tipo::Doble: {
      double d = std::get<double>(valor_);
      // Up to 15 significant digits, in fixed or exponent form, whichever is shorter.
      return QString::number(d, 'g', 15);
    }
    case Tipo::Decimal:
      return std::get<tamblor::Decimal>(valor_).ATexto();
    case Tipo::Moneda:
      return std::get<tamblor::Moneda>(valor_).ATexto();
    case Tipo::Texto:
      return std::get<QString>(valor_);
    case Tipo::Fecha: {
      const QDateTime& f = std::get<QDateTime>(valor_);
      if (f.time() == QTime(0, 0)) return f.toString(QStringLiteral("dd/MM/yyyy"));
      return f.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case Tipo::Diccionario:
    case Tipo::Coleccion:
      return {};
  }
  return {};
}

int64_t Variante::AEntero() const {
  switch (tipo()) {
    case Tipo::Booleano:
      // True counts as -1, both here and in ADouble.
      return std::get<bool>(valor_) ? -1 : 0;
    case Tipo::Entero:
      return std::get<int64_t>(valor_);
    case Tipo::Doble:
      // Doubles, Decimals and Monedas round half away from zero; text that is no number gives 0.
      return static_cast<int64_t>(std::llround(std::get<double>(valor_)));
    case Tipo::Decimal:
      return static_cast<int64_t>(std::llround(std::get<tamblor::Decimal>(valor_).ADouble()));
    case Tipo::Moneda:
      return static_cast<int64_t>(std::llround(std::get<tamblor::Moneda>(valor_).ADouble()));
    case Tipo::Texto: {
      auto d = TextoANumero(std::get<QString>(valor_));
      return d ? static_cast<int64_t>(std::llround(*d)) : 0;
    }
    default:
      return 0;
  }
}

double Variante::ADouble() const {
  switch (tipo()) {
    case Tipo::Booleano:
      return std::get<bool>(valor_) ? -1.0 : 0.0;
    case Tipo::Entero:
      return static_cast<double>(std::get<int64_t>(valor_));
    case Tipo::Doble:
      return std::get<double>(valor_);
    case Tipo::Decimal:
      return std::get<tamblor::Decimal>(valor_).ADouble();
    case Tipo::Moneda:
      return std::get<tamblor::Moneda>(valor_).ADouble();
    case Tipo::Texto:
      return TextoANumero(std::get<QString>(valor_)).value_or(0.0);
    default:
      return 0.0;
  }
}

tamblor::Moneda Variante::AMoneda() const {
  switch (tipo()) {
    case Tipo::Moneda:
      return std::get<tamblor::Moneda>(valor_);
    case Tipo::Entero:
      // Whole numbers scale straight to ten-thousandths, while Decimals and texts take the exact
      // text route; anything unreadable gives zero.
      return tamblor::Moneda{std::get<int64_t>(valor_) * 10000};
    case Tipo::Decimal:
      return tamblor::Moneda::DesdeTexto(std::get<tamblor::Decimal>(valor_).ATexto()).value_or(tamblor::Moneda{});
    case Tipo::Texto: {
      QString t = std::get<QString>(valor_).trimmed();
      t.replace(u',', u'.');
      return tamblor::Moneda::DesdeTexto(t).value_or(tamblor::Moneda{});
    }
    default:
      // Other kinds go through ADouble: true becomes -10000 ten-thousandths, and Empty, Null or a
      // date becomes zero.
      return tamblor::Moneda::DesdeDouble(ADouble());
  }
}

bool Variante::ABooleano() const {
  switch (tipo()) {
    case Tipo::Booleano:
      return std::get<bool>(valor_);
    case Tipo::Texto: {
      const QString t = std::get<QString>(valor_).trimmed();
      // "true" and "verdadero" in any case are true. Other text counts by its number, so "0,0" is
      // false, and so is "Falso", which is no number.
      if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
          t.compare(QStringLiteral("verdadero"), Qt::CaseInsensitive) == 0)
        return true;
      return ADouble() != 0.0;
    }
    default:
      return ADouble() != 0.0;
  }
}

QDateTime Variante::AFecha() const {
  switch (tipo()) {
    case Tipo::Fecha:
      return std::get<QDateTime>(valor_);
    case Tipo::Texto: {
      const QString t = std::get<QString>(valor_).trimmed();
      // Formats are tried in order and the first valid result wins; text that none of them reads
      // gives an invalid date.
      for (const char* formato : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
                                  "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy"}) {
        QDateTime f = QDateTime::fromString(t, QString::fromLatin1(formato));
        if (f.isValid()) return f;
      }
      return {};
    }
    default:
      return {};
  }
}

std::shared_ptr<Diccionario> Variante::ComoDiccionario() const {
  if (auto p = std::get_if<std::shared_ptr<tamblor::Diccionario>>(&valor_)) return *p;
  return nullptr;
}

std::shared_ptr<Coleccion> Variante::ComoColeccion() const {
  if (auto p = std::get_if<std::shared_ptr<tamblor::Coleccion>>(&valor_)) return *p;
  return nullptr;
}

// std::variant equality needs the same alternative, so an Entero 1 and a Doble 1.0 are not equal.
bool operator==(const Variante& a, const Variante& b) { return a.valor_ == b.valor_; }

bool Diccionario::Existe(const QString& clave) const { return claves_.contains(clave, Qt::CaseSensitive); }

bool Diccionario::Agregar(const QString& clave, Variante valor) {
  // A duplicate key is refused and the stored value kept; Asignar overwrites instead.
  if (Existe(clave)) return false;
  claves_.append(clave);
  valores_.push_back(std::move(valor));
  return true;
}

Variante Diccionario::Item(const QString& clave) const {
  qsizetype i = claves_.indexOf(clave);
  // A missing key gives the default, empty Variante.
  return i < 0 ? Variante() : valores_[static_cast<size_t>(i)];
}

void Diccionario::Asignar(const QString& clave, Variante valor) {
  qsizetype i = claves_.indexOf(clave);
  if (i < 0) {
    Agregar(clave, std::move(valor));
  } else {
    valores_[static_cast<size_t>(i)] = std::move(valor);
  }
}

}  // namespace tamblor
