// A text literal compared with a value known to be a date is read as CAST
// reads it to that type: the connection's DATEFORMAT, DATETIME's 1/300 s,
// 241/242 when it is no date; the date stays a date in the comparison, not a
// text. Beside a value of unknown type the literal is read as before.
#include <gtest/gtest.h>

#include "comun/BaseDePrueba.h"
#include "comun/BaseVacia.h"
#include "datos/Recordset.h"

#include <QDateTime>

namespace tamblor {
namespace {

using pruebas::BaseDePrueba;

// The rows of `sql` as "a|b;c|d" (NULL for null), or "ERROR n".
std::string Filas(AccesoDatos& cn, const QString& sql) { return pruebas::Filas(cn, sql).toStdString(); }

struct Caso {
  const char* donde;
  const char* resultado;  // the ids, or "ERROR n"
};

// Rows: 1 2024-06-11 00:00, 2 2024-06-11 10:30:15, 3 2024-06-12 00:00.
const char* const kTabla =
    "CREATE TABLE TF (id INT, d DATETIME, s SMALLDATETIME, f DATE, g DATETIME2(3), t VARCHAR(30)); "
    "INSERT INTO TF VALUES (1, '2024-06-11', '2024-06-11', '2024-06-11', '2024-06-11', '11/06/24'); "
    "INSERT INTO TF VALUES (2, '2024-06-11 10:30:15', '2024-06-11 10:30:15', '2024-06-11', "
    "'2024-06-11 10:30:15.002', '2024-06-11 00:00:00'); "
    "INSERT INTO TF VALUES (3, '2024-06-12', '2024-06-12', '2024-06-12', '2024-06-12', 'Jun 11 2024'); ";

const Caso kCasos[] = {
    // Day first, as the connection reads them (dmy), two-digit years too.
    {"d = '11/06/24'", "1"},
    {"'11/06/24' = d", "1"},
    {"d <> '11/06/24'", "2;3"},
    {"d > '10/06/24'", "1;2;3"},
    {"d > '11/06/24'", "2;3"},
    {"d >= '11/06/2024 10:30'", "2;3"},
    {"d < '12.06.2024'", "1;2"},
    {"'12/06/24' <= d", "3"},
    // .999 is the next midnight in a DATETIME; .997 is not.
    {"d BETWEEN '11/06/24' AND '11/06/24 23:59:59.999'", "1;2;3"},
    {"d NOT BETWEEN '11/06/24' AND '11/06/24 23:59:59.997'", "3"},
    {"d IN ('12/06/24', '11-06-2024')", "1;3"},
    {"d NOT IN ('12/06/24')", "1;2"},
    {"d = '20240612'", "3"},
    // The month by its name in the engine's language.
    {"d = 'Jun 11 2024'", "1"},
    {"d >= '11 junio, 2024 10:30AM'", "2;3"},
    {"f < 'JUN 12 24'", "1;2"},
    {"d = 'Jan 11 2024'", "ERROR 241"},
    {"d = '2024-06-11T10:30:15'", "2"},
    {"d = '2024-06-11 10:30:15'", "2"},
    {"d > '2024-06-11'", "2;3"},
    // DATETIME's 1/300 s
    {"d = '11/06/2024 10:30:14.999'", "2"},
    // A date of another type: its own conversion.
    {"f = '11/06/24 18:00'", "1;2"},
    {"f >= '11/06/2024'", "1;2;3"},
    {"f > '2024-06-11'", "3"},
    {"s = '11/06/2024 10:30'", "2"},
    {"g = '11/06/2024 10:30:15.002'", "2"},
    {"CAST(f AS DATETIME) = '11/06/24'", "1;2"},
    // A text column compares texts.
    {"t = '11/06/24'", "1"},
    {"t = 'Jun 11 2024'", "3"},
    {"'11/06/24' = t", "1"},
    {"t <> '11/06/24'", "2;3"},
    {"t = '2024-06-11'", ""},
    {"t BETWEEN '11/06/24' AND '11/06/24'", "1"},
    {"t >= '20240611'", "3"},
    // No date: the conversion's error, as on the server.
    {"d = 'abc'", "ERROR 241"},
    {"d > '31/02/2024'", "ERROR 242"},
    {"d = '13/13/24'", "ERROR 242"},
    {"d BETWEEN '01/06/24' AND 'mañana'", "ERROR 241"},
};

TEST(TextoComparadoConFecha, SeLeeComoLoConvierteCast) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  ASSERT_EQ(Filas(cn, QString::fromUtf8(kTabla) + QStringLiteral("SELECT COUNT(*) FROM TF")), "3");
  for (const Caso& c : kCasos)
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE %1 ORDER BY id").arg(QString::fromUtf8(c.donde))),
              c.resultado)
        << c.donde;
}

TEST(TextoComparadoConFecha, TambienConLaTablaCreadaEnElMismoLote) {
  for (const Caso& c : kCasos) {
    BaseDePrueba base;
    EXPECT_EQ(Filas(base.Conexion(), QString::fromUtf8(kTabla) +
                                         QStringLiteral("SELECT id FROM TF WHERE %1 ORDER BY id")
                                             .arg(QString::fromUtf8(c.donde))),
              c.resultado)
        << c.donde;
  }
}

TEST(TextoComparadoConFecha, SigueElDateformatDeLaConexion) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  ASSERT_EQ(Filas(cn, QString::fromUtf8(kTabla) + QStringLiteral("SELECT COUNT(*) FROM TF")), "3");
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE d = '06/12/24'")), "");
  EXPECT_EQ(Filas(cn, QStringLiteral("SET DATEFORMAT mdy; SELECT id FROM TF WHERE d = '06/12/24'")), "3");
  // The same statement again, translated once: read in today's order.
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE d = '06/12/24'")), "3");
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE d = '12/06/24'")), "");
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE d = '13/06/24'")), "ERROR 242");
  EXPECT_EQ(Filas(cn, QStringLiteral("SET DATEFORMAT dmy; SELECT id FROM TF WHERE d = '06/12/24'")), "");
}

TEST(TextoComparadoConFecha, ConGetdateYConversiones) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT CASE WHEN GETDATE() > '01/01/2000' THEN 1 ELSE 0 END")), "1");
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT CASE WHEN GETDATE() < '31/12/9999' THEN 1 ELSE 0 END")), "1");
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT CASE WHEN CAST('2024-06-11' AS DATETIME) = '11/06/24' THEN 1 ELSE 0 END")),
            "1");
  EXPECT_EQ(Filas(cn, QStringLiteral("SELECT CASE WHEN GETDATE() = 'ayer' THEN 1 ELSE 0 END")), "ERROR 241");
}

struct Escrita {
  const char* texto;
  const char* fecha;  // CONVERT(VARCHAR(23), CAST(texto AS DATETIME), 121), or "ERROR n"
};

TEST(TextoComparadoConFecha, CastLeeElMesPorSuNombre) {
  const Escrita casos[] = {
      {"Jun 11 2024", "2024-06-11 00:00:00.000"},
      {"jun 11, 2024", "2024-06-11 00:00:00.000"},
      {"11 Junio 2024", "2024-06-11 00:00:00.000"},
      {"11 septiembre, 24", "2024-09-11 00:00:00.000"},
      {"2024 dic 31", "2024-12-31 00:00:00.000"},
      {"Ago 2024", "2024-08-01 00:00:00.000"},
      {"Ene 5 2024 3:04PM", "2024-01-05 15:04:00.000"},
      {"Ene  5 2024 12:00:00:000AM", "2024-01-05 00:00:00.000"},
      {"Feb 30 2024", "ERROR 242"},
      // Names of other languages are not the engine's: refused, never guessed.
      {"Jan 11 2024", "ERROR 241"},
      {"Dec 31 2024", "ERROR 241"},
      {"jun", "ERROR 241"},
      {"11 24 jun 2024", "ERROR 241"},
  };
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  for (const Escrita& c : casos)
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT CONVERT(VARCHAR(23), CAST('%1' AS DATETIME), 121)")
                            .arg(QString::fromUtf8(c.texto))),
              c.fecha)
        << c.texto;
  // What CONVERT writes with the month's name reads back.
  for (const int estilo : {0, 100, 106, 107, 109, 113})
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT CONVERT(VARCHAR(23), CONVERT(DATETIME, CONVERT(VARCHAR(40), "
                                       "CAST('2024-06-11 15:04:00' AS DATETIME), %1)), 121)")
                            .arg(estilo)),
              estilo == 106 || estilo == 107 ? "2024-06-11 00:00:00.000" : "2024-06-11 15:04:00.000")
        << estilo;
}

// A conversion to a date type in the select list is a date column, as a
// column declared so is; other conversions keep their type.
TEST(TextoComparadoConFecha, UnaConversionAFechaSeLeeComoFecha) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  const char* const lotes[] = {
      "SELECT CAST('2024-06-11 10:30' AS DATETIME) AS f, CONVERT(DATE, '11/06/2024') g, "
      "TRY_CAST('11/06/24 10:30' AS SMALLDATETIME), h = CONVERT(DATETIME2(0), '2024-06-11T10:30:00'), "
      "CAST('x' AS VARCHAR(3)) AS t",
      "CREATE TABLE TC (d VARCHAR(20)); INSERT INTO TC VALUES ('11/06/2024 10:30'); "
      "SELECT CAST(d AS DATETIME) AS f, CONVERT(DATE, d, 103) g, TRY_CAST(d AS SMALLDATETIME), "
      "h = CONVERT(DATETIME2(0), d), CAST('x' AS VARCHAR(3)) AS t FROM TC",
  };
  for (const char* sql : lotes) {
    Recordset rs;
    ASSERT_TRUE(cn.AbrirRecordset(QString::fromUtf8(sql), rs)) << sql;
    ASSERT_FALSE(rs.Eof()) << sql;
    ASSERT_EQ(rs.FieldCount(), 5);
    const QDateTime alas = QDateTime(QDate(2024, 6, 11), QTime(10, 30));
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(rs.Fields(c).Type(), adtipo::DBTimeStamp) << sql << " " << c;
      EXPECT_EQ(rs.Fields(c).Value().AFecha(), c == 1 ? QDateTime(QDate(2024, 6, 11), QTime(0, 0)) : alas)
          << sql << " " << c;
    }
    EXPECT_NE(rs.Fields(4).Type(), adtipo::DBTimeStamp) << sql;
    cn.CerrarRecordset(rs);
  }
}

// A literal of other text, the same statement otherwise: the translation
// kept for the first is not the second's.
TEST(TextoComparadoConFecha, LaTraduccionGuardadaNoConfundeLiterales) {
  BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  ASSERT_EQ(Filas(cn, QString::fromUtf8(kTabla) + QStringLiteral("SELECT COUNT(*) FROM TF")), "3");
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE d = '2024-06-11 10:30:15' ORDER BY id")), "2");
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE d = '2024-06-11 10:30:14.999' ORDER BY id")), "2");
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE d = '11/06/2024 10:30:15' ORDER BY id")), "2");
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE d = 'x' ORDER BY id")), "ERROR 241");
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE t = 'x' ORDER BY id")), "");
    // A SMALLDATETIME rounds to the minute.
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE s = '2024-06-11 10:30:15' ORDER BY id")), "2");
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE s = '2024-06-11 10:30:00' ORDER BY id")), "2");
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE s = '2024-06-11 10:29:45' ORDER BY id")), "2");
    EXPECT_EQ(Filas(cn, QStringLiteral("SELECT id FROM TF WHERE s = '2024-06-11 10:30:45' ORDER BY id")), "");
  }
}

}  // namespace
}  // namespace tamblor
