// The taxpayer-registry lookup against a real registry stand-in on
// 127.0.0.1, with the province table in a real SQLite file.
#include "guests/ConsultaPadron.h"

#include "comun/ServidorCrudo.h"
#include "comun/ServidorPrueba.h"
#include "core/Ajustes.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Http.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tamblor;
using tamblor::pruebas::ServidorPrueba;

namespace {

const std::string kRutaDni = "/sr-padron/v1/personas/";
const std::string kRutaCuit = "/sr-padron/v2/persona/";

// A person of the registry as its JSON text; `miembros` go inside "data"'s object.
std::string Persona(const std::string& miembros) { return "{\"success\":true,\"data\":{" + miembros + "}}"; }

const std::string kJuan =
    "\"idPersona\":20123456786,\"tipoClave\":\"CUIT\",\"nombre\":\"PÉREZ, JUAN\",\"tipoDocumento\":\"DNI\","
    "\"numeroDocumento\":\"12345678\",\"impuestos\":[30,32],"
    "\"domicilioFiscal\":{\"direccion\":\"AV. SIEMPRE VIVA 742\",\"localidad\":\"ROSARIO\","
    "\"codPostal\":\" 2000 \",\"idProvincia\":12}";

// Each test gets a temporary folder holding the SQLite file prueba.db, the program's global
// connection opened on it, and a local HTTP server. Replies are set per path with Responder, and
// the server records every path it receives, in order.
class Padron : public ::testing::Test {
 protected:
  // Order matters here: TAMBLOR_DATOS must point at the folder and the tables must exist before
  // gConexion connects, and the handler is installed before Iniciar starts the server.
  void SetUp() override {
    // Saved so that TearDown can put the variable back.
    direccionPrevia_ = qgetenv("TAMBLOR_PADRON_URL");
    ASSERT_TRUE(datos_.isValid());
    qputenv("TAMBLOR_DATOS", datos_.path().toUtf8());
    // The province table as the program stores codes: all-digit codes
    // right-aligned to four places; one stored with a leading zero.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((datos_.path() + "/prueba.db").toUtf8().constData(), &db), SQLITE_OK);
    // Codes are stored padded to four places, as in '   1'. The row '  03' is there for the lookup
    // that also tries a zero-led form. TA_TIPODOCUMENTO's CUIT 1 and DNI 3 match the TipoDocumento
    // values the tests expect.
    const char* sql =
        "CREATE TABLE TA_ESTADOS (Codigo VARCHAR(4) NOT NULL PRIMARY KEY, Descripcion NVARCHAR(50) NOT NULL);"
        "INSERT INTO TA_ESTADOS VALUES ('   1', 'Buenos Aires');"
        "INSERT INTO TA_ESTADOS VALUES ('   2', 'Corrientes');"
        "INSERT INTO TA_ESTADOS VALUES ('  03', 'Catamarca');"
        "INSERT INTO TA_ESTADOS VALUES ('  21', 'Santa Fe');"
        "INSERT INTO TA_ESTADOS VALUES ('  17', 'La Pampa');"
        "CREATE TABLE TA_TIPODOCUMENTO (Codigo VARCHAR(4) NOT NULL PRIMARY KEY, Descripcion NVARCHAR(50) NOT NULL);"
        "INSERT INTO TA_TIPODOCUMENTO VALUES ('   1', 'CUIT');"
        "INSERT INTO TA_TIPODOCUMENTO VALUES ('   2', 'CUIL');"
        "INSERT INTO TA_TIPODOCUMENTO VALUES ('   3', 'DNI');";
    char* error = nullptr;
    // The error text is streamed only when sqlite3_exec set one; otherwise an empty string goes in
    // its place, so the stream never gets a null pointer.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // This handle is done once the script has run; the program opens its own connection to the
    // database "prueba" just below.
    sqlite3_close(db);
    gConexion().BaseDatos("prueba");
    gConexion().Conectar();
    ASSERT_TRUE(gConexion().Conectado());

    // One handler matches every path. It records the path, then answers from respuestas_. An
    // unknown path gets a 404 with a JSON error body, so an unexpected request shows up both in
    // Pedidos() and as a lookup error.
    servidor_.Servidor().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      Respuesta r;
      {
        // The server thread reads these members while the test thread writes them. The lock is
        // dropped before any delay, so Responder and Pedidos are not held up by a slow reply.
        std::lock_guard<std::mutex> l(m_);
        pedidos_.push_back(req.path);
        auto i = respuestas_.find(req.path);
        if (i == respuestas_.end()) {
          res.status = 404;
          res.set_content("{\"success\":false,\"error\":{\"mensaje\":\"No existe persona con ese Id\"}}",
                          "application/json");
          return;
        }
        // Copied so the reply can be sent after the lock is released.
        r = i->second;
      }
      // Lets a test outlast the client's time-out: for example, a 600 ms reply against a 150 ms
      // client.
      if (r.demoraMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.demoraMs));
      res.status = r.estado;
      res.set_content(r.cuerpo, "application/json; charset=utf-8");
    });
    ASSERT_TRUE(servidor_.Iniciar());
  }

  // Undoes SetUp in reverse. The server stops first, so no handler runs while members are torn
  // down. Then the connection is released, and each variable a test may have set is cleared or
  // restored. ReiniciarAjustes makes later reads of the settings start afresh.
  void TearDown() override {
    servidor_.Detener();
    LiberarConexion();
    qunsetenv("TAMBLOR_DATOS");
    qputenv("TAMBLOR_PADRON_URL", direccionPrevia_);
    qunsetenv("TAMBLOR_PADRON_TIEMPO");
    qunsetenv(kVariableCAHttp);
    ReiniciarAjustes();
  }

  // Sets or replaces the reply for one exact path. The status defaults to 200, and no delay is
  // added.
  void Responder(const std::string& ruta, const std::string& cuerpo, int estado = 200, int demoraMs = 0) {
    std::lock_guard<std::mutex> l(m_);
    respuestas_[ruta] = Respuesta{estado, cuerpo, demoraMs};
  }
  // Returns a copy taken under the lock, so the test compares a snapshot while the server thread
  // may still append.
  std::vector<std::string> Pedidos() {
    std::lock_guard<std::mutex> l(m_);
    return pedidos_;
  }
  // Lets a test count only the requests made after this point.
  void OlvidarPedidos() {
    std::lock_guard<std::mutex> l(m_);
    pedidos_.clear();
  }
  // A client aimed at this class's server, with a 5 s time-out unless a test shortens it. No byte
  // limit is passed here, unlike the size-limit test, which passes 2048.
  ConsultaPadron Cliente(long tiempoMs = 5000) { return ConsultaPadron(AjustesPadron{servidor_.Base(), tiempoMs}); }

  // One canned reply: the HTTP status, the body, and how long the handler sleeps before sending
  // it.
  struct Respuesta {
    int estado = 200;
    std::string cuerpo;
    int demoraMs = 0;
  };
  QByteArray direccionPrevia_;
  // Removes the folder and prueba.db when the test object is destroyed.
  QTemporaryDir datos_;
  ServidorPrueba servidor_;
  // Shared by the test thread and the handler's thread; every access to respuestas_ and pedidos_
  // takes it.
  std::mutex m_;
  std::map<std::string, Respuesta> respuestas_;
  // Paths in arrival order, kept until OlvidarPedidos.
  std::vector<std::string> pedidos_;
};

// What the editor sees of one Consultar: the captions and the fields applied.
struct Vista {
  // Every caption passed to the first callback, plus "[campos]" each time fields are applied, so
  // the list shows their relative order.
  QStringList leyendas;
  // Counts calls of the apply callback; every error case expects 0.
  int aplicados = 0;
  ResultadoPadron resultado;
};

// Runs one lookup the way the editor does. The caption callback appends text, and the apply
// callback counts calls and checks that no error result is ever applied. The tests read both lists
// after the call returns.
Vista Consultar(const ConsultaPadron& c, const QString& documento) {
  Vista v;
  v.resultado = c.Consultar(
      documento, [&v](const QString& t) { v.leyendas << t; },
      [&v](const ResultadoPadron& r) {
        ++v.aplicados;
        v.leyendas << "[campos]";
        // An applied result that carries an error fails the test by itself.
        EXPECT_FALSE(r.HayError);
      });
  return v;
}

// A CUIT typed with dashes is asked for once, by CUIT. The fields come out mapped: idProvincia 12
// becomes "21", and " 2000 " becomes "2000".
TEST_F(Padron, UnaCuitLlenaLosCamposDelEditorConUnaSolaConsulta) {
  Responder(kRutaCuit + "20123456786", Persona(kJuan));
  const Vista v = Consultar(Cliente(), "20-12345678-6");
  ASSERT_FALSE(v.resultado.HayError) << v.resultado.Mensaje.toStdString();
  // Exactly one request: a CUIT never goes through the DNI route first.
  EXPECT_EQ(Pedidos(), std::vector<std::string>{kRutaCuit + "20123456786"});
  const std::vector<std::pair<QString, QString>> esperado = {
      {"nombre", QString::fromUtf8("PÉREZ, JUAN")},
      {"LOCALIDAD", "ROSARIO"},
      {"idprovincia", "21"},
      {"Domicilio", "AV. SIEMPRE VIVA 742"},
      {"idCondIva", "4"},
      {"CPOSTAL", "2000"},
      {"TipoDocumento", "1"},
  };
  // Compared as an ordered list, so a change in field order fails as well.
  EXPECT_EQ(v.resultado.Campos, esperado);
  // Valor ignores case: "IDPROVINCIA" finds the "idprovincia" entry.
  EXPECT_EQ(v.resultado.Valor("IDPROVINCIA"), "21");
  // "Procesando..." comes before the request, then the fields are applied, and "..." closes.
  EXPECT_EQ(v.leyendas, QStringList({"Procesando...", "[campos]", "..."}));
  EXPECT_EQ(v.aplicados, 1);
}

TEST_F(Padron, UnDniConCuitHaceExactamenteDosConsultasLaSegundaPorCuit) {
  // The DNI reply is a list holding the person; the CUIT reply has the full data.
  Responder(kRutaDni + "12345678",
            "{\"success\":true,\"data\":[{\"idPersona\":\"20123456786\",\"tipoClave\":\"CUIT\","
            "\"nombre\":\"PEREZ DNI\"}]}");
  Responder(kRutaCuit + "20123456786", Persona(kJuan));
  const Vista v = Consultar(Cliente(), "12.345.678");
  ASSERT_FALSE(v.resultado.HayError) << v.resultado.Mensaje.toStdString();
  // The DNI reply names a CUIT person, so its idPersona drives a second request by CUIT. The DNI
  // reply's own name, "PEREZ DNI", does not reach the fields.
  EXPECT_EQ(Pedidos(), (std::vector<std::string>{kRutaDni + "12345678", kRutaCuit + "20123456786"}));
  EXPECT_EQ(v.resultado.Valor("nombre"), QString::fromUtf8("PÉREZ, JUAN"));
  // The document type follows the route typed, DNI, even though the data came from the CUIT reply.
  EXPECT_EQ(v.resultado.Valor("TipoDocumento"), "3");

  OlvidarPedidos();
  // The routine itself makes the same two requests. PorDni is false because the final data came by
  // CUIT, and Cuit holds the number found, not the one given.
  const DatosPadron d = Cliente().ConsultarCuitAfip("12345678", true);
  ASSERT_FALSE(d.HayError);
  EXPECT_EQ(Pedidos().size(), 2u);
  EXPECT_EQ(d.Cuit, "20123456786");
  EXPECT_FALSE(d.PorDni);
  EXPECT_EQ(d.NumeroDocumento, "12345678");
  EXPECT_EQ(d.IdProvincia, "12");
  // The routine's raw values stay as sent: the padded postal code and the registry's province 12,
  // untranslated.
  EXPECT_EQ(d.CodPostal, " 2000 ");
}

TEST_F(Padron, UnDniDeCuilSeTomaDeLaPrimeraRespuestaLeyendoElPrimerElementoDeLaLista) {
  // Brackets inside the person (a name, the tax codes) stay as they are.
  Responder(kRutaDni + "1234567",
            "{\"success\":true,\"data\":[{\"idPersona\":20012345671,\"tipoClave\":\"CUIL\","
            "\"nombre\":\"GÓMEZ [HIJO], ANA\",\"impuestos\":[20,32],"
            "\"domicilioFiscal\":{\"direccion\":\"CALLE [S/N]\",\"localidad\":\"GOYA\",\"codPostal\":3450,"
            "\"idProvincia\":\"5\"}},{\"nombre\":\"OTRA\"}]}");
  // The first person is a CUIL, so it is used as it stands and no CUIT request follows; the second
  // list element is ignored.
  const DatosPadron d = Cliente().ConsultarCuitAfip("1234567", true);
  ASSERT_FALSE(d.HayError) << d.Mensaje.toStdString();
  EXPECT_EQ(Pedidos(), std::vector<std::string>{kRutaDni + "1234567"});
  EXPECT_EQ(d.Nombre, QString::fromUtf8("GÓMEZ [HIJO], ANA"));
  EXPECT_EQ(d.Direccion, "CALLE [S/N]");
  // A numeric codPostal 3450 reads as the text "3450", and a quoted idProvincia "5" reads as "5".
  EXPECT_EQ(d.CodPostal, "3450");
  EXPECT_EQ(d.IdProvincia, "5");
  EXPECT_EQ(d.CondIva, "5");
  EXPECT_TRUE(d.PorDni);
  // When the data came by DNI, Cuit stays the number asked for.
  EXPECT_EQ(d.Cuit, "1234567");
}

TEST_F(Padron, CondicionDeIvaSegunImpuestosMonotributoYTipoDeClave) {
  struct Caso {
    const char* miembros;
    const char* condIvaPrevia;
    const char* esperada;
  };
  // Each row gives the members, the caller's previous condition and the expected one. Traced from
  // the rows: order in impuestos matters ([32,33] gives "2", [33,32] gives "4"); a bare CUIT gives
  // "1"; a bare CUIL keeps the previous value, "" or "7"; any monotributo category gives "5".
  const Caso casos[] = {
      {"\"tipoClave\":\"CUIT\",\"impuestos\":[20,32]", "", "5"},
      {"\"tipoClave\":\"CUIT\",\"impuestos\":[32,33]", "", "2"},
      {"\"tipoClave\":\"CUIT\",\"impuestos\":[33,32]", "", "4"},
      {"\"tipoClave\":\"CUIT\",\"impuestos\":[34]", "", "4"},
      {"\"tipoClave\":\"CUIT\",\"impuestos\":[30]", "", "1"},
      {"\"tipoClave\":\"CUIT\",\"impuestos\":[30,11]", "7", "1"},
      {"\"tipoClave\":\"CUIT\",\"impuestos\":[33,24,32]", "", "5"},
      {"\"tipoClave\":\"CUIT\",\"impuestos\":[21]", "", "5"},
      {"\"tipoClave\":\"CUIT\",\"categoriasMonotributo\":[{\"idCategoria\":11}]", "", "5"},
      {"\"tipoClave\":\"CUIT\"", "", "1"},
      {"\"tipoClave\":\"CUIL\"", "", ""},
      {"\"tipoClave\":\"CUIL\"", "7", "7"},
      {"\"tipoClave\":\"CUIL\",\"categoriasMonotributo\":[{\"idCategoria\":11}]", "", "5"},
      // Empty lists and null say nothing.
      {"\"tipoClave\":\"CUIT\",\"impuestos\":[],\"categoriasMonotributo\":[]", "", "1"},
      {"\"tipoClave\":\"CUIL\",\"impuestos\":null,\"categoriasMonotributo\":null", "", ""},
  };
  // One client serves every row; the reply is replaced before each request, so each row reads its
  // own person.
  const ConsultaPadron c = Cliente();
  for (const auto& caso : casos) {
    Responder(kRutaCuit + "27301112225", Persona(std::string("\"idPersona\":27301112225,") + caso.miembros));
    // The third argument is the condition the caller already has; for a CUIT with [30,11] it is
    // overridden, "7" becoming "1".
    const DatosPadron d = c.ConsultarCuitAfip("27301112225", false, caso.condIvaPrevia);
    ASSERT_FALSE(d.HayError) << caso.miembros << ": " << d.Mensaje.toStdString();
    EXPECT_EQ(d.CondIva, caso.esperada) << caso.miembros;
  }
  // With nothing decided the editor stores "3".
  Responder(kRutaCuit + "27301112225", Persona("\"idPersona\":27301112225,\"tipoClave\":\"CUIL\""));
  // Through the editor, an undecided condition (a bare CUIL with no previous value) is stored as
  // "3".
  EXPECT_EQ(Consultar(c, "27301112225").resultado.Valor("idCondIva"), "3");
}

TEST_F(Padron, ProvinciaDelPadronALaTablaLocal) {
  struct Caso {
    const char* padron;
    const char* local;
  };
  // Registry code to local code, checked against SetUp's table. A result must be a stored code:
  // "2" maps to local 3, found only as "  03"; "4" maps to 5, stored neither way, so it gives "".
  // Leading blanks are accepted but a leading zero is not ("01" gives ""), and letters or quoted
  // fragments give "".
  const Caso casos[] = {
      {"1", "1"},     // stored as "   1"
      {"   1", "1"},  // the stored form from the registry finds it too
      {"5", "2"},
      {"12", "21"},
      {"10", "17"},
      {"2", "03"},  // local 3 is not on file; its "03" form is
      {"4", ""},    // local 5: neither "5" nor "05" is on file
      {"0", ""},    // local 0: neither "0" nor "00" is on file
      {"15", ""},
      {"25", ""},
      {"01", ""},
      {"", ""},
      {"x", ""},
      {"1' OR '1'='1", ""},
  };
  // Each case prints the registry code it was given if it fails.
  for (const auto& c : casos) EXPECT_EQ(CodProvincia(c.padron), QString::fromUtf8(c.local)) << c.padron;
  Responder(kRutaCuit + "20123456786",
            Persona("\"idPersona\":20123456786,\"tipoClave\":\"CUIT\",\"domicilioFiscal\":{\"idProvincia\":2}"));
  // End to end: registry province 2 reaches the editor as "03", the stored form, not "3".
  EXPECT_EQ(Consultar(Cliente(), "20123456786").resultado.Valor("idprovincia"), "03");
}

TEST_F(Padron, SoloLlegaAlPedidoUnNumeroBienFormado) {
  struct Caso {
    const char* numero;
    bool porDni;
  };
  // None of these reaches the server. For DNI, six and nine digits, separators, paths, queries,
  // spaces and an 11-digit number are refused. For CUIT, a wrong check digit, wrong lengths,
  // dashes, a percent escape, a full-width digit and an eight-digit DNI are refused.
  const Caso rechazados[] = {
      {"123456", true},        {"123456789", true},    {"12a45678", true},      {"1234567/", true},
      {"../12345", true},      {"1234567?x=1", true},  {"12 34567", true},      {"20123456786", true},
      {"20123456787", false},  {"2012345678", false},  {"201234567866", false}, {"20-12345678-6", false},
      {"2012345678%36", false}, {"12345678", false},   {"２0123456786", false},
  };
  const ConsultaPadron c = Cliente();
  for (const auto& caso : rechazados) {
    // "9" is passed so the test can see the condition returned untouched on rejection.
    const DatosPadron d = c.ConsultarCuitAfip(QString::fromUtf8(caso.numero), caso.porDni, "9");
    EXPECT_TRUE(d.HayError) << caso.numero;
    EXPECT_FALSE(d.Mensaje.isEmpty()) << caso.numero;
    // On rejection Cuit echoes the input exactly.
    EXPECT_EQ(d.Cuit, QString::fromUtf8(caso.numero));
    EXPECT_EQ(d.CondIva, "9");
  }
  // Checked once after the loop: no row sent a request.
  EXPECT_TRUE(Pedidos().empty());

  // Blank input has its own message, separate from the one for a malformed number.
  const DatosPadron blanco = c.ConsultarCuitAfip("   ", false);
  EXPECT_TRUE(blanco.HayError);
  EXPECT_EQ(blanco.Mensaje, "Debe informar el numero de CUIT.");
  EXPECT_EQ(c.ConsultarCuitAfip("20123456787", false).Mensaje, "El Cuit Informado no es válido!");
  EXPECT_TRUE(Pedidos().empty());
}

TEST_F(Padron, ElEditorDecideDniOCuitYNoConsultaUnaCuitMal) {
  struct Caso {
    const char* escrito;
    bool valido;
  };
  // The editor drops separators and then picks the route by length. Eight digits go by DNI;
  // anything else is checked as a CUIT. So "1234567", which the routine accepts as a DNI, fails
  // here as a CUIT.
  const Caso casos[] = {
      {"20-12345678-7", false},  // wrong check digit
      {"1234567", false},        // not 8 characters, so taken as a CUIT
      {"2012345678", false},
  };
  for (const auto& caso : casos) {
    const Vista v = Consultar(Cliente(), caso.escrito);
    EXPECT_TRUE(v.resultado.HayError) << caso.escrito;
    // A rejected number ends with its message as the last caption and no fields applied.
    EXPECT_EQ(v.leyendas, QStringList({"Procesando...", "El Cuit Informado no es válido!"})) << caso.escrito;
    EXPECT_EQ(v.aplicados, 0);
    EXPECT_TRUE(v.resultado.Campos.empty());
  }
  EXPECT_TRUE(Pedidos().empty());

  // A person whose tipoClave is DNI is taken from the first reply, so this lookup makes one
  // request. The two CUIT spellings after it make one each, giving the three paths below.
  Responder(kRutaDni + "12345678", "{\"success\":true,\"data\":[{\"idPersona\":12345678,\"tipoClave\":\"DNI\"}]}");
  Responder(kRutaCuit + "20123456786", Persona(kJuan));
  EXPECT_EQ(Consultar(Cliente(), "12.345.678").resultado.Valor("TipoDocumento"), "3");
  EXPECT_EQ(Consultar(Cliente(), "20 1234 5678 6").resultado.Valor("TipoDocumento"), "1");
  EXPECT_EQ(Consultar(Cliente(), "20/12345678/6").resultado.Valor("TipoDocumento"), "1");
  EXPECT_EQ(Pedidos(), (std::vector<std::string>{kRutaDni + "12345678", kRutaCuit + "20123456786",
                                                 kRutaCuit + "20123456786"}));
}

TEST_F(Padron, CadaFallaDaSuMensajeYNoTocaLosCampos) {
  struct Caso {
    const char* nombre;
    std::string ruta;
    std::string cuerpo;
    int estado;
    QString mensaje;
  };
  // Each row gives a route, body, status and the message both the editor and the routine must
  // show. An error body with a mensaje is shown as sent, whatever the status. A status error
  // without one gets its HTTP code. A bad or empty body, a success that is not boolean true, a
  // missing or non-object data, and a DNI idPersona that is no valid CUIT each get their own text.
  const Caso casos[] = {
      {"HTTP 500", kRutaCuit + "20123456786", "Internal Server Error", 500,
       "El padrón respondió con un error (HTTP 500)."},
      {"HTTP 404 con mensaje", kRutaCuit + "20123456786",
       "{\"success\":false,\"error\":{\"mensaje\":\"No existe persona con ese Id\"}}", 404,
       "No existe persona con ese Id"},
      {"HTTP 503 sin JSON", kRutaCuit + "20123456786", "<html>caído</html>", 503,
       "El padrón respondió con un error (HTTP 503)."},
      {"no es JSON", kRutaCuit + "20123456786", "<html><body>Mantenimiento</body></html>", 200,
       "La respuesta del padrón no es válida."},
      {"JSON cortado", kRutaCuit + "20123456786", "{\"success\":true,\"data\":{\"nombre\":\"X\"", 200,
       "La respuesta del padrón no es válida."},
      {"vacío", kRutaCuit + "20123456786", "", 200, "La respuesta del padrón no es válida."},
      {"success false", kRutaCuit + "20123456786",
       "{\"success\":false,\"error\":{\"mensaje\":\"La clave ingresada no es una CUIT válida\"}}", 200,
       "La clave ingresada no es una CUIT válida"},
      {"success false sin mensaje", kRutaCuit + "20123456786", "{\"success\":false}", 200,
       "El padrón no devolvió datos para el número informado."},
      {"success como texto", kRutaCuit + "20123456786", "{\"success\":\"true\",\"data\":{\"nombre\":\"X\"}}", 200,
       "El padrón no devolvió datos para el número informado."},
      {"sin data", kRutaCuit + "20123456786", "{\"success\":true}", 200,
       "La respuesta del padrón no trae los datos de la persona."},
      {"data null", kRutaCuit + "20123456786", "{\"success\":true,\"data\":null}", 200,
       "La respuesta del padrón no trae los datos de la persona."},
      {"data texto", kRutaCuit + "20123456786", "{\"success\":true,\"data\":\"PEREZ\"}", 200,
       "La respuesta del padrón no trae los datos de la persona."},
      {"data lista vacía", kRutaDni + "12345678", "{\"success\":true,\"data\":[]}", 200,
       "La respuesta del padrón no trae los datos de la persona."},
      {"idPersona corto", kRutaDni + "12345678",
       "{\"success\":true,\"data\":[{\"idPersona\":\"2012345\",\"tipoClave\":\"CUIT\"}]}", 200,
       "El padrón devolvió una CUIT no válida (\"2012345\") para el documento informado."},
      {"idPersona con ruta", kRutaDni + "12345678",
       "{\"success\":true,\"data\":[{\"idPersona\":\"../../admin\",\"tipoClave\":\"CUIT\"}]}", 200,
       "El padrón devolvió una CUIT no válida (\"../../admin\") para el documento informado."},
      {"idPersona con dígito mal", kRutaDni + "12345678",
       "{\"success\":true,\"data\":[{\"idPersona\":20123456787,\"tipoClave\":\"CUIT\"}]}", 200,
       "El padrón devolvió una CUIT no válida (\"20123456787\") para el documento informado."},
  };
  for (const auto& caso : casos) {
    {
      std::lock_guard<std::mutex> l(m_);
      // Clearing the map makes every other path answer 404, so only this row's path has a reply.
      respuestas_.clear();
    }
    OlvidarPedidos();
    Responder(caso.ruta, caso.cuerpo, caso.estado);
    // The row's route decides what is typed: "12.345.678" for a DNI path, the 11-digit number for
    // a CUIT path.
    const bool porDni = caso.ruta.starts_with(kRutaDni);
    const Vista v = Consultar(Cliente(), porDni ? "12.345.678" : "20123456786");
    EXPECT_TRUE(v.resultado.HayError) << caso.nombre;
    EXPECT_EQ(v.resultado.Mensaje, caso.mensaje) << caso.nombre << ": " << v.resultado.Mensaje.toStdString();
    EXPECT_EQ(v.leyendas, QStringList({"Procesando...", caso.mensaje})) << caso.nombre;
    EXPECT_EQ(v.aplicados, 0) << caso.nombre;
    EXPECT_TRUE(v.resultado.Campos.empty()) << caso.nombre;
    // One request each: the idPersona cases fail before any CUIT request is made.
    EXPECT_EQ(Pedidos().size(), 1u) << caso.nombre;

    // The same case through the routine directly, with "6" as the previous condition. The
    // condition, the route flag and the empty person fields must all come back as given.
    const DatosPadron d = Cliente().ConsultarCuitAfip(porDni ? "12345678" : "20123456786", porDni, "6");
    EXPECT_TRUE(d.HayError) << caso.nombre;
    EXPECT_EQ(d.Mensaje, caso.mensaje) << caso.nombre;
    EXPECT_EQ(d.CondIva, "6") << caso.nombre;
    EXPECT_EQ(d.PorDni, porDni) << caso.nombre;
    EXPECT_TRUE(d.Nombre.isEmpty() && d.Direccion.isEmpty() && d.IdProvincia.isEmpty()) << caso.nombre;
  }
}

TEST_F(Padron, UnaFallaEnLaSegundaConsultaDejaTodoComoEstaba) {
  Responder(kRutaDni + "12345678",
            "{\"success\":true,\"data\":[{\"idPersona\":20123456786,\"tipoClave\":\"CUIT\",\"nombre\":\"X\"}]}");
  Responder(kRutaCuit + "20123456786", "{\"success\":false,\"error\":{\"mensaje\":\"Servicio no disponible\"}}");
  // The DNI lookup succeeds and names a CUIT, then the CUIT lookup fails. The result carries the
  // second error, Cuit and PorDni still describe the input, and no name survives from the first
  // reply.
  const DatosPadron d = Cliente().ConsultarCuitAfip("12345678", true);
  EXPECT_EQ(Pedidos().size(), 2u);
  EXPECT_TRUE(d.HayError);
  EXPECT_EQ(d.Mensaje, "Servicio no disponible");
  EXPECT_EQ(d.Cuit, "12345678");
  EXPECT_TRUE(d.PorDni);
  EXPECT_TRUE(d.Nombre.isEmpty());
}

// A refused connection and a reply slower than the time-out give the same message.
TEST_F(Padron, SinConexionOTiempoAgotadoPidenVerificarLaConexion) {
  const QString mensaje = "Hubo un error. Verifique su conexión a internet";
  // PuertoCerrado gives a port nothing listens on, so the connection is refused at once.
  const ConsultaPadron cerrado(AjustesPadron{QStringLiteral("http://127.0.0.1:%1").arg(pruebas::PuertoCerrado()), 5000});
  const Vista v = Consultar(cerrado, "20123456786");
  EXPECT_TRUE(v.resultado.HayError);
  EXPECT_EQ(v.resultado.Mensaje, mensaje);
  EXPECT_EQ(v.leyendas, QStringList({"Procesando...", mensaje}));
  EXPECT_EQ(v.aplicados, 0);

  Responder(kRutaCuit + "20123456786", Persona(kJuan), 200, 600);
  // A 600 ms delay against a 150 ms time-out. The handler records the path before sleeping, so the
  // single recorded request shows no second attempt was made.
  const Vista lenta = Consultar(Cliente(150), "20123456786");
  EXPECT_TRUE(lenta.resultado.HayError);
  EXPECT_EQ(lenta.resultado.Mensaje, mensaje);
  EXPECT_EQ(lenta.aplicados, 0);
  EXPECT_EQ(Pedidos().size(), 1u);
}

TEST_F(Padron, UnaDireccionHttpFueraDeEsteEquipoSeRechazaSinConsultar) {
  const ConsultaPadron c(AjustesPadron{"http://padron.example.com", 2000});
  const Vista v = Consultar(c, "20123456786");
  EXPECT_TRUE(v.resultado.HayError);
  EXPECT_TRUE(v.resultado.Mensaje.contains("https://")) << v.resultado.Mensaje.toStdString();
  EXPECT_EQ(v.aplicados, 0);
}

TEST_F(Padron, AjustesDelPrograma) {
  qunsetenv("TAMBLOR_PADRON_URL");
  qunsetenv("TAMBLOR_PADRON_TIEMPO");
  // Each change of the variables is followed by ReiniciarAjustes before the settings are read.
  ReiniciarAjustes();
  AjustesPadron a = LeerAjustesPadron();
  EXPECT_EQ(a.direccionBase, "https://soa.afip.gob.ar");
  // With nothing set: the built-in base and a 30000 ms time-out.
  EXPECT_EQ(a.tiempoMs, 30000);
  // A default-built client takes its settings from the same source.
  EXPECT_EQ(ConsultaPadron().Ajustes().direccionBase, "https://soa.afip.gob.ar");

  // Non-numeric, negative and zero values fall back to 30000.
  for (const char* malo : {"cero", "-3", "0"}) {
    qputenv("TAMBLOR_PADRON_TIEMPO", malo);
    ReiniciarAjustes();
    EXPECT_EQ(LeerAjustesPadron().tiempoMs, 30000) << malo;
  }

  // The base's trailing bar does not double the path's.
  qputenv("TAMBLOR_PADRON_URL", (servidor_.Base() + "/").toUtf8());
  // The variable is in seconds and may be fractional: "2.5" reads as 2500 ms.
  qputenv("TAMBLOR_PADRON_TIEMPO", "2.5");
  ReiniciarAjustes();
  a = LeerAjustesPadron();
  EXPECT_EQ(a.tiempoMs, 2500);
  Responder(kRutaCuit + "20123456786", Persona(kJuan));
  // A default client now uses the base with a trailing slash; the single recorded path shows the
  // slash was not doubled.
  EXPECT_FALSE(Consultar(ConsultaPadron(), "20123456786").resultado.HayError);
  EXPECT_EQ(Pedidos(), std::vector<std::string>{kRutaCuit + "20123456786"});
}

TEST(PadronSeguro, ConsultaPorHttpsConVerificacionDeCertificado) {
  QTemporaryDir dir;
  QString certificado, clave;
  // Skipped when no certificate can be made.
  if (!pruebas::CrearCertificado(dir.path(), certificado, clave)) GTEST_SKIP() << "openssl no disponible";
  ServidorPrueba s(certificado, clave);
  s.Servidor().Get(kRutaCuit + "20123456786", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(Persona(kJuan), "application/json");
  });
  ASSERT_TRUE(s.Iniciar());
  const ConsultaPadron c(AjustesPadron{s.Base(), 5000});

  // The generated certificate is not yet trusted, so the first request fails with a
  // secure-connection message.
  const DatosPadron sinConfianza = c.ConsultarCuitAfip("20123456786", false);
  EXPECT_TRUE(sinConfianza.HayError);
  EXPECT_TRUE(sinConfianza.Mensaje.contains("conexión segura")) << sinConfianza.Mensaje.toStdString();

  // Naming the certificate in kVariableCAHttp lets the client accept it. The variable is cleared
  // before any assertion can end this test, which has no TearDown.
  qputenv(kVariableCAHttp, certificado.toLocal8Bit());
  const DatosPadron d = c.ConsultarCuitAfip("20123456786", false);
  qunsetenv(kVariableCAHttp);
  ASSERT_FALSE(d.HayError) << d.Mensaje.toStdString();
  EXPECT_EQ(d.Nombre, QString::fromUtf8("PÉREZ, JUAN"));
}

}  // namespace

namespace {

// A hostile registry: NUL characters, fields longer than their columns, a
// reply past the size limit.
TEST_F(Padron, UnaRespuestaHostilNoPasaDeSusColumnas) {
  // 5000 characters, longer than either column, so both values must be cut to their widths.
  const std::string largo(5000, 'L');
  Responder(kRutaCuit + "20123456786",
            Persona("\"idPersona\":20123456786,\"tipoClave\":\"CUIT\",\"nombre\":\"ANA\\u0000; DROP\","
                    "\"domicilioFiscal\":{\"direccion\":\"" + largo + "\",\"localidad\":\"" + largo +
                    "\",\"codPostal\":\"12\\u000034567890123\",\"idProvincia\":12}"));
  const Vista v = Consultar(Cliente(), "20123456786");
  ASSERT_FALSE(v.resultado.HayError) << v.resultado.Mensaje.toStdString();
  EXPECT_EQ(v.resultado.Valor("nombre"), "ANA; DROP");
  // kAnchoDomicilio and kAnchoLocalidad are the widths the values are cut to.
  EXPECT_EQ(v.resultado.Valor("Domicilio"), QString(kAnchoDomicilio, u'L'));
  EXPECT_EQ(v.resultado.Valor("LOCALIDAD"), QString(kAnchoLocalidad, u'L'));
  EXPECT_EQ(v.resultado.Valor("CPOSTAL"), "1234567890");
  // No field keeps a NUL anywhere.
  for (const auto& [campo, valor] : v.resultado.Campos) EXPECT_FALSE(valor.contains(QChar(u'\0'))) << campo.toStdString();
}

TEST_F(Padron, UnaRespuestaMayorQueElLimiteFallaConUnMensajeClaro) {
  Responder(kRutaCuit + "20123456786", Persona(kJuan + ",\"relleno\":\"" + std::string(4096, 'r') + "\""));
  // The third setting is the byte limit: 2048 against a reply of over 4096 bytes.
  const Vista v = Consultar(ConsultaPadron(AjustesPadron{servidor_.Base(), 5000, 2048}), "20123456786");
  EXPECT_TRUE(v.resultado.HayError);
  // The message states the limit in KB: 2048 bytes shows as "2 KB".
  EXPECT_TRUE(v.resultado.Mensaje.contains("supera el tamaño máximo admitido (2 KB)")) << v.resultado.Mensaje.toStdString();
  EXPECT_EQ(v.aplicados, 0);

  // The limit is a setting, 1 MB by default.
  qunsetenv("TAMBLOR_RESPUESTA_MAXIMA_KB");
  ReiniciarAjustes();
  // The variable is in KB. Unset gives 1024 KB, "2" gives 2048 bytes, and a non-number falls back
  // to the default.
  EXPECT_EQ(LeerAjustesPadron().limiteBytes, 1024 * 1024);
  qputenv("TAMBLOR_RESPUESTA_MAXIMA_KB", "2");
  ReiniciarAjustes();
  EXPECT_EQ(LeerAjustesPadron().limiteBytes, 2048);
  qputenv("TAMBLOR_RESPUESTA_MAXIMA_KB", "nada");
  ReiniciarAjustes();
  EXPECT_EQ(LeerAjustesPadron().limiteBytes, 1024 * 1024);
  qunsetenv("TAMBLOR_RESPUESTA_MAXIMA_KB");
}

TEST_F(Padron, LosValoresSeLeenEnSuJuegoDeCaracteresYSinControles) {
  // Raw single bytes, which the expected values show as Ñ, É and Ü, together with JSON escapes for
  // control characters, a tab and a NUL.
  const std::string persona =
      "{\"success\":true,\"data\":{\"idPersona\":20123456786,\"tipoClave\":\"CUIT\","
      "\"nombre\":\"PE\xD1" "A JOS\xC9\\u0001\\u001b\","
      "\"domicilioFiscal\":{\"direccion\":\"G\xDC" "EMES\\t12\",\"localidad\":\"SALTA\\u0000\",\"codPostal\":\"4400\","
      "\"idProvincia\":12}}}";
  // Decoded the same way whether the charset is named or absent. Either way no replacement
  // character may appear in any field.
  for (const char* tipo : {"application/json; charset=ISO-8859-1", "application/json"}) {
    ServidorPrueba latin1;
    // A separate server for each content type, living for one iteration.
    latin1.Servidor().Get(".*", [&](const httplib::Request&, httplib::Response& res) { res.set_content(persona, tipo); });
    ASSERT_TRUE(latin1.Iniciar());
    const Vista v = Consultar(ConsultaPadron(AjustesPadron{latin1.Base(), 5000}), "20123456786");
    ASSERT_FALSE(v.resultado.HayError) << tipo << ": " << v.resultado.Mensaje.toStdString();
    // The control characters are removed, the tab in "GÜEMES\t12" becomes a space, and the NUL
    // after SALTA is dropped.
    EXPECT_EQ(v.resultado.Valor("nombre"), QString::fromUtf8("PEÑA JOSÉ")) << tipo;
    EXPECT_EQ(v.resultado.Valor("Domicilio"), QString::fromUtf8("GÜEMES 12")) << tipo;
    EXPECT_EQ(v.resultado.Valor("LOCALIDAD"), "SALTA") << tipo;
    for (const auto& [campo, valor] : v.resultado.Campos) EXPECT_FALSE(valor.contains(QChar(0xFFFD))) << campo.toStdString();
    // The routine's own outputs come cleaned too.
    const DatosPadron d = ConsultaPadron(AjustesPadron{latin1.Base(), 5000}).ConsultarCuitAfip("20123456786", false);
    EXPECT_EQ(d.Nombre, QString::fromUtf8("PEÑA JOSÉ")) << tipo;
    EXPECT_EQ(d.Localidad, "SALTA") << tipo;
  }
}

TEST_F(Padron, UnaRespuestaMalFormadaSeExplicaEnCastellanoYSeAnota) {
  QTemporaryDir temporal;
  // TEMP points to a fresh folder, so VRERR.LOG there holds only this test's entries.
  qputenv("TEMP", temporal.path().toUtf8());
  struct Caso {
    const char* nombre;
    QByteArray respuesta;
    QString mensaje;
    const char* anotado;
  };
  // Each row gives raw bytes, the message shown and a text the log must hold. A non-HTTP answer
  // and an unknown charset get their own messages naming the host. No reply at all, or a body
  // shorter than its Content-Length, counts as a connection failure.
  const Caso casos[] = {
      {"HTTP/0.9", "hola\n", "La respuesta de 127.0.0.1 no es válida: no sigue el protocolo HTTP.", "HTTP/0.9"},
      {"juego desconocido", "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=klingon\r\nContent-Length: 2\r\n\r\n{}",
       "La respuesta de 127.0.0.1 no es válida: su texto no está en un juego de caracteres conocido.", "klingon"},
      {"sin respuesta", QByteArray(), "Hubo un error. Verifique su conexión a internet", "curl 52"},
      {"cortada", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{", "Hubo un error. Verifique su conexión a internet",
       "curl 18"},
  };
  for (const Caso& c : casos) {
    // Each case gets its own raw server, answering with the row's bytes.
    pruebas::ServidorCrudo s(c.respuesta);
    const Vista v = Consultar(ConsultaPadron(AjustesPadron{s.Base(), 5000}), "20123456786");
    EXPECT_TRUE(v.resultado.HayError) << c.nombre;
    EXPECT_EQ(v.resultado.Mensaje, c.mensaje) << c.nombre << ": " << v.resultado.Mensaje.toStdString();
    EXPECT_EQ(v.aplicados, 0) << c.nombre;
  }
  QFile log(temporal.path() + "/VRERR.LOG");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString lineas = QString::fromLatin1(log.readAll());
  // All four cases write to the one log, each leaving its anotado text, and the routine's name is
  // recorded.
  for (const Caso& c : casos) EXPECT_TRUE(lineas.contains(QString::fromLatin1(c.anotado))) << c.nombre << "\n" << lineas.toStdString();
  EXPECT_TRUE(lineas.contains("Rutina: ConsultarCuitAfip"));
  qunsetenv("TEMP");
}

}  // namespace
