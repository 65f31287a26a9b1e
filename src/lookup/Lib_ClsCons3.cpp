/*
 * Builds a lookup's SELECT statement and shows its rows, either through a replaceable tree-dialog
 * hook or in a Lib_FrmCons3 list, then copies the picked values back into ValorDevuelto, Valores
 * and Cantidades. ArmarConsulta takes the statement from three sources in turn: text that already
 * holds SELECT, a matching record of the lookup mask file, or the table's own columns probed on
 * one row. The same list form also serves pick lists built from in-memory options or from the
 * lines of a text file. The constructor reads the stock-display, stock-level and LIKE settings
 * that list lookups pass on, and gConsultas3 makes sure the program-wide lookup object is of this
 * class.
 */
#include "lookup/Lib_ClsCons3.h"

#include "core/Configuracion.h"
#include "core/MascaraConsultas.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "platform/Codificacion.h"
#include "platform/Componentes.h"
#include "platform/Dialogos.h"
#include "platform/Error.h"
#include "platform/Utilidades.h"

#include <QFile>
#include <QGuiApplication>
#include <QPushButton>

#include <memory>

namespace tamblor {

namespace {

// The tree hook lives in a function-local static, set on first use to MostrarArbolConsulta.
DialogoArbol& Arbol() {
  static DialogoArbol d = MostrarArbolConsulta;
  return d;
}

bool Contiene(const QString& texto, const QString& buscado) { return texto.contains(buscado, Qt::CaseInsensitive); }

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Configuration values of the colours: the empty text becomes 0; the blank
// of a missing key stays.
Variante Nivel(const QString& clave) {
  const QString v = Cfg(clave);
  return v.isEmpty() ? Variante(0) : Variante(v);
}

QString Limpio(const QString& campo) {
  // Mask records are fixed-width, so their fields go through QuitarCaracteres with characters 0
  // and 255 and are trimmed before being compared or joined into SQL.
  return gUtil().QuitarCaracteres(campo, QString(QChar(0)), QString(QChar(255))).trimmed();
}

}  // namespace

void InstalarDialogoArbol(DialogoArbol dialogo) {
  // An empty hook brings back the default rather than leaving the tree lookup with nothing to
  // call.
  Arbol() = dialogo ? std::move(dialogo) : DialogoArbol(MostrarArbolConsulta);
}

Lib_ClsCons3::Lib_ClsCons3() {
  // usaLike_ is true only for the value SI, in any letter case.
  EjecutarIgnorando({
      [&] { MuestraStock = Cfg(QStringLiteral("MostrarStockenConsultas")); },
      [&] { StkNivel1 = Nivel(QStringLiteral("Stk_Nivel1")); },
      [&] { StkNivel2 = Nivel(QStringLiteral("Stk_Nivel2")); },
      [&] { StkNivel3 = Nivel(QStringLiteral("Stk_Nivel3")); },
      [&] { StkNivel4 = Nivel(QStringLiteral("Stk_Nivel4")); },
      [&] { usaLike_ = Igual(Cfg(QStringLiteral("UsaConsultaLike")), QStringLiteral("SI")); },
  });
}

Lib_ClsCons3::~Lib_ClsCons3() = default;

// ---- The statement ----

SentenciaConsulta Lib_ClsCons3::ArmarConsulta(const QString& SQL, QString& CampoBusqueda, QString& Where,
                                              const QString& SentenciaOpcional) {
  // A Where of two or more non-blank characters is wrapped as " (...) " unless it already begins
  // with '('; "A=1 OR B=2" becomes " (A=1 OR B=2) ".
  if (Where.trimmed().size() > 1 && !Where.startsWith(u'(')) Where = QStringLiteral(" (") + Where + QStringLiteral(") ");

  int n = 0;
  EjecutarIgnorando({[&] {
    const auto v = RedondearEntero(ValorNumerico(Cfg(QStringLiteral("TopConsArt"))), 32);
    n = v ? static_cast<int>(*v) : 0;
  }});
  // TopConsArt rounded to an integer gives the row limit; a missing, unreadable or zero value
  // gives 1000.
  if (n == 0) n = 1000;

  // Any text containing SELECT, in any case, is taken as a full statement. The TOP limit is not
  // applied, the article view is swapped for VT_MA_ARTICULOS, and Where is appended, prefixed with
  // WHERE unless it already contains that word.
  if (Contiene(SQL, QStringLiteral("SELECT"))) {
    QString sql = SQL;
    if (Contiene(sql, QStringLiteral("V_MA_ARTICULOS")))
      sql = gUtil().ReemplazarTexto(sql, QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("VT_MA_ARTICULOS"));
    if (!Where.trimmed().isEmpty()) {
      QString filtro = Where;
      if (!Contiene(filtro, QStringLiteral("WHERE"))) filtro = QStringLiteral(" WHERE ") + filtro;
      sql += filtro;
    }
    return {sql, true};
  }
  // When the mask yields no statement, the table probe below is used instead.
  if (gUsarMascarasConsultas) {
    std::optional<SentenciaConsulta> s;
    EjecutarIgnorando({[&] { s = DesdeMascara(SQL, CampoBusqueda, Where, n); }});
    if (s) return *s;
  }
  return {DesdeTabla(SQL, CampoBusqueda, Where, SentenciaOpcional, n), true};
}

std::optional<SentenciaConsulta> Lib_ClsCons3::DesdeMascara(const QString& SQL, QString& CampoBusqueda,
                                                            const QString& Where, int n) {
  // A missing or unopenable mask file gives nullopt, so ArmarConsulta falls back to the table.
  if (!ExisteArchivo(gRutaMascaraConsultas)) return std::nullopt;
  QFile f(gRutaMascaraConsultas);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QString buscada = SQL.trimmed();
  for (;;) {
    // The file is a run of fixed-length records read in order; a short read means the end, and
    // reaching it without a match gives nullopt.
    const QByteArray b = f.read(RegistroMascara::kLargo);
    if (b.size() < RegistroMascara::kLargo) return std::nullopt;
    const RegistroMascara r = RegistroMascara::DesdeBytes(b);
    // The first record whose cleaned table name equals the trimmed SQL, in any case, is used.
    if (!Igual(Limpio(r.Tabla), buscada)) continue;
    f.close();

    QString tabla = Limpio(r.Tabla);
    // Fields stored with '|' between them become a comma list with one leading and one trailing
    // comma removed; an empty list means "*".
    QString campos = gUtil().Reemplazar(Limpio(r.Campos), QStringLiteral("|"), QStringLiteral(",")).trimmed();
    if (campos.startsWith(u',')) campos.remove(0, 1);
    if (campos.endsWith(u',')) campos.chop(1);
    if (campos.trimmed().isEmpty()) campos = QStringLiteral("*");

    // Without a search field, the first listed field becomes it. A list of one field, "*"
    // included, cannot supply one, so the operator is told and mostrar false makes ConsultaSearch
    // show nothing.
    if (CampoBusqueda.isEmpty()) {
      if (!campos.contains(u',')) {
        MsgBox(QStringLiteral("Debe configurar la consulta para esta tabla"), mb::Information,
               QStringLiteral("Aviso al operador"));
        return SentenciaConsulta{QString(), false};
      }
      CampoBusqueda = campos.left(campos.indexOf(u','));
    }

    // The record's own condition wins, then the caller's Where. Failing both, the client and
    // supplier views get a default, and so does the article view, which is also swapped for
    // VT_MA_ARTICULOS.
    QString condicion = Limpio(r.Condicion);
    if (condicion.isEmpty() && !Where.trimmed().isEmpty()) condicion = Where;
    QString defecto;
    if (Igual(tabla, QStringLiteral("VT_PROVEEDORES")) || Igual(tabla, QStringLiteral("VT_CLIENTES"))) {
      defecto = QStringLiteral("Dada_De_Baja = 0");
    } else if (Igual(tabla, QStringLiteral("V_MA_ARTICULOS"))) {
      tabla = QStringLiteral("VT_MA_ARTICULOS");
      defecto = QStringLiteral("SUSPENDIDO = 0");
    }
    if (condicion.trimmed().isEmpty() && !defecto.isEmpty()) condicion = defecto;

    const QString donde = condicion.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ");
    // Example: table VT_CLIENTES, fields "Nombre|Codigo|", no conditions and n 1000 give "SELECT
    // TOP 1000 Nombre,Codigo FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY
    // Nombre"; with(nolock) is the SQL Server table hint for reading without shared locks.
    QString sql = QStringLiteral("SELECT TOP %1 ").arg(n) + campos + QStringLiteral(" FROM ") + tabla;
    if (!CampoBusqueda.isEmpty())
      sql += QStringLiteral("  with(nolock) ") + donde + condicion + QStringLiteral(" ORDER BY ") + CampoBusqueda;
    else
      sql += QStringLiteral(" with(nolock) ") + donde + condicion;
    return SentenciaConsulta{sql, true};
  }
}

QString Lib_ClsCons3::DesdeTabla(const QString& SQL, QString& CampoBusqueda, const QString& Where,
                                 const QString& SentenciaOpcional, int n) {
  // A given statement is returned as it is, and CampoBusqueda is left unchanged.
  if (!SentenciaOpcional.isEmpty()) return SentenciaOpcional;
  QString campos;
  // The deposit view has fixed columns and search field; the trailing comma matches the one the
  // probe leaves and is chopped below.
  if (Igual(SQL, QStringLiteral("V_TA_DEPOSITO"))) {
    campos = QStringLiteral("Descripcion,IdDeposito,UnidadNegocio,");
    CampoBusqueda = QStringLiteral("IDDEPOSITO");
  } else {
    // The columns of the table, probed on one row.
    AccesoDatos& cn = gConexion();
    Recordset rs;
    EjecutarIgnorando({
        [&] {
          // top 1 keeps the probe to at most one row, since only the field names are read.
          if (!cn.AbrirRecordset(QStringLiteral("select top 1 * from ") + SQL, rs, nullptr, 0, 1, -1, true))
            cn.ConexionADO().Errors().LanzarPrimero();
        },
        [&] {
          const bool mutuales = Igual(SQL, QStringLiteral("v_mv_mutuales"));
          bool primero = true;
          for (int i = 0; i < rs.FieldCount(); ++i) {
            const QString nombre = rs.Fields(i).Name();
            const bool especial = Igual(nombre, QStringLiteral("ID")) ||
                                  Igual(nombre, QStringLiteral("FECHAHORA_MODIFICACION")) ||
                                  Igual(nombre, QStringLiteral("FECHAHORA_GRABACION"));
            // ID and the two timestamp columns are left out, except for v_mv_mutuales, where they
            // are kept and each also becomes the search field.
            if (especial && !mutuales) continue;
            // The search field starts as the first column and is overwritten by each later
            // DESCRIPCION, NOMBRE or DETALLE, so the last of these wins, whatever the caller
            // passed in.
            if (especial || primero || Igual(nombre, QStringLiteral("DESCRIPCION")) ||
                Igual(nombre, QStringLiteral("NOMBRE")) || Igual(nombre, QStringLiteral("DETALLE")))
              CampoBusqueda = nombre;
            primero = false;
            // Names are prepended, so the list comes out reversed with a trailing comma: columns
            // Codigo, Descripcion, Precio give "Precio,Descripcion,Codigo," and the search field
            // Descripcion.
            campos = nombre + QStringLiteral(",") + campos;
          }
        },
        [&] { cn.CerrarRecordset(rs); },
    });
  }
  // With no columns collected, the statement selects *; otherwise the trailing comma is chopped.
  if (campos.trimmed().isEmpty())
    campos = QStringLiteral(" * ");
  else
    campos.chop(1);
  const QString condicion = QStringLiteral(" ") + Where;
  return QStringLiteral("SELECT TOP %1 ").arg(n) + campos + QStringLiteral(" FROM ") + SQL +
         (condicion.trimmed().isEmpty() ? QString() : QStringLiteral(" WHERE ")) + condicion +
         QStringLiteral(" ORDER BY ") + CampoBusqueda;
}

// ---- The lookup ----

void Lib_ClsCons3::ConsultaSearch(QString SQL, QStringList* CmpsDevueltos, const QString& Clave,
                                  QString* CampoBusqueda, QString* Where, const QString& SentenciaOpcional,
                                  bool TreeView, const QString& ValoresDefault) {
  QString campoPropio, wherePropio;
  // Null out-parameters are bound to locals, so ArmarConsulta can always write the search field
  // and filter; pointers that are given receive the values it sets.
  QString& campo = CampoBusqueda ? *CampoBusqueda : campoPropio;
  QString& filtro = Where ? *Where : wherePropio;

  SentenciaConsulta s;
  EjecutarIgnorando({[&] { s = ArmarConsulta(SQL, campo, filtro, SentenciaOpcional); }});
  // A statement marked not to be shown, such as one from a mask with no usable search field, ends
  // the lookup here.
  if (!s.mostrar) return;
  const QString& sql = s.sql;

  std::unique_ptr<Lib_FrmCons3> f;
  if (TreeView) {
    EjecutarIgnorando({[&] {
      Valores.clear();
      ResultadoArbol r;
      // An empty hook leaves r default-built. The check-box request is one-shot: Checks goes back
      // to false after each lookup, tree or list.
      if (Arbol()) r = Arbol()(PeticionArbol{sql, CampoDevuelto, Checks});
      ValorDevuelto = r.ValorDevuelto;
      Valores = r.Valores;
      Checks = false;
    }});
  } else {
    EjecutarIgnorando({
        [&] { f = std::make_unique<Lib_FrmCons3>(); },
        [&] {
          f->StkNivel1 = StkNivel1;
          f->StkNivel2 = StkNivel2;
          f->StkNivel3 = StkNivel3;
          f->StkNivel4 = StkNivel4;
          f->MuestraStock = MuestraStock;
          f->CfgUsaConsultaLIKE = usaLike_;
          // The form sorts its list itself only when the statement brings no ORDER BY.
          f->OrdenarPorLwv = !Contiene(sql, QStringLiteral("ORDER BY"));
          f->FiltroInicial = Clave;
          f->CampoBusqueda = campo;
        },
        [&] {
          // The connection string is taken from the global connection once, then kept in
          // gConnString for later lookups.
          if (gConnString.isEmpty()) gConnString = gConexion().CadenaConexion();
        },
        [&] {
          f->SQL = sql;
          f->gConnString = gConnString;
          f->CampoDevuelto = CampoDevuelto;
          f->CheckBoxes = Checks;
          f->UsaCantidades = UsaCantidades;
          f->ValoresDefault = ValoresDefault;
          // Results are cleared before the form loads, so a lookup that stops before showing does
          // not hand back a previous lookup's values.
          Valores.clear();
          Cantidades.clear();
          f->CmpsDevueltos = CmpsDevueltos ? *CmpsDevueltos : QStringList();
        },
        [&] {
          f->Cargar();
          // Check positions are 1-based, from 1 to ListItemsCount.
          if (Checks)
            for (int i = 1; i <= f->ListItemsCount(); ++i) f->Checked(i, false);
        },
        [&] {
          // AntesDeMostrar can adjust the loaded form just before it is shown modally.
          if (AntesDeMostrar) AntesDeMostrar(*f);
        },
        [&] { dialogos().MostrarModal(*f); },
        [&] {
          Checks = false;
          Valores = f->Valores;
          Cantidades = f->Cantidades;
          ValorDevuelto = f->ValorDevuelto;
          f->CampoDevuelto.clear();
        },
    });
  }

  // CampoDevuelto and the caller's CmpsDevueltos are cleared after every lookup, so each call must
  // set them again.
  CampoDevuelto.clear();
  if (CmpsDevueltos) CmpsDevueltos->clear();
  if (f) {
    f->Valores.clear();
    f->Cantidades.clear();
    f->Form_Unload();
  }
}

// ---- Pick lists ----

void Lib_ClsCons3::PrepararLista(Lib_FrmCons3& f, const QString& Titulo, bool checks) {
  // A pick list has no statement or connection. CampoDevuelto is set to the title, the same text
  // later passed to CargarOpciones, and the New button is hidden.
  f.Cargar();
  f.setWindowTitle(Titulo);
  f.CmdNueva()->setVisible(false);
  f.OrdenarPorLwv = true;
  f.SQL.clear();
  f.gConnString.clear();
  f.CampoDevuelto = Titulo;
  f.CheckBoxes = checks;
}

void Lib_ClsCons3::MostrarLista(Lib_FrmCons3& f, int largo) {
  // The width is 120 twips per character of the longest text, capped at the screen width, then
  // divided by Lib_FrmCons3::kTwips into pixels; 40 characters ask for 4800 twips.
  const double ancho = largo * 120.0;
  const double pantalla = f.AnchoPantalla();
  const int px = static_cast<int>((ancho < pantalla ? ancho : pantalla) / Lib_FrmCons3::kTwips);
  f.resize(px, f.height());
  f.update();
  if (AntesDeMostrar) AntesDeMostrar(f);
  dialogos().MostrarModal(f);
}

namespace {

// The options: the first element when it is itself a collection, else all.
Coleccion Opciones(const Coleccion& Opc) {
  if (!Opc.empty())
    if (auto c = Opc.front().ComoColeccion()) return *c;
  return Opc;
}

}  // namespace

QString Lib_ClsCons3::MenuOpciones(const QString& Titulo, const Coleccion& Opc) {
  QString resultado;
  Lib_FrmCons3 f;
  EjecutarIgnorando({
      [&] { PrepararLista(f, Titulo, false); },
      [&] {
        QStringList filas;
        int largo = Titulo.size();
        // A value whose text conversion fails gives an empty row rather than ending the list; the
        // widest row or the title sets the width.
        for (const Variante& v : Opciones(Opc)) {
          QString t;
          EjecutarIgnorando({[&] { t = v.ATexto(); }});
          filas << t;
          largo = std::max(largo, static_cast<int>(t.size()));
        }
        f.CargarOpciones(Titulo, filas, {});
        MostrarLista(f, largo);
      },
      [&] { resultado = f.ValorDevuelto.ATexto(); },
      [&] { f.Form_Unload(); },
  });
  return resultado;
}

QString Lib_ClsCons3::CheckOpciones(const QString& Titulo, const QStringList& CmpsDevueltos, const Coleccion& Opc) {
  Lib_FrmCons3 f;
  EjecutarIgnorando({
      [&] { PrepararLista(f, Titulo, true); },
      [&] {
        QStringList filas;
        std::vector<bool> marcas;
        int largo = Titulo.size();
        for (const Variante& v : Opciones(Opc)) {
          QString t;
          EjecutarIgnorando({[&] { t = v.ATexto(); }});
          // The first character of each option is its mark: "1Rojo" gives a ticked row "Rojo" and
          // "0Azul" an unticked "Azul". The width counts the mark character too.
          filas << t.mid(1);
          marcas.push_back(t.startsWith(u'1'));
          largo = std::max(largo, static_cast<int>(t.size()));
        }
        f.CargarOpciones(Titulo, filas, marcas);
        MostrarLista(f, largo);
      },
      [&] { Valores = f.Valores; },
      [&] { f.Form_Unload(); },
  });
  // The ticked values come back through Valores; the return value is always empty.
  return QString();
}

QString Lib_ClsCons3::ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo, const QString& Separador) {
  QStringList lineas;
  bool leido = false;
  if (ExisteArchivo(QueArchivo)) {
    QFile archivo(QueArchivo);
    if (archivo.open(QIODevice::ReadOnly)) {
      // Each line ends at CR LF, CR or LF; a final line end opens no row of its
      // own, while an empty line before it does.
      const QString texto = DecodificarAnsi(archivo.readAll());
      QString linea;
      bool pendiente = false;
      // "a\r\nb\n" gives the rows "a" and "b", while "a\n\nb" gives "a", "" and "b".
      for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == u'\r' || c == u'\n') {
          lineas << linea;
          linea.clear();
          pendiente = false;
          if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n') ++i;
        } else {
          linea += c;
          pendiente = true;
        }
      }
      if (pendiente) lineas << linea;
      leido = true;
    }
  }
  // A missing or unreadable file shows a message and returns an empty string without opening the
  // list.
  if (!leido) {
    MsgBox(QStringLiteral("No existe el archivo ") + QueArchivo + QStringLiteral(" que desea consultar consulta "),
           mb::OKOnly, QGuiApplication::applicationName());
    return QString();
  }
  QString resultado;
  Lib_FrmCons3 f;
  EjecutarIgnorando({
      [&] { PrepararLista(f, Titulo, false); },
      [&] {
        int largo = Titulo.size();
        for (const QString& l : lineas) largo = std::max(largo, static_cast<int>(l.size()));
        f.CargarOpciones(Titulo, lineas, {});
        MostrarLista(f, largo);
      },
      [&] { resultado = f.ValorDevuelto.ATexto(); },
      [&] { f.Form_Unload(); },
  });
  return resultado;
}

// ---- The program-wide object ----

void InstalarConsultas() {
  // Registers a factory so that the program-wide lookup object becomes a Lib_ClsCons3.
  InstalarFabricaConsultas([] { return std::make_unique<Lib_ClsCons3>(); });
}

Lib_ClsCons3& gConsultas3() {
  if (auto* c = dynamic_cast<Lib_ClsCons3*>(&gConsultas())) return *c;
  // The current object's connection string, mask switch and mask path are copied out before
  // InstalarConsultas runs, then carried into the new object.
  const ConsultasBase previo = gConsultas();
  InstalarConsultas();
  // The reference dynamic_cast throws std::bad_cast if the global object is still not a
  // Lib_ClsCons3.
  auto& c = dynamic_cast<Lib_ClsCons3&>(gConsultas());
  c.gConnString = previo.gConnString;
  c.gUsarMascarasConsultas = previo.gUsarMascarasConsultas;
  c.gRutaMascaraConsultas = previo.gRutaMascaraConsultas;
  return c;
}

}  // namespace tamblor
