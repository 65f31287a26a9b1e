#include "datos/MensajesServidor.h"

#include <QRegularExpression>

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

QString Cerca(const QString& texto) {
  static const QRegularExpression cerca(QStringLiteral(R"x(near "(.*?)")x"));
  const auto m = cerca.match(texto);
  return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

QString MensajeServidor(long nativo, const QString& textoMotor) {
  const QString t = textoMotor.trimmed();
  switch (nativo) {
    case 207:
      return QStringLiteral("El nombre de columna '%1' no es válido.").arg(Nombre(t));
    case 208:
      return QStringLiteral("El nombre de objeto '%1' no es válido.").arg(Nombre(t));
    case 209:
      return QStringLiteral("El nombre de columna '%1' es ambiguo.").arg(Nombre(t));
    case 102:
      if (t.contains(QLatin1String("incomplete input"))) return QStringLiteral("Sintaxis incorrecta cerca del final de la instrucción.");
      if (t.contains(QLatin1String("syntax error")))
        return QStringLiteral("Sintaxis incorrecta cerca de '%1'.").arg(Cerca(t));
      return t;
    case 195:
      return QStringLiteral("'%1' no es un nombre de función integrada reconocido.").arg(Nombre(t));
    case 245:
      if (t.startsWith(QLatin1String("Error de conversi"))) return t;  // the SQLite functions' own, with the value
      return QStringLiteral("Error de conversión de tipos de datos.");
    case 2627:
      return QStringLiteral("Infracción de la restricción UNIQUE KEY: no se puede insertar una clave duplicada en '%1'.")
          .arg(Nombre(t));
    case 547:
      // A constraint added with ALTER TABLE names itself and its table.
      if (t.contains(QStringLiteral("está en conflicto con la restricción"))) return t;
      if (t.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive))
        return QStringLiteral("La instrucción entró en conflicto con una restricción FOREIGN KEY.");
      if (t.contains(QLatin1String("CHECK constraint failed"), Qt::CaseInsensitive))
        return QStringLiteral("La instrucción entró en conflicto con la restricción CHECK '%1'.").arg(Nombre(t));
      return QStringLiteral("La instrucción entró en conflicto con una restricción.");
    case 515: {
      // "tabla.columna"
      const QString n = Nombre(t);
      const qsizetype punto = n.lastIndexOf(u'.');
      if (punto < 0) return QStringLiteral("No se puede insertar el valor NULL en la columna '%1'; la columna no admite valores NULL.").arg(n);
      return QStringLiteral("No se puede insertar el valor NULL en la columna '%1', tabla '%2'; la columna no admite valores NULL.")
          .arg(n.mid(punto + 1), n.left(punto));
    }
    case 2714: {
      static const QRegularExpression existe(QStringLiteral(R"x((?:table|index|view|trigger)\s+"?([^"\s]+)"?\s+already exists)x"),
                                             QRegularExpression::CaseInsensitiveOption);
      const auto m = existe.match(t);
      return QStringLiteral("Ya hay un objeto con el nombre '%1' en la base de datos.").arg(m.hasMatch() ? m.captured(1) : Nombre(t));
    }
    case 8152: {
      // Names may hold apostrophes: the column runs to the closing "'.".
      static const QRegularExpression donde(QStringLiteral(R"(table '(.*?)', column '(.*)'\.?$)"));
      const auto m = donde.match(t);
      if (m.hasMatch())
        return QStringLiteral("Los datos de cadena o binarios se truncarían en la tabla '%1', columna '%2'.")
            .arg(m.captured(1), m.captured(2));
      return QStringLiteral("Los datos de cadena o binarios se truncarían.");
    }
    case 241:
      if (t.contains(QLatin1String("fecha y/u hora"))) return t;
      return QStringLiteral("Error de conversión al convertir una fecha y/u hora a partir de una cadena de caracteres.");
    case 1222:
      return QStringLiteral("Se superó el tiempo de espera de la solicitud de bloqueo.");
    case 3902:
      return QStringLiteral("La solicitud COMMIT TRANSACTION no tiene la correspondiente BEGIN TRANSACTION.");
    case 3903:
      return QStringLiteral("La solicitud ROLLBACK TRANSACTION no tiene la correspondiente BEGIN TRANSACTION.");
    case 3906:
      return QStringLiteral("No se pudo actualizar la base de datos porque es de solo lectura.");
    default:
      return t;
  }
}

}  // namespace tamblor
