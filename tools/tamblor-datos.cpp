// tamblor-datos: creates a data folder for the embedded engine.
//   tamblor-datos <carpeta> [--base Hotel] [--demo] [--huespedes N] [--articulos N] [--estadisticas] [--si-falta]
#include "db/CrearBase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// Exit code 2 marks a usage error, apart from 1 for a failed creation.
int Uso(QTextStream& err) {
  err << "Uso: tamblor-datos <carpeta> [--base Hotel] [--demo] [--huespedes N] [--articulos N] [--estadisticas] [--si-falta]\n"
         "  --base N        nombre de la base (archivo <carpeta>/N.db), Hotel si se omite\n"
         "  --demo          carga los datos de demostración\n"
         "  --huespedes N   agrega N huéspedes generados (pruebas de rendimiento)\n"
         "  --articulos N   agrega N artículos generados, con stock y precios\n"
         "  --estadisticas  crea también la base de estadísticas\n"
         "  --si-falta      no hace nada si la base ya existe\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout), err(stderr);
  // mid(1) drops the program's own name.
  QStringList args = app.arguments().mid(1);

  QString carpeta, base = QStringLiteral("Hotel");
  tamblor::datos::OpcionesDatos o;
  bool estadisticas = false, siFalta = false;
  // The options that take a value match only when one follows; otherwise they fall to the last
  // branch and end in usage. The first bare argument is the folder, and a second one is also a
  // usage error.
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--demo")) {
      o.demo = true;
    } else if (a == QLatin1String("--estadisticas")) {
      estadisticas = true;
    } else if (a == QLatin1String("--si-falta")) {
      siFalta = true;
    } else if (a == QLatin1String("--base") && i + 1 < args.size()) {
      base = args[++i];
    } else if (a == QLatin1String("--huespedes") && i + 1 < args.size()) {
      bool ok = false;
      o.huespedes = args[++i].toLongLong(&ok);
      // A non-number or a negative count is rejected.
      if (!ok || o.huespedes < 0) return Uso(err);
    } else if (a == QLatin1String("--articulos") && i + 1 < args.size()) {
      bool ok = false;
      o.articulos = args[++i].toLongLong(&ok);
      if (!ok || o.articulos < 0) return Uso(err);
    } else if (!a.startsWith(QLatin1String("--")) && carpeta.isEmpty()) {
      carpeta = a;
    } else {
      return Uso(err);
    }
  }
  // The base becomes a file name inside the folder, so separators are refused.
  if (carpeta.isEmpty() || base.isEmpty() || base.contains(QLatin1Char('/')) || base.contains(QLatin1Char('\\')))
    return Uso(err);

  const QString archivo = QDir(carpeta).filePath(base + QStringLiteral(".db"));
  // This returns before the statistics base is considered, so --si-falta with an existing main
  // base creates nothing.
  if (siFalta && QFileInfo::exists(archivo)) return 0;

  QElapsedTimer reloj;
  reloj.start();
  // A half-built file would pass for a good one on the next --si-falta.
  auto borrar = [&](const QString& nombre) {
    // Removes the database together with its -wal and -shm companion files.
    for (const char* extra : {".db", ".db-wal", ".db-shm"}) QFile::remove(QDir(carpeta).filePath(nombre + QLatin1String(extra)));
  };
  QString error = tamblor::datos::CrearBase(carpeta, base, o);
  if (!error.isEmpty()) borrar(base);
  const QString estad = QString::fromLatin1(tamblor::datos::kBaseEstadisticas);
  // With --si-falta, an existing statistics base is left as it is.
  if (error.isEmpty() && estadisticas && (!siFalta || !QFileInfo::exists(QDir(carpeta).filePath(estad + ".db")))) {
    error = tamblor::datos::CrearBaseEstadisticas(carpeta);
    if (!error.isEmpty()) borrar(estad);
  }
  if (!error.isEmpty()) {
    err << "tamblor-datos: " << error << "\n";
    // The build step must not stop the build of the program over its demo data.
    return siFalta ? 0 : 1;
  }
  out << "Base " << QDir::toNativeSeparators(QFileInfo(archivo).absoluteFilePath()) << " creada en "
      << reloj.elapsed() << " ms\n";
  return 0;
}
