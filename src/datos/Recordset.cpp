/*
 * Holds a query's rows in memory and lets a caller move over them, read fields, and change or add
 * rows, raising the platform's recordset numbers on misuse. Cargar puts in a fresh state holding a
 * result and the engine and base table it came from; Close puts in an empty, closed one. A Campo
 * keeps its recordset and a column index and reads through whatever state the recordset holds now.
 * Changes go to an edit buffer, started by AddNew or by the first Value assignment; Update writes
 * the assigned columns with INSERT or UPDATE through the engine, then copies the buffer into the
 * rows.
 */
#include "datos/Recordset.h"

#include "platform/Error.h"
#include "datos/Motor.h"

#include <QStringList>

namespace tamblor {

namespace {
// The platform's own numbers for misuse of a recordset.
constexpr long kCerrado = 3704;     // operation not allowed on a closed object
constexpr long kSinFila = 3021;     // BOF or EOF: no current record
constexpr long kSinCampo = 3265;    // item not found in the collection
constexpr long kSoloLectura = 3251; // the operation is not allowed by the provider
constexpr long kFilaNoUbicada = -2147217864;  // row cannot be located for updating
}  // namespace

struct Recordset::Estado {
  bool abierto = false;
  std::vector<InfoCampo> campos;
  std::vector<std::vector<Variante>> filas;
  long pos = 0;  // 0-based; -1 is BOF, filas.size() is EOF
  std::shared_ptr<Motor> motor;
  QString tabla;
  // Whether AddNew and Value assignment are allowed; Update also needs motor and tabla.
  bool actualizable = false;
  bool agregando = false;
  bool editando = false;
  // The edit buffer and which of its columns were assigned: both sized to the columns while
  // agregando or editando is set, empty otherwise.
  std::vector<Variante> edicion;
  std::vector<bool> cambiados;
};

Recordset::Recordset() : e_(std::make_shared<Estado>()) {}

void Recordset::Cargar(ResultadoConsulta r, std::shared_ptr<Motor> motor, const QString& tabla, bool actualizable) {
  // A fresh state rather than field assignment, so an edit pending on an earlier result is dropped
  // along with it.
  e_ = std::make_shared<Estado>();
  e_->abierto = true;
  e_->campos = std::move(r.campos);
  e_->filas = std::move(r.filas);
  e_->pos = 0;
  e_->motor = std::move(motor);
  e_->tabla = tabla;
  e_->actualizable = actualizable;
}

const std::vector<InfoCampo>& Recordset::Estructura() const { return e_->campos; }

void Recordset::ExigirAbierto() const {
  if (!e_->abierto) throw Error(kCerrado, QStringLiteral("La operación no está permitida si el objeto está cerrado."));
}

bool Recordset::Abierto() const { return e_->abierto; }

bool Recordset::BOF() const {
  ExigirAbierto();
  // An empty recordset is at BOF and EOF at once.
  return e_->filas.empty() || e_->pos < 0;
}

bool Recordset::Eof() const {
  ExigirAbierto();
  return e_->filas.empty() || e_->pos >= static_cast<long>(e_->filas.size());
}

long Recordset::RecordCount() const {
  ExigirAbierto();
  return static_cast<long>(e_->filas.size());
}

long Recordset::AbsolutePosition() const {
  ExigirAbierto();
  // 1-based: pos 0 gives 1, and BOF or EOF gives 0.
  return (BOF() || Eof()) ? 0 : e_->pos + 1;
}

int Recordset::FieldCount() const {
  ExigirAbierto();
  return static_cast<int>(e_->campos.size());
}

int Recordset::IndiceCampo(const QString& nombre) const {
  for (size_t i = 0; i < e_->campos.size(); ++i) {
    // Only the requested name is trimmed, not the stored ones; case is ignored, and of two columns
    // with the same name the first wins.
    if (e_->campos[i].nombre.compare(nombre.trimmed(), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

bool Recordset::TieneCampo(const QString& nombre) const { return e_->abierto && IndiceCampo(nombre) >= 0; }

Campo Recordset::Fields(int indice) const {
  ExigirAbierto();
  if (indice < 0 || indice >= FieldCount())
    throw Error(kSinCampo, QStringLiteral("No se encontró el elemento en la colección (campo %1).").arg(indice));
  // The Campo needs a non-const pointer because assigning its Value starts or changes the edit
  // buffer.
  return Campo(const_cast<Recordset*>(this), indice);
}

Campo Recordset::Fields(const QString& nombre) const {
  ExigirAbierto();
  const int i = IndiceCampo(nombre);
  if (i < 0) throw Error(kSinCampo, QStringLiteral("No se encontró el campo '%1' en la colección.").arg(nombre));
  return Campo(const_cast<Recordset*>(this), i);
}

void Recordset::MoveFirst() {
  ExigirAbierto();
  // On an empty recordset pos is 0, yet BOF and Eof still report true through the empty test.
  e_->pos = 0;
}

void Recordset::MoveNext() {
  ExigirAbierto();
  // From the last row one MoveNext is allowed and lands on EOF; the next one raises 3021.
  if (Eof()) throw Error(kSinFila, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó."));
  ++e_->pos;
}

void Recordset::MovePrevious() {
  ExigirAbierto();
  // From the first row one MovePrevious lands on BOF (pos -1); the next one raises.
  if (BOF()) throw Error(kSinFila, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó."));
  --e_->pos;
}

void Recordset::MoveLast() {
  ExigirAbierto();
  e_->pos = e_->filas.empty() ? 0 : static_cast<long>(e_->filas.size()) - 1;
}

std::vector<std::vector<Variante>> Recordset::GetRows() {
  ExigirAbierto();
  if (Eof()) throw Error(kSinFila, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó."));
  // From the current row to the end, leaving the recordset at EOF: with 5 rows at pos 2, rows 2 to
  // 4 come back. At BOF, max turns pos -1 into 0, so every row comes back.
  std::vector<std::vector<Variante>> r(e_->filas.begin() + std::max(0L, e_->pos), e_->filas.end());
  e_->pos = static_cast<long>(e_->filas.size());
  return r;
}

void Recordset::AddNew() {
  ExigirAbierto();
  if (!e_->actualizable) throw Error(kSoloLectura, QStringLiteral("El conjunto de registros es de solo lectura."));
  e_->agregando = true;
  e_->editando = false;
  // Every column starts null and unassigned; an edit pending on the current row is discarded
  // unwritten.
  e_->edicion.assign(e_->campos.size(), Variante::Nulo());
  e_->cambiados.assign(e_->campos.size(), false);
}

void Recordset::CancelUpdate() {
  // Needs no open recordset; Update ends with it so that the buffer is empty again.
  e_->agregando = false;
  e_->editando = false;
  e_->edicion.clear();
  e_->cambiados.clear();
}

void Recordset::Update() {
  ExigirAbierto();
  // With no edit pending, Update writes nothing.
  if (!e_->agregando && !e_->editando) return;
  if (!e_->motor || e_->tabla.isEmpty())
    throw Error(kSoloLectura, QStringLiteral("No se puede actualizar: el conjunto de registros no tiene tabla base."));
  QStringList columnas, marcas;
  std::vector<Variante> valores;
  for (size_t i = 0; i < e_->campos.size(); ++i) {
    // Only assigned columns are written, their names double-quoted; the table name goes into the
    // text as given.
    if (!e_->cambiados[i]) continue;
    columnas << QLatin1Char('"') + e_->campos[i].nombre + QLatin1Char('"');
    valores.push_back(e_->edicion[i]);
  }
  ErroresADO errores;
  if (e_->agregando) {
    for (int i = 0; i < columnas.size(); ++i) marcas << QStringLiteral("?");
    // An AddNew with nothing assigned inserts the table's defaults.
    const QString sql = columnas.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(e_->tabla)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(e_->tabla, columnas.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')));
    e_->motor->Ejecutar(sql, valores, nullptr, nullptr, errores);
  } else {
    if (columnas.isEmpty()) {
      CancelUpdate();
      return;
    }
    QStringList asignaciones;
    for (const QString& c : columnas) asignaciones << c + QStringLiteral(" = ?");
    // The row is found by its key, or by every original value when the
    // table has no key that the recordset holds.
    std::vector<QString> clave = e_->motor->ClavePrimaria(e_->tabla);
    QStringList condiciones;
    const auto& original = e_->filas[static_cast<size_t>(e_->pos)];
    auto agregarCondicion = [&](size_t i) {
      const QString c = QLatin1Char('"') + e_->campos[i].nombre + QLatin1Char('"');
      // A null original gets IS NULL, since = ? never matches null; its ? values follow the SET
      // values in valores, in the same order as the marks.
      if (original[i].EsNulo()) {
        condiciones << c + QStringLiteral(" IS NULL");
      } else {
        condiciones << c + QStringLiteral(" = ?");
        valores.push_back(original[i]);
      }
    };
    // The key is used only when every key column is among the fields: with key (id, linea) and
    // only id in the recordset, every column forms the condition.
    bool claveCompleta = !clave.empty();
    std::vector<size_t> indicesClave;
    for (const QString& k : clave) {
      const int i = IndiceCampo(k);
      if (i < 0) claveCompleta = false;
      else indicesClave.push_back(static_cast<size_t>(i));
    }
    // A key the recordset does not know (made by the server on an AddNew)
    // would match no row and lose the change without a word.
    for (size_t i : indicesClave) {
      if (original[i].EsNulo())
        throw Error(kFilaNoUbicada, QStringLiteral("No se encuentra la fila que se quiere actualizar: se desconoce su clave."));
    }
    if (claveCompleta) {
      for (size_t i : indicesClave) agregarCondicion(i);
    } else {
      for (size_t i = 0; i < e_->campos.size(); ++i) agregarCondicion(i);
    }
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(e_->tabla, asignaciones.join(QLatin1Char(',')), condiciones.join(QStringLiteral(" AND ")));
    e_->motor->Ejecutar(sql, valores, nullptr, nullptr, errores);
  }
  // Only the first error is raised; the buffer and the pending edit stay as they are, so the
  // caller can retry or cancel.
  if (errores.Count() > 0) {
    throw Error(errores.Item(0).NativeError, errores.Item(0).Description);
  }
  if (e_->agregando) {
    // The embedded engine fills keys and defaults itself: the row is read
    // back as stored, so that a later change finds it by its key.
    if (e_->motor->Proveedor() == QLatin1String("SQLITE")) {
      ResultadoConsulta guardada;
      ErroresADO ignorados;
      // Reads the row whose rowid last_insert_rowid gives; an error or a row count other than one
      // is ignored, and the buffer stays as assigned.
      e_->motor->Ejecutar(QStringLiteral("SELECT * FROM %1 WHERE rowid = last_insert_rowid()").arg(e_->tabla), {},
                          &guardada, nullptr, ignorados);
      if (ignorados.Count() == 0 && guardada.filas.size() == 1) {
        for (size_t i = 0; i < e_->campos.size(); ++i) {
          for (size_t j = 0; j < guardada.campos.size(); ++j) {
            // Columns are matched by name ignoring case, so SELECT *'s order does not matter; a
            // column missing there keeps its assigned value.
            if (guardada.campos[j].nombre.compare(e_->campos[i].nombre, Qt::CaseInsensitive) == 0) {
              e_->edicion[i] = guardada.filas[0][j];
              break;
            }
          }
        }
      }
    }
    // The new row is appended and made current, whatever the order the query had.
    e_->filas.push_back(e_->edicion);
    e_->pos = static_cast<long>(e_->filas.size()) - 1;
  } else {
    // The edited row replaces the original at its place.
    e_->filas[static_cast<size_t>(e_->pos)] = e_->edicion;
  }
  CancelUpdate();
}

void Recordset::Close() {
  // A Campo kept from before then finds its recordset closed and raises 3704.
  e_ = std::make_shared<Estado>();
}

// A field kept past a Close or a reopen of its recordset raises instead of
// reading what is no longer there.
const InfoCampo& Campo::Info() const {
  rs_->ExigirAbierto();
  // The index is checked against the current columns, so a field taken from a wider earlier result
  // raises 3265.
  if (indice_ < 0 || indice_ >= static_cast<int>(rs_->e_->campos.size()))
    throw Error(kSinCampo, QStringLiteral("No se encontró el elemento en la colección (campo %1).").arg(indice_));
  return rs_->e_->campos[static_cast<size_t>(indice_)];
}

const QString& Campo::Name() const { return Info().nombre; }
int Campo::Type() const { return Info().tipo; }
long Campo::DefinedSize() const { return Info().tamano; }
int Campo::Precision() const { return Info().precision; }
int Campo::NumericScale() const { return Info().escala; }

Variante Campo::Value() const {
  // Called only for its checks: open recordset and valid index.
  Info();
  auto& e = *rs_->e_;
  // During an edit or add the buffer is read, so an assigned value shows before Update, and after
  // AddNew every unassigned column reads null.
  if (e.agregando || e.editando) return e.edicion[static_cast<size_t>(indice_)];
  if (rs_->BOF() || rs_->Eof()) throw Error(kSinFila, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó."));
  return e.filas[static_cast<size_t>(e.pos)][static_cast<size_t>(indice_)];
}

void Campo::Value(const Variante& v) {
  Info();
  auto& e = *rs_->e_;
  if (!e.actualizable) throw Error(kSoloLectura, QStringLiteral("El conjunto de registros es de solo lectura."));
  // The first assignment on a row copies it into the buffer and starts an edit; later assignments
  // add to that edit.
  if (!e.agregando && !e.editando) {
    if (rs_->BOF() || rs_->Eof()) throw Error(kSinFila, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó."));
    e.editando = true;
    e.edicion = e.filas[static_cast<size_t>(e.pos)];
    e.cambiados.assign(e.campos.size(), false);
  }
  e.edicion[static_cast<size_t>(indice_)] = v;
  // Assigning the value a column already holds still marks it, so Update writes it.
  e.cambiados[static_cast<size_t>(indice_)] = true;
}

}  // namespace tamblor
