#pragma once
// The study states: four shared objects, one of which is the state every
// study measures in. A state decides how an item starts and which item is
// measured next, tells the result view whether its results are shown, and
// numbers the measurements on the image from its allocator: 1 to 6 for the
// common state, the single number 1 for the three graph states (histogram,
// profile, colour profile). Application thread only.
#include <array>
#include <cstdint>
#include <memory>

class HBaseMeasOpDef;
class HChannelMng;
class HMeasStudy;
class HObject;

class HMeasStudyState {
 public:
  enum Index : int32_t { COMMON = 0, HISTOGRAM = 1, PROFILE = 2, COLOR_PROFILE = 3, COUNT = 4 };
  virtual ~HMeasStudyState() = default;
  // A negative item only ends the study's controller; otherwise the item's
  // controller is made under the number offered and becomes the study's.
  virtual void StartItem(HMeasStudy& study, int32_t itemId, int32_t param);
  // Whether items of the definition are measured in this state.
  virtual bool Accepts(const HBaseMeasOpDef* /*def*/) const { return false; }
  virtual bool IsDefault() const { return false; }
  virtual void ResetNumbers() {}
  // [Change] without a step to go to: the item the state measures next.
  virtual void SelectNext(HMeasStudy& study);
  virtual void Enter(HObject& asker);
  virtual void Leave(HObject& asker);
  // Whether the state's results are shown (the result view is told).
  virtual void SetActive(HObject& asker, bool on);
  virtual int32_t Type() const { return COMMON; }
  // The state takes its allocator.
  virtual void AttachNumbers();

  // The lowest number not in use; with all in use, the one after the
  // number marked last, wrapping to the lowest. 0 without an allocator.
  int32_t OfferNumber() const;
  // A finished measurement keeps its number; a deleted one gives it back.
  void MarkUsed(int32_t number);
  void ReleaseNumber(int32_t number);

  // The table of the four states, made on first use; null outside 0..3.
  static HMeasStudyState* Get(int32_t index);
  // The state every study measures in; the common one at first.
  static HMeasStudyState* Current();
  static void SetCurrent(HMeasStudyState* state);
  // Each state's ResetNumbers: the graph states' allocator starts again;
  // the common state's numbers stay.
  static void ResetAllNumbers();
  // Every number of every allocator is free again (no controller is left).
  static void ReleaseAllNumbers();

 protected:
  HChannelMng* m_numbers = nullptr;  // a shared allocator, not owned
};

class HStudyCommMeasState final : public HMeasStudyState {
 public:
  bool IsDefault() const override { return true; }
  int32_t Type() const override { return COMMON; }
};

// The graph states share the behaviour of a chart: the item is measured
// again at [Change], and leaving the state closes the charts.
class HGenStudyGraphMeasState : public HMeasStudyState {
 public:
  explicit HGenStudyGraphMeasState(int32_t entryCode) : m_entryCode(entryCode) {}
  bool Accepts(const HBaseMeasOpDef* def) const override;
  void ResetNumbers() override;
  void SelectNext(HMeasStudy& study) override;
  void Leave(HObject& asker) override;
  void SetActive(HObject& asker, bool on) override;
  void AttachNumbers() override;

 private:
  int32_t m_entryCode;
};

class HGenStudyHistMeasState final : public HGenStudyGraphMeasState {
 public:
  HGenStudyHistMeasState() : HGenStudyGraphMeasState(12) {}
  int32_t Type() const override { return HISTOGRAM; }
};

class HGenStudyProfileMeasState final : public HGenStudyGraphMeasState {
 public:
  HGenStudyProfileMeasState() : HGenStudyGraphMeasState(16) {}
  int32_t Type() const override { return PROFILE; }
};

// The colour profile is chosen as a chart is but otherwise measures as the
// common state does.
class HGenStudyColorProMeasState final : public HMeasStudyState {
 public:
  bool Accepts(const HBaseMeasOpDef* def) const override;
  void ResetNumbers() override;
  void AttachNumbers() override;
  int32_t Type() const override { return COLOR_PROFILE; }
};

// Whether a measure operation (a referenced one resolved first) has a
// result entry of the code.
bool HasResultEntryCode(const HBaseMeasOpDef* def, int32_t entryCode);
