// The tree lookup dialog: the rows of a lookup as a tree of codes, each code
// under the longest code that begins it (or, for families, under its parent).
#pragma once

#include "lookup/Lib_ClsCons3.h"
#include "platform/Variante.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tamblor {

class Lib_FrmCons3Tree : public QDialog {
  Q_OBJECT

 public:
  explicit Lib_FrmCons3Tree(QWidget* padre = nullptr);
  ~Lib_FrmCons3Tree() override;

  // The request and the result, read by the lookup class after the dialog hides.
  QString SQL;
  QString CampoDevuelto;  // "IDFAMILIA", "IDPOSICION" or "CODIGO"
  QStringList CmpsDevueltos;
  bool CheckBoxes = false;
  QString gConnString;
  Variante ValorDevuelto;
  QString FiltroInicial;
  QString CampoBusqueda;
  bool OrdenarPorLwv = false;
  std::vector<Variante> Valores;
  std::vector<Variante> Cantidades;
  bool UsaCantidades = false;

  // Builds the fixed families tree; rewrites SQL to its own statement.
  void ArmarTreeVFamilias();

  // Runs when the dialog is shown (and again after an F5 re-query).
  void Form_Load();
  // Removes the nodes before the dialog is dropped; reports a failure.
  void Form_Unload();

  // The controls, for the caller and the tests.
  QTreeWidget* TreeV() const { return treeV_; }
  QComboBox* CmbSearch(int indice = 0) const { return indice == 0 ? cmbSearch_ : nullptr; }
  QPushButton* CmdAceptar() const { return cmdAceptar_; }
  QPushButton* CmdCancelar() const { return cmdCancelar_; }
  QPushButton* CmdNueva() const { return cmdNueva_; }

  // A node by its key ("A" and the code, compared without regard to case).
  QTreeWidgetItem* Nodo(const QString& clave) const;
  static QString ClaveDe(const QTreeWidgetItem* nodo);
  // The nodes in the order they were added, the root first.
  const std::vector<QTreeWidgetItem*>& Nodos() const { return nodos_; }

  void CmdAceptar_Click();
  void CmdCancelar_Click();
  void CmdNueva_Click();

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void ArmarTreeVAutomatico();
  // Root, then one node a row under the parent `padreDe` names; failures go
  // to the error dialog under `rutina`.
  void Armar(const QString& rutina, const std::function<void()>& antesDeLeer,
             const std::function<QTreeWidgetItem*(const std::vector<Variante>&)>& padreDe);
  void Limpiar();
  QTreeWidgetItem* AgregarRaiz();
  // Adds a row node under `padre`; a repeated key fails as the tree does.
  QTreeWidgetItem* AgregarNodo(QTreeWidgetItem* padre, const QString& codigo, const QString& descripcion);
  void CmbSearch_Change();
  void Requerir();
  void TreeV_NodeCheck(QTreeWidgetItem* nodo);
  void AceptarUno();
  void AceptarVarios();
  bool EsFamilias() const;

  QTreeWidget* treeV_ = nullptr;
  QWidget* picFields_ = nullptr;
  QComboBox* cmbSearch_ = nullptr;
  QLabel* lblFieldName_ = nullptr;
  QFrame* frame1_ = nullptr;
  QPushButton* cmdNueva_ = nullptr;
  QPushButton* cmdCancelar_ = nullptr;
  QPushButton* cmdAceptar_ = nullptr;
  QMenu* mnuEmergente_ = nullptr;

  // Keys in lower case → node: finds a parent by the new code's prefixes
  // instead of walking every node.
  QHash<QString, QTreeWidgetItem*> porClave_;
  std::vector<QTreeWidgetItem*> nodos_;
  bool propagando_ = false;
};

// What the lookup class runs for a TreeView request: the dialog with the
// request's members, shown modally, its result read and the dialog dropped.
ResultadoArbol MostrarArbolConsulta(const PeticionArbol& peticion);

}  // namespace tamblor
