/*
 * Builds the data sets of the N-CREATE and N-SET requests from the patient record and the
 * attribute trees kept with the exam. Both builders share the helpers for the step status, the
 * performed series and the billing, and convert the texts for the peer as their last step, once
 * all texts are in. A discontinued step takes its reason from the series tree, so
 * SetDiscontinuationReason has to run before BuildMppsSet. When a builder returns false, the data
 * set may already be partly filled.
 */
#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/dicom/dicomapp/src/mpps/HMppsRequests.h"

#include <cstdio>
#include <cstring>

#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

namespace {

struct Stamp {
  std::string date, time;
};

// False when the time cannot be written as DICOM date and time texts; the builders pass that
// failure on to their caller.
bool StampOf(int64_t ms, Stamp& out) { return HDicomExamAttributes::FormatDicomDateTime(ms, out.date, out.time); }

using HDicomExamAttributes::AddItem;
using HDicomExamAttributes::TreeText;

DcmSequenceOfItems* Sequence(DcmItem& into, uint16_t group, uint16_t element) {
  return HDicomExamAttributes::AddSequence(into, group, element);
}

void CopyCode(const HPersistTree& tree, HPersistTreeNode* source, DcmSequenceOfItems* into) {
  HDicomExamAttributes::CopyCodeItem(tree, source, into);
}

bool FromWorklist(int32_t mode) { return mode == MPPS_MODE_WORKLIST_STUDY_TIME || mode == MPPS_MODE_WORKLIST_NOW; }

// Joins last, first and middle name with a caret, which is added only between parts that have
// text: Doe, Ann and an empty middle name give Doe^Ann, with no trailing caret.
std::string PatientName(const HPatientBasicRecord& b) {
  std::string name;
  for (const std::string* part : {&b.TAG_PatientsLastName, &b.TAG_PatientsFirstName, &b.TAG_PatientsMiName})
    if (!part->empty()) name += (name.empty() ? "" : "^") + *part;
  return name;
}

// Writes the attributes that change with the step's status. A create passes IN PROGRESS, a set
// passes the final status, and the status text alone decides about the end time and the reason.
bool FillStepStatus(const HPatientRecord& r, const HPersistTree& tree, int32_t mode, const char* status,
                    const HMppsContext& c, DcmDataset& ds) {
  ds.PutString(0x0040, 0x0252, status);
  ds.PutString(0x0040, 0x0254, mode == MPPS_MODE_WORKLIST_NOW ? "" : r.study->TAG_Discription.c_str());
  ds.PutString(0x0040, 0x0255, "");
  // The procedure code sequence is added for an unscheduled exam too, but then stays empty.
  DcmSequenceOfItems* codes = Sequence(ds, 0x0008, 0x1032);
  if (FromWorklist(mode)) CopyCode(tree, tree.FindNode(0x00321064, nullptr), codes);
  Stamp now;
  if (!StampOf(c.nowMs, now)) return false;
  // Whatever is not IN PROGRESS counts as ended and gets the current moment as its end. A running
  // step carries the end date and time as empty values.
  const bool ended = std::strcmp(status, "IN PROGRESS") != 0;
  ds.PutString(0x0040, 0x0250, ended ? now.date.c_str() : "");
  ds.PutString(0x0040, 0x0251, ended ? now.time.c_str() : "");
  // COMPLETED goes out without a reason sequence; a create adds its own empty one in
  // BuildMppsCreate.
  if (std::strcmp(status, "DISCONTINUED") == 0)
    CopyCode(tree, tree.FindNode(0x00400281, nullptr), Sequence(ds, 0x0040, 0x0281));
  return true;
}

// The SOP class a saved file of a type was sent as; none for other types.
const char* ClassOfFileType(int32_t type) {
  // In order, the classes are Secondary Capture, ultrasound image and ultrasound multi-frame
  // image; two file types share each of them.
  switch (type) {
    case 0: case 14: return "1.2.840.10008.5.1.4.1.1.7";
    case 1: case 16: return "1.2.840.10008.5.1.4.1.1.6.1";
    case 2: case 17: return "1.2.840.10008.5.1.4.1.1.3.1";
    default: return nullptr;
  }
}

// Adds the one performed series item. The create flag and the images pointer together decide
// whether the reference sequences are present, empty or filled.
void FillPerformedSeries(const HPatientRecord& r, const HPersistTree& tree, bool create,
                         const std::vector<HMppsImage>* images, DcmDataset& ds) {
  DcmSequenceOfItems* protocol = Sequence(ds, 0x0040, 0x0260);
  // The performed protocol codes are copied from the scheduled step in the tree; without such a
  // step the sequence stays empty.
  if (HPersistTreeNode* step = tree.FindNode(0x00400100, nullptr)) CopyCode(tree, tree.FindNode(0x00400008, step), protocol);
  DcmItem* series = AddItem(Sequence(ds, 0x0040, 0x0340));
  const HPatientSeriesRecord& s = r.series.fields;
  series->PutString(0x0008, 0x1050, s.TAG_PerfPhy.c_str());
  if (std::string name; HDicomAppToolkit::GetInstance().ExamTypeToText(s.TAG_ExamType, name))
    series->PutString(0x0018, 0x1030, name.c_str());
  series->PutString(0x0008, 0x1070, s.TAG_Operator.c_str());
  series->PutString(0x0020, 0x000E, s.TAG_SeriesID.c_str());
  series->PutString(0x0008, 0x103E, "");
  series->PutString(0x0008, 0x0054, "");
  // A set with null images leaves out both reference sequences, which differs from an empty list:
  // that one still sends them, with no items. A create ignores images and sends both empty.
  if (!create && !images) return;
  DcmSequenceOfItems* referenced = Sequence(*series, 0x0008, 0x1140);
  // For a create the pointer is not dereferenced, so null is fine there. For a set the loop runs
  // over a copy of the list.
  for (const HMppsImage& image : create ? std::vector<HMppsImage>{} : *images) {
    DcmItem* item = AddItem(referenced);
    if (const char* cls = ClassOfFileType(image.fileType)) item->PutString(0x0008, 0x1150, cls);
    item->PutString(0x0008, 0x1155, image.sopInstanceUid.c_str());
  }
  Sequence(*series, 0x0040, 0x0220);
}

void FillBilling(const HPatientRecord& r, DcmDataset& ds) {
  DcmSequenceOfItems* billing = Sequence(ds, 0x0040, 0x0320);
  const HPatientSeriesRecord& s = r.series.fields;
  // An item needs both the code and its description; if either is empty, the billing sequence is
  // sent without items.
  if (!s.TAG_CPT4Code.empty() && !s.TAG_CPT4Description.empty()) {
    DcmItem* item = AddItem(billing);
    item->PutString(0x0008, 0x0100, s.TAG_CPT4Code.c_str());
    item->PutString(0x0008, 0x0102, "C4");
    item->PutString(0x0008, 0x0104, s.TAG_CPT4Description.c_str());
  }
  Sequence(ds, 0x0040, 0x0321);
  Sequence(ds, 0x0040, 0x0324);
}

}  // namespace

void SetDiscontinuationReason(HPatientInfoEx& info, const std::string& code, const std::string& meaning) {
  HPersistTree& tree = info.series;
  // An existing reason node is reused, so asking again writes to the same node instead of adding a
  // second one.
  HPersistTreeNode* reason = tree.FindNode(0x00400281, nullptr);
  if (!reason) reason = tree.AddNode(0x00400281, nullptr);
  tree.SetString(0x00080100, code.c_str(), reason, 0);
  tree.SetString(0x00080102, "DCM", reason, 0);
  tree.SetString(0x00080104, meaning.c_str(), reason, 0);
}

// The flag startsNow matters for worklist exams only; an exam from elsewhere is unscheduled
// whether it is new or reopened.
int32_t MppsModeOf(const HPatientRecord& record, bool startsNow) {
  if (record.series->TAG_IsFromWorklist == 0) return MPPS_MODE_UNSCHEDULED;
  return startsNow ? MPPS_MODE_WORKLIST_NOW : MPPS_MODE_WORKLIST_STUDY_TIME;
}

// The date text followed directly by the time text, or an empty string when the moment cannot be
// written.
std::string MppsStepId(int64_t nowMs) {
  Stamp now;
  return StampOf(nowMs, now) ? now.date + now.time : std::string();
}

// Fills the scheduled step first, then the patient, the performed step, the series and the
// billing. Attributes that only a worklist could supply are still sent for an unscheduled exam,
// with empty values.
bool BuildMppsCreate(const HPatientRecord& r, const HPatientInfoEx& info, int32_t mode, bool startsNow,
                     const HMppsContext& c, const std::string& stepId, DcmDataset& ds) {
  const HPersistTree& tree = info.series;
  const bool worklist = FromWorklist(mode);
  DcmItem* scheduled = AddItem(Sequence(ds, 0x0040, 0x0270));
  scheduled->PutString(0x0020, 0x000D, r.study->TAG_StudyID.c_str());
  DcmSequenceOfItems* studies = Sequence(*scheduled, 0x0008, 0x1110);
  if (worklist) {
    if (HPersistTreeNode* ref = info.study.FindNode(0x00081110, nullptr)) {
      const std::string cls = TreeText(info.study, 0x00081150, ref), inst = TreeText(info.study, 0x00081155, ref);
      // The study is referenced only when both its class and its instance are known, so no
      // half-filled item is sent.
      if (!cls.empty() && !inst.empty()) {
        DcmItem* item = AddItem(studies);
        item->PutString(0x0008, 0x1150, cls.c_str());
        item->PutString(0x0008, 0x1155, inst.c_str());
      }
    }
  }
  scheduled->PutString(0x0008, 0x0050, worklist ? r.study->TAG_Accession.c_str() : "");
  scheduled->PutString(0x0040, 0x1001, worklist ? TreeText(tree, 0x00401001, nullptr).c_str() : "");
  // Null for an unscheduled exam and for a worklist exam whose tree holds no scheduled step; the
  // fields below are then empty.
  HPersistTreeNode* step = worklist ? tree.FindNode(0x00400100, nullptr) : nullptr;
  scheduled->PutString(0x0032, 0x1060, step ? TreeText(tree, 0x00321060, nullptr).c_str() : "");
  scheduled->PutString(0x0040, 0x0009, step ? TreeText(tree, 0x00400009, step).c_str() : "");
  scheduled->PutString(0x0040, 0x0007, step ? TreeText(tree, 0x00400007, step).c_str() : "");
  DcmSequenceOfItems* protocol = Sequence(*scheduled, 0x0040, 0x0008);
  if (step) CopyCode(tree, tree.FindNode(0x00400008, step), protocol);

  const HPatientBasicRecord& b = r.basic.fields;
  ds.PutString(0x0010, 0x0010, PatientName(b).c_str());
  ds.PutString(0x0010, 0x0020, b.TAG_PatientID.c_str());
  std::string birth;
  // The birth date is packed as year, month and day: 0x07C10A05 holds 1985, 10 and 5 and becomes
  // 19851005. Zero or less means no date and sends an empty value, while a part out of range fails
  // the whole request.
  if (b.TAG_Birth > 0) {
    const int32_t y = (b.TAG_Birth >> 16) & 0xFFFF, m = (b.TAG_Birth >> 8) & 0xFF, d = b.TAG_Birth & 0xFF;
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%.4d%.2d%.2d", y, m, d);
    birth = text;
  }
  ds.PutString(0x0010, 0x0030, birth.c_str());
  ds.PutString(0x0010, 0x0040, SexToDicomLetter(b.TAG_PatientsSex));
  HDicomExamAttributes::AddSpecies(ds, b);
  Sequence(ds, 0x0008, 0x1120);
  ds.PutString(0x0040, 0x0253, stepId.c_str());
  ds.PutString(0x0040, 0x0241, c.aeTitle.c_str());
  ds.PutString(0x0040, 0x0242, c.stationName.c_str());
  // The performed location is a DICOM short string, which holds at most 16 characters.
  ds.PutString(0x0040, 0x0243, c.stationLocation.substr(0, 16).c_str());
  Stamp start;
  // A reopened exam starts its step now, a new one at the time of its study.
  if (!StampOf(startsNow ? c.nowMs : r.study->TAG_StudyDateTime, start)) return false;
  ds.PutString(0x0040, 0x0244, start.date.c_str());
  ds.PutString(0x0040, 0x0245, start.time.c_str());
  if (!FillStepStatus(r, tree, mode, "IN PROGRESS", c, ds)) return false;
  ds.PutString(0x0008, 0x0060, "US");
  // The study ID is the requested procedure ID for a worklist exam, otherwise the study's own date
  // and time.
  if (worklist) {
    ds.PutString(0x0020, 0x0010, TreeText(tree, 0x00401001, nullptr).c_str());
  } else {
    Stamp study;
    if (!StampOf(r.study->TAG_StudyDateTime, study)) return false;
    ds.PutString(0x0020, 0x0010, (study.date + study.time).c_str());
  }
  FillPerformedSeries(r, tree, true, nullptr, ds);
  HDicomText::SetSpecificCharacterSet(ds, c.languageCode);
  Stamp now;
  if (!StampOf(c.nowMs, now)) return false;
  ds.PutString(0x0008, 0x0012, now.date.c_str());
  ds.PutString(0x0008, 0x0013, now.time.c_str());
  Sequence(ds, 0x0040, 0x0281);
  FillBilling(r, ds);
  // Stays behind the last text written to the set, since a text added later would miss the
  // conversion.
  HDicomText::ItemTextsToPeer(ds, c.languageCode);
  return true;
}

// Sends only what changes when the step ends: status, performed series and billing. The mode
// should be the one the step was created with, as it decides whether the description and the
// procedure codes are filled.
bool BuildMppsSet(const HPatientRecord& r, const HPatientInfoEx& info, int32_t mode, const char* status,
                  const HMppsContext& c, const std::vector<HMppsImage>* images, DcmDataset& ds) {
  if (!FillStepStatus(r, info.series, mode, status, c, ds)) return false;
  FillPerformedSeries(r, info.series, false, images, ds);
  FillBilling(r, ds);
  // The changes name the set of their texts, the one the step was created
  // under while it holds them: a peer that keeps the label of the step's
  // last request reads the earlier texts by it too.
  HDicomText::ItemTextsToPeer(ds, c.languageCode, true, c.createdSet);
  return true;
}
