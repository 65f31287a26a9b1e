// The paged database grid: shows one SELECT statement a page at a time,
// sorts, searches, and passes the inner grid's events on to its host.
#pragma once

#include "grid/ConsultaPagina.h"
#include "grid/MsFlexGrid.h"
#include "platform/Error.h"

#include <QVariantMap>
#include <QWidget>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace tamblor {

class FrmSelCol;

class VrDbGrid : public QWidget {
  Q_OBJECT

 public:
  explicit VrDbGrid(QWidget* padre = nullptr);
  ~VrDbGrid() override;

  // The search box's text while the user has typed nothing.
  static QString TextoBuscarVacio();

  // Properties. Each Let reports its name through PropiedadCambiada.
  QString ConString() const { return pConnString; }
  void ConString(const QString& valor);
  QString SQL() const { return sql_; }
  void SQL(const QString& valor);
  QString PrimaryKey() const { return primaryKey_; }
  void PrimaryKey(const QString& valor);
  int Find() const { return find_; }
  void Find(int valor);
  int Order() const { return order_; }
  void Order(int valor);
  long AlignCommandBar() const { return alignCommandBar_; }
  void AlignCommandBar(long valor);
  long AlignFilterBar() const { return alignFilterBar_; }
  void AlignFilterBar(long valor);
  qint64 Pagesize() const { return pagesize_; }
  void Pagesize(qint64 valor);
  bool AnchoColFijo() const { return anchoColFijo_; }
  void AnchoColFijo(bool valor);
  QString CamposSel() const { return camposSel_; }
  void CamposSel(const QString& valor);
  QString Campos() const { return campos_; }
  void Campos(const QString& valor);
  QString OrdinalSel() const { return ordinalSel_; }
  void OrdinalSel(const QString& valor);
  bool Columnas() const { return columnas_; }
  void Columnas(bool valor);
  bool OcultarOrdenar() const { return ocultarOrdenar_; }
  void OcultarOrdenar(bool valor);
  QString OrderBy() const { return orderBy_; }
  void OrderBy(const QString& valor);
  int OrdenSent() const { return ordenSent_; }
  void OrdenSent(int valor);
  qint64 PaginaActual() const { return paginaActual_; }
  qint64 UltimaPagina() const { return ultimaPagina_; }
  int FormatDate() const { return formatDate_; }
  void FormatDate(int valor);

  // The stored properties of a placed control, read and written by name.
  void LeerPropiedades(const QVariantMap& bolsa);
  QVariantMap GuardarPropiedades() const;

  // Public methods.
  void LoadVrDBGrid();
  QString EquiCampo(const QString& Campo, bool Equivalencia) const;
  void inicializa();
  void LeerCampos();
  void GrabaCampos();
  void ImgOrdenAsc_Click();
  void ImgOrdenDesc_Click();
  void CargarGrid();
  void AsignarOrdinal();
  void AjustarGrid();
  void AjustarColumnas();
  void CargarPagina(qint64& Cual);
  void CargarPaginas();
  void CargarCampos();
  void CargarCamposSel();

  // The inner grid and edit box, as hosts reach them.
  tamblor::MsFlexGrid& MsFlexGrid() { return *flex_; }
  QLineEdit* TxtEdit() const { return txtEdit1_; }

  // Public variables of the control.
  QString gCampos, gCamposOrden, gCamposSel, gOrdinalSel;
  bool Cancelar = false;
  QString pConnString;
  bool pColorIntercalado = false;

  // Read-only views of the state, for hosts and tests.
  qint64 TotalRegistros() const { return totalRegistros_; }
  const QString& FiltroBusqueda() const { return filtroBusqueda_; }
  const QString& CondicionWhere() const { return condicionWhere_; }
  const QString& ColumnasFecha() const { return columnasFecha_; }
  const QString& TablaPrincipal() const { return tablaPrincipal_; }
  const QString& CamposSelect() const { return camposSelect_; }
  bool CancelarCarga() const { return cancelarCarga_; }
  const std::vector<grilla::ParAlias>& ListaAlias() const { return listaAlias_; }
  // The last page statement sent.
  const QString& UltimaSentencia() const { return ultimaSentencia_; }

  // Actions of the bars, as their clicks run them.
  void BuscarEnGrid();
  void cmdPrimero_Click();
  void cmdAnterior_Click();
  void cmdSiguiente_Click();
  void cmdUltimo_Click();
  void ImgOrdenN_Click();
  void CmdCancel_Click() { cancelarCarga_ = true; }
  // Toolbar1's buttons by key: "BUSCAR", "ACTUALIZAR", "AJUSTACOL", "Excel".
  void Toolbar1_ButtonClick(const QString& clave);

  // The Excel export and the column chooser hook in here.
  std::function<void(VrDbGrid&)> alExportar;
  std::function<void(VrDbGrid&)> alElegirColumnas;

  // The column chooser: its frame, its buttons, and the choice it applied.
  tamblor::FrmSelCol* SelectorColumnas() const { return FrmSelCol_; }
  void cmdColumnas_Click();
  void cmdAplicar_Click();
  void CmdTodos_Click();
  void CmdCancelarSel_Click();
  const QString& CamposSelector() const { return camposSelector_; }

 signals:
  void PropiedadCambiada(const QString& nombre);

  void PaginaCargada(qint64& PageNumber);
  void ColumnasAjustadas();
  void MsFlexGridClick();
  void MsFlexGridDblClick();
  void MsFlexGridGotFocus();
  void MsFlexGridLostFocus();
  void MsFlexGridEnterCell();
  void MsFlexGridSelChange();
  void MSFlexGridKeyDown(int& KeyCode, int& Shift);
  void MSFlexGridKeyPress(int& KeyAscii);
  void MSFlexGridLeaveCell();
  void MSFlexGridMouseDown(int& Button, int& Shift, float& x, float& Y);
  void MSFlexGridRowColChange();
  void MSFlexGridKeyUp(int& KeyCode, int& Shift);
  void txtEditChange();
  void txtEditClick();
  void txtEditDblClick();
  void txtEditGotFocus();
  void txtEditLostFocus();
  void txtEditKeyDown(int& KeyCode, int& Shift);
  void txtEditKeyPress(int& KeyAscii);
  void txtEditMouseDown(int& Button, int& Shift, float& x, float& Y);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

 private:
  void CrearControles();
  void CrearSelectorColumnas();
  void Reubicar();
  void MarcarMenu(QToolButton* boton, int valor);
  void MenuElegido(QToolButton* boton, QAction* item, int& destino);
  void MostrarPagina();
  void cboPagSelect_Click(int indice);
  void CboRegistros_Click(int indice);
  void CboRegistros_Enter();
  void ActualizarBarras();
  void ArmarOrden();
  void EncabezadoVacio(const QStringList& nombres);
  void MSFlexGrid1_KeyDown(int& KeyCode, int& Shift);
  void PintarBusqueda(const QString& texto);
  void BuscarEnter();
  bool Oracle() const;
  int Manejar(const Error& e) const;
  void Avisar(const char* nombre) { emit PropiedadCambiada(QString::fromLatin1(nombre)); }

  // Child controls, named as the control has always named them.
  TablaFlex* MSFlexGrid1_ = nullptr;
  ModeloPagina* modelo_ = nullptr;
  tamblor::MsFlexGrid* flex_ = nullptr;
  QLineEdit* txtEdit1_ = nullptr;
  QFrame* FrmComandos_ = nullptr;
  QPushButton *cmdPrimero_ = nullptr, *cmdAnterior_ = nullptr, *cmdSiguiente_ = nullptr, *cmdUltimo_ = nullptr;
  QLabel *lblPagSelect_ = nullptr, *lblPaginas_ = nullptr;
  QComboBox* cboPagSelect_ = nullptr;
  ModeloNumeros* paginas_ = nullptr;
  QPushButton* cmdColumnas_ = nullptr;
  QToolButton *ImgOrdenN_ = nullptr, *ImgOrdenAsc_ = nullptr, *ImgOrdenDesc_ = nullptr;
  QToolBar* Toolbar2_ = nullptr;
  QToolButton* botonOrden_ = nullptr;
  QFrame* Shape1_ = nullptr;
  QFrame* FrmFiltros_ = nullptr;
  QLineEdit* txtBuscar_ = nullptr;
  QComboBox* CboFiltroCampo_ = nullptr;
  QLabel* Label1_ = nullptr;
  QComboBox* CboRegistros_ = nullptr;
  QToolBar* Toolbar1_ = nullptr;
  QToolButton* botonBuscar_ = nullptr;
  QLabel* Image1_ = nullptr;
  QStatusBar* StatusBar1_ = nullptr;
  QLabel* panelOrden_ = nullptr;
  QProgressBar* Pbar_ = nullptr;
  QPushButton* CmdCancel_ = nullptr;
  tamblor::FrmSelCol* FrmSelCol_ = nullptr;

  // Properties.
  QString sql_, primaryKey_ = QStringLiteral("ID");
  int find_ = 2, order_ = 1;
  long alignCommandBar_ = 2, alignFilterBar_ = 1;
  qint64 pagesize_ = 4000;
  bool anchoColFijo_ = false;
  QString camposSel_, campos_, ordinalSel_;
  bool columnas_ = false, ocultarOrdenar_ = false;
  QString orderBy_;
  int ordenSent_ = 0;
  qint64 paginaActual_ = 1, ultimaPagina_ = 0;
  int formatDate_ = 103;

  // Instance state.
  qint64 totalRegistros_ = 0;
  QString camposSelect_, camposSelector_;
  QString filtroBusqueda_;
  int columnaOrden_ = 0;
  QString condicionWhere_;
  bool actualizando_ = false;
  QString columnasFecha_;
  QString tablaPrincipal_;
  bool cancelarCarga_ = false;
  std::vector<grilla::ParAlias> listaAlias_;
  QStringList nombresCampos_, nombresFecha_;
  // Every column of the probe, in order, whether each is a date, and the
  // places of those the search combo lists: a statement that is not paged
  // is searched through them.
  QStringList columnasSentencia_;
  std::vector<bool> fechasSentencia_;
  std::vector<int> columnasBuscables_;
  QString ultimaSentencia_;
  int contArriba_ = 0, contAbajo_ = 0;
};

}  // namespace tamblor
