/*
 * Main window that lists guests from H_HUESPED in a VrDbGrid and opens the modal FrmEditHuespedcfg
 * editor for them. The constructor lays out the widgets in twips and wires the buttons and grid
 * events. Form_Load then sets up the connection and the grid's look, and CargarDatos fills the
 * grid. The Articulos button, a double-click or Enter on the grid all go through AbrirEditor. That
 * call passes the current row's document number as the editor's key, or opens the editor empty
 * when the row holds no guest. Closing this window ends the program.
 */
#include "guests/FrmEditHuesped.h"

#include "core/BarraEstado.h"
#include "core/Inicio.h"
#include "grid/VrDbGrid.h"
#include "guests/FrmEditHuespedcfg.h"
#include "datos/AyudaFormularios.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/Programa.h"
#include "platform/Regional.h"
#include "platform/Utilidades.h"
#include "platform/VentanaEspera.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

namespace tamblor {

namespace {

// Designer positions and sizes are in twips.
constexpr int Px(double twips) { return static_cast<int>(twips / kTwipsPorPixel); }

// The grid shows at most 2000 guests. The column order matters: kColumnaId and kColumnaDocumento
// index into it, so moving ID or NroDocumento in this SELECT must move those constants too.
const QString kSentenciaLista =
    QStringLiteral("SELECT TOP 2000 ID,NroDocumento,Nombre,Domicilio,Localidad,Telefonos,Email FROM H_HUESPED");

// Column 0 is the grid's row-number column; the document number follows ID.
constexpr int kColumnaId = 1;
// AbrirEditor reads the guest's key from this column and hands it to the editor as pIdArticulo.
constexpr int kColumnaDocumento = 2;

}  // namespace

// Widgets get fixed twip positions. The grid is only moved here; Form_Resize sets its size on
// every resize.
FrmEditHuesped::FrmEditHuesped(QWidget* padre) : QMainWindow(padre) {
  setObjectName(QStringLiteral("FrmEditHuesped"));
  setWindowTitle(QStringLiteral("Actualizacion de Huespedes"));
  auto* centro = new QWidget(this);
  setCentralWidget(centro);

  CmdArticulos_ = new QPushButton(QStringLiteral("&Actualización de Huesped"), centro);
  CmdArticulos_->setObjectName(QStringLiteral("CmdArticulos"));
  CmdArticulos_->setGeometry(Px(240), Px(120), Px(2535), Px(615));
  CmdSalir_ = new QPushButton(QStringLiteral("&Salir"), centro);
  CmdSalir_->setObjectName(QStringLiteral("CmdSalir"));
  CmdSalir_->setGeometry(Px(2880), Px(120), Px(1335), Px(615));
  // Enter presses the button that has the focus, as Space does.
  CmdArticulos_->setAutoDefault(true);
  CmdSalir_->setAutoDefault(true);
  CmbAcciones_ = new QComboBox(centro);
  CmbAcciones_->setObjectName(QStringLiteral("CmbAcciones"));
  CmbAcciones_->setGeometry(Px(4400), Px(240), Px(3000), Px(375));
  Lblinfo_ = new QLabel(QStringLiteral("..."), centro);
  Lblinfo_->setObjectName(QStringLiteral("Lblinfo"));
  Lblinfo_->setGeometry(Px(7600), Px(240), Px(3000), Px(375));
  VrDbGrid1_ = new VrDbGrid(centro);
  VrDbGrid1_->setObjectName(QStringLiteral("VrDbGrid1"));
  VrDbGrid1_->move(Px(120), Px(960));

  sbStatusBar_ = new QStatusBar(this);
  sbStatusBar_->setObjectName(QStringLiteral("sbStatusBar"));
  setStatusBar(sbStatusBar_);
  // The regional short date goes in a permanent widget, so it stays at the right end of the bar
  // while the panels change.
  CrearPanelesEstado(sbStatusBar_);
  auto* fecha = new QLabel(FechaCortaRegional(QDate::currentDate()), sbStatusBar_);
  sbStatusBar_->addPermanentWidget(fecha);

  // A double-click goes through CmdArticulos_Click, so it opens the editor like the button,
  // without moving the focus to the name field.
  connect(CmdArticulos_, &QPushButton::clicked, this, &FrmEditHuesped::CmdArticulos_Click);
  connect(CmdSalir_, &QPushButton::clicked, this, &FrmEditHuesped::CmdSalir_Click);
  connect(VrDbGrid1_, &VrDbGrid::MsFlexGridDblClick, this, &FrmEditHuesped::VrDbGrid1_MsFlexGridDblClick);
  connect(VrDbGrid1_, &VrDbGrid::MSFlexGridKeyDown, this, &FrmEditHuesped::VrDbGrid1_MSFlexGridKeyDown);
  // Wires the row-marking handlers declared with the window; the marking flags are members of this
  // window.
  ConectarMarcado();
  // Wide enough for every toolbar button, the search box's cue and all the
  // list's columns on a 1366 x 768 screen; never beyond the screen.
  QSize tamano(1366, 720);
  // The window is cut only to the available size. On a 1280 x 1024 screen whose work area is 1280
  // x 984, the result is 1280 x 720.
  if (const QScreen* pantalla = screen()) tamano = tamano.boundedTo(pantalla->availableGeometry().size());
  resize(tamano);
}

FrmEditHuesped::~FrmEditHuesped() = default;

// The grid's look is set before CargarDatos fills it, and the grid takes the focus last, once the
// rows are there.
void FrmEditHuesped::Form_Load() {
  QString cadena;
  MsFlexGrid& g = VrDbGrid1_->MsFlexGrid();
  // Inicializar ends the program itself when it cannot connect.
  EjecutarIgnorando({
      [&] { Inicializar(false, QString(), cadena, 3); },
      [&] { g.FijarPropiedad(52, Variante(1)); },
      [&] { g.FijarPropiedad(51, Variante(false)); },
      [&] { g.FillStyle(1); },
      [&] { g.FijarPropiedad(23, Variante(0)); },
      [&] { g.FijarPropiedad(24, Variante(0)); },
      [&] { g.FijarPropiedad(47, Variante(0)); },
      [&] {
        // A slightly smaller type, so that the guests' seven columns fit the window.
        QFont letra = g.vista()->font();
        // For example, a 10 pt font becomes 9 pt.
        letra.setPointSizeF(letra.pointSizeF() * 0.9);
        g.vista()->setFont(letra);
      },
      [&] { CargarStatusBar(sbStatusBar_, QString()); },
      [&] { g.FijarPropiedad(47, Variante(1)); },
      [&] { CargarDatos(QString()); },
      [&] { g.SetFocus(); },
  });
}

// IdLista is taken but not read. The handler closes the wait window before passing the error to
// TratarError, so a failing step does not leave the wait window on screen.
void FrmEditHuesped::CargarDatos(const QString& IdLista) {
  (void)IdLista;
  VentanaEspera& espera = gEspera();
  const Manejador manejador = [&espera](const Error& e) {
    espera.CerrarEspera();
    return gUtil().TratarError(e, -1, QStringLiteral("Cargar Datos"));
  };
  EjecutarPasos(
      {
          [&] { espera.MostrarEspera(QStringLiteral("Cargando"), 1); },
          [&] { espera.ActualizarEspera(0); },
          [&] { Lblinfo_->setVisible(false); },
          [&] { espera.ActualizarEspera(0, QStringLiteral("Cargando Datos")); },
          [&] { VrDbGrid1_->SQL(kSentenciaLista); },
          [&] { VrDbGrid1_->Columnas(false); },
          [&] { VrDbGrid1_->LoadVrDBGrid(); },
          [&] { espera.CerrarEspera(); },
      },
      manejador);
}

// The width leaves 200 twips and the height leaves the button, the status bar and 800 twips. Both
// are clamped at 0, so a very small window gives the grid size zero instead of a negative size.
void FrmEditHuesped::Form_Resize() {
  EjecutarIgnorando({
      [&] { VrDbGrid1_->resize(std::max(0, width() - Px(200)), VrDbGrid1_->height()); },
      [&] {
        const int alto = height() - CmdArticulos_->height() - sbStatusBar_->height() - Px(800);
        VrDbGrid1_->resize(VrDbGrid1_->width(), std::max(0, alto));
      },
  });
}

// The base class handles the event first, so width() and height() already hold the new size when
// Form_Resize reads them.
void FrmEditHuesped::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  Form_Resize();
}

void FrmEditHuesped::CmdArticulos_Click() { AbrirEditor(false); }

// Shift is a bit mask: 1 is Shift, 2 is Ctrl. With Shift == 3 both flags are set and then cleared
// again by the third test. KeyCode 13 is Enter.
void FrmEditHuesped::VrDbGrid1_MSFlexGridKeyDown(int& KeyCode, int& Shift) {
  // Shift or Ctrl alone; both together mark like no key.
  if (Shift == 1) mayusculas_ = true;
  if (Shift == 2) control_ = true;
  if ((Shift & 3) == 3) mayusculas_ = control_ = false;
  if (KeyCode == 13) AbrirEditor(true);
}

// Order matters here. The first call to the campo lambda calls frm.Txtfields(), which loads the
// editor once and reads pIdArticulo. So pIdArticulo must be cleared or set before any field is
// touched.
void FrmEditHuesped::AbrirEditor(bool conEnter) {
  MsFlexGrid& g = VrDbGrid1_->MsFlexGrid();
  // A row without a guest (the blank row of an empty list or search, the
  // header) opens the editor empty for a new guest: its key is never a
  // header text.
  const bool filaDeHuesped = g.Row() >= g.FixedRows() && g.Row() < g.Rows() &&
                             !g.TextMatrix(g.Row(), kColumnaId).trimmed().isEmpty();
  QString doc;
  FrmEditHuespedcfg frm(this);
  AyudaFormularios& ayuda = gAyudaForm();
  auto campo = [&](const char* nombre) -> QLineEdit* {
    // A data field name the editor does not have gives -1. at() then throws std::out_of_range
    // instead of reading past the vector.
    const int i = ayuda.IndiceCampo(QLatin1String(nombre), frm.Txtfields());
    return frm.Txtfields().at(static_cast<size_t>(i));
  };
  if (!filaDeHuesped) {
    EjecutarIgnorando({
        [&] { frm.pIdArticulo.clear(); },
        [&] { frm.inicializa(); },
        [&] { ayuda.EnfocarControl(campo("nrodocumento")); },
        [&] { dialogos().MostrarModal(frm); },
    });
    return;
  }
  // The document number goes into pIdArticulo first, so the editor's first load reads that guest's
  // row.
  EjecutarIgnorando({
      [&] { doc = g.TextMatrix(g.Row(), kColumnaDocumento).trimmed(); },
      [&] { frm.pIdArticulo = doc; },
      [&] {
        campo("nrodocumento")->setText(conEnter ? doc : g.TextMatrix(g.Row(), kColumnaDocumento).trimmed());
      },
      [&] { frm.CampoValida(campo("nrodocumento")); },
      [&] {
        // With Enter the user lands on the name field; with a click the focus stays wherever the
        // editor puts it.
        if (conEnter) ayuda.EnfocarControl(campo("nombre"));
      },
      [&] { dialogos().MostrarModal(frm); },
  });
}

void FrmEditHuesped::CmdSalir_Click() { close(); }

// The close is always accepted, and Form_Unload then ends the whole program through
// FinalizarPrograma(0).
void FrmEditHuesped::closeEvent(QCloseEvent* e) {
  e->accept();
  Form_Unload();
}

void FrmEditHuesped::Form_Unload() { FinalizarPrograma(0); }

}  // namespace tamblor
