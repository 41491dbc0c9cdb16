// One widget of each skinned look in each draw state, painted off the screen
// with the packed skin pictures and the built-in colours, and compared with
// the committed gallery. A deliberate change of look regenerates it with
// HALCYRA_UPDATE_GOLDEN=1 (and is looked at before it is committed).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PackedSkin.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/Gui/TouchScreen/HTouchButton.h"
#include "zivudid/application/Gui/TouchScreen/HTouchUIDelegates.h"
#include "zivudid/application/HUISetup.h"
#include "zivudid/application/look/HControlDelegates.h"
#include "zivudid/application/look/HFieldDelegates.h"
#include "zivudid/application/look/HItemColorSet.h"
#include "zivudid/application/look/HItemViewDelegates.h"
#include "zivudid/application/look/HPanelDelegates.h"
#include "zivudid/application/look/HMenuDelegates.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HItem.h"
#include "zivudid/framework/widgets/HScrollBar.h"
#include "zivudid/framework/widgets/HNewListView.h"
#include "zivudid/framework/widgets/HTableView.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr int32_t kStates = 12, kCellW = 36, kCellH = 18, kStepX = 40, kStepY = 22;

// A widget that reports the draw state the gallery asks for.
template <class W>
class Posed : public W {
 public:
  Posed(HObject* parent, int32_t state) : W(parent, 0, 0, 0, kCellW, kCellH), m_state(state) {}
  int32_t GetDrawState() override { return m_state; }

 private:
  int32_t m_state;
};

class PosedPlain : public HWidget {
 public:
  PosedPlain(HObject* parent, int32_t state, int32_t kind)
      : HWidget(parent, 0, 0, 0, kCellW, kCellH, kind), m_state(state) {}
  int32_t GetDrawState() override { return m_state; }

 private:
  int32_t m_state;
};

// A plain widget that names its own skin picture, as scroll bars do.
class PosedNamed : public PosedPlain {
 public:
  PosedNamed(HObject* parent, int32_t state, int32_t kind, const char* name)
      : PosedPlain(parent, state, kind), m_name(name) {}
  void GetSkinBitmapName(std::string& out) override { out = m_name; }

 private:
  const char* m_name;
};

struct Row {
  std::function<HAbstractUIDelegate*()> look;
  std::function<HWidget*(HObject* parent, int32_t state)> widget;
};

template <class W>
std::function<HWidget*(HObject*, int32_t)> Make() {
  return [](HObject* parent, int32_t state) -> HWidget* { return new Posed<W>(parent, state); };
}

std::function<HWidget*(HObject*, int32_t)> Plain(int32_t kind) {
  return [kind](HObject* parent, int32_t state) -> HWidget* { return new PosedPlain(parent, state, kind); };
}

std::function<HWidget*(HObject*, int32_t)> Named(int32_t kind, const char* name) {
  return [kind, name](HObject* parent, int32_t state) -> HWidget* {
    return new PosedNamed(parent, state, kind, name);
  };
}

// An item row with a label and a value at its right edge.
HWidget* ValuedItem(HObject* parent, int32_t state) {
  class PosedItem : public HStringItem {
   public:
    PosedItem(HObject* p, int32_t s) : HStringItem(p, 0, 0, 0, kCellW, kCellH, "ab", "", 0), m_state(s) {}
    int32_t GetDrawState() override { return m_state; }

   private:
    int32_t m_state;
  };
  auto* item = new PosedItem(parent, state);
  item->SetValueText("7");
  return item;
}

// A touch key, lit in state 4 only.
HWidget* TouchKey(HObject* parent, int32_t state) {
  auto* key = new Posed<HTouchButton>(parent, state);
  key->SetText("k");
  key->SetKeyHighlighted(state == 4);
  return key;
}

// A progress bar two fifths full.
HWidget* PartlyDone(HObject* parent, int32_t state) {
  auto* bar = new Posed<HProgressCtrl>(parent, state);
  bar->Reset(5);
  bar->StepBy(2);
  return bar;
}

std::vector<Row> Rows() {
  return {
      {[] { return new HSkinUIDelegate(2); }, Plain(2)},
      {[] { return new HColorChangableWidgetUIDel; }, Make<HColorChangableWidget>()},
      {[] { return new HButtonUIDelegate; }, Make<HButton>()},
      {[] { return new HButtonWithPtnUIDel; }, Make<HButtonWithPtn>()},
      {[] { return new HHeadButtonUIDel; }, Make<HHeadButton>()},
      {[] { return new HLineUIDelegate(1); }, Plain(16)},
      {[] { return new HLineUIDelegate(0); }, Plain(17)},
      {[] { return new HLabelUIDel; }, Make<HLabel>()},
      {[] { return new HCheckBoxUIDel; }, Make<HCheckBox>()},
      {[] { return new HRadioButtonUIDel; }, Make<HRadioButton>()},
      {[] { return new HPanelCtrlUIDel; }, Plain(43)},
      {[] { return new HScrollViewUIDel; }, Plain(38)},
      {[] { return new HDialogUIDelegate; }, Plain(11)},
      {[] { return new HPictureUIDel; }, Make<HPicture>()},
      {[] { return new HMultiTextUIDel; }, Make<HMultiText>()},
      // Menus are built against the look interface; plain widgets of their
      // kinds stand in for the menu items.
      {[] { return new HMenuItemElemUIdel; }, Plain(29)},
      {[] { return new HMenuPageItemUIDel; }, Plain(30)},
      {[] { return new HMenuCmdSelectableItemUIDel; }, Plain(31)},
      {[] { return new HMenuSelectableTitleUIDel; }, Plain(32)},
      {[] { return new HCascadingMenuUIDel; }, Plain(33)},
      {[] { return new HMenuParamItemUIDel; }, Plain(34)},
      {[] { return new HMenuSelectableParamItemUIDel; }, Plain(35)},
      {[] { return new HMenuStaticItemUIDel; }, Plain(36)},
      {[] { return new HSingleSelectedMenuCellUIDel; }, Plain(37)},
      {[] { return new HParentFillUIDel(5); }, Plain(5)},
      {[] { return new HEditTextUIDelegate; }, Make<HEditText>()},
      {[] { return new HComboBoxLabelUIDel; }, Make<HComboBoxLabel>()},
      {[] { return new HGroupBoxUIDel; }, Make<HGroupBox>()},
      {[] { return new HProgressCtrlUIDelegate; }, PartlyDone},
      {[] { return new HScrollBarUIDel(1); }, Named(44, "ScrollBar_Vertial")},
      {[] { return new HScrollBarUIDel(0); }, Named(45, "ScrollBar_Horizontal_Two_End")},
      {[] { return new HHSliderBarUIDel; }, Plain(63)},
      {[] { return new HSlideBlockUIDel; }, Make<HSlideBlock>()},
      {[] { return new HPageUIDel; }, Plain(42)},
      {[] { return new HPictureTextUIDel(23, true); }, Plain(23)},
      {[] { return new HPictureTextUIDel(24, true); }, Plain(24)},
      {[] { return new HPictureTextUIDel(52, false); }, Plain(52)},
      {[] { return new HToolButtonUIDel; }, Make<HToolButton>()},
      {[] { return new HCursorToolButtonUIDel; }, Plain(41)},
      {[] { return new HToolBarUIDel; }, Plain(55)},
      {[] { return new HCoolBarUIDel; }, Make<HColorChangableWidget>()},
      {[] { return new HBackTextUIDel(60); }, Plain(60)},
      {[] { return new HTouchKeyBoardUIDel; }, Plain(62)},
      {[] { return new HTableViewUIDel; }, Make<HTableView>()},
      {[] { return new HNewListViewUIDel; }, Make<HNewListView>()},
      {[] { return new HHelpBarUIDel; }, Make<HHelpBar>()},
      {[] { return new HDialogTitleUIDelegate; }, Make<HDialogTitle>()},
      {[] { return new HViewHeaderUIdel; }, Plain(3)},
      {[] { return new HResultUIDel(75); }, Make<HColorChangableWidget>()},
      {[] { return new HResultUIDel(76); }, Make<HColorChangableWidget>()},
      {[] { return new HResultUIDel(77); }, Make<HColorChangableWidget>()},
      {[] { return new HResultUIDel(78); }, Make<HColorChangableWidget>()},
      {[] { return new HBitmapItemUIDel; }, Make<HColorChangableWidget>()},
      {[] { return new HTouchButtonUIDel; }, TouchKey},
      {[] { return new HCustomPanelUIDel; }, Named(64, "IconConfirmDlg")},
      {[] { return new HSkinItemUIDel; }, ValuedItem},
      {[] { return new HCommentTextCellUIDel; }, Make<HEditText>()},
  };
}

using LookGallery = PackedSkin;

// The gallery is drawn without text. A whole-application test run earlier in
// the same process leaves the font library up with the default fonts bound,
// so both are set aside while the gallery draws.
class NoDefaultFonts {
 public:
  NoDefaultFonts() : m_painterFont(HPainter::GetDefaultFont()) {
    HWidget::SetDefaultFont(&m_unbound);
    HPainter::SetDefaultFont(nullptr);
  }
  ~NoDefaultFonts() {
    HWidget::SetDefaultFont(nullptr);
    HPainter::SetDefaultFont(m_painterFont);
  }

 private:
  HFontDescriptor m_unbound;
  HPainterFont* m_painterFont;
};

// The shipped layout's values this case loads are gone again at its end, as
// a program's are when it ends: left behind, they coloured the next program
// of the same process (a caliper prompt's background came out grey).
struct LayoutValuesCleared {
  ~LayoutValuesCleared() { HLayoutInfoFile::Instance().Clear(); }
};

TEST_F(LookGallery, EachLookInEachStateMatchesTheCommittedGallery) {
  NoDefaultFonts noFonts;
  LayoutValuesCleared clearedAtTheEnd;
  StartSkin();
  if (HasFatalFailure()) return;
  // The colours as the program has them: built-in values, then the shipped
  // layout file.
  ASSERT_TRUE(LoadLayoutValues());
  InstallColorRoles();
  HItemColorSet::Rebuild();

  const std::vector<Row> rows = Rows();
  const int32_t width = kStates * kStepX + 4, height = static_cast<int32_t>(rows.size()) * kStepY + 4;
  std::vector<uint32_t> frame(size_t(width) * size_t(height), 0x404040);
  HGRamDevice device(frame.data(), width, nullptr);
  // Panels and scroll views show this parent's colour.
  HColorChangableWidget parent(nullptr, 0, 0, 0, width, height);
  parent.SetUIDelegate(new HColorChangableWidgetUIDel);
  parent.SetBackColor(0x2A3440);

  for (size_t r = 0; r < rows.size(); ++r) {
    std::unique_ptr<HAbstractUIDelegate> look(rows[r].look());
    for (int32_t state = 0; state < kStates; ++state) {
      std::unique_ptr<HWidget> widget(rows[r].widget(&parent, state));
      widget->SetBorder(1, 1);
      const int32_t x = 4 + state * kStepX, y = 4 + static_cast<int32_t>(r) * kStepY;
      HRegion clip(HRect(x, y, x + kCellW, y + kCellH));
      HPainter painter(&device, nullptr, &clip, x, y);
      look->Paint(painter, widget.get());
    }
  }
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/look_gallery.png", frame,
                    width, height);
}

}  // namespace
