
/*
 * Routes key mails to the current input method and shows the text being composed in a bar near the
 * focused widget's caret. The manager lets the method answer a key and rewrites that key when the
 * method has a finished text. Methods drive the bar through child notifications to the bar
 * control, which holds at most one bar and makes and deletes it on demand. Manager, language state
 * and control share raw pointers, so the order of teardown in HLanguageState::Leave matters.
 */
#include "zivudid/framework/widgets/HImeBar.h"

#include <algorithm>
#include <string>

#include "zivudid/framework/arch/HLogicalPanel.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "src/kernel/HInputMails.h"

namespace {
// One flag for all bar controls, not one per control; it keeps repeated calls of
// SetMail8Subscription from subscribing or unsubscribing twice.
bool g_subscribed8 = false;
constexpr int32_t kIndicatorId = 32778;
int32_t Width(HWidget* w, const std::string& text) { return HWidget::TextWidth(w->GetFont(), text.c_str()); }
}  // namespace

void AsciiToLower(char* text) {
  for (char* p = text; p && *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}
void AsciiToUpper(char* text) {
  for (char* p = text; p && *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
}

// ------------------------------------------------------ input method base

HImeBase::~HImeBase() {
  if (m_bListening) UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  if (m_bFollowingCaps) UnsubscribeMail(32, ANY_SENDER);
}

void HImeBase::FollowCapsLock() {
  // The current state is asked for first, since mail 32 brings only later changes. A repeated call
  // refreshes the state without a second subscription, matching the single unsubscribe in the
  // destructor.
  m_bCapsLock = SendMail(PANEL_OBJECT_ID, PANEL_MAIL_CAPS_LOCK, 9, 0) == 1;
  if (!m_bFollowingCaps) SubscribeMail(32, ANY_SENDER);
  m_bFollowingCaps = true;
}

void HImeBase::Open() {
  if (m_bListening) return;
  SubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  m_bListening = true;
}

void HImeBase::OnMail(HMessage& record) {
  if (record.mailId == INPUT_MAIL_CLOSE) {
    // The base Close answers false, so a method without its own Close leaves the mail unmarked.
    if (Close()) MarkHandled(record);
    return;
  }
  if (record.mailId == 32) {
    m_bCapsLock = record.param == 1;
    return;
  }
  HObject::OnMail(record);
}

// --------------------------------------------------------- language state

void HLanguageState::Leave() {
  // The bar is closed directly, without the method's Close. After the delete the manager still
  // holds the old pointer until the last line clears it; from then on OnMail takes its branches
  // for no method.
  m_pManager->RemoveIndicator();
  if (HImeBarCtrl* ctrl = m_pManager->GetBarCtrl()) ctrl->CloseBar();
  delete m_pManager->GetInputMethod();
  m_pManager->SetInputMethod(nullptr);
}

// ------------------------------------------------------------ bar control

HImeBarCtrl::HImeBarCtrl(HObject* layer) : HGraphGroup(layer, 0, 0, 710, kScreenWidth, 58) {
  SetMouseTransparent(true);
}

HImeBarCtrl::~HImeBarCtrl() { SetMail8Subscription(false); }

void HImeBarCtrl::SetMail8Subscription(bool on) {
  if (on && !g_subscribed8) {
    g_subscribed8 = SubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
  } else if (!on && g_subscribed8) {
    UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
    g_subscribed8 = false;
  }
}

void HImeBarCtrl::OnMail(HMessage& record) {
  if (record.mailId == INPUT_MAIL_CLOSE) {
    CloseBar();
    return;
  }
  HGraphGroup::OnMail(record);
}

// Puts the group 30 below the caret, but no lower than y 710: a widget at y 600 with a caret
// offset of 20 gives 650, one at 700 gives 710. The group stays at x 0, so m_caretX serves
// directly as an x inside it. Without a focused widget the earlier values remain.
void HImeBarCtrl::PlaceAtCaret() {
  auto* focus = reinterpret_cast<HGraphObject*>(SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_FOCUS_TARGET, 0, 0));
  if (!focus) return;
  int32_t cx = 0, cy = 0;
  focus->GetCaretOffset(cx, cy);
  const int32_t y = std::min(focus->GetY() + cy + 30, 710);
  SetPosition(0, y);
  m_caretX = focus->GetX() + cx;
}

void HImeBarCtrl::ShowBar(HAbstractImeBar* bar) {
  m_bar = bar;
  m_bar->Show();
}

// An open bar of either sort is kept, so a change of bar needs CloseBar first. PlaceAtCaret must
// run before the bar is made, because it sets the m_caretX used here. The bar starts 1 wide and is
// widened by ShowCandidates.
void HImeBarCtrl::ShowChineseBar() {
  if (m_bar) return;
  SetMail8Subscription(true);
  PlaceAtCaret();
  ShowBar(new HImeBar(this, -2, m_caretX + 10, 0, 1, 56));
}

void HImeBarCtrl::ShowEnglishBar() {
  if (m_bar) return;
  SetMail8Subscription(true);
  PlaceAtCaret();
  ShowBar(new HImeEnBar(this, -2, m_caretX + 10, 25, 1, 31));
}

bool HImeBarCtrl::CloseBar() {
  const bool had = m_bar != nullptr;
  delete m_bar;
  m_bar = nullptr;
  SetMail8Subscription(false);
  return had;
}

void HImeBarCtrl::ShowCandidatesAtCaret(const char* text) {
  if (m_bar) m_bar->ShowCandidates(text, m_caretX);
}

void HImeBarCtrl::OnChildNotify(HChildMessage& record) {
  const auto* text = reinterpret_cast<const char*>(record.data);
  switch (record.mailId) {
    case '/': ShowChineseBar(); return;
    case '0': record.result = CloseBar() ? 1 : 0; return;
    case 'S': ShowEnglishBar(); return;
    default: break;
  }
  // Without a bar the bar commands are swallowed and the result is left untouched; other notices
  // go on to the group.
  if (!m_bar) {
    if (record.mailId >= '1' && record.mailId <= '4') return;
    if (record.mailId == 'Q' || record.mailId == 'R') return;
    HGraphGroup::OnChildNotify(record);
    return;
  }
  switch (record.mailId) {
    case '1': m_bar->MoveCaret(static_cast<int32_t>(record.data)); return;
    case '2': record.result = m_bar->GetCaretIndex(); return;
    case '3': m_bar->ShowCandidates(text, m_caretX); return;
    case '4': m_bar->SetComposition(text); return;
    case 'Q': m_bar->CaretFromEnd(static_cast<int32_t>(record.data)); return;
    // The order matters: CaretToEnd sets both the pixel offset and the index, then param replaces
    // the index alone.
    case 'R':
      m_bar->CaretToEnd();
      m_bar->SetCaretIndex(record.param);
      return;
    default: HGraphGroup::OnChildNotify(record);
  }
}

// -------------------------------------------------------------- the bars

HImeBar::HImeBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HAbstractImeBar(parent, id, x, y, width, height) {
  const auto dark = static_cast<uint32_t>(Layout("Main_Color_Dark"));
  SetBackColor(static_cast<uint32_t>(Layout("Dialog_Title_Color")));
  SetBorder(1, 1);
  m_composition = new HColorChangableWidget(this, -2, 3, 4, width - 6, 21);
  m_composition->SetTextAlign(0, 1);
  m_composition->SetBackColor(dark);
  m_candidates = new HColorChangableWidget(this, -2, 3, 27, width - 6, 25);
  m_candidates->SetTextAlign(0, 1);
  m_candidates->SetBorder(3, 1);
  m_candidates->SetBackColor(dark);
}

// Skips the leading characters of more than one byte and returns the rest: two 2-byte characters
// followed by "ni" give "ni". Multi-byte characters after the first one-byte character stay in the
// result.
std::string HImeBar::GetLatinPart() const {
  const char* t = m_composition->GetText();
  if (!t) return "";
  HCharsetCodec* codec = m_font ? m_font->GetCodec() : HCharsetCodecRegistry::Instance().GetCodec();
  while (*t && codec->CharLength(t) > 1) t += codec->CharLength(t);
  return t;
}

// m_index counts bytes of the Latin part, while m_offset is in pixels. From index 5 a move of 2
// subtracts the width of bytes 3 and 4 and gives index 3. A move beyond the start is ignored as a
// whole, not cut short.
void HImeBar::CaretLeft(int32_t n) {
  if (m_index < n) return;
  const std::string latin = GetLatinPart();
  m_offset = static_cast<int16_t>(m_offset - Width(this, latin.substr(static_cast<size_t>(m_index - n), static_cast<size_t>(n))));
  m_index = static_cast<int16_t>(m_index - n);
}

void HImeBar::CaretRight(int32_t n) {
  const std::string latin = GetLatinPart();
  if (m_index + n > static_cast<int32_t>(latin.size())) return;
  m_offset = static_cast<int16_t>(m_offset + Width(this, latin.substr(static_cast<size_t>(m_index), static_cast<size_t>(n))));
  m_index = static_cast<int16_t>(m_index + n);
}

void HImeBar::MoveCaret(int32_t delta) {
  if (delta < 0) {
    CaretLeft(-delta);
  } else {
    CaretRight(delta);
  }
}

void HImeBar::SetComposition(const char* text) { m_composition->SetText(text); }

void HImeBar::CaretToEnd() {
  const std::string all = m_composition->GetText() ? m_composition->GetText() : "";
  m_offset = static_cast<int16_t>(Width(this, all));
  m_index = static_cast<int16_t>(GetLatinPart().size());
}

// The offset is measured over the whole text, the index only over the Latin part. With two 2-byte
// characters and "nihao", 9 bytes, a count of 3 measures the first 6 bytes and gives index 2.
void HImeBar::CaretFromEnd(int32_t count) {
  const std::string all = m_composition->GetText() ? m_composition->GetText() : "";
  const size_t keep = all.size() >= static_cast<size_t>(count) ? all.size() - static_cast<size_t>(count) : 0;
  m_offset = static_cast<int16_t>(Width(this, all.substr(0, keep)));
  m_index = static_cast<int16_t>(static_cast<int32_t>(GetLatinPart().size()) - count);
}

void HImeBar::SetWidth(int32_t w) {
  HAbstractImeBar::SetWidth(w);
  if (m_composition) m_composition->SetWidth(w - 6);
  if (m_candidates) m_candidates->SetWidth(w - 6);
}

void HImeBar::ShowCandidates(const char* text, int32_t caretX) {
  const std::string composition = m_composition->GetText() ? m_composition->GetText() : "";
  if (text) {
    const int32_t w = std::max(Width(m_candidates, text), Width(this, composition)) + 30;
    if (GetWidth() != w) SetWidth(w);
  } else {
    SetWidth(Width(this, composition) + 60);
  }
  // Must follow the width change, since it keeps the right edge at 1358 or less: a bar 400 wide
  // goes to 958 for a caret at 1200, and to 310 for one at 300.
  SetPosition(std::min(1358 - GetWidth(), caretX + 10), 0);
  m_candidates->SetText(text ? text : "");
}

void HImeBar::Reset() {
  m_composition->SetText("");
  m_candidates->SetText("");
  m_index = 0;
  m_offset = 0;
}

HImeEnBar::HImeEnBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HAbstractImeBar(parent, id, x, y, width, height) {
  SetBackColor(HColorRoleLib::Instance().GetColor(118, 0));
  SetBorder(1, 1);
  SetTextAlign(0, 1);
  SetText("");
}

void HImeEnBar::ShowCandidates(const char* text, int32_t caretX) {
  if (!text) {
    SetText("");
    return;
  }
  const int32_t w = Width(this, text) + 30;
  if (GetWidth() != w) SetWidth(w);
  SetPosition(std::min(1358 - w, caretX + 10), 0);
  SetText(text);
}

// ---------------------------------------------------------------- manager

HAbstractImeManager::HAbstractImeManager(HObject* parent, int32_t id) : HObject(parent, id) {
  HObject* layer = GetTopmostGraphObject() ? GetTopmostGraphObject() : parent;
  m_pImeBarCtrl = new HImeBarCtrl(layer);
  SubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
}

HAbstractImeManager::~HAbstractImeManager() {
  // The pointers are only cleared, none of the three objects is deleted here. The bar control was
  // made under the topmost layer, or under the parent if there is none.
  UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  m_pCurIme = nullptr;
  m_pImeBarCtrl = nullptr;
  m_pLanguageState = nullptr;
}

void HAbstractImeManager::ToggleInput() {
  if (m_pLanguageState) m_pLanguageState->Toggle();
}

void HAbstractImeManager::SetOption(intptr_t data) {
  if (m_pLanguageState) m_pLanguageState->SetOption(data);
}

void HAbstractImeManager::RemoveIndicator() {
  m_indicatorIcon.clear();
  m_indicatorCaption.clear();
  SendMail(SYS_TOOL_BAR_ID, TOOLBAR_REMOVE_KEY, 0, kIndicatorId);
}

void HAbstractImeManager::ShowIndicator(const char* icon, const char* caption) {
  m_indicatorIcon = icon ? icon : "";
  m_indicatorCaption = caption ? caption : "";
  // The bar makes its button from the spec while the mail is handled.
  HFuncToolButtonSpec spec(kIndicatorId, m_indicatorIcon.c_str(), nullptr, m_indicatorCaption.c_str(), -1);
  SendMail(SYS_TOOL_BAR_ID, TOOLBAR_ADD_SPEC, 0, reinterpret_cast<intptr_t>(&spec));
}

void HAbstractImeManager::OnMail(HMessage& record) {
  switch (record.mailId) {
    case INPUT_MAIL_KEY: {
      if (!m_bEnabled) {
        record.result = 0;
        return;
      }
      // The key is either wrapped in data or the record itself. Bits 8 to 15 of param hold the
      // modifiers and the low byte the code, so 0x0420 gives 4 and 32.
      auto* key = record.data ? reinterpret_cast<HMessage*>(record.data) : &record;
      const int32_t mods = (key->param >> 8) & 0xFF, code = key->param & 0xFF;
      // Tested before the method is looked at, so that toggling also works while there is none.
      if (mods == 5 || (mods == 4 && code == 32)) {
        ToggleInput();
        record.result = 1;
        return;
      }
      if (!m_pCurIme) {
        record.result = 0;
        return;
      }
      record.result = m_pCurIme->ProcessKey(*key);
      // The key is rewritten in place to carry the text. The pointer comes from the method
      // uncopied, so it must not be used after the method is deleted.
      if (record.result == 2) {
        key->mailId = 0x401e;
        key->data = reinterpret_cast<intptr_t>(m_pCurIme->GetResult());
        key->param = 0;
      }
      return;
    }
    case INPUT_MAIL_CLOSE:
    case INPUT_MAIL_LEFT_BUTTON:
      if (m_pCurIme) {
        m_pCurIme->Close();
        MarkHandled(record);
      }
      return;
    case IME_MAIL_SET_LANGUAGE: SetLanguage(record); return;
    case IME_MAIL_ENGLISH: SwitchToEnglish(); return;
    case IME_MAIL_PASS_THROUGH: SwitchToPassThrough(); return;
    case POWER_MAIL_OFF: CloseInput(); return;
    case IME_MAIL_TYPE: record.result = m_pCurIme ? m_pCurIme->GetType() : 17; return;
    case INPUT_MAIL_ERASE_COUNT:
      if (m_pCurIme) record.result = m_pCurIme->GetReplaceCount();
      return;
    case IME_MAIL_OPTION:
      if (record.param == 0) {
        ToggleInput();
      } else if (record.param == 9) {
        // Before a language, or after the input was closed: pass-through.
        record.result = m_pCurIme ? m_pCurIme->GetType() : 0;
      } else {
        SetOption(record.data);
      }
      return;
    case IME_MAIL_ENABLE:
    case IME_MAIL_ENABLE2:
      m_bEnabled = record.data != 0;
      return;
    default:
      HObject::OnMail(record);
  }
}
