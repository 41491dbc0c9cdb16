#pragma once
// The B processing parameters the B values show: the B gain and the B
// dynamic range, under their group object 3620.
#include <array>
#include <cstdint>

#include "src/kernel/HInputMails.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HHeldDataParameter.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

// The gain the front end applies, by table index. Without a preset it stays
// where the front end set it up. Each band of transmit frequencies (the
// fundamental entries, the harmonic ones, a third band beyond them) keeps a
// gain of its own: moving into another band keeps the gain left in the old
// one and brings back the new one's. While tissue equalisation is on the
// gain is its doing, and is not kept for the band left.
class HBGain : public HGainTableParameter {
 public:
  static constexpr int32_t kObjectId = B_GAIN_PARAMETER_ID, kMailId = GAIN_MAIL_LEVEL, kTargetMailId = 1892;
  static constexpr int32_t kBands = 3;
  // Each band's gain, asked of the preset and answered by the gain.
  static constexpr int32_t kBandGainMails[kBands] = {24511, 24512, 24485};
  static constexpr int32_t kBandGainMail = kBandGainMails[0];
  explicit HBGain(HObject* parent, int32_t id = kObjectId);
  void OnMail(HMessage& record) override;
  int32_t GetDefaultValue() override;
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override;
  // The band of a transmit frequency index.
  static int32_t BandOf(int32_t frequencyIndex) { return frequencyIndex < 3 ? 0 : frequencyIndex < 6 ? 1 : 2; }

 private:
  int32_t BandGain(int32_t band) const { return band == m_band ? m_value : m_saved[band]; }
  int32_t m_saved[kBands] = {};
  int32_t m_band = 0;
};

// The contrast picture's gain, on B's table (no band memory). Contrast scans
// B's lines, so the front end's depth gain takes it in place of B's while
// the scan mode is the contrast one. Without a preset it starts at the B
// gain, so entering contrast does not change the picture's brightness.
class HContrastHemoGain : public HGainTableParameter {
 public:
  static constexpr int32_t kObjectId = 3708, kMailId = 24551, kTargetMailId = 2046;
  explicit HContrastHemoGain(HObject* parent, int32_t id = kObjectId);
  void OnMail(HMessage& record) override;
  int32_t GetDefaultValue() override;
  void Apply() override;
};

// The depth-gain curve the eight TGC sliders shape, zone 0 nearest the skin.
// The sliders report through function 53507, which the chief controller
// hands over as mail 16411 while imaging runs; while frozen (the function
// enabled) slider moves are ignored, and the sliders are read again when
// scanning resumes. Each change of the levels goes to the front end's gain
// curve, to the TGC panel and out as eight bytes of 0..255.
class HDigitalTGC : public HParameter {
 public:
  static constexpr int32_t kObjectId = 3572, kMailId = 24353, kTargetMailId = 1897;
  static constexpr int32_t kZones = 8;
  static constexpr int32_t kSliderFunction = PANEL_FUNC_TGC_SLIDERS;
  static constexpr int32_t kSlidersMail = 16411;
  // The TGC panel and its mail with the eight levels.
  static constexpr int32_t kTgcPanelId = 1344, kTgcPanelMail = 24320;
  explicit HDigitalTGC(HObject* parent, int32_t id = kObjectId);
  ~HDigitalTGC() override;
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void Recalculate() override { SendValue(); }
  void Apply() override;
  void SendValue() override;
  const std::array<int32_t, kZones>& GetLevels() const { return m_levels; }
  const std::array<uint8_t, kZones>& GetOutput() const { return m_output; }

 private:
  // Takes the panel's current slider positions; false when none differ
  // from the levels (or no panel answers).
  bool ReadSliders();
  bool TakeLevels(const uint8_t* positions);
  static bool SliderFunctionEnabled();

  std::array<int32_t, kZones> m_levels{};
  std::array<uint8_t, kZones> m_output{};
  uint8_t m_functionEnabled = 0;
};

// The dynamic range in dB, 30..120 in steps of 5 (to 150 where the unit
// has the wider range); the post-processing and the front end's gray map
// take it.
class HBDynamic : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3566, kMailId = 24344, kTargetMailId = 1888;
  // Without a preset.
  static constexpr int32_t kUnsetDefault = 60;
  // The unit's option that widens the range.
  static constexpr int32_t kDynamicMoreOption = 8;
  explicit HBDynamic(HObject* parent, int32_t id = kObjectId);
  // The row of the imaging in force.
  int32_t GetDefaultValue() override { return static_cast<int32_t>(NotifyParent(ParaOp::kQuery, 0, 0)); }
  void Apply() override;
};

// B frame compounding on or off. Only the linear and convex probes
// compound, and only unsteered, unzoomed frames: while the B lines are
// steered or the scan zoom is on, the front end takes 0 and the user's
// choice comes back once both are off again. Its maximum may be narrowed by
// mail 24550 until the next check widens it again.
class HBFrameComp : public HHeldDataParameter {
 public:
  static constexpr int32_t kObjectId = 3691, kMailId = 24473, kTargetMailId = 2000, kHoldMail = 24535,
                           kMaximumMail = 24550;
  explicit HBFrameComp(HObject* parent, int32_t id = kObjectId);
  bool IsOwnMail(int32_t mailId) const override {
    return mailId == kMaximumMail || HHeldDataParameter::IsOwnMail(mailId);
  }
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void Recalculate() override;
  void BuildValueList(HMessage& record) override { AnswerIntValueList(record, 1, 0, 1); }
  void Apply() override;

 protected:
  bool SetAside() override { return !m_available || HHeldDataParameter::SetAside(); }

 private:
  static bool ProbeCompounds();
  // Whether the scan allows compounding now, asked of the parameters it
  // depends on and of the probe.
  bool Allowed();
  // Follows the scan: sets the value aside or gives it back, the maximum
  // widened to 1 again.
  void Check();
  bool m_available = true;
};

// B tissue equalisation on or off (the one-key optimisation toggles it).
class HBTeq : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = FREEZE_DISPLAY_ID, kMailId = 24476, kTargetMailId = 2004;
  explicit HBTeq(HObject* parent, int32_t id = kObjectId);
  // The toggle is refused while an ECG trigger mode is chosen, and the
  // mode is answered.
  void OnMail(HMessage& record) override;
  void Apply() override;
};

// The B enhancement: 0 off, 1..3 stronger; the enhancement library takes
// the B lines of every area at that level before they are scan-converted,
// and the front end suppresses the background by the same level. In the
// contrast scan mode both take the contrast enhancement instead.
class HBImgEnhance : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3585, kMailId = 24417, kTargetMailId = 1959;
  static constexpr int32_t kLevels = 3;
  explicit HBImgEnhance(HObject* parent, int32_t id = kObjectId);
  int32_t GetDefaultValue() override { return static_cast<int32_t>(NotifyParent(ParaOp::kQuery, 0, 0)); }
  // Into or out of contrast the library takes the other enhancement.
  void Recalculate() override;
  void Apply() override;
};

// The B persistence: 0 none to 7 the most; the front end weighs the frames
// together by that level.
class HBFrameCorre : public HHeldDataParameter {
 public:
  static constexpr int32_t kObjectId = 3568, kMailId = 24347, kTargetMailId = 1906, kHoldMail = 24534;
  static constexpr int32_t kLevels = 7;
  explicit HBFrameCorre(HObject* parent, int32_t id = kObjectId);
  int32_t GetDefaultValue() override { return static_cast<int32_t>(NotifyParent(ParaOp::kQuery, 0, 0)); }
  void Apply() override;
};

// The contrast picture's processing set, IP 1..8: each row holds a dynamic
// range, a smoothing, an unused value, a value never loaded, an enhancement
// and a noise resistance. Choosing a row sets the four children; each child
// then keeps what the user makes of it until the next row is chosen.
class HContrastHemoIP : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3724, kMailId = 24516, kTargetMailId = 2026;
  // The preset's eight rows of six, and the mail that answers the table.
  static constexpr int32_t kRowsMail = IMG_PRESET_CONTRAST_IP_ROWS_MAIL, kTableMail = 24518;
  static constexpr int32_t kRows = 8, kColumns = 6;
  enum Column : int32_t { kDynamicColumn, kSmoothColumn, kThirdColumn, kFourthColumn, kEnhanceColumn, kNoiseColumn };
  // A row when the preset has none.
  static constexpr int32_t kFallbackRow[kColumns] = {65, 1, 0, 0, 0, 2};
  explicit HContrastHemoIP(HObject* parent, int32_t id = kObjectId);
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void ResetToDefault() override;
  void Update() override;
  // Column c, row r (IP r + 1).
  int32_t At(int32_t column, int32_t row) const { return m_table[column][row]; }

 private:
  // The current row's entry for a child, by its object id; false for
  // another id.
  bool ChildEntry(int32_t childId, int32_t& entry) const;
  int32_t m_table[kColumns][kRows] = {};
};

// A value of the contrast processing set: its default is the set's current
// row; each change goes to the front end's contrast setter.
class HContrastHemoLevel : public HDataParameter {
 public:
  using Setter = void (*)(int32_t level);
  HContrastHemoLevel(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId, int32_t maximum,
                     int32_t minimum, int32_t step, Setter setter);
  int32_t GetDefaultValue() override;
  void Apply() override { m_setter(m_value); }

 private:
  Setter m_setter;
};

// The contrast picture's dynamic range in dB, 30..120 in steps of 5 (to 150
// with the wider range): B's grey curve takes it while contrast scans.
class HContrastHemoDynamic : public HContrastHemoLevel {
 public:
  static constexpr int32_t kObjectId = 3721, kMailId = 24513, kTargetMailId = 2023;
  explicit HContrastHemoDynamic(HObject* parent);
};

// The contrast smoothing 1..4. Nothing here smooths B lines yet: the value
// is kept, shown and published.
class HContrastHemoSmooth : public HContrastHemoLevel {
 public:
  static constexpr int32_t kObjectId = 3722, kMailId = 24514, kTargetMailId = 2024;
  explicit HContrastHemoSmooth(HObject* parent);
};

// The contrast noise resistance 0..3: the grey curve sends the faintest
// echoes as none, more of them at each step.
class HContrastHemoNoiseResist : public HContrastHemoLevel {
 public:
  static constexpr int32_t kObjectId = 3723, kMailId = 24515, kTargetMailId = 2025;
  explicit HContrastHemoNoiseResist(HObject* parent);
};

// The contrast enhancement 0..4: while contrast scans, the enhancement
// library and the front end take it in place of B's.
class HContrastHemoImgEnhance : public HContrastHemoLevel {
 public:
  static constexpr int32_t kObjectId = 3725, kMailId = 24517, kTargetMailId = 2027;
  explicit HContrastHemoImgEnhance(HObject* parent);
  void Recalculate() override;
  void Apply() override;
};

// The newer multi-beam processing of the B lines, on or off as the preset
// says. The front end takes nothing of it; it is announced, and a probe or
// exam switch keeps it with the rest of the B state.
class HBNewMBP : public HBoolParameter {
 public:
  static constexpr int32_t kObjectId = 3726, kMailId = 24522, kTargetMailId = 2028;
  explicit HBNewMBP(HObject* parent, int32_t id = kObjectId) : HBoolParameter(parent, id) {
    Configure(kMailId, kTargetMailId, false);
  }
};

// The B processing rows of ordinary and harmonic imaging, each a dynamic
// range, a persistence and an enhancement, and the owner of those three
// values: each takes its default from the row of the imaging in force, and
// a harmonic switch keeps what the user made of the values in the row being
// left and sets the dynamic range and the persistence from the other row.
class HBIP : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = B_IP_PARAMETER_ID, kMailId = 24358, kTargetMailId = 1895;
  static constexpr int32_t kHarmonicObject = B_THI_PARAMETER_ID, kHarmonicMail = B_THI_MAIL;
  // The harmonic row's preset values.
  static constexpr int32_t kHarmonicDynamicMail = 24585, kHarmonicCorreMail = 24586, kHarmonicEnhanceMail = 24587;
  // The function item the UI centre marks while the harmonic row is in force.
  static constexpr int32_t kHarmonicItem = 53455;
  enum Row : int32_t { kFundamental, kHarmonic, kRowCount };
  enum Column : int32_t { kDynamicColumn, kCorreColumn, kEnhanceColumn, kColumnCount };
  // The processing sets of each imaging, one entry a processing level, as
  // the restore data set keeps and answers them (the presets have none): an
  // answered set gives its row the entry of the level in force.
  static constexpr int32_t kSetsMail[kRowCount] = {24575, 24576};
  static constexpr int32_t kSetEntries = 8;
  enum SetWord : int32_t { kSetDynamic, kSetSmooth, kSetCorre, kSetPreset, kSetEnhance, kSetNoise, kSetWords };
  using Sets = std::array<int32_t, kSetEntries * kSetWords>;
  // The entry a level is kept in: levels count from 1; level 0, the one
  // level these sets have here, is the first entry. -1: none.
  static int32_t SetEntryOf(int32_t level) { return level == 0 ? 0 : level >= 1 && level <= kSetEntries ? level - 1 : -1; }
  explicit HBIP(HObject* parent, int32_t id = kObjectId);
  // Each row answers its values (op 9 of the mails its preset values come
  // by: 24344, 24347, 24417 the fundamental row's, 24585..24587 the
  // harmonic row's), so that a preset made while one imaging runs can hold
  // the other's as it stands.
  void OnMail(HMessage& record) override;
  void ResetToDefault() override;
  void Recalculate() override;
  void OnChildNotify(HChildMessage& record) override;
  int32_t At(int32_t row, int32_t column) const { return m_rows[row][column]; }

 private:
  bool HarmonicOn();
  // The row's value as its imaging runs with it: the row in force's is
  // what the children run with now, the other's the kept one.
  int32_t RowValue(int32_t row, int32_t column);
  int32_t m_rows[kRowCount][kColumnCount] = {};
  // The imaging whose row the values belong to now.
  bool m_harmonic = false;
};

// The tissue equalisation's adjustment 0..8 and brightness 0..4 (shown as
// -2..2); the front end keeps both.
class HBTeqAjust : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3699, kMailId = 24327, kTargetMailId = 2007;
  explicit HBTeqAjust(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

class HBTeqBrightness : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = 3700, kMailId = 24328, kTargetMailId = 2008;
  explicit HBTeqBrightness(HObject* parent, int32_t id = kObjectId);
  void Apply() override;
};

class HBDspPara : public HObject {
 public:
  static constexpr int32_t kObjectId = 3620;
  explicit HBDspPara(HObject* parent, int32_t id = kObjectId);
};
