#pragma once
// The checks a user GA or FG table passes before it is taken. Each checks
// one rule over the rows; the first failure shows one message, brings the
// user to the offending cell (or the name field) and stops the chain.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/presets/obtable/HObTableUnits.h"

class HListView;
class HEditText;
class HOBTableListCell;
struct HCustomObTable;

class HOBTableDataVerifier {
 public:
  virtual ~HOBTableDataVerifier() = default;
  virtual bool Verify() = 0;
};

class HEachRowDataVerifier : public HOBTableDataVerifier {
 public:
  HEachRowDataVerifier(HListView* list, int32_t column, int32_t rowCount)
      : m_list(list), m_column(column), m_rowCount(rowCount) {}

 protected:
  // The value cell of a row; null when the list has no such OB cell.
  HOBTableListCell* Cell(int32_t column, int32_t row) const;
  double Value(int32_t column, int32_t row) const;
  // A GA cell's days, cut to 16 bits as the table keeps them.
  int16_t Days(int32_t column, int32_t row) const { return static_cast<int16_t>(Value(column, row)); }
  // The rows the list really holds, never more than asked for.
  int32_t Rows() const;
  // Shows the translated message and brings the user to the cell.
  bool Fail(const char* message, HOBTableListCell* focus) const;

  HListView* m_list;
  int32_t m_column;
  int32_t m_rowCount;
};

class HOBTableCellDataVerifier : public HEachRowDataVerifier {
 public:
  HOBTableCellDataVerifier(HListView* list, int32_t column, int32_t second, int32_t rowCount)
      : HEachRowDataVerifier(list, column, rowCount), m_second(second) {}

 protected:
  int32_t m_second;
};

class HSdDataVerifier : public HOBTableCellDataVerifier {
 public:
  HSdDataVerifier(HListView* list, int32_t sdMinus, int32_t sdPlus, int32_t rowCount, int32_t sdType)
      : HOBTableCellDataVerifier(list, sdMinus, sdPlus, rowCount), m_sdType(sdType) {}

 protected:
  int32_t m_sdType;
};

class HEmptyOBTableVerifier : public HOBTableCellDataVerifier {
 public:
  using HOBTableCellDataVerifier::HOBTableCellDataVerifier;
  bool Verify() override;
};
class HDataIntegrityVerifier : public HOBTableCellDataVerifier {
 public:
  using HOBTableCellDataVerifier::HOBTableCellDataVerifier;
  bool Verify() override;
};
class HSdLimitVerifier : public HOBTableCellDataVerifier {
 public:
  using HOBTableCellDataVerifier::HOBTableCellDataVerifier;
  bool Verify() override;
};
class HDataMagnitudeVerifier : public HOBTableCellDataVerifier {
 public:
  HDataMagnitudeVerifier(HListView* list, int32_t value, int32_t sdMinus, int32_t sdPlus, int32_t rowCount,
                         UnitType unit)
      : HOBTableCellDataVerifier(list, value, sdMinus, rowCount), m_third(sdPlus), m_unit(unit) {}
  bool Verify() override;

 private:
  int32_t m_third;
  UnitType m_unit;
};
class HGASdDataVerifier : public HSdDataVerifier {
 public:
  using HSdDataVerifier::HSdDataVerifier;
  bool Verify() override;
};
class HFGSdDataVerifier : public HSdDataVerifier {
 public:
  using HSdDataVerifier::HSdDataVerifier;
  bool Verify() override;
};
class HGADataValidVerifier : public HEachRowDataVerifier {
 public:
  using HEachRowDataVerifier::HEachRowDataVerifier;
  bool Verify() override;
};
class HValueMonotonyVerifier : public HEachRowDataVerifier {
 public:
  // The message is shown as given (already translated).
  HValueMonotonyVerifier(HListView* list, int32_t column, int32_t rowCount, bool equalAllowed, const char* message)
      : HEachRowDataVerifier(list, column, rowCount), m_equalAllowed(equalAllowed), m_message(message) {}
  bool Verify() override;

 private:
  bool m_equalAllowed;
  const char* m_message;
};
class HFormulaNameVerifier : public HOBTableDataVerifier {
 public:
  HFormulaNameVerifier(HEditText* nameField, const HCustomObTable* table, int32_t authorListMail,
                       int32_t nameListMail)
      : m_nameField(nameField), m_table(table), m_authorListMail(authorListMail), m_nameListMail(nameListMail) {}
  bool Verify() override;

 private:
  bool Fail(const char* message) const;
  HEditText* m_nameField;
  const HCustomObTable* m_table;
  int32_t m_authorListMail;
  int32_t m_nameListMail;
};

using HOBTableVerifierChain = std::vector<std::unique_ptr<HOBTableDataVerifier>>;

// The editors' rows and columns.
constexpr int32_t kObEditorRows = 320;
// The chains of the GA and FG table editors; the FG chain checks the values
// against their bounds only with an SD type.
HOBTableVerifierChain BuildGATableChain(HListView* list, HEditText* nameField, const HCustomObTable* table,
                                        int32_t sdType);
HOBTableVerifierChain BuildFGTableChain(HListView* list, HEditText* nameField, const HCustomObTable* table,
                                        int32_t sdType, UnitType valueUnit);
// Front to back; false at the first verifier that fails.
bool RunVerifierChain(const HOBTableVerifierChain& chain);
