// The one comparison of every typed search in the lookup dialogs: as the
// database compares, case and accents ignored (ñ as n, ü as u, ç as c).
#pragma once

#include <QString>
#include <QStringView>

namespace tamblor {

// The text the user typed, folded once. Cells are folded character by
// character as they are compared, so a keystroke copies no cell.
class TextoBuscado {
 public:
  TextoBuscado() = default;
  // Taken as given; callers trim where their search trims.
  explicit TextoBuscado(QStringView texto);

  bool Vacio() const { return plegado_.isEmpty(); }
  const QString& Plegado() const { return plegado_; }

  // `celda` begins with the text.
  bool Inicia(QStringView celda) const;
  // The text occurs somewhere in `celda`.
  bool EstaEn(QStringView celda) const;
  // Every cell that this text begins also begins with `previo`.
  bool Prolonga(const TextoBuscado& previo) const { return plegado_.startsWith(previo.plegado_); }

 private:
  bool IgualDesde(QStringView celda, qsizetype desde) const;

  QString plegado_;
};

}  // namespace tamblor
