// The regional forms of the program: one locale for the short date, times,
// money and Qt's own texts, whatever the machine's locale is. Spanish
// (Argentina) unless a setting names another; the short date is always
// "dd/MM/yyyy" and times carry their seconds.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

namespace tamblor {

inline const QString kRegionPorDefecto = QStringLiteral("es_AR");
inline const QString kPatronFechaCorta = QStringLiteral("dd/MM/yyyy");
inline const QString kPatronHoraRegional = QStringLiteral("HH:mm:ss");

// Makes `nombre` ("es_AR", "es_ES" …) the program's locale and Qt's default;
// an empty or unknown name gives Spanish (Argentina).
void FijarRegion(const QString& nombre);
// The program's locale.
QLocale LocaleRegional();

QString FechaCortaRegional(const QDate& fecha);
QString HoraRegional(const QTime& hora);
// The short date, a blank and the time.
QString FechaHoraRegional(const QDateTime& momento);

// Loads Qt's own texts (standard buttons, the text boxes' menu) in the
// program's language from the system's Qt translations; false when the
// system has none.
bool CargarTraduccionesQt();

}  // namespace tamblor
