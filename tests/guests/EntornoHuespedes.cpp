/*
 * Gives the guest tests the shared demo database and a scripted dialog handler, whose pointer
 * stays in dlg_ for assertions. The destructor installs a new handler so recorded dialogs are not
 * carried over. The helpers look guests up by document number in H_HUESPED and in the reservations
 * view.
 */
#include "EntornoHuespedes.h"

#include "datos/AccesoDatos.h"

namespace tamblor::pruebas {

namespace {
// A reservation counts as open when ESTADO is neither listed code and FINALIZADA is 0.
const QString kActiva = QStringLiteral("(ESTADO<>'CE' AND ESTADO<>'CA') AND FINALIZADA=0");
}  // namespace

EntornoHuespedes::EntornoHuespedes() : base_(BaseDePrueba::DemoGlobal()) {
  auto d = std::make_unique<DialogosGuionados>();
  dlg_ = d.get();
  InstalarDialogos(std::move(d));
}

EntornoHuespedes::~EntornoHuespedes() { InstalarDialogos(std::make_unique<DialogosGuionados>()); }

Variante EntornoHuespedes::Columna(const QString& documento, const QString& columna) {
  return base_.Valor(QStringLiteral("SELECT %1 FROM H_HUESPED WHERE NroDocumento = %2").arg(columna, LiteralSQL(documento)));
}

bool EntornoHuespedes::Existe(const QString& documento) {
  // True only when exactly one row matches.
  return base_.Contar(QStringLiteral("H_HUESPED WHERE NroDocumento = ") + LiteralSQL(documento)) == 1;
}

QString EntornoHuespedes::ConReservaActiva() {
  return base_.Valor(QStringLiteral("SELECT MIN(NroDocumento) FROM VT_RESERVAS WHERE ") + kActiva).ATexto();
}

QString EntornoHuespedes::SinReservaActiva() {
  return base_
      .Valor(QStringLiteral("SELECT MIN(NroDocumento) FROM H_HUESPED WHERE NroDocumento NOT IN "
                            "(SELECT NroDocumento FROM VT_RESERVAS WHERE ") +
             kActiva + QStringLiteral(")"))
      .ATexto();
}

}  // namespace tamblor::pruebas
