#pragma once
// The screen savers: a black view over the whole screen on the topmost
// layer, with a timer that moves what it shows. The motion-logo saver shows
// the configured screen-saver picture (a grey block without one) at a random
// place. Application thread only.
#include <cstdint>
#include <memory>
#include <random>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HRectView.h"


class HScreenSaver;

class HScreenSaverTimer : public HInterrupt {
 public:
  explicit HScreenSaverTimer(HScreenSaver* saver) : m_saver(saver) {}
  void OnInterrupt() override;

 private:
  HScreenSaver* m_saver;
};

class HScreenSaver : public HRectView {
 public:
  // Covers the screen from the last place among the layer's children, so it
  // paints over everything else.
  explicit HScreenSaver(HObject* topmostLayer);
  ~HScreenSaver() override;
  const char* GetClassName() const override { return "HScreenSaver"; }
  void Paint(HPainter& painter) override;
  virtual void Step() = 0;
  // From now on every period (microseconds) moves the picture once.
  void StartTimer(uint32_t periodMicroseconds);
  bool IsTimerRunning() const { return m_timer.IsActive(); }

 private:
  HScreenSaverTimer m_timer;
};

class HMotionLogoScreenSaver : public HScreenSaver {
 public:
  explicit HMotionLogoScreenSaver(HObject* topmostLayer);
  const char* GetClassName() const override { return "HMotionLogoScreenSaver"; }
  void Paint(HPainter& painter) override;
  void Step() override;
  const HImage& GetPicture() const { return m_picture; }
  int32_t GetPictureX() const { return m_x; }
  int32_t GetPictureY() const { return m_y; }

 private:
  // 0 to 32767, as the picture's place is scaled from.
  int32_t NextRandom();

  HImage m_picture;
  int32_t m_x = 0;
  int32_t m_y = 0;
  std::minstd_rand m_random;
};
