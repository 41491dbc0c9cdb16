#pragma once
// The probe slots (object 3663, a child of the imaging root): which probe
// sits in each of the three slots, which slot, probe and exam the imaging
// uses, the choice at start-up and after a probe event, and the front end
// and parameters set up for a choice. Choices made by mail go out as mail
// 24463 {slot, probe, exam} to the chief controller, which hands them to the
// imaging root inside a batch. Application thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HExamModeConfigLib.h"

// The parameter (3662, below the parameter controller) that carries the
// current probe to the front-end computation.
class KavrinProbe : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = CURRENT_PROBE_PARAM_ID;
  static constexpr int32_t kMail = PROBE_MAIL_CURRENT;
  explicit KavrinProbe(HObject* parent);
  void Clamp(int32_t&) override {}
  void ResetToDefault() override {}
  void Apply() override;
};

// Slots 0..2 and the connected flag, as the probe link reports them.
using HProbeSlotWords = std::array<int32_t, 4>;

// A slot's probe as the probe choice shows it: empty (probe 0) for a slot
// without a known probe.
struct HProbeChoiceEntry {
  uint8_t current = 0;  // the slot in use
  char name[80] = {};
  int32_t probe = 0;
  int32_t elements = 0;  // the probe data's element count
  std::vector<HExamModeDesc> exams;
};

// The probe choice asked up the imaging tree (child notifications 4058 and
// 4085): the entries of the three slots; on confirmation (16385) the
// answer's slot and exam id.
struct HProbeChoiceRequest {
  HProbeChoiceEntry* entries = nullptr;
  int32_t count = 0;
  int32_t flag = 0;
  int32_t slot = -1;
  int32_t exam = 0;
};

class HProbeSlotManager : public HObject {
 public:
  static constexpr int32_t kObjectId = PROBE_SLOTS_ID;
  struct Choice {
    int32_t slot = 0;
    int32_t probe = 0;
    int32_t exam = 0;
  };
  // The probe link's report; tests and other links put their own.
  using SlotSource = std::function<void(HProbeSlotWords&)>;
  static void SetSlotSource(SlotSource source);
  // The probe dialog with patient registration lives above the imaging:
  // the program installs its opener (null: the event only halts imaging).
  using PatientDialogOpener = std::function<void(HObject* opener)>;
  static void SetPatientDialogOpener(PatientDialogOpener opener);

  explicit HProbeSlotManager(HObject* parent);
  ~HProbeSlotManager() override;
  const char* GetClassName() const override { return "HProbeSlotManager"; }
  void OnMail(HMessage& record) override;

  bool SelectProbe(Choice& out);
  void SelectStartupProbe(Choice& out);
  void ApplyProbe(const Choice& choice);
  void ShowAbnormalConnection(bool on);

  int32_t CurrentSlot() const { return m_currentSlot; }
  int32_t CurrentProbe() const { return m_currentProbe; }
  int32_t CurrentExam() const { return m_currentExam; }
  int32_t ValidCount() const { return m_validCount; }
  // The probes in the three slots as the link reports them now (0: empty),
  // and the one of a slot (0 for an empty slot or one out of range).
  std::array<int32_t, 3> ConnectedProbes();
  int32_t SlotProbe(int32_t slot);
  bool IsAbnormalShown() const { return m_abnormalShown; }
  void SetCurrent(int32_t slot, int32_t probe, int32_t exam) {
    m_currentSlot = slot;
    m_currentProbe = probe;
    m_currentExam = exam;
    NoteInUse();
  }

 private:
  void Rescan();
  // The link's socket record follows the slot and probe in use: a probe
  // and exam request reads them from there.
  void NoteInUse();
  bool IsProbeKnown(int32_t probe) const;
  int32_t FirstExamMode(int32_t probe);
  bool ExamListHolds(int32_t probe, int32_t exam);
  std::vector<std::string> ExamNames(int32_t probe, std::vector<int32_t>& codes);
  int32_t DefaultProbe();
  int32_t FallbackProbe(int32_t preferred) const;
  void SelectSlot(int32_t slot, int32_t probe);
  void PostSwitch(int32_t slot, int32_t probe, int32_t exam);
  void ApplyCommon(int32_t slot);
  bool ChooseProbe(int32_t& slot, int32_t& exam, bool filter, bool flag);
  void OnProbeEvent(int32_t mailId);
  void OnProbePatientEvent();
  void Warn(int32_t which);
  // A connected probe that the data store does not know: its data may lie
  // there damaged. The console names it, and the folders whose data failed,
  // once per probe; imaging goes on as for any probe without data.
  void TellProbesWithoutData();

  HProbeSlotWords m_slots{};
  std::vector<int32_t> m_known;
  int32_t m_validCount = 0;
  int32_t m_currentSlot = 0;
  int32_t m_currentProbe = 0;
  uint8_t m_chosen = 0;
  uint8_t m_connected = 0;
  int32_t m_currentExam = 0;
  uint8_t m_cacheValid = 0;
  Choice m_cache;
  uint8_t m_unsupportedSlot = 0;
  bool m_abnormalShown = false;
  bool m_warningShown[2] = {};
  std::vector<int32_t> m_toldWithoutData;
  std::string m_unreadableFolders;
  // Every switch request posted has its own record: a second post before
  // the first is handled must not change what the first carries.
  std::deque<std::array<int32_t, 3>> m_posted;
};
