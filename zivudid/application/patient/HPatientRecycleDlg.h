#pragma once
// "Patient Recycle Bin": what the archive's bin holds, newest first, in
// pages of a hundred rows (the first at once, the rest on idle passes), and
// what the user does with it: restore items or all of them, delete items
// for good, empty the bin. "Restore Items Confirm" asks about each item that
// collides with what the archive holds.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/component/patient/HRecycleArchives.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HCheckBox;
class HGroupBox;
class HLabel;
class HListView;
class HPatientArchives;

// The bin's rows as list items, newest first; the list's column widths are
// kept per user.
class HRecycleToListView : public HPatientInfoOutput {
 public:
  static constexpr const char* kWidthsKey = "TAG_RecycleListViewGUID";
  // Restores the list's column widths.
  explicit HRecycleToListView(HListView* list);
  // Keeps the list's column widths.
  ~HRecycleToListView() override;
  void AddRow() override;
  // The bin's page fills this entry row by row (the bin is no table read).
  HRecycleItemRecord* GetEntryReader() { return &m_entry; }
  // Each item's data is its entry's copy, owned here until the item goes.
  void ForgetEntry(const HRecycleItemRecord* entry);
  void ForgetAll() { m_entries.clear(); }
  size_t EntryCount() const { return m_entries.size(); }

 private:
  // A new list item of the entry's six cells, with a copy of the entry.
  void BuildRow(const HRecycleItemRecord& e);
  HListView* m_list;
  HRecycleItemRecord m_entry;
  std::vector<std::unique_ptr<HRecycleItemRecord>> m_entries;
};

// The panel that holds the bin's list.
class HPatientDeleteDataPanel : public HPanelCtrl {
 public:
  HPatientDeleteDataPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  const char* GetClassName() const override { return "HPatientDeleteDataPanel"; }
  // The list's six headers and equal widths, and its output.
  void SetupList(HListView* list);
  // A page of at most a hundred rows from offset on, appended; the rows
  // that came (0 without a bin).
  int32_t LoadPage(HRecycleArchives* bin, int32_t offset);
  // The rows' entries of the given rows (every row for none).
  std::vector<PatientElement> CollectItems(const std::vector<int16_t>* rows) const;
  HListView* GetList() const { return m_list; }
  HRecycleToListView* GetOutput() const { return m_output.get(); }

 private:
  HListView* m_list = nullptr;
  std::unique_ptr<HRecycleToListView> m_output;
};

class HPatientRecycleDlg : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1373;
  static constexpr int32_t kWidth = 1024, kHeight = 768;
  static constexpr int32_t kPageRows = 100;
  enum Id : int32_t {
    kExitId = 0x8000, kRestoreId = 0x8001, kEmptyId = 0x8002, kRestoreAllId = 0x8003, kDeleteId = 0x8004,
    kPanelId = 0x8005, kListId = 0x8006,
  };
  // Published after a restore (the image list's 3188, then 2953) and after a deletion (2954),
  // with a record naming the archive's folder.
  static constexpr int32_t kRestoredMail = PATIENT_MAIL_EXAMS_PLACED;
  // The "Recycle Bin" item, usable while the bin holds something.
  static constexpr int32_t kRecycleBinFunction = 45163;

  // The current exam (patient ID, series ID) is never replaced unasked.
  HPatientRecycleDlg(HPatientArchives* archives, const std::string& activePatientId,
                     const std::string& activeSeriesId);
  ~HPatientRecycleDlg() override;
  const char* GetClassName() const override { return "HPatientRecycleDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnModalStart() override { OnInitDialog(); }
  // The first page when the modal loop starts.
  void OnInitDialog();

  // The dialog open now, for the restore's question; none when closed.
  static HPatientRecycleDlg* Current();
  HPatientArchives* GetArchives() const { return m_archives; }
  HListView* GetList() const { return m_list; }
  HPatientDeleteDataPanel* GetPanel() const { return m_panel; }
  HButton* GetButton(int32_t id) const;
  bool HasMoreRows() const { return m_moreRows; }
  // The list's texts, for the screen and its tests.
  static std::string ItemTypeText(const HRecycleItemRecord& e);

  void RestoreSelected() { Run(false, true); }
  void RestoreAll() { Run(true, true); }
  void DeleteSelected() { Run(false, false); }
  void EmptyBin() { Run(true, false); }

 private:
  int32_t LoadPage();
  void UpdateButtons();
  void Run(bool all, bool restore);
  void Publish(bool restore);
  HPatientArchives* m_archives;
  HPatientDeleteDataPanel* m_panel = nullptr;
  HListView* m_list = nullptr;
  std::vector<HButton*> m_buttons;
  int32_t m_loaded = 0;
  bool m_moreRows = false;
};

class HRecycleConflictDialog : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1374;
  static constexpr int32_t kWidth = 741, kHeight = 645;
  enum Id : int32_t {
    kLeaveId = 0x8000, kCoalitionId = 0x8001, kNoId = 0x8002, kYesId = 0x8003, kContinueId = 0x8004,
    kOverwriteId = 0x800F, kCancelId = 0x8012, kSameForAllId = 0x8026, kPromptId = 0x8029, kExplainId = 0x8028,
    kCompareId = 0x8013,
  };
  HRecycleConflictDialog(int32_t kind, const HRecycleConflictInfo& info);
  const char* GetClassName() const override { return "HRecycleConflictDialog"; }
  void OnChildMail(HChildMessage& record) override;
  void OnMouseMove(HMessage& mail) override;
  // 5 (stop) until a strategy button is pressed.
  int32_t GetStrategy() const { return m_strategy; }
  bool IsSameForAll() const;
  HButton* GetButton(int32_t id) const;
  HLabel* GetLabel(int32_t id) const;

  // The prompt line of a kind, and what a button means.
  static const char* PromptOf(int32_t kind);
  static const char* ExplanationOf(int32_t button);

 private:
  // What is filled by kind: an exam's conflict (kinds 0 to 2) or an
  // image's (3), each with the item's fields, its prompt line and buttons.
  void FillExamConflict(const HRecycleConflictInfo& info);
  void FillImageConflict(const HRecycleConflictInfo& info);
  void FillItemFields(const HRecycleConflictInfo& info, bool exam);
  void SetUpButtons();
  // The bin's patient beside the archive's.
  void FillCompare(const HRecycleConflictInfo& info);
  HLabel* AddLabel(HWidget* parent, int32_t id, int32_t x, int32_t y, int32_t w, const std::string& text);
  void FillSide(HWidget* group, const std::array<int32_t, 4>& valueIds, int32_t labelX, const HRecyclePatientInfo& p);
  int32_t m_strategy = HRecycleArchives::kAnswerStop;
  int32_t m_kind;
  std::vector<HButton*> m_buttons;
  std::vector<HLabel*> m_labels;
  HCheckBox* m_sameForAll = nullptr;
  HLabel* m_explain = nullptr;
  HGroupBox* m_compare = nullptr;
  HGroupBox* m_recycled = nullptr;
  HGroupBox* m_listed = nullptr;
  HGroupBox* m_promptGroup = nullptr;
};

// The restore's question as the archive asks it (application thread).
int32_t RecycleConflictPrompt(int32_t kind, uint8_t* sameForAll);
