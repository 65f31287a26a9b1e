/*
 * Modal guest editor. One QLineEdit is built per entry of CamposHuesped, with its data field, an
 * "Index" property and a Tag. The event filter sends each field's focus and key events to
 * Txtfields_GotFocus, Txtfields_LostFocus and Txtfields_KeyDown, which check the field through
 * CampoValida. Checking the key field (NroDocumento) opens the other fields. It then copies the
 * stored guest, or asks the taxpayer registry for one, and records the row read and the texts
 * shown. ActualizarDatos compares that row with the stored one inside a transaction before
 * writing. HayCambios compares the recorded texts with the current ones before anything that would
 * drop the user's edits. Form_Load runs only on the first access to Txtfields(), so callers must
 * set pIdArticulo before that.
 */
#include "guests/FrmEditHuespedcfg.h"

#include "core/Configuracion.h"
#include "core/Globales.h"
#include "core/ManejoError.h"
#include "core/Sentencias.h"
#include "guests/Comvix.h"
#include "guests/ConsultaPadron.h"
#include "guests/ReglasHuesped.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/QConsulta.h"
#include "lookup/SubConsultaLike.h"
#include "guests/Reservas.h"
#include "datos/AccesoDatos.h"
#include "datos/AyudaFormularios.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/TextoIngresado.h"
#include "platform/Utilidades.h"
#include "datos/VisorListado.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace tamblor {

using namespace huespedes;

namespace {

// The object name lets findChild find description labels later, as CrearControles and
// EtiquetaDescripcion do.
QLabel* NuevaEtiqueta(QWidget* padre, const QString& nombre, const QString& texto) {
  auto* l = new QLabel(texto, padre);
  l->setObjectName(nombre);
  return l;
}

// Only "SI" in any case counts as yes; "S", "1" or an empty setting is no.
bool EsSi(const QString& valor) { return valor.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0; }

// Colours come as the platform codes them: red in the low byte.
QColor ColorPlataforma(int32_t valor) {
  // For example, 0x0000FF gives pure red and 0xFF0000 pure blue.
  return QColor(valor & 0xFF, (valor >> 8) & 0xFF, (valor >> 16) & 0xFF);
}

// Only the enabled look changes: a disabled field keeps the disabled look
// whatever colour the focus left on it.
void PintarFondo(QLineEdit* campo, const QColor& color) {
  QPalette p = campo->palette();
  p.setColor(QPalette::Active, QPalette::Base, color);
  p.setColor(QPalette::Inactive, QPalette::Base, color);
  campo->setPalette(p);
}

}  // namespace

// The layout is built now; Form_Load waits until the fields are first asked for through
// Txtfields().
FrmEditHuespedcfg::FrmEditHuespedcfg(QWidget* padre) : QDialog(padre) {
  setObjectName(QStringLiteral("FrmEditHuespedcfg"));
  setWindowTitle(QStringLiteral("Actualizacion de Habitaciones"));
  CrearControles();
}

FrmEditHuespedcfg::~FrmEditHuespedcfg() = default;

void FrmEditHuespedcfg::CrearControles() {
  auto* principal = new QVBoxLayout(this);
  Comvix1_ = new Comvix(this);
  Comvix1_->setObjectName(QStringLiteral("Comvix1"));
  connect(Comvix1_, &Comvix::click, this, &FrmEditHuespedcfg::Comvix1_click);
  principal->addWidget(Comvix1_);

  auto* rejilla = new QGridLayout;
  int i = 0;
  // i is the layout row, the field's "Index" property and its position in Txtfields_. eventFilter
  // relies on all three being equal.
  for (const CampoHuesped& c : CamposHuesped()) {
    rejilla->addWidget(NuevaEtiqueta(this, QStringLiteral("Label%1").arg(i + 1), QString::fromUtf8(c.etiqueta)), i, 0);
    auto* campo = new QLineEdit(this);
    campo->setObjectName(QStringLiteral("Txtfields"));
    campo->setProperty("Index", i);
    AyudaFormularios::AsignarCampoDatos(campo, QString::fromLatin1(c.dataField));
    campo->setProperty("Tag", QString::fromLatin1(c.tag));
    // All of a field's focus and key handling goes through eventFilter.
    campo->installEventFilter(this);
    rejilla->addWidget(campo, i, 1);
    // An empty description gives no label. The label's object name is the description text, and
    // that name is how EtiquetaDescripcion and the three lookups below find it.
    if (*c.descripcion) {
      // A description's length never moves the fields.
      QLabel* d = NuevaEtiqueta(this, QString::fromLatin1(c.descripcion), QStringLiteral("..."));
      d->setFixedWidth(260);
      rejilla->addWidget(d, i, 2);
    }
    Txtfields_.push_back(campo);
    ++i;
  }
  // One flag per field: it is set when the field gets the focus, and it marks the field as still
  // to be checked when the focus leaves it.
  pendiente_.assign(Txtfields_.size(), false);
  // InicializaDetalle writes to these three labels without a null test, so CamposHuesped must give
  // descriptions with exactly these names.
  lblprovincia_ = findChild<QLabel*>(QStringLiteral("lblprovincia"));
  lblcondiva_ = findChild<QLabel*>(QStringLiteral("lblcondiva"));
  lbltipodoc_ = findChild<QLabel*>(QStringLiteral("lbltipodoc"));
  rejilla->setColumnStretch(1, 1);
  principal->addLayout(rejilla);

  LblProceso_ = NuevaEtiqueta(this, QStringLiteral("LblProceso"), QStringLiteral("..."));
  principal->addWidget(LblProceso_);
  principal->addWidget(NuevaEtiqueta(this, QStringLiteral("Label11"), QStringLiteral("RESERVAS ACTIVAS")));
  MSFlexGrid1_ = new QTableWidget(this);
  MSFlexGrid1_->setObjectName(QStringLiteral("MSFlexGrid1"));
  MSFlexGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  principal->addWidget(MSFlexGrid1_, 1);

  auto* botones = new QHBoxLayout;
  cmdCacelarReserva_ = new QPushButton(QStringLiteral("Cancelar Reserva"), this);
  cmdCacelarReserva_->setObjectName(QStringLiteral("cmdCacelarReserva"));
  cmdAfip_ = new QPushButton(QStringLiteral("AFIP NO BORRAR BOTON"), this);
  cmdAfip_->setObjectName(QStringLiteral("cmdAfip"));
  // CampoValida calls cmdAfip_Click directly when a typed key is not stored.
  cmdAfip_->setVisible(false);  // pressed from code only
  for (QPushButton* b : {cmdCacelarReserva_, cmdAfip_}) {
    // Enter accepts a field; it must never press a button of the form.
    b->setAutoDefault(false);
    b->setDefault(false);
    botones->addWidget(b);
  }
  connect(cmdAfip_, &QPushButton::clicked, this, &FrmEditHuespedcfg::cmdAfip_Click);
  connect(cmdCacelarReserva_, &QPushButton::clicked, this, &FrmEditHuespedcfg::cmdCacelarReserva_Click);
  botones->addStretch(1);
  principal->addLayout(botones);
  resize(800, 560);
}

// ---- Load, clear and edit state ----

void FrmEditHuespedcfg::Cargar() {
  // Loads once per dialog, however many times the fields are asked for.
  if (cargado_) return;
  cargado_ = true;
  Form_Load();
}

const std::vector<QLineEdit*>& FrmEditHuespedcfg::Txtfields() {
  Cargar();
  return Txtfields_;
}

// Returns nullptr for an unknown data field. Most callers use the result directly, so they must
// pass a name CamposHuesped has.
QLineEdit* FrmEditHuespedcfg::Campo(const QString& dataField) {
  const int i = gAyudaForm().IndiceCampo(dataField, Txtfields());
  return i < 0 ? nullptr : Txtfields_[static_cast<size_t>(i)];
}

QLabel* FrmEditHuespedcfg::EtiquetaDescripcion(const QString& dataField) const {
  const CampoHuesped* c = BuscarCampo(dataField);
  // Only fields with a description have a label; checking a code field looks its label up here.
  if (!c || !*c->descripcion) return nullptr;
  return findChild<QLabel*>(QString::fromLatin1(c->descripcion));
}

// Reads the configuration, sets up the reservations grid and the column widths. Then, when
// pIdArticulo holds a key, it fills the form from that guest's stored row.
void FrmEditHuespedcfg::Form_Load() {
  EjecutarIgnorando({
      [&] { clase2ConIVA_ = EsSi(Cfg(QStringLiteral("Clase2ConIVA"))); },
      [&] {
        consultaPorCodigo_ = true;
        consultaPorCodigo_ = EsSi(Cfg(QStringLiteral("ConsultaPorCodigo")));
      },
      [&] { inicializaGrid(); },
      [&] { lista_ = Cfg(QStringLiteral("GOUR_ListaPr")).trimmed(); },
      [&] { clase_ = Cfg(QStringLiteral("GOUR_ClasePr")).trimmed(); },
      [&] { tabla_ = kTablaHuesped; },
      [&] { LeerLargos(); },
  });
  const QString clave = pIdArticulo.trimmed();
  if (clave.isEmpty()) return;

  AccesoDatos& cn = gConexion();
  bool hay = false;
  EjecutarIgnorando({[&] {
    // hay is true only when the query opened and returned a row.
    hay = cn.AbrirRecordset(QStringLiteral("Select * from H_HUESPED where nrodocumento = ") + LiteralSQL(clave), rs_,
                            nullptr, 0, 1, -1, true) &&
          !rs_.Eof();
  }});
  // The guest was deleted after the list was loaded. Any answer but Yes stores the key in
  // descartado_. The key check AbrirEditor runs next then finds no row, matches descartado_ and
  // clears the form instead of asking the registry.
  if (!hay) {
    EjecutarIgnorando({[&] { cn.CerrarRecordset(rs_); }});
    // The list is not reloaded: its row names a guest deleted since. Asked
    // before the key's check fills anything from the registry.
    if (MsgBox(PreguntaHuespedEliminado(clave), mb::YesNo | mb::Exclamation | mb::DefaultButton2, kTituloPregunta) !=
        mb::Yes)
      descartado_ = clave;
    return;
  }
  // Setting the text does not run the key check; the columns are copied one by one below.
  EjecutarIgnorando({[&] { Campo(QStringLiteral("NroDocumento"))->setText(clave); }});
  for (const char* columna : {"Nombre", "Telefonos", "Domicilio", "Localidad", "CPostal", "IdProvincia", "idCondIva",
                              "TipoDocumento", "email"})
    CopiarColumna(rs_, QLatin1String(columna), QLatin1String(columna));
  // Only code fields with a stored value are checked, so their description labels show the code's
  // text.
  for (const char* columna : {"IdProvincia", "idCondIva", "TipoDocumento"}) {
    EjecutarIgnorando({[&] {
      const QString valor = gUtil().ValorNoNulo(rs_.Fields(QLatin1String(columna)).Value()).ATexto();
      if (!valor.trimmed().isEmpty()) CampoValida(Campo(QLatin1String(columna)));
    }});
  }
  // Reset before the read, so a failed read leaves no old row behind. ActualizarDatos compares the
  // stored row against this one before writing.
  filaCargada_.reset();
  EjecutarIgnorando({[&] { filaCargada_ = LeerFila(rs_); }});
  // The texts now shown become the baseline for HayCambios, so a freshly loaded guest counts as
  // unchanged.
  TomarBase();
  EjecutarIgnorando({[&] { cn.CerrarRecordset(rs_); }});
}

// cerrando_ is set while the dialog is rejected, so closeEvent, if it runs then, does not ask
// again what CERRAR already asked.
void FrmEditHuespedcfg::Form_Unload() {
  cerrando_ = true;
  EjecutarIgnorando({
      [&] { gConexion().CerrarRecordset(rs_); },
      [&] { reject(); },
  });
  cerrando_ = false;
}

void FrmEditHuespedcfg::closeEvent(QCloseEvent* e) {
  // Nothing is saved on closing: what was typed goes only if the user says so.
  if (!cerrando_ && !ConfirmarCierre()) {
    e->ignore();
    return;
  }
  EjecutarIgnorando({[&] { gConexion().CerrarRecordset(rs_); }});
  QDialog::closeEvent(e);
}

// Without changes the form closes at once. With changes only Yes closes, and the default button is
// No.
bool FrmEditHuespedcfg::ConfirmarCierre() {
  if (!HayCambios()) return true;
  return MsgBox(PreguntaCerrarSinGrabar(), mb::YesNo | mb::Question | mb::DefaultButton2, kTituloPregunta) == mb::Yes;
}

// One value per CamposHuesped entry, in that order, so two rows read this way compare position by
// position.
huespedes::FilaHuesped FrmEditHuespedcfg::LeerFila(const Recordset& rs) {
  FilaHuesped fila;
  for (const CampoHuesped& c : CamposHuesped()) fila.push_back(rs.Fields(QLatin1String(c.dataField)).Value());
  return fila;
}

std::vector<QString> FrmEditHuespedcfg::TextosActuales() const {
  std::vector<std::pair<QString, QString>> campos;
  for (QLineEdit* t : Txtfields_) campos.emplace_back(AyudaFormularios::CampoDatos(t), t->text());
  return TextosComparables(campos);
}

void FrmEditHuespedcfg::TomarBase() { textosBase_ = TextosActuales(); }

// With a baseline, any difference counts. Without one (after inicializa), any non-key field with
// non-blank text counts. After clearing, typing only a key gives false; typing "Ana" as the name
// gives true.
bool FrmEditHuespedcfg::HayCambios() const {
  const std::vector<QString> textos = TextosActuales();
  if (textosBase_) return textos != *textosBase_;
  for (size_t i = 0; i < textos.size(); ++i) {
    const CampoHuesped* c = BuscarCampo(AyudaFormularios::CampoDatos(Txtfields_[i]));
    if (c && c->regla == ReglaCampo::Clave) continue;
    if (!textos[i].trimmed().isEmpty()) return true;
  }
  return false;
}

// Clears the form for a new guest: it reloads the settings, empties the fields and labels, locks
// every field but the key, empties the reservations grid and drops both the loaded row and the
// baseline.
void FrmEditHuespedcfg::inicializa() {
  claseVenta_ = Cfg(QStringLiteral("ClasePrecioVenta")).trimmed();
  claseCompulsa_ = Cfg(QStringLiteral("ClasePrecioCompulsa")).trimmed();
  claseSugerido_ = Cfg(QStringLiteral("ClasePrecioSugerido")).trimmed();
  claseOferta_ = Cfg(QStringLiteral("ClasePrecioOferta")).trimmed();
  nombreClaseVenta_ = Cfg(QStringLiteral("NOM_PCLASE") + claseVenta_);
  markUpBase_ = EsSi(Cfg(QStringLiteral("MarkUpBase")));
  respetarVentaSobreMKUP_ = EsSi(Cfg(QStringLiteral("RespetarVentaSobreMKUP")));
  for (int n = 1; n <= 8; ++n) {
    QString nombre = Cfg(QStringLiteral("NOM_PCLASE%1").arg(n)).trimmed();
    // An empty setting gets a numbered default: an empty NOM_PCLASE3 gives "Clase 3".
    NOM_PCLASE[static_cast<size_t>(n - 1)] = nombre.isEmpty() ? QStringLiteral("Clase %1").arg(n) : nombre;
  }
  const Utilidades& u = gUtil();
  decimalesArticulos_ = static_cast<float>(u.ValorMoneda(Cfg(QStringLiteral("CantidadDecimalesArticulos"))).ADouble());
  decimalesMarkup_ = static_cast<float>(u.ValorMoneda(Cfg(QStringLiteral("CantidadDecimalesMarkup"))).ADouble());
  // A markup precision of 0 takes the articles' precision.
  if (decimalesMarkup_ == 0) decimalesMarkup_ = decimalesArticulos_;
  piva_ = static_cast<float>(u.ValorMoneda(Cfg(QStringLiteral("piva"))).ADouble());
  InicializaDetalle();
  DetalleOn(false);
  reservas::CargarGrilla(*MSFlexGrid1_, QString());
  filaCargada_.reset();
  textosBase_.reset();
}

void FrmEditHuespedcfg::InicializaDetalle() {
  gAyudaForm().InicializarControles(this, 1);
  for (QLabel* l : {lblprovincia_, lblcondiva_, lbltipodoc_}) l->setText(QStringLiteral("..."));
  LimpiarLeyenda();
}

void FrmEditHuespedcfg::LimpiarLeyenda() {
  // The registry's last words belong to the guest they were about.
  LblProceso_->setText(QStringLiteral("..."));
  LblProceso_->setAutoFillBackground(false);
}

// WHERE 1 = 0 returns the column list with no rows. Only character columns between 1 and 3999 wide
// limit a field. Their names are stored in lower case so LargosValidos finds them whatever the
// field's case.
void FrmEditHuespedcfg::LeerLargos() {
  // The boxes take what the table's columns hold, as the database declares it.
  Recordset rs;
  gConexion().AbrirRecordset(QStringLiteral("SELECT * FROM H_HUESPED WHERE 1 = 0"), rs, nullptr, 0, 1, -1, true);
  if (!rs.Abierto()) return;
  for (const InfoCampo& c : rs.Estructura()) {
    if (c.tipo != adtipo::VarWChar && c.tipo != adtipo::WChar && c.tipo != adtipo::VarChar && c.tipo != adtipo::Char)
      continue;
    if (c.tamano <= 0 || c.tamano >= 4000) continue;
    const int i = gAyudaForm().IndiceCampo(c.nombre, Txtfields_);
    if (i < 0) continue;
    largos_[c.nombre.toLower()] = static_cast<int>(c.tamano);
    Txtfields_[static_cast<size_t>(i)]->setMaxLength(static_cast<int>(c.tamano));
  }
  gConexion().CerrarRecordset(rs);
}

// The length measured is that of the value as it will be saved, not the typed text. For example, a
// value that becomes 12 characters in a 10-wide column is reported with 12 and 10. The first field
// too long stops the check and takes the focus.
bool FrmEditHuespedcfg::LargosValidos() {
  for (QLineEdit* t : Txtfields_) {
    const QString dataField = AyudaFormularios::CampoDatos(t);
    const auto it = largos_.find(dataField.toLower());
    if (it == largos_.end()) continue;
    const qsizetype largo = ValorParaGrabar(dataField, t->text()).size();
    if (largo <= it->second) continue;
    const CampoHuesped* c = BuscarCampo(dataField);
    QString mensaje = MensajeLargoExcedido(c ? QString::fromUtf8(c->etiqueta) : dataField, largo, it->second);
    ErrorValidacion_ = true;
    Reportar(t, mensaje);
    return false;
  }
  return true;
}

// All fields are set first, and then the key field is set the other way. With On the key closes
// and the rest opens; without On only the key is open. The toolbar buttons follow the same rule.
void FrmEditHuespedcfg::DetalleOn(bool On) {
  EjecutarIgnorando({
      [&] {
        for (QLineEdit* t : Txtfields()) t->setEnabled(On);
      },
      [&] { Campo(QStringLiteral("NroDocumento"))->setEnabled(!On); },
      [&] {
        for (const char* c : {"BORRAR", "GRABAR", "CANCELAR"}) Comvix1_->Habilitar(QLatin1String(c), On);
        for (const char* c : {"NUEVO", "REPORTE"}) Comvix1_->Habilitar(QLatin1String(c), !On);
      },
  });
}

void FrmEditHuespedcfg::inicializaGrid() { reservas::InicializarGrilla(*MSFlexGrid1_); }

// With unsaved edits only the grid is reloaded. Otherwise the key check reloads the stored guest
// and its grid together.
void FrmEditHuespedcfg::cmdCacelarReserva_Click() {
  if (!reservas::CancelarDesdeGrilla(*MSFlexGrid1_)) return;
  QLineEdit* clave = Campo(QStringLiteral("NroDocumento"));
  // What the user typed and did not save is not dropped for the stored values.
  if (HayCambios())
    reservas::CargarGrilla(*MSFlexGrid1_, clave->text());
  else
    CampoValida(clave);
}

// All fields are filled from rs_, and then each code field that got a value is checked so its
// description shows.
void FrmEditHuespedcfg::AsignarDatos() {
  Modificacion_ = true;
  gAyudaForm().AsignarRecordset(Txtfields(), rs_);
  for (const char* columna : {"IdProvincia", "idCondIva", "TipoDocumento"}) {
    QLineEdit* c = Campo(QLatin1String(columna));
    if (c && !c->text().isEmpty()) CampoValida(c);
  }
}

// The whole key is selected, so the next typed character replaces it.
void FrmEditHuespedcfg::EnfocarClave() {
  QLineEdit* c = Campo(QStringLiteral("NroDocumento"));
  gAyudaForm().EnfocarControl(c);
  c->selectAll();
}

// ---- Field checks ----

void FrmEditHuespedcfg::CopiarColumna(Recordset& rs, const QString& columna, const QString& campo) {
  EjecutarIgnorando({[&] { Campo(campo)->setText(gUtil().ValorNoNulo(rs.Fields(columna).Value()).ATexto()); }});
}

// An empty message does nothing. The message is cleared for the caller. reportando_ is raised only
// while the focus moves back, so the field being left is not checked because of that move.
void FrmEditHuespedcfg::Reportar(QLineEdit* campo, QString& mensaje) {
  if (mensaje.trimmed().isEmpty()) return;
  MsgBox(mensaje, mb::Information, kTituloValidacion);
  mensaje.clear();
  ++reportando_;
  gAyudaForm().EnfocarControl(campo);
  --reportando_;
  // Back in the field, the wrong text is ready to be typed over; after the
  // focus change that led here has ended, which clears any selection.
  QTimer::singleShot(0, campo, [campo] { campo->selectAll(); });
}

// ErrorValidacion_ is reset on entry and set only by a failed rule. Callers such as DatosValidos
// and Txtfields_KeyDown read it right after the call.
void FrmEditHuespedcfg::CampoValida(QLineEdit* texto) {
  ErrorValidacion_ = false;
  if (!texto) return;
  const QString valor = texto->text();
  QString mensaje;
  if (TieneCaracterNulo(valor)) {
    ErrorValidacion_ = true;
    mensaje = MensajeCaracterNulo();
    Reportar(texto, mensaje);
    return;
  }
  const CampoHuesped* campo = BuscarCampo(AyudaFormularios::CampoDatos(texto));
  if (!campo) return;
  AccesoDatos& cn = gConexion();

  switch (campo->regla) {
    case ReglaCampo::Libre:
      return;
    case ReglaCampo::Obligatorio:
      if (!FaltaDato(valor)) return;
      ErrorValidacion_ = true;
      mensaje = QString::fromUtf8(campo->mensaje);
      break;
    case ReglaCampo::Codigo: {
      // An empty code passes; a required code is checked elsewhere.
      if (FaltaDato(valor)) return;
      // Codes are looked up in their stored form, so "1" finds "   1".
      Recordset rs;
      bool hay = false;
      QString descripcion;
      EjecutarIgnorando({
          [&] { hay = cn.BuscarRegistro(QLatin1String(campo->tag), CodigoGuardado(valor), QStringLiteral("Codigo"), rs,
                                        8, QString(), true); },
          [&] {
            if (hay) descripcion = gUtil().ValorNoNulo(rs.Fields(QStringLiteral("Descripcion")).Value()).ATexto();
          },
      });
      // Every code field must have a description label, because it is written without a null test.
      // A failed lookup puts it back to "...".
      QLabel* etiqueta = EtiquetaDescripcion(QLatin1String(campo->dataField));
      if (hay) {
        etiqueta->setText(descripcion);
        return;
      }
      etiqueta->setText(QStringLiteral("..."));
      ErrorValidacion_ = true;
      mensaje = QString::fromUtf8(campo->mensaje);
      break;
    }
    case ReglaCampo::Clave: {
      // The grid always shows the reservations of the key just checked.
      reservas::CargarGrilla(*MSFlexGrid1_, valor);
      if (FaltaDato(valor)) {
        ErrorValidacion_ = true;
        mensaje = QString::fromUtf8(campo->mensaje);
        break;
      }
      // This closes the key field and opens the rest. The focus-out handling in eventFilter relies
      // on that.
      DetalleOn(true);
      Recordset rs;
      bool hay = false;
      EjecutarIgnorando({[&] {
        hay = cn.BuscarRegistro(kTablaHuesped, ClaveHuesped(valor), QStringLiteral("NroDocumento"), rs, 8, QString(),
                                true);
      }});
      // While saving, the key check only validates. Copying the stored row here would overwrite
      // the edits being saved.
      if (Grabando_) return;  // the user's edits are what a save writes
      LimpiarLeyenda();
      // descartado_ is used once and cleared whatever this check finds.
      const QString descartado = std::exchange(descartado_, QString());
      if (!hay) {
        filaCargada_.reset();
        if (!descartado.isEmpty() && ClaveHuesped(valor) == descartado) {
          inicializa();
          return;
        }
        // An unknown key goes to the registry. The baseline is taken afterwards, so what the
        // registry filled in does not count as the user's change.
        cmdAfip_Click();
        TomarBase();
        return;
      }
      // Each code field is checked right after its copy, so its description matches the value just
      // copied.
      CopiarColumna(rs, QStringLiteral("Nombre"), QStringLiteral("nombre"));
      CopiarColumna(rs, QStringLiteral("Domicilio"), QStringLiteral("domicilio"));
      CopiarColumna(rs, QStringLiteral("Localidad"), QStringLiteral("localidad"));
      CopiarColumna(rs, QStringLiteral("CPostal"), QStringLiteral("cpostal"));
      CopiarColumna(rs, QStringLiteral("IdProvincia"), QStringLiteral("idprovincia"));
      CampoValida(Campo(QStringLiteral("idprovincia")));
      CopiarColumna(rs, QStringLiteral("idCondIva"), QStringLiteral("idcondiva"));
      CampoValida(Campo(QStringLiteral("idcondiva")));
      CopiarColumna(rs, QStringLiteral("TipoDocumento"), QStringLiteral("TipoDocumento"));
      CampoValida(Campo(QStringLiteral("TipoDocumento")));
      CopiarColumna(rs, QStringLiteral("Telefonos"), QStringLiteral("telefonos"));
      CopiarColumna(rs, QStringLiteral("eMail"), QStringLiteral("email"));
      filaCargada_.reset();
      EjecutarIgnorando({[&] { filaCargada_ = LeerFila(rs); }});
      TomarBase();
      return;
    }
  }
  Reportar(texto, mensaje);
}

// Stops at the first field that fails, which Reportar has already shown and focused.
bool FrmEditHuespedcfg::DatosValidos() {
  ErrorValidacion_ = false;
  for (QLineEdit* t : Txtfields()) {
    CampoValida(t);
    if (ErrorValidacion_) break;
  }
  return !ErrorValidacion_;
}

// A ConsultarPadron hook, when set, replaces the built-in registry lookup completely.
void FrmEditHuespedcfg::cmdAfip_Click() {
  if (ConsultarPadron) {
    ConsultarPadron(*this);
    return;
  }
  auto leyenda = [this](const QString& texto) {
    // repaint() paints the caption at once, because the lookup runs before control goes back to
    // the event loop.
    LblProceso_->setText(texto);
    LblProceso_->repaint();
  };
  // The fields change only when the whole lookup succeeded.
  auto aplicar = [this](const ResultadoPadron& r) {
    for (const auto& [campo, valor] : r.Campos)
      if (QLineEdit* t = Campo(campo)) t->setText(valor);
    for (const QString& campo : {QStringLiteral("idprovincia"), QStringLiteral("idCondIva"),
                                 QStringLiteral("TipoDocumento")})
      CampoValida(Campo(campo));
  };
  const ResultadoPadron r = ConsultaPadron().Consultar(Campo(QStringLiteral("NroDocumento"))->text(), leyenda, aplicar);
  // A failed lookup leaves its message on a white background. LimpiarLeyenda turns the background
  // fill off again for the next guest.
  if (r.HayError) {
    QPalette p = LblProceso_->palette();
    p.setColor(QPalette::Window, Qt::white);
    LblProceso_->setPalette(p);
    LblProceso_->setAutoFillBackground(true);
    LblProceso_->repaint();
  }
}

QString FrmEditHuespedcfg::CodProvincia(const QString& prov) const { return tamblor::CodProvincia(prov); }

// ---- Save and delete ----

void FrmEditHuespedcfg::ActualizarDatos() {
  sentencias_ = QStringList{QString()};
  Grabando_ = true;
  QString clave;
  bool existe = false;
  EjecutarIgnorando({[&] { clave = ClaveHuesped(Campo(QStringLiteral("NroDocumento"))->text()); }});
  // A delete needs the guest to be stored; otherwise it ends with ErrorValidacion_ set, so BORRAR
  // keeps the form.
  if (Baja_) {
    EjecutarIgnorando({[&] {
      Recordset rs;
      existe = gConexion().BuscarRegistro(kTablaHuesped, clave, QStringLiteral("NroDocumento"), rs, 8, QString(), true);
    }});
    // A delete never saves the fields first.
    if (!existe) {
      ErrorValidacion_ = true;
      MsgBox(QStringLiteral("El huesped no está registrado: no hay nada que eliminar."), mb::Information,
             QStringLiteral("Aviso"));
      return;
    }
    Borrar();
    return;
  }
  // Nothing is written when a value is longer than its column.
  if (!LargosValidos()) return;
  // The field texts are taken before the loop, so every retry writes the same values.
  std::vector<std::pair<QString, QString>> campos;
  for (QLineEdit* t : Txtfields()) campos.emplace_back(AyudaFormularios::CampoDatos(t), t->text());
  ErrorValidacion_ = true;  // until the row is written
  AccesoDatos& cn = gConexion();
  for (;;) {
    // The row is checked and written under one lock; no box waits for the
    // user while it is held.
    FilaHuesped enArchivo;
    if (!AbrirGrabacion(clave, existe, enArchivo)) return;
    // The loaded guest is gone from the table. Yes drops the loaded row, so the next pass saves
    // the fields as a new guest.
    if (filaCargada_ && !existe) {
      DeshacerGrabacion();
      if (MsgBox(PreguntaHuespedEliminado(clave), mb::YesNo | mb::Exclamation | mb::DefaultButton2, kTituloPregunta) !=
          mb::Yes)
        return;
      filaCargada_.reset();
      continue;
    }
    // Someone else changed the row since it was loaded. Yes takes their row as the new base and
    // retries, which overwrites it. No reloads their values into the form. Cancel keeps the form
    // as it is.
    if (filaCargada_ && !MismaFila(*filaCargada_, enArchivo)) {
      DeshacerGrabacion();
      const int respuesta = MsgBox(PreguntaModificadoEnOtroPuesto(clave),
                                   mb::YesNoCancel | mb::Exclamation | mb::DefaultButton3, kTituloPregunta);
      if (respuesta == mb::Yes) {
        filaCargada_ = enArchivo;
        continue;
      }
      if (respuesta == mb::No) RecargarHuesped();
      ErrorValidacion_ = true;
      return;
    }
    // A guest typed as new was stored meanwhile from another station. Yes loads that guest; either
    // answer leaves the save undone.
    if (!filaCargada_ && existe) {
      DeshacerGrabacion();
      if (MsgBox(PreguntaRegistradoEnOtroPuesto(clave), mb::YesNo | mb::Exclamation | mb::DefaultButton2,
                 kTituloPregunta) == mb::Yes)
        RecargarHuesped();
      ErrorValidacion_ = true;
      return;
    }
    // The loop leaves with the transaction from AbrirGrabacion still open, and the row is neither
    // missing nor changed.
    break;
  }
  bool hayError = false, enviado = false;
  long nroError = 0;
  QString sql, textoError;
  EjecutarIgnorando({
      [&] { sentencias_ = SentenciasGrabarHuesped(campos, existe); },
      [&] {
        enviado = true;
        GActualizarDatoScript(sentencias_, hayError, nroError, false, false, sql, textoError, true);
      },
  });
  // A failed batch was rolled back by the runner, this transaction with it:
  // nothing is left to commit.
  if (hayError) return;
  // The statements failed to build before they were run, so the open transaction is rolled back
  // here.
  if (!enviado) {
    DeshacerGrabacion();
    return;
  }
  // The error list is cleared before the commit, so only the commit's own errors are counted.
  ErroresADO& errores = cn.ConexionADO().Errors();
  errores.Clear();
  cn.EjecutarSQL(QStringLiteral("COMMIT TRANSACTION"));
  if (errores.Count() > 0) {
    const long nro = errores.Item(0).NativeError;
    const QString descripcion = errores.PrimeraDescripcion();
    DeshacerGrabacion();
    QString proceso;
    GrabarError(sql, proceso, nro, descripcion);
    MsgBox(descripcion, mb::Critical | mb::OKOnly, QStringLiteral("Aviso al Operador!"));
    return;
  }
  ErrorValidacion_ = false;
}

// Returns true with a transaction open, having read the guest's row. The caller must then commit
// or call DeshacerGrabacion. On false the transaction is already rolled back (when it was begun),
// and the error has been logged and shown.
bool FrmEditHuespedcfg::AbrirGrabacion(const QString& clave, bool& existe, FilaHuesped& fila) {
  AccesoDatos& cn = gConexion();
  ErroresADO& errores = cn.ConexionADO().Errors();
  const QString leer = SentenciaLeerParaGrabar(clave);
  bool abierta = false;
  auto fallo = [&](const QString& sql) {
    const long nro = errores.Count() > 0 ? errores.Item(0).NativeError : 0;
    const QString descripcion = errores.PrimeraDescripcion();
    errores.Clear();
    if (abierta) DeshacerGrabacion();
    QString proceso;
    GrabarError(sql, proceso, nro, descripcion);
    MsgBox(descripcion, mb::Critical | mb::OKOnly, QStringLiteral("Aviso al Operador!"));
    return false;
  };
  // What an earlier caller left in the list is not this save's error.
  errores.Clear();
  cn.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION"));
  // The transaction is begun for the locked read: the record names it, and
  // with it the guest, as a lock wait's failure is told there.
  if (errores.Count() > 0) return fallo(QStringLiteral("BEGIN TRANSACTION \r") + leer);
  abierta = true;
  Recordset rs;
  cn.AbrirRecordset(leer, rs, nullptr, 0, 1, -1, true);
  if (errores.Count() > 0 || !rs.Abierto()) return fallo(leer);
  existe = !rs.Eof();
  // A failure while reading the row is added as a connection error, so fallo reports it after the
  // recordset has been closed.
  try {
    if (existe) fila = LeerFila(rs);
  } catch (const Error& e) {
    errores.Agregar(ErrorADO{e.Numero(), e.Descripcion(), QString()});
  }
  cn.CerrarRecordset(rs);
  if (errores.Count() > 0) return fallo(leer);
  return true;
}

// Each step runs on its own, so the errors are cleared even if the rollback fails.
void FrmEditHuespedcfg::DeshacerGrabacion() {
  AccesoDatos& cn = gConexion();
  EjecutarIgnorando({[&] { cn.EjecutarSQL(QStringLiteral("ROLLBACK TRANSACTION")); }});
  EjecutarIgnorando({[&] { cn.ConexionADO().Errors().Clear(); }});
}

// With Grabando_ cleared, the key check goes past its saving return and copies the stored row into
// the fields. The caller's state is restored afterwards.
void FrmEditHuespedcfg::RecargarHuesped() {
  const bool grabando = Grabando_;
  Grabando_ = false;
  CampoValida(Campo(QStringLiteral("NroDocumento")));
  Grabando_ = grabando;
}

// A guest with active reservations, or whose reservations cannot be read, is not deleted.
// ErrorValidacion_ stays set on every failure, so BORRAR keeps the form.
void FrmEditHuespedcfg::Borrar() {
  AccesoDatos& cn = gConexion();
  const QString clave = ClaveHuesped(Campo(QStringLiteral("NroDocumento"))->text());
  const QString titulo = QStringLiteral("Aviso");
  ErrorValidacion_ = true;  // until the row is gone

  cn.ConexionADO().Errors().Clear();
  Recordset rs;
  const bool leido = cn.AbrirRecordset(SentenciaReservasActivas(clave), rs, nullptr, 0, 1, -1, true) &&
                     cn.ConexionADO().Errors().Count() == 0;
  if (!leido) {
    MsgBox(QStringLiteral("No se pudieron verificar las reservas del huesped; no se eliminó.\n") + cn.ConexionADO().Errors().PrimeraDescripcion(),
           mb::Critical, titulo);
    cn.ConexionADO().Errors().Clear();
    return;
  }
  const bool activas = !rs.Eof();
  cn.CerrarRecordset(rs);
  if (activas) {
    MsgBox(QStringLiteral("No se puede eliminar el huesped ya que tiene reservas activas!"), mb::Critical, titulo);
    return;
  }

  long afectados = 0;
  // afectados is 0 when no row matched, for example when the guest was deleted elsewhere after the
  // check.
  cn.EjecutarSQL(SentenciaBorrarHuesped(clave), &afectados);
  if (cn.ConexionADO().Errors().Count() > 0) {
    MsgBox(cn.ConexionADO().Errors().PrimeraDescripcion(), mb::Critical, titulo);
    cn.ConexionADO().Errors().Clear();
    return;
  }
  if (afectados == 0) {
    MsgBox(QStringLiteral("El huesped no está registrado: no hay nada que eliminar."), mb::Information, titulo);
    return;
  }
  ErrorValidacion_ = false;
  MsgBox(QStringLiteral("Eliminado correctamente!"), mb::Information, titulo);
}

// ---- Toolbar ----

void FrmEditHuespedcfg::Comvix1_click(const QString& BTag) {
  pCancelar = false;
  pAceptar = false;
  const QString comando = BTag.toUpper();
  const Manejador manejador = [](const Error& e) {
    return gUtil().TratarError(e, -1, QStringLiteral("Comvix1_Click"));
  };
  auto paso = [&](const std::function<void()>& f) { return EjecutarPaso(f, manejador); };

  if (comando == QLatin1String("NUEVO")) {
    paso([&] { inicializa(); }) && paso([&] {
      Alta_ = true;
      Baja_ = false;
      Modificacion_ = false;
    }) && paso([&] {
      // The key field is proposed as SiguienteCodigo of the largest idhabitacion whose first
      // character is a space.
      const Variante maximo = gConexion().MaximoValor(QStringLiteral("H_MA_HABITACIONES"), QStringLiteral("idhabitacion"),
                                                      QStringLiteral("  SUBSTRING(IDHABITACION,1,1) = ' '"));
      Campo(QStringLiteral("NroDocumento"))->setText(SiguienteCodigo(maximo.ATexto()));
    }) && paso([&] { EnfocarClave(); });
  } else if (comando == QLatin1String("BORRAR")) {
    // The default button is No, so Enter on the question does not delete.
    if (MsgBox(QStringLiteral("Confirma la baja de este registro?"), mb::YesNo | mb::Exclamation | mb::DefaultButton2,
               QStringLiteral("Atención!")) != mb::Yes)
      return;
    Alta_ = false;
    Baja_ = true;
    Modificacion_ = false;
    paso([&] { ActualizarDatos(); });
    // Delete mode ends with the command: a later GRABAR only saves.
    Grabando_ = false;
    Baja_ = false;
    // A failed delete keeps the fields as they were.
    if (ErrorValidacion_) return;
    paso([&] { inicializa(); }) && paso([&] { EnfocarClave(); });
  } else if (comando == QLatin1String("GRABAR")) {
    // Grabando_ stays set through the checks, so checking the key does not reload the stored row
    // over the edits.
    Grabando_ = true;
    bool valido = false;
    if (paso([&] { valido = DatosValidos() && !ErrorValidacion_; }) && valido &&
        paso([&] { ActualizarDatos(); }) && !ErrorValidacion_) {
      // A failed save keeps the fields as the user left them.
      paso([&] { inicializa(); }) && paso([&] { EnfocarClave(); }) && paso([&] { pAceptar = true; });
    }
    Grabando_ = false;
  } else if (comando == QLatin1String("PLANILLA")) {
    paso([&] {
      gVisorListado().MostrarListado(QStringLiteral("SELECT * FROM H_VT_HABITACIONES"), gConexion().CadenaConexion(),
                                     QStringLiteral("Habitaciones"));
    });
  } else if (comando == QLatin1String("CONSULTAR")) {
    paso([&] { ConsultaCampo(); });
  } else if (comando == QLatin1String("CERRAR")) {
    // The question comes first; Form_Unload then closes without asking again.
    if (!ConfirmarCierre()) return;
    paso([&] { Form_Unload(); }) && paso([&] { pCancelar = true; });
  } else if (comando == QLatin1String("CANCELAR")) {
    // Yes clears the form without saving; No keeps the entry.
    if (MsgBox(QStringLiteral("¿Realmente desea abandonar la carga de datos?"),
               mb::YesNo | mb::Question | mb::DefaultButton2, QStringLiteral("Aviso al Operador")) == mb::Yes) {
      paso([&] { inicializa(); }) && paso([&] { EnfocarClave(); });
    }
  }
}

// ---- Field lookups ----

void FrmEditHuespedcfg::ConsultaCampo() {
  QLineEdit* campo = CampoActual_;
  if (!campo) return;
  const QString tag = campo->property("Tag").toString();
  if (tag.isEmpty()) return;
  auto es = [&](const char* t) { return tag.compare(QLatin1String(t), Qt::CaseInsensitive) == 0; };
  Lib_ClsCons3& consultas = gConsultas3();
  auto buscar = [&](const QString& campoDevuelto, const QString& sql) {
    consultas.CampoDevuelto = campoDevuelto;
    QString campoBusqueda, where;
    consultas.ConsultaSearch(sql, &consultas.CmpsDevueltos, QString(), &campoBusqueda, &where, QString(), false,
                             QString());
    return consultas.ValorDevuelto.ATexto();
  };

  QString resultado;
  // ConsLotes looks nothing up, so the blank result below ends the call.
  if (es("ConsLotes")) {
  } else if (es("CLASES_PRECIOS")) {
    consultas.CampoDevuelto.clear();
    Coleccion opciones{Variante("Costo")};
    for (int n = 1; n <= 8; ++n) opciones.emplace_back(QStringLiteral("Precio%1").arg(n));
    const QString elegida = consultas.MenuOpciones(QStringLiteral("Clases de Precios"), opciones);
    // "Costo" gives "0"; "Precio7" gives its last character, "7".
    if (elegida.compare(QLatin1String("Costo"), Qt::CaseInsensitive) == 0)
      resultado = QStringLiteral("0");
    else if (!elegida.isEmpty())
      resultado = elegida.right(1);
  } else if (es("FECHA")) {
    if (gUtil().SeleccionarFecha(gFechaElegida)) resultado = gFechaElegida;
  } else if (es("ESTADOS_CFG")) {
    // The code starts after the 8-character "HESTADO_" prefix, so a key "HESTADO_12" gives "12".
    resultado = buscar(QStringLiteral("Codigo"),
                       QStringLiteral("SELECT SUBSTRING(clave,9,5) as Codigo,valor FROM TA_CONFIGURACION WHERE CLAVE "
                                      "LIKE 'HESTADO_%'"));
  } else if (es("H_MA_HABITACIONES")) {
    resultado = buscar(QStringLiteral("IdHabitacion"), QStringLiteral("SELECT IdHabitacion,Nombre FROM H_MA_HABITACIONES"));
  } else if (es("H_TA_TIPOHABITACION")) {
    resultado = buscar(QStringLiteral("idtipo"), QStringLiteral("SELECT idtipo,descripcion FROM H_TA_TIPOHABITACION"));
  } else if (es("H_HUESPED")) {
    resultado = buscar(QStringLiteral("NroDocumento"), QStringLiteral("SELECT NroDocumento,Nombre FROM H_HUESPED"));
  } else if (es("V_MA_ARTICULOS")) {
    QString tabla = QStringLiteral("V_MA_Articulos"), texto = campo->text(), sucursal, auxiliar, cliente;
    SubConsultaLike(tabla, texto, resultado, 0, consultaPorCodigo_, QString(), sucursal, auxiliar, cliente);
    consultas.CampoDevuelto = QStringLiteral("IdArticulo");
    resultado = consultas.ValorDevuelto.ATexto();
  } else if (es("MA_CUENTAS")) {
    const QString dato = AyudaFormularios::CampoDatos(campo);
    const bool contable = dato.compare(QLatin1String("CUENTACONTABLE"), Qt::CaseInsensitive) == 0 ||
                          dato.compare(QLatin1String("CUENTACONTABLEC"), Qt::CaseInsensitive) == 0;
    QString tabla = QStringLiteral("ma_cuentas"), texto = campo->text(), sucursal, auxiliar, cliente;
    SubConsultaLike(tabla, texto, resultado, 0, false,
                    contable ? QStringLiteral("  TITULO = 0 ") : QStringLiteral("  TIPOVISTA = 'PR' "), sucursal,
                    auxiliar, cliente);
  } else {
    QString tabla = tag, descripcion, extra;
    QConsulta(tabla, descripcion, resultado, extra, true, QString());
  }

  if (resultado.trimmed().isEmpty()) return;
  if (es("COMPROBANTES")) return;
  // A date is taken from gFechaElegida, which SeleccionarFecha filled; every other value is
  // trimmed.
  campo->setText(es("FECHA") ? gFechaElegida : resultado.trimmed());
  if (campo->objectName().compare(QLatin1String("txtfields"), Qt::CaseInsensitive) == 0)
    Txtfields_KeyDown(campo->property("Index").toInt(), 13);
}

// ---- Field events ----

void FrmEditHuespedcfg::Txtfields_GotFocus(int Index, bool seleccionar) {
  QLineEdit* t = Txtfields_[static_cast<size_t>(Index)];
  IndiceActual_ = Index;
  CampoActual_ = t;
  pendiente_[static_cast<size_t>(Index)] = true;
  // A stored code is padded ("  16"): only the whole text selected is typed over.
  if (seleccionar) t->selectAll();
  PintarFondo(t, ColorPlataforma(gCFondo));
  Comvix1_->consultaenabled(!t->property("Tag").toString().trimmed().isEmpty());
}

void FrmEditHuespedcfg::Txtfields_LostFocus(int Index, bool validar) {
  QLineEdit* t = Txtfields_[static_cast<size_t>(Index)];
  // The focus colour is removed whether or not the field is checked.
  PintarFondo(t, Qt::white);
  auto pendiente = pendiente_[static_cast<size_t>(Index)];
  if (!pendiente || !validar) return;
  pendiente = false;
  // Clearing the window closes the field it leaves: the user did not leave it.
  if (!t->isEnabled()) return;
  // A failed check taking the focus back does not check the field it leaves.
  if (reportando_ == 0) CampoValida(t);
}

bool FrmEditHuespedcfg::Txtfields_KeyDown(int Index, int KeyCode) {
  QLineEdit* t = Txtfields_[static_cast<size_t>(Index)];
  if (!gAyudaForm().EsTeclaAceptar(KeyCode)) return false;
  // Cleared first: the key's check closes the key field, and the focus it
  // loses then must not check it again.
  pendiente_[static_cast<size_t>(Index)] = false;
  CampoValida(t);
  const bool esClave = AyudaFormularios::CampoDatos(t).compare(QLatin1String("NroDocumento"), Qt::CaseInsensitive) == 0;
  // A field that failed keeps the focus. The key field is never moved on from, because its check
  // has just opened the other fields.
  if (!ErrorValidacion_ && !esClave) gAyudaForm().PasarSiguiente(KeyCode, t);
  Comvix1_->consultaenabled(!t->property("Tag").toString().trimmed().isEmpty());
  return true;  // Enter is never typed into a field
}

bool FrmEditHuespedcfg::eventFilter(QObject* objeto, QEvent* e) {
  auto* t = qobject_cast<QLineEdit*>(objeto);
  const int Index = t ? t->property("Index").toInt() : -1;
  // Only this form's own fields are handled; any other object, or a field whose Index no longer
  // matches its slot, goes to the base class.
  if (!t || Index < 0 || Index >= static_cast<int>(Txtfields_.size()) || Txtfields_[static_cast<size_t>(Index)] != t)
    return QDialog::eventFilter(objeto, e);
  switch (e->type()) {
    case QEvent::FocusIn: {
      // Coming back from a lookup or a message is no new visit to the field:
      // what the user typed stays as it was, not selected for overwriting.
      const auto razon = static_cast<QFocusEvent*>(e)->reason();
      // The text is selected when a different field is entered, or when the same field is entered
      // by Tab, click or shortcut. It is not selected when the window or a popup gives the focus
      // back.
      Txtfields_GotFocus(Index, t != CampoActual_ ||
                                    (razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason));
      break;
    }
    case QEvent::FocusOut: {
      // Only a move to another control of this window checks the field.
      const auto razon = static_cast<QFocusEvent*>(e)->reason();
      const bool clave = t->isEnabled() && AyudaFormularios::CampoDatos(t).compare(QLatin1String("NroDocumento"),
                                                                                   Qt::CaseInsensitive) == 0;
      // Switching to another application or opening a popup does not check the field.
      Txtfields_LostFocus(Index, razon != Qt::ActiveWindowFocusReason && razon != Qt::PopupFocusReason);
      // Tab chose its target while the fields were still closed; once the
      // key's check has opened them, the next field is where Tab goes.
      if (clave && !t->isEnabled() && (razon == Qt::TabFocusReason || razon == Qt::BacktabFocusReason)) {
        // Deferred until Qt has finished moving the focus. The next open field gets the focus only
        // if it did not already land in a line edit.
        QTimer::singleShot(0, this, [this, Index] {
          for (size_t i = static_cast<size_t>(Index) + 1; i < Txtfields_.size(); ++i) {
            if (!Txtfields_[i]->isEnabled()) continue;
            if (qobject_cast<QLineEdit*>(QApplication::focusWidget()) == nullptr)
              gAyudaForm().EnfocarControl(Txtfields_[i]);
            break;
          }
        });
      }
      break;
    }
    case QEvent::KeyPress: {
      auto* k = static_cast<QKeyEvent*>(e);
      // Enter is handled as accepting the field and is never passed on.
      if (Txtfields_KeyDown(Index, k->key())) return true;
      if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
        // FiltrarTecla takes the character by reference; a 0 coming back means the key is dropped.
        int ascii = k->text().at(0).unicode();
        gAyudaForm().FiltrarTecla(t, ascii);
        if (ascii == 0) return true;
      }
      break;
    }
    default:
      break;
  }
  return QDialog::eventFilter(objeto, e);
}

void FrmEditHuespedcfg::keyPressEvent(QKeyEvent* e) {
  // Function keys go to the toolbar with a modifier mask: Shift 1, Ctrl 2, Alt 4, so Ctrl+Shift
  // gives 3.
  const int codigo = Comvix::CodigoTeclaFuncion(e->key());
  const int shift = (e->modifiers() & Qt::ShiftModifier ? 1 : 0) | (e->modifiers() & Qt::ControlModifier ? 2 : 0) |
                    (e->modifiers() & Qt::AltModifier ? 4 : 0);
  if (codigo != 0 && Comvix1_->ManejarTecla(codigo, shift)) {
    e->accept();
    return;
  }
  // The editor ends through CERRAR or its close box only: Esc would drop
  // what the user typed without a word.
  if (e->key() == Qt::Key_Escape) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

}  // namespace tamblor
