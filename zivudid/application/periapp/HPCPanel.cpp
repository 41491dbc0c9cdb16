#include "zivudid/application/periapp/HPCPanel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "graphics/src/HCharsetCodec.h"

#include "src/kernel/HPowerIds.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/application/HZivudidView.h"
#include "zivudid/application/periapp/HPanelSetup.h"
#include "zivudid/application/periapp/keyboard/HKeyApp.h"
#include "zivudid/application/preset/HPanelCfgPresetSpec.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"

namespace {
constexpr uint32_t kKeyLine = 0x2000;
constexpr int32_t kSliderFunction = PANEL_FUNC_TGC_SLIDERS;
constexpr uint16_t kPresetQuery = 24;
constexpr int32_t kMailPanelSwitchCode = 23624;
constexpr int32_t kMailKeyLightLevel = 23626;
constexpr int32_t kMailTrackballColour = 23627;
constexpr int32_t kMailPresetsChanged = PANEL_MAIL_LIGHTS_RESTORED;
constexpr int32_t kMailAddFunction = 612;
constexpr int32_t kMailRemoveFunction = 629;
constexpr int32_t kMailFunctionActive = 611;
constexpr int32_t kMailFunctionInactive = 628;
// Keys one function can have in the key table.
constexpr int32_t kKeysPerFunction = 16;
constexpr int32_t kWheelEncoder = 0x1001;
constexpr int16_t kLeftButton = 256;
constexpr int16_t kRightButton = 257;
// The wheel's knob functions post a key pair per knob: the first key of a
// pair turns it up, the second down.
constexpr int32_t kFirstKnobPairKey = 4103;
constexpr int32_t kLastKnobPairKey = 4128;

// +1 or -1 for a key of a knob pair, 0 for any other key.
int32_t KnobPairStep(int32_t key) {
  if (key < kFirstKnobPairKey || key > kLastKnobPairKey) return 0;
  return (key - kFirstKnobPairKey) % 2 == 0 ? 1 : -1;
}

// A key's function: a click, or one step in the key's direction for a knob
// pair, whose two keys name the same function.
void PostKeyFunction(int32_t function, int32_t key) {
  const int32_t step = KnobPairStep(key);
  if (step != 0)
    PostUiInput2(function, UI_INC_DEC, step);
  else
    PostUiInput2(function, UI_CLICK, 0);
}

// The pointer of the window goes to the mouse manager, which hands it to
// the holder of the mouse. The window's pointer is absolute: the program's
// cursor is put where the host's pointer is (the host has accelerated it
// already), and the holder is told that the pointer moved there.
void MovePointerTo(HObject& sender, int32_t packed) {
  HAbstractScreen* screen = HMsgManager::Instance() ? HMsgManager::Instance()->GetScreen() : nullptr;
  HCursor* cursor = screen ? screen->GetCursor() : nullptr;
  if (!cursor) return;
  const auto x = static_cast<int16_t>(packed & 0xFFFF);
  const auto y = static_cast<int16_t>((packed >> 16) & 0xFFFF);
  if (x == cursor->GetX() && y == cursor->GetY()) return;
  cursor->MoveTo(x, y);
  sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, 0);
}

// Characters typed just before a click (the value, then OK) reach their
// edit first: they wait in the interface's queue, the button does not.
void SendButton(HObject& sender, int32_t mail) {
  if (HMsgManager* loop = HMsgManager::Instance()) loop->DeliverQueuedPanelInputs();
  sender.SendMail(MOUSE_MANAGER_ID, mail, 0, 0);
}

// The user's key presets; null without their store.
const HPanelCfgPresetSpec* PanelKeyPresetsOf(HObject& sender) {
  return reinterpret_cast<const HPanelCfgPresetSpec*>(sender.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, kPresetQuery, 0));
}

// The first function the user's key presets give a key, or -10.
int32_t PresetFunctionOf(HObject& sender, int32_t key) {
  const HPanelCfgPresetSpec* presets = PanelKeyPresetsOf(sender);
  const HPanelCfgPresetSpec::HPanelCfgSpec* preset = presets ? presets->FindEntry(key) : nullptr;
  if (preset)
    for (int32_t f : preset->values)
      if (f != -10 && f != -9) return f;
  return -10;
}
}  // namespace

namespace {
std::function<void(const uint8_t*)> g_windowSliderFollower;
}  // namespace

void SetWindowSliderFollower(std::function<void(const uint8_t* positions)> follower) {
  g_windowSliderFollower = std::move(follower);
}

void KavrinLogicalPanel::MapToUiRecord(const HStandardKio& record) {
  // A touch contact is the touch screen's: its raw items send the touch
  // mails, which reach the widget under the finger whoever holds the mouse.
  if ((record.extra & INPUT_FROM_TOUCH) && record.type >= INPUT_POINTER_ABS && record.type <= INPUT_LEFT_DOUBLE) {
    HLogicalPanel::MapToUiRecord(record);
    return;
  }
  HObject sender;
  switch (record.type) {
    case INPUT_FUNCTION: {
      // The user's key presets come first; without one, the key table.
      const HPanelCfgPresetSpec* presets = PanelKeyPresetsOf(sender);
      const HPanelCfgPresetSpec::HPanelCfgSpec* preset = presets ? presets->FindEntry(record.key) : nullptr;
      bool posted = false;
      if (preset)
        for (int32_t f : preset->values)
          if (f != -10 && f != -9) {
            PostKeyFunction(f, record.key);
            posted = true;
          }
      int32_t item = -10;
      if (!posted && LookupKey(record.key, item)) PostKeyFunction(item, record.key);
      return;
    }
    case INPUT_ADJUST: {
      // A panel's slider event names its positions by handle; the window's
      // own event (the TGC panel, the wheel's slider) names none and means
      // the window's sliders.
      const uint8_t* positions = record.value ? SliderPositionsOf(record.value) : GetSliderArray();
      if (!record.value && g_windowSliderFollower) g_windowSliderFollower(positions);
      PostUiInput2(kSliderFunction, UI_SET_VALUE, positions ? reinterpret_cast<intptr_t>(positions) : record.value);
      return;
    }
    case INPUT_POINTER_ABS:
      MovePointerTo(sender, record.value);
      return;
    case INPUT_TEXT: {
      // In the code page of the installation's language, or refused (minus
      // the code point) where it has no such character; after the keys typed
      // before it, through the same queue.
      const std::string local = HCharsetCodecRegistry::Instance().GetCodec()->Encode(static_cast<uint32_t>(record.value));
      // The character's one, two or four bytes, big-endian in one value.
      intptr_t code = local.empty() ? -static_cast<intptr_t>(record.value) : 0;
      for (char c : local) code = code << 8 | static_cast<uint8_t>(c);
      PostUiInput2(WINDOW_TEXT_ITEM, UI_CLICK, code);
      return;
    }
    case INPUT_LEFT_DOWN:
    case INPUT_LEFT_UP:
    case INPUT_LEFT_DOUBLE:
    case INPUT_RIGHT_DOWN:
      // The button acts where the window saw it.
      MovePointerTo(sender, record.value);
      SendButton(sender, record.type == INPUT_LEFT_DOWN     ? int32_t{INPUT_MAIL_LEFT_BUTTON}
                         : record.type == INPUT_LEFT_UP     ? int32_t{GM_LBUTTON_UP}
                         : record.type == INPUT_LEFT_DOUBLE ? int32_t{GM_LBUTTON_EXTRA}
                                                            : int32_t{INPUT_MAIL_RIGHT_BUTTON});
      return;
    case INPUT_POINTER_REL:
      if (record.value) sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, record.value);
      return;
    case INPUT_BUTTON_REL:
      // Captured buttons: 0 press, 1 release, 3 double click.
      if (record.key == kLeftButton)
        SendButton(sender, record.value == 0 ? int32_t{INPUT_MAIL_LEFT_BUTTON} : record.value == 1 ? GM_LBUTTON_UP : GM_LBUTTON_EXTRA);
      else if (record.key == kRightButton && record.value == 0)
        SendButton(sender, INPUT_MAIL_RIGHT_BUTTON);
      return;
    case INPUT_WHEEL_FUNCTION:
      ShowWheelFunction(sender, record.value);
      return;
    case INPUT_ENCODER: {
      // The wheel turns the main knob unless the user's key presets gave it a
      // function (the panel's own table binds its key as well).
      if (record.key == kWheelEncoder) {
        const HPanelCfgPresetSpec* presets = PanelKeyPresetsOf(sender);
        const HPanelCfgPresetSpec::HPanelCfgSpec* preset = presets ? presets->FindEntry(record.key) : nullptr;
        int32_t item = -10;
        if (!preset || !LookupKey(record.key, item)) {
          sender.SendMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, record.value > 0 ? 2 : 3, 1);
          return;
        }
      }
      break;
    }
    default:
      break;
  }
  HLogicalPanel::MapToUiRecord(record);
}

// The help bar tells which function the wheel now has, by the name of the
// function its step reaches: the knob's own (what an unclaimed knob does)
// for the main knob, the key table's for the others, the user's key
// presets first.
void KavrinLogicalPanel::ShowWheelFunction(HObject& sender, intptr_t function) {
  const HInputCapture::WheelAction step = HInputCapture::WheelActionOf(static_cast<int32_t>(function), 1);
  int32_t item = step.type == INPUT_ADJUST ? kSliderFunction : PresetFunctionOf(sender, step.key);
  if (item == -10 && step.key == kWheelEncoder)
    item = KNOB_UNCLAIMED_ITEM;
  else if (item == -10 && !LookupKey(step.key, item))
    item = -10;
  HFuncItem found;
  GetFuncItemCatalog().Find(found, item);
  const std::string name = found.id != FUNC_ITEM_NOT_FOUND && !found.name.empty() ? found.name : "-";
  static std::string text;
  text = std::string(Translate("Wheel")) + ": " + Translate(name.c_str());
  sender.PublishMail(HELP_BAR_MAIL_TRANSIENT, 0, reinterpret_cast<intptr_t>(text.c_str()));
}

void RegisterWindowTouchItems() {
  for (int32_t i = 0; i < WINDOW_TOUCH_ITEMS; ++i) {
    HFuncItem item;
    item.Set(WINDOW_TOUCH_FIRST_ITEM + i, 18, 0, TOUCH_MANAGER_ID, INPUT_MAIL_TOUCH_FIRST + i, 0, 0, 0, "Touch", 0, "",
             0);
    GetFuncItemCatalog().AddItem(item);
  }
}

void RegisterWindowCharacterItem() {
  // Characters and keys typed on the window go to the holder of the focus
  // as key mails (modifiers in the high byte of the param).
  HFuncItem item;
  item.Set(WINDOW_CHARACTER_ITEM, 14, 0, FOCUS_MANAGER_ID, INPUT_MAIL_KEY, 0, 0, 0, "Character", 0, "", 0);
  GetFuncItemCatalog().AddItem(item);
  HFuncItem text;
  text.Set(WINDOW_TEXT_ITEM, 16, 0, FOCUS_MANAGER_ID, INPUT_MAIL_TYPED_TEXT, 0, 0, 0, "Text", 0, "", 0);
  GetFuncItemCatalog().AddItem(text);
}

HPCPanel::HPCPanel(HObject* parent, HKeyHalInterface* hal, HKeyAppInterface* app, const HPanelConfig* config)
    : HPanelBase(parent, hal, app, config) {
  auto* logical = new KavrinLogicalPanel;
  if (config) {
    m_keyTable = config->keyTable;
    // The PC keyboard's Menu key, which no panel has, opens the main menu.
    m_keyTable.push_back({WINDOW_MENU_KEY, HZivudidView::kMainMenuItem});
    // So is its [Change] key: a step of the measurement or a switch of the
    // calipers' ends.
    m_keyTable.push_back({WINDOW_CHANGE_KEY, FUNC_CHANGE_KEY});
    // And its gray curve key: the dialog of the B image's gray map, or of
    // the M trace's in M.
    m_keyTable.push_back({WINDOW_GRAY_CURVE_KEY, FUNC_GRAY_CURVE});
    m_functions = config->functions;
    for (const HScanRow& row : config->scanTable) {
      HKeyState state;
      state.keyId = row.keyId;
      state.scanCode = row.scanCode;
      state.repeat = std::find(config->repeatKeys.begin(), config->repeatKeys.end(), row.keyId) != config->repeatKeys.end();
      m_keyStates.push_back(state);
    }
  }
  logical->SetKeyTable(static_cast<int32_t>(m_keyTable.size()), m_keyTable.data());
  InstallLogicalPanel(logical);
  // Raised by the input ring when the window delivers keys and pointer moves.
  InstallInterrupt(kKeyLine, 0, PANEL_OBJECT_ID, PANEL_MAIL_PUMP, 0, 0);
  if (m_app) ApplyPresets();
}

HPCPanel::~HPCPanel() { RemoveInterrupt(kKeyLine); }

bool HPCPanel::FilterKey(int32_t scan, int32_t) {
  if (!m_config) return false;
  const int32_t key = m_config->KeyOf(scan);
  // While Fn is held the window's arrows and a few letters act as panel keys.
  if (key == PANEL_KEY_FN) {
    m_modifiers |= kFnModifier;
    SetPanelSecondFunctionHeld(true);
    return true;
  }
  if (key == PANEL_KEY_FN_UP) {
    m_modifiers &= static_cast<uint8_t>(~kFnModifier);
    SetPanelSecondFunctionHeld(false);
    return true;
  }
  return false;
}

bool HPCPanel::DrainInputs() { return DrainInputRing(); }

HKeyState* HPCPanel::KeyState(int32_t keyId) {
  for (HKeyState& state : m_keyStates)
    if (state.keyId == keyId) return &state;
  return nullptr;
}

const HKeyState* HPCPanel::FindKeyState(int32_t keyId) const { return const_cast<HPCPanel*>(this)->KeyState(keyId); }

void HPCPanel::MarkFunctionKeys(int32_t function, bool active) {
  int32_t keys[kKeysPerFunction];
  const int32_t n = GetLogicalPanel()->KeysOfItem(function, keys, kKeysPerFunction);
  for (int32_t i = 0; i < n; ++i) {
    HKeyState* state = KeyState(keys[i]);
    if (!state) {
      std::fputs("Undefined LogID!\n", stderr);
      continue;
    }
    state->function = function;
    state->active = active;
    if (!active) state->holdCount = 0;
  }
}

void HPCPanel::SetSoftKeyFunctions(const int32_t* ids, int32_t count) {
  m_functions.clear();
  const int32_t capacity = m_config ? m_config->functionCapacity : 98;
  for (int32_t i = 0; ids && i < count && i < capacity; ++i) m_functions.push_back(ids[i]);
  // Only the rows the mail names change; the rows after them keep their state.
  const int32_t rows = std::min<int32_t>(count, static_cast<int32_t>(std::size(kSoftKeyPairs)));
  for (int32_t i = 0; ids && i < rows; ++i) {
    const bool listed = std::find(m_functions.begin(), m_functions.end(), ids[i]) != m_functions.end();
    for (int32_t f : kSoftKeyPairs[i]) MarkFunctionKeys(f, listed);
  }
}

void HPCPanel::ApplyPanelPresets() {
  m_lightLevel = static_cast<uint8_t>(SendMail(OTHER_STORE_ID, kMailKeyLightLevel, kPresetQuery, 0));
  SetKeyLight(255, m_lightLevel * 256 + 1);
  if (m_capsLock) PublishMail(PANEL_MAIL_CAPS_LOCK_STATE, 0, 1);
  m_panelSwitch = static_cast<int32_t>(SendMail(OTHER_STORE_ID, kMailPanelSwitchCode, kPresetQuery, 0));
  if (m_app) m_app->SetPanelSwitch(m_panelSwitch, 0);
  m_trackballColour = static_cast<int32_t>(SendMail(OTHER_STORE_ID, kMailTrackballColour, kPresetQuery, 0));
  if (m_app) m_app->SetTrackballLed(m_trackballColour, m_lightLevel);
}

void HPCPanel::ApplyPresets() {
  ApplyPanelPresets();
  if (m_config) ApplyKeyPresets(*this, *GetLogicalPanel(), m_app, *m_config);
}

void HPCPanel::OnMail(HMessage& record) {
  HLogicalPanel* logical = GetLogicalPanel();
  HObject* sender = record.sender;
  switch (record.mailId) {
    case PANEL_MAIL_SET_TARGET:
      if (sender) logical->SetKeyTarget(sender->GetObjectId());
      return;
    case PANEL_MAIL_RELEASE_TARGET:
      if (sender) logical->ReleaseKeyTarget(sender->GetObjectId());
      return;
    case PANEL_MAIL_ADD_KEY_MAP:
      logical->AddKeyMap(record.param, reinterpret_cast<const HKeyPair*>(record.data));
      return;
    case PANEL_MAIL_REMOVE_KEY_MAP:
      logical->RemoveKeyMap(record.param, reinterpret_cast<const uint8_t*>(record.data));
      return;
    case PANEL_MAIL_LOOKUP_KEY: {
      int32_t item = -10;
      logical->LookupKey(static_cast<int32_t>(record.data), item);
      record.result = item;
      return;
    }
    case PANEL_MAIL_SET_KEY_ITEM:
      record.result = logical->SetKeyItem(record.param, static_cast<int32_t>(record.data)) ? 1 : 0;
      return;
    case PANEL_MAIL_SWALLOW:
      record.result = 0;  // no record is swallowed
      return;
    case UI_MAIL_OFF_STATES: {
      // The keys bound to the functions light at the panel's light level.
      const auto* functions = reinterpret_cast<const int32_t*>(record.data);
      const int32_t flags = (record.param >= 256 ? 1 : 0) | (m_lightLevel << 8);
      for (int32_t i = 0; functions && i < (record.param & 0xFF); ++i) logical->SetItemLight(functions[i], flags);
      ApplyLightRecords();
      return;
    }
    case kMailPresetsChanged:
    case PANEL_MAIL_RECONFIGURE:
      ApplyPanelPresets();
      if (m_lightLevel && m_app) m_app->RefreshKeyLeds();
      return;
    case kMailAddFunction: {
      const auto f = static_cast<int32_t>(record.data);
      if (std::find(m_functions.begin(), m_functions.end(), f) == m_functions.end() &&
          m_functions.size() < static_cast<size_t>(m_config ? m_config->functionCapacity : 98))
        m_functions.push_back(f);
      return;
    }
    case kMailRemoveFunction:
      std::erase(m_functions, static_cast<int32_t>(record.data));
      return;
    case kMailFunctionActive:
    case kMailFunctionInactive:
      MarkFunctionKeys(static_cast<int32_t>(record.data), record.mailId == kMailFunctionActive);
      return;
    case SK_MAIL_PANEL_IDS:
      SetSoftKeyFunctions(reinterpret_cast<const int32_t*>(record.data), record.param);
      return;
    case PANEL_MAIL_CAPS_LOCK_STATE:
      PublishMail(PANEL_MAIL_CAPS_LOCK_STATE, 0, m_capsLock ? 1 : 0);
      return;
    case PANEL_MAIL_CAPS_LOCK:
      if (record.param == PANEL_CAPS_LOCK_QUERY)
        record.result = m_capsLock ? 1 : 0;
      else
        m_capsLock = record.data != 0;
      return;
    default:
      HPanelBase::OnMail(record);
  }
}
