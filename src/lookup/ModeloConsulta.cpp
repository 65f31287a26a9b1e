#include "lookup/ModeloConsulta.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>
#include <numeric>

namespace tamblor {

namespace {

const QString kVacio;

// Colours come as the platform codes them: red in the low byte.
QColor ColorPlataforma(long valor) { return QColor(valor & 0xFF, (valor >> 8) & 0xFF, (valor >> 16) & 0xFF); }

}  // namespace

void ModeloConsulta::Limpiar() {
  beginResetModel();
  encabezados_.clear();
  columnas_.clear();
  marcas_.clear();
  colores_.clear();
  orden_.clear();
  ordenado_ = false;
  endResetModel();
}

void ModeloConsulta::FijarEncabezados(QStringList encabezados) {
  beginResetModel();
  encabezados_ = std::move(encabezados);
  endResetModel();
}

QString ModeloConsulta::Encabezado(int columna) const {
  return columna >= 0 && columna < encabezados_.size() ? encabezados_[columna] : QString();
}

void ModeloConsulta::Cargar(std::vector<std::vector<QString>> columnas, std::vector<char> marcas,
                            std::vector<long> colores) {
  beginResetModel();
  const size_t n = columnas.empty() ? 0 : columnas.front().size();
  columnas_ = std::move(columnas);
  marcas_ = std::move(marcas);
  colores_ = std::move(colores);
  marcas_.resize(n, 0);
  colores_.resize(n, -1);
  orden_.resize(n);
  std::iota(orden_.begin(), orden_.end(), 0);
  ordenado_ = false;
  endResetModel();
}

const QString& ModeloConsulta::Texto(int fila, int columna) const {
  if (fila < 0 || fila >= Filas() || columna < 0 || columna >= static_cast<int>(columnas_.size())) return kVacio;
  return columnas_[static_cast<size_t>(columna)][static_cast<size_t>(orden_[static_cast<size_t>(fila)])];
}

void ModeloConsulta::FijarTexto(int fila, int columna, const QString& texto) {
  if (fila < 0 || fila >= Filas() || columna < 0 || columna >= static_cast<int>(columnas_.size())) return;
  columnas_[static_cast<size_t>(columna)][static_cast<size_t>(orden_[static_cast<size_t>(fila)])] = texto;
  emit dataChanged(index(fila, columna), index(fila, columna));
}

bool ModeloConsulta::Marcado(int fila) const {
  return fila >= 0 && fila < Filas() && marcas_[static_cast<size_t>(orden_[static_cast<size_t>(fila)])] != 0;
}

void ModeloConsulta::Marcar(int fila, bool valor) {
  if (fila < 0 || fila >= Filas()) return;
  marcas_[static_cast<size_t>(orden_[static_cast<size_t>(fila)])] = valor ? 1 : 0;
  emit dataChanged(index(fila, 0), index(fila, 0), {Qt::CheckStateRole});
}

long ModeloConsulta::Color(int fila) const {
  return fila >= 0 && fila < Filas() ? colores_[static_cast<size_t>(orden_[static_cast<size_t>(fila)])] : -1;
}

void ModeloConsulta::Casillas(bool valor) {
  if (casillas_ == valor) return;
  beginResetModel();
  casillas_ = valor;
  endResetModel();
}

int ModeloConsulta::Comparar(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive); }

void ModeloConsulta::Ordenar(int columna, bool descendente) {
  ordenado_ = true;
  claveOrden_ = columna;
  descendente_ = descendente;
  if (columna < 0 || columna >= static_cast<int>(columnas_.size())) return;
  emit layoutAboutToBeChanged();
  const std::vector<QString>& c = columnas_[static_cast<size_t>(columna)];
  std::iota(orden_.begin(), orden_.end(), 0);
  if (descendente)
    std::stable_sort(orden_.begin(), orden_.end(), [&](int x, int y) {
      return Comparar(c[static_cast<size_t>(x)], c[static_cast<size_t>(y)]) > 0;
    });
  else
    std::stable_sort(orden_.begin(), orden_.end(), [&](int x, int y) {
      return Comparar(c[static_cast<size_t>(x)], c[static_cast<size_t>(y)]) < 0;
    });
  // Nothing outside the model keeps indexes of it: the layout change is enough.
  emit layoutChanged();
}

int ModeloConsulta::rowCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : Filas(); }

int ModeloConsulta::columnCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : Columnas(); }

QVariant ModeloConsulta::data(const QModelIndex& i, int rol) const {
  if (!i.isValid()) return {};
  switch (rol) {
    case Qt::DisplayRole:
      return Texto(i.row(), i.column());
    case Qt::CheckStateRole:
      if (casillas_ && i.column() == 0) return Marcado(i.row()) ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::ForegroundRole: {
      const long c = Color(i.row());
      if (c >= 0) return QBrush(ColorPlataforma(c));
      return {};
    }
    case Qt::FontRole: {
      QFont f;
      f.setBold(true);
      f.setPointSize(10);
      return f;
    }
    default:
      return {};
  }
}

bool ModeloConsulta::setData(const QModelIndex& i, const QVariant& valor, int rol) {
  if (!i.isValid() || rol != Qt::CheckStateRole || !casillas_ || i.column() != 0) return false;
  Marcar(i.row(), valor.toInt() == Qt::Checked);
  return true;
}

QVariant ModeloConsulta::headerData(int seccion, Qt::Orientation o, int rol) const {
  if (o == Qt::Horizontal && rol == Qt::DisplayRole) return Encabezado(seccion);
  return {};
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex& i) const {
  if (!i.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (casillas_ && i.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

}  // namespace tamblor
