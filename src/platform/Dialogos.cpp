/*
 * Routes every message box, text prompt, login and modal form through one replaceable Dialogos
 * object; dialogos() builds DialogosQt on first use unless another object has been installed.
 * DialogosQt shows real Qt dialogs with Spanish button texts and maps the clicked button back to
 * the mb codes. DialogosGuionados shows nothing: it records each request and answers from queues
 * filled beforehand, falling back to a fixed answer when a queue is empty.
 */
#include "platform/Dialogos.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamblor {

namespace {

std::unique_ptr<Dialogos>& Instalado() {
  static std::unique_ptr<Dialogos> d;
  return d;
}

// The first button of each button set, whatever the default button: a test
// that wants another answer queues it.
int PrimerBoton(int botones) {
  // The low four bits pick the button set; any value not listed answers OK.
  switch (botones & 0x0F) {
    case mb::OKCancel:
      return mb::OK;
    case mb::AbortRetryIgnore:
      return mb::Abort;
    case mb::YesNoCancel:
    case mb::YesNo:
      return mb::Yes;
    case mb::RetryCancel:
      return mb::Retry;
    default:
      return mb::OK;
  }
}

// An empty title becomes the application name, or an empty string when no application object
// exists yet.
QString TituloOPrograma(const QString& titulo) {
  if (!titulo.isEmpty()) return titulo;
  return QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
}

}  // namespace

Dialogos& dialogos() {
  auto& d = Instalado();
  // After InstalarDialogos with a null pointer, the next call here creates a fresh DialogosQt.
  if (!d) d = std::make_unique<DialogosQt>();
  return *d;
}

void InstalarDialogos(std::unique_ptr<Dialogos> d) { Instalado() = std::move(d); }

// ---- Qt boxes ----

int DialogosQt::Mensaje(const QString& texto, int botones, const QString& titulo) {
  QMessageBox caja;
  caja.setWindowTitle(TituloOPrograma(titulo));
  caja.setText(texto);
  // Bits 0x70 select the icon; a value other than the four listed shows none.
  switch (botones & 0x70) {
    case mb::Critical:
      caja.setIcon(QMessageBox::Critical);
      break;
    case mb::Question:
      caja.setIcon(QMessageBox::Question);
      break;
    case mb::Exclamation:
      caja.setIcon(QMessageBox::Warning);
      break;
    case mb::Information:
      caja.setIcon(QMessageBox::Information);
      break;
    default:
      caja.setIcon(QMessageBox::NoIcon);
  }

  struct Boton {
    QString texto;
    int codigo;
    QMessageBox::ButtonRole rol;
  };
  std::vector<Boton> lista;
  const Boton ok{QStringLiteral("Aceptar"), mb::OK, QMessageBox::AcceptRole};
  const Boton cancelar{QStringLiteral("Cancelar"), mb::Cancel, QMessageBox::RejectRole};
  const Boton anular{QStringLiteral("Anular"), mb::Abort, QMessageBox::RejectRole};
  const Boton reintentar{QStringLiteral("Reintentar"), mb::Retry, QMessageBox::AcceptRole};
  const Boton omitir{QStringLiteral("Omitir"), mb::Ignore, QMessageBox::AcceptRole};
  const Boton si{QStringLiteral("Sí"), mb::Yes, QMessageBox::YesRole};
  const Boton no{QStringLiteral("No"), mb::No, QMessageBox::NoRole};
  switch (botones & 0x0F) {
    case mb::OKCancel:
      lista = {ok, cancelar};
      break;
    case mb::AbortRetryIgnore:
      lista = {anular, reintentar, omitir};
      break;
    case mb::YesNoCancel:
      lista = {si, no, cancelar};
      break;
    case mb::YesNo:
      lista = {si, no};
      break;
    case mb::RetryCancel:
      lista = {reintentar, cancelar};
      break;
    default:
      lista = {ok};
  }

  std::vector<std::pair<QAbstractButton*, int>> creados;
  for (const auto& b : lista) creados.emplace_back(caja.addButton(b.texto, b.rol), b.codigo);
  // DefaultButton3 is tested last, so it wins when both tests pass. An index past the buttons
  // shown falls back to the first: DefaultButton3 with YesNo selects Yes.
  int indiceDefecto = 0;
  if (botones & mb::DefaultButton2) indiceDefecto = 1;
  if (botones & mb::DefaultButton3) indiceDefecto = 2;
  if (indiceDefecto >= static_cast<int>(creados.size())) indiceDefecto = 0;
  caja.setDefaultButton(qobject_cast<QPushButton*>(creados[indiceDefecto].first));
  // Escape gives Cancel where there is one, as the platform's boxes do.
  for (const auto& [boton, codigo] : creados) {
    if (codigo == mb::Cancel) caja.setEscapeButton(boton);
  }
  // With a single button, Escape clicks that button.
  if (creados.size() == 1) caja.setEscapeButton(creados.front().first);

  caja.exec();
  for (const auto& [boton, codigo] : creados) {
    if (caja.clickedButton() == boton) return codigo;
  }
  // When no created button was clicked, an OK-only box answers OK and any other answers Cancel.
  return (botones & 0x0F) == mb::OKOnly ? mb::OK : mb::Cancel;
}

QString DialogosQt::Entrada(const QString& texto, const QString& titulo, const QString& defecto, bool enmascarado) {
  QInputDialog caja;
  caja.setWindowTitle(TituloOPrograma(titulo));
  caja.setLabelText(texto);
  caja.setTextValue(defecto);
  caja.setTextEchoMode(enmascarado ? QLineEdit::Password : QLineEdit::Normal);
  caja.setOkButtonText(QStringLiteral("Aceptar"));
  caja.setCancelButtonText(QStringLiteral("Cancelar"));
  // Cancel gives an empty string, the same as accepting an empty text.
  if (caja.exec() != QDialog::Accepted) return {};
  return caja.textValue();
}

bool DialogosQt::Login(QString& usuario, QString& clave) { return Pedir(nullptr, usuario, clave); }

bool DialogosQt::LoginConBase(QString& base, QString& usuario, QString& clave) { return Pedir(&base, usuario, clave); }

bool DialogosQt::Pedir(QString* base, QString& usuario, QString& clave) {
  QDialog caja;
  caja.setObjectName(QStringLiteral("FrmLogin"));
  caja.setWindowTitle(QStringLiteral("Conexión"));
  auto* txtUsuario = new QLineEdit(usuario);
  txtUsuario->setObjectName(QStringLiteral("txtUsuario"));
  auto* txtClave = new QLineEdit(clave);
  txtClave->setObjectName(QStringLiteral("txtClave"));
  txtClave->setEchoMode(QLineEdit::Password);
  auto* formulario = new QFormLayout;
  QLineEdit* txtBase = nullptr;
  // The database field appears only for LoginConBase, above the user and password rows.
  if (base) {
    txtBase = new QLineEdit(*base);
    txtBase->setObjectName(QStringLiteral("txtBase"));
    formulario->addRow(QStringLiteral("Base de datos:"), txtBase);
  }
  formulario->addRow(QStringLiteral("Usuario:"), txtUsuario);
  formulario->addRow(QStringLiteral("Contraseña:"), txtClave);
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
  botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  QObject::connect(botones, &QDialogButtonBox::accepted, &caja, &QDialog::accept);
  QObject::connect(botones, &QDialogButtonBox::rejected, &caja, &QDialog::reject);
  auto* todo = new QVBoxLayout(&caja);
  todo->addLayout(formulario);
  todo->addWidget(botones);
  // With a user name already filled in, the cursor starts in the password field.
  if (!usuario.isEmpty()) txtClave->setFocus();
  if (caja.exec() != QDialog::Accepted) return false;
  usuario = txtUsuario->text();
  clave = txtClave->text();
  // Only the database name is trimmed; user and password come back exactly as typed, and nothing
  // is written back on cancel.
  if (base) *base = txtBase->text().trimmed();
  return true;
}

int DialogosQt::MostrarModal(QDialog& formulario) { return formulario.exec(); }

// ---- Scripted answerer ----

int DialogosGuionados::Mensaje(const QString& texto, int botones, const QString& titulo) {
  // Every call is logged before answering, so the log shows what would have been displayed even
  // when the queue is empty.
  registros_.push_back({Registro::Clase::Mensaje, texto, titulo, botones, false});
  // An empty queue answers with the first button of the set, whatever default-button flag was
  // passed.
  if (respuestas_.empty()) return PrimerBoton(botones);
  const int r = respuestas_.front();
  respuestas_.pop_front();
  return r;
}

QString DialogosGuionados::Entrada(const QString& texto, const QString& titulo, const QString& defecto,
                                   bool enmascarado) {
  registros_.push_back({Registro::Clase::Entrada, texto, titulo, 0, enmascarado});
  if (entradas_.empty()) return {};
  QString r = entradas_.front();
  entradas_.pop_front();
  return r;
}

bool DialogosGuionados::Login(QString& usuario, QString& clave) {
  // The log keeps the incoming user name as its text; a refused or missing scripted login leaves
  // usuario and clave untouched.
  registros_.push_back({Registro::Clase::Login, usuario, {}, 0, true});
  if (logins_.empty()) return false;
  const Login_ l = logins_.front();
  logins_.pop_front();
  if (!l.acepta) return false;
  usuario = l.usuario;
  clave = l.clave;
  return true;
}

bool DialogosGuionados::LoginConBase(QString& base, QString& usuario, QString& clave) {
  // The title base marks the login that also asks for the database; an empty scripted base keeps
  // the caller's value.
  registros_.push_back({Registro::Clase::Login, usuario, QStringLiteral("base"), 0, true});
  if (logins_.empty()) return false;
  const Login_ l = logins_.front();
  logins_.pop_front();
  if (!l.acepta) return false;
  usuario = l.usuario;
  clave = l.clave;
  if (!l.base.isEmpty()) base = l.base;
  return true;
}

int DialogosGuionados::MostrarModal(QDialog& formulario) {
  registros_.push_back({Registro::Clase::Modal, formulario.objectName(), formulario.windowTitle(), 0, false});
  if (modales_.empty()) {
    // With nothing queued the form is rejected without being shown; setResult makes result() agree
    // with the returned code.
    formulario.setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  auto accion = std::move(modales_.front());
  modales_.pop_front();
  // The queued action gets the real form, so it can fill fields before choosing the code it
  // returns.
  const int r = accion(formulario);
  formulario.setResult(r);
  return r;
}

std::vector<QString> DialogosGuionados::Mensajes() const {
  std::vector<QString> textos;
  for (const auto& r : registros_) {
    // Only message texts are returned, in call order; prompts, logins and modal forms are left
    // out.
    if (r.clase == Registro::Clase::Mensaje) textos.push_back(r.texto);
  }
  return textos;
}

}  // namespace tamblor
