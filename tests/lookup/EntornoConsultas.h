// A demo database on the main connection and a fresh scripted answerer, for
// the lookup dialogs' tests.
#pragma once

#include "comun/BaseDePrueba.h"
#include "platform/Dialogos.h"

#include <gtest/gtest.h>

namespace tamblor::pruebas {

class EntornoConsultas : public ::testing::Test {
 protected:
  static BaseDePrueba::Opciones ConDemo() {
    BaseDePrueba::Opciones o;
    o.demo = true;
    o.conexionGlobal = true;
    return o;
  }
  EntornoConsultas() : base_(ConDemo()) {
    auto d = std::make_unique<DialogosGuionados>();
    dlg_ = d.get();
    InstalarDialogos(std::move(d));
  }
  ~EntornoConsultas() override { InstalarDialogos(std::make_unique<DialogosGuionados>()); }

  BaseDePrueba base_;
  DialogosGuionados* dlg_;
};

}  // namespace tamblor::pruebas
