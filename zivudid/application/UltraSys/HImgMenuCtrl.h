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
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"

class HCascadingMenuSpec;
class HImgSoftKeyBar;
class HMenuResApplicant;

class HImgMenuCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = IMG_MENU_CTRL_ID;
  static constexpr int32_t kMenuKindMail = MAIL_IMG_MENU_KIND;
  static constexpr int32_t kVolumeKind = 27;
  // The menu of the volume ROI set again, and its title's function.
  static constexpr int32_t kRoiResetKind = 35, kRoiResetTitle = 53516;
  // Families of display modes, one strategy each, in the order they are made.
  enum Family : int32_t {
    kNull, kB, kM, kPw, kCw, kAm, kWideViewCapture, kWideViewReconstruct, kWideViewBrowse, kContrast,
    kVolumePreview, kVolumeRender, kVolumeResetRoi, kFamilies
  };

  // A family's choice of menu. It holds no menu state of its own: it reads
  // and writes the controller's, and while it is current the controller
  // hears the parameter changes that can change its choice.
  class HCtrlStrategy {
   public:
    struct Interest {
      int32_t mail, sender;
    };
    HCtrlStrategy(HImgMenuCtrl* owner, Family family) : owner(owner), family(family) {}
    virtual ~HCtrlStrategy() = default;
    HCtrlStrategy(const HCtrlStrategy&) = delete;
    HCtrlStrategy& operator=(const HCtrlStrategy&) = delete;
    // Subscribes the controller to the strategy's interests; Leave ends them.
    virtual void Enter();
    virtual void Leave();
    void Refresh(const HDispModeRecord& record);
    // Whether a change to another mode of the family needs a new choice; a
    // strategy may change the kind itself and answer false.
    virtual bool NeedsNewMenu(const HDispModeRecord& /*record*/) { return true; }
    virtual void ShowLiveMenu(const HDispModeRecord& /*record*/) {}
    virtual void ShowFrozenMenu(const HDispModeRecord& /*record*/) {}
    bool IsActive() const { return active; }
    Family GetFamily() const { return family; }

   protected:
    virtual std::span<const Interest> Interests() const { return {}; }
    // The keys' states, then the kind, as each live and frozen choice ends.
    void ShowLive(const HDispModeRecord& record, int32_t kind);
    void ShowFrozen(const HDispModeRecord& record, int32_t kind);
    bool active = false;
    HImgMenuCtrl* owner;

   private:
    Family family;
  };
  class HCtrlStrategy_Null;
  class HCtrlStrategy_B;
  class HCtrlStrategy_M;
  class HCtrlStrategy_Pw;
  class HCtrlStrategy_Cw;
  class HCtrlStrategy_AM;
  class HCtrlStrategy_WideView_Capture;
  class HCtrlStrategy_WideView_Reconstruct;
  class HCtrlStrategy_WideView_FrameBrowse;
  class HCtrlStrategy_Contrast;
  class HCtrlStrategy_Volume_Preview;
  class HCtrlStrategy_Volume_Render;
  class HCtrlStrategy_Volume_ResetRoi;

  explicit HImgMenuCtrl(HObject* parent);
  ~HImgMenuCtrl() override;
  const char* GetClassName() const override { return "HImgMenuCtrl"; }
  void OnMail(HMessage& record) override;
  // The menu kind of a scan mode.
  static int32_t KindOfScanMode(int32_t scanMode);
  static Family StrategyForMode(int32_t modeId);

  int32_t GetMenuKind() const { return menuKind; }
  Family GetCurrentFamily() const { return current ? current->GetFamily() : kNull; }
  bool IsPhysioPresent() const { return physioPresent; }
  void ApplyDispMode(const HDispModeRecord& record);
  void ShowMenuKind(int32_t kind);
  // Claims the system menu with the spec, or gives it its new rows; none
  // gives the menu back.
  void ApplyMenuSpec(std::unique_ptr<HCascadingMenuSpec> spec);
  const HCascadingMenuSpec* GetMenuSpec() const { return menuSpec.get(); }
  void UpdateLiveKeys(const HDispModeRecord& record);
  void UpdateFrozenKeys(const HDispModeRecord& record);
  void UpdateModeLamps(const HDispModeRecord& record);
  void UpdateAutoCalcLamp();

 private:
  bool Record(HDispModeRecord& out);
  HCtrlStrategy* Strategy(Family family) const { return strategies[family].get(); }
  void SelectStrategy(HCtrlStrategy* strategy, const HDispModeRecord& record);
  void OnMenuKindKey(int32_t kind);
  void OnPhysioKey();
  void SetEnabled(int32_t funcId, bool enabled);
  void SetLit(int32_t funcId, bool lit);
  // The menu claim's hold again (mail 41, value 0), held or not.
  void RefreshMenu();
  std::unique_ptr<HCascadingMenuSpec> EmptySpec() const;

  std::unique_ptr<HMenuResApplicant> menuApplicant;
  std::unique_ptr<HCascadingMenuSpec> menuSpec;  // the spec last given to the menu
  int32_t menuKind = 0;
  HImgSoftKeyBar* softKeyCtrl = nullptr;  // a child, made by the installed maker
  int32_t lastDispMode = -1;
  bool modeChanging = false;
  bool physioPresent = false;
  // The B image's colour kind last announced (imaging starts in B only):
  // it announces its colour mode again with every record it takes, which
  // is no change.
  intptr_t bColourKind = 0;
  HCtrlStrategy* current = nullptr;
  std::array<std::unique_ptr<HCtrlStrategy>, kFamilies> strategies;
  bool layoutsChanged = false;
};
