/*
 * Modal dialog shown for an article that does not exist, which can create it from a bar code, a
 * description and a price. The constructor builds the three fields in Txtfields_ in the order
 * Codigo, Descripcion, Precio, wraps the button and key actions in Atender, and runs Form_Load. F2
 * or Alta goes to CmdAlta_Click and then AltaArticulos, which inserts the article and its price
 * row and stores the new number in CodArtNuevo. F7 fills the description from the web service.
 * Callers read pAceptar and CodArtNuevo once the dialog closes.
 */
#include "lookup/FrmArtAlta.h"

#include "core/BusquedasCatalogo.h"
#include "core/Configuracion.h"
#include "core/ManejoError.h"
#include "datos/AccesoDatos.h"
#include "datos/AyudaFormularios.h"
#include "datos/ComponentesDatos.h"
#include "grid/MsFlexGrid.h"
#include "lookup/Lib_FrmCons3.h"
#include "platform/Componentes.h"
#include "platform/Dialogos.h"
#include "platform/TextoIngresado.h"
#include "platform/Utilidades.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tamblor {

namespace {

// Compared with what CodigoTecla returns, not with Qt key values.
constexpr int kF2 = 113, kF7 = 118, kEsc = 27;
constexpr int kAnchoArticulo = 25;

// "si", "Si" and " SI " all count as yes.
bool EsSi(const QString& valor) { return valor.trimmed().compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0; }

QPushButton* Boton(const QString& nombre, const QString& texto, QWidget* padre) {
  auto* b = new QPushButton(texto, padre);
  b->setObjectName(nombre);
  // Enter moves between the fields; only F2 creates.
  b->setAutoDefault(false);
  return b;
}

// The first error of the main connection's list, which is then emptied.
QString PrimerError() {
  auto& errores = gConexion().ConexionADO().Errors();
  const QString d = errores.PrimeraDescripcion();
  errores.Clear();
  return d;
}

}  // namespace

FrmArtAlta::FrmArtAlta(QWidget* padre) : QDialog(padre) {
  setObjectName(QStringLiteral("FrmArtAlta"));
  setWindowTitle(QStringLiteral("Articulos"));
  setModal(true);

  auto* raiz = new QVBoxLayout(this);
  auto* aviso = new QLabel(QStringLiteral("El Articulo informado es inexistente...!"), this);
  aviso->setObjectName(QStringLiteral("LblInexistente"));
  raiz->addWidget(aviso);

  FramAlta_ = new QFrame(this);
  FramAlta_->setObjectName(QStringLiteral("FramAlta"));
  auto* rejilla = new QGridLayout(FramAlta_);
  auto* ayuda = new QLabel(QStringLiteral("Puede obtener los datos desde la base de codigos de barra (F7) o completar los "
                                          "datos y pulsar F2 para dar de alta el producto desde esta misma pantalla."),
                           FramAlta_);
  ayuda->setWordWrap(true);
  rejilla->addWidget(ayuda, 0, 0, 1, 2);
  const std::pair<const char*, QString> campos[] = {
      {"Codigo", QStringLiteral("Codigo de Barras")},
      {"Descripcion", QStringLiteral("Descripción")},
      {"Precio", QStringLiteral("Precio")},
  };
  int fila = 1;
  for (const auto& [campo, titulo] : campos) {
    auto* t = new QLineEdit(FramAlta_);
    t->setObjectName(QStringLiteral("Txtfields"));
    // The field's position in Txtfields_, which eventFilter uses to map a key press back to its
    // field.
    t->setProperty("Index", static_cast<int>(Txtfields_.size()));
    // Campo finds fields by this data-field name.
    AyudaFormularios::AsignarCampoDatos(t, QString::fromLatin1(campo));
    t->installEventFilter(this);
    rejilla->addWidget(new QLabel(titulo, FramAlta_), fila, 0);
    rejilla->addWidget(t, fila, 1);
    Txtfields_.push_back(t);
    ++fila;
  }
  // The description takes at most 100 characters.
  Txtfields_[1]->setMaxLength(100);
  CmdMaestro_ = Boton(QStringLiteral("CmdMaestro"), QStringLiteral("[F7] Obtener de Base Maestra"), FramAlta_);
  rejilla->addWidget(CmdMaestro_, fila++, 1);
  LblProceso_ = new QLabel(FramAlta_);
  LblProceso_->setObjectName(QStringLiteral("LblProceso"));
  LblProceso_->setWordWrap(true);
  rejilla->addWidget(LblProceso_, fila, 0, 1, 2);
  raiz->addWidget(FramAlta_);

  raiz->addWidget(new QLabel(QStringLiteral("Pulse ESC para cerrar esta pantalla. "), this));
  auto* botones = new QHBoxLayout;
  CmdAlta_ = Boton(QStringLiteral("CmdAlta"), QStringLiteral("[F2] &Alta"), this);
  CmdCancelar_ = Boton(QStringLiteral("CmdCancelar"), QStringLiteral("[ESC] &Cancelar"), this);
  botones->addStretch();
  botones->addWidget(CmdAlta_);
  botones->addWidget(CmdCancelar_);
  raiz->addLayout(botones);

  // The Alta and maestro clicks run through Atender's error handler, named after the routine; the
  // cancel is not wrapped.
  connect(CmdAlta_, &QPushButton::clicked, this, [this] { Atender("CmdAlta_Click", [this] { CmdAlta_Click(); }); });
  connect(CmdCancelar_, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
  connect(CmdMaestro_, &QPushButton::clicked, this,
          [this] { Atender("CmdMaestro_Click", [this] { CmdMaestro_Click(); }); });

  // Loaded on first reference, as the opener's first use of the form.
  Atender("Form_Load", [this] { Form_Load(); });
}

FrmArtAlta::~FrmArtAlta() = default;

QLineEdit* FrmArtAlta::Campo(const QString& dataField) const {
  const int i = gAyudaForm().IndiceCampo(dataField, Txtfields_);
  // Null for an unknown data field; this file asks only for the three names it creates.
  return i < 0 ? nullptr : Txtfields_[static_cast<size_t>(i)];
}

void FrmArtAlta::Atender(const char* rutina, const std::function<void()>& trabajo) {
  EjecutarPaso(trabajo, ManejadorError(QString::fromLatin1(rutina)));
}

void FrmArtAlta::Ocultar(int resultado) { done(resultado); }

void FrmArtAlta::Proceso(const QString& texto) {
  LblProceso_->setText(texto);
  // repaint paints the label at once, so the text shows while the blocking request that follows is
  // running.
  LblProceso_->repaint();
}

void FrmArtAlta::Form_Load() {
  // Only when automatic creation is set to "SI" does the whole form stay; otherwise the fields are
  // hidden and cleared and the button reads "Aceptar".
  if (EsSi(Cfg(QStringLiteral("ArticulosPermitealtaAutomatica")))) return;
  FramAlta_->hide();
  for (int i = 0; i <= 2; ++i) Txtfields_[static_cast<size_t>(i)]->clear();
  CmdAlta_->setText(QStringLiteral("Aceptar"));
}

void FrmArtAlta::Form_KeyDown(int KeyCode, int Shift) {
  (void)Shift;
  switch (KeyCode) {
    case kF2:
      Atender("CmdAlta_Click", [this] { CmdAlta_Click(); });
      break;
    case kEsc:
      cmdCancelar_Click();
      break;
    case kF7:
      Atender("CmdMaestro_Click", [this] { CmdMaestro_Click(); });
      break;
    default:
      break;
  }
}

void FrmArtAlta::Txtfields_KeyDown(int Index, int KeyCode, int Shift) {
  (void)Shift;
  // Only an accept key acts: the field's modified flag is reset and focus moves to the next field.
  if (!gAyudaForm().EsTeclaAceptar(KeyCode)) return;
  QLineEdit* t = Txtfields_[static_cast<size_t>(Index)];
  t->setModified(false);
  gAyudaForm().PasarSiguiente(KeyCode, t);
}

void FrmArtAlta::CmdAlta_Click() {
  // A NUL (pasted from another program) must not reach the article; the
  // form stays open on that field.
  for (QLineEdit* t : Txtfields_) {
    // The first field that is rejected gets the focus, and no field is saved.
    if (!RechazaCaracterNulo(t->text(), Utilidades::kTituloError)) continue;
    t->setFocus();
    return;
  }
  // The dialog closes as accepted even when the description is blank and AltaArticulos does not
  // run.
  pAceptar = true;
  if (!Campo(QStringLiteral("Descripcion"))->text().trimmed().isEmpty()) AltaArticulos();
  Ocultar(QDialog::Accepted);
}

void FrmArtAlta::cmdCancelar_Click() {
  pAceptar = false;
  Ocultar(QDialog::Rejected);
}

void FrmArtAlta::CmdMaestro_Click() {
  bool error = false;
  QString mensaje;
  const QString descripcion = ObtenerDescMaestra(Campo(QStringLiteral("Codigo"))->text(), error, mensaje);
  QLineEdit* campo = Campo(QStringLiteral("Descripcion"));
  if (error) {
    // What the user typed stays, unless the service says there is no such code.
    if (mensaje == kMaestraNoExiste) campo->clear();
    campo->setFocus();
    return;
  }
  Proceso(kMaestraCorrecto);
  campo->setText(descripcion);
  Campo(QStringLiteral("Precio"))->setFocus();
}

// An empty code shows a message box and sets the error without sending any request; on any error
// the result is empty and the label shows why.
QString FrmArtAlta::ObtenerDescMaestra(const QString& Codigo, bool& pError, QString& Mensaje) {
  Proceso(kMaestraConsultando);
  QString resultado;
  const QString codigo = Codigo.trimmed();
  if (codigo.isEmpty()) {
    Mensaje = kMaestraSinCodigo;
    MsgBox(kMaestraSinCodigoAviso, mb::Critical, Utilidades::kTituloError);
    pError = true;
  } else {
    const RespuestaMaestra r = Maestra.Consultar(codigo);
    if (r.estado == RespuestaMaestra::Estado::Encontrado) {
      resultado = r.descripcion;
      LblProceso_->setText(kMaestraEncontrado);
    } else {
      pError = true;
      Mensaje = r.mensaje;
      LblProceso_->setText(r.mensaje);
    }
  }
  LblProceso_->repaint();
  return resultado;
}

// Takes the highest idarticulo among the rows whose IDARTICULO starts with a space; for example, a
// maximum of 41 gives 42. Any error the lookup left raises error 3704.
long long SiguienteNumeroArticulo() {
  const Variante maximo =
      gConexion().MaximoValor(QStringLiteral("v_ma_articulos"), QStringLiteral("idarticulo"),
                              QStringLiteral("  SUBSTRING(IDARTICULO,1,1) = ' '"));
  const QString error = PrimerError();
  if (!error.isEmpty()) throw Error(3704, error);
  // No article yet: the first number.
  return static_cast<long long>(ValorNumerico(maximo.ATexto())) + 1;
}

void FrmArtAlta::AltaArticulos() {
  const QString codigo = Campo(QStringLiteral("Codigo"))->text();
  const QString descripcion = Campo(QStringLiteral("Descripcion"))->text();
  const QString precio = Campo(QStringLiteral("Precio"))->text();
  const QString clase = Cfg(QStringLiteral("ClasePrecioVenta")).trimmed();
  AccesoDatos& cn = gConexion();

  Recordset rs;
  cn.ConexionADO().Errors().Clear();
  // A bar code that is already used only asks, and the user may go on and create a second article
  // with it.
  if (cn.BuscarRegistro(QStringLiteral("V_MA_ARTICULOS"), codigo, QStringLiteral("codigobarra"), rs, 8, QString(), true)) {
    const QString texto = QStringLiteral("Ya existe un articulo con ese codigo de barras.") + QStringLiteral("\r\n") +
                          QStringLiteral("Articulo ") + rs[QStringLiteral("Idarticulo")].ATexto().trimmed() +
                          QStringLiteral(" - ") + rs[QStringLiteral("Descripcion")].ATexto().trimmed() +
                          QStringLiteral("\r\n") + QStringLiteral("¿Ingresarlo igual?");
    if (MsgBox(texto, mb::YesNo | mb::Information | mb::DefaultButton2, Utilidades::kTituloError) != mb::Yes) return;
  }
  const QString errorBusqueda = PrimerError();
  // An error from the search raises instead of being shown, and the article is not created.
  if (!errorBusqueda.isEmpty()) throw Error(3704, errorBusqueda);
  // The class names a price column: a plain word or nothing.
  static const QRegularExpression claseValida(QStringLiteral("^\\w+$"));
  // The class is pasted into the column name PRECIO<clase>, so only word characters pass; "1"
  // gives PRECIO1.
  if (clase.isEmpty() || !claseValida.match(clase).hasMatch()) {
    MsgBox(kAvisoPrecioSinClase);
    return;
  }

  CodArtNuevo.clear();
  const long long siguiente = SiguienteNumeroArticulo();
  const QString numero = QString::number(siguiente);
  // The number is padded to kAnchoArticulo for storage, while CodArtNuevo keeps it unpadded.
  const QString id = gUtil().FormatearCodigo(numero, kAnchoArticulo);

  QString buscado = id, descripcionHallada;
  bool porCodigoBarra = false;
  QString udBase, lote;
  double cantidad = 0;
  Moneda importe{};
  int modoAviso = 0;
  Recordset existente;
  // A padded number that is already taken stops here, and nothing is inserted.
  if (BuscarArticulo(buscado, existente, true, porCodigoBarra, descripcionHallada, QString(), udBase, QString(),
                     cantidad, importe, lote, QString(), modoAviso)) {
    MsgBox(QStringLiteral("El número de artículo %1 ya está en uso (%2). No se dio de alta el artículo.")
               .arg(numero, descripcionHallada.trimmed()),
           mb::Exclamation, Utilidades::kTituloError);
    return;
  }
  cn.ConexionADO().Errors().Clear();
  // The bar code and description are bound as parameters, and the id goes in through LiteralSQL.
  if (!cn.EjecutarSQL(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IdArticulo,CodigoBarra,Descripcion,IdUnidad,UsaSerie,"
                                     "UsaLote,Exento,Suspendido) VALUES (") +
                          LiteralSQL(id) + QStringLiteral(",?,?,'   1',0,0,0,0)"),
                      {codigo, descripcion})) {
    MsgBox(PrimerError());
    return;
  }
  // Set only after the article row exists; the price steps below do not undo it.
  CodArtNuevo = numero;

  // Without a price list, neither price rows nor the service registration happen.
  if (pIdLista.isEmpty()) return;
  // The price update runs only if the insert succeeded; the price text is parsed by ValorMoneda.
  const bool precioAlta =
      cn.EjecutarSQL(QStringLiteral("INSERT INTO V_MA_PRECIOS (IDLISTA,Nombre,IdArticulo,ConIVA,Precio1,Precio2,Precio3,"
                                    "Precio4,Precio5,TipoLista) VALUES (?,?,") +
                         LiteralSQL(id) + QStringLiteral(",1,0,0,0,0,0,'V')"),
                     {pIdLista, descripcion}) &&
      cn.EjecutarSQL(QStringLiteral("UPDATE V_MA_PRECIOS SET PRECIO") + clase + QLatin1Char('=') +
                         gUtil().ValorMoneda(precio).ATexto() + QStringLiteral(" WHERE IDARTICULO=") + LiteralSQL(id) +
                         QStringLiteral(" AND IDLISTA=?"),
                     {pIdLista});
  if (!precioAlta) MsgBox(PrimerError());
  // The service registration runs whether or not the price steps worked.
  if (!codigo.trimmed().isEmpty() && !descripcion.trimmed().isEmpty()) Maestra.Registrar(codigo, descripcion);
}

void FrmArtAlta::PonerCodigo() { Campo(QStringLiteral("Codigo"))->setText(CodArtNuevo.trimmed()); }

bool FrmArtAlta::eventFilter(QObject* objeto, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* t = qobject_cast<QLineEdit*>(objeto);
    const int Index = t ? t->property("Index").toInt() : -1;
    // Only keys on this dialog's own fields are handled, checked both by index and by identity.
    if (t && Index >= 0 && Index < static_cast<int>(Txtfields_.size()) && Txtfields_[static_cast<size_t>(Index)] == t) {
      auto* k = static_cast<QKeyEvent*>(e);
      const int codigo = CodigoTecla(k->key());
      if (gAyudaForm().EsTeclaAceptar(codigo)) {
        Txtfields_KeyDown(Index, codigo, 0);
        // Returning true consumes the key, so the line edit never sees it.
        return true;
      }
    }
  }
  return QDialog::eventFilter(objeto, e);
}

void FrmArtAlta::keyPressEvent(QKeyEvent* e) {
  const int codigo = CodigoTecla(e->key());
  // F2, F7 and Esc that reach the dialog go to Form_KeyDown and are accepted there.
  if (codigo == kF2 || codigo == kF7 || codigo == kEsc) {
    Form_KeyDown(codigo, 0);
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

QString AltaRapidaDesdeConsulta(QWidget* padre) {
  FrmArtAlta f(padre);
  f.DesdeConsulta = true;
  // As the rest of "N&uevo": a failing step is passed over.
  EjecutarIgnorando({[&] { f.Txtfields()[0]->setText(QString::number(SiguienteNumeroArticulo())); }});
  dialogos().MostrarModal(f);
  // Empty when the user cancelled; otherwise CodArtNuevo, which is empty when no article was
  // created.
  return f.pAceptar ? f.CodArtNuevo : QString();
}

void InstalarAltaRapida() {
  // Registers AltaRapidaDesdeConsulta as the quick add for the lookup dialog, opened with that
  // dialog as its parent.
  InstalarAltaRapidaArticulo([](Lib_FrmCons3& f) { return AltaRapidaDesdeConsulta(&f); });
}

}  // namespace tamblor
