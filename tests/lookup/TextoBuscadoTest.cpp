// The typed search's comparison, beside the database's own LIKE.
#include "EntornoConsultas.h"

#include "datos/AccesoDatos.h"
#include "lookup/TextoBuscado.h"

#include "comun/ImprimirQt.h"

namespace tamblor::pruebas {
namespace {

using BusquedaTipeada = EntornoConsultas;

// Each case is checked against TextoBuscado and against the database's LIKE with the same
// patterns. This ties the folding of case, accents, ñ, ü, ç and ã to the demo database's
// collation. Empty text matches any cell, and an empty cell matches no non-empty text.
TEST_F(BusquedaTipeada, ComparaComoLaBase) {
  struct Caso {
    const char* celda;
    const char* texto;
    bool inicia;
    bool esta;
  };
  const std::vector<Caso> casos = {
      {"Muñoz", "munoz", true, true},        {"MUÑOZ, Ana", "muñ", true, true},
      {"Álvarez, Romina", "alvarez, r", true, true},
      {"Pingüino", "pinguino", true, true},  {"Françoise", "FRANC", true, true},
      {"Córdoba", "cordoba", true, true},    {"Corrientes", "cord", false, false},
      {"Gómez", "ez", false, true},          {"Perez", "pérez", true, true},
      {"Ana", "anas", false, false},         {"Ana", "", true, true},
      {"", "a", false, false},               {"Sao Paulo", "são", true, true},
  };
  for (const Caso& c : casos) {
    const QString celda = QString::fromUtf8(c.celda), texto = QString::fromUtf8(c.texto);
    SCOPED_TRACE(c.celda + std::string(" / ") + c.texto);
    const TextoBuscado t(texto);
    EXPECT_EQ(t.Inicia(celda), c.inicia);
    EXPECT_EQ(t.EstaEn(celda), c.esta);
    // The database's LIKE gives the same answers.
    auto como = [&](const QString& patron) {
      // Both sides go through LiteralSQL, so apostrophes in a cell or text cannot break the
      // statement.
      return base_.Valor("SELECT CASE WHEN " + LiteralSQL(celda) + " LIKE " + LiteralSQL(patron) + " THEN 1 ELSE 0 END")
                 .AEntero() == 1;
    };
    EXPECT_EQ(como(texto + "%"), c.inicia);
    EXPECT_EQ(como("%" + texto + "%"), c.esta);
  }
  // A longer text only narrows the rows a shorter one found.
  EXPECT_TRUE(TextoBuscado(u"CÓRDO").Prolonga(TextoBuscado(u"cor")));
  // Text starting differently does not narrow the rows found for "cor".
  EXPECT_FALSE(TextoBuscado(u"cab").Prolonga(TextoBuscado(u"cor")));
}

}  // namespace
}  // namespace tamblor::pruebas
