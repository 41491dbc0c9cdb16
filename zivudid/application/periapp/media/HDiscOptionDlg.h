#pragma once
// "Disc Option", opened by the disc button: the progress and outcome of the
// current or last disc job, and "Eject", "Erase" and "Disc Info" ("Disc
// Information", the disc's kind, file system, label and room).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HEditBox;
class HLabel;
class UDiscInfoDlg;

// The first optical drive of the drive table.
bool FindOpticalDrive(char& letter);
// What the dialog may offer now; false without an optical drive.
bool GetDiscActions(int32_t& eject, int32_t& erase, int32_t& info);
std::string DiscTypeText(int32_t type);
std::string DiscFsText(int32_t kind);
// The drive table's file system of the letter: 1 ISO 9660, 2 UDF, 0 other.
int32_t DiscFsKind(char letter);

class HDiscOptionDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = MODAL_CHOICE_DIALOG_ID;
  static constexpr int32_t kX = 477, kY = 287, kWidth = 414, kHeight = 193;
  static constexpr int32_t kEjectId = 0x8000, kInfoId = 32769, kEraseId = 32770, kStatusId = 32772,
                           kPercentId = 32773;
  HDiscOptionDlg();
  ~HDiscOptionDlg() override;
  const char* GetClassName() const override { return "HDiscOptionDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;

  const char* GetStatusText();
  const char* GetPercentText();
  HButton* GetButton(int32_t id) const;
  int32_t GetShownProgress() const { return m_progress; }
  // "Disc Information" while it is open over this dialog (it shares the
  // modal dialogs' one id).
  UDiscInfoDlg* GetInfoDialog() const { return m_infoDialog; }

 private:
  void UpdateView();
  void ShowJobProgress();
  void OnEject();
  void OnDiscInfo();
  void StartErase();
  void SetStatus(const std::string& text);
  void SetPercent(int32_t percent);

  HLabel* m_status = nullptr;
  HLabel* m_percent = nullptr;
  HButton* m_eject = nullptr;
  HButton* m_erase = nullptr;
  HButton* m_info = nullptr;
  int32_t m_progress = 0;
  UDiscInfoDlg* m_infoDialog = nullptr;
};

class UDiscInfoDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = MODAL_CHOICE_DIALOG_ID;
  static constexpr int32_t kX = 484, kY = 263, kWidth = 420, kHeight = 300;
  static constexpr int32_t kTypeBox = 32774, kFsBox = 32775, kTotalBox = 32776, kLabelBox = 32777, kFreeBox = 32778;
  UDiscInfoDlg(int32_t type, int32_t fsKind, const char* label, uint32_t totalKb, uint32_t freeKb);
  const char* GetClassName() const override { return "UDiscInfoDlg"; }
  // The text of one of the five value boxes.
  std::string GetBoxText(int32_t id) const;

 private:
  std::vector<std::pair<int32_t, HEditBox*>> m_boxes;
};
