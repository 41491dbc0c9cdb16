#pragma once
// The pages of the image preset panel: B/THI, M, colour, power and PW. Each
// is a table of boxes over its record words; the B page adds the thermal
// index, the flips, the trapezoid switch and the THI frequency rule.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/application/preset/imgpreset/HPresetConverters.h"
#include "zivudid/application/preset/imgpreset/HPresetPageBase.h"

class HGroupBox;
class HCheckBox;
class HSpinBoxComboCtrl;

// A page that is its table: each box loaded from and stored into its word.
class HTablePresetPage : public HPresetPageBase {
 public:
  struct Form {
    int32_t modeCode;
    int32_t itemCount;
    const HPresetBoxSpec* specs;
    int32_t specCount;
    HPresetPageLayout layout;
  };
  HTablePresetPage(int32_t id, const Form& form) : HPresetPageBase(id), m_form(form) {}
  int32_t GetItemCount() const override { return m_form.itemCount; }
  int32_t GetModeCode() const override { return m_form.modeCode; }
  void BuildControls() override { BuildFromTable(m_form.specs, m_form.specCount, m_form.layout); }
  void CommitToPreset() override;

 private:
  Form m_form;
};

class HPageBPreset : public HTablePresetPage {
 public:
  static constexpr int32_t kId = 0x8006;
  HPageBPreset();
  void BuildControls() override;
  void LoadFromPreset(int32_t part) override;
  void CommitToPreset() override;
  void OnChildMail(HChildMessage& record) override;
  void ReleaseContent() override;
  // The frequency box lists the probe's own frequency entries by name.
  void RefreshProbeLists(int16_t probe) override;

 private:
  HGroupBox* m_thermal = nullptr;
  HGroupBox* m_leftRight = nullptr;
  HGroupBox* m_upDown = nullptr;
  HCheckBox* m_expand = nullptr;
};

// A colour kind's map list for the record's probe: the range manager's
// numbers for the probe's place in the exam mode's probe map, shown by their
// names (the converter takes that place as its context).
void FillColourMapList(const ImgPresetRecord& record, int32_t mapMail, ParamBoxInfo& box, HColorSpectrumToStr& names);

// A page of the colour family whose velocity scale (box 1) the range
// manager lists from the record's depth, ROI and frequency, and whose map
// box lists the probe's maps: colour (kind 0) and power (kind 1, from the
// colour page's stored values).
class HColourFamilyPage : public HTablePresetPage {
 public:
  struct Family {
    int32_t kind;
    int32_t mapBox, mapMail;
    int32_t invertId, invertWord, invertX;  // the Invert box, stored at once
  };
  HColourFamilyPage(int32_t id, const Form& form, const Family& family)
      : HTablePresetPage(id, form), m_family(family), m_mapTexts(ColorMapToStrOfKind(family.kind)) {}
  void BuildControls() override;
  void ReleaseContent() override;
  void RefreshValueLists() override;
  void LoadFromPreset(int32_t part) override;
  void OnChildMail(HChildMessage& record) override;
  // The velocity scale steps of colour (kind 0) or power (kind 1) for the
  // record's values, as the range manager lists them.
  void BuildScaleList(int32_t kind, ParamBoxInfo& into);

 private:
  // Colour's map 4 has no base line and no invert; power's maps 1 to 4 no invert.
  void ApplyMapRules();

  Family m_family;
  HCheckBox* m_invert = nullptr;
  HColorSpectrumToStr& m_mapTexts;  // the shared one of the page's kind
};

// The colour page. Its base line comes from the range manager too; its
// flow-state and IP buttons, shown only with the tissue pages' option, open
// the table dialogs over the record's state and IP tables.
class HPageCPreset : public HColourFamilyPage {
 public:
  static constexpr int32_t kId = 0x804C;
  enum : int32_t {
    kBaseLineCombo = 32852,
    kIpButton = 32875,
    kFlowStateButton = 32884,
    kSteerLabel = 32862,
    kSteerCombo = 32866
  };
  HPageCPreset();
  void BuildControls() override;
  // The steer is offered only for a steering probe; while the two steers
  // are one value it shows the PW steer.
  void LoadFromPreset(int32_t part) override;
  void CommitToPreset() override;
  void OnChildMail(HChildMessage& record) override;
  // Runs the flow-state or the IP dialog over the working record; the
  // page's own boxes then show what the dialog left in it.
  void OpenTableDialog(int32_t button);
};

// The record words a colour kind's scale list is computed from.
struct HColourScaleWords {
  int32_t focus, roiHeight, roiCentre, frequency, baseLine;
  bool storedLimits;  // the colour page's own limits; else 5 to 100 cm/s
};
// The range manager's velocity steps of a colour kind (0 colour, 1 power,
// 2 TVI, 3 TEI) for a record; the frequency box, when given, names the
// chosen frequency code and its MHz.
void BuildColourScaleList(const ImgPresetRecord& record, const HColourScaleWords& words, int32_t kind,
                          const ParamBoxInfo* frequencies, ParamBoxInfo& into);

// Whether ProjectOption.ini's "tissue presets" switch (off unless set) keeps
// the TVI and TEI pages and the colour page's table buttons.
bool PresetTissuePagesOn();
// Whether its "removed preset pages" switch (off unless set) keeps the pages
// the preset screens otherwise leave out: the exam-mode panel's "Exam Config".
bool PresetRemovedPagesOn();
// Whether the colour steer and the PW steer are one value (the system
// settings' steer-link switch at 0).
bool PresetSteersLinked();

// The M page (its tables only).
class HPageMPreset : public HTablePresetPage {
 public:
  HPageMPreset();
  const char* GetClassName() const override { return "HPageMPreset"; }
};
// The power page: the colour family's kind 1.
class HPagePowerPreset : public HColourFamilyPage {
 public:
  HPagePowerPreset();
  const char* GetClassName() const override { return "HPagePowerPreset"; }
};
// The PW page. Its sweep speed's copy word follows the speed; its angle is
// an edit stepped within the angle parameter's range, and its velocity
// steps are the range manager's for the record's depth, gate, frequency,
// angle and base line.
class HPagePwPreset : public HTablePresetPage {
 public:
  enum : int32_t {
    kAngleLabel = 33003,
    kAngleEdit = 33005,
    kAngleSpin = 33023,
    kColorize = 32996,
    kTimeMark = 32995,
    kInvert = 33017,
    kAutoCalc = 33004,
    kBaseLineCombo = 33020,
    kFrequencyCombo = 33030,
    kSpeedCombo = 33006,
    kColorizeMapCombo = 33002,
    kSteerCombo = 33028,
    // Kept on the page but not shown on this unit.
    kDuplex = 33015,
    kHprf = 33016,
    kVMax = 33018,
    kVMean = 33019,
    kResolutionCombo = 33038,
  };
  HPagePwPreset();
  ~HPagePwPreset() override;
  const char* GetClassName() const override { return "HPagePwPreset"; }
  void BuildControls() override;
  // Commits even when storing was suppressed, then drops the angle control.
  void ReleaseContent() override;
  void LoadFromPreset(int32_t part) override;
  void CommitToPreset() override;
  void FillValueTexts() override;
  void OnChildMail(HChildMessage& record) override;
  // The frequencies the front end offers, then the steer codes shown as
  // the probe's angles in degrees.
  void RefreshProbeLists(int16_t probe) override;
  // The frequency box from the front end's PW table (also after the gate
  // moves), with the stored frequency selected.
  void BuildFrequencyList();
  static constexpr int32_t kPwFrequencyBox = 7;
  // The velocity steps for the record; with snap a stored scale no step
  // holds moves to the nearest one.
  void BuildScaleList(bool snap);
  HSpinBoxComboCtrl* GetAngleControl() const { return m_angle.get(); }
  HCheckBox* GetCheck(int32_t id) const;

 private:
  // The steer box: enabled with the stored steer only for a steering probe.
  void ShowSteer();
  // HPRF goes with a single PW only: duplex or triplex clears and locks it.
  void ApplyHprfRule();
  std::unique_ptr<HSpinBoxComboCtrl> m_angle;
  std::vector<HCheckBox*> m_checks;
};

// The M, colour, power and PW pages, as the panel creates them.
HTablePresetPage* CreateMPresetPage();
HTablePresetPage* CreateColorPresetPage();
HTablePresetPage* CreatePowerPresetPage();
HTablePresetPage* CreatePwPresetPage();

constexpr int32_t kMPresetPageId = 0x8037, kColorPresetPageId = 0x804C, kPowerPresetPageId = 0x807C,
                  kPwPresetPageId = 0x80DF;
