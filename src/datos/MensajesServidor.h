// The engine's errors in one table: each condition with the server's native
// number, its SQLSTATE, the words a Spanish-language server gives it and the
// words of SQLite's own English messages that stand for it. The engine's
// functions raise a condition; SQLite's failures are found here by their
// code and words. A message's text never decides its number.
#pragma once

#include <QString>
#include <QStringList>

namespace tamblor {

enum class Condicion {
  General,
  // constraints
  ClavePrimariaDuplicada,
  ClaveDuplicada,
  FilaDuplicadaEnIndice,
  ConflictoClaveExterna,
  ConflictoCheck,
  ConflictoRestriccion,
  NuloEnColumnaDeTabla,
  NuloEnColumna,
  TextoTruncadoEnColumna,
  TextoTruncado,
  // values, as the functions find them while a statement runs
  DivisionEntreCero,
  Desbordamiento,
  CifrasExactas,
  DesbordamientoEntero,
  ConversionValor,
  ConversionValorDeColumna,
  ConversionTipos,
  ConversionNumerica,
  ConversionFecha,
  FechaFueraDeIntervalo,
  FechaNoConstruible,
  LongitudNoValida,
  EstiloNoValido,
  PrimerDiaNoValido,
  OrdenFechaNoValido,
  ParteFechaNoValida,
  ComaFlotante,
  ConversionFloatBinario,
  EscapeNoValido,
  NoCalculable,
  SubconsultaVariasFilas,
  RecursionAgotada,
  // what does not compile
  Sintaxis,
  SintaxisAlFinal,
  ComillaSinCerrar,
  ColumnaNoValida,
  ObjetoNoValido,
  ColumnaAmbigua,
  ObjetoExistente,
  FuncionNoReconocida,
  ValoresNoCorresponden,
  MasColumnasQueValores,
  MenosColumnasQueValores,
  QuitarVistaOTabla,
  ColumnasDeUnion,
  SubconsultaVariasColumnas,
  ColumnaRepetida,
  NoSePuedeQuitar,
  NumeroDeArgumentos,
  AgregadoEnWhere,
  AgregadoEnGroupBy,
  DemasiadoAnidada,
  DemasiadasColumnas,
  OrdenFueraDeUnion,
  OrdenFueraDeIntervalo,
  GrupoFueraDeIntervalo,
  SinTabla,
  ObjetoDelSistema,
  DemasiadosParametros,
  FuncionDeVentana,
  ColacionNoValida,
  SinNombreDeColumna,
  IndiceEnVista,
  ColumnaEnVista,
  HavingSinAgrupar,
  ColumnaSinAgrupar,
  OrdenFueraDeDistinct,
  RestriccionInexistente,
  ObjetoNoEncontrado,
  CambioDeColumna,
  // the connection and its file
  CommitSinBegin,
  RollbackSinBegin,
  DentroDeTransaccion,
  Bloqueo,
  TiempoAgotado,
  SoloLectura,
  SinMemoria,
  EntradaSalida,
  DiscoLleno,
  ArchivoDanado,
  NoEsBaseDeDatos,
  NoSeAbreArchivo,
};

// A condition's native number, and its Spanish text with %1, %2… filled.
long NativoDe(Condicion c);
QString TextoDe(Condicion c, const QStringList& argumentos = {});
// The SQLSTATE of a native number: its condition's, else 42000 (what the
// server's driver gives most errors).
QString EstadoDe(long nativo);

struct ErrorMotor {
  long nativo = 50000;
  QString estado;
  QString descripcion;
};

// SQLite's failure (its extended result code and message) as the server's
// error. A Spanish text the engine wrote itself (a trigger's, a rebuild's)
// is kept as it is.
ErrorMotor ErrorDeSqlite(int codigoExtendido, const QString& mensaje);

// The same for a condition raised with a number of its own (the engine's
// functions, a translated statement's TSQL_ERROR): the text as raised.
ErrorMotor ErrorConNumero(long nativo, const QString& mensaje);

}  // namespace tamblor
