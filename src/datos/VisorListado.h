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
  // and shows them in a dialog titled `titulo` (with minimise, maximise and
  // close buttons), owned by the active modal window (else the active one)
  // and modal to it, wholly on its screen; it stays above the windows it
  // blocks, and takes the focus back when one of them is activated. Escape
  // closes it. One listing at a time: while one is open, it shows the
  // new rows and comes to the front. A connection or statement that fails
  // is reported in a message box and no window opens or changes. True when
  // the listing is shown.
  bool MostrarListado(const QString& sql, const QString& cadenaConexion, const QString& titulo);

  // The listings still open (one at most).
  std::vector<QWidget*> Ventanas() const;

 private:
  std::vector<QPointer<QWidget>> ventanas_;
};

}  // namespace tamblor
