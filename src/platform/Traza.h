// The statement trace: with TAMBLOR_TRAZA_SQL naming a file, every statement
// is appended to it, passwords masked. Off by default.
#pragma once

#include <QString>

namespace tamblor {

void Trazar(const QString& etiqueta, const QString& sql);
// Masks passwords in connection strings and login statements.
QString EnmascararClaves(const QString& texto);

}  // namespace tamblor
