#pragma once
// The "Probe & Exam" dialog (object 8 while it exists): one column per
// probe port with the probe's name, its button and the list of its exams.
// A click on a probe button or an exam row chooses (result 0x4001); the
// exam key's form shows only the other probes that offer the current exam.
// Save writes the current settings into the current exam, Save As into a
// new one, Exam Preset opens the exam preset screen, Exit leaves.
// Application thread only; run modally by the imaging tree's root.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HStateMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HLabel;
class HListView;

class HProbeSelectDlg : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = MODAL_CHOICE_DIALOG_ID;
  static constexpr int32_t kMaxColumns = 4;
  // Object ids once the layout is built.
  static constexpr int32_t kExitId = 16386, kExamPresetId = 65538, kSaveId = 65537;
  static constexpr int32_t kFirstProbeButtonId = 65539, kFirstListId = 65552;
  // The soft-key exam buttons choose by this mail (data: the exam's row);
  // a group's column becomes current by the other (data: the group).
  static constexpr int32_t kChooseExamMail = 24583, kChooseGroupMail = 24582;
  // Appended to the current probe's first row.
  static constexpr const char* kCurrentMark = "  \x19";

  // An exam a column offers (its row, name and data string), and a column's
  // exams: the soft keys show the current group's.
  struct MultiFuncDesc {
    int32_t row;
    std::string name;
    std::string data;
  };
  struct MultiFuncGroup {
    int32_t column;
    std::string probeName;
    std::vector<MultiFuncDesc> exams;
  };

  // x, y, width and height are the opener's; the layout for the port count
  // sets the final size (1 to 4 ports; any other count builds no columns).
  HProbeSelectDlg(int32_t x, int32_t y, int32_t width, int32_t height, bool examMode, int32_t ports);
  ~HProbeSelectDlg() override;
  const char* GetClassName() const override { return "HProbeSelectDlg"; }
  void OnMail(HMessage& record) override;
  void OnModalStart() override;
  void OnChildMail(HChildMessage& record) override;

  // The next column shows the probe of this slot; nothing once every port
  // has its column.
  void AddPort(int32_t slot, const HProbeChoiceEntry& probe);

  // After a run that chose: the slot of the chosen column and the chosen
  // exam's id (-1 when nothing is chosen).
  int32_t ChosenSlot() const;
  int32_t ChosenExam() const;
  int32_t ChosenProbe() const;

  // What the columns show (column 0 is the rightmost).
  int32_t FilledColumns() const { return m_filled; }
  int32_t SelectedColumn() const { return m_selectedColumn; }
  int32_t SelectedExamRow() const { return m_selectedExam; }
  HListView* GetList(int32_t column) const { return m_columns[Index(column)].list; }
  HButton* GetProbeButton(int32_t column) const { return m_columns[Index(column)].button; }
  HLabel* GetNameLabel(int32_t column) const { return m_columns[Index(column)].name; }
  HLabel* GetBadge(int32_t column) const { return m_columns[Index(column)].badge; }
  int32_t ColumnSlot(int32_t column) const { return m_columns[Index(column)].slot; }
  const std::vector<MultiFuncGroup>& Groups() const { return m_groups; }
  int32_t CurrentGroup() const { return m_currentGroup; }

  // Who shows the current group's exams as soft keys while the dialog runs:
  // the soft-key side installs it, as this library cannot reach the bar. It
  // is told each new current group, and null when the dialog goes.
  using SoftKeyOffer = void (*)(HProbeSelectDlg& dialog, const MultiFuncGroup* group);
  static void SetSoftKeyOffer(SoftKeyOffer offer);

  // Whether a "Probe & Exam" dialog is up, process-wide.
  static bool IsOpen();

  // The badge of a probe: the element count's letter and the last letter
  // of its name ('X' when that is not a letter).
  static std::string BadgeText(int32_t elements, const char* name);

 private:
  HFreezeChangeWatch m_freezeWatch;
  struct Column {
    HLabel* name = nullptr;
    HLabel* badge = nullptr;
    HButton* button = nullptr;
    HListView* list = nullptr;
    int32_t slot = 0;
    int32_t probe = 0;
  };
  static size_t Index(int32_t column) { return static_cast<size_t>(column); }
  void BuildLayout(int32_t ports);
  void EmptyColumn(Column& c, bool badge);
  void FillColumn(Column& c, int32_t column, const HProbeChoiceEntry& probe);
  void FillExamModeColumn(Column& c, int32_t column, const HProbeChoiceEntry& probe);
  void ShowProbe(Column& c, const HProbeChoiceEntry& probe);
  void AddExamRow(Column& c, const HExamModeDesc& exam);
  void MarkCurrent(Column& c, int32_t column);
  void Choose(int32_t column, int32_t row);
  void ChangeGroup(int32_t group);
  void Save();
  void SaveAs();
  void OpenExamPreset();
  void Leave();

  std::array<Column, kMaxColumns> m_columns{};
  int32_t m_selectedColumn = -1;
  int32_t m_selectedExam = -1;
  int16_t m_currentExam = 0;
  int16_t m_currentProbe = 0;
  int32_t m_ports = 0;
  int32_t m_filled = 0;
  bool m_examMode = false;
  // The current group's exams to the soft keys, once the dialog runs.
  void OfferExams();

  std::vector<MultiFuncGroup> m_groups;
  int32_t m_currentGroup = -1;
  bool m_offering = false;
  HButton* m_save = nullptr;
  int32_t m_saveAsId = 0;
  // Rows made current by the dialog itself are not the user's choice.
  bool m_quiet = false;
};
