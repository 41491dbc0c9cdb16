// The imaging-mode titles the image menu offers with its soft keys: the
// enabled modes in the bar's order, the current one always among them, and
// never more than the bar's request holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zivudid/application/Gui/HMultiButtonFuncCtrl.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

constexpr int32_t kModeTitles[] = {53379, 53382, 53452, 53378, 53380, 53381, 53383, 53566, 53567, 53616, 53698,
                                   53438, 53432, 53763, 53765, 53766, 53767, 53768, 53764, 53762, 53769, 53516};

class SoftKeyTitles : public ::testing::Test {
 protected:
  SoftKeyTitles() { GetFuncItemCatalog().Reset(); }
  ~SoftKeyTitles() override { GetFuncItemCatalog().Reset(); }
  static void Offer(int32_t id) {
    HFuncItem item;
    item.Set(id, 0, 0, 0, 0, 0, 0, 0, "Mode", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
  static std::vector<int32_t> Titles(int32_t title, int32_t& index) {
    int32_t out[HMultiButtonFuncCtrl::kMaxTitles] = {};
    const int32_t n = HMultiButtonFuncCtrl::BuildTitles(title, out, index);
    return std::vector<int32_t>(out, out + n);
  }
};

TEST_F(SoftKeyTitles, EnabledModesInOrderWithTheCurrentOneAlways) {
  Offer(53379);
  Offer(53380);
  int32_t index = -1;
  // B is not enabled, but it is the current title.
  EXPECT_EQ(Titles(53378, index), (std::vector<int32_t>{53379, 53378, 53380}));
  EXPECT_EQ(index, 1);
  // Outside the wide-view modes the wide view's title is not offered.
  Offer(53438);
  EXPECT_EQ(Titles(53438, index), (std::vector<int32_t>{53379, 53380}));
  EXPECT_EQ(index, 0);
  // Nor, outside the volume preview, the preview's title (enabled for the
  // touch pad's 3D/4D), unless it is the current one.
  Offer(53432);
  EXPECT_EQ(Titles(53378, index), (std::vector<int32_t>{53379, 53378, 53380}));
  EXPECT_EQ(Titles(53432, index), (std::vector<int32_t>{53379, 53380, 53432}));
  EXPECT_EQ(index, 2);
}

TEST_F(SoftKeyTitles, AFullListIsHeldToFifteenAndKeepsTheCurrentTitle) {
  for (int32_t id : kModeTitles) Offer(id);
  int32_t index = -1;
  std::vector<int32_t> titles = Titles(53516, index);
  ASSERT_EQ(titles.size(), size_t(HMultiButtonFuncCtrl::kMaxTitles));
  EXPECT_EQ(index, HMultiButtonFuncCtrl::kMaxTitles - 1);
  EXPECT_EQ(titles.back(), 53516);
  titles = Titles(53379, index);
  EXPECT_EQ(titles.size(), size_t(HMultiButtonFuncCtrl::kMaxTitles));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(std::count(titles.begin(), titles.end(), 53379), 1);
}

}  // namespace
