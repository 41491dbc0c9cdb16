
#include "zivudid/component/imaging/image/HColorModeCtrl.h"

#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

// Named, not anonymous: the folder is compiled as one unit.
namespace colour_keys {
constexpr uint16_t kQueryOp = 9, kSetOp = 4;
constexpr int32_t kMImage = M_TRANSMITTER_ID;
// Asks for the box shown (data not 0) or hidden.
constexpr int32_t kShowBoxMail = 25234;
constexpr int32_t kTissueFunctions[] = {0xD0F5, 0xD0F6};
enum : size_t { kTissue, kBMode, kPwTissue, kMMode };

struct CodeRange {
  int32_t first, last;
  HColorModeCtrl::State state;
};
constexpr CodeRange kStates[] = {
    {4353, 4356, HColorModeCtrl::State::kB},       {4625, 4626, HColorModeCtrl::State::kB},    {4643, 4644, HColorModeCtrl::State::kB},        {4865, 4868, HColorModeCtrl::State::kB},
    {5121, 5124, HColorModeCtrl::State::kB},       {24576, 24577, HColorModeCtrl::State::kB},  {45056, 45057, HColorModeCtrl::State::kB},      {8192, 8199, HColorModeCtrl::State::kM},
    {12288, 12289, HColorModeCtrl::State::kM},     {49154, 49171, HColorModeCtrl::State::kM},  {16388, 16395, HColorModeCtrl::State::kPwB},    {16396, 16396, HColorModeCtrl::State::kPwBDual},
    {16397, 16397, HColorModeCtrl::State::kSinglePw}, {20484, 20491, HColorModeCtrl::State::kCwB},
};
// The B and colour side-by-side layouts.
constexpr int32_t kBColourFirst = 5121, kBColourLast = 5124;

// Single B and the B side-by-side formats: colour, power and the tissue
// kinds, the tissue flag choosing between them.
bool BKey(HColorModeCtrl::Key key, HColorModeCtrl::Values& v) {
  int32_t& t = v[kTissue];
  int32_t& m = v[kBMode];
  switch (key) {
    case HColorModeCtrl::Key::kColour:
      if (t) {
        if (m == 3) t = 0, m = 0;
        else if (m == 4) m = 3;
      } else {
        m = m == 1 ? 0 : (m == 0 || m == 2) ? 1 : m;
      }
      return true;
    case HColorModeCtrl::Key::kPower:
      if (t) {
        if (m == 3) m = 4;
        else if (m == 4) t = 0, m = 0;
      } else {
        m = m == 2 ? 0 : (m == 0 || m == 1) ? 2 : m;
      }
      return true;
    case HColorModeCtrl::Key::kTissue:
      if (t) {
        t = 0;
        m = m == 3 ? 1 : m == 4 ? 2 : m;
      } else {
        t = 1;
        m = (m == 0 || m == 1) ? 3 : m == 2 ? 4 : m;
      }
      return true;
  }
  return false;
}

// PW with B: colour and power toggle, coming on in the tissue kind while
// the tissue flag is set.
bool PwBColourKey(HColorModeCtrl::Key key, HColorModeCtrl::Values& v) {
  const bool tissue = v[kTissue] != 0;
  int32_t& m = v[kBMode];
  if (key == HColorModeCtrl::Key::kColour)
    m = m == 0 ? (tissue ? 3 : 1) : m == 4 ? 3 : m == 2 ? 1 : 0;
  else
    m = m == 0 ? (tissue ? 4 : 2) : m == 3 ? 4 : m == 1 ? 2 : 0;
  return true;
}
}  // namespace colour_keys

// ------------------------------------------------------------ the states

class HColorModeCtrl::HControlState {
 public:
  HControlState(HColorModeCtrl& owner, State state) : m_owner(owner), m_state(state) {}
  virtual ~HControlState() = default;
  virtual void ColourKey() {
    if (m_owner.IsFrozen()) FrozenColourKey();
    else LiveColourKey();
  }
  virtual void PowerKey() {
    if (m_owner.IsFrozen()) FrozenPowerKey();
    else LivePowerKey();
  }
  virtual void TissueKey() {
    if (!m_owner.IsFrozen()) LiveTissueKey();
  }
  virtual void LiveColourKey() {}
  virtual void LivePowerKey() {}
  virtual void LiveTissueKey() {}
  virtual void FrozenColourKey() {}
  virtual void FrozenPowerKey() {}

 protected:
  // The family's rule on the front end's values, written when it applies.
  bool Live(Key key, bool bLive) {
    Values values = m_owner.ReadValues();
    if (!LiveKey(m_state, key, bLive, values)) return false;
    m_owner.WriteValues(values);
    return true;
  }
  // A frozen picture, or a B picture that does not scan, takes the key.
  void ToBImage(Key key) {
    m_owner.SendMail(B_TRANSMITTER_ID, key == Key::kColour ? kColourKey : kPowerKey, 0, 0);
  }
  HColorModeCtrl& m_owner;
  const State m_state;
};

class HColorModeCtrl::HControl_Null : public HControlState {
 public:
  explicit HControl_Null(HColorModeCtrl& owner) : HControlState(owner, State::kNull) {}
};

// B alone or beside B (and B beside colour, cine compare): every key
// changes the front end live; frozen the B picture takes colour and power.
class HColorModeCtrl::HControl_B : public HControlState {
 public:
  explicit HControl_B(HColorModeCtrl& owner, State state = State::kB) : HControlState(owner, state) {}
  void LiveColourKey() override { Live(Key::kColour, false); }
  void LivePowerKey() override { Live(Key::kPower, false); }
  void LiveTissueKey() override { Live(Key::kTissue, false); }
  void FrozenColourKey() override { ToBImage(Key::kColour); }
  void FrozenPowerKey() override { ToBImage(Key::kPower); }
};

// M with B: colour M and tissue M; frozen the M trace takes colour.
class HColorModeCtrl::HControl_M : public HControlState {
 public:
  explicit HControl_M(HColorModeCtrl& owner) : HControlState(owner, State::kM) {}
  void LiveColourKey() override { Live(Key::kColour, false); }
  void LiveTissueKey() override { Live(Key::kTissue, false); }
  void FrozenColourKey() override { m_owner.SendMail(colour_keys::kMImage, kColourKey, 0, 0); }
};

// The spectrum alone: only the tissue key, which also greys the tissue
// functions.
class HColorModeCtrl::HControl_SinglePw : public HControlState {
 public:
  explicit HControl_SinglePw(HColorModeCtrl& owner) : HControlState(owner, State::kSinglePw) {}
  void LiveTissueKey() override {
    Live(Key::kTissue, false);
    for (int32_t function : colour_keys::kTissueFunctions)
      m_owner.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 1, reinterpret_cast<intptr_t>(&function));
  }
};

// A spectrum with B (CW, PW): colour and power change the front end while
// the B picture scans, else its frozen picture takes them.
class HColorModeCtrl::HControl_CwB : public HControlState {
 public:
  explicit HControl_CwB(HColorModeCtrl& owner, State state = State::kCwB) : HControlState(owner, state) {}
  void LiveColourKey() override { LiveOrToB(Key::kColour); }
  void LivePowerKey() override { LiveOrToB(Key::kPower); }
  void FrozenColourKey() override { ToBImage(Key::kColour); }
  void FrozenPowerKey() override { ToBImage(Key::kPower); }

 protected:
  void LiveOrToB(Key key) {
    if (!Live(key, m_owner.IsBImageLive())) ToBImage(key);
  }
};

class HColorModeCtrl::HControl_PwB : public HControl_CwB {
 public:
  explicit HControl_PwB(HColorModeCtrl& owner) : HControl_CwB(owner, State::kPwB) {}
  void LiveTissueKey() override { Live(Key::kTissue, m_owner.IsBImageLive()); }
};

// PW beside a live B: both scan, so every key changes the front end, as in
// B.
class HColorModeCtrl::HControl_PwBDual : public HControl_B {
 public:
  explicit HControl_PwBDual(HColorModeCtrl& owner) : HControl_B(owner, State::kPwBDual) {}
};

// ------------------------------------------------------------ the keys

HColorModeCtrl::HColorModeCtrl(HObject* parent) : HObject(parent, kObjectId) {
  using namespace colour_keys;
  m_states = {std::make_unique<HControl_Null>(*this),   std::make_unique<HControl_B>(*this),
              std::make_unique<HControl_M>(*this),      std::make_unique<HControl_SinglePw>(*this),
              std::make_unique<HControl_CwB>(*this),    std::make_unique<HControl_PwB>(*this),
              std::make_unique<HControl_PwBDual>(*this)};
  SubscribeMail(DISP_MODE_MAIL_CHANGING, DISP_MODE_CONTEXT_ID);
  SubscribeMail(DISP_MODE_CHANGED_MAIL, DISP_MODE_CONTEXT_ID);
  SubscribeMail(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  SubscribeMail(FE_COLOUR_KIND_SHOWN, COLOUR_MODE_PARAMETER_ID);
}

HColorModeCtrl::~HColorModeCtrl() = default;

HColorModeCtrl::State HColorModeCtrl::StateOf(int32_t code) {
  using namespace colour_keys;
  for (const CodeRange& r : kStates)
    if (code >= r.first && code <= r.last) return r.state;
  return State::kNull;
}

bool HColorModeCtrl::LiveKey(State state, Key key, bool bLive, Values& v) {
  using namespace colour_keys;
  switch (state) {
    case State::kB:
      return BKey(key, v);
    case State::kCwB:
      if (key == Key::kTissue || !bLive) return false;
      if (key == Key::kColour)
        v[kBMode] = v[kBMode] == 1 ? 0 : (v[kBMode] == 0 || v[kBMode] == 2) ? 1 : v[kBMode];
      else
        v[kBMode] = v[kBMode] == 2 ? 0 : (v[kBMode] == 0 || v[kBMode] == 1) ? 2 : v[kBMode];
      return true;
    case State::kPwB:
    case State::kPwBDual: {
      const bool dual = state == State::kPwBDual;
      if (key != Key::kTissue) return (bLive || dual) && PwBColourKey(key, v);
      int32_t& m = v[kBMode];
      if (dual) {
        const int32_t on = v[kTissue] ? 0 : 1;
        v[kTissue] = v[kPwTissue] = on;
        m = on ? ((m == 0 || m == 1) ? 3 : m == 2 ? 4 : m) : (m == 3 ? 1 : m == 4 ? 2 : m);
      } else if (bLive) {
        v[kTissue] = (m == 2 || m == 0 || m == 1) ? 1 : 0;
        m = m == 2 ? 4 : m == 3 ? 1 : m == 4 ? 2 : 3;
      } else {
        v[kTissue] = v[kPwTissue] = v[kTissue] ? 0 : 1;
      }
      return true;
    }
    case State::kM: {
      int32_t& t = v[kTissue];
      int32_t& m = v[kMMode];
      if (key == Key::kPower) return false;
      if (key == Key::kColour) {
        if (t) {
          if (m == 3) t = 0, m = 0;
        } else {
          m = m == 0 ? 1 : m == 1 ? 0 : m;
        }
      } else if (t) {
        t = 0;
        if (m == 3) m = 1;
      } else {
        t = 1;
        if (m == 0 || m == 1) m = 3;
      }
      return true;
    }
    case State::kSinglePw:
      if (key != Key::kTissue) return false;
      v[kTissue] = v[kPwTissue] = v[kTissue] != 1 ? 1 : 0;
      return true;
    case State::kNull:
      return false;
  }
  return false;
}

void HColorModeCtrl::OnMail(HMessage& record) {
  using namespace colour_keys;
  // While the display mode changes, only its end is heard.
  if (m_modeChanging && record.mailId != DISP_MODE_CHANGED_MAIL) return;
  switch (record.mailId) {
    case kColourKey: OnKey(Key::kColour); break;
    case kPowerKey: OnKey(Key::kPower); break;
    case kTissueKey: OnKey(Key::kTissue); break;
    case kBKey: OnBKey(); break;
    case DISP_MODE_MAIL_CHANGING: m_modeChanging = true; break;
    case DISP_MODE_CHANGED_MAIL:
      DecideBoxFromImage();
      m_modeChanging = false;
      break;
    case FE_COLOUR_KIND_SHOWN: DecideBox(static_cast<int32_t>(record.data)); break;
    // Frozen, the trackball reviews the cine; live again, the box takes it
    // back when colour is on.
    case FREEZE_MAIL_ANNOUNCE:
      if (record.data != 0) {
        HideBox();
        // The frozen picture shows without the outline at once, not at the
        // next repaint.
        SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
      } else {
        DecideBoxFromImage();
      }
      break;
    case kShowBoxMail:
      if (record.data != 0) ShowBox();
      else HideBox();
      break;
    default: HObject::OnMail(record); break;
  }
}

void HColorModeCtrl::OnKey(Key key) {
  m_keyInProgress = true;
  m_current = StateOf(DisplayCode());
  HControlState& state = *m_states[static_cast<size_t>(m_current)];
  switch (key) {
    case Key::kColour: state.ColourKey(); break;
    case Key::kPower: state.PowerKey(); break;
    case Key::kTissue: state.TissueKey(); break;
  }
  CheckBColourLayout();
  m_keyInProgress = false;
}

void HColorModeCtrl::DecideBox(int32_t colourMode) {
  if (IsFrozen() || colourMode == 0) HideBox();
  else ShowBox();
}

void HColorModeCtrl::DecideBoxFromImage() {
  const auto* proxy = dynamic_cast<const HBCImgQueryProxy*>(BProxy());
  if (proxy && proxy->IsLive() && proxy->IsCurrent()) DecideBox(proxy->GetColorMode());
  else HideBox();
}

void HColorModeCtrl::ShowBox() {
  // Shown already, the box leaves the trackball where the user put it;
  // only a colour key takes it back.
  if (m_boxShown && !m_keyInProgress) return;
  SendMail(COLOR_BOX_FINDER_ID, FINDER_MAIL_ACTIVATE, 0, 0);
  m_boxShown = true;
}

void HColorModeCtrl::Reset() {
  HideBox();
  m_current = State::kNull;
  m_modeChanging = false;
  m_keyInProgress = false;
}

void HColorModeCtrl::HideBox() {
  if (!m_boxShown) return;
  SendMail(COLOR_BOX_FINDER_ID, FINDER_MAIL_DEACTIVATE, 0, 0);
  m_boxShown = false;
}

void HColorModeCtrl::OnBKey() {
  using namespace colour_keys;
  // A B key that changed the display mode (from a 1-D mode) only returns
  // to B; in B it turns every colour kind off.
  if (SendMail(DISP_MODE_CONTEXT_ID, kBKey, 0, 0) != 0 || IsFrozen()) return;
  WriteValues({0, 0, 0, 0});
}

void HColorModeCtrl::CheckBColourLayout() {
  using namespace colour_keys;
  const int32_t code = DisplayCode();
  if (code < kBColourFirst || code > kBColourLast) return;
  const auto* proxy = dynamic_cast<const HBCImgQueryProxy*>(BProxy());
  if (!proxy || proxy->GetColorMode() == 0) SendMail(DISP_MODE_CONTEXT_ID, kBKey, 0, 0);
}

int32_t HColorModeCtrl::DisplayCode() {
  using namespace colour_keys;
  return static_cast<int32_t>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0));
}

bool HColorModeCtrl::IsFrozen() {
  using namespace colour_keys;
  return SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0;
}

const HImgQueryProxy* HColorModeCtrl::BProxy() {
  using namespace colour_keys;
  return reinterpret_cast<const HImgQueryProxy*>(SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, 0, 0));
}

bool HColorModeCtrl::IsBImageLive() {
  const HImgQueryProxy* proxy = BProxy();
  return proxy && proxy->IsLive();
}

HColorModeCtrl::Values HColorModeCtrl::ReadValues() {
  using namespace colour_keys;
  Values values{};
  SendMail(COLOUR_MODE_PARAMETER_ID, ColorModeMail::kBlock, kQueryOp, reinterpret_cast<intptr_t>(values.data()));
  return values;
}

void HColorModeCtrl::WriteValues(const Values& values) {
  using namespace colour_keys;
  Values copy = values;
  SendMail(COLOUR_MODE_PARAMETER_ID, ColorModeMail::kBlock, kSetOp, reinterpret_cast<intptr_t>(copy.data()));
}
