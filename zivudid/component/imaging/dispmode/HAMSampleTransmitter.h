#pragma once
// Turns the AM lines of the current area's anatomical M image into the
// back end's sampling list: 480 points of (scan line, sample) along the
// lines that are on and included, 10 gap points (-1, -1) between two lines,
// with the trace's timing values beside them. The anatomical M display
// modes enable it while they show; a change of the lines sends the list
// again. In review the back end gets a blank list. Each anatomical M state
// has one; while enabled it listens to the AM images' line changes.
// Application thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"

class HAnatomicMMarkModel;
class HAnatomicMMarkModelPack;
class HCoordiConvert;
class HDispModeContext;

namespace AMSampling {
constexpr int32_t kGap = 10;
// 50 frames a second until the B picture has a rate.
constexpr float kDefaultFrameRate = 50.0f;
// The engine's sweep speed (ms a column) of the AM image's speed index.
constexpr int32_t kSpeedTable[] = {0, 4, 8, 16};
// count points evenly spaced from the upper end of the line to the lower
// one, both ends included, as scan coordinates (-1 outside the scan). The
// line's x counts from the centre column of `placed` (the B scan the line
// was drawn on; convert itself when null), so the colour lines' own
// coordinates of the same points can be had through their geometry.
void SampleStraightLine(const HAnatomicMMarkModel& line, int32_t count, HCoordiConvert& convert,
                        std::vector<HAMSamplePoint>& out, const HCoordiConvert* placed = nullptr);
// The list of a line set: every line on and included (only the active one
// when solo), each with (480 - (n - 1) x 10) / n points, the gap between
// them; entries past the list repeat its last point, (0, 0) when empty.
using LineSampler = std::function<void(const HAnatomicMMarkModel&, int32_t, std::vector<HAMSamplePoint>&)>;
HAMSamplingParams::Points BuildList(const HAnatomicMMarkModelPack& set, const LineSampler& sample);
// 1000 / speed x (last - first) / (frames - 1); 0 when that has no value.
float FrozenScale(int32_t speed, int32_t first, int32_t last, int32_t frames);
}  // namespace AMSampling

class HAMSampleTransmitter {
 public:
  // The context gives the current area and the frozen state; the images
  // come from its resource.
  explicit HAMSampleTransmitter(HDispModeContext& context) : m_context(&context) {}
  ~HAMSampleTransmitter();
  HAMSampleTransmitter(const HAMSampleTransmitter&) = delete;
  HAMSampleTransmitter& operator=(const HAMSampleTransmitter&) = delete;
  void SetSuspended(int32_t value) { m_suspended = value; }
  void SetReview();
  void ClearReview();
  void Enable();
  void Disable();
  bool IsEnabled() const { return m_enabled != 0; }
  void Send();
  void Resend();
  // Frozen lines new to the trace's cine (a stored cine brought back): each
  // is sampled along the lines from the pictures it names, changed or not.
  void SampleStoredLines();

 private:
  void SendLines();
  void SendBlank();
  // The values go to the trace's builder.
  void Apply();
  // Steps common to both lists; false without the area's images.
  bool SendCommon(float& scale);

  HDispModeContext* m_context;
  int32_t m_suspended = 0;
  uint8_t m_review = 0;
  uint8_t m_enabled = 0;
};
