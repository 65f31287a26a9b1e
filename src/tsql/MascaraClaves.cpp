#include "tsql/MascaraClaves.h"

#include <QRegularExpression>

namespace tamblor {

QString EnmascararClaves(const QString& texto) {
  static const QRegularExpression clave(QStringLiteral(R"((\b(?:PWD|Password|UserPassWord)\s*=\s*)[^;]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
  // sp_addlogin 'login', 'password', ...: the second argument.
  static const QRegularExpression login(QStringLiteral(R"((sp_addlogin\s+N?'(?:[^']|'')*'\s*,\s*N?')((?:[^']|'')*)('))"),
                                        QRegularExpression::CaseInsensitiveOption);
  // Oracle: IDENTIFIED BY "password" or IDENTIFIED BY password.
  static const QRegularExpression oracle(QStringLiteral(R"((IDENTIFIED\s+BY\s+)("[^"]*"|\S+))"),
                                         QRegularExpression::CaseInsensitiveOption);
  // sp_password 'old' (or NULL), 'new': both.
  static const QRegularExpression cambio(
      QStringLiteral(R"((\bsp_password\s+)(?:N?'(?:[^']|'')*'|NULL)(\s*,\s*)N?'(?:[^']|'')*')"),
      QRegularExpression::CaseInsensitiveOption);
  QString r = texto;
  r.replace(clave, QStringLiteral("\\1****"));
  r.replace(cambio, QStringLiteral("\\1'****'\\2'****'"));
  r.replace(oracle, QStringLiteral("\\1****"));
  r.replace(login, QStringLiteral("\\1****\\3"));
  return r;
}

}  // namespace tamblor
