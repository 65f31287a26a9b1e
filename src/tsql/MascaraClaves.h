// Passwords masked in connection strings and login statements, wherever a
// statement is written or shown.
#pragma once

#include <QString>
#include <QStringView>

namespace tamblor {

QString EnmascararClaves(const QString& texto);

// One key of the program's parameter string ("@key=value;..."): the key
// counts, in any case, only where whitespace or "=" follows it; its value
// runs from right after it to the next ";" or the end. The reader and the
// mask find it with this one function, so the mask hides what is read.
struct TramoClaveParametro {
  qsizetype clave = -1;  // where the key begins; -1 when it is not there
  qsizetype valor = -1;  // right after the key
  qsizetype fin = -1;    // the ";" that ends the value, or the text's end
};
TramoClaveParametro BuscarClaveParametro(QStringView cadena, QStringView clave, qsizetype desde = 0);

}  // namespace tamblor
