#include "zivudid/application/UltraSys/HImgMenuCtrl.h"

#include <algorithm>
#include <initializer_list>

#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderFuncSelection.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HColorZoomParaAreas.h"
#include "zivudid/component/imaging/views/HImgSoftKeyBar.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

constexpr int32_t kMenuDispModeContext = DISP_MODE_CONTEXT_ID;
constexpr int32_t kMenuModeRecordQuery = DISP_MODE_MAIL_RECORD;
constexpr int32_t kMenuContextReleased = DISP_MODE_MAIL_RELEASED;
constexpr int32_t kMenuSetupSwitched = PROBE_EXAM_MAIL_APPLIED, kMenuImagingRoot = 3761;
constexpr int32_t kMenuBColourChanged = CPARA_CHANGE_IMAGE_SET, kMenuMColourChanged = MARK_CHANGE_COLOR_M_KIND;
constexpr int32_t kMenuAmColourChanged = AM_COLOUR_KIND_SHOWN, kMenuPwColourSync = 2045;
constexpr int32_t kMenuRenderLayoutChanged = 2216;
constexpr int32_t kMenuVolumeFunctionSelection = HVolumeRenderFuncSelectionCtrl::kObjectId,
                  kMenuVolumeFunctionQuery = HVolumeRenderFuncSelectionCtrl::kSelectMail,
                  kMenuVolumeFunctionChanged = HVolumeRenderFuncSelectionCtrl::kChangedMail;
constexpr uint16_t kMenuQueryOp = 9;
constexpr int32_t kMenuPriority = 2;

// Colour kinds of an image.
enum MenuColour : int32_t { kColourBOnly = 0, kColourColor = 1, kColourPower = 2, kColourTvi = 3, kColourTei = 4 };

// The parameter changes a strategy listens to while it is current.
struct MenuInterest {
  HImgMenuCtrl::Family family;
  int32_t mail, sender;
};
constexpr MenuInterest kMenuInterests[] = {
    {HImgMenuCtrl::kB, kMenuBColourChanged, B_TRANSMITTER_ID},      {HImgMenuCtrl::kM, kMenuMColourChanged, 3795},
    {HImgMenuCtrl::kPw, kMenuBColourChanged, B_TRANSMITTER_ID},
    {HImgMenuCtrl::kCw, kMenuBColourChanged, B_TRANSMITTER_ID},     {HImgMenuCtrl::kAm, kMenuAmColourChanged, 3884},
    {HImgMenuCtrl::kVolumePreview, 2233, 3482},
    {HImgMenuCtrl::kVolumePreview, 2203, 3482},                 {HImgMenuCtrl::kVolumeRender, 2183, 3481},
    {HImgMenuCtrl::kVolumeRender, 2203, 3481},                  {HImgMenuCtrl::kVolumeRender, 2236, 3481},
    {HImgMenuCtrl::kVolumeRender, kMenuRenderLayoutChanged, 3481},  {HImgMenuCtrl::kVolumeResetRoi, 2203, 3482},
};

bool MenuIn(int32_t v, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// The colour kind of a B/colour image; B only for none or another kind.
int32_t MenuColourOf(const HModeImage* image) {
  const auto* b = image ? dynamic_cast<const HBCImg*>(image->GetImage()) : nullptr;
  return b && b->GetQueryProxy() ? b->GetQueryProxy()->GetColorMode() : kColourBOnly;
}

bool MenuNothingToShow(const HModeImage* image) { return image && image->HasNoReviewData(); }

// The image the keys inspect: the first control image, else the active B
// image, where it has something to show.
const HModeImage* MenuInspected(const HDispModeInfo& r) {
  if (r.active2DCount > 0 && r.active2D[0] && !MenuNothingToShow(r.active2D[0])) return r.active2D[0];
  const int32_t i = std::clamp(r.activeShownIndex, 0, 3);
  if (r.shown2DCount > 0 && r.shown2D[i] && !MenuNothingToShow(r.shown2D[i])) return r.shown2D[i];
  return nullptr;
}

const HModeImage* MenuControlImage(const HDispModeInfo& r) { return r.active2DCount > 0 ? r.active2D[0] : nullptr; }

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

}  // namespace

int32_t HImgMenuCtrl::KindOfScanMode(int32_t s) {
  switch (s) {
    case 5: case 7: case 10: return 3;
    case 4: return 5;
    case 2: case 8: case 18: return 7;
    case 1: case 9: case 19: case 20: return 2;
    default: return 1;
  }
}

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
    : HObject(parent, kObjectId), m_menuApplicant(std::make_unique<HMenuResApplicant>(this)) {
  m_softKeys = MakeImgSoftKeyBar(this);
  Enter(kNull);
  for (int32_t mail : {DISP_MODE_MAIL_CHANGING, DISP_MODE_CHANGED_MAIL, FREEZE_MAIL_ANNOUNCE, kMenuContextReleased})
    SubscribeMail(mail, kMenuDispModeContext);
  SubscribeMail(kMenuSetupSwitched, kMenuImagingRoot);
  SubscribeMail(kMenuPwColourSync, 3854);
  SubscribeMail(MAIL_KPM_LAYOUTS_CHANGED, IMG_KPM_STORE_ID);
  // The imaging system may show a display mode already.
  if (const HDispModeInfo* r = Record(); r && r->modeId != 0) ApplyDispMode(*r);
}

HImgMenuCtrl::~HImgMenuCtrl() {
  // No mode lamp stays lit.
  int32_t lamps[] = {53280, 53275, 53281, 53270, 53279, 53274, 53252, 53253};
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, 0x0108, reinterpret_cast<intptr_t>(lamps));
  Leave(m_current);
  if (m_softKeys) m_softKeys->ReleaseBar();
  ApplyMenuSpec(nullptr);
}

const HDispModeInfo* HImgMenuCtrl::Record() {
  return reinterpret_cast<const HDispModeInfo*>(SendMail(kMenuDispModeContext, kMenuModeRecordQuery, 0, 0));
}

void HImgMenuCtrl::Enter(Family family) {
  m_current = family;
  for (const MenuInterest& i : kMenuInterests)
    if (i.family == family) SubscribeMail(i.mail, i.sender);
  if (family == kNull) {
    if (m_softKeys) m_softKeys->ReleaseBar();
    m_menuKind = 0;
    ApplyMenuSpec(std::make_unique<HCascadingMenuSpec>(nullptr, Layout("MUF_VisibleMenu_MaxNum")));
    m_lastDispMode = -1;
  }
}

void HImgMenuCtrl::Leave(Family family) {
  for (const MenuInterest& i : kMenuInterests)
    if (i.family == family) UnsubscribeMail(i.mail, i.sender);
}

void HImgMenuCtrl::Refresh(const HDispModeInfo& r) {
  if (r.frozen)
    ShowFrozenMenu(r);
  else
    ShowLiveMenu(r);
}

void HImgMenuCtrl::ShowLiveMenu(const HDispModeInfo& r) {
  int32_t kind = -2;  // the family keeps the menu it has
  switch (m_current) {
    case kB: {
      const int32_t c = MenuColourOf(MenuControlImage(r));
      kind = MenuColourMenuOf(c, 1);
      if (!r.pwShown && MenuPwMarkActivated()) {
        if (c == kColourBOnly || c == kColourColor || c == kColourPower) kind = 4;
        if (c == kColourTvi || c == kColourTei) kind = 24;
      }
      if (!r.cwShown && MenuCwMarkActivated()) kind = 6;
      break;
    }
    case kM: kind = 2; break;
    case kPw: kind = 3; break;
    case kCw: kind = 5; break;
    case kAm: kind = 18; break;
    case kWideViewCapture: kind = 11; break;
    case kContrast: kind = 16; break;
    case kVolumePreview: kind = 27; break;
    case kVolumeRender: {
      switch (SendMail(kMenuVolumeFunctionSelection, kMenuVolumeFunctionQuery, kMenuQueryOp, 0)) {
        case 0: kind = 34; break;
        case 1: kind = 28; break;
        case 2: kind = 33; break;
        case 3: kind = 32; break;
        case 5: kind = 36; break;
        case 7: kind = -2; break;
        default: kind = -1; break;
      }
      break;
    }
    default: return;
  }
  if (kind == -2) return;
  UpdateLiveKeys(r);
  ShowMenuKind(kind);
}

void HImgMenuCtrl::ShowFrozenMenu(const HDispModeInfo& r) {
  int32_t kind = 10;
  switch (m_current) {
    case kB:
      if (MenuControlImage(r) && MenuNothingToShow(MenuControlImage(r))) kind = 0;
      break;
    case kM: case kPw: case kCw: case kAm: case kContrast: break;
    case kWideViewReconstruct: kind = 12; break;
    case kWideViewBrowse: kind = 13; break;
    case kVolumeResetRoi: kind = 35; break;
    case kVolumeRender:
      // The render display keeps the menu of its function frozen as live.
      ShowLiveMenu(r);
      return;
    default: return;
  }
  UpdateFrozenKeys(r);
  ShowMenuKind(kind);
}

bool HImgMenuCtrl::NeedsNewMenu(const HDispModeInfo& r) {
  const int32_t mode = r.modeId;
  switch (m_current) {
    case kB: {
      if (r.frozen && (m_menuKind == 1 || m_menuKind == 10)) return false;
      if (m_menuKind == 25) return r.frozen != 0;
      return m_menuKind != MenuColourMenuOf(MenuColourOf(MenuControlImage(r)), 1);
    }
    case kM:
      if (MenuIn(m_lastDispMode, {12288, 12289, -1})) return true;
      if (MenuIn(mode, {8193, 8194, 8197, 8198})) return !MenuIn(m_menuKind, {2, 7, 20});
      if (MenuIn(mode, {8195, 8199})) return m_menuKind != 1;
      return true;
    case kCw:
      if (MenuIn(m_lastDispMode, {-1, 20492})) return true;
      if (mode >= 20484 && mode <= 20487) return m_menuKind != 5;
      if (mode >= 20488 && mode <= 20491) return !MenuIn(m_menuKind, {1, 7, 8});
      return true;
    case kPw: {
      if (MenuIn(m_lastDispMode, {-1, 16397}) || mode == 16397) return true;
      const int32_t c = MenuColourOf(r.shown2D[0]);
      const bool tissue = c == kColourTvi || c == kColourTei;
      if ((mode >= 16388 && mode <= 16391) || mode == 16396) return m_menuKind != 3 && m_menuKind != 23;
      if (mode >= 16392 && mode <= 16395) {
        if (m_menuKind == 1) return false;
        if (m_menuKind == 7 || m_menuKind == 8) {
          if (tissue) m_menuKind = c == kColourTvi ? 20 : 21;
          return false;
        }
        if (m_menuKind == 20 || m_menuKind == 21) {
          if (!tissue && (c == kColourColor || c == kColourPower)) m_menuKind = c == kColourColor ? 7 : 8;
          return false;
        }
      }
      return true;
    }
    default: return true;
  }
}

void HImgMenuCtrl::SelectStrategy(Family family, const HDispModeInfo& r) {
  if (family != m_current) {
    Leave(m_current);
    Enter(family);
    Refresh(r);
  } else if (NeedsNewMenu(r)) {
    Refresh(r);
  } else {
    if (r.frozen)
      UpdateFrozenKeys(r);
    else
      UpdateLiveKeys(r);
    ShowMenuKind(m_menuKind);
  }
}

void HImgMenuCtrl::ApplyDispMode(const HDispModeInfo& r) {
  SelectStrategy(StrategyForMode(r.modeId), r);
  UpdateModeLamps(r);
  m_lastDispMode = r.modeId;
}

void HImgMenuCtrl::ShowMenuKind(int32_t kind) {
  auto spec = std::make_unique<HCascadingMenuSpec>(nullptr, Layout("MUF_VisibleMenu_MaxNum"));
  if (m_softKeys) {
    if (kind == 0)
      m_softKeys->ReleaseBar();
    else
      m_softKeys->ShowSoftKeys(kind);
  }
  m_menuKind = kind;
  if (m_softKeys && kind != 0) m_softKeys->AddMenuRows(kind, *spec);
  ApplyMenuSpec(std::move(spec));
}

void HImgMenuCtrl::ApplyMenuSpec(std::unique_ptr<HCascadingMenuSpec> spec) {
  if (!spec) {
    if (m_menuApplicant->Query(RES_TAG_ANY) != 0) m_menuApplicant->Release(RES_TAG_ANY);
    m_menuSpec.reset();
    return;
  }
  m_menuSpec = std::move(spec);
  m_menuSpec->SetId(m_menuKind);
  if (m_menuApplicant->Query(RES_TAG_ANY) != 0) {
    // The biopsy guide and the Other menu may show a menu of their own in
    // the image menu's place: while one says it does, the new rows wait.
    if (SendMail(GUIDE_CONTROLLER_ID, OTHER_MENU_MAIL_SHOWN, 0, 0) == 0 &&
        SendMail(OTHER_MENU_MANAGER_ID, OTHER_MENU_MAIL_SHOWN, 0, 0) == 0)
      m_menuApplicant->ShowMenu(m_menuSpec.get(), 0);
    return;
  }
  m_menuApplicant->ApplyAt(Layout("MUF_MENU_ITEM_WIDTH"), m_menuSpec.get(), 0, kMenuPriority);
}

void HImgMenuCtrl::RefreshMenu() { m_menuApplicant->ResumeClaim(0); }

void HImgMenuCtrl::SetEnabled(int32_t funcId, bool enabled) {
  SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, enabled ? 0 : 1, funcId);
}

void HImgMenuCtrl::SetLit(int32_t funcId, bool lit) {
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, lit ? 0x0001 : 0x0101, reinterpret_cast<intptr_t>(&funcId));
}

namespace {
struct MenuKinds {
  bool color = false, power = false, tvi = false, tei = false;
};
MenuKinds MenuColourKinds(const HDispModeInfo& r, const HModeImage* inspected) {
  MenuKinds k;
  const auto take = [&k](int32_t c) {
    k.color |= c == kColourColor;
    k.power |= c == kColourPower;
    k.tvi |= c == kColourTvi;
    k.tei |= c == kColourTei;
  };
  if (inspected) take(MenuColourOf(inspected));
  if (r.shownMCount > 0) take(MenuColourOf(r.shownM[std::clamp(r.activeShownIndex, 0, 3)]));
  if (r.amShown) take(MenuColourOf(r.amImg));
  return k;
}
}  // namespace

void HImgMenuCtrl::UpdateLiveKeys(const HDispModeInfo& r) {
  const HModeImage* i = MenuInspected(r);
  const MenuKinds k = MenuColourKinds(r, i);
  const bool contrast = i && r.contrastShown;
  const int32_t c = MenuColourOf(i);
  SetEnabled(53378, i && !contrast);
  SetEnabled(53380, k.color);
  SetEnabled(53381, k.power);
  SetEnabled(53379, r.shownMCount > 0 || r.amShown);
  SetEnabled(53382, r.pwShown || (i && c <= kColourPower && MenuPwMarkActivated()));
  SetEnabled(53616, i && (c == kColourTvi || c == kColourTei) && !r.pwShown && MenuPwMarkActivated());
  SetEnabled(53452, r.cwShown || MenuCwMarkActivated());
  SetEnabled(53515, contrast);
  SetEnabled(53566, k.tvi);
  SetEnabled(53567, k.tei);
  SetEnabled(53559, (r.amShown || !(k.color || k.power || k.tvi || k.tei)) && !r.pwShown && !r.cwShown &&
                        !r.volumePreviewShown);
  SetEnabled(53253, !r.amShown);
}

void HImgMenuCtrl::UpdateFrozenKeys(const HDispModeInfo& r) {
  const HModeImage* i = MenuInspected(r);
  const MenuKinds k = MenuColourKinds(r, i);
  const bool contrast = i && r.contrastShown;
  const bool wideView = r.modeId == 32769 || r.modeId == 32770;
  const bool compare = r.modeId == 45056 || r.modeId == 45057;
  SetEnabled(53378, i && !contrast && !wideView && r.modeId != 28675);
  SetEnabled(53380, k.color);
  SetEnabled(53381, k.power);
  SetEnabled(53566, k.tvi);
  SetEnabled(53567, k.tei);
  SetEnabled(53379, r.shownMCount > 0 || r.amShown);
  SetEnabled(53382, r.pwShown);
  SetEnabled(53452, r.cwShown);
  SetEnabled(53515, contrast);
  SetEnabled(53559, r.amShown);
  SetEnabled(53253, !r.amShown && !compare);
}

void HImgMenuCtrl::UpdateModeLamps(const HDispModeInfo& r) {
  const HModeImage* j = r.active2DCount > 0 ? r.active2D[0] : r.shown2DCount == 1 ? r.shown2D[0] : nullptr;
  const int32_t c = MenuColourOf(j);
  const int32_t m = r.shownMCount > 0 ? MenuColourOf(r.shownM[std::clamp(r.activeShownIndex, 0, 3)]) : kColourBOnly;
  const bool anyM = r.shownMCount > 0 || r.amShown;
  SetLit(53280, r.shown2DCount == 1 && !anyM && !r.pwShown && !r.cwShown && (r.modeId < 32768 || r.modeId > 32770));
  SetLit(53275, c == kColourColor || c == kColourTvi || m == kColourColor || m == kColourTvi);
  SetLit(53281, c == kColourPower || c == kColourTei || m == kColourPower || m == kColourTei);
  SetLit(53279, r.pwShown != 0);
  SetLit(53270, anyM);
  SetLit(53252, MenuIn(r.modeId, {4625, 4626, 4643, 4644}));
  SetLit(53253, r.shown2DCount == 4);
  SetLit(53559, r.amShown != 0);
  SetLit(53719, r.modeId == 45056 || r.modeId == 45057);
}

void HImgMenuCtrl::OnMenuKindKey(int32_t kind) {
  const HDispModeInfo* r = Record();
  if (r && !r->frozen) {
    if (kind == 3 && !r->pwShown && MenuPwMarkActivated()) kind = 4;
    if (kind == 5 && !r->cwShown && MenuCwMarkActivated()) kind = 6;
    if (kind == 23 && !r->pwShown && MenuPwMarkActivated()) kind = 24;
  }
  if (kind == 2 && r && r->shownMCount == 0 && r->amShown) kind = 18;
  ShowMenuKind(kind);
  RefreshMenu();
  if (m_softKeys) m_softKeys->RefreshBar();
  if (r) UpdateModeLamps(*r);
}

void HImgMenuCtrl::OnMail(HMessage& record) {
  if (m_modeChanging && record.mailId != DISP_MODE_CHANGED_MAIL) return;
  const HDispModeInfo* r = nullptr;
  switch (record.mailId) {
    case MAIL_IMG_MENU_STATE:
      record.result = KindOfScanMode(
          static_cast<int32_t>(SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0)));
      return;
    case DISP_MODE_MAIL_CHANGING:
      m_modeChanging = true;
      return;
    case MAIL_KPM_LAYOUTS_CHANGED:
      // Setup's preset dialog took new layouts (parameter 0, published);
      // the imaging that the keys are made for is back once Setup has
      // ended (parameter 1, from the machine), and the menu is shown again.
      if (record.param == 0) {
        m_layoutsChanged = true;
      } else if (m_layoutsChanged) {
        m_layoutsChanged = false;
        if (m_menuKind != 0) ShowMenuKind(m_menuKind);
      }
      return;
    case DISP_MODE_CHANGED_MAIL:
      m_modeChanging = false;
      if (record.data) ApplyDispMode(*reinterpret_cast<const HDispModeInfo*>(record.data));
      return;
    case kMenuContextReleased:
      m_lastDispMode = -1;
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
    default:
      break;
  }
  r = Record();
  if (!r) {
    HObject::OnMail(record);
    return;
  }
  switch (record.mailId) {
    case FREEZE_MAIL_ANNOUNCE:
      if (!(record.data != 0 && r->modeId == 32769)) Refresh(*r);
      UpdateModeLamps(*r);
      return;
    case kMenuSetupSwitched:
      if (record.data == 0) ApplyDispMode(*r);
      return;
    case kMenuPwColourSync:
      Refresh(*r);
      UpdateModeLamps(*r);
      return;
    case kMenuBColourChanged:
    case kMenuMColourChanged:
    case kMenuAmColourChanged:
      if (r->frozen || record.data == 0) {
        Refresh(*r);
      } else {
        UpdateLiveKeys(*r);
        ShowMenuKind(MenuColourMenuOf(static_cast<int32_t>(record.data), 0));
      }
      UpdateModeLamps(*r);
      return;
    case kMenuRenderLayoutChanged:
      SetLit(53252, record.data == 1);
      SetLit(53253, record.data == 2);
      return;
    case 2183: case 2203: case 2233: case 2236:
    // The render display's function changed: its keys.
    case kMenuVolumeFunctionChanged:
      ApplyDispMode(*r);
      return;
    default:
      HObject::OnMail(record);
  }
}
