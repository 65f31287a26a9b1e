/*
 * Runs a private Xvfb display with openbox on it and acts as an X client of that display for the
 * tests. Iniciar starts Xvfb through Lanzar and learns through a pipe which display it really
 * serves. It then connects, starts openbox, and waits until openbox announces itself on the root
 * window. Detener undoes these steps in reverse and copes with a start that stopped halfway. The
 * input methods fake mouse and keys with XTEST, the queries read EWMH and ICCCM properties through
 * Ventanas, and Sincronizar relies on the window testigo_ that Iniciar creates last, so every
 * other method needs a successful Iniciar first.
 */
#include "PantallaX.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tamblor::pruebas {

namespace {

constexpr int kEspera = 10000;  // ms that Xvfb, openbox or an answer may take

// Log files live in the system temporary folder; Detener removes them.
QString Registro(const QString& nombre) { return QDir::temp().filePath(nombre); }

// Starts `programa` with DISPLAY set to `display` (when given), its output
// going to `registro` and `aviso` (when given) as its descriptor 3; 0 when
// it cannot be started.
pid_t Lanzar(const QStringList& programa, const QString& display, const QString& registro, int aviso = -1) {
  // argv points into the buffers held by args, so args must not change once argv has taken its
  // pointers.
  std::vector<QByteArray> args;
  for (const QString& a : programa) args.push_back(a.toLocal8Bit());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<QByteArray> entorno;
  // Every DISPLAY entry is dropped, so the child gets exactly the one given here, or none when
  // `display` is empty, as for Xvfb.
  for (char** e = environ; *e; ++e) {
    if (qstrncmp(*e, "DISPLAY=", 8) != 0) entorno.emplace_back(*e);
  }
  if (!display.isEmpty()) entorno.push_back("DISPLAY=" + display.toLocal8Bit());
  std::vector<char*> envp;
  for (auto& e : entorno) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  const QByteArray salida = registro.toLocal8Bit();
  // stdin reads from /dev/null, stdout truncates the log with mode 0600, and stderr shares it; the
  // dup2 to 3 is the descriptor Xvfb's -displayfd 3 writes to.
  posix_spawn_file_actions_addopen(&acciones, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&acciones, 1, salida.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&acciones, 1, 2);
  if (aviso >= 0) posix_spawn_file_actions_adddup2(&acciones, aviso, 3);
  pid_t pid = 0;
  // posix_spawnp searches PATH; a failure yields pid 0, which every caller treats as "not
  // started".
  const int r = posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&acciones);
  return r == 0 ? pid : 0;
}

// True only once the child has exited and been reaped here; a running child gives false.
bool Termino(pid_t pid) {
  int estado = 0;
  return waitpid(pid, &estado, WNOHANG) == pid;
}

// SIGTERM first, then a check every 10 ms for up to 2 s, then SIGKILL and a blocking wait. Setting
// pid to 0 makes a second call do nothing.
void Terminar(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  QElapsedTimer t;
  t.start();
  while (!Termino(pid)) {
    if (t.elapsed() > 2000) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      break;
    }
    usleep(10000);
  }
  pid = 0;
}

// The last 400 characters of a log, or empty when it cannot be read; quoted in error messages.
QString Cola(const QString& registro) {
  QFile f(registro);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromLocal8Bit(f.readAll()).trimmed().right(400);
}

// With only_if_exists False, the atom is created when the server does not know it yet.
Atom Atomo(Display* x, const char* nombre) { return XInternAtom(x, nombre, False); }

// Reads up to 4096 32-bit items. Xlib hands format-32 data back as an array of long, which is why
// the cast to unsigned long matches. Any other format, or no data, leaves the result empty.
std::vector<unsigned long> Ventanas(Display* x, Window w, const char* propiedad, Atom tipo) {
  std::vector<unsigned long> r;
  Atom real = 0;
  int formato = 0;
  unsigned long n = 0, resto = 0;
  unsigned char* datos = nullptr;
  if (XGetWindowProperty(x, w, Atomo(x, propiedad), 0, 4096, False, tipo, &real, &formato, &n, &resto, &datos) ==
          Success &&
      datos) {
    if (formato == 32) {
      const auto* v = reinterpret_cast<const unsigned long*>(datos);
      r.assign(v, v + n);
    }
    XFree(datos);
  }
  return r;
}

}  // namespace

PantallaX::~PantallaX() { Detener(); }

// Our connection and the window manager go before the server they are clients of. Each step is
// guarded (null x_, pid 0, empty log name), so this also works after a failed Iniciar.
void PantallaX::Detener() {
  if (x_) {
    if (testigo_) XDestroyWindow(x_, testigo_);
    XCloseDisplay(x_);
    x_ = nullptr;
  }
  Terminar(gestor_);
  Terminar(xvfb_);
  for (const QString& r : registros_) {
    if (!r.isEmpty()) QFile::remove(r);
  }
}

bool PantallaX::Iniciar(QString& error) {
  // Log names carry the pid, so runs in parallel do not share files.
  const QString regXvfb = registros_[0] = Registro(QStringLiteral("tamblor-xvfb-%1.log").arg(getpid()));
  const QString regGestor = registros_[1] = Registro(QStringLiteral("tamblor-openbox-%1.log").arg(getpid()));
  // A display nobody uses: Xvfb itself refuses one that is taken, and the
  // next is tried. Xvfb writes the display on a pipe once it serves it, so
  // that no other server on that display is taken for ours.
  const int base = 300 + getpid() % 200;
  // The base is spread by pid over 300..499, so runs that start together rarely pick the same
  // display. Example: pid 12345 gives 300 + 145 = 445, and displays 445 to 484 are tried.
  for (int n = base; n < base + 40 && !x_; ++n) {
    // A lock file or socket means another server holds that display, so it is skipped without
    // starting Xvfb.
    if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
        QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
      continue;
    const QString nombre = QStringLiteral(":%1").arg(n);
    int tubo[2];
    // O_CLOEXEC keeps both ends out of the child, except the copy that dup2 places on descriptor
    // 3.
    if (pipe2(tubo, O_CLOEXEC) != 0) {
      error = QStringLiteral("No se pudo crear un tubo para Xvfb.");
      return false;
    }
    xvfb_ = Lanzar({QStringLiteral("Xvfb"), nombre, QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-displayfd"), QStringLiteral("3")},
                   QString(), regXvfb, tubo[1]);
    // The parent's write end is closed at once, so the read end reports end of file when Xvfb
    // exits without writing.
    close(tubo[1]);
    if (!xvfb_) {
      close(tubo[0]);
      error = QStringLiteral("No se pudo ejecutar Xvfb (¿está instalado? scripts/deps lo instala).");
      return false;
    }
    QByteArray leido;
    QElapsedTimer t;
    t.start();
    bool cerrado = false;
    // Reads in 50 ms polls until a full line arrives, the pipe closes or fails, or kEspera runs
    // out.
    while (!leido.contains('\n') && !cerrado && t.elapsed() < kEspera) {
      pollfd p{tubo[0], POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        char b[32];
        const ssize_t k = read(tubo[0], b, sizeof b);
        if (k > 0)
          leido.append(b, k);
        else if (k == 0 || errno != EINTR)
          cerrado = true;
      }
    }
    close(tubo[0]);
    // Xvfb writes the number of the display it serves. Only an exact match is connected to, so a
    // server that some other program started on `n` is never used.
    if (leido.trimmed() == QByteArray::number(n)) {
      x_ = XOpenDisplay(nombre.toLatin1().constData());
      if (x_) nombre_ = nombre;
    }
    if (x_) break;
    Terminar(xvfb_);
    // A closed pipe means this Xvfb quit, typically over a taken display. A timeout instead ends
    // Iniciar with an error.
    if (cerrado) continue;  // the display was taken meanwhile: the next one
    error = QStringLiteral("Xvfb no respondió en %1 en %2 ms: %3").arg(nombre).arg(kEspera).arg(Cola(regXvfb));
    return false;
  }
  if (!x_) {
    error = QStringLiteral("Xvfb no pudo abrir ninguna pantalla libre: ") + Cola(regXvfb);
    return false;
  }
  int evento = 0, error_ = 0, mayor = 0, menor = 0;
  // Clic and Tecla rely on XTEST.
  if (!XTestQueryExtension(x_, &evento, &error_, &mayor, &menor)) {
    error = QStringLiteral("La pantalla virtual no tiene la extensión XTEST.");
    return false;
  }

  gestor_ = Lanzar({QStringLiteral("openbox"), QStringLiteral("--sm-disable")}, nombre_, regGestor);
  if (!gestor_) {
    error = QStringLiteral("No se pudo ejecutar openbox (¿está instalado? scripts/deps lo instala).");
    return false;
  }
  QElapsedTimer t;
  t.start();
  const Window raiz = DefaultRootWindow(x_);
  // openbox sets _NET_SUPPORTING_WM_CHECK on the root once it manages the screen. The loop polls
  // every 20 ms, stops if openbox exits (gestor_ is cleared because Termino already reaped it),
  // and gives up after kEspera.
  while (Ventanas(x_, raiz, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) {
    if (Termino(gestor_)) {
      gestor_ = 0;
      error = QStringLiteral("openbox terminó al arrancar: ") + Cola(regGestor);
      return false;
    }
    if (t.elapsed() > kEspera) {
      error = QStringLiteral("openbox no arrancó en %1 ms: %2").arg(kEspera).arg(Cola(regGestor));
      return false;
    }
    usleep(20000);
  }
  // A 1x1 window that is never mapped. PropertyChangeMask lets Sincronizar see the window manager
  // write _NET_FRAME_EXTENTS on it.
  testigo_ = XCreateSimpleWindow(x_, raiz, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(x_, testigo_, PropertyChangeMask);
  XSync(x_, False);
  return true;
}

void PantallaX::Clic(QPoint global) {
  // Screen -1 means the current screen, so x and y are absolute screen coordinates. Button 1 is
  // then pressed and released there.
  XTestFakeMotionEvent(x_, -1, global.x(), global.y(), CurrentTime);
  XTestFakeButtonEvent(x_, 1, True, CurrentTime);
  XTestFakeButtonEvent(x_, 1, False, CurrentTime);
  XSync(x_, False);
}

void PantallaX::Tecla(unsigned long keysym) {
  const KeyCode k = XKeysymToKeycode(x_, keysym);
  XTestFakeKeyEvent(x_, k, True, CurrentTime);
  XTestFakeKeyEvent(x_, k, False, CurrentTime);
  // XSync makes sure the server has received the fake events before the caller goes on to wait for
  // their effects.
  XSync(x_, False);
}

bool PantallaX::Sincronizar() {
  XEvent m{};
  m.xclient.type = ClientMessage;
  m.xclient.window = testigo_;
  m.xclient.message_type = Atomo(x_, "_NET_REQUEST_FRAME_EXTENTS");
  m.xclient.format = 32;
  // The window manager answers by setting _NET_FRAME_EXTENTS on testigo_. Since it handles
  // requests in order, that answer comes after whatever was sent before.
  XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask, &m);
  XFlush(x_);
  const Atom extensiones = Atomo(x_, "_NET_FRAME_EXTENTS");
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < kEspera) {
    // All other queued events on this connection are read and dropped while waiting.
    while (XPending(x_)) {
      XEvent e;
      XNextEvent(x_, &e);
      if (e.type == PropertyNotify && e.xproperty.window == testigo_ && e.xproperty.atom == extensiones) return true;
    }
    pollfd p{ConnectionNumber(x_), POLLIN, 0};
    poll(&p, 1, 50);
  }
  return false;
}

void PantallaX::Enfocar(unsigned long ventana) {
  // Sets the focus directly on the server, without asking the window manager.
  XSetInputFocus(x_, ventana, RevertToParent, CurrentTime);
  XSync(x_, False);
}

void PantallaX::Minimizar(unsigned long ventana) {
  // XIconifyWindow sends the ICCCM WM_CHANGE_STATE request to the root, where the window manager
  // acts on it.
  XIconifyWindow(x_, ventana, DefaultScreen(x_));
  XSync(x_, False);
}

void PantallaX::ActivarDesdeBarra(unsigned long ventana) {
  XEvent m{};
  m.xclient.type = ClientMessage;
  m.xclient.window = ventana;
  m.xclient.message_type = Atomo(x_, "_NET_ACTIVE_WINDOW");
  m.xclient.format = 32;
  m.xclient.data.l[0] = 2;  // a pager or task bar, which the user drives
  m.xclient.data.l[1] = CurrentTime;
  XSendEvent(x_, DefaultRootWindow(x_), False, SubstructureRedirectMask | SubstructureNotifyMask, &m);
  XSync(x_, False);
}

unsigned long PantallaX::DuenioDe(unsigned long ventana) {
  Window duenio = 0;
  if (!XGetTransientForHint(x_, ventana, &duenio)) return 0;
  return duenio;
}

std::vector<unsigned long> PantallaX::Apilado() {
  return Ventanas(x_, DefaultRootWindow(x_), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

unsigned long PantallaX::Activa() {
  const auto v = Ventanas(x_, DefaultRootWindow(x_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  // 0 when no window is active or the property is missing.
  return v.empty() ? 0 : v[0];
}

bool PantallaX::Marco(unsigned long ventana, QMargins& marco) {
  const auto v = Ventanas(x_, ventana, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (v.size() != 4) return false;
  // The property is ordered left, right, top, bottom, while QMargins takes left, top, right,
  // bottom. Example: extents 1,1,20,1 become QMargins(1, 20, 1, 1).
  marco = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));  // left, right, top, bottom
  return true;
}

QStringList PantallaX::Acciones(unsigned long ventana) {
  QStringList nombres;
  // Atoms whose name cannot be fetched are skipped; each fetched name is freed after copying.
  for (unsigned long a : Ventanas(x_, ventana, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM)) {
    char* n = XGetAtomName(x_, a);
    if (n) {
      nombres << QString::fromLatin1(n);
      XFree(n);
    }
  }
  return nombres;
}

}  // namespace tamblor::pruebas
