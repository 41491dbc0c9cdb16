/*
 * Builds the DICOM datasets of an exam's pictures and cines and hands them on or writes them to
 * files. A request enters through MakeInstance, PrepareSingleImageNode or PrepareImageNodes, and
 * RouteToSender gives it to a sender from the installed factory, so without a factory nothing is
 * made. MakeImageDataset joins the patient, study, series and worklist attributes with the image
 * attributes and pixels. The study and series builders copy their UIDs from the context, so
 * MakeExamUids has to run before them. The cine hooks are process-wide atomics shared by all
 * threads.
 */
#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDcmAppFactory.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomFileSenders.h"
#include "zivudid/peripheral/file/HFileText.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileShareData.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/imaging/image/HUsRegion.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace HDicomExamAttributes {

// Joins the parts that have text with a caret and cuts the result to 64 bytes.
std::string PersonName(const std::string& family, const std::string& given, const std::string& middle) {
  std::string name;
  for (const std::string* part : {&family, &given, &middle}) {
    if (part->empty()) continue;
    if (!name.empty()) name += '^';
    name += *part;
  }
  if (name.size() <= 64) return name;
  // Cut after the last whole character that fits: half a two-byte
  // character would make the rest of the value unreadable in its set.
  size_t kept = 0;
  // Steps by whole characters; a CharSize of zero or less ends the walk, so a broken byte sequence
  // cannot loop forever. With 63 bytes kept and a two-byte character next, 65 is over the limit
  // and the name ends at 63.
  for (int step; kept < name.size() && (step = CharSize(name.c_str() + kept)) > 0 && kept + size_t(step) <= 64;)
    kept += size_t(step);
  name.resize(kept);
  return name;
}

// Writes at least three digits and a unit letter: 45 with unit 21002 gives "045M", and a unit
// other than the three listed counts as years. A value below 1 becomes "000". When the result is
// longer than capacity, as "1000Y" is for 4, it answers false and leaves text as it was.
bool FormatAgeString(int32_t value, int32_t unit, std::string& text, size_t capacity) {
  const char letter = unit == 21000 ? 'D' : unit == 21001 ? 'W' : unit == 21002 ? 'M' : 'Y';
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%.3d%c", value < 1 ? 0 : value, letter);
  if (std::strlen(buffer) > capacity) return false;
  text = buffer;
  return true;
}

// One decimal place, so 72.54 gives "72.5". A negative value means nothing is recorded and gives
// an empty string.
std::string FormatDecimalString(float value) {
  if (value < 0) return {};
  char buffer[32];
  // A huge float is cut by snprintf to 31 characters, which is still over 16, so it ends up empty
  // and not as a wrong number.
  std::snprintf(buffer, sizeof(buffer), "%.1f", static_cast<double>(value));
  // A decimal string holds at most 16 characters.
  return std::strlen(buffer) <= 16 ? buffer : "";
}

// Gives eight digits with leading zeros: 7 March 2024 becomes "20240307". An invalid date leaves
// text untouched.
bool FormatDicomDate(HDate day, std::string& text) {
  if (!day.IsValid()) return false;
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.4d%.2d%.2d", day.GetYear(), day.GetMonth(), day.GetDay());
  text = buffer;
  return true;
}

// Gives six digits without a fraction: 9:05:07 becomes "090507". An invalid time leaves text
// untouched.
bool FormatDicomTime(HTime at, std::string& text) {
  if (!at.IsValid()) return false;
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.2d%.2d%.2d", at.GetHour(), at.GetMinute(), at.GetSecond());
  text = buffer;
  return true;
}

// Sets both outputs or neither: they are formatted into locals first, so a caller's strings
// survive a failure. Zero or a negative count of milliseconds stands for no date.
bool FormatDicomDateTime(int64_t ms, std::string& date, std::string& time) {
  if (ms <= 0) return false;
  HDateTime dt;
  MsToDateTime(ms, dt);
  std::string day, at;
  if (!FormatDicomDate(dt.date, day) || !FormatDicomTime(dt.time, at)) return false;
  date = std::move(day);
  time = std::move(at);
  return true;
}

// The breaks are dropped with nothing put in their place, so two lines "A" and "B" become "AB".
std::string StripLineBreaks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

namespace {
// root.<kind>.<date-time>.<index>: the same exam row always gives the same
// UID; a root too long for it gets a fresh one.
std::string RowUid(int32_t kind, int64_t ms, int32_t index) {
  // Negative numbers become 0 because a UID may hold just digits and dots. Kind 71, time
  // 1700000000000 and index 3 give the root followed by ".71.1700000000000.3".
  const std::string uid = DcmUID::GetRoot() + "." + std::to_string(kind) + "." + std::to_string(ms < 0 ? 0 : ms) +
                          "." + std::to_string(index < 0 ? 0 : index);
  if (uid.size() <= 64 && DcmCodeToolkit::IsUIDText(uid)) return uid;
  // Room for the 64 characters of the longest UID and the terminator. A UID made here differs from
  // call to call, so the exam's instances share it only through the context that stores it.
  char buffer[65];
  return DcmUID::GenerateUID(buffer);
}
}  // namespace

// Fills in just the UIDs that are still empty, so a second call on the same context changes
// nothing and a UID set by the caller wins.
void MakeExamUids(HDicomExamContext& c) {
  const HPatientRecord& r = c.record;
  // An exam taken from the worklist belongs to the study the server
  // scheduled, so that its images join that study there.
  if (c.studyUid.empty() && r.series->TAG_IsFromWorklist == 1 && DcmCodeToolkit::IsUIDText(r.study->TAG_StudyID))
    c.studyUid = r.study->TAG_StudyID;
  // Kinds 71 and 72 keep the study's and the series' UIDs apart even when both rows have the same
  // time and index.
  if (c.studyUid.empty()) c.studyUid = RowUid(71, r.study->TAG_StudyDateTime, r.study->TAG_StudyIndex);
  // A valid UID in the series record is used whether or not the exam came from the worklist;
  // otherwise one is derived from the row.
  if (c.seriesUid.empty())
    c.seriesUid = DcmCodeToolkit::IsUIDText(r.series->TAG_SeriesInstanceUID)
                      ? r.series->TAG_SeriesInstanceUID
                      : RowUid(72, r.series->TAG_SeriesDateTime, r.series->TAG_SeriesIndex);
}

// Answers false for an impossible birth date, before anything is put in the dataset. A birth value
// below 1 means unknown and gives an empty element.
bool BuildPatientAttributes(DcmDataset& ds, const HDicomExamContext& c) {
  const HPatientBasicRecord& b = c.record.basic.fields;
  std::string birth;
  if (b.TAG_Birth >= 1) {
    // The date is packed with the year in the upper 16 bits, then 8 bits each for month and day:
    // 0x07C60503 is year 1990, month 5, day 3 and gives "19900503".
    const int32_t y = (b.TAG_Birth >> 16) & 0xFFFF, m = (b.TAG_Birth >> 8) & 0xFF, d = b.TAG_Birth & 0xFF;
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%.4d%.2d%.2d", y, m, d);
    birth = buffer;
  }
  ds.PutString(0x0010, 0x0010, PersonName(b.TAG_PatientsLastName, b.TAG_PatientsFirstName, b.TAG_PatientsMiName).c_str());
  ds.PutString(0x0010, 0x0020, b.TAG_PatientID.c_str());
  ds.PutString(0x0010, 0x0030, birth.c_str());
  ds.PutString(0x0010, 0x0040, SexToDicomLetter(b.TAG_PatientsSex));
  // Neutered is said only when the record knows it: a plain male or female
  // may or may not be altered.
  if (*SexToDicomNeutered(b.TAG_PatientsSex)) ds.PutString(0x0010, 0x2203, SexToDicomNeutered(b.TAG_PatientsSex));
  // Other Patient IDs is retired: written only when the record has one.
  if (!b.TAG_OtherPatientID.empty()) ds.PutString(0x0010, 0x1000, b.TAG_OtherPatientID.c_str());
  // Veterinary patients: the responsible person is the animal's host.
  // A responsible person needs the role beside it, or a reader cannot tell
  // an owner from a guardian.
  if (!b.TAG_AnimalHost.empty()) {
    ds.PutString(0x0010, 0x2297, b.TAG_AnimalHost.c_str());
    ds.PutString(0x0010, 0x2298, "OWNER");
  }
  // Has to follow the neutered state and the host above, because it adds an empty 0010,2203 or
  // 0010,2297 when it finds none there.
  AddSpeciesAttributes(ds, b);
  return true;
}

// The species number is the index into the table, so the rows must stay in the record's order: 0
// is the dog, 4 the sheep. A number outside the table answers false and leaves code unchanged.
bool SpeciesCode(int32_t species, HDicomCode& code) {
  // SNOMED CT, as the animal taxonomy context group lists them; "Other"
  // names no animal, so it has a description and no code.
  static const HDicomCode kCodes[] = {{"448771007", "SCT", "Canis lupus familiaris (domestic dog)"},
                                      {"448169003", "SCT", "Felis catus (domestic cat)"},
                                      {"35354009", "SCT", "Equus caballus (domestic horse)"},
                                      {"34618005", "SCT", "Bos taurus (domestic cow)"},
                                      {"125099002", "SCT", "Ovis aries (domestic sheep)"}};
  if (species < 0 || species >= int32_t(std::size(kCodes))) return false;
  code = kCodes[species];
  return true;
}

// Answers whether the record names an animal at all, which AddSpeciesAttributes uses to leave a
// human patient without veterinary elements.
bool AddSpecies(DcmItem& ds, const HPatientBasicRecord& b) {
  // Species 5 is "Other"; below 0 the record names no animal.
  if (b.TAG_AnimalSpecies < 0 || b.TAG_AnimalSpecies > 5) return false;
  HDicomCode code;
  // For species 5 the lookup fails, so the description becomes "Other" and the code sequence is
  // left out.
  const bool coded = SpeciesCode(b.TAG_AnimalSpecies, code);
  ds.PutString(0x0010, 0x2201, coded ? code.meaning : "Other");
  if (coded) {
    DcmItem* item = AddItem(AddSequence(ds, 0x0010, 0x2202));
    item->PutString(0x0008, 0x0100, code.value);
    item->PutString(0x0008, 0x0102, code.scheme);
    item->PutString(0x0008, 0x0104, code.meaning);
  }
  return true;
}

// Adds elements just for an animal. Apart from the breed, they are put only where the dataset has
// none yet, so values written earlier stay.
void AddSpeciesAttributes(DcmItem& ds, const HPatientBasicRecord& b) {
  if (!AddSpecies(ds, b)) return;
  // An animal's patient carries these, empty where the record has nothing:
  // the neutered state, breed, breed registration, responsible person and
  // organisation.
  if (!ds.FindElement(0x0010, 0x2203)) ds.PutString(0x0010, 0x2203, "");
  ds.PutString(0x0010, 0x2292, b.TAG_AnimalBreed.c_str());
  if (!ds.FindElement(0x0010, 0x2293)) AddSequence(ds, 0x0010, 0x2293);
  if (!ds.FindElement(0x0010, 0x2294)) AddSequence(ds, 0x0010, 0x2294);
  if (!ds.FindElement(0x0010, 0x2297)) ds.PutString(0x0010, 0x2297, "");
  if (!ds.FindElement(0x0010, 0x2299)) ds.PutString(0x0010, 0x2299, "");
}

// Checks the date and age before the first element is put, so a false answer leaves the dataset as
// it was. Apart from the age and what the two helpers add, an element is written even when the
// record has no value for it.
bool BuildStudyAttributes(DcmDataset& ds, const HDicomExamContext& c) {
  const HPatientStudyRecord& s = c.record.study.fields;
  std::string date, time;
  // Both texts also make the study ID further down: "20240307" and "090507" give "240307090507".
  if (!FormatDicomDateTime(s.TAG_StudyDateTime, date, time)) return false;
  std::string age;
  // An age value of -1 means not recorded and is no failure. Capacity 4 is the fixed length of a
  // DICOM age string, so an age of 1000 or more in its unit fails the whole study.
  if (s.TAG_PatientsAgeValue != -1 && !FormatAgeString(s.TAG_PatientsAgeValue, s.TAG_PatientsAgeUnit, age, 4)) return false;
  ds.PutString(0x0008, 0x0020, date.c_str());
  ds.PutString(0x0008, 0x0030, time.c_str());
  ds.PutString(0x0008, 0x0050, s.TAG_Accession.c_str());
  ds.PutString(0x0020, 0x000D, c.studyUid.c_str());
  // The study ID is at most 16 characters: the date and time without the century.
  ds.PutString(0x0020, 0x0010, (date.substr(2) + time).substr(0, 16).c_str());
  if (s.TAG_PatientsAgeValue != -1) ds.PutString(0x0010, 0x1010, age.c_str());
  ds.PutString(0x0008, 0x1030, s.TAG_Discription.c_str());
  // Patient's Size is in metres; the record keeps centimetres (unit 3001).
  ds.PutString(0x0010, 0x1020, s.TAG_Height < 0 ? "" : FormatDecimalString(s.TAG_Height / 100.0f).c_str());
  // A weight below zero means not recorded and comes out empty.
  ds.PutString(0x0010, 0x1030, FormatDecimalString(s.TAG_Weight).c_str());
  ds.PutString(0x0008, 0x0090, s.TAG_RefPhy.c_str());
  ds.PutString(0x0008, 0x0070, c.device.manufacturer.c_str());
  // The institution name may have been entered on several lines, but this kind of DICOM text may
  // not hold line breaks.
  ds.PutString(0x0008, 0x0080, StripLineBreaks(c.device.institution).c_str());
  ds.PutString(0x0008, 0x1010, c.device.stationName.c_str());
  ds.PutString(0x0008, 0x1040, c.device.department.c_str());
  ds.PutString(0x0018, 0x1020, c.device.softwareVersion.c_str());
  ds.PutString(0x0008, 0x1090, c.device.modelName.c_str());
  ds.PutString(0x0018, 0x1000, c.device.serialNumber.c_str());
  AddPhysiciansOfRecord(ds, c.trees);
  AddProcedureCodeSequence(ds, c.trees);
  // The exam is the one performed step the images come from.
  ds.PutString(0x0040, 0x0244, date.c_str());
  ds.PutString(0x0040, 0x0245, time.c_str());
  ds.PutString(0x0040, 0x0254, s.TAG_Discription.c_str());
  return true;
}

// The node decides, not its text: a node without text gives an empty element, and no node gives
// none. Tree keys carry the group in the upper 16 bits and the element in the lower, so 0x00401010
// is 0040,1010.
void AddPhysiciansOfRecord(DcmItem& ds, const HPatientInfoEx& trees) {
  if (trees.series.FindNode(0x00401010, nullptr))
    ds.PutString(0x0008, 0x1048, TreeText(trees.series, 0x00401010, nullptr).c_str());
}

namespace {
// A sequence of the one code item copied from the tree node, put only when
// it has that item: an empty optional sequence makes the object invalid.
void AddCodeSequence(DcmItem& ds, uint16_t group, uint16_t element, const HPersistTree& tree,
                     HPersistTreeNode* source) {
  // Built apart from the dataset and owned here until it proves to have an item; without one it is
  // freed on return and the dataset never sees it.
  auto sequence = std::make_unique<DcmSequenceOfItems>(DcmTag(group, element, EVR_SQ), 0);
  CopyCodeItem(tree, source, sequence.get());
  if (sequence->Card() > 0) ds.Insert(sequence.release(), true);
}
}  // namespace

// A missing node is fine: CopyCodeItem adds nothing for a null source, so no sequence is put.
void AddProcedureCodeSequence(DcmItem& ds, const HPatientInfoEx& trees) {
  AddCodeSequence(ds, 0x0008, 0x1032, trees.series, trees.series.FindNode(0x00321064, nullptr));
}

// True says that the tree has a scheduled step, not that a sequence was added: the step may have
// no code. BuildSeriesAttributes ignores the answer.
bool AddPerformedProtocolCodeSequence(DcmItem& ds, const HPatientInfoEx& trees) {
  HPersistTreeNode* step = trees.series.FindNode(0x00400100, nullptr);
  if (!step) return false;
  AddCodeSequence(ds, 0x0040, 0x0260, trees.series, trees.series.FindNode(0x00400008, step));
  return true;
}

void CopyTreeValue(DcmItem& item, uint16_t group, uint16_t element, const HPersistTree& tree,
                   HPersistTreeNode* under) {
  // The group is widened before the shift, as a group of 0x8000 or more would overflow a plain
  // int. Group 0x0040 and element 0x0007 give the key 0x00400007.
  item.PutString(group, element, TreeText(tree, (int64_t(group) << 16) | element, under).c_str());
}

// Answers false when neither the series nor the study has a usable date; nothing of the series is
// put then.
bool BuildSeriesAttributes(DcmDataset& ds, const HDicomExamContext& c) {
  const HPatientSeriesRecord& s = c.record.series.fields;
  std::string date, time;
  // A series without a time of its own takes the study's.
  if (!FormatDicomDateTime(s.TAG_SeriesDateTime > 0 ? s.TAG_SeriesDateTime : c.record.study->TAG_StudyDateTime, date, time))
    return false;
  ds.PutString(0x0010, 0x4000, s.TAG_Comment.c_str());
  ds.PutString(0x0020, 0x000E, c.seriesUid.c_str());
  ds.PutString(0x0008, 0x0021, date.c_str());
  ds.PutString(0x0008, 0x0031, time.c_str());
  ds.PutString(0x0008, 0x1070, s.TAG_Operator.c_str());
  // The record may have no series number, and the images then go into series "1".
  const std::string number = s.TAG_SeriesNumber.empty() ? "1" : s.TAG_SeriesNumber;
  ds.PutString(0x0020, 0x0011, number.c_str());
  ds.PutString(0x0008, 0x0060, "US");
  ds.PutString(0x0008, 0x1050, s.TAG_PerfPhy.c_str());
  ds.PutString(0x0008, 0x103E, c.record.study->TAG_Discription.c_str());
  ds.PutString(0x0008, 0x1080, s.TAG_AdmDiagnosisDescription.c_str());
  ds.PutString(0x0010, 0x21B0, s.TAG_AdditionalPatientsHistorys.c_str());
  // The protocol name is left out when the toolkit has no text for the exam type.
  if (std::string protocol; HDicomAppToolkit::GetInstance().ExamTypeToText(s.TAG_ExamType, protocol))
    ds.PutString(0x0018, 0x1030, protocol.c_str());
  AddPerformedProtocolCodeSequence(ds, c.trees);
  // The performed procedure step the modality reported for the exam.
  if (!s.TAG_MPPSSOPInstanceUID.empty()) {
    DcmItem* step = AddItem(AddSequence(ds, 0x0008, 0x1111));
    // The SOP class UID of the modality performed procedure step; the instance UID beside it says
    // which step.
    step->PutString(0x0008, 0x1150, "1.2.840.10008.3.1.2.3.3");
    step->PutString(0x0008, 0x1155, s.TAG_MPPSSOPInstanceUID.c_str());
  }
  return true;
}

// Turns the tree's null for a missing value into an empty string, since a std::string must not be
// built from null.
std::string TreeText(const HPersistTree& tree, int64_t tag, HPersistTreeNode* under) {
  const char* t = tree.GetString(tag, under, 0);
  return t ? t : "";
}

// The result is there to be filled in; the sequence belongs to the item it was inserted into, so
// the caller must not delete it.
DcmSequenceOfItems* AddSequence(DcmItem& into, uint16_t group, uint16_t element) {
  auto* sq = new DcmSequenceOfItems(DcmTag(group, element, EVR_SQ), 0);
  into.Insert(sq, true);
  return sq;
}

// As with AddSequence, the item belongs to the sequence it was appended to and is returned just
// for filling in.
DcmItem* AddItem(DcmSequenceOfItems* sq) {
  auto* item = new DcmItem();
  sq->Append(item);
  return item;
}

// Puts a reference to another object, which needs both its class and its instance UID. Null does
// not mean that no sequence was put: with always set, an incomplete reference still leaves an
// empty sequence, for places where the element itself has to be present.
DcmItem* AddReferenceSequence(DcmItem& into, uint16_t group, uint16_t element, const HPersistTree& tree,
                              int64_t tag, bool always) {
  HPersistTreeNode* ref = tree.FindNode(tag, nullptr);
  const std::string cls = ref ? TreeText(tree, 0x00081150, ref) : "", inst = ref ? TreeText(tree, 0x00081155, ref) : "";
  const bool referenced = !cls.empty() && !inst.empty();
  if (!referenced && !always) return nullptr;
  DcmSequenceOfItems* sequence = AddSequence(into, group, element);
  if (!referenced) return nullptr;
  DcmItem* item = AddItem(sequence);
  item->PutString(0x0008, 0x1150, cls.c_str());
  item->PutString(0x0008, 0x1155, inst.c_str());
  return item;
}

// Adds one item unless all four texts are empty. That case must leave the sequence without items,
// because AddCodeSequence goes by the item count when it decides whether to keep it.
void CopyCodeItem(const HPersistTree& tree, HPersistTreeNode* source, DcmSequenceOfItems* into) {
  if (!source || !into) return;
  const std::string value = TreeText(tree, 0x00080100, source), scheme = TreeText(tree, 0x00080102, source),
                    version = TreeText(tree, 0x00080103, source), meaning = TreeText(tree, 0x00080104, source);
  if (value.empty() && scheme.empty() && version.empty() && meaning.empty()) return;
  DcmItem* item = AddItem(into);
  item->PutString(0x0008, 0x0100, value.c_str());
  item->PutString(0x0008, 0x0102, scheme.c_str());
  // The scheme version is optional and left out when empty, while the other three are written even
  // without text.
  if (!version.empty()) item->PutString(0x0008, 0x0103, version.c_str());
  item->PutString(0x0008, 0x0104, meaning.c_str());
}

// Adds what ties the images to the request they were made for. Each part is put only when the
// trees have its values, so an exam without a worklist entry gets none of them.
void BuildWorklistAttributes(DcmItem& ds, const HDicomExamContext& c) {
  const HPersistTree& series = c.trees.series;
  HPersistTreeNode* step = series.FindNode(0x00400100, nullptr);
  const std::string procedure = TreeText(series, 0x00401001, nullptr);
  const std::string stepId = step ? TreeText(series, 0x00400009, step) : std::string();
  // The request item needs both the requested procedure's ID and the scheduled step's ID; with one
  // missing the whole sequence is left out.
  if (!procedure.empty() && !stepId.empty()) {
    DcmItem* request = AddItem(AddSequence(ds, 0x0040, 0x0275));
    CopyTreeValue(*request, 0x0040, 0x1001, series, nullptr);
    // These two values lie under the step's node, while the procedure ID above is looked up
    // without a parent.
    CopyTreeValue(*request, 0x0040, 0x0009, series, step);
    CopyTreeValue(*request, 0x0040, 0x0007, series, step);
    AddCodeSequence(*request, 0x0040, 0x0008, series, series.FindNode(0x00400008, step));
  }
  AddReferenceSequence(ds, 0x0008, 0x1110, c.trees.study, 0x00081110, false);
  if (const std::string birth = TreeText(series, 0x00100032, nullptr); !birth.empty())
    ds.PutString(0x0010, 0x0032, birth.c_str());
  if (const std::string performed = TreeText(series, 0x00400253, nullptr); !performed.empty())
    ds.PutString(0x0040, 0x0253, performed.c_str());
}

}  // namespace HDicomExamAttributes

namespace HDicomExamObjects {

namespace {
constexpr const char* kUltrasoundImage = "1.2.840.10008.5.1.4.1.1.6.1";
constexpr const char* kUltrasoundMultiFrame = "1.2.840.10008.5.1.4.1.1.3.1";
// Null until a hook is set, so a user of the getters has to test the result before calling it.
std::atomic<HDicomCineReplayer> g_replayer{nullptr};
std::atomic<HDicomCineReplayer> g_liveCapture{nullptr};
// The largest picture an instance is made of (the screen is 1368 x 768).
constexpr int32_t kMaxSide = 4096;
}  // namespace

bool WriteFile(DcmDataset* ds, const std::string& path) { return WriteDicomFile(ds, path); }

namespace {
// Gives up the dataset before the write, so after a failure it cannot be written again and has to
// be made anew. The caller's failure record is optional and changes only when the write fails.
bool WriteMade(std::unique_ptr<DcmDataset> ds, const std::string& path, std::string& error,
               HDicomWriteFailure* failure) {
  HDicomWriteFailure why;
  if (WriteDicomFile(ds.release(), path, why.category, why.code)) return true;
  if (failure) *failure = why;
  error = "File write error";
  return false;
}
}  // namespace

void SetCineReplayer(HDicomCineReplayer replayer) { g_replayer.store(replayer); }
HDicomCineReplayer GetCineReplayer() { return g_replayer.load(); }
void SetLiveCineCapture(HDicomCineReplayer capture) { g_liveCapture.store(capture); }
HDicomCineReplayer GetLiveCineCapture() { return g_liveCapture.load(); }

// Describes a cine of n frames played at rate frames a second. For 60 frames at 30 a second the
// frame time is 33.333333 ms, the whole-number frame duration 33 and the running time 2.000000 s.
// The puts stop at the first that fails, so after false the dataset may be partly filled and
// should not be used.
bool SetCineAttributes(DcmDataset& ds, int32_t n, int32_t rate) {
  // A rate of zero would otherwise be divided by below.
  if (n < 1 || rate < 1) return false;
  char text[64];
  const auto put = [&](uint16_t g, uint16_t e, const char* format, auto value) {
    std::snprintf(text, sizeof(text), format, value);
    return ds.PutString(g, e, text).IsGood();
  };
  put(0x0028, 0x0008, "%d", n);
  auto* pointer = new DcmAttributeTag(DcmTag(0x0028, 0x0009, EVR_AT), 0);
  // The frame increment pointer names the frame time, 0018,1063, as the value that leads from one
  // frame to the next, so that element has to be put as well.
  pointer->PutTagVal(0x0018, 0x1063);
  return put(0x0018, 0x1063, "%f", 1000.0 / rate) && ds.Insert(pointer, true).IsGood() &&
         put(0x0008, 0x2142, "%d", 1) && put(0x0008, 0x2143, "%d", n) && put(0x0008, 0x2144, "%d", rate) &&
         put(0x0018, 0x0040, "%d", rate) && put(0x0018, 0x1066, "%d", 0) &&
         put(0x0018, 0x1242, "%d", static_cast<int32_t>(1000.0 / rate)) &&
         put(0x0018, 0x0072, "%f", static_cast<double>(n) / rate) && ds.PutUint16(0x0018, 0x1244, 0).IsGood() &&
         ds.PutString(0x0008, 0x0016, kUltrasoundMultiFrame).IsGood();
}

// The limit is 0x400000 KiB, which is 4 GiB of RGB pixels. A 1024 x 768 frame takes 2304 KiB, so
// 1820 frames fit and 1821 do not.
bool CineFitsLimit(int32_t frames, int32_t width, int32_t height) {
  if (frames < 1 || width < 1 || height < 1) return false;
  const int64_t kib = int64_t(width) * height * 3 / 1024;
  // Dividing the limit avoids a product that could overflow. Frames under 1 KiB round down to zero
  // and are let through first, which also keeps the division from meeting a zero.
  return kib < 1 || frames <= 0x400000 / kib;
}

// Works on a copy of the request, so the caller's keeps its file type and cine. The copy points to
// the caller's frames, which need to live just until this returns. MakeInstance then picks the
// online sender for live frames and the sync sender for replayed ones.
std::unique_ptr<DcmDataset> MakeCineInstance(const HDicomExamContext& c, const HDicomInstanceRequest& r,
                                             const HDicomCineFrames& cine, std::string& error) {
  HDicomInstanceRequest replayed = r;
  replayed.fileType = 2;
  replayed.cine = &cine;
  return MakeInstance(c, replayed, error);
}

// When no dataset can be made, error holds the reason and failure stays untouched; failure is
// about the write alone.
bool WriteCineInstance(const HDicomExamContext& c, const HDicomInstanceRequest& r, const HDicomCineFrames& cine,
                       std::string& error, HDicomWriteFailure* failure) {
  std::unique_ptr<DcmDataset> ds = MakeCineInstance(c, r, cine, error);
  return ds && WriteMade(std::move(ds), r.targetPath, error, failure);
}

// The types RouteToSender can handle besides 2. A cine needs its frames as well, so
// PrepareImageNodes tests for type 2 separately.
bool HasInstanceKind(int32_t t) { return t == 0 || t == 1 || t == 14 || t == 16 || t == 17; }

// Turns pixels stored blue first into RGB and drops the fourth byte of 4-byte pixels: the bytes
// 10, 20, 30 become 30, 20, 10. A refused input leaves rgb unchanged.
bool ToRgb(const uint8_t* pixels, size_t bytes, int32_t width, int32_t height, int32_t bpp, std::vector<uint8_t>& rgb) {
  if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || (bpp != 3 && bpp != 4))
    return false;
  const size_t count = size_t(width) * size_t(height);
  // The rows must follow each other without padding, since the loop steps straight through width
  // times height pixels. Bytes beyond that are ignored.
  if (bytes < count * size_t(bpp)) return false;
  rgb.resize(count * 3);
  // One loop per pixel size, so that the step is a constant the compiler
  // can plan the loads around.
  auto swap = [&](auto step) {
    uint8_t* out = rgb.data();
    for (const uint8_t* p = pixels; p != pixels + count * step; p += step, out += 3) {
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
    }
  };
  if (bpp == 3) swap(std::integral_constant<size_t, 3>{});
  else swap(std::integral_constant<size_t, 4>{});
  return true;
}

// The caller owns the result, or gets null when the sizes do not match or a required attribute
// cannot be built. Here frames just sets how many pictures rgb must hold; the frame count and
// timing elements come from SetCineAttributes.
DcmDataset* MakeImageDataset(const HDicomExamContext& c, const char* sopClass, const HDicomInstanceRequest& r,
                             int32_t width, int32_t height, const std::vector<uint8_t>& rgb, int32_t frames) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || frames < 1 ||
      rgb.size() != size_t(width) * size_t(height) * 3 * size_t(frames))
    return nullptr;
  // Owned here until the end, so a return on failure frees the half-filled dataset.
  auto ds = std::make_unique<DcmDataset>();
  HDicomText::SetSpecificCharacterSet(*ds, c.device.Language());
  if (!HDicomExamAttributes::BuildPatientAttributes(*ds, c) || !HDicomExamAttributes::BuildStudyAttributes(*ds, c) ||
      !HDicomExamAttributes::BuildSeriesAttributes(*ds, c))
    return nullptr;
  HDicomExamAttributes::BuildWorklistAttributes(*ds, c);
  ds->PutString(0x0008, 0x0016, sopClass);
  // Anything but the two ultrasound classes is treated as a secondary capture.
  const bool us = std::strcmp(sopClass, kUltrasoundImage) == 0 || std::strcmp(sopClass, kUltrasoundMultiFrame) == 0;
  FillUltrasoundImageAttributes(*ds, r, width, height, us);
  if (!us) {
    // A secondary capture names the device that captured it, and when:
    // the picture's own date, the one its content carries.
    std::string date, time;
    // Reads back what FillUltrasoundImageAttributes has just put, so that call has to stay ahead
    // of this block.
    ds->FindString(0x0008, 0x0023, date);
    ds->FindString(0x0008, 0x0033, time);
    // The DICOM conversion type for a picture made at a workstation.
    ds->PutString(0x0008, 0x0064, "WSD");
    ds->PutString(0x0018, 0x1010, c.device.modelName.c_str());
    ds->PutString(0x0018, 0x1016, c.device.manufacturer.c_str());
    ds->PutString(0x0018, 0x1018, c.device.modelName.c_str());
    ds->PutString(0x0018, 0x1019, c.device.softwareVersion.c_str());
    ds->PutString(0x0018, 0x1012, date.c_str());
    ds->PutString(0x0018, 0x1014, time.c_str());
  }
  if (!SetPixelDataFromImage(*ds, rgb, width, height, frames)) return nullptr;
  // Comes after the last text has been put; a text added later would miss this step.
  HDicomText::ItemTextsToPeer(*ds, c.device.Language());
  return ds.release();
}

void FillUltrasoundImageAttributes(DcmItem& ds, const HDicomInstanceRequest& r, int32_t width, int32_t height,
                                   bool ultrasound) {
  char uid[65];
  // A request without a valid UID gets a new one at each call, so making the same file twice then
  // gives two different instances.
  ds.PutString(0x0008, 0x0018,
               DcmCodeToolkit::IsUIDText(r.sopInstanceUid) ? r.sopInstanceUid.c_str() : DcmUID::GenerateUID(uid));
  ds.PutString(0x0008, 0x0008, ultrasound ? "ORIGINAL\\PRIMARY" : "DERIVED\\SECONDARY");
  // Dated when the file was saved; a file the archive gives no date is
  // dated as it is made.
  std::string date, time;
  if (!HDicomExamAttributes::FormatDicomDateTime(r.savedAt, date, time))
    HDicomExamAttributes::FormatDicomDateTime(DateTimeToMs(LocalDateTimeNow()), date, time);
  ds.PutString(0x0008, 0x0012, date.c_str());
  ds.PutString(0x0008, 0x0013, time.c_str());
  ds.PutString(0x0008, 0x0023, date.c_str());
  ds.PutString(0x0008, 0x0033, time.c_str());
  ds.PutString(0x0020, 0x0013, std::to_string(r.instanceNumber).c_str());
  // Patient orientation, and laterality below it, are put empty and not left out.
  ds.PutString(0x0020, 0x0020, "");
  ds.PutString(0x0020, 0x0060, "");
  // Tells readers that the picture itself may show patient details, so clearing the attributes
  // alone does not make it anonymous.
  ds.PutString(0x0028, 0x0301, "YES");
  // From here to 0028,0103 the elements describe the layout ToRgb writes: three unsigned 8-bit
  // samples, red, green, blue, pixel by pixel. A change to either side needs the same change to
  // the other.
  ds.PutUint16(0x0028, 0x0002, 3);
  ds.PutString(0x0028, 0x0004, "RGB");
  ds.PutUint16(0x0028, 0x0006, 0);
  // The casts lose nothing for sizes from MakeImageDataset, which refuses a side over 4096.
  ds.PutUint16(0x0028, 0x0010, static_cast<uint16_t>(height));
  ds.PutUint16(0x0028, 0x0011, static_cast<uint16_t>(width));
  ds.PutUint16(0x0028, 0x0100, 8);
  ds.PutUint16(0x0028, 0x0101, 8);
  ds.PutUint16(0x0028, 0x0102, 7);
  ds.PutUint16(0x0028, 0x0103, 0);
  if (ultrasound) ds.PutUint16(0x0028, 0x0014, 1);
}

bool SetPixelDataFromImage(DcmItem& ds, const std::vector<uint8_t>& rgb, int32_t width, int32_t height,
                           int32_t frames) {
  if (width <= 0 || height <= 0 || frames < 1 || rgb.size() != size_t(width) * size_t(height) * 3 * size_t(frames))
    return false;
  auto* pixels = new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0);
  // Until the insert below, the element belongs to this function, so a failed copy has to delete
  // it.
  if (!pixels->PutUint8Array(rgb.data(), static_cast<uint32_t>(rgb.size())).IsGood()) {
    delete pixels;
    return false;
  }
  return ds.Insert(pixels, true).IsGood();
}

namespace {

// Puts one number into group 0018 of a region item. The element class selects the setter at
// compile time, and vr has to be the one that belongs to that class.
template <class Element, class Value>
void PutNumber(DcmItem& item, uint16_t element, DcmEVR vr, Value value) {
  auto* e = new Element(DcmTag(0x0018, element, vr), 0);
  if constexpr (std::is_same_v<Element, DcmFloatingPointDouble>) e->PutFloat64(value);
  else if constexpr (std::is_same_v<Element, DcmSignedLong>) e->PutSint32(value);
  else if constexpr (std::is_same_v<Element, DcmUnsignedLong>) e->PutUint32(value);
  else e->PutUint16(value);
  item.Insert(e, true);
}

}  // namespace

// Turns screen areas into the regions of a picture whose top left corner was at originX, originY
// on the screen. Answers how many were kept, which may be fewer than count; null regions give 0.
int32_t PutUltrasoundRegions(DcmItem& ds, const HDcmUSRegion* regions, int32_t count, int32_t originX, int32_t originY,
                             int32_t width, int32_t height) {
  auto* sequence = new DcmSequenceOfItems(DcmTag(0x0018, 0x6011, EVR_SQ), 0);
  for (int32_t i = 0; regions && i < count; ++i) {
    const HDcmUSRegion& r = regions[i];
    // The saved picture's coordinates; an area outside the picture is no
    // region of it, one partly outside is cut to it.
    const int64_t left = int64_t(r.minX) - originX, top = int64_t(r.minY) - originY;
    // The far edges are inclusive, so the last column of a 640 pixel picture is 639. The
    // subtraction is done in 64 bits because extreme coordinates could overflow 32.
    const int64_t right = std::min<int64_t>(int64_t(r.maxX) - originX, width - 1);
    const int64_t bottom = std::min<int64_t>(int64_t(r.maxY) - originY, height - 1);
    if (right < 0 || bottom < 0 || left > right || top > bottom || left >= width || top >= height) continue;
    auto* item = new DcmItem();
    PutNumber<DcmUnsignedShort>(*item, 0x6012, EVR_US, r.spatialFormat);
    PutNumber<DcmUnsignedShort>(*item, 0x6014, EVR_US, r.dataType);
    PutNumber<DcmUnsignedLong>(*item, 0x6016, EVR_UL, r.flags);
    // With the origin at 100, an area from 80 to 300 has left -20 and right 200, and is stored as
    // 0 to 200.
    PutNumber<DcmUnsignedLong>(*item, 0x6018, EVR_UL, static_cast<uint32_t>(std::max<int64_t>(left, 0)));
    PutNumber<DcmUnsignedLong>(*item, 0x601A, EVR_UL, static_cast<uint32_t>(std::max<int64_t>(top, 0)));
    PutNumber<DcmUnsignedLong>(*item, 0x601C, EVR_UL, static_cast<uint32_t>(right));
    PutNumber<DcmUnsignedLong>(*item, 0x601E, EVR_UL, static_cast<uint32_t>(bottom));
    // The reference pixel stays where it was on the screen, relative to the
    // area's corner as saved.
    const int64_t shiftX = left < 0 ? -left : 0, shiftY = top < 0 ? -top : 0;
    // In the same example 20 columns are cut off, so a reference at 120 from the old corner
    // becomes 100 from the new one and marks the same screen pixel.
    PutNumber<DcmSignedLong>(*item, 0x6020, EVR_SL, static_cast<int32_t>(r.referenceX - shiftX));
    PutNumber<DcmSignedLong>(*item, 0x6022, EVR_SL, static_cast<int32_t>(r.referenceY - shiftY));
    PutNumber<DcmUnsignedShort>(*item, 0x6024, EVR_US, r.unitsX);
    PutNumber<DcmUnsignedShort>(*item, 0x6026, EVR_US, r.unitsY);
    PutNumber<DcmFloatingPointDouble>(*item, 0x6028, EVR_FD, r.referenceValueX);
    PutNumber<DcmFloatingPointDouble>(*item, 0x602A, EVR_FD, r.referenceValueY);
    PutNumber<DcmFloatingPointDouble>(*item, 0x602C, EVR_FD, r.deltaX);
    PutNumber<DcmFloatingPointDouble>(*item, 0x602E, EVR_FD, r.deltaY);
    sequence->Append(item);
  }
  const auto items = static_cast<int32_t>(sequence->Card());
  // With no region left the sequence was never inserted, so it is deleted here and the dataset
  // gets no empty one.
  if (items == 0) {
    delete sequence;
    return 0;
  }
  ds.Insert(sequence, true);
  return items;
}

namespace {
// The sender of the file's kind makes its instance: a file sent the moment
// it was saved (single) takes the direct frame sender and the online cine
// sender, a send of the exam's files the frame-file sender and the replay's
// cine sender.
bool RouteToSender(const HDicomExamContext& c, const HDicomInstanceRequest& r, bool single,
                   std::unique_ptr<DcmDataset>& node, std::string& error) {
  // Clears what the caller passed in, so a failure cannot leave an earlier instance in node.
  node.reset();
  // This copy of the pointer keeps the factory alive through the send, even when another thread
  // replaces it.
  const std::shared_ptr<const HDcmAppFactoryInterface> factory = GetDicomAppFactory();
  if (!factory) {
    error = "not available";
    return false;
  }
  bool made = false;
  bool created = true;
  const auto run = [&](auto* product) {
    // Owns the product for this one send and deletes it afterwards; a null product, from a kind
    // the factory does not make or a failed allocation, is reported further down.
    const std::unique_ptr<std::remove_pointer_t<decltype(product)>> sender(product);
    created = sender != nullptr;
    made = sender && sender->Send(c, r, node, error);
  };
  // The single flag matters for frames and cines; photos and DICOM files have one sender each.
  if (r.fileType == 1) run(single ? factory->CreateFrameFileDirectSender() : factory->CreateFrameFileSender());
  else if (r.fileType == 0 || r.fileType == 14) run(factory->CreatePhotoFileSender());
  else if (r.fileType == 2) run(single ? factory->CreateCineOnlineSender() : factory->CreateCineSyncSender());
  else if (r.fileType == 16 || r.fileType == 17) run(factory->CreateDicomFileSender());
  else {
    error = "File type not supported";
    return false;
  }
  // Replaces the error text only when there was no sender; when Send itself failed, its own text
  // stays.
  if (!created) error = "not available";
  // A sender may have filled node before it failed, and that dataset must not reach the caller.
  if (!made) node.reset();
  return made;
}
// Frames from the live cine memory are a file sent as it was saved.
bool IsLiveCine(const HDicomInstanceRequest& r) { return r.fileType == 2 && r.cine && r.cine->live; }
}  // namespace

// Null means failure, with the reason in error. RouteToSender's answer can be ignored because it
// empties node when it fails.
std::unique_ptr<DcmDataset> MakeInstance(const HDicomExamContext& c, const HDicomInstanceRequest& r, std::string& error) {
  std::unique_ptr<DcmDataset> node;
  RouteToSender(c, r, IsLiveCine(r), node, error);
  return node;
}

// Takes the direct and online senders even for a cine that is not live, where MakeInstance would
// choose the sync sender.
bool PrepareSingleImageNode(const HDicomExamContext& c, const HDicomInstanceRequest& r,
                            std::unique_ptr<DcmDataset>& node, std::string& error) {
  return RouteToSender(c, r, true, node, error);
}

// Answers 0 when the list was worked through, 1 when cancelled and 2 when a file could not be made
// or taken. Datasets already given to take stay with it in the last two cases. An empty list gives
// 0.
int32_t PrepareImageNodes(const HDicomExamContext& c, const std::vector<HDicomInstanceRequest>& files,
                          const HDicomInstanceSink& take, const HFileProgressNotifyer::Callback& progress,
                          std::string& error) {
  HFileProgressNotifyer notify(progress, 0, static_cast<int32_t>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    // A cancel asked at the last report: nothing more is made.
    if (notify.IsCancelled()) return 1;
    const HDicomInstanceRequest& file = files[i];
    // A type with no instance is passed over without an error or a report. Its place still counts,
    // so for the types 1, 5, 0 the progress goes from 1 straight to 3.
    if (file.fileType != 2 && !HasInstanceKind(file.fileType)) continue;
    std::string why;
    std::unique_ptr<DcmDataset> node;
    // take is called only with a dataset that was made, and becomes its owner. When take refuses,
    // the run ends with 2 as well.
    const bool made = RouteToSender(c, file, IsLiveCine(file), node, why) && take && take(std::move(node));
    // The position is set before the report, so that the report carries it. A failed file is
    // reported too, before the run ends.
    notify.SetCurrent(static_cast<int32_t>(i + 1));
    notify.NotifyStored();
    if (!made) {
      error = why;
      return 2;
    }
  }
  return 0;
}

// Makes the dataset and writes it to the request's target path. The write is skipped when nothing
// was made, so failure stays untouched then and error tells why.
bool WriteInstance(const HDicomExamContext& c, const HDicomInstanceRequest& r, std::string& error,
                   HDicomWriteFailure* failure) {
  std::unique_ptr<DcmDataset> ds = MakeInstance(c, r, error);
  return ds && WriteMade(std::move(ds), r.targetPath, error, failure);
}


}  // namespace HDicomExamObjects
