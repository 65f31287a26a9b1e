// The three error styles and how foreign exceptions become the system's error.
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace tamblor;

// ComoError turns any exception_ptr into an Error. An Error keeps its own number and
// std::bad_alloc becomes 7. Any other std::exception becomes 51, with its what() text in the
// description.
TEST(Error, UnaExcepcionAjenaNoSeConfundeConElErrorQueSeSalta) {
  const Error e = ComoError(std::make_exception_ptr(std::runtime_error("x")));
  EXPECT_EQ(e.Numero(), 51);
  EXPECT_TRUE(e.Descripcion().contains("x"));
  EXPECT_EQ(ComoError(std::make_exception_ptr(Error(5, "propio"))).Numero(), 5);
  EXPECT_EQ(ComoError(std::make_exception_ptr(std::bad_alloc())).Numero(), 7);
}

// EjecutarPasos runs the steps in order and asks the handler what to do when a step throws. An
// answer of 4 runs the failing step again, 5 moves on to the next step, and any other answer stops
// and returns false. For the answers {4, 4, 2}, the step runs three times and then stops.
TEST(Error, CuatroRepiteCincoSigueOtroSale) {
  struct Caso {
    std::vector<int> respuestas;
    int intentos;   // times the failing step ran
    bool siguiente;  // the step after it ran
    bool resultado;
  };
  for (const Caso& c : {Caso{{4, 5}, 2, true, true}, Caso{{5}, 1, true, true}, Caso{{3}, 1, false, false},
                        Caso{{4, 4, 2}, 3, false, false}}) {
    size_t i = 0;
    int intentos = 0;
    bool siguiente = false;
    const bool r = EjecutarPasos({[&] {
                                    ++intentos;
                                    throw Error(9, "falla");
                                  },
                                  [&] { siguiente = true; }},
                                 [&](const Error&) { return c.respuestas.at(i++); });
    EXPECT_EQ(intentos, c.intentos);
    EXPECT_EQ(siguiente, c.siguiente);
    EXPECT_EQ(r, c.resultado);
  }
  int corridos = 0;
  // EjecutarIgnorando goes on past a step that throws, so the second step still runs.
  EjecutarIgnorando({[&] { throw Error(1, "a"); }, [&] { ++corridos; }});
  EXPECT_EQ(corridos, 1);
}
