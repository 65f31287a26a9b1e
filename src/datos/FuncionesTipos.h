// The functions the declared types need when a statement runs: a value
// padded to a fixed-length column, and the IDENTITY_INSERT switch of the
// connection with the check of an explicit identity value.
#pragma once

#include <QString>

struct sqlite3;

namespace tamblor {

// Registers TSQL_RELLENO, TSQL_IDENTITY_INSERT and TSQL_IDENTIDAD_EXPLICITA
// on the connection, and the text and float functions below
// (RegistrarFuncionesSqlite calls it).
void RegistrarFuncionesTipos(sqlite3* db);

// TSQL_REPLICATE(text, n, cut) and TSQL_LEN(text), in UTF-16 code units.
void RegistrarFuncionesTextos(sqlite3* db);
// TSQL_FLOTANTE_TEXTO(value, style) and TSQL_FINITO(value).
void RegistrarFuncionesNumeros(sqlite3* db);
// A float as the server's CONVERT writes it in style 0, 1, 2 or 3
// (1234567.0 in style 0: "1.23457e+006").
QString TextoDeFlotante(double v, int estilo);

}  // namespace tamblor
