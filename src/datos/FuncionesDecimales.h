// The exact numbers of the engine: DECIMAL, NUMERIC, MONEY and SMALLMONEY
// worked out in decimal, not in binary fractions. Values stay SQLite
// numbers (REAL or INTEGER) as they are stored; each function reads them
// as the decimal of at most 15 significant digits they stand for, and a
// result of more digits is refused (8115), never rounded silently.
#pragma once

struct sqlite3;

namespace tamblor {

// Registers on the connection (RegistrarFuncionesSqlite calls it):
//   TSQL_DEC(v, p, s, name)            v as DECIMAL(p, s), MONEY or SMALLMONEY
//   TSQL_DECOP(a, op, b, p, s, name)   a op b (+ - * / %) of that result type
//   TSQL_DECROUND(v, n, f, p, s, name) ROUND(v, n[, f]) of that type
//   TSQL_DECSUM(v)                     the exact sum (an aggregate)
//   TSQL_DECTEXTO(v, s, style, n, t)   the text with s decimals; a style
//                                      (0, 1, 2) for MONEY's; refused when
//                                      longer than n (-1: no limit) of the
//                                      text type t (varchar, nvarchar)
// and TSQL_DEC_INTENTO and TSQL_DECTEXTO_INTENTO, NULL where those fail
// (TRY_CAST, TRY_CONVERT).
void RegistrarFuncionesDecimales(sqlite3* db);

}  // namespace tamblor
