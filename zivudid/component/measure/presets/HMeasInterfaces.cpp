/*
 * Keeps the holders through which the measurement code reaches the image, patient and preset
 * sides, and supplies built-in bodies for parts of those interfaces. The store-backed preset
 * methods keep no data of their own: they send a code or a pointer through Send to a store object
 * and cast its answer back. The free functions look a holder up at the time of the call and have
 * an answer ready when nothing is installed. State kept here besides the holders is the default
 * factory maker and the patient species.
 */
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

#include <atomic>
#include <iterator>

#include "src/kernel/HObject.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/Maintenance/HMaintMails.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/presets/HObFormulaPreSvr.h"
#include "zivudid/component/report/presets/HReportCustomStudies.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "zivudid/framework/commontool/HTranslate.h"

// Each holder is a function-local static, built at the first call, so code running during another
// unit's static initialisation still finds it constructed.
#define HOLDER(Type, Name)            \
  HInterfaceHolder<Type>& Name() {    \
    static HInterfaceHolder<Type> h;  \
    return h;                         \
  }
HOLDER(HMeasImgInterface, GetMeasImgInterfaceHolder)
HOLDER(HShapeDrawerInterface, GetShapeDrawerInterfaceHolder)
HOLDER(HMeasPatientInfoAccessor, GetMeasDataSourceHolder)
HOLDER(HMeasPatientInterface, GetMeasPatientInterfaceHolder)
HOLDER(HMeasPresetInfoAccessor, GetMeasPresetInfoAccessorHolder)
HOLDER(HMeasSerialOutput, GetMeasSerialOutputHolder)
#undef HOLDER

HMeasFactoryHolder& GetMeasFactoryHolder() {
  static HMeasFactoryHolder h;
  return h;
}

namespace {
// Handed out by reference so that the setter and InstallDefaultIfEmpty work on the same pointer;
// null until a maker is set.
HMeasFactoryHolder::Maker& DefaultFactoryMaker() {
  static HMeasFactoryHolder::Maker maker = nullptr;
  return maker;
}
}  // namespace

void HMeasFactoryHolder::SetDefaultMaker(Maker maker) { DefaultFactoryMaker() = maker; }

// A factory already installed wins. Without a default maker the holder stays empty, so
// SetDefaultMaker has to come first.
void HMeasFactoryHolder::InstallDefaultIfEmpty() {
  if (!Has() && DefaultFactoryMaker()) Install(DefaultFactoryMaker()());
}

void DestroyMeasImgInterfaceHolder() { GetMeasImgInterfaceHolder().DeleteHeld(); }

namespace {
// As the measurement parameters start: a dog.
std::atomic<int32_t> g_patientSpecies{0};
}  // namespace

// This stored species is separate from the one the patient accessor reports: GetSpeciesGestation
// reads this value, while the definition filter below asks the accessor.
void SetMeasPatientSpecies(int32_t species) { g_patientSpecies = species; }
int32_t GetMeasPatientSpecies() { return g_patientSpecies; }

// Only a known mismatch hides a definition. Composite definitions pass at once, and so does a
// category tied to no species or a patient whose species is unknown. A definition for species 1 is
// refused for a patient of species 0 but accepted when the patient's species is -1.
bool IsDefinitionForPatientSpecies(const HMeasKeyedDef& def) {
  if (dynamic_cast<const HMeasCompositeOpDef*>(&def)) return true;
  const int32_t species = SpeciesOfCategory(def.GetProperty(MEAS_PROP_PACKAGE));
  if (species < 0) return true;
  const int32_t patientSpecies = SpeciesOfMeasDefinitions();
  return patientSpecies < 0 || patientSpecies == species;
}

// The -1 given without a patient accessor makes the filter above let everything through.
int32_t SpeciesOfMeasDefinitions() {
  HMeasPatientInfoAccessor* patient = GetMeasDataSourceHolder().Get();
  return patient ? patient->GetPatientSpecies() : -1;
}

// The question looks the holder up each time it is asked, so a patient interface installed or
// replaced later is the one used. With none installed, the exam date counts as missing.
void AskGACalculatorThroughPatientInterface() {
  SetMeasPatientQuestion([] {
    HMeasPatientInterface* p = GetMeasPatientInterfaceHolder().Get();
    return p ? p->IsExamDateMissing() : true;
  });
}

// The template the accessor names for the exam mode comes first, then the shipped one if the store
// lists it, then the first in the list. The result is empty when there is no accessor or no
// template at all.
std::string ExamReportTemplateId(int32_t examModeId) {
  HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get();
  if (!a) return {};
  std::string id;
  a->GetExamReportTemplateId(examModeId, id);
  if (!id.empty()) return id;
  HReportTemplateList all;
  a->GetReportTemplates(all);
  // An exam mode that names none uses its shipped template while the store
  // holds it.
  const std::string shipped = DefaultReportTemplateKey(examModeId);
  for (const HReportTemplate* t : all)
    if (!shipped.empty() && t->id == shipped) id = shipped;
  if (id.empty() && !all.empty()) id = all.front()->id;
  // The list is given up only after id holds its own copy of the text; no template pointer may be
  // used past this call.
  DeleteReportTemplates(all);
  return id;
}

// The text stays as it was when no template is found, so the caller can put a fallback in it
// beforehand.
void GetExamReportTemplateName(std::string& text, int32_t examModeId) {
  HMeasPresetInfoAccessor* a = GetMeasPresetInfoAccessorHolder().Get();
  if (!a) return;
  // -1 stands for the exam mode in the configuration value, whose low 16 bits hold the id:
  // 0x0002001F gives 31.
  if (examModeId == -1) examModeId = a->QueryExamModeConfigValue() & 0xFFFF;
  const std::string id = ExamReportTemplateId(examModeId);
  if (!id.empty()) text = id;
}

// ---------------------------------------------------- preset forwards

namespace {
constexpr int32_t kMeasOptionStoreId = MEAS_OPTION_STORE_ID;
constexpr int32_t kObFormulaStoreId = OB_FORMULA_STORE_ID;
constexpr int32_t kObTableStoreId = OB_TABLE_STORE_ID;
}  // namespace

int32_t HMeasPresetInfoAccessor::GetLanguage() {
  // The locale store (object 268): its language field (parameter 24).
  return static_cast<int32_t>(Send(268, 24065, 24, 0));
}

// The sender is a temporary object that lives for this one call. Pointers travel as plain
// integers, so the mail code alone tells the receiver what type lies behind them: a method's cast
// and its mail code have to be changed together.
intptr_t HMeasPresetInfoAccessor::Send(int32_t object, int32_t mail, uint16_t param, intptr_t data) {
  HObject sender;
  return sender.SendMail(object, mail, param, data);
}

namespace {
// The exam mode travels in a 16-bit parameter, so it must lie within 0 to 65535; 65537 would
// arrive as 1.
int32_t ToExamModeStore(int32_t mail, int32_t examMode, HPWAutoTraceParameterData* record) {
  HObject sender;
  // The exam-mode server manager routes the record to the exam mode named
  // in the parameter.
  const intptr_t answer =
      sender.SendMail(EXAM_MODE_MANAGER_ID, mail, static_cast<uint16_t>(examMode), reinterpret_cast<intptr_t>(record));
  // Negative answers count as failure too, so callers see just 1 or 0.
  return answer > 0 ? 1 : 0;
}
}  // namespace

int32_t HMeasPresetInfoAccessor::SetPWParameters(int32_t examMode, HPWAutoTraceParameterData* record) {
  return ToExamModeStore(PW_MAIL_STORE_PRESET, examMode, record);
}

int32_t HMeasPresetInfoAccessor::GetPWParameters(int32_t examMode, HPWAutoTraceParameterData* record) {
  return ToExamModeStore(PW_MAIL_FETCH_PRESET, examMode, record);
}

// The option code goes in the data and the value comes back as the mail's answer, unlike the
// overload further down, which passes a whole record by pointer.
int32_t HMeasPresetInfoAccessor::GetMeasOption(int32_t code) {
  return static_cast<int32_t>(Send(kMeasOptionStoreId, MEAS_PRESET_MAIL_GET_DATA, 0, code));
}

// An answer of 0 comes back as a null pointer, here and in the two exam-mode lookups below, so the
// caller has to test it before use.
HReportTemplate* HMeasPresetInfoAccessor::FindReportTemplate(const std::string& name) {
  return reinterpret_cast<HReportTemplate*>(
      Send(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_OF_KEY, 0, reinterpret_cast<intptr_t>(&name)));
}
HReportTemplate* HMeasPresetInfoAccessor::GetExamReportTemplate() {
  return reinterpret_cast<HReportTemplate*>(Send(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_EXAM_MODE, 0, 0));
}
const HReportTemplate* HMeasPresetInfoAccessor::FindExamReportTemplate() {
  return reinterpret_cast<const HReportTemplate*>(
      Send(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_FIND_EXAM_MODE, 0, 0));
}
void HMeasPresetInfoAccessor::GetReportTemplatesWithImt(HReportTemplateList& list) {
  Send(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_WORKING, 1, reinterpret_cast<intptr_t>(&list));
}
bool HMeasPresetInfoAccessor::HasReportTemplate(const std::string& name) {
  return Send(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_HAS, 0, reinterpret_cast<intptr_t>(&name)) != 0;
}
void HMeasPresetInfoAccessor::GetReportCustomStudies(HReportItemManager* data) {
  Send(REPORT_CUSTOM_STUDY_STORE_ID, RPT_CUSTOM_STUDY_MAIL_GET, 0, reinterpret_cast<intptr_t>(data));
}
void HMeasPresetInfoAccessor::SaveReportCustomStudies(HReportItemManager* data) {
  Send(REPORT_CUSTOM_STUDY_STORE_ID, RPT_CUSTOM_STUDY_MAIL_SET, 0, reinterpret_cast<intptr_t>(data));
}

bool HMeasPresetInfoAccessor::IsMeasOption31Set() { return Send(kMeasOptionStoreId, MEAS_OPTION_MAIL_FLAG31, 0, 31) != 0; }

namespace {
// The unit families the user picks a unit for, with their option codes.
const std::pair<int32_t, int32_t> kUnitFamilies[] = {{3000, 10}, {2000, 11},  {6000, 12}, {10000, 13},
                                                     {5000, 14}, {17000, 15}, {15000, 16}};
}  // namespace

// A negative species leaves the caller's pair untouched.
void HMeasPresetInfoAccessor::GetSpeciesGestation(std::pair<int32_t, int32_t>& pair) {
  const int32_t species = GetMeasPatientSpecies();
  if (species >= 0) pair = {species, GestationDaysForSpecies(species)};
}

// A family in the table gives the unit stored under its option code: 3000 asks for option 10. A
// base unit outside the table, such as 4000, comes back unchanged and no mail is sent.
int32_t HMeasPresetInfoAccessor::GetPreferredUnit(int32_t baseUnit) {
  for (auto [base, code] : kUnitFamilies)
    if (base == baseUnit) return GetMeasOption(code);
  return baseUnit;
}

// Reads the same table as GetPreferredUnit, so it is true exactly for the base units whose choice
// that method takes from the store.
bool HMeasPresetInfoAccessor::HasUnitChoice(int32_t baseUnit) {
  for (auto [base, code] : kUnitFamilies)
    if (base == baseUnit) return true;
  return false;
}

void HMeasPresetInfoAccessor::GetMeasOption(MeasOptionRecord* out) {
  Send(kMeasOptionStoreId, MEAS_OPTION_MAIL_COPY, 0, reinterpret_cast<intptr_t>(out));
}
void HMeasPresetInfoAccessor::SetMeasOption(const MeasOptionRecord* in) {
  Send(kMeasOptionStoreId, MEAS_PRESET_MAIL_PUT_DATA, 0, reinterpret_cast<intptr_t>(in));
}

// Each use defines a getter and setter pair that differs from the others in its mail codes. Only a
// bare slot pointer is sent, with no count, so the caller's buffer must have the size the formula
// store works with.
#define OB_LIST(Get, Set, GetMail, SetMail)                                                                  \
  int32_t HMeasPresetInfoAccessor::Get(ObFormulaSlot* out) {                                             \
    return static_cast<int32_t>(Send(kObFormulaStoreId, GetMail, 0, reinterpret_cast<intptr_t>(out)));     \
  }                                                                                                        \
  void HMeasPresetInfoAccessor::Set(const ObFormulaSlot* in) {                                           \
    Send(kObFormulaStoreId, SetMail, 0, reinterpret_cast<intptr_t>(in));                                   \
  }
OB_LIST(GetObGAFormulaList, SetObGAFormulaList, OB_FORMULA_MAIL_GET_GA, OB_FORMULA_MAIL_SET_GA)
OB_LIST(GetObFGFormulaList, SetObFGFormulaList, OB_FORMULA_MAIL_GET_FG, OB_FORMULA_MAIL_SET_FG)
OB_LIST(GetObFWFormulaList, SetObFWFormulaList, OB_FORMULA_MAIL_GET_FW, OB_FORMULA_MAIL_SET_FW)
#undef OB_LIST

void HMeasPresetInfoAccessor::GetFetalWeightUnitState(int32_t (*out)[2]) {
  Send(kObFormulaStoreId, OB_FORMULA_MAIL_GA_UNIT_CYCLE, 0, reinterpret_cast<intptr_t>(out));
}
int32_t HMeasPresetInfoAccessor::GetFetalWeightUnit() {
  return static_cast<int32_t>(Send(kObFormulaStoreId, OB_FORMULA_MAIL_GET_FW_UNIT, 0, 0));
}
void HMeasPresetInfoAccessor::SetFetalWeightUnit(int32_t unit) {
  Send(kObFormulaStoreId, OB_FORMULA_MAIL_SET_FW_UNIT, 0, unit);
}
// The answer is cut to 16 bits here and in the two methods below, so 65535 would be returned as
// -1.
int16_t HMeasPresetInfoAccessor::GetObGAAuthor(int32_t itemId) {
  return static_cast<int16_t>(Send(kObFormulaStoreId, OB_FORMULA_MAIL_GA_FORMULA, 0, itemId));
}
int16_t HMeasPresetInfoAccessor::GetObFGAuthor(int32_t itemId) {
  return static_cast<int16_t>(Send(kObFormulaStoreId, OB_FORMULA_MAIL_FG_FORMULA, 0, itemId));
}
int16_t HMeasPresetInfoAccessor::GetObFWAuthor(int32_t itemId) {
  return static_cast<int16_t>(Send(kObFormulaStoreId, OB_FORMULA_MAIL_FW_FORMULA, 0, itemId));
}
bool HMeasPresetInfoAccessor::IsObFWItemEnabled(int32_t itemId) {
  return Send(kObFormulaStoreId, OB_FORMULA_MAIL_FW_ENABLED, 0, itemId) != 0;
}
bool HMeasPresetInfoAccessor::IsObFGItemEnabled(int32_t itemId) {
  return Send(kObFormulaStoreId, OB_FORMULA_MAIL_FG_ENABLED, 0, itemId) != 0;
}
// The new state travels in the parameter and the item in the data, since one mail has to carry
// both.
void HMeasPresetInfoAccessor::SetObFGItemEnabled(int32_t itemId, bool on) {
  Send(kObFormulaStoreId, OB_FORMULA_MAIL_SET_FG_ENABLED, on ? 1 : 0, itemId);
}

// Adding, changing and removing share one mail code, and the parameter picks the edit. It also
// settles the type behind the pointer: a whole table for add and change, a removal key for remove.
void HMeasPresetInfoAccessor::AddCustomObTable(const HCustomObTable* table) {
  Send(kObTableStoreId, OB_MAIL_EDIT_TABLE, OB_EDIT_ADD, reinterpret_cast<intptr_t>(table));
}
void HMeasPresetInfoAccessor::UpdateCustomObTable(const HCustomObTable* table) {
  Send(kObTableStoreId, OB_MAIL_EDIT_TABLE, OB_EDIT_CHANGE, reinterpret_cast<intptr_t>(table));
}
void HMeasPresetInfoAccessor::DeleteCustomObTable(const HObTablePartRemoval* key) {
  Send(kObTableStoreId, OB_MAIL_EDIT_TABLE, OB_EDIT_REMOVE_PART, reinterpret_cast<intptr_t>(key));
}
// The caller gets a pointer to the vector rather than a copy made here, and null when the answer
// is 0. It is const: edits go through the three methods above.
const std::vector<HCustomObTable>* HMeasPresetInfoAccessor::GetCustomObTables() {
  return reinterpret_cast<const std::vector<HCustomObTable>*>(Send(kObTableStoreId, OB_MAIL_GET_TABLES, 0, 0));
}
const std::vector<HCustomObFormulaInfo>* HMeasPresetInfoAccessor::GetObTableRecords() {
  return reinterpret_cast<const std::vector<HCustomObFormulaInfo>*>(Send(kObTableStoreId, OB_MAIL_GET_FORMULAS, 0, 0));
}
void HMeasPresetInfoAccessor::SetObTableRecords(const std::vector<HCustomObFormulaInfo>* in) {
  Send(kObTableStoreId, OB_MAIL_SET_FORMULAS, 0, reinterpret_cast<intptr_t>(in));
}

void HMeasPresetInfoAccessor::GetResultWindowPositions(std::vector<HResultWindowPos>* out) {
  Send(RESULT_WINDOW_POS_SERVER_ID, MEAS_MAIL_LOAD_RESULT_POSITIONS, 0, reinterpret_cast<intptr_t>(out));
}
void HMeasPresetInfoAccessor::SaveResultWindowPositions(const std::vector<HResultWindowPos>* in) {
  Send(RESULT_WINDOW_POS_SERVER_ID, MEAS_MAIL_SAVE_RESULT_POSITIONS, 0, reinterpret_cast<intptr_t>(in));
}

int32_t HMeasImgInterface::LayoutCodeOfFormat(intptr_t format) {
  switch (format) {
    case 1: return 5;
    case 2: return 6;
    default: return 4;
  }
}

// The category is the index into the table, so the order of the codes matters: category 3 gives 2
// and category 8 gives 17. Anything outside 0 to 9 gets 9, the same as category 0.
int32_t GetDefaultPackageOfCategory(int32_t category) {
  static constexpr int32_t kCodes[] = {9, 7, 5, 2, 3, 6, 8, 4, 17, 16};
  return category >= 0 && category < static_cast<int32_t>(std::size(kCodes)) ? kCodes[category] : 9;
}

// These are the same five numbers GetExamModeName has names for; a mode added to one of them has
// to be added to the other.
bool IsSpecialCategory(int32_t value) { return value == 22 || (value >= 31 && value <= 34); }

int32_t HMeasImgInterface::MapPackageCode(int32_t code) { return GetDefaultPackageOfCategory(code); }

const char* EmergencyTemplateOfExamMode(int32_t examModeId) {
  static HMeasImgInterface builtIn;
  HMeasImgInterface* images = GetMeasImgInterfaceHolder().Get();
  // Without an installed image interface the built-in one answers, so the emergency names can be
  // found even then.
  const char* name = (images ? images : &builtIn)->GetExamModeName(examModeId);
  if (!name) return nullptr;
  // The factory Vascular exam mode bears one of the emergency ids: it is an
  // exam of its own application, whose report lists what was measured, and
  // its template stays the user's to choose.
  constexpr int32_t kEmergencyApplication = 9;
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  const int32_t application = presets ? presets->QueryExamModeConfig(examModeId) : -1;
  // An unknown application, as when no preset accessor is installed, does not block the name. Exam
  // mode 33 gives EM_VAS under application 9 or an unknown one, and null under application 4.
  return application < 0 || application == kEmergencyApplication ? name : nullptr;
}

// The names are string literals, so the pointer stays valid and must not be freed; an id outside
// the list gives null.
const char* HMeasImgInterface::GetExamModeName(int32_t examModeId) {
  switch (examModeId) {
    case 22: return "EM_FAST";
    case 31: return "EM_ABD";
    case 32: return "EM_OB";
    case 33: return "EM_VAS";
    case 34: return "EM_SF";
    default: return nullptr;
  }
}

HMeasImgInterface::DisplayLayout HMeasImgInterface::GetDisplayLayout() {
  DisplayLayout layout;
  // Bit 0 stands for 2D, bit 1 for M and bit 3 for PW; bit 2 is not looked at. A mask of 9 sets
  // the image count and pw but not m. Without bit 0, images2D keeps its default.
  const uint32_t kinds = GetAreaKindMask();
  if (kinds & 1u) layout.images2D = GetImageAreaCount();
  layout.m = (kinds & (1u << 1)) != 0;
  layout.pw = (kinds & (1u << 3)) != 0;
  return layout;
}

std::string HMeasPatientInfoAccessor::GetFetusLetter(int32_t fetus) {
  // Fetus 1 is A and 15 is O; other numbers have no letter.
  if (fetus < 1 || fetus > 15) return {};
  return std::string(1, static_cast<char>('A' + fetus - 1));
}

std::string HMeasPatientInfoAccessor::GetFetusName(int32_t fetus) {
  const std::string letter = GetFetusLetter(fetus);
  // Without a letter the name stays empty too, so no bare label appears; fetus 2 gives the
  // translated word followed by B.
  return letter.empty() ? letter : std::string(Translate("Fetus")) + " " + letter;
}

void HMeasPresetInfoAccessor::GetConfigLibMap(std::map<int32_t, std::string>& map) {
  std::vector<std::pair<int32_t, std::string>> list;
  GetConfigLibList(list);
  map.clear();
  // When an id occurs twice in the list, the later name replaces the earlier one. The names can be
  // moved because the list is local.
  for (auto& [id, name] : list) map[id] = std::move(name);
}

bool ModelConfigFlag() {
  HObject asker;
  // Any answer but 0 counts as set, a negative one included, unlike in ToExamModeStore.
  return asker.SendMail(MAINTENANCE_SERVER_ID, MAINT_MAIL_MODEL_FLAG, MAINT_QUERY_PARAM, 0) != 0;
}

std::string HMeasPatientInfoAccessor::GetSexText(int32_t code) {
  // The sex code is the index here, so the order is fixed: code 2 must stay Male_Vet_neutered, and
  // a text put in the middle would shift the codes after it.
  static const char* const texts[] = {"Male_Vet", "Female_Vet", "Male_Vet_neutered", "Female_Vet_neutered", "Unknown"};
  if (code < 0 || code >= static_cast<int32_t>(std::size(texts))) return Translate("");
  return Translate(texts[code]);
}

void HMeasPatientInfoAccessor::NotifyItemsChanged(const std::vector<int32_t>& itemIds) {
  HObject sender;
  // Only the address of the caller's list is sent, so a receiver that needs the ids later has to
  // copy them.
  sender.SendMail(kMeasPatientAppObjectId, MEAS_MAIL_ITEMS_CHANGED, 0, reinterpret_cast<intptr_t>(&itemIds));
}

// The kind is changed in place for this one item; for other items the caller's value stands.
void AdjustValueKindForRAP(int32_t itemId, int32_t& valueKind) {
  constexpr int32_t kRapItem = 113310, kRapKind = 1051;
  if (itemId == kRapItem) valueKind = kRapKind;
}

HPWAutoTraceSegment MakeAutoTraceSegment(bool valid, bool measured, int32_t startColumn, int32_t endColumn,
                                         int32_t side, bool peakVelocity) {
  HPWAutoTraceSegment segment;
  // A refused segment comes back as its default members leave it. Equal start and end columns are
  // accepted and give a sample count of 0.
  if (!valid || startColumn < 0 || endColumn < startColumn) return segment;
  const int32_t kind = side == 2 || side == 3 ? side : 1;
  segment.valid = 1;
  segment.start.column = startColumn;
  segment.end.column = endColumn;
  segment.drawCurve = measured ? 1 : 0;
  // The end column is not counted: columns 40 to 100 give 60 samples.
  segment.sampleCount = endColumn - startColumn;
  // For the peak velocity, side 3 falls back to kind 1 and side 2 keeps its own; otherwise sides 2
  // and 3 both keep theirs. Sides other than 2 and 3 are kind 1 either way.
  segment.envelopeKind = peakVelocity ? (kind == 2 ? 2 : 1) : kind;
  return segment;
}
