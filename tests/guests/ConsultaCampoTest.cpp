// CONSULTAR in the guest editor: the lookup of the focused field, its result
// written and checked.
#include "EntornoHuespedes.h"

#include "core/Consultas.h"
#include "core/Globales.h"
#include "core/MascaraConsultas.h"
#include "guests/Comvix.h"
#include "guests/FrmEditHuespedcfg.h"
#include "guests/ReglasHuesped.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Programa.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "comun/ImprimirQt.h"

#include <memory>

namespace tamblor::pruebas {
namespace {

class ConsultaCampo : public EntornoHuespedes {
 protected:
  ConsultaCampo() {
    // As start-up leaves it: the lookup class with its query-mask file.
    FijarCarpetaPrograma(programa_.path());
    InstalarConsultas();
    Lib_ClsCons3& c = gConsultas3();
    c.gConnString = gConexion().CadenaConexion();
    c.gUsarMascarasConsultas = true;
    c.gRutaMascaraConsultas = programa_.path() + "/" + kArchivoMascaras;
    CrearMascaraConsultas();
  }
  ~ConsultaCampo() override {
    frm_.reset();
    ReiniciarConsultas();
    FijarCarpetaPrograma(QString());
  }

  FrmEditHuespedcfg& Abrir(const QString& documento) {
    frm_ = std::make_unique<FrmEditHuespedcfg>();
    frm_->show();
    QApplication::setActiveWindow(frm_.get());
    if (!documento.isEmpty()) {
      QLineEdit* clave = frm_->Campo(QStringLiteral("NroDocumento"));
      clave->setText(documento);
      frm_->CampoValida(clave);
    }
    return *frm_;
  }
  QLineEdit* Campo(const char* dataField) { return frm_->Campo(QLatin1String(dataField)); }
  // CONSULTAR with the focus on the field, as F3 gives it.
  void Consultar(const char* dataField) {
    Campo(dataField)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), Campo(dataField));
    QAction* a = frm_->Comvix1()->Accion(QStringLiteral("CONSULTAR"));
    ASSERT_TRUE(a && a->isEnabled()) << dataField;
    a->trigger();
  }
  void Elegir(std::function<void(Lib_FrmCons3&)> accion) {
    dlg_->ResponderModal([accion = std::move(accion)](QDialog& d) {
      auto* f = dynamic_cast<Lib_FrmCons3*>(&d);
      EXPECT_NE(f, nullptr);
      if (f) accion(*f);
      return d.result();
    });
  }

  // F3 pressed on the field, as the user does.
  void F3(const char* dataField) {
    QApplication::setActiveWindow(frm_.get());
    QLineEdit* c = Campo(dataField);
    c->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), c);
    QTest::keyClick(c, Qt::Key_F3);
  }
  // In the lookup: `texto` typed into search box `caja`, then Enter. When
  // Enter leaves the dialog open, `abierto_` is set and Esc closes it.
  void TeclearYEnter(int caja, const QString& texto) {
    mostrado_ = abierto_ = false;
    Elegir([=, this](Lib_FrmCons3& f) {
      mostrado_ = true;
      f.show();
      QApplication::setActiveWindow(&f);
      QLineEdit* c = f.CmbSearch(caja);
      c->setFocus();
      QTest::keyClicks(c, texto);
      QTest::keyClick(c, Qt::Key_Return);
      abierto_ = f.isVisible();
      if (abierto_) QTest::keyClick(c, Qt::Key_Escape);
    });
  }
  bool mostrado_ = false, abierto_ = false;

  QTemporaryDir programa_;
  std::unique_ptr<FrmEditHuespedcfg> frm_;
};

// The typed search compares as the database does (case and accents
// ignored), and Enter in a search box takes the row only when it is the one
// the text asks for.
TEST_F(ConsultaCampo, EnterEnLaBusquedaTomaLaFilaPedida) {
  Abrir(QString());
  TeclearYEnter(1, "alvarez, romina");
  F3("NroDocumento");
  ASSERT_TRUE(mostrado_);
  EXPECT_FALSE(abierto_);
  EXPECT_EQ(Campo("NroDocumento")->text(), "31476723");
  EXPECT_TRUE(Campo("Nombre")->text().startsWith("Álvarez, Romina")) << Campo("Nombre")->text().toStdString();

  struct Caso {
    int caja;
    QString texto;
    QString escrito;  // the province field afterwards
    QString etiqueta;
    bool quedaAbierto;
  };
  const QString doc = SinReservaActiva();
  Abrir(doc);
  const QString antes = Campo("IdProvincia")->text();
  const QString etiquetaAntes = frm_->findChild<QLabel*>("lblprovincia")->text();
  const std::vector<Caso> casos = {
      {0, "zzz", antes, etiquetaAntes, true},
      {0, "cordx", antes, etiquetaAntes, true},  // "cord" found Córdoba; "cordx" asks for no row
      {0, "cordoba", "4", "Córdoba", false},
      {1, "5", "5", "Corrientes", false},  // the code is stored as "   5"
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    TeclearYEnter(c.caja, c.texto);
    F3("IdProvincia");
    ASSERT_TRUE(mostrado_);
    EXPECT_EQ(abierto_, c.quedaAbierto);
    EXPECT_EQ(Campo("IdProvincia")->text(), c.escrito);
    EXPECT_EQ(frm_->findChild<QLabel*>("lblprovincia")->text(), c.etiqueta);
  }
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

TEST_F(ConsultaCampo, ClaveAbreElHuespedElegido) {
  const QString doc = SinReservaActiva();
  Abrir(QString());
  QString sql;
  Elegir([&](Lib_FrmCons3& f) {
    sql = f.SentenciaInicial();
    EXPECT_EQ(f.CampoDevuelto, "NroDocumento");
    EXPECT_EQ(f.ListItemsCount(), base_.Contar("H_HUESPED"));
    f.CmbSearch(0)->setText(doc);
    f.CmdAceptar_Click();
  });
  Consultar("NroDocumento");
  EXPECT_EQ(sql.trimmed(), "SELECT NroDocumento,Nombre FROM H_HUESPED");
  EXPECT_EQ(Campo("NroDocumento")->text(), doc);
  EXPECT_EQ(Campo("Nombre")->text(), Columna(doc, "Nombre").ATexto());
  EXPECT_FALSE(Campo("NroDocumento")->isEnabled());
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

// The guest chosen with CONSULTAR is loaded like a typed key: what "changed"
// and a save's check compare with is that load.
TEST_F(ConsultaCampo, ElHuespedElegidoEsLaBaseDelEditor) {
  const QString doc = SinReservaActiva();
  Abrir(QString());
  Elegir([&](Lib_FrmCons3& f) {
    f.CmbSearch(0)->setText(doc);
    f.CmdAceptar_Click();
  });
  Consultar("NroDocumento");
  ASSERT_EQ(Campo("NroDocumento")->text(), doc);
  EXPECT_FALSE(frm_->HayCambios());
  Campo("email")->setText("elegido@correo.com");
  EXPECT_TRUE(frm_->HayCambios());
  // Changed on file since the lookup loaded it: the save asks first.
  base_.Ejecutar(QStringLiteral("UPDATE H_HUESPED SET Domicilio = 'Otra 1' WHERE NroDocumento = ") + LiteralSQL(doc));
  dlg_->Responder(mb::Cancel);
  frm_->Comvix1_click("GRABAR");
  EXPECT_EQ(dlg_->Mensajes(), std::vector<QString>{huespedes::PreguntaModificadoEnOtroPuesto(doc)});
  EXPECT_NE(Columna(doc, "email").ATexto(), "elegido@correo.com");
}

TEST_F(ConsultaCampo, ProvinciaEscribeElCodigoYSuDescripcion) {
  Abrir(SinReservaActiva());
  QString sql;
  Elegir([&](Lib_FrmCons3& f) {
    sql = f.SentenciaInicial();
    EXPECT_TRUE(f.Sorted());
    EXPECT_EQ(f.Celda(1, 1), "Buenos Aires");
    f.CmbSearch(0)->setText("mend");
    f.CmdAceptar_Click();
  });
  Consultar("IdProvincia");
  EXPECT_EQ(sql.trimmed(), "select DESCRIPCION,CODIGO from TA_ESTADOS");
  EXPECT_EQ(Campo("IdProvincia")->text(), "12");
  EXPECT_EQ(frm_->findChild<QLabel*>("lblprovincia")->text(), "Mendoza");
  EXPECT_EQ(QApplication::focusWidget(), Campo("idCondIva"));
  EXPECT_TRUE(dlg_->Mensajes().empty());
  EXPECT_TRUE(gConsultas3().CampoDevuelto.isEmpty());

  Elegir([](Lib_FrmCons3& f) {
    f.CmbSearch(0)->setText("DNI");
    f.CmdAceptar_Click();
  });
  Consultar("TipoDocumento");
  EXPECT_EQ(frm_->findChild<QLabel*>("lbltipodoc")->text(), "DNI");
}

TEST_F(ConsultaCampo, CanceladaDejaElCampo) {
  const QString doc = SinReservaActiva();
  Abrir(doc);
  const QString antes = Campo("idCondIva")->text();
  const QString etiqueta = frm_->findChild<QLabel*>("lblcondiva")->text();
  Elegir([](Lib_FrmCons3& f) {
    f.CmbSearch(0)->setText("Monotributo");
    f.CmdCancelar_Click();
  });
  Consultar("idCondIva");
  EXPECT_EQ(Campo("idCondIva")->text(), antes);
  EXPECT_EQ(frm_->findChild<QLabel*>("lblcondiva")->text(), etiqueta);
  EXPECT_EQ(QApplication::focusWidget(), Campo("idCondIva"));
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

// Back from a cancelled lookup the user goes on typing where they were.
TEST_F(ConsultaCampo, CanceladaConservaLoEscritoSinSeleccionarlo) {
  Abrir(QString());
  QLineEdit* clave = Campo("NroDocumento");
  clave->setFocus();
  QTest::keyClicks(clave, "2026");
  Elegir([](Lib_FrmCons3& f) { f.CmdCancelar_Click(); });
  Consultar("NroDocumento");
  // The window system gives the focus back as the editor turns active again.
  QFocusEvent fuera(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(clave, &fuera);
  QFocusEvent dentro(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(clave, &dentro);
  EXPECT_FALSE(clave->hasSelectedText());
  QTest::keyClicks(clave, "5");
  EXPECT_EQ(clave->text(), "20265");
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

TEST_F(ConsultaCampo, OtrasTablasDeLaTabla) {
  struct Caso {
    const char* tag;
    QString buscado;  // typed into the first search box
    QString escrito;
  };
  const std::vector<Caso> casos = {
      {"CLASES_PRECIOS", "Costo", "0"},
      {"CLASES_PRECIOS", "Precio8", "8"},
      {"ESTADOS_CFG", "", ""},
      {"H_TA_TIPOHABITACION", "", ""},
      {"H_MA_HABITACIONES", "", ""},
      {"ConsLotes", "", ""},
  };
  Abrir(SinReservaActiva());
  QLineEdit* email = Campo("email");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tag);
    email->setProperty("Tag", QString::fromLatin1(c.tag));
    email->setText("previo");
    QString primero;
    if (QString(c.tag) != "ConsLotes")
      Elegir([&](Lib_FrmCons3& f) {
        primero = f.Celda(1, 1);
        if (!c.buscado.isEmpty()) f.CmbSearch(0)->setText(c.buscado);
        f.CmdAceptar_Click();
      });
    Consultar("email");
    QString esperado = c.escrito.isEmpty() ? primero.trimmed() : c.escrito;
    if (QString(c.tag) == "ConsLotes") esperado = "previo";
    EXPECT_EQ(email->text(), esperado);
  }
  EXPECT_EQ(email->text(), "previo");
}

TEST_F(ConsultaCampo, FechaDelCalendario) {
  Abrir(SinReservaActiva());
  QLineEdit* email = Campo("email");
  email->setProperty("Tag", QStringLiteral("FECHA"));
  dlg_->ResponderModal([](QDialog& d) {
    d.findChild<QCalendarWidget*>()->setSelectedDate(QDate(2024, 3, 5));
    return int(QDialog::Accepted);
  });
  Consultar("email");
  EXPECT_EQ(gFechaElegida, "05/03/2024");
  EXPECT_EQ(email->text(), "05/03/2024");
  // Cancelled: nothing written.
  email->setText("x");
  Consultar("email");
  EXPECT_EQ(email->text(), "x");
}

TEST_F(ConsultaCampo, SinTagNoSeOfrece) {
  Abrir(SinReservaActiva());
  Campo("Nombre")->setFocus();
  EXPECT_FALSE(frm_->Comvix1()->consultaenabled());
}

}  // namespace
}  // namespace tamblor::pruebas
