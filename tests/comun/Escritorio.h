// Takes the desktop's opening of files in place of the desktop: a test sees
// what would have been opened, and nothing opens.
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace tamblor::pruebas {

class Escritorio : public QObject {
  Q_OBJECT

 public:
  Escritorio() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "abrir"); }
  ~Escritorio() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QStringList abiertos;

 public slots:
  void abrir(const QUrl& url) { abiertos << url.toLocalFile(); }
};

}  // namespace tamblor::pruebas
