// The rows of the list lookup dialog: texts by column, a check and a colour
// per row, and the list's own sorting. Rows are never widgets.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <vector>

namespace tamblor {

class ModeloConsulta : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Empties rows and headers.
  void Limpiar();
  void FijarEncabezados(QStringList encabezados);
  QString Encabezado(int columna) const;  // 0-based
  int Columnas() const { return static_cast<int>(encabezados_.size()); }

  // Rows come in whole, column by column; `marcas` and `colores` one per row
  // (a colour of -1 is none).
  void Cargar(std::vector<std::vector<QString>> columnas, std::vector<char> marcas, std::vector<long> colores);
  int Filas() const { return static_cast<int>(orden_.size()); }

  // By position in list order (0-based).
  const QString& Texto(int fila, int columna) const;
  void FijarTexto(int fila, int columna, const QString& texto);
  bool Marcado(int fila) const;
  void Marcar(int fila, bool valor);
  long Color(int fila) const;
  bool Casillas() const { return casillas_; }
  void Casillas(bool valor);

  // Sorts by the column's text, without regard to case; stable.
  void Ordenar(int columna, bool descendente);
  bool Ordenado() const { return ordenado_; }
  int ClaveOrden() const { return claveOrden_; }
  bool Descendente() const { return descendente_; }

  // Changes whenever rows, their order or a text change.
  quint64 Version() const { return version_; }

  // The text comparison of the list's sort.
  static int Comparar(const QString& a, const QString& b);

  int rowCount(const QModelIndex& padre = {}) const override;
  int columnCount(const QModelIndex& padre = {}) const override;
  QVariant data(const QModelIndex& i, int rol) const override;
  bool setData(const QModelIndex& i, const QVariant& valor, int rol) override;
  QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;
  Qt::ItemFlags flags(const QModelIndex& i) const override;

 private:
  QStringList encabezados_;
  std::vector<std::vector<QString>> columnas_;  // in reading order
  std::vector<char> marcas_;
  std::vector<long> colores_;
  std::vector<int> orden_;  // list position -> reading order
  bool casillas_ = false;
  bool ordenado_ = false;
  int claveOrden_ = 0;
  bool descendente_ = false;
  quint64 version_ = 0;
};

}  // namespace tamblor
