#pragma once
// The contrast stopwatch's view (object 3862) on the imaging screen: the
// clock time the stopwatch started at and the minutes and seconds since,
// shown while it runs. Its controller tells it each; it keeps no time of
// its own. Application thread only.
#include <cstdint>

#include "zivudid/component/imaging/image/HContrastTimerCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HContrastTimerView : public HColorChangableWidget {
 public:
  static constexpr int32_t kObjectId = HContrastTimerCtrl::kViewId;
  static constexpr int32_t kLabelWidth = 80, kLabelHeight = 20;
  // x, y: the start label's place; currentX: the elapsed label's.
  HContrastTimerView(HObject* parent, int32_t x, int32_t y, int32_t currentX);
  const char* GetClassName() const override { return "HContrastTimerView"; }
  void OnMail(HMessage& record) override;
  bool CanShow() override;

  const char* GetStartText() { return m_start->GetText(); }
  const char* GetElapsedText() { return m_elapsed->GetText(); }
  bool IsRunning() const { return m_running != 0; }

  // "mm:ss", minutes past an hour counted on; a negative time is 0.
  static void FormatElapsed(int32_t milliseconds, char (&text)[16]);
  // "hh:mm:ss" of a time of day.
  static void FormatClock(int32_t milliseconds, char (&text)[16]);

 private:
  HColorChangableWidget* m_start = nullptr;
  HColorChangableWidget* m_elapsed = nullptr;
  uint8_t m_running = 0;
};
