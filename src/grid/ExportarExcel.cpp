/*
 * Writes the shown columns of an MsFlexGrid to a new .xlsx workbook through libxlsxwriter, then
 * opens it. ExportarExcel keeps the columns wider than 50 (or -1) and creates an owner-only
 * temporary file in the folder CarpetaTemporalErrores gives. AbrirExcel sets the formats,
 * EncabezadoExcel writes title, subtitle and headers, and the rows follow, each text typed by
 * excel::Clasificar. Libro keeps the first library error, which stops the rows; any failure
 * removes the temporary file and warns the user. A clean workbook is renamed without replacing any
 * file and remembered for UltimoArchivoExcel; title, subtitle and header row live in file-scope
 * variables that each export resets.
 */
#include "grid/ExportarExcel.h"

#include "core/ManejoError.h"
#include "core/Servicios.h"
#include "grid/ConsultaPagina.h"
#include "grid/MsFlexGrid.h"
#include "platform/ArchivoPropio.h"
#include "platform/Componentes.h"
#include "platform/Dialogos.h"
#include "platform/InfoEquipo.h"
#include "platform/Programa.h"
#include "platform/VentanaEspera.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <xlsxwriter.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <set>
#include <vector>

namespace tamblor {

namespace excel {

// Tries three forms in turn: a plain number with at most one '.' or ',' as its decimal point,
// thousands grouped by dots with a comma decimal, and thousands grouped by commas with a dot
// decimal. "1.234,5" gives 1234.5, while "1,234" matches the plain form first and gives 1.234.
Celda Clasificar(const QString& texto) {
  Celda c;
  const QString t = texto.trimmed();
  if (t.isEmpty()) return c;
  // A single separator is the decimal point; grouped thousands take the
  // other one as decimal point.
  static const QRegularExpression simple(QStringLiteral(R"(^-?(\d+)(?:([.,])(\d+))?$)"));
  static const QRegularExpression puntos(QStringLiteral(R"(^-?(\d{1,3}(?:\.\d{3})+)(?:,(\d+))?$)"));
  static const QRegularExpression comas(QStringLiteral(R"(^-?(\d{1,3}(?:,\d{3})+)(?:\.(\d+))?$)"));
  QString entera, fraccion;
  if (const auto m = simple.match(t); m.hasMatch()) {
    entera = m.captured(1);
    fraccion = m.captured(3);
  } else if (const auto p = puntos.match(t); p.hasMatch()) {
    entera = p.captured(1).remove(QLatin1Char('.'));
    fraccion = p.captured(2);
  } else if (const auto k = comas.match(t); k.hasMatch()) {
    entera = k.captured(1).remove(QLatin1Char(','));
    fraccion = k.captured(2);
  }
  if (!entera.isEmpty()) {
    // Codes and phone numbers keep their zeros; beyond 15 digits a number
    // would lose some.
    if (entera.size() >= 2 && entera.startsWith(QLatin1Char('0'))) return c;
    // Digits are counted without sign or separators, so 16 digits in all leave the cell as text.
    if (entera.size() + fraccion.size() > 15) return c;
    const QString normal = (t.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString()) + entera +
                           (fraccion.isEmpty() ? QString() : QStringLiteral(".") + fraccion);
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (ok) {
      c.clase = Clase::Numero;
      c.numero = v;
    }
    // A numeric shape that does not convert stays text, without being tried as a date.
    return c;
  }
  // Only texts with no numeric shape are read as dates, through the same reader the grid's search
  // uses.
  if (const auto f = grilla::LeerFecha(t)) {
    c.clase = Clase::Fecha;
    c.fecha = *f;
  }
  return c;
}

// Creation errors point the user to the folder, permission and disk space; temporary-file and zip
// errors point to space and permission; any other code is shown by its number.
QString TextoError(int e) {
  switch (e) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
      return QStringLiteral("el archivo de la planilla no se pudo crear. Verifique que la carpeta exista, que tenga "
                            "permiso para escribir en ella y que haya espacio en el disco.");
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
      return QStringLiteral("el archivo de la planilla no se pudo escribir. Verifique que haya espacio en el disco "
                            "y permiso para escribir en la carpeta.");
    default:
      return QStringLiteral("la biblioteca de planillas devolvió el error %1.").arg(e);
  }
}

// Swaps the low and high bytes of the 24-bit value and drops any higher bits: kRojo 0x0000FF
// becomes 0xFF0000 and kAzul 0xFF0000 becomes 0x0000FF.
unsigned ColorRGB(long color) {
  const unsigned v = static_cast<unsigned>(color) & 0xFFFFFFu;
  return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

}  // namespace excel

namespace {

// Module state of one export.
QString gTituloExcel;
QString gSubtituloExcel;
// The header row, from 1, as EncabezadoExcel leaves it; data row r goes to zero-based sheet row
// gFilaExcel - 1 + r, right below it.
double gFilaExcel = 1;
// The final path of the last export that succeeded; it is cleared when each export starts, so it
// stays empty after a failure.
QString gUltimoArchivo;

constexpr long kRojo = 255;           // &HFF
constexpr long kAzul = 16711680;      // &HFF0000
constexpr unsigned kGris15 = 0xC0C0C0;  // colour index 15
constexpr int kPausaEventos = 50;     // ms between repaints and event pumps

// Keeps whole seconds only; the milliseconds of the time are dropped.
lxw_datetime FechaExcel(const QDateTime& f) {
  return {f.date().year(), f.date().month(), f.date().day(), f.time().hour(), f.time().minute(),
          static_cast<double>(f.time().second())};
}

// A name of our own for each workbook, never built from grid text: the
// stamp, and a number when that name is taken.
QString NombreArchivo(const QString& carpeta, const QString& base, int intento) {
  // Attempt 1 has no suffix and attempt 3 ends "_3.xlsx". Nothing is put between carpeta and base,
  // so carpeta must end in its separator.
  return carpeta + base + (intento > 1 ? QStringLiteral("_") + QString::number(intento) : QString()) +
         QStringLiteral(".xlsx");
}

// The file the library writes: new, owner-only, in the same folder, under a
// name no finished export has, so that a killed export leaves no broken
// workbook behind and nobody can plant a link where it writes. Empty when
// it cannot be made.
QString CrearArchivoTemporal(const QString& carpeta, const QString& base) {
  // Tries up to 100 hidden names: ".base.part", ".base_2.part" and so on. A name taken by a file
  // or a link moves on to the next one; a failure with nothing at that path means the folder
  // refused, and the search ends empty.
  for (int i = 1; i <= 100; ++i) {
    const QString ruta =
        carpeta + QStringLiteral(".") + base + (i > 1 ? QStringLiteral("_") + QString::number(i) : QString()) +
        QStringLiteral(".part");
    if (CrearArchivoPropio(ruta)) return ruta;
    const QFileInfo info(ruta);
    if (!info.exists() && !info.isSymLink()) return {};
  }
  return {};
}

// An export killed midway leaves its file under the temporary name for
// good. The next one removes those of the folder it writes to that are a day
// old (no export is still writing them): regular files of this program's
// user with exactly that name, nothing else.
void QuitarRestosViejos(const QString& carpeta) {
  // Accepts only the names CrearArchivoTemporal builds from the stamp, with an optional numeric
  // suffix of up to three digits.
  static const QRegularExpression forma(QStringLiteral(R"(^\.Grilla_\d{8}_\d{6}_\d{3}(?:_\d{1,3})?\.part$)"));
  const QDateTime limite = QDateTime::currentDateTimeUtc().addDays(-1);
  const QDir dir(carpeta);
  const QFileInfoList restos = dir.entryInfoList({QStringLiteral(".Grilla_*.part")},
                                                 QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
  for (const QFileInfo& info : restos) {
    // The glob is wider than the pattern, so each name is matched again, and links and non-files
    // are checked again besides the listing's filters.
    if (!forma.match(info.fileName()).hasMatch() || info.isSymLink() || !info.isFile()) continue;
#ifdef Q_OS_UNIX
    if (info.ownerId() != static_cast<uint>(::geteuid())) continue;
#endif
    // Files changed within the last 24 hours, compared in UTC, are kept.
    if (info.lastModified().toUTC() >= limite) continue;
    QFile::remove(info.absoluteFilePath());
  }
}

// The finished workbook under its final name, never over another file.
QString PonerNombreFinal(const QString& temporal, const QString& carpeta, const QString& base) {
  // Tries the final name, then the numbered ones up to _100. A failure where the target did not
  // exist ends the search with the empty text, and the caller then removes the temporary file.
  for (int i = 1; i <= 100; ++i) {
    const QString ruta = NombreArchivo(carpeta, base, i);
    bool existia = false;
    if (RenombrarSinReemplazar(temporal, ruta, &existia)) return ruta;
    if (!existia) return {};
  }
  return {};
}

// The workbook being written and its formats.
struct Libro {
  lxw_workbook* libro = nullptr;
  lxw_worksheet* hoja = nullptr;
  lxw_format* normal = nullptr;      // size 8
  lxw_format* texto = nullptr;       // size 8, "@"
  lxw_format* fecha = nullptr;       // size 8, dd/mm/yyyy
  lxw_format* titulo = nullptr;      // red, 16, bold
  lxw_format* tituloFecha = nullptr; // the same with the date and time
  lxw_format* encabezado = nullptr;  // borders, grey, blue, 8
  lxw_error error = LXW_NO_ERROR;    // the first write that failed

  // Keeps only the first error, so the message shows the first cause rather than a later one; the
  // return tells whether this write succeeded.
  bool Anotar(lxw_error e) {
    if (e != LXW_NO_ERROR && error == LXW_NO_ERROR) error = e;
    return e == LXW_NO_ERROR;
  }
};

// The library's own temporary files go to the system temp folder; tmp holds the bytes that the
// option points to. When workbook_new_opt fails, l.libro stays null and no format is made.
void AbrirExcel(Libro& l, const QString& ruta) {
  lxw_workbook_options opciones{};
  const QByteArray tmp = QDir::tempPath().toLocal8Bit();
  opciones.tmpdir = const_cast<char*>(tmp.constData());
  l.libro = workbook_new_opt(ruta.toLocal8Bit().constData(), &opciones);
  if (!l.libro) return;
  l.hoja = workbook_add_worksheet(l.libro, nullptr);
  auto formato = [&](double tamano) {
    lxw_format* f = workbook_add_format(l.libro);
    format_set_font_size(f, tamano);
    return f;
  };
  l.normal = formato(8);
  l.texto = formato(8);
  format_set_num_format(l.texto, "@");
  l.fecha = formato(8);
  format_set_num_format(l.fecha, "dd/mm/yyyy");
  l.titulo = formato(16);
  format_set_bold(l.titulo);
  format_set_font_color(l.titulo, excel::ColorRGB(kRojo));
  l.tituloFecha = formato(16);
  format_set_bold(l.tituloFecha);
  format_set_font_color(l.tituloFecha, excel::ColorRGB(kRojo));
  format_set_num_format(l.tituloFecha, "dd/mm/yyyy hh:mm:ss");
  l.encabezado = formato(8);
  format_set_border(l.encabezado, LXW_BORDER_THIN);
  format_set_pattern(l.encabezado, LXW_PATTERN_SOLID);
  format_set_bg_color(l.encabezado, kGris15);
  format_set_font_color(l.encabezado, excel::ColorRGB(kAzul));
}

// Title, subtitle, header row and widths; returns the header row (from 1).
void EncabezadoExcel(Libro& l, int CantColumnas, const std::vector<QString>& Encabezados,
                     const std::vector<long>& Anchos, const std::set<int>& columnasTexto) {
  // CantColumnas counts a leading unused slot, since the vectors hold data from index 1 on, so n
  // columns are written.
  const int n = CantColumnas - 1;
  int R = 1;
  if (!gTituloExcel.isEmpty()) {
    l.Anotar(worksheet_write_string(l.hoja, R - 1, 0, gTituloExcel.toUtf8().constData(), l.titulo));
    lxw_datetime f = FechaExcel(FechaServidor());
    // The server's date and time goes on the title row in the last exported column, or in the
    // first when there is one: with 5 columns, zero-based column 4.
    l.Anotar(worksheet_write_datetime(l.hoja, R - 1, static_cast<lxw_col_t>(std::max(n, 1) - 1), &f, l.tituloFecha));
    ++R;
  }
  if (!gSubtituloExcel.isEmpty()) {
    l.Anotar(worksheet_write_string(l.hoja, R - 1, 0, gSubtituloExcel.toUtf8().constData(), l.titulo));
    ++R;
  }
  for (int k = 1; k <= n; ++k) {
    l.Anotar(worksheet_write_string(l.hoja, R - 1, static_cast<lxw_col_t>(k - 1),
                                    Encabezados[static_cast<size_t>(k)].toUtf8().constData(), l.encabezado));
    // Twips to character widths.
    l.Anotar(worksheet_set_column(l.hoja, static_cast<lxw_col_t>(k - 1), static_cast<lxw_col_t>(k - 1),
                                  double(Anchos[static_cast<size_t>(k)]) / 90.0,
                                  columnasTexto.count(k) ? l.texto : l.normal));
  }
  // The header row, from 1, goes to gFilaExcel, which ExportarExcel reads right after: 3 with both
  // title and subtitle, 1 with neither.
  gFilaExcel = R;
}

// Columns 50 wide or narrower are left out; a width of -1 counts as shown.
bool Exportada(const MsFlexGrid& g, int c) {
  const int ancho = g.ColWidth(c);
  return ancho > 50 || ancho == -1;
}

void Avisar(const QString& texto) { MsgBox(texto, mb::Exclamation | mb::OKOnly, QStringLiteral("Aviso al Usuario")); }

}  // namespace

QString UltimoArchivoExcel() { return gUltimoArchivo; }

void ExportarExcel(MsFlexGrid& Grilla, bool VistaPrevia, const QString& Titulo, const QString& Subtitulo,
                   int ColTexto1, int ColTexto2, int ColTexto3) {
  gTituloExcel = Titulo;
  gSubtituloExcel = Subtitulo;
  gFilaExcel = 1;
  gUltimoArchivo.clear();

  // Index 0 is a placeholder, so the vectors line up with sheet columns counted from 1.
  std::vector<QString> Encabezados(1);
  std::vector<long> Anchos(1);
  // A read that found no row shows one empty row and a filler column;
  // neither is data, so the sheet gets the heading alone.
  const bool sinFilas = Grilla.modelo()->SinFilas();
  // With no rows, the last grid column is the filler and is not exported.
  const int cols = sinFilas ? Grilla.Cols() - 1 : Grilla.Cols();
  std::vector<int> exportadas;
  for (int c = 0; c < cols; ++c) {
    if (!Exportada(Grilla, c)) continue;
    exportadas.push_back(c);
    Encabezados.push_back(Grilla.TextArray(c));
    Anchos.push_back(Grilla.ColWidth(c));
  }
  const int n = static_cast<int>(exportadas.size());
  std::set<int> columnasTexto;
  // The ColTexto values are sheet positions among the exported columns, from 1, not grid column
  // numbers; zero or less means none.
  for (int k : {ColTexto1, ColTexto2, ColTexto3}) {
    if (k > 0) columnasTexto.insert(k);
  }

  const QString carpeta = CarpetaTemporalErrores();
  QuitarRestosViejos(carpeta);
  const QString base =
      QStringLiteral("Grilla_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
  // Every failure message names the first final name, whatever temporary or numbered name was in
  // use.
  auto fallo = [&](const QString& texto) {
    Avisar(QStringLiteral("No se pudo exportar a Excel: ") + texto + QStringLiteral("\r\nArchivo: ") +
           QDir::toNativeSeparators(NombreArchivo(carpeta, base, 1)));
  };
  const QString temporal = CrearArchivoTemporal(carpeta, base);
  if (temporal.isEmpty()) {
    fallo(excel::TextoError(LXW_ERROR_CREATING_XLSX_FILE));
    return;
  }
  Libro l;
  AbrirExcel(l, temporal);
  // workbook_new_opt gave no workbook; the message used is the library's allocation error.
  if (!l.libro) {
    QFile::remove(temporal);
    fallo(excel::TextoError(LXW_ERROR_MEMORY_MALLOC_FAILED));
    return;
  }
  EncabezadoExcel(l, n + 1, Encabezados, Anchos, columnasTexto);
  // A text column beyond the exported ones still gets the text format, at the default width.
  for (int k : columnasTexto) {
    if (k > n) l.Anotar(worksheet_set_column(l.hoja, lxw_col_t(k - 1), lxw_col_t(k - 1), LXW_DEF_COL_WIDTH, l.texto));
  }

  VentanaEspera& espera = gEspera();
  espera.MostrarEspera(QStringLiteral("Exportando a Excel"), 0);
  const int R = static_cast<int>(gFilaExcel);
  // With no rows filas is 1, so the row loop does not run and only the heading is written.
  const int filas = sinFilas ? 1 : Grilla.Rows();
  const QString total = QString::number(filas - 1);
  // Widths from the texts, for the fit a date column asks for.
  std::vector<qsizetype> largos(static_cast<size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) largos[static_cast<size_t>(k)] = Encabezados[static_cast<size_t>(k)].size();
  bool huboFecha = false;
  QElapsedTimer reloj;
  reloj.start();
  // Stops at the first failed write: the inner break ends the row, and this test ends the rest.
  for (int r = 1; r < filas && l.error == LXW_NO_ERROR; ++r) {
    // Events are pumped at most once every 50 ms, so the wait window repaints without a pump for
    // every row.
    if (reloj.elapsed() >= kPausaEventos) {
      BombearEventos();
      reloj.restart();
    }
    espera.ActualizarEspera(0, QStringLiteral("Exportando a Excel"), QStringLiteral("Espere Por Favor"),
                            QString::number(r) + QStringLiteral(" de ") + total);
    const lxw_row_t fila = static_cast<lxw_row_t>(R - 1 + r);
    for (int i = 1; i <= n; ++i) {
      // Sheet column i takes grid column exportadas[i-1]; blank cells are not written at all.
      const QString t = Grilla.TextMatrix(r, exportadas[static_cast<size_t>(i - 1)]).trimmed();
      if (t.isEmpty()) continue;
      const auto col = static_cast<lxw_col_t>(i - 1);
      qsizetype largo = t.size();
      lxw_error e;
      // A text column skips classification, and the default Celda writes it as a string in the "@"
      // format.
      const excel::Celda celda =
          columnasTexto.count(i) ? excel::Celda{} : excel::Clasificar(t);
      switch (celda.clase) {
        case excel::Clase::Numero:
          e = worksheet_write_number(l.hoja, fila, col, celda.numero, l.normal);
          break;
        case excel::Clase::Fecha: {
          lxw_datetime f = FechaExcel(QDateTime(celda.fecha, QTime(0, 0)));
          e = worksheet_write_datetime(l.hoja, fila, col, &f, l.fecha);
          huboFecha = true;
          // A date shows as dd/mm/yyyy, ten characters, whatever form it was typed in.
          largo = 10;
          break;
        }
        default:
          e = worksheet_write_string(l.hoja, fila, col, t.toUtf8().constData(),
                                     columnasTexto.count(i) ? l.texto : l.normal);
          break;
      }
      if (!l.Anotar(e)) break;
      largos[static_cast<size_t>(i)] = std::max(largos[static_cast<size_t>(i)], largo);
    }
  }

  // A date column fits every column to its texts, once, at the end.
  if (huboFecha && l.error == LXW_NO_ERROR) {
    for (int k = 1; k <= n; ++k) {
      // The width is the longest text plus 2, at least 3 and at most 255: a column whose longest
      // text is 12 gets 14.
      const double ancho = std::min<double>(255, double(std::max<qsizetype>(largos[static_cast<size_t>(k)], 1)) + 2);
      l.Anotar(worksheet_set_column(l.hoja, lxw_col_t(k - 1), lxw_col_t(k - 1), ancho,
                                    columnasTexto.count(k) ? l.texto : l.normal));
    }
  }

  const lxw_error escritura = l.error;
  // The workbook is closed even after a write error, so the library releases it; the write error
  // comes before the close error in the message.
  const lxw_error cierre = workbook_close(l.libro);
  espera.CerrarEspera();
  if (escritura != LXW_NO_ERROR || cierre != LXW_NO_ERROR) {
    QFile::remove(temporal);
    fallo(excel::TextoError(escritura != LXW_NO_ERROR ? escritura : cierre));
    return;
  }
  // The rename happens only after a clean close, so a final .xlsx name never holds a partial
  // workbook.
  const QString ruta = PonerNombreFinal(temporal, carpeta, base);
  if (ruta.isEmpty()) {
    QFile::remove(temporal);
    fallo(excel::TextoError(LXW_ERROR_CREATING_XLSX_FILE));
    return;
  }
  gUltimoArchivo = ruta;
  (void)VistaPrevia;
  // The shell opens the file with the system's program for it; a false return leaves the workbook
  // saved and tells the user where it is.
  if (!gEquipo().AbrirArchivoShell(0, QStringLiteral("open"), ruta)) {
    Avisar(QStringLiteral("La planilla se guardó en ") + QDir::toNativeSeparators(ruta) +
           QStringLiteral(", pero no se pudo abrir: este equipo no tiene un programa para abrir planillas de Excel."));
  }
}

}  // namespace tamblor
