// An export killed at any moment leaves no broken workbook under a final
// name: this test program, started again as a child, exports a big grid
// over and over, and is killed (SIGKILL) at random moments.
#include "grid/ExportarExcel.h"
#include "grid/MsFlexGrid.h"

#include "comun/Escritorio.h"
#include "comun/Guion.h"
#include "comun/LectorXlsx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

using namespace tamblor;

namespace {

constexpr const char* kVariableHijo = "TAMBLOR_HIJO_EXPORTAR";
constexpr int kMatanzas = 25;

// Run only as the child: exports until it is killed (or a safety count).
TEST(ExportacionInterrumpida, DISABLED_HijoQueExporta) {
  if (qEnvironmentVariable(kVariableHijo).isEmpty()) GTEST_SKIP();
  pruebas::InstalarGuion();
  pruebas::Escritorio escritorio;
  TablaFlex vista;
  ModeloPagina modelo;
  MsFlexGrid flex(&vista, &modelo);
  QStringList enc{QString(), "Nombre", "Importe", "Fecha", "Documento", "Nota"};
  std::vector<QStringList> filas;
  for (int r = 1; r <= 4000; ++r)
    filas.push_back({QString::number(r), QStringLiteral("Huésped %1").arg(r), QStringLiteral("%1,25").arg(r),
                     QStringLiteral("25/12/2024"), QStringLiteral("0%1").arg(20000000 + r), QString(40, u'x')});
  modelo.Cargar(enc, std::move(filas));
  for (int c = 0; c < flex.Cols(); ++c) flex.ColWidth(c, 1500);
  std::printf("listo\n");
  std::fflush(stdout);
  for (int i = 0; i < 200; ++i) ExportarExcel(flex, false, QString(), QString(), -1, -1, -1);
}

// The workbooks that do not read as complete: every part of the package
// there with its checksum right, and the sheet closed.
QStringList Incompletos(const QStringList& archivos) {
  static const char* kRevisor = R"(
import sys, zipfile
for f in sys.argv[1:]:
    try:
        z = zipfile.ZipFile(f)
        nombres = set(z.namelist())
        ok = z.testzip() is None and {'[Content_Types].xml', 'xl/workbook.xml', 'xl/worksheets/sheet1.xml'} <= nombres
        ok = ok and z.read('xl/worksheets/sheet1.xml').rstrip().endswith(b'</worksheet>')
    except Exception:
        ok = False
    if not ok:
        print(f)
)";
  if (archivos.isEmpty()) return {};
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(kRevisor)} + archivos);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {QStringLiteral("(revisor) ") + p.errorString()};
  return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(ExportacionInterrumpida, MatarLaExportacionNoDejaPlanillasRotas) {
  QTemporaryDir carpeta;
  ASSERT_TRUE(carpeta.isValid());
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert(QString::fromLatin1(kVariableHijo), QStringLiteral("1"));
  entorno.insert(QStringLiteral("TEMP"), carpeta.path());
  entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

  for (int i = 0; i < kMatanzas; ++i) {
    QProcess hijo;
    hijo.setProcessEnvironment(entorno);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=ExportacionInterrumpida.DISABLED_HijoQueExporta")});
    ASSERT_TRUE(hijo.waitForStarted(10000));
    QByteArray salida;
    while (!salida.contains("listo") && hijo.waitForReadyRead(20000)) salida += hijo.readAllStandardOutput();
    ASSERT_TRUE(salida.contains("listo")) << salida.toStdString();
    QThread::msleep(QRandomGenerator::global()->bounded(600u));
    hijo.kill();
    ASSERT_TRUE(hijo.waitForFinished(10000));
  }

  const QDir dir(carpeta.path());
  const QStringList terminados = dir.entryList({QStringLiteral("Grilla_*.xlsx")}, QDir::Files | QDir::Hidden);
  QStringList rutas;
  for (const QString& n : terminados) rutas << dir.filePath(n);
  EXPECT_EQ(Incompletos(rutas), QStringList()) << "de " << rutas.size();
  // The kills landed while a workbook was being written: its unfinished
  // file stayed under the other name.
  const QStringList partes = dir.entryList({QStringLiteral(".Grilla_*.part")}, QDir::Files | QDir::Hidden);
  EXPECT_GE(partes.size(), 1);
  for (const QString& n : terminados + partes) {
    EXPECT_EQ(QFileInfo(dir.filePath(n)).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                            QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions())
        << n.toStdString();
  }
  // And one of the finished ones reads whole in another program.
  if (!rutas.isEmpty()) {
    pruebas::LibroLeido libro(rutas.first());
    ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
    EXPECT_EQ(libro.filas, 4001);
  }
}

}  // namespace
