// The types of expressions where the server's rules depend on them: a
// literal's own type, a column's declared type found through the FROM
// clause and its aliases, a conversion's target, the functions and
// operators the rules need. What cannot be told stays unknown, and the
// rules then leave the expression as they found it.
#pragma once

#include "tsql/ContextoTraduccion.h"
#include "tsql/TraductorArbol.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tamblor::traductor {

// The sources one query block reads, by the name or alias it reads them as:
// tables, views and CTEs of the context, tables listed after a comma or a
// JOIN, and derived tables, whose columns are their select list's. `tabla`
// null for a source whose columns are not known (another database's table,
// a function, a derived table of a * over such a source). A block inside
// another sees the outer one's.
struct Ambito {
  struct Fuente {
    QString nombre;  // the alias, or the table's name
    const TablaConocida* tabla = nullptr;
    std::shared_ptr<const TablaConocida> propia = {};  // a derived table's own columns
  };
  std::vector<Fuente> fuentes;
  const Ambito* padre = nullptr;
};

// The sources of the query block s[desde, hasta) (one part of a UNION).
Ambito AmbitoDeBloque(const Secuencia& s, size_t desde, size_t hasta, const Ambito* padre,
                      const ContextoTraduccion& contexto);
// The parts of a query at its top level: UNION, EXCEPT and INTERSECT part it.
std::vector<std::pair<size_t, size_t>> BloquesDeConsulta(const Secuencia& s);
// The columns a query gives, each with its name (empty for an expression
// without an alias) and type: its select list read over its sources, each
// column of a UNION, EXCEPT or INTERSECT of the type of highest precedence
// over the parts (a NULL part aside). Nothing when the columns themselves
// are not known (a * over a source of unknown columns, parts of different
// lengths).
std::optional<std::vector<ColumnaConocida>> ColumnasDeConsulta(const Secuencia& consulta, const Ambito* padre,
                                                               const ContextoTraduccion& contexto);
// The items of the select list of the query block starting at s[desde]
// (ALL, DISTINCT and TOP skipped), as [desde, hasta) pairs.
std::vector<std::pair<size_t, size_t>> ItemsDeLista(const Secuencia& s, size_t desde);

// A literal's type: 'x' VARCHAR(1), N'x' NVARCHAR(1), 10 INT, an integer
// beyond INT (3000000000, and 2147483648 of -2147483648) NUMERIC(n, 0),
// 1.50 DECIMAL(3, 2), 1E3 FLOAT, 0x1F VARBINARY.
TipoSql TipoDeLiteral(const Nodo& n);
// The same of a number's text, the one reading of every rule.
TipoSql TipoDeNumeroEscrito(const QString& texto);
// An integer literal s[desde, hasta), signed or not, as the DECIMAL of its
// own digits: how the server reads a constant beside a decimal (10.0 / 3
// is 3.333333); unknown for anything else.
TipoSql DecimalDeLiteral(const Secuencia& s, size_t desde, size_t hasta);
// The type CAST or CONVERT names (VARCHAR without a length is 30 long).
TipoSql TipoDeDestino(const Secuencia& tipo);
// The type of the expression s[desde, hasta) read in `ambito`.
TipoSql TipoDeExpresion(const Secuencia& s, size_t desde, size_t hasta, const Ambito& ambito,
                        const ContextoTraduccion& contexto);
// The type both of two values take in an operation, by the server's
// precedence of types (FLOAT over DECIMAL over INT over NVARCHAR over
// VARCHAR...); unknown when either is.
TipoSql TipoPorPrecedencia(const TipoSql& a, const TipoSql& b);
// A type as CAST names it ("INT", "DECIMAL(10,2)", "NVARCHAR(MAX)").
QString NombreDeTipo(const TipoSql& t);
// An exact number (integers, BIT, MONEY, SMALLMONEY, DECIMAL) as the
// DECIMAL(p, s) the server's arithmetic reads it as; nothing for another type.
std::optional<TipoSql> ComoDecimal(const TipoSql& t);
// The DECIMAL that a op b gives (+ - * / %) for operands read as DECIMAL(p, s),
// by the server's rules of precision and scale, 38 digits at most.
TipoSql OperacionDecimal(QChar op, const TipoSql& a, const TipoSql& b);

// The type a call of the server's function `nombre` gives (a window
// function's, OVER aside, too), its arguments' types read by `tipoDe`
// (s[desde, hasta)); unknown where the rules do not tell it.
using LectorDeTipo = std::function<TipoSql(const Secuencia& s, size_t desde, size_t hasta)>;
TipoSql TipoDeFuncion(const QString& nombre, const Secuencia& contenido, const LectorDeTipo& tipoDe);
// An exact function's call of the engine's (TSQL_DEC, TSQL_DECOP...), read
// back: the type its last arguments give; unknown for another call.
TipoSql TipoDeFuncionExacta(const QString& nombre, const Secuencia& contenido);

// A view's column types as the comment its text keeps them in
// ("/* tipos: INT; DECIMAL(10,2); ? */", ? for a type not known), and read
// back from the view's text; nothing there when it has no such comment.
QString ComentarioDeTipos(const std::vector<ColumnaConocida>& columnas);
std::optional<std::vector<TipoSql>> TiposDeComentario(const QString& sql);

// The server's implicit conversions on the statement's tree, before the
// function rule: a text beside a number in a comparison, an arithmetic
// operation, COALESCE or CASE becomes that number's type (10 > '9' compares
// numbers; 'abc' fails with 245); ISNULL's second value takes the first's
// type and length; a value written into an integer or fixed-length text
// column takes the column's type.
void ConversionesDelServidor(Secuencia& s, const ContextoTraduccion& contexto);

// The table of an INSERT that gives its IDENTITY column a value (the
// server refuses it unless SET IDENTITY_INSERT is ON for the table).
std::optional<QString> InsertaIdentidad(const Secuencia& s, const ContextoTraduccion& contexto);

}  // namespace tamblor::traductor
