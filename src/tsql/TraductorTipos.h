// The types of expressions where the server's rules depend on them: a
// literal's own type, a column's declared type found through the FROM
// clause and its aliases, a conversion's target, the functions and
// operators the rules need. What cannot be told stays unknown, and the
// rules then leave the expression as they found it.
#pragma once

#include "tsql/ContextoTraduccion.h"
#include "tsql/TraductorArbol.h"

#include <functional>
#include <optional>
#include <vector>

namespace tamblor::traductor {

// The tables one query block reads, by the name or alias it reads them as;
// `tabla` null for a source whose columns are not known (a derived table,
// another database's table). A block inside another sees the outer one's.
struct Ambito {
  struct Fuente {
    QString nombre;  // the alias, or the table's name
    const TablaConocida* tabla = nullptr;
  };
  std::vector<Fuente> fuentes;
  const Ambito* padre = nullptr;
};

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
