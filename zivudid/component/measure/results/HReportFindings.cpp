/*
 * Holds the report's fixed vocabulary of findings and the names and texts of the fetal score. Both
 * finding tables are built together when the tool is first asked for, and nothing alters them
 * afterwards, so pointers found in them stay good while the program runs. The lookups walk
 * whichever table they are given, group by group in listed order. The score functions stand apart
 * from the tables and work from ids alone.
 */
#include "zivudid/component/measure/results/HReportFindings.h"

#include <memory>
#include <vector>

#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasValue.h"

namespace {

using Answers = std::vector<const char*>;
// These shared lists are set up with the file's other statics, so the tool must not be asked for
// from another file's static initialiser, which may run earlier.
const Answers kSeen = {"Seen", "Not Seen"};
const Answers kPlaqueDescription = {"Smooth#1", "Irregular"};
const Answers kPlaqueArea = {"Diffuse", "Focal"};
const Answers kWaveform = {"Monophasic", "Biphasic", "Triphasic"};
constexpr int32_t kRight = 2, kLeft = 1, kNoSide = -1;

HFindItem Finding(int32_t id, const char* title, const Answers& answers) {
  return HFindItem{id, title, false, answers, kNoSide};
}
// A finding kept per side: listed for the right side, then for the left.
void AddSided(HFindGroup& group, int32_t id, const char* title, const Answers& answers) {
  // The right entry goes in first and the left directly after it, both with the same id: 8031
  // gives one item with side 2, then one with side 1. FindFindingItem relies on this order to
  // answer the right side.
  for (int32_t side : {kRight, kLeft}) group.items.push_back(HFindItem{id, title, true, answers, side});
}

std::vector<HFindGroup> BuildObstetricGroups() {
  // Position in these lists, not the id, sets the order: 8056 stands between 8007 and 8008. The
  // texts serve as translation keys, so spelling counts, down to the space that ends "Placental
  // Pos. ".
  std::vector<HFindGroup> groups = {
      {8060,
       "Fetal Description",
       {Finding(8000, "Fetal Lie", {"Cephalic", "Breech", "Transverse Left", "Transverse Right", "Oblique Left",
                                    "Oblique Right"}),
        Finding(8001, "Gender", {"Male_Vet", "Female_Vet", "Male_Vet_neutered", "Female_Vet_neutered", "Not Seen"}),
        Finding(8002, "Umbilical Cord", kSeen), Finding(8005, "Cord insertion", kSeen), Finding(8003, "Face", kSeen),
        Finding(8004, "Nose Lips", kSeen), Finding(8006, "LUS", kSeen), Finding(8007, "Stomach", kSeen),
        Finding(8056, "Right Kidney", kSeen), Finding(8008, "Left Kidney", kSeen), Finding(8009, "Bladder", kSeen),
        Finding(8010, "Gall Bladder", kSeen), Finding(8011, "Liver", kSeen), Finding(8057, "Diaphragm#01", kSeen),
        Finding(8012, "Fetal Bowel", {"Echo Normal", "Echo Enhance"})}},
      {8061, "Fetus Limbs", {Finding(8013, "Upper Extremities", kSeen), Finding(8014, "Lower Extremities", kSeen)}},
      {8062,
       "Fetal Heart",
       {Finding(8015, "Cardiac Activity", kSeen), Finding(8016, "4C HEART", kSeen), Finding(8017, "Aorta", kSeen),
        Finding(8018, "Pulmonary Artery", kSeen), Finding(8058, "Increase Arch", kSeen), Finding(8019, "ARCH", kSeen),
        Finding(8059, "Decrease Arch", kSeen)}},
      {8063,
       "Fetal Brain",
       {Finding(8020, "Lateral Ventricles", {"Seen", "Enlarged"}), Finding(8021, "Cisterna magna", kSeen),
        Finding(8022, "Cerebellum", kSeen), Finding(8023, "CSP", kSeen)}},
      {8064,
       "Spine",
       {Finding(8024, "Cervical Spine", kSeen), Finding(8025, "Thoracic Spine", kSeen),
        Finding(8026, "Lumbar Spine", kSeen), Finding(8027, "Sacral Spine", kSeen)}},
      {8065,
       "Fetal Environment",
       {Finding(8028, "Placental Pos. ",
                {"Anterior", "Posterior#1", "Fundal", "Previa", "Right Lateral", "Left Lateral"}),
        Finding(8029, "Amnionic Fluid", {"Normal", "Less Amnio", "Polyhydramnios"}),
        Finding(8030, "Placental Grade", {"0", "1", "2", "3"})}},
      {8066, "Maternal Description", {}},
  };
  // The maternal group is filled here because one sided finding adds two items, which the list
  // above cannot express. The reference holds only while no group is added to `groups`, and the
  // maternal group must stay last for back() to find it.
  HFindGroup& maternal = groups.back();
  AddSided(maternal, 8031, "Adnexa", kSeen);
  AddSided(maternal, 8032, "Ovaries", kSeen);
  AddSided(maternal, 8033, "Kidney", kSeen);
  // Not kept per side, yet marked with the left side.
  maternal.items.push_back(HFindItem{8034, "Cervix", false, kSeen, kLeft});
  return groups;
}

std::vector<HFindGroup> BuildVascularGroups() {
  std::vector<HFindGroup> groups;
  // Each segment uses two ids in a row, its description and then its area: CCA has 8035 and 8036,
  // BIF 8037 and 8038, up to ECA with 8041 and 8042. Hence the steps of two; a closer spacing
  // would make ids collide.
  const struct {
    int32_t group;
    const char* name;
    int32_t description;
  } segments[] = {{8067, "CCA", 8035}, {8068, "BIF", 8037}, {8069, "ICA", 8039}, {8070, "ECA", 8041}};
  for (const auto& s : segments) {
    // With both findings kept per side, a segment's group ends up with four items.
    HFindGroup g{s.group, s.name, {}};
    AddSided(g, s.description, "Plaque Description", kPlaqueDescription);
    AddSided(g, s.description + 1, "Plaque Area", kPlaqueArea);
    groups.push_back(g);
  }
  HFindGroup vertebral{8071, "Vertebral Artery", {}};
  AddSided(vertebral, 8043, "Vertebral Artery", {"Antegrade", "Retrograde", "Intermittent", "Subclavian Steal"});
  groups.push_back(vertebral);
  HFindGroup subclavian{8072, "Subclavian", {}};
  AddSided(subclavian, 8044, "Subclavian", kWaveform);
  groups.push_back(subclavian);
  // This vessel is listed once, without a side, though it shares its answers with the subclavian.
  groups.push_back({8073, "Brachiocephalic", {Finding(8045, "Brachiocephalic", kWaveform)}});
  return groups;
}

}  // namespace

HFindItemTool::HFindItemTool() : m_fetal(BuildObstetricGroups()), m_vascular(BuildVascularGroups()) {}

HFindItemTool& HFindItemTool::GetInstance() {
  // Built on the first call and once only, even if several threads arrive together.
  static HFindItemTool tool;
  return tool;
}

const std::vector<HFindGroup>& ObFindingTable() { return HFindItemTool::GetInstance().FetalGroups(); }
const std::vector<HFindGroup>& VasFindingTable() { return HFindItemTool::GetInstance().VascularGroups(); }

// The result points into `table`, so the table must outlive it; do not pass a temporary.
const HFindGroup* FindFindingGroup(const std::vector<HFindGroup>& table, int32_t id) {
  for (const HFindGroup& g : table)
    if (g.id == id) return &g;
  return nullptr;
}

// For the left side of a finding kept per side, the id is not enough: take the item after the one
// returned, or compare sides.
const HFindItem* FindFindingItem(const std::vector<HFindGroup>& table, int32_t id) {
  for (const HFindGroup& g : table)
    for (const HFindItem& item : g.items)
      if (item.id == id) return &item;
  return nullptr;
}

const std::vector<int32_t>& FetalScoreItemIds() {
  // The total comes last, after the items it sums up.
  static const std::vector<int32_t> ids = {8046, 8047, 8048, 8049, 8050, kFetalScoreTotalId};
  return ids;
}

const char* FetalScoreItemName(int32_t id) {
  switch (id) {
    case 8046: return "Amniotic Fluid Volume";
    case 8047: return "Non-Stress Test";
    case 8048: return "Fetal Movement";
    case 8049: return "Fetal Breathing";
    case 8050: return "Fetal Tone";
    case kFetalScoreTotalId: return "Total Score";
    default: return "";
  }
}

std::string FetalScoreText(int32_t id, int32_t score) {
  // A scored item's text says whether it scored; the total's its band.
  const int32_t flag = id == kFetalScoreTotalId ? score : (score != 0 ? 1 : 0);
  const std::unique_ptr<HMeasValue> text = GetBPPText(id, flag);
  const auto* str = dynamic_cast<const HStrValue*>(text.get());
  // A missing value and one that is not a string both fail the cast and give an empty text. The
  // text is copied out before its owner is destroyed on return.
  return str ? str->Text() : std::string();
}
