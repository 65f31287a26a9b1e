/*
 * Tests the launcher that starts other programs from menu commands. It covers the parameter string
 * handed to them, how a command maps to an executable path, starting a helper program and reading
 * back what it recorded, the error path when the program is missing or unnamed, and opening files.
 * The fixture fills the main and statistics connections, the logged-in user and the cash box, so
 * CadenaParametrosLanzador has known values to build from. The scripted dialogs in dialogos_
 * record each box shown and give the queued answers.
 */
#include "core/Lanzador.h"

#include "EntornoDatos.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

using namespace tamblor;
using namespace tamblor::pruebas;
using Clase = DialogosGuionados::Registro::Clase;

namespace {

class Lanzador : public EntornoDatos {
 protected:
  void SetUp() override {
    EntornoDatos::SetUp();
    AccesoDatos& cn = gConexion();
    cn.Servidor("SRV01");
    cn.BaseDatos("Hotel");
    cn.Usuario("sa");
    cn.Password("cl@ve");
    // The statistics connection gets different values; the expected strings below carry only the
    // main connection's values.
    AccesoDatos& est = gConexionEstadisticas();
    est.Servidor("OTRO");
    est.BaseDatos("DB_TXVMUFOZPOZZ");
    est.Usuario("DB_TXVMUFOZPOZZ");
    est.Password("DB_TXVMUFOZPOZZ");
    gUsuarioLogeado = "ana";
    gCaja = "3";
  }

  // The test program, copied to a folder whose name has blanks.
  QString CopiarPrograma(const QString& carpeta) {
    QDir().mkpath(carpeta);
    const QString destino = QDir(carpeta).filePath("registrar_linea");
    EXPECT_TRUE(QFile::copy(QStringLiteral(TAMBLOR_BIN_DIR "/registrar_linea"), destino));
    return destino;
  }

  // What the started program recorded: its arguments, one a line.
  QStringList Registro(const QString& archivo) {
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(archivo) && t.elapsed() < 10000) QThread::msleep(10);
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList l = QString::fromUtf8(f.readAll()).split(u'\n');
    // The trailing newline would otherwise leave an empty last element.
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
  }
};

TEST_F(Lanzador, CadenaDeLaConexionPrincipal) {
  // The argument lands after @ParametroAdicional=; an empty one leaves "@ParametroAdicional=;".
  EXPECT_EQ(CadenaParametrosLanzador("1"),
            " ; @server=SRV01; @dbname=Hotel; @usuario=sa; @Password=cl@ve; @ParametroAdicional=1; dupb@ ; "
            "@UsuarioLogeado = ana; @Caja=3;");
  EXPECT_EQ(CadenaParametrosLanzador(""),
            " ; @server=SRV01; @dbname=Hotel; @usuario=sa; @Password=cl@ve; @ParametroAdicional=; dupb@ ; "
            "@UsuarioLogeado = ana; @Caja=3;");
}

TEST_F(Lanzador, ProgramaSegunElComando) {
  const QString carpeta = CarpetaPrograma();
  const std::vector<std::pair<QString, QString>> casos = {
      {"SHELL:ABMClientes", carpeta + "ABMClientes"},
      {"shell:ABMClientes", carpeta + "ABMClientes"},
      {"ABMClientes", carpeta + "ABMClientes"},
      {"SHELL:/opt/corvana/ABMClientes", "/opt/corvana/ABMClientes"},
      {"SHELL:C:\\Corvana\\ABMClientes", "C:/Corvana/ABMClientes"},
  };
  // The "SHELL:" prefix is optional and matched in any case. A bare name resolves against
  // CarpetaPrograma, an absolute path is kept, and backslashes become forward slashes.
  for (const auto& [comando, programa] : casos) EXPECT_EQ(ProgramaMenuExes(comando), programa) << comando.toStdString();
}

TEST_F(Lanzador, SinExtensionSeHallaElEjecutable) {
  EscribirArchivo(programa_.path(), "ABMArticulos.exe", "x");
  // A command without an extension still finds an existing ".exe" file of that name.
  EXPECT_EQ(ProgramaMenuExes("SHELL:ABMArticulos"), QDir(programa_.path()).filePath("ABMArticulos.exe"));
}

TEST_F(Lanzador, IniciaElProgramaConLaCadena) {
  const QString carpeta = QDir(programa_.path()).filePath("con blancos");
  const QString programa = CopiarPrograma(carpeta);
  // A folder name with blanks checks that neither the program path nor the parameter string is
  // split on spaces.
  FijarCarpetaPrograma(carpeta);
  const QString salida = QDir(temporal_.path()).filePath("linea.txt");
  // This variable tells the helper which file to write its record to.
  Guardar("TAMBLOR_PRUEBA_LINEA", salida);
  long long idTarea = 0;
  MenuExes("SHELL:registrar_linea", "0", idTarea);
  EXPECT_GT(idTarea, 0);
  EXPECT_TRUE(dialogos_->registros().empty());
  // The helper records "1" and then the whole parameter string, which shows the string arrived
  // intact despite its blanks.
  EXPECT_EQ(Registro(salida), QStringList({"1", CadenaParametrosLanzador("0")}));

  // A full path after "SHELL:".
  QFile::remove(salida);
  FijarCarpetaPrograma(programa_.path());
  idTarea = 0;
  MenuExes("SHELL:" + programa, "", idTarea);
  EXPECT_GT(idTarea, 0);
  EXPECT_EQ(Registro(salida), QStringList({"1", CadenaParametrosLanzador("")}));
}

TEST_F(Lanzador, ProgramaQueNoExiste) {
  // Ignore goes on to the notice; any other answer leaves without it.
  struct Caso {
    int respuesta;
    size_t mensajes;
  };
  // A missing program first shows the error box; Ignore adds the notice, for 2 boxes, while Abort
  // leaves after 1.
  for (const Caso& c : {Caso{mb::Ignore, 2}, Caso{mb::Abort, 1}}) {
    dialogos_->Limpiar();
    dialogos_->Responder(c.respuesta);
    long long idTarea = 0;
    MenuExes("SHELL:NoExiste", "", idTarea);
    EXPECT_EQ(idTarea, 0);
    const auto m = DeClase(Clase::Mensaje);
    ASSERT_EQ(m.size(), c.mensajes);
    EXPECT_TRUE(m[0].titulo.contains("MenuExes"));
    EXPECT_TRUE(m[0].texto.contains("(53)"));
    if (c.mensajes == 2) {
      EXPECT_EQ(m[1].texto, "Opcion no Implementada!\rComuniquese con su proveedor de sistemas");
      EXPECT_EQ(m[1].titulo, "Atención");
      EXPECT_EQ(m[1].botones, mb::Critical);
    }
  }
}

TEST_F(Lanzador, SinNombreDeProgramaAvisaEnSeguida) {
  // No program set up: no file to look for, so no error dialog and nothing to
  // answer; only the notice.
  for (const QString comando : {"SHELL:", "SHELL:   ", "shell: ", ""}) {
    dialogos_->Limpiar();
    long long idTarea = 0;
    MenuExes(comando, "V_TA_RUBROS", idTarea);
    EXPECT_EQ(idTarea, 0);
    const auto m = DeClase(Clase::Mensaje);
    ASSERT_EQ(m.size(), 1u) << comando.toStdString();
    EXPECT_EQ(m[0].texto, "Opcion no Implementada!\rComuniquese con su proveedor de sistemas");
    EXPECT_EQ(m[0].titulo, "Atención");
    EXPECT_EQ(m[0].botones, mb::Critical);
  }
}

TEST_F(Lanzador, AbrirArchivoConBlancosYComillas) {
  AbrirArchivo("/tmp/con blancos/Script957.TXT", true);
  AbrirArchivo("/tmp/sin/Script957.TXT", false);
  // Whatever the flag, both paths reach the opener as plain local files, with no quotes added to
  // the path that has blanks.
  ASSERT_EQ(abiertos_.urls.size(), 2);
  EXPECT_EQ(abiertos_.urls[0].toLocalFile(), "/tmp/con blancos/Script957.TXT");
  EXPECT_EQ(abiertos_.urls[1].toLocalFile(), "/tmp/sin/Script957.TXT");
}

}  // namespace
