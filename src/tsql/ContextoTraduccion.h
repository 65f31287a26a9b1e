// What the translator is told with a batch: the open database's tables with
// each column's declared type, as the server would see them. The engine
// reads it from the file's schema; the translation of a batch follows its
// own CREATE, ALTER and DROP TABLE on a copy, so a statement sees the
// tables made before it in the same batch.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tamblor {

// A type as the server declares it. `base` Desconocido stands for a type
// the rules cannot tell; they then do as they would without one.
struct TipoSql {
  enum class Base : std::uint8_t {
    Desconocido,
    Bit,
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    Decimal,  // DECIMAL and NUMERIC
    Money,
    SmallMoney,
    Float,
    Real,
    Char,     // CHAR and NCHAR (unicode)
    VarChar,  // VARCHAR and NVARCHAR, SYSNAME
    Text,     // TEXT and NTEXT
    Binary,
    VarBinary,
    Image,
    Date,
    Time,
    DateTime,
    DateTime2,
    SmallDateTime,
    DateTimeOffset,
    UniqueIdentifier,
    SqlVariant,
    Xml,
  };
  Base base = Base::Desconocido;
  // Texts and binaries: the declared length in characters (bytes for the
  // binaries), -1 for MAX.
  long largo = 0;
  bool unicode = false;  // NCHAR, NVARCHAR, NTEXT
  // DECIMAL/NUMERIC: precision and scale (MONEY 19,4, SMALLMONEY 10,4);
  // DATETIME2, TIME, DATETIMEOFFSET: the digits of the second in `escala`.
  int precision = 0;
  int escala = 0;
  bool identidad = false;
  // A text column's collation as SQLite names it; empty for the database's.
  QString colacion;

  bool Conocido() const { return base != Base::Desconocido; }
  bool EsTexto() const { return base == Base::Char || base == Base::VarChar || base == Base::Text; }
  bool EsEntero() const {
    return base == Base::Bit || base == Base::TinyInt || base == Base::SmallInt || base == Base::Int ||
           base == Base::BigInt;
  }
  bool operator==(const TipoSql&) const = default;
};

// A declared type as written in a definition or as SQLite keeps it in the
// schema ("NVARCHAR(20)", "DECIMAL(18,4)", "INTEGER", "VARCHAR(2147483647)"
// for VARCHAR(MAX)); Desconocido for a name that is no server type.
TipoSql LeerTipoDeclarado(const QString& declarado);

struct ColumnaConocida {
  QString nombre;
  TipoSql tipo;
  // Its DEFAULT as SQLite keeps it (already translated); empty for none.
  QString predeterminado = {};
  bool operator==(const ColumnaConocida&) const = default;
};

struct TablaConocida {
  QString nombre;
  std::vector<ColumnaConocida> columnas;  // in the table's order
  // The column so named, without regard to case; nullptr when none.
  const ColumnaConocida* Columna(const QString& nombre) const;
  bool operator==(const TablaConocida&) const = default;
};

class ContextoTraduccion {
 public:
  ContextoTraduccion() = default;
  // The tables of database `base` (empty when it has no name).
  explicit ContextoTraduccion(std::vector<TablaConocida> tablas, QString base = {});

  const QString& Base() const { return base_; }
  // The table so named (a #name one included), without regard to case.
  const TablaConocida* Tabla(const QString& nombre) const;
  // Adds a table or replaces the one of the same name; drops one.
  void Agregar(TablaConocida tabla);
  void Quitar(const QString& nombre);
  bool Vacio() const { return tablas_.isEmpty(); }

  // By column name alone, over every table: the collation of a text column
  // declared with one other than the database's (empty for none), and the
  // digits of the second of a DATETIME2/TIME column (-1 for none).
  QString ColacionDeColumna(const QString& columna) const;
  bool TieneColaciones() const { return !colaciones_.isEmpty(); }
  int PrecisionDeColumna(const QString& columna) const;

  // Changes whenever the tables do, and differs between contexts of other
  // tables (0 for none): two contexts of one number translate alike, so a
  // translation kept under the number holds for it.
  std::uint64_t Generacion() const { return generacion_; }
  // Same database, same tables, same columns, same types.
  bool MismasTablas(const ContextoTraduccion& otro) const;

  // The databases other than this one that the statement being translated
  // names (three-part names): filled by the translation as it goes.
  QStringList basesNombradas;

  // The types of the values bound to the batch's ? marks, in order (unknown
  // for a NULL): each ? takes its value's type. A batch is translated, and
  // its translation kept, for each list of them.
  void FijarParametros(std::vector<TipoSql> tipos);
  const std::vector<TipoSql>& Parametros() const { return parametros_; }
  const QString& FirmaDeParametros() const { return firma_; }
  // The ? marks of the text being translated, by their place in it: filled
  // by the translation.
  QHash<qsizetype, TipoSql> parametrosEn;
  TipoSql TipoDeParametro(qsizetype inicio) const { return parametrosEn.value(inicio); }

 private:
  void Indexar();
  QString base_;
  QHash<QString, TablaConocida> tablas_;  // by upper-case name
  QHash<QString, QString> colaciones_;    // by upper-case column name
  QHash<QString, int> precisiones_;
  std::vector<TipoSql> parametros_;
  QString firma_;
  std::uint64_t generacion_ = 0;
};

}  // namespace tamblor
