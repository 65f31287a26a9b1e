// The access record: one Control_Acceso row per program run.
#pragma once

#include <QString>

namespace tamblor {

// Writes the row of `proceso` (empty: this program's executable name).
void RegistrarAcceso(const QString& proceso);

// The task-lookup statement for a user and a process.
QString SentenciaTareaAcceso(const QString& usuario, const QString& proceso);

}  // namespace tamblor
