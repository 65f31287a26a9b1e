/*
 * Wraps one database connection whose engine, SQLite or ODBC, is chosen from the provider property
 * or from the connection string. Conectar must succeed before statements run; until then every
 * statement fails with state 08003. Every statement passes through Enviar, which rejects NUL
 * characters, traces the text, runs it on the engine, collapses repeated damaged-file errors and
 * may rerun the statement through the AlArchivoDanado callback. Errors build up in the ConexionADO
 * list, and each call judges success by whether that list grew during the call. The lookup helpers
 * bind the key value and check table and column names; FormatearValorSQL builds literals for
 * callers that splice values into text.
 */
#include "datos/AccesoDatos.h"

#include "platform/Dialogos.h"
#include "platform/Error.h"
#include "platform/TextoIngresado.h"
#include "datos/ArchivoSqlite.h"
#include "datos/MensajesServidor.h"
#include "datos/MotorSqlite.h"
#include "datos/Traza.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace tamblor {

QString DuplicarApostrofes(const QString& texto) {
  QString r = texto;
  r.replace(QLatin1Char('\''), QStringLiteral("''"));
  return r;
}

QString ErroresADO::Texto() const {
  QStringList lineas;
  // Each error produces one line with its native code and description.
  for (const ErrorADO& e : errores_) lineas << QStringLiteral("%1 : %2").arg(e.NativeError).arg(e.Description);
  return lineas.join(QLatin1Char('\n'));
}

Error ErroresADO::PrimeroComoError() const {
  const ErrorADO& e = errores_.at(0);
  // The native code is preferred; 0 falls back to Number. The list must not be empty here, and
  // LanzarPrimero checks that first.
  return Error(e.NativeError != 0 ? e.NativeError : e.Number, e.Description, QStringLiteral("AccesoDatos"));
}

void ErroresADO::LanzarPrimero() {
  if (errores_.empty()) return;
  const Error e = PrimeroComoError();
  // The list is cleared before the throw, so the same error is not thrown twice.
  errores_.clear();
  throw e;
}

QString LiteralSQL(const QString& texto) { return QLatin1Char('\'') + DuplicarApostrofes(texto) + QLatin1Char('\''); }

void ConexionADO::CommandTimeout(long segundos) {
  // The value is kept even without an engine; Conectar applies it to the next engine it opens.
  commandTimeout_ = segundos;
  if (dueno_->motor_) dueno_->motor_->FijarTiempoEspera(segundos);
}

QString ConexionADO::DefaultDatabase() const {
  return dueno_->motor_ ? dueno_->motor_->BaseDatosActual() : QString();
}

void ConexionADO::DefaultDatabase(const QString& base) {
  if (!dueno_->motor_ || base.trimmed().isEmpty()) return;
  // Nothing happens when no engine is open, when the name is blank, or when it already names the
  // current database in any case.
  if (base.trimmed().compare(dueno_->motor_->BaseDatosActual(), Qt::CaseInsensitive) == 0) return;
  // Identifiers cannot be bound; brackets with their closing bracket doubled keep any name a name.
  QString nombre = base.trimmed();
  // Example: "a]b" becomes "USE [a]]b]".
  nombre.replace(QLatin1Char(']'), QStringLiteral("]]"));
  dueno_->motor_->Ejecutar(QStringLiteral("USE [") + nombre + QLatin1Char(']'), {}, nullptr, nullptr, errores_);
}

void ConexionADO::Close() {
  if (dueno_->motor_) dueno_->motor_->Cerrar();
  // After the reset, Conectado is false and CadenaConexion falls back to the stored string or the
  // properties.
  dueno_->motor_.reset();
}

// conexion_ keeps a pointer back to this object, which lets ConexionADO reach motor_.
AccesoDatos::AccesoDatos() : conexion_(this) {}
AccesoDatos::~AccesoDatos() = default;

bool AccesoDatos::Conectado() const { return motor_ && motor_->Abierto(); }

void AccesoDatos::Conectado(bool valor) {
  // True does nothing here; only Conectar opens a connection.
  if (!valor) conexion_.Close();
}

namespace {

bool EsSqlite(const QString& proveedor) {
  // An ODBC driver is reached through ODBC, whatever database stands behind it.
  if (proveedor.trimmed().startsWith(QLatin1String("ODBC:"), Qt::CaseInsensitive)) return false;
  // The "ODBC:" test comes first, so "ODBC:SQLite3 Driver" still goes through ODBC. An empty
  // provider counts as SQLite.
  return proveedor.trimmed().isEmpty() || proveedor.contains(QLatin1String("SQLITE"), Qt::CaseInsensitive);
}

QString ProveedorDeCadena(const QString& cadena) {
  // A Provider key wins. Otherwise the DRIVER or DSN value is used without braces and with "ODBC:"
  // in front; "Driver={SQL Server};Server=x" gives "ODBC:SQL Server".
  static const QRegularExpression prov(QStringLiteral(R"((?:^|;)\s*Provider\s*=\s*([^;]*))"),
                                       QRegularExpression::CaseInsensitiveOption);
  const auto m = prov.match(cadena);
  if (m.hasMatch()) return m.captured(1).trimmed();
  static const QRegularExpression driver(QStringLiteral(R"((?:^|;)\s*(?:DRIVER|DSN)\s*=\s*\{?([^;}]*))"),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto d = driver.match(cadena);
  if (d.hasMatch()) return QStringLiteral("ODBC:") + d.captured(1).trimmed();
  return {};
}

}  // namespace

QString AccesoDatos::ProveedorBase() const {
  // The explicit property comes first, then the connection string, then SQLITE.
  if (!proveedor_.isEmpty()) return proveedor_;
  const QString deCadena = ProveedorDeCadena(cadena_);
  return deCadena.isEmpty() ? QStringLiteral("SQLITE") : deCadena;
}

QString AccesoDatos::Proveedor() const {
  if (motor_ && motor_->Abierto()) return motor_->Proveedor();
  return ProveedorBase();
}

QString AccesoDatos::CadenaConexion() const {
  if (motor_) return motor_->CadenaConexion();
  if (!cadena_.isEmpty()) return cadena_;
  // Built from the properties, without user or password.
  return QStringLiteral("Provider=%1;Data Source=%2;Initial Catalog=%3").arg(ProveedorBase(), servidor_, baseDatos_);
}

std::shared_ptr<Motor> AccesoDatos::CrearMotor(const QString& cadena) const {
  // An empty string means the provider property decides.
  const QString proveedor = cadena.isEmpty() ? proveedor_ : ProveedorDeCadena(cadena);
  if (EsSqlite(proveedor)) return std::make_shared<MotorSqlite>();
  return CrearMotorOdbc();
}

void AccesoDatos::Conectar(bool pedirLogin, long modo, const QString& cadena, bool flag1, bool flag2) {
  (void)modo;
  (void)flag1;
  (void)flag2;
  // Old errors are cleared and any open engine is closed first, so a cancelled or failed attempt
  // leaves the object disconnected.
  conexion_.errores_.Clear();
  if (motor_) conexion_.Close();
  if (pedirLogin) {
    QString usuario = usuario_, clave = password_;
    // Without a database named anywhere the prompt asks for it as well.
    QString base = baseDatos_;
    const bool sinBase = baseDatos_.trimmed().isEmpty() && cadena.isEmpty();
    // Cancelling the prompt returns with no error added.
    if (!(sinBase ? dialogos().LoginConBase(base, usuario, clave) : dialogos().Login(usuario, clave))) return;
    usuario_ = usuario;
    password_ = clave;
    baseDatos_ = base;
  }
  cadena_ = cadena;
  auto motor = CrearMotor(cadena);
  if (!motor) {
    ErrorADO e;
    e.Description = QStringLiteral("No hay un motor de base de datos para el proveedor '%1'.").arg(ProveedorBase());
    conexion_.errores_.Agregar(e);
    return;
  }
  ParametrosConexion p{proveedor_, servidor_, baseDatos_, usuario_, password_, cadena};
  if (!motor->Abrir(p, conexion_.errores_)) return;
  motor->FijarTiempoEspera(conexion_.commandTimeout_);
  // motor_ is set only after a successful open, so on failure Conectado stays false and the errors
  // explain why.
  motor_ = std::move(motor);
}

bool AccesoDatos::EjecutarSQL(const QString& sql, long* afectados, Recordset* rs) {
  return EjecutarSQL(sql, {}, afectados, rs);
}

namespace {

// A NUL cuts the statement or the value short in some engines and drivers,
// and no column should keep one: the last net under every typed field.
std::optional<Condicion> CaracterNulo(const QString& sql, const std::vector<Variante>& parametros) {
  // The statement text is checked before the parameters; only text parameters are examined.
  if (TieneCaracterNulo(sql)) return Condicion::CaracterNuloEnSentencia;
  for (const Variante& v : parametros)
    if (v.EsTexto() && TieneCaracterNulo(v.ATexto())) return Condicion::CaracterNuloEnValor;
  return std::nullopt;
}

// A damaged file is one fault however many statements of the batch meet it
// (a COMMIT after the statement that found it finds it too): told once.
void UnaVezArchivoDanado(ErroresADO& errores, int desde) {
  // Only errors added since `desde` are examined. The first of each identical damaged-file error
  // is kept, and the others stay in their order: [A, D, D] becomes [A, D]. The list is rebuilt
  // only when a duplicate exists.
  std::vector<ErrorADO> propios;
  bool repetido = false;
  for (int i = desde; i < errores.Count(); ++i) {
    const ErrorADO& e = errores.Item(i);
    const bool yaDicho = e.NativeError == kNativoArchivoNoValido &&
                         std::any_of(propios.begin(), propios.end(), [&](const ErrorADO& p) {
                           return p.NativeError == e.NativeError && p.Description == e.Description;
                         });
    repetido = repetido || yaDicho;
    if (!yaDicho) propios.push_back(e);
  }
  if (!repetido) return;
  errores.Recortar(desde);
  for (ErrorADO& e : propios) errores.Agregar(std::move(e));
}

}  // namespace

bool AccesoDatos::Enviar(const QString& sql, const std::vector<Variante>& parametros, ResultadoConsulta* resultado,
                         long* afectados) {
  // The count is zeroed before the early returns, so callers never read a stale count.
  if (afectados) *afectados = 0;
  if (const std::optional<Condicion> nulo = CaracterNulo(sql, parametros)) {
    ErrorADO e;
    e.NativeError = NativoDe(*nulo);
    e.Description = TextoDe(*nulo);
    e.SQLState = EstadoDe(e.NativeError);
    conexion_.errores_.Agregar(e);
    return false;
  }
  Trazar(QStringLiteral("escrito"), sql);
  if (!motor_) {
    ErrorADO e;
    e.Description = QStringLiteral("La conexión con la base de datos no está abierta.");
    e.SQLState = QStringLiteral("08003");
    conexion_.errores_.Agregar(e);
    return false;
  }
  ErroresADO& errores = conexion_.errores_;
  // Errors already in the list before this call do not make it fail; only new ones do.
  const int antes = errores.Count();
  for (;;) {
    motor_->Ejecutar(sql, parametros, resultado, afectados, errores);
    UnaVezArchivoDanado(errores, antes);
    // Without a callback, the first run's outcome stands.
    if (!alArchivoDanado_) break;
    int danado = -1;
    for (int i = antes; i < errores.Count() && danado < 0; ++i)
      if (errores.Item(i).NativeError == kNativoArchivoNoValido) danado = i;
    if (danado < 0) break;
    // Told there, once; the program ends unless the statement runs again.
    const ErrorADO& e = errores.Item(danado);
    // A receptor has already been handed rows, so running again would deliver them twice. The
    // callback is still told, but a rerun is refused.
    const bool repetible = !resultado || !resultado->receptor;
    const bool repetir = alArchivoDanado_(Error(e.NativeError, e.Description, QStringLiteral("AccesoDatos")), repetible);
    if (!repetir || !repetible) break;
    // The attempt's errors and partial result are dropped before the retry. The loop ends on
    // success, on a refusal, or when no damaged-file error appears.
    errores.Recortar(antes);
    if (resultado) {
      resultado->campos.clear();
      resultado->filas.clear();
      resultado->tieneColumnas = false;
    }
  }
  return errores.Count() == antes;
}

bool AccesoDatos::EjecutarSQL(const QString& sql, const std::vector<Variante>& parametros, long* afectados,
                              Recordset* rs) {
  ResultadoConsulta r;
  // A result buffer is passed only when the caller wants a recordset.
  const bool ok = Enviar(sql, parametros, rs ? &r : nullptr, afectados);
  if (rs) {
    // A statement without columns leaves `rs` closed.
    if (r.tieneColumnas) rs->Cargar(std::move(r), motor_);
    else rs->Close();
  }
  return ok;
}

namespace {

// The table an updatable recordset writes to: the first one after FROM.
QString TablaBase(const QString& sql) {
  // The first name after FROM counts, whether bracketed, double-quoted or plain. A leading dbo. or
  // @Admin_ is removed, and brackets become double quotes: "FROM dbo.Clientes" gives "Clientes"
  // and "FROM [Mi Tabla]" gives "\"Mi Tabla\"".
  static const QRegularExpression desde(QStringLiteral(R"(\bFROM\s+((?:\[[^\]]+\]|"[^"]+"|[\w@.#]+)))"),
                                        QRegularExpression::CaseInsensitiveOption);
  const auto m = desde.match(sql);
  if (!m.hasMatch()) return {};
  QString t = m.captured(1);
  t.remove(QRegularExpression(QStringLiteral(R"(^(?:dbo\.|\[dbo\]\.))"), QRegularExpression::CaseInsensitiveOption));
  t.remove(QRegularExpression(QStringLiteral("^@Admin_"), QRegularExpression::CaseInsensitiveOption));
  if (t.startsWith(u'[')) t = QLatin1Char('"') + t.mid(1, t.size() - 2) + QLatin1Char('"');
  return t;
}

}  // namespace

bool AccesoDatos::AbrirRecordset(const QString& sql, Recordset& rs, AccesoDatos* conexion, int cursor, int bloqueo,
                                 int opciones, bool flag) {
  (void)opciones;
  (void)flag;
  // Another connection gets the call with the cursor and lock unchanged.
  if (conexion && conexion != this) return conexion->AbrirRecordset(sql, rs, nullptr, cursor, bloqueo);
  // Closing first means a failing statement leaves `rs` closed rather than holding an earlier
  // result.
  rs.Close();
  ResultadoConsulta r;
  const bool ok = Enviar(sql, {}, &r, nullptr);
  // A statement without a result set leaves the recordset closed, as ADO does.
  if (r.tieneColumnas) {
    // The recordset is updatable when the cursor is at least 1 and the lock at least 2, and only
    // then is the base table looked up.
    const bool actualizable = cursor >= 1 && bloqueo >= 2;
    rs.Cargar(std::move(r), motor_, actualizable ? TablaBase(sql) : QString(), actualizable);
  }
  return ok;
}

bool AccesoDatos::RecorrerRecordset(const QString& sql, Recordset& rs,
                                    std::function<void(const std::vector<InfoCampo>& campos, std::vector<Variante>& fila)> fila) {
  rs.Close();
  ResultadoConsulta r;
  // Rows go to the callback as they are read. The receptor is cleared afterwards so that `rs` does
  // not keep the caller's function.
  r.receptor = std::move(fila);
  const bool ok = Enviar(sql, {}, &r, nullptr);
  r.receptor = nullptr;
  if (r.tieneColumnas) rs.Cargar(std::move(r), motor_);
  return ok;
}

void AccesoDatos::CerrarRecordset(Recordset& rs) { rs.Close(); }

namespace {

// Names that go into SQL unquoted must be plain identifiers.
QString Identificador(const QString& nombre) {
  // The pattern accepts one bracketed name or one identifier starting with @, # or a word
  // character, with dots allowed. Outer spaces are dropped, and anything else, such as "T; DROP",
  // throws error 5.
  static const QRegularExpression valido(QStringLiteral(R"(^\s*(\[[^\]]+\]|[@#\w][\w@#$.]*)\s*$)"));
  const auto m = valido.match(nombre);
  if (!m.hasMatch()) throw Error(5, QStringLiteral("Nombre de tabla o columna no válido: '%1'.").arg(nombre));
  return m.captured(1);
}

}  // namespace

bool AccesoDatos::BuscarRegistro(const QString& tabla, const Variante& valor, const QString& columnaClave,
                                 Recordset& rs, int tipo, const QString& condicion, bool flag) {
  (void)tipo;
  (void)flag;
  QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(Identificador(tabla), Identificador(columnaClave));
  // The extra condition is spliced into the text inside parentheses; only the key value is bound.
  if (!condicion.trimmed().isEmpty()) sql += QStringLiteral(" AND (") + condicion + QLatin1Char(')');
  const int antes = conexion_.errores_.Count();
  EjecutarSQL(sql, {valor}, nullptr, &rs);
  // The row counts as found only when this call added no errors and `rs` is open on a row.
  if (conexion_.errores_.Count() != antes || !rs.Abierto()) return false;
  return !rs.Eof();
}

Variante AccesoDatos::BuscarValor(const QString& tabla, const Variante& valorClave, const QString& columnaResultado,
                                  const QString& columnaClave, int tipo, const QString& condicion, bool flag1,
                                  bool flag2) {
  (void)tipo;
  (void)flag1;
  (void)flag2;
  QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                    .arg(Identificador(columnaResultado), Identificador(tabla), Identificador(columnaClave));
  if (!condicion.trimmed().isEmpty()) sql += QStringLiteral(" AND (") + condicion + QLatin1Char(')');
  Recordset rs;
  const int antes = conexion_.errores_.Count();
  EjecutarSQL(sql, {valorClave}, nullptr, &rs);
  // An error, a missing result set or no row all give an Empty value.
  if (conexion_.errores_.Count() != antes || !rs.Abierto() || rs.Eof()) return {};
  return rs.Fields(0).Value();
}

Variante AccesoDatos::MaximoValor(const QString& tabla, const QString& columna, const QString& condicion) {
  QString sql = QStringLiteral("SELECT MAX(%1) FROM %2").arg(Identificador(columna), Identificador(tabla));
  if (!condicion.trimmed().isEmpty()) {
    const QString c = condicion.trimmed();
    // A condition that already starts with "where" is used as written; any other gets " WHERE " in
    // front.
    sql += c.startsWith(QLatin1String("where"), Qt::CaseInsensitive) ? QLatin1Char(' ') + c
                                                                       : QStringLiteral(" WHERE ") + c;
  }
  Recordset rs;
  if (!EjecutarSQL(sql, nullptr, &rs) || !rs.Abierto() || rs.Eof()) return {};
  return rs.Fields(0).Value();
}

QString AccesoDatos::FormatearValorSQL(const Variante& valor, const QString& delimitador) {
  // The engine kind decides only the date format.
  const bool sqlite = EsSqlite(Proveedor());
  switch (valor.tipo()) {
    case Variante::Tipo::Null:
      return QStringLiteral("NULL");
    case Variante::Tipo::Booleano:
      return valor.ABooleano() ? QStringLiteral("1") : QStringLiteral("0");
    case Variante::Tipo::Entero:
    case Variante::Tipo::Doble:
    case Variante::Tipo::Decimal:
    case Variante::Tipo::Moneda:
      // Numbers stand bare only without a delimiter; with one, they take the text path below.
      if (delimitador.isEmpty()) return valor.ATexto();
      break;
    case Variante::Tipo::Fecha: {
      const QString f = valor.AFecha().toString(sqlite ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                       : QStringLiteral("yyyyMMdd HH:mm:ss"));
      return QLatin1Char('\'') + f + QLatin1Char('\'');
    }
    default:
      break;
  }
  const QString texto = valor.ATexto();
  if (delimitador.isEmpty()) {
    // Without a delimiter only a plain number may stand bare ("nan" or
    // "inf" would read as a column name).
    static const QRegularExpression numero(QStringLiteral(R"(^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$)"));
    const QString t = texto.trimmed();
    // Example: "12.5" stays bare, while "1,5" or "nan" becomes a quoted literal such as '1,5'.
    return numero.match(t).hasMatch() ? t : LiteralSQL(texto);
  }
  if (delimitador == QLatin1String("'")) return LiteralSQL(texto);
  QString d = texto;
  // A delimiter other than the apostrophe is doubled inside the value: with ", a"b becomes "a""b".
  d.replace(delimitador, delimitador + delimitador);
  return delimitador + d + delimitador;
}

}  // namespace tamblor
