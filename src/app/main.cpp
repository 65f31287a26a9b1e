#include "guests/FrmEditHuesped.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tamblor"));

  // The guest list starts the program: its load runs the start-up with the
  // parameter string of the command line. Closing it ends the program.
  tamblor::FrmEditHuesped lista;
  lista.Form_Load();
  lista.show();
  return app.exec();
}
