// The T-SQL translator, the password mask and the script runner's reading
// of words: any text, as a script line or a statement could hold it.
#include "core/ScriptSQL.h"
#include "tsql/MascaraClaves.h"
#include "tsql/TraductorTSql.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(tamano));
  // Twice through the cache of translations: the second answer is the kept one.
  for (int vez = 0; vez < 2; ++vez) {
    const tamblor::ResultadoTraduccion r = tamblor::TraducirLote(texto);
    for (const tamblor::SentenciaSqlite& s : r.sentencias) (void)s.sql.size();
  }
  (void)tamblor::TraducirLoteLiteral(texto);
  (void)tamblor::EnmascararClaves(texto);
  (void)tamblor::EsComandoEliminacion(texto);
  const qsizetype mitad = texto.size() / 2;
  (void)tamblor::InicioInsertInto(texto.left(mitad), texto.mid(mitad));
  return 0;
}
