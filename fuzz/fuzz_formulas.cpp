// Fuzz target of the formula evaluator: any text handed to Formula ends, in
// a short time, with a result or one of the runtime's numbered errors, and
// with nothing the sanitizers object to.
//
// LLVMFuzzerTestOneInput serves libFuzzer or a shared driver; built without
// TAMBLOR_FUZZ_SIN_MAIN, the file carries its own small driver (below).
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

long long gMasLentoMs = 0;  // the slowest input so far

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
  if (ms > gMasLentoMs) gMasLentoMs = ms;
  if (ms > LimiteMs()) {
    std::fprintf(stderr, "fuzz_formulas: %lld ms para la entrada:\n", static_cast<long long>(ms));
    Escapado(stderr, datos, tamano);
    std::abort();
  }
  return 0;
}

#ifndef TAMBLOR_FUZZ_SIN_MAIN

// A small driver for builds without libFuzzer: runs the seed files, their
// truncations, then random mutations of them for a while.
//
//   fuzz_formulas [-segundos=N] [-semilla=N] archivo-o-carpeta...

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define TAMBLOR_FUZZ_CON_SANITIZER 1
#endif
#endif

namespace {

using Entrada = std::string;

Entrada gActual;  // what runs now, shown when the run dies

void MostrarActual() {
  std::fprintf(stderr, "fuzz_formulas: la entrada que falló:\n");
  Escapado(stderr, reinterpret_cast<const uint8_t*>(gActual.data()), gActual.size());
}

void Ejecutar(const Entrada& e) {
  gActual = e;
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(e.data()), e.size());
}

// Pieces the evaluator gives meaning to.
const char* const kPiezas[] = {
    "+", "-", "*", "/", "\\", "^", "%", "(", ")", "\"", ":", "=", ",", ".", " ", "@", "E+", "E-", "E+05", "0", "1",
    "2", "9", "0.5", "1.234,5", "1E-300", "79228162514264337593543950335", "x", "y", "x=", "x=x+", "Pi", "Sum(",
    "Subs(", "Mult(", "Max(", "Min(", "Rnd", "Bin(", "Dec2Bin(", "Dec2Bin2(", "LogX(", "Grados2Radianes(", "Int(",
    "Fix(", "Abs(", "Sgn(", "Sqr(", "Cos(", "Sin(", "Tan(", "Atn(", "Exp(", "Log(", "Ln(", "Log10(", "Round(", "Hex(",
    "Dec2Hex(", "Oct(", "Dec2Oct(", "Bin2Dec(", "Hex2Dec(", "Oct2Dec(", "Sec(", "CoSec(", "CoTan(", "FF", "&H", "...",
};

Entrada Mutar(const std::vector<Entrada>& semillas, std::mt19937& azar) {
  auto uno = [&](size_t n) { return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(azar); };
  Entrada e = semillas[uno(semillas.size())];
  const int cambios = 1 + static_cast<int>(uno(6));
  for (int i = 0; i < cambios; ++i) {
    switch (uno(7)) {
      case 0:  // a piece inserted
        e.insert(uno(e.size() + 1), kPiezas[uno(std::size(kPiezas))]);
        break;
      case 1:  // a stretch removed
        if (!e.empty()) {
          const size_t p = uno(e.size());
          e.erase(p, 1 + uno(std::min<size_t>(8, e.size() - p)));
        }
        break;
      case 2:  // truncated
        e.resize(uno(e.size() + 1));
        break;
      case 3:  // one byte changed
        if (!e.empty()) e[uno(e.size())] = static_cast<char>(uno(256));
        break;
      case 4: {  // a stretch repeated
        if (e.empty()) break;
        const size_t p = uno(e.size());
        const Entrada trozo = e.substr(p, 1 + uno(std::min<size_t>(16, e.size() - p)));
        for (size_t r = 1 + uno(8); r > 0; --r) e.insert(p, trozo);
        break;
      }
      case 5: {  // spliced with another seed
        const Entrada& otra = semillas[uno(semillas.size())];
        e = e.substr(0, uno(e.size() + 1)) + otra.substr(uno(otra.size() + 1));
        break;
      }
      default:  // a random run of pieces
        for (size_t r = 1 + uno(10); r > 0; --r) e += kPiezas[uno(std::size(kPiezas))];
        break;
    }
  }
  if (e.size() > kLargoMaximo) e.resize(kLargoMaximo);
  return e;
}

void Cargar(const QString& ruta, std::vector<Entrada>& semillas) {
  const QFileInfo info(ruta);
  if (info.isDir()) {
    for (const QFileInfo& f : QDir(ruta).entryInfoList(QDir::Files, QDir::Name)) Cargar(f.filePath(), semillas);
    return;
  }
  QFile archivo(ruta);
  if (archivo.open(QIODevice::ReadOnly)) semillas.push_back(archivo.readAll().toStdString());
}

}  // namespace

int main(int argc, char** argv) {
  long segundos = 10;
  unsigned semilla = std::random_device{}();
  std::vector<Entrada> semillas;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("-segundos=", 0) == 0) segundos = std::atol(a.c_str() + 10);
    else if (a.rfind("-semilla=", 0) == 0) semilla = static_cast<unsigned>(std::strtoul(a.c_str() + 9, nullptr, 10));
    else Cargar(QString::fromLocal8Bit(argv[i]), semillas);
  }
#ifdef TAMBLOR_FUZZ_CON_SANITIZER
  __sanitizer_set_death_callback(MostrarActual);
#endif
  std::set_terminate([] {
    MostrarActual();
    std::abort();
  });
  if (semillas.empty()) semillas.push_back("1+2*3");
  std::printf("fuzz_formulas: %zu semillas, semilla aleatoria %u, %ld s\n", semillas.size(), semilla, segundos);

  long corridas = 0;
  for (const Entrada& s : semillas) {
    for (size_t largo = 0; largo <= s.size(); ++largo) {
      Ejecutar(s.substr(0, largo));
      ++corridas;
    }
  }
  std::mt19937 azar(semilla);
  const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
  std::vector<Entrada> fondo = semillas;
  while (std::chrono::steady_clock::now() < fin) {
    const Entrada e = Mutar(fondo, azar);
    Ejecutar(e);
    ++corridas;
    // Some mutants become seeds themselves, so that changes pile up.
    if (corridas % 16 == 0) {
      if (fondo.size() < 512) fondo.push_back(e);
      else fondo[static_cast<size_t>(corridas / 16) % fondo.size()] = e;
    }
  }
  std::printf("fuzz_formulas: %ld corridas sin fallas; la más lenta, %lld ms\n", corridas, gMasLentoMs);
  return 0;
}

#endif  // TAMBLOR_FUZZ_SIN_MAIN
