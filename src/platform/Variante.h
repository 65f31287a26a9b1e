// The one value type of field values, JSON trees and untyped arguments.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tamblor {

// Fixed point with four decimals: an amount in ten-thousandths.
struct Moneda {
  int64_t diezmilesimos = 0;

  static Moneda DesdeDouble(double v);
  // Rounded to the nearest ten-thousandth, halves to even; nothing when the
  // value is not finite or beyond the amount's range.
  static std::optional<Moneda> DesdeDoubleAlPar(double v);
  static std::optional<Moneda> DesdeTexto(const QString& texto);  // "." as decimal point
  double ADouble() const { return static_cast<double>(diezmilesimos) / 10000.0; }
  QString ATexto() const;  // "." as decimal point, trailing zeros dropped
  friend bool operator==(Moneda a, Moneda b) { return a.diezmilesimos == b.diezmilesimos; }
  friend auto operator<=>(Moneda a, Moneda b) { return a.diezmilesimos <=> b.diezmilesimos; }
};

// An exact decimal: a 96-bit magnitude with a power-of-ten scale of 0 to 28.
struct Decimal {
  unsigned __int128 magnitud = 0;
  int escala = 0;
  bool negativo = false;

  static constexpr unsigned __int128 kMaximo = (static_cast<unsigned __int128>(1) << 96) - 1;

  // Reads an optional sign, digits with "." as point and an optional exponent.
  // Fails when malformed or beyond the 96-bit range.
  static std::optional<Decimal> DesdeTexto(const QString& texto);
  static Decimal DesdeEntero(int64_t v);
  // The number cifras x 10^exponente (cifras: ASCII digits), rounded half to
  // even to the most places (at most 28) that fit; nullopt beyond the range.
  static std::optional<Decimal> DesdeCifras(const std::string& cifras, int exponente, bool negativo);
  QString ATexto() const;  // "." as decimal point, no exponent, no trailing zeros
  double ADouble() const;
  bool EsCero() const { return magnitud == 0; }
  friend bool operator==(const Decimal& a, const Decimal& b);

  // The four operations, each rounded half to even to the most decimal
  // places (at most 28) that fit the 96-bit magnitude. nullopt when the
  // result is beyond the range, and for Cociente when the divisor is zero.
  static std::optional<Decimal> Suma(const Decimal& a, const Decimal& b);
  static std::optional<Decimal> Resta(const Decimal& a, const Decimal& b);
  static std::optional<Decimal> Producto(const Decimal& a, const Decimal& b);
  static std::optional<Decimal> Cociente(const Decimal& a, const Decimal& b);
};

class Variante;
class Diccionario;
using Coleccion = std::vector<Variante>;

class Variante {
 public:
  enum class Tipo { Empty, Null, Booleano, Entero, Doble, Decimal, Moneda, Texto, Fecha, Diccionario, Coleccion };

  Variante() = default;
  static Variante Nulo();
  Variante(bool v) : valor_(v) {}
  Variante(int v) : valor_(static_cast<int64_t>(v)) {}
  Variante(long v) : valor_(static_cast<int64_t>(v)) {}
  Variante(long long v) : valor_(static_cast<int64_t>(v)) {}
  Variante(double v) : valor_(v) {}
  Variante(tamblor::Decimal v) : valor_(v) {}
  Variante(tamblor::Moneda v) : valor_(v) {}
  Variante(const QString& v) : valor_(v) {}
  Variante(const char* v) : valor_(QString::fromUtf8(v)) {}
  Variante(const QDateTime& v) : valor_(v) {}
  Variante(std::shared_ptr<tamblor::Diccionario> v) : valor_(std::move(v)) {}
  Variante(std::shared_ptr<tamblor::Coleccion> v) : valor_(std::move(v)) {}

  Tipo tipo() const;
  bool EsEmpty() const { return tipo() == Tipo::Empty; }
  bool EsNulo() const { return tipo() == Tipo::Null; }
  bool EsNumero() const;
  bool EsTexto() const { return tipo() == Tipo::Texto; }

  // Conversions as the system's loose typing expects: Null and Empty give
  // "", 0, false; texts are read as numbers where they hold one.
  QString ATexto() const;
  int64_t AEntero() const;
  double ADouble() const;
  tamblor::Moneda AMoneda() const;
  bool ABooleano() const;
  QDateTime AFecha() const;

  const tamblor::Decimal* ComoDecimal() const { return std::get_if<tamblor::Decimal>(&valor_); }
  // The text itself, without a copy; null when the value is no text.
  const QString* ComoTexto() const { return std::get_if<QString>(&valor_); }
  QString* ComoTexto() { return std::get_if<QString>(&valor_); }
  std::shared_ptr<tamblor::Diccionario> ComoDiccionario() const;
  std::shared_ptr<tamblor::Coleccion> ComoColeccion() const;

  friend bool operator==(const Variante& a, const Variante& b);

 private:
  struct Nulo_ {
    friend bool operator==(Nulo_, Nulo_) { return true; }
  };
  using Valor = std::variant<std::monostate, Nulo_, bool, int64_t, double, tamblor::Decimal, tamblor::Moneda, QString,
                             QDateTime, std::shared_ptr<tamblor::Diccionario>, std::shared_ptr<tamblor::Coleccion>>;
  explicit Variante(Valor v) : valor_(std::move(v)) {}
  Valor valor_;
};

// Keys compared exactly; pairs keep the order in which they were added.
class Diccionario {
 public:
  bool Existe(const QString& clave) const;
  // Adding a key that is already present fails (returns false).
  bool Agregar(const QString& clave, Variante valor);
  // A missing key gives Empty.
  Variante Item(const QString& clave) const;
  void Asignar(const QString& clave, Variante valor);
  const QStringList& Claves() const { return claves_; }
  int Cantidad() const { return static_cast<int>(claves_.size()); }

 private:
  QStringList claves_;
  std::vector<Variante> valores_;
};

}  // namespace tamblor
