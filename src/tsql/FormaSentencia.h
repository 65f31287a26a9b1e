// Statements of the same shape: a statement's literals lifted out and put by
// their class, so that a translation made once serves every statement that
// differs from it only in those values (each guest save is such a one).
#pragma once

#include "tsql/TraductorArbol.h"

#include <QString>

#include <optional>
#include <vector>

namespace tamblor::traductor {

// A statement with its liftable literals lifted out.
struct FormaSentencia {
  // The text with each lifted literal as its class: equal keys, equal
  // translations but for the values.
  QString clave;
  // Each lifted literal as a translation prints it.
  std::vector<QString> valores;
  // With `conMuestra`, two sets of stand-ins (far apart in value and length
  // within each class): the text with each lifted literal as its stand-in,
  // and each stand-in as a translation prints it.
  QString muestras[2];
  std::vector<QString> senales[2];
};

// Nothing when the text is not one plain SELECT, INSERT, UPDATE or DELETE,
// or has no literal that can be lifted, or too many (rows of a script). A literal is lifted only where it
// stands alone as a value (a VALUES row, an IN list, the right side of a
// comparison or an assignment to a column), and only of a class whose
// stand-in takes every rule's path that the literal takes: a rule that reads
// a literal's content must find its reading in the class (ClaseLiteral).
// `prefijo` begins the key (what else decides the translation). With
// `tokens`, the batch's tokens, texts and all, are left there for its
// translation, which then need not read the batch again.
std::optional<FormaSentencia> FormaDe(const QString& lote, const QString& prefijo = {}, bool conMuestra = false,
                                      std::vector<Token>* tokens = nullptr);

// A translated text cut at the stand-ins: the pieces, and between each two
// the index of the value that goes there.
struct Molde {
  std::vector<QString> piezas;
  std::vector<int> huecos;
  bool operator==(const Molde&) const = default;
  QString Llenar(const std::vector<QString>& valores) const;
};

// The mould of `texto` at every place where one of `senales` stands whole
// (not inside a longer name or number).
Molde MoldeDe(const QString& texto, const std::vector<QString>& senales);

}  // namespace tamblor::traductor
