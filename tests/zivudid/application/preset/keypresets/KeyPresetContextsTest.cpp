/*
 * Table-driven checks of how an imaging state becomes a key preset context and state, and of what
 * the installed hardware leaves available. Scan mode groups come first, since they decide the
 * state for several menus; then the fallback for contexts the hardware cannot serve, and the
 * masks. The last tests build mode tables for different hardware and look up modes, sub modes and
 * contexts in both directions. No test shares state with another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zivudid/application/preset/keypresets/HKeyPresetContexts.h"

namespace {

// The groups overlap: 10 is in A, B and E, and 20 is in C, D and E. Codes such as 4 and 6 are in
// none.
TEST(ScanModeGroups, HoldExactlyTheirCodes) {
  const struct {
    bool (*test)(int32_t);
    std::vector<int32_t> codes;
  } groups[] = {
      {IsScanModeGroupA, {2, 8, 10, 18}},
      {IsScanModeGroupB, {5, 7, 10}},
      {IsScanModeGroupC, {3, 19, 20}},
      {IsScanModeGroupD, {1, 9, 19, 20}},
      {IsScanModeGroupE, {0, 7, 8, 9, 10, 16, 17, 18, 20}},
  };
  // The codes run one past each end of 0..20, and codes missing from a list must be refused, so a
  // group that grows by accident fails too.
  for (size_t g = 0; g < std::size(groups); ++g)
    for (int32_t code = -1; code <= 21; ++code) {
      const bool in = std::find(groups[g].codes.begin(), groups[g].codes.end(), code) != groups[g].codes.end();
      EXPECT_EQ(groups[g].test(code), in) << "group " << g << " code " << code;
    }
}

// Image menu state, scan mode, frozen, 3D/4D installed -> context, state.
TEST(KeyPresetContexts, ImagingStatesMapToTheirContextAndState) {
  const struct {
    // The context is not the menu number: menu 2 gives context 1 and menu 20 gives context 18. For
    // menu 1 a scan mode in group E gives state 1 when live, so scan 0 gives 1 but scan 1 gives 2.
    // Menu 5 goes the other way: scan 3, which is in group C, gives state 2 and scan 4 gives state
    // 1.
    int32_t menu, scan;
    // Frozen turns menu 1 with scan 0 from state 1 to state 2. Volume decides menu 34: state 1
    // when installed, otherwise 2.
    bool frozen, volume;
    HKeyPresetContext want;
  } cases[] = {
      {1, 0, false, false, {0, 1}},   {1, 0, true, false, {0, 2}},    {1, 1, false, false, {0, 2}},  // B: group E
      {2, 9, false, false, {1, 1}},   {2, 0, false, false, {1, 2}},                                  // M: group D
      {3, 5, true, false, {4, 2}},    {3, 5, false, false, {4, 1}},   {3, 0, false, false, {4, 2}},  // PW: group B
      {4, 0, true, false, {5, 1}},    {5, 4, false, false, {6, 1}},   {5, 3, false, false, {6, 2}},
      {6, 0, true, false, {7, 1}},    {7, 2, false, false, {2, 1}},   {8, 19, false, false, {3, 1}},
      {20, 0, false, false, {18, 2}}, {21, 3, true, false, {19, 2}},  {10, 0, false, false, {8, 2}},
      {11, 0, true, false, {12, 1}},  {12, 0, false, false, {13, 2}}, {13, 0, false, false, {14, 2}},
      {16, 0, false, false, {15, 1}}, {17, 7, false, false, {25, 1}}, {18, 2, false, false, {16, 2}},
      {23, 10, false, false, {22, 1}}, {25, 0, true, false, {34, 1}}, {27, 0, true, false, {26, 1}},
      {28, 0, false, false, {27, 2}}, {29, 0, false, false, {28, 2}}, {30, 0, false, false, {29, 1}},
      {31, 0, true, false, {32, 2}},  {32, 0, false, false, {31, 2}}, {33, 0, false, false, {30, 2}},
      {34, 0, false, true, {35, 1}},  {34, 0, false, false, {35, 2}}, {35, 0, false, false, {33, 2}},
      {36, 0, false, false, {36, 2}},
      // Outside the states the menu has: B, live, whatever the frozen flag.
      {9, 0, true, false, {0, 1}},    {0, 0, true, false, {0, 1}},    {37, 0, true, true, {0, 1}},
      // A scan mode outside 0..20 is in no group.
      {1, 21, false, false, {0, 2}},  {1, -1, false, false, {0, 2}},
  };
  for (const auto& c : cases) {
    const HKeyPresetContext got = ContextOfImagingState(c.menu, c.scan, c.frozen, c.volume);
    EXPECT_EQ(got, c.want) << "menu " << c.menu << " scan " << c.scan << " frozen " << c.frozen << ": " << got.context
                           << "/" << got.state;
  }
}

TEST(KeyPresetContexts, ContextsTheHardwareCannotServeFallBackToBLive) {
  const HKeyPresetHardware none{false, false, false}, all{true, true, true};
  // The state falls back together with the context: {6, 2} becomes {0, 1}, not {0, 2}.
  for (int32_t context : {6, 7, 27, 29, 31, 34}) {
    EXPECT_EQ(CheckContextAvailable({context, 2}, none), (HKeyPresetContext{0, 1})) << context;
    EXPECT_EQ(CheckContextAvailable({context, 2}, all), (HKeyPresetContext{context, 2})) << context;
  }
  // A context no table names stays as it is.
  EXPECT_EQ(CheckContextAvailable({32, 2}, none), (HKeyPresetContext{32, 2}));
}

// In the state mask, bit 0 stands for state 1 and bit 1 for state 2. Context 35 has only state 2
// without the volume hardware and both with it, which agrees with the states menu 34 maps to.
TEST(KeyPresetContexts, MasksFollowTheContext) {
  EXPECT_EQ(GetContextProbeTypeMask(6), 4);
  EXPECT_EQ(GetContextProbeTypeMask(13), 3);
  EXPECT_EQ(GetContextProbeTypeMask(29), 2);
  EXPECT_EQ(GetContextProbeTypeMask(0), 7);
  EXPECT_EQ(GetStateMask(26, false), 1);
  EXPECT_EQ(GetStateMask(33, true), 2);
  EXPECT_EQ(GetStateMask(35, false), 2);
  EXPECT_EQ(GetStateMask(35, true), 3);
  EXPECT_EQ(GetStateMask(0, false), 3);
}

// Names come in table order, and an id the table lacks gives an empty list.
std::vector<std::string> SubModeNames(const HKeyPresetModeTable& t, int32_t modeId) {
  std::vector<std::string> out;
  for (const auto& m : t.ImageModes())
    if (m.modeId == modeId)
      for (const auto& s : m.subModes) out.push_back(s.name);
  return out;
}

// Mode 11 is present either way; the volume flag changes its name and its sub modes, six without
// and nine with.
TEST(KeyPresetModeTable, TheVolumeModeFollowsTheInstalledCapability) {
  const HKeyPresetModeTable without({true, false, false}), with({true, true, false});
  EXPECT_STREQ(without.GetImageModeName(11), "Volumo");
  EXPECT_EQ(SubModeNames(without, 11),
            (std::vector<std::string>{"B", "Volume_Preview", "Freehand 3D", "Cut", "Reset ROI", "Volume Auto Rotation"}));
  EXPECT_STREQ(with.GetImageModeName(11), "3D/4D");
  EXPECT_EQ(SubModeNames(with, 11).size(), 9u);
  // Order counts as well as content. Contexts 27, 29, 31 and 34, which fall back when the hardware
  // is absent, are not listed.
  EXPECT_EQ(without.AvailableContexts(),
            (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 26, 28, 30, 33, 35, 36, 12, 13, 14, 16, 18, 19, 22}));
  // The ids have gaps at 40 and 42, so they cannot be worked out from a first id and a count.
  EXPECT_EQ(with.CollectSubModes(11), (std::vector<int32_t>{34, 35, 36, 37, 38, 39, 41, 43, 44}));
}

TEST(KeyPresetModeTable, WithoutTheCwBoardItsModeAndContextsGo) {
  const HKeyPresetModeTable cw({true, false, false}), noCw({false, false, false});
  EXPECT_EQ(cw.AvailableImageModes(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 11, 9, 6, 10}));
  // Only mode 5 drops out, and the rest keep their table order, which is not sorted by id.
  EXPECT_EQ(noCw.AvailableImageModes(), (std::vector<int32_t>{0, 1, 2, 3, 4, 11, 9, 6, 10}));
  for (int32_t c : noCw.AvailableContexts()) EXPECT_TRUE(c != 6 && c != 7) << c;
  // Asking for the sub modes of a mode that is gone gives an empty list, not a failure.
  EXPECT_TRUE(noCw.CollectSubModes(5).empty());
}

TEST(KeyPresetModeTable, SubModesAndContextsFindEachOther) {
  const HKeyPresetModeTable t({true, true, true});
  const struct {
    // A sub of -1 beside a valid mode, as for contexts 0 and 16, means the mode itself carries the
    // context. Both are -1 when no mode has it.
    int32_t context, mode, sub;
  } cases[] = {{0, 0, -1}, {16, 6, -1}, {5, 4, 18}, {7, 5, 20}, {22, 10, 33}, {13, 9, 24}, {35, 11, 43}, {32, -1, -1}, {8, -1, -1}};
  for (const auto& c : cases) {
    // Starting from 0 shows that a failed search really writes -1 to both.
    int32_t mode = 0, sub = 0;
    t.FindSubModeByContext(c.context, mode, sub);
    EXPECT_EQ(mode, c.mode) << c.context;
    EXPECT_EQ(sub, c.sub) << c.context;
    // The way back is checked only where a mode was found: context 5 gives mode 4 and sub 18, and
    // these must give 5 again.
    if (c.mode >= 0) { EXPECT_EQ(t.FindContextBySubMode(c.mode, c.sub), c.context) << c.context; }
  }
  // One sub mode: its context whatever id is asked; unknown ids: -1.
  EXPECT_EQ(t.FindContextBySubMode(1, 999), 1);
  EXPECT_EQ(t.FindContextBySubMode(4, 999), -1);
  EXPECT_EQ(t.FindContextBySubMode(7, 17), -1);
  EXPECT_STREQ(t.GetSubModeName(4, 18), "PW Mark");
  EXPECT_STREQ(t.GetSubModeName(0, 26), "");
  // An id the mode does not hold gives null, so a caller must test the name before using it as
  // text.
  EXPECT_EQ(t.GetSubModeName(4, 19), nullptr);
  EXPECT_EQ(t.GetImageModeName(8), nullptr);
  EXPECT_STREQ(ContextName(13), "Lorvex Reconstruct");
  EXPECT_EQ(ContextName(32), nullptr);
}

}  // namespace
