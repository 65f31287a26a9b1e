// A list control as destination of ShowFunctions and ShowVariables.
#pragma once

#include "util/cFormulas.h"

#include <QListWidget>

namespace tamblor {

class ListaDeControl : public ListaDestino {
 public:
  explicit ListaDeControl(QListWidget& lista) : lista_(lista) {}
  void Agregar(const QString& linea) override { lista_.addItem(linea); }

 private:
  QListWidget& lista_;
};

}  // namespace tamblor
