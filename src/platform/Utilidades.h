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
  QString RecortarTexto(const QString& texto, int largo) const;
  Moneda ValorMoneda(const QString& texto) const;
  int64_t ValorEntero(const QString& texto) const;
  double ValorDoble(const QString& texto) const;
  Variante ValorNoNulo(const Variante& valor) const;
  int ContarPalabras(const QString& texto) const;
  QString QuitarCaracteres(const QString& texto, const QString& c1, const QString& c2 = {},
                           const QString& c3 = {}) const;
  QString Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo) const;
  // Lets the user pick a date; false when cancelled. `fecha` holds the choice.
  bool SeleccionarFecha(QDateTime& fecha) const;
  void PrepararFormulario(QWidget* formulario, bool flag) const;
  QString FormatearCodigo(const QString& codigo, int ancho = 0) const;
  // Shows the error; 4 repeat, 5 go on, anything else leave.
  int TratarError(const Error& error, int botones = -1, const QString& rutina = {}) const;
  QString Encriptar(const QString& texto) const;
  QString Desencriptar(const QString& texto) const;
  QString NormalizarRuta(const QString& carpeta) const;
  QString ReemplazarTexto(const QString& texto, const QString& buscar, const QString& reemplazo) const;
  QString NormalizarLista(const QString& lista) const;
};

}  // namespace tamblor
