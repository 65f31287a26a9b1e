// The export of a grid to a workbook, read back by another program: cell
// types and values, formats, colours, widths, the heading, the wait window,
// the file's opening and the failures.
#include "grid/ExportarExcel.h"
#include "grid/MsFlexGrid.h"
#include "grid/VrDbGrid.h"

#include "comun/BaseDePrueba.h"
#include "comun/Guion.h"
#include "comun/LectorXlsx.h"
#include "datos/ComponentesDatos.h"
#include "platform/Componentes.h"
#include "platform/VentanaEspera.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <xlsxwriter.h>

#include <memory>

#include <sys/time.h>

#include "comun/Escritorio.h"
#include "comun/ImprimirQt.h"

using namespace tamblor;
using tamblor::pruebas::BaseDePrueba;
using tamblor::pruebas::Escritorio;
using tamblor::pruebas::LibroLeido;

namespace {

// Turns a UTF-8 literal into a QString, so accented literals such as "Huésped" compare equal to
// what the export and the reader produce.
QString Q(const char* s) { return QString::fromUtf8(s); }

// What the wait window's labels show whenever it is painted.
class TextosEspera : public QObject {
 public:
  // Installing the filter on the application lets it see the paint events of every object, the
  // wait window's labels included; the destructor removes it so that no later event reaches a
  // destroyed filter.
  TextosEspera() { qApp->installEventFilter(this); }
  ~TextosEspera() override { qApp->removeEventFilter(this); }
  // Each entry is "objectName=text" in paint order; every repaint appends again, so duplicates are
  // kept and tests only ask whether an entry is contained.
  QStringList vistos;

 protected:
  // Records only objects whose name starts with "lbl" and whose direct parent is named
  // "FrmEspera", reading the label's text at the moment it is painted. Returning false lets the
  // paint go on to the label as usual.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && o->objectName().startsWith(Q("lbl")) && o->parent() &&
        o->parent()->objectName() == Q("FrmEspera"))
      vistos << o->objectName() + Q("=") + static_cast<QLabel*>(o)->text();
    return false;
  }
};


// Each test gets the demo database, the scripted dialogs and a temporary folder of its own that is
// removed with the fixture.
class Exportar : public ::testing::Test {
 protected:
  Exportar() : base_(BaseDePrueba::DemoGlobal()), dlg_(pruebas::InstalarGuion()) {
    // The export writes under TEMP. The first test checks that the workbook lands in temporal_.
    // temporal_ is already constructed when the body runs, so its path is valid here.
    qputenv("TEMP", temporal_.path().toUtf8());
  }
  // Unset so that a later test does not inherit TEMP pointing at a folder removed with temporal_,
  // or at the blocked path one test sets.
  ~Exportar() override { qunsetenv("TEMP"); }

  // Builds a database grid inside a fresh host widget. Assigning host_ destroys the previous host
  // and, through Qt parenthood, the previous grid. The returned reference is valid only until the
  // next call or the end of the fixture. SQL, key and page size are set before LoadVrDBGrid, which
  // runs the query. tam defaults to 50 rows per page.
  VrDbGrid& Grilla(const QString& sql, const QString& clave, qint64 tam = 50) {
    host_ = std::make_unique<QWidget>();
    host_->resize(1000, 600);
    auto* g = new VrDbGrid(host_.get());
    g->resize(1000, 600);
    g->SQL(sql);
    g->PrimaryKey(clave);
    g->Pagesize(tam);
    g->LoadVrDBGrid();
    return *g;
  }

  // The toolbar's key, as the user presses it.
  void TeclaExcel(VrDbGrid& g) {
    // The toolbar action is found by its object name. ASSERT_NE in a void helper returns from the
    // helper on failure, so trigger is never reached with a null action.
    QAction* excel = g.findChild<QAction*>(Q("Excel"));
    ASSERT_NE(excel, nullptr);
    excel->trigger();
  }

  BaseDePrueba base_;
  // Tests read registros() and Mensajes() from this to learn which dialogs and messages the export
  // showed.
  DialogosGuionados& dlg_;
  QTemporaryDir temporal_;
  // Declared last, so it is destroyed first: the grid goes away before the temporary folder and
  // the database.
  std::unique_ptr<QWidget> host_;
};

// A bare flex grid filled by hand, for the export's own parameters.
struct GrillaSuelta {
  // Builds the layout the export expects: an empty header over an ordinal column, and each row
  // prefixed with its 1-based number. For example, headers {"Nombre"} and rows {{"Ana"}} load the
  // header {"", "Nombre"} and the row {"1", "Ana"}. Widths are in twips: 450 for the ordinal
  // column and 1800 for the others.
  GrillaSuelta(const QStringList& encabezados, const std::vector<QStringList>& filas) : flex(&vista, &modelo) {
    vista.resize(800, 400);
    QStringList enc{QString()};
    enc << encabezados;
    std::vector<QStringList> todas;
    int n = 0;
    for (const QStringList& f : filas) {
      QStringList fila{QString::number(++n)};
      fila << f;
      todas.push_back(fila);
    }
    modelo.Cargar(enc, todas);
    flex.ColWidth(0, 450);
    for (int c = 1; c < flex.Cols(); ++c) flex.ColWidth(c, 1800);
  }
  TablaFlex vista;
  ModeloPagina modelo;
  // flex is declared after vista and modelo, so both are constructed before its constructor
  // receives their addresses.
  MsFlexGrid flex;
};

TEST(ClasesDeCelda, SoloUnTextoQueEsTodoNumeroEsNumero) {
  using excel::Clase;
  struct Caso {
    const char* texto;
    Clase clase;
    double numero;
  };
  // A text is a number only when the whole trimmed text is one, with either "1.234,56" or
  // "1,234.5" grouping. A plus sign, a leading zero, 16 or more digits, a formula, an exponent, a
  // currency sign, several dots or a non-existent date such as 31/02 all leave it text. 15 digits
  // still make a number.
  const Caso casos[] = {
      {"1.234,56", Clase::Numero, 1234.56},   {"-12,5", Clase::Numero, -12.5},
      {"25", Clase::Numero, 25},              {"0,5", Clase::Numero, 0.5},
      {"0", Clase::Numero, 0},                {"1.234.567", Clase::Numero, 1234567},
      {"1,234.5", Clase::Numero, 1234.5},     {"123456789012345", Clase::Numero, 123456789012345.0},
      {" 42 ", Clase::Numero, 42},            {"25/12/2024", Clase::Fecha, 0},
      {"0341 455-1234", Clase::Texto, 0},     {"+54 11 4444-5555", Clase::Texto, 0},
      {"+12", Clase::Texto, 0},               {"007340912", Clase::Texto, 0},
      {"-0341", Clase::Texto, 0},             {"1234567890123456", Clase::Texto, 0},
      {"=1+1", Clase::Texto, 0},              {"-", Clase::Texto, 0},
      {"12.5.3", Clase::Texto, 0},            {"25 de mayo", Clase::Texto, 0},
      {"31/02/2024", Clase::Texto, 0},        {"", Clase::Texto, 0},
      {"$ 100", Clase::Texto, 0},             {"1.5e3", Clase::Texto, 0},
  };
  for (const Caso& c : casos) {
    const excel::Celda r = excel::Clasificar(Q(c.texto));
    EXPECT_EQ(r.clase, c.clase) << c.texto;
    // The numeric value is compared only for numbers. Other classes may leave it at anything.
    if (c.clase == Clase::Numero) {
      EXPECT_DOUBLE_EQ(r.numero, c.numero) << c.texto;
    }
  }
  EXPECT_EQ(excel::Clasificar(Q("25/12/2024")).fecha, QDate(2024, 12, 25));
  // ColorRGB reverses the byte order: 0x0000FF (255) comes out as 0xFF0000, and 0xFF0000
  // (16711680) comes out as 0x0000FF.
  EXPECT_EQ(excel::ColorRGB(255), 0xFF0000u);
  EXPECT_EQ(excel::ColorRGB(16711680), 0x0000FFu);
}

TEST_F(Exportar, CeldasConTipoFormatoYColor) {
  // Each text goes into a classified column ("Valor") and a text column ("Como texto"), plus a
  // third column that gets hidden.
  const QStringList textos = {"1.234,56", "-12,5",     "25/12/2024",       "0341 455-1234", "+54 11 4444-5555",
                              "007340912", "=1+1",      "1234567890123456", "  con blancos  ", "0"};
  std::vector<QStringList> filas;
  for (const QString& t : textos) filas.push_back({t, t, Q("oculta")});
  GrillaSuelta s({Q("Valor"), Q("Como texto"), Q("Oculta")}, filas);
  s.flex.ColWidth(3, 0);  // a hidden column is not exported
  Escritorio escritorio;
  // A wait window already on screen is painted at once; the export uses it.
  gEspera().MostrarEspera(Q("Antes"));
  // Waiting until the window is exposed makes the repaints during the export actually happen, so
  // the filter can see them.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(gEspera().Ventana()));
  // Created after the wait window already shows "Antes", so it records the labels the export
  // itself paints from here on.
  TextosEspera espera;
  ExportarExcel(s.flex, false, QString(), QString(), 3, -1, 0);

  // Exactly one file was handed to the desktop, and it is the one the export reports as its last
  // workbook.
  ASSERT_EQ(escritorio.abiertos, QStringList{UltimoArchivoExcel()});
  const QFileInfo archivo(UltimoArchivoExcel());
  EXPECT_EQ(archivo.absolutePath(), QDir(temporal_.path()).absolutePath());
  EXPECT_TRUE(archivo.fileName().startsWith(Q("Grilla_")) && archivo.suffix() == Q("xlsx")) << archivo.fileName().toStdString();
  // The wait window was visible before the call and is hidden after it, and no dialog was shown.
  EXPECT_FALSE(gEspera().Visible());
  EXPECT_TRUE(dlg_.registros().empty());
  ASSERT_FALSE(espera.vistos.isEmpty());
  EXPECT_TRUE(espera.vistos.contains(Q("lblTitulo=Exportando a Excel")));
  EXPECT_TRUE(espera.vistos.contains(Q("lblMensaje=Espere Por Favor")));
  // The detail label counts rows against the 10 data rows.
  EXPECT_TRUE(espera.vistos.contains(Q("lblDetalle=1 de 10")));

  LibroLeido libro(UltimoArchivoExcel());
  ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
  EXPECT_EQ(libro.columnas, 3);  // ordinal, value, value as text
  // The header row plus the 10 data rows.
  EXPECT_EQ(libro.filas, 11);
  // The header row: borders, grey, blue, size 8.
  EXPECT_EQ(libro["B1"].valor.toString(), "Valor");
  EXPECT_EQ(libro["C1"].valor.toString(), "Como texto");
  // The ordinal column's header cell is styled too, even though it is empty.
  for (const char* c : {"A1", "B1", "C1"}) {
    EXPECT_EQ(libro[Q(c)].borde, "thin") << c;
    EXPECT_EQ(libro[Q(c)].relleno, "FFC0C0C0") << c;
    EXPECT_EQ(libro[Q(c)].color, "FF0000FF") << c;
    EXPECT_EQ(libro[Q(c)].tamano, 8) << c;
  }
  struct Esperado {
    const char* tipo;
    QJsonValue valor;
  };
  // "n" is a number, "d" a date read back as an ISO timestamp at midnight, and "s" a string. "
  // con blancos  " is stored trimmed.
  const Esperado esperados[] = {
      {"n", 1234.56}, {"n", -12.5}, {"d", Q("2024-12-25T00:00:00")}, {"s", Q("0341 455-1234")},
      {"s", Q("+54 11 4444-5555")}, {"s", Q("007340912")}, {"s", Q("=1+1")}, {"s", Q("1234567890123456")},
      {"s", Q("con blancos")}, {"n", 0},
  };
  for (int i = 0; i < 10; ++i) {
    // Nombre takes a 1-based row and column. Grid row i+1 becomes sheet row i+2 because the header
    // takes row 1, and the classified grid column 1 becomes sheet column 2 (B).
    const auto celda = libro[LibroLeido::Nombre(i + 2, 2)];
    EXPECT_EQ(celda.tipo, Q(esperados[i].tipo)) << textos[i].toStdString();
    EXPECT_EQ(celda.valor, esperados[i].valor) << textos[i].toStdString();
    EXPECT_EQ(celda.tamano, 8);
    // The text column keeps every text as it was shown.
    const auto texto = libro[LibroLeido::Nombre(i + 2, 3)];
    EXPECT_EQ(texto.tipo, "s") << textos[i].toStdString();
    EXPECT_EQ(texto.valor.toString(), textos[i].trimmed());
    EXPECT_EQ(texto.formato, "@");
  }
  // B4 is the third data row, the one holding "25/12/2024".
  EXPECT_EQ(libro["B4"].formato, "dd/mm/yyyy");
  // The ordinal column is exported as numbers, starting at 1.
  EXPECT_EQ(libro["A2"].valor.toDouble(), 1);
  // A date fits every column to its texts once, at the end.
  EXPECT_NEAR(libro.Ancho(Q("B")), 16 + 2, 1);  // "1234567890123456"
  EXPECT_NEAR(libro.Ancho(Q("C")), 16 + 2, 1);

  // Where LibreOffice is installed, it reads the same values.
  if (!QStandardPaths::findExecutable(Q("libreoffice")).isEmpty()) {
    QTemporaryDir salida;
    QProcess p;
    p.start(Q("libreoffice"), {Q("--headless"), Q("--convert-to"), Q("csv"), Q("--outdir"), salida.path(),
                                UltimoArchivoExcel()});
    ASSERT_TRUE(p.waitForFinished(120000));
    // The converter names its output after the input's base name with ".csv".
    QFile csv(QDir(salida.path()).filePath(QFileInfo(UltimoArchivoExcel()).completeBaseName() + Q(".csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString todo = QString::fromUtf8(csv.readAll());
    // The formula text stays literal, the leading zero survives, and the date reads day first.
    EXPECT_TRUE(todo.contains(Q("=1+1")));
    EXPECT_TRUE(todo.contains(Q("007340912")));
    EXPECT_TRUE(todo.contains(Q("25/12/2024")));
  }
}

TEST_F(Exportar, TituloSubtituloYAnchosDeLaGrilla) {
  GrillaSuelta s({Q("Huésped"), Q("Importe")}, {{Q("Pérez, Ana"), Q("1.500,25")}, {Q("Gómez, Luis"), Q("-3")}});
  // Widening grid column 1 to 2700 twips shows that the sheet's widths follow the grid's.
  s.flex.ColWidth(1, 2700);
  Escritorio escritorio;
  // With a title and a subtitle, the title goes in row 1, the subtitle in row 2, the header in row
  // 3 and the data in rows 4 to 5.
  ExportarExcel(s.flex, true, Q("Listado de Huéspedes"), Q("Junio"), -1, -1, -1);
  LibroLeido libro(UltimoArchivoExcel());
  ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
  EXPECT_EQ(libro["A1"].valor.toString(), Q("Listado de Huéspedes"));
  // The title, the date cell beside it and the subtitle share the same red, bold, size 16 font.
  for (const char* c : {"A1", "C1", "A2"}) {
    EXPECT_EQ(libro[Q(c)].color, "FFFF0000") << c;
    EXPECT_EQ(libro[Q(c)].tamano, 16) << c;
    EXPECT_TRUE(libro[Q(c)].negrita) << c;
  }
  // The server's date and time in the last exported column.
  EXPECT_EQ(libro["C1"].tipo, "d");
  EXPECT_EQ(libro["C1"].formato, "dd/mm/yyyy hh:mm:ss");
  EXPECT_EQ(libro["A2"].valor.toString(), "Junio");
  EXPECT_EQ(libro["B3"].valor.toString(), Q("Huésped"));
  EXPECT_EQ(libro["B3"].relleno, "FFC0C0C0");
  EXPECT_EQ(libro["B4"].valor.toString(), Q("Pérez, Ana"));
  // "1.500,25" becomes 1500.25 and "-3" becomes -3 as numbers.
  EXPECT_EQ(libro["C4"].valor.toDouble(), 1500.25);
  EXPECT_EQ(libro["C5"].valor.toDouble(), -3);
  EXPECT_EQ(libro.filas, 5);
  // Without a date the widths are the grid's: twips / 90.
  EXPECT_NEAR(libro.Ancho(Q("A")), 450 / 90.0, 1);
  EXPECT_NEAR(libro.Ancho(Q("B")), 2700 / 90.0, 1);
  EXPECT_NEAR(libro.Ancho(Q("C")), 1800 / 90.0, 1);
  EXPECT_EQ(escritorio.abiertos.size(), 1);
}

TEST_F(Exportar, SoloElEncabezadoCuandoNoHayFilas) {
  GrillaSuelta s({Q("Nombre")}, {});
  Escritorio escritorio;
  // Even with the flag set to true, an empty title and subtitle write no title rows, so the header
  // stays in row 1.
  ExportarExcel(s.flex, true, QString(), QString(), -1, -1, -1);
  LibroLeido libro(UltimoArchivoExcel());
  EXPECT_EQ(libro.filas, 1);
  EXPECT_EQ(libro["B1"].valor.toString(), "Nombre");
}

TEST_F(Exportar, UnaBusquedaSinResultadosDaSoloElEncabezado) {
  // The grid shows its empty result as one row with an ordinal and a filler
  // column; the sheet takes neither, whatever the cells hold.
  VrDbGrid& g = Grilla(Q("SELECT IdReserva, Fecha, NroDocumento, Estado FROM H_RESERVAS WHERE IdReserva < 0"),
                       Q("IdReserva"));
  const MsFlexGrid& f = g.MsFlexGrid();
  // The header row plus the single placeholder row the grid shows for an empty result.
  ASSERT_EQ(f.Rows(), 2);
  // Leaves out the ordinal column 0 and the filler column at the end.
  const int campos = f.Cols() - 2;
  ASSERT_GE(campos, 4);
  EXPECT_EQ(f.TextMatrix(0, f.Cols() - 1), QString());
  EXPECT_EQ(f.TextMatrix(1, 0), Q("1"));
  Escritorio escritorio;
  TeclaExcel(g);
  ASSERT_EQ(escritorio.abiertos.size(), 1);
  LibroLeido libro(escritorio.abiertos.first());
  ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
  EXPECT_EQ(libro.filas, 1);
  // The ordinal column plus the fields. The filler column is left out.
  EXPECT_EQ(libro.columnas, campos + 1);
  EXPECT_EQ(libro["B1"].valor.toString(), "IdReserva");
  for (int c = 1; c <= campos; ++c)
    EXPECT_EQ(libro[LibroLeido::Nombre(1, c + 1)].valor.toString(), f.TextMatrix(0, c)) << c;
  // The cell after the last field has no border, so the filler header was not written.
  EXPECT_EQ(libro[LibroLeido::Nombre(1, campos + 2)].borde, "");
  // The placeholder row was not exported at all.
  EXPECT_EQ(libro["A2"].tipo, "");
  EXPECT_TRUE(dlg_.registros().empty());

  // A grid whose last row is blank but real keeps that row and its columns.
  GrillaSuelta s({Q("Nombre"), Q("Nota")}, {{Q("Ana"), Q("x")}, {QString(), QString()}});
  Escritorio otro;
  ExportarExcel(s.flex, false, QString(), QString(), -1, -1, -1);
  LibroLeido lleno(UltimoArchivoExcel());
  // A header and two rows, the blank one included; A3 holds its ordinal, 2.
  EXPECT_EQ(lleno.filas, 3);
  EXPECT_EQ(lleno.columnas, 3);
  EXPECT_EQ(lleno["A3"].valor.toDouble(), 2);
}

TEST_F(Exportar, LaPlanillaQuedaSoloParaSuDuenoYSinArchivosDePaso) {
  GrillaSuelta s({Q("Nombre")}, {{Q("Ana")}});
  Escritorio escritorio;
  ExportarExcel(s.flex, false, QString(), QString(), -1, -1, -1);
  ExportarExcel(s.flex, false, QString(), QString(), -1, -1, -1);
  ASSERT_EQ(escritorio.abiertos.size(), 2);
  // Two exports in a row get two different file names.
  EXPECT_NE(escritorio.abiertos[0], escritorio.abiertos[1]);
  for (const QString& a : escritorio.abiertos) {
    // Any permission bit beyond read and write for the owner fails the check.
    EXPECT_EQ(QFileInfo(a).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                             QFileDevice::WriteUser),
              QFileDevice::Permissions())
        << a.toStdString();
    EXPECT_TRUE(LibroLeido(a).error.isEmpty());
  }
  // Hidden entries are listed too, so a leftover temporary file would raise the count above the
  // two workbooks.
  const QStringList todos = QDir(temporal_.path()).entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(todos.size(), 2) << todos.join(Q(" ")).toStdString();
}

// A file, folder or link made `horas` old.
void Envejecer(const QString& ruta, int horas) {
  // Sets both access and modification times to now minus horas × 3600 seconds. For example, 25
  // hours gives 90000 seconds before now. lutimes changes a link's own times, not its target's.
  const qint64 segundos = QDateTime::currentSecsSinceEpoch() - qint64(horas) * 3600;
  const timeval tiempos[2] = {{static_cast<time_t>(segundos), 0}, {static_cast<time_t>(segundos), 0}};
  ASSERT_EQ(::lutimes(QFile::encodeName(ruta).constData(), tiempos), 0) << ruta.toStdString();
}

// Writes two bytes and closes the file before aging it, because writing after the aging would
// reset the modification time.
void Crear(const QString& ruta, int horas) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
  f.write("PK");
  f.close();
  Envejecer(ruta, horas);
}

// An export killed midway leaves its file under the temporary name: the
// next export removes those a day old from the folder it writes to, and
// nothing else.
TEST_F(Exportar, LaSiguienteQuitaLosRestosViejosDeLasInterrumpidas) {
  // Only hidden names of the form ".Grilla_<8 digits>_<6 digits>_<3 digits>.part", optionally with
  // a single "_<n>" before ".part", in the exact case shown, that are regular files and older than
  // a day are removed. The boundary falls between 23 hours, which is kept, and 25 hours, which is
  // removed. 400 days also goes.
  const QDir dir(temporal_.path());
  struct {
    const char* nombre;
    int horas;
    bool queda;
  } casos[] = {
      {".Grilla_20240101_101010_123.part", 25, false},
      {".Grilla_20240101_101010_123_2.part", 48, false},
      {".Grilla_20240101_101010_124_100.part", 24 * 400, false},
      {".Grilla_20240102_101010_123.part", 23, true},  // another export may be writing it
      {".Grilla_20240103_101010_123.part", 0, true},
      {"Grilla_20240101_101010_123.xlsx", 48, true},   // a finished workbook
      {"Grilla_20240101_101010_125.part", 48, true},
      {".Grilla_20240101_101010_123.xlsx", 48, true},
      {".Grilla_20240101_101010_123.part.bak", 48, true},
      {".Grilla_20240101_101010_126_2_3.part", 48, true},
      {".Grilla_2024_101010_123.part", 48, true},
      {".Grilla_x.part", 48, true},
      {".grilla_20240101_101010_127.part", 48, true},
      {".GRILLA_20240101_101010_128.PART", 48, true},
      {"otro.part", 48, true},
      {"VRERR.LOG", 48, true},
  };
  for (const auto& c : casos) Crear(dir.filePath(Q(c.nombre)), c.horas);
  // The same shape as a folder, as a link to a file elsewhere and inside a
  // folder of its own: none is the export's leftover.
  const QString carpeta = dir.filePath(Q(".Grilla_20240104_101010_123.part"));
  // A folder carrying a leftover's name, with a matching old file inside. It is aged after that
  // file is created, since creating the file updates the folder's time.
  ASSERT_TRUE(dir.mkdir(carpeta));
  Crear(carpeta + Q("/.Grilla_20240101_101010_123.part"), 48);
  Envejecer(carpeta, 48);
  QTemporaryDir afuera;
  const QString destino = QDir(afuera.path()).filePath(Q(".Grilla_20240105_101010_123.part"));
  Crear(destino, 48);
  const QString enlace = dir.filePath(Q(".Grilla_20240105_101010_123.part"));
  // A link inside the export folder that points to an old file elsewhere. It is aged itself
  // through lutimes.
  ASSERT_TRUE(QFile::link(destino, enlace));
  Envejecer(enlace, 48);

  GrillaSuelta s({Q("Nombre")}, {{Q("Ana")}});
  Escritorio escritorio;
  ExportarExcel(s.flex, false, QString(), QString(), -1, -1, -1);
  // Clearing the leftovers produced no message.
  EXPECT_TRUE(dlg_.Mensajes().empty());
  ASSERT_EQ(escritorio.abiertos.size(), 1);
  EXPECT_TRUE(LibroLeido(escritorio.abiertos[0]).error.isEmpty());

  for (const auto& c : casos)
    EXPECT_EQ(QFileInfo::exists(dir.filePath(Q(c.nombre))), c.queda) << c.nombre;
  EXPECT_TRUE(QFileInfo(carpeta).isDir());
  EXPECT_TRUE(QFileInfo::exists(carpeta + Q("/.Grilla_20240101_101010_123.part")));
  EXPECT_TRUE(QFileInfo(enlace).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(destino));
  // Nothing more went and nothing more stayed: the cases, the folder, the
  // link and the new workbook.
  int quedan = 0;
  // The kept cases, plus the folder, the link and the new workbook. NoDotAndDotDot keeps "." and
  // ".." out of the count.
  for (const auto& c : casos) quedan += c.queda;
  EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), quedan + 3);
}

TEST(TextosDeError, EnCastellanoYConSuNumeroCuandoNoHayOtro) {
  struct Caso {
    int error;
    const char* comienzo;
  };
  // Failures to create the file and failures to write or zip it get their own sentences. Any other
  // code falls back to a generic sentence that carries the code's number.
  const Caso casos[] = {
      {LXW_ERROR_CREATING_XLSX_FILE, "el archivo de la planilla no se pudo crear."},
      {LXW_ERROR_CREATING_TMPFILE, "el archivo de la planilla no se pudo crear."},
      {LXW_ERROR_ZIP_FILE_OPERATION, "el archivo de la planilla no se pudo escribir."},
      {LXW_ERROR_ZIP_CLOSE, "el archivo de la planilla no se pudo escribir."},
      {LXW_ERROR_READING_TMPFILE, "el archivo de la planilla no se pudo escribir."},
      {LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED, "la biblioteca de planillas devolvió el error %1."},
      {LXW_ERROR_MEMORY_MALLOC_FAILED, "la biblioteca de planillas devolvió el error %1."},
  };
  for (const Caso& c : casos) {
    const QString t = excel::TextoError(c.error);
    // "%1" in the expected beginning is replaced with the numeric code before the comparison.
    EXPECT_TRUE(t.startsWith(Q(c.comienzo).replace(Q("%1"), QString::number(c.error)))) << c.error << " " << t.toStdString();
    // The library's own message text for the code never appears in the returned sentence.
    EXPECT_FALSE(t.contains(QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(c.error))))) << c.error;
  }
}

TEST_F(Exportar, LaTeclaExcelDeLaGrillaDeReservas) {
  VrDbGrid& g = Grilla(Q("SELECT IdReserva, Fecha, NroDocumento, Desde, Hasta, Estado, Cantidad FROM H_RESERVAS"),
                       Q("IdReserva"), 30);
  Escritorio escritorio;
  TeclaExcel(g);
  ASSERT_EQ(escritorio.abiertos.size(), 1);
  LibroLeido libro(escritorio.abiertos.first());
  ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
  const MsFlexGrid& f = g.MsFlexGrid();
  // With data present, the sheet has as many rows and columns as the grid.
  EXPECT_EQ(libro.filas, f.Rows());
  EXPECT_EQ(libro.columnas, f.Cols());
  EXPECT_EQ(libro["B1"].valor.toString(), "IdReserva");
  EXPECT_EQ(libro["B2"].tipo, "n");
  EXPECT_EQ(libro["B2"].valor.toDouble(), f.TextMatrix(1, 1).toDouble());
  // Dates as dates, shown day first; the document numbers as the grid shows them.
  const QDate desde = QDate::fromString(f.TextMatrix(1, 4), Q("dd/MM/yyyy"));
  ASSERT_TRUE(desde.isValid()) << f.TextMatrix(1, 4).toStdString();
  EXPECT_EQ(libro["E2"].tipo, "d");
  // The sheet holds a real date at midnight, while the display format keeps the day first.
  EXPECT_EQ(libro["E2"].valor.toString(), desde.toString(Qt::ISODate) + Q("T00:00:00"));
  EXPECT_EQ(libro["E2"].formato, "dd/mm/yyyy");
  EXPECT_EQ(libro["G2"].tipo, "s");
  EXPECT_EQ(libro["G2"].valor.toString(), f.TextMatrix(1, 6));
  EXPECT_TRUE(dlg_.registros().empty());
}

TEST_F(Exportar, LosPreciosDeLosArticulosSonNumeros) {
  VrDbGrid& g = Grilla(Q("SELECT ID, IdLista, IdArticulo, Precio1, Precio2, Costo FROM V_MA_PRECIOS"), Q("ID"));
  Escritorio escritorio;
  TeclaExcel(g);
  LibroLeido libro(UltimoArchivoExcel());
  ASSERT_TRUE(libro.error.isEmpty()) << libro.error.toStdString();
  const MsFlexGrid& f = g.MsFlexGrid();
  int vistas = 0;
  for (int r = 1; r < f.Rows(); ++r) {
    // Grid columns 4 to 6 become sheet columns E to G, so sheet column = c + 1 and sheet row = r +
    // 1.
    for (int c = 4; c <= 6; ++c) {
      const QString t = f.TextMatrix(r, c).trimmed();
      if (t.isEmpty()) continue;
      const auto celda = libro[LibroLeido::Nombre(r + 1, c + 1)];
      EXPECT_EQ(celda.tipo, "n") << t.toStdString();
      EXPECT_NEAR(celda.valor.toDouble(), t.toDouble(), 1e-9) << t.toStdString();
      ++vistas;
    }
  }
  // Requiring more than 30 checked cells keeps the test from passing with no prices at all.
  EXPECT_GT(vistas, 30);
}

TEST_F(Exportar, SinProgramaParaAbrirloSeAvisa) {
  GrillaSuelta s({Q("Nombre")}, {{Q("Ana")}});
  // No Escritorio object exists here, so nothing takes the file; the export reports that once,
  // with the file's native path, and keeps the file.
  ExportarExcel(s.flex, true, QString(), QString(), -1, -1, -1);  // nobody takes the file
  ASSERT_EQ(dlg_.Mensajes().size(), 1u);
  EXPECT_TRUE(dlg_.Mensajes()[0].contains(Q("no se pudo abrir"))) << dlg_.Mensajes()[0].toStdString();
  EXPECT_TRUE(dlg_.Mensajes()[0].contains(QDir::toNativeSeparators(UltimoArchivoExcel())));
  EXPECT_TRUE(QFile::exists(UltimoArchivoExcel()));
}

TEST_F(Exportar, UnArchivoQueNoSePuedeEscribirSeAvisaUnaVez) {
  QFile bloqueo(QDir(temporal_.path()).filePath(Q("no_es_carpeta")));
  ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
  bloqueo.close();
  // TEMP points below a regular file, so the folder and the workbook cannot be created there. The
  // fixture's destructor unsets the variable afterwards.
  qputenv("TEMP", (bloqueo.fileName() + Q("/dentro")).toUtf8());
  GrillaSuelta s({Q("Nombre")}, {{Q("Ana")}, {Q("Luis")}});
  Escritorio escritorio;
  ExportarExcel(s.flex, true, QString(), QString(), -1, -1, -1);
  // A single message, even though there are two rows to write.
  ASSERT_EQ(dlg_.Mensajes().size(), 1u);
  EXPECT_TRUE(dlg_.Mensajes()[0].startsWith(Q("No se pudo exportar a Excel: el archivo de la planilla no se pudo crear.")))
      << dlg_.Mensajes()[0].toStdString();
  EXPECT_FALSE(dlg_.Mensajes()[0].contains(Q("Error creating"))) << dlg_.Mensajes()[0].toStdString();
  EXPECT_FALSE(gEspera().Visible());
  EXPECT_TRUE(escritorio.abiertos.isEmpty());
  // No workbook path is reported after the failed export.
  EXPECT_TRUE(UltimoArchivoExcel().isEmpty());
}

TEST_F(Exportar, UnaCeldaFueraDeLosLimitesDeLaHojaSeAvisa) {
  // 40000 characters exceed the length the library accepts in a cell, the same kind of failure
  // that falls to the generic sentence with its number in the error-text test.
  GrillaSuelta s({Q("Nota")}, {{Q("corta")}, {QString(40000, QLatin1Char('x'))}});
  Escritorio escritorio;
  ExportarExcel(s.flex, true, QString(), QString(), -1, -1, -1);
  ASSERT_EQ(dlg_.Mensajes().size(), 1u);
  EXPECT_TRUE(dlg_.Mensajes()[0].startsWith(Q("No se pudo exportar a Excel: la biblioteca de planillas devolvió el error ")))
      << dlg_.Mensajes()[0].toStdString();
  EXPECT_FALSE(gEspera().Visible());
  EXPECT_TRUE(escritorio.abiertos.isEmpty());
  // Nothing stays behind, the unfinished file neither.
  EXPECT_TRUE(QDir(temporal_.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace

