// The command toolbar of the editing forms: one action per command key
// (NUEVO, BORRAR, GRABAR, ...), each named by its key, with a function-key
// shortcut that the form hands over through ManejarTecla.
#pragma once

#include <QString>
#include <QStringList>
#include <QToolBar>

class QAction;

namespace tamblor {

class Comvix : public QToolBar {
  Q_OBJECT

 public:
  explicit Comvix(QWidget* padre = nullptr);

  // The command keys in toolbar order.
  static const QStringList& Comandos();

  QAction* Accion(const QString& comando) const;
  void Habilitar(const QString& comando, bool habilitado);
  bool Habilitado(const QString& comando) const;

  // The lookup command is offered only where a field has a lookup table.
  bool consultaenabled() const { return Habilitado(QStringLiteral("CONSULTAR")); }
  void consultaenabled(bool v) { Habilitar(QStringLiteral("CONSULTAR"), v); }

  // Turns a shortcut key (platform key code: F1 = 112 ... F12 = 123) into the
  // click of its command when that command is enabled; true when it did.
  bool ManejarTecla(int codigoTecla, int shift);

  // The platform key code of a Qt function key; 0 for any other key.
  static int CodigoTeclaFuncion(int teclaQt);

 signals:
  void click(const QString& BTag);
};

}  // namespace tamblor
