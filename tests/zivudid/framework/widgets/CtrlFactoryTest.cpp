// The control factories: every create operation asks the UI manager for its
// own widget kind with the factory's style and the factory itself, and the
// registry answers the dialog factory for kind 0 and the imaging factory for
// every other kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

namespace {

// One log entry for each widget made. The style starts as -1 and is filled in by a later call, so
// a -1 left in the log means the style was never applied.
struct Made {
  int32_t kind;
  int32_t style;
  HCtrlAbstractFactory* factory;
  HRect rect;
};

// Stands in for a kind's look: notes what it was asked and makes a plain
// widget of its kind.
class KindRecorder : public HAbstractUIDelegate {
 public:
  // The log is shared by all the recorders, so its order is the order of creation whatever the
  // kind.
  KindRecorder(int32_t kind, std::vector<Made>& log) : m_kind(kind), m_log(log) {}
  void Paint(HPainter&, HRectView*) override {}
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override {
    // Position and size become edges here: x 3, y 4, width 50 and height 20 are logged as the
    // rectangle 3, 4, 53, 24.
    m_log.push_back({m_kind, -1, factory, HRect(x, y, x + width, y + height)});
    return new HWidget(parent, id, x, y, width, height, m_kind);
  }
  // Writes into the newest entry, so the widget's own Create must have run just before. On an
  // empty log back() would be undefined.
  void ApplyStyle(HWidget* widget, int32_t style) override { m_log.back().style = style; }

 private:
  int32_t m_kind;
  // The vector is a local of the test body and is gone before the fixture's destructor replaces
  // the recorders. No widget of these kinds may be created in between.
  std::vector<Made>& m_log;
};

using Create = void (*)(HCtrlAbstractFactory*, HGraphObject*);
// The name is used twice: as text for the failure message and as the method to call. The lambda
// captures nothing, so it converts to a plain function pointer, and it drops the returned widget
// because the return types differ between rows.
#define HAL_ROW(Name, Kind) \
  {#Name, Kind, [](HCtrlAbstractFactory* f, HGraphObject* p) { f->Name(p, 0x7a00, 3, 4, 50, 20); }}
const struct {
  const char* name;
  int32_t kind;
  Create create;
} kCreators[] = {
    HAL_ROW(CreateButton, 7),       HAL_ROW(CreateCheckBox, 26),     HAL_ROW(CreateClickNode, 52),
    HAL_ROW(CreateComboBox, 5),     HAL_ROW(CreateEditBox, 19),      HAL_ROW(CreateEditText, 8),
    HAL_ROW(CreateGroupBox, 25),    HAL_ROW(CreateHScrollBar, 45),   HAL_ROW(CreateHeadButton, 50),
    HAL_ROW(CreateItem, 28),        HAL_ROW(CreateLabel, 21),        HAL_ROW(CreateLeftRight, 60),
    HAL_ROW(CreateListView, 18),    HAL_ROW(CreateMultiText, 22),    HAL_ROW(CreateNewListView, 48),
    HAL_ROW(CreateNewTreeView, 47), HAL_ROW(CreatePageCtrl, 39),     HAL_ROW(CreatePanelCtrl, 43),
    HAL_ROW(CreatePicture, 14),     HAL_ROW(CreateProgressCtrl, 15), HAL_ROW(CreateRadioButton, 27),
    HAL_ROW(CreateScrollView, 38),  HAL_ROW(CreateSlideBlock, 51),   HAL_ROW(CreateSpinBox, 59),
    HAL_ROW(CreateSplitHLine, 17),  HAL_ROW(CreateSplitVLine, 16),   HAL_ROW(CreateTable, 9),
    HAL_ROW(CreateTableView, 10),   HAL_ROW(CreateTouchButton, 61),  HAL_ROW(CreateTouchKeyBoard, 62),
    HAL_ROW(CreateTreeView, 46),    HAL_ROW(CreateUpDown, 58),       HAL_ROW(CreateVScrollBar, 44),
};
#undef HAL_ROW

class CtrlFactoryTest : public WidgetHarness {
 protected:
  // The delegates and the registered factories outlive a single test, so both are put back here.
  // This body runs before the harness's own destructor.
  ~CtrlFactoryTest() override {
    // The plain looks go back for whoever runs next in this process.
    for (const auto& row : kCreators) HUIManager::Instance().RegisterDelegate(row.kind, new HWidgetUIDelegate(row.kind));
    // Clearing places 0 and 1 is enough: a factory registered under another number, such as 5,
    // lands in the place that 1 also stands for.
    RegisterDialogFactory(0, nullptr);
    RegisterDialogFactory(1, nullptr);
  }
};

TEST_F(CtrlFactoryTest, EachCreateAsksForItsKindWithTheFactorysStyle) {
  std::vector<Made> log;
  // Every kind gets its recorder before the first create, so a factory that asked for the wrong
  // kind would still be logged, under that wrong kind.
  for (const auto& row : kCreators) HUIManager::Instance().RegisterDelegate(row.kind, new KindRecorder(row.kind, log));
  const struct {
    HCtrlAbstractFactory* factory;
    int32_t style;
  } factories[] = {{GetDlgCtrlFactory(), 0}, {GetImgCtrlFactory(), 1}, {GetTouchCtrlFactory(), 1}};
  for (const auto& f : factories) {
    for (const auto& row : kCreators) {
      // Starting from an empty log lets the size check prove that one create call makes exactly
      // one widget.
      log.clear();
      row.create(f.factory, Screen());
      ASSERT_EQ(log.size(), 1u) << row.name;
      EXPECT_EQ(log[0].kind, row.kind) << row.name;
      EXPECT_EQ(log[0].style, f.style) << row.name;
      EXPECT_EQ(log[0].factory, f.factory) << row.name;
      EXPECT_EQ(log[0].rect, HRect(3, 4, 53, 24)) << row.name;
      // The creators' results were dropped, so the widget is found by its id. It must go before
      // the next row, which uses the same id again.
      delete FindObjectById(0x7a00);
    }
  }
}

TEST_F(CtrlFactoryTest, TheRegistryAnswersTheDialogFactoryOnlyForKindZero) {
  // Getters answer one object each, every time.
  EXPECT_EQ(GetDlgCtrlFactory(), GetDlgCtrlFactory());
  EXPECT_NE(GetImgCtrlFactory(), GetTouchCtrlFactory());
  RegisterDialogFactory(0, GetDlgCtrlFactory());
  RegisterDialogFactory(1, GetImgCtrlFactory());
  EXPECT_EQ(GetDialogFactory(0), GetDlgCtrlFactory());
  // Negative and very large kinds are not errors; they get the same answer as 1.
  for (int32_t kind : {1, 2, -1, 0x7fffffff}) EXPECT_EQ(GetDialogFactory(kind), GetImgCtrlFactory()) << kind;
  // A place filled anew serves every kind it stands for.
  RegisterDialogFactory(5, GetTouchCtrlFactory());
  // Kind -1 was never registered itself. It answers the touch factory because 5 replaced what 1
  // had put in the shared place.
  EXPECT_EQ(GetDialogFactory(-1), GetTouchCtrlFactory());
  EXPECT_EQ(GetDialogFactory(0), GetDlgCtrlFactory());
  EXPECT_EQ(HCtrlAbstractFactory::GetFactory(3), GetTouchCtrlFactory());
}

TEST_F(CtrlFactoryTest, ALabelFromEitherFactoryDiffersOnlyInItsStyle) {
  HLabel* dialogLabel = GetDialogFactory(0)->CreateLabel(Screen(), 0x7a01, 10, 10, 80, 20);
  HLabel* imageLabel = GetDialogFactory(1)->CreateLabel(Screen(), 0x7a02, 10, 10, 80, 20);
  ASSERT_NE(dialogLabel, nullptr);
  ASSERT_NE(imageLabel, nullptr);
  EXPECT_EQ(dialogLabel->GetStyle(), 0);
  EXPECT_EQ(imageLabel->GetStyle(), 1);
  // Kind and rectangle must agree, which leaves the style, 0 against 1, as the difference between
  // the two labels.
  EXPECT_EQ(dialogLabel->GetKind(), imageLabel->GetKind());
  EXPECT_EQ(dialogLabel->GetRect(), imageLabel->GetRect());
}

}  // namespace
