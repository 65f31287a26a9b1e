#include "datos/MensajesServidor.h"

#include <QRegularExpression>

// The constants only: this is also built into the loadable extension.
#include <sqlite3.h>

namespace tamblor {

namespace {

// The name after "<prefix>: ", or the text inside the first quotes.
QString Nombre(const QString& texto) {
  const qsizetype dos = texto.lastIndexOf(QLatin1String(": "));
  if (dos >= 0) return texto.mid(dos + 2).trimmed();
  static const QRegularExpression entre(QStringLiteral(R"x(["'](.*?)["'])x"));
  const auto m = entre.match(texto);
  return m.hasMatch() ? m.captured(1) : QString();
}

// The object of "table x may not be dropped", "cannot modify x because ...",
// "no such index: x".
QString Objeto(const QString& texto) {
  static const QRegularExpression objeto(QStringLiteral(R"((?:table|index|view|modify)\s*:?\s+"?([^"\s:]+))"));
  const auto m = objeto.match(texto);
  return m.hasMatch() ? m.captured(1) : Nombre(texto);
}

QString Cerca(const QString& texto) {
  static const QRegularExpression cerca(QStringLiteral(R"x(near "(.*?)")x"));
  const auto m = cerca.match(texto);
  return m.hasMatch() ? m.captured(1) : QString();
}

// SQLite's own words are English: they begin in lower case or name a
// constraint; the engine writes Spanish sentences.
bool EsDeSqlite(const QString& texto) {
  return !texto.isEmpty() && ((texto.front() >= u'a' && texto.front() <= u'z') ||
                              texto.startsWith(QLatin1String("Cannot ")) ||
                              texto.contains(QLatin1String("constraint failed")));
}

// The condition of SQLite's failure: by its code where the code says it,
// else by its words.
Condicion CondicionDeSqlite(int codigo, const QString& mensaje) {
  const QString m = mensaje.toLower();
  if (m.contains(QLatin1String("would be truncated"))) return Condicion::TextoTruncadoEnColumna;
  switch (codigo) {
    case SQLITE_CONSTRAINT_PRIMARYKEY: return Condicion::ClavePrimariaDuplicada;
    case SQLITE_CONSTRAINT_UNIQUE: return Condicion::ClaveDuplicada;
    case SQLITE_CONSTRAINT_FOREIGNKEY: return Condicion::ConflictoClaveExterna;
    case SQLITE_CONSTRAINT_CHECK:
      return m.contains(QLatin1String("check constraint failed")) ? Condicion::ConflictoCheck
                                                                 : Condicion::ConflictoRestriccion;
    case SQLITE_CONSTRAINT_TRIGGER: return Condicion::ConflictoRestriccion;
    case SQLITE_CONSTRAINT_NOTNULL: return Condicion::NuloEnColumnaDeTabla;
    case SQLITE_BUSY:
    case SQLITE_BUSY_SNAPSHOT:
    case SQLITE_LOCKED: return Condicion::Bloqueo;
    case SQLITE_INTERRUPT: return Condicion::TiempoAgotado;
    case SQLITE_READONLY: return Condicion::SoloLectura;
    default: break;
  }
  // A literal cut short (by its end or by a NUL in it) is an unclosed quote.
  static const QRegularExpression sinCerrar(QStringLiteral(R"x(unrecognized token: "['"\[`])x"));
  if (sinCerrar.match(m).hasMatch()) return Condicion::ComillaSinCerrar;
  // INSERT with a column list: more columns than values or fewer.
  static const QRegularExpression valores(QStringLiteral(R"((\d+) values for (\d+) columns)"));
  if (const auto v = valores.match(m); v.hasMatch())
    return v.captured(1).toLong() < v.captured(2).toLong() ? Condicion::MasColumnasQueValores
                                                           : Condicion::MenosColumnasQueValores;
  return CondicionPorPalabras(m);
}

// The condition's text with what SQLite's message names.
QString Redactar(Condicion c, const QString& t) {
  switch (c) {
    case Condicion::ColumnaNoValida:
    case Condicion::ObjetoNoValido:
    case Condicion::ColumnaAmbigua:
    case Condicion::FuncionNoReconocida:
    case Condicion::ClavePrimariaDuplicada:
    case Condicion::ClaveDuplicada:
    case Condicion::ConflictoCheck:
    case Condicion::ColumnaRepetida:
    case Condicion::ColacionNoValida:
      return TextoDe(c, {Nombre(t)});
    case Condicion::Sintaxis:
      if (t.contains(QLatin1String("unrecognized token"))) return TextoDe(c, {Nombre(t).remove(u'"')});
      return TextoDe(c, {Cerca(t)});
    case Condicion::ObjetoExistente: {
      static const QRegularExpression existe(
          QStringLiteral(R"x((?:table|index|view|trigger)\s+"?([^"\s]+)"?\s+already exists)x"),
          QRegularExpression::CaseInsensitiveOption);
      const auto m = existe.match(t);
      return TextoDe(c, {m.hasMatch() ? m.captured(1) : Nombre(t)});
    }
    case Condicion::NuloEnColumnaDeTabla: {
      // "tabla.columna"
      const QString n = Nombre(t);
      const qsizetype punto = n.lastIndexOf(u'.');
      if (punto < 0) return TextoDe(Condicion::NuloEnColumna, {n});
      return TextoDe(c, {n.mid(punto + 1), n.left(punto)});
    }
    case Condicion::TextoTruncadoEnColumna: {
      // Names may hold apostrophes: the column runs to the closing "'.".
      static const QRegularExpression donde(QStringLiteral(R"(table '(.*?)', column '(.*)'\.?$)"));
      const auto m = donde.match(t);
      if (m.hasMatch()) return TextoDe(c, {m.captured(1), m.captured(2)});
      return TextoDe(Condicion::TextoTruncado);
    }
    case Condicion::ComillaSinCerrar: {
      static const QRegularExpression token(QStringLiteral(R"x(unrecognized token: "['"\[`](.*)"$)x"));
      const auto m = token.match(t);
      return TextoDe(c, {m.hasMatch() ? m.captured(1) : QString()});
    }
    case Condicion::QuitarVistaOTabla: {
      static const QRegularExpression objeto(QStringLiteral(R"(use DROP (VIEW|TABLE) to delete (?:view|table) (\S+))"),
                                             QRegularExpression::CaseInsensitiveOption);
      const auto m = objeto.match(t);
      if (!m.hasMatch()) return TextoDe(Condicion::General);
      const bool vista = m.captured(1).compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0;
      return TextoDe(c, {vista ? QStringLiteral("TABLE") : QStringLiteral("VIEW"), m.captured(2),
                         vista ? QStringLiteral("una vista") : QStringLiteral("una tabla"), m.captured(1).toUpper()});
    }
    case Condicion::NoSePuedeQuitar:
    case Condicion::ObjetoDelSistema:
      return TextoDe(c, {Objeto(t)});
    case Condicion::NumeroDeArgumentos: {
      // Named as the server names it, with the server's count where it is known.
      static const QRegularExpression funcion(QStringLiteral(R"(arguments to function (\w+)\(\))"));
      const auto m = funcion.match(t);
      const QString nombre = FuncionDelServidor(m.hasMatch() ? m.captured(1) : QString());
      int minimo = 0, maximo = 0;
      return TextoDe(c, {nombre, ArgumentosDelServidor(nombre, minimo, maximo) ? CuentaDeArgumentos(minimo, maximo)
                                                                               : QStringLiteral("otro número de")});
    }
    case Condicion::Desbordamiento:
      return TextoDe(c, {QStringLiteral("bigint")});
    case Condicion::TiempoAgotado:
      return TextoDe(c);
    default:
      return TextoDe(c);
  }
}

}  // namespace

ErrorMotor ErrorDeSqlite(int codigo, const QString& mensaje) {
  const QString t = mensaje.trimmed();
  const Condicion c = CondicionDeSqlite(codigo, t);
  ErrorMotor e;
  e.nativo = NativoDe(c);
  e.estado = EstadoDeCondicion(c);
  // The engine's own Spanish (a trigger's refusal, a rebuild's) names what
  // failed; SQLite's English never reaches the user.
  const bool propio = !t.isEmpty() && !EsDeSqlite(t) &&
                      (c == Condicion::General || c == Condicion::ConflictoRestriccion);
  e.descripcion = propio ? t : Redactar(c, t);
  return e;
}

ErrorMotor ErrorConNumero(long nativo, const QString& mensaje) {
  ErrorMotor e;
  e.nativo = nativo;
  e.estado = EstadoDe(nativo);
  e.descripcion = mensaje;
  return e;
}

}  // namespace tamblor
