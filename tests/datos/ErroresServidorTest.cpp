// The embedded engine answers as a Spanish-language server: the native
// numbers callers test, the server's words, declared lengths enforced and
// column names as the statement spells them.
#include "datos/AccesoDatos.h"
#include "datos/MensajesServidor.h"
#include "datos/NombresComoEscritos.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "comun/BaseVacia.h"

using namespace tamblor;

namespace {

class ErroresServidor : public pruebas::BaseVacia {
 protected:
  void SetUp() override {
    pruebas::BaseVacia::SetUp();
    Ejecutar("CREATE TABLE P (Codigo VARCHAR(4) NOT NULL PRIMARY KEY)");
    Ejecutar("CREATE TABLE H (ID INT NOT NULL PRIMARY KEY, Nombre NVARCHAR(10) NULL, Letra CHAR(1) NULL, "
             "Provincia VARCHAR(4) NULL REFERENCES P (Codigo), Nota NVARCHAR(MAX) NULL, Email NVARCHAR(20) NOT NULL)");
    Ejecutar("INSERT INTO P (Codigo) VALUES ('1')");
    Ejecutar("INSERT INTO H (ID, Nombre, Email) VALUES (1, 'Ana', 'a@b')");
  }

  long long Contar(const char* donde) {
    Recordset rs;
    a_.AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM H WHERE ") + QString::fromUtf8(donde), rs);
    return rs.Fields(0).Value().AEntero();
  }
};

TEST_F(ErroresServidor, NumerosYPalabrasDelServidor) {
  struct Caso {
    const char* sql;
    long nativo;
    const char* mensaje;
  };
  const Caso casos[] = {
      {"SELECT * FROM Control_Acceso", 208, "El nombre de objeto 'Control_Acceso' no es válido."},
      {"SELECT Apellido FROM H", 207, "El nombre de columna 'Apellido' no es válido."},
      {"INSERT INTO H (ID, Email) VALUES (1, 'x')", 2627,
       "Infracción de la restricción PRIMARY KEY: no se puede insertar una clave duplicada en 'H.ID'."},
      {"INSERT INTO H (ID, Email, Provincia) VALUES (2, 'x', '9')", 547,
       "La instrucción entró en conflicto con una restricción FOREIGN KEY."},
      {"INSERT INTO H (ID) VALUES (3)", 515,
       "No se puede insertar el valor NULL en la columna 'Email', tabla 'H'; la columna no admite valores NULL."},
      {"SELEC * FROM H", 102, "Sintaxis incorrecta cerca de 'SELEC'."},
      {"INSERT INTO H (ID, Nombre, Email) VALUES (4, 'Nombre de once', 'x')", 8152,
       "Los datos de cadena o binarios se truncarían en la tabla 'H', columna 'Nombre'."},
  };
  for (const Caso& c : casos) {
    const ErrorADO e = Falla(QString::fromUtf8(c.sql));
    EXPECT_EQ(e.NativeError, c.nativo) << c.sql;
    EXPECT_EQ(e.Description, QString::fromUtf8(c.mensaje)) << c.sql;
  }
}

// A text longer than its column is refused, never stored nor taken for a
// constraint conflict; what fits is stored whole.
TEST_F(ErroresServidor, LargosDeclaradosComoEnElServidor) {
  const QString largo(303, u'x');
  EXPECT_EQ(Falla("INSERT INTO H (ID, Nombre, Email) VALUES (5, '" + largo + "', 'x')").NativeError, 8152);
  EXPECT_EQ(Falla("UPDATE H SET Nombre = '" + largo + "' WHERE ID = 1").NativeError, 8152);
  EXPECT_EQ(Falla("UPDATE H SET Letra = 'ab' WHERE ID = 1").NativeError, 8152);
  EXPECT_EQ(Contar("ID = 5"), 0);
  EXPECT_EQ(Contar("Nombre = 'Ana'"), 1);
  Ejecutar("UPDATE H SET Nombre = 'Diez letra', Letra = 'a', Provincia = '1' WHERE ID = 1");
  // Ten characters with accents are ten characters; MAX has no limit.
  Ejecutar("INSERT INTO H (ID, Nombre, Email) VALUES (6, 'Ñandú Peña', 'x')");
  a_.EjecutarSQL(QStringLiteral("INSERT INTO H (ID, Nota, Email) VALUES (7, ?, 'x')"), {QString(5000, u'n')});
  EXPECT_EQ(a_.ConexionADO().Errors().Count(), 0);
  // A bound value is held to the same length.
  a_.EjecutarSQL(QStringLiteral("INSERT INTO H (ID, Email) VALUES (8, ?)"), {QString(21, u'e')});
  ASSERT_EQ(a_.ConexionADO().Errors().Count(), 1);
  EXPECT_EQ(a_.ConexionADO().Errors().Item(0).NativeError, 8152);
  a_.ConexionADO().Errors().Clear();
  // A table made later on the connection is held too; a column added as well.
  Ejecutar("CREATE TABLE N (c NVARCHAR(2))");
  EXPECT_EQ(Falla("INSERT INTO N (c) VALUES ('abc')").NativeError, 8152);
  Ejecutar("ALTER TABLE N ADD d VARCHAR(1)");
  EXPECT_EQ(Falla("INSERT INTO N (c, d) VALUES ('a', 'bc')").NativeError, 8152);
  // A temporary table too, even one named like a table of the file.
  Ejecutar("CREATE TABLE #N (c VARCHAR(3))");
  EXPECT_EQ(Falla("INSERT INTO #N (c) VALUES ('abcd')").NativeError, 8152);
  Ejecutar("INSERT INTO #N (c) VALUES ('abc')");
  EXPECT_EQ(Falla("INSERT INTO N (c) VALUES ('abc')").NativeError, 8152);
}

TEST_F(ErroresServidor, ColumnasComoLasEscribeLaSentencia) {
  Recordset rs;
  ASSERT_TRUE(a_.AbrirRecordset(QStringLiteral("SELECT id, NOMBRE, email AS Correo, [LETRA] FROM H"), rs));
  QStringList nombres;
  for (const InfoCampo& c : rs.Estructura()) nombres << c.nombre;
  EXPECT_EQ(nombres, (QStringList{"id", "NOMBRE", "Correo", "LETRA"}));
  ASSERT_TRUE(a_.AbrirRecordset(QStringLiteral("SELECT * FROM H WHERE nombre = 'Ana'"), rs));
  EXPECT_EQ(rs.Estructura().at(1).nombre, "Nombre");  // a star gives the table's own names
}

TEST(MensajesServidor, TextoDelMotorSinEntradaQuedaIgual) {
  // SQLite's English never reaches the user; the engine's own Spanish stays.
  constexpr int kError = 1, kOcupada = 5;  // SQLite's SQLITE_ERROR, SQLITE_BUSY
  struct Caso {
    int codigo;
    const char* motor;
    long nativo;
    const char* estado;
    const char* mensaje;
  };
  const Caso casos[] = {
      {kError, "disk I/O error", 50000, "42000", "Error de entrada/salida del disco al leer o escribir la base de datos."},
      {kError, "unable to use function MATCH in the requested context", 50000, "42000",
       "La base de datos embebida no puede ejecutar la instrucción."},
      {kError, "La tabla \"T\" no se puede reconstruir.", 50000, "42000", "La tabla \"T\" no se puede reconstruir."},
      {kError, "no such table: main.X", 208, "42S02", "El nombre de objeto 'main.X' no es válido."},
      {kOcupada, "database is locked", 1222, "42000", "Se superó el tiempo de espera de la solicitud de bloqueo."},
      {kError, "1st ORDER BY term out of range - should be between 1 and 1", 108, "42000",
       "El número de posición de ORDER BY está fuera del intervalo del número de elementos de la lista de selección."},
  };
  for (const Caso& c : casos) {
    const ErrorMotor e = ErrorDeSqlite(c.codigo, QString::fromUtf8(c.motor));
    EXPECT_EQ(e.nativo, c.nativo) << c.motor;
    EXPECT_EQ(e.estado, QString::fromUtf8(c.estado)) << c.motor;
    EXPECT_EQ(e.descripcion, QString::fromUtf8(c.mensaje)) << c.motor;
  }
  EXPECT_EQ(NombresComoEscritos("SELECT Email FROM T WHERE email = 1")("email"), "Email");
  EXPECT_EQ(NombresComoEscritos("SELECT Email FROM T")("Otro"), "Otro");
}

}  // namespace
