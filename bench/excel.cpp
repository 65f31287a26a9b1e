// The workbook export of a grid: 10,000 rows by 8 mixed columns through
// ExportarExcel to the closed file, beside libxlsxwriter writing the same
// cells directly in the same run. Medians of several runs.
//
//   bench_excel [filas] [repeticiones]
#include "comun/BaseBench.h"
#include "grid/ExportarExcel.h"
#include "grid/MsFlexGrid.h"
#include "platform/Dialogos.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tamblor;

using bench::Mediana;

namespace {

// The texts a page of guests and their accounts shows.
std::vector<QStringList> Filas(int n) {
  // Each row is eight texts built the way the grid shows them, so the direct writer must parse
  // some of them back into numbers and dates.
  std::vector<QStringList> filas;
  filas.reserve(static_cast<size_t>(n));
  const QDate base(2024, 1, 1);
  for (int i = 1; i <= n; ++i) {
    // Amount and balance use a dot for thousands and a comma for decimals: for i = 1234, the
    // amount is "65.234,34" (1 + 1234 % 90 = 65, then 234, then 34). For i = 334, the balance is
    // "-34,5". The ninth-from-zero field is a 9-digit zero-padded number kept as text.
    filas.push_back({QString::number(i), QStringLiteral("Huésped número %1").arg(i),
                     base.addDays(i % 700).toString(QStringLiteral("dd/MM/yyyy")),
                     QStringLiteral("%1.%2,%3").arg(1 + i % 90).arg(i % 1000, 3, 10, QLatin1Char('0')).arg(i % 100, 2, 10,
                                                                                                       QLatin1Char('0')),
                     QStringLiteral("0341 455-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                     QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0')), QStringLiteral("-%1,5").arg(i % 300),
                     QStringLiteral("huesped%1@correo.com.ar").arg(i)});
  }
  return filas;
}

// The same cells written straight with libxlsxwriter: numbers, dates and
// texts with the export's formats.
void Directo(const QString& ruta, const QStringList& enc, const std::vector<QStringList>& filas) {
  lxw_workbook* wb = workbook_new(ruta.toLocal8Bit().constData());
  // A null name lets libxlsxwriter name the single sheet itself.
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  // Both formats use size 8, and the date one adds a day/month/year number format, so the cells
  // carry the same formats as the export's cells.
  lxw_format* normal = workbook_add_format(wb);
  format_set_font_size(normal, 8);
  lxw_format* fecha = workbook_add_format(wb);
  format_set_font_size(fecha, 8);
  format_set_num_format(fecha, "dd/mm/yyyy");
  // Headers go in row 0, so data rows are shifted one down at fila = r + 1.
  for (int c = 0; c < enc.size(); ++c) worksheet_write_string(ws, 0, lxw_col_t(c), enc[c].toUtf8().constData(), normal);
  for (size_t r = 0; r < filas.size(); ++r) {
    const QStringList& f = filas[r];
    const lxw_row_t fila = lxw_row_t(r + 1);
    worksheet_write_number(ws, fila, 0, f[0].toDouble(), normal);
    worksheet_write_string(ws, fila, 1, f[1].toUtf8().constData(), normal);
    // Parsed with the same pattern Filas used to write it, so the date always parses.
    const QDate d = QDate::fromString(f[2], QStringLiteral("dd/MM/yyyy"));
    lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
    worksheet_write_datetime(ws, fila, 2, &dt, fecha);
    // "65.234,34" loses its dots, then its comma becomes a dot: "65234.34", which becomes
    // 65234.34.
    worksheet_write_number(ws, fila, 3, QString(f[3]).remove('.').replace(',', '.').toDouble(), normal);
    worksheet_write_string(ws, fila, 4, f[4].toUtf8().constData(), normal);
    worksheet_write_string(ws, fila, 5, f[5].toUtf8().constData(), normal);
    // Only the comma is swapped here, since balances have no thousands dot: "-34,5" becomes -34.5.
    worksheet_write_number(ws, fila, 6, QString(f[6]).replace(',', '.').toDouble(), normal);
    worksheet_write_string(ws, fila, 7, f[7].toUtf8().constData(), normal);
  }
  // Closing is what writes the file, so the timed span includes the save.
  workbook_close(wb);
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform lets the widgets be built with no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int veces = argc > 2 ? std::atoi(argv[2]) : 5;
  QTemporaryDir temporal;
  // Anything the process puts under TEMP lands in the temporary folder, which is removed when
  // `temporal` goes out of scope.
  qputenv("TEMP", temporal.path().toUtf8());
  // No box waits for a person: the opening that finds no program is only noted.
  InstalarDialogos(std::make_unique<DialogosGuionados>());

  const QStringList enc = {"ID", "Nombre", "Fecha", "Importe", "Teléfono", "Pasaporte", "Saldo", "Email"};
  const std::vector<QStringList> datos = Filas(n);
  TablaFlex vista;
  vista.resize(1000, 600);
  ModeloPagina modelo;
  MsFlexGrid flex(&vista, &modelo);
  // The model gets an extra first column: an empty header here and a 1-based ordinal on each row
  // below.
  QStringList encabezados{QString()};
  encabezados << enc;
  std::vector<QStringList> filas;
  filas.reserve(datos.size());
  for (size_t i = 0; i < datos.size(); ++i) {
    QStringList f{QString::number(i + 1)};
    f << datos[i];
    filas.push_back(f);
  }
  modelo.Cargar(encabezados, filas);
  // A zero width on column 0 leaves the eight data columns, matching what Directo writes.
  flex.ColWidth(0, 0);  // the ordinal column stays out: the same 8 columns
  for (int c = 1; c < flex.Cols(); ++c) flex.ColWidth(c, 1500);

  std::vector<double> exportar, directo;
  // In every repetition the export runs first and the direct write second; each file is removed
  // before the next timing.
  for (int i = 0; i < veces; ++i) {
    QElapsedTimer t;
    t.start();
    ExportarExcel(flex, true, QString(), QString(), -1, -1, -1);
    exportar.push_back(double(t.nsecsElapsed()) / 1e6);
    QFile::remove(UltimoArchivoExcel());

    const QString ruta = QDir(temporal.path()).filePath(QStringLiteral("directo.xlsx"));
    t.restart();
    Directo(ruta, enc, datos);
    directo.push_back(double(t.nsecsElapsed()) / 1e6);
    QFile::remove(ruta);
  }
  const double me = Mediana(exportar), md = Mediana(directo);
  std::printf("filas %d x 8 columnas, %d corridas (mediana)\n", n, veces);
  std::printf("  ExportarExcel      %8.1f ms\n", me);
  std::printf("  libxlsxwriter solo %8.1f ms\n", md);
  // A value above 1 means the export took longer than writing the same cells directly.
  std::printf("  razón              %8.2f\n", me / md);
  return 0;
}
