/*
 * Checks how the platform layer behaves when something fails. A false assertion is counted, kept
 * as the last report, handed to the installed hook and then returned as false, so the caller goes
 * on. Handles built on a factory that yields null report it and answer PAL_FAILED. Each test puts
 * back the hook or factory it replaced.
 */
#include <string>

#include "pal/HEvent.h"
#include "pal/HLock.h"
#include "pal/HPALFactory.h"
#include "pel/HPosixPALFactory.h"
#include "PalTestSupport.h"

using namespace paltest;

namespace {

std::string g_hookText;
int32_t g_hookLine = 0;

void Hook(const char* condition, const char* file, int32_t line) {
  g_hookText = condition;
  g_hookLine = line;
}

// Host factory whose events and locks cannot be made.
class StingyFactory : public HPosixPALFactory {
 public:
  HEventBase* CreateEvent(bool, bool) override { return nullptr; }
  HLockBase* CreateLock() override { return nullptr; }
};

}  // namespace

TEST(Assert, ReportsTextFileAndLineAndGoesOn) {
  AssertProbe probe;
  HAssertHook previous = HSetAssertHook(&Hook);
  // The assertion has to stay on the very next line, because its reported line is compared with
  // this value.
  int line = __LINE__ + 1;
  bool held = HASSERT_TEXT(1 + 1 == 3, "1 + 1 == 3");
  HSetAssertHook(previous);
  EXPECT_FALSE(held);
  EXPECT_EQ(probe.Count(), 1u);
  HAssertReport last = HAssertLast();
  EXPECT_EQ(last.condition, "1 + 1 == 3");
  EXPECT_NE(last.file.find("AssertFactoryTest.cpp"), std::string::npos);
  EXPECT_EQ(last.line, line);
  EXPECT_EQ(g_hookText, "1 + 1 == 3");
  EXPECT_EQ(g_hookLine, line);
  EXPECT_TRUE(HASSERT(2 > 1));
  EXPECT_EQ(probe.Count(), 1u);
}

TEST(Factory, HandlesTakeTheInstalledFactoryAndReportMissingImplementations) {
  StingyFactory stingy;
  HPALFactory* previous = InstallPALFactory(&stingy);
  EXPECT_EQ(&GetPALFactory(), &stingy);
  AssertProbe probe;
  {
    // The inner scope destroys both handles while the stingy factory that served them is still
    // installed.
    HEvent event(false, false);
    EXPECT_EQ(probe.Last(), "NULL != m_pEventBase");
    EXPECT_EQ(event.Set(), PAL_FAILED);
    EXPECT_EQ(event.Wait(0), PAL_FAILED);
    HLock lock;
    EXPECT_EQ(probe.Last(), "NULL != m_pLockBase");
    EXPECT_EQ(lock.Lock(), PAL_FAILED);
  }
  InstallPALFactory(previous == &HostPALFactory() ? nullptr : previous);
  EXPECT_EQ(&GetPALFactory(), &HostPALFactory());
  HEvent event(true, false);
  EXPECT_EQ(event.Wait(0), PAL_OK);
}
