// Pick lists, the column-width file and the code-table lookup.
#include "EntornoConsultas.h"

#include "core/MascaraConsultas.h"
#include "datos/AccesoDatos.h"
#include "platform/Componentes.h"
#include "platform/Utilidades.h"
#include "lookup/AnchosConsulta.h"
#include "lookup/QConsulta.h"
#include "lookup/VistaConsulta.h"
#include "platform/Codificacion.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include "comun/ImprimirQt.h"

namespace tamblor::pruebas {
namespace {

using Clase = DialogosGuionados::Registro::Clase;

// Fixture adding helpers that read and write files in the Programa() folder, where the width file
// is kept.
class ListasYAnchos : public EntornoConsultas {
 protected:
  // Returns an empty array when the file cannot be opened, so a missing file compares like an
  // empty one.
  QByteArray Leer(const QString& nombre) {
    QFile f(Programa() + nombre);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Truncates any earlier content; the ASSERT stops the test when the file cannot be opened for
  // writing.
  void Escribir(const QString& nombre, const QByteArray& contenido) {
    QFile f(Programa() + nombre);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenido);
  }
};

// Nine options: Costo, then Precio1 to Precio8.
Coleccion Clases() {
  Coleccion c{Variante("Costo")};
  for (int n = 1; n <= 8; ++n) c.emplace_back(QStringLiteral("Precio%1").arg(n));
  return c;
}

// MenuOpciones shows the options in a one-column list titled with the caption. It returns the
// accepted text, or "" on cancel. The options may be given flat or nested as the single element of
// the collection.
TEST_F(ListasYAnchos, ClasesDePrecio) {
  Lib_ClsCons3& c = gConsultas3();
  // A screen width of 1366 × 15 is set before showing, so the width rule is not bounded by the
  // real screen.
  gConsultas3().AntesDeMostrar = [](Lib_FrmCons3& f) { f.AnchoPantalla(1366 * 15); };
  struct Caso {
    Coleccion opciones;
  };
  // The options as they are, or nested as the only element.
  auto anidadas = std::make_shared<Coleccion>(Clases());
  for (const Coleccion& opciones : {Clases(), Coleccion{Variante(anidadas)}}) {
    AlMostrar([](Lib_FrmCons3& f) {
      EXPECT_EQ(f.windowTitle(), "Clases de Precios");
      EXPECT_FALSE(f.CmdNueva()->isVisibleTo(&f));
      EXPECT_FALSE(f.CheckBoxes);
      ASSERT_EQ(f.ListItemsCount(), 9);
      EXPECT_EQ(f.ColumnHeader(1), "Clases de Precios");
      EXPECT_EQ(f.Celda(1, 1), "Costo");
      EXPECT_EQ(f.Celda(9, 1), "Precio8");
      // The title is the longest text: 17 characters of 120 twips.
      EXPECT_EQ(f.width(), 2040 / 15);
      // "precio3" selects Precio3 regardless of case, and accepting returns it.
      f.CmbSearch(0)->setText("precio3");
      f.CmdAceptar_Click();
    });
    EXPECT_EQ(c.MenuOpciones("Clases de Precios", opciones), "Precio3");
  }
  AlMostrar([](Lib_FrmCons3& f) { f.CmdCancelar_Click(); });
  EXPECT_EQ(c.MenuOpciones("Clases de Precios", Clases()), "");
  // A narrow screen bounds the width.
  c.AntesDeMostrar = {};
  AlMostrar([](Lib_FrmCons3& f) { f.CmdCancelar_Click(); });
  // With a 300-character title, the form must stay no wider than the screen width divided by 15.
  c.AntesDeMostrar = [](Lib_FrmCons3& f) { EXPECT_LE(f.width(), qRound(f.AnchoPantalla() / 15)); };
  c.MenuOpciones(QString(300, u'x'), Clases());
  c.AntesDeMostrar = {};
}

// A single option still opens the dialog, and accepting returns that option.
TEST_F(ListasYAnchos, UnaSolaOpcionSeMuestra) {
  AlMostrar([](Lib_FrmCons3& f) {
    ASSERT_EQ(f.ListItemsCount(), 1);
    f.CmdAceptar_Click();
  });
  EXPECT_EQ(gConsultas3().MenuOpciones("Uno", Coleccion{Variante("Sola")}), "Sola");
}

// CheckOpciones reads the first character of each element as its mark: "1" starts checked, while
// "0" and "x" do not, and the rest of the element is the shown text. Accepting returns "", fills
// Valores with the checked texts and leaves ValorDevuelto untouched.
TEST_F(ListasYAnchos, CheckOpcionesConSusMarcas) {
  Lib_ClsCons3& c = gConsultas3();
  c.ValorDevuelto = QStringLiteral("intacto");
  c.AntesDeMostrar = [](Lib_FrmCons3& f) { f.AnchoPantalla(1366 * 15); };
  AlMostrar([](Lib_FrmCons3& f) {
    EXPECT_TRUE(f.CheckBoxes);
    EXPECT_TRUE(f.CmdTodos()->isVisibleTo(&f));
    ASSERT_EQ(f.ListItemsCount(), 3);
    EXPECT_EQ(f.Celda(1, 1), "Primera");
    EXPECT_TRUE(f.Checked(1));
    EXPECT_FALSE(f.Checked(2));
    EXPECT_FALSE(f.Checked(3));
    // The longest element with its flag character: 15 characters.
    EXPECT_EQ(f.width(), 15 * 120 / 15);
    f.Checked(3, true);
    f.CmdAceptar_Click();
  });
  EXPECT_EQ(c.CheckOpciones("Elija", {}, Coleccion{Variante("1Primera"), Variante("0Segunda opción"), Variante("xTercera")}), "");
  c.AntesDeMostrar = {};
  EXPECT_EQ(c.Valores, (QStringList{"Primera", "Tercera"}));
  EXPECT_EQ(c.ValorDevuelto.ATexto(), "intacto");
}

// A missing file gives one OK-only message and returns "". A file written in the ANSI code page
// lists one row per CRLF line, including the empty third line, and the final line break adds no
// fourth row.
TEST_F(ListasYAnchos, ConsultaDesdeArchivo) {
  Lib_ClsCons3& c = gConsultas3();
  EXPECT_EQ(c.ConsultaDesdeArchivo("Lineas", Programa() + "no.txt"), "");
  ASSERT_EQ(dlg_->registros().size(), 1u);
  EXPECT_EQ(dlg_->registros()[0].texto, "No existe el archivo " + Programa() + "no.txt que desea consultar consulta ");
  EXPECT_EQ(dlg_->registros()[0].botones, mb::OKOnly);

  Escribir("lineas.txt", CodificarAnsi("uno\r\nDos líneas\r\n\r\n"));
  AlMostrar([](Lib_FrmCons3& f) {
    ASSERT_EQ(f.ListItemsCount(), 3);
    EXPECT_EQ(f.Celda(2, 1), "Dos líneas");
    EXPECT_EQ(f.Celda(3, 1), "");
    f.SelectedItem(2);
    f.CmdAceptar_Click();
  });
  // Row 2 is selected, so its text is returned; a "," is passed as the third argument, and the
  // lines contain no comma.
  EXPECT_EQ(c.ConsultaDesdeArchivo("Lineas", Programa() + "lineas.txt", ","), "Dos líneas");
}

// Each row pairs column widths and a screen width with the layout CalcularDisposicion must return.
// In the first row the widths add up to 4500, which is barra. lista and campos add 360, giving
// 4860, and the form adds 280 more, giving 5140. In the third row that form width, 20640, exceeds
// the 20360 screen and becomes 19880. With a 20721 screen, the fourth row keeps 20640.
TEST_F(ListasYAnchos, DisposicionDesdeLosAnchos) {
  struct Caso {
    std::vector<double> anchos;
    double pantalla;
    double lista, campos, barra;
    int max;
    double formulario;
  };
  const std::vector<Caso> casos = {
      {{1000, 2000, 1500}, 20490, 4860, 4860, 4500, 3204, 5140},
      {{20000, 15000}, 60000, 35360, 35360, 35000, 32700, 35640},
      {{19000, 1000}, 20360, 20360, 20360, 20000, 12504, 19880},
      {{19000, 1000}, 20721, 20360, 20360, 20000, 12504, 20640},
  };
  for (const Caso& c : casos) {
    const Disposicion d = CalcularDisposicion(c.anchos, c.pantalla);
    EXPECT_DOUBLE_EQ(d.lista, c.lista);
    EXPECT_DOUBLE_EQ(d.campos, c.campos);
    EXPECT_DOUBLE_EQ(d.barra, c.barra);
    EXPECT_EQ(d.maxBarra, c.max);
    EXPECT_DOUBLE_EQ(d.formulario, c.formulario);
  }
  // Each box starts at the running sum of the widths before it (0, 1000, 3000) and is 50 narrower
  // than its column.
  const Disposicion d = CalcularDisposicion({1000, 2000, 1500}, 20490);
  EXPECT_EQ(d.izquierdas, (std::vector<double>{0, 1000, 3000}));
  EXPECT_EQ(d.anchosCajas, (std::vector<double>{950, 1950, 1450}));
}

TEST_F(ListasYAnchos, ArchivoDeAnchos) {
  // Read back: "." and "," both, later lines win, a short line stops.
  Escribir("CONSULTASLEN.VRD", "\"A\",\"1|2|\"\r\n\"ta_estados\",\"1500,5|900|\"\r\n\"TA_ESTADOS\",\"1600.5|\"\r\n"
                               "\"TA_ESTADOS\",\"10|20|\"\r\n");
  std::vector<double> anchos{0, 0};
  // Names match without regard to case. "ta_estados" sets 1500.5 and 900. "TA_ESTADOS" then sets
  // the first width to 1600.5 and, having a single value, stops the reading, so the last line's 10
  // and 20 are never used.
  LeerAnchos(Programa(), "TA_ESTADOS", anchos);
  EXPECT_EQ(anchos, (std::vector<double>{1600.5, 900}));

  // Saving keeps the other tables' lines and puts this one last.
  Escribir("CONSULTASLEN.VRD", "\"A\",\"1|2|\"\r\n\"T\",\"5|\"\r\n\"B\",\"3|\"\r\n");
  // Saving rounds each width (1234.4 to 1234, 800.6 to 801) and drops the "T" line because "t"
  // matches it without case. It also leaves no CONSULTASLEN.AUX behind.
  GrabarAnchosArchivo(Programa(), "t", {1234.4, 800.6});
  EXPECT_EQ(Leer("CONSULTASLEN.VRD"), "\"A\",\"1|2|\"\r\n\"B\",\"3|\"\r\n\"t\",\"1234|801|\"\r\n");
  EXPECT_FALSE(QFileInfo::exists(Programa() + "CONSULTASLEN.AUX"));

  QFile::remove(Programa() + "CONSULTASLEN.VRD");
  // With no file at all, saving creates one holding just this table's line.
  GrabarAnchosArchivo(Programa(), "T", {10});
  EXPECT_EQ(Leer("CONSULTASLEN.VRD"), "\"T\",\"10|\"\r\n");

  // A copy that cannot be written leaves the file as it was.
  ASSERT_TRUE(QDir().mkpath(Programa() + "CONSULTASLEN.AUX"));
  // A directory holding the CONSULTASLEN.AUX name makes the save throw Error.
  EXPECT_THROW(GrabarAnchosArchivo(Programa(), "T", {20}), Error);
  EXPECT_EQ(Leer("CONSULTASLEN.VRD"), "\"T\",\"10|\"\r\n");
}

// Widths from the file apply on load. 3000 shows as a 200-unit first header section, the list
// width is 4500 plus 360, and the second box is (1500 − 50) / 15 rounded, which gives 97.
TEST_F(ListasYAnchos, ElDialogoCargaYGrabaSusAnchos) {
  Escribir("CONSULTASLEN.VRD", "\"TA_ESTADOS\",\"3000|1500|\"\r\n");
  Lib_ClsCons3& c = gConsultas3();
  AlMostrar([](Lib_FrmCons3& f) {
    EXPECT_DOUBLE_EQ(f.ColumnWidth(1), 3000);
    EXPECT_DOUBLE_EQ(f.ColumnWidth(2), 1500);
    EXPECT_EQ(f.ListView1()->header()->sectionSize(0), 200);
    EXPECT_DOUBLE_EQ(f.AnchoLista(), 4860);
    EXPECT_EQ(f.CmbSearch(1)->width(), qRound(1450 / 15.0));
    // With GrabarCfg set, even a cancelled dialog writes the changed widths, here 2250 for the
    // second column.
    f.ColumnWidth(2, 2250);
    f.GrabarCfg = true;
    f.CmdCancelar_Click();
  });
  c.ConsultaSearch("SELECT Descripcion, Codigo FROM TA_ESTADOS");
  EXPECT_EQ(Leer("CONSULTASLEN.VRD"), "\"TA_ESTADOS\",\"3000|2250|\"\r\n");

  // Without GrabarCfg nothing is written.
  AlMostrar([](Lib_FrmCons3& f) {
    f.ColumnWidth(2, 900);
    f.CmdCancelar_Click();
  });
  c.ConsultaSearch("SELECT Descripcion, Codigo FROM TA_ESTADOS");
  EXPECT_EQ(Leer("CONSULTASLEN.VRD"), "\"TA_ESTADOS\",\"3000|2250|\"\r\n");
}

// ColumnasCodigo takes the table name and the description, code and extra column names by
// reference. A known table sets all three and may rename the table, as TA_COMPROBANTES and
// V_TA_Cpte become VT_TA_Cpte. Unknown names, bracketed or not, keep the "d", "c" and "e" the loop
// seeds.
TEST_F(ListasYAnchos, TablasDeCodigos) {
  struct Caso {
    QString tabla;
    QString tablaFinal, descripcion, codigo, extra;
  };
  const std::vector<Caso> casos = {
      {"V_TA_Rubros", "V_TA_Rubros", "DESCRIPCION", "IDRubro", ""},
      {"V_TA_Tareas", "V_TA_Tareas", "DESCRIPCION", "IDTarea", ""},
      {"V_TA_Tecnicos", "V_TA_Tecnicos", "NOMBRE", "IDTecnico", ""},
      {"v_ta_cajas", "v_ta_cajas", "DESCRIPCION", "IDCajas", ""},
      {"V_TA_CPRA_VTA", "V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", ""},
      {"V_TA_TipoArticulo", "V_TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
      {"P_TA_IDIOMAS", "P_TA_IDIOMAS", "Descripcion", "IDIDIOMA", ""},
      {"P_TA_Areas", "P_TA_Areas", "Descripcion", "IDAreas", ""},
      {"P_TA_FormasDePago", "P_TA_FormasDePago", "Descripcion", "IDFormasDePago", ""},
      {"P_MA_Empresas", "P_MA_Empresas", "NombreEmpresa", "IDEmpresa", ""},
      {"P_TA_Funciones", "P_TA_Funciones", "DESCRIPCION", "IDFunciones", ""},
      {"P_SINDICATOS", "P_SINDICATOS", "Descripcion", "IdSindicato", ""},
      {"TA_Rubros", "TA_Rubros", "DESCRIPCION", "IDRubro", ""},
      {"TA_TipoArticulo", "TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
      {"TA_COMPROBANTES", "VT_TA_Cpte", "Descripcion", "Codigo", ""},
      {"V_TA_Cpte", "VT_TA_Cpte", "Descripcion", "Codigo", ""},
      {"TA_Cpte", "TA_Cpte", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
      {"V_TA_VENDEDORES", "V_TA_VENDEDORES", "NOMBRE", "idvendedor", "NOMBRE"},
      {"V_MA_ARTICULOS", "V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
      {"MA_ARTICULOS", "MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
      {"MA_VEHICULOS", "MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO", "PATENTE", "MODELO"},
      {"TA_USUARIOS", "TA_USUARIOS", "NOMBRE", "NOMBRE", ""},
      {"TA_ESTADOS", "TA_ESTADOS", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
      {"ta_condiva", "ta_condiva", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
      {"MA_Proveedores", "MA_Proveedores", "Razon_Social", "Codigo", "Razon_Social"},
      {"MA_CLIENTES_X", "MA_CLIENTES_X", "Razon_Social", "Codigo", "Codigo_sucursal"},
      {"MA_MARCAS", "MA_MARCAS", "Descripcion", "Codigo", "Descripcion"},
      {"[MA_CAMIONES]", "[MA_CAMIONES]", "nombre", "Codigo", "nombre"},
      {"MV_PROYECTOS", "MV_PROYECTOS", "ASUNTO", "ID", "ASUNTO"},
      {"MV_OTRA", "MV_OTRA", "d", "c", "e"},
      {"[MA_OTRA]", "[MA_OTRA]", "d", "c", "e"},
  };
  for (const Caso& c : casos) {
    QString tabla = c.tabla, d = "d", k = "c", e = "e";
    ColumnasCodigo(tabla, d, k, e);
    EXPECT_EQ(tabla, c.tablaFinal) << c.tabla.toStdString();
    EXPECT_EQ(d, c.descripcion) << c.tabla.toStdString();
    EXPECT_EQ(k, c.codigo) << c.tabla.toStdString();
    EXPECT_EQ(e, c.extra) << c.tabla.toStdString();
  }
}

// QConsulta writes the chosen code back into k: typing "Cha" picks the state whose code is "   6".
TEST_F(ListasYAnchos, QConsultaMuestraYDevuelveElCodigo) {
  // With the mask file: the table's statement, whatever bBuscar says.
  CrearMascaraConsultas();
  QString sql;
  // The hook captures the statement the dialog starts with.
  gConsultas3().AntesDeMostrar = [&](Lib_FrmCons3& f) { sql = f.SentenciaInicial(); };
  AlMostrar([](Lib_FrmCons3& f) {
    EXPECT_EQ(f.CampoDevuelto, "CODIGO");
    f.CmbSearch(0)->setText("Cha");
    f.CmdAceptar_Click();
  });
  QString tabla = "TA_ESTADOS", d, k, e;
  // While the mask file exists, the dialog opens even with bBuscar false.
  QConsulta(tabla, d, k, e, false, "");
  EXPECT_EQ(sql.trimmed(), "select DESCRIPCION,CODIGO from TA_ESTADOS");
  EXPECT_EQ(k, "   6");

  // A cancelled lookup loses the column name.
  AlMostrar([](Lib_FrmCons3& f) { f.CmdCancelar_Click(); });
  tabla = "TA_ESTADOS";
  QConsulta(tabla, d, k, e, false, "");
  EXPECT_EQ(k, "");

  // Without it: only with bBuscar, and a table that matches nothing keeps the
  // caller's columns.
  QFile::remove(Programa() + kArchivoMascaras);
  dlg_->Limpiar();
  tabla = "TA_ESTADOS";
  // Without the mask file and with bBuscar false, no dialog and no message appear. k ends as
  // CODIGO, the code column that ColumnasCodigo gives TA_ESTADOS.
  QConsulta(tabla, d, k, e, false, "");
  EXPECT_TRUE(dlg_->registros().empty());
  EXPECT_EQ(k, "CODIGO");
  AlMostrar([](Lib_FrmCons3& f) {
    f.CmbSearch(0)->setText("Cha");
    f.CmdAceptar_Click();
  });
  tabla = "PRUEBA";
  d = "Descripcion";
  k = "Codigo";
  base_.Ejecutar("CREATE TABLE PRUEBA (Codigo VARCHAR(4), Descripcion NVARCHAR(20))");
  base_.Ejecutar("INSERT INTO PRUEBA VALUES ('X', 'Chaqueta')");
  // PRUEBA matches no known table, so the caller's Descripcion and Codigo build the statement.
  QConsulta(tabla, d, k, e, true, "");
  gConsultas3().AntesDeMostrar = {};
  EXPECT_EQ(sql.trimmed(), "select Descripcion,Codigo from PRUEBA");
  EXPECT_EQ(k, "X");
}

TEST_F(ListasYAnchos, QConsultaSinMascarasConFiltroLoAplicaUnaVez) {
  // Without the mask file the filter goes in the statement once, and the
  // statement runs.
  QFile::remove(Programa() + kArchivoMascaras);
  QString sql;
  int filas = 0;
  gConsultas3().AntesDeMostrar = [&](Lib_FrmCons3& f) { sql = f.SentenciaInicial(); };
  AlMostrar([&](Lib_FrmCons3& f) {
    filas = f.ListItemsCount();
    f.CmbSearch(0)->setText("Cha");
    f.CmdAceptar_Click();
  });
  QString tabla = "TA_ESTADOS", d, k, e;
  // The filter appears once after the table name. The row count equals the database count under
  // the same condition and is above zero, so the statement really ran.
  QConsulta(tabla, d, k, e, true, "WHERE Codigo > '   5'");
  gConsultas3().AntesDeMostrar = {};
  EXPECT_EQ(sql.trimmed(), "select DESCRIPCION,CODIGO from TA_ESTADOS WHERE Codigo > '   5'");
  EXPECT_EQ(filas, base_.Contar("TA_ESTADOS WHERE Codigo > '   5'"));
  EXPECT_GT(filas, 0);
  EXPECT_EQ(k, "   6");
  EXPECT_TRUE(dlg_->Mensajes().empty());
}

}  // namespace
}  // namespace tamblor::pruebas
