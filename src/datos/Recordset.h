// A recordset as callers of the data-access component read it: open on its
// first row, BOF/EOF, fields by name (any case) or index, moves, GetRows,
// and for updatable ones AddNew/Update.
#pragma once

#include "platform/Variante.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tamblor {

// Field type codes as the platform's data library numbers them.
namespace adtipo {
inline constexpr int SmallInt = 2, Integer = 3, Single = 4, Double = 5, Currency = 6, Boolean = 11, Decimal = 14,
                     TinyInt = 17, BigInt = 20, Guid = 72, Binary = 128, Char = 129, WChar = 130, Numeric = 131,
                     DBTimeStamp = 135, VarChar = 200, LongVarChar = 201, VarWChar = 202, LongVarWChar = 203,
                     VarBinary = 204, LongVarBinary = 205;
}

// The shape of one column of a result.
struct InfoCampo {
  QString nombre;
  int tipo = adtipo::VarWChar;
  long tamano = 0;  // DefinedSize
  // Exact numbers (Numeric, Currency): digits in all and after the point.
  int precision = 0;
  int escala = 0;
  QString tablaOrigen;
};

// What an engine returns for one statement.
struct ResultadoConsulta {
  std::vector<InfoCampo> campos;
  std::vector<std::vector<Variante>> filas;
  bool tieneColumnas = false;
  // When set, each row goes to it as it is read (with `campos` already
  // filled) and `filas` stays empty: a large result is never held twice.
  std::function<void(const std::vector<InfoCampo>& campos, std::vector<Variante>& fila)> receptor;
};

class Motor;
class Recordset;

class Campo {
 public:
  const QString& Name() const;
  int Type() const;
  long DefinedSize() const;
  int Precision() const;
  int NumericScale() const;
  Variante Value() const;        // raises 3021 when there is no current row
  void Value(const Variante& v);  // only on updatable recordsets
  operator Variante() const { return Value(); }

 private:
  friend class Recordset;
  Campo(Recordset* rs, int indice) : rs_(rs), indice_(indice) {}
  const InfoCampo& Info() const;
  Recordset* rs_;
  int indice_;
};

class Recordset {
 public:
  Recordset();

  bool Abierto() const;  // State: open
  bool BOF() const;
  bool Eof() const;
  long RecordCount() const;
  long AbsolutePosition() const;  // 1-based; 0 when BOF or EOF

  int FieldCount() const;
  Campo Fields(int indice) const;
  Campo Fields(const QString& nombre) const;  // raises 3265 when absent
  bool TieneCampo(const QString& nombre) const;
  Variante operator[](const QString& nombre) const { return Fields(nombre).Value(); }

  void MoveFirst();
  void MoveNext();
  void MovePrevious();
  void MoveLast();
  // The rows from the current one on, as rows of values; leaves EOF.
  std::vector<std::vector<Variante>> GetRows();

  // Updatable recordsets (cursor 2, lock 3).
  void AddNew();
  void Update();
  void CancelUpdate();

  void Close();

  // The data-access component fills recordsets through these.
  void Cargar(ResultadoConsulta resultado, std::shared_ptr<Motor> motor = nullptr, const QString& tabla = {},
              bool actualizable = false);
  const std::vector<InfoCampo>& Estructura() const;

 private:
  friend class Campo;
  struct Estado;
  void ExigirAbierto() const;
  int IndiceCampo(const QString& nombre) const;
  std::shared_ptr<Estado> e_;
};

}  // namespace tamblor
