// A window's own modal loop in a test, which no person has to end.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace tamblor::pruebas {

// Runs `pasos` inside the dialog's modal loop (exec), then ends the loop. A
// step that leaves a window open cannot hold the test: after a while every
// other window is closed, the loop ends and the test fails.
inline void EnModal(QDialog& dialogo, const std::function<void()>& pasos) {
  bool hecho = false;
  QTimer::singleShot(0, &dialogo, [&] {
    pasos();
    hecho = true;
    dialogo.done(0);
  });
  QTimer vigilante;
  vigilante.setSingleShot(true);
  QObject::connect(&vigilante, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w != &dialogo) w->close();
    dialogo.done(0);
  });
  vigilante.start(20000);
  dialogo.exec();
  EXPECT_TRUE(hecho) << "los pasos no terminaron";
}

}  // namespace tamblor::pruebas
