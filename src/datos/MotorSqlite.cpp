#include "datos/MotorSqlite.h"

#include "datos/EjecucionSqlite.h"
#include "datos/FuncionesSqlite.h"
#include "datos/LargosSqlite.h"
#include "datos/MensajesServidor.h"
#include "datos/NombresComoEscritos.h"
#include "platform/Programa.h"
#include "tsql/TraductorTSql.h"
#include "datos/Traza.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QThread>

#include <optional>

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

// Declared type to field type and size.
InfoCampo CampoDesdeTipo(const QString& nombre, const char* declarado, int claseValor) {
  InfoCampo c;
  c.nombre = nombre;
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

QDateTime LeerFecha(const QString& texto) {
  static const char* formatos[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss",
                                   "yyyy-MM-dd HH:mm", "yyyyMMdd HH:mm:ss", "yyyyMMdd"};
  for (const char* f : formatos) {
    QDateTime d = QDateTime::fromString(texto, QString::fromLatin1(f));
    if (d.isValid()) return d;
  }
  return {};
}

Variante LeerValor(sqlite3_stmt* st, int i, int tipo) {
  const int clase = sqlite3_column_type(st, i);
  if (clase == SQLITE_NULL) return Variante::Nulo();
  auto texto = [&] {
    return QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(st, i)),
                   sqlite3_column_bytes16(st, i) / static_cast<int>(sizeof(QChar)));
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
      return Moneda::DesdeDouble(sqlite3_column_double(st, i));
    case adtipo::Boolean:
      if (clase == SQLITE_TEXT) return Variante(texto()).ABooleano();
      return sqlite3_column_int64(st, i) != 0;
    case adtipo::Numeric:
      if (clase == SQLITE_INTEGER) return Decimal::DesdeEntero(sqlite3_column_int64(st, i));
      if (auto d = Decimal::DesdeTexto(texto())) return *d;
      return sqlite3_column_double(st, i);
    case adtipo::LongVarBinary:
    case adtipo::VarBinary:
    case adtipo::Binary:
      if (clase == SQLITE_BLOB) {
        return QString::fromLatin1(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i));
      }
      return texto();
    default:
      break;
  }
  switch (clase) {
    case SQLITE_INTEGER: return static_cast<long long>(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    default: return texto();
  }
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

bool NombreValido(const QString& nombre) {
  static const QRegularExpression valido(QStringLiteral(R"(^[A-Za-z0-9_][A-Za-z0-9_ .\-]{0,120}$)"));
  return valido.match(nombre).hasMatch() && !nombre.contains(QLatin1String(".."));
}

}  // namespace

int ProgresoSqlite(void* p) {
  auto* m = static_cast<MotorSqlite*>(p);
  if (m->tiempoEspera_ <= 0) return 0;
  return QDateTime::currentMSecsSinceEpoch() - m->inicioSentencia_ > m->tiempoEspera_ * 1000 ? 1 : 0;
}

// Another connection holds the write lock: wait for it as a server waits
// for a lock, up to the connection's command time-out (0: no limit), with
// the wait cursor on meanwhile.
int EsperaBloqueoSqlite(void* p, int intentos) {
  auto* m = static_cast<MotorSqlite*>(p);
  const qint64 ahora = QDateTime::currentMSecsSinceEpoch();
  if (intentos == 0) {
    m->inicioBloqueo_ = ahora;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!m->cursorEspera_ && app && QThread::currentThread() == app->thread()) {
      QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
      m->cursorEspera_ = true;
    }
  }
  if (m->tiempoEspera_ > 0 && ahora - m->inicioBloqueo_ >= m->tiempoEspera_ * 1000) return 0;
  sqlite3_sleep(intentos < 10 ? 1 : 10);
  return 1;
}

long NumeroNativoSqlite(int codigo, const QString& mensaje) {
  // The declared-length triggers raise it; it is no constraint conflict.
  if (mensaje.contains(QLatin1String("would be truncated"))) return 8152;
  switch (codigo) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
      return 2627;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
    case SQLITE_CONSTRAINT_CHECK:
    case SQLITE_CONSTRAINT_TRIGGER:
      return 547;
    case SQLITE_CONSTRAINT_NOTNULL:
      return 515;
    case SQLITE_BUSY:
    case SQLITE_BUSY_SNAPSHOT:
    case SQLITE_LOCKED:
      return 1222;
    case SQLITE_INTERRUPT:
      return -2;
    case SQLITE_READONLY:
      return 3906;
    default:
      break;
  }
  const QString m = mensaje.toLower();
  struct Regla {
    const char* texto;
    long nativo;
  };
  static const Regla reglas[] = {
      {"no such column", 207},       {"no such table", 208},        {"no such view", 208},
      {"already exists", 2714},      {"syntax error", 102},         {"incomplete input", 102},
      {"ambiguous column", 209},     {"no such function", 195},     {"datatype mismatch", 245},
      {"unique constraint", 2627},   {"foreign key", 547},          {"not null constraint", 515},
      {"has no column named", 207},  {"cannot commit", 3902},       {"cannot rollback", 3903},
      {"within a transaction", 574}, {"values were supplied", 110}, {"terms in the order by", 108},
      {"fecha y/u hora", 241},
      {"no es una restricci", 3728},    {"desbordamiento aritm", 8115},   {"alter column no pudo", 4924},
      {"error de conversi", 245},
  };
  for (const auto& r : reglas) {
    if (m.contains(QLatin1String(r.texto))) return r.nativo;
  }
  return kNativoGeneral;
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
      AgregarError(errores, 4060, QStringLiteral("Nombre de base de datos no válido: '%1'.").arg(nombre), "42000");
      return false;
    }
    if (!crear && !QFileInfo::exists(ruta)) {
      AgregarError(errores, 4060,
                   QStringLiteral("No se puede abrir la base de datos '%1': no existe en la carpeta de datos %2. "
                                  "Créela con CREATE DATABASE desde una conexión sin base de datos.")
                       .arg(nombre.trimmed(), CarpetaDatos()),
                   "42000");
      return false;
    }
    if (crear) QDir().mkpath(CarpetaDatos());
  }
  sqlite3* nuevo = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | (crear ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_FULLMUTEX;
  const int rc = sqlite3_open_v2(ruta.toUtf8().constData(), &nuevo, flags, nullptr);
  if (rc != SQLITE_OK) {
    AgregarError(errores, 4060,
                 QStringLiteral("No se puede abrir la base de datos '%1': %2").arg(nombre, QString::fromUtf8(sqlite3_errstr(rc))),
                 "42000");
    if (nuevo) sqlite3_close_v2(nuevo);
    return false;
  }
  sqlite3_extended_result_codes(nuevo, 1);
  sqlite3_busy_handler(nuevo, &EsperaBloqueoSqlite, this);
  sqlite3_exec(nuevo, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
               nullptr);
  RegistrarFuncionesSqlite(nuevo, usuario_);
  InstalarLargosDeclarados(nuevo);
  sqlite3_progress_handler(nuevo, 10000, &ProgresoSqlite, this);
  if (db_) sqlite3_close_v2(db_);
  db_ = nuevo;
  base_ = ruta == QLatin1String(":memory:") ? QString() : nombre.trimmed();
  return true;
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

void MotorSqlite::Ejecutar(const QString& sql, const std::vector<Variante>& parametros, ResultadoConsulta* resultado,
                           long* afectados, ErroresADO& errores) {
  if (afectados) *afectados = 0;
  if (!db_) {
    AgregarError(errores, 0, QStringLiteral("La conexión está cerrada."), "08003");
    return;
  }
  ResultadoTraduccion t = TraducirLote(sql);
  // The wait cursor a lock wait put on goes when the statement is done.
  struct QuitarCursor {
    bool& puesto;
    ~QuitarCursor() {
      if (puesto) QGuiApplication::restoreOverrideCursor();
      puesto = false;
    }
  } quitarCursor{cursorEspera_};
  std::vector<int> condiciones(t.sentencias.size(), -1);  // of the IFs: 1 true, 0 false, -1 not run
  for (size_t i = 0; i < t.sentencias.size(); ++i) {
    const SentenciaSqlite& s = t.sentencias[i];
    if (!CorreSentencia(t.sentencias, condiciones, i)) continue;
    if (!s.condicion.isEmpty()) {
      Trazar(QStringLiteral("sqlite"), s.condicion);
      QString error;
      int codigo = 0;
      condiciones[i] = EvaluarCondicionSqlite(db_, s.condicion, error, codigo);
      if (condiciones[i] < 0) AgregarError(errores, NumeroNativoSqlite(codigo, error), error, "42000");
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
        if (!ok) {
          const long nativo = NumeroNativoSqlite(codigo, error);
          AgregarError(errores, nativo, MensajeServidor(nativo, error), "42000");
        }
        // A rebuilt table of a file made before has its triggers again.
        if (ok && s.clase != SentenciaSqlite::Clase::SeleccionarEn) InstalarLargosDeclarados(db_);
        break;
      }
      case SentenciaSqlite::Clase::Sql: {
        // An explicit transaction takes the write lock at its start: one
        // that reads before it writes waits for another writer there,
        // instead of failing when it would upgrade a stale read.
        // A column a length trigger names cannot be dropped under it.
        static const QRegularExpression quitarColumna(QStringLiteral(R"(^\s*ALTER\s+TABLE\b.*\bDROP\s+COLUMN\b)"),
                                                      QRegularExpression::CaseInsensitiveOption |
                                                          QRegularExpression::DotMatchesEverythingOption);
        if (quitarColumna.match(s.sql).hasMatch()) QuitarLargosTemporales(db_);
        EjecutarSql(s.sql == QLatin1String("BEGIN") ? QStringLiteral("BEGIN IMMEDIATE") : s.sql, parametros, resultado,
                    afectados, errores);
        // New tables and columns bring their length CHECKs; a changed table
        // of a file made before is looked at again.
        static const QRegularExpression alterar(QStringLiteral(R"(^\s*ALTER\s+TABLE\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (alterar.match(s.sql).hasMatch()) InstalarLargosDeclarados(db_);
        break;
      }
      case SentenciaSqlite::Clase::SinEfecto:
        break;
      case SentenciaSqlite::Clase::CrearBase: {
        const QString nombre = s.argumentos.value(0);
        const QString ruta = ArchivoBase(nombre);
        if (ruta.isEmpty()) {
          AgregarError(errores, 4060, QStringLiteral("Nombre de base de datos no válido: '%1'.").arg(nombre), "42000");
        } else if (QFileInfo::exists(ruta)) {
          AgregarError(errores, 1801, QStringLiteral("La base de datos '%1' ya existe.").arg(nombre), "42000");
        } else {
          QDir().mkpath(CarpetaDatos());
          sqlite3* nuevo = nullptr;
          const int rc = sqlite3_open_v2(ruta.toUtf8().constData(), &nuevo, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                         nullptr);
          if (rc == SQLITE_OK) sqlite3_exec(nuevo, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
          else AgregarError(errores, 1802, QStringLiteral("No se pudo crear la base de datos '%1'.").arg(nombre), "42000");
          if (nuevo) sqlite3_close_v2(nuevo);
        }
        break;
      }
      case SentenciaSqlite::Clase::UsarBase: {
        const QString nombre = s.argumentos.value(0);
        if (nombre.compare(QLatin1String("master"), Qt::CaseInsensitive) != 0 &&
            (ArchivoBase(nombre).isEmpty() || !QFileInfo::exists(ArchivoBase(nombre)))) {
          AgregarError(errores, 911, QStringLiteral("La base de datos '%1' no existe.").arg(nombre), "08004");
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
          AgregarError(errores, 15025, QStringLiteral("El inicio de sesión '%1' ya existe.").arg(login), "42000");
        } else {
          AgregarError(errores, 15010, QStringLiteral("La base de datos '%1' no existe.").arg(base), "42000");
        }
        break;
      }
    }
  }
  if (!t.error.isEmpty()) {
    AgregarError(errores, t.errorNativo ? t.errorNativo : 102, t.error, "42000");
  }
}

void MotorSqlite::EjecutarSql(const QString& sql, const std::vector<Variante>& parametros,
                              ResultadoConsulta* resultado, long* afectados, ErroresADO& errores) {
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
  while (resto < fin) {
    sqlite3_stmt* st = nullptr;
    const char* cola = nullptr;
    const char* inicio = resto;
    const size_t primerParametro = siguienteParametro;
    int rc = sqlite3_prepare_v2(db_, resto, static_cast<int>(fin - resto), &st, &cola);
    if (rc != SQLITE_OK) {
      const QString m = Mensaje(db_);
      const long nativo = NumeroNativoSqlite(sqlite3_extended_errcode(db_), m);
      AgregarError(errores, nativo, MensajeServidor(nativo, m), "42000");
      return;
    }
    resto = cola;
    if (!st) continue;  // blanks or a comment
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n && siguienteParametro < parametros.size(); ++i) Enlazar(st, i, parametros[siguienteParametro++]);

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
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (!llenar) continue;
      if (primera) {
        for (int i = 0; i < columnas; ++i) {
          InfoCampo c = CampoDesdeTipo(comoEscrito(QString::fromUtf8(sqlite3_column_name(st, i))), sqlite3_column_decltype(st, i),
                                       sqlite3_column_type(st, i));
          if (const char* tabla = sqlite3_column_table_name(st, i)) c.tablaOrigen = QString::fromUtf8(tabla);
          resultado->campos.push_back(c);
          tipos.push_back(c.tipo);
        }
        primera = false;
      }
      std::vector<Variante> fila;
      fila.reserve(static_cast<size_t>(columnas));
      for (int i = 0; i < columnas; ++i) fila.push_back(LeerValor(st, i, tipos[static_cast<size_t>(i)]));
      resultado->filas.push_back(std::move(fila));
    }
    if (llenar && primera) {
      // No rows: the shape still comes from the declared types.
      for (int i = 0; i < columnas; ++i) {
        InfoCampo c = CampoDesdeTipo(comoEscrito(QString::fromUtf8(sqlite3_column_name(st, i))), sqlite3_column_decltype(st, i),
                                     SQLITE_NULL);
        if (const char* tabla = sqlite3_column_table_name(st, i)) c.tablaOrigen = QString::fromUtf8(tabla);
        resultado->campos.push_back(c);
      }
    }
    int codigo = sqlite3_extended_errcode(db_);
    QString m = rc == SQLITE_INTERRUPT ? QStringLiteral("Tiempo de espera agotado.") : Mensaje(db_);
    if (rc != SQLITE_DONE && columnas == 0 && NumeroNativoSqlite(codigo, m) == 8152) {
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
            const int n2 = sqlite3_bind_parameter_count(otra);
            for (int i = 1; i <= n2 && primerParametro + static_cast<size_t>(i - 1) < parametros.size(); ++i)
              Enlazar(otra, i, parametros[primerParametro + static_cast<size_t>(i - 1)]);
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
      const long nativo = NumeroNativoSqlite(codigo, m);
      AgregarError(errores, nativo, MensajeServidor(nativo, m),
                   rc == SQLITE_INTERRUPT ? QStringLiteral("HYT00")
                   : nativo == 241        ? QStringLiteral("22007")
                                          : QStringLiteral("23000"));
    } else if (afectados && columnas == 0) {
      *afectados = sqlite3_changes(db_);
    }
    sqlite3_finalize(st);
  }
}

}  // namespace tamblor
