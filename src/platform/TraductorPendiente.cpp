// Stands in until the translator is built: passes statements through.
#include "platform/FuncionesSqlite.h"
#include "platform/TraductorTSql.h"

namespace tamblor {
void RegistrarFuncionesSqlite(sqlite3*) {}
ResultadoTraduccion TraducirLote(const QString& lote) {
  ResultadoTraduccion r;
  SentenciaSqlite s;
  s.sql = lote;
  s.original = lote;
  r.sentencias.push_back(s);
  return r;
}
}  // namespace tamblor
