#pragma once
// A consistency tester for item models. It listens to every change mail of
// one model and checks, after each, what views rely on: indexes are valid
// exactly within the row and column counts and know their row, column and
// model; parent and index lead back to each other; rows about to be removed
// are announced while they can still be read, and the counts then drop by
// what was announced; a reorder is a true permutation of the parent's rows;
// a sort leaves every level in order; and the selections it watches name
// only living items at their current places. Failures are reported through
// GoogleTest with the mail that revealed them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/widgets/HAbstractModel.h"

class HItemSelectionModel;
class HNewTreeView;

class ModelTester : public HObject {
 public:
  explicit ModelTester(HAbstractModel* model);
  ~ModelTester() override;
  void ProcessMail(HMessage& record) override;

  // Selections whose indexes must stay correct while the model changes.
  void Watch(HItemSelectionModel* selection) { m_selections.push_back(selection); }
  // The next mail 98 must leave every level sorted this way by the column.
  void ExpectSort(int32_t column, int32_t order) {
    m_sortColumn = column;
    m_sortOrder = order;
  }
  // The whole model, at any time.
  void CheckAll(const char* when);
  int32_t MailCount() const { return m_mails; }
  bool ModelAlive() const { return m_model != nullptr; }

 private:
  void CheckLevel(const HModelIndex& parent, int32_t depth, std::set<void*>& living, const std::string& where);
  void CheckSorted(const HModelIndex& parent, const std::string& where);
  void CheckSelections(const std::set<void*>& living, const std::string& where);
  void OnRangeRemoving(const HModelIndex& topLeft, const HModelIndex& bottomRight);

  HAbstractModel* m_model;
  std::vector<HItemSelectionModel*> m_selections;
  int32_t m_mails = 0;
  // The last announced removal, checked against the mail that follows it.
  bool m_removalPending = false;
  HModelIndex m_removalParent;
  int32_t m_removalFirst = 0, m_removalCount = 0, m_rowsBeforeRemoval = 0;
  int32_t m_sortColumn = -1, m_sortOrder = 0;
};

// The laid-out rows of a tree view are the pre-order walk of its expanded
// part: below an expanded row come exactly its model children that are not
// hidden, in model order, each followed by its own subtree; every row's
// count of descendants matches; collapsed rows have none; the current,
// hover and anchor rows lie inside the list or are -1.
void CheckTreeViewRows(HNewTreeView& view, const std::string& where);
