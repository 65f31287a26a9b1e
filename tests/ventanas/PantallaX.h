// A virtual X screen of the test's own with a real window manager on it, and
// the X client's view of it: what only a window system does (owners,
// stacking, focus, the user's mouse and keys) cannot be seen offscreen.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <vector>

typedef struct _XDisplay Display;

namespace tamblor::pruebas {

class PantallaX;
// The screen the test program started for its tests.
PantallaX& Pantalla();

class PantallaX {
 public:
  PantallaX() = default;
  ~PantallaX();
  PantallaX(const PantallaX&) = delete;
  PantallaX& operator=(const PantallaX&) = delete;

  // Starts Xvfb on a free display and openbox on it, and waits until the
  // window manager is up. False, with the reason in `error`, when either
  // cannot start in a few seconds: never waits longer.
  bool Iniciar(QString& error);
  // ":n", the display to give the program.
  QString Nombre() const { return nombre_; }

  // The user's mouse and keys, through the X server's test extension.
  void Clic(QPoint global);
  void Tecla(unsigned long keysym);

  // Returns once the window manager has handled everything sent before
  // (it answers a frame-extents request after the earlier events); false
  // when it does not answer in a few seconds.
  bool Sincronizar();

  // Gives the input focus to `ventana` the way another client may, past
  // the window manager.
  void Enfocar(unsigned long ventana);
  // Asks the window manager to minimise `ventana`, as its button does.
  void Minimizar(unsigned long ventana);
  // Asks the window manager to activate `ventana` as a task bar does.
  void ActivarDesdeBarra(unsigned long ventana);

  // The window the WM_TRANSIENT_FOR of `ventana` names; 0 for none.
  unsigned long DuenioDe(unsigned long ventana);
  // The managed windows bottom to top (_NET_CLIENT_LIST_STACKING).
  std::vector<unsigned long> Apilado();
  // _NET_ACTIVE_WINDOW.
  unsigned long Activa();
  // The frame the window manager put around `ventana` (_NET_FRAME_EXTENTS);
  // false while it has put none.
  bool Marco(unsigned long ventana, QMargins& marco);
  // The names of the window manager's _NET_WM_ALLOWED_ACTIONS for `ventana`.
  QStringList Acciones(unsigned long ventana);

 private:
  void Detener();

  pid_t xvfb_ = 0, gestor_ = 0;
  Display* x_ = nullptr;
  unsigned long testigo_ = 0;  // an unmapped window of ours, for Sincronizar
  QString nombre_;
  QString registros_[2];  // what Xvfb and openbox printed, told when they fail
};

}  // namespace tamblor::pruebas
