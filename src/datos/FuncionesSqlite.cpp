// The registration of the collation, LIKE and the TSQL_ functions on a
// connection; the helpers every family of functions shares; the functions
// of no family (SYSTEM_USER, NEWID, a failure by number, the checks of one
// row and of recursion) and the probe of the planner's Bloom filter.
#include "datos/FuncionesSqlite.h"
#include "datos/FuncionesDecimales.h"
#include "datos/FuncionesInternas.h"
#include "datos/FuncionesTipos.h"
#include "datos/MensajesServidor.h"

#include "tsql/TraductorTSql.h"

#include <QRegularExpression>
#include <QUuid>

namespace tamblor {

namespace funciones {

// ---- values ----------------------------------------------------------------------------

QString Texto(sqlite3_value* v) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

void Resultado(sqlite3_context* ctx, const QString& s) {
  const QByteArray b = s.toUtf8();
  sqlite3_result_text(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

const OpcionesConexion::Uso* UsoDe(sqlite3_context* ctx) {
  return static_cast<const OpcionesConexion::Uso*>(sqlite3_user_data(ctx));
}

// The connection's order of day, month and year.
const char* OrdenDe(sqlite3_context* ctx) {
  const OpcionesConexion::Uso* u = UsoDe(ctx);
  return u ? u->opciones->orden : "dmy";
}

// The condition noted last on this thread, with the connection and the
// message it failed with: a step fails on the thread that runs it.
struct Anotada {
  sqlite3* db = nullptr;
  long nativo = 0;
  QByteArray mensaje;
};
thread_local Anotada tAnotada;

void Fallar(sqlite3_context* ctx, long nativo, const QString& texto) {
  const QByteArray b = texto.toUtf8();
  tAnotada = {sqlite3_context_db_handle(ctx), nativo, b};
  sqlite3_result_error(ctx, b.constData(), static_cast<int>(b.size()));
}

void Error(sqlite3_context* ctx, Condicion c, const QStringList& argumentos) {
  if (const OpcionesConexion::Uso* u = UsoDe(ctx); u && u->intento) return sqlite3_result_null(ctx);
  Fallar(ctx, NativoDe(c), TextoDe(c, argumentos));
}

bool AlgunoNulo(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

bool EsNumero(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// A text as a number the way SQL Server converts it: blanks around allowed.
bool ANumero(const QString& s, double& valor, bool& entero) {
  const QString t = s.trimmed();
  static const QRegularExpression ent(QStringLiteral("^[+-]?\\d+$"));
  static const QRegularExpression dec(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
  entero = ent.match(t).hasMatch();
  if (!entero && !dec.match(t).hasMatch()) return false;
  bool ok = false;
  valor = t.toDouble(&ok);
  return ok;
}

}  // namespace funciones

namespace {

using namespace funciones;

// TSQL_UNA_FILA(COUNT(*)): the condition a query that stands for one value
// puts on its rows; more than one fails as on the server.
void FnUnaFila(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_int64(argv[0]) > 1) return Error(ctx, Condicion::SubconsultaVariasFilas);
  sqlite3_result_int(ctx, 1);
}

// TSQL_UN_VALOR(valor, COUNT(*) OVER ()): the value of a grouped query that
// stands for one value, while it has one row; more fail as on the server.
void FnUnValor(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_int64(argv[1]) > 1) return Error(ctx, Condicion::SubconsultaVariasFilas);
  sqlite3_result_value(ctx, argv[0]);
}

// TSQL_RECURSION(nivel, maximo): the level of a recursive member's row; one
// past the limit fails as on the server.
void FnRecursion(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_int64(argv[0]) > sqlite3_value_int64(argv[1]))
    return Error(ctx, Condicion::RecursionAgotada, {Texto(argv[1])});
  sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
}

void FnNewId(sqlite3_context* ctx, int, sqlite3_value**) {
  Resultado(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void FnUsuario(sqlite3_context* ctx, int, sqlite3_value**) {
  const auto* u = static_cast<const QString*>(sqlite3_user_data(ctx));
  Resultado(ctx, u ? *u : QString());
}

// TSQL_ERROR(numero, mensaje): fails with the message; 547 as a constraint.
void FnError(sqlite3_context* ctx, int, sqlite3_value** argv) {
  Fallar(ctx, static_cast<long>(sqlite3_value_int64(argv[0])), Texto(argv[1]));
  if (sqlite3_value_int(argv[0]) == 547) sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_CHECK);
}

struct Registro {
  const char* nombre;
  int argumentos;
  void (*funcion)(sqlite3_context*, int, sqlite3_value**);
  bool determinista;
};

const Registro kFunciones[] = {
    {"like", 2, FuncionLike, true},          {"like", 3, FuncionLike, true},
    {"TSQL_COMO_SIN_BLANCOS", 2, FnComoSinBlancos, true}, {"TSQL_COMO_SIN_BLANCOS", 3, FnComoSinBlancos, true},
    {"TSQL_SUMA", 2, FnSuma, true},          {"TSQL_MASDIAS", 2, FnMasDias, true},
    {"TSQL_TEXTO", 4, FnTexto, true},        {"TSQL_FECHA", 3, FnFecha, true},
    {"TSQL_FECHA_ISO", 2, FnFechaIso, true}, {"TSQL_FECHA_SEGUN", 2, FnFechaSegun, true},
    {"TSQL_FECHA_ESCRITA", 1, FnFechaEscrita, true},
    {"TSQL_COMO", 5, FnComo, true},
    {"TSQL_ENTERO", 2, FnEntero, true},      {"TSQL_BIT", 1, FnBit, true},
    {"TSQL_DECIMAL", 2, FnDecimal, true},    {"TSQL_SUBSTRING", 3, FnSubstring, true},
    {"TSQL_RIGHT", 2, FnRight, true},        {"TSQL_UPPER", 1, FnUpper, true},
    {"TSQL_LOWER", 1, FnLower, true},        {"TSQL_CHARINDEX", 2, FnCharindex, true},
    {"TSQL_CHARINDEX", 3, FnCharindex, true}, {"TSQL_REPLACE", 3, FnReplace, true},
    {"TSQL_MEDIANOCHE", 1, FnMedianoche, true}, {"TSQL_ASCII", 1, FnAscii, true},        {"TSQL_CHAR", 1, FnChar, true},
    {"TSQL_STR", 1, FnStr, true},            {"TSQL_STR", 2, FnStr, true},
    {"TSQL_STR", 3, FnStr, true},            {"TSQL_SPACE", 1, FnSpace, true},
    {"TSQL_REPLICATE", 2, FnReplicate, true}, {"TSQL_ISNUMERIC", 1, FnIsNumeric, true},
    {"TSQL_NEWID", 0, FnNewId, false},
    {"TSQL_DATEADD", 3, FnDateAdd, true},    {"TSQL_DATEDIFF", 3, FnDateDiff, true},
    {"TSQL_ERROR", 2, FnError, false},       {"TSQL_CONCAT", -1, FnConcat, true},
    {"TSQL_CONCAT_WS", -1, FnConcatWs, true}, {"TSQL_STUFF", 4, FnStuff, true},
    {"TSQL_REVERSE", 1, FnReverse, true},    {"TSQL_EOMONTH", 1, FnEomonth, true},
    {"TSQL_EOMONTH", 2, FnEomonth, true},    {"TSQL_DATEFROMPARTS", 3, FnDateFromParts, true},
    {"TSQL_DATETIMEFROMPARTS", 7, FnDateFromParts, true}, {"TSQL_SMALLDATETIMEFROMPARTS", 5, FnDateFromParts, true},
    {"TSQL_DATENAME", 2, FnDateName, true},  {"TSQL_LOG", 1, FnLog, true},
    {"TSQL_LOG", 2, FnLog, true},            {"TSQL_LOG10", 1, FnLog10, true},
    {"TSQL_ROUND", 2, FnRound, true},        {"TSQL_ROUND", 3, FnRound, true},
    {"TSQL_POWER", 2, FnPower, true},        {"TSQL_FORMAT", 2, FnFormat, true},
    {"TSQL_FORMAT", 3, FnFormat, true},      {"TSQL_DATALENGTH", 3, FnDataLength, true},
    {"TSQL_PROMEDIO_DISTINTO", 4, FnPromedioDistinto, true},
    {"TSQL_BINARIO", 4, FnBinario, true},
    {"TSQL_DIVISOR", 1, FnDivisor, true},    {"TSQL_ARITMETICA", 4, FnAritmetica, true},
    {"TSQL_RANGO", 2, FnRango, true},        {"TSQL_DIVISION_INCIERTA", 3, FnDivisionIncierta, true},
    {"TSQL_ESCRITO_INCIERTO", 3, FnEscritoIncierto, true},
    {"TSQL_UNA_FILA", 1, FnUnaFila, true},   {"TSQL_UN_VALOR", 2, FnUnValor, true},   {"TSQL_RECURSION", 2, FnRecursion, true},
    {"TSQL_LEFT", 2, FnLeft, true},
};

// The conversions that TRY_CAST and TRY_CONVERT take: NULL where they fail.
const Registro kIntentos[] = {
    {"TSQL_TEXTO_INTENTO", 4, FnTexto, true},   {"TSQL_FECHA_INTENTO", 3, FnFecha, true},
    {"TSQL_ENTERO_INTENTO", 2, FnEntero, true}, {"TSQL_BIT_INTENTO", 1, FnBit, true},
    {"TSQL_DECIMAL_INTENTO", 2, FnDecimal, true}, {"TSQL_BINARIO_INTENTO", 4, FnBinario, true},
};

// ---- joins on the collation ---------------------------------------------------------

// The planner's Bloom filter, as SQLite's optimisation switches number it.
constexpr unsigned kFiltroBloom = 0x00080000;

// Some SQLite versions (Debian's 3.40 among them) key the Bloom filter of an
// automatic index by the bytes of the value, not by the column's collation:
// a join of 'José' with 'JOSE' or of 'x' with 'X ' then finds no match.
// Asked once per process, on a join that takes that plan in memory.
bool FiltroBloomPierdeCoincidencias() {
  static const bool pierde = [] {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return true;  // not known: the safe side
    }
    sqlite3_create_collation_v2(db, kColacion, SQLITE_UTF8, nullptr, Colacion, nullptr);
    const QByteArray sql = QStringLiteral(
                               "CREATE TABLE p (c TEXT COLLATE %1); CREATE TABLE q (c TEXT COLLATE %1); "
                               "INSERT INTO p VALUES ('José'), ('Peña'), ('x'); "
                               "INSERT INTO q VALUES ('JOSE'), ('PENA'), ('X ');")
                               .arg(QLatin1StringView(kColacion))
                               .toUtf8();
    int halladas = -1;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM p CROSS JOIN q WHERE p.c = q.c", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      halladas = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return halladas != 3;
  }();
  return pierde;
}

}  // namespace

void AnotarCondicionSqlite(sqlite3* db, long nativo, const QString& mensaje) {
  tAnotada = {db, nativo, mensaje.toUtf8()};
}

long CondicionAnotadaSqlite(sqlite3* db, const QString& mensaje) {
  if (!db || tAnotada.db != db || tAnotada.mensaje != mensaje.toUtf8()) return 0;
  return tAnotada.nativo;
}

void RegistrarFuncionesSqlite(sqlite3* db, const QString& usuario) {
  TablaPlegado();
  // Brackets become double quotes, so "x" must always name a column: an
  // unknown one fails (invalid column name) instead of reading as the text x.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_create_collation_v2(db, kColacion, SQLITE_UTF8, nullptr, Colacion, nullptr);
  // Joins on the collation must find what = finds; the switch replaces the
  // connection's set of disabled optimisations (none by default). The
  // filter's pull-down into an outer loop has nothing to move once it is off.
  if (FiltroBloomPierdeCoincidencias()) sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kFiltroBloom);
  // The connection's options, shared by the functions that read them; the
  // setter registered last owns them, so a new registration replaces the
  // readers before the old options go.
  auto* opciones = new OpcionesConexion;
  for (const Registro& r : kFunciones)
    sqlite3_create_function_v2(db, r.nombre, r.argumentos,
                               SQLITE_UTF8 | (r.determinista ? SQLITE_DETERMINISTIC : 0), &opciones->normal, r.funcion,
                               nullptr, nullptr, nullptr);
  for (const Registro& r : kIntentos)
    sqlite3_create_function_v2(db, r.nombre, r.argumentos, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &opciones->intento,
                               r.funcion, nullptr, nullptr, nullptr);
  sqlite3_create_window_function(db, "TSQL_PROMEDIO", 3, SQLITE_UTF8, nullptr, PasoPromedio, ValorPromedio,
                                 ValorPromedio, InversoPromedio, nullptr);
  sqlite3_create_function_v2(db, "TSQL_DATEPART", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &opciones->normal, FnDatePart,
                             nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "TSQL_DATEFORMAT", 0, SQLITE_UTF8, &opciones->normal, FnDateFormat, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db, "TSQL_DATEFORMAT", 1, SQLITE_UTF8, &opciones->normal, FnDateFormat, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db, "TSQL_DATEFIRST", 0, SQLITE_UTF8, &opciones->normal, FnDateFirst, nullptr, nullptr,
                             nullptr);
  sqlite3_create_function_v2(db, "TSQL_DATEFIRST", 1, SQLITE_UTF8, &opciones->normal, FnDateFirst, nullptr, nullptr,
                             [](void* p) { delete static_cast<OpcionesConexion::Uso*>(p)->opciones; });
  RegistrarFuncionesTipos(db);
  RegistrarFuncionesDecimales(db);
  FijarUsuarioSqlite(db, usuario);
}

void CopiarOpcionesSqlite(sqlite3* desde, sqlite3* hacia) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(desde, "SELECT TSQL_DATEFIRST(), TSQL_DATEFORMAT()", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    sqlite3_stmt* fijar = nullptr;
    if (sqlite3_prepare_v2(hacia, "SELECT TSQL_DATEFIRST(?), TSQL_DATEFORMAT(?)", -1, &fijar, nullptr) == SQLITE_OK) {
      sqlite3_bind_value(fijar, 1, sqlite3_column_value(st, 0));
      sqlite3_bind_value(fijar, 2, sqlite3_column_value(st, 1));
      sqlite3_step(fijar);
    }
    sqlite3_finalize(fijar);
  }
  sqlite3_finalize(st);
}

void FijarUsuarioSqlite(sqlite3* db, const QString& usuario) {
  sqlite3_create_function_v2(db, "TSQL_USUARIO", 0, SQLITE_UTF8, new QString(usuario), FnUsuario, nullptr, nullptr,
                             [](void* p) { delete static_cast<QString*>(p); });
}

}  // namespace tamblor
