// Fuzz target of the formula evaluator: any text handed to Formula ends, in
// a short time, with a result or one of the runtime's numbered errors, and
// with nothing the sanitizers object to.
//
#include "platform/Error.h"
#include "util/cFormulas.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Longer inputs only make each call slower, not different.
constexpr size_t kLargoMaximo = 4096;
// A small share of the runs repeats its input up to a tenth to the whole of
// this length (its second byte says which), where work that grows faster
// than the text shows: the longest text a caller can hand over, the most a
// one-line text box takes.
constexpr qsizetype kLargoRepetido = 32767;

long LimiteMs() {
  static const long limite = [] {
    const char* v = std::getenv("TAMBLOR_FUZZ_LIMITE_MS");
    return v ? std::atol(v) : 5000L;
  }();
  return limite;
}

void Escapado(FILE* salida, const uint8_t* datos, size_t tamano) {
  for (size_t i = 0; i < tamano; ++i) {
    const unsigned c = datos[i];
    if (c >= 32 && c < 127 && c != '\\') std::fputc(static_cast<int>(c), salida);
    else std::fprintf(salida, "\\x%02x", c);
  }
  std::fputc('\n', salida);
}

template <typename F>
void Llamar(F&& paso) {
  try {
    paso();
  } catch (const tamblor::Error&) {
    // The runtime's own errors are an expected way to end.
  }
}

// An input that ran past the limit fails the run like a crash.
int Vigilar(std::chrono::steady_clock::time_point inicio, const uint8_t* datos, size_t tamano) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
  if (ms > LimiteMs()) {
    std::fprintf(stderr, "fuzz_formulas: %lld ms para la entrada:\n", static_cast<long long>(ms));
    Escapado(stderr, datos, tamano);
    std::abort();
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  if (tamano > kLargoMaximo) return 0;
  // The first byte picks the decimal separator and the notation flag; the
  // whole input, that byte included, is the formula, one character a byte.
  const bool coma = tamano > 0 && (datos[0] & 1) != 0;
  const bool notacion = tamano == 0 || (datos[0] & 2) == 0;
  QString texto = QString::fromLatin1(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(tamano));
  const bool largo = tamano > 1 && (datos[0] & 0xF8) == 0xF8;
  if (largo) {
    const qsizetype largoTotal = kLargoRepetido / 10 * (1 + datos[1] % 10);
    const QString pieza = texto.mid(1);
    texto.reserve(largoTotal);
    while (texto.size() < largoTotal) texto += pieza;
    texto.truncate(largoTotal);
  }

  const auto inicio = std::chrono::steady_clock::now();
  tamblor::cFormulas f(coma ? QChar(u',') : QChar(u'.'), [] { return 0.5f; });
  f.NotacionCientifica(notacion);
  Llamar([&] { f.Formula(texto); });
  // One call of a long text is enough to show how its cost grows.
  if (largo) return Vigilar(inicio, datos, tamano);
  // A second call sees the variables and the mark the first one left.
  Llamar([&] { f.Formula(texto); });
  Llamar([&] { f.Calcular(texto); });
  Llamar([&] { f.FunctionVal(QStringLiteral("@") + texto); });
  Llamar([&] { f.Bin2Dec(texto); });

  return Vigilar(inicio, datos, tamano);
}
