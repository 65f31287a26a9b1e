// What the files of the SQLite functions share among themselves: SQLite's
// header as the program or the loadable extension sees it, the helpers every
// function uses, and the functions that RegistrarFuncionesSqlite registers.
// Not for use outside those files.
#pragma once

#include "datos/MensajesServidor.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

// Inside the program the functions call SQLite directly; built as the
// loadable extension they call it through the routines the host hands over.
#ifdef TAMBLOR_EXTENSION_SQLITE
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

#include <array>
#include <string>

namespace tamblor::funciones {

// ---- values -----------------------------------------------------------------

QString Texto(sqlite3_value* v);
void Resultado(sqlite3_context* ctx, const QString& s);

// What a connection has set for itself: SET DATEFIRST and SET DATEFORMAT.
// A Spanish-language session starts the week on Monday and reads day first.
struct OpcionesConexion {
  int primerDia = 1;  // 1 Monday ... 7 Sunday
  char orden[4] = "dmy";
  // The user data of the functions: the options, and whether the function
  // is an _INTENTO variant (TRY_CAST, TRY_CONVERT), NULL where it would fail.
  struct Uso {
    OpcionesConexion* opciones;
    bool intento;
  };
  Uso normal{this, false};
  Uso intento{this, true};
};

const OpcionesConexion::Uso* UsoDe(sqlite3_context* ctx);
// The connection's order of day, month and year.
const char* OrdenDe(sqlite3_context* ctx);

// Fails the call with the server's native number and message, noted for the
// engine to read back (AnotarCondicionSqlite).
void Fallar(sqlite3_context* ctx, long nativo, const QString& texto);
// The condition's failure; NULL instead in a TRY_CAST or TRY_CONVERT.
void Error(sqlite3_context* ctx, Condicion c, const QStringList& argumentos = {});

bool AlgunoNulo(int argc, sqlite3_value** argv);
bool EsNumero(sqlite3_value* v);
// A text as a number the way SQL Server converts it: blanks around allowed.
bool ANumero(const QString& s, double& valor, bool& entero);

// ---- comparison ---------------------------------------------------------------

// The next code point of UTF-8 text, read as the collation reads it: a
// broken sequence gives what its bytes hold, never more than it has.
inline char32_t Siguiente(const unsigned char* s, int n, int& i) {
  const unsigned char b = s[i++];
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t c = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
  while (extra-- > 0 && i < n && (s[i] & 0xC0) == 0x80) c = (c << 6) | (s[i++] & 0x3F);
  return c;
}


const std::array<char16_t, 65536>& TablaPlegado();
int Colacion(void*, int na, const void* a, int nb, const void* b);
std::u32string PlegarTexto(QStringView s);
void FuncionLike(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnComoSinBlancos(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// ---- dates --------------------------------------------------------------------

QDateTime LeerFecha(const QString& s, int estilo = -1, const char* orden = "dmy", bool* forma = nullptr);
QString Iso(const QDateTime& f);
QString FormatoEstilo(const QDateTime& f, int estilo);
bool PareceFecha(const QString& s);
QString FormatoFecha(const QDateTime& f, const QString& patron);
void FnMasDias(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnFecha(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnFechaIso(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnFechaEscrita(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnFechaSegun(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnDateFirst(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnDateFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnDateAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnMedianoche(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnEomonth(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnDateFromParts(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnDateName(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// ---- conversions --------------------------------------------------------------

QString TextoDeNumero(sqlite3_value* v);
void Desbordamiento(sqlite3_context* ctx, const QString& tipo);
// The range of an integer type by its name (INT when unknown).
void RangoEntero(const char* tipo, sqlite3_int64& menor, sqlite3_int64& mayor);
void FnTexto(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnComo(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnEntero(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnBit(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnDecimal(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnBinario(sqlite3_context* ctx, int, sqlite3_value** argv);

// ---- numbers ------------------------------------------------------------------

// Halves away from zero on the decimal digits the value is written with.
double Redondear(double v, int escala);
void FnSuma(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnDivisor(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnDivisionIncierta(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnEscritoIncierto(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnAritmetica(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnRango(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnLog(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnLog10(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// ---- texts --------------------------------------------------------------------

void FnSubstring(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnUpper(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnLower(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnCharindex(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnAscii(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnChar(sqlite3_context* ctx, int, sqlite3_value** argv);
void FnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnSpace(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnReplicate(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnConcatWs(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnStuff(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void FnReverse(sqlite3_context* ctx, int, sqlite3_value** argv);

// ---- declared types -----------------------------------------------------------

void FnDataLength(sqlite3_context* ctx, int, sqlite3_value** argv);
void PasoPromedio(sqlite3_context* ctx, int, sqlite3_value** argv);
void InversoPromedio(sqlite3_context* ctx, int, sqlite3_value** argv);
void ValorPromedio(sqlite3_context* ctx);
void FnPromedioDistinto(sqlite3_context* ctx, int, sqlite3_value** argv);

}  // namespace tamblor::funciones
