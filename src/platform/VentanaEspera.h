// The wait window: a small window without buttons that shows what a long
// task is doing. It does not block the rest of the program.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace tamblor {

class VentanaEspera {
 public:
  VentanaEspera();
  ~VentanaEspera();
  VentanaEspera(const VentanaEspera&) = delete;
  VentanaEspera& operator=(const VentanaEspera&) = delete;

  // Opens the window (or brings the open one forward) with the title. The
  // option is accepted as callers pass it; every option shows the same window.
  void MostrarEspera(const QString& titulo, int opcion = 0);
  // Changes the texts; an empty text leaves the one shown. Opens the window
  // when none is open. A caller that updates per row is repainted at most
  // every 50 ms; the texts are always the last ones given.
  void ActualizarEspera(int opcion = 0, const QString& titulo = {}, const QString& mensaje = {},
                        const QString& detalle = {});
  // Closes the window; nothing happens when none is open.
  void CerrarEspera();

  bool Visible() const;
  QString Titulo() const;
  QString Mensaje() const;
  QString Detalle() const;
  QWidget* Ventana() const;

 private:
  void Crear();
  QPointer<QWidget> ventana_;
  QLabel* lblTitulo_ = nullptr;
  QLabel* lblMensaje_ = nullptr;
  QLabel* lblDetalle_ = nullptr;
  QElapsedTimer pintado_;
};

}  // namespace tamblor
