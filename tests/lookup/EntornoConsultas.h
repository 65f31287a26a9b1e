// A demo database on the main connection, a program folder of its own, the
// lookup class as the program-wide lookup object and a fresh scripted
// answerer, for the lookup tests.
#pragma once

#include "comun/BaseDePrueba.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "platform/Dialogos.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace tamblor::pruebas {

class EntornoConsultas : public ::testing::Test {
 protected:
  EntornoConsultas();
  ~EntornoConsultas() override;

  // The program folder, ending in a separator.
  QString Programa() const;
  // Writes the query-mask file with these records (table, |fields|, condition).
  void EscribirMascaras(const std::vector<std::vector<QString>>& registros);
  // The next list dialog: `accion` acts on it in place of a person.
  void AlMostrar(std::function<void(Lib_FrmCons3&)> accion);
  // Sets the configuration key (an empty value removes it); the lookup
  // object is made again so that it reads it.
  void Configurar(const QString& clave, const QString& valor);
  // Sets an environment variable for this test; restored afterwards.
  void Guardar(const char* nombre, const QString& valor);

  BaseDePrueba base_;
  QTemporaryDir programa_;
  DialogosGuionados* dlg_;

 private:
  std::vector<std::pair<QByteArray, QString>> entorno_;
};

}  // namespace tamblor::pruebas
