// Start-up: the parameter string, the main and statistics connections, the
// query time-out, the lookup object, the configuration and the access record.
#pragma once

#include <QString>

namespace tamblor {

// The first routine the program runs. `parametros` is the parameter string
// (the command line when empty); `cadenaConexion` goes to Conectar and may be
// replaced by the Oracle rule. A main connection that does not open ends the
// program.
void Inicializar(bool usarIni, const QString& parametros, QString& cadenaConexion, long modo);

// Sets gTimeOut and opens the statistics connection.
void ConfigurarTimeOut();

// The settings-file section of this workstation: MACHINE|USERBaseDeDatos.
QString SeccionArchivoConfiguracion();

}  // namespace tamblor
