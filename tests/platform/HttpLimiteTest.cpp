// A reply body is read up to a limit: a longer one, declared or streamed
// without end, fails with a clear message and leaves nothing behind.
#include "platform/Http.h"

#include "comun/ServidorPrueba.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace tamblor;
using tamblor::pruebas::ServidorPrueba;

namespace {

class HttpLimite : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = servidor_.Servidor();
    // 2 MB with its length declared.
    s.Get("/grande", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(2 * 1024 * 1024, 'x'), "text/plain");
    });
    // Chunks without end and without a length, until the client leaves.
    s.Get("/infinita", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        static const std::string trozo(64 * 1024, 'y');
        if (!sink.write(trozo.data(), trozo.size())) return false;
        enviados_ += trozo.size();
        return enviados_ < 512u * 1024 * 1024;  // a safety stop for the server, far past any limit
      });
    });
    s.Get("/justa", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(1000, 'z'), "text/plain");
    });
    ASSERT_TRUE(servidor_.Iniciar());
  }

  ServidorPrueba servidor_;
  std::atomic<size_t> enviados_{0};
};

TEST_F(HttpLimite, UnaRespuestaMasLargaQueElLimiteFalla) {
  const RespuestaHttp r = HttpGet(servidor_.Base() + "/grande", 10000);
  EXPECT_EQ(r.fallo, FalloHttp::RespuestaExcesiva);
  EXPECT_FALSE(r.Completa());
  EXPECT_TRUE(r.cuerpo.isEmpty());
  EXPECT_TRUE(r.mensaje.contains("supera el tamaño máximo admitido (1024 KB)")) << r.mensaje.toStdString();
  // A larger limit reads it whole.
  const RespuestaHttp ok = HttpGet(servidor_.Base() + "/grande", 10000, QString(), 3 * 1024 * 1024);
  ASSERT_TRUE(ok.Exitosa()) << ok.mensaje.toStdString();
  EXPECT_EQ(ok.cuerpo.size(), 2 * 1024 * 1024);
}

TEST_F(HttpLimite, UnaRespuestaSinFinSeCortaEnElLimite) {
  const RespuestaHttp r = HttpGet(servidor_.Base() + "/infinita", 20000, QString(), 256 * 1024);
  EXPECT_EQ(r.fallo, FalloHttp::RespuestaExcesiva);
  EXPECT_TRUE(r.cuerpo.isEmpty());
  EXPECT_TRUE(r.mensaje.contains("(256 KB)")) << r.mensaje.toStdString();
  // The server was stopped early, not read to its end.
  EXPECT_LT(enviados_.load(), 64u * 1024 * 1024);
}

TEST_F(HttpLimite, HastaElLimiteSeLeeEntera) {
  // The headers count too: a few hundred bytes above the body are enough.
  const RespuestaHttp r = HttpGet(servidor_.Base() + "/justa", 5000, QString(), 1000 + 512);
  ASSERT_TRUE(r.Exitosa()) << r.mensaje.toStdString();
  EXPECT_EQ(r.cuerpo, QString(1000, u'z'));
  EXPECT_EQ(HttpGet(servidor_.Base() + "/justa", 5000, QString(), 1000).fallo, FalloHttp::RespuestaExcesiva);
}

}  // namespace
