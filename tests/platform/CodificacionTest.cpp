/*
 * Exercises the single-byte code-page helpers. CodificarAnsi and DecodificarAnsi convert between
 * QString and bytes, and FinesDeLineaCRLF normalizes line ends. EscribirArchivoAnsi and
 * LeerArchivoAnsi store text on disk in that encoding. The file test writes through the encoder,
 * checks the raw bytes, and then reads them back.
 */
#include "platform/Codificacion.h"

#include <QFile>
#include <QTemporaryDir>

#include "comun/ImprimirQt.h"

#include <gtest/gtest.h>

using namespace tamblor;

TEST(Codificacion, BytesDeLaPaginaDeCodigos) {
  // Each row pairs text with the bytes CodificarAnsi must give. '€', the typographic quotes and
  // the dashes fall in 0x80–0x9F, and Latin letters keep their Latin-1 positions. CRLF passes
  // through. A character with no byte in the page becomes '?', one per code point, so a surrogate
  // pair gives a single '?'.
  struct Caso {
    QString texto;
    QByteArray bytes;
  } casos[] = {
      {"abc", "abc"},
      {"€", "\x80"},
      {"ñÑáéíóúü", "\xF1\xD1\xE1\xE9\xED\xF3\xFA\xFC"},
      {"“x”–—…", "\x93x\x94\x96\x97\x85"},
      {"ŠšŽžŒœŸƒ", "\x8A\x9A\x8E\x9E\x8C\x9C\x9F\x83"},
      {"°º¿¡", "\xB0\xBA\xBF\xA1"},
      {"a\r\nb", "a\r\nb"},
      {"日本", "??"},
      {QString::fromUtf8("x\xF0\x9F\x98\x80y"), "x?y"},  // one "?" for a character beyond 16 bits
  };
  for (const auto& c : casos) {
    EXPECT_EQ(CodificarAnsi(c.texto), c.bytes) << c.texto.toStdString();
  }
}

TEST(Codificacion, IdaYVuelta) {
  const QString texto = "Peña Ñandú — precio € 1.234,56\r\nMás «texto» ¿sí?\r\n";
  EXPECT_EQ(DecodificarAnsi(CodificarAnsi(texto)), texto);
  // Every byte reads back to itself.
  QByteArray todos;
  // All 256 byte values, decoded and then encoded again, must come back equal, so every byte has a
  // character. The next check shows that the unassigned 0x81 and 0x8D decode to the code points of
  // the same value.
  for (int b = 0; b < 256; ++b) todos.append(static_cast<char>(b));
  EXPECT_EQ(CodificarAnsi(DecodificarAnsi(todos)), todos);
  EXPECT_EQ(DecodificarAnsi("\x81\x8D"), QString(QChar(0x81)) + QChar(0x8D));
}

TEST(Codificacion, FinesDeLinea) {
  // A lone LF and a lone CR each become CRLF and an existing CRLF is kept, so '\r\r\n' turns into
  // two line ends, not three.
  struct Caso {
    QString texto, esperado;
  } casos[] = {
      {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"a\rb", "a\r\nb"},
      {"a\n\nb\r\n", "a\r\n\r\nb\r\n"}, {"", ""}, {"\r\r\n", "\r\n\r\n"},
  };
  for (const auto& c : casos) EXPECT_EQ(FinesDeLineaCRLF(c.texto), c.esperado);
}

TEST(Codificacion, ArchivosEnLaPaginaDeCodigos) {
  QTemporaryDir dir;
  const QString ruta = dir.filePath("VRERR.LOG");
  ASSERT_TRUE(EscribirArchivoAnsi(ruta, FinesDeLineaCRLF("línea 1 €\n")));
  // The true argument appends to the file. The later call without it replaces the whole content
  // with 'nuevo'.
  ASSERT_TRUE(EscribirArchivoAnsi(ruta, FinesDeLineaCRLF("línea 2\n"), true));
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("l\xEDnea 1 \x80\r\nl\xEDnea 2\r\n"));
  bool ok = false;
  EXPECT_EQ(LeerArchivoAnsi(ruta, &ok), "línea 1 €\r\nlínea 2\r\n");
  EXPECT_TRUE(ok);
  ASSERT_TRUE(EscribirArchivoAnsi(ruta, "nuevo"));
  EXPECT_EQ(LeerArchivoAnsi(ruta), "nuevo");
  // A missing file reads as empty text and sets ok to false. Writing into a folder that does not
  // exist returns false.
  EXPECT_EQ(LeerArchivoAnsi(dir.filePath("no-existe"), &ok), "");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(EscribirArchivoAnsi(dir.filePath("no/existe/x.txt"), "x"));
}
