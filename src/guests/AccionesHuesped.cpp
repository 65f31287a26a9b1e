// The guest list's row marking and its batch actions over the marked rows.
#include "guests/FrmEditHuesped.h"

#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "grid/VrDbGrid.h"
#include "lookup/QConsulta.h"
#include "platform/Componentes.h"
#include "platform/Dialogos.h"
#include "platform/Utilidades.h"
#include "platform/VentanaEspera.h"

#include <QComboBox>
#include <QPalette>

namespace tamblor {

namespace {

// The data cells of rows r1 to r2 become the selection.
void SeleccionarFilas(MsFlexGrid& g, int r1, int r2) {
  // Column 0 is left out, so only data cells are selected. Col and Row set one corner, and ColSel
  // and RowSel set the other.
  g.Col(1);
  g.Row(r1);
  g.ColSel(g.Cols() - 1);
  g.RowSel(r2);
}

// Sets the back colour and then the fore colour through the grid's cell setters. Which cells
// change depends on the current selection and on FillStyle.
void Pintar(MsFlexGrid& g, const QColor& fondo, const QColor& frente) {
  g.CellBackColor(fondo);
  g.CellForeColor(frente);
}

// Painting of the grid's window is frozen while the colours change.
class Congelar {
 public:
  // Remembers whether the window was painting and turns painting off; the destructor restores that
  // state. With nested freezes, the inner one records false and restores false, so the outer
  // freeze stays in force.
  explicit Congelar(MsFlexGrid& g) : w_(g.hWnd()), antes_(w_->updatesEnabled()) { w_->setUpdatesEnabled(false); }
  ~Congelar() { w_->setUpdatesEnabled(antes_); }
  // Copying is disabled so the saved state is restored exactly once.
  Congelar(const Congelar&) = delete;
  Congelar& operator=(const Congelar&) = delete;

 private:
  QWidget* w_;
  bool antes_;
};

const QString kTituloOperador = QStringLiteral("Aviso al Operador");

}  // namespace

// Wires the grid's key, cell and selection events and the action combo. The key-up handler clears
// the mayusculas_ and control_ flags that the other two handlers read.
void FrmEditHuesped::ConectarMarcado() {
  connect(VrDbGrid1_, &VrDbGrid::MSFlexGridKeyUp, this, &FrmEditHuesped::VrDbGrid1_MSFlexGridKeyUp);
  connect(VrDbGrid1_, &VrDbGrid::MSFlexGridRowColChange, this, &FrmEditHuesped::VrDbGrid1_MSFlexGridRowColChange);
  connect(VrDbGrid1_, &VrDbGrid::MsFlexGridSelChange, this, &FrmEditHuesped::VrDbGrid1_MsFlexGridSelChange);
  connect(CmbAcciones_, &QComboBox::activated, this, [this] { CmbAcciones_Click(); });
}

// Any key release clears both flags, so a later move behaves like a plain click.
void FrmEditHuesped::VrDbGrid1_MSFlexGridKeyUp(int&, int&) { mayusculas_ = control_ = false; }

// A row counts as marked when its background is BackColorSel. Without Control, moving to a cell
// unmarks every row and marks only the new one. With Control, the move toggles the new row and
// leaves the others alone.
void FrmEditHuesped::VrDbGrid1_MSFlexGridRowColChange() {
  // Moving the cell below raises this event again.
  if (mayusculas_ || cambiandoFila_) return;
  MsFlexGrid& g = VrDbGrid1_->MsFlexGrid();
  const int c0 = g.Col(), r0 = g.Row();
  // Does nothing on header row 0, on a row past the end, or on a grid with no data column.
  if (r0 < 1 || r0 >= g.Rows() || g.Cols() < 2) return;
  cambiandoFila_ = true;
  {
    Congelar congelar(g);
    if (control_) {
      SeleccionarFilas(g, r0, r0);
      // The current cell is now (r0, 1), and its colour stands for the whole row: BackColorSel
      // there means the row is marked, so it is unmarked.
      if (g.CellBackColor() == g.BackColorSel())
        Pintar(g, g.BackColor(), g.ForeColor());
      else
        Pintar(g, g.BackColorSel(), g.ForeColorSel());
    } else {
      SeleccionarFilas(g, 1, g.Rows() - 1);
      g.FillStyle(1);
      Pintar(g, g.BackColor(), g.ForeColor());
      SeleccionarFilas(g, r0, r0);
      Pintar(g, g.BackColorSel(), g.ForeColorSel());
    }
    // Puts the current cell back where the user left it, since SeleccionarFilas moved it to column
    // 1. This raises the event again, and cambiandoFila_ stops that call.
    g.Col(c0);
    g.Row(r0);
  }
  cambiandoFila_ = false;
}

// With Shift held, every row is unmarked first, then the rows from the current row to RowSel are
// marked. For example, current row 3 with RowSel 6 marks rows 3 to 6.
void FrmEditHuesped::VrDbGrid1_MsFlexGridSelChange() {
  // Only with Shift; the selection changes below raise this event again.
  if (!mayusculas_ || cambiandoSeleccion_) return;
  MsFlexGrid& g = VrDbGrid1_->MsFlexGrid();
  const int r0 = g.Row(), cs = g.ColSel(), rs = g.RowSel();
  if (r0 < 1 || rs < 1 || g.Rows() < 2 || g.Cols() < 2) return;
  cambiandoSeleccion_ = true;
  {
    Congelar congelar(g);
    SeleccionarFilas(g, 1, g.Rows() - 1);
    g.FillStyle(1);
    Pintar(g, g.BackColor(), g.ForeColor());
    SeleccionarFilas(g, r0, rs);
    g.FillStyle(1);
    Pintar(g, g.BackColorSel(), g.ForeColorSel());
  }
  // The current cell moves to the selection's end cell after the freeze has ended and painting is
  // back on.
  g.Col(cs);
  g.Row(rs);
  cambiandoSeleccion_ = false;
}

// Runs the chosen action on the marked rows, then sets the combo back to its first entry. A
// failing step goes to manejador, which closes the wait window before the error is handled.
void FrmEditHuesped::CmbAcciones_Click() {
  const Manejador manejador = [](const Error& e) {
    gEspera().CerrarEspera();
    return gUtil().TratarError(e, -1, QStringLiteral("Cargar Datos"));
  };
  QString accion;
  EjecutarPasos(
      {
          [&] {
            QPalette p = CmbAcciones_->palette();
            p.setColor(QPalette::Text, p.color(QPalette::WindowText));
            p.setColor(QPalette::ButtonText, p.color(QPalette::WindowText));
            CmbAcciones_->setPalette(p);
          },
          [&] { accion = CmbAcciones_->currentText().right(100).trimmed(); },
          [&] {
            // The action is the last 100 characters of the combo text, trimmed. An empty text or
            // the placeholder entry does nothing.
            if (accion.isEmpty() || accion == QLatin1String("Acciones a Realizar")) return;
            RealizaAccion(VrDbGrid1_->MsFlexGrid(), nullptr, accion);
            CmbAcciones_->setCurrentIndex(0);
          },
      },
      manejador);
}

// Collects the codes of the marked rows and builds one SQL statement per row for action B, R or C,
// then runs them all as one batch. Any other action builds no statement and shows no message.
void FrmEditHuesped::RealizaAccion(MsFlexGrid& MsGrid, QObject* Lvw, const QString& Accion) {
  (void)Lvw;
  VentanaEspera& espera = gEspera();
  const Utilidades& u = gUtil();
  AccesoDatos& cn = gConexion();
  const Manejador manejador = [&espera, &u](const Error& e) {
    espera.CerrarEspera();
    return u.TratarError(e, -1, QStringLiteral("Cargar Datos"));
  };

  // The marked rows' codes, each whole (a "," inside a code stays in it).
  // The colours are read where they are: moving the current cell would
  // mark rows afresh.
  QStringList lista;
  QStringList lote;
  QString eleccion;
  bool terminar = false;
  // Each code goes through FormatearCodigo with width 25, then has its apostrophes doubled for the
  // SQL literal.
  auto codigo = [&](const QString& item) { return DuplicarApostrofes(u.FormatearCodigo(item, 25)); };

  // Asks for the comanda destination until the user gives C, B or N or declines to retry. It
  // returns true only when eleccion holds a valid letter. The check is case-sensitive, so "c" is
  // refused.
  auto pedirComanda = [&]() -> bool {
    const QString texto = QStringLiteral("Ingrese el destino de la comanda\r\nPosibles Valores : \r\nC = Cocina\r\n"
                                         "B = Bar/Barra\r\nN = Ninguno");
    for (;;) {
      eleccion = InputBox(texto, QStringLiteral("Ingrese el valor solicitado"), QStringLiteral("Ingrese el valor"))
                     .trimmed();
      if (eleccion.isEmpty()) {
        if (MsgBox(QStringLiteral("Debe ingresar un valor. ¿Reintentar?"),
                   mb::YesNo | mb::Question | mb::DefaultButton2, kTituloOperador) == mb::Yes)
          continue;
        return false;
      }
      if (eleccion != QLatin1String("C") && eleccion != QLatin1String("B") && eleccion != QLatin1String("N")) {
        if (MsgBox(QStringLiteral("El valor ingresado no es correcto. \r\nIngrese el Valor correcto\r\n¿Reintentar?"),
                   mb::YesNo | mb::DefaultButton2, kTituloOperador) == mb::Yes)
          continue;
        return false;
      }
      return true;
    }
  };

  const bool completo = EjecutarPasos(
      {
          [&] {
            // A row is marked when its column 2 cell has the selection background. A cell with no
            // colour of its own counts as having the grid's BackColor.
            const QColor marcado = MsGrid.BackColorSel();
            for (int i = 1; i < MsGrid.Rows(); ++i) {
              QColor fondo = MsGrid.modelo()->Fondo(i, 2);
              if (!fondo.isValid()) fondo = MsGrid.BackColor();
              // A marked blank row (an empty page shows one) holds no code.
              const QString codigoFila = MsGrid.TextMatrix(i, 2).trimmed();
              if (fondo == marcado && !codigoFila.isEmpty()) lista << codigoFila;
            }
            // With no marked row, the action ends before any prompt or SQL.
            if (lista.isEmpty()) terminar = true;
          },
          [&] {
            if (terminar) return;
            for (qsizetype n = 0; n < lista.size() && !terminar; ++n) {
              const QString& item = lista[n];
              // B deletes the article's price from list idLista_, formatted to width 4. R sets the
              // article's IDRUBRO, and C sets its TALLEDEFAULT.
              if (Accion == QLatin1String("B")) {
                lote << QStringLiteral(" DELETE FROM V_MA_PRECIOS WHERE IDARTICULO = '") + codigo(item) +
                            QStringLiteral("' AND IDLISTA='") + DuplicarApostrofes(u.FormatearCodigo(idLista_, 4)) +
                            QStringLiteral("'");
              } else if (Accion == QLatin1String("R") || Accion == QLatin1String("C")) {
                const bool rubro = Accion == QLatin1String("R");
                // R and C ask only once, on the first code, and use that answer for every row.
                // Cancelling the question ends the action with no SQL run. Later rows only update
                // the wait window.
                if (n == 0) {
                  if (rubro) {
                    QString tabla = QStringLiteral("V_TA_RUBROS"), descripcion, clave, extra;
                    QConsulta(tabla, descripcion, clave, extra, true, QString());
                    eleccion = clave;
                    if (eleccion.isEmpty()) terminar = true;
                  } else if (!pedirComanda()) {
                    terminar = true;
                  }
                  if (terminar) break;
                } else {
                  espera.ActualizarEspera(0, QStringLiteral("Asignando Datos"), item);
                }
                // For R, the chosen code is formatted to width 4; for C, the letter is used as it
                // is.
                lote << (rubro ? QStringLiteral(" UPDATE V_MA_ARTICULOS SET IDRUBRO = '") +
                                     DuplicarApostrofes(u.FormatearCodigo(eleccion, 4))
                               : QStringLiteral(" UPDATE V_MA_ARTICULOS SET TALLEDEFAULT = '") +
                                     DuplicarApostrofes(eleccion)) +
                            QStringLiteral("' WHERE IDARTICULO = '") + codigo(item) + QStringLiteral("'");
              }
            }
          },
          [&] {
            // The wait window is closed before any message box appears.
            espera.CerrarEspera();
            if (terminar) return;
            // The statements are joined with CRLF and sent in one EjecutarSQL call.
            const QString batch = lote.join(QStringLiteral("\r\n"));
            if (batch.trimmed().isEmpty()) return;
            // All the rows or none: the batch runs in one transaction.
            ErroresADO& errores = cn.ConexionADO().Errors();
            errores.Clear();
            bool bien = cn.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION"));
            // A failing call or any entry in the error list rolls back the whole batch. The
            // operator then sees the first error's description.
            bien = bien && cn.EjecutarSQL(batch) && errores.Count() == 0;
            bien = bien && cn.EjecutarSQL(QStringLiteral("COMMIT TRANSACTION")) && errores.Count() == 0;
            if (!bien) {
              const QString descripcion = errores.PrimeraDescripcion();
              errores.Clear();
              cn.EjecutarSQL(QStringLiteral("ROLLBACK TRANSACTION"));
              errores.Clear();
              MsgBox(descripcion, mb::OKOnly, kTituloOperador);
              return;
            }
            MsgBox(QStringLiteral("Proceso Finalizado!."), mb::OKOnly, kTituloOperador);
          },
      },
      manejador);
  (void)completo;
  // Closed again, whichever path the steps took.
  espera.CerrarEspera();
}

}  // namespace tamblor
