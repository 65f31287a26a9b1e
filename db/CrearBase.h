// Builds the embedded hotel database from the schema scripts in db/ (kept
// as Qt resources), optionally with demo data and generated guests.
#pragma once

#include <QDate>
#include <QString>

#include <cstdint>

namespace tamblor {
class AccesoDatos;
}

namespace tamblor::datos {

// The name of the statistics database that start-up opens beside the main one.
inline constexpr const char* kBaseEstadisticas = "DB_TXVMUFOZPOZZ";

// Fixed guests of the demo data: one whose open reservation holds two rooms
// (free until tomorrow), and one with an open reservation (of a room another
// guest occupies now) and a cancelled one.
inline constexpr const char* kHuespedDosHabitaciones = "47100200";
inline constexpr const char* kHuespedReservaCancelada = "47100300";

struct OpcionesDatos {
  bool demo = false;           // reference tables, guests, rooms, reservations, catalogue
  int64_t huespedes = 0;       // further generated guests (benchmarks)
  bool huespedesAlAzar = false; // stored in random order, not by document number
  int64_t articulos = 0;       // further generated articles with stock and prices (benchmarks)
  QDate fechaBase;             // reservations and exchange rates lie around it; today when null
  bool reemplazar = true;      // an existing file of that name is deleted first
  uint32_t semilla = 20240611; // the demo data and the generated guests follow it
};

// Creates "<carpeta>/<nombre>.db": schema, the SQLite triggers of the
// writable views and the data the options ask for. Works through
// AccesoDatos, so every schema statement goes through the T-SQL translator.
// Returns an empty text on success, else the errors, one per line.
QString CrearBase(const QString& carpeta, const QString& nombre, const OpcionesDatos& opciones);

// Creates the statistics database with its configuration table.
QString CrearBaseEstadisticas(const QString& carpeta, const QString& nombre = QString::fromLatin1(kBaseEstadisticas));

// The text of an embedded script: "esquema.sql", "sqlite-disparadores.sql", "completovre.sql".
QString LeerScript(const QString& nombre);

// Fill an open connection. Empty text on success, else the errors.
QString CargarDatosDemo(AccesoDatos& a, QDate fechaBase, uint32_t semilla);
// Guests numbered from 50000000 up; `alAzar` stores them in random order of
// their numbers, as a table filled over years is.
QString GenerarHuespedes(AccesoDatos& a, int64_t cantidad, uint32_t semilla, bool alAzar = false);
// Articles numbered from 100001 up, each with a bar code, stock in one or two
// deposits, a sales price row in list 1 and a purchase row in list 2.
QString GenerarArticulos(AccesoDatos& a, int64_t cantidad, uint32_t semilla);

// The stored key form of a code of the given width (Utilidades::FormatearCodigo).
// Every coded column of the demo data takes its codes from here.
QString ClaveCodigo(const QString& codigo, int ancho);
inline QString ClaveCodigo(int codigo, int ancho) { return ClaveCodigo(QString::number(codigo), ancho); }

// The CUIT/CUIL check digit of the first ten digits: 11 - (weighted sum mod
// 11), 11 giving 0; -1 when that is 10 (no valid number with that body).
int DigitoCuit(const QString& diezDigitos);

}  // namespace tamblor::datos
