// The statement trace: with TAMBLOR_TRAZA_SQL naming a file, every statement
// is appended to it, passwords masked. Off by default.
#pragma once

#include "tsql/MascaraClaves.h"

#include <QString>

namespace tamblor {

void Trazar(const QString& etiqueta, const QString& sql);

}  // namespace tamblor
