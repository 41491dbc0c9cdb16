#pragma once
// The colour scan parameter block and its front-end colour mode: whether
// colour is on, and which colour kind the B/colour, PW and M images scan.
// The scan mode follows the colour mode through the dependency graph.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HParaFunctions.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HCScanPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3616;
  // The colour box's line range, recalculated for a new colour kind.
  static constexpr int32_t kColourLineRangeId = 3611, kColourLineRangeMail = 24375;
  explicit HCScanPara(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HCScanPara"; }
};

// The colour transmit frequency: the probe's first or second colour entry.
// Two sets of two entries: 0 and 1 for colour flow, 2 and 3 for tissue
// Doppler (the same two colour entries of the probe's tissue folder); each
// set keeps its own choice while the other is in use.
class HCProbeFrq : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3626, kMailId = 24401, kTargetMailId = COLOUR_FREQUENCY_MAIL_SHOWN;
  explicit HCProbeFrq(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
  // The probe's sets: the colour values 0 and 1 and, under tissue Doppler,
  // 2 and 3, each cut back to below the first of its values whose entry
  // the probe lacks (none left: the set's first value is kept). The
  // preset gives each set its value; the colour mode's set is in force.
  void ResetToDefault() override;
  // The preset value of the set in force; both sets' are kept.
  int32_t GetDefaultValue() override;
  // A set cut back to nothing keeps its first value.
  void Clamp(int32_t& v) override;
  // The colour mode changed: the tissue set while tissue Doppler is on.
  void Recalculate() override;
  // The set's values with the MHz the front end transmits each at (both
  // sets name the probe's two colour entries); a set the probe has no
  // entry of has no list.
  void BuildValueList(HMessage& record) override;
  // The probe's colour entry a value transmits at.
  static int32_t EntryOf(int32_t value) { return value >= 2 ? value - 2 : value; }

 private:
  // 1 while the colour mode is tissue Doppler's.
  int32_t TissueSet();
  void LoadSet(int32_t set);
  int32_t m_set = 0;
  int32_t m_saved[2] = {0, 2};
  int32_t m_setMaximum[2] = {1, 3};
  int32_t m_setMinimum[2] = {0, 2};
};

// The colour ensemble (packet size) level, 0 to 3: pulses fired per colour
// line, and the clutter matrix that filters them.
class HCPackSize : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3591, kMailId = 24379, kTargetMailId = 1925;
  static constexpr int32_t kLevels = 3;
  explicit HCPackSize(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// The colour line density level 0..3 ("L" to "UH"), for the front end's
// colour density; the colour box's geometry is worked out again with it.
class HCDispDensity : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3595, kMailId = 24373, kTargetMailId = COLOUR_DENSITY_CHANGED;
  static constexpr int32_t kTop = 3;
  explicit HCDispDensity(HObject* parent, int32_t id = kObjectId);
  void Recalculate() override { Apply(); }
  void Apply() override;
};

// The colour transmit focus: the entry of the probe's colour focus row
// nearest the depth the focus position takes in the colour box (between
// its first and last point). Its value is worked out, never stepped.
class HCFocus : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3593, kMailId = 24377, kTargetMailId = 1923;
  // Answers the address of the sixteen focus depths (mm).
  static constexpr int32_t kTableMail = 24424;
  explicit HCFocus(HObject* parent, int32_t id = kObjectId);
  bool IsOwnMail(int32_t mailId) const override { return mailId == GetMailId() || mailId == kTableMail; }
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override;
  // The entry nearest target (the first of equally near ones).
  static int32_t NearestEntry(const float depths[16], float target);

 private:
  float m_depths[16] = {};
};

// Where in the colour box the colour focus lies: 0 % (its top) to 100 %
// (its bottom) in tens.
class HCFocusPosScale : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3639, kMailId = 24408, kTargetMailId = 1952;
  static constexpr int32_t kStartValue = 5;
  explicit HCFocusPosScale(HObject* parent, int32_t id = kObjectId);
  void OnMail(HMessage& record) override;
  // The preset's value, else the front end's own start of one half.
  int32_t GetDefaultValue() override { return PresetDefaultOr(kStartValue); }
  void Apply() override;
  static const float* Fractions();
  // "%d%%" of value x 10, a new text the caller frees.
  static char* UToStr(int32_t value);
};

// Multi-beam colour: one value (0) while the colour line density is 0 to 2.
class HCMbp : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3596, kMailId = 24374, kTargetMailId = 1920;
  explicit HCMbp(HObject* parent, int32_t id = kObjectId);
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override;
};

// Colour frame interpolation: held off while the ECG trigger or B
// compounding runs. Its switch mail greys or frees the key that goes with
// it and looks again; asked, it says whether the value is held.
class HCFrameInterp : public HFrameInterpPara {
 public:
  static constexpr int32_t kObjectId = 3716, kMailId = 24493, kTargetMailId = 2017;
  static constexpr int32_t kSwitchMail = 25246, kKeyItem = 53579;
  explicit HCFrameInterp(HObject* parent, int32_t id = kObjectId);
  bool IsOwnMail(int32_t mailId) const override { return mailId == kSwitchMail || HFrameInterpPara::IsOwnMail(mailId); }
  void OnMail(HMessage& record) override;
  void Apply() override;

 protected:
  bool Barred() override;
};

// The colour priority code (0 to 9) the colour images encode with.
class HCPriorityEncode : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3655, kMailId = 24427, kTargetMailId = 1964;
  explicit HCPriorityEncode(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

// The colour M block (object 3617): the colour M velocity scale.
class HCMScanPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3617;
  explicit HCMScanPara(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HCMScanPara"; }
};

class HCMScale : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = COLOUR_M_SCALE_ID, kMailId = COLOUR_M_SCALE_MAIL, kTargetMailId = 2013;
  // New limits: maximum in the high 16 bits of the data, minimum in the low.
  static constexpr int32_t kLimitsMail = COLOUR_SCALE_MAIL_LIMITS;
  explicit HCMScale(HObject* parent, int32_t id = kObjectId);
  bool IsOwnMail(int32_t mailId) const override { return mailId == GetMailId() || mailId == kLimitsMail; }
  void OnMail(HMessage& record) override;
  int32_t GetDefaultValue() override { return 29; }
  void Apply() override;
};

// Four values read and written whole through mail 24440: {main, B colour
// kind, PW tissue, M colour kind}. A value of -1 in a written record leaves
// that value as it is.
class HFeColorMode : public HParameter {
 public:
  static constexpr int32_t kObjectId = ColorModeMail::kObject;
  static constexpr int32_t kBColourMail = B_COLOUR_MODE_MAIL;
  static constexpr int32_t kMColourMail = M_COLOUR_MODE_MAIL;
  static constexpr int32_t kMainMail = 24496;

  explicit HFeColorMode(HObject* parent);

  // Only the queries and the record set are taken; nothing steps.
  void OnMail(HMessage& record) override;
  bool IsOwnMail(int32_t mailId) const override;
  void ResetToDefault() override;
  void Apply() override;
  void SendValue() override;

  std::array<int32_t, 4> GetValues() const;

 private:
  struct Value {
    int32_t value = 0;
    bool changed = false;
    int32_t maximum = 0;
    int32_t targetMail = 0;
  };
  // Stores a value kept in its limits; answers whether it changed.
  static bool Store(Value& v, int32_t wanted);
  // main, first (B), second (PW tissue), third (M): the record's order.
  std::array<Value, 4> m_values{};
  // The colour-M kind the front end was last given.
  int32_t m_mApplied = 0;
};

// The colour box kept for each colour mode (the main value of the front
// end's colour mode: colour flow or tissue Doppler), so that each mode shows
// the box it was left with. The box in use is the parameter's value; the
// other mode's is kept here until that mode comes back.
class ColourModeBoxes {
 public:
  // The preset's box of a colour mode (0 colour flow, 1 tissue Doppler).
  using DefaultOf = std::function<int32_t(int32_t mode)>;
  // The colour mode the front end scans now.
  static int32_t ModeNow(HObject& asker);
  // Each mode takes its preset's box; answers the box of the mode scanned
  // now.
  int32_t Reset(HObject& asker, const DefaultOf& defaultOf);
  // Where the mode scanned now is not the one last seen, current is kept as
  // the box of the mode being left and the box of the new one is answered
  // (its preset's where it never had one, while a box is in use); else
  // nothing is answered.
  std::optional<int32_t> Follow(HObject& asker, int32_t current, const DefaultOf& defaultOf);
  // Each mode's kept box (0: none yet) given through a change.
  void Map(const std::function<int32_t(int32_t box)>& change);

 private:
  int32_t m_mode = 0;
  int32_t m_boxes[2] = {0, 0};
};

// The colour box's lines in sixteenths of a line: the first in the low 16
// bits, the last in the high 16 bits. The box keeps at least a tenth of the
// widest span, at most the span itself (half of it over a USB or a wireless
// probe's link), and stays inside it; the front end
// fires colour lines only for the box, so a narrower box scans faster. Its
// owner gives the span (the displayed B lines) and may hold it while the
// user drags the box.
class HCDispLineRange : public HHoldableParameter<HDataParameter> {
 public:
  static constexpr int32_t kObjectId = HCScanPara::kColourLineRangeId, kMailId = HCScanPara::kColourLineRangeMail;
  static constexpr int32_t kTargetMailId = COLOUR_LINE_RANGE_CHANGED;
  // The preset's box width in tenths of the span, for colour flow and for
  // tissue Doppler.
  static constexpr int32_t kWidthPresetMail = 24324, kTissueWidthPresetMail = 24333;
  explicit HCDispLineRange(HObject* parent);
  // A query answers the first line in the high half and the last in the
  // low half, the order the cine and restore records read.
  void OnMail(HMessage& record) override;
  // The lines the box may span; the box is normalised into them.
  void SetBounds(float lower, float upper);
  bool HasBounds() const { return m_upper > m_lower; }
  void Clamp(int32_t& v) override;
  // The span narrowed about its centre to the preset's width (half without
  // one), a box for each colour mode; nothing before the span is known.
  void ResetToDefault() override;
  // The box is kept in the span; a new colour mode brings back the box it
  // had when it was last left.
  void Recalculate() override;
  void Apply() override;
  // While B and colour share their width, the B lines then take the box's.
  void UpdateDependents() override;
  // n steps of a fiftieth of the span (at least one sixteenth): the box
  // moves, or widens at both ends.
  void MoveBy(int32_t n);
  void ResizeBy(int32_t n);
  float First() const { return FirstOf(m_value); }
  float Last() const { return LastOf(m_value); }

  static int32_t Pack(float first, float last);
  static float FirstOf(int32_t packed) { return LowSixteenthsToFloat(static_cast<uint32_t>(packed)); }
  static float LastOf(int32_t packed) { return HighSixteenthsToFloat(static_cast<uint32_t>(packed)); }
  static int32_t Normalise(int32_t packed, float lower, float upper);
  // The same for a box in lines, which may lie partly outside the span.
  static int32_t NormaliseLines(float first, float last, float lower, float upper);
  // The box a preset puts on a span: narrowed about its centre to that
  // fraction of the span's width.
  static int32_t DefaultBox(float lower, float upper, float width);

 private:
  int32_t StepSixteenths() const;
  int32_t DefaultOfMode(int32_t mode);
  float m_lower = 0, m_upper = 0;
  // The box of each colour mode (0 colour flow, 1 tissue Doppler) as it was
  // left; 0 where none was set. The current mode's is the value itself.
  ColourModeBoxes m_boxes;
};

// The colour box's points (samples down the lines): the first in the low
// 16 bits, the last in the high 16 bits. The box keeps at least 48 points,
// at most the image's (half of them over a USB or a wireless probe's link),
// stays inside the image and above 250 mm; the front end samples colour
// only there.
class HCDispPointRange : public HHoldableParameter<HDataParameter> {
 public:
  static constexpr int32_t kObjectId = 3645, kMailId = 24410, kTargetMailId = COLOUR_POINT_RANGE_CHANGED;
  static constexpr int32_t kMinimumPoints = 48;
  static constexpr float kDeepestMm = 250.0f;
  // The preset's box height in tenths of the image, its centre in
  // twentieths, for colour flow and for tissue Doppler.
  static constexpr int32_t kHeightPresetMail = 24323, kCentrePresetMail = 24528;
  static constexpr int32_t kTissueHeightPresetMail = 24332, kTissueCentrePresetMail = 24529;
  explicit HCDispPointRange(HObject* parent);
  // The image's points, their spacing and the depth of point 0 (mm).
  void SetBounds(int32_t firstPoint, int32_t lastPoint, float spacingMm, float originMm);
  bool HasBounds() const { return m_image.lastPoint > m_image.firstPoint && m_image.spacingMm > 0; }
  void Clamp(int32_t& v) override;
  void ResetToDefault() override;
  // As the line range: each colour mode keeps its own box. A new depth
  // scale (depth or zoom) moves every kept box's points onto it, so that
  // each stays over the tissue it coloured.
  void Recalculate() override;
  void Apply() override;
  // n points: the box moves, or grows at both ends.
  void MoveBy(int32_t n);
  void ResizeBy(int32_t n);
  int32_t First() const { return m_value & 0xFFFF; }
  int32_t Last() const { return m_value >> 16 & 0xFFFF; }
  static int32_t Pack(int32_t first, int32_t last) { return (last << 16) | (first & 0xFFFF); }
  struct Image {
    int32_t firstPoint, lastPoint;
    float spacingMm, originMm;
  };
  const Image& GetImage() const { return m_image; }
  static int32_t Normalise(int32_t first, int32_t last, const Image& image);
  // The box a preset puts on an image: that fraction of the image's points
  // high, its centre that fraction of the way down.
  static int32_t DefaultBox(const Image& image, float height, float centre);
  // Where the points lie in the tissue: mm between points, the depth of
  // point 0 (mm).
  struct Scale {
    float spacingMm, originMm;
  };
  // A box's points on another depth scale, at the same depths (to the
  // nearest point, none above point 0).
  static int32_t Rescaled(int32_t box, const Scale& from, const Scale& to);
  // The scale the box's points were last laid on.
  const Scale& GetScale() const { return m_scale; }

 private:
  int32_t DefaultOfMode(int32_t mode);
  // The scale the front end samples on now: its point spacing, the zoomed
  // picture's start depth.
  Scale ScaleNow();
  Image m_image{0, 0, 0, 0};
  Scale m_scale{0, 0};
  ColourModeBoxes m_boxes;
};
