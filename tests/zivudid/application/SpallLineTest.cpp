// The external device's text on the multi-function board's serial line: a
// pseudo-terminal stands behind the line; the spall line measured on the
// small caliper screen arrives there whole, at 1200 baud.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "support/CaliperScreen.h"
#include "zivudid/application/HShellServices.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"
#include "zivudid/component/measure/calipers/HRulerSpall.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {

// Single-B display, and the B view's reference point at (200, 100).
class WideSpallView : public HRulerView {
 public:
  HRect GetImageRegion() override { return HRect(0, 0, 300, 200); }
  float GetMmPerPixel() override { return 0.1f; }
  int32_t GetDisplayModeCode() override { return 4353; }
  bool GetReferencePoint(HPoint& p) override {
    p = HPoint(200, 100);
    return true;
  }
};

class SpallLine : public CaliperScreen {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(device.IsReady());
    HDeviceInterfaceTable::Instance().Clear();
    // The pseudo-terminal's slave path is entered under the board's class, so looking up the board
    // leads to this test's line.
    HDeviceInterfaceTable::Instance().Add({kMultiFunBoardClass, device.SlavePath(), "multi-function board", 0});
    GetMeasSerialOutputHolder().Set(NewMultiFunSerialOutput());
  }
  void TearDown() override {
    // The output holder, the board object and the device table outlive the test, so each is reset
    // here while the pseudo-terminal still exists.
    GetMeasSerialOutputHolder().DeleteHeld();
    HMultiFunDev::Instance().CloseKeyboardLine();
    HDeviceInterfaceTable::Instance().Clear();
  }
  PtyLine device;
  WideSpallView wide;
};

TEST_F(SpallLine, TheLinesPartsArriveOnTheBoardsSerialLineAt1200Baud) {
  HRulerRequest r;
  r.methodCode = 90;
  std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, &wide, r));
  ASSERT_NE(ruler, nullptr);
  // The cast is unchecked: it relies on method code 90 producing a spall ruler.
  auto* spall = static_cast<HRulerSpall*>(ruler.get());
  spall->Press();
  ruler->MoveTo(180, 150);
  spall->Press();
  ASSERT_TRUE(ruler->IsFinished());
  // From the reference point (200, 100) to (180, 150) is 20 pixels across and 50 down; at 0.1 mm
  // per pixel that gives 2.00 and 5.00.
  const std::string text = "X/0/2.00/5.00/0/Z";
  // Asks for 18 bytes where 17 are expected, so a terminating zero sent along would show up in the
  // comparison.
  const std::vector<uint8_t> got = device.Read(text.size() + 1, 500);
  EXPECT_EQ(std::string(got.begin(), got.end()), text) << "the text alone, without its terminating zero";
  // Line settings belong to the terminal, not to a descriptor, so a second open sees the speed
  // already set.
  const int slave = open(device.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  close(slave);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));
}

}  // namespace
