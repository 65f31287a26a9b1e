/*
 * Pages the rows of a SQL statement into an inner flex grid. Around the grid sit a filter bar, a
 * command bar with page buttons and sort buttons, and a status bar. LoadVrDBGrid resets the shared
 * state, then CargarCampos learns the statement's columns and search entries, and CargarPaginas
 * counts the rows and fills the page combo. MostrarPagina then changes that combo's index, which
 * fires cboPagSelect_Click and so CargarGrid, the step that builds the page statement, fills the
 * model and numbers the rows. Navigation, page size, sorting and searching all work by changing
 * paginaActual_, pagesize_, ordenSent_, filtroBusqueda_ or totalRegistros_ and rerunning part of
 * that chain. Keys, clicks and focus on the grid and on the edit box come back out as this
 * control's own signals.
 */
#include "grid/VrDbGrid.h"

#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/Error.h"
#include "platform/Programa.h"
#include "platform/TextoIngresado.h"
#include "platform/Utilidades.h"
#include "util/ErroresEjecucion.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace tamblor {

using namespace grilla;

namespace {

// Case-insensitive matching, used for provider names, toolbar keys, header names and search text.
constexpr auto CI = Qt::CaseInsensitive;
const QColor kAmarillo(255, 255, 0), kBlanco(255, 255, 255), kNegro(0, 0, 0);
const QColor kColorVacio(2, 0, 0);  // the search box's placeholder colour
const QColor kEncontrado(192, 232, 232);
// Header cell colours of the sort column: ActualizarBarras paints with the first when ordenSent_
// is 1 and with the second when it is 2.
const QColor kOrdenAsc(217, 246, 210), kOrdenDesc(238, 214, 238);
// Title of every message box here and of the null-character check in searches.
const QString kTitulo = QStringLiteral("Aviso al Usuario");

// Twips to pixels and back.
int Px(long twips) { return static_cast<int>(std::lround(double(twips) / kTwipsPorPixel)); }
// Pairs with Px, which rounds, so a round trip can drift: Px(1000) gives 67 (66.67 rounded) and
// Tw(67) gives 1005.
long Tw(int px) { return long(px) * kTwipsPorPixel; }

// Opens a read-only recordset; a failure of the statement becomes the error.
void Abrir(const QString& sql, Recordset& rs) {
  AccesoDatos& cn = gConexion();
  // The same argument list is used for every read in this file; rs receives the rows.
  cn.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
  // Open failures land in the connection's error list, as CargarGrid also shows, so the list is
  // checked right after the open.
  cn.ConexionADO().Errors().LanzarPrimero();
}

// A midnight value prints as dd/MM/yyyy only, and any other time adds HH:mm:ss. Values that are
// not dates use the variant's own text.
QString TextoCelda(const Variante& v) {
  if (v.tipo() == Variante::Tipo::Fecha) {
    const QDateTime f = v.AFecha();
    return f.time() == QTime(0, 0) ? f.toString(QStringLiteral("dd/MM/yyyy"))
                                   : f.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  }
  return v.ATexto();
}

// An invalid colour, such as the default {}, leaves that palette role alone, so callers can change
// only the background or only the text.
void Colores(QWidget* w, const QColor& fondo, const QColor& frente) {
  QPalette p = w->palette();
  if (fondo.isValid()) p.setColor(QPalette::Base, fondo);
  if (frente.isValid()) p.setColor(QPalette::Text, frente);
  w->setPalette(p);
}

// The three sort buttons are built this way, each with a standard style icon and a tooltip.
QToolButton* Imagen(QWidget* padre, const char* nombre, QStyle::StandardPixmap icono, const char* ayuda) {
  auto* b = new QToolButton(padre);
  b->setObjectName(QString::fromLatin1(nombre));
  b->setIcon(padre->style()->standardIcon(icono));
  b->setToolTip(QString::fromUtf8(ayuda));
  b->setAutoRaise(true);
  return b;
}

QPushButton* BotonPagina(QWidget* padre, const char* nombre, QStyle::StandardPixmap icono, const char* ayuda) {
  auto* b = new QPushButton(padre);
  b->setObjectName(QString::fromLatin1(nombre));
  b->setIcon(padre->style()->standardIcon(icono));
  b->setToolTip(QString::fromUtf8(ayuda));
  // The fixed width keeps the four page buttons the same size whatever their icons.
  b->setFixedWidth(32);
  return b;
}

// The object name is the item's key. The text keeps its leading spaces, which MarcarMenu and
// MenuElegido swap for a » mark.
QAction* ItemMenu(QMenu* m, const char* texto, const char* clave) {
  QAction* a = m->addAction(QString::fromUtf8(texto));
  a->setObjectName(QString::fromLatin1(clave));
  return a;
}

}  // namespace

// The cue text. Comparing against it is how focus-in, the textChanged handler and BuscarEnGrid
// tell that nothing was typed.
QString VrDbGrid::TextoBuscarVacio() { return QStringLiteral("Ingrese el texto a buscar..."); }

VrDbGrid::VrDbGrid(QWidget* padre) : QWidget(padre) {
  setObjectName(QStringLiteral("VrDbGrid"));
  // The controls must exist first, since every later line uses them.
  CrearControles();
  CrearSelectorColumnas();
  paginaActual_ = 1;
  camposSel_.clear();
  CboRegistros_->setEditText(QString());
  // Disabled until LoadVrDBGrid enables it.
  setEnabled(false);
  txtBuscar_->setText(TextoBuscarVacio());
  Colores(txtBuscar_, {}, kColorVacio);
  // One default entry until LoadVrDBGrid replaces the list with CargarAlias's result.
  listaAlias_.resize(1);
}

VrDbGrid::~VrDbGrid() {
  // Children going away say nothing more to a control that is going too.
  for (QObject* o : std::initializer_list<QObject*>{MSFlexGrid1_, flex_, txtEdit1_, txtBuscar_, cboPagSelect_,
                                                    CboRegistros_})
    o->disconnect(this);
  // eventFilter reads members of this object, and children are destroyed after this body runs, so
  // the filters are removed here.
  for (QObject* o : std::initializer_list<QObject*>{txtEdit1_, txtBuscar_, CboRegistros_->lineEdit(), CboRegistros_})
    o->removeEventFilter(this);
  // The control drops the shared connection when it goes; a later use
  // makes a new, unconnected one.
  LiberarConexion();
}

void VrDbGrid::CrearControles() {
  MSFlexGrid1_ = new TablaFlex(this);
  MSFlexGrid1_->setObjectName(QStringLiteral("MSFlexGrid1"));
  // The model is shared with the MsFlexGrid wrapper, which works on it through the view's current
  // cell.
  modelo_ = new ModeloPagina(this);
  flex_ = new tamblor::MsFlexGrid(MSFlexGrid1_, modelo_, this);

  txtEdit1_ = new QLineEdit(this);
  txtEdit1_->setObjectName(QStringLiteral("txtEdit1"));
  txtEdit1_->setMouseTracking(true);
  txtEdit1_->hide();
  // The filter re-emits this box's clicks, focus, keys and moves as the txtEdit signals.
  txtEdit1_->installEventFilter(this);
  connect(txtEdit1_, &QLineEdit::textChanged, this, [this] { emit txtEditChange(); });

  // Command bar.
  FrmComandos_ = new QFrame(this);
  FrmComandos_->setObjectName(QStringLiteral("FrmComandos"));
  auto* lc = new QHBoxLayout(FrmComandos_);
  lc->setContentsMargins(2, 2, 2, 2);
  cmdPrimero_ = BotonPagina(FrmComandos_, "cmdPrimero", QStyle::SP_MediaSkipBackward, "Primer Página");
  cmdAnterior_ = BotonPagina(FrmComandos_, "cmdAnterior", QStyle::SP_MediaSeekBackward, "Página Anterior");
  cmdSiguiente_ = BotonPagina(FrmComandos_, "cmdSiguiente", QStyle::SP_MediaSeekForward, "Página Siguiente");
  cmdUltimo_ = BotonPagina(FrmComandos_, "cmdUltimo", QStyle::SP_MediaSkipForward, "Última Página");
  lblPagSelect_ = new QLabel(QStringLiteral("Página:"), FrmComandos_);
  lblPagSelect_->setObjectName(QStringLiteral("lblPagSelect"));
  cboPagSelect_ = new QComboBox(FrmComandos_);
  cboPagSelect_->setObjectName(QStringLiteral("cboPagSelect"));
  // The page list comes from FijarCantidad on this model rather than item by item, so a large page
  // count costs no per-item inserts.
  paginas_ = new ModeloNumeros(cboPagSelect_);
  auto* lista = new QListView(cboPagSelect_);
  // With uniform sizes the list view measures one row instead of each of them.
  lista->setUniformItemSizes(true);
  cboPagSelect_->setView(lista);
  cboPagSelect_->setModel(paginas_);
  cboPagSelect_->setMinimumWidth(80);
  lblPaginas_ = new QLabel(FrmComandos_);
  lblPaginas_->setObjectName(QStringLiteral("lblPaginas"));
  cmdColumnas_ = new QPushButton(QStringLiteral("Columnas"), FrmComandos_);
  cmdColumnas_->setObjectName(QStringLiteral("cmdColumnas"));
  // Shown by LoadVrDBGrid only when columnas_ is set.
  cmdColumnas_->hide();
  Shape1_ = new QFrame(FrmComandos_);
  Shape1_->setObjectName(QStringLiteral("Shape1"));
  Shape1_->setFrameShape(QFrame::VLine);
  ImgOrdenN_ = Imagen(FrmComandos_, "ImgOrdenN", QStyle::SP_BrowserReload, "Orden Natural");
  ImgOrdenAsc_ = Imagen(FrmComandos_, "ImgOrdenAsc", QStyle::SP_ArrowUp, "Orden Ascendente");
  ImgOrdenDesc_ = Imagen(FrmComandos_, "ImgOrdenDesc", QStyle::SP_ArrowDown, "Orden Descendente");
  Toolbar2_ = new QToolBar(FrmComandos_);
  Toolbar2_->setObjectName(QStringLiteral("Toolbar2"));
  botonOrden_ = new QToolButton(Toolbar2_);
  botonOrden_->setObjectName(QStringLiteral("Orden"));
  botonOrden_->setText(QStringLiteral("Orden"));
  botonOrden_->setToolTip(QStringLiteral("Opciones de Ordenamiento"));
  // The main part of the button acts on click, and the arrow opens the menu.
  botonOrden_->setPopupMode(QToolButton::MenuButtonPopup);
  auto* menuOrden = new QMenu(botonOrden_);
  // The order of the two items matters: MarcarMenu and MenuElegido treat the first as 1 and the
  // second as 2.
  ItemMenu(menuOrden, "  Ordemaniento Individual", "ActualPage");
  ItemMenu(menuOrden, "  Ordenamiento Múltiple", "AllPage");
  botonOrden_->setMenu(menuOrden);
  Toolbar2_->addWidget(botonOrden_);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdPrimero_, cmdAnterior_, lblPagSelect_, cboPagSelect_,
                                                    cmdSiguiente_, cmdUltimo_, lblPaginas_})
    lc->addWidget(w);
  lc->addStretch(1);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdColumnas_, Shape1_, ImgOrdenN_, ImgOrdenAsc_, ImgOrdenDesc_,
                                                    Toolbar2_})
    lc->addWidget(w);

  // Filter bar.
  FrmFiltros_ = new QFrame(this);
  FrmFiltros_->setObjectName(QStringLiteral("FrmFiltros"));
  auto* lf = new QHBoxLayout(FrmFiltros_);
  lf->setContentsMargins(2, 0, 2, 0);
  Image1_ = new QLabel(FrmFiltros_);
  Image1_->setObjectName(QStringLiteral("Image1"));
  Image1_->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
  txtBuscar_ = new QLineEdit(FrmFiltros_);
  txtBuscar_->setObjectName(QStringLiteral("txtBuscar"));
  txtBuscar_->installEventFilter(this);
  // The cue text shows whole.
  txtBuscar_->setMinimumWidth(txtBuscar_->fontMetrics().horizontalAdvance(TextoBuscarVacio()) + 16);
  CboFiltroCampo_ = new QComboBox(FrmFiltros_);
  CboFiltroCampo_->setObjectName(QStringLiteral("CboFiltroCampo"));
  CboFiltroCampo_->setMinimumWidth(120);
  Label1_ = new QLabel(QStringLiteral("Registros:"), FrmFiltros_);
  Label1_->setObjectName(QStringLiteral("Label1"));
  CboRegistros_ = new QComboBox(FrmFiltros_);
  CboRegistros_->setObjectName(QStringLiteral("CboRegistros"));
  // A typed size is read on Enter by CboRegistros_Enter. NoInsert keeps it out of the list, whose
  // item 0 ("5") is the fallback size in CargarPaginas.
  CboRegistros_->setEditable(true);
  CboRegistros_->setInsertPolicy(QComboBox::NoInsert);
  CboRegistros_->addItems({"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "100", "500", "1000", "2000"});
  // On the line edit, the filter turns Enter into CboRegistros_Enter and drops printable keys that
  // are not ASCII digits.
  CboRegistros_->lineEdit()->installEventFilter(this);
  // Keys typed on the focused combo reach its line edit past that filter.
  CboRegistros_->installEventFilter(this);
  Toolbar1_ = new QToolBar(FrmFiltros_);
  Toolbar1_->setObjectName(QStringLiteral("Toolbar1"));
  Toolbar1_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  botonBuscar_ = new QToolButton(Toolbar1_);
  botonBuscar_->setObjectName(QStringLiteral("BUSCAR"));
  botonBuscar_->setText(QStringLiteral("Buscar"));
  botonBuscar_->setPopupMode(QToolButton::MenuButtonPopup);
  auto* menuBuscar = new QMenu(botonBuscar_);
  ItemMenu(menuBuscar, "  Buscar en Página Actual", "ActualPage");
  ItemMenu(menuBuscar, "  Buscar en todas las Páginas", "AllPage");
  botonBuscar_->setMenu(menuBuscar);
  Toolbar1_->addWidget(botonBuscar_);
  // Clicking the button itself searches in the mode find_ holds, and the menu only changes that
  // mode.
  connect(botonBuscar_, &QToolButton::clicked, this, [this] { Toolbar1_ButtonClick(QStringLiteral("BUSCAR")); });
  // Each action's object name is the key Toolbar1_ButtonClick compares against.
  for (auto [clave, texto] : {std::pair{"ACTUALIZAR", "Actualizar"}, std::pair{"AJUSTACOL", "Ajustar Columnas"},
                              std::pair{"Excel", "Exportar a Excel"}}) {
    QAction* a = Toolbar1_->addAction(QString::fromUtf8(texto));
    a->setObjectName(QString::fromLatin1(clave));
    const QString k = QString::fromLatin1(clave);
    connect(a, &QAction::triggered, this, [this, k] { Toolbar1_ButtonClick(k); });
  }
  for (QWidget* w : std::initializer_list<QWidget*>{Image1_, txtBuscar_, CboFiltroCampo_, Label1_, CboRegistros_})
    lf->addWidget(w);
  lf->addWidget(Toolbar1_);

  StatusBar1_ = new QStatusBar(this);
  StatusBar1_->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1_->setSizeGripEnabled(false);
  panelOrden_ = new QLabel(StatusBar1_);
  panelOrden_->setObjectName(QStringLiteral("Panel1"));
  StatusBar1_->addWidget(panelOrden_, 1);
  // A child of the control, not of the status bar: Reubicar places it over the bar and raises it.
  Pbar_ = new QProgressBar(this);
  Pbar_->setObjectName(QStringLiteral("Pbar"));
  Pbar_->setTextVisible(false);
  Pbar_->resize(100, 15);
  // Shown while CargarPaginas runs and hidden at its end.
  CmdCancel_ = new QPushButton(QStringLiteral("Cancelar carga..."), this);
  CmdCancel_->setObjectName(QStringLiteral("CmdCancel"));
  CmdCancel_->resize(100, 20);
  CmdCancel_->hide();

  // Wiring.
  connect(cmdPrimero_, &QPushButton::clicked, this, &VrDbGrid::cmdPrimero_Click);
  connect(cmdAnterior_, &QPushButton::clicked, this, &VrDbGrid::cmdAnterior_Click);
  connect(cmdSiguiente_, &QPushButton::clicked, this, &VrDbGrid::cmdSiguiente_Click);
  connect(cmdUltimo_, &QPushButton::clicked, this, &VrDbGrid::cmdUltimo_Click);
  // This is the path by which any index change, including MostrarPagina's, loads a page.
  connect(cboPagSelect_, &QComboBox::currentIndexChanged, this, &VrDbGrid::cboPagSelect_Click);
  // activated comes only from user picks, so the setCurrentIndex calls in CargarPaginas and
  // ActualizarBarras do not run CboRegistros_Click.
  connect(CboRegistros_, &QComboBox::activated, this, &VrDbGrid::CboRegistros_Click);
  connect(cmdColumnas_, &QPushButton::clicked, this, [this] {
    // The host's callback is optional; without one the button does nothing.
    if (alElegirColumnas) alElegirColumnas(*this);
  });
  connect(ImgOrdenN_, &QToolButton::clicked, this, &VrDbGrid::ImgOrdenN_Click);
  connect(ImgOrdenAsc_, &QToolButton::clicked, this, &VrDbGrid::ImgOrdenAsc_Click);
  connect(ImgOrdenDesc_, &QToolButton::clicked, this, &VrDbGrid::ImgOrdenDesc_Click);
  connect(CmdCancel_, &QPushButton::clicked, this, &VrDbGrid::CmdCancel_Click);
  // The picked mode goes straight into find_ or order_ through the reference.
  connect(menuBuscar, &QMenu::triggered, this, [this](QAction* a) { MenuElegido(botonBuscar_, a, find_); });
  connect(menuOrden, &QMenu::triggered, this, [this](QAction* a) { MenuElegido(botonOrden_, a, order_); });
  // Placeholder colour while the box holds the cue text or nothing, black once real text is there.
  connect(txtBuscar_, &QLineEdit::textChanged, this, [this](const QString& t) {
    Colores(txtBuscar_, {}, t != TextoBuscarVacio() && !t.isEmpty() ? kNegro : kColorVacio);
  });

  connect(MSFlexGrid1_, &TablaFlex::KeyDown, this, &VrDbGrid::MSFlexGrid1_KeyDown);
  connect(MSFlexGrid1_, &TablaFlex::Click, this, &VrDbGrid::MsFlexGridClick);
  connect(MSFlexGrid1_, &TablaFlex::DblClick, this, &VrDbGrid::MsFlexGridDblClick);
  connect(MSFlexGrid1_, &TablaFlex::GotFocus, this, &VrDbGrid::MsFlexGridGotFocus);
  connect(MSFlexGrid1_, &TablaFlex::LostFocus, this, &VrDbGrid::MsFlexGridLostFocus);
  connect(MSFlexGrid1_, &TablaFlex::KeyPress, this, &VrDbGrid::MSFlexGridKeyPress);
  connect(MSFlexGrid1_, &TablaFlex::KeyUp, this, &VrDbGrid::MSFlexGridKeyUp);
  connect(MSFlexGrid1_, &TablaFlex::MouseDown, this, &VrDbGrid::MSFlexGridMouseDown);
  // EnterCell, LeaveCell, SelChange and RowColChange come from the wrapper as the current cell
  // moves, and the VrDbGrid handlers receive them.
  connect(flex_, &MsFlexGrid::EnterCell, this, &VrDbGrid::MsFlexGridEnterCell);
  connect(flex_, &MsFlexGrid::LeaveCell, this, &VrDbGrid::MSFlexGridLeaveCell);
  connect(flex_, &MsFlexGrid::SelChange, this, &VrDbGrid::MsFlexGridSelChange);
  connect(flex_, &MsFlexGrid::RowColChange, this, &VrDbGrid::MSFlexGridRowColChange);

  // Sizing triggers resizeEvent and so Reubicar.
  resize(600, 400);
}

// ---------------------------------------------------------------- properties

void VrDbGrid::ConString(const QString& valor) {
  AccesoDatos& cn = gConexion();
  // With a connection already open, the new string is not applied and the read of DefaultDatabase
  // is discarded.
  if (cn.Conectado()) {
    (void)cn.ConexionADO().DefaultDatabase();
    return;
  }
  cn.Conectar(false, 3, valor, true, true);
}

void VrDbGrid::SQL(const QString& valor) {
  // The stored statement always ends with a space, and LoadVrDBGrid adds one more.
  sql_ = valor + QStringLiteral(" ");
  Avisar("SQL");
}
void VrDbGrid::PrimaryKey(const QString& valor) {
  primaryKey_ = valor;
  Avisar("PrimaryKey");
}
void VrDbGrid::Find(int valor) {
  find_ = valor;
  Avisar("Find");
  // MarcarMenu throws for any value but 1 or 2. By then find_ already holds the value and Avisar
  // has run.
  MarcarMenu(botonBuscar_, valor);
}
void VrDbGrid::Order(int valor) {
  order_ = valor;
  Avisar("Order");
  // Same order as Find: order_ is stored before MarcarMenu checks the range.
  MarcarMenu(botonOrden_, valor);
}
void VrDbGrid::AlignCommandBar(long valor) {
  alignCommandBar_ = valor;
  Avisar("AlignCommandBar");
  // Moving a bar only takes effect on screen through the layout pass.
  Reubicar();
}
void VrDbGrid::AlignFilterBar(long valor) {
  alignFilterBar_ = valor;
  Avisar("AlignFilterBar");
  Reubicar();
}
void VrDbGrid::Pagesize(qint64 valor) {
  pagesize_ = valor;
  Avisar("PageSize");
}
void VrDbGrid::AnchoColFijo(bool valor) {
  anchoColFijo_ = valor;
  Avisar("AnchoColFijo");
}
void VrDbGrid::CamposSel(const QString& valor) {
  camposSel_ = valor;
  Avisar("CamposSel");
}
void VrDbGrid::Campos(const QString& valor) {
  campos_ = valor;
  Avisar("Campos");
}
void VrDbGrid::OrdinalSel(const QString& valor) {
  ordinalSel_ = valor;
  Avisar("OrdinalSel");
}
void VrDbGrid::Columnas(bool valor) {
  columnas_ = valor;
  Avisar("Columnas");
}
void VrDbGrid::OcultarOrdenar(bool valor) {
  ocultarOrdenar_ = valor;
  Avisar("OcultarOrdenar");
}
void VrDbGrid::OrderBy(const QString& valor) {
  orderBy_ = valor;
  Avisar("OrderBy");
}
void VrDbGrid::OrdenSent(int valor) {
  ordenSent_ = valor;
  Avisar("OrdenSent");
}
void VrDbGrid::FormatDate(int valor) {
  formatDate_ = valor;
  Avisar("FormatDate");
}

void VrDbGrid::MarcarMenu(QToolButton* boton, int valor) {
  const QList<QAction*> items = boton->menu()->actions();
  // Checked before at(), which needs an index of 0 or 1.
  if (valor != 1 && valor != 2) throw ErrorEjecucion(kErrSubindice);
  // Strips an existing mark, so marking the same item twice does not stack it. Both items lose
  // their leading spaces through trimmed.
  auto limpio = [](QAction* a) { return a->text().remove(QStringLiteral("» ")).trimmed(); };
  // With valor 2, the texts "  Buscar en Página Actual" and "  Buscar en todas las Páginas" become
  // "Buscar en Página Actual" and "» Buscar en todas las Páginas".
  QAction* elegido = items.at(valor - 1);
  QAction* otro = items.at(valor == 1 ? 1 : 0);
  elegido->setText(QStringLiteral("» ") + limpio(elegido));
  otro->setText(limpio(otro));
}

void VrDbGrid::MenuElegido(QToolButton* boton, QAction* item, int& destino) {
  // Picking the item already marked changes nothing, not even destino.
  if (item->text().contains(QStringLiteral("»"))) return;
  item->setText(QStringLiteral("» ") + item->text().trimmed());
  const QList<QAction*> items = boton->menu()->actions();
  const int indice = static_cast<int>(items.indexOf(item)) + 1;
  // Only the two-item menus built in CrearControles give an index of 1 or 2.
  if (indice != 1 && indice != 2) return;
  QAction* otro = items.at(indice == 1 ? 1 : 0);
  // The other item's mark becomes two spaces, its unmarked look.
  otro->setText(otro->text().replace(QStringLiteral("» "), QStringLiteral("  "), CI));
  destino = indice;  // stored directly: the container hears nothing
}

void VrDbGrid::LeerPropiedades(const QVariantMap& b) {
  // A key missing from the bag yields the default given next to it.
  auto leer = [&](const char* clave, const QVariant& defecto) { return b.value(QString::fromLatin1(clave), defecto); };
  // Some fields are assigned directly, while Find, Order, Columnas, OrderBy, OrdenSent and
  // FormatDate go through their setters, which also announce the change and, for Find and Order,
  // mark the menus.
  EjecutarIgnorando({
      [&] { sql_ = leer("SQL", QString()).toString(); },
      [&] { primaryKey_ = leer("PrimaryKey", QStringLiteral("ID")).toString(); },
      [&] { Find(leer("Find", 2).toInt()); },
      [&] { Order(leer("Order", 1).toInt()); },
      [&] { alignCommandBar_ = leer("AlignCommandBar", 2).toInt(); },
      [&] { alignFilterBar_ = leer("AlignFilterBar", 1).toInt(); },
      [&] { pagesize_ = leer("PageSize", 5).toLongLong(); },
      [&] { anchoColFijo_ = leer("AnchoColFijo", true).toBool(); },
      [&] { camposSel_ = leer("CamposSel", QString()).toString(); },
      [&] { campos_ = leer("Campos", QString()).toString(); },
      [&] { ordinalSel_ = leer("OrdinalSel", QString()).toString(); },
      [&] { Columnas(leer("Columnas", false).toBool()); },
      [&] { OrderBy(leer("OrderBy", QString()).toString()); },
      [&] { OrdenSent(leer("OrdenSent", 0).toInt()); },
      [&] { FormatDate(leer("FormatDate", 103).toInt()); },
  });
  // The layout pass applies the bar alignments just read.
  Reubicar();
}

QVariantMap VrDbGrid::GuardarPropiedades() const {
  QVariantMap b;
  auto poner = [&](const char* clave, const QVariant& v, const QVariant& defecto = {}) {
    // A value is written unless a default is given and the value equals it. For example Find 2 is
    // left out and Find 1 is written, while keys with no default are always written.
    if (!defecto.isValid() || v != defecto) b.insert(QString::fromLatin1(clave), v);
  };
  poner("SQL", sql_);
  poner("PrimaryKey", primaryKey_);
  poner("Find", find_, 2);
  poner("Order", order_, 1);
  // Stored as qlonglong, with the default in the same type for the comparison.
  poner("AlignCommandBar", qlonglong(alignCommandBar_), qlonglong(2));
  poner("AlignFilterBar", qlonglong(alignFilterBar_), qlonglong(1));
  poner("PageSize", qlonglong(pagesize_));
  poner("AnchoColFijo", anchoColFijo_);
  poner("CamposSel", camposSel_);
  poner("Campos", campos_);
  poner("OrdinalSel", ordinalSel_);
  poner("Columnas", columnas_);
  poner("OcultarOrdenar", ocultarOrdenar_);
  poner("OrderBy", orderBy_);
  poner("OrdenSent", ordenSent_);
  poner("FormatDate", formatDate_);
  return b;
}

// ---------------------------------------------------------------- lifecycle

int VrDbGrid::Manejar(const Error& e) const { return gUtil().TratarError(e); }

// Passed to SentenciaPagina. It checks whether the provider's name contains ORACLE in any case.
bool VrDbGrid::Oracle() const { return gConexion().Proveedor().contains(QStringLiteral("ORACLE"), CI); }

void VrDbGrid::LoadVrDBGrid() {
  // For statements with a join or group-by, the column chooser and sort controls are turned off
  // before they are shown below.
  if (TieneJoinOGroupBy(sql_)) {
    columnas_ = false;
    ocultarOrdenar_ = true;
  }
  // The aliases are parsed before any field list is built from them.
  listaAlias_ = CargarAlias(sql_);
  setEnabled(true);
  cmdColumnas_->setVisible(columnas_);
  for (QWidget* w : std::initializer_list<QWidget*>{ImgOrdenN_, ImgOrdenDesc_, ImgOrdenAsc_, Toolbar2_})
    w->setVisible(!ocultarOrdenar_);
  sql_ += QStringLiteral(" ");
  tablaPrincipal_ = grilla::TablaPrincipal(sql_);
  // Zeroing the count makes CargarPaginas count again, and the page, order column, search and date
  // lists start afresh.
  totalRegistros_ = 0;
  paginaActual_ = 1;
  ultimaPagina_ = 0;
  columnaOrden_ = 0;
  filtroBusqueda_.clear();
  condicionWhere_.clear();
  columnasFecha_.clear();
  // CargarCampos fills campos_, nombresCampos_ and columnasSentencia_, which the count and the
  // page statements need, so it runs before CargarPaginas.
  CargarCampos();
  cancelarCarga_ = false;
  // isHidden reflects the explicit setVisible above even while the control itself is not on
  // screen, where isVisible would be false.
  if (!cmdColumnas_->isHidden()) LeerCampos();
  CargarPaginas();
}

QString VrDbGrid::EquiCampo(const QString& Campo, bool Equivalencia) const {
  return grilla::EquiCampo(listaAlias_, Campo, Equivalencia);
}

void VrDbGrid::inicializa() {
  flex_->Clear();
  setEnabled(false);
  txtEdit1_->clear();
  txtEdit1_->hide();
  // 3 is none of the sort buttons' values (0, 1, 2), so ArmarOrden passes no column name for it.
  ordenSent_ = 3;
}

void VrDbGrid::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The base class handles the event first, then the children are laid out for the new size.
  Reubicar();
}

// The layout rule, in twips as the control was designed: the filter bar on
// top, the grid under it, the command bar under the grid, the status bar at
// the bottom with the progress bar and the Cancel button over it.
void VrDbGrid::Reubicar() {
  // Returns while the status bar does not exist yet, as for setter calls before CrearControles has
  // run.
  if (!StatusBar1_) return;
  // At 600 by 400 pixels this gives W 9000 and H 6000 twips.
  const long H = Tw(height()), W = Tw(width());
  const long altoBarra = Tw(StatusBar1_->sizeHint().height());
  const long topeBarra = H - altoBarra;
  EjecutarIgnorando({
      [&] { StatusBar1_->setGeometry(0, Px(topeBarra), width(), Px(altoBarra)); },
      [&] {
        // With a 22-pixel status bar (330 twips), altoGrilla is 6000-1000-330 = 4670 twips (311
        // pixels) and anchoGrilla is 8900 twips (593 pixels).
        const long altoGrilla = H - 1000 - altoBarra, anchoGrilla = W - 100;
        QRect g = MSFlexGrid1_->geometry();
        // A grid with no height or no top yet starts 400 twips (27 pixels) down.
        if (g.height() == 0 || g.top() == 0) g.moveTop(Px(400));
        bool cambia = false;
        // Value 1 puts the command bar at the top with the grid under it. Values 0, 2, 3 and 4 put
        // it under the grid, at the grid's usual top of 400 plus its height. Any other value
        // leaves it where it is.
        switch (alignCommandBar_) {
          case 1:
            FrmComandos_->setGeometry(0, 0, Px(anchoGrilla), Px(600));
            g.moveTop(FrmComandos_->height());
            cambia = true;
            break;
          case 0: case 2: case 3: case 4:
            FrmComandos_->setGeometry(0, Px(altoGrilla + 400), Px(anchoGrilla), Px(600));
            cambia = true;
            break;
          default:
            break;
        }
        // Value 2 moves the filter bar down to altoGrilla+600. Values 0, 1, 3 and 4 keep its y and
        // set only its width and a 400-twip height.
        switch (alignFilterBar_) {
          case 2:
            FrmFiltros_->setGeometry(0, Px(altoGrilla + 600), Px(anchoGrilla), Px(400));
            cambia = true;
            break;
          case 0: case 1: case 3: case 4:
            FrmFiltros_->setGeometry(0, FrmFiltros_->y(), Px(anchoGrilla), Px(400));
            cambia = true;
            break;
          default:
            break;
        }
        // The grid is resized only when a bar was placed; otherwise it keeps its size and only its
        // top may move.
        if (cambia) {
          // A window too small for the bars gives a negative altoGrilla, which is clamped to 0.
          g.setWidth(std::max(0, Px(anchoGrilla)));
          g.setHeight(std::max(0, Px(altoGrilla)));
        }
        MSFlexGrid1_->setGeometry(g);
      },
      [&] {
        // Both sit 60 twips below the status bar's top, over the bar.
        const long tope = topeBarra + 60;
        const long ancho = Tw(Pbar_->width());
        // Example: with W 9000 and a 100-pixel bar (1500 twips), the progress bar's left is 7400
        // twips (493 pixels). The Cancel button is at 7400-1600 = 5800 twips (387 pixels), 100
        // twips to its left.
        const long izquierda = W - ancho - 100;
        Pbar_->move(Px(izquierda), Px(tope));
        CmdCancel_->move(Px(izquierda - (ancho + 100)), Px(tope));
        // Raised so they draw over the status bar, which is laid out after them.
        Pbar_->raise();
        CmdCancel_->raise();
      },
  });
}

// ---------------------------------------------------------------- columns

void VrDbGrid::CargarCampos() {
  // A non-blank camposSel_ means the user chose columns, which changes both the test statement and
  // the field lists.
  const bool conEleccion = !camposSel_.trimmed().isEmpty();
  Recordset rs;
  EjecutarPasos(
      {
          [&] {
            camposSelect_.clear();
            columnasSentencia_.clear();
            fechasSentencia_.clear();
            columnasBuscables_.clear();
            CboFiltroCampo_->clear();
            CboFiltroCampo_->addItem(QStringLiteral("Todos"));
          },
          [&] {
            campos_.clear();
            // campos_ is cleared first, so it stays empty when the test statement fails.
            Abrir(SentenciaPrueba(sql_, conEleccion), rs);
          },
          [&] {
            const ListasCampos l = ArmarCampos(rs.Estructura(), primaryKey_, formatDate_, conEleccion, camposSelector_);
            campos_ = l.Campos;
            camposSelect_ = l.CamposSelect;
            // Appended, not replaced; LoadVrDBGrid clears the list before each load.
            columnasFecha_ += l.ColumnasFecha;
            nombresFecha_ = l.NombresFecha;
            nombresCampos_.clear();
            columnasSentencia_.clear();
            fechasSentencia_.clear();
            columnasBuscables_.clear();
            // Long text and binary columns stay out of the searchable lists but keep their place
            // in columnasSentencia_. For columns A (text), B (long text) and C (timestamp) this
            // gives {A,B,C}, dates {0,0,1}, nombresCampos_ {A,C} and columnasBuscables_ {0,2}.
            for (const InfoCampo& c : rs.Estructura()) {
              if (c.tipo != adtipo::LongVarWChar && c.tipo != adtipo::LongVarBinary) {
                nombresCampos_ << c.nombre;
                columnasBuscables_.push_back(static_cast<int>(columnasSentencia_.size()));
              }
              columnasSentencia_ << c.nombre;
              fechasSentencia_.push_back(c.tipo == adtipo::DBTimeStamp);
            }
            CboFiltroCampo_->clear();
            // The filter combo's entries are replaced with the ones ArmarCampos built.
            CboFiltroCampo_->addItems(l.EntradasFiltro);
          },
          [&] { gConexion().CerrarRecordset(rs); },
      },
      [this](const Error& e) { return Manejar(e); });
}

// ---------------------------------------------------------------- pages

void VrDbGrid::CargarPaginas() {
  // A page size of 0 (or of a text) takes the list's first entry, as the
  // bar update does, before any page is built with it.
  if (pagesize_ < 1) {
    // The list is reset with signals blocked. Item 0 is "5", so the page size becomes 5.
    const QSignalBlocker bloqueo(CboRegistros_);
    CboRegistros_->setCurrentIndex(0);
    bool ok = false;
    const qint64 v = CboRegistros_->itemText(0).toLongLong(&ok);
    if (ok) Pagesize(v);
  }
  Pbar_->setRange(0, 100);
  BombearEventos();
  Pbar_->setValue(30);
  CmdCancel_->show();
  // A cancelled load stops here, before any count or page statement runs.
  if (cancelarCarga_) return;

  qint64 paginas = 0;
  EjecutarPasos(
      {
          [&] {
            // The count runs only after a reset to 0. An empty result also leaves 0, so it is
            // counted again on each call.
            if (totalRegistros_ != 0) return;
            setCursor(Qt::WaitCursor);
            BombearEventos();
            Recordset rs;
            // Matches "exec " in any case.
            if (sql_.contains(QStringLiteral("exec "), CI)) {
              // A procedure's rows can only be counted by reading them.
              Abrir(sql_, rs);
              totalRegistros_ = rs.RecordCount();
            } else {
              // The chosen fields when there are any, otherwise all of them, named through the
              // aliases.
              const QString lista = ArmarListaCampos(camposSel_.isEmpty() ? campos_ : camposSel_, listaAlias_);
              // Abrir is passed in, so a failing count statement raises the connection's first
              // error.
              totalRegistros_ = ContarRegistros(sql_, lista, filtroBusqueda_, Abrir, columnasSentencia_);
            }
            // Runs in both branches; in the counting branch rs was never opened here.
            gConexion().CerrarRecordset(rs);
            BombearEventos();
            unsetCursor();
            if (totalRegistros_ == 0) {
              // The search condition stays for the page load, so that a
              // search that matches nothing shows no rows; that load
              // empties it.
              EncabezadoVacio(nombresCampos_);
              BombearEventos();
            }
          },
          [&] { Pbar_->setValue(70); },
          [&] {
            // The page list follows from the count: no record is visited.
            paginas = CantidadPaginas(totalRegistros_, pagesize_);
            const QSignalBlocker bloqueo(cboPagSelect_);
            // At least one page, so even an empty result has an entry to select.
            paginas_->FijarCantidad(std::max<qint64>(paginas, 1));
            // Setting -1 with signals blocked makes MostrarPagina's later setCurrentIndex a real
            // change, so it fires cboPagSelect_Click and the page loads.
            cboPagSelect_->setCurrentIndex(-1);
          },
          [&] { Pbar_->setValue(90); },
          [&] {
            // After the count shrinks, for example from 7 pages to 4, page 7 becomes 4. With 0
            // pages it becomes 0, which MostrarPagina turns into 1.
            if (paginaActual_ > paginas) paginaActual_ = paginas;
            ultimaPagina_ = paginas;
          },
          [&] {
            BombearEventos();
            Pbar_->setValue(100);
          },
          [&] { MostrarPagina(); },
          [&] {
            BombearEventos();
            CmdCancel_->hide();
          },
      },
      [this](const Error& e) { return Manejar(e); });
}

void VrDbGrid::MostrarPagina() {
  EjecutarIgnorando({
      [&] {
        // Neither value is left at 0, so the label never shows page 0.
        if (paginaActual_ == 0) paginaActual_ = 1;
        if (ultimaPagina_ == 0) ultimaPagina_ = 1;
      },
      [&] { lblPaginas_->setText(TextoPaginas(paginaActual_, ultimaPagina_)); },
      [&] {
        // setCurrentIndex signals only when the index changes. Moving to another page therefore
        // reloads, while selecting the page already shown does not.
        if (paginaActual_ - 1 < paginas_->rowCount()) cboPagSelect_->setCurrentIndex(int(paginaActual_ - 1));
      },
  });
}

void VrDbGrid::cboPagSelect_Click(int indice) {
  // -1 comes from clearing or resetting the combo and loads nothing.
  if (indice < 0) return;
  bool ok = false;
  const qint64 n = cboPagSelect_->itemText(indice).toLongLong(&ok);
  // An entry that is not a number gives page 0, which MostrarPagina turns into 1.
  paginaActual_ = ok ? n : 0;
  MostrarPagina();
  // While actualizando_ is set the label and combo follow the page, but no rows are read.
  if (!actualizando_) CargarGrid();
}

void VrDbGrid::cmdPrimero_Click() {
  // Each button only changes paginaActual_ and calls MostrarPagina; the load follows from the
  // combo's index change. On page 1 or 0 this one does nothing.
  if (paginaActual_ < 2) return;
  paginaActual_ = 1;
  MostrarPagina();
}

void VrDbGrid::cmdAnterior_Click() {
  if (paginaActual_ < 2) return;
  paginaActual_ -= 1;
  MostrarPagina();
}

void VrDbGrid::cmdSiguiente_Click() {
  // Does nothing on or past the last page.
  if (paginaActual_ >= ultimaPagina_) return;
  paginaActual_ += 1;
  MostrarPagina();
}

void VrDbGrid::cmdUltimo_Click() {
  if (paginaActual_ >= ultimaPagina_) return;
  paginaActual_ = ultimaPagina_;
  MostrarPagina();
}

void VrDbGrid::CboRegistros_Click(int indice) {
  bool ok = false;
  // An item that is not a number leaves the size unchanged. totalRegistros_ is kept, so the page
  // list is rebuilt from the existing count without counting again.
  const qint64 v = CboRegistros_->itemText(indice).toLongLong(&ok);
  if (ok) Pagesize(v);
  cancelarCarga_ = false;
  CargarPaginas();
}

void VrDbGrid::CboRegistros_Enter() {
  const QString texto = CboRegistros_->currentText().trimmed();
  // Read as a number of any length: twenty digits are above 2000, not below 1.
  const double v = texto.isEmpty() ? 0 : texto.toDouble();
  if (v < 1) {
    MsgBox(QStringLiteral("El tamaño de la página en registos no puede ser menor a 1 por página."),
           mb::Information | mb::OKOnly, kTitulo);
    Pagesize(1);
  } else if (v > 2000) {
    MsgBox(QStringLiteral("El tamaño de la página en registros no puede superar los 2000 por página."),
           mb::Information | mb::OKOnly, kTitulo);
    Pagesize(2000);
  } else {
    Pagesize(static_cast<qint64>(v));
  }
  cancelarCarga_ = false;
  CargarPaginas();
  // Focus goes back to the grid after the reload.
  flex_->SetFocus();
}

void VrDbGrid::CargarPagina(qint64& Cual) {
  // Pages outside 1 to ultimaPagina_ are ignored.
  if (Cual > ultimaPagina_ || Cual < 1) return;
  paginaActual_ = Cual;
  lblPaginas_->setText(TextoPaginas(paginaActual_, ultimaPagina_));
  // This index change fires cboPagSelect_Click, which loads the page; MostrarPagina then sets the
  // same index again, with no second load.
  cboPagSelect_->setCurrentIndex(int(Cual - 1));
  MostrarPagina();
}

// ---------------------------------------------------------------- page load

void VrDbGrid::ArmarOrden() {
  EjecutarIgnorando({
      [&] { columnaOrden_ = flex_->Col(); },
      [&] {
        QString f;
        // Only ascending (1) or descending (2) names a column: the header text in brackets, mapped
        // through the aliases. Other values pass an empty name.
        if (ordenSent_ == 1 || ordenSent_ == 2)
          f = EquiCampo(QStringLiteral("[") + flex_->TextMatrix(0, columnaOrden_) + QStringLiteral("]"), false);
        orderBy_ = ArmarOrderBy(sql_, ordenSent_, order_, orderBy_, f);
      },
      [&] { panelOrden_->setText(QStringLiteral(" Orden: ") + orderBy_); },
  });
}

void VrDbGrid::EncabezadoVacio(const QStringList& nombres) {
  // Headers with no rows: the grid keeps its columns when a count or page comes back empty.
  modelo_->CargarSinFilas(nombres);
}

void VrDbGrid::CargarGrid() {
  Pbar_->setRange(0, 100);
  Pbar_->setValue(10);
  QString sentencia;
  // When a step fails, siguio is false, the error has gone to Manejar, and nothing is read.
  const bool siguio = EjecutarPasos(
      {
          [&] {
            ArmarOrden();
            Pbar_->setValue(20);
          },
          [&] {
            condicionWhere_ = ArmarFiltro(sql_, filtroBusqueda_);
            Pbar_->setValue(30);
          },
          [&] {
            const QString lista = ArmarListaCampos(camposSel_.isEmpty() ? campos_ : camposSel_, listaAlias_);
            Pbar_->setValue(40);
            // An empty key falls back to "ID", and the property keeps that value.
            if (primaryKey_.isEmpty()) primaryKey_ = QStringLiteral("ID");
            DatosVentana d;
            d.sql = sql_;
            d.primaryKey = primaryKey_;
            d.pagesize = pagesize_;
            // The page comes from the combo's text, so the combo must already show the wanted
            // page.
            d.textoPagina = cboPagSelect_->currentText();
            d.orderBy = orderBy_;
            d.condicionWhere = condicionWhere_;
            d.filtroBusqueda = filtroBusqueda_;
            d.find = find_;
            d.oracle = Oracle();
            sentencia = SentenciaPagina(lista, d, nombresFecha_);
          },
      },
      [this](const Error& e) { return Manejar(e); });
  if (!siguio) return;
  Pbar_->setValue(50);

  // Statements that are not paged show their own rows, narrowed by the
  // search like the count that the page label reports.
  if (EsSinPaginar(sql_)) sentencia = SentenciaSinPaginar(sql_, filtroBusqueda_, columnasSentencia_);
  // Read as a derived table, the columns come under the names it gives them;
  // the headers stay the statement's own.
  auto nombres = [&](const Recordset& r) {
    QStringList n;
    for (const InfoCampo& c : r.Estructura()) n << c.nombre;
    // Only a non-paged statement rewritten by SentenciaSinPaginar is read as a derived table.
    const bool derivada = EsSinPaginar(sql_) && sentencia != sql_;
    // The renaming applies only when the column counts match, so names are never shifted.
    if (derivada && n.size() == columnasSentencia_.size()) n = columnasSentencia_;
    return n;
  };
  AccesoDatos& cn = gConexion();
  ErroresADO& errores = cn.ConexionADO().Errors();
  Recordset rs;
  ultimaSentencia_ = sentencia;
  // Opened directly rather than through Abrir, so the error list can be inspected instead of
  // thrown.
  cn.AbrirRecordset(sentencia, rs, nullptr, 0, 1, -1, true);
  Pbar_->setValue(60);
  // When the first error's native code is 207, the built statement is dropped and the plain
  // statement runs once instead.
  if (errores.Count() > 0 && errores.Item(0).NativeError == 207) {
    errores.Clear();
    ultimaSentencia_ = sentencia = sql_;
    cn.AbrirRecordset(sentencia, rs, nullptr, 0, 1, -1, true);
  }
  if (errores.Count() > 0) {
    // Reported once; the page on screen stays as it was.
    const Error e = errores.PrimeroComoError();
    errores.Clear();
    Pbar_->setValue(0);
    Manejar(e);
    return;
  }

  EjecutarIgnorando({
      [&] {
        // An empty page clears the search, so the next load shows everything, and resets the count
        // so CargarPaginas counts again.
        if (rs.BOF() && rs.Eof()) {
          filtroBusqueda_.clear();
          totalRegistros_ = 0;
          EncabezadoVacio(nombres(rs));
          return;
        }
        // Column 0 has an empty header; AsignarOrdinal fills it with row numbers.
        QStringList enc{QString()};
        enc << nombres(rs);
        std::vector<QStringList> filas;
        // The page window reads the table itself; the list never shows more
        // rows than the statement's count (its TOP included).
        const qint64 tope =
            totalRegistros_ > 0 ? std::max<qint64>(0, totalRegistros_ - (paginaActual_ - 1) * pagesize_) : -1;
        // tope is the number of rows left from this page's start: with 23 rows, page 5 and a size
        // of 5, 23-20 = 3 rows are kept. With no count (0), tope is -1 and there is no limit.
        for (const auto& valores : rs.GetRows()) {
          if (tope >= 0 && static_cast<qint64>(filas.size()) >= tope) break;
          QStringList f;
          f.reserve(enc.size());
          // Empty ordinal cell, numbered later by AsignarOrdinal.
          f << QString();
          for (const Variante& v : valores) f << TextoCelda(v);
          filas.push_back(std::move(f));
        }
        modelo_->Cargar(enc, std::move(filas));
      },
      [&] {
        cn.CerrarRecordset(rs);
        Pbar_->setValue(70);
      },
      [&] {
        // Widths are fitted to the text only when column widths are not fixed.
        if (!anchoColFijo_) AjustarColumnas();
        Pbar_->setValue(80);
      },
      [&] {
        ActualizarBarras();
        Pbar_->setValue(90);
      },
      [&] {
        AsignarOrdinal();
        Pbar_->setValue(100);
      },
      [&] {
        cancelarCarga_ = false;
        // PaginaCargada carries the page just loaded; it comes after the widths, bars and numbers
        // are set.
        emit PaginaCargada(paginaActual_);
      },
      [&] { Pbar_->setValue(0); },
  });
}

void VrDbGrid::AsignarOrdinal() {
  // Page 3 with a size of 10 gives base 20, so the rows are numbered 21 to 30.
  const qint64 base = (paginaActual_ - 1) * pagesize_;
  EjecutarIgnorando({
      [&] {
        const QColor sombra = palette().color(QPalette::Button);
        for (int r = 1; r < flex_->Rows(); ++r) {
          flex_->TextMatrix(r, 0, QString::number(r + base));
          // When pColorIntercalado is set, even rows get the button colour in every column but the
          // ordinal one.
          if (pColorIntercalado && r % 2 == 0) {
            for (int c = 1; c < flex_->Cols(); ++c) modelo_->FijarFondo(r, c, sombra);
          }
        }
      },
      [&] {
        // The width fits the digits of Rows()+base plus one. For 11 rows (10 data plus the header)
        // on base 20, n is 31 and the width is that of "XXX".
        const qint64 n = flex_->Rows() + base;
        flex_->ColWidth(0, flex_->TextWidth(QString(QString::number(n).size() + 1, QLatin1Char('X'))));
      },
      [&] {
        // Moves the current row off the header onto the first data row.
        if (flex_->Row() == 0) flex_->Row(1);
        flex_->SetFocus();
      },
  });
}

void VrDbGrid::AjustarColumnas() {
  EjecutarIgnorando({
      [&] {
        // Each column's width comes from its longest text, header included, measured as that many
        // X's. Texts of 20 or more characters take that width minus 600 twips, shorter ones plus
        // 500: five characters give TextWidth("XXXXX")+500.
        for (int c = 1; c < flex_->Cols(); ++c) {
          qsizetype n = flex_->TextMatrix(0, c).size();
          for (int r = 0; r < flex_->Rows(); ++r) n = std::max(n, flex_->TextMatrix(r, c).size());
          const int ancho = flex_->TextWidth(QString(n, QLatin1Char('X')));
          flex_->ColWidth(c, n >= 20 ? ancho - 600 : ancho + 500);
        }
      },
      [&] { AjustarGrid(); },
  });
}

void VrDbGrid::AjustarGrid() {
  EjecutarIgnorando({[&] {
    long total = 0;
    // Hidden columns (width 0) add nothing to the total.
    for (int c = 0; c < flex_->Cols(); ++c) {
      if (flex_->ColWidth(c) > 0) total += flex_->ColWidth(c);
    }
    const long ancho = flex_->Width();
    // Nothing changes when the columns already fill the grid or all are hidden.
    if (ancho <= total || total == 0) return;
    // p is the free share of the grid's width, and each visible column grows by that percentage of
    // its own width. With a width of 9000 and a total of 6000, p is 33.33, so the total becomes
    // 8000.
    const float p = 100.0f - float(total) * 100.0f / float(ancho);
    for (int c = 0; c < flex_->Cols(); ++c) {
      const int w = flex_->ColWidth(c);
      if (w > 0) flex_->ColWidth(c, static_cast<int>(std::lround(w + w * p / 100.0f)));
    }
  }});
}

void VrDbGrid::ActualizarBarras() {
  // An empty combo with no page size selects item 0, with actualizando_ set around it. Otherwise
  // the combo's text shows pagesize_.
  if (CboRegistros_->currentText().isEmpty() && pagesize_ == 0) {
    actualizando_ = true;
    CboRegistros_->setCurrentIndex(0);
    actualizando_ = false;
  } else {
    CboRegistros_->setEditText(QString::number(pagesize_));
  }
  // A blank page combo selects the current page, or the last page when the current one is past it.
  if (cboPagSelect_->currentText().isEmpty())
    cboPagSelect_->setCurrentIndex(int(paginaActual_ > ultimaPagina_ ? ultimaPagina_ - 1 : paginaActual_ - 1));
  if (CboFiltroCampo_->currentText().isEmpty()) CboFiltroCampo_->setCurrentIndex(0);
  if (columnaOrden_ < flex_->Cols()) {
    // The sort column's header cell becomes current so that CellBackColor paints it.
    flex_->Row(0);
    flex_->Col(columnaOrden_);
    if (ordenSent_ == 1) flex_->CellBackColor(kOrdenAsc);
    if (ordenSent_ == 2) flex_->CellBackColor(kOrdenDesc);
  }
  // A hidden column is shown again at the width of twice its header's length: "Nombre" gives 12
  // X's.
  for (int c = 0; c < flex_->Cols(); ++c) {
    if (flex_->ColWidth(c) == 0)
      flex_->ColWidth(c, flex_->TextWidth(QString(flex_->TextMatrix(0, c).size() * 2, QLatin1Char('X'))));
  }
}

// ---------------------------------------------------------------- sort

void VrDbGrid::ImgOrdenAsc_Click() {
  // The new direction is applied by reloading the page, sorted on the grid's current column.
  ordenSent_ = 1;
  CargarGrid();
}

void VrDbGrid::ImgOrdenDesc_Click() {
  ordenSent_ = 2;
  CargarGrid();
}

void VrDbGrid::ImgOrdenN_Click() {
  // 0 passes no column to ArmarOrderBy.
  ordenSent_ = 0;
  CargarGrid();
}

// ---------------------------------------------------------------- search

void VrDbGrid::BuscarEnGrid() {
  QString t = txtBuscar_->text().trimmed();
  // The placeholder is what the box shows when the user typed nothing.
  if (t == TextoBuscarVacio()) t.clear();
  // With no text typed, the user is asked for it, with the chosen field named in the prompt.
  if (t.isEmpty()) {
    t = InputBox(QStringLiteral("Campo seleccionado: ") + CboFiltroCampo_->currentText() + QStringLiteral("\r\n") +
                 QStringLiteral("Ingrese el texto que desea buscar para el campo seleccionado: "));
  }
  // Text holding a null character is refused and nothing is searched.
  if (RechazaCaracterNulo(t, kTitulo)) return;
  // Mode 1 paints matches on the page on screen; the other mode filters the statement and reloads.
  if (find_ == 1) {
    PintarBusqueda(t);
  } else {
    QStringList encabezados;
    QString elegido = CboFiltroCampo_->currentText();
    // Whether the searched column is a date comes from the column itself,
    // never from its place: the combo and a paged grid leave long texts out,
    // and a column choice orders the columns its own way.
    QStringList fechas = nombresFecha_;
    // A statement that is not paged is searched over its own result, read
    // as a derived table that names every column, unnamed ones too.
    const bool derivada = EsSinPaginar(sql_) && !sql_.contains(QStringLiteral("exec "), CI) &&
                          !columnasSentencia_.isEmpty();
    // When the result is a derived table, the headers come from NombresDerivados and the chosen
    // column is found by its place.
    if (derivada) {
      encabezados = NombresDerivados(columnasSentencia_);
      // Named by their place, as the derived table renames them.
      fechas.clear();
      // Date columns are matched to the derived names by place, within the shorter of the two
      // lists.
      for (size_t j = 0; j < fechasSentencia_.size() && j < static_cast<size_t>(encabezados.size()); ++j)
        if (fechasSentencia_[j]) fechas << encabezados[static_cast<qsizetype>(j)];
      // The combo's index minus one picks the searchable column. Using the CargarCampos example,
      // index 2 gives columnasBuscables_[1] = 2, so the third derived name is used.
      const int k = CboFiltroCampo_->currentIndex();
      if (k > 0 && k <= static_cast<int>(columnasBuscables_.size()))
        elegido = encabezados[columnasBuscables_[static_cast<size_t>(k - 1)]];
    } else {
      // In the other case the headers are read from the grid, skipping ordinal column 0.
      for (int c = 1; c < flex_->Cols(); ++c) encabezados << flex_->TextMatrix(0, c);
      // The empty column an empty result shows after the fields is no field.
      while (!encabezados.isEmpty() && encabezados.last().isEmpty()) encabezados.removeLast();
    }
    static const std::vector<ParAlias> sinAlias;
    // Non-paged statements are searched without aliases.
    const auto& alias = EsSinPaginar(sql_) ? sinAlias : listaAlias_;
    std::function<QString(const QDate&)> literalFecha;
    // Only when the provider's name contains SQLITE are dates written through the connection's own
    // formatter; otherwise the function stays empty.
    if (gConexion().Proveedor().contains(QStringLiteral("SQLITE"), CI))
      literalFecha = [](const QDate& d) { return gConexion().FormatearValorSQL(Variante(QDateTime(d, QTime(0, 0)))); };
    const CondicionBuscada n = CondicionBusqueda(encabezados, fechas, CboFiltroCampo_->currentIndex(),
                                                 elegido, t, alias, literalFecha);
    if (n.fechaInvalida) {
      MsgBox(QStringLiteral("Debe Ingresar un Formato de Fecha Válido."), mb::Information, kTitulo);
      return;
    }
    // Each search adds to the filter, so successive searches narrow the result. ACTUALIZAR clears
    // it.
    if (!n.condicion.isEmpty()) filtroBusqueda_ = AgregarAlFiltro(filtroBusqueda_, n.condicion);
    // The reset count forces a new count under the new filter.
    totalRegistros_ = 0;
    cancelarCarga_ = false;
    CargarPaginas();
  }
  // The cue text returns whether the search painted, filtered or stopped early on a blank answer.
  txtBuscar_->setText(TextoBuscarVacio());
  Colores(txtBuscar_, {}, kColorVacio);
}

void VrDbGrid::PintarBusqueda(const QString& texto) {
  // A cell is painted by making it current and setting its back colour, so the last match ends up
  // as the current cell.
  auto pintar = [&](int r, int c) {
    // An empty cell holds nothing to find, not even the empty text.
    const QString celda = flex_->TextMatrix(r, c);
    if (celda.isEmpty() || !celda.contains(texto, CI)) return;
    flex_->Col(c);
    flex_->Row(r);
    flex_->CellBackColor(kEncontrado);
  };
  if (CboFiltroCampo_->currentIndex() <= 0) {
    for (int r = 1; r < flex_->Rows(); ++r) {
      for (int c = 1; c < flex_->Cols(); ++c) pintar(r, c);
    }
    return;
  }
  // The first column whose header equals the chosen field, in any case, is searched, and only that
  // column.
  for (int c = 1; c < flex_->Cols(); ++c) {
    if (flex_->TextMatrix(0, c).compare(CboFiltroCampo_->currentText(), CI) != 0) continue;
    for (int r = 1; r < flex_->Rows(); ++r) pintar(r, c);
    break;
  }
}

void VrDbGrid::BuscarEnter() {
  // Focus returns to the grid after the search.
  EjecutarIgnorando({[&] { BuscarEnGrid(); }, [&] { flex_->SetFocus(); }});
}

// ---------------------------------------------------------------- toolbars and keys

void VrDbGrid::Toolbar1_ButtonClick(const QString& clave) {
  // Keys are compared in any case; an unknown key does nothing.
  if (clave.compare(QStringLiteral("BUSCAR"), CI) == 0) {
    BuscarEnGrid();
  } else if (clave.compare(QStringLiteral("ACTUALIZAR"), CI) == 0) {
    // Refresh drops every search, resets the count and rebuilds pages and the current page.
    filtroBusqueda_.clear();
    totalRegistros_ = 0;
    cancelarCarga_ = false;
    CargarPaginas();
  } else if (clave.compare(QStringLiteral("AJUSTACOL"), CI) == 0) {
    AjustarColumnas();
    emit ColumnasAjustadas();
  } else if (clave.compare(QStringLiteral("Excel"), CI) == 0) {
    // Export is left to the host's callback; without one nothing happens.
    if (alExportar) alExportar(*this);
  }
}

void VrDbGrid::MSFlexGrid1_KeyDown(int& KeyCode, int& Shift) {
  // Emitted first: KeyCode is a reference, so a host that changes it changes what the steps below
  // see.
  emit MSFlexGridKeyDown(KeyCode, Shift);
  EjecutarIgnorando({
      [&] {
        // 34 and 33 are the platform's page-down and page-up codes.
        if (KeyCode == 34) cmdSiguiente_Click();
        if (KeyCode == 33) cmdAnterior_Click();
      },
      [&] {
        // On the last row, Down needs two presses to reach the next page: the first only counts,
        // the second moves. Any Down resets the Up count.
        if (KeyCode != 40) return;
        contArriba_ = 0;
        if (flex_->Row() != flex_->Rows() - 1) return;
        if (contAbajo_ == 1) {
          cmdSiguiente_Click();
          contAbajo_ = 0;
        } else {
          ++contAbajo_;
        }
      },
      [&] {
        // On row 1, Up needs two presses to reach the previous page in the same way.
        if (KeyCode != 38) return;
        contAbajo_ = 0;
        if (flex_->Row() != 1) return;
        if (contArriba_ == 1) {
          cmdAnterior_Click();
          contArriba_ = 0;
        } else {
          ++contArriba_;
        }
      },
      [&] {
        // A letter or digit starts a search: the box turns yellow, takes that character and gets
        // the focus.
        if (!((KeyCode >= 65 && KeyCode <= 90) || (KeyCode >= 97 && KeyCode <= 122) || (KeyCode >= 48 && KeyCode <= 57)))
          return;
        Colores(txtBuscar_, kAmarillo, {});
        txtBuscar_->setText(QString(QChar(KeyCode)));
        txtBuscar_->setCursorPosition(int(txtBuscar_->text().trimmed().size()));
        txtBuscar_->setFocus(Qt::OtherFocusReason);
      },
  });
}

bool VrDbGrid::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == txtBuscar_) {
    switch (e->type()) {
      case QEvent::FocusIn:
        // Focusing the box removes the cue text so typing starts empty.
        if (txtBuscar_->text() == TextoBuscarVacio()) txtBuscar_->clear();
        Colores(txtBuscar_, kAmarillo, kNegro);
        break;
      case QEvent::FocusOut:
        Colores(txtBuscar_, kBlanco, {});
        break;
      case QEvent::KeyPress: {
        const int k = static_cast<QKeyEvent*>(e)->key();
        // Enter searches, and returning true keeps the key from the line edit.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
          BuscarEnter();
          return true;
        }
        break;
      }
      default:
        break;
    }
    // Other events on the search box go on as usual.
    return false;
  }
  if (CboRegistros_ && (objeto == CboRegistros_->lineEdit() || objeto == CboRegistros_) &&
      e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      CboRegistros_Enter();
      return true;
    }
    // Only digits are typed; Backspace, Delete and the arrows still edit,
    // so that a typo can be corrected.
    const QString t = k->text();
    const bool imprimible = !t.isEmpty() && t.at(0).isPrint();
    // A printable key that is not a single ASCII digit is dropped, so a letter or an Arabic-Indic
    // digit is refused. Backspace's text is not printable and passes.
    if (imprimible && !(t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128)) return true;
    return false;
  }
  if (objeto == txtEdit1_) {
    switch (e->type()) {
      case QEvent::MouseButtonRelease:
        emit txtEditClick();
        break;
      case QEvent::MouseButtonDblClick:
        emit txtEditDblClick();
        break;
      case QEvent::FocusIn:
        emit txtEditGotFocus();
        break;
      case QEvent::FocusOut:
        emit txtEditLostFocus();
        break;
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        int codigo = CodigoTecla(k->key());
        int mayus = CodigoMayusculas(k->modifiers());
        emit txtEditKeyDown(codigo, mayus);
        // The key is swallowed only when it had a code and the host set it to 0.
        if (codigo == 0 && CodigoTecla(k->key()) != 0) return true;
        if (!k->text().isEmpty()) {
          const int tecleado = k->text().at(0).unicode();
          int ascii = tecleado;
          emit txtEditKeyPress(ascii);
          // A host that sets the character to 0 swallows it.
          if (ascii == 0) return true;
          // A changed character is applied here by hand: 8 deletes back, 32 or above is inserted,
          // and below 32 nothing is typed.
          if (ascii != tecleado) {
            // The host's character is the one typed (an upper-casing host, say).
            if (ascii == 8)
              txtEdit1_->backspace();
            else if (ascii >= 32)
              txtEdit1_->insert(QString(QChar(ascii)));
            return true;
          }
        }
        break;
      }
      case QEvent::MouseMove: {
        // Every move over the edit box is passed on under this name.
        auto* m = static_cast<QMouseEvent*>(e);
        // Left button 1, right 2, none 0; left wins when both are held.
        int boton = m->buttons() & Qt::LeftButton ? 1 : m->buttons() & Qt::RightButton ? 2 : 0;
        int mayus = CodigoMayusculas(m->modifiers());
        // Pixels to twips: x = 10.5 gives 157.5.
        float x = float(m->position().x() * kTwipsPorPixel), y = float(m->position().y() * kTwipsPorPixel);
        emit txtEditMouseDown(boton, mayus, x, y);
        break;
      }
      default:
        break;
    }
  }
  // Events on other objects, and those the cases above let through, go to the base class.
  return QWidget::eventFilter(objeto, e);
}

}  // namespace tamblor
