// Texts, dates, unique keys and groups on the embedded engine, each batch
// making its own tables: a DATE beside a date with time, DATEADD's type,
// the bytes of a date, code page 1252, REPLACE under the collation, one
// NULL in a unique key, grouped expressions, the identity before any insert
// and the references of a temporary table.
#include <gtest/gtest.h>

#include "comun/BaseVacia.h"

using namespace tamblor;

namespace {

struct Caso {
  const char* lote;      // makes its own tables, then asks
  const char* esperado;  // rows as pruebas::Filas gives them, or "ERROR n"
};

class TextosFechasClaves : public pruebas::BaseVacia {
 protected:
  void Comprobar(const Caso* casos, size_t cuantos) {
    for (size_t i = 0; i < cuantos; ++i)
      EXPECT_EQ(Filas(QString::fromUtf8(casos[i].lote)).toStdString(), casos[i].esperado) << casos[i].lote;
  }
};

// A DATE beside a DATETIME is that day at midnight: the DATETIME ranks higher.
TEST_F(TextosFechasClaves, FechaJuntoAFechaConHora) {
  const char* datos = "(d DATE); INSERT INTO %1 VALUES ('2024-03-04'); INSERT INTO %1 VALUES ('2024-03-05'); "
                      "INSERT INTO %1 VALUES ('2024-03-06');";
  const auto tabla = [&](const char* nombre) {
    return QStringLiteral("CREATE TABLE %1 ").arg(QLatin1StringView(nombre)) +
           QString::fromLatin1(datos).arg(QLatin1StringView(nombre));
  };
  struct Forma {
    QString lote;
    const char* esperado;
  };
  const Forma formas[] = {
      {QStringLiteral("SELECT CASE WHEN CAST('2024-03-05' AS DATE) = CAST('2024-03-05T00:00:00' AS DATETIME) THEN 1 "
                      "ELSE 0 END"),
       "1"},
      {QStringLiteral("SELECT CASE WHEN CAST('2024-03-05' AS DATE) < CAST('2024-03-05T00:00:01' AS DATETIME) THEN 1 "
                      "ELSE 0 END"),
       "1"},
      {tabla("FA") + QStringLiteral(" SELECT CONVERT(VARCHAR(10), d, 120) FROM FA WHERE d >= "
                                    "CAST('2024-03-05T00:00:00' AS DATETIME) ORDER BY d"),
       "2024-03-05;2024-03-06"},
      {tabla("FB") + QStringLiteral(" SELECT COUNT(*) FROM FB WHERE CAST('2024-03-05' AS SMALLDATETIME) < d"), "1"},
      {tabla("FC") + QStringLiteral(" CREATE TABLE FC2 (t DATETIME); INSERT INTO FC2 VALUES ('2024-03-05T00:00:00'); "
                                    "SELECT CONVERT(VARCHAR(10), a.d, 120) FROM FC a JOIN FC2 b ON a.d = b.t"),
       "2024-03-05"},
      {tabla("FD") + QStringLiteral(" CREATE TABLE FD2 (t DATETIME); INSERT INTO FD2 VALUES ('2024-03-05'); "
                                    "SELECT COUNT(*) FROM FD, FD2 WHERE FD2.t = FD.d"),
       "1"},
      {tabla("FE") + QStringLiteral(" SELECT COUNT(*) FROM FE WHERE d BETWEEN CAST('2024-03-05' AS DATETIME) AND "
                                    "CAST('2024-03-06T12:00:00' AS DATETIME)"),
       "2"},
      {tabla("FF") + QStringLiteral(" SELECT COUNT(*) FROM FF WHERE d IN (CAST('2024-03-05' AS DATETIME), "
                                    "CAST('2024-03-06T10:00:00' AS DATETIME))"),
       "1"},
      {tabla("FG") + QStringLiteral(" SELECT COUNT(*) FROM (SELECT d FROM FG WHERE d >= CAST('2024-03-05T00:00:00' AS "
                                    "DATETIME)) x"),
       "2"},
      {tabla("FH") + QStringLiteral(" WITH c AS (SELECT d FROM FH WHERE d >= CAST('2024-03-05T00:00:00' AS DATETIME)) "
                                    "SELECT COUNT(*) FROM c"),
       "2"},
      {tabla("FI") + QStringLiteral(" SELECT COUNT(*) FROM (SELECT d FROM FI WHERE d = CAST('2024-03-05' AS DATETIME) "
                                    "UNION ALL SELECT d FROM FI WHERE d > CAST('2024-03-05T00:00:00' AS DATETIME)) u"),
       "2"},
      {tabla("FJ") + QStringLiteral("\nGO\nCREATE VIEW VFJ AS SELECT d FROM FJ WHERE d >= CAST('2024-03-05T00:00:00' AS "
                                    "DATETIME)\nGO\nSELECT COUNT(*) FROM VFJ"),
       "2"},
      // a column whose type is known only where it comes from
      {tabla("FK") + QStringLiteral(" WITH c AS (SELECT d FROM FK) SELECT COUNT(*) FROM c WHERE c.d >= "
                                    "CAST('2024-03-05T00:00:00' AS DATETIME)"),
       "2"},
      {tabla("FL") + QStringLiteral(" SELECT COUNT(*) FROM (SELECT d AS e FROM FL) x WHERE CAST('2024-03-05' AS "
                                    "DATETIME) = e"),
       "1"},
      {tabla("FM") + QStringLiteral("\nGO\nCREATE VIEW VFM AS SELECT d FROM FM\nGO\nCREATE TABLE FM2 (t DATETIME); "
                                    "INSERT INTO FM2 VALUES ('2024-03-06'); SELECT CONVERT(VARCHAR(10), v.d, 120) FROM "
                                    "VFM v JOIN FM2 ON FM2.t = v.d"),
       "2024-03-06"},
      {tabla("FN") + QStringLiteral(" CREATE TABLE FN2 (t DATETIME); INSERT INTO FN2 VALUES ('2024-03-05T00:00:00'); "
                                    "SELECT COUNT(*) FROM FN JOIN (SELECT t FROM FN2) x ON FN.d = x.t"),
       "1"},
      {tabla("FO") + QStringLiteral(" SELECT COUNT(*) FROM (SELECT CAST(d AS VARCHAR(10)) AS e FROM FO) x WHERE e < "
                                    "CAST('2024-03-05T00:00:01' AS DATETIME)"),
       "2"},
  };
  for (const Forma& f : formas) EXPECT_EQ(Filas(f.lote).toStdString(), f.esperado) << f.lote.toStdString();
}

// DATEADD gives its date argument's type; a DATE has no hours to add to.
// DATALENGTH of a date is its type's bytes.
TEST_F(TextosFechasClaves, TipoYLargoDeLasFechas) {
  const Caso casos[] = {
      {"CREATE TABLE DA (d DATE); INSERT INTO DA VALUES ('2024-01-31'); "
       "SELECT CAST(DATEADD(DAY, 1, d) AS VARCHAR(30)) FROM DA",
       "2024-02-01"},
      {"CREATE TABLE DB (d DATE); INSERT INTO DB VALUES ('2024-01-31'); "
       "SELECT CAST(DATEADD(MONTH, 1, d) AS VARCHAR(30)), CAST(DATEADD(yy, -1, d) AS VARCHAR(30)) FROM DB",
       "2024-02-29|2023-01-31"},
      {"SELECT CAST(DATEADD(DAY, 1, CAST('2024-01-31' AS DATE)) AS VARCHAR(30))", "2024-02-01"},
      {"SELECT CONVERT(VARCHAR(19), DATEADD(DAY, 1, CAST('2024-01-31' AS DATETIME)), 120)", "2024-02-01 00:00:00"},
      {"CREATE TABLE DC (d DATE); INSERT INTO DC VALUES ('2024-01-31'); "
       "SELECT CAST(x AS VARCHAR(30)) FROM (SELECT DATEADD(DAY, 1, d) AS x FROM DC) t",
       "2024-02-01"},
      {"CREATE TABLE DD (d DATE); INSERT INTO DD VALUES ('2024-01-31'); "
       "WITH c AS (SELECT DATEADD(WEEK, 1, d) AS x FROM DD) SELECT CAST(x AS VARCHAR(30)) FROM c",
       "2024-02-07"},
      {"CREATE TABLE DE (d DATE); SELECT DATEADD(HOUR, 1, d) FROM DE", "ERROR 9810"},
      {"SELECT DATEADD(MINUTE, 1, CAST('2024-01-31' AS DATE))", "ERROR 9810"},
      {"SELECT DATALENGTH(GETDATE()), DATALENGTH(CAST('2024-01-01' AS DATETIME)), "
       "DATALENGTH(CAST('2024-01-01' AS DATE))",
       "8|8|3"},
      {"CREATE TABLE DF (d DATE, t DATETIME, s SMALLDATETIME, d2 DATETIME2(3)); "
       "INSERT INTO DF VALUES ('2024-01-01', '2024-01-01', '2024-01-01', '2024-01-01'); "
       "SELECT DATALENGTH(d), DATALENGTH(t), DATALENGTH(s), DATALENGTH(d2), DATALENGTH(DATEADD(DAY, 1, d)) FROM DF",
       "3|8|4|7|3"},
      {"SELECT DATALENGTH(CAST('2024-01-01' AS SMALLDATETIME)), DATALENGTH(CAST('2024-01-01' AS DATETIME2)), "
       "DATALENGTH(NULL)",
       "4|8|NULL"},
  };
  Comprobar(casos, std::size(casos));
  const ErrorADO horas = Falla(QStringLiteral("SELECT DATEADD(hh, 1, CAST('2024-01-31' AS DATE))"));
  EXPECT_TRUE(horas.Description.startsWith(
      QStringLiteral("La parte de fecha hh no se admite en la función de fecha dateadd para el tipo de datos date.")))
      << horas.Description.toStdString();
  EXPECT_EQ(horas.SQLState, QStringLiteral("42000"));
}

// A VARCHAR of the program's databases is code page 1252; REPLACE matches
// under the database's collation, as = and CHARINDEX do.
TEST_F(TextosFechasClaves, PaginaDeCodigosYReemplazos) {
  const Caso casos[] = {
      {"SELECT ASCII('€'), ASCII('’'), CHAR(128), CHAR(150), CHAR(256), CHAR(-1)", "128|146|€|–|NULL|NULL"},
      {"SELECT ASCII('A'), ASCII('ñ'), ASCII('Ω'), ASCII(''), ASCII(NULL), CHAR(65), CHAR(241), CHAR(NULL)",
       "65|241|63|NULL|NULL|A|ñ|NULL"},
      {"SELECT CHAR(ASCII('€')) + CHAR(153), NCHAR(8364), UNICODE('€')", "€™|€|8364"},
      {"CREATE TABLE CA (v VARCHAR(5)); INSERT INTO CA VALUES ('€'); INSERT INTO CA VALUES ('–'); "
       "SELECT ASCII(v), CHAR(ASCII(v)) FROM CA ORDER BY 1",
       "128|€;150|–"},
      {"CREATE TABLE CB (v VARCHAR(5)); INSERT INTO CB VALUES ('‰'); "
       "SELECT COUNT(*) FROM (SELECT ASCII(v) AS a FROM CB) x WHERE a = 137",
       "1"},
      {"SELECT REPLACE('café', 'e', 'E'), REPLACE('Camión', 'o', '0')", "cafE|Cami0n"},
      {"SELECT REPLACE('Árbol ARBOL arbol', 'arbol', 'x'), REPLACE('abc', '', 'z'), REPLACE('abc', 'B', NULL)",
       "x x x|abc|NULL"},
      {"CREATE TABLE RA (v NVARCHAR(20)); INSERT INTO RA VALUES (N'PEÑA Peña'); "
       "SELECT REPLACE(v, 'pena', 'X') FROM RA",
       "X X"},
      {"CREATE TABLE RB (v VARCHAR(20)); INSERT INTO RB VALUES ('José'); "
       "WITH c AS (SELECT REPLACE(v, 'JOSE', 'Ana') AS r FROM RB) SELECT r FROM c UNION ALL SELECT "
       "REPLACE(v, 'é', 'e') FROM RB",
       "Ana;Jose"},
  };
  Comprobar(casos, std::size(casos));
}

// A unique key holds one NULL: the second fails with the key's own error,
// 2627 for a constraint, 2601 for a unique index, of a table or a #table.
TEST_F(TextosFechasClaves, UnaClaveUnicaTieneUnSoloNulo) {
  struct Clave {
    const char* crear;     // the table and its key, made in the same batch as the rows
    const char* primera;   // values of the first row
    const char* segunda;   // values of the second row
    long nativo;           // 0: both go in
    const char* mensaje;   // the second's error
  };
  const Clave claves[] = {
      {"CREATE TABLE U1 (id INT, a INT UNIQUE)", "(1, NULL)", "(2, NULL)", 2627,
       "Infracción de la restricción UNIQUE KEY: no se puede insertar una clave duplicada en 'U1.a'."},
      {"CREATE TABLE U2 (id INT, a VARCHAR(5) NULL CONSTRAINT UQ_U2 UNIQUE)", "(1, NULL)", "(2, NULL)", 2627,
       "Infracción de la restricción UNIQUE KEY: no se puede insertar una clave duplicada en 'U2.a'."},
      {"CREATE TABLE U3 (id INT, a INT); CREATE UNIQUE INDEX IX_U3 ON U3 (a)", "(1, NULL)", "(2, NULL)", 2601,
       "No se puede insertar una fila de clave duplicada en el objeto 'U3' con índice único 'IX_U3'."},
      {"CREATE TABLE U4 (a INT, b INT, CONSTRAINT UQ_U4 UNIQUE (a, b))", "(1, NULL)", "(1, NULL)", 2627,
       "Infracción de la restricción UNIQUE KEY: no se puede insertar una clave duplicada en 'U4.a, U4.b'."},
      {"CREATE TABLE U5 (a INT, b INT, UNIQUE (a, b))", "(NULL, NULL)", "(NULL, NULL)", 2627,
       "Infracción de la restricción UNIQUE KEY: no se puede insertar una clave duplicada en 'U5.a, U5.b'."},
      {"CREATE TABLE U6 (a INT, b VARCHAR(5)); CREATE UNIQUE INDEX IX_U6 ON U6 (a, b)", "(NULL, 'x')", "(NULL, 'X')",
       2601, "No se puede insertar una fila de clave duplicada en el objeto 'U6' con índice único 'IX_U6'."},
      {"CREATE TABLE U7 (a INT, b INT); ALTER TABLE U7 ADD CONSTRAINT UQ_U7 UNIQUE (a, b)", "(NULL, 2)", "(NULL, 2)",
       2627, "Infracción de la restricción UNIQUE KEY: no se puede insertar una clave duplicada en 'U7.a, U7.b'."},
      {"CREATE TABLE #U8 (a INT UNIQUE, b INT)", "(NULL, 1)", "(NULL, 2)", 2627,
       "Infracción de la restricción UNIQUE KEY: no se puede insertar una clave duplicada en '#U8.a'."},
      {"CREATE TABLE #U9 (a INT, b INT); CREATE UNIQUE INDEX IX_U9 ON #U9 (a)", "(NULL, 1)", "(NULL, 2)", 2601,
       "No se puede insertar una fila de clave duplicada en el objeto '#U9' con índice único 'IX_U9'."},
      {"CREATE TABLE #U10 (a INT, b INT); CREATE UNIQUE INDEX IX_U10 ON #U10 (a)", "(1, 1)", "(1, 2)", 2601,
       "No se puede insertar una fila de clave duplicada en el objeto '#U10' con índice único 'IX_U10'."},
      // different keys with a NULL, a filter that leaves NULLs out, keys that cannot be NULL
      {"CREATE TABLE V1 (a INT, b INT, UNIQUE (a, b))", "(1, NULL)", "(2, NULL)", 0, ""},
      {"CREATE TABLE V2 (a INT, b INT, UNIQUE (a, b))", "(NULL, 1)", "(1, NULL)", 0, ""},
      {"CREATE TABLE V3 (a INT, b INT); CREATE UNIQUE INDEX IX_V3 ON V3 (a) WHERE a IS NOT NULL", "(NULL, 1)",
       "(NULL, 2)", 0, ""},
      {"CREATE TABLE V4 (a INT NOT NULL UNIQUE, b INT)", "(1, NULL)", "(2, NULL)", 0, ""},
      {"CREATE TABLE V5 (a INT, b INT); CREATE INDEX IX_V5 ON V5 (a)", "(NULL, 1)", "(NULL, 2)", 0, ""},
  };
  for (const Clave& c : claves) {
    const QString tabla = QString::fromLatin1(c.crear).section(u' ', 2, 2);
    const QString lote = QString::fromUtf8(c.crear) + QStringLiteral("; INSERT INTO %1 VALUES %2; INSERT INTO %1 VALUES %3")
                                                          .arg(tabla, QLatin1StringView(c.primera), QLatin1StringView(c.segunda));
    if (c.nativo == 0) {
      Ejecutar(lote);
      EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toStdString(), "2") << c.crear;
      continue;
    }
    const ErrorADO e = Falla(lote);
    EXPECT_EQ(e.NativeError, c.nativo) << c.crear;
    EXPECT_EQ(e.Description.toStdString(), c.mensaje) << c.crear;
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toStdString(), "1") << c.crear;
  }
  // An UPDATE that makes a second NULL fails too; what was there stays.
  Ejecutar("CREATE TABLE W1 (a INT UNIQUE); INSERT INTO W1 VALUES (NULL); INSERT INTO W1 VALUES (1)");
  EXPECT_EQ(Falla(QStringLiteral("UPDATE W1 SET a = NULL WHERE a = 1")).NativeError, 2627);
  EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM W1 WHERE a = 1")).toStdString(), "1");
}

// The NULL rule goes with its key: dropped with it, kept when the table is
// made again by ALTER TABLE.
TEST_F(TextosFechasClaves, ElNuloUnicoSigueASuClave) {
  const auto dosNulos = [&](const char* tabla) {
    return QStringLiteral("INSERT INTO %1 (a) VALUES (NULL); INSERT INTO %1 (a) VALUES (NULL)").arg(QLatin1StringView(tabla));
  };
  Ejecutar("CREATE TABLE X1 (a INT, b VARCHAR(5)); CREATE UNIQUE INDEX IX_X1 ON X1 (a); DROP INDEX X1.IX_X1");
  Ejecutar(dosNulos("X1"));
  Ejecutar("CREATE TABLE X2 (a INT, b VARCHAR(5)); CREATE UNIQUE INDEX IX_X2 ON X2 (a)\nGO\nDROP INDEX IX_X2 ON X2");
  Ejecutar(dosNulos("X2"));
  Ejecutar("CREATE TABLE X3 (a INT, b VARCHAR(5)); ALTER TABLE X3 ADD CONSTRAINT UQ_X3 UNIQUE (a); "
           "ALTER TABLE X3 DROP CONSTRAINT UQ_X3");
  Ejecutar(dosNulos("X3"));
  Ejecutar("CREATE TABLE X4 (a INT, b VARCHAR(5), CONSTRAINT UQ_X4 UNIQUE (a)); ALTER TABLE X4 DROP CONSTRAINT UQ_X4");
  Ejecutar(dosNulos("X4"));
  // The table made again keeps its keys' rule.
  Ejecutar("CREATE TABLE X5 (a INT, b VARCHAR(5), CONSTRAINT UQ_X5 UNIQUE (a)); "
           "ALTER TABLE X5 ALTER COLUMN b VARCHAR(20)");
  EXPECT_EQ(Falla(dosNulos("X5")).NativeError, 2627);
  Ejecutar("CREATE TABLE X6 (a INT, b INT DEFAULT 1); CREATE UNIQUE INDEX IX_X6 ON X6 (a); "
           "ALTER TABLE X6 ADD CONSTRAINT DF_X6 DEFAULT 0 FOR a");
  EXPECT_EQ(Falla(dosNulos("X6")).NativeError, 2601);
  // Under an IF: made with its key when the branch runs, not otherwise.
  EXPECT_EQ(Falla(QStringLiteral("IF OBJECT_ID('X8') IS NULL CREATE TABLE X8 (a INT UNIQUE, b INT) ELSE SELECT 1; ") +
                  dosNulos("X8"))
                .NativeError,
            2627);
  Ejecutar("CREATE TABLE X9 (a INT, b INT); IF 1 = 0 CREATE UNIQUE INDEX IX_X9 ON X9 (a) ELSE "
           "CREATE INDEX IX_X9b ON X9 (b); INSERT INTO X9 VALUES (NULL, 1); INSERT INTO X9 VALUES (NULL, 2)");
  EXPECT_EQ(Falla(QStringLiteral("IF 1 = 1 BEGIN CREATE TABLE X10 (a INT UNIQUE, b INT); CREATE UNIQUE INDEX IX_X10 "
                                 "ON X10 (b) END; INSERT INTO X10 VALUES (NULL, NULL); INSERT INTO X10 VALUES (1, NULL)"))
                .NativeError,
            2601);
  // A unique index that cannot be made (two equal values) makes no NULL
  // rule either: made once the data allows it, with no second error.
  Ejecutar("CREATE TABLE X7 (a INT); INSERT INTO X7 VALUES (1); INSERT INTO X7 VALUES (1)");
  a_.ConexionADO().Errors().Clear();
  a_.EjecutarSQL(QStringLiteral("CREATE UNIQUE INDEX IX_X7 ON X7 (a)"));
  EXPECT_EQ(a_.ConexionADO().Errors().Count(), 1) << a_.ConexionADO().Errors().Texto().toStdString();
  a_.ConexionADO().Errors().Clear();
  Ejecutar(dosNulos("X7"));
  Ejecutar("DELETE FROM X7 WHERE a = 1 OR a IS NULL; INSERT INTO X7 VALUES (NULL); CREATE UNIQUE INDEX IX_X7 ON X7 (a)");
  EXPECT_EQ(Falla(QStringLiteral("INSERT INTO X7 VALUES (NULL)")).NativeError, 2601);
}

// A column outside any aggregate must be grouped by itself, or read inside
// a grouped expression: GROUP BY UPPER(c) lets UPPER(c) through, not c.
TEST_F(TextosFechasClaves, ExpresionesAgrupadas) {
  const char* tabla = "CREATE TABLE %1 (c VARCHAR(10), f DATETIME); INSERT INTO %1 VALUES ('ab', '2024-01-05'); "
                      "INSERT INTO %1 VALUES ('AB', '2024-02-05'); INSERT INTO %1 VALUES ('xyz', '2023-01-05'); ";
  struct Forma {
    const char* consulta;  // %1 is the batch's own table
    const char* esperado;
  };
  const Forma formas[] = {
      {"SELECT c, COUNT(*) FROM %1 GROUP BY UPPER(c)", "ERROR 8120"},
      {"SELECT c, COUNT(*) FROM %1 GROUP BY LEFT(c, 3)", "ERROR 8120"},
      {"SELECT MONTH(f), COUNT(*) FROM %1 GROUP BY YEAR(f)", "ERROR 8120"},
      {"SELECT c + 'x' FROM %1 GROUP BY c + 'y'", "ERROR 8120"},
      {"SELECT x.n FROM (SELECT c AS n, COUNT(*) AS k FROM %1 GROUP BY UPPER(c)) x", "ERROR 8120"},
      {"WITH g AS (SELECT MONTH(f) AS m FROM %1 GROUP BY YEAR(f)) SELECT * FROM g", "ERROR 8120"},
      {"SELECT UPPER(c) FROM %1 GROUP BY UPPER(c) UNION SELECT c FROM %1 GROUP BY LEFT(c, 1)", "ERROR 8120"},
      {"SELECT a.c FROM %1 a JOIN %1 b ON a.f = b.f GROUP BY UPPER(a.c)", "ERROR 8120"},
      {"SELECT UPPER(c) FROM %1 GROUP BY UPPER(c) HAVING c > 'a'", "ERROR 8121"},
      {"SELECT UPPER(c) FROM %1 GROUP BY UPPER(c) ORDER BY c", "ERROR 8127"},
      // what the grouped expressions build
      {"SELECT UPPER(c), COUNT(*) FROM %1 GROUP BY UPPER(c) ORDER BY UPPER(c)", "AB|2;XYZ|1"},
      {"SELECT LEN(UPPER(c)) + 1, UPPER(c) + '!' FROM %1 GROUP BY UPPER(c) ORDER BY 2", "3|AB!;4|XYZ!"},
      {"SELECT YEAR(f), COUNT(*) FROM %1 GROUP BY YEAR(f) HAVING YEAR(f) > 2000 ORDER BY YEAR(f)", "2023|1;2024|2"},
      {"SELECT UPPER(LEFT(c, 1)), COUNT(*) FROM %1 GROUP BY c ORDER BY 1", "A|2;X|1"},
      {"SELECT COUNT(*) FROM (SELECT UPPER(%1.c) AS u FROM %1 GROUP BY UPPER(c)) x", "2"},
      {"SELECT UPPER(a.c), COUNT(*) FROM %1 a JOIN %1 b ON a.c = b.c GROUP BY UPPER(a.c) ORDER BY 1", "AB|4;XYZ|1"},
  };
  int n = 0;
  for (const Forma& f : formas) {
    const QString nombre = QStringLiteral("G%1").arg(++n);
    const QString lote = QString::fromLatin1(tabla).arg(nombre) + QString::fromLatin1(f.consulta).arg(nombre);
    EXPECT_EQ(Filas(lote).toStdString(), f.esperado) << f.consulta;
    // A batch refused when it compiles made nothing.
    if (QByteArray(f.esperado).startsWith("ERROR"))
      EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM ") + nombre).toStdString(), "ERROR 208") << f.consulta;
  }
  // A view after GO is refused as its query is.
  EXPECT_EQ(Filas(QString::fromLatin1(tabla).arg(QStringLiteral("GV")) +
                  QStringLiteral("\nGO\nCREATE VIEW VG AS SELECT c, COUNT(*) AS n FROM GV GROUP BY LEFT(c, 3)\nGO\n"
                                 "SELECT * FROM VG"))
                .toStdString(),
            "ERROR 8120");
}

// SCOPE_IDENTITY() and @@IDENTITY are NULL before the session inserts a row.
TEST_F(TextosFechasClaves, IdentidadAntesDeInsertar) {
  EXPECT_EQ(Filas(QStringLiteral("SELECT SCOPE_IDENTITY(), @@IDENTITY")).toStdString(), "NULL|NULL");
  EXPECT_EQ(Filas(QStringLiteral("CREATE TABLE I1 (id INT IDENTITY(1,1) NOT NULL, v INT); "
                                 "SELECT SCOPE_IDENTITY(), @@IDENTITY"))
                .toStdString(),
            "NULL|NULL");
  EXPECT_EQ(Filas(QStringLiteral("INSERT INTO I1 (v) VALUES (5); INSERT INTO I1 (v) VALUES (6); "
                                 "SELECT SCOPE_IDENTITY(), @@IDENTITY"))
                .toStdString(),
            "2|2");
  // A number used by a failed insert is given again (the server never
  // reuses one): as the README says.
  Ejecutar("CREATE TABLE I2 (id INT IDENTITY(1,1) NOT NULL, v INT CHECK (v > 0)); INSERT INTO I2 (v) VALUES (1)");
  EXPECT_EQ(Falla(QStringLiteral("INSERT INTO I2 (v) VALUES (-1)")).NativeError, 547);
  EXPECT_EQ(Filas(QStringLiteral("INSERT INTO I2 (v) VALUES (2); SELECT MAX(id) FROM I2")).toStdString(), "2");
}

// A temporary table's FOREIGN KEY is skipped, whatever table it names:
// the rows go in and the batch goes on without an error.
TEST_F(TextosFechasClaves, ReferenciasDeUnaTablaTemporal) {
  const Caso casos[] = {
      {"CREATE TABLE PP (id INT PRIMARY KEY); CREATE TABLE #H1 (id INT, p INT REFERENCES PP (id)); "
       "INSERT INTO #H1 VALUES (1, 99); SELECT id, p FROM #H1",
       "1|99"},
      {"CREATE TABLE #H2 (id INT, p INT CONSTRAINT FK_H2 FOREIGN KEY REFERENCES dbo.NoHay (x) ON DELETE CASCADE "
       "NOT NULL, q INT, CONSTRAINT FK_H2b FOREIGN KEY (q) REFERENCES Nada (x) ON UPDATE NO ACTION); "
       "INSERT INTO #H2 VALUES (1, 2, 3); SELECT COUNT(*) FROM #H2 WHERE p = 2 AND q = 3",
       "1"},
      {"CREATE TABLE #H3 (id INT PRIMARY KEY, p INT NULL FOREIGN KEY REFERENCES NoHay); "
       "INSERT INTO #H3 (id) VALUES (1); INSERT INTO #H3 VALUES (2, 5); "
       "SELECT COUNT(*) FROM (SELECT id FROM #H3 UNION ALL SELECT 3) x",
       "3"},
      // a NULL of the temporary table's own column stays refused
      {"CREATE TABLE #H4 (id INT, p INT NOT NULL REFERENCES PP (id)); INSERT INTO #H4 (id) VALUES (1)", "ERROR 515"},
  };
  Comprobar(casos, std::size(casos));
}

}  // namespace
