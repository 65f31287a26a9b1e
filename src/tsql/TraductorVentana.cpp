// The paged grid's page window, SELECT TOP P * FROM T WHERE K NOT IN
// (SELECT TOP S K FROM T c o) and c o, read as what it means: the rows of T
// under c in the order o, past the first S, P of them. Taken literally,
// SQLite builds the list of the S skipped keys for every page, which on the
// last pages of a large table is most of the table. The key K is taken to
// be unique, as the grid's key column is.
#include "tsql/TraductorReglas.h"

#include <algorithm>
#include <optional>

namespace tamblor::traductor {

namespace {

bool EsEntero(const Nodo& n) {
  if (!n.Es(TipoToken::Numero) || n.tok.texto.isEmpty()) return false;
  return std::all_of(n.tok.texto.begin(), n.tok.texto.end(), [](QChar c) { return c.isDigit(); });
}

// A node as a comparable text: blanks do not count, names and keywords
// compare without regard to case, a quoted name stays apart from a word.
void Normalizar(const Nodo& n, QString& out) {
  switch (n.clase) {
    case Nodo::Clase::Grupo:
      out += u'(';
      for (const Nodo& h : n.hijos) Normalizar(h, out);
      out += u')';
      return;
    case Nodo::Clase::Caso:
      out += QStringLiteral("CASE\x1f");
      for (const Nodo& h : n.hijos) Normalizar(h, out);
      out += QStringLiteral("END\x1f");
      return;
    case Nodo::Clase::Hoja:
      break;
  }
  out += QChar(u'A' + static_cast<int>(n.tok.tipo));
  const bool nombre = n.tok.tipo == TipoToken::Palabra || n.tok.tipo == TipoToken::Citado;
  out += nombre ? n.tok.texto.toLower() : n.tok.texto;
  out += u'\x1f';
}

QString Normalizada(Secuencia::const_iterator desde, Secuencia::const_iterator hasta) {
  QString out;
  for (auto it = desde; it != hasta; ++it) Normalizar(*it, out);
  return out;
}

bool MismoNombre(const Nodo& a, const Nodo& b) {
  return a.EsNombre() && b.EsNombre() && a.tok.tipo == b.tok.tipo &&
         a.tok.texto.compare(b.tok.texto, Qt::CaseInsensitive) == 0;
}

bool EsOrderBy(const Secuencia& s, size_t i) {
  return i + 1 < s.size() && s[i].EsPalabra(QLatin1StringView("ORDER")) && s[i + 1].EsPalabra(QLatin1StringView("BY"));
}

// Words that end a condition or make it more than a conjunction of terms.
bool RompeCondicion(const Nodo& n) {
  static const char* palabras[] = {"OR",     "ORDER",  "GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT", "LIMIT",
                                   "OFFSET", "SELECT", "FROM",  "WHERE",  "INTO",  "WINDOW", "FOR",       "OPTION"};
  for (const char* p : palabras)
    if (n.EsPalabra(QLatin1StringView(p))) return true;
  return n.Es(TipoToken::PuntoYComa) || n.Es(TipoToken::Coma);
}

// The top-level AND terms of a condition, normalised; nothing when it is
// not a plain conjunction (an OR at this level, a clause word).
std::optional<std::vector<QString>> Terminos(const Secuencia& s, size_t desde, size_t hasta) {
  std::vector<QString> r;
  size_t inicio = desde;
  bool enBetween = false;
  for (size_t i = desde; i <= hasta; ++i) {
    if (i < hasta) {
      const Nodo& n = s[i];
      if (RompeCondicion(n)) return std::nullopt;
      if (n.EsPalabra(QLatin1StringView("BETWEEN"))) {
        enBetween = true;
        continue;
      }
      if (!n.EsPalabra(QLatin1StringView("AND"))) continue;
      if (enBetween) {
        enBetween = false;
        continue;
      }
    }
    if (i == inicio) return std::nullopt;  // an empty term
    r.push_back(Normalizada(s.begin() + static_cast<long>(inicio), s.begin() + static_cast<long>(i)));
    inicio = i + 1;
  }
  std::sort(r.begin(), r.end());
  r.erase(std::unique(r.begin(), r.end()), r.end());
  return r;
}

// An ORDER BY list that means the same in every query block: no position
// numbers (they name different columns in the key list and in SELECT *).
bool OrdenComparable(const Secuencia& s, size_t desde, size_t hasta) {
  bool inicioTermino = true;
  for (size_t i = desde; i < hasta; ++i) {
    const Nodo& n = s[i];
    if (RompeCondicion(n) && !n.Es(TipoToken::Coma)) return false;
    if (inicioTermino && n.Es(TipoToken::Numero)) return false;
    inicioTermino = n.Es(TipoToken::Coma);
  }
  return desde < hasta && !inicioTermino;
}

struct Bloque {
  size_t condicion = 0, finCondicion = 0;  // the condition's nodes, WHERE excluded
  size_t orden = 0;                        // ORDER BY's position, or the end
};

// Splits what follows FROM T into a condition part and an ORDER BY part.
Bloque Partir(const Secuencia& s, size_t desde) {
  Bloque b;
  b.orden = s.size();
  for (size_t i = desde; i < s.size(); ++i)
    if (EsOrderBy(s, i)) {
      b.orden = i;
      break;
    }
  b.condicion = desde;
  b.finCondicion = b.orden;
  return b;
}

// The rewrite of one derived table's content, or false when it is not the
// page window in every respect.
bool Reescribir(Secuencia& s) {
  // SELECT TOP P * FROM T WHERE K NOT IN ( sub ) ...
  if (s.size() < 11) return false;
  if (!s[0].EsPalabra(QLatin1StringView("SELECT")) || !s[1].EsPalabra(QLatin1StringView("TOP")) || !EsEntero(s[2]) ||
      !s[3].EsOperador(QLatin1StringView("*")) || !s[4].EsPalabra(QLatin1StringView("FROM")) || !s[5].EsNombre() ||
      !s[6].EsPalabra(QLatin1StringView("WHERE")) || !s[7].EsNombre() || !s[8].EsPalabra(QLatin1StringView("NOT")) ||
      !s[9].EsPalabra(QLatin1StringView("IN")) || !s[10].EsGrupo())
    return false;
  const Nodo& tabla = s[5];
  const Nodo& clave = s[7];
  const Secuencia& sub = s[10].hijos;
  // SELECT TOP S K FROM T [WHERE c] [ORDER BY o]
  if (sub.size() < 6 || !sub[0].EsPalabra(QLatin1StringView("SELECT")) || !sub[1].EsPalabra(QLatin1StringView("TOP")) ||
      !EsEntero(sub[2]) || !MismoNombre(sub[3], clave) || !sub[4].EsPalabra(QLatin1StringView("FROM")) ||
      !MismoNombre(sub[5], tabla))
    return false;
  Bloque bs = Partir(sub, 6);
  if (bs.condicion < bs.finCondicion) {
    if (!sub[bs.condicion].EsPalabra(QLatin1StringView("WHERE"))) return false;
    ++bs.condicion;
  }
  // The outer block: ( AND term )* [ORDER BY o]
  Bloque be = Partir(s, 11);
  if (be.condicion < be.finCondicion) {
    if (!s[be.condicion].EsPalabra(QLatin1StringView("AND"))) return false;
    ++be.condicion;
  }
  const auto ts = bs.condicion < bs.finCondicion ? Terminos(sub, bs.condicion, bs.finCondicion)
                                                 : std::optional<std::vector<QString>>(std::vector<QString>{});
  const auto te = be.condicion < be.finCondicion ? Terminos(s, be.condicion, be.finCondicion)
                                                 : std::optional<std::vector<QString>>(std::vector<QString>{});
  if (!ts || !te || *ts != *te) return false;
  // The same ORDER BY in both blocks, or none in either.
  const bool ordenS = bs.orden < sub.size(), ordenE = be.orden < s.size();
  if (ordenS != ordenE) return false;
  if (ordenS) {
    if (!OrdenComparable(sub, bs.orden + 2, sub.size()) || !OrdenComparable(s, be.orden + 2, s.size())) return false;
    if (Normalizada(sub.begin() + static_cast<long>(bs.orden), sub.end()) !=
        Normalizada(s.begin() + static_cast<long>(be.orden), s.end()))
      return false;
  }

  // SELECT * FROM T WHERE K IN (SELECT K FROM T [WHERE c] ORDER BY [o,] K
  // LIMIT P OFFSET S) ORDER BY [o,] K. The key last in the order makes
  // every row appear on exactly one page; sorting and skipping the keys
  // alone keeps the whole rows of T out of the sort.
  auto orden = [&](Secuencia& r) {
    r.push_back(Palabra(QStringLiteral("ORDER")));
    r.push_back(Palabra(QStringLiteral("BY")));
    if (ordenS) {
      const size_t primero = r.size();
      r.insert(r.end(), sub.begin() + static_cast<long>(bs.orden) + 2, sub.end());
      r[primero].tok.espacio = true;
      r.push_back(Coma());
    }
    r.push_back(clave);
    r.back().tok.espacio = true;
  };
  Secuencia claves{Palabra(QStringLiteral("SELECT"), false), clave, Palabra(QStringLiteral("FROM")), tabla};
  claves[1].tok.espacio = claves[3].tok.espacio = true;
  if (bs.condicion < bs.finCondicion) {
    claves.push_back(Palabra(QStringLiteral("WHERE")));
    const size_t primero = claves.size();
    claves.insert(claves.end(), sub.begin() + static_cast<long>(bs.condicion),
                  sub.begin() + static_cast<long>(bs.finCondicion));
    claves[primero].tok.espacio = true;
  }
  orden(claves);
  Nodo p = s[2], salto = sub[2];
  p.tok.espacio = salto.tok.espacio = true;
  claves.push_back(Palabra(QStringLiteral("LIMIT")));
  claves.push_back(p);
  claves.push_back(Palabra(QStringLiteral("OFFSET")));
  claves.push_back(salto);

  Secuencia r{Palabra(QStringLiteral("SELECT"), false), Operador(QStringLiteral("*")), Palabra(QStringLiteral("FROM")),
              tabla, Palabra(QStringLiteral("WHERE")), clave, Palabra(QStringLiteral("IN")),
              Grupo(std::move(claves), true)};
  r[3].tok.espacio = r[5].tok.espacio = true;
  orden(r);
  s = std::move(r);
  return true;
}

}  // namespace

void VentanaPaginaALimit(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    for (size_t i = 1; i < s.size(); ++i)
      if (s[i].EsGrupo() && s[i - 1].EsPalabra(QLatin1StringView("FROM"))) Reescribir(s[i].hijos);
  });
}

}  // namespace tamblor::traductor
