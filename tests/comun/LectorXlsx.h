// A written workbook read back by another program: Debian's python3-openpyxl,
// run with /usr/bin/python3. Cells by their sheet name ("A1"), with type,
// value, number format, font and fill, and the column widths.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

namespace tamblor::pruebas {

struct CeldaLeida {
  QString tipo;    // "n" number, "s" text, "d" date, "f" formula; empty when the cell is blank
  QJsonValue valor;  // dates in ISO form
  QString formato;
  QString color;   // the font colour as ARGB ("FFFF0000")
  double tamano = 0;
  bool negrita = false;
  QString relleno;  // the fill colour as ARGB, empty without a fill
  QString borde;    // the left border's style ("thin"), empty without one
};

class LibroLeido {
 public:
  // Reads the file; `error` tells why it could not.
  explicit LibroLeido(const QString& archivo) {
    static const char* kLector = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
celdas = {}
for fila in ws.iter_rows():
    for c in fila:
        if c.value is None and not c.has_style:
            continue
        v = c.value
        if hasattr(v, 'isoformat'):
            v = v.isoformat()
        f = c.font
        celdas[c.coordinate] = {
            't': c.data_type if c.value is not None else '', 'v': v, 'f': c.number_format,
            'c': (f.color.rgb if f is not None and f.color is not None and isinstance(f.color.rgb, str) else ''),
            'sz': float(f.sz or 0) if f is not None else 0.0, 'b': bool(f.b) if f is not None else False,
            'r': (c.fill.fgColor.rgb if c.fill is not None and c.fill.fill_type and isinstance(c.fill.fgColor.rgb, str) else ''),
            'bo': c.border.left.style or '' if c.border is not None else ''}
anchos = {k: d.width for k, d in ws.column_dimensions.items() if d.width}
print(json.dumps({'celdas': celdas, 'anchos': anchos, 'filas': ws.max_row, 'columnas': ws.max_column}))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kLector), archivo});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
      error = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
      return;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    celdas_ = o.value(QStringLiteral("celdas")).toObject();
    anchos_ = o.value(QStringLiteral("anchos")).toObject();
    filas = o.value(QStringLiteral("filas")).toInt();
    columnas = o.value(QStringLiteral("columnas")).toInt();
  }

  CeldaLeida operator[](const QString& celda) const {
    const QJsonObject c = celdas_.value(celda).toObject();
    CeldaLeida r;
    r.tipo = c.value(QStringLiteral("t")).toString();
    r.valor = c.value(QStringLiteral("v"));
    r.formato = c.value(QStringLiteral("f")).toString();
    r.color = c.value(QStringLiteral("c")).toString();
    r.tamano = c.value(QStringLiteral("sz")).toDouble();
    r.negrita = c.value(QStringLiteral("b")).toBool();
    r.relleno = c.value(QStringLiteral("r")).toString();
    r.borde = c.value(QStringLiteral("bo")).toString();
    return r;
  }
  // The width of a column by its letter; 0 when none was set.
  double Ancho(const QString& letra) const { return anchos_.value(letra).toDouble(); }
  // The name of the cell at row r, column c (both from 1).
  static QString Nombre(int r, int c) {
    QString letras;
    for (int n = c; n > 0; n = (n - 1) / 26) letras.prepend(QChar(u'A' + (n - 1) % 26));
    return letras + QString::number(r);
  }

  QString error;
  int filas = 0, columnas = 0;

 private:
  QJsonObject celdas_, anchos_;
};

}  // namespace tamblor::pruebas
