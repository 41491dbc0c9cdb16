#pragma once
// The exam-mode save-as dialog (object 912): the probe's current imaging
// settings stored under an exam mode the user picks, with the name the user
// gives it. It edits a copy of the exam-mode configuration and hands it back
// only on OK.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/application/preset/imgpreset/HExamModeNames.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HComboBox;
class HEditText;
class HLabel;
class HButton;

class HExamModeSaveAsDlgEx : public HBaseDialog {
 public:
  static constexpr int32_t kId = 912;
  enum : int32_t {
    kRenameLabel = 32768,
    kMessage = 32769,
    kOk = 32770,
    kCancel = 32771,
    kProbeLabel = 32772,
    kExamCombo = 32773,
    kName = 32774,
  };
  HExamModeSaveAsDlgEx(HObject* parent, int32_t id, int32_t x, int32_t y, int16_t examMode, int16_t probe,
                       const ExamModeConfigLib& config);
  ~HExamModeSaveAsDlgEx() override;
  const char* GetClassName() const override { return "HExamModeSaveAsDlgEx"; }
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnMail(HMessage& record) override;
  void OnOK() override;

  // The name edit's text changed: the trimmed name becomes the selected
  // entry's, and the name is checked.
  void OnNameChanged();
  HExamNameCheck CheckName();
  HComboBox* GetCombo() const { return m_combo; }
  HEditText* GetNameEdit() const { return m_name; }
  std::string Message() const;
  HButton* GetOkButton() const { return m_ok; }

 private:
  void Save();

  ExamModeConfigLib m_config;
  int16_t m_examMode;
  int16_t m_probe;
  HComboBox* m_combo = nullptr;
  HEditText* m_name = nullptr;
  HLabel* m_message = nullptr;
  HButton* m_ok = nullptr;
};

// Runs the dialog modally for the exam-mode store, for the current exam mode
// and probe; true when the user saved.
bool RunExamSaveAsDialog(const ExamModeConfigLib& config);
