/*
 * Edits the imaging preset of one exam mode and probe on a set of pages that work directly on one
 * record, m_working. m_saved holds the values changes are measured against, and m_pending the
 * records of other selections visited while a USB or wireless probe is linked. A change of mode or
 * probe commits the current page, carries the edits into m_pending, loads the new record and
 * refreshes the page, in that order. Apply sends the pending records and m_working to the exam
 * mode manager. Export and import run through a hidden backup dialog, and an import is followed by
 * a reload.
 */
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamPodMap.h"
#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/preset/imgpreset/HImgPresetPages.h"
#include "zivudid/application/preset/imgpreset/HKeptPresetPages.h"
#include "zivudid/application/preset/imgpreset/HVolumePresetPage.h"
#include "zivudid/application/preset/imgpreset/HParaPresetRangeManager.h"
#include "zivudid/application/preset/imgpreset/HProbeIdMap.h"
#include "zivudid/application/preset/imgpreset/HTissuePresetPages.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

namespace {

constexpr int32_t kProjectOptionColorZivudid = 18;
// Probe links whose probe carries its own presets: USB and wireless.
constexpr int32_t kLinkUsb = 4, kLinkWireless = 5;

// Takes ownership of a block answered by mail: the bytes are copied and the block is freed with
// delete[]. It must therefore come from new[] and hold at least kImgPresetRecordBytes; a null
// block gives a null record.
std::unique_ptr<ImgPresetRecord> FromBlock(const uint8_t* block) {
  if (!block) return nullptr;
  auto r = std::make_unique<ImgPresetRecord>();
  std::memcpy(r->bytes.data(), block, kImgPresetRecordBytes);
  delete[] block;
  return r;
}

}  // namespace

HExamImgDlg::HExamImgDlg(HObject* parent, int32_t id, int16_t x, int16_t y, int16_t examMode, int16_t probe)
    : HPanelCtrl(parent, id, x, y, 640, 455) {
  CreateChildMailQueue(32);
  m_ranges = std::make_unique<HParaPresetRangeManager>();
  if (examMode < 0 || probe < 1) {
    // The answer packs both ids into 32 bits, exam mode low and probe high: 0x00030005 gives exam
    // mode 5 and probe 3.
    const auto selection = static_cast<uint32_t>(SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0));
    examMode = static_cast<int16_t>(selection & 0xFFFF);
    probe = static_cast<int16_t>(selection >> 16);
  }
  m_examMode = examMode;
  m_probe = MapProbeId(probe);
  std::vector<HExamModeDesc> modes;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_PROBE_MODES, static_cast<uint16_t>(m_probe), reinterpret_cast<intptr_t>(&modes));
  // An exam mode the probe is not listed for gives way to the probe's first one. An empty list
  // leaves the mode as it was.
  if (!modes.empty() && std::none_of(modes.begin(), modes.end(), [&](const HExamModeDesc& d) { return d.id == m_examMode; }))
    m_examMode = modes.front().id;
  // The order matters: FillProbeCombo lists a probe only if it has a descriptor, LoadRecord may
  // still change m_examMode before the combo selects it, and InitialShow works on the controls
  // BuildControls made.
  BuildProbeDescriptors();
  LoadRecord(0);
  BuildControls();
  InitialShow();
}

void HExamImgDlg::ApplyPageAvailability() {
  // This unit scans neither CW, the tissue modes, volumes, panoramas nor
  // physio; the project switches keep those pages for the units that do.
  const bool colour = HProjectOption::GetInstance().GetValue(kProjectOptionColorZivudid) != 0;
  const bool kept = PresetRemovedPagesOn();
  if (!kept) m_pages->RemovePageById(HPageCwPreset::kId);
  if (!colour) {
    m_pages->RemovePageById(kColorPresetPageId);
    m_pages->RemovePageById(kPowerPresetPageId);
  }
  if (!PresetTissuePagesOn()) {
    m_pages->RemovePageById(kTviPresetPageId);
    m_pages->RemovePageById(kTeiPresetPageId);
  }
  // Colour, power and the tissue pages were settled by their own switches above. With the kept
  // pages on, the six below stay, as CW did.
  if (kept) return;
  for (int32_t id : {kTvdPresetPageId, HPresetPage3D::kId, kPansweepPresetPageId, HPageAMPreset::kId,
                     kPhysioPresetPageId, kOtherPresetPageId})
    m_pages->RemovePageById(id);
}

void HExamImgDlg::InitialShow() {
  auto hide = [this](int32_t id) {
    // Goes through the children to the last one instead of stopping at the first match, because
    // two controls can share an id and both have to be hidden.
    for (HObject* child = GetFirstChild(); child; child = child->IsLastChild() ? nullptr : child->NextSibling())
      if (auto* w = dynamic_cast<HWidget*>(child); w && w->GetObjectId() == id) {
        w->Hide();
        w->SetVisibleFlag(false);
      }
  };
  for (int32_t id : {kMenuPreset, kRecordCurrent, kLoadFactory}) hide(id);
  FillExamModeCombo();
  // The copy-source combo and "Test" share their id.
  for (int32_t id : {kTest, kCopy}) hide(id);
  RefreshProbeCombos();
  if (HPresetPageBase* page = CurrentPage()) page->RefreshGroupTitles();
}

// The end-factory mail carries 0 here, which gives the factory set up, while Apply sends 1 to keep
// it.
HExamImgDlg::~HExamImgDlg() {
  // A factory set no Apply kept must not go on giving starting modes its
  // values: the stored presets answer again.
  if (!m_factoryApplied)
    for (int16_t e : m_factoryModes) SendMail(EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_END_FACTORY, static_cast<uint16_t>(e), 0);
  // The pages go with the widget tree after this panel's record: the page
  // control's release of the current page must not write into it.
  for (int32_t i = 0; m_pages && i < m_pages->GetPageCount(); ++i)
    if (auto* page = dynamic_cast<HPresetPageBase*>(m_pages->GetEntry(i)->GetPage())) page->SuppressStore();
}

// Builds the combo text from name and hexadecimal id: a probe "P1" with id 12 reads "P1:0Ch". The
// cast to 16 bits keeps a negative id at four digits, so -1 reads FFFFh.
std::string HExamImgDlg::ProbeEntryText(const ImgPresetProbeDesc& d) {
  char text[40];
  std::snprintf(text, sizeof text, "%s:%02Xh", d.name, static_cast<unsigned>(static_cast<uint16_t>(d.id)));
  return text;
}

void HExamImgDlg::BuildControls() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetWidth(kWidth);
  SetHeight(kHeight);
  m_examCombo = f->CreateComboBox(this, kExamCombo, 130, 40, 150, 40);
  m_examCombo->SetFocusIndex(1);
  m_examCombo->Show();
  // Kept for their mails, never shown on this unit.
  m_copyCombo = f->CreateComboBox(this, kCopySource, 300, 40, 150, 40);
  m_copyCombo->Hide();
  m_copyCombo->SetVisibleFlag(false);
  const struct {
    int32_t id;
    const char* text;
    int32_t x, y, w, h;
  } kHidden[] = {{kCopy, "Copy", 469, 40, 100, 45},
                 {kRecordCurrent, "Record Current", 14, 670, 130, 45},
                 {kLoadFactory, "Load Factory", 336, 670, 130, 45},
                 {kTest, "Test", 469, 670, 130, 45},
                 {kMenuPreset, "Menu Preset", 780, 0, 41, 21}};
  // Hidden both by Hide and by the visible flag, yet created as real children, so OnChildMail
  // still has a branch for the clicks of Copy, Record Current, Load Factory and Menu Preset.
  for (const auto& h : kHidden) {
    HButton* b = f->CreateButton(this, h.id, h.x, h.y, h.w, h.h);
    b->SetText(Translate(h.text));
    b->Hide();
    b->SetVisibleFlag(false);
  }
  HLabel* label = f->CreateLabel(this, kExamLabel, 30, 50, 91, 23);
  label->SetText(Translate("Exam Mode"));
  label->Show();
  m_pages = f->CreatePageCtrl(this, kPages, 10, 80, 785, 580);
  m_pages->SetFocusIndex(2);
  m_pages->Show();
  // Every page is added first, in the order of the calls, and ApplyPageAvailability then takes out
  // by id those that do not apply.
  m_pages->AddPage(Translate("B/THI"), new HPageBPreset);
  m_pages->AddPage(Translate("M"), new HPageMPreset);
  m_pages->AddPage(Translate("Color"), new HPageCPreset);
  m_pages->AddPage(Translate("Power"), new HPagePowerPreset);
  m_pages->AddPage(Translate("TVI"), new HPresetPageTVI);
  m_pages->AddPage(Translate("TEI"), new HPresetPageTEI);
  m_pages->AddPage(Translate("PW"), new HPagePwPreset);
  m_pages->AddPage(Translate("TVD"), new HPageTVDPreset);
  m_pages->AddPage(Translate("CW"), new HPageCwPreset);
  m_pages->AddPage(Translate("Tiltway M"), new HPageAMPreset);
  m_pages->AddPage(Translate("3D/4D"), new HPresetPage3D);
  m_pages->AddPage(Translate("Pansweep"), new HPresetPageExt);
  m_pages->AddPage(Translate("Physio"), new HPresetPagePhysio);
  m_pages->AddPage(Translate("Other"), new HPresetPageOther);
  ApplyPageAvailability();
  const struct {
    int32_t id;
    const char* text;
    int32_t x;
  } kButtons[] = {{kExport, "Export", 272}, {kImport, "Import", 472}, {kApply, "Apply", 672}};
  for (const auto& b : kButtons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 670, 130, 45);
    button->SetText(Translate(b.text));
    button->Show();
  }
}

// Null before the page control exists, and also when the current page is not a preset page, so
// callers have to test the result.
HPresetPageBase* HExamImgDlg::CurrentPage() const {
  return m_pages ? dynamic_cast<HPresetPageBase*>(m_pages->GetCurrentPage()) : nullptr;
}

// Collects one descriptor per mapped probe id, sorted by id. Several pod ids may map to the same
// key, which is then listed once.
void HExamImgDlg::BuildProbeDescriptors() {
  std::vector<int32_t> ids;
  GetPodProbeList(ids);
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  std::vector<int16_t> keys;
  for (int32_t id : ids) {
    const int16_t key = MapProbeId(id);
    // On a USB or wireless link the keys 0 to 6 are left out. Other keys, negative ones included,
    // pass.
    if ((link == kLinkUsb || link == kLinkWireless) && key >= 0 && key <= 6) continue;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  m_descriptors.clear();
  for (int16_t key : keys) {
    ImgPresetProbeDesc d;
    std::snprintf(d.name, sizeof d.name, "%s", GetProbeModelName(key).c_str());
    d.id = key;
    // Keeps the low four bits of the type, so 0x12 becomes 2. FillProbeCombo groups only types 0
    // to 2.
    d.type = static_cast<uint8_t>(HFeParamFacade::GetProbeType(key) & 0x0F);
    m_descriptors.push_back(d);
  }
}

void HExamImgDlg::FillExamModeCombo() {
  std::vector<HExamModeDesc> modes;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, reinterpret_cast<intptr_t>(&modes));
  // Without modes or without a combo the earlier list stays, so m_examModeIds and the rows keep
  // matching.
  if (modes.empty() || !m_examCombo) return;
  m_examModeIds.clear();
  m_examCombo->DeleteAllItems();
  for (const HExamModeDesc& d : modes) {
    m_examModeIds.push_back(d.id);
    m_examCombo->InsertItem(d.name, -1, 0, nullptr, 0);
  }
  // Rows and m_examModeIds run in parallel, so the index of the id is the row to select. A mode
  // that is not in the list selects nothing here.
  for (size_t i = 0; i < m_examModeIds.size(); ++i)
    if (m_examModeIds[i] == m_examMode) m_examCombo->SetCurSel(static_cast<int16_t>(i));
}

// Rebuilds m_probeIds from the probes assigned to the exam mode, and the combo's rows along with
// it. A null combo still gets the ids rebuilt, which OnExamModeChanged needs to tell whether the
// mode has a probe at all.
void HExamImgDlg::FillProbeCombo(HComboBox* combo) {
  std::vector<int16_t> assigned;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_MODE_PROBES, static_cast<uint16_t>(m_examMode), reinterpret_cast<intptr_t>(&assigned));
  m_probeIds.clear();
  if (combo) {
    combo->DeleteAllItems();
    combo->SetShownText("");
  }
  for (int16_t k : assigned) {
    // An id that maps to another one is skipped, so the rows hold mapped ids and can be compared
    // with MapProbeId(m_probe) directly.
    if (MapProbeId(k) != k) continue;
    for (const ImgPresetProbeDesc& d : m_descriptors) {
      if (d.id != k) continue;
      m_probeIds.push_back(k);
      if (combo) combo->InsertItem(ProbeEntryText(d).c_str(), -1, 0, nullptr, 0);
    }
  }
  // The type groups take in all descriptors, whatever the exam mode; OnChildNotify answers from
  // them.
  for (auto& g : m_typeGroups) g.clear();
  for (const ImgPresetProbeDesc& d : m_descriptors)
    if (d.type < 3) m_typeGroups[d.type].push_back(d.id);
}

// Starts the probe lists over for the current page. The page's combo and the copy-source combo get
// the same list, so one m_probeIds translates the rows of both. The copy source picked before is
// forgotten, since its row may now mean another probe.
void HExamImgDlg::RefreshProbeCombos() {
  m_copySource = -1;
  HPresetPageBase* page = CurrentPage();
  m_currentProbeCombo = page ? page->GetProbeCombo() : nullptr;
  FillProbeCombo(m_currentProbeCombo);
  const int16_t mapped = MapProbeId(m_probe);
  for (size_t i = 0; m_currentProbeCombo && i < m_probeIds.size(); ++i)
    if (m_probeIds[i] == mapped) {
      m_currentProbeCombo->SetCurSel(static_cast<int16_t>(i));
      break;
    }
  FillCopySourceCombo();
}

// The same list, index for index.
void HExamImgDlg::FillCopySourceCombo() { FillProbeCombo(m_copyCombo); }

// Copies the source probe's block B to the current probe in every exam mode the library lists. The
// results go straight to the store, without waiting for Apply.
void HExamImgDlg::CopyFromProbe() {
  if (m_copySource <= 0) return;
  const int16_t source = static_cast<int16_t>(m_copySource), target = MapProbeId(m_probe);
  std::vector<HExamModeDesc> modes;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST, 0, reinterpret_cast<intptr_t>(&modes));
  for (const HExamModeDesc& e : modes) {
    std::unique_ptr<ImgPresetRecord> from = FetchRecord(e.id, source), to = FetchRecord(e.id, target);
    // Both records are needed: the target supplies its own block A and header, the source the
    // values copied over. A mode lacking either is skipped.
    if (!from || !to) continue;
    to->CopyBlockB(*from);
    SendMail(EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_STORE, static_cast<uint16_t>(e.id),
             reinterpret_cast<intptr_t>(to->bytes.data()));
    // The panel's own record takes the copied values too, as stored: else
    // the next Apply (or saving on leaving) would write the old ones back
    // over the copy. Its exam-mode values stay as edited.
    if (e.id == m_examMode) {
      m_working.CopyBlockB(*from);
      m_saved.CopyBlockB(*from);
    }
  }
}

void HExamImgDlg::RecordCurrent() {
  // What the page shows but has not yet written stays beside the values taken.
  if (HPresetPageBase* page = CurrentPage()) page->CommitToPreset();
  // The capture writes straight into m_working. An answer of 0 ends the call here, leaving the
  // pending records and the page alone.
  if (SendMail(IMG_PRESET_PROXY_ID, IMG_PRESET_MAIL_CAPTURE, 0, reinterpret_cast<intptr_t>(m_working.bytes.data())) == 0)
    return;
  SyncPendingRecords();
  RefreshCurrentPage(0);
}

void HExamImgDlg::LoadFactory() {
  if (!ShowConfirmBoxUi(Translate("This option will cover current data,are you sure continue?"), Translate("Confirm"),
                        Translate("OK"), Translate("Cancel")))
    return;
  std::unique_ptr<ImgPresetRecord> factory = FromBlock(reinterpret_cast<const uint8_t*>(
      SendMail(EXAM_MODE_MANAGER_ID, MAIL_PRESET_RESTORE_BLOCK, static_cast<uint16_t>(m_examMode), m_probe)));
  if (!factory) return;
  // m_saved is not touched, so IsModified measures the factory values against the earlier ones.
  m_working = *factory;
  if (std::find(m_factoryModes.begin(), m_factoryModes.end(), m_examMode) == m_factoryModes.end())
    m_factoryModes.push_back(m_examMode);
  // Reset on each load, also after an earlier Apply, so that closing without another Apply ends
  // the factory set.
  m_factoryApplied = false;
  SyncPendingRecords();
  RefreshCurrentPage(0);
}

// Asks the exam mode manager for one stored record. The caller gets a copy of its own, or null
// when no block is answered.
std::unique_ptr<ImgPresetRecord> HExamImgDlg::FetchRecord(int16_t examMode, int16_t probe) {
  return FromBlock(reinterpret_cast<const uint8_t*>(
      SendMail(EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_FETCH, static_cast<uint16_t>(examMode), probe)));
}

// The first exam mode listed for the current probe, or the present mode when the list is empty, so
// callers always get a mode to go on with.
int16_t HExamImgDlg::FirstExamModeOfProbe() {
  std::vector<HExamModeDesc> modes;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_PROBE_MODES, static_cast<uint16_t>(m_probe), reinterpret_cast<intptr_t>(&modes));
  return modes.empty() ? m_examMode : modes.front().id;
}

// Brings the record of the current mode and probe into m_working. Flag 0 replaces the whole
// record; flag 1 is for a change of probe within the mode and keeps the block A being edited.
void HExamImgDlg::LoadRecord(int32_t flag) {
  const int16_t mapped = MapProbeId(m_probe);
  // A pending record goes before the store, because it may hold edits that have not been applied
  // yet.
  for (const auto& p : m_pending)
    if (p->ExamMode() == m_examMode && p->Probe() == mapped) {
      m_working = *p;
      m_saved = *p;
      return;
    }
  std::unique_ptr<ImgPresetRecord> fetched = FetchRecord(m_examMode, mapped);
  // With no record for this pair, the probe's first exam mode is tried once. If that fails too,
  // m_working and m_saved stay as they were, though m_examMode may have moved.
  if (!fetched) {
    m_examMode = FirstExamModeOfProbe();
    fetched = FetchRecord(m_examMode, mapped);
  }
  if (!fetched) return;
  if (flag == 1) {
    // Only the probe id and block B come from the store. Block A is then copied the other way, so
    // the fetched record matches the edits if it is queued below.
    m_working.SetWord(ImgPresetWord::kProbe, fetched->Probe());
    m_working.CopyBlockB(*fetched);
    fetched->CopyBlockA(m_working);
  } else {
    // Block A is common to the probes of one exam mode: edits made under another probe of this
    // mode carry over to the freshly fetched record.
    for (const auto& p : m_pending)
      if (p->ExamMode() == fetched->ExamMode()) fetched->CopyBlockA(*p);
    m_working = *fetched;
    m_saved = *fetched;
  }
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  // Queued only now, after block A was brought up to date, and only on these links. The move
  // empties fetched, so it has to stay the last use.
  if (link == kLinkUsb || link == kLinkWireless) m_pending.push_back(std::move(fetched));
}

// Updates the page's probe lists only when the mapped probe has a descriptor; otherwise they are
// left alone.
void HExamImgDlg::ShowProbeOnPage() {
  const int16_t mapped = MapProbeId(m_probe);
  for (const ImgPresetProbeDesc& d : m_descriptors)
    if (d.id == mapped) {
      if (HPresetPageBase* page = CurrentPage()) page->RefreshProbeLists(d.id);
      return;
    }
}

void HExamImgDlg::RefreshCurrentPage(int32_t flag) {
  ShowProbeOnPage();
  HPresetPageBase* page = CurrentPage();
  if (!page || !page->IsBuilt()) return;
  page->RefreshGroupTitles();
  // Asked before loading, because what follows may change m_working. Only a record without edits
  // may take the shown values as its saved state; otherwise the user's changes would pass for
  // stored ones.
  const bool clean = IsClean();
  page->LoadFromPreset(flag);
  if (clean) TakeShownValues(page);
}

// Writes the controls' values back and makes them the base for comparison. Where a control shows a
// stored value differently, merely opening the page then does not count as a change.
void HExamImgDlg::TakeShownValues(HPresetPageBase* page) {
  if (!page) return;
  page->CommitToPreset();
  m_saved = m_working;
}

// Carries m_working into the pending records in two passes: block A to each record of the same
// exam mode, then the whole record to the one that also has the same probe. With mode 5, probe 8
// being edited, (5,8) is replaced, (5,9) gets block A only and (6,8) stays as it is.
void HExamImgDlg::SyncPendingRecords() {
  for (auto& p : m_pending)
    if (p->ExamMode() == m_working.ExamMode()) p->CopyBlockA(m_working);
  for (auto& p : m_pending)
    if (p->ExamMode() == m_working.ExamMode() && p->Probe() == m_working.Probe()) *p = m_working;
}

void HExamImgDlg::OnExamModeChanged() {
  const int16_t sel = m_examCombo ? m_examCombo->GetCurSel() : -1;
  if (sel < 0 || static_cast<size_t>(sel) >= m_examModeIds.size()) return;
  if (m_examModeIds[static_cast<size_t>(sel)] == m_examMode) return;
  // The page is committed and the edits are carried over while m_examMode and m_working still
  // belong to the old selection; after LoadRecord they would be overwritten.
  if (HPresetPageBase* page = CurrentPage()) page->CommitToPreset();
  SyncPendingRecords();
  m_examMode = m_examModeIds[static_cast<size_t>(sel)];
  HPresetPageBase* page = CurrentPage();
  m_currentProbeCombo = page ? page->GetProbeCombo() : nullptr;
  FillProbeCombo(m_currentProbeCombo);
  // The chosen mode has no listed probe: the panel goes back to the first mode of the current
  // probe and refills both combos to match.
  if (m_probeIds.empty()) {
    m_examMode = FirstExamModeOfProbe();
    FillProbeCombo(m_currentProbeCombo);
    FillExamModeCombo();
  }
  const int16_t mapped = MapProbeId(m_probe);
  bool matched = false;
  for (size_t i = 0; i < m_probeIds.size() && m_currentProbeCombo; ++i)
    if (m_probeIds[i] == mapped) {
      m_currentProbeCombo->SetCurSel(static_cast<int16_t>(i));
      matched = true;
      break;
    }
  if (m_probeIds.empty()) {
    m_examMode = FirstExamModeOfProbe();
  } else if (!matched) {
    // The current probe is not among the new mode's, so the first listed one takes over, and
    // m_probe has to follow the row selected.
    if (m_currentProbeCombo) m_currentProbeCombo->SetCurSel(0);
    m_probe = m_probeIds.front();
  }
  LoadRecord(0);
  RefreshCurrentPage(0);
}

void HExamImgDlg::OnProbeChanged(HComboBox* combo) {
  if (combo) m_currentProbeCombo = combo;
  const int16_t sel = m_currentProbeCombo ? m_currentProbeCombo->GetCurSel() : -1;
  if (sel < 0 || static_cast<size_t>(sel) >= m_probeIds.size()) return;
  const int16_t probe = m_probeIds[static_cast<size_t>(sel)];
  // Choosing the same probe again ends here, so the record is not reloaded.
  if (probe == m_probe) return;
  if (HPresetPageBase* page = CurrentPage()) page->CommitToPreset();
  SyncPendingRecords();
  m_probe = probe;
  // Flag 1 keeps the exam mode's values as edited and swaps in the new probe's; the same flag is
  // handed to the page's refresh.
  LoadRecord(1);
  RefreshCurrentPage(1);
}

// Prepares m_working for storing or comparing: the page's values go in first, the page is then
// barred from storing by itself, and the header gets the selected mode and the mapped probe.
void HExamImgDlg::SetHeaderFromSelection() {
  if (HPresetPageBase* page = CurrentPage()) {
    page->CommitToPreset();
    page->SuppressStore();
  }
  m_working.SetHeader(m_examMode, MapProbeId(m_probe));
}

void HExamImgDlg::Apply() {
  SetHeaderFromSelection();
  // The pending record with m_working's own mode and probe is left out, since m_working holds the
  // newer values and is sent after the loop. The header must be set before this comparison.
  for (const auto& p : m_pending)
    if (p->ExamMode() != m_working.ExamMode() || p->Probe() != m_working.Probe())
      SendMail(EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_STORE, static_cast<uint16_t>(p->ExamMode()),
               reinterpret_cast<intptr_t>(p->bytes.data()));
  SendMail(EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_STORE, static_cast<uint16_t>(m_examMode),
           reinterpret_cast<intptr_t>(m_working.bytes.data()));
  // The exam modes "Load Factory" replaced keep their factory set, and their
  // probe patterns go back to the factory's.
  for (int16_t e : m_factoryModes) SendMail(EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_END_FACTORY, static_cast<uint16_t>(e), 1);
  for (int16_t e : m_factoryModes) SendMail(EXAM_MODE_MANAGER_ID, MAIL_POD_RELOAD_DEFAULTS, static_cast<uint16_t>(e), 0);
  if (!m_factoryModes.empty()) m_factoryApplied = true;
  // From here on, changes are measured against what was just sent.
  m_saved = m_working;
}

// More than a query: it commits the current page into m_working and stops that page from storing
// by itself, then compares both blocks with m_saved.
bool HExamImgDlg::IsModified() {
  SetHeaderFromSelection();
  return !(m_saved.SameBlockA(m_working) && m_saved.SameBlockB(m_working));
}

bool HExamImgDlg::InGroup(const std::vector<int16_t>& group) const {
  return std::find(group.begin(), group.end(), MapProbeId(m_probe)) != group.end();
}

void HExamImgDlg::OnMail(HMessage& r) {
  switch (r.mailId) {
    // Hands out the address of m_working itself, so pages edit the panel's record in place. The
    // address stays good while the panel lives, because loading assigns into the record and does
    // not replace the object.
    case IMG_DLG_MAIL_RECORD: r.result = reinterpret_cast<intptr_t>(&m_working); return;
    case IMG_DLG_MAIL_SHOW_PROBE: ShowProbeOnPage(); return;
    case IMG_DLG_MAIL_EXAM_TEXT:
      // The text is kept in a member because the answer is a bare pointer that must outlive this
      // call. It holds until the next such mail; no selection or an empty text answers 0.
      m_examText = m_examCombo && m_examCombo->GetCurSel() >= 0 ? m_examCombo->GetItemText(m_examCombo->GetCurSel()) : "";
      r.result = m_examText.empty() ? 0 : reinterpret_cast<intptr_t>(m_examText.c_str());
      return;
    case IMG_DLG_MAIL_PROBE_TEXT: {
      // The asking page's own combo is used; the current page stands in when the sender is not a
      // preset page.
      auto* page = dynamic_cast<HPresetPageBase*>(r.sender);
      if (!page) page = CurrentPage();
      HComboBox* combo = page ? page->GetProbeCombo() : nullptr;
      if (combo) m_currentProbeCombo = combo;
      m_probeText = combo && combo->GetCurSel() >= 0 ? combo->GetItemText(combo->GetCurSel()) : "";
      r.result = m_probeText.empty() ? 0 : reinterpret_cast<intptr_t>(m_probeText.c_str());
      return;
    }
    case IMG_DLG_MAIL_FILL_PROBES: {
      auto* page = dynamic_cast<HPresetPageBase*>(r.sender);
      if (!page) page = CurrentPage();
      HComboBox* combo = page ? page->GetProbeCombo() : nullptr;
      FillProbeCombo(combo);
      // The refill dropped the selection, so the current probe's row is picked again. If it is no
      // longer listed, m_currentProbeCombo stays as it was.
      const int16_t mapped = MapProbeId(m_probe);
      for (size_t i = 0; i < m_probeIds.size() && combo; ++i)
        if (m_probeIds[i] == mapped) {
          m_currentProbeCombo = combo;
          combo->SetCurSel(static_cast<int16_t>(i));
          break;
        }
      return;
    }
    default: HPanelCtrl::OnMail(r); return;
  }
}

void HExamImgDlg::OnChildMail(HChildMessage& r) {
  // The sender is known here by its id alone, so the combo itself is taken from the current page.
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == kPresetProbeComboId) {
    HPresetPageBase* page = CurrentPage();
    OnProbeChanged(page ? page->GetProbeCombo() : nullptr);
    return;
  }
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == kExamCombo) {
    OnExamModeChanged();
    return;
  }
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == kCopySource) {
    // Choosing a source only notes its probe; copying waits for the Copy click. The row can index
    // m_probeIds because both combos were filled from the same list.
    const int16_t sel = m_copyCombo ? m_copyCombo->GetCurSel() : -1;
    if (sel >= 0 && static_cast<size_t>(sel) < m_probeIds.size()) m_copySource = m_probeIds[static_cast<size_t>(sel)];
    return;
  }
  if (r.mailId == WN_CLICK) {
    switch (r.senderId) {
      case kCopy:
        if (m_copySource > 0) {
          CopyFromProbe();
          RefreshCurrentPage(0);
        }
        return;
      case kApply: Apply(); return;
      case kRecordCurrent: RecordCurrent(); return;
      case kLoadFactory: LoadFactory(); return;
      case kMenuPreset: SendMail(IMG_KPM_STORE_ID, MAIL_KPM_EDIT, 0, 0); return;
      case kExport: ExportData(); return;
      case kImport: ImportData(); return;
      default: break;
    }
  }
  HPanelCtrl::OnChildMail(r);
}

namespace {
// The backup page's transfers, run from a page of it that is never shown.
template <class Run>
void RunTransfer(HObject* owner, HPresetPathChooser* chooser, Run run) {
  // The dialog is a child of the panel for the length of one transfer and is deleted as soon as
  // run returns, so run must not leave work behind that still uses it.
  auto* transfer = new HPresetDataManagerDlg(owner, -1, 0, 0);
  transfer->Hide();
  transfer->SetVisibleFlag(false);
  if (chooser) transfer->SetPathChooser(chooser);
  run(*transfer);
  delete transfer;
}
}  // namespace

void HExamImgDlg::BeginProgress() { EnableTransferButtons(false); }
void HExamImgDlg::EndProgress() { EnableTransferButtons(true); }

void HExamImgDlg::EnableTransferButtons(bool on) {
  // One transfer at a time: nothing starts another or applies meanwhile.
  for (int32_t id : {kExport, kImport, kApply})
    if (HWidget* b = FindPresetWidget(this, id)) b->SetEnabled(on);
}

// The buttons are locked around the call and released once the transfer has returned.
void HExamImgDlg::ExportData() {
  BeginProgress();
  RunTransfer(this, m_chooser, [](HPresetDataManagerDlg& t) { t.OnExportAll(); });
  EndProgress();
}

void HExamImgDlg::ImportData() {
  BeginProgress();
  RunTransfer(this, m_chooser, [](HPresetDataManagerDlg& t) { t.OnImportAll(); });
  EndProgress();
  ReloadAfterImport();
}

void HExamImgDlg::ReloadAfterImport() {
  // Whatever the outcome, the panel shows the stores' records afresh.
  m_pending.clear();
  // Works only after the pending records are cleared: LoadRecord would otherwise answer from them
  // and never fetch what the import wrote.
  LoadRecord(0);
  RefreshCurrentPage(0);
}

// Tells a child whether the current probe is of type 0, 1 or 2, answering 1 or 0. The groups come
// from the last FillProbeCombo.
void HExamImgDlg::OnChildNotify(HChildMessage& r) {
  switch (r.mailId) {
    case IMG_PROBE_SET_TYPE1: r.result = InGroup(m_typeGroups[1]) ? 1 : 0; return;
    case IMG_PROBE_SET_TYPE0: r.result = InGroup(m_typeGroups[0]) ? 1 : 0; return;
    case IMG_PROBE_SET_TYPE2: r.result = InGroup(m_typeGroups[2]) ? 1 : 0; return;
    default: HPanelCtrl::OnChildNotify(r); return;
  }
}

namespace {
int16_t MapForStores(int32_t probe) { return MapProbeId(probe); }
// The probe is in the upper 16 bits of the answer, as in the constructor. A temporary HObject
// serves as sender, since no panel need exist here.
int32_t CurrentProbe() {
  HObject asker;
  return static_cast<int32_t>(static_cast<uint32_t>(asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0)) >> 16);
}
HWidget* MakeImagePresetPanel(HObject* dialog, int32_t pageId, int32_t x, int32_t y) {
  // Passing -1 for both ids makes the constructor take the library's current exam mode and probe.
  return new HExamImgDlg(dialog, pageId, static_cast<int16_t>(x), static_cast<int16_t>(y), -1, -1);
}
void ConfiguredProbes(int16_t examMode, std::vector<int16_t>& ids) {
  HObject asker;
  asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_MODE_PROBES, static_cast<uint16_t>(examMode), reinterpret_cast<intptr_t>(&ids));
}
// The entry is the address of an ExamModeRecord passed as an integer; its probe list is copied
// out, so ids does not depend on the record afterwards.
void EntryProbes(intptr_t entry, std::vector<int16_t>& ids) { ids = reinterpret_cast<const ExamModeRecord*>(entry)->probes; }
int32_t LinkType() { return HProbeLink::GetInstance().GetLinkType(); }
}  // namespace

void InstallImagePresetHooks() {
  // The hooks are matched by position, so their order here must follow the members of the hook
  // structure.
  SetImgPresetHooks({&MapForStores, &CurrentProbe, &GetPodProbeList, &ConfiguredProbes, &EntryProbes, &LinkType});
}

void RegisterImagePresetPage() {
  // The hooks go in before the page is registered, so they are in place by the time the page can
  // be opened.
  InstallImagePresetHooks();
  RegisterSetupPage({SETUP_FUNC_IMAGE, kImgPresetDlgId, "", &MakeImagePresetPanel});
}
