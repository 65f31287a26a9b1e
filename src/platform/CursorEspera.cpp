/*
 * Sets the wait cursor as an application override and restores it on destruction.
 */
#include "platform/CursorEspera.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace tamblor {

CursorEspera::CursorEspera() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  // Without a GUI application, or off its thread, nothing is set or restored.
  if (!app || QThread::currentThread() != app->thread()) return;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  puesto_ = true;
}

CursorEspera::~CursorEspera() {
  if (puesto_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace tamblor
