// A database file with one page of a table overwritten in the middle, its
// header and schema intact: the check at opening passes, and the damage is
// found only by a statement that reads that page.
#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tamblor::pruebas {

// Overwrites the middle leaf page of `tabla` in the (closed) file `archivo`.
// Looked up on a connection that may write, so that closing it leaves no
// journal files beside it.
// `desde` and `largo`, when given, get where the page lies in the file.
inline void DanarPaginaDeTabla(const QString& archivo, const QString& tabla, qint64* desde = nullptr,
                               qint64* largo = nullptr) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(archivo.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  const QByteArray consulta = "SELECT pageno, (SELECT page_size FROM pragma_page_size) FROM dbstat WHERE name = '" +
                              tabla.toUtf8() + "' AND pagetype = 'leaf' ORDER BY pageno";
  ASSERT_EQ(sqlite3_prepare_v2(db, consulta.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  std::vector<qint64> hojas;
  qint64 tamano = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    hojas.push_back(sqlite3_column_int64(st, 0));
    tamano = sqlite3_column_int64(st, 1);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  ASSERT_GE(hojas.size(), 3u) << "la tabla ocupa pocas páginas";
  const qint64 pagina = hojas[hojas.size() / 2];
  QFile f(archivo);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.seek((pagina - 1) * tamano));
  ASSERT_EQ(f.write(QByteArray(static_cast<qsizetype>(tamano), '\xA5')), tamano);
  if (desde) *desde = (pagina - 1) * tamano;
  if (largo) *largo = tamano;
}

}  // namespace tamblor::pruebas
