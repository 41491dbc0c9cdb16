#pragma once
// The exam type dialog (object 917): every exam mode with its application
// and whether it is built in ("System") or the user's ("User#01"). OK hands
// the types to the exam-mode library; at least one exam mode stays the user's.
#include <cstdint>
#include <vector>

#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HListView;

class HExamModeTypeConfigDlgEx : public HBaseDialog {
 public:
  static constexpr int32_t kId = 917;
  enum : int32_t { kOk = 0x8000, kCancel = 32769, kList = 32770 };
  HExamModeTypeConfigDlgEx(HObject* parent, int32_t id, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HExamModeTypeConfigDlgEx"; }
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;

  // The check and the save of OK: false, with the warning shown, when every
  // exam mode is "System"; else the types are stored and true.
  bool CheckAndSave();
  HListView* GetList() const { return m_list; }
  const std::vector<HExamModeDesc>& GetDescs() const { return m_descs; }

 private:
  void FillRows();

  HListView* m_list = nullptr;
  std::vector<HExamModeDesc> m_descs;
};

// Opens the dialog modally for the exam-mode store.
void RunExamTypeDialog();
