#pragma once
// The pages of the image preset panel that this unit leaves out unless
// ProjectOption.ini's "removed preset pages" switch keeps them: CW, TVD,
// "Tiltway M", "Pansweep", "Physio" and "Other". None of them commits what
// its boxes show when it is left; only the values they store the moment
// they change reach the record (CW and TVD: base line, speed, colorize map,
// scale, frequency; Tiltway M: speed and colorize map). The others show
// their stored values and keep them.
#include <cstdint>
#include <utility>
#include <vector>

#include "zivudid/application/preset/imgpreset/HImgPresetPages.h"

class HCheckBox;

// Record words of the pages' fields that no other page names.
namespace ImgPresetWord {
enum : int32_t {
  kCwRatio = 646,
  // Block A, after the "Other" page's words.
  k3DDisplayFormat = 342,
  k3DCutType = 343,
  k3DSectionHelpLine = 344,
  k3DCutDepth = 345,
  // Block B, after the anatomical M grey map.
  kAmShowA = 489,
  kAmShowB = 490,
  kAmShowC = 491,
};
}  // namespace ImgPresetWord

// Shows or hides a widget of a page, its visible flag with it (no widget:
// nothing).
void ShowPresetWidget(HWidget* widget, bool shown);
// A widget below an object by its id, searched depth first.
HWidget* FindPresetWidget(HObject* under, int32_t id);

class HKeptPresetPage : public HTablePresetPage {
 public:
  // A check box shown from its word; group as the boxes' (1 common, 2 probe).
  struct Check {
    int32_t id;
    const char* text;
    int32_t group;
    int32_t x, y, width;
    int32_t word;  // 0: tied to no word
    bool hidden;
  };
  // A box whose list is the page's own: count entries, entry i standing for
  // the value i, or for values[i]; its text a format of scale x i + offset,
  // or a text table.
  struct FixedList {
    int32_t box;
    int32_t count;
    const char* format;
    double scale, offset;
    const char* const* texts;
    bool exactOnly;  // a stored value outside the list selects nothing
    const int32_t* values = nullptr;
    int32_t ValueOf(int32_t i) const { return values ? values[i] : i; }
  };
  struct Extras {
    const Check* checks;
    int32_t checkCount;
    const FixedList* lists;
    int32_t listCount;
    // Boxes whose word is stored the moment they change.
    std::vector<int32_t> atOnce;
    // The sweep speed box, whose twin word follows it (-1 none).
    int32_t speedBox;
    // The colorize switch and its map: map 0 turns the switch off, the
    // switch on turns map 0 into 1 (0: no such pair).
    int32_t colorizeCheck, colorizeWord, mapBox, mapWord;
    // The probe part is only for phased probes (CW, TVD).
    bool phasedProbePart;
    // The page has no probe part: its probe selector and groups are hidden.
    bool noProbePart;
    // Its controls stand on the page, not in a group.
    bool noCommonGroup;
    // Boxes that hide with their labels.
    std::vector<int32_t> hiddenCombos;
  };
  HKeptPresetPage(int32_t id, const Form& form, Extras extras);
  void BuildControls() override;
  void ReleaseContent() override;
  void FillValueTexts() override;
  void LoadFromPreset(int32_t part) override;
  void CommitToPreset() override {}
  void RefreshProbeLists(int16_t probe) override;
  void OnChildMail(HChildMessage& record) override;

  HCheckBox* CheckById(int32_t id) const;

 protected:
  // After a box's word was stored at once (the CW page rebuilds its scale).
  virtual void AfterStore(int32_t box) {}
  const Extras& GetExtras() const { return m_extras; }

 private:
  Extras m_extras;
  std::vector<HCheckBox*> m_checks;
};

// The CW page lists its scales from the range manager for the probe's CW
// frequency, the PW angle and its own base line.
class HPageCwPreset : public HKeptPresetPage {
 public:
  static constexpr int32_t kId = 0x813A;
  HPageCwPreset();
  void LoadFromPreset(int32_t part) override;

 protected:
  void AfterStore(int32_t box) override;

 private:
  void BuildScaleList();
};

// Tiltway M keeps one of its three (hidden) Show switches on.
class HPageAMPreset : public HKeptPresetPage {
 public:
  static constexpr int32_t kId = 0x8161;
  HPageAMPreset();
  void LoadFromPreset(int32_t part) override;
  void OnChildMail(HChildMessage& record) override;
};

// Physio keeps its trigger delays T1 and T2 (hidden rows) apart: T2 stays
// above T1 whichever of the two is chosen. Its rows show the record's ECG
// words: the trace's switch and place, the heart rate's switch, the gain,
// and (hidden) the delays, the AT value and the timer's interval as the
// trigger settings hold them.
class HPresetPagePhysio : public HKeptPresetPage {
 public:
  HPresetPagePhysio();
  void BuildControls() override;
  void OnChildMail(HChildMessage& record) override;
  // The delays in milliseconds, by step.
  static const std::vector<int32_t>& T1Steps();
  static const std::vector<int32_t>& T2Steps();
  // The T1 and T2 steps after T1 (t1Changed) or T2 was chosen: the one
  // chosen moves back behind the other as little as it must.
  static std::pair<int32_t, int32_t> KeepApart(int32_t t1, int32_t t2, bool t1Changed);
};

// The tissue Zivudid page, the panoramic ("Pansweep") page and the "Other"
// page: their tables and switches only.
class HPageTVDPreset : public HKeptPresetPage {
 public:
  HPageTVDPreset();
  const char* GetClassName() const override { return "HPageTVDPreset"; }
};
class HPresetPageExt : public HKeptPresetPage {
 public:
  HPresetPageExt();
  const char* GetClassName() const override { return "HPresetPageExt"; }
};
class HPresetPageOther : public HKeptPresetPage {
 public:
  HPresetPageOther();
  const char* GetClassName() const override { return "HPresetPageOther"; }
};

constexpr int32_t kTvdPresetPageId = 0x8115, kPansweepPresetPageId = 0x8191, kPhysioPresetPageId = 0x8196,
                  kOtherPresetPageId = 0x81AC;
HKeptPresetPage* CreateTvdPresetPage();
HKeptPresetPage* CreatePansweepPresetPage();
HKeptPresetPage* CreatePhysioPresetPage();
HKeptPresetPage* CreateOtherPresetPage();
