// A fresh data folder, temporary folder and program folder for one test,
// with the main connection on an empty database and scripted dialogs.
#pragma once

#include "core/Ajustes.h"
#include "core/Globales.h"
#include "core/Progreso.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/Programa.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "comun/BaseDePrueba.h"
#include "comun/ImprimirQt.h"

namespace tamblor::pruebas {

// Catches what would be opened with the desktop's program.
class ReceptorArchivos : public QObject {
  Q_OBJECT
 public:
  // URLs in the order the desktop handler delivered them.
  QList<QUrl> urls;
 public slots:
  // setUrlHandler calls this slot by its name "Abrir", so the name and signature must stay as they
  // are.
  void Abrir(const QUrl& url) { urls << url; }
};

class EntornoDatos : public ::testing::Test {
 protected:
  // Every variable goes through Guardar so TearDown can put back its earlier value; the SQL trace
  // and script key variables are removed for the test.
  void SetUp() override {
    ASSERT_TRUE(datos_.isValid() && temporal_.isValid() && programa_.isValid());
    Guardar("TAMBLOR_DATOS", datos_.path());
    Guardar("TEMP", temporal_.path());
    Guardar("TAMBLOR_TRAZA_SQL", QString());
    Guardar("TAMBLOR_CLAVE_SCRIPT", QString());
    FijarCarpetaPrograma(programa_.path());
    ReiniciarComponentes();
    ReiniciarGlobales();
    ReiniciarAjustes();
    ReiniciarProgreso();
    auto d = std::make_unique<DialogosGuionados>();
    dialogos_ = d.get();
    InstalarDialogos(std::move(d));
    InterceptarFinPrograma([](int codigo) { throw ProgramaFinalizado{codigo}; });
    // File URLs opened through QDesktopServices land in abiertos_ instead of starting a desktop
    // program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &abiertos_, "Abrir");
  }

  void TearDown() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ReiniciarComponentes();
    ReiniciarGlobales();
    ReiniciarAjustes();
    InstalarDialogos(std::make_unique<DialogosGuionados>());
    InterceptarFinPrograma(nullptr);
    FijarCarpetaPrograma(QString());
    // A null saved value means the variable was unset before the test, so it is removed again.
    for (const auto& [nombre, valor] : entorno_) {
      if (valor.isNull()) qunsetenv(nombre.constData());
      else qputenv(nombre.constData(), valor.toUtf8());
    }
  }

  // Sets the variable for this test; an empty value removes it.
  void Guardar(const char* nombre, const QString& valor) {
    // Only the first Guardar for a name records the earlier value; a later call, as Estadisticas
    // makes for the trace, keeps the original for TearDown.
    bool ya = false;
    for (const auto& e : entorno_) ya = ya || e.first == nombre;
    if (!ya) entorno_.emplace_back(QByteArray(nombre), qEnvironmentVariableIsSet(nombre) ? qEnvironmentVariable(nombre) : QString());
    if (valor.isEmpty()) qunsetenv(nombre);
    else qputenv(nombre, valor.toUtf8());
  }

  void CrearBaseVacia(const QString& nombre) { CrearArchivoBaseVacio(datos_.filePath(nombre + QStringLiteral(".db"))); }

  // The empty file must exist before Conectar opens it by its base name in the data folder; a
  // failed ASSERT returns only from this helper.
  void ConectarPrincipal(const QString& base = QStringLiteral("Prueba")) {
    CrearBaseVacia(base);
    AccesoDatos& cn = gConexion();
    cn.Servidor(QStringLiteral("local"));
    cn.BaseDatos(base);
    cn.Usuario(QStringLiteral("sa"));
    cn.Password(QStringLiteral("clave"));
    cn.Conectar(false, 3, QString(), true, true);
    ASSERT_TRUE(cn.Conectado());
  }

  // Runs fixture SQL on the main connection; a failure fails the test.
  void Sql(const QString& sql) {
    // Only the first error's description is shown on failure.
    auto& errores = gConexion().ConexionADO().Errors();
    errores.Clear();
    gConexion().EjecutarSQL(sql);
    ASSERT_EQ(errores.Count(), 0) << sql.toStdString() << ": "
                                  << (errores.Count() ? errores.Item(0).Description.toStdString() : std::string());
  }

  // Errors do not fail the test: they come back as a text Variante starting "ERROR: ", and the
  // list is cleared so the next statement starts clean.
  Variante Valor(const QString& sql, AccesoDatos& cn) {
    Recordset rs;
    cn.ConexionADO().Errors().Clear();
    cn.EjecutarSQL(sql, nullptr, &rs);
    if (cn.ConexionADO().Errors().Count() > 0) {
      const QString e = cn.ConexionADO().Errors().Item(0).Description;
      cn.ConexionADO().Errors().Clear();
      return Variante(QStringLiteral("ERROR: ") + e);
    }
    if (!rs.Abierto() || rs.Eof()) return {};
    return rs.Fields(0).Value();
  }
  Variante Valor(const QString& sql) { return Valor(sql, gConexion()); }

  QString EscribirArchivo(const QString& carpeta, const QString& nombre, const QByteArray& contenido) {
    const QString ruta = QDir(carpeta).filePath(nombre);
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido);
    return ruta;
  }

  // The script log files left in the temporary folder.
  QStringList Logs() const {
    // Sorted by name, so LeerLog reads the first of them.
    return QDir(temporal_.path()).entryList({QStringLiteral("Script*.TXT")}, QDir::Files, QDir::Name);
  }
  QByteArray LeerLog() const {
    const QStringList l = Logs();
    if (l.isEmpty()) return {};
    QFile f(QDir(temporal_.path()).filePath(l.first()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The dialog records of one class, in the order they were shown.
  std::vector<DialogosGuionados::Registro> DeClase(DialogosGuionados::Registro::Clase c) const {
    std::vector<DialogosGuionados::Registro> r;
    for (const auto& x : dialogos_->registros())
      if (x.clase == c) r.push_back(x);
    return r;
  }

  QTemporaryDir datos_, temporal_, programa_;
  DialogosGuionados* dialogos_ = nullptr;
  ReceptorArchivos abiertos_;
  // Each changed variable with its value before the test; a null QString means it was unset.
  std::vector<std::pair<QByteArray, QString>> entorno_;
};

}  // namespace tamblor::pruebas
