/*
 * Tests the parameter-string helpers. LeerClaveParametro finds one "@Key" value.
 * LeerCadenaParametros reads every key into ParametrosCadena. ArmarCadenaParametros and
 * CadenaDesdeArchivoIni write strings, which the reader must read back field by field.
 * ObtenerServidor takes the host out of a server text, and EnmascararClaves must hide exactly the
 * password that the reader extracts.
 */
#include "core/CadenaParametros.h"
#include "tsql/MascaraClaves.h"

#include <gtest/gtest.h>

using namespace tamblor;

namespace {

// "<ausente>" is the default passed to the reader, so it comes back whenever no key occurrence
// qualifies.
struct CasoClave {
  const char* cadena;
  const char* clave;
  const char* esperado;
};

class LeerClave : public ::testing::TestWithParam<CasoClave> {};

TEST_P(LeerClave, DaElValorDeLaClave) {
  const auto& c = GetParam();
  EXPECT_EQ(LeerClaveParametro(QString::fromUtf8(c.cadena), QString::fromUtf8(c.clave), QStringLiteral("<ausente>")),
            QString::fromUtf8(c.esperado))
      << c.cadena;
}

// For example, "@Caja = 12 ;" gives "12" once the blanks and "=" are skipped, and
// "@Password=ab=cd;" gives "abcd". "@UsuarioLogeado" does not satisfy "@Usuario" because a letter
// follows the key.
INSTANTIATE_TEST_SUITE_P(
    Casos, LeerClave,
    ::testing::Values(
        // Any case of the key.
        CasoClave{"@SERVER=x;", "@Server", "x"},
        CasoClave{"@server=x;", "@Server", "x"},
        // Blanks and "=" between key and value do no harm.
        CasoClave{"@Caja=12;", "@Caja", "12"},
        CasoClave{"@Caja = 12 ;", "@Caja", "12"},
        CasoClave{"@Caja\t12;", "@Caja", "12"},
        // At the very end of the string the value runs to the end.
        CasoClave{"@Caja=12", "@Caja", "12"},
        CasoClave{"@Caja=123456", "@Caja", "123456"},
        CasoClave{"@dbname=Hotel; @Caja=7", "@Caja", "7"},
        // A value keeps no "=".
        CasoClave{"@Password=ab=cd;", "@Password", "abcd"},
        // A key is found only where a blank or "=" follows it.
        CasoClave{"@UsuarioLogeado = x;", "@Usuario", "<ausente>"},
        CasoClave{"@UsuarioLogeado = x; @Usuario=u;", "@Usuario", "u"},
        CasoClave{"@Usuario=u; @UsuarioLogeado = x;", "@UsuarioLogeado", "x"},
        CasoClave{"@Cajas=5;", "@Caja", "<ausente>"},
        CasoClave{"@Caja;", "@Caja", "<ausente>"},
        CasoClave{"xx @Caja", "@Caja", "<ausente>"},
        // Empty values and absent keys.
        CasoClave{"@ParametroAdicional=;", "@ParametroAdicional", ""},
        CasoClave{"@ParametroAdicional=", "@ParametroAdicional", ""},
        CasoClave{"", "@Server", "<ausente>"},
        CasoClave{"@dbname=Hotel;", "@Server", "<ausente>"},
        // The first qualifying occurrence wins.
        CasoClave{"@Caja=1; @Caja=2;", "@Caja", "1"}));

TEST(CadenaParametros, CadenaVaciaDaLaCajaUnoYNadaMas) {
  // With no keys at all, every field is empty except caja, which defaults to "1".
  const ParametrosCadena p = LeerCadenaParametros(QString());
  EXPECT_TRUE(p.servidor.isEmpty());
  EXPECT_TRUE(p.baseDatos.isEmpty());
  EXPECT_TRUE(p.usuario.isEmpty());
  EXPECT_TRUE(p.password.isEmpty());
  EXPECT_TRUE(p.parametroAdicional.isEmpty());
  EXPECT_TRUE(p.menu.isEmpty());
  EXPECT_TRUE(p.usuarioLogeado.isEmpty());
  EXPECT_EQ(p.caja, QStringLiteral("1"));
}

TEST(CadenaParametros, UsuarioLogeadoNoSeLeeComoUsuario) {
  const ParametrosCadena p = LeerCadenaParametros(QStringLiteral("@server=s; @UsuarioLogeado = x;"));
  EXPECT_TRUE(p.usuario.isEmpty());
  EXPECT_EQ(p.usuarioLogeado, QStringLiteral("x"));
}

TEST(CadenaParametros, FormaEscritaExacta) {
  // The writer's fixed order is server, dbname, usuario, Password, ParametroAdicional, a fixed
  // marker, UsuarioLogeado, Caja.
  EXPECT_EQ(ArmarCadenaParametros(QStringLiteral("SRV01"), QStringLiteral("Hotel"), QStringLiteral("sa"),
                                  QStringLiteral("pw"), QStringLiteral("Automatica"), QStringLiteral("op1"),
                                  QStringLiteral("3")),
            QStringLiteral(" ; @server=SRV01; @dbname=Hotel; @usuario=sa; @Password=pw; @ParametroAdicional=Automatica;"
                           " dupb@ ; @UsuarioLogeado = op1; @Caja=3;"));
}

struct CasoEscrito {
  const char* servidor;
  const char* base;
  const char* usuario;
  const char* password;
  const char* adicional;
  const char* logeado;
  const char* caja;
};

class FormaEscrita : public ::testing::TestWithParam<CasoEscrito> {};

TEST_P(FormaEscrita, SeLeeDeVueltaClavePorClave) {
  const auto& c = GetParam();
  const QString cadena =
      ArmarCadenaParametros(QString::fromUtf8(c.servidor), QString::fromUtf8(c.base), QString::fromUtf8(c.usuario),
                            QString::fromUtf8(c.password), QString::fromUtf8(c.adicional),
                            QString::fromUtf8(c.logeado), QString::fromUtf8(c.caja));
  // Write then read: each field comes back, and menu stays empty because the writer never writes
  // it.
  const ParametrosCadena p = LeerCadenaParametros(cadena);
  EXPECT_EQ(p.servidor, QString::fromUtf8(c.servidor));
  EXPECT_EQ(p.baseDatos, QString::fromUtf8(c.base));
  EXPECT_EQ(p.usuario, QString::fromUtf8(c.usuario));
  EXPECT_EQ(p.password, QString::fromUtf8(c.password));
  EXPECT_EQ(p.parametroAdicional, QString::fromUtf8(c.adicional));
  EXPECT_EQ(p.usuarioLogeado, QString::fromUtf8(c.logeado));
  EXPECT_EQ(p.caja, QString::fromUtf8(c.caja));
  EXPECT_TRUE(p.menu.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FormaEscrita,
    ::testing::Values(CasoEscrito{"SRV01", "Hotel", "sa", "secreto", "", "op1", "1"},
                      CasoEscrito{"(local)", "Hotel", "demo", "demo", "Automatica", "demo", "12"},
                      CasoEscrito{"#ORCL", "XE", "scott", "tiger", "x", "SCOTT", "3"},
                      // The logged-in user first in the string would once have given the user.
                      CasoEscrito{"srv01:1433", "DB", "", "", "", "usuario largo", "4"}));

// Reading does not depend on the order of the keys.
TEST(CadenaParametros, OrdenCualquieraDeLasClaves) {
  const ParametrosCadena p = LeerCadenaParametros(
      QStringLiteral("@Caja=5; @UsuarioLogeado = op; @Password=p; @usuario=u; @dbname=d; @server=s; @Menu=m;"));
  EXPECT_EQ(p.servidor, QStringLiteral("s"));
  EXPECT_EQ(p.baseDatos, QStringLiteral("d"));
  EXPECT_EQ(p.usuario, QStringLiteral("u"));
  EXPECT_EQ(p.password, QStringLiteral("p"));
  EXPECT_EQ(p.usuarioLogeado, QStringLiteral("op"));
  EXPECT_EQ(p.caja, QStringLiteral("5"));
  EXPECT_EQ(p.menu, QStringLiteral("m"));
}

TEST(CadenaParametros, FormaDelArchivoDeConfiguracion) {
  // The ini form puts a blank after some "=" signs; the reader drops it again.
  const QString cadena = CadenaDesdeArchivoIni(QStringLiteral("SRV"), QStringLiteral("Hotel"), QStringLiteral("Varnedo"),
                                               QStringLiteral("quensar"));
  EXPECT_EQ(cadena, QStringLiteral("@server=SRV; @dbname= Hotel; @usuario= Varnedo; @Password= quensar;"
                                   " @ParametroAdicional=; @Caja=1;dupb@"));
  const ParametrosCadena p = LeerCadenaParametros(cadena);
  EXPECT_EQ(p.servidor, QStringLiteral("SRV"));
  EXPECT_EQ(p.baseDatos, QStringLiteral("Hotel"));
  EXPECT_EQ(p.usuario, QStringLiteral("Varnedo"));
  EXPECT_EQ(p.password, QStringLiteral("quensar"));
  EXPECT_TRUE(p.parametroAdicional.isEmpty());
  EXPECT_EQ(p.caja, QStringLiteral("1"));
  EXPECT_TRUE(p.usuarioLogeado.isEmpty());
}

struct CasoServidor {
  const char* texto;
  const char* esperado;
};

class Servidor : public ::testing::TestWithParam<CasoServidor> {};

TEST_P(Servidor, ObtenerServidor) {
  EXPECT_EQ(ObtenerServidor(QString::fromUtf8(GetParam().texto)), QString::fromUtf8(GetParam().esperado));
}

// The host is what lies after the first "/" and before a ":". "db/host:1521" gives "host" and
// "a/b/c" gives "b/c"; nothing on that side gives an empty result.
INSTANTIATE_TEST_SUITE_P(Casos, Servidor,
                         ::testing::Values(CasoServidor{"SRV01", "SRV01"}, CasoServidor{"srv01:1433", "srv01"},
                                           CasoServidor{"db/host:1521", "host"}, CasoServidor{"a/b/c", "b/c"},
                                           CasoServidor{"(local)", "(local)"}, CasoServidor{"", ""},
                                           CasoServidor{"x/", ""}, CasoServidor{":1433", ""}));

TEST(CadenaParametros, LaMascaraOcultaLaClaveQueSeLee) {
  // Whatever form the string has, the password the reader takes is what the
  // mask hides.
  const char* cadenas[] = {
      " ; @server=s; @dbname=Hotel; @Password secreto; @Caja=1;",
      "@Password se=creto; @Caja=1;",
      "@server=a@Password b; @Password=real;",
      "@server=s;@PASSWORD\tclave1;",
      "@password = = clave2",
      "@Passwords=x; @Password cl@ve3;",
      " ; @server=SRV01; @dbname=Hotel; @usuario=sa; @Password=pw99; @ParametroAdicional=; dupb@ ; @Caja=3;",
  };
  // For each form, the password the reader extracts must not appear after masking, and "****" must
  // appear in its place.
  for (const char* c : cadenas) {
    const QString cadena = QString::fromUtf8(c);
    const QString clave = LeerCadenaParametros(cadena).password;
    ASSERT_FALSE(clave.isEmpty()) << c;
    const QString enmascarada = EnmascararClaves(cadena);
    EXPECT_FALSE(enmascarada.contains(clave)) << c << " -> " << enmascarada.toStdString();
    EXPECT_TRUE(enmascarada.contains(QStringLiteral("****"))) << c;
  }
}

}  // namespace
