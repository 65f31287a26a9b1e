// The older list lookup dialog on the demo database.
#include "EntornoConsultas.h"

#include "lookup/FrmCons.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "comun/ImprimirQt.h"

#include <memory>

namespace tamblor::pruebas {
namespace {

// Fixture that drives FrmCons directly; a test may call Abrir more than once, and each call
// replaces the form held in frm_.
class ConsultaVieja : public EntornoConsultas {
 protected:
  // SQL, CampoDevuelto and CheckBoxes are set before Form_Load because loading runs the statement
  // and builds the list from them. Assigning a new form to the unique_ptr destroys the previous
  // one.
  FrmCons& Abrir(const QString& sql, const QString& campo, bool checks = false) {
    frm_ = std::make_unique<FrmCons>();
    frm_->SQL = sql;
    frm_->CampoDevuelto = campo;
    frm_->CheckBoxes = checks;
    frm_->Form_Load();
    return *frm_;
  }
  QTreeWidget* Lista() const { return frm_->ListView1(); }
  QString Fila(int i) const { return Lista()->topLevelItem(i)->text(0); }
  // Index of the current row, or -1 when no row is current, which the ASSERT_GE checks below rely
  // on.
  int Elegida() const { return Lista()->indexOfTopLevelItem(Lista()->currentItem()); }
  // Turns the form's returned values into text so that whole lists can be compared with a
  // QStringList.
  QStringList Valores() const {
    QStringList r;
    for (const auto& v : frm_->Valores) r << v.ATexto();
    return r;
  }

  std::unique_ptr<FrmCons> frm_;
};

const QString kProvincias = QStringLiteral("SELECT Codigo, Descripcion FROM TA_ESTADOS ORDER BY Codigo");

// The form has one search box per column, and each tooltip names its column. IndiceColumna is
// 1-based, trims blanks and ignores case, so " descripcion " gives 2 and an unknown name gives 0.
TEST_F(ConsultaVieja, CargaColumnasFilasYUnaCajaPorColumna) {
  Abrir(kProvincias, QStringLiteral("Codigo"));
  EXPECT_EQ(Lista()->columnCount(), 2);
  EXPECT_EQ(Lista()->headerItem()->text(1), QStringLiteral("Descripcion"));
  EXPECT_EQ(frm_->CantidadCmbSearch(), 2);
  EXPECT_EQ(frm_->CmbSearch(1)->toolTip(), QStringLiteral("Descripcion"));
  EXPECT_EQ(Lista()->topLevelItemCount(), base_.Contar(QStringLiteral("TA_ESTADOS")));
  EXPECT_EQ(frm_->IndiceColumna(QStringLiteral(" descripcion ")), 2);
  EXPECT_EQ(frm_->IndiceColumna(QStringLiteral("Nada")), 0);
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

// The TEXT column is capped near the width of sixty X's plus a 12-pixel margin, yet it stays wider
// than the three-character VARCHAR column.
TEST_F(ConsultaVieja, UnaColumnaLargaNoPasaDeSesentaCaracteres) {
  base_.Ejecutar(QStringLiteral("CREATE TABLE T_LARGA (Codigo VARCHAR(5), Nota TEXT, Corta VARCHAR(3))"));
  base_.Ejecutar(QStringLiteral("INSERT INTO T_LARGA VALUES ('1', 'algo', 'x')"));
  Abrir(QStringLiteral("SELECT Codigo, Nota, Corta FROM T_LARGA"), QStringLiteral("Codigo"));
  const QFontMetrics m(Lista()->font());
  EXPECT_LE(Lista()->columnWidth(1), m.horizontalAdvance(QString(60, QLatin1Char('X'))) + 12);
  EXPECT_GT(Lista()->columnWidth(1), Lista()->columnWidth(2));
}

TEST_F(ConsultaVieja, BuscaPorElComienzoDeCadaColumna) {
  Abrir(kProvincias, QStringLiteral("Codigo"));
  const QString primera = base_.Valor(QStringLiteral("SELECT MIN(Descripcion) FROM TA_ESTADOS WHERE Descripcion LIKE 'Sant%'")).ATexto();
  // Typing into a box selects the first row whose column starts with the typed text, ignoring
  // case.
  frm_->CmbSearch(1)->setEditText(QStringLiteral("sant"));
  ASSERT_GE(Elegida(), 0);
  EXPECT_TRUE(Lista()->topLevelItem(Elegida())->text(1).startsWith(QStringLiteral("Sant")));
  // Busqueda answers 1-based, so a match on list row i returns i + 1; it returns 0 when nothing
  // matches.
  EXPECT_EQ(frm_->Busqueda(1, QStringLiteral("SANT")), Elegida() + 1);
  (void)primera;
  // No match: the selection stays.
  const int antes = Elegida();
  frm_->CmbSearch(0)->setEditText(QStringLiteral("zz"));
  EXPECT_EQ(Elegida(), antes);
  EXPECT_EQ(frm_->Busqueda(0, QStringLiteral("zz")), 0);
  // As the database compares: case and accents ignored.
  for (const auto& [tecleado, hallada] : {std::pair{"cordoba", "Córdoba"}, std::pair{"CÓRDOBA", "Córdoba"},
                                          std::pair{"neuquen", "Neuquén"}, std::pair{"rio negro", "Río Negro"}}) {
    // Each typed form, with or without accents and in either case, must select the province
    // spelled with accents.
    frm_->CmbSearch(1)->setEditText(QString::fromUtf8(tecleado));
    ASSERT_GE(Elegida(), 0) << tecleado;
    EXPECT_EQ(Lista()->topLevelItem(Elegida())->text(1), QString::fromUtf8(hallada)) << tecleado;
  }
}

// The first click sorts the column ascending and the second reverses it, so the former last row
// comes first.
TEST_F(ConsultaVieja, UnClicEnElEncabezadoOrdenaYDaVuelta) {
  Abrir(kProvincias, QStringLiteral("Codigo"));
  auto* encabezado = Lista()->header();
  const int n = Lista()->topLevelItemCount();
  emit encabezado->sectionClicked(1);
  const QString a = Lista()->topLevelItem(0)->text(1);
  const QString z = Lista()->topLevelItem(n - 1)->text(1);
  EXPECT_LT(a.localeAwareCompare(z), 0);
  emit encabezado->sectionClicked(1);
  EXPECT_EQ(Lista()->topLevelItem(0)->text(1), z);
}

// ValorDevuelto comes from CampoDevuelto's column, and each name in CmpsDevueltos adds that column
// of the chosen row to Valores. Accepting also empties the list.
TEST_F(ConsultaVieja, AceptarUnoDevuelveSusColumnas) {
  Abrir(kProvincias, QStringLiteral("Descripcion"));
  frm_->CmpsDevueltos << QStringLiteral("Codigo");
  Lista()->setCurrentItem(Lista()->topLevelItem(2));
  const QString codigo = Fila(2);
  const QString descripcion = Lista()->topLevelItem(2)->text(1);
  frm_->CmdAceptar()->click();
  EXPECT_EQ(frm_->ValorDevuelto.ATexto(), descripcion);
  EXPECT_EQ(Valores(), QStringList{codigo});
  EXPECT_EQ(Lista()->topLevelItemCount(), 0);
  EXPECT_EQ(frm_->result(), QDialog::Accepted);
}

// Return on the list and a double click both accept. The second Abrir starts a new form, so the
// two results cannot mix.
TEST_F(ConsultaVieja, EnterYDobleClicAceptan) {
  Abrir(kProvincias, QStringLiteral("Codigo"));
  Lista()->setCurrentItem(Lista()->topLevelItem(1));
  const QString codigo = Fila(1);
  QTest::keyClick(Lista(), Qt::Key_Return);
  EXPECT_EQ(frm_->ValorDevuelto.ATexto(), codigo);

  Abrir(kProvincias, QStringLiteral("Codigo"));
  const QString otro = Fila(3);
  emit Lista()->itemDoubleClicked(Lista()->topLevelItem(3), 0);
  EXPECT_EQ(frm_->ValorDevuelto.ATexto(), otro);
}

// With no current row, Accept still closes the dialog as accepted but returns nothing.
TEST_F(ConsultaVieja, AceptarSinElegirSoloLimpiaYOculta) {
  Abrir(kProvincias, QStringLiteral("Codigo"));
  Lista()->setCurrentItem(nullptr);
  Lista()->clearSelection();
  frm_->CmdAceptar()->click();
  EXPECT_TRUE(frm_->ValorDevuelto.EsEmpty());
  EXPECT_TRUE(frm_->Valores.empty());
  EXPECT_EQ(Lista()->topLevelItemCount(), 0);
  EXPECT_EQ(frm_->result(), QDialog::Accepted);
}

// With check boxes, Valores holds the CampoDevuelto column of every checked row in list order:
// rows 0 and 4 here.
TEST_F(ConsultaVieja, AceptarVariosJuntaLosTildados) {
  Abrir(kProvincias, QStringLiteral("Codigo"), true);
  Lista()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  Lista()->topLevelItem(4)->setCheckState(0, Qt::Checked);
  const QStringList esperados{Fila(0), Fila(4)};
  frm_->CmdAceptar()->click();
  EXPECT_EQ(Valores(), esperados);
}

// Checked rows combined with a returned column that does not exist reach the error handler, whose
// message names CmdAceptar_Click.
TEST_F(ConsultaVieja, AceptarVariosConUnaColumnaQueNoExisteVaAlManejador) {
  Abrir(kProvincias, QStringLiteral("Nada"), true);
  Lista()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  frm_->CmdAceptar()->click();
  ASSERT_EQ(dlg_->Mensajes().size(), 1u);
  EXPECT_TRUE(dlg_->Mensajes()[0].contains(QStringLiteral("CmdAceptar_Click")));
  // Abort leaves: the dialog stays with its rows.
  EXPECT_GT(Lista()->topLevelItemCount(), 0);
}

// Cancel rejects the dialog and empties ValorDevuelto, Valores and CmpsDevueltos.
TEST_F(ConsultaVieja, CancelarVaciaElResultado) {
  Abrir(kProvincias, QStringLiteral("Codigo"));
  frm_->CmpsDevueltos << QStringLiteral("Codigo");
  frm_->CmdCancelar()->click();
  EXPECT_EQ(frm_->ValorDevuelto.ATexto(), QString());
  EXPECT_TRUE(frm_->Valores.empty());
  EXPECT_TRUE(frm_->CmpsDevueltos.isEmpty());
  EXPECT_EQ(frm_->result(), QDialog::Rejected);
}

// The list is read only. At 120 pixels wide the columns overflow, so the horizontal bar gets a
// range, and moving it to 30 shifts the search boxes 30 pixels left.
TEST_F(ConsultaVieja, NoSeEditaEnElLugarYLaBarraCorreLasCajas) {
  Abrir(kProvincias, QStringLiteral("Codigo"));
  EXPECT_EQ(Lista()->editTriggers(), QAbstractItemView::NoEditTriggers);
  frm_->resize(120, 400);
  frm_->Form_Resize();
  ASSERT_GT(frm_->HScroll1()->maximum(), 0);
  const int x = frm_->CmbSearch(0)->mapTo(frm_.get(), QPoint(0, 0)).x();
  frm_->HScroll1()->setValue(30);
  EXPECT_EQ(frm_->CmbSearch(0)->mapTo(frm_.get(), QPoint(0, 0)).x(), x - 30);
}

// A statement that fails on load reaches the handler with the routine name FORM_LOAD.
TEST_F(ConsultaVieja, UnaSentenciaQueFallaVaAlManejadorConSuRutina) {
  Abrir(QStringLiteral("SELECT * FROM NO_EXISTE"), QStringLiteral("Codigo"));
  ASSERT_EQ(dlg_->Mensajes().size(), 1u);
  EXPECT_TRUE(dlg_->Mensajes()[0].contains(QStringLiteral("FORM_LOAD")));
}

// Return in a search box accepts only when the typed text finds a row. "cordoba" finds Córdoba and
// returns its Descripcion. "cordx" and "zzz" leave the dialog visible with result 0 and no values.
TEST_F(ConsultaVieja, EnterEnLaCajaTomaSoloLaFilaPedida) {
  struct Caso {
    int caja;
    const char* tecleado;
    bool acepta;
    QString descripcion;
  };
  for (const Caso& c : {Caso{1, "cordoba", true, "Córdoba"}, Caso{1, "cordx", false, ""}, Caso{1, "zzz", false, ""},
                        Caso{0, "zzz", false, ""}}) {
    SCOPED_TRACE(c.tecleado);
    Abrir(kProvincias, QStringLiteral("Codigo"));
    frm_->CmpsDevueltos << QStringLiteral("Descripcion");
    // The form is shown and made active so the key clicks reach the focused line edit.
    frm_->show();
    QApplication::setActiveWindow(frm_.get());
    QLineEdit* caja = frm_->CmbSearch(c.caja)->lineEdit();
    caja->setFocus();
    QTest::keyClicks(caja, QString::fromUtf8(c.tecleado));
    QTest::keyClick(caja, Qt::Key_Return);
    EXPECT_EQ(frm_->isVisible(), !c.acepta);
    EXPECT_EQ(frm_->result(), c.acepta ? QDialog::Accepted : 0);
    EXPECT_EQ(Valores(), c.acepta ? QStringList{c.descripcion} : QStringList());
    // The form is hidden before the next case, which opens a new one.
    frm_->hide();
  }
}

TEST_F(ConsultaVieja, UnCaracterNuloNoLlegaALaBase) {
  // The search boxes look through the rows already listed: a pasted NUL
  // finds nothing and asks the database nothing.
  Abrir(kProvincias, QStringLiteral("Codigo"));
  frm_->show();
  QApplication::setActiveWindow(frm_.get());
  const int antes = Elegida();
  QLineEdit* caja = frm_->CmbSearch(1)->lineEdit();
  caja->setFocus();
  // The clipboard paste places a NUL inside the box text, which the ASSERT below confirms.
  QGuiApplication::clipboard()->setText(QStringLiteral("Sa") + QChar(u'\0') + QStringLiteral("nta"));
  QTest::keyClick(caja, Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(frm_->CmbSearch(1)->currentText().contains(QChar(u'\0')));
  EXPECT_EQ(Elegida(), antes);
  EXPECT_TRUE(dlg_->Mensajes().empty());

  // A statement a caller made from such a text is refused with a clear
  // message before it reaches the engine.
  Abrir(QStringLiteral("SELECT Codigo, Descripcion FROM TA_ESTADOS WHERE Descripcion LIKE 'Sa") + QChar(u'\0') +
            QStringLiteral("nta%'"),
        QStringLiteral("Codigo"));
  // A statement holding a NUL produces exactly one message, naming FORM_LOAD, and leaves the list
  // empty.
  ASSERT_EQ(dlg_->Mensajes().size(), 1u);
  EXPECT_TRUE(dlg_->Mensajes()[0].contains(QStringLiteral("carácter nulo (código 0)"))) << dlg_->Mensajes()[0].toStdString();
  EXPECT_TRUE(dlg_->Mensajes()[0].contains(QStringLiteral("FORM_LOAD")));
  EXPECT_FALSE(dlg_->Mensajes()[0].contains(QStringLiteral("unrecognized")));
  EXPECT_EQ(Lista()->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace tamblor::pruebas
