// Benchmark articles: a large catalogue with stock and prices, apart from
// the demo's own articles (numbered from 100001 up).
#include "db/CrearBase.h"
#include "db/Insercion.h"

#include <array>
#include <random>

namespace tamblor::datos {

namespace {

// Each description takes one word from each of these four lists, so at most 27 x 12 x 11 x 12 =
// 42,768 descriptions differ; larger catalogues repeat them.
constexpr std::array kProductos = {"Agua",    "Gaseosa", "Jugo",   "Cerveza", "Vino",    "Café",   "Té",
                                   "Galletitas", "Alfajor", "Chocolate", "Caramelos", "Maní", "Papas fritas",
                                   "Jabón",   "Shampoo", "Toalla", "Sábana",  "Almohada", "Vela",   "Pilas",
                                   "Yerba",   "Azúcar",  "Harina", "Aceite",  "Queso",   "Jamón",  "Dulce de leche"};
constexpr std::array kMarcas = {"del Sur",  "Andina",  "Patagonia", "La Serena", "Don Pedro", "Cumbre",
                                "El Ñandú", "Norteña", "Litoral",   "Pampa",     "Cuyana",    "Güemes"};
constexpr std::array kVariedades = {"clásico", "light",    "sin TACC", "orgánico", "premium", "familiar",
                                    "natural", "intenso",  "suave",    "especial", "dietético"};
constexpr std::array kMedidas = {"100 g", "250 g", "500 g", "1 kg", "250 ml", "500 ml", "1 l", "1,5 l", "2 l", "x 6",
                                 "x 12",  "unidad"};

}  // namespace

// Returns an empty text on success, else the errors. A count of zero or less does nothing and
// succeeds.
QString GenerarArticulos(AccesoDatos& a, int64_t cantidad, uint32_t semilla) {
  if (cantidad <= 0) return {};
  // Seeded only from `semilla`, so the same seed gives the same catalogue. `entre(n)` yields 0 to
  // n - 1.
  std::mt19937 azar(semilla ^ 0x27d4eb2fu);
  auto entre = [&](size_t hasta) { return static_cast<size_t>(azar() % hasta); };
  // A negative cache size is in KiB, here 256 MiB, for the bulk load. Its result is not checked,
  // and any error it left is cleared before the transaction starts.
  a.EjecutarSQL(QStringLiteral("PRAGMA cache_size = -262144"));
  a.ConexionADO().Errors().Clear();
  if (!a.EjecutarSQL(QStringLiteral("BEGIN TRANSACTION"))) return ListaErrores(a);
  // The values in each Fila below follow this column order.
  Insertador art(a, QStringLiteral("MA_ARTICULOS"),
                 {QStringLiteral("IdArticulo"), QStringLiteral("Descripcion"), QStringLiteral("CodigoBarra"),
                  QStringLiteral("IdUnidad"), QStringLiteral("IdRubro"), QStringLiteral("IdTipo"),
                  QStringLiteral("Moneda"), QStringLiteral("Costo"), QStringLiteral("Precio1"),
                  QStringLiteral("Precio2"), QStringLiteral("PuntoPedido"), QStringLiteral("Suspendido")},
                 200);
  Insertador stk(a, QStringLiteral("MA_STOCK"),
                 {QStringLiteral("IdArticulo"), QStringLiteral("IdDeposito"), QStringLiteral("Stock")}, 300);
  Insertador pre(a, QStringLiteral("MA_PRECIOS"),
                 {QStringLiteral("IdLista"), QStringLiteral("Nombre"), QStringLiteral("IdArticulo"),
                  QStringLiteral("IdArticuloProveedor"), QStringLiteral("IdUnidad"), QStringLiteral("TipoLista"),
                  QStringLiteral("Costo"), QStringLiteral("Precio1")},
                 200);
  // Every article shares unit 1, rubro 3 and tipo 1 as width-4 keys. Lists 1 and 2 are the sale
  // and purchase lists.
  const QString unidad = ClaveCodigo(1, 4), rubro = ClaveCodigo(3, 4), tipo = ClaveCodigo(1, 4);
  const QString deposito1 = ClaveCodigo(1, 4), deposito2 = ClaveCodigo(2, 4);
  const QString venta = ClaveCodigo(1, 4), compra = ClaveCodigo(2, 4);
  // Stops at the first error that any of the three inserters reports.
  for (int64_t i = 1; i <= cantidad && art.Error().isEmpty() && stk.Error().isEmpty() && pre.Error().isEmpty(); ++i) {
    // Numbers start at 100001, and the key is the number padded to width 25.
    const int64_t numero = 100000 + i;
    const QString id = ClaveCodigo(QString::number(numero), 25);
    const QString descripcion = QString::fromUtf8(kProductos[entre(kProductos.size())]) + QLatin1Char(' ') +
                                QString::fromUtf8(kMarcas[entre(kMarcas.size())]) + QLatin1Char(' ') +
                                QString::fromUtf8(kVariedades[entre(kVariedades.size())]) + QLatin1Char(' ') +
                                QString::fromUtf8(kMedidas[entre(kMedidas.size())]);
    // The barcode is 780 followed by the number in ten zero-padded digits, so 100001 gives
    // 7800000100001.
    const QString barra = QStringLiteral("780%1").arg(numero, 10, 10, QLatin1Char('0'));
    const int64_t costo = 100 + static_cast<int64_t>(entre(20000));  // whole pesos
    // Costo is `costo` pesos at 10,000 units per peso. Precio1 is 1.8 times Costo and Precio2 is
    // 1.98 times: costo 150 gives 270 and 297.
    const Moneda mCosto{costo * 10000}, mPrecio{costo * 18000};
    art.Fila({id, descripcion, barra, unidad, rubro, tipo, QStringLiteral("1"), mCosto, mPrecio,
              Moneda{costo * 19800}, Decimal::DesdeEntero(static_cast<int64_t>(entre(25))), i % 97 == 0});
    // Deposit 1 stock runs from -10 to 189, so some of it is negative. Only even-numbered articles
    // get deposit 2 stock, from 0 to 49.
    stk.Fila({id, deposito1, Decimal::DesdeEntero(static_cast<int64_t>(entre(200)) - 10)});
    if (i % 2 == 0) stk.Fila({id, deposito2, Decimal::DesdeEntero(static_cast<int64_t>(entre(50)))});
    // Each article gets a sale-list row priced at Precio1 with no supplier code, and a
    // purchase-list row priced at cost with supplier code G-<number>.
    pre.Fila({venta, descripcion, id, Variante::Nulo(), unidad, QStringLiteral("V"), mCosto, mPrecio});
    pre.Fila({compra, descripcion, id, QStringLiteral("G-%1").arg(numero), unidad, QStringLiteral("C"), mCosto, mCosto});
  }
  // Each inserter is finished only if the ones before it succeeded. The first error, or none, goes
  // to CerrarTransaccion with the transaction opened above.
  QString error = art.Terminar();
  if (error.isEmpty()) error = stk.Terminar();
  if (error.isEmpty()) error = pre.Terminar();
  return CerrarTransaccion(a, error);
}

}  // namespace tamblor::datos
