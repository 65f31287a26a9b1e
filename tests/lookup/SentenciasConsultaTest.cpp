// The statements the lookup class builds, each also run on a fresh database.
#include "EntornoConsultas.h"

#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"

#include "comun/ImprimirQt.h"

namespace tamblor::pruebas {
namespace {

// Fixture with a helper that runs a statement on the main connection and reports its errors as
// text.
class SentenciasConsulta : public EntornoConsultas {
 protected:
  // Opens the statement on the main connection; the error list when it fails.
  QString Ejecutar(const QString& sql) {
    AccesoDatos& cn = gConexion();
    // Earlier errors are cleared first, so the text read back belongs only to this statement; an
    // empty text means the statement ran.
    cn.ConexionADO().Errors().Clear();
    Recordset rs;
    cn.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
    const QString errores = ErroresDe(cn);
    // The recordset is closed before returning, so each case opens its own.
    cn.CerrarRecordset(rs);
    return errores;
  }
};

// One ArmarConsulta case: its inputs, the expected statement, and the search column and filter the
// call leaves in its in/out arguments.
struct Caso {
  const char* nombre;
  std::vector<std::vector<QString>> mascaras;  // empty: no mask file
  QString sql, where, campoBusqueda, opcional;
  QString esperada;
  QString campoFinal;  // the search column the caller ends with
  QString whereFinal;
};

// Each case runs against a removed mask file and writes one only when mascaras is not empty. A
// plain filter is wrapped in blanks and parentheses, so "Suspendido = 0" becomes " (Suspendido =
// 0) ", while a one-character or parenthesized filter stays as given. A mask adds TOP 1000 and
// with(nolock), and orders by the mask's first column or by the given search column.
TEST_F(SentenciasConsulta, TablaDeCasos) {
  // A mask file with one line, none of whose tables is looked up by the cases that use it.
  const std::vector<std::vector<QString>> sinRegistro = {{"VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"}};
  const std::vector<Caso> casos = {
      {"select dado sobre la vista de artículos", {},
       "SELECT IdArticulo,Descripcion FROM V_MA_ARTICULOS", "Suspendido = 0", "", "",
       "SELECT IdArticulo,Descripcion FROM VT_MA_ARTICULOS WHERE  (Suspendido = 0) ", "", " (Suspendido = 0) "},
      {"filtro de un carácter sin envolver", {}, "SELECT Codigo FROM TA_ESTADOS", "1", "", "",
       "SELECT Codigo FROM TA_ESTADOS WHERE 1", "", "1"},
      {"filtro entre paréntesis sin envolver", {}, "SELECT Codigo FROM TA_ESTADOS", "(Codigo = '   1')", "", "",
       "SELECT Codigo FROM TA_ESTADOS WHERE (Codigo = '   1')", "", "(Codigo = '   1')"},
      {"filtro que ya dice where", {}, "SELECT Codigo FROM TA_ESTADOS", " where Codigo = '   1'", "", "",
       "SELECT Codigo FROM TA_ESTADOS ( where Codigo = '   1') ", "", " ( where Codigo = '   1') "},
      {"máscara de clientes", {{"VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|"}}, "VT_CLIENTES", "", "", "",
       "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY "
       "RAZON_SOCIAL",
       "RAZON_SOCIAL", ""},
      {"máscara con columna de búsqueda dada", {{"VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|"}}, "vt_clientes", "",
       "CODIGO", "",
       "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY CODIGO",
       "CODIGO", ""},
      {"máscara de artículos con condición propia", {{"V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|", "Stock > 0"}},
       "V_MA_ARTICULOS", "", "", "",
       "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE Stock > 0 ORDER BY "
       "DESCRIPCION",
       "DESCRIPCION", ""},
      {"máscara sin condición toma el filtro", {{"TA_ESTADOS", "|Descripcion|Codigo|"}}, "TA_ESTADOS",
       "Codigo > '  10'", "", "",
       "SELECT TOP 1000 Descripcion,Codigo FROM TA_ESTADOS  with(nolock)  WHERE  (Codigo > '  10')  ORDER BY "
       "Descripcion",
       "Descripcion", " (Codigo > '  10') "},
      {"máscara cuya lista empieza vacía", {{"TA_ESTADOS", "||Descripcion|Codigo|"}}, "TA_ESTADOS", "", "", "",
       "SELECT TOP 1000 ,Descripcion,Codigo FROM TA_ESTADOS with(nolock) ", "", ""},
      {"sondeo de columnas", sinRegistro, "PRUEBA_SONDEO", "", "", "",
       "SELECT TOP 1000 PRECIO,NOMBRE,CODIGO FROM PRUEBA_SONDEO  ORDER BY NOMBRE", "NOMBRE", ""},
      {"sondeo sin archivo de máscaras", {}, "PRUEBA_SONDEO", "", "CODIGO", "",
       "SELECT TOP 1000 PRECIO,NOMBRE,CODIGO FROM PRUEBA_SONDEO  ORDER BY NOMBRE", "NOMBRE", ""},
      {"depósitos sin filtro", sinRegistro, "V_TA_DEPOSITO", "", "", "",
       "SELECT TOP 1000 Descripcion,IdDeposito,UnidadNegocio FROM V_TA_DEPOSITO  ORDER BY IDDEPOSITO",
       "IDDEPOSITO", ""},
      {"depósitos con filtro", sinRegistro, "V_TA_DEPOSITO", "IdDeposito = '   1'", "", "",
       "SELECT TOP 1000 Descripcion,IdDeposito,UnidadNegocio FROM V_TA_DEPOSITO WHERE   (IdDeposito = '   1')  ORDER "
       "BY IDDEPOSITO",
       "IDDEPOSITO", " (IdDeposito = '   1') "},
      {"sentencia opcional sin registro", sinRegistro, "TA_ESTADOS", "", "", "select Descripcion,Codigo from TA_ESTADOS ",
       "select Descripcion,Codigo from TA_ESTADOS ", "", ""},
  };
  // Table for the column-probe cases. The expected statement lists PRECIO, NOMBRE and CODIGO,
  // leaves out ID, and orders by NOMBRE even when CODIGO was asked for.
  base_.Ejecutar("CREATE TABLE PRUEBA_SONDEO (ID INT, CODIGO VARCHAR(4), NOMBRE NVARCHAR(50), PRECIO MONEY)");
  base_.Ejecutar("INSERT INTO PRUEBA_SONDEO (ID, CODIGO, NOMBRE, PRECIO) VALUES (1, '   1', 'Uno', 10)");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    QFile::remove(Programa() + "consultas.vrd");
    if (!c.mascaras.empty()) EscribirMascaras(c.mascaras);
    QString campo = c.campoBusqueda, where = c.where;
    const SentenciaConsulta s = gConsultas3().ArmarConsulta(c.sql, campo, where, c.opcional);
    EXPECT_TRUE(s.mostrar);
    EXPECT_EQ(s.sql, c.esperada);
    EXPECT_EQ(campo, c.campoFinal);
    EXPECT_EQ(where, c.whereFinal);
    // These two cases are checked as text only; every other statement must also run on the
    // database without errors.
    if (QString(c.nombre) != "filtro que ya dice where" && QString(c.nombre) != "máscara cuya lista empieza vacía") {
      EXPECT_EQ(Ejecutar(s.sql), "");
    }
  }
  // No case raises a message dialog.
  EXPECT_TRUE(dlg_->registros().empty());
}

// TopConsArt sets the TOP count. "50" is used as is, while an empty value, "0" and "abc" fall back
// to 1000.
TEST_F(SentenciasConsulta, LimiteDeFilasDeLaConfiguracion) {
  EscribirMascaras({{"TA_ESTADOS", "|Descripcion|Codigo|"}});
  struct Limite {
    QString valor;
    QString top;
  };
  for (const Limite& l : {Limite{"50", "SELECT TOP 50 "}, Limite{"", "SELECT TOP 1000 "}, Limite{"0", "SELECT TOP 1000 "},
                          Limite{"abc", "SELECT TOP 1000 "}}) {
    Configurar("TopConsArt", l.valor);
    QString campo, where;
    EXPECT_TRUE(gConsultas3().ArmarConsulta("TA_ESTADOS", campo, where, "").sql.startsWith(l.top)) << l.valor.toStdString();
  }
}

// A mask with a single column shows an information warning and opens no list. ValorDevuelto,
// CampoDevuelto, Checks and the caller's list stay as they were.
TEST_F(SentenciasConsulta, MascaraDeUnCampoAvisaYNoMuestra) {
  EscribirMascaras({{"TA_ESTADOS", "|Descripcion|"}});
  Lib_ClsCons3& c = gConsultas3();
  c.CampoDevuelto = "Codigo";
  c.ValorDevuelto = QStringLiteral("previo");
  c.Checks = true;
  QStringList devueltos{"Codigo"};
  c.ConsultaSearch("TA_ESTADOS", &devueltos);
  ASSERT_EQ(dlg_->registros().size(), 1u);
  EXPECT_EQ(dlg_->registros()[0].texto, "Debe configurar la consulta para esta tabla");
  EXPECT_EQ(dlg_->registros()[0].titulo, "Aviso al operador");
  EXPECT_EQ(dlg_->registros()[0].botones, mb::Information);
  // Nothing was shown: the request stays as it was.
  EXPECT_EQ(c.ValorDevuelto.ATexto(), "previo");
  EXPECT_EQ(c.CampoDevuelto, "Codigo");
  EXPECT_TRUE(c.Checks);
  EXPECT_EQ(devueltos, QStringList{"Codigo"});
}

// A statement with its own ORDER BY keeps that order (OrdenarPorLwv false), and one without it
// lets the list sort. The initial filter "Men" selects Mendoza, whose code "  12" is returned.
// Afterwards the class clears CampoDevuelto, Cantidades and the caller's list.
TEST_F(SentenciasConsulta, ElDialogoRecibeLaPeticionYLaClaseSeVacia) {
  struct Caso2 {
    QString sql;
    bool ordenarPorLista;
  };
  for (const Caso2& caso : {Caso2{"SELECT Descripcion,Codigo FROM TA_ESTADOS ORDER BY Codigo", false},
                            Caso2{"SELECT Descripcion,Codigo FROM TA_ESTADOS", true}}) {
    Lib_ClsCons3& c = gConsultas3();
    c.CampoDevuelto = "Codigo";
    QStringList devueltos{"Descripcion"};
    bool visto = false;
    AlMostrar([&](Lib_FrmCons3& f) {
      visto = true;
      EXPECT_EQ(f.OrdenarPorLwv, caso.ordenarPorLista);
      EXPECT_EQ(f.CampoDevuelto, "Codigo");
      EXPECT_EQ(f.CmpsDevueltos, QStringList{"Descripcion"});
      EXPECT_EQ(f.FiltroInicial, "Men");
      EXPECT_EQ(f.gConnString, gConexion().CadenaConexion());
      EXPECT_EQ(f.ListItemsCount(), base_.Contar("TA_ESTADOS"));
      EXPECT_EQ(f.Celda(f.SelectedItem(), 1), "Mendoza");
      EXPECT_EQ(f.Sorted(), caso.ordenarPorLista);
      f.CmdAceptar_Click();
    });
    c.ConsultaSearch(caso.sql, &devueltos, "Men");
    EXPECT_TRUE(visto);
    EXPECT_EQ(c.ValorDevuelto.ATexto(), "  12");
    EXPECT_EQ(c.Valores, QStringList{"Mendoza"});
    EXPECT_TRUE(c.Cantidades.isEmpty());
    EXPECT_TRUE(c.CampoDevuelto.isEmpty());
    EXPECT_TRUE(devueltos.isEmpty());
  }
}

// The final true argument sends the lookup to the installed tree hook, which receives the
// statement, the returned column and the check-box flag. Its result becomes ValorDevuelto and
// Valores, while Checks and CampoDevuelto are reset.
TEST_F(SentenciasConsulta, ArbolPorSuPuntoDeEnganche) {
  PeticionArbol vista;
  InstalarDialogoArbol([&](const PeticionArbol& p) {
    vista = p;
    return ResultadoArbol{Variante("  7"), QStringList{"a", "b"}};
  });
  Lib_ClsCons3& c = gConsultas3();
  c.CampoDevuelto = "Codigo";
  c.Checks = true;
  c.ConsultaSearch("SELECT Descripcion,Codigo FROM TA_ESTADOS", nullptr, "", nullptr, nullptr, "", true);
  // The hook is removed right after the call, before the checks run.
  InstalarDialogoArbol(nullptr);
  EXPECT_EQ(vista.SQL, "SELECT Descripcion,Codigo FROM TA_ESTADOS");
  EXPECT_EQ(vista.CampoDevuelto, "Codigo");
  EXPECT_TRUE(vista.CheckBoxes);
  EXPECT_EQ(c.ValorDevuelto.ATexto(), "  7");
  EXPECT_EQ(c.Valores, (QStringList{"a", "b"}));
  EXPECT_FALSE(c.Checks);
  EXPECT_TRUE(c.CampoDevuelto.isEmpty());
  EXPECT_TRUE(dlg_->registros().empty());
}

}  // namespace
}  // namespace tamblor::pruebas
