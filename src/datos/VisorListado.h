// The list viewer: a window with the rows of a query.
#pragma once

#include <QPointer>
#include <QString>

#include <vector>

class QWidget;

namespace tamblor {

class VisorListado {
 public:
  VisorListado() = default;
  ~VisorListado();
  VisorListado(const VisorListado&) = delete;
  VisorListado& operator=(const VisorListado&) = delete;

  // Connects with the connection string, reads every row of the statement
  // and shows them in a new window titled `titulo`. A connection or
  // statement that fails is reported in a message box and no window opens.
  // True when the window was shown.
  bool MostrarListado(const QString& sql, const QString& cadenaConexion, const QString& titulo);

  // The windows still open, the latest last.
  std::vector<QWidget*> Ventanas() const;

 private:
  std::vector<QPointer<QWidget>> ventanas_;
};

}  // namespace tamblor
