#include "tsql/TraductorTSql.h"
#include "tsql/MascaraClaves.h"

#include "tsql/TraductorArbol.h"
#include "tsql/TraductorReglas.h"
#include "tsql/TraductorFormas.h"
#include "tsql/TraductorTipos.h"
#include "tsql/FormaSentencia.h"

#include <cstring>
#include <QHash>

#include <atomic>
#include <list>
#include <memory>
#include <optional>
#include <mutex>
#include <utility>

namespace tamblor {

using namespace traductor;

namespace {

// One batch's translation: what it is told, as its own DDL leaves it so far.
struct Traduccion {
  ContextoTraduccion contexto;
  bool ventanas = true;  // the paged grid's window read as LIMIT/OFFSET
};

bool EsClave(const Token& t, const char* palabra) {
  return t.tipo == TipoToken::Palabra && IgualSinCaso(t.texto, QLatin1StringView(palabra));
}

bool ClaveEn(const Token& t, std::initializer_list<const char*> lista) {
  return t.tipo == TipoToken::Palabra && EnLista(t.texto, lista);
}

// Words that begin a statement when they stand at the top level.
bool EsInicio(const Token& t) {
  static const ConjuntoPalabras kInicios{
      "SELECT", "INSERT", "UPDATE", "DELETE", "BEGIN", "COMMIT", "ROLLBACK", "SAVE", "SET", "CREATE",
      "ALTER", "DROP", "EXEC", "EXECUTE", "USE", "DECLARE", "IF", "PRINT", "GRANT", "DENY", "REVOKE",
      "TRUNCATE", "WHILE", "RETURN", "RAISERROR", "OPEN", "FETCH", "CLOSE", "DEALLOCATE", "WAITFOR",
      "GOTO", "BREAK", "CONTINUE", "BACKUP", "RESTORE", "DBCC", "CHECKPOINT", "MERGE", "THROW", "WITH"};
  return t.tipo == TipoToken::Palabra && kInicios.Contiene(t.texto);
}

// ---- splitting a batch ------------------------------------------------------------

struct Tramo {
  size_t desde, hasta;
};

class Divisor {
 public:
  explicit Divisor(const std::vector<Token>& t) : t_(t) {}

  std::vector<Tramo> Dividir() {
    const size_t n = t_.size();
    for (size_t i = 0; i < n; ++i) {
      const Token& k = t_[i];
      if (EsGo(i)) {
        Cerrar(i);
        continue;
      }
      if (k.tipo == TipoToken::PuntoYComa && prof_ == 0 && bloque_ == 0 && clase_ != Clase::Rutina) {
        Cerrar(i);
        continue;
      }
      if (!abierto_) {
        Abrir(i);
      } else if (prof_ == 0 && EsInicio(k)) {
        // Continua observes the word itself when the statement goes on.
        if (!Continua(i)) {
          Cerrar(i);
          Abrir(i);
        }
      } else if (prof_ == 0 && k.tipo == TipoToken::Palabra) {
        Observar(i);
      }
      if (k.tipo == TipoToken::Abre) ++prof_;
      if (k.tipo == TipoToken::Cierra && prof_ > 0) --prof_;
    }
    Cerrar(n);
    return tramos_;
  }

 private:
  enum class Clase { Otra, Select, Insert, Update, Permiso, Si, Bloque, Rutina };

  bool EsGo(size_t i) const {
    return EsClave(t_[i], "GO") && (i == 0 || t_[i].salto) && (i + 1 == t_.size() || t_[i + 1].salto);
  }

  // WITH name [(columns)] AS: a common table expression, not a hint.
  bool EsCte(size_t i) const {
    if (!EsClave(t_[i], "WITH") || i + 2 >= t_.size()) return false;
    if (t_[i + 1].tipo != TipoToken::Palabra && t_[i + 1].tipo != TipoToken::Citado) return false;
    if (ClaveEn(t_[i + 1], {"SCHEMABINDING", "ENCRYPTION", "VIEW_METADATA", "CHECK", "NOCHECK", "TIES", "EXECUTE",
                            "RECOMPILE", "NATIVE_COMPILATION", "RETURNS"}))
      return false;
    size_t j = i + 2;
    if (t_[j].tipo == TipoToken::Abre) {
      int nivel = 0;
      for (; j < t_.size(); ++j) {
        if (t_[j].tipo == TipoToken::Abre) ++nivel;
        if (t_[j].tipo == TipoToken::Cierra && --nivel == 0) break;
      }
      ++j;
    }
    return j < t_.size() && EsClave(t_[j], "AS");
  }

  void Abrir(size_t i) {
    cte_ = false;
    abierto_ = true;
    desde_ = i;
    prof_ = 0;
    bloque_ = 0;
    casos_ = 0;
    FijarClase(i);
    Observar(i);
  }

  void Cerrar(size_t i) {
    if (abierto_ && i > desde_) tramos_.push_back({desde_, i});
    abierto_ = false;
  }

  void FijarClase(size_t i) {
    vioSet_ = vioSelect_ = vioValues_ = vioTo_ = false;
    const Token& k = t_[i];
    clase_ = Clase::Otra;
    if (EsClave(k, "SELECT")) clase_ = Clase::Select;
    else if (EsClave(k, "INSERT")) clase_ = Clase::Insert;
    else if (EsClave(k, "UPDATE")) clase_ = Clase::Update;
    else if (ClaveEn(k, {"GRANT", "DENY", "REVOKE"})) clase_ = Clase::Permiso;
    else if (EsClave(k, "IF")) clase_ = Clase::Si;
    else if (EsClave(k, "BEGIN") && !(i + 1 < t_.size() && ClaveEn(t_[i + 1], {"TRAN", "TRANSACTION", "DISTRIBUTED"})))
      clase_ = Clase::Bloque;
    else if (ClaveEn(k, {"CREATE", "ALTER"})) {
      size_t j = i + 1;
      if (j + 1 < t_.size() && EsClave(t_[j], "OR") && EsClave(t_[j + 1], "ALTER")) j += 2;
      if (j < t_.size() && ClaveEn(t_[j], {"PROCEDURE", "PROC", "FUNCTION", "TRIGGER"})) clase_ = Clase::Rutina;
    }
  }

  void Observar(size_t i) {
    const Token& k = t_[i];
    if (EsClave(k, "WITH") && EsCte(i)) cte_ = true;
    if (EsClave(k, "SET")) vioSet_ = true;
    else if (EsClave(k, "SELECT")) vioSelect_ = true;
    else if (EsClave(k, "VALUES")) vioValues_ = true;
    else if (EsClave(k, "TO")) vioTo_ = true;
    else if (EsClave(k, "CASE")) ++casos_;
    else if (EsClave(k, "END")) {
      if (casos_ > 0) --casos_;
      else if (bloque_ > 0) --bloque_;
    } else if (EsClave(k, "BEGIN") &&
               !(i + 1 < t_.size() && ClaveEn(t_[i + 1], {"TRAN", "TRANSACTION", "DISTRIBUTED"})) &&
               (clase_ == Clase::Bloque || bloque_ > 0)) {
      ++bloque_;
    }
  }

  // Whether the statement word at i continues the open statement.
  bool Continua(size_t i) {
    const Token& k = t_[i];
    const Token& previo = t_[i - 1];
    if (clase_ == Clase::Rutina || bloque_ > 0) {
      Observar(i);
      return true;
    }
    auto seguir = [&](bool cuerpo) {
      if (cuerpo) FijarClase(i);
      Observar(i);
      return true;
    };
    // A hint WITH (NOLOCK), WITH CHECK, WITH TIES: no statement.
    if (EsClave(k, "WITH") && !EsCte(i)) return seguir(false);
    // The statement after the common table expressions.
    if (cte_ && previo.tipo == TipoToken::Cierra && ClaveEn(k, {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE"})) {
      cte_ = false;
      return seguir(true);
    }
    // CREATE OR ALTER; OFFSET n ROWS FETCH NEXT m ROWS ONLY; INNER MERGE JOIN.
    if (EsClave(k, "ALTER") && EsClave(previo, "OR")) return seguir(false);
    // DROP TABLE IF EXISTS t: the IF belongs to the DROP.
    if (EsClave(k, "IF") && i + 1 < t_.size() && EsClave(t_[i + 1], "EXISTS") &&
        ClaveEn(previo, {"TABLE", "VIEW", "INDEX", "PROCEDURE", "PROC", "FUNCTION", "TRIGGER"}))
      return seguir(false);
    if (EsClave(k, "ALTER") && i + 1 < t_.size() && EsClave(t_[i + 1], "COLUMN")) return seguir(false);
    if (EsClave(k, "FETCH") && ClaveEn(previo, {"ROW", "ROWS"})) return seguir(false);
    if (EsClave(k, "MERGE") && ClaveEn(previo, {"INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS"})) return seguir(false);
    if (ClaveEn(previo, {"ELSE"})) return seguir(true);
    if (ClaveEn(previo, {"AS", "UNION", "ALL", "EXCEPT", "INTERSECT", "THEN", "FOR"})) return seguir(false);
    if (EsClave(previo, "ON") && ClaveEn(k, {"DELETE", "UPDATE"})) return seguir(false);
    // ALTER TABLE T DROP COLUMN / CONSTRAINT: no statement begins so.
    if (EsClave(k, "DROP") && i + 1 < t_.size() && ClaveEn(t_[i + 1], {"COLUMN", "CONSTRAINT"})) return seguir(false);
    if (EsClave(k, "SET") && i >= 2 && ClaveEn(previo, {"DELETE", "UPDATE"}) && EsClave(t_[i - 2], "ON"))
      return seguir(false);
    if (clase_ == Clase::Insert && (EsClave(k, "SELECT") || ClaveEn(k, {"EXEC", "EXECUTE"})) && !vioSelect_ &&
        !vioValues_)
      return seguir(false);
    if (clase_ == Clase::Update && EsClave(k, "SET") && !vioSet_) return seguir(false);
    if (clase_ == Clase::Permiso && !vioTo_) return seguir(false);
    if (clase_ == Clase::Si) {
      // The body of IF: from here on the statement follows the body's rules.
      FijarClase(i);
      Observar(i);
      return true;
    }
    return false;
  }

  const std::vector<Token>& t_;
  std::vector<Tramo> tramos_;
  bool abierto_ = false;
  size_t desde_ = 0;
  int prof_ = 0, bloque_ = 0, casos_ = 0;
  Clase clase_ = Clase::Otra;
  bool vioSet_ = false, vioSelect_ = false, vioValues_ = false, vioTo_ = false;
  bool cte_ = false;  // a WITH x AS (...) waits for its statement
};

// ---- one statement ------------------------------------------------------------------

SentenciaSqlite Especial(SentenciaSqlite::Clase clase, QStringList argumentos = {}) {
  SentenciaSqlite s;
  s.clase = clase;
  s.argumentos = std::move(argumentos);
  return s;
}

SentenciaSqlite Sql(const QString& texto) {
  SentenciaSqlite s;
  s.sql = texto;
  return s;
}

// A statement of the DDL rules, or the index that lets a unique key hold one
// NULL: that one is made only when its key was (a CREATE that failed makes
// none) and it is not there yet, after the statements before it ran.
void AgregarDdl(std::vector<SentenciaSqlite>& r, const QString& texto, bool conIndice) {
  static const QLatin1StringView kInicio("CREATE UNIQUE INDEX \"");
  const QString fin = QLatin1StringView(kSufijoNulos) + QStringLiteral("\" ON ");
  const qsizetype f = texto.indexOf(fin);
  if (!texto.startsWith(kInicio) || f < 0) {
    r.push_back(Sql(texto));
    return;
  }
  const QString companera = texto.mid(kInicio.size(), f + fin.size() - 5 - kInicio.size()).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  const QString clave = companera.left(companera.size() - static_cast<qsizetype>(std::strlen(kSufijoNulos)));
  const auto hay = [](const QString& nombre, const char* tipo) {
    return QStringLiteral("EXISTS (SELECT 1 FROM sqlite_schema WHERE type = '%1' AND name = %2 UNION ALL SELECT 1 FROM "
                          "sqlite_temp_schema WHERE type = '%1' AND name = %2)")
        .arg(QLatin1StringView(tipo), CadenaSql(nombre));
  };
  SentenciaSqlite condicion = Especial(SentenciaSqlite::Clase::SinEfecto);
  condicion.condicion = QStringLiteral("SELECT NOT ") + hay(companera, "index") +
                        (conIndice ? QStringLiteral(" AND ") + hay(clave, "index") : QString());
  r.push_back(condicion);
  SentenciaSqlite companeraSql = Sql(texto);
  companeraSql.guardas.push_back(1);
  r.push_back(companeraSql);
}

[[noreturn]] void NoSoportada(const QString& que) {
  Rehusar(QStringLiteral("La sentencia %1").arg(que));
}

// A name as written, without brackets or quotes.
QString NombreSimple(const Nodo& n) {
  if (n.Es(TipoToken::Cadena)) return ContenidoCadena(n.tok);
  return n.tok.texto;
}

// The value of an argument of EXEC: a literal unquoted, a word as written.
QString ValorArgumento(const Secuencia& a) {
  size_t i = 0;
  if (a.size() >= 3 && a[0].Es(TipoToken::Variable) && a[1].EsOperador(QLatin1StringView("="))) i = 2;
  if (i >= a.size()) return {};
  const Nodo& n = a[i];
  if (n.Es(TipoToken::Cadena)) return ContenidoCadena(n.tok);
  if (n.EsPalabra(QLatin1StringView("NULL"))) return {};
  QString r;
  for (size_t k = i; k < a.size(); ++k)
    if (a[k].EsHoja()) r += a[k].tok.texto;
  return r;
}

// `leidos`: the batch's tokens when they are read already.
void TraducirEn(const QString& lote, std::vector<SentenciaSqlite>& salida, Traduccion& tr,
                const std::vector<Token>* leidos = nullptr);

// A text made from part of the batch: the places of its ? marks are its own.
void TraducirAparte(const QString& texto, std::vector<SentenciaSqlite>& salida, Traduccion& tr) {
  const auto parametros = std::exchange(tr.contexto.parametrosEn, {});
  struct Volver {
    Traduccion& tr;
    QHash<qsizetype, TipoSql> parametros;
    ~Volver() { tr.contexto.parametrosEn = std::move(parametros); }
  } volver{tr, parametros};
  TraducirEn(texto, salida, tr);
}

std::vector<SentenciaSqlite> Ejecutar(Secuencia& s, Traduccion& tr) {
  // EXEC [base.][dbo.]procedure args | EXEC ('dynamic sql')
  size_t i = 0;
  if (s[0].EsPalabra(QLatin1StringView("EXEC")) || s[0].EsPalabra(QLatin1StringView("EXECUTE"))) i = 1;
  if (i < s.size() && s[i].EsGrupo()) {
    QString texto;
    for (const Nodo& n : s[i].hijos) {
      if (n.Es(TipoToken::Cadena)) texto += ContenidoCadena(n.tok);
      else if (!n.EsOperador(QLatin1StringView("+"))) NoSoportada(QStringLiteral("EXEC con una expresión"));
    }
    std::vector<SentenciaSqlite> r;
    TraducirAparte(texto, r, tr);
    return r;
  }
  if (i < s.size() && s[i].Es(TipoToken::Variable)) NoSoportada(QStringLiteral("EXEC @variable"));
  // The procedure's name is the last part of a dotted chain.
  QString procedimiento;
  size_t j = i;
  while (j < s.size() && (s[j].EsNombre() || s[j].EsOperador(QLatin1StringView(".")))) {
    if (s[j].EsNombre()) procedimiento = s[j].tok.texto;
    ++j;
  }
  if (procedimiento.isEmpty()) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("EXEC")});
  Secuencia resto(s.begin() + static_cast<long>(j), s.end());
  QStringList argumentos;
  for (const Secuencia& a : Argumentos(resto)) argumentos << ValorArgumento(a);
  const QString p = procedimiento.toLower();
  if (p == u"sp_addlogin") return {Especial(SentenciaSqlite::Clase::AgregarLogin, argumentos)};
  static const char* sinEfecto[] = {"sp_grantdbaccess",   "sp_addsrvrolemember", "sp_addrolemember", "sp_defaultdb",
                                    "sp_droplogin",       "sp_dropuser",         "sp_revokedbaccess", "sp_changedbowner",
                                    "sp_password",        "sp_adduser",          "sp_droprolemember", "sp_dropsrvrolemember",
                                    "sp_defaultlanguage", "sp_grantlogin",       "sp_change_users_login", "sp_dboption"};
  for (const char* n : sinEfecto)
    if (p == QLatin1StringView(n)) return {Especial(SentenciaSqlite::Clase::SinEfecto, argumentos)};
  throw FalloTraduccion(QStringLiteral("No se encontró el procedimiento almacenado '%1'.").arg(procedimiento), 2812);
}

std::vector<SentenciaSqlite> TraducirSentencia(Secuencia& s, Traduccion& tr);

// IF: the generated-script guard whose condition tests the very object the
// statement creates or drops becomes CREATE ... IF NOT EXISTS / DROP ... IF
// EXISTS; any other condition is evaluated when the batch runs, and the
// statements of each branch run or are skipped by it.
bool EsPalabraDeBloque(const Nodo& n, const char* p) {
  return n.EsPalabra(QLatin1StringView(p));
}

// The end of a BEGIN ... END block that starts at i (one past END).
size_t FinDeBloque(const Secuencia& s, size_t i) {
  int nivel = 0;
  for (size_t k = i; k < s.size(); ++k) {
    if (EsPalabraDeBloque(s[k], "BEGIN") &&
        !(k + 1 < s.size() && (s[k + 1].EsPalabra(QLatin1StringView("TRAN")) ||
                               s[k + 1].EsPalabra(QLatin1StringView("TRANSACTION")) ||
                               s[k + 1].EsPalabra(QLatin1StringView("TRY")) ||
                               s[k + 1].EsPalabra(QLatin1StringView("CATCH")))))
      ++nivel;
    else if (EsPalabraDeBloque(s[k], "END") && --nivel == 0)
      return k + 1;
  }
  throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("BEGIN")});
}

// The name of the object a CREATE or DROP names, and its kind.
bool ObjetoDeSentencia(const Secuencia& c, QString& clase, QString& nombre) {
  size_t i = 1;
  while (i < c.size() && (c[i].EsPalabra(QLatin1StringView("UNIQUE")) || c[i].EsPalabra(QLatin1StringView("CLUSTERED")) ||
                          c[i].EsPalabra(QLatin1StringView("NONCLUSTERED"))))
    ++i;
  if (i >= c.size() || !c[i].Es(TipoToken::Palabra)) return false;
  clase = c[i].tok.texto.toUpper();
  if (clase == u"PROC") clase = QStringLiteral("PROCEDURE");
  ++i;
  if (i + 1 < c.size() && c[i].EsPalabra(QLatin1StringView("IF")) && c[i + 1].EsPalabra(QLatin1StringView("EXISTS"))) i += 2;
  const size_t fin = LeerNombre(c, i, nombre);
  if (nombre.isEmpty()) return false;
  if (c[0].EsPalabra(QLatin1StringView("DROP")) && fin != c.size() && !(clase == u"INDEX" && c[fin].EsPalabra(QLatin1StringView("ON"))))
    return false;  // more than one object
  return true;
}

std::vector<SentenciaSqlite> IfExistsDeScript(Secuencia& cuerpo, bool crear, Traduccion& tr) {
  std::vector<SentenciaSqlite> r = TraducirSentencia(cuerpo, tr);
  const QString guarda = crear ? QStringLiteral(" IF NOT EXISTS") : QStringLiteral(" IF EXISTS");
  for (SentenciaSqlite& t : r) {
    if (t.clase != SentenciaSqlite::Clase::Sql) continue;
    if (t.sql.contains(QLatin1StringView(" IF EXISTS"), Qt::CaseInsensitive)) continue;
    if (crear && !t.sql.startsWith(QLatin1StringView("CREATE"), Qt::CaseInsensitive)) continue;  // written to run twice
    // After TABLE, VIEW, INDEX or TRIGGER, the first of them in the text.
    long pos = -1;
    for (const Token& k : Tokenizar(t.sql))
      if (k.tipo == TipoToken::Palabra && (ClaveEn(k, {"TABLE", "VIEW", "INDEX", "TRIGGER"}))) {
        pos = k.fin;
        break;
      }
    if (pos < 0) NoSoportada(QStringLiteral("IF"));
    t.sql.insert(pos, guarda);
  }
  return r;
}

// The statements of one branch: a BEGIN ... END block or one statement.
std::vector<SentenciaSqlite> Rama(Secuencia parte, Traduccion& tr) {
  std::vector<SentenciaSqlite> r;
  if (parte.empty()) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("IF")});
  parte.front().tok.espacio = false;
  if (parte.front().EsPalabra(QLatin1StringView("BEGIN"))) {
    Secuencia dentro(parte.begin() + 1, parte.end() - 1);
    TraducirAparte(Imprimir(dentro), r, tr);
  } else {
    r = TraducirSentencia(parte, tr);
  }
  return r;
}

std::vector<SentenciaSqlite> Si(Secuencia& s, Traduccion& tr) {
  // The condition runs to the first word that begins a statement.
  size_t b = 1;
  while (b < s.size() && !(s[b].Es(TipoToken::Palabra) && EsInicio(s[b].tok))) ++b;
  if (b == 1 || b >= s.size())
    throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("IF")});
  Secuencia condicion(s.begin() + 1, s.begin() + static_cast<long>(b));
  // THEN part, and ELSE part if any.
  size_t finEntonces = s.size();
  if (s[b].EsPalabra(QLatin1StringView("BEGIN")) && !(b + 1 < s.size() && ClaveEn(s[b + 1].tok, {"TRAN", "TRANSACTION"}))) {
    finEntonces = FinDeBloque(s, b);
  } else {
    // An ELSE belongs to the nearest IF before it that has none yet.
    int pendientes = 0;
    for (size_t k = b; k < s.size(); ++k) {
      if (s[k].EsPalabra(QLatin1StringView("BEGIN")) &&
          !(k + 1 < s.size() && ClaveEn(s[k + 1].tok, {"TRAN", "TRANSACTION"}))) {
        k = FinDeBloque(s, k) - 1;
      } else if (s[k].EsPalabra(QLatin1StringView("IF"))) {
        ++pendientes;
      } else if (s[k].EsPalabra(QLatin1StringView("ELSE"))) {
        if (pendientes == 0) {
          finEntonces = k;
          break;
        }
        --pendientes;
      }
    }
  }
  Secuencia entonces(s.begin() + static_cast<long>(b), s.begin() + static_cast<long>(finEntonces));
  Secuencia sino;
  if (finEntonces < s.size()) {
    if (!s[finEntonces].EsPalabra(QLatin1StringView("ELSE")))
      throw FalloTraduccion(Condicion::Sintaxis, {s[finEntonces].tok.texto});
    sino.assign(s.begin() + static_cast<long>(finEntonces) + 1, s.end());
  }

  bool existe = true;
  const auto prueba = LeerPruebaDeExistencia(condicion, existe);
  if (prueba && sino.empty() && !entonces.empty()) {
    const bool crear = entonces[0].EsPalabra(QLatin1StringView("CREATE"));
    const bool borrar = entonces[0].EsPalabra(QLatin1StringView("DROP"));
    QString clase, nombre;
    if ((crear || borrar) && crear != existe && ObjetoDeSentencia(entonces, clase, nombre) &&
        nombre.compare(prueba->nombre, Qt::CaseInsensitive) == 0) {
      const bool objeto = prueba->tipo == Existencia::Tipo::Objeto &&
                          (clase == u"TABLE" || clase == u"VIEW" || clase == u"PROCEDURE" || clase == u"FUNCTION" ||
                           clase == u"TRIGGER");
      const bool indice = prueba->tipo == Existencia::Tipo::Indice && clase == u"INDEX";
      if (objeto || indice) {
        entonces.front().tok.espacio = false;
        return IfExistsDeScript(entonces, crear, tr);
      }
    }
  }

  // Evaluated when the batch runs.
  ConsultasDeCatalogo(condicion);
  Nodo caso;
  caso.clase = Nodo::Clase::Caso;
  caso.tok.tipo = TipoToken::Palabra;
  caso.tok.texto = QStringLiteral("CASE");
  caso.tok.espacio = true;
  caso.hijos.push_back(Palabra(QStringLiteral("WHEN")));
  for (Nodo& n : condicion) caso.hijos.push_back(std::move(n));
  if (caso.hijos.size() > 1) caso.hijos[1].tok.espacio = true;
  for (const char* p : {"THEN", "1", "ELSE", "0"})
    caso.hijos.push_back(p[0] >= '0' && p[0] <= '9' ? Hoja(TipoToken::Numero, QString::fromLatin1(p)) : Palabra(QString::fromLatin1(p)));
  Secuencia consulta{Palabra(QStringLiteral("SELECT"), false), std::move(caso)};
  ReglasDml(consulta, tr.contexto, tr.ventanas);
  SentenciaSqlite evaluar = Especial(SentenciaSqlite::Clase::SinEfecto);
  evaluar.condicion = Imprimir(consulta);
  std::vector<SentenciaSqlite> r{evaluar};
  // Each statement of a branch runs under this condition (an IF inside
  // keeps its own as well: its statements stay together after it).
  for (SentenciaSqlite& t : Rama(std::move(entonces), tr)) {
    t.guardas.push_back(static_cast<int>(r.size()));
    r.push_back(std::move(t));
  }
  if (!sino.empty())
    for (SentenciaSqlite& t : Rama(std::move(sino), tr)) {
      t.guardas.push_back(-static_cast<int>(r.size()));
      r.push_back(std::move(t));
    }
  return r;
}

// SELECT ... INTO name FROM ...: the name, and the statement without it.
std::optional<QString> QuitarInto(Secuencia& s) {
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i].EsPalabra(QLatin1StringView("FROM")) || s[i].EsPalabra(QLatin1StringView("UNION"))) return std::nullopt;
    if (!s[i].EsPalabra(QLatin1StringView("INTO"))) continue;
    QString nombre;
    const size_t j = LeerNombre(s, i + 1, nombre);
    if (nombre.isEmpty()) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("INTO")});
    s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(j));
    if (i < s.size() && s[i].EsHoja()) s[i].tok.espacio = true;
    return nombre;
  }
  return std::nullopt;
}

// Whether the part of a query names `nombre` as a table it reads.
bool LeeTabla(const Secuencia& s, size_t desde, size_t hasta, const QString& nombre) {
  for (size_t k = desde + 1; k < hasta; ++k) {
    if (s[k].EsGrupo() && LeeTabla(s[k].hijos, 0, s[k].hijos.size(), nombre)) return true;
    if (s[k].EsNombre() && s[k].tok.texto.compare(nombre, Qt::CaseInsensitive) == 0 &&
        (s[k - 1].EsPalabra(QLatin1StringView("FROM")) || s[k - 1].EsPalabra(QLatin1StringView("JOIN")) ||
         s[k - 1].Es(TipoToken::Coma)))
      return true;
  }
  return false;
}

bool MismoTipo(const TipoSql& a, const TipoSql& b) {
  return a.base == b.base && a.largo == b.largo && a.unicode == b.unicode && a.precision == b.precision &&
         a.escala == b.escala;
}

// The CTEs of WITH x [(cols)] AS (query), ... as tables of the context: each
// column of its query's type, a recursive one of its anchor's (the
// recursive part of another type fails, as on the server). The names they
// hide, with what they named before.
std::vector<std::pair<QString, std::optional<TablaConocida>>> TablasDeCte(const Secuencia& s, ContextoTraduccion& contexto) {
  std::vector<std::pair<QString, std::optional<TablaConocida>>> ocultas;
  auto ocultar = [&](const TablaConocida& t) {
    const TablaConocida* antes = contexto.Tabla(t.nombre);
    ocultas.emplace_back(t.nombre, antes ? std::optional<TablaConocida>(*antes) : std::nullopt);
    contexto.Agregar(t);
  };
  size_t i = 1;
  while (i + 2 < s.size() && s[i].EsNombre()) {
    const QString nombre = s[i].tok.texto;
    size_t as = i + 1;
    const Nodo* lista = s[as].EsGrupo() ? &s[as] : nullptr;
    if (lista) ++as;
    if (as + 1 >= s.size() || !s[as].EsPalabra(QLatin1StringView("AS")) || !s[as + 1].EsGrupo()) break;
    const Secuencia& cuerpo = s[as + 1].hijos;
    const auto bloques = BloquesDeConsulta(cuerpo);
    size_t recursivo = bloques.size();
    for (size_t b = 1; b < bloques.size() && recursivo == bloques.size(); ++b)
      if (LeeTabla(cuerpo, bloques[b].first, bloques[b].second, nombre)) recursivo = b;
    const Secuencia ancla = recursivo == bloques.size()
                                ? cuerpo
                                : Secuencia(cuerpo.begin(), cuerpo.begin() + static_cast<long>(bloques[recursivo].first) - 1);
    TablaConocida tabla{nombre, {}};
    if (auto columnas = ColumnasDeConsulta(ancla, nullptr, contexto)) {
      tabla.columnas = std::move(*columnas);
      if (lista) {
        const auto nombres = Argumentos(lista->hijos);
        if (nombres.size() == tabla.columnas.size())
          for (size_t k = 0; k < nombres.size(); ++k)
            if (nombres[k].size() == 1 && nombres[k][0].EsNombre()) tabla.columnas[k].nombre = nombres[k][0].tok.texto;
      }
    }
    // A CTE whose columns cannot be told hides a table of its name all the same.
    ocultar(tabla);
    for (size_t b = recursivo; b < bloques.size(); ++b) {
      const Secuencia parte(cuerpo.begin() + static_cast<long>(bloques[b].first),
                            cuerpo.begin() + static_cast<long>(bloques[b].second));
      const auto columnas = ColumnasDeConsulta(parte, nullptr, contexto);
      if (!columnas || columnas->size() != tabla.columnas.size()) continue;
      for (size_t c = 0; c < columnas->size(); ++c) {
        const TipoSql &a = tabla.columnas[c].tipo, &r = (*columnas)[c].tipo;
        if (a.Conocido() && r.Conocido() && !MismoTipo(a, r))
          throw FalloTraduccion(QStringLiteral("Los tipos no coinciden entre el delimitador y la parte recursiva en la "
                                               "columna \"%1\" de la consulta recursiva \"%2\".")
                                    .arg(tabla.columnas[c].nombre, nombre),
                                240);
      }
    }
    if (recursivo < bloques.size()) {
      // The rows with their level, under the name the level count reads them by.
      TablaConocida niveles{nombre + QStringLiteral("_tsql_niveles"), tabla.columnas};
      TipoSql entero;
      entero.base = TipoSql::Base::Int;
      niveles.columnas.push_back({QStringLiteral("tsql_nivel"), entero});
      ocultar(niveles);
    }
    i = as + 2;
    if (i >= s.size() || !s[i].Es(TipoToken::Coma)) break;
    ++i;
  }
  return ocultas;
}

// WITH x [(cols)] AS (query) [, ...] statement: each query and the
// statement take the rules, with the CTEs known by name as tables until the
// statement ends; SQLite runs CTEs as written.
std::vector<SentenciaSqlite> ConCte(Secuencia& s, Traduccion& tr) {
  const auto ocultas = TablasDeCte(s, tr.contexto);
  struct Restaurar {
    ContextoTraduccion& contexto;
    const std::vector<std::pair<QString, std::optional<TablaConocida>>>& ocultas;
    ~Restaurar() {
      for (auto it = ocultas.rbegin(); it != ocultas.rend(); ++it) {
        if (it->second) contexto.Agregar(*it->second);
        else contexto.Quitar(it->first);
      }
    }
  } restaurar{tr.contexto, ocultas};
  RecursionLimitada(s);
  size_t i = 1;
  while (i < s.size()) {
    if (s[i].EsPalabra(QLatin1StringView("AS")) && i + 1 < s.size() && s[i + 1].EsGrupo()) {
      ReglasDml(s[i + 1].hijos, tr.contexto, tr.ventanas, true);
      i += 2;
      if (i < s.size() && s[i].Es(TipoToken::Coma)) {
        ++i;
        continue;
      }
      break;
    }
    ++i;
  }
  if (i >= s.size() || !(s[i].Es(TipoToken::Palabra) && ClaveEn(s[i].tok, {"SELECT", "INSERT", "UPDATE", "DELETE"})))
    throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("WITH")});
  Secuencia cabeza(s.begin(), s.begin() + static_cast<long>(i));
  Secuencia cuerpo(s.begin() + static_cast<long>(i), s.end());
  cuerpo.front().tok.espacio = false;
  std::vector<SentenciaSqlite> r = TraducirSentencia(cuerpo, tr);
  const QString prefijo = Imprimir(cabeza) + u' ';
  for (SentenciaSqlite& t : r) {
    if (t.clase != SentenciaSqlite::Clase::Sql && t.clase != SentenciaSqlite::Clase::SeleccionarEn) continue;
    t.sql.prepend(prefijo);
  }
  return r;
}

// CREATE VIEW v [(columns)] AS query: the view's columns as its query
// gives them, added to the context for the rest of the batch.
std::optional<TablaConocida> TiposDeVista(const Secuencia& s, ContextoTraduccion& contexto) {
  if (s.size() < 5 || !s[2].EsNombre()) return std::nullopt;
  size_t as = 3;
  const Nodo* lista = s[as].EsGrupo() ? &s[as] : nullptr;
  if (lista) ++as;
  if (as + 1 >= s.size() || !s[as].EsPalabra(QLatin1StringView("AS"))) return std::nullopt;
  const Secuencia consulta(s.begin() + static_cast<long>(as) + 1, s.end());
  auto columnas = ColumnasDeConsulta(consulta, nullptr, contexto);
  contexto.Quitar(s[2].tok.texto);
  if (!columnas) return std::nullopt;
  if (lista) {
    const auto nombres = Argumentos(lista->hijos);
    if (nombres.size() != columnas->size()) return std::nullopt;
    for (size_t k = 0; k < nombres.size(); ++k)
      if (nombres[k].size() == 1 && nombres[k][0].EsNombre()) (*columnas)[k].nombre = nombres[k][0].tok.texto;
  }
  TablaConocida vista{s[2].tok.texto, std::move(*columnas)};
  contexto.Agregar(vista);
  return vista;
}

// The types go into the view's text as a comment after its name, which
// SQLite keeps as written: read back with the schema.
void AnotarTiposDeVista(Secuencia& s, const std::optional<TablaConocida>& vista) {
  if (!vista || s.size() < 4 || !s[2].EsNombre()) return;
  bool alguno = false;
  for (const ColumnaConocida& c : vista->columnas) alguno = alguno || c.tipo.Conocido();
  if (!alguno) return;
  s.insert(s.begin() + 3, Hoja(TipoToken::Palabra, ComentarioDeTipos(vista->columnas)));
}

// SET DATEFIRST n: the connection's first day of the week, set when the
// statement runs (as a condition evaluated for no branch).
SentenciaSqlite FijarPrimerDia(const Secuencia& s) {
  QString n;
  for (size_t i = 2; i < s.size(); ++i) n += s[i].EsHoja() ? s[i].tok.texto : QStringLiteral("?");
  bool ok = false;
  const int dia = n.toInt(&ok);
  if (s.size() > 2 && s[2].Es(TipoToken::Variable))
    throw FalloTraduccion(QStringLiteral("Debe declarar la variable escalar \"%1\".").arg(s[2].tok.texto), 137);
  if (!ok || dia < 1 || dia > 7)
    throw FalloTraduccion(Condicion::PrimerDiaNoValido, {n});
  SentenciaSqlite r = Especial(SentenciaSqlite::Clase::SinEfecto);
  r.condicion = QStringLiteral("SELECT TSQL_DATEFIRST(%1)").arg(dia);
  return r;
}

// Whether a SET asks for what the engine does anyway: the server's
// defaults of the options that change no answer here, and the options of
// no answer at all (NOCOUNT, the isolation level of a file database that
// isolates fully). Any other value of those options, and any other
// option, would change an answer the engine cannot change: refused.
bool OpcionSinEfecto(const Secuencia& s) {
  struct Opcion {
    const char* nombre;
    const char* valor;  // the value the engine stands on; nullptr: any
  };
  static const Opcion kOpciones[] = {
      {"NOCOUNT", nullptr},           {"ANSI_NULLS", "ON"},          {"QUOTED_IDENTIFIER", "ON"},
      {"ANSI_PADDING", "ON"},         {"ANSI_WARNINGS", "ON"},       {"ARITHABORT", nullptr},
      {"CONCAT_NULL_YIELDS_NULL", "ON"}, {"ANSI_NULL_DFLT_ON", "ON"}, {"NUMERIC_ROUNDABORT", "OFF"},
      {"IMPLICIT_TRANSACTIONS", "OFF"}, {"NOEXEC", "OFF"},          {"PARSEONLY", "OFF"},
      {"FMTONLY", "OFF"},             {"CURSOR_CLOSE_ON_COMMIT", "OFF"}, {"STATISTICS", "OFF"},
      {"SHOWPLAN_ALL", "OFF"},        {"SHOWPLAN_TEXT", "OFF"},      {"SHOWPLAN_XML", "OFF"},
      {"ROWCOUNT", "0"},              {"TRANSACTION", nullptr},      {"DEADLOCK_PRIORITY", nullptr},
  };
  if (s.size() < 3 || !s[1].Es(TipoToken::Palabra)) return false;
  for (const Opcion& o : kOpciones) {
    if (!s[1].EsPalabra(QLatin1StringView(o.nombre))) continue;
    if (!o.valor) return true;
    // SET STATISTICS IO OFF names its kind before the value.
    const size_t valor = s[1].EsPalabra(QLatin1StringView("STATISTICS")) ? 3 : 2;
    return s.size() == valor + 1 && s[valor].EsHoja() && s[valor].tok.texto.compare(QLatin1StringView(o.valor), Qt::CaseInsensitive) == 0;
  }
  return false;
}

// The value of SET name value, as written: a word, a name in brackets or a
// text; empty when it is none of those.
QString ValorDeOpcion(const Secuencia& s, const QString& opcion) {
  if (s.size() > 2 && s[2].Es(TipoToken::Variable))
    throw FalloTraduccion(QStringLiteral("Debe declarar la variable escalar \"%1\".").arg(s[2].tok.texto), 137);
  if (s.size() != 3 || !(s[2].EsNombre() || s[2].Es(TipoToken::Cadena)))
    throw FalloTraduccion(Condicion::Sintaxis, {opcion});
  return NombreSimple(s[2]);
}

// SET XACT_ABORT ON/OFF: the engine keeps it for the connection.
SentenciaSqlite AbortarAlFallar(const Secuencia& s) {
  const QString v = ValorDeOpcion(s, QStringLiteral("XACT_ABORT")).toUpper();
  if (!s[2].Es(TipoToken::Palabra) || (v != u"ON" && v != u"OFF"))
    throw FalloTraduccion(Condicion::Sintaxis, {s[2].tok.texto});
  return Especial(SentenciaSqlite::Clase::AbortarAlFallar, {v});
}

// SET DATEFORMAT: the order of day, month and year in the texts the
// connection's functions read, set when the statement runs.
SentenciaSqlite FijarFormatoFecha(const Secuencia& s) {
  const QString v = ValorDeOpcion(s, QStringLiteral("DATEFORMAT")).toLower();
  if (!EnLista(v, {"dmy", "mdy", "ymd", "ydm", "myd", "dym"}))
    throw FalloTraduccion(Condicion::OrdenFechaNoValido, {NombreSimple(s[2])});
  SentenciaSqlite r = Especial(SentenciaSqlite::Clase::SinEfecto);
  r.condicion = QStringLiteral("SELECT TSQL_DATEFORMAT('%1')").arg(v);
  return r;
}

// SET LANGUAGE: the engine speaks Spanish only. Spanish sets what a
// server's language sets (the date order and the first day of the week);
// any other language is refused, not taken as Spanish.
SentenciaSqlite FijarIdioma(const Secuencia& s) {
  const QString v = ValorDeOpcion(s, QStringLiteral("LANGUAGE"));
  if (v.compare(QStringLiteral("Español"), Qt::CaseInsensitive) != 0 &&
      v.compare(QStringLiteral("Spanish"), Qt::CaseInsensitive) != 0)
    Rehusar(QStringLiteral("SET LANGUAGE '%1'").arg(v), QStringLiteral("solo admite Español (Spanish)"));
  SentenciaSqlite r = Especial(SentenciaSqlite::Clase::SinEfecto);
  r.condicion = QStringLiteral("SELECT TSQL_DATEFORMAT('dmy') + TSQL_DATEFIRST(1)");
  return r;
}

std::vector<SentenciaSqlite> TraducirSentencia(Secuencia& s, Traduccion& tr) {
  const Nodo& primero = s[0];
  auto palabra = [&](size_t i, const char* p) { return i < s.size() && s[i].EsPalabra(QLatin1StringView(p)); };
  if (primero.Es(TipoToken::Palabra)) {
    const QString k = primero.tok.texto.toUpper();
    if (k == u"BEGIN") {
      if (palabra(1, "TRAN") || palabra(1, "TRANSACTION")) return {Sql(QStringLiteral("BEGIN"))};
      NoSoportada(QStringLiteral("BEGIN ... END"));
    }
    if (k == u"COMMIT") return {Sql(QStringLiteral("COMMIT"))};
    if (k == u"ROLLBACK") {
      // ROLLBACK TRANSACTION name: with no savepoints (SAVE is refused) the
      // name can only be the outer transaction's, which it rolls back.
      const bool nombrada = s.size() == 3 && (palabra(1, "TRAN") || palabra(1, "TRANSACTION")) && s[2].EsNombre();
      if (!nombrada &&
          (s.size() > 2 || (s.size() == 2 && !palabra(1, "TRAN") && !palabra(1, "TRANSACTION") && !palabra(1, "WORK"))))
        NoSoportada(QStringLiteral("ROLLBACK a un punto de guardado"));
      return {Sql(QStringLiteral("ROLLBACK"))};
    }
    if (k == u"SET") {
      if (s.size() > 1 && s[1].Es(TipoToken::Variable))
        throw FalloTraduccion(QStringLiteral("Debe declarar la variable escalar \"%1\".").arg(s[1].tok.texto), 137);
      if (palabra(1, "ROWCOUNT") && !(s.size() == 3 && s[2].tok.texto == u"0")) NoSoportada(QStringLiteral("SET ROWCOUNT"));
      if (palabra(1, "DATEFIRST")) return {FijarPrimerDia(s)};
      if (palabra(1, "XACT_ABORT")) return {AbortarAlFallar(s)};
      if (palabra(1, "DATEFORMAT")) return {FijarFormatoFecha(s)};
      if (palabra(1, "LANGUAGE")) return {FijarIdioma(s)};
      if (palabra(1, "IDENTITY_INSERT")) {
        // SET IDENTITY_INSERT t ON|OFF: the connection's switch, set when
        // the statement runs.
        QString tabla;
        const size_t fin = LeerNombre(s, 2, tabla);
        if (tabla.isEmpty() || fin + 1 != s.size() || !(palabra(fin, "ON") || palabra(fin, "OFF")))
          throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("IDENTITY_INSERT")});
        SentenciaSqlite r = Especial(SentenciaSqlite::Clase::SinEfecto);
        r.condicion = QStringLiteral("SELECT TSQL_IDENTITY_INSERT(%1, %2)").arg(CadenaSql(tabla)).arg(palabra(fin, "ON") ? 1 : 0);
        return {r};
      }
      if (OpcionSinEfecto(s)) return {Especial(SentenciaSqlite::Clase::SinEfecto)};
      if (s.size() < 2) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("SET")});
      if (!s[1].Es(TipoToken::Palabra) ||
          !EnLista(s[1].tok.texto,
                   {"ANSI_DEFAULTS", "ANSI_NULL_DFLT_OFF", "ANSI_NULL_DFLT_ON", "ANSI_NULLS", "ANSI_PADDING",
                    "ANSI_WARNINGS", "ARITHABORT", "ARITHIGNORE", "CONCAT_NULL_YIELDS_NULL", "CONTEXT_INFO",
                    "CURSOR_CLOSE_ON_COMMIT", "DEADLOCK_PRIORITY", "FIPS_FLAGGER", "FMTONLY", "FORCEPLAN",
                    "IMPLICIT_TRANSACTIONS", "LOCK_TIMEOUT", "NOCOUNT", "NOEXEC", "NUMERIC_ROUNDABORT", "OFFSETS",
                    "PARSEONLY", "QUERY_GOVERNOR_COST_LIMIT", "QUOTED_IDENTIFIER", "REMOTE_PROC_TRANSACTIONS",
                    "ROWCOUNT", "SHOWPLAN_ALL", "SHOWPLAN_TEXT", "SHOWPLAN_XML", "STATISTICS", "TEXTSIZE",
                    "TRANSACTION"}))
        throw FalloTraduccion(
            QStringLiteral("'%1' no es una opción SET reconocida.").arg(NombreSimple(s[1])), 195);
      QString opcion;
      for (size_t i = 1; i < s.size(); ++i) opcion += (i > 1 && s[i].tok.espacio ? QStringLiteral(" ") : QString()) + Imprimir(Secuencia{s[i]});
      NoSoportada(QStringLiteral("SET %1").arg(opcion.trimmed()));
    }
    if (k == u"USE") {
      if (s.size() != 2) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("USE")});
      // The statements after it stand on that database, whose tables are
      // not known here (unless it is the one already open).
      const QString base = NombreSimple(s[1]);
      if (base.compare(tr.contexto.Base(), Qt::CaseInsensitive) != 0) {
        ContextoTraduccion otra({}, base);
        otra.basesNombradas = tr.contexto.basesNombradas;
        tr.contexto = std::move(otra);
      }
      return {Especial(SentenciaSqlite::Clase::UsarBase, {base})};
    }
    if (k == u"EXEC" || k == u"EXECUTE" || k.startsWith(QLatin1StringView("SP_"))) return Ejecutar(s, tr);
    if (k == u"GRANT" || k == u"DENY" || k == u"REVOKE" || k == u"PRINT" || k == u"CHECKPOINT" ||
        (k == u"DBCC" && !palabra(1, "CHECKIDENT")))
      return {Especial(SentenciaSqlite::Clase::SinEfecto)};
    if (k == u"IF") return Si(s, tr);
    if (k == u"TRUNCATE") {
      if (!palabra(1, "TABLE") || s.size() < 3) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("TRUNCATE")});
      Secuencia t{Palabra(QStringLiteral("DELETE"), false), Palabra(QStringLiteral("FROM"))};
      t.insert(t.end(), s.begin() + 2, s.end());
      t[2].tok.espacio = true;
      QuitarEsquema(t, tr.contexto, false);
      // As on a server, the identity starts again at its seed.
      std::vector<SentenciaSqlite> r{Sql(Imprimir(t))};
      QString tabla;
      LeerNombre(t, 2, tabla);
      for (SentenciaSqlite& x : ReiniciarIdentidad(tabla, std::nullopt)) r.push_back(std::move(x));
      return r;
    }
    if (k == u"DBCC" && palabra(1, "CHECKIDENT") && s.size() > 2 && s[2].EsGrupo()) {
      // DBCC CHECKIDENT ('T', RESEED, n): the next row takes n + 1.
      const auto a = Argumentos(s[2].hijos);
      if (a.size() == 3 && a[0].size() == 1 && a[0][0].Es(TipoToken::Cadena) && a[1].size() == 1 &&
          a[1][0].EsPalabra(QLatin1StringView("RESEED"))) {
        QString n;
        for (const Nodo& m : a[2]) n += m.tok.texto;
        bool ok = false;
        const long long v = n.toLongLong(&ok);
        if (!ok) Rehusar(QStringLiteral("DBCC CHECKIDENT con un valor que no es un entero fijo"));
        return ReiniciarIdentidad(NombreDeObjeto(ContenidoCadena(a[0][0].tok)), v);
      }
      return {Especial(SentenciaSqlite::Clase::SinEfecto)};  // a check that only reports
    }
    if (k == u"CREATE") {
      if (palabra(1, "DATABASE")) {
        if (s.size() < 3) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("DATABASE")});
        return {Especial(SentenciaSqlite::Clase::CrearBase, {NombreSimple(s[2])})};
      }
      if (palabra(1, "TABLE")) {
        TablaConocida declarada;
        const std::vector<QString> despues = CrearTabla(s, tr.contexto, &declarada);
        // A table already known is not made again (the statement fails, or
        // an IF skips it): the known one stays.
        if (!tr.contexto.Tabla(declarada.nombre)) tr.contexto.Agregar(std::move(declarada));
        // #name and ##name live in the connection's temporary schema and go
        // with it, as on a server.
        if (s.size() > 2 && s[2].EsNombre() && s[2].tok.texto.startsWith(u'#'))
          s.insert(s.begin() + 1, Palabra(QStringLiteral("TEMP")));
        std::vector<SentenciaSqlite> r{Sql(Imprimir(s))};
        for (const QString& d : despues) AgregarDdl(r, d, false);
        return r;
      }
      if (palabra(1, "INDEX") || palabra(1, "UNIQUE") || palabra(1, "CLUSTERED") || palabra(1, "NONCLUSTERED")) {
        const std::vector<QString> despues = CrearIndice(s, tr.contexto);
        std::vector<SentenciaSqlite> r{Sql(Imprimir(s))};
        for (const QString& d : despues) AgregarDdl(r, d, true);
        return r;
      }
      if (palabra(1, "OR") && palabra(2, "ALTER")) {
        // CREATE OR ALTER VIEW reads as ALTER VIEW; the others stay refused.
        s.erase(s.begin(), s.begin() + 2);
        s[0].tok.texto = QStringLiteral("ALTER");
        if (palabra(1, "VIEW")) return TraducirSentencia(s, tr);
        NoSoportada(QStringLiteral("CREATE OR ALTER %1").arg(s.size() > 1 ? s[1].tok.texto.toUpper() : QString()));
      }
      if (palabra(1, "VIEW")) {
        QuitarOpcionesVista(s);
        const auto tipos = TiposDeVista(s, tr.contexto);
        ReglasDml(s, tr.contexto, tr.ventanas);
        AnotarTiposDeVista(s, tipos);
        return {Sql(Imprimir(s))};
      }
      // Without the object's name it is no statement at all.
      if (s.size() < 3) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("CREATE")});
      NoSoportada(QStringLiteral("CREATE %1").arg(s[1].tok.texto.toUpper()));
    }
    if (k == u"ALTER") {
      if (palabra(1, "TABLE")) {
        std::vector<SentenciaSqlite> r;
        QuitarEsquema(s, tr.contexto, false);
        if (AlterarRestriccion(s, r, tr.contexto) || AlterarColumna(s, r, tr.contexto)) return r;
        for (const QString& t : AlterarTabla(s, tr.contexto)) AgregarDdl(r, t, true);
        if (r.empty()) r.push_back(Especial(SentenciaSqlite::Clase::SinEfecto));
        return r;
      }
      if (palabra(1, "VIEW") && s.size() > 2) {
        // ALTER VIEW: the view is dropped and made again.
        QuitarEsquema(s, tr.contexto, false);
        Secuencia borrar{Palabra(QStringLiteral("DROP"), false), Palabra(QStringLiteral("VIEW")),
                         Palabra(QStringLiteral("IF")), Palabra(QStringLiteral("EXISTS")), s[2]};
        borrar.back().tok.espacio = true;
        s[0] = Palabra(QStringLiteral("CREATE"), false);
        QuitarOpcionesVista(s);
        const auto tipos = TiposDeVista(s, tr.contexto);
        ReglasDml(s, tr.contexto, tr.ventanas);
        AnotarTiposDeVista(s, tipos);
        return {Sql(Imprimir(borrar)), Sql(Imprimir(s))};
      }
      // Without the object's name it is no statement at all.
      if (s.size() < 3) throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("ALTER")});
      NoSoportada(QStringLiteral("ALTER %1").arg(s[1].tok.texto.toUpper()));
    }
    if (k == u"DROP") {
      if (palabra(1, "PROCEDURE") || palabra(1, "PROC") || palabra(1, "FUNCTION") || palabra(1, "TRIGGER"))
        return {Especial(SentenciaSqlite::Clase::SinEfecto)};
      QuitarEsquema(s, tr.contexto);
      if (palabra(1, "TABLE")) {
        // DROP TABLE [IF EXISTS] a, b: later statements know them no more.
        const size_t desde = palabra(2, "IF") && palabra(3, "EXISTS") ? 4 : 2;
        for (size_t i = desde; i < s.size(); ++i)
          if (s[i].EsNombre() && (i == desde || s[i - 1].Es(TipoToken::Coma)) &&
              !(i + 1 < s.size() && s[i + 1].EsOperador(QLatin1StringView("."))))
            tr.contexto.Quitar(s[i].tok.texto);
      }
      if (palabra(1, "INDEX")) {
        // DROP INDEX T.IX and DROP INDEX IX ON T both name the index alone.
        size_t i = 2;
        if (palabra(2, "IF") && palabra(3, "EXISTS")) i = 4;
        if (i >= s.size() || s[i].EsPalabra(QLatin1StringView("ON")))
          throw FalloTraduccion(Condicion::Sintaxis, {QStringLiteral("INDEX")});
        if (i + 2 < s.size() && s[i + 1].EsOperador(QLatin1StringView("."))) s.erase(s.begin() + static_cast<long>(i), s.begin() + static_cast<long>(i) + 2);
        const long on = [&] {
          for (size_t m = i; m < s.size(); ++m)
            if (s[m].EsPalabra(QLatin1StringView("ON"))) return static_cast<long>(m);
          return -1L;
        }();
        if (on >= 0) s.erase(s.begin() + on, s.end());
        s[i].tok.espacio = true;
        // With it goes what let its key hold one NULL.
        if (s[i].EsNombre() && i + 1 == s.size())
          return {Sql(Imprimir(s)), Sql(QuitarCompaneraDeNulos(s[i].tok.texto))};
      }
      return {Sql(Imprimir(s))};
    }
    if (k == u"DECLARE" || k == u"WHILE" || k == u"RETURN" || k == u"RAISERROR" || k == u"OPEN" || k == u"FETCH" ||
        k == u"CLOSE" || k == u"DEALLOCATE" || k == u"WAITFOR" || k == u"GOTO" || k == u"BREAK" || k == u"CONTINUE" ||
        k == u"BACKUP" || k == u"RESTORE" || k == u"MERGE" || k == u"THROW" || k == u"SAVE")
      NoSoportada(k);
  }
  if (primero.EsPalabra(QLatin1StringView("WITH"))) return ConCte(s, tr);
  ValoresPredeterminados(s, tr.contexto);
  const std::vector<int> fechas = ColumnasDeFecha(s);
  if (primero.EsPalabra(QLatin1StringView("SELECT"))) {
    std::optional<QString> destino = QuitarInto(s);
    if (destino) {
      // Each new column of its expression's type, an exact number's as the
      // exact rules work it out.
      std::vector<TipoSql> tipos = TiposDeSeleccion(s, tr.contexto);
      const auto columnas = ColumnasDeConsulta(s, nullptr, tr.contexto);
      ReglasDml(s, tr.contexto, tr.ventanas);
      tr.contexto.Quitar(*destino);
      if (columnas) {
        TablaConocida nueva{*destino, *columnas};
        if (tipos.size() == nueva.columnas.size())
          for (size_t k = 0; k < tipos.size(); ++k)
            if (tipos[k].Conocido()) nueva.columnas[k].tipo = tipos[k];
        tipos.clear();
        for (const ColumnaConocida& c : nueva.columnas) tipos.push_back(c.tipo);
        tr.contexto.Agregar(std::move(nueva));
      }
      SentenciaSqlite r = Especial(SentenciaSqlite::Clase::SeleccionarEn, {*destino});
      r.sql = Imprimir(s);
      r.sinNombre = ColumnasSinNombre(s);
      r.tipos = tipos;
      return {r};
    }
  }
  std::vector<TipoSql> tipos = TiposDeSeleccion(s, tr.contexto);
  ReglasDml(s, tr.contexto, tr.ventanas);
  SentenciaSqlite r = Sql(Imprimir(s));
  r.sinNombre = ColumnasSinNombre(s);
  r.fechas = fechas;
  r.tipos = std::move(tipos);
  if (const std::optional<QString> tabla = InsertaIdentidad(s, tr.contexto)) {
    // An explicit identity value: only with IDENTITY_INSERT ON for the
    // table, which the connection knows when the statement runs.
    SentenciaSqlite permiso = Especial(SentenciaSqlite::Clase::SinEfecto);
    permiso.condicion = QStringLiteral("SELECT TSQL_IDENTIDAD_EXPLICITA(%1)").arg(CadenaSql(*tabla));
    r.guardas.push_back(1);
    return {permiso, r};
  }
  return {r};
}

void TraducirEn(const QString& lote, std::vector<SentenciaSqlite>& salida, Traduccion& tr,
                const std::vector<Token>* leidos) {
  std::vector<Token> propios;
  if (!leidos) propios = Tokenizar(lote);
  const std::vector<Token>& tokens = leidos ? *leidos : propios;
  for (const Tramo& t : Divisor(tokens).Dividir()) {
    const QString original = lote.mid(tokens[t.desde].inicio, tokens[t.hasta - 1].fin - tokens[t.desde].inicio);
    try {
      Secuencia s = ConstruirArbol(tokens, t.desde, t.hasta);
      if (s.empty()) continue;
      s.front().tok.espacio = false;
      // The databases this statement names; an enclosing statement's stay apart.
      QStringList& bases = tr.contexto.basesNombradas;
      const QStringList fuera = std::exchange(bases, {});
      for (SentenciaSqlite& r : TraducirSentencia(s, tr)) {
        r.original = original;
        for (const QString& b : bases)
          if (!r.bases.contains(b, Qt::CaseInsensitive)) r.bases << b;
        salida.push_back(std::move(r));
      }
      bases = fuera + bases;
    } catch (FalloTraduccion& f) {
      if (!f.mensaje.contains(original.left(60))) f.mensaje += QStringLiteral(" Sentencia: ") + EnmascararClaves(original).left(200);
      throw;
    }
  }
}

ResultadoTraduccion Traducir(const QString& lote, const ContextoTraduccion& contexto, bool ventanas = true,
                             const std::vector<Token>* leidos = nullptr) {
  ResultadoTraduccion r;
  // A copy: the batch's own DDL changes it as the translation goes.
  Traduccion tr{contexto, ventanas};
  tr.contexto.basesNombradas.clear();
  tr.contexto.parametrosEn.clear();
  if (!contexto.Parametros().empty()) {
    // Each ? of the batch, by its place in the text, takes its value's type.
    size_t k = 0;
    try {
      for (const Token& t : Tokenizar(lote, false))
        if (t.tipo == TipoToken::Operador && t.fin == t.inicio + 1 && lote[t.inicio] == u'?' &&
            k < contexto.Parametros().size())
          tr.contexto.parametrosEn.insert(t.inicio, contexto.Parametros()[k++]);
    } catch (const FalloTraduccion&) {
      tr.contexto.parametrosEn.clear();  // the translation says why
    }
  }
  try {
    TraducirEn(lote, r.sentencias, tr, leidos);
  } catch (const FalloTraduccion& f) {
    r.error = f.mensaje;
    r.errorNativo = f.nativo;
  }
  return r;
}

// A statement's translation cut where the literals go: moulds of its text
// and of the statement as written; the rest as the shape's first gave it.
struct MoldeSentencia {
  Molde sql, original;
  SentenciaSqlite resto;
};

// The most statements a shape's batch translates to: the transaction
// runner's BEGIN TRANSACTION and its statement. A script has more.
constexpr size_t kSentenciasPorForma = 2;

// Plain statements, with nothing run apart from their text.
bool EsSimple(const ResultadoTraduccion& r) {
  if (!r.error.isEmpty() || r.sentencias.empty() || r.sentencias.size() > kSentenciasPorForma) return false;
  for (const SentenciaSqlite& s : r.sentencias)
    if (s.argumentos.size() > 0 || !s.condicion.isEmpty() || !s.guardas.empty() || !s.bases.isEmpty()) return false;
  return true;
}

// Whether two translations agree in all but their texts.
bool MismoResto(const SentenciaSqlite& a, const SentenciaSqlite& b) {
  return a.clase == b.clase && a.argumentos == b.argumentos && a.condicion == b.condicion && a.guardas == b.guardas &&
         a.bases == b.bases && a.sinNombre == b.sinNombre && a.fechas == b.fechas && a.tipos == b.tipos;
}

std::atomic<long> gAciertosPorForma{0};

// Translations by shape. The first statement of a shape is translated and
// kept; a statement seen once costs no more. The second makes the mould:
// two stand-ins of it, whose literals are stand-ins of the same classes,
// are translated; their translations, cut at the stand-ins, must be one
// mould, and that mould filled with the first statement's literals must
// give the first's translation, or the shape is marked as one to translate
// every time. The shapes kept are the ones used last.
class Moldes {
 public:
  // A shape's mould holds for the context's generation it was made in.
  // `deMolde` tells whether the translation came from a shape's mould or
  // is kept here as the first of its shape.
  ResultadoTraduccion Traducir(const QString& lote, const ContextoTraduccion& contexto, bool& deMolde) {
    deMolde = false;
    const QString prefijo = QString::number(contexto.Generacion()) + u':' + contexto.FirmaDeParametros() + u':';
    // The batch is read once, for its shape and for its translation.
    std::vector<Token> tokens;
    std::optional<FormaSentencia> forma = FormaDe(lote, prefijo, false, &tokens);
    const std::vector<Token>* leidos = tokens.empty() ? nullptr : &tokens;
    if (!forma) return tamblor::Traducir(lote, contexto, true, leidos);
    std::shared_ptr<const Entrada> entrada;
    {
      std::lock_guard<std::mutex> bloqueo(mutex_);
      auto it = indice_.find(forma->clave);
      if (it != indice_.end()) {
        orden_.splice(orden_.begin(), orden_, it.value());
        entrada = it.value()->second;
      }
    }
    if (entrada && entrada->estado == Estado::Sirve) {
      deMolde = true;
      return Llenar(*entrada, forma->valores);
    }
    if (entrada && entrada->estado == Estado::NoSirve) return tamblor::Traducir(lote, contexto, true, leidos);
    if (!entrada) {
      // Seen once: translated and kept here, for the mould a second one makes.
      auto vista = std::make_shared<Entrada>();
      vista->estado = Estado::Vista;
      vista->primera = tamblor::Traducir(lote, contexto, true, leidos);
      vista->valores = std::move(forma->valores);
      Guardar(forma->clave, vista);
      deMolde = true;
      return vista->primera;
    }
    auto nuevo = Hacer(lote, prefijo, forma->clave, *entrada, contexto);
    Guardar(forma->clave, nuevo);
    if (nuevo->estado != Estado::Sirve) return tamblor::Traducir(lote, contexto, true, leidos);
    deMolde = true;
    return Llenar(*nuevo, forma->valores);
  }

 private:
  enum class Estado { Vista, Sirve, NoSirve };
  struct Entrada {
    Estado estado = Estado::NoSirve;
    // Seen once: its translation and literals.
    ResultadoTraduccion primera;
    std::vector<QString> valores;
    std::vector<MoldeSentencia> sentencias;
  };

  static ResultadoTraduccion Llenar(const Entrada& e, const std::vector<QString>& valores) {
    ++gAciertosPorForma;
    ResultadoTraduccion r;
    for (const MoldeSentencia& m : e.sentencias) {
      SentenciaSqlite s = m.resto;
      s.sql = m.sql.Llenar(valores);
      s.original = m.original.Llenar(valores);
      r.sentencias.push_back(std::move(s));
    }
    return r;
  }

  // The mould of a shape seen once before (`vista`), from the stand-ins of
  // `lote`, one more of it.
  static std::shared_ptr<const Entrada> Hacer(const QString& lote, const QString& prefijo, const QString& clave,
                                              const Entrada& vista, const ContextoTraduccion& contexto) {
    auto nuevo = std::make_shared<Entrada>();
    const ResultadoTraduccion& r = vista.primera;
    // A batch of several statements (a script) is not translated again
    // with stand-ins: it is marked at once.
    if (!EsSimple(r)) return nuevo;
    const std::optional<FormaSentencia> forma = FormaDe(lote, prefijo, true);
    if (!forma || forma->clave != clave) return nuevo;
    // Both sets of stand-ins must cut to the same mould, and it must give
    // the first statement's translation.
    const ResultadoTraduccion muestra = tamblor::Traducir(forma->muestras[0], contexto);
    const ResultadoTraduccion otra = tamblor::Traducir(forma->muestras[1], contexto);
    if (!EsSimple(muestra) || !EsSimple(otra) || muestra.sentencias.size() != r.sentencias.size() ||
        otra.sentencias.size() != r.sentencias.size())
      return nuevo;
    for (size_t i = 0; i < r.sentencias.size(); ++i) {
      const SentenciaSqlite& a = muestra.sentencias[i];
      const SentenciaSqlite& b = otra.sentencias[i];
      const SentenciaSqlite& propia = r.sentencias[i];
      if (!MismoResto(a, propia) || !MismoResto(b, propia)) return nuevo;
      MoldeSentencia m;
      m.sql = MoldeDe(a.sql, forma->senales[0]);
      m.original = MoldeDe(a.original, forma->senales[0]);
      if (!(m.sql == MoldeDe(b.sql, forma->senales[1]) && m.original == MoldeDe(b.original, forma->senales[1]) &&
            m.sql.Llenar(vista.valores) == propia.sql && m.original.Llenar(vista.valores) == propia.original))
        return nuevo;
      m.resto = propia;
      m.resto.sql.clear();
      m.resto.original.clear();
      nuevo->sentencias.push_back(std::move(m));
    }
    nuevo->estado = Estado::Sirve;
    return nuevo;
  }

  // Kept first in the order of use; past the capacity the one used longest
  // ago goes, never the whole map.
  void Guardar(const QString& clave, std::shared_ptr<const Entrada> e) {
    std::lock_guard<std::mutex> bloqueo(mutex_);
    auto it = indice_.find(clave);
    if (it != indice_.end()) {
      it.value()->second = std::move(e);
      orden_.splice(orden_.begin(), orden_, it.value());
      return;
    }
    orden_.emplace_front(clave, std::move(e));
    indice_.insert(clave, orden_.begin());
    if (orden_.size() > kCapacidad) {
      indice_.remove(orden_.back().first);
      orden_.pop_back();
    }
  }

  static constexpr size_t kCapacidad = 1024;
  using Par = std::pair<QString, std::shared_ptr<const Entrada>>;
  std::list<Par> orden_;
  QHash<QString, std::list<Par>::iterator> indice_;
  std::mutex mutex_;
};

Moldes& LosMoldes() {
  static Moldes m;
  return m;
}

// Translations are pure, so the last ones are kept by their exact text and
// the generation of the context they were made in.
class Cache {
 public:
  ResultadoTraduccion Obtener(const QString& lote, const ContextoTraduccion& contexto) {
    const Clave clave{contexto.Generacion(),
                      contexto.FirmaDeParametros().isEmpty() ? lote : contexto.FirmaDeParametros() + u'\n' + lote};
    {
      std::lock_guard<std::mutex> bloqueo(mutex_);
      auto it = indice_.find(clave);
      if (it != indice_.end()) {
        orden_.splice(orden_.begin(), orden_, it.value());
        return it.value()->second;
      }
    }
    bool deMolde = false;
    ResultadoTraduccion r = LosMoldes().Traducir(lote, contexto, deMolde);
    // A statement of a known shape comes from its mould about as fast, and
    // the first of a shape is kept with the shapes: either would only push
    // out of here a batch that has none.
    if (deMolde) return r;
    std::lock_guard<std::mutex> bloqueo(mutex_);
    if (!indice_.contains(clave)) {
      orden_.emplace_front(clave, r);
      indice_.insert(clave, orden_.begin());
      if (orden_.size() > kCapacidad) {
        indice_.remove(orden_.back().first);
        orden_.pop_back();
      }
    }
    return r;
  }

 private:
  static constexpr size_t kCapacidad = 256;
  using Clave = std::pair<std::uint64_t, QString>;
  using Entrada = std::pair<Clave, ResultadoTraduccion>;
  std::list<Entrada> orden_;
  QHash<Clave, std::list<Entrada>::iterator> indice_;
  std::mutex mutex_;
};

Cache& CacheDeTraducciones() {
  static Cache cache;
  return cache;
}

}  // namespace

ResultadoTraduccion TraducirLote(const QString& lote) {
  static const ContextoTraduccion vacio;
  return CacheDeTraducciones().Obtener(lote, vacio);
}

ResultadoTraduccion TraducirLote(const QString& lote, const ContextoTraduccion& contexto) {
  return CacheDeTraducciones().Obtener(lote, contexto);
}

ResultadoTraduccion TraducirLoteSinCache(const QString& lote, const ContextoTraduccion& contexto) {
  return Traducir(lote, contexto);
}

long AciertosPorForma() { return gAciertosPorForma.load(); }

ResultadoTraduccion TraducirLoteLiteral(const QString& lote) { return Traducir(lote, ContextoTraduccion(), false); }

}  // namespace tamblor
