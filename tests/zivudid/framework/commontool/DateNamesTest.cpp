// The month and weekday names: taken once, English without a language.
#include <gtest/gtest.h>

#include "support/TempRoot.h"
#include "zivudid/framework/commontool/HDateNames.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

TEST(DateNames, IndexedFromOneWithXXXForInvalidAndFixedOnceTaken) {
  // Nothing loaded: the names are the English ones.
  UnloadLanguage();
  const char* const* months = MonthNameTable();
  const char* const* days = WeekdayNameTable();
  EXPECT_STREQ(months[0], "XXX");
  EXPECT_STREQ(months[1], "January");
  EXPECT_STREQ(months[12], "December");
  EXPECT_STREQ(days[0], "XXX");
  EXPECT_STREQ(days[1], "Sunday");
  EXPECT_STREQ(days[7], "Saturday");

  // A language loaded afterwards changes neither table, and unloading it
  // leaves them readable.
  TempRoot root;
  root.WriteFile("C:\\lang.nls", std::string("December\0Decembre\0Saturday\0Samedi\0", 35));
  ASSERT_TRUE(LoadLanguageFile("C:\\lang.nls"));
  EXPECT_STREQ(Translate("December"), "Decembre");
  EXPECT_STREQ(MonthNameTable()[12], "December");
  EXPECT_STREQ(WeekdayNameTable()[7], "Saturday");
  UnloadLanguage();
  EXPECT_STREQ(MonthNameTable()[12], "December");
}

}  // namespace
