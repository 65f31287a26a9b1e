// JSON text to a tree of values and back. The reader is lenient: it never
// raises, and writes one message per problem into gErrorJSON.
#pragma once

#include "platform/Variante.h"

#include <QString>

#include <vector>

namespace tamblor {

// Messages of the last ParsearJSON, each ended by CR LF ("Invalid JSON" alone is not).
extern QString gErrorJSON;

// Containers nested deeper than this end the read with a message.
inline constexpr int kProfundidadMaximaJSON = 512;

// The Diccionario of a top-level object or the Coleccion of a top-level
// array; Empty when the text does not begin with "{" or "[". Text after the
// top-level value is ignored.
Variante ParsearJSON(const QString& texto);

// The JSON text of a value, with no blanks or line breaks.
QString ConvertirAJSON(const Variante& valor);

// An array of values of one or more dimensions; the elements are stored
// with the last index varying fastest.
struct ArregloVariantes {
  std::vector<int> dimensiones;
  std::vector<Variante> elementos;
};

// One level of brackets per dimension, the first dimension outermost.
QString ArregloAJSON(const ArregloVariantes& arreglo);

}  // namespace tamblor
