/*
 * Builds and fills the status-bar panels, each a QLabel found through its objectName. Run
 * CrearPanelesEstado first, because every later lookup raises error 35601 when a label is missing.
 * CargarStatusBar always sets the message. Only while the server panel is still empty does it also
 * fill server, user and database from the main connection, make sure the workstation's cash box
 * has a row, show its description and the version, and copy panel texts into tooltips. Each step
 * is a separate lambda given to EjecutarIgnorando.
 */
#include "core/BarraEstado.h"

#include "core/Globales.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Error.h"
#include "platform/Utilidades.h"

#include <QLabel>
#include <QStatusBar>

namespace tamblor {

namespace {

QLabel* Panel(QStatusBar* barra, const QString& clave) {
  // A null bar is treated like a bar without the label, so it also raises.
  QLabel* p = barra ? barra->findChild<QLabel*>(clave) : nullptr;
  if (!p) throw Error(35601, QStringLiteral("No se encontró el elemento: ") + clave);
  return p;
}

void Texto(QStatusBar* barra, const QString& clave, const QString& texto) { Panel(barra, clave)->setText(texto); }

void Ayuda(QStatusBar* barra, const QString& clave) {
  QLabel* p = Panel(barra, clave);
  p->setToolTip(p->text());
}

}  // namespace

void CrearPanelesEstado(QStatusBar* barra) {
  if (!barra) return;
  for (const QString& clave :
       {kPanelMensaje, kPanelServidor, kPanelUsuario, kPanelBaseDatos, kPanelCaja, kPanelVersion}) {
    // Labels already present are skipped, so a repeated call adds nothing and each key keeps one
    // label.
    if (barra->findChild<QLabel*>(clave)) continue;
    auto* p = new QLabel(barra);
    p->setObjectName(clave);
    // Only the message panel is a normal widget with stretch 1; the others are permanent widgets.
    if (clave == kPanelMensaje) barra->addWidget(p, 1);
    else barra->addPermanentWidget(p);
  }
}

void CargarStatusBar(QStatusBar* barra, const QString& mensaje) {
  bool yaCargada = false;
  EjecutarIgnorando({
      [&] { Texto(barra, kPanelMensaje, mensaje); },
      [&] { yaCargada = !Panel(barra, kPanelServidor)->text().isEmpty(); },
  });
  // A non-empty server panel marks a bar filled by an earlier call, so later calls only change the
  // message.
  if (yaCargada) return;

  AccesoDatos& cn = gConexion();
  QString descripcion;
  // Cash-box codes are stored in their key form; the lookup uses that form
  // too, so that the box just created is found.
  auto clave = [] { return gUtil().FormatearCodigo(gCaja.trimmed(), 4); };
  EjecutarIgnorando({
      [&] { Texto(barra, kPanelServidor, QStringLiteral("Srv: ") + cn.Servidor()); },
      [&] { Texto(barra, kPanelUsuario, QStringLiteral("Uid: ") + cn.Usuario()); },
      [&] { Texto(barra, kPanelBaseDatos, QStringLiteral("Db: ") + cn.BaseDatos()); },
      [&] { Ayuda(barra, kPanelBaseDatos); },
      [&] {
        // A workstation without a cash-box code uses box 1, written back to the shared gCaja
        // before the lookups that use it.
        if (gCaja.isEmpty()) gCaja = QStringLiteral("1");
      },
      [&] {
        descripcion = cn.BuscarValor(QStringLiteral("@Admin_V_TA_Cajas"), clave(), QStringLiteral("Descripcion"),
                                     QStringLiteral("IdCajas"), 8, QString(), true, true)
                          .ATexto();
      },
      [&] {
        if (descripcion.trimmed().isEmpty()) {
          // An empty description means the box has no row, so one is inserted with the key form
          // and the description "CAJA " plus the code; code 7 gives "CAJA 7".
          cn.EjecutarSQL(QStringLiteral("INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('") +
                         DuplicarApostrofes(clave()) +
                         QStringLiteral("','CAJA ") + DuplicarApostrofes(gCaja) + QStringLiteral("')"));
          // The error list is cleared so that nothing the insert left behind is seen by the next
          // statement.
          cn.ConexionADO().Errors().Clear();
        }
      },
      [&] {
        // The description is cleared first, so a failed re-read through V_TA_Cajas leaves the
        // panel without a stale text; the re-read shows a row just inserted.
        descripcion.clear();
        descripcion = cn.BuscarValor(QStringLiteral("V_TA_Cajas"), clave(), QStringLiteral("Descripcion"),
                                     QStringLiteral("IdCajas"), 8, QString(), true, true)
                          .ATexto();
      },
      [&] { Texto(barra, kPanelCaja, gCaja + QStringLiteral(" ") + descripcion); },
      [&] {
        // Version numbers 3, 2 and 15 show as "V.3.2.15".
        Texto(barra, kPanelVersion,
              QStringLiteral("V.%1.%2.%3").arg(kVersionMayor).arg(kVersionMenor).arg(kVersionRevision));
      },
      [&] { Ayuda(barra, kPanelServidor); },
      [&] { Ayuda(barra, kPanelUsuario); },
      [&] { Ayuda(barra, kPanelBaseDatos); },
      [&] { Ayuda(barra, kPanelCaja); },
  });
  // The error list is cleared once more, whatever the steps above left in it.
  EjecutarIgnorando({[&] { cn.ConexionADO().Errors().Clear(); }});
}

}  // namespace tamblor
