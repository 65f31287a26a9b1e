#include "platform/Dialogos.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test reaches the real taxpayer registry: by default its address is a
  // closed port of this machine; tests that need it start their own.
  qputenv("TAMBLOR_PADRON_URL", "http://127.0.0.1:9");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // No test may open a real box: the scripted answerer stands in by default.
  tamblor::InstalarDialogos(std::make_unique<tamblor::DialogosGuionados>());
  return RUN_ALL_TESTS();
}
