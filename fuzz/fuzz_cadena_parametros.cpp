// The parameter string of the command line, and the string built again from
// what was read.
#include "core/CadenaParametros.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t tamano) {
  const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(tamano));
  const tamblor::ParametrosCadena p = tamblor::LeerCadenaParametros(texto);
  (void)tamblor::LeerClaveParametro(texto, QStringLiteral("@server"));
  (void)tamblor::ObtenerServidor(texto);
  const QString otra = tamblor::ArmarCadenaParametros(p.servidor, p.baseDatos, p.usuario, p.password,
                                                      p.parametroAdicional, p.usuarioLogeado, p.caja);
  (void)tamblor::LeerCadenaParametros(otra);
  (void)tamblor::CadenaDesdeArchivoIni(p.servidor, p.baseDatos, p.usuario, p.password);
  return 0;
}
