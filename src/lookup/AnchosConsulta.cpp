/*
 * Reads and writes the per-table column widths of a lookup in a text file inside a given folder,
 * and derives control sizes from the widths. Lineas splits the file into key and widths pairs
 * through Campos. LeerAnchos applies the lines that match a table to the caller's vector.
 * GrabarAnchosArchivo rebuilds the whole file, writes it to an auxiliary copy first and then
 * renames the copy over the original. CalcularDisposicion uses no file.
 */
#include "lookup/AnchosConsulta.h"

#include "platform/Codificacion.h"
#include "platform/Componentes.h"
#include "platform/Error.h"
#include "platform/Utilidades.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <utility>

namespace tamblor {

namespace {

// The two fields of a line as sequential output writes them: each between
// double quotes, separated by a comma. Unquoted fields are read too.
std::pair<QString, QString> Campos(const QString& linea) {
  // Example: "CLIENTES","1200|800|" gives ("CLIENTES", "1200|800|"). A quote toggles quoting,
  // commas inside quotes stay, and the quotes themselves are dropped; only the first two fields
  // are kept, and a missing second field is empty.
  QStringList campos;
  QString actual;
  bool comillas = false;
  for (QChar c : linea) {
    if (c == u'"') {
      comillas = !comillas;
    } else if (c == u',' && !comillas) {
      campos << actual.trimmed();
      actual.clear();
    } else {
      actual += c;
    }
  }
  campos << actual.trimmed();
  return {campos.value(0), campos.value(1)};
}

std::vector<std::pair<QString, QString>> Lineas(const QString& ruta) {
  std::vector<std::pair<QString, QString>> lineas;
  QFile f(ruta);
  // A file that cannot be opened raises error 53 with its path.
  if (!f.open(QIODevice::ReadOnly)) throw Error(53, QStringLiteral("No se encontró el archivo: ") + ruta);
  const QString texto = DecodificarAnsi(f.readAll());
  for (const QString& l : texto.split(u'\n')) {
    QString linea = l;
    // CRLF lines lose their carriage return; lines that are blank after trimming are skipped.
    if (linea.endsWith(u'\r')) linea.chop(1);
    if (linea.trimmed().isEmpty()) continue;
    lineas.push_back(Campos(linea));
  }
  return lineas;
}

QByteArray Linea(const QString& tabla, const QString& anchos) {
  return CodificarAnsi(u'"' + tabla + QStringLiteral("\",\"") + anchos + u'"') + "\r\n";
}

}  // namespace

void LeerAnchos(const QString& carpeta, const QString& tabla, std::vector<double>& anchos) {
  const QString ruta = gUtil().NormalizarRuta(carpeta) + kArchivoAnchos;
  if (!QFile::exists(ruta)) return;
  // Every line whose key matches is applied in file order, so a later line overwrites the widths
  // of an earlier one.
  for (const auto& [clave, valores] : Lineas(ruta)) {
    if (clave.compare(tabla, Qt::CaseInsensitive) != 0) continue;
    QString resto = valores;
    // Example: "1200|800|" read into three columns sets the first two, finds no third "|", and
    // returns with the third width unchanged; later lines are then not applied.
    for (double& ancho : anchos) {
      const qsizetype p = resto.indexOf(u'|');
      // A line with fewer widths than columns ends the reading.
      if (p < 0) return;
      ancho = gUtil().ValorMoneda(resto.left(p)).ADouble();
      resto = resto.mid(p + 1);
    }
  }
}

void GrabarAnchosArchivo(const QString& carpeta, const QString& tabla, const std::vector<double>& anchos) {
  const QString base = gUtil().NormalizarRuta(carpeta);
  const QString ruta = base + kArchivoAnchos;
  const QString copia = base + kArchivoAnchosAux;

  QByteArray contenido;
  // The lines of other tables are kept in their order, each line of `tabla` is dropped, and its
  // new line goes last.
  if (QFile::exists(ruta))
    for (const auto& [clave, valores] : Lineas(ruta))
      if (clave.compare(tabla, Qt::CaseInsensitive) != 0) contenido += Linea(clave, valores);
  QString texto;
  // Whole twips: the file reads back the same on any machine.
  for (double a : anchos) texto += QString::number(static_cast<long long>(std::llround(a))) + u'|';
  contenido += Linea(tabla, texto);

  QFile f(copia);
  // Success needs all three steps: the file opened, every byte written, and the flush.
  const bool escrito = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenido) == contenido.size() &&
                       f.flush();
  f.close();
  if (!escrito) {
    // An incomplete copy is deleted, so the original file is left alone and no half-written copy
    // remains.
    QFile::remove(copia);
    throw Error(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + copia);
  }
  // The copy takes the file's place in one step; the old file stays until then.
  if (std::rename(QFile::encodeName(copia).constData(), QFile::encodeName(ruta).constData()) != 0) {
    QFile::remove(copia);
    throw Error(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + ruta);
  }
}

// Example: widths {1000, 2000} and a screen of 12000 give lefts {0, 1000}, boxes {950, 1950},
// lista 3360, campos 3360, barra 3000, maxBarra round(3840*0.6)=2304, and formulario 3640 because
// 3720 < 12000.
Disposicion CalcularDisposicion(const std::vector<double>& anchos, double pantalla) {
  Disposicion d;
  double total = 0;
  for (double a : anchos) {
    d.izquierdas.push_back(total);
    d.anchosCajas.push_back(a - 50);
    total += a;
  }
  d.lista = total + 360;
  d.campos = std::nearbyint(total) + 360;
  d.barra = total;
  // Fields wider than 32700 cap the scroll maximum at 32700 instead of scaling it.
  d.maxBarra = d.campos > 32700 ? 32700 : static_cast<int>(std::nearbyint((d.campos + 480) * 0.6));
  // A list that does not fit on the screen gives a dialog 480 narrower than the screen.
  d.formulario = d.lista + 360 < pantalla ? d.lista + 280 : pantalla - 480;
  return d;
}

}  // namespace tamblor
