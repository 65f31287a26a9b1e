// Declared text lengths on the embedded engine: the CHECKs CREATE/ALTER
// TABLE write, the triggers of files made before, blanks beyond the length
// cut as a server cuts them, and names that look like placeholders.
#include "datos/AccesoDatos.h"
#include "datos/MotorSqlite.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "comun/BaseVacia.h"

using namespace tamblor;

namespace {

class LargosDeclarados : public pruebas::BaseVacia {
 protected:
  // The values of a query's first column, in order.
  QStringList Valores(const QString& sql) {
    Recordset rs;
    QStringList r;
    EXPECT_TRUE(a_.AbrirRecordset(sql, rs)) << sql.toStdString();
    for (; !rs.Eof(); rs.MoveNext()) r << rs.Fields(0).Value().ATexto();
    return r;
  }
  sqlite3* Conexion() { return dynamic_cast<MotorSqlite*>(a_.motor())->handle(); }
  long long Numero(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return -1;
    const long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  }
};

// Names with %1, ], ' and blanks: each column refuses a longer text with
// the server's number and words, and keeps one that fits.
TEST_F(LargosDeclarados, CadaColumnaRechazaLoQueNoCabe) {
  Ejecutar("CREATE TABLE [T%1 o'k] ([c%1] VARCHAR(3) NULL, [d%2] VARCHAR(2) NULL, [a]]b] NVARCHAR(4) NULL, "
           "[o'k] CHAR(2) NULL, [con blanco] VARCHAR(5) NULL, [n] NVARCHAR(MAX) NULL)");
  struct Caso {
    const char* columna;  // as the statement writes it
    const char* nombre;   // as the message names it
    const char* largo;
    const char* cabe;
  };
  const Caso casos[] = {
      {"[c%1]", "c%1", "abcdef", "abc"},        {"[d%2]", "d%2", "xyz", "xy"},
      {"[a]]b]", "a]b", "abcde", "ñáéí"},       {"[o'k]", "o'k", "abc", "ab"},
      {"[con blanco]", "con blanco", "123456", "12345"},
  };
  for (const Caso& c : casos) {
    const QString columna = QString::fromUtf8(c.columna);
    const ErrorADO e = Falla("INSERT INTO [T%1 o'k] (" + columna + ") VALUES ('" + QString::fromUtf8(c.largo) + "')");
    EXPECT_EQ(e.NativeError, 8152) << c.columna;
    EXPECT_EQ(e.Description, QStringLiteral("Los datos de cadena o binarios se truncarían en la tabla 'T%1 o'k', columna '") +
                                 QString::fromUtf8(c.nombre) + "'.")
        << c.columna;
    EXPECT_TRUE(Valores("SELECT " + columna + " FROM [T%1 o'k] WHERE " + columna + " IS NOT NULL").isEmpty()) << c.columna;
    Ejecutar("INSERT INTO [T%1 o'k] (" + columna + ") VALUES ('" + QString::fromUtf8(c.cabe) + "')");
    EXPECT_EQ(Falla("UPDATE [T%1 o'k] SET " + columna + " = '" + QString::fromUtf8(c.largo) + "'").NativeError, 8152);
    EXPECT_EQ(Valores("SELECT " + columna + " FROM [T%1 o'k] WHERE " + columna + " IS NOT NULL"),
              QStringList{QString::fromUtf8(c.cabe)});
  }
  Ejecutar("INSERT INTO [T%1 o'k] ([n]) VALUES ('" + QString(9000, u'n') + "')");
  // The rule is in the file, not in the connection: no trigger is made.
  EXPECT_EQ(Numero(Conexion(), "SELECT COUNT(*) FROM temp.sqlite_schema WHERE type = 'trigger'"), 0);
}

// Any SQLite tool writing the file is held by the same rule, without the
// program's functions.
TEST_F(LargosDeclarados, UnaHerramientaSinElProgramaTambienQuedaSujeta) {
  Ejecutar("CREATE TABLE L (c VARCHAR(3) NULL)");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(MotorSqlite::ArchivoBase(QStringLiteral("Prueba")).toUtf8().constData(), &db), SQLITE_OK);
  char* mensaje = nullptr;
  EXPECT_EQ(sqlite3_exec(db, "INSERT INTO L (c) VALUES ('abcd')", nullptr, nullptr, &mensaje), SQLITE_CONSTRAINT);
  EXPECT_NE(QString::fromUtf8(mensaje).indexOf(QLatin1String("would be truncated in table 'L', column 'c'")), -1);
  sqlite3_free(mensaje);
  EXPECT_EQ(sqlite3_exec(db, "INSERT INTO L (c) VALUES ('abc')", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(Valores("SELECT c FROM L"), QStringList{"abc"});
}

// As a server does, blanks beyond the length go without error, in every
// way a value arrives; anything else longer is refused and nothing stays.
TEST_F(LargosDeclarados, BlancosDeMasSeCortan) {
  Ejecutar("CREATE TABLE B (id INT NOT NULL PRIMARY KEY, c VARCHAR(3) NULL, d NVARCHAR(2) NULL, CONSTRAINT UQ_B UNIQUE (c))");
  Ejecutar("INSERT INTO B (id, c) VALUES (1, 'abc   ')");
  Ejecutar("INSERT INTO B (id, c, d) VALUES (2, 'ab   ', 'x    ')");
  Ejecutar("UPDATE B SET d = 'yz  ' WHERE id = 1");
  long afectados = 0;
  a_.EjecutarSQL(QStringLiteral("INSERT INTO B (id, c) VALUES (3, ?)"), {QStringLiteral("q     ")}, &afectados);
  EXPECT_EQ(a_.ConexionADO().Errors().Count(), 0);
  EXPECT_EQ(afectados, 1);
  EXPECT_EQ(Valores("SELECT c + '|' + ISNULL(d, '') + '|' FROM B ORDER BY id"),
            (QStringList{"abc|yz|", "ab |x |", "q  ||"}));
  // Something else too long: refused, nothing written, the row as it was.
  EXPECT_EQ(Falla("INSERT INTO B (id, c) VALUES (4, 'abcd ')").NativeError, 8152);
  EXPECT_EQ(Falla("UPDATE B SET c = 'zz   ', d = 'abc' WHERE id = 1").NativeError, 8152);
  EXPECT_EQ(Valores("SELECT c + '|' + d FROM B WHERE id = 1"), QStringList{"abc|yz"});
  EXPECT_EQ(Valores("SELECT COUNT(*) FROM B"), QStringList{"3"});
  // Cut, the value meets another rule: that rule's error, nothing written.
  EXPECT_EQ(Falla("INSERT INTO B (id, c) VALUES (5, 'abc  ')").NativeError, 2627);
  // Several rows of one statement, each cut.
  Ejecutar("INSERT INTO B (id, c, d) VALUES (7, 'rs    ', 'a'), (8, 'tuv   ', 'b   ')");
  EXPECT_EQ(Valores("SELECT c + '|' + d + '|' FROM B WHERE id > 6 ORDER BY id"), (QStringList{"rs |a|", "tuv|b |"}));
  Ejecutar("DELETE FROM B WHERE id > 6");
  // Inside a transaction the cut goes with it.
  Ejecutar("BEGIN TRANSACTION");
  Ejecutar("INSERT INTO B (id, c) VALUES (6, 'tx     ')");
  Ejecutar("ROLLBACK TRANSACTION");
  EXPECT_EQ(Valores("SELECT COUNT(*) FROM B"), QStringList{"3"});
}

// A file made before the CHECKs: its tables are held by the connection's
// triggers, names like placeholders included, and cut blanks the same way.
TEST_F(LargosDeclarados, ArchivoHechoAntes) {
  Ejecutar("CREATE DATABASE Vieja");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(MotorSqlite::ArchivoBase(QStringLiteral("Vieja")).toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE \"V%1\" (\"c%1\" VARCHAR(3), \"d\" VARCHAR(2), \"e\" NVARCHAR(1073741823))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  a_.ConexionADO().DefaultDatabase(QStringLiteral("Vieja"));
  EXPECT_EQ(Falla("INSERT INTO [V%1] ([c%1]) VALUES ('abcdef')").NativeError, 8152);
  const ErrorADO e = Falla("INSERT INTO [V%1] (d) VALUES ('xyz')");
  EXPECT_EQ(e.NativeError, 8152);
  EXPECT_EQ(e.Description, QStringLiteral("Los datos de cadena o binarios se truncarían en la tabla 'V%1', columna 'd'."));
  Ejecutar("INSERT INTO [V%1] ([c%1], d, e) VALUES ('abc   ', 'x  ', '" + QString(5000, u'e') + "')");
  EXPECT_EQ(Valores("SELECT [c%1] + '|' + d + '|' FROM [V%1]"), QStringList{"abc|x |"});
  EXPECT_EQ(Falla("UPDATE [V%1] SET d = 'xyz'").NativeError, 8152);
  Ejecutar("UPDATE [V%1] SET [c%1] = 'de    '");
  EXPECT_EQ(Valores("SELECT [c%1] + '|' + d + '|' FROM [V%1]"), QStringList{"de |x |"});
  // A column added later brings its CHECK; the others keep their triggers.
  Ejecutar("ALTER TABLE [V%1] ADD f VARCHAR(1) NULL");
  EXPECT_EQ(Falla("INSERT INTO [V%1] (f) VALUES ('gh')").NativeError, 8152);
  EXPECT_EQ(Falla("INSERT INTO [V%1] (d) VALUES ('xyz')").NativeError, 8152);
  EXPECT_EQ(Valores("SELECT COUNT(*) FROM [V%1]"), QStringList{"1"});
  // A column held by a trigger can still be dropped; the rest stay held.
  Ejecutar("ALTER TABLE [V%1] DROP COLUMN d");
  EXPECT_EQ(Falla("INSERT INTO [V%1] ([c%1]) VALUES ('abcd')").NativeError, 8152);
  Ejecutar("ALTER TABLE [V%1] DROP COLUMN f");
}

// ALTER COLUMN's rebuild keeps the CHECK at the new length; a table made by
// SELECT ... INTO has its lengths held too.
TEST_F(LargosDeclarados, ReconstruidaYCopiadaConservanLaRegla) {
  Ejecutar("CREATE TABLE [R%1] ([c%1] VARCHAR(5) NULL, d VARCHAR(2) NULL)");
  Ejecutar("INSERT INTO [R%1] ([c%1], d) VALUES ('abc', 'de')");
  Ejecutar("ALTER TABLE [R%1] ALTER COLUMN [c%1] VARCHAR(3) NULL");
  EXPECT_EQ(Falla("INSERT INTO [R%1] ([c%1]) VALUES ('abcd')").NativeError, 8152);
  EXPECT_EQ(Falla("INSERT INTO [R%1] (d) VALUES ('abc')").NativeError, 8152);
  Ejecutar("INSERT INTO [R%1] ([c%1]) VALUES ('xyz  ')");
  EXPECT_EQ(Numero(Conexion(), "SELECT COUNT(*) FROM temp.sqlite_schema WHERE type = 'trigger'"), 0);
  Ejecutar("SELECT [c%1], d INTO #Copia FROM [R%1]");
  EXPECT_EQ(Falla("INSERT INTO #Copia ([c%1]) VALUES ('abcd')").NativeError, 8152);
  EXPECT_EQ(Falla("INSERT INTO #Copia (d) VALUES ('abc')").NativeError, 8152);
  EXPECT_EQ(Valores("SELECT COUNT(*) FROM #Copia"), QStringList{"2"});
}

}  // namespace
