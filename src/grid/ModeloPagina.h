// The rows of the page on screen, as the grid's table view shows them. Rows
// and columns are counted as the flex grid counts them: row 0 is the header
// (the view's horizontal header), column 0 the row ordinal (its vertical header).
#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>

#include <vector>

namespace tamblor {

class ModeloPagina : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Replaces everything: `filas` hold one text per column, column 0 included.
  void Cargar(QStringList encabezados, std::vector<QStringList> filas);
  // What a read that found no row shows: the ordinal column, one column per
  // field, an empty filler column after them and one empty row.
  void CargarSinFilas(const QStringList& campos);
  // The page shows such a read (until the rows or columns change); its
  // row and filler column hold no data.
  bool SinFilas() const { return sinFilas_; }

  int Filas() const { return static_cast<int>(filas_.size()) + 1; }
  void FijarFilas(int n);
  int Columnas() const { return static_cast<int>(encabezados_.size()); }
  void FijarColumnas(int n);

  QString Texto(int fila, int col) const;
  void FijarTexto(int fila, int col, const QString& texto);
  void Limpiar();  // every text emptied, sizes kept

  // Colours set cell by cell; an invalid colour when none was set.
  QColor Fondo(int fila, int col) const { return fondo_.value(Clave(fila, col)); }
  void FijarFondo(int fila, int col, const QColor& c);
  QColor Frente(int fila, int col) const { return frente_.value(Clave(fila, col)); }
  void FijarFrente(int fila, int col, const QColor& c);

  int rowCount(const QModelIndex& padre = {}) const override;
  int columnCount(const QModelIndex& padre = {}) const override;
  QVariant data(const QModelIndex& i, int rol) const override;
  QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;
  Qt::ItemFlags flags(const QModelIndex& i) const override;

 private:
  static quint64 Clave(int fila, int col) { return (quint64(quint32(fila)) << 32) | quint32(col); }
  void AvisarCelda(int fila, int col);

  QStringList encabezados_;
  std::vector<QStringList> filas_;
  QHash<quint64, QColor> fondo_, frente_;
  bool sinFilas_ = false;
};

// The page numbers of the page combo, 1 to n, without a stored entry each.
class ModeloNumeros : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;
  void FijarCantidad(qint64 n);
  qint64 Cantidad() const { return cantidad_; }
  int rowCount(const QModelIndex& padre = {}) const override;
  QVariant data(const QModelIndex& i, int rol) const override;

 private:
  qint64 cantidad_ = 0;
};

}  // namespace tamblor
