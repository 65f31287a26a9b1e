// The guest list: the program's start-up window, with the guests in a paged
// grid and the way into the guest editor.
#pragma once

#include <QMainWindow>
#include <QString>

class QComboBox;
class QObject;
class QLabel;
class QPushButton;
class QStatusBar;

namespace tamblor {

class MsFlexGrid;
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

  // The batch actions over the marked rows: "B", "R" and "C". `Lvw` is not used.
  void RealizaAccion(MsFlexGrid& MsGrid, QObject* Lvw, const QString& Accion);
  void CmbAcciones_Click();
  QComboBox* CmbAcciones() const { return CmbAcciones_; }

  VrDbGrid* VrDbGrid1() const { return VrDbGrid1_; }
  QStatusBar* sbStatusBar() const { return sbStatusBar_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void Form_Resize();
  void VrDbGrid1_MsFlexGridDblClick() { CmdArticulos_Click(); }
  void VrDbGrid1_MSFlexGridKeyDown(int& KeyCode, int& Shift);
  // Row marking: a plain move marks the current row, Ctrl toggles it, Shift
  // marks a range.
  void ConectarMarcado();
  void VrDbGrid1_MSFlexGridKeyUp(int& KeyCode, int& Shift);
  void VrDbGrid1_MSFlexGridRowColChange();
  void VrDbGrid1_MsFlexGridSelChange();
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

  // Key flags and the marking handlers' guards.
  bool mayusculas_ = false, control_ = false;
  bool cambiandoFila_ = false, cambiandoSeleccion_ = false;
  // The price list the action "B" deletes from; nothing sets it.
  QString idLista_;
};

}  // namespace tamblor
