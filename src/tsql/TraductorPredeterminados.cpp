// DEFAULT as a value of INSERT ... VALUES and of UPDATE ... SET, which
// SQLite has in neither place: an INSERT leaves the column out, an UPDATE
// writes the column's default expression.
#include "tsql/TraductorFormas.h"
#include "tsql/TraductorReglas.h"

#include <algorithm>

namespace tamblor::traductor {

namespace {

bool Es(const Nodo& n, const char* palabra) { return n.EsPalabra(QLatin1StringView(palabra)); }

// Only a value that is the single word DEFAULT counts; an expression such as DEFAULT + 1 is left
// to fail elsewhere.
bool EsPredeterminado(const Secuencia& valor) { return valor.size() == 1 && Es(valor[0], "DEFAULT"); }

// Error 339, raised wherever a DEFAULT would fill an IDENTITY column.
[[noreturn]] void ErrorDeIdentidad() {
  throw FalloTraduccion(QStringLiteral("No se permiten DEFAULT ni NULL como valores de identidad explícitos."), 339);
}

// A column's default as a value; NULL when it has none, which a NOT NULL
// column refuses as the server does.
Nodo ValorPredeterminado(const ColumnaConocida* c) {
  // The default expression is emitted as one node inside parentheses, so a default such as 1 + 2
  // keeps its grouping wherever it is placed.
  if (!c || c->predeterminado.isEmpty()) return Palabra(QStringLiteral("NULL"));
  return Operador(u'(' + c->predeterminado + u')');
}

// Reads INSERT [INTO] name [(columns)] VALUES (row), (row) ... and returns without change at the
// first part that does not fit this shape.
void InsertarPredeterminados(Secuencia& s, const ContextoTraduccion& contexto) {
  size_t i = 1;
  if (i < s.size() && Es(s[i], "INTO")) ++i;
  QString tabla;
  size_t j = LeerNombre(s, i, tabla);
  if (j == i) return;
  // lista holds the index of the column list group, or -1 when there is none; j then moves past
  // it.
  const long lista = j < s.size() && s[j].EsGrupo() ? static_cast<long>(j++) : -1;
  if (j >= s.size() || !Es(s[j], "VALUES")) return;
  const size_t valores = j;
  std::vector<size_t> filas;
  // Rows are groups separated by commas. The scan stops at the first node that breaks that
  // pattern, so only the leading run of rows is examined.
  for (size_t k = valores + 1; k < s.size() && s[k].EsGrupo(); k += 2) {
    filas.push_back(k);
    if (k + 1 >= s.size() || !s[k + 1].Es(TipoToken::Coma)) break;
  }
  // The places of DEFAULT: left out when they are the same in every row.
  std::vector<size_t> lugares;
  size_t cuantos = 0;
  bool alguno = false, iguales = true;
  // Row 0 fixes the DEFAULT places and the value count, and every later row must match both. For
  // example, (1, DEFAULT), (2, DEFAULT) gives places {1} and iguales stays true; (DEFAULT, 1), (1,
  // DEFAULT) sets iguales to false.
  for (size_t f = 0; f < filas.size(); ++f) {
    const std::vector<Secuencia> a = Argumentos(s[filas[f]].hijos);
    std::vector<size_t> estos;
    for (size_t v = 0; v < a.size(); ++v)
      if (EsPredeterminado(a[v])) estos.push_back(v);
    alguno = alguno || !estos.empty();
    if (f == 0) {
      lugares = estos;
      cuantos = a.size();
    } else if (estos != lugares || a.size() != cuantos) {
      iguales = false;
    }
  }
  if (!alguno) return;
  std::vector<QString> columnas;
  std::vector<bool> identidad;
  const TablaConocida* conocida = contexto.Tabla(tabla);
  if (lista >= 0) {
    // Each named column is looked up in the known table, when there is one, to see whether it is
    // the IDENTITY column.
    for (const Secuencia& a : Argumentos(s[static_cast<size_t>(lista)].hijos)) {
      QString nombre;
      LeerNombre(a, 0, nombre);
      columnas.push_back(nombre);
      const ColumnaConocida* c = conocida ? conocida->Columna(nombre) : nullptr;
      identidad.push_back(c && c->tipo.identidad);
    }
    if (columnas.size() < cuantos)
      throw FalloTraduccion(Condicion::MenosColumnasQueValores);
    if (columnas.size() > cuantos)
      throw FalloTraduccion(Condicion::MasColumnasQueValores);
  } else {
    // Without a list the server fills every column but the IDENTITY one.
    if (!conocida) Rehusar(QStringLiteral("INSERT con DEFAULT y sin lista de columnas en una tabla que no es de esta base"));
    // Without a list, the column set is every non-IDENTITY column in table order, and it must
    // match the row width exactly.
    for (const ColumnaConocida& c : conocida->columnas)
      if (!c.tipo.identidad) {
        columnas.push_back(c.nombre);
        identidad.push_back(false);
      }
    if (columnas.size() != cuantos)
      throw FalloTraduccion(Condicion::ValoresNoCorresponden);
  }
  // When rows differ, columns cannot be dropped from the shared list, so each DEFAULT is replaced
  // in place. This needs the table's known defaults.
  if (!iguales) {
    // Rows that differ: each DEFAULT as its column's default expression.
    if (!conocida) Rehusar(QStringLiteral("INSERT con DEFAULT en otras columnas en cada fila"));
    for (size_t f : filas) {
      std::vector<Secuencia> a = Argumentos(s[f].hijos);
      if (a.size() != columnas.size()) continue;  // SQLite counts the values
      for (size_t v = 0; v < a.size(); ++v) {
        if (!EsPredeterminado(a[v])) continue;
        if (identidad[v]) ErrorDeIdentidad();
        // The replacement keeps the original node's leading space.
        const bool espacio = a[v][0].tok.espacio;
        a[v][0] = ValorPredeterminado(conocida->Columna(columnas[v]));
        a[v][0].tok.espacio = espacio;
      }
      s[f].hijos = UnirArgumentos(std::move(a));
    }
    return;
  }
  for (size_t v : lugares)
    if (identidad[v]) ErrorDeIdentidad();
  // Only DEFAULTs: the row of defaults.
  if (lugares.size() == cuantos) {
    if (filas.size() != 1) Rehusar(QStringLiteral("INSERT de varias filas solo con DEFAULT"));
    s.erase(s.begin() + static_cast<long>(lista >= 0 ? static_cast<size_t>(lista) : valores),
            s.begin() + static_cast<long>(filas.back() + 1));
    s.insert(s.begin() + static_cast<long>(lista >= 0 ? static_cast<size_t>(lista) : valores),
             {Palabra(QStringLiteral("DEFAULT")), Palabra(QStringLiteral("VALUES"))});
    return;
  }
  for (size_t f : filas) {
    std::vector<Secuencia> a = Argumentos(s[f].hijos);
    // The places are erased from the back so that the earlier indices in lugares stay valid.
    for (size_t v = lugares.size(); v-- > 0;) a.erase(a.begin() + static_cast<long>(lugares[v]));
    // The first surviving value directly follows "(", so it loses its leading space.
    if (!a.front().empty()) a.front().front().tok.espacio = false;
    s[f].hijos = UnirArgumentos(std::move(a));
  }
  // The column list is rebuilt without the DEFAULT places as quoted names: (a, b, c) with DEFAULT
  // at place 1 gives (a, c).
  Secuencia nombres;
  for (size_t c = 0; c < columnas.size(); ++c) {
    if (std::find(lugares.begin(), lugares.end(), c) != lugares.end()) continue;
    if (!nombres.empty()) nombres.push_back(Coma());
    nombres.push_back(Hoja(TipoToken::Citado, columnas[c], !nombres.empty()));
  }
  // An existing list is overwritten. Otherwise the list of non-IDENTITY columns is inserted just
  // before VALUES.
  if (lista >= 0) s[static_cast<size_t>(lista)].hijos = std::move(nombres);
  else s.insert(s.begin() + static_cast<long>(valores), Grupo(std::move(nombres), true));
}

// Reads UPDATE [TOP x] name SET ... and bounds the SET list at FROM, WHERE, OUTPUT, OPTION or ";".
// i += 2 skips both TOP and its value.
void ActualizarPredeterminados(Secuencia& s, const ContextoTraduccion& contexto) {
  size_t i = 1;
  if (i < s.size() && Es(s[i], "TOP")) i += 2;
  QString tabla;
  const size_t j = LeerNombre(s, i, tabla);
  if (j == i || j >= s.size() || !Es(s[j], "SET")) return;
  size_t fin = j + 1;
  while (fin < s.size() && !(s[fin].Es(TipoToken::Palabra) &&
                             EnLista(s[fin].tok.texto, {"FROM", "WHERE", "OUTPUT", "OPTION"})) &&
         !s[fin].Es(TipoToken::PuntoYComa))
    ++fin;
  // A replaceable DEFAULT needs "column =" before it, hence the start at j + 2. It must also be
  // the whole value: it is followed by a comma or ends the SET list.
  for (size_t k = j + 2; k < fin; ++k) {
    if (!Es(s[k], "DEFAULT") || !s[k - 1].EsOperador(QLatin1StringView("=")) ||
        !(k + 1 == fin || s[k + 1].Es(TipoToken::Coma)))
      continue;
    // The node two places back is the column name; in t.col that node is col, the last part.
    const QString columna = s[k - 2].EsNombre() ? s[k - 2].tok.texto : QString();
    // The target may be an alias of a table of the FROM: its own name then.
    const TablaConocida* conocida = contexto.Tabla(tabla);
    // When the target is not a known table, the FROM clause is scanned for "name [AS] alias" with
    // the alias equal to the target. UPDATE x SET c = DEFAULT FROM Clientes x then reads Clientes'
    // defaults.
    if (!conocida && fin < s.size() && Es(s[fin], "FROM")) {
      for (size_t m = fin + 1; m + 1 < s.size(); ++m) {
        if (!s[m].EsNombre()) continue;
        size_t alias = m + 1;
        if (alias < s.size() && Es(s[alias], "AS")) ++alias;
        if (alias < s.size() && s[alias].EsNombre() && s[alias].tok.texto.compare(tabla, Qt::CaseInsensitive) == 0) {
          conocida = contexto.Tabla(s[m].tok.texto);
          break;
        }
      }
    }
    if (!conocida) Rehusar(QStringLiteral("UPDATE ... SET columna = DEFAULT en una tabla que no es de esta base"));
    const ColumnaConocida* c = conocida->Columna(columna);
    // A column the table does not have is reported by the name written in the statement.
    if (!c) throw FalloTraduccion(Condicion::ColumnaNoValida, {columna});
    s[k] = ValorPredeterminado(c);
  }
}

}  // namespace

// Dispatches on the statement's first word; any other statement is left untouched.
void ValoresPredeterminados(Secuencia& s, const ContextoTraduccion& contexto) {
  if (s.empty()) return;
  if (Es(s[0], "INSERT")) InsertarPredeterminados(s, contexto);
  else if (Es(s[0], "UPDATE")) ActualizarPredeterminados(s, contexto);
}

}  // namespace tamblor::traductor
