/*
 * Implements the utility component's text, number, date-picking, code, path and error helpers. The
 * three number readers share LeerNumero. It turns loosely written text into a plain
 * "-digits.digits" form that the Moneda, whole-number and double conversions then read. Encriptar
 * and Desencriptar share Mezclar, whose XOR undoes itself, so one routine both hides and restores.
 * The date pickers and TratarError show their dialogs through dialogos().
 */
#include "platform/Utilidades.h"

#include "platform/Dialogos.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace tamblor {

namespace {

// The number at the start of the text in plain form: an optional "-",
// digits and at most one "." ("-1234.56"). Nothing when there is no digit.
std::optional<QString> LeerNumero(const QString& texto) {
  const QString t = texto.trimmed();
  int i = 0;
  const int n = static_cast<int>(t.size());
  bool negativo = false;
  auto saltarBlancos = [&] {
    while (i < n && t[i].isSpace()) ++i;
  };
  saltarBlancos();
  // A "$" may come before or after the sign: "$-12", "-$12" and "- $ 12" all read as -12.
  if (i < n && t[i] == u'$') {
    ++i;
    saltarBlancos();
  }
  if (i < n && (t[i] == u'-' || t[i] == u'+')) {
    negativo = t[i] == u'-';
    ++i;
    saltarBlancos();
  }
  if (i < n && t[i] == u'$') {
    ++i;
    saltarBlancos();
  }
  QString tramo;
  // Digits and both separators are gathered until the first other character, so "12abc" reads as
  // 12.
  for (; i < n; ++i) {
    const QChar c = t[i];
    if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',') {
      tramo += c;
    } else {
      break;
    }
  }
  // Separators after the last digit belong to no number ("12." is 12).
  while (!tramo.isEmpty() && !tramo.back().isDigit()) tramo.chop(1);
  bool hayDigito = false;
  for (QChar c : tramo) hayDigito = hayDigito || c.isDigit();
  if (!hayDigito) return std::nullopt;

  const int puntos = static_cast<int>(tramo.count(u'.'));
  const int comas = static_cast<int>(tramo.count(u','));
  int posDecimal = -1;
  // With both separators the later one is decimal. In "1,234.56" the last "," is at 1 and the last
  // "." is at 5, so position 5 becomes the point and the result is "1234.56". When one kind
  // repeats and the other is absent, posDecimal stays -1 and every separator is dropped.
  if (puntos > 0 && comas > 0) {
    posDecimal = static_cast<int>(std::max(tramo.lastIndexOf(u'.'), tramo.lastIndexOf(u',')));
  } else if (puntos == 1) {
    posDecimal = static_cast<int>(tramo.indexOf(u'.'));
  } else if (comas == 1) {
    posDecimal = static_cast<int>(tramo.indexOf(u','));
  }
  QString limpio;
  for (int k = 0; k < tramo.size(); ++k) {
    const QChar c = tramo[k];
    if (k == posDecimal) {
      limpio += u'.';
    } else if (c.isDigit()) {
      limpio += c;
    }
  }
  if (limpio.startsWith(u'.')) limpio.prepend(u'0');
  if (negativo) limpio.prepend(u'-');
  return limpio;
}

// Hides a text without making it unreadable to the program: each UTF-8 byte
// mixed with a running key, written as hexadecimal after a marker.
constexpr char kMarcaCifrado = '~';
// The key is a setting (environment TAMBLOR_CLAVE_CIFRADO) with a built-in
// default; the settings file cannot hold the key of its own values.
QByteArray ClaveMezcla() {
  const QByteArray entorno = qgetenv("TAMBLOR_CLAVE_CIFRADO");
  return entorno.isEmpty() ? QByteArrayLiteral("T4mbl0r!Pl3nm0r") : entorno;
}

// Byte i is XORed with key byte i modulo the key length and with (i*37+11) & 0xFF: that term is 11
// at i = 0 and 48 at i = 1. Running the routine twice gives the original bytes back.
QByteArray Mezclar(QByteArray datos) {
  const QByteArray clave = ClaveMezcla();
  for (qsizetype i = 0; i < datos.size(); ++i) {
    const auto k = static_cast<unsigned char>(clave[i % clave.size()]) ^ static_cast<unsigned char>((i * 37 + 11) & 0xFF);
    datos[i] = static_cast<char>(static_cast<unsigned char>(datos[i]) ^ k);
  }
  return datos;
}

}  // namespace

QString Utilidades::RecortarTexto(const QString& texto, int largo) const {
  // A zero or negative length gives the empty text; a length beyond the text keeps all of it.
  if (largo <= 0) return {};
  return texto.left(largo);
}

Moneda Utilidades::ValorMoneda(const QString& texto) const {
  const auto numero = LeerNumero(texto);
  // Text with no number, or a number beyond Moneda's range, gives zero.
  if (!numero) return {};
  return Moneda::DesdeTexto(*numero).value_or(Moneda{});
}

int64_t Utilidades::ValorEntero(const QString& texto) const {
  const auto numero = LeerNumero(texto);
  if (!numero) return 0;
  const bool negativo = numero->startsWith(u'-');
  const QString sinSigno = negativo ? numero->mid(1) : *numero;
  const int punto = static_cast<int>(sinSigno.indexOf(u'.'));
  const QString entera = punto < 0 ? sinSigno : sinSigno.left(punto);
  const QString fraccion = punto < 0 ? QString() : sinSigno.mid(punto + 1);
  bool ok = false;
  qulonglong valor = entera.toULongLong(&ok);
  // Values above INT64_MAX - 1 give 0, which leaves room for the rounding step to add one.
  if (!ok || valor > static_cast<qulonglong>(INT64_MAX) - 1) return 0;
  // Halves go to the even neighbour.
  if (!fraccion.isEmpty()) {
    const QChar primera = fraccion[0];
    bool restoCero = true;
    for (int k = 1; k < fraccion.size(); ++k) restoCero = restoCero && fraccion[k] == u'0';
    // Only the fraction's digits decide: "2.5" stays 2, "3.5" becomes 4, "2.51" becomes 3 because
    // a non-zero digit follows the 5, and "2.49" stays 2.
    if (primera > u'5' || (primera == u'5' && (!restoCero || valor % 2 == 1))) ++valor;
  }
  const auto r = static_cast<int64_t>(valor);
  return negativo ? -r : r;
}

double Utilidades::ValorDoble(const QString& texto) const {
  const auto numero = LeerNumero(texto);
  if (!numero) return 0.0;
  return numero->toDouble();
}

Variante Utilidades::ValorNoNulo(const Variante& valor) const { return valor.EsNulo() ? Variante() : valor; }

int Utilidades::ContarPalabras(const QString& texto) const {
  // Splitting on whitespace runs and skipping empty parts gives 0 for empty or all-blank text.
  return static_cast<int>(texto.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
}

QString Utilidades::QuitarCaracteres(const QString& texto, const QString& c1, const QString& c2,
                                     const QString& c3) const {
  QString r = texto;
  for (const QString* c : {&c1, &c2, &c3}) {
    // Each argument is removed as a whole substring, not as a set of characters; empty arguments
    // are skipped.
    if (!c->isEmpty()) r.remove(*c, Qt::CaseSensitive);
  }
  return r;
}

QString Utilidades::Reemplazar(const QString& texto, const QString& buscar, const QString& reemplazo) const {
  if (buscar.isEmpty()) return texto;
  QString r = texto;
  return r.replace(buscar, reemplazo, Qt::CaseInsensitive);
}

bool Utilidades::SeleccionarFecha(QDateTime& fecha) const {
  QDialog dlg;
  dlg.setObjectName(QStringLiteral("FrmCalendario"));
  dlg.setWindowTitle(QStringLiteral("Seleccione la fecha"));
  auto* calendario = new QCalendarWidget(&dlg);
  calendario->setObjectName(QStringLiteral("Calendario"));
  calendario->setGridVisible(true);
  calendario->setSelectedDate(fecha.isValid() ? fecha.date() : QDate::currentDate());
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
  botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  QObject::connect(botones, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(botones, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  // Activating a day by double-click or Enter accepts the dialog as the OK button does.
  QObject::connect(calendario, &QCalendarWidget::activated, &dlg, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(calendario);
  layout->addWidget(botones);

  if (dialogos().MostrarModal(dlg) != QDialog::Accepted) return false;
  // Only the date changes: the time of a valid input is kept, and an invalid input gives midnight.
  const QTime hora = fecha.isValid() ? fecha.time() : QTime(0, 0);
  fecha = QDateTime(calendario->selectedDate(), hora);
  return true;
}

bool Utilidades::SeleccionarFecha(QString& fecha) const {
  const QString formato = QStringLiteral("dd/MM/yyyy");
  // Unreadable text gives an invalid date, so the calendar opens on today; on acceptance the text
  // is rewritten in dd/MM/yyyy.
  QDateTime f(QDate::fromString(fecha.trimmed(), formato), QTime(0, 0));
  if (!SeleccionarFecha(f)) return false;
  fecha = f.date().toString(formato);
  return true;
}

void Utilidades::PrepararFormulario(QWidget* formulario, bool flag) const {}

QString Utilidades::FormatearCodigo(const QString& codigo, int ancho) const {
  if (ancho <= 0) ancho = kAnchoCodigo;
  const QString t = codigo.trimmed();
  if (t.isEmpty()) return t;
  for (QChar c : t) {
    if (c < u'0' || c > u'9') return t;
  }
  // rightJustified does not cut: "12" at width 4 gives "  12", while "12345" comes back as
  // "12345".
  return t.rightJustified(ancho, u' ');
}

int Utilidades::TratarError(const Error& error, int botones, const QString& rutina) const {
  // A negative value means no buttons were given; the critical icon is also added whenever none of
  // the 0x70 bits are set.
  if (botones < 0) botones = mb::AbortRetryIgnore | mb::Critical;
  if ((botones & 0x70) == 0) botones |= mb::Critical;
  // The message is "Error N° <number>", the description on the next line, then the trimmed routine
  // after a blank line when one is given.
  QString texto = QStringLiteral("Error N° %1\n%2").arg(error.Numero()).arg(error.Descripcion());
  if (!rutina.trimmed().isEmpty()) texto += QStringLiteral("\n\nRutina: %1").arg(rutina.trimmed());
  return dialogos().Mensaje(texto, botones, kTituloError);
}

QString Utilidades::Encriptar(const QString& texto) const {
  if (texto.isEmpty()) return {};
  // The stored form is "~" followed by two upper-case hexadecimal digits per UTF-8 byte, so a
  // one-byte text gives three characters.
  return QLatin1Char(kMarcaCifrado) + QString::fromLatin1(Mezclar(texto.toUtf8()).toHex().toUpper());
}

QString Utilidades::Desencriptar(const QString& texto) const {
  // Text shorter than three characters, without the marker, or with an odd count of hexadecimal
  // digits is taken as plain and returned as is.
  if (texto.size() < 3 || texto[0] != QLatin1Char(kMarcaCifrado) || (texto.size() - 1) % 2 != 0) return texto;
  const QString hex = texto.mid(1);
  for (QChar c : hex) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'))) return texto;
  }
  const QByteArray claro = Mezclar(QByteArray::fromHex(hex.toLatin1()));
  auto decodificador = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString r = decodificador(claro);
  // Bytes that are not valid UTF-8 after unmixing also mean the text was not in the stored form.
  if (decodificador.hasError()) return texto;
  return r;
}

QString Utilidades::NormalizarRuta(const QString& carpeta) const {
  QString r = carpeta.trimmed();
  if (r.isEmpty()) return r;
  r.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
  return r;
}

QString Utilidades::ReemplazarTexto(const QString& texto, const QString& buscar, const QString& reemplazo) const {
  return Reemplazar(texto, buscar, reemplazo);
}

QString Utilidades::NormalizarLista(const QString& lista) const {
  QString r = lista;
  r.remove(QChar(0));
  r.remove(QChar(255));
  // For " a | b |", the trimmed split gives "a ", " b " and an empty last part, which join back as
  // "a|b|".
  QStringList nombres = r.trimmed().split(QLatin1Char('|'));
  for (QString& nombre : nombres) nombre = nombre.trimmed();
  return nombres.join(QLatin1Char('|'));
}

}  // namespace tamblor
