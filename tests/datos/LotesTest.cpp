// A batch is compiled whole before any of it runs: a statement that does
// not parse stops all of it (102), while a name not known yet is decided at
// the statement's turn, as the server defers it. And DEFAULT as a value of
// INSERT ... VALUES and UPDATE ... SET.
#include "datos/AccesoDatos.h"
#include "datos/MotorSqlite.h"
#include "datos/Recordset.h"

#include <gtest/gtest.h>

#include "comun/BaseVacia.h"

using namespace tamblor;

namespace {

class Lotes : public pruebas::BaseVacia {
 protected:
  void SetUp() override {
    pruebas::BaseVacia::SetUp();
    Ejecutar("CREATE TABLE T (a INT NOT NULL, b NVARCHAR(10) NULL)");
    Ejecutar("INSERT INTO T (a, b) VALUES (1, 'uno')");
  }

  // Drops a table that may not be there.
  void Quitar(const char* tabla) {
    a_.EjecutarSQL(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QString::fromUtf8(tabla)));
    a_.ConexionADO().Errors().Clear();
  }

  // The engine's answer to a batch: its first error's number (0 for none)
  // and the rows of every statement that returned some.
  struct Respuesta {
    long error = 0;
    size_t filas = 0;
  };
  Respuesta EnElMotor(const QString& sql) {
    ErroresADO errores;
    ResultadoConsulta r;
    a_.motor()->Ejecutar(sql, {}, &r, nullptr, errores);
    return {errores.Count() > 0 ? errores.Item(0).NativeError : 0, r.filas.size()};
  }
};

// Each batch holds a statement that SQLite cannot parse: the batch fails
// with the server's number and none of it runs, whatever came before.
TEST_F(Lotes, UnaSentenciaQueNoSeAnalizaNoDejaCorrerNadaDelLote) {
  struct Caso {
    const char* lote;
    long nativo;
    const char* consulta;  // what must stay as it was
    const char* antes;
  };
  const Caso casos[] = {
      {"CREATE TABLE P2 (a INT); INSERT INTO P2 VALUES (1); SELECT FROM WHERE", 102, "SELECT COUNT(*) FROM P2",
       "ERROR 208"},
      {"INSERT INTO T (a) VALUES (2); UPDATE T SET WHERE a = 1", 102, "SELECT COUNT(*) FROM T", "1"},
      {"INSERT INTO T (a) VALUES (2); SELECT a FROM T WHERE a = = 1", 102, "SELECT COUNT(*) FROM T", "1"},
      {"UPDATE T SET b = 'x'; DELETE FROM T WHERE", 102, "SELECT b FROM T", "uno"},
      {"INSERT INTO T (a) VALUES (2); SELECT a FROM T GROUP BY", 102, "SELECT COUNT(*) FROM T", "1"},
      {"INSERT INTO T (a) VALUES (2); SELECT 'abc", 105, "SELECT COUNT(*) FROM T", "1"},
      // SQLite finds an existing table's name before the rest of CREATE TABLE.
      {"INSERT INTO T (a) VALUES (2); CREATE TABLE T (a INT CHECK (a = = 1))", 102, "SELECT COUNT(*) FROM T", "1"},
      {"INSERT INTO T (a) VALUES (2); CREATE TABLE Nueva (a INT CHECK (a = = 1))", 102, "SELECT COUNT(*) FROM T", "1"},
      // Inside an IF, in the branch that is not taken, and in its condition.
      {"INSERT INTO T (a) VALUES (2); IF 1 = 0 UPDATE T SET WHERE a = 1", 102, "SELECT COUNT(*) FROM T", "1"},
      {"INSERT INTO T (a) VALUES (2); IF 1 = 1 SELECT 1 ELSE BEGIN SELECT a FROM T WHERE a = = 1 END", 102,
       "SELECT COUNT(*) FROM T", "1"},
      {"INSERT INTO T (a) VALUES (2); IF (SELECT COUNT(*) FROM T WHERE a = = 1) > 0 SELECT 1", 102,
       "SELECT COUNT(*) FROM T", "1"},
      // After a USE: the USE does not run either.
      {"INSERT INTO T (a) VALUES (2); USE Otra; SELECT FROM WHERE", 102, "SELECT COUNT(*) FROM T", "1"},
      // With the table made earlier in the batch, and a #temp table.
      {"CREATE TABLE N (a INT); INSERT INTO N VALUES (1); SELECT a FROM N WHERE a = = 1", 102,
       "SELECT COUNT(*) FROM N", "ERROR 208"},
      {"CREATE TABLE N (a INT); INSERT INTO N VALUES (1); SELECT a FROM N GROUP BY", 102, "SELECT COUNT(*) FROM N",
       "ERROR 208"},
      {"CREATE TABLE #t (a INT); INSERT INTO #t VALUES (1); UPDATE #t SET WHERE a = 1", 102,
       "SELECT COUNT(*) FROM #t", "ERROR 208"},
  };
  Ejecutar("CREATE DATABASE Otra");
  for (const Caso& c : casos) {
    const Respuesta r = EnElMotor(QString::fromUtf8(c.lote));
    EXPECT_EQ(r.error, c.nativo) << c.lote;
    EXPECT_EQ(Filas(QString::fromUtf8(c.consulta)), QString::fromUtf8(c.antes)) << c.lote;
    EXPECT_EQ(a_.motor()->BaseDatosActual(), QStringLiteral("Prueba")) << c.lote;
  }
  // No row of a statement before the one that does not parse.
  const Respuesta r = EnElMotor(QStringLiteral("SELECT 1 AS a; SELECT 2 AS b FROM;"));
  EXPECT_EQ(r.error, 102);
  EXPECT_EQ(r.filas, 0u);
  EXPECT_EQ(EnElMotor(QStringLiteral("SELECT a FROM T GROUP BY")).error, 102);
}

// A name SQLite does not know when the batch is looked at is decided at
// its statement's turn: a table made earlier in the batch, a #temp table,
// a table after USE, another database's table before it is attached, a
// table made again with other columns. A name that is never made fails
// there, after the statements before it ran.
TEST_F(Lotes, UnNombreQueAunNoExisteSeDecideEnSuTurno) {
  struct Caso {
    const char* lote;
    const char* filas;
  };
  const Caso casos[] = {
      {"CREATE TABLE N (a INT); INSERT INTO N VALUES (4); SELECT a FROM N", "4"},
      {"CREATE TABLE #t (a INT); INSERT INTO #t VALUES (5); SELECT a + 1 FROM #t", "6"},
      {"UPDATE T SET a = 2; DROP TABLE T; CREATE TABLE T (z INT, y INT); INSERT INTO T VALUES (7, 8); "
       "SELECT z, y FROM T",
       "7|8"},
      {"ALTER TABLE T ADD extra INT NULL; UPDATE T SET extra = 3; SELECT a, extra FROM T", "1|3"},
      {"USE Otra; CREATE TABLE X (a INT); INSERT INTO X VALUES (9); USE Prueba; SELECT a FROM Otra..X", "9"},
      {"USE Otra; SELECT a * 2 FROM X; USE Prueba", "18"},
  };
  Ejecutar("CREATE DATABASE Otra");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.lote);
    Ejecutar("USE Prueba");
    Ejecutar("DROP TABLE T");
    Ejecutar("CREATE TABLE T (a INT NOT NULL, b NVARCHAR(10) NULL)");
    Ejecutar("INSERT INTO T (a, b) VALUES (1, 'uno')");
    EXPECT_EQ(Filas(QString::fromUtf8(c.lote)), QString::fromUtf8(c.filas));
  }
  Ejecutar("USE Prueba");
  Ejecutar("DROP TABLE T");
  Ejecutar("CREATE TABLE T (a INT NOT NULL, b NVARCHAR(10) NULL)");
  // What ran before the missing name stays, as on the server.
  EXPECT_EQ(EnElMotor(QStringLiteral("INSERT INTO T (a) VALUES (2); SELECT * FROM Ninguna; INSERT INTO T (a) VALUES (3)"))
                .error,
            208);
  EXPECT_EQ(Filas(QStringLiteral("SELECT a FROM T ORDER BY a")), QStringLiteral("2;3"));
  EXPECT_EQ(EnElMotor(QStringLiteral("CREATE TABLE N2 (a INT); SELECT nada FROM N2; INSERT INTO N2 VALUES (1)")).error,
            207);
  EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM N2")), QStringLiteral("1"));
}

// DEFAULT as a value: the column's default, NULL where it has none (which a
// NOT NULL column refuses), never the IDENTITY column; DEFAULT VALUES
// still works. Each case also with the table made in the same batch.
TEST_F(Lotes, DefaultComoValorEnInsertYUpdate) {
  const char* tabla =
      "CREATE TABLE D (id INT IDENTITY(1,1) PRIMARY KEY, a INT NOT NULL, estado NVARCHAR(10) NULL DEFAULT 'nuevo', "
      "c INT NULL DEFAULT (3), n INT NULL)";
  struct Caso {
    const char* lote;
    const char* filas;  // of SELECT a, estado, c, n FROM D ORDER BY id; or ERROR n
  };
  const Caso casos[] = {
      {"INSERT INTO D VALUES (1, DEFAULT, 5, DEFAULT)", "1|nuevo|5|NULL"},
      {"INSERT INTO D VALUES (1, 'x', DEFAULT, 2)", "1|x|3|2"},
      {"INSERT INTO D (a, estado, c) VALUES (2, DEFAULT, DEFAULT)", "2|nuevo|3|NULL"},
      {"INSERT INTO D (estado, a) VALUES (DEFAULT, 3), (DEFAULT, 4)", "3|nuevo|3|NULL;4|nuevo|3|NULL"},
      {"INSERT INTO D (a, estado) VALUES (5, 'x'), (6, DEFAULT)", "5|x|3|NULL;6|nuevo|3|NULL"},
      {"INSERT D (a, c) VALUES (7, DEFAULT)", "7|nuevo|3|NULL"},
      {"INSERT INTO D (a) VALUES (DEFAULT)", "ERROR 515"},
      {"INSERT INTO D (id, a) VALUES (DEFAULT, 1)", "ERROR 339"},
      {"INSERT INTO D VALUES (1, DEFAULT)", "ERROR 213"},
      {"INSERT INTO D (a, c) VALUES (1, DEFAULT, 2)", "ERROR 110"},
      {"INSERT INTO D (a, c, n) VALUES (1, DEFAULT)", "ERROR 109"},
      {"INSERT INTO D (a, estado, c, n) VALUES (8, 'y', 9, 9); UPDATE D SET estado = DEFAULT", "8|nuevo|9|9"},
      {"INSERT INTO D (a, estado, c, n) VALUES (8, 'y', 9, 9); UPDATE D SET c = DEFAULT, estado = 'z', n = DEFAULT "
       "WHERE a = 8",
       "8|z|3|NULL"},
      {"INSERT INTO D (a, estado, c, n) VALUES (8, 'y', 9, 9); UPDATE x SET x.estado = DEFAULT FROM D x WHERE x.a = 8",
       "8|nuevo|9|9"},
      {"INSERT INTO D (a, estado, c, n) VALUES (8, 'y', 9, 9); UPDATE D SET a = DEFAULT", "ERROR 515"},
  };
  const QString consulta = QStringLiteral("SELECT a, estado, c, n FROM D ORDER BY id");
  for (const bool enElLote : {false, true}) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(c.lote);
      Quitar("D");
      QString lote = QString::fromUtf8(c.lote);
      if (enElLote) lote = QString::fromUtf8(tabla) + QStringLiteral("; ") + lote;
      else Ejecutar(tabla);
      EXPECT_EQ(Filas(lote + QStringLiteral("; ") + consulta), QString::fromUtf8(c.filas)) << enElLote;
    }
  }
  // DEFAULT VALUES as before; the default of a date is its expression's.
  Quitar("D");
  Ejecutar("CREATE TABLE E (id INT IDENTITY(1,1), f DATETIME NULL DEFAULT GETDATE(), e NVARCHAR(5) NULL DEFAULT 'ok')");
  Ejecutar("INSERT INTO E DEFAULT VALUES");
  Ejecutar("INSERT INTO E (e) VALUES ('no')");
  Ejecutar("UPDATE E SET f = NULL, e = DEFAULT WHERE id = 2; UPDATE E SET f = DEFAULT WHERE id = 2");
  EXPECT_EQ(Filas(QStringLiteral("SELECT id, e, CASE WHEN f IS NULL THEN 'sin' ELSE 'con' END FROM E ORDER BY id")),
            QStringLiteral("1|ok|con;2|ok|con"));
}

}  // namespace
