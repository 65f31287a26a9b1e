#include "core/Ajustes.h"
#include "guests/FrmEditHuesped.h"
#include "platform/Regional.h"
#include "lookup/FrmArtAlta.h"
#include "lookup/Lib_ClsCons3.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tamblor"));
  // One locale for dates, money and Qt's own texts, whatever the machine's.
  tamblor::FijarRegion(tamblor::gAjustes().region);
  tamblor::CargarTraduccionesQt();

  // The guest list starts the program: its load runs the start-up with the
  // parameter string of the command line. Closing it ends the program.
  // The lookup class is the program-wide lookup object from the start.
  tamblor::InstalarConsultas();
  tamblor::InstalarAltaRapida();
  tamblor::FrmEditHuesped lista;
  lista.Form_Load();
  lista.show();
  return app.exec();
}
