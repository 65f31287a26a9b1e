// The guest editor filling a new guest from a registry stand-in on
// 127.0.0.1, on the demo database.
#include "EntornoHuespedes.h"

#include "comun/ServidorPrueba.h"
#include "core/Ajustes.h"
#include "guests/FrmEditHuespedcfg.h"

#include <QLabel>
#include <QLineEdit>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tamblor::pruebas {
namespace {

// Registry answer for the CUIT 30712345671. Its postal code ends in a space and its province
// number is 12, so the first test can see the trimming and the translation to the editor's own
// province code.
const std::string kPersona =
    "{\"success\":true,\"data\":{\"idPersona\":30712345671,\"tipoClave\":\"CUIT\",\"nombre\":\"HOTELERA DEL SUR SA\","
    "\"impuestos\":[30,32],\"domicilioFiscal\":{\"direccion\":\"SAN MARTIN 100\",\"localidad\":\"ROSARIO\","
    "\"codPostal\":\"2000 \",\"idProvincia\":12}}}";

// Each test gets a local HTTP server that answers only the paths given to Responder.
// TAMBLOR_PADRON_URL points at that server and a new editor is built afterwards. TearDown undoes
// this in reverse order and puts the variable back as it was.
class EditorPadron : public EntornoHuespedes {
 protected:
  void SetUp() override {
    direccionPrevia_ = qgetenv("TAMBLOR_PADRON_URL");
    // The handler runs on the server's thread, so m_ guards both containers it shares with the
    // test. Every path is recorded, whether answered or not, so tests can check how many queries
    // went out and in what order; a path with no answer gets 404.
    servidor_.Servidor().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> l(m_);
      pedidos_.push_back(req.path);
      auto i = respuestas_.find(req.path);
      if (i == respuestas_.end()) {
        res.status = 404;
        return;
      }
      res.set_content(i->second, "application/json");
    });
    ASSERT_TRUE(servidor_.Iniciar());
    // The address is set, and the settings reset, before the editor is built.
    Direccion(servidor_.Base());
    frm_ = std::make_unique<FrmEditHuespedcfg>();
  }
  void TearDown() override {
    frm_.reset();
    servidor_.Detener();
    qputenv("TAMBLOR_PADRON_URL", direccionPrevia_);
    ReiniciarAjustes();
  }

  void Direccion(const QString& base) {
    qputenv("TAMBLOR_PADRON_URL", base.toUtf8());
    ReiniciarAjustes();
  }
  void Responder(const std::string& ruta, const std::string& cuerpo) {
    std::lock_guard<std::mutex> l(m_);
    respuestas_[ruta] = cuerpo;
  }
  // Returns a copy taken under the lock, so the test reads a consistent list while the server
  // thread may still append.
  std::vector<std::string> Pedidos() {
    std::lock_guard<std::mutex> l(m_);
    return pedidos_;
  }

  // The user types a document number that is not on file.
  void Escribir(const QString& documento) {
    // On failure, ASSERT_FALSE inside this helper only ends the helper, not the calling test.
    ASSERT_FALSE(Existe(documento));
    QLineEdit* clave = Campo("NroDocumento");
    clave->setText(documento);
    // Runs the editor's check for the document field, which is what sends the registry query in
    // these tests.
    frm_->CampoValida(clave);
  }
  QLineEdit* Campo(const char* dataField) { return frm_->Campo(QLatin1String(dataField)); }
  QString Texto(const char* dataField) { return Campo(dataField)->text(); }
  QLabel* Etiqueta(const char* nombre) { return frm_->findChild<QLabel*>(QLatin1String(nombre)); }
  QString DescripcionProvincia(const QString& codigo) {
    // Codes are compared after LTRIM, so a code stored with leading spaces still matches the
    // unpadded "21".
    return base_.Valor("SELECT Descripcion FROM TA_ESTADOS WHERE LTRIM(Codigo) = " + LiteralSQL(codigo)).ATexto();
  }

  QByteArray direccionPrevia_;
  ServidorPrueba servidor_;
  std::mutex m_;
  std::map<std::string, std::string> respuestas_;
  std::vector<std::string> pedidos_;
  std::unique_ptr<FrmEditHuespedcfg> frm_;
};

TEST_F(EditorPadron, UnaCuitNuevaLlenaElHuespedDesdeElPadron) {
  Responder("/sr-padron/v2/persona/30712345671", kPersona);
  // The dashes are dropped in the query, so 30-71234567-1 asks for
  // /sr-padron/v2/persona/30712345671, while the field keeps the typed form.
  Escribir("30-71234567-1");
  EXPECT_EQ(Pedidos(), std::vector<std::string>{"/sr-padron/v2/persona/30712345671"});
  EXPECT_EQ(Texto("nombre"), "HOTELERA DEL SUR SA");
  EXPECT_EQ(Texto("Domicilio"), "SAN MARTIN 100");
  EXPECT_EQ(Texto("LOCALIDAD"), "ROSARIO");
  EXPECT_EQ(Texto("CPOSTAL"), "2000");
  // The registry's province 12 shows here as 21.
  EXPECT_EQ(Texto("idprovincia"), "21");
  EXPECT_EQ(Texto("idCondIva"), "4");
  EXPECT_EQ(Texto("TipoDocumento"), "1");
  EXPECT_EQ(Texto("NroDocumento"), "30-71234567-1");
  // The three codes show their descriptions.
  EXPECT_EQ(Etiqueta("lblprovincia")->text(), DescripcionProvincia("21"));
  EXPECT_EQ(Etiqueta("lblcondiva")->text(), "Exento");
  EXPECT_EQ(Etiqueta("lbltipodoc")->text(), "CUIT");
  EXPECT_EQ(Etiqueta("LblProceso")->text(), "...");
  EXPECT_TRUE(dlg_->registros().empty());
  // The same translation is reachable directly: 5 becomes 2.
  EXPECT_EQ(frm_->CodProvincia("5"), "2");
}

// A DNI takes two requests: the v1 lookup with the digits only, then the v2 lookup of the
// idPersona in its first result.
TEST_F(EditorPadron, UnDniLlevaALaCuitConDosConsultas) {
  Responder("/sr-padron/v1/personas/31222333",
            "{\"success\":true,\"data\":[{\"idPersona\":30712345671,\"tipoClave\":\"CUIT\"}]}");
  Responder("/sr-padron/v2/persona/30712345671", kPersona);
  Escribir("31.222.333");
  EXPECT_EQ(Pedidos(), (std::vector<std::string>{"/sr-padron/v1/personas/31222333", "/sr-padron/v2/persona/30712345671"}));
  EXPECT_EQ(Texto("nombre"), "HOTELERA DEL SUR SA");
  EXPECT_EQ(Texto("TipoDocumento"), "3");
  EXPECT_EQ(Etiqueta("lbltipodoc")->text(), "DNI");
  EXPECT_EQ(Texto("NroDocumento"), "31.222.333");
}

// For each failure, the fields typed earlier stay, the province and document type stay empty, and
// the message shows in the process label on a white filled background.
TEST_F(EditorPadron, UnaFallaSeMuestraEnBlancoYNoTocaLosCampos) {
  struct Caso {
    const char* nombre;
    QString base;  // empty: the test's server
    std::string respuesta;
    QString leyenda;
  };
  // The last case points at a closed port, so the connection itself fails; its empty answer is
  // never requested.
  const Caso casos[] = {
      {"rechazo", {}, "{\"success\":false,\"error\":{\"mensaje\":\"No existe persona con ese Id\"}}",
       "No existe persona con ese Id"},
      {"no JSON", {}, "<html>mantenimiento</html>", QString::fromUtf8("La respuesta del padrón no es válida.")},
      {"sin conexión", QStringLiteral("http://127.0.0.1:%1").arg(PuertoCerrado()), {},
       QString::fromUtf8("Hubo un error. Verifique su conexión a internet")},
  };
  for (const auto& c : casos) {
    frm_ = std::make_unique<FrmEditHuespedcfg>();
    Direccion(c.base.isEmpty() ? servidor_.Base() : c.base);
    Responder("/sr-padron/v2/persona/30712345671", c.respuesta);
    Campo("nombre")->setText("Lo que escribió");
    Campo("idCondIva")->setText("7");
    Escribir("30712345671");
    EXPECT_EQ(Texto("nombre"), QString::fromUtf8("Lo que escribió")) << c.nombre;
    EXPECT_EQ(Texto("idCondIva"), "7") << c.nombre;
    EXPECT_TRUE(Texto("idprovincia").isEmpty()) << c.nombre;
    EXPECT_TRUE(Texto("TipoDocumento").isEmpty()) << c.nombre;
    QLabel* proceso = Etiqueta("LblProceso");
    EXPECT_EQ(proceso->text(), c.leyenda) << c.nombre;
    EXPECT_TRUE(proceso->autoFillBackground()) << c.nombre;
    EXPECT_EQ(proceso->palette().color(QPalette::Window), QColor(Qt::white)) << c.nombre;
  }
}

// The check digit 2 does not fit this CUIT, so no request goes out and the typed name stays.
TEST_F(EditorPadron, UnaCuitMalNoSeConsulta) {
  Campo("nombre")->setText("Escrito");
  Escribir("30-71234567-2");
  EXPECT_TRUE(Pedidos().empty());
  EXPECT_EQ(Etiqueta("LblProceso")->text(), QString::fromUtf8("El Cuit Informado no es válido!"));
  EXPECT_EQ(Texto("nombre"), "Escrito");
}

}  // namespace
}  // namespace tamblor::pruebas
