/*
 * Shows the rows of the SQL statement in a list with one column per recordset field. Above each
 * column sit a label and an editable search box, on a strip that the horizontal scroll bar slides
 * sideways. Form_Load opens the statement on the global connection, builds the columns and boxes
 * with Encolumnar, fills the rows as text and lays out the window. Typing in a box selects the
 * first row whose column begins with the text; Enter, a double click or Aceptar copies the chosen
 * row's columns, or the ticked rows, into ValorDevuelto and Valores and closes accepted. Cancelar
 * clears them, and column widths place the boxes, so UbicarBuscadores runs after every build,
 * resize or column drag.
 */
#include "lookup/FrmCons.h"

#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "datos/Recordset.h"
#include "lookup/TextoBuscado.h"
#include "platform/Error.h"
#include "platform/Utilidades.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

namespace tamblor {

namespace {

// Form_Resize turns pixel sizes into twips, subtracts its margins in twips and divides back, so a
// 480-twip margin is 32 pixels.
constexpr int kTwips = 15;  // twips per pixel
// A column is never wider than this many characters, whatever the field's size.
constexpr long kMaxCaracteres = 60;
// Height of the strip above the list: an 18-pixel label at 0 and a 22-pixel box at 20 end at 42,
// and the list starts below at 44.
constexpr int kAltoTira = 44;

// Error handler for EjecutarPaso and EjecutarPasos: passes the error to gUtil().TratarError with
// the routine's name, so the report says which event failed.
Manejador ManejadorTratar(const QString& rutina) {
  return [rutina](const Error& e) { return gUtil().TratarError(e, -1, rutina); };
}

}  // namespace

FrmCons::FrmCons(QWidget* padre) : QDialog(padre) {
  setObjectName(QStringLiteral("FrmCons"));
  setWindowTitle(QStringLiteral("Consulta..."));
  resize(640, 480);

  picFields_ = new QWidget(this);
  picFields_->setObjectName(QStringLiteral("picFields"));
  tira_ = new QWidget(picFields_);
  listView1_ = new QTreeWidget(picFields_);
  listView1_->setObjectName(QStringLiteral("ListView1"));
  listView1_->setRootIsDecorated(false);
  listView1_->setUniformRowHeights(true);
  listView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  listView1_->setSelectionMode(QAbstractItemView::SingleSelection);
  listView1_->header()->setSectionsClickable(true);
  listView1_->header()->setStretchLastSection(false);
  listView1_->move(0, kAltoTira);
  hScroll1_ = new QScrollBar(Qt::Horizontal, picFields_);
  hScroll1_->setObjectName(QStringLiteral("HScroll1"));
  // No range until Encolumnar has made columns; UbicarBuscadores sets the real one.
  hScroll1_->setRange(0, 0);

  frame1_ = new QFrame(this);
  frame1_->setObjectName(QStringLiteral("Frame1"));
  auto* botones = new QHBoxLayout(frame1_);
  cmdAceptar_ = new QPushButton(QStringLiteral("&Aceptar"), frame1_);
  cmdAceptar_->setObjectName(QStringLiteral("CmdAceptar"));
  cmdCancelar_ = new QPushButton(QStringLiteral("&Cancelar"), frame1_);
  cmdCancelar_->setObjectName(QStringLiteral("CmdCancelar"));
  botones->addWidget(cmdAceptar_);
  botones->addWidget(cmdCancelar_);
  frame1_->resize(220, 44);

  connect(cmdAceptar_, &QPushButton::clicked, this, &FrmCons::CmdAceptar_Click);
  connect(cmdCancelar_, &QPushButton::clicked, this, &FrmCons::CmdCancelar_Click);
  connect(listView1_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    listView1_->setCurrentItem(item);
    CmdAceptar_Click();
  });
  connect(hScroll1_, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
  connect(listView1_->header(), &QHeaderView::sectionClicked, this, [this](int columna) {
    // The first header click sorts ascending; every later click flips the direction, also when it
    // lands on another column, since only ordenColumna_ < 0 resets it.
    ascendente_ = ordenColumna_ < 0 ? true : !ascendente_;
    ordenColumna_ = columna;
    listView1_->sortItems(columna, ascendente_ ? Qt::AscendingOrder : Qt::DescendingOrder);
  });
  // Dragging a column edge moves the boxes and labels so they stay over their columns.
  connect(listView1_->header(), &QHeaderView::sectionResized, this, [this] { UbicarBuscadores(); });
  listView1_->installEventFilter(this);
  Form_Resize();
}

FrmCons::~FrmCons() = default;

QComboBox* FrmCons::CmbSearch(int indice) const {
  // Out-of-range indices give nullptr rather than indexing the vector.
  return indice >= 0 && indice < CantidadCmbSearch() ? cmbSearch_[static_cast<size_t>(indice)] : nullptr;
}

void FrmCons::Encolumnar(const Recordset& rs) {
  listView1_->clear();
  listView1_->setColumnCount(0);
  // Old boxes and labels are removed so that a second load rebuilds them instead of adding more
  // beside them.
  for (auto* c : cmbSearch_) c->deleteLater();
  for (auto* l : lblFieldName_) l->deleteLater();
  cmbSearch_.clear();
  lblFieldName_.clear();

  QStringList titulos;
  const QFontMetrics medida(listView1_->font());
  std::vector<int> anchos;
  for (const auto& campo : rs.Estructura()) {
    // The box's index equals its column number; Busqueda, CmbSearch_Change and eventFilter rely on
    // box i searching column i.
    const int i = static_cast<int>(cmbSearch_.size());
    auto* caja = new QComboBox(tira_);
    caja->setObjectName(QStringLiteral("CmbSearch"));
    caja->setProperty("Index", i);
    caja->setEditable(true);
    // NoInsert keeps Enter from adding the typed text to the box's list, which leaves Enter to
    // eventFilter.
    caja->setInsertPolicy(QComboBox::NoInsert);
    caja->setToolTip(campo.nombre);
    caja->setProperty("CampoBusqueda", campo.nombre);
    caja->show();
    auto* etiqueta = new QLabel(campo.nombre, tira_);
    etiqueta->setObjectName(QStringLiteral("lblFieldName"));
    etiqueta->setFont(QFont(QStringLiteral("Tahoma")));
    etiqueta->show();
    connect(caja, &QComboBox::editTextChanged, this, [this, i] { CmbSearch_Change(i); });
    caja->lineEdit()->installEventFilter(this);
    cmbSearch_.push_back(caja);
    lblFieldName_.push_back(etiqueta);
    titulos << campo.nombre;
    // The width in characters is the field's size held to 1..60, drawn as that many X's plus 12
    // pixels. A field of size 200 gets 60 X's, and one of size 0 gets a single X.
    const long caracteres = std::clamp<long>(campo.tamano, 1, kMaxCaracteres);
    anchos.push_back(medida.horizontalAdvance(QString(static_cast<int>(caracteres), QLatin1Char('X'))) + 12);
  }
  listView1_->setHeaderLabels(titulos);
  for (int c = 0; c < static_cast<int>(anchos.size()); ++c) listView1_->setColumnWidth(c, anchos[static_cast<size_t>(c)]);
  UbicarBuscadores();
}

void FrmCons::UbicarBuscadores() {
  int x = 0;
  // Relies on cmbSearch_ and lblFieldName_ having one entry per list column, as Encolumnar builds
  // them.
  for (size_t i = 0; i < cmbSearch_.size(); ++i) {
    const int ancho = listView1_->columnWidth(static_cast<int>(i));
    lblFieldName_[i]->setGeometry(x, 0, ancho, 18);
    cmbSearch_[i]->setGeometry(x, 20, ancho, 22);
    x += ancho;
  }
  // Each label and box spans exactly its column's width, and x is the running total of the earlier
  // widths. The strip stays at least 1 pixel wide when there are no columns.
  tira_->resize(std::max(x, 1), kAltoTira);
  // The range is how far the strip overhangs the visible area. Columns totalling 900 pixels in a
  // 640-pixel picFields give 0..260, and HScroll1_Change moves the strip left by the value.
  hScroll1_->setRange(0, std::max(0, x - picFields_->width()));
}

long FrmCons::Busqueda(int clave, const QString& queValor) const {
  const TextoBuscado buscado(queValor);
  for (int i = 0; i < listView1_->topLevelItemCount(); ++i)
    if (buscado.Inicia(listView1_->topLevelItem(i)->text(clave))) return i + 1;
  return 0;
}

int FrmCons::IndiceColumna(const QString& columna) const {
  const QString nombre = columna.trimmed();
  for (int c = 0; c < listView1_->columnCount(); ++c)
    if (listView1_->headerItem()->text(c).compare(nombre, Qt::CaseInsensitive) == 0) return c + 1;
  return 0;
}

void FrmCons::CmbSearch_Change(int indice) {
  const long fila = Busqueda(indice, CmbSearch(indice)->currentText().trimmed());
  // With no match, the current selection stays where it was.
  if (fila == 0) return;
  QTreeWidgetItem* item = listView1_->topLevelItem(static_cast<int>(fila - 1));
  listView1_->setCurrentItem(item);
  listView1_->scrollToItem(item);
}

void FrmCons::Form_Load() {
  // Valores starts empty on each load, since CmdAceptar_Click only appends to it.
  Valores.clear();
  listView1_->clear();
  Recordset rs;
  EjecutarPasos(
      {[&] {
         AccesoDatos& cn = gConexion();
         // Cleared first, so that a failed open raises this call's error and not one left from
         // earlier.
         cn.ConexionADO().Errors().Clear();
         if (!cn.AbrirRecordset(SQL, rs, &cn, 0, 1, -1, true)) throw cn.ConexionADO().Errors().PrimeroComoError();
       },
       [&] { Encolumnar(rs); },
       [&] {
         QList<QTreeWidgetItem*> items;
         // An empty recordset adds no rows but keeps its columns and boxes.
         if (!rs.BOF() && !rs.Eof()) {
           for (const auto& fila : rs.GetRows()) {
             QStringList textos;
             // Null values go through ValorNoNulo, so every cell gets text.
             for (const auto& v : fila) textos << gUtil().ValorNoNulo(v).ATexto();
             auto* item = new QTreeWidgetItem(textos);
             // In check-box mode, the box sits in column 0 and every row starts unticked.
             if (CheckBoxes) {
               item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
               item->setCheckState(0, Qt::Unchecked);
             }
             items << item;
           }
         }
         listView1_->addTopLevelItems(items);
       },
       [&] {
         Form_Resize();
         rs.Close();
       }},
      ManejadorTratar(QStringLiteral("FORM_LOAD")));
}

void FrmCons::Form_Resize() {
  // Lengths in twips, as the window's layout rules give them.
  const int alto = height() * kTwips;
  const int ancho = width() * kTwips;
  const int altoMarco = frame1_->height() * kTwips;
  // Example: a 480-pixel-high window with a 44-pixel frame is 7200 and 660 twips. picFields then
  // gets (7200 - 660 - 480) / 15 = 404 pixels, the list gets (404*15 - 660 - 600) / 15 = 320, and
  // the buttons' frame sits at y (7200 - 660 - 420) / 15 = 408.
  EjecutarIgnorando({
      [&] { picFields_->setGeometry(0, 0, width(), std::max(0, (alto - altoMarco - 480) / kTwips)); },
      [&] {
        const int h = picFields_->height() * kTwips - altoMarco - 600;
        listView1_->setGeometry(0, kAltoTira, std::max(0, width() - 8), std::max(0, h / kTwips));
      },
      [&] { frame1_->move(frame1_->x(), (alto - altoMarco - 420) / kTwips); },
      [&] {
        hScroll1_->move(0, (picFields_->height() * kTwips - hScroll1_->height() * kTwips - 120) / kTwips);
      },
      [&] { hScroll1_->resize(std::max(0, (ancho - 120) / kTwips), hScroll1_->height()); },
      [&] { frame1_->move(width() / 2 - frame1_->width() / 2, frame1_->y()); },
  });
  // picFields' width may have changed, so the scroll range and the box places are recomputed.
  UbicarBuscadores();
}

void FrmCons::resizeEvent(QResizeEvent* evento) {
  // The base handler runs first, so width() and height() already hold the new size.
  QDialog::resizeEvent(evento);
  Form_Resize();
}

void FrmCons::HScroll1_Change() {
  EjecutarPaso([this] { tira_->move(-hScroll1_->value(), tira_->y()); },
               ManejadorTratar(QStringLiteral("HScroll1_Change")));
}

QString FrmCons::ValorColumna(int fila, const QString& columna) const {
  const int c = IndiceColumna(columna);
  // An unknown column raises error 35600 with source "ListView" instead of reading column -1.
  if (c == 0) throw Error(35600, QStringLiteral("Índice fuera de los límites."), QStringLiteral("ListView"));
  // fila must be a valid top-level row index; the callers pass rows taken from the list itself.
  return listView1_->topLevelItem(fila)->text(c - 1);
}

void FrmCons::CmdAceptar_Click() {
  const bool listo = EjecutarPasos(
      {[this] {
         // With check boxes, each ticked row adds its CampoDevuelto value to Valores.
         // ValorDevuelto is left alone and CmpsDevueltos is not used.
         if (CheckBoxes) {
           for (int i = 0; i < listView1_->topLevelItemCount(); ++i)
             if (listView1_->topLevelItem(i)->checkState(0) == Qt::Checked)
               Valores.push_back(Variante(ValorColumna(i, CampoDevuelto)));
         } else if (QTreeWidgetItem* item = listView1_->currentItem(); item && item->isSelected()) {
           const int fila = listView1_->indexOfTopLevelItem(item);
           for (const QString& columna : CmpsDevueltos) Valores.push_back(Variante(ValorColumna(fila, columna)));
           ValorDevuelto = Variante(ValorColumna(fila, CampoDevuelto));
         }
       },
       [this] { listView1_->clear(); }},
      ManejadorTratar(QStringLiteral("CmdAceptar_Click")));
  // The dialog closes only when EjecutarPasos returns true. When a step throws, for example on a
  // CampoDevuelto that names no column, it stays open.
  if (listo) done(QDialog::Accepted);
}

void FrmCons::CmdCancelar_Click() {
  // Cleared so the caller sees no value and no columns after a cancel.
  ValorDevuelto = Variante(QString());
  CmpsDevueltos.clear();
  Valores.clear();
  done(QDialog::Rejected);
}

bool FrmCons::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    for (size_t i = 0; i < cmbSearch_.size(); ++i) {
      // Keys other than Enter, and objects other than this box's line edit, go on to the next box
      // and the later checks.
      if (objeto != cmbSearch_[i]->lineEdit() || (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)) continue;
      // Enter in a search box takes the row the search found, and only that:
      // a row left selected by an earlier text is not what the box asks for.
      const QStringView texto = QStringView(cmbSearch_[i]->currentText()).trimmed();
      const QTreeWidgetItem* item = listView1_->currentItem();
      // Enter accepts in check-box mode, on an empty box, or when the selected row's column still
      // begins with the box's text. Typing "ZZ" that matches nothing leaves an earlier row
      // selected, and Enter then does nothing.
      if (CheckBoxes || texto.isEmpty() ||
          (item && item->isSelected() && TextoBuscado(texto).Inicia(item->text(static_cast<int>(i)))))
        CmdAceptar_Click();
      // Enter in a search box is always consumed, whether or not it accepted.
      return true;
    }
  }
  if (objeto == listView1_ && evento->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      CmdAceptar_Click();
      return true;
    }
  }
  // Clicking into a box reruns its search, so its row is selected again after another box has
  // moved the selection.
  if (evento->type() == QEvent::MouseButtonPress) {
    for (size_t i = 0; i < cmbSearch_.size(); ++i)
      if (objeto == cmbSearch_[i]->lineEdit()) CmbSearch_Change(static_cast<int>(i));
  }
  // Mouse presses and other keys are not consumed.
  return QDialog::eventFilter(objeto, evento);
}

}  // namespace tamblor
