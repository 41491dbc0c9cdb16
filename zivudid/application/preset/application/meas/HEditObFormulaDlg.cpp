/*
 * Drives one dialog in two flavours, which turns three typed formulas into compiled blocks for a
 * caller's formula record. A static layout table supplies the control ids, places and captions,
 * and the growth flag selects the rules that differ. Typed text is parsed against the variable
 * list, with the units currently chosen there, and the resulting references are kept per row for
 * the compile step. That makes order matter: the full check has to run before compiling, as both
 * OK and Export do. The record is written only at the end of a successful OK, while Export works
 * on a temporary record.
 */
#include "zivudid/application/preset/application/meas/HEditObFormulaDlg.h"

#include <cmath>
#include <cstring>

#include "zivudid/application/preset/HPresetDataManagerDlg.h"
#include "zivudid/application/preset/application/meas/HObFormulaFile.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/obtable/HObEditorData.h"
#include "zivudid/component/measure/presets/obtable/HObFormulaNameCheckers.h"
#include "zivudid/component/measure/presets/obtable/HObTableExport.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

// Both tables below fill this struct by position, so a member added or moved here must be added or
// moved in each of them. An id can mean different controls in the two flavours: 32824 is the
// Verify button of Deviation(-) in the GA table but the author edit in the FG table. Compare
// sender ids through m_layout, not with bare numbers.
struct HObFormulaEditDlg::Layout {
  const char* title;
  int32_t itemName[5];  // id, x, y, w, h
  int32_t sdLabel, sdCombo, unitLabel, unitCombo;
  const char* unitCaption;
  int32_t author[5];
  int32_t deviationLabel, deviationCombo;
  int32_t rowLabels[3];
  const char* rowCaptions[3];
  int32_t rowLabelWidth;
  int32_t edits[3];
  int32_t editX;
  int32_t verify[3];
  int32_t listLabel, list, calculator, functions;
  // The page mails the name checkers ask.
  int32_t newNameCalculatorMail, editNameCalculatorMail, pageMail;
};

namespace {
constexpr int32_t kAuthorLabel = 32825, kItemLabel = 32815, kExport = 32770, kOk = 32769, kCancel = 32768;
constexpr int32_t kNoUnit = 13000;

const HObFormulaEditDlg::Layout kGaLayout = {
    "OB GA Formula",   {32816, 120, 40, 121, 23}, 32789, 32814, 32818, 32819, "GA Unit",
    {32817, 120, 80, 301, 23}, 32821, 32820, {32792, 32793, 32794}, {"GA Formula", "Deviation(+)", "Deviation(-)"},
    86, {32771, 32791, 32790}, 120, {32822, 32823, 32824}, 32795, 32796, 32772, 32797,
    GA_MAIL_LIST_GA_TABLES, GA_MAIL_LIST_GA_TABLES, 26524};
const HObFormulaEditDlg::Layout kFgLayout = {
    "OB FG Formula",   {32816, 110, 40, 100, 23}, 32813, 32812, 32819, 32818, "MeasValue",
    {32824, 110, 80, 311, 23}, 32820, 32817, {32792, 32793, 32794}, {"MeasValue", "Max", "Min"},
    90, {32790, 32789, 32788}, 110, {32821, 32822, 32823}, 32814, 32791, 32771, 32795,
    GA_MAIL_LIST_GA_TABLES, GA_MAIL_LIST_GROWTH_TABLES, 26525};

// The keypads' captions, row by row; each key inserts its caption.
constexpr const char* kCalculatorKeys[16] = {"7", "8", "9", "/", "4", "5", "6", "*",
                                             "1", "2", "3", "-", "0", ",", ".", "+"};
constexpr const char* kFunctionKeys[16] = {"sin", "cos", "tan", "atan", "exp", "min", "max", "pow",
                                           "sqr", "ln",  "log", "sqrt", "(",   ")",   "abs", "PI"};

// Maps a key id to its caption, or null for an id outside the 32 keys. For example, 33018 gives k
// = 18, which is kFunctionKeys[2], "tan".
const char* KeyText(int32_t id) {
  const int32_t k = id - HObFormulaEditDlg::kFirstKeyId;
  if (k >= 0 && k < 16) return kCalculatorKeys[k];
  if (k >= 16 && k < 32) return kFunctionKeys[k - 16];
  return nullptr;
}

// Written as two comparisons that must both hold, so a NaN fails as well as an infinity or a huge
// result.
bool Finite(double v) { return v > -1e15 && v < 1e15; }

// Null when there is no pool, so callers must test the result. Stored ids pass through
// ConvertToNewMeasId before the lookup.
const HBaseMeasItemDefEx* ItemDef(int32_t oldId) {
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  return pool ? pool->FindItemDef(ConvertToNewMeasId(oldId)) : nullptr;
}

// The units a measured value may be given in, by its family.
std::vector<int32_t> UnitsOfBase(int32_t unit, bool growth) {
  // Integer division cuts the unit down to its family: 3002 / 1000 * 1000 is 3000. The order
  // inside a list matters, because FillCombos compares the stored unit with the first entry only.
  switch (unit / 1000 * 1000) {
    case 3000:
      return growth ? std::vector<int32_t>{3002, 3001} : std::vector<int32_t>{3001, 3002};
    case 2000:
      return {2002, 2003};
    case 8000:
      return {8001, 8000};
    case kNoUnit:
      // Without growth the list is empty, and FillVariables then offers the item's own unit as the
      // only choice.
      return growth ? std::vector<int32_t>{kNoUnit} : std::vector<int32_t>{};
    default:
      return {};
  }
}
}  // namespace

// Walks the days in order and stops at the first one that fails, returning an untranslated message
// that the caller passes to Translate. Rows are appended after a day has passed, so on an error
// they end with the day before the failing one.
const char* CheckGrowthFormulaDays(const HObFormulaExpression& main, const HObFormulaExpression& plus,
                                   const HObFormulaExpression& minus, bool withSpread, int32_t valueUnit,
                                   int32_t deviationUnit, std::vector<HObGrowthCheckRow>* rows) {
  for (int32_t ga = 1; ga <= 315; ++ga) {
    HObGrowthCheckRow row;
    row.gaDays = ga;
    // 21000 is the unit code for days, the same one the GA combos show as "Days".
    row.value = EvaluateFormula(main, static_cast<float>(ga), 21000);
    if (!Finite(row.value)) return "Measure formula is ERROR!";
    if (withSpread) {
      // The limit formulas get the day and also the value just computed for it, in valueUnit, so a
      // limit can be written in terms of either.
      row.max = EvaluateFormulaWithGA(plus, static_cast<int16_t>(ga), 21000, row.value, valueUnit);
      if (!Finite(row.max)) return "Max value formula is ERROR!";
      row.min = EvaluateFormulaWithGA(minus, static_cast<int16_t>(ga), 21000, row.value, valueUnit);
      if (!Finite(row.min)) return "Min value formula is ERROR!";
      // The limits are compared in the deviation unit, so the value is converted first. The margin
      // of 1e-6 absorbs rounding and lets a limit equal to the value pass: with v = 10 and max =
      // 10, the test is 10 < 10.000001.
      const double v = ConvertUnit(valueUnit, row.value, deviationUnit);
      if (!(static_cast<double>(row.min) < v + 1e-6 && v < static_cast<double>(row.max) + 1e-6))
        return "Measure value must be more than sd minus and less than sd plus";
    }
    if (rows) rows->push_back(row);
  }
  return nullptr;
}

void FillObFormulaDefaults(HCustomObFormulaInfo& r, bool growth) {
  // The three params are, in order, the value unit, the spread type and the deviation unit, as
  // StoreRecord writes them. Type 4 is the combo entry "5%~95%".
  r.kind = growth ? 0 : 1;
  r.params[0] = growth ? 3002 : 21000;
  r.params[1] = 4;
  r.params[2] = growth ? 3002 : 21000;
}

// The record belongs to the caller and must outlive the dialog, since StoreRecord writes through
// the pointer. It may be null, in which case the fields open empty and OK stores nothing.
HObFormulaEditDlg::HObFormulaEditDlg(HObject* parent, int32_t id, int32_t x, int32_t y, HCustomObFormulaInfo* record,
                                     bool growth)
    : HBaseDialog(parent, id, x, y, kWidth, kHeight, GetDialogFactory(0)),
      m_layout(growth ? kFgLayout : kGaLayout),
      m_record(record),
      m_growth(growth) {
  SetWidth(kWidth);
  SetHeight(kHeight);
  SetTitle(Translate(m_layout.title));
  const HBaseMeasItemDefEx* def = m_record ? ItemDef(m_record->itemId) : nullptr;
  // Needed before the fill steps, which choose their units from it. FillFormulas has to come last
  // because it sets a unit in the list that FillVariables builds.
  m_itemUnit = def ? def->GetUnit() : 0;
  BuildControls();
  FillCombos();
  FillVariables();
  FillFormulas();
}

HObFormulaEditDlg::~HObFormulaEditDlg() = default;

// Creates the controls with a continuous tab order: 1 to 4 for the head fields, 5 to 10
// alternating between a formula and its Verify button, 11 for the list, 12 to 45 for the two
// keypads with their group boxes, 46 to 48 for the bottom buttons. A control put in between shifts
// the numbers after it.
void HObFormulaEditDlg::BuildControls() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const Layout& l = m_layout;
  auto label = [&](int32_t cid, int32_t x, int32_t y, int32_t w, const char* text) {
    HLabel* c = f->CreateLabel(this, cid, x, y, w, 23);
    c->SetText(text);
    c->Show();
  };
  auto combo = [&](int32_t cid, int32_t x, int32_t y, int32_t tab) {
    HComboBox* c = f->CreateComboBox(this, cid, x, y, 100, 23);
    c->SetFocusIndex(tab);
    c->Show();
    return c;
  };
  auto button = [&](HGraphObject* parent, int32_t cid, int32_t x, int32_t y, int32_t w, int32_t h, const char* text,
                    int32_t tab) {
    HButton* b = f->CreateButton(parent, cid, x, y, w, h);
    b->SetText(text);
    b->SetFocusIndex(tab);
    b->Show();
    // GetButton searches this list, so a button created without this helper would not be found by
    // id.
    m_buttons.push_back(b);
    return b;
  };
  label(kItemLabel, 20, 40, 90, Translate("Meas Item"));
  const HBaseMeasItemDefEx* def = m_record ? ItemDef(m_record->itemId) : nullptr;
  HLabel* name = f->CreateLabel(this, l.itemName[0], l.itemName[1], l.itemName[2], l.itemName[3], l.itemName[4]);
  name->SetText(def && def->GetName() ? Translate(def->GetName()) : "");
  name->Show();
  label(l.sdLabel, 250, 40, 61, Translate("SD Type"));
  m_sdType = combo(l.sdCombo, 320, 40, 1);
  label(l.unitLabel, 500, 40, 111, Translate(l.unitCaption));
  m_valueUnit = combo(l.unitCombo, 630, 40, 2);
  label(kAuthorLabel, 20, 80, 86, Translate("Author Name"));
  m_author = f->CreateEditText(this, l.author[0], l.author[1], l.author[2], l.author[3], l.author[4]);
  m_author->SetMaxLength(kAuthorChars);
  m_author->SetFocusIndex(3);
  // The length is bounded by the array size because a stored name may fill the array without a
  // terminating zero.
  m_author->SetText(m_record ? std::string(m_record->name, strnlen(m_record->name, sizeof m_record->name)).c_str()
                             : "");
  m_author->Show();
  label(l.deviationLabel, 500, 80, 114, Translate("Deviation Unit"));
  m_deviationUnit = combo(l.deviationCombo, 630, 80, 4);
  for (int32_t row = 0; row < 3; ++row) {
    const int32_t y = 120 + 40 * row;
    label(l.rowLabels[row], 20, y, l.rowLabelWidth, Translate(l.rowCaptions[row]));
    m_formula[row] = f->CreateEditText(this, l.edits[row], l.editX, y, 481, 23);
    // The edit accepts more characters than a stored block holds. The length is therefore judged
    // by compiling the text, in FitsBlock and VerifyFormula, and not by this limit.
    m_formula[row]->SetMaxLength(kFormulaChars);
    m_formula[row]->SetFocusIndex(5 + 2 * row);
    m_formula[row]->Show();
    button(this, l.verify[row], 620, y - 5, 113, 30, Translate("Verify#01"), 6 + 2 * row);
  }
  label(l.listLabel, 20, 250, 108, Translate("Meas Item#01"));
  m_variables = f->CreateListView(this, l.list, 20, 280, 175, 175);
  m_variables->SetFocusIndex(11);
  m_variables->Show();
  HGroupBox* calculator = f->CreateGroupBox(this, l.calculator, 230, 270, 195, 185);
  calculator->SetText(Translate("Calculator"));
  calculator->SetFocusIndex(12);
  calculator->Show();
  HGroupBox* functions = f->CreateGroupBox(this, l.functions, 460, 270, 275, 185);
  functions->SetText(Translate("Function"));
  functions->SetFocusIndex(29);
  functions->Show();
  for (int32_t k = 0; k < 16; ++k) {
    // Keys lie four to a row. For k = 7 the calculator key "*" has id 33007 and stands at x = 140,
    // y = 65, while the function key "pow" has id 33023 and stands at x = 200 in the same row.
    const int32_t y = 30 + 35 * (k / 4);
    button(calculator, kFirstKeyId + k, 20 + 40 * (k % 4), y, 35, 30, kCalculatorKeys[k], 13 + k);
    button(functions, kFirstKeyId + 16 + k, 20 + 60 * (k % 4), y, 55, 30, kFunctionKeys[k], 30 + k);
  }
  button(this, kExport, 30, 480, 130, 45, Translate("Export"), 46);
  button(this, kOk, 450, 480, 130, 45, Translate("OK"), 47);
  button(this, kCancel, 600, 480, 130, 45, Translate("Cancel"), 48);
}

HButton* HObFormulaEditDlg::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

void HObFormulaEditDlg::FillCombos() {
  const int32_t sd = m_record ? m_record->params[1] : 0;
  // The literals are split after \x06 because a hex escape takes in as many hex digits as follow:
  // "\x061SD" would begin with the character 0x61, an "a".
  const char* sdTexts[5] = {Translate("None"), "\x06" "1SD", "\x06" "2SD", "3%~97%", "5%~95%"};
  for (int32_t i = 0; i < 5; ++i) m_sdType->InsertItem(sdTexts[i], -1, i, nullptr, 0);
  // The entry's position equals its data value here, so the stored type serves directly as the
  // index. A type outside 0 to 4 falls back to "None".
  m_sdType->SetCurSel(static_cast<int16_t>(sd >= 0 && sd < 5 ? sd : 0));
  auto fill = [&](HComboBox* box, int32_t unit) {
    std::vector<int32_t> units;
    if (m_growth) {
      units = UnitsOfBase(m_itemUnit, true);
    } else {
      // In the GA flavour both unit combos hold time units, because the formula's result is a GA.
      units = {21000, 21001};
    }
    for (int32_t u : units) {
      const char* text = !m_growth ? (u == 21000 ? Translate("Days") : Translate("Week"))
                         : u == kNoUnit ? Translate("NULL#01")
                                        : GetUnitName(u);
      box->InsertItem(text ? text : "", -1, u, nullptr, 0);
    }
    // With two units, any stored unit other than the first selects the second: for {3002, 3001},
    // 3002 gives index 0 and 3001 gives index 1. A single entry is selected whatever is stored,
    // and an empty list gets no selection.
    if (!units.empty()) box->SetCurSel(static_cast<int16_t>(units.size() > 1 && unit != units[0] ? 1 : 0));
  };
  fill(m_valueUnit, m_record ? m_record->params[0] : 0);
  fill(m_deviationUnit, m_record ? m_record->params[2] : 0);
}

void HObFormulaEditDlg::FillVariables() {
  const int16_t widths[] = {80, 60};
  const char* titles[] = {"", ""};
  m_variables->SetHeaderTitles(2, widths, titles);
  // The unit column offers the units the variable may be taken in.
  auto add = [&](const std::string& name, std::vector<int32_t> units, int32_t unit, int32_t data) {
    auto* row = new HListItem(name.c_str());
    row->SetOwner(m_variables);
    auto* text = new HListCell(row);
    text->SetText(name.c_str());
    row->AddCell(text);
    // A variable needs at least one unit to offer, so an item whose family has no list gets its
    // own unit alone.
    if (units.empty()) units = {unit};
    row->AddCell(new HUnitListCell(row, std::move(units), unit));
    row->SetUserData(data);
    m_variables->InsertItem(row, -1);
  };
  const int32_t item = m_record ? ConvertToNewMeasId(m_record->itemId) : -1;
  // GA must be inserted before the item. FillFormulas counts on the item being row 1 in the growth
  // flavour and row 0 otherwise.
  if (m_growth) add(Translate("GA"), {21000}, 21000, kObGaItemId);
  add(ObVariableDisplayName(item), UnitsOfBase(m_itemUnit, false), m_itemUnit, item);
  m_variables->NotifyContentChanged();
  m_variables->Refresh(0);
}

void HObFormulaEditDlg::FillFormulas() {
  if (!m_record) return;
  const size_t itemRow = m_growth ? 1 : 0;
  for (int32_t row = 0; row < 3; ++row) {
    const HObFormulaExpression& b = m_record->expressions[row];
    m_formula[row]->SetText(DecompileFormula(b).c_str());
    // The item's row is taken in the unit the stored block expects.
    for (int32_t j = 0; j < std::min(b.variableCount, 2); ++j)
      if (b.itemIds[j] != kObGaItemId && b.units[j] != 0) {
        // The three formulas share this one cell. The break ends only the search within a block,
        // so the last formula that names the item with a unit decides what the cell shows.
        if (HUnitListCell* cell = UnitCell(static_cast<int32_t>(itemRow))) cell->SetUnit(b.units[j]);
        break;
      }
  }
}

// Null for a row outside the list or a cell of another class, so callers must test it.
HUnitListCell* HObFormulaEditDlg::UnitCell(int32_t row) const {
  return m_variables->IsValidIndex(row) ? dynamic_cast<HUnitListCell*>(m_variables->GetCell(1, row)) : nullptr;
}

// Reads the names and units from the list as it stands now. A unit changed in the list therefore
// takes effect at the next parse, without any text being retyped.
void HObFormulaEditDlg::BuildVariableTable(std::vector<ParamListItem>& table) const {
  table.clear();
  for (int32_t r = 0; r < m_variables->GetItemCount(); ++r) {
    ParamListItem p;
    const char* name = m_variables->GetItemText(0, r);
    std::strncpy(p.name, name ? name : "", sizeof p.name - 1);
    const HUnitListCell* cell = UnitCell(r);
    p.unit = cell ? cell->GetUnit() : 0;
    p.itemId = static_cast<int32_t>(m_variables->GetItemData(r));
    table.push_back(p);
  }
}

std::string HObFormulaEditDlg::FormulaText(int32_t row) const {
  const char* t = m_formula[row] ? m_formula[row]->GetText() : nullptr;
  return t ? t : "";
}

bool HObFormulaEditDlg::Parse(int32_t row, HFormulaRefs& refs) const {
  std::vector<ParamListItem> table;
  BuildVariableTable(table);
  return BuildFormulaRefs(m_growth, table, FormulaText(row).c_str(), refs);
}

// Returns the entry's data, not its index, and 0 when nothing is selected. For the spread type 0
// also means "None".
int32_t HObFormulaEditDlg::ComboData(HComboBox* box) const {
  const int16_t sel = box ? box->GetCurSel() : -1;
  return sel >= 0 ? static_cast<int32_t>(box->GetItemData(sel)) : 0;
}

// Expects a text that has already parsed, so the result of Parse is not looked at here. Only the
// references are needed, to try the compile.
bool HObFormulaEditDlg::FitsBlock(int32_t row) {
  HFormulaRefs refs;
  Parse(row, refs);
  if (CompileFormula(FormulaText(row).c_str(), refs)) return true;
  ShowWarningBox(Translate("Formula is too long!"));
  m_formula[row]->SetFocus();
  return false;
}

// Works on local references and leaves m_refs alone, so pressing Verify does not prepare anything
// for OK or Export. It applies the parse, variable and length rules to one row but does not run
// the growth check over the days.
void HObFormulaEditDlg::VerifyFormula(int32_t row) {
  const std::string text = FormulaText(row);
  if (text.empty()) {
    ShowMessageBox(Translate("Formula string is null!"), Translate("Information"));
    return;
  }
  HFormulaRefs refs;
  if (!Parse(row, refs)) {
    ShowWarningBox(Translate("Formula is ERROR!"));
    return;
  }
  // In the growth flavour the main formula may refer to GA only, since CheckGrowthFormulaDays
  // supplies nothing but the day to it. The limit formulas may use GA or the measured value, but
  // not both.
  if (m_growth && row == kMain && !AllRefsAre(refs, kObGaItemId)) {
    ShowWarningBox(Translate("Formula is permitted to include GA only!"));
    return;
  }
  if (m_growth && row != kMain && refs.size() > 1) {
    ShowWarningBox(Translate("Formula is permitted to include only one variable!"));
    return;
  }
  if (!CompileFormula(text.c_str(), refs)) {
    ShowWarningBox(Translate("Formula is too long!"));
    return;
  }
  ShowMessageBox(Translate("Formula is OK!"), Translate("Information"));
}

// Stops at the first problem, shows its message and, for an author or formula error, puts the
// focus on the field concerned. On success m_refs matches the texts in the edits, which is what
// Compile relies on.
bool HObFormulaEditDlg::CheckFormulas() {
  auto refuse = [&](const char* text, HWidget* focus) {
    ShowWarningBox(Translate(text));
    if (focus) focus->SetFocus();
    return false;
  };
  const char* author = m_author->GetText();
  if (!author || !*author) return refuse("Please input author name.", m_author);
  const bool spread = ComboData(m_sdType) != 0;
  const char* rowErrors[3] = {m_growth ? "Measure formula is ERROR!" : "GA formula is ERROR!",
                              m_growth ? "Max value formula is ERROR!" : "Deviation(+) formula is ERROR!",
                              m_growth ? "Min value formula is ERROR!" : "Deviation(-) formula is ERROR!"};
  for (int32_t row = kMain; row <= kMinus; ++row) {
    if (row != kMain && !spread) {
      // With spread type "None" the two deviation formulas are dropped, in the dialog too: their
      // text is erased and their references cleared, so that Compile sees an empty row and not
      // leftovers from an earlier check.
      m_formula[row]->SetText("");
      ClearFormulaRefs(m_refs[row]);
      continue;
    }
    if (!Parse(row, m_refs[row])) return refuse(rowErrors[row], m_formula[row]);
    if (m_growth && row == kMain && !AllRefsAre(m_refs[row], kObGaItemId)) return refuse(rowErrors[row], m_formula[row]);
    if (m_growth && row != kMain && m_refs[row].size() > 1)
      return refuse("Formula is permitted to include only one variable!", m_formula[row]);
    if (!FitsBlock(row)) return false;
  }
  // The GA flavour ends here; only growth formulas are tried out day by day.
  if (!m_growth) return true;
  HObFormulaExpression blocks[3];
  for (int32_t row = kMain; row <= kMinus; ++row)
    if (auto b = CompileFormula(FormulaText(row).c_str(), m_refs[row])) blocks[row] = *b;
  if (const char* e = CheckGrowthFormulaDays(blocks[kMain], blocks[kPlus], blocks[kMinus], spread,
                                             ComboData(m_valueUnit), ComboData(m_deviationUnit))) {
    ShowWarningBox(Translate(e));
    return false;
  }
  return true;
}

// Uses the references left by CheckFormulas, so it must follow a successful check with no change
// to the texts in between.
bool HObFormulaEditDlg::Compile(HObFormulaExpression blocks[3]) {
  for (int32_t row = kMain; row <= kMinus; ++row) {
    auto b = CompileFormula(FormulaText(row).c_str(), m_refs[row]);
    // FitsBlock tries the compile again to show the message and move the focus to the row.
    if (!b) return FitsBlock(row);
    blocks[row] = *b;
  }
  return true;
}

// Only a record that still carries kObNewAuthorId gets a new id; otherwise its present id is
// returned without a name check. The name is tested before an id is allocated, so a repeated name
// does not get as far as the allocation.
int32_t HObFormulaEditDlg::AssignAuthorId(int32_t itemId, const char* name) {
  if (!m_record || m_record->formulaId != kObNewAuthorId) return m_record ? m_record->formulaId : -1;
  HNewAddedFormulaNameChecker checker;
  if (checker.IsRepeated(itemId, m_layout.newNameCalculatorMail, m_layout.pageMail, kObNewAuthorId, name, nullptr))
    return -1;
  const int32_t id = AllocObAuthorId(itemId);
  // No id left is no repeated name: it has its own message, shown here.
  if (id < 0) ShowWarningBox(Translate(kObNoAuthorIdLeft));
  // A value apart from -1 keeps StoreRecord from adding the repeated-name message to the one
  // already shown.
  return id < 0 ? kNoIdLeft : id;
}

// Checks, compiles and settles the id and name before the first write to the record, so a refused
// OK leaves the record as it was.
bool HObFormulaEditDlg::StoreRecord() {
  if (!m_record || !CheckFormulas()) return false;
  HObFormulaExpression blocks[3];
  if (!Compile(blocks)) return false;
  const std::string author = m_author->GetText() ? m_author->GetText() : "";
  // Copied now because the name checker needs the old name next to the new one, and the record's
  // name is overwritten below.
  const std::string oldName(m_record->name, strnlen(m_record->name, sizeof m_record->name));
  const int32_t id = AssignAuthorId(m_record->itemId, author.c_str());
  auto repeated = [&] {
    ShowWarningBox(Translate("Repeated author name!"));
    if (!m_growth) m_author->SetFocus();
    return false;
  };
  if (id == kNoIdLeft) return false;
  if (id < 0) return repeated();
  // A record that already existed may have been renamed, so the new name is checked against the
  // other formulas' names with the record's id and old name passed along.
  if (!m_record->isNew) {
    HEditFormulaNameChecker checker;
    if (checker.IsRepeated(m_record->itemId, m_layout.editNameCalculatorMail, m_layout.pageMail, id, author.c_str(),
                           oldName.c_str()))
      return repeated();
  }
  m_record->formulaId = id;
  // Clearing the whole array and copying at most one character less than its size keeps the name
  // terminated and leaves no remains of a longer old name.
  std::memset(m_record->name, 0, sizeof m_record->name);
  std::strncpy(m_record->name, author.c_str(), sizeof m_record->name - 1);
  m_record->params[0] = ComboData(m_valueUnit);
  m_record->params[1] = ComboData(m_sdType);
  m_record->params[2] = ComboData(m_deviationUnit);
  for (int32_t row = kMain; row <= kMinus; ++row) m_record->expressions[row] = blocks[row];
  return true;
}

// Applies the same formula checks as OK but no repeated-name check, and assigns no id. False also
// covers a file choice that was cancelled, which shows up as an empty path.
bool HObFormulaEditDlg::ExportFormula() {
  if (!CheckFormulas()) return false;
  HObFormulaExpression blocks[3];
  if (!Compile(blocks)) return false;
  HPresetPathDialogs pickers;
  const std::string path = pickers.ChooseFileOfType(false, "Export Data", "OBI");
  if (path.empty()) return false;
  // A separate record is filled from the controls, so exporting does not change the edited one,
  // and OK is still needed to keep the edits.
  HCustomObFormulaInfo fresh;
  fresh.itemId = m_record ? m_record->itemId : -1;
  const char* author = m_author->GetText();
  std::strncpy(fresh.name, author ? author : "", sizeof fresh.name - 1);
  fresh.params[0] = ComboData(m_valueUnit);
  fresh.params[1] = ComboData(m_sdType);
  fresh.params[2] = ComboData(m_deviationUnit);
  for (int32_t row = kMain; row <= kMinus; ++row) fresh.expressions[row] = blocks[row];
  // The first argument uses the same numbers as the kind in FillObFormulaDefaults: 0 for growth, 1
  // for GA.
  return WriteCustomFormulaFile(m_growth ? 0 : 1, fresh, path.c_str());
}

// Clicking a key or the list takes the focus from the formula, so the focus and the remembered
// caret are restored before inserting. The caret is read back afterwards so that the next key
// continues from there. Nothing happens until a formula edit has had the focus.
void HObFormulaEditDlg::Insert(const std::string& text) {
  if (!m_target || text.empty()) return;
  m_target->SetFocus();
  m_target->SetCaretPos(m_caret);
  m_target->InsertText(text.c_str());
  m_caret = m_target->GetCaret();
}

void HObFormulaEditDlg::InsertKeyText(int32_t senderId) {
  if (const char* text = KeyText(senderId)) Insert(text);
}

void HObFormulaEditDlg::InsertVariable() {
  const int32_t row = m_variables->GetFirstSelectedIndex();
  if (row < 0) return;
  const auto data = static_cast<int32_t>(m_variables->GetItemData(row));
  const int32_t id = ConvertToNewMeasId(data);
  if (id < 0) return;
  // The inserted name must be the one FillVariables gave the row, because the parser gets its
  // variable names from that list.
  Insert(m_growth && id == kObGaItemId ? Translate("GA") : ObVariableDisplayName(id));
}

int32_t HObFormulaEditDlg::RowOfEdit(int32_t id) const {
  for (int32_t row = 0; row < 3; ++row)
    if (m_layout.edits[row] == id) return row;
  return -1;
}

// Clicks and list activations are used up here, while focus mails are noted and still go on to the
// base class.
void HObFormulaEditDlg::OnChildMail(HChildMessage& r) {
  switch (r.mailId) {
    case WN_CLICK: {
      if (r.senderId == kCancel) {
        OnCancel();
      } else if (r.senderId == kOk) {
        // The dialog is closed only after the record was stored; after a refusal it stays open
        // with the texts as they are.
        if (StoreRecord()) OnOK();
      } else if (r.senderId == kExport) {
        ExportFormula();
      } else {
        for (int32_t row = 0; row < 3; ++row)
          if (r.senderId == m_layout.verify[row]) return VerifyFormula(row);
        // Any other click ends up here, and an id that is not a key inserts nothing.
        InsertKeyText(r.senderId);
      }
      return;
    }
    case WN_FOCUS_GAINED: {
      // Only the author and formula edits change the target. Focus on a button or the list leaves
      // it alone, so keys still go to the last formula used, while the author edit clears it and
      // the keypads cannot write into the name.
      if (r.senderId == m_layout.author[0] || RowOfEdit(r.senderId) >= 0) {
        const int32_t row = RowOfEdit(r.senderId);
        m_target = row >= 0 ? m_formula[row] : nullptr;
        if (m_target) m_caret = m_target->GetCaret();
      }
      break;
    }
    case WN_FOCUS_LOST:
      // Reads the caret of m_target and not of the sender, so moving between two formulas leaves
      // the right position whichever of the two focus mails arrives first.
      if (m_target && RowOfEdit(r.senderId) >= 0) m_caret = m_target->GetCaret();
      break;
    case IV_ACTIVATED:
      if (r.senderId == m_layout.list) {
        InsertVariable();
        return;
      }
      break;
    default:
      break;
  }
  HBaseDialog::OnChildMail(r);
}

// The width and height passed in are ignored; the dialog has the fixed size kWidth by kHeight.
HEditObFormulaDlg::HEditObFormulaDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t, int32_t,
                                     HCustomObFormulaInfo* record)
    : HObFormulaEditDlg(parent, id, x, y, record, false) {}

HEditObFGFormulaDlg::HEditObFGFormulaDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t, int32_t,
                                         HCustomObFormulaInfo* record)
    : HObFormulaEditDlg(parent, id, x, y, record, true) {}
