#include "lookup/TextoBuscado.h"

#include "datos/FuncionesSqlite.h"

namespace tamblor {

TextoBuscado::TextoBuscado(QStringView texto) {
  plegado_.resize(texto.size());
  for (qsizetype i = 0; i < texto.size(); ++i) plegado_[i] = QChar(PlegarSinDistinguir(texto[i].unicode()));
}

bool TextoBuscado::IgualDesde(QStringView celda, qsizetype desde) const {
  for (qsizetype i = 0; i < plegado_.size(); ++i)
    if (PlegarSinDistinguir(celda[desde + i].unicode()) != plegado_[i].unicode()) return false;
  return true;
}

bool TextoBuscado::Inicia(QStringView celda) const {
  return celda.size() >= plegado_.size() && IgualDesde(celda, 0);
}

bool TextoBuscado::EstaEn(QStringView celda) const {
  if (plegado_.isEmpty()) return true;
  const char16_t primero = plegado_[0].unicode();
  for (qsizetype i = 0; i + plegado_.size() <= celda.size(); ++i)
    if (PlegarSinDistinguir(celda[i].unicode()) == primero && IgualDesde(celda, i)) return true;
  return false;
}

}  // namespace tamblor
