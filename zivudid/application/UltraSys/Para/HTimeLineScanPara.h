#pragma once
// The front-end parameters of M, PW and CW scanning that the M/B, PW+B and
// CW+B displays need first: the M sweep speed, the PW transmit frequency with
// its two slots (plain PW and the tissue mode), the switch of simultaneous
// PW and B, and the PW and CW velocity scales. They sit in the M, PW and CW
// scan groups.
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>

#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HFloatParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HMScanPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3615;
  explicit HMScanPara(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HMScanPara"; }
};

class HPWScanPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3618;
  explicit HPWScanPara(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HPWScanPara"; }
};

class HCWScanPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3619;
  explicit HCWScanPara(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HCWScanPara"; }
};

// Sweep speed 1..3; op 79 answers the lines-per-column factor (4, 8, 16).
class HMDESpeed : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3673, kMailId = 24443, kTargetMailId = 1981;
  explicit HMDESpeed(HObject* parent);
  void OnMail(HMessage& record) override;
  void Apply() override;
  static int32_t SpeedFactor(int32_t value);
};

// The PW velocity scale: an index into the front end's thirty scale
// levels. The front end's availability table (24556) says which levels the
// gate and depth allow; the value always stands on one of them. The level
// the user last chose is kept apart from the one the table leaves, so that a
// table that takes the value's level away brings back the user's own where
// it is allowed again.
class HPwScale : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = PW_SCALE_ID;
  static constexpr int32_t kLevels = 30;
  static constexpr int32_t kAvailabilityMail = 24556, kLevelMail = 24557;
  // Where an exam whose preset names no scale starts: about 60 cm/s at the
  // convex probe's PW frequency, room for ordinary arterial flow.
  static constexpr int32_t kFactoryLevel = 24;
  explicit HPwScale(HObject* parent);
  void OnMail(HMessage& record) override;
  void Apply() override;
  int32_t GetDefaultValue() override;
  void ResetToDefault() override;
  void SetValue(int32_t v) override;
  void StepUp() override;
  void StepDown() override;
  void StepUpBy(int32_t n) override;
  void StepDownBy(int32_t n) override;
  // Onto an available level: below first, unless the value is being
  // stepped up; when neither way finds one, the value stays where it is.
  void Clamp(int32_t& v) override;
  int32_t GetLastApplied() const { return m_lastApplied; }

 private:
  bool Available(int32_t level) const;
  // The first available level from level one way, wrapping round the
  // thirty levels when the parameter wraps; -1 when there is none.
  int32_t Search(int32_t level, int32_t way) const;
  // Runs a user's change with the search going the given way, and keeps
  // the level it ends on as the user's own.
  template <class Change>
  void UserChange(bool upward, Change change);
  void TakeTable(const uint8_t* table);

  std::array<uint8_t, kLevels> m_available{};
  int32_t m_lastApplied = 0;
  bool m_searchUpward = false;
};

// The CW velocity scale: a step of the front end's thirty CW pulse rates,
// step 0 the highest. Mail 24465 gives new limits (maximum in the high half
// of the data, minimum in the low half).
// CW's wall filter: seven levels, stepping round; the front end takes the
// level's high pass into the CW spectrum and sound.
class HCwFilter : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3677, kMailId = 24448, kTargetMailId = 1986;
  explicit HCwFilter(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// CW's time against frequency resolution: the length of the spectrum's
// analysis window, four levels stepping round.
class HCwResolution : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3718, kMailId = 24504, kTargetMailId = 2020;
  explicit HCwResolution(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

class HCwScale : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = CW_SCALE_ID;
  static constexpr int32_t kMailId = CW_SCALE_MAIL, kTargetMailId = 1982, kLimitsMail = COLOUR_SCALE_MAIL_LIMITS;
  static constexpr int32_t kSteps = 30;
  // Where an exam whose preset names no scale starts: 10 kHz, the step
  // nearest the CW spectrum's value rate.
  static constexpr int32_t kFactoryStep = 12;
  explicit HCwScale(HObject* parent, int32_t id = kObjectId);
  void OnMail(HMessage& record) override;
  void Apply() override;
  int32_t GetDefaultValue() override;
};

// The Zivudid focus (0..15): the front end's own pick for the gate in force
// (the CW gate while CW scans, else the PW gate's centre). It follows the
// gates, the scan mode and the PW frequency, whose row the depths come from;
// it never sends the probe another focus than the one the gate gave it.
class HDopFocus : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3597, kMailId = 24398, kTargetMailId = 1944;
  explicit HDopFocus(HObject* parent);
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override;
  // The probe's depths (cm) of the row the value was picked from.
  const float* Depths() const { return m_depths; }
  // The gate depth (cm) the value was last picked for.
  float GateDepth() const { return m_gateCm; }

 private:
  float m_depths[16] = {};
  float m_gateCm = 0;
};

// The high-PRF switch: a step by any count is one step (it wraps between
// off and on).
class HPwHprfSwitch : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3649, kMailId = 24420, kTargetMailId = 1960;
  explicit HPwHprfSwitch(HObject* parent);
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void Apply() override;
};

// Simultaneous real-time PW and B.
class HPwBCSync : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = PW_B_SYNC_ID;
  explicit HPwBCSync(HObject* parent);
};

// The PW transmit frequency: an index into the probe's table of four. Slot 0
// (entries 0-1) serves plain PW, slot 1 (entries 2-3) the tissue mode; each
// keeps its own value while the other is in use.
class HPwProbeFrq : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3628;
  struct Table {
    std::array<float, 4> mhz{};
    std::array<uint8_t, 4> valid{};
  };
  // The probe's table; the front end's by default.
  using TableSource = std::function<Table()>;
  static void SetTableSource(TableSource source);

  explicit HPwProbeFrq(HObject* parent);
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override;
  int32_t GetSlot() const { return m_slot; }
  int32_t GetSlotMinimum(int32_t slot) const { return m_min[Index(slot)]; }
  int32_t GetSlotMaximum(int32_t slot) const { return m_max[Index(slot)]; }

 private:
  static size_t Index(int32_t slot) { return slot == 1 ? 1 : 0; }
  int32_t SlotOfColourMode();
  void SelectSlot(int32_t slot);

  Table m_table;
  std::array<int32_t, 2> m_saved{}, m_max{}, m_min{};
  int32_t m_slot = 0;
};

// A cursor parameter that its owner can hold while it adjusts several at
// once: a held change is stored and published but counted instead of
// reaching the front end; the release applies it once when anything was
// counted.
template <class Base>
class HHoldableParameter : public Base {
 public:
  using Base::Base;
  void SetHold(bool on) {
    if (on == (m_held != 0)) return;
    m_held = on ? 1 : 0;
    if (on)
      m_heldChanges = 0;
    else if (m_heldChanges != 0)
      this->Update();
  }
  bool IsHeld() const { return m_held != 0; }
  // Stores v as it is and runs the change sequence even when it equals the
  // value, for an owner that has limited it already and must bring the
  // front end to it again (a new scan mode aims another line).
  template <class V>
  void Place(V v) {
    this->m_value = v;
    this->Update();
  }
  int32_t GetHeldChanges() const { return m_heldChanges; }
  void Update() override {
    if (m_held == 0) {
      Base::Update();
      m_heldChanges = 0;
      return;
    }
    this->NotifyParent(kParaChangeBegin, 0, 0);
    ++m_heldChanges;
    if (DependentsWhileHeld()) this->UpdateDependents();
    this->SendValue();
    this->NotifyParent(kParaChangeEnd, 0, 0);
  }

 protected:
  virtual bool DependentsWhileHeld() const { return false; }

 private:
  uint8_t m_held = 0;
  int32_t m_heldChanges = 0;
};

// The M/D scan line in sixteenths of a B line. The probe fires it as the M
// line in the modes that trace one, else as the Zivudid line. Its limits
// are the B image's displayed lines, which the cursor's owner gives.
class HMDScanLine : public HHoldableParameter<HDataParameter> {
 public:
  static constexpr int32_t kObjectId = 3684, kMailId = CURSOR_D_LINE_MAIL, kLineMail = CURSOR_M_LINE_MAIL;
  static constexpr int32_t kTargetMailId = 1916, kLineTargetMailId = CURSOR_M_LINE_CHANGED;
  explicit HMDScanLine(HObject* parent);
  bool IsOwnMail(int32_t mailId) const override { return mailId == kMailId || mailId == kLineMail; }
  // The displayed lines first..last: limits in sixteenths, a step of a
  // fiftieth of the span (at least 1); the value is clamped into them.
  void SetLines(float first, float last);
  void SetScanMode(int32_t scanMode) { m_scanMode = scanMode; }
  // The first displayed line when the preset enters modes at once, else
  // the middle one.
  int32_t GetDefaultValue() override;
  void Apply() override;
  void SendValue() override;

 private:
  int32_t m_scanMode = 0;
};

// The PW gate's centre depth (cm). The centre keeps half the gate and 1.5
// samples below the top of the image and half the gate above its bottom.
class HPwSampleGatePos : public HHoldableParameter<HFloatParameter> {
 public:
  static constexpr int32_t kObjectId = 3588, kMailId = CURSOR_PW_GATE_MAIL, kTargetMailId = CURSOR_PW_GATE_POS_CHANGED;
  explicit HPwSampleGatePos(HObject* parent);
  // Ops 2 and 3 of its own mail carry a count of screen pixels of the
  // current image, which step the centre by that many pixels' depth; the
  // other ops are the float parameter's.
  void OnMail(HMessage& record) override;
  // The image's depth range (cm), its sample spacing (mm) and the gate's
  // length (cm): the limits only, the owner places the value next.
  void SetImageRange(float top, float bottom, float spacingMm, float gateLength);
  // Millimetres per screen pixel of the image the gate is drawn on, given
  // by the owner, which knows the image.
  void SetPixelScale(double mmPerPixel) { m_mmPerPixel = mmPerPixel; }
  // Where the gate starts: the preset's tenths of the depth set (of the
  // image's, shownDepthCm, without a depth parameter), else the middle,
  // kept inside the image.
  float DefaultCentre(float shownDepthCm);
  void Clamp(float& v) override;
  void Apply() override;
  // The centre kept half the gate and 1.5 samples below the top and half
  // the gate above the bottom (depths in cm, spacing in mm).
  static float ClampCentre(float centre, float length, float top, float bottom, float spacingMm);

 private:
  float m_gateLength = 0;
  float m_spacingMm = 0;
  double m_mmPerPixel = 0;
};

// The CW gate's (focus) depth (cm): the probe focuses CW there. Its owner
// gives the image's depth range and holds it while the user drags it.
class HCwGatePos : public HHoldableParameter<HFloatParameter> {
 public:
  static constexpr int32_t kObjectId = 3676, kMailId = CURSOR_CW_GATE_MAIL, kTargetMailId = CURSOR_CW_GATE_POS_CHANGED;
  explicit HCwGatePos(HObject* parent);
  // The limits only; the owner places the value next.
  void SetImageRange(float top, float bottom) {
    m_minimum = top;
    m_maximum = bottom;
  }
  // Where the gate starts: the preset's tenths of the depth set (of the
  // field's, shownDepthCm, without a depth parameter), else mid-depth (not
  // clamped).
  float DefaultDepth(float shownDepthCm);
  void Apply() override;
};

// The PW gate's length (cm), always one of the table's sizes.
class HPwSampleGateSize : public HHoldableParameter<HFloatParameter> {
 public:
  static constexpr int32_t kObjectId = 3589, kMailId = 24372, kTargetMailId = CURSOR_PW_GATE_SIZE_CHANGED;
  static constexpr int32_t kSetSizeMail = 24558, kLimitsMail = 24559, kIgnoredMail = 1943;
  static constexpr float kSizes[] = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f,
                                     0.4f, 0.5f,  0.75f, 1.0f, 1.5f, 2.0f, 2.5f};
  static constexpr float kDefaultMaximum = 2.0f, kDefaultMinimum = 0.05f;
  explicit HPwSampleGateSize(HObject* parent);
  bool IsOwnMail(int32_t mailId) const override {
    return mailId == kMailId || mailId == kSetSizeMail || mailId == kLimitsMail;
  }
  void OnMail(HMessage& record) override;
  void Clamp(float& v) override;
  void SetValue(float x) override;
  void StepUp() override;
  void StepDown() override;
  void ResetToDefault() override;
  // The image's depth span (cm) caps the longest gate at 2 cm or the span
  // (a span below the shortest gate changes nothing); the limits only.
  void SetImageSpan(float span);
  // The length the exam's preset gives the gate, else fallback.
  float PresetLengthOr(float fallback);
  void Apply() override;
  void BuildValueList(HMessage& record) override;
  // The entry nearest to x among [low, high] (the first of equals).
  static size_t Nearest(float x, size_t low = 0, size_t high = std::size(kSizes) - 1);

 protected:
  bool DependentsWhileHeld() const override { return true; }

 private:
  size_t HighIndex() const;
  size_t LowIndex() const;
  float m_defaultMaximum = kDefaultMaximum;
  float m_defaultMinimum = kDefaultMinimum;
};

// The high-PRF gates: with the switch on in the PW modes, the depths of up
// to six gates the probe samples together for the gate's centre.
class HPwHprfSampGate : public HParameter {
 public:
  static constexpr int32_t kObjectId = 3648, kMailId = 24421, kTargetMailId = 1961;
  static constexpr int32_t kMaxGates = 6;
  struct Record {
    int32_t count = 0;
    std::array<float, kMaxGates> depths{};  // cm
  };
  explicit HPwHprfSampGate(HObject* parent);
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override;
  void SendValue() override;
  const Record& GetRecord() const { return m_record; }
  // The gate's centre and every depth a whole number of pulse intervals'
  // round trips above it that still lies below the face, shallowest first
  // (six at most). No pulse rate: the gate alone.
  static Record ComputeGates(float centreCm, float prfHz);
  // Where the gate and the pulse rate come from; the siblings and the front
  // end by default.
  struct Inputs {
    bool on = false;
    int32_t scanMode = 0;
    float centreCm = 0, prfHz = 0;
  };
  using InputSource = std::function<Inputs(HPwHprfSampGate&)>;
  static void SetInputSource(InputSource source);

 private:
  Record m_record{-1, {}};
};

// The M image's displayed samples: start in the low 16 bits, end in the
// high 16 bits. It reaches no register.
class HMDispPointRange : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3683, kMailId = 24461, kTargetMailId = 1990;
  static constexpr int32_t kLastSample = 479;
  explicit HMDispPointRange(HObject* parent);
  void Clamp(int32_t&) override {}
  void ResetToDefault() override;
  static int32_t Pack(int32_t start, int32_t end) { return (end << 16) | (start & 0xFFFF); }
};
