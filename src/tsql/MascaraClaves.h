// Passwords masked in connection strings and login statements, wherever a
// statement is written or shown.
#pragma once

#include <QString>

namespace tamblor {

QString EnmascararClaves(const QString& texto);

}  // namespace tamblor
