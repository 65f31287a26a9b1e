// A ? takes the type of the value bound to it on the embedded engine: a
// text NVARCHAR, a whole number INT (BIGINT past INT's range), a double
// FLOAT, a date DATETIME, a boolean BIT, an amount MONEY. The program's own
// statements with bound values run on the real schema as the program sends
// them, and give what they gave.
#include "comun/BaseDePrueba.h"
#include "comun/BaseVacia.h"
#include "datos/AccesoDatos.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace tamblor {
namespace {

// The rows of a statement run with bound values, as pruebas::Filas gives them.
QString FilasCon(AccesoDatos& cn, const QString& sql, const std::vector<Variante>& valores) {
  // Clearing first means the count checked below holds only the errors of this one statement, not
  // those left by an earlier call.
  Recordset rs;
  cn.ConexionADO().Errors().Clear();
  // A run counts as failed when EjecutarSQL returns false or when it leaves any error behind; the
  // first error's native number is reported, or -1 if it returned false with no error, e.g. "ERROR
  // 245".
  if (!cn.EjecutarSQL(sql, valores, nullptr, &rs) || cn.ConexionADO().Errors().Count() > 0) {
    const long n = cn.ConexionADO().Errors().Count() > 0 ? cn.ConexionADO().Errors().Item(0).NativeError : -1;
    // Cleared again so that an error here does not show up in the next case's count.
    cn.ConexionADO().Errors().Clear();
    return QStringLiteral("ERROR %1").arg(n);
  }
  return pruebas::TextoDeFilas(rs);
}

// One row of the table: nombre labels the trace, valores bind to the ? marks in order, and
// esperado is the rows text or "ERROR n".
struct Caso {
  const char* nombre;
  const char* sql;
  std::vector<Variante> valores;
  const char* esperado;
};

class ParametrosConTipos : public pruebas::BaseVacia {};

TEST_F(ParametrosConTipos, CadaMarcaTomaElTipoDeSuValor) {
  // The single row (n 7, imp 2.50, price 100) is what the cases below divide, multiply and compare
  // against.
  Ejecutar("CREATE TABLE p (n INT, imp DECIMAL(5,2), price MONEY, t VARCHAR(10))");
  Ejecutar("INSERT INTO p VALUES (7, 2.50, 100, 'x')");
  // Worked cases: Variante(7) binds INT, so 7 / 2 is integer division giving 3, while
  // Variante(7.0) binds FLOAT and gives 3.5. The text "15" converts to INT and gives 16, but "1.5"
  // cannot become INT, so it fails with 245.
  const Caso casos[] = {
      {"entero entre entero", "SELECT ? / 2", {Variante(7)}, "3"},
      {"doble entre entero", "SELECT ? / 2", {Variante(7.0)}, "3.5"},
      {"texto mas entero", "SELECT ? + 1", {Variante(QStringLiteral("1.5"))}, "ERROR 245"},
      {"texto entero mas entero", "SELECT ? + 1", {Variante(QStringLiteral("15"))}, "16"},
      {"texto por una columna DECIMAL", "SELECT imp * ? FROM p", {Variante(QStringLiteral("abc"))}, "ERROR 8114"},
      {"dinero entre entero", "SELECT CONVERT(VARCHAR(40), ? / 3)", {Variante(Moneda::DesdeDouble(100))}, "33.33"},
      {"columna MONEY entre un entero", "SELECT CONVERT(VARCHAR(40), price / ?) FROM p", {Variante(3)}, "33.33"},
      {"entero mas alla de INT", "SELECT ? + 1", {Variante(3000000000LL)}, "3000000001"},
      {"comparado con un entero", "SELECT COUNT(*) FROM p WHERE n = ?", {Variante(QStringLiteral("7"))}, "1"},
      {"dos marcas de tipos distintos", "SELECT ? / 2, ? / 2", {Variante(7), Variante(7.0)}, "3|3.5"},
  };
  for (const Caso& c : casos) {
    // SCOPED_TRACE adds the case name to every failure inside this iteration, so a failing row can
    // be told apart.
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(FilasCon(a_, QString::fromUtf8(c.sql), c.valores).toStdString(), c.esperado);
  }
  // The same text with values of other types is translated for each.
  EXPECT_EQ(FilasCon(a_, QStringLiteral("SELECT ? / 2"), {Variante(7)}).toStdString(), "3");
  EXPECT_EQ(FilasCon(a_, QStringLiteral("SELECT ? / 2"), {Variante(7.0)}).toStdString(), "3.5");
}

TEST_F(ParametrosConTipos, EscritosEnSuColumna) {
  Ejecutar("CREATE TABLE w (n INT, imp DECIMAL(5,2))");
  a_.ConexionADO().Errors().Clear();
  // Each double is converted by the column it lands in: 1.99 into INT n becomes 1, and 1.005 into
  // DECIMAL(5,2) becomes 1.01, as the next check expects.
  ASSERT_TRUE(a_.EjecutarSQL(QStringLiteral("INSERT INTO w (n, imp) VALUES (?, ?)"), {Variante(1.99), Variante(1.005)}));
  EXPECT_EQ(Filas(QStringLiteral("SELECT n, CONVERT(VARCHAR(20), imp) FROM w")).toStdString(), "1|1.01");
  // 1234.5 needs four digits before the point, but DECIMAL(5,2) holds three, so this gives
  // overflow 8115 and writes no row; the count stays 1.
  EXPECT_EQ(FilasCon(a_, QStringLiteral("INSERT INTO w (imp) VALUES (?)"), {Variante(1234.5)}).toStdString(),
            "ERROR 8115");
  EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM w")).toStdString(), "1");
}

// The missing-stock insert of the lookup, the quick new article's inserts
// and its price update, as the program sends them.
TEST(ParametrosDelPrograma, LasSentenciasDelProgramaConSusValores) {
  pruebas::BaseDePrueba base;
  AccesoDatos& cn = base.Conexion();
  // Only the seconds are compared below, because the yyyy-MM-dd HH:mm:ss format drops the
  // milliseconds of currentDateTime.
  const QDateTime ahora = QDateTime::currentDateTime();
  cn.ConexionADO().Errors().Clear();
  long afectados = 0;
  // The key is bound padded with leading spaces like the literal keys below, and D'Angelo carries
  // an apostrophe that the bound text must keep as it is.
  ASSERT_TRUE(cn.EjecutarSQL(
      QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(?,?,?,?)"),
      {Variante(ahora), Variante(QStringLiteral("                     123")), Variante(QStringLiteral("D'Angelo")),
       Variante(QStringLiteral("operador"))},
      &afectados))
      << pruebas::ErroresDe(cn).toStdString();
  // The key comes back with its leading spaces, so the bound text was stored without trimming.
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT IdArticulo FROM V_MV_FALTANTES")).ATexto(),
            QStringLiteral("                     123"));
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT Descripcion FROM V_MV_FALTANTES")).ATexto(), QStringLiteral("D'Angelo"));
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT FechaHora FROM V_MV_FALTANTES")).AFecha().toString(
                QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            ahora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

  ASSERT_TRUE(cn.EjecutarSQL(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IdArticulo,CodigoBarra,Descripcion,IdUnidad,"
                                            "UsaSerie,UsaLote,Exento,Suspendido) VALUES ('                    9001',?,?,"
                                            "'   1',0,0,0,0)"),
                             {Variante(QStringLiteral("7790001")), Variante(QStringLiteral("Toalla grande"))}))
      << pruebas::ErroresDe(cn).toStdString();
  ASSERT_TRUE(cn.EjecutarSQL(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA,Nombre,IdArticulo,ConIVA,Precio1,Precio2,"
                                            "Precio3,Precio4,Precio5,TipoLista) VALUES (?,?,'                    9001',1,"
                                            "0,0,0,0,0,'V')"),
                             {Variante(QStringLiteral("1")), Variante(QStringLiteral("Toalla grande"))}))
      << pruebas::ErroresDe(cn).toStdString();
  ASSERT_TRUE(cn.EjecutarSQL(QStringLiteral("UPDATE V_MA_PRECIOS SET PRECIO1=1234.5 WHERE IDARTICULO="
                                            "'                    9001' AND IDLISTA=?"),
                             {Variante(QStringLiteral("1"))}, &afectados))
      << pruebas::ErroresDe(cn).toStdString();
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT CodigoBarra FROM V_MA_ARTICULOS WHERE IdArticulo = '                    9001'"))
                .ATexto(),
            QStringLiteral("7790001"));
  // Precio1 was set from the literal 1234.5; converting it to VARCHAR shows two decimals, hence
  // "1234.50".
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT CONVERT(VARCHAR(20), Precio1) FROM V_MA_PRECIOS WHERE IdLista = '1' AND "
                                      "IdArticulo = '                    9001'"))
                .ATexto(),
            QStringLiteral("1234.50"));
}

}  // namespace
}  // namespace tamblor
