/*
 * Presents a QTableView and a ModeloPagina through a flex-grid-style interface. The current cell
 * (fila_, col_) and the selection's far corner (filaSel_, colSel_) use the flex grid's numbering:
 * row 0 is the header and column 0 holds the row numbers shown by the vertical header. TablaFlex
 * turns Qt key, mouse and focus events into the host's codes and signals, and records the modifier
 * keys while the view handles input. MsFlexGrid pushes its state into the view's selection model
 * in AplicarSeleccion and takes the user's moves back in VistaMovida. While it pushes,
 * sincronizando_ is set, so the view's own currentChanged is not taken back as a user move.
 * Delegado draws the current-cell frame and hides the selection when highlighting is off, and
 * numeric property ids set and read the remaining settings.
 */
#include "grid/MsFlexGrid.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

#include <cmath>
#include <utility>

namespace tamblor {

// Paints the selection only while highlighting is on, and a frame on the
// current cell: the sort buttons act on its column, so the user must see it.
class Delegado : public QStyledItemDelegate {
 public:
  Delegado(QAbstractItemView* vista, const MsFlexGrid* grilla)
      : QStyledItemDelegate(vista), vista_(vista), grilla_(grilla) {}
  bool resaltar = true;

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QStyledItemDelegate::paint(p, o, i);
    // The frame is on the host's current cell, which a Shift range leaves
    // where it was while the view's cursor goes to the range's far corner.
    if (i != grilla_->CeldaEnfocada()) return;
    p->save();
    // The text colour stands out on the selection and on plain cells alike.
    QPen pluma(vista_->palette().color(QPalette::Text), 2, Qt::DotLine);
    p->setPen(pluma);
    p->setBrush(Qt::NoBrush);
    p->drawRect(o.rect.adjusted(1, 1, -1, -1));
    p->restore();
  }

 protected:
  // Focus painting is always removed, so the dotted frame is the only mark of the current cell.
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    if (!resaltar) o->state &= ~QStyle::State_Selected;
    o->state &= ~QStyle::State_HasFocus;
  }

 private:
  QAbstractItemView* vista_;
  const MsFlexGrid* grilla_;
};

// Letters and digits keep Qt's code, which equals their ASCII code. F1 to F24 map to 112 to 135,
// so F5 gives 116. Keys not listed give 0.
int CodigoTecla(int k) {
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
  }
}

// Shift, Ctrl and Alt add bits 1, 2 and 4, so Ctrl+Shift gives 3.
int CodigoMayusculas(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// Marks the click or key the view is handling, with its modifier keys.
class EntradaEnCurso {
 public:
  // A counter rather than a flag lets input handling nest. Each exit restores the modifiers that
  // were recorded before it.
  EntradaEnCurso(TablaFlex& v, Qt::KeyboardModifiers m) : v_(v), antes_(v.modificadores_) {
    ++v_.enEntrada_;
    v_.modificadores_ = m;
  }
  ~EntradaEnCurso() {
    --v_.enEntrada_;
    v_.modificadores_ = antes_;
  }
  EntradaEnCurso(const EntradaEnCurso&) = delete;
  EntradaEnCurso& operator=(const EntradaEnCurso&) = delete;

 private:
  TablaFlex& v_;
  Qt::KeyboardModifiers antes_;
};

namespace {

// A modifier key held down counts in its own key-down, as the hosts expect
// (Shift pressed alone is Shift = 1), whatever the window system reports.
Qt::KeyboardModifiers ModificadorDeTecla(int tecla) {
  switch (tecla) {
    case Qt::Key_Shift: return Qt::ShiftModifier;
    case Qt::Key_Control: return Qt::ControlModifier;
    case Qt::Key_Alt: return Qt::AltModifier;
    default: return Qt::NoModifier;
  }
}

int BotonRaton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

}  // namespace

// Headers are not clickable and cells are not editable.
TablaFlex::TablaFlex(QWidget* padre) : QTableView(padre) {
  // The row numbers are the vertical header, which stays at the left when
  // the data scrolls sideways; it shows once the number column has a width.
  verticalHeader()->hide();
  verticalHeader()->setHighlightSections(false);
  verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setCornerButtonEnabled(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
}

// During a click or key the view is handling, the modifiers recorded with that event are used
// instead of the live keyboard state.
Qt::KeyboardModifiers TablaFlex::ModificadoresEntrada() const {
  return enEntrada_ > 0 ? modificadores_ : QGuiApplication::keyboardModifiers();
}

void TablaFlex::keyPressEvent(QKeyEvent* e) {
  int codigo = CodigoTecla(e->key());
  int mayus = CodigoMayusculas(e->modifiers() | ModificadorDeTecla(e->key()));
  emit KeyDown(codigo, mayus);
  if (codigo == 0 && CodigoTecla(e->key()) != 0) return;  // swallowed by the receiver
  // The text is taken before the view handles the key, and KeyPress is sent only after the view
  // has moved.
  const QString texto = e->text();
  {
    // The scope records the event's modifiers while the view may move the current cell, which
    // VistaMovida reads. They are restored before KeyPress is emitted.
    EntradaEnCurso entrada(*this, e->modifiers());
    QTableView::keyPressEvent(e);
  }
  if (!texto.isEmpty() && texto.at(0).unicode() != 0) {
    int ascii = texto.at(0).unicode();
    emit KeyPress(ascii);
  }
}

void TablaFlex::keyReleaseEvent(QKeyEvent* e) {
  int codigo = CodigoTecla(e->key());
  // On release the key's own modifier no longer counts, so releasing Shift alone reports 0.
  int mayus = CodigoMayusculas(e->modifiers() & ~ModificadorDeTecla(e->key()));
  emit KeyUp(codigo, mayus);
  QTableView::keyReleaseEvent(e);
}

// MouseDown is emitted before the view moves the current cell, with its position converted to
// twips.
void TablaFlex::mousePressEvent(QMouseEvent* e) {
  trasDobleClic_ = false;
  int boton = BotonRaton(e->button());
  int mayus = CodigoMayusculas(e->modifiers());
  float x = static_cast<float>(e->position().x() * kTwipsPorPixel);
  float y = static_cast<float>(e->position().y() * kTwipsPorPixel);
  emit MouseDown(boton, mayus, x, y);
  EntradaEnCurso entrada(*this, e->modifiers());
  QTableView::mousePressEvent(e);
}

void TablaFlex::mouseMoveEvent(QMouseEvent* e) {
  EntradaEnCurso entrada(*this, e->modifiers());
  QTableView::mouseMoveEvent(e);
}

void TablaFlex::mouseReleaseEvent(QMouseEvent* e) {
  {
    EntradaEnCurso entrada(*this, e->modifiers());
    QTableView::mouseReleaseEvent(e);
  }
  // A double click is one Click and one DblClick: its closing release is no Click.
  if (std::exchange(trasDobleClic_, false)) return;
  emit Click();
}

// The flag makes the release that follows emit no Click.
void TablaFlex::mouseDoubleClickEvent(QMouseEvent* e) {
  QTableView::mouseDoubleClickEvent(e);
  trasDobleClic_ = true;
  emit DblClick();
}

void TablaFlex::focusInEvent(QFocusEvent* e) {
  QTableView::focusInEvent(e);
  emit GotFocus();
}

void TablaFlex::focusOutEvent(QFocusEvent* e) {
  QTableView::focusOutEvent(e);
  emit LostFocus();
}

// Column 0 is hidden now and again on every column insert and reset. The view's current-cell
// changes come back through VistaMovida.
MsFlexGrid::MsFlexGrid(TablaFlex* vista, ModeloPagina* modelo, QObject* padre)
    : QObject(padre), vista_(vista), modelo_(modelo), delegado_(new Delegado(vista, this)) {
  vista_->setModel(modelo_);
  vista_->setItemDelegate(delegado_);
  connect(vista_->selectionModel(), &QItemSelectionModel::currentChanged, this, &MsFlexGrid::VistaMovida);
  OcultarColumnaOrdinal();
  connect(modelo_, &QAbstractItemModel::columnsInserted, this, &MsFlexGrid::OcultarColumnaOrdinal);
  // A new page puts the current cell back where the flex grid keeps it.
  connect(modelo_, &QAbstractItemModel::modelReset, this, [this] {
    OcultarColumnaOrdinal();
    fila_ = std::min(fila_, std::max(0, Rows() - 1));
    col_ = std::min(col_, std::max(0, Cols() - 1));
    if (col_ < FixedCols() && Cols() > FixedCols()) col_ = FixedCols();
    filaSel_ = fila_;
    colSel_ = col_;
    AplicarSeleccion();
  });
}

// The selection is not reapplied here. The cell and the corner are only clamped to n-1.
void MsFlexGrid::Rows(int n) {
  modelo_->FijarFilas(n);
  fila_ = std::min(fila_, std::max(0, n - 1));
  filaSel_ = std::min(filaSel_, std::max(0, n - 1));
}

void MsFlexGrid::Cols(int n) {
  modelo_->FijarColumnas(n);
  col_ = std::min(col_, std::max(0, n - 1));
  colSel_ = std::min(colSel_, std::max(0, n - 1));
}

// The view's own column 0 stays hidden: the vertical header shows the numbers.
void MsFlexGrid::OcultarColumnaOrdinal() {
  if (modelo_->columnCount() > 0 && !vista_->isColumnHidden(0)) vista_->setColumnHidden(0, true);
}

// The header row and out-of-range cells give an invalid index, so no frame is drawn.
QModelIndex MsFlexGrid::CeldaEnfocada() const {
  if (fila_ < 1 || fila_ - 1 >= modelo_->rowCount() || col_ < 0 || col_ >= modelo_->columnCount()) return {};
  return modelo_->index(fila_ - 1, col_);
}

void MsFlexGrid::Row(int r) { MoverA(r, col_); }
void MsFlexGrid::Col(int c) { MoverA(fila_, c); }

// LeaveCell, RowColChange and EnterCell are emitted only when the cell changes, while SelChange is
// always emitted. Any selection collapses to the new cell.
void MsFlexGrid::MoverA(int fila, int col) {
  // The row-number column is never the current column: a sort names the current one.
  if (col < FixedCols() && Cols() > FixedCols()) col = FixedCols();
  const bool cambia = fila != fila_ || col != col_;
  if (cambia) emit LeaveCell();
  fila_ = fila;
  col_ = col;
  filaSel_ = fila;
  colSel_ = col;
  AplicarSeleccion();
  if (cambia) {
    emit RowColChange();
    emit EnterCell();
  }
  emit SelChange();
}

// Moves only the far corner, leaving the current cell where it is.
void MsFlexGrid::RowSel(int r) {
  filaSel_ = r;
  AplicarSeleccion();
  emit SelChange();
}

void MsFlexGrid::ColSel(int c) {
  colSel_ = c;
  AplicarSeleccion();
  emit SelChange();
}

// Shows the flex grid's current cell and selection in the view; the header
// row has no place there.
void MsFlexGrid::AplicarSeleccion() {
  // NoUpdate makes a cell current without selecting it. The selected rectangle runs from the cell
  // to the corner and is clamped to the data rows. For example, fila_ 3 with filaSel_ 0 selects
  // view rows 0 to 2. Selection mode 1 widens it to whole rows and mode 2 to whole columns.
  auto* sel = vista_->selectionModel();
  if (!sel) return;
  sincronizando_ = true;
  const int filas = modelo_->rowCount(), cols = modelo_->columnCount();
  if (fila_ >= 1 && fila_ - 1 < filas && col_ >= 0 && col_ < cols) {
    sel->setCurrentIndex(modelo_->index(fila_ - 1, col_), QItemSelectionModel::NoUpdate);
    const int r0 = std::clamp(std::min(fila_, filaSel_), 1, filas) - 1;
    const int r1 = std::clamp(std::max(fila_, filaSel_), 1, filas) - 1;
    const int c0 = std::clamp(std::min(col_, colSel_), 0, cols - 1);
    const int c1 = std::clamp(std::max(col_, colSel_), 0, cols - 1);
    QItemSelectionModel::SelectionFlags modo = QItemSelectionModel::ClearAndSelect;
    if (modoSeleccion_ == 1) modo |= QItemSelectionModel::Rows;
    if (modoSeleccion_ == 2) modo |= QItemSelectionModel::Columns;
    sel->select(QItemSelection(modelo_->index(r0, c0), modelo_->index(r1, c1)), modo);
  } else {
    sel->clearSelection();
  }
  sincronizando_ = false;
  vista_->viewport()->update();  // the frame follows Row and Col
}

// View row r is flex row r+1.
void MsFlexGrid::VistaMovida(const QModelIndex& actual, const QModelIndex&) {
  if (sincronizando_ || !actual.isValid()) return;
  const int fila = actual.row() + 1;
  int col = actual.column();
  if (col < FixedCols() && Cols() > FixedCols()) {
    // A click on a row number takes the row, in the first data column.
    col = FixedCols();
    sincronizando_ = true;
    vista_->selectionModel()->setCurrentIndex(modelo_->index(actual.row(), col), QItemSelectionModel::NoUpdate);
    sincronizando_ = false;
  }
  // Shift alone moves the far corner of the selection; anything else,
  // Shift with Ctrl too, the cell.
  const Qt::KeyboardModifiers m = vista_->ModificadoresEntrada();
  if ((m & Qt::ShiftModifier) && !(m & Qt::ControlModifier)) {
    filaSel_ = fila;
    colSel_ = col;
    vista_->viewport()->update();
    emit SelChange();
    return;
  }
  // Returns without emitting when the cell is unchanged, as when the view re-sends the current
  // cell.
  if (fila == fila_ && col == col_) return;
  emit LeaveCell();
  fila_ = filaSel_ = fila;
  col_ = colSel_ = col;
  emit RowColChange();
  emit EnterCell();
  emit SelChange();
}

// Indexes cells row by row. With 5 columns, index 12 is row 2, column 2. With no columns the
// result is empty.
QString MsFlexGrid::TextArray(int indice) const {
  const int cols = Cols();
  if (cols <= 0) return {};
  return TextMatrix(indice / cols, indice % cols);
}

// With fillStyle_ 0 only the current cell is changed. Otherwise every cell between the cell and
// the corner is changed, including row 0 or column 0 when the rectangle covers them.
template <class F>
void MsFlexGrid::EnSeleccion(F f) const {
  if (fillStyle_ == 0) {
    f(fila_, col_);
    return;
  }
  for (int r = std::min(fila_, filaSel_); r <= std::max(fila_, filaSel_); ++r) {
    for (int c = std::min(col_, colSel_); c <= std::max(col_, colSel_); ++c) f(r, c);
  }
}

// A cell with no colour of its own reports the grid's colour.
QColor MsFlexGrid::CellBackColor() const {
  const QColor c = modelo_->Fondo(fila_, col_);
  return c.isValid() ? c : BackColor();
}

void MsFlexGrid::CellBackColor(const QColor& c) {
  EnSeleccion([&](int r, int k) { modelo_->FijarFondo(r, k, c); });
}

QColor MsFlexGrid::CellForeColor() const {
  const QColor c = modelo_->Frente(fila_, col_);
  return c.isValid() ? c : ForeColor();
}

void MsFlexGrid::CellForeColor(const QColor& c) {
  EnSeleccion([&](int r, int k) { modelo_->FijarFrente(r, k, c); });
}

namespace {
void FijarColor(QWidget* w, QPalette::ColorRole rol, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(rol, c);
  w->setPalette(p);
}
}  // namespace

QColor MsFlexGrid::BackColor() const { return vista_->palette().color(QPalette::Base); }
void MsFlexGrid::BackColor(const QColor& c) { FijarColor(vista_, QPalette::Base, c); }
QColor MsFlexGrid::ForeColor() const { return vista_->palette().color(QPalette::Text); }
void MsFlexGrid::ForeColor(const QColor& c) { FijarColor(vista_, QPalette::Text, c); }
QColor MsFlexGrid::BackColorSel() const { return vista_->palette().color(QPalette::Highlight); }
void MsFlexGrid::BackColorSel(const QColor& c) { FijarColor(vista_, QPalette::Highlight, c); }
QColor MsFlexGrid::ForeColorSel() const { return vista_->palette().color(QPalette::HighlightedText); }
void MsFlexGrid::ForeColorSel(const QColor& c) { FijarColor(vista_, QPalette::HighlightedText, c); }

// Column 0 is the vertical header: it reads 0 while that header is hidden and otherwise the stored
// width. Hidden columns read 0.
int MsFlexGrid::ColWidth(int col) const {
  if (col == 0 && Cols() > 0) return vista_->verticalHeader()->isHidden() ? 0 : anchoOrdinal_;
  if (col < 0 || col >= Cols() || vista_->isColumnHidden(col)) return 0;
  return vista_->columnWidth(col) * kTwipsPorPixel;
}

// Twips are rounded to whole pixels, so reading a width back can differ from the value set. For
// column 0 the header shows only for a positive width, and is never narrower than its widest
// number needs. A width of 0 or less hides any other column.
void MsFlexGrid::ColWidth(int col, int twips) {
  if (col < 0 || col >= Cols()) return;
  const int px = static_cast<int>(std::lround(double(twips) / kTwipsPorPixel));
  if (col == 0) {
    QHeaderView* numeros = vista_->verticalHeader();
    anchoOrdinal_ = std::max(0, px) * kTwipsPorPixel;
    numeros->setVisible(px > 0);
    if (px > 0) numeros->setFixedWidth(std::max(px, AnchoNumeros()));
    return;
  }
  vista_->setColumnHidden(col, px <= 0);
  if (px > 0) vista_->setColumnWidth(col, px);
}

// What the widest number of the page needs in the header, margins and all:
// the width asked for is never allowed to cut a number.
int MsFlexGrid::AnchoNumeros() const {
  // Picks the text with the most characters, not the one widest in pixels. The style then adds the
  // header section's margins.
  QString mayor;
  for (int r = 1; r < Rows(); ++r) {
    const QString t = TextMatrix(r, 0);
    if (t.size() > mayor.size()) mayor = t;
  }
  QHeaderView* numeros = vista_->verticalHeader();
  QStyleOptionHeader o;
  o.initFrom(numeros);
  o.orientation = Qt::Vertical;
  o.text = mayor;
  o.textAlignment = Qt::AlignRight | Qt::AlignVCenter;
  const QSize texto = numeros->fontMetrics().size(0, mayor);
  return numeros->style()->sizeFromContents(QStyle::CT_HeaderSection, &o, texto, numeros).width();
}

int MsFlexGrid::Width() const { return vista_->width() * kTwipsPorPixel; }

int MsFlexGrid::TextWidth(const QString& texto) const {
  return vista_->fontMetrics().horizontalAdvance(texto) * kTwipsPorPixel;
}

QWidget* MsFlexGrid::hWnd() const { return vista_; }

void MsFlexGrid::SetFocus() { vista_->setFocus(Qt::OtherFocusReason); }

// Id 52 also changes the view's selection behaviour and reapplies the selection. Id 24 switches
// the delegate's highlighting and repaints. Id 47 turns view updates on or off. Ids 51 and 23 are
// only stored, and unknown ids are ignored.
void MsFlexGrid::FijarPropiedad(int id, const Variante& valor) {
  switch (id) {
    case 52:
      modoSeleccion_ = static_cast<int>(valor.AEntero());
      vista_->setSelectionBehavior(modoSeleccion_ == 1   ? QAbstractItemView::SelectRows
                                   : modoSeleccion_ == 2 ? QAbstractItemView::SelectColumns
                                                         : QAbstractItemView::SelectItems);
      AplicarSeleccion();
      break;
    case 51:
      granSeleccion_ = valor.ABooleano();
      break;
    case 23:
      rectanguloFoco_ = static_cast<int>(valor.AEntero());
      break;
    case 24:
      resaltar_ = static_cast<int>(valor.AEntero());
      delegado_->resaltar = resaltar_ != 0;
      vista_->viewport()->update();
      break;
    case 47:
      redibujar_ = valor.ABooleano();
      vista_->setUpdatesEnabled(redibujar_);
      break;
    default:
      break;
  }
}

// Returns the stored values; an unknown id gives an empty Variante.
Variante MsFlexGrid::LeerPropiedad(int id) const {
  switch (id) {
    case 52: return modoSeleccion_;
    case 51: return granSeleccion_;
    case 23: return rectanguloFoco_;
    case 24: return resaltar_;
    case 47: return redibujar_;
    default: return {};
  }
}

}  // namespace tamblor
