/*
 * Tests how configuration is read and written, against file databases that EntornoCore builds. The
 * Configuracion fixture connects gConexion to a fresh hotel database whose TA_CONFIGURACION starts
 * empty. Clave inserts rows with the value and auxiliary value given as SQL literals, so NULL can
 * be stored. The Cfg tests cover trimming and case of keys, absent and null keys, a closed
 * connection, and read failures answered through the scripted dialogs. ConfiguracionEstadisticas
 * adds the statistics connection for GrabaCfgVR and CfgVR, and the last tests run
 * CargarConfiguracion over one stored key at a time and check the numeric helpers.
 */
#include "EntornoCore.h"

#include "core/Configuracion.h"
#include "core/Globales.h"
#include "datos/ComponentesDatos.h"

using namespace tamblor;
using tamblor::pruebas::EntornoCore;

namespace {

class Configuracion : public EntornoCore {
 protected:
  // The base SetUp runs first because it resets components and globals; connecting afterwards
  // keeps that reset from dropping the hotel connection.
  void SetUp() override {
    EntornoCore::SetUp();
    ConectarHotel();
  }
  // valorSql and auxSql go into the statement unquoted, so callers pass quoted literals such as
  // "'AZUL'" or the bare word NULL. The default auxSql stores an empty string rather than NULL.
  void Clave(const QString& clave, const QString& valorSql, const QString& auxSql = QStringLiteral("''")) {
    Ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor, ValorAux) VALUES ('%1', %2, %3)")
                 .arg(clave, valorSql, auxSql));
  }
};

TEST_F(Configuracion, ClaveExistente) {
  Clave(QStringLiteral("COLOR"), QStringLiteral("'AZUL'"), QStringLiteral("'aux'"));
  QString aux;
  // The key is found despite the blanks around it, and a read leaves gTablaCfg naming the table it
  // used.
  EXPECT_EQ(Cfg(QStringLiteral("  COLOR "), aux), QStringLiteral("AZUL"));
  EXPECT_EQ(aux, QStringLiteral("aux"));
  EXPECT_EQ(gTablaCfg, QStringLiteral("TA_CONFIGURACION"));
}

TEST_F(Configuracion, ClaveAusenteEsUnBlanco) {
  QString aux = QStringLiteral("previo");
  // An absent key gives a single blank, not an empty string, and clears aux; an absent THEME still
  // gives "1" in either case.
  EXPECT_EQ(Cfg(QStringLiteral("NOEXISTE"), aux), QStringLiteral(" "));
  EXPECT_TRUE(aux.isEmpty());
  EXPECT_EQ(Cfg(QStringLiteral("theme")), QStringLiteral("1"));
  EXPECT_EQ(Cfg(QStringLiteral("THEME")), QStringLiteral("1"));
}

TEST_F(Configuracion, ValorNuloEsVacio) {
  Clave(QStringLiteral("NULA"), QStringLiteral("NULL"), QStringLiteral("NULL"));
  Clave(QStringLiteral("THEME"), QStringLiteral("NULL"));
  QString aux = QStringLiteral("x");
  // A NULL value gives an empty string, unlike the blank of an absent key, and clears aux; THEME
  // stored as NULL still reads "1".
  EXPECT_EQ(Cfg(QStringLiteral("NULA"), aux), QString());
  EXPECT_TRUE(aux.isEmpty());
  EXPECT_EQ(Cfg(QStringLiteral("Theme")), QStringLiteral("1"));
}

TEST_F(Configuracion, FechaDesdeVaEnMayusculas) {
  Clave(QStringLiteral("[FECHA DESDE]"), QStringLiteral("'01/01/2024'"));
  // A key stored in upper case with brackets is found when asked for in lower case.
  EXPECT_EQ(Cfg(QStringLiteral("[fecha desde]")), QStringLiteral("01/01/2024"));
}

TEST_F(Configuracion, ConexionCerradaDaVacioSinMensaje) {
  // With the connection closed, Cfg returns empty, leaves aux untouched and shows no dialog.
  gConexion().Conectado(false);
  QString aux = QStringLiteral("queda");
  EXPECT_EQ(Cfg(QStringLiteral("X"), aux), QString());
  EXPECT_EQ(aux, QStringLiteral("queda"));
  EXPECT_TRUE(guion->registros().empty());
}

// The button the scripted dialog answers with, and the value Cfg must then return.
struct CasoFallo {
  int respuesta;
  const char* resultado;
};

class FalloDeLectura : public Configuracion, public ::testing::WithParamInterface<CasoFallo> {};

// Only Ignore goes on; Retry leaves like Abort.
TEST_P(FalloDeLectura, PasaPorElDialogo) {
  // Naming a missing table makes the read fail, so one dialog with error 3704 appears, a line goes
  // to VRERR.LOG and the connection's error list ends empty.
  gTablaCfg = QStringLiteral("NO_EXISTE");
  guion->Responder(GetParam().respuesta);
  EXPECT_EQ(Cfg(QStringLiteral("THEME")), QString::fromUtf8(GetParam().resultado));
  ASSERT_EQ(guion->registros().size(), 1u);
  EXPECT_TRUE(guion->registros()[0].texto.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (3704) ")));
  EXPECT_TRUE(guion->registros()[0].titulo.contains(QStringLiteral("Cfg - ")));
  EXPECT_TRUE(TextoLog().contains(QStringLiteral(" Rutina: Cfg - Mensaje ")));
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
}

// Abort and Retry both end with an empty result; Ignore goes on and yields THEME's default "1".
INSTANTIATE_TEST_SUITE_P(Casos, FalloDeLectura,
                         ::testing::Values(CasoFallo{mb::Abort, ""}, CasoFallo{mb::Retry, ""},
                                           CasoFallo{mb::Ignore, "1"}));

class ConfiguracionEstadisticas : public Configuracion {
 protected:
  void SetUp() override {
    Configuracion::SetUp();
    ConectarEstadisticas();
  }
  // Counts rows holding exactly this key on the statistics connection, showing the form in which
  // GrabaCfgVR stored it.
  int64_t Filas(const QString& clave) {
    return Valor(gConexionEstadisticas(),
                 QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE Clave = '%1'").arg(clave))
        .AEntero();
  }
};

TEST_F(ConfiguracionEstadisticas, GrabaYLee) {
  // The trailing true trims the value, so " 120 " is stored as "120"; the key is then found as
  // TIMEOUT and Grupo holds the group argument.
  GrabaCfgVR(QStringLiteral("TimeOut"), Variante(QStringLiteral(" 120 ")), QString(), false,
             QStringLiteral("BaseDeDatos"), true);
  EXPECT_EQ(Filas(QStringLiteral("TIMEOUT")), 1);
  EXPECT_EQ(CfgVR(QStringLiteral("TIMEOUT")), QStringLiteral("120"));
  EXPECT_EQ(Valor(gConexionEstadisticas(), QStringLiteral("SELECT Grupo FROM TA_CONFIGURACION")).ATexto(),
            QStringLiteral("BaseDeDatos"));
}

TEST_F(ConfiguracionEstadisticas, SinRecorteGuardaTalCual) {
  // With false as the last argument, the value is stored with its blanks.
  GrabaCfgVR(QStringLiteral("K"), Variante(QStringLiteral(" 7 ")), QString(), false, QStringLiteral("G"), false);
  EXPECT_EQ(CfgVR(QStringLiteral("K")), QStringLiteral(" 7 "));
}

// The row is looked up by the key as stored: never a second row for one key.
TEST_F(ConfiguracionEstadisticas, UnaSolaFilaPorClave) {
  // Three spellings of one key update the same row, and the last write, 60, is the one read back.
  GrabaCfgVR(QStringLiteral("TimeOut"), Variante(0), QString(), false, QStringLiteral("BaseDeDatos"), true);
  GrabaCfgVR(QStringLiteral(" TimeOut "), Variante(30), QString(), false, QStringLiteral("BaseDeDatos"), true);
  GrabaCfgVR(QStringLiteral("timeout"), Variante(60), QString(), false, QStringLiteral("BaseDeDatos"), true);
  EXPECT_EQ(Valor(gConexionEstadisticas(), QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION")).AEntero(), 1);
  EXPECT_EQ(CfgVR(QStringLiteral("TIMEOUT")), QStringLiteral("60"));
}

TEST_F(ConfiguracionEstadisticas, ValorAuxVacioNoPisaElAnterior) {
  // A later empty auxiliary value keeps the stored " a ", which reads back trimmed as "a".
  GrabaCfgVR(QStringLiteral("K"), Variante(1), QStringLiteral(" a "), false, QStringLiteral("G"), true);
  GrabaCfgVR(QStringLiteral("K"), Variante(2), QString(), false, QStringLiteral("G"), true);
  QString aux;
  EXPECT_EQ(CfgVR(QStringLiteral("K"), aux), QStringLiteral("2"));
  EXPECT_EQ(aux, QStringLiteral("a"));
}

TEST_F(ConfiguracionEstadisticas, ClaveRepetidaActualizaSoloLaPrimera) {
  // Two rows share key K; GrabaCfgVR changes only one of them to 'c' and adds no row.
  Ejecutar(gConexionEstadisticas(),
           QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('K', 'a')"));
  Ejecutar(gConexionEstadisticas(),
           QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('K', 'b')"));
  GrabaCfgVR(QStringLiteral("K"), Variante(QStringLiteral("c")), QString(), false, QStringLiteral("G"), true);
  EXPECT_EQ(Valor(gConexionEstadisticas(),
                  QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE Valor = 'c'"))
                .AEntero(),
            1);
  EXPECT_EQ(Filas(QStringLiteral("K")), 2);
}

TEST_F(ConfiguracionEstadisticas, FalloDeGrabacionEsSilencioso) {
  // A failed save shows no dialog and leaves no error on the statistics connection.
  gTablaCfg = QStringLiteral("NO_EXISTE");
  GrabaCfgVR(QStringLiteral("K"), Variante(1), QString(), false, QStringLiteral("G"), true);
  EXPECT_TRUE(guion->registros().empty());
  EXPECT_EQ(gConexionEstadisticas().ConexionADO().Errors().Count(), 0);
}

// The values loaded at start-up.
TEST_F(Configuracion, TablaVaciaDaLosValoresPorDefecto) {
  // Over an empty table each global takes its default. The program-folder argument prefixes
  // gArchivoDocTareas, and 0xFFFF00 is 16776960, the same fallback seen below for a CFondo of 0.
  gUsuarioLogeado = QStringLiteral("nadie");
  CargarConfiguracion(QStringLiteral("/prog/"));
  EXPECT_EQ(gTablaCfg, QStringLiteral("ta_configuracion"));
  EXPECT_FALSE(gMostrarStockenConsultas);
  EXPECT_FALSE(gRazonSocialPorUneg);
  EXPECT_FALSE(gVModificaCPrecio);
  EXPECT_TRUE(gModuloOrdenDeTrabajo);
  EXPECT_TRUE(gTituloClientes.isEmpty());
  EXPECT_EQ(gCantidadDecimales, QStringLiteral(" "));
  EXPECT_EQ(gCFondo, 0xFFFF00);
  EXPECT_EQ(gCLetra, 0);
  EXPECT_EQ(gPeriodo, 0);
  EXPECT_EQ(gCondIvaEmpresa, 1);
  EXPECT_EQ(gTopDefault, QStringLiteral("1000"));
  EXPECT_EQ(gUnidadNegocio, QStringLiteral("   1"));
  EXPECT_EQ(gArchivoDocTareas, QStringLiteral("/prog/VRDOCTareas.vrd"));
  EXPECT_TRUE(gCfgCargada);
  EXPECT_EQ(gMaxDto, Moneda{});
  EXPECT_TRUE(guion->registros().empty());
}

// One stored key with its SQL literal, a reader turning the affected global into text, and the
// expected text.
struct CasoClase {
  const char* clave;
  const char* valorSql;
  std::function<QString()> leer;
  const char* esperado;
};

class ClasesDeValor : public Configuracion, public ::testing::WithParamInterface<CasoClase> {};

TEST_P(ClasesDeValor, Conversion) {
  Clave(QString::fromUtf8(GetParam().clave), QString::fromUtf8(GetParam().valorSql));
  CargarConfiguracion(QStringLiteral("/"));
  EXPECT_EQ(GetParam().leer(), QString::fromUtf8(GetParam().esperado))
      << GetParam().clave << " = " << GetParam().valorSql;
}

// Renders a flag as V or F so flags compare as text like the other cases.
QString B(bool v) { return v ? QStringLiteral("V") : QStringLiteral("F"); }

// 'si' turns MostrarStockenConsultas on, but 'SI ' with a trailing blank does not, while
// RazonSocialPorUneg accepts 'SI '. V_ModificaCPrecio is on for any non-blank value except 'no',
// so ' NO' counts as on. PERIODO takes leading digits (2024 from '2024abc') and falls to 0 when
// 99999 does not fit. CONDIVAEMPRESA rounds halves to even, 2.5 to 2 and 3.5 to 4.
INSTANTIATE_TEST_SUITE_P(
    Casos, ClasesDeValor,
    ::testing::Values(
        CasoClase{"MostrarStockenConsultas", "'si'", [] { return B(gMostrarStockenConsultas); }, "V"},
        CasoClase{"MostrarStockenConsultas", "'SI '", [] { return B(gMostrarStockenConsultas); }, "F"},
        CasoClase{"RazonSocialPorUneg", "'SI '", [] { return B(gRazonSocialPorUneg); }, "V"},
        CasoClase{"V_ModificaCPrecio", "'X'", [] { return B(gVModificaCPrecio); }, "V"},
        CasoClase{"V_ModificaCPrecio", "'no'", [] { return B(gVModificaCPrecio); }, "F"},
        CasoClase{"V_ModificaCPrecio", "' NO'", [] { return B(gVModificaCPrecio); }, "V"},
        CasoClase{"V_ModificaCPrecio", "'  '", [] { return B(gVModificaCPrecio); }, "F"},
        CasoClase{"ModuloOrdenDeTrabajo", "' no '", [] { return B(gModuloOrdenDeTrabajo); }, "F"},
        CasoClase{"ModuloOrdenDeTrabajo", "'x'", [] { return B(gModuloOrdenDeTrabajo); }, "V"},
        CasoClase{"TituloClientes", "'  Huéspedes '", [] { return gTituloClientes; }, "Huéspedes"},
        CasoClase{"CantidadDecimales", "' 2'", [] { return gCantidadDecimales; }, " 2"},
        CasoClase{"PERIODO", "'2024abc'", [] { return QString::number(gPeriodo); }, "2024"},
        CasoClase{"PERIODO", "'99999'", [] { return QString::number(gPeriodo); }, "0"},
        CasoClase{"CONDIVAEMPRESA", "'2.5'", [] { return QString::number(gCondIvaEmpresa); }, "2"},
        CasoClase{"CONDIVAEMPRESA", "'3.5'", [] { return QString::number(gCondIvaEmpresa); }, "4"},
        CasoClase{"CONDIVA", "'2'", [] { return QString::number(gCondIvaEmpresa); }, "2"},
        CasoClase{"CFondo", "'255'", [] { return QString::number(gCFondo); }, "255"},
        CasoClase{"CFondo", "'0'", [] { return QString::number(gCFondo); }, "16776960"},
        CasoClase{"CLetra", "'12.5'", [] { return QString::number(gCLetra); }, "12"},
        CasoClase{"MaxDto", "' 12.5 '", [] { return gMaxDto.ATexto(); }, "12.5"},
        CasoClase{"Top_Default", "'   '", [] { return gTopDefault; }, "1000"},
        CasoClase{"Top_Default", "' 500'", [] { return gTopDefault; }, " 500"},
        CasoClase{"UTILIZARFECHADIA", "'Si'", [] { return B(gUtilizarFechaDia); }, "V"}));

TEST_F(Configuracion, FilaDelUsuario) {
  // The apostrophe must survive the ta_usuarios lookup. The user row then sets gUnidadNegocio to "
  // 7", and verproforma 0 turns the proforma flag off even though the configuration says SI.
  gUsuarioLogeado = QStringLiteral("O'Brien");
  Clave(QStringLiteral("UsaFacturaProforma"), QStringLiteral("'SI'"));
  Ejecutar(QStringLiteral("INSERT INTO ta_usuarios (Nombre, Unegocio, verproforma) VALUES ('O''Brien', '   7', 0)"));
  CargarConfiguracion(QStringLiteral("/"));
  EXPECT_EQ(gUnidadNegocio, QStringLiteral("   7"));
  EXPECT_FALSE(gUsaFacturaProforma);
  EXPECT_TRUE(guion->registros().empty());
}

TEST_F(Configuracion, ElUsuarioNoEnciendeLaProforma) {
  gUsuarioLogeado = QStringLiteral("ana");
  // verproforma 1 without the configuration key leaves the flag off, and a NULL Unegocio keeps the
  // default "   1".
  Ejecutar(QStringLiteral("INSERT INTO ta_usuarios (Nombre, Unegocio, verproforma) VALUES ('ana', NULL, 1)"));
  CargarConfiguracion(QStringLiteral("/"));
  EXPECT_FALSE(gUsaFacturaProforma);
  EXPECT_EQ(gUnidadNegocio, QStringLiteral("   1"));
}

// ValorNumerico reads the leading number after dropping blanks, so " 1 2" gives 12 and text
// without digits gives 0. RedondearEntero rounds halves to even into the given bit width; for 16
// bits, 32768 and -32769 give no value.
TEST(ValorNumerico, ComoVal) {
  EXPECT_EQ(ValorNumerico(QStringLiteral(" ")), 0.0);
  EXPECT_EQ(ValorNumerico(QStringLiteral("12abc")), 12.0);
  EXPECT_EQ(ValorNumerico(QStringLiteral(" 1 2")), 12.0);
  EXPECT_EQ(ValorNumerico(QStringLiteral("-2.5x")), -2.5);
  EXPECT_EQ(ValorNumerico(QStringLiteral("abc")), 0.0);
  EXPECT_EQ(ValorNumerico(QStringLiteral("1e3")), 1000.0);
  EXPECT_EQ(RedondearEntero(2.5, 16), 2);
  EXPECT_EQ(RedondearEntero(3.5, 16), 4);
  EXPECT_EQ(RedondearEntero(32767.4, 16), 32767);
  EXPECT_FALSE(RedondearEntero(32768, 16).has_value());
  EXPECT_FALSE(RedondearEntero(-32769, 16).has_value());
}

}  // namespace
