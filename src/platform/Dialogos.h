// Every message box, input box, login prompt and modal form goes through here,
// so that tests can answer them without a person.
#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace tamblor {

// Buttons, icons and default button as the platform's message box codes them.
namespace mb {
inline constexpr int OKOnly = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5;
inline constexpr int Critical = 16, Question = 32, Exclamation = 48, Information = 64;
inline constexpr int DefaultButton2 = 256, DefaultButton3 = 512;
// Answers.
inline constexpr int OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
}  // namespace mb

class Dialogos {
 public:
  virtual ~Dialogos() = default;
  // A message box; returns the answer code (1 to 7).
  virtual int Mensaje(const QString& texto, int botones, const QString& titulo) = 0;
  // An input box; the empty text when cancelled, as the platform's does.
  virtual QString Entrada(const QString& texto, const QString& titulo, const QString& defecto, bool enmascarado) = 0;
  // A login prompt; false when cancelled.
  virtual bool Login(QString& usuario, QString& clave) = 0;
  // The same prompt when no database is known yet: it asks for it too.
  virtual bool LoginConBase(QString& base, QString& usuario, QString& clave) {
    (void)base;
    return Login(usuario, clave);
  }
  // A modal form; returns the form's result code.
  virtual int MostrarModal(QDialog& formulario) = 0;
};

Dialogos& dialogos();
// Installs another implementation (tests); null restores the Qt boxes.
void InstalarDialogos(std::unique_ptr<Dialogos> d);

inline int MsgBox(const QString& texto, int botones = mb::OKOnly, const QString& titulo = {}) {
  return dialogos().Mensaje(texto, botones, titulo);
}
inline QString InputBox(const QString& texto, const QString& titulo = {}, const QString& defecto = {}) {
  return dialogos().Entrada(texto, titulo, defecto, false);
}

class DialogosQt : public Dialogos {
 public:
  int Mensaje(const QString& texto, int botones, const QString& titulo) override;
  QString Entrada(const QString& texto, const QString& titulo, const QString& defecto, bool enmascarado) override;
  bool Login(QString& usuario, QString& clave) override;
  bool LoginConBase(QString& base, QString& usuario, QString& clave) override;
  int MostrarModal(QDialog& formulario) override;

 private:
  bool Pedir(QString* base, QString& usuario, QString& clave);
};

// Records every box and answers from queues; a box with nothing queued gets
// its first button (OK, Abort, Yes or Retry), an input box the empty text, a
// login prompt a cancel and a modal form the result Rejected.
class DialogosGuionados : public Dialogos {
 public:
  struct Registro {
    enum class Clase { Mensaje, Entrada, Login, Modal } clase;
    QString texto;
    QString titulo;
    int botones = 0;
    bool enmascarado = false;
  };

  void Responder(int respuesta) { respuestas_.push_back(respuesta); }
  void ResponderEntrada(const QString& texto) { entradas_.push_back(texto); }
  void ResponderLogin(bool acepta, const QString& usuario = {}, const QString& clave = {}, const QString& base = {}) {
    logins_.push_back({acepta, usuario, clave, base});
  }
  // Acts on a modal form in place of a person; returns the form's result.
  void ResponderModal(std::function<int(QDialog&)> accion) { modales_.push_back(std::move(accion)); }

  int Mensaje(const QString& texto, int botones, const QString& titulo) override;
  QString Entrada(const QString& texto, const QString& titulo, const QString& defecto, bool enmascarado) override;
  bool Login(QString& usuario, QString& clave) override;
  // Recorded as a login whose title is "base"; the queued answer's base, when given, is the database.
  bool LoginConBase(QString& base, QString& usuario, QString& clave) override;
  int MostrarModal(QDialog& formulario) override;

  const std::vector<Registro>& registros() const { return registros_; }
  std::vector<QString> Mensajes() const;  // the texts of the message boxes, in order
  void Limpiar() { registros_.clear(); }

 private:
  struct Login_ {
    bool acepta;
    QString usuario, clave, base;
  };
  std::deque<int> respuestas_;
  std::deque<QString> entradas_;
  std::deque<Login_> logins_;
  std::deque<std::function<int(QDialog&)>> modales_;
  std::vector<Registro> registros_;
};

}  // namespace tamblor
