// What the article price routine of the guest editor needs of a caller's
// document grid.
#pragma once

#include <QString>

namespace tamblor {

// The caller's document grid: its current row gives three discounts
// (columns 47 to 49) and receives the list's discounts and surcharges
// (columns 50 to 58).
class GrillaPrecio {
 public:
  static constexpr int kColDescuentos = 47;  // 47, 48, 49: typed by the user
  static constexpr int kColLista = 50;       // 50 to 58: Dto4 ... Dto9, Rec1 ... Rec3

  virtual ~GrillaPrecio() = default;
  virtual int Row() const = 0;
  virtual QString TextMatrix(int fila, int col) const = 0;
  virtual void TextMatrix(int fila, int col, const QString& texto) = 0;
};

}  // namespace tamblor
