// The paged grid on a real embedded database, driven through its controls,
// keys and public interface, with a host window that counts its events.
#include "platform/TextoIngresado.h"
#include "grid/VrDbGrid.h"
#include "grid/ConsultaPagina.h"
#include "grid/FrmSelCol.h"

#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/Error.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <map>

#include "comun/ImprimirQt.h"

using namespace tamblor;

namespace {

// Turns the file's UTF-8 literals, accented ones included, into QString; every expected text in
// these tests goes through it.
QString Q(const char* s) { return QString::fromUtf8(s); }

// Treats the application's dialog service as the scripted one, so a test can read the messages
// shown (registros) and queue an answer for an input box (ResponderEntrada); the cast holds only
// while that scripted service is the one installed.
DialogosGuionados& Guion() { return static_cast<DialogosGuionados&>(dialogos()); }

// 25 guests: ID 1 to 25, names whose order differs from the key's, two towns.
QString NombreDe(int id) { return QStringLiteral("Huésped %1").arg((id * 7) % 25, 2, 10, QLatin1Char('0')); }
// Odd IDs live in Salta and even ones in Jujuy, so the table holds 13 in Salta and 12 in Jujuy;
// NombreDe above takes (id*7)%25 as two digits, so ID 1 is "Huésped 07", ID 11 is "Huésped 02" and
// ID 25 is "Huésped 00".
QString LocalidadDe(int id) { return id % 2 ? QStringLiteral("Salta") : QStringLiteral("Jujuy"); }

// A host window: the grid and a count of every event it hears.
class Anfitrion : public QWidget {
 public:
  // Builds the grid as a child, sized like the window, and connects each of its events to a
  // counter keyed by the event's name; the handlers that receive a key code by reference can also
  // change it.
  Anfitrion() {
    grid = new VrDbGrid(this);
    grid->resize(900, 500);
    resize(900, 500);
    // contar(n) makes a handler that bumps cuenta[n]; n points at a string literal, which outlives
    // every connection.
    auto contar = [this](const char* n) { return [this, n] { ++cuenta[n]; }; };
    // Besides counting, keeps each loaded page number in order, so a test can compare the whole
    // sequence.
    connect(grid, &VrDbGrid::PaginaCargada, this, [this](qint64& p) {
      ++cuenta["PaginaCargada"];
      paginas.push_back(p);
    });
    connect(grid, &VrDbGrid::ColumnasAjustadas, this, contar("ColumnasAjustadas"));
    connect(grid, &VrDbGrid::MsFlexGridClick, this, contar("MsFlexGridClick"));
    connect(grid, &VrDbGrid::MsFlexGridDblClick, this, contar("MsFlexGridDblClick"));
    connect(grid, &VrDbGrid::MsFlexGridGotFocus, this, contar("MsFlexGridGotFocus"));
    connect(grid, &VrDbGrid::MsFlexGridLostFocus, this, contar("MsFlexGridLostFocus"));
    connect(grid, &VrDbGrid::MsFlexGridEnterCell, this, contar("MsFlexGridEnterCell"));
    connect(grid, &VrDbGrid::MsFlexGridSelChange, this, contar("MsFlexGridSelChange"));
    // The key code arrives by reference: setting it to 0 while tragarTeclas is on tells the grid
    // the host took the key, which the paging and typing tests rely on.
    connect(grid, &VrDbGrid::MSFlexGridKeyDown, this, [this](int& k, int& s) {
      ++cuenta["MSFlexGridKeyDown"];
      teclas.push_back(k);
      if (tragarTeclas) k = 0;
    });
    connect(grid, &VrDbGrid::MSFlexGridKeyPress, this, [this](int&) { ++cuenta["MSFlexGridKeyPress"]; });
    connect(grid, &VrDbGrid::MSFlexGridLeaveCell, this, contar("MSFlexGridLeaveCell"));
    connect(grid, &VrDbGrid::MSFlexGridMouseDown, this,
            [this](int& b, int&, float&, float&) { ++cuenta["MSFlexGridMouseDown"]; });
    connect(grid, &VrDbGrid::MSFlexGridRowColChange, this, contar("MSFlexGridRowColChange"));
    connect(grid, &VrDbGrid::MSFlexGridKeyUp, this, [this](int&, int&) { ++cuenta["MSFlexGridKeyUp"]; });
    connect(grid, &VrDbGrid::txtEditChange, this, contar("txtEditChange"));
    connect(grid, &VrDbGrid::txtEditClick, this, contar("txtEditClick"));
    connect(grid, &VrDbGrid::txtEditDblClick, this, contar("txtEditDblClick"));
    connect(grid, &VrDbGrid::txtEditGotFocus, this, contar("txtEditGotFocus"));
    connect(grid, &VrDbGrid::txtEditLostFocus, this, contar("txtEditLostFocus"));
    // The same rule for the edit box: a zeroed code keeps the character out of the box.
    connect(grid, &VrDbGrid::txtEditKeyDown, this, [this](int& k, int&) {
      ++cuenta["txtEditKeyDown"];
      if (tragarTeclas) k = 0;
    });
    connect(grid, &VrDbGrid::txtEditKeyPress, this, [this](int&) { ++cuenta["txtEditKeyPress"]; });
    connect(grid, &VrDbGrid::txtEditMouseDown, this,
            [this](int&, int&, float&, float&) { ++cuenta["txtEditMouseDown"]; });
  }

  // Deletes the grid explicitly; Qt removes a destroyed child from its parent's list, so the
  // QWidget destructor does not delete it a second time.
  ~Anfitrion() override { delete grid; }

  // Freed by the destructor above; the fixture copies this pointer into g.
  VrDbGrid* grid;
  // Event name to times heard; operator[] yields 0 for an event never raised, which the zero-count
  // checks rely on.
  std::map<std::string, int> cuenta;
  std::vector<qint64> paginas;
  std::vector<int> teclas;
  // While true, both key handlers zero the code they receive.
  bool tragarTeclas = false;
};

// Each test gets a fresh embedded database in its own temporary directory, a Prueba database
// holding the 25-row H_HUESPED table, and a new host with its grid.
class Grilla : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Points the data layer at the temporary directory before the components are reset and
    // connected, so each test's database lives under its own directory.
    qputenv("TAMBLOR_DATOS", dir_.path().toUtf8());
    ReiniciarComponentes();
    // Clears the recorded dialogs, so message counts in a test start at zero.
    Guion().Limpiar();
    AccesoDatos& cn = gConexion();
    cn.Conectar();
    Ejecutar("CREATE DATABASE Prueba");
    // The table is created after the default database is switched, so it lives in Prueba.
    cn.ConexionADO().DefaultDatabase(Q("Prueba"));
    Ejecutar("CREATE TABLE H_HUESPED (ID INT NOT NULL PRIMARY KEY, NroDocumento NVARCHAR(20) NOT NULL, "
             "Nombre NVARCHAR(100) NULL, Localidad NVARCHAR(50) NULL)");
    // Rows go in through parameters; each insert must succeed, or SetUp stops before the host is
    // built.
    for (int i = 1; i <= 25; ++i) {
      ASSERT_TRUE(cn.EjecutarSQL(Q("INSERT INTO H_HUESPED (ID, NroDocumento, Nombre, Localidad) VALUES (?, ?, ?, ?)"),
                                 {i, QString::number(20000000 + i), NombreDe(i), LocalidadDe(i)}));
    }
    // The host, and with it the grid, is built only once the data exists.
    host_ = std::make_unique<Anfitrion>();
    g = host_->grid;
  }

  void TearDown() override {
    // Destroys the host and grid first, then resets the components and drops the variable, the
    // reverse of SetUp's order.
    host_.reset();
    ReiniciarComponentes();
    qunsetenv("TAMBLOR_DATOS");
  }

  // Runs a statement whose result is not needed and fails the test if the connection reports any
  // error, printing the statement and the first error's description.
  void Ejecutar(const char* sql) {
    AccesoDatos& cn = gConexion();
    cn.EjecutarSQL(Q(sql));
    ASSERT_EQ(cn.ConexionADO().Errors().Count(), 0)
        << sql << ": " << cn.ConexionADO().Errors().Item(0).Description.toStdString();
  }

  // Loads a statement with a page size: both must be set before LoadVrDBGrid, which builds page 1
  // from them; any connection error fails the test.
  void Cargar(const char* sql, qint64 tam) {
    g->SQL(Q(sql));
    g->Pagesize(tam);
    g->LoadVrDBGrid();
    ASSERT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
  }

  template <class T>
  T* Hijo(const char* nombre) {
    // Looks the child up by object name; a missing one is reported with its name but still
    // returned as null.
    T* w = g->findChild<T*>(QString::fromLatin1(nombre));
    EXPECT_NE(w, nullptr) << nombre;
    return w;
  }

  // Texts of column c over the data rows 1 to Rows()-1; row 0 holds the headers.
  QStringList Columna(int c) {
    QStringList l;
    for (int r = 1; r < g->MsFlexGrid().Rows(); ++r) l << g->MsFlexGrid().TextMatrix(r, c);
    return l;
  }

  QString Etiqueta() { return Hijo<QLabel>("lblPaginas")->text(); }

  // Shows the host and waits until it is the active window; tests that need real focus or window
  // events call it first.
  void Mostrar() {
    host_->show();
    QApplication::setActiveWindow(host_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
  }

  // Searches as the user does: focus the box, put the text in, press Return; the grid's Find mode
  // decides whether this filters every page or paints the current one.
  void Buscar(const QString& texto) {
    QLineEdit* caja = Hijo<QLineEdit>("txtBuscar");
    caja->setFocus();
    caja->setText(texto);
    QTest::keyClick(caja, Qt::Key_Return);
  }

  // Removed with its contents when the fixture is destroyed.
  QTemporaryDir dir_;
  std::unique_ptr<Anfitrion> host_;
  VrDbGrid* g = nullptr;
};

// The IDs desde to hasta as texts, the expected key column of a page in key order.
QStringList Ids(int desde, int hasta) {
  QStringList l;
  for (int i = desde; i <= hasta; ++i) l << QString::number(i);
  return l;
}

// 25 rows in pages of 10 give 3 pages; page 1 has 10 rows plus the header row, and its 5 columns
// are the row numbers and the four fields.
TEST_F(Grilla, CargaLaPrimeraPagina) {
  Cargar("SELECT ID, NroDocumento, Nombre, Localidad FROM H_HUESPED", 10);
  MsFlexGrid& f = g->MsFlexGrid();
  EXPECT_EQ(g->TotalRegistros(), 25);
  EXPECT_EQ(g->UltimaPagina(), 3);
  EXPECT_EQ(Etiqueta(), Q("        Página        1 de 3"));
  EXPECT_EQ(Hijo<QComboBox>("cboPagSelect")->count(), 3);
  EXPECT_EQ(f.Rows(), 11);
  EXPECT_EQ(f.Cols(), 5);
  EXPECT_EQ(f.TextMatrix(0, 1), Q("ID"));
  EXPECT_EQ(f.TextMatrix(0, 3), Q("Nombre"));
  EXPECT_EQ(Columna(1), Ids(1, 10));
  // Column 0 numbers rows across pages (page 2 shows 11 to 20), so only on page 1 does it equal
  // the IDs.
  EXPECT_EQ(Columna(0), Ids(1, 10));
  EXPECT_EQ(f.TextMatrix(1, 3), NombreDe(1));
  EXPECT_EQ(f.Row(), 1);
  EXPECT_EQ(host_->cuenta["PaginaCargada"], 1);
  EXPECT_EQ(host_->paginas, std::vector<qint64>{1});
  // Page 1's window: TOP 10 rows whose key is not among the first (page-1)*size = 0 keys; the
  // outer select brackets each field.
  EXPECT_EQ(g->UltimaSentencia(),
            Q("SELECT  [ID], [NroDocumento], [Nombre], [Localidad]  FROM (SELECT TOP 10 *  FROM H_HUESPED WHERE ID NOT IN "
              "(SELECT TOP 0 ID FROM H_HUESPED  )  ) AS Paginacion  "));
  EXPECT_TRUE(g->isEnabled());
  EXPECT_TRUE(Hijo<QPushButton>("CmdCancel")->isHidden());
  // The load showed no message.
  EXPECT_TRUE(Guion().registros().empty());
}

// Moves between the 3 pages of 10 by buttons, combo, keys and direct calls; the last page holds
// IDs 21 to 25, so 5 rows plus the header.
TEST_F(Grilla, PaginaConBotonesComboYTeclas) {
  Cargar("SELECT ID, Nombre FROM H_HUESPED", 10);
  Hijo<QPushButton>("cmdSiguiente")->click();
  EXPECT_EQ(Columna(1), Ids(11, 20));
  EXPECT_EQ(Columna(0), Ids(11, 20));
  EXPECT_EQ(Etiqueta(), Q("        Página        2 de 3"));
  Hijo<QPushButton>("cmdUltimo")->click();
  EXPECT_EQ(Columna(1), Ids(21, 25));
  EXPECT_EQ(g->MsFlexGrid().Rows(), 6);
  Hijo<QPushButton>("cmdSiguiente")->click();  // on the last page: nothing
  EXPECT_EQ(g->PaginaActual(), 3);
  // Index 0 of the page combo is page 1.
  Hijo<QComboBox>("cboPagSelect")->setCurrentIndex(0);
  EXPECT_EQ(Columna(1), Ids(1, 10));
  Hijo<QPushButton>("cmdAnterior")->click();  // on page 1: nothing
  EXPECT_EQ(g->PaginaActual(), 1);

  auto* vista = g->MsFlexGrid().vista();
  QTest::keyClick(vista, Qt::Key_PageDown);
  EXPECT_EQ(g->PaginaActual(), 2);
  QTest::keyClick(vista, Qt::Key_PageUp);
  EXPECT_EQ(g->PaginaActual(), 1);
  // Down on the last row: the first press arms, the second turns the page.
  g->MsFlexGrid().Row(10);
  QTest::keyClick(vista, Qt::Key_Down);
  EXPECT_EQ(g->PaginaActual(), 1);
  QTest::keyClick(vista, Qt::Key_Down);
  EXPECT_EQ(g->PaginaActual(), 2);
  // A host that clears the key code turns keyboard paging off.
  host_->tragarTeclas = true;
  QTest::keyClick(vista, Qt::Key_PageDown);
  EXPECT_EQ(g->PaginaActual(), 2);
  // Seven loads: the first, Siguiente, Último, the combo, PageDown, PageUp and the second Down;
  // the two no-op clicks, the arming Down and the swallowed PageDown load nothing.
  EXPECT_EQ(host_->cuenta["PaginaCargada"], 7);

  // Page 9 lies beyond the 3 pages: the call leaves page 2 in place.
  qint64 lejos = 9;
  g->CargarPagina(lejos);
  EXPECT_EQ(g->PaginaActual(), 2);
  qint64 tres = 3;
  g->CargarPagina(tres);
  EXPECT_EQ(Columna(1), Ids(21, 25));
}

TEST_F(Grilla, OrdenaUnaYVariasColumnas) {
  Cargar("SELECT ID, Nombre, Localidad FROM H_HUESPED", 10);
  MsFlexGrid& f = g->MsFlexGrid();
  QStringList todos;
  for (int i = 1; i <= 25; ++i) todos << NombreDe(i);
  todos.sort();
  std::reverse(todos.begin(), todos.end());

  // Column 2 is Nombre: 0 numbers, 1 ID, 2 Nombre, 3 Localidad.
  f.Col(2);
  Hijo<QToolButton>("ImgOrdenDesc")->click();
  EXPECT_EQ(g->OrderBy(), Q(" Order by [Nombre] Desc "));
  EXPECT_EQ(Columna(2), todos.mid(0, 10));
  EXPECT_EQ(g->findChild<QLabel*>(Q("Panel1"))->text(), Q(" Orden:  Order by [Nombre] Desc "));
  // Row 0 is the header row; the sorted column's header cell carries the order colour.
  f.Row(0);
  EXPECT_EQ(f.CellBackColor(), QColor(238, 214, 238));
  Hijo<QPushButton>("cmdSiguiente")->click();
  // Page 2 continues the descending list at its 11th name, so the order holds across pages.
  EXPECT_EQ(Columna(2), todos.mid(10, 10));

  // Several columns: town first, then name descending.
  g->Order(2);
  // Clears the single-column order first, so each click below appends a column: Localidad
  // ascending, then Nombre descending.
  g->OrderBy(QString());
  f.Col(3);
  g->ImgOrdenAsc_Click();
  f.Col(2);
  g->ImgOrdenDesc_Click();
  EXPECT_EQ(g->OrderBy(), Q(" Order by [Localidad] Asc , [Nombre] Desc "));
  // Back on page 1: Jujuy sorts before Salta and its 12 rows overflow page 1, so page 1 shows 10
  // Jujuy names, descending.
  Hijo<QComboBox>("cboPagSelect")->setCurrentIndex(0);
  QStringList jujuy;
  for (int i = 2; i <= 25; i += 2) jujuy << NombreDe(i);
  jujuy.sort();
  std::reverse(jujuy.begin(), jujuy.end());
  EXPECT_EQ(Columna(3), QStringList(10, Q("Jujuy")));
  EXPECT_EQ(Columna(2), jujuy.mid(0, 10));

  // The no-order button empties OrderBy and the pages return to key order.
  Hijo<QToolButton>("ImgOrdenN")->click();
  EXPECT_TRUE(g->OrderBy().isEmpty());
  EXPECT_EQ(Columna(1), Ids(1, 10));
}

// Dates must sort as dates, not as the dd/MM/yyyy texts shown: as text, 02/01/2021 would sort
// before 30/11/2019.
TEST_F(Grilla, OrdenaFechasComoFechas) {
  Ejecutar("CREATE TABLE VISITAS (ID INT NOT NULL PRIMARY KEY, Huesped NVARCHAR(50) NULL, Llegada DATETIME NULL)");
  AccesoDatos& cn = gConexion();
  const QDate fechas[] = {{2021, 1, 2}, {2020, 12, 15}, {2020, 3, 1}, {2019, 11, 30}};
  for (int i = 0; i < 4; ++i)
    cn.EjecutarSQL(Q("INSERT INTO VISITAS (ID, Huesped, Llegada) VALUES (?, ?, ?)"),
                   {i + 1, QStringLiteral("V%1").arg(i + 1), QDateTime(fechas[i], QTime(0, 0))});
  Cargar("SELECT ID, Huesped, Llegada FROM VISITAS", 3);
  // Llegada is field 2 counting from 0 (ID 0, Huesped 1), so the date column list is |2|.
  EXPECT_EQ(g->ColumnasFecha(), Q("|2|"));
  EXPECT_EQ(g->MsFlexGrid().TextMatrix(1, 3), Q("02/01/2021"));
  g->MsFlexGrid().Col(3);
  g->ImgOrdenAsc_Click();
  // Pages of 3: ascending shows the three earliest of the four dates, descending the three latest.
  EXPECT_EQ(Columna(3), (QStringList{Q("30/11/2019"), Q("01/03/2020"), Q("15/12/2020")}));
  g->ImgOrdenDesc_Click();
  EXPECT_EQ(Columna(3), (QStringList{Q("02/01/2021"), Q("15/12/2020"), Q("01/03/2020")}));

  // A date column searched with a text that is no date: a message, nothing changed.
  auto* combo = Hijo<QComboBox>("CboFiltroCampo");
  combo->setCurrentIndex(3);
  ASSERT_EQ(combo->currentText(), Q("Llegada"));
  Buscar(Q("ayer"));
  ASSERT_EQ(Guion().registros().size(), 1u);
  EXPECT_EQ(Guion().registros()[0].texto, Q("Debe Ingresar un Formato de Fecha Válido."));
  EXPECT_EQ(Guion().registros()[0].titulo, Q("Aviso al Usuario"));
  EXPECT_TRUE(g->FiltroBusqueda().isEmpty());
  // A valid date finds the one visit of 1 March 2020, V3.
  Buscar(Q("01/03/2020"));
  EXPECT_EQ(g->TotalRegistros(), 1);
  EXPECT_EQ(Columna(2), QStringList{Q("V3")});
}

// A long text before a date column: the search combo and the paged grid
// leave the long text out, a derived table keeps it, and a column choice
// orders the columns its own way; each column is still searched as what it
// is, a date by a date and a text as a text.
TEST_F(Grilla, CadaColumnaSeBuscaComoLoQueEsAunqueUnTextoLargoLaPreceda) {
  // Notas, a long text, sits between the key and Llegada, so field positions differ between column
  // lists that keep it and those that drop it.
  Ejecutar("CREATE TABLE VISITAS (ID INT NOT NULL PRIMARY KEY, Notas NTEXT NULL, Llegada DATETIME NULL, "
           "Huesped NVARCHAR(50) NULL)");
  AccesoDatos& cn = gConexion();
  const QDate llegadas[] = {{2021, 1, 2}, {2020, 12, 15}, {2020, 3, 1}, {2019, 11, 30}};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(cn.EjecutarSQL(Q("INSERT INTO VISITAS (ID, Notas, Llegada, Huesped) VALUES (?, ?, ?, ?)"),
                               {i + 1, QStringLiteral("nota de V%1").arg(i + 1), QDateTime(llegadas[i], QTime(0, 0)),
                                QStringLiteral("V%1").arg(i + 1)}));
  const char* paginada = "SELECT ID, Notas, Llegada, Huesped FROM VISITAS";
  // paginada goes through the paged window; unida is a join, read as a derived table that keeps
  // Notas.
  const char* unida =
      "SELECT V.ID, V.Notas, V.Llegada, V.Huesped FROM VISITAS V INNER JOIN H_HUESPED H ON H.ID = V.ID";
  struct Caso {
    const char* sql;
    bool eleccion;  // Huesped and Llegada chosen, in this order, with the column chooser
    const char* columna;
    const char* texto;
    QStringList huespedes;  // the rows found; none with the message
    bool mensaje = false;   // "Debe Ingresar un Formato de Fecha Válido."
  };
  const Caso casos[] = {
      {paginada, false, "Todos", "01/03/2020", {"V3"}},
      {paginada, false, "Todos", "V2", {"V2"}},
      {paginada, false, "Llegada", "15/12/2020", {"V2"}},
      {paginada, false, "Llegada", "ayer", {}, true},
      {paginada, false, "Huesped", "V4", {"V4"}},
      {unida, false, "Todos", "30/11/2019", {"V4"}},
      {unida, false, "Todos", "nota de V1", {"V1"}},
      {unida, false, "Llegada", "02/01/2021", {"V1"}},
      {unida, false, "Huesped", "V3", {"V3"}},
      {paginada, true, "Todos", "01/03/2020", {"V3"}},
      {paginada, true, "Llegada", "30/11/2019", {"V4"}},
      {paginada, true, "Llegada", "V1", {}, true},
      {paginada, true, "Huesped", "V2", {"V2"}},
  };
  // Each case starts clean: no messages, no chosen fields, the chooser on or off, then a fresh
  // load.
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::string(k.sql) + (k.eleccion ? " (elegidas)" : "") + " / " + k.columna + " / " + k.texto);
    Guion().Limpiar();
    // An empty CamposSel drops the choice a previous case applied.
    g->CamposSel(QString());
    g->Columnas(k.eleccion);
    Cargar(k.sql, 10);
    auto* combo = Hijo<QComboBox>("CboFiltroCampo");
    // The long text is no search column.
    EXPECT_EQ(combo->findText(Q("Notas")), -1);
    // With the chooser, Llegada and Huesped are ticked, Huesped moved up and the choice applied;
    // the grid must then head column 1 Huesped and column 2 Llegada.
    if (k.eleccion) {
      g->cmdColumnas_Click();
      QListWidget* lst = g->SelectorColumnas()->LstCampos;
      for (const char* n : {"Llegada", "Huesped"}) {
        const auto hallados = lst->findItems(Q(n), Qt::MatchExactly);
        ASSERT_EQ(hallados.size(), 1) << n;
        hallados.first()->setCheckState(Qt::Checked);
      }
      lst->setCurrentItem(lst->findItems(Q("Huesped"), Qt::MatchExactly).first());
      g->SelectorColumnas()->ImgSubir_Click();
      g->SelectorColumnas()->cmdAplicar->click();
      ASSERT_EQ(g->MsFlexGrid().TextMatrix(0, 1), Q("Huesped"));
      ASSERT_EQ(g->MsFlexGrid().TextMatrix(0, 2), Q("Llegada"));
    }
    // The entry is found by text, since its index differs between the three layouts.
    combo->setCurrentIndex(combo->findText(Q(k.columna)));
    ASSERT_EQ(combo->currentText(), Q(k.columna));
    Buscar(Q(k.texto));
    if (k.mensaje) {
      ASSERT_EQ(Guion().registros().size(), 1u);
      EXPECT_EQ(Guion().registros()[0].texto, Q("Debe Ingresar un Formato de Fecha Válido."));
      EXPECT_TRUE(g->FiltroBusqueda().isEmpty());
      continue;
    }
    // The streamed text is read only when the expectation fails, that is, when a message exists.
    EXPECT_TRUE(Guion().registros().empty()) << Guion().registros()[0].texto.toStdString();
    // Huesped's column moves with the chooser, so it is found by its header; 0 means not found.
    int columna = 0;
    for (int c = 1; c < g->MsFlexGrid().Cols(); ++c)
      if (g->MsFlexGrid().TextMatrix(0, c) == Q("Huesped")) columna = c;
    ASSERT_GT(columna, 0);
    EXPECT_EQ(g->TotalRegistros(), k.huespedes.size());
    EXPECT_EQ(Columna(columna), k.huespedes);
  }
}

TEST_F(Grilla, BuscaEnTodasLasPaginas) {
  // Adds row 26 with an apostrophe and a third town: 26 rows in all, still 13 in Salta.
  gConexion().EjecutarSQL(Q("INSERT INTO H_HUESPED (ID, NroDocumento, Nombre, Localidad) VALUES (26, '1', "
                            "'Juan O''Brien', 'Tilcara')"));
  Cargar("SELECT ID, Nombre, Localidad FROM H_HUESPED", 10);
  QLineEdit* caja = Hijo<QLineEdit>("txtBuscar");
  Buscar(Q("Salta"));
  // 13 matches in pages of 10: 2 pages, 10 rows then 3.
  EXPECT_EQ(g->TotalRegistros(), 13);
  EXPECT_EQ(Etiqueta(), Q("        Página        1 de 2"));
  EXPECT_EQ(Columna(3), QStringList(10, Q("Salta")));
  // After a search the box returns to its placeholder text, drawn in the placeholder colour.
  EXPECT_EQ(caja->text(), VrDbGrid::TextoBuscarVacio());
  EXPECT_EQ(caja->palette().color(QPalette::Text), QColor(2, 0, 0));
  Hijo<QPushButton>("cmdSiguiente")->click();
  EXPECT_EQ(Columna(3), QStringList(3, Q("Salta")));

  // A second search narrows the first.
  Buscar(Q("Huésped 0"));
  // Matches are sought within the 13 Salta rows only: some, but fewer.
  EXPECT_GT(g->TotalRegistros(), 0);
  EXPECT_LT(g->TotalRegistros(), 13);

  // Apostrophes are text, not SQL.
  g->Toolbar1_ButtonClick(Q("ACTUALIZAR"));
  EXPECT_EQ(g->TotalRegistros(), 26);
  Buscar(Q("O'Brien"));
  // The apostrophe reaches the query as part of the text and finds the one row.
  EXPECT_EQ(g->TotalRegistros(), 1);
  EXPECT_EQ(Columna(2), QStringList{Q("Juan O'Brien")});
  EXPECT_TRUE(Guion().registros().empty());

  // Nothing matches: an empty grid on page 1 of 1, not the unfiltered rows.
  g->Toolbar1_ButtonClick(Q("ACTUALIZAR"));
  Buscar(Q("zzz"));
  // An empty result keeps the headers and one blank data row, and the failed filter is not kept.
  EXPECT_EQ(g->MsFlexGrid().Rows(), 2);
  EXPECT_EQ(g->MsFlexGrid().TextMatrix(0, 2), Q("Nombre"));
  EXPECT_EQ(g->MsFlexGrid().TextMatrix(1, 2), QString());
  EXPECT_EQ(Etiqueta(), Q("        Página        1 de 1"));
  EXPECT_TRUE(g->FiltroBusqueda().isEmpty());
  EXPECT_TRUE(Guion().registros().empty());

  // An empty box asks for the text.
  Guion().ResponderEntrada(Q("Jujuy"));
  caja->clear();
  g->Toolbar1_ButtonClick(Q("BUSCAR"));
  ASSERT_EQ(Guion().registros().size(), 1u);
  EXPECT_EQ(Guion().registros()[0].texto,
            Q("Campo seleccionado: Todos\r\nIngrese el texto que desea buscar para el campo seleccionado: "));
  // The 12 even IDs are in Jujuy; row 26 is in Tilcara.
  EXPECT_EQ(g->TotalRegistros(), 12);
}

TEST_F(Grilla, BuscaEnLaPaginaPintando) {
  // With Find(1) the search stays on the current page: nothing is filtered, the 10 rows stay and
  // matching cells get the highlight colour.
  Cargar("SELECT ID, Nombre, Localidad FROM H_HUESPED", 10);
  g->Find(1);
  Buscar(Q("jujuy"));
  MsFlexGrid& f = g->MsFlexGrid();
  EXPECT_TRUE(g->FiltroBusqueda().isEmpty());
  EXPECT_EQ(f.Rows(), 11);
  for (int r = 1; r < f.Rows(); ++r) {
    f.Row(r);
    f.Col(3);
    // Lower-case "jujuy" paints the Jujuy cells, so the page search ignores case; the name cell of
    // the same row is never painted.
    EXPECT_EQ(f.CellBackColor() == QColor(192, 232, 232), f.TextMatrix(r, 3) == Q("Jujuy")) << r;
    f.Col(2);
    EXPECT_NE(f.CellBackColor(), QColor(192, 232, 232));
  }
}

TEST_F(Grilla, TablaVacia) {
  // An empty table still shows headers, one blank row numbered 1 and page 1 of 1.
  Ejecutar("DELETE FROM H_HUESPED");
  Cargar("SELECT ID, Nombre FROM H_HUESPED", 10);
  MsFlexGrid& f = g->MsFlexGrid();
  EXPECT_EQ(f.Rows(), 2);
  EXPECT_EQ(f.TextMatrix(0, 1), Q("ID"));
  EXPECT_EQ(f.TextMatrix(0, 2), Q("Nombre"));
  EXPECT_EQ(f.TextMatrix(1, 0), Q("1"));
  // The row numbers, the fields and one empty column after them.
  EXPECT_EQ(f.Cols(), 4);
  EXPECT_EQ(f.TextMatrix(0, 3), Q(""));
  EXPECT_EQ(Etiqueta(), Q("        Página        1 de 1"));
  EXPECT_EQ(Hijo<QComboBox>("cboPagSelect")->count(), 1);
}

TEST_F(Grilla, BusquedaSinResultadoMuestraLaColumnaVacia) {
  // A search with no match leaves the same shape as an empty table: 2 rows, 4 columns.
  Cargar("SELECT ID, Nombre FROM H_HUESPED", 10);
  Buscar(Q("no hay tal huésped"));
  MsFlexGrid& f = g->MsFlexGrid();
  EXPECT_EQ(f.Rows(), 2);
  EXPECT_EQ(f.Cols(), 4);
  EXPECT_EQ(f.TextMatrix(0, 2), Q("Nombre"));
  EXPECT_EQ(f.TextMatrix(1, 1), Q(""));
}

// The grid shows no more rows, and offers no more pages, than its statement
// counts with its TOP, though the page window reads the table itself.
TEST_F(Grilla, ElTopDeLaSentenciaLimitaFilasYPaginas) {
  // TOP 7 in pages of 5: 7 rows, 2 pages, 5 then 2.
  Cargar("SELECT TOP 7 ID, Nombre FROM H_HUESPED", 5);
  EXPECT_EQ(g->TotalRegistros(), 7);
  EXPECT_EQ(g->UltimaPagina(), 2);
  EXPECT_EQ(Columna(1), Ids(1, 5));
  Hijo<QPushButton>("cmdSiguiente")->click();
  EXPECT_EQ(Columna(1), Ids(6, 7));
  // Pages of 20 hold all 7 on one page.
  Cargar("SELECT TOP 7 ID, Nombre FROM H_HUESPED", 20);
  EXPECT_EQ(g->UltimaPagina(), 1);
  EXPECT_EQ(Columna(1), Ids(1, 7));
  // A search counts as before, over the table.
  Buscar(Q("Huésped"));
  // Every name contains "Huésped", so the count ignores the TOP and reaches 25, and the page shows
  // 20 of them.
  EXPECT_EQ(g->TotalRegistros(), 25);
  EXPECT_EQ(Columna(1).size(), 20);
}

// Typed into the widget that has the focus, as the user types.
TEST_F(Grilla, TamanoDePaginaTecleadoEnElComboEnfocado) {
  // Real focus is needed, so the window is shown and active first.
  Mostrar();
  Cargar("SELECT ID, Nombre FROM H_HUESPED", 10);
  auto* combo = Hijo<QComboBox>("CboRegistros");
  combo->setFocus();
  combo->setEditText(QString());
  QWidget* foco = QApplication::focusWidget();
  // An editable QComboBox may pass focus to its line edit; either is accepted, and keys go to
  // whichever has it.
  ASSERT_TRUE(foco == combo || foco == combo->lineEdit());
  // The x is dropped, leaving "12".
  QTest::keyClicks(foco, Q("1x2"));
  EXPECT_EQ(combo->currentText(), Q("12"));
  // A typo is corrected with Backspace, Delete and the arrows.
  QTest::keyClick(foco, Qt::Key_Backspace);
  // Backspace removes the 2 and the a is dropped: "13".
  QTest::keyClicks(foco, Q("a3"));
  EXPECT_EQ(combo->currentText(), Q("13"));
  // Home then Delete removes the 1 ("3"); End then Left puts the cursor before the 3; typing 1
  // gives "13" again.
  QTest::keyClick(foco, Qt::Key_Home);
  QTest::keyClick(foco, Qt::Key_Delete);
  QTest::keyClick(foco, Qt::Key_End);
  QTest::keyClick(foco, Qt::Key_Left);
  QTest::keyClicks(foco, Q("1"));
  EXPECT_EQ(combo->currentText(), Q("13"));
  Guion().Limpiar();
  // Return applies 13: 25 rows make 2 pages, 13 and 12, with no message.
  QTest::keyClick(foco, Qt::Key_Return);
  EXPECT_EQ(g->Pagesize(), 13);
  EXPECT_EQ(g->UltimaPagina(), 2);
  EXPECT_TRUE(Guion().registros().empty());
  // Enter on 0 pages by 1, with the message.
  combo->setFocus();
  combo->setEditText(QString());
  QTest::keyClicks(QApplication::focusWidget(), Q("0"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(g->Pagesize(), 1);
  ASSERT_EQ(Guion().registros().size(), 1u);
  EXPECT_EQ(Guion().registros()[0].texto, Q("El tamaño de la página en registos no puede ser menor a 1 por página."));
}

TEST_F(Grilla, TamanoDePaginaCeroOTextoTomaLaPrimeraEntrada) {
  // A stored 0 or a non-number gives a page size of 5, so 25 rows make 5 pages of 5; both values
  // go through the same steps.
  for (const QVariant& v : {QVariant(0), QVariant(Q("diez"))}) {
    g->LeerPropiedades({{Q("PageSize"), v}});
    g->SQL(Q("SELECT ID, Nombre FROM H_HUESPED"));
    g->LoadVrDBGrid();
    EXPECT_EQ(g->Pagesize(), 5) << v.toString().toStdString();
    EXPECT_EQ(Columna(1), Ids(1, 5));
    EXPECT_EQ(g->UltimaPagina(), 5);
  }
}

// The sort acts on the current column, which is never the row numbers and
// which the user sees framed.
TEST_F(Grilla, LaColumnaDeNumerosNuncaEsLaActual) {
  Mostrar();
  Cargar("SELECT ID, Nombre, Localidad FROM H_HUESPED", 10);
  MsFlexGrid& f = g->MsFlexGrid();
  EXPECT_GE(f.Col(), 1);
  // Asking for column 0 lands on column 1: the row numbers are never current.
  f.Col(0);
  EXPECT_EQ(f.Col(), 1);
  f.Col(2);
  QTableView* v = f.vista();
  // The numbers are the vertical header: a click on row 3's number.
  QHeaderView* numeros = v->verticalHeader();
  ASSERT_TRUE(numeros->isVisible());
  // Middle of section 2, the third row's number, in header coordinates.
  const QPoint sobreElNumero(numeros->width() / 2, numeros->sectionViewportPosition(2) + numeros->sectionSize(2) / 2);
  QTest::mouseClick(numeros->viewport(), Qt::LeftButton, {}, sobreElNumero);
  // The click selects row 3 and moves the current column to 1, in the grid and in the view alike.
  EXPECT_EQ(f.Row(), 3);
  EXPECT_EQ(f.Col(), 1);
  EXPECT_EQ(v->currentIndex().column(), 1);
  Hijo<QToolButton>("ImgOrdenDesc")->click();
  // The sort then acts on ID: descending, page 1 holds 25 down to 16.
  EXPECT_EQ(g->OrderBy(), Q(" Order by [ID] Desc "));
  QStringList desc = Ids(16, 25);
  std::reverse(desc.begin(), desc.end());
  EXPECT_EQ(Columna(1), desc);
}

// A full page of 2000 wide rows: after Ctrl+End the data has scrolled right
// and down, and the row numbers are still at the left, whole.
TEST_F(Grilla, LosNumerosQuedanFijosALaIzquierdaYEnteros) {
  Ejecutar("CREATE TABLE D (n INT)");
  Ejecutar("INSERT INTO D VALUES (0)");
  for (int i = 1; i < 10; ++i) ASSERT_TRUE(gConexion().EjecutarSQL(Q("INSERT INTO D VALUES (?)"), {i}));
  Ejecutar("CREATE TABLE ANCHA (ID INT, A NVARCHAR(80), B NVARCHAR(80), C NVARCHAR(80))");
  // D holds 0 to 9; four copies joined with a.n < 2 give 2 × 10 × 10 × 10 = 2000 rows, IDs
  // a*1000+b*100+c*10+d+1, running 1 to 2000.
  Ejecutar("INSERT INTO ANCHA (ID, A, B, C) SELECT a.n * 1000 + b.n * 100 + c.n * 10 + d.n + 1, "
           "'Un texto largo que obliga a la grilla a correrse hacia el costado', "
           "'Otro texto largo que obliga a la grilla a correrse hacia el costado', "
           "'Y un tercero, tan largo como los otros dos para ocupar mas lugar' FROM D a, D b, D c, D d WHERE a.n < 2");
  Mostrar();
  // One page of 2000 rows: 2001 grid rows with the header.
  Cargar("SELECT ID, A, B, C FROM ANCHA", 2000);
  MsFlexGrid& f = g->MsFlexGrid();
  ASSERT_EQ(f.Rows(), 2001);
  TablaFlex* v = f.vista();
  QHeaderView* numeros = v->verticalHeader();
  ASSERT_TRUE(numeros->isVisible());
  // Header geometry before scrolling, compared after.
  const QRect antes = numeros->geometry();
  EXPECT_TRUE(v->isColumnHidden(0));  // the numbers are shown once, at the left

  v->setFocus();
  // Ctrl+End goes to the last row and last column, scrolling fully right.
  QTest::keyClick(v, Qt::Key_End, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.Row(), 2000);
  EXPECT_EQ(f.Col(), f.Cols() - 1);
  EXPECT_GT(v->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(v->horizontalScrollBar()->value(), v->horizontalScrollBar()->maximum());
  // The header did not move with the data, and its last rows are on screen.
  EXPECT_EQ(numeros->geometry(), antes);
  EXPECT_EQ(numeros->model()->headerData(1999, Qt::Vertical).toString(), Q("2000"));
  // The section just above the bottom of the header viewport is 1999, the 2000th row.
  EXPECT_EQ(numeros->logicalIndexAt(numeros->viewport()->height() - 2), 1999);
  // Wide enough for the largest number: nothing of it is cut.
  EXPECT_GE(numeros->width(), numeros->sizeHint().width());
  EXPECT_GT(numeros->width(), numeros->fontMetrics().horizontalAdvance(Q("2000")));
  // The grid keeps the width it was given, in twips.
  EXPECT_EQ(f.ColWidth(0), f.TextWidth(Q("XXXXX")));
}

TEST_F(Grilla, EncabezadosComoLosEscribeLaSentencia) {
  // Headers keep the statement's spelling, not the table's.
  Cargar("SELECT id, NOMBRE, localidad FROM H_HUESPED", 10);
  MsFlexGrid& f = g->MsFlexGrid();
  EXPECT_EQ(f.TextMatrix(0, 1), Q("id"));
  EXPECT_EQ(f.TextMatrix(0, 2), Q("NOMBRE"));
  EXPECT_EQ(f.TextMatrix(0, 3), Q("localidad"));
  EXPECT_EQ(Columna(1), Ids(1, 10));
}

TEST_F(Grilla, SentenciasSinPaginar) {
  // A GROUP BY statement is not paged: the sort buttons are hidden and rows come in the
  // statement's order, Jujuy 12 and Salta 13.
  Cargar("SELECT Localidad, COUNT(*) AS Cantidad FROM H_HUESPED GROUP BY Localidad ORDER BY Localidad", 10);
  EXPECT_TRUE(Hijo<QToolButton>("ImgOrdenAsc")->isHidden());
  EXPECT_TRUE(g->OcultarOrdenar());
  EXPECT_EQ(g->TotalRegistros(), 2);
  EXPECT_EQ(Columna(1), (QStringList{Q("Jujuy"), Q("Salta")}));
  EXPECT_EQ(Columna(2), (QStringList{Q("12"), Q("13")}));
  // The search narrows the rows shown as it narrows the count.
  Buscar(Q("Sal"));
  EXPECT_EQ(g->TotalRegistros(), 1);
  EXPECT_EQ(Columna(1), QStringList{Q("Salta")});

  // A join is read as is too, and searching filters it.
  Ejecutar("CREATE TABLE RESERVAS (ID INT NOT NULL PRIMARY KEY, IdHuesped INT NOT NULL, Noches INT NULL)");
  Ejecutar("INSERT INTO RESERVAS (ID, IdHuesped, Noches) VALUES (1, 1, 3)");
  Ejecutar("INSERT INTO RESERVAS (ID, IdHuesped, Noches) VALUES (2, 2, 5)");
  Cargar("SELECT r.ID, h.Nombre, r.Noches FROM RESERVAS r inner join H_HUESPED h ON h.ID = r.IdHuesped", 10);
  EXPECT_EQ(g->TotalRegistros(), 2);
  EXPECT_EQ(Columna(2), (QStringList{NombreDe(1), NombreDe(2)}));
  Buscar(NombreDe(2));
  EXPECT_EQ(g->TotalRegistros(), 1);
  EXPECT_EQ(Columna(2), QStringList{NombreDe(2)});
}

// A statement that is not paged may have a column without a name, or one
// name twice: searching reads it as a derived table that names them all,
// and the headers stay the statement's own.
TEST_F(Grilla, BuscarEnColumnasSinNombreOConElMismoNombre) {
  auto* filtro = Hijo<QComboBox>("CboFiltroCampo");
  struct {
    int columna;  // entry of the search combo, 0 "Todos"
    const char* texto;
    qint64 total;
    QStringList localidades;
  } casos[] = {
      {0, "1", 2, {Q("Jujuy"), Q("Salta")}},  // both counts
      {0, "a", 1, {Q("Salta")}},
      {0, "13", 1, {Q("Salta")}},  // the unnamed count
      {2, "12", 1, {Q("Jujuy")}},
      {2, "Sal", 0, {Q("")}},
      {1, "Sal", 1, {Q("Salta")}},
  };
  // Each case reloads, so no search narrows the next one.
  for (const auto& c : casos) {
    Guion().Limpiar();
    Cargar("SELECT Localidad, COUNT(*) FROM H_HUESPED GROUP BY Localidad ORDER BY Localidad", 10);
    ASSERT_EQ(filtro->count(), 3);
    filtro->setCurrentIndex(c.columna);
    Buscar(Q(c.texto));
    EXPECT_TRUE(Guion().registros().empty()) << c.texto << ": " << Guion().registros()[0].texto.toStdString();
    EXPECT_EQ(g->TotalRegistros(), c.total) << c.texto;
    EXPECT_EQ(Columna(1), c.localidades) << c.texto;
    EXPECT_EQ(g->MsFlexGrid().TextMatrix(0, 1), Q("Localidad"));
    // The count has no name and its header stays empty.
    EXPECT_EQ(g->MsFlexGrid().TextMatrix(0, 2), QString());
  }
  // The derived table names the unnamed column Columna2, by its position counted from 1, and
  // brackets every name.
  EXPECT_TRUE(g->UltimaSentencia().contains(Q(") AS Consulta ([Localidad], [Columna2]) WHERE ")))
      << g->UltimaSentencia().toStdString();
  // A second search narrows the first.
  Cargar("SELECT Localidad, COUNT(*) FROM H_HUESPED GROUP BY Localidad", 10);
  // "1" keeps both rows (counts 12 and 13); "12" then keeps Jujuy only.
  Buscar(Q("1"));
  Buscar(Q("12"));
  EXPECT_EQ(Columna(1), QStringList{Q("Jujuy")});

  // A join's two keys: the second one is searched as the second one.
  Ejecutar("CREATE TABLE RESERVAS (ID INT NOT NULL PRIMARY KEY, IdHuesped INT NOT NULL)");
  // Reservation 1 points at guest 2 and reservation 2 at guest 11; r.ID and h.ID both head as ID.
  Ejecutar("INSERT INTO RESERVAS (ID, IdHuesped) VALUES (1, 2)");
  Ejecutar("INSERT INTO RESERVAS (ID, IdHuesped) VALUES (2, 11)");
  const char* unida = "SELECT r.ID, h.ID, h.Nombre FROM RESERVAS r inner join H_HUESPED h ON h.ID = r.IdHuesped";
  // "1" in entry 1 (r.ID) finds reservation 1; in entry 2 (h.ID) it finds guest 11, whose
  // reservation ID is 2.
  for (const auto& [columna, id] : {std::pair{1, "1"}, std::pair{2, "2"}}) {
    Guion().Limpiar();
    Cargar(unida, 10);
    filtro->setCurrentIndex(columna);
    Buscar(Q("1"));
    EXPECT_TRUE(Guion().registros().empty());
    EXPECT_EQ(g->TotalRegistros(), 1);
    EXPECT_EQ(Columna(1), QStringList{Q(id)}) << columna;
    EXPECT_EQ(g->MsFlexGrid().TextMatrix(0, 2), Q("ID"));
  }
  Cargar(unida, 10);
  // NombreDe(11) is "Huésped 02"; a search over all columns returns that one guest.
  Buscar(NombreDe(11));
  EXPECT_EQ(Columna(3), QStringList{NombreDe(11)});
}

// The count of such a statement on the engine: the server's own count, and
// the rows read and counted when the count is refused.
TEST_F(Grilla, ConteoDeColumnasSinNombre) {
  const QString sql = Q("SELECT Localidad, COUNT(*) FROM H_HUESPED GROUP BY Localidad  ");
  // Names passed to ContarRegistros: the second column has none.
  const QStringList columnas{Q("Localidad"), QString()};
  QStringList abiertas;
  bool rechazaCuenta = false;
  // Opens each statement on the engine and records its text, so the test can count opens and see
  // which ran; an error left on the connection is thrown.
  auto abrir = [&](const QString& s, Recordset& rs) {
    abiertas << s;
    // As a server that refuses the count wrapper would.
    if (rechazaCuenta && s.startsWith(Q("SELECT COUNT(*)"))) throw Error(8155, Q("No column name was specified"));
    AccesoDatos& cn = gConexion();
    cn.AbrirRecordset(s, rs, nullptr, 0, 1, -1, true);
    cn.ConexionADO().Errors().LanzarPrimero();
  };
  // trece matches only Salta's count of 13; ambas matches Jujuy by its u and both counts by their
  // 1, so 2.
  const QString trece = Q(" CONVERT(NVARCHAR,[Columna2]) LIKE '%13%'");
  const QString ambas = Q(" ( CONVERT(NVARCHAR,[Localidad]) LIKE '%u%' or  CONVERT(NVARCHAR,[Columna2]) LIKE '%1%') ");
  struct {
    bool rechaza;
    QString filtro;
    qint64 total;
  } casos[] = {{false, {}, 2}, {false, trece, 1}, {false, ambas, 2},
               {true, {}, 2},  {true, trece, 1},  {true, ambas, 2}};
  for (const auto& c : casos) {
    abiertas.clear();
    rechazaCuenta = c.rechaza;
    EXPECT_EQ(grilla::ContarRegistros(sql, {}, c.filtro, abrir, columnas), c.total) << c.filtro.toStdString();
    // One open when the count is accepted; two when it is refused, the refused count and then the
    // statement read and counted.
    EXPECT_EQ(abiertas.size(), c.rechaza ? 2 : 1) << c.filtro.toStdString();
  }
  // Without the columns the engine itself refuses the unnamed one, as a
  // server does, and the rows are counted.
  abiertas.clear();
  rechazaCuenta = false;
  // Without names or filter the engine refuses the count and the statement itself is read: 2
  // opens, the second being sql.
  EXPECT_EQ(grilla::ContarRegistros(sql, {}, {}, abrir), 2);
  ASSERT_EQ(abiertas.size(), 2);
  EXPECT_EQ(abiertas[1], sql);
  // With a filter on Columna2 and no names, the error reaches the caller.
  EXPECT_THROW(grilla::ContarRegistros(sql, {}, trece, abrir), Error);
}

TEST_F(Grilla, TamanoDePagina) {
  Cargar("SELECT ID, Nombre FROM H_HUESPED", 10);
  // Index 2 is page 3.
  Hijo<QComboBox>("cboPagSelect")->setCurrentIndex(2);
  auto* combo = Hijo<QComboBox>("CboRegistros");
  // Typing keeps digits only.
  combo->lineEdit()->clear();
  combo->lineEdit()->setFocus();
  QTest::keyClicks(combo->lineEdit(), Q("1x2"));
  EXPECT_EQ(combo->currentText(), Q("12"));
  QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(g->Pagesize(), 12);
  // 25 rows in 12s make 12, 12 and 1, so page 3 still exists and holds ID 25 alone.
  EXPECT_EQ(g->PaginaActual(), 3);  // 3 pages of 12: page 3 stays
  EXPECT_EQ(Columna(1), Ids(25, 25));

  struct {
    const char* texto;
    qint64 tam;
    const char* mensaje;
  } casos[] = {
      {"", 1, "El tamaño de la página en registos no puede ser menor a 1 por página."},
      {"3000", 2000, "El tamaño de la página en registros no puede superar los 2000 por página."},
      {"99999999999999999999", 2000, "El tamaño de la página en registros no puede superar los 2000 por página."},
      {"25", 25, nullptr},
  };
  // Each text is confirmed with Return: empty becomes 1, 3000 and the 20-digit number become 2000,
  // each with an information message; 25 goes through silently.
  for (const auto& c : casos) {
    Guion().Limpiar();
    combo->setEditText(Q(c.texto));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(g->Pagesize(), c.tam);
    if (c.mensaje) {
      ASSERT_EQ(Guion().registros().size(), 1u);
      EXPECT_EQ(Guion().registros()[0].texto, Q(c.mensaje));
      EXPECT_EQ(Guion().registros()[0].botones, mb::Information);
    } else {
      EXPECT_TRUE(Guion().registros().empty());
    }
  }
  // A page size of 25 leaves one page.
  EXPECT_EQ(g->PaginaActual(), 1);
  EXPECT_EQ(Etiqueta(), Q("        Página        1 de 1"));

  // Picking an entry of the list applies no bounds and shows no message.
  Guion().Limpiar();
  // Emits activated directly, as a pick from the list would.
  emit combo->activated(combo->findText(Q("5")));
  EXPECT_EQ(g->Pagesize(), 5);
  EXPECT_EQ(g->UltimaPagina(), 5);
  EXPECT_TRUE(Guion().registros().empty());
}

TEST_F(Grilla, EventosDelAnfitrion) {
  Cargar("SELECT ID, Nombre FROM H_HUESPED", 10);
  Mostrar();
  MsFlexGrid& f = g->MsFlexGrid();
  auto* vista = f.vista();
  auto& c = host_->cuenta;
  c.clear();

  // Moving the row raises leave, enter and row/column change once each.
  f.Row(3);
  EXPECT_EQ(c["MSFlexGridRowColChange"], 1);
  EXPECT_EQ(c["MsFlexGridEnterCell"], 1);
  EXPECT_EQ(c["MSFlexGridLeaveCell"], 1);
  EXPECT_GE(c["MsFlexGridSelChange"], 1);

  // Model index (4, 2) is grid row 5, column 2: the model has no header row.
  const QRect celda = vista->visualRect(f.modelo()->index(4, 2));
  QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, celda.center());
  EXPECT_EQ(c["MSFlexGridMouseDown"], 1);
  EXPECT_EQ(c["MsFlexGridClick"], 1);
  EXPECT_EQ(f.Row(), 5);
  EXPECT_EQ(f.Col(), 2);
  // A double click as the window system delivers it (press, release, press,
  // double click, release) adds one Click, not two.
  QWindow* ventana = host_->windowHandle();
  const QPoint enVentana = vista->viewport()->mapTo(host_.get(), celda.center());
  // Sent to the window, so Qt builds the whole press, release and double-click sequence.
  QTest::mouseDClick(ventana, Qt::LeftButton, {}, enVentana);
  EXPECT_EQ(c["MsFlexGridDblClick"], 1);
  EXPECT_EQ(c["MsFlexGridClick"], 2);
  // A double click whose release never comes (a modal window opened on it)
  // leaves the next click whole.
  QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, celda.center());
  EXPECT_EQ(c["MsFlexGridDblClick"], 2);
  QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, celda.center());
  EXPECT_EQ(c["MsFlexGridClick"], 3);

  vista->setFocus();
  QTest::keyClick(vista, Qt::Key_Return);
  // 13 is the key code the host hears for Return.
  EXPECT_EQ(host_->teclas.back(), 13);
  EXPECT_EQ(c["MSFlexGridKeyDown"], 1);
  EXPECT_EQ(c["MSFlexGridKeyUp"], 1);
  EXPECT_EQ(c["MSFlexGridKeyPress"], 1);

  // A letter typed on the grid jumps to the search box, built from the key code.
  QTest::keyClick(vista, Qt::Key_A);
  QLineEdit* caja = Hijo<QLineEdit>("txtBuscar");
  EXPECT_EQ(caja->text(), Q("A"));
  EXPECT_TRUE(caja->hasFocus());
  // The box is yellow while focused and white again once the grid takes focus back.
  EXPECT_EQ(caja->palette().color(QPalette::Base), QColor(255, 255, 0));
  EXPECT_GE(c["MsFlexGridLostFocus"], 1);
  vista->setFocus();
  EXPECT_GE(c["MsFlexGridGotFocus"], 1);
  EXPECT_EQ(caja->palette().color(QPalette::Base), QColor(255, 255, 255));

  // AJUSTACOL fits the columns and reports it once.
  g->Toolbar1_ButtonClick(Q("AJUSTACOL"));
  EXPECT_EQ(c["ColumnasAjustadas"], 1);

  QLineEdit* edit = g->TxtEdit();
  edit->show();
  edit->setFocus();
  EXPECT_EQ(c["txtEditGotFocus"], 1);
  // Two letters: two key downs, two key presses and two changes.
  QTest::keyClicks(edit, Q("ab"));
  EXPECT_EQ(c["txtEditKeyDown"], 2);
  EXPECT_EQ(c["txtEditKeyPress"], 2);
  EXPECT_EQ(c["txtEditChange"], 2);
  host_->tragarTeclas = true;
  // The code zeroed in txtEditKeyDown keeps C out of the box.
  QTest::keyClick(edit, Qt::Key_C);
  EXPECT_EQ(edit->text(), Q("ab"));
  QTest::mouseClick(edit, Qt::LeftButton);
  EXPECT_EQ(c["txtEditClick"], 1);
  QTest::mouseDClick(edit, Qt::LeftButton);
  EXPECT_EQ(c["txtEditDblClick"], 1);
  QTest::mouseMove(edit, QPoint(5, 5));
  QTest::mouseMove(edit, QPoint(8, 6));
  EXPECT_GE(c["txtEditMouseDown"], 1);
  vista->setFocus();
  EXPECT_EQ(c["txtEditLostFocus"], 1);
}

TEST_F(Grilla, MenusDeBusquedaYOrden) {
  Cargar("SELECT ID, Nombre FROM H_HUESPED", 10);
  auto items = [&](const char* boton) { return Hijo<QToolButton>(boton)->menu()->actions(); };
  // "»" marks the chosen entry of each menu.
  EXPECT_EQ(items("BUSCAR")[0]->text(), Q("  Buscar en Página Actual"));
  items("BUSCAR")[0]->trigger();
  EXPECT_EQ(g->Find(), 1);
  EXPECT_EQ(items("BUSCAR")[0]->text(), Q("» Buscar en Página Actual"));
  items("BUSCAR")[1]->trigger();
  EXPECT_EQ(g->Find(), 2);
  EXPECT_EQ(items("BUSCAR")[0]->text(), Q("  Buscar en Página Actual"));
  EXPECT_EQ(items("BUSCAR")[1]->text(), Q("» Buscar en todas las Páginas"));
  items("BUSCAR")[1]->trigger();  // already chosen: nothing
  EXPECT_EQ(items("BUSCAR")[1]->text(), Q("» Buscar en todas las Páginas"));

  // Records property changes from here on.
  QSignalSpy cambios(g, &VrDbGrid::PropiedadCambiada);
  g->Order(2);
  EXPECT_EQ(items("Orden")[1]->text(), Q("» Ordenamiento Múltiple"));
  EXPECT_EQ(items("Orden")[0]->text(), Q("Ordemaniento Individual"));
  ASSERT_EQ(cambios.count(), 1);
  EXPECT_EQ(cambios[0][0].toString(), Q("Order"));
  // Changing Order from the menu raises no further PropiedadCambiada.
  items("Orden")[0]->trigger();
  EXPECT_EQ(g->Order(), 1);
  EXPECT_EQ(cambios.count(), 1);
}

TEST_F(Grilla, FachadaDeLaGrillaInterior) {
  Cargar("SELECT ID, Nombre FROM H_HUESPED", 10);
  MsFlexGrid& f = g->MsFlexGrid();
  // After these three numbered properties the view selects whole rows.
  f.FijarPropiedad(52, 1);
  f.FijarPropiedad(51, false);
  f.FijarPropiedad(24, 0);
  EXPECT_EQ(f.vista()->selectionBehavior(), QAbstractItemView::SelectRows);
  f.Row(2);
  f.Col(1);
  // Rows 2 to 4 by columns 1 to 2 form the selection; with FillStyle 1, setting the colour paints
  // the whole range.
  f.RowSel(4);
  f.ColSel(2);
  f.FillStyle(1);
  f.CellBackColor(QColor(1, 2, 3));
  for (int r = 1; r <= 5; ++r) {
    for (int c = 1; c <= 2; ++c) {
      f.Row(r);
      f.Col(c);
      EXPECT_EQ(f.CellBackColor() == QColor(1, 2, 3), r >= 2 && r <= 4) << r << "," << c;
    }
  }
  // TextArray counts cells row by row over Cols() columns, so Cols()+1 is row 1, column 1: the
  // first ID.
  EXPECT_EQ(f.TextArray(f.Cols() + 1), Q("1"));
  f.TextMatrix(1, 2, Q("otro"));
  // Grid row 1 is model row 0, so writing TextMatrix reaches the model.
  EXPECT_EQ(f.modelo()->data(f.modelo()->index(0, 2), Qt::DisplayRole).toString(), Q("otro"));
  EXPECT_EQ(f.hWnd(), f.vista());
}

TEST_F(Grilla, BarrasSegunAlineacion) {
  Cargar("SELECT ID, Nombre FROM H_HUESPED", 10);
  // Alignment 1 puts the command bar on top and the grid right below it.
  g->AlignCommandBar(1);
  auto* comandos = Hijo<QFrame>("FrmComandos");
  EXPECT_EQ(comandos->y(), 0);
  EXPECT_EQ(g->MsFlexGrid().vista()->y(), comandos->height());
  g->AlignCommandBar(2);
  const int altoGrilla = g->MsFlexGrid().vista()->height();
  // Alignment 2 puts the bar below the grid; 400/15 is 26 with integer division, allowed to be off
  // by 1.
  EXPECT_NEAR(comandos->y(), altoGrilla + 400 / 15, 1);
  auto* sb = Hijo<QStatusBar>("StatusBar1");
  // The status bar ends on the grid widget's last pixel row.
  EXPECT_EQ(sb->geometry().bottom(), g->height() - 1);
}

TEST_F(Grilla, PropiedadesGuardadas) {
  const QVariantMap vacia;
  // An empty map is read as a control stored without entries.
  g->LeerPropiedades(vacia);
  EXPECT_EQ(g->Pagesize(), 5);  // a stored control without the entry pages by 5
  EXPECT_TRUE(g->AnchoColFijo());
  // A new grid's own defaults differ from a stored one's: page size 4000 and key ID.
  VrDbGrid* nuevo = new VrDbGrid(host_.get());
  EXPECT_EQ(nuevo->Pagesize(), 4000);
  EXPECT_EQ(nuevo->PrimaryKey(), Q("ID"));
  nuevo->SQL(Q("SELECT 1"));
  // The setter adds a trailing blank.
  EXPECT_EQ(nuevo->SQL(), Q("SELECT 1 "));
  const QVariantMap b = nuevo->GuardarPropiedades();
  // Find is not among the saved properties.
  EXPECT_FALSE(b.contains(Q("Find")));
  EXPECT_EQ(b.value(Q("PageSize")).toLongLong(), 4000);
  // Reading the saved map back keeps the statement as stored.
  g->LeerPropiedades(b);
  EXPECT_EQ(g->SQL(), Q("SELECT 1 "));  // a stored statement gets no blank
}

}  // namespace

namespace {

// A digit typed on the grid goes to the search box and leaves the current
// cell where it was: the host hears no cell change.
TEST_F(Grilla, TecleoEnLaGrillaNoMueveLaCelda) {
  Cargar("SELECT ID, Nombre FROM H_HUESPED", 10);
  Mostrar();
  MsFlexGrid& f = g->MsFlexGrid();
  f.Row(1);
  f.Col(1);
  // Counts are cleared after positioning, so only the keystroke's events are counted.
  host_->cuenta.clear();
  f.vista()->setFocus();
  QTest::keyClick(f.vista(), Qt::Key_2);
  EXPECT_EQ(Hijo<QLineEdit>("txtBuscar")->text(), Q("2"));
  EXPECT_EQ(f.Row(), 1);
  EXPECT_EQ(f.Col(), 1);
  EXPECT_EQ(host_->cuenta["MSFlexGridRowColChange"], 0);
  EXPECT_EQ(host_->cuenta["MsFlexGridEnterCell"], 0);
}

// The character a host writes back into KeyAscii is the one the edit box gets.
TEST_F(Grilla, KeyAsciiDelAnfitrionLlegaALaCaja) {
  Cargar("SELECT ID, Nombre FROM H_HUESPED", 10);
  Mostrar();
  // The test's own handler: "-" becomes 0 and is dropped; any other character becomes upper case.
  QObject::connect(g, &VrDbGrid::txtEditKeyPress, g, [](int& k) {
    if (k == '-') k = 0;
    else k = QChar(k).toUpper().unicode();
  });
  QLineEdit* edit = g->TxtEdit();
  edit->show();
  edit->setFocus();
  // "a-b1" arrives as "AB1".
  QTest::keyClicks(edit, Q("a-b1"));
  EXPECT_EQ(edit->text(), Q("AB1"));
}

// A page search for the empty text (input box cancelled) paints every cell
// that holds text; empty cells stay unpainted.
TEST_F(Grilla, BusquedaVaciaEnLaPaginaNoPintaCeldasVacias) {
  // Row 1 gets a NULL town, an empty cell to check.
  Ejecutar("UPDATE H_HUESPED SET Localidad = NULL WHERE ID = 1");
  Cargar("SELECT ID, Nombre, Localidad FROM H_HUESPED", 10);
  g->Find(1);
  // The input box is answered with an empty text, as when cancelled.
  Guion().ResponderEntrada(QString());
  Hijo<QLineEdit>("txtBuscar")->clear();
  g->Toolbar1_ButtonClick(Q("BUSCAR"));
  MsFlexGrid& f = g->MsFlexGrid();
  for (int r = 1; r < f.Rows(); ++r) {
    for (int c = 1; c < f.Cols(); ++c) {
      f.Row(r);
      f.Col(c);
      // Painted exactly where the cell holds text.
      EXPECT_EQ(f.CellBackColor() == QColor(192, 232, 232), !f.TextMatrix(r, c).isEmpty()) << r << "," << c;
    }
  }
  EXPECT_TRUE(f.TextMatrix(1, 3).isEmpty());
}

TEST_F(Grilla, UnTextoConCaracterNuloSeRechazaConUnMensajeClaro) {
  // A text with a NUL character is stopped before the query: one message, the grid's own, and
  // nothing changed.
  Cargar("SELECT ID, Nombre, Localidad FROM H_HUESPED", 10);
  const long total = g->TotalRegistros();
  Guion().Limpiar();
  Buscar(Q("Sal") + QChar(u'\0') + Q("ta"));
  ASSERT_EQ(Guion().registros().size(), 1u);
  EXPECT_EQ(Guion().registros()[0].texto, MensajeCaracterNulo());
  // The engine's wording does not reach the user.
  EXPECT_FALSE(Guion().registros()[0].texto.contains(Q("unrecognized")));
  EXPECT_TRUE(g->FiltroBusqueda().isEmpty());
  EXPECT_EQ(g->TotalRegistros(), total);
}

}  // namespace
