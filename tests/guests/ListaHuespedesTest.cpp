// The guest list as the start-up window on a demo database.
#include "EntornoHuespedes.h"

#include "db/CrearBase.h"
#include "grid/VrDbGrid.h"
#include "guests/FrmEditHuesped.h"
#include "guests/FrmEditHuespedcfg.h"
#include "datos/ComponentesDatos.h"
#include "platform/Programa.h"
#include "platform/VentanaEspera.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <memory>

#include "comun/ImprimirQt.h"
#include "comun/PaginaDanada.h"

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

TEST_F(ListaHuespedes, EnterEnElBotonAbreElHuesped) {
  lista_->show();
  QApplication::setActiveWindow(lista_.get());
  Grilla().Row(3);
  const QString doc = Grilla().TextMatrix(3, 2).trimmed();
  auto* boton = lista_->findChild<QPushButton*>("CmdArticulos");
  boton->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), boton);
  Observar();
  QTest::keyClick(boton, Qt::Key_Return);
  EXPECT_EQ(visto_.veces, 1);
  EXPECT_EQ(visto_.clave, doc);
}

TEST_F(ListaHuespedes, OtrasTeclasNoAbrenElEditor) {
  Observar();
  for (Qt::Key k : {Qt::Key_Down, Qt::Key_A, Qt::Key_Space, Qt::Key_F2}) Tecla(k);
  EXPECT_EQ(visto_.veces, 0);
}

TEST_F(ListaHuespedes, UnaListaVaciaAbreElEditorParaElPrimerHuesped) {
  base_.Ejecutar("DELETE FROM H_RESERVAS_DET");
  base_.Ejecutar("DELETE FROM H_RESERVAS");
  base_.Ejecutar("DELETE FROM H_HUESPED");
  lista_->CargarDatos();
  ASSERT_LE(Grilla().Rows(), 2);  // the header and at most one blank row
  // Enter, the button and the double click all open it empty, never with a
  // header text as its key.
  for (int i = 0; i < 2; ++i) Observar();
  Tecla(Qt::Key_Return);
  lista_->CmdArticulos_Click();
  EXPECT_EQ(visto_.veces, 2);
  EXPECT_TRUE(visto_.id.isEmpty());
  EXPECT_TRUE(visto_.clave.isEmpty());
  EXPECT_TRUE(dlg_->Mensajes().empty());

  // The receptionist types the first guest and saves it.
  dlg_->ResponderModal([](QDialog& d) {
    auto& f = static_cast<FrmEditHuespedcfg&>(d);
    f.ConsultarPadron = [](FrmEditHuespedcfg&) {};  // not on the registry
    QLineEdit* clave = f.Campo("NroDocumento");
    EXPECT_TRUE(clave->isEnabled());
    EXPECT_FALSE(f.Campo("Nombre")->isEnabled());
    clave->setText("27111222");
    QTest::keyClick(clave, Qt::Key_Return);
    f.Campo("Nombre")->setText("Primera Huesped");
    f.Campo("Telefonos")->setText("11-4000-0000");
    f.Comvix1_click("GRABAR");
    return int(QDialog::Accepted);
  });
  emit lista_->VrDbGrid1()->MsFlexGridDblClick();
  EXPECT_TRUE(dlg_->Mensajes().empty());
  EXPECT_EQ(Columna("27111222", "Nombre").ATexto(), "Primera Huesped");
}

TEST_F(ListaHuespedes, UnApostrofeSobreviveALaEdicion) {
  const QString doc =
      base_.Valor("SELECT MIN(NroDocumento) FROM H_HUESPED WHERE Nombre LIKE '%''%' OR Domicilio LIKE '%''%'").ATexto();
  ASSERT_FALSE(doc.isEmpty());
  const QString nombre = Columna(doc, "Nombre").ATexto(), domicilio = Columna(doc, "Domicilio").ATexto();
  // The search puts the guest on the first row.
  lista_->VrDbGrid1()->findChild<QLineEdit*>("txtBuscar")->setText(doc);
  lista_->VrDbGrid1()->BuscarEnGrid();
  ASSERT_EQ(Grilla().TextMatrix(1, 2).trimmed(), doc);
  Grilla().Row(1);
  dlg_->ResponderModal([](QDialog& d) {
    auto& f = static_cast<FrmEditHuespedcfg&>(d);
    f.Comvix1_click("GRABAR");
    EXPECT_TRUE(f.pAceptar);
    return int(QDialog::Accepted);
  });
  lista_->CmdArticulos_Click();
  EXPECT_TRUE(dlg_->Mensajes().empty());
  EXPECT_EQ(Columna(doc, "Nombre").ATexto(), nombre);
  EXPECT_EQ(Columna(doc, "Domicilio").ATexto(), domicilio);
}

TEST_F(ListaHuespedes, UnaClaveConApostrofeSeEncuentraTrasGrabarla) {
  dlg_->ResponderModal([](QDialog& d) {
    auto& f = static_cast<FrmEditHuespedcfg&>(d);
    f.ConsultarPadron = [](FrmEditHuespedcfg&) {};
    f.Campo("NroDocumento")->setText("D'1");
    f.CampoValida(f.Campo("NroDocumento"));
    f.Campo("Nombre")->setText("Clave Rara");
    f.Campo("Telefonos")->setText("1");
    f.Comvix1_click("GRABAR");
    return int(QDialog::Accepted);
  });
  Grilla().Row(0);
  lista_->CmdArticulos_Click();
  ASSERT_TRUE(Existe("D'1"));
  // Opened again by its key, it is the same guest, not a new one.
  lista_->VrDbGrid1()->findChild<QLineEdit*>("txtBuscar")->setText("D'1");
  lista_->VrDbGrid1()->BuscarEnGrid();
  ASSERT_EQ(Grilla().TextMatrix(1, 2).trimmed(), "D'1");
  Grilla().Row(1);
  Observar();
  lista_->CmdArticulos_Click();
  EXPECT_EQ(visto_.nombre, "Clave Rara");
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

// A folder of 5,000 guests: the list never shows more than 2000, whatever
// the page size, and offers no page beyond them.
TEST_F(ListaHuespedes, NuncaMuestraMasDe2000Huespedes) {
  ASSERT_EQ(datos::GenerarHuespedes(base_.Conexion(), 5000 - base_.Contar("H_HUESPED"), 7).toStdString(), "");
  ASSERT_EQ(base_.Contar("H_HUESPED"), 5000);
  lista_->CargarDatos();
  VrDbGrid* g = lista_->VrDbGrid1();
  EXPECT_EQ(g->TotalRegistros(), 2000);
  EXPECT_EQ(g->UltimaPagina(), 1);
  EXPECT_EQ(Grilla().Rows() - 1, 2000);
  // The page size typed into the focused combo: 1500 gives a second page of 500.
  auto* combo = g->findChild<QComboBox*>("CboRegistros");
  lista_->show();
  QApplication::setActiveWindow(lista_.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(lista_.get()));
  combo->setFocus();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  combo->setEditText(QString());
  QTest::keyClicks(QApplication::focusWidget(), "1500");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(g->Pagesize(), 1500);
  EXPECT_EQ(g->UltimaPagina(), 2);
  EXPECT_EQ(Grilla().Rows() - 1, 1500);
  g->cmdSiguiente_Click();
  EXPECT_EQ(Grilla().Rows() - 1, 500);
  EXPECT_EQ(Grilla().TextMatrix(500, 0), "2000");
  g->cmdSiguiente_Click();
  EXPECT_EQ(g->PaginaActual(), 2);
  EXPECT_TRUE(dlg_->Mensajes().empty());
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

// Start-up on a data file with a damaged page of guests (its header and
// schema intact, so that opening finds nothing): the list's load meets it,
// and it is told as a damaged file at opening is: one box that names the
// file, in the error log too, and the program ends there (no window on an
// empty grid); the damaged page is left as it was.
TEST_F(EntornoHuespedes, UnaPaginaDanadaDetieneElInicioConUnAviso) {
  QTemporaryDir temporal;
  qputenv("TEMP", temporal.path().toUtf8());
  AccesoDatos& cn = gConexion();
  cn.Conectado(false);
  qint64 desde = 0, largo = 0;
  DanarPaginaDeTabla(base_.Archivo(), QStringLiteral("H_HUESPED"), &desde, &largo);
  QFile archivo(base_.Archivo());
  ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
  const QByteArray antes = archivo.readAll();
  archivo.close();
  cn.Conectar();
  ASSERT_TRUE(cn.Conectado()) << cn.ConexionADO().Errors().Texto().toStdString();

  FijarCarpetaPrograma(base_.Carpeta());
  // What there was when the program ended: the test's interceptor cannot
  // stop the start-up's own steps from going on after it.
  struct Final {
    int codigo = -1;
    std::vector<DialogosGuionados::Registro> cajas;
    QString log;
  } final;
  const QString rutaLog = temporal.filePath(QStringLiteral("VRERR.LOG"));
  InterceptarFinPrograma([&](int c) {
    if (final.codigo < 0) {
      final.codigo = c;
      final.cajas = dlg_->registros();
      QFile log(rutaLog);
      if (log.open(QIODevice::ReadOnly)) final.log = QString::fromLatin1(log.readAll());
    }
    throw ProgramaFinalizado{c};
  });
  dlg_->Responder(mb::Abort);
  {
    FrmEditHuesped lista;
    lista.Form_Load();
  }
  InterceptarFinPrograma(nullptr);
  FijarCarpetaPrograma(QString());
  EXPECT_EQ(final.codigo, 1);
  ASSERT_EQ(final.cajas.size(), 1u);
  const QString aviso = final.cajas[0].texto;
  EXPECT_TRUE(aviso.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (5172) El archivo ") +
                               QDir::toNativeSeparators(base_.Archivo()) +
                               QStringLiteral(" de la base de datos 'Hotel' está dañado: no se puede usar.")))
      << aviso.toStdString();
  const QString& lineas = final.log;
  EXPECT_EQ(lineas.count(QStringLiteral("\r\n")), 1) << lineas.toStdString();
  EXPECT_TRUE(lineas.contains(QStringLiteral("Error (5172) El archivo "))) << lineas.toStdString();
  EXPECT_TRUE(lineas.contains(QStringLiteral("Respondió : Abortar"))) << lineas.toStdString();
  // Nothing is mended or cut: the damaged page stays as it was. (The access
  // record, written before the list met the damage, stays as well.) The
  // list took the program's connection with it.
  gConexion().Conectado(false);
  ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
  const QByteArray despues = archivo.readAll();
  EXPECT_EQ(despues.size(), antes.size());
  EXPECT_EQ(despues.mid(desde, largo), antes.mid(desde, largo));
  qunsetenv("TEMP");
}

}  // namespace
}  // namespace tamblor::pruebas
