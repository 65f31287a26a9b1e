// The text functions whose answer depends on the argument's declared type,
// which the translator knows: REPLICATE cut where the server cuts, and LEN
// counting UTF-16 code units as the server does in N-texts.
#include "datos/FuncionesTipos.h"

#include <QString>

#ifdef TAMBLOR_EXTENSION_SQLITE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <algorithm>

namespace tamblor {

namespace {

QString Texto(sqlite3_value* v) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void Resultado(sqlite3_context* ctx, const QString& s) {
  const QByteArray b = s.toUtf8();
  sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// TSQL_REPLICATE(text, n, tope): n times the text, cut at `tope` characters
// (8000 for VARCHAR, 4000 for NVARCHAR); -1 for MAX, never cut.
void FnReplicar(sqlite3_context* ctx, int, sqlite3_value** argv) {
  for (int i = 0; i < 2; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return sqlite3_result_null(ctx);
  const QString s = Texto(argv[0]);
  const sqlite3_int64 tope = sqlite3_value_int64(argv[2]);
  sqlite3_int64 largo = static_cast<sqlite3_int64>(s.size()) * n;
  if (tope >= 0) largo = std::min(largo, tope);
  if (largo > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1))
    return sqlite3_result_error_toobig(ctx);
  if (s.isEmpty() || largo == 0) return Resultado(ctx, QString());
  QString r;
  r.reserve(static_cast<qsizetype>(largo));
  while (r.size() + s.size() <= largo) r += s;
  if (r.size() < largo) r += QStringView(s).left(static_cast<qsizetype>(largo - r.size()));
  Resultado(ctx, r);
}

// TSQL_LEN(text): its UTF-16 code units, trailing blanks aside.
void FnLargo(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  const QString s = Texto(argv[0]);
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == u' ') --n;
  sqlite3_result_int64(ctx, n);
}

}  // namespace

void RegistrarFuncionesTextos(sqlite3* db) {
  sqlite3_create_function_v2(db, "TSQL_REPLICATE", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FnReplicar, nullptr,
                             nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_LEN", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FnLargo, nullptr, nullptr,
                             nullptr);
}

}  // namespace tamblor
