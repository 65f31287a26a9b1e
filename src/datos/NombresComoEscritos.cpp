/*
 * Builds, from a statement's text up to its first FROM, a case-insensitive map to the first
 * spelling of each quoted, bracketed, backticked or plain word, and answers lookups from it.
 */
#include "datos/NombresComoEscritos.h"

#include <QRegularExpression>

namespace tamblor {

NombresComoEscritos::NombresComoEscritos(const QString& sql) {
  // The select list: up to the first FROM (the whole text when there is none).
  static const QRegularExpression desde(QStringLiteral(R"(\bFROM\b)"), QRegularExpression::CaseInsensitiveOption);
  const auto d = desde.match(sql);
  const QString lista = d.hasMatch() ? sql.left(d.capturedStart()) : sql;
  static const QRegularExpression nombre(QStringLiteral(R"x("([^"]+)"|\[([^\]]+)\]|`([^`]+)`|([A-Za-z_][A-Za-z0-9_]*))x"));
  for (auto it = nombre.globalMatch(lista); it.hasNext();) {
    const auto m = it.next();
    QString n;
    // Each match fills one of the four groups, so the first non-empty one is the name: [Order
    // Date] gives Order Date.
    for (int i = 1; i <= 4 && n.isEmpty(); ++i) n = m.captured(i);
    const QString clave = n.toLower();
    // The first spelling wins: in SELECT Email, email the key email keeps Email.
    if (!escritos_.contains(clave)) escritos_.insert(clave, n);
  }
}

QString NombresComoEscritos::operator()(const QString& nombre) const {
  const auto it = escritos_.constFind(nombre.toLower());
  if (it == escritos_.constEnd()) return nombre;
  return it->compare(nombre, Qt::CaseInsensitive) == 0 ? *it : nombre;
}

}  // namespace tamblor
