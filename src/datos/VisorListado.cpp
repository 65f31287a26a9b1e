#include "datos/VisorListado.h"

#include "datos/AccesoDatos.h"
#include "platform/Dialogos.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

namespace tamblor {

namespace {

class ModeloListado : public QAbstractTableModel {
 public:
  ModeloListado(QStringList titulos, std::vector<std::vector<Variante>> filas, QObject* padre)
      : QAbstractTableModel(padre), titulos_(std::move(titulos)), filas_(std::move(filas)) {}

  int rowCount(const QModelIndex& padre = {}) const override {
    return padre.isValid() ? 0 : static_cast<int>(filas_.size());
  }
  int columnCount(const QModelIndex& padre = {}) const override {
    return padre.isValid() ? 0 : static_cast<int>(titulos_.size());
  }
  QVariant data(const QModelIndex& i, int rol) const override {
    if (!i.isValid() || i.row() >= rowCount() || i.column() >= columnCount()) return {};
    const auto& fila = filas_[i.row()];
    if (i.column() >= static_cast<int>(fila.size())) return {};
    const Variante& v = fila[i.column()];
    if (rol == Qt::DisplayRole) {
      if (v.tipo() == Variante::Tipo::Fecha) return v.AFecha().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
      return v.ATexto();
    }
    if (rol == Qt::TextAlignmentRole && v.EsNumero()) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  QVariant headerData(int seccion, Qt::Orientation o, int rol) const override {
    if (rol != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return seccion < titulos_.size() ? titulos_[seccion] : QVariant();
    return seccion + 1;
  }

 private:
  QStringList titulos_;
  std::vector<std::vector<Variante>> filas_;
};

}  // namespace

VisorListado::~VisorListado() {
  for (auto& v : ventanas_) delete v.data();
}

bool VisorListado::MostrarListado(const QString& sql, const QString& cadenaConexion, const QString& titulo) {
  AccesoDatos conexion;
  conexion.Conectar(false, 3, cadenaConexion);
  if (!conexion.Conectado()) {
    QString texto = QStringLiteral("No se pudo conectar con la base de datos para mostrar el listado.");
    const QString detalle = conexion.ConexionADO().Errors().PrimeraDescripcion();
    if (!detalle.isEmpty()) texto += QLatin1Char('\n') + detalle;
    MsgBox(texto, mb::Critical, QStringLiteral("Aviso al Operador"));
    return false;
  }
  Recordset rs;
  if (!conexion.AbrirRecordset(sql, rs) || !rs.Abierto()) {
    QString texto = QStringLiteral("No se pudo obtener el listado.");
    const QString detalle = conexion.ConexionADO().Errors().PrimeraDescripcion();
    if (!detalle.isEmpty()) texto += QLatin1Char('\n') + detalle;
    MsgBox(texto, mb::Critical, QStringLiteral("Aviso al Operador"));
    return false;
  }
  QStringList titulos;
  for (const auto& campo : rs.Estructura()) titulos << campo.nombre;
  std::vector<std::vector<Variante>> filas;
  if (!rs.BOF() && !rs.Eof()) filas = rs.GetRows();
  conexion.CerrarRecordset(rs);

  auto* ventana = new QWidget(nullptr, Qt::Window);
  ventana->setObjectName(QStringLiteral("FrmListado"));
  ventana->setAttribute(Qt::WA_DeleteOnClose);
  ventana->setWindowTitle(titulo);
  auto* tabla = new QTableView(ventana);
  tabla->setObjectName(QStringLiteral("Listado"));
  tabla->setModel(new ModeloListado(titulos, std::move(filas), tabla));
  tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
  tabla->setAlternatingRowColors(true);
  tabla->horizontalHeader()->setStretchLastSection(true);
  tabla->resizeColumnsToContents();
  auto* layout = new QVBoxLayout(ventana);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabla);
  ventana->resize(800, 500);
  ventana->show();
  std::erase_if(ventanas_, [](const QPointer<QWidget>& v) { return v.isNull(); });
  ventanas_.emplace_back(ventana);
  return true;
}

std::vector<QWidget*> VisorListado::Ventanas() const {
  std::vector<QWidget*> abiertas;
  for (const auto& v : ventanas_) {
    if (v) abiertas.push_back(v.data());
  }
  return abiertas;
}

}  // namespace tamblor
