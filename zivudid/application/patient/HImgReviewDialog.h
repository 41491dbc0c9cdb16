#pragma once
// "Review#01": the stored images and cines of a patient's exams. A tree on
// the right, "Exam history", lists the exams under their patients (each
// with its image and clip totals); the grid in the middle shows the files of the
// one chosen, one, four or sixteen at a time. The dialog opens nothing
// itself: it ends with the chosen file for the patient application to show.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/component/patient/HExamListSource.h"

class HBoolButton;
class HButton;
class HGroupBox;
class HLabel;
class HNewListView;
class HPatientStudyTreeViewMng;
class HThumbCtrl;
class HTreeView;

// What the creator asks to review: the exams to list and the file to
// select when the screen opens.
struct HReviewRequest {
  std::vector<HExamNodeData> exams;
  std::string filePath;
};

// The index of the first of an exam's file paths whose name the strip does
// not show yet; -1 when it shows every one.
int32_t FirstUnshownFile(const std::vector<std::string>& paths, const std::vector<std::string>& shown);

class HImgReviewDialog : public HPatientBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1350;
  static constexpr int32_t kOwnItem = 45066;
  static constexpr int32_t kWidth = 1024, kHeight = 768;
  enum Id : int32_t {
    kImagePanelId = 32768, kThumbListId = 32769, kHistoryPanelId = 32770, kInfoId = 32771, kExamTreeId = 32772,
    kReportId = 32773, kNewExamId = 32774, kActivateId = 32775, kOpenId = 32776, kPatientListId = 32777,
    kExitId = 32778, kTitleId = 32779, kSelectAllId = 32780, kDeleteId = 32781, kSendToId = 32782,
    kGridChoiceId = 32783, kGrid1x1Id = 32784, kGrid2x2Id = 32785, kGrid4x4Id = 32786,
  };
  // How the review ended.
  static constexpr intptr_t kOpenResult = 32776, kPatientListResult = 32777;
  // A new exam was registered (its record is posted already); the chosen
  // exam is to continue, the running one having ended.
  static constexpr intptr_t kNewExamResult = 32774, kActivateResult = 32775;
  // Grid choices: 1 x 1, 2 x 2, 4 x 4.
  enum Grid : int32_t { kGrid1x1 = 1, kGrid2x2 = 2, kGrid4x4 = 3 };
  // The user's last grid, kept across reviews and runs.
  static constexpr const char* kLayoutSetting = "TAG_ImageReviewDialogLayout";
  static constexpr const char* kDeleteQuestion = "Are you sure you want to delete selected items?";
  static constexpr const char* kFilesInUse = "Image Files In Use";

  // The handle stays the creator's.
  HImgReviewDialog(const HReviewRequest& request, HPatientArchivesAccess* handle);
  ~HImgReviewDialog() override;
  const char* GetClassName() const override { return "HImgReviewDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  void Show() override;

  void SetGridLayout(int32_t choice);
  int32_t GetGridLayout() const { return m_grid; }
  // Lists the files of the exam chosen in the tree.
  void Reload();
  // A file was saved: the running exam, when it is the one shown, shows
  // its first file not yet shown (one a save), or all of them when none was.
  void Resync();
  void SelectExam(int32_t index);
  int32_t GetSelectedExam() const { return m_exam; }
  void OpenImage(int32_t index);
  bool DeleteSelected();
  bool SendSelected();
  // The chosen exam's record (editable for the running exam), its report,
  // a new exam of its animal, or the ended exam continued.
  void ShowInfo();
  void ShowReport();
  void StartNewExam();
  void ActivateExam();
  bool CanActivate() const;
  // The full paths of the chosen thumbnails' files.
  std::vector<std::string> SelectedPaths() const;
  void UpdateButtons();
  const std::string& GetChosenFile() const { return m_chosen; }
  const HExamNodeData* GetChosenExam() const;
  bool FilesChanged() const { return m_filesChanged; }
  HThumbCtrl* GetThumbCtrl() const { return m_thumbs.get(); }
  HButton* GetButton(int32_t id) const;
  HGroupBox* GetGridChoice() const { return m_gridChoice; }
  HLabel* GetTitleLabel() const { return m_title; }
  // The "Exam history" tree of the exams listed.
  HPatientStudyTreeViewMng* GetHistory() const { return m_history.get(); }

 private:
  void Build();
  void UpdateTitle();
  bool OnButtonClick(int32_t id);
  HReviewRequest m_request;
  HPatientArchivesAccess* m_handle;
  HNewListView* m_thumbList = nullptr;
  std::unique_ptr<HThumbCtrl> m_thumbs;
  HTreeView* m_tree = nullptr;
  std::unique_ptr<HPatientStudyTreeViewMng> m_history;
  HLabel* m_title = nullptr;
  HBoolButton* m_selectAll = nullptr;
  HGroupBox* m_gridChoice = nullptr;
  std::vector<HButton*> m_buttons;
  std::string m_chosen;
  HSendRequest m_sendRequest;
  int32_t m_exam = -1;
  int32_t m_grid = kGrid2x2;
  bool m_filesChanged = false;
};
