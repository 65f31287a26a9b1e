/*
 * Builds the command toolbar from a fixed table. Each command becomes a text-only action named by
 * its key, stores its function key's platform code in the "Tecla" property, and emits click with
 * that key when triggered. Lookups by command go through the action's object name after
 * upper-casing, so Habilitar and Habilitado accept a key in any case.
 */
#include "guests/Comvix.h"

#include <QAction>

namespace tamblor {

namespace {

struct Comando {
  const char* clave;
  const char* texto;
  int tecla;  // platform key code of its shortcut
};

constexpr Comando kComandos[] = {
    {"NUEVO", "Nuevo (F2)", 113},        {"GRABAR", "Grabar (F5)", 116},
    {"BORRAR", "Borrar (F6)", 117},      {"CONSULTAR", "Consultar (F3)", 114},
    {"PLANILLA", "Planilla (F7)", 118},  {"REPORTE", "Reporte (F8)", 119},
    {"CANCELAR", "Cancelar (F9)", 120},  {"CERRAR", "Cerrar (F12)", 123},
};

}  // namespace

Comvix::Comvix(QWidget* padre) : QToolBar(padre) {
  setMovable(false);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const auto& c : kComandos) {
    QAction* a = addAction(QString::fromUtf8(c.texto));
    const QString clave = QString::fromLatin1(c.clave);
    a->setObjectName(clave);
    a->setProperty("Tecla", c.tecla);
    connect(a, &QAction::triggered, this, [this, clave] { emit click(clave); });
  }
}

const QStringList& Comvix::Comandos() {
  static const QStringList lista = [] {
    QStringList l;
    for (const auto& c : kComandos) l << QString::fromLatin1(c.clave);
    return l;
  }();
  return lista;
}

QAction* Comvix::Accion(const QString& comando) const {
  return findChild<QAction*>(comando.toUpper(), Qt::FindDirectChildrenOnly);
}

void Comvix::Habilitar(const QString& comando, bool habilitado) {
  if (QAction* a = Accion(comando)) a->setEnabled(habilitado);
}

bool Comvix::Habilitado(const QString& comando) const {
  const QAction* a = Accion(comando);
  return a && a->isEnabled();
}

// A nonzero shift state is never handled. Only the first action whose code matches decides the
// result: if it is disabled, the key is not handled and the function returns false.
bool Comvix::ManejarTecla(int codigoTecla, int shift) {
  if (shift != 0) return false;
  for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (a->property("Tecla").toInt() != codigoTecla || a->objectName().isEmpty()) continue;
    if (!a->isEnabled()) return false;
    a->trigger();
    return true;
  }
  return false;
}

// Relies on Qt's F1 to F12 codes being consecutive. For example, Key_F5 gives 112 + 4 = 116, which
// is GRABAR's shortcut.
int Comvix::CodigoTeclaFuncion(int teclaQt) {
  if (teclaQt >= Qt::Key_F1 && teclaQt <= Qt::Key_F12) return 112 + (teclaQt - Qt::Key_F1);
  return 0;
}

}  // namespace tamblor
