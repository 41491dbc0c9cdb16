// The panel object and the whole road of a panel key: the simulated panel
// sends a frame, the key thread hands it to the key port, the port's data
// line wakes the panel's protocol port, and the panel object turns the
// record into a key event that the logical panel makes a UI record.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "support/FakeClock.h"
#include "support/NullKeyHal.h"
#include "support/TempRoot.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/periapp/HPCPanel.h"
#include "zivudid/application/periapp/HPanelSetup.h"
#include "zivudid/application/periapp/keyboard/HPanelDevice.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/maintenance/HVersionSources.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HLayoutDefaults.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

constexpr const char* kShipped = "C:\\Corbanite\\res\\layout\\LayoutInfo.ini";
constexpr int32_t kFreezeKey = 23, kFreezeFunction = 53256;
constexpr int32_t kSliderFunction = 53507;

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(HALCYRA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<HStandardUi> TakeUi() {
  std::vector<HStandardUi> out;
  HStandardUi r;
  while (PopUiInput2(r)) out.push_back(r);
  return out;
}

// The built-in layout values and the shipped layout file: the scan codes
// the panel reports.
class ShippedLayout : public ::testing::Test {
 protected:
  ShippedLayout() {
    HLayoutInfoFile::Instance().Clear();
    InstallLayoutDefaults(HLayoutInfoFile::Instance());
    root.WriteFile(kShipped, ReadSource("data/resources/res/layout/LayoutInfo.ini"));
    HLayoutInfoFile::Instance().Load(kShipped);
    ResetInputQueues();
    ResetInputRing();
    InitInterrupts();
  }
  ~ShippedLayout() override {
    HLayoutInfoFile::Instance().Clear();
    ResetInputQueues();
    InitInterrupts();
  }
  TempRoot root;
};

TEST_F(ShippedLayout, GivesEveryPanelKeyItsOwnScanCode) {
  const HPanelConfig config = HPanelConfig::Build(PANEL_BRAND_DEFAULT);
  ASSERT_EQ(config.scanTable.size(), 80u);
  std::set<int32_t> codes;
  for (const HScanRow& row : config.scanTable) {
    // 0 is no key; a panel byte is below 256.
    EXPECT_TRUE(row.scanCode > 0 && row.scanCode < 256) << row.keyId;
    codes.insert(row.scanCode);
  }
  EXPECT_EQ(codes.size(), 80u);
  EXPECT_EQ(config.KeyOf(config.ScanOf(kFreezeKey)), kFreezeKey);
}

TEST(PanelConfig, TheMakersNameChoosesTheKeyTable) {
  struct Case {
    const char* maker;
    HPanelBrand brand;
    int32_t key150, key22;
  };
  const Case cases[] = {
      {"", PANEL_BRAND_DEFAULT, 45185, 49163},
      {"Quellmar", PANEL_BRAND_QUELLMAR, 53303, 45119},
      {"Brindale Medical", PANEL_BRAND_BRINDALE, 49287, 45119},  // 8 characters compared
      {"brindale", PANEL_BRAND_DEFAULT, 45185, 49163},           // case counts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PanelBrandOf(c.maker), c.brand) << c.maker;
    HLogicalPanel logical;
    std::vector<HKeyPair> table = PanelKeyFunctionTable(c.brand);
    EXPECT_EQ(table.size(), 165u);
    logical.SetKeyTable(static_cast<int32_t>(table.size()), table.data());
    int32_t f150 = 0, f22 = 0;
    logical.LookupKey(150, f150);
    logical.LookupKey(22, f22);
    EXPECT_EQ(f150, c.key150) << c.maker;
    EXPECT_EQ(f22, c.key22) << c.maker;
  }
}

// A user at a PC has only the window's keyboard, wheel and mouse: every key
// of the panel that has a function must be reachable from one of them.
TEST(PanelConfig, EveryPanelKeyWithAFunctionHasAHostKey) {
  ResetInputRing();
  ClearUiInputs();
  ResetInputCaptureGlobals();
  HInputCapture capture;
  std::set<int32_t> reached;
  auto collect = [&] {
    HInputEvent e;
    while (PopInputEvent(e))
      if (e.type == INPUT_FUNCTION) reached.insert(e.value);
    HStandardUi ui;
    // The ring turns the freeze key into the freeze input.
    while (PopUiInput(ui))
      if (ui.itemId == 0xD008) reached.insert(kFreezeKey);
  };
  std::vector<int32_t> keys = {SDLK_F1,           SDLK_F2,         SDLK_F3,        SDLK_F4,          SDLK_F5,
                               SDLK_F6,           SDLK_F7,         SDLK_F8,        SDLK_F9,          SDLK_F10,
                               SDLK_F11,          SDLK_F12,        SDLK_ESCAPE,    SDLK_CAPSLOCK,    SDLK_LEFT,
                               SDLK_UP,           SDLK_RIGHT,      SDLK_DOWN,      SDLK_APPLICATION, SDLK_PRINTSCREEN,
                               SDLK_PAUSE,        SDLK_SCROLLLOCK, SDLK_MINUS,     SDLK_EQUALS,      SDLK_LEFTBRACKET,
                               SDLK_RIGHTBRACKET, SDLK_BACKSLASH,  SDLK_SEMICOLON, SDLK_QUOTE,       SDLK_BACKQUOTE,
                               SDLK_COMMA,        SDLK_PERIOD,     SDLK_SLASH,     SDLK_KP_DIVIDE,   SDLK_KP_MULTIPLY,
                               SDLK_KP_MINUS,     SDLK_KP_PLUS,    SDLK_KP_PERIOD};
  for (int32_t k = SDLK_a; k <= SDLK_z; ++k) keys.push_back(k);
  for (int32_t k = SDLK_0; k <= SDLK_9; ++k) keys.push_back(k);
  for (int32_t k = SDLK_KP_1; k <= SDLK_KP_0; ++k) keys.push_back(k);
  for (bool fnHeld : {false, true}) {
    SetPanelSecondFunctionHeld(fnHeld);
    for (int32_t key : keys)
      for (uint8_t mods : {0, 1, 4, 5}) {
        capture.KeyDown(key, mods, false, false);
        collect();
      }
  }
  SetPanelSecondFunctionHeld(false);
  capture.Character(23, 4, false);  // Ctrl+W
  capture.CaptureMouse();
  capture.ButtonDown(HInputCapture::BUTTON_MIDDLE, 0, 0, 0, false);
  capture.ButtonDown(HInputCapture::BUTTON_RIGHT, 0, 0, 0, false);
  for (int32_t f = 0; f < HInputCapture::kWheelFunctions; ++f) {
    capture.WheelStep(1);
    capture.WheelStep(-1);
    capture.CycleWheelFunction(1);
  }
  collect();
  // Encoder turns (knobs, the wheel) are posted as encoder steps, not keys.
  HInputEvent rest;
  while (PopInputEvent(rest)) {
  }

  // Fn is the panel's own modifier, and the panel's LCD contrast keys set a
  // screen a PC does not have.
  const std::set<int32_t> panelOnly = {124, 132, 146, 147};
  HLogicalPanel logical;
  std::vector<HKeyPair> table = PanelKeyFunctionTable(PANEL_BRAND_DEFAULT);
  logical.SetKeyTable(static_cast<int32_t>(table.size()), table.data());
  for (const HScanName& name : PanelScanNames()) {
    int32_t function = -10;
    if (!logical.LookupKey(name.keyId, function) || function == -10 || panelOnly.count(name.keyId)) continue;
    EXPECT_TRUE(reached.count(name.keyId)) << name.name << " (" << name.keyId << ") has no host key";
  }
  ResetInputCaptureGlobals();
  ResetInputRing();
  ClearUiInputs();
}

// The panel's application, counting the start calls it gets.
class CountingKeyApp : public HKT30KeyApp {
 public:
  using HKT30KeyApp::HKT30KeyApp;
  bool OnPanelStart() override {
    ++starts;
    return HKT30KeyApp::OnPanelStart();
  }
  int32_t starts = 0;
};

// The panel object over a panel application whose channel the test fills.
class PanelObject : public ShippedLayout {
 protected:
  PanelObject() : config(HPanelConfig::Build(PANEL_BRAND_DEFAULT)) {
    app = new CountingKeyApp(&top, KEY_APP_OBJECT_ID, &hal);
    panel = new HPCPanel(&top, &hal, app, &config);
    TakeUi();
  }
  ~PanelObject() override {
    delete panel;
    delete app;
  }
  void Receive(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) port.ReceiveRing().Push(b);
  }
  // What mail 565 makes of the bytes waiting.
  std::vector<HStandardUi> Deliver() {
    sender.SendMail(KEY_APP_OBJECT_ID, KEY_APP_MAIL_DATA, 0, 0);
    return TakeUi();
  }
  std::vector<uint8_t> KeyFrame(int32_t keyId) {
    return {0xAA, 0x01, 0x01, 0x01, 0x00, static_cast<uint8_t>(config.ScanOf(keyId))};
  }

  ScopedFakeClock clock;
  HObject top{nullptr, 1};
  HObject sender;
  HFakePort port{0, 0, 0};
  NullKeyHal hal{&port};
  HPanelConfig config;
  CountingKeyApp* app = nullptr;
  HPCPanel* panel = nullptr;
};

TEST_F(PanelObject, KeysBecomeTheirFunctionsAndFnIsAModifier) {
  Receive(KeyFrame(kFreezeKey));
  auto ui = Deliver();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].itemId, kFreezeFunction);
  EXPECT_EQ(ui[0].action, UI_CLICK);

  Receive(KeyFrame(PANEL_KEY_FN));
  EXPECT_TRUE(Deliver().empty());
  EXPECT_EQ(sender.SendMail(PANEL_OBJECT_ID, 546, 0, 0), HPCPanel::kFnModifier);
  EXPECT_TRUE(IsPanelSecondFunctionHeld()) << "the window's arrows act as panel keys";
  Receive(KeyFrame(PANEL_KEY_FN_UP));
  EXPECT_TRUE(Deliver().empty());
  EXPECT_EQ(sender.SendMail(PANEL_OBJECT_ID, 546, 0, 0), 0);
  EXPECT_FALSE(IsPanelSecondFunctionHeld());

  Receive({0xAA, 0x01, 0x01, 0x01, 0x00, 0xFE});
  EXPECT_TRUE(Deliver().empty()) << "a scan code in no row posts nothing";
}

TEST_F(PanelObject, EncoderBurstsBecomeOneEventPerEncoder) {
  struct Case {
    std::vector<std::pair<uint8_t, uint8_t>> turns;
    std::vector<std::pair<int32_t, intptr_t>> ui;  // function, steps
  };
  const Case cases[] = {
      {{{3, 1}, {3, 1}, {3, 1}, {3, 1}}, {{45188, 4}}},  // encoder 3 is key 153
      {{{0, 0xFF}, {0, 0x02}}, {{45185, 1}}},
      {{{0, 0xFF}, {0, 0x01}}, {}},  // nothing left to post
      {{{1, 0x01}, {4, 0xFE}}, {{45186, 1}, {45189, -2}}},
  };
  for (const Case& c : cases) {
    for (auto [index, count] : c.turns) Receive({0xAA, 0x03, 0x01, 0x02, 0x00, index, count});
    std::vector<std::pair<int32_t, intptr_t>> got;
    for (const HStandardUi& r : Deliver()) {
      EXPECT_EQ(r.action, UI_INC_DEC);
      got.emplace_back(r.itemId, r.value);
    }
    EXPECT_EQ(got, c.ui);
  }
}

TEST_F(PanelObject, FunctionsLightTheirKeysAtThePresetLevel) {
  // The panel presets give light level 2; mail 599 takes them again.
  struct Presets : HObject {
    using HObject::HObject;
    void OnMail(HMessage& m) override { m.result = m.mailId == 23626 ? 2 : 0; }
  } presets(&top, 904);
  sender.SendMail(PANEL_OBJECT_ID, 599, 0, 0);
  EXPECT_EQ(panel->GetKeyLightLevel(), 2);
  hal.TakeWrites();
  const int32_t freeze = kFreezeFunction;
  sender.SendMail(PANEL_OBJECT_ID, 13, 1 | 256, reinterpret_cast<intptr_t>(&freeze));
  // The Freeze key (and key 254, which has no light) bound to the function.
  const auto scan = static_cast<uint8_t>(config.ScanOf(kFreezeKey));
  EXPECT_EQ(hal.TakeWrites(), (std::vector<std::vector<uint8_t>>{{0xAA, 0x0C, 0x03, 0x04, 0x00, 0x01, 0x00, scan, 0x01}}));

  // Functions kept in the list: no duplicates, removal keeps the order.
  for (int32_t f : {1, 2, 1, 3}) sender.SendMail(PANEL_OBJECT_ID, 612, 0, f);
  sender.SendMail(PANEL_OBJECT_ID, 629, 0, 2);
  std::vector<int32_t> expected(config.functions);
  expected.insert(expected.end(), {1, 3});
  EXPECT_EQ(panel->GetFunctionList(), expected);
}

// Which function each key serves and whether it is active: the mails for
// one function, and the soft-key rows, whose pairs follow the function list
// the mail brings. None of it sends anything to the panel.
TEST_F(PanelObject, KeysServeTheFunctionsMarkedActiveAndTheSoftKeyRows) {
  hal.TakeWrites();
  struct Expect {
    int32_t key, function;
    bool active;
  };
  struct Step {
    const char* what;
    int32_t mail;
    std::vector<int32_t> data;  // one function, or the soft-key mail's list
    std::vector<Expect> keys;
  };
  const int32_t untouched = -1;
  const Step steps[] = {
      {"freeze active", 611, {kFreezeFunction}, {{kFreezeKey, kFreezeFunction, true}}},
      {"freeze inactive", 628, {kFreezeFunction}, {{kFreezeKey, kFreezeFunction, false}}},
      // Keys 75 to 78 carry the first two rows; the third row stays as it was.
      {"two soft-key rows",
       16471,
       {49273, 49275},
       {{75, 49273, true}, {76, 49274, true}, {77, 49275, true}, {78, 49276, true}, {79, untouched, false}}},
      {"an empty list changes no row", 16471, {}, {{75, 49273, true}, {79, untouched, false}}},
      {"a function no key serves", 611, {12345}, {{kFreezeKey, kFreezeFunction, false}}},
  };
  for (const Step& step : steps) {
    if (step.mail == 16471)
      sender.SendMail(PANEL_OBJECT_ID, step.mail, static_cast<uint16_t>(step.data.size()),
                      reinterpret_cast<intptr_t>(step.data.data()));
    else
      sender.SendMail(PANEL_OBJECT_ID, step.mail, 0, step.data[0]);
    for (const Expect& e : step.keys) {
      const HKeyState* state = panel->FindKeyState(e.key);
      ASSERT_NE(state, nullptr) << step.what;
      EXPECT_EQ(state->function, e.function) << step.what << " key " << e.key;
      EXPECT_EQ(state->active, e.active) << step.what << " key " << e.key;
    }
    if (step.mail == 16471) {
      EXPECT_EQ(panel->GetFunctionList(), step.data) << step.what;
    }
  }
  EXPECT_EQ(panel->FindKeyState(4098), nullptr) << "keys other inputs post have no state";
  EXPECT_TRUE(panel->FindKeyState(PANEL_KEY_FIRST_ENCODER) == nullptr);
  EXPECT_TRUE(panel->FindKeyState(116)->repeat);
  EXPECT_FALSE(panel->FindKeyState(kFreezeKey)->repeat);
  EXPECT_TRUE(hal.TakeWrites().empty());
}

// The peripheral side's start reaches the panel's application once more.
TEST_F(PanelObject, ThePeripheralStartReachesThePanelApplication) {
  EXPECT_EQ(app->starts, 1) << "once as the panel object was built";
  sender.SendMail(PANEL_OBJECT_ID, 517, 0, 0);
  EXPECT_EQ(app->starts, 2);
}

TEST_F(PanelObject, TheDepthEncoderStepsTheDepthParameter) {
  RegisterImgTouchFunctionItems();
  Receive({0xAA, 0x03, 0x01, 0x02, 0x00, 8, 0xFF});
  auto ui = Deliver();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].value, -1);
  // The UI centre makes the record the depth parameter's mail.
  HFuncItem item;
  GetFuncItemCatalog().Find(item, ui[0].itemId);
  HMessage mail;
  HUICenter::BuildItemMail(ui[0].action, ui[0].value, item, mail);
  EXPECT_EQ(mail.receiver, HDepth::kObjectId);
  EXPECT_EQ(mail.mailId, HDepth::kMailId);
}

// The wheel's knob functions post one of the two keys of a knob pair; both
// keys name the knob's function, and the key says which way it turns.
TEST_F(PanelObject, TheWheelTurnsAKnobPairBothWays) {
  struct Case {
    int32_t wheelFunction, amount;
    int32_t function;
    intptr_t step;
  };
  const Case cases[] = {
      {6, -120, 53257, 1}, {6, 120, 53257, -1},    // keys 4103 / 4104
      {8, -120, 53259, 1}, {8, 120, 53259, -1},    // the scale knob, 4107 / 4108
      {16, -1, 53267, 1},  {16, 1, 53267, -1},     // frequency, 4123 / 4124
      {18, 0, 53268, 1},   {18, 120, 53268, -1},   // the last pair, 4127 / 4128
      {1, -120, 53282, 1}, {1, 120, 53282, -1},    // depth's encoder turns the same way
  };
  HInputCapture wheel;
  for (const Case& c : cases) {
    while (wheel.WheelFunction() != c.wheelFunction) wheel.CycleWheelFunction(1);
    wheel.WheelStep(c.amount);
    sender.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_PUMP, 0, 0);
    const auto ui = TakeUi();
    ASSERT_EQ(ui.size(), 1u) << "wheel function " << c.wheelFunction;
    EXPECT_EQ(ui[0].itemId, c.function) << "wheel function " << c.wheelFunction;
    EXPECT_EQ(ui[0].action, UI_INC_DEC) << "wheel function " << c.wheelFunction;
    EXPECT_EQ(ui[0].value, c.step) << "wheel function " << c.wheelFunction << " amount " << c.amount;
  }
}

TEST_F(PanelObject, AnEncoderTurnIsPostedBeforeTheKeyAfterIt) {
  Receive({0xAA, 0x03, 0x01, 0x02, 0x00, 1, 1});
  Receive(KeyFrame(kFreezeKey));
  auto ui = Deliver();
  ASSERT_EQ(ui.size(), 2u);
  EXPECT_EQ(ui[0].itemId, 45186);
  EXPECT_EQ(ui[1].itemId, kFreezeFunction);
}

TEST_F(PanelObject, SlidersLatchAndPostTheirPositions) {
  Receive({0xAA, 0x04, 0x04, 0x08, 0x00, 10, 20, 30, 40, 50, 60, 70, 80});
  auto ui = Deliver();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].itemId, kSliderFunction);
  EXPECT_EQ(ui[0].action, UI_SET_VALUE);
  const auto* positions = reinterpret_cast<const uint8_t*>(ui[0].value);
  ASSERT_NE(positions, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(positions, positions + 8), (std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 70, 80}));
  EXPECT_TRUE(panel->SliderBlock().valid);

  // One slider within the 100 ms: one event; a slider past the count moves nothing.
  Receive({0xAA, 0x04, 0x01, 0x02, 0x00, 2, 99, 0xAA, 0x04, 0x01, 0x02, 0x00, 9, 50});
  ui = Deliver();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(positions[2], 99);
  EXPECT_EQ(panel->SliderBlock().buffer, (std::vector<uint8_t>{10, 20, 99, 40, 50, 60, 70, 80}));

  uint8_t copy[8] = {};
  EXPECT_EQ(sender.SendMail(PANEL_OBJECT_ID, 24321, 0, reinterpret_cast<intptr_t>(copy)), 1);
  EXPECT_EQ(copy[2], 99);
}

// The program's own set-up on the simulated panel, read by the key thread.
class SimulatedPanel : public ShippedLayout {
 protected:
  SimulatedPanel() {
    HProjectOption::GetInstance().SetString(PROJECT_OPTION_MANUFACTURER, "");
    device = std::make_unique<HPanelDevice>(HPanelDevice::PANEL_SIMULATED);
    sim = device->Simulated();
    phy.ReceiveRing().Clear();
  }
  ~SimulatedPanel() override {
    setup.reset();
    device.reset();
    phy.ReceiveRing().Clear();
  }
  void MakeSetup() {
    setup = std::make_unique<HPanelSetup>(&top);
    TakeUi();
  }
  // Waits for the key thread to hand the next chunk on, then runs the mail
  // the key port's data line brings.
  void DeliverNextChunk() {
    ASSERT_EQ(phy.ReceivedEvent().Wait(500), 0) << "no chunk came";
    ServiceInterrupts();
    sender.SendMail(KEY_APP_OBJECT_ID, KEY_APP_MAIL_DATA, 0, 0);
  }
  // A frame from the panel, once what came before was taken.
  void PanelSends(int32_t keyId) {
    phy.ReceivedEvent().Reset();
    ASSERT_TRUE(sim->SendKey(Scan(keyId)));
  }
  uint8_t Scan(int32_t keyId) const { return static_cast<uint8_t>(setup->GetConfig().ScanOf(keyId)); }

  ScopedFakeClock clock;
  HPCKeyPhy& phy = HPCKeyPhy::Instance();
  HObject top{nullptr, 1};
  HObject sender;
  std::unique_ptr<HPanelDevice> device;
  HSimPanel* sim = nullptr;
  std::unique_ptr<HPanelSetup> setup;
};

TEST_F(SimulatedPanel, TheEnableIsAnsweredAndAPanelKeyFreezes) {
  MakeSetup();
  // Enable, the answer and slider requests, light mode, panel switch, trackball.
  ASSERT_TRUE(sim->WaitForCommands(6));
  EXPECT_EQ(sim->EnableCount(), 1);
  EXPECT_TRUE(setup->GetKeyApp()->IsRetryRunning());
  // The acknowledgement and the slider frame come back.
  while (setup->GetKeyApp()->IsRetryRunning() || !setup->GetPanel()->SliderBlock().valid) DeliverNextChunk();
  TakeUi();

  PanelSends(kFreezeKey);
  DeliverNextChunk();
  auto ui = TakeUi();
  ASSERT_EQ(ui.size(), 1u);
  EXPECT_EQ(ui[0].itemId, kFreezeFunction);

  // Reading off: nothing is handed on until reading is on again.
  device->KeyThread()->PauseReading();
  PanelSends(kFreezeKey);
  EXPECT_NE(phy.ReceivedEvent().Wait(20), 0);
  device->KeyThread()->ResumeReading();
  DeliverNextChunk();
  EXPECT_EQ(TakeUi().size(), 1u);
}

TEST_F(SimulatedPanel, AnUnansweredEnableIsRepeatedEveryThreeSeconds) {
  sim->SetAcknowledge(false);
  MakeSetup();
  // Enable, the answer and slider requests, light mode, panel switch, trackball.
  ASSERT_TRUE(sim->WaitForCommands(6));
  clock->WaitForSleepers(1);
  for (int32_t i = 1; i <= 3; ++i) {
    clock->Advance(3000);
    clock->WaitForSleepsBegun(i + 1);
    ASSERT_TRUE(sim->WaitForCommands(static_cast<size_t>(6 + i)));
    EXPECT_EQ(sim->EnableCount(), 1 + i);
  }
  // Now the panel answers.
  sim->SetAcknowledge(true);
  clock->Advance(3000);
  while (setup->GetKeyApp()->IsRetryRunning()) DeliverNextChunk();
  EXPECT_EQ(sim->EnableCount(), 5);
}

TEST_F(SimulatedPanel, TheProgramsVersionByteIsThePanelsVersion) {
  sim->SetProgramVersion(0x35);
  MakeSetup();
  // The answer request of the start-up is answered with the version byte.
  while (setup->GetKeyApp()->IsRetryRunning() || !setup->GetPanel()->SliderBlock().valid ||
         !setup->GetPanel()->Answer3().valid)
    DeliverNextChunk();
  HVersionFromKeyboard byte;
  EXPECT_EQ(byte.GetVersion(0), "3.2.1");  // 0x35: bits 4-7, 1-3, 0
  sim->SetProgramVersion(0x10);
  EXPECT_EQ(byte.GetVersion(0), "3.2.1") << "kept after the first answer";
  // The five-byte answer never comes from this panel.
  for (const char* mode : {"1", "2"}) {
    HVersionFromKeyboard five;
    five.SetSource(mode);
    EXPECT_EQ(five.GetVersion(0), "?") << mode;
  }
}

}  // namespace
