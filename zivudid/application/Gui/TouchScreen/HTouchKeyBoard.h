#pragma once
// The touch keyboard: 53 keys at the bottom of the screen that type by
// pressing virtual keys of the system keyboard, so that what they type
// comes back through the program's keyboard path and the input methods.
// It labels its keys for the current input language and leaves what a
// click, a release and a held key send to a key processor of the language.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/application/Gui/TouchScreen/HTouchButton.h"
#include "zivudid/application/Gui/TouchScreen/LabelSet.h"
#include "zivudid/framework/widgets/HWidget.h"

class HTouchKeyBoard;
class SpanishKey;

constexpr int32_t TOUCH_KEYBOARD_KIND = 62;
constexpr int32_t TOUCH_KEY_COUNT = 53;

// Input method types the keyboard tells apart.
enum HTouchLanguage : int32_t {
  TOUCH_LANG_PASS_THROUGH = 0,
  TOUCH_LANG_CHINESE = 1,
  TOUCH_LANG_ENGLISH = 3,
  TOUCH_LANG_RUSSIAN = 4,
  TOUCH_LANG_SPANISH = 7,
};

// What a click, a release and a held key send for one language.
class LanguageKeyProc {
 public:
  virtual ~LanguageKeyProc() = default;
  virtual void OnKeyClick(HTouchButton* key) {}
  virtual void OnKeyRelease(HTouchButton* key) {}
  // Step false: the hold has just become long; true: a repeat step. True
  // asks for repeat steps.
  virtual bool OnHold(bool repeatStep) { return false; }
  virtual void ClearPopup() {}
  virtual const char* GetName() const { return "LanguageKeyProc"; }

  void SetCurrent(HTouchButton* key);
  HTouchButton* GetCurrent() const { return m_pCurKey; }
  bool HasKey() const { return m_hasKey; }

 protected:
  HTouchButton* m_pCurKey = nullptr;
  int32_t m_curKeyId = 0;
  bool m_hasKey = true;
};

// A click presses and releases the key; a held key repeats.
class EnglishKeyProc : public LanguageKeyProc {
 public:
  void OnKeyClick(HTouchButton* key) override;
  void OnKeyRelease(HTouchButton* key) override;
  bool OnHold(bool repeatStep) override;
  const char* GetName() const override { return "EnglishKeyProc"; }
};

// Russian types every label at its own key, so it clicks and repeats as
// English does; the national symbol chords and accent pop-up of Spanish
// would type other characters than the keys show.
class RussianKeyProc : public EnglishKeyProc {
 public:
  const char* GetName() const override { return "RussianKeyProc"; }
};

// Spanish: symbols typed with the national layout's Shift chords, a held
// letter opens a pop-up of its accented forms, a held Backspace repeats.
class SpanishKeyProc : public LanguageKeyProc {
 public:
  explicit SpanishKeyProc(HTouchKeyBoard* keyboard) : m_keyboard(keyboard) {}
  ~SpanishKeyProc() override;
  void OnKeyClick(HTouchButton* key) override;
  void OnKeyRelease(HTouchButton* key) override;
  bool OnHold(bool repeatStep) override;
  void ClearPopup() override;
  const char* GetName() const override { return "SpanishKeyProc"; }
  const std::vector<SpanishKey*>& GetPopupKeys() const { return m_popupKeys; }

 private:
  enum class Way { Shifted, Plain, Own };
  Way WayOf(HTouchButton* key) const;
  void Type(HTouchButton* key, bool up);
  void OpenPopup(HTouchButton* key);
  void DropRetired();

  std::vector<SpanishKey*> m_popupKeys;
  // Pop-up keys dropped by a click; deleted once no click can name them.
  std::vector<SpanishKey*> m_retired;
  HTouchKeyBoard* m_keyboard;
};

class HTouchKeyBoard : public HWidget {
 public:
  HTouchKeyBoard(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HTouchKeyBoard() override;
  const char* GetClassName() const override { return "HTouchKeyBoard"; }
  int32_t GetKind() const override { return TOUCH_KEYBOARD_KIND; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;

  // Shows the keyboard below an edit field at screen y, or above it when
  // the field lies too low.
  void ShowAt(int32_t y);
  void HideKeyboard();
  // Re-reads the input language and relabels the keys.
  void Relabel();

  bool IsKeyboardShown() const { return m_shown; }
  bool IsCapsOn() const { return m_capsOn; }
  int32_t GetLanguage() const { return m_language; }
  bool IsSymbolsPage() const { return m_symbolsPage != 0; }
  LanguageKeyProc* GetKeyProc() const { return m_keyProc.get(); }
  HTouchButton* GetKey(int32_t n) const {
    return n >= 0 && n < static_cast<int32_t>(m_keys.size()) ? m_keys[static_cast<size_t>(n)] : nullptr;
  }
  // The key whose table record has the virtual key, on the current page.
  HTouchButton* FindKeyOfTableVk(uint8_t vk) const;
  LabelSet& GetLabels() { return m_labels; }
  int32_t GetPosX() const { return m_posX; }
  int32_t GetLowerY() const { return m_lowerY; }
  int32_t GetUpperY() const { return m_upperY; }

 private:
  struct LabelTable {
    std::array<std::array<char, 4>, 128> texts{};
    std::vector<const char*> list;
  };
  void FillLabelTables(int32_t language);
  void LoadLetterAndSymbolGroups(int32_t lettersAt, int32_t symbolsAt);
  void BuildKeys();
  void Click();
  void OnTick();
  void SetCapsPictures(const char* name);
  void SetTickSubscribed(bool on);
  HTouchButton* KeyOf(const HChildMessage& record) const;

  bool m_capsOn = false;
  HCtrlAbstractFactory* m_factory = nullptr;
  std::unique_ptr<LanguageKeyProc> m_keyProc;
  float m_scale = 4.0f;
  LabelSet m_labels{5};
  std::vector<HTouchButton*> m_keys;  // children
  HTouchButton* m_pressedKey = nullptr;
  HTouchButton* m_capsKey1 = nullptr;
  HTouchButton* m_capsKey2 = nullptr;
  int32_t m_firstKeyId = 0;
  int32_t m_symbolsPage = 0;
  int32_t m_shiftLatch = 2;
  int32_t m_posX = 0, m_lowerY = 0, m_upperY = 0;
  bool m_repeating = false, m_tickSubscribed = false, m_shown = false;
  int32_t m_language = TOUCH_LANG_ENGLISH;
  uint32_t m_pressTime = 0;
  // Lower-case letters, capitals, symbols, shifted symbols.
  std::array<LabelTable, 4> m_tables;
};
