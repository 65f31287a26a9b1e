// The form helper: finding a field by its data column, the accept key, focus
// moves, typed-key filtering and emptying or filling the data controls.
//
// A control's data column is its Qt dynamic property "DataField" (a text);
// the data controls of a form are the widgets that carry it.
#pragma once

#include "datos/Recordset.h"

#include <QString>
#include <QWidget>

namespace tamblor {

class AyudaFormularios {
 public:
  static constexpr const char* kPropiedadCampo = "DataField";

  static QString CampoDatos(const QWidget* control);
  static void AsignarCampoDatos(QWidget* control, const QString& campo);

  // The index in `controles` of the first control whose data column equals
  // the name without regard to case; -1 when none does.
  template <class Controles>
  int IndiceCampo(const QString& nombreCampo, const Controles& controles) const {
    int i = 0;
    for (const auto* c : controles) {
      if (c && CampoDatos(c).compare(nombreCampo.trimmed(), Qt::CaseInsensitive) == 0) return i;
      ++i;
    }
    return -1;
  }

  // Enter accepts a field: the platform's code 13 or Qt's Return and Enter keys.
  bool EsTeclaAceptar(int codigoTecla) const;
  // Moves the focus to the next control of the focus chain, from `desde` or
  // else from the control that has the focus.
  void PasarSiguiente(int codigoTecla, QWidget* desde = nullptr) const;
  // Takes, changes or drops (sets 0) a typed key: keys typed into a control
  // that cannot be edited are dropped; the rest are taken as typed.
  void FiltrarTecla(QWidget* control, int& codigoAscii) const;
  // The decimal separator of the user's number format.
  QString SeparadorDecimal() const;
  void EnfocarControl(QWidget* control) const;
  // Empties the data controls of the form: text boxes and editable combos
  // lose their text, combos their choice, check boxes their mark.
  void InicializarControles(QWidget* formulario, int modo = 1) const;

  // Fills each control from the field of the current row named by its data
  // column (Null as empty); controls whose column is not in the recordset,
  // and all of them when there is no current row, are left as they are.
  template <class Controles>
  void AsignarRecordset(const Controles& controles, const Recordset& rs) const {
    if (!rs.Abierto() || rs.BOF() || rs.Eof()) return;
    for (auto* c : controles) {
      if (!c) continue;
      const QString campo = CampoDatos(c);
      if (campo.isEmpty() || !rs.TieneCampo(campo)) continue;
      const Variante v = rs.Fields(campo).Value();
      FijarTexto(c, v.EsNulo() ? QString() : v.ATexto());
    }
  }

  // The text a data control shows, and setting it.
  static QString Texto(const QWidget* control);
  static void FijarTexto(QWidget* control, const QString& texto);
};

}  // namespace tamblor
