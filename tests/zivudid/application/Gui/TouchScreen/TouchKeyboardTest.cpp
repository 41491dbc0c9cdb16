// The touch keyboard on the headless desktop with the real input method
// manager: keys typed into a focused edit field in each language, the keys
// injected for a click, a held key and the pages, the layout and its look.
#include <gtest/gtest.h>

#include <functional>

#include "TouchFixture.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/Gui/TouchScreen/HTouchKeyBoard.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/ime/DictImage.h"
#include "zivudid/framework/widgets/ime/HImeManager.h"
#include "zivudid/framework/widgets/ime/HPinYinInput.h"

namespace {
// Keys by their place in the layout.
enum Key : int32_t {
  kQ = 0, kW = 1, kE = 2, kI = 7, kN = 33, kBackspace = 10, kSeven = 11, kA = 14, kH = 19, kCaps = 27,
  kSecondCaps = 36, kLanguage = 37, kPage = 41, kSpace = 44, kEnter = 45,
  // on the symbols page
  kExclamation = 0, kEquals = 15, kPlus = 28,
};

class TouchKeyboardTest : public TouchTest {
 protected:
  TouchKeyboardTest() {
    root.WriteFile(kSwitchFile, "\x01");
    ime = new HImeManager(App());
    MakeManager();
    keyboard = manager->GetKeyboard();
    edit = new HEditText(Screen(), 0x7400, 100, 100, 400, 24);
    edit->Show();
    Settle();
  }
  // The system language (mail 26), then, when asked, the switch key of the
  // language (the keyboard relabels on the manager's word).
  void Language(int32_t code, bool toggle) {
    App()->SendMail(5, 26, 0, code);
    if (toggle) App()->SendMail(5, 0x4022, 0, 0);
    App()->SendMail(TOUCH_KEYBOARD_MANAGER_ID, MAIL_TOUCH_KEYBOARD, 2, 0);
    Settle();
  }
  // Touching the edit field focuses it and brings the keyboard.
  void FocusEdit() {
    Click(150, 110);
    keys.Take();
  }
  int32_t KeyX(int32_t n) const {
    const auto r = keyboard->GetKey(n)->GetKeyRect();
    return keyboard->GetX() + (r[0] + r[2]) / 2;
  }
  int32_t KeyY(int32_t n) const {
    const auto r = keyboard->GetKey(n)->GetKeyRect();
    return keyboard->GetY() + (r[1] + r[3]) / 2;
  }
  // What the system keyboard typed reaches the edit field through the
  // program's keyboard path.
  void Deliver() {
    while (ForwardWindowInput()) Settle();
  }
  void ClickKey(int32_t n) {
    Click(KeyX(n), KeyY(n));
    Deliver();
  }
  // Idle mails after the clock moved on by ms.
  void After(uint32_t ms) {
    m_clock.Advance(ms * 1000ull);
    Idle(1);
    Settle();
  }
  std::string Text() const { return edit->GetText() ? edit->GetText() : ""; }

  HImeManager* ime = nullptr;
  HTouchKeyBoard* keyboard = nullptr;
  HEditText* edit = nullptr;
};
}  // namespace

TEST_F(TouchKeyboardTest, TouchingAnEditFieldShowsTheKeyboardBelowOrAboveItAndTheHideKeyHidesIt) {
  EXPECT_EQ(keyboard->GetX(), 178);
  EXPECT_EQ(keyboard->GetWidth(), 1017);
  EXPECT_EQ(keyboard->GetHeight(), 197);
  const int32_t helpBar = Layout("MUF_HELPBAR_HEIGHT");
  EXPECT_EQ(keyboard->GetLowerY(), 768 - helpBar - 192);
  EXPECT_EQ(keyboard->GetUpperY(), keyboard->GetLowerY() - 292);
  FocusEdit();
  EXPECT_TRUE(keyboard->IsShown());
  EXPECT_EQ(keyboard->GetY(), keyboard->GetLowerY());
  ClickKey(23);  // the hide key
  EXPECT_FALSE(keyboard->IsKeyboardShown());
  EXPECT_FALSE(keyboard->IsShown());
  // A field low on the screen gets the keyboard above it.
  App()->SendMail(TOUCH_KEYBOARD_MANAGER_ID, MAIL_TOUCH_KEYBOARD, 1, keyboard->GetLowerY() - 100);
  EXPECT_EQ(keyboard->GetY(), keyboard->GetUpperY());
}

TEST_F(TouchKeyboardTest, KeysSitInFourRowsWithTheWideSpaceAndEnterKeys) {
  const struct {
    int32_t key;
    std::array<int32_t, 4> rect;
  } cases[] = {
      {0, {8, 8, 72, 48}},          {13, {944, 8, 1008, 48}},   {14, {40, 56, 104, 96}},
      {23, {728, 56, 792, 96}},     {kSpace, {224, 152, 392, 192}}, {kEnter, {400, 152, 504, 192}},
      {52, {944, 152, 1008, 192}},
  };
  for (const auto& c : cases) EXPECT_EQ(keyboard->GetKey(c.key)->GetKeyRect(), c.rect) << c.key;
  EXPECT_EQ(keyboard->GetKey(52)->GetVk(), 46);
  EXPECT_EQ(keyboard->GetKey(kCaps)->GetPictureName(), "Capital");
  EXPECT_EQ(keyboard->GetKey(kSecondCaps)->GetVk(), 20);
}

TEST_F(TouchKeyboardTest, TypesIntoTheEditFieldInEachLanguage) {
  const struct {
    const char* name;
    int32_t system;  // mail 26
    std::function<void(HObject&)> input;
    int32_t type;
    const char* languageKey;
    std::vector<int32_t> keys;
    std::string typed;
  } cases[] = {
      {"pass-through", 1, [](HObject&) {}, 0, "En", {kH, kI, kSpace, kSeven}, "hi 7"},
      {"English", 1, [](HObject& app) { app.SendMail(5, 27, 0, 0); }, 3, "En", {kH, kI}, "hi"},
      {"Russian", 7, [](HObject& app) { app.SendMail(5, 0x4022, 0, 0); }, 4, "Ru", {kQ, kW},
       "\xD9\xE6"},
      {"Spanish", 4, [](HObject& app) { app.SendMail(5, 0x4022, 0, 0); }, 7, "Es",
       {kSecondCaps, kA}, "\xF1" "a"},
      // Pinyin: the letters compose, the space takes the first candidate.
      {"Chinese", 13, [](HObject& app) { app.SendMail(5, 0x4022, 0, 0); }, 1, "Ch", {kN, kI, kSpace}, "\xC4\xE3"},
  };
  const std::vector<uint8_t> dictionary = MakeDictImage({{"ni", "\xC4\xE3"}});
  SetPinYinDictData(dictionary.data(), static_cast<int32_t>(dictionary.size()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App()->SendMail(5, 26, 0, c.system);
    c.input(*App());
    App()->SendMail(TOUCH_KEYBOARD_MANAGER_ID, MAIL_TOUCH_KEYBOARD, 2, 0);
    edit->SetText("");
    FocusEdit();
    EXPECT_EQ(keyboard->GetLanguage(), c.type);
    EXPECT_STREQ(keyboard->FindKeyOfTableVk(138)->GetText(), c.languageKey);
    for (int32_t key : c.keys) ClickKey(key);
    EXPECT_EQ(Text(), c.typed);
  }
  App()->SendMail(5, 26, 0, 1);
  SetPinYinDictData(nullptr, 0);
}

TEST_F(TouchKeyboardTest, TheLanguageKeySwitchesTheInputMethodAndRelabelsTheKeys) {
  Language(7, false);
  FocusEdit();
  EXPECT_STREQ(keyboard->GetKey(kQ)->GetText(), "q");
  ClickKey(kLanguage);
  EXPECT_EQ(keyboard->GetLanguage(), 4);
  EXPECT_STREQ(keyboard->GetKey(kQ)->GetText(), "\xD9");
  EXPECT_STREQ(keyboard->GetKeyProc()->GetName(), "RussianKeyProc");
  EXPECT_EQ(keyboard->GetKey(kQ)->GetVk(), 81);  // the US key, which the input method maps
  ClickKey(kLanguage);
  EXPECT_EQ(keyboard->GetLanguage(), 0);
  EXPECT_STREQ(keyboard->GetKey(kQ)->GetText(), "q");
  EXPECT_STREQ(keyboard->GetKeyProc()->GetName(), "EnglishKeyProc");
}

TEST_F(TouchKeyboardTest, AClickInjectsTheKeysOfItsLabelOnTheReleaseOfTheButton) {
  const struct {
    const char* name;
    int32_t system;
    bool toggle;
    bool symbols;
    int32_t key;
    std::string injected;
  } cases[] = {
      {"letter", 1, false, false, kA, "65d 65u"},
      {"shifted symbol", 1, false, true, kExclamation, "160d 49d 160u 49u"},
      {"Russian letter", 7, true, false, kQ, "81d 81u"},
      {"Spanish n tilde", 4, true, false, kSecondCaps, "186d 186u"},
      {"Spanish equals", 4, true, true, kEquals, "160d 48d 160u 48u"},
      {"Spanish plus", 4, true, true, kPlus, "221d 221u"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Language(c.system, c.toggle);
    FocusEdit();
    if (c.symbols != keyboard->IsSymbolsPage()) ClickKey(kPage);
    keys.Take();
    MovePointer(KeyX(c.key), KeyY(c.key));
    LeftDown();
    EXPECT_EQ(keys.Take(), "");
    LeftUp();
    EXPECT_EQ(keys.Take(), c.injected);
    Deliver();
  }
}

TEST_F(TouchKeyboardTest, AHeldKeyRepeatsOrOpensTheAccentsAsItsLanguageSays) {
  const struct {
    const char* name;
    int32_t system;
    bool toggle;
    int32_t key;
    std::string afterDelay, afterStep, released;
  } cases[] = {
      {"English letter", 1, false, kA, "", "65d 65u", "65d 65u"},
      {"Russian letter", 7, true, kQ, "", "81d 81u", "81d 81u"},
      {"Spanish Backspace", 4, true, kBackspace, "", "8d", "8d 8u"},
      {"Spanish Enter", 4, true, kEnter, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Language(c.system, c.toggle);
    FocusEdit();
    MovePointer(KeyX(c.key), KeyY(c.key));
    LeftDown();
    After(1000);
    EXPECT_EQ(keys.Take(), c.afterDelay);
    After(50);
    EXPECT_EQ(keys.Take(), "");
    After(60);
    EXPECT_EQ(keys.Take(), c.afterStep);
    LeftUp();
    EXPECT_EQ(keys.Take(), c.released);
    Deliver();
  }
}

TEST_F(TouchKeyboardTest, AHeldSpanishLetterOffersItsAccentedFormWhichTypesThroughTheDeadKey) {
  Language(4, true);
  FocusEdit();
  MovePointer(KeyX(kE), KeyY(kE));
  LeftDown();
  After(500);
  LeftUp();
  auto* proc = dynamic_cast<SpanishKeyProc*>(keyboard->GetKeyProc());
  ASSERT_NE(proc, nullptr);
  ASSERT_EQ(proc->GetPopupKeys().size(), 1u);
  SpanishKey* popup = proc->GetPopupKeys()[0];
  EXPECT_STREQ(popup->GetText(), "\xE9");
  const auto r = keyboard->GetKey(kE)->GetKeyRect();
  EXPECT_EQ(popup->GetX(), keyboard->GetX() + r[2] + 2);
  EXPECT_EQ(keys.Take(), "");
  Click(popup->GetX() + 10, popup->GetY() + 10);
  EXPECT_EQ(keys.Take(), "222d 222u 69d 69u");
  EXPECT_TRUE(proc->GetPopupKeys().empty());
  Deliver();
  EXPECT_EQ(Text(), "\xE9");
}

TEST_F(TouchKeyboardTest, AHeldSpanishSymbolOffersItselfAndItsKeyTypesTheSymbol) {
  Language(4, true);
  FocusEdit();
  ClickKey(kPage);
  const struct {
    int32_t key;
    const char* symbol;
  } cases[] = {{3, "$"}, {kEquals, "="}, {16, ":"}, {17, ";"}, {21, "/"}, {22, "\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    edit->SetText("");
    MovePointer(KeyX(c.key), KeyY(c.key));
    LeftDown();
    After(500);
    LeftUp();
    const auto& popups = dynamic_cast<SpanishKeyProc*>(keyboard->GetKeyProc())->GetPopupKeys();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_STREQ(popups[0]->GetText(), c.symbol);
    Click(popups[0]->GetX() + 10, popups[0]->GetY() + 10);
    Deliver();
    EXPECT_EQ(Text(), c.symbol);
  }
}

TEST_F(TouchKeyboardTest, CapsAndThePageKeysRelabelAndRestoreTheCapsPictures) {
  Language(1, false);
  FocusEdit();
  ClickKey(kCaps);
  EXPECT_TRUE(keyboard->IsCapsOn());
  EXPECT_STREQ(keyboard->GetKey(kQ)->GetText(), "Q");
  ClickKey(kA);
  EXPECT_EQ(Text(), "A");
  ClickKey(kPage);
  EXPECT_TRUE(keyboard->IsSymbolsPage());
  EXPECT_STREQ(keyboard->GetKey(kExclamation)->GetText(), "!");
  EXPECT_EQ(keyboard->GetKey(kCaps)->GetPictureName(), "");
  ClickKey(kPage);
  EXPECT_FALSE(keyboard->IsSymbolsPage());
  EXPECT_EQ(keyboard->GetKey(kCaps)->GetPictureName(), "Capital");
  EXPECT_EQ(keyboard->GetKey(kSecondCaps)->GetPictureName(), "Capital");
  ClickKey(kCaps);
  EXPECT_FALSE(keyboard->IsCapsOn());
  EXPECT_STREQ(keyboard->GetKey(kQ)->GetText(), "q");
}

TEST_F(TouchKeyboardTest, ATouchedKeyTypesOnItsReleaseAndThePanelsCapsLockRelabelsTheShownKeys) {
  Language(1, false);
  FocusEdit();
  Touch(GM_TOUCH_DOWN, KeyX(kH), KeyY(kH));
  EXPECT_EQ(keys.Take(), "");
  Touch(GM_TOUCH_UP, KeyX(kH), KeyY(kH));
  EXPECT_EQ(keys.Take(), "72d 72u");
  Deliver();
  EXPECT_EQ(Text(), "h");
  App()->PublishMail(32, 1, 0);
  EXPECT_TRUE(keyboard->IsCapsOn());
  EXPECT_STREQ(keyboard->GetKey(kQ)->GetText(), "Q");
  // Hidden, the keyboard leaves its labels as they are.
  App()->SendMail(TOUCH_KEYBOARD_MANAGER_ID, MAIL_TOUCH_KEYBOARD, 0, 0);
  App()->PublishMail(32, 0, 0);
  EXPECT_TRUE(keyboard->IsCapsOn());
}

TEST_F(TouchKeyboardTest, GoldenFrameOfTheShownKeyboard) {
  Language(1, false);
  FocusEdit();
  const HRect rect(keyboard->GetX(), keyboard->GetY(), keyboard->GetX() + keyboard->GetWidth(),
                   keyboard->GetY() + keyboard->GetHeight());
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/Gui/golden/touch_keyboard.png",
                    Capture(rect), rect.Width(), rect.Height());
}
