// Column/value pairs into INSERT or UPDATE texts, and a statement list run as
// one transaction on the main connection.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace tamblor {

struct CampoValor {
  QString Campo;  // the column, as the caller gave it
  QString Valor;  // an SQL literal, or "Null"
};

// Shared by every caller: one statement is assembled at a time.
extern std::vector<CampoValor> gCamposValores;
// The statement list of the access record.
extern QStringList gSentencias;

// Adds a pair (`nuevo` starts the list afresh). Apostrophes are removed from
// `valor`, in the caller's variable too; "null" in any case gives Null.
void AgregarCampoValor(const QString& campo, QString& valor, const QString& tipo, bool nuevo);

// Appends the INSERT (or UPDATE) of the pairs and one empty element to
// `sentencias`; the pairs are dropped unless `conservar`. An UPDATE
// condition without "WHERE" gets " WHERE " in front, in the caller's variable.
void ArmarSentencia(std::vector<CampoValor>& campos, QStringList& sentencias, const QString& tabla, bool esUpdate,
                    QString& condicion, bool conservar);

// Runs the non-blank statements inside one transaction on the main
// connection. On a server error (the commit's included) the batch is rolled
// back, an AUX_ERR row written and, unless tolerated, the error list shown.
void GActualizarDatoScript(const QStringList& lineas, bool& hayError, long& nroError, bool toleraDup, bool toleraFK,
                           QString& sql, QString& textoError, bool mostrarMsg);

// The INSERT and UPDATE texts alone.
QString TextoInsert(const std::vector<CampoValor>& campos, const QString& tabla);
QString TextoUpdate(const std::vector<CampoValor>& campos, const QString& tabla, QString& condicion);

}  // namespace tamblor
