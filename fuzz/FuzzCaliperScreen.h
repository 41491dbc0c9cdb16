#pragma once
// A small headless screen that calipers draw on (200 x 150 pixels at 0.1 mm
// a pixel), made once per process: the fuzz targets and the seed writer
// make and restore rulers on it.
#include "src/kernel/HObject.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"

class FuzzCaliperView : public HRulerView {
 public:
  HRect GetImageRegion() override { return HRect(0, 0, 200, 150); }
  float GetMmPerPixel() override { return 0.1f; }
  // A time axis, so that the rulers of time-line images are made too.
  float GetMsPerPixel() override { return 4.0f; }
};

struct FuzzCaliperScreen {
  HObject* owner = new HObject(nullptr, 1);
  HAbstractScreen* screen = new HAbstractScreen(owner, SCREEN_OBJECT_ID, 0, 0, 200, 150);
  HFrameDevice* frame = new HFrameDevice(7);
  FuzzCaliperView view;
  FuzzCaliperScreen() {
    screen->AttachDevice(frame);
    new HMouseResManager(screen, screen);
    screen->Show();
  }
  static FuzzCaliperScreen& Get() {
    static FuzzCaliperScreen* s = new FuzzCaliperScreen;  // lives to the process's end
    return *s;
  }
};
