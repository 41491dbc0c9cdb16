#pragma once
// What the back end builds the anatomical M trace from: the sampling points
// along the AM lines (480 of (scan line, sample), -1 outside the scan or in
// a gap), the B image they are taken from and the trace's timing values.
// Each setter marks the values changed only when it changes something;
// an apply request hands the changed values on. Set on the application
// thread, read by the imaging threads under the store's lock.
#include <array>
#include <cstdint>
#include <mutex>

struct HAMSamplePoint {
  float line = 0;
  float sample = 0;
};

class HAMSamplingParams {
 public:
  static constexpr int32_t kPoints = 480;
  using Points = std::array<HAMSamplePoint, kPoints>;
  static HAMSamplingParams& GetInstance();

  void SetSpeedValue(int32_t value);
  void SetSourceImage(int32_t image);
  void SetScaleValue(float value);
  void SetRangeValues(int32_t first, int32_t last);
  void SetFrozenRange(int32_t first, int32_t last);
  void SetPointCount(int32_t count);
  // Points within 0.0001 of the stored ones change nothing.
  void SetPoints(const Points& points);
  // The same points in the colour lines' own (line, sample) coordinates,
  // where the colour overlay of the trace is taken from.
  void SetColourPoints(const Points& points);
  void SetReviewFlag(bool on);
  void SetLineTiming(float frameRate, int32_t periodMs);
  // The B frames' rate alone (the transmitter), and the time between two
  // trace lines alone (the strip's sweep speed, ms a column).
  void SetFrameRate(float frameRate);
  void SetLinePeriod(int32_t periodMs);
  // The values go to the anatomical M record, where the trace's builder
  // takes its sample line from (marked changed only when the line moved);
  // the flag is cleared.
  void Apply();

  struct Values {
    int32_t speed = 0, sourceImage = -1, rangeFirst = 0, rangeLast = 0, frozenFirst = 0, frozenLast = 0;
    int32_t pointCount = 0;
    float scale = 0;
    // The B frames' rate and the time between two trace lines (ms): the
    // lines a frame interval gives.
    float frameRate = 50.0f;
    int32_t linePeriod = 8;
    bool review = false;
    Points points{};
    Points colourPoints{};
  };
  Values Get() const;
  int32_t GetPointCount() const;
  // The B area the lines are taken from, 0 before any was given: each
  // area's trace keeps to an engine channel of its own.
  int32_t SourceChannel() const;
  bool IsChanged() const;
  int32_t AppliedCount() const;
  // Back to a fresh start (tests, a new imaging start).
  void Reset();

 private:
  HAMSamplingParams() = default;
  template <class T>
  void Put(T Values::*field, T value);
  void PutPoints(Points Values::*field, const Points& points);
  mutable std::mutex m_lock;
  Values m_values;
  bool m_changed = false;
  int32_t m_applied = 0;
};
