/*
 * Keeps a DICOM media directory as a tree of patient, study, series and instance records, and
 * converts it to and from the offset-linked form used in a DICOMDIR file. Adding a file reads it,
 * finds or creates its three upper levels by their identifiers and hangs one instance record below
 * the series. Writing works out the byte position of each record in advance, links the records by
 * these offsets and hands them to the file object, which leaves the tree empty. Reading follows
 * the offsets back from the first root record and rebuilds the tree. The tree owns its records
 * except during that handover, which a flag marks.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmDicomDir.h"

#include <cstring>
#include <memory>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteOrder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteString.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmOtherByteOtherWord.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

namespace {

// The index is the record type, so the order must match the ERT_ values, and there must be an
// entry for each value below ERT_root.
const char* const kRecordTypeNames[] = {
    "PATIENT", "STUDY", "SERIES", "IMAGE", "OVERLAY", "MODALITY LUT", "VOI LUT", "CURVE",
    "TOPIC", "VISIT", "RESULT", "INTERPRETATION", "STUDY COMPONENT", "STORED PRINT", "RT DOSE",
    "RT STRUCTURE SET", "RT PLAN", "RT TREAT RECORD", "PRESENTATION", "WAVEFORM", "SR DOCUMENT",
    "KEY OBJECT DOC", "PRIVATE", "MRDR"};

const char* const kImageClasses[] = {
    "1.2.840.10008.5.1.4.1.1.6.1", "1.2.840.10008.5.1.4.1.1.6",   "1.2.840.10008.5.1.4.1.1.3.1",
    "1.2.840.10008.5.1.4.1.1.3",   "1.2.840.10008.5.1.4.1.1.7",   "1.2.840.10008.5.1.4.1.1.7.4",
    "1.2.840.10008.5.1.4.1.1.1",   "1.2.840.10008.5.1.4.1.1.1.1.1", "1.2.840.10008.5.1.4.1.1.1.1",
    "1.2.840.10008.5.1.4.1.1.4",   "1.2.840.10008.5.1.4.1.1.2"};
const char* const kSRClasses[] = {"1.2.840.10008.5.1.4.1.1.88.11", "1.2.840.10008.5.1.4.1.1.88.22",
                                  "1.2.840.10008.5.1.4.1.1.88.33"};

const char kDirectoryClass[] = "1.2.840.10008.1.3.10";

struct Key {
  uint16_t group, element;
};
// These lists name what CreateRecord copies from a data set. Each begins with the character set
// (0008,0005), so that the text in a record can be decoded without looking at the records above
// it.
const Key kPatientKeys[] = {{0x0008, 0x0005}, {0x0010, 0x0020}, {0x0010, 0x0010}};
const Key kStudyKeys[] = {{0x0008, 0x0005}, {0x0020, 0x0010}, {0x0008, 0x0020}, {0x0008, 0x0030},
                          {0x0008, 0x1030}, {0x0008, 0x0050}, {0x0020, 0x000D}};
const Key kSeriesKeys[] = {{0x0008, 0x0005}, {0x0020, 0x000E}, {0x0008, 0x0060},
                           {0x0020, 0x0011}, {0x0008, 0x0021}, {0x0008, 0x0031}};
const Key kImageKeys[] = {{0x0008, 0x0005}, {0x0020, 0x0013}, {0x0028, 0x0008}, {0x0088, 0x0200}};
const Key kSRKeys[] = {{0x0008, 0x0005}, {0x0020, 0x0013}, {0x0040, 0xA491}, {0x0040, 0xA493},
                       {0x0008, 0x0023}, {0x0008, 0x0033}, {0x0040, 0xA043}};

// A value's text without trailing padding; false when the element is missing or empty.
bool ValueOf(const DcmItem* item, uint16_t g, uint16_t e, std::string& out) {
  if (!item) return false;
  DcmElement* el = item->FindElement(g, e);
  if (!el || el->GetLengthField() == 0) return false;
  // An element that is not held as a byte string counts as having no value.
  DcmByteString* bs = dynamic_cast<DcmByteString*>(el);
  if (!bs) return false;
  out = bs->GetText();
  while (!out.empty() && (out.back() == ' ' || out.back() == '\0')) out.pop_back();
  return !out.empty();
}

// A missing or empty value on either side is no match, even when both are missing. Two files
// without a Patient ID are thus never joined under one patient. Trailing padding does not matter:
// "123 " equals "123".
bool Equal(const DcmItem* a, const DcmItem* b, uint16_t g, uint16_t e) {
  std::string x, y;
  return ValueOf(a, g, e, x) && ValueOf(b, g, e, y) && x == y;
}

}  // namespace

const char* DcmDirRecordTypeName(int32_t type) {
  return (type >= 0 && type < ERT_root) ? kRecordTypeNames[type] : "";
}

// ERT_root doubles as the answer for an unknown name; ReadRecordChain treats it as an error.
int32_t DcmDirRecordTypeFromName(const std::string& name) {
  for (int32_t i = 0; i < ERT_root; ++i)
    if (name == kRecordTypeNames[i]) return i;
  return ERT_root;
}

bool DcmIsImageSOPClass(const std::string& uid) {
  for (const char* c : kImageClasses)
    if (uid == c) return true;
  return false;
}

bool DcmIsSRSOPClass(const std::string& uid) {
  for (const char* c : kSRClasses)
    if (uid == c) return true;
  return false;
}

// ---------------------------------------------------------------- record

DcmDirRecord::DcmDirRecord(int32_t type) : DcmItem(DcmTag(0xFFFE, 0xE000, EVR_na), DCM_UNDEFINED_LENGTH), m_type(type) {
  // Records that point at a file get empty reference elements at once: file ID, SOP class, SOP
  // instance and transfer syntax. AddFile fills them in through SetReferencedFileElement.
  if (type == ERT_Image || type == ERT_SRDocument) {
    Insert(new DcmCodeString(DcmTag(0x0004, 0x1500, EVR_CS), 0));
    Insert(new DcmUniqueIdentifier(DcmTag(0x0004, 0x1510, EVR_UI), 0));
    Insert(new DcmUniqueIdentifier(DcmTag(0x0004, 0x1511, EVR_UI), 0));
    Insert(new DcmUniqueIdentifier(DcmTag(0x0004, 0x1512, EVR_UI), 0));
  }
}

DcmDirRecord::~DcmDirRecord() = default;

// Adds only the header elements that are not there yet. The offsets are usually still placeholders
// at this point, but the elements must exist before AssignOffsets runs: it counts them in the
// record length, and SetOffsetElement does nothing for a missing one.
const DcmStatus& DcmDirRecord::AppendRecordHeader() {
  auto ul = [&](uint16_t e, uint32_t v) {
    if (FindElement(0x0004, e)) return;
    DcmUnsignedLong* el = new DcmUnsignedLong(DcmTag(0x0004, e, EVR_UL), 0);
    el->PutUint32(v);
    Insert(el);
  };
  ul(0x1400, m_nextOffset);
  if (!FindElement(0x0004, 0x1410)) {
    DcmUnsignedShort* el = new DcmUnsignedShort(DcmTag(0x0004, 0x1410, EVR_US), 0);
    el->PutUint16(m_inUse);
    Insert(el);
  }
  ul(0x1420, m_lowerOffset);
  if (!FindElement(0x0004, 0x1430)) {
    DcmCodeString* el = new DcmCodeString(DcmTag(0x0004, 0x1430, EVR_CS), 0);
    el->PutString(DcmDirRecordTypeName(m_type));
    Insert(el);
  }
  return DCM_NORMAL;
}

void DcmDirRecord::SetOffsetElement(uint16_t element, uint32_t value) {
  DcmElement* el = FindElement(0x0004, element);
  if (!el) return;
  DcmUnsignedLong* ul = dynamic_cast<DcmUnsignedLong*>(el);
  if (!ul) {
    // An offset read with another VR is rewritten as the UL it must be.
    ul = new DcmUnsignedLong(DcmTag(0x0004, element, EVR_UL), 0);
    Insert(ul, true);
  }
  // An unsigned long always takes four bytes, so replacing the value of an existing one does not
  // change the record's length.
  ul->PutUint32(value);
}

void DcmDirRecord::SetNextRecordOffset(uint32_t offset) {
  // The member is updated along with the element, so a header appended later carries the same
  // offset.
  m_nextOffset = offset;
  SetOffsetElement(0x1400, offset);
}

void DcmDirRecord::SetLowerLevelOffset(uint32_t offset) {
  m_lowerOffset = offset;
  SetOffsetElement(0x1420, offset);
}

// Only the text is taken over, so the caller keeps its element; AddFile relies on this and passes
// local objects. Tags other than the four file reference elements are refused.
const DcmStatus& DcmDirRecord::SetReferencedFileElement(DcmElement* element) {
  if (!element || element->GetGTag() != 0x0004) return DCM_ERR_ILLEGAL_PARAMETER;
  uint16_t e = element->GetETag();
  if (e != 0x1500 && e != 0x1510 && e != 0x1511 && e != 0x1512) return DCM_ERR_ILLEGAL_PARAMETER;
  char* text = nullptr;
  element->GetString(text);
  DcmElement* mine = FindElement(0x0004, e);
  if (!mine) {
    DcmTag tag(0x0004, e, e == 0x1500 ? EVR_CS : EVR_UI);
    DcmItem::NewDicomElement(tag, mine);
    Insert(mine, true);
  }
  mine->PutString(text);
  return DCM_NORMAL;
}

// Patients are identified by Patient ID alone; a different name does not prevent a match. A match
// can also change the record: if it has no name and the data set has one, the name is filled in,
// which is why this test is not const.
bool DcmDirRecord::MatchesPatient(const DcmItem* dataset) {
  if (m_type != ERT_Patient || !Equal(this, dataset, 0x0010, 0x0020)) return false;
  std::string name;
  if (ValueOf(dataset, 0x0010, 0x0010, name)) {
    std::string mine;
    if (!ValueOf(this, 0x0010, 0x0010, mine)) PutString(0x0010, 0x0010, name.c_str());
  }
  return true;
}

bool DcmDirRecord::MatchesStudy(const DcmItem* dataset) const {
  return m_type == ERT_Study && Equal(this, dataset, 0x0020, 0x000D);
}

bool DcmDirRecord::MatchesSeries(const DcmItem* dataset) const {
  return m_type == ERT_Series && Equal(this, dataset, 0x0020, 0x000E);
}

// The data set's SOP Instance UID (0008,0018) is compared with the referenced one (0004,1511),
// because the record carries the UID only under the latter tag.
bool DcmDirRecord::MatchesInstance(const DcmItem* dataset) const {
  if (m_type != ERT_Image && m_type != ERT_SRDocument) return false;
  std::string a, b;
  return ValueOf(dataset, 0x0008, 0x0018, a) && ValueOf(this, 0x0004, 0x1511, b) && a == b;
}

// ---------------------------------------------------------------- directory

DcmDicomDir::DcmDicomDir() : m_fileSetID("VARNE_FILESET") {
  // The root record is only an anchor for the top level. Tree walks start after its node, so it is
  // neither written nor freed with the other records.
  m_rootRecord = new DcmDirRecord(ERT_root);
  m_rootNode = new DcmDirNode(m_rootRecord);
  m_tree = new HMultiTree<DcmDirRecord*>(m_rootNode);
}

DcmDicomDir::~DcmDicomDir() {
  // Clearing walks the tree from the root node, so it has to come before the root node is deleted.
  Clear();
  delete m_rootNode;
  delete m_tree;
  delete m_rootRecord;
  delete m_metaInfo;
}

// Nodes do not free their records, so this is done separately. While the flag is off the records
// belong to the sequence being written, and deleting them here would free them twice.
void DcmDicomDir::ReleaseRecords() {
  if (!m_recordsOwned) return;
  for (DcmDirNode* n = HMultiTree<DcmDirRecord*>::PreOrderNext(m_rootNode); n;
       n = HMultiTree<DcmDirRecord*>::PreOrderNext(n)) {
    delete n->record;
    n->record = nullptr;
  }
}

void DcmDicomDir::Clear() {
  if (!m_rootNode->lastChild) return;
  // The records are reachable only through the nodes, so they go first.
  ReleaseRecords();
  while (m_rootNode->lastChild) HMultiTree<DcmDirRecord*>::Erase(m_rootNode->lastChild);
}

// Accepts at most 16 characters from A-Z, 0-9, space and underscore, which are the limits of a
// DICOM code string. An empty ID passes; a refused one leaves the old ID in place.
bool DcmDicomDir::SetFileSetID(const char* id) {
  if (!id || std::strlen(id) > 16) return false;
  for (const char* p = id; *p; ++p) {
    char c = *p;
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_')) return false;
  }
  m_fileSetID = id;
  return true;
}

// Returns the first direct child of the given parent record that has the type and matches the data
// set. It walks the whole tree for each call, so the cost grows with the size of the directory.
DcmDirNode* DcmDicomDir::FindRecord(DcmDirRecord* parent, int32_t type, const DcmItem* dataset) {
  if (!parent || !dataset) return nullptr;
  for (DcmDirNode* n = HMultiTree<DcmDirRecord*>::PreOrderNext(m_rootNode); n;
       n = HMultiTree<DcmDirRecord*>::PreOrderNext(n)) {
    DcmDirRecord* r = n->record;
    // Comparing the parent keeps a match inside its branch: a series with the same UID below
    // another study is passed over.
    if (!r || r->GetRecordType() != type || !n->parent || n->parent->record != parent) continue;
    bool match = false;
    switch (type) {
      case ERT_Patient: match = r->MatchesPatient(dataset); break;
      case ERT_Study: match = r->MatchesStudy(dataset); break;
      case ERT_Series: match = r->MatchesSeries(dataset); break;
      case ERT_Image:
      case ERT_SRDocument: match = r->MatchesInstance(dataset); break;
      default: DCM_ASSERT(false); return nullptr;
    }
    if (match) return n;
  }
  return nullptr;
}

// Adds the parts of a structured report record that the plain key list cannot express: the
// verification time, taken from the first verifying observer only, and the content items that
// modify the document title.
void DcmDicomDir::AddSRDocumentKeys(const DcmItem* dataset, DcmDirRecord* record) {
  if (DcmSequenceOfItems* observers = dynamic_cast<DcmSequenceOfItems*>(dataset->FindElement(0x0040, 0xA073))) {
    if (DcmItem* first = observers->GetItem(0))
      if (DcmElement* dt = first->FindElement(0x0040, 0xA030)) record->Insert(dt->Clone(), true);
  }
  DcmSequenceOfItems* content = dynamic_cast<DcmSequenceOfItems*>(dataset->FindElement(0x0040, 0xA730));
  if (!content) return;
  DcmSequenceOfItems* copy = nullptr;
  for (uint32_t i = 0; i < content->Card(); ++i) {
    DcmItem* item = content->GetItem(i);
    std::string relation;
    // Only items related by "HAS CONCEPT MOD" are copied; the rest of the report's content stays
    // out of the directory.
    if (!item || !item->FindString(0x0040, 0xA010, relation) || relation != "HAS CONCEPT MOD") continue;
    // Made on the first hit, so a report without such items gets no empty sequence.
    if (!copy) copy = new DcmSequenceOfItems(DcmTag(0x0040, 0xA730, EVR_SQ), 0);
    copy->Append(item->Clone());
  }
  if (copy) record->Insert(copy, true);
}

// Elements are cloned, so the record outlives the data set it was made from. Attributes missing
// from the data set are skipped without an error.
DcmDirRecord* DcmDicomDir::CreateRecord(int32_t type, const DcmItem* dataset) {
  const Key* keys = nullptr;
  size_t count = 0;
  switch (type) {
    case ERT_Patient: keys = kPatientKeys; count = std::size(kPatientKeys); break;
    case ERT_Study: keys = kStudyKeys; count = std::size(kStudyKeys); break;
    case ERT_Series: keys = kSeriesKeys; count = std::size(kSeriesKeys); break;
    case ERT_Image: keys = kImageKeys; count = std::size(kImageKeys); break;
    case ERT_SRDocument: keys = kSRKeys; count = std::size(kSRKeys); break;
    default: DCM_ASSERT(false); return nullptr;
  }
  DcmDirRecord* record = new DcmDirRecord(type);
  if (type == ERT_SRDocument) AddSRDocumentKeys(dataset, record);
  for (size_t i = 0; i < count; ++i)
    if (DcmElement* e = dataset->FindElement(keys[i].group, keys[i].element)) record->Insert(e->Clone(), true);
  record->AppendRecordHeader();
  return record;
}

// Loads the pixel data of an icon image while its stream is still open. A missing or empty icon
// sequence, or an icon without pixel data, is normal; more than one item is an error.
const DcmStatus& DcmDicomDir::LoadIconPixelData(DcmIOBuffer& stream, DcmItem* item, int32_t xfer) {
  DcmSequenceOfItems* icon = dynamic_cast<DcmSequenceOfItems*>(item->FindElement(0x0088, 0x0200));
  if (!icon) return DCM_NORMAL;
  if (icon->Card() > 1) return DCM_ERR_INVALID_VALUE;
  if (icon->Card() == 0) return DCM_NORMAL;
  DcmPixelData* pd = dynamic_cast<DcmPixelData*>(icon->GetItem(0) ? icon->GetItem(0)->FindElement(0x7FE0, 0x0010) : nullptr);
  if (!pd) return DCM_NORMAL;
  return pd->LoadPixelData(stream, xfer, EET_UndefinedLength);
}

// Only the listed structured report classes give an SR document record; a missing, empty or
// different SOP class gives an image record. The tree owns the new record, and the reference
// parameter lets AddFile go on filling it.
const DcmStatus& DcmDicomDir::AddInstanceRecord(DcmDirNode* series, const DcmItem* dataset, DcmDirRecord*& record) {
  int32_t type = ERT_Image;
  std::string sopClass;
  if (dataset->FindElement(0x0008, 0x0016)) {
    if (ValueOf(dataset, 0x0008, 0x0016, sopClass)) {
      if (DcmIsSRSOPClass(sopClass)) type = ERT_SRDocument;
    }
  }
  record = CreateRecord(type, dataset);
  DcmDirNode* node = new DcmDirNode(record);
  HMultiTree<DcmDirRecord*>::AppendChild(series, node);
  return DCM_NORMAL;
}

const DcmStatus& DcmDicomDir::AddFile(const char* path, const char* fileID) {
  if (!path || !fileID) return DCM_ERR_ILLEGAL_PARAMETER;
  // The file ID is a path with backslash separators, as stored in the directory, and is separate
  // from the path the file is opened with.
  if (!DcmCodeToolkit::IsValidFileID(fileID, '\\')) return DCM_ERR_ILLEGAL_PARAMETER;
  DcmFileBuffer stream(path, true);
  if (!stream.Open()) return DCM_ERR_FILE_OPEN;
  DcmFile file;
  file.TransferInit();
  const DcmStatus& rs = file.Read(stream);
  if (rs.IsError()) return rs;
  // A status that is neither an error nor plain success also means the file cannot be used as
  // DICOM.
  if (rs != DCM_NORMAL) return DCM_ERR_NOT_DICOM;
  DcmDataset* ds = file.GetDataset();
  if (!ds) return DCM_ERR_ILLEGAL_CALL;
  // This must precede Close and CreateRecord, because the icon is one of the elements cloned into
  // an image record.
  const DcmStatus& is = LoadIconPixelData(stream, ds, ds->GetSourceXfer());
  if (is.IsError()) return is;
  stream.Close();

  DcmDirNode* series = nullptr;
  DcmDirNode* patient = FindRecord(m_rootRecord, ERT_Patient, ds);
  // Once one level is missing, all levels below it are created without a search, since a new
  // record cannot have children yet.
  if (!patient) {
    patient = new DcmDirNode(CreateRecord(ERT_Patient, ds));
    HMultiTree<DcmDirRecord*>::AppendChild(m_rootNode, patient);
    DcmDirNode* study = new DcmDirNode(CreateRecord(ERT_Study, ds));
    HMultiTree<DcmDirRecord*>::AppendChild(patient, study);
    series = new DcmDirNode(CreateRecord(ERT_Series, ds));
    HMultiTree<DcmDirRecord*>::AppendChild(study, series);
  } else if (DcmDirNode* study = FindRecord(patient->record, ERT_Study, ds); !study) {
    study = new DcmDirNode(CreateRecord(ERT_Study, ds));
    HMultiTree<DcmDirRecord*>::AppendChild(patient, study);
    series = new DcmDirNode(CreateRecord(ERT_Series, ds));
    HMultiTree<DcmDirRecord*>::AppendChild(study, series);
  } else if (series = FindRecord(study->record, ERT_Series, ds); !series) {
    series = new DcmDirNode(CreateRecord(ERT_Series, ds));
    HMultiTree<DcmDirRecord*>::AppendChild(study, series);
  } else {
    // A duplicate is possible only when patient, study and series were all found, so no record has
    // been added when it is refused. Both instance types are searched because the type is not
    // settled until AddInstanceRecord.
    if (FindRecord(series->record, ERT_Image, ds) || FindRecord(series->record, ERT_SRDocument, ds))
      return DCM_ERR_DICOMDIR_DUPLICATE_RECORD;
  }
  DcmDirRecord* record = nullptr;
  AddInstanceRecord(series, ds, record);

  DcmCodeString id(DcmTag(0x0004, 0x1500, EVR_CS), 0);
  id.PutString(fileID);
  record->SetReferencedFileElement(&id);
  // Pairs the file meta elements with the record's reference elements by position: (0002,0002)
  // goes to (0004,1510), (0002,0003) to (0004,1511) and (0002,0010) to (0004,1512).
  // MatchesInstance later depends on the second pair.
  const uint16_t metaTags[3] = {0x0002, 0x0003, 0x0010};
  const uint16_t recordTags[3] = {0x1510, 0x1511, 0x1512};
  for (int i = 0; i < 3; ++i) {
    DcmUniqueIdentifier ui(DcmTag(0x0004, recordTags[i], EVR_UI), 0);
    std::string v;
    if (file.GetMetaInfo()->FindString(0x0002, metaTags[i], v)) ui.PutString(v.c_str());
    record->SetReferencedFileElement(&ui);
  }
  return DCM_NORMAL;
}

// Follows the same path of identifiers as AddFile but creates nothing. Since it goes through
// MatchesPatient, it can still fill in a missing patient name.
bool DcmDicomDir::ContainsFile(const DcmItem* dataset) {
  DcmDirNode* patient = FindRecord(m_rootRecord, ERT_Patient, dataset);
  if (!patient) return false;
  DcmDirNode* study = FindRecord(patient->record, ERT_Study, dataset);
  if (!study) return false;
  DcmDirNode* series = FindRecord(study->record, ERT_Series, dataset);
  if (!series) return false;
  return FindRecord(series->record, ERT_Image, dataset) || FindRecord(series->record, ERT_SRDocument, dataset);
}

// ---------------------------------------------------------------- writing

void DcmDicomDir::BuildMetaInfo(DcmMetaInfo* meta) {
  // Takes ownership of the fresh element: it is inserted, or deleted when the directory was read
  // from a file that already had that element. A directory that is read and written again thus
  // keeps its instance UID. With a null fresh element, a value is only carried over, never
  // invented.
  auto copyOr = [&](uint16_t e, DcmElement* fresh) {
    DcmElement* kept = m_metaInfo ? m_metaInfo->FindElement(0x0002, e) : nullptr;
    if (kept) {
      delete fresh;
      meta->Insert(kept->Clone(), true);
    } else if (fresh) {
      meta->Insert(fresh, true);
    }
  };
  DcmOtherByteOtherWord* version = new DcmOtherByteOtherWord(DcmTag(0x0002, 0x0001, EVR_OB), 0);
  const uint8_t v[2] = {0x00, 0x01};
  version->PutUint8Array(v, 2);
  copyOr(0x0001, version);
  DcmUniqueIdentifier* sopClass = new DcmUniqueIdentifier(DcmTag(0x0002, 0x0002, EVR_UI), 0);
  sopClass->PutString(kDirectoryClass);
  copyOr(0x0002, sopClass);
  char uid[65];
  DcmUniqueIdentifier* instance = new DcmUniqueIdentifier(DcmTag(0x0002, 0x0003, EVR_UI), 0);
  instance->PutString(DcmUID::GenerateUID(uid));
  copyOr(0x0003, instance);
  DcmUniqueIdentifier* xfer = new DcmUniqueIdentifier(DcmTag(0x0002, 0x0010, EVR_UI), 0);
  xfer->PutString("1.2.840.10008.1.2.1");
  copyOr(0x0010, xfer);
  DcmUniqueIdentifier* impl = new DcmUniqueIdentifier(DcmTag(0x0002, 0x0012, EVR_UI), 0);
  impl->PutString(DcmUID::GetImplementationClassUID(uid));
  copyOr(0x0012, impl);
  if (m_metaInfo) {
    copyOr(0x0013, nullptr);
    copyOr(0x0016, nullptr);
    // The private information (0002,0102) has a meaning only together with its creator UID
    // (0002,0100), so it is carried over only when the creator is there.
    if (m_metaInfo->FindElement(0x0002, 0x0100)) {
      copyOr(0x0100, nullptr);
      copyOr(0x0102, nullptr);
    }
  }
  // The group length covers the elements above, so it is computed after the last one has been
  // inserted.
  meta->ComputeGroupLengthAndPadding(EGL_withGL, EPD_noChange, EXS_LittleEndianExplicit, EET_UndefinedLength);
}

// Walks depth first and gives each record the position it will have in the file. With a start of
// 400, a patient of 200 bytes lies at 400 and its only study, of 150 bytes, at 600; a second
// patient then lies at 750. The first patient gets lower offset 600 and next offset 750, and the
// study gets 0 for both.
void DcmDicomDir::AssignOffsets(DcmDirNode* node) {
  if (node != m_rootNode) node->record->SetLowerLevelOffset(static_cast<uint32_t>(m_runningOffset));
  DcmDirNode* first = node->FirstChild();
  DcmDirNode* previous = nullptr;
  for (DcmDirNode* child = first; child;) {
    // Overwritten for each top-level record, so the value left at the end is that of the last one.
    if (node == m_rootNode) m_lastRootOffset = static_cast<uint32_t>(m_runningOffset);
    // Saved now because the recursion below moves the running offset past the whole subtree.
    uint64_t o = m_runningOffset;
    m_runningOffset += child->record->CalcElementLength(EXS_LittleEndianExplicit, EET_UndefinedLength);
    if (child->lastChild) AssignOffsets(child);
    else child->record->SetLowerLevelOffset(0);
    if (previous) previous->record->SetNextRecordOffset(static_cast<uint32_t>(o));
    previous = child;
    // The siblings form a ring, so coming back to the first child ends the loop.
    child = child->nextSibling == first ? nullptr : child->nextSibling;
  }
  if (previous) previous->record->SetNextRecordOffset(0);
}

const DcmStatus& DcmDicomDir::Write(DcmFileBuffer& stream, int32_t xfer, int32_t encType) {
  DcmFile file(kDirectoryClass);
  // The meta information is measured below, so the file must not alter it afterwards, or the
  // offsets would no longer fit.
  file.SetUpdateMetaInfo(false);
  BuildMetaInfo(file.GetMetaInfo());
  DcmDataset* ds = file.GetDataset();
  ds->PutString(0x0004, 0x1130, m_fileSetID.c_str());
  if (!m_descriptorFileID.empty()) {
    ds->PutString(0x0004, 0x1141, m_descriptorFileID.c_str());
    ds->PutString(0x0004, 0x1142, m_descriptorCharSet.c_str());
  }
  // These two values are not final yet. They are inserted now so that their elements are counted
  // in the data set's length, and are overwritten once the offsets are known.
  ds->PutUint32(0x0004, 0x1200, m_firstRootOffset);
  ds->PutUint32(0x0004, 0x1202, m_lastRootOffset);
  ds->PutUint16(0x0004, 0x1212, m_consistencyFlag);

  // The 12 bytes are the header of the record sequence in explicit VR: tag 4, VR 2, reserved 2 and
  // length 4. The sum is the position of the first record.
  m_runningOffset = file.GetMetaInfo()->CalcElementLength(xfer, encType) + ds->CalcElementLength(xfer, encType) + 12;
  m_firstRootOffset = m_rootNode->lastChild ? static_cast<uint32_t>(m_runningOffset) : 0;
  m_lastRootOffset = 0;
  AssignOffsets(m_rootNode);

  DcmSequenceOfItems* sequence = new DcmSequenceOfItems(DcmTag(0x0004, 0x1220, EVR_SQ), 0);
  // This pre-order walk must give the same order as AssignOffsets, since the offsets were computed
  // for it.
  for (DcmDirNode* n = HMultiTree<DcmDirRecord*>::PreOrderNext(m_rootNode); n;
       n = HMultiTree<DcmDirRecord*>::PreOrderNext(n))
    sequence->Append(n->record);
  ds->Insert(sequence, true);
  ds->PutUint32(0x0004, 0x1200, m_firstRootOffset);
  ds->PutUint32(0x0004, 0x1202, m_lastRootOffset);

  // The written file owns the records from here on.
  m_recordsOwned = false;
  // With the flag off this frees the nodes and leaves the records alone. The directory is empty
  // afterwards, so writing it again needs the records to be added or read anew.
  Clear();
  m_recordsOwned = true;
  m_runningOffset = 0;
  m_firstRootOffset = m_lastRootOffset = 0;

  file.TransferInit();
  return file.Write(stream, xfer, encType);
}

// ---------------------------------------------------------------- reading

const DcmStatus& DcmDicomDir::ReadRecordChain(uint32_t offset, DcmFileBuffer& stream, DcmDirNode* parent, int depth) {
  // Each lower level is a recursive call, so this limit bounds the stack a file can demand.
  if (depth >= kMaxRecordLevels) return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
  const DcmStatus* result = &DCM_NORMAL;
  while (offset != 0) {
    // Each offset may be visited once in a read. This stops a chain that loops back on itself, and
    // also refuses a record reached from two places.
    if (!m_visited.insert(offset).second) return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
    if (offset >= stream.GetLength() || !stream.Seek(offset, DcmIOBuffer::FORWARD, false))
      return DCM_ERR_WRONG_STREAM_MODE;
    uint8_t h[8];
    if (stream.Read(h, 8) != 8) return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
    // Each offset must land exactly on an item tag (FFFE,E000); anything else means that the link
    // is wrong.
    if (DcmLoad16(h, EBO_LittleEndian) != 0xFFFE || DcmLoad16(h + 2, EBO_LittleEndian) != 0xE000)
      return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
    std::unique_ptr<DcmItem> item(new DcmItem(DcmTag(0xFFFE, 0xE000, EVR_na), DcmLoad32(h + 4, EBO_LittleEndian)));
    item->TransferInit();
    if (item->Read(stream, EXS_LittleEndianExplicit) != DCM_NORMAL) return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
    result = &LoadIconPixelData(stream, item.get(), EXS_LittleEndianExplicit);

    std::string typeName;
    int32_t type = ERT_root;
    if (item->FindString(0x0004, 0x1430, typeName)) type = DcmDirRecordTypeFromName(typeName);
    if (type == ERT_root) return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
    // File IDs become paths later: only well-formed ones are taken.
    std::string fileID;
    if (item->FindString(0x0004, 0x1500, fileID) && !DcmCodeToolkit::IsValidFileID(fileID.c_str(), '\\', true))
      return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
    DcmDirRecord* record = new DcmDirRecord(type);
    // The elements change owner here without being copied. For a moment both item and record list
    // them, so DetachAll must follow before the item is destroyed, or they would be freed twice.
    for (uint32_t i = 0; i < item->Card(); ++i) record->Insert(item->GetElement(i), true);
    item->DetachAll();
    uint16_t inUse = 0;
    if (!record->FindUint16(0x0004, 0x1410, inUse)) {
      delete record;
      return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
    }
    uint32_t next = 0, lower = 0;
    // A missing offset stays 0, which ends the chain or means that there is no lower level.
    record->FindUint32(0x0004, 0x1400, next);
    record->FindUint32(0x0004, 0x1420, lower);
    // A multi-referenced file record that is not marked in use is dropped and its lower level is
    // not followed, but the chain goes on with its next offset. Other types are kept whatever the
    // flag says.
    if (type == ERT_Mrdr && inUse != 0xFFFF) {
      delete record;
    } else {
      DcmDirNode* node = new DcmDirNode(record);
      // Attached before the recursion, so that the tree already owns the record if a lower level
      // fails and Read clears everything.
      HMultiTree<DcmDirRecord*>::AppendChild(parent, node);
      if (lower != 0) {
        const DcmStatus& s = ReadRecordChain(lower, stream, node, depth + 1);
        if (s.IsError()) return s;
      }
    }
    offset = next;
  }
  return *result;
}

const DcmStatus& DcmDicomDir::Read(const char* path) {
  if (!path) return DCM_ERR_ILLEGAL_PARAMETER;
  DcmFileBuffer stream(path, true);
  if (!stream.Open()) return DCM_ERR_FILE_OPEN;
  DcmFile file;
  file.TransferInit();
  const DcmStatus& rs = file.Read(stream);
  if (rs.IsError()) return rs;
  if (rs != DCM_NORMAL) return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
  delete m_metaInfo;
  // Kept as a copy because the file object is local; BuildMetaInfo takes values from it when the
  // directory is written again.
  m_metaInfo = static_cast<DcmMetaInfo*>(file.GetMetaInfo()->Clone());
  std::string v;
  DcmElement* version = m_metaInfo->FindElement(0x0002, 0x0001);
  if (!version || version->GetLengthField() == 0) return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
  if (!m_metaInfo->FindString(0x0002, 0x0002, v) || v != kDirectoryClass) return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
  // Only explicit little-endian is accepted, the encoding ReadRecordChain assumes when it decodes
  // records.
  if (!m_metaInfo->FindString(0x0002, 0x0010, v) || v != "1.2.840.10008.1.2.1") return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
  DcmDataset* ds = file.GetDataset();
  if (!ds) return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
  if (ds->FindString(0x0004, 0x1130, v)) m_fileSetID = v.substr(0, 16);
  if (ds->FindString(0x0004, 0x1141, v)) m_descriptorFileID = v;
  if (ds->FindString(0x0004, 0x1142, v)) m_descriptorCharSet = v.substr(0, 16);

  m_recordsOwned = true;
  DcmElement* first = ds->FindElement(0x0004, 0x1200);
  // A missing or empty first offset, like an offset of 0 below, describes a directory without
  // records and is not an error.
  if (!first || first->GetLengthField() == 0) return DCM_NORMAL;
  uint32_t offset = 0;
  DcmUnsignedLong* ul = dynamic_cast<DcmUnsignedLong*>(first);
  if (!ul) return DCM_ERR_DICOMDIR_MISSING_ELEMENT;
  const DcmStatus& os = ul->GetUint32(offset);
  if (os.IsError()) return os;
  if (offset == 0) return DCM_NORMAL;
  m_visited.clear();
  // The records are read through their offsets and not from the parsed sequence, because only the
  // offsets tell which record lies below which.
  const DcmStatus& s = ReadRecordChain(offset, stream, m_rootNode, 0);
  m_visited.clear();
  if (s.IsError()) {
    // A chain that fails halfway leaves no partial tree behind.
    Clear();
    return s;
  }
  return DCM_NORMAL;
}
