// The embedded engine: SQLite files in a data folder, reached with SQL
// Server's dialect through the translator.
//
// The data folder is the one the environment variable TAMBLOR_DATOS names,
// else the "datos" folder beside the program. A database name selects the
// file "<name>.db" there. As on a server, connecting to a database that does
// not exist fails (4060); a connection without a database stands on an empty
// "master" from which CREATE DATABASE and USE work.
#pragma once

#include "datos/MensajesServidor.h"
#include "datos/Motor.h"
#include "tsql/TraductorTSql.h"

#include <QSet>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace tamblor {

struct SentenciaSqlite;
class EsperaBloqueo;

class MotorSqlite : public Motor {
 public:
  MotorSqlite();
  ~MotorSqlite() override;

  bool Abrir(const ParametrosConexion& p, ErroresADO& errores) override;
  void Cerrar() override;
  bool Abierto() const override { return db_ != nullptr; }
  void Ejecutar(const QString& sql, const std::vector<Variante>& parametros, ResultadoConsulta* resultado,
                long* afectados, ErroresADO& errores) override;
  QString Proveedor() const override { return QStringLiteral("SQLITE"); }
  QString BaseDatosActual() const override { return base_; }
  QString CadenaConexion() const override;
  void FijarTiempoEspera(long segundos) override { tiempoEspera_ = segundos; }
  std::vector<QString> ClavePrimaria(const QString& tabla) override;

  // The data folder in use, ending in a separator.
  static QString CarpetaDatos();
  // The file of a database, or empty when the name is not a plain name.
  static QString ArchivoBase(const QString& nombre);

  sqlite3* handle() { return db_; }
  // What the translator is told of the open database's tables.
  const ContextoTraduccion& Contexto() const { return contexto_; }

 private:
  bool AbrirArchivo(const QString& nombre, bool crear, ErroresADO& errores);
  // A statement SQLite parsed before its batch ran, kept for its turn: its
  // place in its text, in bytes.
  struct Preparada {
    sqlite3_stmt* st = nullptr;
    long desde = 0, hasta = 0;
  };
  // `sinNombre`: the columns that get an empty name (SentenciaSqlite::sinNombre);
  // `fechas`: the ones typed DATETIME when SQLite gives no type;
  // `preparadas`: the text's statements already prepared, taken from here.
  void EjecutarSql(const QString& sql, const std::vector<Variante>& parametros,
                   ResultadoConsulta* resultado, long* afectados, ErroresADO& errores,
                   const std::vector<int>& sinNombre = {}, const std::vector<int>& fechas = {},
                   const std::vector<TipoSql>& tiposExactos = {}, std::vector<Preparada>* preparadas = nullptr);
  // Has SQLite parse each statement of a translated batch before any runs
  // (both branches of each IF, and its condition): false, with the batch's
  // error added, when one does not parse. A name SQLite does not know yet is
  // left to the statement's turn. What prepared is kept in `preparadas`
  // (by statement), up to a USE, which opens another connection.
  bool RevisarLote(const ResultadoTraduccion& t, std::vector<std::vector<Preparada>>& preparadas,
                   ErroresADO& errores);

  sqlite3* db_ = nullptr;
  // An empty database with the engine's functions and collation: where a
  // statement that names what exists or not is parsed with no table in the
  // way (SQLite looks for a CREATE TABLE's name before reading the rest).
  sqlite3* vacia_ = nullptr;
  QString base_;
  ContextoTraduccion contexto_;  // what the translator is told of the tables
  void LeerContexto();
  // Another workstation's CREATE, ALTER or DROP changes the file's schema
  // cookie: the tables are read again before the next command is translated.
  // The context with the types of the values bound to the batch's ? marks.
  ContextoTraduccion ConParametros(const std::vector<Variante>& parametros) const;
  void VerEsquema();
  int VersionEsquema();
  sqlite3_stmt* versionEsquema_ = nullptr;
  int esquema_ = -1;  // the schema cookie the context was read at
  QString usuario_;  // what SYSTEM_USER answers
  long tiempoEspera_ = 30;
  qint64 inicioSentencia_ = 0;
  // A command (one call of Ejecutar) has one time-out for all it runs and
  // waits for: when it began (0 outside one), and whether its time is spent.
  qint64 inicioComando_ = 0;
  bool tiempoAgotado_ = false;
  qint64 inicioBloqueo_ = 0;  // when the wait for another writer's lock began
  // What the user sees of that wait, until the command ends.
  std::unique_ptr<EsperaBloqueo> espera_;
  // BEGIN TRANSACTIONs open, as @@TRANCOUNT counts them: only the outer one
  // is SQLite's; an inner COMMIT only counts down.
  long transacciones_ = 0;
  // SET XACT_ABORT ON: an error rolls back the open transaction and ends
  // the batch. The connection keeps it until it is set OFF.
  bool abortarAlFallar_ = false;
  QSet<QString> adjuntas_;  // other databases attached, by lower-case name
  bool AdjuntarBases(SentenciaSqlite& s, ErroresADO& errores);
  long Transacciones();
  friend void TransaccionesSqlite(sqlite3_context*, int, sqlite3_value**);
  friend int ProgresoSqlite(void*);
  friend int EsperaBloqueoSqlite(void*, int);
};

// A failure on the connection as SQL Server's error, which callers test by
// native number. A condition the engine's functions raised (FuncionesSqlite:
// division by zero 8134, overflow 8115/220, conversions 245/8114/241/242,
// dates 289, lengths 536, TSQL_ERROR's own number…) keeps its number and
// text whatever the wording; SQLite's own failures go by the one table in
// MensajesServidor, by code first:
//
//   SQLite                                        native
//   PRIMARY KEY or UNIQUE constraint              2627
//   index of CREATE UNIQUE INDEX                  2601
//   FOREIGN KEY, CHECK or trigger constraint       547
//   NOT NULL constraint                            515
//   no such column / has no column named           207
//   no such table or view                          208
//   ambiguous column name                          209
//   object already exists                         2714
//   syntax error, incomplete input                 102
//   no such function                               195
//   datatype mismatch                              245
//   busy or locked                                1222
//   interrupted by the query time-out               -2
//   read-only database                            3906
//   a text longer than its declared length        8152
//   a literal left open (also by a NUL in it)      105
//   more or fewer values than columns      213, 109, 110
//   DROP TABLE of a view, DROP VIEW of a table    3705
//   other texts SQLite words in English: the server's number where one
//   fits (the table), and a Spanish text always
//   anything else                                50000
//
// The engine adds its own, worded by the same table: 4060 a database that
// cannot be opened, 5172 and 5120 a database file that cannot be used
// (ArchivoSqlite.h; 5172 also for a damaged page a statement meets), 911 USE of
// a missing database, 1801 CREATE DATABASE of an existing one, 15010/15025
// from sp_addlogin, and the translator's 102 (text that is not T-SQL),
// 2812/105/137/243, 529 (a decimal or float converted to binary), 1005 (SET
// DATEFIRST out of range) and 40517 (a construct it refuses by name); and
// AccesoDatos 50001, a NUL in a statement or a value, sent to no engine. The
// SQLSTATE is the table's for the number: 23000 for constraints only.
ErrorMotor ErrorDelMotorSqlite(sqlite3* db, int codigoExtendido, const QString& mensaje);

}  // namespace tamblor
