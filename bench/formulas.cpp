// The time of one Formula call, as the median of many calls on one object,
// and the resident memory before and after each run.
//
//   bench_formulas [veces]   (default 100000; the 500 terms run veces/1000)
#include "util/cFormulas.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

using namespace tamblor;

namespace {

// Resident memory in KB, from the kernel's view of this process.
long MemoriaKb() {
  std::ifstream statm("/proc/self/statm");
  long total = 0, residente = 0;
  statm >> total >> residente;
  return residente * 4;
}

void Medir(const char* nombre, const QString& formula, long veces) {
  cFormulas f(u'.', [] { return 0.5f; });
  QString resultado = f.Formula(formula);  // tables and caches warmed once
  // The timings' own room is taken before the memory is read.
  std::vector<double> us(static_cast<size_t>(veces), 0.0);
  const long antes = MemoriaKb();
  for (long i = 0; i < veces; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    resultado = f.Formula(formula);
    const auto t1 = std::chrono::steady_clock::now();
    us[static_cast<size_t>(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
  }
  const long despues = MemoriaKb();
  std::sort(us.begin(), us.end());
  const double mediana = us[us.size() / 2];
  const double p95 = us[us.size() * 95 / 100];
  std::printf("%-48s %9ld %12.2f %12.2f %10ld %10ld  = %s\n", nombre, veces, mediana, p95, antes, despues,
              qPrintable(resultado.left(24)));
}

}  // namespace

int main(int argc, char** argv) {
  const long veces = argc > 1 ? std::max(1L, std::atol(argv[1])) : 100000;
  QString quinientos = QStringLiteral("1");
  for (int i = 1; i < 500; ++i) quinientos += QStringLiteral("+1");
  std::printf("%-48s %9s %12s %12s %10s %10s\n", "fórmula", "llamadas", "mediana µs", "p95 µs", "KB antes",
              "KB después");
  Medir("1+2*3", QStringLiteral("1+2*3"), veces);
  Medir("x=5:y=x*2:x+y", QStringLiteral("x=5:y=x*2:x+y"), veces);
  Medir("Sum(1,...,8)*Max(3,7)/LogX(1000,10)", QStringLiteral("Sum(1,2,3,4,5,6,7,8)*Max(3,7)/LogX(1000,10)"), veces);
  Medir("1+1+...+1 (500 términos)", quinientos, std::max(1L, veces / 1000));
  return 0;
}
