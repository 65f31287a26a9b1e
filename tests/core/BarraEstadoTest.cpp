/*
 * Checks how CargarStatusBar fills the labels of a QStatusBar prepared by CrearPanelesEstado on
 * the connected company base. The first call writes the message, server, user, base, till and
 * version panels, and inserts the till gCaja into V_TA_Cajas when it is missing. Later calls
 * change only the message. Each test sets gCaja before calling, and panels are found by their
 * object names.
 */
#include "EntornoCore.h"

#include "core/BarraEstado.h"
#include "core/Globales.h"
#include "datos/ComponentesDatos.h"
#include "platform/Utilidades.h"

#include <QLabel>
#include <QStatusBar>

using namespace tamblor;
using tamblor::pruebas::EntornoCore;

namespace {

class BarraEstado : public EntornoCore {
 protected:
  void SetUp() override {
    EntornoCore::SetUp();
    ConectarHotel();
    CrearPanelesEstado(&barra);
  }
  // Looks the label up by its object name, the same key CargarStatusBar uses.
  QString Texto(const QString& clave) { return barra.findChild<QLabel*>(clave)->text(); }
  QString Ayuda(const QString& clave) { return barra.findChild<QLabel*>(clave)->toolTip(); }
  int64_t Cajas() { return Valor(QStringLiteral("SELECT COUNT(*) FROM V_TA_Cajas")).AEntero(); }
  QStatusBar barra;
};

TEST_F(BarraEstado, PrimeraLlamadaLlenaLosPanelesYCreaLaCaja) {
  gCaja = QStringLiteral("3");
  CargarStatusBar(&barra, QStringLiteral("Listo"));
  EXPECT_EQ(Texto(kPanelMensaje), QStringLiteral("Listo"));
  EXPECT_EQ(Texto(kPanelServidor), QStringLiteral("Srv: (local)"));
  EXPECT_EQ(Texto(kPanelUsuario), QStringLiteral("Uid: demo"));
  EXPECT_EQ(Texto(kPanelBaseDatos), QStringLiteral("Db: Hotel"));
  // The till code as set, followed by the description a newly created till receives.
  EXPECT_EQ(Texto(kPanelCaja), QStringLiteral("3 CAJA 3"));
  EXPECT_EQ(Texto(kPanelVersion), QStringLiteral("V.%1.%2.%3").arg(kVersionMayor).arg(kVersionMenor).arg(kVersionRevision));
  for (const QString& k : {kPanelServidor, kPanelUsuario, kPanelBaseDatos, kPanelCaja}) EXPECT_EQ(Ayuda(k), Texto(k));
  EXPECT_TRUE(Ayuda(kPanelVersion).isEmpty());
  EXPECT_EQ(Cajas(), 1);
  // The stored id is the code padded by FormatearCodigo to width 4.
  EXPECT_EQ(Valor(QStringLiteral("SELECT IdCajas FROM V_TA_Cajas")).ATexto(), gUtil().FormatearCodigo(QStringLiteral("3"), 4));
  EXPECT_TRUE(guion->registros().empty());
}

TEST_F(BarraEstado, SegundaLlamadaSoloCambiaElMensaje) {
  gCaja = QStringLiteral("2");
  CargarStatusBar(&barra, QStringLiteral("uno"));
  // The server changes between the two calls, yet the panel keeps the old text, showing that the
  // second call rewrites only the message.
  gConexion().Servidor(QStringLiteral("otro"));
  CargarStatusBar(&barra, QStringLiteral("dos"));
  EXPECT_EQ(Texto(kPanelMensaje), QStringLiteral("dos"));
  EXPECT_EQ(Texto(kPanelServidor), QStringLiteral("Srv: (local)"));
  EXPECT_EQ(Cajas(), 1);
}

TEST_F(BarraEstado, CajaVaciaPasaASerUno) {
  // An empty gCaja is turned into "1" before anything else.
  CargarStatusBar(&barra, QString());
  EXPECT_EQ(gCaja, QStringLiteral("1"));
  EXPECT_EQ(Texto(kPanelCaja), QStringLiteral("1 CAJA 1"));
}

TEST_F(BarraEstado, CajaExistenteNoSeInserta) {
  // A till that already has a description shows that description, and no second row is inserted.
  Ejecutar(QStringLiteral("INSERT INTO V_TA_Cajas (IdCajas, Descripcion) VALUES ('%1', 'Recepción')")
               .arg(gUtil().FormatearCodigo(QStringLiteral("4"), 4)));
  gCaja = QStringLiteral("4");
  CargarStatusBar(&barra, QString());
  EXPECT_EQ(Texto(kPanelCaja), QStringLiteral("4 Recepción"));
  EXPECT_EQ(Cajas(), 1);
}

TEST_F(BarraEstado, CajaConApostrofeNoRompeLaSentencia) {
  // The apostrophe survives both into the stored description and onto the panel.
  gCaja = QStringLiteral("9'");
  CargarStatusBar(&barra, QString());
  EXPECT_EQ(Valor(QStringLiteral("SELECT Descripcion FROM V_TA_Cajas")).ATexto(), QStringLiteral("CAJA 9'"));
  EXPECT_EQ(Texto(kPanelCaja), QStringLiteral("9' CAJA 9'"));
}

TEST_F(BarraEstado, PanelFaltanteSeSalta) {
  // A bar holding only the message and till labels: the absent panels are passed over without
  // failing.
  QStatusBar incompleta;
  auto* mensaje = new QLabel(&incompleta);
  mensaje->setObjectName(kPanelMensaje);
  auto* caja = new QLabel(&incompleta);
  caja->setObjectName(kPanelCaja);
  CargarStatusBar(&incompleta, QStringLiteral("m"));
  EXPECT_EQ(mensaje->text(), QStringLiteral("m"));
  EXPECT_EQ(caja->text(), QStringLiteral("1 CAJA 1"));
}

}  // namespace
