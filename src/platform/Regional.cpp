/*
 * Keeps one program locale and formats dates and times with fixed patterns rather than the
 * locale's own. The locale is set by FijarRegion, or filled lazily from kRegionPorDefecto by the
 * first LocaleRegional call. CargarTraduccionesQt reads that same locale, so the region must be
 * set before translations are loaded.
 */
#include "platform/Regional.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include <optional>

namespace tamblor {

namespace {

std::optional<QLocale>& Elegida() {
  static std::optional<QLocale> l;
  return l;
}

// Text that does not match the pattern, or that QLocale reads as the C language, falls back to
// Spanish (Argentina).
QLocale Leer(const QString& nombre) {
  // A name of the form "es", "es_AR" or "es-AR"; QLocale reads anything else loosely.
  static const QRegularExpression forma(QStringLiteral("^[a-z]{2,3}(?:[_-][A-Z]{2})?$"));
  const QString n = nombre.trimmed();
  if (forma.match(n).hasMatch()) {
    const QLocale l(n);
    if (l.language() != QLocale::C) return l;
  }
  return QLocale(QLocale::Spanish, QLocale::Argentina);
}

}  // namespace

void FijarRegion(const QString& nombre) {
  Elegida() = Leer(nombre);
  QLocale::setDefault(*Elegida());
}

QLocale LocaleRegional() {
  // Filling the choice here does not change Qt's default locale; only FijarRegion does that.
  if (!Elegida()) Elegida() = Leer(kRegionPorDefecto);
  return *Elegida();
}

QString FechaCortaRegional(const QDate& fecha) { return fecha.toString(kPatronFechaCorta); }

QString HoraRegional(const QTime& hora) { return hora.toString(kPatronHoraRegional); }

QString FechaHoraRegional(const QDateTime& momento) {
  return FechaCortaRegional(momento.date()) + QLatin1Char(' ') + HoraRegional(momento.time());
}

bool CargarTraduccionesQt() {
  auto* app = QCoreApplication::instance();
  if (!app) return false;
  const QString carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  bool alguna = false;
  for (const char* base : {"qtbase"}) {
    // Parenting to the application keeps an installed translator alive as long as it; a translator
    // that fails to load is deleted at once.
    auto* t = new QTranslator(app);
    if (t->load(LocaleRegional(), QLatin1String(base), QStringLiteral("_"), carpeta)) {
      QCoreApplication::installTranslator(t);
      alguna = true;
    } else {
      delete t;
    }
  }
  return alguna;
}

}  // namespace tamblor
