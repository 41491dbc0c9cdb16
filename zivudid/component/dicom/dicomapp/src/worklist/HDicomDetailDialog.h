#pragma once
// One worklist entry in full: every attribute the scheduled exam came with,
// as stored, in a two-column list (name, value) with an OK button. The
// worklist dialog opens it modally for the chosen row and stays open.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HListView;
class HPersistTree;

// The rows the dialog lists, always the same names in the same order; a
// value the entry does not have is empty. Sequence items are the first item
// of the sequence named above them (">" one level down, ">>" two).
std::vector<std::pair<std::string, std::string>> WorklistDetailRows(const HWorkListRow& row,
                                                                    const HPersistTree& attributes);

class HDicomDetailDialog : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 17177;
  static constexpr int32_t kWidth = 600, kHeight = 742;
  static constexpr int32_t kOkId = 0x8000, kListId = 0x8001;
  static constexpr int32_t kRowCount = 59;

  // At (x, y), kWidth x kHeight; the caller runs it modally.
  HDicomDetailDialog(HObject* parent, const HWorkListRow& row, const HPersistTree& attributes, int32_t x,
                     int32_t y);
  const char* GetClassName() const override { return "HDicomDetailDialog"; }
  void OnChildMail(HChildMessage& record) override;
  HListView* List() const { return m_list; }
  HButton* OkButton() const { return m_ok; }

 private:
  HListView* m_list = nullptr;
  HButton* m_ok = nullptr;
};
