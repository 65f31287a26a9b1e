/*
 * Maps a code table's name to the columns a lookup on it shows and returns, and can then run that
 * lookup. ColumnasCodigo tests the name, ignoring case, against exact names first and then against
 * three- and six-character prefixes. It writes the description, key and extra columns through one
 * setter. QConsulta calls it, builds "select description,key from table where…" and hands that to
 * the shared lookup object, then reads the chosen code back into CampoCodigo. The lookup runs
 * whenever the query-mask file exists in the program folder; without that file it runs only when
 * bBuscar is set.
 */
#include "lookup/QConsulta.h"

#include "core/MascaraConsultas.h"
#include "lookup/Lib_ClsCons3.h"
#include "platform/Componentes.h"
#include "platform/Programa.h"
#include "platform/Utilidades.h"

#include <QFileInfo>

#include <initializer_list>

namespace tamblor {

namespace {

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool Una(const QString& tabla, std::initializer_list<const char*> nombres) {
  for (const char* n : nombres)
    if (Igual(tabla, QLatin1String(n))) return true;
  return false;
}

// "ID" and the name from `desde` (0-based) on, one final "S" removed.
QString ReglaId(const QString& tabla, int desde) {
  // For V_TA_Bancos with desde 5, resto is Bancos and the S goes, giving IDBanco; V_TA_Deposito
  // has no final S and gives IDDeposito.
  QString resto = tabla.mid(desde);
  if (resto.endsWith(u'S', Qt::CaseInsensitive)) resto.chop(1);
  return QStringLiteral("ID") + resto;
}

}  // namespace

bool ColumnasCodigo(QString& Tabla, QString& CampoDescripcion, QString& CampoCodigo, QString& CampoExtra) {
  // Every matched case returns through this setter, so all three outputs are written together;
  // they are left alone only when no case matches.
  auto fijar = [&](const QString& d, const QString& c, const QString& e) {
    CampoDescripcion = d;
    CampoCodigo = c;
    CampoExtra = e;
    return true;
  };
  const QString t = Tabla;
  // Exact names are tested before the prefix rules at the end, so TA_COMPROBANTES is caught here
  // and renamed to its view rather than getting the generic TA_ columns.
  if (Una(t, {"TA_COMPROBANTES", "V_TA_Cpte"})) {
    Tabla = QStringLiteral("VT_TA_Cpte");
    return fijar(QStringLiteral("Descripcion"), QStringLiteral("Codigo"), QString());
  }
  if (Una(t, {"V_TA_PERCEPCION"})) return fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("IDPERCEPCION"), QString());
  if (Una(t, {"V_TA_RETENCIONES"})) return fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("IDRETENCION"), QString());
  if (Una(t, {"V_TA_UNIDADNEGOCIO"})) return fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"), QString());
  if (Una(t, {"V_ta_PoliticaPrecios"})) return fijar(QStringLiteral("Descripcion"), QStringLiteral("codigo"), QString());
  if (Una(t, {"V_TA_CATEGORIAARTICULO"}))
    return fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("idcategoria"), QString());
  if (Una(t, {"V_TA_Cajas", "V_TA_Bancos", "V_TA_MotivoVta", "V_TA_MotivoCpra", "V_TA_Deposito", "V_TA_Tecnicos",
              "V_TA_Tareas", "V_TA_Unidad", "V_TA_TipoArticulo", "V_TA_Rubros", "V_TA_MotivoStock", "V_TA_CPRA_VTA",
              "V_TA_CATEGORIA", "V_TA_DESTINO", "V_TA_ORIGEN"})) {
    // ReglaId fits most names here; the overrides keep keys the rule would not give: V_TA_Cajas
    // would lose its S and V_TA_CPRA_VTA would give IDCPRA_VTA.
    QString clave = ReglaId(t, 5);
    if (Igual(t, QStringLiteral("V_TA_CPRA_VTA"))) clave = QStringLiteral("IDCOND_CPRA_VTA");
    if (Igual(t, QStringLiteral("V_TA_TipoArticulo"))) clave = QStringLiteral("IDTIPO");
    if (Igual(t, QStringLiteral("V_TA_Cajas"))) clave = QStringLiteral("IDCajas");
    return fijar(Igual(t, QStringLiteral("V_TA_Tecnicos")) ? QStringLiteral("NOMBRE") : QStringLiteral("DESCRIPCION"),
                 clave, QString());
  }
  if (Una(t, {"P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion", "P_TA_CentroMedico",
              "P_TA_FormasDePago", "P_MA_Empresas", "P_TA_ZONARESIDENCIA", "P_TA_ObraSocial", "P_TA_MotivoEgreso",
              "P_TA_Grupos", "P_TA_EstadoBusqueda", "P_TA_Areas", "P_TA_IDIOMAS", "P_TA_TITULOs",
              "P_TA_ESTADOPOSTULANTE", "P_TA_Parentesco", "P_TA_EstadoCivil"})) {
    // P_TA_Areas keeps its S (IDAreas). The rest use the rule, so P_TA_TITULOs also loses its
    // final s, since the check ignores case, and gives IDTITULO.
    const QString clave = Igual(t, QStringLiteral("P_TA_Areas")) ? QStringLiteral("ID") + t.mid(5) : ReglaId(t, 5);
    return fijar(Igual(t, QStringLiteral("P_MA_Empresas")) ? QStringLiteral("NombreEmpresa") : QStringLiteral("Descripcion"),
                 clave, QString());
  }
  if (Una(t, {"P_SINDICATOS"})) return fijar(QStringLiteral("Descripcion"), QStringLiteral("IdSindicato"), QString());
  if (Una(t, {"P_TA_Funciones"})) return fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("ID") + t.mid(5), QString());
  // Read from the third character: TA_Rubros gives IDRubro and TA_Categoria gives IDCategoria.
  // These come before the TA_ prefix rule, which would give CODIGO.
  if (Una(t, {"TA_Categoria", "TA_Deposito", "TA_MotivoStock", "TA_TipoArticulo", "TA_Rubros"}))
    return fijar(QStringLiteral("DESCRIPCION"),
                 Igual(t, QStringLiteral("TA_TipoArticulo")) ? QStringLiteral("IDTIPO") : ReglaId(t, 3), QString());
  if (Una(t, {"P_MA_Clientes"})) return fijar(QStringLiteral("RAZON_SOCIAL"), QStringLiteral("IDCLIENTE"), QString());
  if (Una(t, {"TA_Cpte"}))
    return fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
  if (Una(t, {"V_TA_VENDEDORES"}))
    return fijar(QStringLiteral("NOMBRE"), QStringLiteral("idvendedor"), QStringLiteral("NOMBRE"));
  if (Una(t, {"V_MA_ARTICULOS"})) return fijar(QStringLiteral("DESCRIPCION"), ReglaId(t, 5), QStringLiteral("DESCRIPCION"));
  if (Una(t, {"V_MV_COTIZAR"}))
    return fijar(QStringLiteral("COT_OBSERVACIONES"), QStringLiteral("IDARTICULO"), QStringLiteral("COT_OBSERVACIONES"));
  if (Una(t, {"MA_ARTICULOS"})) return fijar(QStringLiteral("DESCRIPCION"), ReglaId(t, 3), QStringLiteral("DESCRIPCION"));
  if (Una(t, {"MA_MODELOS"})) return fijar(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"));
  if (Una(t, {"MA_CHOFERES"})) return fijar(QStringLiteral("APELLIDO"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRES"));
  if (Una(t, {"MA_DESTINATARIOS"}))
    return fijar(QStringLiteral("NOMBRE"), QStringLiteral("CODIGO"), QStringLiteral("NOMBRE"));
  // The description holds several columns, so the statement QConsulta builds selects all of them
  // plus PATENTE.
  if (Una(t, {"MA_VEHICULOS"}))
    return fijar(QStringLiteral("PATENTE,TIPO_VEHICULO,MARCA,MODELO,TIPO"), QStringLiteral("PATENTE"),
                 QStringLiteral("MODELO"));
  if (Una(t, {"MV_EJERCICIOS"}))
    return fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("PERIODO"), QStringLiteral("DESCRIPCION"));
  if (Una(t, {"TA_USUARIOS"})) return fijar(QStringLiteral("NOMBRE"), QStringLiteral("NOMBRE"), QString());

  // Prefix rules apply to every name not matched above; a name shorter than three or six
  // characters gives a shorter string, which none of these equals.
  const QString tres = t.left(3).toUpper();
  const QString seis = t.left(6).toUpper();
  if (tres == QLatin1String("TA_"))
    return fijar(QStringLiteral("DESCRIPCION"), QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"));
  if (tres == QLatin1String("MA_")) {
    if (seis == QLatin1String("MA_PRO") || seis == QLatin1String("MA_VEN") || seis == QLatin1String("MA_TRA") ||
        seis == QLatin1String("MA_CON") || seis == QLatin1String("MA_AGE"))
      return fijar(QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), QStringLiteral("Razon_Social"));
    if (seis == QLatin1String("MA_CLI"))
      return fijar(QStringLiteral("Razon_Social"), QStringLiteral("Codigo"), QStringLiteral("Codigo_sucursal"));
    return fijar(QStringLiteral("Descripcion"), QStringLiteral("Codigo"), QStringLiteral("Descripcion"));
  }
  // The six characters include the bracket, so a name written as [MA_CA… lands here; the MA_ test
  // above misses it because it begins with the bracket.
  if (seis == QLatin1String("[MA_CA"))
    return fijar(QStringLiteral("nombre"), QStringLiteral("Codigo"), QStringLiteral("nombre"));
  if (seis == QLatin1String("MV_PRO")) return fijar(QStringLiteral("ASUNTO"), QStringLiteral("ID"), QStringLiteral("ASUNTO"));
  // No case matched: nothing is written, and Tabla and the three columns stay as the caller passed
  // them.
  return false;
}

void QConsulta(QString& Tabla, QString& CampoDescripcion, QString& CampoCodigo, QString& CampoExtra, bool bBuscar,
               const QString& sWhere) {
  // The result is ignored: an unknown table keeps the caller's columns and may still be looked up
  // with them.
  ColumnasCodigo(Tabla, CampoDescripcion, CampoCodigo, CampoExtra);
  Lib_ClsCons3& c = gConsultas3();
  QString where = sWhere;
  QString campoBusqueda;

  // The mask file decides the path. When it exists, a lookup runs even with bBuscar false. When it
  // is absent and bBuscar is false, nothing is looked up and CampoCodigo keeps the key column's
  // name.
  const QString mascaras = gUtil().NormalizarRuta(CarpetaPrograma()) + kArchivoMascaras;
  if (QFileInfo(mascaras).isFile()) {
    if (Igual(Tabla, QStringLiteral("VT_CLIENTES")) || Igual(Tabla, QStringLiteral("VT_PROVEEDORES")))
      CampoCodigo = QStringLiteral("CODIGO");
    const QString sql = QStringLiteral("select ") + CampoDescripcion + u',' + CampoCodigo + QStringLiteral(" from ") +
                        Tabla + u' ' + sWhere;
    // The lookup object is global, so the column to return is set right before each search.
    c.CampoDevuelto = CampoCodigo;
    c.ConsultaSearch(Tabla, nullptr, QString(), &campoBusqueda, &where, sql, false, QString());
    // An empty returned value means nothing was chosen, and the key column's name is replaced by
    // "".
    CampoCodigo = c.ValorDevuelto.EsEmpty() ? QString() : c.ValorDevuelto.ATexto();
  } else if (bBuscar) {
    // A blank description would leave the statement as "select ,KEY"; the asterisk makes it
    // "select  * ,KEY from …".
    if (CampoDescripcion.trimmed().isEmpty()) CampoDescripcion = QStringLiteral(" * ");
    c.CampoDevuelto = CampoCodigo;
    // The filter is in the statement already: as Where too it would be
    // appended a second time.
    QString sinWhere;
    // Here the whole statement goes in the first argument and the separate statement argument
    // stays empty, unlike the mask path.
    c.ConsultaSearch(QStringLiteral("select ") + CampoDescripcion + u',' + CampoCodigo + QStringLiteral(" from ") +
                         Tabla + u' ' + sWhere,
                     nullptr, QString(), &campoBusqueda, &sinWhere, QString(), false, QString());
    CampoCodigo = c.ValorDevuelto.EsEmpty() ? QString() : c.ValorDevuelto.ATexto();
  }
}

}  // namespace tamblor
