#pragma once
// The B scan parameter block: every front-end value of B-mode scanning, one
// parameter object each, created in the order in which broadcasts and
// restores reach them. The members whose whole behaviour is their limits
// and one front-end setter are here; the depth has a file of its own.
#include <array>
#include <cstdint>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HFloatParameter.h"
#include "zivudid/application/UltraSys/Para/HHeldDataParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

class HBScanPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3614;
  explicit HBScanPara(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HBScanPara"; }
};

class HAPower : public HDataParameter {
 public:
  explicit HAPower(HObject* parent);
  void Apply() override;
};

class HParamToStr;

class HTSI : public HDataParameter {
 public:
  explicit HTSI(HObject* parent);
  void Apply() override;
  // The translated name of each tissue setting; one shared converter.
  static const HParamToStr& UToStr();
};

// The B transmit frequency: an entry of the probe's six (three fundamental,
// then three harmonic), of those the probe has. Contrast imaging keeps an
// index of its own (its set 1, the top entry), ordinary imaging set 0 (all
// six); each set's range ends below the first entry the probe lacks. A
// value that lands on a missing entry moves to the nearest one the probe
// has, first the way the step went. No index outside the six is taken.
class HBProbeFrq : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3633, kMailId = 24406, kTargetMailId = 1951;
  // Both answer whether the probe has a harmonic entry.
  static constexpr int32_t kHarmonicMail = B_THI_MAIL, kHarmonicItemMail = 24500;
  // The index of each set (also the preset's mails for them).
  static constexpr int32_t kOrdinaryIndexMail = 24497, kContrastIndexMail = 24499;
  static constexpr int32_t kEntries = 6, kContrastScanMode = 16;
  explicit HBProbeFrq(HObject* parent);
  // Op 79 answers the frequency in Hz.
  void OnMail(HMessage& record) override;
  void SetValue(int32_t v) override;
  void StepUp() override;
  void StepDown() override;
  void StepUpBy(int32_t n) override;
  void StepDownBy(int32_t n) override;
  void Clamp(int32_t& v) override;
  void ResetToDefault() override;
  void Recalculate() override;
  // The entries of the current set the probe has (no frequency list).
  void BuildValueList(HMessage& record) override;
  void Apply() override;
  bool HarmonicAvailable() const { return m_harmonic; }

 private:
  enum Direction : int32_t { kUpward = 0, kDownward = 1 };
  bool Available(int32_t index) const { return index >= 0 && index < kEntries && m_flags[index] == 1; }
  static int32_t SetOfScanMode();
  // A step taken the way it goes; the search goes down again after it.
  template <typename Step>
  void Stepping(Direction d, Step step) {
    m_direction = d;
    step();
    m_direction = kDownward;
  }
  std::array<float, kEntries> m_table{};
  // Until a probe's table is read every entry counts as there.
  std::array<uint8_t, kEntries> m_flags{1, 1, 1, 1, 1, 1};
  int32_t m_direction = kDownward;
  bool m_harmonic = false;
  int32_t m_saved[2] = {0, kEntries - 1};
  int32_t m_setMaximum[2] = {kEntries - 1, kEntries - 1};
  int32_t m_setMinimum[2] = {0, kEntries - 1};
  int32_t m_set = 0;
};

// B steering outside compounding, -1..1. The trapezoid view takes the
// lines straight: while it is on the steering stands at 0 and keeps the
// value it had, which comes back when the view goes. A steering step
// switches the view off first. Published as the value the images and the
// key read; op 79 answers its angle in degrees. A linear probe's scan zoom
// over a colour box steers the box with the lines.
class HBSteer : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3637, kMailId = 24396;
  explicit HBSteer(HObject* parent);
  void OnMail(HMessage& record) override;
  // The preset's value, else straight lines (not the far left).
  int32_t GetDefaultValue() override { return PresetDefaultOr(0); }
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override;
  void Update() override;

 private:
  static bool TrapeziumOn();
  int32_t m_saved = 0;
  // Set while a step of this parameter switches the view off: the value
  // kept for the view is then not brought back.
  bool m_selfChange = false;
};

// The expanded (trapezoid) view of a linear or convex probe; a phased
// array has none, and a probe that forces the view keeps it on.
class HBTrapezia : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3579, kMailId = 24355, kTargetMailId = 1901;
  explicit HBTrapezia(HObject* parent);
  // Steps move one step whatever count they carry; none while forced.
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void Apply() override;
  bool IsForced() const { return m_forced; }

 private:
  int32_t m_probeType = 0;
  bool m_forced = false;
};

// Published only: the B transmit frequency reads it.
class HBTHI : public HBoolParameter {
 public:
  explicit HBTHI(HObject* parent);
};

class HBDispDensity : public HDataParameter {
 public:
  explicit HBDispDensity(HObject* parent);
  void Apply() override;
};

// A packed pair, last point in the high half: any pair is taken, also one
// whose first point lies above its last.
class HBDispPointRange : public HDataParameter {
 public:
  static constexpr int32_t kFullRange = 479 << 16;
  explicit HBDispPointRange(HObject* parent);
  void Clamp(int32_t&) override {}
  void ResetToDefault() override;
  void Apply() override;
};

// Frames per second, read by others through the address that op 9 answers.
class HFrameRate : public HFloatParameter {
 public:
  explicit HFrameRate(HObject* parent);
  void ResetToDefault() override {}
};

// The rotation of a transesophageal probe's multiplane head: nothing sets it
// but the probe, whose reported angle it takes with each probe or preset
// load; only published.
class HTEEProbeAngle : public HDataParameter {
 public:
  explicit HTEEProbeAngle(HObject* parent);
  int32_t GetDefaultValue() override;
};

class HVolumeProbeAngle : public HDataParameter {
 public:
  explicit HVolumeProbeAngle(HObject* parent);
  // The probe goes back to its middle before the parameter goes.
  ~HVolumeProbeAngle() override;
  int32_t GetDefaultValue() override { return 0; }
  void Apply() override;
};

// The contrast scan's frame-rate limit: one of four rates, held to the
// front end while the scan mode is the contrast one and given up once it
// is left (other scans keep whatever limit their own display sets).
class HContrastMaxFrameRate : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3709, kMailId = 24481, kTargetMailId = 2010;
  // The rates of the values 0 to 3; 0 leaves the scan's own rate.
  static constexpr std::array<float, 4> kLimits{0.0f, 20.0f, 15.0f, 10.0f};
  explicit HContrastMaxFrameRate(HObject* parent);
  int32_t GetDefaultValue() override { return 0; }
  void Recalculate() override;
  void Apply() override;

 private:
  int32_t m_scanMode = 0;
  bool m_limiting = false;
};

// Frame interpolation, held at 0 while the scan cannot take it: the value
// chosen before is kept and returns once it can again. A reset takes the
// preset's value as the value and the kept one. Settings reach the value
// while it is held (a kind's restore sets 0 then, which must not become the
// value that returns).
class HFrameInterpPara : public HHeldDataParameter {
 public:
  HFrameInterpPara(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId);
  void ResetToDefault() override;
  void Recalculate() override { Follow(); }

 protected:
  // Whether the scan as it stands cannot interpolate frames.
  virtual bool Barred() = 0;
  bool SetAside() override { return Barred(); }
};

// B frame interpolation: held off outside single B and while B frames are
// compounded.
class HBFrameInterp : public HFrameInterpPara {
 public:
  static constexpr int32_t kObjectId = 3715, kMailId = 24492, kTargetMailId = 2016;
  explicit HBFrameInterp(HObject* parent, int32_t id = kObjectId);
  void Apply() override;

 protected:
  bool Barred() override;
};

class HTHIHighFrameRate : public HBoolParameter {
 public:
  explicit HTHIHighFrameRate(HObject* parent);
  void Apply() override;
};

// Contrast imaging scans with values of its own: harmonic always on, its own
// acoustic power, line density, focus and persistence, and no tissue
// equalisation. The switch is on for ordinary imaging and off while the scan
// mode is the contrast one; at each crossing it keeps the live values in the
// set being left and sets those of the set entered, so ordinary imaging gets
// back exactly what it had before the agent.
class HBContrastSwitch : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = 3707, kMailId = 24545, kTargetMailId = 2050;
  static constexpr int32_t kContrastScanMode = 16;
  // Set 0 is contrast imaging's, set 1 ordinary imaging's.
  struct ValueSet {
    int32_t density = 0, power = 0, focus = 0, frameCorre = 0;
    uint8_t harmonic = 0;
  };
  explicit HBContrastSwitch(HObject* parent, int32_t id = kObjectId);
  // The sets' mails are answered from the live values of the current set.
  void OnMail(HMessage& record) override;
  // On, after the sets are loaded from the preset.
  bool GetDefaultValue() override;
  void Recalculate() override;
  void Apply() override;
  const ValueSet& GetSet(int32_t set) const { return m_sets[static_cast<size_t>(set != 0)]; }

 private:
  // The live values into the current state's set.
  void KeepLiveValues();
  std::array<ValueSet, 2> m_sets{};
};
