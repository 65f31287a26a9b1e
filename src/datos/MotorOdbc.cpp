/*
 * Runs statements against any ODBC data source for the engine interface. Connection parameters, or
 * an OLE DB style string, become an ODBC connection string; MotorOdbc::Abrir connects with it, and
 * Ejecutar sends SQL unchanged, binding "?" parameters and walking each result of a batch. Values
 * are read column by column into Variante, with a C type chosen from each column's SQL type and
 * text as the fallback when the driver refuses that type. Driver diagnostics become ErroresADO
 * entries with passwords masked. The environment handle lives as long as the engine, while the
 * connection handle is freed and made again on each Abrir.
 */
#include "datos/MotorOdbc.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace tamblor {

// Wide buffers are handed to QString as char16_t and filled by memcpy from utf16(), which is only
// right when both are two-byte units.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must speak UTF-16");

namespace {

// ---------------------------------------------------------------------------
// Connection strings

// One key=value pair, with where its value stands in the text.
struct Par {
  QString clave;  // trimmed, upper case
  QString valor;  // without braces or quotes
  // inicio and fin bound the value as written, quotes or braces included, so that EnmascararCadena
  // can overwrite exactly that span.
  qsizetype inicio = 0;
  qsizetype fin = 0;
};

// Reads "key=value;..." in both dialects: ODBC braces ({a;b}, "}}" for "}")
// and OLE DB quotes ("a;b" or 'a;b', the quote doubled inside).
std::vector<Par> LeerPares(const QString& s) {
  // Example: "Server = {a;b}}c} ; PWD='x''y'" gives SERVER with "a;b}c" and PWD with "x'y". Runs
  // of ";" add nothing.
  std::vector<Par> pares;
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && (s[i] == u';' || s[i].isSpace())) ++i;
    if (i >= n) break;
    const qsizetype inicioClave = i;
    while (i < n && s[i] != u'=' && s[i] != u';') ++i;
    if (i >= n || s[i] == u';') continue;  // a key without a value says nothing
    Par par;
    par.clave = s.mid(inicioClave, i - inicioClave).trimmed().toUpper();
    ++i;
    while (i < n && s[i] == u' ') ++i;
    par.inicio = i;
    // A quoted value may hold ";" and "=". Its end is the matching closer: "}" for "{", or the
    // same quote character.
    if (i < n && (s[i] == u'{' || s[i] == u'"' || s[i] == u'\'')) {
      const QChar cierre = s[i] == u'{' ? QChar(u'}') : s[i];
      ++i;
      while (i < n) {
        if (s[i] == cierre) {
          // A doubled closer stands for one literal closer and does not end the value.
          if (i + 1 < n && s[i + 1] == cierre) {
            par.valor += cierre;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        par.valor += s[i++];
      }
      // Text between the closing quote and the next ";" is skipped and is not part of the value.
      par.fin = i;
      while (i < n && s[i] != u';') ++i;
    } else {
      while (i < n && s[i] != u';') ++i;
      par.fin = i;
      while (par.fin > par.inicio && s[par.fin - 1].isSpace()) --par.fin;
      par.valor = s.mid(par.inicio, par.fin - par.inicio);
    }
    pares.push_back(std::move(par));
  }
  return pares;
}

// The value of the first of the keys present; empty when none is.
QString Valor(const std::vector<Par>& pares, std::initializer_list<const char*> claves) {
  // Keys are tried in the order given, so the first name in the list wins even when a later alias
  // appears earlier in the string. Stored keys are already upper case.
  for (const char* clave : claves) {
    const QString c = QString::fromLatin1(clave);
    for (const Par& p : pares)
      if (p.clave == c) return p.valor;
  }
  return {};
}

bool Tiene(const std::vector<Par>& pares, const char* clave) {
  const QString c = QString::fromLatin1(clave);
  return std::any_of(pares.begin(), pares.end(), [&](const Par& p) { return p.clave == c; });
}

// A value as the driver manager reads it: between braces when it could end
// the pair early or add a key.
QString ValorOdbc(const QString& v) {
  // Braces are added when the value holds ";", "{" or "}", or starts or ends with a blank.
  // Examples: "a}b" becomes "{a}}b}", and " x" becomes "{ x}".
  const bool llaves = v.contains(u';') || v.contains(u'{') || v.contains(u'}') ||
                      (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace()));
  if (!llaves) return v;
  QString r = v;
  r.replace(u'}', QStringLiteral("}}"));
  return u'{' + r + u'}';
}

// The driver name is always braced, with "}" doubled, because names often hold spaces.
QString Controlador(const QString& nombre) {
  QString r = nombre;
  r.replace(u'}', QStringLiteral("}}"));
  return QStringLiteral("DRIVER={") + r + u'}';
}

struct Datos {
  QString proveedor, servidor, baseDatos, usuario, password;
};

bool EsSqlServer(const QString& proveedorMayusculas) {
  return proveedorMayusculas.startsWith(u"SQLOLEDB") || proveedorMayusculas.startsWith(u"SQLNCLI") ||
         proveedorMayusculas.startsWith(u"MSOLEDBSQL");
}

// The provider picks the shape of the string. An empty provider yields an empty string, which
// Abrir reports as IM002.
QString Armar(const Datos& d, const QString& controladorOracle) {
  QStringList partes;
  auto agregar = [&](const char* clave, const QString& valor) {
    if (!valor.isEmpty()) partes << QString::fromLatin1(clave) + u'=' + ValorOdbc(valor);
  };
  // "PWD=" is written, even with an empty value, whenever a user or a password is given. With
  // neither, no credentials are sent.
  auto credenciales = [&] {
    agregar("UID", d.usuario);
    if (!d.usuario.isEmpty() || !d.password.isEmpty()) partes << QStringLiteral("PWD=") + ValorOdbc(d.password);
  };

  QString proveedor = d.proveedor.trimmed();
  const QString mayusculas = proveedor.toUpper();
  if (proveedor.isEmpty()) return {};

  // DBQ takes the server, or the database when no server was given.
  if (mayusculas.contains(u"ORACLE")) {
    partes << Controlador(controladorOracle);
    agregar("DBQ", d.servidor.isEmpty() ? d.baseDatos : d.servidor);
    credenciales();
    return partes.join(u';');
  }
  if (EsSqlServer(mayusculas)) {
    QString servidor = d.servidor.trimmed();
    // Example: "tcp:srv,1433" and "srv:1433" both give SERVER=srv and PORT=1433. "srv,abc" has no
    // numeric tail and stays whole, as does a name with neither separator.
    if (servidor.startsWith(u"tcp:", Qt::CaseInsensitive)) servidor = servidor.mid(4);
    QString puerto;
    qsizetype corte = servidor.lastIndexOf(u',');
    if (corte < 0) corte = servidor.lastIndexOf(u':');
    if (corte >= 0) {
      const QString resto = servidor.mid(corte + 1).trimmed();
      bool numero = false;
      resto.toInt(&numero);
      if (numero) {
        puerto = resto;
        servidor = servidor.left(corte).trimmed();
      }
    }
    // SQL Server providers are reached through the FreeTDS driver with TDS protocol 7.4.
    partes << Controlador(QStringLiteral("FreeTDS"));
    agregar("SERVER", servidor);
    agregar("PORT", puerto);
    agregar("DATABASE", d.baseDatos);
    credenciales();
    partes << QStringLiteral("TDS_Version=7.4");
    return partes.join(u';');
  }
  // For MSDASQL the server field names a DSN.
  if (mayusculas.startsWith(u"MSDASQL")) {
    agregar("DSN", d.servidor);
    agregar("DATABASE", d.baseDatos);
    credenciales();
    return partes.join(u';');
  }
  // Any other provider is taken as the driver's own name, with an optional "ODBC:" prefix removed.
  if (mayusculas.startsWith(u"ODBC:")) proveedor = proveedor.mid(5).trimmed();
  if (proveedor.isEmpty()) return {};
  partes << Controlador(proveedor);
  agregar("SERVER", d.servidor);
  agregar("DATABASE", d.baseDatos);
  credenciales();
  return partes.join(u';');
}

// ---------------------------------------------------------------------------
// Driver calls

QString DeWide(const SQLWCHAR* p, qsizetype n) {
  // n counts UTF-16 units, not bytes.
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), n);
}

std::vector<SQLWCHAR> AWide(const QString& s) {
  // One extra zero unit ends the copy, as SQL_NTS requires.
  std::vector<SQLWCHAR> r(static_cast<size_t>(s.size()) + 1, 0);
  std::memcpy(r.data(), s.utf16(), static_cast<size_t>(s.size()) * sizeof(SQLWCHAR));
  return r;
}

bool Bien(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

struct Diagnostico {
  QString estado;
  long nativo = 0;
  QString mensaje;
};

// Records are numbered from 1 and read until a call stops succeeding, which happens past the last
// record.
std::vector<Diagnostico> LeerDiagnosticos(SQLSMALLINT tipo, SQLHANDLE h) {
  std::vector<Diagnostico> r;
  if (h == SQL_NULL_HANDLE) return r;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR estado[6] = {};
    SQLINTEGER nativo = 0;
    std::vector<SQLWCHAR> texto(1024, 0);
    SQLSMALLINT largo = 0;
    SQLRETURN rc = SQLGetDiagRecW(tipo, h, i, estado, &nativo, texto.data(), static_cast<SQLSMALLINT>(texto.size()),
                                  &largo);
    if (!Bien(rc)) break;
    // The reported length is in characters. When the text plus its terminator does not fit, the
    // buffer is grown and the same record is read again.
    if (largo >= static_cast<SQLSMALLINT>(texto.size())) {
      texto.assign(static_cast<size_t>(largo) + 1, 0);
      rc = SQLGetDiagRecW(tipo, h, i, estado, &nativo, texto.data(), static_cast<SQLSMALLINT>(texto.size()), &largo);
      if (!Bien(rc)) break;
    }
    const qsizetype n = std::min<qsizetype>(largo, static_cast<qsizetype>(texto.size()) - 1);
    r.push_back({DeWide(estado, 5), static_cast<long>(nativo), DeWide(texto.data(), n)});
  }
  return r;
}

// Warnings (class 01) and plain messages of the server do not count as
// failures; a call that failed lists everything it left.
void AgregarDiagnosticos(SQLSMALLINT tipo, SQLHANDLE h, bool fallo, ErroresADO& errores,
                         const QString& password = {}) {
  bool alguno = false;
  for (const Diagnostico& d : LeerDiagnosticos(tipo, h)) {
    // Class 01 (warnings) and 00 states are kept only when the call itself failed.
    const bool aviso = d.estado.startsWith(u"01") || d.estado.startsWith(u"00");
    if (aviso && !fallo) continue;
    ErrorADO e;
    e.NativeError = d.nativo;
    e.SQLState = d.estado;
    // Drivers may echo the connection string, so PWD and PASSWORD pairs in a message are masked.
    e.Description = EnmascararCadena(d.mensaje);
    // The literal password is also replaced, but only when it has at least 3 characters.
    if (password.size() >= 3) e.Description.replace(password, QStringLiteral("****"));
    errores.Agregar(std::move(e));
    alguno = true;
  }
  // A failed call adds at least one entry even when the driver left no diagnostic.
  if (fallo && !alguno) {
    ErrorADO e;
    e.SQLState = QStringLiteral("HY000");
    e.Description = QStringLiteral("El controlador ODBC informó un error sin detalle.");
    errores.Agregar(std::move(e));
  }
}

void AgregarError(ErroresADO& errores, const QString& estado, const QString& texto) {
  ErrorADO e;
  e.SQLState = estado;
  e.Description = texto;
  errores.Agregar(std::move(e));
}

// ---------------------------------------------------------------------------
// Reading results

enum class Lectura { Entero, Doble, Bit, Decimal, Fecha, Texto, Binario };

// Any type not listed here, character and GUID types among them, is read as text.
Lectura LecturaDe(SQLSMALLINT tipo) {
  switch (tipo) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
      return Lectura::Entero;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return Lectura::Doble;
    case SQL_BIT:
      return Lectura::Bit;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return Lectura::Decimal;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP:
    case SQL_DATE:
      return Lectura::Fecha;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return Lectura::Binario;
    default:
      return Lectura::Texto;
  }
}

struct Columna {
  SQLSMALLINT tipoSql = 0;
  SQLULEN tamano = 0;
  SQLSMALLINT escala = 0;
  Lectura lectura = Lectura::Texto;
};

// A text column in pieces, so that long values come whole.
std::optional<Variante> LeerTexto(SQLHSTMT st, SQLUSMALLINT i, ErroresADO& errores) {
  // Example: a 5000-character value reports ind=10000 bytes, which is at least 8192, so 4095
  // characters are kept. The next call reports 1810 bytes, 905 characters, and the loop stops.
  std::vector<SQLWCHAR> buf(4096, 0);
  const SQLLEN capacidad = static_cast<SQLLEN>(buf.size() * sizeof(SQLWCHAR));
  QString texto;
  bool primera = true;
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(st, i, SQL_C_WCHAR, buf.data(), capacidad, &ind);
    if (rc == SQL_NO_DATA) break;
    if (!Bien(rc)) {
      AgregarDiagnosticos(SQL_HANDLE_STMT, st, true, errores);
      return std::nullopt;
    }
    // NULL on the first piece is Null. NULL on a later piece returns the text gathered so far.
    if (ind == SQL_NULL_DATA) return primera ? Variante::Nulo() : Variante(texto);
    primera = false;
    const qsizetype lleno = static_cast<qsizetype>(buf.size()) - 1;
    // ind is in bytes, and the buffer also needs room for the terminator, so ind equal to
    // capacidad already means the value was cut.
    const bool cortado = ind == SQL_NO_TOTAL || ind >= capacidad;
    const qsizetype n = cortado ? lleno : std::min<qsizetype>(ind / static_cast<SQLLEN>(sizeof(SQLWCHAR)), lleno);
    texto += DeWide(buf.data(), n);
    if (!cortado) break;
  }
  return Variante(texto);
}

std::optional<Variante> LeerBinario(SQLHSTMT st, SQLUSMALLINT i, ErroresADO& errores) {
  std::vector<unsigned char> buf(8192);
  QByteArray datos;
  bool primera = true;
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(st, i, SQL_C_BINARY, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
    if (rc == SQL_NO_DATA) break;
    if (!Bien(rc)) {
      AgregarDiagnosticos(SQL_HANDLE_STMT, st, true, errores);
      return std::nullopt;
    }
    if (ind == SQL_NULL_DATA && primera) return Variante::Nulo();
    primera = false;
    // Binary data has no terminator, so it counts as cut only when ind exceeds the buffer.
    // Example: 10000 bytes arrive as 8192, then 1808.
    const bool cortado = ind == SQL_NO_TOTAL || ind > static_cast<SQLLEN>(buf.size());
    const SQLLEN n = cortado ? static_cast<SQLLEN>(buf.size()) : ind;
    datos.append(reinterpret_cast<const char*>(buf.data()), static_cast<qsizetype>(n));
    if (!cortado) break;
  }
  // The value type has no bytes; binary columns read as their hex literal.
  return Variante(QStringLiteral("0x") + QString::fromLatin1(datos.toHex().toUpper()));
}

// A value in its own C type; nullopt when the driver could not convert it,
// so that the caller can fall back to text.
std::optional<Variante> LeerTipado(SQLHSTMT st, SQLUSMALLINT i, const Columna& c) {
  SQLLEN ind = 0;
  switch (c.lectura) {
    case Lectura::Entero: {
      SQLBIGINT v = 0;
      if (!Bien(SQLGetData(st, i, SQL_C_SBIGINT, &v, sizeof v, &ind))) return std::nullopt;
      if (ind == SQL_NULL_DATA) return Variante::Nulo();
      return Variante(static_cast<long long>(v));
    }
    case Lectura::Doble: {
      double v = 0;
      if (!Bien(SQLGetData(st, i, SQL_C_DOUBLE, &v, sizeof v, &ind))) return std::nullopt;
      if (ind == SQL_NULL_DATA) return Variante::Nulo();
      return Variante(v);
    }
    case Lectura::Bit: {
      unsigned char v = 0;
      if (!Bien(SQLGetData(st, i, SQL_C_BIT, &v, sizeof v, &ind))) return std::nullopt;
      if (ind == SQL_NULL_DATA) return Variante::Nulo();
      return Variante(v != 0);
    }
    case Lectura::Decimal: {
      char buf[128] = {};
      if (!Bien(SQLGetData(st, i, SQL_C_CHAR, buf, sizeof buf, &ind))) return std::nullopt;
      if (ind == SQL_NULL_DATA) return Variante::Nulo();
      // Decimals arrive as text and are parsed. A text that cannot be parsed gives nullopt, and
      // LeerValor falls back to reading text.
      Variante v = ValorDecimalOdbc(QString::fromLatin1(buf), c.escala);
      if (v.EsEmpty()) return std::nullopt;
      return v;
    }
    case Lectura::Fecha: {
      SQL_TIMESTAMP_STRUCT v{};
      if (!Bien(SQLGetData(st, i, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &ind))) return std::nullopt;
      if (ind == SQL_NULL_DATA) return Variante::Nulo();
      const QDate fecha(v.year, v.month, v.day);
      // The fraction is in nanoseconds. Example: 123456789 ns becomes 123 ms.
      const QTime hora(v.hour, v.minute, v.second, static_cast<int>(v.fraction / 1000000));
      // A date QDate rejects, such as year 0, gives nullopt so that the value is read as text
      // instead.
      if (!fecha.isValid() || !hora.isValid()) return std::nullopt;
      return Variante(QDateTime(fecha, hora));
    }
    case Lectura::Texto:
    case Lectura::Binario:
      break;
  }
  return std::nullopt;
}

Variante LeerValor(SQLHSTMT st, SQLUSMALLINT i, const Columna& c, ErroresADO& errores) {
  // A binary read that fails gives Null, with its diagnostics already listed. A typed read the
  // driver refuses falls through to text.
  if (c.lectura == Lectura::Binario) return LeerBinario(st, i, errores).value_or(Variante::Nulo());
  if (c.lectura != Lectura::Texto)
    if (auto v = LeerTipado(st, i, c)) return *v;
  // Text, or a value its declared type does not fit (loosely typed drivers).
  return LeerTexto(st, i, errores).value_or(Variante::Nulo());
}

QString AtributoTexto(SQLHSTMT st, SQLUSMALLINT i, SQLUSMALLINT campo) {
  SQLWCHAR buf[256] = {};
  SQLSMALLINT largo = 0;
  // The length comes back in bytes. It is turned into characters and capped at the buffer's 255.
  if (!Bien(SQLColAttributeW(st, i, campo, buf, sizeof buf, &largo, nullptr))) return {};
  const qsizetype n = std::min<qsizetype>(largo / static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)), 255);
  return DeWide(buf, n);
}

void LeerResultado(SQLHSTMT st, SQLSMALLINT columnas, ResultadoConsulta& r, ErroresADO& errores) {
  r.tieneColumnas = true;
  std::vector<Columna> cols(static_cast<size_t>(columnas));
  for (SQLSMALLINT i = 1; i <= columnas; ++i) {
    SQLWCHAR nombre[512] = {};
    SQLSMALLINT largo = 0, nulos = 0;
    Columna& c = cols[static_cast<size_t>(i - 1)];
    // The name length is in characters and is capped at 511 below. Column type, size and scale are
    // taken as the driver reports them.
    SQLDescribeColW(st, static_cast<SQLUSMALLINT>(i), nombre, 512, &largo, &c.tipoSql, &c.tamano, &c.escala, &nulos);
    c.lectura = LecturaDe(c.tipoSql);
    InfoCampo campo;
    campo.nombre = DeWide(nombre, std::min<qsizetype>(largo, 511));
    const QString nombreTipo = AtributoTexto(st, static_cast<SQLUSMALLINT>(i), SQL_DESC_TYPE_NAME);
    campo.tipo = TipoAdoDeOdbc(c.tipoSql, static_cast<long>(c.tamano), c.escala, nombreTipo);
    // Sizes over the int range are capped at 2147483647.
    campo.tamano = static_cast<long>(std::min<SQLULEN>(c.tamano, 2147483647));
    campo.tablaOrigen = AtributoTexto(st, static_cast<SQLUSMALLINT>(i), SQL_DESC_BASE_TABLE_NAME);
    r.campos.push_back(std::move(campo));
  }
  for (;;) {
    const SQLRETURN rc = SQLFetch(st);
    if (rc == SQL_NO_DATA) break;
    // A fetch failure lists its diagnostics and stops, and the rows already read are kept.
    if (!Bien(rc)) {
      AgregarDiagnosticos(SQL_HANDLE_STMT, st, true, errores);
      break;
    }
    std::vector<Variante> fila;
    fila.reserve(cols.size());
    for (SQLSMALLINT i = 1; i <= columnas; ++i)
      fila.push_back(LeerValor(st, static_cast<SQLUSMALLINT>(i), cols[static_cast<size_t>(i - 1)], errores));
    // With a receptor each row is handed over as it is read and none is stored in filas.
    if (r.receptor)
      r.receptor(r.campos, fila);
    else
      r.filas.push_back(std::move(fila));
  }
}

// ---------------------------------------------------------------------------
// Parameters

// What one bound parameter points at; stays in place until the statement ran.
struct Enlace {
  // Each member is filled only for the parameter's own type. The driver reads them at SQLExecute,
  // so they must not move until then.
  std::vector<SQLWCHAR> texto;
  QByteArray numero;
  SQLBIGINT entero = 0;
  double doble = 0;
  unsigned char bit = 0;
  SQL_TIMESTAMP_STRUCT fecha{};
  SQLLEN indicador = 0;
};

SQLRETURN Enlazar(SQLHSTMT st, SQLUSMALLINT n, const Variante& v, Enlace& e) {
  auto texto = [&](const QString& s) {
    e.texto = AWide(s);
    e.indicador = static_cast<SQLLEN>(s.size() * static_cast<qsizetype>(sizeof(SQLWCHAR)));
    // Texts over 4000 characters bind as the long wide type.
    const SQLSMALLINT tipo = s.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    // Column size is at least 1, so an empty string binds too. The indicator gives the length in
    // bytes without the terminator.
    return SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_WCHAR, tipo, std::max<SQLULEN>(s.size(), 1), 0,
                            e.texto.data(), static_cast<SQLLEN>(e.texto.size() * sizeof(SQLWCHAR)), &e.indicador);
  };
  auto decimal = [&](const QString& s, SQLULEN precision, SQLSMALLINT escala) {
    e.numero = s.toLatin1();
    e.indicador = static_cast<SQLLEN>(e.numero.size());
    // The buffer length includes the terminating zero that QByteArray keeps after its data.
    return SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, precision, escala, e.numero.data(),
                            e.numero.size() + 1, &e.indicador);
  };
  switch (v.tipo()) {
    case Variante::Tipo::Empty:
    case Variante::Tipo::Null:
      // NULL binds as a one-unit wide buffer with SQL_NULL_DATA as its indicator.
      e.texto.assign(1, 0);
      e.indicador = SQL_NULL_DATA;
      return SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, e.texto.data(),
                              sizeof(SQLWCHAR), &e.indicador);
    case Variante::Tipo::Booleano:
      e.bit = v.ABooleano() ? 1 : 0;
      return SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &e.bit, 0, &e.indicador);
    case Variante::Tipo::Entero: {
      e.entero = v.AEntero();
      // Example: 3000000000 does not fit in 32 bits, so it binds as BIGINT with precision 19.
      // Smaller values bind as INTEGER with precision 10.
      const bool cabe = e.entero >= INT32_MIN && e.entero <= INT32_MAX;
      return SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, cabe ? SQL_INTEGER : SQL_BIGINT, cabe ? 10 : 19,
                              0, &e.entero, 0, &e.indicador);
    }
    case Variante::Tipo::Doble:
      e.doble = v.ADouble();
      return SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &e.doble, 0, &e.indicador);
    case Variante::Tipo::Moneda:
      return decimal(v.AMoneda().ATexto(), 19, 4);
    case Variante::Tipo::Decimal: {
      const Decimal& d = *v.ComoDecimal();
      const QString s = d.ATexto();
      const qsizetype punto = s.indexOf(u'.');
      // The scale is the number of digits after the point. Example: "12.345" has its point at 2,
      // so 6 - 2 - 1 = 3.
      const auto escala = static_cast<SQLSMALLINT>(punto < 0 ? 0 : s.size() - punto - 1);
      return decimal(s, 38, escala);
    }
    case Variante::Tipo::Fecha: {
      const QDateTime f = v.AFecha();
      // An invalid date binds as NULL.
      if (!f.isValid()) return Enlazar(st, n, Variante::Nulo(), e);
      e.fecha.year = static_cast<SQLSMALLINT>(f.date().year());
      e.fecha.month = static_cast<SQLUSMALLINT>(f.date().month());
      e.fecha.day = static_cast<SQLUSMALLINT>(f.date().day());
      e.fecha.hour = static_cast<SQLUSMALLINT>(f.time().hour());
      e.fecha.minute = static_cast<SQLUSMALLINT>(f.time().minute());
      e.fecha.second = static_cast<SQLUSMALLINT>(f.time().second());
      // Milliseconds become nanoseconds; 123 ms becomes 123000000.
      e.fecha.fraction = static_cast<SQLUINTEGER>(f.time().msec()) * 1000000u;
      return SQLBindParameter(st, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &e.fecha,
                              sizeof e.fecha, &e.indicador);
    }
    case Variante::Tipo::Texto:
    case Variante::Tipo::Diccionario:
    case Variante::Tipo::Coleccion:
      break;
  }
  // Text, dictionaries and collections bind as their ATexto().
  return texto(v.ATexto());
}

// Table names as written in SQL: [dbo].[T], "T", dbo.T.
std::vector<QString> PartesNombre(const QString& tabla) {
  // Examples: "[dbo].[T]" gives {"dbo","T"}, and "[a.b]" gives {"a.b"}. The last push makes the
  // result hold at least one part, even for an empty name.
  std::vector<QString> partes;
  QString actual;
  QChar cierre;
  for (QChar c : tabla.trimmed()) {
    if (!cierre.isNull()) {
      if (c == cierre)
        cierre = QChar();
      else
        actual += c;
    } else if (c == u'[') {
      cierre = u']';
    } else if (c == u'"' || c == u'`') {
      cierre = c;
    } else if (c == u'.') {
      partes.push_back(actual.trimmed());
      actual.clear();
    } else {
      actual += c;
    }
  }
  partes.push_back(actual.trimmed());
  return partes;
}

}  // namespace

// ---------------------------------------------------------------------------

QString CadenaOdbc(const ParametrosConexion& p, const QString& controladorOracle) {
  // Without a full string, the separate parameters are assembled.
  const QString cadena = p.cadena.trimmed();
  if (cadena.isEmpty())
    return Armar({p.proveedor, p.servidor, p.baseDatos, p.usuario, p.password}, controladorOracle);
  const std::vector<Par> pares = LeerPares(cadena);
  // A string that already names a driver, a DSN or a file DSN goes to the driver manager
  // unchanged.
  if (Tiene(pares, "DRIVER") || Tiene(pares, "DSN") || Tiene(pares, "FILEDSN")) return cadena;
  Datos d;
  d.proveedor = Valor(pares, {"PROVIDER"});
  if (d.proveedor.isEmpty()) d.proveedor = p.proveedor;
  // OLE DB and ODBC spellings of the same setting are accepted. The first alias in each list that
  // is present wins.
  d.servidor = Valor(pares, {"DATA SOURCE", "SERVER", "ADDRESS", "ADDR", "NETWORK ADDRESS"});
  d.baseDatos = Valor(pares, {"INITIAL CATALOG", "DATABASE"});
  d.usuario = Valor(pares, {"USER ID", "UID", "USER"});
  d.password = Valor(pares, {"PASSWORD", "PWD"});
  return Armar(d, controladorOracle);
}

QString EnmascararCadena(const QString& cadena) {
  QString r = cadena;
  const std::vector<Par> pares = LeerPares(cadena);
  // Pairs are replaced from last to first, so that changing the length of one does not shift the
  // offsets of those still to come.
  for (auto it = pares.rbegin(); it != pares.rend(); ++it)
    if (it->clave == u"PWD" || it->clave == u"PASSWORD") r.replace(it->inicio, it->fin - it->inicio, QStringLiteral("****"));
  return r;
}

QString ControladorOracle() {
  // The environment variable TAMBLOR_ODBC_ORACLE names the Oracle driver. Without it the name
  // "Oracle" is used.
  const QString v = qEnvironmentVariable("TAMBLOR_ODBC_ORACLE").trimmed();
  return v.isEmpty() ? QStringLiteral("Oracle") : v;
}

Variante ValorDecimalOdbc(const QString& texto, int escala) {
  const QString t = texto.trimmed();
  // A scale of 4 or less is tried as Moneda first. A value Moneda does not accept then goes on to
  // Decimal.
  if (escala <= 4)
    if (auto m = Moneda::DesdeTexto(t)) return Variante(*m);
  if (auto d = Decimal::DesdeTexto(t)) return Variante(*d);
  bool ok = false;
  const double v = t.toDouble(&ok);
  // An empty Variante tells LeerTipado that nothing could be parsed.
  if (!ok) return {};
  return Variante(v);
}

int TipoAdoDeOdbc(int tipoSql, long precision, int escala, const QString& nombreTipo) {
  switch (tipoSql) {
    case SQL_INTEGER: return adtipo::Integer;
    case SQL_SMALLINT: return adtipo::SmallInt;
    case SQL_TINYINT: return adtipo::TinyInt;
    case SQL_BIGINT: return adtipo::BigInt;
    case SQL_REAL: return adtipo::Single;
    case SQL_FLOAT:
    case SQL_DOUBLE: return adtipo::Double;
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
      const QString nombre = nombreTipo.trimmed().toLower();
      if (nombre == u"money" || nombre == u"smallmoney") return adtipo::Currency;
      // Without the type's name, money is known by its shape.
      if (nombre.isEmpty() && precision == 19 && escala == 4) return adtipo::Currency;
      return adtipo::Numeric;
    }
    case SQL_BIT: return adtipo::Boolean;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP:
    case SQL_DATE: return adtipo::DBTimeStamp;
    case SQL_CHAR: return adtipo::Char;
    case SQL_VARCHAR: return adtipo::VarChar;
    case SQL_WCHAR: return adtipo::WChar;
    case SQL_WVARCHAR: return adtipo::VarWChar;
    case SQL_LONGVARCHAR: return adtipo::LongVarChar;
    case SQL_WLONGVARCHAR: return adtipo::LongVarWChar;
    case SQL_BINARY: return adtipo::Binary;
    case SQL_VARBINARY: return adtipo::VarBinary;
    case SQL_LONGVARBINARY: return adtipo::LongVarBinary;
    case SQL_GUID: return adtipo::Guid;
    case -152: return adtipo::LongVarWChar;  // SQL Server xml
    default: return adtipo::VarWChar;
  }
}

struct MotorOdbc::Estado {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool abierto = false;
  QString cadenaMascara;
  QString cadena;  // as opened: callers open further connections with it
  QString baseDatos;  // as named in the string, for drivers without catalogs
  QString proveedor;
  long tiempoEspera = 30;

  // Disconnects only a connection that was opened, then frees the handle. The environment handle
  // is kept for the next Abrir.
  void Liberar() {
    if (dbc != SQL_NULL_HDBC) {
      if (abierto) SQLDisconnect(dbc);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
      dbc = SQL_NULL_HDBC;
    }
    abierto = false;
  }
};

MotorOdbc::MotorOdbc() : e_(std::make_unique<Estado>()) {}

MotorOdbc::~MotorOdbc() {
  e_->Liberar();
  if (e_->env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, e_->env);
}

bool MotorOdbc::Abrir(const ParametrosConexion& p, ErroresADO& errores) {
  // Closing first means reopening frees the previous connection handle and clears what it left.
  Cerrar();
  const QString cadena = CadenaOdbc(p, ControladorOracle());
  if (cadena.isEmpty()) {
    AgregarError(errores, QStringLiteral("IM002"),
                 QStringLiteral("No se indicó el proveedor ni el controlador ODBC de la conexión."));
    return false;
  }
  if (e_->env == SQL_NULL_HENV) {
    if (!Bien(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e_->env))) {
      e_->env = SQL_NULL_HENV;
      AgregarError(errores, QStringLiteral("HY001"), QStringLiteral("No se pudo iniciar el administrador ODBC."));
      return false;
    }
    // Declares ODBC 3 behaviour, which fixes the SQLSTATE codes and date types the reading code
    // expects.
    SQLSetEnvAttr(e_->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  if (!Bien(SQLAllocHandle(SQL_HANDLE_DBC, e_->env, &e_->dbc))) {
    AgregarDiagnosticos(SQL_HANDLE_ENV, e_->env, true, errores);
    e_->dbc = SQL_NULL_HDBC;
    return false;
  }
  SQLSetConnectAttr(e_->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kTiempoLogin)),
                    0);

  // The password as the string carries it, so that no message repeats it.
  const QString password = Valor(LeerPares(cadena), {"PWD", "PASSWORD"});
  std::vector<SQLWCHAR> entrada = AWide(cadena);
  std::vector<SQLWCHAR> salida(2048, 0);
  SQLSMALLINT largo = 0;
  const SQLRETURN rc = SQLDriverConnectW(e_->dbc, nullptr, entrada.data(), SQL_NTS, salida.data(),
                                         static_cast<SQLSMALLINT>(salida.size()), &largo, SQL_DRIVER_NOPROMPT);
  if (!Bien(rc)) {
    // Connection failures can echo the password, so it is passed along for masking.
    AgregarDiagnosticos(SQL_HANDLE_DBC, e_->dbc, true, errores, password);
    e_->Liberar();
    return false;
  }
  e_->abierto = true;
  e_->cadenaMascara = EnmascararCadena(cadena);
  e_->cadena = cadena;
  // Kept for BaseDatosActual when the driver reports no current catalog.
  e_->baseDatos = Valor(LeerPares(cadena), {"DATABASE", "DBQ"});

  auto info = [&](SQLUSMALLINT clave) {
    SQLWCHAR buf[256] = {};
    SQLSMALLINT n = 0;
    if (!Bien(SQLGetInfoW(e_->dbc, clave, buf, sizeof buf, &n))) return QString();
    return DeWide(buf, std::min<qsizetype>(n / static_cast<SQLSMALLINT>(sizeof(SQLWCHAR)), 255));
  };
  const QString dbms = info(SQL_DBMS_NAME);
  const QString controlador = info(SQL_DRIVER_NAME);
  // Example: a DBMS name "X" and a driver "y" give "X (y)". When one of them is empty, the other
  // is used alone.
  e_->proveedor = controlador.isEmpty() ? dbms : dbms.isEmpty() ? controlador : dbms + QStringLiteral(" (") + controlador + u')';
  return true;
}

void MotorOdbc::Cerrar() {
  e_->Liberar();
  e_->cadenaMascara.clear();
  e_->cadena.clear();
  e_->baseDatos.clear();
  e_->proveedor.clear();
}

bool MotorOdbc::Abierto() const { return e_->abierto; }

void MotorOdbc::Ejecutar(const QString& sql, const std::vector<Variante>& parametros, ResultadoConsulta* resultado,
                         long* afectados, ErroresADO& errores) {
  // afectados is 0 on every early return.
  if (afectados) *afectados = 0;
  if (!e_->abierto) {
    AgregarError(errores, QStringLiteral("08003"), QStringLiteral("La conexión con la base de datos no está abierta."));
    return;
  }
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!Bien(SQLAllocHandle(SQL_HANDLE_STMT, e_->dbc, &st))) {
    AgregarDiagnosticos(SQL_HANDLE_DBC, e_->dbc, true, errores);
    return;
  }
  // A negative timeout is clamped to 0, which in ODBC means no limit.
  SQLSetStmtAttr(st, SQL_ATTR_QUERY_TIMEOUT,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max<long>(e_->tiempoEspera, 0))), 0);

  std::vector<SQLWCHAR> texto = AWide(sql);
  std::vector<Enlace> enlaces(parametros.size());  // sized once: the driver keeps pointers into it
  SQLRETURN rc;
  // Without parameters the text runs directly. With them it is prepared, each parameter is bound,
  // and execution happens only when every bind succeeded. A failed bind leaves SQL_ERROR, which
  // the loop lists.
  if (parametros.empty()) {
    rc = SQLExecDirectW(st, texto.data(), SQL_NTS);
  } else {
    rc = SQLPrepareW(st, texto.data(), SQL_NTS);
    for (size_t i = 0; Bien(rc) && i < parametros.size(); ++i)
      rc = Enlazar(st, static_cast<SQLUSMALLINT>(i + 1), parametros[i], enlaces[i]);
    if (Bien(rc)) rc = SQLExecute(st);
  }

  bool lleno = false;
  long ultimo = 0;
  // Each turn is one statement's result; a failing one is listed and the
  // rest of the batch still comes.
  for (int vuelta = 0; vuelta < 100000; ++vuelta) {
    // With SQL_SUCCESS_WITH_INFO only real errors are listed, since warnings are dropped when
    // fallo is false.
    if (rc == SQL_ERROR || rc == SQL_SUCCESS_WITH_INFO) AgregarDiagnosticos(SQL_HANDLE_STMT, st, rc == SQL_ERROR, errores);
    if (Bien(rc)) {
      SQLSMALLINT columnas = 0;
      SQLNumResultCols(st, &columnas);
      // Only the first result with columns is read. Later row sets are discarded by
      // SQLMoreResults.
      if (columnas > 0 && !lleno && resultado) {
        LeerResultado(st, columnas, *resultado, errores);
        lleno = true;
      }
      SQLLEN filas = 0;
      // afectados ends up holding the count of the last statement that gave one.
      if (Bien(SQLRowCount(st, &filas))) ultimo = static_cast<long>(filas);
    } else if (rc == SQL_NO_DATA) {
      ultimo = 0;  // an UPDATE or DELETE that touched nothing
    } else if (rc != SQL_ERROR) {
      AgregarError(errores, QStringLiteral("HY000"),
                   QStringLiteral("El controlador ODBC respondió de un modo no previsto (%1).").arg(rc));
      break;
    }
    // Moves to the next statement's result. Its code is handled at the top of the next turn.
    rc = SQLMoreResults(st);
    if (rc == SQL_NO_DATA || rc == SQL_INVALID_HANDLE) break;
    // A driver manager that will not go past a failed first statement says
    // so as a sequence error: that is the end of the batch, not a failure.
    if (rc == SQL_ERROR) {
      const auto diagnosticos = LeerDiagnosticos(SQL_HANDLE_STMT, st);
      if (!diagnosticos.empty() && std::all_of(diagnosticos.begin(), diagnosticos.end(),
                                               [](const Diagnostico& d) { return d.estado == u"HY010"; }))
        break;
    }
  }
  // Written once, at the end, with the last count seen.
  if (afectados) *afectados = ultimo;
  SQLFreeHandle(SQL_HANDLE_STMT, st);
}

QString MotorOdbc::Proveedor() const { return e_->proveedor; }

QString MotorOdbc::BaseDatosActual() const {
  if (!e_->abierto) return {};
  SQLWCHAR buf[512] = {};
  SQLINTEGER largo = 0;
  // The driver reports the length in bytes.
  if (Bien(SQLGetConnectAttrW(e_->dbc, SQL_ATTR_CURRENT_CATALOG, buf, sizeof buf, &largo)) && largo > 0)
    return DeWide(buf, std::min<qsizetype>(largo / static_cast<SQLINTEGER>(sizeof(SQLWCHAR)), 511));
  return e_->baseDatos;
}

QString MotorOdbc::CadenaConexion() const { return e_->cadena; }

void MotorOdbc::FijarTiempoEspera(long segundos) { e_->tiempoEspera = segundos; }

std::vector<QString> MotorOdbc::ClavePrimaria(const QString& tabla) {
  if (!e_->abierto) return {};
  const std::vector<QString> partes = PartesNombre(tabla);
  // The last part is the table name, and those before it are the schema and catalog. PartesNombre
  // always yields at least one part.
  const QString nombre = partes.back();
  const QString esquema = partes.size() >= 2 ? partes[partes.size() - 2] : QString();
  const QString catalogo = partes.size() >= 3 ? partes[partes.size() - 3] : QString();

  auto buscar = [&](const QString& nombreTabla) {
    std::vector<std::pair<int, QString>> columnas;
    SQLHSTMT st = SQL_NULL_HSTMT;
    if (!Bien(SQLAllocHandle(SQL_HANDLE_STMT, e_->dbc, &st))) return columnas;
    std::vector<SQLWCHAR> cat = AWide(catalogo), esq = AWide(esquema), tab = AWide(nombreTabla);
    const SQLRETURN rc = SQLPrimaryKeysW(st, catalogo.isEmpty() ? nullptr : cat.data(), catalogo.isEmpty() ? 0 : SQL_NTS,
                                         esquema.isEmpty() ? nullptr : esq.data(), esquema.isEmpty() ? 0 : SQL_NTS,
                                         tab.data(), SQL_NTS);
    if (Bien(rc)) {
      ErroresADO ignorados;
      while (Bien(SQLFetch(st))) {
        // In the result of SQLPrimaryKeys, column 4 is the column name and column 5 its position
        // within the key.
        const Variante columna = LeerTexto(st, 4, ignorados).value_or(Variante());
        SQLSMALLINT orden = 0;
        SQLLEN ind = 0;
        SQLGetData(st, 5, SQL_C_SSHORT, &orden, sizeof orden, &ind);
        columnas.emplace_back(orden, columna.ATexto());
      }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return columnas;
  };

  auto columnas = buscar(nombre);
  // Servers that fold unquoted names keep them in upper case.
  if (columnas.empty() && nombre != nombre.toUpper()) columnas = buscar(nombre.toUpper());
  // Sorting by key position gives the key's column order. The stable sort keeps ties in the order
  // fetched.
  std::stable_sort(columnas.begin(), columnas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<QString> r;
  for (auto& c : columnas) r.push_back(std::move(c.second));
  return r;
}

// Each call makes a new, unopened engine.
std::shared_ptr<Motor> CrearMotorOdbc() { return std::make_shared<MotorOdbc>(); }

}  // namespace tamblor
