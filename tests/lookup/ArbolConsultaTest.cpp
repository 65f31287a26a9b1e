// The tree lookup dialog on the demo families, cost centres, positions and accounts.
#include "EntornoConsultas.h"

#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "platform/TextoIngresado.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "comun/ImprimirQt.h"

#include <memory>

namespace tamblor::pruebas {
namespace {

// Fixture whose helpers drive one tree lookup dialog at a time, kept in frm_; the database (base_)
// and the recorded messages (dlg_) come from EntornoConsultas.
class ArbolConsulta : public EntornoConsultas {
 protected:
  // Each call destroys any earlier dialog and builds a fresh one. SQL, CampoDevuelto and
  // CheckBoxes are set before Form_Load, and after it returns the tree is already filled, as the
  // tests read it straight away.
  Lib_FrmCons3Tree& Abrir(const QString& sql, const QString& campo = QStringLiteral("CODIGO"), bool checks = false) {
    frm_ = std::make_unique<Lib_FrmCons3Tree>();
    frm_->SQL = sql;
    frm_->CampoDevuelto = campo;
    frm_->CheckBoxes = checks;
    frm_->Form_Load();
    return *frm_;
  }
  // Each node as "key<parent key", in node order.
  QStringList Forma() const {
    // Node keys are "A" plus the row's code, so the root is "A". The root has no parent, which
    // gives "A<", while a family 11 under 1 gives "A11<A1".
    QStringList r;
    for (auto* n : frm_->Nodos())
      r << Lib_FrmCons3Tree::ClaveDe(n) + QLatin1Char('<') + Lib_FrmCons3Tree::ClaveDe(n->parent());
    return r;
  }
  // The key of the tree's current item, which typing in the search box moves.
  QString Elegido() const { return Lib_FrmCons3Tree::ClaveDe(frm_->TreeV()->currentItem()); }
  // Selects the node found by Nodo for that key, without going through the search box.
  void Elegir(const QString& clave) { frm_->TreeV()->setCurrentItem(frm_->Nodo(clave)); }
  // Ticking through the item's check state, so any handling of a ticked node also runs.
  void Tildar(const QString& clave) { frm_->Nodo(clave)->setCheckState(0, Qt::Checked); }
  // Only sets the edit text, with no key press; the tests show the selection follows the text at
  // once.
  void Escribir(const QString& texto) { frm_->CmbSearch()->setEditText(texto); }
  // F5 is sent to the line edit inside the combo, where the dialog handles its filter or refresh.
  void F5() { QTest::keyClick(frm_->CmbSearch()->lineEdit(), Qt::Key_F5); }

  // Owns the dialog under test; reset by every Abrir.
  std::unique_ptr<Lib_FrmCons3Tree> frm_;
};

// On the families view the tree nests by family code, the root reads "Consulta...", and node text
// is "code - description".
TEST_F(ArbolConsulta, LasFamiliasCuelganDeSuPadreYElSqlQuedaFijo) {
  Abrir(QStringLiteral("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"));
  EXPECT_EQ(Forma(), (QStringList{"A<", "A1<A", "A11<A1", "A12<A1", "A13<A1", "A131<A13", "A132<A13", "A2<A", "A21<A2",
                                  "A22<A2", "A23<A2"}));
  // After loading, SQL no longer holds the statement given, so only the start of the rewritten
  // text is checked.
  EXPECT_TRUE(frm_->SQL.startsWith(QStringLiteral("SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT")));
  EXPECT_EQ(frm_->Nodo(QStringLiteral("A131"))->text(0), QStringLiteral("131 - Desayunos"));
  EXPECT_EQ(frm_->Nodos().front()->text(0), QStringLiteral("Consulta..."));
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

// On this view F5 ignores the typed "Beb": all 11 nodes come back and the box is emptied.
TEST_F(ArbolConsulta, F5EnFamiliasDevuelveElArbolSinFiltrar) {
  Abrir(QStringLiteral("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"));
  Escribir(QStringLiteral("Beb"));
  F5();
  EXPECT_EQ(frm_->Nodos().size(), 11u);
  EXPECT_TRUE(frm_->CmbSearch()->currentText().isEmpty());
}

// Each code hangs from the longest code already read that it starts with. For example "2-A-1"
// starts with "2" and "2-A", and the longer one wins, which gives "A2-A-1<A2-A".
TEST_F(ArbolConsulta, ElArbolGeneralCuelgaCadaCodigoDelPrefijoMasLargo) {
  base_.Ejecutar(QStringLiteral("CREATE TABLE T_ARBOL (Codigo VARCHAR(10), Descripcion VARCHAR(30), Orden INT)"));
  base_.Ejecutar(QStringLiteral("INSERT INTO T_ARBOL VALUES ('1','Uno',1),('10','Diez',2),('101','Ciento uno',3),"
                                "('2','Dos',4),('2-A','Dos guion A',5),('2-A-1','Hijo',6)"));
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL ORDER BY Orden"));
  EXPECT_EQ(Forma(), (QStringList{"A<", "A1<A", "A10<A1", "A101<A10", "A2<A", "A2-A<A2", "A2-A-1<A2-A"}));

  // A child read before its parent lands higher up: the statement's order decides.
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL ORDER BY Orden DESC"));
  // Under DESC, "101" is read before "10" and "1" exist, so only the root can be its parent.
  EXPECT_TRUE(Forma().contains(QStringLiteral("A101<A")));
  EXPECT_TRUE(Forma().contains(QStringLiteral("A1<A")));
}

// A repeated code raises one message, and the second row is dropped.
TEST_F(ArbolConsulta, UnaClaveRepetidaSeInformaYElRestoSigue) {
  base_.Ejecutar(QStringLiteral("CREATE TABLE T_ARBOL (Codigo VARCHAR(10), Descripcion VARCHAR(30))"));
  base_.Ejecutar(QStringLiteral("INSERT INTO T_ARBOL VALUES ('1','Uno'),('1','Otra vez'),('2','Dos')"));
  // The answer is set before Abrir because the message comes up during Form_Load.
  dlg_->Responder(mb::Ignore);
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL"));
  ASSERT_EQ(dlg_->Mensajes().size(), 1u);
  EXPECT_TRUE(dlg_->Mensajes()[0].contains(QStringLiteral("clave"))) << dlg_->Mensajes()[0].toStdString();
  EXPECT_EQ(Forma(), (QStringList{"A<", "A1<A", "A2<A"}));
}

// A statement with no rows still gives the root node.
TEST_F(ArbolConsulta, UnResultadoVacioDejaSoloLaRaiz) {
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM TA_CCOSTO WHERE 1 = 0"));
  EXPECT_EQ(Forma(), QStringList{"A<"});
}

// Typing picks the first node, in node order, whose code or description starts with the text.
// "Con" and the empty text both land on the root.
TEST_F(ArbolConsulta, EscribirEligePorCodigoODescripcion) {
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM MA_CUENTAS ORDER BY Codigo"));
  struct Caso {
    const char* texto;
    const char* clave;
  };
  for (const Caso& c : {Caso{"1.1.0", "A1.1.01"}, Caso{"caja b", "A1.1.02"}, Caso{"Con", "A"}, Caso{"", "A"},
                        Caso{"1.2", "A1.2"}}) {
    Escribir(QString::fromUtf8(c.texto));
    EXPECT_EQ(Elegido(), QLatin1String(c.clave)) << c.texto;
  }
  // No match: the selection stays.
  Escribir(QStringLiteral("zzz"));
  // "zzz" matches nothing, so the node chosen by the last case, "1.2", stays current.
  EXPECT_EQ(Elegido(), QStringLiteral("A1.2"));
}

TEST_F(ArbolConsulta, EscribirSinDistinguirAcentos) {
  // As the database compares: case and accents ignored, ñ as n.
  base_.Ejecutar(QStringLiteral("CREATE TABLE T_ARBOL (Codigo VARCHAR(10), Descripcion VARCHAR(30))"));
  // Each description differs from its search text only in case, accent or ñ.
  base_.Ejecutar(QStringLiteral("INSERT INTO T_ARBOL VALUES ('1','Área norte'),('2','Cañería'),('3','Pingüino')"));
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL"));
  for (const auto& [texto, clave] : {std::pair{"area", "A1"}, std::pair{"CANER", "A2"}, std::pair{"pinguino", "A3"},
                                     std::pair{"ÁREA N", "A1"}}) {
    Escribir(QString::fromUtf8(texto));
    EXPECT_EQ(Elegido(), QLatin1String(clave)) << texto;
  }
}

// The node text "X-1 - Equis" is split at its first dash, so a search on "1 - E" reaches the node
// through its description part.
TEST_F(ArbolConsulta, UnCodigoConGuionSeCortaEnElPrimero) {
  base_.Ejecutar(QStringLiteral("CREATE TABLE T_ARBOL (Codigo VARCHAR(10), Descripcion VARCHAR(30))"));
  base_.Ejecutar(QStringLiteral("INSERT INTO T_ARBOL VALUES ('X-1','Equis'),('Y','Griega')"));
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL"));
  // "X-1 - Equis": code part "X", description part "1 - Equis".
  Escribir(QStringLiteral("1 - E"));
  EXPECT_EQ(Elegido(), QStringLiteral("AX-1"));
  Escribir(QStringLiteral("Gri"));
  EXPECT_EQ(Elegido(), QStringLiteral("AY"));
}

// Accepting one node sets ValorDevuelto to the value looked up for that node's code in the named
// column. The root has no code of its own.
TEST_F(ArbolConsulta, AceptarUnoTraeElValorDeSuTabla) {
  struct Caso {
    const char* sql;
    const char* campo;
    const char* clave;
    const char* esperado;
  };
  // The positions case uses key "AA1": the "A" prefix plus code "A1".
  const Caso casos[] = {
      {"SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS", "IDFAMILIA", "A131", "131"},
      {"SELECT IdPosicion, Descripcion FROM MA_POSICIONES ORDER BY IdPosicion", "IDPOSICION", "AA1", "A1"},
      {"SELECT Codigo, Descripcion FROM TA_CCOSTO ORDER BY Codigo", "CODIGO", "A21", "21"},
      // Only in MA_CUENTAS: the second table answers.
      {"SELECT Codigo, Descripcion FROM MA_CUENTAS ORDER BY Codigo", "CODIGO", "A1.1.02", "1.1.02"},
      // The root has the empty code: nothing found.
      {"SELECT Codigo, Descripcion FROM TA_CCOSTO ORDER BY Codigo", "CODIGO", "A", ""},
  };
  // Each case reopens the dialog, so no selection or value carries over from the case before.
  for (const Caso& c : casos) {
    Abrir(QLatin1String(c.sql), QLatin1String(c.campo));
    Elegir(QLatin1String(c.clave));
    frm_->CmdAceptar()->click();
    EXPECT_EQ(frm_->ValorDevuelto.ATexto(), QLatin1String(c.esperado)) << c.clave;
    // Clicking Aceptar also closes the dialog as accepted.
    EXPECT_EQ(frm_->result(), QDialog::Accepted);
  }
  // No case may raise a message, including the root case that finds nothing.
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

TEST_F(ArbolConsulta, DobleClicAcepta) {
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM TA_CCOSTO ORDER BY Codigo"));
  // The signal is emitted directly, so no window has to be shown; the node's value is still
  // returned as with Aceptar.
  emit frm_->TreeV()->itemDoubleClicked(frm_->Nodo(QStringLiteral("A11")), 0);
  EXPECT_EQ(frm_->ValorDevuelto.ATexto(), QStringLiteral("11"));
}

// Ticking a node ticks its whole subtree. Aceptar collects the values of the ticked nodes in node
// order.
TEST_F(ArbolConsulta, UnTildeBajaASusDescendientesYAceptarLosJunta) {
  Abrir(QStringLiteral("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS"), QStringLiteral("IDFAMILIA"), true);
  Tildar(QStringLiteral("A1"));
  QStringList tildados;
  for (auto* n : frm_->Nodos())
    if (n->checkState(0) == Qt::Checked) tildados << Lib_FrmCons3Tree::ClaveDe(n);
  // A1 ticks A11, A12 and A13, and through A13 also A131 and A132.
  EXPECT_EQ(tildados, (QStringList{"A1", "A11", "A12", "A13", "A131", "A132"}));
  // Unticking passes down too.
  frm_->Nodo(QStringLiteral("A13"))->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(frm_->Nodo(QStringLiteral("A132"))->checkState(0), Qt::Unchecked);
  // Unticking A13 clears A13 and its children but leaves its sibling A12 ticked.
  EXPECT_EQ(frm_->Nodo(QStringLiteral("A12"))->checkState(0), Qt::Checked);
  frm_->CmdAceptar()->click();
  QStringList valores;
  for (const auto& v : frm_->Valores) valores << v.ATexto();
  // What is left ticked, A1, A11 and A12, gives codes "1", "11" and "12".
  EXPECT_EQ(valores, (QStringList{"1", "11", "12"}));
}

// Each code extends the one before by a digit, so the eight rows make one chain eight levels deep.
TEST_F(ArbolConsulta, UnTildeBajaSeisNivelesNoMas) {
  base_.Ejecutar(QStringLiteral("CREATE TABLE T_ARBOL (Codigo VARCHAR(10), Descripcion VARCHAR(30))"));
  base_.Ejecutar(QStringLiteral("INSERT INTO T_ARBOL VALUES ('1','a'),('12','b'),('123','c'),('1234','d'),"
                                "('12345','e'),('123456','f'),('1234567','g'),('12345678','h')"));
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL ORDER BY Codigo"), QStringLiteral("CODIGO"), true);
  Tildar(QStringLiteral("A1"));
  // A1234567 sits six levels below A1 and is still ticked; A12345678, seven levels below, is not.
  EXPECT_EQ(frm_->Nodo(QStringLiteral("A1234567"))->checkState(0), Qt::Checked);
  EXPECT_EQ(frm_->Nodo(QStringLiteral("A12345678"))->checkState(0), Qt::Unchecked);
}

// The returned column is named in a case other than the statement's IdPosicion, and the values
// still come from it.
TEST_F(ArbolConsulta, AceptarVariosPosicionesTraeSuColumnaYLaRaizDaVacio) {
  Abrir(QStringLiteral("SELECT IdPosicion, Descripcion FROM MA_POSICIONES ORDER BY IdPosicion"),
        QStringLiteral("IdPosicion"), true);
  Tildar(QStringLiteral("AB"));
  frm_->CmdAceptar()->click();
  ASSERT_EQ(frm_->Valores.size(), 1u);
  // Ticking the leaf AB returns only "B", since the leaf has no descendants.
  EXPECT_EQ(frm_->Valores[0].ATexto(), QStringLiteral("B"));

  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM TA_CCOSTO ORDER BY Codigo"), QStringLiteral("CODIGO"), true);
  // The root spreads the tick to every node, and the root itself adds an empty value first.
  frm_->Nodo(QStringLiteral("A"))->setCheckState(0, Qt::Checked);
  frm_->CmdAceptar()->click();
  QStringList valores;
  for (const auto& v : frm_->Valores) valores << v.ATexto();
  EXPECT_EQ(valores, (QStringList{"", "1", "11", "2", "21"}));
}

// Values and CmpsDevueltos are filled before Cancelar so the test can show that Cancelar empties
// them.
TEST_F(ArbolConsulta, CancelarVaciaElResultado) {
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM TA_CCOSTO ORDER BY Codigo"), QStringLiteral("CODIGO"), true);
  frm_->Valores.push_back(Variante(QStringLiteral("x")));
  frm_->CmpsDevueltos << QStringLiteral("Descripcion");
  frm_->CmdCancelar()->click();
  EXPECT_EQ(frm_->ValorDevuelto.ATexto(), QString());
  EXPECT_TRUE(frm_->Valores.empty());
  EXPECT_TRUE(frm_->CmpsDevueltos.isEmpty());
  EXPECT_EQ(frm_->result(), QDialog::Rejected);
}

// F5 adds a Descripcion LIKE filter to the statement and rebuilds the tree.
TEST_F(ArbolConsulta, F5FiltraPorDescripcionConApostrofesDoblados) {
  base_.Ejecutar(QStringLiteral("CREATE TABLE T_ARBOL (Codigo VARCHAR(10), Descripcion VARCHAR(30))"));
  base_.Ejecutar(QStringLiteral("INSERT INTO T_ARBOL VALUES ('1','Bar de D''Angelo'),('2','Cocina'),('3','Barra')"));
  // No "order": the head is the statement itself.
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL"));
  Escribir(QStringLiteral("D'Ang"));
  F5();
  // The quote in "D'Ang" is doubled inside the literal, and a lowercase "where" clause is added
  // after the statement.
  EXPECT_EQ(frm_->SQL, QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL where Descripcion like '%D''Ang%' "));
  EXPECT_EQ(Forma(), (QStringList{"A<", "A1<A"}));
  EXPECT_TRUE(dlg_->Mensajes().empty());

  // With a condition and an order: " and ", the order kept at the end.
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL WHERE Codigo <> '9' ORDER BY Codigo"));
  Escribir(QStringLiteral("bar"));
  F5();
  // With a WHERE clause already present, the filter goes in with " and ", and the ORDER BY clause
  // stays at the end.
  EXPECT_EQ(frm_->SQL, QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL WHERE Codigo <> '9'  and Descripcion "
                                      "like '%bar%' ORDER BY Codigo"));
  EXPECT_EQ(Forma(), (QStringList{"A<", "A1<A", "A3<A"}));
}

TEST_F(ArbolConsulta, NuevaBusquedaRearmaConElSqlActual) {
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM TA_CCOSTO ORDER BY Codigo"));
  // The row is inserted after loading, so node A3 can only come from the rebuild that Nueva runs
  // on the current SQL.
  base_.Ejecutar(QStringLiteral("INSERT INTO TA_CCOSTO (Codigo, Descripcion) VALUES ('3', 'Nuevo')"));
  frm_->CmdNueva()->click();
  EXPECT_NE(frm_->Nodo(QStringLiteral("A3")), nullptr);
}

TEST_F(ArbolConsulta, LasFlechasLlevanAlArbol) {
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM TA_CCOSTO ORDER BY Codigo"));
  // Keyboard focus moves only in a window that is shown and active, so the test waits for
  // activation first.
  frm_->show();
  QApplication::setActiveWindow(frm_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(frm_.get()));
  frm_->CmbSearch()->lineEdit()->setFocus();
  QTest::keyClick(frm_->CmbSearch()->lineEdit(), Qt::Key_PageDown);
  // PageDown in the search box hands focus to the tree. Either focus check is accepted, since they
  // can differ while the window is being activated.
  EXPECT_TRUE(frm_->TreeV()->hasFocus() || QApplication::focusWidget() == frm_->TreeV());
  frm_->hide();
}

// A failing statement is reported under a title that names ArmarTreeVAutomatico, and only the root
// is left.
TEST_F(ArbolConsulta, UnaSentenciaQueFallaSeInformaConSuRutina) {
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM NO_EXISTE"));
  ASSERT_FALSE(dlg_->registros().empty());
  EXPECT_TRUE(dlg_->registros().front().titulo.contains(QStringLiteral("ArmarTreeVAutomatico")))
      << dlg_->registros().front().titulo.toStdString();
  EXPECT_EQ(Forma(), QStringList{"A<"});
}

}  // namespace
}  // namespace tamblor::pruebas

namespace tamblor::pruebas {
namespace {

// The builder finds the parent through the new code's prefixes; the tree must
// be the one a walk over every node gives (longest matching key, first in
// node order, without regard to case).
TEST_F(ArbolConsulta, ElArbolRapidoEsElDelRecorridoCompleto) {
  // Codes up to 12 characters leave room for the "A" key prefix on codes of up to five characters.
  base_.Ejecutar(QStringLiteral("CREATE TABLE T_ARBOL (Codigo VARCHAR(12), Descripcion VARCHAR(30), Orden INT)"));
  QStringList codigos;
  // A fixed seed makes the 300 codes the same on every run.
  quint32 semilla = 12345;
  auto azar = [&](int n) {
    semilla = semilla * 1103515245u + 12345u;
    return static_cast<int>((semilla >> 16) % static_cast<quint32>(n));
  };
  // The letters include both cases of "a" and a dash, so prefixes that differ only in case come up
  // often.
  const QString letras = QStringLiteral("aAb1-2");
  while (codigos.size() < 300) {
    QString c;
    for (int i = 0, n = 1 + azar(5); i < n; ++i) c += letras[azar(letras.size())];
    bool repetido = false;
    // Duplicates are judged without case, the same way the keys are matched, so no generated code
    // counts as a repeated key.
    for (const auto& o : codigos) repetido = repetido || o.compare(c, Qt::CaseInsensitive) == 0;
    if (!repetido) codigos << c;
  }
  // One transaction around the 300 inserts.
  base_.Ejecutar(QStringLiteral("BEGIN TRANSACTION"));
  for (int i = 0; i < codigos.size(); ++i)
    base_.Conexion().EjecutarSQL(QStringLiteral("INSERT INTO T_ARBOL VALUES (?, 'x', ?)"),
                                 {Variante(codigos[i]), Variante(static_cast<int64_t>(i))});
  base_.Ejecutar(QStringLiteral("COMMIT TRANSACTION"));
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM T_ARBOL ORDER BY Orden"));

  // Reference builder: for each new key it scans every earlier key.
  QStringList claves{QStringLiteral("A")};
  QStringList esperada{QStringLiteral("A<")};
  for (const QString& c : codigos) {
    const QString clave = QStringLiteral("A") + c;
    QString padre;
    for (const QString& k : claves)
      if (clave.startsWith(k, Qt::CaseInsensitive) && k.size() < clave.size() && k.size() > padre.size()) padre = k;
    claves << clave;
    esperada << clave + QLatin1Char('<') + padre;
  }
  EXPECT_EQ(Forma(), esperada);
}

}  // namespace
}  // namespace tamblor::pruebas

namespace tamblor::pruebas {
namespace {

// The tree through the lookup class, as a caller asks for it.
class ArbolPorLaClase : public EntornoConsultas {
 protected:
  // The next tree dialog: `accion` acts on it in place of a person.
  void AlMostrar(std::function<int(Lib_FrmCons3Tree&)> accion) {
    // The next modal dialog is handed to the callback rather than run. If it is not a tree dialog,
    // the test fails and the dialog counts as rejected.
    dlg_->ResponderModal([accion](QDialog& d) {
      auto* arbol = qobject_cast<Lib_FrmCons3Tree*>(&d);
      EXPECT_NE(arbol, nullptr);
      return arbol ? accion(*arbol) : int(QDialog::Rejected);
    });
  }
};

// Calling ConsultaSearch shows the tree dialog. The callback checks the SQL it was given and
// accepts node A132.
TEST_F(ArbolPorLaClase, UnaEleccionVuelveComoValor) {
  Lib_ClsCons3& c = gConsultas3();
  QString visto;
  AlMostrar([&](Lib_FrmCons3Tree& f) {
    visto = f.SQL;
    EXPECT_FALSE(f.CheckBoxes);
    f.TreeV()->setCurrentItem(f.Nodo(QStringLiteral("A132")));
    f.CmdAceptar()->click();
    return f.result();
  });
  c.CampoDevuelto = QStringLiteral("IdFamilia");
  c.ConsultaSearch(QStringLiteral("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS"), nullptr, {}, nullptr, nullptr,
                   {}, true);
  EXPECT_TRUE(visto.contains(QStringLiteral("V_TA_FAMILIAS")));
  EXPECT_EQ(c.ValorDevuelto.ATexto(), QStringLiteral("132"));
  // After the call CampoDevuelto is empty, so a caller must set it again before each query.
  EXPECT_TRUE(c.CampoDevuelto.isEmpty());
}

// Checks on the class reaches the dialog as CheckBoxes. The ticked values come back as strings,
// and Checks is false again afterwards.
TEST_F(ArbolPorLaClase, VariasEleccionesYCancelar) {
  Lib_ClsCons3& c = gConsultas3();
  AlMostrar([&](Lib_FrmCons3Tree& f) {
    EXPECT_TRUE(f.CheckBoxes);
    f.Nodo(QStringLiteral("A1"))->setCheckState(0, Qt::Checked);
    f.CmdAceptar()->click();
    return f.result();
  });
  c.CampoDevuelto = QStringLiteral("CODIGO");
  c.Checks = true;
  c.ConsultaSearch(QStringLiteral("SELECT Codigo, Descripcion FROM TA_CCOSTO ORDER BY Codigo"), nullptr, {}, nullptr,
                   nullptr, {}, true);
  // Ticking A1 also ticks A11, giving "1" and "11".
  EXPECT_EQ(c.Valores, (QStringList{"1", "11"}));
  EXPECT_FALSE(c.Checks);

  AlMostrar([&](Lib_FrmCons3Tree& f) {
    f.CmdCancelar()->click();
    return f.result();
  });
  // CampoDevuelto is set again because the first call emptied it.
  c.CampoDevuelto = QStringLiteral("CODIGO");
  c.ConsultaSearch(QStringLiteral("SELECT Codigo, Descripcion FROM TA_CCOSTO ORDER BY Codigo"), nullptr, {}, nullptr,
                   nullptr, {}, true);
  // Cancelling leaves no value and empties Valores left over from the first call.
  EXPECT_EQ(c.ValorDevuelto.ATexto(), QString());
  EXPECT_TRUE(c.Valores.isEmpty());
}

// Return in the search box accepts only when the typed text picks a node. Otherwise the dialog
// stays open and its result stays 0.
TEST_F(ArbolConsulta, EnterEnLaCajaTomaSoloElNodoPedido) {
  struct Caso {
    const char* tecleado;
    bool acepta;
    QString valor;
  };
  for (const Caso& c : {Caso{"caja b", true, "1.1.02"}, Caso{"cajax", false, ""}, Caso{"zzz", false, ""},
                        Caso{"", true, ""}}) {
    SCOPED_TRACE(c.tecleado);
    Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM MA_CUENTAS ORDER BY Codigo"));
    // Each case shows the dialog and makes it active so the typed keys reach the line edit.
    frm_->show();
    QApplication::setActiveWindow(frm_.get());
    QLineEdit* caja = frm_->CmbSearch()->lineEdit();
    caja->setFocus();
    QTest::keyClicks(caja, QString::fromUtf8(c.tecleado));
    QTest::keyClick(caja, Qt::Key_Return);
    EXPECT_EQ(frm_->isVisible(), !c.acepta);
    EXPECT_EQ(frm_->result(), c.acepta ? QDialog::Accepted : 0);
    EXPECT_EQ(frm_->ValorDevuelto.ATexto(), c.valor);
    frm_->hide();
  }
}

// A null character can only arrive by pasting. F5 must then give one operator warning and leave
// the SQL and the tree as they were.
TEST_F(ArbolConsulta, F5ConUnCaracterNuloPegadoSeRechazaConUnMensajeClaro) {
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM TA_CCOSTO ORDER BY Codigo"));
  frm_->show();
  QApplication::setActiveWindow(frm_.get());
  const QString antes = frm_->SQL;
  const QStringList forma = Forma();
  QLineEdit* c = frm_->CmbSearch()->lineEdit();
  c->setFocus();
  // Pasted from another program: a key cannot type it.
  QGuiApplication::clipboard()->setText(QStringLiteral("Ad") + QChar(u'\0') + QStringLiteral("m"));
  QTest::keyClick(c, Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(TieneCaracterNulo(frm_->CmbSearch()->currentText()));
  // Clearing the records first makes the count below cover only what F5 produced.
  dlg_->Limpiar();
  F5();
  ASSERT_EQ(dlg_->registros().size(), 1u);
  EXPECT_EQ(dlg_->registros()[0].texto, MensajeCaracterNulo());
  EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al Operador");
  EXPECT_EQ(frm_->SQL, antes);
  EXPECT_EQ(Forma(), forma);
  // The rejected text stays in the box, null character included.
  EXPECT_TRUE(TieneCaracterNulo(frm_->CmbSearch()->currentText()));
}

}  // namespace
}  // namespace tamblor::pruebas
