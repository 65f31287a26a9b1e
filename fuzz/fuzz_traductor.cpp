// The T-SQL translator, the password mask and the script runner's reading
// of words: any text, as a script line or a statement could hold it. The
// translation kept (by its text, or by its shape from an earlier input of
// the same shape) must be the one made anew, to every field. What
// translates is also run on an empty in-memory database, so that a text the
// engine would loop on, or crash with, is met here.
#include "core/ScriptSQL.h"
#include "datos/MotorSqlite.h"
#include "tsql/MascaraClaves.h"
#include "tsql/TraductorTSql.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Each input gets this many virtual-machine steps in all (counted in the
// handler's units): a recursive query without end is no fault, only slow.
constexpr int kPasosPorEntrada = 20000;
int gPasos = 0;

int Progreso(void*) { return ++gPasos > kPasosPorEntrada ? 1 : 0; }

void Correr(const QString& texto) {
  // CREATE DATABASE and USE make files: in a folder of this run only.
  static QTemporaryDir carpeta;
  static const bool fijada = [] {
    qputenv("TAMBLOR_DATOS", carpeta.path().toUtf8());
    sqlite3_hard_heap_limit64(256LL * 1024 * 1024);
    return true;
  }();
  (void)fijada;
  tamblor::MotorSqlite motor;
  tamblor::ErroresADO errores;
  if (!motor.Abrir(tamblor::ParametrosConexion{}, errores)) return;
  motor.FijarTiempoEspera(1);
  gPasos = 0;
  sqlite3_progress_handler(motor.handle(), 100, Progreso, nullptr);
  sqlite3_limit(motor.handle(), SQLITE_LIMIT_LENGTH, 1 << 20);
  tamblor::ResultadoConsulta resultado;
  long afectados = 0;
  motor.Ejecutar(texto, {}, &resultado, &afectados, errores);
}

bool Iguales(const tamblor::ResultadoTraduccion& a, const tamblor::ResultadoTraduccion& b) {
  if (a.error != b.error || a.errorNativo != b.errorNativo || a.sentencias.size() != b.sentencias.size()) return false;
  for (size_t i = 0; i < a.sentencias.size(); ++i) {
    const tamblor::SentenciaSqlite& x = a.sentencias[i];
    const tamblor::SentenciaSqlite& y = b.sentencias[i];
    if (x.clase != y.clase || x.sql != y.sql || x.argumentos != y.argumentos || x.original != y.original ||
        x.condicion != y.condicion || x.guardas != y.guardas || x.bases != y.bases || x.sinNombre != y.sinNombre ||
        x.fechas != y.fechas || x.tipos != y.tipos)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(tamano));
  // Twice through the kept translations: the second answer is the kept one.
  const tamblor::ResultadoTraduccion nueva = tamblor::TraducirLoteSinCache(texto);
  for (int vez = 0; vez < 2; ++vez) {
    if (!Iguales(tamblor::TraducirLote(texto), nueva)) {
      std::fprintf(stderr, "la traducción guardada no es la hecha de nuevo (vez %d)\n", vez + 1);
      std::abort();
    }
  }
  (void)tamblor::TraducirLoteLiteral(texto);
  (void)tamblor::EnmascararClaves(texto);
  (void)tamblor::EsComandoEliminacion(texto);
  const qsizetype mitad = texto.size() / 2;
  (void)tamblor::InicioInsertInto(texto.left(mitad), texto.mid(mitad));
  Correr(texto);
  return 0;
}
