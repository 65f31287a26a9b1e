/*
 * Reads and writes the suite's command-line parameter string. LeerClaveParametro takes each key's
 * span from BuscarClaveParametro, the search the password mask also uses, so reading and masking
 * agree on where each value lies. LeerCadenaParametros reads its eight fields through it, each on
 * its own. The two builders write the launcher's form and the settings-file form, and
 * ObtenerServidor cuts a connection text down to its host.
 */
#include "core/CadenaParametros.h"

#include "tsql/MascaraClaves.h"

namespace tamblor {

QString LeerClaveParametro(const QString& cadena, const QString& clave, const QString& defecto) {
  // The same search the password mask makes.
  const TramoClaveParametro t = BuscarClaveParametro(cadena, clave);
  // A negative key position means the key is absent.
  if (t.clave < 0) return defecto;
  QString valor = cadena.mid(t.valor, t.fin - t.valor);
  // Every "=" in the span is removed, not only the separator: "@Usuario = a=b;" gives "ab".
  valor.remove(u'=');
  return valor.trimmed();
}

ParametrosCadena LeerCadenaParametros(const QString& cadena) {
  ParametrosCadena p;
  p.parametroAdicional = LeerClaveParametro(cadena, QStringLiteral("@ParametroAdicional"));
  p.menu = LeerClaveParametro(cadena, QStringLiteral("@Menu"));
  p.servidor = LeerClaveParametro(cadena, QStringLiteral("@Server"));
  p.baseDatos = LeerClaveParametro(cadena, QStringLiteral("@DbName"));
  p.usuario = LeerClaveParametro(cadena, QStringLiteral("@Usuario"));
  p.password = LeerClaveParametro(cadena, QStringLiteral("@Password"));
  p.usuarioLogeado = LeerClaveParametro(cadena, QStringLiteral("@UsuarioLogeado"));
  // A missing @Caja means box 1; every other missing key reads as empty.
  p.caja = LeerClaveParametro(cadena, QStringLiteral("@Caja"), QStringLiteral("1"));
  return p;
}

QString ArmarCadenaParametros(const QString& servidor, const QString& baseDatos, const QString& usuario,
                              const QString& password, const QString& parametroAdicional,
                              const QString& usuarioLogeado, const QString& caja) {
  // Keys are written in mixed case, and reading ignores case, so LeerCadenaParametros finds them
  // all.
  return QStringLiteral(" ; @server=") + servidor + QStringLiteral("; @dbname=") + baseDatos +
         QStringLiteral("; @usuario=") + usuario + QStringLiteral("; @Password=") + password +
         QStringLiteral("; @ParametroAdicional=") + parametroAdicional +
         QStringLiteral("; dupb@ ; @UsuarioLogeado = ") + usuarioLogeado + QStringLiteral("; @Caja=") + caja +
         QStringLiteral(";");
}

QString CadenaDesdeArchivoIni(const QString& servidor, const QString& baseDatos, const QString& usuario,
                              const QString& password) {
  // This form has no @UsuarioLogeado or @Menu, so reading it gives them empty, and @Caja is always
  // 1.
  return QStringLiteral("@server=") + servidor + QStringLiteral("; @dbname= ") + baseDatos +
         QStringLiteral("; @usuario= ") + usuario + QStringLiteral("; @Password= ") + password +
         QStringLiteral("; @ParametroAdicional=; @Caja=1;dupb@");
}

QString ObtenerServidor(const QString& texto) {
  QString s = texto;
  const qsizetype barra = s.indexOf(u'/');
  if (barra >= 0) s = s.mid(barra + 1);
  const qsizetype dosPuntos = s.indexOf(u':');
  // Examples: "db/host:1521" gives "host", "host" stays "host", and "a/b/c" gives "b/c".
  if (dosPuntos >= 0) s = s.left(dosPuntos);
  return s;
}

}  // namespace tamblor
