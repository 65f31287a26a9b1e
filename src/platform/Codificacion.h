// The single-byte code page (Windows-1252) of the files the system writes,
// and their CR LF line ends.
#pragma once

#include <QByteArray>
#include <QString>

namespace tamblor {

// Characters outside the code page become "?" (one per character, also for
// those written with two UTF-16 units).
QByteArray CodificarAnsi(const QString& texto);
// Every byte gives one character; the five bytes the code page leaves
// undefined give the control characters of the same number.
QString DecodificarAnsi(const QByteArray& bytes);

// Every line end (CR LF, lone LF, lone CR) as CR LF.
QString FinesDeLineaCRLF(const QString& texto);

// Writes the text in the code page, as it is (line ends included); with
// `agregar` it goes at the end of the file. False when the file cannot be
// written.
bool EscribirArchivoAnsi(const QString& ruta, const QString& texto, bool agregar = false);
// The whole file read in the code page; empty when it cannot be read.
QString LeerArchivoAnsi(const QString& ruta, bool* ok = nullptr);

}  // namespace tamblor
