// Texts of the front end reach the window in the locale's codeset. The codeset is taken once
// per process, so each locale is tried in a child of its own.
#include "LocaleText.h"

#include "Process.h"

#include <gtest/gtest.h>

#include <clocale>

namespace zel::ui {
namespace {

struct LocaleCase {
  const char* locale;
  const char* bytes;
  const char16_t* shown;
};

class LocaleTextTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTextTest, DecodesTheLocalesCodeset) {
  const auto result = zeltest::runInChild([this] {
    if (std::setlocale(LC_ALL, GetParam().locale) == nullptr) {
      return 2;
    }
    return localeText(GetParam().bytes) == QString::fromUtf16(GetParam().shown) ? 0 : 1;
  });
  if (result.exitCode == 2) {
    GTEST_SKIP() << GetParam().locale << " is not installed";
  }
  EXPECT_EQ(result.exitCode, 0) << GetParam().locale << ": " << GetParam().bytes;
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTextTest,
                         testing::Values(LocaleCase{"de_DE.ISO-8859-1",
                                                    "K\xFC"
                                                    "che 21\xB0",
                                                    u"K\u00FCche 21\u00B0"},
                                         LocaleCase{"de_DE.UTF-8",
                                                    "K\xC3\xBC"
                                                    "che",
                                                    u"K\u00FCche"},
                                         // A byte that is no UTF-8 shows as the replacement character.
                                         LocaleCase{"de_DE.UTF-8",
                                                    "a\xFF"
                                                    "b",
                                                    u"a\uFFFDb"},
                                         // Qt reads a plain ASCII locale as UTF-8, and so does the window.
                                         LocaleCase{"C",
                                                    "K\xC3\xBC"
                                                    "che",
                                                    u"K\u00FCche"},
                                         LocaleCase{"C", "plain", u"plain"}));

}  // namespace
}  // namespace zel::ui
