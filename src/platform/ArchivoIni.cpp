/*
 * Reads one value from an INI settings file. It resolves the path, decodes the whole file to text,
 * then scans the lines for the wanted section and key. Nothing is cached, so every call opens and
 * reads the file again.
 */
#include "platform/ArchivoIni.h"

#include "platform/Codificacion.h"
#include "platform/Programa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace tamblor {

namespace {

// Backslashes become slashes, and a name still without a slash is appended to CarpetaPrograma().
// So conf.ini becomes CarpetaPrograma() plus conf.ini, while C:\x\conf.ini becomes C:/x/conf.ini.
QString RutaArchivo(const QString& archivo) {
  QString nombre = archivo.trimmed();
  nombre.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!nombre.contains(QLatin1Char('/'))) return CarpetaPrograma() + nombre;
  return nombre;
}

// Settings files are written by hand or by older tools: UTF-8 when the bytes
// are valid UTF-8, the single-byte code page otherwise.
QString DecodificarTexto(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  // The decoder is stateless, so the whole buffer is checked in one pass; one invalid sequence
  // anywhere sends the entire file to the code page.
  auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString texto = utf8(bytes);
  if (!utf8.hasError()) return texto;
  return DecodificarAnsi(bytes);
}

}  // namespace

QString ArchivoIni::LeerValor(const QString& archivo, const QString& seccion, const QString& clave,
                              const QString& defecto) const {
  if (archivo.trimmed().isEmpty()) return defecto;
  QFile f(RutaArchivo(archivo));
  if (!f.open(QIODevice::ReadOnly)) return defecto;
  const QString texto = DecodificarTexto(f.readAll());

  const QString seccionBuscada = seccion.trimmed();
  const QString claveBuscada = clave.trimmed();
  bool enSeccion = false;
  for (QStringView linea : QStringView(texto).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
    linea = linea.trimmed();
    if (linea.isEmpty() || linea.startsWith(u';')) continue;
    // A header without a closing bracket takes the rest of the line as its name. Each header
    // resets enSeccion, so a section named twice is searched in both places, and keys before the
    // first header are never read.
    if (linea.startsWith(u'[')) {
      const qsizetype cierre = linea.indexOf(u']');
      const QStringView nombre = cierre < 0 ? linea.mid(1) : linea.mid(1, cierre - 1);
      enSeccion = nombre.trimmed().compare(seccionBuscada, Qt::CaseInsensitive) == 0;
      continue;
    }
    if (!enSeccion) continue;
    const qsizetype igual = linea.indexOf(u'=');
    if (igual < 0) continue;
    if (linea.left(igual).trimmed().compare(claveBuscada, Qt::CaseInsensitive) != 0) continue;
    QStringView valor = linea.mid(igual + 1).trimmed();
    // A lone quote, or a quote on one side only, stays in the value.
    if (valor.size() >= 2 && valor.startsWith(u'"') && valor.endsWith(u'"')) valor = valor.mid(1, valor.size() - 2);
    return valor.toString();
  }
  return defecto;
}

}  // namespace tamblor
