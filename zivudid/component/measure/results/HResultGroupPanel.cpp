/*
 * Shows one measurement result group as a title beside a stack of label and value rows.
 * UpdateGroup is the way in: SyncRows matches items to docked rows by key, creates or updates rows
 * and drops those left over, then SortRows orders them. UpdateRow builds the label from the item's
 * qualifiers and the main value text; for an OB value the same pass also fills the extra weight
 * deviation, age, SD and date rows. The order in m_docked is shared state: it decides which role a
 * row of an OB item has and where Relayout places it. GetContentWidth has to run before Relayout,
 * because it caches the text widths the layout uses.
 */
#include "zivudid/component/measure/results/HResultGroupPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "zivudid/component/measure/HMeasConverters.h"
#include "zivudid/component/measure/results/HDBValueFormatter.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {
// Shared by all rows and panels. A new value reaches existing texts only when SetNormalColorTree
// or SetActiveColorTree next runs on them.
uint32_t g_normalText = 0xB4B4B4;
uint32_t g_activeText = 0xFAFAFA;
constexpr size_t kValueTextMax = 63;
constexpr size_t kLabelPartMax = 31;
constexpr size_t kLabelMax = 1023;
constexpr float kNoValueLimit = 1e15f;

// A null on either side counts as different, so a widget without a text still gets its first one.
bool SameText(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

void SetTextIfDifferent(HWidget* w, const char* text) {
  if (!SameText(w->GetText(), text)) w->SetText(text);
}

// A unit without a name adds nothing, not even the space.
void AppendUnitName(std::string& text, int32_t unit) {
  const char* name = GetUnitName(unit);
  if (name && *name) text.append(" ").append(name);
}

// Significant digits grow with the size of the number: one below 0.1, two below 1, three from
// there on. So 0.456 gives "0.46" and 12.34 gives "12.3". The small addend lifts values that float
// storage left just under a rounding edge.
std::string ShortNumber(float v) {
  const double x = static_cast<double>(v) + 0.000001;
  const int digits = std::fabs(x) < 0.1 ? 1 : std::fabs(x) < 1 ? 2 : 3;
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, x);
  return std::string(text).substr(0, 4);
}

std::string DateText(HDate date) {
  char text[64] = {};
  FormatDate(date, text, sizeof text, 4, 0);
  return text;
}

void ShowRow(HResultRow* row, const char* label, const std::string& value, bool transparent) {
  // Null is normal here: an item whose rows were created without an OB value has one row, and its
  // other slots stay null.
  if (!row) return;
  row->SetBorder(0, 1);
  row->SetLabelText(Translate(label));
  row->SetValueText(value.c_str());
  row->SetMouseTransparent(transparent);
  row->SetDockVisible(true);
}
void HideRow(HResultRow* row, bool transparent) {
  if (!row) return;
  row->SetMouseTransparent(transparent);
  row->SetDockVisible(false);
}

// The parts of an OB value, fetched in one call. The measured value is owned here, so pointers
// into it last only as long as this struct.
struct ObBreakdown {
  std::unique_ptr<HMeasValue> measured;
  OBGaPair ga;
  OBDateState date;
  OBDerivedValue sd;
  OBDerivedValue efw;
};
ObBreakdown BreakDown(const HMeasValue& value) {
  ObBreakdown b;
  value.GetOBData(&b.measured, &b.ga, &b.date, &b.sd, &b.efw);
  return b;
}
// Used for the height as well as for showing the row, so that both agree on which deviations
// count: state 0, above 0.0001 and at most 70.
bool ShowsSd(const OBDerivedValue& sd) { return sd.state == 0 && sd.value > 0.0001f && sd.value <= 70.0f; }
}  // namespace

uint32_t ResultNormalTextColour() { return g_normalText; }
uint32_t ResultActiveTextColour() { return g_activeText; }
void SetResultTextColours(uint32_t normal, uint32_t active) {
  g_normalText = normal;
  g_activeText = active;
}

std::string FormatWeightText(float value, int32_t unit, int32_t mode) {
  // Only mode 0 converts first, to unit 8001; the other two formatters get the value in its own
  // unit. An unknown mode gives an empty text.
  switch (mode) {
    case 0: {
      std::string unitText, valueText;
      FormatPreferredValue(ConvertUnit(unit, value, 8001), 8001, unitText, valueText);
      return valueText + unitText;
    }
    case 1: return FormatPoundsOunces(value, unit);
    case 2: return FormatGramsAndPounds(value, unit);
    default: return "";
  }
}

std::string FormatWeightText(float value, int32_t unit) {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  // Without a preset accessor the weight is written as in mode 0.
  return FormatWeightText(value, unit, presets ? presets->GetFetalWeightUnit() : 0);
}

// The mark is looked for in place: no copy of the text, so no length limit.
float ParseMarkedNumber(const char* text) {
  if (!text || !*text) return 0;
  const size_t n = std::strlen(text);
  // The search starts at the second character, so a lone or leading star is no mark. For "12.5*"
  // the length is 5, the mark is found, and the first 4 characters, "12.5", are parsed.
  const bool marked = n > 1 && std::strchr(text + 1, '*') != nullptr;
  const std::string number(text, marked ? n - 1 : n);
  return static_cast<float>(std::strtod(number.c_str(), nullptr));
}

// Height an item needs: nothing when it is hidden or has no value, one row for a plain value. An
// OB value adds a row for each part present, so a value with only an age and a date needs three
// rows. The age, SD and date tests are the same as in FillObRows and have to change together with
// them.
int32_t ResultItemHeight(const HMeasResultItem& item) {
  if (!item.shown || !item.value) return 0;
  if (item.value->type != MEAS_VALUE_OB) return kResultRowHeight;
  const ObBreakdown b = BreakDown(*item.value);
  int32_t h = kResultRowHeight;
  if (b.efw.state == 0 || b.efw.state == 1) h += kResultRowHeight;
  if (b.ga.gaFlag == 0 || b.ga.gaFlag == 1) h += kResultRowHeight;
  if (ShowsSd(b.sd)) h += kResultRowHeight;
  if (b.date.state == 0) h += kResultRowHeight;
  return h;
}

// ------------------------------------------------------------------ rows

HResultRow::HResultRow(HObject* parent, int32_t id, int32_t x, int32_t y, const char* key)
    : HDockWidget(parent, id, x, y, 0, kResultRowHeight), m_key(key ? key : "") {
  SetKeepHeight(true);
  SetBorder(3, 1);
  // Both texts start with width 0; they get their real width in Relayout, from the widths measured
  // before.
  auto makeText = [this](int32_t x0, int32_t align) {
    auto* w = new HColorChangableWidget(this, -1, x0, 1, 0, kResultRowHeight - 2);
    w->SetBorder(0, 0);
    w->SetTextAlign(align, 1);
    w->SetTextMarginX(0);
    w->SetFontGroup("ResultWindow");
    w->SetTextColor(g_normalText);
    w->SetMouseTransparent(true);
    return w;
  };
  m_label = makeText(0, 0);
  m_value = makeText(0, 2);
  // The value's last letter keeps clear of the panel's frame.
  m_value->SetTextMarginX(4);
}

// The two texts paint their own background, so the colour has to be handed on to them.
void HResultRow::SetBackColor(uint32_t colour) {
  HDockWidget::SetBackColor(colour);
  m_label->SetBackColor(colour);
  m_value->SetBackColor(colour);
}

void HResultRow::SetLabelText(const char* text) { SetTextIfDifferent(m_label, text); }
void HResultRow::SetValueText(const char* text) { SetTextIfDifferent(m_value, text); }
const char* HResultRow::GetLabelText() const { return m_label->GetText(); }
const char* HResultRow::GetValueText() const { return m_value->GetText(); }

// Keeps the width for Relayout, which doesn't measure again. After a text change this has to run
// before the next layout.
int32_t HResultRow::MeasureLabel() {
  const char* label = GetLabelText();
  m_labelWidth = static_cast<int16_t>(label && *label ? TextWidth(m_label->GetFont(), label) : 0);
  return m_labelWidth;
}

int32_t HResultRow::MeasureValue() {
  const char* value = GetValueText();
  m_valueWidth = static_cast<int16_t>(value && *value ? TextWidth(m_value->GetFont(), value) : 0);
  return m_valueWidth;
}

// The 20 is the 10 that Relayout adds to each text. With a label of 40 and a value of 30 the row
// asks for 90; at that width the label covers 0 to 50 and the value 50 to 90, so they just don't
// overlap.
int32_t HResultRow::GetContentWidth() { return MeasureLabel() + MeasureValue() + 20; }

// The value's right edge lies at the row's right end.
void HResultRow::Relayout() {
  m_label->SetWidth(m_labelWidth + 10);
  m_label->SetHeight(kResultRowHeight - 2);
  m_label->MoveTo(0, 1);
  m_value->SetWidth(m_valueWidth + 10);
  m_value->SetHeight(kResultRowHeight - 2);
  m_value->MoveTo(GetWidth() - 10 - m_valueWidth, 1);
}

void HResultRow::SetActiveColorTree() {
  m_label->SetTextColor(g_activeText);
  m_value->SetTextColor(g_activeText);
}
void HResultRow::SetNormalColorTree() {
  m_label->SetTextColor(g_normalText);
  m_value->SetTextColor(g_normalText);
}

// ---------------------------------------------------------------- panels

HResultGroupPanel::HResultGroupPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t key)
    : HDockWidget(parent, id, x, y, 0, 0), m_key(key) {
  SetBorder(3, 1);
  // The title has a fixed column of its own; the picture that can replace it is created only when
  // one is first set.
  m_title = new HColorChangableWidget(this, -1, 0, 1, kResultTitleColumn, kResultRowHeight - 2);
  m_title->SetBorder(0, 0);
  m_title->SetTextAlign(1, 1);
  m_title->SetTextMarginX(0);
  m_title->SetFontGroup("ResultWindow");
  m_title->SetTextColor(g_normalText);
  m_title->SetMouseTransparent(true);
}

std::vector<HResultRow*> HResultGroupPanel::DockedRows() const {
  std::vector<HResultRow*> rows;
  for (HDockWidget* w : m_docked)
    if (auto* row = dynamic_cast<HResultRow*>(w)) rows.push_back(row);
  return rows;
}

int32_t HResultGroupPanel::GetContentWidth() { return TitleWidth() + HDockWidget::GetContentWidth(); }

// The frame is added only when a visible row has height, so a panel with nothing to show takes no
// height at all.
int32_t HResultGroupPanel::GetContentHeight() {
  int32_t sum = 0;
  for (HDockWidget* w : m_docked)
    if (w->IsDockVisible()) sum += w->GetContentHeight();
  return sum ? sum + kResultPanelFrame : 0;
}

void HResultGroupPanel::SetActiveColorTree() {
  HDockWidget::SetActiveColorTree();
  m_title->SetTextColor(g_activeText);
}
void HResultGroupPanel::SetNormalColorTree() {
  HDockWidget::SetNormalColorTree();
  m_title->SetTextColor(g_normalText);
}

// Kind 0 stands for the picture of the group's number, kind 1 is the text
// title, kind 2 none.
void HResultGroupPanel::SetTitle(int32_t kind, int32_t number, const std::string* text) {
  // Kind 0 writes the number as plain text; a picture appears only through SetTitlePicture. Kind 1
  // without a text leaves the title empty.
  if (kind == 0)
    SetTitleText(std::to_string(number).c_str());
  else
    SetTitleText(kind == 1 && text ? text->c_str() : "");
}

void HResultGroupPanel::SetTitleText(const char* text) {
  if (m_titlePicture && m_titlePicture->IsShown()) m_titlePicture->Hide();
  // The picture widget is kept for later use. TitleWidth goes by this flag, so clearing it also
  // returns the title to its fixed column width.
  if (m_titlePicture) m_titlePicture->SetVisibleFlag(false);
  SetTextIfDifferent(m_title, text ? text : "");
}

void HResultGroupPanel::SetTitlePicture(const HImage* picture) {
  // A null picture leaves the present title as it is.
  if (!picture) return;
  if (!m_titlePicture) m_titlePicture = new HPicture(this, -1, 0, 1, picture->GetWidth(), picture->GetHeight());
  m_titlePicture->SetImage(picture);
  SetTextIfDifferent(m_title, "");
  m_titlePicture->SetVisibleFlag(true);
  m_titlePicture->Show();
}

// Gives both the panel's width request and the x position of the rows in Relayout, which keeps the
// two consistent.
int32_t HResultGroupPanel::TitleWidth() const {
  return m_titlePicture && m_titlePicture->GetVisibleFlag() ? m_titlePicture->GetWidth() : kResultTitleColumn;
}

// Rows are reused by key, so an unchanged item keeps its widgets. Items that share a key share one
// set of rows, and the later item's texts win. An item without a key never finds its earlier rows;
// when shown it gets new ones, and the old ones are dropped at the end.
void HResultGroupPanel::SyncRows(const std::vector<HMeasResultItem>& items) {
  std::vector<HDockWidget*> keep;
  for (const HMeasResultItem& item : items) {
    Rows rows{};
    size_t found = 0;
    for (HDockWidget* w : m_docked) {
      // Rows with the same key fill the slots in docking order, which is the order CreateRows
      // added them in. That is how slot 0 is again the main row and slots 1 to 4 are weight
      // deviation, age, SD and date.
      auto* row = dynamic_cast<HResultRow*>(w);
      if (row && item.key && row->GetKey() == *item.key && found < rows.size()) rows[found++] = row;
    }
    if (found > 0 && item.shown) UpdateRow(rows, item);
    else if (found == 0 && item.shown) CreateRows(rows, item);
    for (HResultRow* row : rows)
      if (row) keep.push_back(row);
  }
  // Whatever no item claimed goes, so an empty item list keeps no row.
  DeleteDockedExcept(keep);
}

void HResultGroupPanel::CreateRows(Rows& rows, const HMeasResultItem& item) {
  rows.fill(nullptr);
  // An OB item gets its full set of rows at once, including those for parts it lacks now.
  // UpdateRow hides these, and a later value can show them without creating widgets.
  const size_t count = item.value && item.value->type == MEAS_VALUE_OB ? kObRowCount : 1;
  for (size_t i = 0; i < count; ++i) {
    HResultRow* row = NewRow(item.key ? item.key->c_str() : "");
    row->SetBackColor(GetOwnBackColor());
    AddDockWidget(row, true);
    row->Show();
    rows[i] = row;
  }
  UpdateRow(rows, item);
}

// Turns the item's properties into label parts. Each part that stands before the label brings its
// own trailing space and an absent one stays empty, so LabelText can simply join them.
HResultGroupPanel::LabelParts HResultGroupPanel::QualifierParts(const HMeasResultItem& item) {
  static const char* const kSides[] = {"Lt", "Rt"};
  static const char* const kAngles[] = {"60", "90", "120", "150", "180", "210", "240", "270", "300"};
  const HMeasConverters& converters = MeasConverters();
  LabelParts parts;
  std::string& side = parts.side;
  std::string& distance = parts.distance;
  std::string& angle = parts.angle;
  std::string& wall = parts.wall;
  std::string& fetus = parts.fetus;
  // The cut comes before the space is added, so a long translation can't swallow the separator.
  auto part = [](const char* text) { return std::string(Translate(text)).substr(0, kLabelPartMax); };
  for (const HMeasResultItemProperty& p : item.properties) {
    switch (p.id) {
      case 1:
        if (p.data == 1 || p.data == 2) side = part(kSides[p.data - 1]);
        side += ' ';
        break;
      case 2:
        distance = ConvertedText(converters.location, p.data).substr(0, kLabelPartMax);
        distance += ' ';
        break;
      case 4:
        // Values 1 to 9 index the table from 1, so 3 gives "120"; 10 to 13 are named positions
        // instead of angles.
        if (p.data >= 1 && p.data <= 9) angle = part(kAngles[p.data - 1]) + '\x0C';
        else if (p.data == 10) angle = part("ANTE");
        else if (p.data == 11) angle = part("LATE");
        else if (p.data == 12) angle = part("POST");
        else if (p.data == 13) angle = part(" ");
        angle += ' ';
        break;
      case 3:
        wall = ConvertedText(converters.wall, p.data).substr(0, kLabelPartMax);
        wall += ' ';
        break;
      case 0:
        fetus = "(_)";
        // Fetus 1 becomes "(A)", fetus 2 "(B)".
        fetus[1] = static_cast<char>('A' + (p.data - 1));
        break;
      default: break;
    }
  }
  return parts;
}

std::string HResultGroupPanel::LabelText(const HMeasResultItem& item) {
  const LabelParts p = QualifierParts(item);
  const std::string label = item.label ? item.label->substr(0, kLabelPartMax) : std::string();
  // The order is fixed here, whatever order the properties came in. Side 1, a label "Dist" and
  // fetus 2 read "Lt Dist(B)" when the side has no translation.
  return (p.side + p.distance + p.angle + p.wall + label + p.fetus).substr(0, kLabelMax);
}

std::string HResultGroupPanel::FormatValue(float value, int32_t unit, const HMeasResultItem*) {
  const HUnitValue shown = ShownUnitValue(value, unit);
  std::string text;
  // A magnitude of 1e15 or more stands for no value and gives no number; NaN fails the comparison
  // too. The unit name is still written.
  if (std::fabs(value) < kNoValueLimit) text = FormatFloatString(shown.displayValue, shown.decimals);
  AppendUnitName(text, shown.displayUnit);
  return text;
}

// Answers the text of the main row only. For an OB value it also shows, fills or hides the other
// rows as a side effect, which is why it takes the rows.
std::string HResultGroupPanel::ValueText(const HMeasResultItem& item, Rows& rows) {
  std::string t;
  const HMeasValue* v = item.value.get();
  switch (v ? v->type : MEAS_VALUE_NONE) {
    case MEAS_VALUE_FLOAT: {
      float f = 0;
      v->GetFloat(&f);
      t = FormatValue(f, item.unit, &item);
      break;
    }
    case MEAS_VALUE_INT: {
      int32_t n = 0;
      v->GetInt(&n);
      const HUnitValue shown = ShownUnitValue(static_cast<float>(n), item.unit);
      t = ShortNumber(shown.displayValue);
      AppendUnitName(t, shown.displayUnit);
      break;
    }
    case MEAS_VALUE_DATE: {
      HDate d;
      v->GetDate(&d);
      t = DateText(d);
      break;
    }
    case MEAS_VALUE_HR: {
      HRPair hr;
      v->GetHR(&hr);
      // INT32_MIN means no rate was measured, and only the unit is written. A rate of 140 over 2
      // cycles reads "140(2)" before the unit.
      if (hr.rate != INT32_MIN) t = std::to_string(hr.rate) + "(" + std::to_string(static_cast<int16_t>(hr.cycles)) + ")";
      AppendUnitName(t, item.unit);
      break;
    }
    case MEAS_VALUE_STRING: {
      // The extra zeroed byte keeps the text terminated at the full 64 characters.
      char text[65] = {};
      v->GetString(text, 64);
      t = text;
      break;
    }
    case MEAS_VALUE_OB: FillObRows(item, rows, t); break;
    default: break;
  }
  if (t.size() > kValueTextMax) t.resize(kValueTextMax);
  // The kind has the last word over the value: 1 appends the star that ParseMarkedNumber takes off
  // again, 2 replaces the text by a question mark, 3 blanks it. Only the main row is affected,
  // since the OB rows were filled above.
  switch (item.kind) {
    case 1: t += '*'; break;
    case 2: t = "?"; break;
    case 3: t.clear(); break;
    default: break;
  }
  if (t.size() > kValueTextMax) t.resize(kValueTextMax);
  return t;
}

void HResultGroupPanel::SetRowLabel(Rows& rows, const HMeasResultItem& item) {
  if (rows[0]) rows[0]->SetLabelText(LabelText(item).c_str());
}

void HResultGroupPanel::UpdateRow(Rows& rows, const HMeasResultItem& item) {
  if (!rows[0]) return;
  SetRowLabel(rows, item);
  const std::string t = ValueText(item, rows);
  const bool transparent = item.extra != 0;
  rows[0]->SetMouseTransparent(transparent);
  // One row that takes the mouse is enough to clear the panel's flag; nothing here sets it again.
  if (m_rowsTransparent && !transparent) m_rowsTransparent = false;
  rows[0]->SetValueText(t.c_str());
}

// Fills the main text by reference and handles rows 1 to 4 directly. Each of those is either shown
// or hidden on every call, so a part that vanished from the value doesn't linger from the last
// update. A measured value that is neither a heart rate nor a float leaves the text empty.
void HResultGroupPanel::FillObRows(const HMeasResultItem& item, Rows& rows, std::string& text) {
  const ObBreakdown b = BreakDown(*item.value);
  const bool transparent = item.extra != 0;
  const HMeasValue* measured = b.measured.get();
  if (measured && measured->type == MEAS_VALUE_HR) {
    HRPair hr;
    measured->GetHR(&hr);
    if (hr.rate != INT32_MIN) text = std::to_string(hr.rate) + "(" + std::to_string(static_cast<int16_t>(hr.cycles)) + ")";
    AppendUnitName(text, item.unit);
  }
  // An estimated fetal weight reads as the user reads weights, with its
  // author's deviation in the weight's own unit.
  const bool weight = measured && measured->type == MEAS_VALUE_FLOAT && IsObTableItemId(ResultKeyItem(item.key.get()));
  if (measured && measured->type == MEAS_VALUE_FLOAT) {
    float f = 0;
    measured->GetFloat(&f);
    text = weight ? FormatWeightText(f, item.unit) : FormatValue(f, item.unit, &item);
  }
  // Only a weight has this row. State 0 shows the deviation, state 1 a question mark, and any
  // other state hides the row.
  if (weight && b.efw.state == 0)
    ShowRow(rows[1], "EFW_SD", std::string(1, '\x06') + FormatWeightText(b.efw.value, item.unit), transparent);
  else if (weight && b.efw.state == 1)
    ShowRow(rows[1], "EFW_SD", "?", transparent);
  else
    HideRow(rows[1], transparent);
  // Flag 0 shows the age, given in days, as weeks and days; flag 1 shows an error text in its
  // place.
  if (b.ga.gaFlag == 0) {
    char weeks[32] = {};
    FormatWeeksDays(static_cast<int16_t>(b.ga.gaDays), weeks, sizeof weeks);
    ShowRow(rows[2], "GA", weeks, transparent);
  } else if (b.ga.gaFlag == 1) {
    ShowRow(rows[2], "GA", Translate("Error!"), transparent);
  } else {
    HideRow(rows[2], transparent);
  }
  if (ShowsSd(b.sd)) {
    std::string sd(1, '\x06');
    // With code 4 the deviation is a count of days and is written as weeks and days, its fraction
    // dropped. Any other code is taken as the unit of the number.
    if (b.sd.code == 4) {
      char weeks[32] = {};
      FormatWeeksDays(static_cast<int16_t>(b.sd.value), weeks, sizeof weeks);
      sd += weeks;
    } else {
      sd += ShortNumber(b.sd.value);
      AppendUnitName(sd, b.sd.code);
    }
    ShowRow(rows[3], "SD", sd, transparent);
  } else {
    HideRow(rows[3], transparent);
  }
  if (b.date.state == 0) {
    ShowRow(rows[4], "EDD", DateText(b.date.date), transparent);
  } else if (rows[4]) {
    rows[4]->SetValueText("");
    HideRow(rows[4], transparent);
  }
}

// Orders the rows by the position of their item id in the list; an empty list leaves the docking
// order alone.
void HResultGroupPanel::SortRows(const std::vector<int32_t>& order) {
  if (order.empty()) return;
  auto rank = [&order](HDockWidget* w) {
    auto* row = dynamic_cast<HResultRow*>(w);
    const int32_t id = row ? ResultKeyItem(&row->GetKey()) : 0;
    auto at = std::find(order.begin(), order.end(), id);
    // Listed ids sort first, by position; the rest follow with larger ids first, because the id is
    // negated. With the order 7, 3 the rows 3, 9, 7, 12 become 7, 3, 12, 9. The 64-bit type keeps
    // the negation from overflowing.
    return std::pair<bool, int64_t>(at == order.end(), at == order.end() ? -int64_t{id} : at - order.begin());
  };
  // The sort has to be stable: the rows of one OB item share a rank, and SyncRows tells their
  // roles apart by their order alone.
  std::stable_sort(m_docked.begin(), m_docked.end(), [&](HDockWidget* a, HDockWidget* b) { return rank(a) < rank(b); });
}

void HResultGroupPanel::UpdateGroup(const HMeasResultGroup& group) {
  // Syncing comes first so that newly created rows are docked when the order is applied.
  SyncRows(group.items);
  SortRows(group.operationIds);
}

// The first row draws no line above it; the others one, so that the rows
// are separated and the panel frames them. Rows stack up from the bottom.
void HResultGroupPanel::Relayout() {
  const int32_t w = TitleWidth();
  bool first = true;
  for (HDockWidget* row : m_docked) {
    row->SetBorder(first ? 0 : 3, 1);
    first = false;
  }
  // Placed from the last row upwards. In a panel 43 high with two visible rows of 20, y starts at
  // 42, the last row lands at 22 and the first at 2. Hidden rows are skipped and leave no gap.
  int32_t y = GetHeight() - 1;
  for (auto it = m_docked.rbegin(); it != m_docked.rend(); ++it) {
    HDockWidget* row = *it;
    if (!row->IsDockVisible()) continue;
    y -= row->GetHeight();
    row->MoveTo(w, y);
    // The width has to be set before the row's own Relayout, which places the value from the row's
    // right end.
    row->SetWidth(GetWidth() - w - 1);
    row->Relayout();
  }
  m_title->MoveTo(0, 1);
}
