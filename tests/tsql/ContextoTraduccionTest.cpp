// What the translator is told with a batch: declared types read as the
// server declares them, and a batch's own CREATE, ALTER and DROP TABLE seen
// by the statements after them.
#include "tsql/ContextoTraduccion.h"
#include "tsql/TraductorTSql.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tamblor {
namespace {

using B = TipoSql::Base;

// One row of the type table: the text as a column declares it, and each field LeerTipoDeclarado
// must give back for it.
struct CasoTipo {
  const char* declarado;
  B base;
  // -1 stands for an unbounded length: MAX, TEXT, NTEXT, and the widest lengths 2147483647 and
  // 1073741823 that CREATE TABLE writes for MAX; 0 for types that take no length.
  long largo;
  bool unicode;
  // Set only where the type has digits: DECIMAL keeps (p, s), NUMERIC alone reads as 18, 0, MONEY
  // as 19, 4, and DATETIME2 with no argument as scale 7.
  int precision;
  int escala;
};

// No fixture state: each instance reads one declared text on its own.
class TipoDeclarado : public ::testing::TestWithParam<CasoTipo> {};

TEST_P(TipoDeclarado, SeLeeComoElServidor) {
  const CasoTipo& c = GetParam();
  // Every declared text in kTipos is plain ASCII, so Latin-1 decoding reads it unchanged.
  const TipoSql t = LeerTipoDeclarado(QString::fromLatin1(c.declarado));
  // The declared text goes with each failure so the failing row of kTipos can be told among the
  // instances.
  EXPECT_EQ(t.base, c.base) << c.declarado;
  EXPECT_EQ(t.largo, c.largo) << c.declarado;
  EXPECT_EQ(t.unicode, c.unicode) << c.declarado;
  EXPECT_EQ(t.precision, c.precision) << c.declarado;
  EXPECT_EQ(t.escala, c.escala) << c.declarado;
  // A bare declared type never brings identity or a collation with it; ConTabla below sets the
  // collation by hand after reading.
  EXPECT_FALSE(t.identidad);
  EXPECT_TRUE(t.colacion.isEmpty());
}

// Rows of note: "integer" reads as Int, CHAR alone has length 1, SYSNAME is a Unicode VARCHAR of
// 128, FLOAT(24) narrows to Real while FLOAT(53) stays Float, and DEC(5) is DECIMAL with scale 0.
// An unclosed "VARCHAR(10" and names the table does not list end unknown with every field zero,
// not half read.
const CasoTipo kTipos[] = {
    {"INT", B::Int, 0, false, 0, 0},
    {"integer", B::Int, 0, false, 0, 0},  // an IDENTITY column as SQLite keeps it
    {"BIGINT", B::BigInt, 0, false, 0, 0},
    {"TINYINT", B::TinyInt, 0, false, 0, 0},
    {"BIT", B::Bit, 0, false, 0, 0},
    {"VARCHAR(4)", B::VarChar, 4, false, 0, 0},
    {"nvarchar ( 20 )", B::VarChar, 20, true, 0, 0},
    {"NVARCHAR(4000)", B::VarChar, 4000, true, 0, 0},
    {"VARCHAR(MAX)", B::VarChar, -1, false, 0, 0},
    {"VARCHAR(2147483647)", B::VarChar, -1, false, 0, 0},  // MAX as CREATE TABLE writes it
    {"NVARCHAR(1073741823)", B::VarChar, -1, true, 0, 0},
    {"CHAR", B::Char, 1, false, 0, 0},
    {"CHAR(5)", B::Char, 5, false, 0, 0},
    {"NCHAR(4)", B::Char, 4, true, 0, 0},
    {"SYSNAME", B::VarChar, 128, true, 0, 0},
    {"TEXT", B::Text, -1, false, 0, 0},
    {"NTEXT", B::Text, -1, true, 0, 0},
    {"VARBINARY(MAX)", B::VarBinary, -1, false, 0, 0},
    {"BINARY(4)", B::Binary, 4, false, 0, 0},
    {"DECIMAL(10,2)", B::Decimal, 0, false, 10, 2},
    {"DECIMAL(18, 4)", B::Decimal, 0, false, 18, 4},
    {"NUMERIC", B::Decimal, 0, false, 18, 0},
    {"DEC(5)", B::Decimal, 0, false, 5, 0},
    {"MONEY", B::Money, 0, false, 19, 4},
    {"SMALLMONEY", B::SmallMoney, 0, false, 10, 4},
    {"FLOAT", B::Float, 0, false, 0, 0},
    {"FLOAT(53)", B::Float, 0, false, 0, 0},
    {"FLOAT(24)", B::Real, 0, false, 0, 0},
    {"REAL", B::Real, 0, false, 0, 0},
    {"DATETIME", B::DateTime, 0, false, 0, 0},
    {"DATETIME2", B::DateTime2, 0, false, 0, 7},
    {"DATETIME2(3)", B::DateTime2, 0, false, 0, 3},
    {"TIME(0)", B::Time, 0, false, 0, 0},
    {"DATE", B::Date, 0, false, 0, 0},
    {"UNIQUEIDENTIFIER", B::UniqueIdentifier, 0, false, 0, 0},
    // No server type: unknown, and the rules do as without a context.
    {"", B::Desconocido, 0, false, 0, 0},
    {"BOOLEAN", B::Desconocido, 0, false, 0, 0},
    {"DOUBLE PRECISION", B::Desconocido, 0, false, 0, 0},
    {"VARCHAR(10", B::Desconocido, 0, false, 0, 0},
};
// Each row of kTipos becomes its own test instance under the prefix Tipos, so one bad row does not
// hide the others.
INSTANTIATE_TEST_SUITE_P(Tipos, TipoDeclarado, ::testing::ValuesIn(kTipos));

// The SQLite texts of a batch, one per statement, joined by " ;; ".
QString Textos(const QString& lote, const ContextoTraduccion& contexto = {}) {
  // Without a context argument the default-constructed context knows no tables, which is what
  // kSinContexto expects.
  const ResultadoTraduccion r = TraducirLote(lote, contexto);
  // A non-fatal check: a batch that fails to translate still returns whatever statements it has,
  // and the caller's comparison then reports the difference as well.
  EXPECT_TRUE(r.error.isEmpty()) << lote.toStdString() << " -> " << r.error.toStdString();
  QStringList t;
  for (const SentenciaSqlite& s : r.sentencias) t << s.sql;
  // Joining with this separator keeps statements apart inside one string compared whole.
  return t.join(QStringLiteral(" ;; "));
}

// The translation of the batch's last statement.
QString Ultima(const QString& lote, const ContextoTraduccion& contexto = {}) {
  const ResultadoTraduccion r = TraducirLote(lote, contexto);
  EXPECT_TRUE(r.error.isEmpty()) << lote.toStdString() << " -> " << r.error.toStdString();
  // An empty result, as after a failed translation, gives an empty string instead of calling
  // back() on an empty vector.
  return r.sentencias.empty() ? QString() : r.sentencias.back().sql;
}

// A DATETIME2(n) column shown as text takes n digits (flag 16 * (n + 1)
// beside 4, not Unicode); a binary column's function keeps its collation.
constexpr const char* kConsulta = "SELECT CONVERT(VARCHAR(30), F, 121) FROM T GROUP BY F, UPPER(B)";
// Expected text whenever T's columns are unknown: the flag stays at 4, and TSQL_UPPER(B) takes the
// default TAMBLOR_CI_AI collation.
constexpr const char* kSinContexto = "SELECT TSQL_TEXTO(F, 121, 30, 4) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE TAMBLOR_CI_AI";

TEST(ContextoDelLote, UnaTablaCreadaAntesEnElLoteSeVe) {
  // Baseline: no CREATE before the query, so nothing is known about T.
  EXPECT_EQ(Ultima(QString::fromLatin1(kConsulta)).toStdString(), kSinContexto);
  // DATETIME2(3) gives 4 + 16 * (3 + 1) = 68, and the _BIN collation turns the function's
  // collation into BINARY. The next case, split by GO and naming dbo.T, gives 4 + 16 * (0 + 1) =
  // 20.
  EXPECT_EQ(Ultima(QStringLiteral("CREATE TABLE T (F DATETIME2(3), B VARCHAR(10) COLLATE Latin1_General_BIN); ") +
                   QLatin1StringView(kConsulta))
                .toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 68) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE BINARY");
  // Split by GO or by line breaks alike, and within a BEGIN ... END branch.
  EXPECT_EQ(Ultima(QStringLiteral("CREATE TABLE dbo.T (F DATETIME2(0), B VARCHAR(10))\r\nGO\r\n") +
                   QLatin1StringView(kConsulta))
                .toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 20) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE TAMBLOR_CI_AI");
  // A CREATE inside an IF branch still counts: TIME(1) gives 4 + 16 * 2 = 36, and CHAR(2) with no
  // collation keeps the default.
  EXPECT_EQ(Ultima(QStringLiteral("IF 1 = 1 BEGIN CREATE TABLE T (F TIME(1), B CHAR(2)) END ") +
                   QLatin1StringView(kConsulta))
                .toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 36) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE TAMBLOR_CI_AI");
}

TEST(ContextoDelLote, SigueAAlterYDrop) {
  // crear declares no F, so only the ALTER TABLE ADD in each case gives F a type; B is VARCHAR(10)
  // with no collation throughout.
  const QString crear = QStringLiteral("CREATE TABLE T (Id INT, B VARCHAR(10)); ");
  // A column added, then changed, then dropped.
  EXPECT_EQ(Ultima(crear + QStringLiteral("ALTER TABLE T ADD F DATETIME2(2); ") + QLatin1StringView(kConsulta))
                .toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 52) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE TAMBLOR_CI_AI");
  // The later ALTER COLUMN wins over the ADD: scale 5 gives 4 + 16 * 6 = 100, where the ADD alone,
  // scale 2, gave 4 + 16 * 3 = 52.
  EXPECT_EQ(Ultima(crear + QStringLiteral("ALTER TABLE T ADD F DATETIME2(2); ALTER TABLE T ALTER COLUMN F DATETIME2(5); ") +
                   QLatin1StringView(kConsulta))
                .toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 100) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE TAMBLOR_CI_AI");
  // With F dropped, only B is known and it carries no collation, so the text equals kSinContexto.
  EXPECT_EQ(Ultima(crear + QStringLiteral("ALTER TABLE T ADD F DATETIME2(2); ALTER TABLE T DROP COLUMN F; ") +
                   QLatin1StringView(kConsulta))
                .toStdString(),
            kSinContexto);
  // A case-sensitive collation also becomes BINARY; F was never declared here, so its flag stays
  // 4.
  EXPECT_EQ(Ultima(crear + QStringLiteral("ALTER TABLE T ALTER COLUMN B VARCHAR(10) COLLATE Latin1_General_CS_AS; ") +
                   QLatin1StringView(kConsulta))
                .toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 4) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE BINARY");
  // Dropped, or made again by SELECT INTO: its columns are not known.
  const QString conFecha = QStringLiteral("CREATE TABLE T (F DATETIME2(3), B VARCHAR(10) COLLATE Latin1_General_BIN); ");
  // DROP TABLE IF EXISTS with a dbo prefix still forgets T.
  EXPECT_EQ(Ultima(conFecha + QStringLiteral("DROP TABLE IF EXISTS dbo.T; ") + QLatin1StringView(kConsulta)).toStdString(),
            kSinContexto);
  // Dropping T as the second name of a list forgets it as well.
  EXPECT_EQ(Ultima(conFecha + QStringLiteral("DROP TABLE X, T; ") + QLatin1StringView(kConsulta)).toStdString(),
            kSinContexto);
  // SELECT INTO makes T again without declared types, so nothing is known; in the case after it, T
  // made again by CREATE with DATETIME2(1) gives 4 + 16 * 2 = 36.
  EXPECT_EQ(Ultima(conFecha + QStringLiteral("DROP TABLE T; SELECT 1 AS F, 'a' AS B INTO T; ") +
                   QLatin1StringView(kConsulta))
                .toStdString(),
            kSinContexto);
  // Made again with another type.
  EXPECT_EQ(Ultima(conFecha + QStringLiteral("DROP TABLE T; CREATE TABLE T (F DATETIME2(1), B VARCHAR(10)); ") +
                   QLatin1StringView(kConsulta))
                .toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 36) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE TAMBLOR_CI_AI");
}

// Builds a context with one known table of one column, whose type comes from LeerTipoDeclarado and
// whose collation is set afterwards, empty unless given. "Hotel" is the database name a USE must
// match for the table to stay known, as the USE cases below show.
ContextoTraduccion ConTabla(const char* tabla, const char* columna, const char* tipo, const char* colacion = "") {
  TipoSql t = LeerTipoDeclarado(QString::fromLatin1(tipo));
  t.colacion = QString::fromLatin1(colacion);
  return ContextoTraduccion({TablaConocida{QString::fromLatin1(tabla), {{QString::fromLatin1(columna), t}}}},
                            QStringLiteral("Hotel"));
}

TEST(ContextoDelLote, ElContextoDadoValeHastaQueElLoteLoCambie) {
  // Scale 1: this known table alone gives 4 + 16 * 2 = 36.
  const ContextoTraduccion fecha = ConTabla("T", "F", "DATETIME2(1)");
  EXPECT_EQ(Ultima(QString::fromLatin1(kConsulta), fecha).toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 36) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE TAMBLOR_CI_AI");
  // CREATE TABLE of a table that exists fails (or an IF skips it): the
  // known one stays.
  EXPECT_EQ(Ultima(QStringLiteral("CREATE TABLE T (F DATETIME2(6)); ") + QLatin1StringView(kConsulta), fecha)
                .toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 36) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE TAMBLOR_CI_AI");
  // Once the batch drops the known T, its own CREATE is taken: scale 6 gives 4 + 16 * 7 = 116. In
  // the case before, a CREATE with no DROP left scale 1 in force.
  EXPECT_EQ(Ultima(QStringLiteral("DROP TABLE T; CREATE TABLE T (F DATETIME2(6)); ") + QLatin1StringView(kConsulta), fecha)
                .toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 116) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE TAMBLOR_CI_AI");
  // After USE of another database its tables are not known; of this one, they are.
  EXPECT_EQ(Ultima(QStringLiteral("USE Otra; ") + QLatin1StringView(kConsulta), fecha).toStdString(), kSinContexto);
  // The name matches without brackets and without regard to case, "[hotel]" against "Hotel",
  // across a GO as well.
  EXPECT_EQ(Ultima(QStringLiteral("USE [hotel]\r\nGO\r\n") + QLatin1StringView(kConsulta), fecha).toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 36) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE TAMBLOR_CI_AI");
  // The batch changed a copy: the context handed in is as it was.
  ASSERT_NE(fecha.Tabla(QStringLiteral("t")), nullptr);
  // Lookups by "t" and "f" find T and F regardless of case; scale 1 shows that none of the batches
  // above, with their DROP and CREATE, touched this context.
  EXPECT_EQ(fecha.Tabla(QStringLiteral("t"))->Columna(QStringLiteral("f"))->tipo.escala, 1);
  // The USE Otra batch left no named database behind in the caller's context.
  EXPECT_TRUE(fecha.basesNombradas.isEmpty());
  // A collation of its own.
  EXPECT_EQ(Ultima(QString::fromLatin1(kConsulta), ConTabla("T", "B", "VARCHAR(10)", "BINARY")).toStdString(),
            "SELECT TSQL_TEXTO(F, 121, 30, 4) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE BINARY");
}

TEST(ContextoDelLote, LaGeneracionCambiaConLasTablas) {
  // A default-constructed context and one built from an empty vector both report generation 0.
  const ContextoTraduccion vacio;
  EXPECT_EQ(vacio.Generacion(), 0u);
  EXPECT_EQ(ContextoTraduccion(std::vector<TablaConocida>{}).Generacion(), 0u);
  // Two contexts built alike get different nonzero generations, yet MismasTablas compares their
  // tables and finds them equal: the generation marks a build, not the contents.
  ContextoTraduccion a = ConTabla("T", "F", "DATETIME2(1)");
  const ContextoTraduccion b = ConTabla("T", "F", "DATETIME2(1)");
  EXPECT_NE(a.Generacion(), 0u);
  EXPECT_NE(a.Generacion(), b.Generacion());
  EXPECT_TRUE(a.MismasTablas(b));
  const ContextoTraduccion copia = a;
  // A copy keeps the generation of what it copies.
  EXPECT_EQ(copia.Generacion(), a.Generacion());
  const std::uint64_t antes = a.Generacion();
  // Agregar moves the generation, and the extra table U breaks the equality with b.
  a.Agregar(TablaConocida{QStringLiteral("U"), {{QStringLiteral("X"), LeerTipoDeclarado(QStringLiteral("INT"))}}});
  EXPECT_NE(a.Generacion(), antes);
  EXPECT_FALSE(a.MismasTablas(b));
  // Quitar finds U by the lowercase "u"; removing it makes the tables equal to b's again.
  a.Quitar(QStringLiteral("u"));
  EXPECT_TRUE(a.MismasTablas(b));
  // Removing the last table takes the generation back to 0, as for an empty context, and the
  // lookup then gives nullptr.
  a.Quitar(QStringLiteral("T"));
  EXPECT_EQ(a.Generacion(), 0u);
  EXPECT_EQ(a.Tabla(QStringLiteral("T")), nullptr);
  // One text, two contexts: two translations, each kept for its own.
  for (int vez = 0; vez < 2; ++vez) {
    // Alternating b and vacio twice: in the second pass, a result kept from the first pass for one
    // context must not answer for the other.
    EXPECT_EQ(Ultima(QString::fromLatin1(kConsulta), b).toStdString(),
              "SELECT TSQL_TEXTO(F, 121, 30, 36) FROM T GROUP BY F, TSQL_UPPER(B) COLLATE TAMBLOR_CI_AI");
    EXPECT_EQ(Ultima(QString::fromLatin1(kConsulta), vacio).toStdString(), kSinContexto);
  }
}

TEST(ContextoDelLote, LasBasesNombradasVanConCadaSentencia) {
  // Three statements, the last an IF whose branch holds a SELECT; the IF yields entries 2 and 3,
  // so the result has four, with the branch's SELECT at 3.
  const ResultadoTraduccion r = TraducirLote(
      QStringLiteral("SELECT * FROM Otra..T; SELECT * FROM T; IF 1 = 1 BEGIN SELECT * FROM Tercera.dbo.U END"));
  ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
  ASSERT_EQ(r.sentencias.size(), 4u);
  // Otra..T names the database Otra with an empty schema.
  EXPECT_EQ(r.sentencias[0].bases, QStringList{QStringLiteral("Otra")});
  // An unqualified table names no database.
  EXPECT_TRUE(r.sentencias[1].bases.isEmpty());
  // The three-part name gives Tercera; the schema dbo is not kept. Entry 2, the IF itself, is not
  // checked.
  EXPECT_EQ(r.sentencias[3].bases, QStringList{QStringLiteral("Tercera")});
  // The translated text keeps the database as a quoted prefix and drops the empty schema part.
  EXPECT_EQ(Textos(QStringLiteral("SELECT * FROM Otra..T")).toStdString(), "SELECT * FROM \"Otra\".T");
}

}  // namespace
}  // namespace tamblor
