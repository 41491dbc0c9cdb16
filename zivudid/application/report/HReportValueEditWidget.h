#pragma once
// The value panel of the report screen: the report's value rows, of which
// the user picks one and types its value. The typed value goes into the
// exam's data through the report's handler, the measured one backed up
// first so that "Restore" can put it back; "Clear" takes the values the
// report's template lists away; after each change the dialog is
// told to lay the report out again. Only the report's OK keeps what was typed.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HWidget.h"

class HEditText;
class HListView;
class HReportDataHandler;
struct HReportValueRow;

class HReportValueEditWidget : public HWidget {
 public:
  enum Control : int32_t {
    LIST = 33296,
    VALUE_EDIT = 33297,
    SET_BUTTON = 33298,
    RESTORE_BUTTON = 33299,
    CLEAR_BUTTON = 33300,
  };
  // The rows and the handler stay with the dialog; the rows are read again
  // by Refill.
  HReportValueEditWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         HReportDataHandler* handler, const std::vector<HReportValueRow>* rows);
  const char* GetClassName() const override { return "HReportValueEditWidget"; }
  void OnChildMail(HChildMessage& record) override;
  void Show() override;

  // The list shows the rows as they are now; the item and qualifier chosen
  // stay chosen, wherever their line is now.
  void Refill();
  // The chosen row's value text goes into the edit field.
  void ChooseRow(int32_t index);
  // The typed text becomes the chosen row's value; false (and nothing
  // changed) when the row takes no typed value or the text is no number.
  bool SetTypedValue();
  // The chosen row's measured value comes back; false when it has no backup.
  bool RestoreValue();
  // The values, texts and backups of the report's template go.
  void ClearPage();
  HListView* GetList() const { return m_list; }
  HEditText* GetEditor() const { return m_editor; }
  int32_t GetChosenRow() const { return m_chosen; }

 private:
  // The row of a list line, or null for none or a row that takes no value.
  const HReportValueRow* Row(int32_t index) const;

  HReportDataHandler* m_handler;
  const std::vector<HReportValueRow>* m_rows;
  // The report rows the list lines show, in list order.
  std::vector<size_t> m_lines;
  HListView* m_list = nullptr;
  HEditText* m_editor = nullptr;
  int32_t m_chosen = -1;
  // The chosen row by what it shows: a rewritten value may come back on
  // another line.
  int32_t m_chosenItem = -1;
  std::string m_chosenQualifier;
};
