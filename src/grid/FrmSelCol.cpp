/*
 * Builds the column chooser: a checkable list of column entries, two arrow images that each carry
 * a hidden pressed-look frame, and three buttons in a grid layout. The list turns into entries
 * with Entradas and back with Llenar. A move works on a copy of those entries through
 * grilla::SubirEntrada or grilla::BajarEntrada and then rewrites only the items that changed.
 * Holding an arrow with the left button runs Sostener's loop, which keeps moving the current entry
 * until the matching release calls Soltar and clears repitiendo_.
 */
#include "grid/FrmSelCol.h"

#include "core/Servicios.h"
#include "platform/Programa.h"

#include <QGridLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

namespace tamblor {

namespace {

// Gives 1, 2 or 4 for the left, right or middle button and 0 for any other. Sostener and Soltar
// act only on 1.
int Boton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

// The size is fixed before the constructor reads rect(), so each pressed frame set from that rect
// covers the whole 28 by 28 box, with the 20-pixel icon centred in it.
ImagenFlecha* Flecha(QWidget* padre, const char* nombre, QStyle::StandardPixmap icono) {
  auto* f = new ImagenFlecha(padre);
  f->setObjectName(QString::fromLatin1(nombre));
  f->setPixmap(padre->style()->standardIcon(icono).pixmap(20, 20));
  f->setAlignment(Qt::AlignCenter);
  f->setFixedSize(28, 28);
  return f;
}

// The pressed look of an arrow: a frame drawn over it while it is held.
QFrame* Forma(QWidget* padre, const char* nombre) {
  auto* s = new QFrame(padre);
  s->setObjectName(QString::fromLatin1(nombre));
  s->setFrameShape(QFrame::Box);
  s->setFrameShadow(QFrame::Sunken);
  // The frame lies over the arrow. Without this flag it would catch the release, and the arrow
  // would never emit MouseUp or Click.
  s->setAttribute(Qt::WA_TransparentForMouseEvents);
  s->hide();
  return s;
}

}  // namespace

void ImagenFlecha::mousePressEvent(QMouseEvent* e) {
  e->accept();
  emit MouseDown(Boton(e->button()));
}

void ImagenFlecha::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  const int boton = Boton(e->button());
  emit MouseUp(boton);
  // MouseUp is emitted first, so Soltar ends any repeat before Click moves the entry. Releasing
  // outside the arrow after dragging off it gives no Click.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit Click();
}

FrmSelCol::FrmSelCol(QWidget* padre) : QFrame(padre) {
  setObjectName(QStringLiteral("FrmSelCol"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  LblSelCol = new QLabel(QStringLiteral("Seleccionar Columnas"), this);
  LblSelCol->setObjectName(QStringLiteral("LblSelCol"));
  LstCampos = new QListWidget(this);
  LstCampos->setObjectName(QStringLiteral("LstCampos"));
  ImgSubir = Flecha(this, "ImgSubir", QStyle::SP_ArrowUp);
  ImgBajar = Flecha(this, "ImgBajar", QStyle::SP_ArrowDown);
  shpSubir = Forma(ImgSubir, "shpSubir");
  shpBajar = Forma(ImgBajar, "shpBajar");
  shpSubir->setGeometry(ImgSubir->rect());
  shpBajar->setGeometry(ImgBajar->rect());
  cmdTodos = new QPushButton(QStringLiteral("&Todas"), this);
  cmdTodos->setObjectName(QStringLiteral("cmdTodos"));
  cmdAplicar = new QPushButton(QStringLiteral("&Aplicar Seleccón"), this);
  cmdAplicar->setObjectName(QStringLiteral("cmdAplicar"));
  CmdCancelarSel = new QPushButton(QStringLiteral("&Cancelar"), this);
  CmdCancelarSel->setObjectName(QStringLiteral("CmdCancelarSel"));

  // The list spans rows 1 to 3 of the left column, with the arrows stacked beside it. Row 3
  // stretches so the arrows stay at the top, and the buttons run full width below.
  auto* l = new QGridLayout(this);
  l->addWidget(LblSelCol, 0, 0, 1, 2);
  l->addWidget(LstCampos, 1, 0, 3, 1);
  l->addWidget(ImgSubir, 1, 1);
  l->addWidget(ImgBajar, 2, 1);
  l->setRowStretch(3, 1);
  l->addWidget(cmdTodos, 4, 0, 1, 2);
  l->addWidget(cmdAplicar, 5, 0, 1, 2);
  l->addWidget(CmdCancelarSel, 6, 0, 1, 2);

  connect(ImgSubir, &ImagenFlecha::Click, this, &FrmSelCol::ImgSubir_Click);
  connect(ImgBajar, &ImagenFlecha::Click, this, &FrmSelCol::ImgBajar_Click);
  // Sostener does not return until the button is released. The release reaches Soltar only while
  // Sostener's loop is pumping events.
  connect(ImgSubir, &ImagenFlecha::MouseDown, this, [this](int b) { Sostener(shpSubir, true, b); });
  connect(ImgBajar, &ImagenFlecha::MouseDown, this, [this](int b) { Sostener(shpBajar, false, b); });
  connect(ImgSubir, &ImagenFlecha::MouseUp, this, [this](int b) { Soltar(shpSubir, b); });
  connect(ImgBajar, &ImagenFlecha::MouseUp, this, [this](int b) { Soltar(shpBajar, b); });
  resize(260, 320);
}

// Gives one entry per list item, in on-screen order, with its tick.
std::vector<grilla::EntradaColumna> FrmSelCol::Entradas() const {
  std::vector<grilla::EntradaColumna> r;
  for (int i = 0; i < LstCampos->count(); ++i) {
    const QListWidgetItem* it = LstCampos->item(i);
    r.push_back({it->text(), it->checkState() == Qt::Checked});
  }
  return r;
}

// Items can be ticked and selected but not edited.
void FrmSelCol::Llenar(const std::vector<grilla::EntradaColumna>& entradas) {
  LstCampos->clear();
  for (const auto& e : entradas) {
    auto* it = new QListWidgetItem(e.nombre, LstCampos);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(e.elegida ? Qt::Checked : Qt::Unchecked);
  }
}

int FrmSelCol::Actual() const { return LstCampos->currentRow(); }
void FrmSelCol::Actual(int fila) { LstCampos->setCurrentRow(fila); }

// An unchanged position means nothing moved. In that case no item is rewritten and no signal is
// emitted.
void FrmSelCol::Mover(bool subir) {
  std::vector<grilla::EntradaColumna> lista = Entradas();
  const int antes = Actual();
  const int despues = subir ? grilla::SubirEntrada(lista, antes) : grilla::BajarEntrada(lista, antes);
  if (despues == antes) return;
  // Only the two entries that trade places change; ticks travel with them.
  for (int i : {antes, despues}) {
    QListWidgetItem* it = LstCampos->item(i);
    it->setText(lista[static_cast<size_t>(i)].nombre);
    it->setCheckState(lista[static_cast<size_t>(i)].elegida ? Qt::Checked : Qt::Unchecked);
  }
  // The current row follows the moved entry, so each repeat moves the same entry again.
  Actual(despues);
  emit EntradaMovida(despues);
}

void FrmSelCol::ImgSubir_Click() { Mover(true); }
void FrmSelCol::ImgBajar_Click() { Mover(false); }

// The first wait comes before any move. On a quick click the release clears repitiendo_ during
// that wait, so the held loop makes no move and only the Click moves the entry once.
void FrmSelCol::Sostener(QFrame* forma, bool subir, int Button) {
  if (Button != 1) return;
  forma->show();
  repitiendo_ = true;
  Espera(100);
  while (repitiendo_) {
    BombearEventos();
    if (!repitiendo_) break;
    Mover(subir);
    Espera(100);
  }
}

// Clearing the flag is what lets Sostener's loop exit.
void FrmSelCol::Soltar(QFrame* forma, int Button) {
  if (Button != 1) return;
  forma->hide();
  repitiendo_ = false;
}

}  // namespace tamblor
