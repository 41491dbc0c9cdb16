// The colour box and the Zivudid cursor linked: each rule against a small
// target that keeps the places, the arbiter's directions, and the queue
// that runs what a rule sets off after it, never inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zivudid/component/imaging/marks/HCDLinkage.h"

namespace {

// Lines 0..100, depths 0..16 cm, half a millimetre a box point (so the
// depth margin is 1 cm), a lateral margin of four lines.
class LinkedPlaces : public HCDLinkTarget {
 public:
  HCDLinkPlaces p;
  bool centres = false;
  float cap = 0;
  std::vector<std::string> writes;
  HCDLinkageAdapter* adapter = nullptr;
  size_t deepest = 0;  // requests queued while a write ran
  int32_t nesting = 0, deepestNesting = 0;
  int32_t flood = 0;  // requests a write posts besides its own

  HCDLinkPlaces Places() const override { return p; }
  float ImageTop() const override { return 0; }
  float ImageBottom() const override { return 16; }
  float PointDepth() const override { return 0.05f; }
  float LateralMargin() const override { return 4; }
  bool LinkMayCentre() const override { return centres; }
  void WriteBoxLines(float first, float last) override {
    p.boxFirstLine = first, p.boxLastLine = last;
    Wrote("box lines", CD_SIDE_BOX, CD_QUANTITY_LINES);
  }
  void WriteBoxDepths(float top, float bottom) override {
    p.boxTop = top, p.boxBottom = bottom;
    Wrote("box depths", CD_SIDE_BOX, CD_QUANTITY_DEPTH);
  }
  void WriteLine(int32_t sixteenths) override {
    p.line = static_cast<float>(sixteenths) / 16;
    Wrote("line", CD_SIDE_CURSOR, CD_QUANTITY_LINES);
  }
  void WritePwGate(float length, float centre) override {
    p.gateLength = length, p.gateCentre = centre;
    Wrote("gate", CD_SIDE_CURSOR, CD_QUANTITY_DEPTH);
  }
  void WriteCwGate(float depth) override {
    p.cwGate = depth;
    Wrote("cw gate", CD_SIDE_CURSOR, CD_QUANTITY_DEPTH);
  }
  void CapGateLength(float longest) override {
    cap = longest;
    if (longest > 0 && p.gateLength > longest) p.gateLength = longest;
  }

 private:
  // As the owner does: a write is a change the other side may follow.
  void Wrote(const char* what, HCDLinkSide side, HCDLinkQuantity quantity) {
    writes.push_back(what);
    ++nesting;
    deepestNesting = std::max(deepestNesting, nesting);
    if (adapter) adapter->Changed(side, quantity);
    for (int32_t i = 0; adapter && i < flood; ++i) adapter->Post(CD_SIDE_CURSOR, CD_QUANTITY_LINES, false);
    deepest = std::max(deepest, HCDLinkageAdapter::Queued());
    --nesting;
  }
};

class CDLinkage : public ::testing::Test {
 protected:
  CDLinkage() {
    target.p = {20, 40, 2.0f, 4.0f, 30, 3.0f, 0.5f, 3.0f};
    target.adapter = &adapter;
  }
  // The cursor's side moved to the given places; the box follows.
  void MoveCursor(HCDLinkQuantity q) { adapter.Changed(CD_SIDE_CURSOR, q); }
  LinkedPlaces target;
  HCDLinkageAdapter adapter{target};
};

// The line dragged past the box's edge: a box wider than the margin keeps
// its edge a margin beyond the line, a narrower one ends on the line; the
// width stays. A line moving inside, away from the edges, moves nothing.
TEST_F(CDLinkage, TheBoxFollowsTheLinePastItsEdgeKeepingItsWidth) {
  struct Case {
    const char* name;
    float first, last, from, to;
    float expectFirst, expectLast;
  } cases[] = {
      {"right, wide box", 20, 40, 30, 45, 29, 49},
      {"left, wide box", 20, 40, 30, 10, 6, 26},
      {"right, box no wider than the margin", 20, 23, 21, 30, 27, 30},
      {"right inside the box, far from its edge", 20, 40, 25, 27, 20, 40},
      {"right to within the margin of the edge", 20, 40, 30, 38, 22, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    adapter.Unlink();
    target.p.boxFirstLine = c.first, target.p.boxLastLine = c.last, target.p.line = c.from;
    adapter.Link(CD_LINK_PW_GATE, CD_SIDE_BOX);
    ASSERT_FLOAT_EQ(target.p.line, c.from) << "the line stood in the box";
    target.p.line = c.to;
    MoveCursor(CD_QUANTITY_LINES);
    EXPECT_FLOAT_EQ(target.p.boxFirstLine, c.expectFirst);
    EXPECT_FLOAT_EQ(target.p.boxLastLine, c.expectLast);
  }
}

// The box moved away from the line pulls the line to its near edge; the
// gate and the CW gate are pulled into its depth the same way.
TEST_F(CDLinkage, TheBoxPullsTheCursorsIntoItself) {
  adapter.Link(CD_LINK_PW_GATE, CD_SIDE_BOX);
  target.writes.clear();
  target.p.boxFirstLine = 35, target.p.boxLastLine = 55;
  adapter.Changed(CD_SIDE_BOX, CD_QUANTITY_LINES);
  EXPECT_FLOAT_EQ(target.p.line, 35);
  // Down past the gate: the gate's top on the box's top, its length kept.
  target.p.boxTop = 3.5f, target.p.boxBottom = 5.5f;
  adapter.Changed(CD_SIDE_BOX, CD_QUANTITY_DEPTH);
  EXPECT_FLOAT_EQ(target.p.gateCentre, 3.75f);
  EXPECT_FLOAT_EQ(target.p.gateLength, 0.5f);
  EXPECT_EQ(target.writes, (std::vector<std::string>{"line", "gate"})) << "the box moved by nobody but the user";

  adapter.Unlink();
  adapter.Link(CD_LINK_CW_GATE, CD_SIDE_BOX);
  EXPECT_FLOAT_EQ(target.p.cwGate, 3.5f) << "the CW gate above the box comes to its top";
  target.p.boxTop = 1.0f, target.p.boxBottom = 2.0f;
  adapter.Changed(CD_SIDE_BOX, CD_QUANTITY_DEPTH);
  EXPECT_FLOAT_EQ(target.p.cwGate, 2.0f) << "below it, to its bottom";
}

// A gate longer than the box is deep is cut to the box, and capped so while
// the link lasts; unlinking lifts the cap.
TEST_F(CDLinkage, AGateLongerThanTheBoxIsCutToItUntilTheLinkEnds) {
  target.p.gateLength = 2.5f, target.p.gateCentre = 3.0f;
  adapter.Link(CD_LINK_PW_GATE, CD_SIDE_BOX);
  EXPECT_FLOAT_EQ(target.p.gateLength, 2.0f);
  EXPECT_FLOAT_EQ(target.p.gateCentre, 3.0f);
  // The gate grown again from the cursor's side: capped to the depth.
  target.p.gateLength = 3.0f;
  MoveCursor(CD_QUANTITY_DEPTH);
  EXPECT_FLOAT_EQ(target.cap, 2.0f);
  EXPECT_FLOAT_EQ(target.p.gateLength, 2.0f);
  adapter.Unlink();
  EXPECT_FLOAT_EQ(target.cap, 0.0f);
  EXPECT_EQ(adapter.GetKind(), CD_LINK_NONE);
}

// The gate dragged down past the box: the box keeps the depth margin (1 cm
// here) below the gate's end when it is deep enough, else it is pushed just
// far enough to hold the gate; up likewise. The CW gate is a point.
TEST_F(CDLinkage, TheBoxDepthFollowsTheGateWithAMargin) {
  struct Case {
    const char* name;
    HCDLinkKind kind;
    float top, bottom, from, to;
    float expectTop, expectBottom;
  } cases[] = {
      // Gate 0.5 long: 2.5 > 1 + 0.5, so the margin applies.
      {"PW down", CD_LINK_PW_GATE, 2.0f, 4.5f, 3.0f, 3.5f, 2.25f, 4.75f},
      {"PW up", CD_LINK_PW_GATE, 2.0f, 4.5f, 3.0f, 2.5f, 1.25f, 3.75f},
      {"PW down, box too shallow for the margin", CD_LINK_PW_GATE, 2.0f, 3.0f, 2.5f, 3.5f, 2.75f, 3.75f},
      {"CW down", CD_LINK_CW_GATE, 2.0f, 4.0f, 3.0f, 3.5f, 2.5f, 4.5f},
      {"CW up near the top of the image", CD_LINK_CW_GATE, 0.5f, 2.5f, 1.0f, 0.6f, 0.0f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    adapter.Unlink();
    target.p.boxTop = c.top, target.p.boxBottom = c.bottom;
    target.p.gateCentre = target.p.cwGate = c.from;
    target.p.gateLength = 0.5f;
    adapter.Link(c.kind, CD_SIDE_BOX);
    target.p.gateCentre = target.p.cwGate = c.to;
    MoveCursor(CD_QUANTITY_DEPTH);
    EXPECT_NEAR(target.p.boxTop, c.expectTop, 1e-5);
    EXPECT_NEAR(target.p.boxBottom, c.expectBottom, 1e-5);
  }
}

// Only the first link made on plain B centres the line and the gate in the
// box; later links only pull them in.
TEST_F(CDLinkage, OnlyTheFirstLinkOnPlainBCentresTheCursor) {
  target.centres = true;
  target.p.line = 22;
  target.p.gateCentre = 2.5f;
  adapter.Link(CD_LINK_PW_GATE, CD_SIDE_BOX);
  EXPECT_FLOAT_EQ(target.p.line, 30);
  EXPECT_FLOAT_EQ(target.p.gateCentre, 3.0f);
  adapter.Unlink();
  target.p.line = 22;
  target.p.gateCentre = 2.5f;
  adapter.Link(CD_LINK_PW_GATE, CD_SIDE_BOX);
  EXPECT_FLOAT_EQ(target.p.line, 22) << "inside the box: left where it is";
  EXPECT_FLOAT_EQ(target.p.gateCentre, 2.5f);
}

// What a rule's write sets off waits in the queue and runs after the rule:
// writes never nest, and an unlinked adapter moves nothing.
TEST_F(CDLinkage, RequestsRunOneAfterAnotherAndNotWhenUnlinked) {
  adapter.Link(CD_LINK_PW_GATE, CD_SIDE_BOX);
  target.p.line = 60;
  MoveCursor(CD_QUANTITY_LINES);
  EXPECT_FLOAT_EQ(target.p.boxLastLine, 64);
  EXPECT_EQ(target.deepestNesting, 1) << "a write ran inside another";
  EXPECT_GE(target.deepest, 1u) << "the box's write queued the line's follow-up";
  EXPECT_EQ(HCDLinkageAdapter::Queued(), 0u);
  // A write that sets off more than the queue holds: the rest is dropped
  // and the queue still runs empty.
  target.flood = 40;
  target.deepest = 0;
  target.p.line = 70;
  MoveCursor(CD_QUANTITY_LINES);
  EXPECT_FLOAT_EQ(target.p.boxLastLine, 74);
  EXPECT_EQ(target.deepest, HCDLinkageAdapter::kMaxQueued);
  EXPECT_EQ(HCDLinkageAdapter::Queued(), 0u);
  target.flood = 0;
  adapter.Unlink();
  target.writes.clear();
  target.p.line = 90;
  MoveCursor(CD_QUANTITY_LINES);
  adapter.Post(CD_SIDE_CURSOR, CD_QUANTITY_BOTH, true);
  EXPECT_TRUE(target.writes.empty());
}

}  // namespace
