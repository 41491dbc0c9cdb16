
/*
 * Keeps a B image's biopsy guide settings and carries choices made by mail to that image and to
 * the live guide. Both objects read the operation from the low byte of the mail's param, change
 * their own value and report it to the parent image through Report. The guide switch depends on
 * the image's guide flag, which the parent answers. The kit choice is an index into an entry list
 * that BuildItems makes from the controller's brackets, so the list has to be current before an
 * index is looked up; ApplySelection then sends the chosen bracket and channel to the guide
 * controller.
 */
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"

#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"
#include "zivudid/component/imaging/image/HPuncture.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPuncturePreSubServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"

#include <cstdio>

namespace {

// Operation codes, carried in the low byte of param. For the line style and the kit, UP and DOWN
// move by one and ignore data, while the STEPS codes move by the number in data.
enum : int32_t {
  OP_UP = 0,
  OP_DOWN = 1,
  OP_STEPS_UP = 2,
  OP_STEPS_DOWN = 3,
  OP_SET = 4,
  OP_CLEAR = 6,
  OP_SET_FLAG = 7,
  OP_TOGGLE = 8,
  OP_QUERY = 9,
  OP_STEPS_UP_B = 16,
  OP_STEPS_DOWN_B = 17,
  OP_VALUE_LIST = 37,
  OP_INIT = 69,
  OP_MAXIMUM = 76,
  OP_MINIMUM = 77,
  OP_STEP = 78,
  OP_QUERY_FLOAT = 79,
  OP_LISTED = 80,
};

// Wraps into minimum..maximum: past one end comes the other.
int32_t Wrap(int32_t v, int32_t maximum) {
  // The overshoot is dropped, not carried over: with maximum 2, both 3 and 7 give 0, and -5 gives
  // 2.
  if (v > maximum) return 0;
  if (v < 0) return maximum;
  return v;
}

// v lives on this stack and the parent gets its address, so the receiver must copy what it wants
// to keep before it returns.
void Report(HObject& child, int32_t note, int32_t displayId, intptr_t value) {
  HImgParaValue v{displayId, 0, value};
  child.NotifyParent(note, 0, reinterpret_cast<intptr_t>(&v));
}

}  // namespace

// --- guide pilot ---

void HPuncturePilot::OnMail(HMessage& record) {
  const int32_t op = record.param & 0xFF;
  if (record.mailId == kShownMail) {
    HandleShownMail(record);
    return;
  }
  if (record.mailId == kStyleMail) {
    HandleStyleMail(record);
    return;
  }
  if (record.mailId == kOwnMail && op == OP_INIT) {
    Init();
    return;
  }
  HObject::OnMail(record);
}

// The switch has two states, so each step code flips it, whatever its count. A query answers from
// m_shown and leaves before the guide flag is asked.
void HPuncturePilot::HandleShownMail(HMessage& record) {
  bool shown = m_shown;
  switch (record.param & 0xFF) {
    case OP_UP: case OP_DOWN: case OP_STEPS_UP: case OP_STEPS_DOWN: case OP_TOGGLE: shown = !shown; break;
    case OP_SET: shown = record.data != 0; break;
    case OP_CLEAR: shown = false; break;
    case OP_SET_FLAG: shown = true; break;
    case OP_QUERY: case OP_QUERY_FLOAT: record.result = m_shown ? 1 : 0; return;
    default: return;
  }
  // The guide flag is asked only when the switch would be on, so switching off can't be refused.
  // An on request without the flag gives 0, and a guide that was on until then goes off and is
  // reported.
  shown = shown && GuideFlag();
  record.result = shown ? 1 : 0;
  if (shown == m_shown) return;
  m_shown = shown;
  m_shownChanged = true;
  Changed();
}

// Styles run from 0 to 2, and a set value goes through Wrap as steps do: from style 1, two steps
// up make 3 and so 0, and setting 5 gives 0 as well.
void HPuncturePilot::HandleStyleMail(HMessage& record) {
  int32_t style = m_style;
  const int32_t n = static_cast<int32_t>(record.data);
  switch (record.param & 0xFF) {
    case OP_UP: style = m_style + 1; break;
    case OP_DOWN: style = m_style - 1; break;
    case OP_STEPS_UP: case OP_STEPS_UP_B: style = m_style + n; break;
    case OP_STEPS_DOWN: case OP_STEPS_DOWN_B: style = m_style - n; break;
    case OP_SET: style = n; break;
    case OP_QUERY: case OP_QUERY_FLOAT: record.result = m_style; return;
    case OP_MAXIMUM: record.result = 2; return;
    case OP_MINIMUM: record.result = 0; return;
    case OP_STEP: record.result = 1; return;
    default: return;
  }
  style = Wrap(style, 2);
  // Written before the test for a change, so the sender gets the style even when it stays the
  // same.
  record.result = style;
  if (style == m_style) return;
  m_style = style;
  m_styleChanged = true;
  Changed();
}

void HPuncturePilot::Init() {
  HObject asker;
  m_shown = asker.SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SHOWN, OP_QUERY, 0) != 0;
  m_style = Wrap(static_cast<int32_t>(asker.SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_LINE_STYLE, OP_QUERY, 0)), 2);
  // The parent answers with an address held in an integer. It is read as the base type, and
  // dynamic_cast then gives null for a missing proxy or one of another kind.
  const auto* proxy =
      dynamic_cast<const HBCImgQueryProxy*>(reinterpret_cast<const HImgQueryProxy*>(NotifyParent(IMG_NOTIFY_QUERY_PROXY, 0, 0)));
  const HPunctureShelfSpec* bracket = proxy ? proxy->GetBracket() : nullptr;
  if (!bracket || bracket->thimbles.empty()) m_shown = m_shown && GuideFlag();
  // This stores both values and leaves the change flags alone, so a change still marked goes out
  // with the next SendValues.
  Refresh();
}

// Takes the preset's values as they are and reports nothing; the style may lie outside 0..2 until
// ClampStyle runs.
void HPuncturePilot::LoadFromPreset(const HPuncturePresetSpec& preset) {
  m_shown = preset.guideShown != 0;
  m_style = preset.lineStyle;
}

void HPuncturePilot::ClampStyle() { m_style = Wrap(m_style, 2); }

// Marks both values for the next SendValues, or drops the marks, without sending anything.
void HPuncturePilot::SetChangeFlags(bool v) { m_shownChanged = m_styleChanged = v; }

// Both flags are raised even for equal values, so the image gets the pair again.
void HPuncturePilot::Set(bool shown, int32_t style) {
  m_shown = shown && GuideFlag();
  m_style = Wrap(style, 2);
  m_shownChanged = m_styleChanged = true;
  Changed();
}

// Unlike Set, this takes the switch without asking the guide flag; the style is sent along
// unchanged.
void HPuncturePilot::SetShown(bool shown) {
  m_shown = shown;
  m_shownChanged = m_styleChanged = true;
  Changed();
}

// Can turn the guide off when the guide flag has gone, but can't turn it on. The switch is
// reported even when it stays as it was.
void HPuncturePilot::RefreshShown() {
  m_shownChanged = true;
  m_shown = m_shown && GuideFlag();
  Changed();
}

// Sends what is marked, the switch before the style, then clears both marks, so a second call
// without a new change sends nothing.
void HPuncturePilot::SendValues() {
  if (m_shownChanged) Report(*this, HImgIds::kNoteDispValue, kShownDisplayId, m_shown ? 1 : 0);
  if (m_styleChanged) Report(*this, HImgIds::kNoteDispValue, kStyleDisplayId, m_style);
  m_shownChanged = m_styleChanged = false;
}

void HPuncturePilot::ShowValues() {
  Report(*this, HImgIds::kNoteStoreDispValue, kShownDisplayId, m_shown ? 1 : 0);
  Report(*this, HImgIds::kNoteStoreDispValue, kStyleDisplayId, m_style);
}

// --- kit choice ---

namespace {

// index must equal the entry's place in m_items, because the choice is used as a subscript there.
// A name keeps at most 19 bytes.
HBePunctureShelfParam::HItemSpec Entry(int32_t index, int32_t bracket, int32_t channel, const std::string& name) {
  HBePunctureShelfParam::HItemSpec item{index, bracket, channel, {}};
  // Bounded with its NUL: a long bracket name loses its end, not memory.
  std::snprintf(item.name, sizeof item.name, "%s", name.c_str());
  return item;
}

}  // namespace

// With "Off" in the list from the start, GetMaximum isn't below 0 and value 0 names an entry
// before Init runs. m_valueList holds the count first and then the indices: here one entry, index
// 0.
HBePunctureShelfParam::HBePunctureShelfParam(HObject* image) : HObject(image, kLocalId) {
  m_items.push_back(Entry(0, -1, -1, "Off"));
  m_valueList = {1, 0};
}

void HBePunctureShelfParam::OnMail(HMessage& record) {
  const int32_t op = record.param & 0xFF;
  const int32_t maximum = GetMaximum();
  // The answer points into m_items, so it holds until BuildItems makes the list again; an index
  // outside the list gives 0.
  if (record.mailId == kNameMail) {
    const intptr_t i = record.data;
    record.result = i >= 0 && i <= maximum ? reinterpret_cast<intptr_t>(m_items[static_cast<size_t>(i)].name) : 0;
    return;
  }
  if (record.mailId == kMaximumMail) {
    record.result = maximum;
    return;
  }
  if (record.mailId != kOwnMail) {
    HObject::OnMail(record);
    return;
  }
  const int32_t n = static_cast<int32_t>(record.data);
  const int32_t old = m_value;
  switch (op) {
    case OP_VALUE_LIST: record.result = reinterpret_cast<intptr_t>(m_valueList.data()); return;
    case OP_LISTED: record.result = 1; return;
    case OP_QUERY: record.result = m_value; return;
    case OP_MAXIMUM: record.result = maximum; return;
    case OP_MINIMUM: record.result = 0; return;
    case OP_STEP: record.result = 1; return;
    case OP_INIT: Init(); return;
    // A value from outside the list names no entry: refused, nothing changes.
    case OP_SET:
      if (n < 0 || n > maximum) {
        record.result = m_value;
        return;
      }
      // m_value changes before ApplySelection, which reads the new choice from it and needs the
      // old one for its warning. Setting the present value sends the selection again.
      m_value = n;
      ApplySelection(old);
      break;
    case OP_STEPS_UP:
    case OP_STEPS_DOWN:
      m_value = Wrap(op == OP_STEPS_UP ? m_value + n : m_value - n, maximum);
      ApplySelection(old);
      break;
    // Plain steps only move the choice; the guide follows a choice made.
    case OP_UP:
    case OP_DOWN:
      m_value = Wrap(op == OP_UP ? m_value + 1 : m_value - 1, maximum);
      // With "Off" as the sole entry a step wraps back to 0, and nothing is reported.
      if (m_value == old) return;
      break;
    default: return;
  }
  record.result = m_value;
  Changed();
}

const HPunctureShelfSpec* HBePunctureShelfParam::ImageBracket() {
  const auto* proxy =
      dynamic_cast<const HBCImgQueryProxy*>(reinterpret_cast<const HImgQueryProxy*>(NotifyParent(IMG_NOTIFY_QUERY_PROXY, 0, 0)));
  return proxy ? proxy->GetBracket() : nullptr;
}

// Makes both lists from scratch. A bracket X of one channel and a bracket Y of two give 0 "Off", 1
// "X", 2 "All" (Y, channel 2), 3 "Y/A" and 4 "Y/B"; m_valueList is then 5, 0, 1, 2, 3, 4.
void HBePunctureShelfParam::BuildItems() {
  // The probe's brackets as the bracket parameter keeps them, in list order
  // (the calibrated brackets it stores run parallel to them).
  HObject asker;
  const auto* brackets =
      reinterpret_cast<const std::vector<HPunctureShelfSpec>*>(asker.SendMail(GUIDE_CONTROLLER_ID, HPunctureShelf::kListMail, 0, 0));
  m_items.clear();
  // "Off" is back before the parent is asked for its bracket, so the list isn't empty during that
  // call.
  m_items.push_back(Entry(0, -1, -1, "Off"));
  const HPunctureShelfSpec* current = ImageBracket();
  // An image whose bracket has no channel offers just "Off", however many brackets the probe has.
  if (brackets && current && !current->thimbles.empty()) {
    for (size_t i = 0; i < brackets->size(); ++i) {
      const HPunctureShelfSpec& b = (*brackets)[i];
      const auto c = static_cast<int32_t>(b.thimbles.size());
      const auto index = [&] { return static_cast<int32_t>(m_items.size()); };
      // A bracket of one channel, or none, is one entry.
      if (c < 2) {
        m_items.push_back(Entry(index(), static_cast<int32_t>(i), 0, b.name));
        continue;
      }
      // The count used as channel is one past the last channel, so Find can't confuse "All" with a
      // single channel.
      m_items.push_back(Entry(index(), static_cast<int32_t>(i), c, "All"));
      // The letters end at Z, so channels past the 26th get no entry of their own.
      for (int32_t j = 0; j < c && j < 26; ++j)
        m_items.push_back(Entry(index(), static_cast<int32_t>(i), j, b.name + "/" + static_cast<char>('A' + j)));
    }
  }
  m_valueList = {static_cast<int32_t>(m_items.size())};
  for (const HItemSpec& item : m_items) m_valueList.push_back(item.index);
  // Only the number is tested against the new length; SelectForImage and SelectForSpec look the
  // image's bracket up again afterwards.
  if (m_value > GetMaximum()) m_value = 0;
}

int32_t HBePunctureShelfParam::Find(int32_t bracket, int32_t channel) const {
  for (const HItemSpec& item : m_items)
    if (item.bracket == bracket && item.channel == channel) return item.index;
  return 0;
}

// The list comes first because SelectFromPreset searches it.
void HBePunctureShelfParam::Init() {
  BuildItems();
  SelectFromPreset();
}

void HBePunctureShelfParam::SelectFromPreset() {
  m_value = 0;
  HObject asker;
  if (asker.SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SHOWN, OP_QUERY, 0) != 0) {
    const auto probe = static_cast<int32_t>(asker.SendMail(CURRENT_PROBE_PARAM_ID, PROBE_MAIL_CURRENT, OP_QUERY, 0) & 0xFFFF);
    // Without a probe the value rests at 0 and the report below is skipped.
    if (probe == 0) return;
    auto* store = reinterpret_cast<HPuncturePresetSpec*>(asker.SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SPEC, 0, 0));
    const HPuncturePresetSpec::HProbeSpec* entry = store ? store->FindProbe(probe) : nullptr;
    // The first entry of the stored bracket is taken, which for a bracket of several channels is
    // "All".
    if (entry && entry->selectedShelf >= 0)
      for (const HItemSpec& item : m_items)
        if (item.bracket == entry->selectedShelf) {
          m_value = item.index;
          break;
        }
  }
  Changed();
}

// Reports at the end even if the value is unchanged, since the list behind it is new.
void HBePunctureShelfParam::Rebuild(int32_t flag) {
  BuildItems();
  SelectForImage(flag != 0 ? 1 : 0);
  Changed();
}

// A null bracket leaves the choice alone, while a bracket or channel the list doesn't hold makes
// it "Off". bracketIndex is compared with the place in the controller's list, and a
// selectedChannel equal to the channel count selects "All".
void HBePunctureShelfParam::SelectBracket(const HPunctureShelfSpec* bracket) {
  if (!bracket) return;
  m_value = Find(bracket->bracketIndex, bracket->selectedChannel);
}

// Mode 0 takes the choice to "Off" and reports just a real change; another mode follows the
// image's bracket and reports in either case.
void HBePunctureShelfParam::SelectForImage(int32_t mode) {
  if (mode == 0) {
    if (m_value == 0) return;
    m_value = 0;
    Changed();
    return;
  }
  BuildItems();
  SelectBracket(ImageBracket());
  Changed();
}

void HBePunctureShelfParam::SelectForSpec() {
  // Only while the guide is on does a channel name an entry.
  if (m_value == 0) return;
  BuildItems();
  SelectBracket(ImageBracket());
  Changed();
}

void HBePunctureShelfParam::TakeBracketInForce() {
  const int32_t before = m_value;
  BuildItems();
  if (m_value != before) Changed();
}

bool HBePunctureShelfParam::HasImageGuide() {
  const auto* proxy =
      dynamic_cast<const HBCImgQueryProxy*>(reinterpret_cast<const HImgQueryProxy*>(NotifyParent(IMG_NOTIFY_QUERY_PROXY, 0, 0)));
  if (!proxy || !proxy->IsLive() || !proxy->IsGuideShown()) return false;
  const HPunctureShelfSpec* bracket = proxy->GetBracket();
  return bracket && !bracket->thimbles.empty();
}

// old is the index before the change. It is looked up in the present list and counts as no bracket
// when it lies outside.
void HBePunctureShelfParam::ApplySelection(int32_t old) {
  const bool guide = NotifyParent(4062, 0, 0) != 0;
  HObject sender;
  if (m_value == 0) {
    if (guide) sender.SendMail(GUIDE_CONTROLLER_ID, HPuncturePilot::kShownMail, OP_SET, 0);
    return;
  }
  const HItemSpec& chosen = m_items[static_cast<size_t>(m_value)];
  if (chosen.bracket < 0) return;
  const int32_t before = old >= 0 && old <= GetMaximum() ? m_items[static_cast<size_t>(old)].bracket : -1;
  // Worked out before the mails go out, because they change the bracket and the guide it looks at.
  const bool warn = guide && chosen.bracket != before && HasImageGuide() && HPunctureCurrentStatus::Get().mode == 0;
  // The channel counts within a bracket, so the bracket is set first; the guide is switched on
  // last, with both in place.
  sender.SendMail(GUIDE_CONTROLLER_ID, HPunctureShelf::kBracketMail, OP_SET, chosen.bracket);
  sender.SendMail(GUIDE_CONTROLLER_ID, HPunctureShelf::kChannelMail, OP_SET, chosen.channel);
  if (!guide) sender.SendMail(GUIDE_CONTROLLER_ID, HPuncturePilot::kShownMail, OP_SET, 1);
  if (warn) ShowMessageBox(Translate("Please verify guidelines before biopsy."), Translate("Warning"));
}

void HBePunctureShelfParam::Refresh() { Report(*this, HImgIds::kNoteStoreDispValue, kDisplayId, m_value); }

void HBePunctureShelfParam::Changed() { Report(*this, HImgIds::kNoteDispValue, kDisplayId, m_value); }
