/*
 * Gives feedback during a lock wait by being called repeatedly. On the first call Esperando sets
 * the wait cursor. Once the wait reaches kAvisoMs it opens and centres the wait window and keeps
 * its seconds text current. It repaints at most every 200 ms without processing events. Terminar
 * undoes all of it, and the destructor also calls it.
 */
#include "platform/EsperaBloqueo.h"

#include "platform/Programa.h"
#include "platform/VentanaEspera.h"

#include <QApplication>
#include <QBackingStore>
#include <QCursor>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace tamblor {

namespace {

constexpr long long kCadaRepintado = 200;  // ms

// Only a QApplication's own thread may touch widgets or the override cursor; a bare
// QCoreApplication or any other thread gives false.
bool EnHiloDeVentanas() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

EsperaBloqueo::EsperaBloqueo() = default;

EsperaBloqueo::~EsperaBloqueo() { Terminar(); }

QString EsperaBloqueo::Titulo() { return QStringLiteral("Datos en uso"); }

QString EsperaBloqueo::Mensaje() {
  return QStringLiteral("Otro puesto de trabajo está usando los datos. Espere, por favor: el programa sigue en "
                        "cuanto el otro puesto los libere.");
}

void EsperaBloqueo::Esperando(long long esperadoMs) {
  if (!EnHiloDeVentanas()) return;
  if (!cursor_) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    cursor_ = true;
    // Starting the last-repaint time at the first call's time makes the first timed repaint come
    // 200 ms into the wait rather than at once.
    repintado_ = esperadoMs;
  }
  bool pintar = false;
  if (esperadoMs >= kAvisoMs) {
    const long long segundos = esperadoMs / 1000;
    if (!ventana_) {
      ventana_ = std::make_unique<VentanaEspera>();
      ventana_->ActualizarEspera(0, Titulo(), Mensaje());
      QWidget* v = ventana_->Ventana();
      v->adjustSize();
      if (const QScreen* pantalla = v->screen())
        v->move(pantalla->availableGeometry().center() - v->rect().center());
      v->raise();
    }
    // Because segundos_ starts at -1, the first call at 2000 ms or later always sets the text,
    // e.g. 2450 ms shows 2 seconds; after that the text changes only when the whole second
    // changes.
    if (segundos != segundos_) {
      ventana_->ActualizarEspera(0, {}, {}, QStringLiteral("Esperando desde hace %1 segundos.").arg(segundos));
      segundos_ = segundos;
      pintar = true;
    }
  }
  if (pintar || esperadoMs - repintado_ >= kCadaRepintado) {
    RepintarVentanas();
    if (ventana_) Pintar();
    repintado_ = esperadoMs;
  }
}

void EsperaBloqueo::Pintar() {
  QWidget* v = ventana_->Ventana();
  if (!v || v->testAttribute(Qt::WA_Mapped)) return;  // repainted as any window
  QWindow* ventana = v->windowHandle();
  if (!ventana) return;
  // The backing store is created once per window, and Terminar drops it before it drops the window
  // it was made for.
  if (!superficie_) superficie_ = std::make_unique<QBackingStore>(ventana);
  const QRect area(QPoint(), v->size());
  superficie_->resize(area.size());
  superficie_->beginPaint(area);
  {
    QPainter p(superficie_->paintDevice());
    v->render(&p, QPoint(), QRegion(area), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  superficie_->endPaint();
  superficie_->flush(area);
}

void EsperaBloqueo::Terminar() {
  superficie_.reset();
  if (ventana_) ventana_->CerrarEspera();
  ventana_.reset();
  segundos_ = -1;
  // The override cursor is a stack, so it is restored only when this object set it, which keeps
  // exactly one set/restore pair.
  if (cursor_ && EnHiloDeVentanas()) QGuiApplication::restoreOverrideCursor();
  cursor_ = false;
}

}  // namespace tamblor
