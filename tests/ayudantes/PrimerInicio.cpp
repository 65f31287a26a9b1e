// Started by the statistics tests, which kill it midway: the first start's
// statistics step (login, database creation, objects script) on the main
// database named by its argument. TEMP, TAMBLOR_DATOS and the program folder
// (second argument) come from the test.
#include "core/Globales.h"
#include "core/Inicio.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/Programa.h"

#include <QApplication>

using namespace tamblor;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  FijarCarpetaPrograma(QString::fromLocal8Bit(argv[2]));
  InstalarDialogos(std::make_unique<DialogosGuionados>());
  gParametroAdicional = QStringLiteral("Automatica");
  AccesoDatos& cn = gConexion();
  cn.Servidor(QStringLiteral("local"));
  cn.BaseDatos(QString::fromLocal8Bit(argv[1]));
  cn.Usuario(QStringLiteral("sa"));
  cn.Password(QStringLiteral("clave"));
  cn.Conectar(false, 3, QString(), true, true);
  if (!cn.Conectado()) return 3;
  ConfigurarTimeOut();
  return 0;
}
