/*
 * Gives forms one way to reach their data controls. Each control's data column lives in a dynamic
 * property, read trimmed and written as given. Texto and FijarTexto turn each supported widget
 * kind into one text and back. InicializarControles here, and the header's AsignarRecordset, pick
 * controls by that property, so a widget without it is never emptied or filled. The focus helpers
 * walk Qt's focus chain within the current window, and FiltrarTecla drops a key by zeroing its
 * code.
 */
#include "datos/AyudaFormularios.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include "platform/Regional.h"
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tamblor {

QString AyudaFormularios::CampoDatos(const QWidget* control) {
  if (!control) return {};
  // Trimmed, so a property " Nombre " names the same column as "Nombre"; a null control or a
  // missing property gives the empty text, which means "not a data control".
  return control->property(kPropiedadCampo).toString().trimmed();
}

void AyudaFormularios::AsignarCampoDatos(QWidget* control, const QString& campo) {
  if (control) control->setProperty(kPropiedadCampo, campo);
}

bool AyudaFormularios::EsTeclaAceptar(int codigoTecla) const {
  return codigoTecla == 13 || codigoTecla == Qt::Key_Return || codigoTecla == Qt::Key_Enter;
}

void AyudaFormularios::PasarSiguiente(int codigoTecla, QWidget* desde) const {
  QWidget* actual = desde ? desde : QApplication::focusWidget();
  // With no widget given and no application focus widget, the active window's own focus widget is
  // used; with neither, nothing moves.
  if (!actual && QApplication::activeWindow()) actual = QApplication::activeWindow()->focusWidget();
  if (!actual) return;
  QWidget* ventana = actual->window();
  // The focus chain is circular; stop when it comes back round.
  for (QWidget* w = actual->nextInFocusChain(); w && w != actual; w = w->nextInFocusChain()) {
    // Only controls of the starting window are candidates, so the move never jumps into another
    // top-level window.
    if (w->window() != ventana) continue;
    // The first control that takes Tab focus, is enabled, is shown within the window and does not
    // pass its focus to a proxy gets the focus.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(ventana) && !w->focusProxy()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void AyudaFormularios::FiltrarTecla(QWidget* control, int& codigoAscii) const {
  // A zero code is already dropped, and a null control has nothing to filter.
  if (!control || codigoAscii == 0) return;
  if (!control->isEnabled()) {
    codigoAscii = 0;
    return;
  }
  // Read-only line edits drop the key; other enabled controls keep it as typed.
  if (auto* e = qobject_cast<QLineEdit*>(control); e && e->isReadOnly()) codigoAscii = 0;
}

QString AyudaFormularios::SeparadorDecimal() const { return LocaleRegional().decimalPoint(); }

void AyudaFormularios::EnfocarControl(QWidget* control) const {
  if (!control || !control->isEnabled()) return;
  control->setFocus(Qt::OtherFocusReason);
}

void AyudaFormularios::InicializarControles(QWidget* formulario, int modo) const {
  if (!formulario) return;
  for (QWidget* w : formulario->findChildren<QWidget*>()) {
    // Widgets without a data column, labels and buttons among them, keep their contents.
    if (CampoDatos(w).isEmpty()) continue;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->clear();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      // Index -1 leaves the combo with no choice; an editable one also loses what was typed.
      c->setCurrentIndex(-1);
      if (c->isEditable()) c->clearEditText();
    } else if (auto* k = qobject_cast<QCheckBox*>(w)) {
      k->setChecked(false);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
      t->clear();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      p->clear();
    }
  }
}

QString AyudaFormularios::Texto(const QWidget* control) {
  if (auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
  if (auto* c = qobject_cast<const QComboBox*>(control)) return c->currentText();
  // A check box reads as "1" or "0", texts that FijarTexto turns back into the same state.
  if (auto* k = qobject_cast<const QCheckBox*>(control)) return k->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  if (auto* t = qobject_cast<const QTextEdit*>(control)) return t->toPlainText();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(control)) return p->toPlainText();
  if (auto* l = qobject_cast<const QLabel*>(control)) return l->text();
  return {};
}

void AyudaFormularios::FijarTexto(QWidget* control, const QString& texto) {
  if (auto* e = qobject_cast<QLineEdit*>(control)) {
    e->setText(texto);
  } else if (auto* c = qobject_cast<QComboBox*>(control)) {
    // MatchFixedString compares the whole text without regard to case, so " si " selects an item
    // "SI".
    const int i = c->findText(texto.trimmed(), Qt::MatchFixedString);
    if (i >= 0) {
      c->setCurrentIndex(i);
    } else if (c->isEditable()) {
      c->setEditText(texto);
    } else {
      c->setCurrentIndex(-1);
    }
  } else if (auto* k = qobject_cast<QCheckBox*>(control)) {
    const QString t = texto.trimmed();
    // Only empty text, "0" and "false" in any case uncheck; any other text, "2" or "no" included,
    // checks.
    k->setChecked(!(t.isEmpty() || t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0));
  } else if (auto* t = qobject_cast<QTextEdit*>(control)) {
    t->setPlainText(texto);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(control)) {
    p->setPlainText(texto);
  } else if (auto* l = qobject_cast<QLabel*>(control)) {
    l->setText(texto);
  }
}

}  // namespace tamblor
