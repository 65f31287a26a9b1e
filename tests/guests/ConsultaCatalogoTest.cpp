// The guest editor's CONSULTAR on fields tagged with the article and the
// account tables (no field of the editor carries them: the test tags one).
#include "EntornoHuespedes.h"
#include "comun/ImprimirQt.h"

#include "core/Consultas.h"
#include "core/MascaraConsultas.h"
#include "datos/AccesoDatos.h"
#include "datos/AyudaFormularios.h"
#include "guests/Comvix.h"
#include "guests/FrmEditHuespedcfg.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "platform/TextoIngresado.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace tamblor::pruebas {
namespace {

class ConsultaCatalogo : public EntornoHuespedes {
 protected:
  void SetUp() override {
    InstalarConsultas();
    ASSERT_TRUE(programa_.isValid());
    gConsultas().gRutaMascaraConsultas = QDir(programa_.path()).filePath(kArchivoMascaras);
    CrearMascaraConsultas();
    frm_ = std::make_unique<FrmEditHuespedcfg>();
    frm_->Cargar();
  }
  void TearDown() override {
    frm_.reset();
    InstalarFabricaConsultas(nullptr);
  }

  // Tags the field and puts the cursor in it, as a click would.
  QLineEdit* Preparar(const char* dataField, const char* tag, const QString& texto) {
    QLineEdit* t = frm_->Campo(QLatin1String(dataField));
    t->setProperty("Tag", QLatin1String(tag));
    t->setText(texto);
    QFocusEvent foco(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(t, &foco);
    return t;
  }
  // Answers the list dialog with the row whose cell of `columna` is `valor`.
  void Elegir(const QString& columna, const QString& valor) {
    dlg_->ResponderModal([this, columna, valor](QDialog& d) {
      auto& f = static_cast<Lib_FrmCons3&>(d);
      // The lookup class ends the statement with one blank of its own.
      sql_ = f.SentenciaActual().chopped(f.SentenciaActual().endsWith(u' ') ? 1 : 0);
      const int c = f.IndiceColumna(columna);
      for (int i = 1; i <= f.ListItemsCount(); ++i)
        if (f.Celda(i, c).trimmed() == valor) f.SelectedItem(i);
      f.CmdAceptar_Click();
      return f.result();
    });
  }
  void Consultar() {
    QAction* a = frm_->Comvix1()->Accion(QStringLiteral("CONSULTAR"));
    ASSERT_TRUE(a && a->isEnabled());
    a->trigger();
  }

  QTemporaryDir programa_;
  std::unique_ptr<FrmEditHuespedcfg> frm_;
  QString sql_;
};

TEST_F(ConsultaCatalogo, Articulos) {
  QLineEdit* t = Preparar("Localidad", "V_MA_ARTICULOS", QStringLiteral("vermut d'"));
  Elegir(QStringLiteral("IDARTICULO"), QStringLiteral("37"));
  Consultar();
  EXPECT_EQ(sql_, QStringLiteral("SELECT top 1000 VT_MA_ARTICULOS.DESCRIPCION,VT_MA_ARTICULOS.IDARTICULO FROM "
                                 "VT_MA_ARTICULOS with(nolock)   WHERE VT_MA_ARTICULOS.DESCRIPCION LIKE '%vermut%d''%' "));
  EXPECT_EQ(t->text(), QStringLiteral("37"));
}

TEST_F(ConsultaCatalogo, CuentasSegunElCampo) {
  QLineEdit* t = Preparar("Domicilio", "MA_CUENTAS", QStringLiteral("prov"));
  Elegir(QStringLiteral("CODIGO"), QStringLiteral("2.1.02"));
  Consultar();
  EXPECT_EQ(sql_, QStringLiteral("SELECT top 1000 DESCRIPCION,CODIGO FROM ma_cuentas  with(nolock)   WHERE DESCRIPCION "
                                 "LIKE '%prov%' AND   TIPOVISTA = 'PR' "));
  EXPECT_EQ(t->text(), QStringLiteral("2.1.02"));

  // An accounting field lists every account that is no title.
  AyudaFormularios::AsignarCampoDatos(t, QStringLiteral("CuentaContable"));
  t->setText(QStringLiteral("caja"));
  Elegir(QStringLiteral("CODIGO"), QStringLiteral("1.1.02"));
  Consultar();
  EXPECT_EQ(sql_, QStringLiteral("SELECT top 1000 DESCRIPCION,CODIGO FROM ma_cuentas  with(nolock)   WHERE DESCRIPCION "
                                 "LIKE '%caja%' AND   TITULO = 0 "));
  EXPECT_EQ(t->text(), QStringLiteral("1.1.02"));
}

TEST_F(ConsultaCatalogo, UnCaracterNuloPegadoNoLlegaALaConsulta) {
  for (const char* tabla : {"V_MA_ARTICULOS", "MA_CUENTAS"}) {
    SCOPED_TRACE(tabla);
    QLineEdit* t = Preparar("Domicilio", tabla, QString());
    // Pasted from another program: a key cannot type it.
    QGuiApplication::clipboard()->setText(QStringLiteral("prov") + QChar(u'\0') + QStringLiteral("x"));
    QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(TieneCaracterNulo(t->text()));
    // What an earlier lookup chose does not come back either.
    gConsultas3().ValorDevuelto = Variante(QStringLiteral("37"));
    dlg_->Limpiar();
    QTest::keyClick(t, Qt::Key_F3);
    // No list dialog: the notice alone, and the field as it was.
    ASSERT_EQ(dlg_->registros().size(), 1u);
    EXPECT_EQ(dlg_->registros()[0].texto, MensajeCaracterNulo());
    EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al Operador");
    EXPECT_TRUE(TieneCaracterNulo(t->text()));
  }
}

}  // namespace
}  // namespace tamblor::pruebas
