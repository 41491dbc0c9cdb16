#pragma once
// The process-wide measurement settings that outlive one measurement: the
// qualifiers new values get (fetus, side, location, wall, angle), the PW
// trace scope, whether results show, the fetus count and the report's fetus,
// the items chosen for the combined OB age with an undo list, the tool each
// study's operations of a family of tools measure with, and the species
// gestation pair the preset gives.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/measure/model/HGestation.h"

// Published when the result display is switched (data: the new flag).
constexpr int32_t MEAS_MAIL_RESULT_SHOWN = 3425;

class HBaseMeasOpDef;

// The tool one operation of a study measures with.
struct HMeasIdRefRulerItem {
  int32_t operationId = 0;
  int32_t method = 0;
};
// One study's tools (key: the study or item whose operations it covers, 1
// for the default record). The size hint is the number of operations the
// study had when its record was made.
struct HStudyRulerChoices {
  int32_t key = 0;
  std::vector<HMeasIdRefRulerItem> items;
  int32_t sizeHint = 0;
};

// Whether an item's values go into the fetal weight (by the item's name).
void SetEFWInputUsed(const char* itemName, bool used);
bool IsEFWInputUsed(const char* itemName);

// The value kind of a result made of parts of these kinds.
int32_t CombineValueKinds(const std::vector<int32_t>& kinds);

// Published to the UI centre with the patient-date key's state.
constexpr int32_t kPatientDateFuncItem = 44987;

class HMeasParamMng {
 public:
  // A new marker of this run's set of custom items: a stored exam whose
  // marker differs was written under other ids and has its rows renumbered
  // when it loads.
  HMeasParamMng();
  static HMeasParamMng* GetInstance();
  // The marker renewed, after the custom items changed under it; false
  // when no new one could be registered.
  bool RefreshRegistryEntry();

  // ----- the exam's species (0 dog .. 5 other) and its gestation length
  void SetSpecies(int32_t species);
  int32_t GetSpecies() const { return m_species; }
  int32_t GetGestationDays() const { return GestationDaysForSpecies(m_species); }

  // ----- settings, each stored after its rule
  void SetPWScope(int32_t v) { m_pwScope = v >= 3 ? 0 : v < 0 ? 2 : v; }
  int32_t GetPWScope() const { return m_pwScope; }
  void SetResultShown(bool shown);
  bool IsResultShown() const { return m_resultShown; }
  void SetFetus(int32_t fetus);
  int32_t GetFetus() const { return m_fetus; }
  int32_t GetQualifierFetus() const { return m_fetus >= 1 && m_fetus <= 15 ? m_fetus : -1; }
  void SetSide(int32_t v) { m_side = v <= 0 ? 2 : v >= 3 ? 1 : v; }
  int32_t GetSide() const { return m_side; }
  void SetLocation(int32_t v) { m_location = v <= 0 ? 3 : v >= 4 ? 1 : v; }
  int32_t GetLocation() const { return m_location; }
  void NextLocation() { m_location = m_location == 3 ? 2 : m_location == 2 ? 1 : 3; }
  void PreviousLocation() { m_location = m_location == 3 ? 1 : m_location == 1 ? 2 : m_location == 2 ? 3 : 2; }
  void SetWall(int32_t v) { m_wall = v <= 0 ? 2 : v >= 3 ? 1 : v; }
  int32_t GetWall() const { return m_wall; }
  int32_t SetAngle(int32_t v) { return m_angle = v <= 0 ? 1 : v >= 13 ? 12 : v; }
  int32_t GetAngle() const { return m_angle; }
  void SetFetusCount(int32_t n) { m_fetusCount = static_cast<int16_t>(n); }
  int32_t GetFetusCount() const { return m_fetusCount; }
  void SelectReportFetus(int32_t n) { m_pendingReportFetus = n; }
  void CommitReportFetus();
  void CancelReportFetus() { m_pendingReportFetus = -1; }
  int32_t GetCurrentFetus() const { return m_pendingReportFetus != -1 ? m_pendingReportFetus : m_reportFetus; }
  // How a fetus's ultrasound age is given: the average of its dated items
  // (AUA, non-zero) or the composite age (CUA, 0).
  static constexpr int32_t kAgeMethodCua = 0, kAgeMethodAua = 1;
  void SetAgeMethod(int32_t method) { m_ageMethod = method == kAgeMethodCua ? kAgeMethodCua : kAgeMethodAua; }
  int32_t GetAgeMethod() const { return m_ageMethod; }
  int32_t GetUSGAMethod() const { return m_ageMethod; }

  // ----- once after the measurement manager is made: the selected items,
  // the patient-date key, the species pair, the display units and the
  // default qualifiers
  void Initialize();
  // After the measurement preset changed: the patient-date mode, the
  // tools chosen, the display units, the default qualifiers and the exam
  // mode's stored PW trace parameters taken again.
  void LoadFromPreset();
  // The unit each of the seven unit families is shown in becomes the one
  // the measurement preset chooses for it.
  static void RefreshDisplayUnits();
  // The exam mode's stored PW trace parameters come into force (published
  // with flag 1); false when they could not be read.
  static bool ApplyPWParameterPreset(int32_t examMode, int32_t flag);

  // ----- resets
  void ResetForMeasurement();
  void ResetQualifiers();
  void ResetFetus() { m_fetus = 1; }
  // Every setting back to its default, the preset's patient-date mode and
  // the default qualifiers taken again.
  void ResetToDefaults();

  // ----- the patient-date mode: a fetus dates by the patient's dates (on)
  // or by its measurements; its key lights while the mode is off.
  void TogglePatientDateMode();
  bool IsPatientDateMode() const { return m_patientDateMode; }
  bool HasPatientDateEDD() const { return m_patientDateEDD; }
  // Off: no due date; on: whether the open exam's patient record gives one
  // (kept as it was when no exam is open).
  void UpdatePatientDateEDD(bool mode);
  void ReloadPatientDateMode();
  void ReevaluatePatientDateEDD() { UpdatePatientDateEDD(m_patientDateMode); }
  // The mode's key state to the UI centre.
  void SendPatientDateKeyState();

  // ----- the tool an operation of a family of tools (an Area by ellipse
  // or trace) measures with, kept per study; key 1 is the default record
  static constexpr int32_t kMaxStudyChoices = 50;
  static constexpr int32_t kDefaultChoicesKey = 1;
  static constexpr int32_t kDefaultSizeHint = 64;
  // The tools a family code offers, in order; empty for one tool.
  static void GetSubMethods(int32_t code, std::vector<int32_t>& out);
  // A family's first tool; any other code itself.
  static int32_t DefaultRulerMethod(int32_t code);
  // The operations a study measures, depth first in definition order
  // (nested studies walked once each); an operation: the ones the pool
  // links to it.
  static void CollectOperationIds(const HBaseMeasOpDef* definition, std::vector<int32_t>& out);
  // A new record for the study with each family operation's tool: the one
  // the operation prefers, else the family's first. Null when all fifty
  // records are taken.
  HStudyRulerChoices* AddStudyRecord(int32_t key);
  // The stored tool for the operation in the study (true), or its default,
  // stored from now on (false). An operation of one tool answers its own
  // method (true); a missing one answers false and leaves method as it was.
  bool GetRulerMethod(int32_t studyKey, int32_t operationId, int32_t& method);
  void SetRulerMethod(int32_t studyKey, int32_t operationId, int32_t method);
  void SetDefaultRulerMethod(int32_t operationId, int32_t method) {
    SetRulerMethod(kDefaultChoicesKey, operationId, method);
  }
  // Whether the study had a choice for the operation, now dropped; true at
  // once for an operation of one tool.
  bool ForgetRulerMethod(int32_t studyKey, int32_t operationId);
  // Every study's choices go (a preset load).
  void ClearRulerChoices();
  int32_t StudyChoiceCount() const { return static_cast<int32_t>(m_studyChoices.size()); }
  const HStudyRulerChoices* FindStudyRecord(int32_t key) const;

  // ----- the species gestation pair the preset gives
  void SetSpeciesGestation(int32_t species, int32_t days) { m_speciesGestation = {species, days}; }
  // The gestation length of the open exam's species.
  int32_t GetSpeciesGestationDays() const;
  // The stored pair, as the preset set it.
  std::pair<int32_t, int32_t> TakeSpeciesGestation() const { return m_speciesGestation; }

  // ----- the items of the combined OB age, with undo
  void BuildSelectedItems();
  bool IsInIdList(int32_t id) const;
  bool SelectItem(int32_t id);
  bool DeselectItem(int32_t id);
  bool SelectItemWithUndo(int32_t id);
  bool DeselectItemWithUndo(int32_t id);
  void UndoAll(bool revert);
  void ClearSelectedItems() { m_selected.clear(); }
  const std::vector<int32_t>& SelectedItems() const { return m_selected; }
  // Walks the selected items: Next before the first Current.
  class SelectedItemCursor {
   public:
    explicit SelectedItemCursor(const HMeasParamMng& m) : m_ids(m.m_selected) {}
    bool Next() { return ++m_at < static_cast<int32_t>(m_ids.size()); }
    int32_t Current() const { return m_ids[static_cast<size_t>(m_at)]; }

   private:
    std::vector<int32_t> m_ids;
    int32_t m_at = -1;
  };

  struct UUndoExeInfo {
    int32_t item;
    bool (HMeasParamMng::*action)(int32_t);
  };

 private:
  // The study's record; with add a new one when there is room.
  HStudyRulerChoices* FindStudyChoices(int32_t key, bool add);
  std::vector<HStudyRulerChoices> m_studyChoices;
  HStudyRulerChoices m_defaultChoices{kDefaultChoicesKey, {}, kDefaultSizeHint};
  int32_t m_species = 0;
  int32_t m_pwScope = 2;
  bool m_resultShown = true;
  int16_t m_fetus = 1;
  int32_t m_side = 2, m_location = 3, m_wall = 2, m_angle = -1;
  std::pair<int32_t, int32_t> m_speciesGestation{0, 64};
  std::vector<int32_t> m_selected;
  int32_t m_reportFetus = 1, m_pendingReportFetus = -1;
  int16_t m_fetusCount = 0;
  int32_t m_ageMethod = kAgeMethodAua;
  std::vector<UUndoExeInfo> m_undo;
  bool m_patientDateEDD = false;
  bool m_patientDateMode = true;
};
