#include "datos/VisorListado.h"

#include "datos/AccesoDatos.h"
#include "platform/Dialogos.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace tamblor {

namespace {

class ModeloListado : public QAbstractTableModel {
 public:
  ModeloListado(QStringList titulos, std::vector<std::vector<Variante>> filas, QObject* padre)
      : QAbstractTableModel(padre), titulos_(std::move(titulos)), filas_(std::move(filas)) {}

  int rowCount(const QModelIndex& padre = {}) const override {
    return padre.isValid() ? 0 : static_cast<int>(filas_.size());
  }
  int columnCount(const QModelIndex& padre = {}) const override {
    return padre.isValid() ? 0 : static_cast<int>(titulos_.size());
  }
  QVariant data(const QModelIndex& i, int rol) const override {
    if (!i.isValid() || i.row() >= rowCount() || i.column() >= columnCount()) return {};
    const auto& fila = filas_[i.row()];
    if (i.column() >= static_cast<int>(fila.size())) return {};
    const Variante& v = fila[i.column()];
    if (rol == Qt::DisplayRole) {
      if (v.tipo() == Variante::Tipo::Fecha) return v.AFecha().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
      return v.ATexto();
    }
    if (rol == Qt::TextAlignmentRole && v.EsNumero()) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }
  QVariant headerData(int seccion, Qt::Orientation o, int rol) const override {
    if (rol != Qt::DisplayRole) return {};
    if (o == Qt::Horizontal) return seccion < titulos_.size() ? titulos_[seccion] : QVariant();
    return seccion + 1;
  }

 private:
  QStringList titulos_;
  std::vector<std::vector<Variante>> filas_;
};

}  // namespace

namespace {

constexpr QSize kTamano(800, 500);

// The frame a window manager puts around a window, as far as it is known;
// none while it is not known, or caught midway while the window is framed.
QMargins Marco(const QWidget* w) {
  const QRect dentro = w->geometry(), fuera = w->frameGeometry();
  const QMargins m(dentro.left() - fuera.left(), dentro.top() - fuera.top(), fuera.right() - dentro.right(),
                   fuera.bottom() - dentro.bottom());
  return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0 ? m : QMargins();
}

// The listing's place: over its owner's middle, its frame wholly inside the
// usable part of the owner's screen (the screen's, without an owner). Until
// the window manager has framed it, its frame is taken to be the owner's.
void Ubicar(QWidget* ventana, QWidget* duenio) {
  QScreen* pantalla = duenio ? duenio->screen() : QGuiApplication::primaryScreen();
  if (!pantalla) return;
  const QRect zona = pantalla->availableGeometry();
  const bool sobreDuenio = duenio && duenio->isVisible();
  QMargins marco = Marco(ventana);
  if (marco.isNull() && sobreDuenio) marco = Marco(duenio);
  const QSize bordes(marco.left() + marco.right(), marco.top() + marco.bottom());
  const QSize tamano = kTamano.boundedTo(zona.size() - bordes);
  QRect cuadro(QPoint(0, 0), tamano + bordes);
  if (sobreDuenio) {
    // Framed alike, the two windows' middles meet where their frames' do,
    // also while the owner's frame is not known yet.
    QRect dentro(QPoint(0, 0), tamano);
    dentro.moveCenter(duenio->geometry().center());
    cuadro = dentro.marginsAdded(marco);
  } else {
    cuadro.moveCenter(zona.center());
  }
  if (cuadro.right() > zona.right()) cuadro.moveRight(zona.right());
  if (cuadro.bottom() > zona.bottom()) cuadro.moveBottom(zona.bottom());
  if (cuadro.left() < zona.left()) cuadro.moveLeft(zona.left());
  if (cuadro.top() < zona.top()) cuadro.moveTop(zona.top());
  // The window itself, inside the frame: a position given for a window not
  // framed yet may be taken as the window's own, not the frame's.
  ventana->setGeometry(cuadro.marginsRemoved(marco));
}

}  // namespace

VisorListado::~VisorListado() {
  for (auto& v : ventanas_) delete v.data();
}

bool VisorListado::MostrarListado(const QString& sql, const QString& cadenaConexion, const QString& titulo) {
  AccesoDatos conexion;
  conexion.Conectar(false, 3, cadenaConexion);
  if (!conexion.Conectado()) {
    QString texto = QStringLiteral("No se pudo conectar con la base de datos para mostrar el listado.");
    const QString detalle = conexion.ConexionADO().Errors().PrimeraDescripcion();
    if (!detalle.isEmpty()) texto += QLatin1Char('\n') + detalle;
    MsgBox(texto, mb::Critical, QStringLiteral("Aviso al Operador"));
    return false;
  }
  Recordset rs;
  if (!conexion.AbrirRecordset(sql, rs) || !rs.Abierto()) {
    QString texto = QStringLiteral("No se pudo obtener el listado.");
    const QString detalle = conexion.ConexionADO().Errors().PrimeraDescripcion();
    if (!detalle.isEmpty()) texto += QLatin1Char('\n') + detalle;
    MsgBox(texto, mb::Critical, QStringLiteral("Aviso al Operador"));
    return false;
  }
  QStringList titulos;
  for (const auto& campo : rs.Estructura()) titulos << campo.nombre;
  std::vector<std::vector<Variante>> filas;
  if (!rs.BOF() && !rs.Eof()) filas = rs.GetRows();
  conexion.CerrarRecordset(rs);

  // While a modal window is open only a window modal to it can be used.
  QWidget* duenio = QApplication::activeModalWidget();
  if (!duenio) duenio = QApplication::activeWindow();
  std::erase_if(ventanas_, [](const QPointer<QWidget>& v) { return v.isNull(); });
  // The open listing itself is the active window while it is up: its owner stays.
  for (const auto& v : ventanas_) {
    if (v.data() == duenio) duenio = v->parentWidget();
  }
  QWidget* ventana = nullptr;
  for (auto& v : ventanas_) {
    if (v->parentWidget() == duenio && !ventana) {
      ventana = v.data();
    } else {
      v->close();
      delete v.data();
    }
  }
  std::erase_if(ventanas_, [](const QPointer<QWidget>& v) { return v.isNull(); });

  QTableView* tabla = nullptr;
  if (ventana) {
    tabla = ventana->findChild<QTableView*>(QStringLiteral("Listado"));
    QAbstractItemModel* anterior = tabla->model();
    tabla->setModel(new ModeloListado(titulos, std::move(filas), tabla));
    delete anterior;
  } else {
    // A dialog, not a plain window: only a dialog names its owner to the
    // window manager (WM_TRANSIENT_FOR), which then keeps it above the owner
    // whatever the user clicks.
    auto* dialogo = new QDialog(duenio, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    ventana = dialogo;
    ventana->setObjectName(QStringLiteral("FrmListado"));
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    // Escape closes the listing (a dialog's reject), and only it; its owner
    // takes the keyboard back at once, whatever the window manager does.
    QObject::connect(dialogo, &QDialog::finished, dialogo, [dialogo, dueno = QPointer<QWidget>(duenio)] {
      dialogo->close();
      if (dueno && dueno->isVisible()) dueno->activateWindow();
    });
    ventana->setWindowModality(duenio ? Qt::WindowModal : Qt::NonModal);
    // A window it blocks that gets activated all the same (the window manager
    // gives the focus on a click) hands it back to the listing at once: the
    // user must never face a window that takes no key.
    if (duenio) {
      QObject::connect(qApp, &QGuiApplication::focusWindowChanged, dialogo, [dialogo](QWindow* activa) {
        if (!activa || !dialogo->isVisible()) return;
        bool bloqueada = false;
        for (QWidget* w = dialogo->parentWidget(); w && !bloqueada; w = w->parentWidget())
          bloqueada = w->window()->windowHandle() == activa;
        if (!bloqueada) return;
        QMetaObject::invokeMethod(
            dialogo,
            [dialogo] {
              if (!dialogo->isVisible()) return;
              if (dialogo->isMinimized()) dialogo->showNormal();
              dialogo->raise();
              dialogo->activateWindow();
            },
            Qt::QueuedConnection);
      });
    }
    tabla = new QTableView(ventana);
    tabla->setObjectName(QStringLiteral("Listado"));
    tabla->setModel(new ModeloListado(titulos, std::move(filas), tabla));
    tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla->setAlternatingRowColors(true);
    tabla->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(ventana);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabla);
    ventana->resize(kTamano);
    ventana->winId();  // framed now where the platform can tell the frame beforehand
    Ubicar(ventana, duenio);
    ventanas_.emplace_back(ventana);
  }
  ventana->setWindowTitle(titulo);
  tabla->resizeColumnsToContents();
  ventana->show();
  // Framed otherwise than supposed, it is placed again.
  const QScreen* pantalla = ventana->screen();
  if (pantalla && !pantalla->availableGeometry().contains(ventana->frameGeometry()))
    Ubicar(ventana, ventana->parentWidget());
  ventana->raise();
  ventana->activateWindow();
  tabla->setFocus();
  return true;
}

std::vector<QWidget*> VisorListado::Ventanas() const {
  std::vector<QWidget*> abiertas;
  for (const auto& v : ventanas_) {
    if (v) abiertas.push_back(v.data());
  }
  return abiertas;
}

}  // namespace tamblor
