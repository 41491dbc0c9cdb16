
#include "zivudid/component/imaging/marks/HScanLineMarking.h"

#include <initializer_list>
#include <optional>

#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/imaging/image/HColorModeCtrl.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "zivudid/framework/arch/HChangeBatch.h"

namespace {

enum : int32_t {
  MAIL_ENABLE = 25199,
  MAIL_DISABLE = 25200,
  MAIL_MARK_KEY_ELSEWHERE = 25052,
  MAIL_CW_FORBIDDEN = 25187,
  MAIL_M_FORBIDDEN = 25188,
  NOTE_DIRECT_SETTING = 4082,
};
constexpr int32_t kSingleB = 4353;

struct Range {
  int32_t first, last;
  bool Holds(int32_t code) const { return code >= first && code <= last; }
};
// The frozen flag of the display-mode record.
bool ContextFrozen(HObject& asker) {
  const auto* info = reinterpret_cast<const HDispModeInfo*>(asker.SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  return info && info->frozen != 0;
}

bool InAny(int32_t code, std::initializer_list<Range> ranges) {
  for (const Range& r : ranges)
    if (r.Holds(code)) return true;
  return false;
}

// ---------------------------------------------------------------- strategies

class HMarkDirectModeIn2D : public IMarkScanLine {
 public:
  using IMarkScanLine::IMarkScanLine;
  void Enter(int32_t) override {
    m_control->Set2D(1);
    m_control->SwitchKind(MARK_KIND_PW);
    if (Frozen()) {
      Hide();
    } else {
      m_control->Activate();
      m_control->ShowMark();
      m_shown = true;
    }
  }
  void Leave() override { Hide(); }
  void OnFreeze(bool frozen) override {
    if (!m_shown && !frozen) {
      m_control->Activate();
      m_control->ShowMark();
      m_shown = true;
    } else if (m_shown && frozen) {
      Hide();
    }
  }
  void OnModeKey(int32_t kind) override {
    if (!Allowed(kind)) return;
    if (Code() == kSingleB || Frozen())
      EnterMode(kind);
    else
      ToContext(MAIL_MARK_KEY_ELSEWHERE);
  }
  bool OnUpdateKey() override {
    if (!m_shown) return false;
    ToContext(Code() == kSingleB || Frozen() ? m_control->GetEnterModeMail() : MAIL_MARK_KEY_ELSEWHERE);
    return true;
  }

 private:
  void Hide() {
    m_control->HideMark();
    m_control->Deactivate();
    m_shown = false;
  }
  bool m_shown = false;
};

// B with a strip (direct and indirect alike): the line stays visible while
// frozen; only the trackball is given up.
class HMarkInB1D : public IMarkScanLine {
 public:
  using IMarkScanLine::IMarkScanLine;
  void Enter(int32_t code) override {
    m_control->Set2D(0);
    m_control->SwitchKind(MarkKindOfB1D(code));
    m_control->ShowMark();
    Claim(!Frozen());
  }
  void Leave() override {
    m_control->HideMark();
    Claim(false);
  }
  void OnFreeze(bool frozen) override {
    if (m_shown == !frozen) return;
    m_control->ShowMark();
    Claim(!frozen);
  }
  void OnModeKey(int32_t kind) override {
    if (Allowed(kind)) EnterMode(kind);
  }
  void OnModeChanged(int32_t code) override { m_control->SwitchKind(MarkKindOfB1D(code)); }

 private:
  void Claim(bool on) {
    if (on)
      m_control->Activate();
    else
      m_control->Deactivate();
    m_shown = on;
  }
  bool m_shown = false;
};

class HMarkInOther : public IMarkScanLine {
 public:
  using IMarkScanLine::IMarkScanLine;
  void Enter(int32_t) override {
    m_control->Set2D(1);
    m_control->HideMark();
    m_control->Deactivate();
  }
  void Leave() override {}
  void OnModeKey(int32_t kind) override {
    if (Allowed(kind)) EnterMode(kind);
  }
};

// The indirect 2-D setting: a closed state (cursor hidden) and an open one.
class HMarkIndirectModeIn2D : public IMarkScanLine {
 public:
  using IMarkScanLine::IMarkScanLine;
  void Enter(int32_t) override {
    m_control->Set2D(1);
    Close();
  }
  void Leave() override { Close(); }
  void OnModeKey(int32_t kind) override {
    if (!Allowed(kind)) return;
    if (!m_open) {
      if (Frozen()) return EnterMode(kind);
      ToContext(MAIL_MARK_KEY_ELSEWHERE);
      m_control->SwitchKind(kind);
      Open();
    } else if (kind == m_control->GetKind()) {
      EnterMode(kind);
    } else {
      m_control->SwitchKind(kind);
    }
  }
  bool OnUpdateKey() override {
    if (!m_open) return false;
    const int32_t kind = m_control->GetKind();
    EnterMode(kind);
    // Update is the key that runs the spectrum: PW entered from the cursor
    // stands on its B side waiting for it, so the same press starts it, as
    // the user pressed it for.
    if (kind == MARK_KIND_PW && InAny(Code(), {{0x4008, 0x400B}})) ToContext(HModeKeyCtrl::kUpdateKey);
    return true;
  }
  void OnBKey() override { CloseIfOpen(); }
  void OnFreeze(bool) override { CloseIfOpen(); }
  void OnModeChanged(int32_t code) override {
    if (InAny(code, {{4608, 4608}, {4624, 4626}, {4640, 4640}, {4643, 4644}, {4864, 4868}})) CloseIfOpen();
  }
  void OnPowerKey() override {
    if (!m_open || m_control->GetKind() != MARK_KIND_M) IMarkScanLine::OnPowerKey();
  }
  void OnTissueKey() override {
    if (!m_open || m_control->GetKind() != MARK_KIND_CW) IMarkScanLine::OnTissueKey();
  }
  // Decided by whether the mark shows, not by the state.
  void OnMLineKey() override {
    if (!m_control->IsMarkVisible()) return Open();
    Close();
    if (Code() == 0x2001) m_open = true;
  }

 private:
  void Open() {
    m_open = true;
    m_control->ShowMark();
    m_control->Activate();
  }
  void Close() {
    m_open = false;
    m_control->HideMark();
    m_control->Deactivate();
  }
  void CloseIfOpen() {
    if (m_open) Close();
  }
  bool m_open = false;
};

bool IsModeKey(int32_t mailId) {
  for (int32_t key : {HModeKeyCtrl::kMKey, HModeKeyCtrl::kPwKey, HModeKeyCtrl::kCwKey, int32_t{MODE_MAIL_M_LINE_KEY}})
    if (mailId == key) return true;
  return false;
}

}  // namespace

HMarkModeGroup MarkModeGroupOf(int32_t code) {
  if (InAny(code, {{4353, 4356}, {4625, 4626}, {4643, 4644}, {4865, 4868}, {5121, 5124}, {24576, 24576}}))
    return MARK_GROUP_2D;
  if (InAny(code, {{8193, 8195}, {8197, 8199}, {16388, 16396}, {20484, 20491}, {49152, 49171}}))
    return MARK_GROUP_B1D;
  return MARK_GROUP_OTHER;
}

int32_t MarkKindOfB1D(int32_t code) {
  if (InAny(code, {{8192, 8199}, {49152, 49171}})) return MARK_KIND_M;
  if (InAny(code, {{16384, 16396}})) return MARK_KIND_PW;
  if (InAny(code, {{20480, 20491}})) return MARK_KIND_CW;
  return -1;
}

// ---------------------------------------------------------------- helpers

void IMarkScanLine::OnModeKey(int32_t) {}

void IMarkScanLine::OnTissueKey() { ToColourController(HColorModeCtrl::kTissueKey); }

void IMarkScanLine::OnPowerKey() { ToColourController(HColorModeCtrl::kPowerKey); }

bool IMarkScanLine::Allowed(int32_t kind) const {
  if (kind == MARK_KIND_CW && ToContext(MAIL_CW_FORBIDDEN) != 0) return false;
  if (kind == MARK_KIND_M && ToContext(MAIL_M_FORBIDDEN) != 0) return false;
  return true;
}

bool IMarkScanLine::Frozen() const { return ContextFrozen(*m_control); }

int32_t IMarkScanLine::Code() const { return static_cast<int32_t>(ToContext(DISP_MODE_MAIL_CODE)); }

void IMarkScanLine::EnterMode(int32_t kind) const {
  static constexpr int32_t kEnter[] = {HModeKeyCtrl::kPwKey, HModeKeyCtrl::kCwKey, HModeKeyCtrl::kMKey};
  if (kind >= MARK_KIND_PW && kind <= MARK_KIND_M) ToContext(kEnter[kind]);
}

intptr_t IMarkScanLine::ToContext(int32_t mailId) const {
  return m_control->SendMail(DISP_MODE_CONTEXT_ID, mailId, 0, 0);
}

void IMarkScanLine::ToColourController(int32_t mailId) const {
  m_control->SendMail(COLOUR_CONTROLLER_ID, mailId, 0, 0);
}

// ---------------------------------------------------------------- marking

HScanLineMarking::HScanLineMarking(HObject* parent) : HObject(parent, kObjectId) {
  m_control = new HCurrentMarkControl(this);
  m_strategies = {std::make_unique<HMarkDirectModeIn2D>(m_control), std::make_unique<HMarkInB1D>(m_control),
                  std::make_unique<HMarkInOther>(m_control),        std::make_unique<HMarkIndirectModeIn2D>(m_control),
                  std::make_unique<HMarkInB1D>(m_control),          std::make_unique<HMarkInOther>(m_control)};
  for (int32_t mail : {DISP_MODE_MAIL_CHANGING, FREEZE_MAIL_ANNOUNCE, PROBE_EXAM_MAIL_APPLIED}) SubscribeMail(mail, ANY_SENDER);
}

HScanLineMarking::~HScanLineMarking() {
  for (int32_t mail : {DISP_MODE_MAIL_CHANGING, FREEZE_MAIL_ANNOUNCE, PROBE_EXAM_MAIL_APPLIED}) UnsubscribeMail(mail, ANY_SENDER);
}

void HScanLineMarking::Reset() {
  if (m_strategy) m_strategy->Leave();
  m_enabled = true;
  m_strategy = nullptr;
}

void HScanLineMarking::FollowPresets() {
  if (!m_enabled || !m_strategy) return;
  // The strategy entered shows or hides the cursor: the picture follows.
  HChangeBatchScope batch;
  Select();
}

bool HScanLineMarking::IsDirect() { return NotifyParent(NOTE_DIRECT_SETTING, 0, 0) != 0; }

void HScanLineMarking::MakeCurrent(IMarkScanLine* strategy) {
  if (strategy == m_strategy) return;
  m_strategy = strategy;
  m_strategy->Enter(m_code);
}

void HScanLineMarking::Select() {
  MakeCurrent(m_strategies[static_cast<size_t>(MarkModeGroupOf(m_code) + (IsDirect() ? 0 : 3))].get());
}

void HScanLineMarking::OnMail(HMessage& record) {
  if (record.mailId == DISP_MODE_MAIL_CHANGING) m_code = record.param;
  if (!m_enabled && record.mailId != MAIL_ENABLE) return;
  // A mode key comes as a plain mail, outside any batch: its press is one,
  // so that what the cursor shows follows the press.
  std::optional<HChangeBatchScope> batch;
  if (IsModeKey(record.mailId)) batch.emplace();
  switch (record.mailId) {
    case HModeKeyCtrl::kCwKey:
      // A probe that cannot send CW shows no CW cursor: the display modes
      // refuse the key.
      if (!(m_probeType && m_probeType() == HModeKeyCtrl::kCwProbeType) || (m_strategy && ContextFrozen(*this))) {
        record.result = SendMail(DISP_MODE_CONTEXT_ID, HModeKeyCtrl::kCwKey, record.param, record.data);
        return;
      }
      break;
    case DISP_MODE_MAIL_CHANGING:
      Select();
      break;
    case MODE_MAIL_M_LINE_KEY: {
      IMarkScanLine* indirect2D = m_strategies[3].get();
      if (m_strategy == m_strategies[5].get() || m_control->GetKind() != MARK_KIND_M) return;
      m_strategy = indirect2D;
      break;
    }
    case MAIL_ENABLE:
      Select();
      m_enabled = true;
      return;
    case MAIL_DISABLE:
      MakeCurrent(m_strategies[IsDirect() ? 2 : 5].get());
      m_enabled = false;
      return;
    default:
      break;
  }
  if (!m_strategy) Select();
  Dispatch(record);
}

void HScanLineMarking::Dispatch(HMessage& record) {
  switch (record.mailId) {
    case DISP_MODE_MAIL_CHANGING:
      return m_strategy->OnModeChanged(m_code);
    case FREEZE_MAIL_ANNOUNCE:
      return m_strategy->OnFreeze(record.data != 0);
    case PROBE_EXAM_MAIL_APPLIED:
      return;
    case HColorModeCtrl::kBKey:
      return m_strategy->OnBKey();
    case HModeKeyCtrl::kMKey:
      return m_strategy->OnModeKey(MARK_KIND_M);
    case HModeKeyCtrl::kPwKey:
      return m_strategy->OnModeKey(MARK_KIND_PW);
    case HModeKeyCtrl::kCwKey:
      return m_strategy->OnModeKey(MARK_KIND_CW);
    case MODE_MAIL_M_LINE_KEY:
      return m_strategy->OnMLineKey();
    case HColorModeCtrl::kPowerKey:
      return m_strategy->OnPowerKey();
    case HColorModeCtrl::kTissueKey:
      return m_strategy->OnTissueKey();
    case HModeKeyCtrl::kUpdateKey:
      record.result = m_strategy->OnUpdateKey() ? 1 : 0;
      return;
    default:
      HObject::OnMail(record);
  }
}
