// The functions of the declared types: a value padded to a CHAR(n)
// column, IDENTITY_INSERT, DATALENGTH and AVG by the column's type.
#include "datos/FuncionesTipos.h"

#include "datos/FuncionesInternas.h"

#include <QString>

namespace tamblor {

namespace {

using namespace funciones;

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

// SCOPE_IDENTITY() and @@IDENTITY: the last number the connection gave a
// row, NULL before it has given any.
void FnUltimaIdentidad(sqlite3_context* ctx, int, sqlite3_value**) {
  const sqlite3_int64 n = sqlite3_last_insert_rowid(sqlite3_context_db_handle(ctx));
  if (n == 0) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx, n);
}

void RegistrarFuncionesTipos(sqlite3* db) {
  sqlite3_create_function_v2(db, "TSQL_ULTIMA_IDENTIDAD", 0, SQLITE_UTF8, nullptr, FnUltimaIdentidad, nullptr, nullptr,
                             nullptr);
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

namespace tamblor::funciones {

// TSQL_DATALENGTH(valor, tablas, columna): the bytes the server keeps; the
// declared type of the column (or "#TIPO" for a literal) says whether a
// text takes one or two bytes a character.
QString TipoDeclarado(sqlite3* db, const QString& tablas, const QString& columna) {
  if (columna.startsWith(u'#')) return columna.mid(1);
  if (columna.isEmpty()) return {};
  for (const QString& t : tablas.split(u',', Qt::SkipEmptyParts)) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE", -1, &st, nullptr) !=
        SQLITE_OK)
      continue;
    const QByteArray a = t.toUtf8(), b = columna.toUtf8();
    sqlite3_bind_text(st, 1, a.constData(), static_cast<int>(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    QString tipo;
    if (sqlite3_step(st) == SQLITE_ROW) tipo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (!tipo.isEmpty()) return tipo.toUpper();
  }
  return {};
}

void FnDataLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int clase = sqlite3_value_type(argv[0]);
  if (clase == SQLITE_NULL) return sqlite3_result_null(ctx);
  auto* tipo = static_cast<QString*>(sqlite3_get_auxdata(ctx, 2));
  if (!tipo) {
    tipo = new QString(TipoDeclarado(sqlite3_context_db_handle(ctx), Texto(argv[1]), Texto(argv[2])));
    sqlite3_set_auxdata(ctx, 2, tipo, [](void* p) { delete static_cast<QString*>(p); });
    tipo = static_cast<QString*>(sqlite3_get_auxdata(ctx, 2));
    if (!tipo) tipo = new QString(TipoDeclarado(sqlite3_context_db_handle(ctx), Texto(argv[1]), Texto(argv[2])));
  }
  const QString t = *tipo;
  if (t.contains(QLatin1StringView("BIGINT"))) return sqlite3_result_int(ctx, 8);
  if (t.contains(QLatin1StringView("SMALLINT"))) return sqlite3_result_int(ctx, 2);
  if (t.contains(QLatin1StringView("TINYINT")) || t == u"BIT") return sqlite3_result_int(ctx, 1);
  if (t.contains(QLatin1StringView("INT"))) return sqlite3_result_int(ctx, 4);
  if (t.contains(QLatin1StringView("MONEY")) || t.contains(QLatin1StringView("FLOAT")) || t == u"DATETIME")
    return sqlite3_result_int(ctx, 8);
  // The dates by their type's bytes; a fraction of n digits takes more.
  if (t == u"DATE") return sqlite3_result_int(ctx, 3);
  if (t == u"SMALLDATETIME") return sqlite3_result_int(ctx, 4);
  if (t.startsWith(QLatin1StringView("DATETIME2")) || t.startsWith(QLatin1StringView("TIME")) ||
      t.startsWith(QLatin1StringView("DATETIMEOFFSET"))) {
    const qsizetype abre = t.indexOf(u'(');
    const int cifras = abre < 0 ? 7 : t.mid(abre + 1, t.indexOf(u')') - abre - 1).toInt();
    const int base = t.startsWith(QLatin1StringView("DATETIMEOFFSET")) ? 8 : t.startsWith(QLatin1StringView("TIME")) ? 3 : 6;
    return sqlite3_result_int(ctx, base + (cifras <= 2 ? 0 : cifras <= 4 ? 1 : 2));
  }
  if (clase == SQLITE_BLOB) return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
  if (clase != SQLITE_TEXT && t.isEmpty()) return sqlite3_result_int(ctx, clase == SQLITE_INTEGER ? 4 : 8);
  const QString s = EsNumero(argv[0]) ? TextoDeNumero(argv[0]) : Texto(argv[0]);
  const bool unicode = t.isEmpty() || t.startsWith(u'N');
  if (!unicode && !t.contains(QLatin1StringView("CHAR")) && !t.contains(QLatin1StringView("TEXT")))
    return Error(ctx, Condicion::NoCalculable, {QStringLiteral("DATALENGTH de un valor de tipo %1").arg(t)});
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(s.size()) * (unicode ? 2 : 1));
}

// AVG: an integer column averages to an integer, cut toward zero, as on the
// server; TSQL_PROMEDIO(valor, tablas, columna) finds the declared type.
// SQLite hands it zeroed and 8-byte aligned: every member starts at 0.
struct Promedio {
  double suma;
  sqlite3_int64 sumaEntera;
  sqlite3_int64 cuenta;
  bool noEnteros;  // some value was not stored as an integer
  int tipo;        // 0 not looked up, 1 integer column, 2 another type, 3 unknown
};

void PasoPromedio(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* p = static_cast<Promedio*>(sqlite3_aggregate_context(ctx, sizeof(Promedio)));
  if (!p) return sqlite3_result_error_nomem(ctx);
  if (p->tipo == 0) {
    const QString t = TipoDeclarado(sqlite3_context_db_handle(ctx), Texto(argv[1]), Texto(argv[2]));
    p->tipo = t.isEmpty() ? 3 : (t.contains(QLatin1StringView("INT")) ? 1 : 2);
  }
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  if (sqlite3_value_type(argv[0]) != SQLITE_INTEGER) p->noEnteros = true;
  p->suma += sqlite3_value_double(argv[0]);
  p->sumaEntera += sqlite3_value_int64(argv[0]);
  ++p->cuenta;
}

void InversoPromedio(sqlite3_context* ctx, int, sqlite3_value** argv) {
  auto* p = static_cast<Promedio*>(sqlite3_aggregate_context(ctx, sizeof(Promedio)));
  if (!p || sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
  p->suma -= sqlite3_value_double(argv[0]);
  p->sumaEntera -= sqlite3_value_int64(argv[0]);
  --p->cuenta;
}

void ValorPromedio(sqlite3_context* ctx) {
  auto* p = static_cast<Promedio*>(sqlite3_aggregate_context(ctx, 0));
  if (!p || p->cuenta == 0) return sqlite3_result_null(ctx);
  const bool entero = p->tipo == 1 || (p->tipo == 3 && !p->noEnteros);
  if (entero) return sqlite3_result_int64(ctx, p->sumaEntera / p->cuenta);
  sqlite3_result_double(ctx, p->suma / static_cast<double>(p->cuenta));
}

// AVG(DISTINCT x) as TSQL_PROMEDIO_DISTINTO(SUM(DISTINCT x), COUNT(DISTINCT x),
// tablas, columna): an integer column divides as integers, as AVG does.
void FnPromedioDistinto(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_int64(argv[1]) == 0)
    return sqlite3_result_null(ctx);
  const QString t = TipoDeclarado(sqlite3_context_db_handle(ctx), Texto(argv[2]), Texto(argv[3]));
  const bool entero = t.isEmpty() ? sqlite3_value_type(argv[0]) == SQLITE_INTEGER : t.contains(QLatin1StringView("INT"));
  if (entero) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]) / sqlite3_value_int64(argv[1]));
  sqlite3_result_double(ctx, sqlite3_value_double(argv[0]) / static_cast<double>(sqlite3_value_int64(argv[1])));
}

}  // namespace tamblor::funciones
