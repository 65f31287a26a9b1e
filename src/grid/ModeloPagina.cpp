/*
 * Holds one page of grid text in the flex grid's numbering. Row 0 is kept apart in encabezados_
 * and shown as the horizontal header. Rows 1 to n are kept in filas_ and shown as view rows 0 to
 * n-1, so every path between the two numberings adds or subtracts one. The header length is the
 * column count, and rows are padded to it. Cell colours are kept in two hashes keyed by the packed
 * row and column. Each change emits the model signals Qt expects, so attached views stay in step.
 * ModeloNumeros turns a count into the page numbers 1 to n without storing them.
 */
#include "grid/ModeloPagina.h"

#include <QApplication>
#include <QPalette>

#include <limits>

namespace tamblor {

// Rows shorter than the header are padded with empty texts. Colours and the no-rows mark are
// dropped, because the whole model is replaced.
void ModeloPagina::Cargar(QStringList encabezados, std::vector<QStringList> filas) {
  beginResetModel();
  encabezados_ = std::move(encabezados);
  filas_ = std::move(filas);
  for (auto& f : filas_) {
    while (f.size() < encabezados_.size()) f.append(QString());
  }
  fondo_.clear();
  frente_.clear();
  sinFilas_ = false;
  endResetModel();
}

// For fields {"A","B"} the header becomes {"", "A", "B", ""}: 4 columns and one row of 4 empty
// texts. The mark is set after Cargar because Cargar clears it.
void ModeloPagina::CargarSinFilas(const QStringList& campos) {
  QStringList enc{QString()};
  enc << campos << QString();
  Cargar(enc, {QStringList(enc.size(), QString())});
  sinFilas_ = true;
}

// n counts the header row as well. For example, n = 5 with 2 data rows gives 4 data rows, inserted
// as view rows 2 and 3. An n of 0 or 1 leaves no data rows.
void ModeloPagina::FijarFilas(int n) {
  const int datos = std::max(0, n - 1);
  const int antes = static_cast<int>(filas_.size());
  if (datos == antes) return;
  sinFilas_ = false;
  if (datos > antes) {
    beginInsertRows({}, antes, datos - 1);
    // The new rows start empty and are then filled to the current column count, so every row keeps
    // as many texts as there are headers.
    filas_.resize(static_cast<size_t>(datos), QStringList());
    for (int r = antes; r < datos; ++r) {
      for (int c = 0; c < Columnas(); ++c) filas_[static_cast<size_t>(r)].append(QString());
    }
    endInsertRows();
  } else {
    beginRemoveRows({}, datos, antes - 1);
    filas_.resize(static_cast<size_t>(datos));
    endRemoveRows();
  }
}

// The header and every row are padded or trimmed to n between the begin and end calls, as Qt's
// insert and remove protocol requires.
void ModeloPagina::FijarColumnas(int n) {
  n = std::max(0, n);
  const int antes = Columnas();
  if (n == antes) return;
  sinFilas_ = false;
  if (n > antes) {
    beginInsertColumns({}, antes, n - 1);
  } else {
    beginRemoveColumns({}, n, antes - 1);
  }
  while (encabezados_.size() < n) encabezados_.append(QString());
  while (encabezados_.size() > n) encabezados_.removeLast();
  for (auto& f : filas_) {
    while (f.size() < n) f.append(QString());
    while (f.size() > n) f.removeLast();
  }
  if (n > antes) {
    endInsertColumns();
  } else {
    endRemoveColumns();
  }
}

// Coordinates out of range read as empty text. Row 0 reads the header.
QString ModeloPagina::Texto(int fila, int col) const {
  if (col < 0 || col >= Columnas() || fila < 0 || fila >= Filas()) return {};
  return fila == 0 ? encabezados_[col] : filas_[static_cast<size_t>(fila - 1)][col];
}

void ModeloPagina::FijarTexto(int fila, int col, const QString& texto) {
  if (col < 0 || col >= Columnas() || fila < 0 || fila >= Filas()) return;
  if (fila == 0) {
    encabezados_[col] = texto;
  } else {
    filas_[static_cast<size_t>(fila - 1)][col] = texto;
  }
  AvisarCelda(fila, col);
}

// The no-rows mark is left as it was.
void ModeloPagina::Limpiar() {
  beginResetModel();
  for (auto& e : encabezados_) e.clear();
  for (auto& f : filas_) {
    for (auto& t : f) t.clear();
  }
  fondo_.clear();
  frente_.clear();
  endResetModel();
}

// Colours are stored by key and are not checked against the page size.
void ModeloPagina::FijarFondo(int fila, int col, const QColor& c) {
  fondo_.insert(Clave(fila, col), c);
  AvisarCelda(fila, col);
}

void ModeloPagina::FijarFrente(int fila, int col, const QColor& c) {
  frente_.insert(Clave(fila, col), c);
  AvisarCelda(fila, col);
}

// Row 0 is the horizontal header. Other rows move down one to their view row. Column 0 is also
// shown in the vertical header, so that header is told as well.
void ModeloPagina::AvisarCelda(int fila, int col) {
  if (fila == 0) {
    emit headerDataChanged(Qt::Horizontal, col, col);
  } else {
    const QModelIndex i = index(fila - 1, col);
    emit dataChanged(i, i);
    if (col == 0) emit headerDataChanged(Qt::Vertical, fila - 1, fila - 1);
  }
}

// The table is flat, so a valid parent has no children.
int ModeloPagina::rowCount(const QModelIndex& padre) const {
  return padre.isValid() ? 0 : static_cast<int>(filas_.size());
}

int ModeloPagina::columnCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : Columnas(); }

QVariant ModeloPagina::data(const QModelIndex& i, int rol) const {
  if (!i.isValid()) return {};
  const int fila = i.row() + 1, col = i.column();
  switch (rol) {
    case Qt::DisplayRole:
      return Texto(fila, col);
    case Qt::BackgroundRole: {
      const QColor c = Fondo(fila, col);
      if (c.isValid()) return c;
      // The ordinal column looks fixed, like the header.
      if (col == 0) return QApplication::palette().color(QPalette::Button);
      return {};
    }
    case Qt::ForegroundRole: {
      const QColor c = Frente(fila, col);
      return c.isValid() ? QVariant(c) : QVariant();
    }
    // The ordinal column is right-aligned like numbers.
    case Qt::TextAlignmentRole:
      return col == 0 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
      return {};
  }
}

// Vertical section s shows flex row s+1 of column 0 and is empty when there are no columns. The
// horizontal header gives only text and background, so a foreground colour set on row 0 does not
// show.
QVariant ModeloPagina::headerData(int seccion, Qt::Orientation o, int rol) const {
  if (o == Qt::Vertical) {
    // The row numbers of column 0, shown by the view's vertical header.
    if (seccion < 0 || seccion >= rowCount() || Columnas() == 0) return {};
    switch (rol) {
      case Qt::DisplayRole: return Texto(seccion + 1, 0);
      case Qt::TextAlignmentRole: return int(Qt::AlignRight | Qt::AlignVCenter);
      case Qt::BackgroundRole: {
        const QColor c = Fondo(seccion + 1, 0);
        return c.isValid() ? QVariant(c) : QVariant();
      }
      case Qt::ForegroundRole: {
        const QColor c = Frente(seccion + 1, 0);
        return c.isValid() ? QVariant(c) : QVariant();
      }
      default: return {};
    }
  }
  if (rol == Qt::DisplayRole) return Texto(0, seccion);
  if (rol == Qt::BackgroundRole) {
    const QColor c = Fondo(0, seccion);
    return c.isValid() ? QVariant(c) : QVariant();
  }
  return {};
}

// Cells can be selected but never edited.
Qt::ItemFlags ModeloPagina::flags(const QModelIndex& i) const {
  if (!i.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// A negative count is stored as 0.
void ModeloNumeros::FijarCantidad(qint64 n) {
  beginResetModel();
  cantidad_ = std::max<qint64>(0, n);
  endResetModel();
}

int ModeloNumeros::rowCount(const QModelIndex& padre) const {
  if (padre.isValid()) return 0;
  // A list view holds at most an int's worth of rows.
  return static_cast<int>(std::min<qint64>(cantidad_, std::numeric_limits<int>::max()));
}

QVariant ModeloNumeros::data(const QModelIndex& i, int rol) const {
  if (!i.isValid() || (rol != Qt::DisplayRole && rol != Qt::EditRole)) return {};
  // View row i shows page number i+1.
  return QString::number(qint64(i.row()) + 1);
}

}  // namespace tamblor
