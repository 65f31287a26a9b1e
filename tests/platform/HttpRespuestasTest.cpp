// Replies as servers really send them: in other character sets, malformed,
// with huge headers, cut short; the message the user reads is Spanish, the
// library's own words are kept apart for the log; and the values the
// services bring are cleaned.
#include "platform/Http.h"

#include "comun/ServidorCrudo.h"
#include "comun/ServidorPrueba.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

using namespace tamblor;
using tamblor::pruebas::ServidorCrudo;
using tamblor::pruebas::ServidorPrueba;

namespace {

// Builds QStrings from UTF-8 literals so that the accented expected texts compare correctly.
QString Q(const char* s) { return QString::fromUtf8(s); }

// The words of the library that must never reach the user.
bool TieneIngles(const QString& t) {
  // This is a plain substring match, so any longer phrase containing one of these fragments also
  // counts.
  for (const char* w : {"Received", "Weird", "Out of memory", "Failed", "Could", "error:", "server", "Operation"})
    if (t.contains(Q(w))) return true;
  return false;
}

// ValorDeServicio removes C0 and C1 control characters (NUL, ESC, DEL, 0x85, 0x9F) and turns tab,
// CR and LF each into a space, so CRLF becomes two spaces. It cuts to ancho UTF-16 units without
// splitting a surrogate pair: with ancho 3, 'ab' plus an emoji keeps only 'ab', and with 4 it
// keeps everything. A negative ancho means no cut.
TEST(ValorDeServicio, SinCaracteresDeControlYDentroDeSuColumna) {
  struct Caso {
    QString valor;
    int ancho;
    QString esperado;
  };
  const Caso casos[] = {
      {Q("desc") + QChar(u'\0') + Q("x"), 100, Q("descx")},
      {Q("a\u0001b\u001bc\u007fd\u0085e\u009f"), 100, Q("abcde")},
      {Q("PEÑA\tJOSÉ\r\nSALTA"), 100, Q("PEÑA JOSÉ  SALTA")},
      {Q("abcdef"), 3, Q("abc")},
      {Q("ab") + QChar(0xD83D) + QChar(0xDE00), 3, Q("ab")},  // never half of a pair
      {Q("ab") + QChar(0xD83D) + QChar(0xDE00), 4, Q("ab") + QChar(0xD83D) + QChar(0xDE00)},
      {Q("Güemes 123 · € ½"), 100, Q("Güemes 123 · € ½")},
      {Q("sin corte \u0002"), -1, Q("sin corte ")},
  };
  for (const Caso& c : casos) EXPECT_EQ(ValorDeServicio(c.valor, c.ancho), c.esperado) << c.valor.toStdString();
}

TEST(DecodificarRespuesta, PorElJuegoDeCaracteresDeclarado) {
  const QByteArray latin1("PE\xD1" "A JOS\xC9", 9);
  struct Caso {
    QByteArray bytes;
    const char* tipo;
    bool valida;
    QString esperado;
  };
  // DecodificarRespuesta picks the decoder from the content type's charset parameter, ignoring
  // case and quotes; windows-1252 and ISO-8859-15 both give '€' for their euro byte. It returns
  // false for an unknown or empty charset, and for bytes that are invalid in the declared one,
  // such as Latin-1 labeled utf-8. Without a charset, valid UTF-8 is read as UTF-8 and anything
  // else through the code page, so a lone 0x80 becomes '€'.
  const Caso casos[] = {
      {latin1, "application/json; charset=ISO-8859-1", true, Q("PEÑA JOSÉ")},
      {latin1, "text/plain;charset=\"iso-8859-1\"", true, Q("PEÑA JOSÉ")},
      {QByteArray("\x80 5", 3), "text/plain; charset=windows-1252", true, Q("€ 5")},
      {QByteArray("\xA4 5", 3), "text/plain; Charset=ISO-8859-15", true, Q("€ 5")},
      {Q("PEÑA JOSÉ").toUtf8(), "application/json; charset=utf-8", true, Q("PEÑA JOSÉ")},
      // No charset: UTF-8 when it is, else the single-byte code page.
      {Q("PEÑA JOSÉ").toUtf8(), "application/json", true, Q("PEÑA JOSÉ")},
      {latin1, "application/json", true, Q("PEÑA JOSÉ")},
      {QByteArray("\x80", 1), "", true, Q("€")},
      {latin1, "text/plain; charset=x-desconocido", false, QString()},
      {latin1, "text/plain; charset=", false, QString()},
      {latin1, "text/plain; charset=utf-8", false, QString()},
  };
  for (const Caso& c : casos) {
    QString texto;
    EXPECT_EQ(DecodificarRespuesta(c.bytes, Q(c.tipo), texto), c.valida) << c.tipo;
    if (c.valida) {
      EXPECT_EQ(texto, c.esperado) << c.tipo;
      // A valid decode must not have put U+FFFD in place of any byte.
      EXPECT_FALSE(texto.contains(QChar(0xFFFD))) << c.tipo;
    }
  }
}

TEST(HttpRespuestas, ElCuerpoSeLeeEnElJuegoQueDeclara) {
  ServidorPrueba s;
  s.Servidor().Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string("{\"nombre\":\"PE\xD1" "A JOS\xC9\"}"), "application/json; charset=ISO-8859-1");
  });
  s.Servidor().Get("/sin-juego", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string("{\"nombre\":\"PE\xD1" "A\"}"), "application/json");
  });
  s.Servidor().Get("/raro", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string("{}"), "application/json; charset=klingon");
  });
  ASSERT_TRUE(s.Iniciar());
  // Through a real server, a declared Latin-1 body arrives as proper text and an undeclared
  // non-UTF-8 body falls back to the code page. An unknown charset ends as RespuestaNoValida with
  // an empty body, with the charset name kept in detalle.
  const RespuestaHttp a = HttpGet(s.Base() + "/latin1", 5000);
  ASSERT_TRUE(a.Exitosa()) << a.mensaje.toStdString();
  EXPECT_EQ(a.cuerpo, Q("{\"nombre\":\"PEÑA JOSÉ\"}"));
  const RespuestaHttp b = HttpGet(s.Base() + "/sin-juego", 5000);
  EXPECT_EQ(b.cuerpo, Q("{\"nombre\":\"PEÑA\"}"));
  const RespuestaHttp c = HttpGet(s.Base() + "/raro", 5000);
  EXPECT_EQ(c.fallo, FalloHttp::RespuestaNoValida);
  EXPECT_TRUE(c.cuerpo.isEmpty());
  EXPECT_TRUE(c.mensaje.startsWith(Q("La respuesta de 127.0.0.1 no es válida"))) << c.mensaje.toStdString();
  EXPECT_TRUE(c.detalle.contains(Q("klingon"))) << c.detalle.toStdString();
}

TEST(HttpRespuestas, CadaFalloConSuMensajeEnCastellano) {
  // One 20 MB header line, then enough 8000-byte headers to pass 3 MB. Both must hit the default
  // 1024 KB limit, which counts headers as well as the body.
  const QByteArray cabeceraGigante =
      "HTTP/1.1 200 OK\r\nX-Relleno: " + QByteArray(20 * 1024 * 1024, 'a') + "\r\nContent-Length: 2\r\n\r\n{}";
  QByteArray muchasCabeceras = "HTTP/1.1 200 OK\r\n";
  while (muchasCabeceras.size() < 3 * 1024 * 1024) muchasCabeceras += "X-Relleno: " + QByteArray(8000, 'b') + "\r\n";
  muchasCabeceras += "Content-Length: 2\r\n\r\n{}";
  struct Caso {
    const char* nombre;
    QByteArray respuesta;
    FalloHttp fallo;
    const char* mensaje;  // how the message begins
  };
  // Each row is a raw reply for ServidorCrudo: no status line, an unreadable status, oversized
  // headers, nothing at all, and a body shorter than its Content-Length. Each must map to its
  // FalloHttp with a Spanish message naming the host, a detalle beginning 'curl ' and an empty
  // body.
  const Caso casos[] = {
      {"HTTP/0.9", "hola, sin linea de estado\n", FalloHttp::RespuestaNoValida,
       "La respuesta de 127.0.0.1 no es válida"},
      {"estado ilegible", "HTTP/1.1 abc def\r\n\r\n", FalloHttp::RespuestaNoValida,
       "La respuesta de 127.0.0.1 no es válida"},
      {"una cabecera de 20 MB", cabeceraGigante, FalloHttp::RespuestaExcesiva,
       "La respuesta de 127.0.0.1 supera el tamaño máximo admitido (1024 KB)"},
      {"3 MB de cabeceras", muchasCabeceras, FalloHttp::RespuestaExcesiva,
       "La respuesta de 127.0.0.1 supera el tamaño máximo admitido (1024 KB)"},
      {"nada", QByteArray(), FalloHttp::SinConexion, "127.0.0.1 cerró la conexión sin responder."},
      {"cortada", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"a\":1", FalloHttp::SinConexion,
       "La respuesta de 127.0.0.1 llegó incompleta"},
  };
  for (const Caso& c : casos) {
    ServidorCrudo s(c.respuesta);
    ASSERT_GT(s.Puerto(), 0);
    const RespuestaHttp r = HttpGet(s.Base() + "/x", 10000);
    EXPECT_EQ(r.fallo, c.fallo) << c.nombre << ": " << r.mensaje.toStdString() << " / " << r.detalle.toStdString();
    EXPECT_TRUE(r.mensaje.startsWith(Q(c.mensaje))) << c.nombre << ": " << r.mensaje.toStdString();
    EXPECT_FALSE(TieneIngles(r.mensaje)) << c.nombre << ": " << r.mensaje.toStdString();
    EXPECT_TRUE(r.detalle.startsWith(Q("curl "))) << c.nombre << ": " << r.detalle.toStdString();
    EXPECT_TRUE(r.cuerpo.isEmpty()) << c.nombre;
  }
  // The library's reason stays for the log.
  ServidorCrudo v09("hola\n");
  EXPECT_TRUE(HttpGet(v09.Base() + "/x", 5000).detalle.contains(Q("HTTP/0.9")));

  // A port with nothing listening gives the connect message, with libcurl's code 7 in detalle. A
  // name under the reserved .invalid domain never resolves and gives the not-found message, also
  // as SinConexion.
  const int cerrado = pruebas::PuertoCerrado();
  const RespuestaHttp r = HttpGet(QStringLiteral("http://127.0.0.1:%1/x").arg(cerrado), 5000);
  EXPECT_EQ(r.mensaje, Q("No se pudo conectar con 127.0.0.1. Verifique su conexión a internet."));
  EXPECT_TRUE(r.detalle.startsWith(Q("curl 7: "))) << r.detalle.toStdString();
  const RespuestaHttp n = HttpGet(Q("https://sin-nombre.invalid/x"), 5000);
  EXPECT_EQ(n.fallo, FalloHttp::SinConexion);
  EXPECT_EQ(n.mensaje, Q("No se encontró el servidor sin-nombre.invalid. Verifique su conexión a internet."));
}

TEST(HttpRespuestas, LasCabecerasCuentanEnElLimite) {
  // 39 bytes of head and 10 of body.
  ServidorCrudo s("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789");
  // The reply is 49 bytes in all. A limit of 49 reads it, and 48 fails as RespuestaExcesiva with
  // no body, so the limit is inclusive and covers head plus body.
  const RespuestaHttp justa = HttpGet(s.Base() + "/x", 5000, QString(), 49);
  ASSERT_TRUE(justa.Exitosa()) << justa.mensaje.toStdString();
  EXPECT_EQ(justa.cuerpo, Q("0123456789"));
  const RespuestaHttp pasada = HttpGet(s.Base() + "/x", 5000, QString(), 48);
  EXPECT_EQ(pasada.fallo, FalloHttp::RespuestaExcesiva);
  EXPECT_TRUE(pasada.cuerpo.isEmpty());
}

TEST(HttpRespuestas, ElCursorDeEsperaDuraTodaLaConsulta) {
  std::atomic<int> forma{-1};
  // The handler stores the override cursor shape it sees while the request is in progress, or -2
  // if none is set. The value stays -1 if the handler never runs. HttpGet must set the wait cursor
  // for the whole request and remove it afterwards, on success and on failure alike.
  ServidorCrudo s([&forma](const QByteArray&) {
    const QCursor* c = QGuiApplication::overrideCursor();
    forma = c ? static_cast<int>(c->shape()) : -2;
    return QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
  });
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  const RespuestaHttp r = HttpGet(s.Base() + "/x", 5000);
  ASSERT_TRUE(r.Exitosa()) << r.mensaje.toStdString();
  EXPECT_EQ(forma.load(), static_cast<int>(Qt::WaitCursor));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A failure puts it back too.
  HttpGet(QStringLiteral("http://127.0.0.1:%1/x").arg(pruebas::PuertoCerrado()), 2000);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(HttpRespuestas, UnHostConSignosDePorcientoQuedaComoEs) {
  // The host goes into the message once: its "%2" is not a place for the limit.
  QTemporaryDir dir;
  QString certificado, clave;
  // The library checks the name as written in the address.
  if (!pruebas::CrearCertificado(dir.path(), certificado, clave, Q("DNS:%252.localhost")))
    GTEST_SKIP() << "openssl no disponible";
  ServidorPrueba s(certificado, clave);
  s.Servidor().Get("/grande", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(4096, 'x'), "text/plain");
  });
  ASSERT_TRUE(s.Iniciar());
  const QString direccion = Q("https://%252.localhost:") + QString::number(s.Puerto()) + Q("/grande");
  // A 4096-byte body against a 1024-byte limit gives RespuestaExcesiva. The message must show the
  // decoded host '%2.localhost' with its '%2' left as it is and the limit as '1 KB'.
  const RespuestaHttp r = HttpGet(direccion, 5000, certificado, 1024);
  EXPECT_EQ(r.fallo, FalloHttp::RespuestaExcesiva) << r.mensaje.toStdString() << " / " << r.detalle.toStdString();
  EXPECT_EQ(r.mensaje, Q("La respuesta de %2.localhost supera el tamaño máximo admitido (1 KB); no se leyó."));
}

}  // namespace
