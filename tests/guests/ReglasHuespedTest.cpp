// The guest statements and field rules, without windows.
#include "guests/ReglasHuesped.h"

#include <gtest/gtest.h>

namespace tamblor::huespedes {
namespace {

// Builds a guest's fields in form order with the given key; "Otro" appears in no expected
// statement, so the statements keep only the guest's own columns.
std::vector<std::pair<QString, QString>> Campos(const QString& clave) {
  return {{"NroDocumento", clave}, {"Nombre", "Ana"},   {"Telefonos", "11"},  {"Domicilio", "X 1"},
          {"Localidad", "Salta"},  {"CPostal", ""},     {"IdProvincia", "1"}, {"idCondIva", ""},
          {"TipoDocumento", "96"}, {"email", "a@b.c"},  {"Otro", "nada"}};
}

TEST(ReglasHuesped, InsertConLaClaveRecortadaYUpdateSinElla) {
  // The key " 123 " is written trimmed as '123', IdProvincia "1" as '   1' and TipoDocumento "96"
  // as '  96', and "Otro" is left out.
  EXPECT_EQ(SentenciasGrabarHuesped(Campos(" 123 "), false),
            (QStringList{"INSERT INTO H_HUESPED (NroDocumento,Nombre,Telefonos,Domicilio,Localidad,CPostal,"
                         "IdProvincia,idCondIva,TipoDocumento,email) VALUES ('123','Ana','11','X 1','Salta','',"
                         "'   1','','  96','a@b.c')",
                         ""}));
  // The UPDATE sets every field but the key, which goes only into the WHERE.
  EXPECT_EQ(SentenciasGrabarHuesped(Campos("123"), true),
            (QStringList{"UPDATE H_HUESPED SET Nombre = 'Ana',Telefonos = '11',Domicilio = 'X 1',Localidad = 'Salta',"
                         "CPostal = '',IdProvincia = '   1',idCondIva = '',TipoDocumento = '  96',email = 'a@b.c'  "
                         "Where nrodocumento = '123'",
                         ""}));
}

TEST(ReglasHuesped, LasSentenciasDeLaClaveNoSeAbrenALoEscrito) {
  // Each apostrophe in the key is doubled, so "12'3" stays one literal '12''3' and the injected OR
  // below stays inside the quotes.
  EXPECT_EQ(SentenciaReservasActivas("12'3"),
            "SELECT * FROM VT_RESERVAS WHERE NRODOCUMENTO='12''3' AND (ESTADO<>'CE' AND ESTADO<>'CA') AND FINALIZADA=0");
  EXPECT_EQ(SentenciaBorrarHuesped("1' OR '1'='1"), "DELETE FROM H_HUESPED Where nrodocumento = '1'' OR ''1''=''1'");
  // ClaveHuesped trims the spaces around the key but keeps the apostrophe as typed.
  EXPECT_EQ(ClaveHuesped(" 1'2 "), "1'2");
}

TEST(ReglasHuesped, LaFilaSeLeeBloqueadaYSeComparaExacta) {
  // The row is read under UPDLOCK and HOLDLOCK, with the key quoted like the others.
  EXPECT_EQ(SentenciaLeerParaGrabar("1' OR '1'='1"),
            "SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '1'' OR ''1''=''1'");
  struct Caso {
    Variante a, b;
    bool igual;
  };
  // MismaFila counts accents, letter case and padding as differences; a null differs from an empty
  // text, but two nulls are equal.
  const Caso casos[] = {
      {Variante(QStringLiteral("Córdoba")), Variante(QStringLiteral("Córdoba")), true},
      {Variante(QStringLiteral("Cordoba")), Variante(QStringLiteral("Córdoba")), false},
      {Variante(QStringLiteral("salta")), Variante(QStringLiteral("Salta")), false},
      {Variante::Nulo(), Variante(QString()), false},
      {Variante::Nulo(), Variante::Nulo(), true},
      {Variante(QStringLiteral("   1")), Variante(QStringLiteral("1")), false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(MismaFila({Variante(QStringLiteral("1")), c.a}, {Variante(QStringLiteral("1")), c.b}), c.igual)
        << c.a.ATexto().toStdString() << " / " << c.b.ATexto().toStdString();
  }
  // "Changed" compares codes in their stored form, the key trimmed, the rest as typed.
  EXPECT_EQ(TextosComparables({{"NroDocumento", " 12 "}, {"IdProvincia", "1"}, {"Nombre", " Ana "}}),
            (std::vector<QString>{"12", "   1", " Ana "}));
}

TEST(ReglasHuesped, ElMensajeDeLargoNombraElCampoTalCual) {
  // The numbers go in as given: 52 typed over a limit of 50.
  EXPECT_EQ(MensajeLargoExcedido(QStringLiteral("Nombre"), 52, 50),
            "El dato Nombre admite hasta 50 caracteres y tiene 52. Acórtelo para poder grabar.");
  // A field name that reads like a placeholder takes no number's place.
  EXPECT_EQ(MensajeLargoExcedido(QStringLiteral("c%1%2"), 7, 3),
            "El dato c%1%2 admite hasta 3 caracteres y tiene 7. Acórtelo para poder grabar.");
}

TEST(ReglasHuesped, CamposYCodigos) {
  struct Caso {
    const char* entrada;
    const char* esperado;
  };
  // Numeric codes are trimmed and right-aligned to four characters, as " 12 " to "  12"; an empty
  // text and "AB" come back unchanged.
  for (const Caso& c : {Caso{"1", "   1"}, Caso{"   1", "   1"}, Caso{" 12 ", "  12"}, Caso{"", ""}, Caso{"AB", "AB"}})
    EXPECT_EQ(CodigoGuardado(c.entrada), c.esperado) << c.entrada;
  // Text of spaces only counts as missing.
  EXPECT_TRUE(FaltaDato("   "));
  EXPECT_FALSE(FaltaDato(" a "));
  // The lookup ignores letter case; a name with no rule gives null.
  EXPECT_EQ(BuscarCampo("IDPROVINCIA")->tag, std::string("TA_ESTADOS"));
  EXPECT_EQ(BuscarCampo("Observaciones"), nullptr);
  // The next code is the trimmed number plus one, " 512" to "513"; an empty code starts at "1".
  EXPECT_EQ(SiguienteCodigo(" 512"), "513");
  EXPECT_EQ(SiguienteCodigo(""), "1");
}

}  // namespace
}  // namespace tamblor::huespedes
