/*
 * Turns the measured floats held by the IMT items into cell texts, and their property codes into
 * names and database qualifiers. Both item kinds first ask HasValue, so a missing value leaves the
 * caller's text alone, and then share ValueText for the number format. The horizontal kind finds
 * its values in child items, the report kind in a vector by position. The utility works on any
 * report item, as it reads nothing but the item's properties.
 */
#include "zivudid/application/report/HIMTItemDefs.h"

#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
constexpr int32_t kMillimetres = 3002;
}  // namespace

HIMTWorkSheetItemDef::HIMTWorkSheetItemDef(int32_t id, const char* label, const char* name, int32_t type,
                                           int32_t measId)
    : m_inner(CreateReportItem(id, label, name, type, measId)) {}

HIMTWorkSheetItemDef::~HIMTWorkSheetItemDef() = default;

std::string HIMTWorkSheetItemDef::ValueText(float value) {
  char text[64];
  // HasValue accepts a tiny negative such as -0.0000005, so the formatted text can be a zero with
  // a minus sign.
  FormatFloat(value, 3, sizeof text, text);
  std::string shown = text;
  // A value just below zero rounds to nothing: no sign for it.
  if (shown == "-0.000") shown = "0.000";
  return shown;
}

HIMTWorkSheetTemplateHorItemDef::HIMTWorkSheetTemplateHorItemDef(int32_t id, const char* label, const char* name,
                                                                 int32_t type, int32_t measId, float value)
    : HIMTWorkSheetItemDef(id, label, name, type, measId), m_value(value) {}

void HIMTWorkSheetTemplateHorItemDef::AddChild(HReportItemDataDef* child) {
  // Its children give their own value texts: only items of this kind.
  auto* row = dynamic_cast<HIMTWorkSheetTemplateHorItemDef*>(child);
  // The item takes ownership of whatever it is given, so a child of another kind is deleted here
  // and the caller must not use it afterwards. A null child ends up here too, and deleting null
  // does nothing.
  if (!row) {
    delete child;
    return;
  }
  m_children.emplace_back(row);
}

HReportItemDataDef* HIMTWorkSheetTemplateHorItemDef::FindItem(int32_t position) const {
  if (position < 0 || position >= static_cast<int32_t>(m_children.size())) return nullptr;
  return m_children[static_cast<size_t>(position)].get();
}

void HIMTWorkSheetTemplateHorItemDef::GetValueText(int32_t position, std::string& out) const {
  // With children, the position picks the child, which then answers for its own position 0: on a
  // row of Min, Max and Mean, position 2 gives the Mean's text. A leaf ignores the position and
  // gives its own value.
  if (!m_children.empty()) {
    // The static cast holds because AddChild lets in no other kind.
    if (const auto* child = static_cast<const HIMTWorkSheetTemplateHorItemDef*>(FindItem(position)))
      child->GetValueText(0, out);
    return;
  }
  if (HasValue(m_value)) out = ValueText(m_value);
}

float HIMTWorkSheetTemplateHorItemDef::GetMeanValue() const {
  return m_children.size() >= 3 ? m_children[2]->m_value : 0.0f;
}

HIMTWorkSheetTemplateItemDef::HIMTWorkSheetTemplateItemDef(int32_t id, const char* label, const char* name,
                                                           int32_t type, int32_t measId,
                                                           std::vector<HIMTReportValue> values)
    : HIMTWorkSheetItemDef(id, label, name, type, measId), m_values(std::move(values)) {}

void HIMTWorkSheetTemplateItemDef::GetValueText(int32_t position, std::string& out) const {
  if (position < 0 || position >= static_cast<int32_t>(m_values.size())) return;
  const float value = m_values[static_cast<size_t>(position)].value;
  if (!HasValue(value)) return;
  // A present value within the range, say 0.75, reads "0.750"; one outside it reads "?". A missing
  // one, -1, has already returned without touching the text.
  out = IsValueInUnitRange(value, kMillimetres) ? ValueText(value) : std::string("?");
}

float HIMTWorkSheetTemplateItemDef::GetMeanValue() const { return m_values.size() >= 2 ? m_values[1].value : 0.0f; }

int32_t HIMTWorkSheetTemplateItemDef::GetValueKey(int32_t position) const {
  if (position < 0 || position >= static_cast<int32_t>(m_values.size())) return 0;
  const HIMTReportValue& v = m_values[static_cast<size_t>(position)];
  // A key counts only together with its value: key 7 stored with -1 answers 0, the same as a
  // position outside the list.
  return HasValue(v.value) ? v.key : 0;
}

HIMTReportUtility& HIMTReportUtility::GetInstance() {
  static HIMTReportUtility utility;
  return utility;
}

HIMTReportUtility::HIMTReportUtility() {
  // 0x0C is the degree sign of the system's fonts.
  const char* angles[] = {"60\x0C",  "90\x0C",  "120\x0C", "150\x0C", "180\x0C", "210\x0C",
                          "240\x0C", "270\x0C", "300\x0C", "ANTE",    "LATE",    "POST"};
  // Codes follow the array's order from 1: "60" is 1, "ANTE" 10 and "POST" 12. Moving an entry
  // would give the items' existing codes another name.
  int16_t code = 1;
  for (const char* a : angles) m_angles[code++] = Translate(a);
  m_walls[1] = Translate("Near");
  m_walls[2] = Translate("Far#2");
}

namespace {
void NameOf(const std::map<int16_t, std::string>& names, int32_t property, std::string& out) {
  // The mask drops the high half, so 65546 (0x1000A) is looked up as 10. Code 0 has no entry in
  // either map and finds nothing.
  const auto found = names.find(static_cast<int16_t>(property & 0xFFFF));
  if (found != names.end()) out = found->second;
}
}  // namespace

void HIMTReportUtility::GetAngleName(const HReportItemDataDef& item, std::string& out) const {
  NameOf(m_angles, item.GetProperty(IMT_PROP_ANGLE), out);
}

void HIMTReportUtility::GetWallName(const HReportItemDataDef& item, std::string& out) const {
  NameOf(m_walls, item.GetProperty(IMT_PROP_WALL), out);
}

std::unique_ptr<HMeasQualifier> HIMTReportUtility::MakeQualifier(const HReportItemDataDef& item) const {
  auto qualifier = std::make_unique<HMeasQualifier>();
  // Each field is set only if the item has the property, so an absent one keeps the qualifier's
  // default instead of taking on a code the item never had. Side goes into the location and
  // segment into the distance.
  if (item.HasProperty(IMT_PROP_SIDE)) qualifier->SetLoc(item.GetProperty(IMT_PROP_SIDE));
  if (item.HasProperty(IMT_PROP_SEGMENT)) qualifier->SetDist(item.GetProperty(IMT_PROP_SEGMENT));
  if (item.HasProperty(IMT_PROP_WALL)) qualifier->SetWall(item.GetProperty(IMT_PROP_WALL));
  if (item.HasProperty(IMT_PROP_ANGLE)) qualifier->SetAngle(item.GetProperty(IMT_PROP_ANGLE));
  return qualifier;
}
