// The guest list as the start-up window on a demo database.
#include "EntornoHuespedes.h"

#include "grid/VrDbGrid.h"
#include "guests/FrmEditHuesped.h"
#include "guests/FrmEditHuespedcfg.h"
#include "datos/ComponentesDatos.h"
#include "platform/Programa.h"
#include "platform/VentanaEspera.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <memory>

#include "comun/ImprimirQt.h"

namespace tamblor::pruebas {
namespace {

class ListaHuespedes : public EntornoHuespedes {
 protected:
  ListaHuespedes() {
    FijarCarpetaPrograma(base_.Carpeta());
    lista_ = std::make_unique<FrmEditHuesped>();
    lista_->Form_Load();
  }
  ~ListaHuespedes() override {
    lista_.reset();
    FijarCarpetaPrograma(QString());
  }
  MsFlexGrid& Grilla() { return lista_->VrDbGrid1()->MsFlexGrid(); }
  void Tecla(Qt::Key k) { QTest::keyClick(Grilla().vista(), k); }

  // What the editor showed when it opened; empty when it never opened.
  struct Visto {
    int veces = 0;
    QString id, clave, nombre;
    bool focoEnNombre = false;
  };
  Visto Observar() {
    dlg_->ResponderModal([this](QDialog& d) {
      auto& f = static_cast<FrmEditHuespedcfg&>(d);
      ++visto_.veces;
      visto_.id = f.pIdArticulo;
      visto_.clave = f.Campo("NroDocumento")->text();
      visto_.nombre = f.Campo("Nombre")->text();
      visto_.focoEnNombre = f.focusWidget() == f.Campo("Nombre");
      return int(QDialog::Rejected);
    });
    return {};
  }

  std::unique_ptr<FrmEditHuesped> lista_;
  Visto visto_;
};

TEST_F(ListaHuespedes, MuestraLosHuespedesAlArrancar) {
  EXPECT_EQ(lista_->windowTitle(), "Actualizacion de Huespedes");
  EXPECT_EQ(Grilla().Rows() - 1, base_.Contar("H_HUESPED"));
  EXPECT_EQ(Grilla().TextMatrix(0, 2), "NroDocumento");
  EXPECT_FALSE(Grilla().TextMatrix(1, 2).trimmed().isEmpty());
  EXPECT_FALSE(lista_->findChild<QLabel*>("Lblinfo")->isVisibleTo(lista_.get()));
  EXPECT_FALSE(gEspera().Visible());
  EXPECT_FALSE(lista_->sbStatusBar()->findChild<QLabel*>("BASEDEDATOS")->text().isEmpty());
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

TEST_F(ListaHuespedes, EnterAbreElHuespedConElFocoEnElNombre) {
  Grilla().Row(3);
  const QString doc = Grilla().TextMatrix(3, 2).trimmed();
  Observar();
  Tecla(Qt::Key_Return);
  ASSERT_EQ(visto_.veces, 1);
  EXPECT_EQ(visto_.id, doc);
  EXPECT_EQ(visto_.clave, doc);
  EXPECT_EQ(visto_.nombre, Columna(doc, "Nombre").ATexto());
  EXPECT_TRUE(visto_.focoEnNombre);
}

TEST_F(ListaHuespedes, ElBotonYElDobleClicAbrenElHuesped) {
  Grilla().Row(2);
  const QString doc = Grilla().TextMatrix(2, 2).trimmed();
  Observar();
  lista_->findChild<QPushButton*>("CmdArticulos")->click();
  Observar();
  emit lista_->VrDbGrid1()->MsFlexGridDblClick();
  EXPECT_EQ(visto_.veces, 2);
  EXPECT_EQ(visto_.clave, doc);
  EXPECT_FALSE(visto_.focoEnNombre);
}

TEST_F(ListaHuespedes, OtrasTeclasNoAbrenElEditor) {
  Observar();
  for (Qt::Key k : {Qt::Key_Down, Qt::Key_A, Qt::Key_Space, Qt::Key_F2}) Tecla(k);
  EXPECT_EQ(visto_.veces, 0);
}

TEST_F(ListaHuespedes, UnaListaVaciaNoAbreElEditorDesdeElEncabezado) {
  Observar();
  Grilla().Row(0);
  lista_->CmdArticulos_Click();
  EXPECT_EQ(visto_.veces, 0);
  base_.Ejecutar("DELETE FROM H_RESERVAS_DET");
  base_.Ejecutar("DELETE FROM H_RESERVAS");
  base_.Ejecutar("DELETE FROM H_HUESPED");
  lista_->CargarDatos();
  ASSERT_LE(Grilla().Rows(), 2);  // the header and at most one blank row
  Observar();
  Tecla(Qt::Key_Return);
  lista_->CmdArticulos_Click();
  EXPECT_EQ(visto_.veces, 0);
  EXPECT_EQ(dlg_->registros().size(), 0u);
}

TEST_F(ListaHuespedes, LaListaNoSeRecargaAlCerrarElEditor) {
  Grilla().Row(1);
  const QString doc = Grilla().TextMatrix(1, 2);
  dlg_->ResponderModal([this](QDialog&) {
    base_.Ejecutar("UPDATE H_HUESPED SET NroDocumento = 'CAMBIADO' WHERE ID = 1");
    return int(QDialog::Accepted);
  });
  lista_->CmdArticulos_Click();
  EXPECT_EQ(Grilla().TextMatrix(1, 2), doc);
}

TEST_F(ListaHuespedes, SalirTerminaElPrograma) {
  int codigo = -1;
  InterceptarFinPrograma([&](int c) {
    codigo = c;
    throw ProgramaFinalizado{c};
  });
  EXPECT_THROW(lista_->Form_Unload(), ProgramaFinalizado);
  InterceptarFinPrograma(nullptr);
  EXPECT_EQ(codigo, 0);
}

}  // namespace
}  // namespace tamblor::pruebas
