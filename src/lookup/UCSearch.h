// The search-box control: a text box bound to a list that its host assigns.
// Typing selects the first row whose sub-items 1 to 4 hold the text (case
// and accents ignored, as the database compares) and numbers the matches in
// the list's last column; Down and Up move between matches, Enter hands the
// chosen row to the list.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QTreeWidget;

namespace tamblor {

class UCSearch : public QWidget {
  Q_OBJECT

 public:
  explicit UCSearch(QWidget* padre = nullptr);

  inline static const QString kTextoGuia = QStringLiteral("Ingrese el texto a buscar...");

  QTreeWidget* Lvw = nullptr;
  QString TextoBuscar;

  void Buscar();
  void Image1_Click() { Buscar(); }

  QLineEdit* TxtFields(int indice = 0) const { return indice == 0 ? txtFields_ : nullptr; }
  QToolButton* Image1() const { return image1_; }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void TxtFields_Change();
  void TxtFields_GotFocus();
  void TxtFields_KeyDown(int tecla);
  int ColumnaMarca() const;
  double Marca(int fila) const;
  void Elegir(int fila);

  QLineEdit* txtFields_ = nullptr;
  QToolButton* image1_ = nullptr;
};

}  // namespace tamblor
