#pragma once
// The value cells of the OB table editors: a gestational-age cell (a whole
// number of days, typed through the GA filters) and a measured-value cell (a
// value with a fixed number of decimals). A cell opens an edit over itself,
// repairs every change of its text, and on commit writes the text back.
#include <cstdint>
#include <string>

#include "zivudid/component/measure/presets/obtable/HObTableCharFilters.h"
#include "zivudid/component/measure/presets/obtable/HObTableUnits.h"
#include "zivudid/framework/widgets/HListItem.h"

class HEditText;
class HEditCtrlVerifier;

class HOBTableListCell : public HListCell {
 public:
  HOBTableListCell(HListItem* owner, UnitType unit);
  ~HOBTableListCell() override;

  void BeginEdit(int32_t x, int32_t y, int32_t width, int32_t height, const HMessage* mail) override;
  void EndEdit() override;
  // Only the mails of this cell's own edit: a row may have had another
  // cell's edit open a moment ago, whose late mails reach this cell too.
  bool OnChildMail(HChildMessage& record) override;
  virtual bool OnEditMail(int32_t mail) { return false; }

  virtual void SetTransformer(HOBTableUnitTransformer* transformer) { m_transformer = transformer; }
  virtual void SetUnit(UnitType unit);
  virtual void SetVerifierSource(HEditCtrlVerifier* verifier) { m_verifierSource = verifier; }
  // Brings the user to this cell: the pointer to its centre and a click there
  // when the cell is in the visible part of the list.
  virtual void Focus();
  virtual void SetValueInUnit(UnitType unit, double value) = 0;
  virtual void SetValue(int32_t value) = 0;
  virtual void SetValue(double value) = 0;
  // -1 for an empty cell. The list cell's sort value stays reachable on a
  // const cell; a cell in hand gives its value.
  using HListCell::GetValue;
  virtual double GetValue() = 0;
  virtual void Commit() = 0;
  virtual void ConvertShownText(UnitType unit);
  virtual void SetCaret(int32_t position);
  virtual void Backspace();

  UnitType GetUnit() const { return m_unit; }
  // A cell of a table the user may only look at opens no edit.
  void SetReadOnly(bool on) { m_readOnly = on; }
  bool IsReadOnly() const { return m_readOnly; }
  HOBTableUnitTransformer* GetTransformer() const { return m_transformer; }
  HEditText* GetEdit() const { return m_edit; }
  bool IsEditing() const { return m_edit != nullptr; }
  void SetDotLimit(HOBTableDotLimitStrategy* limit) { m_dotLimit = limit; }

 protected:
  // An edit at the stored rectangle, with the cell's text; the length limit
  // and verifier only for the user's own edits.
  void OpenEdit(bool forTyping);
  void CloseEdit();

  HOBTableUnitTransformer* m_transformer = nullptr;
  UnitType m_unit;
  HEditText* m_edit = nullptr;
  HEditCtrlVerifier* m_verifierSource = nullptr;
  int32_t m_editX = 0, m_editY = 0, m_editWidth = 0, m_editHeight = 0;
  std::string m_storedText;
  HOBTableDotLimitStrategy* m_dotLimit = nullptr;
  bool m_readOnly = false;
};

class HGAHEditTextCell : public HOBTableListCell {
 public:
  using HOBTableListCell::HOBTableListCell;
  void SetCharFilter(HOBTableCharFilterStrategy* filter) { m_charFilter = filter; }
  bool OnEditMail(int32_t mail) override;
  void SetDays(int32_t days);
  void SetValueInUnit(UnitType unit, double value) override {}
  void SetValue(int32_t value) override { SetDays(value); }
  void SetValue(double value) override;
  using HOBTableListCell::GetValue;
  double GetValue() override;
  void Commit() override;

 private:
  void RunInputPipeline();
  HOBTableCharFilterStrategy* m_charFilter = nullptr;
  int32_t m_caret = 0;
};

class HMeasValueListCell : public HOBTableListCell {
 public:
  using HOBTableListCell::HOBTableListCell;
  bool OnEditMail(int32_t mail) override;
  void SetValueInUnit(UnitType unit, double value) override;
  void SetValue(int32_t value) override { SetValue(static_cast<double>(value)); }
  void SetValue(double value) override;
  using HOBTableListCell::GetValue;
  double GetValue() override;
  void Commit() override;
};

// A cell's value in a unit of its family.
double GetValueInUnit(HOBTableListCell& cell, UnitType unit);
