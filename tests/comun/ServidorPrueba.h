// A real HTTP or HTTPS server on 127.0.0.1 for the web-service tests: a free
// port, served from a thread, stopped when the object goes.
#pragma once

#include <httplib.h>

#include <QDir>
#include <QProcess>
#include <QString>

#include <chrono>
#include <memory>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tamblor::pruebas {

class ServidorPrueba {
 public:
  // Plain HTTP.
  ServidorPrueba() : servidor_(std::make_unique<httplib::Server>()) {}
  // HTTPS with the given PEM certificate and key.
  ServidorPrueba(const QString& certificado, const QString& clave)
      : servidor_(std::make_unique<httplib::SSLServer>(certificado.toLocal8Bit().constData(),
                                                        clave.toLocal8Bit().constData())) {}
  ~ServidorPrueba() { Detener(); }
  ServidorPrueba(const ServidorPrueba&) = delete;
  ServidorPrueba& operator=(const ServidorPrueba&) = delete;

  httplib::Server& Servidor() { return *servidor_; }
  bool Valido() const { return servidor_->is_valid(); }

  // Binds a free port and serves; handlers are registered before this.
  bool Iniciar() {
    puerto_ = servidor_->bind_to_any_port("127.0.0.1");
    if (puerto_ <= 0) return false;
    hilo_ = std::thread([this] { servidor_->listen_after_bind(); });
    // A stop before the loop runs would be lost, and the join would wait for ever.
    for (int i = 0; i < 5000 && !servidor_->is_running(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return servidor_->is_running();
  }
  void Detener() {
    if (hilo_.joinable()) {
      servidor_->stop();
      hilo_.join();
    }
  }
  int Puerto() const { return puerto_; }
  QString Base(const QString& host = QStringLiteral("127.0.0.1")) const {
    return QStringLiteral("%1://%2:%3").arg(https() ? "https" : "http", host).arg(puerto_);
  }

 private:
  bool https() const { return dynamic_cast<httplib::SSLServer*>(servidor_.get()) != nullptr; }
  std::unique_ptr<httplib::Server> servidor_;
  std::thread hilo_;
  int puerto_ = 0;
};

// A port of 127.0.0.1 on which nothing listens: one the system handed out
// and that was closed again.
inline int PuertoCerrado() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t largo = sizeof a;
  int puerto = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo) == 0)
    puerto = ntohs(a.sin_port);
  ::close(s);
  return puerto;
}

// A self-signed certificate for the names (by default 127.0.0.1 and
// localhost), with its key, made by the openssl tool in the folder; false
// when the tool is not there.
inline bool CrearCertificado(const QString& carpeta, QString& certificado, QString& clave,
                             const QString& nombres = QStringLiteral("IP:127.0.0.1,DNS:localhost")) {
  certificado = QDir(carpeta).filePath(QStringLiteral("servidor.crt"));
  clave = QDir(carpeta).filePath(QStringLiteral("servidor.key"));
  QProcess p;
  p.start(QStringLiteral("openssl"),
          {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", clave,
           "-out", certificado, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
           "subjectAltName=" + nombres});
  return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace tamblor::pruebas
