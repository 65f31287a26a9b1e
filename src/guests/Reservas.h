// The guest editor's reservations: the grid of the guest's open reserved
// rooms, and the cancel of one room or of a whole reservation.
#pragma once

#include <QString>

class QTableWidget;

namespace tamblor {

// Columns of the reservations grid.
namespace reservas {
inline constexpr int kColFecha = 1, kColDesde = 2, kColHasta = 3, kColHabitacion = 4, kColCantidad = 5,
                     kColIdReserva = 6, kColumnas = 7;

// Headers and widths (twips; the reservation number hidden), one empty row.
void InicializarGrilla(QTableWidget& grilla);
// One row per open reserved room of the guest, as the delete guard counts
// them; the empty row when there is none or the document is blank.
void CargarGrilla(QTableWidget& grilla, const QString& nroDocumento);
// The statement that fills the grid.
QString SentenciaGrilla(const QString& nroDocumento);

// The question before a cancel: the room as the cell holds it, the date trimmed.
QString PreguntaCancelar(const QString& habitacion, const QString& desde);

// The cancel button on the grid's current row: asks, cancels and says how
// it went. True when the user confirmed (the guest is then reloaded).
bool CancelarDesdeGrilla(QTableWidget& grilla);

// The statements of a cancel, for a reservation number already checked to
// be whole and a room code in its stored form. Only open rows (as the grid
// shows them) are deleted; the header only when no row of it is left.
QString SentenciaBorrarDetalle(qlonglong idReserva, const QString& habitacion);
QString SentenciaBorrarDetalles(qlonglong idReserva);
QString SentenciaBorrarReserva(qlonglong idReserva);
// Frees the room unless it is in another state than occupied or reserved,
// or another open reservation of it spans the day [hoyDesde, hoyHasta).
QString SentenciaLiberarHabitacion(qlonglong idReserva, const QString& habitacion, const QString& hoyDesde,
                                   const QString& hoyHasta);
}  // namespace reservas

// Cancels one room of a reservation, or the whole reservation when the room
// is blank, in one transaction, as far as it is still open: a grid read
// before another workstation closed the stay cancels nothing. Shows what
// went wrong itself; true when something was cancelled.
bool CancelarReserva(const QString& IdReserva, const QString& IdHabitacion);

}  // namespace tamblor
