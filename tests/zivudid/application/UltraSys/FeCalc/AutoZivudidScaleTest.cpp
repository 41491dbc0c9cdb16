// The one-key PW scale and base-line optimisation against scripted
// measurements: the mails it sends (scale level, base line, shift, screen
// refresh) in order, for found, not found, failed and repeated cases.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "zivudid/application/UltraSys/FeCalc/HAutoZivudidScale.h"

namespace {

using M = HAutoZivudidMeasurement;

struct Mail {
  int32_t object, mail;
  uint16_t param;
  intptr_t data;
  bool operator==(const Mail&) const = default;
};

// Lets GoogleTest print mismatched mail lists as readable tuples.
std::ostream& operator<<(std::ostream& os, const Mail& m) {
  return os << "{" << m.object << "," << m.mail << "," << m.param << "," << m.data << "}";
}

// Installs recording callbacks on the one shared scale instance, feeds it measurements from a
// script and keeps the modes it asked for and the mails it sent. The instance outlives each test,
// so TearDown has to undo what SetUp put in.
class AutoZivudidScale : public ::testing::Test {
 protected:
  void SetUp() override {
    // Level n's highest velocity is 500 * (n + 1): stored highest level first.
    float v[HAutoZivudidScale::kLevels];
    // With the highest level at index 0, level n lies at index kLevels - 1 - n.
    for (int32_t i = 0; i < HAutoZivudidScale::kLevels; ++i) v[i] = 500.0f * (HAutoZivudidScale::kLevels - i);
    scale.SetVelocities(v, HAutoZivudidScale::kLevels);
    // The ids the imaging tree gives it.
    HAutoZivudidScale::Targets targets;
    targets.scaleObject = 3587, targets.scaleMail = 24557, targets.baseLineObject = 3811;
    targets.baseLineMail[0] = 25193, targets.baseLineMail[1] = 25210;
    targets.shiftMail[0] = 25206, targets.shiftMail[1] = 25207;
    targets.screenObject = 2, targets.refreshMail = 16390;
    scale.Install([this](int32_t mode) { modes.push_back(mode); },
        [this](int32_t object, int32_t mail, uint16_t param, intptr_t data) -> intptr_t {
          sent.push_back({object, mail, param, data});
          // Every mail is logged, but only param 9 to the base-line object gets a real answer, the
          // shift, which decides whether the run measures once more.
          return object == 3811 && param == 9 ? shift : 0;
        },
        targets);
  }
  void TearDown() override {
    // The callbacks capture this fixture, so they must be gone before it is destroyed; otherwise
    // the instance would hold calls into a dead object.
    scale.Install(nullptr, nullptr, {});
    scale.SetVelocities(nullptr, 0);
    scale.Clear();
  }
  // Starts a run and hands in the scripted measurements as they are asked
  // for (a failed one when the script has run out).
  bool Run(int32_t mode) {
    if (!scale.Start(mode)) return false;
    // One answer can make the run ask again, so measurements are fed until it stops waiting; the
    // longest script below holds three.
    while (scale.Waiting()) {
      M m;
      if (!script.empty()) {
        m = script.front();
        script.pop_front();
      }
      scale.OnMeasured(m);
    }
    return scale.LastSucceeded();
  }
  static M Found(float peak, int32_t position, bool exact = false, int32_t shift = 0) {
    return M{false, true, peak, position, exact, shift};
  }
  HAutoZivudidScale& scale = HAutoZivudidScale::GetInstance();
  std::deque<M> script;
  std::vector<int32_t> modes;
  std::vector<Mail> sent;
  intptr_t shift = 15;
};

constexpr Mail kRefresh{2, 16390, 0, 0};

// A velocity gets the lowest level whose top reaches it: 999 and 1000 both give level 1 (top
// 1000). Above 15000 the level is held at 29, and zero or less gives 0.
TEST_F(AutoZivudidScale, LevelsCountFromTheHighestStoredVelocityDown) {
  const struct {
    float velocity;
    int32_t level;
  } cases[] = {{20000, 29}, {16000, 29}, {15000, 29}, {14999, 29}, {1000, 1}, {999, 1}, {500, 0}, {0, 0}, {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(scale.LevelFor(c.velocity), c.level) << c.velocity;
}

// One step is 32 positions: 33 / 32 gives 2 rounded up, but 1 when exact. The result is held to
// 0..8, so 300 gives 8 and -4 gives 0.
TEST_F(AutoZivudidScale, TheBaseLineIsEighthsOfThePositionRoundedUpUnlessExact) {
  const struct {
    int32_t position;
    bool exact;
    int32_t value;
  } cases[] = {{0, false, 0}, {32, false, 1}, {33, false, 2}, {33, true, 1}, {128, false, 4}, {255, false, 8},
               {255, true, 7}, {300, false, 8}, {-4, false, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(HAutoZivudidScale::BaseLineValue(c.position, c.exact), c.value) << c.position << " " << c.exact;
}

TEST_F(AutoZivudidScale, RunsSetScaleAndBaseLineFromWhatWasMeasured) {
  const struct {
    const char* name;
    int32_t mode;
    std::vector<M> script;
    intptr_t shift;
    bool ok;
    std::vector<Mail> sent;
  } cases[] = {
      {"found at once, shift in its band", 0, {Found(2600, 96)}, 15, true,
       {{3587, 24557, 0, 29}, {3811, 25193, 4, 4}, kRefresh, {3587, 24557, 0, 5}, {3811, 25193, 4, 3}, kRefresh,
        {3811, 25206, 9, 0}}},
      {"beyond the scale, found the second time, shift outside its band", 0,
       {{false, false, 9000, 0}, Found(8200, 200, true), Found(8000, 190, false, 40)}, 3, true,
       {{3587, 24557, 0, 29}, {3811, 25193, 4, 4}, kRefresh, {3587, 24557, 0, 17}, kRefresh, {3587, 24557, 0, 16},
        {3811, 25193, 4, 6}, kRefresh, {3811, 25206, 9, 0}, {3811, 25206, 4, 31}}},
      {"the first measurement fails", 0, {{true}}, 15, false,
       {{3587, 24557, 0, 29}, {3811, 25193, 4, 4}, kRefresh, {3587, 24557, 69, 0}, {3811, 25193, 69, 0}, kRefresh}},
      {"beyond the scale, then the measurement fails", 0, {{false, false, 300, 0}, {true}}, 15, false,
       {{3587, 24557, 0, 29}, {3811, 25193, 4, 4}, kRefresh, {3587, 24557, 0, 0}, kRefresh, {3587, 24557, 69, 0},
        {3811, 25193, 69, 0}, kRefresh}},
      {"not found twice", 0, {{false, false, 300, 0}, {false, false, 200, 0}}, 15, false,
       {{3587, 24557, 0, 29}, {3811, 25193, 4, 4}, kRefresh, {3587, 24557, 0, 0}, kRefresh, {3587, 24557, 69, 0},
        {3811, 25193, 69, 0}, kRefresh}},
      {"tissue velocity opens to its own top", 2, {Found(3000, 128)}, 15, true,
       {{3587, 24557, 0, 6}, {3811, 25210, 4, 4}, kRefresh, {3587, 24557, 0, 5}, {3811, 25210, 4, 4}, kRefresh,
        {3811, 25207, 9, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    script.assign(c.script.begin(), c.script.end());
    sent.clear();
    modes.clear();
    // The mail callback reads this member when the shift query arrives, so it is set before Run.
    shift = c.shift;
    EXPECT_EQ(Run(c.mode), c.ok);
    EXPECT_EQ(sent, c.sent);
    for (int32_t m : modes) EXPECT_EQ(m, c.mode);
  }
}

TEST_F(AutoZivudidScale, OtherModesSendNothing) {
  // This measurement succeeds in mode 0, so the false result comes from the mode and not from an
  // empty script.
  script.push_back(Found(2600, 96));
  EXPECT_FALSE(Run(1));
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(modes.empty());
}

}  // namespace
