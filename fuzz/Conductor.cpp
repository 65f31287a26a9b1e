// The driver every fuzz target is linked to. A target only defines
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano);
//
// (the libFuzzer convention, so the same file also builds with clang's
// -fsanitize=fuzzer). This driver gives main(): it runs every input of the
// seed corpus, then random mutations of them until the time is up. The
// targets are built with the address and undefined-behaviour sanitizers,
// which stop the process at the first fault; the input that caused it is
// written first to "falla-<objetivo>-<n>" in the current folder.
//
//   fuzz_<objetivo> [-segundos N] [-semilla S] [-largo L] [carpeta o archivo ...]
//
// With -segundos 0 only the given inputs run (to replay a saved failure).
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <sys/time.h>
#include <unistd.h>

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define TAMBLOR_CON_SANITIZADOR 1
#endif
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano);

namespace {

namespace fs = std::filesystem;

// The input being run, kept where a fault handler can reach it.
const std::string* gActual = nullptr;
std::string gObjetivo = "objetivo";

void GuardarActual() {
  if (!gActual) return;
  const std::string nombre = "falla-" + gObjetivo + "-" + std::to_string(std::hash<std::string>{}(*gActual) % 1000000007u);
  if (std::FILE* f = std::fopen(nombre.c_str(), "wb")) {
    std::fwrite(gActual->data(), 1, gActual->size(), f);
    std::fclose(f);
    std::fprintf(stderr, "\n*** entrada que falló guardada en %s (%zu bytes)\n", nombre.c_str(), gActual->size());
  }
}

void AlFallar(int senal) {
  GuardarActual();
  std::signal(senal, SIG_DFL);
  std::raise(senal);
}

// One input may take this long (TAMBLOR_FUZZ_LIMITE_MS, 5 s by default):
// a hang is a fault like a crash.
void AlExcederTiempo(int) {
  static const char aviso[] = "\n*** una entrada excedió el tiempo por llamada\n";
  [[maybe_unused]] auto n = write(2, aviso, sizeof aviso - 1);
  GuardarActual();
  std::abort();
}

itimerval LimitePorLlamada() {
  static const long ms = [] {
    const char* v = std::getenv("TAMBLOR_FUZZ_LIMITE_MS");
    const long n = v ? std::atol(v) : 0;
    return n > 0 ? n : 5000L;
  }();
  itimerval t{};
  t.it_value.tv_sec = ms / 1000;
  t.it_value.tv_usec = (ms % 1000) * 1000;
  return t;
}

void Correr(const std::string& entrada) {
  gActual = &entrada;
  const itimerval limite = LimitePorLlamada();
  const itimerval cero{};
  setitimer(ITIMER_REAL, &limite, nullptr);
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(entrada.data()), entrada.size());
  setitimer(ITIMER_REAL, &cero, nullptr);
  gActual = nullptr;
}

std::string Leer(const fs::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Bytes that matter to text readers: quotes, brackets, separators, line
// ends, comment marks, escapes, multi-byte starts and a NUL.
const char kInteresantes[] = "'\"[](){};,.-/*@=%_\\\r\n\t \0\xC3\xE2\xF0\xFF";

class Mutador {
 public:
  Mutador(uint64_t semilla, size_t largo) : azar_(semilla), largo_(largo) {}

  std::string Mutar(const std::string& base, const std::vector<std::string>& corpus) {
    std::string s = base;
    const int veces = 1 + static_cast<int>(Hasta(4));
    for (int v = 0; v < veces; ++v) Una(s, corpus);
    if (s.size() > largo_) s.resize(largo_);
    return s;
  }

  size_t Hasta(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(azar_); }

 private:
  char Byte() {
    if (Hasta(2) == 0) return kInteresantes[Hasta(sizeof kInteresantes - 1)];
    return static_cast<char>(Hasta(256));
  }

  void Una(std::string& s, const std::vector<std::string>& corpus) {
    switch (Hasta(8)) {
      case 0:  // flip a bit
        if (!s.empty()) s[Hasta(s.size())] ^= static_cast<char>(1u << Hasta(8));
        break;
      case 1:  // change a byte
        if (!s.empty()) s[Hasta(s.size())] = Byte();
        break;
      case 2:  // insert a byte
        s.insert(s.begin() + static_cast<long>(Hasta(s.size() + 1)), Byte());
        break;
      case 3:  // delete a run
        if (!s.empty()) {
          const size_t i = Hasta(s.size());
          s.erase(i, 1 + Hasta(std::min<size_t>(16, s.size() - i)));
        }
        break;
      case 4:  // cut the end: statements and documents left short
        if (!s.empty()) s.resize(Hasta(s.size()));
        break;
      case 5:  // repeat a piece
        if (!s.empty()) {
          const size_t i = Hasta(s.size());
          const std::string trozo = s.substr(i, 1 + Hasta(32));
          s.insert(Hasta(s.size() + 1), trozo);
        }
        break;
      case 6:  // a piece of another input
        if (!corpus.empty()) {
          const std::string& o = corpus[Hasta(corpus.size())];
          if (!o.empty()) {
            const size_t i = Hasta(o.size());
            s.insert(Hasta(s.size() + 1), o.substr(i, 1 + Hasta(64)));
          }
        }
        break;
      default:  // swap two bytes
        if (s.size() > 1) std::swap(s[Hasta(s.size())], s[Hasta(s.size())]);
        break;
    }
  }

  std::mt19937_64 azar_;
  size_t largo_;
};

}  // namespace

int main(int argc, char** argv) {
  double segundos = 10;
  uint64_t semilla = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  size_t largo = 4096;
  std::vector<fs::path> rutas;
  gObjetivo = fs::path(argv[0]).filename().string();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-segundos" && i + 1 < argc) segundos = std::atof(argv[++i]);
    else if (a == "-semilla" && i + 1 < argc) semilla = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "-largo" && i + 1 < argc) largo = std::strtoull(argv[++i], nullptr, 10);
    else rutas.emplace_back(a);
  }

#ifdef TAMBLOR_CON_SANITIZADOR
  __sanitizer_set_death_callback(&GuardarActual);
#endif
  for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) std::signal(s, &AlFallar);
  std::signal(SIGALRM, &AlExcederTiempo);

  std::vector<std::string> corpus;
  for (const fs::path& r : rutas) {
    std::error_code e;
    if (fs::is_directory(r, e)) {
      std::vector<fs::path> archivos;
      for (const auto& x : fs::directory_iterator(r))
        if (x.is_regular_file()) archivos.push_back(x.path());
      std::sort(archivos.begin(), archivos.end());
      for (const fs::path& x : archivos) corpus.push_back(Leer(x));
    } else if (fs::is_regular_file(r, e)) {
      corpus.push_back(Leer(r));
    } else {
      std::fprintf(stderr, "%s: no existe %s\n", gObjetivo.c_str(), r.string().c_str());
      return 2;
    }
  }
  if (corpus.empty()) corpus.emplace_back();

  for (const std::string& c : corpus) Correr(c);
  std::printf("%s: %zu entradas del corpus, semilla %llu\n", gObjetivo.c_str(), corpus.size(),
              static_cast<unsigned long long>(semilla));
  if (segundos <= 0) return 0;

  // Without coverage to guide it, the pool drifts: now and then a mutated
  // input joins it, so that mutations pile up beyond the seeds.
  Mutador m(semilla, largo);
  std::vector<std::string> pozo = corpus;
  const auto fin = std::chrono::steady_clock::now() + std::chrono::duration<double>(segundos);
  unsigned long long corridas = 0;
  while (std::chrono::steady_clock::now() < fin) {
    for (int k = 0; k < 64; ++k) {
      const std::string entrada = m.Mutar(pozo[m.Hasta(pozo.size())], pozo);
      Correr(entrada);
      ++corridas;
      if (m.Hasta(16) == 0) {
        if (pozo.size() < 4096) pozo.push_back(entrada);
        else if (pozo.size() > corpus.size()) pozo[corpus.size() + m.Hasta(pozo.size() - corpus.size())] = entrada;
      }
    }
  }
  std::printf("%s: %llu entradas mutadas en %.0f s, sin fallas\n", gObjetivo.c_str(), corridas, segundos);
  return 0;
}
