#include "core/Lanzador.h"

#include "core/CadenaParametros.h"
#include "core/Globales.h"
#include "core/ManejoError.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/InfoEquipo.h"
#include "platform/Programa.h"
#include "platform/Utilidades.h"

#include <QFileInfo>
#include <QProcess>

namespace tamblor {

QString CadenaParametrosLanzador(const QString& parametroAdicional) {
  const AccesoDatos& cn = gConexion();
  return ArmarCadenaParametros(cn.Servidor(), cn.BaseDatos(), cn.Usuario(), cn.Password(), parametroAdicional,
                               gUsuarioLogeado, gCaja);
}

namespace {

// The executable of a name given without extension, as the lookup dialogs
// pass it.
QString ResolverEjecutable(const QString& ruta) {
  const QFileInfo tal(ruta);
  if (tal.isFile()) return tal.absoluteFilePath();
  for (const char* ext : {".exe", ".EXE"}) {
    const QFileInfo con(ruta + QLatin1String(ext));
    if (con.isFile()) return con.absoluteFilePath();
  }
  return ruta;
}

}  // namespace

QString ProgramaMenuExes(const QString& comando) {
  QString ruta;
  if (comando.contains(u'\\') || comando.contains(u'/')) {
    ruta = comando.mid(6);  // the first six characters go, whatever they are
  } else {
    const QString carpeta = gUtil().NormalizarRuta(CarpetaPrograma());
    ruta = comando.contains(QLatin1String("SHELL"), Qt::CaseInsensitive) ? carpeta + comando.mid(6) : carpeta + comando;
  }
  ruta = ruta.trimmed();
  ruta.replace(u'\\', u'/');
  return ResolverEjecutable(ruta);
}

namespace {

void AvisarNoImplementada() {
  MsgBox(QStringLiteral("Opcion no Implementada!") + QChar(13) +
             QStringLiteral("Comuniquese con su proveedor de sistemas"),
         mb::Critical, QStringLiteral("Atención"));
}

// The program's name as the command gives it, without the "SHELL:" prefix.
QString NombreDelComando(const QString& comando) {
  return (comando.contains(QLatin1String("SHELL"), Qt::CaseInsensitive) ? comando.mid(6) : comando).trimmed();
}

}  // namespace

void MenuExes(const QString& comando, const QString& parametroAdicional, long long& idTarea) {
  // A command that names no program is an option nobody has set up: there is
  // no file to look for, so no error to offer a retry on.
  if (NombreDelComando(comando).isEmpty()) {
    AvisarNoImplementada();
    return;
  }
  QString parametros;
  QString programa;
  EjecutarPasos(
      {
          [&] { parametros = CadenaParametrosLanzador(parametroAdicional); },
          [&] { programa = ProgramaMenuExes(comando); },
          [&] {
            // The program path is one argument of its own, so a folder with
            // blanks needs no quoting; the parameter string is the command
            // line the started program reads, as it is.
            qint64 pid = 0;
            if (!QFileInfo(programa).isFile() ||
                !QProcess::startDetached(programa, {parametros}, QFileInfo(programa).absolutePath(), &pid))
              throw Error(53, QStringLiteral("No se encontró el archivo: ") + programa);
            idTarea = pid;
          },
          [&] {
            if (idTarea == 0) AvisarNoImplementada();
          },
      },
      ManejadorError(QStringLiteral("MenuExes")));
}

void AbrirArchivo(const QString& archivo, bool mostrar) {
  QString ruta = archivo;
  if (ruta.contains(u' ') && !ruta.contains(u'"')) ruta = u'"' + ruta + u'"';
  gEquipo().AbrirArchivoShell(0, QString(), ruta, QString(), QString(), mostrar ? 6 : 0);
}

}  // namespace tamblor
