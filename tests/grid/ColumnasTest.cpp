// The grid's column chooser on a host over the demo reservations, and the
// column choice kept in TA_CONFIG_FORM per program, command line and user.
#include "grid/ColumnasElegidas.h"
#include "grid/FrmSelCol.h"
#include "grid/VrDbGrid.h"

#include "comun/BaseDePrueba.h"
#include "comun/Guion.h"
#include "comun/SqliteDirecto.h"
#include "core/Globales.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "datos/Recordset.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "comun/ImprimirQt.h"

using namespace tamblor;
using namespace tamblor::grilla;
using tamblor::pruebas::BaseDePrueba;
using tamblor::pruebas::SqliteDirecto;

namespace {

// Turns UTF-8 text into a QString.
QString Q(const char* s) { return QString::fromUtf8(s); }

// A command line carrying a password; the tests check that the password is never stored or traced.
const QString kLinea = Q(" ; @server=(local); @dbname=Hotel; @usuario=demo; @Password=secreta; "
                         "@ParametroAdicional=; @UsuarioLogeado = demo; @Caja=1;");
// The statement begins with the key IdReserva; the page query appends the key again at the end.
const QString kReservas = Q("SELECT IdReserva, Fecha, NroDocumento, Desde, Hasta, Estado, Cantidad FROM H_RESERVAS");


// Tests share the demo base and the scripted dialogs. The command line and the user are fixed, so
// every grid looks up the same stored choice unless a test changes one of them.
class Selector : public ::testing::Test {
 protected:
  Selector() : base_(BaseDePrueba::DemoGlobal()), dlg_(pruebas::InstalarGuion()) {
    FijarLineaComandos(kLinea);
    gConexion().Usuario(Q("demo"));
  }
  // The grids are destroyed before the command line is emptied, and the empty line leaves no
  // parameters for the next test.
  ~Selector() override {
    grids_.clear();
    FijarLineaComandos(QString());
  }

  // A host's grid over the reservations with the chooser on, loaded.
  VrDbGrid& NuevaGrilla(const QString& sql = kReservas, const QString& clave = Q("IdReserva")) {
    // The host owns the grid as its child, and grids_ keeps the host alive until the fixture ends,
    // so the returned reference stays valid until then.
    auto host = std::make_unique<QWidget>();
    host->resize(1000, 600);
    auto* g = new VrDbGrid(host.get());
    g->resize(1000, 600);
    g->SQL(sql);
    g->PrimaryKey(clave);
    // Turning this on shows the cmdColumnas button that opens the chooser.
    g->Columnas(true);
    g->Pagesize(20);
    // Loading comes after the statement, the key and the page size are set, and it is where a
    // stored choice is read.
    g->LoadVrDBGrid();
    grids_.push_back(std::move(host));
    return *g;
  }

  // Shows the chooser's entries in order as "+name" when ticked and "-name" when not.
  static QStringList Lista(VrDbGrid& g) {
    QStringList l;
    for (const auto& e : g.SelectorColumnas()->Entradas()) l << (e.elegida ? "+" : "-") + e.nombre;
    return l;
  }
  // The exact match must be unique, or the test fails instead of ticking the wrong entry.
  static void Elegir(VrDbGrid& g, const QString& nombre) {
    QListWidget* lst = g.SelectorColumnas()->LstCampos;
    const auto hallados = lst->findItems(nombre, Qt::MatchExactly);
    ASSERT_EQ(hallados.size(), 1) << nombre.toStdString();
    hallados.first()->setCheckState(Qt::Checked);
  }
  static void HacerActual(VrDbGrid& g, const QString& nombre) {
    QListWidget* lst = g.SelectorColumnas()->LstCampos;
    // The item is assumed to exist; first() on an empty result is not guarded.
    lst->setCurrentItem(lst->findItems(nombre, Qt::MatchExactly).first());
  }
  // Reads the header row from column 1 on, skipping column 0.
  static QStringList Encabezados(VrDbGrid& g) {
    QStringList l;
    for (int c = 1; c < g.MsFlexGrid().Cols(); ++c) l << g.MsFlexGrid().TextMatrix(0, c);
    return l;
  }
  // The stored FORMULARIO is the program name plus the line with the password shown as ****.
  QString Formulario() const { return NombreEjecutable() + Q(" ; @server=(local); @dbname=Hotel; @usuario=demo; "
                                                              "@Password=****; @ParametroAdicional=; "
                                                              "@UsuarioLogeado = demo; @Caja=1;"); }
  // What the grid shows with no choice: the statement's columns and the
  // key the page query appends.
  static QStringList SinEleccion() {
    return {"IdReserva", "Fecha", "NroDocumento", "Desde", "Hasta", "Estado", "Cantidad", "IdReserva"};
  }
  // Counts every row of TA_CONFIG_FORM, whatever its key.
  int64_t FilasGuardadas() { return base_.Contar(Q("TA_CONFIG_FORM")); }
  QString ValorGuardadoEnBase() { return base_.Valor(Q("SELECT VALOR FROM TA_CONFIG_FORM")).ATexto(); }

  // The choice of the first test: three columns, one of them moved up.
  void ElegirTres(VrDbGrid& g) {
    g.cmdColumnas_Click();
    for (const char* n : {"NroDocumento", "Desde", "Estado"}) Elegir(g, Q(n));
    HacerActual(g, Q("Estado"));
    g.SelectorColumnas()->ImgSubir_Click();
    g.SelectorColumnas()->ImgSubir_Click();
    g.SelectorColumnas()->cmdAplicar->click();
  }

  BaseDePrueba base_;
  DialogosGuionados& dlg_;
  std::vector<std::unique_ptr<QWidget>> grids_;
};

TEST_F(Selector, ElegirMoverYAplicarGuardaLaEleccion) {
  VrDbGrid& g = NuevaGrilla();
  EXPECT_FALSE(g.findChild<QPushButton*>("cmdColumnas")->isHidden());
  g.findChild<QPushButton*>("cmdColumnas")->click();
  FrmSelCol* sel = g.SelectorColumnas();
  ASSERT_FALSE(sel->isHidden());
  // Every column once, none chosen; the key the statement did not end with
  // is not listed twice.
  EXPECT_EQ(Lista(g), QStringList({"-IdReserva", "-Fecha", "-NroDocumento", "-Desde", "-Hasta", "-Estado", "-Cantidad"}));
  EXPECT_EQ(g.PrimaryKey(), "IdReserva");
  // The first entry is current when the chooser opens.
  EXPECT_EQ(sel->Actual(), 0);

  for (const char* n : {"NroDocumento", "Desde", "Estado"}) Elegir(g, Q(n));
  HacerActual(g, Q("Estado"));
  sel->ImgSubir_Click();
  sel->ImgSubir_Click();
  // The moved entry keeps its tick, and so does the one it passed.
  EXPECT_EQ(Lista(g), QStringList({"-IdReserva", "-Fecha", "+NroDocumento", "+Estado", "+Desde", "-Hasta", "-Cantidad"}));
  // The current entry follows the moved one, from 5 to 3.
  EXPECT_EQ(sel->Actual(), 3);
  sel->cmdAplicar->click();

  EXPECT_TRUE(sel->isHidden());
  // gCamposSel brackets the chosen names in order and appends the key. gCamposOrden is the whole
  // list, with the key again at its end.
  EXPECT_EQ(g.gCamposSel, "[NroDocumento], [Estado], [Desde], [IdReserva]");
  EXPECT_EQ(g.gCamposOrden, "[IdReserva], [Fecha], [NroDocumento], [Estado], [Desde], [Hasta], [Cantidad], [IdReserva]");
  // These are the positions of the ticked entries in the chooser, each followed by a bar.
  EXPECT_EQ(g.OrdinalSel(), "2|3|4|");
  EXPECT_EQ(g.CamposSelector(), "[NroDocumento], [Estado],[Desde], IdReserva");
  // Desde is a date, so it is selected through CONVERT style 103 under its own alias; the check
  // below looks for dd/mm/yyyy in column 3.
  EXPECT_EQ(g.CamposSel(), "[NroDocumento], [Estado], CONVERT(NVARCHAR,[Desde],103) AS [Desde], IdReserva");
  EXPECT_EQ(g.OrdenSent(), 0);
  EXPECT_EQ(Encabezados(g), QStringList({"NroDocumento", "Estado", "Desde", "IdReserva"}));
  EXPECT_TRUE(g.MsFlexGrid().TextMatrix(1, 3).contains(QRegularExpression(Q("^\\d\\d/\\d\\d/\\d{4}$"))))
      << g.MsFlexGrid().TextMatrix(1, 3).toStdString();

  // The stored row: the password masked, the other columns as always.
  ASSERT_EQ(FilasGuardadas(), 1);
  Recordset rs;
  ASSERT_TRUE(gConexion().AbrirRecordset(Q("SELECT * FROM TA_CONFIG_FORM"), rs));
  // The stored value is cut to 100 characters, so only that much is compared.
  EXPECT_EQ(rs[Q("FORMULARIO")].ATexto(), Formulario().left(100));
  EXPECT_FALSE(rs[Q("FORMULARIO")].ATexto().contains(Q("secreta")));
  EXPECT_EQ(rs[Q("USUARIO")].ATexto(), "demo");
  EXPECT_EQ(rs[Q("TIPOOBJETO")].ATexto(), "@VrDbGrid");
  EXPECT_EQ(rs[Q("NOMBRE")].ATexto(), "@VRDBGRID");
  EXPECT_EQ(rs[Q("PROPIEDAD")].ATexto(), "CamposSel");
  EXPECT_EQ(rs[Q("DATAFIELD")].ATexto(), "@VrDbGrid");
  // Every comma becomes a bar, including those inside CONVERT. The blanks between items are
  // dropped, but the one before AS stays.
  EXPECT_EQ(rs[Q("VALOR")].ATexto(), "[NroDocumento]|[Estado]|CONVERT(NVARCHAR|[Desde]|103) AS [Desde]|IdReserva");
  gConexion().CerrarRecordset(rs);

  // Opened again, the chosen columns come first, ticked, in their order.
  g.cmdColumnas_Click();
  // The chosen entries come first when the chooser is opened again.
  EXPECT_EQ(Lista(g), QStringList({"+NroDocumento", "+Estado", "+Desde", "-IdReserva", "-Fecha", "-Hasta", "-Cantidad"}));
  g.SelectorColumnas()->CmdCancelarSel->click();
  EXPECT_TRUE(sel->isHidden());
  EXPECT_TRUE(dlg_.registros().empty());
}

TEST_F(Selector, LaTablaTieneSuIndicePorFormularioUsuarioYNombre) {
  // The index covers the three columns the lookup filters on.
  EXPECT_EQ(base_.Valor(Q("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'IX_TA_CONFIG_FORM'"))
                .ATexto()
                .simplified(),
            "CREATE INDEX IX_TA_CONFIG_FORM ON TA_CONFIG_FORM (FORMULARIO, USUARIO, NOMBRE)");
}

TEST_F(Selector, UnaGrillaNuevaRecuperaLaEleccionDelMismoProgramaYUsuario) {
  // The first grid stores its choice, and a second grid under the same line and user reads it at
  // load.
  ElegirTres(NuevaGrilla());
  VrDbGrid& otra = NuevaGrilla();
  EXPECT_EQ(otra.CamposSel(), "[NroDocumento], [Estado], CONVERT(NVARCHAR,[Desde],103) AS [Desde], IdReserva");
  EXPECT_EQ(Encabezados(otra), QStringList({"NroDocumento", "Estado", "Desde", "IdReserva"}));
  // Read back, the choice sets the select list only; the chooser lists all.
  otra.cmdColumnas_Click();
  EXPECT_EQ(Lista(otra).size(), 7);

  // Another parameter string, another user: no choice of theirs.
  FijarLineaComandos(Q(" ; @server=(local); @dbname=Hotel; @usuario=demo; @Password=secreta; @Caja=2;"));
  VrDbGrid& otraCaja = NuevaGrilla();
  EXPECT_EQ(otraCaja.CamposSel(), "");
  EXPECT_EQ(Encabezados(otraCaja), SinEleccion());
  FijarLineaComandos(kLinea);
  gConexion().Usuario(Q("otro"));
  EXPECT_EQ(NuevaGrilla().CamposSel(), "");
  gConexion().Usuario(Q("demo"));
  EXPECT_FALSE(NuevaGrilla().CamposSel().isEmpty());
  // The password is not part of the key: another one finds the same row.
  FijarLineaComandos(QString(kLinea).replace(Q("secreta"), Q("otra")));
  EXPECT_FALSE(NuevaGrilla().CamposSel().isEmpty());
}

TEST_F(Selector, LaClaveDeLaLineaNoSeGuardaNiSeTrazaAunqueLaSigaUnBlanco) {
  QTemporaryDir carpeta;
  const QString traza = QDir(carpeta.path()).filePath(Q("traza.txt"));
  const QByteArray antes = qgetenv("TAMBLOR_TRAZA_SQL");
  // Setting the variable makes the executed SQL go to this file, which is read after the loop.
  qputenv("TAMBLOR_TRAZA_SQL", traza.toUtf8());
  struct Caso {
    const char* linea;
    const char* secreto;
  };
  // The password is written without '=', with '=' inside its value, and behind another value
  // followed by a real one. Each line is a new key, so three rows result.
  for (const Caso& c : {Caso{" ; @server=(local); @dbname=Hotel; @Password secreto1; @Caja=1;", "secreto1"},
                        Caso{" ; @server=(local); @Password se=creto2; @Caja=1;", "creto2"},
                        Caso{" ; @server=a@Password clave3; @Password=real4; @Caja=1;", "clave3"}}) {
    SCOPED_TRACE(c.linea);
    FijarLineaComandos(Q(c.linea));
    ElegirTres(NuevaGrilla());
    EXPECT_FALSE(NuevaGrilla().CamposSel().isEmpty());
  }
  // The variable is restored, and it is removed if it was not set before.
  qputenv("TAMBLOR_TRAZA_SQL", antes);
  if (antes.isEmpty()) qunsetenv("TAMBLOR_TRAZA_SQL");
  FijarLineaComandos(kLinea);

  EXPECT_EQ(FilasGuardadas(), 3);
  QStringList formularios;
  Recordset rs;
  ASSERT_TRUE(base_.Conexion().AbrirRecordset(Q("SELECT FORMULARIO FROM TA_CONFIG_FORM"), rs));
  for (; !rs.Eof(); rs.MoveNext()) formularios << rs.Fields(0).Value().ATexto();
  QFile f(traza);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString texto = QString::fromUtf8(f.readAll());
  // The trace must hold the table's writes, so the secret checks below cover real traced SQL.
  EXPECT_TRUE(texto.contains(Q("TA_CONFIG_FORM")));
  for (const char* secreto : {"secreto1", "creto2", "clave3", "real4"}) {
    for (const QString& formulario : formularios) EXPECT_FALSE(formulario.contains(Q(secreto))) << formulario.toStdString();
    EXPECT_FALSE(texto.contains(Q(secreto))) << secreto;
  }
}

TEST_F(Selector, ApostrofesEnLaLineaYElUsuario) {
  // Apostrophes in the line and in the user must be stored verbatim, as the USUARIO check shows.
  FijarLineaComandos(Q(" ; @server=(local); @dbname=Hotel; @usuario=demo; @UsuarioLogeado = O'Brien; @Caja=1;"));
  gConexion().Usuario(Q("d'Angelo"));
  ElegirTres(NuevaGrilla());
  EXPECT_EQ(FilasGuardadas(), 1);
  EXPECT_EQ(base_.Valor(Q("SELECT USUARIO FROM TA_CONFIG_FORM")).ATexto(), "d'Angelo");
  EXPECT_FALSE(NuevaGrilla().CamposSel().isEmpty());
  // Applied twice, the row is replaced, not added.
  ElegirTres(NuevaGrilla());
  EXPECT_EQ(FilasGuardadas(), 1);
}

TEST_F(Selector, UnInsertQueFallaConservaLaEleccionAnterior) {
  ElegirTres(NuevaGrilla());
  const QString antes = ValorGuardadoEnBase();
  // With VALOR renamed, the grid's insert fails. The change goes straight to the file, around the
  // engine.
  SqliteDirecto(base_.Archivo(), Q("ALTER TABLE TA_CONFIG_FORM RENAME COLUMN VALOR TO VALOR_X"));
  VrDbGrid& g = NuevaGrilla();
  g.cmdColumnas_Click();
  Elegir(g, Q("Hasta"));
  g.SelectorColumnas()->cmdAplicar->click();
  EXPECT_TRUE(g.CamposSel().contains(Q("[Hasta]")));  // the grid shows the new choice
  SqliteDirecto(base_.Archivo(), Q("ALTER TABLE TA_CONFIG_FORM RENAME COLUMN VALOR_X TO VALOR"));
  // The failed insert leaves the earlier row as it was, and no error remains on the connection.
  EXPECT_EQ(FilasGuardadas(), 1);
  EXPECT_EQ(ValorGuardadoEnBase(), antes);
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
}

TEST_F(Selector, UnaPruebaQueFallaNoCambiaNada) {
  VrDbGrid& g = NuevaGrilla();
  g.cmdColumnas_Click();
  Elegir(g, Q("Estado"));
  // The statement is kept, to show that a failed apply does not replace it.
  const QString sentencia = g.UltimaSentencia();
  // With Estado renamed, the statement that tries the chosen columns fails.
  SqliteDirecto(base_.Archivo(), Q("ALTER TABLE H_RESERVAS RENAME COLUMN Estado TO EstadoReserva"));
  g.SelectorColumnas()->cmdAplicar->click();
  // One message is shown, the chooser stays open, the grid keeps its old state and nothing is
  // stored.
  ASSERT_EQ(dlg_.Mensajes().size(), 1u);
  EXPECT_TRUE(dlg_.Mensajes()[0].startsWith(Q("No se pudo aplicar la selección de columnas.")));
  EXPECT_FALSE(g.SelectorColumnas()->isHidden());
  EXPECT_EQ(g.CamposSel(), "");
  EXPECT_EQ(g.OrdinalSel(), "");
  EXPECT_EQ(g.CamposSelector(), "");
  EXPECT_EQ(g.gCamposSel, "");
  EXPECT_EQ(g.UltimaSentencia(), sentencia);
  EXPECT_EQ(FilasGuardadas(), 0);
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
}

// A grid whose statement could not be read lists no column: the chooser
// then leaves no key, and the page statement falls back to ID.
TEST_F(Selector, UnaListaVaciaDejaLaClaveVacia) {
  // The load fails on the missing table, and Limpiar clears that load's dialog, so the check at
  // the end covers the chooser only.
  VrDbGrid& g = NuevaGrilla(Q("SELECT IdReserva, Estado FROM H_NO_EXISTE"), Q("IdReserva"));
  dlg_.Limpiar();
  ASSERT_EQ(g.PrimaryKey(), "IdReserva");
  g.findChild<QPushButton*>("cmdColumnas")->click();
  EXPECT_TRUE(Lista(g).isEmpty()) << Lista(g).join(",").toStdString();
  EXPECT_EQ(g.PrimaryKey(), "");
  // With no entries, no entry is current.
  EXPECT_EQ(g.SelectorColumnas()->Actual(), -1);
  EXPECT_TRUE(dlg_.registros().empty());
}

TEST_F(Selector, NadaElegidoEsTodasLasColumnasConLaClaveUnaVez) {
  ElegirTres(NuevaGrilla());
  VrDbGrid& g = NuevaGrilla();
  g.cmdColumnas_Click();
  // The earlier stored choice exists, so this apply must clear it.
  g.SelectorColumnas()->cmdAplicar->click();  // nothing ticked
  EXPECT_EQ(g.CamposSel(), "");
  EXPECT_EQ(g.OrdinalSel(), "");
  EXPECT_EQ(Encabezados(g), SinEleccion());
  // The stored value becomes empty, and the next grid reads that as no choice.
  EXPECT_EQ(ValorGuardadoEnBase(), "");
  EXPECT_EQ(NuevaGrilla().CamposSel(), "");
}

TEST_F(Selector, TodasEligeCadaColumnaYAplica) {
  VrDbGrid& g = NuevaGrilla();
  g.cmdColumnas_Click();
  // cmdTodos ticks every entry, applies, and closes the chooser.
  g.SelectorColumnas()->cmdTodos->click();
  EXPECT_TRUE(g.SelectorColumnas()->isHidden());
  EXPECT_EQ(g.OrdinalSel(), "0|1|2|3|4|5|6|");
  EXPECT_EQ(Encabezados(g),
            QStringList({"IdReserva", "Fecha", "NroDocumento", "Desde", "Hasta", "Estado", "Cantidad", "IdReserva"}));
}

TEST_F(Selector, UnValorGuardadoAjenoNoLlegaALaConsulta) {
  ElegirTres(NuevaGrilla());
  struct Caso {
    const char* valor;
    QStringList encabezados;  // empty: not used
  };
  // Values that name the statement's columns, with the key last, are taken. Lowercase names and
  // rows without blanks pass, and the others fall back to no choice. The rejected ones hold a
  // subquery, an unknown column, a bracket that closes early, a missing key, CONVERT on Estado,
  // and a second statement.
  const Caso casos[] = {
      // An older row, without the blanks.
      {"[NroDocumento]|CONVERT(NVARCHAR|[Desde]|103)AS[Desde]|IdReserva", {"NroDocumento", "Desde", "IdReserva"}},
      {"[estado]|idreserva", {"Estado", "IdReserva"}},  // names as the statement writes them
      {"[Estado]|(SELECT name FROM sqlite_master)|IdReserva", {}},
      {"[Estado]|[Clave]|IdReserva", {}},
      {"[Estado]|[Estado]] FROM H_HUESPED --]|IdReserva", {}},
      {"[Estado]|[Desde]", {}},
      {"CONVERT(NVARCHAR|[Estado]|103) AS [Estado]|IdReserva", {}},
      {"[Estado]|IdReserva; DELETE FROM H_HUESPED", {}},
  };
  for (const Caso& c : casos) {
    // Each case overwrites the single stored row, quoted by LiteralSQL.
    base_.Ejecutar(Q("UPDATE TA_CONFIG_FORM SET VALOR = ") + LiteralSQL(Q(c.valor)));
    VrDbGrid& g = NuevaGrilla();
    EXPECT_EQ(g.CamposSel().isEmpty(), c.encabezados.isEmpty()) << c.valor;
    EXPECT_EQ(Encabezados(g), c.encabezados.isEmpty() ? SinEleccion() : c.encabezados) << c.valor;
  }
  // A rejected value shows no dialog.
  EXPECT_TRUE(dlg_.registros().empty());
}

TEST_F(Selector, ElAliasConBlancosSobrevive) {
  // The key ID comes first and is left out of the list; the alias with a blank is listed by its
  // alias.
  const QString sql = Q("SELECT ID, Nombre as [Nombre Cliente], Localidad FROM H_HUESPED");
  VrDbGrid& g = NuevaGrilla(sql, Q("ID"));
  g.cmdColumnas_Click();
  EXPECT_EQ(Lista(g), QStringList({"-Nombre Cliente", "-Localidad"}));
  Elegir(g, Q("Nombre Cliente"));
  g.SelectorColumnas()->cmdAplicar->click();
  // The blank inside the brackets is kept in the stored value.
  EXPECT_EQ(ValorGuardadoEnBase(), "[Nombre Cliente]|ID");
  VrDbGrid& otra = NuevaGrilla(sql, Q("ID"));
  EXPECT_EQ(otra.CamposSel(), "[Nombre Cliente], ID");
  EXPECT_EQ(Encabezados(otra), QStringList({"Nombre Cliente", "ID"}));
}

// ---------------------------------------------------------------- the lists alone

TEST(ListaSelector, CasosDelLlenado) {
  // campos holds bar-separated names ending in a bar, camposSel and ordinal are a stored choice,
  // and clave is the key given. The case gives the entries and the key found.
  struct Caso {
    const char* campos;
    const char* camposSel;
    const char* ordinal;
    const char* clave;
    QStringList esperada;
    const char* claveHallada;
  };
  // In the second row no key is given, and the bare ID entry is found as the key and left out.
  const Caso casos[] = {
      // The key is where the statement put it, not last.
      {"[ID]|[Nombre]|[Localidad]|", "", "", "ID", {"-Nombre", "-Localidad"}, "ID"},
      {"[Nombre]|[Localidad]|ID|", "", "", "", {"-Nombre", "-Localidad"}, "ID"},
      // More ordinals than chosen columns: the fill stops with the columns.
      {"[A]|[B]|[C]|K|", "[B], K", "0|1|2|3|", "K", {"+B", "-A", "-C"}, "K"},
      // Fewer ordinals than chosen columns: the rest are listed, not lost.
      {"[A]|[B]|[C]|K|", "[C], [A], K", "0", "K", {"+C", "-A", "-B"}, "K"},
      // The statement's own column named as the key stays choosable.
      {"[K]|[A]|K|", "[K], [A], K", "0|1|", "K", {"+K", "+A"}, "K"},
      // No entry named as the key: nothing is taken out.
      {"[A]|[B]|", "", "", "K", {"-A", "-B"}, ""},
      {"", "", "", "K", {}, ""},
  };
  for (const Caso& c : casos) {
    // Builds the chooser's entries and key from the strings alone, with no grid.
    const ListaSelector l = ArmarListaSelector(Q(c.campos), Q(c.camposSel), Q(c.ordinal), Q(c.clave));
    QStringList vista;
    for (const auto& e : l.entradas) vista << (e.elegida ? "+" : "-") + e.nombre;
    EXPECT_EQ(vista, c.esperada) << c.campos << " " << c.camposSel;
    EXPECT_EQ(l.clave, Q(c.claveHallada)) << c.campos;
  }
}

TEST(ListaSelector, SubirYBajarEnLosBordes) {
  std::vector<EntradaColumna> l = {{"A", true}, {"B", false}, {"C", true}};
  // At either edge the move returns the same index and leaves the list as it was.
  EXPECT_EQ(SubirEntrada(l, 0), 0);
  EXPECT_EQ(BajarEntrada(l, 2), 2);
  EXPECT_EQ(BajarEntrada(l, 0), 1);
  // Moving A down swaps it with B, and each keeps its own tick.
  EXPECT_EQ(l, (std::vector<EntradaColumna>{{"B", false}, {"A", true}, {"C", true}}));
}

TEST(ListaSelector, ValorGuardadoQuitaSoloLosBlancosEntreItems) {
  // The leading blank goes, while blanks inside brackets and around AS stay.
  EXPECT_EQ(ValorGuardado(Q("[Nombre Cliente], [Estado], CONVERT(NVARCHAR,[Desde],103) AS [Desde], ID")),
            "[Nombre Cliente]|[Estado]|CONVERT(NVARCHAR|[Desde]|103) AS [Desde]|ID");
  EXPECT_EQ(ValorGuardado(Q(" CONVERT(NVARCHAR,[Desde],103) AS [Desde], ID")), "CONVERT(NVARCHAR|[Desde]|103) AS [Desde]|ID");
  EXPECT_EQ(ValorGuardado(QString()), "");
}

// ---------------------------------------------------------------- holding an arrow

TEST(FlechasDelSelector, SostenerRepiteHastaSoltarYElClicMueveUnaVezMas) {
  FrmSelCol sel;
  // Six entries, with the ticked F last and current.
  sel.Llenar({{"A", false}, {"B", false}, {"C", false}, {"D", false}, {"E", false}, {"F", true}});
  sel.show();
  sel.Actual(5);
  int movidas = 0;
  bool formaVista = false;
  // Counts the moves and notes whether shpSubir was shown during them. After the third move it
  // posts the release that ends the repeat.
  QObject::connect(&sel, &FrmSelCol::EntradaMovida, &sel, [&](int) {
    ++movidas;
    formaVista = formaVista || !sel.shpSubir->isHidden();
    // The button comes up after the third repeated move.
    if (movidas == 3) {
      const QPointF p(5, 5);
      QApplication::postEvent(sel.ImgSubir, new QMouseEvent(QEvent::MouseButtonRelease, p, sel.ImgSubir->mapToGlobal(p),
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
  });
  // The press returns only after the repeat has ended, so all four moves have happened by then.
  QTest::mousePress(sel.ImgSubir, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(movidas, 4);
  EXPECT_TRUE(formaVista);
  EXPECT_TRUE(sel.shpSubir->isHidden());
  EXPECT_FALSE(sel.Repitiendo());
  // Four moves take F from index 5 to 1, still ticked.
  EXPECT_EQ(sel.Actual(), 1);
  EXPECT_EQ(sel.Entradas()[1], (EntradaColumna{"F", true}));

  // Another button neither repeats nor moves.
  QTest::mousePress(sel.ImgBajar, Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseRelease(sel.ImgBajar, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(movidas, 4);
  EXPECT_EQ(sel.Actual(), 1);
}

}  // namespace
