// The program's one locale: Spanish (Argentina) unless a setting names
// another, the short date always dd/MM/yyyy, times with seconds, and Qt's
// own texts in the program's language.
#include "platform/Regional.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace tamblor;

namespace {

class Regional : public ::testing::Test {
 protected:
  void TearDown() override {
    FijarRegion(kRegionPorDefecto);
    QLocale::setDefault(anterior_);
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }
  QLocale anterior_;
};

TEST_F(Regional, EspanolDeArgentinaSalvoOtroAjuste) {
  const struct {
    const char* nombre;
    QLocale::Language idioma;
    QLocale::Territory pais;
  } casos[] = {
      {"", QLocale::Spanish, QLocale::Argentina},
      {"no_es_region", QLocale::Spanish, QLocale::Argentina},
      {"es_ES", QLocale::Spanish, QLocale::Spain},
      {"en_US", QLocale::English, QLocale::UnitedStates},
  };
  for (const auto& c : casos) {
    FijarRegion(QString::fromLatin1(c.nombre));
    EXPECT_EQ(LocaleRegional().language(), c.idioma) << c.nombre;
    EXPECT_EQ(LocaleRegional().territory(), c.pais) << c.nombre;
    EXPECT_EQ(QLocale().language(), c.idioma) << c.nombre;  // Qt's default follows
    // Whatever the locale, the short date and the time keep their form.
    EXPECT_EQ(FechaHoraRegional(QDateTime(QDate(2026, 1, 5), QTime(7, 8, 9))), "05/01/2026 07:08:09") << c.nombre;
  }
  FijarRegion(kRegionPorDefecto);
  EXPECT_EQ(LocaleRegional().decimalPoint(), ",");
  EXPECT_EQ(LocaleRegional().groupSeparator(), ".");
}

TEST_F(Regional, TextosDeQtEnEspanol) {
  FijarRegion(kRegionPorDefecto);
  ASSERT_TRUE(CargarTraduccionesQt()) << "the Qt translations package is missing";
  QDialogButtonBox botones(QDialogButtonBox::Cancel | QDialogButtonBox::Retry | QDialogButtonBox::Ignore);
  EXPECT_EQ(botones.button(QDialogButtonBox::Cancel)->text(), "Cancelar");
  EXPECT_EQ(botones.button(QDialogButtonBox::Retry)->text(), "Reintentar");
}

}  // namespace
