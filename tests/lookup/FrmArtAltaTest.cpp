// The quick new-article form on the demo database, with the article-code
// service played by a local server on 127.0.0.1.
#include "lookup/FrmArtAlta.h"

#include "comun/BaseDePrueba.h"
#include "comun/Guion.h"
#include "comun/ServidorCrudo.h"
#include "comun/ServidorPrueba.h"
#include "core/Ajustes.h"
#include "core/Globales.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "platform/Componentes.h"
#include "platform/Dialogos.h"
#include "platform/TextoIngresado.h"
#include "platform/Utilidades.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "comun/ImprimirQt.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tamblor;
using tamblor::pruebas::BaseDePrueba;
using tamblor::pruebas::ServidorPrueba;

namespace {

// IdArticulo keys are the number run through FormatearCodigo with width 25, so Clave(38) gives the
// key the queries compare against.
QString Clave(long long n) { return gUtil().FormatearCodigo(QString::number(n), 25); }

// What the service stand-in received.
struct Pedido {
  std::string target;  // path and query as sent
  // The decoded query parameters; each is empty when the request did not carry it.
  std::string opcion, codigo, desc;
};

// Each test starts from reset globals, a scripted dialog answerer and a local HTTP server whose
// handler records every request and answers with whatever Responder last set.
class ArtAlta : public ::testing::Test {
 protected:
  void SetUp() override {
    ReiniciarGlobales();
    guion_ = &pruebas::InstalarGuion();
    // The handler runs on the server's thread, so the request list and reply settings are touched
    // only under m_.
    servidor_.Servidor().Get("/ws/inicio.php", [this](const httplib::Request& req, httplib::Response& res) {
      int demora = 0;
      {
        std::lock_guard<std::mutex> l(m_);
        pedidos_.push_back({req.target, req.get_param_value("opcion"), req.get_param_value("codigo"),
                            req.get_param_value("desc")});
        res.status = estado_;
        res.set_content(cuerpo_, tipo_);
        demora = demoraMs_;
      }
      // The sleep happens after the lock is released, so Pedidos and Responder on the test thread
      // are not held up by a slow reply.
      if (demora > 0) std::this_thread::sleep_for(std::chrono::milliseconds(demora));
    });
    ASSERT_TRUE(servidor_.Iniciar());
  }
  // The server is stopped before globals are reset, and a fresh answerer drops any replies a test
  // queued but did not use.
  void TearDown() override {
    servidor_.Detener();
    InstalarDialogos(std::make_unique<DialogosGuionados>());
    ReiniciarGlobales();
  }

  // The settings hold for every later request until changed, so looping tests call this once per
  // case.
  void Responder(const std::string& cuerpo, int estado = 200, const char* tipo = "application/json", int demoraMs = 0) {
    std::lock_guard<std::mutex> l(m_);
    cuerpo_ = cuerpo;
    estado_ = estado;
    tipo_ = tipo;
    demoraMs_ = demoraMs;
  }
  // Returns a copy taken under the lock, so the caller can inspect it while the handler may still
  // append.
  std::vector<Pedido> Pedidos() {
    std::lock_guard<std::mutex> l(m_);
    return pedidos_;
  }

  // The form aimed at the stand-in.
  std::unique_ptr<FrmArtAlta> Formulario(long tiempoMs = 3000) {
    auto f = std::make_unique<FrmArtAlta>();
    f->Maestra = ConsultaBaseMaestra(AjustesMaestra{servidor_.Base(), tiempoMs});
    return f;
  }
  void Llenar(FrmArtAlta& f, const QString& codigo, const QString& descripcion, const QString& precio = {}) {
    f.Campo(QStringLiteral("Codigo"))->setText(codigo);
    f.Campo(QStringLiteral("Descripcion"))->setText(descripcion);
    f.Campo(QStringLiteral("Precio"))->setText(precio);
  }
  int64_t Articulos() { return base_.Contar(QStringLiteral("MA_ARTICULOS")); }
  QString Texto(const QString& sql) { return base_.Valor(sql).ATexto(); }

  // The demo data is what makes SiguienteNumeroArticulo return 38 in the tests below.
  BaseDePrueba base_{{.demo = true, .conexionGlobal = true}};
  ServidorPrueba servidor_;
  DialogosGuionados* guion_ = nullptr;

 private:
  // Guards every field after it; they are shared between the test thread and the server's handler.
  std::mutex m_;
  std::vector<Pedido> pedidos_;
  std::string cuerpo_;
  int estado_ = 200;
  const char* tipo_ = "application/json";
  int demoraMs_ = 0;
};

// ---- F7: the article-code service ---------------------------------------------

TEST_F(ArtAlta, RespuestasDelServicio) {
  // Each case pairs a reply with the result ObtenerDescMaestra must give and with what F7 then
  // leaves in the Descripcion field and the status label.
  struct Caso {
    const char* nombre;
    std::string cuerpo;
    int estado;
    const char* tipo;
    bool error;
    QString descripcion;  // the field afterwards (it held "antes")
    QString proceso;
  };
  // A usable description is trimmed, so "  Leche entera 1 l " becomes "Leche entera 1 l". A blank
  // body, an empty array or a blank description clears the field with kMaestraNoExiste. An HTTP
  // 500, non-JSON or broken JSON keeps "antes".
  const std::vector<Caso> casos = {
      {"objeto", R"({"Codigo":"7791234567890","Descripcion":"  Leche entera 1 l "})", 200, "application/json", false,
       "Leche entera 1 l", kMaestraCorrecto},
      {"entre corchetes", R"([{"Descripcion":"Yerba [suave] 1 kg"}])", 200, "application/json", false,
       "Yerba [suave] 1 kg", kMaestraCorrecto},
      {"vacia", "  ", 200, "text/plain", true, "", kMaestraNoExiste},
      {"arreglo vacio", "[]", 200, "application/json", true, "", kMaestraNoExiste},
      {"sin descripcion", R"({"Descripcion":"  "})", 200, "application/json", true, "", kMaestraNoExiste},
      {"pagina de error", "<html><body><h1>500 Internal Server Error</h1></body></html>", 500, "text/html", true,
       "antes", kMaestraEstado.arg(500)},
      {"no es JSON", "<html>hola</html>", 200, "text/html", true, "antes", kMaestraNoValida},
      {"JSON roto", R"({"Descripcion":"x")", 200, "application/json", true, "antes", kMaestraNoValida},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Responder(c.cuerpo, c.estado, c.tipo);
    auto f = Formulario();
    Llenar(*f, QStringLiteral("7791234567890"), QStringLiteral("antes"));
    bool error = false;
    QString mensaje;
    // The code carries surrounding spaces, yet the first recorded target ends in
    // codigo=7791234567890, so the call trims before sending.
    const QString d = f->ObtenerDescMaestra(QStringLiteral(" 7791234567890 "), error, mensaje);
    EXPECT_EQ(error, c.error);
    // On error the return value is empty even where F7 leaves "antes" in the field; on success the
    // message is empty.
    EXPECT_EQ(d, c.error ? QString() : c.descripcion);
    EXPECT_EQ(mensaje, c.error ? c.proceso : QString());
    // The button's path, as F7 runs it.
    f->Form_KeyDown(118, 0);
    EXPECT_EQ(f->Campo(QStringLiteral("Descripcion"))->text(), c.descripcion);
    EXPECT_EQ(f->LblProceso()->text(), c.proceso);
  }
  // No case shows a dialog: service failures appear only in the status label.
  EXPECT_TRUE(guion_->registros().empty());
  const auto pedidos = Pedidos();
  ASSERT_FALSE(pedidos.empty());
  EXPECT_EQ(pedidos.front().target, "/ws/inicio.php?opcion=GetCodigo&codigo=7791234567890");
}

TEST_F(ArtAlta, ServicioLentoOAusente) {
  // A 700 ms delay against the 200 ms timeout given below makes the form give up and report
  // kMaestraTiempoAgotado, keeping "antes".
  Responder(R"({"Descripcion":"tarde"})", 200, "application/json", 700);
  auto f = Formulario(200);
  Llenar(*f, QStringLiteral("779"), QStringLiteral("antes"));
  f->Form_KeyDown(118, 0);
  EXPECT_EQ(f->LblProceso()->text(), kMaestraTiempoAgotado);
  EXPECT_EQ(f->Campo(QStringLiteral("Descripcion"))->text(), QStringLiteral("antes"));

  // A closed local port refuses the connection at once, which is reported as kMaestraSinConexion
  // rather than as a timeout.
  f->Maestra = ConsultaBaseMaestra(AjustesMaestra{QStringLiteral("http://127.0.0.1:%1").arg(pruebas::PuertoCerrado()), 2000});
  f->Form_KeyDown(118, 0);
  EXPECT_EQ(f->LblProceso()->text(), kMaestraSinConexion);

  // An address reserved for documentation, so nothing answers there; the form reports
  // kMaestraDireccion for it.
  f->Maestra = ConsultaBaseMaestra(AjustesMaestra{QStringLiteral("http://192.0.2.1"), 2000});
  f->Form_KeyDown(118, 0);
  EXPECT_EQ(f->LblProceso()->text(), kMaestraDireccion);
  EXPECT_TRUE(guion_->registros().empty());
}

TEST_F(ArtAlta, ServicioSinConfigurar) {
  // With the URL variable gone and the settings reread, a new form's Maestra is not configured and
  // F7 sends no request.
  qunsetenv("TAMBLOR_MAESTRA_URL");
  ReiniciarAjustes();
  auto f = std::make_unique<FrmArtAlta>();
  EXPECT_FALSE(f->Maestra.Configurada());
  Llenar(*f, QStringLiteral("7791234567890"), QStringLiteral("antes"));
  f->Form_KeyDown(118, 0);
  EXPECT_EQ(f->LblProceso()->text(), kMaestraSinConfigurar);
  EXPECT_EQ(f->Campo(QStringLiteral("Descripcion"))->text(), QStringLiteral("antes"));
  EXPECT_TRUE(Pedidos().empty());

  // The settings give the address and the time.
  qputenv("TAMBLOR_MAESTRA_URL", (servidor_.Base() + "/").toUtf8());
  // "1.5" is in seconds and ends up as 1500 ms; the "2" KB limit ends up as 2048 bytes, as the
  // checks below expect.
  qputenv("TAMBLOR_MAESTRA_TIEMPO", "1.5");
  ReiniciarAjustes();
  qputenv("TAMBLOR_RESPUESTA_MAXIMA_KB", "2");
  ReiniciarAjustes();
  // The values are captured before the variables are removed and the settings reread, so later
  // tests see none of them.
  const AjustesMaestra a = LeerAjustesMaestra();
  qunsetenv("TAMBLOR_MAESTRA_URL");
  qunsetenv("TAMBLOR_MAESTRA_TIEMPO");
  qunsetenv("TAMBLOR_RESPUESTA_MAXIMA_KB");
  ReiniciarAjustes();
  // The "/" appended to the URL above is not kept in direccionBase.
  EXPECT_EQ(a.direccionBase, servidor_.Base());
  EXPECT_EQ(a.tiempoMs, 1500);
  EXPECT_EQ(a.limiteBytes, 2048);
}

// A reply past the limit is not read: the user is told, the field stays.
TEST_F(ArtAlta, RespuestaDemasiadoGrande) {
  // A body of more than 3000 bytes against the 1024-byte limit passed as the third field of
  // AjustesMaestra below.
  Responder(R"({"Descripcion":")" + std::string(3000, 'x') + R"("})");
  auto f = std::make_unique<FrmArtAlta>();
  f->Maestra = ConsultaBaseMaestra(AjustesMaestra{servidor_.Base(), 3000, 1024});
  Llenar(*f, QStringLiteral("779"), QStringLiteral("antes"));
  bool error = false;
  QString mensaje;
  EXPECT_EQ(f->ObtenerDescMaestra(QStringLiteral("779"), error, mensaje), QString());
  EXPECT_TRUE(error);
  EXPECT_TRUE(mensaje.contains(QStringLiteral("tamaño máximo"))) << mensaje.toStdString();
  f->Form_KeyDown(118, 0);
  // F7 shows the same size message that ObtenerDescMaestra returned.
  EXPECT_EQ(f->LblProceso()->text(), mensaje);
  EXPECT_EQ(f->Campo(QStringLiteral("Descripcion"))->text(), QStringLiteral("antes"));
  EXPECT_TRUE(guion_->registros().empty());
}

TEST_F(ArtAlta, CodigoVacioAvisa) {
  auto f = Formulario();
  bool error = false;
  QString mensaje;
  // A blank code is refused before any request, with one critical "Aviso al Operador" box.
  EXPECT_EQ(f->ObtenerDescMaestra(QStringLiteral("   "), error, mensaje), QString());
  EXPECT_TRUE(error);
  EXPECT_EQ(mensaje, kMaestraSinCodigo);
  ASSERT_EQ(guion_->registros().size(), 1u);
  EXPECT_EQ(guion_->registros()[0].texto, kMaestraSinCodigoAviso);
  EXPECT_EQ(guion_->registros()[0].botones, mb::Critical);
  EXPECT_EQ(guion_->registros()[0].titulo, QStringLiteral("Aviso al Operador"));
  EXPECT_TRUE(Pedidos().empty());
}

TEST_F(ArtAlta, ValoresDeLaDireccionVanCodificados) {
  Responder(R"({"Descripcion":"Café & té"})");
  auto f = Formulario();
  Llenar(*f, QStringLiteral("A&B 1?x=ñ"), QString());
  f->Form_KeyDown(118, 0);
  EXPECT_EQ(f->Campo(QStringLiteral("Descripcion"))->text(), QStringLiteral("Café & té"));
  const auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  // Reserved characters are percent-encoded and ñ goes as its two UTF-8 bytes, so the server
  // decodes codigo back to exactly what was typed.
  EXPECT_EQ(pedidos[0].target, "/ws/inicio.php?opcion=GetCodigo&codigo=A%26B%201%3Fx%3D%C3%B1");
  EXPECT_EQ(pedidos[0].opcion, "GetCodigo");
  EXPECT_EQ(pedidos[0].codigo, "A&B 1?x=ñ");
}

// ---- F2: creating the article -------------------------------------------------

TEST_F(ArtAlta, AltaConTeclas) {
  // Guards the premise of the expected "38" below.
  ASSERT_EQ(SiguienteNumeroArticulo(), 38);
  auto f = Formulario();
  f->show();
  QTest::keyClicks(f->Campo(QStringLiteral("Codigo")), QStringLiteral("7790001112223"));
  QTest::keyClick(f->Campo(QStringLiteral("Codigo")), Qt::Key_Return);
  QTest::keyClicks(f->Campo(QStringLiteral("Descripcion")), QStringLiteral("Cafe D'Oro"));
  // Typed in local format, with a period for thousands and a comma for decimals; ConListaDePrecios
  // shows the same text stored as 1234.5.
  QTest::keyClicks(f->Campo(QStringLiteral("Precio")), QStringLiteral("1.234,5"));
  QTest::keyClick(f->Campo(QStringLiteral("Precio")), Qt::Key_F2);
  EXPECT_TRUE(f->pAceptar);
  EXPECT_EQ(f->CodArtNuevo, QStringLiteral("38"));
  EXPECT_EQ(f->result(), QDialog::Accepted);
  EXPECT_FALSE(f->isVisible());
  // Bar code, description, IdUnidad "   1" and the four flags UsaSerie, UsaLote, Exento and
  // Suspendido, all 0, joined into one row.
  EXPECT_EQ(Texto(QStringLiteral("SELECT CodigoBarra || '|' || Descripcion || '|' || IdUnidad || '|' || UsaSerie || "
                                 "UsaLote || Exento || Suspendido FROM MA_ARTICULOS WHERE IdArticulo = '%1'")
                      .arg(Clave(38))),
            QStringLiteral("7790001112223|Cafe D'Oro|   1|0000"));
  // No list: no price row and no registration.
  EXPECT_EQ(base_.Contar(QStringLiteral("MA_PRECIOS WHERE IdArticulo = '%1'").arg(Clave(38))), 0);
  // Without pIdLista no InsCodigo request is sent.
  EXPECT_TRUE(Pedidos().empty());
  EXPECT_TRUE(guion_->registros().empty());

  // ESC closes without accepting.
  auto g = Formulario();
  g->show();
  // Escape leaves the form rejected with no number, whichever field has focus.
  QTest::keyClick(g->Campo(QStringLiteral("Descripcion")), Qt::Key_Escape);
  EXPECT_FALSE(g->pAceptar);
  EXPECT_EQ(g->result(), QDialog::Rejected);
  EXPECT_EQ(g->CodArtNuevo, QString());
}

TEST_F(ArtAlta, CodigoDeBarrasRepetido) {
  // The bar code of article 1 is reused for the new article.
  const QString ean = Texto(QStringLiteral("SELECT CodigoBarra FROM MA_ARTICULOS WHERE IdArticulo = '%1'").arg(Clave(1)));
  const int64_t antes = Articulos();
  // No comes first, then Yes. The question appears each time and the form reports acceptance
  // either way, but only Yes creates number 38. So one article is added and the bar code ends up
  // on two rows.
  for (const int respuesta : {mb::No, mb::Yes}) {
    SCOPED_TRACE(respuesta);
    guion_->Limpiar();
    guion_->Responder(respuesta);
    auto f = Formulario();
    Llenar(*f, ean, QStringLiteral("Otra agua"));
    f->CmdAlta_Click();
    EXPECT_TRUE(f->pAceptar);
    ASSERT_EQ(guion_->registros().size(), 1u);
    const auto& r = guion_->registros()[0];
    EXPECT_EQ(r.texto, QStringLiteral("Ya existe un articulo con ese codigo de barras.\r\nArticulo 1 - Agua mineral sin gas "
                                      "500 ml\r\n¿Ingresarlo igual?"));
    // The second button, No, is the default.
    EXPECT_EQ(r.botones, mb::YesNo | mb::Information | mb::DefaultButton2);
    EXPECT_EQ(r.titulo, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(f->CodArtNuevo, respuesta == mb::Yes ? QStringLiteral("38") : QString());
  }
  EXPECT_EQ(Articulos(), antes + 1);
  EXPECT_EQ(base_.Contar(QStringLiteral("MA_ARTICULOS WHERE CodigoBarra = '%1'").arg(ean)), 2);
}

TEST_F(ArtAlta, ConListaDePrecios) {
  // The body is not checked on registration.
  Responder("ok");
  auto f = Formulario();
  // A list id makes F2 add a price row for that list and register the new code with the service.
  f->pIdLista = QStringLiteral("   1");
  Llenar(*f, QStringLiteral("7790001112223"), QStringLiteral("Té D'Oro & limón"), QStringLiteral("1.234,5"));
  f->Form_KeyDown(113, 0);
  ASSERT_EQ(f->CodArtNuevo, QStringLiteral("38"));
  // "1.234,5" is stored as 1234.5 in Precio1. Nombre takes the description, ConIVA is 1, TipoLista
  // is V and Precio2 is 0.
  EXPECT_EQ(Texto(QStringLiteral("SELECT Nombre || '|' || ConIVA || '|' || TipoLista || '|' || Precio1 || '|' || "
                                 "Precio2 FROM MA_PRECIOS WHERE IdArticulo = '%1' AND IdLista = '   1'")
                      .arg(Clave(38))),
            QStringLiteral("Té D'Oro & limón|1|V|1234.5|0"));
  const auto pedidos = Pedidos();
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].opcion, "InsCodigo");
  EXPECT_EQ(pedidos[0].codigo, "7790001112223");
  EXPECT_EQ(pedidos[0].desc, "Té D'Oro & limón");
  EXPECT_EQ(pedidos[0].target,
            "/ws/inicio.php?opcion=InsCodigo&codigo=7790001112223&desc=T%C3%A9%20D%27Oro%20%26%20lim%C3%B3n");
  EXPECT_TRUE(guion_->registros().empty());
}

TEST_F(ArtAlta, RegistroFallidoSeIgnora) {
  auto f = Formulario();
  // Registration goes to a closed port, yet the article and its price row are still created and no
  // dialog appears.
  f->Maestra = ConsultaBaseMaestra(AjustesMaestra{QStringLiteral("http://127.0.0.1:%1").arg(pruebas::PuertoCerrado()), 2000});
  f->pIdLista = QStringLiteral("   1");
  Llenar(*f, QStringLiteral("7790001112223"), QStringLiteral("Té"), QStringLiteral("10"));
  f->Form_KeyDown(113, 0);
  EXPECT_EQ(f->CodArtNuevo, QStringLiteral("38"));
  EXPECT_TRUE(guion_->registros().empty());
  EXPECT_EQ(base_.Contar(QStringLiteral("MA_PRECIOS WHERE IdArticulo = '%1'").arg(Clave(38))), 1);
}

TEST_F(ArtAlta, NumeroYaOcupado) {
  // Number 38 answers through another article's bar code.
  base_.Ejecutar(QStringLiteral("INSERT INTO MA_ARTICULOS (IdArticulo, Descripcion, CodigoBarra) VALUES ('X38', 'Ocupa', '38')"));
  const int64_t antes = Articulos();
  auto f = Formulario();
  Llenar(*f, QStringLiteral("7790001112223"), QStringLiteral("Nuevo"));
  // The form still reports acceptance while CodArtNuevo stays empty. The refusal arrives as a
  // plain message, not a question.
  f->CmdAlta_Click();
  EXPECT_TRUE(f->pAceptar);
  EXPECT_EQ(f->CodArtNuevo, QString());
  EXPECT_EQ(Articulos(), antes);
  ASSERT_EQ(guion_->Mensajes().size(), 1u);
  EXPECT_EQ(guion_->Mensajes()[0], QStringLiteral("El número de artículo 38 ya está en uso (Ocupa). No se dio de alta el artículo."));
}

TEST_F(ArtAlta, SinDescripcionOSinClaseNoCrea) {
  const int64_t antes = Articulos();
  auto f = Formulario();
  // A blank description creates nothing and shows nothing.
  Llenar(*f, QStringLiteral("7790001112223"), QStringLiteral("   "));
  f->CmdAlta_Click();
  EXPECT_TRUE(f->pAceptar);
  EXPECT_EQ(f->CodArtNuevo, QString());
  EXPECT_TRUE(guion_->registros().empty());

  // A blank price class makes the form refuse with kAvisoPrecioSinClase before creating anything.
  base_.Ejecutar(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = ' ' WHERE Clave = 'CLASEPRECIOVENTA'"));
  auto g = Formulario();
  Llenar(*g, QStringLiteral("7790001112223"), QStringLiteral("Té"));
  g->CmdAlta_Click();
  EXPECT_EQ(g->CodArtNuevo, QString());
  EXPECT_EQ(guion_->Mensajes(), std::vector<QString>{kAvisoPrecioSinClase});
  EXPECT_EQ(Articulos(), antes);
}

TEST_F(ArtAlta, ErrorDeLaBaseNoEscapa) {
  // Without the view, creation fails inside CmdAlta_Click. The error box, answered with Abort,
  // names that routine in its title, and F2 returns with no number.
  base_.Ejecutar(QStringLiteral("DROP VIEW V_MA_ARTICULOS"));
  auto f = Formulario();
  Llenar(*f, QStringLiteral("7790001112223"), QStringLiteral("Té"));
  guion_->Responder(mb::Abort);
  f->Form_KeyDown(113, 0);
  EXPECT_EQ(f->CodArtNuevo, QString());
  ASSERT_EQ(guion_->registros().size(), 1u);
  EXPECT_TRUE(guion_->registros()[0].titulo.contains(QLatin1String("CmdAlta_Click")));
}

TEST_F(ArtAlta, AltaRapidaDesactivada) {
  // With quick creation switched off, AltaRapidaDesdeConsulta still shows the form. Its creation
  // frame is hidden and the button reads "Aceptar", so F2 just closes it.
  base_.Ejecutar(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = 'no' WHERE Clave = 'ARTICULOSPERMITEALTAAUTOMATICA'"));
  const int64_t antes = Articulos();
  // Stays as it is if no form is shown, so the check on "38" below would fail.
  QString prellenado = QStringLiteral("(sin mostrar)");
  bool oculto = false;
  QString boton;
  guion_->ResponderModal([&](QDialog& d) {
    auto& f = static_cast<FrmArtAlta&>(d);
    prellenado = f.Txtfields()[0]->text();
    oculto = f.FramAlta()->isHidden();
    boton = f.CmdAlta()->text();
    f.Form_KeyDown(113, 0);
    return f.result();
  });
  EXPECT_EQ(AltaRapidaDesdeConsulta(nullptr), QString());
  EXPECT_TRUE(oculto);
  EXPECT_EQ(boton, QStringLiteral("Aceptar"));
  // The opener's number goes in after the load.
  EXPECT_EQ(prellenado, QStringLiteral("38"));
  EXPECT_EQ(Articulos(), antes);

  // A form built directly also hides the frame and leaves every field empty; the number is
  // prefilled only when opened from a lookup.
  auto f = Formulario();
  EXPECT_TRUE(f->FramAlta()->isHidden());
  for (auto* t : f->Txtfields()) EXPECT_EQ(t->text(), QString());
}

TEST_F(ArtAlta, AltaRapidaDevuelveElCodigo) {
  guion_->ResponderModal([&](QDialog& d) {
    auto& f = static_cast<FrmArtAlta&>(d);
    // Only the description is set, so the prefilled number 38 also becomes the article's bar code,
    // as the query after the call shows.
    EXPECT_TRUE(f.DesdeConsulta);
    EXPECT_EQ(f.Txtfields()[0]->text(), QStringLiteral("38"));
    f.Campo(QStringLiteral("Descripcion"))->setText(QStringLiteral("Agua saborizada"));
    f.CmdAlta_Click();
    return f.result();
  });
  EXPECT_EQ(AltaRapidaDesdeConsulta(nullptr), QStringLiteral("38"));
  EXPECT_EQ(Texto(QStringLiteral("SELECT CodigoBarra FROM MA_ARTICULOS WHERE IdArticulo = '%1'").arg(Clave(38))),
            QStringLiteral("38"));
  // Cancelled: nothing.
  guion_->ResponderModal([](QDialog& d) {
    // Cancelling makes AltaRapidaDesdeConsulta return an empty code.
    static_cast<FrmArtAlta&>(d).cmdCancelar_Click();
    return d.result();
  });
  EXPECT_EQ(AltaRapidaDesdeConsulta(nullptr), QString());
}

TEST_F(ArtAlta, NuevoEnUnaConsultaDeArticulos) {
  // The list and form replies are queued in the order the dialogs open: first the empty list, then
  // the form opened by its "Nuevo" button.
  InstalarConsultas();
  InstalarAltaRapida();
  Lib_ClsCons3& consultas = gConsultas3();
  // The list finds nothing; "N&uevo" opens the form, which creates the article.
  guion_->ResponderModal([](QDialog& d) {
    auto& lista = static_cast<Lib_FrmCons3&>(d);
    EXPECT_EQ(lista.ListItemsCount(), 0);
    lista.CmdNuevo_Click();
    return lista.result();
  });
  guion_->ResponderModal([](QDialog& d) {
    auto& f = static_cast<FrmArtAlta&>(d);
    f.Campo(QStringLiteral("Codigo"))->setText(QStringLiteral("7790009990001"));
    f.Campo(QStringLiteral("Descripcion"))->setText(QStringLiteral("Mate cocido x 25"));
    f.Form_KeyDown(113, 0);
    return f.result();
  });
  // With IDARTICULO as the returned field, the new article's id comes back in ValorDevuelto as
  // though it had been picked from the list.
  consultas.CampoDevuelto = QStringLiteral("IDARTICULO");
  consultas.ConsultaSearch(QStringLiteral("SELECT top 1000 IdArticulo, Descripcion FROM V_MA_ARTICULOS WHERE Descripcion "
                                          "LIKE '%mate cocido%'"),
                           &consultas.CmpsDevueltos);
  EXPECT_EQ(consultas.ValorDevuelto.ATexto(), QStringLiteral("38"));
  EXPECT_EQ(Texto(QStringLiteral("SELECT Descripcion FROM MA_ARTICULOS WHERE CodigoBarra = '7790009990001'")),
            QStringLiteral("Mate cocido x 25"));
  // Both hooks are removed so later tests do not open the quick form from a lookup.
  InstalarAltaRapidaArticulo(nullptr);
  InstalarFabricaConsultas(nullptr);
}

TEST(ArtAltaVacia, SinArticulosElPrimeroEsUno) {
  ReiniciarGlobales();
  // Without demo data and no articles, numbering starts at 1.
  BaseDePrueba base({.demo = false, .conexionGlobal = true});
  EXPECT_EQ(SiguienteNumeroArticulo(), 1);
}

// ---- What the service brings, through F7 and F2 as the user presses them ------

TEST_F(ArtAlta, LaDescripcionDelServicioLlegaLimpiaALaBase) {
  struct Caso {
    const char* nombre;
    std::string cuerpo;
    const char* tipo;
    QString guardada;
  };
  // NUL and control characters are dropped, and CR LF becomes two spaces. Latin-1 bytes are
  // decoded whether or not the charset is declared, and 300 characters are cut to 100.
  const std::vector<Caso> casos = {
      {"nulo", R"({"Descripcion":"desc\u0000x"})", "application/json", "descx"},
      {"controles", R"({"Descripcion":"a\u0001b\u001bc"})", "application/json", "abc"},
      {"saltos", R"({"Descripcion":"Yerba\r\nsuave"})", "application/json", "Yerba  suave"},
      {"latin1", "{\"Descripcion\":\"T\xC9 MA\xD1" "ANERO\"}", "application/json; charset=ISO-8859-1",
       QString::fromUtf8("TÉ MAÑANERO")},
      {"latin1 sin juego", "{\"Descripcion\":\"CAF\xC9\"}", "application/json", QString::fromUtf8("CAFÉ")},
      {"larga", R"({"Descripcion":")" + std::string(300, 'd') + R"("})", "application/json", QString(100, u'd')},
  };
  // Advances once per created article, giving each case a distinct bar code and the id expected
  // for it.
  long long numero = SiguienteNumeroArticulo();
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Responder(c.cuerpo, 200, c.tipo);
    auto f = Formulario();
    f->show();
    QTest::keyClicks(f->Campo(QStringLiteral("Codigo")), QStringLiteral("77900011100") + QString::number(numero));
    QTest::keyClick(f->Campo(QStringLiteral("Codigo")), Qt::Key_F7);
    // The cleaned description is what F7 shows and what F2 stores.
    EXPECT_EQ(f->LblProceso()->text(), kMaestraCorrecto);
    EXPECT_EQ(f->Campo(QStringLiteral("Descripcion"))->text(), c.guardada);
    QTest::keyClick(f->Campo(QStringLiteral("Precio")), Qt::Key_F2);
    ASSERT_EQ(f->CodArtNuevo, QString::number(numero));
    EXPECT_EQ(Texto(QStringLiteral("SELECT Descripcion FROM MA_ARTICULOS WHERE IdArticulo = '%1'").arg(Clave(numero))),
              c.guardada);
    ++numero;
  }
  EXPECT_TRUE(guion_->registros().empty());
}

TEST_F(ArtAlta, CadaFalloDelServicioConSuMensajeYElDetalleAlRegistro) {
  QTemporaryDir temporal;
  // Pointing TEMP at a temporary folder makes VRERR.LOG appear there, where it is read after the
  // loop.
  qputenv("TEMP", temporal.path().toUtf8());
  struct Caso {
    const char* nombre;
    QByteArray respuesta;
    QString mensaje;
    const char* anotado;
  };
  // Raw replies that httplib could not send. Each gives a user message; `anotado` is the text the
  // log must hold. The 20 MB header hits the 1024 KB limit named in the message.
  const std::vector<Caso> casos = {
      {"HTTP/0.9", "hola\n", kMaestraNoValida, "HTTP/0.9"},
      {"estado ilegible", "HTTP/1.1 abc\r\n\r\n", kMaestraNoValida, "curl "},
      {"juego desconocido",
       "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=klingon\r\nContent-Length: 2\r\n\r\n{}",
       kMaestraNoValida, "klingon"},
      {"cabecera de 20 MB", "HTTP/1.1 200 OK\r\nX-Relleno: " + QByteArray(20 * 1024 * 1024, 'a') + "\r\n\r\n",
       QStringLiteral("La respuesta de 127.0.0.1 supera el tamaño máximo admitido (1024 KB); no se leyó."), "curl 27"},
      {"sin respuesta", QByteArray(), kMaestraSinConexion, "curl 52"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    pruebas::ServidorCrudo crudo(c.respuesta);
    auto f = std::make_unique<FrmArtAlta>();
    f->Maestra = ConsultaBaseMaestra(AjustesMaestra{crudo.Base(), 5000});
    f->show();
    Llenar(*f, QStringLiteral("779"), QStringLiteral("antes"));
    QTest::keyClick(f->Campo(QStringLiteral("Codigo")), Qt::Key_F7);
    EXPECT_EQ(f->LblProceso()->text(), c.mensaje);
    EXPECT_EQ(f->Campo(QStringLiteral("Descripcion"))->text(), QStringLiteral("antes"));
  }
  // Failures appear in the label and the log, never as dialogs.
  EXPECT_TRUE(guion_->registros().empty());
  QFile log(temporal.path() + "/VRERR.LOG");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString lineas = QString::fromLatin1(log.readAll());
  for (const Caso& c : casos) EXPECT_TRUE(lineas.contains(QString::fromLatin1(c.anotado))) << c.nombre << "\n" << lineas.toStdString();
  EXPECT_TRUE(lineas.contains(QStringLiteral("Rutina: ConsultaBaseMaestra")));
  qunsetenv("TEMP");
}

TEST_F(ArtAlta, ElCursorDeEsperaDuraTodaLaConsulta) {
  std::atomic<int> forma{-1};
  // Records the override cursor's shape while the request is served; -1 means the handler never
  // ran, -2 that no override cursor was set.
  pruebas::ServidorCrudo crudo([&forma](const QByteArray&) {
    const QCursor* c = QGuiApplication::overrideCursor();
    forma = c ? static_cast<int>(c->shape()) : -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"Descripcion\":\"Leche\"}");
  });
  auto f = std::make_unique<FrmArtAlta>();
  f->Maestra = ConsultaBaseMaestra(AjustesMaestra{crudo.Base(), 5000});
  f->show();
  Llenar(*f, QStringLiteral("779"), QString());
  // Checks there is no override before, a wait cursor during the request and none after.
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  QTest::keyClick(f->Campo(QStringLiteral("Codigo")), Qt::Key_F7);
  EXPECT_EQ(f->Campo(QStringLiteral("Descripcion"))->text(), QStringLiteral("Leche"));
  EXPECT_EQ(forma.load(), static_cast<int>(Qt::WaitCursor));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// ---- A NUL pasted into a field ------------------------------------------------

TEST_F(ArtAlta, UnCaracterNuloPegadoNoLlegaALaBase) {
  const int64_t antes = Articulos();
  int i = 0;
  for (const char* campo : {"Codigo", "Descripcion", "Precio"}) {
    SCOPED_TRACE(campo);
    guion_->Limpiar();
    auto f = Formulario();
    f->show();
    // The counter gives each round its own bar code so no repeated-code question is asked.
    Llenar(*f, QStringLiteral("779000111222") + QString::number(++i), QStringLiteral("Mate"), QStringLiteral("10"));
    QLineEdit* t = f->Campo(QString::fromLatin1(campo));
    t->setFocus();
    t->end(false);
    // Pasting through the clipboard puts a NUL into the text; the assertion after the paste checks
    // that it really arrived.
    QGuiApplication::clipboard()->setText(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));
    QTest::keyClick(t, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(TieneCaracterNulo(t->text())) << t->text().toStdString();
    QTest::keyClick(t, Qt::Key_F2);
    // F2 refuses with a single MensajeCaracterNulo message, leaves the form open and gives focus
    // back to the offending field.
    EXPECT_EQ(guion_->Mensajes(), std::vector<QString>{MensajeCaracterNulo()});
    // The form stays open on the field, nothing created.
    EXPECT_FALSE(f->pAceptar);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->CodArtNuevo, QString());
    EXPECT_EQ(f->focusWidget(), t);
    // Mended, F2 creates it.
    t->setText(t->text().remove(QChar(u'\0')));
    QTest::keyClick(t, Qt::Key_F2);
    EXPECT_TRUE(f->pAceptar);
    EXPECT_FALSE(f->CodArtNuevo.isEmpty());
  }
  // One article per round once the NUL is removed, and no row holds a NUL in its description or
  // bar code.
  EXPECT_EQ(Articulos(), antes + 3);
  EXPECT_EQ(base_.Contar(QStringLiteral("MA_ARTICULOS WHERE INSTR(Descripcion || CodigoBarra, char(0)) > 0")), 0);
}

}  // namespace
