/*
 * Builds a fixture for the lookup tests. The constructor installs a scripted dialog answerer and
 * points the program folder at a temporary directory. It then installs the lookup object and wires
 * it to the global connection, with masks read from a file in that folder. Tests write mask
 * records, queue actions for the next list dialog, change configuration keys and set environment
 * variables. The destructor resets the lookups, clears the program folder, installs a fresh
 * answerer and puts back every variable Guardar recorded.
 */
#include "EntornoConsultas.h"

#include "core/Consultas.h"
#include "core/MascaraConsultas.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Programa.h"

#include <QDir>
#include <QFile>

namespace tamblor::pruebas {


EntornoConsultas::EntornoConsultas() : base_(BaseDePrueba::DemoGlobal()) {
  auto d = std::make_unique<DialogosGuionados>();
  // The raw pointer is taken before the move, since afterwards `d` no longer holds the answerer;
  // tests queue replies through it.
  dlg_ = d.get();
  InstalarDialogos(std::move(d));
  FijarCarpetaPrograma(programa_.path());
  InstalarConsultas();
  Lib_ClsCons3& c = gConsultas3();
  c.gConnString = gConexion().CadenaConexion();
  c.gUsarMascarasConsultas = true;
  c.gRutaMascaraConsultas = Programa() + kArchivoMascaras;
}

EntornoConsultas::~EntornoConsultas() {
  ReiniciarConsultas();
  FijarCarpetaPrograma(QString());
  InstalarDialogos(std::make_unique<DialogosGuionados>());
  // A null QString marks a variable that was unset before the test, so it is removed rather than
  // set to an empty value.
  for (const auto& [nombre, valor] : entorno_) {
    if (valor.isNull())
      qunsetenv(nombre.constData());
    else
      qputenv(nombre.constData(), valor.toUtf8());
  }
}

QString EntornoConsultas::Programa() const { return programa_.path() + QStringLiteral("/"); }

void EntornoConsultas::EscribirMascaras(const std::vector<std::vector<QString>>& registros) {
  QFile f(Programa() + kArchivoMascaras);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  for (const auto& r : registros) {
    RegistroMascara m;
    // Title and table both come from the first column, column two is the field list and an
    // optional third column is the condition.
    m.Titulo = r.at(0);
    m.Tabla = r.at(0);
    m.Campos = r.at(1);
    m.Condicion = r.size() > 2 ? r.at(2) : QString();
    f.write(m.Bytes());
  }
}

void EntornoConsultas::AlMostrar(std::function<void(Lib_FrmCons3&)> accion) {
  dlg_->ResponderModal([accion = std::move(accion)](QDialog& d) {
    auto* f = dynamic_cast<Lib_FrmCons3*>(&d);
    EXPECT_NE(f, nullptr) << "se mostró " << d.objectName().toStdString();
    if (f) accion(*f);
    return d.result();
  });
}

void EntornoConsultas::Configurar(const QString& clave, const QString& valor) {
  // The mask path is read before the lookup object is remade. It is then written back onto the new
  // object, with the connection string and mask switch the constructor sets.
  const QString ruta = gConsultas3().gRutaMascaraConsultas;
  base_.Ejecutar(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = ") + LiteralSQL(clave));
  if (!valor.isEmpty())
    base_.Ejecutar(QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES (%1, %2)")
                       .arg(LiteralSQL(clave), LiteralSQL(valor)));
  ReiniciarConsultas();
  Lib_ClsCons3& c = gConsultas3();
  c.gConnString = gConexion().CadenaConexion();
  c.gUsarMascarasConsultas = true;
  c.gRutaMascaraConsultas = ruta;
}

void EntornoConsultas::Guardar(const char* nombre, const QString& valor) {
  bool ya = false;
  // Only the first call for a name records the value from before the test, so a second call cannot
  // replace the original with a test value.
  for (const auto& e : entorno_) ya = ya || e.first == nombre;
  if (!ya)
    entorno_.emplace_back(QByteArray(nombre),
                          qEnvironmentVariableIsSet(nombre) ? qEnvironmentVariable(nombre) : QString());
  if (valor.isEmpty())
    qunsetenv(nombre);
  else
    qputenv(nombre, valor.toUtf8());
}

}  // namespace tamblor::pruebas
