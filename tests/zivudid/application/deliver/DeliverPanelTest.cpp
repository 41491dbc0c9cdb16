/*
 * Drives the deliver manager and its parameter view end to end: soft-key, idle and option mails go
 * in, and the command frames that come out are read from the far side of a pseudo-terminal. In the
 * other direction bytes written to the terminal pass through the keyboard line's receiver into the
 * key port, whose notice makes the manager parse them and update the view. The fixture replaces
 * the clock, the pause between frames and the receiver, so a test decides when interrupts and
 * timers run. Device table, project option, receiver and pause hook are process-wide, so TearDown
 * puts them back. A test writes its settings file before Make, because the manager reads and
 * pushes it while it is being built.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "support/TempRoot.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/deliver/HDeliverPanel.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

namespace {

using Frame = std::array<uint8_t, DELIVER_FRAME_BYTES>;

int32_t g_pauses = 0;
// Stands in for the wait between two frames, so a preset push takes no real time and the number of
// waits can be checked.
void CountPause(uint32_t us) {
  EXPECT_EQ(us, 5000u);
  ++g_pauses;
}

std::vector<uint8_t> Bytes(std::initializer_list<Frame> frames) {
  std::vector<uint8_t> b;
  for (const Frame& f : frames) b.insert(b.end(), f.begin(), f.end());
  return b;
}

// The deliver device on a pseudo-terminal behind the multi-function
// board's keyboard line.
class DeliverPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(device.IsReady());
    InstallCommonTimer(&clock);
    InitTimers();
    InitInterrupts();
    HDeviceInterfaceTable::Instance().Clear();
    HDeviceInterfaceTable::Instance().Add({kMultiFunBoardClass, device.SlavePath(), "multi-function board", 0});
    // The key port takes what the line received; the test learns of it.
    HPCKeyPhy::Instance();
    // The order matters: the bytes go to the key port first, then the count rises, and the event
    // is set last. A waiter woken before the count rose would see an old total and could wait for
    // a signal that has already gone.
    HMultiFunDev::Instance().SetKeyboardReceiver([this](const uint8_t* b, int32_t n) {
      HPCKeyPhy::Instance().DeliverAux(b, n);
      deliveredBytes += static_cast<size_t>(n);
      delivered.Set();
    });
    uint8_t drop[64];
    HPCKeyPhy::Instance().DrainAux(drop, 0);
    SetDeliverPause(&CountPause);
    g_pauses = 0;
    view = new HDeliverParaView(&screen, 0, 0);
  }
  // The manager goes first, while the line, timers and interrupts it works with still exist. A
  // test that deletes it earlier must set the pointer to null, or it would be deleted twice here.
  void TearDown() override {
    delete manager;
    // The receiver from SetUp captures this fixture, so it has to be replaced before the fixture
    // dies. The plain forwarder keeps the key port fed without touching the test's counters.
    HMultiFunDev::Instance().SetKeyboardReceiver(
        [](const uint8_t* b, int32_t n) { HPCKeyPhy::Instance().DeliverAux(b, n); });
    HMultiFunDev::Instance().CloseKeyboardLine();
    HDeviceInterfaceTable::Instance().Clear();
    HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_BIO_DELIVER, 0);
    SetDeliverPause(nullptr);
    StopAllTimers();
    InitInterrupts();
    InstallCommonTimer(nullptr);
  }
  // The option is read through a process-wide object, so it has to be set before the manager is
  // constructed. With it on, construction alone already sends the eleven preset frames.
  void Make(bool enabled) {
    HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_BIO_DELIVER, enabled ? 1 : 0);
    manager = new HDeliverManager(&screen);
  }
  intptr_t Key(int32_t mail, uint16_t param = 0) { return screen.SendMail(DELIVER_MANAGER_ID, mail, param, 0); }
  // Takes frames off the line, so a later call sees only what was sent after it. A trailing
  // partial frame is dropped, which is why callers check the size before they index the result.
  std::vector<Frame> Sent(size_t frames) {
    std::vector<uint8_t> b = device.Read(frames * DELIVER_FRAME_BYTES);
    std::vector<Frame> out;
    for (size_t at = 0; at + DELIVER_FRAME_BYTES <= b.size(); at += DELIVER_FRAME_BYTES) {
      Frame f;
      std::copy_n(b.begin() + static_cast<long>(at), DELIVER_FRAME_BYTES, f.begin());
      out.push_back(f);
    }
    return out;
  }
  // The device reports; the line's reader delivers it and the key port's
  // line brings the notice to the manager.
  void DeviceReports(const std::vector<uint8_t>& bytes) {
    // The target counts on from all bytes delivered so far, and servicing starts only once the
    // whole write has arrived. Frames written together therefore meet the manager in a single
    // notice, even if the terminal hands them over in pieces.
    const size_t target = deliveredBytes + bytes.size();
    ASSERT_TRUE(device.Write(bytes));
    while (deliveredBytes < target) ASSERT_TRUE(WaitChunks(delivered)) << "nothing arrived";
    ServiceInterrupts();
    // Serviced until nothing is left to do, since one timer's work can make another due.
    while (ServiceTimers()) {
    }
  }
  std::string Shown(int32_t row) { return view->Row(row).GetValueText(); }
  void WriteIni(const std::string& text) { root.WriteFile(DELIVER_PRESET_FILE, text); }

  TempRoot root;
  PtyLine device;
  HManualCommonTimerImp clock;
  HOperationSystem::HEvent delivered{false, true};
  std::atomic<size_t> deliveredBytes{0};
  HObject screen{nullptr, 0};
  HDeliverParaView* view = nullptr;
  HDeliverManager* manager = nullptr;
};

}  // namespace

TEST(DeliverFrames, CommandValueChecksumAndDiameters) {
  // Layout by example: three fixed bytes, then 7 as the count of bytes that follow, command,
  // sub-command, the value in four bytes with the lowest first, and a checksum. 350 is 0x015E, so
  // it goes out as 5E 01 00 00. The checksum is the low byte of the sum from the command on: 5 + 0
  // + 0x5E + 0x01 = 0x64; the length is not part of it.
  EXPECT_EQ(MakeDeliverFrame(5, 0, 350), (Frame{0xFE, 0xFA, 0xAA, 7, 5, 0, 0x5E, 0x01, 0, 0, 0x64}));
  // A negative value travels as its two's complement bytes: 1 + 2 + 4 * 0xFF = 0x3FF, of which
  // 0xFF is kept.
  EXPECT_EQ(MakeDeliverFrame(1, 2, -1), (Frame{0xFE, 0xFA, 0xAA, 7, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  struct Case {
    int32_t water;
    float diameter;
  } cases[] = {{100, 5.7f}, {330, 8.0f}, {350, 8.2f}, {360, 8.2f}, {500, 9.5f}, {600, 9.9f},
               {90, 0.0f},  {105, 0.0f}, {610, 0.0f}, {700, 0.0f}};
  // Volumes below, above or between the known ones, such as 90, 610 and 105, give 0 and not a
  // neighbour's diameter.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(DeliverDiameter(c.water), c.diameter) << c.water;
  HFuncPackage items = DeliverFunctionItems();
  ASSERT_EQ(items.items.size(), 15u);
  EXPECT_EQ(items.items[2].name, "Mode");
  EXPECT_EQ(items.items[2].kind, 0x13);
  EXPECT_EQ(items.items[10].mail, DELIVER_MAIL_WATER_IN);
  for (const HFuncItem& i : items.items) EXPECT_EQ(i.receiver, DELIVER_MANAGER_ID);
}

// Wherever the screen puts the panel, its rows stand inside it, 22 pixels
// apart under the title.
TEST_F(DeliverPanel, TheRowsStandInsideThePanelWhereverItIsPlaced) {
  // A panel placed away from the origin shows whether the offset is added exactly once: with y =
  // 300 the first row belongs at 322, not at 22 or 622.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{0, 300}, std::pair{40, 120}}) {
    delete view;
    view = new HDeliverParaView(&screen, x, y);
    for (int32_t i = 0; i < HDeliverParaView::kRows; ++i) {
      EXPECT_EQ(view->Row(i).GetX(), x) << y << " row " << i;
      EXPECT_EQ(view->Row(i).GetY(), y + 22 * (i + 1)) << y << " row " << i;
      EXPECT_LE(view->Row(i).GetY() + view->Row(i).GetHeight(), y + view->GetHeight()) << y << " row " << i;
    }
    EXPECT_EQ(view->Title().GetY(), y);
    EXPECT_EQ(view->GetWidth(), 135);
    EXPECT_EQ(view->GetHeight(), 300) << "the screen layout's place";
  }
}

// Without the device the panel stays hidden when the screen shows its
// children: it would stand over the image parameters' column.
TEST(DeliverView, ShowsWithItsScreenOnlyWithTheDevice) {
  for (const bool device : {false, true}) {
    // Set before the view is built, and put back to 0 after the loop because the option outlives
    // this test.
    HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_BIO_DELIVER, device ? 1 : 0);
    {
      HObject root(nullptr, 1);
      auto* screen = new HAbstractScreen(&root, SCREEN_OBJECT_ID, 0, 0, 1368, 768);
      auto* view = new HDeliverParaView(screen, 0, 300);
      screen->Show();
      EXPECT_EQ(view->IsShown(), device);
      EXPECT_EQ(view->Row(0).IsShown(), device);
    }
    // The queue is shared by the process, so mails left from this round's objects, which are gone
    // by now, must not reach the next round.
    KernelMailQueue().Clear();
  }
  HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_BIO_DELIVER, 0);
}

TEST_F(DeliverPanel, PresetPushSendsTheSettingsInOrderAndTellsTheView) {
  // Apart from the mode, the values lie outside their ranges, and each is treated in its own way:
  // temperature 41.5 is held to 39.9, frequency index 9 falls back to 0, strength 0 rises to 1,
  // while water 700 is sent and shown as read and only the manager's own copy is held to 600.
  WriteIni("[DeliverPreset]\r\nSet Temperature=41.5\r\nMode=16\r\nFrequency=9\r\nPain Strength=0\r\nWater=700\r\n");
  Make(true);
  std::vector<Frame> sent = Sent(11);
  ASSERT_EQ(sent.size(), 11u);
  EXPECT_EQ(sent[0], MakeDeliverFrame(1, 3, 700)) << "the water volume as read";
  // The mode travels in the sub-command byte, with the value left at 0.
  EXPECT_EQ(sent[1], MakeDeliverFrame(2, 16, 0));
  EXPECT_EQ(sent[2], MakeDeliverFrame(3, 3, 2)) << "an index outside the table takes the first frequency";
  EXPECT_EQ(sent[3], MakeDeliverFrame(4, 3, 1));
  // Temperatures are sent in tenths of a degree, so 39.9 becomes 399.
  EXPECT_EQ(sent[4], MakeDeliverFrame(5, 3, 399));
  EXPECT_EQ(sent[5], MakeDeliverFrame(6, 2, 0));
  EXPECT_EQ(sent[6], MakeDeliverFrame(7, 2, 0));
  for (uint8_t c = 8; c <= 11; ++c) EXPECT_EQ(sent[c - 1], MakeDeliverFrame(c, 0, 0));
  // Eleven frames need ten pauses: one between neighbours and none at the ends.
  EXPECT_EQ(g_pauses, 10);
  EXPECT_EQ(manager->GetWater(), 600);
  EXPECT_EQ(manager->GetFrequencyIndex(), 0);
  EXPECT_EQ(Shown(3), "700");
  // 700 has no diameter in the table, so the view shows 0.0 beside the unclamped volume.
  EXPECT_EQ(Shown(4), "0.0");
  EXPECT_EQ(Shown(2), "16");
  EXPECT_EQ(Shown(5), "2");
  EXPECT_EQ(Shown(7), "39.9");
  EXPECT_EQ(Shown(6), "1");
}

TEST_F(DeliverPanel, SoftKeysSendTheirCommandsWithinTheirLimits) {
  WriteIni("[DeliverPreset]\r\nSet Temperature=39.9\r\nMode=16\r\nFrequency=4\r\nPain Strength=50\r\nWater=600\r\n");
  Make(true);
  ASSERT_EQ(Sent(11).size(), 11u);
  // The cases run in order on one manager and build on each other: strength stays at 50 on the up
  // key and so steps to 49 on the down key, and the second start key turns off what the first
  // turned on. Reordering them changes the expected frames.
  struct Case {
    int32_t mail;
    uint16_t param;
    bool sends;
    Frame frame;
  } cases[] = {
      {DELIVER_MAIL_WATER_UP, 0, false, {}},                           // at 600 ml
      {DELIVER_MAIL_MODE, 2, true, MakeDeliverFrame(2, 1, 0)},         // 16 wraps to 1
      {DELIVER_MAIL_FREQUENCY, 2, true, MakeDeliverFrame(3, 1, 2)},    // index 4 wraps to 0
      {DELIVER_MAIL_TEMP_UP, 0, true, MakeDeliverFrame(5, 1, 399)},    // held at 39.9
      {DELIVER_MAIL_PAIN_UP, 0, true, MakeDeliverFrame(4, 1, 50)},     // held at 50
      {DELIVER_MAIL_PAIN_DOWN, 0, true, MakeDeliverFrame(4, 2, 49)},
      {DELIVER_MAIL_WATER_DOWN, 0, true, MakeDeliverFrame(1, 2, 600)},
      {DELIVER_MAIL_START, 2, true, MakeDeliverFrame(6, 1, 0)},
      {DELIVER_MAIL_START, 2, true, MakeDeliverFrame(6, 2, 0)},
      {DELIVER_MAIL_PAIN_START, 2, true, MakeDeliverFrame(7, 1, 0)},
      {DELIVER_MAIL_WATER_OUT, 0, true, MakeDeliverFrame(9, 1, 0)},
      {DELIVER_MAIL_WATER_IN, 0, true, MakeDeliverFrame(8, 1, 0)},
      {DELIVER_MAIL_CLEAN, 0, true, MakeDeliverFrame(11, 1, 0)},
      {DELIVER_MAIL_MODE, 5, false, {}},  // no parameter-key command
  };
  for (const Case& c : cases) {
    Key(c.mail, c.param);
    if (c.sends) {
      std::vector<Frame> f = Sent(1);
      ASSERT_EQ(f.size(), 1u) << c.mail;
      EXPECT_EQ(f[0], c.frame) << c.mail;
    } else {
      // Earlier frames have all been read by now, so any input here would come from this key.
      EXPECT_FALSE(device.HasInput()) << c.mail;
    }
  }
  EXPECT_EQ(manager->GetWater(), 600) << "a water key waits for the device's report";
  // The parameter keys answer value, maximum, minimum and step.
  struct Answer {
    int32_t mail;
    intptr_t value, maximum, minimum;
  } answers[] = {{DELIVER_MAIL_MODE, 1, 16, 1},
                 {DELIVER_MAIL_FREQUENCY, 0, 4, 0},
                 {DELIVER_MAIL_START, 0, 16, 1},
                 {DELIVER_MAIL_PAIN_START, 1, 1, 1}};
  // These values are the state the key cases above left behind: mode 1, frequency index 0, started
  // and stopped again, pain relief still on.
  for (const Answer& a : answers) {
    EXPECT_EQ(Key(a.mail, 9), a.value) << a.mail;
    EXPECT_EQ(Key(a.mail, 76), a.maximum) << a.mail;
    EXPECT_EQ(Key(a.mail, 77), a.minimum) << a.mail;
    EXPECT_EQ(Key(a.mail, 78), 1) << a.mail;
  }
}

TEST_F(DeliverPanel, WithoutTheOptionOnlySoftKeysSend) {
  Make(false);
  EXPECT_FALSE(device.HasInput()) << "no preset push";
  // 200 idle mails are enough to pass both periodic sends, which with the option on fall on mails
  // 150 and 200.
  for (int32_t i = 0; i < 200; ++i) screen.SendMail(DELIVER_MANAGER_ID, LOOP_MAIL_IDLE_TICKS, 0, 0);
  EXPECT_FALSE(device.HasInput()) << "no periodic commands";
  Key(DELIVER_MAIL_WATER_UP);
  // No settings file was read, so the volume is still the start value 330, and the key reports it
  // with sub-command 1 for up.
  EXPECT_EQ(Sent(1), (std::vector<Frame>{MakeDeliverFrame(1, 1, 330)}));
  HFuncItem item;
  // The function items are in the catalog even though the option is off.
  GetFuncItemCatalog().Find(item, 45175);
  EXPECT_EQ(item.mail, DELIVER_MAIL_TEMP_UP);
}

TEST_F(DeliverPanel, IdleMailsSendTheSettingsFiftyAndOneHundredFiftyApart) {
  WriteIni("[DeliverPreset]\r\nSet Temperature=35.5\r\nMode=2\r\nFrequency=1\r\nPain Strength=7\r\nWater=300\r\n");
  Make(true);
  ASSERT_EQ(Sent(11).size(), 11u);
  for (int32_t i = 1; i <= 400; ++i) {
    screen.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0);
    // Strength is due at mails 150 and 350, temperature at 200 and 400. A frame sent at any other
    // mail would turn up as the wrong frame at the next due point or in the check after the loop.
    bool due = i % 200 == 0 || (i + 50) % 200 == 0;
    if (!due) continue;
    std::vector<Frame> f = Sent(1);
    ASSERT_EQ(f.size(), 1u) << i;
    EXPECT_EQ(f[0], i % 200 == 0 ? MakeDeliverFrame(5, 0, 355) : MakeDeliverFrame(4, 0, 7)) << i;
  }
  EXPECT_FALSE(device.HasInput());
}

TEST_F(DeliverPanel, ReportsSetTheManagerAndTheView) {
  Make(true);
  Sent(11);
  // Command 5: the set temperature in the high half, the measured in the low.
  DeviceReports({0xFE, 0xFA, 0xAA, 0x07, 0x05, 0x00, 0x74, 0x01, 0x5E, 0x01, 0xD9});
  // The value is 0x015E0174: the high half 0x015E is 350, so 35.0 set, and the low half 0x0174 is
  // 372, so 37.2 measured.
  EXPECT_FLOAT_EQ(manager->GetSetTemperature(), 35.0f);
  EXPECT_EQ(Shown(7), "35.0");
  EXPECT_EQ(Shown(8), "37.2");
  // Water 700: held at 600, shown as it came with no diameter.
  DeviceReports(Bytes({MakeDeliverFrame(1, 0, 700)}));
  EXPECT_EQ(manager->GetWater(), 600);
  EXPECT_EQ(Shown(3), "700");
  EXPECT_EQ(Shown(4), "0.0");
  // Two frames back to back are both taken; a third at offset 22 is not
  // looked at in the same notice.
  DeviceReports(Bytes({MakeDeliverFrame(6, 0, 1), MakeDeliverFrame(7, 9, 2), MakeDeliverFrame(2, 0, 9)}));
  // In a report the state is in the value, 1 for on and 2 for off. The mode frame was third in
  // this notice, so the mode keeps its value.
  EXPECT_TRUE(manager->IsStarted());
  EXPECT_FALSE(manager->IsPainStarted());
  EXPECT_EQ(Shown(0), "On");
  EXPECT_EQ(Shown(1), "Off");
  EXPECT_EQ(manager->GetMode(), 0) << "as the missing settings file left it";
  // A frequency from the table moves the index; one not in it does not.
  DeviceReports(Bytes({MakeDeliverFrame(3, 0, 50)}));
  EXPECT_EQ(manager->GetFrequencyIndex(), 3);
  DeviceReports(Bytes({MakeDeliverFrame(3, 0, 7)}));
  EXPECT_EQ(manager->GetFrequencyIndex(), 3);
  // The view shows the reported frequency even when the table has no index for it.
  EXPECT_EQ(Shown(5), "7");
}

// The device's reports and the panel's keys come in on lines of their own:
// the manager taking its reports leaves the panel's protocol port its line.
TEST_F(DeliverPanel, ThePanelKeepsItsLineWhileTheDeviceReports) {
  struct KeyApp : HObject {
    using HObject::HObject;
    void OnMail(HMessage& m) override { mails += m.mailId == 565; }
    int32_t mails = 0;
  } keyApp(&screen, 336);
  // Bound before the manager exists, so a manager that claimed this line on construction or
  // released it on destruction would show up in the mail count.
  InstallInterrupt(KEY_PORT_DATA_LINE, 0, 336, 565, 0, 0);
  Make(true);
  Sent(11);
  DeviceReports({0xFE, 0xFA, 0xAA, 0x07, 0x05, 0x00, 0x74, 0x01, 0x5E, 0x01, 0xD9});
  EXPECT_FLOAT_EQ(manager->GetSetTemperature(), 35.0f);
  EXPECT_EQ(keyApp.mails, 0) << "the device's bytes are not the panel's";
  const auto deliverLines = [] {
    ServiceInterrupts();
    while (ServiceTimers()) {
    }
  };
  HPCKeyPhy::Instance().OnReceive(std::vector<uint8_t>{0xAA}.data(), 1);
  deliverLines();
  EXPECT_EQ(keyApp.mails, 1);
  // The key port outlives the test, so the byte is removed before it can reach a later one.
  HPCKeyPhy::Instance().ReceiveRing().Clear();
  delete manager;
  // TearDown deletes this pointer again, so it must be null.
  manager = nullptr;
  RaiseInterrupt(KEY_PORT_DATA_LINE);
  deliverLines();
  EXPECT_EQ(keyApp.mails, 2) << "the manager's end left the panel's line bound";
}

TEST_F(DeliverPanel, BadFramesAndFloodsAreSkippedWithinTheBuffer) {
  Make(true);
  Sent(11);
  Frame bad = MakeDeliverFrame(2, 0, 5);
  bad[10] ^= 1;  // checksum
  Frame longer = MakeDeliverFrame(2, 0, 6);
  // The checksum does not cover the length, so it still matches here and only the length can give
  // the frame away.
  longer[3] = 200;  // a length that runs past what was received
  std::vector<uint8_t> shortFrame = {0xFE, 0xFA, 0xAA, 0x02, 0x04, 0x04};  // good sum, too short for a value
  std::vector<uint8_t> bytes = Bytes({bad});
  bytes.insert(bytes.end(), shortFrame.begin(), shortFrame.end());
  DeviceReports(bytes);
  // Sent in a notice of its own, so it stands at the start of the buffer and is not hidden behind
  // the bad frames before it.
  DeviceReports(Bytes({longer}));
  EXPECT_EQ(manager->GetMode(), 0);
  // The settings file is missing, so strength was read as 0 and raised to the minimum 1; the short
  // frame for command 4 left it there.
  EXPECT_EQ(manager->GetStrength(), 1);
  // More than the buffer holds: the first frames are taken, the rest is
  // dropped without running past the buffer.
  std::vector<uint8_t> flood = Bytes({MakeDeliverFrame(4, 0, 9)});
  // The filler never matches the first byte of a frame, so only the leading frame can change the
  // strength.
  flood.resize(3000, 0x55);
  DeviceReports(flood);
  EXPECT_EQ(manager->GetStrength(), 9);
  uint8_t rest[16];
  EXPECT_EQ(HPCKeyPhy::Instance().DrainAux(rest, sizeof rest), 0) << "the queue was emptied";
  // A strength the device reports as any number still steps within 1 to 50.
  DeviceReports(Bytes({MakeDeliverFrame(4, 0, 0x7FFFFFFF)}));
  // The reported number is the largest a signed 32-bit value holds, so adding the step before
  // limiting it would overflow; the key has to answer with 50.
  Key(DELIVER_MAIL_PAIN_UP);
  EXPECT_EQ(Sent(1), (std::vector<Frame>{MakeDeliverFrame(4, 1, 50)}));
}

TEST_F(DeliverPanel, SaveAndResetKeepTheSettingsInTheIniFile) {
  WriteIni("[DeliverPreset]\r\nSet Temperature=34.95\r\nMode=3\r\nFrequency=2\r\nPain Strength=5\r\nWater=250\r\n");
  Make(true);
  Sent(11);
  Key(DELIVER_MAIL_FREQUENCY, 2);  // index 3
  Sent(1);
  Key(DELIVER_MAIL_SAVE);
  const std::string text = root.ReadFile(DELIVER_PRESET_FILE);
  EXPECT_NE(text.find("Frequency=3\r\n"), std::string::npos) << text;
  // 34.95 has no exact float; the nearest one prints as 34.950001 with six decimals.
  EXPECT_NE(text.find("Set Temperature=34.950001\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Water=250\r\n"), std::string::npos) << text;
  // Reset pushes the file again, then its own command.
  WriteIni("[DeliverPreset]\r\nMode=5\r\n");
  Key(DELIVER_MAIL_RESET);
  // Eleven preset frames and the reset command itself make twelve, with command n of the push at
  // index n - 1.
  std::vector<Frame> sent = Sent(12);
  ASSERT_EQ(sent.size(), 12u);
  EXPECT_EQ(sent[1], MakeDeliverFrame(2, 5, 0));
  EXPECT_EQ(sent[0], MakeDeliverFrame(1, 3, 0)) << "a missing key reads as 0";
  EXPECT_EQ(sent[11], MakeDeliverFrame(10, 1, 0));
  // The device was sent the 0 that was read, while the manager's copy is raised to the lowest
  // volume, 100.
  EXPECT_EQ(manager->GetWater(), 100);
}
