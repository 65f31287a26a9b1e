// The search-box control on a host form with a list.
#include "lookup/UCSearch.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "comun/ImprimirQt.h"

namespace tamblor::pruebas {
namespace {

// A host form: the control above a list of `columnas` columns, the last one
// for the match numbers when there are several.
class Anfitrion : public ::testing::Test {
 protected:
  // The list and the control are children of host_, which deletes them. Lvw tells the control
  // which list to search and mark.
  void Armar(const std::vector<QStringList>& filas, int columnas) {
    lista_ = new QTreeWidget(&host_);
    lista_->setColumnCount(columnas);
    for (const auto& f : filas) lista_->addTopLevelItem(new QTreeWidgetItem(f));
    uc_ = new UCSearch(&host_);
    uc_->Lvw = lista_;
    auto* capa = new QVBoxLayout(&host_);
    capa->addWidget(uc_);
    capa->addWidget(lista_);
  }
  // Ten rows; "ana" in a sub-item of rows 3, 5 and 9 (1-based).
  void ArmarDiez() {
    // Rows 3 and 5 hold "ana" in column 1, in either case. Some tests also put "Villa Ana" in
    // column 2 of row 9.
    std::vector<QStringList> filas;
    for (int i = 1; i <= 10; ++i) {
      QString nombre = QStringLiteral("Pedro %1").arg(i);
      if (i == 3) nombre = QStringLiteral("ANA Perez");
      if (i == 5) nombre = QStringLiteral("Juliana");
      filas.push_back({QString::number(i), nombre, QStringLiteral("ciudad"), QString()});
    }
    Armar(filas, 4);
  }
  // Markers are read from the last column of every row.
  QStringList Marcas() const {
    QStringList r;
    for (int i = 0; i < lista_->topLevelItemCount(); ++i) r << lista_->topLevelItem(i)->text(lista_->columnCount() - 1);
    return r;
  }
  // This returns 0 when no row is current, since indexOfTopLevelItem gives -1 for null.
  int Elegida() const { return lista_->indexOfTopLevelItem(lista_->currentItem()) + 1; }
  // setText fires the search through the text change without any key events. Tecla sends real keys
  // to the box.
  void Escribir(const QString& t) { uc_->TxtFields()->setText(t); }
  void Tecla(Qt::Key k) { QTest::keyClick(uc_->TxtFields(), k); }

  QWidget host_;
  QTreeWidget* lista_ = nullptr;
  UCSearch* uc_ = nullptr;
};

// The first match is selected. Down and Up move only among matched rows and stop at the last and
// first, and the cursor stays at the end of "ana" (position 3).
TEST_F(Anfitrion, NumeraLasCoincidenciasYLasFlechasLasRecorren) {
  ArmarDiez();
  lista_->topLevelItem(8)->setText(2, QStringLiteral("Villa Ana"));
  Escribir(QStringLiteral("ana"));
  EXPECT_EQ(Marcas(), (QStringList{"", "", "1", "", "5", "", "", "", "9", ""}));
  EXPECT_EQ(Elegida(), 3);
  EXPECT_EQ(uc_->TextoBuscar, QStringLiteral("ana"));
  Tecla(Qt::Key_Down);
  EXPECT_EQ(Elegida(), 5);
  Tecla(Qt::Key_Down);
  EXPECT_EQ(Elegida(), 9);
  Tecla(Qt::Key_Down);
  EXPECT_EQ(Elegida(), 9);
  Tecla(Qt::Key_Up);
  EXPECT_EQ(Elegida(), 5);
  Tecla(Qt::Key_Up);
  EXPECT_EQ(Elegida(), 3);
  EXPECT_EQ(uc_->TxtFields()->cursorPosition(), 3);
}

// With no match, markers are cleared but row 3 stays selected from the previous search.
TEST_F(Anfitrion, SinCoincidenciaLasMarcasQuedanVaciasYLaSeleccionSigue) {
  ArmarDiez();
  Escribir(QStringLiteral("ana"));
  Escribir(QStringLiteral("xyz"));
  EXPECT_EQ(Marcas(), QStringList(10, QString()));
  EXPECT_EQ(Elegida(), 3);
}

TEST_F(Anfitrion, LasMarcasDeLaBusquedaAnteriorNoSeBuscan) {
  // On a list of 2 to 5 columns the marker column is one of sub-items 1 to
  // 4; the markers are emptied first, so "5" finds no row through the "5"
  // that "ana" left on row 5, and the selection stays on row 3.
  ArmarDiez();
  lista_->topLevelItem(8)->setText(2, QStringLiteral("Villa Ana"));
  QLineEdit* caja = uc_->TxtFields();
  caja->clear();
  QTest::keyClicks(caja, QStringLiteral("ana"));
  ASSERT_EQ(Marcas(), (QStringList{"", "", "1", "", "5", "", "", "", "9", ""}));
  // Ctrl+A selects the whole text, so typing "5" replaces "ana".
  QTest::keyClick(caja, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(caja, QStringLiteral("5"));
  ASSERT_EQ(caja->text(), QStringLiteral("5"));
  EXPECT_EQ(Marcas(), QStringList(10, QString()));
  EXPECT_EQ(Elegida(), 3);
}

TEST_F(Anfitrion, SinDistinguirMayusculasNiAcentos) {
  // As the database compares: accents, case, ñ, ü and ç folded.
  Armar({{"1", "Peña", "Córdoba", ""},
         {"2", "Gómez", "Müller", ""},
         {"3", "Françoise", "SALTA", ""},
         {"4", "Nuñez", "", ""}},
        4);
  struct Caso {
    QString texto;
    QStringList marcas;
  };
  // Each case searches again over the same four rows, replacing the previous markers.
  for (const Caso& c : {Caso{"pena", {"1", "", "", ""}}, Caso{"CORDOBA", {"1", "", "", ""}},
                        Caso{"muller", {"", "1", "", ""}}, Caso{"francoise", {"", "", "1", ""}},
                        Caso{"salta", {"", "", "1", ""}}, Caso{"ÑE", {"", "", "", "1"}},
                        Caso{"gomez", {"", "1", "", ""}}}) {
    Escribir(c.texto);
    EXPECT_EQ(Marcas(), c.marcas) << c.texto.toStdString();
  }
}

// Column 0 holds the key and is never searched, so "clave7" matches nothing.
TEST_F(Anfitrion, LaPrimeraColumnaNoSeBusca) {
  ArmarDiez();
  lista_->topLevelItem(6)->setText(0, QStringLiteral("Clave7"));
  Escribir(QStringLiteral("clave7"));
  EXPECT_EQ(Marcas(), QStringList(10, QString()));
  // Row 10's "Pedro 10" is a sub-item: found.
  Escribir(QStringLiteral("pedro 10"));
  EXPECT_EQ(Elegida(), 10);
}

// Empty text marks every row with text in a searched column. Row 2's searched column is empty, so
// it stays unmarked.
TEST_F(Anfitrion, UnTextoVacioEncuentraLasFilasConTexto) {
  Armar({{"1", "a", ""}, {"2", "", ""}, {"3", "b", ""}}, 3);
  Escribir(QStringLiteral("x"));
  Escribir(QString());
  EXPECT_EQ(Marcas(), (QStringList{"1", "", "3"}));
}

// The guide text is shown until the box gets focus. A FocusIn event is also sent directly, so the
// clearing does not depend on the window system granting focus. Typing afterwards is shown in
// black.
TEST_F(Anfitrion, ElTextoGuiaSeBorraAlEntrar) {
  ArmarDiez();
  EXPECT_EQ(uc_->TxtFields()->text(), UCSearch::kTextoGuia);
  host_.show();
  uc_->TxtFields()->setFocus();
  QApplication::processEvents();
  QFocusEvent entra(QEvent::FocusIn);
  QCoreApplication::sendEvent(uc_->TxtFields(), &entra);
  EXPECT_TRUE(uc_->TxtFields()->text().isEmpty());
  QTest::keyClicks(uc_->TxtFields(), QStringLiteral("jul"));
  EXPECT_EQ(Elegida(), 5);
  EXPECT_EQ(uc_->TxtFields()->palette().color(QPalette::Text), QColor(0, 0, 0));
  host_.hide();
}

// With no rows, neither a search nor Image1_Click selects anything.
TEST_F(Anfitrion, UnaListaVaciaNoCambiaNada) {
  Armar({}, 4);
  Escribir(QStringLiteral("ana"));
  EXPECT_EQ(lista_->currentItem(), nullptr);
  uc_->Image1_Click();
  EXPECT_EQ(lista_->currentItem(), nullptr);
}

TEST_F(Anfitrion, MenosDeCincoColumnasYUnaSola) {
  // Three columns: sub-items 1 and 2 only, markers in column 2.
  Armar({{"1", "Ana", ""}, {"2", "Beto", ""}, {"3", "Mariana", ""}}, 3);
  Escribir(QStringLiteral("ana"));
  EXPECT_EQ(Marcas(), (QStringList{"1", "", "3"}));

  // One column: nothing to search, the item's own text stays.
  delete lista_;
  delete uc_;
  delete host_.layout();
  Armar({{"Ana"}, {"Beto"}}, 1);
  Escribir(QStringLiteral("ana"));
  EXPECT_EQ(lista_->topLevelItem(0)->text(0), QStringLiteral("Ana"));
  EXPECT_EQ(lista_->currentItem(), nullptr);
}

// The filter counts Return presses reaching the list and passes them on. The count is checked
// right after the key, with no event loop run, so the key must arrive at once.
TEST_F(Anfitrion, EnterLlegaALaListaEnElMomento) {
  ArmarDiez();
  int enter = 0;
  struct Filtro : QObject {
    int* cuenta;
    explicit Filtro(int* c) : cuenta(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return) ++*cuenta;
      return false;
    }
  } filtro(&enter);
  lista_->installEventFilter(&filtro);
  Escribir(QStringLiteral("ana"));
  Tecla(Qt::Key_Return);
  EXPECT_EQ(enter, 1);
  lista_->removeEventFilter(&filtro);
}

}  // namespace
}  // namespace tamblor::pruebas
