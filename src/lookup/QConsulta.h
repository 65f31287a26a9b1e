// The code-table lookup: a code table's name gives its description, key and
// extra columns, and, when asked, the user picks a row of it.
#pragma once

#include <QString>

namespace tamblor {

// The columns of the table's case; names that match no case leave the
// caller's columns as they were. `Tabla` may be replaced (TA_COMPROBANTES).
// Returns true when the table matched a case.
bool ColumnasCodigo(QString& Tabla, QString& CampoDescripcion, QString& CampoCodigo, QString& CampoExtra);

// The columns as above and, with the query-mask file present (or with
// bBuscar), the lookup: CampoCodigo then holds the chosen code, or "" when
// nothing was chosen.
void QConsulta(QString& Tabla, QString& CampoDescripcion, QString& CampoCodigo, QString& CampoExtra, bool bBuscar,
               const QString& sWhere);

}  // namespace tamblor
