// The list lookup's order over many rows stored in no order: the quick sort
// by a number made of the first characters gives exactly the order of the
// plain comparison, on the model and on the real dialog.
#include "EntornoConsultas.h"

#include "lookup/ModeloConsulta.h"
#include "lookup/VistaConsulta.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "comun/ImprimirQt.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace tamblor::pruebas {
namespace {

// Texts that tie on their first eight characters or differ only in case,
// accents, ñ, codes past the first 256, blanks or their length.
std::vector<QString> TextosDificiles(size_t cuantos, uint32_t semilla) {
  const QStringList piezas{"Álvarez", "alvarez", "ALVAREZ", "Alvarez", "Muñoz", "Munoz", "Muñiz", "MUÑOZ",
                           "Nuñez",   "Oliva",   "Öztürk",  "Łukasz",  "Ωmega", "Zoe",   "",      "Fernández de la Torre",
                           "Fernandez de la Torre", "Çelik", "celik", "año", "ano", "anos", "1000", "999"};
  std::mt19937 azar(semilla);
  std::vector<QString> t;
  for (size_t i = 0; i < cuantos; ++i) {
    QString s = piezas[static_cast<qsizetype>(azar() % piezas.size())];
    if (azar() % 2) s += QStringLiteral(", ") + piezas[static_cast<qsizetype>(azar() % piezas.size())];
    if (azar() % 3 == 0) s += QString::number(azar() % 50);
    t.push_back(s);
  }
  return t;
}

std::vector<int> OrdenEsperado(const std::vector<QString>& t, bool descendente) {
  std::vector<int> orden(t.size());
  std::iota(orden.begin(), orden.end(), 0);
  std::stable_sort(orden.begin(), orden.end(), [&](int x, int y) {
    const int c = ModeloConsulta::Comparar(t[static_cast<size_t>(x)], t[static_cast<size_t>(y)]);
    return descendente ? c > 0 : c < 0;
  });
  return orden;
}

TEST(OrdenConsulta, IgualAlDeLaComparacion) {
  for (uint32_t semilla : {1u, 2u, 3u}) {
    const std::vector<QString> t = TextosDificiles(3000, semilla);
    for (bool descendente : {false, true}) {
      const std::vector<int> orden =
          ModeloConsulta::Orden(t.size(), [&t](size_t i) { return QStringView(t[i]); }, descendente);
      EXPECT_EQ(orden, OrdenEsperado(t, descendente)) << "semilla " << semilla << (descendente ? " desc" : " asc");
    }
  }
  // Rows already in order stay as they are; no rows, no order.
  std::vector<QString> ordenados{"a", "B", "c", "c", "Ñ", "o"};
  EXPECT_EQ(ModeloConsulta::Orden(ordenados.size(), [&](size_t i) { return QStringView(ordenados[i]); }, false),
            (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(ModeloConsulta::Orden(0, [](size_t) { return QStringView(); }, false).empty());
}

class OrdenDialogo : public EntornoConsultas {};

TEST_F(OrdenDialogo, LaConsultaOrdenaFilasGuardadasSinOrden) {
  const std::vector<QString> nombres = TextosDificiles(2500, 7);
  ASSERT_TRUE(base_.Ejecutar("CREATE TABLE PRUEBA_ORDEN (Nombre NVARCHAR(100), Codigo VARCHAR(10))"));
  for (size_t desde = 0; desde < nombres.size(); desde += 250) {
    QString sql = QStringLiteral("INSERT INTO PRUEBA_ORDEN (Nombre, Codigo) VALUES ");
    for (size_t i = desde; i < std::min(nombres.size(), desde + 250); ++i)
      sql += QStringLiteral("%1(N'%2', '%3')").arg(i == desde ? "" : ",", nombres[i], QString::number(i));
    ASSERT_TRUE(base_.Ejecutar(sql));
  }
  // A text longer than the blocks the list packs its texts in.
  const QString largo(70000, u'x');
  ASSERT_TRUE(base_.Ejecutar("CREATE TABLE PRUEBA_LARGO (Codigo VARCHAR(4), Texto NVARCHAR(MAX))"));
  ASSERT_TRUE(base_.Ejecutar(QStringLiteral("INSERT INTO PRUEBA_LARGO VALUES ('1', N'%1'), ('2', N'corto')").arg(largo)));

  // The list shows the first column trimmed, and sorts what it shows.
  std::vector<QString> mostrados;
  for (const QString& n : nombres) mostrados.push_back(n.trimmed());
  std::vector<QString> esperados;
  for (int i : OrdenEsperado(mostrados, false)) esperados.push_back(mostrados[static_cast<size_t>(i)]);
  Lib_ClsCons3& c = gConsultas3();
  c.CampoDevuelto = "Codigo";
  bool visto = false;
  AlMostrar([&](Lib_FrmCons3& f) {
    visto = true;
    f.show();
    ASSERT_EQ(f.ListItemsCount(), static_cast<int>(nombres.size()));
    std::vector<QString> vistos;
    for (int i = 1; i <= f.ListItemsCount(); ++i) vistos.push_back(f.Celda(i, 1));
    EXPECT_EQ(vistos, esperados);
    // ñ after n, whatever the case.
    const auto donde = [&](const QString& t) { return std::find(vistos.begin(), vistos.end(), t) - vistos.begin(); };
    EXPECT_LT(donde("Munoz"), donde("Muñiz"));
    EXPECT_LT(donde("Nuñez"), donde("Oliva"));
    // A click on the header turns the order over; the selected row goes with it.
    f.CmbSearch(0)->setText("Oliva");
    const QString codigo = f.Celda(f.SelectedItem(), 2);
    QHeaderView* h = f.ListView1()->header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2));
    EXPECT_TRUE(f.SortDescendente());
    EXPECT_EQ(f.Celda(f.SelectedItem(), 2), codigo);
    std::vector<QString> inversos;
    for (int i : OrdenEsperado(mostrados, true)) inversos.push_back(mostrados[static_cast<size_t>(i)]);
    vistos.clear();
    for (int i = 1; i <= f.ListItemsCount(); ++i) vistos.push_back(f.Celda(i, 1));
    EXPECT_EQ(vistos, inversos);
    f.ListView1_KeyDown(13, 0);
  });
  c.ConsultaSearch("SELECT Nombre, Codigo FROM PRUEBA_ORDEN");
  EXPECT_TRUE(visto);

  AlMostrar([&](Lib_FrmCons3& f) {
    ASSERT_EQ(f.ListItemsCount(), 2);
    EXPECT_EQ(f.Celda(1, 2), largo);
    EXPECT_EQ(f.Celda(2, 2), "corto");
    EXPECT_EQ(f.ListView1()->model()->index(0, 1).data().toString(), largo);
    f.CmdCancelar_Click();
  });
  c.ConsultaSearch("SELECT Codigo, Texto FROM PRUEBA_LARGO");
}

}  // namespace
}  // namespace tamblor::pruebas
