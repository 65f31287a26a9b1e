// The utility component: text, numbers, codes, paths and the error dialog
// with the repeat/go-on/leave contract.
#pragma once

#include "platform/Error.h"
#include "platform/Variante.h"

#include <QString>

class QWidget;

namespace tamblor {

class Utilidades {
 public:
  // The default width of FormatearCodigo.
  static constexpr int kAnchoCodigo = 4;
  // The title of the error dialog.
  static inline const QString kTituloError = QStringLiteral("Aviso al Operador");

  QString RecortarTexto(const QString& texto, int largo) const;
  // The number at the start of the text (blanks, "$" and a sign allowed
  // before it). "." and "," are both read: when both appear the last one is
  // the decimal point and the other groups thousands ("1.234,56" and
  // "1,234.56" are both 1234.56); when only one appears it is the decimal
  // point, unless it appears more than once ("1.234.567"). 0 when the text
  // holds no number. Rounded to four decimals, halves away from zero.
  Moneda ValorMoneda(const QString& texto) const;
  // The same number as a whole number, halves to even.
  int64_t ValorEntero(const QString& texto) const;
  double ValorDoble(const QString& texto) const;
  // Null becomes Empty; every other value is kept.
  Variante ValorNoNulo(const Variante& valor) const;
  // Runs of characters between blanks (spaces, tabs, line ends).
  int ContarPalabras(const QString& texto) const;
  // The text without any occurrence of the given characters (compared exactly).
  QString QuitarCaracteres(const QString& texto, const QString& c1, const QString& c2 = {},
                           const QString& c3 = {}) const;
  // Every occurrence replaced, found without regard to case.
  QString Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo) const;
  // Lets the user pick a date on a calendar; false when cancelled. `fecha`
  // is the date shown first (today when it is not valid) and holds the choice.
  bool SeleccionarFecha(QDateTime& fecha) const;
  // The same on a date text "dd/MM/yyyy" (the program-wide chosen date).
  bool SeleccionarFecha(QString& fecha) const;
  // The look comes from the application's style; nothing to change per form.
  void PrepararFormulario(QWidget* formulario, bool flag) const;
  // The code as code columns store it: trimmed; when it is all digits,
  // right-aligned with blanks on the left to the width ("1" at width 4 is
  // "   1"); any other code, and one longer than the width, stays trimmed as
  // it is. Without a width (0 or less) the width is kAnchoCodigo.
  QString FormatearCodigo(const QString& codigo, int ancho = 0) const;
  // Shows the error (number, description, routine) titled kTituloError and
  // returns the answer: 4 repeat, 5 go on, anything else leave. Without
  // buttons (-1) Abort/Retry/Ignore with the critical icon.
  int TratarError(const Error& error, int botones = -1, const QString& rutina = {}) const;
  // A user or password to the form the settings file keeps, and back. The
  // stored form hides the text from the eye; it is not a protection against
  // someone who has the program. A text that is not in the stored form comes
  // back unchanged from Desencriptar.
  QString Encriptar(const QString& texto) const;
  QString Desencriptar(const QString& texto) const;
  // The folder with "/" as separator ("\" is read as one too), ending in
  // one; the empty text stays empty.
  QString NormalizarRuta(const QString& carpeta) const;
  QString ReemplazarTexto(const QString& texto, const QString& buscar, const QString& reemplazo) const;
  // A "|"-separated field list without its NUL and char-255 filler, trimmed,
  // each name trimmed; the bars stay where they were, so a list stored with
  // its closing bar still ends in "|".
  QString NormalizarLista(const QString& lista) const;
};

}  // namespace tamblor
