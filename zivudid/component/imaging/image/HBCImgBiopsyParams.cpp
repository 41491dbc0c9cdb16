
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"

#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"

namespace {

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
  if (v > maximum) return 0;
  if (v < 0) return maximum;
  return v;
}

void Report(HObject& child, int32_t note, int32_t displayId, intptr_t value) {
  HImgParaValue v{displayId, 0, value};
  child.NotifyParent(note, 0, reinterpret_cast<intptr_t>(&v));
}

}  // namespace

// --- guide pilot ---

void HPuncturePilot::OnMail(HMessage& record) {
  const int32_t op = record.param & 0xFF;
  if (record.mailId == kShownMail) {
    bool shown = m_shown;
    switch (op) {
      case OP_UP: case OP_DOWN: case OP_STEPS_UP: case OP_STEPS_DOWN: case OP_TOGGLE: shown = !shown; break;
      case OP_SET: shown = record.data != 0; break;
      case OP_CLEAR: shown = false; break;
      case OP_SET_FLAG: shown = true; break;
      case OP_QUERY: case OP_QUERY_FLOAT: record.result = m_shown ? 1 : 0; return;
      default: return;
    }
    shown = shown && GuideFlag();
    record.result = shown ? 1 : 0;
    if (shown == m_shown) return;
    m_shown = shown;
    m_shownChanged = true;
    Changed();
    return;
  }
  if (record.mailId == kStyleMail) {
    int32_t style = m_style;
    const int32_t n = static_cast<int32_t>(record.data);
    switch (op) {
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
    record.result = style;
    if (style == m_style) return;
    m_style = style;
    m_styleChanged = true;
    Changed();
    return;
  }
  if (record.mailId == kOwnMail && op == OP_INIT) {
    Refresh();
    return;
  }
  HObject::OnMail(record);
}

void HPuncturePilot::Set(bool shown, int32_t style) {
  m_shown = shown && GuideFlag();
  m_style = Wrap(style, 2);
  m_shownChanged = m_styleChanged = true;
  Changed();
}

void HPuncturePilot::SetShown(bool shown) {
  m_shown = shown;
  m_shownChanged = m_styleChanged = true;
  Changed();
}

void HPuncturePilot::RefreshShown() {
  m_shownChanged = true;
  m_shown = m_shown && GuideFlag();
  Changed();
}

void HPuncturePilot::Changed() {
  if (m_shownChanged) Report(*this, HImgIds::kNoteDispValue, kShownDisplayId, m_shown ? 1 : 0);
  if (m_styleChanged) Report(*this, HImgIds::kNoteDispValue, kStyleDisplayId, m_style);
  m_shownChanged = m_styleChanged = false;
}

void HPuncturePilot::ShowValues() {
  Report(*this, HImgIds::kNoteStoreDispValue, kShownDisplayId, m_shown ? 1 : 0);
  Report(*this, HImgIds::kNoteStoreDispValue, kStyleDisplayId, m_style);
}

// --- kit choice ---

HBePunctureShelfParam::HBePunctureShelfParam(HObject* image)
    : HObject(image, kLocalId), m_names{"Off"}, m_valueList{1, 0} {}

void HBePunctureShelfParam::OnMail(HMessage& record) {
  const int32_t op = record.param & 0xFF;
  const int32_t maximum = GetMaximum();
  if (record.mailId == kNameMail) {
    const intptr_t i = record.data;
    record.result = i >= 0 && i <= maximum ? reinterpret_cast<intptr_t>(m_names[static_cast<size_t>(i)].c_str()) : 0;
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
  int32_t value = m_value;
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
      value = n;
      break;
    case OP_STEPS_UP: value = m_value + n; break;
    case OP_STEPS_DOWN: value = m_value - n; break;
    case OP_UP: value = m_value + 1; break;
    case OP_DOWN: value = m_value - 1; break;
    default: return;
  }
  value = Wrap(value, maximum);
  const bool forced = op == OP_SET || op == OP_STEPS_UP || op == OP_STEPS_DOWN;
  if (!forced && value == m_value) return;
  m_value = value;
  Changed();
}

void HBePunctureShelfParam::Init() {
  // Without bracket descriptions there is nothing but "Off" to offer.
  HObject asker;
  if (asker.SendMail(GUIDE_CONTROLLER_ID, HPunctureShelf::kListMail, 0, 0) == 0) {
    m_names = {"Off"};
    m_valueList = {1, 0};
  }
  m_value = 0;
  Changed();
}

void HBePunctureShelfParam::SelectForImage(int32_t mode) {
  if (mode == 0 && m_value != 0) {
    m_value = 0;
    Changed();
  }
}

void HBePunctureShelfParam::SelectForSpec() { Changed(); }

void HBePunctureShelfParam::Refresh() { Report(*this, HImgIds::kNoteStoreDispValue, kDisplayId, m_value); }

void HBePunctureShelfParam::Changed() { Report(*this, HImgIds::kNoteDispValue, kDisplayId, m_value); }
