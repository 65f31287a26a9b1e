// The engine tells the translator the open database's tables with their
// declared types, read from the file and read again after DDL; a batch sees
// the tables it creates itself.
#include "comun/BaseVacia.h"
#include "datos/MotorSqlite.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace tamblor {
namespace {

using B = TipoSql::Base;

// Adds to the empty-database fixture two readers of what the engine holds about the current
// database's tables.
class ContextoMotor : public pruebas::BaseVacia {
 protected:
  // Reaches the translation context through the connection's engine, which these tests expect to
  // be a MotorSqlite.
  const ContextoTraduccion& Contexto() { return dynamic_cast<MotorSqlite*>(a_.motor())->Contexto(); }
  // Returns the declared type of one column, or null when either the table or the column is
  // unknown. Lookups go by name without regard to case: the tests ask for "TIPOS", "nombre" and
  // "#temporal".
  const TipoSql* Tipo(const char* tabla, const char* columna) {
    const TablaConocida* t = Contexto().Tabla(QString::fromLatin1(tabla));
    if (!t) return nullptr;
    const ColumnaConocida* c = t->Columna(QString::fromLatin1(columna));
    return c ? &c->tipo : nullptr;
  }
};

// One column for each kind of type the context must carry: identity, fixed and variable text,
// Unicode or not, a MAX length, exact and money numbers, a fractional-seconds scale, a binary
// collation, float and bigint.
constexpr const char* kTabla =
    "CREATE TABLE dbo.Tipos (Id INT IDENTITY(1,1) PRIMARY KEY, Codigo CHAR(5), Nombre NVARCHAR(20), "
    "Notas VARCHAR(MAX), Sigla NCHAR(4), Importe DECIMAL(10,2), Saldo MONEY, Alta DATETIME2(3), "
    "Clave VARCHAR(10) COLLATE Latin1_General_BIN, Medida FLOAT, Grande BIGINT)";

TEST_F(ContextoMotor, LeeLosTiposDeclaradosDelArchivo) {
  // Before any DDL, no table is known.
  EXPECT_TRUE(Contexto().Vacio());
  Ejecutar(kTabla);
  struct Caso {
    const char* columna;
    B base;
    long largo;
    bool unicode;
    int precision, escala;
    bool identidad;
    const char* colacion;
  };
  // Expected readings: a MAX length becomes -1, NCHAR keeps base Char with unicode set, MONEY
  // reads as precision 19 and scale 4, DATETIME2(3) as scale 3, and the binary collation as
  // "BINARY".
  const Caso casos[] = {
      {"Id", B::Int, 0, false, 0, 0, true, ""},
      {"Codigo", B::Char, 5, false, 0, 0, false, ""},
      {"nombre", B::VarChar, 20, true, 0, 0, false, ""},
      {"Notas", B::VarChar, -1, false, 0, 0, false, ""},
      {"Sigla", B::Char, 4, true, 0, 0, false, ""},
      {"Importe", B::Decimal, 0, false, 10, 2, false, ""},
      {"Saldo", B::Money, 0, false, 19, 4, false, ""},
      {"Alta", B::DateTime2, 0, false, 0, 3, false, ""},
      {"Clave", B::VarChar, 10, false, 0, 0, false, "BINARY"},
      {"Medida", B::Float, 0, false, 0, 0, false, ""},
      {"Grande", B::BigInt, 0, false, 0, 0, false, ""},
  };
  // Used by both checks below. An ASSERT inside the lambda ends only the lambda, so a missing
  // table skips the column loop for that check alone. The column count must equal the eleven
  // cases, so no extra column may appear.
  auto comprobar = [&](const char* donde) {
    ASSERT_NE(Contexto().Tabla(QStringLiteral("TIPOS")), nullptr) << donde;
    EXPECT_EQ(Contexto().Tabla(QStringLiteral("TIPOS"))->columnas.size(), std::size(casos)) << donde;
    for (const Caso& c : casos) {
      const TipoSql* t = Tipo("Tipos", c.columna);
      ASSERT_NE(t, nullptr) << donde << " " << c.columna;
      EXPECT_EQ(t->base, c.base) << donde << " " << c.columna;
      EXPECT_EQ(t->largo, c.largo) << donde << " " << c.columna;
      EXPECT_EQ(t->unicode, c.unicode) << donde << " " << c.columna;
      EXPECT_EQ(t->precision, c.precision) << donde << " " << c.columna;
      EXPECT_EQ(t->escala, c.escala) << donde << " " << c.columna;
      EXPECT_EQ(t->identidad, c.identidad) << donde << " " << c.columna;
      EXPECT_EQ(t->colacion.toStdString(), c.colacion) << donde << " " << c.columna;
    }
  };
  comprobar("tras CREATE TABLE");
  // Another connection opens the file and reads the same.
  AccesoDatos otra;
  otra.Conectar();
  otra.ConexionADO().DefaultDatabase(QStringLiteral("Prueba"));
  const ContextoTraduccion& leido = dynamic_cast<MotorSqlite*>(otra.motor())->Contexto();
  EXPECT_TRUE(leido.MismasTablas(Contexto()));
  // USE reads the database it opens.
  Ejecutar("USE master");
  EXPECT_TRUE(Contexto().Vacio());
  Ejecutar("USE Prueba");
  comprobar("tras USE");
}

TEST_F(ContextoMotor, SigueALoQueCambiaLasTablas) {
  Ejecutar("CREATE TABLE A (Id INT, Nombre VARCHAR(10))");
  // Generacion marks each reading; creating a table makes it nonzero.
  const std::uint64_t creada = Contexto().Generacion();
  EXPECT_NE(creada, 0u);
  // Read again the same: the translations made for it still hold.
  Ejecutar("CREATE INDEX IX_A ON A (Nombre)");
  Ejecutar("ALTER TABLE A ADD CONSTRAINT UQ_A UNIQUE (Id)");
  EXPECT_EQ(Contexto().Generacion(), creada);
  Ejecutar("ALTER TABLE A ADD Alta DATETIME2(2)");
  EXPECT_NE(Contexto().Generacion(), creada);
  ASSERT_NE(Tipo("A", "Alta"), nullptr);
  EXPECT_EQ(Tipo("A", "Alta")->escala, 2);
  Ejecutar("ALTER TABLE A ALTER COLUMN Nombre NVARCHAR(30)");
  ASSERT_NE(Tipo("A", "Nombre"), nullptr);
  EXPECT_EQ(Tipo("A", "Nombre")->largo, 30);
  EXPECT_TRUE(Tipo("A", "Nombre")->unicode);
  // A DEFAULT that holds a function must not stop the column's type from being read.
  Ejecutar("ALTER TABLE A ADD Sigla NCHAR(2) DEFAULT ISNULL(NULL, N'ab')");
  ASSERT_NE(Tipo("A", "Sigla"), nullptr);
  EXPECT_TRUE(Tipo("A", "Sigla")->unicode);
  EXPECT_EQ(Tipo("A", "Sigla")->base, B::Char);
  Ejecutar("ALTER TABLE A DROP COLUMN Alta");
  EXPECT_EQ(Tipo("A", "Alta"), nullptr);
  Ejecutar("SELECT Id, Nombre INTO B FROM A");
  ASSERT_NE(Contexto().Tabla(QStringLiteral("B")), nullptr);
  // A temporary table is known too, under its # name.
  Ejecutar("CREATE TABLE #Temporal (Id INT, Monto DECIMAL(8,3))");
  ASSERT_NE(Tipo("#temporal", "Monto"), nullptr);
  EXPECT_EQ(Tipo("#temporal", "Monto")->escala, 3);
  // A computed column's type is not told; its functions still translate.
  Ejecutar("CREATE TABLE C (X INT, Y AS (ISNULL(X, 0) + 1), Z NCHAR(3) DEFAULT (LEFT(N'abcd', 3)))");
  ASSERT_NE(Tipo("C", "Y"), nullptr);
  EXPECT_FALSE(Tipo("C", "Y")->Conocido());
  EXPECT_TRUE(Tipo("C", "Z")->unicode);
  Ejecutar("INSERT INTO C (X) VALUES (NULL)");
  EXPECT_EQ(Filas(QStringLiteral("SELECT Y, Z FROM C")).toStdString(), "1|abc");
  // Dropping A forgets only A; B, made from it by SELECT INTO, stays.
  Ejecutar("DROP TABLE A");
  EXPECT_EQ(Contexto().Tabla(QStringLiteral("A")), nullptr);
  ASSERT_NE(Contexto().Tabla(QStringLiteral("B")), nullptr);
}

TEST_F(ContextoMotor, UnLoteVeLasTablasQueCreaAntes) {
  // A binary column keeps its collation in a function of it, and a
  // DATETIME2(n) column shows n digits: also when the table is created by
  // the same batch.
  const QString crear = QStringLiteral(
      "CREATE TABLE Nombres (B VARCHAR(10) COLLATE Latin1_General_BIN, F DATETIME2(2)); "
      "INSERT INTO Nombres (B, F) VALUES ('a', '2020-01-01 10:00:00.1299'); "
      "INSERT INTO Nombres (B, F) VALUES ('A', '2020-01-01 10:00:00'); ");
  Ejecutar(crear);
  // Under the binary collation, 'a' and 'A' form two groups. DATETIME2(2) rounds .1299 to .13 and
  // shows two digits even for a whole second, and ordering by F puts 10:00:00.00 first.
  const QString despues = Filas(QStringLiteral("SELECT COUNT(*) FROM (SELECT LTRIM(B) AS v FROM Nombres GROUP BY LTRIM(B)) x")) +
                          u'/' + Filas(QStringLiteral("SELECT CONVERT(VARCHAR(30), F, 121) FROM Nombres ORDER BY F"));
  EXPECT_EQ(despues.toStdString(), "2/2020-01-01 10:00:00.00;2020-01-01 10:00:00.13");
  Ejecutar("DROP TABLE Nombres");
  // The same results are required when the CREATE runs in the same batch as the query, checked
  // once for each query.
  EXPECT_EQ(Filas(crear + QStringLiteral("SELECT COUNT(*) FROM (SELECT LTRIM(B) AS v FROM Nombres GROUP BY LTRIM(B)) x"))
                .toStdString(),
            "2");
  Ejecutar("DROP TABLE Nombres");
  EXPECT_EQ(Filas(crear + QStringLiteral("SELECT CONVERT(VARCHAR(30), F, 121) FROM Nombres ORDER BY F")).toStdString(),
            "2020-01-01 10:00:00.00;2020-01-01 10:00:00.13");
  // Made again with other types in one batch: the new ones hold.
  EXPECT_EQ(Filas(QStringLiteral("DROP TABLE Nombres; CREATE TABLE Nombres (B VARCHAR(10), F DATETIME2(0)); "
                                 "INSERT INTO Nombres (B, F) VALUES ('a', '2020-01-01 10:00:00.6'); "
                                 "INSERT INTO Nombres (B, F) VALUES ('A', '2020-01-01 10:00:00'); "
                                 "SELECT CONVERT(VARCHAR(30), F, 121) + '/' + LTRIM(B) FROM Nombres "
                                 "GROUP BY CONVERT(VARCHAR(30), F, 121) + '/' + LTRIM(B) ORDER BY 1"))
                .toStdString(),
            "2020-01-01 10:00:00/A;2020-01-01 10:00:01/a");
}

}  // namespace
}  // namespace tamblor
