// Translations kept by shape: every statement translates to exactly what a
// translation made anew gives, whether its shape's mould served it or not,
// and a mould made under one context never serves another.
#include "tsql/TraductorArbol.h"
#include "tsql/TraductorTSql.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace tamblor {
namespace {

// Every field of a translation, as one text.
QString Describir(const ResultadoTraduccion& r) {
  // Describir writes every field of a translation into one text, so two translations compare equal
  // only when all of them match.
  QStringList d;
  // The native code is part of the text, so a failure served from any kept answer must also carry
  // the same number as a fresh failure.
  d << QStringLiteral("error=%1 (%2)").arg(r.error).arg(r.errorNativo);
  // Each statement adds two lines: one with its class, SQL, arguments and index lists, and one
  // with its types.
  for (const SentenciaSqlite& s : r.sentencias) {
    // g, n, f and t collect guardas, sinNombre, fechas and tipos as text, joined with commas
    // below.
    QStringList g, n, f, t;
    for (int x : s.guardas) g << QString::number(x);
    for (int x : s.sinNombre) n << QString::number(x);
    for (int x : s.fechas) f << QString::number(x);
    // Each TipoSql is written as base:largo:unicode:precision:escala:colacion with base cast to
    // int. A type that differs only in its collation, such as "BINARY" against an empty one, still
    // changes the text.
    for (const TipoSql& x : s.tipos)
      t << QStringLiteral("%1:%2:%3:%4:%5:%6")
               .arg(static_cast<int>(x.base))
               .arg(x.largo)
               .arg(x.unicode)
               .arg(x.precision)
               .arg(x.escala)
               .arg(x.colacion);
    // The multi-argument arg fills %2 to %9 in one pass, so a "%" inside the SQL or an argument is
    // not read again as a marker. Arguments are joined with "|" so their boundaries show.
    d << QStringLiteral("clase=%1 sql=[%2] argumentos=[%3] original=[%4] condicion=[%5] guardas=[%6] bases=[%7] "
                        "sinNombre=[%8] fechas=[%9]")
             .arg(static_cast<int>(s.clase))
             .arg(s.sql, s.argumentos.join(u'|'), s.original, s.condicion, g.join(u','), s.bases.join(u','),
                  n.join(u','), f.join(u','))
      << QStringLiteral("tipos=[%1]").arg(t.join(u','));
  }
  // One field group per line, so a failing EXPECT_EQ shows which statement's line differs.
  return d.join(u'\n');
}

// Statements of one shape (they differ in their literals' values), and
// whether all but the first must come from the shape's mould.
struct Familia {
  // Name printed with every failure of the family.
  const char* nombre;
  // The statements share one shape and differ in literal values. The first one met makes the
  // mould.
  std::vector<const char*> sentencias;
  // When true, all but the first statement must be served by the mould. When false, only equality
  // with a fresh translation is checked, as for families mixing shapes or values whose translation
  // depends on what they read as.
  bool molde;
};

// The families are built once, on the first call, and returned by reference, so every test that
// walks them sees the same list in the same order.
const std::vector<Familia>& Familias() {
  // Families marked false hold values that change the translation, such as digits that read as a
  // date, numbers past INT or BIGINT, or texts that fail or carry no shape. Only their agreement
  // with a translation made anew is tested.
  static const std::vector<Familia> f = {
      // The program's own statements.
      {"alta de huésped",
       {"INSERT INTO H_HUESPED (NroDocumento,Nombre,Telefonos,Domicilio,Localidad,CPostal,email) VALUES "
        "('T1','PEREZ GOMEZ, JUAN 1','0341-4445566','Calle 1','ROSARIO','2000','juan1@correo.com.ar')",
        "INSERT INTO H_HUESPED (NroDocumento,Nombre,Telefonos,Domicilio,Localidad,CPostal,email) VALUES "
        "('T2','O''BRIEN, ANA','011-4000000','Av. Siempre Viva 742','SANTA FE','3000','ana@correo.com.ar')",
        "INSERT INTO H_HUESPED (NroDocumento,Nombre,Telefonos,Domicilio,Localidad,CPostal,email) VALUES "
        "('T3','MUÑOZ, JOSÉ','4445566 int. 2','Calle 3 - piso 2','CÓRDOBA','5000','jose@correo.com.ar')"},
       true},
      {"cambio de huésped",
       {"UPDATE H_HUESPED SET Nombre = 'PEREZ GOMEZ, JUAN 1',Telefonos = '0341-4445566',Domicilio = 'Calle Nueva "
        "1',Localidad = 'ROSARIO',CPostal = '2000',email = 'juan1@correo.com.ar'  Where nrodocumento = 'T1'",
        "UPDATE H_HUESPED SET Nombre = 'ZAPATA, LUIS',Telefonos = '(0341) 155-123456',Domicilio = 'Ruta 9 km "
        "300',Localidad = 'FUNES',CPostal = '2132',email = 'luis@correo.com.ar'  Where nrodocumento = 'T2'",
        "UPDATE H_HUESPED SET Nombre = 'A',Telefonos = 'sin teléfono',Domicilio = 'S/N',Localidad = 'X',CPostal = "
        "'9999',email = '-'  Where nrodocumento = '30-12345678-9'"},
       true},
      // The editor's locked read and the transaction runner's batch, with
      // documents and telephones of digits alone.
      {"lectura para grabar",
       {"SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '30123456'",
        "SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '45678901'",
        "SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '4567'"},
       true},
      {"lectura para grabar con CUIT",
       {"SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '20301234567'",
        "SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '27123456784'",
        "SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '30999999998'"},
       true},
      {"cambio por el ejecutor de transacciones",
       {"BEGIN TRANSACTION \r\r\rUPDATE H_HUESPED SET Nombre = Null,Telefonos = '3414445566',Domicilio = '' "
        "Where nrodocumento = '30123456'\r",
        "BEGIN TRANSACTION \r\r\rUPDATE H_HUESPED SET Nombre = Null,Telefonos = '2214000000',Domicilio = '' "
        "Where nrodocumento = '45678901'\r",
        "BEGIN TRANSACTION \r\r\rUPDATE H_HUESPED SET Nombre = Null,Telefonos = '2990000000',Domicilio = '' "
        "Where nrodocumento = '1234'\r"},
       true},
      {"alta por el ejecutor de transacciones",
       {"BEGIN TRANSACTION \r\r\rINSERT INTO H_HUESPED (NroDocumento,Nombre,Telefonos) VALUES "
        "('30123456','PEREZ, JUAN','3414445566')\r",
        "BEGIN TRANSACTION \r\r\rINSERT INTO H_HUESPED (NroDocumento,Nombre,Telefonos) VALUES "
        "('45678901','GOMEZ, ANA','2614000000')\r",
        "BEGIN TRANSACTION \r\r\rINSERT INTO H_HUESPED (NroDocumento,Nombre,Telefonos) VALUES "
        "('12345678','A','3514000001')\r"},
       true},
      // Digits that are a date 'yyyymmdd' keep their text; beside them, the
      // same shapes with digits that are not one.
      {"documentos que son fechas",
       {"SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '19991231'",
        "SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '20000101'",
        "SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '30000101'",
        "SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '17520101'",
        "SELECT * FROM H_HUESPED WITH (UPDLOCK, HOLDLOCK) WHERE nrodocumento = '20261332'",
        "SELECT * FROM R WHERE Desde = '20261213'", "SELECT * FROM R WHERE Desde = '20261313'",
        "SELECT * FROM R WHERE Desde = '30000000'", "SELECT * FROM R WHERE Desde >= '20261213'",
        "SELECT * FROM R WHERE Desde >= '99999999'", "SELECT * FROM R WHERE Desde >= '12345678'",
        "UPDATE R SET Desde = '20261213' WHERE Numero = '20270101'",
        "UPDATE R SET Desde = '20261299' WHERE Numero = '30270101'",
        "UPDATE R SET Desde = '20261213' WHERE Numero = '123456789012'",
        "INSERT INTO R (Desde, Numero) VALUES ('20261213', '20261214')",
        "INSERT INTO R (Desde, Numero) VALUES ('30000000', '40000000')",
        "INSERT INTO R (Desde, Numero) VALUES ('2026121312', '202612131')"},
       false},
      {"baja de huésped",
       {"DELETE FROM H_HUESPED Where nrodocumento = 'T1'", "DELETE FROM H_HUESPED Where nrodocumento = 'X-77'",
        "DELETE FROM H_HUESPED Where nrodocumento = 'Ñ'"},
       true},
      {"reservas activas",
       {"SELECT * FROM VT_RESERVAS WHERE NRODOCUMENTO='T1' AND (ESTADO<>'CE' AND ESTADO<>'CA') AND FINALIZADA=0",
        "SELECT * FROM VT_RESERVAS WHERE NRODOCUMENTO='Z9' AND (ESTADO<>'XX' AND ESTADO<>'YY') AND FINALIZADA=0"},
       true},
      {"página de la grilla",
       {"SELECT TOP 50 * FROM H_HUESPED WHERE NroDocumento NOT IN (SELECT TOP 100 NroDocumento FROM H_HUESPED "
        "WHERE Nombre LIKE 'PE%' ORDER BY Nombre) AND Nombre LIKE 'PE%' ORDER BY Nombre",
        "SELECT TOP 20 * FROM H_HUESPED WHERE NroDocumento NOT IN (SELECT TOP 40 NroDocumento FROM H_HUESPED "
        "WHERE Nombre LIKE 'GO%' ORDER BY Nombre) AND Nombre LIKE 'GO%' ORDER BY Nombre"},
       false},
      // Literals of every kind.
      {"N'...'",
       {"INSERT INTO T (A, B) VALUES (N'José', N'Ñandú')", "INSERT INTO T (A, B) VALUES (N'x', N'O''Hara')",
        "INSERT INTO T (A, B) VALUES ('x', N'y')"},
       false},
      {"números con y sin decimales",
       {"UPDATE T SET Precio = 12.50, Cantidad = 3 WHERE Id = 7", "UPDATE T SET Precio = 99.99, Cantidad = 40 WHERE Id = 8",
        "UPDATE T SET Precio = 0.50, Cantidad = 1 WHERE Id = 2147483647",
        "UPDATE T SET Precio = 1.5, Cantidad = 3 WHERE Id = 7", "UPDATE T SET Precio = 12.50, Cantidad = 0 WHERE Id = 7",
        "UPDATE T SET Precio = 0.00, Cantidad = 3 WHERE Id = 0",
        "UPDATE T SET Precio = 012.50, Cantidad = 03 WHERE Id = 2147483648",
        "UPDATE T SET Precio = 12., Cantidad = .5 WHERE Id = 9223372036854775807",
        "UPDATE T SET Precio = 12.5000000000000000001, Cantidad = 99999999999999999999 WHERE Id = 9223372036854775808"},
       false},
      {"negativos",
       {"SELECT * FROM T WHERE Saldo < -5", "SELECT * FROM T WHERE Saldo < -123",
        "SELECT * FROM T WHERE Saldo < -2147483648", "SELECT * FROM T WHERE Saldo < -9223372036854775808",
        "SELECT * FROM T WHERE Saldo < -1.25", "SELECT * FROM T WHERE Saldo < +7", "UPDATE T SET A = -1, B = - 2 WHERE Id = -3"},
       false},
      {"1E3",
       {"UPDATE T SET F = 1E3 WHERE Id = 1", "UPDATE T SET F = 2.5E-3 WHERE Id = 2", "UPDATE T SET F = 1e308 WHERE Id = 3"},
       false},
      {"0x..", {"INSERT INTO T (B) VALUES (0x1F)", "INSERT INTO T (B) VALUES (0xABCD)", "INSERT INTO T (B) VALUES (0x)"}, false},
      {"NULL", {"UPDATE T SET A = NULL WHERE Id = 3", "UPDATE T SET A = NULL WHERE Id = 4", "INSERT INTO T (A, B) VALUES (NULL, 'x')"}, false},
      {"fechas",
       {"SELECT * FROM R WHERE Desde = '13/12/2026'", "SELECT * FROM R WHERE Desde = '01/01/2027'",
        "SELECT * FROM R WHERE Desde = 'no es fecha'", "SELECT * FROM R WHERE Desde = '20261213'",
        "SELECT * FROM R WHERE Desde = '2026-12-13'", "SELECT * FROM R WHERE Desde = '13/12/2026 10:30'",
        "SELECT * FROM R WHERE Desde <> '13.12.2026'", "SELECT * FROM R WHERE '13/12/2026' = Desde",
        "SELECT * FROM R WHERE Desde >= '20261213' AND Hasta < '20270101'",
        "SELECT * FROM R WHERE Desde BETWEEN '01/12/2026' AND '31/12/2026'", "INSERT INTO R (Desde) VALUES ('13/12/2026')",
        "UPDATE R SET Desde = '13/12/2026' WHERE IdReserva = 5", "UPDATE R SET Desde = '14/12/2026' WHERE IdReserva = 6"},
       false},
      {"CAST y CONVERT",
       {"SELECT CAST('12' AS INT), CONVERT(VARCHAR(10), Desde, 103) FROM R WHERE IdReserva = 5",
        "SELECT CAST('13' AS INT), CONVERT(VARCHAR(10), Desde, 112) FROM R WHERE IdReserva = 6",
        "UPDATE T SET A = CAST(5 AS VARCHAR(3)) WHERE Id = 1", "UPDATE T SET A = CAST(500 AS VARCHAR(3)) WHERE Id = 2",
        "UPDATE T SET A = CONVERT(DATETIME, '13/12/2026', 103) WHERE Id = 1",
        "UPDATE T SET A = CONVERT(DATETIME, '2026-12-13', 120) WHERE Id = 2",
        "SELECT * FROM T WHERE CAST(A AS VARCHAR(20)) = 'x'", "SELECT * FROM T WHERE CAST(A AS VARCHAR(20)) = 'y'"},
       false},
      {"TOP",
       {"SELECT TOP 10 * FROM H_HUESPED WHERE Nombre = 'A' ORDER BY Nombre",
        "SELECT TOP 50 * FROM H_HUESPED WHERE Nombre = 'B' ORDER BY Nombre",
        "SELECT TOP 50 PERCENT * FROM H_HUESPED WHERE Nombre = 'C'",
        "SELECT TOP 100 PERCENT * FROM H_HUESPED WHERE Nombre = 'D'", "SELECT TOP (5) * FROM H_HUESPED WHERE Nombre = 'E'"},
       false},
      {"patrones de LIKE",
       {"SELECT * FROM H_HUESPED WHERE Nombre LIKE '%JUAN%'", "SELECT * FROM H_HUESPED WHERE Nombre LIKE 'A[B-C]%'",
        "SELECT * FROM H_HUESPED WHERE Nombre LIKE '%!%%' ESCAPE '!'",
        "SELECT * FROM H_HUESPED WHERE CONVERT(NVARCHAR, Nombre) LIKE '%x%'",
        "SELECT * FROM H_HUESPED WHERE CONVERT(NVARCHAR, Nombre) NOT LIKE '%y%'",
        "SELECT * FROM H_HUESPED WHERE Nombre LIKE N'%ñ%' AND NroDocumento = 'B1'"},
       false},
      {"listas IN",
       {"SELECT * FROM H_HUESPED WHERE NroDocumento IN ('B1', 'B2')",
        "SELECT * FROM H_HUESPED WHERE NroDocumento IN ('X', 'Y')",
        "SELECT * FROM H_HUESPED WHERE NroDocumento IN ('Z', '01/02/2026')",
        "SELECT * FROM T WHERE Id IN (1, 2, 3)", "SELECT * FROM T WHERE Id NOT IN (4, 5, 6)",
        "SELECT * FROM T WHERE Id IN (-1, 0, 1.5)"},
       false},
      {"listas IN de una forma",
       {"SELECT * FROM H_HUESPED WHERE NroDocumento IN ('B1', 'B2') AND Id IN (1, 2)",
        "SELECT * FROM H_HUESPED WHERE NroDocumento IN ('X', 'Ñ') AND Id IN (30, 400)",
        "SELECT * FROM H_HUESPED WHERE NroDocumento IN ('y', 'z') AND Id IN (5, 6)"},
       true},
      {"nombres citados",
       {"UPDATE [H_HUESPED] SET [Nombre] = 'A' WHERE \"NroDocumento\" = 'B1'",
        "UPDATE [H_HUESPED] SET [Nombre] = 'B' WHERE \"NroDocumento\" = 'B2'",
        "UPDATE [H_HUESPED] SET [Nombre] = 'C' WHERE \"NroDocumento\" = 'B3'"},
       true},
      {"textos sumados y textos que son números",
       {"SELECT Nombre + ' ' + Domicilio FROM H_HUESPED WHERE NroDocumento = 'B1'",
        "SELECT Nombre + ' - ' + Domicilio FROM H_HUESPED WHERE NroDocumento = 'B2'",
        "SELECT * FROM R WHERE YEAR(Desde) = '2024'", "SELECT * FROM R WHERE YEAR(Desde) = '2025'",
        "SELECT * FROM R WHERE Numero = '12.5'", "SELECT * FROM R WHERE Numero = '1e5'",
        "SELECT * FROM R WHERE Numero = 'inf'", "SELECT * FROM R WHERE Numero = ' x '", "SELECT * FROM R WHERE Numero = ''",
        "SELECT * FROM R WHERE Numero = '٣'", "SELECT * FROM R WHERE Numero = '12345678'",
        "SELECT * FROM R WHERE Numero = '4294967296'", "SELECT * FROM R WHERE Numero = '99999999999999999999'"},
       false},
      {"aritmética",
       {"SELECT A / 2 FROM T WHERE Id = 1", "SELECT A / 0 FROM T WHERE Id = 1", "UPDATE T SET A = A + 1 WHERE Id = 2",
        "UPDATE T SET A = 2147483647 + 1 WHERE Id = 2", "UPDATE T SET A = 1 WHERE Id = 2 + 2147483647",
        "SELECT * FROM T WHERE A = 5 % 0"},
       false},
      {"alias y varias filas",
       {"SELECT Nombre = 'fijo' FROM H_HUESPED WHERE Id = 1", "SELECT Nombre = 'otro' FROM H_HUESPED WHERE Id = 2",
        "SELECT 'Nombre' = Nombre FROM H_HUESPED WHERE Id = 3", "INSERT INTO T (A) VALUES ('a'), ('b')",
        "INSERT INTO T (A) VALUES ('c'), ('d')", "INSERT INTO T (A, B) VALUES ((SELECT 1), 'x')"},
       false},
      {"números que no son valores",
       {"SELECT Nombre FROM H_HUESPED WHERE Nombre IN (SELECT TOP 2 UPPER(Nombre) FROM H_HUESPED ORDER BY 1)",
        "SELECT Nombre FROM H_HUESPED WHERE Nombre IN (SELECT TOP 2 UPPER(Nombre), Id FROM H_HUESPED ORDER BY 2)",
        "SELECT Nombre FROM H_HUESPED WHERE Id IN (SELECT TOP 2 Id FROM H_HUESPED ORDER BY 1)",
        "SELECT UPPER(Nombre), Id FROM H_HUESPED WHERE Id = 3 ORDER BY 1",
        "SELECT UPPER(Nombre), Id FROM H_HUESPED WHERE Id = 4 ORDER BY 2",
        "SELECT Localidad, COUNT(*) FROM H_HUESPED WHERE Id > 5 GROUP BY Localidad ORDER BY 1",
        "SELECT Localidad, COUNT(*) FROM H_HUESPED WHERE Id > 6 GROUP BY Localidad ORDER BY 2"},
       false},
      {"lotes, errores y lo que no tiene forma",
       {"UPDATE T SET A = 'x' WHERE Id = 1; SELECT 1", "UPDATE T SET A = 'y' WHERE Id = 2\r\nSELECT 2",
        "UPDATE T SET A = 'x WHERE Id = 1", "UPDATE T SET A = 'x' WHERE @Id = 1", "UPDATE T SET A = 'y' WHERE @Id = 2",
        "CREATE TABLE X (A VARCHAR(10) DEFAULT 'x')", "UPDATE T SET A = '\x01' WHERE Id = 1",
        "UPDATE T SET A = 'x' WHERE Id = 1\r\nGO", "UPDATE otra.dbo.T SET A = 'x' WHERE Id = 1",
        "UPDATE otra.dbo.T SET A = 'y' WHERE Id = 2", "SELECT * INTO #t FROM T WHERE A = 'x'",
        "SELECT * INTO #t FROM T WHERE A = 'y'", "UPDATE #t SET A = 'x' WHERE Id = 1", "UPDATE #t SET A = 'y' WHERE Id = 2",
        "WITH c AS (SELECT * FROM T WHERE A = 'x') SELECT * FROM c", "IF EXISTS (SELECT * FROM T WHERE A = 'x') SELECT 1",
        "EXEC sp_addlogin 'u', 'p', 'Base'", "SELECT * FROM T WHERE A = 'x' -- comentario 'y'",
        "SELECT * FROM T WHERE A = /* 'z' */ 'x'"},
       false},
  };
  // A reference to the static vector, valid for the whole run.
  return f;
}

// For each family, every statement goes through TraducirLote, which may use what is kept, and
// through TraducirLoteSinCache. Their full descriptions must match.
TEST(TraduccionPorFormaTest, CadaSentenciaComoSinNadaGuardado) {
  for (const Familia& f : Familias()) {
    // The counter is read as a running total, so the difference after the loop counts only what
    // this family's statements added.
    const long antes = AciertosPorForma();
    for (const char* s : f.sentencias) {
      const QString sql = QString::fromUtf8(s);
      // Both descriptions are compared as std::string so a failure prints both texts in full.
      EXPECT_EQ(Describir(TraducirLote(sql)).toStdString(), Describir(TraducirLoteSinCache(sql)).toStdString())
          << f.nombre << ": " << s;
    }
    // The count is a floor, not an exact number: a first statement whose shape is already kept may
    // be served too. Three statements need at least two hits.
    if (f.molde) {
      EXPECT_GE(AciertosPorForma() - antes, static_cast<long>(f.sentencias.size()) - 1) << f.nombre;
    }
  }
}

// The same statements again, in the reverse order: each mould now made by
// another member of its family.
TEST(TraduccionPorFormaTest, EnOtroOrden) {
  // Walking each family backwards makes its last statement build the mould that serves the rest.
  for (const Familia& f : Familias())
    for (auto it = f.sentencias.rbegin(); it != f.sentencias.rend(); ++it) {
      // The added space makes each text differ from the one the previous test passed in, so an
      // exact text already translated is not simply met again.
      const QString sql = QString::fromUtf8(*it) + u' ';
      EXPECT_EQ(Describir(TraducirLote(sql)).toStdString(), Describir(TraducirLoteSinCache(sql)).toStdString())
          << f.nombre << ": " << *it;
    }
}

// Rows of a script: many values in one statement, or many statements in one
// batch, translate as anew and leave no mould behind.
TEST(TraduccionPorFormaTest, FilasDeUnScript) {
  // Ten and a hundred rows, each written either as one INSERT with many VALUES rows or as a batch
  // of one INSERT per row.
  for (const int filas : {10, 100}) {
    for (const bool lote : {false, true}) {
      // The second pass uses the same shape with new values (the "-1" suffix), so anything the
      // first pass kept would serve it.
      for (int vez = 0; vez < 2; ++vez) {
        QStringList partes;
        // Example: row i=0 in pass 1 is ('S0-1', 'Nombre 0', 1); every row has two texts and one
        // number.
        for (int i = 0; i < filas; ++i) partes << QStringLiteral("('S%1-%2', 'Nombre %1', %3)").arg(i).arg(vez).arg(i + 1);
        QString sql;
        // In a batch each INSERT ends with CRLF. Otherwise the rows are joined with ", " into a
        // single statement.
        if (lote) {
          for (const QString& p : partes) sql += QStringLiteral("INSERT INTO T (A, B, C) VALUES ") + p + QStringLiteral("\r\n");
        } else {
          sql = QStringLiteral("INSERT INTO T (A, B, C) VALUES ") + partes.join(QStringLiteral(", "));
        }
        // Snapshot so the check below counts only this one translation.
        const long antes = AciertosPorForma();
        EXPECT_EQ(Describir(TraducirLote(sql)).toStdString(), Describir(TraducirLoteSinCache(sql)).toStdString())
            << filas << " filas, " << (lote ? "un lote" : "una sentencia");
        // Ten rows of three values are still a shape; the rest are not.
        if (vez == 1) {
          // Only the second pass is checked. Ten rows in one statement count exactly one hit from
          // the mould the first pass made. A hundred rows, or any batch, count none.
          EXPECT_EQ(AciertosPorForma() - antes, filas == 10 && !lote ? 1 : 0) << filas << (lote ? " en un lote" : "");
        }
      }
    }
  }
}

// Many statements of shapes seen once do not throw out a shape in use: the
// kept shapes are the ones used last, not a map emptied when full.
TEST(TraduccionPorFormaTest, LasFormasEnUsoQuedan) {
  // Builds an UPDATE whose literals change with i. For i=10 it gives Telefonos '3414000010' and
  // NroDocumento '31000010'.
  auto usada = [](int i) {
    return QStringLiteral("UPDATE H_HUESPED SET Telefonos = '341%1' WHERE NroDocumento = '3%2'").arg(4000000 + i).arg(
        1000000 + i);
  };
  // Three uses of the shape before the flood, with results discarded, so its mould exists and has
  // been used.
  for (int i = 0; i < 3; ++i) static_cast<void>(TraducirLote(usada(i)));
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    // Each pass translates 1000 SELECTs. Each has its own alias c<vuelta>_<i>, so each is a shape
    // seen once.
    for (int i = 0; i < 1000; ++i) {
      const QString una = QStringLiteral("SELECT Nombre AS c%1_%2 FROM H_HUESPED WHERE NroDocumento = '3%3'")
                              .arg(vuelta)
                              .arg(i)
                              .arg(2000000 + i);
      static_cast<void>(TraducirLote(una));
    }
    // After each flood, one more statement of the used shape (i=10, then 11) must be served by its
    // mould: exactly one hit. A store emptied when full would give zero.
    const long antes = AciertosPorForma();
    const QString sql = usada(10 + vuelta);
    // Being served by the mould must not change the result: it still equals a fresh translation.
    EXPECT_EQ(Describir(TraducirLote(sql)).toStdString(), Describir(TraducirLoteSinCache(sql)).toStdString());
    EXPECT_EQ(AciertosPorForma() - antes, 1) << "vuelta " << vuelta;
  }
}

// What the columns tell the translator is part of every key: a statement of
// one shape under two contexts gets each context's translation.
TEST(TraduccionPorFormaTest, OtroContextoOtraTraduccion) {
  // Builds a context holding one table R with one column. Its type is read by LeerTipoDeclarado
  // and its collation set afterwards.
  auto columna = [](const char* nombre, const char* tipo, const char* colacion) {
    TipoSql t = LeerTipoDeclarado(QString::fromLatin1(tipo));
    t.colacion = QString::fromLatin1(colacion);
    return ContextoTraduccion({TablaConocida{QStringLiteral("R"), {{QString::fromLatin1(nombre), t}}}});
  };
  // Two contexts: NOMBRE as VARCHAR(30) with collation "BINARY", and DESDE as DATETIME2(3) with
  // none.
  const ContextoTraduccion binaria = columna("NOMBRE", "VARCHAR(30)", "BINARY");
  const ContextoTraduccion precisa = columna("DESDE", "DATETIME2(3)", "");
  // Order: the empty context first, then binaria, then precisa. The loop below walks them by
  // index.
  const std::vector<ContextoTraduccion> contextos{ContextoTraduccion{}, binaria, precisa};
  // Each pattern's %1 is filled with a value naming the pass and the context: pass 2 under context
  // 1 gives 'V2-1'.
  const char* formas[] = {
      "SELECT * FROM H_HUESPED WHERE NroDocumento = '%1' ORDER BY UPPER(Nombre)",
      "SELECT CONVERT(VARCHAR(30), Desde, 121) FROM R WHERE Nombre = '%1'",
  };
  for (const char* forma : formas) {
    // The contexts are interleaved inside each pass. The next statement of a shape therefore
    // always comes under a different context than the one that made its mould, and it must still
    // equal a fresh translation under its own context.
    for (int vez = 0; vez < 3; ++vez)
      for (size_t c = 0; c < contextos.size(); ++c) {
        const QString sql = QString::fromUtf8(forma).arg(QStringLiteral("V%1-%2").arg(vez).arg(c));
        EXPECT_EQ(Describir(TraducirLote(sql, contextos[c])).toStdString(),
                  Describir(TraducirLoteSinCache(sql, contextos[c])).toStdString())
            << sql.toStdString() << " en el contexto " << c;
      }
  }
  // The contexts do change these translations: else the test shows nothing.
  const QString a = QStringLiteral("SELECT * FROM H_HUESPED WHERE NroDocumento = 'Q' ORDER BY UPPER(Nombre)");
  // Each pair is set against the same context the loop mixed with the default one: a against
  // binaria, b against precisa.
  EXPECT_NE(Describir(TraducirLoteSinCache(a)), Describir(TraducirLoteSinCache(a, binaria)));
  const QString b = QStringLiteral("SELECT CONVERT(VARCHAR(30), Desde, 121) FROM R WHERE Nombre = 'Q'");
  EXPECT_NE(Describir(TraducirLoteSinCache(b)), Describir(TraducirLoteSinCache(b, precisa)));
}

// The quick keyword lookups answer as Qt's comparison without regard to
// case, letters that fold to ASCII ones (the Kelvin sign, the long s)
// included.
TEST(TraduccionPorFormaTest, PalabrasComoLasComparaQt) {
  const QStringList palabras{QStringLiteral("select"), QStringLiteral("SELECT"), QStringLiteral("SeLeCt"),
                             QStringLiteral("\u017Felect"), QStringLiteral("selec"), QStringLiteral("selectx"),
                             QStringLiteral("\u212AEY"), QStringLiteral("key"), QStringLiteral("LÍKE"),
                             QStringLiteral("like"), QStringLiteral("_"), QStringLiteral("IN"), QStringLiteral("ın"),
                             QStringLiteral("İN"), QStringLiteral("ALL"), QStringLiteral("aLl"), QString()};
  // claves and conjunto list the same six words, so the same expected answer applies to each
  // lookup.
  const std::vector<const char*> claves{"SELECT", "KEY", "LIKE", "IN", "ALL", "_"};
  const traductor::ConjuntoPalabras conjunto{"SELECT", "KEY", "LIKE", "IN", "ALL", "_"};
  for (const QString& p : palabras) {
    bool alguna = false;
    for (const char* c : claves) {
      // The reference answer is QString::compare with Qt::CaseInsensitive. alguna ends true when
      // any key matches, which is what both set and list lookups must return.
      const bool qt = p.compare(QLatin1StringView(c), Qt::CaseInsensitive) == 0;
      alguna = alguna || qt;
      // IgualSinCaso must agree with Qt for every word and key pair, the empty string included.
      EXPECT_EQ(traductor::IgualSinCaso(p, QLatin1StringView(c)), qt) << p.toStdString() << " / " << c;
    }
    // ConjuntoPalabras::Contiene and EnLista are checked against the same alguna, so the three
    // lookups cannot drift apart.
    EXPECT_EQ(conjunto.Contiene(p), alguna) << p.toStdString();
    EXPECT_EQ(traductor::EnLista(p, {"SELECT", "KEY", "LIKE", "IN", "ALL", "_"}), alguna) << p.toStdString();
  }
}

}  // namespace
}  // namespace tamblor
