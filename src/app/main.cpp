#include "core/BarraEstado.h"
#include "core/Inicio.h"

#include <QApplication>
#include <QMainWindow>
#include <QStatusBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tamblor"));

  // The parameter string is the command line after the program name.
  QString cadenaConexion;
  tamblor::Inicializar(false, QString(), cadenaConexion, 3);

  QMainWindow ventana;
  ventana.setObjectName(QStringLiteral("FrmPrincipal"));
  ventana.setWindowTitle(QStringLiteral("Tamblor"));
  auto* barra = new QStatusBar(&ventana);
  barra->setObjectName(QStringLiteral("StatusBar1"));
  ventana.setStatusBar(barra);
  tamblor::CrearPanelesEstado(barra);
  tamblor::CargarStatusBar(barra, QString());
  ventana.resize(900, 600);
  ventana.show();
  return app.exec();
}
