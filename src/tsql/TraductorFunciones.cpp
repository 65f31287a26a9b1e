// Functions of real scripts and reports beyond the program's own: each to
// SQLite's equivalent or to a TSQL_ function of the SQLite layer. SQLite
// namesakes that mean something else (LOG, ROUND with a negative length,
// POWER over integers, printf-style FORMAT) never pass through.
#include "tsql/TraductorFormas.h"

namespace tamblor::traductor {

namespace {

// Wraps one node as a sequence of its own, the form the Llamada argument lists and the Caso pieces
// take.
Secuencia ComoSecuencia(Nodo n) { return Secuencia{std::move(n)}; }

// Throws NumeroDeArgumentos with the function's name and its allowed range when the count falls
// outside [minimo, maximo]; for example, CONCAT with one argument fails against 2..254.
void Exigir(const QString& nombre, const std::vector<Secuencia>& a, size_t minimo, size_t maximo) {
  if (a.size() < minimo || a.size() > maximo)
    throw FalloTraduccion(Condicion::NumeroDeArgumentos,
                          {nombre, CuentaDeArgumentos(static_cast<int>(minimo), static_cast<int>(maximo))});
}

// CASE [sobre] WHEN a THEN b ... [ELSE c] END from pieces.
Nodo Caso(std::vector<std::pair<Secuencia, Secuencia>> ramas, Secuencia sino, Secuencia sobre, bool espacio) {
  Nodo c;
  c.clase = Nodo::Clase::Caso;
  c.tok.tipo = TipoToken::Palabra;
  c.tok.texto = QStringLiteral("CASE");
  c.tok.espacio = espacio;
  // Each piece's first node gets a leading space, so a keyword and the expression after it never
  // print run together, as in WHEN x.
  auto anexar = [&](Secuencia s) {
    if (!s.empty()) s.front().tok.espacio = true;
    for (Nodo& n : s) c.hijos.push_back(std::move(n));
  };
  // The operand of a simple CASE goes in a group, so CHOOSE(i + 1, ...) reads CASE (i + 1) WHEN 1
  // ... and keeps its own precedence.
  if (!sobre.empty()) anexar(Secuencia{Grupo(std::move(sobre), true)});
  for (auto& [cuando, entonces] : ramas) {
    c.hijos.push_back(Palabra(QStringLiteral("WHEN")));
    anexar(std::move(cuando));
    c.hijos.push_back(Palabra(QStringLiteral("THEN")));
    anexar(std::move(entonces));
  }
  if (!sino.empty()) {
    c.hijos.push_back(Palabra(QStringLiteral("ELSE")));
    anexar(std::move(sino));
  }
  return c;
}

// The date part word as a literal.
Secuencia Parte(const Secuencia& a, const QString& funcion) {
  if (a.size() != 1 || !(a[0].EsNombre() || a[0].Es(TipoToken::Cadena)))
    throw FalloTraduccion(Condicion::ParteFechaNoValida, {Imprimir(a).trimmed(), funcion});
  // A quoted part and a bare one give the same literal: 'Month' and month both become 'month'.
  const QString p = a[0].Es(TipoToken::Cadena) ? ContenidoCadena(a[0].tok) : a[0].tok.texto;
  return ComoSecuencia(Literal(p.toLower(), false));
}

}  // namespace

Secuencia ReescribirFuncionExtra(const QString& original, const Secuencia& contenido, bool espacio) {
  const QString nombre = original.toUpper();
  // The content is split into arguments afresh on each call; each branch below asks for it at most
  // once.
  auto args = [&] { return Argumentos(contenido); };
  auto llamar = [&](const char* nuevo, size_t minimo, size_t maximo) {
    auto a = args();
    Exigir(nombre, a, minimo, maximo);
    return Llamada(QString::fromLatin1(nuevo), std::move(a), espacio);
  };
  if (nombre == u"TRY_CAST" || nombre == u"TRY_CONVERT") {
    // The conversion inside is translated as ever; its function is then
    // taken in the variant that gives NULL instead of failing.
    Secuencia dentro = Llamada(nombre.mid(4), {}, false);
    // The original content replaces the empty argument group at the back of the call, so CAST's "x
    // AS type" reaches the later rewrite whole instead of split at commas.
    dentro.back().hijos = contenido;
    return Llamada(QStringLiteral("TSQL_INTENTAR"), {std::move(dentro)}, espacio);
  }
  if (nombre == u"CONCAT") return llamar("TSQL_CONCAT", 2, 254);
  if (nombre == u"CONCAT_WS") return llamar("TSQL_CONCAT_WS", 3, 254);
  if (nombre == u"STRING_AGG") return llamar("GROUP_CONCAT", 2, 2);
  if (nombre == u"STUFF") return llamar("TSQL_STUFF", 4, 4);
  if (nombre == u"REVERSE") return llamar("TSQL_REVERSE", 1, 1);
  if (nombre == u"EOMONTH") return llamar("TSQL_EOMONTH", 1, 2);
  if (nombre == u"DATEFROMPARTS") return llamar("TSQL_DATEFROMPARTS", 3, 3);
  if (nombre == u"DATETIMEFROMPARTS") return llamar("TSQL_DATETIMEFROMPARTS", 7, 7);
  if (nombre == u"SMALLDATETIMEFROMPARTS") return llamar("TSQL_SMALLDATETIMEFROMPARTS", 5, 5);
  if (nombre == u"FORMAT") return llamar("TSQL_FORMAT", 2, 3);
  if (nombre == u"LOG") return llamar("TSQL_LOG", 1, 2);
  if (nombre == u"LOG10") return llamar("TSQL_LOG10", 1, 1);
  if (nombre == u"ROUND") return llamar("TSQL_ROUND", 2, 3);
  if (nombre == u"POWER") return llamar("TSQL_POWER", 2, 2);
  // SQUARE(x) becomes TSQL_POWER(TSQL_DECIMAL(x, NULL), 2): the value goes through TSQL_DECIMAL
  // before it is raised to 2.
  if (nombre == u"SQUARE") {
    auto a = args();
    Exigir(nombre, a, 1, 1);
    return Llamada(QStringLiteral("TSQL_POWER"),
                   {Llamada(QStringLiteral("TSQL_DECIMAL"),
                            {std::move(a[0]), ComoSecuencia(Palabra(QStringLiteral("NULL")))}, false),
                    ComoSecuencia(Hoja(TipoToken::Numero, QStringLiteral("2")))},
                   espacio);
  }
  if (nombre == u"DATENAME") {
    auto a = args();
    Exigir(nombre, a, 2, 2);
    return Llamada(QStringLiteral("TSQL_DATENAME"), {Parte(a[0], QStringLiteral("DATENAME")), std::move(a[1])}, espacio);
  }
  if (nombre == u"OBJECT_ID") return ObjetoId(args(), espacio);
  // IIF(c, a, b) becomes CASE WHEN c THEN a ELSE b END.
  if (nombre == u"IIF") {
    auto a = args();
    Exigir(nombre, a, 3, 3);
    std::vector<std::pair<Secuencia, Secuencia>> ramas;
    ramas.emplace_back(std::move(a[0]), std::move(a[1]));
    return ComoSecuencia(Caso(std::move(ramas), std::move(a[2]), {}, espacio));
  }
  // CHOOSE(i, x, y) becomes CASE (i) WHEN 1 THEN x WHEN 2 THEN y END; with no ELSE, an index
  // outside 1..2 gives NULL.
  if (nombre == u"CHOOSE") {
    auto a = args();
    Exigir(nombre, a, 2, 254);
    std::vector<std::pair<Secuencia, Secuencia>> ramas;
    for (size_t i = 1; i < a.size(); ++i)
      ramas.emplace_back(ComoSecuencia(Hoja(TipoToken::Numero, QString::number(i))), std::move(a[i]));
    Secuencia sobre = std::move(a[0]);
    // The index goes inside the group that Caso builds, so its first node loses the space it had
    // after the opening parenthesis or comma.
    if (!sobre.empty()) sobre.front().tok.espacio = false;
    return ComoSecuencia(Caso(std::move(ramas), {}, std::move(sobre), espacio));
  }
  // An empty result leaves the call as it was written.
  return {};
}

// Resolves each TSQL_INTENTAR marker: the marker and its group give way to the group's contents.
// When those contents are a single TSQL_ call, its _INTENTO variant is named instead, so
// TSQL_INTENTAR(TSQL_ENTERO(x, 'INT')) becomes TSQL_ENTERO_INTENTO(x, 'INT'). Other contents are
// unwrapped as they are.
void Intentos(Secuencia& raiz) {
  Recorrer(raiz, [](Secuencia& s) {
    for (size_t i = 0; i + 1 < s.size(); ++i) {
      if (!s[i].EsPalabra(QLatin1StringView("TSQL_INTENTAR")) || !s[i + 1].EsGrupo()) continue;
      Secuencia dentro = s[i + 1].hijos;
      if (dentro.size() == 2 && dentro[0].Es(TipoToken::Palabra) && dentro[1].EsGrupo() &&
          dentro[0].tok.texto.startsWith(QLatin1StringView("TSQL_")))
        dentro[0].tok.texto += QStringLiteral("_INTENTO");
      // The unwrapped call takes the marker's leading space, so the printed text keeps its
      // spacing.
      if (!dentro.empty()) dentro.front().tok.espacio = s[i].tok.espacio;
      // After the splice, s[i] is the call's name, not the marker, so the loop moves on without
      // reading the same place twice.
      s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(i) + 2);
      s.insert(s.begin() + static_cast<long>(i), dentro.begin(), dentro.end());
    }
  });
}

}  // namespace tamblor::traductor
