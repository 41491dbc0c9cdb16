#pragma once
// The volume sub-preset dialog ("Default Sub Preset") of the 3D/4D preset
// page: it edits a working copy of one of the record's five sub-presets
// (name, rendering, view, region, freehand, static 3D and 4D acquisition,
// and the render settings of each render type and mode on its "Gray" and
// "Inversion" pages) and writes it into the record only on OK.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/application/preset/imgpreset/HPresetPageBase.h"
#include "zivudid/application/preset/imgpreset/HVolumePresetPage.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

class HCheckBox;
class HEditText;

// The render setting of a type and mode inside a sub-preset: 36 bytes from
// byte 44 + 36 x (4 x type + mode).
namespace VolumeRenderSetting {
constexpr size_t kFirstByte = 44, kBytes = 36;
constexpr size_t kGammaBias = 0, kBrightness = 4, kSmooth = 8, kColorize = 12, kColourMap = 16, kThreshold = 24,
                 kTransparency = 28;
constexpr size_t Offset(int32_t type, int32_t mode) {
  return kFirstByte + kBytes * static_cast<size_t>(4 * type + mode);
}
}  // namespace VolumeRenderSetting

class HVolumeDefineDlg;

// A render mode's page: its boxes edit the render setting the dialog hands
// it; leaving it (unless discarded) writes them into the working copy.
class HVolumeSubParaPage : public HAbstractPage {
 public:
  explicit HVolumeSubParaPage(int32_t id);
  // The render type (0 Gray, 1 Inversion) and mode (0 surface, 1 minimum,
  // 2 maximum, 3 X-ray) the page's id stands for.
  void SetIndices();
  void CreateContent() override;
  void ReleaseContent() override;
  void OnChildMail(HChildMessage& record) override;
  void SaveToRecord();
  void Discard() { m_discarded = true; }
  // The items this page shows: all six in the surface modes, four in Gray's
  // other modes, five in Inversion's.
  int32_t ItemCount() const { return m_mode == 0 ? 6 : m_type == 0 ? 4 : 5; }
  ParamBoxInfo& Item(int32_t i) { return m_items[static_cast<size_t>(i)]; }
  HCheckBox* Colorize() const { return m_colorize; }

 private:
  uint8_t* Setting() const;
  int32_t m_type = 0, m_mode = 0;
  std::array<ParamBoxInfo, 6> m_items;
  bool m_firstBuild = true;
  bool m_discarded = false;
  HCheckBox* m_colorize = nullptr;
};

// The surface pages of both render types; Gray's other modes; Inversion's.
class HGenSubParaPage : public HVolumeSubParaPage {
 public:
  using HVolumeSubParaPage::HVolumeSubParaPage;
  const char* GetClassName() const override { return "HGenSubParaPage"; }
};
class HOtherSubParaPage : public HVolumeSubParaPage {
 public:
  using HVolumeSubParaPage::HVolumeSubParaPage;
  const char* GetClassName() const override { return "HOtherSubParaPage"; }
};
class HInverseSubParaPage : public HVolumeSubParaPage {
 public:
  using HVolumeSubParaPage::HVolumeSubParaPage;
  const char* GetClassName() const override { return "HInverseSubParaPage"; }
};

// "Gray" or "Inversion": its four render modes on an inner page control.
class HRenderTypeSubPage : public HAbstractPage {
 public:
  HRenderTypeSubPage(int32_t id, int32_t type) : HAbstractPage(id), m_type(type) {}
  void CreateContent() override;
  void ReleaseContent() override;
  void SaveToRecord();
  void Discard();
  HPageCtrl* Modes() const { return m_modes; }

 private:
  HVolumeSubParaPage* Current() const;
  int32_t m_type;
  HPageCtrl* m_modes = nullptr;
  bool m_discarded = false;
};

class HVolumeDefineDlg : public HBaseDialog {
 public:
  enum : int32_t {
    kNameEdit = 0x8008,
    kMethod = 0x800D,
    kDistance = 0x800E,
    kFreehandAngle = 0x800F,
    kRoiHeight = 0x8006,
    kRoiWidth = 0x8007,
    kRoiCentre = 0x8012,
    kFreehandGroup = 0x800A,
    kStaticGroup = 0x8013,
    kFourDGroup = 0x801A,
    kRenderPages = 0x8021,
    kGrayPage = 0x8022,
    kInversionPage = 0x8050,
    kSettingNotify = 2521,
  };
  // The boxes of the left column, in their list order.
  static constexpr int32_t kListCombos[10] = {0x8004, 0x8005, kMethod, kDistance, kFreehandAngle,
                                              0x8015, 0x8016, 0x801D, 0x801E, 0x8020};
  HVolumeDefineDlg(HObject* parent, int32_t id, int32_t x, int32_t y, ImgPresetRecord* record, bool showStaticAnd4D,
                   int32_t subPreset, bool showFreehand);
  const char* GetClassName() const override { return "HVolumeDefineDlg"; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnOK() override;
  void OnCancel() override;
  // Opens centred on the screen and runs until OK or Cancel.
  intptr_t Run();

  VolumeSubPreset::Bytes& Working() { return m_working; }
  ParamBoxInfo& List(int32_t k) { return m_lists[static_cast<size_t>(k)]; }
  HPageCtrl* RenderPages() const { return m_renderPages; }

 private:
  void BuildControls();
  void Fill();
  void Rearrange();
  void ApplyMethod(int32_t item);
  HRenderTypeSubPage* CurrentRenderPage() const;

  ImgPresetRecord* m_record;
  bool m_showStaticAnd4D, m_showFreehand;
  int32_t m_subPreset;
  VolumeSubPreset::Bytes m_working{};
  std::array<ParamBoxInfo, 10> m_lists;
  // The region boxes' entries shown for stored percentages beyond them (-1:
  // the stored one is shown).
  std::array<int16_t, 3> m_percentStandIns{-1, -1, -1};
  HPageCtrl* m_renderPages = nullptr;
  HEditText* m_name = nullptr;
};
