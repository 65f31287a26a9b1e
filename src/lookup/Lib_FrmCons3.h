// The modal list lookup dialog: one SELECT, every row in a model-backed
// list, one search box per column, and the chosen or ticked rows handed
// back through its members.
#pragma once

#include "datos/Recordset.h"
#include "platform/Variante.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QWidget;

namespace tamblor {

class ModeloConsulta;
class VistaConsulta;

// The quick new-article form plugs in here: it runs on "N&uevo" in an
// article lookup when the configuration allows it, and returns the new
// article's code ("" when none was created). Without it the articles
// program is started.
using AltaRapidaArticulo = std::function<QString(class Lib_FrmCons3&)>;
void InstalarAltaRapidaArticulo(AltaRapidaArticulo alta);

// The sibling programs "N&uevo" starts, by the table they maintain. Settings
// of the environment or of "Plenmor.INI" ([Tamblor]); empty by default.
struct ProgramasNuevo {
  QString tablas, clientes, tecnicos, vendedores, articulos;
};
ProgramasNuevo LeerProgramasNuevo();

// The statement of the F5 re-query: `actual` with one more condition on
// `campo`. Without LIKE searches, "*" in `texto` becomes "%" (in the
// caller's text too).
QString SentenciaReconsulta(const QString& actual, const QString& campo, QString& texto, bool like);

class Lib_FrmCons3 : public QDialog {
  Q_OBJECT

 public:
  explicit Lib_FrmCons3(QWidget* padre = nullptr);
  ~Lib_FrmCons3() override;

  // Public members, in interface order.
  Variante StkNivel1;
  Variante StkNivel2;
  Variante StkNivel3;
  Variante StkNivel4;
  QString MuestraStock;
  QString SQL;
  QString CampoDevuelto;
  QStringList CmpsDevueltos;
  bool CheckBoxes = false;
  QString gConnString;
  Variante ValorDevuelto;
  QString FiltroInicial;
  QString CampoBusqueda;
  bool OrdenarPorLwv = false;
  QStringList Valores;
  QStringList Cantidades;
  bool UsaCantidades = false;
  QString ValoresDefault;
  bool CfgUsaConsultaLIKE = false;
  bool GrabarCfg = false;
  bool UsarUDBC = false;

  // Public procedures.
  void CalcularAncho();
  void Leer(long Cdesde, int Cuantas = 0);
  void Encolumnar();
  long Busqueda(long Clave, const QString& QueValor) const;
  int IndiceColumna(const QString& Columna) const;

  // Loading: runs once when first touched; again on F5 and "&Nueva Busqueda".
  void Form_Load();
  // Runs Form_Load the first time only.
  void Cargar();
  // Unloading: saves the widths (with GrabarCfg) and empties the list.
  void Form_Unload();

  // Buttons, keys and list events.
  void CmdAceptar_Click();
  void CmdCancelar_Click();
  void CmdNuevo_Click();
  void CmdNueva_Click();
  void CmdTodos_Click();
  void ListView1_ColumnClick(int columna);  // 1-based header
  void ListView1_DblClick();
  // `texto` is the character the key typed ("" for keys that type none).
  void ListView1_KeyDown(int KeyCode, int Shift, const QString& texto = {});
  void CmbSearch_KeyDown(int Index, int KeyCode, int Shift);
  void CmbSearch_Change(int Index);
  void Form_KeyDown(int& KeyCode, int Shift);
  void HScroll1_Change();

  // The list as callers and tests read it. Items are 1-based, in list order.
  int ListItemsCount() const;
  int ColumnCount() const;
  QString ColumnHeader(int columna) const;        // 1-based
  double ColumnWidth(int columna) const;          // twips
  void ColumnWidth(int columna, double twips);
  double ColumnLeft(int columna) const;           // twips
  // The characters the loading gave the column (its field size, capped).
  int LargoColumna(int columna) const;
  QString Celda(int item, int columna) const;     // 1-based both; column 1 the item text
  void FijarCelda(int item, int columna, const QString& texto);
  bool Checked(int item) const;
  void Checked(int item, bool valor);
  int SelectedItem() const;                       // 0: none
  void SelectedItem(int item);
  // The row's colour as the platform codes it; -1 when it has none.
  long ColorItem(int item) const;
  bool Sorted() const;
  int SortKey() const;
  bool SortDescendente() const;
  QString NombreTabla() const { return tabla_; }
  void NombreTabla(const QString& tabla) { tabla_ = tabla; }
  bool EsArticulos() const { return articulos_; }

  // Widths of the controls that CalcularAncho sets, in twips.
  double AnchoLista() const { return anchoLista_; }
  double AnchoCampos() const { return anchoCampos_; }
  double AnchoBarra() const { return anchoBarra_; }
  int MaxBarra() const;
  double AnchoFormulario() const { return anchoFormulario_; }
  // The screen width in twips that the sizes are measured against (tests set it).
  double AnchoPantalla() const;
  void AnchoPantalla(double twips) { pantalla_ = twips; }

  // Controls, by their design names.
  VistaConsulta* ListView1() const { return ListView1_; }
  QLineEdit* CmbSearch(int Index) const;
  int CmbSearchCount() const { return static_cast<int>(CmbSearch_.size()); }
  QPushButton* CmdAceptar() const { return CmdAceptar_; }
  QPushButton* CmdCancelar() const { return CmdCancelar_; }
  QPushButton* CmdNueva() const { return CmdNueva_; }
  QPushButton* CmdNuevo() const { return CmdNuevo_; }
  QPushButton* CmdTodos() const { return CmdTodos_; }
  QLabel* Label1() const { return Label1_; }
  int IndiceBusqueda() const { return indice_; }
  // The statement of the dialog's first load ("&Nueva Busqueda" returns to it).
  QString SentenciaInicial() const { return inicial_; }
  QString SentenciaActual() const { return actual_; }

  // Pick lists: one column captioned `titulo`, the rows as given.
  void CargarOpciones(const QString& titulo, const QStringList& filas, const std::vector<bool>& marcas);

  // Twips per pixel.
  static constexpr double kTwips = 15.0;

 protected:
  bool eventFilter(QObject* objeto, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void CrearControles();
  void Form_Resize();
  void CargarAnchos();
  void GrabarAnchos();
  QLineEdit* AgregarBusqueda(int Index);
  void AplicarColumnas();
  void CmbSearch_GotFocus(int Index);
  void CmbSearch_LostFocus(int Index);
  // The selected item's cell of a named column; `previo` when there is no such column.
  QString CeldaNombrada(const QString& columna, const QString& previo) const;
  void CantidadMas(int item, double paso);

  VistaConsulta* ListView1_ = nullptr;
  ModeloConsulta* modelo_ = nullptr;
  std::vector<QLineEdit*> CmbSearch_;
  QWidget* marco_ = nullptr;  // clips picFields, which scrolls sideways in it
  QWidget* picFields_ = nullptr;
  QScrollBar* HScroll1_ = nullptr;
  QLabel* lblFieldName_ = nullptr;
  QLabel* Label1_ = nullptr;
  QFrame* Frame1_ = nullptr;
  QPushButton *CmdAceptar_ = nullptr, *CmdCancelar_ = nullptr, *CmdNueva_ = nullptr, *CmdNuevo_ = nullptr,
              *CmdTodos_ = nullptr;
  QMenu* MNU_Emergente_ = nullptr;

  bool cargado_ = false;
  bool articulos_ = false;
  QString actual_;
  QString inicial_;
  QString tabla_;
  int indice_ = 0;
  QString flagLlena_;
  Recordset rs_;  // open during loading only
  std::vector<double> anchos_;  // twips, one per column
  std::vector<int> largos_;
  std::vector<double> izquierdas_, anchosCajas_;
  bool ajustando_ = false;
  double anchoLista_ = 0, anchoCampos_ = 0, anchoBarra_ = 0, anchoFormulario_ = 0;
  int maxBarra_ = 0;
  double pantalla_ = 0;
  std::optional<bool> ordenAscendente_;  // the last header click's order
  // The last search (its text folded): a longer text can only match at or
  // after its row.
  struct UltimaBusqueda {
    quint64 version = ~quint64(0);
    int columna = -1;
    QString texto;
    long resultado = 0;
  };
  mutable UltimaBusqueda ultima_;
};

}  // namespace tamblor
