// Coded values of the demo data are found whether typed bare or in the
// stored key form.
#include "comun/BaseDePrueba.h"
#include "core/Servicios.h"

#include <gtest/gtest.h>

using namespace tamblor;

TEST(CodigosDemo, ElTipoCuitSeReconoceEscritoComoSeaQueSeEscriba) {
  pruebas::BaseDePrueba base({.demo = true, .conexionGlobal = true});
  const QString cuit = base.Valor("SELECT Codigo FROM TA_TIPODOCUMENTO WHERE Descripcion = 'CUIT'").ATexto();
  const QString dni = base.Valor("SELECT Codigo FROM TA_TIPODOCUMENTO WHERE Descripcion = 'DNI'").ATexto();
  ASSERT_FALSE(cuit.isEmpty());
  ASSERT_FALSE(dni.isEmpty());
  EXPECT_TRUE(EsDocumentoCUIT(cuit));
  EXPECT_TRUE(EsDocumentoCUIT(cuit.trimmed()));
  EXPECT_FALSE(EsDocumentoCUIT(dni.trimmed()));
  EXPECT_TRUE(ValidaCUIT("20-12345678-6", dni.trimmed()));
  EXPECT_FALSE(ValidaCUIT("20-12345678-5", cuit.trimmed()));
}
