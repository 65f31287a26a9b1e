// A bare TCP server on 127.0.0.1 for replies no HTTP library would send:
// it reads each request's head, writes the given bytes as they are and
// closes the connection.
#pragma once

#include <QByteArray>

#include <atomic>
#include <functional>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tamblor::pruebas {

// One thread serves one connection at a time: each accepted client is read, answered and closed
// before the next accept.
class ServidorCrudo {
 public:
  // The bytes of the reply to the request head it is given.
  using Respuesta = std::function<QByteArray(const QByteArray& pedido)>;

  // Every request gets the same bytes.
  explicit ServidorCrudo(QByteArray respuesta)
      : ServidorCrudo([r = std::move(respuesta)](const QByteArray&) { return r; }) {}
  explicit ServidorCrudo(Respuesta respuesta) : respuesta_(std::move(respuesta)) {
    // If any step below fails, puerto_ stays 0 and no thread starts, so Puerto() == 0 shows the
    // server is not up. The destructor then only closes the socket.
    escucha_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int si = 1;
    ::setsockopt(escucha_, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
    // sin_port is left at 0, so bind picks a free port, and getsockname reads it back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof a;
    if (::bind(escucha_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escucha_, 8) != 0 ||
        ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &largo) != 0)
      return;
    puerto_ = ntohs(a.sin_port);
    hilo_ = std::thread([this] { Atender(); });
  }
  ~ServidorCrudo() {
    // The loop sees fin_ within one 50 ms poll, but a connection being read can still hold it for
    // up to 2 s per wait.
    fin_ = true;
    if (hilo_.joinable()) hilo_.join();
    ::close(escucha_);
  }
  ServidorCrudo(const ServidorCrudo&) = delete;
  ServidorCrudo& operator=(const ServidorCrudo&) = delete;

  int Puerto() const { return puerto_; }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(puerto_); }

 private:
  void Atender() {
    while (!fin_) {
      pollfd p{escucha_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int s = ::accept(escucha_, nullptr, nullptr);
      if (s < 0) continue;
      QByteArray pedido;
      char b[4096];
      // Reading stops at the blank line that ends the head; a body is not awaited. A 2 s silence
      // or a closed peer ends the read early, and the reply is still built from what arrived.
      while (!pedido.contains("\r\n\r\n")) {
        pollfd q{s, POLLIN, 0};
        if (::poll(&q, 1, 2000) <= 0) break;
        const ssize_t n = ::recv(s, b, sizeof b, 0);
        if (n <= 0) break;
        pedido.append(b, static_cast<qsizetype>(n));
      }
      const QByteArray r = respuesta_(pedido);
      for (qsizetype hecho = 0; hecho < r.size() && !fin_;) {
        // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE in the test
        // process.
        const ssize_t n = ::send(s, r.constData() + hecho, static_cast<size_t>(r.size() - hecho), MSG_NOSIGNAL);
        if (n <= 0) break;  // the client left
        hecho += n;
      }
      ::shutdown(s, SHUT_WR);
      ::close(s);
    }
  }

  Respuesta respuesta_;
  int escucha_ = -1;
  int puerto_ = 0;
  std::atomic<bool> fin_{false};
  std::thread hilo_;
};

}  // namespace tamblor::pruebas
