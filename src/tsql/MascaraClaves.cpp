#include "tsql/MascaraClaves.h"

#include <QRegularExpression>

namespace tamblor {

namespace {

// A value between quotes runs to its closing quote, whatever it holds (";"
// too); one left open runs to the end of the text.
#define TAMBLOR_LITERAL R"(N?'(?:[^']|'')*(?:'|\z))"

}  // namespace

TramoClaveParametro BuscarClaveParametro(QStringView cadena, QStringView clave, qsizetype desde) {
  TramoClaveParametro t;
  if (clave.isEmpty()) return t;
  for (;;) {
    const qsizetype i = cadena.indexOf(clave, desde, Qt::CaseInsensitive);
    if (i < 0) return t;
    const qsizetype sigue = i + clave.size();
    if (sigue < cadena.size() && (cadena.at(sigue).isSpace() || cadena.at(sigue) == u'=')) {
      t.clave = i;
      t.valor = sigue;
      const qsizetype puntoYComa = cadena.indexOf(u';', sigue);
      t.fin = puntoYComa < 0 ? cadena.size() : puntoYComa;
      return t;
    }
    desde = i + 1;
  }
}

namespace {

// The parameter string's password, wherever the reader could take one: what
// follows the blanks and "=" after the key, up to the next ";".
void EnmascararClaveParametro(QString& r) {
  static const QString kClave = QStringLiteral("@Password");
  for (qsizetype desde = 0;;) {
    const TramoClaveParametro t = BuscarClaveParametro(r, kClave, desde);
    if (t.clave < 0) return;
    qsizetype i = t.valor;
    while (i < t.fin && (r.at(i).isSpace() || r.at(i) == u'=')) ++i;
    r.replace(i, t.fin - i, QStringLiteral("****"));
    desde = i + 4;
  }
}

}  // namespace

QString EnmascararClaves(const QString& texto) {
  // Connection strings and CREATE LOGIN ... PASSWORD =: the value, quoted
  // or braced as a whole, else up to the next ";".
  static const QRegularExpression clave(
      QStringLiteral(R"((\b(?:PWD|Password|UserPassWord)\s*=\s*)(?:'(?:[^']|'')*(?:'|\z)|"(?:[^"]|"")*(?:"|\z)|)"
                     R"(\{(?:[^}]|\}\})*(?:\}|\z))?[^;]*)"),
      QRegularExpression::CaseInsensitiveOption);
  // sp_addlogin 'login', 'password', ...: the second argument.
  static const QRegularExpression login(
      QStringLiteral(R"((sp_addlogin\s+N?'(?:[^']|'')*'\s*,\s*N?')((?:[^']|'')*)('|\z))"),
      QRegularExpression::CaseInsensitiveOption);
  // Named: sp_addlogin @passwd = '...'; sp_password @old = '...', @new = '...'.
  static const QRegularExpression nombrado(QStringLiteral(R"((@passwd\s*=\s*))" TAMBLOR_LITERAL),
                                           QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression nombradoCambio(QStringLiteral(R"((@(?:old|new)\s*=\s*))" TAMBLOR_LITERAL),
                                                 QRegularExpression::CaseInsensitiveOption);
  // Oracle: IDENTIFIED BY "password" or IDENTIFIED BY password.
  static const QRegularExpression oracle(QStringLiteral(R"((IDENTIFIED\s+BY\s+)("(?:[^"]|"")*(?:"|\z)|\S+))"),
                                         QRegularExpression::CaseInsensitiveOption);
  // sp_password 'old' (or NULL), 'new': both.
  static const QRegularExpression cambio(
      QStringLiteral(R"((\bsp_password\s+)(?:)" TAMBLOR_LITERAL R"(|NULL)(\s*,\s*))" TAMBLOR_LITERAL),
      QRegularExpression::CaseInsensitiveOption);
  QString r = texto;
  r.replace(clave, QStringLiteral("\\1****"));
  r.replace(cambio, QStringLiteral("\\1'****'\\2'****'"));
  r.replace(oracle, QStringLiteral("\\1****"));
  r.replace(login, QStringLiteral("\\1****\\3"));
  r.replace(nombrado, QStringLiteral("\\1'****'"));
  if (r.contains(QLatin1String("sp_password"), Qt::CaseInsensitive))
    r.replace(nombradoCambio, QStringLiteral("\\1'****'"));
  // Last: a value the patterns above hid as a whole (quoted, holding ";")
  // is already "****" here.
  EnmascararClaveParametro(r);
  return r;
}

#undef TAMBLOR_LITERAL

}  // namespace tamblor
