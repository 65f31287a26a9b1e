/*
 * Turns declared type names into TipoSql through a lookup table and a pattern, and keeps the known
 * tables by upper-case name. After every change to the tables, Indexar rebuilds two indexes by
 * column name alone: the non-default collations, and the digits of the second of DATETIME2/TIME
 * columns. It also takes a new generation number then. FijarParametros keeps the bound values'
 * types together with a text signature built from them.
 */
#include "tsql/ContextoTraduccion.h"

#include "tsql/TraductorTSql.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>

namespace tamblor {

namespace {

// One counter for every context: two contexts never share a number unless
// one is a copy of the other, or both are empty (0).
std::uint64_t NuevaGeneracion() {
  // Atomic, so contexts built on different threads still get distinct numbers; starting at 1
  // leaves 0 for the empty context. Relaxed order suffices because only uniqueness matters.
  static std::atomic<std::uint64_t> siguiente{1};
  return siguiente.fetch_add(1, std::memory_order_relaxed);
}

struct NombreDeTipo {
  const char* nombre;
  TipoSql::Base base;
  bool unicode;
};

// Matched against the upper-cased name; several names share one base, and the N types and SYSNAME
// carry the unicode flag.
constexpr NombreDeTipo kTipos[] = {
    {"BIT", TipoSql::Base::Bit, false},
    {"TINYINT", TipoSql::Base::TinyInt, false},
    {"SMALLINT", TipoSql::Base::SmallInt, false},
    {"INT", TipoSql::Base::Int, false},
    {"INTEGER", TipoSql::Base::Int, false},
    {"BIGINT", TipoSql::Base::BigInt, false},
    {"DECIMAL", TipoSql::Base::Decimal, false},
    {"DEC", TipoSql::Base::Decimal, false},
    {"NUMERIC", TipoSql::Base::Decimal, false},
    {"MONEY", TipoSql::Base::Money, false},
    {"SMALLMONEY", TipoSql::Base::SmallMoney, false},
    {"FLOAT", TipoSql::Base::Float, false},
    {"REAL", TipoSql::Base::Real, false},
    {"CHAR", TipoSql::Base::Char, false},
    {"CHARACTER", TipoSql::Base::Char, false},
    {"NCHAR", TipoSql::Base::Char, true},
    {"VARCHAR", TipoSql::Base::VarChar, false},
    {"NVARCHAR", TipoSql::Base::VarChar, true},
    {"SYSNAME", TipoSql::Base::VarChar, true},
    {"TEXT", TipoSql::Base::Text, false},
    {"NTEXT", TipoSql::Base::Text, true},
    {"BINARY", TipoSql::Base::Binary, false},
    {"VARBINARY", TipoSql::Base::VarBinary, false},
    {"IMAGE", TipoSql::Base::Image, false},
    {"DATE", TipoSql::Base::Date, false},
    {"TIME", TipoSql::Base::Time, false},
    {"DATETIME", TipoSql::Base::DateTime, false},
    {"DATETIME2", TipoSql::Base::DateTime2, false},
    {"SMALLDATETIME", TipoSql::Base::SmallDateTime, false},
    {"DATETIMEOFFSET", TipoSql::Base::DateTimeOffset, false},
    {"UNIQUEIDENTIFIER", TipoSql::Base::UniqueIdentifier, false},
    {"SQL_VARIANT", TipoSql::Base::SqlVariant, false},
    {"XML", TipoSql::Base::Xml, false},
};

}  // namespace

TipoSql LeerTipoDeclarado(const QString& declarado) {
  // A name with an optional "(n)" or "(MAX)" and an optional ", scale": "DECIMAL(18,4)" captures
  // DECIMAL, 18, 4. Anything more, such as "INT NOT NULL", does not match.
  static const QRegularExpression forma(
      QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*(?:\(\s*(\d+|MAX)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"),
      QRegularExpression::CaseInsensitiveOption);
  TipoSql t;
  const auto m = forma.match(declarado);
  // No match, or a name not in kTipos below, returns the default TipoSql, whose base is
  // Desconocido.
  if (!m.hasMatch()) return t;
  const QString nombre = m.captured(1).toUpper();
  const auto it = std::find_if(std::begin(kTipos), std::end(kTipos),
                               [&nombre](const NombreDeTipo& n) { return nombre == QLatin1StringView(n.nombre); });
  if (it == std::end(kTipos)) return t;
  t.base = it->base;
  t.unicode = it->unicode;
  const bool conPrimero = m.hasCaptured(2);
  const bool esMax = m.captured(2).compare(QLatin1StringView("MAX"), Qt::CaseInsensitive) == 0;
  // 0 when no size is given or it is MAX; conPrimero tells the two apart.
  const long primero = conPrimero && !esMax ? m.captured(2).toLong() : 0;
  const bool conSegundo = m.hasCaptured(3);
  using B = TipoSql::Base;
  switch (t.base) {
    case B::Char:
    case B::VarChar:
    case B::Binary:
    case B::VarBinary: {
      // SYSNAME always takes 128, whatever size is written.
      if (nombre == u"SYSNAME") {
        t.largo = 128;
        break;
      }
      // SQLite keeps MAX as a number beyond the server's longest length.
      const long tope = t.unicode ? 4000 : 8000;
      // "VARCHAR(2147483647)" and "NVARCHAR(4001)" give -1, "VARCHAR(20)" gives 20, and a bare
      // "CHAR" gives 1.
      t.largo = esMax || primero > tope ? -1 : (conPrimero ? primero : 1);
      break;
    }
    case B::Text:
    case B::Image:
      t.largo = -1;
      break;
    case B::Decimal:
      // Precision is clamped to 1..38, default 18, and scale is capped at precision:
      // "DECIMAL(50,4)" gives 38,4 and "DECIMAL(5,9)" gives 5,5.
      t.precision = conPrimero ? static_cast<int>(std::clamp(primero, 1L, 38L)) : 18;
      t.escala = conSegundo ? std::min(m.captured(3).toInt(), t.precision) : 0;
      break;
    case B::Money:
      t.precision = 19;
      t.escala = 4;
      break;
    case B::SmallMoney:
      t.precision = 10;
      t.escala = 4;
      break;
    case B::Float:
      // "FLOAT(24)" and smaller sizes read as Real; a bare "FLOAT" or "FLOAT(53)" stays Float.
      if (conPrimero && primero <= 24) t.base = B::Real;
      break;
    case B::Time:
    case B::DateTime2:
    case B::DateTimeOffset:
      // The digits of the second are clamped to 0..7, default 7: "TIME(9)" gives 7.
      t.escala = conPrimero ? static_cast<int>(std::clamp(primero, 0L, 7L)) : 7;
      break;
    default:
      break;
  }
  return t;
}

const ColumnaConocida* TablaConocida::Columna(const QString& nombre) const {
  // A linear scan in the table's order; the first column matching without regard to case is
  // returned.
  for (const ColumnaConocida& c : columnas)
    if (c.nombre.compare(nombre, Qt::CaseInsensitive) == 0) return &c;
  return nullptr;
}

ContextoTraduccion::ContextoTraduccion(std::vector<TablaConocida> tablas, QString base) : base_(std::move(base)) {
  for (TablaConocida& t : tablas) {
    const QString clave = t.nombre.toUpper();
    // QHash::insert replaces, so of two tables whose names differ only in case, the later one
    // stays.
    tablas_.insert(clave, std::move(t));
  }
  Indexar();
}

const TablaConocida* ContextoTraduccion::Tabla(const QString& nombre) const {
  const auto it = tablas_.constFind(nombre.toUpper());
  return it == tablas_.constEnd() ? nullptr : &it.value();
}

void ContextoTraduccion::Agregar(TablaConocida tabla) {
  const QString clave = tabla.nombre.toUpper();
  tablas_.insert(clave, std::move(tabla));
  // Every addition rebuilds both indexes and takes a new generation, even when the table is equal
  // to the one it replaces.
  Indexar();
}

void ContextoTraduccion::Quitar(const QString& nombre) {
  // Only an actual removal reindexes, so dropping an unknown name keeps the generation.
  if (tablas_.remove(nombre.toUpper())) Indexar();
}

QString ContextoTraduccion::ColacionDeColumna(const QString& columna) const {
  // The emptiness check skips the upper-casing when no column has its own collation; a missing
  // name gives an empty text.
  return colaciones_.isEmpty() ? QString() : colaciones_.value(columna.toUpper());
}

int ContextoTraduccion::PrecisionDeColumna(const QString& columna) const {
  return precisiones_.isEmpty() ? -1 : precisiones_.value(columna.toUpper(), -1);
}

void ContextoTraduccion::FijarParametros(std::vector<TipoSql> tipos) {
  parametros_ = std::move(tipos);
  firma_.clear();
  // Only base, length, unicode, precision and scale enter, as
  // "base.length.unicode.precision.scale;" per parameter. For example, one NVARCHAR(20) gives
  // "12.20.1.0.0;", and an empty list gives an empty signature.
  for (const TipoSql& t : parametros_)
    firma_ += QStringLiteral("%1.%2.%3.%4.%5;")
                  .arg(static_cast<int>(t.base))
                  .arg(t.largo)
                  .arg(t.unicode ? 1 : 0)
                  .arg(t.precision)
                  .arg(t.escala);
}

bool ContextoTraduccion::MismasTablas(const ContextoTraduccion& otro) const {
  // Compares the whole tables, columns, types and defaults included, but not the generation, which
  // differs even between equal contexts built apart.
  return base_ == otro.base_ && tablas_ == otro.tablas_;
}

void ContextoTraduccion::Indexar() {
  colaciones_.clear();
  precisiones_.clear();
  for (const TablaConocida& t : std::as_const(tablas_))
    for (const ColumnaConocida& c : t.columnas) {
      // Only text columns whose collation is set and differs from kColacion are indexed; two
      // tables sharing a column name share one entry.
      if (c.tipo.EsTexto() && !c.tipo.colacion.isEmpty() && c.tipo.colacion != QLatin1StringView(kColacion))
        colaciones_.insert(c.nombre.toUpper(), c.tipo.colacion);
      if (c.tipo.base == TipoSql::Base::DateTime2 || c.tipo.base == TipoSql::Base::Time)
        precisiones_.insert(c.nombre.toUpper(), c.tipo.escala);
    }
  // Empty means 0, so any two empty contexts share a number; otherwise each rebuild takes a number
  // no other context has.
  generacion_ = tablas_.isEmpty() ? 0 : NuevaGeneracion();
}

}  // namespace tamblor
