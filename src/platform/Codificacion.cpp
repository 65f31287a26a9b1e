/*
 * Converts between text and the single-byte code page, one byte per character each way, and writes
 * or reads whole files in it. CodificarAnsi goes through ByteDe, the reverse lookup of the kAlto
 * table that DecodificarAnsi reads directly.
 */
#include "platform/Codificacion.h"

#include <QFile>

#include <array>

namespace tamblor {

namespace {

// Bytes 0x80 to 0x9F; 0 where the code page leaves the byte undefined.
constexpr std::array<char16_t, 32> kAlto = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int ByteDe(char32_t c) {
  // Code points below 0x80 and from 0xA0 to 0xFF are their own byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  // Only 0x80 to 0x9F go through the table; a slot holding 0 maps back the control character of
  // the same number.
  for (int i = 0; i < static_cast<int>(kAlto.size()); ++i) {
    if (kAlto[i] == 0 && c == static_cast<char32_t>(0x80 + i)) return 0x80 + i;
    if (kAlto[i] != 0 && kAlto[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace

QByteArray CodificarAnsi(const QString& texto) {
  QByteArray r;
  r.reserve(texto.size());
  // toUcs4 joins surrogate pairs, so a character beyond the basic plane is one lookup and one
  // question mark.
  for (char32_t c : texto.toUcs4()) {
    const int b = ByteDe(c);
    r.append(b < 0 ? '?' : static_cast<char>(b));
  }
  return r;
}

QString DecodificarAnsi(const QByteArray& bytes) {
  QString r;
  r.reserve(bytes.size());
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    if (u >= 0x80 && u <= 0x9F && kAlto[u - 0x80] != 0) {
      r.append(QChar(kAlto[u - 0x80]));
    } else {
      r.append(QChar(u));
    }
  }
  return r;
}

QString FinesDeLineaCRLF(const QString& texto) {
  QString r;
  r.reserve(texto.size() + texto.size() / 16);
  for (qsizetype i = 0; i < texto.size(); ++i) {
    const QChar c = texto[i];
    if (c == u'\r') {
      r += QStringLiteral("\r\n");
      // A CR directly followed by LF is one line end: the LF is skipped, so CR LF stays one CR LF
      // instead of becoming two.
      if (i + 1 < texto.size() && texto[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      r += QStringLiteral("\r\n");
    } else {
      r += c;
    }
  }
  return r;
}

bool EscribirArchivoAnsi(const QString& ruta, const QString& texto, bool agregar) {
  QFile f(ruta);
  const QIODevice::OpenMode modo = QIODevice::WriteOnly | (agregar ? QIODevice::Append : QIODevice::Truncate);
  if (!f.open(modo)) return false;
  const QByteArray bytes = CodificarAnsi(texto);
  // close flushes the buffered bytes, so the error state is checked after it as well as the byte
  // count.
  const bool ok = f.write(bytes) == bytes.size();
  f.close();
  return ok && f.error() == QFileDevice::NoError;
}

QString LeerArchivoAnsi(const QString& ruta, bool* ok) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) {
    if (ok) *ok = false;
    return {};
  }
  // An empty file that opens still sets ok to true, which is how it differs from a file that
  // cannot be read.
  if (ok) *ok = true;
  return DecodificarAnsi(f.readAll());
}

}  // namespace tamblor
