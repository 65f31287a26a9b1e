// The sales-movement form: a form with a serial communications control and
// two procedures that do nothing. No window of the program shows it.
#pragma once

#include "platform/Variante.h"

#include <QDialog>
#include <QObject>

namespace tamblor {

// Stands in for the serial communications control: it opens no port and
// keeps no setting; every property reads Empty.
class MSComm : public QObject {
  Q_OBJECT

 public:
  explicit MSComm(QObject* padre = nullptr) : QObject(padre) {}
  Variante LeerPropiedad(int id) const;

 signals:
  void OnComm();
};

class FrmMvVentas : public QDialog {
  Q_OBJECT

 public:
  explicit FrmMvVentas(QWidget* padre = nullptr);

  void AgregoRegargo(const Variante& CualquierImporte);
  void MSComm1_OnComm();
  MSComm* MSComm1() const { return MSComm1_; }

 private:
  MSComm* MSComm1_;
};

}  // namespace tamblor
