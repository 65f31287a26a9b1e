/*
 * Builds a long UTF-16 text in one QString whose length is the whole capacity, with only the first
 * `usados_` bytes meaningful and the rest padded with spaces. All counts are kept in bytes, two
 * per character. Writes go straight into that storage with memcpy and memmove. Crecer adds room
 * only in whole chunks. Every count passes through Contado, so an overflow raises an error before
 * any state changes.
 */
#include "util/cStringBuilder.h"

#include "util/ErroresEjecucion.h"

#include <cstring>
#include <limits>

namespace tamblor {

namespace {

// Sums and products of counts stay in the 32-bit signed range or raise
// the overflow error before anything changes.
int32_t Contado(int64_t v) {
  // Checked in 64 bits before narrowing, so an out-of-range sum or product cannot wrap around.
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
    throw ErrorEjecucion(kErrDesbordamiento);
  return static_cast<int32_t>(v);
}

// Two bytes per UTF-16 unit, so a text longer than about a billion characters raises the overflow
// error.
int32_t Bytes(const QString& s) { return Contado(static_cast<int64_t>(s.size()) * 2); }

}  // namespace

void cStringBuilder::ChunkSize(int32_t iChunkSize) {
  if (iChunkSize <= 0) throw ErrorEjecucion(kErrLlamadaNoValida);
  // Stored in bytes: a step of 8192 characters becomes 16384.
  trozo_ = Contado(static_cast<int64_t>(iChunkSize) * 2);
}

QString cStringBuilder::toString() const {
  // Only the used part is returned; the padding beyond it is never seen.
  if (usados_ == 0) return {};
  return buffer_.left(usados_ / 2);
}

void cStringBuilder::TheString(const QString& sThis) {
  const int32_t n = Bytes(sThis);
  if (n == 0) {
    buffer_.clear();
    usados_ = 0;
    capacidad_ = 0;
    return;
  }
  // Capacity is never reduced here; it only grows by whole chunks until the new text fits.
  int32_t capacidad = capacidad_;
  while (capacidad < n) capacidad = Contado(static_cast<int64_t>(capacidad) + trozo_);
  if (capacidad != capacidad_) {
    buffer_.append(QString((capacidad - capacidad_) / 2, u' '));
    capacidad_ = capacidad;
  }
  std::memcpy(buffer_.data(), sThis.constData(), static_cast<size_t>(n));
  usados_ = n;
}

void cStringBuilder::Clear() {
  buffer_ = QString();
  usados_ = 0;
  capacidad_ = 0;
}

void cStringBuilder::Crecer(int32_t bytes) {
  // With 16384-byte chunks, appending 20 bytes to an empty builder grows capacity from 0 to 16384
  // bytes (8192 space characters).
  const int32_t necesario = Contado(static_cast<int64_t>(usados_) + bytes);
  if (necesario <= capacidad_) return;
  int32_t capacidad = capacidad_;
  while (capacidad < necesario) capacidad = Contado(static_cast<int64_t>(capacidad) + trozo_);
  // One reallocation for all the chunks needed.
  buffer_.append(QString((capacidad - capacidad_) / 2, u' '));
  capacidad_ = capacidad;
}

void cStringBuilder::AppendNL(const QString& sThis) {
  Append(sThis);
  Append(QStringLiteral("\r\n"));
}

void cStringBuilder::Append(const QString& sThis) {
  const int32_t n = Bytes(sThis);
  if (n == 0) return;
  Crecer(n);
  std::memcpy(reinterpret_cast<char*>(buffer_.data()) + usados_, sThis.constData(), static_cast<size_t>(n));
  usados_ += n;
}

void cStringBuilder::Insert(int32_t iIndex, const QString& sThis) {
  if (iIndex < 0) throw ErrorEjecucion(kErrSubindice);
  const int32_t desde = Contado(static_cast<int64_t>(iIndex) * 2);
  if (desde > usados_) throw ErrorEjecucion(kErrSubindice);
  const int32_t n = Bytes(sThis);
  if (n == 0) return;
  Crecer(n);
  char* base = reinterpret_cast<char*>(buffer_.data());
  // The tail must move first, since the copy overwrites the bytes it occupied.
  std::memmove(base + desde + n, base + desde, static_cast<size_t>(usados_ - desde));
  std::memcpy(base + desde, sThis.constData(), static_cast<size_t>(n));
  usados_ += n;
}

void cStringBuilder::Remove(int32_t iIndex, int32_t lLen) {
  if (iIndex < 0 || lLen < 0) throw ErrorEjecucion(kErrSubindice);
  const int32_t desde = Contado(static_cast<int64_t>(iIndex) * 2);
  // The sum index+len is checked before it is doubled, so both steps raise the overflow error, not
  // a wrong position.
  const int32_t hasta = Contado(static_cast<int64_t>(Contado(static_cast<int64_t>(iIndex) + lLen)) * 2);
  if (desde > usados_ || hasta > usados_) throw ErrorEjecucion(kErrSubindice);
  if (hasta == desde) return;
  char* base = reinterpret_cast<char*>(buffer_.data());
  std::memmove(base + desde, base + hasta, static_cast<size_t>(usados_ - hasta));
  usados_ -= hasta - desde;
}

int32_t cStringBuilder::Find(QString sToFind, int32_t lStartIndex, Comparacion compare) const {
  // The same answer as the runtime's text search over the content alone.
  const QString contenido = toString();
  const int32_t inicio = lStartIndex < 1 ? 1 : lStartIndex;
  if (contenido.isEmpty() || inicio > contenido.size()) return 0;
  // An empty search text matches at the clamped start, provided there is content.
  if (sToFind.isEmpty()) return inicio;
  const qsizetype i = contenido.indexOf(sToFind, inicio - 1,
                                        compare == CompararTexto ? Qt::CaseInsensitive : Qt::CaseSensitive);
  return i < 0 ? 0 : static_cast<int32_t>(i + 1);
}

void cStringBuilder::HeapMinimize() {
  int32_t capacidad = capacidad_;
  while (capacidad - usados_ > trozo_) capacidad -= trozo_;
  if (capacidad == capacidad_) return;
  buffer_.truncate(capacidad / 2);
  buffer_.squeeze();
  capacidad_ = capacidad;
}

}  // namespace tamblor
