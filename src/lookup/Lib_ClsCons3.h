// The lookup class: turns a table name, a query-mask record or a given
// SELECT into the statement of the list (or tree) dialog, shows it and hands
// the choice back through its members. One instance, gConsultas.
#pragma once

#include "core/Consultas.h"
#include "platform/Variante.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tamblor {

class Lib_FrmCons3;

// What the tree dialog is asked and what it gives back. The tree dialog
// (Lib_FrmCons3Tree) answers by default; InstalarDialogoArbol puts another
// in its place, null puts it back.
struct PeticionArbol {
  QString SQL;
  QString CampoDevuelto;
  bool CheckBoxes = false;
};
struct ResultadoArbol {
  Variante ValorDevuelto;
  QStringList Valores;
};
using DialogoArbol = std::function<ResultadoArbol(const PeticionArbol&)>;
void InstalarDialogoArbol(DialogoArbol dialogo);

// The statement ConsultaSearch builds, before any dialog shows.
struct SentenciaConsulta {
  QString sql;
  // False after the "Debe configurar la consulta" notice: no dialog, no result.
  bool mostrar = true;
};

class Lib_ClsCons3 : public ConsultasBase {
 public:
  Lib_ClsCons3();
  ~Lib_ClsCons3() override;

  // Public members, in interface order (gConnString, gRutaMascaraConsultas
  // and gUsarMascarasConsultas come from ConsultasBase).
  Variante StkNivel1;
  Variante StkNivel2;
  Variante StkNivel3;
  Variante StkNivel4;
  QString MuestraStock;
  QStringList CmpsDevueltos;
  QStringList Valores;
  QStringList Cantidades;
  bool Checks = false;
  Variante ValorDevuelto;
  bool UsaCantidades = false;
  QString CampoDevuelto;

  // One choice among fixed texts; "" when cancelled. `Opc` may hold the
  // options itself or, as its only element, a collection of them.
  QString MenuOpciones(const QString& Titulo, const Coleccion& Opc);
  // Several choices: each element is a flag character ("1" ticked) and the
  // text. The ticked texts land in Valores; the result is always "".
  QString CheckOpciones(const QString& Titulo, const QStringList& CmpsDevueltos, const Coleccion& Opc);
  // One line of a text file; "" when cancelled or when the file is missing.
  QString ConsultaDesdeArchivo(const QString& Titulo, const QString& QueArchivo, const QString& Separador = {});

  // The lookup request. `CmpsDevueltos` (the caller's collection of further
  // columns) is emptied; `CampoBusqueda` ends holding the search column
  // used and `Where` its wrapped form. Null pointers stand for empty texts.
  void ConsultaSearch(QString SQL, QStringList* CmpsDevueltos = nullptr, const QString& Clave = {},
                      QString* CampoBusqueda = nullptr, QString* Where = nullptr,
                      const QString& SentenciaOpcional = {}, bool TreeView = false,
                      const QString& ValoresDefault = {});

  // Steps 1 to 6 of ConsultaSearch: the statement, without showing it.
  SentenciaConsulta ArmarConsulta(const QString& SQL, QString& CampoBusqueda, QString& Where,
                                  const QString& SentenciaOpcional);

  // The LIKE searches of the list dialog's re-query (configuration UsaConsultaLike).
  bool UsaConsultaLike() const { return usaLike_; }
  void UsaConsultaLike(bool valor) { usaLike_ = valor; }

  // Called with the list dialog once it is set up and loaded, right before
  // it is shown (tests and callers that need the dialog itself).
  std::function<void(Lib_FrmCons3&)> AntesDeMostrar;

 private:
  // Looks the table up in the query-mask file; nothing when no record matches.
  std::optional<SentenciaConsulta> DesdeMascara(const QString& SQL, QString& CampoBusqueda, const QString& Where,
                                                int n);
  QString DesdeTabla(const QString& SQL, QString& CampoBusqueda, const QString& Where,
                     const QString& SentenciaOpcional, int n);
  // The pick lists' shared set-up, show and read-back.
  void PrepararLista(Lib_FrmCons3& f, const QString& Titulo, bool checks);
  void MostrarLista(Lib_FrmCons3& f, int largo);

  bool usaLike_ = false;
};

// The program-wide lookup object as this class. Installs the maker when
// start-up has not (keeping what start-up set on the plain object).
Lib_ClsCons3& gConsultas3();

// Installs the maker of Lib_ClsCons3 for gConsultas(); the program does it
// before start-up runs.
void InstalarConsultas();

}  // namespace tamblor
