// Exact numbers: the server's precision and scale for DECIMAL, NUMERIC,
// MONEY and SMALLMONEY results, worked out where the operands' types are
// known, with the arithmetic done by the engine's exact functions.
#include "tsql/TraductorReglas.h"
#include "tsql/TraductorTipos.h"

#include "tsql/TraductorFormas.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace tamblor::traductor {

namespace {

using B = TipoSql::Base;

bool EsExacto(const TipoSql& t) { return t.base == B::Decimal || t.base == B::Money || t.base == B::SmallMoney; }
bool EsFlotante(const TipoSql& t) { return t.base == B::Float || t.base == B::Real; }
// The integer types whose arithmetic keeps their range (BIT has none).
bool EsEnteroConRango(const TipoSql& t) {
  return t.base == B::TinyInt || t.base == B::SmallInt || t.base == B::Int || t.base == B::BigInt;
}

QString NombreEntero(B base) {
  switch (base) {
    case B::TinyInt: return QStringLiteral("TINYINT");
    case B::SmallInt: return QStringLiteral("SMALLINT");
    case B::BigInt: return QStringLiteral("BIGINT");
    default: return QStringLiteral("INT");
  }
}

// The integer type a runtime call names as its last argument.
TipoSql EnteroNombrado(const Secuencia& contenido) {
  const auto args = Argumentos(contenido);
  if (args.empty() || args.back().size() != 1 || !args.back()[0].Es(TipoToken::Cadena)) return {};
  TipoSql t = LeerTipoDeclarado(ContenidoCadena(args.back()[0].tok));
  return EsEnteroConRango(t) ? t : TipoSql{};
}

// a op b of two integers: the type of higher precedence (BIGINT over INT
// over SMALLINT over TINYINT), whose range the result keeps.
std::optional<TipoSql> TipoEntero(QChar op, const TipoSql& a, const TipoSql& b) {
  if (!EsEnteroConRango(a) || !EsEnteroConRango(b) || !QStringView(u"+-*/%").contains(op)) return std::nullopt;
  TipoSql t;
  t.base = std::max(a.base, b.base);  // the enumeration's order is the precedence's
  return t;
}

TipoSql Dec(int precision, int escala) {
  TipoSql t;
  t.base = B::Decimal;
  t.precision = precision;
  t.escala = escala;
  return t;
}

TipoSql DeBase(B base) {
  TipoSql t;
  t.base = base;
  if (base == B::Money) t.precision = 19, t.escala = 4;
  if (base == B::SmallMoney) t.precision = 10, t.escala = 4;
  return t;
}

// The type of a op b when it is an exact number the functions work out;
// nothing for any other (integers alone, a float, a text, unknown). `la`
// and `lb`, when known, are an integer literal's DECIMAL of its own digits,
// as the server reads a constant beside a decimal.
std::optional<TipoSql> TipoDeOperacion(QChar op, const TipoSql& a, const TipoSql& b, const TipoSql& la = {},
                                       const TipoSql& lb = {}) {
  if (!a.Conocido() || !b.Conocido() || EsFlotante(a) || EsFlotante(b)) return std::nullopt;
  if ((!EsExacto(a) && !EsExacto(b)) || !QStringView(u"+-*/%").contains(op)) return std::nullopt;
  const auto da = la.Conocido() ? std::optional<TipoSql>(la) : ComoDecimal(a);
  const auto db = lb.Conocido() ? std::optional<TipoSql>(lb) : ComoDecimal(b);
  if (!da || !db) return std::nullopt;
  if (a.base != B::Decimal && b.base != B::Decimal) return DeBase(B::Money);  // money with money or integers
  return OperacionDecimal(op, *da, *db);
}

QString NombreServidor(const TipoSql& t) {
  if (t.base == B::Money) return QStringLiteral("money");
  if (t.base == B::SmallMoney) return QStringLiteral("smallmoney");
  return QStringLiteral("numeric");
}

Nodo Entero(long long v) { return Hoja(TipoToken::Numero, QString::number(v), true); }
Secuencia Una(Nodo n) { return Secuencia{std::move(n)}; }

// The arguments that close each exact function's call: precision, scale and
// the server's name of the type.
void AgregarTipo(std::vector<Secuencia>& args, const TipoSql& t) {
  args.push_back(Una(Entero(t.precision)));
  args.push_back(Una(Entero(t.escala)));
  args.push_back(Una(Literal(NombreServidor(t))));
}

bool EsCall(const Secuencia& s, size_t i) {
  return i + 1 < s.size() && s[i].Es(TipoToken::Palabra) && s[i + 1].EsGrupo();
}

}  // namespace

TipoSql TipoDeFuncionExacta(const QString& nombre, const Secuencia& contenido) {
  if (!EnLista(nombre, {"TSQL_DEC", "TSQL_DEC_INTENTO", "TSQL_DECOP", "TSQL_DECROUND"})) return {};
  const auto args = Argumentos(contenido);
  if (args.size() < 3) return {};
  const Secuencia& p = args[args.size() - 3];
  const Secuencia& e = args[args.size() - 2];
  const Secuencia& n = args[args.size() - 1];
  if (p.size() != 1 || e.size() != 1 || n.size() != 1 || !n[0].Es(TipoToken::Cadena)) return {};
  const QString clase = ContenidoCadena(n[0].tok);
  TipoSql t = clase == u"money" ? DeBase(B::Money) : clase == u"smallmoney" ? DeBase(B::SmallMoney) : Dec(0, 0);
  t.precision = p[0].tok.texto.toInt();
  t.escala = e[0].tok.texto.toInt();
  return t;
}

namespace {

class Exactos {
 public:
  explicit Exactos(const ContextoTraduccion& contexto) : contexto_(contexto) {}

  // A query (the statement, or a subquery) and what it holds: each part's
  // sources are read before anything in it is rewritten, so that a derived
  // table's columns are its select list's as written.
  void Consulta(Secuencia& s, const Ambito* padre) {
    const auto bloques = BloquesDeConsulta(s);
    std::vector<Ambito> ambitos;
    ambitos.reserve(bloques.size());
    for (const auto& [d, h] : bloques) ambitos.push_back(AmbitoDeBloque(s, d, h, padre, contexto_));
    if (!padre && !ambitos.empty()) raiz_ = ambitos.front();
    for (size_t k = bloques.size(); k-- > 0;) {
      size_t hasta = bloques[k].second;
      Nivel(s, bloques[k].first, hasta, ambitos[k]);
    }
    if (!padre && raiz_) actual_ = &*raiz_;
  }

  // Inner sequences first, in the sources of the query they belong to.
  void Nivel(Secuencia& s, size_t desde, size_t& hasta, const Ambito& ambito) {
    for (size_t i = desde; i < hasta; ++i) {
      Nodo& n = s[i];
      if (n.EsHoja()) continue;
      if (n.EsGrupo() && !n.hijos.empty() &&
          (n.hijos[0].EsPalabra(QLatin1StringView("SELECT")) || n.hijos[0].EsPalabra(QLatin1StringView("WITH")))) {
        Consulta(n.hijos, &ambito);
      } else {
        size_t fin = n.hijos.size();
        Nivel(n.hijos, 0, fin, ambito);
      }
    }
    actual_ = &ambito;
    Llamadas(s, desde, hasta);
    Operaciones(s, desde, hasta);
  }

  // The type of s[desde, hasta) when it is one operand.
  TipoSql TipoDeRango(const Secuencia& s, size_t desde, size_t hasta) const {
    if (desde >= hasta) return {};
    if (s[desde].EsOperador(QLatin1StringView("-")) || s[desde].EsOperador(QLatin1StringView("+"))) {
      const TipoSql t = TipoDeRango(s, desde + 1, hasta);
      return EsExacto(t) || t.EsEntero() || EsFlotante(t) ? t : TipoSql{};
    }
    const size_t n = hasta - desde;
    const Nodo& p = s[desde];
    if (n == 1) {
      if (p.Es(TipoToken::Numero)) return TipoDeNumeroEscrito(p.tok.texto);
      if (p.EsGrupo()) {
        if (!p.hijos.empty() && (p.hijos[0].EsPalabra(QLatin1StringView("SELECT"))))
          return actual_ ? TipoDeExpresion(s, desde, hasta, *actual_, contexto_) : TipoSql{};  // its one column's
        return TipoDeRango(p.hijos, 0, p.hijos.size());
      }
      if (p.EsCaso()) return TipoDeCaso(p.hijos);
      if (p.EsNombre()) return actual_ ? TipoDeExpresion(s, desde, hasta, *actual_, contexto_) : TipoSql{};
      if (p.EsOperador(QLatin1StringView("?"))) return contexto_.TipoDeParametro(p.tok.inicio);
      return {};
    }
    if (n == 2 && EsCall(s, desde)) return TipoDeLlamada(p.tok.texto, s[desde + 1].hijos);
    if (n == 4 && EsCall(s, desde) && s[desde + 2].EsPalabra(QLatin1StringView("OVER")) && s[desde + 3].EsGrupo())
      return TipoDeLlamada(p.tok.texto, s[desde + 1].hijos);
    // t.c, base.t.c
    if (n % 2 == 1) {
      for (size_t k = desde; k < hasta; ++k)
        if ((k - desde) % 2 == 0 ? !s[k].EsNombre() : !s[k].EsOperador(QLatin1StringView("."))) return {};
      // By the source it names before it.
      return actual_ ? TipoDeExpresion(s, hasta - 3, hasta, *actual_, contexto_) : TipoSql{};
    }
    return {};
  }

 private:
  TipoSql TipoDeLlamada(const QString& nombre, const Secuencia& contenido) const {
    const QString n = nombre.toUpper();
    if (n.startsWith(QLatin1StringView("TSQL_DEC"))) return TipoDeFuncionExacta(n, contenido);
    if (EnLista(n, {"TSQL_ARITMETICA", "TSQL_RANGO", "TSQL_ENTERO"})) return EnteroNombrado(contenido);
    if (n == u"COUNT" || n == u"COUNT_BIG") return DeBase(n == u"COUNT" ? B::Int : B::BigInt);
    if (n == u"SUM") {
      // Of a BIGINT (a smaller integer's has become TSQL_RANGO).
      const auto args = Argumentos(contenido);
      const TipoSql t = args.size() == 1 ? TipoDeRango(args[0], 0, args[0].size()) : TipoSql{};
      return t.base == B::BigInt ? t : TipoSql{};
    }
    if (n == u"CAST" || n == u"TRY_CAST") {
      for (size_t k = 0; k < contenido.size(); ++k)
        if (contenido[k].EsPalabra(QLatin1StringView("AS")))
          return LeerTipoDeclarado(Imprimir(Secuencia(contenido.begin() + static_cast<long>(k) + 1, contenido.end())));
      return {};
    }
    if (n == u"CONVERT" || n == u"TRY_CONVERT") {
      const auto args = Argumentos(contenido);
      return args.empty() ? TipoSql{} : LeerTipoDeclarado(Imprimir(args[0]));
    }
    if (EnLista(n, {"ABS", "MIN", "MAX", "ISNULL"})) {
      // The first value's type; MIN and MAX of DISTINCT too.
      const auto args = Argumentos(contenido);
      if (args.empty()) return {};
      const size_t desde = !args[0].empty() && args[0][0].EsPalabra(QLatin1StringView("DISTINCT")) ? 1 : 0;
      const TipoSql t = TipoDeRango(args[0], desde, args[0].size());
      return n == u"ISNULL" && !EsExacto(t) && !EsEnteroConRango(t) ? TipoSql{} : t;
    }
    return TipoDeFuncion(n, contenido, [this](const Secuencia& s, size_t desde, size_t hasta) {
      return TipoDeRango(s, desde, hasta);
    });
  }

  // CASE of exact numbers and integers: the scale of the most decimals and
  // room for the most integer digits, as the server combines them.
  TipoSql TipoDeCaso(const Secuencia& h) const {
    std::vector<TipoSql> tipos;
    for (size_t i = 0; i < h.size(); ++i) {
      if (!h[i].EsPalabra(QLatin1StringView("THEN")) && !h[i].EsPalabra(QLatin1StringView("ELSE"))) continue;
      size_t j = i + 1;
      while (j < h.size() && !h[j].EsPalabra(QLatin1StringView("WHEN")) && !h[j].EsPalabra(QLatin1StringView("ELSE")) &&
             !h[j].EsPalabra(QLatin1StringView("END")))
        ++j;
      if (!(j == i + 2 && h[i + 1].EsPalabra(QLatin1StringView("NULL")))) tipos.push_back(TipoDeRango(h, i + 1, j));
      i = j - 1;
    }
    bool exacto = false, decimal = false;
    int entera = 0, escala = 0;
    for (const TipoSql& t : tipos) {
      const auto d = ComoDecimal(t);
      if (!d) return {};
      exacto = exacto || EsExacto(t);
      decimal = decimal || t.base == B::Decimal;
      entera = std::max(entera, d->precision - d->escala);
      escala = std::max(escala, d->escala);
    }
    if (!exacto) return {};
    if (!decimal) return DeBase(B::Money);
    return Dec(std::min(entera + escala, 38), std::min(escala, 38));
  }

  // SUM, AVG and ROUND of an exact number, and an exact number converted
  // to text (shown with its scale).
  void Llamadas(Secuencia& s, size_t desde, size_t& hasta) {
    for (size_t i = desde; i + 1 < hasta; ++i) {
      if (!EsCall(s, i) || (i > 0 && s[i - 1].EsOperador(QLatin1StringView(".")))) continue;
      const QString n = s[i].tok.texto.toUpper();
      const bool espacio = s[i].tok.espacio;
      std::optional<Secuencia> nueva;
      // SUM(x) OVER (...): the window goes with the exact sum inside.
      Secuencia ventana;
      if (i + 3 < s.size() && s[i + 2].EsPalabra(QLatin1StringView("OVER")) && s[i + 3].EsGrupo())
        ventana = Secuencia{s[i + 2], s[i + 3]};
      if (n == u"SUM" || n == u"AVG") nueva = Agregado(n, s[i + 1].hijos, espacio, ventana);
      else if (n == u"ROUND") nueva = Redondeo(s[i + 1].hijos, espacio);
      else if (n == u"ABS") nueva = AbsolutoEntero(s, i);
      else if (n == u"POWER") nueva = Potencia(s[i + 1].hijos, espacio);
      else if (EnLista(n, {"CAST", "CONVERT", "TRY_CAST", "TRY_CONVERT"})) {
        ATexto(n, s[i + 1].hijos);
        AEntero(n, s[i + 1].hijos);
      } else if (EnLista(n, {"CONCAT", "CONCAT_WS", "LEN", "LEFT", "RIGHT", "SUBSTRING", "REPLACE"})) {
        TextosDeNumeros(n, s[i + 1].hijos);
      }
      if (!nueva) continue;
      const size_t quitar = (n == u"SUM" || n == u"AVG") ? 2 + ventana.size() : 2;
      s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(i + quitar));
      s.insert(s.begin() + static_cast<long>(i), nueva->begin(), nueva->end());
      hasta = hasta - quitar + nueva->size();
      i += nueva->size() - 1;
    }
  }

  std::optional<Secuencia> Agregado(const QString& n, const Secuencia& contenido, bool espacio,
                                    const Secuencia& ventana) {
    size_t desde = 0;
    if (!contenido.empty() && (contenido[0].EsPalabra(QLatin1StringView("DISTINCT")) ||
                               contenido[0].EsPalabra(QLatin1StringView("ALL"))))
      desde = 1;
    const TipoSql t = TipoDeRango(contenido, desde, contenido.size());
    if (n == u"SUM" && EsEnteroConRango(t) && t.base != B::BigInt) {
      // The sum of a smaller integer is an INT, held to its range (SQLite's
      // own stops only at 64 bits, which a BIGINT's sum keeps).
      Secuencia suma{Palabra(QStringLiteral("SUM")), Grupo(contenido, false)};
      suma.insert(suma.end(), ventana.begin(), ventana.end());
      return EnRango(std::move(suma), B::Int, espacio);
    }
    if (!EsExacto(t)) return std::nullopt;
    Secuencia suma = Llamada(QStringLiteral("TSQL_DECSUM"), {contenido}, false);
    suma.insert(suma.end(), ventana.begin(), ventana.end());
    TipoSql r = t.base == B::Decimal ? Dec(38, t.escala) : DeBase(B::Money);
    if (n == u"SUM") {
      std::vector<Secuencia> args{std::move(suma)};
      AgregarTipo(args, r);
      return Llamada(QStringLiteral("TSQL_DEC"), std::move(args), espacio);
    }
    // The exact sum over the count, cut at the average's scale.
    if (t.base == B::Decimal) r.escala = std::max(t.escala, 6);
    std::vector<Secuencia> args{std::move(suma), Una(Literal(QStringLiteral("/"))),
                                Llamada(QStringLiteral("COUNT"), {contenido}, false)};
    args.back().insert(args.back().end(), ventana.begin(), ventana.end());
    AgregarTipo(args, r);
    return Llamada(QStringLiteral("TSQL_DECOP"), std::move(args), espacio);
  }

  // valor as TSQL_RANGO(valor, 'type').
  static Secuencia EnRango(Secuencia valor, B base, bool espacio) {
    if (!valor.empty()) valor.front().tok.espacio = false;
    return Llamada(QStringLiteral("TSQL_RANGO"), {std::move(valor), Una(Literal(NombreEntero(base)))}, espacio);
  }

  // ABS(x) of an INT or SMALLINT: |lowest| is past the range (a BIGINT's
  // SQLite refuses itself, a TINYINT has no negative).
  std::optional<Secuencia> AbsolutoEntero(const Secuencia& s, size_t i) const {
    const auto args = Argumentos(s[i + 1].hijos);
    if (args.size() != 1) return std::nullopt;
    const TipoSql t = TipoDeRango(args[0], 0, args[0].size());
    if (t.base != B::Int && t.base != B::SmallInt) return std::nullopt;
    return EnRango(Secuencia{s[i], s[i + 1]}, t.base, s[i].tok.espacio);
  }

  std::optional<Secuencia> Redondeo(const Secuencia& contenido, bool espacio) {
    auto args = Argumentos(contenido);
    if (args.size() != 2 && args.size() != 3) return std::nullopt;
    const TipoSql t = TipoDeRango(args[0], 0, args[0].size());
    if (!EsExacto(t)) return std::nullopt;
    if (args.size() == 2) args.push_back(Una(Entero(0)));
    AgregarTipo(args, t);
    return Llamada(QStringLiteral("TSQL_DECROUND"), std::move(args), espacio);
  }

  // POWER of a DECIMAL(p, s) is a DECIMAL(38, s), of a money a MONEY: the
  // float power rounded to that scale.
  std::optional<Secuencia> Potencia(const Secuencia& contenido, bool espacio) {
    const auto args = Argumentos(contenido);
    if (args.size() != 2) return std::nullopt;
    const TipoSql t = TipoDeRango(args[0], 0, args[0].size());
    if (!EsExacto(t)) return std::nullopt;
    std::vector<Secuencia> dentro{Llamada(QStringLiteral("POWER"), {args[0], args[1]}, false)};
    AgregarTipo(dentro, t.base == B::Decimal ? Dec(38, t.escala) : DeBase(B::Money));
    return Llamada(QStringLiteral("TSQL_DEC"), std::move(dentro), espacio);
  }

  // A money converted to an integer type is rounded, not cut.
  void AEntero(const QString& llamada, Secuencia& contenido) {
    const QString n = llamada.startsWith(QLatin1StringView("TRY_")) ? llamada.mid(4) : llamada;
    auto entero = [](const Nodo& tipo) {
      return tipo.EsNombre() && EnLista(tipo.tok.texto, {"INT", "INTEGER", "BIGINT", "SMALLINT", "TINYINT"});
    };
    auto redondear = [this](Secuencia valor) -> std::optional<Secuencia> {
      const TipoSql t = TipoDeRango(valor, 0, valor.size());
      if (t.base != B::Money && t.base != B::SmallMoney) return std::nullopt;
      const bool espacio = valor.front().tok.espacio;
      valor.front().tok.espacio = false;
      std::vector<Secuencia> args{std::move(valor), Una(Entero(0)), Una(Entero(0))};
      AgregarTipo(args, t);
      return Llamada(QStringLiteral("TSQL_DECROUND"), std::move(args), espacio);
    };
    if (n == u"CAST") {
      size_t as = contenido.size();
      for (size_t k = 0; k < contenido.size(); ++k)
        if (contenido[k].EsPalabra(QLatin1StringView("AS"))) as = k;
      if (as == 0 || as + 1 >= contenido.size() || !entero(contenido[as + 1])) return;
      const auto nuevo = redondear(Secuencia(contenido.begin(), contenido.begin() + static_cast<long>(as)));
      if (!nuevo) return;
      contenido.erase(contenido.begin(), contenido.begin() + static_cast<long>(as));
      contenido.insert(contenido.begin(), nuevo->begin(), nuevo->end());
      return;
    }
    auto args = Argumentos(contenido);
    if (args.size() < 2 || args[0].empty() || !entero(args[0][0]) || args[1].empty()) return;
    auto nuevo = redondear(args[1]);
    if (!nuevo) return;
    args[1] = std::move(*nuevo);
    contenido = UnirArgumentos(std::move(args));
  }

  // A function that reads text given an exact number reads the server's
  // text of it: a DECIMAL with its scale, a money with two decimals.
  void TextosDeNumeros(const QString& n, Secuencia& contenido) {
    auto args = Argumentos(contenido);
    bool cambio = false;
    const size_t desde = n == u"CONCAT_WS" ? 1 : 0;
    const size_t hasta = n.startsWith(QLatin1StringView("CONCAT")) ? args.size() : std::min<size_t>(1, args.size());
    for (size_t k = desde; k < hasta; ++k) {
      if (args[k].empty()) continue;
      const TipoSql t = TipoDeRango(args[k], 0, args[k].size());
      if (!EsExacto(t)) continue;
      const bool espacio = args[k].front().tok.espacio;
      args[k].front().tok.espacio = false;
      Secuencia estilo = Una(t.base == B::Decimal ? Palabra(QStringLiteral("NULL")) : Entero(0));
      std::vector<Secuencia> dentro{std::move(args[k]), Una(Entero(t.escala)), std::move(estilo), Una(Entero(-1)),
                                    Una(Literal(QStringLiteral("varchar")))};
      args[k] = Llamada(QStringLiteral("TSQL_DECTEXTO"), std::move(dentro), espacio);
      cambio = true;
    }
    if (cambio) contenido = UnirArgumentos(std::move(args));
  }

  // CAST(x AS text type) and CONVERT(text type, x[, style]) of an exact x:
  // x as its text with its scale (MONEY's by the style).
  void ATexto(const QString& llamada, Secuencia& contenido) {
    // TRY_CAST and TRY_CONVERT: NULL where the text does not fit.
    const bool intento = llamada.startsWith(QLatin1StringView("TRY_"));
    const QString n = intento ? llamada.mid(4) : llamada;
    const QString funcion = intento ? QStringLiteral("TSQL_DECTEXTO_INTENTO") : QStringLiteral("TSQL_DECTEXTO");
    if (n == u"CAST") {
      size_t as = contenido.size();
      for (size_t k = 0; k < contenido.size(); ++k)
        if (contenido[k].EsPalabra(QLatin1StringView("AS"))) as = k;
      if (as == contenido.size() || as + 1 >= contenido.size()) return;
      if (!EsTipoTexto(contenido[as + 1].tok.texto)) return;
      const TipoSql t = TipoDeRango(contenido, 0, as);
      if (!EsExacto(t)) return;
      Secuencia valor(contenido.begin(), contenido.begin() + static_cast<long>(as));
      Secuencia resto(contenido.begin() + static_cast<long>(as), contenido.end());
      valor.front().tok.espacio = false;
      Secuencia estilo = Una(t.base == B::Decimal ? Palabra(QStringLiteral("NULL")) : Entero(0));
      std::vector<Secuencia> args{std::move(valor), Una(Entero(t.escala)), std::move(estilo)};
      Destino(resto, 1, args);
      Secuencia nuevo = Llamada(funcion, std::move(args), false);
      nuevo.insert(nuevo.end(), resto.begin(), resto.end());
      contenido = std::move(nuevo);
      return;
    }
    auto args = Argumentos(contenido);
    if (args.size() < 2 || args[0].empty() || !EsTipoTexto(args[0][0].tok.texto)) return;
    const TipoSql t = TipoDeRango(args[1], 0, args[1].size());
    if (!EsExacto(t)) return;
    Secuencia estilo = t.base == B::Decimal ? Una(Palabra(QStringLiteral("NULL")))
                       : args.size() > 2 ? args[2] : Una(Entero(0));
    if (!estilo.empty()) estilo.front().tok.espacio = true;
    std::vector<Secuencia> dentro{args[1], Una(Entero(t.escala)), std::move(estilo)};
    Destino(args[0], 0, dentro);
    args[1] = Llamada(funcion, std::move(dentro), true);
    if (args.size() > 2) args.resize(2);
    contenido = UnirArgumentos(std::move(args));
  }

  // The text type's length (30 when not given, -1 for MAX) and its name,
  // read from tipo[desde...], added to the text function's arguments.
  static void Destino(const Secuencia& tipo, size_t desde, std::vector<Secuencia>& args) {
    long long largo = 30;
    if (desde + 1 < tipo.size() && tipo[desde + 1].EsGrupo() && !tipo[desde + 1].hijos.empty()) {
      const Nodo& n = tipo[desde + 1].hijos[0];
      largo = n.EsPalabra(QLatin1StringView("MAX")) ? -1 : n.tok.texto.toLongLong();
    }
    const QString nombre = tipo[desde].tok.texto.toUpper();
    if (nombre == u"TEXT" || nombre == u"NTEXT") largo = -1;
    const bool unicode = nombre.startsWith(u'N') || nombre == u"SYSNAME";
    args.push_back(Una(Entero(largo)));
    args.push_back(Una(Literal(unicode ? QStringLiteral("nvarchar") : QStringLiteral("varchar"))));
  }

  // Where a run of operands and operators ends.
  static bool EsLimite(const Nodo& n) {
    if (n.Es(TipoToken::Coma) || n.Es(TipoToken::PuntoYComa)) return true;
    if (n.Es(TipoToken::Operador))
      return EnLista(n.tok.texto, {"=", "<", ">", "<=", ">=", "<>", "!=", "!<", "!>"});
    return n.Es(TipoToken::Palabra) &&
           EnLista(n.tok.texto, {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "AS", "ON", "IN", "IS", "LIKE",
                                 "BETWEEN", "ESCAPE", "ORDER", "GROUP", "BY", "HAVING", "UNION", "ALL", "EXCEPT",
                                 "INTERSECT", "DISTINCT", "TOP", "LIMIT", "OFFSET", "SET", "VALUES", "INTO", "JOIN",
                                 "INNER", "OUTER", "CROSS", "WHEN", "THEN", "ELSE", "END", "ASC", "DESC", "WITH",
                                 "COLLATE", "DEFAULT", "CHECK", "PARTITION", "RETURN", "FOR"});
  }

  static bool EsAritmetico(const Nodo& n) {
    return n.Es(TipoToken::Operador) && EnLista(n.tok.texto, {"+", "-", "*", "/", "%"});
  }

  struct Termino {
    Secuencia nodos;
    TipoSql tipo;
    TipoSql literal;  // an integer literal's DECIMAL of its digits
  };

  // A term whose type neither reading can tell.
  bool Incierto(const Termino& t) const {
    if (t.tipo.Conocido() || t.nodos.empty()) return false;
    if (t.nodos.size() == 1 && t.nodos[0].EsPalabra(QLatin1StringView("NULL"))) return false;
    return !actual_ || !TipoDeExpresion(t.nodos, 0, t.nodos.size(), *actual_, contexto_).Conocido();
  }

  // -x of an integer that is no literal: 0 - x of its type (a TINYINT's
  // is a SMALLINT), so that the lowest value's negation overflows.
  static bool Negacion(Termino& t) {
    if (t.nodos.size() < 2 || !t.nodos[0].EsOperador(QLatin1StringView("-")) || !EsEnteroConRango(t.tipo)) return false;
    if (t.nodos.size() == 2 && t.nodos[1].Es(TipoToken::Numero)) return false;
    if (t.tipo.base == B::TinyInt) t.tipo.base = B::SmallInt;
    const bool espacio = t.nodos[0].tok.espacio;
    Secuencia valor(t.nodos.begin() + 1, t.nodos.end());
    valor.front().tok.espacio = true;
    t.nodos = Llamada(QStringLiteral("TSQL_ARITMETICA"),
                      {Una(Entero(0)), Una(Literal(QStringLiteral("-"))), std::move(valor),
                       Una(Literal(NombreEntero(t.tipo.base)))},
                      espacio);
    t.nodos.front().tok.espacio = espacio;
    return true;
  }

  void Operaciones(Secuencia& s, size_t desde, size_t& hasta) {
    size_t i = desde;
    while (i < hasta) {
      if (EsLimite(s[i])) {
        ++i;
        continue;
      }
      size_t fin = i;
      while (fin < hasta && !EsLimite(s[fin])) ++fin;
      std::optional<Secuencia> nuevo = Tramo(s, i, fin);
      if (nuevo) {
        s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(fin));
        s.insert(s.begin() + static_cast<long>(i), nuevo->begin(), nuevo->end());
        hasta = hasta - (fin - i) + nuevo->size();
        fin = i + nuevo->size();
      }
      i = fin;
    }
  }

  // One operand from s[k]: one past its end, or k when none starts there.
  static size_t FinDeOperando(const Secuencia& s, size_t k, size_t fin) {
    size_t j = k;
    while (j < fin && (s[j].EsOperador(QLatin1StringView("-")) || s[j].EsOperador(QLatin1StringView("+")))) ++j;
    if (j >= fin) return k;
    const Nodo& p = s[j];
    if (p.EsNombre() && j + 1 < fin && s[j + 1].EsGrupo()) {
      // A window function's OVER (...) goes with its call.
      if (j + 3 < fin && s[j + 2].EsPalabra(QLatin1StringView("OVER")) && s[j + 3].EsGrupo()) return j + 4;
      return j + 2;
    }
    if (p.EsNombre()) {
      ++j;
      while (j + 1 < fin && s[j].EsOperador(QLatin1StringView(".")) && s[j + 1].EsNombre()) j += 2;
      return j;
    }
    if (p.Es(TipoToken::Numero) || p.Es(TipoToken::Cadena) || p.Es(TipoToken::Variable) || !p.EsHoja() ||
        p.EsOperador(QLatin1StringView("?")))
      return j + 1;
    return k;
  }

  std::optional<Secuencia> Tramo(const Secuencia& s, size_t i, size_t fin) {
    std::vector<Termino> terminos;
    std::vector<Nodo> ops;  // as written, for what stays
    size_t k = i;
    for (;;) {
      const size_t f = FinDeOperando(s, k, fin);
      if (f == k) return std::nullopt;
      Termino t{Secuencia(s.begin() + static_cast<long>(k), s.begin() + static_cast<long>(f)), {}, {}};
      t.tipo = TipoDeRango(t.nodos, 0, t.nodos.size());
      t.literal = DecimalDeLiteral(t.nodos, 0, t.nodos.size());
      terminos.push_back(std::move(t));
      if (f == fin) break;
      if (!EsAritmetico(s[f])) return std::nullopt;
      ops.push_back(s[f]);
      k = f + 1;
    }
    bool cambio = false;
    for (Termino& t : terminos) cambio = Negacion(t) || cambio;
    if (ops.empty() && !cambio) return std::nullopt;
    // * / % first, then + and -, each from the left.
    for (const bool multiplicativos : {true, false}) {
      for (size_t o = 0; o < ops.size();) {
        const QString op = ops[o].tok.texto;
        const bool es = op == u"*" || op == u"/" || op == u"%";
        if (es != multiplicativos) {
          ++o;
          continue;
        }
        const auto tipo =
            TipoDeOperacion(op[0], terminos[o].tipo, terminos[o + 1].tipo, terminos[o].literal, terminos[o + 1].literal);
        const auto entero = TipoEntero(op[0], terminos[o].tipo, terminos[o + 1].tipo);
        if (!tipo && !entero && (op == u"/" || op == u"%") && (Incierto(terminos[o]) || Incierto(terminos[o + 1]))) {
          // An operand of a type not known: the server's quotient of two
          // whole numbers depends on it, refused when the values are.
          Secuencia a = std::move(terminos[o].nodos), b = std::move(terminos[o + 1].nodos);
          const bool espacio = a.front().tok.espacio;
          a.front().tok.espacio = false;
          b.front().tok.espacio = true;
          terminos[o].nodos = Llamada(QStringLiteral("TSQL_DIVISION_INCIERTA"),
                                      {std::move(a), Una(Literal(op)), std::move(b)}, espacio);
          terminos[o].tipo = {};
          terminos[o].literal = {};
          terminos.erase(terminos.begin() + static_cast<long>(o) + 1);
          ops.erase(ops.begin() + static_cast<long>(o));
          cambio = true;
          continue;
        }
        Secuencia a = std::move(terminos[o].nodos), b = std::move(terminos[o + 1].nodos);
        terminos[o].literal = {};
        if (entero) {
          // Integers keep their type's range (8115 past it), / and % by
          // zero fail (8134).
          const bool espacio = a.front().tok.espacio;
          a.front().tok.espacio = false;
          b.front().tok.espacio = true;
          terminos[o].nodos = Llamada(QStringLiteral("TSQL_ARITMETICA"),
                                      {std::move(a), Una(Literal(op)), std::move(b), Una(Literal(NombreEntero(entero->base)))},
                                      espacio);
          terminos[o].tipo = *entero;
          terminos.erase(terminos.begin() + static_cast<long>(o) + 1);
          ops.erase(ops.begin() + static_cast<long>(o));
          cambio = true;
          continue;
        }
        if (!tipo) {
          // Stays as written, one operand of unknown type for the next
          // operator of its level (a * b * c is (a * b) * c).
          a.push_back(ops[o]);
          a.insert(a.end(), b.begin(), b.end());
          terminos[o].nodos = std::move(a);
          terminos[o].tipo = {};
          terminos.erase(terminos.begin() + static_cast<long>(o) + 1);
          ops.erase(ops.begin() + static_cast<long>(o));
          continue;
        }
        const bool espacio = a.front().tok.espacio;
        a.front().tok.espacio = false;
        b.front().tok.espacio = true;
        std::vector<Secuencia> args{std::move(a), Una(Literal(op)), std::move(b)};
        AgregarTipo(args, *tipo);
        terminos[o].nodos = Llamada(QStringLiteral("TSQL_DECOP"), std::move(args), espacio);
        terminos[o].tipo = *tipo;
        terminos.erase(terminos.begin() + static_cast<long>(o) + 1);
        ops.erase(ops.begin() + static_cast<long>(o));
        cambio = true;
      }
    }
    if (!cambio) return std::nullopt;
    Secuencia r;
    for (size_t t = 0; t < terminos.size(); ++t) {
      if (t > 0) r.push_back(ops[t - 1]);
      r.insert(r.end(), terminos[t].nodos.begin(), terminos[t].nodos.end());
    }
    return r;
  }

  const ContextoTraduccion& contexto_;
  std::optional<Ambito> raiz_;        // the statement's first part's sources
  const Ambito* actual_ = nullptr;  // the sources of the part being rewritten
};

// A decimal literal of more significant digits than the engine holds
// exactly: SQLite would read it as the nearest double.
void RechazarLiteralesLargos(const Secuencia& s) {
  for (const Nodo& n : s) {
    if (!n.EsHoja()) {
      RechazarLiteralesLargos(n.hijos);
      continue;
    }
    if (!n.Es(TipoToken::Numero) || !n.tok.texto.contains(u'.') || n.tok.texto.contains(u'e', Qt::CaseInsensitive))
      continue;
    QString cifras = n.tok.texto;
    cifras.remove(u'.');
    while (cifras.startsWith(u'0')) cifras.remove(0, 1);
    while (cifras.endsWith(u'0')) cifras.chop(1);
    if (cifras.size() > 15)
      throw FalloTraduccion(Condicion::CifrasExactas, {n.tok.texto});
  }
}

}  // namespace

void NumerosExactos(Secuencia& s, const ContextoTraduccion& contexto) {
  RechazarLiteralesLargos(s);
  Exactos exactos(contexto);
  exactos.Consulta(s, nullptr);
}

std::vector<TipoSql> TiposDeSeleccion(const Secuencia& original, const ContextoTraduccion& contexto) {
  std::vector<TipoSql> r;
  if (original.empty() || !original[0].EsPalabra(QLatin1StringView("SELECT"))) return r;
  // Read on a copy with the exact rewrites made, as the rules will make them.
  Secuencia s = original;
  size_t i = 1;
  if (i < s.size() && (s[i].EsPalabra(QLatin1StringView("DISTINCT")) || s[i].EsPalabra(QLatin1StringView("ALL")))) ++i;
  if (i < s.size() && s[i].EsPalabra(QLatin1StringView("TOP"))) {
    // TOP n [PERCENT] [WITH TIES] is no column.
    size_t fin = std::min(i + 2, s.size());
    if (fin < s.size() && s[fin].EsPalabra(QLatin1StringView("PERCENT"))) ++fin;
    if (fin + 1 < s.size() && s[fin].EsPalabra(QLatin1StringView("WITH")) &&
        s[fin + 1].EsPalabra(QLatin1StringView("TIES")))
      fin += 2;
    s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(fin));
  }
  Exactos tipos(contexto);
  try {
    tipos.Consulta(s, nullptr);
  } catch (const FalloTraduccion&) {
    return r;
  }
  size_t fin = i;
  while (fin < s.size() &&
         !(s[fin].Es(TipoToken::Palabra) && EnLista(s[fin].tok.texto, {"FROM", "INTO", "WHERE", "GROUP", "ORDER", "HAVING",
                                                                       "UNION", "EXCEPT", "INTERSECT", "LIMIT", "WINDOW"})))
    ++fin;
  bool alguno = false;
  size_t desde = i;
  for (size_t k = i; k <= fin; ++k) {
    if (k < fin && !s[k].Es(TipoToken::Coma)) continue;
    size_t hasta = k;
    for (size_t a = desde; a < k; ++a)
      if (s[a].EsPalabra(QLatin1StringView("AS"))) hasta = a;
    if (hasta == k && k - desde >= 2 && s[k - 1].EsNombre() && !s[k - 2].EsOperador(QLatin1StringView(".")) &&
        !s[k - 2].Es(TipoToken::Operador))
      hasta = k - 1;
    size_t de = desde;
    if (hasta >= desde + 3 && s[desde].EsNombre() && s[desde + 1].EsOperador(QLatin1StringView("=")))
      de = desde + 2;  // alias = expression
    if (hasta == desde + 1 && s[desde].EsOperador(QLatin1StringView("*"))) return {};
    if (hasta >= desde + 3 && s[hasta - 1].EsOperador(QLatin1StringView("*"))) return {};
    TipoSql t = tipos.TipoDeRango(s, de, hasta);
    if (!EsExacto(t)) t = {};
    alguno = alguno || t.Conocido();
    r.push_back(t);
    desde = k + 1;
  }
  if (!alguno) r.clear();
  return r;
}

}  // namespace tamblor::traductor
