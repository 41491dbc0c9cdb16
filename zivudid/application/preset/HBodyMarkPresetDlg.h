#pragma once
// The body-mark page of Setup: for one exam mode at a time, the exam mode's
// own body-mark library — its name, which pictograms it offers and in which
// order, which one is laid first, and where each one's probe marker sits.
// Changes stay on the page until Apply; the library and the exam mode's
// preset file change only then.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/application/preset/HPresetPageParts.h"

// The exam-mode manager's mail that saves an exam mode's body-mark preset
// (parameter: the exam mode).
constexpr int32_t EXAM_MAIL_SAVE_BODYMARK = 27393;

class HBodyMarkPresetDlg : public HListPresetPage {
 public:
  enum Control : int32_t {
    kAddSelected = 32768,
    kAddAll = 32769,
    kRemoveAll = 32772,
    kRemoveSelected = 32773,
    kMoveUp = 32774,
    kMoveDown = 32775,
    kApply = 32778,
    kAvailableList = 32780,
    kSelectedList = 32781,
    kLoadFactory = 32782,
    kLibraryCombo = 32783,
    kNameEdit = 32784,
    kDefault = 32790,
    kUserDefined = 17158,
    kExamCombo = 17153,
  };
  static constexpr int32_t kNameChars = 18;

  // An exam mode the list does not hold opens the first one.
  HBodyMarkPresetDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y, int32_t examMode);
  const char* GetClassName() const override { return "HBodyMarkPresetDlg"; }
  // Apply: false (with the warning shown) for an empty name or one another
  // library bears.
  bool Save() override;
  // The mark laid first.
  int32_t DefaultItem() const { return m_defaultId; }

 private:
  void SelectExamMode(int32_t index) override;
  void FillAvailable() override;
  void FillSelected(int32_t selectRow) override;
  void UpdateButtons() override;
  void RemoveItems(bool all) override;
  void OnOtherClick(int32_t id) override;
  bool AskToSave();
  void ToggleDefault();

  std::map<int32_t, BodyMarkRefInLib> m_placements;
  int32_t m_defaultId = -1;
};

// Adds the page to the Setup tree.
void RegisterBodyMarkPresetPage();
