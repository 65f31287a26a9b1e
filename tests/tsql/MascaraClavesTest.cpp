// The one password mask: named parameters, quoted values holding ";", and
// values left open at the end of the text.
#include "tsql/MascaraClaves.h"

#include <gtest/gtest.h>

namespace tamblor {
namespace {

// Each case pairs a raw text with the exact string EnmascararClaves must return. The cases cover
// named parameters whose quoted value holds ";" or a doubled quote, positional sp_password
// arguments (NULL included), PASSWORD= whose trailing options are dropped up to the ";",
// connection-string keys quoted or in braces, values never closed, and an @new in a plain SELECT
// that must stay.
TEST(MascaraClaves, NingunaClaveQuedaALaVista) {
  struct Caso {
    const char* texto;
    const char* esperado;
  };
  // Example: in "@passwd = 'se;cre''to'" the doubled quote belongs to the value, so the mask runs
  // to the quote after "to" and @defdb keeps 'D'; N'x' comes back as '****' without its N.
  const Caso casos[] = {
      {"EXEC sp_addlogin @loginame = 'u', @passwd = 'se;cre''to', @defdb = 'D'",
       "EXEC sp_addlogin @loginame = 'u', @passwd = '****', @defdb = 'D'"},
      {"EXEC sp_addlogin @passwd=N'x', @loginame='u'", "EXEC sp_addlogin @passwd='****', @loginame='u'"},
      {"EXEC sp_password @old = 'vieja', @new = 'nu;eva', @loginame = 'u'",
       "EXEC sp_password @old = '****', @new = '****', @loginame = 'u'"},
      {"EXEC sp_password NULL, 'nueva', 'u'", "EXEC sp_password '****', '****', 'u'"},
      {"CREATE LOGIN x WITH PASSWORD = 'a;b'", "CREATE LOGIN x WITH PASSWORD = ****"},
      {"CREATE LOGIN x WITH PASSWORD = 'a;b', CHECK_POLICY = OFF; SELECT 1", "CREATE LOGIN x WITH PASSWORD = ****; SELECT 1"},
      {"Provider=x;Password='a;b';User Id=u", "Provider=x;Password=****;User Id=u"},
      {"DRIVER={FreeTDS};PWD={a;b};UID=u", "DRIVER={FreeTDS};PWD=****;UID=u"},
      {"Password=\"a;b\";User Id=u", "Password=****;User Id=u"},
      {"CREATE LOGIN x WITH PASSWORD = 'sin;cerrar", "CREATE LOGIN x WITH PASSWORD = ****"},
      {"EXEC  sp_addlogin N'L', 'sin;cerrar", "EXEC  sp_addlogin N'L', '****"},
      {"EXEC  sp_addlogin N'L', 'INSERT INTO T; UPDATE H SET N = D --', 'L'", "EXEC  sp_addlogin N'L', '****', 'L'"},
      {"CREATE USER u IDENTIFIED BY \"a b\" DEFAULT", "CREATE USER u IDENTIFIED BY **** DEFAULT"},
      {"SELECT @new = 'valor'", "SELECT @new = 'valor'"},
      {"SELECT 1", "SELECT 1"},
  };
  // The input is streamed after a failure so the message names the case that broke.
  for (const Caso& c : casos) EXPECT_EQ(EnmascararClaves(QString::fromUtf8(c.texto)).toStdString(), c.esperado) << c.texto;
}

// Here the key is "@Password" in any case, followed by blanks or "=". Its value is masked up to
// the next ";" or the end, even when empty or holding a second key. A bare word without "@", or a
// longer name, stays.
TEST(MascaraClaves, LaClaveDeLaCadenaDeParametrosConBlancoOIgual) {
  struct Caso {
    const char* texto;
    const char* esperado;
  };
  // Example: "@Password secreto @Password otro; y" becomes "@Password ****; y", one mask
  // swallowing the second key up to the ";".
  const Caso casos[] = {
      {" ; @server=s; @dbname=Hotel; @Password secreto; @Caja=1;", " ; @server=s; @dbname=Hotel; @Password ****; @Caja=1;"},
      {"@Password se=creto; @Caja=1;", "@Password ****; @Caja=1;"},
      {"@server=a@Password b; @Password=real;", "@server=a@Password ****; @Password=****;"},
      {"@PASSWORD\tsecreto;x", "@PASSWORD\t****;x"},
      {"@password = = secreto", "@password = ****"},
      {"@Password=", "@Password=****"},
      {"@Password secreto @Password otro; y", "@Password ****; y"},
      {"@Password='a;b'; @Caja=1;", "@Password=****; @Caja=1;"},
      // Not a key: nothing follows it, or more letters do.
      {"@Password", "@Password"},
      {"@Passwords=x; @PasswordX y;", "@Passwords=x; @PasswordX y;"},
      // The bare words of ordinary server messages stay.
      {"Error de inicio de sesión: Password incorrecta para el usuario 'u'.",
       "Error de inicio de sesión: Password incorrecta para el usuario 'u'."},
      {"PWD vencida; cambie la Password", "PWD vencida; cambie la Password"},
  };
  for (const Caso& c : casos) EXPECT_EQ(EnmascararClaves(QString::fromUtf8(c.texto)).toStdString(), c.esperado) << c.texto;
}

}  // namespace
}  // namespace tamblor
