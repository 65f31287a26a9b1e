// The program's SQL forms that no other test runs: each on the demo
// database through AccesoDatos, checked by the rows (or the effect) a user
// expects.
#include "comun/BaseDePrueba.h"

#include "datos/ComponentesDatos.h"
#include "platform/Utilidades.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace tamblor {
namespace {

using pruebas::BaseDePrueba;

// One SQL form to run. After Expandir, each text field may hold {word} keys.
struct CasoForma {
  // The label shown for the case in failure messages.
  const char* tema;
  const char* preparar;   // fixture rows, run first; may be empty
  const char* sentencia;  // the form with realistic values
  const char* verificar;  // the query that shows the effect; empty: the rows of `sentencia`
  const char* columnas;   // the columns shown, by name or "#-1" for the last; empty: all
  const char* esperado;   // "a|b;c|d", "ERROR n", or "-> rows of verificar"
};

// Lets Google Test print a case by its tema when it names or reports a parameter.
void PrintTo(const CasoForma& c, std::ostream* os) { *os << c.tema; }

// {9001} stands for the 25-character key of an article code.
QString Expandir(const char* texto) {
  // Each pass finds the first {word} that remains and replaces it with FormatearCodigo(word, 25).
  // The same expansion is applied to both the SQL and the expected text, so both sides hold the
  // same key.
  QString t = QString::fromUtf8(texto);
  // Built once and shared by all calls.
  static const QRegularExpression clave(QStringLiteral("\\{(\\w+)\\}"));
  // It holds each pass's match.
  QRegularExpressionMatch m;
  // Each replacement changes the text, so it is searched again from the start.
  while ((m = clave.match(t)).hasMatch())
    t.replace(m.capturedStart(), m.capturedLength(), gUtil().FormatearCodigo(m.captured(1), 25));
  // The text with every key replaced.
  return t;
}

// NULL is shown as the word NULL, so it differs from an empty string in the expected text.
QString Texto(const Variante& v) { return v.EsNulo() ? QStringLiteral("NULL") : v.ATexto(); }

// Runs a query and returns its rows as "a|b;c|d". If the query fails, it returns "ERROR n" with
// the native number of the first error instead.
QString Filas(AccesoDatos& cn, const QString& sql, const QString& columnas) {
  // It holds the query's rows.
  Recordset rs;
  // Clearing first makes any error found below belong to this query.
  cn.ConexionADO().Errors().Clear();
  // Failure is judged from the error list, not from the return value.
  cn.AbrirRecordset(sql, rs);
  // Any recorded error makes the result "ERROR n".
  if (cn.ConexionADO().Errors().Count() > 0) {
    // Only the first error's number is reported.
    const long n = cn.ConexionADO().Errors().Item(0).NativeError;
    // Cleared so the next statement starts with no errors.
    cn.ConexionADO().Errors().Clear();
    // The error text replaces the rows.
    return QStringLiteral("ERROR %1").arg(n);
  }
  // One entry per row.
  QStringList filas;
  // Rows are read in the order the query returns them.
  for (; !rs.Eof(); rs.MoveNext()) {
    // The values of the current row.
    QStringList fila;
    // With no column list, every column is shown.
    if (columnas.isEmpty()) {
      // All columns, in the query's order.
      for (int i = 0; i < rs.FieldCount(); ++i) fila << Texto(rs.Fields(i).Value());
    } else {
      // "#-1" takes the last column. It is needed because forms such as SELECT *, ... AS IDUNIDAD
      // hold two columns named IDUNIDAD, so a name alone cannot pick the alias.
      for (const QString& c : columnas.split(u',')) {
        // Other entries pick a column by name.
        fila << Texto(c == QLatin1String("#-1") ? rs.Fields(rs.FieldCount() - 1).Value() : rs.Fields(c).Value());
      }
    }
    // Columns are joined with '|'.
    filas << fila.join(u'|');
  }
  // The recordset is closed before the result is returned.
  cn.CerrarRecordset(rs);
  // Rows are joined with ';', and no rows give an empty string.
  return filas.join(u';');
}

// Takes one CasoForma per instance.
class FormaSql : public ::testing::TestWithParam<CasoForma> {};

// Each case gets a new demo base, so one case's rows cannot reach another.
TEST_P(FormaSql, DaLasFilasQueElUsuarioEspera) {
  // The case this instance runs.
  const CasoForma& c = GetParam();
  // A new demo base for this case.
  BaseDePrueba base({.demo = true});
  // The connection the case runs on.
  AccesoDatos& cn = base.Conexion();
  // A non-empty preparar is run first, and the case stops if it fails.
  if (*c.preparar) {
    ASSERT_TRUE(base.Ejecutar(Expandir(c.preparar)));
  }

  // Keys in the statement are expanded.
  const QString sentencia = Expandir(c.sentencia);
  // The column choice, empty for all.
  const QString columnas = QString::fromUtf8(c.columnas);
  // It is built by one of the two branches below.
  QString resultado;
  // With no verificar, the result is the statement's own rows.
  if (!*c.verificar) {
    resultado = Filas(cn, sentencia, columnas);
  } else {
    // Earlier errors are cleared.
    cn.ConexionADO().Errors().Clear();
    // The return value is ignored; failure is read from the error list.
    cn.EjecutarSQL(sentencia);
    // A failed statement prefixes "ERROR n ".
    if (cn.ConexionADO().Errors().Count() > 0)
      resultado = QStringLiteral("ERROR %1 ").arg(cn.ConexionADO().Errors().Item(0).NativeError);
    // Cleared so the verification query is judged on its own errors.
    cn.ConexionADO().Errors().Clear();
    // "-> " and the rows of the verification query, with its keys expanded too.
    resultado += QStringLiteral("-> ") + Filas(cn, Expandir(c.verificar), columnas);
  }
  // The expected text is also expanded, so {9001} in it matches the code the SQL used.
  EXPECT_EQ(resultado.toStdString(), Expandir(c.esperado).toStdString()) << c.tema << "\n" << sentencia.toStdString();
}

// A towel sold by the unit, its pack and one alternative bar code, and a
// supplier's purchase list that knows it as TB-500.
const char* const kArticulo =
    "INSERT INTO MA_ARTICULOS (IdArticulo, Descripcion, CodigoBarra, CodigoBarraDUN, UD_TTE, CodigoBarra1, UMCB1, "
    "CodigoBarra4, UMCB4, IdUnidad, CodigoArtProveedor, CuentaProveedor) VALUES ('{9001}', 'Toalla de baño', "
    "'7790000090011', '17790000090018', '  12', '7790000090028', '   6', '7790000090035', NULL, '   1', 'TB-500', "
    "'2.1.01')\r\n"
    "INSERT INTO MA_PRECIOS (IdLista, IdArticulo, IdArticuloProveedor, IdUnidad, TipoLista) VALUES ('   3', '{9001}', "
    "'TB-500', '   1', 'C')\r\n"
    "INSERT INTO MA_PRECIOS (IdLista, IdArticulo, IdArticuloProveedor, IdUnidad, TipoLista) VALUES ('   4', '{9001}', "
    "'TB-500', '   1', 'V')";

// Guest 20111222 with reservation 900 (rooms 901 and 902, both open) and
// reservation 901 (room 903 only).
const char* const kReservas =
    "INSERT INTO H_HUESPED (NroDocumento, Nombre) VALUES ('20111222', 'Quiroga, Elsa')\r\n"
    "INSERT INTO H_MA_HABITACIONES (IdHabitacion, Nombre, IdEstado) VALUES (' 901', 'Suite 901', 'R')\r\n"
    "INSERT INTO H_MA_HABITACIONES (IdHabitacion, Nombre, IdEstado) VALUES (' 902', 'Suite 902', 'R')\r\n"
    "INSERT INTO H_MA_HABITACIONES (IdHabitacion, Nombre, IdEstado) VALUES (' 903', 'Suite 903', 'R')\r\n"
    "SET IDENTITY_INSERT H_RESERVAS ON\r\n"
    "INSERT INTO H_RESERVAS (IdReserva, NroDocumento, Desde, Hasta, Estado) VALUES (900, '20111222', "
    "'2024-07-01 14:00:00', '2024-07-04 10:00:00', 'RE')\r\n"
    "INSERT INTO H_RESERVAS (IdReserva, NroDocumento, Desde, Hasta, Estado) VALUES (901, '20111222', "
    "'2024-07-05 14:00:00', '2024-07-06 10:00:00', 'CO')\r\n"
    "SET IDENTITY_INSERT H_RESERVAS OFF\r\n"
    "INSERT INTO H_RESERVAS_DET (IdReserva, IdHabitacion, Finalizada) VALUES (900, ' 901', 0)\r\n"
    "INSERT INTO H_RESERVAS_DET (IdReserva, IdHabitacion, Finalizada) VALUES (900, ' 902', 0)\r\n"
    "INSERT INTO H_RESERVAS_DET (IdReserva, IdHabitacion, Finalizada) VALUES (901, ' 903', 0)";

// Rooms left of each reservation, the headers left, and the state of the
// first room of each.
const char* const kEstadoReservas =
    "SELECT (SELECT COUNT(*) FROM H_RESERVAS_DET WHERE IdReserva = 900), "
    "(SELECT COUNT(*) FROM H_RESERVAS WHERE IdReserva = 900), "
    "(SELECT IdEstado FROM H_MA_HABITACIONES WHERE IdHabitacion = ' 901'), "
    "(SELECT COUNT(*) FROM H_RESERVAS_DET WHERE IdReserva = 901), "
    "(SELECT COUNT(*) FROM H_RESERVAS WHERE IdReserva = 901), "
    "(SELECT IdEstado FROM H_MA_HABITACIONES WHERE IdHabitacion = ' 903')";

// In the reservation cases, kEstadoReservas reads rooms left, header, first room state for 900 and
// then for 901. Cancelling room 901 gives 1|1|L for 900 and leaves 901 as 1|1|R.
const CasoForma kFormas[] = {
    // ---- article search by code, on the articles view --------------------------------------------
    {"articulo por codigo de barras", kArticulo,
     "SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE codigobarra =  '7790000090011'", "",
     "IdArticulo,Descripcion,UDBASE", "{9001}|Toalla de baño|   1"},
    {"articulo por su codigo", kArticulo,
     "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE IDARTICULO = '{9001}'", "", "Descripcion,UDBASE",
     "Toalla de baño|   1"},
    {"articulo que no esta", kArticulo,
     "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE codigobarra =  '{4242}'", "", "Descripcion", ""},
    {"codigo del bulto: la unidad del bulto", kArticulo,
     "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UD_TTE,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRADUN = "
     "'17790000090018'",
     "", "Descripcion,UDBASE,#-1", "Toalla de baño|   1|  12"},
    {"codigo alternativo 1: su unidad", kArticulo,
     "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB1,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRA1 = "
     "'7790000090028'",
     "", "Descripcion,UDBASE,#-1", "Toalla de baño|   1|   6"},
    {"codigo alternativo 4 sin unidad: la del articulo", kArticulo,
     "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB4,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRA4 = "
     "'7790000090035'",
     "", "Descripcion,#-1", "Toalla de baño|   1"},
    {"codigo alternativo 2 que nadie tiene", kArticulo,
     "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB2,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRA2 = "
     "'7790000090028'",
     "", "Descripcion", ""},
    {"codigo del proveedor en su lista de compra", kArticulo,
     "SELECT IDARTICULO,IDARTICULOPROVEEDOR,idunidad as UdBase FROM V_MA_PRECIOS WHERE IDARTICULOPROVEEDOR = 'TB-500' "
     "and IDLISTA = '   3' AND TIPOLISTA = 'C'",
     "", "", "{9001}|TB-500|   1"},
    {"una lista de venta no es de compra", kArticulo,
     "SELECT IDARTICULO,IDARTICULOPROVEEDOR,idunidad as UdBase FROM V_MA_PRECIOS WHERE IDARTICULOPROVEEDOR = 'TB-500' "
     "and IDLISTA = '   4' AND TIPOLISTA = 'C'",
     "", "", ""},
    {"articulo de la lista de compra", kArticulo,
     "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE idarticulo = '{9001}'", "", "Descripcion",
     "Toalla de baño"},
    {"codigo del proveedor en el articulo", kArticulo,
     "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE CodigoArtProveedor = 'tb-500' and CuentaProveedor = "
     "'2.1.01'",
     "", "Descripcion,UDBASE", "Toalla de baño|   1"},

    // ---- accounts ------------------------------------------------------------------------------------
    {"cuenta por su codigo", "", "SELECT * FROM MA_CUENTAS  with(nolock)  WHERE Codigo =  '1.1.01'", "",
     "Codigo,Descripcion", "1.1.01|Caja recepción"},
    {"cuenta por su codigo opcional, sin mayusculas", "",
     "SELECT * FROM MA_CUENTAS  with(nolock)  WHERE CodigoOpcional =  'cajabar'", "", "Codigo,Descripcion",
     "1.1.02|Caja bar"},

    // ---- reservations and their cancellation --------------------------------------------------------
    {"otras habitaciones abiertas de la reserva", kReservas,
     "SELECT * FROM H_RESERVAS_DET WHERE IDRESERVA=900 AND IdHabitacion<>' 901' AND FINALIZADA=0", "", "IdHabitacion",
     " 902"},
    {"la ultima habitacion abierta no tiene otras", kReservas,
     "SELECT * FROM H_RESERVAS_DET WHERE IDRESERVA=901 AND IdHabitacion<>' 903' AND FINALIZADA=0", "", "IdHabitacion",
     ""},
    {"cancelar una de dos habitaciones: queda la reserva", kReservas,
     "DELETE FROM H_RESERVAS_DET WHERE IDRESERVA=900 AND IDHABITACION=' 901'\r\n"
     "UPDATE H_MA_HABITACIONES SET IDESTADO='L' WHERE IDHABITACION=' 901'",
     kEstadoReservas, "", "-> 1|1|L|1|1|R"},
    {"cancelar la ultima habitacion: se va la reserva", kReservas,
     "DELETE FROM H_RESERVAS_DET WHERE IDRESERVA=901 AND IDHABITACION=' 903'\r\n"
     "DELETE FROM H_RESERVAS WHERE IDRESERVA=901\r\n"
     "UPDATE H_MA_HABITACIONES SET IDESTADO='L' WHERE IDHABITACION=' 903'",
     kEstadoReservas, "", "-> 2|1|R|0|0|L"},
    {"cancelar la reserva entera: no se libera ninguna habitacion", kReservas,
     "DELETE FROM H_RESERVAS_DET WHERE IDRESERVA=900\r\nDELETE FROM H_RESERVAS WHERE IDRESERVA=900", kEstadoReservas,
     "", "-> 0|0|R|1|1|R"},

    // ---- statement builder: the malformed texts must fail, never write ------------------------------
    {"UPDATE con condicion vacia", kReservas, "UPDATE H_HUESPED SET Nombre = 'Otro'  WHERE ",
     "SELECT Nombre FROM H_HUESPED WHERE NroDocumento = '20111222'", "", "ERROR 102 -> Quiroga, Elsa"},
    {"INSERT con columna vacia", "", "INSERT INTO H_HUESPED (,NroDocumento) VALUES (,'30111222')",
     "SELECT COUNT(*) FROM H_HUESPED WHERE NroDocumento = '30111222'", "", "ERROR 102 -> 0"},

    // ---- grid ------------------------------------------------------------------------------------------
    // A page that names a column the table lacks must fail with 207, so that
    // the grid falls back to the caller's own statement.
    {"pagina con una columna que no existe, entre corchetes", "",
     "SELECT  [ID], [Apellido]  FROM (SELECT TOP 50 *  FROM H_HUESPED WHERE ID NOT IN (SELECT TOP 0 ID FROM H_HUESPED  "
     ")  ) AS Paginacion  ",
     "", "", "ERROR 207"},
    {"pagina con una columna que no existe, sin corchetes", "",
     "SELECT  ID, Apellido  FROM (SELECT TOP 50 *  FROM H_HUESPED WHERE ID NOT IN (SELECT TOP 0 ID FROM H_HUESPED  )  "
     ") AS Paginacion  ",
     "", "", "ERROR 207"},
    {"busqueda sobre una columna que no existe", "",
     "SELECT COUNT(*) FROM (SELECT [ID], [NroDocumento] FROM H_HUESPED   where  CONVERT(NVARCHAR,[Apellido]) LIKE "
     "'%ana%') AS Conteo",
     "", "", "ERROR 207"},
    // The saved column choice comes back without blanks and with a key that
    // is not ID.
    {"pagina de la eleccion guardada con otra clave", kReservas,
     "SELECT  [Estado],CONVERT(NVARCHAR,[Desde],103)AS[Desde],IdReserva  FROM (SELECT TOP 2 *  FROM H_RESERVAS WHERE "
     "IdReserva NOT IN (SELECT TOP 0 IdReserva FROM H_RESERVAS WHERE NroDocumento = '20111222'    )  and NroDocumento = "
     "'20111222'    ) AS Paginacion WHERE NroDocumento = '20111222'   ",
     "", "", "RE|01/07/2024|900;CO|05/07/2024|901"},
    {"segunda pagina de la eleccion guardada", kReservas,
     "SELECT  [Estado],CONVERT(NVARCHAR,[Desde],103)AS[Desde],IdReserva  FROM (SELECT TOP 1 *  FROM H_RESERVAS WHERE "
     "IdReserva NOT IN (SELECT TOP 1 IdReserva FROM H_RESERVAS WHERE NroDocumento = '20111222'    )  and NroDocumento = "
     "'20111222'    ) AS Paginacion WHERE NroDocumento = '20111222'   ",
     "", "", "CO|05/07/2024|901"},
    {"sonda del selector con una columna que la tabla no tiene", "",
     "SELECT TOP 1 [Estado], [Apellido], [IdReserva] FROM H_RESERVAS", "", "", "ERROR 207"},
};

// Each CasoForma becomes one test, and PrintTo shows its tema when the test names or reports the
// parameter.
INSTANTIATE_TEST_SUITE_P(Formas, FormaSql, ::testing::ValuesIn(kFormas));

}  // namespace
}  // namespace tamblor
