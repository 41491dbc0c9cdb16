#include "zivudid/application/Gui/TouchScreen/HTouchButton.h"

#include <cstring>

#include "zivudid/application/Gui/TouchScreen/LabelSet.h"
#include "zivudid/framework/simulator/HSystemKeyboard.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr int32_t kSymbolGroup = 1;
constexpr int32_t kFirstShiftedSymbol = 21, kLastShiftedSymbol = 41;

// The keys that type an accented letter, by accent index: dead key (with
// Shift for the diaeresis), then the letter, with Caps Lock off and on.
struct AccentKeys {
  std::array<uint8_t, 4> capsOff, capsOn;
};
constexpr AccentKeys kAccentKeys[] = {
    {{0x00, 0xDE, 0x00, 0x41}, {0x00, 0xDE, 0x00, 0x41}},  // a acute
    {{0x00, 0xDE, 0x00, 0x45}, {0x00, 0xDE, 0x00, 0x45}},  // e acute
    {{0x00, 0xDE, 0x00, 0x49}, {0x00, 0xDE, 0x00, 0x49}},  // i acute
    {{0x00, 0xDE, 0x00, 0x4F}, {0x00, 0xDE, 0x00, 0x4F}},  // o acute
    {{0x00, 0xDE, 0x00, 0x55}, {0x00, 0xDE, 0x00, 0x55}},  // u acute
    {{0xA0, 0xDE, 0x00, 0x55}, {0xA0, 0xDE, 0x00, 0x55}},  // u diaeresis
    {{0x00, 0x00, 0x00, 0xDC}, {0x00, 0x00, 0xA0, 0xDC}},  // c cedilla
    {{0x00, 0x00, 0x00, 0xBA}, {0x00, 0x00, 0xA0, 0xBA}},  // n tilde
    {{0x00, 0x00, 0x00, 0xBB}, {0x00, 0x00, 0x00, 0xBB}},  // inverted exclamation mark
    {{0x00, 0x00, 0xA0, 0xBB}, {0x00, 0x00, 0xA0, 0xBB}},  // inverted question mark
    {{0x00, 0x00, 0x00, 0xBA}, {0x00, 0x00, 0xA0, 0xBA}},  // n tilde of the letter key
};

// Symbols a pop-up key types as two keys on the national layout: the same
// Shift chords the symbols page types them with.
struct Chord {
  char base;
  uint8_t first, second;
};
constexpr Chord kChords[] = {{'$', 160, 52}, {'%', 160, 53}, {'&', 160, 54},  {'(', 160, 56},
                             {')', 160, 57}, {'*', 160, 221}, {'_', 160, 191}, {'=', 160, 48},
                             {'"', 160, 50}, {':', 160, 190}, {';', 160, 188}, {'/', 160, 55}};
}  // namespace

void InjectKey(uint8_t vk, bool up) {
  // A virtual key of 0 is a key that types nothing.
  if (vk != 0) GetSystemKeyboard().KeyEvent(vk, up);
}

HTouchButton::HTouchButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HButton(parent, id, x, y, width, height) {}

void HTouchButton::OnLButtonDown(HMessage& mail) {
  HButton::OnLButtonDown(mail);
  NotifyParentAsync(WN_LEFT_PRESS, 0, reinterpret_cast<intptr_t>(this));
}

void HTouchButton::OnLButtonUp(HMessage& mail) {
  NotifyParentAsync(WN_LEFT_RELEASE, 0, reinterpret_cast<intptr_t>(this));
  HButton::OnLButtonUp(mail);
}

void HTouchButton::OnMouseLeave() {
  NotifyParentAsync(WN_LEFT_RELEASE, 0, reinterpret_cast<intptr_t>(this));
  HButton::OnMouseLeave();
}

void HTouchButton::OnTouchDown(HMessage& mail) {
  NotifyParentAsync(WN_TOUCH_PRESS, 0, reinterpret_cast<intptr_t>(this));
  HButton::OnTouchDown(mail);
}

void HTouchButton::OnPointerUp(HMessage& mail) {
  NotifyParentAsync(WN_TOUCH_RELEASE, 0, reinterpret_cast<intptr_t>(this));
  HButton::OnPointerUp(mail);
}

const char* HTouchButton::GetLabel() const { return m_labelSet ? m_labelSet->Get(m_group, m_index) : nullptr; }

bool HTouchButton::IsShiftedSymbol() const {
  return m_group == kSymbolGroup && m_index >= kFirstShiftedSymbol && m_index <= kLastShiftedSymbol;
}

void HTouchButton::PressKey() {
  if (IsShiftedSymbol()) InjectKey(VK_LEFT_SHIFT, false);
  InjectKey(m_vk, false);
  m_keyState ^= 0x81;
}

void HTouchButton::ReleaseKey() {
  if (IsShiftedSymbol()) InjectKey(VK_LEFT_SHIFT, true);
  InjectKey(m_vk, true);
  m_keyState ^= 0x80;
}

// ------------------------------------------------------------ pop-up keys

void SpanishKey::PressKey() {
  if (m_accented) {
    if (m_index < 0 || m_index >= static_cast<int16_t>(std::size(kAccentKeys))) return;
    const AccentKeys& keys = kAccentKeys[m_index];
    m_vkSequence = m_caps ? keys.capsOn : keys.capsOff;
    InjectKey(m_vkSequence[0], false);
    InjectKey(m_vkSequence[1], false);
    InjectKey(m_vkSequence[1], true);
    InjectKey(m_vkSequence[0], true);
    InjectKey(m_vkSequence[2], false);
    InjectKey(m_vkSequence[3], false);
    return;
  }
  for (const Chord& chord : kChords) {
    if (chord.base != m_baseChar) continue;
    InjectKey(chord.first, false);
    InjectKey(chord.second, false);
    InjectKey(chord.first, true);
    InjectKey(chord.second, true);
    m_chordSent = true;
    return;
  }
  HTouchButton::PressKey();
}

void SpanishKey::ReleaseKey() {
  if (m_accented) {
    InjectKey(m_vkSequence[3], true);
    InjectKey(m_vkSequence[2], true);
  } else if (!m_chordSent) {
    HTouchButton::ReleaseKey();
  }
}

// ------------------------------------------------------------- decorators

KeyDecorator::KeyDecorator(HTouchButton* inner)
    : HTouchButton(inner->GetParent(), 0, inner->GetKeyRect()[0], inner->GetKeyRect()[1], inner->GetWidth(),
                   inner->GetHeight()),
      m_inner(inner) {
  // The decorator answers under the wrapped key's id and place.
  const int32_t id = inner->GetObjectId();
  inner->SetObjectId(0);
  SetObjectId(id);
  inner->DetachFromParent();
  SetCreator(inner->GetCreator());
  SetLabelRef(inner->GetLabelSet(), inner->GetGroup(), inner->GetIndex());
  SetKeyRect(inner->GetKeyRect());
  SetPictureName(inner->GetPictureName().c_str());
  m_vk = inner->GetVk();
}

KeyDecorator::~KeyDecorator() { delete m_inner; }

void LockKey::PressKey() {
  KeyDecorator::PressKey();
  if (LabelSet* labels = GetLabelSet()) labels->Toggle(m_lockGroup);
}

void ShiftKey::ToggleGroups() {
  if (LabelSet* labels = GetLabelSet()) {
    labels->Toggle(m_group1);
    labels->Toggle(m_group2);
  }
}

void ShiftKey::PressKey() {
  KeyDecorator::PressKey();
  ToggleGroups();
}

void ShiftKey::ReleaseKey() {
  KeyDecorator::ReleaseKey();
  ToggleGroups();
}

HTouchButton* CreateTouchKey(HCtrlAbstractFactory* factory, HObject* parent, int32_t id, int32_t x, int32_t y,
                             int32_t width, int32_t height) {
  HWidget* made = factory ? factory->CreateTouchButton(dynamic_cast<HGraphObject*>(parent), id, x, y, width, height)
                          : nullptr;
  if (auto* key = dynamic_cast<HTouchButton*>(made)) {
    key->SetCreator(factory);
    return key;
  }
  delete made;
  auto* key = new HTouchButton(parent, id, x, y, width, height);
  key->SetCreator(factory);
  return key;
}
