// The guest editor's article price routine, called directly on a real editor
// over the demo database, with the configuration set per case.
#include "EntornoHuespedes.h"

#include "core/Ajustes.h"
#include "core/Globales.h"
#include "datos/AccesoDatos.h"
#include "guests/FrmEditHuespedcfg.h"
#include "guests/FrmMvVentas.h"
#include "guests/ImporteLista.h"
#include "util/ErroresEjecucion.h"

#include <QMap>

#include "comun/ImprimirQt.h"

#include <map>
#include <memory>
#include <optional>

namespace tamblor::pruebas {
namespace {

// The day the demo's date windows were built around; the constructor moves them by the gap from
// this day to today.
const QDate kDiaDemo(2024, 6, 11);

// One expected dialog: its text, title and button flags, checked in order against what the
// scripted handler recorded.
struct Aviso {
  const char* texto;
  const char* titulo;
  int botones;
};
const Aviso kClase = {"La Clase de Precio informada no es válida!!! (Debe ser de 1 a 8) y 0 para el costo",
                      "Error de Carga!!!", mb::Critical};
const Aviso kNoExiste = {"El Artículo informado no existe!!!", "Error de Carga!!!", mb::Critical};
const Aviso kNoEnLista = {"El Artículo informado no existe en la lista de precios especificada", "Aviso al operador",
                          mb::Question};
const Aviso kListaBase = {"El Artículo informado no existe en la lista de precios especificada, se tomaran los precios "
                          "de la lista base",
                          "Aviso al operador", mb::Question};

// The caller's document grid, standing on row 3.
class Grilla : public GrillaPrecio {
 public:
  // Reads from any row but 3 give "99", so a read from the wrong row shows in the results. Writes
  // fail the test if aimed at another row, and columns never set read as empty.
  int Row() const override { return 3; }
  QString TextMatrix(int fila, int col) const override { return fila == 3 ? celdas.value(col) : QStringLiteral("99"); }
  void TextMatrix(int fila, int col, const QString& texto) override {
    EXPECT_EQ(fila, 3);
    celdas[col] = texto;
  }
  QMap<int, QString> celdas;
};

// Parses the literal into a Moneda; every call here passes a literal that parses.
Moneda M(const char* texto) { return *Moneda::DesdeTexto(QString::fromLatin1(texto)); }

class PrecioArticulo : public EntornoHuespedes {
 protected:
  PrecioArticulo() {
    // The demo's offer and discount windows and exchange rates around the
    // server's today, as the routine compares them with it.
    const int dias = static_cast<int>(kDiaDemo.daysTo(QDate::currentDate()));
    // If today is ten days after kDiaDemo, dias is 10 and every offer window, discount window and
    // exchange rate date moves ten days later. What was current on the demo day is then current
    // today.
    base_.Ejecutar(QStringLiteral("UPDATE MA_PRECIOS SET fhofertadesde = DATEADD(day, %1, fhofertadesde), fhofertahasta = "
                                  "DATEADD(day, %1, fhofertahasta), FhDtoDesde = DATEADD(day, %1, FhDtoDesde), FhDtoHasta "
                                  "= DATEADD(day, %1, FhDtoHasta)")
                       .arg(dias));
    base_.Ejecutar(QStringLiteral("UPDATE ta_cotizacion SET fecha_hora = DATEADD(day, %1, fecha_hora)").arg(dias));
    // The editor is built and loaded once and shared by every case of a test, so anything a case
    // sets on it lasts until changed.
    frm_ = std::make_unique<FrmEditHuespedcfg>();
    frm_->Cargar();
    // Two decimals and a single currency unless a test says otherwise; the destructor resets the
    // globals.
    gCantidadDecimales = QStringLiteral("2");
    gUsaMultilesMonedas = false;
  }
  ~PrecioArticulo() override {
    ReiniciarGlobales();
    // Removes the variable a case may set to act as the purchase program.
    qunsetenv("TAMBLOR_EJECUTABLE_COMPRAS");
    ReiniciarAjustes();
  }

  // The configuration of a case: the routine's five flags off and no offer
  // class, unless the case says otherwise.
  void Configurar(const std::map<QString, QString>& propias) {
    std::map<QString, QString> cfg = {{"COMPRAIMPORTELISTABRUTO", "NO"}, {"COMPRASOLOLODELISTA", "NO"},
                                      {"PRECIOSFINALES", "NO"},          {"CLASE2CONIVA", "NO"},
                                      {"MAESTROARTICULOCONIVA", "NO"},   {"CLASEPRECIOOFERTA", "0"}};
    // Keys are upper-cased before the merge, so {"MaestroArticuloConIVA","SI"} replaces the
    // default MAESTROARTICULOCONIVA "NO". All six keys are written on every call, so one case's
    // setting does not carry over to the next.
    for (const auto& [k, v] : propias) cfg[k.toUpper()] = v;
    for (const auto& [k, v] : cfg)
      base_.Ejecutar(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = %1 WHERE Clave = %2").arg(LiteralSQL(v), LiteralSQL(k)));
    // Must come after the writes.
    frm_->inicializa();  // reads the offer class
  }

  std::unique_ptr<FrmEditHuespedcfg> frm_;
};

// One call of the routine and what it should leave behind. The defaults ask for article 1 at class
// 1 with a 21% rate and no list. The expected defaults equal the caller's starting values, so a
// field left at its default checks that the routine did not touch it.
struct Caso {
  const char* nombre;
  std::map<QString, QString> cfg = {};
  std::vector<QString> fixture = {};
  QString lista = {};
  QString tipoLista = QStringLiteral("V");
  int clase = 1;
  QString articulo = QStringLiteral("1");
  double tasa = 21;
  QString fecha = QStringLiteral("-");  // "-": the day of the call as dd/mm/yyyy; "+10": ten days on
  double recargo = 0;
  bool proveedor = false;
  bool sinMensaje = false;
  bool noCalculaDescuentos = false;
  bool devolucion = false;
  bool enCompras = false;  // the running program is the purchase-voucher program
  // The three values placed in columns 47 to 49 of row 3; without them no grid is passed at all.
  std::optional<std::array<const char*, 3>> grilla = std::nullopt;
  // Expected.
  const char* precio = "0";
  int claseFinal = 1;
  bool tieneIva = true;          // the caller's value is true
  const char* precioConIva = "1.5";  // the caller's value is 1.5
  const char* precioLista = "7";     // the caller's value is 7
  // The caller's code starts as "x", so "" means the routine cleared it and "x" means it left it
  // alone.
  const char* codArtPro = "";
  std::vector<const Aviso*> avisos = {};
  // An expected "-" means the column kept its starting value, that is, it was not written.
  std::optional<std::array<const char*, 9>> escritos = std::nullopt;  // columns 50 to 58
};

// Codes starting with a digit are right-justified to 25 characters, so "4" becomes 24 spaces and a
// 4. Blank codes and codes such as "x" stay as they are.
QString Articulo(const QString& n) { return n.trimmed().isEmpty() || !n.at(0).isDigit() ? n : n.rightJustified(25); }

TEST_F(PrecioArticulo, TablaDeCasos) {
  // The key of list 2's row for article 4, whose IdLista is stored padded to four characters.
  const QString lista2 = QStringLiteral("IdLista = '   2' AND IdArticulo = '%1'").arg(Articulo("4"));
  // How the expected numbers arise. 810 net of 21% is 810 / 1.21 = 669.42149, kept as 669.4215,
  // and 729 / 1.21 = 602.4793. A 10% surcharge or a 10% rate on 810 gives 891, and a 0 rate
  // divides by 1. 450 less 5, 3, 2, 2.5, 1 and 0.5 percent, then plus 1.5, 2 and 1 percent, each
  // step rounded to four decimals, is 408.1169. 100 less three tens is 72.9. 6300.125 rounded to
  // two decimals with halves to even is 6300.12.
  const std::vector<Caso> casos = {
      {.nombre = "clase 9", .clase = 9, .claseFinal = 9, .avisos = {&kClase}},
      {.nombre = "clase -1", .clase = -1, .claseFinal = -1, .avisos = {&kClase}},
      {.nombre = "clase 0: el costo", .clase = 0, .precio = "450", .claseFinal = 0, .tieneIva = false, .precioConIva = "0"},
      {.nombre = "clase 0 con el maestro con IVA: el IVA del llamador",
       .cfg = {{"MaestroArticuloConIVA", "si"}},
       .clase = 0,
       .precio = "450",
       .claseFinal = 0},
      {.nombre = "maestro con IVA",
       .cfg = {{"MaestroArticuloConIVA", "SI"}},
       .precio = "669.4215",
       .precioConIva = "810"},
      {.nombre = "tasa 0: división por 1",
       .cfg = {{"MaestroArticuloConIVA", "SI"}},
       .tasa = 0,
       .precio = "810",
       .precioConIva = "810"},
      {.nombre = "clase 2 con IVA",
       .cfg = {{"Clase2ConIVA", "SI"}},
       .clase = 2,
       .tasa = 10,
       .precio = "810",
       .claseFinal = 2,
       .precioConIva = "891"},
      {.nombre = "exento",
       .cfg = {{"MaestroArticuloConIVA", "SI"}},
       .articulo = "32",
       .precio = "45000",
       .tieneIva = false,
       .precioConIva = "0"},
      {.nombre = "devolución a proveedor",
       .cfg = {{"MaestroArticuloConIVA", "SI"}},
       .devolucion = true,
       .precio = "810",
       .tieneIva = false,
       .precioConIva = "0"},
      {.nombre = "programa de compras",
       .cfg = {{"MaestroArticuloConIVA", "SI"}},
       .enCompras = true,
       .precio = "810",
       .tieneIva = false,
       .precioConIva = "0"},
      {.nombre = "oferta sin lista", .cfg = {{"ClasePrecioOferta", "4"}}, .precio = "729", .claseFinal = 4, .tieneIva = false, .precioConIva = "0"},
      {.nombre = "clase de oferta fuera de 1 a 8", .cfg = {{"ClasePrecioOferta", "9"}}, .precio = "810", .tieneIva = false, .precioConIva = "0"},
      {.nombre = "clase de oferta que no es número", .cfg = {{"ClasePrecioOferta", "x"}}, .precio = "810", .tieneIva = false, .precioConIva = "0"},
      {.nombre = "recargo del llamador en una venta", .recargo = 10, .precio = "891", .tieneIva = false, .precioConIva = "0"},
      {.nombre = "lista con oferta vigente y fecha vacía",
       .cfg = {{"ClasePrecioOferta", "4"}},
       .lista = "1",
       .fecha = "",
       .precio = "602.4793",
       .claseFinal = 4,
       .precioConIva = "729"},
      {.nombre = "lista con la oferta vencida",
       .cfg = {{"ClasePrecioOferta", "4"}},
       .lista = "1",
       .fecha = "+10",
       .precio = "669.4215",
       .precioConIva = "810"},
      {.nombre = "lista sin clase de oferta", .lista = "1", .precio = "669.4215", .precioConIva = "810"},
      {.nombre = "venta: ni descuentos ni recargos de la lista",
       .lista = "2",
       .tipoLista = "C",
       .recargo = 10,
       .precio = "495",
       .precioConIva = "1.65",
       .codArtPro = "P-0001"},
      {.nombre = "compra con descuentos y recargos en cascada",
       .lista = "2",
       .tipoLista = "C",
       .proveedor = true,
       .grilla = std::array<const char*, 3>{"", "", ""},
       .precio = "408.1169",
       .precioLista = "450",
       .codArtPro = "P-0001",
       .escritos = std::array<const char*, 9>{"5", "3", "2", "2.5", "1", "0.5", "1.5", "2", "1"}},
      {.nombre = "compra sin calcular Dto7 a Dto9",
       .lista = "2",
       .tipoLista = "C",
       .proveedor = true,
       .noCalculaDescuentos = true,
       .precio = "424.934",
       .precioLista = "450",
       .codArtPro = "P-0001"},
      {.nombre = "ventana de descuentos al revés",
       .lista = "2",
       .tipoLista = "C",
       .articulo = "2",
       .proveedor = true,
       .grilla = std::array<const char*, 3>{"", "", ""},
       .precio = "400.7981",
       .precioLista = "450",
       .codArtPro = "P-0002",
       .escritos = std::array<const char*, 9>{"5", "10", "0", "2.5", "10", "0", "1.5", "0", "0"}},
      {.nombre = "ventana de descuentos vencida",
       .lista = "2",
       .tipoLista = "C",
       .articulo = "3",
       .proveedor = true,
       .precio = "692.7375",
       .precioLista = "700",
       .codArtPro = "P-0003"},
      {.nombre = "importe de lista bruto",
       .cfg = {{"CompraImporteListaBruto", "SI"}},
       .lista = "2",
       .tipoLista = "C",
       .recargo = 10,
       .proveedor = true,
       .grilla = std::array<const char*, 3>{"10", "10", "10"},
       .precio = "450",
       .precioLista = "450",
       .codArtPro = "P-0001",
       .escritos = std::array<const char*, 9>{"-", "-", "-", "-", "-", "-", "-", "-", "-"}},
      {.nombre = "10, 10 y 10 sobre 100 dan 72.9",
       .fixture = {"UPDATE MA_PRECIOS SET Precio1 = 100, Dto4 = NULL, Dto7 = NULL, Rec1 = NULL WHERE " + lista2},
       .lista = "2",
       .tipoLista = "C",
       .articulo = "4",
       .proveedor = true,
       .grilla = std::array<const char*, 3>{"10", "10", "10"},
       .precio = "72.9",
       .precioLista = "100",
       .codArtPro = "P-0004",
       .escritos = std::array<const char*, 9>{"0", "0", "0", "0", "0", "0", "0", "0", "0"}},
      {.nombre = "precio de proveedor 0: ni descuentos ni escritura",
       .fixture = {"UPDATE MA_PRECIOS SET Precio1 = 0 WHERE " + lista2},
       .lista = "2",
       .tipoLista = "C",
       .articulo = "4",
       .recargo = 10,
       .proveedor = true,
       .grilla = std::array<const char*, 3>{"10", "x", "10"},
       .precio = "0",
       .precioConIva = "1.65",
       .codArtPro = "P-0004",
       .escritos = std::array<const char*, 9>{"-", "-", "-", "-", "-", "-", "-", "-", "-"}},
      {.nombre = "el precio de la lista no se redondea",
       .fixture = {"UPDATE MA_PRECIOS SET Precio1 = 100.1234 WHERE " + lista2},
       .lista = "2",
       .tipoLista = "C",
       .articulo = "4",
       .precio = "100.1234",
       .codArtPro = "P-0004"},
      {.nombre = "fuera de la lista: el precio base redondeado, mitades al par",
       .fixture = {"UPDATE MA_ARTICULOS SET Precio1 = 6300.125 WHERE IdArticulo = '" + Articulo("14") + "'"},
       .lista = "2",
       .tipoLista = "C",
       .articulo = "14",
       .precio = "6300.12",
       .avisos = {&kListaBase}},
      {.nombre = "compra fuera de la lista: sin descuentos de una fila que no hay",
       .lista = "2",
       .tipoLista = "C",
       .articulo = "14",
       .proveedor = true,
       .grilla = std::array<const char*, 3>{"", "", ""},
       .precio = "6300.12",
       .precioLista = "6300.12",
       .avisos = {&kListaBase},
       .escritos = std::array<const char*, 9>{"0", "0", "0", "0", "0", "0", "0", "0", "0"}},
      {.nombre = "compra sin lista: el maestro no tiene descuentos",
       .proveedor = true,
       .precio = "810",
       .tieneIva = false,
       .precioConIva = "0",
       .precioLista = "810"},
      {.nombre = "fuera de la lista en una compra que solo toma la lista",
       .cfg = {{"CompraSoloLoDeLista", "SI"}},
       .lista = "2",
       .tipoLista = "C",
       .articulo = "14",
       .recargo = 10,
       .proveedor = true,
       .precio = "0",
       .precioConIva = "1.65",
       .avisos = {&kNoEnLista}},
      {.nombre = "lo mismo sin mensaje",
       .cfg = {{"CompraSoloLoDeLista", "SI"}},
       .lista = "2",
       .tipoLista = "C",
       .articulo = "14",
       .proveedor = true,
       .sinMensaje = true,
       .precio = "0"},
      {.nombre = "fuera de la lista sin mensaje: 0", .lista = "2", .tipoLista = "C", .articulo = "14", .sinMensaje = true, .precio = "0"},
      {.nombre = "artículo inexistente", .articulo = "999", .avisos = {&kNoExiste}},
      {.nombre = "artículo inexistente con lista",
       .lista = "2",
       .articulo = "999",
       .sinMensaje = true,
       .avisos = {&kNoExiste}},
      {.nombre = "código vacío", .articulo = "  ", .codArtPro = "x"},
      {.nombre = "precios finales", .cfg = {{"PreciosFinales", "SI"}}, .articulo = "6", .precio = "1885", .tieneIva = false, .precioConIva = "0"},
      {.nombre = "tipo de lista con apóstrofo",
       .lista = "1",
       .tipoLista = "V'",
       .precio = "810",
       .avisos = {&kListaBase}},
      {.nombre = "código con apóstrofo", .lista = "1", .articulo = "1'", .avisos = {&kNoExiste}},
      {.nombre = "código con apóstrofo sin lista", .articulo = "1'", .avisos = {&kNoExiste}},
  };

  // Each case rewrites the configuration, environment and editor flags before the call, since the
  // editor and database are shared across the loop.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Configurar(c.cfg);
    // Fixture statements stay in the database for the later cases, so the order of the cases
    // matters.
    for (const QString& sql : c.fixture) base_.Ejecutar(sql);
    // With the variable set to this program's own name in upper case, the routine treats the
    // running program as the purchase program. The settings are reset after either branch.
    if (c.enCompras) qputenv("TAMBLOR_EJECUTABLE_COMPRAS", NombreEjecutable().toUpper().toUtf8());
    else qunsetenv("TAMBLOR_EJECUTABLE_COMPRAS");
    ReiniciarAjustes();
    // These flags live on the shared editor, so they are set on every case, not only where true.
    frm_->NoCalculaDescuentos = c.noCalculaDescuentos;
    frm_->gDevolucionProveedor = c.devolucion;
    // Drops the dialogs recorded by earlier cases so the count below is this case's alone.
    dlg_->Limpiar();

    int clase = c.clase;
    bool tieneIva = true;
    Moneda conIva = M("1.5"), precioLista = M("7");
    QString codArtPro = QStringLiteral("x");
    // "-" and "+10" become real dates in dd/MM/yyyy; anything else is passed as given.
    QString fecha = c.fecha == QLatin1String("-")    ? QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                    : c.fecha == QLatin1String("+10") ? QDate::currentDate().addDays(10).toString(QStringLiteral("dd/MM/yyyy"))
                                                      : c.fecha;
    Grilla g;
    // Columns 50 to 58 start as "-" so the check below can tell a written column from an untouched
    // one.
    for (int col = 50; col <= 58; ++col) g.celdas[col] = QStringLiteral("-");
    if (c.grilla)
      for (int i = 0; i < 3; ++i) g.celdas[47 + i] = QString::fromLatin1((*c.grilla)[static_cast<size_t>(i)]);
    const QString articulo = Articulo(c.articulo);

    // The routine writes back through clase, tieneIva, conIva, fecha, codArtPro and precioLista,
    // which the checks below read.
    const Moneda precio = frm_->ImporteLista(c.lista, clase, articulo, tieneIva, conIva, c.tipoLista, c.tasa, fecha,
                                             c.recargo, QStringLiteral("1"), codArtPro, precioLista, c.proveedor,
                                             c.grilla ? &g : nullptr, c.sinMensaje);

    EXPECT_EQ(precio.ATexto(), QString::fromLatin1(c.precio));
    EXPECT_EQ(clase, c.claseFinal);
    EXPECT_EQ(tieneIva, c.tieneIva);
    EXPECT_EQ(conIva.ATexto(), QString::fromLatin1(c.precioConIva));
    EXPECT_EQ(precioLista.ATexto(), QString::fromLatin1(c.precioLista));
    EXPECT_EQ(codArtPro, QString::fromLatin1(c.codArtPro));
    // A wrong dialog count ends the whole test, not just this case, so the indexing below never
    // goes past the records.
    ASSERT_EQ(dlg_->registros().size(), c.avisos.size());
    for (size_t i = 0; i < c.avisos.size(); ++i) {
      EXPECT_EQ(dlg_->registros()[i].texto, QString::fromUtf8(c.avisos[i]->texto));
      EXPECT_EQ(dlg_->registros()[i].titulo, QString::fromUtf8(c.avisos[i]->titulo));
      EXPECT_EQ(dlg_->registros()[i].botones, c.avisos[i]->botones);
    }
    if (c.escritos) {
      for (int i = 0; i < 9; ++i)
        EXPECT_EQ(g.celdas.value(50 + i), QString::fromLatin1((*c.escritos)[static_cast<size_t>(i)])) << 50 + i;
    }
    if (c.fecha.isEmpty()) {
      // The server's date and time came back in the caller's variable.
      const QDateTime f = QDateTime::fromString(fecha, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
      EXPECT_TRUE(f.isValid()) << fecha.toStdString();
      EXPECT_EQ(f.date(), QDate::currentDate());
    }
  }
}

// Article 31 is priced at 18 in the other currency. In voucher currency 1 it is converted at the
// latest rate; in currency 2 it is kept.
TEST_F(PrecioArticulo, UnArticuloEnOtraMonedaSeConvierteSalvoEnUnComprobanteEnEsaMoneda) {
  Configurar({{"MaestroArticuloConIVA", "NO"}});
  gUsaMultilesMonedas = true;
  const Variante dia = base_.Valor(QStringLiteral("SELECT MAX(fecha_hora) FROM ta_cotizacion"));
  const QString fecha = dia.AFecha().toString(QStringLiteral("dd/MM/yyyy"));
  const Moneda dolar =
      base_.Valor(QStringLiteral("SELECT Moneda2 FROM ta_cotizacion WHERE fecha_hora = (SELECT MAX(fecha_hora) FROM ta_cotizacion)"))
          .AMoneda();
  // The latest rate must be above 1, that is, above 10000 ten-thousandths, so a converted price
  // can be told from an unconverted 18.
  ASSERT_GT(dolar.diezmilesimos, 10000);
  auto precio = [&](const QString& lista, const QString& monedaCpte, bool& tieneIva, Moneda& conIva) {
    int clase = 1;
    QString f = fecha, codArtPro;
    Moneda precioLista{};
    return frm_->ImporteLista(lista, clase, Articulo("31"), tieneIva, conIva, QStringLiteral("V"), 21, f, 0, monedaCpte,
                              codArtPro, precioLista, false, nullptr, false);
  };
  // 18 dollars in a peso voucher, without a list and with list 1.
  bool tieneIva = true;
  Moneda conIva{};
  // Moneda counts ten-thousandths, so 18 times the rate's raw count is exactly 18 times the rate;
  // a rate of 1000 would give 18000.
  const Moneda pesos{18 * dolar.diezmilesimos};
  EXPECT_EQ(precio(QString(), QStringLiteral("1"), tieneIva, conIva), pesos);
  EXPECT_FALSE(tieneIva);
  // With list 1 the converted price is taken as including 21%: the net comes back and conIva holds
  // the full converted amount.
  EXPECT_EQ(precio(QStringLiteral("1"), QStringLiteral("1"), tieneIva, conIva), frm_->ImporteSinAlicIva(pesos, 21));
  EXPECT_EQ(conIva, pesos);
  // A dollar voucher keeps the dollars.
  EXPECT_EQ(precio(QString(), QStringLiteral("2"), tieneIva, conIva), M("18"));
  // Without several currencies the price is taken as it is.
  gUsaMultilesMonedas = false;
  EXPECT_EQ(precio(QString(), QStringLiteral("1"), tieneIva, conIva), M("18"));
  EXPECT_TRUE(dlg_->registros().empty());
}

// A NULL in Exento behaves as not exempt: the price splits into 669.4215 net and 810 with tax, and
// tieneIva becomes true.
TEST_F(PrecioArticulo, UnExentoNuloSeLeeComoNoExento) {
  Configurar({});
  // The list view as a server could give it: EXENTO without a value.
  base_.Ejecutar(QStringLiteral("DROP VIEW VT_MA_PRECIOS_ARTICULOS"));
  // The view is rebuilt so list 1 rows give NULL in Exento and other lists give the article's
  // value.
  base_.Ejecutar(QStringLiteral(
      "CREATE VIEW VT_MA_PRECIOS_ARTICULOS AS SELECT P.IdLista, P.TipoLista, P.IdArticulo, P.IdArticuloProveedor, "
      "P.IdMoneda, CASE WHEN P.IdLista = '   1' THEN NULL ELSE A.Exento END AS Exento, P.ConIVA, P.Costo, P.Precio1, "
      "P.Precio2, P.Precio3, P.Precio4, P.Precio5, P.Precio6, P.Precio7, P.Precio8, P.Impuestos, P.fhofertadesde, "
      "P.fhofertahasta, P.FhDtoDesde, P.FhDtoHasta, P.Dto4, P.Dto5, P.Dto6, P.Dto7, P.Dto8, P.Dto9, P.Rec1, P.Rec2, "
      "P.Rec3 FROM MA_PRECIOS P INNER JOIN MA_ARTICULOS A ON A.IdArticulo = P.IdArticulo"));
  // Confirms the view really yields NULL before the routine is called.
  ASSERT_TRUE(base_.Valor(QStringLiteral("SELECT Exento FROM VT_MA_PRECIOS_ARTICULOS WHERE IdLista = '   1'")).EsNulo());
  int clase = 1;
  bool tieneIva = false;
  Moneda conIva{}, precioLista{};
  QString fecha = QStringLiteral("01/01/2000"), codArtPro;
  const Moneda p = frm_->ImporteLista(QStringLiteral("1"), clase, Articulo("1"), tieneIva, conIva, QStringLiteral("V"), 21,
                                      fecha, 0, QStringLiteral("1"), codArtPro, precioLista, false, nullptr, false);
  EXPECT_TRUE(dlg_->registros().empty());
  EXPECT_EQ(p, M("669.4215"));
  EXPECT_TRUE(tieneIva);
  EXPECT_EQ(conIva, M("810"));
}

// Rounding goes to the nearest ten-thousandth with halves to even: 5 at 50% is 2.5, giving 2, and
// 11 at 50% is 5.5, giving 6. A negative amount gives a negative discount.
TEST_F(PrecioArticulo, LasCuentasRedondeanMitadesAlParYElDesbordeEsElError6) {
  struct Caso {
    Moneda importe;
    double porcentaje;
    Moneda dto;
  };
  for (const Caso& c : {Caso{M("100"), 10, M("10")}, Caso{M("100"), 0, M("0")}, Caso{M("0"), 10, M("0")},
                        Caso{Moneda{5}, 50, Moneda{2}},  // 2.5 ten-thousandths: to the even 2
                        Caso{Moneda{11}, 50, Moneda{6}},  // 5.5: to the even 6
                        Caso{M("-100"), 10, M("-10")}}) {
    EXPECT_EQ(frm_->ImportePorcentajeDto(c.importe, c.porcentaje), c.dto) << c.importe.ATexto().toStdString();
  }
  EXPECT_EQ(frm_->ImporteSinAlicIva(M("121"), 21), M("100"));
  // 100 / 1.21 = 82.644628..., kept as 82.6446.
  EXPECT_EQ(frm_->ImporteSinAlicIva(M("100"), 21), M("82.6446"));
  EXPECT_EQ(frm_->ImporteSinAlicIva(M("100"), 0), M("100"));
  // The shared conversion keeps rounding halves away from zero.
  EXPECT_EQ(Moneda::DesdeDouble(0.00025), Moneda{3});
  EXPECT_EQ(Moneda::DesdeDoubleAlPar(0.00025), Moneda{2});

  // Runs the call and returns the number of the Error it throws, or 0 when it throws nothing.
  auto numero = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.Numero();
    }
    return 0L;
  };
  // A rate of -100 makes the divisor 1 - 1 = 0, which is reported as overflow even when the amount
  // is 0.
  EXPECT_EQ(numero([&] { frm_->ImporteSinAlicIva(M("100"), -100); }), kErrDesbordamiento);
  EXPECT_EQ(numero([&] { frm_->ImporteSinAlicIva(M("0"), -100); }), kErrDesbordamiento);
  // INT64_MAX ten-thousandths times 300% cannot fit, and a NaN percentage cannot become an amount;
  // both raise the same error.
  EXPECT_EQ(numero([&] { frm_->ImportePorcentajeDto(Moneda{INT64_MAX}, 300); }), kErrDesbordamiento);
  EXPECT_EQ(numero([&] { frm_->ImportePorcentajeDto(M("1"), std::numeric_limits<double>::quiet_NaN()); }),
            kErrDesbordamiento);
}

// A rate of -100 with master prices that include tax makes the net-of-tax step overflow inside
// ImporteLista. The error routine shows error 6 with Abort, Retry and Ignore and the routine's
// name, and the scripted answer decides what follows.
TEST_F(PrecioArticulo, UnDesbordeVaALaRutinaDeErroresQueDecideSiSeSigue) {
  Configurar({{"MaestroArticuloConIVA", "SI"}});
  auto llamar = [&](bool& tieneIva, Moneda& conIva) {
    int clase = 1;
    QString fecha = QStringLiteral("01/01/2000"), codArtPro;
    Moneda precioLista{};
    return frm_->ImporteLista(QString(), clase, Articulo("1"), tieneIva, conIva, QStringLiteral("V"), -100, fecha, 0,
                              QStringLiteral("1"), codArtPro, precioLista, false, nullptr, false);
  };
  // Abort: the routine ends with the price reached.
  bool tieneIva = false;
  Moneda conIva{};
  dlg_->Responder(mb::Abort);
  // Abort returns the 810 reached before the failing step and leaves tieneIva as the caller set
  // it.
  EXPECT_EQ(llamar(tieneIva, conIva), M("810"));
  ASSERT_EQ(dlg_->registros().size(), 1u);
  EXPECT_TRUE(dlg_->registros()[0].texto.startsWith(QStringLiteral("Error N° 6\n")));
  EXPECT_TRUE(dlg_->registros()[0].texto.endsWith(QStringLiteral("Rutina: ImporteLista")));
  EXPECT_EQ(dlg_->registros()[0].botones, mb::AbortRetryIgnore | mb::Critical);
  EXPECT_FALSE(tieneIva);
  EXPECT_EQ(conIva, M("810"));
  // Ignore: it goes on with the next statement.
  dlg_->Limpiar();
  tieneIva = false;
  dlg_->Responder(mb::Ignore);
  // With Ignore, tieneIva ends true, set by a statement after the failing one, while the price
  // stays 810.
  EXPECT_EQ(llamar(tieneIva, conIva), M("810"));
  EXPECT_EQ(dlg_->registros().size(), 1u);
  EXPECT_TRUE(tieneIva);
}

// Without the view the routine's query fails. The error text names the view and the routine, and
// Abort returns an empty Moneda because no price was reached.
TEST_F(PrecioArticulo, UnFalloDeLaBaseVaALaRutinaDeErrores) {
  Configurar({});
  base_.Ejecutar(QStringLiteral("DROP VIEW VT_MA_PRECIOS_ARTICULOS"));
  int clase = 1;
  bool tieneIva = false;
  Moneda conIva{}, precioLista{};
  QString fecha = QStringLiteral("01/01/2000"), codArtPro;
  dlg_->Responder(mb::Abort);
  EXPECT_EQ(frm_->ImporteLista(QStringLiteral("1"), clase, Articulo("1"), tieneIva, conIva, QStringLiteral("V"), 21, fecha,
                               0, QStringLiteral("1"), codArtPro, precioLista, false, nullptr, false),
            Moneda{});
  ASSERT_EQ(dlg_->registros().size(), 1u);
  EXPECT_TRUE(dlg_->registros()[0].texto.contains(QStringLiteral("VT_MA_PRECIOS_ARTICULOS")))
      << dlg_->registros()[0].texto.toStdString();
  EXPECT_TRUE(dlg_->registros()[0].texto.endsWith(QStringLiteral("Rutina: ImporteLista")));
}

// FrmMvVentas builds with its MSComm1 child. Calling its surcharge procedure and its communication
// handler, directly and through the signal, leaves the property read back empty.
TEST(FormularioMovimientosVentas, SeConstruyeYSusProcedimientosNoHacenNada) {
  FrmMvVentas f;
  EXPECT_EQ(f.objectName(), "FrmMvVentas");
  ASSERT_NE(f.findChild<MSComm*>(QStringLiteral("MSComm1")), nullptr);
  f.AgregoRegargo(Moneda{12345});
  emit f.MSComm1()->OnComm();
  f.MSComm1_OnComm();
  EXPECT_TRUE(f.MSComm1()->LeerPropiedad(27).EsEmpty());
}

}  // namespace
}  // namespace tamblor::pruebas
