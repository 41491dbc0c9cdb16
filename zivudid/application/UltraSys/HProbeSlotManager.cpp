/*
 * Keeps track of the probe in each of three slots and turns a choice of slot, probe and exam into
 * settings for the front end, the exam library and the parameters. Rescan takes a snapshot of the
 * slots and of the probes that have data, and the choosing code works from that snapshot, so it
 * must be fresh. Choosing and applying are separate steps: SelectProbe and SelectStartupProbe only
 * fill a Choice, ApplyProbe puts one into effect, and a choice made in the dialog is posted as a
 * request through PostSwitch. Applying also drops the cached choice, so that the next SelectProbe
 * looks at the slots again.
 */
#include "zivudid/application/UltraSys/HProbeSlotManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pal/HLog.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/UltraSysIds.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/application/periapp/usbprobe/HWUsbProbe.h"
#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HMenuOperate.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/component/imaging/image/H2PQuickSwitchCtrl.h"

namespace {
using namespace UltraSysIds;
// The slot words have a fourth entry, the connected flag, so loops over probes must stop at this
// count and not at the array's size.
constexpr int32_t kSlotCount = 3;
constexpr int32_t kVolumeProbeAngle = 3730;
constexpr int32_t kVolumeProbeAngleMail = 24525;
constexpr int32_t kWarnNoProbe = 24435;
constexpr int32_t kWarnUnsupportedSlot = 24436;
// Not a mail of the slot manager's table: its own, posted to itself so that
// the box comes up from the loop, after the start-up steps.
constexpr int32_t kWarnUnreadableData = 24449;
// Both events take the same path; the second differs only in setting the flag of the choice
// request to 1.
constexpr int32_t kProbeEventA = PROBE_MAIL_KEY_EVENT;
constexpr int32_t kProbeEventB = PROBE_MAIL_KEY_EVENT_B;
// A post is handled after the mail that made it returns; no mail makes this
// many, so the oldest record is long read when it goes.
constexpr size_t kPostedKept = 256;

// A function-local static exists from its first use, so a source can be installed at any time.
// While it is empty, the USB link supplies the slots.
HProbeSlotManager::SlotSource& Source() {
  static HProbeSlotManager::SlotSource source;
  return source;
}

// The USB probes in the order the link lists them, one a slot.
void UsbSlots(HProbeSlotWords& words) {
  // Cleared before the check for a manager, so that without one all slots read empty and the
  // connected flag reads 0.
  words = {};
  HUsbProbeMng* mng = HUsbProbeMng::Existing();
  if (!mng) return;
  const auto rows = static_cast<int32_t>(mng->GetProbeList().size());
  for (int32_t i = 0; i < std::min(rows, kSlotCount); ++i) words[static_cast<size_t>(i)] = mng->GetEntryProbeId(i);
  words[3] = mng->IsOpened();
}
// The USB probe of the slot (its row of the link's list) is the one the
// imaging talks to from now on; another link's slots choose their own.
void OpenUsbSlot(int32_t slot) {
  HUsbProbeMng* mng = HUsbProbeMng::Existing();
  // An installed source means the slots are not rows of the USB list, so a slot number must not be
  // used to index that list.
  if (Source() || !mng) return;
  const auto rows = static_cast<int32_t>(mng->GetProbeList().size());
  // Rows beyond the third have no slot. An entry that is already open is left alone instead of
  // being selected a second time.
  if (slot < 0 || slot >= std::min(rows, kSlotCount) || mng->IsEntryOpen(slot)) return;
  mng->SelectProbe(mng->GetProbeList()[static_cast<size_t>(slot)].descriptor->GetNumber(), "", 1);
}
}  // namespace

// --------------------------------------------------------------- probe

KavrinProbe::KavrinProbe(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(kMail, 1977, INT32_MAX, 0, 1, false, 0);
}

// Passes the parameter's value on to the front-end computation. ApplyProbe and SelectSlot reach
// the parameter by mail, after they have given the facade the probe and exam together.
void KavrinProbe::Apply() { HFeParamFacade::SetProbe(GetValue()); }

// --------------------------------------------------------------- slots

void HProbeSlotManager::SetSlotSource(SlotSource source) { Source() = std::move(source); }

namespace {
HProbeSlotManager::PatientDialogOpener& PatientOpener() {
  static HProbeSlotManager::PatientDialogOpener opener;
  return opener;
}
}  // namespace

void HProbeSlotManager::SetPatientDialogOpener(PatientDialogOpener opener) { PatientOpener() = std::move(opener); }

HProbeSlotManager::HProbeSlotManager(HObject* parent) : HObject(parent, kObjectId) {
  SubscribeMail(kProbeEventA, ANY_SENDER);
  SubscribeMail(kProbeEventB, ANY_SENDER);
}

// Each subscription of the constructor is undone here with the same mail and sender; a new one
// needs its counterpart in this place.
HProbeSlotManager::~HProbeSlotManager() {
  UnsubscribeMail(kProbeEventA, ANY_SENDER);
  UnsubscribeMail(kProbeEventB, ANY_SENDER);
}

// Refreshes the slots, the known probes and the two values derived from them. A slot counts as
// valid only when it is occupied and its probe is known: slots {5, 0, 9} with 5 and 7 known give a
// count of 1.
void HProbeSlotManager::Rescan() {
  // The source writes straight into the member, which still holds the previous scan. UsbSlots
  // clears it first; an installed source has to write all four words itself, or old values stay.
  if (Source())
    Source()(m_slots);
  else
    UsbSlots(m_slots);
  GetPodProbeList(m_known);
  m_validCount = 0;
  for (int32_t i = 0; i < kSlotCount; ++i)
    if (m_slots[static_cast<size_t>(i)] != 0 && IsProbeKnown(m_slots[static_cast<size_t>(i)])) ++m_validCount;
  m_connected = m_slots[3] != 0;
}

// Scans first, so the answer is current. Probes without data are included, unlike in the valid
// count.
std::array<int32_t, 3> HProbeSlotManager::ConnectedProbes() {
  Rescan();
  return {m_slots[0], m_slots[1], m_slots[2]};
}

int32_t HProbeSlotManager::SlotProbe(int32_t slot) {
  if (slot < 0 || slot >= kSlotCount) return 0;
  Rescan();
  return m_slots[static_cast<size_t>(slot)];
}

// Searches the list of the last Rescan, so a probe whose data arrived later is unknown until the
// next scan.
bool HProbeSlotManager::IsProbeKnown(int32_t probe) const {
  return std::find(m_known.begin(), m_known.end(), probe) != m_known.end();
}

// Names and codes run in parallel: index n in both is the same exam. The list is filled through
// its address while the mail is being sent, which is why a local can be handed over. The probe id
// travels as 16 bits.
std::vector<std::string> HProbeSlotManager::ExamNames(int32_t probe, std::vector<int32_t>& codes) {
  std::vector<HExamModeDesc> list;
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_PROBE_MODES, static_cast<uint16_t>(probe), reinterpret_cast<intptr_t>(&list));
  std::vector<std::string> names;
  codes.clear();
  for (const HExamModeDesc& d : list) {
    codes.push_back(d.id);
    // The length is bounded by the array, so a name that fills it without a terminating zero is
    // not read past its end.
    names.emplace_back(d.name, strnlen(d.name, sizeof d.name));
  }
  return names;
}

// A probe without exam modes has none to give: 0.
int32_t HProbeSlotManager::FirstExamMode(int32_t probe) {
  std::vector<int32_t> codes;
  ExamNames(probe, codes);
  return codes.empty() ? 0 : codes.front();
}

bool HProbeSlotManager::ExamListHolds(int32_t probe, int32_t exam) {
  std::vector<int32_t> codes;
  ExamNames(probe, codes);
  return std::find(codes.begin(), codes.end(), exam) != codes.end();
}

int32_t HProbeSlotManager::DefaultProbe() {
  return static_cast<int32_t>(SendMail(SYSTEM_STORE_ID, MAIL_SYSTEM_DEFAULT_PROBE, 24, 0));
}

// The preferred probe when the store knows it, else the store's first.
int32_t HProbeSlotManager::FallbackProbe(int32_t preferred) const {
  if (preferred != 0 && IsProbeKnown(preferred)) return preferred;
  return m_known.empty() ? 0 : m_known.front();
}

// Decides whether the slots call for a different choice. True means a new choice to apply, false
// that nothing new has to be applied, though out may still be filled. A true answer is cached, and
// repeated calls return it without a scan until ApplyProbe or SelectSlot clears the cache.
bool HProbeSlotManager::SelectProbe(Choice& out) {
  if (m_cacheValid) {
    out = m_cache;
    return true;
  }
  Rescan();
  const int32_t e = m_currentProbe, k = m_currentSlot;
  const int32_t g = k >= 0 && k < kSlotCount ? m_slots[static_cast<size_t>(k)] : 0;
  // The current slot still holds the current probe, or both are 0. The exam in use is kept if the
  // probe still offers it, otherwise the probe's first exam is taken.
  if (e == g) {
    out = e == 0 ? Choice{} : Choice{k, e, ExamListHolds(e, m_currentExam) ? m_currentExam : FirstExamMode(e)};
    return false;
  }
  bool result = false;
  if (m_validCount != 0) {
    int32_t slot = -1;
    // The order of preference is the current slot with its new probe, then the slot the current
    // probe has moved to, then the first slot with a known probe. With probe 7 in use in slot 0
    // and slots {0, 7, 5}, all known, slot 1 wins because the probe was only replugged.
    if (g != 0 && IsProbeKnown(g)) slot = k;
    for (int32_t i = 0; slot < 0 && e != 0 && IsProbeKnown(e) && i < kSlotCount; ++i)
      if (m_slots[static_cast<size_t>(i)] == e) slot = i;
    for (int32_t i = 0; slot < 0 && i < kSlotCount; ++i)
      if (m_slots[static_cast<size_t>(i)] != 0 && IsProbeKnown(m_slots[static_cast<size_t>(i)])) slot = i;
    if (slot < 0) return false;
    m_chosen = 1;
    const int32_t probe = m_slots[static_cast<size_t>(slot)];
    out = Choice{slot, probe, FirstExamMode(probe)};
    result = true;
  } else {
    const int32_t probe = FallbackProbe(DefaultProbe());
    // Reports a change only the first time the last valid probe is gone: m_chosen is read before
    // it is cleared, so later calls return false until a connected probe has been chosen again.
    // The warning is posted on each such call.
    result = m_chosen != 0;
    m_chosen = 0;
    PostMail(kObjectId, kWarnNoProbe, 0, 0);
    out = Choice{0, probe, FirstExamMode(probe)};
  }
  m_cache = out;
  m_cacheValid = result ? 1 : 0;
  return result;
}

void HProbeSlotManager::TellProbesWithoutData() {
  for (int32_t i = 0; i < kSlotCount; ++i) {
    const int32_t id = m_slots[static_cast<size_t>(i)];
    if (id == 0 || IsProbeKnown(id) ||
        std::find(m_toldWithoutData.begin(), m_toldWithoutData.end(), id) != m_toldWithoutData.end())
      continue;
    // Noted before anything is reported, so each later scan passes over this probe.
    m_toldWithoutData.push_back(id);
    std::string folders;
    if (const HPodFileSys* store = HPodFileSys::Existing())
      for (const std::string& name : store->UnreadableProbes()) folders += (folders.empty() ? "" : ", ") + name;
    HLogFormat(HLogLevel::Error, "Imaging: no probe data for the connected probe %d%s%s%s\n", id,
               folders.empty() ? "" : "; the data of ", folders.c_str(), folders.empty() ? "" : " could not be read");
    // The user is imaging with another probe's geometry: the screen says so.
    if (!folders.empty()) {
      // The mail carries no data; its handler reads the folder names from this member when the box
      // comes up.
      m_unreadableFolders = folders;
      PostMail(kObjectId, kWarnUnreadableData, 0, 0);
    }
  }
}

// Works on a copy of the slots in which unknown probes are zeroed, so m_slots keeps what is really
// plugged in. With slots {5, 0, 9}, all known, a default of 9 gives slot 2, while no default, or
// one that is not plugged in, gives slot 0 with probe 5. If no slot qualifies, slot 0 is paired
// with a fallback probe.
void HProbeSlotManager::SelectStartupProbe(Choice& out) {
  Rescan();
  TellProbesWithoutData();
  // Posted rather than shown, because a message box here would hold up the start.
  if (m_validCount == 0) PostMail(kObjectId, kWarnNoProbe, 0, 0);
  if (m_unsupportedSlot) PostMail(kObjectId, kWarnUnsupportedSlot, 0, 0);
  const int32_t preferred = DefaultProbe();
  HProbeSlotWords ids = m_slots;
  for (int32_t i = 0; i < kSlotCount; ++i)
    if (!IsProbeKnown(ids[static_cast<size_t>(i)])) ids[static_cast<size_t>(i)] = 0;
  int32_t slot = -1;
  // Without a preset default a slotted probe wins over the store's first.
  for (int32_t i = 0; preferred != 0 && slot < 0 && i < kSlotCount; ++i)
    if (ids[static_cast<size_t>(i)] == preferred) slot = i;
  for (int32_t i = 0; slot < 0 && i < kSlotCount; ++i)
    if (ids[static_cast<size_t>(i)] != 0) slot = i;
  if (slot < 0) slot = 0;
  int32_t probe = ids[static_cast<size_t>(slot)];
  if (probe != 0) {
    m_chosen = 1;
  } else {
    probe = FallbackProbe(preferred);
    m_chosen = 0;
  }
  out = Choice{slot, probe, FirstExamMode(probe)};
}

// What applying a choice and selecting a slot share.
void HProbeSlotManager::ApplyCommon(int32_t slot) {
  ShowAbnormalConnection(false);
  // m_currentProbe is still the outgoing probe here, since both callers update it after this
  // method. On the first choice it is 0 and no mail goes out.
  if (m_currentProbe > 0) SendMail(kVolumeProbeAngle, kVolumeProbeAngleMail, 4, 0);
  HFeParamFacade::SetProbeSlot(slot);
  OpenUsbSlot(slot);
  // A USB probe the manager lost (unplugged and back, a failed read) is
  // selected again, so that the probe chosen here scans.
  HProbeLink::GetInstance().ReopenUsbProbe();
}

void HProbeSlotManager::ApplyProbe(const Choice& c) {
  ApplyCommon(c.slot);
  // The probe goes in the upper half and the exam in the lower 16 bits: probe 3 with exam 7 gives
  // 196615. The mask keeps a negative exam from altering the probe's half.
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_SELECT, 0, static_cast<intptr_t>(c.probe) * 65536 + (c.exam & 0xFFFF));
  HFeParamFacade::SetProbeAndExam(c.probe, c.exam);
  SendMail(KavrinProbe::kObjectId, KavrinProbe::kMail, 4, c.probe);
  SendMail(CURRENT_EXAM_PARAM_ID, FeNotice::kFeExamModeMail, 4, c.exam);
  SendMail(kMenuManagerId, MENU_RES_FORGET_POSITIONS, 0, 0);
  // Must follow ApplyCommon, which needs the old probe. It also updates the link's socket record.
  SetCurrent(c.slot, c.probe, c.exam);
  // Without this, SelectProbe would go on returning the choice just applied and never notice a
  // changed slot.
  m_cacheValid = 0;
  PublishMail(MITI_PANEL_MAIL_SHOWN, 0, c.probe >= 49 && c.probe <= 63 ? 0 : 1);
}

// Switches the probe when no exam was named. The exam library hears of the probe first, then the
// exam is read from the current-exam parameter and passed to the front end with the probe.
void HProbeSlotManager::SelectSlot(int32_t slot, int32_t probe) {
  ApplyCommon(slot);
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_SET_PROBE, 0, probe);
  const auto exam = static_cast<int32_t>(SendMail(CURRENT_EXAM_PARAM_ID, FeNotice::kFeExamModeMail, 9, 0));
  HFeParamFacade::SetProbeAndExam(probe, exam);
  SendMail(KavrinProbe::kObjectId, KavrinProbe::kMail, 4, probe);
  m_currentSlot = slot;
  m_currentProbe = probe;
  NoteInUse();
  m_cacheValid = 0;
}

// A slot outside 0 to 2 leaves the socket number as it was, whereas the probe in use is always
// copied. A probe of 0 clears only that copy; the socket's own entry keeps its last probe.
void HProbeSlotManager::NoteInUse() {
  HProbeSockets& sockets = HProbeLink::GetInstance().Sockets();
  if (m_currentSlot >= 0 && m_currentSlot < kSlotCount) sockets.current = m_currentSlot;
  sockets.inUse = m_currentProbe;
  // The socket table holds the probe selected in its socket: without a
  // selector board (a USB probe) nothing else fills it, and the pulser is
  // told to run only for the probe its active socket holds.
  if (m_currentSlot >= 0 && static_cast<size_t>(m_currentSlot) < sockets.ids.size() && m_currentProbe > 0)
    sockets.ids[static_cast<size_t>(m_currentSlot)] = m_currentProbe;
}

// The mail carries a pointer into the deque. Adding at the back and removing at the front leave
// the other elements where they are, so pointers already posted stay valid; a vector could move
// its records as it grows.
void HProbeSlotManager::PostSwitch(int32_t slot, int32_t probe, int32_t exam) {
  m_posted.push_back({slot, probe, exam});
  if (m_posted.size() > kPostedKept) m_posted.pop_front();
  PostMail(CHIEF_CTRL_ID, FeNotice::kProbeExamRequest, 0, reinterpret_cast<intptr_t>(m_posted.back().data()));
}

void HProbeSlotManager::ShowAbnormalConnection(bool on) {
  // Acts on a change only, so each text put on the help bar is matched by one release, even when
  // connection checks repeat.
  if (on == m_abnormalShown) return;
  if (on)
    SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(Translate("Abnormal connection of transducer.")));
  else
    SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  m_abnormalShown = on;
}

void HProbeSlotManager::Warn(int32_t which) {
  // Each of the two warnings has its own flag, held while its box is up: the same warning arriving
  // meanwhile is dropped, the other can still show.
  bool& shown = m_warningShown[which == kWarnNoProbe ? 0 : 1];
  if (shown) return;
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  // A missing probe is reported for link types 3 and 4 only; the unsupported-slot warning does not
  // depend on the link.
  if (which == kWarnNoProbe && link != 3 && link != 4) return;
  shown = true;
  ShowMessageBoxUi(Translate(which == kWarnNoProbe
                                 ? "No valid transducer detected."
                                 : "Available probe is not supported by current slot. Please change the slot."),
                   Translate("Warning"));
  shown = false;
}

// The probe-selection dialog is the parent chain's; a refusal, or a slot
// whose probe changed meanwhile, chooses nothing.
bool HProbeSlotManager::ChooseProbe(int32_t& slot, int32_t& exam, bool filter, bool flag) {
  // The index is the slot number, so a skipped slot keeps its default entry with probe 0 and the
  // answer's slot can be used directly. The slots are not scanned here; callers do that first.
  std::array<HProbeChoiceEntry, kSlotCount> entries;
  for (int32_t i = 0; i < kSlotCount; ++i) {
    const int32_t probe = m_slots[static_cast<size_t>(i)];
    if (probe == 0 || !IsProbeKnown(probe)) continue;
    HProbeChoiceEntry& e = entries[static_cast<size_t>(i)];
    e.current = i == m_currentSlot;
    std::snprintf(e.name, sizeof e.name, "%s", GetProbeModelName(probe).c_str());
    e.probe = probe;
    e.elements = PodGetElementCount(probe);
    SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_PROBE_MODES, static_cast<uint16_t>(probe), reinterpret_cast<intptr_t>(&e.exams));
  }
  // The slot starts at -1, so a confirmation that leaves it unset is refused by the range check
  // below.
  HProbeChoiceRequest request{entries.data(), kSlotCount, flag ? 1 : 0, -1, 0};
  const intptr_t answer = NotifyParent(filter ? kChooseFiltered : kChooseAll, 3, reinterpret_cast<intptr_t>(&request));
  if (answer != kConfirmed || request.slot < 0 || request.slot >= kSlotCount) return false;
  // Mails handled while the dialog is up may rescan the slots. The entry still holds the probe the
  // user saw, so a difference means the choice no longer fits.
  if (entries[static_cast<size_t>(request.slot)].probe != m_slots[static_cast<size_t>(request.slot)]) return false;
  m_chosen = 1;
  slot = request.slot;
  exam = request.exam;
  return true;
}

// Imaging is frozen before the scan and the dialog. With no valid probe the warning takes the
// dialog's place; otherwise a confirmed choice is posted, not applied here.
void HProbeSlotManager::OnProbeEvent(int32_t mailId) {
  SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 1, 1);
  Rescan();
  TellProbesWithoutData();
  if (m_unsupportedSlot) PostMail(kObjectId, kWarnUnsupportedSlot, 0, 0);
  if (m_validCount == 0) {
    Warn(kWarnNoProbe);
    return;
  }
  int32_t slot = 0, exam = 0;
  if (ChooseProbe(slot, exam, false, mailId != kProbeEventA))
    PostSwitch(slot, m_slots[static_cast<size_t>(slot)], exam);
}

// Live imaging stops before the probe-and-patient dialog opens; the halt
// is a sent mail, so it has happened when the dialog starts.
void HProbeSlotManager::OnProbePatientEvent() {
  int32_t one = 1;
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 2, reinterpret_cast<intptr_t>(&one));
  SendMail(IMAGING_SYSTEM_ID, IMAGING_MAIL_FREEZE, 1, 1);
  if (const PatientDialogOpener& open = PatientOpener()) open(this);
}

void HProbeSlotManager::OnMail(HMessage& record) {
  // Narrowed for the cases that carry a number. Those that carry a pointer must read record.data
  // itself, as a 64-bit address would not survive this.
  const auto data = static_cast<int32_t>(record.data);
  switch (record.mailId) {
    case kProbeEventA:
    case kProbeEventB:
      if (data == 255)
        OnProbePatientEvent();
      else
        OnProbeEvent(record.mailId);
      return;
    case H2PQuickSwitchCtrl::kProbeInSlotMail:
      Rescan();
      // The search stops before the connected flag, which could otherwise match a probe id of 1.
      // Empty slots hold 0, so 0 is ruled out beforehand.
      record.result = data != 0 && std::find(m_slots.begin(), m_slots.begin() + kSlotCount, data) !=
                                       m_slots.begin() + kSlotCount;
      return;
    case FeNotice::kSlotChooseProbe: {
      Rescan();
      int32_t exam = 0;
      auto* slot = reinterpret_cast<int32_t*>(record.data);
      int32_t chosen = 0;
      record.result = ChooseProbe(chosen, exam, true, false);
      // The sender's slot is written only after a confirmed choice and keeps its value otherwise.
      if (slot && record.result) *slot = chosen;
      return;
    }
    case FeNotice::kSlotSelectProbe:
      if (data != m_currentProbe) {
        Rescan();
        int32_t slot = m_currentSlot;
        // Runs downwards without stopping, so the lowest matching slot wins: slots {4, 6, 6} and
        // probe 6 give slot 1. A probe found in no slot stays with the current one.
        for (int32_t i = kSlotCount - 1; i >= 0; --i)
          if (m_slots[static_cast<size_t>(i)] == data) slot = i;
        SelectSlot(slot, data);
      }
      return;
    case FeNotice::kSlotSwitch:
      if (record.param < kSlotCount) {
        // Slot and slot word change at once, while the current probe follows only when the posted
        // request is carried out. The next Rescan replaces the word with the link's report.
        m_currentSlot = record.param;
        m_slots[record.param] = data;
        PostSwitch(record.param, data, FirstExamMode(data));
      }
      return;
    case kWarnNoProbe:
    case kWarnUnsupportedSlot:
      Warn(record.mailId);
      return;
    case kWarnUnreadableData: {
      const std::string text = std::string(Translate("The probe's data could not be read:")) + " " + m_unreadableFolders;
      ShowMessageBoxUi(text.c_str(), Translate("Warning"));
      return;
    }
    case FeNotice::kSlotCurrent:
      // Parameter 4 sends the current slot to the front end, 9 only reads it.
      if (record.param == 4) record.result = HFeParamFacade::SetProbeSlot(m_currentSlot);
      if (record.param == 9) record.result = m_currentSlot;
      return;
    case FeNotice::kSlotCheckConnection:
      // The connection is judged only while imaging is not stopped. The same check takes the
      // message down again once the slot holds the current, known probe.
      if (SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) == 0) {
        Rescan();
        const int32_t g = m_slots[static_cast<size_t>(std::clamp(m_currentSlot, 0, kSlotCount - 1))];
        ShowAbnormalConnection(g == 0 || !IsProbeKnown(g) || g != m_currentProbe);
      }
      return;
    case FeNotice::kSlotAbnormalConnection:
      ShowAbnormalConnection(record.param != 0);
      return;
    case FeNotice::kSlotChooseProbeAndExam: {
      // Taken before SelectProbe, whose scan may change the count. If a second valid probe is
      // plugged in while the current one stays, nothing new is chosen, yet the count goes from 1
      // to 2 and the result is 1.
      const int32_t before = m_validCount;
      Choice c;
      const bool chosen = SelectProbe(c);
      if (auto* out = reinterpret_cast<int32_t*>(record.data)) {
        out[0] = c.slot;
        out[1] = c.probe;
        out[2] = c.exam;
      }
      record.result = chosen ? 1 : (before != m_validCount);
      return;
    }
    case FeNotice::kSlotUnsupported:
      // Only remembered here; the warning is posted at start-up and at the next probe event.
      m_unsupportedSlot = data != 0;
      return;
    case FeNotice::kSlotFindProbe:
      // With 255 the data is an exam name to look for among the connected probes' exams. With
      // other values the parameter is the exam id and the data the probe, so exam 255 cannot be
      // requested by id.
      if (record.param == 255) {
        const char* name = reinterpret_cast<const char*>(record.data);
        if (!name) return;
        Rescan();
        for (int32_t i = 0; i < kSlotCount; ++i) {
          const int32_t probe = m_slots[static_cast<size_t>(i)];
          if (probe == 0 || !IsProbeKnown(probe)) continue;
          std::vector<int32_t> codes;
          const std::vector<std::string> names = ExamNames(probe, codes);
          for (size_t n = 0; n < names.size(); ++n)
            if (names[n] == name) PostSwitch(i, probe, codes[n]);
        }
        return;
      }
      Rescan();
      record.result = 0;
      if (m_validCount == 0 || data <= 0 || !IsProbeKnown(data)) return;
      // The first slot that holds the probe is used, provided the probe offers the exam. A result
      // of 1 means the request was posted, not that the switch has happened.
      for (int32_t i = 0; i < kSlotCount; ++i)
        if (m_slots[static_cast<size_t>(i)] == data && ExamListHolds(data, record.param)) {
          PostSwitch(i, data, record.param);
          record.result = 1;
          return;
        }
      return;
    case PROBE_SLOTS_MAIL_LINK_LOST:
      // The slot stays as it is; only the probe is replaced by the one in the mail, and the socket
      // record is brought into line.
      m_currentProbe = data;
      NoteInUse();
      return;
    default:
      HObject::OnMail(record);
  }
}
