// What the benchmarks share: the hotel database with many guests, a plain
// SQLite connection on the same file, and a timer.
#pragma once

#include "db/CrearBase.h"
#include "datos/AccesoDatos.h"
#include "datos/FuncionesSqlite.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace tamblor::bench {

// Runs a statement through the program's connection; false, with its
// first error told, when it fails.
inline bool Ejecutar(AccesoDatos& a, const QString& sql) {
  a.ConexionADO().Errors().Clear();
  a.EjecutarSQL(sql);
  if (a.ConexionADO().Errors().Count() == 0) return true;
  std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(200)), qPrintable(a.ConexionADO().Errors().Item(0).Description));
  return false;
}

// The median of the figures; 0 when there are none.
inline double Mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double Medir(const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The calling thread's processor time so far, in ms: on a machine busy with
// other work it tells the work itself apart from the waiting for a core.
inline double ProcesoMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The processor time of `f`, in ms.
inline double MedirProceso(const std::function<void()>& f) {
  const double inicio = ProcesoMs();
  f();
  return ProcesoMs() - inicio;
}

// Points the data folder at `carpeta` and builds "Bench" there with `huespedes`
// guests unless it is already there; `alAzar` stores them in random order of
// their numbers. False (with the message printed) on failure.
inline bool PrepararBase(const QString& carpeta, long huespedes, bool alAzar = false) {
  qputenv("TAMBLOR_DATOS", carpeta.toUtf8());
  if (QFileInfo::exists(carpeta + "/Bench.db")) return true;
  datos::OpcionesDatos o;
  o.huespedes = huespedes;
  o.huespedesAlAzar = alAzar;
  QElapsedTimer t;
  t.start();
  const QString error = datos::CrearBase(carpeta, QStringLiteral("Bench"), o);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  std::printf("base creada en %.1f s\n", static_cast<double>(t.elapsed()) / 1000.0);
  return true;
}

// The process's resident memory in MB.
inline double ResidenteMB() {
  long paginas = 0, residentes = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &paginas, &residentes) != 2) residentes = 0;
    std::fclose(f);
  }
  return static_cast<double>(residentes) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Hands the allocator's free memory back, so that one figure of memory does
// not carry what an earlier step freed.
inline void DevolverMemoria() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// Connects `a` to the bench database; false (with the error printed) on failure.
inline bool ConectarBench(AccesoDatos& a) {
  a.Conectar();
  a.ConexionADO().DefaultDatabase("Bench");
  if (a.ConexionADO().Errors().Count() == 0 && a.Conectado()) return true;
  if (a.ConexionADO().Errors().Count() > 0)
    std::fprintf(stderr, "%s\n", qPrintable(a.ConexionADO().Errors().Item(0).Description));
  return false;
}

// Plain SQLite on the bench database, with the same collation and functions.
class SqlitePlano {
 public:
  explicit SqlitePlano(const QString& carpeta) {
    sqlite3_open((carpeta + "/Bench.db").toUtf8().constData(), &db_);
    RegistrarFuncionesSqlite(db_);
  }
  ~SqlitePlano() { sqlite3_close(db_); }
  SqlitePlano(const SqlitePlano&) = delete;
  SqlitePlano& operator=(const SqlitePlano&) = delete;

  // The rows the statement returns, or -1 when it does not prepare.
  long Filas(const QString& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) return -1L;
    long n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++n;
    sqlite3_finalize(st);
    return n;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace tamblor::bench
