#pragma once
// The comment page of Setup: for one exam mode at a time, the comment
// library its comment menu offers — picked from the exam mode's standard
// library and its user-defined companion, or typed as new comments — with
// the library's name. Changes stay on the page until Apply.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/preset/HPresetPageParts.h"

class HCommentDataModel;
class HCommentDef;
class HCommentListViewOper;
class HCommentTableViewOper;

class HCommentPresetDlg : public HListPresetPage {
 public:
  enum Control : int32_t {
    kApply = 32768,
    kAddAll = 32772,
    kRemoveSelected = 32773,
    kRemoveAll = 32774,
    kAddSelected = 32775,
    kAvailableList = 32777,
    kMoveDown = 32778,
    kMoveLeft = 32779,
    kMoveRight = 32780,
    kMoveUp = 32781,
    kNameEdit = 32787,
    kSelectedList = 32788,
    kNewCommentEdit = 32789,
    kAddComment = 32790,
    kLoadFactory = 32771,
    kDelete = 32782,
    kExamCombo = 17153,
    kLibraryCombo = 17239,
  };
  static constexpr int32_t kNameChars = 11;

  HCommentPresetDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y, int32_t examMode);
  ~HCommentPresetDlg() override;
  const char* GetClassName() const override { return "HCommentPresetDlg"; }
  // Apply: the exam mode's library (exam mode + 10) takes the page's
  // comments and name, and both comment preset files are written.
  bool Save() override;
  // The library name typed; a cell typed into.
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  HEditText* NewCommentEdit() const { return m_newComment; }
  // The table of selected comments, two to a row; SelectedItems() holds
  // its cells in order, blank ones as the blank comment.
  HCommentTableViewOper* Table() const { return m_table.get(); }

 private:
  void SelectExamMode(int32_t index) override;
  void FillAvailable() override;
  void FillSelected(int32_t selectRow) override;
  void UpdateButtons() override;
  void RemoveItems(bool all) override;
  void AddItems(bool all) override;
  // Up, down, left or right by one cell.
  void MoveCell(int32_t button);
  void OnOtherClick(int32_t id) override;
  void AddTypedComment();
  // The picked available comment, when it is one the user typed, goes from
  // the page and from every library.
  void DeleteTypedComment();
  // A text typed into a cell: blank, a comment of the user's own, or blank
  // again when another cell holds it.
  void OnCellTyped(int32_t cell);
  // The name typed is another exam mode's library's: the user may take
  // that library's comments.
  void CheckName();
  // The user's own comment of that text, filed with the available
  // library's user-defined companion; null without an available library.
  HCommentDef* FindOrAddCustomComment(const char* text);
  bool m_nameArmed = true;

  HEditText* m_newComment = nullptr;
  std::unique_ptr<HCommentTableViewOper> m_table;
  // The working copy of a library whose name the user typed, and the
  // data layer the page files comments and libraries through.
  std::unique_ptr<HCommentDataModel> m_model;
  // The available list, filled by its operator from a copy of the comments.
  void FillAvailableList(int32_t selectRow);
  std::unique_ptr<HCommentDataModel> m_availableModel;
  std::unique_ptr<HCommentListViewOper> m_availableOper;
};

void RegisterCommentPresetPage();
