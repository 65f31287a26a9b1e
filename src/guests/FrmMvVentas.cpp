/*
 * A dialog that owns a serial communications control parented to it. Construction connects the
 * control's OnComm signal to a handler that reads the control's event property and discards the
 * result.
 */
#include "guests/FrmMvVentas.h"

namespace tamblor {

namespace {
constexpr int kEventoComunicacion = 27;  // the control's CommEvent
}

Variante MSComm::LeerPropiedad(int id) const {
  (void)id;
  return {};
}

FrmMvVentas::FrmMvVentas(QWidget* padre) : QDialog(padre), MSComm1_(new MSComm(this)) {
  setObjectName(QStringLiteral("FrmMvVentas"));
  MSComm1_->setObjectName(QStringLiteral("MSComm1"));
  connect(MSComm1_, &MSComm::OnComm, this, &FrmMvVentas::MSComm1_OnComm);
}

void FrmMvVentas::AgregoRegargo(const Variante& CualquierImporte) { (void)CualquierImporte; }

void FrmMvVentas::MSComm1_OnComm() { (void)MSComm1_->LeerPropiedad(kEventoComunicacion); }

}  // namespace tamblor
