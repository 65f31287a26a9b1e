// What start-up sets on the program-wide lookup object. The lookup layer
// derives its class from ConsultasBase and installs a maker for it, so that
// gConsultas() hands out that one object everywhere.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace tamblor {

class ConsultasBase {
 public:
  virtual ~ConsultasBase() = default;

  // The connection string a lookup hands to its form; empty means "take it
  // from the main connection".
  QString gConnString;
  // Lookups that are no SQL statement take columns and condition from the
  // query-mask file.
  bool gUsarMascarasConsultas = false;
  // Full path of the query-mask file.
  QString gRutaMascaraConsultas;
};

// Created on first use with the installed maker (ConsultasBase when none).
ConsultasBase& gConsultas();

// The lookup layer installs the maker of its class; the object in use, if
// any, is dropped and the next gConsultas() makes a new one. Null restores
// the plain ConsultasBase.
void InstalarFabricaConsultas(std::function<std::unique_ptr<ConsultasBase>()> fabrica);

// Drops the object (tests); the maker stays.
void ReiniciarConsultas();

}  // namespace tamblor
