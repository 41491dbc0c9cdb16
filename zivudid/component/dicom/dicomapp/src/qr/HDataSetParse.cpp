/*
 * Turns each C-FIND answer into one level row and a set of key/value tree rows. Parse runs the
 * whole save in one transaction: for each answer BeginRow inserts a bare level row to get its key,
 * ParseItem and ParseElement walk the elements and store tree rows under that key, and EndRow
 * writes the filled columns over the bare row. The derived parsers steer the walk through
 * HandleElement, which copies known tags into m_row and decides whether the element also goes into
 * the tree. The base saves that same m_row through m_level, so ResetRow must run before each
 * answer.
 */
#include "zivudid/component/dicom/dicomapp/src/qr/HDataSetParse.h"

#include <memory>

#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteString.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/patient/database/HPersistObject.h"
#include "zivudid/framework/commontool/HDateTime.h"

using namespace DcmAppStruct;

namespace {

// The limit counts bytes. The text is cut in place, so an element that goes into a column and the
// tree is kept cut in both.
void Cut(std::string& text, size_t n) {
  if (text.size() > n) text.resize(n);
}

// The element's value as the tree keeps it; false when it has none.
bool ValueText(DcmElement& element, std::string& text) {
  text.clear();
  if (auto* bytes = dynamic_cast<DcmByteString*>(&element)) {
    // An element that is present but empty counts as having no value, so its column keeps what
    // ResetRow put there.
    if (element.GetLengthField() == 0) return false;
    text = bytes->GetText();
    return true;
  }
  // A binary number is kept as decimal text: 512 becomes "512".
  if (auto* number = dynamic_cast<DcmUnsignedShort*>(&element)) {
    uint16_t v = 0;
    if (!number->GetUint16(v).IsGood()) return false;
    text = std::to_string(v);
    return true;
  }
  // Other kinds of element give no text, but ParseElement still offers them to HandleElement and
  // can store them with an empty value.
  return false;
}

}  // namespace

void SplitPersonName(const std::string& name, std::string& given, std::string& middle, std::string& family) {
  given.clear();
  middle.clear();
  family.clear();
  std::string group;
  size_t start = 0;
  // With "=Yamada^Taro" the first group ends at 0 and is empty, so start moves to 1 and the second
  // group is taken. A "=" at the very end leaves start equal to the size, where substr gives an
  // empty text and does not throw.
  for (int32_t i = 0; i < 3 && start <= name.size(); ++i) {
    const size_t end = name.find('=', start);
    std::string g = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!g.empty()) {
      group = std::move(g);
      break;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  Cut(group, 64);
  std::string parts[3];
  size_t from = 0;
  // "Doe^John^Quincy^Dr" gives family "Doe", given "John" and middle "Q"; what follows the third
  // caret is dropped. Parts the name does not have stay empty.
  for (int32_t i = 0; i < 3; ++i) {
    const size_t caret = group.find('^', from);
    parts[i] = group.substr(from, caret == std::string::npos ? std::string::npos : caret - from);
    if (caret == std::string::npos) break;
    from = caret + 1;
  }
  family = parts[0].substr(0, 30);
  given = parts[1].substr(0, 30);
  middle = parts[2].substr(0, 1);
}

std::string CheckedDicomDate(const std::string& text) {
  if (text.size() != 8) return {};
  int32_t fields[3] = {};
  // Offset and length of year, month and day within the eight characters.
  const size_t at[3][2] = {{0, 4}, {4, 2}, {6, 2}};
  for (int32_t i = 0; i < 3; ++i)
    for (size_t k = 0; k < at[i][1]; ++k) {
      const char c = text[at[i][0] + k];
      if (c < '0' || c > '9') return {};
      fields[i] = fields[i] * 10 + (c - '0');
    }
  // Digits alone are not enough: "20240230" reads as 2024, 2 and 30 and is turned down here,
  // because February has no such day.
  return HDate::IsValidYMD(fields[0], fields[1], fields[2]) ? text : std::string();
}

// ---------------------------------------------------------------- common

HDataSetParse::HDataSetParse(HDBSession& db, const HColumnDescriptor* levelColumns, const HDBTableDef& level,
                             const HDBTableDef& tree, void* record)
    : m_db(db), m_tree(tree), m_level(levelColumns, level.columnCount, record) {
  // The slots are members of the parser, so the statements noted in them serve every answer of the
  // save.
  m_level.SetStatementSlots(&m_levelInsert, &m_levelUpdate);
}

int32_t HDataSetParse::BeginRow() {
  ResetRow();
  // m_level is reused for every answer. Without the reset it would still carry the previous row's
  // id, and the save would write over that row instead of inserting a new one.
  m_level.SetRowId(0);
  return m_db.SaveObject(&m_level) ? RowKey() : 0;
}

// The id left by BeginRow makes this save an update of the same row. An id of 0 means there is no
// inserted row to complete.
bool HDataSetParse::EndRow() { return m_level.GetRowId() != 0 && m_db.SaveObject(&m_level); }

bool HDataSetParse::Parse(const std::vector<const DcmDataset*>* answers) {
  if (!m_db.BeginDeferred()) return false;
  // Runs inside the transaction, so rows removed here come back if a later answer fails and
  // everything is rolled back.
  bool ok = Prepare();
  // A store that could not be emptied is not filled either: the answers
  // would mix with the rows of an older query.
  if (ok && answers) {
    for (const DcmDataset* answer : *answers) {
      const int32_t key = BeginRow();
      if (key == 0) {
        ok = false;
        break;
      }
      // Numbers the opened sequences of one answer. It starts at 1 because 0 as parent marks the
      // top level; the tree id keeps equal numbers of different answers apart.
      m_uidCounter = 1;
      // The answer's texts in the program's bytes, read by the set it names.
      std::unique_ptr<DcmDataset> local = answer ? std::make_unique<DcmDataset>(*answer) : nullptr;
      // The conversion changes the texts in place, so it works on a copy and leaves the caller's
      // const answer alone.
      if (local) HDicomText::ItemTextsToLocal(*local);
      // A null answer adds no tree rows, yet it still gets a level row holding only what ResetRow
      // set.
      ParseItem(key, local.get(), 0);
      ok = EndRow();
      if (!ok) break;
    }
  }
  // A failed commit also falls through to the rollback, so the caller gets either all answers or
  // none.
  if (ok && m_db.Commit()) return true;
  m_db.Rollback();
  return false;
}

bool HDataSetParse::ParseItem(int32_t treeId, const DcmItem* item, int32_t parentUid) {
  if (!item) return true;
  for (uint32_t i = 0; i < item->Card(); ++i) {
    DcmElement* element = item->GetElement(i);
    if (element && !ParseElement(treeId, *element, parentUid)) return false;
  }
  return true;
}

bool HDataSetParse::ParseElement(int32_t treeId, DcmElement& element, int32_t parentUid) {
  std::string value;
  const bool hasValue = ValueText(element, value);
  // An element claimed here ends its handling: it gets no tree row, and a sequence would not be
  // opened. Otherwise the tree row below uses the value as HandleElement left it.
  if (HandleElement(element, value, hasValue)) return true;
  int32_t uid = 0;
  const DcmItem* opened = nullptr;
  if (auto* sequence = dynamic_cast<DcmSequenceOfItems*>(&element)) {
    value.clear();
    // Only a sequence with exactly one item is opened. With none or several it is stored as a
    // plain row with uid 0 and an empty value, and its items are not read.
    if (sequence->Card() == 1) {
      opened = sequence->GetItem(0);
      uid = m_uidCounter++;
    }
  }
  // The sequence's own row comes before those of its items. The first opened sequence at the top
  // gets uid 1 and parent 0, its elements get parent 1, and a sequence opened inside it gets uid 2
  // and parent 1.
  bool result = StoreElement(treeId, QRTag(element.GetGTag(), element.GetETag()), uid, parentUid, value);
  if (opened && result) result = ParseItem(treeId, opened, uid);
  return result;
}

// Claims every element, so a parser that does not override this writes no tree rows.
bool HDataSetParse::HandleElement(DcmElement&, std::string&, bool) { return true; }

bool HDataSetParse::StoreElement(int32_t treeId, int64_t tag, int32_t uid, int32_t parentUid,
                                 const std::string& value) {
  HQRTreeRecord row;
  row.TAG_MultiQR_TreeID = treeId;
  row.TAG_MultiQR_Tag = tag;
  row.TAG_MultiQR_UID = uid;
  row.TAG_MultiQR_ParentUID = parentUid;
  row.TAG_MultiQR_Value = value;
  HQRPersistTree object(m_tree, &row);
  // The row object lives for one element only; the slots in the parser carry the statements on to
  // the next one.
  object.SetStatementSlots(&m_treeInsert, &m_treeUpdate);
  return m_db.SaveObject(&object, true);
}

// ----------------------------------------------------------------- study

HStudyDataSetParse::HStudyDataSetParse(HDBSession& db)
    : HDataSetParse(db, QRStudyColumns(), QRTableName, MultiQR, &m_row) {}

bool HStudyDataSetParse::Prepare() {
  // Series and image rows hang below the studies being replaced, so all three levels and their
  // trees are emptied. The series and image parsers keep the base Prepare and therefore add to
  // what is there.
  for (const HDBTableDef* t : {&QRTableName, &MultiQR, &Series_QRTableName, &Series_MultiQR, &Img_QRTableName,
                               &Img_MultiQR})
    if (!m_db.DeleteRecords(t->name, nullptr)) return false;
  return true;
}

void HStudyDataSetParse::ResetRow() {
  m_row = QueryResult();
  // Stands for answers that carry neither of the two sex elements.
  m_row.sex = QR_SEX_UNKNOWN;
  // The two texts are gathered across separate elements, so one left over from the previous answer
  // would otherwise colour this answer's sex code.
  m_sexLetter.clear();
  m_sexNeutered.clear();
}

// Cases that return false fill a column and leave the element in the tree as well; those that
// return true keep it in the column alone.
bool HStudyDataSetParse::HandleElement(DcmElement& element, std::string& value, bool hasValue) {
  const int64_t tag = QRTag(element.GetGTag(), element.GetETag());
  switch (tag) {
    case QRTag(0x0008, 0x0020):
      // Cutting first lets a longer text pass the date check by its first eight characters:
      // "20240115-20240120" gives 20240115. The birth date below is not cut, so a longer text
      // there leaves its column empty.
      Cut(value, 8);
      if (hasValue) m_row.examDate = CheckedDicomDate(value);
      return false;
    case QRTag(0x0008, 0x0030):
      // "101530.123456" is kept as "101530.1".
      Cut(value, 8);
      if (hasValue) m_row.examTime = value;
      return false;
    case QRTag(0x0008, 0x0050):
      Cut(value, 16);
      if (hasValue) m_row.accessionNumber = value;
      return true;
    case QRTag(0x0008, 0x1030):
      Cut(value, 64);
      if (hasValue) m_row.examDescription = value;
      return false;
    case QRTag(0x0010, 0x0010):
      Cut(value, 64);
      if (hasValue) SplitPersonName(value, m_row.firstName, m_row.middleName, m_row.lastName);
      return true;
    case QRTag(0x0010, 0x0020):
      Cut(value, 64);
      if (hasValue) m_row.patientId = value;
      return true;
    case QRTag(0x0010, 0x0030):
      if (hasValue) m_row.birthDate = CheckedDicomDate(value);
      return false;
    case QRTag(0x0010, 0x0040):
    case QRTag(0x0010, 0x2203):
      // The letter and the neutered state make one code, in either order.
      Cut(value, 16);
      (tag == QRTag(0x0010, 0x0040) ? m_sexLetter : m_sexNeutered) = hasValue ? value : std::string();
      // Worked out again at each of the two elements, so the code is complete after whichever
      // comes last.
      m_row.sex = DicomLetterToSex(m_sexLetter.c_str(), m_sexNeutered.c_str());
      return true;
    case QRTag(0x0020, 0x000D):
      if (hasValue) m_row.studyInstanceUid = value;
      return false;
    case QRTag(0x0020, 0x0010):
      if (hasValue) m_row.studyId = value;
      return false;
    case QRTag(0x0040, 0x0006):
      Cut(value, 64);
      if (hasValue) m_row.scheduledPhysician = value;
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- series

HSeriesDataSetParse::HSeriesDataSetParse(HDBSession& db, std::string studyUid)
    : HDataSetParse(db, QRSeriesColumns(), Series_QRTableName, Series_MultiQR, &m_row),
      m_studyUid(std::move(studyUid)) {}

void HSeriesDataSetParse::ResetRow() {
  m_row = SeriesRecord();
  // The parent is the study the caller asked about, whatever the answer itself says.
  m_row.studyInstanceUid = m_studyUid;
}

bool HSeriesDataSetParse::HandleElement(DcmElement& element, std::string& value, bool hasValue) {
  switch (QRTag(element.GetGTag(), element.GetETag())) {
    case QRTag(0x0008, 0x0060):
      if (hasValue) m_row.modality = value;
      return true;
    case QRTag(0x0020, 0x000E):
      if (hasValue) m_row.seriesInstanceUid = value;
      return false;
    case QRTag(0x0020, 0x0011):
      if (hasValue) m_row.seriesNumber = value;
      return true;
    case QRTag(0x0020, 0x1209):
      if (hasValue) m_row.relatedInstances = value;
      return true;
    default:
      // A study UID in the answer (0020,000D) ends up here and goes to the tree only, so it cannot
      // replace the parent set by ResetRow.
      return false;
  }
}

// ----------------------------------------------------------------- image

HImgDataSetParse::HImgDataSetParse(HDBSession& db, std::string seriesUid, std::string studyUid)
    : HDataSetParse(db, QRImageColumns(), Img_QRTableName, Img_MultiQR, &m_row),
      m_seriesUid(std::move(seriesUid)),
      m_studyUid(std::move(studyUid)) {}

void HImgDataSetParse::ResetRow() {
  m_row = ImgRecord();
  // Both parents come from the caller. The answer's own series and study UIDs match no case in
  // HandleElement and are kept in the tree only.
  m_row.seriesInstanceUid = m_seriesUid;
  m_row.studyInstanceUid = m_studyUid;
}

bool HImgDataSetParse::HandleElement(DcmElement& element, std::string& value, bool hasValue) {
  switch (QRTag(element.GetGTag(), element.GetETag())) {
    case QRTag(0x0008, 0x0016):
      if (hasValue) m_row.sopClassUid = value;
      // The class UID stays in the tree too, while the other three image attributes live in their
      // columns alone.
      return false;
    case QRTag(0x0008, 0x0018):
      if (hasValue) m_row.sopInstanceUid = value;
      return true;
    case QRTag(0x0008, 0x001A):
      if (hasValue) m_row.relatedGeneralSopClassUid = value;
      return true;
    case QRTag(0x0020, 0x0013):
      if (hasValue) m_row.instanceNumber = value;
      return true;
    default:
      return false;
  }
}
