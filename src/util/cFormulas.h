// The formula evaluator: a formula written as text, with numbers, variables,
// the operators % ^ * / \ + -, parentheses, quoted text, built-in and user
// functions and assignments in front. Every step rewrites text, so
// intermediate values are always texts of numbers. The object keeps its
// variables and functions from call to call.
#pragma once

#include "platform/Variante.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tamblor {

class TramoDeCifras;

// Where ShowFunctions and ShowVariables put their lines, one at a time.
class ListaDestino {
 public:
  virtual ~ListaDestino() = default;
  virtual void Agregar(const QString& linea) = 0;
};

// A list of texts as destination.
class ListaDeTextos : public ListaDestino {
 public:
  explicit ListaDeTextos(QStringList& lista) : lista_(lista) {}
  void Agregar(const QString& linea) override { lista_.append(linea); }

 private:
  QStringList& lista_;
};

class cFormulas {
 public:
  // The generator behind Rnd: a value from 0 up to, not including, 1.
  using Aleatorio = std::function<float()>;

  // The decimal separator is the one the locale writes in 25.5.
  static QChar SeparadorDelSistema();

  explicit cFormulas(QChar separadorDecimal = SeparadorDelSistema(), Aleatorio aleatorio = {});

  QString MTrim(const QString& sVar, const QString& NoEval) const;
  QString AsignarVariables(const QString& sVar, const QString& NoEval);
  long MultInStr(const QString& String1, const QString& String2, QString& sSimb, long Start = 1) const;
  long IsVariable(const QString& sName) const;
  long IsFunction(const QString& sName) const;
  QString FunctionVal(const QString& sName);
  QString VariableVal(const QString& sName) const;
  void NewFunction(const QString& sName, const QString& sParams, const QString& sFormula);
  void NewVariable(const QString& sName, const QString& sValue);
  QString ParseFormula(const QString& sF);
  QString Calcular(const QString& sFormula);
  // With two values: the text and the sought text. With three: the start,
  // the text and the sought text. An Empty third value counts as missing.
  long RInStr(const Variante& v1, const Variante& v2, const Variante& v3 = Variante()) const;
  QString ConvDecimal(const QString& strNum, QString& sDecimal, QString& sDecimalNo) const;
  void ShowFunctions(ListaDestino& aList) const;
  void ShowVariables(ListaDestino& aList) const;
  QString Formula(const QString& sExpresion);
  bool IsFuncOrVar(const QString& sName) const;
  QString FunctionParams(const QString& sName) const;
  QString FunctionFormula(const QString& sName) const;
  QString ConvertirParametros(const QString& sFunFormula, const QString& sVar, QString& sF);
  bool MultipleStr2InStr1(const QString& Str1, const QString& Str2) const;
  bool NotacionCientifica() const { return notacionCientifica_; }
  void NotacionCientifica(bool NewValue) { notacionCientifica_ = NewValue; }
  bool IsFunVB(const QString& sName) const;
  QString Dec2Bin(int32_t n, int32_t nCifras) const;
  int32_t Bin2Dec(const QString& sDec) const;

  long CantidadFuncionesInternas() const { return cantidadFuncionesInternas_; }

  // Bounds that keep every input finite: nested evaluations (ParseFormula,
  // Calcular, FunctionVal within one another), and the work that one
  // outermost call may start in all, counted as the characters handed to
  // them plus a fixed cost per evaluation. Past a bound the call ends with
  // error 28.
  static constexpr int kProfundidadMaxima = 300;
  static constexpr long long kTrabajoBase = 2'000'000;
  static constexpr long long kTrabajoPorCaracter = 1'000;
  static constexpr long long kTrabajoPorEvaluacion = 100;

 private:
  friend class PruebaFormulas;
  friend class Anidado;

  struct Funcion {
    QString nombre;
    QString parametros;
    QString formula;
  };
  struct Variable {
    QString nombre;
    QString valor;
  };

  QString SiguienteToken(QString& texto, QString& simbolo) const;
  void SiguienteNumero(QString& texto, QString& num) const;
  // The same steps on the text from `inicio` on, moving `inicio` instead of
  // cutting the text, so that reading a long formula stays linear.
  // `comillas` counts the double quotes left in the text. While quoted parts
  // are taken out of the middle, the text is `delante` followed by the text
  // from `inicio`: what lay before them gathers there instead of being
  // joined to the rest at each one.
  QString SiguienteToken(QString& texto, qsizetype& inicio, qsizetype& comillas, QString& delante,
                         QString& simbolo) const;
  // `tramo`, when given, remembers a run that failed to convert, so that
  // reading it again from a later start costs no rereading.
  void SiguienteNumero(const QString& texto, qsizetype& inicio, QString& num, TramoDeCifras* tramo = nullptr) const;
  QString ExtraerParentesis(QString& texto) const;
  // ConvDecimal's text alone.
  QString ConDecimalDelSistema(QStringView numero) const;

  long Buscar(const QString& texto, const QStringList& entradas, QString& sSimb, long inicio) const;
  long RInStrTexto(long inicio, const QString& texto, const QString& buscado) const;
  // `o` is the operator's character, a null one when there is none.
  QString Operar(const QString& a, QChar o, const QString& b) const;
  QString Precedencia(const QString& formula) const;
  QString Grupos(const QString& texto);
  QString ValorFuncionPlataforma(const QString& nombre, const QString& x) const;
  double LeerDoble(const QString& texto) const;
  QString ReemplazarParametros(const QString& cuerpo, const QStringList& nombres, const QStringList& argumentos) const;

  QString simbolos_;
  QString separadores_;
  QStringList busquedaToken_;
  std::vector<Variable> variables_;
  // Position (from 1) of each variable by its name case-folded.
  QHash<QString, long> indiceVariables_;
  std::vector<Funcion> funciones_;
  long cantidadFuncionesInternas_ = 0;
  bool notacionCientifica_ = true;
  QChar separador_;
  Aleatorio aleatorio_;

  // The result of the last platform function, as Calcular lets it through.
  std::optional<QString> marca_;

  int profundidad_ = 0;
  long long trabajo_ = 0;
  long long presupuesto_ = 0;
};

}  // namespace tamblor
