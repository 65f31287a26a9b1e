// The time of one Formula call, as the median of many calls on one object,
// and the resident memory before and after each run.
//
//   bench_formulas [veces] [largas]   (default 100000; the 500 terms run
//   veces/1000; each 100,000-character shape runs `largas` times, default 3)
#include "platform/Error.h"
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

// The result, or the runtime error it ends with.
QString Evaluar(cFormulas& f, const QString& formula) {
  try {
    return f.Formula(formula);
  } catch (const Error& e) {
    return QStringLiteral("error %1").arg(e.Numero());
  }
}

void Medir(const char* nombre, const QString& formula, long veces) {
  cFormulas f(u'.', [] { return 0.5f; });
  QString resultado = Evaluar(f, formula);  // tables and caches warmed once
  // The timings' own room is taken before the memory is read.
  std::vector<double> us(static_cast<size_t>(veces), 0.0);
  const long antes = MemoriaKb();
  for (long i = 0; i < veces; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    resultado = Evaluar(f, formula);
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

  // Shapes whose cost once grew faster than their length, 100,000
  // characters each: runs of characters that read as no number, and long
  // chains of one operator.
  const long largas = argc > 2 ? std::max(1L, std::atol(argv[2])) : 3;
  constexpr int kLargo = 100000;
  const auto repetir = [](const QString& pieza, qsizetype largo) {
    QString t;
    while (t.size() < largo) t += pieza;
    t.truncate(largo);
    return t;
  };
  const auto cadena = [&](const QString& op) { return u'2' + repetir(op + u'2', kLargo - 2); };
  Medir("1+ y 99.998 comas", QStringLiteral("1+") + QString(kLargo - 2, u','), largas);
  Medir("99.998 unos y +1", QString(kLargo - 2, u'1') + QStringLiteral("+1"), largas);
  Medir("1+ y \"1.\" x 49.999", QStringLiteral("1+") + repetir(QStringLiteral("1."), kLargo - 2), largas);
  Medir("x= 99.994 unos :x+1", QStringLiteral("x=") + QString(kLargo - 6, u'1') + QStringLiteral(":x+1"), largas);
  Medir("cadena de + (100.000)", cadena(QStringLiteral("+")), largas);
  Medir("cadena de * (100.000)", cadena(QStringLiteral("*")), largas);
  Medir("cadena de ^ (100.000)", cadena(QStringLiteral("^")), largas);
  Medir("cadena de / (100.000)", cadena(QStringLiteral("/")), largas);
  Medir("cadena mixta (100.000)", u'1' + repetir(QStringLiteral("+2*3-4/5%6\\7^1"), kLargo - 1), largas);
  // More of that kind: a run of assignments, nested groups left open, and
  // assignments of empty names, each of which adds a variable.
  const auto trasPrimero = [&](const QString& primero, const QString& pieza) {
    return (primero + repetir(pieza, kLargo)).left(kLargo);
  };
  Medir("asignaciones :g= (100.000)", trasPrimero(QStringLiteral("\u00F8:g="), QStringLiteral(":g=")), largas);
  Medir("grupos abiertos (100.000)",
        trasPrimero(QStringLiteral("\u00F8:\u00F8:/5ogX(1000,10)X(1000,1"), QStringLiteral(":\u00F8:/5ogX(1000,10)X(1000,1")),
        largas);
  Medir("nombres vacíos :=\\\" (100.000)", trasPrimero(QStringLiteral("\u00F8:=\\\""), QStringLiteral(":=\\\"")), largas);
  // Chains of quoted parts: the text after each one is a rest of its own.
  Medir("partes entre comillas \"a\"+1 (100.000)", repetir(QStringLiteral("\"a\"+1"), kLargo), largas);
  Medir("partes entre comillas \"a\"*2 (100.000)", repetir(QStringLiteral("\"a\"*2"), kLargo), largas);
  Medir("comillas y grupos (100.000)",
        trasPrimero(QStringLiteral("\u00FA;C\\\"*:h*(1;}(gPi)+E\u00FF,\u0005ug=*"),
                    QStringLiteral(";C\\\"*:h*(1;}(gPi)+E\u00FF,\u0005ug=*")),
        largas);
  return 0;
}
