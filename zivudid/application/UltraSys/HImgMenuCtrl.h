#pragma once
// The image menu controller (object 3796). It follows the display mode and
// the freeze state and decides which image menu applies (the menu kind, 1 to
// 36; 0 none): each family of display modes has its strategy, which chooses
// the kind live and frozen and whether a change within the family needs a
// new choice. For the kind it puts the menu's soft keys on the bar, keeps
// the imaging function keys enabled or disabled and lights the mode lamps.
// The chief controller hands it the kind a menu key asks for (mail 25019,
// the kind as data). It also holds the system menu with the kind's image
// menu: the rows the user's stored layout of that imaging page lists, so a
// row placed in Setup's "Menu Preset" is on the menu the screen opens. Kind 27 is also the 3D/4D key, which the touch pad's
// key shares with the panel's: both toggle the imaging tree's volume on/off,
// which frames the volume on the preview first.
// Asked for the menu's kind (mail 25216) it names the scan mode's main
// image, as the gain keys and the key presets read it: B 1, M 2, PW 3, CW 5,
// colour 7.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"

struct HDispModeInfo;
class HCascadingMenuSpec;
class HImgSoftKeyBar;
class HMenuResApplicant;

class HImgMenuCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = IMG_MENU_CTRL_ID;
  static constexpr int32_t kMenuKindMail = 25019;
  static constexpr int32_t kVolumeKind = 27;
  // Families of display modes, one strategy each.
  enum Family : int32_t {
    kNull, kB, kM, kPw, kCw, kAm, kWideViewCapture, kWideViewReconstruct, kWideViewBrowse, kContrast,
    kVolumePreview, kVolumeRender, kVolumeResetRoi, kFamilies
  };
  explicit HImgMenuCtrl(HObject* parent);
  ~HImgMenuCtrl() override;
  const char* GetClassName() const override { return "HImgMenuCtrl"; }
  void OnMail(HMessage& record) override;
  // The menu kind of a scan mode.
  static int32_t KindOfScanMode(int32_t scanMode);
  static Family StrategyForMode(int32_t modeId);

  int32_t GetMenuKind() const { return m_menuKind; }
  Family GetCurrentFamily() const { return m_current; }
  void ApplyDispMode(const HDispModeInfo& record);
  void ShowMenuKind(int32_t kind);
  // Claims the system menu with the spec, or gives it its new rows; none
  // gives the menu back.
  void ApplyMenuSpec(std::unique_ptr<HCascadingMenuSpec> spec);
  const HCascadingMenuSpec* GetMenuSpec() const { return m_menuSpec.get(); }
  void UpdateLiveKeys(const HDispModeInfo& record);
  void UpdateFrozenKeys(const HDispModeInfo& record);
  void UpdateModeLamps(const HDispModeInfo& record);

 private:
  const HDispModeInfo* Record();
  void Enter(Family family);
  void Leave(Family family);
  void Refresh(const HDispModeInfo& record);
  bool NeedsNewMenu(const HDispModeInfo& record);
  void ShowLiveMenu(const HDispModeInfo& record);
  void ShowFrozenMenu(const HDispModeInfo& record);
  void SelectStrategy(Family family, const HDispModeInfo& record);
  void OnMenuKindKey(int32_t kind);
  void SetEnabled(int32_t funcId, bool enabled);
  void SetLit(int32_t funcId, bool lit);
  // The menu claim's hold again (mail 41, value 0), held or not.
  void RefreshMenu();

  HImgSoftKeyBar* m_softKeys = nullptr;  // a child, made by the installed maker
  std::unique_ptr<HMenuResApplicant> m_menuApplicant;
  std::unique_ptr<HCascadingMenuSpec> m_menuSpec;  // the spec last given to the menu
  int32_t m_menuKind = 0;
  int32_t m_lastDispMode = -1;
  bool m_modeChanging = false;
  bool m_layoutsChanged = false;
  Family m_current = kNull;
};
