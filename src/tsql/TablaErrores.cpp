/*
 * Maps each error condition to a server error number, a SQLSTATE, a Spanish message with numbered
 * placeholders and up to three lower-case fragments of SQLite's English messages, all held in one
 * table. Rows are found by condition (the first match, else the General row), by error number (the
 * first row with it), or by searching SQLite's text for the fragments in table order. A second
 * table gives the inclusive argument-count range of the server's built-in functions, looked up by
 * name after upper-casing and dropping a "TSQL_" prefix. Nothing in either table changes at run
 * time, and Condiciones builds its list once on first use.
 */
#include "tsql/TablaErrores.h"

#include <array>

namespace tamblor {

namespace {

// One row of the error table. Rows that leave out the SQLite fragments get three null pointers
// from the empty braces, and the search skips those.
struct Fila {
  Condicion condicion;
  // The server's error number, which several rows share (2627, 547, 515, 8152, 50000 and others).
  // A lookup by number therefore stops at the first of them.
  long nativo;
  const char* estado;  // SQLSTATE
  // A placeholder takes a single digit, because TextoDe reads only the character after "%". So
  // "%10" would be read as "%1" followed by "0".
  const char* texto;   // %1, %2… filled by who raises it
  // Words of SQLite's English messages (lower case) that mean this condition.
  std::array<const char*, 3> sqlite{};
};

// Looked up in this order when SQLite's words are searched: a more precise
// text before a more general one.
const Fila kErrores[] = {
    {Condicion::General, 50000, "HY000", "La base de datos embebida no puede ejecutar la instrucción."},
    // constraints
    {Condicion::ClavePrimariaDuplicada, 2627, "23000",
     "Infracción de la restricción PRIMARY KEY: no se puede insertar una clave duplicada en '%1'."},
    {Condicion::ClaveDuplicada, 2627, "23000",
     "Infracción de la restricción UNIQUE KEY: no se puede insertar una clave duplicada en '%1'.",
     {"unique constraint"}},
    {Condicion::FilaDuplicadaEnIndice, 2601, "23000",
     "No se puede insertar una fila de clave duplicada en el objeto '%1' con índice único '%2'."},
    {Condicion::ConflictoClaveExterna, 547, "23000", "La instrucción entró en conflicto con una restricción FOREIGN KEY.",
     {"foreign key"}},
    {Condicion::ConflictoCheck, 547, "23000", "La instrucción entró en conflicto con la restricción CHECK '%1'.",
     {"check constraint failed"}},
    {Condicion::ConflictoRestriccion, 547, "23000", "La instrucción entró en conflicto con una restricción."},
    {Condicion::NuloEnColumnaDeTabla, 515, "23000",
     "No se puede insertar el valor NULL en la columna '%1', tabla '%2'; la columna no admite valores NULL.",
     {"not null constraint"}},
    {Condicion::NuloEnColumna, 515, "23000",
     "No se puede insertar el valor NULL en la columna '%1'; la columna no admite valores NULL."},
    // The declared-length constraints and triggers are named with this
    // English text, written into the files: no constraint conflict.
    {Condicion::TextoTruncadoEnColumna, 8152, "22001",
     "Los datos de cadena o binarios se truncarían en la tabla '%1', columna '%2'.", {"would be truncated"}},
    {Condicion::TextoTruncado, 8152, "22001", "Los datos de cadena o binarios se truncarían.",
     {"string or blob too big"}},
    // values
    {Condicion::DivisionEntreCero, 8134, "22012", "Se encontró un error de división entre cero."},
    {Condicion::Desbordamiento, 8115, "22003",
     "Error de desbordamiento aritmético al convertir expression al tipo de datos %1.",
     {"integer overflow", "hex literal too big"}},
    // An exact number the embedded engine cannot hold without rounding.
    {Condicion::CifrasExactas, 8115, "22003",
     "Error de desbordamiento aritmético: la base de datos embebida guarda los números exactos con 15 cifras "
     "significativas como máximo, y %1 tiene más."},
    {Condicion::DesbordamientoEntero, 220, "22003", "Error de desbordamiento aritmético para el tipo de datos %1, valor = %2."},
    {Condicion::ConversionValor, 245, "22018", "Error de conversión al convertir el valor %1 '%2' al tipo de datos %3."},
    {Condicion::ConversionValorDeColumna, 245, "22018",
     "Error de conversión al convertir el valor '%1' de la columna '%2' al tipo de datos %3."},
    {Condicion::ConversionTipos, 245, "22018", "Error de conversión de tipos de datos.", {"datatype mismatch"}},
    {Condicion::ConversionNumerica, 8114, "22018", "Error al convertir el tipo de datos %1 a %2."},
    {Condicion::ConversionFecha, 241, "22007",
     "Error de conversión al convertir una fecha y/u hora a partir de la cadena '%1'."},
    {Condicion::FechaFueraDeIntervalo, 242, "22008",
     "La conversión del tipo de datos %1 en %2 produjo un valor fuera de intervalo."},
    {Condicion::FechaNoConstruible, 289, "22008",
     "No se puede construir el tipo de datos %1; algunos de los argumentos tienen valores no válidos."},
    {Condicion::LongitudNoValida, 536, "42000", "Se pasó un parámetro de longitud no válido a la función %1."},
    {Condicion::EstiloNoValido, 281, "42000", "%1 no es un estilo de fecha válido."},
    {Condicion::PrimerDiaNoValido, 1005, "42000", "Parámetro %1 no válido especificado para datefirst."},
    {Condicion::OrdenFechaNoValido, 2741, "42000", "No se admite el orden de fecha '%1' de SET DATEFORMAT."},
    {Condicion::ParteFechaNoValida, 155, "42000", "%1 no es una opción de %2 reconocida."},
    {Condicion::ParteFechaNoAdmitida, 9810, "42000",
     "La parte de fecha %1 no se admite en la función de fecha %2 para el tipo de datos %3."},
    {Condicion::ComaFlotante, 3623, "22003", "Se ha producido una operación de coma flotante no válida."},
    {Condicion::ConversionFloatBinario, 529, "42000", "No se permite la conversión explícita del tipo de datos float a %1."},
    {Condicion::EscapeNoValido, 506, "22019", "El carácter de escape de LIKE debe ser uno solo."},
    // What the embedded database refuses by name; %2 may add ": why".
    {Condicion::NoCalculable, 40517, "42000", "%1 no se puede ejecutar en la base de datos embebida%2."},
    {Condicion::SubconsultaVariasFilas, 512, "21000",
     "La subconsulta ha devuelto más de un valor, lo que no es correcto cuando va a continuación de =, !=, <, <=, "
     ">, >= o cuando se utiliza como expresión."},
    {Condicion::RecursionAgotada, 530, "42000",
     "La instrucción terminó. La recursividad máxima %1 se ha agotado antes de terminar la instrucción."},
    // what does not compile
    {Condicion::SintaxisAlFinal, 102, "42000", "Sintaxis incorrecta cerca del final de la instrucción.",
     {"incomplete input"}},
    {Condicion::ComillaSinCerrar, 105, "42000", "Falta la comilla de cierre después de la cadena de caracteres '%1'."},
    {Condicion::Sintaxis, 102, "42000", "Sintaxis incorrecta cerca de '%1'.", {"syntax error", "unrecognized token"}},
    {Condicion::ColumnaNoValida, 207, "42S22", "El nombre de columna '%1' no es válido.",
     {"no such column", "has no column named"}},
    {Condicion::ObjetoNoValido, 208, "42S02", "El nombre de objeto '%1' no es válido.",
     {"no such table", "no such view", "unknown database"}},
    {Condicion::ColumnaAmbigua, 209, "42000", "El nombre de columna '%1' es ambiguo.", {"ambiguous column"}},
    {Condicion::ObjetoExistente, 2714, "42S01", "Ya hay un objeto con el nombre '%1' en la base de datos.",
     {"already exists"}},
    {Condicion::FuncionNoReconocida, 195, "42000", "'%1' no es un nombre de función integrada reconocido.",
     {"no such function", "is not a function"}},
    {Condicion::ValoresNoCorresponden, 213, "21S01",
     "El nombre de columna o los valores especificados no corresponden a la definición de la tabla.",
     {"values were supplied"}},
    {Condicion::MasColumnasQueValores, 109, "21S01",
     "Hay más columnas en la instrucción INSERT que valores especificados en la cláusula VALUES. El número de valores "
     "de la cláusula VALUES debe coincidir con el número de columnas especificadas en la instrucción INSERT."},
    {Condicion::MenosColumnasQueValores, 110, "21S01",
     "Hay menos columnas en la instrucción INSERT que valores especificados en la cláusula VALUES. El número de "
     "valores de la cláusula VALUES debe coincidir con el número de columnas especificadas en la instrucción INSERT."},
    {Condicion::QuitarVistaOTabla, 3705, "42000", "No se puede usar DROP %1 con '%2' porque '%2' es %3. Use DROP %4.",
     {"use drop view", "use drop table"}},
    {Condicion::ColumnasDeUnion, 205, "42000",
     "Todas las consultas combinadas mediante un operador UNION, INTERSECT o EXCEPT deben tener el mismo número de "
     "expresiones en sus listas de destino.",
     {"do not have the same number of result columns"}},
    {Condicion::SubconsultaVariasColumnas, 116, "42000",
     "Solo se puede especificar una expresión en la lista de selección cuando la subconsulta no se especifica con "
     "EXISTS.",
     {"sub-select returns", "row value misused"}},
    {Condicion::ColumnaRepetida, 2705, "42S21",
     "Los nombres de columna de cada tabla deben ser únicos. El nombre de columna '%1' se especificó más de una vez.",
     {"duplicate column name"}},
    {Condicion::NoSePuedeQuitar, 3701, "42000", "No se puede quitar el objeto '%1' porque no existe o no tiene permisos.",
     {"no such index", "may not be dropped"}},
    {Condicion::NumeroDeArgumentos, 174, "42000", "La función %1 requiere %2 argumento(s).",
     {"wrong number of arguments"}},
    {Condicion::AgregadoEnWhere, 147, "42000",
     "Un agregado no puede aparecer en la cláusula WHERE a menos que esté en una subconsulta contenida en la cláusula "
     "HAVING o en una lista de selección, y que la columna que se va a agregar sea una referencia externa.",
     {"misuse of aggregate"}},
    {Condicion::AgregadoEnGroupBy, 144, "42000",
     "No se puede usar un agregado ni una subconsulta en una expresión usada para la lista GROUP BY de una cláusula "
     "GROUP BY.",
     {"aggregate functions are not allowed"}},
    {Condicion::DemasiadoAnidada, 191, "42000",
     "Alguna parte de la instrucción SQL está anidada demasiado profundamente. Vuelva a escribir la consulta o divídala "
     "en consultas más pequeñas.",
     {"parser stack overflow", "expression tree is too large", "too many terms in compound"}},
    {Condicion::DemasiadasColumnas, 1702, "42000", "No se pudo crear la tabla porque se superó el número máximo de columnas.",
     {"too many columns"}},
    {Condicion::OrdenFueraDeUnion, 104, "42000",
     "Los elementos ORDER BY deben aparecer en la lista de selección si la instrucción contiene un operador UNION, "
     "INTERSECT o EXCEPT.",
     {"does not match any column in the result set"}},
    {Condicion::OrdenFueraDeIntervalo, 108, "42000",
     "El número de posición de ORDER BY está fuera del intervalo del número de elementos de la lista de selección.",
     {"terms in the order by", "order by term out of range"}},
    {Condicion::GrupoFueraDeIntervalo, 164, "42000",
     "Cada expresión GROUP BY debe contener al menos una columna que no sea una referencia externa.",
     {"group by term out of range"}},
    {Condicion::SinTabla, 263, "42000", "Debe especificar la tabla de la que se va a seleccionar.", {"no tables specified"}},
    {Condicion::ObjetoDelSistema, 4406, "42000",
     "No se puede actualizar ni quitar '%1': es un objeto del sistema o una vista que no admite cambios.",
     {"may not be modified", "may not be altered", "cannot modify"}},
    {Condicion::DemasiadosParametros, 8003, "42000", "La solicitud entrante tiene demasiados parámetros.",
     {"too many sql variables"}},
    {Condicion::FuncionDeVentana, 4108, "42000", "Las funciones de ventana solo pueden aparecer en las cláusulas SELECT u ORDER BY.",
     {"misuse of window function"}},
    {Condicion::ColacionNoValida, 448, "42000", "Intercalación no válida '%1'.", {"no such collation sequence"}},
    {Condicion::SinNombreDeColumna, 1038, "42000",
     "Falta un nombre de objeto o de columna, o está vacío. En las instrucciones SELECT INTO, compruebe que cada columna "
     "tiene un nombre. Para otras instrucciones, busque nombres de alias vacíos. No se permiten los alias definidos "
     "como \"\" o []."},
    {Condicion::IndiceEnVista, 1939, "42000", "No se puede crear un índice en una vista en la base de datos embebida.",
     {"views may not be indexed"}},
    {Condicion::ColumnaEnVista, 4929, "42000", "No se puede modificar la vista porque no es una tabla.",
     {"cannot add a column to a view"}},
    {Condicion::HavingSinAgrupar, 8121, "42000",
     "Una columna de la cláusula HAVING no es válida porque no está contenida en una función de agregado ni en la "
     "cláusula GROUP BY.",
     {"having clause on a non-aggregate query"}},
    {Condicion::ColumnaSinAgrupar, 8120, "42000",
     "La columna '%1' de la lista de selección no es válida, porque no está contenida en una función de agregado ni en "
     "la cláusula GROUP BY."},
    {Condicion::OrdenFueraDeDistinct, 145, "42000",
     "Los elementos de ORDER BY deben aparecer en la lista de selección si se especifica SELECT DISTINCT."},
    {Condicion::RestriccionInexistente, 3728, "42000", "'%1' no es una restricción de la tabla '%2'."},
    {Condicion::ObjetoNoEncontrado, 4902, "42000",
     "No se encuentra el objeto \"%1\" porque no existe o no tiene permisos."},
    {Condicion::CambioDeColumna, 4924, "42000", "ALTER TABLE ALTER COLUMN no pudo realizarse porque la columna '%1' no existe en la tabla '%2'."},
    // the connection and its file
    {Condicion::CommitSinBegin, 3902, "25000", "La solicitud COMMIT TRANSACTION no tiene la correspondiente BEGIN TRANSACTION.",
     {"cannot commit"}},
    {Condicion::RollbackSinBegin, 3903, "25000",
     "La solicitud ROLLBACK TRANSACTION no tiene la correspondiente BEGIN TRANSACTION.", {"cannot rollback"}},
    {Condicion::DentroDeTransaccion, 574, "25000", "La instrucción no se puede ejecutar dentro de una transacción de usuario.",
     {"within a transaction"}},
    {Condicion::Bloqueo, 1222, "HY000", "Se superó el tiempo de espera de la solicitud de bloqueo.",
     {"database is locked", "database table is locked"}},
    {Condicion::TiempoAgotado, -2, "HYT00", "Tiempo de espera agotado."},
    {Condicion::SoloLectura, 3906, "HY000", "No se pudo actualizar la base de datos porque es de solo lectura.",
     {"readonly database"}},
    {Condicion::SinMemoria, 701, "HY000", "No hay suficiente memoria del sistema para ejecutar esta consulta.",
     {"out of memory"}},
    {Condicion::EntradaSalida, 50000, "HY000", "Error de entrada/salida del disco al leer o escribir la base de datos.",
     {"disk i/o error"}},
    {Condicion::DiscoLleno, 50000, "HY000", "La base de datos o el disco están llenos.", {"database or disk is full"}},
    {Condicion::ArchivoDanado, 50000, "HY000", "El archivo de la base de datos está dañado.",
     {"database disk image is malformed"}},
    {Condicion::NoEsBaseDeDatos, 50000, "HY000", "El archivo no es una base de datos.", {"file is not a database"}},
    {Condicion::NoSeAbreArchivo, 50000, "HY000", "No se puede abrir el archivo de la base de datos.",
     {"unable to open database file"}},
    // No server has a number for it: one of the program's own, above the
    // generic 50000, so that the error dialog and the error table tell it.
    {Condicion::CaracterNuloEnSentencia, 50001, "22021",
     "La sentencia contiene un carácter nulo (código 0), que no se admite: no se envió a la base de datos."},
    {Condicion::CaracterNuloEnValor, 50001, "22021",
     "Un valor de la sentencia contiene un carácter nulo (código 0), que no se admite: no se envió a la base de "
     "datos."},
    // the databases of the data folder
    {Condicion::BaseNoSeAbre, 4060, "42000", "No se puede abrir la base de datos '%1': %2"},
    {Condicion::BaseInexistente, 911, "08004",
     "La base de datos '%1' no existe. Asegúrese de que el nombre se escribió correctamente."},
    {Condicion::BaseExistente, 1801, "42000", "La base de datos '%1' ya existe. Elija otro nombre de base de datos."},
    {Condicion::BaseNoCreada, 1802, "42000", "Error en CREATE DATABASE: no se pudo crear la base de datos '%1'."},
    {Condicion::BaseDelInicioInexistente, 15010, "42000",
     "La base de datos '%1' no existe. Especifique un nombre de base de datos válido."},
    {Condicion::InicioExistente, 15025, "42000", "La entidad de seguridad de servidor '%1' ya existe."},
};

// Scans the table in order and returns the first row for the condition. A condition with no row
// falls back to the first row (General), which gives number 50000, state "HY000" and the generic
// message.
const Fila& FilaDe(Condicion c) {
  for (const Fila& f : kErrores)
    if (f.condicion == c) return f;
  return kErrores[0];
}

}  // namespace

// Worked example: ClaveDuplicada gives 2627, and TiempoAgotado gives -2.
long NativoDe(Condicion c) { return FilaDe(c).nativo; }

// Builds the message by replacing each "%n" with the n-th argument. Any "%" that is not followed
// by a digit is kept as it is.
QString TextoDe(Condicion c, const QStringList& argumentos) {
  QString t = QString::fromUtf8(FilaDe(c).texto);
  // Filled in one pass: a value that holds "%2" stays as it is.
  for (qsizetype i = t.size() - 2; i >= 0; --i) {
    if (t[i] != u'%' || !t[i + 1].isDigit()) continue;
    const qsizetype n = t[i + 1].digitValue();
    // A number outside 1..size(), such as "%0" or "%2" with one argument, becomes empty. Worked
    // example: for QuitarVistaOTabla with {"VIEW", "v", "una tabla", "TABLE"}, both "%2" become
    // "v".
    t.replace(i, 2, n >= 1 && n <= argumentos.size() ? argumentos[n - 1] : QString());
  }
  return t;
}

// Returns the state of the first row with this number. Worked examples: 547 gives "23000", 50000
// gives the General row's "HY000", 50001 gives "22021", and -2 gives "HYT00". A number with no row
// gives "42000".
QString EstadoDe(long nativo) {
  for (const Fila& f : kErrores)
    if (f.nativo == nativo) return QString::fromLatin1(f.estado);
  return QStringLiteral("42000");
}

namespace {

// Both bounds are inclusive. For example, CHARINDEX accepts 2 or 3 arguments, and GETDATE accepts
// none.
struct Aridad {
  const char* funcion;
  int minimo, maximo;
};

// The server's built-in functions whose argument count the translator checks
// before SQLite sees them.
constexpr Aridad kAridades[] = {
    {"ABS", 1, 1},        {"ACOS", 1, 1},      {"ASCII", 1, 1},       {"ASIN", 1, 1},        {"ATAN", 1, 1},
    {"ATN2", 2, 2},       {"AVG", 1, 1},       {"CEILING", 1, 1},     {"CHAR", 1, 1},        {"CHARINDEX", 2, 3},
    {"COS", 1, 1},        {"COT", 1, 1},       {"COUNT", 1, 1},       {"COUNT_BIG", 1, 1},   {"DATALENGTH", 1, 1},
    {"DATEADD", 3, 3},    {"DATEDIFF", 3, 3},  {"DATEFROMPARTS", 3, 3}, {"DATENAME", 2, 2},  {"DATEPART", 2, 2},
    {"DAY", 1, 1},        {"DEGREES", 1, 1},   {"EOMONTH", 1, 2},     {"EXP", 1, 1},         {"FLOOR", 1, 1},
    {"GETDATE", 0, 0},    {"GETUTCDATE", 0, 0}, {"ISDATE", 1, 1},     {"ISNULL", 2, 2},      {"ISNUMERIC", 1, 1},
    {"LEFT", 2, 2},       {"LEN", 1, 1},       {"LOG", 1, 2},         {"LOG10", 1, 1},       {"LOWER", 1, 1},
    {"LTRIM", 1, 2},      {"MAX", 1, 1},       {"MIN", 1, 1},         {"MONTH", 1, 1},       {"NCHAR", 1, 1},
    {"NEWID", 0, 0},      {"NULLIF", 2, 2},    {"PATINDEX", 2, 2},    {"PI", 0, 0},          {"POWER", 2, 2},
    {"QUOTENAME", 1, 2},  {"RADIANS", 1, 1},   {"RAND", 0, 1},        {"REPLACE", 3, 3},     {"REPLICATE", 2, 2},
    {"REVERSE", 1, 1},    {"RIGHT", 2, 2},     {"ROUND", 2, 3},       {"RTRIM", 1, 2},       {"SIGN", 1, 1},
    {"SIN", 1, 1},        {"SOUNDEX", 1, 1},   {"SPACE", 1, 1},       {"SQRT", 1, 1},        {"SQUARE", 1, 1},
    {"STR", 1, 3},        {"STUFF", 4, 4},     {"SUBSTRING", 3, 3},   {"SUM", 1, 1},         {"SYSDATETIME", 0, 0},
    {"TAN", 1, 1},        {"UNICODE", 1, 1},   {"UPPER", 1, 1},       {"YEAR", 1, 1},
};

}  // namespace

// The name is upper-cased first, so the prefix is found in any case. Only one prefix is removed.
// Worked examples: "tsql_len" gives "LEN", "abs" gives "ABS", and "TSQL_TSQL_X" gives "TSQL_X".
QString FuncionDelServidor(const QString& nombreSqlite) {
  QString n = nombreSqlite.toUpper();
  if (n.startsWith(QLatin1String("TSQL_"))) n = n.mid(5);
  return n;
}

// Looks the name up in kAridades after FuncionDelServidor has normalised it. When the function is
// not listed, it returns false and leaves minimo and maximo as the caller passed them, so the
// caller must check the result before reading them.
bool ArgumentosDelServidor(const QString& funcion, int& minimo, int& maximo) {
  const QString n = FuncionDelServidor(funcion);
  for (const Aridad& a : kAridades)
    if (n == QLatin1String(a.funcion)) {
      minimo = a.minimo;
      maximo = a.maximo;
      return true;
    }
  return false;
}

// Produces the count in the form that NumeroDeArgumentos's "%2 argumento(s)" expects. Worked
// examples: (1, 1) gives "1", and (2, 3) gives "2 a 3".
QString CuentaDeArgumentos(int minimo, int maximo) {
  return minimo == maximo ? QString::number(minimo) : QStringLiteral("%1 a %2").arg(minimo).arg(maximo);
}

const std::vector<Condicion>& Condiciones() {
  // Built once, on the first call, as a function-local static. It holds one entry per row, in
  // table order.
  static const std::vector<Condicion> todas = [] {
    std::vector<Condicion> r;
    for (const Fila& f : kErrores) r.push_back(f.condicion);
    return r;
  }();
  return todas;
}

// Like NativoDe, this goes through FilaDe, so a condition with no row gives the General row's
// "HY000".
QString EstadoDeCondicion(Condicion c) { return QString::fromLatin1(FilaDe(c).estado); }

// Expects text that is already in lower case: the fragments are lower case and contains() is
// case-sensitive here. The first row in table order with a fragment inside the text wins. For
// example, "unique constraint failed: t.id" gives ClaveDuplicada, and "no such table: x" gives
// ObjetoNoValido. Text with no known fragment, including empty text, gives General.
Condicion CondicionPorPalabras(const QString& minusculas) {
  for (const Fila& f : kErrores)
    for (const char* palabras : f.sqlite)
      if (palabras && minusculas.contains(QLatin1String(palabras))) return f.condicion;
  return Condicion::General;
}

}  // namespace tamblor
