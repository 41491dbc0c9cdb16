/*
 * Decides which image menu and soft keys stand on the screen, which mode keys can be pressed and
 * which lamps are lit, mainly from the display mode's record. OnMail fetches that record and
 * ApplyDispMode picks a strategy by mode; the strategy chooses a menu kind, updates the keys for
 * live or frozen and hands the kind to ShowMenuKind, which rebuilds soft keys and menu rows.
 * menuKind, lastDispMode and current are shared by the controller and its strategies, so the order
 * in which they are written matters. A strategy hears its own mails only while it is current.
 */
#include "zivudid/application/UltraSys/HImgMenuCtrl.h"

#include <algorithm>
#include <initializer_list>

#include "src/kernel/HPowerIds.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/HPhysioCtrl.h"
#include "zivudid/application/UltraSys/Para/HDispFormatPara.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderFuncSelection.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/marks/HDImgAngleCtrl.h"
#include "zivudid/component/imaging/views/HColorZoomParaAreas.h"
#include "zivudid/component/imaging/views/HImgSoftKeyBar.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

constexpr int32_t kMenuDispModeContext = DISP_MODE_CONTEXT_ID;
constexpr int32_t kMenuModeRecordQuery = DISP_MODE_MAIL_RECORD;
constexpr int32_t kMenuContextReleased = DISP_MODE_MAIL_RELEASED;
constexpr int32_t kMenuSetupSwitched = PROBE_EXAM_MAIL_APPLIED, kMenuImagingRoot = 3761;
constexpr int32_t kMenuBColourChanged = CPARA_CHANGE_IMAGE_SET, kMenuMColourChanged = MARK_CHANGE_COLOR_M_KIND;
// The B image announces its colour kind as its colour mode: the colour key
// changes that one.
constexpr int32_t kMenuBColourModeChanged = FE_COLOUR_KIND_SHOWN;
constexpr int32_t kMenuAmColourChanged = AM_COLOUR_KIND_SHOWN, kMenuPwColourSync = PW_B_SYNC_CHANGED;
constexpr int32_t kMenuPwTvdChanged = HBePwTDIMode::kModeTarget;
// The contrast dual live switch publishes 2347 when it changes.
constexpr int32_t kMenuPwAutoCalcChanged = 2342, kMenuTvdAutoCalcChanged = 2429;
// The ECG set's trigger mode; its fields are told one by one here, so the
// trigger switch (read for the anatomical M key) is heard on its own.
constexpr int32_t kMenuEcgFrontEndChanged = 1907, kMenuEcgTriggerSwitched = 1908;
constexpr int32_t kMenuEcgLost = HECGScanSwitch::kLostMail, kMenuEcgPlugged = MAIL_PHYSIO_MODULE_PRESENT;
constexpr int32_t kMenuPhysioKey = HPhysioCtrl::kPhysioKeyMail, kMenuLorvexKey = 25076, kMenuRefreshMail = 25098;
constexpr int32_t kMenuPhysioShownMail = HPhysioCtrl::kMenuShownMail;
constexpr int32_t kMenuWideViewCapturing = WIDE_VIEW_MAIL_CAPTURING;
constexpr int32_t kMenuRenderLayoutChanged = VolumeRenderMail::kLayoutSelectChanged, kMenuRenderLayoutQuery = VolumeRenderMail::kLayoutSelectMail;
constexpr int32_t kMenuEcgLinked = 25075, kMenuAmLinked = 25242;
constexpr int32_t kMenuVolumeFunctionSelection = HVolumeRenderFuncSelectionCtrl::kObjectId,
                  kMenuVolumeFunctionQuery = HVolumeRenderFuncSelectionCtrl::kSelectMail,
                  kMenuVolumeFunctionChanged = HVolumeRenderFuncSelectionCtrl::kChangedMail;
constexpr int32_t kMenuRenderTransmitter = VolumeRenderMail::kRenderTransmitterId,
                  kMenuPreviewTransmitter = VolumeRenderMail::kPreviewTransmitterId;
constexpr int32_t kMenuEcgTransmitter = DispModeIds::kEcgTransmitter;
constexpr uint16_t kMenuQueryOp = 9;
constexpr uint32_t kMenuPresetStoredValue = 24;
constexpr int32_t kMenuPriority = 2;

// Colour kinds of an image.
enum MenuColour : int32_t { kColourBOnly = 0, kColourColor = 1, kColourPower = 2, kColourTvi = 3, kColourTei = 4 };

bool MenuIn(int32_t v, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The colour kind of a B/colour image; B only for none or another kind.
int32_t MenuColourOf(const HModeImage* image) {
  const auto* b = image ? dynamic_cast<const HBCImg*>(image->GetImage()) : nullptr;
  return b && b->GetQueryProxy() ? b->GetQueryProxy()->GetColorMode() : kColourBOnly;
}

// 0 PW, 1 TVD of a PW image; 0 for none.
int32_t MenuPwKindOf(const HModeImage* image) {
  const auto* pw = image ? dynamic_cast<const HPwImg*>(image->GetImage()) : nullptr;
  // The same 0 stands for a PW spectrum and for no spectrum at all, so a caller that must tell
  // them apart also asks hasPw, as MenuTermsOf does.
  return pw && pw->GetQueryProxy() ? pw->GetQueryProxy()->GetTdiMode() : 0;
}

// Nothing to show: not live and no frozen frames.
bool IsUnavailable(const HModeImage* image) { return image && image->HasNoReviewData(); }

// The image the keys inspect: the first control image, else the active B
// image, where it has something to show.
const HModeImage* MenuInspected(const HDispModeRecord& r) {
  // A control image without live or frozen data is passed over rather than ending the search, so
  // the active B image can still answer; null means that nothing can be inspected and switches off
  // the keys that depend on it.
  if (r.ctrlImageCount > 0 && r.ctrlImages[0] && !IsUnavailable(r.ctrlImages[0])) return r.ctrlImages[0];
  const HModeImage* b = r.bImages[r.activeIndex];
  if (r.bImageCount > 0 && b && !IsUnavailable(b)) return b;
  return nullptr;
}

const HModeImage* MenuControlImage(const HDispModeRecord& r) { return r.ctrlImageCount > 0 ? r.ctrlImages[0] : nullptr; }
const HModeImage* MenuActiveM(const HDispModeRecord& r) { return r.mImageCount > 0 ? r.mImages[r.activeIndex] : nullptr; }

// The caller's fallback decides what a plain B image or an unknown kind means: the B strategy
// passes 1 for its own menu, while the colour mails pass 0 for none. Kind 3 gives menu 20, for
// instance, whichever fallback is passed.
int32_t MenuColourMenuOf(int32_t colour, int32_t otherwise) {
  switch (colour) {
    case kColourColor: return 7;
    case kColourPower: return 8;
    case kColourTvi: return 20;
    case kColourTei: return 21;
    default: return otherwise;
  }
}

bool MenuPwMarkActivated() { return HPwMarkActivationPatch::Instance().IsActivated(); }
bool MenuCwMarkActivated() { return HCwMarkActivationPatch::Instance().IsActivated(); }

// The volume render image's read side; none outside the volume displays.
const IVolumeRenderQuery* MenuRenderQuery(HObject& asker) {
  return reinterpret_cast<const IVolumeRenderQuery*>(
      asker.SendMail(kMenuRenderTransmitter, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0));
}

// 0, 1 or 2 for the rendered volume (how it was captured: static 3D, 4D,
// freehand); -1 without one. Not the render selection, which says which
// view the controls act on.
int32_t MenuRenderMode(HObject& asker) {
  const IVolumeRenderQuery* q = MenuRenderQuery(asker);
  return q ? q->GetCaptureMode() : -1;
}

const HECGImgQueryProxy* MenuEcgProxy(HObject& asker) {
  // The answer travels as an integer that holds a base class address, so it is first turned back
  // into an HImgQueryProxy pointer and then checked by dynamic_cast; another proxy, or no answer,
  // gives null.
  return dynamic_cast<const HECGImgQueryProxy*>(
      reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(kMenuEcgTransmitter, IMG_MAIL_QUERY_PROXY, IMG_PROXY_ECG, 0)));
}

}  // namespace

// ------------------------------------------------------------ strategies

void HImgMenuCtrl::HCtrlStrategy::Enter() {
  // Subscribes through the owner, because the mails arrive at the controller's OnMail and not at
  // the strategy itself.
  for (const Interest& i : Interests()) owner->SubscribeMail(i.mail, i.sender);
  active = true;
}

// Undoes Enter with the same list, so Interests has to give equal entries on both calls; otherwise
// a subscription would outlast the strategy's turn.
void HImgMenuCtrl::HCtrlStrategy::Leave() {
  for (const Interest& i : Interests()) owner->UnsubscribeMail(i.mail, i.sender);
  active = false;
}

void HImgMenuCtrl::HCtrlStrategy::Refresh(const HDispModeRecord& r) {
  if (r.frozen)
    ShowFrozenMenu(r);
  else
    ShowLiveMenu(r);
}

// A kind of 0 still updates the keys, and then clears the soft keys and menu rows in ShowMenuKind.
void HImgMenuCtrl::HCtrlStrategy::ShowLive(const HDispModeRecord& r, int32_t kind) {
  owner->UpdateLiveKeys(r);
  owner->ShowMenuKind(kind);
}

void HImgMenuCtrl::HCtrlStrategy::ShowFrozen(const HDispModeRecord& r, int32_t kind) {
  owner->UpdateFrozenKeys(r);
  owner->ShowMenuKind(kind);
}

// Stands in when the display mode belongs to no other strategy. It has no menu to choose: entering
// it is what clears the bar and rows, and the -1 it leaves in lastDispMode is overwritten by
// ApplyDispMode once a mode has been applied.
class HImgMenuCtrl::HCtrlStrategy_Null : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_Null(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kNull) {}
  void Enter() override {
    HCtrlStrategy::Enter();
    auto spec = owner->EmptySpec();
    if (owner->softKeyCtrl) owner->softKeyCtrl->ReleaseBar();
    // ApplyMenuSpec stamps the spec with menuKind, so the kind is reset before the empty spec goes
    // out.
    owner->menuKind = 0;
    owner->ApplyMenuSpec(std::move(spec));
    owner->lastDispMode = -1;
  }
};

class HImgMenuCtrl::HCtrlStrategy_B : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_B(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kB) {}
  bool NeedsNewMenu(const HDispModeRecord& r) override {
    // A frozen image is content with menu 1 or 10. Menu 25, the physio key's, survives a live mode
    // change and gives way only to a frozen one; otherwise the menu is kept just when it matches
    // the colour, such as 7 for a colour image.
    if (r.frozen && (owner->menuKind == 1 || owner->menuKind == 10)) return false;
    if (owner->menuKind == 25) return r.frozen;
    return owner->menuKind != MenuColourMenuOf(MenuColourOf(MenuControlImage(r)), 1);
  }
  void ShowLiveMenu(const HDispModeRecord& r) override {
    const int32_t c = MenuColourOf(MenuControlImage(r));
    int32_t kind = MenuColourMenuOf(c, 1);
    const bool suppressed = MarkMenusSuppressed();
    // With the PW mark activated and no spectrum yet, the mark's menu replaces the colour menu: 4
    // for kinds 0 to 2, 24 for the tissue kinds 3 and 4. The CW test comes after it, so with both
    // marks activated the menu is 6.
    if (!r.hasPw && MenuPwMarkActivated() && !suppressed) {
      if (c == kColourBOnly || c == kColourColor || c == kColourPower) kind = 4;
      if (c == kColourTvi || c == kColourTei) kind = 24;
    }
    if (!r.hasCw && MenuCwMarkActivated() && !suppressed) kind = 6;
    ShowLive(r, kind);
  }
  void ShowFrozenMenu(const HDispModeRecord& r) override {
    // A control image with neither live nor frozen data leaves nothing to browse, so the menu is
    // cleared instead of showing 10.
    ShowFrozen(r, r.ctrlImageCount > 0 && IsUnavailable(r.ctrlImages[0]) ? 0 : 10);
  }

 protected:
  std::span<const Interest> Interests() const override {
    // The span returned points into this array, so it has to be static; an automatic array would
    // be gone when Enter walks it.
    static constexpr Interest kInterests[] = {{kMenuBColourChanged, B_TRANSMITTER_ID},
                                              {kMenuBColourModeChanged, B_TRANSMITTER_ID}};
    return kInterests;
  }

 private:
  // The preset's choice to enter a marked mode at once: then the mark's
  // menus are not offered in its place.
  bool MarkMenusSuppressed() const {
    // The mail writes the stored value into word through the pointer. A zero answer counts as not
    // suppressed whatever word holds, so a preset that can't be read leaves the mark menus
    // available.
    int32_t word = 0;
    const intptr_t answer = owner->SendMailPackParam(IMG_PRESET_PROXY_ID, DIRECT_MODE_PRESET_MAIL, 0,
                                                     kMenuPresetStoredValue, reinterpret_cast<intptr_t>(&word));
    return answer != 0 && word != 0;
  }
};

class HImgMenuCtrl::HCtrlStrategy_M : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_M(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kM) {}
  bool NeedsNewMenu(const HDispModeRecord& r) override {
    // Coming from 12288 or 12289, or after a reset to -1, the shown menu says nothing about this
    // mode and is built anew. Otherwise menus 2, 7 and 20 may stay in the first group of modes and
    // only menu 1 in the second.
    if (MenuIn(owner->lastDispMode, {12288, 12289, -1})) return true;
    if (MenuIn(r.modeId, {8193, 8194, 8197, 8198})) return !MenuIn(owner->menuKind, {2, 7, 20});
    if (MenuIn(r.modeId, {8195, 8199})) return owner->menuKind != 1;
    return true;
  }
  void ShowLiveMenu(const HDispModeRecord& r) override { ShowLive(r, 2); }
  void ShowFrozenMenu(const HDispModeRecord& r) override { ShowFrozen(r, 10); }

 protected:
  std::span<const Interest> Interests() const override {
    static constexpr Interest kInterests[] = {{kMenuMColourChanged, M_TRANSMITTER_ID}};
    return kInterests;
  }
};

class HImgMenuCtrl::HCtrlStrategy_Pw : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_Pw(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kPw) {}
  bool NeedsNewMenu(const HDispModeRecord& r) override {
    const int32_t mode = r.modeId;
    // This is a reference because the test may rewrite the controller's menuKind and still answer
    // false. SelectStrategy then shows menuKind again, so the corrected kind reaches the screen
    // without a full Refresh.
    int32_t& kind = owner->menuKind;
    if (MenuIn(owner->lastDispMode, {-1, 16397}) || mode == 16397) return true;
    const bool tvd = MenuPwKindOf(r.pwImage) == 1;
    const int32_t c = MenuColourOf(r.bImages[0]);
    const bool tissue = c == kColourTvi || c == kColourTei;
    if ((mode >= 16388 && mode <= 16391) || mode == 16396) {
      // The spectrum is the active side: its menu follows PW or TVD.
      if ((kind == 3 && !tvd) || (kind == 23 && tvd)) return false;
      // Menu 3 with a spectrum that has turned to TVD becomes 23 here, and 23 becomes 3 when it
      // turns back; any other menu on the spectrum side calls for a new one.
      if (kind == 3 || kind == 23) {
        kind = tvd ? 23 : 3;
        return false;
      }
      return true;
    }
    if (mode >= 16392 && mode <= 16395) {
      // The B side is active: its colour menu follows the colour kind.
      if (kind == 1) return false;
      // On the B side only a change between the colour or power kinds and the tissue kinds is
      // corrected: menu 7 with a TVI image becomes 20, and menu 20 with a power image becomes 8. A
      // menu outside 1, 7, 8, 20 and 21 falls through to a rebuild.
      if (kind == 7 || kind == 8) {
        if (tissue) kind = c == kColourTvi ? 20 : 21;
        return false;
      }
      if (kind == 20 || kind == 21) {
        if (!tissue && c == kColourColor) kind = 7;
        if (!tissue && c == kColourPower) kind = 8;
        return false;
      }
    }
    return true;
  }
  void ShowLiveMenu(const HDispModeRecord& r) override {
    const int32_t pwKind = MenuPwKindOf(r.pwImage);
    ShowLive(r, pwKind == 0 ? 3 : pwKind == 1 ? 23 : 0);
  }
  void ShowFrozenMenu(const HDispModeRecord& r) override { ShowFrozen(r, 10); }

 protected:
  std::span<const Interest> Interests() const override {
    static constexpr Interest kInterests[] = {{kMenuBColourChanged, B_TRANSMITTER_ID},
                                              {kMenuBColourModeChanged, B_TRANSMITTER_ID},
                                              {kMenuPwTvdChanged, PW_TRANSMITTER_ID}};
    return kInterests;
  }
};

class HImgMenuCtrl::HCtrlStrategy_Cw : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_Cw(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kCw) {}
  bool NeedsNewMenu(const HDispModeRecord& r) override {
    if (MenuIn(owner->lastDispMode, {-1, 20492})) return true;
    if (r.modeId >= 20484 && r.modeId <= 20487) return owner->menuKind != 5;
    if (r.modeId >= 20488 && r.modeId <= 20491) return !MenuIn(owner->menuKind, {1, 7, 8});
    return true;
  }
  void ShowLiveMenu(const HDispModeRecord& r) override { ShowLive(r, 5); }
  void ShowFrozenMenu(const HDispModeRecord& r) override { ShowFrozen(r, 10); }

 protected:
  std::span<const Interest> Interests() const override {
    static constexpr Interest kInterests[] = {{kMenuBColourChanged, B_TRANSMITTER_ID},
                                              {kMenuBColourModeChanged, B_TRANSMITTER_ID}};
    return kInterests;
  }
};

class HImgMenuCtrl::HCtrlStrategy_AM : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_AM(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kAm) {}
  void ShowLiveMenu(const HDispModeRecord& r) override { ShowLive(r, 18); }
  void ShowFrozenMenu(const HDispModeRecord& r) override { ShowFrozen(r, 10); }

 protected:
  std::span<const Interest> Interests() const override {
    static constexpr Interest kInterests[] = {{kMenuAmColourChanged, DispModeIds::kAMTransmitter}};
    return kInterests;
  }
};

// The wide view's three modes: capture has a live menu only (frozen, its
// menu stays), reconstruction and browsing frozen ones only.
class HImgMenuCtrl::HCtrlStrategy_WideView_Capture : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_WideView_Capture(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kWideViewCapture) {}
  void ShowLiveMenu(const HDispModeRecord& r) override { ShowLive(r, 11); }
};

class HImgMenuCtrl::HCtrlStrategy_WideView_Reconstruct : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_WideView_Reconstruct(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kWideViewReconstruct) {}
  void ShowFrozenMenu(const HDispModeRecord& r) override { ShowFrozen(r, 12); }
};

class HImgMenuCtrl::HCtrlStrategy_WideView_FrameBrowse : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_WideView_FrameBrowse(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kWideViewBrowse) {}
  void ShowFrozenMenu(const HDispModeRecord& r) override { ShowFrozen(r, 13); }
};

class HImgMenuCtrl::HCtrlStrategy_Contrast : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_Contrast(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kContrast) {}
  // Live starts from 16; the subscribed mail 2347 then moves between 16 and 17 in the controller's
  // OnMail, without coming back through the strategy.
  void ShowLiveMenu(const HDispModeRecord& r) override { ShowLive(r, 16); }
  void ShowFrozenMenu(const HDispModeRecord& r) override { ShowFrozen(r, 10); }

 protected:
  std::span<const Interest> Interests() const override {
    static constexpr Interest kInterests[] = {{2347, CONTRAST_DUAL_LIVE_ID}};
    return kInterests;
  }
};

class HImgMenuCtrl::HCtrlStrategy_Volume_Preview : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_Volume_Preview(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kVolumePreview) {}
  void ShowLiveMenu(const HDispModeRecord& r) override { ShowLive(r, 27); }

 protected:
  std::span<const Interest> Interests() const override {
    static constexpr Interest kInterests[] = {{VolumePreviewMail::kCaptureModeChanged, kMenuPreviewTransmitter},
                                              {VolumePreviewMail::kSwingTypeChanged, kMenuPreviewTransmitter}};
    return kInterests;
  }
};

class HImgMenuCtrl::HCtrlStrategy_Volume_Render : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_Volume_Render(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kVolumeRender) {}
  // The render display keeps the menu of its function, frozen as live.
  void ShowLiveMenu(const HDispModeRecord& r) override {
    // Kind 0 skips ShowLive, so neither the menu nor the keys are touched. Passing it on would
    // clear the menu instead of keeping it.
    if (const int32_t kind = VolumeKind(); kind != 0) ShowLive(r, kind);
  }
  void ShowFrozenMenu(const HDispModeRecord& r) override {
    if (const int32_t kind = VolumeKind(); kind != 0) ShowFrozen(r, kind);
  }

 protected:
  std::span<const Interest> Interests() const override {
    static constexpr Interest kInterests[] = {{2183, kMenuRenderTransmitter},
                                              {VolumePreviewMail::kSwingTypeChanged, kMenuRenderTransmitter},
                                              {2236, kMenuRenderTransmitter},
                                              {kMenuRenderLayoutChanged, kMenuRenderTransmitter}};
    return kInterests;
  }

 private:
  // The menu of the selected function; 0 for the selection that keeps the
  // menu, -1 (no soft keys) for one without a menu.
  int32_t VolumeKind() const {
    const int32_t render = MenuRenderMode(*owner);
    // The numbers don't run in step with the capture modes: mode 1 gives 30 and mode 2 gives 29.
    // Selection 1 is the only one that uses the result.
    const int32_t m = render == 0 ? 28 : render == 1 ? 30 : render == 2 ? 29 : -1;
    switch (owner->SendMail(kMenuVolumeFunctionSelection, kMenuVolumeFunctionQuery, kMenuQueryOp, 0)) {
      case 0: return 34;
      case 1: return m;
      case 2: return 33;
      case 3: return 32;
      case 5: return 36;
      case 7: return 0;
      default: return -1;
    }
  }
};

class HImgMenuCtrl::HCtrlStrategy_Volume_ResetRoi : public HCtrlStrategy {
 public:
  explicit HCtrlStrategy_Volume_ResetRoi(HImgMenuCtrl* owner) : HCtrlStrategy(owner, kVolumeResetRoi) {}
  void ShowFrozenMenu(const HDispModeRecord& r) override { ShowFrozen(r, 35); }

 protected:
  std::span<const Interest> Interests() const override {
    static constexpr Interest kInterests[] = {{VolumePreviewMail::kSwingTypeChanged, kMenuPreviewTransmitter}};
    return kInterests;
  }
};

// ------------------------------------------------------------ controller

int32_t HImgMenuCtrl::KindOfScanMode(int32_t s) {
  // Answers MAIL_IMG_MENU_STATE with a menu kind taken from the scan mode alone, without the
  // display mode's record; a scan mode not listed gets the B menu, 1.
  switch (s) {
    case 5: case 7: case 10: return 3;
    case 4: return 5;
    case 2: case 8: case 18: return 7;
    case 1: case 9: case 19: case 20: return 2;
    default: return 1;
  }
}

// Maps a display mode to its strategy through ranges that don't overlap, so the order of the tests
// is free. Mode 16390 gives kPw, for example, while an unlisted mode, 0 included, falls to kNull
// and so clears the menu.
HImgMenuCtrl::Family HImgMenuCtrl::StrategyForMode(int32_t m) {
  if ((m >= 4353 && m <= 4356) || MenuIn(m, {4624, 4625, 4626, 4640, 4643, 4644, 24576, 24577, 45056, 45057}) ||
      (m >= 4865 && m <= 4868) || (m >= 5121 && m <= 5124))
    return kB;
  if (MenuIn(m, {8193, 8194, 8195, 8197, 8198, 8199, 12288, 12289}) || (m >= 49154 && m <= 49171)) return kM;
  if (m >= 16388 && m <= 16397) return kPw;
  if (m >= 20484 && m <= 20492) return kCw;
  if (m >= 40960 && m <= 40966) return kAm;
  switch (m) {
    case 32768: return kWideViewCapture;
    case 32769: return kWideViewReconstruct;
    case 32770: return kWideViewBrowse;
    case 36865: return kContrast;
    case 28674: return kVolumePreview;
    case 28672: return kVolumeRender;
    case 28675: return kVolumeResetRoi;
    default: return kNull;
  }
}

HImgMenuCtrl::HImgMenuCtrl(HObject* parent)
    : HObject(parent, kObjectId), menuApplicant(std::make_unique<HMenuResApplicant>(this)) {
  // The soft key bar and the strategies have to exist before the null strategy is entered below,
  // since its Enter already releases the bar and sends an empty spec through menuApplicant.
  softKeyCtrl = MakeImgSoftKeyBar(this);
  strategies = {std::make_unique<HCtrlStrategy_Null>(this),
                std::make_unique<HCtrlStrategy_B>(this),
                std::make_unique<HCtrlStrategy_M>(this),
                std::make_unique<HCtrlStrategy_Pw>(this),
                std::make_unique<HCtrlStrategy_Cw>(this),
                std::make_unique<HCtrlStrategy_AM>(this),
                std::make_unique<HCtrlStrategy_WideView_Capture>(this),
                std::make_unique<HCtrlStrategy_WideView_Reconstruct>(this),
                std::make_unique<HCtrlStrategy_WideView_FrameBrowse>(this),
                std::make_unique<HCtrlStrategy_Contrast>(this),
                std::make_unique<HCtrlStrategy_Volume_Preview>(this),
                std::make_unique<HCtrlStrategy_Volume_Render>(this),
                std::make_unique<HCtrlStrategy_Volume_ResetRoi>(this)};
  current = Strategy(kNull);
  current->Enter();
  for (int32_t mail : {DISP_MODE_MAIL_CHANGING, DISP_MODE_CHANGED_MAIL, FREEZE_MAIL_ANNOUNCE, kMenuContextReleased})
    SubscribeMail(mail, kMenuDispModeContext);
  SubscribeMail(kMenuEcgLost, PHYSIO_FUNC_MONITOR_ID);
  SubscribeMail(kMenuSetupSwitched, kMenuImagingRoot);
  SubscribeMail(kMenuEcgFrontEndChanged, kMenuEcgTransmitter);
  SubscribeMail(kMenuEcgTriggerSwitched, kMenuEcgTransmitter);
  SubscribeMail(kMenuPwColourSync, HPwBCSyncCtrl::kObjectId);
  SubscribeMail(kMenuEcgPlugged, PHYSIO_FUNC_MONITOR_ID);
  SubscribeMail(kMenuPwAutoCalcChanged, PW_TRANSMITTER_ID);
  SubscribeMail(kMenuTvdAutoCalcChanged, PW_TRANSMITTER_ID);
  SubscribeMail(kMenuPwAutoCalcChanged, CW_TRANSMITTER_ID);
  SubscribeMail(MAIL_KPM_LAYOUTS_CHANGED, IMG_KPM_STORE_ID);
  // The imaging system may show a display mode already.
  if (HDispModeRecord r; Record(r) && r.modeId != 0) ApplyDispMode(r);
}

HImgMenuCtrl::~HImgMenuCtrl() {
  // No mode lamp stays lit.
  int32_t lamps[] = {53280, 53275, 53281, 53270, 53279, 53274, 53252, 53253};
  // The low byte of the parameter is the number of ids in the array, 8 here, and 0x0100 turns them
  // dark; SetLit uses the same form with one id. Adding a lamp to the array means raising the
  // count as well.
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, 0x0108, reinterpret_cast<intptr_t>(lamps));
  if (current) current->Leave();
  current = nullptr;
  for (auto& s : strategies) s.reset();
  if (softKeyCtrl) softKeyCtrl->ReleaseBar();
  ApplyMenuSpec(nullptr);
}

// Copies what the display mode context answers into a record of the caller's, so later steps don't
// hold on to the context's own structure. Without an answer it returns false and leaves out
// untouched.
bool HImgMenuCtrl::Record(HDispModeRecord& out) {
  const auto* info = reinterpret_cast<const HDispModeInfo*>(SendMail(kMenuDispModeContext, kMenuModeRecordQuery, 0, 0));
  if (!info) return false;
  out = HDispModeRecord::Of(*info);
  return true;
}

std::unique_ptr<HCascadingMenuSpec> HImgMenuCtrl::EmptySpec() const {
  return std::make_unique<HCascadingMenuSpec>(nullptr, Layout("MUF_VisibleMenu_MaxNum"));
}

// Three outcomes: another strategy takes over and refreshes, the same strategy asks for a new
// menu, or the menu kind stays. Even in the last case the menu is shown again, so that its rows
// and the keys follow the new record.
void HImgMenuCtrl::SelectStrategy(HCtrlStrategy* s, const HDispModeRecord& r) {
  if (s != current) {
    current->Leave();
    current = s;
    s->Enter();
    s->Refresh(r);
  } else if (s->NeedsNewMenu(r)) {
    s->Refresh(r);
  } else {
    if (r.frozen)
      UpdateFrozenKeys(r);
    else
      UpdateLiveKeys(r);
    ShowMenuKind(menuKind);
  }
}

void HImgMenuCtrl::ApplyDispMode(const HDispModeRecord& r) {
  // The lamps come after the strategy because UpdateModeLamps reads the menuKind it has just set.
  // lastDispMode is written last, since NeedsNewMenu compares against the mode that was shown
  // before this one.
  SelectStrategy(Strategy(StrategyForMode(r.modeId)), r);
  UpdateModeLamps(r);
  UpdateAutoCalcLamp();
  lastDispMode = r.modeId;
}

// Rebuilds the menu for a kind, also when it equals the current one. Kind 0 releases the soft key
// bar and sends an empty spec, which empties the image menu; a nonzero kind fills the rows from
// the soft key bar.
void HImgMenuCtrl::ShowMenuKind(int32_t kind) {
  auto spec = EmptySpec();
  if (softKeyCtrl) {
    if (kind == 0)
      softKeyCtrl->ReleaseBar();
    else
      softKeyCtrl->ShowSoftKeys(kind);
  }
  menuKind = kind;
  if (softKeyCtrl && kind != 0) softKeyCtrl->AddMenuRows(kind, *spec);
  ApplyMenuSpec(std::move(spec));
}

// Takes ownership of the spec. The applicant only gets a raw pointer, so menuSpec has to keep the
// object alive while it is shown, and on null the claim is released before the spec is freed.
void HImgMenuCtrl::ApplyMenuSpec(std::unique_ptr<HCascadingMenuSpec> spec) {
  if (!spec) {
    if (menuApplicant->Query(RES_TAG_ANY) != 0) menuApplicant->Release(RES_TAG_ANY);
    menuSpec.reset();
    return;
  }
  menuSpec = std::move(spec);
  menuSpec->SetId(menuKind);
  if (menuApplicant->Query(RES_TAG_ANY) != 0) {
    // The biopsy guide and the Other menu may show a menu of their own in
    // the image menu's place: while one says it does, the new rows wait.
    if (SendMail(GUIDE_CONTROLLER_ID, OTHER_MENU_MAIL_SHOWN, 0, 0) == 0 &&
        SendMail(OTHER_MENU_MANAGER_ID, OTHER_MENU_MAIL_SHOWN, 0, 0) == 0)
      menuApplicant->ShowMenu(menuSpec.get(), 0);
    return;
  }
  menuApplicant->ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), menuSpec.get(), 0, kMenuPriority);
}

void HImgMenuCtrl::RefreshMenu() { menuApplicant->ResumeClaim(0); }

void HImgMenuCtrl::SetEnabled(int32_t funcId, bool enabled) {
  // The parameter is the mask and not the permission, hence 0 for an enabled key.
  SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, enabled ? 0 : 1, funcId);
}

void HImgMenuCtrl::SetLit(int32_t funcId, bool lit) {
  // The mail carries the address of the local parameter, so it has to be handled before SendMail
  // returns.
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, lit ? 0x0001 : 0x0101, reinterpret_cast<intptr_t>(&funcId));
}

namespace {
struct MenuKinds {
  bool color = false, power = false, tvi = false, tei = false;
  bool Any() const { return color || power || tvi || tei; }
};
MenuKinds MenuColourKinds(const HDispModeRecord& r, const HModeImage* inspected) {
  MenuKinds k;
  // Kinds add up over the B, M and anatomical M images: colour on B with power on M sets both
  // flags and so enables both keys.
  const auto take = [&k](int32_t c) {
    k.color |= c == kColourColor;
    k.power |= c == kColourPower;
    k.tvi |= c == kColourTvi;
    k.tei |= c == kColourTei;
  };
  if (inspected) take(MenuColourOf(inspected));
  if (r.mImageCount > 0) take(MenuColourOf(MenuActiveM(r)));
  if (r.hasAm) take(MenuColourOf(r.amImage));
  return k;
}

// What the key rules share.
struct MenuKeyTerms {
  const HModeImage* inspected;
  MenuKinds kinds;
  bool notContrast, contrast, mPresent, pwPw, pwTvd, volumeRender, roiReset, ecgTrace, compare;
};
MenuKeyTerms MenuTermsOf(const HDispModeRecord& r, HObject& asker) {
  MenuKeyTerms t{};
  t.inspected = MenuInspected(r);
  t.kinds = MenuColourKinds(r, t.inspected);
  // With nothing to inspect both notContrast and contrast are false, so neither is the plain
  // opposite of the other.
  t.notContrast = t.inspected && !r.isContrast;
  t.contrast = t.inspected && r.isContrast;
  t.mPresent = r.mImageCount > 0 || r.hasAm;
  const int32_t pwKind = MenuPwKindOf(r.pwImage);
  t.pwPw = r.hasPw && pwKind == 0;
  t.pwTvd = r.hasPw && pwKind == 1;
  t.volumeRender = r.hasVolumeRender && r.modeId != 28674;
  t.roiReset = r.modeId == 28675 && !r.hasVolumeRender;
  const HECGImgQueryProxy* ecg = MenuEcgProxy(asker);
  t.ecgTrace = ecg && ecg->GetEcgFlag1908() != 0;
  t.compare = r.modeId == 45056 || r.modeId == 45057;
  return t;
}

bool MenuLinked(HObject& asker, int32_t mail, const HModeImage* image) {
  return image && asker.SendMail(kMenuDispModeContext, mail, 0, reinterpret_cast<intptr_t>(image)) != 0;
}
}  // namespace

// 53432 is left to its owner: it is also the touch pad's 3D/4D, which
// enters the volume from live B and must stay usable there. "Freeze#03"
// (53383) titles the frozen image's own menu: offered frozen only.
void HImgMenuCtrl::UpdateLiveKeys(const HDispModeRecord& r) {
  const MenuKeyTerms t = MenuTermsOf(r, *this);
  const int32_t c = MenuColourOf(t.inspected);
  const bool capturing = r.modeId == 32768 && SendMail(WIDE_VIEW_CAPTURE_ID, kMenuWideViewCapturing, 0, 0) != 0;
  const bool tvd = t.pwTvd || (t.inspected && (c == kColourTvi || c == kColourTei) && !r.hasPw && MenuPwMarkActivated());
  SetEnabled(53378, t.notContrast && !capturing);
  SetEnabled(53380, t.kinds.color);
  SetEnabled(53381, t.kinds.power);
  SetEnabled(53379, t.mPresent);
  // The comparison takes in kinds 0 to 2: B only, colour and power. The tissue kinds 3 and 4 go to
  // 53616 instead through tvd, so a mark without a spectrum enables at most one of the two keys.
  SetEnabled(53382, t.pwPw || (t.inspected && c <= kColourPower && !r.hasPw && MenuPwMarkActivated()));
  SetEnabled(53616, tvd);
  SetEnabled(53452, r.hasCw || MenuCwMarkActivated());
  SetEnabled(53698, physioPresent && !MenuIn(r.modeId, {28674, 28675}) && !r.hasVolumeRender);
  SetEnabled(53383, false);
  SetEnabled(53515, t.contrast);
  SetEnabled(53566, t.kinds.tvi);
  SetEnabled(53567, t.kinds.tei);
  // Anatomical M starts from a plain image: any colour kind or the ECG trigger blocks it, unless
  // it is already shown. PW, CW, an offered TVD or a volume preview blocks it in either case.
  SetEnabled(53559, (r.hasAm || (!t.kinds.Any() && !t.ecgTrace)) && !r.hasPw && !r.hasCw && !tvd &&
                        !r.hasVolumePreview);
  SetEnabled(53253, !r.hasAm);
  SetEnabled(53437, t.volumeRender);
  SetEnabled(53516, t.roiReset);
  SetEnabled(53762, t.volumeRender);
  // UpdateFrozenKeys may have enabled some of these for a rendered volume, so going live has to
  // switch them off again.
  for (int32_t id : {53763, 53768, 53764, 53766, 53765}) SetEnabled(id, false);
  SetEnabled(53767, t.volumeRender);
  SetEnabled(53769, false);
}

void HImgMenuCtrl::UpdateFrozenKeys(const HDispModeRecord& r) {
  const MenuKeyTerms t = MenuTermsOf(r, *this);
  const bool wideView = r.modeId == 32769 || r.modeId == 32770;
  const int32_t render = t.volumeRender ? MenuRenderMode(*this) : -1;
  const bool reviewKind1 = false;  // no reviewed file of kind 1 reaches the imaging screen yet
  // The physio key while frozen: the shown trace's cine is linked with an ECG one.
  const HModeImage* ecgOf = nullptr;
  // One image is taken, in the order M, anatomical M, PW or TVD, CW, control image. If none is
  // there ecgOf stays null, and MenuLinked then answers false, which disables the physio key.
  if (r.mImageCount > 0)
    ecgOf = MenuActiveM(r);
  else if (r.hasAm)
    ecgOf = r.amImage;
  else if (t.pwPw || t.pwTvd)
    ecgOf = r.pwImage;
  else if (r.hasCw)
    ecgOf = r.cwImage;
  else if (r.ctrlImageCount > 0)
    ecgOf = r.ctrlImages[0];
  // Anatomical M from a frozen image: its cine is linked with an anatomical M one.
  bool amLinked = false;
  // With M strips the link may come from the active strip or, outside contrast, from the first B
  // image. A PW or CW spectrum without M leaves it false.
  if (r.mImageCount > 0)
    amLinked = MenuLinked(*this, kMenuAmLinked, MenuActiveM(r)) ||
               (t.notContrast && MenuLinked(*this, kMenuAmLinked, r.bImages[0]));
  else if (!(t.pwPw || t.pwTvd || r.hasCw))
    amLinked = r.ctrlImageCount > 0 && MenuLinked(*this, kMenuAmLinked, r.ctrlImages[0]);
  const bool auxMode = false;  // no image answers an auxiliary mode yet
  SetEnabled(53378, t.notContrast && !wideView && !t.roiReset);
  SetEnabled(53380, t.kinds.color);
  SetEnabled(53381, t.kinds.power);
  SetEnabled(53566, t.kinds.tvi);
  SetEnabled(53567, t.kinds.tei);
  SetEnabled(53379, t.mPresent);
  SetEnabled(53382, t.pwPw);
  SetEnabled(53616, t.pwTvd);
  SetEnabled(53452, r.hasCw);
  SetEnabled(53383, !wideView && !t.roiReset && !t.volumeRender);
  SetEnabled(53515, t.contrast);
  SetEnabled(53698, MenuLinked(*this, kMenuEcgLinked, ecgOf) && !t.roiReset && !t.volumeRender);
  SetEnabled(53559, r.hasAm || (amLinked && !reviewKind1 && !t.ecgTrace && !t.compare && !auxMode));
  SetEnabled(53253, !r.hasAm && !(t.compare || (reviewKind1 && r.modeId != 28672)));
  SetEnabled(53437, t.volumeRender);
  SetEnabled(53516, t.roiReset);
  SetEnabled(53762, t.volumeRender);
  SetEnabled(53763, false);
  SetEnabled(53768, t.volumeRender && render != 0 && render != 2);
  SetEnabled(53764, t.volumeRender);
  SetEnabled(53766, t.volumeRender && render == 0);
  SetEnabled(53765, t.volumeRender && render == 2);
  SetEnabled(53767, t.volumeRender && render != 0 && render != 2);
  SetEnabled(53769, false);
}

void HImgMenuCtrl::UpdateModeLamps(const HDispModeRecord& r) {
  SendMail(PHYSIO_CONTROLLER_ID, kMenuPhysioShownMail, 0, menuKind == 25 ? 1 : 0);
  // The colour lamps follow the control image, else a B image that stands alone. With several B
  // images and no control image j is null, and only an M strip can light a colour lamp.
  const HModeImage* j = r.ctrlImageCount > 0 ? r.ctrlImages[0] : r.bImageCount == 1 ? r.bImages[0] : nullptr;
  const int32_t c = MenuColourOf(j);
  const int32_t m = r.mImageCount > 0 ? MenuColourOf(MenuActiveM(r)) : kColourBOnly;
  const bool anyM = r.mImageCount > 0 || r.hasAm;
  const int32_t layout = r.modeId == 28672 ? static_cast<int32_t>(SendMail(kMenuRenderTransmitter, kMenuRenderLayoutQuery,
                                                                          kMenuQueryOp, 0))
                                           : -1;
  const bool tissue = c == kColourTvi || c == kColourTei || m == kColourTvi || m == kColourTei;
  SetLit(53280, r.bImageCount == 1 && !anyM && !r.hasPw && !r.hasCw && (r.modeId < 32768 || r.modeId > 32770));
  // Two lamps serve four kinds: TVI shares the colour lamp and TEI the power lamp. Since B and M
  // are both consulted, colour on B with TEI on M lights the two together.
  SetLit(53275, c == kColourColor || c == kColourTvi || m == kColourColor || m == kColourTvi);
  SetLit(53281, c == kColourPower || c == kColourTei || m == kColourPower || m == kColourTei);
  SetLit(53279, r.hasPw);
  SetLit(53270, anyM);
  SetLit(53252, MenuIn(r.modeId, {4625, 4626, 4643, 4644}) || layout == 1);
  SetLit(53253, r.bImageCount == 4 || layout == 2);
  SetLit(53559, r.hasAm);
  SetLit(53572, !r.frozen && (tissue || (r.hasPw && MenuPwKindOf(r.pwImage) == 1)));
  SetLit(53719, r.modeId == 45056 || r.modeId == 45057);
}

void HImgMenuCtrl::UpdateAutoCalcLamp() {
  // The lamp tells the calculation's state of the spectrum shown: a
  // spectrum with nothing to show is not the one the user looks at.
  const auto* pw = reinterpret_cast<const HImgQueryProxy*>(SendMail(PW_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, IMG_PROXY_PW, 0));
  const auto* cw = reinterpret_cast<const HImgQueryProxy*>(SendMail(CW_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, IMG_PROXY_CW, 0));
  bool lit = false;
  // PW is asked first, and CW only if PW has no proxy or nothing to show; with neither available
  // the lamp goes dark. dynamic_cast accepts the null of a missing proxy.
  if (const auto* p = dynamic_cast<const HPwImgQueryProxy*>(pw); p && !p->IsUnavailable())
    lit = p->GetAutoCalc();
  else if (const auto* q = dynamic_cast<const HCwImgQueryProxy*>(cw); q && !q->IsUnavailable())
    lit = q->GetAutoCalc();
  SetLit(53460, lit);
}

// Shows the menu a key asked for, but turns the kind into the one that fits the display. Live,
// with the mark activated and no spectrum, 3 becomes 4, 5 becomes 6 and 23 becomes 24; asking for
// 2 with only anatomical M shown gives 18. Without a record the kind is shown as asked and the
// lamps stay.
void HImgMenuCtrl::OnMenuKindKey(int32_t kind) {
  HDispModeRecord r;
  const bool have = Record(r);
  if (have && !r.frozen) {
    if (kind == 3 && !r.hasPw && MenuPwMarkActivated()) kind = 4;
    if (kind == 5 && !r.hasCw && MenuCwMarkActivated()) kind = 6;
    if (kind == 23 && !r.hasPw && MenuPwMarkActivated()) kind = 24;
  }
  if (kind == 2 && have && r.mImageCount == 0 && r.hasAm) kind = 18;
  ShowMenuKind(kind);
  RefreshMenu();
  if (softKeyCtrl) softKeyCtrl->RefreshBar();
  if (have) UpdateModeLamps(r);
}

void HImgMenuCtrl::OnPhysioKey() {
  HDispModeRecord r;
  const bool have = Record(r);
  const HECGImgQueryProxy* ecg = MenuEcgProxy(*this);
  // With no ECG proxy or a display flag of 0 the key goes back to the mode's own menu through the
  // current strategy; without a record only the menu manager is told and the menu itself stays as
  // it is.
  if (!ecg || ecg->GetDispFlag() == 0) {
    SendMail(kMenuManagerId, MENU_RES_SHOW, 0, 0);
    if (have) {
      current->Refresh(r);
      UpdateModeLamps(r);
    }
    return;
  }
  SendMail(kMenuManagerId, MENU_RES_SHOW, 0, 1);
  auto spec = EmptySpec();
  if (softKeyCtrl) softKeyCtrl->ShowSoftKeys(25);
  // Menu 25 has soft keys but no rows: the spec stays empty, as AddMenuRows is not called. Its id
  // is still taken from menuKind, so the kind is set first.
  menuKind = 25;
  ApplyMenuSpec(std::move(spec));
  RefreshMenu();
  SendMail(kMenuDispModeContext, HParaMDBDispFormat::kRebindMail, 0, 0);
  if (have) UpdateModeLamps(r);
}

void HImgMenuCtrl::OnMail(HMessage& record) {
  // A mode being changed is half built: only its end is heard.
  if (modeChanging && record.mailId != DISP_MODE_CHANGED_MAIL) return;
  // The first switch holds the mails that work without a display mode record or fetch it
  // themselves; the second is reached with a valid record only.
  switch (record.mailId) {
    case MAIL_IMG_MENU_STATE:
      record.result = KindOfScanMode(
          static_cast<int32_t>(SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0)));
      return;
    case MARK_ZIVUDID_ACTIVE_MAIL:
      return;
    case DISP_MODE_MAIL_CHANGING:
      modeChanging = true;
      return;
    case MAIL_KPM_LAYOUTS_CHANGED:
      // Setup's preset dialog took new layouts (parameter 0, published);
      // the imaging that the keys are made for is back once Setup has
      // ended (parameter 1, from the machine), and the menu is shown again.
      if (record.param == 0) {
        layoutsChanged = true;
      } else if (layoutsChanged) {
        layoutsChanged = false;
        if (menuKind != 0) ShowMenuKind(menuKind);
      }
      return;
    case DISP_MODE_CHANGED_MAIL:
      modeChanging = false;
      if (record.data) ApplyDispMode(HDispModeRecord::Of(*reinterpret_cast<const HDispModeInfo*>(record.data)));
      return;
    case kMenuContextReleased:
      // With -1 the M, PW and CW strategies rebuild their menu at the next mode, even if it is the
      // one that was shown before the release.
      lastDispMode = -1;
      ShowMenuKind(0);
      return;
    case kMenuKindMail:
      if (record.data == kVolumeKind) {
        // One step of the on/off, as the panel's 3D/4D key gives it.
        constexpr uint16_t kStepUp = 2;
        SendMail(UltraImgSysChiefCtrl::kObjectId, VolumeCaptureMail::kVolumeOnOffMail, kStepUp, 1);
        return;
      }
      OnMenuKindKey(static_cast<int32_t>(record.data));
      return;
    case kMenuPhysioKey:
      OnPhysioKey();
      return;
    default:
      break;
  }
  HDispModeRecord r;
  if (!Record(r)) {
    HObject::OnMail(record);
    return;
  }
  switch (record.mailId) {
    case FREEZE_MAIL_ANNOUNCE:
      // A freeze in mode 32769 keeps the menu it has; only the lamps are updated.
      if (!(record.data != 0 && r.modeId == 32769)) current->Refresh(r);
      UpdateModeLamps(r);
      return;
    case kMenuSetupSwitched:
      if (record.data == 0) ApplyDispMode(r);
      return;
    case kMenuPwColourSync:
    case kMenuPwTvdChanged:
      current->Refresh(r);
      UpdateModeLamps(r);
      return;
    case kMenuBColourModeChanged:
      // A repeated announcement of the same kind is dropped, so it can't replace a menu chosen
      // through a menu key meanwhile. A new kind is remembered and handled like the image set
      // change.
      if (record.data == bColourKind) return;
      bColourKind = record.data;
      [[fallthrough]];
    case kMenuBColourChanged:
    case kMenuMColourChanged:
    case kMenuAmColourChanged:
      // Live with a colour kind, the menu follows the mail directly: 3 shows menu 20. Frozen, or
      // back to B only, the strategy decides, because the menu then also depends on the mode and
      // the marks. A value without a colour menu clears the menu.
      if (r.frozen || record.data == 0) {
        current->Refresh(r);
      } else {
        UpdateLiveKeys(r);
        ShowMenuKind(MenuColourMenuOf(static_cast<int32_t>(record.data), 0));
      }
      UpdateModeLamps(r);
      return;
    case 2347:
      if (r.frozen)
        UpdateFrozenKeys(r);
      else
        UpdateLiveKeys(r);
      ShowMenuKind(record.data != 0 ? 17 : 16);
      return;
    case kMenuPwAutoCalcChanged:
    case kMenuTvdAutoCalcChanged:
      if (r.hasPw || r.hasCw) SetLit(53460, record.data != 0);
      return;
    case kMenuRenderLayoutChanged:
      SetLit(53252, record.data == 1);
      SetLit(53253, record.data == 2);
      return;
    case 2183: case VolumePreviewMail::kSwingTypeChanged: case VolumePreviewMail::kCaptureModeChanged: case 2236:
    // The render display's function changed: its keys.
    case kMenuVolumeFunctionChanged:
      ApplyDispMode(r);
      return;
    case kMenuEcgFrontEndChanged:
    case kMenuEcgTriggerSwitched:
      if (r.frozen)
        UpdateFrozenKeys(r);
      else
        UpdateLiveKeys(r);
      return;
    case kMenuEcgLost:
      if (menuKind == 9) current->Refresh(r);
      return;
    case kMenuEcgPlugged:
      // Stored before Refresh, since UpdateLiveKeys reads it for key 53698.
      physioPresent = record.data != 0;
      current->Refresh(r);
      RefreshMenu();
      if (softKeyCtrl) softKeyCtrl->RefreshBar();
      SetEnabled(53698, physioPresent);
      return;
    case kMenuLorvexKey:
      current->Refresh(r);
      RefreshMenu();
      if (softKeyCtrl) softKeyCtrl->RefreshBar();
      return;
    case kMenuRefreshMail:
      current->Refresh(r);
      RefreshMenu();
      return;
    default:
      HObject::OnMail(record);
  }
}
