// The inner grid of the paged grid: a table view over the page model, and
// the flex-grid interface that hosts use on it (rows, columns, current cell,
// selection, texts, colours, widths in twips).
#pragma once

#include "grid/ModeloPagina.h"
#include "platform/Variante.h"

#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>

namespace tamblor {

// Twips per pixel at the usual 96 dots per inch.
inline constexpr int kTwipsPorPixel = 15;

// The view. Keys, clicks and focus come out as signals with the flex grid's
// arguments; a key code the receiver sets to 0 is swallowed.
class TablaFlex : public QTableView {
  Q_OBJECT

 public:
  explicit TablaFlex(QWidget* padre = nullptr);

 signals:
  void Click();
  void DblClick();
  void GotFocus();
  void LostFocus();
  void KeyDown(int& KeyCode, int& Shift);
  void KeyPress(int& KeyAscii);
  void KeyUp(int& KeyCode, int& Shift);
  void MouseDown(int& Button, int& Shift, float& x, float& Y);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  // A typed letter goes to the search box; it must not move the current cell.
  void keyboardSearch(const QString&) override {}

 public:
  // The modifier keys of the click or key being handled, which is what
  // moves the current cell; outside one, the keyboard's.
  Qt::KeyboardModifiers ModificadoresEntrada() const;

 private:
  bool trasDobleClic_ = false;
  int enEntrada_ = 0;
  Qt::KeyboardModifiers modificadores_;
  friend class EntradaEnCurso;
};

// The platform's key code of a Qt key (letters and digits keep their code,
// Enter is 13, the arrows 37 to 40, the page keys 33 and 34 ...); 0 when
// there is none.
int CodigoTecla(int teclaQt);
// Shift 1, Ctrl 2, Alt 4.
int CodigoMayusculas(Qt::KeyboardModifiers m);

class MsFlexGrid : public QObject {
  Q_OBJECT

 public:
  MsFlexGrid(TablaFlex* vista, ModeloPagina* modelo, QObject* padre = nullptr);

  int Rows() const { return modelo_->Filas(); }
  void Rows(int n);
  int Cols() const { return modelo_->Columnas(); }
  void Cols(int n);
  int FixedRows() const { return 1; }
  int FixedCols() const { return 1; }

  // Setting Row or Col makes that cell current and the selection that cell.
  int Row() const { return fila_; }
  void Row(int r);
  int Col() const { return col_; }
  void Col(int c);
  int RowSel() const { return filaSel_; }
  void RowSel(int r);
  int ColSel() const { return colSel_; }
  void ColSel(int c);

  QString TextMatrix(int fila, int col) const { return modelo_->Texto(fila, col); }
  void TextMatrix(int fila, int col, const QString& texto) { modelo_->FijarTexto(fila, col, texto); }
  // Cells numbered row by row; below Cols it is a header cell.
  QString TextArray(int indice) const;
  QString Text() const { return TextMatrix(fila_, col_); }
  void Clear() { modelo_->Limpiar(); }

  // 0 sets cell colours on the current cell, 1 on the whole selection.
  int FillStyle() const { return fillStyle_; }
  void FillStyle(int f) { fillStyle_ = f; }
  QColor CellBackColor() const;
  void CellBackColor(const QColor& c);
  QColor CellForeColor() const;
  void CellForeColor(const QColor& c);

  QColor BackColor() const;
  void BackColor(const QColor& c);
  QColor ForeColor() const;
  void ForeColor(const QColor& c);
  QColor BackColorSel() const;
  void BackColorSel(const QColor& c);
  QColor ForeColorSel() const;
  void ForeColorSel(const QColor& c);

  // Widths in twips; 0 hides a column.
  int ColWidth(int col) const;
  void ColWidth(int col, int twips);
  int Width() const;
  int TextWidth(const QString& texto) const;

  QWidget* hWnd() const;
  void SetFocus();

  // The display properties hosts set by number: 52 selection mode (1 whole
  // rows), 51 big selection, 23 focus rectangle, 24 highlight (0 never: the
  // selection shows the cells' own colours), 47 redraw.
  void FijarPropiedad(int id, const Variante& valor);
  Variante LeerPropiedad(int id) const;

  // The cell under the focus frame: always Row and Col, the cell hosts read.
  QModelIndex CeldaEnfocada() const;

  TablaFlex* vista() const { return vista_; }
  ModeloPagina* modelo() const { return modelo_; }

 signals:
  void EnterCell();
  void LeaveCell();
  void RowColChange();
  void SelChange();

 private:
  void MoverA(int fila, int col);
  void AplicarSeleccion();
  void VistaMovida(const QModelIndex& actual, const QModelIndex& anterior);
  void OcultarColumnaOrdinal();
  int AnchoNumeros() const;
  template <class F>
  void EnSeleccion(F f) const;

  TablaFlex* vista_;
  ModeloPagina* modelo_;
  class Delegado* delegado_;
  int fila_ = 1, col_ = 1, filaSel_ = 1, colSel_ = 1;
  int fillStyle_ = 0;
  bool sincronizando_ = false;
  bool granSeleccion_ = true;
  int rectanguloFoco_ = 1;
  int resaltar_ = 1;
  bool redibujar_ = true;
  int modoSeleccion_ = 0;
  int anchoOrdinal_ = 0;  // twips, as set
};

}  // namespace tamblor
