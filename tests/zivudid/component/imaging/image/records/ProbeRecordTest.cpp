// Every image record that holds a probe takes the probe's kind with its id:
// the readers of the record (the soft-key layouts, the presets, the scan
// geometry) tell a convex or phased probe from a linear one by it.
#include <gtest/gtest.h>

#include <map>

#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/imaging/image/HImgParaRecordM.h"

namespace {

constexpr int32_t kProbeParaId = 1977, kProbeTypeQuery = 24399;

// The front end's answer for the simulated probes: LA-5 linear, CV-33
// convex, PV-115 phased with a high nibble set, to show that only the low
// four bits count; any other id has no probe data.
int32_t g_asked = 0;
int32_t TypeOf(int32_t probeId) {
  ++g_asked;
  static const std::map<int32_t, int32_t> kTypes = {{5, 0}, {33, 1}, {115, 0x22}};
  const auto it = kTypes.find(probeId);
  return it == kTypes.end() ? -1 : it->second;
}

class ProbeRecord : public ::testing::Test {
 protected:
  ProbeRecord() {
    g_asked = 0;
    SetImgParaProbeTypeSource(&TypeOf);
  }
  ~ProbeRecord() override { SetImgParaProbeTypeSource(nullptr); }
};

struct Probe {
  int32_t value;  // as the probe parameter publishes it: the slot above the id
  int16_t id;
  uint8_t type;
};
// The last has no data: the record keeps the kind of the one before, never
// "linear" for a probe nobody knows.
constexpr Probe kProbes[] = {
    {5, 5, 0}, {(3 << 16) | 33, 33, 1}, {(1 << 16) | 115, 115, 2}, {(2 << 16) | 77, 77, 2}};

template <typename Record>
void ExpectTypeFollowsProbe(const char* kind) {
  SCOPED_TRACE(kind);
  Record r;
  for (const Probe& p : kProbes) {
    SCOPED_TRACE(p.id);
    ASSERT_TRUE(r.SetByParaId(kProbeParaId, p.value));
    EXPECT_EQ(r.probeId, p.id);
    EXPECT_EQ(r.probeType, p.type);
    intptr_t answer = -5;
    ASSERT_TRUE(r.Query(kProbeTypeQuery, answer));
    EXPECT_EQ(answer, p.type);
    // A copy carries it: cine partitions and dual images keep the kind.
    Record copy;
    copy = r;
    EXPECT_EQ(copy.probeType, p.type);
  }
}

TEST_F(ProbeRecord, EveryImageRecordTakesTheProbesTypeWithItsId) {
  ExpectTypeFollowsProbe<HBCImgParaRec>("B/colour");
  ExpectTypeFollowsProbe<HMImgParaRec>("M");
  ExpectTypeFollowsProbe<HAMImgParaRec>("anatomical M");
  ExpectTypeFollowsProbe<HPwImgParaRec>("PW");
  ExpectTypeFollowsProbe<HCwImgParaRec>("CW");
}

TEST_F(ProbeRecord, TheBColourConvexFlagFollowsTheProbeBothWays) {
  HBCImgParaRec r;
  for (const Probe& p : {kProbes[1], kProbes[0], kProbes[1], kProbes[2]}) {
    r.SetByParaId(kProbeParaId, p.value);
    EXPECT_EQ(r.convex, p.type == 1 ? 1 : 0) << p.id;
  }
  // The flag is one the comparison sees: a record taken for another probe
  // kind is not the image's record.
  HBCImgParaRec linear, convex;
  linear.SetByParaId(kProbeParaId, 5);
  convex.SetByParaId(kProbeParaId, 33);
  EXPECT_FALSE(linear.IsEqual(convex));
}

TEST_F(ProbeRecord, CaptureAsksTheFrontEndOnceForTheProbe) {
  HBCImgParaRec r;
  r.Capture([](int32_t id, intptr_t& value) {
    if (id != kProbeParaId) return false;
    value = 33;
    return true;
  });
  EXPECT_EQ(r.probeType, 1);
  EXPECT_EQ(r.convex, 1);
  EXPECT_EQ(g_asked, 1) << "the type and the flag come from one answer";
  // Values that are not the probe's ask nothing.
  r.SetByParaId(1892, 40);
  EXPECT_EQ(g_asked, 1);
}

// Without a front end (a record read from a file, a tool) the stored kind
// stays what the record held.
TEST(ProbeRecordWithoutFrontEnd, KeepsTheTypeItHolds) {
  HPwImgParaRec r;
  r.probeType = 2;
  ASSERT_TRUE(r.SetByParaId(kProbeParaId, 33));
  EXPECT_EQ(r.probeId, 33);
  EXPECT_EQ(r.probeType, 2);
}

}  // namespace
