/*
 * Turns worksheet cells into toolkit controls and moves text between those controls and the report
 * data handler. A cell is given its binding first. CreateWidget then makes the control and stores
 * it in m_control, and the bound checks need both. Edits come back through CommitIfMine and
 * RestoreIfMine, which filter by widget id before calling the virtual step, and ReloadIfBound
 * pulls current values in again. m_text is the last text the cell knows; the typed cells compare
 * the control against it to decide whether anything has to be written.
 */
#include "zivudid/component/report/worksheet/HWorkSheetColumn.h"

#include <algorithm>
#include <utility>

#include "zivudid/component/report/worksheet/HReportDataHandlerInterface.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
constexpr uint32_t kEditBoxLength = 1024;
constexpr size_t kDropDownRows = 4;
constexpr int16_t kDropDownRowHeight = 20;

HCtrlAbstractFactory* Factory() { return HCtrlAbstractFactory::GetFactory(0); }

// A function-local static is built on first use, so a factory can be installed even during static
// initialisation of another source file. It starts out empty, which tests as false.
HGrowthCurveCellFactory& CurveFactory() {
  static HGrowthCurveCellFactory factory;
  return factory;
}
}  // namespace

// The caller gets the earlier factory back and can put it in place again later; passing an empty
// one returns the cells to the hidden placeholder.
HGrowthCurveCellFactory SetGrowthCurveCellFactory(HGrowthCurveCellFactory factory) {
  return std::exchange(CurveFactory(), std::move(factory));
}

HWorkSheetColumn::HWorkSheetColumn(int32_t x, int32_t y, int32_t width, int32_t height, std::string text)
    : m_text(std::move(text)), m_x(x), m_y(y), m_width(width), m_height(height) {}

// Only stores the target; nothing is read until CreateWidget or a reload. The handler is borrowed,
// never deleted here, so it has to outlive the cell's use of it.
void HWorkSheetColumn::SetBinding(int32_t dataRow, int32_t dataColumn, std::string qualifier,
                                  HReportDataHandlerInterface* handler) {
  m_dataRow = dataRow;
  m_dataColumn = dataColumn;
  m_qualifier = std::move(qualifier);
  m_handler = handler;
}

bool HWorkSheetColumn::IsBound() const { return m_control && m_handler && m_dataRow >= 0 && m_dataColumn >= 0; }

// The order of the tests matters: the CommitValue overrides use m_control and m_handler without
// checking them, so IsBound has to come first.
bool HWorkSheetColumn::CommitIfMine(int32_t widgetId) {
  return IsBound() && m_control->GetObjectId() == widgetId && CommitValue();
}

bool HWorkSheetColumn::RestoreIfMine(int32_t widgetId) {
  return IsBound() && m_control->GetObjectId() == widgetId && RestoreValue();
}

void HWorkSheetColumn::ReloadIfBound() {
  if (IsBound()) ReloadValue();
}

void HWorkSheetColumn::ReadValue(std::string& text) {
  if (!IsBound()) return;
  // Reading into a separate string leaves the caller's text untouched when the handler has no
  // value, so a cell then keeps the text it already had.
  std::string kept;
  if (m_handler->GetCellText(m_dataRow, m_dataColumn, m_qualifier, kept)) text = std::move(kept);
}

void HWorkSheetColumn::SetValueStyle(bool edited) {
  if (!IsBound()) return;
  // A typed value stands to the right of where a measured one stands.
  m_control->SetTextAlign(0, edited ? 2 : 1);
  m_control->SetFontGroup("System");
}

// --- title ---

void HTitleColumn::CreateWidget(HGraphObject* parent, int32_t& idCounter) {
  HLabel* label = Factory()->CreateLabel(parent, idCounter, X16(), Y16(), W16(), H16());
  label->SetTextAlign(0, m_alignment);
  label->SetText(m_text.c_str());
  m_control = label;
}

// The copy takes rectangle, text and alignment but neither binding nor control; it needs its own
// CreateWidget call before it can be shown.
std::unique_ptr<HWorkSheetColumn> HTitleColumn::Clone() const {
  auto copy = std::make_unique<HTitleColumn>(m_x, m_y, m_width, m_height, m_text);
  copy->m_alignment = m_alignment;
  return copy;
}

// --- label ---

void HLabelColumn::CreateWidget(HGraphObject* parent, int32_t& idCounter) {
  m_control = Factory()->CreateLabel(parent, idCounter, X16(), Y16(), W16(), H16());
  ReloadValue();
}

// CreateWidget also calls this for unbound labels. ReadValue and SetValueStyle then do nothing,
// the IsBound test keeps a null handler from being used, and the label shows the text it was built
// with.
void HLabelColumn::ReloadValue() {
  ReadValue(m_text);
  SetValueStyle(IsBound() && m_handler->IsEdited(m_dataRow, m_dataColumn, m_qualifier));
  m_control->SetText(m_text.c_str());
}

// --- edit text ---

HEditTextColumn::~HEditTextColumn() { delete m_verifier; }

// Takes ownership; null just drops the current one. Without the equality test, passing the
// verifier already held would delete it and keep a dangling pointer.
void HEditTextColumn::SetVerifier(HEditCtrlVerifier* verifier) {
  if (verifier == m_verifier) return;
  delete m_verifier;
  m_verifier = verifier;
}

void HEditTextColumn::CreateWidget(HGraphObject* parent, int32_t& idCounter) {
  HEditText* edit = Factory()->CreateEditText(parent, idCounter, X16(), Y16(), W16(), H16());
  // The edit owns the verifier it installs (and frees the one before).
  if (m_verifier) edit->SetVerifier(m_verifier->Clone());
  edit->SetMaxLength(m_maxLength);
  // m_control has to be set before the next steps: ReloadValue writes through it, and IsBound is
  // false while it is null, which would leave the edit disabled.
  m_control = edit;
  ReloadValue();
  // Only a value the exam keeps where it can be written takes typing.
  edit->SetEnabled(m_editable && IsBound());
  edit->Show();
}

void HEditTextColumn::ReloadValue() {
  ReadValue(m_text);
  SetValueStyle(IsBound() && m_handler->IsEdited(m_dataRow, m_dataColumn, m_qualifier));
  m_control->SetText(m_text.c_str());
}

void HEditTextColumn::ValidateInput(int32_t widgetId) {
  auto* edit = dynamic_cast<HEditText*>(m_control);
  if (!edit || edit->GetObjectId() != widgetId || !m_verifier) return;
  if (!m_verifier->Verify(edit->GetText())) {
    // Stored text and control are emptied together, so a CommitValue straight afterwards finds
    // them equal and does not send the rejected input to the handler.
    m_text.clear();
    edit->SetText("");
  }
}

// Changed text is sent to the handler; unchanged text on a restorable cell means no edit took
// place, so the backup is dropped and the style follows what the handler reports.
bool HEditTextColumn::CommitValue() {
  const std::string typed = m_control->GetText() ? m_control->GetText() : "";
  if (typed != m_text) {
    m_text = typed;
    m_handler->SetCellText(m_dataRow, m_dataColumn, m_qualifier, typed);
    if (m_restorable) {
      // The cell shows what was kept, as the data formats it.
      m_text.clear();
      ReadValue(m_text);
      m_control->SetText(m_text.c_str());
      SetValueStyle(true);
    }
  } else if (m_restorable) {
    m_handler->DropBackup(m_dataRow, m_dataColumn, m_qualifier);
    SetValueStyle(m_handler->IsEdited(m_dataRow, m_dataColumn, m_qualifier));
  }
  return true;
}

// Works as a two-step switch: with no backup the current value is saved and the text stays as it
// is; with one, the saved value is put back and read into the control.
bool HEditTextColumn::RestoreValue() {
  if (m_restorable) {
    if (m_handler->HasBackup(m_dataRow, m_dataColumn, m_qualifier)) {
      m_handler->RestoreValue(m_dataRow, m_dataColumn, m_qualifier);
      ReadValue(m_text);
      m_control->SetText(m_text.c_str());
    } else {
      m_handler->BackupValue(m_dataRow, m_dataColumn, m_qualifier);
    }
  }
  SetValueStyle(false);
  return true;
}

// --- edit box ---

void HEditBoxColumn::CreateWidget(HGraphObject* parent, int32_t& idCounter) {
  HEditBox* box = Factory()->CreateEditBox(parent, idCounter, X16(), Y16(), W16(), H16());
  box->SetMaxLength(kEditBoxLength);
  // Here m_editable alone decides; the edit text cell also asks for a binding.
  if (!m_editable) {
    box->SetEnabled(false);
    box->SetReadOnly(true);
  }
  m_control = box;
  ReadValue(m_text);
  box->SetText(m_text.c_str());
}

bool HEditBoxColumn::CommitValue() {
  const std::string typed = m_control->GetText() ? m_control->GetText() : "";
  if (typed != m_text) {
    m_text = typed;
    m_handler->SetCellText(m_dataRow, m_dataColumn, std::string(), typed);
  }
  return true;
}

void HEditBoxColumn::ReloadValue() {
  ReadValue(m_text);
  m_control->SetText(m_text.c_str());
}

// --- combo box ---

HComboBoxColumn::HComboBoxColumn(int32_t x, int32_t y, int32_t width, int32_t height, std::string text,
                                 std::vector<std::string> options)
    : HWorkSheetColumn(x, y, width, height, std::move(text)), m_options(std::move(options)) {}

int16_t HComboBoxColumn::DropDownHeight(size_t options) {
  // Three options give 3 * 20 = 60, ten give 4 * 20 = 80, and an empty list gives 0.
  return static_cast<int16_t>(std::min(options, kDropDownRows) * kDropDownRowHeight);
}

void HComboBoxColumn::CreateWidget(HGraphObject* parent, int32_t& idCounter) {
  // A list keeps its first id, so a list made again answers to the same one.
  if (m_fixedWidgetId < 0) m_fixedWidgetId = idCounter;
  HComboBox* combo =
      Factory()->CreateComboBox(parent, m_fixedWidgetId, X16(), Y16(), W16(), H16());
  combo->SetDropDownMaxHeight(DropDownHeight(m_options.size()));
  combo->SetEditable(m_editable);
  m_control = combo;
  FillControl();
  ReadValue(m_text);
  combo->SetText(m_text.c_str());
  combo->Show();
}

void HComboBoxColumn::FillControl() {
  auto* combo = static_cast<HComboBox*>(m_control);
  combo->DeleteAllItems();
  for (const std::string& option : m_options) combo->InsertItem(option.c_str(), -1, 0, nullptr, 0);
}

bool HComboBoxColumn::CommitValue() {
  m_text = m_control->GetText() ? m_control->GetText() : "";
  m_handler->SetCellText(m_dataRow, m_dataColumn, m_qualifier, m_text);
  return true;
}

void HComboBoxColumn::ReloadValue() {
  if (m_refreshOptions) {
    // Options and text are emptied first, so neither an old choice nor an old value remains if the
    // handler supplies nothing. Without the refresh flag a failed read keeps the former text.
    m_options.clear();
    m_text.clear();
    m_handler->GetChoices(m_dataRow, m_dataColumn, m_options);
    ReadValue(m_text);
    FillControl();
  } else {
    ReadValue(m_text);
  }
  m_control->SetText(m_text.c_str());
}

// --- check box ---

void HChexkBoxColumn::CreateWidget(HGraphObject* parent, int32_t& idCounter) {
  HCheckBox* box = Factory()->CreateCheckBox(parent, idCounter, X16(), Y16(), W16(), H16());
  m_control = box;
  box->SetCheck(false);
  // Only the exact text "TRUE" ticks the box; "true" or an empty text leaves it clear. CommitValue
  // writes the same two spellings, TRUE and FALSE.
  box->SetCheck(m_text == "TRUE");
  box->SetFocusableFlag(true);
}

bool HChexkBoxColumn::CommitValue() {
  const bool ticked = static_cast<HCheckBox*>(m_control)->GetCheck();
  m_handler->SetCellText(m_dataRow, m_dataColumn, std::string(), ticked ? "TRUE" : "FALSE");
  return true;
}

void HChexkBoxColumn::ReloadValue() {
  ReadValue(m_text);
  auto* box = static_cast<HCheckBox*>(m_control);
  box->SetCheck(m_text == "TRUE");
  box->SetFocusableFlag(true);
}

// --- growth curve ---

void HGrowthCurvePictureColumn::CreateWidget(HGraphObject* parent, int32_t& idCounter) {
  if (CurveFactory()) {
    m_control = CurveFactory()(parent, idCounter, X16(), Y16(), W16(), H16(), m_editable, m_dataRow, m_dataColumn,
                               m_handler, m_curveData.get());
    if (m_control) return;
  }
  // Reached with no factory installed, or when the factory returns null. The placeholder keeps
  // m_control non-null, so the cell still has a widget id and a later ReloadValue can try the
  // factory again.
  auto* empty = new HWidget(parent, idCounter, X16(), Y16(), W16(), H16());
  empty->Hide();
  empty->SetEnabled(false);
  m_control = empty;
}

void HGrowthCurvePictureColumn::ReloadValue() {
  if (!m_handler || !m_control) return;
  // Id and parent are read before the control is deleted, because both come from it. The local id
  // stands in for the page's counter, so the new graph answers to the same widget id as the old
  // one.
  int32_t id = m_control->GetObjectId();
  auto* parent = dynamic_cast<HGraphObject*>(m_control->GetParent());
  delete m_control;
  m_control = nullptr;
  // With the record released, CreateWidget passes a null curve and the factory has to go to the
  // handler for the data.
  m_curveData.reset();
  CreateWidget(parent, id);
}
