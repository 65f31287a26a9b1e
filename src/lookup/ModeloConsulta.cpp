#include "lookup/ModeloConsulta.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tamblor {

namespace {

// Lists at least this long give their memory back to the system when they go.
constexpr size_t kFilasGrandes = 20000;

// Colours come as the platform codes them: red in the low byte.
QColor ColorPlataforma(long valor) { return QColor(valor & 0xFF, (valor >> 8) & 0xFF, (valor >> 16) & 0xFF); }

// The allocator keeps freed small blocks for later; a closed large list
// would otherwise stay resident.
void DevolverMemoria() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

ModeloConsulta::Columna::Celda ModeloConsulta::Columna::Guardar(QStringView texto) {
  const size_t n = static_cast<size_t>(texto.size());
  if (n == 0) return {0, 0};
  if (n > kBloque - usado_) {
    // A text longer than a block gets one of its own, started at its place 0.
    if (bloques_.size() >= (size_t(1) << (32 - kBitsBloque))) throw std::bad_alloc();
    bloques_.push_back(std::make_unique_for_overwrite<char16_t[]>(std::max(n, kBloque)));
    usado_ = 0;
  }
  const uint32_t lugar = static_cast<uint32_t>(((bloques_.size() - 1) << kBitsBloque) | usado_);
  std::memcpy(bloques_.back().get() + usado_, texto.utf16(), n * sizeof(char16_t));
  usado_ = std::min(kBloque, usado_ + n);
  return {lugar, static_cast<uint32_t>(n)};
}

void ModeloConsulta::Columna::Agregar(QStringView texto) {
  if ((filas_ & (kTramo - 1)) == 0) tramos_.push_back(std::make_unique_for_overwrite<Celda[]>(kTramo));
  tramos_.back()[filas_ & (kTramo - 1)] = Guardar(texto);
  ++filas_;
}

void ModeloConsulta::Columna::Fijar(size_t i, QStringView texto) {
  if (i < filas_) tramos_[i >> kBitsTramo][i & (kTramo - 1)] = Guardar(texto);
}

ModeloConsulta::~ModeloConsulta() {
  // The views of a large list keep room for its rows until they go; the
  // model is the last child of its view, so theirs has gone by now.
  if (grande_) DevolverMemoria();
}

void ModeloConsulta::Limpiar() {
  ++version_;
  beginResetModel();
  encabezados_.clear();
  // Swapped out, not cleared: clearing keeps a vector's room.
  std::vector<Columna>().swap(columnas_);
  std::vector<char>().swap(marcas_);
  std::vector<long>().swap(colores_);
  std::vector<int>().swap(orden_);
  ordenado_ = false;
  endResetModel();
  if (grande_) DevolverMemoria();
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

void ModeloConsulta::Cargar(std::vector<Columna> columnas, std::vector<char> marcas, std::vector<long> colores,
                            std::optional<OrdenCarga> orden) {
  ++version_;
  beginResetModel();
  const size_t n = columnas.empty() ? 0 : columnas.front().size();
  columnas_ = std::move(columnas);
  marcas_ = std::move(marcas);
  colores_ = std::move(colores);
  // Lists without ticks or colours keep no room for them.
  if (!marcas_.empty()) marcas_.resize(n, 0);
  if (!colores_.empty()) colores_.resize(n, -1);
  if (n >= kFilasGrandes) grande_ = true;
  ordenado_ = false;
  orden_.resize(n);
  std::iota(orden_.begin(), orden_.end(), 0);
  // Sorted inside the reset: the views see one change, not two.
  if (orden) FijarOrden(orden->columna, orden->descendente, orden->claves.size() == n ? &orden->claves : nullptr);
  endResetModel();
}

QStringView ModeloConsulta::Texto(int fila, int columna) const {
  if (fila < 0 || fila >= Filas() || columna < 0 || columna >= static_cast<int>(columnas_.size())) return {};
  return columnas_[static_cast<size_t>(columna)][static_cast<size_t>(orden_[static_cast<size_t>(fila)])];
}

void ModeloConsulta::FijarTexto(int fila, int columna, const QString& texto) {
  if (fila < 0 || fila >= Filas() || columna < 0 || columna >= static_cast<int>(columnas_.size())) return;
  ++version_;
  columnas_[static_cast<size_t>(columna)].Fijar(static_cast<size_t>(orden_[static_cast<size_t>(fila)]), texto);
  emit dataChanged(index(fila, columna), index(fila, columna));
}

bool ModeloConsulta::Marcado(int fila) const {
  return fila >= 0 && fila < Filas() && !marcas_.empty() &&
         marcas_[static_cast<size_t>(orden_[static_cast<size_t>(fila)])] != 0;
}

void ModeloConsulta::Marcar(int fila, bool valor) {
  if (fila < 0 || fila >= Filas()) return;
  if (marcas_.empty()) marcas_.assign(orden_.size(), 0);
  marcas_[static_cast<size_t>(orden_[static_cast<size_t>(fila)])] = valor ? 1 : 0;
  emit dataChanged(index(fila, 0), index(fila, 0), {Qt::CheckStateRole});
}

long ModeloConsulta::Color(int fila) const {
  return fila >= 0 && fila < Filas() && !colores_.empty() ? colores_[static_cast<size_t>(orden_[static_cast<size_t>(fila)])]
                                                          : -1;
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

// The weights of the first 256 codes by rank, 1 up, in their order; 0 is
// left for the end of a text and 255 for any later code.
struct Rangos {
  uint8_t r[256];
  Rangos() {
    std::vector<uint32_t> w;
    for (uint32_t c = 0; c < 256; ++c) w.push_back(Peso(char16_t(c)));
    std::sort(w.begin(), w.end());
    w.erase(std::unique(w.begin(), w.end()), w.end());
    for (uint32_t c = 0; c < 256; ++c)
      r[c] = static_cast<uint8_t>(1 + (std::lower_bound(w.begin(), w.end(), Peso(char16_t(c))) - w.begin()));
  }
};

// The first eight characters' ranks in one number: two texts whose numbers
// differ compare as their numbers do; equal numbers need the whole texts.
inline uint64_t Prefijo(QStringView t) {
  static const Rangos rangos;
  uint64_t k = 0;
  const qsizetype n = std::min<qsizetype>(t.size(), 8);
  qsizetype i = 0;
  for (; i < n; ++i) {
    const char16_t c = t.utf16()[i];
    if (c >= 256) {
      // The rest would not keep the order: left as after the end.
      k = (k << 8) | 255;
      ++i;
      break;
    }
    k = (k << 8) | rangos.r[c];
  }
  return i == 0 ? 0 : k << (8 * (8 - i));
}

}  // namespace

int ModeloConsulta::Comparar(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  const char16_t* x = a.utf16();
  const char16_t* y = b.utf16();
  for (qsizetype i = 0; i < n; ++i) {
    const uint32_t px = Peso(x[i]), py = Peso(y[i]);
    if (px != py) return px < py ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Equal but for case or accents: a fixed order all the same.
  return a.compare(b);
}

uint64_t ModeloConsulta::ClaveTexto(QStringView texto) { return Prefijo(texto); }

std::vector<int> ModeloConsulta::Orden(size_t n, const std::function<QStringView(size_t)>& texto, bool descendente,
                                       const std::vector<uint64_t>* dadas) {
  // Most pairs differ in their first characters: sorting by a number made
  // of them spares reading the texts, which only ties need.
  struct Clave {
    uint64_t prefijo;
    int fila;
  };
  std::vector<Clave> claves(n);
  if (dadas && dadas->size() == n) {
    for (size_t i = 0; i < n; ++i) claves[i] = {(*dadas)[i], static_cast<int>(i)};
  } else {
    for (size_t i = 0; i < n; ++i) claves[i] = {Prefijo(texto(i)), static_cast<int>(i)};
  }
  auto antes = [&](const Clave& x, const Clave& y) {
    if (x.prefijo != y.prefijo) return descendente ? x.prefijo > y.prefijo : x.prefijo < y.prefijo;
    const int c = Comparar(texto(static_cast<size_t>(x.fila)), texto(static_cast<size_t>(y.fila)));
    if (c != 0) return descendente ? c > 0 : c < 0;
    return x.fila < y.fila;
  };
  // Rows read already in order (the statement's own ORDER BY) need no sort.
  if (!std::is_sorted(claves.begin(), claves.end(), antes)) std::sort(claves.begin(), claves.end(), antes);
  std::vector<int> orden(n);
  for (size_t i = 0; i < n; ++i) orden[i] = claves[i].fila;
  return orden;
}

bool ModeloConsulta::FijarOrden(int columna, bool descendente, const std::vector<uint64_t>* claves) {
  ordenado_ = true;
  claveOrden_ = columna;
  descendente_ = descendente;
  if (columna < 0 || columna >= static_cast<int>(columnas_.size())) return false;
  const Columna& c = columnas_[static_cast<size_t>(columna)];
  orden_ = Orden(c.size(), [&c](size_t i) { return c[i]; }, descendente, claves);
  return true;
}

void ModeloConsulta::Ordenar(int columna, bool descendente) {
  ++version_;
  // A column that is not there leaves the rows as they are.
  if (columna < 0 || columna >= static_cast<int>(columnas_.size())) {
    FijarOrden(columna, descendente, nullptr);
    return;
  }
  emit layoutAboutToBeChanged();
  // Indexes kept by the view (current row, selection) follow their rows.
  const QModelIndexList antes = persistentIndexList();
  std::vector<int> filas;
  filas.reserve(static_cast<size_t>(antes.size()));
  for (const QModelIndex& i : antes) filas.push_back(orden_[static_cast<size_t>(i.row())]);
  FijarOrden(columna, descendente, nullptr);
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

QFont ModeloConsulta::Fuente() {
  QFont f;
  f.setBold(true);
  f.setPointSize(10);
  return f;
}

int ModeloConsulta::rowCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : Filas(); }

int ModeloConsulta::columnCount(const QModelIndex& padre) const { return padre.isValid() ? 0 : Columnas(); }

QVariant ModeloConsulta::data(const QModelIndex& i, int rol) const {
  if (!i.isValid()) return {};
  switch (rol) {
    case Qt::DisplayRole:
      return Texto(i.row(), i.column()).toString();
    case Qt::CheckStateRole:
      if (casillas_ && i.column() == 0) return Marcado(i.row()) ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::ForegroundRole: {
      const long c = Color(i.row());
      if (c >= 0) return QBrush(ColorPlataforma(c));
      return {};
    }
    case Qt::FontRole:
      return fuente_;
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
