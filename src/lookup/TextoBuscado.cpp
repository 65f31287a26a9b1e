/*
 * Matches typed text against cells, ignoring case and accents: the text is folded once through the
 * database's folding table, and each cell character is folded as it is compared.
 */
#include "lookup/TextoBuscado.h"

#include "datos/FuncionesSqlite.h"

namespace tamblor {

namespace {

// The database's folding, looked up once.
inline char16_t Plegar(QChar c) {
  static const char16_t* const tabla = TablaSinDistinguir();
  return tabla[c.unicode()];
}

}  // namespace

TextoBuscado::TextoBuscado(QStringView texto) {
  plegado_.resize(texto.size());
  for (qsizetype i = 0; i < texto.size(); ++i) plegado_[i] = QChar(Plegar(texto[i]));
}

// Precondition: celda holds at least desde plus the folded length in characters; Inicia and EstaEn
// check this before calling.
bool TextoBuscado::IgualDesde(QStringView celda, qsizetype desde) const {
  const QChar* p = plegado_.constData();
  for (qsizetype i = 0; i < plegado_.size(); ++i)
    if (Plegar(celda[desde + i]) != p[i].unicode()) return false;
  return true;
}

bool TextoBuscado::Inicia(QStringView celda) const {
  return celda.size() >= plegado_.size() && IgualDesde(celda, 0);
}

bool TextoBuscado::EstaEn(QStringView celda) const {
  if (plegado_.isEmpty()) return true;
  const char16_t primero = plegado_[0].unicode();
  // An empty text matches every cell; the bound stops at the last start that leaves room for the
  // whole text.
  for (qsizetype i = 0; i + plegado_.size() <= celda.size(); ++i)
    if (Plegar(celda[i]) == primero && IgualDesde(celda, i)) return true;
  return false;
}

}  // namespace tamblor
