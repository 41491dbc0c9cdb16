
/*
 * Turns the system language into one language state and lets that state swap the current input
 * method. SetLanguage ends and deletes the old state, makes the new one and calls its Enter, which
 * starts with pass-through typing. Later switch requests go from the manager to the state, and do
 * nothing while there is no state. The state builds the new method and hands it back to
 * ReplaceInputMethod, which takes ownership. Subscribers are told after the swap, so they find the
 * new method in place.
 */
#include "zivudid/framework/widgets/ime/HImeManager.h"

#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/ime/HChineseIme.h"
#include "zivudid/framework/widgets/ime/HEnglishIme.h"
#include "zivudid/framework/widgets/ime/HEuropeanIme.h"
#include "zivudid/framework/widgets/ime/HPinYinInput.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr int32_t kChineseImeId = 7;

// The states hold the abstract type. The cast is unchecked, so a state must be made with an
// HImeManager, as SetLanguage does.
HImeManager* Manager(HAbstractImeManager* m) { return static_cast<HImeManager*>(m); }

const char* Config(const char* key) { return HEnvironmentConfig::Instance().GetValue(key); }

// The user dictionaries' folder, with every missing level.
void EnsureDictFolder(const char* path) {
  if (!path) return;
  const std::string text = path;
  const size_t slash = text.rfind('\\');
  if (slash == std::string::npos) return;
  const std::string folder = text.substr(0, slash);
  HFsObj fs;
  if (!folder.empty() && !fs.IsDirectory(folder.c_str())) HFileUtil().MakeDirs(folder.c_str());
}
}  // namespace

HImeBase* CreateEnglishIme(HObject* barCtrl) {
  return new HEnglishIme(barCtrl, new HUserEnDict(Config("ENGLISHUSERINDEXPATH"), Config("ENGLISHUSERDICTPATH")));
}

HImeBase* CreatePinYinIme(HObject* barCtrl) {
  const char* indexPath = Config("CHINESEUSERINDEXPATH");
  const char* dictPath = Config("CHINESEUSERDICTPATH");
  // Runs before the dictionary object is built, so the folder is there whenever that object opens
  // its files.
  EnsureDictFolder(dictPath);
  auto* dict = new HUserCnDict(indexPath, dictPath);
  auto* ime = new HChineseIme(barCtrl, kChineseImeId);
  ime->SetInput(new HPinYinInput);
  ime->SetUserDict(dict);
  return ime;
}

// ---------------------------------------------------------------- manager

HImeManager::HImeManager(HObject* parent) : HAbstractImeManager(parent, kObjectId) {}

HImeManager::~HImeManager() {
  delete m_pLanguageState;
  m_pLanguageState = nullptr;
  // The input method is a child of the bar control; it goes with it.
}

void HImeManager::SwitchToEnglish() {
  if (m_pLanguageState) m_pLanguageState->SwitchToEnglish();
}

void HImeManager::SwitchToPassThrough() {
  if (m_pLanguageState) m_pLanguageState->SwitchToPassThrough();
}

void HImeManager::CloseInput() {
  if (m_pLanguageState) m_pLanguageState->Leave();
}

void HImeManager::SetLanguage(HMessage& mail) {
  if (m_pLanguageState) {
    // Has to come before the delete, because CloseInput reaches the old state through
    // m_pLanguageState.
    CloseInput();
    delete m_pLanguageState;
    m_pLanguageState = nullptr;
  }
  const auto code = static_cast<int32_t>(mail.data);
  // English and Chinese are tested first, since 13 also lies within the European range 2..16. A
  // code such as 0 or 17 matches no branch and leaves the manager without a state.
  if (code == IME_LANG_ENGLISH)
    m_pLanguageState = new HEnglishImeState(this);
  else if (code == IME_LANG_CHINESE)
    m_pLanguageState = new HChineseImeState(this);
  else if (code >= 2 && code <= IME_LANG_SWEDISH)
    m_pLanguageState = new HEuropeanImeState(this, code);
  if (m_pLanguageState) m_pLanguageState->Enter();
}

void HImeManager::ToggleInput() {
  if (!m_pLanguageState) return;
  m_pLanguageState->Toggle();
  // A local object is enough as sender. The mail goes out even when Toggle changed nothing, as in
  // the English state.
  HObject sender;
  sender.SendMail(TOUCH_KEYBOARD_MANAGER_ID, MAIL_TOUCH_KEYBOARD, 2, 0);
}

// The bar is closed while the old method still exists. The old method is deleted here, so a caller
// must read what it needs from it, such as its type, beforehand.
void HImeManager::ReplaceInputMethod(HImeBase* ime) {
  if (m_pImeBarCtrl) m_pImeBarCtrl->CloseBar();
  delete m_pCurIme;
  m_pCurIme = ime;
}

void HImeManager::PublishSwitch(const char* icon, const char* caption) {
  if (!icon) {
    PublishMail(12, 0, 0);
    return;
  }
  // The record lives on the stack until this call returns, so a receiver must not keep the
  // pointer.
  HImeSwitchRecord record{icon, caption};
  PublishMail(12, 4, reinterpret_cast<intptr_t>(&record));
}

// ----------------------------------------------------------------- states

void HEnglishImeState::Enter() { Manager(m_pManager)->ReplaceInputMethod(new HDumbIme(m_pManager->GetBarCtrl())); }

// The current type is not checked here: each call builds a fresh method, even if an English one is
// already current.
void HEnglishImeState::SwitchToEnglish() {
  Manager(m_pManager)->ReplaceInputMethod(CreateEnglishIme(m_pManager->GetBarCtrl()));
  Manager(m_pManager)->PublishSwitch();
}

void HEnglishImeState::SwitchToPassThrough() {
  Manager(m_pManager)->ReplaceInputMethod(new HDumbIme(m_pManager->GetBarCtrl()));
  Manager(m_pManager)->PublishSwitch();
}

void HChineseImeState::Enter() {
  Manager(m_pManager)->ReplaceInputMethod(new HDumbIme(m_pManager->GetBarCtrl()));
  m_pManager->ShowIndicator("IconInputEN", Translate("English"));
}

void HChineseImeState::Toggle() {
  HImeBase* current = m_pManager->GetInputMethod();
  if (!current) return;
  HImeManager* manager = Manager(m_pManager);
  const int32_t type = current->GetType();
  // Types 0 and 3 lead to pinyin and type 1 leads back to English; other types stay as they are.
  if (type == 0 || type == 3) {
    manager->ReplaceInputMethod(CreatePinYinIme(m_pManager->GetBarCtrl()));
    manager->PublishSwitch("IconInputCH", Translate("PinYin"));
  } else if (type == 1) {
    manager->ReplaceInputMethod(CreateEnglishIme(m_pManager->GetBarCtrl()));
    manager->PublishSwitch("IconInputEN", Translate("English"));
  }
}

void HChineseImeState::SwitchToEnglish() {
  HImeBase* current = m_pManager->GetInputMethod();
  // Acts on type 0 alone, so a pinyin method (type 1) is not replaced by this request.
  if (!current || current->GetType() != 0) return;
  Manager(m_pManager)->ReplaceInputMethod(CreateEnglishIme(m_pManager->GetBarCtrl()));
  Manager(m_pManager)->PublishSwitch();
}

void HChineseImeState::SwitchToPassThrough() {
  HImeBase* current = m_pManager->GetInputMethod();
  // Types 0 to 2 stay current; pass-through replaces type 3 and above.
  if (!current || current->GetType() < 3) return;
  Manager(m_pManager)->ReplaceInputMethod(new HDumbIme(m_pManager->GetBarCtrl()));
  Manager(m_pManager)->PublishSwitch();
}

void HEuropeanImeState::Enter() {
  Manager(m_pManager)->ReplaceInputMethod(new HDumbIme(m_pManager->GetBarCtrl()));
  m_pManager->ShowIndicator("IconInputEN", Translate("English"));
}

void HEuropeanImeState::Toggle() {
  HImeBase* current = m_pManager->GetInputMethod();
  if (!current) return;
  HImeManager* manager = Manager(m_pManager);
  // The layout types in the language table run from 4 to 16, so a nonzero type means a layout is
  // on and this press turns it off.
  if (current->GetType() != 0) {
    manager->ReplaceInputMethod(new HDumbIme(m_pManager->GetBarCtrl()));
    manager->PublishSwitch("IconInputEN", Translate("English"));
    return;
  }
  // The row is looked up by language and not by type: Swedish shares type 13 with Finnish but
  // keeps its own icon and caption.
  const HLayoutLanguage& language = LayoutLanguage(m_nLanguage);
  manager->ReplaceInputMethod(CreateLayoutIme(m_nLanguage, m_pManager->GetBarCtrl()));
  manager->PublishSwitch(language.icon, Translate(language.caption));
}
