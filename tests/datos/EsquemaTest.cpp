// The hotel schema on SQLite, its demo data and the test fixture.
#include "comun/BaseDePrueba.h"
#include "db/CrearBase.h"
#include "datos/ComponentesDatos.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <set>

namespace tamblor {
namespace {

using pruebas::BaseDePrueba;
using pruebas::ErroresDe;

BaseDePrueba::Opciones ConDemo() {
  BaseDePrueba::Opciones o;
  o.demo = true;
  return o;
}

struct Fila {
  QString documento, nombre, tipo;
};

// Reads every guest as text, ordered by ID so that two bases can be compared row by row. It uses
// EXPECT rather than ASSERT because googletest's ASSERT macros can only be used in functions that
// return void.
std::vector<Fila> Huespedes(AccesoDatos& a) {
  Recordset rs;
  EXPECT_TRUE(a.AbrirRecordset(QStringLiteral("SELECT NroDocumento, Nombre, TipoDocumento FROM H_HUESPED ORDER BY ID"), rs))
      << ErroresDe(a).toStdString();
  std::vector<Fila> filas;
  // Checking Abierto as well as Eof means a failed open gives an empty vector instead of stepping
  // through a recordset that never opened.
  while (rs.Abierto() && !rs.Eof()) {
    // The three fields are read in the same order as the members of Fila: document number, name
    // and document type.
    filas.push_back({rs[QStringLiteral("NroDocumento")].ATexto(), rs[QStringLiteral("Nombre")].ATexto(),
                     rs[QStringLiteral("TipoDocumento")].ATexto()});
    rs.MoveNext();
  }
  return filas;
}

// The check digit test of the tax numbers, written apart from the generator.
bool CuitValido(const QString& n) {
  // Each digit is multiplied by the weight at its position. The last weight is 1, so the final
  // digit adds only itself to the sum.
  static const int pesos[11] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2, 1};
  // Any length other than 11 fails at once, before any digit is read.
  if (n.size() != 11) return false;
  int suma = 0;
  for (int i = 0; i < 11; ++i) {
    // A non-digit character rejects the number before its digitValue can enter the sum.
    if (!n[i].isDigit()) return false;
    suma += n[i].digitValue() * pesos[i];
  }
  // The number is valid when the weighted sum divides by 11. For example, a sum of 154 (14 × 11)
  // passes and 155 fails.
  return suma % 11 == 0;
}

// CrearBase reports trouble as text, and the test requires that text to be empty. The objects are
// then looked up in a separate BaseDePrueba, not in the file just created in dir.
TEST(Esquema, SeCreaSinErroresYTieneCadaObjeto) {
  QTemporaryDir dir;
  // The empty braces pass default options, so demo data is not requested here.
  ASSERT_EQ(datos::CrearBase(dir.path(), QStringLiteral("Hotel"), {}).toStdString(), "");
  EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("Hotel.db"))));

  BaseDePrueba base;
  for (const char* objeto :
       {"H_HUESPED", "VT_RESERVAS", "H_RESERVAS", "H_RESERVAS_DET", "H_MA_HABITACIONES", "H_VT_HABITACIONES",
        "H_TA_TIPOHABITACION", "TA_ESTADOS", "TA_CONDIVA", "TA_TIPODOCUMENTO", "TA_CONFIGURACION", "ta_usuarios",
        "TA_TAREAS", "TA_MENU", "Control_Acceso", "AUX_ERR", "V_TA_Cajas", "TA_CONFIG_FORM", "V_MA_ARTICULOS",
        "VT_MA_ARTICULOS", "STK_MA_ARTICULOS", "V_MA_PRECIOS", "VT_MA_PRECIOS_ARTICULOS", "MA_CUENTAS",
        "ta_cotizacion", "V_MV_FALTANTES", "V_TA_FAMILIAS", "VT_CLIENTES", "VT_PROVEEDORES", "MA_CONTACTOS",
        "V_TA_VENDEDORES", "V_TA_TECNICOS", "V_MA_MANTENIMIENTOS", "V_TA_Tareas", "V_TA_UnidadNegocio",
        "V_TA_DEPOSITO", "V_TA_RUBROS", "V_TA_UNIDAD", "V_TA_TipoArticulo", "V_TA_Bancos", "VT_TA_Cpte",
        "TA_CCOSTO", "MA_POSICIONES", "MA_DESTINATARIOS", "MAPINFO_LOCALIDADES", "VT_MAPINFO_CALLES", "V_MA_EMAIL"}) {
    SCOPED_TRACE(objeto);
    // Each listed table or view must answer a count of zero in a base without demo data.
    // SCOPED_TRACE names the object that failed.
    EXPECT_EQ(base.Contar(QString::fromLatin1(objeto)), 0);
  }
}

TEST(Esquema, LaBaseDeEstadisticasTieneSuConfiguracion) {
  QTemporaryDir dir;
  ASSERT_EQ(datos::CrearBaseEstadisticas(dir.path()).toStdString(), "");
  // The variable is set before connecting, so AccesoDatos opens the statistics base in this
  // folder. It is cleared again at the end of the test.
  qputenv("TAMBLOR_DATOS", dir.path().toUtf8());
  AccesoDatos a;
  a.BaseDatos(QString::fromLatin1(datos::kBaseEstadisticas));
  a.Conectar();
  ASSERT_TRUE(a.Conectado());
  Recordset rs;
  // The query is sent exactly as the program writes it, with(nolock) and the double space
  // included.
  ASSERT_TRUE(a.AbrirRecordset(QStringLiteral("SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'TimeOut'"), rs));
  ASSERT_FALSE(rs.Eof());
  // The field is selected as VALOR but read as "Valor", so the test relies on field lookup
  // ignoring case.
  EXPECT_EQ(rs[QStringLiteral("Valor")].ATexto(), QStringLiteral("360"));
  // The connection is closed before the variable is cleared and before the temporary folder goes
  // away.
  a.Conectado(false);
  qunsetenv("TAMBLOR_DATOS");
}

TEST(Esquema, LosTiposDeclaradosDanLosTiposDeCampo) {
  BaseDePrueba base(ConDemo());
  struct Caso {
    const char* tabla;
    const char* campo;
    int tipo;
  };
  // One case reads through the view VT_RESERVAS, checking that a column keeps its declared type
  // when it passes through a view.
  const Caso casos[] = {
      {"H_HUESPED", "NroDocumento", adtipo::VarWChar}, {"H_RESERVAS", "Desde", adtipo::DBTimeStamp},
      {"H_MA_HABITACIONES", "Precio", adtipo::Currency}, {"H_RESERVAS_DET", "Finalizada", adtipo::Boolean},
      {"VT_RESERVAS", "Desde", adtipo::DBTimeStamp},   {"ta_cotizacion", "Moneda2", adtipo::Currency},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.tabla) + "." + c.campo);
    Recordset rs;
    ASSERT_TRUE(base.Conexion().AbrirRecordset(
        QStringLiteral("SELECT %1 FROM %2").arg(QString::fromLatin1(c.campo), QString::fromLatin1(c.tabla)), rs));
    // Each column's reported type must equal the adtipo constant that its declared type maps to.
    EXPECT_EQ(rs.Fields(0).Type(), c.tipo);
  }
}

TEST(Esquema, ElNumeroDeDocumentoNoSeRepite) {
  BaseDePrueba base;
  base.Ejecutar(QStringLiteral("INSERT INTO H_HUESPED (NroDocumento,Nombre) VALUES ('30111222','Pérez, Ana')"));
  AccesoDatos& a = base.Conexion();
  // The duplicate insert goes straight through AccesoDatos, not base.Ejecutar. Base.Ejecutar would
  // itself fail the test on an error, as the last test in the file shows.
  EXPECT_FALSE(a.EjecutarSQL(QStringLiteral("INSERT INTO H_HUESPED (NroDocumento,Nombre) VALUES ('30111222','Otro')")));
  ASSERT_GE(a.ConexionADO().Errors().Count(), 1);
  // Native error 2627 is the code the data layer reports for the duplicate document number.
  EXPECT_EQ(a.ConexionADO().Errors().Item(0).NativeError, 2627);
  // The error collection is cleared so it is empty for the rest of the test.
  a.ConexionADO().Errors().Clear();
  EXPECT_EQ(base.Contar(QStringLiteral("H_HUESPED")), 1);
}

// Each writable view passes the rows on to its table.
TEST(Esquema, LasVistasEscribiblesLlevanLasFilasASuTabla) {
  struct Caso {
    const char* sentencia;
    const char* control;  // a count over the table that must give 1
  };
  // The cases run in order and depend on each other: article 999 inserted through V_MA_ARTICULOS
  // is the row that later price, rubro and shortage statements refer to. Codes are written padded,
  // as in '   7'.
  const Caso casos[] = {
      {"INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('   7','CAJA 7')",
       "TA_CAJAS WHERE IdCajas = '   7' AND Descripcion = 'CAJA 7'"},
      {"INSERT INTO V_MA_ARTICULOS (IdArticulo,CodigoBarra,Descripcion,IdUnidad,UsaSerie,UsaLote,Exento,Suspendido) "
       "VALUES ('                      999','7790001112223','Toalla de playa','   1',0,0,0,0)",
       "MA_ARTICULOS WHERE IdArticulo = '                      999' AND Moneda = '1' AND IdUnidad = '   1'"},
      {"INSERT INTO V_MA_PRECIOS (IDLISTA,Nombre,IdArticulo,ConIVA,Precio1,Precio2,Precio3,Precio4,Precio5,TipoLista) "
       "VALUES ('   9','Toalla','                      999',1,0,0,0,0,0,'V')",
       "MA_PRECIOS WHERE IdLista = '   9' AND TipoLista = 'V' AND IdMoneda = '1'"},
      {"UPDATE V_MA_PRECIOS SET PRECIO3=1250.5 WHERE IDARTICULO='                      999' AND IDLISTA='   9'",
       "MA_PRECIOS WHERE IdLista = '   9' AND Precio3 = 1250.5"},
      {"UPDATE V_MA_ARTICULOS SET IDRUBRO = '   4' WHERE IDARTICULO = '                      999'",
       "MA_ARTICULOS WHERE IdRubro = '   4'"},
      {"INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) "
       "values('2024-06-11 10:30:00','                      999','Toalla de playa','ADMIN')",
       "MV_FALTANTES WHERE Usuario = 'ADMIN'"},
  };
  BaseDePrueba base;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sentencia);
    // ASSERT stops the loop at the first failed statement, because every later case relies on the
    // rows written before it.
    ASSERT_TRUE(base.Ejecutar(QString::fromUtf8(c.sentencia)));
    // Some controls check columns the statement never set. Moneda = '1' on the article and
    // IdMoneda = '1' on the price must be filled in on the way to the table.
    EXPECT_EQ(base.Contar(QString::fromUtf8(c.control)), 1);
  }
  // The delete goes through the view. The count then shows the table's only price row, the one
  // inserted above, is gone.
  ASSERT_TRUE(base.Ejecutar(QStringLiteral(
      " DELETE FROM V_MA_PRECIOS WHERE IDARTICULO = '                      999' AND IDLISTA='   9'")));
  EXPECT_EQ(base.Contar(QStringLiteral("MA_PRECIOS")), 0);
}

TEST(DatosDemo, TablasDeReferencia) {
  BaseDePrueba base(ConDemo());
  // There are 24 states in all, and both the lowest and the highest code are checked.
  EXPECT_EQ(base.Contar(QStringLiteral("TA_ESTADOS")), 24);
  // LTRIM removes the left padding of the stored key, so the bare code '0' can match.
  EXPECT_EQ(base.Contar(QStringLiteral("TA_ESTADOS WHERE LTRIM(CODIGO)='0'")), 1);
  EXPECT_EQ(base.Contar(QStringLiteral("TA_ESTADOS WHERE LTRIM(CODIGO)='23'")), 1);
  for (const char* d : {"CUIT", "CUIL", "DNI"})
    EXPECT_EQ(base.Contar(QStringLiteral("TA_TIPODOCUMENTO WHERE Descripcion = '%1'").arg(QLatin1String(d))), 1) << d;
  // ClaveCodigo builds the same 4-character key form the table stores, here for code 1 (CUIT);
  // code 3 gives DNI below.
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT Descripcion FROM TA_TIPODOCUMENTO WHERE Codigo = '%1'")
                           .arg(datos::ClaveCodigo(1, 4)))
                .ATexto(),
            QStringLiteral("CUIT"));
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT Descripcion FROM TA_TIPODOCUMENTO WHERE Codigo = '%1'")
                           .arg(datos::ClaveCodigo(3, 4)))
                .ATexto(),
            QStringLiteral("DNI"));
  for (const char* d : {"Responsable Inscripto", "Responsable Monotributo", "Consumidor Final", "Exento", "No Responsable"})
    EXPECT_EQ(base.Contar(QStringLiteral("TA_CONDIVA WHERE Descripcion = '%1'").arg(QLatin1String(d))), 1) << d;
  // Every code is kept in its 4-character key form.
  for (const char* t : {"TA_ESTADOS", "TA_CONDIVA", "TA_TIPODOCUMENTO"}) {
    Recordset rs;
    ASSERT_TRUE(base.Conexion().AbrirRecordset(QStringLiteral("SELECT Codigo FROM ") + QLatin1String(t), rs));
    while (!rs.Eof()) {
      const QString c = rs[QStringLiteral("Codigo")].ATexto();
      // Passing a stored code back through ClaveCodigo must return it unchanged. This proves each
      // code is already in key form.
      EXPECT_EQ(c, datos::ClaveCodigo(c, 4)) << t;
      rs.MoveNext();
    }
  }
  EXPECT_EQ(base.Contar(QStringLiteral("V_TA_Cajas WHERE IdCajas = '%1'").arg(datos::ClaveCodigo(1, 4))), 1);
  // The checks from here on are minimums rather than exact counts, except for the configured value
  // for HESTADO_L.
  EXPECT_GE(base.Contar(QStringLiteral("ta_usuarios")), 3);
  EXPECT_GE(base.Contar(QStringLiteral("H_MA_HABITACIONES")), 20);
  EXPECT_GE(base.Contar(QStringLiteral("V_MA_ARTICULOS")), 20);
  EXPECT_GE(base.Contar(QStringLiteral("MA_CUENTAS")), 10);
  EXPECT_GE(base.Contar(QStringLiteral("ta_cotizacion")), 20);
  EXPECT_EQ(base.Valor(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'HESTADO_L'")).ATexto(),
            QStringLiteral("Libre"));
}

// The demo guests must be at least 300 in number, all with different documents. DNIs must have 7
// or 8 digits and at least one must have 7. CUIT and CUIL numbers must pass the check digit. Names
// must include enough accents, ñ and apostrophes to exercise text handling.
TEST(DatosDemo, HuespedesConDocumentosValidosYNombresReales) {
  BaseDePrueba base(ConDemo());
  const auto filas = Huespedes(base.Conexion());
  ASSERT_GE(filas.size(), 300u);
  // CUIT and CUIL are codes 1 and 2, DNI code 3, each in 4-character key form so it compares with
  // the stored TipoDocumento.
  const QString dni = datos::ClaveCodigo(3, 4), cuit = datos::ClaveCodigo(1, 4), cuil = datos::ClaveCodigo(2, 4);
  static const QRegularExpression dniValido(QStringLiteral("^[0-9]{7,8}$"));
  int dnis = 0, cuits = 0, siete = 0, acentos = 0, enies = 0, apostrofes = 0;
  std::set<QString> vistos;
  for (const auto& f : filas) {
    SCOPED_TRACE(f.documento.toStdString() + " " + f.nombre.toStdString());
    // set::insert returns false in second when the document was already seen, which flags a
    // duplicate.
    EXPECT_TRUE(vistos.insert(f.documento).second);
    if (f.tipo == dni) {
      ++dnis;
      EXPECT_TRUE(dniValido.match(f.documento).hasMatch());
      if (f.documento.size() == 7) ++siete;
    } else if (f.tipo == cuit || f.tipo == cuil) {
      ++cuits;
      EXPECT_TRUE(CuitValido(f.documento));
    }
    if (f.nombre.contains(QRegularExpression(QStringLiteral("[áéíóúÁÉÍÓÚü]")))) ++acentos;
    if (f.nombre.contains(QChar(u'ñ')) || f.nombre.contains(QChar(u'Ñ'))) ++enies;
    if (f.nombre.contains(QLatin1Char('\''))) ++apostrofes;
  }
  EXPECT_GE(dnis, 150);
  EXPECT_GE(cuits, 40);
  EXPECT_GT(siete, 0);
  EXPECT_GT(acentos, 50);
  EXPECT_GT(enies, 5);
  EXPECT_GT(apostrofes, 5);
  // Inside the SQL literal the doubled quote stands for one apostrophe, so the pattern matches
  // names containing D'Angelo.
  EXPECT_EQ(base.Contar(QStringLiteral("H_HUESPED WHERE Nombre LIKE '%D''Angelo%'")) > 0, true);
}

TEST(DatosDemo, LosCodigosDeLosHuespedesExistenEnSusTablas) {
  BaseDePrueba base(ConDemo());
  // IdProvincia may be null and is only checked when set. Condición de IVA, document type,
  // reservation guest and room must always find their row.
  EXPECT_EQ(base.Contar(QStringLiteral("H_HUESPED H WHERE IdProvincia IS NOT NULL AND NOT EXISTS "
                                       "(SELECT 1 FROM TA_ESTADOS E WHERE E.Codigo = H.IdProvincia)")),
            0);
  EXPECT_EQ(base.Contar(QStringLiteral("H_HUESPED H WHERE NOT EXISTS "
                                       "(SELECT 1 FROM TA_CONDIVA E WHERE E.Codigo = H.idCondIva)")),
            0);
  EXPECT_EQ(base.Contar(QStringLiteral("H_HUESPED H WHERE NOT EXISTS "
                                       "(SELECT 1 FROM TA_TIPODOCUMENTO E WHERE E.Codigo = H.TipoDocumento)")),
            0);
  EXPECT_EQ(base.Contar(QStringLiteral("H_RESERVAS R WHERE NOT EXISTS "
                                       "(SELECT 1 FROM H_HUESPED H WHERE H.NroDocumento = R.NroDocumento)")),
            0);
  EXPECT_EQ(base.Contar(QStringLiteral("H_RESERVAS_DET D WHERE NOT EXISTS "
                                       "(SELECT 1 FROM H_MA_HABITACIONES M WHERE M.IdHabitacion = D.IdHabitacion)")),
            0);
}

TEST(DatosDemo, ReservasEnVariosEstadosYAlgunasActivas) {
  BaseDePrueba base(ConDemo());
  for (const char* estado : {"CE", "CA", "OC", "CO", "RE"})
    EXPECT_GT(base.Contar(QStringLiteral("H_RESERVAS WHERE Estado = '%1'").arg(QLatin1String(estado))), 0) << estado;
  // More than 10 reservations must be neither CE nor CA and still unfinished, the same filter the
  // program uses for active ones.
  EXPECT_GT(base.Contar(QStringLiteral("VT_RESERVAS WHERE (ESTADO<>'CE' AND ESTADO<>'CA') AND FINALIZADA=0")), 10);
  // Some reservation holds two rooms, so cancelling one leaves the header.
  EXPECT_GT(base.Contar(QStringLiteral("(SELECT IdReserva FROM H_RESERVAS_DET GROUP BY IdReserva HAVING COUNT(*) > 1) X")),
            0);
  // The delete guard finds the active reservations of a guest that has one.
  const QString doc = base.Valor(QStringLiteral("SELECT TOP 1 NroDocumento FROM VT_RESERVAS WHERE ESTADO = 'OC'")).ATexto();
  // An occupied (OC) reservation must exist, otherwise the delete-guard query below would have no
  // guest to test.
  ASSERT_FALSE(doc.isEmpty());
  EXPECT_GT(base.Contar(QStringLiteral("VT_RESERVAS WHERE NRODOCUMENTO='%1' AND (ESTADO<>'CE' AND ESTADO<>'CA') "
                                       "AND FINALIZADA=0")
                            .arg(doc)),
            0);
}

// Two bases built in separate folders with the same options and fechaBase must yield identical
// guest documents and names in the same order.
TEST(DatosDemo, EsReproducible) {
  QTemporaryDir uno, otro;
  datos::OpcionesDatos o;
  o.demo = true;
  o.fechaBase = QDate(2024, 1, 15);
  ASSERT_EQ(datos::CrearBase(uno.path(), QStringLiteral("Hotel"), o).toStdString(), "");
  ASSERT_EQ(datos::CrearBase(otro.path(), QStringLiteral("Hotel"), o).toStdString(), "");
  // Each call points TAMBLOR_DATOS at its folder before connecting and disconnects before
  // returning, so the second call reads the other base.
  auto leer = [](const QString& carpeta) {
    qputenv("TAMBLOR_DATOS", carpeta.toUtf8());
    AccesoDatos a;
    a.BaseDatos(QStringLiteral("Hotel"));
    a.Conectar();
    auto filas = Huespedes(a);
    a.Conectado(false);
    return filas;
  };
  const auto a = leer(uno.path()), b = leer(otro.path());
  qunsetenv("TAMBLOR_DATOS");
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].documento, b[i].documento);
    EXPECT_EQ(a[i].nombre, b[i].nombre);
  }
}

TEST(DatosDemo, GeneraHuespedesUnicosEnCantidad) {
  BaseDePrueba base(ConDemo());
  const int64_t antes = base.Contar(QStringLiteral("H_HUESPED"));
  // The generator reports trouble as text, which must be empty. Both counts must rise by exactly
  // 5000.
  ASSERT_EQ(datos::GenerarHuespedes(base.Conexion(), 5000, 7).toStdString(), "");
  EXPECT_EQ(base.Contar(QStringLiteral("H_HUESPED")), antes + 5000);
  // Equal distinct and total counts prove the new documents repeat neither each other nor the demo
  // guests already there.
  EXPECT_EQ(base.Contar(QStringLiteral("(SELECT DISTINCT NroDocumento FROM H_HUESPED) X")), antes + 5000);
  // Every document must be 7 to 11 characters long, the span from the shortest DNI to a CUIT.
  EXPECT_EQ(base.Contar(QStringLiteral("H_HUESPED WHERE LEN(NroDocumento) < 7 OR LEN(NroDocumento) > 11")), 0);
}

// The statements the program sends, word for word, run on the demo data.
TEST(DatosDemo, LasSentenciasDelProgramaCorren) {
  // The statements use SQL Server-style syntax such as TOP, with(nolock), LTRIM, SUBSTRING and
  // ISNULL, with the program's spacing and padded keys, and each must open on the demo base.
  const char* sentencias[] = {
      "SELECT TOP 2000 ID,NroDocumento,Nombre,Domicilio,Localidad,Telefonos,Email FROM H_HUESPED",
      "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'CantidadDecimales'",
      "Select * from ta_usuarios  with(nolock)  where Nombre = 'ADMIN'",
      "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS  with(nolock) "
      "INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = 'ADMIN ') AND "
      "(TA_MENU.Proceso LIKE '%tamblor%')",
      "select  top 1 * from AUX_ERR  with(nolock) ",
      "Select * from H_HUESPED where nrodocumento = '1'",
      "SELECT * FROM VT_RESERVAS WHERE NRODOCUMENTO='1' AND (ESTADO<>'CE' AND ESTADO<>'CA') AND FINALIZADA=0",
      "SELECT * FROM H_RESERVAS_DET WHERE IDRESERVA=1 AND IdHabitacion<>' 101' AND FINALIZADA=0",
      "SELECT * FROM H_VT_HABITACIONES",
      "SELECT IdHabitacion,Nombre FROM H_MA_HABITACIONES",
      "SELECT idtipo,descripcion FROM H_TA_TIPOHABITACION",
      "SELECT NroDocumento,Nombre FROM H_HUESPED",
      "SELECT SUBSTRING(clave,9,5) as Codigo,valor FROM TA_CONFIGURACION WHERE CLAVE LIKE 'HESTADO_%'",
      "SELECT * FROM TA_ESTADOS WHERE LTRIM(CODIGO)='4'",
      "SELECT * FROM MA_CUENTAS  with(nolock)  WHERE Codigo =  '1.1.01'",
      "SELECT * FROM MA_CUENTAS  with(nolock)  WHERE CodigoOpcional =  'CAJA'",
      "select top 1 * from ta_cotizacion  with(nolock)  where fecha_hora < '2030-01-01' order by fecha_hora desc",
      "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE IDARTICULO = '                        1'",
      "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UD_TTE,IDUNIDAD) AS IDUNIDAD FROM V_MA_ARTICULOS WHERE CODIGOBARRADUN = 'x'",
      "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 ORDER BY DESCRIPCION",
      "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
      "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
      "SELECT TOP 1000 Descripcion,IdDeposito,UnidadNegocio FROM V_TA_DEPOSITO ORDER BY IDDEPOSITO",
      "SELECT top 1000 STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO,Deposito,Stock,PuntoPedido FROM "
      "STK_MA_ARTICULOS  with(nolock) ",
      "SELECT * FROM VT_MA_PRECIOS_ARTICULOS  with(nolock)  WHERE IDARTICULO = '                        1'  AND "
      "IDLISTA = '   1' AND TIPOLISTA = 'V'",
      "SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios ",
      "SELECT top 1000 LOCALIDAD,PARTIDO,Cod_postal FROM MAPINFO_LOCALIDADES  with(nolock) ",
      "SELECT * FROM TA_CONFIG_FORM WHERE FORMULARIO = 'tamblor' AND USUARIO= 'ADMIN' and Nombre = '@VRDBGRID'",
  };
  BaseDePrueba base(ConDemo());
  for (const char* s : sentencias) {
    SCOPED_TRACE(s);
    Recordset rs;
    // EXPECT rather than ASSERT lets every statement be tried in one run.
    EXPECT_TRUE(base.Conexion().AbrirRecordset(QString::fromUtf8(s), rs)) << ErroresDe(base.Conexion()).toStdString();
    // Even a statement that opens must leave no error behind in the connection's collection.
    EXPECT_EQ(base.Conexion().ConexionADO().Errors().Count(), 0) << ErroresDe(base.Conexion()).toStdString();
  }
}

// A BaseDePrueba points TAMBLOR_DATOS at its own folder and clears it when destroyed. A second one
// therefore starts without the row the first inserted.
TEST(BaseDePruebaComun, CadaPruebaRecibeUnaBaseNueva) {
  {
    BaseDePrueba base;
    base.Ejecutar(QStringLiteral("INSERT INTO TA_CAJAS (IdCajas,Descripcion) VALUES ('   5','Caja 5')"));
    EXPECT_EQ(base.Contar(QStringLiteral("TA_CAJAS")), 1);
    EXPECT_EQ(qgetenv("TAMBLOR_DATOS"), base.Carpeta().toUtf8());
  }
  EXPECT_FALSE(qEnvironmentVariableIsSet("TAMBLOR_DATOS"));
  BaseDePrueba otra;
  EXPECT_EQ(otra.Contar(QStringLiteral("TA_CAJAS")), 0);
}

// With conexionGlobal set, Conexion() is the global connection itself, already connected to the
// new base.
TEST(BaseDePruebaComun, ConectaLaConexionGlobalCuandoSeLePide) {
  BaseDePrueba::Opciones o;
  o.conexionGlobal = true;
  BaseDePrueba base(o);
  EXPECT_EQ(&base.Conexion(), &gConexion());
  EXPECT_TRUE(gConexion().Conectado());
  EXPECT_EQ(base.Contar(QStringLiteral("H_HUESPED")), 0);
}

TEST(BaseDePruebaComun, UnaSentenciaFallidaHaceFallarLaPrueba) {
  BaseDePrueba base;
  // EXPECT_NONFATAL_FAILURE, from gtest-spi, checks that Ejecutar records a nonfatal failure whose
  // message contains the missing table's name, without failing this test.
  EXPECT_NONFATAL_FAILURE(base.Ejecutar(QStringLiteral("INSERT INTO NO_EXISTE (A) VALUES (1)")), "NO_EXISTE");
}

}  // namespace
}  // namespace tamblor
