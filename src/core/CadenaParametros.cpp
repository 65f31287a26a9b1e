#include "core/CadenaParametros.h"

namespace tamblor {

QString LeerClaveParametro(const QString& cadena, const QString& clave, const QString& defecto) {
  qsizetype p = -1;
  for (qsizetype desde = 0;;) {
    const qsizetype i = cadena.indexOf(clave, desde, Qt::CaseInsensitive);
    if (i < 0) break;
    const qsizetype sigue = i + clave.size();
    if (sigue < cadena.size() && (cadena.at(sigue) == u' ' || cadena.at(sigue) == u'=')) {
      p = i;
      break;
    }
    desde = i + 1;
  }
  if (p < 0) return defecto;

  const qsizetype inicio = p + clave.size();
  const qsizetype fin = cadena.indexOf(u';', inicio);
  QString valor = cadena.mid(inicio, fin < 0 ? -1 : fin - inicio);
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
  p.caja = LeerClaveParametro(cadena, QStringLiteral("@Caja"), QStringLiteral("1"));
  return p;
}

QString ArmarCadenaParametros(const QString& servidor, const QString& baseDatos, const QString& usuario,
                              const QString& password, const QString& parametroAdicional,
                              const QString& usuarioLogeado, const QString& caja) {
  return QStringLiteral(" ; @server=") + servidor + QStringLiteral("; @dbname=") + baseDatos +
         QStringLiteral("; @usuario=") + usuario + QStringLiteral("; @Password=") + password +
         QStringLiteral("; @ParametroAdicional=") + parametroAdicional +
         QStringLiteral("; dupb@ ; @UsuarioLogeado = ") + usuarioLogeado + QStringLiteral("; @Caja=") + caja +
         QStringLiteral(";");
}

QString CadenaDesdeArchivoIni(const QString& servidor, const QString& baseDatos, const QString& usuario,
                              const QString& password) {
  return QStringLiteral("@server=") + servidor + QStringLiteral("; @dbname= ") + baseDatos +
         QStringLiteral("; @usuario= ") + usuario + QStringLiteral("; @Password= ") + password +
         QStringLiteral("; @ParametroAdicional=; @Caja=1;dupb@");
}

QString ObtenerServidor(const QString& texto) {
  QString s = texto;
  const qsizetype barra = s.indexOf(u'/');
  if (barra >= 0) s = s.mid(barra + 1);
  const qsizetype dosPuntos = s.indexOf(u':');
  if (dosPuntos >= 0) s = s.left(dosPuntos);
  return s;
}

}  // namespace tamblor
