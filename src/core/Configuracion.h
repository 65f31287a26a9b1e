// The configuration table: reads on the main and statistics connections, the
// upsert on the statistics one, and the values loaded at start-up.
#pragma once

#include "platform/Variante.h"

#include <QString>

#include <optional>

namespace tamblor {

class AccesoDatos;

// The "Valor" of the key on the main connection; `valorAux` gets its
// "ValorAux". A missing key reads as " "; a closed connection gives "" and
// leaves `valorAux` alone.
QString Cfg(const QString& clave, QString& valorAux);
QString Cfg(const QString& clave);
// The same on the statistics connection.
QString CfgVR(const QString& clave, QString& valorAux);
QString CfgVR(const QString& clave);
// Creates or updates the key on the statistics connection; failures are
// passed over without a word.
void GrabaCfgVR(const QString& clave, const Variante& valor, const QString& valorAux, bool politicaNegocio,
                const QString& grupo, bool bTrim);

// Loads the configuration keys into the program-wide variables. `ruta` is the
// program folder, ending in a separator.
void CargarConfiguracion(const QString& ruta);

// The leading number of a text as the platform's Val reads it ("12abc" is
// 12, " " is 0).
double ValorNumerico(const QString& texto);
// Rounded to a whole number, halves to the even neighbour; nothing when it
// does not fit in `bits` signed bits.
std::optional<int64_t> RedondearEntero(double valor, int bits);

}  // namespace tamblor
