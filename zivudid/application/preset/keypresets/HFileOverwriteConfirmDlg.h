#pragma once
// The question asked for a file that a copy would overwrite: "Yes#01",
// "Yes to all", "No#01" or "No to all". The caller keeps one dialog for a
// whole batch; its answer stays between runs, so that the "to all" answers
// end the asking for the rest of the batch.
#include <cstdint>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HFileOverwriteConfirmDlg : public HBaseDialog {
 public:
  enum Answer : int16_t { kYes = 0, kYesToAll = 1, kNo = 2, kNoToAll = 3 };
  enum : int32_t { kNoButton = 0x8000, kNoToAllButton = 0x8001, kYesToAllButton = 0x8002, kYesButton = 0x8003,
                   kLabel = 0x8004, kPrompt = 0x8005 };
  HFileOverwriteConfirmDlg(HObject* owner, int32_t id, int32_t x, int32_t y, int16_t answer = kYes);
  const char* GetClassName() const override { return "HFileOverwriteConfirmDlg"; }
  void OnChildMail(HChildMessage& record) override;

  void SetPromptText(const char* text);
  void SetResult(int16_t answer) { m_answer = answer; }
  int16_t GetResult() const { return m_answer; }
  // Whether the answer given already covers every later file.
  bool AnswersAll() const { return m_answer == kYesToAll || m_answer == kNoToAll; }

 private:
  int16_t m_answer;
};
