#pragma once
// The TVI and TEI pages of the image preset panel, kept only with the
// "tissue presets" project switch. They show the tissue modes' stored
// values; only their base line, focus and invert reach the record (at the
// moment they change), and their buttons open the tissue-state and IP
// tables, which write the record on OK.
#include <cstdint>

#include "zivudid/application/preset/imgpreset/HImgPresetPages.h"
#include "zivudid/application/preset/imgpreset/HPresetConverters.h"

class HCheckBox;

class HTissuePresetPage : public HTablePresetPage {
 public:
  struct Check {
    int32_t id;
    const char* text;
    int32_t x, y;
    int32_t word;
    bool atOnce;
  };
  struct Button {
    int32_t id;
    const char* text;
    int32_t x, y;
    bool ipTable;
  };
  struct Extras {
    int32_t mode;  // 2 TVI, 3 TEI: the table dialogs' mode and the map kind
    const Check* checks;
    int32_t checkCount;
    const Button* buttons;
    int32_t buttonCount;
    int32_t mapBox, mapMail;
    int32_t focusWord;
  };
  HTissuePresetPage(int32_t id, const Form& form, const Extras& extras);
  void BuildControls() override;
  void FillValueTexts() override;
  void LoadFromPreset(int32_t part) override;
  // Only the immediate stores reach the record.
  void CommitToPreset() override {}
  void RefreshProbeLists(int16_t probe) override;
  void OnChildMail(HChildMessage& record) override;

  // The tissue kind's scale steps for the tissue-state table.
  void BuildScaleList(ParamBoxInfo& into);
  void OpenTableDialog(bool ipTable);
  const HColorSpectrumToStr& MapTexts() const { return m_mapTexts; }

 private:
  void FillMapList();
  void FillRoiLists();
  void ApplyMapRules();

  Extras m_extras;
  HColorSpectrumToStr& m_mapTexts;  // the shared one of the page's kind
};

class HPresetPageTVI : public HTissuePresetPage {
 public:
  HPresetPageTVI();
  const char* GetClassName() const override { return "HPresetPageTVI"; }
};
class HPresetPageTEI : public HTissuePresetPage {
 public:
  HPresetPageTEI();
  const char* GetClassName() const override { return "HPresetPageTEI"; }
};

constexpr int32_t kTviPresetPageId = 0x809D, kTeiPresetPageId = 0x80C2;
HTissuePresetPage* CreateTviPresetPage();
HTissuePresetPage* CreateTeiPresetPage();
