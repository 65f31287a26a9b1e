/*
 * Records a program entry in Control_Acceso. It first looks up the menu task that the logged user
 * holds for the process, then builds an insert of machine, user, process, task and time and runs
 * it. RegistrarAcceso hands its steps as lambdas to two EjecutarIgnorando groups. The first group
 * fills proceso, gUsuarioLogeado and tarea, which the second group reads. The connection's error
 * list is cleared between the two groups, and the insert is assembled through the shared
 * gCamposValores and gSentencias.
 */
#include "core/Acceso.h"

#include "core/Globales.h"
#include "core/ManejoError.h"
#include "core/Sentencias.h"
#include "core/Servicios.h"
#include "datos/AccesoDatos.h"
#include "datos/ComponentesDatos.h"
#include "platform/InfoEquipo.h"
#include "platform/Utilidades.h"

#include <QDateTime>

namespace tamblor {

QString SentenciaTareaAcceso(const QString& usuario, const QString& proceso) {
  // Both values go into the text as SQL literals, so their apostrophes are doubled. The process
  // matches anywhere in TA_MENU.Proceso through LIKE '%…%'.
  return QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ") +
         QStringLiteral(" FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ") +
         QStringLiteral(" WHERE (TA_TAREAS.USUARIO = '") + DuplicarApostrofes(usuario) +
         QStringLiteral(" ') AND (TA_MENU.Proceso LIKE '%") + DuplicarApostrofes(proceso) + QStringLiteral("%')");
}

void RegistrarAcceso(const QString& procesoPedido) {
  AccesoDatos& cn = gConexion();
  QString proceso = procesoPedido;
  QString tarea;
  Recordset rs;
  // The names of the suite's other programs, their variants and utilities
  // are theirs to list; this program's own name goes to the task lookup.
  EjecutarIgnorando({
      [&] {
        // An empty request stands for this program's own executable name.
        if (proceso.isEmpty()) proceso = NombreEjecutable();
      },
      [&] { gUsuarioLogeado = cn.Usuario(); },
      [&] { cn.AbrirRecordset(AdaptarSQLOracle(SentenciaTareaAcceso(gUsuarioLogeado, proceso)), rs, nullptr, 0, 1, -1, true); },
      [&] {
        // A lookup that failed leaves the task empty.
        if (!rs.Abierto()) throw Error(3704, QStringLiteral("La búsqueda de la tarea falló."));
        // Only the first row's Nombre is read; a null is passed through ValorNoNulo before ATexto.
        if (!rs.Eof()) {
          tarea = gUtil().ValorNoNulo(rs.Fields(QStringLiteral("Nombre")).Value()).ATexto();
        } else if (NombreEjecutable().compare(QStringLiteral("PLENMOR"), Qt::CaseInsensitive) == 0) {
          // With no matching row, one executable name gets a fixed menu task name.
          tarea = QStringLiteral("Menu Principal");
        } else if (cn.Usuario().compare(cn.BaseDatos(), Qt::CaseInsensitive) == 0 ||
                   cn.Usuario().compare(QStringLiteral("ENCARGADOS ZAZUVOV PZ"), Qt::CaseInsensitive) == 0) {
          // A user named like the database, or one fixed account, gets the executable name as its
          // task.
          tarea = NombreEjecutable();
        } else {
          // Any other user with no matching row records an empty task.
          tarea.clear();
        }
      },
      [&] { cn.CerrarRecordset(rs); },
  });
  // Errors left by the lookup are cleared before the insert is built and run.
  EjecutarIgnorando({[&] { cn.ConexionADO().Errors().Clear(); }});

  EjecutarIgnorando({
      [&] { gSentencias = QStringList{QString()}; },
      [&] {
        // Host names reach 63 characters; the column holds 50.
        QString v = gUtil().RecortarTexto(gEquipo().NombreEquipo().trimmed().toUpper(), kLargoMaquina);
        AgregarCampoValor(QStringLiteral("Maquina"), v, QStringLiteral("'"), true);
      },
      [&] {
        QString v = gUtil().RecortarTexto(gUsuarioLogeado.trimmed().toUpper(), kLargoMaquina);
        AgregarCampoValor(QStringLiteral("Usuario"), v, QStringLiteral("'"), false);
      },
      [&] {
        // Process and task are upper-cased but not cut to a length.
        QString v = proceso.trimmed().toUpper();
        AgregarCampoValor(QStringLiteral("Formulario"), v, QStringLiteral("'"), false);
      },
      [&] {
        QString v = tarea.trimmed().toUpper();
        AgregarCampoValor(QStringLiteral("Tarea"), v, QStringLiteral("'"), false);
      },
      [&] {
        const QDateTime ahora = QDateTime::currentDateTime();
        // Every field passes "'" as its delimiter, this date-time text included.
        QString v = ahora.toString(kPatronFecha) + QStringLiteral(" ") + ahora.toString(kPatronHora);
        AgregarCampoValor(QStringLiteral("Ingreso"), v, QStringLiteral("'"), false);
      },
      [&] {
        // A copy: the program-wide login keeps its apostrophes.
        QString v = gUtil().RecortarTexto(gUsuarioLogeado, kLargoMaquina);
        AgregarCampoValor(QStringLiteral("NombreUsuario"), v, QStringLiteral("'"), false);
      },
      [&] {
        QString condicion;
        // Builds the Control_Acceso statement from the collected fields into gSentencias, with an
        // empty condition.
        ArmarSentencia(gCamposValores, gSentencias, QStringLiteral("Control_Acceso"), false, condicion, false);
      },
      [&] {
        // The flags and texts are output slots that the call fills with the outcome.
        bool hayError = false;
        long nroError = 0;
        QString sql, textoError;
        GActualizarDatoScript(gSentencias, hayError, nroError, false, false, sql, textoError, true);
      },
  });
}

}  // namespace tamblor
