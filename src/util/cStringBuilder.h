// A growable text buffer: builds a long text piece by piece, growing in
// large chunks so that appending stays linear in the length of the text.
#pragma once

#include <QString>

#include <cstdint>

namespace tamblor {

class cStringBuilder {
 public:
  // Comparison modes of Find.
  enum Comparacion : int32_t { CompararBinario = 0, CompararTexto = 1 };

  int32_t Length() const { return usados_ / 2; }
  int32_t Capacity() const { return capacidad_ / 2; }
  int32_t ChunkSize() const { return trozo_ / 2; }
  // Only later growth and HeapMinimize see the new step; a step below one
  // character could never make room, so it is refused (error 5).
  void ChunkSize(int32_t iChunkSize);

  QString toString() const;
  void TheString(const QString& sThis);
  void Clear();

  void AppendNL(const QString& sThis);
  void Append(const QString& sThis);
  void AppendByVal(QString sThis) { Append(sThis); }
  void Insert(int32_t iIndex, const QString& sThis);
  void InsertByVal(int32_t iIndex, QString sThis) { Insert(iIndex, sThis); }
  void Remove(int32_t iIndex, int32_t lLen);
  // 1-based position of the first match within the content, 0 when none.
  int32_t Find(QString sToFind, int32_t lStartIndex = 0, Comparacion compare = CompararBinario) const;
  void HeapMinimize();

 private:
  void Crecer(int32_t bytes);

  // Counts are in bytes of 16-bit text, as 32-bit signed values.
  QString buffer_;
  int32_t trozo_ = 16384;
  int32_t usados_ = 0;
  int32_t capacidad_ = 0;
};

}  // namespace tamblor
