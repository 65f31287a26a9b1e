#include "datos/FuncionesTipos.h"

#include "datos/FuncionesSqlite.h"

#include <QString>

#ifdef TAMBLOR_EXTENSION_SQLITE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

namespace tamblor {

namespace {

void Fallar(sqlite3_context* ctx, long nativo, const QString& texto) {
  AnotarCondicionSqlite(sqlite3_context_db_handle(ctx), nativo, texto);
  const QByteArray b = texto.toUtf8();
  sqlite3_result_error(ctx, b.constData(), static_cast<int>(b.size()));
}

QString Texto(sqlite3_value* v) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// TSQL_RELLENO(value, n): the value as text padded with blanks to n
// characters (a CHAR(n) or NCHAR(n) column's); a longer one stays as it is,
// for the column's length check to refuse it.
void FnRelleno(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  QString s = Texto(argv[0]);
  const int n = sqlite3_value_int(argv[1]);
  if (s.size() < n) s += QString(n - s.size(), u' ');
  const QByteArray b = s.toUtf8();
  sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

// The table of the connection whose IDENTITY_INSERT is ON (one at most, as
// on a server), by its name as written.
struct IdentidadExplicita {
  QString tabla;
};

// TSQL_IDENTITY_INSERT(table, on): SET IDENTITY_INSERT table ON|OFF.
void FnIdentityInsert(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* estado = static_cast<IdentidadExplicita*>(sqlite3_user_data(ctx));
  const QString tabla = Texto(argv[0]);
  const bool activar = sqlite3_value_int(argv[1]) != 0;
  if (!activar) {
    if (estado->tabla.compare(tabla, Qt::CaseInsensitive) == 0) estado->tabla.clear();
    return sqlite3_result_int(ctx, 1);
  }
  if (!estado->tabla.isEmpty() && estado->tabla.compare(tabla, Qt::CaseInsensitive) != 0)
    return Fallar(ctx, 8107,
                  QStringLiteral("IDENTITY_INSERT ya está en ON para la tabla '%1'. No se puede ejecutar la operación "
                                 "SET para la tabla '%2'.")
                      .arg(estado->tabla, tabla));
  estado->tabla = tabla;
  sqlite3_result_int(ctx, 1);
}

// TSQL_IDENTIDAD_EXPLICITA(table): 1 when IDENTITY_INSERT is ON for the
// table; else the server's refusal of an explicit identity value (544).
void FnIdentidadExplicita(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const auto* estado = static_cast<IdentidadExplicita*>(sqlite3_user_data(ctx));
  const QString tabla = Texto(argv[0]);
  if (estado->tabla.compare(tabla, Qt::CaseInsensitive) == 0) return sqlite3_result_int(ctx, 1);
  Fallar(ctx, 544,
         QStringLiteral("No se puede insertar un valor explícito en la columna de identidad de la tabla '%1' cuando "
                        "IDENTITY_INSERT es OFF.")
             .arg(tabla));
}

}  // namespace

void RegistrarFuncionesTipos(sqlite3* db) {
  RegistrarFuncionesTextos(db);
  RegistrarFuncionesNumeros(db);
  sqlite3_create_function_v2(db, "TSQL_RELLENO", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FnRelleno, nullptr,
                             nullptr, nullptr);
  // The reader first: the setter registered last owns the state, so a new
  // registration replaces the reader before the old state goes.
  auto* estado = new IdentidadExplicita;
  sqlite3_create_function_v2(db, "TSQL_IDENTIDAD_EXPLICITA", 1, SQLITE_UTF8, estado, FnIdentidadExplicita, nullptr,
                             nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_IDENTITY_INSERT", 2, SQLITE_UTF8, estado, FnIdentityInsert, nullptr, nullptr,
                             [](void* p) { delete static_cast<IdentidadExplicita*>(p); });
}

}  // namespace tamblor
