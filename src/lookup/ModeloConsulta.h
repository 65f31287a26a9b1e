// The rows of the list lookup dialog: texts by column, a check and a colour
// per row, and the list's own sorting. Rows are never widgets.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QVariant>
#include <QString>
#include <QStringView>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tamblor {

class ModeloConsulta : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The texts of one column, packed one after another in large blocks: a
  // list of a million rows holds no string object per cell, and growing it
  // never moves what it holds.
  class Columna {
   public:
    void Agregar(QStringView texto);
    // Replaces the i-th text; the old one's room is not reused.
    void Fijar(size_t i, QStringView texto);
    QStringView operator[](size_t i) const {
      const Celda c = tramos_[i >> kBitsTramo][i & (kTramo - 1)];
      if (c.largo == 0) return {};
      return {bloques_[c.lugar >> kBitsBloque].get() + (c.lugar & (kBloque - 1)), qsizetype(c.largo)};
    }
    size_t size() const { return filas_; }

   private:
    // Where a text starts (its block, then its place there) and its length.
    struct Celda {
      uint32_t lugar;
      uint32_t largo;
    };
    static constexpr int kBitsBloque = 16, kBitsTramo = 12;
    static constexpr size_t kBloque = size_t(1) << kBitsBloque, kTramo = size_t(1) << kBitsTramo;
    Celda Guardar(QStringView texto);
    std::vector<std::unique_ptr<Celda[]>> tramos_;  // cells, kTramo to a chunk
    size_t filas_ = 0;
    std::vector<std::unique_ptr<char16_t[]>> bloques_;
    size_t usado_ = kBloque;  // characters used in the last block; a block longer
                              // than kBloque holds one text and is full
  };

  using QAbstractTableModel::QAbstractTableModel;
  ~ModeloConsulta() override;

  // Empties rows and headers, and gives the memory of a large list back
  // (again when the model goes, after its views).
  void Limpiar();
  void FijarEncabezados(QStringList encabezados);
  QString Encabezado(int columna) const;  // 0-based
  int Columnas() const { return static_cast<int>(encabezados_.size()); }

  // The sort a load may ask for: by `columna`, with the rows' keys of that
  // column (ClaveTexto of each text) when the reader made them already.
  struct OrdenCarga {
    int columna = 0;
    bool descendente = false;
    std::vector<uint64_t> claves;
  };

  // Rows come in whole, column by column; `marcas` and `colores` one per row
  // (a colour of -1 is none). With `orden` the rows come sorted as Ordenar
  // leaves them, in the same reset.
  void Cargar(std::vector<Columna> columnas, std::vector<char> marcas, std::vector<long> colores,
              std::optional<OrdenCarga> orden = std::nullopt);
  int Filas() const { return static_cast<int>(orden_.size()); }

  // By position in list order (0-based). The text stays valid until the
  // rows change: copy it to keep it.
  QStringView Texto(int fila, int columna) const;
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

  // The font every row is drawn in.
  static QFont Fuente();

  // The text comparison of the list's sort.
  static int Comparar(QStringView a, QStringView b);
  // A number from the text's first characters: texts whose keys differ
  // compare as their keys do; equal keys need Comparar.
  static uint64_t ClaveTexto(QStringView texto);
  // The list's order of `n` texts (`texto(i)` the i-th): their positions
  // sorted by Comparar, equal texts in their reading order. `claves`, when
  // given, holds ClaveTexto of each text.
  static std::vector<int> Orden(size_t n, const std::function<QStringView(size_t)>& texto, bool descendente,
                                const std::vector<uint64_t>* claves = nullptr);

  int rowCount(const QModelIndex& padre = {}) const override;
  int columnCount(const QModelIndex& padre = {}) const override;
  QVariant data(const QModelIndex& i, int rol) const override;
  bool setData(const QModelIndex& i, const QVariant& valor, int rol) override;
  QVariant headerData(int seccion, Qt::Orientation o, int rol) const override;
  Qt::ItemFlags flags(const QModelIndex& i) const override;

 private:
  // The sort's column and direction, and the rows in that order when the
  // column is there (false when not: the order stays).
  bool FijarOrden(int columna, bool descendente, const std::vector<uint64_t>* claves);

  QStringList encabezados_;
  QVariant fuente_ = Fuente();  // asked for by every cell drawn
  std::vector<Columna> columnas_;  // in reading order
  std::vector<char> marcas_;
  std::vector<long> colores_;
  std::vector<int> orden_;  // list position -> reading order
  bool casillas_ = false;
  bool grande_ = false;  // it has held a large list
  bool ordenado_ = false;
  int claveOrden_ = 0;
  bool descendente_ = false;
  quint64 version_ = 0;
};

}  // namespace tamblor
