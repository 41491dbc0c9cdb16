#include "zivudid/application/Gui/HMultiButtonFuncCtrl.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "zivudid/application/Gui/HKPMGenerator.h"
#include "zivudid/application/Gui/HMultiButtonResApplicant.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

constexpr int32_t kBarLorvexTitle = 53438;
// The volume preview's title is also the touch pad's 3D/4D, which stays
// usable in B to enter the volume from there: as a title it stands only
// in the preview itself.
constexpr int32_t kBarPreviewTitle = 53432;
constexpr intptr_t kBarPreviewMode = 0x7002;
// The time-intensity review's title stands over the contrast pictures
// (frozen: live, the contrast display keeps the B keys and no titles).
constexpr int32_t kBarTicTitle = HModeKeyCtrl::kTicReviewItem;
constexpr intptr_t kBarContrastMode = 0x9001;
constexpr uint16_t kBarAnyClaim = 0xFFFF;
constexpr int16_t kBarPriority = 0;

// The imaging-mode titles, in the bar's order.
constexpr int32_t kBarTitles[] = {53379, 53382, 53452, 53378, 53380, 53381, 53383, 53566, 53567, 53616, 53698,
                               53438, 53432, 53763, 53765, 53766, 53767, 53768, 53764, 53762, 53769, 53516,
                               kBarTicTitle};

// Per menu kind: the generator's kind, the arrangement of keys and the
// current title.
struct BarKindRow {
  int32_t kind, generatorKind, pageSet, title;
};
constexpr BarKindRow kBarKinds[] = {
    {1, 1, 0, 53378},   {2, 2, 3, 53379},   {3, 3, 4, 53382},   {4, 4, 5, 53382},   {5, 5, 6, 53452},
    {6, 6, 7, 53452},   {7, 7, 1, 53380},   {8, 8, 2, 53381},   {10, 10, 9, 53383}, {11, 11, 20, 53438},
    {12, 12, 21, 53438}, {13, 13, 22, 53438}, {18, 18, 3, 53379}, {20, 20, 26, 53566}, {21, 21, 25, 53567},
    {23, 23, 23, 53616}, {24, 4, 24, 53616},  {25, 25, 8, 53698}, {27, 27, 10, 53432}, {28, 28, 11, 53766},
    {29, 29, 12, 53765}, {30, 30, 13, 53767}, {32, 32, 15, 53768}, {33, 33, 16, 53764}, {34, 34, 17, 53762},
    {35, 35, 18, 53516}, {36, 36, 19, 53769},
};

HImgSoftKeyBar* BarMakeBar(HObject* parent) { return new HMultiButtonFuncCtrl(parent); }

}  // namespace

void InstallImgSoftKeyBar() { SetImgSoftKeyBarMaker(&BarMakeBar); }

HMultiButtonFuncCtrl::HMultiButtonFuncCtrl(HObject* parent)
    : HObject(parent, kObjectId), applicant(std::make_unique<HMultiButtonResApplicant>(this)) {}

HMultiButtonFuncCtrl::~HMultiButtonFuncCtrl() = default;

int32_t HMultiButtonFuncCtrl::BuildTitles(int32_t title, int32_t* out, int32_t& index) {
  HObject asker;
  const auto mode = asker.SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0);
  const bool wideView = mode >= 0x8000 && mode <= 0x8002;
  std::vector<int32_t> titles;
  int32_t at = -1;
  for (int32_t id : kBarTitles) {
    if (id == kBarLorvexTitle && !wideView) continue;
    if (id == kBarPreviewTitle && id != title && mode != kBarPreviewMode) continue;
    if (id == kBarTicTitle && mode != kBarContrastMode) continue;
    if (id == title) at = static_cast<int32_t>(titles.size());
    if (id == title || !GetFuncItemCatalog().IsItemMasked(id)) titles.push_back(id);
  }
  // A longer list than the request holds keeps the current title last.
  if (static_cast<int32_t>(titles.size()) > kMaxTitles) {
    if (at >= kMaxTitles) {
      titles[kMaxTitles - 1] = title;
      at = kMaxTitles - 1;
    }
    titles.resize(kMaxTitles);
  }
  std::copy(titles.begin(), titles.end(), out);
  index = at < 0 ? 0 : at;
  return static_cast<int32_t>(titles.size());
}

void HMultiButtonFuncCtrl::ShowSoftKeys(int32_t menuKind) {
  const BarKindRow* row =
      std::find_if(std::begin(kBarKinds), std::end(kBarKinds), [menuKind](const BarKindRow& r) { return r.kind == menuKind; });
  if (row == std::end(kBarKinds)) return;
  HMultiButtonPackageSpec package;
  const int32_t filled = HKPMGenerator::GetInstance().Fill(row->generatorKind, &package);
  stateChanged = filled != state;
  state = filled;
  ShowPackage(row->pageSet, package, row->title);
}

void HMultiButtonFuncCtrl::ShowPackage(int32_t pageSet, const HMultiButtonPackageSpec& package, int32_t title) {
  // The page the bar shows now belongs to the layout being left: a freeze
  // keeps the live page of the menu it leaves (the frozen menu may be
  // another), and within one menu the frozen page too.
  if (stateChanged) {
    const auto shown = static_cast<int32_t>(SendMail(SOFTKEY_BAR_ID, SK_MAIL_CURRENT_FUNCTION, 0, 0));
    if (state == FUNC_STATE_FROZEN) {
      livePageSet = lastPageSet;
      livePage = shown;
    } else if (pageSet == lastPageSet) {
      frozenPage = shown;
    }
  } else {
    livePage = frozenPage = livePageSet = -1;
  }
  int32_t titles[kMaxTitles] = {};
  int32_t index = 0;
  const int32_t n = BuildTitles(title, titles, index);
  HFuncItem named;
  GetFuncItemCatalog().Find(named, title);
  const char* name = named.id == FUNC_ITEM_NOT_FOUND ? "" : named.name.c_str();
  // A list of the current title alone offers no other mode to switch to:
  // the bar names the mode instead and keeps its rows of keys.
  const bool offersModes = n > 1;
  if (applicant->Query(kBarAnyClaim) == 0) {
    if (offersModes)
      applicant->ApplyWithIds(&package, titles, n, index, 0, kBarPriority);
    else
      applicant->Apply(&package, name, 0, kBarPriority);
  } else if (offersModes) {
    applicant->UpdateIds(&package, titles, n, index, 0);
  } else {
    applicant->UpdateName(&package, name, 0);
  }
  if (stateChanged) {
    int32_t back = -1;
    if (state == FUNC_STATE_LIVE && pageSet == livePageSet) back = livePage;
    if (state == FUNC_STATE_FROZEN && pageSet == lastPageSet) back = frozenPage;
    if (back != -1 && back != SOFTKEY_NO_FUNCTION) SendMail(SOFTKEY_BAR_ID, SK_MAIL_SHOW_KEY, 0, back);
  }
  lastPageSet = pageSet;
}

void HMultiButtonFuncCtrl::ReleaseBar() {
  if (applicant->Query(kBarAnyClaim) != 0) applicant->Release(kBarAnyClaim);
}

void HMultiButtonFuncCtrl::RefreshBar() {
  if (applicant->Query(kBarAnyClaim) != 0) applicant->ResumeClaim(0);
}

void HMultiButtonFuncCtrl::AddMenuRows(int32_t menuKind, HMenuElemPackageSpec& menu) {
  HKPMGenerator::GetInstance().FillMenu(menuKind, &menu);
}
