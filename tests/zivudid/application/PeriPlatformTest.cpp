// The platform the disc and file code runs over in the program: its
// calendar against Python's, the codec the locale's language picks and the
// zone offset its time zone gives, and the local-text operations stepping
// over two-byte characters.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "support/RunProgram.h"
#include "zivudid/application/HPeriPlatform.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

// The locale store's date format record, as the platform asks for it.
class LocaleStore : public HObject {
 public:
  explicit LocaleStore(HObject* parent) : HObject(parent, LOCALE_STORE_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MAIL_LOCALE_DATE_FORMAT_OBJECT) r.result = reinterpret_cast<intptr_t>(&format);
  }
  HDateFormat format;
};

class PeriPlatform : public ::testing::Test {
 protected:
  PeriPlatform() { ResetObjectIds(); }
  // Later cases of the process find the host's table, as before.
  ~PeriPlatform() override {
    Locale(1);
    delete store;
    RefreshLocalCharset();
    InstallPeriPal(&HostPeriPal());
    ResetObjectIds();
  }
  // The language (and zone) taken from a locale store that says so.
  void Locale(int32_t language, int32_t zone = 25) {
    if (!store) store = new LocaleStore(&root);
    store->format.SetLanguage(language, 0);
    store->format.SetTimeZone(zone);
    RefreshLocalCharset();
  }
  const PeriPal& pal = (RegisterPlatform(), GetPeriPal());
  HObject root;
  LocaleStore* store = nullptr;
};

TEST_F(PeriPlatform, TheCalendarAgreesWithPythonsFrom1970To2039) {
  std::vector<struct tm> dates;
  std::string script = "import calendar, time\nfor d in [";
  for (int32_t year = 1970; year <= 2039; year += 3)
    for (int32_t month = 0; month < 12; ++month) {
      static const int32_t kLast[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      const int32_t last = kLast[month] + (month == 1 && year % 4 == 0);
      for (const auto& [day, h, m, s] : {std::array<int32_t, 4>{1, 0, 0, 0}, {last, 23, 59, 59}, {15, 12, 34, 56}}) {
        struct tm d {};
        d.tm_year = year - 1900, d.tm_mon = month, d.tm_mday = day, d.tm_hour = h, d.tm_min = m, d.tm_sec = s;
        dates.push_back(d);
        script += "(" + std::to_string(year) + "," + std::to_string(month + 1) + "," + std::to_string(day) + "," +
                  std::to_string(h) + "," + std::to_string(m) + "," + std::to_string(s) + "),";
      }
    }
  script += "(2000,2,29,0,0,0)]:\n  t = calendar.timegm(d + (0, 0, 0)); g = time.gmtime(t)\n"
            "  print(t, (g.tm_wday + 1) % 7, g.tm_yday - 1)\n";
  struct tm leapDay {};
  leapDay.tm_year = 100, leapDay.tm_mon = 1, leapDay.tm_mday = 29;
  dates.push_back(leapDay);
  const ProgramResult python = RunProgram({"python3", "-c", script});
  ASSERT_EQ(python.status, 0) << python.out;
  std::istringstream lines(python.out);
  for (struct tm d : dates) {
    int64_t t = 0;
    int32_t wday = 0, yday = 0;
    ASSERT_TRUE(lines >> t >> wday >> yday);
    SCOPED_TRACE(t);
    struct tm asked = d;
    EXPECT_EQ(pal.MKTime(&asked), t);
    struct tm back {};
    ASSERT_EQ(pal.GMTime(&t, &back), &back);
    EXPECT_EQ(std::vector<int>({back.tm_year, back.tm_mon, back.tm_mday, back.tm_hour, back.tm_min, back.tm_sec,
                                back.tm_wday, back.tm_yday, back.tm_isdst}),
              std::vector<int>({d.tm_year, d.tm_mon, d.tm_mday, d.tm_hour, d.tm_min, d.tm_sec, wday, yday, 0}));
  }
  // Months carry into the year; years outside 1969..2039 and times before
  // 1970 have no value.
  struct tm carried {}, plain {};
  carried.tm_year = 99, carried.tm_mon = 12, carried.tm_mday = 1;
  plain.tm_year = 100, plain.tm_mon = 0, plain.tm_mday = 1;
  EXPECT_EQ(pal.MKTime(&carried), pal.MKTime(&plain));
  struct tm late {};
  late.tm_year = 140, late.tm_mday = 1;
  EXPECT_EQ(pal.MKTime(&late), -1);
  const int64_t before = -1;
  struct tm none {};
  EXPECT_EQ(pal.GMTime(&before, &none), nullptr);
}

TEST_F(PeriPlatform, TheLanguagePicksTheCodecAndTheTimeZoneTheOffset) {
  const struct {
    int32_t language;
    uint16_t local, unicode;
  } cases[] = {{7, 0xB0, 0x0410}, {8, 0xA1, 0x0104}, {9, 0xA1, 0x0104}, {10, 0xD0, 0x011E},
               {13, 0xB0A1, 0x554A}, {1, 0x80, 0x20AC}, {3, 0x80, 0x20AC}, {16, 0x8A, 0x0160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    Locale(c.language);
    EXPECT_EQ(PlatformLanguage(), c.language);
    EXPECT_EQ(pal.LocalToUnicode(c.local), c.unicode);
    EXPECT_EQ(pal.UnicodeToLocal(c.unicode), c.local);
    EXPECT_EQ(pal.CharSize("\xB0\xA1"), c.language == 13 ? 2 : 1);
  }
  // Eight hours east: the reference time is eight hours behind the
  // calendar, both ways.
  Locale(13, 56);
  EXPECT_EQ(PlatformZoneOffset(), -8 * 3600);
  const int64_t zero = 0;
  struct tm local {};
  ASSERT_NE(pal.LocalTime(&zero, &local), nullptr);
  EXPECT_EQ(local.tm_hour, 8);
  // The kernel's clock reads local time: the reference time is eight hours
  // earlier, and turns back into the same calendar.
  const HDateTime kept = CurrentDateTime();
  CurrentDateTime() = HDateTime(HDate::HDateYMD(2026, 12, 31), HTime::HTimeHMS(23, 30, 5, 0));
  int64_t stored = 0;
  const int64_t now = pal.Time(&stored);
  CurrentDateTime() = kept;
  EXPECT_EQ(stored, now);
  struct tm calendar {};
  calendar.tm_year = 126, calendar.tm_mon = 11, calendar.tm_mday = 31, calendar.tm_hour = 23, calendar.tm_min = 30,
  calendar.tm_sec = 5;
  EXPECT_EQ(now, pal.MKTime(&calendar) - 8 * 3600);
  ASSERT_EQ(pal.LocalTime(&now, &local), &local);
  EXPECT_EQ(std::vector<int>({local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec}),
            std::vector<int>({126, 11, 31, 23, 30, 5}));
  // Without the store the zone goes back to none and the language stays.
  delete store;
  store = nullptr;
  RefreshLocalCharset();
  EXPECT_EQ(PlatformZoneOffset(), 0);
  EXPECT_EQ(PlatformLanguage(), 13);
  // Released, the text operations answer nothing; registered again, the
  // codec is back.
  ReleaseLocalCharset();
  EXPECT_EQ(pal.CharSize("a"), 0);
  EXPECT_EQ(pal.LocalToUnicode(0xB0A1), 0);
  RegisterPlatform();
  EXPECT_EQ(pal.LocalToUnicode(0xB0A1), 0x554A);
}

TEST_F(PeriPlatform, LocalTextStepsOverTwoByteCharactersWhole) {
  Locale(13);
  // B0 5C is one character, its trail byte a backslash.
  const char* s = "\xB0\x5C\x5C";
  EXPECT_EQ(pal.StrChrLocal(s, '\\'), s + 2);
  const char* r = "a\\\xB0\x5C";
  EXPECT_EQ(pal.StrRChrLocal(r, '\\'), r + 1);
  EXPECT_FALSE(pal.StrLastChLocal(r, '\\'));
  EXPECT_TRUE(pal.StrLastChLocal("ab\\", '\\'));
  EXPECT_EQ(pal.StrChrLocal("", 'a'), nullptr);
  const char* t = "\xB0" "abab";
  EXPECT_EQ(pal.StrStrLocal(t, "ab"), t + 3) << "the trail byte starts no match";
  EXPECT_EQ(pal.StrStrLocal("abc", "abcd"), nullptr);
  EXPECT_EQ(pal.StrStrLocal("abc", "abc"), std::string("abc"));
  const char* p = "\xB0\x5C/x";
  EXPECT_EQ(pal.StrPbrkLocal(p, "\\/"), p + 2);
  char upper[] = "a\xB0\x61z";
  pal.ToUpperCaseLocal(upper);
  EXPECT_STREQ(upper, "A\xB0\x61Z");
  char lower[] = "A\xB0\x41Z";
  pal.ToLowerCaseLocal(lower);
  EXPECT_STREQ(lower, "a\xB0\x41z");
  char spaced[] = "  a b  ";
  pal.TrimSpaceLocal(spaced);
  EXPECT_STREQ(spaced, "a b");

  // To UCS-2 into exactly (length + 1) * 2 bytes, both byte orders; one
  // byte less is refused.
  uint8_t wide[8] = {};
  int32_t written = 0;
  pal.ToUnicodeString("a\xB0\xA1", wide, 8, true, &written);
  EXPECT_EQ(written, 4);
  EXPECT_EQ(std::vector<uint8_t>(wide, wide + 8), (std::vector<uint8_t>{0, 0x61, 0x55, 0x4A, 0, 0, 0, 0}));
  pal.ToUnicodeString("a\xB0\xA1", wide, 8, false, &written);
  EXPECT_EQ(std::vector<uint8_t>(wide, wide + 4), (std::vector<uint8_t>{0x61, 0, 0x4A, 0x55}));
  pal.ToUnicodeString("a\xB0\xA1", wide, 7, true, &written);
  EXPECT_EQ(written, 0);
  // Back to local text: a two-byte character takes both bytes, and where
  // the room ends so does the text.
  const uint8_t units[] = {0, 0x61, 0x55, 0x4A};
  char out[4] = {'x', 'x', 'x', 'x'};
  pal.ToLocalString(units, 4, true, out, 4);
  EXPECT_STREQ(out, "a\xB0\xA1");
  pal.ToLocalString(units, 4, true, out, 3);
  EXPECT_STREQ(out, "a");
  // A character the other side lacks stands as "_": the name goes on.
  Locale(7);
  const uint8_t han[] = {0, 0x61, 0x55, 0x4A, 0, 0x62};
  pal.ToLocalString(han, 6, true, out, 4);
  EXPECT_STREQ(out, "a_b");
  Locale(13);
  uint8_t named[10] = {};
  pal.ToUnicodeString("a\x81\x7F" "b", named, 10, true, &written);
  EXPECT_EQ(std::vector<uint8_t>(named, named + written), (std::vector<uint8_t>{0, 0x61, 0, 0x5F, 0, 0x62}));
}

}  // namespace
