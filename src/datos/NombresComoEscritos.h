// SQLite names a plain column of a result as the table declares it
// ("email"); a server names it as the statement spells it ("Email"). This
// gives a result's column names the statement's spelling.
#pragma once

#include <QHash>
#include <QString>

namespace tamblor {

class NombresComoEscritos {
 public:
  explicit NombresComoEscritos(const QString& sql);
  // The statement's spelling of `nombre` when it differs only in case;
  // `nombre` itself otherwise.
  QString operator()(const QString& nombre) const;

 private:
  QHash<QString, QString> escritos_;  // lower case -> first spelling in the select list
};

}  // namespace tamblor
