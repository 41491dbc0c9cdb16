#include <gtest/gtest.h>

#include "src/kernel/HAppMonitor.h"
#include "support/FakeAppMonitor.h"

namespace {

TEST(AppMonitorTest, MessagesAndTextReachAListeningMonitorWordForWord) {
  FakeAppMonitor monitor;
  ASSERT_TRUE(AppMonitorExists());
  EXPECT_TRUE(AppMonitorPost(APP_MONITOR_POWER, 1, 7));
  // The text keeps its terminating NUL; only the code's low byte is passed.
  EXPECT_TRUE(NotifyApplicationMonitor("/usb/BatteryUpgrade.exe", 0x1FF));
  const auto got = monitor.Take();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, 0x0401u);
  EXPECT_EQ(got[0].first, 1u);
  EXPECT_EQ(got[0].second, 7u);
  EXPECT_EQ(got[1].message, 0x004Au);
  EXPECT_EQ(got[1].first, 0u);
  EXPECT_EQ(got[1].data, std::string("/usb/BatteryUpgrade.exe", 24));
  EXPECT_EQ(got[2].message, 0x0402u);
  EXPECT_EQ(got[2].first, 0xFFu);
}

TEST(AppMonitorTest, NoMonitorOrAStaleSocketMeansNothingIsSent) {
  FakeAppMonitor monitor;
  monitor.Stop();  // its socket file stays behind
  EXPECT_FALSE(AppMonitorExists());
  EXPECT_FALSE(AppMonitorPost(APP_MONITOR_NOTIFY, 0, 0));
  EXPECT_FALSE(NotifyApplicationMonitor("x", 1));

  SetAppMonitorPath("/nonexistent/monitor.sock");
  EXPECT_FALSE(AppMonitorExists());
  EXPECT_FALSE(AppMonitorPost(APP_MONITOR_NOTIFY, 0, 0));
  // A path longer than a socket address holds is refused, not cut short.
  SetAppMonitorPath("/tmp/" + std::string(200, 'm'));
  EXPECT_FALSE(AppMonitorExists());
  EXPECT_FALSE(AppMonitorPost(APP_MONITOR_NOTIFY, 0, 0));
  SetAppMonitorPath(std::string());
}

TEST(AppMonitorTest, DataBeyondTheLimitIsRefused) {
  FakeAppMonitor monitor;
  const std::string big(64 * 1024 + 1, 'a');
  EXPECT_FALSE(AppMonitorSendData(0, big.data(), static_cast<uint32_t>(big.size())));
  EXPECT_FALSE(AppMonitorSendData(0, nullptr, 4));
  EXPECT_TRUE(monitor.Take().empty());
}

}  // namespace
