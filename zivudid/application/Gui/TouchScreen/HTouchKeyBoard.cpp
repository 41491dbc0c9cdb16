#include "zivudid/application/Gui/TouchScreen/HTouchKeyBoard.h"

#include <algorithm>
#include <cstring>

#include "pal/HAssert.h"
#include "zivudid/application/Gui/HGuiObjectIds.h"
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HSystemKeyboard.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/ime/HLayoutTables.h"
#include "src/kernel/HInputMails.h"

namespace {
constexpr int32_t kMailImeType = IME_MAIL_OPTION;
constexpr uint32_t kLabelColour = 0xC8C8C8;
constexpr int32_t kUnitsWide = 253, kUnitsHigh = 48;
constexpr int32_t kPopupIdBase = 0x8000;
constexpr uint32_t kHoldDelayMs = 400, kRepeatDelayMs = 100;

enum Group : int16_t { kLetters = 0, kSymbols = 1, kFunctions = 3, kPageKeys = 4 };

// One key of a page: its label and the virtual key it presses.
struct KeyRecord {
  int16_t group, index;
  uint8_t vk;
};

using Page = std::array<KeyRecord, TOUCH_KEY_COUNT>;

constexpr Page kLettersPage = {{
    // row 0
    {0, 0, 81}, {0, 1, 87}, {0, 2, 69}, {0, 3, 82}, {0, 4, 84}, {0, 5, 89}, {0, 6, 85}, {0, 7, 73}, {0, 8, 79},
    {0, 9, 80}, {3, 5, 8}, {1, 7, 55}, {1, 8, 56}, {1, 9, 57},
    // row 1
    {0, 10, 65}, {0, 11, 83}, {0, 12, 68}, {0, 13, 70}, {0, 14, 71}, {0, 15, 72}, {0, 16, 74}, {0, 17, 75},
    {0, 18, 76}, {4, 4, 139}, {1, 4, 52}, {1, 5, 53}, {1, 6, 54},
    // row 2
    {3, 0, 20}, {0, 19, 90}, {0, 20, 88}, {0, 21, 67}, {0, 22, 86}, {0, 23, 66}, {0, 24, 78}, {0, 25, 77},
    {3, 8, 38}, {3, 0, 140}, {4, 3, 138}, {1, 1, 49}, {1, 2, 50}, {1, 3, 51},
    // row 3
    {4, 0, 136}, {1, 18, 188}, {1, 19, 190}, {3, 12, 32}, {3, 7, 13}, {3, 9, 37}, {3, 10, 40}, {3, 11, 39},
    {4, 0, 136}, {1, 10, 48}, {1, 19, 190}, {3, 13, 46},
}};
constexpr int32_t kRowLengths[4] = {14, 13, 14, 12};

// The symbols page replaces some keys of the letters page: {key, record}.
struct Replacement {
  int32_t key;
  KeyRecord record;
};
constexpr Replacement kSymbolKeys[] = {
    {0, {1, 22, 49}},   {1, {1, 23, 50}},   {2, {1, 24, 51}},   {3, {1, 25, 52}},   {4, {1, 26, 53}},
    {5, {1, 27, 54}},   {6, {1, 28, 55}},   {7, {1, 29, 56}},   {8, {1, 30, 57}},   {9, {1, 31, 48}},
    {14, {1, 11, 189}}, {15, {1, 12, 187}}, {16, {1, 37, 186}}, {17, {1, 16, 186}}, {18, {1, 13, 219}},
    {19, {1, 14, 221}}, {20, {1, 15, 220}}, {21, {1, 20, 191}}, {22, {1, 38, 222}}, {27, {1, 32, 189}},
    {28, {1, 33, 187}}, {29, {1, 21, 192}}, {30, {1, 41, 191}}, {31, {1, 39, 188}}, {32, {1, 40, 190}},
    {33, {1, 34, 219}}, {34, {1, 35, 221}}, {36, {1, 17, 222}}, {41, {4, 1, 136}}, {49, {4, 1, 136}},
};
// On the Spanish symbols page, symbols sit at the national layout's keys:
// {symbol index, virtual key}; 0 is a key that types nothing.
constexpr std::pair<int16_t, uint8_t> kSpanishSymbolKeys[] = {
    {23, 0},   {24, 0},   {27, 219}, {28, 54}, {29, 221}, {30, 56}, {31, 57}, {11, 191}, {12, 48},
    {37, 190}, {16, 188}, {13, 0},   {14, 0},  {15, 0},   {20, 55}, {38, 50}, {32, 191}, {33, 221},
    {21, 0},   {41, 189}, {39, 0},   {40, 0},  {34, 0},   {35, 0},  {17, 189},
};

Page MakeSymbolsPage(bool spanish) {
  Page page = kLettersPage;
  for (const Replacement& r : kSymbolKeys) page[static_cast<size_t>(r.key)] = r.record;
  if (spanish)
    for (KeyRecord& record : page)
      for (const auto& [index, vk] : kSpanishSymbolKeys)
        if (record.group == kSymbols && record.index == index) record.vk = vk;
  return page;
}

const Page& PageOf(int32_t symbolsPage, int32_t language) {
  static const Page symbols = MakeSymbolsPage(false);
  static const Page spanish = MakeSymbolsPage(true);
  if (symbolsPage == 0) return kLettersPage;
  return language == TOUCH_LANG_SPANISH ? spanish : symbols;
}

// Key rectangles in layout units, shared by every page.
using KeyRects = std::array<std::array<int32_t, 4>, TOUCH_KEY_COUNT>;
const KeyRects& UnitRects() {
  static const KeyRects rects = [] {
    KeyRects out{};
    const int32_t kw = kUnitsWide / 14 - 2, rh = kUnitsHigh / 4;
    size_t n = 0;
    for (int32_t row = 0; row < 4; ++row) {
      int32_t left = row == 1 ? kw / 2 + 2 : 2;
      for (int32_t key = 0; key < kRowLengths[row]; ++key, ++n) {
        if (row == 1 && key == 9) left += kw / 2 + 2;
        int32_t width = kw;
        if (row == 3 && key == 3) width = kw + kw / 2 + 2 + kw;
        if (row == 3 && key == 4) width = kw + kw / 2 + 2;
        out[n] = {left, 2 + rh * row, left + width, rh * (row + 1)};
        left += width + 2;
      }
    }
    return out;
  }();
  return rects;
}

std::array<int32_t, 4> PixelRect(size_t n, float scale) {
  std::array<int32_t, 4> r = UnitRects()[n];
  for (int32_t& v : r) v = static_cast<int32_t>(static_cast<float>(v) * scale);
  return r;
}

constexpr const char* kLetterTexts = "qwertyuiopasdfghjklzxcvbnm";
constexpr const char* kSymbolTexts = "`1234567890-=[]\\;',./~!@#$%^&*()_+{}|:\"<>?";
const std::vector<const char*> kFunctionTexts = {"",  "Shift", "Ctrl", "Alt", "Esc", "", "Tab",
                                                 "Enter", "", "", "", "", " ", "Del"};
const std::vector<const char*> kPageTexts = {"?#*", "ABC", "#^@", "En", ""};
const std::vector<const char*> kPageTextsAlt = {"?#*", "ABC", "123", "CH", ""};

// The character a Russian keyboard shows at a US key.
char RussianLabel(char c) {
  for (const SpecialKeyMap& pair : LayoutTable(LAYOUT_RUSSIAN).changed)
    if (pair.key == static_cast<uint8_t>(c)) return static_cast<char>(pair.ch);
  return c;
}

const char* LanguageKeyText(int32_t language) {
  switch (language) {
    case TOUCH_LANG_PASS_THROUGH:
    case TOUCH_LANG_ENGLISH: return "En";
    case TOUCH_LANG_CHINESE: return "Ch";
    case TOUCH_LANG_RUSSIAN: return "Ru";
    case TOUCH_LANG_SPANISH: return "Es";
    default: return nullptr;
  }
}

bool LabelStartsWith(const HTouchButton* key, const char* chars) {
  const char* label = key->GetLabel();
  return label && label[0] && std::strchr(chars, label[0]);
}

// Held keys with accented forms: {virtual key, first accent index, forms
// with Caps Lock off, with Caps Lock on} (Latin-1).
struct AccentRow {
  uint8_t vk;
  int16_t base;
  const char* capsOff;
  const char* capsOn;
};
constexpr AccentRow kAccentRows[] = {
    {65, 0, "\xE1", "\xC1"},     {69, 1, "\xE9", "\xC9"}, {73, 2, "\xED", "\xCD"}, {79, 3, "\xF3", "\xD3"},
    {85, 4, "\xFA\xFC", "\xDA\xDC"}, {67, 6, "\xE7", "\xC7"}, {78, 7, "\xF1", "\xD1"}, {49, 8, "\xA1", "\xA1"},
    {189, 9, "\xBF", "\xBF"},    {186, 10, "\xF1", "\xD1"},
};

bool HasNoPopup(uint8_t vk) {
  return vk == 13 || vk == 20 || vk == 32 || (vk >= 37 && vk <= 40) || vk == 46 || (vk >= 136 && vk <= 139);
}
}  // namespace

// ------------------------------------------------------------ processors

void LanguageKeyProc::SetCurrent(HTouchButton* key) {
  m_pCurKey = key;
  m_curKeyId = key ? key->GetObjectId() : 0;
  m_hasKey = true;
}

void EnglishKeyProc::OnKeyClick(HTouchButton* key) {
  if (HASSERT_TEXT(m_pCurKey == key, "m_pCurKey == key") && key) m_pCurKey->PressKey();
}

void EnglishKeyProc::OnKeyRelease(HTouchButton* key) {
  if (HASSERT_TEXT(key == m_pCurKey, "key==m_pCurKey") && key) m_pCurKey->ReleaseKey();
}

bool EnglishKeyProc::OnHold(bool repeatStep) {
  if (!repeatStep) return true;
  if (!HASSERT_TEXT(m_pCurKey, "m_pCurKey")) return true;
  const uint8_t vk = m_pCurKey->GetVk();
  if (vk != 20 && vk != 137 && vk != 139 && vk != 161) {
    m_pCurKey->PressKey();
    m_pCurKey->ReleaseKey();
  }
  return true;
}

SpanishKeyProc::~SpanishKeyProc() {
  ClearPopup();
  DropRetired();
}

SpanishKeyProc::Way SpanishKeyProc::WayOf(HTouchButton* key) const {
  if (key->GetObjectId() < kPopupIdBase && LabelStartsWith(key, "/;=")) return Way::Shifted;
  if (key->GetVk() == 186 && m_keyboard->IsCapsOn()) return Way::Shifted;
  if (LabelStartsWith(key, "+")) return Way::Plain;
  return Way::Own;
}

void SpanishKeyProc::Type(HTouchButton* key, bool up) {
  // A release mirrors its press: Left Shift goes up first.
  switch (WayOf(key)) {
    case Way::Shifted:
      InjectKey(VK_LEFT_SHIFT, up);
      InjectKey(key->GetVk(), up);
      break;
    case Way::Plain: InjectKey(key->GetVk(), up); break;
    case Way::Own:
      if (up)
        key->ReleaseKey();
      else
        key->PressKey();
      break;
  }
}

void SpanishKeyProc::OnKeyClick(HTouchButton* key) {
  m_pCurKey = key;
  if (key) Type(key, false);
  // The clicked pop-up key still gets its release: it is only retired.
  for (SpanishKey* popup : m_popupKeys) {
    popup->SetVisibleFlag(false);
    popup->Hide();
    m_retired.push_back(popup);
  }
  m_popupKeys.clear();
}

void SpanishKeyProc::OnKeyRelease(HTouchButton* key) {
  if (HASSERT_TEXT(key == m_pCurKey, "key==m_pCurKey") && key) Type(key, true);
}

bool SpanishKeyProc::OnHold(bool repeatStep) {
  if (m_pCurKey && m_pCurKey->GetObjectId() >= kPopupIdBase) return false;
  if (repeatStep) {
    if (HASSERT_TEXT(m_pCurKey, "m_pCurKey")) InjectKey(m_pCurKey->GetVk(), false);
    return false;
  }
  if (!m_pCurKey) return false;
  if (m_pCurKey->GetVk() == 8) return true;
  OpenPopup(m_pCurKey);
  return false;
}

void SpanishKeyProc::ClearPopup() {
  for (SpanishKey* popup : m_popupKeys) delete popup;
  m_popupKeys.clear();
}

void SpanishKeyProc::DropRetired() {
  for (SpanishKey* popup : m_retired) delete popup;
  m_retired.clear();
}

void SpanishKeyProc::OpenPopup(HTouchButton* key) {
  ClearPopup();
  DropRetired();
  const uint8_t vk = key->GetVk();
  const char* label = key->GetLabel();
  const char first = label ? label[0] : 0;
  if (HasNoPopup(vk) || (first >= '0' && first <= '9')) return;
  const bool caps = m_keyboard->IsCapsOn();
  std::string variants(1, first);
  bool accented = false;
  int16_t base = -1;
  if (first != '\'')
    for (const AccentRow& row : kAccentRows)
      if (row.vk == vk) {
        variants = caps ? row.capsOn : row.capsOff;
        accented = true;
        base = row.base;
      }
  const std::array<int32_t, 4> rect = key->GetKeyRect();
  const int32_t w = rect[2] - rect[0], h = rect[3] - rect[1];
  for (size_t j = 0; j < variants.size(); ++j) {
    const auto jj = static_cast<int32_t>(j);
    auto* popup = new SpanishKey(m_keyboard, kPopupIdBase + jj, rect[0] + w + 2 + jj * (w + 10), rect[1] - 4, w + 8,
                                 h + 8);
    popup->SetVk(vk);
    popup->SetLabelRef(key->GetLabelSet(), kPopupIdBase + jj, static_cast<int16_t>(base + jj));
    popup->SetAccent(accented, caps, first);
    const char text[2] = {variants[j], 0};
    popup->SetColoredText(kLabelColour, text);
    popup->SetVisibleFlag(true);
    popup->MoveToBack();
    popup->Show();
    m_popupKeys.push_back(popup);
  }
}

// -------------------------------------------------------------- keyboard

HTouchKeyBoard::HTouchKeyBoard(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HWidget(parent, id, x, y, width, height, TOUCH_KEYBOARD_KIND), m_firstKeyId(id) {
  HSystemKeyboard& system = GetSystemKeyboard();
  m_capsOn = system.GetKeyState(HSystemKeyboard::VK_CAPITAL) & HSystemKeyboard::KEY_TOGGLED;
  CreateChildMailQueue(4);
  const int32_t helpBar = Layout("MUF_HELPBAR_HEIGHT");
  const auto unitsWide = static_cast<int32_t>(kUnitsWide * m_scale);
  const auto unitsHigh = static_cast<int32_t>(kUnitsHigh * m_scale);
  m_posX = (kScreenWidth - unitsWide) / 2;
  m_lowerY = kScreenHeight - helpBar - unitsHigh;
  m_upperY = m_lowerY - unitsHigh - 100;
  MoveTo(m_posX, 571 - helpBar);
  SetWidth(unitsWide + 5);
  SetHeight(unitsHigh + 5);
  m_factory = GetTouchCtrlFactory();
  FillLabelTables(TOUCH_LANG_ENGLISH);
  const bool shiftDown = system.GetKeyState(HSystemKeyboard::VK_SHIFT) & HSystemKeyboard::KEY_DOWN;
  LoadLetterAndSymbolGroups(m_capsOn ? 1 : 0, shiftDown ? 1 : 0);
  m_labels.Load(kFunctions, kFunctionTexts, nullptr, 0);
  m_labels.Load(kPageKeys, kPageTexts, &kPageTextsAlt, 0);
  BuildKeys();
  m_keyProc = std::make_unique<EnglishKeyProc>();
  SubscribeMail(PANEL_MAIL_CAPS_LOCK_STATE, ANY_SENDER);
  m_labels.SetAt(kLetters, m_capsOn ? 1 : 0);
}

HTouchKeyBoard::~HTouchKeyBoard() {
  // Pop-up keys are children too; the processor lets go of them first.
  m_keyProc.reset();
  UnsubscribeAllMails();
}

void HTouchKeyBoard::FillLabelTables(int32_t language) {
  const bool russian = language == TOUCH_LANG_RUSSIAN;
  auto fill = [&](LabelTable& table, const char* chars, size_t count, bool upper, size_t rotate) {
    table.list.clear();
    for (size_t i = 0; i < count; ++i) {
      char c = chars[(i + rotate) % count];
      if (upper) c = static_cast<char>(c - 'a' + 'A');
      table.texts[i] = {russian ? RussianLabel(c) : c, 0, 0, 0};
      table.list.push_back(table.texts[i].data());
    }
  };
  const size_t symbols = std::strlen(kSymbolTexts);
  fill(m_tables[0], kLetterTexts, 26, false, 0);
  fill(m_tables[1], kLetterTexts, 26, true, 0);
  fill(m_tables[2], kSymbolTexts, symbols, false, 0);
  fill(m_tables[3], kSymbolTexts, symbols, false, symbols / 2);  // the two halves exchanged
}

void HTouchKeyBoard::LoadLetterAndSymbolGroups(int32_t lettersAt, int32_t symbolsAt) {
  m_labels.Load(kLetters, m_tables[0].list, &m_tables[1].list, lettersAt);
  m_labels.Load(kSymbols, m_tables[2].list, &m_tables[3].list, symbolsAt);
}

void HTouchKeyBoard::BuildKeys() {
  for (HTouchButton* key : m_keys) delete key;
  m_keys.assign(TOUCH_KEY_COUNT, nullptr);
  m_capsKey1 = m_capsKey2 = nullptr;
  const HSystemKeyboard& system = GetSystemKeyboard();
  const Page& page = PageOf(m_symbolsPage, m_language);
  for (size_t n = 0; n < page.size(); ++n) {
    const KeyRecord& record = page[n];
    const std::array<int32_t, 4> r = PixelRect(n, m_scale);
    HTouchButton* key = CreateTouchKey(m_factory, this, m_firstKeyId + static_cast<int32_t>(n), r[0], r[1],
                                       r[2] - r[0], r[3] - r[1]);
    key->SetLabelRef(&m_labels, record.group, record.index);
    key->SetVk(record.vk);
    key->SetKeyState(system.GetKeyState(record.vk));
    key->SetKeyRect(r);
    key->SetColoredText(kLabelColour, key->GetLabel());
    switch (record.vk) {
      case 8: key->SetPictureName("backspace"); break;
      case 37: key->SetPictureName("LeftArrow"); break;
      case 38: key->SetPictureName("UpArrow"); break;
      case 39: key->SetPictureName("RightArrow"); break;
      case 40: key->SetPictureName("DownArrow"); break;
      case 139: key->SetPictureName("hidekbd"); break;
      case 140: key->SetVk(20); [[fallthrough]];
      case 20:
        key->SetPictureName("Capital");
        (m_capsKey1 ? m_capsKey2 : m_capsKey1) = key;
        break;
      case 137: key = new ShiftKey(key, kSymbols, kPageKeys); break;
      case 144: key = new LockKey(key, 2); break;
      case 160:
      case 161: key = new ShiftKey(key, kLetters, kSymbols); break;
      default: break;
    }
    m_keys[n] = key;
  }
}

HTouchButton* HTouchKeyBoard::FindKeyOfTableVk(uint8_t vk) const {
  const Page& page = PageOf(m_symbolsPage, m_language);
  for (size_t n = 0; n < page.size() && n < m_keys.size(); ++n)
    if (page[n].vk == vk) return m_keys[n];
  return nullptr;
}

void HTouchKeyBoard::Relabel() {
  HObject asker;
  const auto language = static_cast<int32_t>(asker.SendMail(IME_MANAGER_ID, kMailImeType, 9, 0));
  if (language != m_language) {
    FillLabelTables(language);
    LoadLetterAndSymbolGroups(m_capsOn ? 1 : 0, 0);
  }
  const Page& page = PageOf(m_symbolsPage, language);
  for (size_t n = 0; n < page.size() && n < m_keys.size(); ++n) {
    HTouchButton* key = m_keys[n];
    key->SetLabelRef(&m_labels, page[n].group, page[n].index);
    key->SetVk(page[n].vk);
    key->SetKeyRect(PixelRect(n, m_scale));
    key->SetKeyState(0);
    key->SetColoredText(kLabelColour, key->GetLabel());
  }
  if (const char* text = LanguageKeyText(language)) {
    if (HTouchButton* key = FindKeyOfTableVk(138)) key->SetColoredText(kLabelColour, Translate(text));
    if (language != m_language) {
      if (language == TOUCH_LANG_SPANISH)
        m_keyProc = std::make_unique<SpanishKeyProc>(this);
      else if (language == TOUCH_LANG_RUSSIAN)
        m_keyProc = std::make_unique<RussianKeyProc>();
      else
        m_keyProc = std::make_unique<EnglishKeyProc>();
      m_pressedKey = nullptr;
    }
  }
  m_language = language;
  if (m_symbolsPage == 0) {
    if (HTouchButton* key = FindKeyOfTableVk(140)) {
      if (language == TOUCH_LANG_PASS_THROUGH || language == TOUCH_LANG_CHINESE ||
          language == TOUCH_LANG_ENGLISH || language == TOUCH_LANG_RUSSIAN) {
        key->SetVk(20);
        key->SetPictureName("Capital");
      } else if (language == TOUCH_LANG_SPANISH) {
        key->SetPictureName("");
        key->SetVk(186);
        key->SetColoredText(kLabelColour, m_capsOn ? "\xD1" : "\xF1");
      }
    }
  }
  Invalidate();
}

void HTouchKeyBoard::ShowAt(int32_t y) {
  if (m_shown) return;
  m_shown = true;
  SetVisibleFlag(true);
  MoveTo(m_posX, y + 100 < m_lowerY ? m_lowerY : m_upperY);
  MoveToBack();
  Show();
}

void HTouchKeyBoard::HideKeyboard() {
  if (!m_shown) return;
  m_shown = false;
  m_repeating = false;
  SetTickSubscribed(false);
  SetVisibleFlag(false);
  Hide();
}

void HTouchKeyBoard::SetTickSubscribed(bool on) {
  if (on == m_tickSubscribed) return;
  m_tickSubscribed = on;
  if (on)
    SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  else
    UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

void HTouchKeyBoard::SetCapsPictures(const char* name) {
  for (HTouchButton* key : {m_capsKey1, m_capsKey2})
    if (key) key->SetPictureName(name);
}

HTouchButton* HTouchKeyBoard::KeyOf(const HChildMessage& record) const {
  // The key named by a queued mail may be a pop-up key that is gone by now:
  // only a child that still stands is taken.
  auto* key = dynamic_cast<HTouchButton*>(const_cast<HTouchKeyBoard*>(this)->FindChildById(record.senderId));
  return key && reinterpret_cast<intptr_t>(key) == record.data ? key : nullptr;
}

void HTouchKeyBoard::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_LEFT_PRESS:
    case WN_TOUCH_PRESS: {
      HTouchButton* key = KeyOf(record);
      if (!key) return;
      m_pressedKey = key;
      if (record.mailId == WN_LEFT_PRESS) SetTickSubscribed(true);
      m_repeating = false;
      m_keyProc->SetCurrent(key);
      if (record.mailId == WN_LEFT_PRESS) m_pressTime = GetSystemKeyboard().GetTickCount();
      return;
    }
    case WN_LEFT_RELEASE:
      if (!m_tickSubscribed) return;
      SetTickSubscribed(false);
      if (m_keyProc->HasKey()) {
        m_repeating = false;
        if (m_pressedKey && m_pressedKey == KeyOf(record)) Click();
      }
      return;
    case WN_TOUCH_RELEASE:
      if (m_pressedKey && m_pressedKey == KeyOf(record)) Click();
      return;
    case WN_TOUCH_HOLD:
      if (m_keyProc->GetCurrent()) m_keyProc->OnHold(true);
      return;
    default:
      HWidget::OnChildMail(record);
  }
}

void HTouchKeyBoard::Click() {
  HTouchButton* key = m_pressedKey;
  m_keyProc->OnKeyClick(key);
  const uint8_t vk = key->GetVk();
  const bool modifier = (vk >= 160 && vk <= 165) || vk == 91 || vk == 92 || vk == 137;
  if (!modifier) m_keyProc->OnKeyRelease(key);
  HObject sender;
  switch (vk) {
    case 20:
      m_labels.Toggle(kLetters);
      m_capsOn = GetSystemKeyboard().GetKeyState(HSystemKeyboard::VK_CAPITAL) & HSystemKeyboard::KEY_TOGGLED;
      m_labels.SetAt(kLetters, m_capsOn ? 1 : 0);
      Relabel();
      return;
    case 136:
      m_symbolsPage ^= 1;
      if (m_shiftLatch == 3) InjectKey(VK_LEFT_SHIFT, m_symbolsPage == 0);
      SetCapsPictures(m_symbolsPage ? "" : "Capital");
      Relabel();
      return;
    case 137:
      InjectKey(VK_LEFT_SHIFT, m_shiftLatch == 3);
      m_shiftLatch = m_shiftLatch == 3 ? 2 : 3;
      Relabel();
      return;
    case 138: sender.SendMail(IME_MANAGER_ID, kMailImeType, 0, 0); return;
    case 139: sender.SendMail(TOUCH_KEYBOARD_MANAGER_ID, MAIL_TOUCH_KEYBOARD, 0, 0); return;
    case 144:
    case 160:
    case 161: Relabel(); return;
    default: return;
  }
}

void HTouchKeyBoard::OnTick() {
  const uint32_t now = GetSystemKeyboard().GetTickCount();
  const uint32_t elapsed = now - m_pressTime;
  if (!m_repeating) {
    if (elapsed <= kHoldDelayMs) return;
    m_repeating = m_keyProc->GetCurrent() && m_keyProc->OnHold(false);
    if (!m_repeating) SetTickSubscribed(false);
    m_pressTime = now;
  } else if (elapsed > kRepeatDelayMs) {
    m_keyProc->OnHold(true);
    m_pressTime = now;
  }
}

void HTouchKeyBoard::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS && m_tickSubscribed) {
    OnTick();
  } else if (record.mailId == PANEL_MAIL_CAPS_LOCK_STATE) {
    if (!m_shown || (m_pressedKey && (m_pressedKey == m_capsKey1 || m_pressedKey == m_capsKey2))) return;
    m_labels.Toggle(kLetters);
    m_capsOn = !m_capsOn;
    Relabel();
    return;
  }
  HWidget::OnMail(record);
}
