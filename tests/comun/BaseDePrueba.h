// A fresh hotel database in a temporary folder, for one test.
#pragma once

#include "datos/AccesoDatos.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace tamblor::pruebas {

class BaseDePrueba {
 public:
  struct Opciones {
    bool demo = false;            // with the demo data
    bool conexionGlobal = false;  // connect gConexion() instead of an own connection
    QString base = QStringLiteral("Hotel");
  };

  // The demo data on the program's own connection, as window tests want it.
  static Opciones DemoGlobal() { return Opciones{.demo = true, .conexionGlobal = true}; }

  BaseDePrueba();
  explicit BaseDePrueba(Opciones opciones);
  ~BaseDePrueba();
  BaseDePrueba(const BaseDePrueba&) = delete;
  BaseDePrueba& operator=(const BaseDePrueba&) = delete;

  // The connection on the new file: gConexion() or the fixture's own.
  AccesoDatos& Conexion();
  QString Carpeta() const { return dir_.path(); }
  QString Archivo() const;

  // Runs fixture SQL; a failing statement fails the test with the error list.
  bool Ejecutar(const QString& sql);
  // The first column of the first row; Empty when there is no row.
  Variante Valor(const QString& sql);
  int64_t Contar(const QString& desde);

 private:
  Opciones o_;
  QTemporaryDir dir_;
  std::unique_ptr<AccesoDatos> propia_;
};

// The errors of a connection as one text (and the list cleared).
QString ErroresDe(AccesoDatos& a);

// A new, empty database file at `archivo`, made as CREATE DATABASE makes
// one (a file of no bytes is refused); one there before is replaced.
void CrearArchivoBaseVacio(const QString& archivo);

}  // namespace tamblor::pruebas
