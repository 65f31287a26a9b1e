// Diagnosis: runs SQL text through the data-access component on a data
// folder (TAMBLOR_DATOS, or "datos" beside the program) and prints the rows,
// the field types and the error list.
//
//   tamblor-sql [--proveedor P] [--cadena C] BASE "SQL" | BASE < archivo.sql
#include "datos/AccesoDatos.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace tamblor;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString proveedor, cadena;
  // Each option takes the next argument as its value. An option with nothing after it ends the
  // loop and is dropped, and an unknown option silently consumes its value.
  while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
    const QString opcion = args.takeFirst();
    if (args.isEmpty()) break;
    if (opcion == QLatin1String("--proveedor")) proveedor = args.takeFirst();
    else if (opcion == QLatin1String("--cadena")) cadena = args.takeFirst();
  }
  QTextStream out(stdout);
  if (args.isEmpty()) {
    out << "uso: tamblor-sql [--proveedor P] [--cadena C] BASE [\"SQL\"]\n";
    return 2;
  }
  const QString base = args.takeFirst();
  // Everything after BASE forms the SQL; when nothing is given, it is read from stdin until end of
  // file.
  QString sql = args.join(QLatin1Char(' '));
  if (sql.isEmpty()) sql = QTextStream(stdin).readAll();

  AccesoDatos a;
  a.Proveedor(proveedor);
  a.BaseDatos(base);
  a.Conectar(false, 3, cadena);
  // Prints every error of the connection and returns how many there are.
  auto errores = [&] {
    auto& e = a.ConexionADO().Errors();
    for (int i = 0; i < e.Count(); ++i)
      out << "error " << e.Item(i).NativeError << " [" << e.Item(i).SQLState << "]: " << e.Item(i).Description << "\n";
    return e.Count();
  };
  if (!a.Conectado()) {
    errores();
    return 1;
  }
  Recordset rs;
  long afectados = 0;
  a.EjecutarSQL(sql, &afectados, &rs);
  // An open recordset means the statement returned rows; otherwise only the affected count is
  // known.
  if (rs.Abierto()) {
    QStringList cabecera;
    for (int i = 0; i < rs.FieldCount(); ++i)
      cabecera << QStringLiteral("%1(%2,%3)").arg(rs.Fields(i).Name()).arg(rs.Fields(i).Type()).arg(rs.Fields(i).DefinedSize());
    out << cabecera.join(QLatin1Char('\t')) << "\n";
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList fila;
      for (int i = 0; i < rs.FieldCount(); ++i) {
        const Variante v = rs.Fields(i).Value();
        // NULL is printed for a null field, so it can be told apart from empty text.
        fila << (v.EsNulo() ? QStringLiteral("NULL") : v.ATexto());
      }
      out << fila.join(QLatin1Char('\t')) << "\n";
    }
    out << rs.RecordCount() << " filas\n";
  } else {
    out << afectados << " filas afectadas\n";
  }
  // Any error on the connection gives exit code 1, even after rows were printed.
  return errores() > 0 ? 1 : 0;
}
