// The JSON reader, and the writer on what it read: a reply from a web
// service can hold anything.
#include "util/JSON.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(tamano));
  try {
    const tamblor::Variante v = tamblor::ParsearJSON(texto);
    const QString escrito = tamblor::ConvertirAJSON(v);
    (void)tamblor::ParsearJSON(escrito);
  } catch (...) {
    // A malformed document is refused with an error: that is the reader's answer.
  }
  return 0;
}
