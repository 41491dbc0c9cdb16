#pragma once
// The pages of the image preset panel: B/THI, M, colour, power and PW. Each
// is a table of boxes over its record words; the B page adds the thermal
// index, the flips, the trapezoid switch and the THI frequency rule.
#include <cstdint>

#include "zivudid/application/preset/imgpreset/HPresetPageBase.h"

class HGroupBox;
class HCheckBox;

// A page that is its table: each box loaded from and stored into its word.
class HTablePresetPage : public HPresetPageBase {
 public:
  struct Form {
    int32_t modeCode;
    int32_t itemCount;
    const HPresetBoxSpec* specs;
    int32_t specCount;
    HPresetPageLayout layout;
    // Words that the PW and CW pages keep equal to their sweep speed.
    int32_t sweepCopyWord;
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

 private:
  HGroupBox* m_thermal = nullptr;
  HGroupBox* m_leftRight = nullptr;
  HGroupBox* m_upDown = nullptr;
  HCheckBox* m_expand = nullptr;
};

// The M, colour, power and PW pages, as the panel creates them.
HTablePresetPage* CreateMPresetPage();
HTablePresetPage* CreateColorPresetPage();
HTablePresetPage* CreatePowerPresetPage();
HTablePresetPage* CreatePwPresetPage();

constexpr int32_t kMPresetPageId = 0x8037, kColorPresetPageId = 0x804C, kPowerPresetPageId = 0x807C,
                  kPwPresetPageId = 0x80DF;
