#include "lookup/VistaConsulta.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace tamblor {

VistaConsulta::VistaConsulta(QWidget* padre) : QTableView(padre) {
  // Set before any row comes: on a full list these walk every row.
  QHeaderView* filas = verticalHeader();
  filas->setSectionResizeMode(QHeaderView::Fixed);
  // The rows are as high as their own font asks, not as the header's.
  filas->setMinimumSectionSize(1);
  filas->hide();
  setShowGrid(false);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setTabKeyNavigation(false);
  QHeaderView* columnas = horizontalHeader();
  columnas->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  columnas->setHighlightSections(false);
}

void VistaConsulta::AltoFilas(const QFont& fuente, bool casillas) {
  // Measured once per font and style: every lookup asks again.
  static QHash<QString, int> medidos;
  const QString clave = fuente.key() + u'|' + style()->name() + (casillas ? u'1' : u'0');
  if (const auto i = medidos.constFind(clave); i != medidos.cend()) {
    if (*i != verticalHeader()->defaultSectionSize()) verticalHeader()->setDefaultSectionSize(*i);
    return;
  }
  QStyleOptionViewItem o;
  initViewItemOption(&o);
  o.font = fuente;
  o.fontMetrics = QFontMetrics(fuente);
  o.features |= QStyleOptionViewItem::HasDisplay;
  o.text = QStringLiteral("X");
  int alto = style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), this).height();
  if (casillas) {
    o.features |= QStyleOptionViewItem::HasCheckIndicator;
    alto = std::max(alto, style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), this).height());
  }
  if (alto <= 0) return;
  medidos.insert(clave, alto);
  if (alto != verticalHeader()->defaultSectionSize()) verticalHeader()->setDefaultSectionSize(alto);
}

QModelIndex VistaConsulta::moveCursor(CursorAction accion, Qt::KeyboardModifiers modificadores) {
  if (accion == MoveHome || accion == MoveEnd) modificadores |= Qt::ControlModifier;
  return QTableView::moveCursor(accion, modificadores);
}

}  // namespace tamblor
