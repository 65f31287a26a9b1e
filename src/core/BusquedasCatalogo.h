// Catalogue searches on the main connection: an article by a typed or
// scanned code, an account by its code or optional code, an exchange rate.
#pragma once

#include "platform/Variante.h"

#include <QString>

namespace tamblor {

class Recordset;

// Turns a typed or scanned code (with an optional quantity prefix "n*" and,
// when automatic batches are configured, a batch prefix "nA") into one row of
// V_MA_ARTICULOS, trying the article's code, its bar codes and then the
// supplier's own code. True when found: `codigo` holds the article's code,
// `descripcion` its description and `rs` stands on its row. Whatever was
// found or not, `rs` is left open on the last query run; the caller closes
// it. A failing query raises.
bool BuscarArticulo(QString& codigo, Recordset& rs, bool soloLectura, bool& porCodigoBarra, QString& descripcion,
                    const QString& cuentaProveedor, QString& udBase, const QString& idLista, double& cantidad,
                    Moneda& importe, QString& lote, const QString& tipoComprobante, int& modoAviso);

// An account of MA_CUENTAS by its code or its optional code; `rs` is left
// open on the last query (on the account when found). A failing query raises.
bool BuscarCuenta(QString& codigo, Recordset& rs, bool soloLectura, bool& porCodigoOpcional);

// The rate of currency "1" to "5" on the day `fecha` (a date text; blank
// means today, written back), or on the latest earlier day with rates. A
// blank currency is worth 1 without a query. A failing query, a date text
// that is no date or a missing (Null) rate raises.
Moneda ObtenerCotizacion(QString& moneda, QString& fecha);

// The query texts, as the searches send them (tests and benches).
namespace catalogo {
// The column equal to the stored (padded) form, or to either form when the
// typed one differs from it, apostrophes doubled.
QString CondicionFormas(const QString& columna, const QString& separador, const QString& clave,
                        const QString& recortado);
// The condition of a code column: the column equal to the key `k` (width
// 25), or to either `k` or the trimmed code when they differ, apostrophes
// doubled in both.
QString CondicionCodigo(const QString& columna, const QString& separador, const QString& codigo);
}  // namespace catalogo

}  // namespace tamblor
