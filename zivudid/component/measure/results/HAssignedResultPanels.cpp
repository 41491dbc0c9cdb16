/*
 * Makes the panel for a result group and decides how its rows look and read.
 * CreateAssignedGroupPanel picks the IMT panel when the definition's key text is an IMT key, the
 * plain one otherwise. A row sends its parent a colour request while it is being constructed, and
 * the panel's OnChildNotify answers it. Millimetre formatting and the fixed captions both depend
 * on FindIMTMarker, so the marker table drives them together. The IMT panel owns one extra row,
 * the header, which it keeps through deletion and sorting.
 */
#include "zivudid/component/measure/results/HAssignedResultPanels.h"

#include <cstring>

#include "zivudid/component/measure/HIMTData.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

constexpr int32_t kMillimetres = 3002;
// Values at or beyond this magnitude, of either sign, count as no value.
constexpr double kNoIMTValue = 1e15;
constexpr size_t kHeaderMax = 1023;

struct IMTMarker {
  const char* marker;
  const char* caption;
  int32_t decimals;  // -1: formatted as any other item
};
// In the order they are looked for.
constexpr IMTMarker kIMTMarkers[] = {
    {".IMT.Max", "Result Window Max", 3},
    {".IMT.Min", "Result Window Min", 3},
    {".IMT.Mean", "Result Window Mean", 3},
    {".IMT.Std", "Result Window Std", 3},
    {".IMT.ROI.Length", "Result Window ROI Length", 1},
    {".IMT.Measure.Length", "Result Window Measure Length", 1},
    {".IMT.Quality.Index", "Result Window Quality Index", -1},
};

// The marker may stand anywhere in the key text, but strstr compares letter case exactly. An item
// without a definition or without key text gives null and is treated like any ordinary item.
const IMTMarker* FindIMTMarker(int32_t itemId) {
  const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(itemId);
  const char* key = def ? def->GetIdText() : nullptr;
  if (!key) return nullptr;
  for (const IMTMarker& m : kIMTMarkers)
    if (std::strstr(key, m.marker)) return &m;
  return nullptr;
}

int32_t ItemOf(const HMeasResultItem* item) { return item ? ResultKeyItem(item->key.get()) : -1; }

// Adds only what still fits, so the text never passes 1023 bytes: with 1020 already there, a part
// of 10 adds its first 3.
void AppendCut(std::string& text, const std::string& part) {
  if (text.size() < kHeaderMax) text.append(part.substr(0, kHeaderMax - text.size()));
}

}  // namespace

bool IsIMTOperation(int32_t definitionId) {
  const HBaseMeasOpDef* def = HMeasDefManagerEx::Instance().FindDef(definitionId);
  return def && IsIMTOperationKey(def->GetIdText());
}

const char* IMTMarkerOf(int32_t itemId) {
  const IMTMarker* m = FindIMTMarker(itemId);
  return m ? m->marker : nullptr;
}

HResultGroupPanel* CreateAssignedGroupPanel(HObject* parent, int32_t groupId, int32_t definitionId) {
  if (IsIMTOperation(definitionId)) return new HIMTResultPanel(parent, -1, 0, 0, groupId, definitionId);
  return new HAssignedResultGroupPanel(parent, -1, 0, 0, groupId);
}

// -------------------------------------------------------------------- row

HAssignedResultRow::HAssignedResultRow(HObject* parent, int32_t id, int32_t x, int32_t y, const char* key)
    : HResultRow(parent, id, x, y, key) {
  // The colour travels as an integer in the notice's data; OnChildNotify casts it back to
  // uint32_t.
  NotifyParent(RESULT_QUERY_ROWS_COLOUR, 0, static_cast<intptr_t>(ResultNormalTextColour()));
}

void HAssignedResultRow::SetTextColor(uint32_t colour) {
  HColorChangableWidget::SetTextColor(colour);
  if (GetLabelWidget()) GetLabelWidget()->SetTextColor(colour);
  if (GetValueWidget()) GetValueWidget()->SetTextColor(colour);
}

// ------------------------------------------------------------------ panel

void HAssignedResultGroupPanel::OnChildNotify(HChildMessage& record) {
  if (record.mailId == RESULT_QUERY_ROWS_COLOUR) {
    SetRowsColour(static_cast<uint32_t>(record.data));
    return;
  }
  HResultGroupPanel::OnChildNotify(record);
}

void HAssignedResultGroupPanel::SetRowsColour(uint32_t colour) {
  for (HDockWidget* w : m_docked)
    if (w) w->SetTextColor(colour);
}

std::string HAssignedResultGroupPanel::FormatValue(float value, int32_t unit, const HMeasResultItem* item) {
  const IMTMarker* imt = item ? FindIMTMarker(ItemOf(item)) : nullptr;
  // The quality index has -1 decimals and takes the base format with its own unit, not
  // millimetres.
  if (!imt || imt->decimals < 0) return HResultGroupPanel::FormatValue(value, unit, item);
  std::string text;
  const double v = value;
  // Outside the open range (also for NaN) the number is left out, while the unit name is still
  // added below.
  if (v > -kNoIMTValue && v < kNoIMTValue) text = FormatFloatString(ConvertUnit(unit, value, kMillimetres), imt->decimals);
  const char* name = GetUnitName(kMillimetres);
  if (name && *name) text.append(" ").append(name);
  return text;
}

// -------------------------------------------------------------------- IMT

HIMTResultPanel::HIMTResultPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t groupId,
                                 int32_t definitionId)
    : HAssignedResultGroupPanel(parent, id, x, y, groupId), m_definitionId(definitionId) {
  // The key carries item id 0, the id SortRows puts in front.
  m_header = new HResultRow(this, -1, kResultTitleColumn, 0, "0_0");
  AddDockWidget(m_header, true);
  m_header->Show();
}

void HIMTResultPanel::DeleteDockedExcept(const std::vector<HDockWidget*>& keep) {
  // The caller's list does not name the header. Without adding it here, m_header would be left
  // pointing to a deleted row, and UpdateRow uses it unchecked.
  std::vector<HDockWidget*> kept = keep;
  kept.push_back(m_header);
  HAssignedResultGroupPanel::DeleteDockedExcept(kept);
}

void HIMTResultPanel::SortRows(const std::vector<int32_t>& order) {
  // An order of {5, 7} becomes {0, 5, 7}.
  std::vector<int32_t> withHeader = {0};
  withHeader.insert(withHeader.end(), order.begin(), order.end());
  HAssignedResultGroupPanel::SortRows(withHeader);
}

// Side and operation name are joined with nothing between them; the space after the name is added
// even when angle and wall are empty.
void HIMTResultPanel::BuildHeaderText(const HMeasResultItem& item) {
  const LabelParts parts = QualifierParts(item);
  std::string text;
  AppendCut(text, parts.side);
  const HBaseMeasOpDef* op = HMeasDefManagerEx::Instance().FindDef(m_definitionId);
  if (op && op->GetName()) AppendCut(text, Translate(op->GetName()));
  AppendCut(text, " ");
  AppendCut(text, parts.angle);
  AppendCut(text, parts.wall);
  m_header->SetLabelText(text.c_str());
}

// All rows share one header, rewritten from each item passed here, so the last item decides its
// text and whether it lets the mouse through.
void HIMTResultPanel::UpdateRow(Rows& rows, const HMeasResultItem& item) {
  m_header->SetBackColor(GetOwnBackColor());
  BuildHeaderText(item);
  m_header->SetMouseTransparent(item.extra != 0);
  HAssignedResultGroupPanel::UpdateRow(rows, item);
}

// The captions stand for the IMT items' own labels.
void HIMTResultPanel::SetRowLabel(Rows& rows, const HMeasResultItem& item) {
  const IMTMarker* m = FindIMTMarker(ItemOf(&item));
  if (!m) {
    HAssignedResultGroupPanel::SetRowLabel(rows, item);
    return;
  }
  if (rows[0]) rows[0]->SetLabelText(Translate(m->caption));
}
