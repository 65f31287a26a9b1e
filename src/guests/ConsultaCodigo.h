// The code-table lookup that the guest list's batch action "R" asks for a
// category: the lookup library's QConsulta, with its arguments. Until that
// library is in, whoever installs a lookup here gives the choice; with none
// installed nothing is chosen.
#pragma once

#include <QString>

#include <functional>

namespace tamblor {

using ConsultaCodigo = std::function<void(QString& Tabla, QString& CampoDescripcion, QString& CampoCodigo,
                                          QString& CampoExtra, bool bBuscar, QString& sWhere)>;

// Null removes the installed lookup.
void InstalarConsultaCodigo(ConsultaCodigo consulta);

// Asks the installed lookup; CampoCodigo comes back empty when nothing was chosen.
void QConsultaCodigo(QString& Tabla, QString& CampoDescripcion, QString& CampoCodigo, QString& CampoExtra,
                     bool bBuscar, QString& sWhere);

}  // namespace tamblor
