/*
 * Builds the guest editor's grid of open reserved rooms and runs the cancel of one room or of a
 * whole reservation. InicializarGrilla sets up the columns from kEncabezados. CargarGrilla reads
 * the guest's active reservations through the main connection into a buffer before writing any
 * cell. CancelarDesdeGrilla takes the current row's cells, asks the user, and hands the
 * reservation number and room to CancelarReserva. CancelarReserva runs the Sentencia* statements
 * inside one transaction in a fixed order: delete the open details, delete the header once no
 * detail is left, and free the room only when one room was named; any failing step rolls back and
 * shows the connection's first error.
 */
#include "guests/Reservas.h"

#include "core/Servicios.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "grid/MsFlexGrid.h"
#include "guests/ReglasHuesped.h"
#include "platform/Dialogos.h"
#include "platform/Utilidades.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <vector>

namespace tamblor {

namespace reservas {

namespace {

const QString kAviso = QStringLiteral("Aviso");

// One grid column: its caption and its width in twips, where 0 hides the column.
struct Columna {
  const char* titulo;
  int ancho;  // twips
};
// Indexed by the kCol* constants. Entry 0 is the untitled leading column, and the reservation
// number (entry 6) is hidden by its zero width.
constexpr Columna kEncabezados[kColumnas] = {{"", 50},           {"Fecha", 1800},      {"Desde", 1800},
                                             {"Hasta", 1800},     {"Habitacion", 1000}, {"Cantidad", 1000},
                                             {"IdReserva", 0}};

// A value that converts to a valid date shows as day/month/year; anything else, such as a null or
// a non-date text, falls back to its plain text.
QString TextoFecha(const Variante& v) {
  const QDateTime f = v.AFecha();
  return f.isValid() ? f.toString(QStringLiteral("dd/MM/yyyy")) : v.ATexto();
}

// Gives every cell an item, so CargarGrilla can call item()->setText without meeting a null. The
// date column of row 0 becomes current.
void FijarFilas(QTableWidget& grilla, int filas) {
  grilla.clearContents();
  grilla.setRowCount(filas);
  for (int f = 0; f < filas; ++f)
    for (int c = 0; c < kColumnas; ++c) grilla.setItem(f, c, new QTableWidgetItem);
  grilla.setCurrentCell(0, kColFecha);
}

// Returns empty text for a missing item or an out-of-range row, so callers only have to test for
// blank.
QString Celda(const QTableWidget& grilla, int fila, int col) {
  const QTableWidgetItem* it = grilla.item(fila, col);
  return it ? it->text() : QString();
}

}  // namespace

void InicializarGrilla(QTableWidget& grilla) {
  // clear() also drops the header labels, which are set again below; rows are selected whole, one
  // at a time, and nothing is editable.
  grilla.clear();
  grilla.setColumnCount(kColumnas);
  // Lets a narrow column such as the 50-twip first one keep its computed width instead of being
  // widened to the header's default minimum.
  grilla.horizontalHeader()->setMinimumSectionSize(1);
  grilla.verticalHeader()->setVisible(false);
  grilla.setSelectionBehavior(QAbstractItemView::SelectRows);
  grilla.setSelectionMode(QAbstractItemView::SingleSelection);
  grilla.setEditTriggers(QAbstractItemView::NoEditTriggers);
  QStringList titulos;
  for (const Columna& c : kEncabezados) titulos << QString::fromLatin1(c.titulo);
  grilla.setHorizontalHeaderLabels(titulos);
  for (int c = 0; c < kColumnas; ++c) {
    const int ancho = kEncabezados[c].ancho;
    grilla.setColumnHidden(c, ancho == 0);
    // The widths were measured for a smaller type: a caption never shows cut.
    if (ancho > 0)
      grilla.setColumnWidth(c, std::max({1, ancho / kTwipsPorPixel, grilla.horizontalHeader()->sectionSizeHint(c)}));
  }
  // One empty row, so the grid always has a current row for the cancel button.
  FijarFilas(grilla, 1);
}

QString SentenciaGrilla(const QString& nroDocumento) {
  // Rows sort by start date, then by reservation and room, so rows that tie on the date still come
  // out in a fixed order.
  return huespedes::SentenciaReservasActivas(nroDocumento) + QStringLiteral(" ORDER BY Desde, IdReserva, IdHabitacion");
}

void CargarGrilla(QTableWidget& grilla, const QString& nroDocumento) {
  // A grid that was never set up, or that has another column count, is initialized first, so the
  // kCol* indexes below are valid.
  if (grilla.columnCount() != kColumnas) InicializarGrilla(grilla);
  const QString clave = huespedes::ClaveHuesped(nroDocumento);
  std::vector<std::array<QString, kColumnas>> filas;
  // An empty guest key skips the query, and the grid gets its single empty row.
  if (!clave.isEmpty()) {
    AccesoDatos& cn = gConexion();
    Recordset rs;
    // Only errors this read adds are cleaned up below; if the count grew, the whole list is
    // cleared so the read leaves nothing for the next caller.
    const int antes = cn.ConexionADO().Errors().Count();
    // A grid that cannot be read stays empty: nothing can be cancelled from it.
    if (cn.AbrirRecordset(SentenciaGrilla(clave), rs, nullptr, 0, 1, -1, true) && rs.Abierto()) {
      try {
        for (; !rs.Eof(); rs.MoveNext()) {
          std::array<QString, kColumnas> f;
          f[kColFecha] = TextoFecha(rs[QStringLiteral("Fecha")]);
          f[kColDesde] = TextoFecha(rs[QStringLiteral("Desde")]);
          f[kColHasta] = TextoFecha(rs[QStringLiteral("Hasta")]);
          f[kColHabitacion] = rs[QStringLiteral("IdHabitacion")].ATexto();
          f[kColCantidad] = rs[QStringLiteral("Cantidad")].ATexto();
          f[kColIdReserva] = rs[QStringLiteral("IdReserva")].ATexto();
          filas.push_back(f);
        }
      } catch (const Error&) {
        // An error partway through drops the rows already read, so the grid shows the empty row
        // and never a partial list.
        filas.clear();
      }
      // Closed on both the normal and the exception path, because the catch does not leave this
      // block.
      cn.CerrarRecordset(rs);
    }
    if (cn.ConexionADO().Errors().Count() > antes) cn.ConexionADO().Errors().Clear();
  }
  // With zero rows read the grid keeps one empty row; with 3 rows read it gets exactly 3.
  FijarFilas(grilla, std::max<int>(1, static_cast<int>(filas.size())));
  for (size_t f = 0; f < filas.size(); ++f)
    for (int c = 0; c < kColumnas; ++c) grilla.item(static_cast<int>(f), c)->setText(filas[f][static_cast<size_t>(c)]);
}

// Example: room "12" with a start date cell that has surrounding spaces gives the question with
// the date trimmed and the room as it stands.
QString PreguntaCancelar(const QString& habitacion, const QString& desde) {
  return QStringLiteral("¿Desea cancelar la reserva de la habitacion ") + habitacion + QStringLiteral(" del ") +
         desde.trimmed() + QStringLiteral("?");
}

bool CancelarDesdeGrilla(QTableWidget& grilla) {
  // With no current row, row 0 is used. The empty row has a blank room and number, so it returns
  // false without asking.
  const int fila = grilla.currentRow() < 0 ? 0 : grilla.currentRow();
  const QString desde = Celda(grilla, fila, kColDesde);
  const QString idReserva = Celda(grilla, fila, kColIdReserva);
  const QString hab = Celda(grilla, fila, kColHabitacion);
  if (hab.trimmed().isEmpty() || idReserva.trimmed().isEmpty()) return false;
  // No is the default button. The result is true once the user says Yes, even when the cancel then
  // fails and reports its own error.
  if (MsgBox(PreguntaCancelar(hab, desde), mb::YesNo | mb::Information | mb::DefaultButton2,
             QStringLiteral("Cancelar Reserva")) != mb::Yes)
    return false;
  if (CancelarReserva(idReserva, hab)) MsgBox(QStringLiteral("Reserva cancelada correctamente!"), mb::Information, kAviso);
  return true;
}

namespace {
// Only what the grid shows may go: an open room of a reservation that is
// neither closed nor cancelled (the delete guard's rule).
QString SoloAbiertas(qlonglong idReserva) {
  return QStringLiteral(" AND FINALIZADA=0 AND EXISTS (SELECT * FROM H_RESERVAS WHERE IDRESERVA=%1"
                        " AND (ESTADO<>'CE' AND ESTADO<>'CA'))")
      .arg(idReserva);
}
}  // namespace

// The apostrophes in the room code are doubled so the code stays one SQL string literal; the
// reservation number is a formatted integer and needs no quoting.
QString SentenciaBorrarDetalle(qlonglong idReserva, const QString& habitacion) {
  return QStringLiteral("DELETE FROM H_RESERVAS_DET WHERE IDRESERVA=%1 AND IDHABITACION='%2'")
             .arg(idReserva)
             .arg(DuplicarApostrofes(habitacion)) +
         SoloAbiertas(idReserva);
}

// Every open detail row of the reservation, used when no room is named.
QString SentenciaBorrarDetalles(qlonglong idReserva) {
  return QStringLiteral("DELETE FROM H_RESERVAS_DET WHERE IDRESERVA=%1").arg(idReserva) + SoloAbiertas(idReserva);
}

// Both %1 take the same number. While any detail row of the reservation remains, for example
// another room, the header is kept.
QString SentenciaBorrarReserva(qlonglong idReserva) {
  return QStringLiteral("DELETE FROM H_RESERVAS WHERE IDRESERVA=%1 AND NOT EXISTS (SELECT * FROM H_RESERVAS_DET"
                        " WHERE IDRESERVA=%1)")
      .arg(idReserva);
}

// %3 is the next midnight and %4 today's midnight. Another open reservation of the room with DESDE
// before tomorrow and HASTA from today on, such as one from yesterday to tomorrow, keeps the
// room's state.
QString SentenciaLiberarHabitacion(qlonglong idReserva, const QString& habitacion, const QString& hoyDesde,
                                   const QString& hoyHasta) {
  // Filled in one pass: a room code that reads "%2" stays a room code.
  return QStringLiteral("UPDATE H_MA_HABITACIONES SET IDESTADO='L' WHERE IDHABITACION='%1'"
                        " AND IDESTADO IN ('O','R') AND NOT EXISTS (SELECT * FROM VT_RESERVAS WHERE IDHABITACION='%1'"
                        " AND IDRESERVA<>%2 AND (ESTADO<>'CE' AND ESTADO<>'CA') AND FINALIZADA=0"
                        " AND DESDE<%3 AND HASTA>=%4)")
      .arg(DuplicarApostrofes(habitacion), QString::number(idReserva), hoyHasta, hoyDesde);
}

}  // namespace reservas

bool CancelarReserva(const QString& IdReserva, const QString& IdHabitacion) {
  using namespace reservas;
  AccesoDatos& cn = gConexion();
  ErroresADO& errores = cn.ConexionADO().Errors();

  bool entero = false;
  // Only a whole number passes. Text such as "12a", or a blank number, is rejected before any
  // transaction is opened.
  const qlonglong id = IdReserva.trimmed().toLongLong(&entero);
  if (!entero) {
    MsgBox(QStringLiteral("El número de reserva \"%1\" no es válido: no se canceló nada.").arg(IdReserva.trimmed()),
           mb::Critical, kAviso);
    return false;
  }
  const bool unaHabitacion = !IdHabitacion.trimmed().isEmpty();
  // A blank room means the whole reservation, and then no room code or day bounds are prepared.
  const QString h = unaHabitacion ? gUtil().FormatearCodigo(IdHabitacion) : QString();
  QString hoyDesde, hoyHasta;
  if (unaHabitacion) {
    // The day comes from FechaServidor, and its two midnights are formatted by the connection for
    // use in SQL.
    const QDate hoy = FechaServidor().date();
    hoyDesde = cn.FormatearValorSQL(QDateTime(hoy, QTime(0, 0)));
    hoyHasta = cn.FormatearValorSQL(QDateTime(hoy.addDays(1), QTime(0, 0)));
  }

  // What an earlier caller left in the list is not this cancel's error.
  errores.Clear();
  bool abierta = false;
  // On a failure everything is undone and the first error shown.
  auto fallo = [&]() {
    // The description is taken before the list is cleared, and the rollback's own errors are
    // cleared so the first cause is the one shown.
    const QString descripcion = errores.PrimeraDescripcion();
    errores.Clear();
    if (abierta) {
      cn.EjecutarSQL(QStringLiteral("ROLLBACK TRANSACTION"));
      errores.Clear();
    }
    MsgBox(descripcion, mb::Critical, kAviso);
    return false;
  };
  // A failed BEGIN leaves abierta false, so fallo sends no ROLLBACK.
  if (!cn.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION"))) return fallo();
  abierta = true;

  // Receives the number of detail rows the delete removed; 0 means nothing was still open.
  long borrados = 0;
  if (!cn.EjecutarSQL(unaHabitacion ? SentenciaBorrarDetalle(id, h) : SentenciaBorrarDetalles(id), &borrados))
    return fallo();
  // The header delete and the room release run only after something was deleted, and both stay
  // inside the same transaction.
  if (borrados > 0) {
    // A finished room keeps its reservation: no detail row without a header.
    if (!cn.EjecutarSQL(SentenciaBorrarReserva(id))) return fallo();
    if (unaHabitacion && !cn.EjecutarSQL(SentenciaLiberarHabitacion(id, h, hoyDesde, hoyHasta))) return fallo();
  }
  if (borrados == 0) {
    // Cancelled meanwhile, at another workstation perhaps.
    cn.EjecutarSQL(QStringLiteral("ROLLBACK TRANSACTION"));
    errores.Clear();
    MsgBox(QStringLiteral("La reserva ya no está activa: no se canceló nada."), mb::Information, kAviso);
    return false;
  }
  // A failed commit also goes through fallo, which rolls back and shows the error.
  if (!cn.EjecutarSQL(QStringLiteral("COMMIT TRANSACTION"))) return fallo();
  return true;
}

}  // namespace tamblor
