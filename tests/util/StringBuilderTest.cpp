/*
 * Tests cStringBuilder, a text buffer that tracks its content length apart from its capacity and
 * grows in whole chunks, 8192 characters by default. Errors are thrown as Error with a number,
 * which NumeroDeError turns into a return value so table-driven cases can compare it. The failure
 * cases also check that content, capacity and chunk size are left unchanged by a failing call.
 */
#include "util/cStringBuilder.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include "comun/ImprimirQt.h"

#include <functional>
#include <limits>

namespace tamblor {
namespace {

QString Letras(int n, QChar c = u'x') { return QString(n, c); }

// Returns 0 when the step throws nothing. Exceptions of any other type pass through to the test.
long NumeroDeError(const std::function<void()>& paso) {
  try {
    paso();
  } catch (const Error& e) {
    return e.Numero();
  }
  return 0;
}

// A new builder allocates nothing until the first append.
TEST(cStringBuilder, NuevoEstaVacio) {
  cStringBuilder sb;
  EXPECT_EQ(sb.Length(), 0);
  EXPECT_EQ(sb.Capacity(), 0);
  EXPECT_EQ(sb.ChunkSize(), 8192);
  EXPECT_EQ(sb.toString(), QString());
}

// Capacity after appending texts of these lengths to a new buffer, in order.
struct CasoCapacidad {
  std::vector<int> largos;
  int capacidad;
  int largo;
};

// The capacity is the total length rounded up to whole chunks: 20000 needs 3 chunks, 24576. With
// {8191,1,1} the first two fit in 8192 and the third pushes it to 16384. A zero-length append
// allocates nothing.
TEST(cStringBuilder, CapacidadCreceEnTrozosEnteros) {
  const CasoCapacidad casos[] = {
      {{0}, 0, 0},
      {{1}, 8192, 1},
      {{8192}, 8192, 8192},
      {{8193}, 16384, 8193},
      {{20000}, 24576, 20000},
      {{8191, 1, 1}, 16384, 8193},
      {{1, 20000}, 24576, 20001},
  };
  for (const auto& caso : casos) {
    cStringBuilder sb;
    QString esperado;
    for (int n : caso.largos) {
      sb.Append(Letras(n));
      esperado += Letras(n);
    }
    EXPECT_EQ(sb.Capacity(), caso.capacidad) << caso.largos.size();
    EXPECT_EQ(sb.Length(), caso.largo);
    EXPECT_EQ(sb.toString(), esperado);
  }
}

// The 20001 characters are rounded up to three chunks, as they would be by Append.
TEST(cStringBuilder, InsertarMasQueElEspacioLibreCreceComoAppend) {
  cStringBuilder sb;
  sb.Append(QStringLiteral("a"));
  sb.Insert(0, Letras(20000, u'b'));
  EXPECT_EQ(sb.Capacity(), 24576);
  EXPECT_EQ(sb.toString(), Letras(20000, u'b') + u'a');
}

// The CRLF counts toward Length: 1 + 2 = 3.
TEST(cStringBuilder, AppendNLAgregaCRLF) {
  cStringBuilder sb;
  sb.AppendNL(QStringLiteral("x"));
  EXPECT_EQ(sb.Length(), 3);
  EXPECT_EQ(sb.toString(), QStringLiteral("x\r\n"));
}

TEST(cStringBuilder, PorValorNoCambiaElTextoDelLlamador) {
  cStringBuilder sb;
  QString texto = QStringLiteral("bc");
  sb.AppendByVal(texto);
  sb.InsertByVal(0, QStringLiteral("a"));
  sb.Append(texto);
  EXPECT_EQ(texto, QStringLiteral("bc"));
  EXPECT_EQ(sb.toString(), QStringLiteral("abcbc"));
}

// Remove takes a 0-based start and a count, so Remove(1, 3) drops "bcd" from "abcde".
TEST(cStringBuilder, InsertarYQuitarEnMedio) {
  cStringBuilder sb;
  sb.TheString(QStringLiteral("ace"));
  sb.Insert(1, QStringLiteral("b"));
  sb.Insert(3, QStringLiteral("d"));
  EXPECT_EQ(sb.toString(), QStringLiteral("abcde"));
  sb.Remove(1, 3);
  EXPECT_EQ(sb.toString(), QStringLiteral("ae"));
  EXPECT_EQ(sb.Capacity(), 8192);
}

// Inserting at exactly Length is allowed and appends; one past it is error 9.
TEST(cStringBuilder, InsertarEnLengthAgrega) {
  cStringBuilder sb;
  sb.Append(QStringLiteral("ab"));
  sb.Insert(sb.Length(), QStringLiteral("c"));
  EXPECT_EQ(sb.toString(), QStringLiteral("abc"));
}

TEST(cStringBuilder, RemoveEnLengthConCeroNoHaceNada) {
  cStringBuilder sb;
  sb.Append(QStringLiteral("abc"));
  sb.Remove(sb.Length(), 0);
  EXPECT_EQ(sb.toString(), QStringLiteral("abc"));
}

// Remove never shrinks the storage: the two chunks that 10000 characters needed remain.
TEST(cStringBuilder, RemoveDeTodoConservaLaCapacidad) {
  cStringBuilder sb;
  sb.Append(Letras(10000));
  sb.Remove(0, sb.Length());
  EXPECT_EQ(sb.Length(), 0);
  EXPECT_EQ(sb.toString(), QString());
  EXPECT_EQ(sb.Capacity(), 16384);
}

// Positions outside the content raise error 9 and change nothing; counts
// beyond the 32-bit range raise error 6.
TEST(cStringBuilder, ErroresDePosicionYDesbordamiento) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Caso {
    const char* nombre;
    std::function<void(cStringBuilder&)> paso;
    long error;
  };
  // With "abc", Remove(1, 3) fails because 1 + 3 passes Length, and Remove(4, 0) fails because 4
  // does. As the case name says, Insert doubles the index, and 0x40000000 doubled passes the
  // 32-bit signed maximum.
  const Caso casos[] = {
      {"Insert en Length + 1", [](cStringBuilder& sb) { sb.Insert(sb.Length() + 1, QStringLiteral("z")); }, 9},
      {"Insert negativo", [](cStringBuilder& sb) { sb.Insert(-1, QStringLiteral("z")); }, 9},
      {"Remove desde fuera", [](cStringBuilder& sb) { sb.Remove(4, 0); }, 9},
      {"Remove hasta fuera", [](cStringBuilder& sb) { sb.Remove(1, 3); }, 9},
      {"Remove posicion negativa", [](cStringBuilder& sb) { sb.Remove(-1, 1); }, 9},
      {"Remove largo negativo", [](cStringBuilder& sb) { sb.Remove(2, -1); }, 9},
      {"Insert con indice por 2 fuera de rango", [](cStringBuilder& sb) { sb.Insert(0x40000000, QStringLiteral("z")); }, 6},
      {"Remove con suma fuera de rango", [](cStringBuilder& sb) { sb.Remove(kMax, 1); }, 6},
      {"ChunkSize por 2 fuera de rango", [](cStringBuilder& sb) { sb.ChunkSize(0x40000000); }, 6},
      {"ChunkSize cero", [](cStringBuilder& sb) { sb.ChunkSize(0); }, 5},
      {"ChunkSize negativo", [](cStringBuilder& sb) { sb.ChunkSize(-8); }, 5},
  };
  // Each case starts from a fresh one-chunk builder holding "abc", so any change made by a failing
  // call is detected.
  for (const auto& caso : casos) {
    cStringBuilder sb;
    sb.Append(QStringLiteral("abc"));
    EXPECT_EQ(NumeroDeError([&] { caso.paso(sb); }), caso.error) << caso.nombre;
    EXPECT_EQ(sb.toString(), QStringLiteral("abc")) << caso.nombre;
    EXPECT_EQ(sb.Capacity(), 8192) << caso.nombre;
    EXPECT_EQ(sb.ChunkSize(), 8192) << caso.nombre;
  }
}

TEST(cStringBuilder, ElErrorLlevaLaDescripcionDelEntorno) {
  cStringBuilder sb;
  try {
    sb.Remove(1, 0);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Numero(), 9);
    EXPECT_EQ(e.Descripcion(), QStringLiteral("El subíndice está fuera del intervalo"));
  }
  try {
    sb.ChunkSize(0);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.Numero(), 5);
    EXPECT_EQ(e.Descripcion(), QStringLiteral("Llamada a procedimiento o argumento no válidos"));
  }
}

struct CasoBusqueda {
  const char* contenido;
  const char* buscado;
  int inicio;
  cStringBuilder::Comparacion modo;
  int esperado;
};

// Find takes a 1-based start and returns a 1-based position, or 0 when there is no match. Binary
// comparison is case-sensitive: in "aBcb" it finds "b" at 4, while text comparison finds it at 2.
// A negative start searches from the beginning. A match that would run past the content does not
// count: starting at 4 in "abab" gives 0.
TEST(cStringBuilder, FindSoloMiraElContenido) {
  const CasoBusqueda casos[] = {
      {"abc", "c", 1, cStringBuilder::CompararBinario, 3},
      {"ab", "b ", 1, cStringBuilder::CompararBinario, 0},
      {"aBcb", "b", 0, cStringBuilder::CompararBinario, 4},
      {"aBcb", "b", 0, cStringBuilder::CompararTexto, 2},
      {"aBcb", "b", -7, cStringBuilder::CompararTexto, 2},
      {"abab", "ab", 2, cStringBuilder::CompararBinario, 3},
      {"abab", "ab", 4, cStringBuilder::CompararBinario, 0},
      {"abc", "x", 1, cStringBuilder::CompararBinario, 0},
      {"", "a", 1, cStringBuilder::CompararBinario, 0},
  };
  for (const auto& caso : casos) {
    cStringBuilder sb;
    sb.Append(QString::fromUtf8(caso.contenido));
    EXPECT_EQ(sb.Find(QString::fromUtf8(caso.buscado), caso.inicio, caso.modo), caso.esperado)
        << caso.contenido << " / " << caso.buscado;
  }
}

// After Remove, the removed characters may still sit in storage past Length, and Find must not
// match them.
TEST(cStringBuilder, FindNoVeLoQueQuedoTrasElContenido) {
  cStringBuilder sb;
  sb.Append(QStringLiteral("abcd"));
  sb.Remove(1, 3);
  EXPECT_EQ(sb.toString(), QStringLiteral("a"));
  EXPECT_EQ(sb.Find(QStringLiteral("bc")), 0);
  EXPECT_EQ(sb.Find(QStringLiteral("a")), 1);
}

// TheString grows the storage as needed but does not shrink it for shorter text; only an empty
// string releases it to 0.
TEST(cStringBuilder, TheString) {
  cStringBuilder sb;
  sb.TheString(Letras(9000));
  EXPECT_EQ(sb.Capacity(), 16384);
  EXPECT_EQ(sb.Length(), 9000);
  sb.TheString(QStringLiteral("corto"));
  EXPECT_EQ(sb.Capacity(), 16384);
  EXPECT_EQ(sb.toString(), QStringLiteral("corto"));
  sb.TheString(QString());
  EXPECT_EQ(sb.Capacity(), 0);
  EXPECT_EQ(sb.Length(), 0);
  EXPECT_EQ(sb.toString(), QString());
}

// Clear releases all storage but keeps the chosen chunk size for later growth.
TEST(cStringBuilder, ClearDevuelveTodoYConservaElTrozo) {
  cStringBuilder sb;
  sb.ChunkSize(10);
  sb.Append(QStringLiteral("abc"));
  sb.Clear();
  EXPECT_EQ(sb.Length(), 0);
  EXPECT_EQ(sb.Capacity(), 0);
  EXPECT_EQ(sb.ChunkSize(), 10);
}

// Content length and capacity in characters, and the capacity HeapMinimize leaves.
struct CasoMinimizar {
  const char* nombre;
  int llenar;
  int dejar;
  int capacidadAntes;
  int capacidadDespues;
};

TEST(cStringBuilder, HeapMinimizeDejaComoMuchoUnTrozoLibre) {
  // In these cases the capacity after HeapMinimize is the content length divided by the chunk
  // size, rounded down, plus one chunk: 0 and 1 give 8192, and 8192 gives 16384.
  const CasoMinimizar casos[] = {
      {"libre exactamente un trozo", 16384, 8192, 16384, 16384},
      {"vacio de cuatro trozos", 32768, 0, 32768, 8192},
      {"un caracter en dos trozos", 16384, 1, 16384, 8192},
      {"libre menos de un trozo", 10, 10, 8192, 8192},
  };
  for (const auto& caso : casos) {
    cStringBuilder sb;
    sb.Append(Letras(caso.llenar - caso.dejar, u'a') + Letras(caso.dejar, u'b'));
    // Removing the front leaves only the b's, while the capacity stays as large as the fill made
    // it.
    sb.Remove(0, caso.llenar - caso.dejar);
    ASSERT_EQ(sb.Capacity(), caso.capacidadAntes) << caso.nombre;
    sb.HeapMinimize();
    EXPECT_EQ(sb.Capacity(), caso.capacidadDespues) << caso.nombre;
    EXPECT_EQ(sb.toString(), Letras(caso.dejar, u'b')) << caso.nombre;
    // Appending after HeapMinimize checks that the shrunk buffer still works.
    sb.Append(QStringLiteral("z"));
    EXPECT_EQ(sb.toString(), Letras(caso.dejar, u'b') + u'z') << caso.nombre;
  }
}

// With a chunk of 1 the capacity always equals the length: 1, then 3, then 4.
TEST(cStringBuilder, TrozoDeUnCaracterCreceDeAUno) {
  cStringBuilder sb;
  sb.ChunkSize(1);
  sb.Append(QStringLiteral("a"));
  EXPECT_EQ(sb.Capacity(), 1);
  sb.Append(QStringLiteral("bc"));
  EXPECT_EQ(sb.Capacity(), 3);
  sb.Insert(0, QStringLiteral("z"));
  EXPECT_EQ(sb.Capacity(), 4);
  EXPECT_EQ(sb.toString(), QStringLiteral("zabc"));
}

// Changing the chunk keeps the current capacity. Later growth adds chunks of the new size: 8193
// characters fit in 8192 + 100 = 8292.
TEST(cStringBuilder, CambiarElTrozoSoloAfectaElCrecimientoPosterior) {
  cStringBuilder sb;
  sb.Append(QStringLiteral("a"));
  sb.ChunkSize(100);
  EXPECT_EQ(sb.Capacity(), 8192);
  sb.Append(Letras(8192));
  EXPECT_EQ(sb.Capacity(), 8292);
}

}  // namespace
}  // namespace tamblor
