/*
 * Draws a caption and a filled bar on a QProgressBar. DibujarProgreso turns a value and a maximum
 * into a fraction and stores each value it is given in a function-local static, so a later call
 * with -1 redraws the last fraction. It then sets the palette and uses TextoProgreso's caption as
 * the bar's format. MostrarEstado finds the form's "picStatus" bar and redraws it with -1 over
 * 100, changing only the text. ReiniciarProgreso sets the stored value back to zero.
 */
#include "core/Progreso.h"

#include <QPalette>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tamblor {

namespace {

double& UltimoValor() {
  static double v = 0;
  return v;
}

}  // namespace

void ReiniciarProgreso() { UltimoValor() = 0; }

QString TextoProgreso(double fraccion, bool final, const QString& texto) {
  // Rounds half up: 0.004 gives floor(0.9) = 0 and 0.005 gives 1. While not final, a 0 is shown as
  // 1 and a 100 as 99.
  int porcentaje = static_cast<int>(std::floor(fraccion * 100 + 0.5));
  if (!final) {
    if (porcentaje == 0) porcentaje = 1;
    else if (porcentaje == 100) porcentaje = 99;
  }
  return texto + u' ' + QString::number(porcentaje) + u'%';
}

void DibujarProgreso(QProgressBar* pic, double valor, double maximo, std::optional<bool> final, const QString& texto) {
  if (!pic) return;
  double fraccion = 0;
  if (maximo != 0) {
    if (valor == -1) {
      fraccion = UltimoValor() * 100 / maximo / 100;
    } else {
      UltimoValor() = valor;
      fraccion = valor * 100 / maximo / 100;
    }
  }
  QPalette p = pic->palette();
  const QColor frente = QColor::fromRgb(kColorProgresoFrente);
  const QColor fondo = QColor::fromRgb(kColorProgresoFondo);
  p.setColor(QPalette::Highlight, frente);
  p.setColor(QPalette::Base, fondo);
  p.setColor(QPalette::Window, fondo);
  p.setColor(QPalette::Text, frente);
  p.setColor(QPalette::WindowText, frente);
  // The covered part of the caption shows inverted.
  p.setColor(QPalette::HighlightedText, fondo);
  pic->setPalette(p);
  pic->setAutoFillBackground(true);
  pic->setTextVisible(true);
  pic->setAlignment(Qt::AlignCenter);
  // A range of 10000 steps draws the bar in hundredths of a percent. For example, 0.1234 sets the
  // value to 1234.
  pic->setRange(0, 10000);
  pic->setValue(static_cast<int>(std::lround(std::clamp(fraccion, 0.0, 1.0) * 10000)));
  // The bar reads %p, %v and %m in its format: a word joiner after each "%"
  // of the text keeps them as typed.
  QString caption = TextoProgreso(fraccion, final.value_or(false), texto);
  caption.chop(1);
  caption.replace(u'%', QStringLiteral("%\u2060"));
  pic->setFormat(caption + u'%');
  pic->repaint();
}

void MostrarEstado(const Variante& valor, const QString& texto, const Variante& extra, QWidget* frmStatus) {
  (void)valor;
  (void)extra;
  if (!frmStatus) return;
  auto* pic = frmStatus->findChild<QProgressBar*>(QStringLiteral("picStatus"));
  if (!pic) return;
  DibujarProgreso(pic, -1, 100, std::nullopt, texto);
}

}  // namespace tamblor
