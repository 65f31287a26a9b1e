// The list lookup dialog as a real window on a demo database.
#include "EntornoConsultas.h"

#include "core/Lanzador.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "lookup/ModeloConsulta.h"
#include "lookup/VistaConsulta.h"
#include "platform/Componentes.h"
#include "platform/Utilidades.h"
#include "platform/TextoIngresado.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QThread>

#include "comun/ImprimirQt.h"

#include <memory>

namespace tamblor::pruebas {
namespace {

using Clase = DialogosGuionados::Registro::Clase;

class DialogoConsulta : public EntornoConsultas {
 protected:
  // Makes a new dialog and runs the optional hook after SQL is set but before Cargar, so options
  // such as CheckBoxes, CampoDevuelto or ValoresDefault are in place when the rows load. Assigning
  // to f_ destroys the previous dialog, so a reference returned by an earlier call must not be
  // used after the next Abrir.
  Lib_FrmCons3& Abrir(const QString& sql, std::function<void(Lib_FrmCons3&)> antes = {}) {
    f_ = std::make_unique<Lib_FrmCons3>();
    f_->SQL = sql;
    if (antes) antes(*f_);
    f_->Cargar();
    return *f_;
  }
  // Collects one column's cell texts from the top row down. Rows and columns count from 1, as
  // Celda takes them, and an empty list gives an empty QStringList.
  QStringList Columna(int columna) {
    QStringList l;
    for (int i = 1; i <= f_->ListItemsCount(); ++i) l << f_->Celda(i, columna);
    return l;
  }
  // Owns the only live dialog of the fixture. Each Abrir replaces it, and the fixture's
  // destruction frees the last one.
  std::unique_ptr<Lib_FrmCons3> f_;
};

// Loads the states table and checks the counts, headers, table name and the column lengths (50 and
// 4). It also checks that the code search box is bound to the Codigo field.
TEST_F(DialogoConsulta, CargaFilasColumnasYCajas) {
  Lib_FrmCons3& f = Abrir("SELECT Descripcion, Codigo FROM TA_ESTADOS");
  EXPECT_EQ(f.ListItemsCount(), base_.Contar("TA_ESTADOS"));
  ASSERT_EQ(f.ColumnCount(), 2);
  EXPECT_EQ(f.ColumnHeader(1), "Descripcion");
  EXPECT_EQ(f.ColumnHeader(2), "Codigo");
  EXPECT_EQ(f.NombreTabla(), "TA_ESTADOS");
  EXPECT_EQ(f.LargoColumna(1), 50);
  EXPECT_EQ(f.LargoColumna(2), 4);
  EXPECT_EQ(f.CmbSearch(1)->property("Campo").toString(), "Codigo");
  // Item text trimmed, sub-items in the stored code form.
  EXPECT_EQ(f.Celda(1, 1), "Ciudad Autónoma de Buenos Aires");
  // The code cell keeps its stored padding: "   0" is four characters, the length reported for
  // column 2.
  EXPECT_EQ(f.Celda(1, 2), "   0");
  // Rows are items of the model, never widgets; one selected row.
  EXPECT_EQ(f.ListView1()->model()->rowCount(), f.ListItemsCount());
  EXPECT_EQ(f.SelectedItem(), 1);
  // The list is as wide as its columns, and the window follows it.
  const QFontMetrics fm(f.font());
  // Column widths are in twips, so pixel advances are multiplied by kTwips. A column of length 50
  // must fit fifty 'X' glyphs of the dialog font.
  EXPECT_GE(f.ColumnWidth(1), fm.horizontalAdvance(QString(50, u'X')) * Lib_FrmCons3::kTwips);
  // AnchoLista is the sum of the column widths plus 360. The window adds 280 more and converts
  // back to pixels. For example, columns of 3000 and 600 give AnchoLista 3960 and a width of
  // round(4240 / kTwips).
  EXPECT_DOUBLE_EQ(f.AnchoLista(), f.ColumnWidth(1) + f.ColumnWidth(2) + 360);
  EXPECT_EQ(f.width(), qRound((f.AnchoLista() + 280) / Lib_FrmCons3::kTwips));
}

// Lengths come from the column types: VARCHAR(5) gives 5, MONEY and DECIMAL give 12, and
// NVARCHAR(200) is capped at 60. With ValoresDefault "@10" every length grows by 10, to 15, 22, 22
// and 70.
TEST_F(DialogoConsulta, LargosDeColumna) {
  base_.Ejecutar("CREATE TABLE PRUEBA_LARGOS (Corto VARCHAR(5), Importe MONEY, Cantidad DECIMAL(18,4), Texto NVARCHAR(200))");
  base_.Ejecutar("INSERT INTO PRUEBA_LARGOS VALUES ('a', 1, 2, 'x')");
  struct Caso {
    QString valoresDefault;
    std::vector<int> largos;
  };
  // Each case opens a fresh dialog, so the ValoresDefault of one case cannot leak into the next.
  for (const Caso& c : {Caso{"", {5, 12, 12, 60}}, Caso{"@10", {15, 22, 22, 70}}}) {
    Lib_FrmCons3& f = Abrir("SELECT Corto, Importe, Cantidad, Texto FROM PRUEBA_LARGOS",
                            [&](Lib_FrmCons3& d) { d.ValoresDefault = c.valoresDefault; });
    // The zero-based index i is streamed into the failure message to show which column differs.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.LargoColumna(i + 1), c.largos[static_cast<size_t>(i)]) << i;
  }
}

// Box 0 searches the description column and box 1 the code column. Setting a box's text selects
// the first row that starts with it, in the ORDER BY Codigo order.
TEST_F(DialogoConsulta, BuscaMientrasSeEscribe) {
  Lib_FrmCons3& f = Abrir("SELECT Descripcion, Codigo FROM TA_ESTADOS ORDER BY Codigo");
  struct Caso {
    int caja;
    QString texto;
    QString encontrado;  // description of the selected row
  };
  // Leading blanks are dropped ("  SAN" finds San Juan). "zzz" matches nothing and leaves the
  // previous selection (Chubut). An empty text goes back to row 1.
  for (const Caso& c : {Caso{0, "men", "Mendoza"}, Caso{0, "  SAN", "San Juan"}, Caso{1, "12", "Mendoza"},
                        Caso{1, "   7", "Chubut"}, Caso{0, "zzz", "Chubut"}, Caso{0, "", "Ciudad Autónoma de Buenos Aires"}}) {
    f.CmbSearch(c.caja)->setText(c.texto);
    EXPECT_EQ(f.Celda(f.SelectedItem(), 1), c.encontrado) << c.texto.toStdString();
  }
  // Busqueda returns a 1-based row or 0 for no match. Box -1 searches like box 0, and "  15" in
  // the code box lands on the same row as "Salta" in the names.
  EXPECT_EQ(f.Busqueda(-1, "Sant"), f.Busqueda(0, "Sant"));
  EXPECT_EQ(f.Busqueda(1, "  15"), f.Busqueda(0, "Salta"));
  EXPECT_EQ(f.Busqueda(2, "99"), 0);
  // As the database compares: case and accents ignored, ñ as n.
  for (const Caso& c : {Caso{0, "cordoba", "Córdoba"}, Caso{0, "CÓRD", "Córdoba"}, Caso{0, "tucuman", "Tucumán"},
                        Caso{0, "neuquen", "Neuquén"}, Caso{0, "corr", "Corrientes"}}) {
    f.CmbSearch(c.caja)->setText(c.texto);
    EXPECT_EQ(f.Celda(f.SelectedItem(), 1), c.encontrado) << c.texto.toStdString();
  }
  // Texts typed one after another, taken back and typed again: each search
  // finds what a walk from the first row finds, comparing without case and
  // accents (the marks of the decomposed letters dropped).
  auto sinAcentos = [](const QString& t) {
    QString r;
    for (QChar ch : t.trimmed().normalized(QString::NormalizationForm_D))
      if (ch.category() != QChar::Mark_NonSpacing) r += ch;
    return r.toCaseFolded();
  };
  // Reference search: a plain walk from row 1 that returns the first row whose folded cell starts
  // with the folded text, or 0. An empty text matches row 1 of any non-empty list.
  auto recorrido = [&](int columna, const QString& t) {
    for (int i = 1; i <= f.ListItemsCount(); ++i)
      if (sinAcentos(f.Celda(i, columna)).startsWith(sinAcentos(t))) return i;
    return 0;
  };
  // The sequence grows, shrinks and dead-ends ("salx", "salxy") and then restarts. This proves
  // each Busqueda call depends only on its own text, never on the text searched before.
  for (const char* t : {"s", "sa", "san", "sant", "santa", "santa c", "sa", "sal", "salx", "salxy", "s", "t", "",
                        "c", "co", "cor", "cord", "corr", "cor", "córdo", "rio", "río n"})
    EXPECT_EQ(f.Busqueda(0, t), recorrido(1, t)) << t;
  EXPECT_EQ(f.Celda(f.Busqueda(0, "cor"), 1), "Córdoba");
  EXPECT_EQ(f.Celda(f.Busqueda(0, "cord"), 1), "Córdoba");
  // After sorting by the first column the walk runs over the new order, so Busqueda must follow
  // the rows as displayed, not as loaded.
  f.ListView1_ColumnClick(1);
  for (const char* t : {"s", "sa", "c", "ch", "co", "cór"}) EXPECT_EQ(f.Busqueda(0, t), recorrido(1, t)) << t;
  // Column lookup by name ignores blanks and case; an unknown name gives 0.
  EXPECT_EQ(f.IndiceColumna(" codigo "), 2);
  EXPECT_EQ(f.IndiceColumna("Nada"), 0);
}

// Keys typed while the list has focus go to a search box. The window must be active for real key
// events to reach the list.
TEST_F(DialogoConsulta, EscribirSobreLaListaSigueEnLaCaja) {
  Lib_FrmCons3& f = Abrir("SELECT Descripcion, Codigo FROM TA_ESTADOS ORDER BY Codigo");
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  f.ListView1()->setFocus();
  // Keys as the user types them on the list: keypad digits are digits,
  // function keys type nothing, Backspace takes one back.
  QTest::keyClick(f.ListView1(), Qt::Key_T, Qt::NoModifier);
  EXPECT_EQ(f.CmbSearch(0)->text(), "t");
  // Focus is put back on the list before each key, so every key is delivered to the list itself.
  f.ListView1()->setFocus();
  QTest::keyClick(f.ListView1(), 'U', Qt::ShiftModifier);
  f.ListView1()->setFocus();
  QTest::keyClick(f.ListView1(), Qt::Key_F7);
  // Shift+U adds "U" and F7 adds nothing, giving "tU". That text matches Tucumán once case is
  // ignored.
  EXPECT_EQ(f.CmbSearch(0)->text(), "tU");
  EXPECT_EQ(f.Celda(f.SelectedItem(), 1), "Tucumán");
  f.ListView1()->setFocus();
  QTest::keyClick(f.ListView1(), Qt::Key_Backspace);
  EXPECT_EQ(f.CmbSearch(0)->text(), "t");
  // Focusing box 1 before returning to the list makes box 1 the target of the next typed key.
  // IndiceBusqueda then reports that box.
  f.CmbSearch(1)->setFocus();
  f.ListView1()->setFocus();
  QTest::keyClick(f.ListView1(), Qt::Key_1, Qt::KeypadModifier);
  EXPECT_EQ(f.CmbSearch(1)->text(), "1");
  EXPECT_EQ(f.IndiceBusqueda(), 1);
  f.hide();
}

// More than 20 rows are required so End, Home and PageDown land on distinct rows, away from row 2.
TEST_F(DialogoConsulta, LaListaSeMueveComoUnaLista) {
  Lib_FrmCons3& f = Abrir("SELECT Descripcion, Codigo FROM TA_ESTADOS ORDER BY Codigo");
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  VistaConsulta* lista = f.ListView1();
  const int filas = f.ListItemsCount();
  ASSERT_GT(filas, 20);
  // Every row as high as its cells ask, as a one-level list has; captions
  // to the left and never in bold for the selected row.
  EXPECT_EQ(lista->rowHeight(0), static_cast<QAbstractItemView*>(lista)->sizeHintForRow(0));
  EXPECT_EQ(lista->rowHeight(filas - 1), lista->rowHeight(0));
  EXPECT_TRUE(lista->header()->defaultAlignment() & Qt::AlignLeft);
  EXPECT_FALSE(lista->header()->highlightSections());
  // End and Home go to the last and the first row, from any column; the
  // arrows go up and down; Tab leaves the list.
  struct Paso {
    int tecla;
    int fila;
  };
  lista->setFocus();
  // Starts from row 5 so Home and End visibly move the selection.
  f.SelectedItem(5);
  // A fila of -1 means the row is not checked after that key. PageDown is only required to move
  // further down, which the check after the loop tests.
  for (const Paso& p : {Paso{Qt::Key_End, filas}, Paso{Qt::Key_Up, filas - 1}, Paso{Qt::Key_Right, filas - 1},
                        Paso{Qt::Key_Home, 1}, Paso{Qt::Key_Down, 2}, Paso{Qt::Key_PageDown, -1}}) {
    QTest::keyClick(lista, static_cast<Qt::Key>(p.tecla));
    if (p.fila > 0) {
      EXPECT_EQ(f.SelectedItem(), p.fila) << p.tecla;
    }
  }
  EXPECT_GT(f.SelectedItem(), 2);
  QTest::keyClick(lista, Qt::Key_Tab);
  EXPECT_FALSE(lista->hasFocus());
  f.hide();

  // With check boxes too.
  Lib_FrmCons3& g = Abrir("SELECT Descripcion, Codigo FROM TA_ESTADOS", [](Lib_FrmCons3& h) { h.CheckBoxes = true; });
  EXPECT_EQ(g.ListView1()->rowHeight(0), static_cast<QAbstractItemView*>(g.ListView1())->sizeHintForRow(0));
}

// Model indexes are 0-based while SelectedItem and Checked are 1-based. Model row 2 is list row 3.
TEST_F(DialogoConsulta, ElRatonEligeMarcaYAcepta) {
  Lib_FrmCons3& f = Abrir("SELECT Descripcion, Codigo FROM TA_ESTADOS ORDER BY Codigo", [](Lib_FrmCons3& g) {
    g.CampoDevuelto = "Codigo";
    g.CheckBoxes = true;
  });
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  VistaConsulta* lista = f.ListView1();
  QAbstractItemModel* m = lista->model();
  // A click on the second column selects the row; one on the check box ticks it.
  QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(m->index(2, 1)).center());
  EXPECT_EQ(f.SelectedItem(), 3);
  // A click outside the check indicator selects the row but leaves its tick alone.
  EXPECT_FALSE(f.Checked(3));
  // Builds the style option a check-box item of model row 1 would get, so the style reports where
  // it draws that row's indicator. Clicking at the centre of that rectangle hits the box itself.
  QStyleOptionViewItem o;
  o.initFrom(lista);
  o.rect = lista->visualRect(m->index(1, 0));
  o.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  o.text = f.Celda(2, 1);
  o.font = ModeloConsulta::Fuente();
  const QRect casilla = lista->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, lista);
  QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, casilla.center());
  EXPECT_TRUE(f.Checked(2));
  // Space ticks the selected row.
  lista->setFocus();
  f.SelectedItem(5);
  QTest::keyClick(lista, Qt::Key_Space);
  EXPECT_TRUE(f.Checked(5));
  // Accept returns CampoDevuelto (Codigo) of the ticked rows in list order: row 2, then row 5.
  f.CmdAceptar_Click();
  EXPECT_EQ(f.Valores, QStringList({f.Celda(2, 2), f.Celda(5, 2)}));

  // Without check boxes a double click accepts the row under the pointer.
  Lib_FrmCons3& g = Abrir("SELECT Descripcion, Codigo FROM TA_ESTADOS ORDER BY Codigo",
                          [](Lib_FrmCons3& h) { h.CampoDevuelto = "Codigo"; });
  g.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
  // Row 4 of the list is model row 3. The single click selects it, and the double click then
  // accepts it and hides the dialog.
  const QPoint fila4 = g.ListView1()->visualRect(g.ListView1()->model()->index(3, 0)).center();
  QTest::mouseClick(g.ListView1()->viewport(), Qt::LeftButton, {}, fila4);
  QTest::mouseDClick(g.ListView1()->viewport(), Qt::LeftButton, {}, fila4);
  EXPECT_EQ(g.ValorDevuelto.ATexto(), g.Celda(4, 2));
  EXPECT_FALSE(g.isVisible());
}

// With OrdenarPorLwv set, a header click sorts the rows. SortKey is 0-based, so column 2 gives 1.
TEST_F(DialogoConsulta, NuevaBusquedaConservaElOrdenElegido) {
  Lib_FrmCons3& f = Abrir("SELECT Descripcion, Codigo FROM TA_ESTADOS", [](Lib_FrmCons3& g) { g.OrdenarPorLwv = true; });
  f.ListView1_ColumnClick(2);
  ASSERT_EQ(f.SortKey(), 1);
  const QStringList codigos = Columna(2);
  const QStringList nombres = Columna(1);
  QStringList ordenados = codigos;
  // The expected order is built with the model's own Comparar, and stable_sort keeps equal codes
  // in their loaded order.
  std::stable_sort(ordenados.begin(), ordenados.end(),
                   [](const QString& a, const QString& b) { return ModeloConsulta::Comparar(a, b) < 0; });
  EXPECT_EQ(codigos, ordenados);
  // Loaded again, the rows come sorted as the header left them.
  f.CmdNueva_Click();
  EXPECT_TRUE(f.Sorted());
  EXPECT_EQ(f.SortKey(), 1);
  EXPECT_EQ(Columna(2), codigos);
  EXPECT_EQ(Columna(1), nombres);
  EXPECT_EQ(f.SelectedItem(), 1);
}

// The first header click sorts ascending by that column. A second click on the same column
// reverses it, and the descending list read backwards must equal the ascending one.
TEST_F(DialogoConsulta, OrdenPorEncabezado) {
  Lib_FrmCons3& f = Abrir("SELECT Descripcion, Codigo FROM TA_ESTADOS ORDER BY Codigo");
  EXPECT_FALSE(f.Sorted());
  EXPECT_EQ(f.Celda(1, 1), "Ciudad Autónoma de Buenos Aires");
  f.ListView1_ColumnClick(1);
  EXPECT_TRUE(f.Sorted());
  EXPECT_FALSE(f.SortDescendente());
  const QStringList asc = Columna(1);
  EXPECT_EQ(asc.first(), "Buenos Aires");
  // Accents and case do not move a name: Córdoba stands before Corrientes.
  EXPECT_LT(asc.indexOf("Córdoba"), asc.indexOf("Corrientes"));
  EXPECT_LT(asc.indexOf("Chubut"), asc.indexOf("Ciudad Autónoma de Buenos Aires"));
  f.ListView1_ColumnClick(1);
  EXPECT_TRUE(f.SortDescendente());
  QStringList desc = Columna(1);
  std::reverse(desc.begin(), desc.end());
  EXPECT_EQ(desc, asc);
  // Clicking another column switches the sort key to it, ascending: the smallest code "   0" comes
  // first.
  f.ListView1_ColumnClick(2);
  EXPECT_EQ(f.SortKey(), 1);
  EXPECT_EQ(f.Celda(1, 2), "   0");
  // The selected row follows its item through a sort.
  f.CmbSearch(0)->setText("Mendoza");
  const int antes = f.SelectedItem();
  f.ListView1_ColumnClick(1);
  EXPECT_NE(f.SelectedItem(), antes);
  EXPECT_EQ(f.Celda(f.SelectedItem(), 1), "Mendoza");
}

// NULL values show as empty cells. ORDER BY Codigo puts the NULL code first, as the expected
// columns show, and loading raises no dialog.
TEST_F(DialogoConsulta, NuloEsCeldaVacia) {
  base_.Ejecutar("CREATE TABLE PRUEBA_NULOS (Nombre NVARCHAR(20), Codigo VARCHAR(4))");
  base_.Ejecutar("INSERT INTO PRUEBA_NULOS VALUES (NULL, 'A1')");
  base_.Ejecutar("INSERT INTO PRUEBA_NULOS VALUES ('Dos', NULL)");
  base_.Ejecutar("INSERT INTO PRUEBA_NULOS VALUES ('Tres', 'C3')");
  Lib_FrmCons3& f = Abrir("SELECT Nombre, Codigo FROM PRUEBA_NULOS ORDER BY Codigo", [](Lib_FrmCons3& d) {
    d.CheckBoxes = true;
    d.CampoDevuelto = "Codigo";
    d.ValoresDefault = "A1,B2";
  });
  EXPECT_TRUE(dlg_->registros().empty());
  ASSERT_EQ(f.ListItemsCount(), 3);
  EXPECT_EQ(Columna(1), (QStringList{"Dos", "", "Tres"}));
  EXPECT_EQ(Columna(2), (QStringList{"", "A1", "C3"}));
  // A Null returned value counts as empty: InStr finds the empty text.
  EXPECT_TRUE(f.Checked(1));
  EXPECT_TRUE(f.Checked(2));
  EXPECT_FALSE(f.Checked(3));
}

// ValoresDefault ticks a row when its CampoDevuelto text occurs anywhere in the list, not only as
// a whole item. With "A1,B2", the codes "1", "B" and the empty code are ticked, and only C3 is
// not.
TEST_F(DialogoConsulta, MarcasPorValoresDefault) {
  base_.Ejecutar("CREATE TABLE PRUEBA_MARCAS (Codigo VARCHAR(4), Nombre NVARCHAR(20))");
  for (const char* c : {"A1", "B2", "1", "B", "C3", ""})
    base_.Ejecutar(QStringLiteral("INSERT INTO PRUEBA_MARCAS VALUES ('%1', 'n')").arg(c));
  struct Caso {
    QString valores;
    std::vector<bool> marcas;
  };
  for (const Caso& c : {Caso{"A1,B2", {true, true, true, true, false, true}},
                        Caso{"", {false, false, false, false, false, false}}}) {
    Lib_FrmCons3& f = Abrir("SELECT Codigo, Nombre FROM PRUEBA_MARCAS", [&](Lib_FrmCons3& d) {
      d.CheckBoxes = true;
      d.CampoDevuelto = "Codigo";
      d.ValoresDefault = c.valores;
    });
    ASSERT_EQ(f.ListItemsCount(), 6);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(f.Checked(i), c.marcas[static_cast<size_t>(i - 1)]) << i;
    // CmdTodos inverts every row's tick, so each expectation flips.
    f.CmdTodos_Click();
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(f.Checked(i), !c.marcas[static_cast<size_t>(i - 1)]) << i;
  }
}

TEST_F(DialogoConsulta, ColoresDeStock) {
  base_.Ejecutar("CREATE TABLE PRUEBA_ARTICULOS (IdArticulo VARCHAR(25), Descripcion NVARCHAR(50), PuntoPedido "
                 "DECIMAL(18,4), Stock DECIMAL(18,4))");
  struct Caso {
    const char* pp;
    const char* s;
    long color;
  };
  // Each case is (PuntoPedido, Stock, expected colour), inserted in order with ids 1 to 8. ORDER
  // BY IdArticulo keeps the list in case order, and "NULL" is inserted as an SQL NULL.
  const std::vector<Caso> casos = {{"0", "0", 4},  {"5", "5", 4},     {"5", "6", 2},   {"5", "4", 3},
                                   {"0", "3", 1},  {"-1", "3", 4},    {"NULL", "3", 1}, {"5", "NULL", 3}};
  int n = 0;
  for (const Caso& c : casos)
    base_.Ejecutar(QStringLiteral("INSERT INTO PRUEBA_ARTICULOS VALUES ('%1', 'a', %2, %3)").arg(++n).arg(c.pp, c.s));
  // Colouring needs MuestraStock set and the four stock levels. The levels are given as numbers
  // and as texts, one of them padded with a blank.
  auto niveles = [](Lib_FrmCons3& d) {
    d.MuestraStock = "si";
    d.StkNivel1 = Variante(1);
    d.StkNivel2 = Variante("2");
    d.StkNivel3 = Variante(3);
    d.StkNivel4 = Variante(" 4");
  };
  Lib_FrmCons3& f = Abrir("SELECT IdArticulo, Descripcion, PuntoPedido, Stock FROM PRUEBA_ARTICULOS ORDER BY IdArticulo", niveles);
  EXPECT_TRUE(dlg_->registros().empty());
  ASSERT_EQ(f.ListItemsCount(), static_cast<int>(casos.size()));
  for (int i = 1; i <= f.ListItemsCount(); ++i)
    EXPECT_EQ(f.ColorItem(i), casos[static_cast<size_t>(i - 1)].color) << casos[static_cast<size_t>(i - 1)].pp << " "
                                                                       << casos[static_cast<size_t>(i - 1)].s;
  // Without the stock columns, or without the setting, no row is coloured.
  Lib_FrmCons3& g = Abrir("SELECT IdArticulo, Descripcion FROM PRUEBA_ARTICULOS", niveles);
  for (int i = 1; i <= g.ListItemsCount(); ++i) EXPECT_EQ(g.ColorItem(i), -1);
  Lib_FrmCons3& h = Abrir("SELECT IdArticulo, Descripcion, PuntoPedido, Stock FROM PRUEBA_ARTICULOS", [&](Lib_FrmCons3& d) {
    niveles(d);
    d.MuestraStock = "NO";
  });
  for (int i = 1; i <= h.ListItemsCount(); ++i) EXPECT_EQ(h.ColorItem(i), -1);
}

TEST_F(DialogoConsulta, F5ConApostrofeYNuevaBusqueda) {
  struct Caso {
    bool like;
    QString texto;
    QString condicion;
  };
  // With CfgUsaConsultaLIKE, the text is wrapped in % and inner blanks become %. Otherwise it is a
  // prefix match, and a leading * searches anywhere. In every case the apostrophe is doubled
  // inside the SQL literal.
  for (const Caso& c : {Caso{true, "O'Brien", " where Razon_Social like '%O''Brien%' "},
                        Caso{true, "cons o'b", " where Razon_Social like '%cons%o''b%' "},
                        Caso{false, "Consultora O'B", " where Razon_Social like 'Consultora O''B%' "},
                        Caso{false, "*O'Bri", " where Razon_Social like '%O''Bri%' "}}) {
    SCOPED_TRACE(c.texto.toStdString());
    Lib_FrmCons3& f = Abrir("SELECT Codigo, Razon_Social FROM VT_CLIENTES ORDER BY Codigo",
                            [&](Lib_FrmCons3& d) { d.CfgUsaConsultaLIKE = c.like; });
    const int todos = f.ListItemsCount();
    ASSERT_GT(todos, 1);
    f.CmbSearch(1)->setText(c.texto);
    // Key code 116 is the F5 of the test name. The search box text becomes a WHERE condition
    // inserted before ORDER BY, and the rows reload from that statement.
    f.CmbSearch_KeyDown(1, 116, 0);
    EXPECT_TRUE(dlg_->registros().empty());
    EXPECT_EQ(f.SentenciaActual(), "SELECT Codigo, Razon_Social FROM VT_CLIENTES " + c.condicion + "ORDER BY Codigo  ");
    ASSERT_EQ(f.ListItemsCount(), 1);
    EXPECT_EQ(f.Celda(1, 2), "Consultora O'Brien S.R.L.");
    // After the narrowed load the search box is emptied. CmdNueva_Click then restores the first
    // statement and every row.
    EXPECT_EQ(f.CmbSearch(1)->text(), "");
    f.CmdNueva_Click();
    EXPECT_EQ(f.ListItemsCount(), todos);
    EXPECT_EQ(f.SentenciaActual().trimmed(), "SELECT Codigo, Razon_Social FROM VT_CLIENTES ORDER BY Codigo");
  }
}

// SentenciaReconsulta adds " where" or, when a WHERE already exists, " and" before GROUP BY or
// ORDER BY, or at the end.
TEST_F(DialogoConsulta, SentenciasDeF5) {
  struct Caso {
    QString actual, campo, texto;
    bool like;
    QString esperada, textoFinal;
  };
  // In case 2, "x*" becomes "x%", the pattern is 'x%%', and the changed text goes back through
  // texto. In case 3 the field takes the table prefix the SELECT list uses.
  const std::vector<Caso> casos = {
      {"SELECT DESCRIPCION FROM T ORDER BY DESCRIPCION", "DESCRIPCION", "caja roja", true,
       "SELECT DESCRIPCION FROM T  where DESCRIPCION like '%caja%roja%' ORDER BY DESCRIPCION", "caja roja"},
      {"SELECT A FROM T WHERE B = 1 GROUP BY A ORDER BY A", "A", "x*", false,
       "SELECT A FROM T WHERE B = 1  and A like 'x%%' GROUP BY A ORDER BY A", "x%"},
      {"SELECT v_ma_articulos.Descripcion FROM v_ma_articulos", "Descripcion", "ag", false,
       "SELECT v_ma_articulos.Descripcion FROM v_ma_articulos where v_ma_articulos.Descripcion like 'ag%' ", "ag"},
      {"SELECT Descripcion FROM v_ma_articulos", "Descripcion", "ag", false,
       "SELECT Descripcion FROM v_ma_articulos where Descripcion like 'ag%' ", "ag"},
  };
  for (const Caso& c : casos) {
    QString texto = c.texto;
    // texto is passed by reference, so the check below sees the text as the function left it.
    EXPECT_EQ(SentenciaReconsulta(c.actual, c.campo, texto, c.like), c.esperada);
    EXPECT_EQ(texto, c.textoFinal);
  }
}

TEST_F(DialogoConsulta, AceptarSimpleMultipleYCancelar) {
  // gConsultas3 is the shared lookup object. AlMostrar sets what runs once its dialog is on
  // screen, so each ConsultaSearch below drives the dialog through that hook.
  Lib_ClsCons3& c = gConsultas3();
  // Single choice with further columns; a name that is no column gives "".
  c.CampoDevuelto = "Codigo";
  // The names list is in and out: Valores gets one value per name in this order ("" for a name
  // that is no column), and the list is emptied on return.
  QStringList devueltos{"Codigo", "Descripcion", "NoEsColumna"};
  AlMostrar([](Lib_FrmCons3& f) {
    f.CmbSearch(0)->setText("Salta");
    f.ListView1_KeyDown(13, 0);
  });
  c.ConsultaSearch("SELECT Descripcion,Codigo FROM TA_ESTADOS", &devueltos);
  EXPECT_EQ(c.ValorDevuelto.ATexto(), "  15");
  EXPECT_EQ(c.Valores, (QStringList{"  15", "Salta", ""}));
  EXPECT_TRUE(devueltos.isEmpty());

  c.CampoDevuelto = "NoEsColumna";
  AlMostrar([](Lib_FrmCons3& f) { f.CmdAceptar_Click(); });
  c.ConsultaSearch("SELECT Descripcion,Codigo FROM TA_ESTADOS");
  EXPECT_EQ(c.ValorDevuelto.ATexto(), "");

  // Without CampoDevuelto the last further column is the value.
  devueltos = QStringList{"Codigo", "Descripcion"};
  AlMostrar([](Lib_FrmCons3& f) { f.ListView1_DblClick(); });
  c.ConsultaSearch("SELECT Descripcion,Codigo FROM TA_ESTADOS ORDER BY Codigo", &devueltos);
  EXPECT_EQ(c.ValorDevuelto.ATexto(), "Ciudad Autónoma de Buenos Aires");

  // Multiple choice: the first column of the ticked rows, in list order.
  c.Checks = true;
  AlMostrar([](Lib_FrmCons3& f) {
    EXPECT_TRUE(f.CheckBoxes);
    for (int i = 1; i <= f.ListItemsCount(); ++i) EXPECT_FALSE(f.Checked(i));
    // Two clicks on the first header sort the names descending, so rows 1 and 3 are Tucumán and
    // Santiago del Estero.
    f.ListView1_ColumnClick(1);
    f.ListView1_ColumnClick(1);
    f.Checked(1, true);
    f.Checked(3, true);
    f.CmdAceptar_Click();
  });
  c.ConsultaSearch("SELECT Descripcion,Codigo FROM TA_ESTADOS", nullptr, "", nullptr, nullptr, "", false, "A1");
  EXPECT_EQ(c.Valores, (QStringList{"Tucumán", "Santiago del Estero"}));
  // Checks is reset after the call, so the next lookup is single choice unless set again.
  EXPECT_FALSE(c.Checks);

  // Cancel: an empty value and an empty list.
  c.CampoDevuelto = "Codigo";
  devueltos = QStringList{"Codigo"};
  AlMostrar([](Lib_FrmCons3& f) { f.CmdCancelar_Click(); });
  c.ConsultaSearch("SELECT Descripcion,Codigo FROM TA_ESTADOS", &devueltos);
  // Cancel leaves an empty text value. It also empties Valores and the names list and clears
  // CampoDevuelto.
  EXPECT_TRUE(c.ValorDevuelto.EsTexto());
  EXPECT_EQ(c.ValorDevuelto.ATexto(), "");
  EXPECT_TRUE(c.Valores.isEmpty());
  EXPECT_TRUE(devueltos.isEmpty());
  EXPECT_TRUE(c.CampoDevuelto.isEmpty());

  // Accept on an empty list: nothing chosen, the value as the load left it.
  c.CampoDevuelto = "Codigo";
  AlMostrar([](Lib_FrmCons3& f) { f.CmdAceptar_Click(); });
  c.ConsultaSearch("SELECT Descripcion,Codigo FROM TA_ESTADOS WHERE 1 = 0");
  // On an empty list, Accept picks nothing and ValorDevuelto stays Empty, unlike Cancel's empty
  // text.
  EXPECT_TRUE(c.ValorDevuelto.EsEmpty());
  EXPECT_TRUE(c.Valores.isEmpty());
}

// With UsaCantidades and check boxes, key 45 raises the row's quantity and ticks it. Key 46 lowers
// it, and the row is unticked at zero.
TEST_F(DialogoConsulta, Cantidades) {
  base_.Ejecutar("CREATE TABLE PRUEBA_CANT (Codigo VARCHAR(4), Cantidad VARCHAR(12))");
  base_.Ejecutar("INSERT INTO PRUEBA_CANT VALUES ('A', '0')");
  Lib_FrmCons3& f = Abrir("SELECT Codigo, Cantidad FROM PRUEBA_CANT", [](Lib_FrmCons3& d) {
    d.CheckBoxes = true;
    d.UsaCantidades = true;
  });
  f.ListView1_KeyDown(45, 0);
  EXPECT_EQ(f.Celda(1, 2), "1.0");
  EXPECT_TRUE(f.Checked(1));
  f.ListView1_KeyDown(45, 0);
  EXPECT_EQ(f.Celda(1, 2), "2.0");
  f.ListView1_KeyDown(46, 0);
  f.ListView1_KeyDown(46, 0);
  EXPECT_EQ(f.Celda(1, 2), "0.00");
  EXPECT_FALSE(f.Checked(1));
  // With Shift (shift argument 1) key 45 asks for the quantity. ResponderEntrada queues the
  // answer: "3,5" is read as 3.50, and non-numeric "abc" gives zero.
  dlg_->ResponderEntrada("3,5");
  f.ListView1_KeyDown(45, 1);
  EXPECT_EQ(f.Celda(1, 2), "3.50");
  EXPECT_TRUE(f.Checked(1));
  dlg_->ResponderEntrada("abc");
  f.ListView1_KeyDown(45, 1);
  EXPECT_EQ(f.Celda(1, 2), "0.00");
  // Only the two prompts were recorded; the plain keys asked nothing.
  const auto& r = dlg_->registros();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].texto, "Ingrese la Cantidad del Articulo...");
  EXPECT_EQ(r[0].titulo, "Carga de Datos");
  // Without the quantity keys the same keys do nothing.
  Lib_FrmCons3& g = Abrir("SELECT Codigo, Cantidad FROM PRUEBA_CANT", [](Lib_FrmCons3& d) { d.CheckBoxes = true; });
  g.ListView1_KeyDown(45, 0);
  EXPECT_EQ(g.Celda(1, 2), "   0");
  EXPECT_FALSE(g.Checked(1));
}

// Key 123 (the F12 of the test name) asks whether to report the selected article as missing stock.
// On Yes it inserts one row into V_MV_FALTANTES.
TEST_F(DialogoConsulta, F12InformaUnFaltante) {
  Lib_FrmCons3& f = Abrir("SELECT IdArticulo, Descripcion, PuntoPedido, Stock FROM VT_MA_ARTICULOS ORDER BY IdArticulo");
  EXPECT_TRUE(f.EsArticulos());
  f.SelectedItem(2);
  const QString codigo = f.Celda(2, 1), descripcion = f.Celda(2, 2);
  // The time window allows one second on each side of the call, so the inserted FechaHora must
  // fall between the two bounds.
  const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
  dlg_->Responder(mb::Yes);
  int tecla = 123;
  f.Form_KeyDown(tecla, 0);
  // The handled key is reset to 0 through the reference, so it goes no further.
  EXPECT_EQ(tecla, 0);
  ASSERT_EQ(dlg_->registros().size(), 1u);
  EXPECT_EQ(dlg_->registros()[0].texto,
            "Desea informar el articulo " + codigo + " " + descripcion + "\r\ncomo un faltante de stock?");
  EXPECT_EQ(dlg_->registros()[0].titulo, "Atención!");
  EXPECT_EQ(dlg_->registros()[0].botones, mb::Question | mb::YesNo | mb::DefaultButton2);
  ASSERT_EQ(base_.Contar("V_MV_FALTANTES"), 1);
  // The stored code is the cell padded to 25 characters by FormatearCodigo, and the user is the
  // connection's user.
  EXPECT_EQ(base_.Valor("SELECT IdArticulo FROM V_MV_FALTANTES").ATexto(), gUtil().FormatearCodigo(codigo, 25));
  EXPECT_EQ(base_.Valor("SELECT Descripcion FROM V_MV_FALTANTES").ATexto(), descripcion);
  EXPECT_EQ(base_.Valor("SELECT Usuario FROM V_MV_FALTANTES").ATexto(), gConexion().Usuario());
  const QDateTime cuando = base_.Valor("SELECT FechaHora FROM V_MV_FALTANTES").AFecha();
  EXPECT_TRUE(cuando.isValid());
  EXPECT_GE(cuando, antes);
  EXPECT_LE(cuando, QDateTime::currentDateTime().addSecs(1));

  // No: nothing is written; another key: nothing is asked.
  dlg_->Limpiar();
  dlg_->Responder(mb::No);
  tecla = 123;
  f.Form_KeyDown(tecla, 0);
  tecla = 122;
  f.Form_KeyDown(tecla, 0);
  EXPECT_EQ(tecla, 122);
  EXPECT_EQ(dlg_->registros().size(), 1u);
  EXPECT_EQ(base_.Contar("V_MV_FALTANTES"), 1);
}

// Without a Descripcion column the question shows an empty description after the code, and an
// empty description is stored.
TEST_F(DialogoConsulta, F12SinDescripcionConApostrofeYConError) {
  base_.Ejecutar("CREATE TABLE PRUEBA_ARTICULOS (IdArticulo VARCHAR(25), Nombre NVARCHAR(50))");
  base_.Ejecutar("INSERT INTO PRUEBA_ARTICULOS VALUES ('7', 'x')");
  Lib_FrmCons3& f = Abrir("SELECT IdArticulo, Nombre FROM PRUEBA_ARTICULOS");
  dlg_->Responder(mb::Yes);
  int tecla = 123;
  f.Form_KeyDown(tecla, 0);
  EXPECT_EQ(dlg_->registros().at(0).texto, "Desea informar el articulo 7 \r\ncomo un faltante de stock?");
  EXPECT_EQ(base_.Valor("SELECT Descripcion FROM V_MV_FALTANTES").ATexto(), "");
  EXPECT_EQ(dlg_->registros().size(), 1u);

  base_.Ejecutar("CREATE TABLE PRUEBA2_ARTICULOS (IdArticulo VARCHAR(25), Descripcion NVARCHAR(50))");
  base_.Ejecutar("INSERT INTO PRUEBA2_ARTICULOS VALUES ('8', 'D''Angelo')");
  Lib_FrmCons3& g = Abrir("SELECT IdArticulo, Descripcion FROM PRUEBA2_ARTICULOS");
  dlg_->Responder(mb::Yes);
  tecla = 123;
  g.Form_KeyDown(tecla, 0);
  // A description with an apostrophe is stored as typed, with a single apostrophe.
  EXPECT_EQ(base_.Contar("V_MV_FALTANTES WHERE Descripcion = 'D''Angelo'"), 1);

  // A failed insert is reported with the connection's first error.
  base_.Ejecutar("DROP VIEW V_MV_FALTANTES");
  dlg_->Limpiar();
  dlg_->Responder(mb::Yes);
  tecla = 123;
  g.Form_KeyDown(tecla, 0);
  ASSERT_EQ(dlg_->registros().size(), 2u);
  EXPECT_TRUE(dlg_->registros()[1].texto.contains("V_MV_FALTANTES")) << dlg_->registros()[1].texto.toStdString();
  EXPECT_EQ(dlg_->registros()[1].botones, mb::Critical);
  // The connection's error list is empty after the failure is reported.
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
}

TEST_F(DialogoConsulta, NuevoIniciaElProgramaDeLaTabla) {
  // Copies a helper program next to the application. TAMBLOR_PRUEBA_LINEA names the file it
  // writes, and each case's setting names the program that CmdNuevo starts.
  const QString programa = Programa() + "registrar_linea";
  ASSERT_TRUE(QFile::copy(QStringLiteral(TAMBLOR_BIN_DIR "/registrar_linea"), programa));
  const QString salida = Programa() + "linea.txt";
  Guardar("TAMBLOR_PRUEBA_LINEA", salida);
  struct Caso {
    QString sql;
    const char* ajuste;
    QString parametro;
  };
  // The table's setting picks the program and the parameter: the table name for general tables,
  // "1" for clients, "0" for suppliers, and none for articles.
  for (const Caso& c : {Caso{"SELECT Descripcion, IdRubro FROM V_TA_RUBROS", "TAMBLOR_PROGRAMA_TABLAS", "V_TA_RUBROS"},
                        Caso{"SELECT Razon_Social, Codigo FROM VT_CLIENTES", "TAMBLOR_PROGRAMA_CLIENTES", "1"},
                        Caso{"SELECT Razon_Social, Codigo FROM VT_PROVEEDORES", "TAMBLOR_PROGRAMA_CLIENTES", "0"},
                        Caso{"SELECT Descripcion, Codigo FROM TA_ESTADOS", "TAMBLOR_PROGRAMA_TABLAS", "TA_ESTADOS"},
                        Caso{"SELECT Descripcion FROM VT_MA_ARTICULOS", "TAMBLOR_PROGRAMA_ARTICULOS", ""}}) {
    SCOPED_TRACE(c.sql.toStdString());
    // The output file is removed first, so only this case's run can create it.
    QFile::remove(salida);
    Guardar(c.ajuste, "registrar_linea");
    Lib_FrmCons3& f = Abrir(c.sql);
    f.CmdNuevo_Click();
    // The setting is cleared right after the launch so the next case starts with no program
    // configured.
    Guardar(c.ajuste, "");
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(salida) && t.elapsed() < 10000) QThread::msleep(10);
    QFile l(salida);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly)) << (dlg_->Mensajes().empty() ? "" : dlg_->Mensajes()[0].toStdString());
    // The helper writes "1", then the launcher's parameter string for that parameter, one per
    // line.
    EXPECT_EQ(QString::fromUtf8(l.readAll()), "1\n" + CadenaParametrosLanzador(c.parametro) + "\n");
    EXPECT_TRUE(dlg_->registros().empty());
  }
}

TEST_F(DialogoConsulta, EnterPulsaElBotonConFoco) {
  struct Caso {
    const char* texto;
    // Pointer to the dialog's getter for the button that gets focus in this case.
    QPushButton* (Lib_FrmCons3::*boton)() const;
    int resultado;
    QString valor;
  };
  const std::vector<Caso> casos = {
      {"salta", &Lib_FrmCons3::CmdAceptar, QDialog::Accepted, "  15"},
      {"salta", &Lib_FrmCons3::CmdCancelar, QDialog::Rejected, ""},
  };
  for (const Caso& c : casos) {
    Lib_FrmCons3& f = Abrir("SELECT Descripcion,Codigo FROM TA_ESTADOS");
    f.CampoDevuelto = "Codigo";
    f.show();
    QApplication::setActiveWindow(&f);
    f.CmbSearch(0)->setText(c.texto);
    QPushButton* b = (f.*c.boton)();
    b->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), b) << b->objectName().toStdString();
    // Enter on a focused button presses that button. Accept closes with Accepted and the Salta
    // code "  15"; Cancel closes with Rejected and an empty value.
    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible()) << b->objectName().toStdString();
    EXPECT_EQ(f.result(), c.resultado) << b->objectName().toStdString();
    EXPECT_EQ(f.ValorDevuelto.ATexto(), c.valor) << b->objectName().toStdString();
  }
  // "&Nueva Busqueda" goes back to the first statement and stays open.
  Lib_FrmCons3& f = Abrir("SELECT Descripcion,Codigo FROM TA_ESTADOS");
  f.show();
  QApplication::setActiveWindow(&f);
  f.CmbSearch(0)->setText("salta");
  // F5 narrows the rows to Salta. Enter on Nueva then reloads every row, and the dialog stays
  // open.
  QTest::keyClick(f.CmbSearch(0), Qt::Key_F5);
  ASSERT_EQ(f.ListItemsCount(), 1);
  f.CmdNueva()->setFocus();
  QTest::keyClick(f.CmdNueva(), Qt::Key_Return);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(f.ListItemsCount(), base_.Contar("TA_ESTADOS"));
}

TEST_F(DialogoConsulta, EnterEnLaCajaTomaSoloLaFilaPedida) {
  struct Caso {
    int caja;
    const char* tecleado;
    bool acepta;
    QString valor;
  };
  // Enter in a box accepts only if the whole typed text picks a row.
  const std::vector<Caso> casos = {
      {0, "cordoba", true, "   4"},
      {0, "  SALTA ", true, "  15"},
      {1, "5", true, "   5"},     // a padded code typed without its blanks
      {0, "", true, "   0"},      // an empty box takes the selected row
      {0, "zzz", false, ""},
      {0, "cordx", false, ""},    // "cord" selected Córdoba; "cordx" asks for no row
      {1, "99", false, ""},
  };
  // Each case types real keys into a fresh, shown dialog. A dialog that did not accept is hidden
  // by hand before the next case.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tecleado);
    Lib_FrmCons3& f = Abrir("SELECT Descripcion,Codigo FROM TA_ESTADOS ORDER BY Codigo");
    f.CampoDevuelto = "Codigo";
    f.show();
    QApplication::setActiveWindow(&f);
    QLineEdit* caja = f.CmbSearch(c.caja);
    caja->setFocus();
    QTest::keyClicks(caja, c.tecleado);
    QTest::keyClick(caja, Qt::Key_Return);
    EXPECT_EQ(f.isVisible(), !c.acepta);
    // A dialog still open has result 0. Single choice never fills Valores.
    EXPECT_EQ(f.result(), c.acepta ? QDialog::Accepted : 0);
    EXPECT_EQ(f.ValorDevuelto.ATexto(), c.valor);
    EXPECT_TRUE(f.Valores.isEmpty());
    f.hide();
  }
  // With check boxes Enter in a box accepts the ticked rows, as before.
  Lib_FrmCons3& f = Abrir("SELECT Descripcion,Codigo FROM TA_ESTADOS ORDER BY Codigo",
                          [](Lib_FrmCons3& d) { d.CheckBoxes = true; });
  f.CampoDevuelto = "Codigo";
  f.Checked(3, true);
  f.show();
  QApplication::setActiveWindow(&f);
  f.CmbSearch(0)->setFocus();
  QTest::keyClicks(f.CmbSearch(0), "zzz");
  QTest::keyClick(f.CmbSearch(0), Qt::Key_Return);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.Valores, QStringList{"   2"});
}

TEST_F(DialogoConsulta, MarcarEnTodaListaConCasillas) {
  // A multiple-choice lookup offers "&Marcar"; a single choice does not.
  Lib_ClsCons3& c = gConsultas3();
  // CmdTodos is visible only when Checks asks for check boxes.
  for (bool casillas : {true, false}) {
    SCOPED_TRACE(casillas);
    c.Checks = casillas;
    c.CampoDevuelto = "Codigo";
    AlMostrar([&](Lib_FrmCons3& f) {
      f.show();
      EXPECT_EQ(f.CmdTodos()->isVisible(), casillas);
      if (casillas) {
        // CmdTodos inverts ticks. Row 2 goes off and all others go on, so Valores has one fewer
        // entry than the table has rows.
        f.Checked(2, true);
        QTest::mouseClick(f.CmdTodos(), Qt::LeftButton);
        EXPECT_FALSE(f.Checked(2));
        EXPECT_EQ(f.Checked(1), true);
      }
      f.CmdAceptar_Click();
    });
    c.ConsultaSearch("SELECT Descripcion,Codigo FROM TA_ESTADOS ORDER BY Codigo");
    if (casillas) {
      EXPECT_EQ(c.Valores.size(), base_.Contar("TA_ESTADOS") - 1);
    }
  }
}

TEST_F(DialogoConsulta, ColumnasAngostasNoTapanLosBotones) {
  // The Accept, Cancel and Nueva buttons must keep this left-to-right order without touching, and
  // stay inside the window.
  auto separados = [](Lib_FrmCons3& f) {
    const QRect a = f.CmdAceptar()->geometry(), c = f.CmdCancelar()->geometry(), n = f.CmdNueva()->geometry();
    EXPECT_LT(a.right(), c.left());
    EXPECT_LT(c.right(), n.left());
    EXPECT_GE(a.left(), 0);
    EXPECT_LE(n.right(), f.width());
  };
  // A short code is the only column.
  Lib_FrmCons3& f = Abrir("SELECT Codigo FROM TA_ESTADOS");
  f.show();
  separados(f);
  // The user narrows the column by hand.
  Lib_FrmCons3& g = Abrir("SELECT Descripcion,Codigo FROM TA_ESTADOS");
  g.show();
  // Narrowing the first header section to 5 pixels shrinks the list, and the buttons must still
  // not overlap.
  g.ListView1()->header()->resizeSection(0, 5);
  separados(g);
}

TEST_F(DialogoConsulta, NuevoSinProgramaConfiguradoAvisa) {
  Lib_FrmCons3& f = Abrir("SELECT Descripcion, Codigo FROM TA_ESTADOS");
  // The notice at once: no error dialog, nothing to answer.
  f.CmdNuevo_Click();
  const auto m = dlg_->Mensajes();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0], "Opcion no Implementada!\rComuniquese con su proveedor de sistemas");
}

TEST_F(DialogoConsulta, NuevoArticuloRapidoDevuelveSuCodigo) {
  // The ArticulosPermitealtaAutomatica setting enables the quick article creation that CmdNuevo
  // calls through the installed hook.
  Configurar("ArticulosPermitealtaAutomatica", "SI");
  int llamadas = 0;
  QString codigo;
  InstalarAltaRapidaArticulo([&](Lib_FrmCons3& f) {
    ++llamadas;
    EXPECT_EQ(f.NombreTabla(), "VT_MA_ARTICULOS");
    return codigo;
  });
  Lib_ClsCons3& c = gConsultas3();
  c.CampoDevuelto = "IdArticulo";
  AlMostrar([&](Lib_FrmCons3& f) {
    // An empty code from the hook means nothing was created, so the dialog stays open. A non-empty
    // code is accepted as the returned value.
    f.CmdNuevo_Click();  // nothing created: the dialog stays open
    EXPECT_EQ(f.result(), 0);
    codigo = "  999";
    f.CmdNuevo_Click();
  });
  c.ConsultaSearch("SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS");
  // Removes the hook so later tests fall back to the default behaviour.
  InstalarAltaRapidaArticulo(nullptr);
  EXPECT_EQ(llamadas, 2);
  EXPECT_EQ(c.ValorDevuelto.ATexto(), "  999");
}

TEST_F(DialogoConsulta, F5ConUnCaracterNuloPegadoSeRechazaConUnMensajeClaro) {
  Lib_FrmCons3& f = Abrir("SELECT Descripcion,Codigo FROM TA_ESTADOS ORDER BY Codigo");
  f.show();
  QApplication::setActiveWindow(&f);
  const int todos = f.ListItemsCount();
  const QString antes = f.SentenciaActual();
  // Both boxes must refuse a search text containing a NUL character.
  for (int caja : {0, 1}) {
    SCOPED_TRACE(caja);
    QLineEdit* c = f.CmbSearch(caja);
    c->setFocus();
    c->clear();
    // Pasted from another program: a key cannot type it.
    QGuiApplication::clipboard()->setText(QStringLiteral("Sal") + QChar(u'\0') + QStringLiteral("ta"));
    QTest::keyClick(c, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(TieneCaracterNulo(c->text()));
    dlg_->Limpiar();
    // F5 with a NUL shows only the operator notice. It leaves the statement, the rows and the box
    // text as they were.
    QTest::keyClick(c, Qt::Key_F5);
    ASSERT_EQ(dlg_->registros().size(), 1u);
    EXPECT_EQ(dlg_->registros()[0].texto, MensajeCaracterNulo());
    EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al Operador");
    EXPECT_EQ(f.SentenciaActual(), antes);
    EXPECT_EQ(f.ListItemsCount(), todos);
    // The text stays to be mended; without the NUL the search runs.
    EXPECT_TRUE(TieneCaracterNulo(c->text()));
  }
  QLineEdit* c = f.CmbSearch(0);
  c->setFocus();
  // Ctrl+A selects the whole text so the typed "Salta" replaces it. Without the NUL, F5 runs and
  // narrows the list to one row.
  QTest::keyClick(c, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(c, QStringLiteral("Salta"));
  dlg_->Limpiar();
  QTest::keyClick(c, Qt::Key_F5);
  EXPECT_TRUE(dlg_->registros().empty());
  EXPECT_EQ(f.ListItemsCount(), 1);
}

}  // namespace
}  // namespace tamblor::pruebas
