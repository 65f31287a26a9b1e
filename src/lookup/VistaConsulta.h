// The rows of the list lookup dialog on screen: a one-level list of
// columns. Built on a table rather than a tree: a tree lays out every row
// before the first paint, which a list of a million rows pays for on each
// opening; a table of fixed-height rows does not.
#pragma once

#include <QTableView>

class QFont;
class QHeaderView;

namespace tamblor {

class VistaConsulta : public QTableView {
  Q_OBJECT

 public:
  explicit VistaConsulta(QWidget* padre = nullptr);

  // The column captions.
  QHeaderView* header() const { return horizontalHeader(); }

  // Every row as high as one line in `fuente` (with a check box when
  // `casillas`). Call it while the list is empty: changing the height of
  // rows already there walks them all.
  void AltoFilas(const QFont& fuente, bool casillas);

 protected:
  // Home and End go to the first and last row, as in any list.
  QModelIndex moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) override;
};

}  // namespace tamblor
