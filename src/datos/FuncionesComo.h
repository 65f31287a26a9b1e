// LIKE over a value's own UTF-8 bytes, folding and matching in one pass:
// the grid's search calls it for every column of every row, so the text is
// neither copied nor folded ahead. Same answers as CoincideLike.
#pragma once

#include <string>
#include <vector>

namespace tamblor {

class PatronComo {
 public:
  // The pattern in UTF-8; `escape` is the escape character, 0 for none.
  PatronComo(const unsigned char* patron, int bytes, char32_t escape = 0);

  bool Coincide(const unsigned char* texto, int bytes) const;

  // The same pattern already folded by the collation, its escape too; the
  // general LIKE matches it on a text folded ahead, one character each.
  PatronComo(const std::u32string& plegado, char32_t escape);
  bool CoincidePlegado(const char32_t* texto, size_t n) const;

 private:
  struct Pieza {
    enum Tipo : unsigned char { Letra, Uno, Todos, Clase } tipo = Letra;
    bool negada = false;
    char32_t c = 0;                // Letra: the folded character
    unsigned desde = 0, hasta = 0;  // Clase: its ranges in rangos_
  };

  void Compilar(const std::u32string& p, char32_t escape);
  bool Encaja(const Pieza& p, char32_t c) const;

  const char16_t* tabla_;  // the collation's folding
  std::vector<Pieza> piezas_;
  std::vector<std::pair<char32_t, char32_t>> rangos_;
};

// The bytes of the first `largo` characters of a text, as CONVERT(NVARCHAR(largo))
// keeps them: all of them when `largo` is negative or the text no longer;
// -1 when the text holds what only the general conversion reads (an invalid
// sequence, a character beyond the BMP, a leading byte-order mark).
int BytesDeCaracteres(const unsigned char* texto, int bytes, int largo);

}  // namespace tamblor
