// The script runner's status display: a caption and a bar drawn on a
// progress bar named "picStatus" of the calling form.
#pragma once

#include "platform/Variante.h"

#include <QString>

#include <optional>

class QProgressBar;
class QWidget;

namespace tamblor {

// Colours of the display (RGB): navy bar and text on white.
inline constexpr unsigned kColorProgresoFrente = 0x000080;
inline constexpr unsigned kColorProgresoFondo = 0xFFFFFF;

// The caption "texto n%" for a fraction; while not final, 0 shows as 1 and
// 100 as 99.
QString TextoProgreso(double fraccion, bool final, const QString& texto);

// Paints the caption, centred, and the covered part of the bar. `valor` -1
// repeats the last value given; the fraction is value / maximo.
void DibujarProgreso(QProgressBar* pic, double valor, double maximo, std::optional<bool> final, const QString& texto);

// Shows the text on the form's "picStatus"; with no form, or a form without
// one, nothing happens. The first and third arguments are not used.
void MostrarEstado(const Variante& valor, const QString& texto, const Variante& extra = {},
                   QWidget* frmStatus = nullptr);

// Forgets the last value (tests).
void ReiniciarProgreso();

}  // namespace tamblor
