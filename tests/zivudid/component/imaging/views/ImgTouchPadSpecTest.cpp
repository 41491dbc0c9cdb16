// Touch pages from the imaging function library: the widget each cell kind
// makes, where its column and row put it, how it is bound, and which cells a
// page builds at all.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/component/imaging/views/HImgParamTouchPadSpec.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HTouchPadButton.h"
#include "zivudid/framework/widgets/HTouchPadGroups.h"

namespace {

constexpr int32_t kPage = 5;  // a page of its own, emptied after each test
// All functions the fixture registers name kReceiver, so a test gives every one of them a value by
// creating one ListParameter, which takes that id. Without it nobody answers their value queries.
constexpr int32_t kReceiver = 704, kQueryMail = 0x5300, kValueMail = 0x1310;

// A parameter with the four values 10, 20, 30, 40, now at 30.
class ListParameter : public HObject {
 public:
  explicit ListParameter(HObject* parent) : HObject(parent, kReceiver) {}
  void OnMail(HMessage& r) override {
    // The low byte of the query's parameter picks what is asked: 9 for the current value, 37 for
    // the list of values. Any other code leaves the result untouched.
    if (r.mailId != kQueryMail) return;
    if ((r.param & 0xFF) == 9) r.result = 30;
    if ((r.param & 0xFF) == 37) r.result = reinterpret_cast<intptr_t>(m_list);
  }

 private:
  // The first entry is the count and the values follow it. Query 37 hands out the address of this
  // very array, so the list is good only while the parameter lives.
  int32_t m_list[5] = {4, 10, 20, 30, 40};
};

class ImgTouchPadSpecTest : public WidgetHarness {
 protected:
  ImgTouchPadSpecTest() : page(new NoticeRecorder(Screen(), 0, 0, 800, 600)) {
    // Each function's text is made from its id, so a button reading "F53400" shows which function
    // it was bound to.
    for (int32_t id : {53400, 53401, 53317, 53318}) {
      HFuncItem item;
      item.Set(id, 0, 0, kReceiver, kQueryMail, kValueMail, 0, 0, ("F" + std::to_string(id)).c_str(), 0, "", 0);
      GetFuncItemCatalog().AddItem(item);
    }
  }
  ~ImgTouchPadSpecTest() override {
    // The library is a singleton and its items point at this fixture's converter, so they have to
    // go before the converter does. Clearing also keeps one test's offers out of the next.
    HMultiFuncLib::Instance().ClearTouchItems(kPage);
    delete page;
  }
  void Offer(int32_t funcId, int32_t type, bool showPosition = true) {
    HMultiFuncLib::Instance().AddTouchItem(
        kPage, std::make_unique<HTouchFuncItem>(funcId, type, &converter, TOUCHPAD_TARGET_OF_ITEM, showPosition));
  }
  // Takes one cell from preset to widget. The place and the library page are set before
  // CreateButton, which reads both. A cell bound to a function needs a matching Offer first; the
  // paging cells are made without one.
  HWidget* Make(int32_t funcId, int32_t type, int32_t column, int32_t row, int32_t sizeClass = 0,
                int32_t pageNumber = 0) {
    HImgParamTouchPadSpec spec(HTouchPresetInfo{funcId, type, sizeClass, 2, 2});
    spec.Init(column, row, pageNumber);
    spec.SetLibraryIndex(kPage);
    const HImgParamTouchPadSpec copy(spec);  // the page keeps copies
    return HImgParamTouchPadSpec(copy).CreateButton(page);
  }
  // Places are compared relative to the containing widget, so the expected numbers hold wherever
  // the page itself lies.
  static int32_t X(const HWidget* w, const HWidget* in) { return w->GetX() - in->GetX(); }
  static int32_t Y(const HWidget* w, const HWidget* in) { return w->GetY() - in->GetY(); }

  HIntToStr converter;
  NoticeRecorder* page;
};

TEST_F(ImgTouchPadSpecTest, EachCellKindMakesItsWidgetInItsPlace) {
  ListParameter param(App());
  Offer(53400, 0);
  Offer(53401, 1);
  struct Case {
    int32_t type, sizeClass, column, row;
    int32_t kind, x, y, width, height;
  };
  // Ordinary cells lie at x = 6 + 157 * column and y = 10 + 100 * row: column 4, row 4 gives 634,
  // 410. Kinds 8 to 10 lie at x = 10 + 158 * column, so column 2 gives 326, and at y 510 whatever
  // their row. For the ordinary kinds the size class sets the width: 146, 156 or 206 for classes 0
  // to 2, while class 3 leaves both width and height 0.
  const Case cases[] = {
      {0, 0, 1, 2, 84, 163, 210, 146, 76},   {1, 1, 4, 4, 88, 634, 410, 156, 76},
      {2, 2, 0, 0, 87, 6, 10, 206, 76},       {3, 0, 3, 1, 85, 477, 110, 146, 76},
      {4, 0, 3, 1, 86, 477, 110, 146, 76},    {5, 0, 0, 1, 98, 6, 110, 146, 76},
      {8, 0, 2, 4, 89, 326, 510, 140, 56},    {9, 0, 1, 0, 89, 168, 510, 140, 56},
      {10, 0, 2, 3, 99, 326, 510, 140, 56},   {1, 3, 0, 0, 88, 6, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const int32_t funcId = c.type == 0 ? 53400 : 53401;
    // Each round empties the page first, so the only item offered for the function is the one of
    // the kind under test.
    HMultiFuncLib::Instance().ClearTouchItems(kPage);
    Offer(funcId, c.type);
    HWidget* w = Make(funcId, c.type, c.column, c.row, c.sizeClass);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetKind(), c.kind);
    EXPECT_EQ(w->GetObjectId(), 0);
    EXPECT_EQ(X(w, page), c.x);
    EXPECT_EQ(Y(w, page), c.y);
    EXPECT_EQ(w->GetWidth(), c.width);
    EXPECT_EQ(w->GetHeight(), c.height);
    // Only widgets derived from HParamTouchPadButton carry a function and a converter; for the
    // others the binding checks are passed over.
    if (auto* b = dynamic_cast<HParamTouchPadButton*>(w)) {
      EXPECT_EQ(b->GetFuncId(), funcId);
      EXPECT_EQ(b->GetConverter(), &converter);
      EXPECT_STREQ(b->GetText(), ("F" + std::to_string(funcId)).c_str());
    }
    delete w;
  }
  // Kind 12 has no widget, so the result is null and a caller must be ready for that.
  EXPECT_EQ(Make(53401, 12, 0, 0), nullptr);
}

// The same preset, kind 11 without a function, is used twice; only the page number, 0 or 1,
// decides the direction, the id and the text.
TEST_F(ImgTouchPadSpecTest, PagingCellsTurnForwardOnTheFirstPageAndBackOnOthers) {
  std::unique_ptr<HWidget> next(Make(0, 11, 4, 4, 0, 0));
  std::unique_ptr<HWidget> prev(Make(0, 11, 4, 4, 0, 1));
  EXPECT_EQ(next->GetObjectId(), TOUCHPAD_NEXT_ID);
  EXPECT_STREQ(next->GetText(), "Next");
  EXPECT_EQ(prev->GetObjectId(), TOUCHPAD_PREV_ID);
  EXPECT_STREQ(prev->GetText(), "Prev Page");
  EXPECT_EQ(next->GetHeight(), TOUCHPAD_PAGING_HEIGHT);
}

TEST_F(ImgTouchPadSpecTest, OptionsAndGridsComeFromTheParametersValueList) {
  ListParameter param(App());
  Offer(53401, 5);
  auto* choose = dynamic_cast<HNChoose1Button*>(Make(53401, 5, 0, 0));
  ASSERT_NE(choose, nullptr);
  // The count in front of the list must not become an option: the four options start with "10",
  // and the value text comes from the separate query for the current value.
  ASSERT_EQ(choose->GetOptions().size(), 4u);
  EXPECT_STREQ(choose->GetOptions()[0]->GetText(), "10");
  EXPECT_STREQ(choose->GetValueText(), "30");

  HMultiFuncLib::Instance().ClearTouchItems(kPage);
  Offer(53401, 6);
  auto* grid = dynamic_cast<HSelectableButtonGroup*>(Make(53401, 6, 1, 1));
  ASSERT_NE(grid, nullptr);
  // The grid starts one pixel left of and above the plain cell at column 1, row 1, which would lie
  // at 163, 110.
  EXPECT_EQ(X(grid, page), 162);
  EXPECT_EQ(Y(grid, page), 109);
  ASSERT_EQ(grid->GetChildren().size(), 4u);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(grid->GetChildren()[static_cast<size_t>(i)]->GetObjectId(), 0x8001 + i);
  // The presets made here ask for 2 by 2, so the fourth button is in the second column and row. On
  // the page it lies at 162 + 158 = 320 and 109 + 101 = 210, exactly where a plain cell at column
  // 2, row 2 would.
  EXPECT_EQ(X(grid->GetChildren()[3], grid), 158);
  EXPECT_EQ(Y(grid->GetChildren()[3], grid), 101);
  // The current value 30 is the third in the list, hence index 2.
  EXPECT_EQ(grid->GetSelectedChild(), grid->GetChildren()[2]);
}

// No ListParameter is created here, so the value list query has no answer. The button is still
// made, but with no options and no container for them.
TEST_F(ImgTouchPadSpecTest, WithoutAParameterOptionsAndGridsStayEmpty) {
  Offer(53401, 5);
  auto* choose = dynamic_cast<HNChoose1Button*>(Make(53401, 5, 0, 0));
  EXPECT_TRUE(choose->GetOptions().empty());
  EXPECT_EQ(choose->GetContainer(), nullptr);
}

// Both cells have the same kind and differ only in function, so the missing marker depends on the
// function id 53317.
TEST_F(ImgTouchPadSpecTest, OnlyOneFunctionGoesWithoutUpDownMarker) {
  Offer(53317, 4);
  Offer(53318, 4);
  std::unique_ptr<HWidget> plain(Make(53317, 4, 0, 0));
  std::unique_ptr<HWidget> marked(Make(53318, 4, 1, 0));
  EXPECT_FALSE(dynamic_cast<HBoolUDTouchPadButton*>(plain.get())->IsUpDown());
  EXPECT_TRUE(dynamic_cast<HBoolUDTouchPadButton*>(marked.get())->IsUpDown());
}

TEST_F(ImgTouchPadSpecTest, AGroupCellHoldsItsSteppingAndCommandChildren) {
  auto group = std::make_unique<HTouchGroupFuncItem>("Image");
  group->AddChild(std::make_unique<HTouchFuncItem>(53400, 0, nullptr, TOUCHPAD_TARGET_OF_ITEM, false));
  group->AddChild(std::make_unique<HTouchFuncItem>(53401, 1, &converter, TOUCHPAD_TARGET_OF_ITEM, true));
  group->AddChild(std::make_unique<HTouchFuncItem>(53401, 8, &converter, TOUCHPAD_TARGET_OF_ITEM, true));
  group->AddChild(std::make_unique<HTouchFuncItem>(53318, 3, &converter, TOUCHPAD_TARGET_OF_ITEM, false));
  HMultiFuncLib::Instance().AddTouchItem(kPage, std::move(group));
  auto* g = dynamic_cast<HGroupTouchPadButton*>(Make(TOUCH_GROUP_FUNC_ID, 7, 4, 2));
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->GetText(), "Image");
  EXPECT_EQ(g->GetDirection(), 4);  // last column: to the left, centred
  // The progress child has no place in a column.
  ASSERT_EQ(g->GetChildren().size(), 3u);
  // The remaining children keep the order in which they were added, and each becomes the widget
  // its kind makes as a cell of its own: 84 for kind 0, 88 for kind 1, 85 for kind 3.
  EXPECT_EQ(g->GetChildren()[0]->GetKind(), 84);
  EXPECT_EQ(g->GetChildren()[1]->GetKind(), 88);
  EXPECT_EQ(g->GetChildren()[2]->GetKind(), 85);
  EXPECT_EQ(dynamic_cast<HFuncTouchPadButton*>(g->GetChildren()[2])->GetFuncId(), 53318);
}

TEST_F(ImgTouchPadSpecTest, APageMakesSpecsForOfferedFunctionsAndForEmptyAndPagingCells) {
  Offer(53401, 1);
  // The cells run row by row, five to a row, so index 9 is column 4, row 1 and index 22 is column
  // 2, row 4. Cells of type -1 make no spec.
  std::vector<HTouchPresetInfo> cells(25);
  for (HTouchPresetInfo& c : cells) c.type = -1;
  cells[1] = HTouchPresetInfo{53401, 1, 0, 1, 1};
  cells[2] = HTouchPresetInfo{53400, 0, 0, 1, 1};  // not offered on the page
  cells[9] = HTouchPresetInfo{TOUCH_EMPTY_FUNC_ID, 11, 0, 1, 1};
  cells[22] = HTouchPresetInfo{TOUCH_EMPTY_FUNC_ID, 10, 0, 1, 1};
  const std::vector<HImgParamTouchPadSpec> specs = BuildTouchPadPage(cells, 1, kPage);
  // Five cells by five would give 25 specs; only the offered function and the two cells with the
  // empty function id remain, in cell order.
  ASSERT_EQ(specs.size(), 3u);
  EXPECT_EQ(specs[0].GetColumn(), 1);
  EXPECT_EQ(specs[0].GetRow(), 0);
  EXPECT_EQ(specs[1].GetColumn(), 4);
  EXPECT_EQ(specs[1].GetRow(), 1);
  EXPECT_EQ(specs[2].GetColumn(), 2);
  EXPECT_EQ(specs[2].GetRow(), 4);
  EXPECT_EQ(specs[2].GetLibraryIndex(), kPage);
}

}  // namespace
