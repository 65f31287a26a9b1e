// The article, account and exchange-rate searches on the demo database.
#include "comun/BaseDePrueba.h"
#include "comun/Guion.h"
#include "comun/SqliteDirecto.h"

#include "core/BusquedasCatalogo.h"
#include "core/Globales.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Componentes.h"
#include "platform/Utilidades.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "comun/ImprimirQt.h"

#include <optional>

using namespace tamblor;
using tamblor::pruebas::BaseDePrueba;

namespace {

// The stored form of an article key: n padded by FormatearCodigo to 25 characters, spaces first.
// For example 7790000000000 becomes 12 spaces plus 13 digits.
QString Clave(int n) { return gUtil().FormatearCodigo(QString::number(n), 25); }

class Catalogo : public ::testing::Test {
 protected:
  // TAMBLOR_TRAZA_SQL points at a file in a temporary folder, so every statement sent is traced
  // there for Enviadas to read.
  void SetUp() override {
    ReiniciarGlobales();
    pruebas::InstalarGuion();
    ASSERT_TRUE(traza_.isValid());
    qputenv("TAMBLOR_TRAZA_SQL", Traza().toUtf8());
  }
  void TearDown() override {
    qunsetenv("TAMBLOR_TRAZA_SQL");
    ReiniciarGlobales();
  }

  QString Traza() const { return traza_.filePath(QStringLiteral("traza.txt")); }
  // The statements sent since the last call, as written by the caller.
  QStringList Enviadas() {
    // Keeps the text after " escrito: " on each line, then deletes the file so the next call sees
    // only newer statements. Nothing traced means no file, and so an empty list.
    QFile f(Traza());
    QStringList r;
    if (f.open(QIODevice::ReadOnly)) {
      for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n'))
        if (l.contains(QLatin1String(" escrito: "))) r << l.section(QStringLiteral(" escrito: "), 1);
      f.remove();
    }
    return r;
  }
  QString Texto(const QString& sql) {
    // The trace is drained right after the test's own query, so it is not counted as one of the
    // search's statements.
    const QString t = base_.Valor(sql).ATexto();
    Enviadas();
    return t;
  }

  BaseDePrueba base_{{.demo = true, .conexionGlobal = true}};

 private:
  QTemporaryDir traza_;
};

// All thirteen arguments, as the callers pass them.
struct Busqueda {
  QString codigo;
  bool porCodigoBarra = true;
  QString cuenta, lista;
  bool soloLectura = true;
  // The "(sin tocar)" texts, cantidad -1 and importe 123456 are markers that show which outputs
  // BuscarArticulo wrote.
  QString descripcion = QStringLiteral("(sin tocar)");
  QString udBase = QStringLiteral("(sin tocar)");
  double cantidad = -1;
  Moneda importe{123456};
  QString lote = QStringLiteral("(sin tocar)");
  QString tipo = QStringLiteral("FC");
  int modoAviso = 1;
  Recordset rs;

  // The fields are passed in BuscarArticulo's order; codigo, porCodigoBarra, descripcion, udBase,
  // cantidad, lote and rs may be changed by the call.
  bool Buscar() {
    return BuscarArticulo(codigo, rs, soloLectura, porCodigoBarra, descripcion, cuenta, udBase, lista, cantidad, importe,
                          lote, tipo, modoAviso);
  }
};

TEST_F(Catalogo, CadaColumnaDeCodigoDeBarras) {
  const QString ean = Texto(QStringLiteral("SELECT CodigoBarra FROM MA_ARTICULOS WHERE IdArticulo = '%1'").arg(Clave(1)));
  ASSERT_EQ(ean.size(), 13);
  struct Caso {
    QString codigo;
    bool porCodigoBarra;
    int consultas;        // statements until the row was found
    QString unidadFila;   // the row's IDUNIDAD as the query gives it last
  };
  // The order of statements is taken from the failing search below. The EAN with porCodigoBarra
  // false needs 2 statements, IDARTICULO and then codigobarra. "1"+EAN is found on the third
  // statement, CODIGOBARRADUN. "  1 " is longer than three characters, so it goes through all
  // seven barcode statements and is found on the eighth, by IDARTICULO.
  const std::vector<Caso> casos = {
      {ean, true, 1, QStringLiteral("   1")},
      {ean, false, 2, QStringLiteral("   1")},
      {QStringLiteral("1") + ean, true, 3, QStringLiteral("   4")},
      {QStringLiteral("200011000000"), true, 4, QStringLiteral("   4")},
      {QStringLiteral("200012000000"), true, 5, QStringLiteral("   2")},
      {QStringLiteral("200013000000"), true, 6, QStringLiteral("   3")},
      {QStringLiteral("200014000000"), true, 7, QStringLiteral("   1")},
      {QStringLiteral("1"), true, 1, QStringLiteral("   1")},
      {QStringLiteral("  1 "), true, 8, QStringLiteral("   1")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo.toStdString());
    Busqueda b;
    b.codigo = c.codigo;
    b.porCodigoBarra = c.porCodigoBarra;
    ASSERT_TRUE(b.Buscar());
    EXPECT_EQ(b.codigo, Clave(1));
    EXPECT_EQ(b.descripcion, QStringLiteral("Agua mineral sin gas 500 ml"));
    EXPECT_EQ(b.udBase, QStringLiteral("   1"));
    EXPECT_EQ(Enviadas().size(), c.consultas);
    ASSERT_TRUE(b.rs.Abierto());
    EXPECT_FALSE(b.rs.Eof());
    const auto& campos = b.rs.Estructura();
    // The last column is the IDUNIDAD alias built by ISNULL on the matching column's unit, so it
    // shows which barcode column matched.
    EXPECT_EQ(b.rs.Fields(static_cast<int>(campos.size()) - 1).Value().ATexto(), c.unidadFila);
    EXPECT_EQ(b.importe, Moneda{123456});
    EXPECT_EQ(b.modoAviso, 1);
    EXPECT_EQ(b.tipo, QStringLiteral("FC"));
    EXPECT_EQ(b.lote, QStringLiteral("(sin tocar)"));
    EXPECT_EQ(b.cantidad, -1);
  }
}

TEST_F(Catalogo, LasConsultasDeUnaBusquedaFallida) {
  Busqueda b;
  b.codigo = QStringLiteral("7790000000000");
  EXPECT_FALSE(b.Buscar());
  // A numeric code is sent both padded to 25 and as typed, inside one IN list.
  const QString k = QStringLiteral("            7790000000000");
  const QString en = QStringLiteral("IN ('%1','7790000000000')").arg(k);
  // The two codigobarra statements differ only by one extra blank before FROM.
  const QStringList esperadas = {
      "SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE codigobarra " + en,
      "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE codigobarra " + en,
      "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UD_TTE,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRADUN " + en,
      "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB1,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRA1 " + en,
      "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB2,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRA2 " + en,
      "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB3,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRA3 " + en,
      "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB4,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRA4 " + en,
      "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE IDARTICULO = '" + k + "'",
  };
  EXPECT_EQ(Enviadas(), esperadas);
  EXPECT_EQ(b.codigo, QStringLiteral("7790000000000"));
  EXPECT_EQ(b.descripcion, QStringLiteral("(sin tocar)"));
  EXPECT_EQ(b.lote, QStringLiteral("(sin tocar)"));
  // udBase is emptied even on failure, while descripcion and lote keep their markers.
  EXPECT_EQ(b.udBase, QString());
  EXPECT_TRUE(b.rs.Abierto());
  EXPECT_TRUE(b.rs.Eof());
  EXPECT_EQ(b.importe, Moneda{123456});
}

TEST_F(Catalogo, UnCodigoNoNumericoVaComoFueEscrito) {
  Busqueda b;
  // A non-numeric code is neither padded nor put in an IN list: each statement uses a plain =
  // comparison.
  b.codigo = QStringLiteral("ABC-1");
  b.porCodigoBarra = false;
  EXPECT_FALSE(b.Buscar());
  const QStringList enviadas = Enviadas();
  ASSERT_EQ(enviadas.size(), 8);
  EXPECT_EQ(enviadas[0], QStringLiteral("SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE IDARTICULO = 'ABC-1'"));
  EXPECT_EQ(enviadas[1], QStringLiteral("SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE codigobarra =  'ABC-1'"));
  EXPECT_EQ(enviadas[2], QStringLiteral("SELECT *,IDUNIDAD AS UDBASE , ISNULL(UD_TTE,IDUNIDAD) AS IDUNIDAD FROM "
                                        "V_MA_ARTICULOS WHERE CODIGOBARRADUN = 'ABC-1'"));
}

TEST_F(Catalogo, UnCodigoGuardadoConRellenoSeSigueEncontrando) {
  const QString ean = Texto(QStringLiteral("SELECT CodigoBarra FROM MA_ARTICULOS WHERE IdArticulo = '%1'").arg(Clave(2)));
  // The codes are stored padded to 25, yet they are found from the typed form, from the typed form
  // with leading blanks, and from "555" through CodigoBarra3.
  base_.Ejecutar(QStringLiteral("UPDATE MA_ARTICULOS SET CodigoBarra = '%1', CodigoBarra3 = '%2' WHERE IdArticulo = '%3'")
                     .arg(gUtil().FormatearCodigo(ean, 25), gUtil().FormatearCodigo(QStringLiteral("555"), 25), Clave(2)));
  for (const QString& codigo : {ean, QStringLiteral("   ") + ean, QStringLiteral("555")}) {
    SCOPED_TRACE(codigo.toStdString());
    Busqueda b;
    b.codigo = codigo;
    ASSERT_TRUE(b.Buscar());
    EXPECT_EQ(b.codigo, Clave(2));
  }
}

TEST_F(Catalogo, PrefijosDeCantidadYLote) {
  struct Caso {
    QString entrada;
    bool lotes;
    QString buscado;  // the code left when nothing is found
    std::optional<double> cantidad;
    std::optional<QString> lote;
  };
  // "n*" sets the quantity and "nA" sets the batch, the latter only while a batch setting is on.
  // "0*123" sets cantidad to 0 but keeps the whole code. "2,5* 99999" reads a comma decimal and
  // drops the blank. "a345" gives an empty batch. "12A" and "X1A5" are left untouched.
  const std::vector<Caso> casos = {
      {"5*1234", false, "1234", 5.0, std::nullopt},
      {"0*123", false, "0*123", 0.0, std::nullopt},
      {"2,5* 99999", false, "99999", 2.5, std::nullopt},
      {"12A345", true, "345", std::nullopt, QStringLiteral("12")},
      {"a345", true, "345", std::nullopt, QString()},
      {"12A", true, "12A", std::nullopt, std::nullopt},
      {"X1A5", true, "X1A5", std::nullopt, std::nullopt},
      {"12A345", false, "12A345", std::nullopt, std::nullopt},
      {"3*12A77", true, "77", 3.0, QStringLiteral("12")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entrada.toStdString());
    // Both settings are reset for every case, since the final part of this test changes the first
    // one.
    gAsignacionAutomaticaDeLoteING = false;
    gAsignacionAutomaticaDeLoteINGOP = c.lotes;
    Busqueda b;
    b.codigo = c.entrada;
    EXPECT_FALSE(b.Buscar());
    EXPECT_EQ(b.codigo, c.buscado);
    EXPECT_EQ(b.cantidad, c.cantidad.value_or(-1));
    EXPECT_EQ(b.lote, c.lote.value_or(QStringLiteral("(sin tocar)")));
  }
  // The other batch setting switches the prefix on as well.
  gAsignacionAutomaticaDeLoteING = true;
  gAsignacionAutomaticaDeLoteINGOP = false;
  Busqueda b;
  // "7a1" with the ING setting gives batch 7 and leaves "1", which is found as Clave(1).
  b.codigo = QStringLiteral("7a1");
  EXPECT_TRUE(b.Buscar());
  EXPECT_EQ(b.lote, QStringLiteral("7"));
  EXPECT_EQ(b.codigo, Clave(1));
}

TEST_F(Catalogo, TresCaracteresBuscanPorCodigo) {
  Busqueda b;
  // A code of three characters turns porCodigoBarra off and searches IDARTICULO first.
  b.codigo = QStringLiteral("123");
  EXPECT_FALSE(b.Buscar());
  EXPECT_FALSE(b.porCodigoBarra);
  EXPECT_TRUE(Enviadas().front().contains(QLatin1String("WHERE IDARTICULO =")));
  Busqueda c;
  c.codigo = QStringLiteral("2000000000001");  // a weighed-goods code is searched as any other
  EXPECT_FALSE(c.Buscar());
  EXPECT_TRUE(c.porCodigoBarra);
}

TEST_F(Catalogo, CodigoDelProveedor) {
  // Drinks carry the supplier's code and account; the other goods are
  // bought through the purchase list only.
  struct Caso {
    QString codigo, cuenta, lista;
    std::optional<int> articulo;
    int consultas;
    QString codigoFinal;
  };
  // Eight statements is the plain search. With an account a ninth statement asks by supplier code
  // and account. With a list the price-list statement and an article statement make ten.
  // codigoFinal matters only when nothing is found.
  const std::vector<Caso> casos = {
      {"P-0006", "2", "", 6, 9, ""},
      {"P-0006", "   2 ", "", 6, 9, ""},
      {"P-0006", "7", "", std::nullopt, 9, "P-0006"},
      {"P-0006", "", "", std::nullopt, 8, "P-0006"},
      {"P-0016", "1", "2", 16, 10, ""},
      {"P-0016", "1", "   2", 16, 10, ""},
      {"P-0016", "1", "1", std::nullopt, 10, "P-0016"},
      {"P-0006", "2", "1", 6, 10, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE((c.codigo + "/" + c.cuenta + "/" + c.lista).toStdString());
    Busqueda b;
    b.codigo = c.codigo;
    b.cuenta = c.cuenta;
    b.lista = c.lista;
    EXPECT_EQ(b.Buscar(), c.articulo.has_value());
    EXPECT_EQ(Enviadas().size(), c.consultas);
    EXPECT_EQ(b.codigo, c.articulo ? Clave(*c.articulo) : c.codigoFinal);
    if (c.articulo) {
      EXPECT_EQ(b.udBase, QStringLiteral("   1"));
    }
  }
}

TEST_F(Catalogo, LasConsultasDelProveedor) {
  Busqueda b;
  b.codigo = QStringLiteral("P-0016");
  b.cuenta = QStringLiteral("1");
  b.lista = QStringLiteral("2");
  ASSERT_TRUE(b.Buscar());
  const QStringList enviadas = Enviadas();
  ASSERT_EQ(enviadas.size(), 10);
  // The list is sent padded to '   2' and restricted to TIPOLISTA 'C'.
  EXPECT_EQ(enviadas[8], QStringLiteral("SELECT IDARTICULO,IDARTICULOPROVEEDOR,idunidad as UdBase FROM V_MA_PRECIOS WHERE "
                                        "IDARTICULOPROVEEDOR = 'P-0016' and IDLISTA = '   2' AND TIPOLISTA = 'C'"));
  EXPECT_EQ(enviadas[9], "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE idarticulo = '" + Clave(16) + "'");

  Busqueda d;
  d.codigo = QStringLiteral("P-0006");
  d.cuenta = QStringLiteral("2");
  ASSERT_TRUE(d.Buscar());
  // A numeric account is compared in both its padded and its typed forms.
  EXPECT_EQ(Enviadas().last(), QStringLiteral("SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE CodigoArtProveedor "
                                              "= 'P-0006' and CuentaProveedor IN ('   2','2')"));
}

// The account is stored padded by some programs and as typed by others:
// either form is found from either form typed.
TEST_F(Catalogo, LaCuentaDelProveedorGuardadaComoSeEscribio) {
  struct Caso {
    const char* guardada;
    const char* escrita;
  };
  for (const Caso& c : {Caso{"7", "7"}, Caso{"7", " 7 "}, Caso{"7", "   7"}, Caso{"   7", "7"}, Caso{"C-7", "C-7"}}) {
    SCOPED_TRACE(std::string(c.guardada) + "/" + c.escrita);
    base_.Ejecutar(QStringLiteral("UPDATE MA_ARTICULOS SET CuentaProveedor = '%1' WHERE CodigoArtProveedor = 'P-0006'")
                       .arg(QLatin1String(c.guardada)));
    Enviadas();
    Busqueda b;
    b.codigo = QStringLiteral("P-0006");
    b.cuenta = QLatin1String(c.escrita);
    EXPECT_TRUE(b.Buscar());
    EXPECT_EQ(b.codigo, Clave(6));
  }
  // A non-numeric account has one form: a plain comparison.
  EXPECT_TRUE(Enviadas().last().endsWith(QLatin1String("and CuentaProveedor = 'C-7'")));
}

// A price row whose article does not exist: codigo takes the row's key and udBase takes its unit,
// but the search still fails.
TEST_F(Catalogo, ListaQueApuntaAUnArticuloInexistente) {
  base_.Ejecutar(QStringLiteral("INSERT INTO MA_PRECIOS (IdLista, IdArticulo, IdArticuloProveedor, IdUnidad, TipoLista) "
                                "VALUES ('   2', '%1', 'HUERFANO', '   3', 'C')")
                     .arg(Clave(999)));
  Busqueda b;
  b.codigo = QStringLiteral("HUERFANO");
  b.cuenta = QStringLiteral("1");
  b.lista = QStringLiteral("2");
  EXPECT_FALSE(b.Buscar());
  EXPECT_EQ(b.codigo, Clave(999));
  EXPECT_EQ(b.udBase, QStringLiteral("   3"));  // the price row was the last row read
  EXPECT_EQ(b.descripcion, QStringLiteral("(sin tocar)"));
  EXPECT_TRUE(b.rs.Eof());
}

TEST_F(Catalogo, ApostrofesEnCodigoCuentaYLista) {
  Busqueda b;
  b.codigo = QStringLiteral("O'Higgins");
  b.cuenta = QStringLiteral("D'A");
  b.lista = QStringLiteral("1'");
  EXPECT_FALSE(b.Buscar());
  EXPECT_EQ(b.codigo, QStringLiteral("O'Higgins"));
  const QStringList enviadas = Enviadas();
  // Ten statements, because both an account and a list were given; every apostrophe is doubled.
  ASSERT_EQ(enviadas.size(), 10);
  EXPECT_TRUE(enviadas[0].endsWith(QLatin1String("codigobarra =  'O''Higgins'")));
  EXPECT_TRUE(enviadas[8].contains(QLatin1String("IDLISTA = '1'''")));
  EXPECT_TRUE(enviadas[9].endsWith(QLatin1String("CuentaProveedor = 'D''A'")));

  // A description with an apostrophe comes back whole.
  base_.Ejecutar(QStringLiteral("UPDATE MA_ARTICULOS SET CodigoBarra = 'VER''MUT' WHERE IdArticulo = '%1'").arg(Clave(37)));
  Busqueda v;
  v.codigo = QStringLiteral("VER'MUT");
  ASSERT_TRUE(v.Buscar());
  EXPECT_EQ(v.descripcion, QStringLiteral("Vermut D'Angelo 750 ml"));
}

TEST_F(Catalogo, UnaConsultaQueFallaLlegaAlQueLlama) {
  base_.Ejecutar(QStringLiteral("DROP VIEW V_MA_ARTICULOS"));
  Busqueda b;
  b.codigo = QStringLiteral("1");
  EXPECT_THROW(b.Buscar(), Error);
  // The error is thrown to the caller, and the connection's error collection is left empty.
  EXPECT_EQ(gConexion().ConexionADO().Errors().Count(), 0);
}

// ---- Accounts ----------------------------------------------------------------

// A Null description is the runtime's invalid use of Null, with its text.
TEST_F(Catalogo, UnaDescripcionNulaDiceUsoNoValidoDeNull) {
  // The view is rebuilt with a NULL Descripcion column, read straight through SQLite.
  pruebas::SqliteDirecto(base_.Archivo(),
                         QStringLiteral("DROP VIEW V_MA_ARTICULOS; CREATE VIEW V_MA_ARTICULOS AS SELECT IdArticulo, "
                                        "CodigoBarra, IdUnidad, NULL AS Descripcion FROM MA_ARTICULOS"));
  Busqueda b;
  b.codigo = QStringLiteral("1");
  b.porCodigoBarra = false;
  try {
    b.Buscar();
    ADD_FAILURE() << "sin error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Numero(), 94);
    EXPECT_EQ(e.Descripcion(), QStringLiteral("Uso no válido de Null"));
  }
}

TEST_F(Catalogo, Cuentas) {
  struct Caso {
    QString codigo;
    bool porOpcional;
    bool encontrada;
    QString codigoFinal;
    bool porOpcionalFinal;
    int consultas;
  };
  // Codigo is tried first, then CodigoOpcional. "CAJA" matches the optional code, returns the main
  // code 1.1.01 and sets porOpcional. With porOpcional set, "BNA" is found at once, while "1.1.03"
  // needs a second statement. A miss takes two statements and leaves both values as given.
  const std::vector<Caso> casos = {
      {"1.1.01", false, true, "1.1.01", false, 1},
      {"CAJA", false, true, "1.1.01", true, 2},
      {"caja", false, true, "1.1.01", true, 2},
      {"BNA", true, true, "1.1.03", true, 1},
      {"1.1.03", true, true, "1.1.03", true, 2},
      {"9.9.99", false, false, "9.9.99", false, 2},
      {"9.9.99", true, false, "9.9.99", true, 2},
      {"O'Brien", false, false, "O'Brien", false, 2},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo.toStdString());
    QString codigo = c.codigo;
    bool porOpcional = c.porOpcional;
    Recordset rs;
    EXPECT_EQ(BuscarCuenta(codigo, rs, true, porOpcional), c.encontrada);
    EXPECT_EQ(codigo, c.codigoFinal);
    EXPECT_EQ(porOpcional, c.porOpcionalFinal);
    const QStringList enviadas = Enviadas();
    EXPECT_EQ(enviadas.size(), c.consultas);
    ASSERT_TRUE(rs.Abierto());
    EXPECT_EQ(rs.Eof(), !c.encontrada);
    if (c.encontrada) {
      EXPECT_EQ(rs[QStringLiteral("Codigo")].ATexto(), c.codigoFinal);
    }
  }
  QString codigo = QStringLiteral("O'Brien");
  bool porOpcional = false;
  Recordset rs;
  BuscarCuenta(codigo, rs, true, porOpcional);
  // The exact pair of statements, with the apostrophe doubled.
  EXPECT_EQ(Enviadas(), QStringList({"SELECT * FROM MA_CUENTAS  with(nolock)  WHERE Codigo =  'O''Brien'",
                                     "SELECT * FROM MA_CUENTAS  with(nolock)  WHERE CodigoOpcional =  'O''Brien'"}));
}

TEST_F(Catalogo, CuentaConTablaAusente) {
  base_.Ejecutar(QStringLiteral("DROP TABLE MA_CUENTAS"));
  QString codigo = QStringLiteral("1");
  bool porOpcional = false;
  Recordset rs;
  EXPECT_THROW(BuscarCuenta(codigo, rs, true, porOpcional), Error);
}

// ---- Exchange rates ------------------------------------------------------------

class Cotizaciones : public Catalogo {
 protected:
  // The demo's rate of the currency on the day (yyyy-mm-dd).
  Moneda Tasa(const QString& dia, int moneda) {
    // Reads column Moneda<n> directly, then drains the trace so this lookup is not counted.
    const Moneda m = base_.Valor(QStringLiteral("SELECT Moneda%1 FROM ta_cotizacion WHERE fecha_hora = '%2 00:00:00'")
                                     .arg(moneda)
                                     .arg(dia))
                         .AMoneda();
    Enviadas();
    return m;
  }
  Moneda Cotizacion(QString moneda, QString fecha = QStringLiteral("11/06/2024")) {
    // The trace is drained first, so a later Enviadas holds only ObtenerCotizacion's statements.
    // The date is in dd/MM/yyyy form.
    Enviadas();
    return ObtenerCotizacion(moneda, fecha);
  }
};

TEST_F(Cotizaciones, DiaConCotizacion) {
  const Moneda dolar = Tasa(QStringLiteral("2024-06-11"), 2);
  ASSERT_GT(dolar.diezmilesimos, 0);
  EXPECT_EQ(Cotizacion(QStringLiteral("2")), dolar);
  // Blanks around the currency are ignored, and an ISO date is accepted as well.
  EXPECT_EQ(Cotizacion(QStringLiteral(" 3 ")), Tasa(QStringLiteral("2024-06-11"), 3));
  EXPECT_EQ(Cotizacion(QStringLiteral("5"), QStringLiteral("2024-06-11")), Tasa(QStringLiteral("2024-06-11"), 5));
  // Compared as text on the exact day: currency 1 and unknown codes are worth 1.
  for (const char* m : {"1", "6", "02", "X"}) EXPECT_EQ(Cotizacion(QString::fromLatin1(m)), Moneda::DesdeDouble(1)) << m;
}

TEST_F(Cotizaciones, FinDeSemanaTomaElDiaAnterior) {
  // 9 June 2024 is a Sunday: Friday's rates.
  const Moneda viernes = Tasa(QStringLiteral("2024-06-07"), 2);
  // Two statements: the exact day, then the latest earlier row.
  EXPECT_EQ(Cotizacion(QStringLiteral("2"), QStringLiteral("09/06/2024")), viernes);
  const QStringList enviadas = Enviadas();
  ASSERT_EQ(enviadas.size(), 2);
  EXPECT_EQ(enviadas[0], QStringLiteral("select * from ta_cotizacion  with(nolock)  where fecha_hora = '2024-06-09 00:00:00'"));
  EXPECT_EQ(enviadas[1], QStringLiteral("select top 1 * from ta_cotizacion  with(nolock)  where fecha_hora < "
                                        "'2024-06-09 00:00:00' order by fecha_hora desc"));
  // Compared as a number there: currency 1 is read from its column, 6 is worth nothing.
  EXPECT_EQ(Cotizacion(QStringLiteral("1"), QStringLiteral("09/06/2024")), Tasa(QStringLiteral("2024-06-07"), 1));
  EXPECT_EQ(Cotizacion(QStringLiteral("02"), QStringLiteral("09/06/2024")), Tasa(QStringLiteral("2024-06-07"), 2));
  EXPECT_EQ(Cotizacion(QStringLiteral("6"), QStringLiteral("09/06/2024")), Moneda{});
  // Before the first rate: 1.
  EXPECT_EQ(Cotizacion(QStringLiteral("2"), QStringLiteral("01/01/2000")), Moneda::DesdeDouble(1));
}

TEST_F(Cotizaciones, MonedaEnBlancoNoConsulta) {
  // A blank currency returns 1 and clears moneda before any statement is sent.
  QString moneda = QStringLiteral("   "), fecha = QStringLiteral("no es fecha");
  Enviadas();
  EXPECT_EQ(ObtenerCotizacion(moneda, fecha), Moneda::DesdeDouble(1));
  EXPECT_EQ(moneda, QString());
  EXPECT_TRUE(Enviadas().isEmpty());
}

TEST_F(Cotizaciones, FechaEnBlancoEsHoy) {
  QString moneda = QStringLiteral("2"), fecha = QStringLiteral("  ");
  const Moneda r = ObtenerCotizacion(moneda, fecha);
  // A blank date is replaced in place by today's date.
  EXPECT_EQ(fecha, QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
  // The demo's rates end on its base day, before today.
  EXPECT_EQ(r, Tasa(QStringLiteral("2024-06-11"), 2));
}

TEST_F(Cotizaciones, FallasLleganComoError) {
  // A missing rate is no rate of 0.
  base_.Ejecutar(QStringLiteral("UPDATE ta_cotizacion SET Moneda3 = NULL WHERE fecha_hora = '2024-06-07 00:00:00'"));
  // The 8th has no row of its own and falls back to the 7th, so the NULL there fails both days.
  EXPECT_THROW(Cotizacion(QStringLiteral("3"), QStringLiteral("07/06/2024")), Error);
  EXPECT_THROW(Cotizacion(QStringLiteral("3"), QStringLiteral("08/06/2024")), Error);
  EXPECT_EQ(Cotizacion(QStringLiteral("2"), QStringLiteral("08/06/2024")), Tasa(QStringLiteral("2024-06-07"), 2));
  // A text that is no date, or that carries SQL, never reaches the server.
  for (const char* f : {"31/02/2024", "mañana", "11/06/2024' or '1'='1"}) {
    // Each of these texts fails before any statement is sent.
    EXPECT_THROW(Cotizacion(QStringLiteral("2"), QString::fromUtf8(f)), Error) << f;
    EXPECT_TRUE(Enviadas().isEmpty()) << f;
  }
  base_.Ejecutar(QStringLiteral("DROP TABLE ta_cotizacion"));
  EXPECT_THROW(Cotizacion(QStringLiteral("2")), Error);
}

}  // namespace
