/*
 * Tests of RegistrarAcceso, the access row it writes to Control_Acceso, and its error path. Each
 * test connects the hotel database through EntornoCore, sets up users or tables, calls
 * RegistrarAcceso and reads the row back one column at a time. guion->registros() shows whether a
 * message box was raised, and the AUX_ERR count shows whether an error row was written.
 * SentenciaTareaAcceso is also checked as exact text.
 */
#include "EntornoCore.h"

#include "core/Acceso.h"
#include "core/Globales.h"
#include "core/ManejoError.h"
#include "datos/ComponentesDatos.h"
#include "platform/InfoEquipo.h"

#include <QRegularExpression>

using namespace tamblor;
using tamblor::pruebas::EntornoCore;

namespace {

class Acceso : public EntornoCore {
 protected:
  void SetUp() override {
    EntornoCore::SetUp();
    ConectarHotel();
  }
  // There is no WHERE, so the result is meaningful only while the table holds one row; the tests
  // assert Filas() == 1 first.
  QString Campo(const char* columna) {
    return Valor(QStringLiteral("SELECT %1 FROM Control_Acceso").arg(QString::fromUtf8(columna))).ATexto();
  }
  int64_t Filas() { return Valor(QStringLiteral("SELECT COUNT(*) FROM Control_Acceso")).AEntero(); }
};

// With no process name given, Formulario falls back to the executable's name in upper case.
// Ingreso must be five two-digit groups shaped "nn/nn/nn nn:nn".
TEST_F(Acceso, FilaDelPrograma) {
  RegistrarAcceso(QString());
  ASSERT_EQ(Filas(), 1);
  EXPECT_EQ(gUsuarioLogeado, QStringLiteral("demo"));
  EXPECT_EQ(Campo("Maquina"), gEquipo().NombreEquipo().trimmed().toUpper());
  EXPECT_EQ(Campo("Usuario"), QStringLiteral("DEMO"));
  EXPECT_EQ(Campo("Formulario"), NombreEjecutable().toUpper());
  EXPECT_TRUE(Campo("Tarea").isEmpty());
  EXPECT_EQ(Campo("NombreUsuario"), QStringLiteral("demo"));
  static const QRegularExpression ingreso(QStringLiteral(R"(^\d\d/\d\d/\d\d \d\d:\d\d$)"));
  EXPECT_TRUE(ingreso.match(Campo("Ingreso")).hasMatch()) << Campo("Ingreso").toStdString();
  EXPECT_TRUE(guion->registros().empty());
  EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")).AEntero(), 0);
}

TEST_F(Acceso, TareaDelMenu) {
  // Proceso wraps the executable's name in 'x' characters so that the LIKE '%name%' of the task
  // query matches it. The expected HUÉSPEDES shows that upper-casing also covers accented letters.
  Ejecutar(QStringLiteral("INSERT INTO TA_MENU (Clave, Nombre, Proceso) VALUES ('M1', 'Huéspedes', 'x%1x')")
               .arg(NombreEjecutable()));
  Ejecutar(QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('demo', 'M1')"));
  RegistrarAcceso(QString());
  EXPECT_EQ(Campo("Tarea"), QStringLiteral("HUÉSPEDES"));
}

TEST_F(Acceso, UsuarioIgualALaBaseDaElEjecutableComoTarea) {
  // With the login "hotel", the name passed in goes to Formulario, and Tarea takes the
  // executable's name instead.
  gConexion().Usuario(QStringLiteral("hotel"));
  RegistrarAcceso(QStringLiteral("Otro"));
  EXPECT_EQ(Campo("Formulario"), QStringLiteral("OTRO"));
  EXPECT_EQ(Campo("Tarea"), NombreEjecutable().toUpper());
}

// A task lookup that fails leaves the task empty, whoever the user is.
TEST_F(Acceso, BusquedaFallidaDejaLaTareaVacia) {
  // Dropping TA_MENU makes the task query fail. No box is shown, and Formulario still falls back
  // to the executable.
  Ejecutar(QStringLiteral("DROP TABLE TA_MENU"));
  gConexion().Usuario(QStringLiteral("hotel"));
  RegistrarAcceso(QString());
  ASSERT_EQ(Filas(), 1);
  EXPECT_TRUE(Campo("Tarea").isEmpty());
  EXPECT_EQ(Campo("Formulario"), NombreEjecutable().toUpper());
  EXPECT_TRUE(guion->registros().empty());
}

// Names longer than the row's 50-character columns are cut to them, as a
// host name of up to 63 characters is: the access row is never lost to 8152.
TEST_F(Acceso, NombresLargosSeCortanALaColumna) {
  // "usuario-" is 8 characters plus 72 'x', so 80 in all. It is stored upper-cased in Usuario and
  // as typed in NombreUsuario, both cut to the first 50.
  const QString largo = QStringLiteral("usuario-") + QString(72, u'x');
  gConexion().Usuario(largo);
  RegistrarAcceso(QString());
  ASSERT_EQ(Filas(), 1);
  EXPECT_EQ(Campo("Usuario"), largo.toUpper().left(50));
  EXPECT_EQ(Campo("NombreUsuario"), largo.left(50));
  EXPECT_EQ(Campo("Maquina"), gEquipo().NombreEquipo().trimmed().toUpper().left(50));
  EXPECT_TRUE(guion->registros().empty());
  EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")).AEntero(), 0);
  // The error row cuts them as well.
  QString proceso;
  // Writes one AUX_ERR row for a made-up statement. proceso is passed as a variable because
  // GrabarError takes it by reference.
  GrabarError(QStringLiteral("SELECT 1"), proceso, 1, QStringLiteral("d"));
  EXPECT_EQ(Valor(QStringLiteral("SELECT Usuario FROM AUX_ERR")).ATexto(), largo.left(50));
}

// The login reaches SQL with its apostrophes doubled; the program-wide login
// keeps them, and so does the row.
TEST_F(Acceso, UsuarioConApostrofe) {
  gConexion().Usuario(QStringLiteral("O'Brien"));
  RegistrarAcceso(QStringLiteral("Pro'ceso"));
  ASSERT_EQ(Filas(), 1);
  EXPECT_EQ(gUsuarioLogeado, QStringLiteral("O'Brien"));
  EXPECT_EQ(Campo("Usuario"), QStringLiteral("O'BRIEN"));
  EXPECT_EQ(Campo("NombreUsuario"), QStringLiteral("O'Brien"));
  EXPECT_EQ(Campo("Formulario"), QStringLiteral("PRO'CESO"));
  EXPECT_TRUE(guion->registros().empty());
  EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")).AEntero(), 0);
}

TEST_F(Acceso, SentenciaDeTarea) {
  // The text is compared verbatim, spacing included: the apostrophe is doubled, a space follows
  // the user inside the quotes, and the process sits between % signs.
  EXPECT_EQ(SentenciaTareaAcceso(QStringLiteral("U'x"), QStringLiteral("P")),
            QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS  "
                           "with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE "
                           "(TA_TAREAS.USUARIO = 'U''x ') AND (TA_MENU.Proceso LIKE '%P%')"));
}

TEST_F(Acceso, SinTablaSeInformaYGrabaAuxErr) {
  // Without the table, the failure is reported rather than thrown: one box with that title and one
  // AUX_ERR row.
  Ejecutar(QStringLiteral("DROP TABLE Control_Acceso"));
  RegistrarAcceso(QString());
  ASSERT_EQ(guion->registros().size(), 1u);
  EXPECT_EQ(guion->registros()[0].titulo, QStringLiteral("Aviso al Operador!"));
  EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")).AEntero(), 1);
}

}  // namespace
