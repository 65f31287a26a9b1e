// The server's errors in one table: each condition with the server's native
// number, its SQLSTATE, the words a Spanish-language server gives it and the
// words of SQLite's own English messages that stand for it. The translator
// raises its refusals from here and the engine words its failures from here:
// one number, one wording. A message's text never decides its number.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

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
  ParteFechaNoAdmitida,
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
  // refused before it is sent, on any engine
  CaracterNuloEnSentencia,
  CaracterNuloEnValor,
  BaseNoSeAbre,
  BaseInexistente,
  BaseExistente,
  BaseNoCreada,
  BaseDelInicioInexistente,
  InicioExistente,
};

// A condition's native number, and its Spanish text with %1, %2… filled.
long NativoDe(Condicion c);
QString TextoDe(Condicion c, const QStringList& argumentos = {});
// The SQLSTATE of a native number: its condition's, else 42000 (what the
// server's driver gives most errors).
QString EstadoDe(long nativo);

// How many arguments the server's function of that name takes (in any
// case; a TSQL_ name of the SQLite layer reads as the server's); false for
// a name the table does not hold.
bool ArgumentosDelServidor(const QString& funcion, int& minimo, int& maximo);
// The server's name of a function SQLite names: TSQL_UPPER is UPPER.
QString FuncionDelServidor(const QString& nombreSqlite);
// The count as the server states it: "2", "2 a 3".
QString CuentaDeArgumentos(int minimo, int maximo);

// Every condition of the table, in its order.
const std::vector<Condicion>& Condiciones();
// A condition's own SQLSTATE (EstadoDe goes by the number).
QString EstadoDeCondicion(Condicion c);

// The condition whose SQLite words a message holds (`minusculas`, already
// in lower case), looked up in the table's order; General for none.
Condicion CondicionPorPalabras(const QString& minusculas);

}  // namespace tamblor
