#include "lookup/UCSearch.h"

#include "lookup/TextoBuscado.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace tamblor {

UCSearch::UCSearch(QWidget* padre) : QWidget(padre) {
  setObjectName(QStringLiteral("UCSearch"));
  auto* capa = new QHBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->setSpacing(2);
  txtFields_ = new QLineEdit(kTextoGuia, this);
  txtFields_->setObjectName(QStringLiteral("TxtFields"));
  image1_ = new QToolButton(this);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  image1_->setAutoRaise(true);
  capa->addWidget(txtFields_, 1);
  capa->addWidget(image1_);
  connect(txtFields_, &QLineEdit::textChanged, this, [this] { TxtFields_Change(); });
  connect(image1_, &QToolButton::clicked, this, [this] { Image1_Click(); });
  txtFields_->installEventFilter(this);
}

// The match numbers live in the last column; a list of one column has no
// column to spare for them.
int UCSearch::ColumnaMarca() const {
  if (!Lvw || Lvw->columnCount() < 2) return -1;
  return Lvw->columnCount() - 1;
}

double UCSearch::Marca(int fila) const {
  const int c = ColumnaMarca();
  if (c < 0 || fila < 0) return 0;
  bool ok = false;
  const double v = Lvw->topLevelItem(fila)->text(c).trimmed().toDouble(&ok);
  return ok ? v : 0;
}

void UCSearch::Elegir(int fila) {
  QTreeWidgetItem* item = Lvw->topLevelItem(fila);
  Lvw->setCurrentItem(item);
  item->setSelected(true);
  Lvw->scrollToItem(item);
}

void UCSearch::Buscar() {
  TextoBuscar = txtFields_->text();
  if (!Lvw) return;
  // A list's rows are all of one height; without saying so the view measures
  // every row to scroll to a match.
  if (!Lvw->uniformRowHeights()) Lvw->setUniformRowHeights(true);
  const TextoBuscado buscado(TextoBuscar);
  const int marca = ColumnaMarca();
  const int ultimaSub = std::min(4, Lvw->columnCount() - 1);
  const int filas = Lvw->topLevelItemCount();
  int primera = -1;
  int desde = filas, hasta = -1;  // the rows whose marker changed
  auto marcar = [&](QTreeWidgetItem* item, int i, const QString& texto) {
    if (item->text(marca) == texto) return;
    item->setText(marca, texto);
    desde = std::min(desde, i);
    hasta = std::max(hasta, i);
  };
  {
    // One repaint for the whole pass instead of one per changed cell.
    QSignalBlocker bloqueo(Lvw->model());
    for (int i = 0; i < filas; ++i) {
      QTreeWidgetItem* item = Lvw->topLevelItem(i);
      bool coincide = false;
      for (int c = 1; c <= ultimaSub && !coincide; ++c) {
        // Every marker is emptied before the rows are matched, so the
        // marker column (one of sub-items 1 to 4 on a narrow list) never
        // matches; the previous search's numbers must not.
        if (c == marca) continue;
        const QString texto = item->text(c);
        coincide = !texto.isEmpty() && buscado.EstaEn(texto);
      }
      if (marca < 0) {
        if (coincide && primera < 0) primera = i;
        continue;
      }
      if (!coincide)
        marcar(item, i, QString());
      else if (primera < 0)
        marcar(item, primera = i, QStringLiteral("1"));
      else
        marcar(item, i, QString::number(i + 1));
    }
  }
  if (hasta >= 0) {
    emit Lvw->model()->dataChanged(Lvw->model()->index(desde, marca), Lvw->model()->index(hasta, marca));
    Lvw->viewport()->update();
  }
  if (primera >= 0) {
    Lvw->setProperty("HideSelection", false);
    Elegir(primera);
  }
}

void UCSearch::TxtFields_Change() {
  TextoBuscar = txtFields_->text();
  Buscar();
  const QString t = txtFields_->text();
  const bool escrito = !t.isEmpty() && t != kTextoGuia;
  QPalette paleta = txtFields_->palette();
  // The colour values as the platform codes them: 0 black, 2 the cue's.
  paleta.setColor(QPalette::Text, escrito ? QColor(0, 0, 0) : QColor(2, 0, 0));
  txtFields_->setPalette(paleta);
}

void UCSearch::TxtFields_GotFocus() {
  if (txtFields_->text().compare(kTextoGuia, Qt::CaseInsensitive) == 0) txtFields_->clear();
}

void UCSearch::TxtFields_KeyDown(int tecla) {
  if (!Lvw) return;
  const int filas = Lvw->topLevelItemCount();
  QTreeWidgetItem* actual = Lvw->currentItem();
  const double numero = actual ? Marca(Lvw->indexOfTopLevelItem(actual)) : 0;
  if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
    Lvw->setFocus();
    // Delivered at once through the toolkit, so the list's own Enter
    // handling acts on the selected row before this returns.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(Lvw, &enter);
    QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(Lvw, &suelta);
  } else if (tecla == Qt::Key_Down) {
    for (int i = 0; i < filas; ++i) {
      if (Marca(i) > numero) {
        Elegir(i);
        return;
      }
    }
  } else if (tecla == Qt::Key_Up) {
    const int marca = ColumnaMarca();
    int recordada = -1;
    for (int i = 0; i < filas; ++i) {
      const double m = Marca(i);
      if (marca >= 0 && !Lvw->topLevelItem(i)->text(marca).isEmpty() && m < numero) recordada = i;
      if (m > numero && recordada >= 0) {
        Lvw->setCurrentItem(Lvw->topLevelItem(recordada));
        txtFields_->setCursorPosition(static_cast<int>(txtFields_->text().size()));
      }
    }
    if (recordada >= 0) Elegir(recordada);
  }
}

bool UCSearch::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == txtFields_) {
    if (evento->type() == QEvent::FocusIn) {
      TxtFields_GotFocus();
    } else if (evento->type() == QEvent::KeyPress) {
      const int tecla = static_cast<QKeyEvent*>(evento)->key();
      if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Down || tecla == Qt::Key_Up) {
        TxtFields_KeyDown(tecla);
        return true;
      }
    }
  }
  return QWidget::eventFilter(objeto, evento);
}

}  // namespace tamblor
