// The live imaging situation the key presets are asked with: the frozen
// flag, the scan mode and the image menu's state become a context and a
// state, the installation takes away what it cannot serve, and the image
// serving a context tells the probe type.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "WidgetHarness.h"
#include "zivudid/application/Gui/HKeyPresetQuery.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDriver.h"
#include "zivudid/application/periapp/driver/HSimSpiFlash.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

// Answers one mail (with its parameter, when one is given) by a value.
class Answerer : public HObject {
 public:
  Answerer(HObject* parent, int32_t id) : HObject(parent, id) {}
  void OnMail(HMessage& r) override {
    auto it = answers.find({r.mailId, r.param});
    if (it == answers.end()) it = answers.find({r.mailId, -1});
    if (it != answers.end()) r.result = it->second;
  }
  std::map<std::pair<int32_t, intptr_t>, intptr_t> answers;
};

// An image's own query face that reports a probe shape.
class ShapeProxy : public HImgQueryProxy {
 public:
  explicit ShapeProxy(uint8_t shape) : HImgQueryProxy(nullptr), m_shape(shape) {}
  int32_t GetProbeId() const override { return 0; }
  uint8_t GetProbeType() const override { return m_shape; }
  int32_t GetAcousticPower() const override { return 0; }

 private:
  uint8_t m_shape;
};

class KeyPresetQuery : public WidgetHarness {
 protected:
  Answerer* Make(int32_t id) { return new Answerer(App(), id); }
  void Situation(int32_t menu, int32_t scan, bool frozen, bool volume, bool physio) {
    presets->answers[{MAIL_IMAGING_STOPPED, -1}] = frozen ? 1 : 0;
    scanMode->answers[{HParaCtrl::kScanModeMail, 9}] = scan;
    menuCtrl->answers[{MAIL_IMG_MENU_STATE, -1}] = menu;
    install->answers[{MAIL_INSTALL_VOLUME, 24}] = volume ? 1 : 0;
    install->answers[{MAIL_INSTALL_PHYSIO, 24}] = physio ? 1 : 0;
  }
  Answerer* presets = Make(PRESET_MANAGER_ID);
  Answerer* scanMode = Make(SCAN_MODE_PARAMETER_ID);
  Answerer* menuCtrl = Make(IMG_MENU_CTRL_ID);
  Answerer* install = Make(INSTALL_PRESET_SERVER_ID);
};

TEST_F(KeyPresetQuery, TheLiveSituationBecomesTheContextAndStateTheHardwareCanServe) {
  const struct {
    int32_t menu, scan;
    bool frozen, volume, physio;
    HKeyPresetContext expected;
  } cases[] = {
      {1, 0, false, false, false, {0, 1}},   // B live
      {1, 0, true, false, false, {0, 2}},    // B frozen
      {1, 1, false, false, false, {0, 2}},   // a scan mode outside B's group
      {3, 5, true, false, false, {4, 2}},    // PW frozen
      {3, 5, false, false, false, {4, 1}},
      {7, 3, false, false, false, {2, 1}},   // colour in group C
      {30, 0, false, false, false, {0, 1}},  // 4D without the volume hardware
      {30, 0, false, true, false, {29, 1}},
      {25, 0, true, false, false, {0, 1}},   // physio without the module
      {25, 0, true, false, true, {34, 1}},
      {0, 0, true, true, true, {0, 1}},      // no image menu answers
      {37, 0, true, true, true, {0, 1}},
  };
  for (const auto& c : cases) {
    Situation(c.menu, c.scan, c.frozen, c.volume, c.physio);
    EXPECT_EQ(QueryCurrentContext(*App()), c.expected)
        << "menu " << c.menu << " scan " << c.scan << " frozen " << c.frozen << " volume " << c.volume;
  }
}

// CW live is its context while the front end's board answers a CW board's
// version (or no board device is open, as with a USB probe), and falls back
// to B live when the board's CW version register reads all ones.
TEST_F(KeyPresetQuery, WithoutACwBoardCwFallsBackToB) {
  Situation(5, 4, false, false, false);
  EXPECT_EQ(QueryCurrentContext(*App()), (HKeyPresetContext{6, 1})) << "no board device";
  HSimBackboneBoard board;
  InstallBoardDriver(&board);
  HBackboneDev::Instance().ResetForTests();
  ASSERT_TRUE(HBackboneDev::Instance().Open());
  for (const uint32_t version : {0x35u, 0xFFFFFFFFu}) {
    ASSERT_TRUE(HBackboneDev::Instance().WriteRegs(HFeParamFacade::kCwBoardVersionRegister, &version, 1));
    const HKeyPresetContext expected = version == 0xFFFFFFFFu ? HKeyPresetContext{0, 1} : HKeyPresetContext{6, 1};
    EXPECT_EQ(QueryCurrentContext(*App()), expected) << std::hex << version;
  }
  InstallBoardDriver(nullptr);
  HBackboneDev::Instance().ResetForTests();
}

TEST_F(KeyPresetQuery, TheImageServingTheContextTellsTheProbeType) {
  ShapeProxy convex(1), phased(2), unknown(3);
  Answerer* bSide = Make(B_TRANSMITTER_ID);
  Answerer* mSide = Make(3795);
  Answerer* pw = Make(PW_TRANSMITTER_ID);
  Answerer* displayMode = Make(DISP_MODE_CONTEXT_ID);
  bSide->answers[{IMG_MAIL_QUERY_PROXY, IMG_PROXY_OWN}] = reinterpret_cast<intptr_t>(&convex);
  mSide->answers[{IMG_MAIL_QUERY_PROXY, IMG_PROXY_OWN}] = reinterpret_cast<intptr_t>(&phased);
  pw->answers[{IMG_MAIL_QUERY_PROXY, IMG_PROXY_OWN}] = reinterpret_cast<intptr_t>(&unknown);
  const struct {
    int32_t context, displayMode, expected;
  } cases[] = {
      {0, 0, 2},        // B: the B side's convex probe
      {1, 0, 4},        // M: the M side's image
      {2, 0, 2},        // colour on the B side
      {2, 0x2001, 4},   // colour in a mode that shows it on the M side
      {18, 0xC013, 4},
      {19, 0xC014, 2},
      {4, 0, 0},        // a shape that names no probe type
  };
  for (const auto& c : cases) {
    displayMode->answers[{DISP_MODE_MAIL_CODE, -1}] = c.displayMode;
    EXPECT_EQ(QueryProbeType(*App(), c.context), c.expected) << c.context << " in " << c.displayMode;
  }
  EXPECT_EQ(ProbeTypeOfShape(0), kProbeTypeLinear);
  EXPECT_EQ(ProbeTypeOfShape(-1), 0);
}

}  // namespace
