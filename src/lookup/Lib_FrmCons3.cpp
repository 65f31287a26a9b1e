/*
 * Builds and runs the lookup dialog: it reads a statement's rows into a list with one search box
 * per column, lets the user narrow, re-query, sort, tick or set quantities, and hands the choice
 * back through ValorDevuelto, Valores and CmpsDevueltos. Form_Load drives loading: it reads rows
 * through FilasLista straight into ModeloConsulta, then Encolumnar, CargarAnchos and CalcularAncho
 * set captions and widths, and Form_Resize lays the widgets out from those widths. Column widths
 * live in anchos_ as pixels times kTwips and are turned back into pixels wherever they are
 * applied. Key presses reach the handlers through eventFilter and keyPressEvent, which turn Qt
 * keys into the numeric codes of CodigoTecla first.
 */
#include "lookup/Lib_FrmCons3.h"

#include "core/Ajustes.h"
#include "core/Configuracion.h"
#include "core/Lanzador.h"
#include "core/ManejoError.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "lookup/AnchosConsulta.h"
#include "lookup/ModeloConsulta.h"
#include "lookup/TextoBuscado.h"
#include "lookup/VistaConsulta.h"
#include "platform/ArchivoIni.h"
#include "platform/Componentes.h"
#include "platform/Dialogos.h"
#include "platform/Error.h"
#include "platform/Programa.h"
#include "platform/TextoIngresado.h"
#include "platform/Utilidades.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <exception>

namespace tamblor {

namespace {

// A function-local static holds the installed quick-add handler; it stays empty until
// InstalarAltaRapidaArticulo sets it, and CmdNuevo_Click tests it before calling.
AltaRapidaArticulo& Alta() {
  static AltaRapidaArticulo a;
  return a;
}

// Both helpers ignore case, since table and column names are compared as the user or configuration
// wrote them.
bool Contiene(const QString& texto, const QString& buscado) { return texto.contains(buscado, Qt::CaseInsensitive); }
bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A non-empty environment variable wins; otherwise the key is read from section "Tamblor" of the
// configuration file and trimmed, and any exception during that read gives "".
QString Ajuste(const char* variable, const QString& clave) {
  const QString entorno = qEnvironmentVariable(variable);
  if (!entorno.isEmpty()) return entorno;
  try {
    return gArchivoIni().LeerValor(kArchivoConfiguracion, QStringLiteral("Tamblor"), clave, QString()).trimmed();
  } catch (...) {
    return QString();
  }
}

// The platform's code of a key.
int CodigoTecla(const QKeyEvent* e) {
  const int k = e->key();
  // F1 to F24 become 112 to 135, so F5 is 116 and F12 is 123, the codes the search boxes and
  // Form_KeyDown test for.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  // Letters and digits keep their Qt code, which equals their upper-case ASCII code; every key not
  // listed gives 0.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    default:
      return 0;
  }
}

int CodigoShift(const QKeyEvent* e) {
  // Bit mask: Shift 1, Ctrl 2, Alt 4; Ctrl+Shift gives 3, which matches neither the Shift == 1 nor
  // the Shift == 0 branch of ListView1_KeyDown.
  return (e->modifiers() & Qt::ShiftModifier ? 1 : 0) | (e->modifiers() & Qt::ControlModifier ? 2 : 0) |
         (e->modifiers() & Qt::AltModifier ? 4 : 0);
}

// The character a key typed; "" for keys that type none (function keys,
// arrows, Enter ...).
QString Tipeado(const QKeyEvent* e) {
  // A single non-printing character rejects the whole text, so Tab, Enter and Ctrl combinations
  // yield "".
  const QString t = e->text();
  if (t.isEmpty()) return {};
  for (QChar c : t)
    if (!c.isPrint()) return {};
  return t;
}

// Fixed-point text with the given decimals: Numero(2.5, 1) is "2.5", Numero(3, 2) is "3.00".
QString Numero(double v, int decimales) { return QString::number(v, 'f', decimales); }

// Enter in search box `caja`: an empty box, or Busqueda's own test on the
// selected row's cell of the box's column (`item` 1-based, 0 for none).
bool EnterAceptaFila(const ModeloConsulta& modelo, int item, int caja, const QString& texto) {
  // An empty or blank box accepts whatever is selected; otherwise `item - 1` turns the 1-based row
  // into the model's 0-based row before the prefix test.
  const QStringView buscado = QStringView(texto).trimmed();
  if (buscado.isEmpty()) return true;
  if (item < 1 || caja >= modelo.Columnas()) return false;
  return TextoBuscado(buscado).Inicia(QStringView(modelo.Texto(item - 1, caja)).trimmed());
}

}  // namespace

// Replaces any handler installed before.
void InstalarAltaRapidaArticulo(AltaRapidaArticulo alta) { Alta() = std::move(alta); }

// Read afresh on each call, so a changed environment variable or configuration takes effect at the
// next click of New.
ProgramasNuevo LeerProgramasNuevo() {
  return ProgramasNuevo{
      Ajuste("TAMBLOR_PROGRAMA_TABLAS", QStringLiteral("ProgramaTablas")),
      Ajuste("TAMBLOR_PROGRAMA_CLIENTES", QStringLiteral("ProgramaClientes")),
      Ajuste("TAMBLOR_PROGRAMA_TECNICOS", QStringLiteral("ProgramaTecnicos")),
      Ajuste("TAMBLOR_PROGRAMA_VENDEDORES", QStringLiteral("ProgramaVendedores")),
      Ajuste("TAMBLOR_PROGRAMA_ARTICULOS", QStringLiteral("ProgramaArticulos")),
  };
}

// Only the widgets are made here; the rows load on the first show, through showEvent and Cargar.
Lib_FrmCons3::Lib_FrmCons3(QWidget* padre) : QDialog(padre) {
  setObjectName(QStringLiteral("Lib_FrmCons3"));
  setWindowTitle(QStringLiteral("Consulta..."));
  CrearControles();
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

void Lib_FrmCons3::CrearControles() {
  Label1_ = new QLabel(QStringLiteral("CONSULTA"), this);
  Label1_->setObjectName(QStringLiteral("Label1"));
  QFont negrita = Label1_->font();
  negrita.setBold(true);
  Label1_->setFont(negrita);

  // Every button gets its hint width plus 16; Form_Resize repeats that sum for the bar buttons,
  // but reads width() for New and Mark.
  auto boton = [this](const char* nombre, const QString& texto, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QLatin1String(nombre));
    // No button is default, so Enter never presses one by itself; keyPressEvent decides what Enter
    // does.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->resize(b->sizeHint().width() + 16, b->sizeHint().height());
    return b;
  };
  CmdNuevo_ = boton("CmdNuevo", QStringLiteral("N&uevo"), this);
  CmdTodos_ = boton("CmdTodos", QStringLiteral("&Marcar"), this);
  // Hidden until a list with check boxes loads.
  CmdTodos_->setVisible(false);

  // marco_ clips picFields_, which carries the search boxes and the list and slides sideways under
  // the horizontal scroll bar.
  marco_ = new QWidget(this);
  marco_->setObjectName(QStringLiteral("marcoCampos"));
  picFields_ = new QWidget(marco_);
  picFields_->setObjectName(QStringLiteral("picFields"));
  lblFieldName_ = new QLabel(picFields_);
  lblFieldName_->setObjectName(QStringLiteral("lblFieldName"));
  lblFieldName_->setVisible(false);

  ListView1_ = new VistaConsulta(picFields_);
  ListView1_->setObjectName(QStringLiteral("ListView1"));
  // The model is parented to the view, so it goes away with the view.
  modelo_ = new ModeloConsulta(ListView1_);
  ListView1_->setModel(modelo_);
  ListView1_->AltoFilas(ModeloConsulta::Fuente(), false);
  ListView1_->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1_->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListView1_->header()->setStretchLastSection(false);
  ListView1_->header()->setSectionsClickable(true);
  ListView1_->header()->setSectionResizeMode(QHeaderView::Interactive);
  // Key presses on the list pass through eventFilter before the view sees them.
  ListView1_->installEventFilter(this);
  connect(ListView1_->header(), &QHeaderView::sectionClicked, this,
          [this](int seccion) { ListView1_ColumnClick(seccion + 1); });
  connect(ListView1_->header(), &QHeaderView::sectionResized, this, [this](int seccion, int, int nuevo) {
    // ajustando_ is set while AplicarColumnas resizes sections, so only a user's drag is stored
    // back into anchos_ and re-lays out the window.
    if (ajustando_ || seccion < 0 || seccion >= static_cast<int>(anchos_.size())) return;
    anchos_[static_cast<size_t>(seccion)] = nuevo * kTwips;
    CalcularAncho();
  });
  connect(ListView1_, &QAbstractItemView::doubleClicked, this, [this] { ListView1_DblClick(); });
  // Box 0 exists from construction, which is why CmbSearch(0) and CmbSearch_.front() are used
  // without a null check.
  AgregarBusqueda(0);

  HScroll1_ = new QScrollBar(Qt::Horizontal, this);
  HScroll1_->setObjectName(QStringLiteral("HScroll1"));
  connect(HScroll1_, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });

  Frame1_ = new QFrame(this);
  Frame1_->setObjectName(QStringLiteral("Frame1"));
  Frame1_->setFrameShape(QFrame::StyledPanel);
  CmdAceptar_ = boton("CmdAceptar", QStringLiteral("&Aceptar"), Frame1_);
  CmdCancelar_ = boton("CmdCancelar", QStringLiteral("&Cancelar"), Frame1_);
  CmdNueva_ = boton("CmdNueva", QStringLiteral("&Nueva Busqueda"), Frame1_);
  connect(CmdAceptar_, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
  connect(CmdCancelar_, &QPushButton::clicked, this, [this] { CmdCancelar_Click(); });
  connect(CmdNueva_, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
  connect(CmdNuevo_, &QPushButton::clicked, this, [this] { CmdNuevo_Click(); });
  connect(CmdTodos_, &QPushButton::clicked, this, [this] { CmdTodos_Click(); });

  MNU_Emergente_ = new QMenu(this);
  MNU_Emergente_->setObjectName(QStringLiteral("MNU_Emergente"));
  QAction* llena = MNU_Emergente_->addAction(QStringLiteral("Llenar Con Posibles Valores"));
  llena->setObjectName(QStringLiteral("MNU_Llena"));
  // Choosing this item only sets flagLlena_ to "-1".
  connect(llena, &QAction::triggered, this, [this] { flagLlena_ = QStringLiteral("-1"); });
  MNU_Emergente_->addSeparator()->setObjectName(QStringLiteral("MNU_Separador"));
  MNU_Emergente_->addAction(QStringLiteral("Cancelar"))->setObjectName(QStringLiteral("MNU_Cancelar"));

  // Only the height stays from here; CalcularAncho sets the width once the columns are known.
  resize(640, 480);
}

QLineEdit* Lib_FrmCons3::AgregarBusqueda(int Index) {
  // An index already made returns its box; a new box is always appended, and Encolumnar asks for
  // indices in rising order, so each new box lands at its own index.
  if (Index < static_cast<int>(CmbSearch_.size())) return CmbSearch_[static_cast<size_t>(Index)];
  auto* c = new QLineEdit(picFields_);
  c->setObjectName(QStringLiteral("CmbSearch"));
  c->setProperty("Index", Index);
  c->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
  c->installEventFilter(this);
  // The index is captured by value, so each box searches its own column when its text changes.
  connect(c, &QLineEdit::textChanged, this, [this, Index] { CmbSearch_Change(Index); });
  // Tab moves through the boxes left to right in the order they were made.
  if (!CmbSearch_.empty()) QWidget::setTabOrder(CmbSearch_.back(), c);
  CmbSearch_.push_back(c);
  return c;
}

QLineEdit* Lib_FrmCons3::CmbSearch(int Index) const {
  // Out-of-range indices give nullptr.
  return Index >= 0 && Index < static_cast<int>(CmbSearch_.size()) ? CmbSearch_[static_cast<size_t>(Index)] : nullptr;
}

// ---- Loading ----

namespace {

// The statement's rows as the list's texts, ticks and colours, taken one at
// a time as they are read.
class FilasLista {
 public:
  // `columnaOrden`, when not -1, is the column the list will be sorted by:
  // its keys are taken as the rows come, while their texts are at hand.
  FilasLista(const Lib_FrmCons3& f, const std::vector<InfoCampo>& campos, int columnaOrden = -1)
      : campos_(static_cast<int>(campos.size())),
        columnaOrden_(columnaOrden >= 0 && columnaOrden < static_cast<int>(campos.size()) ? columnaOrden : -1),
        articulos_(f.EsArticulos()),
        marcar_(f.CheckBoxes),
        colorear_(f.EsArticulos() && Igual(f.MuestraStock, QStringLiteral("SI"))),
        valoresDefault_(f.ValoresDefault),
        columnas_(campos.size()) {
    // The returned column for the ticks, and the stock columns for the colours.
    for (int i = 0; i < campos_; ++i) {
      // Only the first column matching each name counts; duplicates later in the row are ignored.
      const QString& nombre = campos[static_cast<size_t>(i)].nombre;
      if (devuelto_ < 0 && Igual(nombre, f.CampoDevuelto.trimmed())) devuelto_ = i;
      if (puntoPedido_ < 0 && Igual(nombre, QStringLiteral("PUNTOPEDIDO"))) puntoPedido_ = i;
      if (stock_ < 0 && Igual(nombre, QStringLiteral("Stock"))) stock_ = i;
    }
    // A missing returned column or stock column leaves every row uncoloured.
    sinColor_ = (marcar_ && devuelto_ < 0) || puntoPedido_ < 0 || stock_ < 0;
    // A blank level gives -1 (no colour); otherwise its numeric value truncated to long, so
    // "255.9" gives 255.
    auto nivel = [](const Variante& v) -> long {
      const QString t = v.ATexto().trimmed();
      if (t.isEmpty()) return -1;
      return static_cast<long>(ValorNumerico(t));
    };
    // The four levels are the colours of the four stock cases that Agregar picks between.
    niveles_[0] = nivel(f.StkNivel1);
    niveles_[1] = nivel(f.StkNivel2);
    niveles_[2] = nivel(f.StkNivel3);
    niveles_[3] = nivel(f.StkNivel4);
  }

  void Agregar(const std::vector<Variante>& fila) {
    // A row shorter than the field list is skipped whole, and with no fields nothing is added.
    if (campos_ == 0 || static_cast<int>(fila.size()) < campos_) return;
    long color = -1;
    if (articulos_ && !sinColor_) {
      const Moneda pp = Dinero(fila[static_cast<size_t>(puntoPedido_)]);
      const Moneda s = Dinero(fila[static_cast<size_t>(stock_)]);
      const Moneda cero{};
      // With reorder point pp and stock s: pp 0 and s > 0 takes level 1; pp > 0 and s > pp level
      // 2; pp > 0 and s < pp level 3; anything else, such as pp 10 and s 10 or pp 0 and s 0, level
      // 4.
      if (pp == cero && s > cero)
        color = niveles_[0];
      else if (pp > cero && s > pp)
        color = niveles_[1];
      else if (pp > cero && s < pp)
        color = niveles_[2];
      else
        color = niveles_[3];
    }
    // The first column is only trimmed; digit codes are formatted from the second column on.
    Guardar(0, Vista(fila[0], otro_).trimmed());
    if (marcar_) {
      bool marca = false;
      // A substring test, ignoring case: with ValoresDefault "A12,B7" a row whose returned value
      // is "A1" is also ticked.
      if (devuelto_ >= 0 && !valoresDefault_.isEmpty())
        marca = valoresDefault_.contains(Texto(fila[static_cast<size_t>(devuelto_)]).trimmed(), Qt::CaseInsensitive);
      marcas_.push_back(marca ? 1 : 0);
    }
    for (int k = 1; k < campos_; ++k) {
      const QStringView t = Vista(fila[static_cast<size_t>(k)], otro_).trimmed();
      // Only a code of digits changes beyond the trimming.
      const bool digitos = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
      Guardar(k, digitos ? QStringView(gUtil().FormatearCodigo(t.toString())) : t);
    }
    // Colours are stored only for article lists with MuestraStock "SI"; otherwise colores_ stays
    // empty.
    if (colorear_) colores_.push_back(color);
  }

  // Into the model, sorted by `orden` when given.
  void Entregar(ModeloConsulta& m, std::optional<ModeloConsulta::OrdenCarga> orden = std::nullopt) {
    // With no fields, no columns are handed over.
    if (campos_ == 0) columnas_.clear();
    // The keys gathered while reading are used only when the requested sort column is the one
    // fixed at construction; otherwise the order goes on with its own empty key list.
    if (orden && orden->columna == columnaOrden_) orden->claves = std::move(claves_);
    m.Cargar(std::move(columnas_), std::move(marcas_), std::move(colores_), std::move(orden));
  }

 private:
  void Guardar(int columna, QStringView texto) {
    columnas_[static_cast<size_t>(columna)].Agregar(texto);
    // One key per row, taken while the row's text is still at hand.
    if (columna == columnaOrden_) claves_.push_back(ModeloConsulta::ClaveTexto(texto));
  }
  static QString Texto(const Variante& v) { return v.EsNulo() ? QString() : v.ATexto(); }
  // A text value as it is, without a copy; any other in `otro`.
  static QStringView Vista(const Variante& v, QString& otro) {
    // A text value is viewed in place; any other kind is converted into `otro`, which the next
    // cell overwrites, so the view must be stored before the next call, as Agregar does.
    if (const QString* t = v.ComoTexto()) return *t;
    otro = Texto(v);
    return otro;
  }
  // A null value counts as zero money.
  static Moneda Dinero(const Variante& v) { return v.EsNulo() ? Moneda{} : v.AMoneda(); }

  // Field count of the statement; 0 blocks every row.
  int campos_;
  int columnaOrden_;
  bool articulos_, marcar_, colorear_;
  QString valoresDefault_;
  int devuelto_ = -1, puntoPedido_ = -1, stock_ = -1;
  // True until the constructor finds the stock columns (and, for check lists, the returned
  // column).
  bool sinColor_ = true;
  long niveles_[4] = {-1, -1, -1, -1};
  QString otro_;  // the text of the cell being added when it is no text value
  std::vector<ModeloConsulta::Columna> columnas_;
  std::vector<char> marcas_;
  std::vector<long> colores_;
  std::vector<uint64_t> claves_;  // of the sort column, one per row
};

}  // namespace

// The guard makes the load run once, on the first show; later shows only reuse the loaded list.
void Lib_FrmCons3::Cargar() {
  if (cargado_) return;
  cargado_ = true;
  Form_Load();
}

// Each step runs in order under the "FORM_LOAD" handler; vacio makes later steps skip after an
// empty statement. F5 and New Search call this again with a new SQL.
void Lib_FrmCons3::Form_Load() {
  cargado_ = true;
  AccesoDatos* cn = nullptr;
  Recordset& rs = rs_;
  // A fresh recordset for each load.
  rs = Recordset();
  bool vacio = false;
  std::optional<FilasLista> filas;
  EjecutarPasos(
      {
          [&] { articulos_ = Contiene(SQL, QStringLiteral("articulos")); },
          [&] {
            Valores.clear();
            Cantidades.clear();
          },
          [&] { modelo_->Limpiar(); },
          [&] {
            // A blank statement prepares the form and leaves the list empty.
            if (SQL.trimmed().isEmpty()) {
              gUtil().PrepararFormulario(this, false);
              vacio = true;
            }
          },
          [&] {
            if (vacio) return;
            // The added space ends the table name even when it is the last word: in "select * from
            // Clientes " the name runs from after "from" to that space, and trimming gives
            // "Clientes".
            SQL += u' ';
            const qsizetype p = SQL.indexOf(QLatin1String("from"), 0, Qt::CaseInsensitive);
            if (p < 0) {
              tabla_.clear();
              return;
            }
            const qsizetype q = SQL.indexOf(u' ', p + 5);
            tabla_ = SQL.mid(p + 4, q < 0 ? -1 : q - (p + 4)).trimmed();
          },
          [&] {
            if (vacio) return;
            // inicial_ is fixed by the first non-empty load and brought back by New Search;
            // actual_ follows every re-query.
            if (inicial_.isEmpty()) inicial_ = SQL;
            actual_ = SQL;
          },
          [&] {
            if (vacio) return;
            // UsarUDBC picks the query connection; Form_Unload sets it back to false.
            cn = UsarUDBC ? &gConexionConsulta() : &gConexion();
            // The rows go straight into the list's columns as they are read:
            // a large table is never held a second time.
            filas.reset();
            std::exception_ptr fallo;
            // FilasLista is made on the first row, so a statement with no rows leaves filas empty
            // and the next step falls back on Leer.
            const bool ok = cn->RecorrerRecordset(SQL, rs, [&](const std::vector<InfoCampo>& campos, std::vector<Variante>& fila) {
              // An exception inside the callback is kept, the remaining rows are skipped, and it
              // is thrown again after the walk, so it reaches the step's error handler.
              if (fallo) return;
              try {
                if (!filas) filas.emplace(*this, campos, OrdenarPorLwv ? modelo_->ClaveOrden() : -1);
                filas->Agregar(fila);
              } catch (...) {
                fallo = std::current_exception();
              }
            });
            if (fallo) std::rethrow_exception(fallo);
            // A failed walk throws the connection's first error.
            if (!ok) cn->ConexionADO().Errors().LanzarPrimero();
          },
          [&] {
            if (vacio) return;
            modelo_->Casillas(CheckBoxes);
            // Row height follows whether the list has check boxes.
            ListView1_->AltoFilas(ModeloConsulta::Fuente(), CheckBoxes);
            // Captions, widths and search boxes come from the recordset's fields before the rows
            // go into the model.
            Encolumnar();
            std::optional<ModeloConsulta::OrdenCarga> orden;
            // The sort left by an earlier column click is applied again to the new rows.
            if (OrdenarPorLwv) orden = ModeloConsulta::OrdenCarga{modelo_->ClaveOrden(), modelo_->Descendente(), {}};
            if (filas) {
              filas->Entregar(*modelo_, std::move(orden));
            } else {
              // With no rows read, Leer loads an empty model and the sort is applied to that.
              Leer(1, 0);
              if (orden) modelo_->Ordenar(orden->columna, orden->descendente);
            }
            filas.reset();
          },
          [&] {
            if (vacio) return;
            // The first row starts selected, so Enter can accept at once.
            if (modelo_->Filas() > 0) SelectedItem(1);
          },
          [&] {
            if (vacio) return;
            // Setting the text fires textChanged and with it the search; when the box already
            // holds FiltroInicial no signal fires, so the search is run directly.
            if (!FiltroInicial.trimmed().isEmpty()) {
              QLineEdit* c = CmbSearch(0);
              if (c->text() == FiltroInicial)
                CmbSearch_Change(0);
              else
                c->setText(FiltroInicial);
            }
          },
          [&] {
            if (vacio || !cn) return;
            // Closed only after Encolumnar has read the fields.
            cn->CerrarRecordset(rs);
          },
          [&] {
            if (vacio) return;
            // "&Marcar" belongs to every list with check boxes.
            CmdTodos_->setVisible(CheckBoxes);
            // Saved widths replace the computed ones before the window width is worked out.
            CargarAnchos();
            CalcularAncho();
            gUtil().PrepararFormulario(this, false);
          },
      },
      ManejadorError(QStringLiteral("FORM_LOAD")));
}

// Sets one caption, width and search box per field of rs_, and keeps the character length of each
// column in largos_.
void Lib_FrmCons3::Encolumnar() {
  Recordset& rs = rs_;
  try {
    QStringList encabezados;
    anchos_.clear();
    largos_.clear();
    const bool vistaArticulos =
        Contiene(actual_, QStringLiteral("V_MA_ARTICULOS")) || Contiene(actual_, QStringLiteral("STK_MA_ARTICULOS"));
    const QFontMetrics fm(font());
    QFont negrita = ListView1_->header()->font();
    const QFontMetrics fmEncabezado(negrita);
    const int campos = rs.Abierto() ? rs.FieldCount() : 0;
    for (int i = 0; i < campos; ++i) {
      const Campo f = rs.Fields(i);
      int n = static_cast<int>(f.DefinedSize());
      // Types 6 and 131 are shown 12 characters wide, whatever size they define.
      if (f.Type() == 6 || f.Type() == 131) n = 12;
      QLineEdit* caja = AgregarBusqueda(i);
      caja->setProperty("Campo", f.Name());
      caja->setVisible(true);
      // The cap of 60 comes before the "@10" bonus, so a field of 100 characters becomes 60 and
      // then 70.
      if (n >= 60) n = 60;
      QString texto = f.Name();
      if (vistaArticulos) {
        for (int k = 1; k <= 8; ++k)
          if (Igual(texto, QStringLiteral("PRECIO%1").arg(k))) texto = Cfg(QStringLiteral("NOM_PCLASE%1").arg(k));
      } else if (Igual(ValoresDefault, QStringLiteral("@10"))) {
        n += 10;
      }
      encabezados << texto;
      largos_.push_back(n);
      // The column holds n characters; its caption is never cut either.
      const int px = std::max(fm.horizontalAdvance(QString(std::max(n, 0), u'X')),
                              fmEncabezado.horizontalAdvance(texto) + 24);
      anchos_.push_back(px * kTwips);
    }
    for (size_t i = static_cast<size_t>(campos); i < CmbSearch_.size(); ++i) {
      // Box 0 stays visible even when the statement has no fields.
      if (i == 0) continue;
      CmbSearch_[i]->setVisible(false);
    }
    modelo_->FijarEncabezados(encabezados);
    AplicarColumnas();
  } catch (const Error& e) {
    // Only Error is shown here; other exceptions leave the method.
    MsgBox(e.Descripcion(), mb::OKOnly);
  }
}

void Lib_FrmCons3::Leer(long Cdesde, int Cuantas) {
  // Every row is read, whatever the arguments say.
  (void)Cdesde;
  (void)Cuantas;
  Recordset& rs = rs_;
  const int campos = rs.Abierto() ? rs.FieldCount() : 0;
  // A closed recordset or one at its end loads an empty model.
  if (campos == 0 || rs.Eof()) {
    modelo_->Cargar({}, {}, {});
    return;
  }
  FilasLista filas(*this, rs.Estructura());
  // GetRows takes every remaining row at once, unlike the row-by-row walk of Form_Load.
  for (const std::vector<Variante>& fila : rs.GetRows()) filas.Agregar(fila);
  filas.Entregar(*modelo_);
}

void Lib_FrmCons3::AplicarColumnas() {
  ajustando_ = true;
  for (size_t i = 0; i < anchos_.size(); ++i)
    ListView1_->header()->resizeSection(static_cast<int>(i), static_cast<int>(std::lround(anchos_[i] / kTwips)));
  ajustando_ = false;
}

// ---- Widths ----

void Lib_FrmCons3::CargarAnchos() {
  // Article stock lists keep their widths under VT_MA_ARTICULOS, and since tabla_ is changed
  // GrabarAnchos writes under that name too.
  if (Igual(tabla_, QStringLiteral("Stk_ma_articulos"))) tabla_ = QStringLiteral("VT_MA_ARTICULOS");
  try {
    LeerAnchos(CarpetaPrograma(), tabla_, anchos_);
  } catch (const Error&) {
    // The widths applied so far stay.
  }
  // Applied either way, so whatever LeerAnchos left in anchos_ is shown.
  AplicarColumnas();
}

double Lib_FrmCons3::AnchoPantalla() const {
  // pantalla_ overrides the real screen when positive; with no screen at all, 1366 pixels are
  // assumed.
  if (pantalla_ > 0) return pantalla_;
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return (s ? s->geometry().width() : 1366) * kTwips;
}

int Lib_FrmCons3::MaxBarra() const { return maxBarra_; }

void Lib_FrmCons3::CalcularAncho() {
  // CalcularDisposicion works out the box offsets and the list, bar and window widths from the
  // column widths and the screen width.
  const Disposicion d = CalcularDisposicion(anchos_, AnchoPantalla());
  izquierdas_ = d.izquierdas;
  anchosCajas_ = d.anchosCajas;
  anchoLista_ = d.lista;
  anchoCampos_ = d.campos;
  anchoBarra_ = d.barra;
  maxBarra_ = d.maxBarra;
  anchoFormulario_ = d.formulario;
  int ancho = static_cast<int>(std::lround(anchoFormulario_ / kTwips));
  if (CmdNueva_->isVisibleTo(this)) {
    // Narrow columns never hide a button of the bar behind another: Cancel
    // stands centred between Accept on the left and New Search on the right.
    const int m = 4;
    const int aceptar = CmdAceptar_->sizeHint().width() + 16 + m + 3;
    const int nueva = CmdNueva_->sizeHint().width() + 16 + 10;
    const int cancelar = CmdCancelar_->sizeHint().width() + 16;
    // With hints Accept 60, New Search 100, Cancel 70: aceptar 83, nueva 126, cancelar 86, so the
    // window is at least 86 + 2 * (126 + 4) = 346 pixels wide.
    ancho = std::max(ancho, cancelar + 2 * (std::max(aceptar, nueva) + m));
  }
  resize(ancho, height());
  // Run directly so the layout follows the new columns even when the width stays the same.
  Form_Resize();
}

void Lib_FrmCons3::GrabarAnchos() {
  // Nothing is saved unless GrabarCfg is set.
  if (!GrabarCfg) return;
  GrabarAnchosArchivo(CarpetaPrograma(), tabla_, anchos_);
}

// ---- Layout ----

void Lib_FrmCons3::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  Form_Resize();
}

// Places every widget by hand from the window size and the column widths in anchos_.
void Lib_FrmCons3::Form_Resize() {
  const int w = width(), h = height();
  const int m = 4;
  const int alto = CmdAceptar_->sizeHint().height();
  const int altoMarco = alto + 2 * m + 2;

  // Heading, with New and Mark on its right.
  int derecha = w - m;
  // New sits rightmost, Mark to its left; the caption takes what remains.
  for (QPushButton* b : {CmdNuevo_, CmdTodos_}) {
    if (!b->isVisibleTo(this)) continue;
    b->setGeometry(derecha - b->width(), m, b->width(), alto);
    derecha -= b->width() + m;
  }
  Label1_->setGeometry(m, m, std::max(0, derecha - 2 * m), alto);

  // The button bar.
  Frame1_->setGeometry(0, h - altoMarco, w, altoMarco);
  const int fw = Frame1_->width();
  int anchoAceptar = CmdAceptar_->sizeHint().width() + 16, anchoCancelar = CmdCancelar_->sizeHint().width() + 16;
  // Accept on the left, Cancel centred, New Search on the right.
  int izqAceptar = m + 3, izqCancelar = (fw - anchoCancelar) / 2;
  const int anchoNueva = CmdNueva_->sizeHint().width() + 16;
  int izqNueva = fw - (anchoNueva + 10);
  // Without New Search, Cancel moves right; if Accept and Cancel plus 27 pixels do not fit, both
  // take half Accept's width: with bar 150 and both 86, 199 exceeds 150, so each is 43 and Cancel
  // starts at 97.
  if (!CmdNueva_->isVisibleTo(this)) {
    if (anchoAceptar + anchoCancelar + 27 > fw) {
      anchoAceptar /= 2;
      anchoCancelar = anchoAceptar;
      izqCancelar = fw - (anchoCancelar + 10);
    } else {
      izqCancelar = fw - (anchoCancelar + 10);
    }
  }
  CmdAceptar_->setGeometry(izqAceptar, m, anchoAceptar, alto);
  CmdCancelar_->setGeometry(izqCancelar, m, anchoCancelar, alto);
  CmdNueva_->setGeometry(izqNueva, m, anchoNueva, alto);

  // The search boxes over their columns, and the list under them; the strip
  // moves sideways with the scroll bar when it is wider than the window.
  const int arriba = alto + 2 * m;
  const int altoBarra = HScroll1_->sizeHint().height();
  const int vertical = ListView1_->verticalScrollBar()->sizeHint().width();
  int columnas = 0;
  for (double a : anchos_) columnas += static_cast<int>(std::lround(a / kTwips));
  // The strip is as wide as all columns plus the list's scroll bar and frame, and never narrower
  // than the window.
  const int anchoTira = std::max(w, columnas + vertical + 2 * ListView1_->frameWidth() + 2);
  const bool desborda = anchoTira > w;
  // The scroll bar takes its height from the fields area only when the strip overflows.
  const int altoMarcoCampos = std::max(0, h - altoMarco - arriba - (desborda ? altoBarra : 0));
  marco_->setGeometry(0, arriba, w, altoMarcoCampos);
  HScroll1_->setVisible(desborda);
  HScroll1_->setGeometry(0, arriba + altoMarcoCampos, w, altoBarra);
  // Window 600 and strip 900 give a range of 0 to 300.
  HScroll1_->setRange(0, desborda ? anchoTira - w : 0);
  HScroll1_->setPageStep(w);
  picFields_->setGeometry(-HScroll1_->value(), 0, anchoTira, altoMarcoCampos);
  const int altoCaja = CmbSearch_.front()->sizeHint().height();
  const int x0 = ListView1_->frameWidth();
  int izquierda = x0;
  for (size_t i = 0; i < CmbSearch_.size(); ++i) {
    const int ancho = i < anchos_.size() ? static_cast<int>(std::lround(anchos_[i] / kTwips)) : 0;
    if (i < anchos_.size())
      CmbSearch_[i]->setGeometry(izquierda, 0, std::max(8, ancho - static_cast<int>(std::lround(50 / kTwips))), altoCaja);
    else if (i == 0)
      CmbSearch_[i]->setGeometry(x0, 0, std::max(8, anchoTira - 2 * x0), altoCaja);
    izquierda += ancho;
  }
  ListView1_->setGeometry(0, altoCaja + 2, anchoTira, std::max(0, altoMarcoCampos - altoCaja - 2));
}

// Sliding the strip left by the scroll value keeps boxes and columns aligned.
void Lib_FrmCons3::HScroll1_Change() { picFields_->move(-HScroll1_->value(), 0); }

// ---- The list ----

int Lib_FrmCons3::ListItemsCount() const { return modelo_->Filas(); }
int Lib_FrmCons3::ColumnCount() const { return modelo_->Columnas(); }
QString Lib_FrmCons3::ColumnHeader(int columna) const { return modelo_->Encabezado(columna - 1); }

double Lib_FrmCons3::ColumnWidth(int columna) const {
  // Columns count from 1; out of range gives 0.
  return columna >= 1 && columna <= static_cast<int>(anchos_.size()) ? anchos_[static_cast<size_t>(columna - 1)] : 0;
}

void Lib_FrmCons3::ColumnWidth(int columna, double twips) {
  // Out-of-range columns are ignored; a valid width is applied at once.
  if (columna < 1 || columna > static_cast<int>(anchos_.size())) return;
  anchos_[static_cast<size_t>(columna - 1)] = twips;
  AplicarColumnas();
}

double Lib_FrmCons3::ColumnLeft(int columna) const {
  // Sum of the widths before the column; past the last column it sums them all.
  double izquierda = 0;
  for (int i = 1; i < columna && i <= static_cast<int>(anchos_.size()); ++i) izquierda += anchos_[static_cast<size_t>(i - 1)];
  return izquierda;
}

int Lib_FrmCons3::LargoColumna(int columna) const {
  return columna >= 1 && columna <= static_cast<int>(largos_.size()) ? largos_[static_cast<size_t>(columna - 1)] : 0;
}

QString Lib_FrmCons3::Celda(int item, int columna) const { return modelo_->Texto(item - 1, columna - 1).toString(); }
void Lib_FrmCons3::FijarCelda(int item, int columna, const QString& texto) {
  modelo_->FijarTexto(item - 1, columna - 1, texto);
}
bool Lib_FrmCons3::Checked(int item) const { return modelo_->Marcado(item - 1); }
void Lib_FrmCons3::Checked(int item, bool valor) { modelo_->Marcar(item - 1, valor); }
long Lib_FrmCons3::ColorItem(int item) const { return modelo_->Color(item - 1); }
bool Lib_FrmCons3::Sorted() const { return modelo_->Ordenado(); }
int Lib_FrmCons3::SortKey() const { return modelo_->ClaveOrden(); }
bool Lib_FrmCons3::SortDescendente() const { return modelo_->Descendente(); }

int Lib_FrmCons3::SelectedItem() const {
  const QModelIndex i = ListView1_->currentIndex();
  // 1-based row, 0 when nothing is current.
  return i.isValid() ? i.row() + 1 : 0;
}

void Lib_FrmCons3::SelectedItem(int item) {
  if (item < 1 || item > modelo_->Filas()) return;
  const QModelIndex i = modelo_->index(item - 1, 0);
  // Clears any other selection so only this row is highlighted, and scrolls it into view.
  ListView1_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ListView1_->scrollTo(i);
}

// Fills the list with fixed texts for the menu and check pickers: one column, optional ticks, no
// colours.
void Lib_FrmCons3::CargarOpciones(const QString& titulo, const QStringList& filas, const std::vector<bool>& marcas) {
  modelo_->Casillas(CheckBoxes);
  ListView1_->AltoFilas(ModeloConsulta::Fuente(), CheckBoxes);
  modelo_->FijarEncabezados({titulo});
  std::vector<ModeloConsulta::Columna> columnas(1);
  for (const QString& f : filas) columnas[0].Agregar(f);
  std::vector<char> m;
  // Rows beyond the marks given start unticked.
  for (size_t i = 0; i < static_cast<size_t>(filas.size()); ++i) m.push_back(i < marcas.size() && marcas[i] ? 1 : 0);
  modelo_->Cargar(std::move(columnas), std::move(m), {});
  // The one column takes the list's whole width.
  anchos_.assign(1, std::max(1, ListView1_->viewport()->width()) * kTwips);
  AgregarBusqueda(0)->setVisible(true);
  AplicarColumnas();
  // The single column follows the list's width from now on.
  ListView1_->header()->setStretchLastSection(true);
  CmdTodos_->setVisible(CheckBoxes);
  if (modelo_->Filas() > 0) SelectedItem(1);
  Form_Resize();
}

// ---- Searching ----

long Lib_FrmCons3::Busqueda(long Clave, const QString& QueValor) const {
  const int columna = Clave < 1 ? 0 : static_cast<int>(Clave);
  const TextoBuscado buscado(QStringView(QueValor).trimmed());
  const int n = modelo_->Filas();
  // Rows that start with a longer text all start with the shorter one: a
  // search that extends the last one goes on from the row it found.
  int desde = 0;
  // Incremental search: after "ab" found row 5 in the same column and unchanged model, "abc"
  // starts at row 5; after "ab" found nothing, "abc" returns 0 at once.
  const bool sigue = ultima_.version == modelo_->Version() && ultima_.columna == columna &&
                     buscado.Plegado().startsWith(ultima_.texto);
  if (sigue && ultima_.resultado == 0) return 0;
  if (sigue) desde = static_cast<int>(ultima_.resultado) - 1;
  long r = 0;
  for (int i = desde; i < n; ++i) {
    if (buscado.Inicia(QStringView(modelo_->Texto(i, columna)).trimmed())) {
      r = i + 1;
      break;
    }
  }
  // Every call records its text and result for the next one.
  ultima_ = {modelo_->Version(), columna, buscado.Plegado(), r};
  return r;
}

// Matches captions, trimmed and ignoring case, and returns a 1-based column or 0.
int Lib_FrmCons3::IndiceColumna(const QString& Columna) const {
  const QString buscada = Columna.trimmed();
  for (int i = 0; i < modelo_->Columnas(); ++i)
    if (Igual(modelo_->Encabezado(i).trimmed(), buscada)) return i + 1;
  return 0;
}

void Lib_FrmCons3::CmbSearch_GotFocus(int Index) {
  // indice_ is the box that typing on the list continues in.
  indice_ = Index;
  QLineEdit* c = CmbSearch(Index);
  QPalette p = c->palette();
  p.setColor(QPalette::Base, QColor(0, 0xFF, 0xFF));
  c->setPalette(p);
}

void Lib_FrmCons3::CmbSearch_LostFocus(int Index) {
  QLineEdit* c = CmbSearch(Index);
  QPalette p = c->palette();
  p.setColor(QPalette::Base, Qt::white);
  c->setPalette(p);
}

void Lib_FrmCons3::CmbSearch_Change(int Index) {
  EjecutarIgnorando({[&] {
    const QLineEdit* c = CmbSearch(Index);
    if (!c) return;
    // A result of 0 leaves the current selection where it was.
    const long r = Busqueda(static_cast<long>(gUtil().ValorEntero(QString::number(Index))), c->text().trimmed());
    if (r != 0) SelectedItem(static_cast<int>(r));
  }});
}

// Adds a LIKE condition on `campo` before any ORDER BY or GROUP BY tail: "select a from T where
// x=1 order by a" with "ab*c" gives "select a from T where x=1  and nombre like 'ab%c%' order by
// a" when campo is "nombre"; with `like`, spaces become "%" and "%" wraps the text, so "ab c"
// gives "like '%ab%c%'".
QString SentenciaReconsulta(const QString& actual, const QString& campo, QString& texto, bool like) {
  QString cola, prefijo, cabeza = actual;
  const qsizetype orden = actual.indexOf(QLatin1String("order by"), 0, Qt::CaseInsensitive);
  if (orden >= 0) {
    cola = actual.mid(orden);
    cabeza = actual.left(orden);
  }
  const qsizetype grupo = actual.indexOf(QLatin1String("group by"), 0, Qt::CaseInsensitive);
  // GROUP BY, found on its own, takes the tail from its position and so overrides the ORDER BY
  // split.
  if (grupo >= 0 && !actual.mid(grupo).trimmed().isEmpty()) {
    cola = actual.mid(grupo);
    cabeza = actual.left(grupo);
  }
  if (Contiene(cabeza, QStringLiteral("stk_ma_articulos."))) prefijo = QStringLiteral("stk_ma_articulos.");
  // "v_ma_articulos." wins over "stk_ma_articulos." when both appear.
  if (Contiene(cabeza, QStringLiteral("v_ma_articulos."))) prefijo = QStringLiteral("v_ma_articulos.");
  // "where" anywhere in the statement, in any case, makes the condition an "and".
  const QString conector = Contiene(actual, QStringLiteral("where")) ? QStringLiteral(" and ") : QStringLiteral(" where ");
  if (like) {
    QString patron = texto;
    patron.replace(u' ', u'%');
    return cabeza + conector + prefijo + campo + QStringLiteral(" like '%") + DuplicarApostrofes(patron) +
           QStringLiteral("%' ") + cola;
  }
  // Only the non-LIKE form rewrites "*" as "%", and the caller gets the rewritten text back.
  texto = gUtil().Reemplazar(texto, QStringLiteral("*"), QStringLiteral("%"));
  return cabeza + conector + prefijo + campo + QStringLiteral(" like '") + DuplicarApostrofes(texto) +
         QStringLiteral("%' ") + cola;
}

void Lib_FrmCons3::CmbSearch_KeyDown(int Index, int KeyCode, int Shift) {
  QLineEdit* c = CmbSearch(Index);
  if (!c) return;
  // F5 re-queries with the box's field, stored in its "Campo" property by Encolumnar.
  if (KeyCode == 116) {
    // A NUL (pasted) would break the statement the search becomes.
    if (RechazaCaracterNulo(c->text(), Utilidades::kTituloError)) return;
    QString nueva;
    EjecutarIgnorando({
        [&] {
          QString texto = c->text();
          nueva = SentenciaReconsulta(actual_, c->property("Campo").toString(), texto, CfgUsaConsultaLIKE);
          if (texto != c->text()) {
            const QSignalBlocker b(c);
            c->setText(texto);
          }
        },
        [&] {
          // Cleared with signals blocked, so no search runs against the list about to be replaced.
          const QSignalBlocker b(c);
          c->clear();
        },
        [&] {
          actual_ = nueva;
          SQL = nueva;
        },
        [&] { Form_Load(); },
    });
    return;
  }
  // Down, Up, Page Down and Page Up move the focus to the list.
  if (KeyCode == 40 || KeyCode == 38 || KeyCode == 34 || KeyCode == 33) {
    ListView1_KeyDown(KeyCode, 0);
    ListView1_->setFocus(Qt::OtherFocusReason);
  }
}

void Lib_FrmCons3::CmdNueva_Click() {
  // Goes back to the first statement of this dialog and reloads it.
  EjecutarIgnorando({
      [&] { SQL = inicial_; },
      [&] { Form_Load(); },
      [&] { CmbSearch(0)->setFocus(Qt::OtherFocusReason); },
  });
}

void Lib_FrmCons3::CmdTodos_Click() {
  // Each row's tick is inverted, not set: ticked rows become unticked.
  for (int i = 1; i <= ListItemsCount(); ++i) Checked(i, !Checked(i));
}

void Lib_FrmCons3::ListView1_ColumnClick(int columna) {
  EjecutarIgnorando({[&] {
    // The direction alternates across clicks on any column: first ascending, then descending, and
    // so on.
    const bool descendente = ordenAscendente_.has_value() && *ordenAscendente_;
    ordenAscendente_ = !descendente;
    modelo_->Ordenar(columna - 1, descendente);
    ListView1_->header()->setSortIndicatorShown(true);
    ListView1_->header()->setSortIndicator(columna - 1, descendente ? Qt::DescendingOrder : Qt::AscendingOrder);
  }});
}

void Lib_FrmCons3::ListView1_DblClick() { CmdAceptar_Click(); }

void Lib_FrmCons3::CantidadMas(int item, double paso) {
  // The quantity column is found by its caption "Cantidad".
  const int q = IndiceColumna(QStringLiteral("Cantidad"));
  if (q == 0) throw Error(35600, QStringLiteral("El índice está fuera de los límites."));
  if (item == 0) throw Error(91, QStringLiteral("No hay un elemento seleccionado."));
  const double valor = gUtil().ValorMoneda(Celda(item, q)).ADouble() + paso;
  // Going down to 0 or below unticks the row and writes "0.00": "1.0" minus 1 gives that, while
  // "2.0" minus 1 gives "1.0" and keeps the tick.
  if (paso < 0 && valor <= 0) {
    Checked(item, false);
    FijarCelda(item, q, QStringLiteral("0.00"));
    return;
  }
  FijarCelda(item, q, Numero(valor, 1));
  // Raising a quantity always ticks its row.
  if (paso > 0) Checked(item, true);
}

void Lib_FrmCons3::ListView1_KeyDown(int KeyCode, int Shift, const QString& texto) {
  // Space on a check list is handled in eventFilter.
  if (KeyCode == 32 && CheckBoxes) return;
  const Manejador manejador = ManejadorError(QStringLiteral("ListView1_KeyDown"));
  const int item = SelectedItem();
  if (KeyCode == 13) {
    EjecutarPaso([&] { CmdAceptar_Click(); }, manejador);
  } else if (KeyCode == 45 && Shift == 1 && UsaCantidades) {
    EjecutarPaso(
        [&] {
          const int q = IndiceColumna(QStringLiteral("Cantidad"));
          if (q == 0) throw Error(35600, QStringLiteral("El índice está fuera de los límites."));
          if (item == 0) throw Error(91, QStringLiteral("No hay un elemento seleccionado."));
          const QString respuesta = InputBox(QStringLiteral("Ingrese la Cantidad del Articulo..."),
                                             QStringLiteral("Carga de Datos"), Celda(item, q));
          FijarCelda(item, q, Numero(gUtil().ValorMoneda(respuesta).ADouble(), 2));
          Checked(item, true);
        },
        manejador);
  } else if (KeyCode == 45 && Shift == 0 && UsaCantidades) {
    EjecutarPaso([&] { CantidadMas(item, 1); }, manejador);
  } else if (KeyCode == 46 && Shift == 0 && UsaCantidades) {
    EjecutarPaso([&] { CantidadMas(item, -1); }, manejador);
  } else if (KeyCode == 8 || !texto.isEmpty()) {
    // Typing on the list goes on in the current search box.
    EjecutarPaso(
        [&] {
          // Typing continues in the last focused box; Backspace drops its last character, and
          // setText runs the search.
          QLineEdit* c = CmbSearch(indice_);
          if (!c) return;
          QString t = c->text();
          if (KeyCode == 8)
            t.chop(1);
          else
            t += texto;
          c->setText(t);
          c->setFocus(Qt::OtherFocusReason);
          c->deselect();
          c->setCursorPosition(static_cast<int>(t.size()));
        },
        manejador);
  }
}

// ---- Accept, cancel, new, shortage ----

QString Lib_FrmCons3::CeldaNombrada(const QString& columna, const QString& previo) const {
  (void)previo;
  // Empty when no row is selected, as Celda is then asked for row 0.
  const int c = IndiceColumna(columna);
  // A name that is no column gives "", never another column's value.
  if (c == 0) return QString();
  return Celda(SelectedItem(), c);
}

void Lib_FrmCons3::CmdAceptar_Click() {
  const Manejador manejador = ManejadorError(QStringLiteral("CmdAceptar_Click"));
  // Check lists return the ticked rows' values in Valores; CampoDevuelto defaults to the first
  // column's caption.
  if (CheckBoxes) {
    EjecutarPasos(
        {
            [&] {
              if (CampoDevuelto.isEmpty()) CampoDevuelto = ColumnHeader(1);
            },
            [&] {
              const int c = IndiceColumna(CampoDevuelto);
              for (int i = 1; i <= ListItemsCount(); ++i)
                if (Checked(i)) Valores << (c == 0 ? QString() : Celda(i, c));
            },
        },
        manejador);
  } else if (SelectedItem() != 0) {
    QString valor;
    EjecutarPasos(
        {
            [&] {
              // One value per requested column name, in order, each "" when no such caption
              // exists.
              for (const QString& nombre : CmpsDevueltos) {
                valor = CeldaNombrada(nombre, valor);
                Valores << valor;
              }
            },
            [&] {
              // With CampoDevuelto blank, ValorDevuelto takes the last value read above, or ""
              // when no names were given.
              if (!CampoDevuelto.trimmed().isEmpty()) valor = CeldaNombrada(CampoDevuelto, valor);
              ValorDevuelto = valor;
            },
        },
        manejador);
  }
  // Accepted in every case, even with no selected row, when nothing is returned.
  done(QDialog::Accepted);
}

void Lib_FrmCons3::CmdCancelar_Click() {
  // Cancel empties every returned member, so a caller can tell it from a choice.
  ValorDevuelto = QString();
  CmpsDevueltos.clear();
  Valores.clear();
  done(QDialog::Rejected);
}

void Lib_FrmCons3::CmdNuevo_Click() {
  EjecutarIgnorando({[&] {
    // The table name of the current statement picks the program that New starts and its parameter.
    const QString t = tabla_.trimmed();
    const ProgramasNuevo p = LeerProgramasNuevo();
    long long idTarea = 0;
    auto iniciar = [&](const QString& programa, const QString& parametro) {
      MenuExes(QStringLiteral("SHELL:") + programa, parametro, idTarea);
    };
    if (Igual(t, QStringLiteral("V_TA_RUBROS")) || Igual(t, QStringLiteral("V_TA_UNIDAD"))) {
      iniciar(p.tablas, t);
    } else if (Igual(t, QStringLiteral("VT_CLIENTES"))) {
      // Clients get "1" and suppliers "0" from the same program.
      iniciar(p.clientes, QStringLiteral("1"));
    } else if (Igual(t, QStringLiteral("VT_PROVEEDORES"))) {
      iniciar(p.clientes, QStringLiteral("0"));
    } else if (Igual(t, QStringLiteral("V_TA_Tecnicos"))) {
      iniciar(p.tecnicos, QString());
    } else if (Igual(t, QStringLiteral("V_TA_VENDEDORES"))) {
      iniciar(p.vendedores, QString());
    } else if (Igual(t, QStringLiteral("V_MA_ARTICULOS")) || Igual(t, QStringLiteral("VT_MA_ARTICULOS"))) {
      // Quick add needs both the configuration "SI" and an installed handler; a non-empty code it
      // returns becomes the choice and closes the dialog.
      if (Igual(Cfg(QStringLiteral("ArticulosPermitealtaAutomatica")), QStringLiteral("SI")) && Alta()) {
        const QString codigo = Alta()(*this);
        if (!codigo.isEmpty()) {
          ValorDevuelto = codigo;
          done(QDialog::Accepted);
        }
      } else {
        iniciar(p.articulos, QString());
      }
    } else {
      // Any other table starts the tables program with the table's name.
      iniciar(p.tablas, t);
    }
  }});
}

void Lib_FrmCons3::Form_KeyDown(int& KeyCode, int Shift) {
  // Only F12 on an article list; KeyCode is zeroed even if no row is selected or the user answers
  // No, so keyPressEvent takes the key as handled.
  if (KeyCode != 123 || !articulos_) return;
  KeyCode = 0;
  const int item = SelectedItem();
  // With no row there is nothing to report.
  if (item == 0) return;
  const QString codigo = CeldaNombrada(QStringLiteral("idarticulo"), QString());
  const QString descripcion = CeldaNombrada(QStringLiteral("Descripcion"), QString());
  // DefaultButton2 makes No the default answer.
  if (MsgBox(QStringLiteral("Desea informar el articulo ") + codigo.trimmed() + u' ' + descripcion.trimmed() +
                 QStringLiteral("\r\ncomo un faltante de stock?"),
             mb::Question | mb::YesNo | mb::DefaultButton2, QStringLiteral("Atención!")) != mb::Yes)
    return;
  AccesoDatos& cn = gConexion();
  // Errors are cleared first, so the count checked after the insert reflects only this statement.
  cn.ConexionADO().Errors().Clear();
  long afectados = 0;
  cn.EjecutarSQL(
      QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(?,?,?,?)"),
      {Variante(QDateTime::currentDateTime()), Variante(gUtil().FormatearCodigo(codigo, 25)),
       Variante(descripcion.trimmed()), Variante(cn.Usuario())},
      &afectados);
  if (cn.ConexionADO().Errors().Count() > 0) {
    MsgBox(cn.ConexionADO().Errors().PrimeraDescripcion(), mb::Critical, QStringLiteral("Aviso al Operador"));
    cn.ConexionADO().Errors().Clear();
  }
}

// ---- Unloading ----

void Lib_FrmCons3::Form_Unload() {
  try {
    // UsarUDBC goes back to false, so the next dialog uses the main connection unless set again.
    UsarUDBC = false;
    GrabarAnchos();
    modelo_->Limpiar();
  } catch (const Error& e) {
    MsgBox(e.Descripcion(), mb::Critical, QStringLiteral("Aviso al Operador"));
    // The model is cleared even when saving the widths fails.
    modelo_->Limpiar();
  }
}

// ---- Events ----

bool Lib_FrmCons3::eventFilter(QObject* objeto, QEvent* e) {
  if (objeto == ListView1_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const int codigo = CodigoTecla(k);
    const int shift = CodigoShift(k);
    // Space toggles the selected row on check lists and is always consumed there.
    if (codigo == 32 && CheckBoxes) {
      const int item = SelectedItem();
      if (item) Checked(item, !Checked(item));
      return true;
    }
    const QString texto = Tipeado(k);
    const bool cantidades = UsaCantidades && (codigo == 45 || codigo == 46);
    // Enter, Backspace, Insert and Delete with quantities, and printable text without Ctrl go to
    // ListView1_KeyDown and are consumed; arrows and other keys reach the view.
    if (codigo == 13 || codigo == 8 || cantidades || (!texto.isEmpty() && (k->modifiers() & Qt::ControlModifier) == 0)) {
      ListView1_KeyDown(codigo, shift, texto);
      return true;
    }
    return QDialog::eventFilter(objeto, e);
  }
  auto* caja = qobject_cast<QLineEdit*>(objeto);
  // Search boxes are recognised by their object name and their "Index" property.
  if (caja && caja->objectName() == QLatin1String("CmbSearch")) {
    const int Index = caja->property("Index").toInt();
    switch (e->type()) {
      case QEvent::FocusIn:
        CmbSearch_GotFocus(Index);
        break;
      case QEvent::FocusOut:
        CmbSearch_LostFocus(Index);
        break;
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        const int codigo = CodigoTecla(k);
        // F5 and the four navigation keys are consumed here and never reach the box.
        if (codigo == 116 || codigo == 40 || codigo == 38 || codigo == 34 || codigo == 33) {
          CmbSearch_KeyDown(Index, codigo, CodigoShift(k));
          return true;
        }
        if (codigo == 13) {
          // Enter takes the row the search found, and only that: a row left
          // selected by an earlier text is not what the box now asks for.
          if (CheckBoxes || EnterAceptaFila(*modelo_, SelectedItem(), Index, caja->text())) CmdAceptar_Click();
          return true;
        }
        break;
      }
      default:
        break;
    }
  }
  return QDialog::eventFilter(objeto, e);
}

void Lib_FrmCons3::keyPressEvent(QKeyEvent* e) {
  int codigo = CodigoTecla(e);
  // Escape cancels.
  if (codigo == 27) {
    CmdCancelar_Click();
    return;
  }
  const int original = codigo;
  Form_KeyDown(codigo, CodigoShift(e));
  // F12 handled by Form_KeyDown comes back as 0 and stops here.
  if (original != 0 && codigo == 0) {
    e->accept();
    return;
  }
  if (codigo == 13) {
    // Enter never presses a button of its own accord, only the one that has
    // the focus.
    auto* b = qobject_cast<QPushButton*>(focusWidget());
    // Enter clicks only the focused, visible, enabled button; Enter in the list and search boxes
    // was handled by eventFilter.
    if (b && b->isVisible() && b->isEnabled()) b->click();
    return;
  }
  QDialog::keyPressEvent(e);
}

void Lib_FrmCons3::showEvent(QShowEvent* e) {
  // The first show loads the rows; the focus then goes to the first search box.
  Cargar();
  QDialog::showEvent(e);
  CmbSearch(0)->setFocus(Qt::OtherFocusReason);
}

void Lib_FrmCons3::closeEvent(QCloseEvent* e) {
  // Closing the window is a cancel.
  ValorDevuelto = QString();
  CmpsDevueltos.clear();
  Valores.clear();
  QDialog::closeEvent(e);
}

}  // namespace tamblor
