/*
 * Keeps lookup masks in a file of fixed-length records: title, table, pipe-delimited column list
 * and condition, each blank-padded to its width, then CRLF. CrearMascaraConsultas writes the
 * default records after any whole ones already there. CamposPersonalizados scans for a table's
 * record and turns its column list into a comma list. gMascara holds the last record read and is
 * shared with other callers.
 */
#include "core/MascaraConsultas.h"

#include "core/Consultas.h"
#include "core/Globales.h"
#include "platform/Codificacion.h"
#include "datos/ComponentesDatos.h"
#include "platform/Error.h"
#include "platform/Utilidades.h"

#include <QFile>
#include <QFileInfo>

namespace tamblor {

RegistroMascara gMascara;

namespace {

// The text is encoded, truncated, then blank-padded. For example, "CLIENTES" at width 20 gives its
// 8 bytes plus 12 blanks.
QByteArray Campo(const QString& texto, int largo) {
  QByteArray b = CodificarAnsi(texto).left(largo);
  return b + QByteArray(largo - b.size(), ' ');
}

struct Defecto {
  const char* titulo;
  const char* tabla;
  const char* campos;
};

// Each column list starts and ends with '|'. The blanks in the tareas table name are stored as
// given, and lookups trim them.
constexpr Defecto kDefectos[] = {
    {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
    {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
    {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
    {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
    {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
    {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
    {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
    {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
    {"TAREAS", "V_TA_Tareas  ", "|Descripcion|IdTarea|"},
    {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
    {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
};

Error ErrorArchivo(const QFile& f) {
  return Error(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + f.fileName());
}

}  // namespace

QByteArray RegistroMascara::Bytes() const {
  QByteArray b;
  b.reserve(kLargo);
  b += Campo(Titulo, kLargoTitulo);
  b += Campo(Tabla, kLargoTabla);
  b += Campo(Campos, kLargoCampos);
  b += Campo(Condicion, kLargoCondicion);
  b += "\r\n";
  return b;
}

// Fields are read at running offsets and keep their padding blanks, so readers trim. The trailing
// CRLF is not read.
RegistroMascara RegistroMascara::DesdeBytes(const QByteArray& bytes) {
  RegistroMascara r;
  int p = 0;
  r.Titulo = DecodificarAnsi(bytes.mid(p, kLargoTitulo));
  p += kLargoTitulo;
  r.Tabla = DecodificarAnsi(bytes.mid(p, kLargoTabla));
  p += kLargoTabla;
  r.Campos = DecodificarAnsi(bytes.mid(p, kLargoCampos));
  p += kLargoCampos;
  r.Condicion = DecodificarAnsi(bytes.mid(p, kLargoCondicion));
  return r;
}

void CrearMascaraConsultas() {
  QFile f(gConsultas().gRutaMascaraConsultas);
  if (!f.open(QIODevice::ReadWrite)) throw ErrorArchivo(f);
  for (const auto& d : kDefectos) {
    RegistroMascara r;
    r.Titulo = QString::fromLatin1(d.titulo).trimmed();
    r.Tabla = QString::fromLatin1(d.tabla);
    r.Campos = QString::fromLatin1(d.campos).trimmed();
    r.Condicion = QString();
    // After the last whole record: stray bytes of a broken one are overwritten.
    const qint64 numero = f.size() / RegistroMascara::kLargo + 1;
    if (!f.seek((numero - 1) * RegistroMascara::kLargo)) throw ErrorArchivo(f);
    const QByteArray b = r.Bytes();
    if (f.write(b) != b.size()) throw ErrorArchivo(f);
  }
  if (!f.flush()) throw ErrorArchivo(f);
  f.close();
}

// campos is left as the caller passed it unless a record matches; a blank result becomes "*". A
// record for VT_CLIENTES, "|RAZON_SOCIAL|CODIGO|CONTACTO|" plus padding, gives
// "RAZON_SOCIAL,CODIGO,CONTACTO" with first column RAZON_SOCIAL.
void CamposPersonalizados(const QString& tabla, QString& campos, QString& primerCampo) {
  primerCampo.clear();
  const QString ruta = gConsultas().gRutaMascaraConsultas;
  if (ExisteArchivo(ruta)) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) throw ErrorArchivo(f);
    const QString buscada = tabla.trimmed();
    const bool esStk = buscada.compare(QStringLiteral("STK_MA_ARTICULOS"), Qt::CaseInsensitive) == 0;
    const bool esArticulos = buscada.compare(QStringLiteral("V_MA_ARTICULOS"), Qt::CaseInsensitive) == 0;

    auto armar = [&] {
      QString lista = gMascara.Campos;
      if (esStk || esArticulos) {
        const QString prefijo = esStk ? QStringLiteral(",STK_MA_ARTICULOS.") : QStringLiteral(",V_MA_ARTICULOS.");
        lista = gUtil().NormalizarLista(lista.trimmed());
        if (lista.endsWith(u'|')) lista.chop(1);
        lista = lista.replace(u'|', prefijo).trimmed();
      } else {
        lista = lista.replace(u'|', u',').trimmed();
      }
      if (lista.startsWith(u',')) lista.remove(0, 1);
      if (lista.endsWith(u',')) lista.chop(1);
      campos = lista;
      // A single column has no comma: it is the first column itself.
      const qsizetype coma = campos.indexOf(u',');
      primerCampo = coma < 0 ? campos : campos.left(coma);
    };

    for (;;) {
      const QByteArray b = f.read(RegistroMascara::kLargo);
      // A short read ends the scan, so a broken trailing record is never parsed.
      if (b.size() < RegistroMascara::kLargo) break;
      gMascara = RegistroMascara::DesdeBytes(b);
      // The table name goes through QuitarCaracteres with characters 0 and 255 before it is
      // compared.
      gMascara.Tabla = gUtil().QuitarCaracteres(gMascara.Tabla, QString(QChar(0)), QString(QChar(255)));
      const QString tablaRegistro = gMascara.Tabla.trimmed();
      if (tablaRegistro.compare(buscada, Qt::CaseInsensitive) == 0) {
        armar();
        break;
      }
      // For STK_MA_ARTICULOS a V_MA_ARTICULOS record also serves, prefixed with STK_MA_ARTICULOS.
      // Whichever of the two comes first in the file wins.
      if (esStk && tablaRegistro.compare(QStringLiteral("V_MA_ARTICULOS"), Qt::CaseInsensitive) == 0) {
        armar();
        campos += gMostrarStockenConsultas ? QStringLiteral(",Deposito,Stock,PuntoPedido")
                                           : QStringLiteral(",Deposito");
        break;
      }
    }
    f.close();
  }
  if (campos.trimmed().isEmpty()) campos = QStringLiteral("*");
}

// Existing here means not a folder and openable for reading. An empty path is false.
bool ExisteArchivo(const QString& ruta) {
  if (ruta.isEmpty()) return false;
  QFile f(ruta);
  if (QFileInfo(ruta).isDir()) return false;
  const bool ok = f.open(QIODevice::ReadOnly);
  f.close();
  return ok;
}

}  // namespace tamblor
