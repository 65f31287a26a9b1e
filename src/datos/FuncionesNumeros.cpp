// The float functions whose answer depends on the value's declared type,
// which the translator knows: a float as the server writes it as text, and
// an overflow refused.
#include "datos/FuncionesTipos.h"

#include "datos/FuncionesSqlite.h"
#include "datos/MensajesServidor.h"

#include <QString>

#ifdef TAMBLOR_EXTENSION_SQLITE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <cmath>
#include <cstdio>

namespace tamblor {

namespace {

void Resultado(sqlite3_context* ctx, const QString& s) {
  const QByteArray b = s.toUtf8();
  sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// The exponent with its sign and three digits at least: e+006, e-005.
QString TresDigitos(QString s) {
  const qsizetype e = s.indexOf(u'e');
  if (e < 0) return s;
  QString exponente = s.mid(e + 2);
  while (exponente.size() < 3) exponente.prepend(u'0');
  return s.left(e + 2) + exponente;
}

}  // namespace

QString TextoDeFlotante(double v, int estilo) {
  char buf[64];
  switch (estilo) {
    case 1: std::snprintf(buf, sizeof buf, "%.7e", v); break;
    case 2: std::snprintf(buf, sizeof buf, "%.15e", v); break;
    case 3: std::snprintf(buf, sizeof buf, "%.17g", v); break;
    default: std::snprintf(buf, sizeof buf, "%.6g", v); break;
  }
  return TresDigitos(QString::fromLatin1(buf));
}

namespace {

// TSQL_FLOTANTE_TEXTO(value, style): a FLOAT or REAL as CONVERT writes it
// (style 0: six digits, scientific when the exponent is below -4 or six or
// more; 1 and 2: always scientific with 8 and 16 digits).
void FnFlotanteTexto(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const int tipo = sqlite3_value_type(argv[0]);
  if (tipo != SQLITE_INTEGER && tipo != SQLITE_FLOAT) return sqlite3_result_value(ctx, argv[0]);
  Resultado(ctx, TextoDeFlotante(sqlite3_value_double(argv[0]), sqlite3_value_int(argv[1])));
}

// TSQL_FINITO(value): a float operation's result, or the server's overflow
// (8115) where it has none.
void FnFinito(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT && !std::isfinite(sqlite3_value_double(argv[0]))) {
    const QString texto = TextoDe(Condicion::Desbordamiento, {QStringLiteral("float")});
    AnotarCondicionSqlite(sqlite3_context_db_handle(ctx), NativoDe(Condicion::Desbordamiento), texto);
    const QByteArray b = texto.toUtf8();
    return sqlite3_result_error(ctx, b.constData(), static_cast<int>(b.size()));
  }
  sqlite3_result_value(ctx, argv[0]);
}

}  // namespace

void RegistrarFuncionesNumeros(sqlite3* db) {
  sqlite3_create_function_v2(db, "TSQL_FLOTANTE_TEXTO", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FnFlotanteTexto,
                             nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_FINITO", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FnFinito, nullptr,
                             nullptr, nullptr);
}

}  // namespace tamblor
