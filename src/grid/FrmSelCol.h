// The grid's column chooser: a frame inside the grid with the list of
// columns to tick and order, and its three buttons.
#pragma once

#include "grid/ColumnasElegidas.h"

#include <QFrame>
#include <QLabel>

#include <vector>

class QListWidget;
class QPushButton;

namespace tamblor {

// An arrow image: it tells its presses and releases with the platform's
// button code (1 left, 2 right, 4 middle), and a release over it is a Click.
class ImagenFlecha : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void MouseDown(int Button);
  void MouseUp(int Button);
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

class FrmSelCol : public QFrame {
  Q_OBJECT

 public:
  explicit FrmSelCol(QWidget* padre = nullptr);

  // The list as entries, and back.
  std::vector<grilla::EntradaColumna> Entradas() const;
  void Llenar(const std::vector<grilla::EntradaColumna>& entradas);
  int Actual() const;
  void Actual(int fila);

  // One move of the current entry, as the arrows' Click does.
  void ImgSubir_Click();
  void ImgBajar_Click();

  // True while an arrow is held down with the left button.
  bool Repitiendo() const { return repitiendo_; }

  QLabel* LblSelCol = nullptr;
  QListWidget* LstCampos = nullptr;
  ImagenFlecha* ImgSubir = nullptr;
  ImagenFlecha* ImgBajar = nullptr;
  QFrame* shpSubir = nullptr;
  QFrame* shpBajar = nullptr;
  QPushButton* cmdTodos = nullptr;
  QPushButton* cmdAplicar = nullptr;
  QPushButton* CmdCancelarSel = nullptr;

 signals:
  // Each move of an entry, held or clicked.
  void EntradaMovida(int posicion);

 private:
  void Mover(bool subir);
  void Sostener(QFrame* forma, bool subir, int Button);
  void Soltar(QFrame* forma, int Button);

  bool repitiendo_ = false;
};

}  // namespace tamblor
