#pragma once
// The one-key optimisation of the PW (and tissue velocity) scale and base
// line: the scale is opened wide, the base line centred, the spectrum
// measured, and the scale and base line then set from the measured peak and
// its position; a spectrum shift outside its band is measured once more and
// set. The levels' highest velocities come from the front end (highest level
// first); the scale, base-line and shift parameters are set by mail.
//
// Measurements run on the time-line thread while the application goes on:
// the optimiser asks for one and carries on when its result is handed in,
// so the screen keeps drawing while the spectrum is collected.
#include <cstdint>
#include <functional>

// One measurement of the live spectrum over a short window.
struct HAutoZivudidMeasurement {
  bool failed = true;    // nothing could be measured (no flow in the gate)
  bool found = false;    // the flow's peak lies inside the scale measured with
  float peak = 0;        // the peak velocity (the scale velocities' unit)
  int32_t position = 0;  // the base line's position, 0..255 of the display
  bool exact = false;    // the position is taken as it is, not rounded up
  int32_t shift = 0;     // the value the spectrum's shift parameter should take
};

class HAutoZivudidScale {
 public:
  static constexpr int32_t kLevels = 30;
  static constexpr int32_t kPwMode = 0, kTdiMode = 2;
  static constexpr float kPwTopVelocity = 16000, kTdiTopVelocity = 3300;
  // The parameters the optimisation sets, by object and mail (the base line
  // and the shift of the ordinary and the tissue set), and the screen's
  // refresh between its steps: the imaging tree names them.
  struct Targets {
    int32_t scaleObject = 0, scaleMail = 0;
    int32_t baseLineObject = 0, baseLineMail[2] = {}, shiftMail[2] = {};
    int32_t screenObject = 0, refreshMail = 0;
  };
  // The shift is left alone inside this band; set values stop at the top.
  static constexpr int32_t kShiftLow = 13, kShiftHigh = 20, kShiftMax = 31;

  // Asks for a measurement of the live spectrum in the mode; its result
  // comes back through OnMeasured (a request that cannot run hands in a
  // failed one). Sends a mail (object, mail, parameter, data) and answers it.
  using Request = std::function<void(int32_t mode)>;
  using Send = std::function<intptr_t(int32_t object, int32_t mail, uint16_t param, intptr_t data)>;

  static HAutoZivudidScale& GetInstance();
  void SetVelocities(const float* values, int32_t count);
  // The highest velocity of a scale level (0 outside the levels).
  float Velocity(int32_t level) const;
  void Clear();
  int32_t GetMode() const { return m_mode; }
  void Install(Request request, Send send, const Targets& targets);
  // Starts an optimisation in mode 0 (PW) or 2 (tissue velocity); false
  // when the mode has none or one is running.
  bool Start(int32_t mode);
  // A measurement is asked for and not yet handed in.
  bool Waiting() const { return m_step != Step::kIdle; }
  void OnMeasured(const HAutoZivudidMeasurement& m);
  // How the last optimisation ended: whether the scale and base line were
  // set from a measurement, and the level and base line it set then.
  bool LastSucceeded() const { return m_succeeded; }
  int32_t LastLevel() const { return m_lastLevel; }
  int32_t LastBaseLine() const { return m_lastBaseLine; }

  // The scale level whose velocity first covers v (limited to 0..16000),
  // counting from the highest stored velocity down.
  int32_t LevelFor(float velocity) const;
  // The base-line value of a measured position: eighths of the display,
  // rounded up unless the position is exact.
  static int32_t BaseLineValue(int32_t position, bool exact);

 private:
  enum class Step { kIdle, kFirst, kSecond, kShift };
  bool Active() const { return m_mode == kPwMode || m_mode == kTdiMode; }
  size_t Set() const { return m_mode == kTdiMode ? 1 : 0; }
  intptr_t Mail(int32_t object, int32_t mail, uint16_t param, intptr_t data);
  void SetScaleFor(float velocity);
  void Refresh();
  void Ask(Step step);
  void Finish(bool ok, const HAutoZivudidMeasurement& m);

  int32_t m_mode = -1;
  float m_velocities[kLevels] = {};
  Step m_step = Step::kIdle;
  bool m_succeeded = false;
  int32_t m_lastLevel = -1, m_lastBaseLine = -1;
  Request m_request;
  Send m_send;
  Targets m_targets;
};
