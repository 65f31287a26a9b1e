// What a flex grid shows, copied into a new workbook (.xlsx) in the
// temporary folder and opened with the desktop's program for it.
#pragma once

#include <QDate>
#include <QString>

namespace tamblor {

class MsFlexGrid;

// The export. `VistaPrevia`: the workbook is opened for the user (opening
// it is all a preview can be here). A text-column number (1 on, sheet
// columns) makes that column text; a negative number or 0 names none. A
// grid showing a read that found no row gives the heading alone. The file
// is the owner's only and has its "Grilla_" name only once complete.
// Failures are told in one message; the wait window never stays open.
void ExportarExcel(MsFlexGrid& Grilla, bool VistaPrevia, const QString& Titulo, const QString& Subtitulo,
                   int ColTexto1, int ColTexto2, int ColTexto3);

// The workbook the last export wrote; empty when it wrote none.
QString UltimoArchivoExcel();

namespace excel {

// How a grid text goes into a cell: a number only when the whole text is
// one (an optional "-", digits, "." or ","), a date when it reads as one,
// text otherwise. A leading "+", a whole part of two or more digits that
// starts with "0", or more than 15 digits keep it text.
enum class Clase { Texto, Numero, Fecha };
struct Celda {
  Clase clase = Clase::Texto;
  double numero = 0;
  QDate fecha;
};
Celda Clasificar(const QString& texto);

// What a failure of the workbook library means, for the user (its own
// texts are English): the file could not be made, could not be written, or
// another error with its number.
QString TextoError(int errorLibreria);

// Colours as the platform codes them (red in the low byte) to 0xRRGGBB.
unsigned ColorRGB(long colorPlataforma);

}  // namespace excel

}  // namespace tamblor
