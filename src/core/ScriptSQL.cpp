#include "core/ScriptSQL.h"

#include "core/Ajustes.h"
#include "core/Configuracion.h"
#include "core/Globales.h"
#include "core/Lanzador.h"
#include "core/ManejoError.h"
#include "core/Progreso.h"
#include "datos/AccesoDatos.h"
#include "platform/Codificacion.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/InfoEquipo.h"
#include "platform/Programa.h"
#include "datos/Traza.h"
#include "platform/Utilidades.h"
#include "tsql/MascaraClaves.h"
#include "tsql/TraductorArbol.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include "platform/Regional.h"
#include <QRegularExpression>

#include <optional>

namespace tamblor {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// The UTF-8 byte-order mark as the single-byte code page reads it.
const QString kMarcaUtf8Ansi = QStringLiteral("\u00EF\u00BB\u00BF");
// The UTF-16 one.
const QString kMarcaUtf16Ansi = QStringLiteral("\u00FF\u00FE");

// The system's short date and time are the program's regional forms.
QString FechaCorta(const QDate& d) { return FechaCortaRegional(d); }
QString HoraCorta(const QTime& t) { return HoraRegional(t); }

QString TituloPrograma() {
  return QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
}

}  // namespace

QStringList LineasScript(const QByteArray& contenido) {
  QString texto;
  if (contenido.startsWith("\xEF\xBB\xBF")) texto = QString::fromUtf8(contenido.mid(3));
  else texto = DecodificarAnsi(contenido);
  QStringList lineas;
  qsizetype inicio = 0;
  for (qsizetype i = 0; i < texto.size(); ++i) {
    const QChar c = texto[i];
    if (c != u'\r' && c != u'\n') continue;
    lineas << texto.mid(inicio, i - inicio);
    if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n') ++i;
    inicio = i + 1;
  }
  if (inicio < texto.size()) lineas << texto.mid(inicio);
  return lineas;
}

QString SinMarcaOrden(const QString& linea) {
  const QString t = linea.trimmed();
  if (t.startsWith(kMarcaUtf8Ansi)) return t.mid(3).trimmed();
  if (t.startsWith(QChar(0xFEFF))) return t.mid(1).trimmed();
  return linea;
}

namespace {

using traductor::TipoToken;
using traductor::Token;

// The tokens of a text as the translator reads them. A statement still being
// read may leave a literal, a quoted name or a comment open: it then runs to
// the end of the text. Empty when the text cannot be read at all.
std::optional<std::vector<Token>> Palabras(const QString& texto) {
  for (const char* cierre : {"", "'", "]", "\"", "*/", "*/*/", "*/*/*/*/"}) {
    try {
      return traductor::Tokenizar(texto + QLatin1String(cierre));
    } catch (const traductor::FalloTraduccion&) {
    }
  }
  return std::nullopt;
}

bool Es(const Token& t, const char* palabra) {
  return t.tipo == TipoToken::Palabra && t.texto.compare(QLatin1String(palabra), Qt::CaseInsensitive) == 0;
}

// A table name from token i on (base.esquema.tabla, brackets allowed): its
// last part, and the index after it.
std::pair<QString, size_t> NombreTabla(const std::vector<Token>& t, size_t i) {
  QString nombre;
  while (i < t.size() && (t[i].tipo == TipoToken::Palabra || t[i].tipo == TipoToken::Citado)) {
    nombre = t[i].texto;
    ++i;
    if (i < t.size() && t[i].tipo == TipoToken::Operador && t[i].texto == u'.') ++i;
    else break;
  }
  return {nombre, i};
}

bool Permitida(const QString& tabla, std::initializer_list<const char*> permitidas) {
  for (const char* p : permitidas)
    if (tabla.compare(QLatin1String(p), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The statement's words, whatever stands between them, drop or empty a
// table; every table a DROP TABLE names must be one of the work tables.
bool EliminaTabla(const std::vector<Token>& t) {
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (!Es(t[i + 1], "TABLE")) continue;
    if (Es(t[i], "TRUNCATE")) {
      const QString tabla = NombreTabla(t, i + 2).first;
      if (!tabla.isEmpty() && !Permitida(tabla, {"AC_VentasFormTStock", "MA_CUENTAS_SALDOS"})) return true;
    } else if (Es(t[i], "DROP")) {
      size_t j = i + 2;
      if (j + 1 < t.size() && Es(t[j], "IF") && Es(t[j + 1], "EXISTS")) j += 2;
      for (;;) {
        const auto [tabla, despues] = NombreTabla(t, j);
        if (tabla.isEmpty()) break;
        if (!Permitida(tabla, {"#TTEmp"})) return true;
        if (despues < t.size() && t[despues].tipo == TipoToken::Coma) j = despues + 1;
        else break;
      }
    }
  }
  return false;
}

bool EsNombre(const Token& t, const char* nombre) {
  return (t.tipo == TipoToken::Palabra || t.tipo == TipoToken::Citado) &&
         t.texto.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

bool EsMas(const Token& t) { return t.tipo == TipoToken::Operador && t.texto == u'+'; }

// The text a dynamic statement runs, when its argument is only literals
// joined by "+": joined as the translator joins them (quotes undone, the N
// prefix already dropped by the tokenizer). Empty when the argument holds
// anything else, which no one can read before it runs.
std::optional<QString> Unidos(const std::vector<Token>& t, size_t i, size_t fin) {
  QString texto;
  // Literal, "+", literal, ... in turn.
  for (bool literal = true; i < fin; ++i, literal = !literal) {
    if (literal && t[i].tipo == TipoToken::Cadena) texto += traductor::ContenidoCadena(t[i]);
    else if (literal || !EsMas(t[i])) return std::nullopt;
  }
  return texto;
}

// Where the argument of EXEC ( ... ) ends: its closing parenthesis, or the
// end of a statement still being read.
size_t FinParentesis(const std::vector<Token>& t, size_t i) {
  int nivel = 1;
  for (; i < t.size(); ++i) {
    if (t[i].tipo == TipoToken::Abre) ++nivel;
    else if (t[i].tipo == TipoToken::Cierra && --nivel == 0) return i;
  }
  return t.size();
}

// sp_executesql [@stmt =] 'literal' [+ 'literal' ...]: where the statement
// argument ends (at the first token that does not go on with it).
size_t FinArgumentoSp(const std::vector<Token>& t, size_t& i) {
  if (i + 1 < t.size() && t[i].tipo == TipoToken::Variable && t[i + 1].tipo == TipoToken::Operador &&
      t[i + 1].texto == u'=')
    i += 2;
  size_t j = i;
  if (j >= t.size() || t[j].tipo != TipoToken::Cadena) return std::min(j + 1, t.size());
  ++j;
  while (j + 1 < t.size() && EsMas(t[j]) && t[j + 1].tipo == TipoToken::Cadena) j += 2;
  // A "+" that does not go on with a literal: the argument holds more than literals.
  if (j < t.size() && EsMas(t[j])) return std::min(j + 2, t.size());
  return j;
}

bool Elimina(const QString& texto) {
  // The quick look first: most lines name none of these words.
  const bool palabras = texto.contains(QLatin1String("drop"), Qt::CaseInsensitive) ||
                        texto.contains(QLatin1String("truncate"), Qt::CaseInsensitive);
  // EXEC, EXECUTE and sp_executesql all hold it.
  const bool dinamico = texto.contains(QLatin1String("exec"), Qt::CaseInsensitive);
  if (!palabras && !dinamico) return false;
  const auto palabrasLeidas = Palabras(texto);
  if (!palabrasLeidas) return true;  // unreadable: asked for, never let through
  const std::vector<Token>& t = *palabrasLeidas;
  if (palabras && EliminaTabla(t)) return true;
  if (!dinamico) return false;
  // Dynamic SQL: EXEC or EXECUTE followed by "(", or a call of
  // sp_executesql. "EXEC procedure args" runs no text of its own.
  for (size_t i = 0; i < t.size(); ++i) {
    size_t desde = 0, fin = 0;
    if ((Es(t[i], "EXEC") || Es(t[i], "EXECUTE")) && i + 1 < t.size() && t[i + 1].tipo == TipoToken::Abre) {
      desde = i + 2;
      fin = FinParentesis(t, desde);
    } else if (EsNombre(t[i], "sp_executesql")) {
      desde = i + 1;
      fin = FinArgumentoSp(t, desde);
    } else {
      continue;
    }
    const std::optional<QString> ejecutado = Unidos(t, desde, fin);
    // What the joined text runs is guarded as a line is, EXECs within it too.
    if (!ejecutado || Elimina(*ejecutado)) return true;
  }
  return false;
}

}  // namespace

bool EsComandoEliminacion(const QString& linea) { return Elimina(linea); }

qsizetype InicioInsertInto(const QString& anterior, const QString& linea) {
  const qsizetype primera = linea.indexOf(QLatin1String("INSERT INTO"), 0, Qt::CaseInsensitive);
  if (primera < 0) return -1;
  // Read after what the statement holds so far: a literal or a comment
  // opened on an earlier line still covers this one.
  const auto palabras = Palabras(anterior + linea);
  if (!palabras) return -1;
  const qsizetype base = anterior.size();
  for (const Token& k : *palabras) {
    if (k.inicio < base || !Es(k, "INSERT")) continue;
    const qsizetype pos = k.inicio - base;
    if (linea.mid(pos, 11).compare(QLatin1String("INSERT INTO"), Qt::CaseInsensitive) == 0) return pos;
  }
  return -1;
}

QString ReemplazarTokens(const QString& sentencia, const QDateTime& ahora, const QString& baseDatos) {
  const QDate hoy = ahora.date();
  QString s = sentencia;
  s.replace(QLatin1String("<DATE>"), FechaCorta(hoy), Qt::CaseInsensitive);
  s.replace(QLatin1String("<NOW>"), FechaCorta(hoy) + u' ' + ahora.time().toString(QStringLiteral("HH:mm:ss")),
            Qt::CaseInsensitive);
  s.replace(QLatin1String("<DATE+YEAR>"), FechaCorta(hoy.addYears(1)), Qt::CaseInsensitive);
  s.replace(QLatin1String("<DATE-YEAR>"), FechaCorta(hoy.addYears(-1)), Qt::CaseInsensitive);
  s.replace(QLatin1String("<DATABASE>"), baseDatos.toUpper(), Qt::CaseInsensitive);
  return s;
}

QString VistaCuentas(bool confidencialidad) {
  if (confidencialidad)
    return QStringLiteral("CREATE VIEW dbo.SS_MA_CUENTAS ") + QStringLiteral(" AS ") +
           QStringLiteral(" SELECT MA_CUENTAS.* ") + QStringLiteral(" FROM MA_CUENTAS_USUARIOS INNER JOIN ") +
           QStringLiteral(" MA_CUENTAS ON  ") + QStringLiteral(" MA_CUENTAS_USUARIOS.Cuenta = MA_CUENTAS.CODIGO INNER  ") +
           QStringLiteral(" Join TA_USUARIOS ON ") +
           QStringLiteral(" MA_CUENTAS_USUARIOS.GrupoUser = TA_USUARIOS.Grupo  ") +
           QStringLiteral(" Where (TA_USUARIOS.Nombre = SYSTEM_USER)");
  return QStringLiteral("CREATE VIEW dbo.SS_MA_CUENTAS ") + QStringLiteral(" AS ") + QStringLiteral(" SELECT * ") +
         QStringLiteral(" FROM MA_CUENTAS");
}

QString NombreLogScript(const QTime& inicio) {
  return QStringLiteral("Script") + QString::number(inicio.hour()) + QString::number(inicio.minute()) +
         QString::number(inicio.second()) + QStringLiteral(".TXT");
}

QString CarpetaTemporalScripts() { return CarpetaTemporalErrores(); }

QString LineasLogScript(const QDateTime& cuando, long nativo, const QString& descripcion, const QString& sentencia) {
  const QString asteriscos(112, u'*');
  return asteriscos + kCRLF + FechaCorta(cuando.date()) + QStringLiteral(" - ") + HoraCorta(cuando.time()) + kCRLF +
         QStringLiteral("  Error ") + QString::number(nativo) + u' ' + EnmascararClaves(descripcion) + kCRLF +
         asteriscos + kCRLF +
         EnmascararClaves(sentencia) + kCRLF + asteriscos + kCRLF;
}

bool ErrorNoRegistrado(long nativo) {
  for (long n : {208L, 1779L, 1781L, 1913L, 2714L, 2729L})
    if (nativo == n) return true;
  return false;
}

namespace {

// One run of a script: its files, its statement list and its flags.
class CorridaScript {
 public:
  CorridaScript(const QString& archivo, QWidget* frm, const QString& filtro, bool& permitido, bool porLotes)
      : archivo_(archivo), frm_(frm), filtro_(filtro), permitido_(permitido), porLotes_(porLotes) {}

  void Ejecutar();

 private:
  ErroresADO& Errores() { return gConexion().ConexionADO().Errors(); }
  void Estado(const QString& texto) { MostrarEstado(Variante(), texto, Variante(), frm_); }
  bool Abrir();
  bool Guardia(const QString& linea);
  // The statement or batch being read.
  const QString& Actual() const { return porLotes_ ? lote_ : lista_.last(); }
  void EnviarAlInstante(const QString& sql);
  void FallaAlInstante(const QString& sql);
  void Registrar(const QString& sql);
  void LineaSentencias(const QString& linea);
  void LineaLotes(const QString& linea);
  void Ciclos();

  QString archivo_;
  QWidget* frm_;
  QString filtro_;
  bool& permitido_;
  bool porLotes_;

  QString rutaLog_;
  QStringList lineas_;
  QStringList lista_{QString()};
  QString lote_;
  bool hayErrores_ = false;
  bool mostrarErrores_ = true;
  bool primero_ = true;
  bool confidencialidad_ = false;
};

bool CorridaScript::Abrir() {
  const Manejador manejador = ManejadorError(QStringLiteral("Ejecutar"));
  return EjecutarPasos(
      {
          [&] { rutaLog_ = CarpetaTemporalScripts() + NombreLogScript(QTime::currentTime()); },
          [&] {
            if (archivo_.contains(QLatin1String("VISTAS"), Qt::CaseInsensitive))
              confidencialidad_ = Cfg(QStringLiteral("SS_Confidencialidad"))
                                      .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
          },
          [&] {
            // Opened for appending at the start: a run without failures
            // leaves an empty log.
            QFile log(rutaLog_);
            if (!log.open(QIODevice::Append))
              throw Error(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + rutaLog_);
          },
          [&] {
            QFile script(archivo_);
            if (!script.exists()) throw Error(53, QStringLiteral("No se encontró el archivo: ") + archivo_);
            if (!script.open(QIODevice::ReadOnly))
              throw Error(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + archivo_);
            lineas_ = LineasScript(script.readAll());
          },
      },
      manejador);
}

bool CorridaScript::Guardia(const QString& linea) {
  // The statement read so far and this line: the words of one command may
  // stand on several lines.
  if (permitido_ || !EsComandoEliminacion(Actual() + linea)) return true;
  const QString respuesta =
      dialogos().Entrada(QStringLiteral("Ingresa la Clave para permitir ejecutar este comando..") + kCRLF + linea,
                         QStringLiteral("Atencion"), QString(), true);
  if (!respuesta.isEmpty() && respuesta.compare(gAjustes().claveScript, Qt::CaseInsensitive) == 0) {
    permitido_ = true;
    return true;
  }
  MsgBox(QStringLiteral("SE HA DETECTADO UN COMANDO DE ELIMINACION DE TABLA... NO ESTA PERMITIDO LA EJECUCION DE "
                        "ESTOS COMANDOS...") +
             kCRLF + QStringLiteral("OPERACION ABORTADA!!!"),
         mb::Critical + mb::OKOnly, QStringLiteral("ATENCION!"));
  return false;
}

void CorridaScript::Registrar(const QString& sql) {
  if (Errores().Count() == 0) return;
  const ErrorADO& e = Errores().Item(0);
  if (ErrorNoRegistrado(e.NativeError)) return;
  EscribirArchivoAnsi(rutaLog_, LineasLogScript(QDateTime::currentDateTime(), e.NativeError, e.Description, sql), true);
  hayErrores_ = true;
}

void CorridaScript::FallaAlInstante(const QString& sql) {
  if (Errores().Count() == 0) return;
  if (mostrarErrores_) {
    const int r = MsgBox(QStringLiteral("Ocurrio el siguiente error ") + EnmascararClaves(Errores().Item(0).Description) + kCRLF +
                             QStringLiteral("- De continuar los errores, desea seguir visualizandolos?"),
                         mb::YesNo, QStringLiteral("Atencion"));
    if (r == mb::No) mostrarErrores_ = false;
  }
  Registrar(sql);
  Estado(QStringLiteral("Ejecutando... ERROR"));
  Errores().Clear();
}

void CorridaScript::EnviarAlInstante(const QString& sql) {
  Errores().Clear();
  gConexion().EjecutarSQL(sql);
  FallaAlInstante(sql);
}

void CorridaScript::LineaSentencias(const QString& linea) {
  const QString t = linea.trimmed();
  if (t.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0 || t == QLatin1String("/")) {
    lista_ << QString();
  } else if (!t.isEmpty()) {
    lista_.last() += linea + kCRLF;
  }
  BombearEventos();
}

void CorridaScript::LineaLotes(const QString& linea) {
  if (linea.trimmed().startsWith(QLatin1String("go"), Qt::CaseInsensitive)) return;
  if (linea.left(13).compare(QLatin1String("IF NOT EXISTS"), Qt::CaseInsensitive) == 0 && !primero_) {
    QString sql = lote_;
    sql.remove(u'\r');
    sql.remove(u'\n');
    EnviarAlInstante(sql);
    lote_ = linea + kCRLF;
  } else if (!linea.trimmed().isEmpty()) {
    lote_ += linea + kCRLF;
  }
  BombearEventos();
  Estado(QStringLiteral("Ejecutando... ") + gUtil().RecortarTexto(linea, 100));
  primero_ = false;
}

void CorridaScript::Ciclos() {
  const QString base = gConexion().BaseDatos();
  const bool reescribirVista = archivo_.contains(QLatin1String("VISTAS"), Qt::CaseInsensitive) ||
                               archivo_.contains(QLatin1String("COMPLETO"), Qt::CaseInsensitive);
  const int ultimo = static_cast<int>(lista_.size()) - 1;
  for (int ciclo = 1; ciclo <= 20; ++ciclo) {
    bool huboError = false;
    for (int i = 0; i <= ultimo; ++i) {
      // From here on a failure of the routine itself is passed over.
      try {
        QString sql = ReemplazarTokens(lista_[i], QDateTime::currentDateTime(), base);
        BombearEventos();
        if (!filtro_.isEmpty() && !sql.contains(filtro_, Qt::CaseInsensitive)) continue;
        if (reescribirVista && sql.contains(QLatin1String("CREATE VIEW dbo.SS_MA_CUENTAS"), Qt::CaseInsensitive))
          sql = VistaCuentas(confidencialidad_);
        Estado(QStringLiteral("Ciclo: ") + QString::number(ciclo) + u'(' + QString::number(i) +
               QStringLiteral(" de ") + QString::number(ultimo) + u')');
        const bool enviar = !sql.contains(kMarcaUtf16Ansi) &&
                            (ciclo == 1 ? !sql.contains(QLatin1String("FMT_ESTADISTICAFH"), Qt::CaseInsensitive)
                                        : !sql.contains(QLatin1String("drop "), Qt::CaseInsensitive)) &&
                            !sql.trimmed().isEmpty();
        if (enviar) {
          Errores().Clear();
          gConexion().EjecutarSQL(sql);
          Registrar(sql);
        }
        if (!huboError && Errores().Count() > 0 && Errores().Item(0).NativeError != 208) huboError = true;
        Errores().Clear();
        BombearEventos();
      } catch (...) {
      }
    }
    if (!huboError) break;
  }
}

void CorridaScript::Ejecutar() {
  if (!Abrir()) return;
  // What an earlier statement left in the list is not this script's.
  Errores().Clear();

  for (const QString& cruda : lineas_) {
    const QString linea = SinMarcaOrden(cruda);
    if (linea.trimmed().startsWith(QLatin1String("--"))) continue;
    Estado(QStringLiteral("Analizando Script ") + QString::number(porLotes_ ? 0 : lista_.size() - 1));
    // Every line is guarded, also one that is sent at once.
    if (!Guardia(linea)) return;
    const qsizetype insert = InicioInsertInto(Actual(), linea);
    if (insert >= 0) {
      EnviarAlInstante(linea.mid(insert));
      continue;
    }
    if (porLotes_) LineaLotes(linea);
    else LineaSentencias(linea);
  }

  if (porLotes_) {
    if (!lote_.trimmed().isEmpty()) {
      QString sql = lote_;
      sql.remove(u'\r');
      sql.remove(u'\n');
      Errores().Clear();
      gConexion().EjecutarSQL(sql);
      if (Errores().Count() > 0) {
        MsgBox(EnmascararClaves(Errores().Item(0).Description), mb::OKOnly);
        Registrar(sql);
        Errores().Clear();
      }
    }
  } else {
    Errores().Clear();
    gConexion().EjecutarSQL(QStringLiteral("SET NOCOUNT ON"));
    if (Errores().Count() > 0) {
      MsgBox(EnmascararClaves(Errores().Item(0).Description), mb::OKOnly);
      Errores().Clear();
    }
    Ciclos();
  }

  if (hayErrores_ && gParametroAdicional.compare(QLatin1String("Automatica"), Qt::CaseInsensitive) != 0) {
    MsgBox(QStringLiteral("Se detectaron errores, consulte el archivo ") + rutaLog_, mb::OKOnly, TituloPrograma());
    AbrirArchivo(rutaLog_, true);
  }
}

}  // namespace

void EjecutarScript(const QString& archivo, QWidget* frmStatus, const QString& filtro, bool& bPermitido,
                    bool bPorLotes) {
  if (archivo.isEmpty()) return;
  CorridaScript(archivo, frmStatus, filtro, bPermitido, bPorLotes).Ejecutar();
}

}  // namespace tamblor
