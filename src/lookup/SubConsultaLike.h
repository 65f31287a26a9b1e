// The type-ahead lookups of the suite's master tables: what the user typed
// becomes the SELECT of one table's rules, shown through the lookup object,
// and the chosen key comes back.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace tamblor {

// The field list of a table's query-mask record ("*" when none) and its
// first field; CamposPersonalizados by default.
using CamposDeTabla = std::function<void(const QString& tabla, QString& campos, QString& primerCampo)>;

// What one call asks, after the common steps (limit, table, captions and
// mask condition).
struct DatosConsultaLike {
  QString tabla;          // as passed, "STK_MA_ARTICULOS" already read as "V_MA_ARTICULOS"
  QString tablaOriginal;  // as passed
  QString texto;          // what was typed; articles with LIKE turn its blanks into "%"
  bool soloActivos = false;
  QString condicion;      // the caller's condition with the mask's
  int32_t top = 1000;
  bool usaLike = false;   // "UsaConsultaLIKE" is "SI"
  bool exigeClave = false;
};

// What the lookup is to be.
struct PlanConsultaLike {
  QString sql;              // empty: no lookup
  QString campoDevuelto;
  bool conCmpsDevueltos = false;  // articles and recipients pass the lookup's own collection
  QString mensaje;          // a notice shown first, when not empty
  int botonesMensaje = 0;
  bool destinatarios = false;  // the chosen id is split into client, code and branch
};

inline const QString kAvisoClaveArticulos =
    QStringLiteral("Atención, por la gran cantidad de Artículos existentes al consultar se debe ingresar al menos parte "
                   "de la clave...");
// The no-custom-fields notice, naming the lookup.
QString AvisoSinCampos(const QString& consulta);

// The statement of the table's branch. Typed text reaches the SQL with its
// apostrophes doubled; the LIKE wildcards stay.
PlanConsultaLike ArmarConsultaLike(DatosConsultaLike& d, const CamposDeTabla& campos);

// The condition of the first query-mask record of the table (any case),
// "" when there is none or no file.
QString CondicionMascara(const QString& tabla);

// The row limit of "TopConsArt": a whole number, 1000 when it reads as 0.
int32_t TopConsultas(const QString& valor);

// The lookup: `Resultado` gets the chosen key (trimmed), or "" when nothing
// was chosen; for recipients `Sucursal`, `Auxiliar` and `Cliente` the parts
// of the chosen id. `Tabla` and `Condicion` are the caller's as they came;
// `Texto` may lose its caption or, for articles with LIKE, its blanks.
void SubConsultaLike(QString& Tabla, QString& Texto, QString& Resultado, int Reservado, bool SoloActivos,
                     const QString& Condicion, QString& Sucursal, QString& Auxiliar, QString& Cliente);

}  // namespace tamblor
