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

// The object of "table x may not be dropped", "cannot modify x because ...",
// "no such index: x".
QString Objeto(const QString& texto) {
  static const QRegularExpression objeto(QStringLiteral(R"((?:table|index|view|modify)\s*:?\s+"?([^"\s:]+))"));
  const auto m = objeto.match(texto);
  return m.hasMatch() ? m.captured(1) : Nombre(texto);
}

bool EsDeSqlite(const QString& texto) {
  return !texto.isEmpty() && ((texto.front() >= u'a' && texto.front() <= u'z') ||
                              texto.startsWith(QLatin1String("Cannot ")));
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
      if (t.contains(QLatin1String("unrecognized token")))
        return QStringLiteral("Sintaxis incorrecta cerca de '%1'.").arg(Nombre(t).remove(u'"'));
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
    case 105: {
      static const QRegularExpression token(QStringLiteral(R"x(unrecognized token: "['"\[`](.*)"$)x"));
      const auto m = token.match(t);
      return QStringLiteral("Falta la comilla de cierre después de la cadena de caracteres '%1'.")
          .arg(m.hasMatch() ? m.captured(1) : QString());
    }
    case 213:
      return QStringLiteral("El nombre de columna o los valores especificados no corresponden a la definición de la tabla.");
    case 109:
      return QStringLiteral("Hay más columnas en la instrucción INSERT que valores especificados en la cláusula VALUES. "
                            "El número de valores de la cláusula VALUES debe coincidir con el número de columnas "
                            "especificadas en la instrucción INSERT.");
    case 110:
      return QStringLiteral("Hay menos columnas en la instrucción INSERT que valores especificados en la cláusula VALUES. "
                            "El número de valores de la cláusula VALUES debe coincidir con el número de columnas "
                            "especificadas en la instrucción INSERT.");
    case 3705: {
      static const QRegularExpression objeto(QStringLiteral(R"(use DROP (VIEW|TABLE) to delete (?:view|table) (\S+))"),
                                             QRegularExpression::CaseInsensitiveOption);
      const auto m = objeto.match(t);
      if (!m.hasMatch()) return t;
      const bool vista = m.captured(1).compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0;
      return QStringLiteral("No se puede usar DROP %1 con '%2' porque '%2' es %3. Use DROP %4.")
          .arg(vista ? QStringLiteral("TABLE") : QStringLiteral("VIEW"), m.captured(2),
               vista ? QStringLiteral("una vista") : QStringLiteral("una tabla"), m.captured(1).toUpper());
    }
    case 205:
      return QStringLiteral("Todas las consultas combinadas mediante un operador UNION, INTERSECT o EXCEPT deben tener "
                            "el mismo número de expresiones en sus listas de destino.");
    case 116:
      return QStringLiteral("Solo se puede especificar una expresión en la lista de selección cuando la subconsulta no "
                            "se especifica con EXISTS.");
    case 2705:
      return QStringLiteral("Los nombres de columna de cada tabla deben ser únicos. El nombre de columna '%1' se "
                            "especificó más de una vez.")
          .arg(Nombre(t));
    case 3701:
      return QStringLiteral("No se puede quitar el objeto '%1' porque no existe o no tiene permisos.").arg(Objeto(t));
    case 174: {
      static const QRegularExpression funcion(QStringLiteral(R"(arguments to function (\w+)\(\))"));
      const auto m = funcion.match(t);
      return QStringLiteral("La función %1 requiere otro número de argumentos.").arg(m.hasMatch() ? m.captured(1).toUpper() : QString());
    }
    case 147:
      return QStringLiteral("Un agregado no puede aparecer en la cláusula WHERE a menos que esté en una subconsulta "
                            "contenida en la cláusula HAVING o en una lista de selección, y que la columna que se va "
                            "a agregar sea una referencia externa.");
    case 144:
      return QStringLiteral("No se puede usar un agregado ni una subconsulta en una expresión usada para la lista "
                            "GROUP BY de una cláusula GROUP BY.");
    case 191:
      return QStringLiteral("Alguna parte de la instrucción SQL está anidada demasiado profundamente. Vuelva a "
                            "escribir la consulta o divídala en consultas más pequeñas.");
    case 1702:
      return QStringLiteral("No se pudo crear la tabla porque se superó el número máximo de columnas.");
    case 104:
      return QStringLiteral("Los elementos ORDER BY deben aparecer en la lista de selección si la instrucción "
                            "contiene un operador UNION, INTERSECT o EXCEPT.");
    case 108:
      return QStringLiteral("El número de posición de ORDER BY está fuera del intervalo del número de elementos de "
                            "la lista de selección.");
    case 164:
      return QStringLiteral("Cada expresión GROUP BY debe contener al menos una columna que no sea una referencia "
                            "externa.");
    case 8115:
      if (t.contains(QStringLiteral("desbordamiento"))) return t;
      return QStringLiteral("Error de desbordamiento aritmético al convertir expression al tipo de datos bigint.");
    case 263:
      return QStringLiteral("Debe especificar la tabla de la que se va a seleccionar.");
    case 701:
      return QStringLiteral("No hay suficiente memoria del sistema para ejecutar esta consulta.");
    case 4406:
      return QStringLiteral("No se puede actualizar ni quitar '%1': es un objeto del sistema o una vista que no "
                            "admite cambios.")
          .arg(Objeto(t));
    case 1939:
      return QStringLiteral("No se puede crear un índice en una vista en la base de datos embebida.");
    case 4929:
      return QStringLiteral("No se puede modificar la vista porque no es una tabla.");
    case 8121:
      return QStringLiteral("Una columna de la cláusula HAVING no es válida porque no está contenida en una función "
                            "de agregado ni en la cláusula GROUP BY.");
    case 8003:
      return QStringLiteral("La solicitud entrante tiene demasiados parámetros.");
    case 4108:
      return QStringLiteral("Las funciones de ventana solo pueden aparecer en las cláusulas SELECT u ORDER BY.");
    case 448:
      return QStringLiteral("Intercalación no válida '%1'.").arg(Nombre(t));
    case 1222:
      return QStringLiteral("Se superó el tiempo de espera de la solicitud de bloqueo.");
    case 3902:
      return QStringLiteral("La solicitud COMMIT TRANSACTION no tiene la correspondiente BEGIN TRANSACTION.");
    case 3903:
      return QStringLiteral("La solicitud ROLLBACK TRANSACTION no tiene la correspondiente BEGIN TRANSACTION.");
    case 3906:
      return QStringLiteral("No se pudo actualizar la base de datos porque es de solo lectura.");
    default:
      // SQLite's own words are English and begin in lower case (the
      // engine's functions write Spanish sentences): none reaches the user.
      if (nativo == 50000 && EsDeSqlite(t)) {
        struct Texto {
          const char* motor;
          const char* castellano;
        };
        static const Texto textos[] = {
            {"disk I/O error", "Error de entrada/salida del disco al leer o escribir la base de datos."},
            {"database or disk is full", "La base de datos o el disco están llenos."},
            {"database disk image is malformed", "El archivo de la base de datos está dañado."},
            {"file is not a database", "El archivo no es una base de datos."},
            {"unable to open database file", "No se puede abrir el archivo de la base de datos."},
        };
        for (const Texto& x : textos)
          if (t.contains(QLatin1String(x.motor))) return QString::fromUtf8(x.castellano);
        return QStringLiteral("La base de datos embebida no puede ejecutar la instrucción.");
      }
      return t;
  }
}

}  // namespace tamblor
