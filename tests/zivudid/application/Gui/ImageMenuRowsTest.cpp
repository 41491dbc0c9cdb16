// The image menu's rows as the catalogue's menu items make them: a
// parameter, a command, a list to choose from and an on/off row each get
// their own row kind; a function the page's menu does not offer, and a
// variable one that stands for nothing now, give no row. A page's layout is
// the store's entry of exactly the asked probe type and state bits, and a
// menu kind's page and layout follow the imaging state.
#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "zivudid/application/Gui/HKPMGenerator.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

TEST(ImageMenuRows, EachFunctionGivesTheRowItsMenuItemSays) {
  const struct {
    int32_t page, funcId;
    const std::type_info* row;  // none: no row
  } cases[] = {
      {0, 53267, &typeid(HMenuParamItemSpec)},            // frequency
      {0, 53296, &typeid(HOnOffMenuItemSpec)},            // expand mode
      {4, 45137, &typeid(HMenuCmdItemSpec)},              // the spectrum's calculation
      {4, 53396, &typeid(HMenuSelectableParamItemSpec)},  // PW beside B's display format
      {0, 53282, nullptr},  // depth: a soft key of B, no row of its menu
      {0, 53756, nullptr},  // the puncture line, without a biopsy guide
  };
  for (const auto& c : cases) {
    HCascadingMenuSpec menu(nullptr, 18);
    HKPMGenerator::GetInstance().AddMenuRow(c.funcId, c.page, &menu);
    if (!c.row) {
      EXPECT_EQ(menu.GetChildCount(), 0) << c.funcId;
      continue;
    }
    ASSERT_EQ(menu.GetChildCount(), 1) << c.funcId;
    const HMenuElemSpec* row = menu.GetChild(0);
    EXPECT_EQ(typeid(*row), *c.row) << c.funcId;
    const auto* item = dynamic_cast<const HMenuItemSpec*>(row);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetFunctionId(), c.funcId);
    if (const auto* parameter = dynamic_cast<const HMenuParamItemSpec*>(row)) {
      // The row asks the function's own receiver (-20) for the value it shows.
      EXPECT_EQ(parameter->GetParamObjectId(), -20) << c.funcId;
      EXPECT_NE(parameter->GetConverter(), nullptr) << c.funcId;
    }
  }
}

// The key-plus-menu store with two entries of page 0.
class LayoutStore : public HObject {
 public:
  LayoutStore() : HObject(nullptr, IMG_KPM_STORE_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId != MAIL_KPM_GET_CONTEXT) return;
    auto* layout = reinterpret_cast<HContextItemsInfo*>(record.data);
    if (layout->context != 0) return;
    HItemSet every;
    every.probeType = 7;
    every.state = 2;
    every.softKeyIds = {53385};
    HItemSet linear;
    linear.probeType = 2;
    linear.state = 1;
    linear.menuIds = {53296};
    linear.softKeyIds = {53267, 53282};
    linear.touchItems.push_back({53267, 1, 0, 2, 1});
    layout->itemSets = {every, linear};
  }
};

TEST(ImageMenuRows, APagesLayoutIsTheStoredEntryOfExactlyTheAskedBits) {
  LayoutStore store;
  const struct {
    int32_t probeBits, freezeBits;
    std::vector<int32_t> softKeys, menu;
  } cases[] = {
      {2, 1, {53267, 53282}, {53296}},
      {7, 2, {53385}, {}},
      // Every probe type's entry answers no single probe type.
      {2, 2, {1}, {}},
      {4, 1, {1}, {}},
  };
  for (const auto& c : cases) {
    HKPMLayoutEntry entry;
    entry.probeTypeBits = c.probeBits;
    entry.freezeBits = c.freezeBits;
    entry.softKeyIds = {1};  // what the caller had stays where nothing matches
    HKPMGenerator::GetInstance().LoadLayout(entry, 0);
    EXPECT_EQ(entry.softKeyIds, c.softKeys) << c.probeBits << "/" << c.freezeBits;
    EXPECT_EQ(entry.menuIds, c.menu) << c.probeBits << "/" << c.freezeBits;
    EXPECT_EQ(entry.probeTypeBits, c.probeBits);
  }
  HKPMLayoutEntry entry;
  entry.probeTypeBits = 2;
  entry.freezeBits = 1;
  HKPMGenerator::GetInstance().LoadLayout(entry, 0);
  ASSERT_EQ(entry.touchCells.size(), 1u);
  EXPECT_EQ(entry.touchCells[0].funcId, 53267);
  EXPECT_EQ(entry.touchCells[0].spanX, 2);
}

// The imaging state MapMenuKind asks: the root's frozen flag, the scan
// mode's code and whether 4D volume imaging is installed.
struct ImagingState {
  struct Answer : HObject {
    Answer(int32_t id, int32_t mail, const intptr_t& value) : HObject(nullptr, id), mail(mail), value(value) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == mail) r.result = value;
    }
    int32_t mail;
    const intptr_t& value;
  };
  intptr_t frozen = 0, scanMode = 0, volume = 1;
  Answer root{3761, 24973, frozen}, scan{SCAN_MODE_PARAMETER_ID, SCAN_MODE_MAIL, scanMode},
      install{INSTALL_PRESET_SERVER_ID, MAIL_INSTALL_VOLUME, volume};
};

// Each menu kind is served by its catalogue page with the live or the
// frozen layout, by the state and, for the imaging modes' pages, by whether
// the scan mode scans that page's mode; a kind outside the table gives no
// page and leaves the caller's freeze bit.
TEST(ImageMenuRows, EachMenuKindTakesItsPageAndTheLayoutOfTheState) {
  constexpr int32_t kLive = 1, kFrozen = 2, kKept = 9;
  const struct {
    int32_t kind;
    bool frozen;
    int32_t scanMode;
    bool volume;
    int32_t page, bit;
  } cases[] = {
      {1, false, 0, true, 0, kLive},     {1, true, 0, true, 0, kFrozen},    {1, false, 3, true, 0, kFrozen},
      {1, true, 3, true, 0, kFrozen},    {2, false, 19, true, 1, kLive},    {2, false, 0, true, 1, kFrozen},
      {3, false, 7, true, 4, kLive},     {3, false, 4, true, 4, kFrozen},   {4, true, 0, true, 5, kLive},
      {5, false, 4, true, 6, kLive},     {5, false, 5, true, 6, kFrozen},   {6, true, 4, true, 7, kLive},
      {7, false, 3, true, 2, kLive},     {7, false, 0, true, 2, kFrozen},   {8, true, 19, true, 3, kFrozen},
      {8, false, 20, true, 3, kLive},    {9, true, 0, true, 24, kLive},     {10, false, 0, true, 8, kFrozen},
      {11, true, 0, true, 12, kLive},    {12, false, 0, true, 13, kFrozen}, {13, false, 0, true, 14, kFrozen},
      {16, false, 16, true, 15, kLive},  {16, false, 1, true, 15, kFrozen}, {17, false, 16, true, 25, kLive},
      {18, false, 1, true, 16, kLive},   {18, true, 0, true, 16, kFrozen},  {20, false, 18, true, 18, kLive},
      {21, false, 0, true, 19, kFrozen}, {23, false, 10, true, 22, kLive},  {23, false, 0, true, 22, kFrozen},
      {25, false, 0, true, 34, kLive},   {25, true, 0, true, 34, kFrozen},  {27, true, 0, true, 26, kLive},
      {28, false, 0, true, 27, kFrozen}, {29, false, 0, true, 28, kFrozen}, {30, false, 0, true, 29, kLive},
      {31, true, 0, true, 32, kFrozen},  {32, false, 0, true, 31, kFrozen}, {33, false, 0, true, 30, kFrozen},
      {34, false, 0, true, 35, kLive},   {34, false, 0, false, 35, kFrozen}, {34, true, 0, true, 35, kFrozen},
      {35, false, 0, true, 33, kFrozen}, {36, false, 0, true, 36, kFrozen},
      {0, false, 0, true, -1, kKept},    {14, false, 0, true, -1, kKept},   {15, true, 0, true, -1, kKept},
      {19, false, 0, true, -1, kKept},   {22, false, 0, true, -1, kKept},   {24, false, 0, true, -1, kKept},
      {26, false, 0, true, -1, kKept},   {37, false, 0, true, -1, kKept},
  };
  ImagingState state;
  for (const auto& c : cases) {
    state.frozen = c.frozen;
    state.scanMode = c.scanMode;
    state.volume = c.volume;
    int32_t page = 99, bit = kKept;
    HKPMGenerator::GetInstance().MapMenuKind(c.kind, page, bit);
    EXPECT_EQ(page, c.page) << "kind " << c.kind;
    EXPECT_EQ(bit, c.bit) << "kind " << c.kind << (c.frozen ? " frozen" : " live") << ", scan mode " << c.scanMode;
  }
}

}  // namespace
