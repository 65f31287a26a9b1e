#include "platform/Dialogos.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // No test may open a real box: the scripted answerer stands in by default.
  tamblor::InstalarDialogos(std::make_unique<tamblor::DialogosGuionados>());
  return RUN_ALL_TESTS();
}
