// Started by the launcher tests: writes how many arguments it got and each
// of them, one a line, to the file that TAMBLOR_PRUEBA_LINEA names.
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* destino = std::getenv("TAMBLOR_PRUEBA_LINEA");
  if (!destino) return 1;
  std::ofstream f(std::string(destino) + ".tmp", std::ios::binary);
  f << argc - 1 << '\n';
  for (int i = 1; i < argc; ++i) f << argv[i] << '\n';
  f.close();
  // Renamed when complete, so that the test never reads half a file.
  std::rename((std::string(destino) + ".tmp").c_str(), destino);
  return 0;
}
