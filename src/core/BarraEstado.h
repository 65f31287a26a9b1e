// The status bar of a form: server, user, database, cash box and version.
#pragma once

#include <QString>

class QStatusBar;

namespace tamblor {

// The panels' keys: each panel is a widget of the bar whose objectName is its key.
inline const QString kPanelMensaje = QStringLiteral("MENSAJE");
inline const QString kPanelServidor = QStringLiteral("SERVER");
inline const QString kPanelUsuario = QStringLiteral("USUARIO");
inline const QString kPanelBaseDatos = QStringLiteral("BASEDEDATOS");
inline const QString kPanelCaja = QStringLiteral("CAJA");
inline const QString kPanelVersion = QStringLiteral("VERSION");

// Adds the six panels, as labels, to a bar that has none.
void CrearPanelesEstado(QStatusBar* barra);

// Shows the message; the first call also fills the other panels and makes
// sure this workstation's cash box exists.
void CargarStatusBar(QStatusBar* barraEstado, const QString& mensaje);

}  // namespace tamblor
