// DECIMAL, NUMERIC, MONEY and SMALLMONEY on the embedded engine: the
// server's precision and scale of each result, exact sums and comparisons,
// rounding half away from zero, the text of a value with its scale, and the
// refusals where the server refuses or the engine cannot hold the digits.
#include "comun/BaseVacia.h"
#include "datos/Recordset.h"
#include "platform/Variante.h"

#include <QStringList>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace tamblor {
namespace {

class NumerosExactos : public pruebas::BaseVacia {
 protected:
  // A value as a client shows it: an exact number with its column's scale.
  static QString Mostrado(const Campo& c) {
    const Variante v = c.Value();
    if (v.EsNulo()) return QStringLiteral("NULL");
    QString t = v.ATexto();
    if (c.Type() != adtipo::Numeric && c.Type() != adtipo::Currency) return t;
    const int escala = c.NumericScale();
    qsizetype punto = t.indexOf(u'.');
    if (escala > 0 && punto < 0) {
      t += u'.';
      punto = t.size() - 1;
    }
    while (t.size() - punto - 1 < escala) t += u'0';
    return t;
  }

  struct Resultado {
    QString filas;  // "a|b;c|d", each exact number with its scale
    QString tipos;  // "p,s" of each column, "-" for no exact number
    long error = 0;
  };

  Resultado Consultar(const QString& sql) {
    Resultado r;
    Recordset rs;
    a_.ConexionADO().Errors().Clear();
    if (!a_.AbrirRecordset(sql, rs) || a_.ConexionADO().Errors().Count() > 0) {
      r.error = a_.ConexionADO().Errors().Count() > 0 ? a_.ConexionADO().Errors().Item(0).NativeError : -1;
      return r;
    }
    QStringList tipos;
    for (int i = 0; i < rs.FieldCount(); ++i) {
      const Campo c = rs.Fields(i);
      const bool exacto = c.Type() == adtipo::Numeric || c.Type() == adtipo::Currency;
      tipos << (exacto ? QStringLiteral("%1,%2").arg(c.Precision()).arg(c.NumericScale()) : QStringLiteral("-"));
    }
    r.tipos = tipos.join(u'|');
    QStringList filas;
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList fila;
      for (int i = 0; i < rs.FieldCount(); ++i) fila << Mostrado(rs.Fields(i));
      filas << fila.join(u'|');
    }
    a_.CerrarRecordset(rs);
    r.filas = filas.join(u';');
    return r;
  }

  // What plain SQLite reads in the file: typeof and value of a query.
  QString Crudo(const char* sql) {
    sqlite3* db = nullptr;
    QString r;
    if (sqlite3_open_v2((dir_.path() + QStringLiteral("/Prueba.db")).toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return QStringLiteral("no abre");
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
      QStringList filas;
      while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList fila;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
          fila << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        filas << fila.join(u'|');
      }
      r = filas.join(u';');
    } else {
      r = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
  }
};

struct Caso {
  const char* sql;
  const char* filas;
  const char* tipos;
};

// Each table is created earlier in the same batch as the query.
TEST_F(NumerosExactos, ResultadosConLaPrecisionYLaEscalaDelServidor) {
  const Caso casos[] = {
      // ten rows of 0.10: the sum is exactly 1
      {"CREATE TABLE diez (d DECIMAL(10,2)); "
       "INSERT INTO diez VALUES (0.10), (0.10), (0.10), (0.10), (0.10), (0.10), (0.10), (0.10), (0.10), (0.10); "
       "SELECT CASE WHEN SUM(d) = 1 THEN 'si' ELSE 'no' END, SUM(d) - 1 FROM diez",
       "si|0.00", "-|38,2"},
      {"SELECT CASE WHEN CAST(0.1 AS DECIMAL(10,2)) + CAST(0.2 AS DECIMAL(10,2)) = CAST(0.3 AS DECIMAL(10,2)) "
       "THEN 'si' ELSE 'no' END, "
       "CASE WHEN CAST(0.1 AS MONEY) + CAST(0.2 AS MONEY) = CAST(0.3 AS MONEY) THEN 'si' ELSE 'no' END",
       "si|si", "-|-"},
      {"SELECT CAST(CAST(1.50 AS DECIMAL(5,2)) AS VARCHAR)", "1.50", "-"},
      {"CREATE TABLE cien (imp DECIMAL(10,2)); INSERT INTO cien VALUES (100.00); "
       "SELECT 'Total: ' + CAST(imp AS VARCHAR(20)), imp FROM cien",
       "Total: 100.00|100.00", "-|10,2"},
      {"CREATE TABLE suma (imp DECIMAL(10,2)); INSERT INTO suma VALUES (100.25), (50.25); SELECT SUM(imp) FROM suma",
       "150.50", "38,2"},
      {"CREATE TABLE cociente (a DECIMAL(5,2), b DECIMAL(5,2)); INSERT INTO cociente VALUES (7, 2); "
       "SELECT a / b FROM cociente",
       "3.50000000", "13,8"},
      {"CREATE TABLE producto (a DECIMAL(10,2), b DECIMAL(10,3)); INSERT INTO producto VALUES (5, 6); "
       "SELECT a * b FROM producto",
       "30.00000", "21,5"},
      // an integer literal beside a decimal is a DECIMAL of its own digits
      {"SELECT 7 / CAST(2 AS DECIMAL(5,0))", "3.500000", "7,6"},
      {"SELECT 10.0 / 3, 2147483649 / 2, 3000000000 + 1", "3.333333|1073741824.500000|3000000001", "8,6|16,6|11,0"},
      {"SELECT ROUND(1234.567, -2), ROUND(1234.567, 1, 1), ROUND(2.5, 0)", "1200.000|1234.500|3.0", "7,3|7,3|2,1"},
      {"SELECT CAST(10 AS MONEY) / 3, CAST(1 AS MONEY) / 3 * 3, CONVERT(VARCHAR, CAST(1234567.891 AS MONEY), 1)",
       "3.3333|0.9999|1,234,567.89", "19,4|19,4|-"},
      {"CREATE TABLE promedio (imp DECIMAL(10,2)); "
       "INSERT INTO promedio VALUES (100.50), (111.25), (100), (100), (100), (100), (100), (100), (100), (100), "
       "(100), (159.75); SELECT AVG(imp) FROM promedio",
       "105.958333", "38,6"},
      {"SELECT 7.5 % 2", "1.5", "2,1"},
      {"SELECT 1.50", "1.50", "3,2"},
      // half away from zero, on the decimal digits as written
      {"SELECT CAST(2.5 AS DECIMAL(5,0)), CAST(-2.5 AS DECIMAL(5,0)), CAST(1.005 AS DECIMAL(5,2)), "
       "CAST(2.675 AS DECIMAL(5,2))",
       "3|-3|1.01|2.68", "5,0|5,0|5,2|5,2"},
      {"SELECT CONVERT(VARCHAR, CAST(-1234.5 AS MONEY)), CONVERT(VARCHAR, CAST(-1234.5 AS MONEY), 1), "
       "CONVERT(VARCHAR, CAST(1.23456 AS MONEY), 2), CAST(CAST(7 AS SMALLMONEY) AS VARCHAR)",
       "-1234.50|-1,234.50|1.2346|7.00", "-|-|-|-"},
      {"CREATE TABLE nulos (d DECIMAL(10,2)); INSERT INTO nulos VALUES (NULL); "
       "SELECT SUM(d), AVG(d) FROM nulos",
       "NULL|NULL", "38,2|38,6"},
      {"CREATE TABLE nulas (d DECIMAL(10,2)); INSERT INTO nulas VALUES (NULL); SELECT d + 1, ROUND(d, 1) FROM nulas",
       "NULL|NULL", "11,2|10,2"},
      {"SELECT TRY_CAST(1234.5 AS DECIMAL(5,2)), TRY_CAST('x' AS DECIMAL(5,2))", "NULL|NULL", "5,2|5,2"},
      {"SELECT TRY_CAST(CAST(1.50 AS DECIMAL(5,2)) AS VARCHAR(10)), TRY_CONVERT(VARCHAR(3), CAST(12.5 AS DECIMAL(5,2))), "
       "TRY_CONVERT(VARCHAR, CAST(1234.5 AS MONEY), 1)",
       "1.50|NULL|1,234.50", "-|-|-"},
      // whole amounts stored as integers keep the declared scale
      {"CREATE TABLE afin (imp NUMERIC(10,2)); INSERT INTO afin VALUES (10.00), (20.00); SELECT SUM(imp) FROM afin",
       "30.00", "38,2"},
      {"CREATE TABLE tipos1 (imp DECIMAL(10,2), m MONEY); INSERT INTO tipos1 VALUES (10.00, 1), (20.50, 2.5); "
       "SELECT TOP 1 MAX(imp), MIN(m), Doble = MAX(imp) * 2, -MIN(imp), ISNULL(MAX(imp), 0) FROM dbo.tipos1",
       "20.50|1.0000|41.00|-10.00|20.50", "10,2|19,4|12,2|10,2|10,2"},
      // a window's sum and average, over a moving frame too
      {"CREATE TABLE ventana (id INT, v DECIMAL(10,2)); INSERT INTO ventana VALUES (1, 0.10), (2, 0.20), (3, 0.30); "
       "SELECT id, SUM(v) OVER (ORDER BY id ROWS BETWEEN 1 PRECEDING AND CURRENT ROW), AVG(v) OVER () FROM ventana "
       "ORDER BY id",
       "1|0.10|0.200000;2|0.30|0.200000;3|0.50|0.200000", "-|38,2|38,6"},
      // a column by its table's alias where two tables name it alike
      {"CREATE TABLE ja (id INT, v DECIMAL(5,2)); CREATE TABLE jb (id INT, v DECIMAL(10,4)); "
       "INSERT INTO ja VALUES (1, 1.25); INSERT INTO jb VALUES (1, 2.5); "
       "SELECT a.v * 2, b.v + a.v FROM ja a JOIN jb AS b ON a.id = b.id",
       "2.50|3.7500", "7,2|11,4"},
      // a derived table's column is not some other table's of the same name
      {"CREATE TABLE otra (total DECIMAL(10,2)); CREATE TABLE fuente (v FLOAT); INSERT INTO fuente VALUES (1.234); "
       "SELECT x.total * 2, total + 1 FROM (SELECT v AS total FROM fuente) x",
       "2.468|2.234", "-|-"},
      {"CREATE TABLE caso1 (imp DECIMAL(10,2)); INSERT INTO caso1 VALUES (20.50); "
       "SELECT CASE WHEN imp > 15 THEN imp ELSE 0 END * 1.5 FROM caso1",
       "30.750", "15,3"},
  };
  for (const Caso& c : casos) {
    const Resultado r = Consultar(QString::fromUtf8(c.sql));
    EXPECT_EQ(r.error, 0) << c.sql;
    EXPECT_EQ(r.filas, QString::fromUtf8(c.filas)) << c.sql;
    EXPECT_EQ(r.tipos, QString::fromUtf8(c.tipos)) << c.sql;
  }
}

TEST_F(NumerosExactos, FueraDeLaPrecisionOMasAllaDeQuinceCifrasSeRechaza) {
  struct Rechazo {
    const char* sql;
    long nativo;
  };
  const Rechazo casos[] = {
      {"SELECT CAST(1234.5 AS DECIMAL(5,2))", 8115},
      {"SELECT ROUND(748.58, -3)", 8115},
      {"SELECT CAST(1000000 AS SMALLMONEY)", 8115},
      {"SELECT CAST('abc' AS DECIMAL(10,2))", 8114},
      {"SELECT CAST(1 AS DECIMAL(5,2)) / 0", 8134},
      {"SELECT CAST(1 AS MONEY) % 0", 8134},
      // exact numbers beyond what the engine holds: refused, not rounded
      {"SELECT CAST(1234567890123456.78 AS DECIMAL(18,2))", 8115},
      {"SELECT CAST(1 AS DECIMAL(38,20)) / 3", 8115},
      {"CREATE TABLE grande (d DECIMAL(18,2)); INSERT INTO grande VALUES (9999999999999.99), (9999999999999.99); "
       "SELECT SUM(d) FROM grande",
       8115},
  };
  for (const Rechazo& c : casos) {
    const Resultado r = Consultar(QString::fromUtf8(c.sql));
    EXPECT_EQ(r.error, c.nativo) << c.sql;
  }
  // A literal past BIGINT's range is a DECIMAL too: the server's sum has
  // 19 digits, more than the engine holds, and says so.
  for (const char* sql : {"SELECT CAST(12345678901234567 AS DECIMAL(18,0))", "SELECT 9223372036854775807 + 1"}) {
    Recordset rs;
    a_.ConexionADO().Errors().Clear();
    a_.AbrirRecordset(QString::fromUtf8(sql), rs);
    ASSERT_GT(a_.ConexionADO().Errors().Count(), 0) << sql;
    EXPECT_EQ(a_.ConexionADO().Errors().Item(0).NativeError, 8115) << sql;
    EXPECT_TRUE(a_.ConexionADO().Errors().Item(0).Description.contains(QStringLiteral("15 cifras")))
        << a_.ConexionADO().Errors().Item(0).Description.toStdString();
  }
}

// Stored values stay numbers plain SQLite reads as the amounts they are;
// the scale comes from the declared type, not from the stored value.
TEST_F(NumerosExactos, LosValoresGuardadosSonNumerosYLaEscalaLaDaElTipo) {
  Ejecutar("CREATE TABLE Cuenta (Id INT, Imp DECIMAL(10,2), Saldo MONEY); "
           "INSERT INTO Cuenta VALUES (1, 100.00, 10), (2, 20.50, 0.25)");
  EXPECT_EQ(Crudo("SELECT typeof(Imp), Imp, typeof(Saldo), Saldo FROM Cuenta ORDER BY Id"),
            QStringLiteral("integer|100|integer|10;real|20.5|real|0.25"));
  const Resultado r = Consultar(QStringLiteral("SELECT Imp, Saldo, Imp + Saldo FROM Cuenta ORDER BY Id"));
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.filas, QStringLiteral("100.00|10.0000|110.0000;20.50|0.2500|20.7500"));
  EXPECT_EQ(r.tipos, QStringLiteral("10,2|19,4|20,4"));
  // SUM over whole amounts is still the column's scale.
  EXPECT_EQ(Consultar(QStringLiteral("SELECT SUM(Imp) FROM Cuenta WHERE Id = 1")).filas, QStringLiteral("100.00"));
}

// A value written into an exact column is rounded to its scale; one
// beyond its precision is refused (8115) and nothing of the statement is
// written.
TEST_F(NumerosExactos, LoEscritoSeRedondeaALaEscalaYFueraDeLaPrecisionNoSeEscribe) {
  const Caso casos[] = {
      {"CREATE TABLE e1 (d DECIMAL(5,2), m MONEY); INSERT INTO e1 VALUES (123.456, 1.23456); SELECT d, m FROM e1",
       "123.46|1.2346", "5,2|19,4"},
      {"CREATE TABLE e2 (d DECIMAL(5,2)); INSERT INTO e2 VALUES (1); UPDATE e2 SET d = 2.345; SELECT d FROM e2", "2.35",
       "5,2"},
      {"CREATE TABLE e3 (d DECIMAL(5,2)); INSERT INTO e3 VALUES (1.01); UPDATE e3 SET d = d * 1.5; SELECT d FROM e3",
       "1.52", "5,2"},
      {"CREATE TABLE e4 (d DECIMAL(5,2)); INSERT INTO e4 (d) SELECT 1.005; SELECT d FROM e4", "1.01", "5,2"},
      {"CREATE TABLE e5 (d DECIMAL(5,0)); INSERT INTO e5 VALUES (-2.5); SELECT d FROM e5", "-3", "5,0"},
      {"CREATE TABLE a1 (d DECIMAL(10,3)); INSERT INTO a1 VALUES (1.235); ALTER TABLE a1 ALTER COLUMN d DECIMAL(5,2); "
       "SELECT d FROM a1",
       "1.24", "5,2"},
      {"CREATE TABLE i1 (d DECIMAL(10,2)); INSERT INTO i1 VALUES (2.5), (1.25); "
       "SELECT SUM(d) AS s, CAST(MAX(d) AS DECIMAL(4,1)) AS m INTO i2 FROM i1; SELECT s, m FROM i2",
       "3.75|2.5", "38,2|4,1"},
  };
  for (const Caso& c : casos) {
    const Resultado r = Consultar(QString::fromUtf8(c.sql));
    EXPECT_EQ(r.error, 0) << c.sql;
    EXPECT_EQ(r.filas, QString::fromUtf8(c.filas)) << c.sql;
    EXPECT_EQ(r.tipos, QString::fromUtf8(c.tipos)) << c.sql;
  }
  Ejecutar("CREATE TABLE Limite (Id INT, d DECIMAL(5,2)); INSERT INTO Limite VALUES (1, 1)");
  for (const char* sql : {"INSERT INTO Limite VALUES (2, 1234.5)", "INSERT INTO Limite VALUES (2, 5), (3, 1234.5)",
                          "UPDATE Limite SET d = d + 999.999", "INSERT INTO Limite (Id, d) SELECT 2, 1234.5"}) {
    EXPECT_EQ(Falla(QString::fromUtf8(sql)).NativeError, 8115) << sql;
    EXPECT_EQ(Consultar(QStringLiteral("SELECT Id, d FROM Limite")).filas, QStringLiteral("1|1.00")) << sql;
  }
  // The same with the table made earlier in the same batch.
  EXPECT_EQ(Falla(QStringLiteral("CREATE TABLE EnLote (d DECIMAL(5,2)); INSERT INTO EnLote VALUES (1234.5)")).NativeError,
            8115);
  EXPECT_EQ(Consultar(QStringLiteral("SELECT COUNT(*) FROM EnLote")).filas, QStringLiteral("0"));
  // A column changed to a type too small for its values stays as it was.
  Ejecutar("CREATE TABLE Cambio (d DECIMAL(10,2)); INSERT INTO Cambio VALUES (1234.5)");
  EXPECT_EQ(Falla(QStringLiteral("ALTER TABLE Cambio ALTER COLUMN d DECIMAL(5,2)")).NativeError, 8115);
  const Resultado cambio = Consultar(QStringLiteral("SELECT d FROM Cambio"));
  EXPECT_EQ(cambio.filas, QStringLiteral("1234.50"));
  EXPECT_EQ(cambio.tipos, QStringLiteral("10,2"));
  // SELECT ... INTO of a value beyond its type makes no table.
  EXPECT_EQ(Falla(QStringLiteral("SELECT CAST(d AS DECIMAL(3,2)) AS x INTO Copia FROM Cambio")).NativeError, 8115);
  EXPECT_EQ(Falla(QStringLiteral("SELECT x FROM Copia")).NativeError, 208);
}

// A table of a file made outside the engine follows the same rules: the
// declared types come from the file.
TEST_F(NumerosExactos, UnaTablaHechaFueraDelMotorTomaLasMismasReglas) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dir_.path() + QStringLiteral("/Prueba.db")).toUtf8().constData(), &db,
                            SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Viejo (d DECIMAL(5,2), m MONEY); INSERT INTO Viejo VALUES (10, 1), (20.5, 2.25)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Ejecutar("INSERT INTO Viejo VALUES (1.005, 0.12345)");
  const Resultado r = Consultar(QStringLiteral("SELECT SUM(d), SUM(m), AVG(d) FROM Viejo"));
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(r.filas, QStringLiteral("31.51|3.3735|10.503333"));
  EXPECT_EQ(r.tipos, QStringLiteral("38,2|19,4|38,6"));
  EXPECT_EQ(Falla(QStringLiteral("UPDATE Viejo SET d = d * 100")).NativeError, 8115);
  EXPECT_EQ(Crudo("SELECT d FROM Viejo ORDER BY d"), QStringLiteral("1.01;10;20.5"));
}

}  // namespace
}  // namespace tamblor
