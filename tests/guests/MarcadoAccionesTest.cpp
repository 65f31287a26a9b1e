// The guest list's row marking through the grid's keys and clicks, its batch
// actions over marked article codes, and its "Excel" key on the guest page.
#include "EntornoHuespedes.h"

#include "comun/LectorXlsx.h"
#include "comun/SqliteDirecto.h"
#include "grid/ExportarExcel.h"
#include "grid/VrDbGrid.h"
#include "guests/FrmEditHuesped.h"
#include "guests/FrmEditHuespedcfg.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Componentes.h"
#include "platform/Programa.h"
#include "platform/VentanaEspera.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

#include "comun/Escritorio.h"
#include "comun/ImprimirQt.h"

namespace tamblor::pruebas {
namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

class ListaMarcado : public EntornoHuespedes {
 protected:
  ListaMarcado() {
    FijarCarpetaPrograma(base_.Carpeta());
    InstalarConsultas();
    lista_ = std::make_unique<FrmEditHuesped>();
    lista_->Form_Load();
    lista_->show();
    QApplication::setActiveWindow(lista_.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(lista_.get()));
  }
  ~ListaMarcado() override {
    lista_.reset();
    ReiniciarConsultas();
    FijarCarpetaPrograma(QString());
  }
  MsFlexGrid& Grilla() { return lista_->VrDbGrid1()->MsFlexGrid(); }

  // A click on row r (from 1), with the key held as the user holds it: the
  // key goes down on the grid first and comes up after the click.
  void Clic(int r, Qt::Key tecla = Qt::Key_unknown) {
    TablaFlex* v = Grilla().vista();
    Qt::KeyboardModifiers m;
    if (tecla == Qt::Key_Shift) m = Qt::ShiftModifier;
    if (tecla == Qt::Key_Control) m = Qt::ControlModifier;
    if (tecla != Qt::Key_unknown) QTest::keyPress(v, tecla, m);
    v->scrollTo(Grilla().modelo()->index(r - 1, 2));
    const QPoint p = v->visualRect(Grilla().modelo()->index(r - 1, 2)).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, m, p);
    if (tecla != Qt::Key_unknown) QTest::keyRelease(v, tecla, Qt::NoModifier);
  }
  bool Marcada(int r) {
    QColor c = Grilla().modelo()->Fondo(r, 2);
    if (!c.isValid()) c = Grilla().BackColor();
    return c == Grilla().BackColorSel();
  }
  std::vector<int> Marcadas() {
    std::vector<int> m;
    for (int r = 1; r < Grilla().Rows(); ++r)
      if (Marcada(r)) m.push_back(r);
    return m;
  }

  // The grid over article codes: the code in column 2, as the actions read it.
  void CargarArticulos() {
    VrDbGrid* g = lista_->VrDbGrid1();
    g->SQL(Q("SELECT Descripcion, IdArticulo, IdRubro, TalleDefault FROM V_MA_ARTICULOS"));
    g->PrimaryKey(Q("IdArticulo"));
    g->LoadVrDBGrid();
    ASSERT_GT(Grilla().Rows(), 6);
    Clic(2);
    Clic(4, Qt::Key_Shift);  // rows 2 to 4
  }
  // The category lookup, answered as the user would: the row found by the
  // typed text is accepted; without a text the lookup is cancelled.
  void ResponderRubro(const char* buscado) {
    dlg_->ResponderModal([buscado](QDialog& d) {
      auto* f = dynamic_cast<Lib_FrmCons3*>(&d);
      EXPECT_NE(f, nullptr) << d.objectName().toStdString();
      if (!f) return int(QDialog::Rejected);
      if (buscado) {
        f->CmbSearch(0)->setText(Q(buscado));
        f->CmdAceptar_Click();
      } else {
        f->CmdCancelar_Click();
      }
      return d.result();
    });
  }
  QString Codigo(int r) { return Grilla().TextMatrix(r, 2).trimmed(); }
  Variante Articulo(const QString& codigo, const char* columna) {
    return base_.Valor(Q("SELECT ") + Q(columna) + Q(" FROM MA_ARTICULOS WHERE LTRIM(IdArticulo) = ") +
                       LiteralSQL(codigo));
  }

  std::unique_ptr<FrmEditHuesped> lista_;
};

TEST_F(ListaMarcado, ClicsSucesivosDejanSoloLaUltima) {
  Clic(2);
  Clic(5);
  Clic(3);
  EXPECT_EQ(Marcadas(), std::vector<int>{3});
  EXPECT_EQ(Grilla().Row(), 3);
  // The whole row carries the selection colours, fore colour included.
  for (int c = 1; c < Grilla().Cols(); ++c) {
    EXPECT_EQ(Grilla().modelo()->Fondo(3, c), Grilla().BackColorSel()) << c;
    EXPECT_EQ(Grilla().modelo()->Frente(3, c), Grilla().ForeColorSel()) << c;
  }
}

TEST_F(ListaMarcado, CtrlClicAlternaUnaFilaYDejaLasOtras) {
  Clic(2);
  Clic(4, Qt::Key_Control);
  Clic(6, Qt::Key_Control);
  EXPECT_EQ(Marcadas(), (std::vector<int>{2, 4, 6}));
  Clic(2);  // back to a plain click: only it
  Clic(4, Qt::Key_Control);
  Clic(6, Qt::Key_Control);
  Clic(4, Qt::Key_Control);  // a marked row unmarks
  EXPECT_EQ(Marcadas(), (std::vector<int>{2, 6}));
}

TEST_F(ListaMarcado, ShiftClicMarcaElTramoYDesmarcaElResto) {
  Clic(8);
  Clic(3, Qt::Key_Control);
  Clic(5);
  Clic(9, Qt::Key_Shift);
  EXPECT_EQ(Marcadas(), (std::vector<int>{5, 6, 7, 8, 9}));
  EXPECT_EQ(Grilla().Row(), 9);  // the cursor ends at the far corner
  Clic(7, Qt::Key_Shift);       // upwards from there
  EXPECT_EQ(Marcadas(), (std::vector<int>{7, 8, 9}));
}

TEST_F(ListaMarcado, ShiftYCtrlJuntasSonComoNinguna) {
  Clic(2);
  Clic(4, Qt::Key_Control);
  TablaFlex* v = Grilla().vista();
  QTest::keyPress(v, Qt::Key_Shift, Qt::ShiftModifier);
  QTest::keyPress(v, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
  Grilla().Row(6);  // the row changes while both are held
  QTest::keyRelease(v, Qt::Key_Control, Qt::ShiftModifier);
  QTest::keyRelease(v, Qt::Key_Shift, Qt::NoModifier);
  EXPECT_EQ(Marcadas(), std::vector<int>{6});
}

// With the mouse: Ctrl and Shift held together, in either order and as
// either window system reports a modifier's own key, click like no key; the
// button then opens the guest under the focus frame.
TEST_F(ListaMarcado, CtrlShiftClicConElRatonEsComoNingunaTecla) {
  struct Caso {
    const char* nombre;
    Qt::Key primera, segunda;
    bool conPropia;  // the key's own modifier comes with its key-down
  };
  const Caso casos[] = {
      {"Ctrl y luego Shift", Qt::Key_Control, Qt::Key_Shift, true},
      {"Ctrl y luego Shift, sin la propia", Qt::Key_Control, Qt::Key_Shift, false},
      {"Shift y luego Ctrl", Qt::Key_Shift, Qt::Key_Control, true},
      {"Shift y luego Ctrl, sin la propia", Qt::Key_Shift, Qt::Key_Control, false},
  };
  auto modificador = [](Qt::Key k) { return k == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier; };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Clic(2);
    Clic(4, Qt::Key_Control);
    ASSERT_EQ(Marcadas(), (std::vector<int>{2, 4}));
    TablaFlex* v = Grilla().vista();
    const Qt::KeyboardModifiers ambas = Qt::ShiftModifier | Qt::ControlModifier;
    const Qt::KeyboardModifiers una = modificador(c.primera);
    QTest::keyPress(v, c.primera, c.conPropia ? una : Qt::KeyboardModifiers());
    QTest::keyPress(v, c.segunda, c.conPropia ? ambas : una);
    v->scrollTo(Grilla().modelo()->index(7, 2));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, ambas, v->visualRect(Grilla().modelo()->index(7, 2)).center());
    QTest::keyRelease(v, c.segunda, una);
    QTest::keyRelease(v, c.primera, Qt::NoModifier);
    EXPECT_EQ(Marcadas(), std::vector<int>{8});
    EXPECT_EQ(Grilla().Row(), 8);
    EXPECT_EQ(Grilla().CeldaEnfocada().row() + 1, 8);

    const QString doc = Grilla().TextMatrix(8, 2).trimmed();
    QString abierto;
    dlg_->ResponderModal([&](QDialog& d) {
      abierto = static_cast<FrmEditHuespedcfg&>(d).Campo(QStringLiteral("NroDocumento"))->text();
      return int(QDialog::Rejected);
    });
    QTest::mouseClick(lista_->findChild<QPushButton*>(QStringLiteral("CmdArticulos")), Qt::LeftButton);
    EXPECT_EQ(abierto, doc);
  }
}

// Shift alone with the mouse marks the range and the frame ends on the
// clicked row, which is the row the host reads.
TEST_F(ListaMarcado, ElMarcoEstaSiempreEnLaFilaQueLeeLaLista) {
  Clic(3);
  Clic(6, Qt::Key_Shift);
  EXPECT_EQ(Marcadas(), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(Grilla().Row(), 6);
  EXPECT_EQ(Grilla().CeldaEnfocada().row() + 1, Grilla().Row());
  // Shift held without the grid seeing its key (pressed elsewhere): the
  // range is the grid's selection only, and the frame stays on Row.
  TablaFlex* v = Grilla().vista();
  QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    v->visualRect(Grilla().modelo()->index(8, 2)).center());
  EXPECT_EQ(Grilla().RowSel(), 9);
  EXPECT_EQ(Grilla().CeldaEnfocada().row() + 1, Grilla().Row());
  EXPECT_EQ(Grilla().CeldaEnfocada().column(), Grilla().Col());
}

TEST_F(ListaMarcado, LaAccionBConSuListaVaciaNoBorraNada) {
  CargarArticulos();
  const int64_t antes = base_.Contar(Q("MA_PRECIOS"));
  lista_->RealizaAccion(Grilla(), nullptr, Q("B"));
  EXPECT_EQ(base_.Contar(Q("MA_PRECIOS")), antes);
  EXPECT_EQ(dlg_->Mensajes(), std::vector<QString>{Q("Proceso Finalizado!.")});
}

// Notes whether the wait window was still open when each message came.
class DialogosConEspera : public DialogosGuionados {
 public:
  std::vector<bool> esperaAbierta;
  int Mensaje(const QString& texto, int botones, const QString& titulo) override {
    esperaAbierta.push_back(gEspera().Visible());
    return DialogosGuionados::Mensaje(texto, botones, titulo);
  }
};

TEST_F(ListaMarcado, LaAccionRAsignaElRubroElegido) {
  base_.Ejecutar(Q("UPDATE MA_ARTICULOS SET IdRubro = '   1'"));
  CargarArticulos();
  auto propio = std::make_unique<DialogosConEspera>();
  DialogosConEspera& cajas = *propio;
  InstalarDialogos(std::move(propio));
  dlg_ = &cajas;
  QString sentencia;
  gConsultas3().AntesDeMostrar = [&](Lib_FrmCons3& f) { sentencia = f.SentenciaInicial(); };
  ResponderRubro("Lavand");
  lista_->RealizaAccion(Grilla(), nullptr, Q("R"));
  gConsultas3().AntesDeMostrar = {};
  EXPECT_EQ(sentencia.trimmed(), "select DESCRIPCION,IDRUBRO from V_TA_RUBROS");
  for (int r : {2, 3, 4}) EXPECT_EQ(Articulo(Codigo(r), "IdRubro").ATexto(), "   5") << r;
  EXPECT_NE(Articulo(Codigo(5), "IdRubro").ATexto(), "   5");
  EXPECT_EQ(dlg_->Mensajes(), std::vector<QString>{Q("Proceso Finalizado!.")});
  EXPECT_EQ(cajas.esperaAbierta, std::vector<bool>{false});  // "Asignando Datos" closed before it
  EXPECT_FALSE(gEspera().Visible());

  // Nothing chosen ends the action: nothing changes, nothing is said.
  dlg_->Limpiar();
  base_.Ejecutar(Q("UPDATE MA_ARTICULOS SET IdRubro = '   1'"));
  ResponderRubro(nullptr);
  lista_->RealizaAccion(Grilla(), nullptr, Q("R"));
  EXPECT_TRUE(dlg_->Mensajes().empty());
  for (int r : {2, 3, 4}) EXPECT_EQ(Articulo(Codigo(r), "IdRubro").ATexto(), "   1") << r;
}

TEST_F(ListaMarcado, LaAccionCPideElDestinoHastaQueEsValido) {
  CargarArticulos();
  struct Caso {
    std::vector<const char*> entradas;
    std::vector<int> respuestas;
    const char* talle;  // null: nothing changes
    size_t cajas;
  };
  const Caso casos[] = {
      {{""}, {mb::No}, nullptr, 2},
      {{"X"}, {mb::No}, nullptr, 2},
      {{"c"}, {mb::No}, nullptr, 2},  // compared exactly
      {{"", "X", " B "}, {mb::Yes, mb::Yes}, "B", 6},
  };
  for (const Caso& c : casos) {
    base_.Ejecutar(Q("UPDATE MA_ARTICULOS SET TalleDefault = NULL"));
    dlg_->Limpiar();
    for (const char* e : c.entradas) dlg_->ResponderEntrada(Q(e));
    for (int r : c.respuestas) dlg_->Responder(r);
    lista_->RealizaAccion(Grilla(), nullptr, Q("C"));
    EXPECT_EQ(dlg_->registros().size(), c.cajas) << c.entradas.back();
    for (int r : {2, 3, 4})
      EXPECT_EQ(Articulo(Codigo(r), "TalleDefault").ATexto(), c.talle ? Q(c.talle) : QString()) << c.entradas.back();
  }
  // The boxes as the user sees them.
  const auto& cajas = dlg_->registros();
  EXPECT_EQ(cajas[0].texto, Q("Ingrese el destino de la comanda\r\nPosibles Valores : \r\nC = Cocina\r\n"
                              "B = Bar/Barra\r\nN = Ninguno"));
  EXPECT_EQ(cajas[0].titulo, Q("Ingrese el valor solicitado"));
  EXPECT_EQ(cajas[1].texto, Q("Debe ingresar un valor. ¿Reintentar?"));
  EXPECT_EQ(cajas[1].titulo, Q("Aviso al Operador"));
  EXPECT_EQ(cajas[1].botones, mb::YesNo | mb::Question | mb::DefaultButton2);
  EXPECT_EQ(cajas[3].texto, Q("El valor ingresado no es correcto. \r\nIngrese el Valor correcto\r\n¿Reintentar?"));
  EXPECT_EQ(cajas[3].botones, mb::YesNo | mb::DefaultButton2);
  EXPECT_EQ(cajas[5].texto, Q("Proceso Finalizado!."));
}

TEST_F(ListaMarcado, UnaSentenciaQueFallaNoCambiaNada) {
  base_.Ejecutar(Q("UPDATE MA_ARTICULOS SET IdRubro = '   1'"));
  CargarArticulos();
  // The third marked code cannot be updated: the whole batch is rolled back.
  SqliteDirecto(base_.Archivo(), Q("CREATE TRIGGER rechazo BEFORE UPDATE ON MA_ARTICULOS WHEN LTRIM(NEW.IdArticulo) = '") + Codigo(4) +
                 Q("' BEGIN SELECT RAISE(ABORT, 'artículo bloqueado'); END"));
  ResponderRubro("Excursiones");
  lista_->RealizaAccion(Grilla(), nullptr, Q("R"));
  for (int r : {2, 3, 4}) EXPECT_EQ(Articulo(Codigo(r), "IdRubro").ATexto(), "   1") << r;
  ASSERT_EQ(dlg_->Mensajes().size(), 1u);
  // The server's first error, never the success message.
  EXPECT_FALSE(dlg_->Mensajes()[0].trimmed().isEmpty());
  EXPECT_NE(dlg_->Mensajes()[0], Q("Proceso Finalizado!."));
  EXPECT_FALSE(gEspera().Visible());
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
}

TEST_F(ListaMarcado, UnCodigoConComaOApostrofeLlegaEntero) {
  base_.Ejecutar(Q("INSERT INTO MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('A,1', 'Con coma')"));
  base_.Ejecutar(Q("INSERT INTO MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('O''B', 'Con apóstrofo')"));
  VrDbGrid* g = lista_->VrDbGrid1();
  g->SQL(Q("SELECT Descripcion, IdArticulo FROM V_MA_ARTICULOS WHERE IdArticulo IN ('A,1', 'O''B')"));
  g->PrimaryKey(Q("IdArticulo"));
  g->LoadVrDBGrid();
  ASSERT_EQ(Grilla().Rows(), 3);
  Clic(1);
  Clic(2, Qt::Key_Control);
  ResponderRubro("Minibar");
  lista_->RealizaAccion(Grilla(), nullptr, Q("R"));
  EXPECT_EQ(base_.Valor(Q("SELECT IdRubro FROM MA_ARTICULOS WHERE IdArticulo = 'A,1'")).ATexto(), "   3");
  EXPECT_EQ(base_.Valor(Q("SELECT IdRubro FROM MA_ARTICULOS WHERE IdArticulo = 'O''B'")).ATexto(), "   3");
  EXPECT_EQ(dlg_->Mensajes(), std::vector<QString>{Q("Proceso Finalizado!.")});
}

TEST_F(ListaMarcado, SinFilasMarcadasNoHaceNada) {
  VrDbGrid* g = lista_->VrDbGrid1();
  g->SQL(Q("SELECT Descripcion, IdArticulo FROM V_MA_ARTICULOS WHERE 1 = 0"));
  g->PrimaryKey(Q("IdArticulo"));
  g->LoadVrDBGrid();
  lista_->RealizaAccion(Grilla(), nullptr, Q("B"));
  EXPECT_TRUE(dlg_->registros().empty());
}

TEST_F(ListaMarcado, ElComboDeAccionesCorreLaElegida) {
  CargarArticulos();
  QComboBox* cmb = lista_->CmbAcciones();
  ASSERT_EQ(cmb->count(), 0);  // the program offers none
  // The code stands at the end of a text longer than the last 100 characters.
  cmb->addItems({Q("Acciones a Realizar"), Q("Borrar de la lista") + QString(120, QLatin1Char(' ')) + Q("B")});
  cmb->setCurrentIndex(0);
  lista_->CmbAcciones_Click();
  EXPECT_TRUE(dlg_->registros().empty());
  cmb->setCurrentIndex(1);
  lista_->CmbAcciones_Click();
  EXPECT_EQ(dlg_->Mensajes(), std::vector<QString>{Q("Proceso Finalizado!.")});
  EXPECT_EQ(cmb->currentIndex(), 0);
}

TEST_F(ListaMarcado, LaTeclaExcelAbreLaPaginaComoLibro) {
  QTemporaryDir temporal;
  qputenv("TEMP", temporal.path().toUtf8());
  pruebas::Escritorio escritorio;
  lista_->VrDbGrid1()->findChild<QAction*>(Q("Excel"))->trigger();
  qunsetenv("TEMP");
  ASSERT_EQ(escritorio.abiertos.size(), 1);
  LibroLeido libro(escritorio.abiertos.first());
  ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
  EXPECT_EQ(libro.filas, Grilla().Rows());
  EXPECT_EQ(libro["C1"].valor.toString(), "NroDocumento");
  // The demo's guests whose texts a sheet would take for numbers or formulas.
  int vistos = 0;
  for (int r = 1; r < Grilla().Rows(); ++r) {
    for (int c = 2; c < Grilla().Cols(); ++c) {
      const QString t = Grilla().TextMatrix(r, c).trimmed();
      if (!(t.startsWith('+') || t.startsWith('=') || t.startsWith('-') || t.startsWith(Q("00")))) continue;
      const auto celda = libro[LibroLeido::Nombre(r + 1, c + 1)];
      EXPECT_EQ(celda.tipo, "s") << t.toStdString();
      EXPECT_EQ(celda.valor.toString(), t);
      ++vistos;
    }
  }
  EXPECT_GE(vistos, 4);
  EXPECT_TRUE(dlg_->registros().empty());
}

}  // namespace
}  // namespace tamblor::pruebas

