#pragma once
// Cells of the patient, archive and measurement lists that show a formatted
// value and sort by the value rather than by its text, a cell whose value is
// chosen from a drop-down over it, and a button that flips between two
// states with a text for each.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HListItem.h"

// Age units of the unit table.
enum HAgeUnit : int32_t { AGE_UNIT_DAY = 21000, AGE_UNIT_WEEK = 21001, AGE_UNIT_MONTH = 21002, AGE_UNIT_YEAR = 21003 };

class HAgeListCell : public HListCell {
 public:
  explicit HAgeListCell(HListItem* owner) : HListCell(owner) {}
  // Shown as whole years.
  void SetAge(int32_t value, int32_t unit);
  bool IsLess(HListCell* other) override;
  int32_t GetAgeValue() const { return m_age; }
  int32_t GetAgeUnit() const { return m_unit; }

 private:
  int32_t m_age = 0;
  int32_t m_unit = 0;
};

// Formats 0 year/month/day, 1 month/day/year, 2 day/month/year; any other
// shows no text.
class HDateListCell : public HListCell {
 public:
  HDateListCell(HListItem* owner, int32_t format) : HListCell(owner), m_format(format) {}
  // A date that does not exist empties the cell.
  void SetDate(int32_t year, int32_t month, int32_t day);
  bool IsLess(HListCell* other) override;
  int32_t GetPacked() const { return m_year << 16 | m_month << 8 | m_day; }

 private:
  int32_t m_year = 0, m_month = 0, m_day = 0;
  int32_t m_format;
};

class HTimeListCell : public HListCell {
 public:
  HTimeListCell(HListItem* owner, int32_t format) : HListCell(owner), m_format(format) {}
  // A cell that already shows a text keeps it; the value still sorts.
  void SetDateTime(const HDateTime& value);
  bool IsLess(HListCell* other) override;
  const HDateTime& GetDateTime() const { return m_value; }

 private:
  HDateTime m_value;
  int32_t m_format;
};

class HMeasComboBoxListCell : public HListCell {
 public:
  explicit HMeasComboBoxListCell(HListItem* owner) : HListCell(owner) {}
  ~HMeasComboBoxListCell() override;
  void AddChoice(const char* text, int16_t position, int32_t data, const char* iconName, uint32_t iconKey);
  int16_t GetValue() const override { return static_cast<int16_t>(m_chosen); }
  int32_t GetChosenValue() const { return m_chosen; }
  void SetValue(int32_t data) { m_chosen = data; }
  void OnClick(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage* mail) override;
  // Without a choice the drop-down stays for the user to finish.
  void EndEdit() override;
  HComboBox* GetEditor() const { return m_editor; }

 private:
  struct Choice {
    std::string text;
    int16_t position;
    int32_t data;
    std::string icon;
    bool hasIcon;
    uint32_t iconKey;
  };
  HComboBox* m_editor = nullptr;  // owned while editing
  std::vector<Choice> m_choices;
  int32_t m_chosen = 0;
  int16_t m_editX = -1, m_editY = -1;
};

class HBoolButton : public HButton {
 public:
  HBoolButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
      : HButton(parent, id, x, y, width, height) {}
  const char* GetClassName() const override { return "HBoolButton"; }
  void SetStateText(const char* text, bool state);
  // The graph object's pointer states stay reachable beside the two values.
  using HButton::SetState;
  void SetState(bool state);
  bool GetState() const { return m_state; }
  void ShowStateText();
  void OnClick(HMessage& mail) override;
  void OnKey(HMessage& key) override;

 private:
  void Flip();
  bool m_state = true;
  std::string m_texts[2];  // false, true
  bool m_hasText[2] = {false, false};
};
