// Concurrent writers on the embedded database: three processes (three
// workstations) each save guests as the guest editor does, write access
// records and run a transaction that reads before it writes, in a loop, for
// the same time on the same file. Prints each
// process's saves, access records and failures, the total throughput, and
// checks the file afterwards: every access record is there and AUX_ERR,
// where a failed batch is written, is empty.
//
//   bench_escritores [segundos] [procesos]
#include "comun/BaseBench.h"
#include "core/Acceso.h"
#include "core/Sentencias.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "guests/ReglasHuesped.h"
#include "platform/Dialogos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tamblor;

namespace {

// The row count of the table, or -1 when the count query returns no row.
long long Contar(AccesoDatos& a, const QString& tabla) {
  Recordset rs;
  a.AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ") + tabla, rs);
  return rs.Eof() ? -1 : rs.Fields(0).Value().AEntero();
}

// One workstation: its loop, then one line with its counts.
int Escritor(long segundos, quint32 semilla) {
  // Scripted dialogs take the messages the program would show, so a failed access record is seen
  // below as a new entry in the script's records.
  auto dialogos = std::make_unique<DialogosGuionados>();
  DialogosGuionados* guion = dialogos.get();
  InstalarDialogos(std::move(dialogos));
  AccesoDatos& cn = gConexion();
  if (!bench::ConectarBench(cn)) return 1;
  cn.ConexionADO().CommandTimeout(360);  // what start-up sets by default
  // The guest numbers are read once, so every save in the loop picks a guest already in the table.
  std::vector<QString> documentos;
  {
    Recordset rs;
    cn.AbrirRecordset(QStringLiteral("SELECT NroDocumento FROM H_HUESPED"), rs);
    for (; !rs.Eof(); rs.MoveNext()) documentos.push_back(rs.Fields(0).Value().ATexto());
  }
  // With no guests the process exits with 1, and the parent reports it as not finished well.
  if (documentos.empty()) return 1;
  // The parent passes a different seed to each process (1000, 1001, ...), so the workstations pick
  // different guests.
  QRandomGenerator azar(semilla);
  long guardados = 0, accesos = 0, lecturas = 0, fallas = 0;
  QElapsedTimer t;
  t.start();
  // The loop runs for a fixed time on the clock, so a slower process simply makes fewer saves.
  while (t.elapsed() < segundos * 1000) {
    // The guest save: the editor reads the guest, then one transaction.
    const QString doc = documentos[azar.bounded(static_cast<int>(documentos.size()))];
    Recordset rs;
    const bool existe = cn.BuscarRegistro(QStringLiteral("H_HUESPED"), doc, QStringLiteral("NroDocumento"), rs, 8,
                                          QString(), true);
    std::vector<std::pair<QString, QString>> campos;
    for (const char* c : {"NroDocumento", "Nombre", "Telefonos", "Domicilio", "Localidad", "CPostal", "IdProvincia",
                          "idCondIva", "TipoDocumento", "email"}) {
      const QString campo = QString::fromLatin1(c);
      // Fields are copied from the found record (empty when the guest is not found). Only
      // Domicilio gets a random "Calle N", so each save writes a real change.
      QString valor = existe ? rs.Fields(campo).Value().ATexto() : QString();
      if (campo == QLatin1String("Domicilio")) valor = QStringLiteral("Calle %1").arg(azar.bounded(100000));
      campos.emplace_back(campo, valor);
    }
    // The recordset is closed before the save's transaction starts.
    cn.CerrarRecordset(rs);
    bool hayError = false;
    long nroError = 0;
    QString sql, textoError;
    GActualizarDatoScript(huespedes::SentenciasGrabarHuesped(campos, existe), hayError, nroError, false, false, sql, textoError,
                          false);
    if (hayError) ++fallas;
    else ++guardados;
    // A transaction that reads before it writes.
    cn.ConexionADO().Errors().Clear();
    // Apostrophes are doubled inside the literal, so a number a'b becomes 'a''b'.
    const QString lit = QLatin1Char('\'') + DuplicarApostrofes(doc) + QLatin1Char('\'');
    // The batch is split by carriage returns. It counts rows, then updates a guest's Localidad to
    // its own value, so the transaction reads first and then takes a write.
    bool leeYEscribe = cn.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION \r\rSELECT COUNT(*) FROM Control_Acceso\r"
                                                     "UPDATE H_HUESPED SET Localidad = Localidad WHERE NroDocumento = ") +
                                      lit + QStringLiteral("\r"));
    // Commit only when the batch succeeded, otherwise roll back. The call comes first in the && so
    // it always runs, and both steps must succeed for the transaction to count.
    leeYEscribe = cn.EjecutarSQL(leeYEscribe ? QStringLiteral("COMMIT TRANSACTION") : QStringLiteral("ROLLBACK TRANSACTION")) &&
                  leeYEscribe;
    // Errors are cleared so none from this transaction carry into the next save or access record.
    cn.ConexionADO().Errors().Clear();
    if (leeYEscribe) ++lecturas;
    else ++fallas;
    // The access record of a start.
    const size_t antes = guion->registros().size();
    RegistrarAcceso(QString());
    if (guion->registros().size() > antes) ++fallas;
    else ++accesos;
  }
  // Four counts on one line, in the order the parent's sscanf reads them.
  std::printf("%ld %ld %ld %ld\n", guardados, accesos, lecturas, fallas);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Child mode: argv[2] is the data folder, argv[3] the seconds and argv[4] the seed. The folder
  // is set before Escritor connects.
  if (argc > 1 && QByteArray(argv[1]) == "--escritor") {
    qputenv("TAMBLOR_DATOS", argv[2]);
    return Escritor(std::atol(argv[3]), static_cast<quint32>(std::atol(argv[4])));
  }
  const long segundos = argc > 1 ? std::atol(argv[1]) : 30;
  const int procesos = argc > 2 ? std::atoi(argv[2]) : 3;
  QTemporaryDir carpeta;
  qputenv("TAMBLOR_DATOS", carpeta.path().toUtf8());
  datos::OpcionesDatos o;
  o.demo = true;
  const QString error = datos::CrearBase(carpeta.path(), QStringLiteral("Bench"), o);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  // The parent has its own connection, used only to count rows before and after the children run.
  AccesoDatos a;
  if (!bench::ConectarBench(a)) return 1;
  const long long accesosAntes = Contar(a, QStringLiteral("Control_Acceso"));
  const long long erroresAntes = Contar(a, QStringLiteral("AUX_ERR"));

  std::vector<std::unique_ptr<QProcess>> hijos;
  for (int i = 0; i < procesos; ++i) {
    auto p = std::make_unique<QProcess>();
    // The children's errors go straight to the parent's stderr; their stdout is kept for the
    // counts.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(),
             {"--escritor", carpeta.path(), QString::number(segundos), QString::number(1000 + i)});
    hijos.push_back(std::move(p));
  }
  long guardados = 0, accesos = 0, lecturas = 0, fallas = 0;
  bool bien = true;
  for (int i = 0; i < procesos; ++i) {
    QProcess& p = *hijos[static_cast<size_t>(i)];
    // A process is given the run time plus 120 s. On a timeout or a nonzero exit its counts are
    // left out and the run is marked bad.
    if (!p.waitForFinished(static_cast<int>(segundos * 1000 + 120000)) || p.exitCode() != 0) {
      std::fprintf(stderr, "el proceso %d no terminó bien\n", i + 1);
      bien = false;
      continue;
    }
    long g = 0, ac = 0, l = 0, f = 0;
    // Counts missing from the line stay 0.
    std::sscanf(p.readAllStandardOutput().constData(), "%ld %ld %ld %ld", &g, &ac, &l, &f);
    std::printf("proceso %d: %ld huéspedes grabados, %ld accesos registrados, %ld lecturas y escrituras, %ld fallas\n",
                i + 1, g, ac, l, f);
    guardados += g;
    accesos += ac;
    lecturas += l;
    fallas += f;
  }
  const long long accesosNuevos = Contar(a, QStringLiteral("Control_Acceso")) - accesosAntes;
  const long long erroresNuevos = Contar(a, QStringLiteral("AUX_ERR")) - erroresAntes;
  const long total = guardados + accesos + lecturas;
  std::printf("%d procesos, %ld s: %ld grabaciones de huésped, %ld registros de acceso, %ld transacciones que leen y "
              "escriben, %ld fallas\n",
              procesos, segundos, guardados, accesos, lecturas, fallas);
  // Failures are not counted. For example, 900 transactions over 30 s with 3 processes give 30/s
  // in total and 10/s per process.
  std::printf("rendimiento: %.1f transacciones/s en total (%.1f por proceso)\n",
              static_cast<double>(total) / static_cast<double>(segundos),
              static_cast<double>(total) / static_cast<double>(segundos) / procesos);
  std::printf("en el archivo: %lld registros de acceso nuevos, %lld filas nuevas en AUX_ERR\n", accesosNuevos,
              erroresNuevos);
  // The file agrees with the reports only when the new access rows equal the access records the
  // children reported, AUX_ERR gained no rows, and no process counted a failure.
  const bool cuadra = accesosNuevos == accesos && erroresNuevos == 0 && fallas == 0;
  if (!cuadra) std::printf("ERROR: hubo fallas o el archivo no cuadra con lo informado\n");
  return bien && cuadra ? 0 : 1;
}
