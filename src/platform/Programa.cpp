#include "platform/Programa.h"

#include "platform/Componentes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tamblor {

namespace {

std::function<void(int)>& Interceptor() {
  static std::function<void(int)> f;
  return f;
}

QString& CarpetaFijada() {
  static QString carpeta;
  return carpeta;
}

QString ConSeparador(QString carpeta) {
  carpeta.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!carpeta.endsWith(QLatin1Char('/'))) carpeta += QLatin1Char('/');
  return carpeta;
}

}  // namespace

void FinalizarPrograma(int codigo) {
  if (auto& f = Interceptor()) {
    f(codigo);
    // An interceptor must not return; if one does, the caller still must not go on.
    throw ProgramaFinalizado{codigo};
  }
  // Connections are closed while everything they lean on is still alive.
  ReiniciarComponentes();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::exit(codigo);
}

void InterceptarFinPrograma(std::function<void(int)> f) { Interceptor() = std::move(f); }

void BombearEventos() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void RepintarVentanas() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread()) return;
  // repaint() paints and flushes there and then; update() would wait for
  // the event loop.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->repaint();
}

QString CarpetaPrograma() {
  if (!CarpetaFijada().isEmpty()) return CarpetaFijada();
  if (QCoreApplication::instance()) return ConSeparador(QCoreApplication::applicationDirPath());
  return ConSeparador(QDir::currentPath());
}

void FijarCarpetaPrograma(const QString& carpeta) {
  CarpetaFijada() = carpeta.trimmed().isEmpty() ? QString() : ConSeparador(carpeta.trimmed());
}

}  // namespace tamblor
