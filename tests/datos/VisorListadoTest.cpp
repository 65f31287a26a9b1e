/*
 * Tests VisorListado's listing window, AyudaFormularios::AsignarRecordset and the global
 * connections, over a temporary database file. Each test gets a new folder named in TAMBLOR_DATOS,
 * a file in it, conexion_ on that file, and a two-row rooms table; conexion_'s connection string
 * is what MostrarListado receives. Guion() installs scripted dialogs whose Mensajes and registros
 * the tests read. TearDown resets the global components, so windows and connections from one test
 * do not carry into the next.
 */
#include "datos/AccesoDatos.h"
#include "datos/AyudaFormularios.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "datos/VisorListado.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include "comun/BaseDePrueba.h"
#include "comun/EnModal.h"
#include "comun/Guion.h"
#include "comun/ImprimirQt.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tamblor;

namespace {

// Called before MostrarListado, so any dialog the listing raises lands in the script.
DialogosGuionados& Guion() { return pruebas::InstalarGuion(); }

// A fresh database file with a small rooms table, in its own folder.
class ConexionListado : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // This must be set before Conectar, so the database named "prueba" resolves to the file in
    // dir_.
    qputenv("TAMBLOR_DATOS", dir_.path().toUtf8());
    // The engine opens database files that exist, as a server opens databases.
    pruebas::CrearArchivoBaseVacio(dir_.filePath("prueba.db"));
    // The name is given without the .db extension of the file created above.
    conexion_.BaseDatos("prueba");
    conexion_.Conectar();
    ASSERT_TRUE(conexion_.Conectado());
    ASSERT_TRUE(conexion_.EjecutarSQL(
        "CREATE TABLE H_VT_HABITACIONES (IDHABITACION VARCHAR(4), DESCRIPCION VARCHAR(50), IDESTADO VARCHAR(1))"));
    // The ids carry a leading blank; the tests check that ' 102' comes back unchanged.
    ASSERT_TRUE(conexion_.EjecutarSQL("INSERT INTO H_VT_HABITACIONES VALUES (' 101', 'Doble con vista', 'L')"));
    ASSERT_TRUE(conexion_.EjecutarSQL("INSERT INTO H_VT_HABITACIONES VALUES (' 102', 'Simple', 'O')"));
  }
  void TearDown() override {
    // ReiniciarComponentes drops global state such as gVisorListado's windows before the variable
    // is removed.
    ReiniciarComponentes();
    qunsetenv("TAMBLOR_DATOS");
  }

  QTemporaryDir dir_;
  AccesoDatos conexion_;
};

}  // namespace

TEST_F(ConexionListado, MostrarListadoAbreUnaVentanaConLasFilas) {
  auto& guion = Guion();
  VisorListado& visor = gVisorListado();
  ASSERT_TRUE(visor.MostrarListado("SELECT * FROM H_VT_HABITACIONES", conexion_.CadenaConexion(), "Habitaciones"));
  // A listing that opens shows no dialog.
  EXPECT_TRUE(guion.registros().empty());
  // Ventanas holds the open listing windows.
  ASSERT_EQ(visor.Ventanas().size(), 1u);
  QWidget* v = visor.Ventanas().back();
  EXPECT_EQ(v->windowTitle(), "Habitaciones");
  EXPECT_TRUE(v->isVisible());
  // The grid is found by its object name "Listado".
  auto* tabla = v->findChild<QTableView*>("Listado");
  ASSERT_NE(tabla, nullptr);
  auto* modelo = tabla->model();
  ASSERT_EQ(modelo->rowCount(), 2);
  ASSERT_EQ(modelo->columnCount(), 3);
  // toUpper allows the header's case to differ from the declared column.
  EXPECT_EQ(modelo->headerData(0, Qt::Horizontal).toString().toUpper(), "IDHABITACION");
  EXPECT_EQ(modelo->data(modelo->index(0, 1)).toString(), "Doble con vista");
  EXPECT_EQ(modelo->data(modelo->index(1, 0)).toString(), " 102");

  // Closing the window drops it from the list.
  v->close();
  // close() only schedules the deletion. processEvents does not run DeferredDelete events here, so
  // they are sent explicitly before Ventanas is checked.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(visor.Ventanas().empty());
}

TEST_F(ConexionListado, MostrarListadoSinFilas) {
  Guion();
  ASSERT_TRUE(gVisorListado().MostrarListado("SELECT * FROM H_VT_HABITACIONES WHERE 1 = 0", conexion_.CadenaConexion(),
                                             "Vacío"));
  // A query with no rows still opens a window, with its columns taken from the statement.
  auto* tabla = gVisorListado().Ventanas().back()->findChild<QTableView*>("Listado");
  EXPECT_EQ(tabla->model()->rowCount(), 0);
  EXPECT_EQ(tabla->model()->columnCount(), 3);
}

TEST_F(ConexionListado, MostrarListadoConUnaConsultaQueFalla) {
  auto& guion = Guion();
  // On failure there is no window, and there is exactly one message, with that opening and the
  // title "Aviso al Operador".
  EXPECT_FALSE(gVisorListado().MostrarListado("SELECT * FROM NO_EXISTE", conexion_.CadenaConexion(), "X"));
  EXPECT_TRUE(gVisorListado().Ventanas().empty());
  ASSERT_EQ(guion.Mensajes().size(), 1u);
  EXPECT_TRUE(guion.Mensajes()[0].startsWith("No se pudo obtener el listado."));
  EXPECT_EQ(guion.registros()[0].titulo, "Aviso al Operador");
}

// Formats a rectangle as "x,y wxh" for failure messages.
std::string Texto(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

void Tecla(QWidget* ventana, Qt::Key tecla) {
  // Through the window system, where a window blocked by a modal one drops it.
  QTest::keyClick(ventana->window()->windowHandle(), tecla);
}

// Over a modal window, wherever it lies, the listing belongs to it, is modal
// to it and lies wholly on its screen; Escape closes the listing only.
TEST_F(ConexionListado, SobreUnaVentanaModalEsSuyaYQuedaEnLaPantalla) {
  Guion();
  const QRect zona = QGuiApplication::primaryScreen()->availableGeometry();
  // The owner is placed centered, at the bottom right, off the top left, and over the whole
  // available area.
  const QRect lugares[] = {
      QRect(zona.center() - QPoint(150, 100), QSize(300, 200)),
      QRect(zona.bottomRight() - QPoint(100, 50), QSize(300, 200)),  // partly off the screen
      QRect(zona.topLeft() - QPoint(200, 150), QSize(300, 200)),
      QRect(zona.topLeft(), zona.size()),
  };
  for (const QRect& lugar : lugares) {
    // A new owner is built for each place, so nothing from the last pass remains.
    QDialog dueno;
    dueno.setWindowTitle("Dueño");
    auto* campo = new QLineEdit(&dueno);
    dueno.setGeometry(lugar);
    // The checks run while dueno is the active modal widget, as the first assertion confirms.
    pruebas::EnModal(dueno, [&] {
      campo->setFocus();
      ASSERT_EQ(QApplication::activeModalWidget(), &dueno);
      ASSERT_TRUE(gVisorListado().MostrarListado("SELECT * FROM H_VT_HABITACIONES", conexion_.CadenaConexion(),
                                                 "Habitaciones"));
      ASSERT_EQ(gVisorListado().Ventanas().size(), 1u);
      QWidget* listado = gVisorListado().Ventanas()[0];
      EXPECT_EQ(listado->parentWidget(), &dueno);
      EXPECT_TRUE(listado->isWindow());
      EXPECT_TRUE(listado->isVisible());
      // WindowModal blocks only the owner's window, not the whole program.
      EXPECT_EQ(listado->windowModality(), Qt::WindowModal);
      EXPECT_EQ(QApplication::activeModalWidget(), listado);
      EXPECT_TRUE(zona.contains(listado->frameGeometry())) << Texto(lugar) << " " << Texto(listado->frameGeometry());
      const QSize bordes = listado->frameGeometry().size() - listado->size();
      // The size is 800x500 unless the screen is smaller. With an area of 700x450 and borders of
      // 0x30, for example, the window is 700x420.
      EXPECT_EQ(listado->size(), QSize(800, 500).boundedTo(zona.size() - bordes));
      // Focus is checked only once the listing is the active window.
      EXPECT_TRUE(QTest::qWaitForWindowActive(listado));
      EXPECT_EQ(QApplication::focusWidget(), listado->findChild<QTableView*>("Listado"));
      // The owner takes no key while the listing is open.
      Tecla(&dueno, Qt::Key_A);
      EXPECT_EQ(campo->text(), "");
      // A second call brings the same listing forward, with the rows read again.
      ASSERT_TRUE(conexion_.EjecutarSQL("INSERT INTO H_VT_HABITACIONES VALUES (' 103', 'Triple', 'L')"));
      ASSERT_TRUE(gVisorListado().MostrarListado("SELECT * FROM H_VT_HABITACIONES", conexion_.CadenaConexion(),
                                                 "Habitaciones"));
      ASSERT_EQ(gVisorListado().Ventanas().size(), 1u);
      EXPECT_EQ(gVisorListado().Ventanas()[0], listado);
      EXPECT_EQ(listado->findChild<QTableView*>("Listado")->model()->rowCount(), 3);
      ASSERT_TRUE(conexion_.EjecutarSQL("DELETE FROM H_VT_HABITACIONES WHERE IDHABITACION = ' 103'"));
      // Escape closes the listing and leaves its owner open and usable.
      Tecla(listado, Qt::Key_Escape);
      // The deferred deletion is run so that Ventanas is empty before the check.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(gVisorListado().Ventanas().empty());
      EXPECT_TRUE(dueno.isVisible());
      EXPECT_EQ(QApplication::activeModalWidget(), &dueno);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&dueno));
      Tecla(&dueno, Qt::Key_A);
      // Once the listing is closed, the key reaches the owner's field.
      EXPECT_EQ(campo->text(), "a");
    });
  }
}

// With no window of the program active, the listing stands alone on the screen.
TEST_F(ConexionListado, SinVentanaActivaQuedaSolaEnLaPantalla) {
  Guion();
  ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_TRUE(gVisorListado().MostrarListado("SELECT * FROM H_VT_HABITACIONES", conexion_.CadenaConexion(), "X"));
  QWidget* listado = gVisorListado().Ventanas().back();
  // If some other window is active, the parent and modality checks are skipped; they are made only
  // when nothing is active or the listing is.
  if (!QApplication::activeWindow() || QApplication::activeWindow() == listado) {
    EXPECT_EQ(listado->parentWidget(), nullptr);
    EXPECT_EQ(listado->windowModality(), Qt::NonModal);
  }
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(listado->frameGeometry()));
  Tecla(listado, Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gVisorListado().Ventanas().empty());
}

TEST_F(ConexionListado, AsignarRecordsetLlenaLosCampos) {
  Recordset rs;
  ASSERT_TRUE(conexion_.AbrirRecordset("SELECT * FROM H_VT_HABITACIONES WHERE IDHABITACION = ' 101'", rs));
  QWidget ventana;
  // Each field is bound to a column name; "idhabitacion" still fills from IDHABITACION.
  std::vector<QLineEdit*> Txtfields;
  for (const char* campo : {"idhabitacion", "Descripcion", "Otro"}) {
    auto* t = new QLineEdit("previo", &ventana);
    AyudaFormularios::AsignarCampoDatos(t, campo);
    Txtfields.push_back(t);
  }
  // Every field starts as "previo", so a field left unfilled can be told from one set empty.
  gAyudaForm().AsignarRecordset(Txtfields, rs);
  EXPECT_EQ(Txtfields[0]->text(), " 101");
  EXPECT_EQ(Txtfields[1]->text(), "Doble con vista");
  EXPECT_EQ(Txtfields[2]->text(), "previo");  // no such column
  conexion_.CerrarRecordset(rs);
}

TEST_F(ConexionListado, ReiniciarYLiberarConexion) {
  // gConexion returns the same object on each call, and it is distinct from the statistics and
  // query connections.
  AccesoDatos* a = &gConexion();
  EXPECT_EQ(a, &gConexion());
  EXPECT_NE(a, &gConexionEstadisticas());
  EXPECT_NE(a, &gConexionConsulta());
  AccesoDatos* e = &gConexionEstadisticas();
  // Setting a database name marks the old object, so the object that comes after LiberarConexion
  // can be told apart.
  gConexion().BaseDatos("prueba");
  LiberarConexion();
  EXPECT_EQ(gConexion().BaseDatos(), "");  // a new, unconnected object
  EXPECT_FALSE(gConexion().Conectado());
  EXPECT_EQ(e, &gConexionEstadisticas());  // the others stay
}
