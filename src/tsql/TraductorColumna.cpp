// ALTER TABLE ... ALTER COLUMN. SQLite cannot change a column in place: the
// table is made again with the new definition and its rows, indexes and
// triggers (the documented rebuild), when the batch runs.
#include "tsql/TraductorFormas.h"
#include "tsql/TraductorReglas.h"

namespace tamblor::traductor {

bool AlterarColumna(Secuencia& s, std::vector<SentenciaSqlite>& salida, ContextoTraduccion& contexto) {
  // ALTER TABLE t ALTER COLUMN c type [(n)] [COLLATE x] [NULL | NOT NULL]
  if (s.size() < 7 || !s[2].EsNombre() || !s[3].EsPalabra(QLatin1StringView("ALTER")) ||
      !s[4].EsPalabra(QLatin1StringView("COLUMN")) || !s[5].EsNombre())
    return false;
  const QString tabla = s[2].tok.texto;
  const QString columna = s[5].tok.texto;
  for (size_t i = 6; i < s.size(); ++i)
    if (s[i].EsPalabra(QLatin1StringView("ADD")) || s[i].EsPalabra(QLatin1StringView("DROP")))
      Rehusar(QStringLiteral("ALTER COLUMN ... ADD/DROP (ROWGUIDCOL, PERSISTED...)"));
  // The new definition as CREATE TABLE writes it for SQLite, date triggers
  // included.
  Secuencia crear = DesdeTexto(QStringLiteral("CREATE TABLE x ()"));
  crear.front().tok.espacio = false;
  crear[2] = s[2];
  Secuencia def(s.begin() + 5, s.end());
  crear.back().hijos = std::move(def);
  TablaConocida nueva;
  std::vector<QString> despues = CrearTabla(crear, contexto, &nueva);
  const Nodo& grupo = crear.back();
  Secuencia definicion = grupo.hijos;
  if (!definicion.empty()) definicion.front().tok.espacio = false;
  for (const Nodo& n : definicion)
    if (n.EsPalabra(QLatin1StringView("AUTOINCREMENT")) || n.EsPalabra(QLatin1StringView("PRIMARY")))
      Rehusar(QStringLiteral("ALTER COLUMN con IDENTITY o PRIMARY KEY"));
  // The statements after this one see the column's new type.
  if (const TablaConocida* conocida = contexto.Tabla(tabla); conocida && nueva.columnas.size() == 1) {
    TablaConocida t = *conocida;
    for (ColumnaConocida& c : t.columnas)
      if (c.nombre.compare(columna, Qt::CaseInsensitive) == 0) c.tipo = nueva.columnas.front().tipo;
    contexto.Agregar(std::move(t));
  }
  SentenciaSqlite r;
  r.clase = SentenciaSqlite::Clase::CambiarColumna;
  r.argumentos = QStringList{tabla, columna, Imprimir(definicion)};
  salida.push_back(r);
  for (QString& d : despues) {
    SentenciaSqlite t;
    t.sql = std::move(d);
    salida.push_back(std::move(t));
  }
  return true;
}

}  // namespace tamblor::traductor
