/*
 * Pins down the text, number, path, cipher, error-dialog and date-picker helpers of Utilidades
 * through one const instance. Dialogs are answered by the script that pruebas::InstalarGuion
 * installs. That script records each box or modal dialog shown, so the tests check titles, buttons
 * and texts without a user.
 */
#include "datos/ComponentesDatos.h"
#include "platform/Dialogos.h"
#include "platform/Utilidades.h"

#include <QCalendarWidget>
#include <QDialog>

#include "comun/Guion.h"
#include "comun/ImprimirQt.h"

#include <gtest/gtest.h>

using namespace tamblor;

namespace {

// TratarErrorMuestraYDevuelveLaRespuesta calls this on every pass and expects exactly one record
// afterwards, so each call must start with an empty record list.
DialogosGuionados& Guion() { return pruebas::InstalarGuion(); }

// Being const, this instance only reaches the const members, so every helper tested here is one
// that keeps no state between calls.
const Utilidades u;

}  // namespace

// Codes made only of digits are trimmed and right-aligned with blanks to the width, and longer
// codes are not cut. Any other code, "-1" included, is only trimmed. For example, "1" at width 4
// gives three blanks then "1".
TEST(Utilidades, FormatearCodigo) {
  struct Caso {
    QString codigo;
    int ancho;
    QString esperado;
  } casos[] = {
      {"1", 4, "   1"},
      {" 12 ", 4, "  12"},
      {"1234", 4, "1234"},
      {"12345", 4, "12345"},  // longer than the width: not cut
      {"0012", 6, "  0012"},
      {"A1", 4, "A1"},        // not all digits: trimmed only
      {" ab c ", 4, "ab c"},
      {"", 4, ""},
      {"   ", 4, ""},
      {"1235", 25, "                     1235"},
      {"7", 0, "   7"},   // no width: the default of 4
      {"7", -1, "   7"},
      {"-1", 4, "-1"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(u.FormatearCodigo(c.codigo, c.ancho), c.esperado) << c.codigo.toStdString() << " / " << c.ancho;
  }
  // Without a width the default of 4 applies.
  EXPECT_EQ(u.FormatearCodigo("5"), "   5");
  // An article number stored at width 25 begins with a blank, as the new-article rule expects.
  EXPECT_EQ(u.FormatearCodigo("1001", 25).size(), 25);
  // "1001" at width 25 is 21 blanks then the four digits, so its first character is a blank.
  EXPECT_TRUE(u.FormatearCodigo("1001", 25).startsWith(' '));
  // Stable: the stored form formats to itself.
  EXPECT_EQ(u.FormatearCodigo(u.FormatearCodigo("42", 4), 4), "  42");
}

// The result is in ten-thousandths, so "12" gives 120000. Either "," or "." may be the decimal
// mark: a repeated mark acts as grouping, as in "1.234.567". Blanks and "$" are skipped and
// parsing stops at the first other character, so "12abc" gives 12. The fifth decimal rounds away
// from zero, so "0.00005" gives 1.
TEST(Utilidades, ValorMoneda) {
  struct Caso {
    QString texto;
    int64_t diezmilesimos;
  } casos[] = {
      {"", 0},
      {"abc", 0},
      {"   ", 0},
      {"12", 120000},
      {"1234.56", 12345600},
      {"1234,56", 12345600},
      {"1.234,56", 12345600},
      {"1,234.56", 12345600},
      {"1.234.567", 12345670000},
      {"1,234,567.5", 12345675000},
      {"-3,5", -35000},
      {" $ 10.25 ", 102500},
      {"-$10", -100000},
      {"12abc", 120000},
      {"3*ABC", 30000},
      {".5", 5000},
      {"1.23456", 12346},  // four decimals, halves away from zero
      {"1.23454", 12345},
      {"0.00005", 1},
      {"12.", 120000},
      {"+7", 70000},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(u.ValorMoneda(c.texto).diezmilesimos, c.diezmilesimos) << c.texto.toStdString();
  }
}

// ValorEntero rounds to the nearest whole number with halves going to the even one: "2.5" gives 2,
// "3.5" gives 4 and "-2.5" gives -2, while "2.51" gives 3. ValorDoble keeps the fraction.
TEST(Utilidades, ValorEnteroYDoble) {
  struct Caso {
    QString texto;
    int64_t entero;
    double doble;
  } casos[] = {
      {"", 0, 0.0},       {"x", 0, 0.0},          {"42", 42, 42.0},      {" 7 ", 7, 7.0},
      {"2.5", 2, 2.5},    {"3.5", 4, 3.5},        {"2.51", 3, 2.51},     {"-2.5", -2, -2.5},
      {"-2,7", -3, -2.7}, {"1.234,5", 1234, 1234.5}, {"120abc", 120, 120.0}, {"0,25", 0, 0.25},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(u.ValorEntero(c.texto), c.entero) << c.texto.toStdString();
    EXPECT_DOUBLE_EQ(u.ValorDoble(c.texto), c.doble) << c.texto.toStdString();
  }
}

TEST(Utilidades, ValorNoNulo) {
  // A null value comes back empty rather than null, and a default Variante is empty too; any other
  // value passes through unchanged.
  EXPECT_TRUE(u.ValorNoNulo(Variante::Nulo()).EsEmpty());
  EXPECT_EQ(u.ValorNoNulo(Variante::Nulo()).ATexto(), "");
  EXPECT_EQ(u.ValorNoNulo(Variante("x")), Variante("x"));
  EXPECT_EQ(u.ValorNoNulo(Variante(5)).AEntero(), 5);
  EXPECT_TRUE(u.ValorNoNulo(Variante()).EsEmpty());
}

TEST(Utilidades, TextosSimples) {
  // RecortarTexto keeps the first n characters; n of zero or less gives an empty text, and an n
  // past the length gives the whole text.
  EXPECT_EQ(u.RecortarTexto("abcdef", 3), "abc");
  EXPECT_EQ(u.RecortarTexto("ab", 250), "ab");
  EXPECT_EQ(u.RecortarTexto("ab", 0), "");
  EXPECT_EQ(u.RecortarTexto("ab", -1), "");

  struct Palabras {
    QString texto;
    int n;
  } palabras[] = {{"", 0}, {"   ", 0}, {"LEN", 1}, {"SELECT top 10 * FROM T", 6}, {" a\tb\r\nc  ", 3}};
  // Words are runs split by any whitespace, tab, CR and LF included, so "SELECT top 10 * FROM T"
  // counts 6.
  for (const auto& p : palabras) EXPECT_EQ(u.ContarPalabras(p.texto), p.n) << p.texto.toStdString();

  EXPECT_EQ(u.QuitarCaracteres("a=b==c", "="), "abc");
  // Each further argument is one more text to remove, every occurrence of it and with exact case.
  EXPECT_EQ(u.QuitarCaracteres("20-12345678/9.0 1", "-", "/", "."), "201234567890 1");
  EXPECT_EQ(u.QuitarCaracteres("x|y|", "|"), "xy");
  // Only the named characters go; the trailing blanks stay because nothing is trimmed.
  EXPECT_EQ(u.QuitarCaracteres(QString("AB") + QChar(0) + "C" + QChar(255) + "  ", QString(QChar(0)), QString(QChar(255))),
            "ABC  ");
  // Exact characters: the upper-case letter of char 255 stays.
  EXPECT_EQ(u.QuitarCaracteres(QString(QChar(0x178)) + QChar(255), QString(QChar(255))), QString(QChar(0x178)));
  EXPECT_EQ(u.QuitarCaracteres("aA", "a"), "A");
  EXPECT_EQ(u.QuitarCaracteres("abc", ""), "abc");
}

// Both functions must give the same result. The search ignores case, an empty search text changes
// nothing, and the replaced text is not searched again, so "aaa" with "a" replaced by "aa" ends
// with six letters rather than looping.
TEST(Utilidades, ReemplazarSinDistinguirMayusculas) {
  struct Caso {
    QString texto, buscar, reemplazo, esperado;
  } casos[] = {
      {"|A|B|", "|", ",", ",A,B,"},
      {"select * from v_ma_articulos, V_MA_ARTICULOS", "V_MA_ARTICULOS", "VT_MA_ARTICULOS",
       "select * from VT_MA_ARTICULOS, VT_MA_ARTICULOS"},
      {"abc", "", "x", "abc"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"Hola", "HOLA", "", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(u.Reemplazar(c.texto, c.buscar, c.reemplazo), c.esperado);
    EXPECT_EQ(u.ReemplazarTexto(c.texto, c.buscar, c.reemplazo), c.esperado);
  }
}

// Trims the text, turns backslashes into slashes and ensures exactly one trailing slash. An empty
// folder stays empty so that it still means "none".
TEST(Utilidades, NormalizarRuta) {
  struct Caso {
    QString carpeta, esperado;
  } casos[] = {
      {"/opt/tamblor", "/opt/tamblor/"},
      {"/opt/tamblor/", "/opt/tamblor/"},
      {"C:\\Corvana", "C:/Corvana/"},
      {"C:\\Corvana\\", "C:/Corvana/"},
      {" /tmp ", "/tmp/"},
      {"", ""},
      {"/", "/"},
  };
  for (const auto& c : casos) EXPECT_EQ(u.NormalizarRuta(c.carpeta), c.esperado) << c.carpeta.toStdString();
  // Normalising twice changes nothing, so already stored paths can be passed through again.
  EXPECT_EQ(u.NormalizarRuta(u.NormalizarRuta("/a/b")), "/a/b/");
}

// Trailing blanks and the characters 0 and 255 are dropped, and blanks around "|" go; a list
// without a closing bar is not given one.
TEST(Utilidades, NormalizarLista) {
  const QString relleno = QString(" ").repeated(470);
  struct Caso {
    QString lista, esperado;
  } casos[] = {
      {"|DESCRIPCION|IDARTICULO|" + relleno, "|DESCRIPCION|IDARTICULO|"},
      {QString("|A|B|") + QChar(0) + QChar(0) + QChar(255), "|A|B|"},
      {"|A|B", "|A|B"},
      {" | A | B | ", "|A|B|"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(u.NormalizarLista(c.lista), c.esperado);
}

// Encriptar must round-trip through Desencriptar and give the same stored form every time for the
// same text.
TEST(Utilidades, EncriptarYDesencriptar) {
  for (const QString& texto : {QString("Varnedo"), QString("quensar"), QString("ñandú €"), QString("a|b=c;"),
                              QString("~41")}) {
    const QString guardado = u.Encriptar(texto);
    EXPECT_NE(guardado, texto);
    EXPECT_FALSE(guardado.contains(texto)) << guardado.toStdString();
    EXPECT_EQ(u.Desencriptar(guardado), texto) << texto.toStdString();
    // The stored form survives a settings file: no blanks, "|", "=" or ";".
    for (QChar c : QStringLiteral(" |=;\"")) EXPECT_FALSE(guardado.contains(c));
  }
  EXPECT_EQ(u.Encriptar("Varnedo"), u.Encriptar("Varnedo"));
  // The key is a setting: another key gives another stored form.
  const QString conDefecto = u.Encriptar("Varnedo");
  // The stored form changes right after the variable is set and comes back after it is unset, so
  // the key is read on each call rather than fixed at startup.
  qputenv("TAMBLOR_CLAVE_CIFRADO", "otra clave");
  EXPECT_NE(u.Encriptar("Varnedo"), conDefecto);
  EXPECT_EQ(u.Desencriptar(u.Encriptar("Varnedo")), "Varnedo");
  qunsetenv("TAMBLOR_CLAVE_CIFRADO");
  EXPECT_EQ(u.Encriptar("Varnedo"), conDefecto);
  EXPECT_EQ(u.Encriptar(""), "");
  EXPECT_EQ(u.Desencriptar(""), "");
  // Texts that are not in the stored form come back unchanged.
  for (const QString& texto : {QString("Varnedo"), QString("~"), QString("~XYZ1"), QString("~ABC"), QString("414243")}) {
    EXPECT_EQ(u.Desencriptar(texto), texto) << texto.toStdString();
  }
}

// With -1 as the buttons, the box offers Abort, Retry and Ignore with the critical icon, under the
// fixed title. Its text names the error number, the description and the routine, and the scripted
// answer is returned unchanged.
TEST(Utilidades, TratarErrorMuestraYDevuelveLaRespuesta) {
  struct Caso {
    int respuesta;
  } casos[] = {{kReintentar}, {kIgnorar}, {mb::Abort}};
  for (const auto& c : casos) {
    auto& guion = Guion();
    guion.Responder(c.respuesta);
    const int r = u.TratarError(Error(3021, "No hay registro actual"), -1, "Cargar Datos");
    EXPECT_EQ(r, c.respuesta);
    ASSERT_EQ(guion.registros().size(), 1u);
    const auto& caja = guion.registros()[0];
    EXPECT_EQ(caja.clase, DialogosGuionados::Registro::Clase::Mensaje);
    EXPECT_EQ(caja.titulo, "Aviso al Operador");
    EXPECT_EQ(caja.botones, mb::AbortRetryIgnore | mb::Critical);
    EXPECT_TRUE(caja.texto.contains("3021"));
    EXPECT_TRUE(caja.texto.contains("No hay registro actual"));
    EXPECT_TRUE(caja.texto.contains("Cargar Datos"));
  }
}

TEST(Utilidades, TratarErrorConBotonesDados) {
  auto& guion = Guion();
  // Buttons given without an icon get the critical icon added, and with no routine named the text
  // carries no routine line.
  EXPECT_EQ(u.TratarError(Error(5, "x"), mb::OKOnly), mb::OK);
  EXPECT_EQ(guion.registros().back().botones, mb::OKOnly | mb::Critical);
  EXPECT_FALSE(guion.registros().back().texto.contains("Rutina"));
  u.TratarError(Error(5, "x"), mb::RetryCancel | mb::Exclamation, "R");
  // An icon given by the caller replaces the critical one.
  EXPECT_EQ(guion.registros().back().botones, mb::RetryCancel | mb::Exclamation);
}

TEST(Utilidades, TratarErrorConElAyudanteDePasos) {
  auto& guion = Guion();
  guion.Responder(kReintentar);
  int intentos = 0;
  // The first run throws and the handler answers Reintentar, so the step runs a second time and
  // succeeds. That gives two runs and one message.
  const bool completo = EjecutarPaso(
      [&] {
        if (++intentos < 2) throw Error(11, "División por cero");
      },
      [](const Error& e) { return gUtil().TratarError(e, -1, "Calcular"); });
  EXPECT_TRUE(completo);
  EXPECT_EQ(intentos, 2);
  EXPECT_EQ(guion.Mensajes().size(), 1u);
}

TEST(Utilidades, SeleccionarFechaPorElCalendario) {
  auto& guion = Guion();
  // The dialog must hold a QCalendarWidget named "Calendario" that starts on the date passed in.
  guion.ResponderModal([](QDialog& dlg) {
    auto* cal = dlg.findChild<QCalendarWidget*>("Calendario");
    EXPECT_NE(cal, nullptr);
    EXPECT_EQ(cal->selectedDate(), QDate(2024, 3, 10));
    cal->setSelectedDate(QDate(2024, 5, 17));
    dlg.accept();
    return int(QDialog::Accepted);
  });
  QDateTime fecha(QDate(2024, 3, 10), QTime(9, 30));
  EXPECT_TRUE(u.SeleccionarFecha(fecha));
  // Only the date is replaced; the time of 9:30 is kept.
  EXPECT_EQ(fecha, QDateTime(QDate(2024, 5, 17), QTime(9, 30)));
  EXPECT_EQ(guion.registros().back().clase, DialogosGuionados::Registro::Clase::Modal);

  // Cancelled: the date stays.
  guion.ResponderModal([](QDialog& dlg) {
    dlg.reject();
    return int(QDialog::Rejected);
  });
  // A rejected dialog returns false and leaves the date as it was.
  EXPECT_FALSE(u.SeleccionarFecha(fecha));
  EXPECT_EQ(fecha.date(), QDate(2024, 5, 17));
}

TEST(Utilidades, SeleccionarFechaSobreTexto) {
  auto& guion = Guion();
  // The handler only returns Accepted without calling accept(), so the result of the dialog's exec
  // is what drives SeleccionarFecha.
  guion.ResponderModal([](QDialog& dlg) {
    auto* cal = dlg.findChild<QCalendarWidget*>("Calendario");
    EXPECT_EQ(cal->selectedDate(), QDate::currentDate());  // no valid text: today
    cal->setSelectedDate(QDate(2023, 12, 1));
    return int(QDialog::Accepted);
  });
  QString fecha;
  EXPECT_TRUE(u.SeleccionarFecha(fecha));
  // The chosen date is written back in dd/MM/yyyy form.
  EXPECT_EQ(fecha, "01/12/2023");
}

TEST(Utilidades, PrepararFormularioNoFalla) {
  QWidget w;
  u.PrepararFormulario(&w, false);
  // Only checks that neither a bare widget nor a null pointer makes the call fail.
  u.PrepararFormulario(nullptr, false);
}
