// The older list lookup dialog: a statement's rows with one search box per
// column, handing back the chosen row's columns or the ticked rows.
#pragma once

#include "platform/Variante.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTreeWidget;
class QWidget;

namespace tamblor {

class Recordset;

class FrmCons : public QDialog {
  Q_OBJECT

 public:
  explicit FrmCons(QWidget* padre = nullptr);
  ~FrmCons() override;

  QString SQL;
  QString CampoDevuelto;       // header of the column whose value comes back
  QStringList CmpsDevueltos;   // further columns whose values go to Valores
  bool CheckBoxes = false;
  QString gConnString;
  Variante ValorDevuelto;
  std::vector<Variante> Valores;

  // Columns and search boxes from the recordset's fields.
  void Encolumnar(const Recordset& rs);
  // 1-based index of the first row whose column `clave` (0 = the item text)
  // begins with the text; 0 when none.
  long Busqueda(int clave, const QString& queValor) const;
  // 1-based index of the column whose header is the name; 0 when none.
  int IndiceColumna(const QString& columna) const;

  void Form_Load();
  void Form_Resize();
  void CmdAceptar_Click();
  void CmdCancelar_Click();
  void HScroll1_Change();

  QTreeWidget* ListView1() const { return listView1_; }
  QComboBox* CmbSearch(int indice) const;
  int CantidadCmbSearch() const { return static_cast<int>(cmbSearch_.size()); }
  QScrollBar* HScroll1() const { return hScroll1_; }
  QPushButton* CmdAceptar() const { return cmdAceptar_; }
  QPushButton* CmdCancelar() const { return cmdCancelar_; }

 protected:
  void resizeEvent(QResizeEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void CmbSearch_Change(int indice);
  void UbicarBuscadores();
  QString ValorColumna(int fila, const QString& columna) const;

  QTreeWidget* listView1_ = nullptr;
  QWidget* picFields_ = nullptr;
  QWidget* tira_ = nullptr;  // the boxes and labels, shifted by HScroll1
  std::vector<QComboBox*> cmbSearch_;
  std::vector<QLabel*> lblFieldName_;
  QScrollBar* hScroll1_ = nullptr;
  QFrame* frame1_ = nullptr;
  QPushButton* cmdAceptar_ = nullptr;
  QPushButton* cmdCancelar_ = nullptr;
  int ordenColumna_ = -1;
  bool ascendente_ = true;
};

}  // namespace tamblor
