// The quick new-article form: a bar code, a description (typed, or fetched
// from the article-code service with F7) and a price, created with F2 from
// an article lookup that found nothing.
#pragma once

#include "lookup/ConsultaBaseMaestra.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamblor {

inline const QString kAvisoPrecioSinClase =
    QStringLiteral("Debe informar la clase de precio por default desde la Configuración General del Sistema");

class FrmArtAlta : public QDialog {
  Q_OBJECT

 public:
  explicit FrmArtAlta(QWidget* padre = nullptr);
  ~FrmArtAlta() override;

  // Public members.
  bool pAceptar = false;  // F2 / Alta pressed (also when nothing was created)
  QString CodArtNuevo;    // the new article's number after a creation
  QString pIdLista;       // when set, a price row in this list is created too
  bool DesdeConsulta = false;

  // Fields 0 "Codigo" (bar code), 1 "Descripcion", 2 "Precio".
  const std::vector<QLineEdit*>& Txtfields() const { return Txtfields_; }
  QLineEdit* Campo(const QString& dataField) const;
  QFrame* FramAlta() const { return FramAlta_; }
  QLabel* LblProceso() const { return LblProceso_; }
  QPushButton* CmdMaestro() const { return CmdMaestro_; }
  QPushButton* CmdAlta() const { return CmdAlta_; }
  QPushButton* CmdCancelar() const { return CmdCancelar_; }

  // The service the form asks; tests point it elsewhere.
  ConsultaBaseMaestra Maestra;

  void Form_Load();
  void Form_KeyDown(int KeyCode, int Shift);
  void Txtfields_KeyDown(int Index, int KeyCode, int Shift);
  void CmdAlta_Click();
  void cmdCancelar_Click();
  void CmdMaestro_Click();
  // The description of the bar code from the service; "" with pError and
  // Mensaje set when there is none. Never raises.
  QString ObtenerDescMaestra(const QString& Codigo, bool& pError, QString& Mensaje);
  void AltaArticulos();
  void PonerCodigo();

 protected:
  bool eventFilter(QObject* objeto, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Runs an event's work; an error reaches the error dialog, never Qt.
  void Atender(const char* rutina, const std::function<void()>& trabajo);
  void Ocultar(int resultado);
  void Proceso(const QString& texto);

  QFrame* FramAlta_ = nullptr;
  std::vector<QLineEdit*> Txtfields_;
  QLabel* LblProceso_ = nullptr;
  QPushButton *CmdMaestro_ = nullptr, *CmdAlta_ = nullptr, *CmdCancelar_ = nullptr;
};

// The next free article number: the greatest code among those that begin
// with a blank, plus one; 1 when there is none.
long long SiguienteNumeroArticulo();

// Steps of "N&uevo" in an article lookup: the form with the next number
// in its first field, shown modally; the new article's code, or "" when
// none was created.
QString AltaRapidaDesdeConsulta(QWidget* padre);
// Hooks the form to "N&uevo" of the list lookup dialog.
void InstalarAltaRapida();

}  // namespace tamblor
