#include "zivudid/application/Gui/HKPMGenerator.h"

#include <algorithm>
#include <initializer_list>

#include "src/kernel/HObject.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/application/Gui/HParamScaleButton.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

constexpr int32_t kGenImagingRoot = 3761, kGenFrozenQuery = 24973;
constexpr uint16_t kGenQuery = 9;
constexpr uint16_t kGenAnyImage = 10, kGenBImage = 0;
constexpr uint16_t kGenVolumeAvailable = 24;
// Image-side objects that answer for an image's probe.
constexpr int32_t kGenMTransmitter = M_TRANSMITTER_ID, kGenCwTransmitter = CW_TRANSMITTER_ID, kGenAmTransmitter = 3884;
constexpr int32_t kGenVolumeRenderImage = VolumeRenderMail::kRenderImageId, kGenWideViewImage = 3745;
constexpr int32_t kGenWideViewCapture = WIDE_VIEW_CAPTURE_ID, kGenCapturing = WIDE_VIEW_MAIL_CAPTURING;
constexpr int32_t kGenBiopsyGuide = 25265;

int32_t GenAsk(int32_t receiver, int32_t mail, uint16_t param = 0, intptr_t data = 0) {
  HObject asker;
  return static_cast<int32_t>(asker.SendMail(receiver, mail, param, data));
}

bool GenIn(int32_t v, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

bool GenVolumeAvailable() { return GenAsk(INSTALL_PRESET_SERVER_ID, MAIL_INSTALL_VOLUME, kGenVolumeAvailable) != 0; }

// Display modes in which the colour pages take the M side's image.
bool GenColourOnMSide(int32_t mode) {
  return GenIn(mode, {0x2001, 0x2002, 0x2003, 0x2005, 0x2006, 0x2007, 0x3000, 0x3001}) || (mode >= 0xC002 && mode <= 0xC013);
}

}  // namespace

HKPMGenerator& HKPMGenerator::GetInstance() {
  static HKPMGenerator generator;
  return generator;
}

void HKPMGenerator::MapMenuKind(int32_t kind, int32_t& page, int32_t& freezeBit) const {
  const bool frozen = GenAsk(kGenImagingRoot, kGenFrozenQuery) != 0;
  const int32_t scan = GenAsk(SCAN_MODE_PARAMETER_ID, SCAN_MODE_MAIL, kGenQuery);
  const int32_t f = frozen ? FUNC_STATE_FROZEN : FUNC_STATE_LIVE;
  // The frozen layout, or the live one where the scan mode scans that page.
  const auto fIf = [&](std::initializer_list<int32_t> scans) { return GenIn(scan, scans) ? f : FUNC_STATE_FROZEN; };
  static constexpr std::initializer_list<int32_t> kBScans = {0, 7, 8, 9, 10, 16, 17, 18, 20};
  static constexpr std::initializer_list<int32_t> kColourScans = {2, 3, 8, 10, 18, 19, 20};
  static constexpr std::initializer_list<int32_t> kPwScans = {5, 7, 10};
  struct Row {
    int32_t kind, page;
  };
  static constexpr Row kPages[] = {{1, 0},   {2, 1},   {3, 4},   {4, 5},   {5, 6},   {6, 7},   {7, 2},   {8, 3},
                                   {9, 24},  {10, 8},  {11, 12}, {12, 13}, {13, 14}, {16, 15}, {17, 25}, {18, 16},
                                   {20, 18}, {21, 19}, {23, 22}, {25, 34}, {27, 26}, {28, 27}, {29, 28}, {30, 29},
                                   {31, 32}, {32, 31}, {33, 30}, {34, 35}, {35, 33}, {36, 36}};
  page = -1;
  const Row* row = std::find_if(std::begin(kPages), std::end(kPages), [kind](const Row& r) { return r.kind == kind; });
  if (row == std::end(kPages)) return;
  page = row->page;
  switch (kind) {
    case 1: case 16: case 17: freezeBit = fIf(kBScans); return;
    case 2: freezeBit = fIf({1, 9, 19, 20}); return;
    case 3: case 23: freezeBit = fIf(kPwScans); return;
    case 5: freezeBit = fIf({4}); return;
    case 7: case 8: case 20: case 21: freezeBit = fIf(kColourScans); return;
    case 18: case 25: case 30: case 31: freezeBit = f; return;
    case 34: freezeBit = GenVolumeAvailable() ? f : FUNC_STATE_FROZEN; return;
    case 4: case 6: case 9: case 11: case 27: freezeBit = FUNC_STATE_LIVE; return;
    default: freezeBit = FUNC_STATE_FROZEN; return;
  }
}

int32_t HKPMGenerator::GetProbeTypeBits(int32_t page) const {
  int32_t type = HFeParamFacade::GetProbeType();
  int32_t answerer = 0;
  if (GenIn(page, {0, 5, 7, 9, 12, 15, 25, 26})) answerer = B_TRANSMITTER_ID;
  else if (page == 1) answerer = kGenMTransmitter;
  else if (GenIn(page, {2, 3, 18, 19}))
    answerer = GenColourOnMSide(GenAsk(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE)) ? kGenMTransmitter : B_TRANSMITTER_ID;
  else if (GenIn(page, {4, 22})) answerer = PW_TRANSMITTER_ID;
  else if (page == 6) answerer = kGenCwTransmitter;
  else if (GenIn(page, {10, 11, 27, 28, 29, 30, 31, 32, 33, 35, 36})) answerer = kGenVolumeRenderImage;
  else if (GenIn(page, {13, 14})) answerer = kGenWideViewImage;
  else if (page == 16) answerer = kGenAmTransmitter;
  if (answerer) {
    HObject asker;
    const auto* proxy =
        reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(answerer, IMG_MAIL_QUERY_PROXY, kGenAnyImage, 0));
    if (proxy) type = proxy->GetProbeType();
  }
  switch (type) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    default: return 0;
  }
}

void HKPMGenerator::LoadLayout(HKPMLayoutEntry& entry, int32_t page) const {
  HContextItemsInfo layout;
  layout.context = page;
  HObject asker;
  asker.SendMail(IMG_KPM_STORE_ID, MAIL_KPM_GET_CONTEXT, 0, reinterpret_cast<intptr_t>(&layout));
  // Plain equality: a stored entry for every probe type answers only a
  // request for every probe type.
  const HItemSet* set = layout.GetItemSet(entry.probeTypeBits, entry.freezeBits);
  if (!set) return;
  entry.menuIds = set->menuIds;
  entry.softKeyIds = set->softKeyIds;
  entry.touchCells.clear();
  for (const HTouchSlotPreset& slot : set->touchItems)
    entry.touchCells.push_back({slot.funcId, slot.kind, slot.option, slot.width, slot.height});
}

int32_t HKPMGenerator::ResolveFuncId(int32_t funcId) const {
  switch (funcId) {
    case FUNC_ID_NONE:
    case 53377: case 53428: case 53429: case 53514: case 53559: case 53572: case 53655: case 53726: case 53727:
      return funcId;
    case 53525: {
      HObject asker;
      const auto* b = reinterpret_cast<const HBCImgQueryProxy*>(
          asker.SendMail(B_TRANSMITTER_ID, IMG_MAIL_QUERY_PROXY, kGenBImage, 0));
      return b ? 53493 : FUNC_ID_NONE;
    }
    case 53527: {
      const int32_t range = GenAsk(3481, 24902, kGenQuery);
      return range == 0 ? 53628 : range == 1 ? 53627 : FUNC_ID_NONE;
    }
    case 53534: return GenAsk(kGenWideViewCapture, kGenCapturing) == 0 ? 53480 : 53481;
    case 53535: return 53356;
    case 53586: return 53585;
    case 53701:
      if (GenAsk(3482, 24942, kGenQuery) != 2) return 53592;
      return GenAsk(3482, 24902, kGenQuery) == 0 ? 53595 : 53594;
    case 53702: {
      const int32_t range = GenAsk(3482, 24902, kGenQuery);
      return range == 0 ? 53595 : range == 1 ? 53594 : FUNC_ID_NONE;
    }
    case 53703: return GenAsk(3482, 24942, kGenQuery) == 2 ? FUNC_ID_NONE : 53591;
    case 53704: return GenAsk(3482, 24942, kGenQuery) == 2 ? 53593 : FUNC_ID_NONE;
    case 53706: return GenAsk(3481, 24892, kGenQuery) == 1 ? 53385 : FUNC_ID_NONE;
    case 53707: return GenAsk(3481, 24892, kGenQuery) == 1 ? 53386 : FUNC_ID_NONE;
    case 53708: return GenAsk(3481, 24892, kGenQuery) == 1 ? 53387 : FUNC_ID_NONE;
    case 53711: return 53331;
    case 53717: case 53718: {
      // The rendered volume's texture: the mode its first word, the set its last.
      HObject asker;
      const auto* query = reinterpret_cast<const IVolumeRenderQuery*>(
          asker.SendMail(kGenVolumeRenderImage, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0));
      if (!query) return FUNC_ID_NONE;
      int32_t words[IVolumeRenderQuery::kTextureWords] = {};
      query->GetTextureWords(words);
      const int32_t mode = words[0], set = words[IVolumeRenderQuery::kTextureWords - 1];
      if (funcId == 53718) return mode == 0 ? 53610 : FUNC_ID_NONE;
      return set == 1 || (set == 0 && mode == 0) ? 53608 : FUNC_ID_NONE;
    }
    case 53756: return GenAsk(B_TRANSMITTER_ID, kGenBiopsyGuide) > 0 ? 53756 : FUNC_ID_NONE;
    case 53732: return FUNC_ID_NONE;
    case 53786: return GenIn(GenAsk(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE), {53249, 53250, 53251}) ? 53786 : FUNC_ID_NONE;
    default: return -1;
  }
}

void HKPMGenerator::AddSoftKey(int32_t funcId, int32_t page, HMultiButtonPackageSpec* package) const {
  if (!package) return;
  const HMultiFuncLib& lib = HMultiFuncLib::Instance();
  const HMultiButtonFuncItem* item = lib.FindMButtonItem(funcId, page);
  if (item && item->resolveMode == FUNC_RESOLVE_VARIABLE) item = lib.FindMButtonItem(ResolveFuncId(item->funcId), page);
  if (!item) return;
  switch (item->type) {
    case 0: case 2:
      package->AddButton(new HParamMultiButtonSpec(item->funcId, item->converter, item->showPosition, item->senderFilter));
      return;
    case 1: case 3: package->AddButton(new HCmdMultiButtonSpec(item->funcId)); return;
    case 4: AddSoftKey(ResolveFuncId(item->funcId), page, package); return;
    case 5:
      package->AddButton(new HParamScaleButtonSpec(item->funcId, item->converter, item->showPosition, item->senderFilter));
      return;
    default: return;
  }
}

HKPMGenerator::Situation HKPMGenerator::SituationOf(int32_t menuKind) const {
  Situation s;
  MapMenuKind(menuKind, s.page, s.freezeBit);
  s.probeBits = menuKind == 10 || menuKind == 25 ? FUNC_PROBE_ALL : GetProbeTypeBits(s.page);
  return s;
}

HKPMLayoutEntry HKPMGenerator::Layout(const Situation& s) const {
  HKPMLayoutEntry entry;
  entry.probeTypeBits = s.probeBits;
  entry.freezeBits = s.freezeBit;
  LoadLayout(entry, s.page);
  return entry;
}

int32_t HKPMGenerator::Fill(int32_t menuKind, HMultiButtonPackageSpec* package) const {
  const Situation s = SituationOf(menuKind);
  m_lastPage = s.page;
  m_lastProbeBits = s.probeBits;
  for (int32_t id : Layout(s).softKeyIds) AddSoftKey(id, s.page, package);
  return s.freezeBit;
}

void HKPMGenerator::AddMenuRow(int32_t funcId, int32_t page, HMenuElemPackageSpec* menu) const {
  if (!menu) return;
  const HMultiFuncLib& lib = HMultiFuncLib::Instance();
  const HMenuFuncItem* item = lib.FindMenuItem(funcId, page);
  if (item && item->resolveMode == FUNC_RESOLVE_VARIABLE) {
    const int32_t resolved = ResolveFuncId(item->funcId);
    item = resolved == FUNC_ID_NONE ? nullptr : lib.FindMenuItem(resolved, page);
  }
  if (!item) return;
  switch (item->type) {
    case 0: menu->AddElement(new HMenuParamItemSpec(item->funcId, item->converter, item->senderFilter, 0)); return;
    case 1: menu->AddElement(new HMenuCmdItemSpec(item->funcId)); return;
    case 2:
      menu->AddElement(new HMenuSelectableParamItemSpec(item->funcId, item->converter, item->senderFilter, 0));
      return;
    case 3: menu->AddElement(new HOnOffMenuItemSpec(item->funcId, item->converter, item->senderFilter, 0)); return;
    default: return;
  }
}

int32_t HKPMGenerator::FillMenu(int32_t menuKind, HMenuElemPackageSpec* menu) const {
  const Situation s = SituationOf(menuKind);
  if (s.page < 0) return s.freezeBit;
  for (int32_t id : Layout(s).menuIds) AddMenuRow(id, s.page, menu);
  return s.freezeBit;
}
