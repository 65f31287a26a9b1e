// The guest list: the program's start-up window, with the guests in a paged
// grid and the way into the guest editor.
#pragma once

#include <QMainWindow>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;

namespace tamblor {

class VrDbGrid;

class FrmEditHuesped : public QMainWindow {
  Q_OBJECT

 public:
  explicit FrmEditHuesped(QWidget* padre = nullptr);
  ~FrmEditHuesped() override;

  // Start-up: connection, grid look, status bar and the list.
  void Form_Load();
  void CargarDatos(const QString& IdLista = {});
  void CmdArticulos_Click();
  void CmdSalir_Click();
  // Ends the program.
  void Form_Unload();

  VrDbGrid* VrDbGrid1() const { return VrDbGrid1_; }
  QStatusBar* sbStatusBar() const { return sbStatusBar_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Form_Resize();
  void VrDbGrid1_MsFlexGridDblClick() { CmdArticulos_Click(); }
  void VrDbGrid1_MSFlexGridKeyDown(int& KeyCode, int& Shift);
  // Opens the guest of the current row; with Enter the name field takes the focus.
  void AbrirEditor(bool conEnter);

  // Never called; kept with the window.
  void ProcVacio() {}
  bool FuncionVerdadera1(const QString&) { return true; }
  bool FuncionVerdadera2() { return true; }

  QPushButton* CmdArticulos_ = nullptr;
  QPushButton* CmdSalir_ = nullptr;
  QComboBox* CmbAcciones_ = nullptr;
  QLabel* Lblinfo_ = nullptr;
  VrDbGrid* VrDbGrid1_ = nullptr;
  QStatusBar* sbStatusBar_ = nullptr;
};

}  // namespace tamblor
