#pragma once
// A whole running program whose screen is composed on a headless display,
// as the live-imaging tests look at it: the picture goes to the screen's
// main layer, which needs a display.
#include <gtest/gtest.h>

#include <cstdint>

#include "AppFixture.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"

class LiveDisplayFixture : public AppFixture {
 protected:
  explicit LiveDisplayFixture(void (*prepare)(const TempRoot& root)) : AppFixture(prepare) {
    started = StartDisplay(&presenter);
  }
  ~LiveDisplayFixture() override {
    app->ReleaseUiSources();
    if (started) StopDisplay();
  }
  // The loop's idle ticks come from the tick timer while one of these
  // lives; it stops with the case, as later cases' screens are read
  // without it.
  struct TickTimer {
    TickTimer() : started(KernelStartDisplayTimer() == 0) {}
    ~TickTimer() { KernelStopDisplayTimer(); }
    bool started;
  };
  // A function key pressed as the panel presses it, times over, the loop
  // run after each.
  void Press(int32_t function, int32_t times = 1) {
    HObject sender;
    for (int32_t i = 0; i < times; ++i) {
      PressFunctionKey(sender, function);
      Pump();
    }
  }
  // The program started in B; rect becomes the first B image's picture
  // rectangle on the screen.
  void ExpectBImaging(HViewRect& rect) {
    ASSERT_TRUE(started);
    Pump();
    ASSERT_EQ(Mode(), 0x1101) << "B imaging";
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
    ASSERT_GT(rect.Width(), 0);
  }
  HHeadlessPresenter presenter;
  bool started = false;
};
