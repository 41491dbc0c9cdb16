/*
 * Turns a study's list of entries into a cascading menu and picks the package that an exam mode
 * starts with. Rows refer to slots of one shared function package, and choosing a row sends the
 * slot's mail to the measurement manager. BuildSpec resets the slots and then takes them in order
 * for the title's switches, the qualifiers, the page's entries and the return row, so the earlier
 * rows win when slots run short. As the slots are shared, a menu built before no longer matches
 * them once another is built.
 */
#include "zivudid/component/measure/runtime/HMeasMenus.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/HMeasMenuFuncPackage.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/runtime/HMeasParamMsgProcessor.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasTree.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HMenuParamItems.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

// A command slot carries one mail with its data; a parameter slot carries two mails, the second
// for a change, and no data.
constexpr int32_t kCommandKind = 21, kParameterKind = 19;
constexpr int32_t kMenuRows = 16;
constexpr size_t kMaxEntryText = 127;
constexpr int32_t kCategoryApplication = 1, kCategoryCaliper = 2;
constexpr uint16_t kReturnParam = 6;
// The species' OB packages, in the order of the species codes (dog, cat,
// equine, bovine, ovine, other).
constexpr int32_t kFirstSpeciesObPackage = 10, kSpeciesCount = 6;

// The next slot of the package as a command to the manager; -1 when the
// slots are used up (the entry is then left out).
int32_t AddCommand(const char* name, int32_t mail, intptr_t data, uint16_t param, uint8_t flags) {
  // The data is kept in 32 bits, which is enough for the ids and kinds passed here.
  HFuncItem item;
  item.Set(0, kCommandKind, 0, MEAS_MANAGER_OBJECT_ID, mail, 0, static_cast<int32_t>(data), param, name, flags, "", 0);
  return HMeasMenuFuncPackage::Instance().AddSlot(item);
}

// An ordinary row (bit 0; a selected row has it cleared), disabled and
// measured.
uint8_t EntryFlags(const HMeasMenuItem& e) {
  // With FUNC_FLAG_OFF as bit 0, an enabled and measured entry gives 0x05, a disabled and
  // unmeasured one 0x03.
  return static_cast<uint8_t>(FUNC_FLAG_OFF | (e.enabled ? 0 : MEAS_ENTRY_DISABLED) |
                              (e.measured ? MEAS_ENTRY_MEASURED : 0));
}

// Titles that are shown as they stand (translated); every other study name
// gives an empty title.
const char* TopTitle(const HMeasStudyDefEx* study) {
  if (!study) return Translate("Meas Menu");
  static const char* const kTranslated[] = {"ABD",  "OB",     "GYN",        "SMP",    "MSK",
                                            "Carotid", "Kidney", "Orthopedic", "Urology"};
  const char* name = study->GetName();
  if (!name) return "";
  // The name is compared with the translated words, so it matches only when the definition's name
  // is in the language shown.
  for (const char* t : kTranslated)
    if (std::strcmp(name, Translate(t)) == 0) return Translate(t);
  // These two are compared and shown untranslated.
  if (std::strcmp(name, "VAS") == 0 || std::strcmp(name, "CARD") == 0) return name;
  return "";
}

// An operation of a family of tools (Area: ellipse or trace) offers its
// tools on its row: choosing one measures with it, and the study keeps it.
bool AddToolChoices(HMenuElemPackageSpec& page, int32_t studyId, const HMeasMenuItem& e, const std::string& text,
                    int32_t row) {
  const auto* op = dynamic_cast<const HMeasOpDef*>(HMeasDefManagerEx::Instance().FindDef(e.itemId));
  std::vector<int32_t> tools;
  if (op) GetRulerTypesOfMethod(op->GetMethod(), tools);
  // With fewer than two tools there is nothing to choose, and the caller adds a plain row instead.
  if (tools.size() < 2) return false;
  int32_t current = -1;
  HMeasParamMng::GetInstance()->GetRulerMethod(studyId, e.itemId, current);
  std::vector<int32_t> slots;
  int32_t selection = 0;
  for (int32_t tool : tools) {
    const int32_t slot = AddCommand(GetMeasMethodName(tool), MEAS_MAIL_ITEM_CHOICE, e.itemId,
                                    static_cast<uint16_t>(tool), EntryFlags(e));
    // The caller then falls back to a plain row with the slot it already holds; tool slots taken
    // so far stay used until the next reset.
    if (slot < 0) return false;
    // The entry's own tool wins when it belongs to the family, otherwise the one kept for the
    // study. With tools 7 and 8, a param of 8 selects index 1, while a param of 3 leaves the
    // choice to the kept tool. If neither is in the family, the first tool stays selected.
    if (tool == (std::find(tools.begin(), tools.end(), e.param) != tools.end() ? e.param : current))
      selection = static_cast<int32_t>(slots.size());
    slots.push_back(slot);
  }
  auto* choices = new HMenuCmdSelectableItemSpec(slots.data(), static_cast<int32_t>(slots.size()), text.c_str(), row,
                                                 nullptr, 0);
  choices->SetSelection(selection);
  page.AddElement(choices);
  return true;
}

// A parameter row in the package's next slot, asking and stepping the
// manager's setting; -1 when the slots are used up.
HFuncItem ParameterItem(const char* name, int32_t mail, int32_t changedMail, uint16_t param = 0) {
  HFuncItem item;
  item.Set(0, kParameterKind, 0, MEAS_MANAGER_OBJECT_ID, mail, changedMail, 0, param, name, FUNC_FLAG_OFF, "", 0);
  return item;
}
// This is what takes the slot: ParameterItem only fills in the item, so that the scope and result
// entries can be placed in other ways.
int32_t AddParameter(const char* name, int32_t mail, int32_t changedMail) {
  HFuncItem item = ParameterItem(name, mail, changedMail);
  return HMeasMenuFuncPackage::Instance().AddSlot(item);
}

// The fetus the values are measured for, as its letter; the wall as its
// name, Near or Far.
const HStrToStr g_fetusText;
// The rows are given the addresses of these formatters, which therefore live at namespace scope
// and outlast the function that builds the menu.
const char* const kWallTexts[] = {"Near", "Far#2"};
const HStrArrayToStr g_wallText(2, kWallTexts, 1);

// The rows of the qualifiers the list's items are measured under.
void AddQualifierEntries(HMenuElemPackageSpec& menu, const HMeasMenuItemList& list) {
  // Kinds other than the fetus and the wall give no row, and a row without a slot is left out
  // while the loop goes on.
  for (int32_t kind : list.qualifierKinds) {
    if (kind == MEAS_PROP_FETUS) {
      const int32_t slot = AddParameter(Translate("Fetus"), MEAS_MAIL_FETUS_PARAM, MEAS_MAIL_FETUS_CHANGED);
      if (slot >= 0) menu.AddElement(new HMenuParamItemSpec(slot, &g_fetusText, kParamOfFunction, 0));
    } else if (kind == MEAS_PROP_WALL) {
      const int32_t slot = AddParameter(Translate("Wall"), MEAS_MAIL_WALL_PARAM, MEAS_MAIL_WALL_CHANGED);
      static const int32_t kWalls[] = {2, 1};
      if (slot >= 0) menu.AddElement(new HSingleSelectedMenuSpec(slot, &g_wallText, kWalls, 2));
    }
  }
}

// The entries of the list's current page.
void AddEntries(HMenuElemPackageSpec& page, int32_t studyId, const HMeasMenuItemList& list) {
  // Both ends of the page are included.
  for (int32_t i = list.PageFirst(); i <= list.PageLast(); ++i) {
    const HMeasMenuItem& e = list.entries[static_cast<size_t>(i)];
    // An entry of any other kind gets neither a row nor a slot.
    if (e.kind < 1 || e.kind > 5) continue;
    std::string text = e.text.substr(0, kMaxEntryText);
    // Kind 5 is measured directly, so it never opens a study even if opensStudy is set.
    const bool opens = e.kind != 5 && e.opensStudy;
    const int32_t mail = opens ? MEAS_MAIL_OPEN_STUDY : MEAS_MAIL_SELECT_ITEM;
    // The cast wraps a method of -1, meaning none was found, to 65535.
    const uint16_t param = opens ? 257 : static_cast<uint16_t>(e.param);
    // The two ids can differ: an entry made from a trace operation's link has the link as itemId
    // and the trace operation as defId. Selecting it therefore sends the link.
    const int32_t slot = AddCommand(text.c_str(), mail, opens ? e.defId : e.itemId, param, EntryFlags(e));
    if (slot < 0) return;
    // The slot just taken serves as the row, and each tool takes one more, so a family of three
    // tools uses four slots.
    if (e.kind == 5 && AddToolChoices(page, studyId, e, text, slot)) continue;
    page.AddElement(new HMenuCmdItemSpec(slot));
  }
}

}  // namespace

int32_t MeasCurrentExamMode() {
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  return image ? image->GetExamModeId() : -1;
}

HMeasMenuBuilder::HMeasMenuBuilder(int32_t studyId, const HMeasStudyDefEx* study, const HMeasMenuItemList& list,
                                   uint32_t modeMask)
    : m_studyId(studyId), m_study(study), m_list(list), m_modeMask(modeMask) {}

// Same-kind studies of the exam's other application packages.
bool HMeasMenuBuilder::AddSwitchEntries(HMenuElemPackageSpec& title) {
  bool added = false;
  HMeasPackIterator it(MeasCurrentExamMode(), kCategoryApplication, false);
  while (it.Next()) {
    const HMeasPackDefEx* package = it.GetPackDef();
    const HMeasStudyDefEx* study = package ? FindStudyDefInMap(*package, m_list.studyKind) : nullptr;
    // Skips packages that have no study of this kind, and the study already shown.
    if (!study || study->GetId() == m_studyId) continue;
    // The mail carries the package's id, whereas the caliper switch below carries the study's
    // kind.
    const int32_t slot = AddCommand(study->GetName(), MEAS_MAIL_SELECT_PACKAGE, package->GetId(), 0, FUNC_FLAG_OFF);
    if (slot < 0) break;
    title.AddElement(new HMenuCmdItemSpec(slot));
    added = true;
  }
  return added;
}

// Caliper studies of the other image modes on screen.
bool HCaliperMeasMenuBuilder::AddSwitchEntries(HMenuElemPackageSpec& title) {
  int32_t modes = 0;
  // Counts the modes among the lowest six bits: a mask of 9 has bits 0 and 3 set and gives 2.
  // Higher bits are ignored.
  for (int32_t k = 0; k < 6; ++k) modes += (m_modeMask >> k) & 1u;
  if (modes < 2) return false;
  HMeasPackIterator it(MeasCurrentExamMode(), kCategoryCaliper, false);
  bool added = false;
  while (it.Next()) {
    const HMeasPackDefEx* package = it.GetPackDef();
    if (!package) continue;
    // The order of this list is the order of the rows in the title.
    for (int32_t kind : {3, 1, 2, 0, 4, 5}) {
      if (!(m_modeMask & (1u << kind))) continue;
      const HMeasStudyDefEx* study = FindStudyDefInMap(*package, kind);
      if (!study || study->GetId() == m_studyId) continue;
      const int32_t slot = AddCommand(study->GetName(), MEAS_MAIL_SELECT_KIND, kind, 0, FUNC_FLAG_OFF);
      if (slot < 0) return added;
      title.AddElement(new HMenuCmdItemSpec(slot));
      added = true;
    }
    // Only the first caliper package that has a definition is used; the loop goes on only past
    // null ones.
    break;
  }
  return added;
}

std::unique_ptr<HMenuElemSpec> HMeasMenuBuilder::BuildSpec() {
  // Must precede every AddCommand and AddParameter of this menu, including those made for the
  // title.
  HMeasMenuFuncPackage::Instance().ResetSlots();
  auto spec = std::make_unique<HCascadingMenuSpec>(nullptr, kMenuRows);
  spec->SetId(1);
  if (m_list.headerKind == 0) {
    // A package with nothing to measure on this image still offers the
    // others, so that its menu is never a dead end.
    auto* title = new HMenuSelectableTitleSpec(TopTitle(m_study));
    // A virtual call: it offers application packages or, in the caliper builder, the other image
    // modes.
    AddSwitchEntries(*title);
    spec->SetSubMenu(title);
  } else if (m_list.headerKind == 1 || m_list.headerKind == 2) {
    spec->SetSubMenu(new HMenuSelectableTitleSpec(m_study ? m_study->GetName() : ""));
  } else {
    return spec;
  }
  // Without entries the title stands alone, with no qualifier rows.
  if (m_list.Count() == 0) return spec;
  AddQualifierEntries(*spec, m_list);
  AddEntries(*spec, m_studyId, m_list);
  // Header kinds 1 and 2 stand for a study opened from another one, so only they get a row that
  // leads back.
  if (m_list.headerKind != 0) {
    const int32_t slot = AddCommand(Translate("Return"), MEAS_MAIL_LEAVE_SUBSTUDY, 0, kReturnParam, FUNC_FLAG_OFF);
    if (slot >= 0) spec->AddElement(new HMenuCmdItemSpec(slot));
  }
  return spec;
}

void HMeasMenuBuilder::AddScopeEntry() {
  HMeasMenuFuncPackage& pool = HMeasMenuFuncPackage::Instance();
  // With all slots used, the index below would lie past the last menu slot.
  if (pool.UsedSlots() >= HMeasMenuFuncPackage::kMenuSlots) return;
  HFuncItem item = ParameterItem(Translate("PW Scope"), MEAS_MAIL_PW_SCOPE, MEAS_MAIL_PW_SCOPE_CHANGED);
  // Written at the first free index without counting it as used. Call this after the menu is
  // built, since the next AddSlot writes over it.
  pool.SetItem(item, pool.UsedSlots());
}

int32_t RegisterResultEntry() {
  HMeasMenuFuncPackage& pool = HMeasMenuFuncPackage::Instance();
  // Repeated calls find the item registered before and return the same id. The kind and the second
  // mail are compared as well, because the query mail alone does not identify the switch.
  if (const HFuncItem* kept = pool.FindItemByMail(MEAS_MAIL_PARAM_QUERY, 0);

      kept && kept->kind == kParameterKind && kept->stateMail == MEAS_MAIL_RESULT_SWITCHED)
    return kept->id;
  HFuncItem item = ParameterItem(Translate("Result"), MEAS_MAIL_PARAM_QUERY, MEAS_MAIL_RESULT_SWITCHED, MEAS_PARAM_QUERY_OP);
  // AddItem rather than AddSlot, which keeps the item out of the slots that each menu build fills
  // afresh.
  return pool.AddItem(item);
}

std::unique_ptr<HMenuElemSpec> BuildStudyMenu(int32_t studyId, const HMeasStudyDefEx* study,
                                              const HMeasMenuItemList& list, uint32_t modeMask, bool application) {
  // The builder refers to the caller's list without copying it and is gone when this function
  // returns.
  const std::unique_ptr<HMeasMenuBuilder> builder =
      application ? std::make_unique<HMeasMenuBuilder>(studyId, study, list, modeMask)
                  : std::make_unique<HCaliperMeasMenuBuilder>(studyId, study, list, modeMask);
  return builder->BuildSpec();
}

int32_t OwnPackageOfExamMode(int32_t examModeId) {
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  const int32_t category = presets ? presets->QueryExamModeConfig(examModeId) : -1;
  if (category < 0) return -1;
  // An obstetric exam measures with the OB package of the animal's species.
  constexpr int32_t kObstetricCategory = 1;
  if (category == kObstetricCategory) {
    const int32_t species = HMeasParamMng::GetInstance()->GetSpecies();
    // Species 2 gives package 12; a code outside 0 to 5 falls back to package 10.
    return kFirstSpeciesObPackage + (species >= 0 && species < kSpeciesCount ? species : 0);
  }
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  // The image side's mapping comes first; the fixed default of the category serves only when there
  // is no image side.
  return image ? image->MapPackageCode(category) : GetDefaultPackageOfCategory(category);
}

bool IsObPackageOfAnotherSpecies(int32_t packageId) {
  // Packages outside 10 to 15 belong to no species, so the answer for them is false. With species
  // 2, package 12 also gives false and package 10 gives true.
  if (packageId < kFirstSpeciesObPackage || packageId >= kFirstSpeciesObPackage + kSpeciesCount) return false;
  const int32_t species = HMeasParamMng::GetInstance()->GetSpecies();
  return packageId != kFirstSpeciesObPackage + species;
}

int32_t DefaultPackageFor(int32_t kind, int32_t examModeId) {
  HMeasPackIterator it(examModeId, kind == 1 ? kCategoryApplication : kCategoryCaliper, false);
  // Caliper packages have no own one: -1 keeps ownOffered false, so the choice is between the
  // marked and the first package.
  const int32_t own = kind == 1 ? OwnPackageOfExamMode(examModeId) : -1;
  int32_t first = -1, marked = -1;
  bool ownOffered = false;
  while (it.Next()) {
    const HMeasPackDefEx* package = it.GetPackDef();
    if (!package) continue;
    if (first < 0) first = package->GetId();
    // No break here, so a later default replaces an earlier one.
    if (it.IsDefault()) marked = package->GetId();
    ownOffered = ownOffered || package->GetId() == own;
  }
  // For packages 3, 12 and 7 with 7 marked, the answer is 7. With none marked, an own package of
  // 12 gives 12, while an own package of 15, which is not offered, gives 3.
  if (marked >= 0) return marked;
  return ownOffered ? own : first;
}
