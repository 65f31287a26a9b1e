// The SQL script runner: a file of statements cut at "GO" lines, guarded
// against dropping or emptying tables, with its tokens filled in, run in up
// to 20 cycles while statements keep failing, its failures in a log file.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QWidget;

namespace tamblor {

class AccesoDatos;

// Runs the script on the main connection. `frmStatus` (may be null) shows
// the progress on its "picStatus"; with `filtro` only statements holding it
// are sent; `bPermitido` lets destructive lines pass and becomes true once
// the access code is typed; `bPorLotes` selects batch mode.
void EjecutarScript(const QString& archivo, QWidget* frmStatus, const QString& filtro, bool& bPermitido,
                    bool bPorLotes);

// ---- The rules of the runner, each on its own ----

// The lines of a script file: UTF-8 when it begins with the byte-order mark,
// else the single-byte code page; a line ends at CR LF, CR or LF.
QStringList LineasScript(const QByteArray& contenido);

// A line without a byte-order mark at its start (then trimmed).
QString SinMarcaOrden(const QString& linea);

// True when the text drops or empties a table that is not one of the
// work tables the suite's scripts may clear. Its words are read as the
// translator reads them: blanks, line breaks and comments between them do
// not matter, literals and comments hold no command. Dynamic SQL (EXEC (...),
// sp_executesql) is read too: literals joined by "+" as the text they run,
// and an argument that holds anything else as a possible drop.
bool EsComandoEliminacion(const QString& linea);

// Where "INSERT INTO" begins in the line as a statement's words, outside
// literals and comments (`anterior` is the statement read before the line);
// -1 when it does not.
qsizetype InicioInsertInto(const QString& anterior, const QString& linea);

// The date and database tokens replaced, without regard to case.
QString ReemplazarTokens(const QString& sentencia, const QDateTime& ahora, const QString& baseDatos);

// The statement that replaces the SS_MA_CUENTAS view.
QString VistaCuentas(bool confidencialidad);

// "Script" hour minute second ".TXT", the numbers without leading zeros.
QString NombreLogScript(const QTime& inicio);
// The folder of the log and the generated scripts: TEMP, or the
// workstation's temporary folder; ends in a separator.
QString CarpetaTemporalScripts();

// The six lines of one logged failure, each ended by CR LF. Passwords in
// the statement and in the description (which may quote it) are masked.
QString LineasLogScript(const QDateTime& cuando, long nativo, const QString& descripcion, const QString& sentencia);

// Native errors that are never logged: missing object, object already there.
bool ErrorNoRegistrado(long nativo);

}  // namespace tamblor
