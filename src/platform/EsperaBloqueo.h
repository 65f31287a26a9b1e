// What a command shows while it waits for another workstation's lock on the
// data: the wait cursor at once and, once the wait has lasted a while, the
// wait window saying that another workstation is using the data, so that a
// wait is not taken for a hang. Both go when the wait ends.
//
// The waiting command is in mid-statement on its connection: nothing may run
// meanwhile (no event is processed); the windows are only repainted.
#pragma once

#include <QString>

#include <memory>

class QBackingStore;

namespace tamblor {

class VentanaEspera;

class EsperaBloqueo {
 public:
  // How long a wait goes before the window shows.
  static constexpr long long kAvisoMs = 2000;

  EsperaBloqueo();
  ~EsperaBloqueo();
  EsperaBloqueo(const EsperaBloqueo&) = delete;
  EsperaBloqueo& operator=(const EsperaBloqueo&) = delete;

  // The wait goes on, `esperadoMs` after it began. Nothing off the
  // user-interface thread.
  void Esperando(long long esperadoMs);
  // The wait is over: the lock is free, the time is spent or the command
  // ended. Nothing happens when no wait was shown.
  void Terminar();

  // The window's texts, as shown.
  static QString Titulo();
  static QString Mensaje();

 private:
  void Pintar();

  bool cursor_ = false;
  std::unique_ptr<VentanaEspera> ventana_;
  // Where the window is painted while the window system has not yet told
  // it that it is on screen: that news comes through the event loop.
  std::unique_ptr<QBackingStore> superficie_;
  long long segundos_ = -1;  // the seconds the window last told
  long long repintado_ = 0;  // when the windows were last repainted
};

}  // namespace tamblor
