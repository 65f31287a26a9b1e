// The start-up component: it is told the program folder once connected.
#pragma once

#include <QString>

namespace tamblor {

class ComponenteInicio {
 public:
  void AsignarRuta(const QString& ruta) { ruta_ = ruta; }
  const QString& Ruta() const { return ruta_; }

 private:
  QString ruta_;
};

}  // namespace tamblor
