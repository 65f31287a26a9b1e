// The modal editor of one guest: its ten fields, the field checks, the
// toolbar commands, save and delete.
#pragma once

#include "datos/Recordset.h"
#include "guests/ReglasHuesped.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tamblor {

class Comvix;
class GrillaPrecio;

class FrmEditHuespedcfg : public QDialog {
  Q_OBJECT

 public:
  explicit FrmEditHuespedcfg(QWidget* padre = nullptr);
  ~FrmEditHuespedcfg() override;

  // Public members.
  bool gDevolucionProveedor = false;
  bool NoCalculaDescuentos = false;
  QString pIdArticulo;  // document number of the guest to open; blank: none
  QString pBorrador;
  std::array<QString, 8> NOM_PCLASE;  // names of the price classes 1 to 8
  QString gCod;
  bool pCancelar = false;  // the last command closed the window
  bool pAceptar = false;   // the last command saved

  // Runs the form's load once; the first touch of the fields does it too, so
  // callers set pIdArticulo before that.
  void Cargar();
  // The field group; every caller finds a field by its column through
  // AyudaFormularios::IndiceCampo.
  const std::vector<QLineEdit*>& Txtfields();
  QLineEdit* Campo(const QString& dataField);

  // Public methods.
  bool DatosValidos();
  void DetalleOn(bool On);
  void InicializaDetalle();
  void inicializaGrid();
  // Cancels the reservation of the grid's current row, then reloads the guest.
  void cmdCacelarReserva_Click();
  void AsignarDatos();
  // The article price routine the form carries; no window of the program
  // calls it. An arithmetic result beyond an amount raises overflow (6).
  Moneda ImporteSinAlicIva(Moneda Importe, double Alic);
  Moneda ImportePorcentajeDto(Moneda Importe, double PorcDto);
  Moneda ImporteLista(const QString& IdLista, int& ClasePR, const QString& CodArticulo, bool& TieneIVA,
                      Moneda& PrecioConIVA, const QString& TipoLista, double TasaIVA, QString& FechaCPte,
                      double MPorcRecargo, const QString& MonedaCpte, QString& CodArtPro, Moneda& Precio_Lista,
                      bool esproveedores, GrillaPrecio* MsFlexGrid, bool SinMensajeError);
  void ActualizarDatos();
  void CampoValida(QLineEdit* texto);
  void inicializa();
  void VerRelacion() {}
  void Comvix1_click(const QString& BTag);

  // The taxpayer-registry lookup of a document number that is not on file:
  // fills the fields from the registry (ConsultaPadron), or runs the lookup
  // hooked in here instead when there is one.
  void cmdAfip_Click();
  std::function<void(FrmEditHuespedcfg&)> ConsultarPadron;
  // The TA_ESTADOS code of a registry province number.
  QString CodProvincia(const QString& prov) const;

  // Read-only views of the state, for the list and for tests.
  bool Alta() const { return Alta_; }
  bool Baja() const { return Baja_; }
  bool Modificacion() const { return Modificacion_; }
  bool ErrorValidacion() const { return ErrorValidacion_; }
  bool Grabando() const { return Grabando_; }
  int IndiceActual() const { return IndiceActual_; }
  QLineEdit* CampoActual() const { return CampoActual_; }
  Comvix* Comvix1() const { return Comvix1_; }
  // A field differs from what the guest's load left in it (codes in their
  // stored form); with no guest loaded, a field besides the key holds text.
  bool HayCambios() const;

 protected:
  bool eventFilter(QObject* objeto, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void CrearControles();
  void Form_Load();
  void Form_Unload();
  void EnfocarClave();
  QLabel* EtiquetaDescripcion(const QString& dataField) const;
  void CopiarColumna(Recordset& rs, const QString& columna, const QString& campo);
  void Reportar(QLineEdit* campo, QString& mensaje);
  void Borrar();
  void LimpiarLeyenda();
  // The columns' declared lengths set the boxes' limits; a value longer than
  // its column is refused with a message naming the field.
  void LeerLargos();
  bool LargosValidos();
  // The editor's columns of the row as read, raw.
  static huespedes::FilaHuesped LeerFila(const Recordset& rs);
  std::vector<QString> TextosActuales() const;
  // What "changed" compares with: the fields as the load left them.
  void TomarBase();
  // The save's transaction and the guest's row read under its lock; false
  // when the database refused (nothing is left open, the user was told).
  bool AbrirGrabacion(const QString& clave, bool& existe, huespedes::FilaHuesped& fila);
  void DeshacerGrabacion();
  // The stored values into the fields, as the key's check loads them.
  void RecargarHuesped();
  // Closing drops what was not saved: only after the user agreed.
  bool ConfirmarCierre();

  // Field events.
  // `seleccionar` false: the focus comes back to the field it never left for
  // another one of this window, so what the user typed is left as it is.
  void Txtfields_GotFocus(int Index, bool seleccionar = true);
  void Txtfields_LostFocus(int Index, bool validar);
  bool Txtfields_KeyDown(int Index, int KeyCode);
  // CONSULTAR: the lookup of the focused field's lookup table.
  void ConsultaCampo();

  std::vector<QLineEdit*> Txtfields_;
  std::vector<bool> pendiente_;  // the field awaits its check when left
  QLabel *lblprovincia_ = nullptr, *lblcondiva_ = nullptr, *lbltipodoc_ = nullptr;
  QLabel* LblProceso_ = nullptr;
  QTableWidget* MSFlexGrid1_ = nullptr;
  QPushButton *cmdCacelarReserva_ = nullptr, *cmdAfip_ = nullptr;
  Comvix* Comvix1_ = nullptr;

  bool cargado_ = false;
  bool Alta_ = false, Baja_ = false, Modificacion_ = false;
  bool ErrorValidacion_ = false;
  bool Grabando_ = false;
  int IndiceActual_ = -1;
  QLineEdit* CampoActual_ = nullptr;
  int reportando_ = 0;  // a failed check is moving the focus back
  // The guest's row as the editor loaded it; none for a guest typed as new.
  std::optional<huespedes::FilaHuesped> filaCargada_;
  // The fields right after the load; none while no guest is open.
  std::optional<std::vector<QString>> textosBase_;
  // The list's guest that is no longer on file and that the user did not
  // want registered again: its key's check then clears the editor.
  QString descartado_;
  bool cerrando_ = false;  // the close was agreed to
  Recordset rs_;
  QString tabla_;
  QStringList sentencias_;
  std::map<QString, int> largos_;  // by lower-case column name

  // Configuration read at load and clear time (the price routine's).
  bool clase2ConIVA_ = false, consultaPorCodigo_ = false;
  QString lista_, clase_;
  QString claseVenta_, claseCompulsa_, claseSugerido_, claseOferta_, nombreClaseVenta_;
  bool markUpBase_ = false, respetarVentaSobreMKUP_ = false;
  float decimalesArticulos_ = 0, decimalesMarkup_ = 0, piva_ = 0;
  // The price routine's flags, read again on every call.
  bool compraImporteListaBruto_ = false, compraSoloLoDeLista_ = false, preciosFinales_ = false,
       maestroArticuloConIVA_ = false;
};

}  // namespace tamblor
