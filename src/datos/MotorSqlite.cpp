#include "datos/MotorSqlite.h"

#include "datos/ArchivoSqlite.h"
#include "datos/EjecucionSqlite.h"
#include "datos/FuncionesSqlite.h"
#include "datos/LargosSqlite.h"
#include "datos/MensajesServidor.h"
#include "datos/NombresComoEscritos.h"
#include "platform/EsperaBloqueo.h"
#include "platform/Programa.h"
#include "tsql/TraductorArbol.h"
#include "tsql/TraductorTSql.h"
#include "tsql/TraductorTipos.h"
#include "datos/Traza.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include <sqlite3.h>

namespace tamblor {

namespace {

constexpr long kNativoGeneral = 50000;

void AgregarError(ErroresADO& errores, long nativo, const QString& descripcion, const QString& estado = {}) {
  ErrorADO e;
  e.NativeError = nativo;
  e.Description = descripcion;
  e.SQLState = estado;
  errores.Agregar(std::move(e));
}

QString Mensaje(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

void AgregarError(ErroresADO& errores, const ErrorMotor& e) { AgregarError(errores, e.nativo, e.descripcion, e.estado); }

// The table's condition, worded with the statement's names.
void AgregarError(ErroresADO& errores, Condicion c, const QStringList& argumentos) {
  AgregarError(errores, NativoDe(c), TextoDe(c, argumentos), EstadoDeCondicion(c));
}

// The name "base".x.y as the statement writes it, for the server's 208.
QString NombreEnOtraBase(const QString& original, const QString& base) {
  std::vector<traductor::Token> t;
  try {
    t = traductor::Tokenizar(original);
  } catch (const traductor::FalloTraduccion&) {
    return base;
  }
  for (size_t k = 0; k + 1 < t.size(); ++k) {
    if (t[k].texto.compare(base, Qt::CaseInsensitive) != 0 || t[k + 1].texto != u'.') continue;
    size_t fin = k + 1;
    while (fin + 1 < t.size() && (t[fin + 1].texto == u'.' || t[fin].texto == u'.')) ++fin;
    return original.mid(t[k].inicio, t[fin].fin - t[k].inicio);
  }
  return base;
}

// A NUL outside a literal: SQLite would read the statement only up to it.
ErrorMotor ErrorCaracterNulo() {
  return {102, QStringLiteral("42000"), QStringLiteral("Sintaxis incorrecta cerca de un carácter nulo (0x00).")};
}

void ErrorCaracterNulo(ErroresADO& errores) { AgregarError(errores, ErrorCaracterNulo()); }

// SQLite reads a text only up to a NUL: the statement would run cut short
// (and a literal holding one is left open). Refused whole, as the server's
// parser does, before anything of it runs.
std::optional<ErrorMotor> ErrorDeNulo(const QString& sql) {
  if (!sql.contains(QChar(0))) return std::nullopt;
  std::vector<traductor::Token> tokens;
  try {
    tokens = traductor::Tokenizar(sql);
  } catch (const traductor::FalloTraduccion&) {
    // Read as far as it goes: the NUL is what is reported.
  }
  for (const traductor::Token& k : tokens) {
    if (k.tipo != traductor::TipoToken::Cadena || !k.texto.contains(QChar(0))) continue;
    const QString antes = traductor::ContenidoCadena(k).section(QChar(0), 0, 0);
    return ErrorMotor{NativoDe(Condicion::ComillaSinCerrar), EstadoDeCondicion(Condicion::ComillaSinCerrar),
                      TextoDe(Condicion::ComillaSinCerrar, {antes})};
  }
  return ErrorCaracterNulo();
}

// SQLite's words for a text it cannot parse at all, as opposed to a name it
// cannot find yet.
bool EsFalloDeSintaxis(const QString& mensaje) {
  const Condicion c = CondicionPorPalabras(mensaje.toLower());
  return c == Condicion::Sintaxis || c == Condicion::SintaxisAlFinal;
}

// Whether a table's CREATE TABLE text may declare a text column with a
// collation of its own; looked at here rather than in SQL, where a pattern
// over every table's text costs more than the rest of the set-up.
bool PuedeTenerColaciones(QByteArray sql) {
  sql = sql.toUpper();
  for (const char* marca : {"COLLATE BINARY", "COLLATE NOCASE", "COLLATE RTRIM"})
    if (sql.contains(marca)) return true;
  return false;
}

// A view made by an earlier version, whose text keeps no types: its
// columns that are the engine's own exact-number calls (or CASTs) read back.
void TiposDeVistaAnterior(const QString& sql, TablaConocida& vista) {
  try {
    const std::vector<traductor::Token> tokens = traductor::Tokenizar(sql);
    const traductor::Secuencia s = traductor::ConstruirArbol(tokens, 0, tokens.size());
    size_t as = 3;
    while (as < s.size() && !s[as].EsPalabra(QLatin1StringView("AS"))) ++as;
    if (as + 1 >= s.size()) return;
    const traductor::Secuencia consulta(s.begin() + static_cast<long>(as) + 1, s.end());
    const auto columnas = traductor::ColumnasDeConsulta(consulta, nullptr, ContextoTraduccion());
    if (!columnas || columnas->size() != vista.columnas.size()) return;
    for (size_t k = 0; k < columnas->size(); ++k)
      if (!vista.columnas[k].tipo.Conocido()) vista.columnas[k].tipo = (*columnas)[k].tipo;
  } catch (const traductor::FalloTraduccion&) {
    // Text the translator does not read: the view's columns stay as SQLite declares them.
  }
}

// The views' columns, each view read on its own: one that cannot be read
// (its table gone) stays unknown and hides nothing else. A column's type is
// the one the engine wrote in the view's text when it made it; otherwise
// SQLite's declared type of the column (a plain column's).
void LeerVistas(sqlite3* db, std::vector<TablaConocida>& tablas) {
  sqlite3_stmt* vistas = nullptr;
  static const char* const kVistas =
      "SELECT 'main', name, sql FROM main.sqlite_schema WHERE type = 'view' UNION ALL "
      "SELECT 'temp', name, sql FROM temp.sqlite_schema WHERE type = 'view'";
  if (sqlite3_prepare_v2(db, kVistas, -1, &vistas, nullptr) != SQLITE_OK) return;
  sqlite3_stmt* columnas = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_xinfo(?1, ?2)", -1, &columnas, nullptr) != SQLITE_OK) {
    sqlite3_finalize(vistas);
    return;
  }
  const auto texto = [](sqlite3_stmt* st, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
  };
  while (sqlite3_step(vistas) == SQLITE_ROW) {
    const QString nombre = texto(vistas, 1);
    const auto anotados = traductor::TiposDeComentario(texto(vistas, 2));
    sqlite3_bind_text(columnas, 1, reinterpret_cast<const char*>(sqlite3_column_text(vistas, 1)), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(columnas, 2, reinterpret_cast<const char*>(sqlite3_column_text(vistas, 0)), -1, SQLITE_TRANSIENT);
    TablaConocida vista{nombre, {}};
    int rc;
    while ((rc = sqlite3_step(columnas)) == SQLITE_ROW)
      vista.columnas.push_back({texto(columnas, 0), LeerTipoDeclarado(texto(columnas, 1))});
    sqlite3_reset(columnas);
    sqlite3_clear_bindings(columnas);
    if (rc != SQLITE_DONE) continue;
    if (anotados && anotados->size() == vista.columnas.size())
      for (size_t k = 0; k < anotados->size(); ++k)
        if ((*anotados)[k].Conocido()) vista.columnas[k].tipo = (*anotados)[k];
    if (!anotados) TiposDeVistaAnterior(texto(vistas, 2), vista);
    tablas.push_back(std::move(vista));
  }
  sqlite3_finalize(columnas);
  sqlite3_finalize(vistas);
}

// What the translator is told of the tables: each column's declared type as
// SQLite keeps it in the schema (an IDENTITY column is the table's INTEGER
// PRIMARY KEY AUTOINCREMENT; a computed column has none), and the collation
// of the text columns whose table names one other than the database's
// (binary, say). One query reads every table of both schemas.
ContextoTraduccion LeerTablasConocidas(sqlite3* db, const QString& base) {
  std::vector<TablaConocida> tablas;
  std::vector<std::pair<QByteArray, size_t>> conColaciones;  // schema and table
  sqlite3_stmt* st = nullptr;
  static const char* const kConsulta =
      "SELECT 'main', m.name, m.sql, p.name, p.type, p.pk, p.hidden, p.dflt_value FROM main.sqlite_schema m, pragma_table_xinfo(m.name, 'main') p "
      "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' UNION ALL "
      "SELECT 'temp', m.name, m.sql, p.name, p.type, p.pk, p.hidden, p.dflt_value FROM temp.sqlite_schema m, pragma_table_xinfo(m.name, 'temp') p "
      "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";
  if (sqlite3_prepare_v2(db, kConsulta, -1, &st, nullptr) != SQLITE_OK) return ContextoTraduccion({}, base);
  const auto texto = [&st](int i) {
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
  };
  QByteArray esquemaActual, tablaActual;
  bool autonumerada = false;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const QByteArray esquema = texto(0), tabla = texto(1);
    if (tablas.empty() || tabla != tablaActual || esquema != esquemaActual) {
      const QByteArray sql = texto(2);
      tablas.push_back({QString::fromUtf8(tabla), {}});
      esquemaActual = esquema;
      tablaActual = tabla;
      autonumerada = sql.toUpper().contains("AUTOINCREMENT");
      if (PuedeTenerColaciones(sql)) conColaciones.emplace_back(esquema, tablas.size() - 1);
    }
    const QByteArray declarado = texto(4);
    // A computed column's type is its expression's: not told.
    const bool calculada = sqlite3_column_int(st, 6) != 0;
    ColumnaConocida c{QString::fromUtf8(texto(3)), calculada ? TipoSql{} : LeerTipoDeclarado(QString::fromUtf8(declarado)),
                      QString::fromUtf8(texto(7))};
    // SQLite numbers rows by itself only in an INTEGER PRIMARY KEY, which
    // is what an IDENTITY column becomes.
    if (autonumerada && sqlite3_column_int(st, 5) == 1 && declarado.compare("INTEGER", Qt::CaseInsensitive) == 0)
      c.tipo.identidad = true;
    tablas.back().columnas.push_back(std::move(c));
  }
  sqlite3_finalize(st);
  for (const auto& [esquema, t] : conColaciones) {
    TablaConocida& tabla = tablas[t];
    const QByteArray nombre = tabla.nombre.toUtf8();
    for (ColumnaConocida& c : tabla.columnas) {
      if (!c.tipo.EsTexto()) continue;
      const char* colacion = nullptr;
      if (sqlite3_table_column_metadata(db, esquema.constData(), nombre.constData(), c.nombre.toUtf8().constData(),
                                        nullptr, &colacion, nullptr, nullptr, nullptr) != SQLITE_OK ||
          !colacion)
        continue;
      const QString n = QString::fromUtf8(colacion).toUpper();
      if (n != QLatin1StringView(kColacion)) c.tipo.colacion = n;
    }
  }
  LeerVistas(db, tablas);
  return ContextoTraduccion(std::move(tablas), base);
}

// An expression's exact-number type, as the translator worked it out.
void AplicarTipoExacto(InfoCampo& c, const TipoSql& t) {
  if (t.base == TipoSql::Base::Money || t.base == TipoSql::Base::SmallMoney) {
    c.tipo = adtipo::Currency;
    c.tamano = 8;
  } else if (t.base == TipoSql::Base::Decimal) {
    c.tipo = adtipo::Numeric;
    c.tamano = 19;
  } else {
    return;
  }
  c.precision = t.precision;
  c.escala = t.escala;
}

// Declared type to field type and size.
InfoCampo TipoDeCampo(const char* declarado, int claseValor) {
  InfoCampo c;
  const QString t = declarado ? QString::fromLatin1(declarado).toUpper() : QString();
  static const QRegularExpression tamano(QStringLiteral(R"(\(\s*(\d+|MAX)\s*(?:,\s*(\d+)\s*)?\))"),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto m = tamano.match(t);
  const bool esMax = m.hasMatch() && m.captured(1) == QLatin1String("MAX");
  const long n = m.hasMatch() && !esMax ? m.captured(1).toLong() : 0;
  auto fijar = [&](int tipo, long tam) {
    c.tipo = tipo;
    c.tamano = tam;
  };
  if (t.isEmpty()) {
    switch (claseValor) {
      case SQLITE_INTEGER: fijar(adtipo::Integer, 4); break;
      case SQLITE_FLOAT: fijar(adtipo::Double, 8); break;
      case SQLITE_BLOB: fijar(adtipo::LongVarBinary, 2147483647); break;
      default: fijar(adtipo::VarWChar, 4000); break;
    }
  } else if (t.contains(QLatin1String("BIGINT"))) {
    fijar(adtipo::BigInt, 8);
  } else if (t.contains(QLatin1String("SMALLINT"))) {
    fijar(adtipo::SmallInt, 2);
  } else if (t.contains(QLatin1String("TINYINT"))) {
    fijar(adtipo::TinyInt, 1);
  } else if (t.contains(QLatin1String("INT"))) {
    fijar(adtipo::Integer, 4);
  } else if (t == QLatin1String("BIT") || t.startsWith(QLatin1String("BOOL"))) {
    fijar(adtipo::Boolean, 2);
  } else if (t.contains(QLatin1String("MONEY"))) {
    fijar(adtipo::Currency, 8);
    c.precision = t.contains(QLatin1String("SMALL")) ? 10 : 19;
    c.escala = 4;
  } else if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME"))) {
    fijar(adtipo::DBTimeStamp, 16);
  } else if (t.startsWith(QLatin1String("NTEXT")) || t.startsWith(QLatin1String("TEXT")) ||
             (esMax && t.contains(QLatin1String("CHAR")))) {
    fijar(adtipo::LongVarWChar, 1073741823);
  } else if (t.startsWith(QLatin1String("NVARCHAR")) || t.startsWith(QLatin1String("VARCHAR"))) {
    fijar(adtipo::VarWChar, n > 0 ? n : 1);
  } else if (t.startsWith(QLatin1String("NCHAR")) || t.startsWith(QLatin1String("CHAR"))) {
    fijar(adtipo::WChar, n > 0 ? n : 1);
  } else if (t.startsWith(QLatin1String("IMAGE")) || t.contains(QLatin1String("BLOB")) ||
             (esMax && t.contains(QLatin1String("BINARY")))) {
    fijar(adtipo::LongVarBinary, 2147483647);
  } else if (t.contains(QLatin1String("BINARY"))) {
    fijar(adtipo::VarBinary, n);
  } else if (t.startsWith(QLatin1String("DECIMAL")) || t.startsWith(QLatin1String("NUMERIC"))) {
    fijar(adtipo::Numeric, 19);
    c.precision = m.hasMatch() && !esMax ? static_cast<int>(std::clamp(n, 1L, 38L)) : 18;
    c.escala = m.hasMatch() && m.hasCaptured(2) ? std::min(m.captured(2).toInt(), c.precision) : 0;
  } else if (t.startsWith(QLatin1String("REAL"))) {
    fijar(adtipo::Single, 4);
  } else if (t.contains(QLatin1String("FLOAT")) || t.contains(QLatin1String("DOUBLE"))) {
    fijar(adtipo::Double, 8);
  } else if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
             t.contains(QLatin1String("CLOB"))) {
    fijar(adtipo::VarWChar, n > 0 ? n : 4000);
  } else {
    fijar(adtipo::VarWChar, 4000);
  }
  return c;
}

// The field of a column: its type read once for each declared type (and,
// for a column without one, each class of value), as every read of a
// table's rows asks again.
InfoCampo CampoDesdeTipo(const QString& nombre, const char* declarado, int claseValor) {
  thread_local QHash<QByteArray, InfoCampo> leidos;
  const QByteArray clave =
      declarado && *declarado ? QByteArray(declarado) : QByteArray::number(claseValor).prepend('\0');
  auto it = leidos.constFind(clave);
  InfoCampo c = it != leidos.constEnd() ? it.value() : TipoDeCampo(declarado, claseValor);
  if (it == leidos.constEnd() && leidos.size() < 4096) leidos.insert(clave, c);
  c.nombre = nombre;
  return c;
}

QDateTime LeerFecha(const QString& texto) {
  static const char* formatos[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss",
                                   "yyyy-MM-dd HH:mm", "yyyyMMdd HH:mm:ss", "yyyyMMdd"};
  for (const char* f : formatos) {
    QDateTime d = QDateTime::fromString(texto, QString::fromLatin1(f));
    if (d.isValid()) return d;
  }
  return {};
}

// Whether UTF-8 bytes start with a byte-order mark, which Qt's decoding
// drops and the stored text keeps.
bool ConMarcaDeOrden(const char* p, int n) { return n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0; }

// One call to the library for the cell (sqlite3_column_value): each column
// call takes the connection's lock; the value is read here, on the
// statement's thread.
Variante LeerValor(sqlite3_value* v, int tipo) {
  const int clase = sqlite3_value_type(v);
  if (clase == SQLITE_NULL) return Variante::Nulo();
  // Texts are stored as UTF-8; Qt turns them into its own text faster than
  // the library's UTF-16 reading does.
  auto texto = [&] {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    if (ConMarcaDeOrden(p, n)) return QChar(0xFEFF) + QString::fromUtf8(p + 3, n - 3);
    return QString::fromUtf8(p, n);
  };
  switch (tipo) {
    case adtipo::DBTimeStamp: {
      if (clase == SQLITE_TEXT) {
        QDateTime d = LeerFecha(texto());
        if (d.isValid()) return d;
        return texto();
      }
      return texto();
    }
    case adtipo::Currency:
      if (clase == SQLITE_TEXT) return Variante(Moneda::DesdeTexto(texto()).value_or(Moneda{}));
      return Moneda::DesdeDouble(sqlite3_value_double(v));
    case adtipo::Boolean:
      if (clase == SQLITE_TEXT) return Variante(texto()).ABooleano();
      return sqlite3_value_int64(v) != 0;
    case adtipo::Numeric:
      if (clase == SQLITE_INTEGER) return Decimal::DesdeEntero(sqlite3_value_int64(v));
      if (auto d = Decimal::DesdeTexto(texto())) return *d;
      return sqlite3_value_double(v);
    case adtipo::LongVarBinary:
    case adtipo::VarBinary:
    case adtipo::Binary:
      if (clase == SQLITE_BLOB) {
        return QString::fromLatin1(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
      }
      return texto();
    default:
      break;
  }
  switch (clase) {
    case SQLITE_INTEGER: return static_cast<long long>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    default: return texto();
  }
}

// Whether the bytes are plain ASCII (no byte-order mark either).
bool EsAscii(const char* p, int n) {
  uint64_t alto = 0;
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    uint64_t ocho;
    std::memcpy(&ocho, p + k, 8);
    alto |= ocho;
  }
  for (; k < n; ++k) alto |= static_cast<unsigned char>(p[k]);
  return (alto & 0x8080808080808080ULL) == 0;
}

// The cell into `destino`, which holds this column's value of the last
// row: a text of a column read as text takes the room of the last text
// when nobody kept it, with no allocation and no new value. Anything else
// is read as LeerValor reads it.
void LeerValorEnLugar(sqlite3_stmt* st, int i, int tipo, Variante& destino) {
  switch (tipo) {
    case adtipo::DBTimeStamp:
    case adtipo::Currency:
    case adtipo::Boolean:
    case adtipo::Numeric:
    case adtipo::LongVarBinary:
    case adtipo::VarBinary:
    case adtipo::Binary:
      destino = LeerValor(sqlite3_column_value(st, i), tipo);
      return;
    default:
      break;
  }
  sqlite3_value* v = sqlite3_column_value(st, i);
  QString* previo = destino.ComoTexto();
  if (previo && previo->isDetached() && sqlite3_value_type(v) == SQLITE_TEXT) {
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int n = sqlite3_value_bytes(v);
    if (n > 0 && EsAscii(p, n)) {
      previo->truncate(0);
      previo->append(QLatin1StringView(p, n));
      return;
    }
    if (n > 0 && !ConMarcaDeOrden(p, n)) {
      // UTF-8 never takes fewer bytes than its UTF-16 takes units.
      previo->resize(n);
      QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QChar* fin = utf8.appendToBuffer(previo->data(), QByteArrayView(p, n));
      previo->truncate(fin - previo->constData());
      return;
    }
  }
  destino = LeerValor(v, tipo);
}

// The type a ? takes from the value bound to it: a text NVARCHAR, a whole
// number INT (BIGINT past INT's range), a double FLOAT, a date DATETIME, a
// boolean BIT, an amount MONEY; a NULL none.
TipoSql TipoDeValor(const Variante& v) {
  TipoSql t;
  using B = TipoSql::Base;
  switch (v.tipo()) {
    case Variante::Tipo::Booleano: t.base = B::Bit; break;
    case Variante::Tipo::Entero: {
      const int64_t n = v.AEntero();
      t.base = n >= -2147483648LL && n <= 2147483647LL ? B::Int : B::BigInt;
      break;
    }
    case Variante::Tipo::Doble: t.base = B::Float; break;
    case Variante::Tipo::Moneda:
      t.base = B::Money;
      t.precision = 19;
      t.escala = 4;
      break;
    case Variante::Tipo::Fecha: t.base = B::DateTime; break;
    case Variante::Tipo::Texto:
      t.base = B::VarChar;
      t.unicode = true;
      t.largo = 4000;
      break;
    default: break;
  }
  return t;
}

int Enlazar(sqlite3_stmt* st, int i, const Variante& v) {
  switch (v.tipo()) {
    case Variante::Tipo::Empty:
    case Variante::Tipo::Null:
      return sqlite3_bind_null(st, i);
    case Variante::Tipo::Booleano:
      return sqlite3_bind_int(st, i, v.ABooleano() ? 1 : 0);
    case Variante::Tipo::Entero:
      return sqlite3_bind_int64(st, i, v.AEntero());
    case Variante::Tipo::Doble:
    case Variante::Tipo::Moneda:
    case Variante::Tipo::Decimal:
      return sqlite3_bind_double(st, i, v.ADouble());
    case Variante::Tipo::Fecha: {
      const QString f = v.AFecha().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      return sqlite3_bind_text16(st, i, f.utf16(), static_cast<int>(f.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    default: {
      const QString t = v.ATexto();
      return sqlite3_bind_text16(st, i, t.utf16(), static_cast<int>(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
  }
}

// Binds the statement's parameters to the values from `desde` on; gives
// the position of the next value to bind.
size_t EnlazarDesde(sqlite3_stmt* st, const std::vector<Variante>& parametros, size_t desde) {
  const int n = sqlite3_bind_parameter_count(st);
  for (int i = 1; i <= n && desde < parametros.size(); ++i) Enlazar(st, i, parametros[desde++]);
  return desde;
}

bool NombreValido(const QString& nombre) {
  static const QRegularExpression valido(QStringLiteral(R"(^[A-Za-z0-9_][A-Za-z0-9_ .\-]{0,120}$)"));
  return valido.match(nombre).hasMatch() && !nombre.contains(QLatin1String(".."));
}

}  // namespace

int ProgresoSqlite(void* p) {
  auto* m = static_cast<MotorSqlite*>(p);
  if (m->tiempoEspera_ <= 0) return 0;
  const qint64 desde = m->inicioComando_ ? m->inicioComando_ : m->inicioSentencia_;
  if (QDateTime::currentMSecsSinceEpoch() - desde <= m->tiempoEspera_ * 1000) return 0;
  m->tiempoAgotado_ = true;
  return 1;
}

// Another connection holds the write lock: wait for it as a server waits
// for a lock, up to the connection's command time-out (0: no limit) counted
// from the command's start, so that a batch's statements do not each wait
// it whole; with the wait cursor on, and the wait window after a while, until
// the command ends. Nothing else may run: an event handler could use this
// connection in mid-statement.
int EsperaBloqueoSqlite(void* p, int intentos) {
  auto* m = static_cast<MotorSqlite*>(p);
  const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
  if (intentos == 0) m->inicioBloqueo_ = ahora;
  const qint64 desde = m->inicioComando_ ? m->inicioComando_ : m->inicioBloqueo_;
  if (m->tiempoEspera_ > 0 && ahora - desde >= m->tiempoEspera_ * 1000) {
    m->tiempoAgotado_ = true;
    if (m->espera_) m->espera_->Terminar();
    return 0;
  }
  if (!m->espera_) m->espera_ = std::make_unique<EsperaBloqueo>();
  m->espera_->Esperando(ahora - m->inicioBloqueo_);
  sqlite3_sleep(intentos < 10 ? 1 : 10);
  return 1;
}

// TSQL_TRANCOUNT(): @@TRANCOUNT of the connection.
void TransaccionesSqlite(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_int64(ctx, static_cast<MotorSqlite*>(sqlite3_user_data(ctx))->Transacciones());
}

long MotorSqlite::Transacciones() {
  // SQLite may have ended the transaction itself (a failed COMMIT, a ROLLBACK on error).
  if (!db_ || sqlite3_get_autocommit(db_)) transacciones_ = 0;
  else if (transacciones_ == 0) transacciones_ = 1;
  return transacciones_;
}

namespace {

// A duplicate in an index made by CREATE UNIQUE INDEX, which SQLite
// reports as a UNIQUE constraint by its columns ("UNIQUE constraint failed:
// T.a, T.b"): the server's 2601 with the table and the index.
// A second NULL in a unique key, caught by the key's companion index
// (SQLite names an index over expressions: "UNIQUE constraint failed: index
// 'x#nulos'"): the key's own error, 2627 for a constraint with its columns,
// 2601 for an index with its name.
std::optional<ErrorMotor> NuloRepetidoEnClave(sqlite3* db, const QString& mensaje) {
  static const QLatin1StringView kIndice("constraint failed: index '");
  const qsizetype desde = mensaje.indexOf(kIndice);
  if (desde < 0 || !mensaje.endsWith(u'\'')) return std::nullopt;
  const QString companera =
      mensaje.mid(desde + kIndice.size(), mensaje.size() - desde - kIndice.size() - 1).replace(QStringLiteral("''"), QStringLiteral("'"));
  const QLatin1StringView sufijo(kSufijoNulos);
  if (!companera.endsWith(sufijo)) return std::nullopt;
  static const char* const kSql =
      "SELECT tbl_name, sql FROM main.sqlite_schema WHERE type = 'index' AND name = ?1 UNION ALL "
      "SELECT tbl_name, sql FROM temp.sqlite_schema WHERE type = 'index' AND name = ?1";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, kSql, -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
  const QByteArray n = companera.toUtf8();
  sqlite3_bind_text(st, 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
  QString tabla, sql;
  if (sqlite3_step(st) == SQLITE_ROW) {
    tabla = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  }
  sqlite3_finalize(st);
  if (tabla.isEmpty()) return std::nullopt;
  const QString clave = companera.left(companera.size() - sufijo.size());
  if (!sql.contains(QLatin1StringView(kMarcaIndiceDeClave).trimmed())) {
    ErrorMotor r{NativoDe(Condicion::FilaDuplicadaEnIndice), QString(),
                 TextoDe(Condicion::FilaDuplicadaEnIndice, {tabla, clave})};
    r.estado = EstadoDe(r.nativo);
    return r;
  }
  // The key's columns, as SQLite names them in a duplicate of the key.
  QStringList columnas;
  try {
    const std::vector<traductor::Token> t = traductor::Tokenizar(sql);
    const traductor::Secuencia arbol = traductor::ConstruirArbol(t, 0, t.size());
    for (const traductor::Nodo& g : arbol) {
      if (!g.EsGrupo()) continue;
      for (size_t k = 0; k + 2 < g.hijos.size(); ++k)
        if (g.hijos[k].EsNombre() && g.hijos[k + 1].EsPalabra(QLatin1StringView("IS")) &&
            g.hijos[k + 2].EsPalabra(QLatin1StringView("NULL")))
          columnas << tabla + u'.' + g.hijos[k].tok.texto;
      break;
    }
  } catch (const traductor::FalloTraduccion&) {
  }
  return ErrorDeSqlite(SQLITE_CONSTRAINT_UNIQUE,
                       QStringLiteral("UNIQUE constraint failed: ") + columnas.join(QStringLiteral(", ")));
}

std::optional<ErrorMotor> DuplicadoEnIndiceUnico(sqlite3* db, int codigo, const QString& mensaje) {
  if (codigo != SQLITE_CONSTRAINT_UNIQUE) return std::nullopt;
  if (auto e = NuloRepetidoEnClave(db, mensaje)) return e;
  const qsizetype dos = mensaje.lastIndexOf(QLatin1StringView(": "));
  if (dos < 0) return std::nullopt;
  QString tabla;
  QStringList columnas;
  for (const QString& c : mensaje.mid(dos + 2).trimmed().split(QLatin1StringView(", "))) {
    const qsizetype punto = c.lastIndexOf(u'.');
    if (punto <= 0 || (!tabla.isEmpty() && c.left(punto) != tabla)) return std::nullopt;
    tabla = c.left(punto);
    columnas << c.mid(punto + 1);
  }
  // A key added by ALTER TABLE is a unique index too, marked as a key's.
  static const char* const kSql =
      "SELECT l.name, m.sql FROM pragma_index_list(?1) l JOIN (SELECT type, name, sql FROM main.sqlite_schema UNION ALL "
      "SELECT type, name, sql FROM temp.sqlite_schema) m ON m.type = 'index' AND m.name = l.name "
      "WHERE l.\"unique\" AND l.origin = 'c' AND (SELECT group_concat(i.name, char(1)) FROM "
      "(SELECT name FROM pragma_index_info(l.name) ORDER BY seqno) i) = ?2 COLLATE NOCASE";
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, kSql, -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
  const QByteArray t = tabla.toUtf8();
  const QByteArray c = columnas.join(QChar(1)).toUtf8();
  sqlite3_bind_text(st, 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, c.constData(), static_cast<int>(c.size()), SQLITE_TRANSIENT);
  std::optional<ErrorMotor> r;
  if (sqlite3_step(st) == SQLITE_ROW) {
    const QString indice = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    if (!sql.contains(QLatin1StringView(kMarcaIndiceDeClave).trimmed())) {
      r = ErrorMotor{NativoDe(Condicion::FilaDuplicadaEnIndice), QString(),
                     TextoDe(Condicion::FilaDuplicadaEnIndice, {tabla, indice})};
      r->estado = EstadoDe(r->nativo);
    }
  }
  sqlite3_finalize(st);
  return r;
}

}  // namespace

ErrorMotor ErrorDelMotorSqlite(sqlite3* db, int codigo, const QString& mensaje) {
  // A damaged page met while a statement runs is the same fault as a damaged
  // file met at opening: one error that names the file.
  if (const int primario = codigo & 0xFF; db && (primario == SQLITE_CORRUPT || primario == SQLITE_NOTADB)) {
    const char* archivo = sqlite3_db_filename(db, "main");
    if (archivo && *archivo) {
      QString ruta = QString::fromUtf8(archivo);
      const QString base = QFileInfo(ruta).completeBaseName();
      // Named as at opening: in the data folder as the program names it.
      const QString enCarpeta = MotorSqlite::ArchivoBase(base);
      if (!enCarpeta.isEmpty() && QFileInfo(enCarpeta).canonicalFilePath() == QFileInfo(ruta).canonicalFilePath())
        ruta = enCarpeta;
      if (const FalloArchivo f = FalloDelArchivo(codigo, base, ruta))
        return ErrorMotor{f.nativo, EstadoDe(f.nativo), f.descripcion};
    }
  }
  if (const long nativo = CondicionAnotadaSqlite(db, mensaje)) return ErrorConNumero(nativo, mensaje);
  if (auto e = DuplicadoEnIndiceUnico(db, codigo, mensaje)) return *e;
  return ErrorDeSqlite(codigo, mensaje);
}

MotorSqlite::MotorSqlite() {
  // SQLite counts its memory under one process-wide lock on every
  // allocation; the program reads no such count, and each statement it
  // prepares makes hundreds of allocations. Set before SQLite's first use
  // (later it has no effect).
  static const bool sinCuenta = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)sinCuenta;
}
MotorSqlite::~MotorSqlite() { Cerrar(); }

QString MotorSqlite::CarpetaDatos() {
  QString c = qEnvironmentVariable("TAMBLOR_DATOS");
  if (c.trimmed().isEmpty()) c = CarpetaPrograma() + QStringLiteral("datos");
  c = QDir::cleanPath(c);
  return c.endsWith(u'/') ? c : c + u'/';
}

QString MotorSqlite::ArchivoBase(const QString& nombre) {
  const QString n = nombre.trimmed();
  if (!NombreValido(n)) return {};
  return CarpetaDatos() + n + QStringLiteral(".db");
}

QString MotorSqlite::CadenaConexion() const {
  return QStringLiteral("Provider=SQLITE;Data Source=%1;Initial Catalog=%2").arg(CarpetaDatos(), base_);
}

void MotorSqlite::Cerrar() {
  sqlite3_finalize(versionEsquema_);
  versionEsquema_ = nullptr;
  if (vacia_) sqlite3_close_v2(vacia_);
  vacia_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  base_.clear();
}

bool MotorSqlite::AbrirArchivo(const QString& nombre, bool crear, ErroresADO& errores) {
  QString ruta;
  if (nombre.trimmed().isEmpty() || nombre.trimmed().compare(QLatin1String("master"), Qt::CaseInsensitive) == 0) {
    ruta = QStringLiteral(":memory:");
  } else {
    ruta = ArchivoBase(nombre);
    if (ruta.isEmpty()) {
      AgregarError(errores, Condicion::BaseNoSeAbre, {nombre, QStringLiteral("el nombre no es válido.")});
      return false;
    }
    if (!crear && !QFileInfo::exists(ruta)) {
      AgregarError(errores, Condicion::BaseNoSeAbre,
                   {nombre.trimmed(), QStringLiteral("no existe en la carpeta de datos %1. Créela con CREATE DATABASE "
                                                     "desde una conexión sin base de datos.")
                                          .arg(CarpetaDatos())});
      return false;
    }
    if (crear) QDir().mkpath(CarpetaDatos());
    if (const FalloArchivo f = RevisarArchivoBase(nombre.trimmed(), ruta)) {
      AgregarError(errores, f.nativo, f.descripcion, "42000");
      return false;
    }
  }
  sqlite3* nuevo = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | (crear ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
  const int rc = sqlite3_open_v2(ruta.toUtf8().constData(), &nuevo, flags, nullptr);
  if (rc != SQLITE_OK) {
    AgregarError(errores, Condicion::BaseNoSeAbre, {nombre, ErrorDeSqlite(rc, QString::fromUtf8(sqlite3_errstr(rc))).descripcion});
    if (nuevo) sqlite3_close_v2(nuevo);
    return false;
  }
  sqlite3_extended_result_codes(nuevo, 1);
  sqlite3_busy_handler(nuevo, &EsperaBloqueoSqlite, this);
  // Looked at before the journal mode below writes to the file.
  if (ruta != QLatin1String(":memory:")) {
    if (const FalloArchivo f = RevisarBaseAbierta(nuevo, QStringLiteral("main"), nombre.trimmed(), ruta, true)) {
      AgregarError(errores, f.nativo, f.descripcion, "42000");
      sqlite3_close_v2(nuevo);
      return false;
    }
  }
  sqlite3_exec(nuevo, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);
  RegistrarFuncionesSqlite(nuevo, usuario_);
  sqlite3_create_function_v2(nuevo, "TSQL_TRANCOUNT", 0, SQLITE_UTF8, this, TransaccionesSqlite, nullptr, nullptr,
                             nullptr);
  InstalarLargosDeclarados(nuevo);
  sqlite3_progress_handler(nuevo, 10000, &ProgresoSqlite, this);
  if (db_) {
    CopiarOpcionesSqlite(db_, nuevo);
    sqlite3_finalize(versionEsquema_);
    versionEsquema_ = nullptr;
    sqlite3_close_v2(db_);
  }
  db_ = nuevo;
  transacciones_ = 0;
  adjuntas_.clear();
  base_ = ruta == QLatin1String(":memory:") ? QString() : nombre.trimmed();
  LeerContexto();
  return true;
}

// A schema read again the same keeps its generation: the translations made
// for it still hold.
void MotorSqlite::LeerContexto() {
  esquema_ = VersionEsquema();
  ContextoTraduccion nuevo = LeerTablasConocidas(db_, base_);
  if (!nuevo.MismasTablas(contexto_)) contexto_ = std::move(nuevo);
}

// -1 when it cannot be read now; the context then stays as it is.
int MotorSqlite::VersionEsquema() {
  if (!versionEsquema_ &&
      sqlite3_prepare_v3(db_, "PRAGMA main.schema_version", -1, SQLITE_PREPARE_PERSISTENT, &versionEsquema_, nullptr) !=
          SQLITE_OK)
    return -1;
  const int v = sqlite3_step(versionEsquema_) == SQLITE_ROW ? sqlite3_column_int(versionEsquema_, 0) : -1;
  sqlite3_reset(versionEsquema_);
  return v;
}

void MotorSqlite::VerEsquema() {
  const int v = VersionEsquema();
  if (v != -1 && v != esquema_) LeerContexto();
}

bool MotorSqlite::Abrir(const ParametrosConexion& p, ErroresADO& errores) {
  usuario_ = p.usuario;
  QString base = p.baseDatos;
  // A connection string may name the database: Initial Catalog / Database.
  if (!p.cadena.isEmpty()) {
    static const QRegularExpression catalogo(QStringLiteral(R"((?:Initial Catalog|Database)\s*=\s*([^;]*))"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = catalogo.match(p.cadena);
    if (m.hasMatch()) base = m.captured(1).trimmed();
  }
  return AbrirArchivo(base, false, errores);
}

std::vector<QString> MotorSqlite::ClavePrimaria(const QString& tabla) {
  std::vector<QString> r;
  if (!db_) return r;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", -1, &st, nullptr) !=
      SQLITE_OK)
    return r;
  const QByteArray t = tabla.toUtf8();
  sqlite3_bind_text(st, 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) r.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
  sqlite3_finalize(st);
  return r;
}

ContextoTraduccion MotorSqlite::ConParametros(const std::vector<Variante>& parametros) const {
  ContextoTraduccion c = contexto_;
  std::vector<TipoSql> tipos;
  tipos.reserve(parametros.size());
  for (const Variante& v : parametros) tipos.push_back(TipoDeValor(v));
  c.FijarParametros(std::move(tipos));
  return c;
}

void MotorSqlite::Ejecutar(const QString& sql, const std::vector<Variante>& parametros, ResultadoConsulta* resultado,
                           long* afectados, ErroresADO& errores) {
  if (afectados) *afectados = 0;
  if (!db_) {
    AgregarError(errores, 0, QStringLiteral("La conexión está cerrada."), "08003");
    return;
  }
  VerEsquema();
  ResultadoTraduccion t = parametros.empty() ? TraducirLote(sql, contexto_) : TraducirLote(sql, ConParametros(parametros));
  // A server compiles the whole batch before it runs any of it: a refusal
  // anywhere runs none of it. The conditions of IF are still evaluated as
  // the batch runs.
  if (!t.error.isEmpty()) {
    const long nativo = t.errorNativo ? t.errorNativo : 102;
    AgregarError(errores, nativo, t.error, EstadoDe(nativo));
    return;
  }
  // What a lock wait showed goes when the command is done.
  struct QuitarEspera {
    std::unique_ptr<EsperaBloqueo>& espera;
    ~QuitarEspera() {
      if (espera) espera->Terminar();
    }
  } quitarEspera{espera_};
  // The command's one time-out starts now.
  struct Comando {
    qint64& inicio;
    qint64 antes = inicio;
    ~Comando() { inicio = antes; }
  } comando{inicioComando_};
  inicioComando_ = QDateTime::currentMSecsSinceEpoch();
  tiempoAgotado_ = false;
  std::vector<std::vector<Preparada>> preparadas(t.sentencias.size());
  struct Finalizar {
    std::vector<std::vector<Preparada>>& preparadas;
    ~Finalizar() {
      for (const auto& p : preparadas)
        for (const Preparada& x : p) sqlite3_finalize(x.st);
    }
  } finalizar{preparadas};
  if (!RevisarLote(t, preparadas, errores)) return;
  std::vector<int> condiciones(t.sentencias.size(), -1);  // of the IFs: 1 true, 0 false, -1 not run
  const int erroresAntes = errores.Count();
  // Under XACT_ABORT an error ends the batch and rolls back the open
  // transaction; what ran outside a transaction stays.
  auto abortado = [&] {
    if (!abortarAlFallar_ || errores.Count() == erroresAntes) return false;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    transacciones_ = 0;
    return true;
  };
  for (size_t i = 0; i < t.sentencias.size() && !abortado(); ++i) {
    // A command whose time is spent runs nothing more: its failure is told
    // once (a COMMIT after it would add "no BEGIN TRANSACTION").
    if (tiempoAgotado_) break;
    if (!CorreSentencia(t.sentencias, condiciones, i)) continue;
    std::optional<SentenciaSqlite> conBases;
    if (!t.sentencias[i].bases.isEmpty()) {
      conBases = t.sentencias[i];
      if (!AdjuntarBases(*conBases, errores)) continue;
    }
    const SentenciaSqlite& s = conBases ? *conBases : t.sentencias[i];
    if (!s.condicion.isEmpty()) {
      Trazar(QStringLiteral("sqlite"), s.condicion);
      QString error;
      int codigo = 0;
      condiciones[i] = EvaluarCondicionSqlite(db_, s.condicion, error, codigo);
      if (condiciones[i] < 0) AgregarError(errores, ErrorDelMotorSqlite(db_, codigo, error));
    }
    Trazar(QStringLiteral("sqlite"), s.clase == SentenciaSqlite::Clase::Sql ? s.sql : s.original);
    switch (s.clase) {
      case SentenciaSqlite::Clase::SeleccionarEn:
      case SentenciaSqlite::Clase::CambiarColumna:
      case SentenciaSqlite::Clase::QuitarRestriccion:
      case SentenciaSqlite::Clase::AgregarPredeterminado: {
        QString error;
        int codigo = 0;
        const bool ok = EjecutarEspecialSqlite(db_, s, afectados, error, codigo);
        if (!ok) AgregarError(errores, ErrorDelMotorSqlite(db_, codigo, error));
        // A rebuilt table of a file made before has its triggers again.
        if (ok && s.clase != SentenciaSqlite::Clase::SeleccionarEn) InstalarLargosDeclarados(db_);
        if (ok) LeerContexto();
        break;
      }
      case SentenciaSqlite::Clase::Sql: {
        // Nested transactions as on a server: an inner BEGIN and COMMIT only
        // count; the outer COMMIT commits, any ROLLBACK rolls back all.
        const bool empezar = s.sql == QLatin1String("BEGIN"), confirmar = s.sql == QLatin1String("COMMIT");
        if ((empezar && Transacciones() > 0) || (confirmar && Transacciones() > 1)) {
          transacciones_ += empezar ? 1 : -1;
          break;
        }
        // An explicit transaction takes the write lock at its start: one
        // that reads before it writes waits for another writer there,
        // instead of failing when it would upgrade a stale read.
        // A column a length trigger names cannot be dropped under it.
        static const QRegularExpression quitarColumna(QStringLiteral(R"(^\s*ALTER\s+TABLE\b.*\bDROP\s+COLUMN\b)"),
                                                      QRegularExpression::CaseInsensitiveOption |
                                                          QRegularExpression::DotMatchesEverythingOption);
        if (quitarColumna.match(s.sql).hasMatch()) QuitarLargosTemporales(db_);
        EjecutarSql(empezar ? QStringLiteral("BEGIN IMMEDIATE") : s.sql, parametros, resultado, afectados, errores,
                    s.sinNombre, s.fechas, s.tipos, &preparadas[i]);
        if (empezar || confirmar || s.sql == QLatin1String("ROLLBACK")) transacciones_ = sqlite3_get_autocommit(db_) ? 0 : 1;
        // New tables and columns bring their length CHECKs; a changed table
        // of a file made before is looked at again, and so are the tables
        // the translator is told of.
        static const QRegularExpression crear(QStringLiteral(R"(^\s*(?:CREATE\s+(?:TEMP\s+)?|DROP\s+)TABLE\b)"),
                                              QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression alterar(QStringLiteral(R"(^\s*ALTER\s+TABLE\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
        const bool alterada = alterar.match(s.sql).hasMatch();
        if (alterada) InstalarLargosDeclarados(db_);
        if (alterada || crear.match(s.sql).hasMatch()) LeerContexto();
        break;
      }
      case SentenciaSqlite::Clase::SinEfecto:
        break;
      case SentenciaSqlite::Clase::AbortarAlFallar:
        abortarAlFallar_ = s.argumentos.value(0) == QLatin1String("ON");
        break;
      case SentenciaSqlite::Clase::CrearBase: {
        const QString nombre = s.argumentos.value(0);
        const QString ruta = ArchivoBase(nombre);
        if (ruta.isEmpty()) {
          AgregarError(errores, Condicion::BaseNoSeAbre, {nombre, QStringLiteral("el nombre no es válido.")});
        } else if (QFileInfo::exists(ruta)) {
          AgregarError(errores, Condicion::BaseExistente, {nombre});
        } else {
          QDir().mkpath(CarpetaDatos());
          sqlite3* nuevo = nullptr;
          const int rc = sqlite3_open_v2(ruta.toUtf8().constData(), &nuevo, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                         nullptr);
          if (rc == SQLITE_OK) sqlite3_exec(nuevo, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
          else AgregarError(errores, Condicion::BaseNoCreada, {nombre});
          if (nuevo) sqlite3_close_v2(nuevo);
        }
        break;
      }
      case SentenciaSqlite::Clase::UsarBase: {
        const QString nombre = s.argumentos.value(0);
        if (nombre.compare(QLatin1String("master"), Qt::CaseInsensitive) != 0 &&
            (ArchivoBase(nombre).isEmpty() || !QFileInfo::exists(ArchivoBase(nombre)))) {
          AgregarError(errores, Condicion::BaseInexistente, {nombre});
        } else {
          AbrirArchivo(nombre, false, errores);
        }
        break;
      }
      case SentenciaSqlite::Clase::AgregarLogin: {
        // The embedded database has no logins: a login "exists" once its
        // default database does, so that the caller creates that database
        // on the first start. The creation script itself adds the login
        // standing on the new database: that one succeeds, as on a server.
        const QString login = s.argumentos.value(0);
        const QString base = s.argumentos.value(2);
        const QString ruta = ArchivoBase(base);
        const bool enEsaBase = !base_.isEmpty() && base_.compare(base.trimmed(), Qt::CaseInsensitive) == 0;
        if (enEsaBase) {
          // Added.
        } else if (!ruta.isEmpty() && QFileInfo::exists(ruta)) {
          AgregarError(errores, Condicion::InicioExistente, {login});
        } else {
          AgregarError(errores, Condicion::BaseDelInicioInexistente, {base});
        }
        break;
      }
    }
  }
  abortado();
}

bool MotorSqlite::RevisarLote(const ResultadoTraduccion& t, std::vector<std::vector<Preparada>>& preparadas,
                              ErroresADO& errores) {
  bool otraConexion = false;
  // `guardar`: where what prepares is kept; nullptr to let it go at once.
  const auto revisar = [&](const QString& sql, std::vector<Preparada>* guardar) {
    if (const auto nulo = ErrorDeNulo(sql)) {
      AgregarError(errores, *nulo);
      return false;
    }
    const QByteArray texto = sql.toUtf8();
    const char* inicio = texto.constData();
    const char* resto = inicio;
    const char* fin = inicio + texto.size();
    while (resto < fin) {
      sqlite3_stmt* st = nullptr;
      const char* cola = nullptr;
      if (sqlite3_prepare_v2(db_, resto, static_cast<int>(fin - resto), &st, &cola) != SQLITE_OK) {
        sqlite3* db = db_;
        if (!EsFalloDeSintaxis(Mensaje(db))) {
          // A name: whether the rest parses is asked where nothing exists.
          if (!vacia_ && sqlite3_open_v2(":memory:", &vacia_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_extended_result_codes(vacia_, 1);
            RegistrarFuncionesSqlite(vacia_, usuario_);
          }
          sqlite3_stmt* otra = nullptr;
          if (!vacia_ || sqlite3_prepare_v2(vacia_, resto, static_cast<int>(fin - resto), &otra, nullptr) == SQLITE_OK ||
              !EsFalloDeSintaxis(Mensaje(vacia_))) {
            sqlite3_finalize(otra);
            return true;  // decided at its turn, as the rest of its text
          }
          db = vacia_;
        }
        AgregarError(errores, ErrorDelMotorSqlite(db, sqlite3_extended_errcode(db), Mensaje(db)));
        return false;
      }
      if (!st && cola == resto) return true;  // a NUL: told at its turn
      if (st && guardar) guardar->push_back({st, static_cast<long>(resto - inicio), static_cast<long>(cola - inicio)});
      else sqlite3_finalize(st);
      resto = cola;
    }
    return true;
  };
  for (size_t i = 0; i < t.sentencias.size(); ++i) {
    const SentenciaSqlite& s = t.sentencias[i];
    if (s.clase == SentenciaSqlite::Clase::UsarBase) otraConexion = true;
    if (!s.condicion.isEmpty() && !revisar(s.condicion, nullptr)) return false;
    if (s.clase != SentenciaSqlite::Clase::Sql && s.clase != SentenciaSqlite::Clase::SeleccionarEn) continue;
    // The transaction words run as the engine words them.
    if (s.sql == QLatin1String("BEGIN") || s.sql == QLatin1String("COMMIT") || s.sql == QLatin1String("ROLLBACK"))
      continue;
    // Another database's name is read into this one's when the statement runs.
    const bool guardar = s.clase == SentenciaSqlite::Clase::Sql && !otraConexion && s.bases.isEmpty();
    if (!revisar(s.sql, guardar ? &preparadas[i] : nullptr)) return false;
  }
  return true;
}

static QString EsquemaPrincipal(const QString& sql, const QString& base);

// Another database's tables ("base".T) are read from its file, attached
// under its name; the current database's own name reads this file.
bool MotorSqlite::AdjuntarBases(SentenciaSqlite& s, ErroresADO& errores) {
  for (const QString& base : s.bases) {
    if (!base_.isEmpty() && base.compare(base_, Qt::CaseInsensitive) == 0) {
      s.sql = EsquemaPrincipal(s.sql, base);
      s.condicion = EsquemaPrincipal(s.condicion, base);
      continue;
    }
    // Another database's structure is not changed from here: the rebuild of
    // ALTER COLUMN, the triggers of CREATE TABLE and the identity of
    // TRUNCATE stand on this file (the translation names no base there).
    static const QRegularExpression cambiaEstructura(QStringLiteral(R"(^\s*(CREATE|ALTER|TRUNCATE|DBCC)\b)"),
                                                     QRegularExpression::CaseInsensitiveOption);
    const bool estructura = (s.clase != SentenciaSqlite::Clase::Sql && s.clase != SentenciaSqlite::Clase::SeleccionarEn) ||
                            cambiaEstructura.match(s.original).hasMatch();
    if (estructura) {
      AgregarError(errores, Condicion::NoCalculable,
                   {QStringLiteral("Un cambio de la estructura de otra base de datos ('%1')").arg(base),
                    QStringLiteral(": use USE %1 antes").arg(base)});
      return false;
    }
    if (adjuntas_.contains(base.toLower())) continue;
    const QString ruta = ArchivoBase(base);
    if (ruta.isEmpty() || !QFileInfo::exists(ruta)) {
      AgregarError(errores, Condicion::ObjetoNoValido, {NombreEnOtraBase(s.original, base)});
      return false;
    }
    if (!sqlite3_get_autocommit(db_)) {
      AgregarError(errores, Condicion::NoCalculable,
                   {QStringLiteral("Leer la base de datos '%1' por primera vez dentro de una transacción").arg(base),
                    QStringLiteral(": léala antes de BEGIN TRANSACTION")});
      return false;
    }
    if (const FalloArchivo f = RevisarArchivoBase(base, ruta)) {
      AgregarError(errores, f.nativo, f.descripcion, "42000");
      return false;
    }
    // The name is a plain one (ArchivoBase checked it): quoted, it cannot break out.
    const QString adjuntar = QStringLiteral("ATTACH DATABASE ? AS \"%1\"").arg(QString(base).replace(u'"', QStringLiteral("\"\"")));
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, adjuntar.toUtf8().constData(), -1, &st, nullptr);
    if (rc == SQLITE_OK) {
      const QByteArray r = ruta.toUtf8();
      sqlite3_bind_text(st, 1, r.constData(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
      rc = sqlite3_step(st);
    }
    if (rc != SQLITE_DONE && rc != SQLITE_OK) rc = sqlite3_extended_errcode(db_);
    sqlite3_finalize(st);
    // ATTACH reads the file's schema: a damaged file fails here. Read-only
    // is no fault: only what a statement asks is written there.
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
      if (const FalloArchivo f = FalloDelArchivo(rc, base, ruta)) AgregarError(errores, f.nativo, f.descripcion, "42000");
      else AgregarError(errores, Condicion::ObjetoNoValido, {NombreEnOtraBase(s.original, base)});
      return false;
    }
    adjuntas_.insert(base.toLower());
  }
  return true;
}

// "base".T as main.T: the current database's own name in a three-part name.
static QString EsquemaPrincipal(const QString& sql, const QString& base) {
  if (sql.isEmpty()) return sql;
  std::vector<traductor::Token> t;
  try {
    t = traductor::Tokenizar(sql);
  } catch (const traductor::FalloTraduccion&) {
    return sql;  // the translator wrote it: it does not happen
  }
  QString r = sql;
  // From the end, so that the positions before stay.
  for (size_t k = t.size(); k-- > 1;) {
    const traductor::Token& a = t[k - 1];
    if (a.tipo == traductor::TipoToken::Citado && a.texto.compare(base, Qt::CaseInsensitive) == 0 &&
        t[k].tipo == traductor::TipoToken::Operador && t[k].texto == u'.')
      r.replace(a.inicio, a.fin - a.inicio, QStringLiteral("main"));
  }
  return r;
}

void MotorSqlite::EjecutarSql(const QString& sql, const std::vector<Variante>& parametros,
                              ResultadoConsulta* resultado, long* afectados, ErroresADO& errores,
                              const std::vector<int>& sinNombre, const std::vector<int>& fechas,
                              const std::vector<TipoSql>& tiposExactos, std::vector<Preparada>* preparadas) {
  if (const auto nulo = ErrorDeNulo(sql)) {
    AgregarError(errores, *nulo);
    return;
  }
  const QByteArray texto = sql.toUtf8();
  const char* resto = texto.constData();
  const char* fin = resto + texto.size();
  size_t siguienteParametro = 0;
  // Column names as the statement spells them, as a server gives them;
  // looked at only for statements that return rows.
  std::optional<NombresComoEscritos> escritos;
  auto comoEscrito = [&](const QString& nombre) {
    if (!escritos) escritos.emplace(sql);
    return (*escritos)(nombre);
  };
  // The declared type of column i, or DATETIME for a date of the
  // statement's own that SQLite does not type.
  auto declarado = [&](sqlite3_stmt* st, int i) {
    const char* tipo = sqlite3_column_decltype(st, i);
    if (tipo || fechas.empty()) return tipo;
    const int n = sqlite3_column_count(st);
    for (int f : fechas)
      if ((f >= 0 ? f : n + f) == i) return "DATETIME";
    return tipo;
  };
  // An expression without alias has no name, as the server gives it.
  auto sinNombrar = [&](std::vector<InfoCampo>& campos) {
    const int n = static_cast<int>(campos.size());
    for (int i : sinNombre) {
      const int c = i >= 0 ? i : n + i;
      if (c >= 0 && c < n) campos[static_cast<size_t>(c)].nombre.clear();
    }
  };
  // An expression of an exact number gets its type from the translator.
  auto exacto = [&](InfoCampo& c, int i, sqlite3_stmt* st) {
    if (static_cast<size_t>(i) < tiposExactos.size() && !sqlite3_column_decltype(st, i))
      AplicarTipoExacto(c, tiposExactos[static_cast<size_t>(i)]);
  };
  while (resto < fin && !tiempoAgotado_) {
    sqlite3_stmt* st = nullptr;
    const char* cola = nullptr;
    const char* inicio = resto;
    const size_t primerParametro = siguienteParametro;
    int rc = SQLITE_OK;
    if (preparadas && !preparadas->empty() && preparadas->front().desde == resto - texto.constData()) {
      st = std::exchange(preparadas->front().st, nullptr);
      cola = texto.constData() + preparadas->front().hasta;
      preparadas->erase(preparadas->begin());
    } else {
      rc = sqlite3_prepare_v2(db_, resto, static_cast<int>(fin - resto), &st, &cola);
    }
    if (rc != SQLITE_OK) {
      AgregarError(errores, ErrorDelMotorSqlite(db_, sqlite3_extended_errcode(db_), Mensaje(db_)));
      return;
    }
    if (!st && cola == resto) {
      // SQLite stops at a NUL outside a literal without moving on: the
      // rest cannot run, and waiting for it to move would never end.
      ErrorCaracterNulo(errores);
      return;
    }
    resto = cola;
    if (!st) continue;  // blanks or a comment
    siguienteParametro = EnlazarDesde(st, parametros, primerParametro);

    const int columnas = sqlite3_column_count(st);
    const bool llenar = resultado && !resultado->tieneColumnas && columnas > 0;
    std::vector<int> tipos;
    if (llenar) {
      resultado->tieneColumnas = true;
      resultado->campos.clear();
      resultado->filas.clear();
    }
    inicioSentencia_ = QDateTime::currentMSecsSinceEpoch();
    bool primera = true;
    std::vector<Variante> fila;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (!llenar) continue;
      if (primera) {
        for (int i = 0; i < columnas; ++i) {
          InfoCampo c = CampoDesdeTipo(comoEscrito(QString::fromUtf8(sqlite3_column_name(st, i))), declarado(st, i),
                                       sqlite3_column_type(st, i));
          exacto(c, i, st);
          if (const char* tabla = sqlite3_column_table_name(st, i)) c.tablaOrigen = QString::fromUtf8(tabla);
          resultado->campos.push_back(c);
          tipos.push_back(c.tipo);
        }
        sinNombrar(resultado->campos);
        primera = false;
      }
      if (resultado->receptor) {
        // Rows handed on one at a time are read over the last one.
        fila.resize(static_cast<size_t>(columnas));
        for (int i = 0; i < columnas; ++i) LeerValorEnLugar(st, i, tipos[static_cast<size_t>(i)], fila[static_cast<size_t>(i)]);
        resultado->receptor(resultado->campos, fila);
      } else {
        fila.clear();
        fila.reserve(static_cast<size_t>(columnas));
        for (int i = 0; i < columnas; ++i) fila.push_back(LeerValor(sqlite3_column_value(st, i), tipos[static_cast<size_t>(i)]));
        resultado->filas.push_back(std::move(fila));
      }
    }
    if (llenar && primera) {
      // No rows: the shape still comes from the declared types.
      for (int i = 0; i < columnas; ++i) {
        InfoCampo c = CampoDesdeTipo(comoEscrito(QString::fromUtf8(sqlite3_column_name(st, i))), declarado(st, i),
                                     SQLITE_NULL);
        exacto(c, i, st);
        if (const char* tabla = sqlite3_column_table_name(st, i)) c.tablaOrigen = QString::fromUtf8(tabla);
        resultado->campos.push_back(c);
      }
      sinNombrar(resultado->campos);
    }
    int codigo = 0;
    QString m;
    if (rc != SQLITE_DONE) {
      codigo = sqlite3_extended_errcode(db_);
      m = rc == SQLITE_INTERRUPT ? QStringLiteral("Tiempo de espera agotado.") : Mensaje(db_);
    }
    if (rc != SQLITE_DONE && columnas == 0 && ErrorDelMotorSqlite(db_, codigo, m).nativo == 8152) {
      // Blanks beyond a length are cut, as on a server: the statement once more.
      sqlite3_finalize(st);
      st = nullptr;
      long cambios = 0;
      const bool escrito = EscribirSinBlancosSobrantes(
          db_,
          [&] {
            sqlite3_stmt* otra = nullptr;
            if (sqlite3_prepare_v2(db_, inicio, static_cast<int>(cola - inicio), &otra, nullptr) != SQLITE_OK || !otra)
              return SQLITE_ERROR;
            EnlazarDesde(otra, parametros, primerParametro);
            int r = SQLITE_ROW;
            while (r == SQLITE_ROW) r = sqlite3_step(otra);
            sqlite3_finalize(otra);
            return r;
          },
          cambios, m, codigo);
      if (escrito) {
        rc = SQLITE_DONE;
        if (afectados) *afectados = cambios;
        continue;
      }
    }
    if (rc != SQLITE_DONE) {
      AgregarError(errores, ErrorDelMotorSqlite(db_, codigo, m));
    } else if (afectados && columnas == 0) {
      *afectados = sqlite3_changes(db_);
    }
    sqlite3_finalize(st);
  }
}

}  // namespace tamblor
