// The grid's column chooser and the column choice it keeps in TA_CONFIG_FORM.
#include "grid/VrDbGrid.h"

#include "core/Globales.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "grid/ColumnasElegidas.h"
#include "grid/ExportarExcel.h"
#include "grid/FrmSelCol.h"
#include "platform/Dialogos.h"
#include "platform/Utilidades.h"

#include <QListWidget>
#include <QPushButton>

namespace tamblor {

using namespace grilla;

namespace {

// These texts go into the saved row: kNombreGrilla as NOMBRE, kTipoObjeto as both TIPOOBJETO and
// DATAFIELD, and kPropiedad as PROPIEDAD.
const QString kNombreGrilla = QStringLiteral("@VRDBGRID");
const QString kTipoObjeto = QStringLiteral("@VrDbGrid");
const QString kPropiedad = QStringLiteral("CamposSel");

// FORMULARIO, USUARIO and NOMBRE of this program, command line and user.
struct ClaveFila {
  QString formulario, usuario, nombre;
};

// Each part is cut to a fixed width: 100 characters for the form and 50 for the user and the name.
// GrabaCampos and LeerCampos both build their key here, so the DELETE, the INSERT and the SELECT
// all use the same values.
ClaveFila ClaveDeEstaGrilla() {
  const Utilidades& u = gUtil();
  return {u.RecortarTexto(FormularioGrilla(NombreEjecutable(), LineaComandosRecibida()), 100),
          u.RecortarTexto(UsuarioGrilla(gConexion().Usuario()), 50), u.RecortarTexto(kNombreGrilla, 50)};
}

// Builds the WHERE text that matches one row by its three key parts. Each value has its
// apostrophes doubled, so a quote inside a name cannot end the SQL literal early.
QString CondicionFila(const ClaveFila& c) {
  return QStringLiteral("FORMULARIO = '") + DuplicarApostrofes(c.formulario) + QStringLiteral("' AND USUARIO= '") +
         DuplicarApostrofes(c.usuario) + QStringLiteral("' and Nombre = '") + DuplicarApostrofes(c.nombre) +
         QStringLiteral("'");
}

}  // namespace

// Builds the chooser once, as a hidden child of the grid at (8, 8), and wires its three buttons.
// alElegirColumnas opens the chooser through cmdColumnas_Click. alExportar hands the grid's
// MsFlexGrid to ExportarExcel.
void VrDbGrid::CrearSelectorColumnas() {
  FrmSelCol_ = new tamblor::FrmSelCol(this);
  FrmSelCol_->move(8, 8);
  FrmSelCol_->hide();
  connect(FrmSelCol_->cmdAplicar, &QPushButton::clicked, this, &VrDbGrid::cmdAplicar_Click);
  connect(FrmSelCol_->cmdTodos, &QPushButton::clicked, this, &VrDbGrid::CmdTodos_Click);
  connect(FrmSelCol_->CmdCancelarSel, &QPushButton::clicked, this, &VrDbGrid::CmdCancelarSel_Click);
  alElegirColumnas = [](VrDbGrid& g) { g.cmdColumnas_Click(); };
  alExportar = [](VrDbGrid& g) { ExportarExcel(g.MsFlexGrid(), true, QString(), QString(), -1, -1, -1); };
}

void VrDbGrid::cmdColumnas_Click() {
  EjecutarIgnorando({
      [&] {
        // Turns the select list into a pipe-separated list with a trailing pipe. ", " is replaced
        // before ",", so no space is left after a pipe. For example, "A, B,C" becomes "A|B,C",
        // then "A|B|C", then "A|B|C|".
        gCampos = QString(camposSelect_)
                      .replace(QStringLiteral(", "), QStringLiteral("|"))
                      .replace(QStringLiteral(","), QStringLiteral("|")) +
                  QStringLiteral("|");
      },
      [&] {
        // CargarCamposSel reads gCampos, gCamposSel and gOrdinalSel, so all three must be set
        // before the list is loaded.
        gOrdinalSel = ordinalSel_;
        gCamposSel = camposSelector_;
      },
      [&] {
        FrmSelCol_->show();
        FrmSelCol_->raise();
      },
      [&] { CargarCamposSel(); },
  });
}

// Fills the chooser from the globals that cmdColumnas_Click set. gCampos is cleared once the list
// is built, so it holds the statement's columns only while the chooser loads.
void VrDbGrid::CargarCamposSel() {
  ListaSelector l;
  EjecutarIgnorando({
      [&] {
        Cancelar = false;
        FrmSelCol_->LstCampos->clear();
      },
      [&] { l = ArmarListaSelector(gCampos, gCamposSel, gOrdinalSel, primaryKey_); },
      [&] { gCampos.clear(); },
      [&] { FrmSelCol_->Llenar(l.entradas); },
      // The key is never listed; a list without it leaves the key as it was,
      // and a list with no column at all leaves no key (the page uses "ID").
      [&] {
        if (!l.clave.isEmpty())
          PrimaryKey(l.clave);
        else if (l.entradas.empty())
          PrimaryKey(QString());
      },
      [&] { FrmSelCol_->Actual(l.entradas.empty() ? -1 : 0); },
  });
}

// Checks every entry and then applies, as if the user had pressed Apply.
void VrDbGrid::CmdTodos_Click() {
  for (int i = 0; i < FrmSelCol_->LstCampos->count(); ++i) FrmSelCol_->LstCampos->item(i)->setCheckState(Qt::Checked);
  cmdAplicar_Click();
}

// Only hides the chooser; the grid and the globals keep their values.
void VrDbGrid::CmdCancelarSel_Click() { FrmSelCol_->hide(); }

void VrDbGrid::cmdAplicar_Click() {
  Cancelar = false;
  // With no key set, "ID" is the key passed to both ArmarEleccionPedida and ArmarEleccion.
  const QString clave = primaryKey_.isEmpty() ? QStringLiteral("ID") : primaryKey_;
  const EleccionPedida pedida = ArmarEleccionPedida(FrmSelCol_->Entradas(), clave);

  // Everything is built aside first: a probe that fails leaves the grid,
  // its choice and the chooser as they were.
  Eleccion eleccion;
  // An empty choice skips the probe. eleccion then stays default-constructed, and CamposSel
  // receives its empty values.
  if (!pedida.camposSel.trimmed().isEmpty()) {
    AccesoDatos& cn = gConexion();
    Recordset rs;
    // The probe reads at most one row (TOP 1) of the chosen columns, mapped through listaAlias_. A
    // column the main table cannot give shows up as an error before anything changes.
    const QString prueba = QStringLiteral("SELECT TOP 1 ") + ArmarListaCampos(pedida.camposSel, listaAlias_) +
                           QStringLiteral(" FROM ") + tablaPrincipal_;
    cn.AbrirRecordset(prueba, rs, nullptr, 0, 1, -1, true);
    ErroresADO& errores = cn.ConexionADO().Errors();
    // Either an entry in the connection's error list or a recordset that did not open counts as
    // failure. The message adds the first error's description when there is one.
    if (errores.Count() > 0 || !rs.Abierto()) {
      const QString descripcion = errores.Count() > 0 ? errores.Item(0).Description : QString();
      // Cleared so that later checks of Errors() do not see this failure.
      errores.Clear();
      MsgBox(QStringLiteral("No se pudo aplicar la selección de columnas.\r\n") + descripcion,
             mb::Exclamation | mb::OKOnly, QStringLiteral("Aviso al Usuario"));
      return;
    }
    // The probe's column structure, the key and formatDate_ give the columns as the grid will use
    // them.
    eleccion = ArmarEleccion(rs.Estructura(), clave, formatDate_);
    EjecutarIgnorando({[&] { cn.CerrarRecordset(rs); }});
  }

  // The globals and the grid change only after the probe has passed. The order is: store the
  // choice, rebuild the fields, save, reset the sort, then reload the page.
  gCamposSel = pedida.camposSel;
  gOrdinalSel = pedida.ordinalSel;
  gCamposOrden = pedida.camposOrden;
  FrmSelCol_->hide();
  camposSelector_ = eleccion.camposSelector;
  CamposSel(eleccion.camposSel);
  OrdinalSel(gOrdinalSel);
  CargarCampos();
  // The choice is saved only while the grid's columns button is visible.
  if (!cmdColumnas_->isHidden()) GrabaCampos();
  OrdenSent(0);
  CargarGrid();
}

// Saves camposSel_, converted by ValorGuardado, under the key from ClaveDeEstaGrilla. LeerCampos
// reads that same row back.
void VrDbGrid::GrabaCampos() {
  AccesoDatos& cn = gConexion();
  ClaveFila c;
  EjecutarIgnorando({[&] { c = ClaveDeEstaGrilla(); }});
  const QString valor = ValorGuardado(camposSel_);
  auto texto = [](const QString& t) { return DuplicarApostrofes(t); };
  // The old choice goes only when the new one is in: one transaction.
  EjecutarIgnorando({
      [&] {
        ErroresADO& errores = cn.ConexionADO().Errors();
        errores.Clear();
        // If the transaction cannot start, nothing is deleted; the errors are cleared before
        // leaving.
        if (!cn.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION"))) {
          errores.Clear();
          return;
        }
        bool bien = cn.EjecutarSQL(QStringLiteral("DELETE TA_CONFIG_FORM WHERE ") + CondicionFila(c));
        bien = bien &&
               cn.EjecutarSQL(QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,"
                                             "DATAFIELD,VALOR) VALUES ('") +
                              texto(c.formulario) + QStringLiteral("','") + texto(c.usuario) + QStringLiteral("','") +
                              texto(kTipoObjeto) + QStringLiteral("','") + texto(c.nombre) + QStringLiteral("','") +
                              texto(kPropiedad) + QStringLiteral("','") + texto(kTipoObjeto) + QStringLiteral("','") +
                              texto(valor) + QStringLiteral("')"));
        // The commit runs only if the DELETE and the INSERT both succeeded and the error list is
        // still empty. Any failure rolls back, which keeps the old row.
        bien = bien && errores.Count() == 0 && cn.EjecutarSQL(QStringLiteral("COMMIT TRANSACTION"));
        if (!bien) {
          errores.Clear();
          cn.EjecutarSQL(QStringLiteral("ROLLBACK TRANSACTION"));
        }
        // The store reports nothing; its errors are not the caller's.
        errores.Clear();
      },
  });
}

// Loads the saved choice for this program, user and grid. No row, or a recordset that did not
// open, leaves the current choice in place.
void VrDbGrid::LeerCampos() {
  AccesoDatos& cn = gConexion();
  Recordset rs;
  ClaveFila c;
  EjecutarIgnorando({
      [&] { c = ClaveDeEstaGrilla(); },
      [&] {
        cn.AbrirRecordset(QStringLiteral("SELECT * FROM TA_CONFIG_FORM WHERE ") + CondicionFila(c), rs, nullptr, 0, 1,
                          -1, true);
        // Errors from the open are cleared here; the next step relies on rs.Abierto() instead.
        cn.ConexionADO().Errors().Clear();
      },
      [&] {
        if (!rs.Abierto() || rs.Eof()) return;
        const QString valor = gUtil().ValorNoNulo(rs.Fields(QStringLiteral("Valor")).Value()).ATexto();
        // A stored text goes into the page query only when it names this
        // statement's own columns and ends in its key.
        const auto eleccion = EleccionGuardada(valor, nombresCampos_, nombresFecha_, listaAlias_, primaryKey_);
        if (eleccion) CamposSel(*eleccion);
      },
      [&] { cn.CerrarRecordset(rs); },
  });
}

}  // namespace tamblor
