// The exact-number functions on the values as SQLite keeps them: a REAL
// stands for the decimal of 15 significant digits it is nearest to, an
// INTEGER for itself, a text for the number written in it. Amounts of a few
// decimals are read without a detour through text; these cases are where
// that reading meets the general one (more decimals than the scale, 15 and
// 16 digits, signs, texts, NULLs, sums past 64 bits, rounding of averages)
// and each result, to the last bit of the double, is the general one's.
#include "datos/FuncionesSqlite.h"

#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace tamblor {
namespace {

class FuncionesExactas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_EQ(sqlite3_open(dir_.filePath(QStringLiteral("exactas.db")).toUtf8().constData(), &db_), SQLITE_OK);
    RegistrarFuncionesSqlite(db_);
    // No affinity: each value stays of the storage class it is written in.
    ASSERT_EQ(sqlite3_exec(db_, "CREATE TABLE v (g INTEGER, x, y)", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(db_); }

  // The rows as "a|b;c|d": i:<integer>, r:<double to the last bit>, t:<text>,
  // NULL; or "error: <message>".
  QString Filas(const QString& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
      return QStringLiteral("no prepara: ") + QString::fromUtf8(sqlite3_errmsg(db_));
    QStringList filas;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      QStringList fila;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_NULL: fila << QStringLiteral("NULL"); break;
          case SQLITE_INTEGER: fila << QStringLiteral("i:%1").arg(sqlite3_column_int64(st, c)); break;
          case SQLITE_FLOAT: fila << QStringLiteral("r:") + QString::number(sqlite3_column_double(st, c), 'g', 17); break;
          default:
            fila << QStringLiteral("t:") + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        }
      }
      filas << fila.join(u'|');
    }
    QString r = filas.join(u';');
    if (rc != SQLITE_DONE) r = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_finalize(st);
    return r;
  }

  // Writes the values of group g as SQLite literals (each keeps its class).
  void Valores(int g, const char* x, const char* y = "NULL") {
    const QString sql = QStringLiteral("INSERT INTO v VALUES (%1, %2, %3)").arg(g).arg(QString::fromUtf8(x), QString::fromUtf8(y));
    ASSERT_EQ(sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sql.toStdString();
  }

  QTemporaryDir dir_;
  sqlite3* db_ = nullptr;
};

struct Grupo {
  std::vector<const char*> valores;
  const char* suma;      // TSQL_DECSUM as it is kept
  const char* promedio;  // the average of DECIMAL(10,2): 38,6
};

TEST_F(FuncionesExactas, SumaYPromedio) {
  const Grupo grupos[] = {
      // amounts of two decimals, stored as the engine writes them
      {{"0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1", "0.1"}, "r:1", "r:0.10000000000000001"},
      {{"99999.99", "0.01", "12345.67", "5", "0.0"}, "r:112350.67", "r:22470.133999999998"},
      // more decimals than the scale, written by another tool
      {{"1.005", "0.123456789", "2.675"}, "r:3.8034567890000002", "r:1.2678179999999999"},
      // 15 significant digits, and more: read as the nearest of 15
      {{"123456789012.345", "0.123456789012345"}, "error: Error de desbordamiento aritmético: la base de datos embebida guarda los números exactos con 15 cifras significativas como máximo, y 123456789012.468456789012345 tiene más.", "error: Error de desbordamiento aritmético: la base de datos embebida guarda los números exactos con 15 cifras significativas como máximo, y 123456789012.468456789012345 tiene más."},
      {{"1234567890123.456", "0.30000000000000004"}, "r:1234567890123.76", "r:617283945061.88"},
      {{"999999999999999.0", "1.0"}, "r:1000000000000000", "r:500000000000000"},
      {{"1e15", "1.5e-9"}, "error: Error de desbordamiento aritmético al convertir expression al tipo de datos numeric.", "error: Error de desbordamiento aritmético al convertir expression al tipo de datos numeric."},
      // signs and zeros
      {{"-12.34", "12.34", "-0.01", "-0.0"}, "r:-0.01", "r:-0.0025000000000000001"},
      {{"-99999.99", "-0.05"}, "r:-100000.03999999999", "r:-50000.019999999997"},
      // texts: read as written; one that is no number is refused
      {{"'12.345'", "' 7 '", "'1e3'", "'-0.5'"}, "r:1018.845", "r:254.71125000000001"},
      {{"1.5", "'abc'"}, "error: Error al convertir el tipo de datos varchar a numeric.", "error: Error al convertir el tipo de datos varchar a numeric."},
      // NULLs aside; only NULLs give NULL
      {{"NULL", "2.5", "NULL"}, "r:2.5", "r:2.5"},
      {{"NULL", "NULL"}, "NULL", "NULL"},
      // integers, whole amounts; past 64 bits
      {{"5", "7", "-3"}, "i:9", "r:3"},
      {{"9223372036854775807", "1"}, "error: Error de desbordamiento aritmético: la base de datos embebida guarda los números exactos con 15 cifras significativas como máximo, y 9223372036854775808 tiene más.", "error: Error de desbordamiento aritmético: la base de datos embebida guarda los números exactos con 15 cifras significativas como máximo, y 9223372036854775808 tiene más."},
      {{"99999999.99", "0.01", "99999999.99", "99999999.99"}, "r:299999999.98000002", "r:74999999.995000005"},
      // beyond the digits held while adding: refused
      {{"1000000000000000000", "1e-20"}, "error: Error de desbordamiento aritmético al convertir expression al tipo de datos numeric.", "error: Error de desbordamiento aritmético al convertir expression al tipo de datos numeric."},
      // at the edges of the decades read without text
      {{"9.999999999999999", "0.000000015", "1e-8", "99999999999999.9"}, "error: Error de desbordamiento aritmético: la base de datos embebida guarda los números exactos con 15 cifras significativas como máximo, y 100000000000009.9000000250000000000000 tiene más.", "error: Error de desbordamiento aritmético: la base de datos embebida guarda los números exactos con 15 cifras significativas como máximo, y 100000000000009.9000000250000000000000 tiene más."},
      {{"0.00000001", "1e-9", "999999999999999.9"}, "error: Error de desbordamiento aritmético al convertir expression al tipo de datos numeric.", "error: Error de desbordamiento aritmético al convertir expression al tipo de datos numeric."},
      // averages cut at their scale
      {{"1", "1", "1.01"}, "r:3.0099999999999998", "r:1.003333"},
      {{"-1", "-1", "-1.01"}, "r:-3.0099999999999998", "r:-1.003333"},
  };
  ASSERT_EQ(sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  for (size_t g = 0; g < std::size(grupos); ++g)
    for (const char* x : grupos[g].valores) Valores(static_cast<int>(g), x);
  ASSERT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  for (size_t g = 0; g < std::size(grupos); ++g) {
    const QString donde = QStringLiteral(" FROM v WHERE g = %1").arg(g);
    const QString suma = Filas(QStringLiteral("SELECT TSQL_DECSUM(x)") + donde);
    const QString promedio =
        Filas(QStringLiteral("SELECT TSQL_DECOP(TSQL_DECSUM(x), '/', COUNT(x), 38, 6, 'decimal')") + donde);
    EXPECT_EQ(suma, QString::fromUtf8(grupos[g].suma)) << g;
    EXPECT_EQ(promedio, QString::fromUtf8(grupos[g].promedio)) << g;
  }
}

struct Operacion {
  const char* a;
  const char* op;
  const char* b;
  const char* tipo;  // "p, s, 'name'"
  const char* resultado;
};

TEST_F(FuncionesExactas, OperacionesDeDosValores) {
  const Operacion casos[] = {
      {"12345.67", "*", "2", "21, 2, 'decimal'", "r:24691.34"},
      {"99999.99", "*", "2", "21, 2, 'decimal'", "r:199999.98000000001"},
      {"1.005", "*", "2", "21, 2, 'decimal'", "r:2.0099999999999998"},
      {"-1.005", "*", "2", "21, 2, 'decimal'", "r:-2.0099999999999998"},
      {"0.1", "+", "0.2", "11, 2, 'decimal'", "r:0.29999999999999999"},
      {"0.30000000000000004", "-", "0.1", "11, 2, 'decimal'", "r:0.20000000000000001"},
      {"1234567890123.456", "*", "1", "21, 2, 'decimal'", "r:1234567890123.46"},
      {"123456789012.345", "+", "0.005", "16, 3, 'decimal'", "r:123456789012.35001"},
      {"'12.5'", "*", "2", "21, 2, 'decimal'", "r:25"},
      {"'x'", "*", "2", "21, 2, 'decimal'", "error: Error al convertir el tipo de datos varchar a decimal."},
      {"NULL", "*", "2", "21, 2, 'decimal'", "NULL"},
      {"2.5", "*", "NULL", "21, 2, 'decimal'", "NULL"},
      {"9223372036854775807", "*", "9223372036854775807", "38, 0, 'decimal'", "error: Error de desbordamiento aritmético: la base de datos embebida guarda los números exactos con 15 cifras significativas como máximo, y 9223372036854775807*9223372036854775807 tiene más."},
      {"9223372036854775807", "+", "1", "38, 0, 'decimal'", "error: Error de desbordamiento aritmético: la base de datos embebida guarda los números exactos con 15 cifras significativas como máximo, y 9223372036854775808 tiene más."},
      {"5", "*", "2", "21, 0, 'decimal'", "i:10"},
      {"5.0", "*", "2", "21, 2, 'decimal'", "r:10"},
      {"10", "/", "3", "19, 4, 'money'", "r:3.3332999999999999"},
      {"100.0", "/", "3", "38, 6, 'decimal'", "r:33.333333000000003"},
      {"1", "/", "0", "38, 6, 'decimal'", "error: Se encontró un error de división entre cero."},
      {"7.5", "%", "2", "2, 1, 'decimal'", "r:1.5"},
      {"922337203685477.5", "+", "1", "19, 4, 'money'", "error: Error de desbordamiento aritmético al convertir expression al tipo de datos money."},
      {"214748.3647", "+", "0.0001", "10, 4, 'smallmoney'", "error: Error de desbordamiento aritmético al convertir expression al tipo de datos smallmoney."},
      {"99999999.99", "*", "100", "10, 2, 'decimal'", "error: Error de desbordamiento aritmético al convertir expression al tipo de datos decimal."},
      {"1e-20", "+", "1e15", "38, 2, 'decimal'", "error: Error de desbordamiento aritmético: la base de datos embebida guarda los números exactos con 15 cifras significativas como máximo, y 0.0000000000000000000100000000000000+1000000000000000 tiene más."},
      {"0.0", "*", "3", "21, 2, 'decimal'", "r:0"},
      {"-0.0", "-", "0.0", "21, 2, 'decimal'", "r:0"},
      {"9.999999999999999", "*", "1", "38, 15, 'decimal'", "r:10"},
      {"1e-8", "+", "0", "38, 10, 'decimal'", "r:1e-08"},
      {"0.000000015", "*", "1", "38, 10, 'decimal'", "r:1.4999999999999999e-08"},
      {"99999999999999.9", "-", "0.05", "38, 2, 'decimal'", "error: Error de desbordamiento aritmético: la base de datos embebida guarda los números exactos con 15 cifras significativas como máximo, y 99999999999999.85 tiene más."},
  };
  for (const Operacion& c : casos) {
    const QString sql = QStringLiteral("SELECT TSQL_DECOP(%1, '%2', %3, %4)")
                            .arg(QString::fromUtf8(c.a), QString::fromUtf8(c.op), QString::fromUtf8(c.b),
                                 QString::fromUtf8(c.tipo));
    const QString r = Filas(sql);
    EXPECT_EQ(r, QString::fromUtf8(c.resultado)) << sql.toStdString();
  }
}

}  // namespace
}  // namespace tamblor
