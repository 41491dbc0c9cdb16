#pragma once
// The readers that turn a remote archive's C-FIND answers into rows of the
// result store: one level row per answer with the attributes the lists
// show, and every other attribute (single-item sequences opened, their
// items' elements below them) as rows of the level's key/value tree. One
// save is one transaction.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/qr/HQRRecords.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRTables.h"
#include "zivudid/component/patient/database/HPersistObject.h"

class DcmDataset;
class DcmElement;
class DcmItem;
class HDBSession;

// An attribute tag as the trees keep it: group x 65536 + element.
constexpr int64_t QRTag(uint16_t group, uint16_t element) { return (int64_t{group} << 16) | element; }

// The three name parts of a DICOM person name: the first "=" group that is
// not empty, cut to 64, split at "^"; family and given at most 30
// characters, the middle name its first character only.
void SplitPersonName(const std::string& name, std::string& given, std::string& middle, std::string& family);

// An eight-character text that is a calendar date, written back as eight
// digits; any other text gives the empty text.
std::string CheckedDicomDate(const std::string& text);

class HDataSetParse {
 public:
  // The level row object binds the derived parser's own record.
  HDataSetParse(HDBSession& db, const HColumnDescriptor* levelColumns, const HDBTableDef& level,
                const HDBTableDef& tree, void* record);
  virtual ~HDataSetParse() = default;
  HDataSetParse(const HDataSetParse&) = delete;
  HDataSetParse& operator=(const HDataSetParse&) = delete;

  // The list may be absent: nothing is written but the level's preparation.
  bool Parse(const std::vector<const DcmDataset*>* answers);

 protected:
  // True when the element went into a column and is not kept in the tree;
  // the value may be cut in place for the tree row.
  virtual bool HandleElement(DcmElement& element, std::string& value, bool hasValue);
  virtual bool StoreElement(int32_t treeId, int64_t tag, int32_t uid, int32_t parentUid, const std::string& value);
  virtual bool Prepare() { return true; }
  // Resets the level row (and puts the parents' UIDs into it), inserts it
  // and gives its key, 0 when the insert failed.
  virtual int32_t BeginRow();
  // Writes the filled level row over the inserted one.
  virtual bool EndRow();
  virtual void ResetRow() = 0;
  virtual int32_t RowKey() const = 0;

  HDBSession& m_db;

 private:
  bool ParseItem(int32_t treeId, const DcmItem* item, int32_t parentUid);
  bool ParseElement(int32_t treeId, DcmElement& element, int32_t parentUid);

  const HDBTableDef& m_tree;
  int32_t m_uidCounter = 0;
  // Statements kept for the whole save, one pair per row object.
  int32_t m_levelInsert = -1, m_levelUpdate = -1, m_treeInsert = -1, m_treeUpdate = -1;
  HPersistObject m_level;
};

class HStudyDataSetParse : public HDataSetParse {
 public:
  explicit HStudyDataSetParse(HDBSession& db);

 protected:
  bool HandleElement(DcmElement& element, std::string& value, bool hasValue) override;
  // A study query replaces everything the store held.
  bool Prepare() override;
  void ResetRow() override;
  int32_t RowKey() const override { return m_row.key; }

 private:
  DcmAppStruct::QueryResult m_row;
  std::string m_sexLetter, m_sexNeutered;  // of the answer being read
};

class HSeriesDataSetParse : public HDataSetParse {
 public:
  HSeriesDataSetParse(HDBSession& db, std::string studyUid);

 protected:
  bool HandleElement(DcmElement& element, std::string& value, bool hasValue) override;
  void ResetRow() override;
  int32_t RowKey() const override { return m_row.key; }

 private:
  std::string m_studyUid;
  DcmAppStruct::SeriesRecord m_row;
};

class HImgDataSetParse : public HDataSetParse {
 public:
  HImgDataSetParse(HDBSession& db, std::string seriesUid, std::string studyUid);

 protected:
  bool HandleElement(DcmElement& element, std::string& value, bool hasValue) override;
  void ResetRow() override;
  int32_t RowKey() const override { return m_row.key; }

 private:
  std::string m_seriesUid, m_studyUid;
  DcmAppStruct::ImgRecord m_row;
};
