// The data file in the standard SQLite tools: the sqlite3 shell reads and
// changes the demo database through the loadable extension built beside the
// program, with the program's comparison and date functions.
#include "datos/AccesoDatos.h"
#include "db/CrearBase.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "comun/ImprimirQt.h"

namespace tamblor {
namespace {

class ExtensionSqlite : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_ = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell_.isEmpty()) GTEST_SKIP() << "falta el programa sqlite3 (scripts/deps lo instala)";
    ASSERT_TRUE(dir_.isValid());
    qputenv("TAMBLOR_DATOS", dir_.path().toUtf8());
    datos::OpcionesDatos o;
    o.demo = true;
    ASSERT_EQ(datos::CrearBase(dir_.path(), QStringLiteral("Hotel"), o), QString());
  }
  void TearDown() override { qunsetenv("TAMBLOR_DATOS"); }

  // The shell's output (errors included) for `sql`, with or without the extension.
  QString Shell(const QString& sql, bool extension = true) {
    QStringList args;
    if (extension) args << "-cmd" << QStringLiteral(".load %1").arg(kExtension);
    args << "-bail" << dir_.filePath("Hotel.db") << sql;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(shell_, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAll()).trimmed();
  }

  long long Programa(const QString& sql) {
    AccesoDatos a;
    a.BaseDatos("Hotel");
    a.Conectar();
    Recordset rs;
    a.AbrirRecordset(sql, rs);
    return rs.Abierto() && !rs.Eof() ? rs.Fields(0).Value().AEntero() : -1;
  }

  static constexpr const char* kExtension = TAMBLOR_BIN_DIR "/tamblor_sqlite";
  QString shell_;
  QTemporaryDir dir_;
};

TEST_F(ExtensionSqlite, SinLaExtensionFaltaLaColacion) {
  EXPECT_TRUE(Shell("select count(*) from H_HUESPED", false).contains("no such collation sequence"));
}

TEST_F(ExtensionSqlite, ElShellLeeLosDatosDeDemostracion) {
  ASSERT_TRUE(QFileInfo::exists(QStringLiteral(TAMBLOR_BIN_DIR "/tamblor_sqlite.so")));
  const long long huespedes = Programa("SELECT COUNT(*) FROM H_HUESPED");
  ASSERT_GT(huespedes, 0);
  EXPECT_EQ(Shell("select count(*) from H_HUESPED"), QString::number(huespedes));
}

TEST_F(ExtensionSqlite, ElShellCambiaLosDatosConLasReglasDelPrograma) {
  // Accent-, case- and trailing-blank-blind comparison, SQL Server's LIKE.
  EXPECT_EQ(Shell("INSERT INTO H_HUESPED (NroDocumento, Nombre) VALUES ('99000111', 'Núñez, José');"
                  "SELECT COUNT(*) FROM H_HUESPED WHERE Nombre = 'NUNEZ, JOSE   ';"
                  "SELECT COUNT(*) FROM H_HUESPED WHERE Nombre LIKE 'n[uú]ñez%' AND NroDocumento = '99000111';"),
            "1\n1");
  // The row is the program's too.
  EXPECT_EQ(Programa("SELECT COUNT(*) FROM H_HUESPED WHERE Nombre = 'nuñez, jose'"), 1);
  // The date triggers keep the stored form.
  EXPECT_EQ(Shell("UPDATE H_RESERVAS SET Fecha = '15/06/2024 10:30' WHERE IdReserva = (SELECT MIN(IdReserva) FROM "
                  "H_RESERVAS); SELECT Fecha FROM H_RESERVAS WHERE IdReserva = (SELECT MIN(IdReserva) FROM H_RESERVAS);"),
            "2024-06-15 10:30:00");
}

// The extension also keeps the shell's joins on the collation whole where
// the shell's SQLite would lose matches (an automatic index's Bloom filter).
TEST_F(ExtensionSqlite, ElShellUneConLaColacion) {
  const QString tablas = QStringLiteral(
      "CREATE TEMP TABLE J1 (n INT, c TEXT COLLATE TAMBLOR_CI_AI); CREATE TEMP TABLE J2 (c TEXT COLLATE TAMBLOR_CI_AI);"
      "INSERT INTO J1 VALUES (1, 'José'), (2, 'Peña'), (3, 'x'); INSERT INTO J2 VALUES ('JOSE'), ('PENA'), ('X ');");
  EXPECT_EQ(Shell(tablas + "SELECT J1.c || '=' || J2.c FROM J1 LEFT JOIN J2 ON J1.c = J2.c ORDER BY J1.n;"
                           "SELECT COUNT(*) FROM J1 CROSS JOIN J2 WHERE J1.c = J2.c;"),
            "José=JOSE\nPeña=PENA\nx=X \n3");
}

}  // namespace
}  // namespace tamblor
