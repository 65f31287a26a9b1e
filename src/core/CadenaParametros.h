// The parameter string the suite's programs pass on their command lines:
// items "@key=value" separated by ";". Reading it, and its written and
// settings-file forms.
#pragma once

#include <QString>

namespace tamblor {

// The value of one key, or `defecto` when the key is absent. A key is found,
// without regard to case, only where whitespace or "=" follows it, so "@Usuario"
// is never taken from inside "@UsuarioLogeado". The value runs to the next
// ";" or to the end of the string; it loses every "=" and its outer blanks.
QString LeerClaveParametro(const QString& cadena, const QString& clave, const QString& defecto = {});

// The eight keys, read each on its own.
struct ParametrosCadena {
  QString parametroAdicional;
  QString menu;
  QString servidor;
  QString baseDatos;
  QString usuario;
  QString password;
  QString usuarioLogeado;
  QString caja;
};

ParametrosCadena LeerCadenaParametros(const QString& cadena);

// The form the launcher writes. Every value is followed by ";"; the launcher
// token "dupb@" belongs to no key.
QString ArmarCadenaParametros(const QString& servidor, const QString& baseDatos, const QString& usuario,
                              const QString& password, const QString& parametroAdicional,
                              const QString& usuarioLogeado, const QString& caja);

// The form start-up builds from the workstation's settings file.
QString CadenaDesdeArchivoIni(const QString& servidor, const QString& baseDatos, const QString& usuario,
                              const QString& password);

// The server name the main connection is given: what follows the first "/",
// cut before the first ":" (db/host:1521 gives host).
QString ObtenerServidor(const QString& texto);

}  // namespace tamblor
