// The guest record without widgets: its field table, the field checks and
// the statements that save and delete a guest.
#pragma once

#include "platform/Variante.h"

#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

namespace tamblor::huespedes {

inline const QString kTablaHuesped = QStringLiteral("H_HUESPED");
inline const QString kTituloValidacion = QStringLiteral("Aviso al Operador...");

enum class ReglaCampo { Clave, Obligatorio, Codigo, Libre };

struct CampoHuesped {
  const char* dataField;
  const char* tag;           // lookup table; empty when the field has none
  const char* etiqueta;      // caption of the field's label
  const char* descripcion;   // objectName of the description label of a coded field
  ReglaCampo regla;
  const char* mensaje;       // the message when the check fails
};

// The editor's ten fields, in index order.
const std::array<CampoHuesped, 10>& CamposHuesped();
// The field of that column (any case); null when the editor has none.
const CampoHuesped* BuscarCampo(const QString& dataField);

// Required fields: a text made only of blanks counts as empty.
bool FaltaDato(const QString& texto);

// The code as the reference tables and H_HUESPED store it.
QString CodigoGuardado(const QString& texto);

// The value a field hands to the statement builder: codes in their stored
// form, the key trimmed, anything else as typed.
QString ValorParaGrabar(const QString& dataField, const QString& texto);

// The key as it is looked up and stored: trimmed, apostrophes kept (the
// statements carry them doubled).
QString ClaveHuesped(const QString& texto);

// The message for a value longer than its column.
QString MensajeLargoExcedido(const QString& campo, qsizetype largo, int maximo);

// " Where nrodocumento = '<clave>'", the condition of the update and the delete.
QString CondicionHuesped(const QString& clave);

// The INSERT (new guest) or UPDATE (guest on file) of the fields, each given
// as (DataField, text) in index order, ready for the transaction runner.
// The key is stored only by the INSERT; fields of other columns add nothing.
QStringList SentenciasGrabarHuesped(const std::vector<std::pair<QString, QString>>& campos, bool existe);

// The reservations that still hold the guest.
QString SentenciaReservasActivas(const QString& clave);
QString SentenciaBorrarHuesped(const QString& clave);

// The guest's row inside a save's transaction, locked until its end, so that
// no other workstation writes it between the check and the write.
QString SentenciaLeerParaGrabar(const QString& clave);

// The editor's columns of a stored row, raw (Null apart from empty text), in
// field order: what a save compares with the row on file.
using FilaHuesped = std::vector<Variante>;
// Exact comparison: the columns' own collation ignores case and accents, so
// a fix of an accent counts as a change only when compared here.
bool MismaFila(const FilaHuesped& a, const FilaHuesped& b);

// The fields' texts as "changed" compares them: codes in their stored form,
// the key trimmed, anything else as typed.
std::vector<QString> TextosComparables(const std::vector<std::pair<QString, QString>>& campos);

// The questions of a save that finds the row changed by another workstation.
QString PreguntaModificadoEnOtroPuesto(const QString& clave);
QString PreguntaHuespedEliminado(const QString& clave);
QString PreguntaRegistradoEnOtroPuesto(const QString& clave);
// Closing with changes that were not saved.
QString PreguntaCerrarSinGrabar();
inline const QString kTituloPregunta = QStringLiteral("Aviso al Operador");

// The next code NUEVO proposes after the largest room code that begins with
// a blank; 1 when there is none.
QString SiguienteCodigo(const QString& maximo);

}  // namespace tamblor::huespedes
