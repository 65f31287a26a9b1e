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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  if (tamano > kLargoMaximo) return 0;
  // The first byte picks the decimal separator and the notation flag; the
  // whole input, that byte included, is the formula, one character a byte.
  const bool coma = tamano > 0 && (datos[0] & 1) != 0;
  const bool notacion = tamano == 0 || (datos[0] & 2) == 0;
  const QString texto = QString::fromLatin1(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(tamano));

  const auto inicio = std::chrono::steady_clock::now();
  tamblor::cFormulas f(coma ? QChar(u',') : QChar(u'.'), [] { return 0.5f; });
  f.NotacionCientifica(notacion);
  Llamar([&] { f.Formula(texto); });
  // A second call sees the variables and the mark the first one left.
  Llamar([&] { f.Formula(texto); });
  Llamar([&] { f.Calcular(texto); });
  Llamar([&] { f.FunctionVal(QStringLiteral("@") + texto); });
  Llamar([&] { f.Bin2Dec(texto); });

  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
  if (ms > LimiteMs()) {
    std::fprintf(stderr, "fuzz_formulas: %lld ms para la entrada:\n", static_cast<long long>(ms));
    Escapado(stderr, datos, tamano);
    std::abort();
  }
  return 0;
}
