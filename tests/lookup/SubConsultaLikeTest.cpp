// The type-ahead lookups: the statement of every branch, run on the demo
// database, and the lookup around it.
#include "lookup/SubConsultaLike.h"

#include "comun/BaseDePrueba.h"
#include "comun/Guion.h"
#include "core/Consultas.h"
#include "core/Globales.h"
#include "core/MascaraConsultas.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "comun/ImprimirQt.h"

#include <optional>

using namespace tamblor;
using tamblor::pruebas::BaseDePrueba;

namespace {

// Fixture for the statement-building tests: a demo database with a global connection in base_,
// scripted dialogs in guion_, and a temporary program folder that holds the query-mask file.
// Members are built in declaration order before SetUp runs and destroyed in reverse after
// TearDown.
class ConsultaLike : public ::testing::Test {
 protected:
  void SetUp() override {
    // Globals are reset here and again in TearDown, so a value one test sets, such as gTopConsArt
    // or gTituloClientes, cannot reach the next test.
    ReiniciarGlobales();
    // Later steps use guion_ to queue answers to modal dialogs through Elegir and to read back the
    // warnings shown, through Mensajes and registros.
    guion_ = &pruebas::InstalarGuion();
    // If the temporary folder cannot be made, the test stops here, before the mask path points
    // into it.
    ASSERT_TRUE(programa_.isValid());
    // The path must be set before CrearMascaraConsultas. That way the default records land in this
    // folder, and AgregarMascara later appends behind them in the same file.
    gConsultas().gRutaMascaraConsultas = QDir(programa_.path()).filePath(kArchivoMascaras);
    CrearMascaraConsultas();
  }
  void TearDown() override {
    // The lookup state is cleared before the globals, the reverse of SetUp.
    ReiniciarConsultas();
    ReiniciarGlobales();
  }

  // Appends a record to the query-mask file.
  void AgregarMascara(const QString& tabla, const QString& campos, const QString& condicion) {
    RegistroMascara r;
    r.Titulo = tabla;
    r.Tabla = tabla;
    r.Campos = campos;
    r.Condicion = condicion;
    QFile f(gConsultas().gRutaMascaraConsultas);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The record is appended after any earlier one. For a table that already has a default record,
    // the new record is never the first, so CondicionMascara does not see its condition.
    f.write(r.Bytes());
  }

  // The rows of the statement on the demo database; nothing when it fails.
  std::optional<long> Filas(const QString& sql) {
    AccesoDatos& cn = gConexion();
    // Errors left by an earlier statement would otherwise count against this one.
    cn.ConexionADO().Errors().Clear();
    Recordset rs;
    cn.AbrirRecordset(sql, rs);
    // The check needs both conditions: errors can be recorded while a recordset still reports
    // open, and a recordset can fail to open without an error.
    if (cn.ConexionADO().Errors().Count() > 0 || !rs.Abierto()) {
      ADD_FAILURE() << sql.toStdString() << "\n" << pruebas::ErroresDe(cn).toStdString();
      return std::nullopt;
    }
    long n = 0;
    // Rows are counted by walking to Eof, so the count does not depend on any record-count
    // property of the recordset.
    for (; !rs.Eof(); rs.MoveNext()) ++n;
    return n;
  }

  // `conexionGlobal` makes this database the one gConexion returns, which Filas and the lookup
  // itself query.
  BaseDePrueba base_{{.demo = true, .conexionGlobal = true}};
  DialogosGuionados* guion_ = nullptr;
  // The folder and the mask file inside it are removed when the fixture is destroyed.
  QTemporaryDir programa_;
};

// This column source reads the columns from the mask file. `c` receives the column list used after
// SELECT.
const CamposDeTabla kMascara = [](const QString& t, QString& c, QString& p) { CamposPersonalizados(t, c, p); };
// This column source acts like a table with no configured columns: `*` and an empty second value.
// The lookup builds no list for most tables on this path, and AvisosSinConsulta checks that.
const CamposDeTabla kSinCampos = [](const QString&, QString& c, QString& p) {
  c = QStringLiteral("*");
  p.clear();
};

// The test is table-driven. Each case checks the statement built, the field returned, the text
// left in `d`, whether a message was produced, and the row count on the demo database.
TEST_F(ConsultaLike, CadaRamaArmaSuSentencia) {
  const QString art = QStringLiteral("V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO");
  // `campoDevuelto` is the column whose value the lookup hands back. An empty value means the
  // table has none of its own.
  struct Caso {
    const char* nombre;
    DatosConsultaLike d;
    QString sql;
    QString campoDevuelto;
    // A statement with -1 is still run through Filas, so a statement that fails on the database
    // still fails the test.
    long filas = -1;  // -1: not counted
    // "(igual)" is a sentinel meaning the text is expected to come back unchanged.
    QString textoFinal = QStringLiteral("(igual)");
    CamposDeTabla campos = kMascara;
  };
  // `original` defaults to `tabla`. Passing "STK_MA_ARTICULOS" makes the lookup query the stock
  // table, with its Deposito column, instead of the view.
  auto datos = [](const char* tabla, const char* texto, const char* condicion = "", bool like = false,
                  bool activos = false, int top = 1000, const char* original = nullptr) {
    DatosConsultaLike d;
    d.tabla = QString::fromUtf8(tabla);
    d.tablaOriginal = QString::fromUtf8(original ? original : tabla);
    d.texto = QString::fromUtf8(texto);
    d.condicion = QString::fromUtf8(condicion);
    d.usaLike = like;
    d.soloActivos = activos;
    d.top = top;
    return d;
  };
  // Points worth noting: text is trimmed and apostrophes doubled (" O'Brien " gives '%O''Brien%').
  // With usaLike, articles search a contains-pattern and blanks become % (text "agua min" comes
  // back as "agua%min"). Without it, they search a prefix. soloActivos searches IdArticulo with
  // SUSPENDIDO = 0 and drops the given condition. A caller condition replaces Dada_De_Baja = 0 for
  // suppliers but is joined with it for clients. Blanks-only text on accounts gives '%%'.
  // Destinatarios carry no top.
  const std::vector<Caso> casos = {
      {"clientes con texto", datos("VT_CLIENTES", "Sur"),
       "SELECT top 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES with(nolock)  WHERE (RAZON_SOCIAL LIKE '%Sur%' OR "
       "NUMERO_DOCUMENTO LIKE '%Sur%')  AND Dada_De_Baja = 0",
       "CODIGO", 2},
      {"clientes con apostrofe", datos("VT_CLIENTES", " O'Brien "),
       "SELECT top 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES with(nolock)  WHERE (RAZON_SOCIAL LIKE '%O''Brien%' OR "
       "NUMERO_DOCUMENTO LIKE '%O''Brien%')  AND Dada_De_Baja = 0",
       "CODIGO", 1},
      {"clientes vs sin texto", datos("VT_CLIENTESvs", "", "IdCondIva <> ''"),
       "SELECT top 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTESvs with(nolock)   WHERE IdCondIva <> '' and "
       "Dada_De_Baja = 0",
       "CODIGO", 13},
      {"clientes sin campos", datos("VT_CLIENTES", "Sur"),
       "SELECT top 1000 * FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0", "CODIGO", 13, QStringLiteral("(igual)"),
       kSinCampos},
      {"proveedores con texto", datos("VT_PROVEEDORES", "Sur", "", false, false, 250),
       "SELECT top 250 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock) WHERE RAZON_SOCIAL LIKE '%Sur%' AND "
       "Dada_De_Baja = 0",
       "CODIGO", 1},
      {"proveedores con condicion", datos("VT_PROVEEDORES", "S.", "Codigo <> '   1'"),
       "SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock) WHERE RAZON_SOCIAL LIKE '%S.%' AND Codigo <> "
       "'   1'",
       "CODIGO", 3},
      {"proveedores sin texto", datos("VT_PROVEEDORES", ""),
       "SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE Dada_De_Baja = 0", "CODIGO", 9},
      {"articulos que contienen", datos("V_MA_ARTICULOS", "agua min", "", true),
       "SELECT top 1000 " + art + " FROM V_MA_ARTICULOS with(nolock)   WHERE V_MA_ARTICULOS.DESCRIPCION LIKE '%agua%min%' ",
       "IDARTICULO", 2, QStringLiteral("agua%min")},
      {"articulos que empiezan", datos("V_MA_ARTICULOS", "Vermut D'", ""),
       "SELECT top 1000 " + art + " FROM V_MA_ARTICULOS  with(nolock)  WHERE V_MA_ARTICULOS.DESCRIPCION LIKE 'Vermut D''%' ",
       "IDARTICULO", 1},
      {"articulos con comodin", datos("V_MA_ARTICULOS", "Caf_ %", ""),
       "SELECT top 1000 " + art + " FROM V_MA_ARTICULOS  with(nolock)  WHERE V_MA_ARTICULOS.DESCRIPCION LIKE 'Caf_ %%' ",
       "IDARTICULO", 2},
      {"articulos de stock", datos("V_MA_ARTICULOS", "Agua", "", false, false, 1000, "STK_MA_ARTICULOS"),
       "SELECT top 1000 STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO,Deposito FROM STK_MA_ARTICULOS  "
       "with(nolock)  WHERE STK_MA_ARTICULOS.DESCRIPCION LIKE 'Agua%' ",
       "IDARTICULO", 4},
      {"articulos activos por codigo", datos("V_MA_ARTICULOS", "3", "Exento = 1", true, true),
       "SELECT top 1000 " + art + " FROM V_MA_ARTICULOS with(nolock)   WHERE IdArticulo LIKE '%3%'  AND SUSPENDIDO = 0",
       "IDARTICULO", 10},
      {"articulos activos sin LIKE", datos("V_MA_ARTICULOS", "   1", "", false, true),
       "SELECT top 1000 " + art + " FROM V_MA_ARTICULOS  with(nolock)  WHERE IdArticulo LIKE '1%'  AND SUSPENDIDO = 0",
       "IDARTICULO", 0},
      {"articulos sin texto", datos("V_MA_ARTICULOS", "", "SUSPENDIDO = 1"),
       "SELECT top 1000 " + art + " FROM V_MA_ARTICULOS  with(nolock)  where SUSPENDIDO = 1", "IDARTICULO", 1},
      {"articulos sin texto ni condicion", datos("V_MA_ARTICULOS", ""),
       "SELECT top 1000 " + art + " FROM V_MA_ARTICULOS  with(nolock) ", "IDARTICULO", 37},
      {"contactos", datos("MA_CONTACTOS", "a"),
       "SELECT top 1000 Nombre_y_Apellido,Domicilio,Localidad,Telefono FROM MA_CONTACTOS  with(nolock) WHERE "
       "Nombre_y_Apellido LIKE '%a%'",
       "Nombre_Y_Apellido", 20},
      {"cuentas con texto", datos("ma_cuentas", "caja", "  TITULO = 0 "),
       "SELECT top 1000 DESCRIPCION,CODIGO FROM ma_cuentas  with(nolock)   WHERE DESCRIPCION LIKE '%caja%' AND   TITULO = 0 ",
       "CODIGO", 2},
      {"cuentas sin texto", datos("ma_cuentas", "", "  TIPOVISTA = 'PR' "),
       "SELECT top 1000 DESCRIPCION,CODIGO FROM ma_cuentas  with(nolock)  WHERE   TIPOVISTA = 'PR' ", "CODIGO", 3},
      {"cuentas con blancos", datos("MA_CUENTAS", "  "),
       "SELECT top 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)   WHERE DESCRIPCION LIKE '%%'", "CODIGO", 22},
      {"calles", datos("VT_MAPINFO_CALLES", "San Mart"),
       "SELECT top 1000  STREET  FROM VT_MAPINFO_CALLES  with(nolock)   WHERE  STREET  LIKE '%San Mart%'", "STREET"},
      {"localidades", datos("MAPINFO_LOCALIDADES", ""),
       "SELECT top 1000  LOCALIDAD,PARTIDO,Cod_postal FROM MAPINFO_LOCALIDADES  with(nolock) ", "LOCALIDAD"},
      {"destinatarios con texto", datos("MA_DESTINATARIOS", "Sucursal 1"),
       "SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios WHERE Nombre LIKE "
       "'%Sucursal 1%'  ",
       "ID", 1},
      {"destinatarios sin texto", datos("MA_DESTINATARIOS", "", "Cliente = '   2'"),
       "SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios  WHERE Cliente = '   2'", "ID",
       2},
      {"correo", datos("V_MA_EMAIL", "RESERVA"),
       "SELECT top 1000 Evento FROM V_MA_EMAIL  with(nolock) WHERE Evento LIKE '%RESERVA%'", "EVENTO", 2},
      {"otra tabla", datos("V_TA_DEPOSITO", "o", "UnidadNegocio = '   1'"),
       "SELECT top 1000 Descripcion,IdDeposito FROM V_TA_DEPOSITO with(nolock)    WHERE Descripcion LIKE '%o%' AND "
       "UnidadNegocio = '   1'",
       "", 2},
      {"otra tabla sin texto", datos("V_TA_DEPOSITO", ""),
       "SELECT top 1000 Descripcion,IdDeposito FROM V_TA_DEPOSITO with(nolock)  ", "", 3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    DatosConsultaLike d = c.d;
    const PlanConsultaLike p = ArmarConsultaLike(d, c.campos);
    EXPECT_EQ(p.sql, c.sql);
    EXPECT_EQ(p.campoDevuelto, c.campoDevuelto);
    EXPECT_EQ(d.texto, c.textoFinal == QLatin1String("(igual)") ? c.d.texto : c.textoFinal);
    // target_type tells the two lambdas apart, since each has its own closure type. Only "clientes
    // sin campos" expects a message, and it still gets a SELECT * statement.
    const bool sinCampos = c.campos.target_type() == kSinCampos.target_type() && QString::fromUtf8(c.nombre).contains("sin campos");
    EXPECT_EQ(p.mensaje.isEmpty(), !sinCampos) << p.mensaje.toStdString();
    // Filas runs for every case, including those with -1. Rows are compared only when the case
    // counts them and the statement succeeded.
    const auto filas = Filas(p.sql);
    if (c.filas >= 0 && filas) {
      EXPECT_EQ(*filas, c.filas);
    }
  }
}

// When the condition names V_MA_Precios, a LEFT OUTER JOIN to it is added. The price column is
// then rewritten with an upper-case prefix (v_ma_articulos.Precio1 becomes V_MA_PRECIOS.PRECIO1),
// and the prefix search runs on the second value, DESCRIPCION.
TEST_F(ConsultaLike, ListaDePreciosCambiaLasColumnas) {
  const CamposDeTabla conPrecio = [](const QString&, QString& c, QString& p) {
    c = QStringLiteral("V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO,v_ma_articulos.Precio1");
    p = QStringLiteral("V_MA_ARTICULOS.DESCRIPCION");
  };
  DatosConsultaLike d;
  d.tabla = d.tablaOriginal = QStringLiteral("V_MA_ARTICULOS");
  d.texto = QStringLiteral("Agua");
  d.condicion = QStringLiteral("V_MA_Precios.IdLista = '   1'");
  d.top = 250;
  const QString join = QStringLiteral(" LEFT OUTER JOIN V_MA_Precios ON V_MA_ARTICULOS.IdArticulo = V_MA_Precios.IdArticulo ");
  EXPECT_EQ(ArmarConsultaLike(d, conPrecio).sql,
            "SELECT top 250 V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO,V_MA_PRECIOS.PRECIO1 FROM V_MA_ARTICULOS  "
            "with(nolock) " + join + " WHERE V_MA_ARTICULOS.DESCRIPCION LIKE 'Agua%'  AND V_MA_Precios.IdLista = '   1'");
  // The joined statement must also run: two articles starting with "Agua" have a price in list 1.
  EXPECT_EQ(Filas(ArmarConsultaLike(d, conPrecio).sql), 2);
  // Only the active ones: the list condition goes, its join stays and the columns are not switched.
  d.soloActivos = true;
  // As in the table cases, active-only searches IdArticulo with a prefix pattern and appends
  // SUSPENDIDO = 0.
  EXPECT_EQ(ArmarConsultaLike(d, conPrecio).sql,
            "SELECT top 250 V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO,v_ma_articulos.Precio1 FROM V_MA_ARTICULOS  "
            "with(nolock) " + join + " WHERE IdArticulo LIKE 'Agua%'  AND SUSPENDIDO = 0");
}

// These cases build no statement. Articles that require a key with empty or blank text get the key
// warning as a question. Tables without columns get AvisoSinCampos as a critical message, titled
// with a readable name (Proveedores, Contactos, Cuentas) or the bare table name (TA_RUBROS).
TEST_F(ConsultaLike, AvisosSinConsulta) {
  struct Caso {
    const char* tabla;
    const char* texto;
    bool exigeClave;
    QString mensaje;
    int botones;
  };
  const std::vector<Caso> casos = {
      {"V_MA_ARTICULOS", "", true, kAvisoClaveArticulos, mb::Question},
      {"V_MA_ARTICULOS", "   ", true, kAvisoClaveArticulos, mb::Question},
      {"VT_PROVEEDORES", "x", false, AvisoSinCampos(QStringLiteral("Proveedores")), mb::Critical},
      {"MA_CONTACTOS", "x", false, AvisoSinCampos(QStringLiteral("Contactos")), mb::Critical},
      {"MA_CUENTAS", "x", false, AvisoSinCampos(QStringLiteral("Cuentas")), mb::Critical},
      {"TA_RUBROS", "x", false, AvisoSinCampos(QStringLiteral("TA_RUBROS")), mb::Critical},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tabla);
    DatosConsultaLike d;
    d.tabla = d.tablaOriginal = QString::fromLatin1(c.tabla);
    d.texto = QString::fromLatin1(c.texto);
    d.exigeClave = c.exigeClave;
    const PlanConsultaLike p = ArmarConsultaLike(d, kSinCampos);
    EXPECT_EQ(p.sql, QString());
    EXPECT_EQ(p.mensaje, c.mensaje);
    EXPECT_EQ(p.botonesMensaje, c.botones);
  }
  // E-mail and the address tables fall back to their own columns.
  for (const char* t : {"V_MA_EMAIL", "VT_MAPINFO_CALLES", "MAPINFO_LOCALIDADES"}) {
    // A default DatosConsultaLike has empty text and no key requirement, so only the missing
    // columns could raise a message.
    DatosConsultaLike d;
    d.tabla = d.tablaOriginal = QString::fromLatin1(t);
    EXPECT_TRUE(ArmarConsultaLike(d, kSinCampos).mensaje.isEmpty()) << t;
  }
}

// TopConsultas reads the leading number. Zero, blank or non-numeric input gives 1000. Halves go to
// the even neighbour (12.5 gives 12, 13.5 gives 14). "300 filas" gives 300. A value past the int32
// range (over 2147483647) throws Error.
TEST_F(ConsultaLike, LimiteDeFilas) {
  const std::vector<std::pair<QString, int32_t>> casos = {
      {"250", 250}, {"0", 1000}, {" ", 1000}, {"", 1000}, {"abc", 1000}, {"12.5", 12}, {"13.5", 14}, {"300 filas", 300}};
  for (const auto& [valor, top] : casos) EXPECT_EQ(TopConsultas(valor), top) << valor.toStdString();
  EXPECT_THROW(TopConsultas(QStringLiteral("99999999999")), Error);
}

TEST_F(ConsultaLike, CondicionDeLaMascara) {
  // Both records are appended behind the defaults written in SetUp.
  AgregarMascara(QStringLiteral("MA_CUENTAS"), QStringLiteral("|CODIGO|"), QStringLiteral("NIVEL = 3"));
  AgregarMascara(QStringLiteral("VT_PROVEEDORES"), QStringLiteral("|CODIGO|"), QStringLiteral("  Codigo <> ''  "));
  // The first record of a table wins: the defaults carry no condition.
  EXPECT_EQ(CondicionMascara(QStringLiteral(" ma_cuentas ")), QString());
  // MA_EXTRA has no default record, so this record comes first and its condition is returned. Its
  // empty columns do not matter.
  AgregarMascara(QStringLiteral("MA_EXTRA"), QString(), QStringLiteral("X = 1"));
  EXPECT_EQ(CondicionMascara(QStringLiteral("ma_extra")), QStringLiteral("X = 1"));
  EXPECT_EQ(CondicionMascara(QStringLiteral("NINGUNA")), QString());
  // With the mask file missing, the condition is empty rather than an error.
  gConsultas().gRutaMascaraConsultas = QDir(programa_.path()).filePath(QStringLiteral("no-existe.vrd"));
  EXPECT_EQ(CondicionMascara(QStringLiteral("MA_EXTRA")), QString());
}

// ---- The lookup itself -----------------------------------------------------------

class ConsultaLikeDialogo : public ConsultaLike {
 protected:
  void SetUp() override {
    // InstalarConsultas runs before the base SetUp. TearDown undoes it last, by passing nullptr to
    // InstalarFabricaConsultas after the base TearDown.
    InstalarConsultas();
    ConsultaLike::SetUp();
  }
  void TearDown() override {
    ConsultaLike::TearDown();
    InstalarFabricaConsultas(nullptr);
  }

  // Answers the next list dialog: notes its statement and rows, then picks
  // the row whose cell of `columna` is `valor` (cancels when empty).
  void Elegir(const QString& columna = {}, const QString& valor = {}) {
    // The answer runs later, when the lookup opens its dialog, so `columna` and `valor` are
    // captured by value. The dialog is assumed to be a Lib_FrmCons3.
    guion_->ResponderModal([this, columna, valor](QDialog& d) {
      auto& f = static_cast<Lib_FrmCons3&>(d);
      // The lookup class ends the statement with one blank of its own.
      sql_ = f.SentenciaActual().chopped(f.SentenciaActual().endsWith(u' ') ? 1 : 0);
      // The statement and rows are noted before any choice, so they hold even when the dialog is
      // cancelled.
      filas_ = f.ListItemsCount();
      if (columna.isEmpty()) {
        f.CmdCancelar_Click();
        return f.result();
      }
      // Rows are 1-based up to ListItemsCount inclusive. Cells are trimmed because codes are
      // stored padded (such as "   1").
      const int c = f.IndiceColumna(columna);
      for (int i = 1; i <= f.ListItemsCount(); ++i)
        if (f.Celda(i, c).trimmed() == valor) f.SelectedItem(i);
      // The dialog is accepted even when no row matched `valor`.
      f.CmdAceptar_Click();
      return f.result();
    });
  }
  // `sql_` and `filas_` are reset so a call that never opens the dialog leaves "" and -1. `tabla`
  // and `texto` are passed by reference because the lookup can rewrite them.
  void Llamar(QString& tabla, QString& texto, bool soloActivos = false, const QString& condicion = {}) {
    sql_.clear();
    filas_ = -1;
    SubConsultaLike(tabla, texto, resultado_, 0, soloActivos, condicion, sucursal_, auxiliar_, cliente_);
  }
  // Both values go through LiteralSQL, so quotes in them are escaped.
  void Configurar(const QString& clave, const QString& valor) {
    base_.Ejecutar(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = %1 WHERE Clave = %2")
                       .arg(LiteralSQL(valor), LiteralSQL(clave)));
  }

  QString sql_;
  int filas_ = -1;
  // "(antes)" marks outputs the lookup has not written, so a test can tell an untouched output
  // from one set to empty.
  QString resultado_ = QStringLiteral("(antes)"), sucursal_ = QStringLiteral("(antes)"),
          auxiliar_ = QStringLiteral("(antes)"), cliente_ = QStringLiteral("(antes)");
};

// With default configuration, the statement queries VT_MA_ARTICULOS instead of the view named. It
// uses a contains-pattern, rewrites the text as "agua%min", and leaves gTopConsArt at 1000.
TEST_F(ConsultaLikeDialogo, ArticulosQueContienenElTexto) {
  Elegir(QStringLiteral("IDARTICULO"), QStringLiteral("2"));
  QString tabla = QStringLiteral("V_MA_ARTICULOS"), texto = QStringLiteral("agua min");
  Llamar(tabla, texto);
  EXPECT_EQ(sql_, QStringLiteral("SELECT top 1000 VT_MA_ARTICULOS.DESCRIPCION,VT_MA_ARTICULOS.IDARTICULO FROM "
                                 "VT_MA_ARTICULOS with(nolock)   WHERE VT_MA_ARTICULOS.DESCRIPCION LIKE '%agua%min%' "));
  EXPECT_EQ(filas_, 2);
  EXPECT_EQ(resultado_, QStringLiteral("2"));
  EXPECT_EQ(texto, QStringLiteral("agua%min"));
  EXPECT_EQ(gTopConsArt, 1000);
  EXPECT_TRUE(guion_->Mensajes().empty());
}

TEST_F(ConsultaLikeDialogo, ArticulosDeStockVuelvenASuTabla) {
  // "no" turns off the contains-pattern, giving the prefix 'Vermut D''%'. TOPCONSART sets the top
  // to 250 and gTopConsArt to match.
  Configurar(QStringLiteral("USACONSULTALIKE"), QStringLiteral("no"));
  Configurar(QStringLiteral("TOPCONSART"), QStringLiteral("250"));
  Elegir();
  QString tabla = QStringLiteral("STK_MA_ARTICULOS"), texto = QStringLiteral("Vermut D'");
  Llamar(tabla, texto);
  EXPECT_EQ(sql_, QStringLiteral("SELECT top 250 STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO,Deposito FROM "
                                 "STK_MA_ARTICULOS  with(nolock)  WHERE STK_MA_ARTICULOS.DESCRIPCION LIKE 'Vermut D''%' "));
  EXPECT_GE(filas_, 1);
  EXPECT_EQ(resultado_, QString());  // cancelled
  // The stock table is handed back as given, and the text is untouched because no blanks were
  // turned into %.
  EXPECT_EQ(tabla, QStringLiteral("STK_MA_ARTICULOS"));
  EXPECT_EQ(texto, QStringLiteral("Vermut D'"));
  EXPECT_EQ(gTopConsArt, 250);

  // The key-first warning leaves without a lookup, and the table is back too.
  gExigeClaveConsultaLikeArticulos = true;
  QString blancos = QStringLiteral("  ");
  Llamar(tabla, blancos);
  EXPECT_EQ(sql_, QString());
  EXPECT_EQ(resultado_, QString());
  EXPECT_EQ(tabla, QStringLiteral("STK_MA_ARTICULOS"));
  // registros keeps both calls' dialogs: the list from the first call, then this warning.
  ASSERT_EQ(guion_->registros().size(), 2u);  // the list dialog, then the warning
  EXPECT_EQ(guion_->registros()[1].texto, kAvisoClaveArticulos);
  EXPECT_EQ(guion_->registros()[1].botones, mb::Question);
  EXPECT_EQ(guion_->registros()[1].titulo, QStringLiteral("Aviso al Operador"));
}

// The mask file is removed so the appended record is the only one for clients. Its condition goes
// first in WHERE, then the caller's, then Dada_De_Baja = 0. Text equal to gTituloClientes,
// compared without case ("<CLIENTES>" and "<Clientes>"), is cleared, so no LIKE is added.
TEST_F(ConsultaLikeDialogo, ClientesConLeyendaYCondiciones) {
  // A mask file whose clients' record carries a condition.
  QFile::remove(gConsultas().gRutaMascaraConsultas);
  AgregarMascara(QStringLiteral("VT_CLIENTES"), QStringLiteral("|RAZON_SOCIAL|CODIGO|"), QStringLiteral("IdProvincia <> ''"));
  gTituloClientes = QStringLiteral("<Clientes>");
  // The code is stored padded, so it is trimmed before matching the cell and comparing the result.
  const QString codigo = base_.Valor(QStringLiteral("SELECT Codigo FROM MA_CLIENTES WHERE Razon_Social LIKE '%Brien%'")).ATexto();
  Elegir(QStringLiteral("CODIGO"), codigo.trimmed());
  QString tabla = QStringLiteral("VT_CLIENTES"), texto = QStringLiteral("<CLIENTES>");
  Llamar(tabla, texto, false, QStringLiteral("Email <> ''"));
  EXPECT_EQ(texto, QString());
  EXPECT_EQ(sql_, QStringLiteral("SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_CLIENTES with(nolock)   WHERE IdProvincia <> '' "
                                 "and Email <> '' and Dada_De_Baja = 0"));
  EXPECT_EQ(filas_, 13);
  EXPECT_EQ(resultado_, codigo.trimmed());

  // The apostrophe is doubled only inside the statement. The caller's text comes back as typed.
  Elegir(QStringLiteral("CODIGO"), codigo.trimmed());
  QString brien = QStringLiteral("O'Brien");
  Llamar(tabla, brien);
  EXPECT_EQ(filas_, 1);
  EXPECT_EQ(brien, QStringLiteral("O'Brien"));
  EXPECT_EQ(resultado_, codigo.trimmed());
}

// Without any mask file, VT_CLIENTESvs has no columns. The lookup warns once, then still lists all
// columns of VT_CLIENTES, keeping Dada_De_Baja = 0 and ignoring the text.
TEST_F(ConsultaLikeDialogo, ClientesSinCamposSiguenSinBajas) {
  QFile::remove(gConsultas().gRutaMascaraConsultas);
  const QString baja = base_.Valor(QStringLiteral("SELECT Codigo FROM MA_CLIENTES WHERE Dada_De_Baja = 1")).ATexto();
  const QString alta = base_.Valor(QStringLiteral("SELECT MIN(Codigo) FROM MA_CLIENTES WHERE Dada_De_Baja = 0")).ATexto();
  Elegir(QStringLiteral("Codigo"), alta.trimmed());
  QString tabla = QStringLiteral("VT_CLIENTESvs"), texto = QStringLiteral("zzz");
  Llamar(tabla, texto);
  EXPECT_EQ(guion_->Mensajes(), std::vector<QString>{AvisoSinCampos(QStringLiteral("Clientes"))});
  EXPECT_EQ(sql_, QStringLiteral("SELECT top 1000 * FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0"));
  EXPECT_EQ(filas_, 13);
  // A deregistered client exists, so the 13 rows show it was excluded.
  EXPECT_FALSE(baja.isEmpty());
  EXPECT_EQ(resultado_, alta.trimmed());
  EXPECT_EQ(tabla, QStringLiteral("VT_CLIENTESvs"));
}

// The Id column joins Cliente + Codigo + Sucursal. After a pick, the lookup splits it into the
// result, the branch and the client, and empties `auxiliar`.
TEST_F(ConsultaLikeDialogo, DestinatariosPartenElId) {
  Elegir(QStringLiteral("Nombre"), QStringLiteral("Sucursal 4"));
  QString tabla = QStringLiteral("MA_DESTINATARIOS"), texto = QStringLiteral("Sucursal");
  Llamar(tabla, texto);
  EXPECT_EQ(filas_, 6);
  // Client 1 + 4 % 3 = 2, code 4, branch 1, each stored padded.
  EXPECT_EQ(resultado_, QStringLiteral("4"));
  EXPECT_EQ(sucursal_, QStringLiteral("1"));
  EXPECT_EQ(cliente_, QStringLiteral("2"));
  EXPECT_EQ(auxiliar_, QString());

  // Nothing chosen: the parts stay.
  resultado_ = sucursal_ = auxiliar_ = cliente_ = QStringLiteral("(antes)");
  Elegir();
  Llamar(tabla, texto);
  EXPECT_EQ(resultado_, QString());
  EXPECT_EQ(sucursal_, QStringLiteral("(antes)"));
  EXPECT_EQ(cliente_, QStringLiteral("(antes)"));
  EXPECT_EQ(auxiliar_, QStringLiteral("(antes)"));
}

// No dialog is queued here, because TA_RUBROS has no columns. The lookup only warns and leaves the
// result at "(antes)", unlike a cancelled dialog, which empties it.
TEST_F(ConsultaLikeDialogo, TablaSinMascaraSoloAvisa) {
  QString tabla = QStringLiteral("TA_RUBROS"), texto = QStringLiteral("x");
  Llamar(tabla, texto);
  EXPECT_EQ(guion_->Mensajes(), std::vector<QString>{AvisoSinCampos(QStringLiteral("TA_RUBROS"))});
  EXPECT_EQ(resultado_, QStringLiteral("(antes)"));
  EXPECT_EQ(sql_, QString());
}

}  // namespace
