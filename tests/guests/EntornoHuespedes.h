// A demo database on the main connection and a fresh scripted answerer, for
// the guest windows' tests.
#pragma once

#include "comun/BaseDePrueba.h"
#include "platform/Dialogos.h"

#include <gtest/gtest.h>

#include <memory>

namespace tamblor::pruebas {

class EntornoHuespedes : public ::testing::Test {
 protected:
  EntornoHuespedes();
  ~EntornoHuespedes() override;

  // The stored row's column; Empty when the guest is not on file.
  Variante Columna(const QString& documento, const QString& columna);
  bool Existe(const QString& documento);
  // A guest held by an open reservation, and one that no open reservation holds.
  QString ConReservaActiva();
  QString SinReservaActiva();

  BaseDePrueba base_;
  DialogosGuionados* dlg_;
};

}  // namespace tamblor::pruebas
