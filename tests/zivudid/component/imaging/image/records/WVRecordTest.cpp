// The wide-view record: its engine block and traces through a file (held
// in memory or left in the file), hostile lengths, the engine's traces and
// its own stores and queries.
#include <gtest/gtest.h>

#include <cstring>

#include "ImgRecordHarness.h"
#include "zivudid/component/imaging/image/HImgParaRecordWV.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// An engine whose traces are i*100 + k along x, -k along y.
class FakeEngine : public HWVTraceSource {
 public:
  // The counts are open to the tests, which change them between calls. Trace 1 starts empty so
  // that the case with no points runs in every test that captures.
  int32_t points[3] = {4, 0, 2};
  int32_t PointCount(int32_t trace) override { return points[trace]; }
  void CopyTrace(int32_t trace, int16_t* x, int16_t* y, int32_t* d) override { Fill(trace, x, y, d, 0); }
  // The shift of 1000 tells the two copies apart: point 3 of trace 0 has x = 3 when stored and x =
  // 1003 when shown.
  void CopyShownTrace(int32_t trace, int16_t* x, int16_t* y, int32_t* d) override { Fill(trace, x, y, d, 1000); }

 private:
  // Writes points[trace] entries with no bound of its own, so the caller must have sized all three
  // arrays from PointCount first.
  void Fill(int32_t trace, int16_t* x, int16_t* y, int32_t* d, int16_t shift) {
    for (int32_t k = 0; k < points[trace]; ++k) {
      x[k] = static_cast<int16_t>(trace * 100 + k + shift);
      y[k] = static_cast<int16_t>(-k);
      d[k] = k * 1000;
    }
  }
};

class WVRecord : public ::testing::Test {
 protected:
  // The source is set on the class, not on one record, and points into this fixture. TearDown
  // clears it before the engine is destroyed.
  void SetUp() override { HWVImgParaRec::SetTraceSource(&engine); }
  void TearDown() override { HWVImgParaRec::SetTraceSource(nullptr); }

  // The traces are captured at the counts the engine has during this call, so a test that wants
  // other lengths sets engine.points first.
  HWVImgParaRec Filled() {
    HWVImgParaRec r;
    FillFields(r);
    const uint8_t state[] = {1, 2, 3, 4, 5, 6, 7};
    r.SetEngineState(state, sizeof state);
    r.CaptureStoredTraces();
    // Neither the 1.0 a read falls back to nor the 0 that Clear leaves, so a lost value shows.
    r.displayScale = 0.75f;
    return r;
  }
  void ExpectSameContent(const HWVImgParaRec& a, const HWVImgParaRec& b) {
    ExpectFieldsEqual(a, b);
    EXPECT_EQ(a.StateLength(), b.StateLength());
    EXPECT_EQ(a.EngineState(), b.EngineState());
    EXPECT_EQ(a.displayScale, b.displayScale);
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(a.StoredTrace(i).length, b.StoredTrace(i).length) << i;
      EXPECT_EQ(a.StoredTrace(i).x, b.StoredTrace(i).x) << i;
      EXPECT_EQ(a.StoredTrace(i).y, b.StoredTrace(i).y) << i;
      EXPECT_EQ(a.StoredTrace(i).distance, b.StoredTrace(i).distance) << i;
    }
  }
  FakeEngine engine;
};

TEST_F(WVRecord, RoundTripsInMemoryAndLeftInTheFile) {
  engine.points[0] = 200;  // 400 and 800 bytes: beyond 300, left in the file
  HWVImgParaRec r = Filled();
  std::vector<uint8_t> state(400);
  // The bytes wrap at 256 (i = 86 gives 258, stored as 2).
  for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<uint8_t>(i * 3);
  r.SetEngineState(state.data(), static_cast<int32_t>(state.size()));
  // With 100000 no value is big enough to stay in the file; with 300 the 400-byte engine block
  // stays there too.
  for (int32_t lazyAbove : {100000, 300}) {
    HWVImgParaRec back;
    ASSERT_TRUE(RoundTripThroughFile(r, back, 2, lazyAbove)) << lazyAbove;
    ExpectSameContent(back, r);
    EXPECT_FALSE(back.StoredTrace(1).HasArrays());
    // Working traces are not part of what a read restores.
    EXPECT_FALSE(back.WorkingTrace(0).HasArrays());
  }
}

TEST_F(WVRecord, WithoutABlockEverythingElseIsWrittenAndTheAnswerIsFalse) {
  HWVImgParaRec r = Filled();
  r.SetEngineState(nullptr, 0);
  HDataSet set(TAG_KIND_INT);
  EXPECT_FALSE(r.WriteElement(&set, 2));
  HElement* g = FindIntTagGroup(&set, 2);
  EXPECT_EQ(g->FindChild(HIntIDTag(28)), nullptr);
  // An element with a higher tag is still there, so the missing block did not end the write early.
  EXPECT_NE(g->FindChild(HIntIDTag(41)), nullptr);
  EXPECT_EQ(g->FindChild(HIntIDTag(31)), nullptr);  // trace 1 has no points
  // Older files have no display scale: 1.0, and the read still succeeds.
  ASSERT_TRUE(g->RemoveChild(HIntIDTag(42)));
  HWVImgParaRec back;
  EXPECT_TRUE(back.ReadElement(&set, 2));
  EXPECT_EQ(back.displayScale, 1.0f);
  EXPECT_EQ(back.StateLength(), 0);
}

// A group as a hostile file might hold it: the record's own elements with
// the value at one tag replaced.
HDataSet& Patched(HDataSet& set, const HWVImgParaRec& r, int32_t tag, const std::vector<uint8_t>& bytes) {
  r.WriteElement(&set, 2);
  HElement* g = FindIntTagGroup(&set, 2);
  // The genuine element goes first, so the reader cannot find it beside the replacement.
  g->RemoveChild(HIntIDTag(tag));
  AddIntTagValue(bytes.data(), static_cast<int32_t>(bytes.size()), tag, g);
  return set;
}

// Packs each word as four little-endian bytes: 1 << 30 becomes 00 00 00 40, and -1 becomes four FF
// bytes.
std::vector<uint8_t> Words(std::initializer_list<int32_t> words) {
  std::vector<uint8_t> b(words.size() * 4);
  size_t i = 0;
  for (int32_t w : words) PutLE32(&b[4 * i++], static_cast<uint32_t>(w));
  return b;
}

TEST_F(WVRecord, HostileLengthsAreRefusedWithoutTrustingThem) {
  const HWVImgParaRec r = Filled();
  struct Case {
    const char* what;
    int32_t tag;
    std::vector<uint8_t> bytes;
    // The length left after the refused read. A claim of 2^30 or 3 still gives 4, the points the x
    // array really holds; a negative claim gives 0.
    int32_t trace0Length;
    // The claimed length must match the seven-byte block exactly: 6 and 8 both leave no state at
    // all.
    int32_t stateLength;
  } cases[] = {
      {"trace length 2^30", 29, Words({1 << 30, 0, 2}), 4, 7},
      {"trace length -1", 29, Words({-1, 0, 2}), 0, 7},
      {"trace longer than claimed", 29, Words({3, 0, 2}), 4, 7},
      {"y array short", 33, std::vector<uint8_t>(6), 4, 7},
      {"state length 2^30", 27, Words({1 << 30}), 4, 0},
      {"state length beyond its block", 27, Words({8}), 4, 0},
      {"state length short of its block", 27, Words({6}), 4, 0},
  };
  for (const Case& c : cases) {
    HDataSet set(TAG_KIND_INT);
    HWVImgParaRec back;
    EXPECT_FALSE(back.ReadElement(&Patched(set, r, c.tag, c.bytes), 2)) << c.what;
    EXPECT_EQ(back.StoredTrace(0).length, c.trace0Length) << c.what;
    EXPECT_EQ(back.StoredTrace(0).x.size(), static_cast<size_t>(c.trace0Length)) << c.what;
    EXPECT_EQ(back.StateLength(), c.stateLength) << c.what;
    EXPECT_EQ(back.EngineState().size(), static_cast<size_t>(c.stateLength)) << c.what;
    // Trace 2 still arrives in each case: one bad value makes the answer false but does not stop
    // the rest from being read.
    EXPECT_EQ(back.StoredTrace(2).length, 2) << c.what;
  }
}

TEST_F(WVRecord, WorkingTracesKeepLargeEnoughArrays) {
  HWVImgParaRec r;
  r.RefreshWorkingTraces();
  EXPECT_EQ(r.WorkingTrace(0).x[3], 1003);
  // Kept only for the comparison below; the later growth to nine points may move the array.
  const int16_t* before = r.WorkingTrace(0).x.data();
  engine.points[0] = 2;
  r.RefreshWorkingTraces();
  EXPECT_EQ(r.WorkingTrace(0).length, 2);
  EXPECT_EQ(r.WorkingTrace(0).x.data(), before);
  engine.points[0] = 9;
  ASSERT_TRUE(r.SetByParaId(2339, 30));  // rotation refreshes them
  EXPECT_EQ(r.WorkingTrace(0).length, 9);
  EXPECT_EQ(r.WorkingTrace(0).x[8], 1008);
}

TEST_F(WVRecord, CopiesAreDeep) {
  HWVImgParaRec a = Filled();
  HWVImgParaRec b;
  b = a;
  a.ReleaseBuffers();
  // The length outlives the arrays, so a nonzero length alone does not mean there are points to
  // read; HasArrays tells.
  EXPECT_EQ(a.StoredTrace(0).length, 4);
  EXPECT_FALSE(a.StoredTrace(0).HasArrays());
  EXPECT_EQ(b.StoredTrace(0).x[3], 3);
  EXPECT_EQ(b.EngineState().size(), 7u);
  b.Clear();
  EXPECT_EQ(b.zoomFactor, 0.0f);
  // Clear leaves 0, unlike a read without the element, which gives 1.0.
  EXPECT_EQ(b.displayScale, 0.0f);
  EXPECT_EQ(b.StateLength(), 0);
}

TEST_F(WVRecord, StoresAndQueries) {
  HWVImgParaRec r;
  const float zoom = 1.5f;
  const int32_t pan[2] = {-3, 8};
  HGrayMapValue gray;
  gray.selection = 3;
  // The selection counts from one: 3 picks entries[2], whose 5 is expected in grayFirst below.
  gray.entries[2] = {5, 6, {}};
  struct Case {
    int32_t paraId;
    intptr_t value;
    bool held;
  } cases[] = {
      {2257, reinterpret_cast<intptr_t>(&gray), true},
      {2257, 0, true},
      {2345, reinterpret_cast<intptr_t>(&zoom), true},
      {2345, 0, true},
      {2346, reinterpret_cast<intptr_t>(pan), true},
      {2346, 0, true},
      {2307, 5, true},
      {2449, 2, true},
      {2306, 4, true},
      {1900, 1, false},
  };
  // Order matters: each null pointer comes right after a real one for the same id. It is accepted,
  // and the checks below still find the earlier values.
  for (const Case& c : cases) EXPECT_EQ(r.SetByParaId(c.paraId, c.value), c.held) << c.paraId;
  EXPECT_EQ(r.graySelection, 3);
  EXPECT_EQ(r.grayFirst, 5);
  EXPECT_EQ(r.zoomFactor, 1.5f);
  EXPECT_EQ(r.pan[1], 8);
  // The plain numbers stored were 5, 2 and 4, yet both switches read 1: they are kept as flags.
  EXPECT_EQ(r.pseudoColorOn, 1);
  EXPECT_EQ(r.scaleDisplay, 1);

  intptr_t out = 0;
  EXPECT_TRUE(r.Query(25095, out));  // no place for the pan: nothing written
  int32_t panOut[2] = {};
  // For this query the answer variable also carries the address to fill in.
  out = reinterpret_cast<intptr_t>(panOut);
  EXPECT_TRUE(r.Query(25095, out));
  EXPECT_EQ(panOut[0], -3);
  // A marker value: ids the record refuses must leave the caller's variable untouched.
  out = 77;
  EXPECT_FALSE(r.Query(25000, out));
  EXPECT_FALSE(r.Query(24000, out));
  EXPECT_EQ(out, 77);
  ASSERT_TRUE(r.Query(25032, out));
  EXPECT_EQ(out, 4);
  // Without a curve the record falls back to one where entry 200 maps to 200.
  r.SetCurve(nullptr);
  EXPECT_EQ(r.grayCurve[200], 200);
}

}  // namespace
