/*
 * Builds the paged grid's SQL as plain text. CargarAlias pairs each "x as y" of the statement. The
 * one-row probe learns the columns, and ArmarCampos turns its fields into select lists and search
 * entries. ArmarOrderBy and ArmarFiltro give the sort and the condition. ArmarSQLPagina wraps the
 * main table in a NOT IN window so that the server returns a single page. Statements with a join,
 * group by or exec skip the window and are read whole; when a search narrows them, they are
 * wrapped in a derived table named through NombresDerivados. Counting asks the server for COUNT
 * first and falls back to reading the rows, and no state is kept between calls.
 */
#include "grid/ConsultaPagina.h"

#include "datos/AccesoDatos.h"
#include "platform/Error.h"
#include "util/ErroresEjecucion.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tamblor::grilla {

namespace {

constexpr auto CI = Qt::CaseInsensitive;

bool Tiene(const QString& s, const QString& que) { return s.contains(que, CI); }

QString Entre(const QString& texto) { return QStringLiteral("[") + texto + QStringLiteral("]"); }

// Brackets a name unless it already has one.
QString ConCorchetes(QString nombre) {
  // A name holding any '[' is left as it is, so "x.[b]" gets no second bracket; otherwise the
  // blanks are trimmed first: " Nombre " gives "[Nombre]".
  if (!nombre.contains(QLatin1Char('['))) nombre = Entre(nombre.trimmed());
  return nombre;
}

// The statement before its first "Order by".
QString SinOrden(const QString& sql) {
  // The search ignores case, so "ORDER BY" is cut too; with no such clause the whole statement
  // comes back.
  const qsizetype p = sql.indexOf(QStringLiteral("Order by"), 0, CI);
  return p < 0 ? sql : sql.left(p);
}

}  // namespace

// Walks from one " as " to the next, taking the word after it as the alias and the word before it
// as the field, then removes that pair from w so the next search finds the following one. Example:
// "SELECT cod as [Código], nom as Nombre FROM T" gives {[cod],[Código]}, then {[nom],[Nombre]},
// then the closing empty pair.
std::vector<ParAlias> CargarAlias(const QString& sql) {
  // The list starts with one empty pair; each pair found fills the last slot and a new empty one
  // is appended after it, so the list always ends in an empty pair.
  std::vector<ParAlias> lista(1);
  QString w = sql;
  const QString as = QStringLiteral(" as ");
  for (;;) {
    const qsizetype p = w.indexOf(as, 0, CI);
    if (p < 0) break;

    const QString t = w.mid(p + as.size()).trimmed();
    QString a;
    // A bracketed alias runs to its first ']' with its blanks included; an unclosed one takes the
    // rest of the text.
    if (t.startsWith(QLatin1Char('['))) {
      const qsizetype cierre = t.indexOf(QLatin1Char(']'));
      a = cierre < 0 ? t : t.left(cierre + 1);
    } else {
      // An unbracketed alias ends at whichever of comma or blank comes first, or runs to the end
      // of the text.
      const qsizetype coma = t.indexOf(QLatin1Char(','));
      const qsizetype blanco = t.indexOf(QLatin1Char(' '));
      if (coma >= 0 && (blanco < 0 || coma < blanco))
        a = t.left(coma);
      else
        a = blanco < 0 ? t : t.left(blanco);
    }
    // The raw texts are kept to find the exact "field as alias" in w later; the cleaned and
    // bracketed ones go into the list.
    const QString aCrudo = a;
    a.remove(QLatin1Char(','));
    a = ConCorchetes(a);

    const QString e = w.left(p).trimmed();
    QString f;
    // A field ending in ']' is taken from its last '[' on, so "t.[Fecha Alta]" gives "[Fecha
    // Alta]".
    if (e.endsWith(QLatin1Char(']'))) {
      f = e.mid(e.lastIndexOf(QLatin1Char('[')));
    } else {
      // Otherwise the field is the last word after a blank or a comma; with neither, corte is -1
      // and the whole text before " as " is taken.
      const qsizetype corte = std::max(e.lastIndexOf(QLatin1Char(' ')), e.lastIndexOf(QLatin1Char(',')));
      f = e.mid(corte + 1);
    }
    const QString fCrudo = f;
    f.remove(QLatin1Char(',')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    f = ConCorchetes(f);

    lista.back() = {f, a};
    lista.emplace_back();

    const QString antes = w;
    // Every occurrence of the raw pair, ignoring case, becomes one blank, which moves the loop on
    // to the next " as ".
    w.replace(fCrudo + as + aCrudo, QStringLiteral(" "), CI);
    // Blanks doubled before " as " leave the pair in place: step past it.
    if (w == antes) w = w.mid(p + as.size());
  }
  return lista;
}

// A linear scan that returns on the first match, ignoring case, so "[NOMBRE]" finds the pair of
// "[Nombre]".
QString EquiCampo(const std::vector<ParAlias>& lista, const QString& campo, bool equivalencia) {
  for (const auto& par : lista) {
    if (equivalencia) {
      if (par.Campo.compare(campo, CI) == 0) return par.Alias;
    } else if (par.Alias.compare(campo, CI) == 0) {
      return par.Campo;
    }
  }
  return campo;
}

// Takes the text after the first " FROM " up to the next blank: "SELECT a FROM Clientes WHERE x"
// gives "Clientes". With nothing after the name, the rest of the text is taken; with no " FROM ",
// the empty text.
QString TablaPrincipal(const QString& sql) {
  const QString from = QStringLiteral(" FROM ");
  const qsizetype p = sql.indexOf(from, 0, CI);
  if (p < 0) return {};
  const QString resto = sql.mid(p + from.size());
  const qsizetype blanco = resto.indexOf(QLatin1Char(' '));
  return blanco < 0 ? resto : resto.left(blanco);
}

bool TieneJoinOGroupBy(const QString& sql) {
  // Substring tests with blanks around the words, ignoring case, so "inner join" and "LEFT JOIN"
  // both count.
  return Tiene(sql, QStringLiteral(" join ")) || Tiene(sql, QStringLiteral(" group by "));
}

// A stored procedure call is recognised by "exec " anywhere in the text, ignoring case.
bool EsSinPaginar(const QString& sql) { return Tiene(sql, QStringLiteral("exec ")) || TieneJoinOGroupBy(sql); }

QString SentenciaPrueba(const QString& sql, bool conEleccion) {
  const QString select = QStringLiteral("SELECT");
  const QString top1 = QStringLiteral("SELECT TOP 1");
  const bool orden = Tiene(sql, QStringLiteral("Order by"));
  // A statement with its own TOP is probed as it is. One row tells the
  // columns: the user's own choice is probed the same way as the plain
  // statement, so that no probe reads a whole table.
  (void)conEleccion;
  // Otherwise the statement's own Order by is dropped. Then every "SELECT" in the text, ignoring
  // case and subqueries included, becomes "SELECT TOP 1".
  if (Tiene(sql, QStringLiteral("SELECT TOP"))) return sql;
  return QString(orden ? SinOrden(sql) : sql).replace(select, top1, CI);
}

// Walks the probe's fields once, skipping long text and long binary columns, and fills the lists
// in step: Campos turns dates into CONVERT text in the given style, CamposSelect keeps plain
// bracketed names. Example with fields Nro and Alta (a date), style 103, no choice and an empty
// key: Campos "[Nro], CONVERT(NVARCHAR,[Alta],103) AS [Alta], ID" and CamposSelect "[Nro],[Alta],
// ID".
ListasCampos ArmarCampos(const std::vector<InfoCampo>& campos, const QString& primaryKey, int formatDate,
                         bool conEleccion, const QString& camposSelector) {
  ListasCampos l;
  l.EntradasFiltro << QStringLiteral("Todos");
  const QString estilo = QString::number(formatDate);
  for (size_t i = 0; i < campos.size(); ++i) {
    const InfoCampo& c = campos[i];
    // The skipped columns still take up indices, so the positions in ColumnasFecha count them.
    if (c.tipo == adtipo::LongVarWChar || c.tipo == adtipo::LongVarBinary) continue;
    const QString& n = c.nombre;
    if (!conEleccion) l.EntradasFiltro << n;
    if (c.tipo == adtipo::DBTimeStamp) {
      l.NombresFecha << n;
      l.CamposSelect += (l.CamposSelect.isEmpty() ? QStringLiteral("[") : QStringLiteral(",[")) + n + "]";
      if (conEleccion) {
        l.Campos += (l.Campos.isEmpty() ? QStringLiteral("convert(nvarchar,[") : QStringLiteral(",convert(nvarchar,[")) +
                    n + "]," + estilo + ") as [" + n + "]";
      } else {
        // The date's index among all probe fields, stored as "|i|", so the field at index 3 adds
        // "|3|".
        l.ColumnasFecha += "|" + QString::number(i) + "|";
        l.Campos += (l.Campos.isEmpty() ? QStringLiteral(" CONVERT(NVARCHAR,[") : QStringLiteral(", CONVERT(NVARCHAR,[")) +
                    n + "]," + estilo + ") AS [" + n + "]";
      }
    } else {
      const QString pieza = (l.CamposSelect.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + n + "]";
      l.CamposSelect += pieza;
      l.Campos += (l.Campos.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + n + "]";
    }
  }

  // The key goes in as given, without brackets. With no choice it is added unless "[ID]," or ",
  // [ID]" already stands in CamposSelect; with a choice it is added unless "[ID]," does. Only the
  // name ID is checked, not primaryKey.
  const QString clave = primaryKey.isEmpty() ? QStringLiteral("ID") : primaryKey;
  auto agregar = [&](QString& lista) { lista += (lista.isEmpty() ? QString() : QStringLiteral(", ")) + clave; };
  if (!conEleccion) {
    if (!Tiene(l.CamposSelect, QStringLiteral("[ID],")) && !Tiene(l.CamposSelect, QStringLiteral(", [ID]"))) {
      agregar(l.CamposSelect);
      agregar(l.Campos);
    }
  } else {
    if (!Tiene(l.CamposSelect, QStringLiteral("[ID],"))) {
      agregar(l.Campos);
      agregar(l.CamposSelect);
    }
    // The chooser always appends the key last: it is no search column.
    QStringList piezas = QString(camposSelector).replace(QStringLiteral(", "), QStringLiteral(",")).split(QLatin1Char(','));
    for (QString p : piezas) l.EntradasFiltro << p.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (l.EntradasFiltro.size() > 1) l.EntradasFiltro.removeLast();
  }
  return l;
}

// Case 0 hands back the statement's own clause from " Order by" on. Cases 1 and 2 start a new
// clause, or with several columns remove the earlier mentions of the clicked column and add it
// again at the end. Example: " Order by [a] Asc , [b] Desc " with [b] clicked ascending and order
// 2 gives " Order by [a] Asc , [b] Asc ".
QString ArmarOrderBy(const QString& sql, int ordenSent, int order, const QString& orderByActual,
                     const QString& campoOrden) {
  switch (ordenSent) {
    case 0: {
      if (!Tiene(sql, QStringLiteral("Order by"))) return {};
      const qsizetype p = sql.indexOf(QStringLiteral(" Order by"), 0, CI);
      // "Order by" found without a leading blank, as at the very start of the text, keeps the
      // current clause.
      return p < 0 ? orderByActual : sql.mid(p);
    }
    case 1:
    case 2: {
      const QString& f = campoOrden;
      const QString d = ordenSent == 1 ? QStringLiteral(" Asc ") : QStringLiteral(" Desc ");
      if (order == 1 || orderByActual.trimmed().isEmpty()) return QStringLiteral(" Order by ") + f + d;
      QString o = orderByActual;
      // Each mention is tried in both directions and with the comma on either side, so the column
      // leaves the clause wherever it stood.
      for (const QString& dir : {QStringLiteral("Asc"), QStringLiteral("Desc")}) {
        for (const QString& mencion : {f + " " + dir + " ,", ", " + f + " " + dir + " ", ", " + f + " " + dir,
                                       " " + f + " " + dir + " ", " " + f + " " + dir})
          o.remove(mencion, CI);
      }
      // When the removals leave only "Order by", the column follows after a blank rather than a
      // comma.
      o += o.trimmed().compare(QStringLiteral("Order by"), CI) == 0 ? QStringLiteral(" ") : QStringLiteral(", ");
      return o + f + d;
    }
    default:
      return orderByActual;
  }
}

// Keeps the statement's own condition from its first "WHERE" up to "ORDER BY" and joins the search
// to it with " AND ". Example: "SELECT * FROM T WHERE a=1 ORDER BY b" with "x=2" gives "WHERE a=1
// AND x=2". With no WHERE, the result is " where " plus the search, or empty when there is no
// search.
QString ArmarFiltro(const QString& sql, const QString& filtroBusqueda) {
  const QString& f = filtroBusqueda;
  const qsizetype w = sql.indexOf(QStringLiteral("WHERE"), 0, CI);
  if (w < 0) return f.isEmpty() ? QString() : QStringLiteral(" where ") + f;
  const qsizetype o = sql.indexOf(QStringLiteral("ORDER BY"), 0, CI);
  QString propia;
  if (o >= 0) {
    // An "order by" before the WHERE (inside a subquery of the select list)
    // leaves no condition to cut.
    if (o < w) throw ErrorEjecucion(kErrLlamadaNoValida);
    propia = sql.mid(w, o - w);
  } else {
    propia = sql.mid(w);
  }
  return f.isEmpty() ? propia : propia + QStringLiteral(" AND ") + f;
}

// Splits the list at ", ". Each item that is an alias is replaced, wherever it occurs in the list,
// by "field as alias". Example with the pair {[cod],[Código]}: "[Código], [nom]" becomes "[cod] as
// [Código], [nom]".
QString ArmarListaCampos(const QString& lista, const std::vector<ParAlias>& alias) {
  QString resultado = lista;
  // The trailing '|' gives the last item a terminator too, so every turn of the loop finds one.
  QString s = QString(lista).replace(QStringLiteral(", "), QStringLiteral("|")) + QStringLiteral("|");
  while (!s.trimmed().isEmpty()) {
    const qsizetype p = s.indexOf(QLatin1Char('|'));
    const QString c = s.left(p);
    const QString e = EquiCampo(alias, c, false);
    if (e.compare(c, CI) != 0) resultado.replace(c, e + QStringLiteral(" as ") + c, CI);
    s = s.mid(p + 1);
  }
  return resultado;
}

// Builds the derived table "Paginacion" holding a single page. It takes the first pagesize rows of
// the table whose key is not among the keys that come before this page under the same condition
// and sort. The page number is read from the combo text and rounded: pagesize 50 and page "3" skip
// 50*3-50 = 100 keys.
QString ArmarSQLPagina(const DatosVentana& d) {
  if (TieneJoinOGroupBy(d.sql)) return {};
  const qsizetype pf = d.sql.indexOf(QStringLiteral("FROM "), 0, CI);
  QString resto = d.sql.mid(pf + 5);
  const qsizetype blanco = resto.indexOf(QLatin1Char(' '));
  const QString t = (blanco < 0 ? resto : resto.left(blanco)).trimmed();
  const QString k = d.primaryKey.isEmpty() ? QStringLiteral("ID") : d.primaryKey;
  const int64_t p = d.pagesize;
  bool ok = false;
  const double n = d.textoPagina.trimmed().toDouble(&ok);
  const int64_t salto = p * static_cast<int64_t>(std::llround(ok ? n : 0.0)) - p;
  const QString& o = d.orderBy;
  const QString& w = d.condicionWhere;
  const QString& f = d.filtroBusqueda;
  const QString np = QString::number(p), ns = QString::number(salto);

  QString s;
  if (d.oracle) {
    // For Oracle, ROWNUM replaces TOP. The inner ROWNUM test is joined with WHERE when there is no
    // condition and with AND after one.
    const QString c = w.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    s = " FROM (SELECT *  FROM " + t + " WHERE ROWNUM<=" + np + " AND " + k + " NOT IN (SELECT " + k + " FROM " + t +
        " " + w + c + " ROWNUM<=" + ns + " " + o + ") ";
  } else {
    s = " FROM (SELECT TOP " + np + " *  FROM " + t + " WHERE " + k + " NOT IN (SELECT TOP " + ns + " " + k + " FROM " +
        t + " " + w + " " + o + ") ";
  }
  // With find other than 1, the search filter also narrows the outer window rows.
  if (d.find != 1 && !f.isEmpty()) s += " and " + f;
  // The caller's condition is repeated on the window rows without its "where " word and without
  // the search filter text. Whatever remains is joined with " and ".
  QString w2 = QString(w).remove(QStringLiteral("where "), CI);
  if (!f.trimmed().isEmpty()) {
    w2.remove(" and " + f, CI);
    w2.remove(f, CI);
  }
  if (!w2.trimmed().isEmpty()) s += " and " + w2;
  s += " " + o + (d.oracle ? QStringLiteral(")  Paginacion ") : QStringLiteral(") AS Paginacion "));
  return s;
}

// Prefixes each bracketed date name in the sort with the derived table's name, unless a '.' or a
// word character stands right before it. So "[Alta] Desc" becomes "Paginacion.[Alta] Desc", while
// "t.[Alta]" is left alone.
QString OrdenExterior(const QString& orderBy, const QStringList& fechas, const QString& derivada) {
  QString o = orderBy;
  for (const QString& n : fechas) {
    const QRegularExpression re(QStringLiteral("(?<![.\\w])") + QRegularExpression::escape(Entre(n)),
                                QRegularExpression::CaseInsensitiveOption);
    o.replace(re, derivada + "." + Entre(n));
  }
  return o;
}

QString SentenciaPagina(const QString& listaCampos, const DatosVentana& d, const QStringList& fechas) {
  const QString ventana = ArmarSQLPagina(d);
  // A statement that is not paged gets an empty window and keeps its sort unchanged.
  const QString orden = ventana.isEmpty() ? d.orderBy : OrdenExterior(d.orderBy, fechas, QStringLiteral("Paginacion"));
  return QStringLiteral("SELECT ") + " " + listaCampos + " " + ventana + d.condicionWhere + " " + orden;
}

// tomados holds every original name, so a generated name never takes one that a later column has;
// usados holds the names already given. Both compare case-folded. Example: ["a", "", "a",
// "Columna2"] gives "a", "Columna2_2", "Columna3", "Columna2".
QStringList NombresDerivados(const QStringList& columnas) {
  QSet<QString> tomados;
  for (const QString& c : columnas) tomados.insert(c.toCaseFolded());
  QStringList nombres;
  QSet<QString> usados;
  for (qsizetype i = 0; i < columnas.size(); ++i) {
    QString n = columnas[i];
    if (n.trimmed().isEmpty() || n.contains(QLatin1Char(']')) || usados.contains(n.toCaseFolded())) {
      const QString base = QStringLiteral("Columna") + QString::number(i + 1);
      n = base;
      for (int k = 2; tomados.contains(n.toCaseFolded()) || usados.contains(n.toCaseFolded()); ++k)
        n = base + QLatin1Char('_') + QString::number(k);
    }
    usados.insert(n.toCaseFolded());
    nombres << n;
  }
  return nombres;
}

namespace {

// " (" + the derived names, bracketed, + ")"; empty with no column known.
QString ListaDerivada(const QStringList& columnas) {
  if (columnas.isEmpty()) return {};
  QStringList entre;
  for (const QString& n : NombresDerivados(columnas)) entre << Entre(n);
  return QStringLiteral(" (") + entre.join(QStringLiteral(", ")) + QStringLiteral(")");
}

}  // namespace

QString SentenciaSinPaginar(const QString& sql, const QString& filtroBusqueda, const QStringList& columnas) {
  // Without a search, or for a stored procedure call, the statement runs as given; otherwise its
  // own Order by is dropped before it becomes a derived table.
  if (filtroBusqueda.trimmed().isEmpty() || Tiene(sql, QStringLiteral("exec "))) return sql;
  // Over the statement's own result, every column named.
  return "SELECT * FROM (" + SinOrden(sql) + ") AS Consulta" + ListaDerivada(columnas) + " WHERE " + filtroBusqueda;
}

// With an Order by, the statement's own select list is kept and only the clause is cut. Without
// one, listaCampos replaces everything before the first " FROM". The joining word depends on any
// "Where" in the text, ignoring case and subqueries included.
QString SentenciaFiltrada(const QString& sql, const QString& listaCampos, const QString& filtroBusqueda) {
  QString cabeza;
  if (Tiene(sql, QStringLiteral("Order by"))) {
    cabeza = SinOrden(sql);
  } else {
    const qsizetype p = sql.indexOf(QStringLiteral(" FROM"), 0, CI);
    cabeza = "SELECT " + listaCampos + (p < 0 ? QString() : sql.mid(p));
  }
  const QString junta = Tiene(sql, QStringLiteral("Where")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
  return cabeza + junta + filtroBusqueda;
}

QString SentenciaConteo(const QString& sql, const QString& listaCampos, const QString& filtroBusqueda,
                        const QStringList& columnas) {
  // The server counts; no row travels to the client.
  if (TieneJoinOGroupBy(sql)) {
    // Join and group by statements are counted over their own result, with the columns named by
    // ListaDerivada and the search applied outside.
    const QString base = "SELECT COUNT(*) FROM (" + SinOrden(sql) + ") AS Conteo" + ListaDerivada(columnas);
    return filtroBusqueda.trimmed().isEmpty() ? base : base + " WHERE " + filtroBusqueda;
  }
  // The others count the rows that SentenciaFilasContadas gives, called here without columnas.
  return "SELECT COUNT(*) FROM (" + SentenciaFilasContadas(sql, listaCampos, filtroBusqueda) + ") AS Conteo";
}

QString SentenciaFilasContadas(const QString& sql, const QString& listaCampos, const QString& filtroBusqueda,
                               const QStringList& columnas) {
  if (TieneJoinOGroupBy(sql)) {
    if (filtroBusqueda.trimmed().isEmpty()) return sql;
    return "SELECT * FROM (" + SinOrden(sql) + ") AS Conteo" + ListaDerivada(columnas) + " WHERE " + filtroBusqueda;
  }
  // With no search, only the statement's Order by is dropped, so that it can stand inside the
  // COUNT wrapper.
  return filtroBusqueda.isEmpty() ? SinOrden(sql) : SentenciaFiltrada(sql, listaCampos, filtroBusqueda);
}

// Reads the single value of the COUNT, or 0 when no row comes back. If abrir throws an Error, the
// rows are opened instead and their RecordCount is returned. An error from that second open leaves
// the function.
int64_t ContarRegistros(const QString& sql, const QString& listaCampos, const QString& filtroBusqueda,
                        const std::function<void(const QString&, Recordset&)>& abrir, const QStringList& columnas) {
  Recordset rs;
  try {
    abrir(SentenciaConteo(sql, listaCampos, filtroBusqueda, columnas), rs);
    return rs.BOF() ? 0 : rs.Fields(0).Value().AEntero();
  } catch (const Error&) {
    abrir(SentenciaFilasContadas(sql, listaCampos, filtroBusqueda, columnas), rs);
    return rs.RecordCount();
  }
}

// Rounds up: 101 rows at 50 a page give (101+49)/50 = 3. A page size below 1 puts every row on one
// page.
int64_t CantidadPaginas(int64_t total, int64_t pagesize) {
  if (total <= 0) return 0;
  if (pagesize < 1) return 1;
  return (total + pagesize - 1) / pagesize;
}

QString TextoPaginas(int64_t actual, int64_t ultima) {
  return QStringLiteral("        Página        ") + QString::number(actual) + QStringLiteral(" de ") +
         QString::number(ultima);
}

std::optional<QDate> LeerFecha(const QString& texto) {
  // Day, month and year may be split by '/', '.' or '-', and the separators need not match each
  // other; the year has two or four digits.
  static const QRegularExpression dma(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{4}|\\d{2})$"));
  static const QRegularExpression amd(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
  const QString t = texto.trimmed();
  int d = 0, m = 0, a = 0;
  if (auto r = dma.match(t); r.hasMatch()) {
    d = r.captured(1).toInt();
    m = r.captured(2).toInt();
    a = r.captured(3).toInt();
    // Two-digit years: 00 to 29 in this century, the rest in the last.
    if (r.captured(3).size() == 2) a += a < 30 ? 2000 : 1900;
  } else if (auto r2 = amd.match(t); r2.hasMatch()) {
    a = r2.captured(1).toInt();
    m = r2.captured(2).toInt();
    d = r2.captured(3).toInt();
  } else {
    return std::nullopt;
  }
  // QDate rejects days a month does not have, so such a text reads as no date.
  const QDate f(a, m, d);
  if (!f.isValid()) return std::nullopt;
  return f;
}

CondicionBuscada CondicionBusqueda(const QStringList& encabezados, const QStringList& fechas, int elegido,
                                   const QString& textoElegido, const QString& texto,
                                   const std::vector<ParAlias>& alias,
                                   const std::function<QString(const QDate&)>& literalFecha) {
  CondicionBuscada r;
  if (texto.trimmed().isEmpty()) return r;
  // Apostrophes are doubled for LIKE and for the date fallback, while the date itself is read from
  // the raw text.
  const QString t = DuplicarApostrofes(texto);
  const std::optional<QDate> fecha = LeerFecha(texto);
  const QString literal =
      !fecha ? QString() : (literalFecha ? literalFecha(*fecha) : QStringLiteral("'") + t + QStringLiteral("'"));
  auto campo = [&](const QString& h) { return EquiCampo(alias, Entre(h), false); };
  auto esFecha = [&](const QString& h) { return fechas.contains(h, CI); };
  auto como = [&](const QString& h) { return " CONVERT(NVARCHAR," + campo(h) + ") LIKE '%" + t + "%'"; };

  if (elegido == 0) {
    const QString inicio = QStringLiteral(" (");
    QString n = inicio;
    for (int c = 1; c <= encabezados.size(); ++c) {
      const QString& h = encabezados[c - 1];
      // The separator stays empty until the first term, so the condition opens with "( CONVERT..."
      // rather than with "or".
      const QString s = n == inicio ? QString() : QStringLiteral(" or ");
      if (!esFecha(h))
        n += s + como(h);
      else if (fecha)
        n += s + " " + campo(h) + " = " + literal;
    }
    // A text that no column can hold matches no row.
    if (n == inicio) n += QStringLiteral("1=0");
    r.condicion = n + QStringLiteral(") ");
    return r;
  }
  if (!esFecha(textoElegido)) {
    r.condicion = como(textoElegido);
  } else if (fecha) {
    r.condicion = " " + campo(textoElegido) + " = " + literal;
  } else {
    r.fechaInvalida = true;
  }
  return r;
}

// An empty or blank filter takes the term alone; "a=1" and "b=2" give "a=1 and b=2".
QString AgregarAlFiltro(const QString& filtro, const QString& termino) {
  return filtro + (filtro.trimmed().isEmpty() ? QString() : QStringLiteral(" and ")) + termino;
}

}  // namespace tamblor::grilla
