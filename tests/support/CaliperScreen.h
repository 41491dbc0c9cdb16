#pragma once
// A small headless screen for calipers: a 200 x 150 image region at 0.1 mm
// a pixel, the pointer manager on it, and rulers measured on it by setting
// their points in turn.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "support/TempRoot.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include "zivudid/component/measure/presets/HBorderContour.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

class CaliperScreenView : public HRulerView {
 public:
  HRect GetImageRegion() override { return HRect(0, 0, 200, 150); }
  float GetMmPerPixel() override { return 0.1f; }
};

class CaliperScreen : public ::testing::Test {
 protected:
  CaliperScreen() {
    HDrvSymbol::Instance().ResetToHostDefaults();
    ResetObjectIds();
    owner = new HObject(nullptr, 1);
    screen = new HAbstractScreen(owner, SCREEN_OBJECT_ID, 0, 0, 200, 150);
    frame = new HFrameDevice(7);
    screen->AttachDevice(frame);
    new HMouseResManager(screen, screen);
    screen->Show();
  }
  ~CaliperScreen() override {
    delete owner;
    delete frame;
    KernelMailQueue().Clear();
    ResetObjectIds();
  }
  // A ruler of the method with the points set in turn (key: reference).
  std::unique_ptr<HRuler> Measured(int32_t method, const std::vector<HPoint>& sets, int32_t reference = 0) {
    HRulerRequest r;
    r.methodCode = method;
    r.reference = reference;
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen, measuredOn, r));
    for (HPoint p : sets) {
      ruler->MoveTo(p.x, p.y);
      ruler->SetPoint(p.x, p.y);
    }
    return ruler;
  }
  TempRoot root;
  CaliperScreenView view;
  // The view the rulers of Measured measure on.
  HRulerView* measuredOn = &view;
  HObject* owner;
  HAbstractScreen* screen;
  HFrameDevice* frame;
};

// How an imaging side may spoil a border it still says yes to: cut to keep
// points (none: kept whole) or with no point marked found.
struct SpoiledBorder {
  const char* name;
  int32_t keep;
  bool unmarked;
  void Apply(HBorderContour& contour) const {
    if (keep >= 0) contour.points.resize(static_cast<size_t>(keep));
    if (unmarked)
      for (HBorderPoint& p : contour.points) p.valid = 0;
  }
};
inline constexpr SpoiledBorder kWholeBorder{"whole", -1, false};
inline constexpr SpoiledBorder kSpoiledBorders[] = {{"two points", 2, false}, {"no points", 0, false}, {"none found", -1, true}};
