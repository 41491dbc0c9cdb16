// The start-up clock check of the whole program: a clock earlier than the
// last start the statistics log recorded is pointed out once the program
// runs; the check comes before this start is logged, so the next start,
// which finds this one, says nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "AppFixture.h"

namespace {

constexpr const char* kSystemLog = "D:\\T7\\USERDATA\\Log\\SystemStat\\SystemLog.txt";
constexpr const char* kWarning = "Information: System time may be incorrect, please check!";

// A start logged a day ahead of the host's clock, before the first start only.
void WithStartLoggedTomorrow(const TempRoot& root) {
  if (std::filesystem::exists(root.Host(kSystemLog))) return;
  const std::time_t tomorrow = std::time(nullptr) + 86400;
  std::tm t{};
  localtime_r(&tomorrow, &t);
  char line[64];
  std::strftime(line, sizeof line, "%Y-%m-%d\t%H:%M:%S\tSystem startup\r\n", &t);
  root.WriteFile(kSystemLog, std::string("2026-01-01\t08:00:00\tSystem startup\r\n") + line);
}

class ClockCheck : public AppFixture {
 protected:
  ClockCheck() : AppFixture(&WithStartLoggedTomorrow) {}
  bool Warned() const {
    for (const auto* list : {&boxes.shown, &boxes.questions})
      if (std::find(list->begin(), list->end(), kWarning) != list->end()) return true;
    return false;
  }
};

TEST_F(ClockCheck, AClockBeforeTheLastStartIsPointedOutAndTheNextStartFindsThisOne) {
  EXPECT_TRUE(Eventually([&] { return Warned(); }, 20));
  boxes.shown.clear();
  boxes.questions.clear();
  Restart();
  Pump();
  EXPECT_FALSE(Warned());
  // Both starts were logged after the check.
  const std::string log = root.ReadFile(kSystemLog);
  size_t starts = 0;
  for (size_t at = log.find("System startup"); at != std::string::npos; at = log.find("System startup", at + 1))
    ++starts;
  EXPECT_EQ(starts, 4u);
}

}  // namespace
