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
  ++version_;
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
  ++version_;
  beginResetModel();
  encabezados_ = std::move(encabezados);
  endResetModel();
}

QString ModeloConsulta::Encabezado(int columna) const {
  return columna >= 0 && columna < encabezados_.size() ? encabezados_[columna] : QString();
}

void ModeloConsulta::Cargar(std::vector<std::vector<QString>> columnas, std::vector<char> marcas,
                            std::vector<long> colores) {
  ++version_;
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
  ++version_;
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

namespace {

// The order of the list's sort: letters without regard to case or accents,
// ñ between n and o, then the rest by code. Built once for the first 256 codes.
struct Pesos {
  uint32_t p[256];
  Pesos() {
    for (uint32_t c = 0; c < 256; ++c) p[c] = c << 1;
    for (uint32_t c = 'a'; c <= 'z'; ++c) p[c] = (c - 'a' + 'A') << 1;
    auto base = [&](const char* letras, char b) {
      for (const unsigned char* l = reinterpret_cast<const unsigned char*>(letras); *l; ++l) p[*l] = uint32_t(b) << 1;
    };
    base("\xC0\xC1\xC2\xC3\xC4\xC5\xE0\xE1\xE2\xE3\xE4\xE5", 'A');
    base("\xC7\xE7", 'C');
    base("\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB", 'E');
    base("\xCC\xCD\xCE\xCF\xEC\xED\xEE\xEF", 'I');
    base("\xD2\xD3\xD4\xD5\xD6\xF2\xF3\xF4\xF5\xF6", 'O');
    base("\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC", 'U');
    base("\xDD\xFD\xFF", 'Y');
    p[0xD1] = p[0xF1] = (uint32_t('N') << 1) | 1;
  }
};

inline uint32_t Peso(char16_t c) {
  static const Pesos pesos;
  return c < 256 ? pesos.p[c] : (uint32_t(c) << 1) + 0x10000;
}

}  // namespace

int ModeloConsulta::Comparar(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
  const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
  for (qsizetype i = 0; i < n; ++i) {
    const uint32_t px = Peso(x[i]), py = Peso(y[i]);
    if (px != py) return px < py ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Equal but for case or accents: a fixed order all the same.
  return a.compare(b);
}

void ModeloConsulta::Ordenar(int columna, bool descendente) {
  ++version_;
  ordenado_ = true;
  claveOrden_ = columna;
  descendente_ = descendente;
  if (columna < 0 || columna >= static_cast<int>(columnas_.size())) return;
  emit layoutAboutToBeChanged();
  // Indexes kept by the view (current row, selection) follow their rows.
  const QModelIndexList antes = persistentIndexList();
  std::vector<int> filas;
  filas.reserve(static_cast<size_t>(antes.size()));
  for (const QModelIndex& i : antes) filas.push_back(orden_[static_cast<size_t>(i.row())]);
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
  if (!antes.isEmpty()) {
    std::vector<int> posicion(orden_.size());
    for (size_t p = 0; p < orden_.size(); ++p) posicion[static_cast<size_t>(orden_[p])] = static_cast<int>(p);
    QModelIndexList despues;
    for (qsizetype k = 0; k < antes.size(); ++k)
      despues << index(posicion[static_cast<size_t>(filas[static_cast<size_t>(k)])], antes[k].column());
    changePersistentIndexList(antes, despues);
  }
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
