/*
 * Builds a modal lookup that shows the rows of a SELECT as a tree and hands back the chosen code,
 * or every ticked code, through its public members. Loading empties the tree, adds a root keyed
 * "A", then adds one node per row under a parent found either from the families statement's third
 * column or from the longest existing key that begins the row's key. Every node is kept twice: by
 * lower-cased key for parent lookups and in load order for searching and collecting ticks. While
 * `propagando_` is set, `itemChanged` is not treated as a tick, so building, clearing and tick
 * spreading do not feed back into `TreeV_NodeCheck`. `MostrarArbolConsulta` runs the whole
 * sequence: members set, `Form_Load`, modal show, results read, `Form_Unload`.
 */
#include "lookup/Lib_FrmCons3Tree.h"

#include "core/ManejoError.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "lookup/TextoBuscado.h"
#include "platform/Dialogos.h"
#include "platform/Error.h"
#include "platform/TextoIngresado.h"
#include "platform/Utilidades.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace tamblor {

namespace {

// Each node stores its key under this role; `ClaveDe` reads it back.
constexpr int kRolClave = Qt::UserRole;
// A tick passes this many levels down, no further.
constexpr int kNivelesTilde = 6;

// The families statement used in place of `SQL`. Its third column gives each row's parent code, or
// null when the row hangs from the root.
const QString kSqlFamilias = QStringLiteral(
    "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, (SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a   "
    "Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < Len(LTrim(RTrim(b.IdFamilia))))  "
    "ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' ORDER BY IdFamilia");

// All rows of a statement on the main connection; none when it is empty.
std::vector<std::vector<Variante>> LeerFilas(const QString& sql) {
  // Errors are cleared before opening, so a failed open throws its own first error and not an
  // older one.
  AccesoDatos& cn = gConexion();
  cn.ConexionADO().Errors().Clear();
  Recordset rs;
  if (!cn.AbrirRecordset(sql, rs, &cn, 0, 1, -1, true)) throw cn.ConexionADO().Errors().PrimeroComoError();
  // No rows at all returns an empty list, and the caller then adds no nodes.
  if (rs.BOF() && rs.Eof()) return {};
  rs.MoveFirst();
  rs.MoveLast();
  rs.MoveFirst();
  return rs.GetRows();
}

// A missing column and a null value both come back as an empty string.
QString Texto(const std::vector<Variante>& fila, size_t i) {
  return i < fila.size() ? gUtil().ValorNoNulo(fila[i]).ATexto() : QString();
}

}  // namespace

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget* padre) : QDialog(padre) {
  setObjectName(QStringLiteral("Lib_FrmCons3Tree"));
  setWindowTitle(QStringLiteral("Consulta..."));
  resize(560, 520);

  // The search strip: a label and an editable combo that never adds typed text to its list.
  picFields_ = new QWidget(this);
  picFields_->setObjectName(QStringLiteral("picFields"));
  auto* tira = new QHBoxLayout(picFields_);
  tira->setContentsMargins(0, 0, 0, 0);
  lblFieldName_ = new QLabel(QStringLiteral("Descripcion"), picFields_);
  lblFieldName_->setObjectName(QStringLiteral("lblFieldName"));
  lblFieldName_->setFont(QFont(QStringLiteral("Tahoma")));
  cmbSearch_ = new QComboBox(picFields_);
  cmbSearch_->setObjectName(QStringLiteral("CmbSearch"));
  cmbSearch_->setEditable(true);
  cmbSearch_->setInsertPolicy(QComboBox::NoInsert);
  cmbSearch_->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
  tira->addWidget(lblFieldName_);
  tira->addWidget(cmbSearch_, 1);

  treeV_ = new QTreeWidget(this);
  treeV_->setObjectName(QStringLiteral("TreeV"));
  treeV_->setHeaderHidden(true);
  treeV_->setColumnCount(1);
  treeV_->setRootIsDecorated(true);
  treeV_->setUniformRowHeights(true);

  frame1_ = new QFrame(this);
  frame1_->setObjectName(QStringLiteral("Frame1"));
  auto* botones = new QHBoxLayout(frame1_);
  cmdNueva_ = new QPushButton(QStringLiteral("&Nueva Busqueda"), frame1_);
  cmdNueva_->setObjectName(QStringLiteral("CmdNueva"));
  cmdCancelar_ = new QPushButton(QStringLiteral("&Cancelar"), frame1_);
  cmdCancelar_->setObjectName(QStringLiteral("CmdCancelar"));
  cmdAceptar_ = new QPushButton(QStringLiteral("&Aceptar"), frame1_);
  cmdAceptar_->setObjectName(QStringLiteral("CmdAceptar"));
  cmdAceptar_->setDefault(true);
  botones->addStretch();
  botones->addWidget(cmdNueva_);
  botones->addWidget(cmdCancelar_);
  botones->addWidget(cmdAceptar_);

  mnuEmergente_ = new QMenu(this);
  mnuEmergente_->setObjectName(QStringLiteral("MNU_Emergente"));
  mnuEmergente_->addAction(QStringLiteral("Llenar Con Posibles Valores"))->setObjectName(QStringLiteral("MNU_Llena"));
  mnuEmergente_->addSeparator()->setObjectName(QStringLiteral("MNU_Separador"));
  mnuEmergente_->addAction(QStringLiteral("Cancelar"))->setObjectName(QStringLiteral("MNU_Cancelar"));

  auto* capas = new QVBoxLayout(this);
  capas->addWidget(picFields_);
  capas->addWidget(treeV_, 1);
  capas->addWidget(frame1_);

  connect(cmdAceptar_, &QPushButton::clicked, this, &Lib_FrmCons3Tree::CmdAceptar_Click);
  connect(cmdCancelar_, &QPushButton::clicked, this, &Lib_FrmCons3Tree::CmdCancelar_Click);
  connect(cmdNueva_, &QPushButton::clicked, this, &Lib_FrmCons3Tree::CmdNueva_Click);
  // A double click selects the node and accepts it in one step.
  connect(treeV_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* nodo) {
    treeV_->setCurrentItem(nodo);
    CmdAceptar_Click();
  });
  // Only user ticks reach `TreeV_NodeCheck`; changes made while `propagando_` is set are ignored.
  connect(treeV_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* nodo, int) {
    if (!propagando_ && (nodo->flags() & Qt::ItemIsUserCheckable)) TreeV_NodeCheck(nodo);
  });
  connect(cmbSearch_, &QComboBox::editTextChanged, this, [this] { CmbSearch_Change(); });
  // Keys typed into an editable combo reach its line edit, so both objects are filtered.
  cmbSearch_->installEventFilter(this);
  cmbSearch_->lineEdit()->installEventFilter(this);
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() = default;

QString Lib_FrmCons3Tree::ClaveDe(const QTreeWidgetItem* nodo) {
  return nodo ? nodo->data(0, kRolClave).toString() : QString();
}

// Keys are stored lower-cased, so lookups ignore case: "A01" and "a01" find the same node.
QTreeWidgetItem* Lib_FrmCons3Tree::Nodo(const QString& clave) const { return porClave_.value(clave.toLower()); }

bool Lib_FrmCons3Tree::EsFamilias() const { return SQL.contains(QStringLiteral("v_ta_familias"), Qt::CaseInsensitive); }

// The flag is set while the widget empties, so `itemChanged` is not taken as a tick. The two
// indexes are cleared after it, since they point at items the widget has deleted.
void Lib_FrmCons3Tree::Limpiar() {
  propagando_ = true;
  treeV_->clear();
  propagando_ = false;
  porClave_.clear();
  nodos_.clear();
}

// The root's key is "A", which makes its code empty once the leading "A" is dropped. It is always
// the first entry of `nodos_`, and both builders and `AceptarUno` fall back to it.
QTreeWidgetItem* Lib_FrmCons3Tree::AgregarRaiz() {
  auto* raiz = new QTreeWidgetItem(QStringList{QStringLiteral("Consulta...")});
  raiz->setData(0, kRolClave, QStringLiteral("A"));
  if (CheckBoxes) {
    raiz->setFlags(raiz->flags() | Qt::ItemIsUserCheckable);
    raiz->setCheckState(0, Qt::Unchecked);
  }
  propagando_ = true;
  treeV_->addTopLevelItem(raiz);
  propagando_ = false;
  raiz->setExpanded(true);
  porClave_.insert(QStringLiteral("a"), raiz);
  nodos_.push_back(raiz);
  return raiz;
}

// The key is "A" followed by the code. For example, code "01" gives key "A01", indexed as "a01",
// and the text "01 - " plus the description. A code that repeats an existing key, in any case,
// throws before anything is added.
QTreeWidgetItem* Lib_FrmCons3Tree::AgregarNodo(QTreeWidgetItem* padre, const QString& codigo,
                                               const QString& descripcion) {
  const QString clave = QStringLiteral("A") + codigo;
  if (porClave_.contains(clave.toLower()))
    throw Error(35602, QStringLiteral("La clave no es única en la colección."), QStringLiteral("TreeView"));
  auto* nodo = new QTreeWidgetItem(QStringList{codigo + QStringLiteral(" - ") + descripcion});
  nodo->setData(0, kRolClave, clave);
  if (CheckBoxes) {
    nodo->setFlags(nodo->flags() | Qt::ItemIsUserCheckable);
    nodo->setCheckState(0, Qt::Unchecked);
  }
  propagando_ = true;
  padre->addChild(nodo);
  propagando_ = false;
  porClave_.insert(clave.toLower(), nodo);
  nodos_.push_back(nodo);
  return nodo;
}

// `Valores` is emptied here, but `CmdNueva_Click` rebuilds without emptying it.
void Lib_FrmCons3Tree::Form_Load() {
  Valores.clear();
  EjecutarPasos({[this] { Limpiar(); },
                 [this] {
                   if (EsFamilias())
                     ArmarTreeVFamilias();
                   else
                     ArmarTreeVAutomatico();
                 }},
                ManejadorError(QStringLiteral("FORM_LOAD")));
}

void Lib_FrmCons3Tree::Form_Unload() {
  try {
    Limpiar();
  } catch (...) {
    MsgBox(ComoError(std::current_exception()).Descripcion(), mb::Critical, QStringLiteral("Aviso al Operador"));
  }
}

void Lib_FrmCons3Tree::Armar(const QString& rutina, const std::function<void()>& antesDeLeer,
                             const std::function<QTreeWidgetItem*(const std::vector<Variante>&)>& padreDe) {
  // If a setup step fails, `EjecutarPasos` returns false and no rows are added. A row that fails
  // stops the loop, and the rows before it stay in the tree.
  const Manejador manejador = ManejadorError(rutina);
  std::vector<std::vector<Variante>> filas;
  if (!EjecutarPasos({[&] {
                        Limpiar();
                        treeV_->setCurrentItem(AgregarRaiz());
                      },
                      antesDeLeer, [&] { filas = LeerFilas(SQL); }},
                     manejador))
    return;
  // Rows are added in the order the statement returns them, so a parent must come before its
  // children to be found.
  for (const auto& fila : filas) {
    if (!EjecutarPaso([&] { AgregarNodo(padreDe(fila), Texto(fila, 0), Texto(fila, 1)); }, manejador)) return;
  }
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias() {
  Armar(
      QStringLiteral("ArmarTreeVFamilias"), [this] { SQL = kSqlFamilias; },
      [this](const std::vector<Variante>& fila) {
        // A missing or null parent column puts the row under the root. A parent code not yet in
        // the tree throws, and the build stops there.
        if (fila.size() < 3 || fila[2].EsNulo()) return nodos_.front();
        QTreeWidgetItem* padre = Nodo(QStringLiteral("A") + fila[2].ATexto());
        if (!padre) throw Error(35601, QStringLiteral("No se encontró el elemento."), QStringLiteral("TreeView"));
        return padre;
      });
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico() {
  Armar(
      QStringLiteral("ArmarTreeVAutomatico"), [] {},
      [this](const std::vector<Variante>& fila) {
        // The longest key already in the tree that begins the new key: its
        // prefixes, longest first, looked up directly. Keys are unique
        // without regard to case, so no tie can arise.
        const QString clave = (QStringLiteral("A") + Texto(fila, 0)).toLower();
        // Prefixes run from one character shorter than the key down to "a", the root, so a key is
        // never its own parent. For example, with "A01" present, code "0103" tries "a010" and then
        // finds "a01".
        for (qsizetype n = clave.size() - 1; n >= 1; --n)
          if (auto* p = porClave_.value(clave.left(n))) return p;
        return nodos_.front();
      });
}

namespace {

// A node's text is split at its first "-": the search looks at the beginning
// of the code part and of the description part.
bool CoincideNodo(const TextoBuscado& buscado, const QTreeWidgetItem* nodo) {
  // For example, "01 - X" gives code "01" and description "X". A text without "-", such as the
  // root's, is checked only as a description.
  const QString texto = nodo->text(0);
  const qsizetype guion = texto.indexOf(QLatin1Char('-'));
  const QStringView todo(texto);
  const QStringView codigo = guion < 0 ? QStringView() : todo.left(guion).trimmed();
  const QStringView descripcion = guion < 0 ? todo.trimmed() : todo.mid(guion + 1).trimmed();
  return (guion >= 0 && buscado.Inicia(codigo)) || buscado.Inicia(descripcion);
}

}  // namespace

void Lib_FrmCons3Tree::CmbSearch_Change() {
  const TextoBuscado buscado(cmbSearch_->currentText());
  // Nodes are scanned in load order, root first, so the first match wins. When nothing matches,
  // the selection is left where it was.
  for (QTreeWidgetItem* nodo : nodos_) {
    if (CoincideNodo(buscado, nodo)) {
      treeV_->setCurrentItem(nodo);
      treeV_->scrollToItem(nodo);
      return;
    }
  }
}

// F5 narrows `SQL` by a LIKE on Descripcion and reloads. Conditions pile up, because the narrowed
// `SQL` is the base for the next F5.
void Lib_FrmCons3Tree::Requerir() {
  QString cabeza = SQL;
  QString cola;
  const QString texto = cmbSearch_->currentText();
  // A NUL (pasted) would break the statement the search becomes.
  if (RechazaCaracterNulo(texto, Utilidades::kTituloError)) return;
  EjecutarIgnorando({
      [&] {
        // The condition must go before ORDER BY. For example, "SELECT * FROM T ORDER BY C" with
        // "ab" becomes "SELECT * FROM T  where Descripcion like '%ab%' ORDER BY C".
        if (!SQL.contains(QStringLiteral("order"), Qt::CaseInsensitive)) return;
        const qsizetype corte = SQL.indexOf(QStringLiteral("order by"), 0, Qt::CaseInsensitive);
        if (corte < 0) return;
        cabeza = SQL.left(corte);
        cola = SQL.mid(corte);
      },
      [&] {
        // " and " is chosen when "where" appears anywhere in `SQL`, without regard to case.
        const QString enlace = SQL.contains(QStringLiteral("where"), Qt::CaseInsensitive) ? QStringLiteral(" and ")
                                                                                           : QStringLiteral(" where ");
        SQL = cabeza + enlace + QStringLiteral("Descripcion") + QStringLiteral(" like '%") +
              DuplicarApostrofes(texto) + QStringLiteral("%' ") + cola;
      },
      [&] { cmbSearch_->setEditText(QString()); },
      [&] { Form_Load(); },
  });
}

void Lib_FrmCons3Tree::TreeV_NodeCheck(QTreeWidgetItem* nodo) {
  // The flag stops each child's `setCheckState` from re-entering through `itemChanged`. Only
  // descendants change; the ticked node's parents keep their state.
  propagando_ = true;
  const Qt::CheckState estado = nodo->checkState(0);
  // Level 1 holds the node's children, so a tick reaches at most six levels below the node.
  std::function<void(QTreeWidgetItem*, int)> bajar = [&](QTreeWidgetItem* padre, int nivel) {
    if (nivel > kNivelesTilde) return;
    for (int i = 0; i < padre->childCount(); ++i) {
      QTreeWidgetItem* hijo = padre->child(i);
      hijo->setCheckState(0, estado);
      bajar(hijo, nivel + 1);
    }
  };
  bajar(nodo, 1);
  propagando_ = false;
}

void Lib_FrmCons3Tree::AceptarUno() {
  QTreeWidgetItem* elegido = treeV_->currentItem();
  // The key without its leading "A" is the code. With no current item the root is used, and its
  // code is empty.
  const QString codigo = ClaveDe(elegido ? elegido : (nodos_.empty() ? nullptr : nodos_.front())).mid(1);
  const QString campo = CampoDevuelto.toUpper();
  AccesoDatos& cn = gConexion();
  Recordset rs;
  auto buscar = [&](const QString& tabla) { return cn.BuscarRegistro(tabla, Variante(codigo), campo, rs, 8, {}, true); };
  bool hallado = false;
  // The upper-cased returned field picks the table searched. CODIGO tries TA_CCOSTO first and,
  // failing that, MA_CUENTAS with a fresh recordset.
  if (campo == QStringLiteral("IDFAMILIA")) {
    hallado = buscar(QStringLiteral("@admin_V_TA_FAMILIAS"));
  } else if (campo == QStringLiteral("IDPOSICION")) {
    hallado = buscar(QStringLiteral("MA_POSICIONES"));
  } else if (campo == QStringLiteral("CODIGO")) {
    hallado = buscar(QStringLiteral("TA_CCOSTO"));
    if (!hallado) {
      rs = Recordset();
      hallado = buscar(QStringLiteral("MA_CUENTAS"));
    }
  } else {
    // Any other field leaves `ValorDevuelto` as it was, and the dialog is still accepted.
    return;
  }
  // A code that is not found returns an empty string.
  ValorDevuelto = hallado ? gUtil().ValorNoNulo(rs.Fields(CampoDevuelto).Value()) : Variante(QString());
}

void Lib_FrmCons3Tree::AceptarVarios() {
  const QString campo = CampoDevuelto.toUpper();
  // Ticked nodes are collected in load order, the root included. For IDFAMILIA and CODIGO the
  // trimmed code itself is added. For IDPOSICION the looked-up field is added, and codes not found
  // are skipped. Any other field adds nothing.
  for (QTreeWidgetItem* nodo : nodos_) {
    if (nodo->checkState(0) != Qt::Checked) continue;
    const QString codigo = ClaveDe(nodo).mid(1);
    if (campo == QStringLiteral("IDFAMILIA") || campo == QStringLiteral("CODIGO")) {
      Valores.push_back(Variante(codigo.trimmed()));
    } else if (campo == QStringLiteral("IDPOSICION")) {
      Recordset rs;
      if (gConexion().BuscarRegistro(QStringLiteral("MA_POSICIONES"), Variante(codigo), campo, rs, 8, {}, true))
        Valores.push_back(Variante(gUtil().ValorNoNulo(rs.Fields(CampoDevuelto).Value()).ATexto()));
    }
  }
}

void Lib_FrmCons3Tree::CmdAceptar_Click() {
  const bool listo = EjecutarPasos({[this] {
                                      if (CheckBoxes)
                                        AceptarVarios();
                                      else
                                        AceptarUno();
                                    }},
                                   ManejadorError(QStringLiteral("CmdAceptar_Click")));
  // When the step fails, the dialog stays open.
  if (listo) done(QDialog::Accepted);
}

void Lib_FrmCons3Tree::CmdCancelar_Click() {
  // Every output is emptied, so a cancelled lookup returns nothing.
  ValorDevuelto = Variante(QString());
  CmpsDevueltos.clear();
  Valores.clear();
  done(QDialog::Rejected);
}

void Lib_FrmCons3Tree::CmdNueva_Click() {
  if (EsFamilias())
    ArmarTreeVFamilias();
  else
    ArmarTreeVAutomatico();
}

bool Lib_FrmCons3Tree::eventFilter(QObject* objeto, QEvent* evento) {
  if ((objeto == cmbSearch_ || objeto == cmbSearch_->lineEdit())) {
    if (evento->type() == QEvent::KeyPress) {
      const int tecla = static_cast<QKeyEvent*>(evento)->key();
      // F5 is consumed here so the combo never sees it.
      if (tecla == Qt::Key_F5) {
        Requerir();
        return true;
      }
      if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        // Enter takes the node the search found, and only that: a node left
        // selected by an earlier text is not what the box asks for.
        const QString texto = cmbSearch_->currentText();
        const QTreeWidgetItem* nodo = treeV_->currentItem();
        // With check boxes or a blank box, Enter accepts at once. Otherwise it accepts only if the
        // current node matches the text. When it does not, the key is swallowed and nothing
        // happens.
        if (CheckBoxes || texto.trimmed().isEmpty() || (nodo && CoincideNodo(TextoBuscado(texto), nodo)))
          CmdAceptar_Click();
        return true;
      }
      // The first arrow or page key only moves focus to the tree and is consumed, so the tree does
      // not act on that press.
      if (tecla == Qt::Key_Down || tecla == Qt::Key_Up || tecla == Qt::Key_PageDown || tecla == Qt::Key_PageUp) {
        treeV_->setFocus();
        return true;
      }
    } else if (evento->type() == QEvent::MouseButtonPress && objeto == cmbSearch_->lineEdit()) {
      // A click in the text re-runs the search and then still reaches the line edit.
      CmbSearch_Change();
    }
  }
  return QDialog::eventFilter(objeto, evento);
}

ResultadoArbol MostrarArbolConsulta(const PeticionArbol& peticion) {
  Lib_FrmCons3Tree f;
  f.SQL = peticion.SQL;
  f.CampoDevuelto = peticion.CampoDevuelto;
  f.CheckBoxes = peticion.CheckBoxes;
  // The tree is built before the dialog is shown.
  f.Form_Load();
  dialogos().MostrarModal(f);
  ResultadoArbol r;
  r.ValorDevuelto = f.ValorDevuelto;
  // Results are read whether the dialog was accepted or cancelled; a cancel has already emptied
  // them. `Form_Unload` comes last, after the values are copied.
  for (const Variante& v : f.Valores) r.Valores << v.ATexto();
  f.Form_Unload();
  return r;
}

}  // namespace tamblor
