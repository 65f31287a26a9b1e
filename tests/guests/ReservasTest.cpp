// The guest editor's reservations grid and the cancel of a reservation, on a
// real editor over the demo database with scripted answers.
#include "EntornoHuespedes.h"

#include "db/CrearBase.h"
#include "datos/AccesoDatos.h"
#include "datos/FuncionesSqlite.h"
#include "guests/FrmEditHuespedcfg.h"
#include "guests/Reservas.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "comun/ImprimirQt.h"

#include <sqlite3.h>

#include <memory>

namespace tamblor::pruebas {
namespace {

// The two fixed demo guests the tests open: the first has one open reservation over two rooms, and
// the second has one open reservation listed and a cancelled one that is not.
const QString kDosHabitaciones = QString::fromLatin1(datos::kHuespedDosHabitaciones);
const QString kConCancelada = QString::fromLatin1(datos::kHuespedReservaCancelada);
// The demo data of the tests lies around this day.
const QDate kDiaDemo(2024, 6, 11);

// Each test opens a fresh editor with Abrir, reads its grid through Celda, and cancels through
// Cancelar, which picks a row and clicks the button; the answers come from dlg_'s script.
class Reservas : public EntornoHuespedes {
 protected:
  // dias is the count of days from the demo day to today, added to Fecha, Desde and Hasta alike so
  // their gaps stay: a stay that began one day after the demo day begins tomorrow, which is the
  // Desde the grid test expects.
  Reservas() {
    // The demo's stays around the server's today, which decides whether a
    // room is still held.
    const int dias = static_cast<int>(kDiaDemo.daysTo(QDate::currentDate()));
    base_.Ejecutar(QStringLiteral("UPDATE H_RESERVAS SET Fecha = DATEADD(day, %1, Fecha), Desde = DATEADD(day, %1, "
                                  "Desde), Hasta = DATEADD(day, %1, Hasta)")
                       .arg(dias));
  }

  // Plain SQLite on the test's file, for what the translator does not take.
  void Sqlite(const QString& sql) {
    // A second connection of its own to the same file, apart from the program's, so triggers and
    // changes made here come as from another workstation.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(base_.Archivo().toUtf8().constData(), &db), SQLITE_OK);
    // The program's SQL functions are registered so statements and triggers that call them run on
    // this connection too.
    RegistrarFuncionesSqlite(db);
    // Up to 5000 ms of waiting on a lock held by the program's connection, instead of failing at
    // once.
    sqlite3_busy_timeout(db, 5000);
    char* mensaje = nullptr;
    // An ASSERT_EQ on the open above returns from this method at once, so exec runs only on an
    // opened database; the engine's message is printed when exec fails.
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &mensaje), SQLITE_OK)
        << (mensaje ? mensaje : "");
    // sqlite3_free accepts the null left when there was no error.
    sqlite3_free(mensaje);
    sqlite3_close(db);
  }

  // Resetting frm_ destroys the previous editor, so only one is open; pIdArticulo and the typed
  // key go through CampoValida, which loads the guest and its grid.
  FrmEditHuespedcfg& Abrir(const QString& documento) {
    frm_ = std::make_unique<FrmEditHuespedcfg>();
    frm_->pIdArticulo = documento;
    QLineEdit* clave = frm_->Campo(QStringLiteral("NroDocumento"));
    clave->setText(documento);
    frm_->CampoValida(clave);
    // The log is cleared after loading, so each test sees only the boxes of its own steps.
    dlg_->Limpiar();
    return *frm_;
  }
  // The editor's grid, found by its object name.
  QTableWidget& Grilla() { return *frm_->findChild<QTableWidget*>(QStringLiteral("MSFlexGrid1")); }
  // A cell with no item reads as an empty text, so blank rows compare equal to "".
  QString Celda(int fila, int col) {
    const QTableWidgetItem* it = Grilla().item(fila, col);
    return it ? it->text() : QString();
  }
  // The rows' room codes, reservation numbers and start dates.
  std::vector<QStringList> Filas() {
    // One entry per grid row, in grid order.
    std::vector<QStringList> f;
    for (int r = 0; r < Grilla().rowCount(); ++r)
      f.push_back({Celda(r, reservas::kColHabitacion), Celda(r, reservas::kColIdReserva), Celda(r, reservas::kColDesde)});
    return f;
  }
  void Cancelar(int fila) {
    // The current cell goes on the row's Fecha column, so the button cancels that row.
    Grilla().setCurrentCell(fila, reservas::kColFecha);
    frm_->findChild<QPushButton*>(QStringLiteral("cmdCacelarReserva"))->click();
  }
  QString Estado(const QString& habitacion) {
    // The room code is quoted as stored, untrimmed.
    return base_.Valor(QStringLiteral("SELECT IdEstado FROM H_MA_HABITACIONES WHERE IdHabitacion = ") + LiteralSQL(habitacion))
        .ATexto();
  }
  // The reservation number goes in unquoted; ids are numbers.
  int64_t Detalles(const QString& id) { return base_.Contar(QStringLiteral("H_RESERVAS_DET WHERE IdReserva = ") + id); }
  int64_t Cabeceras(const QString& id) { return base_.Contar(QStringLiteral("H_RESERVAS WHERE IdReserva = ") + id); }
  // The open reservation of the fixed guests, and its rooms.
  QString Reserva(const QString& documento) {
    // The lowest open reservation of the guest, with the same filter as the grid: neither CE nor
    // CA, and not finished.
    return base_
        .Valor(QStringLiteral("SELECT MIN(IdReserva) FROM VT_RESERVAS WHERE NroDocumento = ") + LiteralSQL(documento) +
               QStringLiteral(" AND Estado NOT IN ('CE','CA') AND Finalizada = 0"))
        .ATexto();
  }

  std::unique_ptr<FrmEditHuespedcfg> frm_;
};

TEST_F(Reservas, LaGrillaMuestraCadaHabitacionAbiertaDelHuesped) {
  Abrir(kDosHabitaciones);
  QTableWidget& g = Grilla();
  // Seven columns with these headers; IdReserva is hidden, Desde is 1800/15 = 120 wide, and each
  // visible column is at least as wide as its header needs.
  ASSERT_EQ(g.columnCount(), 7);
  const QStringList titulos = {"", "Fecha", "Desde", "Hasta", "Habitacion", "Cantidad", "IdReserva"};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(g.horizontalHeaderItem(c)->text(), titulos[c]) << c;
  EXPECT_TRUE(g.isColumnHidden(reservas::kColIdReserva));
  EXPECT_FALSE(g.isColumnHidden(reservas::kColHabitacion));
  EXPECT_EQ(g.columnWidth(reservas::kColDesde), 1800 / 15);
  for (int c = 1; c < 6; ++c) EXPECT_GE(g.columnWidth(c), g.horizontalHeader()->sectionSizeHint(c)) << c;

  // With the constructor's shift, Desde is tomorrow, Hasta is four days from today and Fecha
  // nineteen days ago.
  const QString id = Reserva(kDosHabitaciones);
  const QString desde = QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
  const QString hasta = QDate::currentDate().addDays(4).toString(QStringLiteral("dd/MM/yyyy"));
  ASSERT_EQ(g.rowCount(), 2);
  Recordset rs;
  // The detail lines ordered by room code; the grid rows must follow the same order.
  ASSERT_TRUE(base_.Conexion().AbrirRecordset(
      QStringLiteral("SELECT IdHabitacion, Cantidad FROM H_RESERVAS_DET WHERE IdReserva = %1 ORDER BY IdHabitacion").arg(id),
      rs));
  for (int r = 0; r < 2; ++r, rs.MoveNext()) {
    // The grid shows the code as stored, with its padding.
    EXPECT_EQ(Celda(r, reservas::kColHabitacion), rs[QStringLiteral("IdHabitacion")].ATexto());  // stored form, untrimmed
    EXPECT_EQ(Celda(r, reservas::kColCantidad), rs[QStringLiteral("Cantidad")].ATexto());
    EXPECT_EQ(Celda(r, reservas::kColIdReserva), id);
    EXPECT_EQ(Celda(r, reservas::kColDesde), desde);
    EXPECT_EQ(Celda(r, reservas::kColHasta), hasta);
    EXPECT_EQ(Celda(r, reservas::kColFecha), QDate::currentDate().addDays(-19).toString(QStringLiteral("dd/MM/yyyy")));
  }

  // The cancelled reservation of the other guest is not listed.
  Abrir(kConCancelada);
  // Only one row is listed for the second guest: its cancelled reservation is left out.
  ASSERT_EQ(Grilla().rowCount(), 1);
  EXPECT_EQ(Celda(0, reservas::kColIdReserva), Reserva(kConCancelada));
}

TEST_F(Reservas, LaGrillaSigueLaReglaDeLaBajaParaCualquierHuesped) {
  // For any guest with an active reservation, the grid has exactly as many rows as the reservation
  // rule counts.
  const QString doc = ConReservaActiva();
  Abrir(doc);
  EXPECT_EQ(Grilla().rowCount(),
            base_.Contar(QStringLiteral("VT_RESERVAS WHERE NroDocumento = ") + LiteralSQL(doc) +
                         QStringLiteral(" AND (ESTADO<>'CE' AND ESTADO<>'CA') AND FINALIZADA=0")));
}

TEST_F(Reservas, CadaControlDeLaClaveRecargaOVaciaLaGrilla) {
  Abrir(kDosHabitaciones);
  ASSERT_EQ(Grilla().rowCount(), 2);
  // Another guest typed into the key: the previous rows never stay.
  QLineEdit* clave = frm_->Campo(QStringLiteral("NroDocumento"));
  // A guest without reservations leaves one blank row, not zero rows, and nothing of the previous
  // guest.
  clave->setText(SinReservaActiva());
  frm_->CampoValida(clave);
  ASSERT_EQ(Grilla().rowCount(), 1);
  EXPECT_EQ(Celda(0, reservas::kColHabitacion), "");
  EXPECT_EQ(Celda(0, reservas::kColIdReserva), "");

  // Each validation of the key reads the grid again.
  clave->setText(kConCancelada);
  frm_->CampoValida(clave);
  EXPECT_EQ(Grilla().rowCount(), 1);
  EXPECT_EQ(Celda(0, reservas::kColIdReserva), Reserva(kConCancelada));
  // An empty key and clearing the window empty it.
  clave->setText(QString());
  // An empty key blanks the row.
  frm_->CampoValida(clave);
  EXPECT_EQ(Celda(0, reservas::kColIdReserva), "");
  Abrir(kDosHabitaciones);
  // inicializa also leaves one blank row.
  frm_->inicializa();
  EXPECT_EQ(Grilla().rowCount(), 1);
  EXPECT_EQ(Celda(0, reservas::kColHabitacion), "");
}

TEST_F(Reservas, CancelarUnaDeDosHabitacionesBorraSuLineaYLaLibera) {
  Abrir(kDosHabitaciones);
  const QString id = Reserva(kDosHabitaciones);
  const QString hab = Celda(0, reservas::kColHabitacion), otra = Celda(1, reservas::kColHabitacion);
  ASSERT_EQ(Estado(hab), "R");
  // Yes is scripted to answer the question.
  dlg_->Responder(mb::Yes);
  Cancelar(0);

  // Two boxes: the question, then the notice.
  ASSERT_EQ(dlg_->registros().size(), 2u);
  const auto& pregunta = dlg_->registros()[0];
  // The question names the room as stored and the row's Desde date.
  EXPECT_EQ(pregunta.texto, QStringLiteral("¿Desea cancelar la reserva de la habitacion ") + hab + QStringLiteral(" del ") +
                                QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy")) + "?");
  EXPECT_TRUE(pregunta.texto.contains(QStringLiteral("habitacion  ")));  // the stored code, untrimmed
  EXPECT_EQ(pregunta.titulo, "Cancelar Reserva");
  EXPECT_EQ(pregunta.botones, mb::YesNo | mb::Information | mb::DefaultButton2);
  EXPECT_EQ(dlg_->registros()[1].texto, "Reserva cancelada correctamente!");
  EXPECT_EQ(dlg_->registros()[1].titulo, "Aviso");
  EXPECT_EQ(dlg_->registros()[1].botones, mb::Information);

  // Only that room's line is deleted; the header stays while a line is left, the room goes from R
  // to L and the other room keeps R.
  EXPECT_EQ(base_.Contar(QStringLiteral("H_RESERVAS_DET WHERE IdReserva = %1 AND IdHabitacion = %2").arg(id, LiteralSQL(hab))), 0);
  EXPECT_EQ(Detalles(id), 1);
  EXPECT_EQ(Cabeceras(id), 1);
  EXPECT_EQ(Estado(hab), "L");
  EXPECT_EQ(Estado(otra), "R");
  // The guest is reloaded with the room that is left.
  ASSERT_EQ(Grilla().rowCount(), 1);
  EXPECT_EQ(Celda(0, reservas::kColHabitacion), otra);
  EXPECT_EQ(frm_->Campo(QStringLiteral("Nombre"))->text(), Columna(kDosHabitaciones, "Nombre").ATexto());

  // The last room takes the reservation with it.
  dlg_->Limpiar();
  dlg_->Responder(mb::Yes);
  // Cancelling the last room deletes the header too, and the grid falls back to its blank row.
  Cancelar(0);
  EXPECT_EQ(dlg_->Mensajes().back(), "Reserva cancelada correctamente!");
  EXPECT_EQ(Detalles(id), 0);
  EXPECT_EQ(Cabeceras(id), 0);
  EXPECT_EQ(Estado(otra), "L");
  EXPECT_EQ(Celda(0, reservas::kColIdReserva), "");
}

// After a cancel the grid is read again; the fields only when the user
// changed none of them, so what was typed and not saved stays.
TEST_F(Reservas, CancelarRecargaLaGrillaYLosCamposSoloSinCambios) {
  struct Caso {
    const char* nombre;
    bool escrito;     // an email typed and not saved
    bool yaCerrada;   // another workstation cancelled the room first
  };
  // Every pair of typed or not typed with cancelled or already gone.
  const Caso casos[] = {{"sin cambios", false, false},
                        {"con un dato escrito", true, false},
                        {"sin cambios, nada que cancelar", false, true},
                        {"con un dato escrito, nada que cancelar", true, true}};
  const QString donde = QStringLiteral(" WHERE NroDocumento = ") + LiteralSQL(kDosHabitaciones);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Known stored values at the start of each case.
    base_.Ejecutar(QStringLiteral("UPDATE H_HUESPED SET Nombre = 'Antes', email = 'antes@hotel.com'") + donde);
    Abrir(kDosHabitaciones);
    const QString id = Celda(0, reservas::kColIdReserva), hab = Celda(0, reservas::kColHabitacion);
    ASSERT_EQ(Grilla().rowCount(), 2);
    // The stored guest changes meanwhile, at another workstation.
    base_.Ejecutar(QStringLiteral("UPDATE H_HUESPED SET Nombre = 'Despues'") + donde);
    // The line is deleted before the cancel, so the cancel finds nothing to delete.
    if (c.yaCerrada)
      base_.Ejecutar(QStringLiteral("DELETE FROM H_RESERVAS_DET WHERE IdReserva = %1 AND IdHabitacion = %2")
                         .arg(id, LiteralSQL(hab)));
    // A typed email that is not saved marks the editor as changed.
    if (c.escrito) frm_->Campo(QStringLiteral("email"))->setText(QStringLiteral("nuevo@correo.com"));
    dlg_->Responder(mb::Yes);
    Cancelar(0);
    // Which message comes depends only on whether the line was still there.
    EXPECT_EQ(dlg_->Mensajes().back(), c.yaCerrada ? QStringLiteral("La reserva ya no está activa: no se canceló nada.")
                                                   : QStringLiteral("Reserva cancelada correctamente!"));
    // The grid always: one room is left.
    ASSERT_EQ(Grilla().rowCount(), 1);
    EXPECT_NE(Celda(0, reservas::kColHabitacion), hab);
    EXPECT_EQ(Celda(0, reservas::kColIdReserva), id);
    // With a pending edit, the fields are kept as they were, so Nombre stays "Antes"; with none,
    // they are read again and show "Despues".
    if (c.escrito) {
      EXPECT_EQ(frm_->Campo(QStringLiteral("email"))->text(), "nuevo@correo.com");
      EXPECT_EQ(frm_->Campo(QStringLiteral("Nombre"))->text(), "Antes");
      EXPECT_TRUE(frm_->HayCambios());
    } else {
      EXPECT_EQ(frm_->Campo(QStringLiteral("email"))->text(), "antes@hotel.com");
      EXPECT_EQ(frm_->Campo(QStringLiteral("Nombre"))->text(), "Despues");
      EXPECT_FALSE(frm_->HayCambios());
    }
    // The stored email is unchanged, so the cancel saves none of the typed fields.
    EXPECT_EQ(Columna(kDosHabitaciones, "email").ATexto(), "antes@hotel.com");  // nothing saved
    // The room back for the next case.
    base_.Ejecutar(QStringLiteral("INSERT INTO H_RESERVAS_DET (IdReserva, IdHabitacion, Cantidad, Finalizada) "
                                  "SELECT IdReserva, %1, Cantidad, 0 FROM H_RESERVAS_DET WHERE IdReserva = %2")
                       .arg(LiteralSQL(hab), id));
    base_.Ejecutar(QStringLiteral("UPDATE H_MA_HABITACIONES SET IdEstado = 'R' WHERE IdHabitacion = ") + LiteralSQL(hab));
  }
}

TEST_F(Reservas, NoOLaFilaVaciaNoCancelanNada) {
  Abrir(kDosHabitaciones);
  const QString id = Reserva(kDosHabitaciones);
  // With No scripted only the question is shown, and nothing is deleted or reloaded.
  dlg_->Responder(mb::No);
  Cancelar(1);
  EXPECT_EQ(dlg_->registros().size(), 1u);
  EXPECT_EQ(Detalles(id), 2);
  EXPECT_EQ(Grilla().rowCount(), 2);

  // A guest without reservations: the blank row, not a word.
  Abrir(SinReservaActiva());
  // On the blank row the button shows no box at all.
  Cancelar(0);
  EXPECT_TRUE(dlg_->registros().empty());
}

TEST_F(Reservas, UnaHabitacionQueOcupaOtroHuespedNoSeLibera) {
  Abrir(kConCancelada);
  const QString id = Reserva(kConCancelada);
  const QString hab = Celda(0, reservas::kColHabitacion);
  // The room is O before the cancel.
  ASSERT_EQ(Estado(hab), "O");
  dlg_->Responder(mb::Yes);
  Cancelar(0);
  // The whole reservation goes away, detail lines and header, yet the room keeps its O.
  EXPECT_EQ(dlg_->Mensajes().back(), "Reserva cancelada correctamente!");
  EXPECT_EQ(Detalles(id), 0);
  EXPECT_EQ(Cabeceras(id), 0);
  EXPECT_EQ(Estado(hab), "O");
}

TEST_F(Reservas, SoloUnaHabitacionOcupadaOReservadaSeLibera) {
  struct Caso {
    const char* estado;
    const char* queda;
  };
  // Only O and R become L; M and F stay as they were.
  for (const Caso& c : {Caso{"O", "L"}, Caso{"R", "L"}, Caso{"M", "M"}, Caso{"F", "F"}}) {
    SCOPED_TRACE(c.estado);
    Abrir(kDosHabitaciones);
    const QString hab = Celda(0, reservas::kColHabitacion);
    base_.Ejecutar(QStringLiteral("UPDATE H_MA_HABITACIONES SET IdEstado = '%1' WHERE IdHabitacion = %2")
                       .arg(QLatin1String(c.estado), LiteralSQL(hab)));
    // CancelarReserva is called directly, so no question is asked.
    ASSERT_TRUE(CancelarReserva(Celda(0, reservas::kColIdReserva), hab));
    EXPECT_EQ(Estado(hab), QLatin1String(c.queda));
    // Put the room back for the next case.
    base_.Ejecutar(QStringLiteral("INSERT INTO H_RESERVAS_DET (IdReserva, IdHabitacion, Cantidad, Finalizada) VALUES (%1, %2, 1, 0)")
                       .arg(Reserva(kDosHabitaciones), LiteralSQL(hab)));
  }
}

TEST_F(Reservas, UnErrorDeshaceTodoYNoDiceQueCancelo) {
  Abrir(kDosHabitaciones);
  const QString id = Reserva(kDosHabitaciones);
  const QString hab = Celda(0, reservas::kColHabitacion);
  // The room update fails after the detail line is already deleted.
  Sqlite(QStringLiteral(
      "CREATE TRIGGER tr_prueba BEFORE UPDATE ON H_MA_HABITACIONES BEGIN SELECT RAISE(ABORT, 'habitacion bloqueada'); END"));
  dlg_->Responder(mb::Yes);
  Cancelar(0);
  // The question and a Critical notice with the engine's text, never the success message.
  ASSERT_EQ(dlg_->registros().size(), 2u);
  // The engine's description of the failure, whatever its wording.
  EXPECT_FALSE(dlg_->registros()[1].texto.trimmed().isEmpty());
  EXPECT_NE(dlg_->registros()[1].texto, "Reserva cancelada correctamente!");
  EXPECT_EQ(dlg_->registros()[1].titulo, "Aviso");
  EXPECT_EQ(dlg_->registros()[1].botones, mb::Critical);
  // The line deleted before the failure is back, the header stays, the room is still R and the
  // grid is not reloaded.
  EXPECT_EQ(Detalles(id), 2);
  EXPECT_EQ(Cabeceras(id), 1);
  EXPECT_EQ(Estado(hab), "R");
  EXPECT_EQ(Grilla().rowCount(), 2);
  // The connection is usable again: no transaction was left open.
  Sqlite(QStringLiteral("DROP TRIGGER tr_prueba"));
  // In SQLite a BEGIN inside an open transaction fails, so this passes only if the cancel ended
  // its transaction.
  EXPECT_TRUE(base_.Ejecutar(QStringLiteral("BEGIN TRANSACTION")));
  EXPECT_TRUE(base_.Ejecutar(QStringLiteral("ROLLBACK TRANSACTION")));
}

TEST_F(Reservas, LoCanceladoEnOtroPuestoNoSeCancelaDeNuevo) {
  Abrir(kDosHabitaciones);
  const QString id = Reserva(kDosHabitaciones);
  const QString hab = Celda(0, reservas::kColHabitacion);
  // The line is deleted as from another workstation after the grid was read.
  base_.Ejecutar(QStringLiteral("DELETE FROM H_RESERVAS_DET WHERE IdReserva = %1 AND IdHabitacion = %2").arg(id, LiteralSQL(hab)));
  dlg_->Responder(mb::Yes);
  Cancelar(0);
  ASSERT_EQ(dlg_->registros().size(), 2u);
  // The second box says nothing was cancelled; the room keeps R and the grid is read again to the
  // one room left.
  EXPECT_EQ(dlg_->registros()[1].texto, QStringLiteral("La reserva ya no está activa: no se canceló nada."));
  // The reservation keeps its other room, and the room stays as it was.
  EXPECT_EQ(Detalles(id), 1);
  EXPECT_EQ(Cabeceras(id), 1);
  EXPECT_EQ(Estado(hab), "R");
  EXPECT_EQ(Grilla().rowCount(), 1);
}

// The grid was read before another workstation closed the stay: the cancel
// goes by what the database holds now, not by the stale row.
TEST_F(Reservas, UnaGrillaViejaNoCancelaLoQueYaNoEstaAbierto) {
  struct Caso {
    const char* nombre;
    const char* cambio;  // %1 the reservation, %2 the grid's room
    bool entera;         // cancel the whole reservation (blank room)
  };
  // In cambio %1 is the reservation and %2 the grid's room; entera cases call CancelarReserva with
  // no room, so every line would be in play.
  const std::vector<Caso> casos = {
      {"cerrada y finalizada",
       "UPDATE H_RESERVAS SET Estado='CE' WHERE IdReserva=%1; UPDATE H_RESERVAS_DET SET Finalizada=1 WHERE IdReserva=%1",
       false},
      {"cerrada", "UPDATE H_RESERVAS SET Estado='CE' WHERE IdReserva=%1", false},
      {"anulada", "UPDATE H_RESERVAS SET Estado='CA' WHERE IdReserva=%1", false},
      {"habitacion finalizada", "UPDATE H_RESERVAS_DET SET Finalizada=1 WHERE IdReserva=%1 AND IdHabitacion='%2'", false},
      {"entera cerrada", "UPDATE H_RESERVAS SET Estado='CE' WHERE IdReserva=%1", true},
      {"entera finalizada", "UPDATE H_RESERVAS_DET SET Finalizada=1 WHERE IdReserva=%1", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Abrir(kDosHabitaciones);
    const QString id = Celda(0, reservas::kColIdReserva);
    const QString hab = Celda(0, reservas::kColHabitacion);
    // The header's state before the change, to reopen it at the end of the case.
    const QString estadoAntes = base_.Valor(QStringLiteral("SELECT Estado FROM H_RESERVAS WHERE IdReserva=") + id).ATexto();
    // The change is committed through the second connection, after the editor read its grid.
    Sqlite(QStringLiteral("BEGIN; ") + QString::fromLatin1(c.cambio).arg(id, hab) + QStringLiteral("; COMMIT"));
    // The state and finished count after the change, to check that the cancel left them untouched.
    const QString estado = base_.Valor(QStringLiteral("SELECT Estado FROM H_RESERVAS WHERE IdReserva=") + id).ATexto();
    const int64_t finalizadas = base_.Contar(QStringLiteral("H_RESERVAS_DET WHERE Finalizada=1 AND IdReserva=") + id);
    // The whole-reservation call must return false; the room case answers Yes to the question.
    if (c.entera) {
      EXPECT_FALSE(CancelarReserva(id, QString()));
    } else {
      dlg_->Responder(mb::Yes);
      Cancelar(0);
    }
    // The same notice in every case.
    EXPECT_EQ(dlg_->Mensajes().back(), QStringLiteral("La reserva ya no está activa: no se canceló nada."));
    // Both lines, the header, its state, the finished lines and the room stay as the change left
    // them.
    EXPECT_EQ(Detalles(id), 2);
    EXPECT_EQ(Cabeceras(id), 1);
    EXPECT_EQ(base_.Valor(QStringLiteral("SELECT Estado FROM H_RESERVAS WHERE IdReserva=") + id).ATexto(), estado);
    EXPECT_EQ(base_.Contar(QStringLiteral("H_RESERVAS_DET WHERE Finalizada=1 AND IdReserva=") + id), finalizadas);
    EXPECT_EQ(Estado(hab), "R");
    // Open again for the next case.
    Sqlite(QStringLiteral("UPDATE H_RESERVAS SET Estado='%1' WHERE IdReserva=%2; UPDATE H_RESERVAS_DET SET "
                          "Finalizada=0 WHERE IdReserva=%2")
               .arg(estadoAntes, id));
  }
}

// A finished room keeps its reservation's header, as it was.
TEST_F(Reservas, LaCabeceraQuedaMientrasQuedeUnaHabitacionFinalizada) {
  // The second room is finished first, in both cases.
  for (const bool entera : {false, true}) {
    SCOPED_TRACE(entera ? "entera" : "una habitacion");
    Abrir(kDosHabitaciones);
    const QString id = Celda(0, reservas::kColIdReserva);
    const QString hab = Celda(0, reservas::kColHabitacion), fin = Celda(1, reservas::kColHabitacion);
    Sqlite(QStringLiteral("UPDATE H_RESERVAS_DET SET Finalizada=1 WHERE IdReserva=%1 AND IdHabitacion='%2'").arg(id, fin));
    const QString estado = base_.Valor(QStringLiteral("SELECT Estado FROM H_RESERVAS WHERE IdReserva=") + id).ATexto();
    if (entera) {
      // The whole cancel succeeds yet frees no room, so hab keeps R.
      EXPECT_TRUE(CancelarReserva(id, QString()));
      EXPECT_EQ(Estado(hab), "R");  // a whole cancel frees no room
    } else {
      // Reopened, the grid lists only the open room, which is cancelled and freed to L.
      Abrir(kDosHabitaciones);
      ASSERT_EQ(Grilla().rowCount(), 1);
      dlg_->Responder(mb::Yes);
      Cancelar(0);
      EXPECT_EQ(dlg_->Mensajes().back(), "Reserva cancelada correctamente!");
      EXPECT_EQ(Estado(hab), "L");
      EXPECT_EQ(Celda(0, reservas::kColIdReserva), "");
    }
    // Only the open room's line goes; the finished line, the header and its state stay.
    EXPECT_EQ(base_.Contar(QStringLiteral("H_RESERVAS_DET WHERE IdReserva=%1 AND IdHabitacion='%2'").arg(id, hab)), 0);
    EXPECT_EQ(base_.Contar(QStringLiteral("H_RESERVAS_DET WHERE IdReserva=%1 AND IdHabitacion='%2'").arg(id, fin)), 1);
    EXPECT_EQ(Cabeceras(id), 1);
    EXPECT_EQ(base_.Valor(QStringLiteral("SELECT Estado FROM H_RESERVAS WHERE IdReserva=") + id).ATexto(), estado);
    // Put the cancelled room back, open, for the next case.
    Sqlite(QStringLiteral("INSERT INTO H_RESERVAS_DET (IdReserva, IdHabitacion, Cantidad, Finalizada) VALUES (%1, '%2', 1, "
                          "0); UPDATE H_RESERVAS_DET SET Finalizada=0 WHERE IdReserva=%1; UPDATE H_MA_HABITACIONES SET "
                          "IdEstado='R' WHERE IdHabitacion='%2'")
               .arg(id, hab));
  }
}

TEST_F(Reservas, SinHabitacionSeCancelaLaReservaEnteraSinLiberarHabitaciones) {
  const QString id = Reserva(kDosHabitaciones);
  Abrir(kDosHabitaciones);
  const QString hab = Celda(0, reservas::kColHabitacion);
  // A room of spaces counts as no room: the whole reservation goes, with no box shown and no room
  // freed.
  EXPECT_TRUE(CancelarReserva(id, QStringLiteral("  ")));
  EXPECT_TRUE(dlg_->registros().empty());
  EXPECT_EQ(Detalles(id), 0);
  EXPECT_EQ(Cabeceras(id), 0);
  EXPECT_EQ(Estado(hab), "R");
  // Nothing left to cancel the second time.
  EXPECT_FALSE(CancelarReserva(id, QString()));
  EXPECT_EQ(dlg_->Mensajes().back(), QStringLiteral("La reserva ya no está activa: no se canceló nada."));
}

TEST_F(Reservas, UnNumeroDeReservaQueNoEsEnteroNoCancelaNada) {
  const QString id = Reserva(kDosHabitaciones);
  Abrir(kDosHabitaciones);
  const QString hab = Celda(0, reservas::kColHabitacion);
  // A number with trailing SQL, a fraction and a letter are each refused with one Aviso box.
  for (const QString& malo : {id + QStringLiteral(" OR 1=1"), QStringLiteral("1.5"), QStringLiteral("x")}) {
    dlg_->Limpiar();
    EXPECT_FALSE(CancelarReserva(malo, hab)) << malo.toStdString();
    ASSERT_EQ(dlg_->registros().size(), 1u);
    EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso");
  }
  // The counts match only if no line was left with a number of zero or below.
  EXPECT_EQ(base_.Contar(QStringLiteral("H_RESERVAS_DET")),
            base_.Contar(QStringLiteral("H_RESERVAS_DET WHERE IdReserva > 0")));
  EXPECT_EQ(Detalles(id), 2);
}

TEST_F(Reservas, LasSentenciasLlevanElNumeroSinComillasYElCodigoDuplicado) {
  struct Caso {
    QString obtenido, esperado;
  };
  const std::vector<Caso> casos = {
      {reservas::SentenciaBorrarDetalle(10, " 201"),
       "DELETE FROM H_RESERVAS_DET WHERE IDRESERVA=10 AND IDHABITACION=' 201' AND FINALIZADA=0 AND EXISTS (SELECT * "
       "FROM H_RESERVAS WHERE IDRESERVA=10 AND (ESTADO<>'CE' AND ESTADO<>'CA'))"},
      {reservas::SentenciaBorrarDetalle(7, "A'1"),
       "DELETE FROM H_RESERVAS_DET WHERE IDRESERVA=7 AND IDHABITACION='A''1' AND FINALIZADA=0 AND EXISTS (SELECT * "
       "FROM H_RESERVAS WHERE IDRESERVA=7 AND (ESTADO<>'CE' AND ESTADO<>'CA'))"},
      {reservas::SentenciaBorrarDetalles(10),
       "DELETE FROM H_RESERVAS_DET WHERE IDRESERVA=10 AND FINALIZADA=0 AND EXISTS (SELECT * FROM H_RESERVAS WHERE "
       "IDRESERVA=10 AND (ESTADO<>'CE' AND ESTADO<>'CA'))"},
      {reservas::SentenciaBorrarReserva(10),
       "DELETE FROM H_RESERVAS WHERE IDRESERVA=10 AND NOT EXISTS (SELECT * FROM H_RESERVAS_DET WHERE IDRESERVA=10)"},
  };
  for (const Caso& c : casos) EXPECT_EQ(c.obtenido, c.esperado);
  // Only the start of the release is checked: the room set to L by its stored code.
  EXPECT_TRUE(reservas::SentenciaLiberarHabitacion(10, " 201", "'a'", "'b'")
                  .startsWith(QStringLiteral("UPDATE H_MA_HABITACIONES SET IDESTADO='L' WHERE IDHABITACION=' 201'")));
  // The date is trimmed and the room code kept as stored, so " 201" leaves two spaces after
  // "habitacion".
  EXPECT_EQ(reservas::PreguntaCancelar(" 201", " 12/06/2024 "),
            QStringLiteral("¿Desea cancelar la reserva de la habitacion  201 del 12/06/2024?"));
}

TEST_F(Reservas, UnCodigoDeHabitacionConApostrofoNoRompeLaSentencia) {
  const QString id = Reserva(kDosHabitaciones);
  // The quoted code matches no line, so the statement runs and deletes nothing, and the notice
  // says nothing was cancelled.
  EXPECT_FALSE(CancelarReserva(id, QStringLiteral("2'01")));
  ASSERT_EQ(dlg_->registros().size(), 1u);
  EXPECT_EQ(dlg_->registros()[0].texto, QStringLiteral("La reserva ya no está activa: no se canceló nada."));
  EXPECT_EQ(Detalles(id), 2);
}

TEST_F(Reservas, UnCodigoDeHabitacionQueSeLeeComoMarcaSigueSiendoElCodigo) {
  // Two open reservations of the room cover today: cancelling the first
  // leaves the room held by the second; cancelling the second frees it.
  for (const char* crudo : {"%1", "%2", "%3", "%4"}) {
    SCOPED_TRACE(crudo);
    // Codes shaped like the %1 to %4 markers of QString::arg, which must reach the statements as
    // they are.
    const QString hab = QString::fromUtf8(crudo);
    // A new room in state O.
    ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO H_MA_HABITACIONES (IdHabitacion, Nombre, IdEstado) VALUES (") +
                               LiteralSQL(hab) + QStringLiteral(", 'Prueba', 'O')")));
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
      // Two reservations in state RE, from yesterday to two days from today, both covering today.
      ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO H_RESERVAS (NroDocumento, Desde, Hasta, Estado) VALUES "
                                                "('X', DATEADD(day, -1, GETDATE()), DATEADD(day, 2, GETDATE()), 'RE')")));
      // The highest number is the reservation just inserted.
      ids << base_.Valor(QStringLiteral("SELECT MAX(IdReserva) FROM H_RESERVAS")).ATexto();
      ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO H_RESERVAS_DET (IdReserva, IdHabitacion, Cantidad, Finalizada) "
                                                "VALUES (") +
                                 ids.last() + QStringLiteral(", ") + LiteralSQL(hab) + QStringLiteral(", 1, 0)")));
    }
    dlg_->Limpiar();
    EXPECT_TRUE(CancelarReserva(ids[0], hab));
    // A direct cancel that succeeds shows no box.
    EXPECT_TRUE(dlg_->Mensajes().empty()) << (dlg_->Mensajes().empty() ? "" : dlg_->Mensajes()[0].toStdString());
    EXPECT_EQ(Detalles(ids[0]), 0);
    EXPECT_EQ(Detalles(ids[1]), 1);
    // The second reservation still covers today, so the room keeps its O.
    EXPECT_EQ(Estado(hab), "O");
    EXPECT_TRUE(CancelarReserva(ids[1], hab));
    EXPECT_TRUE(dlg_->Mensajes().empty()) << (dlg_->Mensajes().empty() ? "" : dlg_->Mensajes()[0].toStdString());
    EXPECT_EQ(Detalles(ids[1]), 0);
    // With no open reservation left on the room, it goes to L.
    EXPECT_EQ(Estado(hab), "L");
  }
}

}  // namespace
}  // namespace tamblor::pruebas
