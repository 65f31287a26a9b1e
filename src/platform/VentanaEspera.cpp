/*
 * Keeps one top-level wait window, built on first need by Crear and held through a QPointer. When
 * the widget is deleted, whether in CerrarEspera or in the destructor, the pointer turns null, so
 * the next show or update builds a fresh window. The three labels are the window's children and
 * are deleted with it; the readers check the window before touching them.
 */
#include "platform/VentanaEspera.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace tamblor {

VentanaEspera::VentanaEspera() = default;

VentanaEspera::~VentanaEspera() { delete ventana_.data(); }

void VentanaEspera::Crear() {
  if (ventana_) return;
  // With no parent, this object owns the window. CustomizeWindowHint plus only WindowTitleHint
  // gives a title bar with no close, minimize or maximize button.
  auto* v = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  v->setObjectName(QStringLiteral("FrmEspera"));
  // Shown without taking the focus from the window the user is working in.
  v->setAttribute(Qt::WA_ShowWithoutActivating);
  v->setWindowModality(Qt::NonModal);
  lblTitulo_ = new QLabel(v);
  lblTitulo_->setObjectName(QStringLiteral("lblTitulo"));
  QFont negrita = lblTitulo_->font();
  negrita.setBold(true);
  lblTitulo_->setFont(negrita);
  lblMensaje_ = new QLabel(v);
  lblMensaje_->setObjectName(QStringLiteral("lblMensaje"));
  lblDetalle_ = new QLabel(v);
  lblDetalle_->setObjectName(QStringLiteral("lblDetalle"));
  for (QLabel* l : {lblTitulo_, lblMensaje_, lblDetalle_}) l->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(v);
  layout->setContentsMargins(24, 16, 24, 16);
  layout->addWidget(lblTitulo_);
  layout->addWidget(lblMensaje_);
  layout->addWidget(lblDetalle_);
  v->setMinimumWidth(300);
  ventana_ = v;
}

void VentanaEspera::MostrarEspera(const QString& titulo, int opcion) {
  Crear();
  ventana_->setWindowTitle(titulo);
  lblTitulo_->setText(titulo);
  lblMensaje_->clear();
  lblDetalle_->clear();
  ventana_->show();
  ventana_->raise();
  // repaint paints now, without waiting for the event loop, which the long task may be keeping
  // busy.
  ventana_->repaint();
}

void VentanaEspera::ActualizarEspera(int opcion, const QString& titulo, const QString& mensaje,
                                     const QString& detalle) {
  Crear();
  if (!titulo.isEmpty()) {
    ventana_->setWindowTitle(titulo);
    lblTitulo_->setText(titulo);
  }
  if (!mensaje.isEmpty()) lblMensaje_->setText(mensaje);
  if (!detalle.isEmpty()) lblDetalle_->setText(detalle);
  if (!ventana_->isVisible()) ventana_->show();
  // Example: calls at 0, 20 and 60 ms repaint, only schedule a paint, and repaint. The timer stays
  // invalid until the first repaint, so the first call paints.
  if (pintado_.isValid() && pintado_.elapsed() < 50) {
    ventana_->update();
    return;
  }
  ventana_->repaint();
  pintado_.start();
}

void VentanaEspera::CerrarEspera() {
  if (!ventana_) return;
  delete ventana_.data();
  // The labels were deleted with their parent window and are cleared so no stale pointer is kept;
  // the QPointer turns null by itself.
  lblTitulo_ = lblMensaje_ = lblDetalle_ = nullptr;
}

bool VentanaEspera::Visible() const { return ventana_ && ventana_->isVisible(); }
QString VentanaEspera::Titulo() const { return ventana_ ? lblTitulo_->text() : QString(); }
QString VentanaEspera::Mensaje() const { return ventana_ ? lblMensaje_->text() : QString(); }
QString VentanaEspera::Detalle() const { return ventana_ ? lblDetalle_->text() : QString(); }
QWidget* VentanaEspera::Ventana() const { return ventana_.data(); }

}  // namespace tamblor
