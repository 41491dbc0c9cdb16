#include "zivudid/application/Gui/TouchScreen/HImgParamTouchPanel.h"

#include <vector>

#include "zivudid/application/Gui/HKeyPresetQuery.h"
#include "zivudid/application/Gui/TouchScreen/HMeasPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/application/preset/keypresets/HKeyPresetContexts.h"
#include "zivudid/component/imaging/views/HImgKeyPresetLibrary.h"
#include "zivudid/component/imaging/views/HImgParamTouchPadSpec.h"
#include "zivudid/component/measure/HMeasMenuFuncPackage.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HTouchPadButton.h"
#include "zivudid/framework/widgets/HTouchPadGroups.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr int32_t kPadTitleHeight = 40;
constexpr int32_t kImgTouchPage = 0;
constexpr uint32_t kPageColour = 0x202428;
// A measurement button is a command to the measurement manager, like the
// menu's row of the same item.
constexpr int32_t kMeasCommandKind = 21;

// A page turns the pad when its paging button is released.
class HTouchPadPage : public HColorChangableWidget {
 public:
  HTouchPadPage(HImgParamTouchPanel* panel, int32_t y)
      : HColorChangableWidget(panel, 0, 0, y, IMG_TOUCH_PAGE_WIDTH, IMG_TOUCH_PAGE_HEIGHT), m_panel(panel) {
    SetBackColor(kPageColour);
  }
  void OnChildNotify(HChildMessage& record) override {
    HColorChangableWidget::OnChildNotify(record);
    if (record.mailId != WN_LEFT_RELEASE) return;
    if (record.senderId == TOUCHPAD_NEXT_ID) m_panel->ShowPage(1);
    if (record.senderId == TOUCHPAD_PREV_ID) m_panel->ShowPage(0);
  }

 private:
  HImgParamTouchPanel* m_panel;
};

// The key presets keep a touch slot as the pad's cell: function, kind,
// option (the pad's size class) and size, word for word. A cell that makes
// nothing has no size; reading the presets blanks its kind, its size tells.
constexpr int32_t kNoCell = -1;
std::vector<HTouchSlotPreset> ToSlots(const std::vector<HTouchPresetInfo>& cells) {
  std::vector<HTouchSlotPreset> slots;
  for (const HTouchPresetInfo& c : cells) slots.push_back(HTouchSlotPreset{c.funcId, c.type, c.sizeClass, c.spanX, c.spanY});
  return slots;
}
std::vector<HTouchPresetInfo> FromSlots(const std::vector<HTouchSlotPreset>& slots) {
  std::vector<HTouchPresetInfo> cells;
  for (size_t i = 0; i < slots.size() && i < static_cast<size_t>(kTouchSlotsPerPage); ++i) {
    const HTouchSlotPreset& s = slots[i];
    const bool nothing = s.kind == kNoCell || (s.kind == kTouchSlotEmpty && s.width < 1);
    cells.push_back(HTouchPresetInfo{s.funcId, nothing ? kNoCell : s.kind, s.option, s.width, s.height});
  }
  return cells;
}

// B imaging's live touch page as the key presets serve it. While they hold
// none, the pad's own page goes into every live layout of B, so that what
// they serve is what the pad shows.
std::vector<HTouchPresetInfo> ServedBTouchPage(HObject& asker) {
  HContextItemsInfo entry;
  entry.context = 0;
  asker.SendMail(IMG_KPM_STORE_ID, MAIL_KPM_GET_CONTEXT, 0, reinterpret_cast<intptr_t>(&entry));
  for (const HItemSet& set : entry.itemSets)
    if (set.state == kKeyPresetLive && !set.touchItems.empty()) return FromSlots(set.touchItems);
  std::vector<HTouchPresetInfo> cells = DefaultBTouchPage();
  cells[4] = HTouchPresetInfo{TOUCH_EMPTY_FUNC_ID, TOUCH_CELL_PAGING, 0, 1, 1};
  const std::vector<HTouchSlotPreset> slots = ToSlots(cells);
  bool stored = false;
  for (HItemSet& set : entry.itemSets)
    if (set.state == kKeyPresetLive) {
      set.touchItems = slots;
      stored = true;
    }
  if (stored) asker.SendMail(IMG_KPM_STORE_ID, MAIL_KPM_SET_CONTEXT, 0, reinterpret_cast<intptr_t>(&entry));
  return FromSlots(slots);
}

// The touch page of the imaging situation the pad opens in: the layout the
// key presets keep for its context, the serving probe's type and the
// imaging state; B's live page while they keep none for that situation.
std::vector<HTouchSlotPreset> LiveTouchSlots(HObject& asker) {
  const HKeyPresetContext now = QueryCurrentContext(asker);
  HContextItemsInfo entry;
  entry.context = now.context;
  asker.SendMail(IMG_KPM_STORE_ID, MAIL_KPM_GET_CONTEXT, 0, reinterpret_cast<intptr_t>(&entry));
  const HItemSet* set = entry.GetItemSet(QueryProbeType(asker, now.context), now.state);
  if (set && !set->touchItems.empty()) return set->touchItems;
  return ToSlots(ServedBTouchPage(asker));
}

// Each measurement button selects the General item the measurement menu
// offers under that name, with the same mail, item and method, so that the
// pad and the menu start one and the same measurement. The pad is made
// before the catalogue is read: the items follow the catalogue each time
// the pad is shown.
void RegisterMeasFunctionItems() {
  const struct {
    int32_t id;
    const char* name;
    const char* definition;
  } functions[] = {
      {TOUCH_MEAS_DISTANCE, "Distance", "B.MOPID.GEN.Distance"},
      {TOUCH_MEAS_AREA, "Area", "B.MOPID.GEN.Area"},
      {TOUCH_MEAS_VOLUME, "Volume", "B.COPID.GEN.Vol3Dist"},
      {TOUCH_MEAS_VOLUME_LENGTH, "Length", "B.COPID.GEN.Vol3Dist"},
      {TOUCH_MEAS_VOLUME_WIDTH, "Width", "B.COPID.GEN.Vol3Dist"},
      {TOUCH_MEAS_VOLUME_HEIGHT, "Height", "B.COPID.GEN.Vol3Dist"},
      {TOUCH_MEAS_TRACE, "Trace", "B.MOPID.GEN.Trace.Len"},
      {TOUCH_MEAS_TRACE_AUTO, "Auto Trace", "B.MOPID.GEN.Trace.Len"},
      {TOUCH_MEAS_TRACE_MANUAL, "Manual Trace", "B.MOPID.GEN.Trace.Len"},
  };
  // The pool's top holds the page's items, in the table's order; the
  // catalogue takes each as the pool sets it.
  HMeasMenuFuncPackage& pool = HMeasMenuFuncPackage::Instance();
  pool.ResetUsedFromTop();
  for (const auto& f : functions) {
    const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDefByName(f.definition);
    const auto* op = dynamic_cast<const HMeasOpDef*>(def);
    const int32_t defId = def ? def->GetId() : -1;
    // A measured item carries its method, as its menu row does.
    const uint16_t method = op && op->GetMethod() > 0 ? static_cast<uint16_t>(op->GetMethod() & 0xFF) : 0;
    HFuncItem item;
    // Flag 1: not switched on yet.
    item.Set(f.id, kMeasCommandKind, 0, MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_SELECT_ITEM, 0, defId, method,
             Translate(f.name), 1, "", 0);
    pool.AddItem(item);
  }
}
}  // namespace

void InstallKeyPresetFunctionLibrary() { SetKeyPresetFunctionLibrary(&ImgKeyPresetFunctionLibrary()); }

HWidget* MakeImgParamTouchPanel(HObject* parent, int32_t id, int32_t x, int32_t y) {
  return new HImgParamTouchPanel(parent, id, x, y);
}

HImgParamTouchPanel::HImgParamTouchPanel(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HWidget(parent, id, 0, 0, IMG_TOUCH_PAGE_WIDTH, IMG_TOUCH_PAGE_HEIGHT + kPadTitleHeight) {
  MoveTo(x, y);
  SetBorder(3, 1);
  m_title = MakeTouchPanelTitle(this, kPadTitleHeight, "Image Touch Pad");
  RegisterImgTouchFunctionItems();
  BuildPages(LiveTouchSlots(*this));
  ShowPage(0);
  Hide();
}

void HImgParamTouchPanel::BuildPages(const std::vector<HTouchSlotPreset>& slots) {
  // A page goes whole, with its buttons, and a fresh one takes its place.
  for (HWidget*& page : m_pages) {
    delete page;
    page = new HTouchPadPage(this, kPadTitleHeight);
  }
  m_words = DictionaryGeneration();
  BuildImagingPage(slots);
  BuildMeasPage(m_pages[1]);
}

void HImgParamTouchPanel::BuildImagingPage(const std::vector<HTouchSlotPreset>& slots) {
  m_imagingSlots = slots;
  for (HImgParamTouchPadSpec& spec : BuildTouchPadPage(FromSlots(slots), kImgTouchPage, kImgTouchPage))
    if (HWidget* button = spec.CreateButton(m_pages[0])) button->Show();
}

void HImgParamTouchPanel::FollowImagingSituation() {
  std::vector<HTouchSlotPreset> slots = LiveTouchSlots(*this);
  if (slots == m_imagingSlots && m_words == DictionaryGeneration()) return;
  BuildPages(slots);
  ShowPage(m_shownPage);
}

void HImgParamTouchPanel::BuildMeasPage(HWidget* page) {
  RegisterMeasFunctionItems();
  // Back to the imaging page from the same corner.
  HImgParamTouchPadSpec back(HTouchPresetInfo{TOUCH_EMPTY_FUNC_ID, TOUCH_CELL_PAGING, 0, 1, 1});
  back.Init(4, 0, 1);
  back.CreateButton(page);
  new HMeasCmdButton(page, 6, 10, TOUCH_MEAS_DISTANCE, false);
  new HMeasCmdButton(page, 163, 10, TOUCH_MEAS_AREA, false);
  const int32_t volume[] = {TOUCH_MEAS_VOLUME_LENGTH, TOUCH_MEAS_VOLUME_WIDTH, TOUCH_MEAS_VOLUME_HEIGHT};
  new HTouchMeasSpreadButton(page, 320, 10, volume, 3, TOUCH_MEAS_VOLUME);
  const int32_t trace[] = {TOUCH_MEAS_TRACE_AUTO, TOUCH_MEAS_TRACE_MANUAL};
  new HTouchMeasTraceButton(page, 6, 110, trace, 2, TOUCH_MEAS_TRACE);
}

void HImgParamTouchPanel::ShowPage(int32_t index) {
  m_shownPage = index == 1 ? 1 : 0;
  for (int32_t i = 0; i < 2; ++i) {
    m_pages[i]->SetVisibleFlag(i == m_shownPage);
    if (i == m_shownPage)
      m_pages[i]->Show();
    else
      m_pages[i]->Hide();
  }
}

void HImgParamTouchPanel::ShowPanel() {
  m_title->SetText(Translate("Image Touch Pad"));
  RegisterMeasFunctionItems();
  FollowImagingSituation();
  SetVisibleFlag(true);
  MoveToBack();  // the last sibling draws on top
  Show();
  m_shownPanel = true;
}

void HImgParamTouchPanel::HidePanel() {
  SetVisibleFlag(false);
  Hide();
  m_shownPanel = false;
}

void HImgParamTouchPanel::OnMail(HMessage& record) {
  if (record.mailId == TOUCH_MAIL_IMG_PARAM_PANEL) {
    const bool show = record.param == 2 ? !m_shownPanel : record.param != 0;
    if (show)
      ShowPanel();
    else
      HidePanel();
    return;
  }
  HWidget::OnMail(record);
}

void HTouchPadSwitchButton::OnClick(HMessage& mail) {
  HButton::OnClick(mail);
  SendMail(TOUCH_KEYBOARD_MANAGER_ID, TOUCH_MAIL_IMG_PARAM_PANEL, 2, 0);
}
