// The input method manager as the focus manager and the screens reach it:
// mails to object 5, keys as key mails, the switch keys and the states.
#include <gtest/gtest.h>

#include <memory>

#include "DictImage.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HObject.h"
#include "support/TempRoot.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/framework/widgets/ime/HChineseIme.h"
#include "zivudid/framework/widgets/ime/HEnglishIme.h"
#include "zivudid/framework/widgets/ime/HImeManager.h"
#include "zivudid/framework/widgets/ime/HPinYinInput.h"

namespace {
// The low byte of a key's param holds the character and the high byte the modifier bits, so
// Ctrl+Space is 0x0400 | 0x20 = 0x0420.
constexpr uint16_t kCtrl = 4 << 8, kShift = 1 << 8, kLeftAlt = 0x10 << 8;

// Records what the manager tells others: mail 12 and the touch manager.
class Listener : public HObject {
 public:
  Listener() : HObject(nullptr, 1088) { SubscribeMail(12, ANY_SENDER); }
  ~Listener() override { UnsubscribeMail(12, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId == 12) {
      const auto* record = reinterpret_cast<const HImeSwitchRecord*>(r.data);
      // Only a param of 4 comes with a record to read; for other values r.data is not dereferenced
      // and "0" is noted instead.
      switches.push_back(r.param == 4 ? std::string(record->icon) + "/" + record->caption : "0");
    } else if (r.mailId == 23888) {
      touch.push_back(r.param);
    }
  }
  std::vector<std::string> switches;
  std::vector<int32_t> touch;
};

// The system tool bar (object 24): what the manager adds and removes.
class SystemToolBarStandIn : public HObject {
 public:
  SystemToolBarStandIn() : HObject(nullptr, 24) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == TOOLBAR_ADD_SPEC) {
      // The strings are copied while the mail is being handled, so the spec need not outlive the
      // call.
      const auto* spec = reinterpret_cast<const HFuncToolButtonSpec*>(r.data);
      calls.push_back("add " + std::to_string(spec->funcId) + " " + spec->pictureName + " " + spec->tipText);
    } else if (r.mailId == TOOLBAR_REMOVE_KEY) {
      calls.push_back("remove " + std::to_string(r.data));
    }
  }
  std::vector<std::string> calls;
};

struct ImeManager : ::testing::Test {
  // Configuration and dictionary are in place before the manager is made. The configuration
  // instance is process-wide, so Reset drops what an earlier test loaded.
  ImeManager() {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                   "[CONFIG]\nCHINESEUSERINDEXPATH=C:\\USER\\IME\\cnindex.dat\n"
                   "CHINESEUSERDICTPATH=C:\\USER\\IME\\cndict.dat\n");
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    image = MakeDictImage({{"hao", "\xBA\xC3"}, {"ni", "\xC4\xE3"}, {"nihao", "\xC4\xE3\xBA\xC3"}});
    // The image is a member, so its bytes stay alive until the destructor hands the engine
    // nullptr.
    SetPinYinDictData(image.data(), static_cast<int32_t>(image.size()));
    manager = new HImeManager(&top);
  }
  // The manager goes first, while its parent `top` and the listener, destroyed after this body,
  // still exist.
  ~ImeManager() override {
    delete manager;
    SetPinYinDictData(nullptr, 0);
    HEnvironmentConfig::Instance().Reset();
  }
  void Language(int32_t code) { manager->SendMail(5, 26, 0, code); }
  // The key as the focus manager hands it over; answers the result and
  // leaves the (possibly rewritten) key mail in `key`.
  intptr_t Key(uint16_t param) {
    key = HMessage{};
    key.mailId = 3;
    key.param = param;
    // The key mail travels by address in the data argument, which lets the manager rewrite it. As
    // the tests show, 0 leaves the key to the widget, 1 swallows it, and 2 means the key mail now
    // carries text.
    return manager->SendMail(5, 3, param, reinterpret_cast<intptr_t>(&key));
  }
  // Param 9 makes mail 0x4022 a plain query for the current type; the same mail with param 0
  // switches the input method.
  int32_t Type() { return static_cast<int32_t>(manager->SendMail(5, 0x4022, 9, 0)); }

  TempRoot root;
  std::vector<uint8_t> image;
  HObject top{nullptr, HObject::AutoId{}};
  Listener listener;
  HImeManager* manager = nullptr;
  HMessage key;
};
}  // namespace

// Type 0 is pass-through. With language 1 the switch keys are swallowed without a change of type
// or a mail 12; only mails 27 and 28 move it to type 3 and back, and each of them publishes a mail
// 12 without a record, hence the two "0" entries.
TEST_F(ImeManager, EnglishSwallowsTheSwitchKeysAndStaysPassThrough) {
  Language(1);
  EXPECT_EQ(Key(kCtrl | ' '), 1);
  EXPECT_EQ(Key(kCtrl | kShift | 'A'), 1);
  EXPECT_EQ(Type(), 0);
  EXPECT_EQ(Key('a'), 0);
  EXPECT_EQ(key.mailId, 3);
  EXPECT_EQ(Key(kLeftAlt | 'A'), 1);  // left-Alt combinations never reach the widget
  EXPECT_EQ(manager->GetIndicatorIcon(), "");
  manager->SendMail(5, 27, 0, 0);
  EXPECT_EQ(Type(), 3);
  manager->SendMail(5, 28, 0, 0);
  EXPECT_EQ(Type(), 0);
  EXPECT_EQ(listener.switches, (std::vector<std::string>{"0", "0"}));
}

TEST_F(ImeManager, ChineseTogglesPinYinAndEnglish) {
  // Choosing the language starts in English with type 0 and publishes no mail 12: the list checked
  // below holds just the three later toggles.
  Language(13);
  EXPECT_EQ(manager->GetIndicatorIcon(), "IconInputEN");
  EXPECT_EQ(manager->GetIndicatorCaption(), "English");
  EXPECT_EQ(Type(), 0);
  Key(kCtrl | ' ');
  EXPECT_EQ(Type(), 1);
  EXPECT_EQ(manager->SendMail(5, 29, 0, 0), 1);
  EXPECT_NE(dynamic_cast<HChineseIme*>(manager->GetInputMethod()), nullptr);
  EXPECT_EQ(manager->GetInputMethod()->GetObjectId(), 7);
  // Three routes toggle here: Ctrl+Space, this mail with param 0, and Ctrl+Shift with a letter.
  // Going back to English from pinyin gives type 3, not the initial 0.
  manager->SendMail(5, 0x4022, 0, 0);
  EXPECT_EQ(Type(), 3);
  Key(kCtrl | kShift | 'X');
  EXPECT_EQ(Type(), 1);
  EXPECT_EQ(listener.switches, (std::vector<std::string>{"IconInputCH/PinYin", "IconInputEN/English",
                                                         "IconInputCH/PinYin"}));
  // Each of the three toggles also sends one mail with param 2 to object 1088.
  EXPECT_EQ(listener.touch, (std::vector<int32_t>{2, 2, 2}));
  // Pass-through from English only; pinyin stays.
  manager->SendMail(5, 28, 0, 0);
  EXPECT_EQ(Type(), 1);
}

TEST_F(ImeManager, EuropeanTogglesItsLayout) {
  const struct {
    int32_t language, type;
    const char* indicator;
    char key;
    const char* text;
  } cases[] = {{3, 6, "IconInputGerman/German", ';', "\xF6"},
               {7, 4, "IconInputRussian/Russian", 'q', "\xD9"},
               {16, 13, "IconInputSwedish/Swedish", ';', "\xF6"},
               {15, 15, "IconInputNorwegian/Norwegian", ';', "\xF8"}};
  // One manager serves all rows, so every row also tests the change from the previous language.
  // The recorded switches are cleared first, as each row expects exactly two: to the national
  // layout and back to English.
  for (const auto& c : cases) {
    listener.switches.clear();
    Language(c.language);
    Key(kCtrl | ' ');
    EXPECT_EQ(Type(), c.type) << c.language;
    EXPECT_EQ(manager->GetInputMethod()->GetObjectId(), 37);
    // The national character reaches the widget as text.
    EXPECT_EQ(Key(static_cast<uint16_t>(c.key)), 2);
    // The key mail itself is rewritten: its id changes from 3 to 0x401E and its data points to the
    // text. The same key ';' gives the byte F6 for German but F8 for Norwegian.
    EXPECT_EQ(key.mailId, 0x401E);
    EXPECT_STREQ(reinterpret_cast<const char*>(key.data), c.text);
    Key(kCtrl | ' ');
    EXPECT_EQ(Type(), 0);
    EXPECT_EQ(listener.switches, (std::vector<std::string>{c.indicator, "IconInputEN/English"}));
  }
}

TEST_F(ImeManager, TheLanguageButtonGoesOnTheSystemToolBar) {
  SystemToolBarStandIn toolBar;
  Language(3);
  Language(3);  // the same language again: the button is replaced
  Language(1);  // English has no button
  EXPECT_EQ(toolBar.calls, (std::vector<std::string>{"add 32778 IconInputEN English", "remove 32778",
                                                     "add 32778 IconInputEN English", "remove 32778"}));
}

TEST_F(ImeManager, NoLanguageClosedOrDisabledLetsKeysThrough) {
  for (int32_t code : {0, 17}) {
    // Starting each round from language 13 proves that codes 0 and 17 take away an indicator that
    // was really there.
    Language(13);
    Language(code);
    EXPECT_EQ(manager->GetIndicatorIcon(), "");
    EXPECT_EQ(Key('a'), 0);
    EXPECT_EQ(Key(kCtrl | ' '), 1);  // swallowed, and nothing happens
    EXPECT_EQ(manager->SendMail(5, 29, 0, 0), 17);
    EXPECT_EQ(Type(), 0);
  }
  Language(13);
  // Data 0 of mail 0x4071 disables the manager and data 1 enables it again. Disabled, it lets even
  // the switch key through with 0; after mail 77 it still swallows that key with 1, but no input
  // method is switched on.
  manager->SendMail(5, 0x4071, 0, 0);
  EXPECT_EQ(Key(kCtrl | ' '), 0);  // reaches the widget as an ordinary key
  manager->SendMail(5, 0x4071, 0, 1);
  manager->SendMail(5, 77, 0, 0);
  EXPECT_EQ(Key(kCtrl | ' '), 1);
  EXPECT_EQ(Type(), 0);
  EXPECT_EQ(manager->SendMail(5, 29, 0, 0), 17);
}

TEST_F(ImeManager, NihaoTypedThroughTheManagerBecomesTextAndIsLearned) {
  Language(13);
  Key(kCtrl | ' ');
  // While a code is being typed each letter is swallowed, so the widget sees nothing until a
  // candidate is chosen.
  for (char c : std::string("nihao")) EXPECT_EQ(Key(static_cast<uint16_t>(c)), 1);
  auto* ime = dynamic_cast<HChineseIme*>(manager->GetInputMethod());
  ASSERT_NE(ime, nullptr);
  EXPECT_STREQ(ime->GetComposition(), "nihao");
  // Candidates are numbered from 1 with the longest match first: the phrase for the whole of
  // nihao, then the character for ni alone. The brackets hold page and page count.
  EXPECT_EQ(ime->PageLine(), " 1.\xC4\xE3\xBA\xC3 2.\xC4\xE3  [1/1]");
  // Space takes the first candidate and turns the key mail into its text.
  EXPECT_EQ(Key(' '), 2);
  EXPECT_EQ(key.mailId, 0x401e);
  EXPECT_STREQ(reinterpret_cast<const char*>(key.data), "\xC4\xE3\xBA\xC3");
  EXPECT_EQ(manager->SendMail(5, 30, 0, 0), 0);
  // Switching away saves the phrase book, which now knows the phrase.
  Key(kCtrl | ' ');
  // A second phrase book opened on the configured paths sees only what was written to disk. The
  // temporary tree started empty, so the learned phrase sits at position 0.
  HUserCnDict dict("C:\\USER\\IME\\cnindex.dat", "C:\\USER\\IME\\cndict.dat");
  EXPECT_EQ(dict.FindPosition("nihao"), 0);
}
