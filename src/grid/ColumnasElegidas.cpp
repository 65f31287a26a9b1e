/*
 * Converts a grid's column choice between three forms: the stored strings, the entries of a
 * selector list and the SQL column list sent to the server. ArmarListaSelector turns the stored
 * strings into entries and pulls the key out of them. SubirEntrada and BajarEntrada reorder the
 * entries, and ArmarEleccionPedida writes them back. ArmarEleccion builds a default list from a
 * result's structure. ValorGuardado and EleccionGuardada move a list to and from its '|'-joined
 * stored value, and EleccionGuardada checks it against the statement's columns.
 * LineaComandosRecibida returns the line fixed by FijarLineaComandos, else the process arguments.
 */
#include "grid/ColumnasElegidas.h"

#include "tsql/MascaraClaves.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace tamblor::grilla {

namespace {

constexpr auto CI = Qt::CaseInsensitive;

// Removes every bracket anywhere in the text, not only the outer pair.
QString SinCorchetes(QString t) { return t.remove(QLatin1Char('[')).remove(QLatin1Char(']')); }

// An empty key name falls back to "ID".
QString ClaveOId(const QString& primaryKey) { return primaryKey.isEmpty() ? QStringLiteral("ID") : primaryKey; }

// A function-local static shared by FijarLineaComandos and LineaComandosRecibida; while it is
// empty, the process arguments are used.
QString& LineaFijada() {
  static QString linea;
  return linea;
}

}  // namespace

ListaSelector ArmarListaSelector(const QString& campos, const QString& camposSel, const QString& ordinalSel,
                                 const QString& primaryKey) {
  ListaSelector r;
  QString s = camposSel, o = ordinalSel;
  QStringList elegidas;  // as the lists write them, brackets and all
  if (!s.trimmed().isEmpty()) {
    // One chosen entry per "|"-ended item of the ordinals, while both the
    // ordinals and the chosen columns last.
    while (!o.trimmed().isEmpty() && !s.trimmed().isEmpty()) {
      // Only the count of '|' items in the ordinals matters, not their values. For example, s
      // "[A], [B], [C]" with o "0|2|" yields chosen A and B, and C then comes back unchosen below.
      const qsizetype coma = s.indexOf(QLatin1Char(','));
      const QString parte = coma < 0 ? s : s.left(coma);
      r.entradas.push_back({SinCorchetes(parte).trimmed(), true});
      // Compared later with the trimmed text, brackets included, ignoring case.
      elegidas << parte.trimmed();
      const qsizetype barra = o.indexOf(QLatin1Char('|'));
      o = barra < 0 ? QString() : o.mid(barra + 1);
      s = coma < 0 ? QString() : s.mid(coma + 1);
    }
  }
  // Every other column follows, the key included; a choice whose ordinals
  // ran out first loses no column. A blank item names no column (a grid
  // whose statement could not be read lists none).
  for (const QString& p : campos.split(QLatin1Char('|'))) {
    if (p.trimmed().isEmpty()) continue;
    if (!elegidas.contains(p.trimmed(), CI)) r.entradas.push_back({SinCorchetes(p), false});
  }
  // The key is the last entry named as the key, wherever the statement put it.
  const QString clave = ClaveOId(primaryKey);
  // Walks backwards so the last match wins; the i-- > 0 form stops at zero without unsigned
  // wraparound on an empty list.
  for (auto i = r.entradas.size(); i-- > 0;) {
    if (r.entradas[i].nombre.trimmed().compare(clave, CI) == 0) {
      r.clave = r.entradas[i].nombre;
      // The key never appears among the entries the user can move.
      r.entradas.erase(r.entradas.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  return r;
}

// Returns the entry's new index; the first entry, or an index out of range, returns unchanged. For
// example, 2 swaps with 1 and returns 1.
int SubirEntrada(std::vector<EntradaColumna>& lista, int actual) {
  if (actual <= 0 || actual >= static_cast<int>(lista.size())) return actual;
  std::swap(lista[static_cast<size_t>(actual)], lista[static_cast<size_t>(actual - 1)]);
  return actual - 1;
}

int BajarEntrada(std::vector<EntradaColumna>& lista, int actual) {
  // On an empty list, size minus one is -1, so every index returns unchanged.
  if (actual < 0 || actual >= static_cast<int>(lista.size()) - 1) return actual;
  std::swap(lista[static_cast<size_t>(actual)], lista[static_cast<size_t>(actual + 1)]);
  return actual + 1;
}

// For the entries A (chosen), B and C (chosen) with key ID, this gives camposSel "[A], [C], [ID]",
// ordinalSel "0|2|" and camposOrden "[A], [B], [C], [ID]". primaryKey is used as given here, with
// no ID default.
EleccionPedida ArmarEleccionPedida(const std::vector<EntradaColumna>& lista, const QString& primaryKey) {
  EleccionPedida e;
  auto agregar = [](QString& destino, const QString& nombre) {
    destino += (destino.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + nombre + QStringLiteral("]");
  };
  for (size_t i = 0; i < lista.size(); ++i) {
    if (lista[i].elegida) {
      agregar(e.camposSel, lista[i].nombre);
      if (!e.ordinalSel.isEmpty()) e.ordinalSel += QLatin1Char('|');
      e.ordinalSel += QString::number(i);
    }
    agregar(e.camposOrden, lista[i].nombre);
  }
  // The key is added only when at least one column is chosen; with none chosen, camposSel and
  // ordinalSel stay empty.
  if (!e.camposSel.trimmed().isEmpty()) e.camposSel += QStringLiteral(", [") + primaryKey + QStringLiteral("]");
  agregar(e.camposOrden, primaryKey);
  // The trailing bar closes the last ordinal item.
  if (!e.ordinalSel.isEmpty()) e.ordinalSel += QLatin1Char('|');
  return e;
}

Eleccion ArmarEleccion(const std::vector<InfoCampo>& campos, const QString& primaryKey, int formatDate) {
  Eleccion e;
  const QString estilo = QString::number(formatDate);
  // The last column is skipped, and the key name is appended in its place after the loop.
  for (size_t i = 0; i + 1 < campos.size(); ++i) {
    const QString& n = campos[i].nombre;
    if (campos[i].tipo == adtipo::DBTimeStamp) {
      e.camposSelector += (e.camposSelector.isEmpty() ? QStringLiteral("[") : QStringLiteral(",[")) + n + "]";
      // With formatDate 103 and timestamp column Alta first, this gives "
      // CONVERT(NVARCHAR,[Alta],103) AS [Alta]"; the selector list keeps plain "[Alta]".
      e.camposSel += (e.camposSel.isEmpty() ? QStringLiteral(" CONVERT(NVARCHAR,[") : QStringLiteral(", CONVERT(NVARCHAR,[")) +
                     n + "]," + estilo + ") AS [" + n + "]";
    } else {
      const QString pieza = (e.camposSel.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + n + "]";
      e.camposSel += pieza;
      e.camposSelector += (e.camposSelector.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + n + "]";
    }
  }
  const QString clave = ClaveOId(primaryKey);
  e.camposSel += (e.camposSel.isEmpty() ? QString() : QStringLiteral(", ")) + clave;
  e.camposSelector += (e.camposSelector.isEmpty() ? QString() : QStringLiteral(", ")) + clave;
  return e;
}

QString FormularioGrilla(const QString& programa, const QString& lineaComandos) {
  // Masks first, then cuts the whole text to 100 characters.
  return (programa + EnmascararClaves(lineaComandos)).left(100);
}

QString UsuarioGrilla(const QString& usuario) { return usuario.left(50); }

// Splits at commas outside brackets and parentheses. "CONVERT(NVARCHAR,[D],103) AS [D], [B,C]"
// gives two items; an empty input gives one empty item, and a stray ')' is ignored.
QStringList ItemsLista(const QString& lista) {
  QStringList items;
  QString actual;
  int parentesis = 0;
  bool corchete = false;
  for (QChar c : lista) {
    if (corchete) {
      if (c == u']') corchete = false;
    } else if (c == u'[') {
      corchete = true;
    } else if (c == u'(') {
      ++parentesis;
    } else if (c == u')') {
      if (parentesis > 0) --parentesis;
    } else if (c == u',' && parentesis == 0) {
      items << actual.trimmed();
      actual.clear();
      continue;
    }
    actual += c;
  }
  items << actual.trimmed();
  return items;
}

QString ValorGuardado(const QString& camposSel) {
  if (camposSel.trimmed().isEmpty()) return {};
  QStringList items = ItemsLista(camposSel);
  // The commas inside items become bars too. EleccionGuardada turns every bar back into a comma
  // and splits again at depth zero.
  for (QString& i : items) i.replace(QLatin1Char(','), QLatin1Char('|'));
  return items.join(QLatin1Char('|'));
}

// Returns an empty string for an empty value. It returns nullopt when the value no longer fits the
// statement: fewer than two items, the last item not being the key, or any column item unknown or
// malformed.
std::optional<QString> EleccionGuardada(const QString& valor, const QStringList& columnas,
                                        const QStringList& columnasFecha, const std::vector<ParAlias>& alias,
                                        const QString& primaryKey) {
  const QString lista = QString(valor).replace(QLatin1Char('|'), QLatin1Char(','));
  if (lista.trimmed().isEmpty()) return QString();
  const QStringList items = ItemsLista(lista);
  if (items.size() < 2) return std::nullopt;
  if (items.last().compare(ClaveOId(primaryKey), CI) != 0) return std::nullopt;

  // The column as the statement names it; empty when it has none such.
  auto columna = [&](const QString& n) -> QString {
    for (const QString& c : columnas) {
      if (c.compare(n, CI) == 0) return c;
    }
    for (const ParAlias& p : alias) {
      if (!p.Alias.isEmpty() && SinCorchetes(p.Alias).compare(n, CI) == 0) return SinCorchetes(p.Alias);
    }
    return {};
  };
  auto FechaDe = [&](const QString& n) -> QString {
    for (const QString& c : columnasFecha) {
      if (c.compare(n, CI) == 0) return c;
    }
    return {};
  };
  // One bracketed name with no brackets inside it.
  static const QRegularExpression simple(QStringLiteral(R"(^\[([^\[\]]+)\]$)"));
  static const QRegularExpression fecha(
      QStringLiteral(R"(^CONVERT\s*\(\s*NVARCHAR\s*,\s*\[([^\[\]]+)\]\s*,\s*(\d{1,3})\s*\)\s*AS\s*\[([^\[\]]+)\]$)"),
      QRegularExpression::CaseInsensitiveOption);

  QString r;
  for (qsizetype i = 0; i + 1 < items.size(); ++i) {
    const QString& item = items[i];
    if (const auto m = simple.match(item); m.hasMatch()) {
      const QString n = columna(m.captured(1));
      if (n.isEmpty()) return std::nullopt;
      r += (r.isEmpty() ? QStringLiteral("[") : QStringLiteral(", [")) + n + QStringLiteral("]");
    } else if (const auto f = fecha.match(item); f.hasMatch()) {
      const QString n = FechaDe(f.captured(1));
      // The alias must repeat the date column's name.
      if (n.isEmpty() || n.compare(f.captured(3), CI) != 0) return std::nullopt;
      r += (r.isEmpty() ? QStringLiteral(" CONVERT(NVARCHAR,[") : QStringLiteral(", CONVERT(NVARCHAR,[")) + n + "]," +
           f.captured(2) + ") AS [" + n + "]";
    } else {
      return std::nullopt;
    }
  }
  // Names as the statement and the key write them.
  return r + QStringLiteral(", ") + ClaveOId(primaryKey);
}

QString LineaComandosRecibida() {
  if (!LineaFijada().isEmpty()) return LineaFijada();
  const QStringList args = QCoreApplication::arguments();
  // Joins the arguments after the program name with single spaces, without their original quoting.
  return args.size() > 1 ? args.mid(1).join(QLatin1Char(' ')) : QString();
}

// Fixing an empty line restores the fallback to the process arguments.
void FijarLineaComandos(const QString& linea) { LineaFijada() = linea; }

}  // namespace tamblor::grilla
