// The HTTP(S) GET against real servers on 127.0.0.1.
#include "platform/Http.h"

#include "comun/ServidorPrueba.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tamblor;
using tamblor::pruebas::ServidorPrueba;

namespace {

// Plain-HTTP fixture: /texto counts its hits in pedidos_, /falla answers 500 with a body, /lento
// waits 600 ms before answering, and /mudado redirects to /texto.
class HttpLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = servidor_.Servidor();
    s.Get("/texto", [this](const httplib::Request&, httplib::Response& res) {
      ++pedidos_;
      res.set_content("{\"nombre\":\"Núñez, Añá €\"}", "application/json; charset=utf-8");
    });
    s.Get("/falla", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("sin servicio", "text/plain");
    });
    s.Get("/lento", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      res.set_content("tarde", "text/plain");
    });
    s.Get("/mudado", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/texto");
    });
    ASSERT_TRUE(servidor_.Iniciar());
  }

  ServidorPrueba servidor_;
  // Written by the /texto handler and read by the test, hence atomic.
  std::atomic<int> pedidos_{0};
};

TEST_F(HttpLocal, LeeEstadoYCuerpoEnUtf8) {
  const RespuestaHttp r = HttpGet(servidor_.Base() + "/texto", 5000);
  ASSERT_TRUE(r.Completa()) << r.mensaje.toStdString();
  EXPECT_TRUE(r.Exitosa());
  EXPECT_EQ(r.estado, 200);
  // The UTF-8 body with ñ, á and € arrives unchanged, and a complete reply carries an empty
  // mensaje.
  EXPECT_EQ(r.cuerpo, QString::fromUtf8("{\"nombre\":\"Núñez, Añá €\"}"));
  EXPECT_TRUE(r.mensaje.isEmpty());
  EXPECT_EQ(pedidos_, 1);
}

TEST_F(HttpLocal, UnEstadoDeErrorLlegaConSuCuerpo) {
  // A non-2xx status is still a complete reply: Completa is true, Exitosa is false and the body is
  // kept. An unknown path gives 404.
  const RespuestaHttp r = HttpGet(servidor_.Base() + "/falla", 5000);
  ASSERT_TRUE(r.Completa());
  EXPECT_FALSE(r.Exitosa());
  EXPECT_EQ(r.estado, 500);
  EXPECT_EQ(r.cuerpo, "sin servicio");

  const RespuestaHttp n = HttpGet(servidor_.Base() + "/no-esta", 5000);
  EXPECT_EQ(n.estado, 404);
  EXPECT_FALSE(n.Exitosa());
}

TEST_F(HttpLocal, NoSigueRedirecciones) {
  // HttpGet returns the 302 itself, and pedidos_ staying at 0 shows that /texto was never
  // requested.
  const RespuestaHttp r = HttpGet(servidor_.Base() + "/mudado", 5000);
  ASSERT_TRUE(r.Completa());
  EXPECT_EQ(r.estado, 302);
  EXPECT_FALSE(r.Exitosa());
  EXPECT_EQ(pedidos_, 0);
}

TEST_F(HttpLocal, ElTiempoDeEsperaCortaLaConsulta) {
  // A 150 ms timeout against a 600 ms handler ends as TiempoAgotado, with estado 0 and a message
  // about the waiting time.
  const RespuestaHttp r = HttpGet(servidor_.Base() + "/lento", 150);
  EXPECT_EQ(r.fallo, FalloHttp::TiempoAgotado);
  EXPECT_FALSE(r.Completa());
  EXPECT_EQ(r.estado, 0);
  EXPECT_TRUE(r.mensaje.contains("tiempo de espera")) << r.mensaje.toStdString();
}

TEST_F(HttpLocal, LocalhostSeAceptaPorHttp) {
  // localhost and [::1] pass the address check over plain http; the test only rules out
  // DireccionNoValida.
  const RespuestaHttp r = HttpGet(servidor_.Base("localhost") + "/texto", 5000);
  EXPECT_NE(r.fallo, FalloHttp::DireccionNoValida) << r.mensaje.toStdString();
  // ::1 is allowed too; nothing listens there, so it fails to connect instead.
  const RespuestaHttp v6 = HttpGet(QStringLiteral("http://[::1]:%1/texto").arg(pruebas::PuertoCerrado()), 2000);
  EXPECT_NE(v6.fallo, FalloHttp::DireccionNoValida) << v6.mensaje.toStdString();
}

TEST(Http, UnPuertoCerradoEsFaltaDeConexion) {
  const int puerto = pruebas::PuertoCerrado();
  ASSERT_GT(puerto, 0);
  const RespuestaHttp r = HttpGet(QStringLiteral("http://127.0.0.1:%1/x").arg(puerto), 5000);
  EXPECT_EQ(r.fallo, FalloHttp::SinConexion);
  EXPECT_EQ(r.estado, 0);
  EXPECT_TRUE(r.mensaje.startsWith("No se pudo conectar con 127.0.0.1")) << r.mensaje.toStdString();
}

TEST(Http, HttpSoloHaciaEsteEquipoYSoloHttpOHttps) {
  const char* rechazadas[] = {
      "http://example.com/sr-padron/v2/persona/20123456786",
      "http://10.0.0.1/x",
      "http://128.0.0.1/x",
      "http://localhost.example.com/x",
      "http://127.0.0.1.example.com/x",
      "HTTP://192.168.1.1/x",
      "ftp://127.0.0.1/x",
      "file:///etc/passwd",
      "gopher://127.0.0.1/x",
      "no es una direccion",
      "",
  };
  for (const char* d : rechazadas) {
    const RespuestaHttp r = HttpGet(QString::fromUtf8(d), 2000);
    EXPECT_EQ(r.fallo, FalloHttp::DireccionNoValida) << d;
    EXPECT_FALSE(r.mensaje.isEmpty()) << d;
    EXPECT_EQ(r.estado, 0) << d;
  }
  const RespuestaHttp r = HttpGet("http://example.com/x", 2000);
  EXPECT_TRUE(r.mensaje.contains("https://")) << r.mensaje.toStdString();
}

TEST(Http, HostsDeEsteEquipo) {
  struct Caso {
    const char* host;
    bool local;
  };
  const Caso casos[] = {
      {"localhost", true},   {"LOCALHOST", true},    {"127.0.0.1", true},    {"127.255.3.9", true},
      {"::1", true},         {"[::1]", true},        {"128.0.0.1", false},   {"127.0.0", false},
      {"127.0.0.256", false}, {"127.0.0.1x", false}, {"10.0.0.1", false},    {"example.com", false},
      {"", false},           {"::2", false},         {"localhost.", false},  {"127.-1.0.1", false},
  };
  for (const auto& c : casos) EXPECT_EQ(EsHostLocal(QString::fromUtf8(c.host)), c.local) << c.host;
}

// HTTPS fixture: a certificate and key are generated into dir_, and the test is skipped if openssl
// is not available. They are served by a TLS ServidorPrueba. TearDown clears kVariableCAHttp so
// that a test setting it does not affect later ones.
class HttpsLocal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    if (!pruebas::CrearCertificado(dir_.path(), certificado_, clave_)) GTEST_SKIP() << "openssl no disponible";
    servidor_ = std::make_unique<ServidorPrueba>(certificado_, clave_);
    ASSERT_TRUE(servidor_->Valido());
    servidor_->Servidor().Get("/hola", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hola", "text/plain");
    });
    ASSERT_TRUE(servidor_->Iniciar());
  }
  void TearDown() override { qunsetenv(kVariableCAHttp); }

  QTemporaryDir dir_;
  QString certificado_, clave_;
  std::unique_ptr<ServidorPrueba> servidor_;
};

TEST_F(HttpsLocal, UnCertificadoNoConfiableSeRechaza) {
  // Without the environment variable and without a certificate argument, the generated certificate
  // is not trusted: the result is Seguridad with no body.
  qunsetenv(kVariableCAHttp);
  const RespuestaHttp r = HttpGet(servidor_->Base() + "/hola", 5000);
  EXPECT_EQ(r.fallo, FalloHttp::Seguridad) << r.mensaje.toStdString();
  EXPECT_TRUE(r.mensaje.contains("conexión segura")) << r.mensaje.toStdString();
  EXPECT_TRUE(r.cuerpo.isEmpty());
}

TEST_F(HttpsLocal, ConLaAutoridadIndicadaLaConsultaPasaConVerificacion) {
  // The certificate can be trusted either by passing it as the third argument or through the
  // kVariableCAHttp environment variable. The second request also reaches the server by the name
  // localhost.
  const RespuestaHttp r = HttpGet(servidor_->Base() + "/hola", 5000, certificado_);
  ASSERT_TRUE(r.Exitosa()) << r.mensaje.toStdString();
  EXPECT_EQ(r.cuerpo, "hola");

  qputenv(kVariableCAHttp, certificado_.toLocal8Bit());
  const RespuestaHttp e = HttpGet(servidor_->Base("localhost") + "/hola", 5000);
  ASSERT_TRUE(e.Exitosa()) << e.mensaje.toStdString();
  EXPECT_EQ(e.cuerpo, "hola");
}

TEST_F(HttpsLocal, ElNombreDelCertificadoSeVerifica) {
  // A trusted certificate issued to another name does not serve 127.0.0.1.
  QTemporaryDir otra;
  QString certificado, clave;
  // The authority is passed in and so trusted, yet the request fails as Seguridad, which shows the
  // host name is checked even when the certificate is accepted.
  ASSERT_TRUE(pruebas::CrearCertificado(otra.path(), certificado, clave, "DNS:otro.example"));
  ServidorPrueba ajeno(certificado, clave);
  ajeno.Servidor().Get("/hola", [](const httplib::Request&, httplib::Response& res) { res.set_content("hola", "text/plain"); });
  ASSERT_TRUE(ajeno.Iniciar());
  const RespuestaHttp r = HttpGet(ajeno.Base() + "/hola", 5000, certificado);
  EXPECT_EQ(r.fallo, FalloHttp::Seguridad) << r.mensaje.toStdString();
  EXPECT_TRUE(r.cuerpo.isEmpty());
}

}  // namespace
